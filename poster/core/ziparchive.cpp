/*
 * Opens ZIP containers from disk, from a process-wide memory store or from bytes, reads their
 * entries under size limits and rewrites them as a whole. ZipArchive gives libzip a source whose
 * callback answers its commands: AtomicFile for disk, MemoryFile for the store. Additions and
 * removals are queued inside libzip and reach storage when close() runs; destroying an archive
 * that was not closed drops them. Data handed to add() and files named to addFile() are read
 * during that close(), so they must last until then. Failures to open, read or save are raised as
 * Error with a Spanish text.
 */
#include "poster/core/ziparchive.h"

#include "common/platform/error.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <zip.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <optional>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nv::poster {

namespace testhooks {
// Called, when set, once the new file is flushed and before it takes the old one's place, so a
// test can act at that moment.
std::function<void()> beforeCommit;
}

namespace {

// A build that asks for reproducible output (SOURCE_DATE_EPOCH, seconds since 1970) dates every
// entry then, so that the same sources give the same sample files; a user's poster keeps the
// times of its pictures and of its save.
std::optional<time_t> sourceDateEpoch()
{
    // The variable is read once, at the first entry added; changing it later in the process has no
    // effect.
    static const std::optional<time_t> epoch = []() -> std::optional<time_t> {
        bool ok = false;
        const qint64 seconds = qEnvironmentVariable("SOURCE_DATE_EPOCH").toLongLong(&ok);
        // Unset, non-numeric and negative values give nullopt, and entries then keep their own
        // times; "0" is accepted and means the start of 1970.
        return ok && seconds >= 0 ? std::optional<time_t>(time_t(seconds)) : std::nullopt;
    }();
    return epoch;
}

// A libzip source over one file that commits writes by flushing a new file and renaming it over
// the old one. The new file is anonymous (O_TMPFILE) while it is written, so a process killed
// mid-save leaves nothing behind; where the file system lacks that, a named file is used.
struct AtomicFile
{
    QByteArray path;
    QByteArray dir;
    QByteArray base;
    // Open between the OPEN and CLOSE commands, -1 otherwise; the destructor closes it if CLOSE
    // did not come.
    int readFd = -1;
    zip_int64_t readOffset = 0;
    // libzip moves data in small pieces; a window of the file saves most system calls.
    static constexpr qsizetype kBuffer = 1 << 20;
    // A window of the file whose first byte lies at offset readCacheAt; OPEN empties it, because a
    // commit may have put another file at the path.
    QByteArray readCache;
    zip_int64_t readCacheAt = 0;
    // One contiguous run of bytes not yet in the file, starting at offset writeBufferAt. Seeking
    // flushes it first, which keeps the run contiguous.
    QByteArray writeBuffer;
    zip_int64_t writeBufferAt = 0;
    int writeFd = -1;
    bool anonymous = false;
    // The name the new file gets just before the rename. It lies in the target's own folder, as a
    // rename cannot cross file systems.
    QByteArray tempName;
    zip_int64_t writeOffset = 0;
    // The furthest offset written so far, which stays when libzip seeks back to overwrite earlier
    // bytes. After 1000 bytes, a seek to 14 and 12 more bytes, writeOffset is 26 and writeSize
    // still 1000.
    zip_int64_t writeSize = 0;
    zip_error_t error;

    explicit AtomicFile(const QString &nativePath) : path(QFile::encodeName(nativePath))
    {
        const QFileInfo fi(nativePath);
        dir = QFile::encodeName(fi.absolutePath());
        base = QFile::encodeName(fi.fileName());
        zip_error_init(&error);
    }
    ~AtomicFile()
    {
        if (readFd >= 0)
            ::close(readFd);
        discardWrite();
        zip_error_fini(&error);
    }

    // Records the error for libzip to fetch with ZIP_SOURCE_ERROR and returns the -1 that
    // announces it. Without a sysError it takes errno, so it has to run before another system call
    // can change that.
    zip_int64_t failWith(int zipError, int sysError = 0)
    {
        zip_error_set(&error, zipError, sysError ? sysError : errno);
        return -1;
    }

    QByteArray tempPrefix() const { return '.' + base + '.'; }

    // Named leftovers of copies that died between naming their file and renaming it.
    void removeStaleTemps() const
    {
        DIR *d = ::opendir(dir.constData());
        if (!d)
            return;
        const QByteArray prefix = tempPrefix();
        while (dirent *e = ::readdir(d)) {
            const QByteArray name(e->d_name);
            if (!name.startsWith(prefix) || !name.endsWith(".nvtmp"))
                continue;
            // What lies between the prefix and the six characters of ".nvtmp" is the writer's
            // process id: ".a.muf.4711.nvtmp" has 17 characters, less 7 and 6 leaves the 4 of
            // "4711".
            const QByteArray pid = name.mid(prefix.size(), name.size() - prefix.size() - 6);
            bool ok = false;
            const int p = pid.toInt(&ok);
            // Signal 0 sends nothing and just tests whether the process exists. ESRCH means it is
            // gone; a live process, even one of another user (EPERM), keeps its file.
            if (ok && p > 0 && ::kill(p, 0) != 0 && errno == ESRCH)
                ::unlink((dir + '/' + name).constData());
        }
        ::closedir(d);
    }

    zip_int64_t beginWrite()
    {
        removeStaleTemps();
        // Set for the anonymous file too, which is linked under this name at commit. The process
        // id in it is what removeStaleTemps looks for in a later run.
        tempName = dir + '/' + tempPrefix() + QByteArray::number(::getpid()) + ".nvtmp";
        writeFd = ::open(dir.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        anonymous = writeFd >= 0;
        if (!anonymous) {
            ::unlink(tempName.constData());
            // O_EXCL refuses a name that already exists, hence the unlink before it. The mode
            // given here is provisional; commitWrite sets the final one.
            writeFd = ::open(tempName.constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
        }
        if (writeFd < 0)
            return failWith(ZIP_ER_TMPOPEN);
        writeOffset = writeSize = 0;
        return 0;
    }

    // Serves a request from the window and refills it when readOffset lies outside. It may return
    // fewer bytes than asked: with a full window at 0, a request for 4096 bytes at 1048000 gets
    // 576, and the next call refills at 1048576.
    zip_int64_t read(char *data, zip_uint64_t len)
    {
        const zip_int64_t inCache = readOffset - readCacheAt;
        if (inCache < 0 || inCache >= readCache.size()) {
            // A request as large as the window goes straight to the caller's buffer, which spares
            // a copy; the window keeps its old content and position.
            if (len >= zip_uint64_t(kBuffer)) {
                const ssize_t n = ::pread(readFd, data, len, readOffset);
                if (n < 0)
                    return failWith(ZIP_ER_READ);
                readOffset += n;
                return n;
            }
            readCache.resize(kBuffer);
            const ssize_t n = ::pread(readFd, readCache.data(), size_t(kBuffer), readOffset);
            if (n < 0)
                return failWith(ZIP_ER_READ);
            // Cut to what the file really gave. At the end of the file that is nothing, so the
            // copy below returns 0, which libzip takes as the end.
            readCache.resize(n);
            readCacheAt = readOffset;
        }
        const zip_int64_t at = readOffset - readCacheAt;
        const zip_int64_t n = std::min<zip_int64_t>(zip_int64_t(len), readCache.size() - at);
        std::memcpy(data, readCache.constData() + at, size_t(n));
        readOffset += n;
        return n;
    }

    // Writes the buffered run at its own offset, going on after partial writes and interrupted
    // calls. On failure the buffer is kept and false returned, with the error already recorded.
    bool flushWrites()
    {
        qsizetype done = 0;
        while (done < writeBuffer.size()) {
            const ssize_t n = ::pwrite(writeFd, writeBuffer.constData() + done,
                                       size_t(writeBuffer.size() - done), writeBufferAt + done);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                failWith(ZIP_ER_WRITE);
                return false;
            }
            done += n;
        }
        writeBuffer.clear();
        return true;
    }

    zip_int64_t write(const void *data, zip_uint64_t len)
    {
        // An empty buffer starts a new run at the current position; otherwise the data continues
        // the run, since writeOffset then equals writeBufferAt plus the buffer's size.
        if (writeBuffer.isEmpty())
            writeBufferAt = writeOffset;
        writeBuffer.append(static_cast<const char *>(data), qsizetype(len));
        writeOffset += zip_int64_t(len);
        writeSize = std::max(writeSize, writeOffset);
        // The bytes are accepted before they reach the disk, so a full disk may show up at a later
        // write, a seek or the commit.
        if (writeBuffer.size() >= kBuffer && !flushWrites())
            return -1;
        return zip_int64_t(len);
    }

    // Puts the new file in place in a fixed order: flush, permissions, fsync, name, rename, fsync
    // of the folder. Until the rename succeeds the old file is untouched. On an early return
    // writeFd stays open for discardWrite, which runs on rollback or in the destructor.
    zip_int64_t commitWrite()
    {
        if (!flushWrites())
            return -1;
        struct stat old;
        // The new file replaces the old one's inode, so it takes over its permission bits. A file
        // that did not exist gets the usual 0666 less the umask, as fchmod does not apply the
        // umask itself.
        if (::stat(path.constData(), &old) == 0)
            ::fchmod(writeFd, old.st_mode & 07777);
        else
            ::fchmod(writeFd, 0666 & ~currentUmask());
        // The contents must be on disk before the name points to them; otherwise a power cut after
        // the rename could leave an empty or partial file in place of the old one.
        if (::fsync(writeFd) != 0)
            return failWith(ZIP_ER_WRITE);
        if (testhooks::beforeCommit)
            testhooks::beforeCommit();
        if (anonymous) {
            // An anonymous file can be given a name through its descriptor's entry in /proc, with
            // AT_SYMLINK_FOLLOW to reach the file behind that link. linkat does not overwrite, so
            // a leftover of the same name is removed first.
            const QByteArray proc = "/proc/self/fd/" + QByteArray::number(writeFd);
            ::unlink(tempName.constData());
            if (::linkat(AT_FDCWD, proc.constData(), AT_FDCWD, tempName.constData(),
                         AT_SYMLINK_FOLLOW) != 0)
                return failWith(ZIP_ER_RENAME);
        }
        if (::rename(tempName.constData(), path.constData()) != 0) {
            // Kept because the unlink below may change errno, and the message should tell why the
            // rename failed.
            const int err = errno;
            ::unlink(tempName.constData());
            return failWith(ZIP_ER_RENAME, err);
        }
        ::close(writeFd);
        writeFd = -1;
        tempName.clear();
        // The rename itself must reach the disk too.
        const int dfd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // A failure here is not reported: the rename has already happened, and the new file is the
        // one in place.
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
        return 0;
    }

    // Drops an uncommitted write. After a successful commit writeFd is -1 and tempName empty, so
    // the call from the destructor then touches no file.
    void discardWrite()
    {
        writeBuffer.clear();
        if (writeFd < 0)
            return;
        ::close(writeFd);
        writeFd = -1;
        if (!tempName.isEmpty())
            ::unlink(tempName.constData());
        tempName.clear();
    }

    static mode_t currentUmask()
    {
        // The umask can be read only by setting it, so it is set to 0 and put back at once.
        const mode_t m = ::umask(0);
        ::umask(m);
        return m;
    }

    zip_int64_t stat(void *data, zip_uint64_t len)
    {
        auto *st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &error);
        if (!st)
            return -1;
        struct stat sb;
        // Asks by path and not by readFd, since libzip may want the size before it opens the
        // source. A missing file gives ENOENT, which tells libzip that there is no archive yet.
        if (::stat(path.constData(), &sb) != 0)
            return failWith(ZIP_ER_READ);
        zip_stat_init(st);
        st->size = zip_uint64_t(sb.st_size);
        st->mtime = sb.st_mtime;
        // Tells libzip which fields are filled in; it ignores the others.
        st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
    }

    // Measures the file that is open for reading, which stays the same one even if the path is
    // replaced meanwhile.
    zip_int64_t fileSize() const
    {
        struct stat sb;
        return ::fstat(readFd, &sb) == 0 ? zip_int64_t(sb.st_size) : -1;
    }

    // libzip's single entry point: each operation on the source arrives here as a command. A
    // negative result means failure, and libzip then fetches the details with ZIP_SOURCE_ERROR.
    zip_int64_t command(void *data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        switch (cmd) {
        case ZIP_SOURCE_OPEN:
            readFd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
            if (readFd < 0)
                return failWith(ZIP_ER_OPEN);
            readOffset = 0;
            readCache.clear();
            return 0;
        case ZIP_SOURCE_READ:
            return read(static_cast<char *>(data), len);
        case ZIP_SOURCE_CLOSE:
            ::close(readFd);
            readFd = -1;
            return 0;
        case ZIP_SOURCE_STAT:
            return stat(data, len);
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&error, data, len);
        case ZIP_SOURCE_FREE:
            // libzip is done with the source, and this object ends with it. It must therefore come
            // from `new`, and nothing may use it after this command.
            delete this;
            return 0;
        case ZIP_SOURCE_SEEK: {
            const zip_int64_t size = fileSize();
            const zip_int64_t off = zip_source_seek_compute_offset(
                zip_uint64_t(readOffset), zip_uint64_t(size), data, len, &error);
            if (off < 0)
                return -1;
            readOffset = off;
            return 0;
        }
        case ZIP_SOURCE_TELL:
            return readOffset;
        case ZIP_SOURCE_BEGIN_WRITE:
            return beginWrite();
        case ZIP_SOURCE_WRITE:
            return write(data, len);
        case ZIP_SOURCE_COMMIT_WRITE:
            return commitWrite();
        case ZIP_SOURCE_ROLLBACK_WRITE:
            discardWrite();
            return 0;
        case ZIP_SOURCE_SEEK_WRITE: {
            // The buffered run belongs at the old position, so it has to be written before
            // writeOffset moves.
            if (!flushWrites())
                return -1;
            const zip_int64_t off = zip_source_seek_compute_offset(
                zip_uint64_t(writeOffset), zip_uint64_t(writeSize), data, len, &error);
            if (off < 0)
                return -1;
            writeOffset = off;
            return 0;
        }
        case ZIP_SOURCE_TELL_WRITE:
            return writeOffset;
        case ZIP_SOURCE_REMOVE:
            // libzip asks for this when a changed archive is closed with no entries left. A file
            // that is already gone counts as removed.
            if (::unlink(path.constData()) != 0 && errno != ENOENT)
                return failWith(ZIP_ER_REMOVE);
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return ZIP_SOURCE_SUPPORTS_WRITABLE;
        default:
            zip_error_set(&error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    static zip_int64_t callback(void *ud, void *data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        return static_cast<AtomicFile *>(ud)->command(data, len, cmd);
    }
};

// Containers kept in memory by native path, in place of the disk while `on` is set.
struct MemoryStore
{
    bool on = false;
    QHash<QString, QByteArray> files;
};

MemoryStore &store()
{
    static MemoryStore s;
    return s;
}

// The same source over the memory store: reads a snapshot, writes a new buffer, commits by
// replacing the stored bytes.
struct MemoryFile
{
    QString path;
    QByteArray data;
    zip_int64_t readOffset = 0;
    QByteArray out;
    zip_int64_t writeOffset = 0;
    zip_error_t error;

    explicit MemoryFile(QString p) : path(std::move(p)) { zip_error_init(&error); }
    ~MemoryFile() { zip_error_fini(&error); }

    zip_int64_t failWith(int zipError, int sysError)
    {
        zip_error_set(&error, zipError, sysError);
        return -1;
    }

    zip_int64_t command(void *arg, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        switch (cmd) {
        case ZIP_SOURCE_OPEN: {
            const QByteArray *found = memoryfiles::find(path);
            if (!found)
                return failWith(ZIP_ER_OPEN, ENOENT);
            // QByteArray shares its data until one side changes, so this costs no copy, and a
            // later put() under the same path leaves the running reads as they were.
            data = *found;
            readOffset = 0;
            return 0;
        }
        case ZIP_SOURCE_READ: {
            // Zero or less covers both the end of the data and a position beyond it; either way
            // the answer is 0 bytes.
            const zip_int64_t n = std::min<zip_int64_t>(zip_int64_t(len), data.size() - readOffset);
            if (n <= 0)
                return 0;
            std::memcpy(arg, data.constData() + readOffset, size_t(n));
            readOffset += n;
            return n;
        }
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto *st = ZIP_SOURCE_GET_ARGS(zip_stat_t, arg, len, &error);
            if (!st)
                return -1;
            // Looks in the store, not in `data`, which is empty before the first OPEN. No time is
            // reported, as the store keeps none.
            const QByteArray *found = memoryfiles::find(path);
            if (!found)
                return failWith(ZIP_ER_READ, ENOENT);
            zip_stat_init(st);
            st->size = zip_uint64_t(found->size());
            st->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&error, arg, len);
        case ZIP_SOURCE_FREE:
            delete this;
            return 0;
        case ZIP_SOURCE_SEEK: {
            const zip_int64_t off = zip_source_seek_compute_offset(zip_uint64_t(readOffset), zip_uint64_t(data.size()),
                                                                   arg, len, &error);
            if (off < 0)
                return -1;
            readOffset = off;
            return 0;
        }
        case ZIP_SOURCE_TELL:
            return readOffset;
        case ZIP_SOURCE_BEGIN_WRITE:
            out.clear();
            writeOffset = 0;
            return 0;
        case ZIP_SOURCE_WRITE: {
            const zip_int64_t end = writeOffset + zip_int64_t(len);
            // Grows the buffer just when the write passes its end. With 1000 bytes written, 12
            // bytes at offset 14 end at 26 and overwrite in place.
            if (end > out.size())
                out.resize(qsizetype(end));
            std::memcpy(out.data() + writeOffset, arg, size_t(len));
            writeOffset = end;
            return zip_int64_t(len);
        }
        case ZIP_SOURCE_COMMIT_WRITE:
            // The store gets the finished buffer in one step; before this, a reader of the path
            // finds the old bytes.
            memoryfiles::put(path, std::move(out));
            out.clear();
            return 0;
        case ZIP_SOURCE_ROLLBACK_WRITE:
            out.clear();
            return 0;
        case ZIP_SOURCE_SEEK_WRITE: {
            const zip_int64_t off = zip_source_seek_compute_offset(zip_uint64_t(writeOffset), zip_uint64_t(out.size()),
                                                                   arg, len, &error);
            if (off < 0)
                return -1;
            writeOffset = off;
            return 0;
        }
        case ZIP_SOURCE_TELL_WRITE:
            return writeOffset;
        case ZIP_SOURCE_REMOVE:
            store().files.remove(path);
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return ZIP_SOURCE_SUPPORTS_WRITABLE;
        default:
            zip_error_set(&error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    static zip_int64_t callback(void *ud, void *data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        return static_cast<MemoryFile *>(ud)->command(data, len, cmd);
    }
};

// libzip's errors in Spanish (its own texts are English), with the system's cause where it has one.
QString zipErrorText(zip_error_t *e)
{
    // The position in the table is libzip's error code, so the order must stay: ZIP_ER_NOENT is 9
    // and picks the tenth text, "no existe el archivo".
    static const char16_t *const kTexts[] = {
        u"sin error",
        u"no se admiten archivos ZIP de varios discos",
        u"no se puede renombrar el archivo temporal",
        u"no se puede cerrar el archivo",
        u"error al posicionarse en el archivo",
        u"error de lectura",
        u"error de escritura",
        u"la suma de comprobación (CRC) no coincide",
        u"el contenedor ya está cerrado",
        u"no existe el archivo",
        u"el archivo ya existe",
        u"no se puede abrir el archivo",
        u"no se puede crear el archivo temporal",
        u"error de compresión (zlib)",
        u"no hay memoria suficiente",
        u"la entrada ha cambiado",
        u"método de compresión no admitido",
        u"el archivo termina antes de tiempo",
        u"argumento no válido",
        u"no es un archivo ZIP",
        u"error interno",
        u"el archivo ZIP está dañado",
        u"no se puede eliminar el archivo",
        u"la entrada se ha eliminado",
        u"método de cifrado no admitido",
        u"el archivo es de solo lectura",
        u"falta la contraseña",
        u"contraseña incorrecta",
        u"operación no admitida",
        u"el recurso está en uso",
        u"error al leer la posición en el archivo",
        u"los datos comprimidos no son válidos",
        u"operación cancelada",
    };
    const int code = zip_error_code_zip(e);
    // A code outside the table, as another libzip release may add, is shown by its number.
    QString text = code >= 0 && code < int(std::size(kTexts))
                       ? QString::fromUtf16(kTexts[code])
                       : QStringLiteral(u"error %1 de la biblioteca ZIP").arg(code);
    // Just some of libzip's codes carry an errno; for others, such as zlib errors, the system code
    // has another meaning and must not be read as one.
    if (zip_error_system_type(e) == ZIP_ET_SYS && zip_error_code_system(e) != 0)
        text += QStringLiteral(" (") + systemErrorText(zip_error_code_system(e)) + u')';
    return text;
}

QString zipErrorText(zip *archive)
{
    return zipErrorText(zip_get_error(archive));
}

// Callers use constData() of the result within the same expression, while the temporary still
// lives.
QByteArray entryName(const QString &name)
{
    return name.toUtf8();
}

} // namespace

namespace memoryfiles {
void enable(bool on)
{
    // Leaves the stored files alone. An archive picks disk or memory when it is constructed, so
    // the switch affects those opened afterwards.
    store().on = on;
}

bool enabled()
{
    return store().on;
}

void clear()
{
    store().files.clear();
}

// The path must match the stored one exactly, case included. The pointer leads into the hash and
// holds until the next put(), clear() or removal.
const QByteArray *find(const QString &nativePath)
{
    const auto it = store().files.constFind(nativePath);
    return it == store().files.cend() ? nullptr : &*it;
}

void put(const QString &nativePath, QByteArray bytes)
{
    store().files.insert(nativePath, std::move(bytes));
}
} // namespace memoryfiles

bool containerExists(const QString &nativePath)
{
    if (memoryfiles::enabled())
        return memoryfiles::find(nativePath) != nullptr;
    return QFileInfo(nativePath).isFile();
}

ZipArchive::ZipArchive(const QString &nativePath, Mode mode) : m_label(displayPath(nativePath))
{
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t *src = nullptr;
    if (memoryfiles::enabled()) {
        auto *file = new MemoryFile(nativePath);
        src = zip_source_function_create(&MemoryFile::callback, file, &err);
        if (!src)
            delete file;
    } else {
        // A poster reached through a symbolic link is written where the link leads: the link stays.
        const QFileInfo info(nativePath);
        // Writing to the link's own path would rename the new file over the link.
        // canonicalFilePath() is empty when the link's target is missing, and the given path is
        // used then.
        const QString target = info.isSymLink() && !info.canonicalFilePath().isEmpty() ? info.canonicalFilePath()
                                                                                         : nativePath;
        auto *file = new AtomicFile(target);
        src = zip_source_function_create(&AtomicFile::callback, file, &err);
        // With no source, libzip will not send the FREE command, so the object is deleted here;
        // once a source exists, that command does it.
        if (!src)
            delete file;
    }
    if (!src) {
        const QString text = zipErrorText(&err);
        zip_error_fini(&err);
        fail(text);
    }
    // A mode that is neither Read nor Create leaves the flags at 0: the container must exist and
    // may be changed. Create starts empty even when a file is there, yet that file stays until
    // close() commits.
    int flags = 0;
    if (mode == Mode::Read)
        flags = ZIP_RDONLY;
    else if (mode == Mode::Create)
        flags = ZIP_CREATE | ZIP_TRUNCATE;
    m_zip = zip_open_from_source(src, flags, &err);
    if (!m_zip) {
        // The archive takes over the source just when opening succeeds. Here it is still ours, and
        // freeing it also deletes the file object behind it.
        zip_source_free(src);
        QString text = zipErrorText(&err);
        const int code = zip_error_code_zip(&err);
        zip_error_fini(&err);
        if (mode != Mode::Create && !containerExists(nativePath))
            text = QStringLiteral("no existe el archivo");
        else if (code == ZIP_ER_NOENT)
            // This libzip says so of an entry whose header claims 4 GB, the size that announces
            // 64-bit fields, when those fields are not there.
            text = QStringLiteral(u"el archivo ZIP está dañado: una entrada declara un tamaño que no tiene");
        fail(text);
    }
    zip_error_fini(&err);
    openChecked(m_zip);
}

ZipArchive::ZipArchive(QByteArray bytes) : m_label(QStringLiteral("(memoria)")), m_memory(std::move(bytes))
{
    zip_error_t err;
    zip_error_init(&err);
    // The 0 tells libzip not to free the buffer. It reads straight from m_memory without a copy,
    // so that member has to stay unchanged as long as the archive is open.
    zip_source_t *src = zip_source_buffer_create(m_memory.constData(), zip_uint64_t(m_memory.size()), 0, &err);
    if (src)
        m_zip = zip_open_from_source(src, ZIP_RDONLY, &err);
    if (!m_zip) {
        if (src)
            zip_source_free(src);
        const QString text = zipErrorText(&err);
        zip_error_fini(&err);
        fail(text);
    }
    zip_error_fini(&err);
    openChecked(m_zip);
}

ZipArchive::~ZipArchive()
{
    // Null after close(), whether it succeeded or failed, so nothing is discarded twice.
    if (m_zip)
        zip_discard(m_zip);
}

void ZipArchive::fail(const QString &what) const
{
    throw Error(QStringLiteral(u"Error en el archivo %1: %2").arg(m_label, what));
}

void ZipArchive::openChecked(zip *archive)
{
    m_zip = archive;
    const QString dup = duplicateName();
    // Null means that no name repeats. isEmpty() would not do, since a repeated entry may itself
    // have an empty name.
    if (dup.isNull())
        return;
    // This runs inside a constructor, and when that throws, the destructor is not called; the
    // archive must be released before fail().
    zip_discard(m_zip);
    m_zip = nullptr;
    fail(QStringLiteral(u"la entrada «%1» está repetida").arg(dup));
}

QString ZipArchive::duplicateName() const
{
    // Names that differ only in case are one file on the system these containers come from.
    const zip_int64_t n = zip_get_num_entries(m_zip, 0);
    QSet<QString> seen;
    for (zip_int64_t i = 0; i < n; ++i) {
        const char *raw = zip_get_name(m_zip, zip_uint64_t(i), 0);
        const QString name = raw ? QString::fromUtf8(raw) : QStringLiteral("");
        // "Logo.PNG" and "logo.png" fold to the same key; the name returned is the later one, as
        // the archive spells it.
        if (seen.contains(name.toCaseFolded()))
            return name;
        seen.insert(name.toCaseFolded());
    }
    return QString();
}

QStringList ZipArchive::names() const
{
    QStringList out;
    const zip_int64_t n = zip_get_num_entries(m_zip, 0);
    // The count includes entries deleted since opening. libzip gives no name for those, so they
    // are left out.
    for (zip_int64_t i = 0; i < n; ++i)
        if (const char *raw = zip_get_name(m_zip, zip_uint64_t(i), 0))
            out.append(QString::fromUtf8(raw));
    return out;
}

// Finds an entry by its exact name, then without regard to case; -1 when there is none. The folded
// map is built at the first inexact search and from then on kept in step by addSource() and
// remove().
qint64 ZipArchive::indexOf(const QString &name) const
{
    const zip_int64_t exact = zip_name_locate(m_zip, entryName(name).constData(), 0);
    if (exact >= 0)
        return exact;
    // Names are one file without regard to case (see duplicateName), beyond ASCII too.
    if (!m_foldedReady) {
        m_folded.clear();
        const zip_int64_t n = zip_get_num_entries(m_zip, 0);
        m_folded.reserve(qsizetype(n));
        for (zip_int64_t i = 0; i < n; ++i)
            if (const char *raw = zip_get_name(m_zip, zip_uint64_t(i), 0))
                m_folded.insert(QString::fromUtf8(raw).toCaseFolded(), i);
        m_foldedReady = true;
    }
    return m_folded.value(name.toCaseFolded(), -1);
}

bool ZipArchive::contains(const QString &name) const
{
    return indexOf(name) >= 0;
}

QByteArray ZipArchive::comment() const
{
    int len = 0;
    // RAW gives the stored bytes with no conversion of their character set. The length comes from
    // `len`, so zero bytes inside the comment survive.
    const char *c = zip_get_archive_comment(m_zip, &len, ZIP_FL_ENC_RAW);
    return c ? QByteArray(c, len) : QByteArray();
}

bool ZipArchive::isSymlink(const QString &name) const
{
    const qint64 i = indexOf(name);
    zip_uint8_t opsys = 0;
    zip_uint32_t attr = 0;
    if (i < 0 || zip_file_get_external_attributes(m_zip, zip_uint64_t(i), 0, &opsys, &attr) != 0)
        return false;
    // For entries made on Unix the upper 16 bits of the attributes are the file's mode. 0xA1FF0000
    // gives 0xA1FF, octal 120777, whose type bits 120000 mark a link. A missing entry answers
    // false.
    return opsys == ZIP_OPSYS_UNIX && ((attr >> 16) & S_IFMT) == S_IFLNK;
}

// The size the entry declares, taken without inflating it and without using up the budget read()
// keeps; -1 when the entry is missing or its size unknown.
qint64 ZipArchive::entrySize(const QString &name) const
{
    const qint64 i = indexOf(name);
    zip_stat_t st;
    if (i < 0 || zip_stat_index(m_zip, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return -1;
    return qint64(st.size);
}

// Checks the declared sizes before inflating anything, then checks what really arrives against
// them. It returns the whole entry or raises an error.
QByteArray ZipArchive::read(const QString &name) const
{
    const qint64 i = indexOf(name);
    if (i < 0)
        fail(QStringLiteral(u"no se encuentra la entrada «%1»").arg(name));
    zip_stat_t st;
    if (zip_stat_index(m_zip, zip_uint64_t(i), 0, &st) != 0)
        fail(QStringLiteral(u"entrada «%1»: %2").arg(name, zipErrorText(m_zip)));
    const qint64 size = qint64(st.size);
    const qint64 packed = qint64(st.comp_size);
    // A declared size above the signed 64-bit range turns negative in the cast and is refused as
    // well. The ratio counts only from kRatioCheckFrom on, because short, repetitive texts may
    // pack very well; 2000000 bytes from 1000 packed make a ratio of 2000.
    if (size > kMaxEntrySize || size < 0 ||
        (size > kRatioCheckFrom && size / std::max<qint64>(packed, 1) > kMaxRatio))
        fail(QStringLiteral(u"la entrada «%1» se expande a un tamaño desmedido (%2 bytes)")
                 .arg(name)
                 .arg(size));
    // Many entries each under the limits still add up: the whole archive has one budget.
    const qint64 total = m_inflated + size;
    // Reading the same entry again counts again, because the totals belong to the archive object
    // and not to its entries.
    const qint64 totalPacked = m_packed + packed;
    if (total > kMaxTotalSize ||
        (total > kRatioCheckFrom && total / std::max<qint64>(totalPacked, 1) > kMaxRatio))
        fail(QStringLiteral(u"el contenido se expande a un tamaño desmedido (%1 bytes hasta la "
                            u"entrada «%2»)")
                 .arg(total)
                 .arg(name));
    zip_file_t *f = zip_fopen_index(m_zip, zip_uint64_t(i), 0);
    if (!f)
        fail(QStringLiteral(u"entrada «%1»: %2").arg(name, zipErrorText(m_zip)));
    // One byte more than declared: an entry that inflates past its stated size is damaged. The
    // buffer grows with what really arrives, so a header that only claims a large size costs
    // nothing.
    QByteArray out;
    qint64 got = 0;
    for (;;) {
        // For 200000 declared bytes the buffer grows to 65536, 131072 and then 200001. The extra
        // byte leaves room for one more read at the end, so a result of 0 there means end of data
        // and not a full buffer.
        if (got == out.size())
            out.resize(qsizetype(std::min<qint64>(size + 1, std::max<qint64>(64 << 10, got * 2))));
        const zip_int64_t n = zip_fread(f, out.data() + got, zip_uint64_t(out.size() - got));
        if (n < 0) {
            // The message belongs to `f` and has to be taken before the entry is closed.
            const QString text = zipErrorText(zip_file_get_error(f));
            zip_fclose(f);
            fail(QStringLiteral(u"entrada «%1»: %2").arg(name, text));
        }
        if (n == 0)
            break;
        got += n;
        if (got > size) {
            zip_fclose(f);
            fail(QStringLiteral(u"la entrada «%1» es más larga de lo que declara").arg(name));
        }
    }
    zip_fclose(f);
    if (got != size)
        fail(QStringLiteral(u"la entrada «%1» está incompleta").arg(name));
    // Charged to the budget once the entry has been read whole; a failed read leaves the totals as
    // they were.
    m_inflated = total;
    m_packed = totalPacked;
    out.truncate(got);
    return out;
}

void ZipArchive::setComment(const QByteArray &comment)
{
    // The ZIP format gives the comment's length 16 bits, so a comment may have at most 65535
    // bytes.
    if (zip_set_archive_comment(m_zip, comment.constData(), zip_uint16_t(comment.size())) != 0)
        fail(zipErrorText(m_zip));
}

void ZipArchive::add(const QString &name, QByteArray data)
{
    // libzip gets a pointer, not a copy, and reads the bytes in close(). m_pending keeps them
    // alive until then.
    m_pending.push_back(std::move(data));
    const QByteArray &buf = m_pending.back();
    zip_source_t *src = zip_source_buffer(m_zip, buf.constData(), zip_uint64_t(buf.size()), 0);
    if (!src)
        fail(zipErrorText(m_zip));
    addSource(name, src);
}

void ZipArchive::addFile(const QString &name, const QString &nativePath, Packing packing)
{
    QFile f(nativePath);
    // Opened just as a test: a missing, unreadable or non-regular file is reported here by name
    // and not later, in the middle of close(). The file must stay in place until then.
    if (!QFileInfo(nativePath).isFile() || !f.open(QIODevice::ReadOnly))
        fail(QStringLiteral(u"no se puede leer %1").arg(nativePath));
    f.close();
    // Read when the archive is written, so that many large pictures never sit in memory at once.
    zip_source_t *src = zip_source_file(m_zip, QFile::encodeName(nativePath).constData(), 0, -1);
    if (!src)
        fail(QStringLiteral(u"no se puede leer %1: %2").arg(nativePath, zipErrorText(m_zip)));
    addSource(name, src, packing);
}

void ZipArchive::remove(const QString &name)
{
    const qint64 i = indexOf(name);
    // Removing an entry that is not there is no error.
    if (i < 0)
        return;
    if (zip_delete(m_zip, zip_uint64_t(i)) != 0)
        fail(QStringLiteral(u"entrada «%1»: %2").arg(name, zipErrorText(m_zip)));
    // Otherwise indexOf() would go on returning the index of the deleted entry.
    if (m_foldedReady)
        m_folded.remove(name.toCaseFolded());
}

// Takes over `src`: it passes to the archive when the entry is added and is freed here on both
// failures, so callers must not free it after this call.
void ZipArchive::addSource(const QString &name, zip_source_t *src, Packing packing)
{
    // This libzip drops the compression level of an entry replaced in place (it then deflates at
    // level 9), so a replaced entry is removed and added anew at the end of the archive.
    const zip_int64_t old = indexOf(name);
    if (old >= 0 && zip_delete(m_zip, zip_uint64_t(old)) != 0) {
        zip_source_free(src);
        fail(QStringLiteral(u"entrada «%1»: %2").arg(name, zipErrorText(m_zip)));
    }
    // The flag marks the name as UTF-8 in the archive, so accented names can be read back as they
    // were.
    const zip_int64_t idx = zip_file_add(m_zip, entryName(name).constData(), src, ZIP_FL_ENC_UTF_8);
    if (idx < 0) {
        zip_source_free(src);
        fail(QStringLiteral(u"entrada «%1»: %2").arg(name, zipErrorText(m_zip)));
    }
    // Level 1 is deflate's fastest. Store suits data that is already compressed, where deflating
    // would cost time and gain little.
    zip_set_file_compression(m_zip, zip_uint64_t(idx), packing == Packing::Store ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                             packing == Packing::Store ? 0 : 1);
    if (const auto epoch = sourceDateEpoch())
        zip_file_set_mtime(m_zip, zip_uint64_t(idx), *epoch, 0);
    if (m_foldedReady)
        m_folded.insert(name.toCaseFolded(), idx);
}

void ZipArchive::close()
{
    // All the writing happens in this call: libzip reads the queued sources, writes the new
    // container through the source's commands and commits it. On failure the archive stays open
    // and holds the error text, which is therefore read before the discard.
    if (zip_close(m_zip) != 0) {
        const QString text = zipErrorText(m_zip);
        zip_discard(m_zip);
        m_zip = nullptr;
        m_pending.clear();
        fail(text);
    }
    m_zip = nullptr;
    // Released after zip_close() and not before, because libzip reads these buffers while it
    // writes.
    m_pending.clear();
}

} // namespace nv::poster
