/*
 * Finds the local pictures an HTML document names and keeps copies of them in the poster's
 * container, so that they can still be shown once their files are gone. A tag scanner yields raw
 * positions and decoded values, localPath turns a value into a native path, and the folded path is
 * the key that joins index, wanted set and extracted copies. sync works on an archive its caller
 * opened and must close, while keep opens the container itself to add one picture. On opening a
 * poster, TKeptPictures extracts the copies of gone files, and withCopies points the document at
 * them.
 */
#include "poster/core/keptpictures.h"

#include "common/platform/error.h"
#include "common/platform/localfile.h"
#include "common/platform/paths.h"
#include "common/text/htmlentities.h"
#include "poster/core/muralisfile.h"
#include "poster/core/ziparchive.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>

namespace nv::poster {
namespace {

// One attribute value naming a picture, where the document writes it.
struct Reference
{
    qsizetype start = 0; // of the raw value, quotes excluded
    qsizetype length = 0;
    QString value; // entities decoded
};

QString escaped(QString value)
{
    // The ampersand goes first: replaced last, it would turn the "&lt;" made from "<" into
    // "&amp;lt;".
    value.replace(u'&', QStringLiteral("&amp;"));
    value.replace(u'"', QStringLiteral("&quot;"));
    value.replace(u'\'', QStringLiteral("&#39;"));
    value.replace(u'<', QStringLiteral("&lt;"));
    value.replace(u'>', QStringLiteral("&gt;"));
    return value;
}

bool isRawText(QStringView tag)
{
    for (const char *raw : {"script", "style", "textarea", "title", "xmp"})
        if (tag.compare(QLatin1String(raw), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The picture attributes of a document: an image's "src", any element's "background". A small
// scanner of tags (quoted values may hold ">"), comments and raw text skipped.
QList<Reference> pictureAttributes(const QString &html)
{
    QList<Reference> found;
    const qsizetype n = html.size();
    qsizetype i = 0;
    // In <img src="a>b.png"> the tag's name ends at 4, the value starts at 10 and its closing
    // quote is at 17, so the reference gets start 10 and length 7; the ">" at 11 ends nothing.
    while ((i = html.indexOf(u'<', i)) >= 0) {
        if (html.mid(i, 4) == u"<!--") {
            const qsizetype end = html.indexOf(QStringLiteral("-->"), i + 4);
            // An unclosed comment takes the rest of the document with it, so the scan ends with
            // what it has found.
            if (end < 0)
                break;
            i = end + 3;
            continue;
        }
        qsizetype p = i + 1;
        while (p < n && (html[p].isLetterOrNumber()))
            ++p;
        // No letter or digit follows, as in "</p>", "<!DOCTYPE" or a bare "<": step over this
        // character and look for the next one.
        if (p == i + 1) {
            ++i;
            continue;
        }
        const QString tag = html.mid(i + 1, p - i - 1);
        // Attributes up to the tag's end.
        while (p < n && html[p] != u'>') {
            while (p < n && (html[p].isSpace() || html[p] == u'/'))
                ++p;
            const qsizetype nameStart = p;
            while (p < n && !html[p].isSpace() && html[p] != u'=' && html[p] != u'>' && html[p] != u'/')
                ++p;
            const QString name = html.mid(nameStart, p - nameStart);
            while (p < n && html[p].isSpace())
                ++p;
            // An attribute without a value, or the end of the tag: there is nothing to record, and
            // the loop's condition decides whether more follows.
            if (p >= n || html[p] != u'=') {
                if (name.isEmpty() && p < n && html[p] != u'>')
                    ++p;
                continue;
            }
            ++p;
            while (p < n && html[p].isSpace())
                ++p;
            qsizetype valueStart = p;
            qsizetype valueEnd = p;
            if (p < n && (html[p] == u'"' || html[p] == u'\'')) {
                const QChar quote = html[p];
                valueStart = p + 1;
                valueEnd = html.indexOf(quote, valueStart);
                // Without a closing quote the value runs to the end of the document; the min below
                // then keeps p at n instead of n + 1.
                if (valueEnd < 0)
                    valueEnd = n;
                p = std::min(n, valueEnd + 1);
            } else {
                // A slash belongs to an unquoted value, as in src=/fotos/a.png, although it
                // separates attribute names above.
                while (p < n && !html[p].isSpace() && html[p] != u'>')
                    ++p;
                valueEnd = p;
            }
            const bool picture = name.compare(QStringLiteral("background"), Qt::CaseInsensitive) == 0 ||
                                 (name.compare(QStringLiteral("src"), Qt::CaseInsensitive) == 0 &&
                                  tag.compare(QStringLiteral("img"), Qt::CaseInsensitive) == 0);
            // The position is that of the raw text, where withCopies replaces; the decoded value
            // is what names the file, so "a&amp;b.png" means "a&b.png".
            if (picture)
                found.append({valueStart, valueEnd - valueStart,
                              DecodeHtmlEntities(html.mid(valueStart, valueEnd - valueStart)).trimmed()});
        }
        i = p;
        // What looks like a tag in here shows no picture. The scan resumes at "</tag", which the
        // main loop passes over as a closing tag; the element's own attributes have been read by
        // now.
        if (isRawText(tag)) {
            const qsizetype close = html.indexOf(QStringLiteral("</") + tag, i, Qt::CaseInsensitive);
            if (close < 0)
                break;
            i = close;
        }
    }
    return found;
}

// The native path a reference names when it is a picture of this machine by an absolute path.
QString localPath(const QString &reference)
{
    static const QRegularExpression otherScheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]+):"));
    const QRegularExpressionMatch m = otherScheme.match(reference);
    if (m.hasMatch() && m.captured(1).compare(QStringLiteral("file"), Qt::CaseInsensitive) != 0)
        return QString();
    const QString file = referencedFile(reference);
    // "fotos/a.png" and "C:a.png" are refused: they depend on a current folder and name no fixed
    // file.
    static const QRegularExpression absolute(QStringLiteral(R"(^([A-Za-z]:)?[\\/])"));
    if (file.isEmpty() || !absolute.match(file).hasMatch())
        return QString();
    return paths::resolve(file);
}

// Spellings that differ just in case are one picture. The path must have gone through
// paths::resolve, or one file could end up under two keys.
QString keyOf(const QString &nativePath)
{
    return nativePath.toCaseFolded();
}

// A chart's picture ("1234.png"): the container keeps it under that name already.
bool isChartName(const QString &bare)
{
    static const QRegularExpression chart(QStringLiteral(R"(^[0-9]+\.png$)"), QRegularExpression::CaseInsensitiveOption);
    return chart.match(bare).hasMatch();
}

// Content hashes of the pictures last looked at, while their files stay as they were: a save
// reads a large picture once, not each time.
struct Hashed
{
    qint64 size = 0;
    QDateTime modified;
    QString hash;
};

// The first 20 hex digits (80 bits) of the file's SHA-1, or empty when the file cannot be read.
// Entry names are built from it, so another length or algorithm would rename the copies at the
// next sync.
QString hashOf(const QString &nativePath)
{
    static QHash<QString, Hashed> cache;
    const QFileInfo info(nativePath);
    const auto hit = cache.constFind(nativePath);
    // Size and modification time stand for the content: while both match, the file is not opened.
    // A failure is not cached, so the next call tries again.
    if (hit != cache.cend() && hit->size == info.size() && hit->modified == info.lastModified())
        return hit->hash;
    QFile f(nativePath);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash sha(QCryptographicHash::Sha1);
    if (!sha.addData(&f))
        return QString();
    const QString hash = QString::fromLatin1(sha.result().toHex().left(20));
    cache.insert(nativePath, {info.size(), info.lastModified(), hash});
    return hash;
}

struct IndexLine
{
    QString entry;
    QString path;
};

// The index: "entry<TAB>path" lines, UTF-8, keyed by the folded path as `relocated` maps it.
QHash<QString, IndexLine> readIndex(const ZipArchive &archive,
                                    const std::function<QString(const QString &)> &relocated)
{
    QHash<QString, IndexLine> index;
    if (!archive.contains(QLatin1String(keptpictures::kIndex)))
        return index;
    const QString text = QString::fromUtf8(archive.read(QLatin1String(keptpictures::kIndex)));
    for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype tab = line.indexOf(u'\t');
        // A line needs a tab with something before it, and the entry must carry the kept pictures'
        // prefix, so the index cannot pass off an ordinary entry of the container as a copy.
        if (tab <= 0)
            continue;
        const QString entry = line.left(tab);
        QString path = line.mid(tab + 1).trimmed();
        if (!entry.startsWith(QLatin1String(keptpictures::kPrefix)) || path.isEmpty())
            continue;
        // Mapped before the key is made, so that it meets the document's paths, which were moved
        // in the same way. Of two lines with one key the later wins.
        if (relocated)
            path = relocated(path);
        const QString native = localPath(path);
        if (!native.isEmpty())
            index.insert(keyOf(native), {entry, native});
    }
    return index;
}

// QMap iterates in key order, so the same pictures give the same bytes; sync relies on that when
// it compares this text with the stored index.
QByteArray indexText(const QMap<QString, IndexLine> &lines)
{
    QByteArray out;
    for (const IndexLine &line : lines)
        out += line.entry.toUtf8() + '\t' + line.path.toUtf8() + '\n';
    return out;
}

} // namespace

QString referencedFile(const QString &reference)
{
    static const QRegularExpression drive(QStringLiteral(R"(^file:/{0,3}([A-Za-z]:.*)$)"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (reference.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) {
        const QRegularExpressionMatch m = drive.match(reference);
        if (m.hasMatch())
            return QUrl::fromPercentEncoding(m.captured(1).toUtf8());
        const QString local = QUrl(reference).toLocalFile();
        if (!local.isEmpty())
            return local;
    }
    const qsizetype slashes = reference.indexOf(QStringLiteral("//"));
    if (slashes >= 0)
        return reference.mid(slashes + 2);
    // A name that really holds a "%" wins while it exists. Otherwise "/fotos/a%20b.png" stands for
    // "/fotos/a b.png" if that file is there, and failing both the reference comes back unchanged.
    if (reference.contains(u'%') && !paths::exists(reference)) {
        const QString decoded = QUrl::fromPercentEncoding(reference.toUtf8());
        if (paths::fileExists(decoded))
            return decoded;
    }
    return reference;
}

// Duplicates are judged by the folded native path, so a file named once by its path and once by a
// file URL appears once, in its first spelling.
QStringList ShownPictures(const QString &html)
{
    QStringList shown;
    QSet<QString> seen;
    for (const Reference &r : pictureAttributes(html)) {
        const QString native = localPath(r.value);
        if (!native.isEmpty() && !seen.contains(keyOf(native))) {
            seen.insert(keyOf(native));
            shown.append(r.value);
        }
    }
    return shown;
}

namespace keptpictures {

// Collects in `wanted` what the container should hold, then removes the copies it does not use,
// and writes the index last.
void sync(ZipArchive &archive, const QString &html, const std::function<QString(const QString &)> &relocated,
          const std::function<bool(const QString &)> &mayCopy)
{
    const QHash<QString, IndexLine> old = readIndex(archive, relocated);
    QMap<QString, IndexLine> wanted;
    for (const QString &reference : ShownPictures(html)) {
        const QString native = localPath(reference);
        const QString key = keyOf(native);
        const QString bare = paths::extractFileName(native);
        if (wanted.contains(key) || (isChartName(bare) && archive.contains(bare)))
            continue;
        // A received poster may name any picture of this machine: only the pictures put in it here
        // (already listed) and those of the installation are copied in, never others it names.
        const auto was = old.constFind(key);
        const bool listed = was != old.cend();
        // The file is hashed last, once it is listed or accepted and has passed the picture check
        // with its size limit. An empty hash covers refused, unreadable and gone files alike.
        const QString hash = (listed || (mayCopy && mayCopy(native))) &&
                                     localfile::checkPicture(native, localfile::kMaxPictureBytes) == localfile::Refusal::None
                                 ? hashOf(native)
                                 : QString();
        if (!hash.isEmpty()) {
            // The name follows from the content: two paths with equal files share one entry, which
            // need not be written twice, and an edited file gets a new entry while its old one
            // falls to the removal below.
            const QString entry = QLatin1String(kPrefix) + hash;
            if (!archive.contains(entry))
                archive.addFile(entry, native, ZipArchive::Packing::Store);
            wanted.insert(key, {entry, native});
        } else if (listed && archive.contains(was->entry)) {
            wanted.insert(key, {was->entry, native}); // the file is gone: its copy stays
        }
    }
    QSet<QString> used;
    for (const IndexLine &line : std::as_const(wanted))
        used.insert(line.entry.toCaseFolded());
    for (const QString &name : archive.names())
        if (name.startsWith(QLatin1String(kPrefix), Qt::CaseInsensitive) && !used.contains(name.toCaseFolded()))
            archive.remove(name);
    const QByteArray text = indexText(wanted);
    const QString index = QLatin1String(kIndex);
    // A poster without kept pictures carries no index, and an unchanged index is not written
    // again.
    if (text.isEmpty())
        archive.remove(index);
    else if (!archive.contains(index) || archive.read(index) != text)
        archive.add(index, text);
}

// Listing the picture here lets a later sync refresh its copy, since sync takes listed pictures
// without asking `mayCopy`. Nothing is removed: copies the document has stopped showing wait for
// that sync.
bool keep(const TMuralisFile &poster, const QString &picture)
{
    const QString native = localPath(picture);
    if (poster.FileName().isEmpty() || native.isEmpty() ||
        localfile::checkPicture(native, localfile::kMaxPictureBytes) != localfile::Refusal::None)
        return false;
    const QString hash = hashOf(native);
    if (hash.isEmpty())
        return false;
    try {
        ZipArchive archive(paths::resolve(poster.FileName()), ZipArchive::Mode::Update);
        const QHash<QString, IndexLine> old = readIndex(archive, {});
        QMap<QString, IndexLine> lines;
        for (auto it = old.cbegin(); it != old.cend(); ++it)
            lines.insert(it.key(), it.value());
        const QString entry = QLatin1String(kPrefix) + hash;
        if (!archive.contains(entry))
            archive.addFile(entry, native, ZipArchive::Packing::Store);
        lines.insert(keyOf(native), {entry, native});
        archive.add(QLatin1String(kIndex), indexText(lines));
        archive.close();
        return true;
    } catch (const Error &) {
        return false;
    }
}

// A poster without a file name, or whose container cannot be opened, gives an empty list instead
// of an error.
QStringList entries(const TMuralisFile &poster)
{
    QStringList out;
    if (poster.FileName().isEmpty())
        return out;
    std::unique_ptr<ZipArchive> opened;
    try {
        opened = std::make_unique<ZipArchive>(paths::resolve(poster.FileName()), ZipArchive::Mode::Read);
    } catch (const Error &) {
        return out;
    }
    const ZipArchive &archive = *opened;
    for (const QString &name : archive.names())
        if (name.startsWith(QLatin1String(kPrefix), Qt::CaseInsensitive) ||
            name.compare(QLatin1String(kIndex), Qt::CaseInsensitive) == 0)
            out.append(name);
    return out;
}

} // namespace keptpictures

// Defined here, like the destructor, because unique_ptr needs the complete QTemporaryDir, which
// the header only declares.
TKeptPictures::TKeptPictures() = default;

TKeptPictures::TKeptPictures(const TMuralisFile &poster)
{
    QStringList gone;
    for (const QString &reference : ShownPictures(poster.HtmlEditor)) {
        const QString native = localPath(reference);
        if (!paths::fileExists(native))
            gone.append(native);
    }
    // The container is opened just when a picture is gone.
    if (gone.isEmpty())
        return;
    std::unique_ptr<ZipArchive> archive;
    QHash<QString, IndexLine> index;
    try {
        if (!poster.FileName().isEmpty()) {
            archive = std::make_unique<ZipArchive>(paths::resolve(poster.FileName()), ZipArchive::Mode::Read);
            index = readIndex(*archive, [&poster](const QString &p) { return poster.Relocated(p); });
        }
    } catch (const Error &) {
        // Also after a failure in the index: with no archive, no entry is looked up and the gone
        // pictures count as missing.
        archive.reset();
    }
    int made = 0;
    for (const QString &native : std::as_const(gone)) {
        QString bare = paths::extractFileName(native);
        QString entry = index.value(keyOf(native)).entry;
        // A chart's picture is not in the index; its entry is its own file name.
        if (entry.isEmpty() && archive && isChartName(bare))
            entry = bare;
        bool copied = false;
        // -1 stands for no archive or no entry. The size is tested before reading, so an entry
        // over the limit is not loaded into memory.
        const qint64 size = archive && !entry.isEmpty() ? archive->entrySize(entry) : -1;
        if (size > 0 && size <= localfile::kMaxPictureBytes) {
            try {
                const QByteArray bytes = archive->read(entry);
                if (!localfile::looksLikePicture(bytes.left(64)))
                    throw Error(QStringLiteral(u"no es una imagen"));
                // The folder is made with the first usable copy, so a poster without one leaves
                // nothing on disk.
                if (!m_dir) {
                    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/muralis-imagenes-XXXXXX"));
                    if (!m_dir->isValid())
                        throw Error(QStringLiteral(u"no se puede crear una carpeta temporal"));
                }
                // A folder per copy: two pictures of one name from different folders both keep it.
                const QString folder = m_dir->path() + u'/' + QString::number(++made);
                // Covers "." and ".." too, which would name a folder instead of a file in it.
                if (bare.isEmpty() || bare.startsWith(u'.'))
                    bare = QStringLiteral("imagen");
                QFile out(folder + u'/' + bare);
                if (QDir().mkpath(folder) && out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size()) {
                    out.close();
                    m_copies.insert(keyOf(native), out.fileName());
                    copied = true;
                }
            } catch (const Error &) {
                // A damaged copy: the picture counts as missing.
            }
        }
        // Names are compared without case or folder, so two gone pictures called "a.png" are
        // reported once.
        if (!copied && !m_missing.contains(bare, Qt::CaseInsensitive))
            m_missing.append(bare);
    }
}

TKeptPictures::~TKeptPictures() = default;

// Resolved first, because the keys were made from resolved paths.
QString TKeptPictures::copyFor(const QString &nativePath) const
{
    return m_copies.isEmpty() ? QString() : m_copies.value(keyOf(paths::resolve(nativePath)));
}

QString TKeptPictures::withCopies(const QString &html) const
{
    if (m_copies.isEmpty())
        return html;
    QString out = html;
    const QList<Reference> found = pictureAttributes(html);
    // From the last reference to the first, because a replacement changes the text's length: with
    // references at 10 and 80, replacing at 80 leaves the one at 10 where it was.
    for (auto it = found.crbegin(); it != found.crend(); ++it) {
        const QString native = localPath(it->value);
        const QString copy = native.isEmpty() ? QString() : m_copies.value(keyOf(native));
        if (!copy.isEmpty())
            out.replace(it->start, it->length, escaped(copy));
    }
    return out;
}

} // namespace nv::poster
