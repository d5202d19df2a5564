#pragma once

#include "poster/core/recovery.h"

#include <QObject>
#include <QString>

#include <functional>

class QTimer;

namespace nv::poster {

class THtmlEditor;
class TMuralisFile;

// The editor's recovery copy kept up to date: written at most `delayMs` after the first change
// since the last copy or save, removed by a save or a normal close.
class TRecoverySession final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TRecoverySession)

public:
    TRecoverySession(THtmlEditor *editor, std::function<TMuralisFile *()> poster, QObject *parent = nullptr,
                     QString folder = QString(), int delayMs = 10000);

    void changed(); // the document changed: a copy is due
    void writeNow();
    void saved();   // the poster is saved, or closed without keeping its changes

    // A copy an earlier editor left: the poster file it belongs to and a working copy of it (in
    // `workFolder`) to open in its place. The orphan itself is gone once taken or declined.
    struct Recovered
    {
        QString original;
        QString workCopy;
    };
    // Asks `recover` (the poster's name) about the newest orphan; empty when none or declined.
    Recovered offer(const std::function<bool(const QString &posterName)> &recover, const QString &workFolder);

    TRecovery &recovery() { return m_recovery; }

private:
    THtmlEditor *m_editor;
    std::function<TMuralisFile *()> m_poster;
    TRecovery m_recovery;
    QTimer *m_timer;
};

} // namespace nv::poster
