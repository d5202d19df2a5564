// Builds a poster from arbitrary bytes, saves it, reopens it and compares.
#include "common/platform/error.h"
#include "common/text/codepage.h"
#include "poster/core/muralisfile.h"
#include "poster/core/ziparchive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int NvFuzzMufRoundTrip(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QByteArray in(reinterpret_cast<const char *>(data), qsizetype(size));
    QByteArray settings = in.left(nv::poster::TPosterSettings::Size);
    settings.resize(nv::poster::TPosterSettings::Size, '\0');
    const QByteArray rest = in.mid(nv::poster::TPosterSettings::Size);
    const qsizetype q = rest.size() / 4;

    const QString path = dir.filePath(QStringLiteral("fuzz.muf"));
    const QString page = dir.filePath(QStringLiteral("p.htm"));
    QFile f(page);
    if (!f.open(QIODevice::WriteOnly) || f.write(rest.left(64)) < 0)
        std::abort();
    f.close();
    QFile mut(dir.filePath(QStringLiteral("t.mut")));
    if (!mut.open(QIODevice::WriteOnly) || mut.write("[GENERAL]\r\nplantilla=p.htm\r\n") < 0)
        std::abort();
    mut.close();
    nv::poster::TMuralisFile poster;
    poster.LoadFromTemplate(mut.fileName(), path);
    poster.Settings = nv::poster::TPosterSettings::fromBytes(settings);
    poster.Titulo = nv::codepage::fromAnsi(rest.mid(0, q));
    poster.Autores = nv::codepage::fromAnsi(rest.mid(q, q));
    poster.HtmlTemplate = nv::codepage::fromAnsi(rest.mid(2 * q, q));
    poster.HtmlEditor = nv::codepage::fromAnsi(rest.mid(3 * q));
    poster.Save();
    const QString entry = nv::codepage::fromAnsi(rest.left(8)) + QStringLiteral(".tee");
    const bool added = poster.AddText(entry, poster.Autores);
    poster.Save(); // a second save replaces, never duplicates

    nv::poster::TMuralisFile back;
    back.LoadFromFile(path);
    if (back.Settings.bytes() != settings || back.Titulo != poster.Titulo ||
        back.Autores != poster.Autores || back.HtmlTemplate != poster.HtmlTemplate ||
        back.HtmlEditor != poster.HtmlEditor)
        std::abort();
    const nv::poster::ZipArchive archive(path, nv::poster::ZipArchive::Mode::Read);
    if (archive.names().size() != 6 + (added ? 1 : 0))
        std::abort();
    if (archive.comment() != nv::poster::TMuralisFile::archiveComment())
        std::abort();
    return 0;
}
