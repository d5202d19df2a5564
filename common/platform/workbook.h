#pragma once

#include <QString>

namespace nv {

// Opens spreadsheet workbooks in the desktop's application for their type. The sheet to show
// cannot be passed to an arbitrary application, so a workbook opens on the sheet it was saved
// with.
class WorkbookOpener
{
public:
    virtual ~WorkbookOpener() = default;
    // False when no application is associated with workbooks.
    virtual bool available() const = 0;
    // Starts the application on the workbook; false when it could not start.
    virtual bool open(const QString &nativePath, const QString &sheet) = 0;
};

// The desktop's association for application/vnd.ms-excel (xdg-mime), started with the workbook.
class DesktopWorkbookOpener final : public WorkbookOpener
{
public:
    bool available() const override;
    bool open(const QString &nativePath, const QString &sheet) override;

    QString lastWorkbook() const { return m_last; }

private:
    QString execLine() const;
    QString m_last;
};

// The program a desktop entry (by its id) starts, its Exec line; empty when there is none.
QString desktopEntryExec(const QString &desktopId);
// The desktop entry id associated with a MIME type, or empty.
QString defaultApplicationFor(const QString &mimeType);

} // namespace nv
