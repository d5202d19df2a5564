/*
 * Finds the desktop's application for a file type and starts it on a workbook. The look-up runs in
 * two steps: xdg-mime gives the desktop entry id for a MIME type, and the entry's file gives the
 * Exec line; an empty string from either means no application. The desktop registry uses the same
 * two functions.
 */
#include "common/platform/workbook.h"

#include "common/platform/launch.h"
#include "common/platform/registry.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace nv {

QString defaultApplicationFor(const QString &mimeType)
{
    QProcess p;
    p.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    // Blocks the caller for up to five seconds. A program that cannot be started also ends here.
    if (!p.waitForFinished(5000) || p.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

QString desktopEntryExec(const QString &id)
{
    if (id.isEmpty())
        return QString();
    const QString file = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id);
    if (file.isEmpty())
        return QString();
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    bool inEntry = false;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        // Other groups, such as desktop actions, can have Exec lines of their own, so only the
        // main group counts.
        if (line.startsWith(u'['))
            inEntry = line == u"[Desktop Entry]";
        else if (inEntry && line.startsWith(QStringLiteral("Exec=")))
            return line.mid(5);
    }
    return QString();
}

QString DesktopWorkbookOpener::execLine() const
{
    return desktopEntryExec(defaultApplicationFor(QStringLiteral("application/vnd.ms-excel")));
}

bool DesktopWorkbookOpener::available() const
{
    // Runs the whole look-up, external process included, on each call.
    return !execLine().isEmpty();
}

bool DesktopWorkbookOpener::open(const QString &nativePath, const QString &)
{
    const QString exec = execLine();
    if (exec.isEmpty())
        return false;
    // The Exec line's file code becomes the workbook, passed as one argument.
    QStringList args = splitCommandLine(DesktopRegistry::execToOpenCommand(exec));
    if (args.isEmpty())
        return false;
    // The path goes in after splitting, so spaces or quotes in it cannot break it into several
    // arguments.
    for (QString &a : args)
        if (a == u"%1")
            a = nativePath;
    const QString program = args.takeFirst();
    if (!startDetached(program, args))
        return false;
    // Recorded only after a successful start; a failed open keeps the previous workbook.
    m_last = nativePath;
    return true;
}

} // namespace nv
