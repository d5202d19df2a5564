/*
 * Checks what a name leads to before opening it and again on the open descriptor. openRegular
 * holds all these checks; readRegular and checkPicture build on it, one reading to the end under
 * the byte bound, the other taking only the first bytes and matching them against picture
 * signatures. A failure is reported as a Refusal, and the descriptor is closed on every path but
 * openRegular's success, where the caller takes it over.
 */
#include "common/platform/localfile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace nv::localfile {
namespace {

void say(Refusal *why, Refusal r)
{
    if (why)
        *why = r;
}

// Virtual files report a size of 0 or 4096 whatever they yield.
bool virtualFileSystem(int fd)
{
    struct statfs fs;
    // A failed query counts as virtual, so the file is refused when its file system cannot be
    // told.
    if (::fstatfs(fd, &fs) != 0)
        return true;
    return fs.f_type == PROC_SUPER_MAGIC || fs.f_type == SYSFS_MAGIC || fs.f_type == DEBUGFS_MAGIC ||
           fs.f_type == static_cast<decltype(fs.f_type)>(0x27e0eb) /* cgroup */ ||
           fs.f_type == CGROUP2_SUPER_MAGIC;
}

} // namespace

int openRegular(const QString &nativePath, qint64 maxBytes, Refusal *why, qint64 *size)
{
    say(why, Refusal::None);
    const QByteArray name = QFile::encodeName(nativePath);
    struct stat st;
    // Looked at before opening: opening a FIFO, even without blocking, tells its writer.
    if (name.isEmpty() || ::stat(name.constData(), &st) != 0) {
        say(why, Refusal::Missing);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        say(why, Refusal::NotRegular);
        return -1;
    }
    // O_NONBLOCK keeps the open from hanging if a FIFO took the name after the stat; O_CLOEXEC
    // keeps the descriptor out of programs started later.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        say(why, Refusal::Missing);
        return -1;
    }
    // Checked again on what was opened: the name may have been swapped meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || virtualFileSystem(fd)) {
        ::close(fd);
        say(why, Refusal::NotRegular);
        return -1;
    }
    if (st.st_size > maxBytes) {
        ::close(fd);
        say(why, Refusal::TooLarge);
        return -1;
    }
    if (size)
        *size = st.st_size;
    return fd;
}

QByteArray readRegular(const QString &nativePath, qint64 maxBytes, Refusal *why)
{
    qint64 size = 0;
    const int fd = openRegular(nativePath, maxBytes, why, &size);
    if (fd < 0)
        return QByteArray();
    // The size may change while it is read; never more than the bound is kept.
    QByteArray out;
    // Only a hint; the loop reads until the end whatever the size was.
    out.reserve(qsizetype(size));
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            say(why, Refusal::Missing);
            return QByteArray();
        }
        if (n == 0)
            break;
        // Tested before appending: with a bound of 100000, a chunk of 65536 is kept and a further
        // 40000 would make 105536, so the read is refused.
        if (out.size() + n > maxBytes) {
            ::close(fd);
            say(why, Refusal::TooLarge);
            return QByteArray();
        }
        out.append(buf, qsizetype(n));
    }
    ::close(fd);
    // A null array means failure to callers, so an empty file must give an empty array that is not
    // null.
    if (out.isNull())
        out = QByteArray("");
    return out;
}

bool looksLikePicture(const QByteArray &head)
{
    const auto starts = [&](const char *magic, qsizetype n, qsizetype at = 0) {
        return head.size() >= at + n && head.mid(at, n) == QByteArray(magic, n);
    };
    // Little-endian: the bytes 28 00 00 00 give 40. It checks no length, so the caller must know
    // the bytes are there.
    const auto le = [&](qsizetype at, int bytes) {
        quint32 v = 0;
        for (int k = bytes - 1; k >= 0; --k)
            v = (v << 8) | quint8(head.at(at + k));
        return v;
    };
    // "BM" starts text too: a bitmap has a known header size after it, and one colour plane.
    const auto bitmap = [&] {
        if (!starts("BM", 2) || head.size() < 28)
            return false;
        // The header size sits at 14. A 12-byte header has 16-bit width and height, which puts the
        // plane count at 22; the longer ones have 32-bit fields and put it at 26.
        const quint32 header = le(14, 4);
        if (header == 12)
            return le(22, 2) == 1;
        return (header == 40 || header == 52 || header == 56 || header == 64 || header == 108 || header == 124) &&
               le(26, 2) == 1;
    };
    return starts("\xFF\xD8\xFF", 3) || starts("\x89PNG\r\n\x1A\n", 8) || starts("GIF87a", 6) ||
           starts("GIF89a", 6) || bitmap() || (starts("RIFF", 4) && starts("WEBP", 4, 8));
}

Refusal checkPicture(const QString &nativePath, qint64 maxBytes)
{
    Refusal why = Refusal::None;
    const int fd = openRegular(nativePath, maxBytes, &why);
    if (fd < 0)
        return why;
    // 32 bytes cover the furthest look, the bitmap test's 28. An empty file or a failed read ends
    // as NotPicture.
    char head[32];
    ssize_t n;
    do
        n = ::pread(fd, head, sizeof head, 0);
    while (n < 0 && errno == EINTR);
    ::close(fd);
    return n > 0 && looksLikePicture(QByteArray(head, qsizetype(n))) ? Refusal::None : Refusal::NotPicture;
}

} // namespace nv::localfile
