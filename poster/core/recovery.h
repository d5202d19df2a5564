#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace nv::poster {

class TMuralisFile;

// Recovery copies of the poster being edited, below the user's data folder: one per running
// editor (its own name, held by a lock while the editor runs), never beside the poster. A copy is
// the whole container with the editor's latest texts, written beside itself and renamed into
// place, so a crash at any moment leaves it whole or absent.
class TRecovery final
{
public:
    // `folder` empty: "recuperacion" in the user's data folder.
    explicit TRecovery(QString folder = QString());
    ~TRecovery(); // leaves the copy: a crash never reaches it, and a normal end calls discard()
    TRecovery(const TRecovery &) = delete;
    TRecovery &operator=(const TRecovery &) = delete;

    // Writes this editor's copy of `poster` with `html` as its document; the poster's own file
    // is only read. False, leaving the previous copy, when it cannot be written.
    bool write(const TMuralisFile &poster, const QString &html);
    // Removes this editor's copy (a save or a normal close).
    void discard();
    QString copyPath() const; // this editor's copy

    // A copy left by an editor that ended without removing it.
    struct Orphan
    {
        QString copy;     // the recovery copy
        QString original; // the poster's own file
    };
    QList<Orphan> orphans() const;
    // Removes an orphan's files (after it was recovered or discarded).
    static void remove(const Orphan &orphan);

    QString folder() const { return m_folder; }

private:
    QString m_folder;
    QString m_id;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace nv::poster
