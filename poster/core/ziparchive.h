#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <list>

struct zip;
struct zip_source;

namespace nv::poster {

// One open ZIP archive on libzip, for the length of one operation. Entries are stored under
// bare names, deflated at the fastest level, and an entry added under an existing name replaces
// it (moving it to the end). A file-backed archive is written on close() to a new file beside the old one that
// is flushed to disk and renamed over it, so the container on disk is always either the old or
// the new one; unchanged entries are copied, never recompressed. Every failure raises nv::Error.
class ZipArchive
{
public:
    enum class Mode { Read, Update, Create };

    // Opens (Read, Update) or creates (Create: any file at the path is replaced on close).
    ZipArchive(const QString &nativePath, Mode mode);
    // A read-only archive over bytes in memory.
    explicit ZipArchive(QByteArray bytes);
    ~ZipArchive(); // discards what close() did not write
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    QStringList names() const;
    bool contains(const QString &name) const;
    QByteArray comment() const;
    // Entry names match without regard to case.
    // The entry's bytes; an error naming the entry when it is missing, damaged or absurdly large,
    // or when it takes what was read from this archive past kMaxTotalSize.
    QByteArray read(const QString &name) const;
    // The size the entry says it inflates to; -1 when there is no such entry.
    qint64 entrySize(const QString &name) const;
    // True when the entry is stored as a symbolic link.
    bool isSymlink(const QString &name) const;

    void setComment(const QByteArray &comment);
    void add(const QString &name, QByteArray data);
    // The file is read when the archive is written; one that cannot be read now is an error.
    // Pictures are compressed already: they may be stored as they are.
    enum class Packing { Deflate, Store };
    void addFile(const QString &name, const QString &nativePath, Packing packing = Packing::Deflate);
    // Drops an entry; nothing when there is none of that name.
    void remove(const QString &name);

    void close();

    // Limits on what an entry may inflate to when read.
    static constexpr qint64 kMaxEntrySize = qint64(1) << 30;
    static constexpr qint64 kRatioCheckFrom = qint64(64) << 20;
    static constexpr qint64 kMaxRatio = 200;
    // What all entries read from one opened archive may inflate to together.
    static constexpr qint64 kMaxTotalSize = qint64(1) << 30;

private:
    [[noreturn]] void fail(const QString &what) const;
    qint64 indexOf(const QString &name) const;
    void addSource(const QString &name, zip_source *src, Packing packing = Packing::Deflate);
    QString duplicateName() const;
    void openChecked(zip *archive);

    zip *m_zip = nullptr;
    QString m_label; // the container as named in messages
    std::list<QByteArray> m_pending; // buffers libzip reads at close()
    QByteArray m_memory;
    // Entry names case-folded, made on the first look-up that the exact name misses, so that a
    // container of many entries is searched in constant time.
    mutable QHash<QString, qint64> m_folded;
    mutable bool m_foldedReady = false;
    mutable qint64 m_inflated = 0; // bytes read so far, against kMaxTotalSize
    mutable qint64 m_packed = 0;
};

// Containers held in memory instead of in files, by path, for runs that must not touch the disk
// (the fuzzers). Off unless enabled; while on, every container path is looked up here only.
namespace memoryfiles {
void enable(bool on);
bool enabled();
void clear();
const QByteArray *find(const QString &nativePath);
void put(const QString &nativePath, QByteArray bytes);
} // namespace memoryfiles

// Whether a container exists at the path (in memory while memoryfiles is on).
bool containerExists(const QString &nativePath);

namespace testhooks {
// Called after the new container is flushed and before it replaces the old one (tests only).
extern std::function<void()> beforeCommit;
} // namespace testhooks

} // namespace nv::poster
