/*
 * Keeps a crash-recovery copy of the poster being edited and hands back one left by an earlier
 * editor. Changes arm a single-shot timer whose timeout writes the editor's current HTML with the
 * current poster, while a save or an unsaved close stops the timer and discards the copy. The
 * poster is fetched through a callback at each write, so the session follows the window when it
 * replaces its poster.
 */
#include "poster/core/gui/recoverysession.h"

#include "common/platform/paths.h"
#include "poster/core/gui/htmleditor.h"
#include "poster/core/muralisfile.h"

#include <QFile>
#include <QTimer>

namespace nv::poster {

TRecoverySession::TRecoverySession(THtmlEditor *editor, std::function<TMuralisFile *()> poster, QObject *parent,
                                   QString folder, int delayMs)
    : QObject(parent), m_editor(editor), m_poster(std::move(poster)), m_recovery(std::move(folder)),
      m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(delayMs);
    connect(m_timer, &QTimer::timeout, this, &TRecoverySession::writeNow);
}

void TRecoverySession::changed()
{
    // A running timer is not restarted, so steady typing cannot postpone the copy: with a 10000 ms
    // delay, changes at 0 s and 9 s give one copy at 10 s.
    if (m_editor->IsDirty() && !m_editor->BrowseMode() && !m_timer->isActive())
        m_timer->start();
}

void TRecoverySession::writeNow()
{
    m_timer->stop();
    TMuralisFile *poster = m_poster();
    if (!poster || !m_editor->IsDirty() || m_editor->BrowseMode() || m_editor->IsBusy())
        return;
    m_recovery.write(*poster, m_editor->GetDocumentHtml());
}

void TRecoverySession::saved()
{
    m_timer->stop();
    m_recovery.discard();
}

TRecoverySession::Recovered TRecoverySession::offer(const std::function<bool(const QString &)> &recover,
                                                    const QString &workFolder)
{
    const QList<TRecovery::Orphan> orphans = m_recovery.orphans();
    if (orphans.isEmpty())
        return {};
    const TRecovery::Orphan &newest = orphans.first();
    Recovered result;
    if (recover(paths::extractFileName(newest.original))) {
        paths::makeDirectories(workFolder);
        const QString work = paths::resolve(workFolder) + QStringLiteral("/recuperado-") +
                             paths::extractFileName(newest.copy);
        if (paths::copyFile(newest.copy, work, false))
            result = {newest.original, work};
        else
            return {}; // kept for the next start
    }
    // Reached after a refusal or a successful copy, so the orphan is not removed while it is still
    // the only one holding the work.
    TRecovery::remove(newest);
    return result;
}

} // namespace nv::poster
