#pragma once

#include "poster/core/postersettings.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace nv::poster {

// The native path of a template's page: its folder plus `plantilla`, which may not lead out of
// that folder (by "..", a drive or a link); an error naming it otherwise.
QString TemplatePagePath(const TPosterSettings &settings);

// One poster: its settings, four texts and the ZIP container (".muf") it is bound to. Every
// operation opens the container, works and closes it, so the file on disk is always complete.
// The four texts are HTML; characters Windows-1252 lacks are stored as numeric references.
class TMuralisFile final
{
public:
    TMuralisFile();
    ~TMuralisFile();
    TMuralisFile(const TMuralisFile &) = delete;
    TMuralisFile &operator=(const TMuralisFile &) = delete;

    TPosterSettings Settings;
    QString HtmlTemplate;
    QString HtmlEditor;
    QString Titulo;
    QString Autores;

    // Reads a template file (".mut") into the settings; with a target, replaces any file there by
    // a new container holding only the template page, and reads that page into HtmlTemplate.
    void LoadFromTemplate(const QString &templateFile, const QString &target);
    // Binds to a container and reads settings and texts; a missing file changes nothing.
    void LoadFromFile(const QString &path);
    // Reads a container held in memory, without binding to any file.
    void LoadFromBytes(const QByteArray &container);
    // A poster names the files it uses by full paths below the editor's folder where it was made
    // (its template and its pictures, the style sheet, the charts). Made by another installation
    // whose folder is not here, those paths are moved below `appPath` when this installation has
    // the poster's template; the container is not touched until the next save. Whether it moved.
    bool RelocateToInstallation(const QString &appPath);
    // A path written where this poster was made, as the relocation above moved its document's.
    QString Relocated(const QString &path) const;
    // Takes another poster's relocation (a copy of it that saves its texts).
    void KeepRelocationOf(const TMuralisFile &other);
    // Writes settings and texts into the bound container, with a copy of each local picture the
    // document shows (see keptpictures.h).
    void Save();
    // Copies the container to `path` (overwriting), binds to it and saves there. When the copy
    // or the save there fails, the poster stays bound to its old file and the error is raised.
    void SaveAs(const QString &path);
    // Saves, then copies the container to `path`, overwriting; whether the copy succeeded.
    bool CopyTo(const QString &path);
    QString FileName() const { return m_fileName; }

    // These answer false on any error.
    bool AddFile(const QString &path);
    bool AddText(const QString &name, const QString &text);
    // Files, then texts, in one rewrite of the container, as AddFile and AddText one after the
    // other would add them; a file that cannot be read is left out. False on any other error.
    // Entries named in `drop` go in the same rewrite.
    bool AddAll(const QStringList &files, const QList<std::pair<QString, QString>> &texts,
                const QStringList &drop = {});
    // Extracts the entries matching a mask ("*.tee") into a folder, overwriting. An entry that
    // would land outside the folder (a path, "..", a drive, a link) is skipped and makes it false.
    bool ExtractFiles(const QString &mask, const QString &folder);

    void Close() {}

    // The archive comment every container carries.
    static QByteArray archiveComment();

private:
    void requireFile() const;
    void loadFrom(class ZipArchive &archive);

    QString m_fileName;
    QString m_movedFrom, m_movedTo; // the relocation's folders, when it moved the poster
};

// Windows-style mask matching ('*', '?'), without regard to case.
bool matchesMask(const QString &name, const QString &mask);

} // namespace nv::poster
