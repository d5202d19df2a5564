#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

#include <functional>

namespace nv::html {

// The scheme through which every page, picture, style sheet and movie reaches the web engine:
// nvc://<root>/<path below that root>. Register before the QApplication exists.
inline constexpr char kScheme[] = "nvc";
void registerContentScheme();
// What a program does before its QApplication exists to use web views: the scheme, shared GL.
void prepareWebEngine();
// The same for a program that shows a few light pages at a time and must stay small (the
// player, the editor): one renderer process for all its pages, software compositing without GL drivers,
// and freed memory given back to the system. Settings already in the environment win.
void prepareLightWebEngine();

// After the application exists and before the first page: when a screen reader runs (the
// accessibility bus says so: IsEnabled, as Orca tells it, or ScreenReaderEnabled), the engine builds the pages' accessibility tree
// for it; otherwise the engine is spared that cost. The environment's own setting wins.
void enableWebAccessibilityForScreenReader();
// True when the pages' content is given to screen readers (a screen reader runs, or the user set
// the engine's switch).
bool webAccessibilityEnabled();

// Serves files below named roots. Names match through the path resolver (any letter case, "\"
// or "/"); anything that would leave a root ("..", an encoded "..", a link pointing outside)
// is refused. Pages made in memory are served from the same roots.
class ContentSchemeHandler final : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ContentSchemeHandler)

public:
    explicit ContentSchemeHandler(QObject *parent = nullptr);

    // Makes `folder` (native or Windows-style) reachable as nvc://<name>/.
    void setRoot(const QString &name, const QString &folder);
    // The same for documents from others: below it only pictures are served (checked by content,
    // bounded), and other files only where `trusted` accepts their real path (a document's own
    // style sheets and pages).
    using Trust = std::function<bool(const QString &realPath)>;
    void setPictureRoot(const QString &name, const QString &folder, Trust trusted);
    // For a picture root: the file to serve, as a picture, in place of one that is gone (a
    // poster's own copy of it); empty when there is none.
    using Substitute = std::function<QString(const QString &missingPath)>;
    void setPictureSubstitute(const QString &name, Substitute substitute);
    QString root(const QString &name) const;
    // Serves `bytes` at nvc://<name>/<path> (in front of any file of that name).
    void setMemoryFile(const QString &name, const QString &path, const QByteArray &bytes);
    void removeMemoryFile(const QString &name, const QString &path);

    // What one file served may measure: larger ones are refused, never read.
    static constexpr qint64 kMaxFileBytes = qint64(1) << 30;

    // The file a URL stands for, or an empty string when it is refused or missing.
    QString fileFor(const QUrl &url) const;
    static QByteArray mimeTypeFor(const QString &fileName);

    void requestStarted(QWebEngineUrlRequestJob *job) override;

private:
    struct Root
    {
        QString folder;
        bool picturesOnly = false;
        Trust trusted;
        Substitute substitute;
    };
    Root rootFor(const QString &name) const;

    mutable QMutex m_lock;
    QHash<QString, Root> m_roots;
    QHash<QString, QByteArray> m_memory; // "<root>/<path>" -> bytes
};

// What a page or movie of a book may measure: the engine holds it whole.
inline constexpr qint64 kMaxDocumentBytes = qint64(256) << 20;
// An error naming the file when it is larger than that (in Spanish, `what` being "la página" or
// "la película"); nothing otherwise.
void requireDocumentSize(const QString &nativePath, const QString &displayName, const QString &what);

// nvc://<root>/<relative path> for a relative path written either way.
QUrl contentUrl(const QString &root, const QString &relativePath);

} // namespace nv::html
