// Builds a poster from arbitrary bytes in memory, adds entries (also under names that differ
// only in letter case, and the same name again), saves, reopens and compares, then extracts it.
#include "common/platform/error.h"
#include "common/platform/paths.h"
#include "common/text/codepage.h"
#include "fuzz/scratch.h"
#include "poster/core/muralisfile.h"
#include "poster/core/ziparchive.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <cstdint>
#include <cstdlib>

namespace {

// The template the poster starts from: written once, read for every input.
const QString &templateFile()
{
    static const QString mut = [] {
        const QString dir = nv::fuzz::scratchFolder();
        QFile page(dir + QStringLiteral("/p.htm"));
        QFile mutFile(dir + QStringLiteral("/t.mut"));
        if (!page.open(QIODevice::WriteOnly) || page.write("<html><body><#MUF_TITULO></body></html>") < 0 ||
            !mutFile.open(QIODevice::WriteOnly) || mutFile.write("[GENERAL]\r\nplantilla=p.htm\r\n") < 0)
            std::abort();
        return mutFile.fileName();
    }();
    return mut;
}

QString flipCase(const QString &s)
{
    QString out = s;
    for (QChar &c : out)
        c = c.isUpper() ? c.toLower() : c.toUpper();
    return out;
}

} // namespace

// A fresh poster made from the template once; each input starts from a copy of its container.
const QByteArray &freshContainer(const QString &path)
{
    static const QByteArray bytes = [&] {
        nv::poster::TMuralisFile poster;
        poster.LoadFromTemplate(templateFile(), path);
        poster.Save();
        return *nv::poster::memoryfiles::find(path);
    }();
    return bytes;
}

extern "C" int NvFuzzMufRoundTrip(const uint8_t *data, size_t size)
{
    using nv::poster::TMuralisFile;
    using nv::poster::TPosterSettings;
    namespace memory = nv::poster::memoryfiles;
    memory::enable(true);
    memory::clear();
    const QByteArray in(reinterpret_cast<const char *>(data), qsizetype(size));
    QByteArray settings = in.left(TPosterSettings::Size);
    settings.resize(TPosterSettings::Size, '\0');
    const QByteArray rest = in.mid(TPosterSettings::Size);
    const qsizetype q = rest.size() / 4;
    const QString path = nv::fuzz::scratchFolder() + QStringLiteral("/fuzz.muf");

    memory::put(path, freshContainer(path));
    TMuralisFile poster;
    poster.LoadFromFile(path);
    poster.Settings = TPosterSettings::fromBytes(settings);
    poster.Titulo = nv::codepage::fromAnsi(rest.mid(0, q));
    poster.Autores = nv::codepage::fromAnsi(rest.mid(q, q));
    poster.HtmlTemplate = nv::codepage::fromAnsi(rest.mid(2 * q, q));
    poster.HtmlEditor = nv::codepage::fromAnsi(rest.mid(3 * q));
    poster.Save();

    // Entries named from the input: once, again, and with the letter case turned over; each name
    // is one entry whatever its case, holding what was added last.
    const QString name = nv::codepage::fromAnsi(rest.left(8)) + QStringLiteral(".tee");
    QSet<QString> added;
    QString last;
    for (const QString &n : {name, name, flipCase(name)}) {
        if (poster.AddText(n, poster.Autores + n)) {
            added.insert(nv::paths::extractFileName(n).toCaseFolded()); // stored under its bare name
            last = poster.Autores + n;
        }
    }
    poster.Save(); // a second save replaces, never duplicates

    TMuralisFile back;
    back.LoadFromFile(path);
    if (back.Settings.bytes() != settings || back.Titulo != poster.Titulo || back.Autores != poster.Autores ||
        back.HtmlTemplate != poster.HtmlTemplate || back.HtmlEditor != poster.HtmlEditor)
        std::abort();
    {
        const nv::poster::ZipArchive archive(path, nv::poster::ZipArchive::Mode::Read);
        if (archive.names().size() != 6 + added.size())
            std::abort();
        if (archive.comment() != TMuralisFile::archiveComment())
            std::abort();
        if (!added.isEmpty() && archive.read(nv::paths::extractFileName(name)) != nv::codepage::toAnsiHtml(last))
            std::abort();
    }

    // Extracted, every file lies inside the folder it was asked for.
    if (!in.isEmpty() && (in.front() & 7) == 0) {
        const QString out = nv::fuzz::scratchFolder() + QStringLiteral("/x");
        QDir(out).removeRecursively();
        const QString folder = out + QStringLiteral("/dentro");
        if (!back.ExtractFiles(QStringLiteral("*"), folder))
            std::abort();
        nv::fuzz::requireOnlyFilesInside(folder);
    }
    memory::clear();
    memory::enable(false);
    return 0;
}
