/*
 * Answers registry look-ups from one of two sources behind the Registry interface: an INI file, or
 * the desktop's file associations. systemRegistry picks the source, and LeerRegistro flattens its
 * optional answer to plain text. Opening a web page takes two reads of the desktop source: the
 * default value of ".htm" yields a desktop entry id, and that id followed by "\shell\open\command"
 * yields the command.
 */
#include "common/platform/registry.h"

#include "common/platform/inifile.h"
#include "common/platform/workbook.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace nv {

QString rootName(RegRoot root)
{
    switch (root) {
    case RegRoot::ClassesRoot:
        return QStringLiteral("HKEY_CLASSES_ROOT");
    case RegRoot::CurrentUser:
        return QStringLiteral("HKEY_CURRENT_USER");
    case RegRoot::LocalMachine:
        return QStringLiteral("HKEY_LOCAL_MACHINE");
    }
    return QString();
}

FileRegistry::FileRegistry(QString path) : m_path(std::move(path)) {}

std::optional<QString> FileRegistry::read(RegRoot root, const QString &key,
                                          const QString &name) const
{
    const IniFile ini(m_path);
    // For ClassesRoot and ".htm" the section is "HKEY_CLASSES_ROOT\.htm".
    const QString section = rootName(root) + u'\\' + key;
    const QString value = name.isEmpty() ? QStringLiteral("@") : name;
    // Checked separately, so that an entry present with empty text is returned as empty text and
    // not as missing.
    if (!ini.valueExists(section, value))
        return std::nullopt;
    return ini.readString(section, value, QString());
}

// Turns "browser --new %u" into browser --new "%1", and "viewer" without a file code into viewer
// "%1". Only the first file or URL code is placed; later ones are dropped like other codes.
QString DesktopRegistry::execToOpenCommand(const QString &exec)
{
    // Field codes: the file or URL becomes "%1"; the rest are dropped; "%%" is a percent sign.
    QString out;
    bool placed = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        // A lone "%" at the very end has no code after it and is kept as it is.
        if (exec[i] != u'%' || i + 1 >= exec.size()) {
            out += exec[i];
            continue;
        }
        const QChar code = exec[++i];
        if (code == u'%') {
            out += u'%';
        } else if (QStringLiteral("fFuU").contains(code) && !placed) {
            out += QStringLiteral("\"%1\"");
            placed = true;
        }
    }
    // Dropped codes leave gaps; this closes them and trims the ends.
    out = out.simplified();
    return placed ? out : out + QStringLiteral(" \"%1\"");
}

std::optional<QString> DesktopRegistry::read(RegRoot root, const QString &key,
                                             const QString &name) const
{
    const auto is = [](const QString &a, const char *b) {
        return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
    };
    if ((root == RegRoot::LocalMachine && is(key, "Software\\CLASSES\\.SWF")) ||
        (root == RegRoot::ClassesRoot && is(key, ".swf"))) {
        if (is(name, "Content Type"))
            return QStringLiteral("application/x-shockwave-flash");
        // Flash keys end here whatever the name, so their default value is reported as absent.
        return std::nullopt;
    }
    if (root != RegRoot::ClassesRoot)
        return std::nullopt;
    if ((is(key, ".htm") || is(key, ".html")) && name.isEmpty()) {
        const QString id = defaultApplicationFor(QStringLiteral("text/html"));
        return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    }
    const QString suffix = QStringLiteral("\\shell\\open\\command");
    if (key.endsWith(suffix, Qt::CaseInsensitive) && name.isEmpty()) {
        // What precedes the suffix is the desktop entry id, as the ".htm" branch returned it.
        const QString exec = desktopEntryExec(key.left(key.size() - suffix.size()));
        return exec.isEmpty() ? std::nullopt : std::optional<QString>(execToOpenCommand(exec));
    }
    return std::nullopt;
}

std::unique_ptr<Registry> systemRegistry()
{
    // Read on every call; a variable set to nothing counts as unset.
    const QString file = qEnvironmentVariable("NV_REGISTRY_FILE");
    if (!file.isEmpty())
        return std::make_unique<FileRegistry>(file);
    return std::make_unique<DesktopRegistry>();
}

QString LeerRegistro(const Registry &registry, RegRoot root, const QString &key,
                     const QString &name)
{
    // A missing value and an empty one look the same to the caller from here on.
    return registry.read(root, key, name).value_or(QString()).left(256);
}

} // namespace nv
