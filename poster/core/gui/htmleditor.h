#pragma once

#include <QColor>
#include <QSize>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <functional>

class QMenu;
class QWebEngineView;

namespace nv::poster {

class EditorPage;
class EditorBridge;

// The poster's editing area: a web page in design mode. Documents come from others (templates,
// posters a print shop receives): their scripts never run, nothing leaves the machine, links do
// not navigate, and a picture named by a local path (either separator, any letter case) shows.
// Every operation does nothing, or answers false or empty, while there is no document.
// Queries answer from the state the page last reported, which every operation refreshes.
class THtmlEditor final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(THtmlEditor)

public:
    explicit THtmlEditor(QWidget *parent = nullptr);
    ~THtmlEditor() override;

    // Read-only display (no editing, no selection of pictures).
    bool BrowseMode() const { return m_browse; }
    void setBrowseMode(bool on);
    // The dotted design borders of tables and cells; never part of the document.
    void setShowBorders(bool on);
    // The page the document prints on, in logical pixels: laid out at its width, its end drawn and
    // what runs past it marked (never part of the document). None when empty.
    void setPageSize(const QSize &size);
    QSize pageSize() const { return m_pageSize; }
    // The first few texts that run past the page's end, shortened; empty when all is on the page.
    QStringList TextsBeyondPage();

    // The document with its doctype, without anything of the editor's own.
    QString GetDocumentHtml();
    // Replaces the document; it is loading (IsBusy) until laid out. Relative names resolve nowhere.
    void SetDocumentHtml(const QString &html);
    // Loads a file (any letter case, either separator); relative names resolve beside it.
    void LoadDocument(const QString &file);
    bool IsDirty() const;
    // The document as it is now counts as unchanged (after it was saved).
    void clearDirty();
    // Loads the document again as it is now, every picture read afresh from its file.
    void Refresh();
    // The document counts as changed (after a refresh that reloaded it).
    void markDirty();
    bool IsBusy() const { return m_busy; }
    // Seconds a document may take to load before the load is abandoned with an error.
    int Timeout = 30;
    // Blocks, with the event loop running, until the document is loaded; false on a time-out.
    bool waitUntilLoaded();

    void MoveCaret(int n);
    QStringList ImageSources();
    QColor GetBackgroundColor();
    void SetBackgroundColor(const QColor &c);
    QString GetBodyBackground();
    // `undoable` false: a mending of the document's own that Ctrl+Z does not take back.
    void SetBodyBackground(const QString &value, bool undoable = true);
    // Colour and background picture (empty: none) at once, undone as one change.
    void SetBackground(const QColor &c, const QString &picture);
    // The style sheet the document links as `oldCss` becomes `newCss`, without a reload, undone by
    // Ctrl+Z as typing is; false when the document links no such sheet.
    bool ReplaceStyleSheet(const QString &oldCss, const QString &newCss);

    bool IsImageSelected() const;
    QString SelectedElementId() const;
    QString SelectedElementName() const;
    QString SelectedElementTag() const;
    QString SelectedElementClass() const;
    QString GetSelectedOuterHtml();
    // Refused for BODY, TD, TH and TR; skipped when unchanged.
    void SetSelectedOuterHtml(const QString &html);
    // At the caret, or in place of the selected element; refused in browse mode.
    void InsertHtml(const QString &html);
    // Selects the picture at a point of the view, as a click does.
    bool SelectImageAt(const QPoint &point);

    bool CanInsertImage() const;
    bool CanNumber() const;
    bool CanBullet() const;
    bool CanIndent() const;
    bool CanOutdent() const;
    void ToggleNumbering();
    void ToggleBullets();
    void Indent();
    void Outdent();
    // 1 left, 2 centre, 3 right, 4 full.
    void Justify(int how);
    void SetTextBackColor(const QColor &c);
    void Undo();
    void Redo();

    // Font, size, colour, bold, italic and underline for the selection, in our own dialog.
    void ShowFontDialog();
    struct FontChoice
    {
        QString family;
        double sizePt = 0;
        QColor color;
        bool bold = false, italic = false, underline = false;
    };
    // The dialog itself; tests replace it. Returns false when cancelled; changes in the choice
    // only what the user changed.
    std::function<bool(FontChoice &)> fontDialog;
    // Sets the family, size and colour given (empty, 0 and invalid are left alone) and the styles.
    void ApplyFont(const FontChoice &font);

    // Our own context menu at a point of the view; the menu is built here, tests look at it.
    void ShowContextMenu(int x, int y);
    QMenu *buildContextMenu();

    // The attributes of the table cell at the caret; false when the caret is not in a cell.
    bool GetCellAttributes(QVariantMap &attributes);
    bool SetCellAttributes(const QVariantMap &attributes);

    QWebEngineView *view() const { return m_view; }
    // Where a picture whose file is gone is shown from instead (the poster's own copy), if anywhere.
    void setPictureSubstitute(std::function<QString(const QString &missingPath)> substitute);

Q_SIGNALS:
    void OnCreate();
    void OnDisplayChanged();
    void OnDblClick();
    // button: Qt::LeftButton, Qt::MiddleButton or Qt::RightButton. The page's own menu never
    // shows; ours (ShowContextMenu) does, on the right button or the menu key.
    void OnMouseDown(int x, int y, int button);
    // The style sheet linked changed, by a change or by undoing or redoing one.
    void OnStyleSheetChanged(const QString &from, const QString &to);
    // The document being loaded is there, or failed to come.
    void settled();

private:
    friend class EditorBridge;
    void pageEvent(const QString &kind, const QString &json);
    void settle();
    void takeState(const QVariantMap &state);
    QVariant call(const QString &expression, bool refresh = true);
    void command(const QString &name, const QVariant &value = QVariant());
    void startLoad(const QUrl &url);
    bool hasDocument() const { return m_hasDocument && !m_busy; }

    QWebEngineView *m_view;
    EditorPage *m_page;
    EditorBridge *m_bridge;
    QString m_root;
    QString m_documentFile; // the file LoadDocument showed, served whatever it is
    QString m_memoryName;
    QVariantMap m_state;
    bool m_browse = false;
    bool m_borders = false;
    bool m_bordersChanged = false; // while a document was loading
    QSize m_pageSize;
    bool m_pageChanged = false;
    bool m_busy = false;
    bool m_hasDocument = false;
    bool m_created = false;
    bool m_calling = false;
    int m_loads = 0;
};

} // namespace nv::poster
