#include "poster/core/recovery.h"

#include "common/platform/error.h"
#include "common/platform/inifile.h"
#include "common/platform/paths.h"
#include "poster/core/muralisfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

#include <cstdio>

namespace nv::poster {

namespace {

const QString kSection = QStringLiteral("RECUPERACION");
const QString kOriginal = QStringLiteral("Archivo");

QString defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Muralis/recuperacion");
}

} // namespace

TRecovery::TRecovery(QString folder) : m_folder(folder.isEmpty() ? defaultFolder() : std::move(folder))
{
    QDir().mkpath(m_folder);
    m_id = QStringLiteral("%1-%2")
               .arg(QCoreApplication::applicationPid())
               .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    // Held while this editor runs: a copy whose lock can be taken belongs to an editor that ended.
    m_lock = std::make_unique<QLockFile>(m_folder + u'/' + m_id + QStringLiteral(".lock"));
    // Zero turns off judging a lock by its age, so an editor open for hours does not pass for one
    // that ended.
    m_lock->setStaleLockTime(0);
    m_lock->tryLock(0);
}

TRecovery::~TRecovery() = default;

QString TRecovery::copyPath() const
{
    return m_folder + u'/' + m_id + QStringLiteral(".muf");
}

bool TRecovery::write(const TMuralisFile &poster, const QString &html)
{
    if (poster.FileName().isEmpty())
        return false;
    const QString part = m_folder + u'/' + m_id + QStringLiteral(".part");
    try {
        // The poster's container with its pictures and charts, then the editor's latest texts.
        if (!paths::copyFile(poster.FileName(), part, false))
            return false;
        TMuralisFile copy;
        copy.LoadFromFile(part);
        copy.Settings = poster.Settings;
        copy.Titulo = poster.Titulo;
        copy.Autores = poster.Autores;
        copy.HtmlTemplate = poster.HtmlTemplate;
        copy.HtmlEditor = html;
        // The document's paths may have moved from another installation; the container's list of
        // kept pictures has not yet.
        copy.KeepRelocationOf(poster);
        copy.Save();
        // Which poster it is, before the copy appears: a copy is never found without it.
        IniFile(m_folder + u'/' + m_id + QStringLiteral(".ini"))
            .writeString(kSection, kOriginal, paths::resolve(poster.FileName()));
        if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(copyPath()).constData()) != 0)
            return false;
        return true;
    } catch (const Error &) {
        QFile::remove(part);
        return false;
    }
}

void TRecovery::discard()
{
    // The lock file is left out because this editor is still running and may write again.
    for (const char *ext : {".muf", ".part", ".ini"})
        QFile::remove(m_folder + u'/' + m_id + QLatin1String(ext));
}

QList<TRecovery::Orphan> TRecovery::orphans() const
{
    QList<Orphan> found;
    const QStringList copies = QDir(m_folder).entryList({QStringLiteral("*.muf")}, QDir::Files, QDir::Time);
    for (const QString &name : copies) {
        const QString id = QFileInfo(name).completeBaseName();
        if (id == m_id)
            continue;
        // An editor still running holds its lock.
        QLockFile lock(m_folder + u'/' + id + QStringLiteral(".lock"));
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            continue;
        // Taking the lock was just the test; it is released at once.
        lock.unlock();
        const QString original =
            IniFile(m_folder + u'/' + id + QStringLiteral(".ini")).readString(kSection, kOriginal, QString());
        // Without the original's path there is nothing to tell which poster the copy belongs to,
        // so it is not listed.
        if (!original.isEmpty())
            found.append({m_folder + u'/' + name, original});
    }
    return found;
}

void TRecovery::remove(const Orphan &orphan)
{
    // Cuts the four characters of ".muf" to get the base name shared by the files of that id.
    const QString base = orphan.copy.left(orphan.copy.size() - 4);
    for (const char *ext : {".muf", ".part", ".ini", ".lock"})
        QFile::remove(base + QLatin1String(ext));
}

} // namespace nv::poster
