/*
 * Exercises TMuralisFile, which keeps a poster as a ZIP container holding a fixed-size settings
 * record, four text entries and attached files, on real files in temporary folders. A poster is
 * bound to a path by loading a template with a target, by loading a container or by SaveAs, and
 * writing calls fail until then. Most tests start from makePoster, act through the class, then
 * look at the result independently with ZipArchive, raw bytes or a folder listing. Failure tests
 * also check what stays unchanged: the old container, the settings in memory and the surrounding
 * folder.
 */
#include "common/platform/error.h"
#include "common/platform/paths.h"
#include "poster/core/muralisfile.h"
#include "poster/core/ziparchive.h"
#include "tests/support/fixtures.h"
#include "tests/support/rawzip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace nv;
using namespace nv::poster;
using nv::test::buildZip;
using nv::test::RawZipEntry;
using nv::test::TempTree;

namespace {

// The order counts: the tests compare this list with the container's directory as it stands, so it
// has to match the order in which Save writes the entries.
const QStringList kSavedEntries = {QStringLiteral("mufSettings"), QStringLiteral("mufTitulo.txt"),
                                   QStringLiteral("mufAutores.txt"),
                                   QStringLiteral("mufHtmlTemplate.txt"),
                                   QStringLiteral("mufHtmlEditor.txt")};

QString templateFile()
{
    return nv::test::dataPath(QStringLiteral("poster/template/vertical.mut"));
}

// A file that cannot be opened gives the same empty array as an empty file, so a comparison with
// known content is what proves the file exists.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The archive is a temporary and is destroyed when the expression ends, so no reader stays open on
// a container that the test saves again afterwards.
QStringList entryNames(const QString &container)
{
    return ZipArchive(container, ZipArchive::Mode::Read).names();
}

// Hidden and system entries are listed too, so a temporary file with a leading dot or a dangling
// link left behind by a save shows up. Sorting by name lets callers compare with a fixed list.
QStringList folderEntries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
}

// A poster made from the test template, with its texts set, saved at `path`.
void makePoster(TMuralisFile &poster, const QString &path)
{
    // Loading with a target has to come first: it binds the poster to the path and creates the
    // container with the template's page, and Save throws on an unbound poster.
    poster.LoadFromTemplate(templateFile(), path);
    poster.Titulo = QStringLiteral(u"Estudio de <b>casos</b><br>clínicos");
    poster.Autores = QStringLiteral(u"A. Núñez, B. Peña");
    // The dash and the euro sign exist in Windows-1252, the almost-equal sign and the omega do
    // not, so one text covers both ways a character is stored.
    poster.HtmlEditor = QStringLiteral(u"<html><body><p>Texto — 2 € ≈ 3 Ω</p></body></html>");
    poster.Save();
}

} // namespace

// Pins the byte layout of the record. Each string takes 256 bytes, a length byte and up to 255
// characters, and each number one byte: strings at 0 and 256, a byte at 512, strings at 513, 769,
// 1025 and 1281, a byte at 1537 and a last string at 1538, which ends at 1794.
TEST(PosterSettings, FreshRecordAndLayout)
{
    TPosterSettings s;
    QByteArray expected(TPosterSettings::Size, '\0');
    // The length byte is a literal of its own because a hex escape takes in all hex digits that
    // follow: "\x031" would be read as one escape. The literals before "e.css" and "C:" are split
    // for the same reason.
    expected.replace(0, 4, QByteArray("\x03" "1.0"));
    EXPECT_EQ(s.bytes(), expected);

    s.setPlantilla(QStringLiteral("p.htm"));
    // 257 is 0x101, so the byte at 512 ends up as 1.
    s.setFormato(257); // only the low byte is kept
    // 300 characters are cut to the 255 that a length byte can express; without the cut the text
    // would run into the next field at 769.
    s.setTitulo(QString(300, u'T'));
    s.setThumb(QStringLiteral(u"pequeño.jpg"));
    s.setEstilo(QStringLiteral("e.css"));
    s.setTemplatePath(QStringLiteral("C:\\P\\"));
    s.setFondo_tipo(2);
    s.setCssPath(QStringLiteral("C:\\P\\e.css"));
    const QByteArray b = s.bytes();
    ASSERT_EQ(b.size(), 1794);
    EXPECT_EQ(b.mid(256, 6), QByteArray("\x05p.htm"));
    EXPECT_EQ(quint8(b[512]), 1);
    EXPECT_EQ(quint8(b[513]), 255);
    EXPECT_EQ(b.mid(514, 255), QByteArray(255, 'T'));
    // The length is 0x0b, 11 characters, and the ñ takes the single byte 0xF1, its Windows-1252
    // code. In UTF-8 it would take two bytes and the length would be 12.
    EXPECT_EQ(b.mid(769, 12), QByteArray("\x0bpeque\xf1o.jpg"));
    EXPECT_EQ(b.mid(1025, 6), QByteArray("\x05" "e.css"));
    EXPECT_EQ(b.mid(1281, 6), QByteArray("\x05" "C:\\P\\"));
    EXPECT_EQ(quint8(b[1537]), 2);
    EXPECT_EQ(b.mid(1538, 11), QByteArray("\x0a" "C:\\P\\e.css"));
    EXPECT_EQ(s.titulo().size(), 255);
    EXPECT_EQ(s.thumb(), QStringLiteral(u"pequeño.jpg"));
    EXPECT_FALSE(s.isVertical());

    // Bytes beyond a string's length survive a round trip untouched.
    QByteArray stored = b;
    // The version "1.0" fills bytes 0 to 3, so byte 100 lies in the unused tail of that field and
    // no getter would show a change there.
    stored[100] = 'Z';
    EXPECT_EQ(TPosterSettings::fromBytes(stored).bytes(), stored);

    // A shorter value set after a longer one keeps nothing of it (a user's folder, say).
    TPosterSettings again = TPosterSettings::fromBytes(stored);
    again.setTemplatePath(QStringLiteral("/home/maria/privado/TEMAS/VERTICAL/Clasico/"));
    again.setTemplatePath(QStringLiteral("C:\\P\\"));
    // One length byte, five characters and 250 zeros make up the whole 256-byte field. The setter
    // clears the tail of the field it writes, while byte 100 in the version field, which was not
    // set again, keeps its Z.
    EXPECT_EQ(again.bytes().mid(1281, 256), QByteArray("\x05" "C:\\P\\") + QByteArray(250, '\0'));
    EXPECT_EQ(again.bytes()[100], 'Z');
}

TEST(MuralisFile, LoadFromTemplateWithoutTargetTouchesNoFile)
{
    TempTree tree;
    // Listed before the load, so that any file created next to the template, even a temporary one,
    // makes the later comparison fail.
    const QStringList before = folderEntries(nv::test::dataPath(QStringLiteral("poster/template")));
    TMuralisFile poster;
    poster.LoadFromTemplate(templateFile(), QString());
    const QString folder = nv::test::dataPath(QStringLiteral("poster/template/"));
    EXPECT_EQ(poster.Settings.version(), QStringLiteral("2.1"));
    EXPECT_EQ(poster.Settings.plantilla(), QStringLiteral("plantilla.htm"));
    EXPECT_EQ(poster.Settings.titulo(), QStringLiteral(u"Póster vertical clásico"));
    EXPECT_EQ(poster.Settings.Formato(), 0);
    EXPECT_EQ(poster.Settings.thumb(), QStringLiteral("thumb.jpg"));
    // The folder is stored with its trailing separator, which is why the style sheet path can be
    // formed by simply appending the file name.
    EXPECT_EQ(poster.Settings.TemplatePath(), folder);
    EXPECT_EQ(poster.Settings.CssPath(), folder + QStringLiteral("estilo.css"));
    EXPECT_EQ(poster.Settings.fondo_tipo(), 3);
    // The page is read into HtmlTemplate only when there is a target container to put it in;
    // without one the record is filled and the poster stays unbound.
    EXPECT_TRUE(poster.HtmlTemplate.isEmpty());
    EXPECT_TRUE(poster.FileName().isEmpty());
    EXPECT_EQ(folderEntries(nv::test::dataPath(QStringLiteral("poster/template"))), before);

    // Without "estilo" the style sheet is the template folder itself; a long value is cut.
    tree.writeIni(QStringLiteral("t/h.mut"), {"[GENERAL]", "Formato=1"});
    tree.write(QStringLiteral("t/long.mut"), "[GENERAL]\r\ntitulo=" + QByteArray(300, 'x') + "\r\n");
    TMuralisFile other;
    // The path uses backslashes and capitals although the file is t/h.mut. It is found all the
    // same, and the stored folder keeps the spelling the caller gave.
    other.LoadFromTemplate(tree.path() + QStringLiteral("\\T\\H.MUT"), QString());
    EXPECT_EQ(other.Settings.CssPath(), tree.path() + QStringLiteral("\\T\\"));
    EXPECT_EQ(other.Settings.Formato(), 1);
    other.LoadFromTemplate(tree.path() + QStringLiteral("/t/long.mut"), QString());
    EXPECT_EQ(other.Settings.titulo(), QString(255, u'x'));

    // A missing template file reads as empty keys and zeros.
    TMuralisFile missing;
    missing.LoadFromTemplate(tree.path() + QStringLiteral("/none.mut"), QString());
    // A fresh record holds version "1.0", so the empty string shows that the load overwrites the
    // default even when the key cannot be read.
    EXPECT_EQ(missing.Settings.version(), QString());
    EXPECT_EQ(missing.Settings.Formato(), 0);
}

TEST(MuralisFile, LoadFromTemplateWithTargetMakesAFreshContainer)
{
    TempTree tree;
    const QString target = tree.path(QStringLiteral("poster.muf"));
    // The target already holds two unrelated entries. The single name expected below proves that
    // the container is made anew and not added to.
    tree.write(QStringLiteral("poster.muf"), buildZip({{"old.png", "old"}, {"1.tee", "chart"}}));

    TMuralisFile poster;
    poster.LoadFromTemplate(templateFile(), target);
    EXPECT_EQ(poster.FileName(), target);
    EXPECT_EQ(entryNames(target), QStringList(QStringLiteral("plantilla.htm")));
    EXPECT_EQ(poster.HtmlTemplate,
              QString::fromLatin1(readFile(nv::test::dataPath(QStringLiteral("poster/template/plantilla.htm")))));
    EXPECT_EQ(ZipArchive(target, ZipArchive::Mode::Read).comment(), TMuralisFile::archiveComment());

    // A missing template page is the archive layer's error.
    TempTree broken;
    // The template itself can be read; just the page it names is absent. With a target the page
    // has to be copied in, so this load throws, unlike the one for a missing template without a
    // target.
    broken.writeIni(QStringLiteral("b.mut"), {"[GENERAL]", "plantilla=nada.htm"});
    TMuralisFile bad;
    EXPECT_THROW(bad.LoadFromTemplate(broken.path(QStringLiteral("b.mut")), tree.path(QStringLiteral("b.muf"))),
                 Error);
}

TEST(MuralisFile, SaveWritesEntriesInOrderOnceEach)
{
    TempTree tree;
    const QString path = tree.path(QStringLiteral("p.muf"));
    TMuralisFile poster;
    makePoster(poster, path);
    // makePoster has already saved once. A second save has to replace the five entries, not append
    // them, and leave the template's page at the front.
    poster.Save();
    EXPECT_EQ(entryNames(path), QStringList{QStringLiteral("plantilla.htm")} + kSavedEntries);

    // Every standard ZIP tool reads it: Info-ZIP tests every entry and shows the comment.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-t"), path});
    // This also fails when the unzip program cannot be started, so the test needs Info-ZIP on the
    // machine.
    ASSERT_TRUE(unzip.waitForFinished(30000));
    const QString out = QString::fromLocal8Bit(unzip.readAllStandardOutput());
    EXPECT_EQ(unzip.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QString::fromLatin1(TMuralisFile::archiveComment()))) << out.toStdString();

    // Deflated at the fastest level: the general purpose bits 1-2 read "fast".
    const QByteArray bytes = readFile(path);
    // A local file header has 30 fixed bytes before the name, and the first match is the local
    // header because the central directory comes at the end. If the name is not found, -1 - 30
    // gives -31 and the next check stops the test before any indexing.
    const qsizetype at = bytes.indexOf("mufSettings") - 30;
    ASSERT_GE(at, 0);
    EXPECT_EQ(quint8(bytes[at + 8]), 8); // method: deflate
    // The mask 0x06 selects bits 1 and 2 of the flags at offset 6. The result 0x04 means bit 2 set
    // and bit 1 clear, which the ZIP format defines as fast compression.
    EXPECT_EQ(quint8(bytes[at + 6]) & 0x06, 0x04);
}

// Compares a saved poster with a stored container entry by entry after decompression, so
// timestamps or a different deflate implementation do not matter, while names, order, contents and
// comment do.
TEST(MuralisFile, SaveMatchesTheGoldenContainer)
{
    TempTree tree;
    const QString path = tree.path(QStringLiteral("p.muf"));
    TMuralisFile poster;
    makePoster(poster, path);
    // The folders depend on where the test runs: a fresh record with fixed ones (a shorter value
    // written over a longer one would leave the longer one's tail behind its length byte).
    const TPosterSettings &read = poster.Settings;
    // `read` is a reference to the poster's own settings, so all values have to be copied into
    // `fixed` before it is assigned back below.
    TPosterSettings fixed;
    fixed.setVersion(read.version());
    fixed.setPlantilla(read.plantilla());
    fixed.setFormato(read.Formato());
    fixed.setTitulo(read.titulo());
    fixed.setThumb(read.thumb());
    fixed.setEstilo(read.estilo());
    fixed.setTemplatePath(QStringLiteral("C:\\MURALIS\\PLANTILLAS\\VERTICAL\\"));
    fixed.setFondo_tipo(read.fondo_tipo());
    fixed.setCssPath(QStringLiteral("C:\\MURALIS\\PLANTILLAS\\VERTICAL\\estilo.css"));
    poster.Settings = fixed;
    poster.Save();

    const QString golden = nv::test::dataPath(QStringLiteral("poster/golden.muf"));
    if (qEnvironmentVariableIsSet("NV_UPDATE_GOLDEN")) {
        // QFile::copy refuses to overwrite an existing file, so the old golden container has to go
        // first.
        QFile::remove(golden);
        QFile::copy(path, golden);
        QFile settings(nv::test::dataPath(QStringLiteral("poster/golden-settings.bin")));
        // The file object is local to this block, so it is flushed and closed before the
        // comparison below reads it. In an update run the comparisons therefore check the files
        // just written.
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(poster.Settings.bytes());
    }
    EXPECT_EQ(poster.Settings.bytes(), readFile(nv::test::dataPath(QStringLiteral("poster/golden-settings.bin"))));
    ZipArchive mine(path, ZipArchive::Mode::Read);
    ZipArchive gold(golden, ZipArchive::Mode::Read);
    // The names are checked first and end the test on a difference, since the loop reads each
    // golden name from both archives.
    ASSERT_EQ(mine.names(), gold.names());
    for (const QString &name : gold.names())
        EXPECT_EQ(mine.read(name), gold.read(name)) << name.toStdString();
    EXPECT_EQ(mine.comment(), gold.comment());
    // Characters Windows-1252 lacks are kept as references.
    EXPECT_TRUE(mine.read(QStringLiteral("mufHtmlEditor.txt")).contains("&#8776; 3 &#937;"));
}

TEST(MuralisFile, RoundTripAndForeignWriter)
{
    TempTree tree;
    const QString path = tree.path(QStringLiteral("p.muf"));
    TMuralisFile saved;
    makePoster(saved, path);

    TMuralisFile loaded;
    // The container is p.muf on disk; the load has to find it through a backslash and a name in
    // capitals.
    loaded.LoadFromFile(tree.path() + QStringLiteral("\\P.MUF"));
    EXPECT_EQ(loaded.Settings.bytes(), saved.Settings.bytes());
    EXPECT_EQ(loaded.Titulo, saved.Titulo);
    EXPECT_EQ(loaded.Autores, saved.Autores);
    EXPECT_EQ(loaded.HtmlTemplate, saved.HtmlTemplate);
    // Loading does not turn references back into characters. The text therefore differs from the
    // one first set, but means the same to an HTML viewer and gains no further change from being
    // saved again.
    EXPECT_EQ(loaded.HtmlEditor, QStringLiteral(u"<html><body><p>Texto — 2 € &#8776; 3 &#937;</p></body></html>"));

    // Info-ZIP builds the same layout from loose files; a longer settings entry is accepted.
    TempTree loose;
    // The entry has 1794 + 5 = 1799 bytes. The load takes the first 1794 and ignores the rest,
    // whereas a shorter entry is an error.
    loose.write(QStringLiteral("mufSettings"), saved.Settings.bytes() + "extra");
    loose.write(QStringLiteral("mufTitulo.txt"), "T\xEDtulo");
    loose.write(QStringLiteral("mufAutores.txt"), "Autores");
    loose.write(QStringLiteral("mufHtmlTemplate.txt"), "<html>plantilla</html>");
    loose.write(QStringLiteral("mufHtmlEditor.txt"), "<html>editor</html>");
    const QString foreign = tree.path(QStringLiteral("foreign.muf"));
    QProcess zip;
    // Running in the loose folder lets the files be named without a path, so the entry names come
    // out as bare as those Save writes.
    zip.setWorkingDirectory(loose.path());
    zip.start(QStringLiteral("zip"), {QStringLiteral("-q"), foreign, QStringLiteral("mufSettings"),
                                      QStringLiteral("mufTitulo.txt"), QStringLiteral("mufAutores.txt"),
                                      QStringLiteral("mufHtmlTemplate.txt"), QStringLiteral("mufHtmlEditor.txt")});
    ASSERT_TRUE(zip.waitForFinished(30000));
    ASSERT_EQ(zip.exitCode(), 0);
    TMuralisFile other;
    other.LoadFromFile(foreign);
    EXPECT_EQ(other.Titulo, QStringLiteral(u"Título"));
    EXPECT_EQ(other.HtmlEditor, QStringLiteral("<html>editor</html>"));
    EXPECT_EQ(other.Settings.bytes(), saved.Settings.bytes());
}

// Shows the reading order: settings, title, authors, then the HTML texts. A load stops at the
// first entry it cannot use, and fields read before that point keep their new values.
TEST(MuralisFile, LoadErrorsNameTheEntryAndKeepWhatFollows)
{
    TempTree tree;
    TMuralisFile poster;
    // Old values are set beforehand so that fields a failed load has reached can be told from
    // those it has not.
    poster.Titulo = QStringLiteral("viejo");
    poster.HtmlEditor = QStringLiteral("editor viejo");

    // A missing file changes nothing.
    poster.LoadFromFile(tree.path(QStringLiteral("none.muf")));
    EXPECT_TRUE(poster.FileName().isEmpty());

    const QByteArray settings = TPosterSettings().bytes();
    // The cases run in order on the same poster. The one that gets past the settings has to be
    // last, because the checks after the loop look at what it left behind. The first record is
    // 1793 bytes, one short of the required 1794.
    const struct
    {
        const char *name;
        QList<RawZipEntry> entries;
        const char *entryInMessage;
    } cases[] = {
        {"short_settings", {{"mufSettings", settings.left(1793)}}, "mufSettings"},
        {"no_settings", {{"mufTitulo.txt", "t"}}, "mufSettings"},
        {"no_autores", {{"mufSettings", settings}, {"mufTitulo.txt", "nuevo"}}, "mufAutores.txt"},
    };
    for (const auto &c : cases) {
        const QString path = tree.write(QString::fromLatin1(c.name) + QStringLiteral(".muf"), buildZip(c.entries));
        try {
            poster.LoadFromFile(path);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const Error &e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.entryInMessage))) << e.message().toStdString();
        }
    }
    // The last case read the title before it stopped; the editor text kept its old value.
    EXPECT_EQ(poster.Titulo, QStringLiteral("nuevo"));
    EXPECT_EQ(poster.HtmlEditor, QStringLiteral("editor viejo"));

    // Not a ZIP at all.
    const QString junk = tree.write(QStringLiteral("junk.muf"), "this is not a zip file");
    EXPECT_THROW(poster.LoadFromFile(junk), Error);
}

// Without a bound container Save throws, while the calls that add or extract report false. Callers
// have to handle both forms.
TEST(MuralisFile, UnboundSaveFailsAndWritesNothing)
{
    TempTree tree;
    // The working directory is the temporary folder, so a file written under an empty or relative
    // name would land there and show up in the listing at the end.
    nv::test::ScopedCurrentDir cwd(tree.path());
    TMuralisFile poster;
    EXPECT_THROW(poster.Save(), Error);
    EXPECT_FALSE(poster.AddText(QStringLiteral("a.txt"), QStringLiteral("x")));
    EXPECT_FALSE(poster.AddFile(tree.write(QStringLiteral("x.png"), "x")));
    EXPECT_FALSE(poster.ExtractFiles(QStringLiteral("*.*"), tree.path(QStringLiteral("out"))));
    // x.png is the test's own input. The target folder "out" is not created either when extraction
    // is refused.
    EXPECT_EQ(folderEntries(tree.path()), QStringList(QStringLiteral("x.png")));
}

TEST(MuralisFile, SaveAsAndCopyTo)
{
    TempTree tree;
    const QString first = tree.path(QStringLiteral("uno.muf"));
    TMuralisFile poster;
    makePoster(poster, first);
    // The poster object has no field for this entry. It can reach the second file only if SaveAs
    // carries over the existing container and not just the texts in memory.
    ASSERT_TRUE(poster.AddText(QStringLiteral("7.tee"), QStringLiteral("chart")));

    // Over an existing file; entries only the container held come along.
    const QString second = tree.write(QStringLiteral("dos.muf"), "whatever was here");
    poster.HtmlEditor = QStringLiteral("<p>segunda</p>");
    poster.SaveAs(second);
    EXPECT_EQ(poster.FileName(), second);
    EXPECT_TRUE(entryNames(second).contains(QStringLiteral("7.tee")));
    TMuralisFile reread;
    reread.LoadFromFile(second);
    EXPECT_EQ(reread.HtmlEditor, QStringLiteral("<p>segunda</p>"));
    TMuralisFile old;
    old.LoadFromFile(first);
    // SaveAs writes the changed text to the new file alone; the first container keeps the text of
    // its last save.
    EXPECT_NE(old.HtmlEditor, QStringLiteral("<p>segunda</p>"));

    // A copy that cannot be made is reported, and neither file changes.
    const QByteArray secondBefore = readFile(second);
    poster.HtmlEditor = QStringLiteral("<p>tercera</p>");
    EXPECT_THROW(poster.SaveAs(tree.path(QStringLiteral("no/such/folder/tres.muf"))), Error);
    // The poster is rebound only after the new file has been made. Otherwise the next Save would
    // go to a path that does not exist.
    EXPECT_EQ(poster.FileName(), second);
    EXPECT_EQ(readFile(second), secondBefore);

    const QString copy = tree.path(QStringLiteral("copia.muf"));
    EXPECT_TRUE(poster.CopyTo(copy));
    EXPECT_EQ(readFile(copy), readFile(second));
    EXPECT_EQ(ZipArchive(copy, ZipArchive::Mode::Read).comment(), TMuralisFile::archiveComment());
    // The same kind of unusable folder makes CopyTo return false, where SaveAs throws.
    EXPECT_FALSE(poster.CopyTo(tree.path(QStringLiteral("no/such/copia.muf"))));
}

TEST(MuralisFile, AddReplacesAndExtractOverwrites)
{
    TempTree tree;
    const QString path = tree.path(QStringLiteral("p.muf"));
    TMuralisFile poster;
    makePoster(poster, path);
    const QString chart = tree.write(QStringLiteral("work/12.tee"), "serie 1");
    tree.write(QStringLiteral("work/12.png"), "\x89PNG one");
    ASSERT_TRUE(poster.AddFile(chart));
    // The entry takes its name from the path as the caller spells it, so it is stored as 12.PNG
    // although the file on disk is 12.png. The folder part is dropped.
    ASSERT_TRUE(poster.AddFile(tree.path() + QStringLiteral("\\WORK\\12.PNG")));
    tree.write(QStringLiteral("work/12.tee"), "serie 2");
    // Adding the changed file again has to replace the entry: the count below expects one 12.tee,
    // and the extraction expects "serie 2".
    ASSERT_TRUE(poster.AddFile(chart));
    ASSERT_TRUE(poster.AddText(QStringLiteral("INSTRUCCIONES.TXT"), QStringLiteral(u"Impresión A0")));
    EXPECT_EQ(entryNames(path).count(QStringLiteral("12.tee")), 1);
    EXPECT_EQ(entryNames(path).count(QStringLiteral("12.PNG")), 1);
    EXPECT_FALSE(poster.AddFile(tree.path(QStringLiteral("work/none.png"))));

    const QString out = tree.path(QStringLiteral("temp/graficos"));
    tree.write(QStringLiteral("temp/graficos/12.tee"), "stale");
    ASSERT_TRUE(poster.ExtractFiles(QStringLiteral("*.tee"), out));
    ASSERT_TRUE(poster.ExtractFiles(QStringLiteral("*.png"), out));
    EXPECT_EQ(tree.read(QStringLiteral("temp/graficos/12.tee")), QByteArray("serie 2"));
    EXPECT_EQ(tree.read(QStringLiteral("temp/graficos/12.PNG")), QByteArray("\x89PNG one"));
    // The file that was there before is overwritten in place of gaining a numbered sibling, and
    // the .png mask also matches the entry ending in .PNG.
    EXPECT_EQ(folderEntries(out), QStringList({QStringLiteral("12.PNG"), QStringLiteral("12.tee")}));
    EXPECT_EQ(ZipArchive(path, ZipArchive::Mode::Read).read(QStringLiteral("INSTRUCCIONES.TXT")),
              QByteArray("Impresi\xF3n A0"));
}

// A container of ten thousand entries: adding, finding and extracting each cost the same whatever
// the count (each used to search every name, or list the whole folder, once per entry).
TEST(MuralisFile, ManyEntriesAreAddedAndExtractedInOnePass)
{
    TempTree tree;
    const QString path = tree.path(QStringLiteral("p.muf"));
    TMuralisFile poster;
    makePoster(poster, path);
    QStringList files;
    for (int i = 0; i < 10000; ++i)
        files << tree.write(QStringLiteral("fotos/f%1.png").arg(i), QByteArray::number(i));
    // Files and texts go in through one call, so the container is not rewritten ten thousand times
    // as it would be with one AddFile per file.
    ASSERT_TRUE(poster.AddAll(files, {{QStringLiteral("poster.htm"), QStringLiteral("<p>x</p>")}}));
    // One template page, the five entries of Save, the photos and the added poster.htm make 10007.
    EXPECT_EQ(entryNames(path).size(), 1 + 5 + 10000 + 1);
    // A name already in the folder in another case keeps its spelling.
    tree.write(QStringLiteral("salida/F7.PNG"), "viejo");
    ASSERT_TRUE(poster.ExtractFiles(QStringLiteral("*.png"), tree.path(QStringLiteral("salida"))));
    const QStringList out = folderEntries(tree.path(QStringLiteral("salida")));
    EXPECT_EQ(out.size(), 10000);
    EXPECT_TRUE(out.contains(QStringLiteral("F7.PNG")));
    EXPECT_FALSE(out.contains(QStringLiteral("f7.png")));
    // The content is the number in the name, so this shows that the entry f7.png was written into
    // the existing F7.PNG and not beside it.
    EXPECT_EQ(tree.read(QStringLiteral("salida/F7.PNG")), QByteArray("7"));
    EXPECT_EQ(tree.read(QStringLiteral("salida/f9999.png")), QByteArray("9999"));
    EXPECT_TRUE(ZipArchive(path, ZipArchive::Mode::Read).contains(QStringLiteral("F9999.PNG")));
}

// A template's page is named by the template: it may not lead out of the template's folder.
TEST(MuralisFile, ATemplatesPageStaysInsideItsFolder)
{
    TempTree tree;
    tree.write(QStringLiteral("secreto.htm"), "<p>privado</p>");
    tree.write(QStringLiteral("t/dentro/p.htm"), "<p>bien</p>");
    // The link lies inside the template's folder but leads out of it, so a check of the path text
    // alone would accept it. The location it resolves to is what counts.
    ASSERT_TRUE(QFile::link(tree.path(QStringLiteral("secreto.htm")), tree.path(QStringLiteral("t/enlace.htm"))));
    const QString target = tree.write(QStringLiteral("poster.muf"), "lo que hubiera");
    // The pages go up with a backslash, go up with slashes, enter a subfolder before going up, and
    // use the link. Each has to be refused with the page named as the template wrote it.
    for (const char *page : {"..\\secreto.htm", "../../../../etc/passwd", "dentro\\..\\..\\secreto.htm", "enlace.htm"}) {
        tree.write(QStringLiteral("t/h.mut"), QByteArray("[GENERAL]\r\nplantilla=") + page + "\r\n");
        TMuralisFile poster;
        try {
            poster.LoadFromTemplate(tree.path(QStringLiteral("t/h.mut")), target);
            ADD_FAILURE() << page << ": no error";
        } catch (const Error &e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(page))) << qPrintable(e.message());
        }
        // The page has to be checked before the target is replaced, or a refused template would
        // cost the user the container already there.
        EXPECT_EQ(tree.read(QStringLiteral("poster.muf")), QByteArray("lo que hubiera")) << page;
    }
    // Staying inside is the condition, not being directly in the folder: a subfolder is allowed,
    // with a backslash and other letter case.
    tree.write(QStringLiteral("t/h.mut"), "[GENERAL]\r\nplantilla=dentro\\P.HTM\r\n");
    TMuralisFile poster;
    poster.LoadFromTemplate(tree.path(QStringLiteral("t/h.mut")), target);
    EXPECT_EQ(poster.HtmlTemplate, QStringLiteral("<p>bien</p>"));
}

// A poster opened through a symbolic link (a shared folder's shortcut): saved where the link
// leads, the link kept.
TEST(MuralisFile, SavingThroughALinkWritesItsTarget)
{
    TempTree tree;
    const QString real = tree.path(QStringLiteral("compartida/p.muf"));
    QDir().mkpath(tree.path(QStringLiteral("compartida")));
    TMuralisFile poster;
    makePoster(poster, real);
    const QString link = tree.path(QStringLiteral("p.muf"));
    // Save replaces a file by rename. Renaming onto the link itself would turn it into a separate
    // file and leave the shared poster unchanged, so the save has to resolve the link first.
    ASSERT_TRUE(QFile::link(real, link));
    TMuralisFile opened;
    opened.LoadFromFile(link);
    opened.Titulo = QStringLiteral("Nuevo título");
    opened.Save();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    TMuralisFile again;
    again.LoadFromFile(real);
    EXPECT_EQ(again.Titulo, QStringLiteral("Nuevo título"));
}

TEST(MuralisFile, ReplacingIgnoresLetterCaseAndKeepsEveryCharacter)
{
    TempTree tree;
    const QString path = tree.path(QStringLiteral("p.muf"));
    TMuralisFile poster;
    makePoster(poster, path);
    tree.write(QStringLiteral("a/12.png"), "one");
    tree.write(QStringLiteral("b/12.PNG"), "two");
    ASSERT_TRUE(poster.AddFile(tree.path(QStringLiteral("a/12.png"))));
    ASSERT_TRUE(poster.AddFile(tree.path(QStringLiteral("b/12.PNG"))));
    // The template page is "plantilla.htm".
    ASSERT_TRUE(poster.AddText(QStringLiteral("Plantilla.HTM"), QStringLiteral(u"<p>2 € ≈ 3 Ω</p>")));

    QStringList folded;
    for (const QString &n : entryNames(path))
        folded.append(n.toLower());
    EXPECT_EQ(folded.count(QStringLiteral("12.png")), 1);
    EXPECT_EQ(folded.count(QStringLiteral("plantilla.htm")), 1);
    ZipArchive archive(path, ZipArchive::Mode::Read);
    EXPECT_EQ(archive.read(QStringLiteral("12.png")), QByteArray("two"));
    // The euro sign becomes the byte 0x80 of Windows-1252 and the other two become references.
    // Reading also finds the entry under a third spelling.
    EXPECT_EQ(archive.read(QStringLiteral("PLANTILLA.htm")), QByteArray("<p>2 \x80 &#8776; 3 &#937;</p>"));

    // The container still opens and saves.
    TMuralisFile again;
    // A load refuses a container with names that differ only in case, so it also proves that the
    // replacements left none behind.
    again.LoadFromFile(path);
    again.Save();
    EXPECT_EQ(again.Autores, poster.Autores);
}

// Titles are cut to 255 characters, but a cut or altered path would point somewhere else, so paths
// that do not fit are an error. It is raised before the record or the target is touched.
TEST(MuralisFile, TemplatePathsThatDoNotFitTheRecordAreRefusedAtOnce)
{
    TempTree tree;
    const QString target = tree.path(QStringLiteral("p.muf"));
    const QByteArray page = "[GENERAL]\r\nplantilla=p.htm\r\n";
    const struct
    {
        QString relative;
        QByteArray ini;
        const char *why;
    } cases[] = {
        {QStringLiteral(u"plantillas \u4E00/t.mut"), page, "character outside Windows-1252"},
        {QString(130, u'x') + u'/' + QString(130, u'y') + QStringLiteral("/t.mut"), page,
         "folder over 255 characters"},
        {QStringLiteral("s/t.mut"), "[GENERAL]\r\nestilo=" + QByteArray(255, 'e') + "\r\n",
         "style sheet path over 255 characters"},
    };
    for (const auto &c : cases) {
        const QString file = tree.write(c.relative, c.ini);
        TMuralisFile poster;
        const QByteArray before = poster.Settings.bytes();
        try {
            poster.LoadFromTemplate(file, target);
            ADD_FAILURE() << c.why;
        } catch (const Error &e) {
            EXPECT_TRUE(e.message().contains(paths::extractFilePath(file))) << c.why;
        }
        EXPECT_EQ(poster.Settings.bytes(), before) << c.why;
        EXPECT_FALSE(QFile::exists(target)) << c.why;
    }
}

// The budget applies to the extraction as a whole, since no single entry here is large enough to
// stand out.
TEST(MuralisFile, ExtractingStopsAtTheArchiveBudget)
{
    // Each entry is small and highly compressible; together they would fill a disk.
    TempTree tree;
    QList<RawZipEntry> entries;
    for (int i = 0; i < 80; ++i)
        entries.append({QByteArray::number(i) + ".tee", QByteArray(1 << 20, '\0'), true});
    const QString path = tree.write(QStringLiteral("many.muf"), buildZip(entries));
    TMuralisFile poster;
    poster.LoadFromTemplate(templateFile(), QString());
    EXPECT_THROW(poster.LoadFromFile(path), Error); // binds it: no settings
    EXPECT_FALSE(poster.ExtractFiles(QStringLiteral("*.tee"), tree.path(QStringLiteral("out"))));
    // The shift turns the byte limit into MiB. As each file is 1 MiB, that is also the largest
    // number of files that may have been written before the stop.
    EXPECT_LE(folderEntries(tree.path(QStringLiteral("out"))).size(),
              int(ZipArchive::kRatioCheckFrom >> 20));
}

TEST(MuralisFile, HostileContainersStayInsideTheirFolder)
{
    TempTree tree;
    const QString outside = tree.write(QStringLiteral("victim.txt"), "safe");
    tree.mkdir(QStringLiteral("out"));
    // A link already in the target folder is replaced, never written through.
    ASSERT_TRUE(QFile::link(outside, tree.path(QStringLiteral("out/link.tee"))));

    const QString path = tree.write(
        QStringLiteral("evil.muf"),
        buildZip({{"../victim.tee", "x"},
                  {"/tmp/abs.tee", "x"},
                  {"C:evil.tee", "x"},
                  {"..\\win.tee", "x"},
                  {"sub/dir.tee", "x"},
                  {"sym.tee", "/etc/passwd", false, std::nullopt, 0120777},
                  {"link.tee", "overwritten"},
                  {"good.tee", "good"}}));
    TMuralisFile poster;
    poster.LoadFromTemplate(templateFile(), QString());
    // Bind without reading (the container has no settings): a failed load still binds it.
    EXPECT_THROW(poster.LoadFromFile(path), Error);
    // The result is false because entries were refused, yet extraction goes on: good.tee comes
    // last in the container and still arrives.
    EXPECT_FALSE(poster.ExtractFiles(QStringLiteral("*.tee"), tree.path(QStringLiteral("out"))));
    EXPECT_EQ(tree.read(QStringLiteral("victim.txt")), QByteArray("safe"));
    EXPECT_EQ(folderEntries(tree.path(QStringLiteral("out"))),
              QStringList({QStringLiteral("good.tee"), QStringLiteral("link.tee")}));
    EXPECT_FALSE(QFileInfo(tree.path(QStringLiteral("out/link.tee"))).isSymLink());
    EXPECT_EQ(tree.read(QStringLiteral("out/link.tee")), QByteArray("overwritten"));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/abs.tee")));
    // Files placed beside "out", such as a victim.tee one level up, would appear in this listing.
    EXPECT_EQ(folderEntries(tree.path()), QStringList({QStringLiteral("evil.muf"), QStringLiteral("out"),
                                                       QStringLiteral("victim.txt")}));
}

TEST(MuralisFile, RefusesRepeatedNamesAndAbsurdSizes)
{
    TempTree tree;
    const QByteArray settings = TPosterSettings().bytes();
    // A complete set that loads by itself, so each case below fails for the one thing it changes
    // or adds.
    const QList<RawZipEntry> good = {{"mufSettings", settings}, {"mufTitulo.txt", "t"},
                                     {"mufAutores.txt", "a"}, {"mufHtmlTemplate.txt", "h"},
                                     {"mufHtmlEditor.txt", "e"}};
    const struct
    {
        const char *name;
        QList<RawZipEntry> extra;
        const char *inMessage;
    } cases[] = {
        {"repeated", {{"mufTitulo.txt", "other"}}, "repetida"},
        {"repeated_case", {{"MUFSETTINGS", "x"}}, "repetida"},
    };
    for (const auto &c : cases) {
        const QString path = tree.write(QString::fromLatin1(c.name) + QStringLiteral(".muf"),
                                        buildZip(good + c.extra));
        TMuralisFile poster;
        try {
            poster.LoadFromFile(path);
            ADD_FAILURE() << c.name;
        } catch (const Error &e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.inMessage))) << e.message().toStdString();
        }
    }

    // A settings entry that claims 3 GB, and one that really inflates 1000 to 1.
    QList<RawZipEntry> liar = good;
    // The declared size alone changes; the data is still the 1794-byte record. The claim has to be
    // rejected without reserving that much memory.
    liar[0].declaredSize = 3000000000u;
    QList<RawZipEntry> bomb = good;
    // Here the size is true: 100 MiB of zeros that compress to a tiny fraction, so it is the
    // actual expansion that has to be caught.
    bomb[0] = {"mufSettings", QByteArray(100 << 20, '\0'), true};
    // 4 GB, the largest a plain header can claim (its value marks ZIP64 fields, which are absent).
    QList<RawZipEntry> huge = good;
    huge[0].declaredSize = 0xFFFFFFFFu;
    for (const auto &[name, entries] : {std::pair{"liar", liar}, std::pair{"bomb", bomb}, std::pair{"huge", huge}}) {
        const QString path = tree.write(QString::fromLatin1(name) + QStringLiteral(".muf"), buildZip(entries));
        TMuralisFile poster;
        try {
            poster.LoadFromFile(path);
            ADD_FAILURE() << name;
        } catch (const Error &e) {
            // The last case may also be reported as a damaged container, because its size value
            // belongs to the structure of the ZIP and may be rejected before any entry is looked
            // at.
            EXPECT_TRUE(e.message().contains(QStringLiteral("mufSettings")) ||
                        (QByteArray(name) == "huge" && e.message().contains(QStringLiteral(u"está dañado"))))
                << e.message().toStdString();
            // The entry is present but refused. Reporting it as absent would send the user looking
            // for the wrong problem.
            EXPECT_FALSE(e.message().contains(QStringLiteral("no existe"))) << e.message().toStdString();
        }
    }

    // An entry whose data runs past the size it declares.
    QList<RawZipEntry> longer = good;
    // The data inflates to 5000 bytes against a declared 10. The load has to fail and not accept a
    // title cut at 10 bytes.
    longer[1] = {"mufTitulo.txt", QByteArray(5000, 'x'), true, 10};
    const QString path = tree.write(QStringLiteral("longer.muf"), buildZip(longer));
    TMuralisFile poster;
    EXPECT_THROW(poster.LoadFromFile(path), Error);
}

// Starts each test with a saved poster, a copy of its bytes and an unsaved change. The tests make
// a save fail or watch it succeed, then check that the folder holds one complete container and
// nothing else.
class NothingIsLost : public testing::Test
{
protected:
    void SetUp() override
    {
        path = tree.path(QStringLiteral("p.muf"));
        makePoster(poster, path);
        // Enough data that the rewrite is larger than the limits used below.
        QByteArray noise(512 * 1024, Qt::Uninitialized);
        // Random data hardly compresses, so the container stays above 512 KiB. The fixed seed
        // gives the same bytes in each run, and the division by 4 turns the byte count into 32-bit
        // words.
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
        tree.write(QStringLiteral("big.png"), noise);
        ASSERT_TRUE(poster.AddFile(tree.path(QStringLiteral("big.png"))));
        // The source is deleted so that p.muf is the only file left, which is what the folder
        // checks rely on.
        QFile::remove(tree.path(QStringLiteral("big.png")));
        // Taken after the last successful write and before the change in memory, so it is exactly
        // what a failed save has to leave on disk.
        before = readFile(path);
        poster.HtmlEditor = QStringLiteral("<p>changed</p>");
    }
    void expectUntouched()
    {
        EXPECT_EQ(readFile(path), before);
        // The listing includes hidden files, so an abandoned temporary file fails the test even
        // when the container itself is intact.
        EXPECT_EQ(folderEntries(tree.path()), QStringList(QStringLiteral("p.muf")));
    }
    TempTree tree;
    QString path;
    TMuralisFile poster;
    QByteArray before;
};

TEST_F(NothingIsLost, FullDisk)
{
    {
        // The condition lasts for this block only, so the checks after it read the folder under
        // normal circumstances.
        nv::test::FullDisk full;
        EXPECT_THROW(poster.Save(), Error);
    }
    expectUntouched();
}

TEST_F(NothingIsLost, ReadOnlyFolder)
{
    {
        nv::test::WriteProtected locked(tree.path());
        // Root ignores folder permissions on Unix systems, for example, and the save would then
        // succeed; the test is skipped in that case.
        if (!locked.active())
            GTEST_SKIP() << "cannot make a folder read-only here";
        EXPECT_THROW(poster.Save(), Error);
    }
    expectUntouched();
}

TEST_F(NothingIsLost, ProcessKilledBeforeTheRename)
{
    QProcess helper;
    helper.start(QStringLiteral(NV_CRASH_HELPER), {path});
    ASSERT_TRUE(helper.waitForFinished(60000));
    // A normal exit would mean the helper was not killed in the middle of its work, and the
    // unchanged file would prove nothing.
    EXPECT_EQ(helper.exitStatus(), QProcess::CrashExit);
    expectUntouched();
    // The next save goes through and finds nothing in its way.
    poster.Save();
    TMuralisFile reread;
    reread.LoadFromFile(path);
    EXPECT_EQ(reread.HtmlEditor, QStringLiteral("<p>changed</p>"));
    EXPECT_EQ(folderEntries(tree.path()), QStringList(QStringLiteral("p.muf")));
}

TEST_F(NothingIsLost, SaveKeepsPermissionsAndReplacesByRename)
{
    // Sets 0640, so a new file created with default permissions would normally show a different
    // mode.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    struct stat a, b;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &a), 0);
    poster.Save();
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &b), 0);
    // The old and the new file exist side by side until the rename, so their inode numbers have to
    // differ; writing into the old file would keep the number.
    EXPECT_NE(a.st_ino, b.st_ino);
    EXPECT_EQ(b.st_mode & 0777, 0640u);
    EXPECT_EQ(folderEntries(tree.path()), QStringList(QStringLiteral("p.muf")));
}

// A poster made in another installation's folder opens with its template, style sheet, clip art
// and charts below this one's, when this one has its template.
TEST(MuralisFile, APosterFromAnotherInstallationMovesBelowThisOne)
{
    TempTree tree;
    tree.write(QStringLiteral("here/TEMAS/VERTICAL/Clasico/Clasico.mut"), "[GENERAL]\r\n");
    // This theme exists in the other installation and not in this one, for the case where the
    // poster's own template is still in place.
    tree.mkdir(QStringLiteral("there/temas/VERTICAL/Otro"));
    const QString here = tree.path(QStringLiteral("here")) + u'/';
    const QString there = tree.path(QStringLiteral("there")) + u'\\';
    // A folder that does not exist, with mixed separators as in a path put together on two
    // systems.
    const QString gone = QStringLiteral("/instalacion/antigua\\");
    const auto html = [](const QString &folder, const QString &css) {
        return QStringLiteral("<link href=\"%1%2\"><img src=\"%1temas\\VERTICAL\\Clasico\\logo.gif\">"
                              "<img src=\"%1CLIPART\\corazon.png\"><img src=\"%1usuario\\g1.png\">")
            .arg(folder, css);
    };
    const auto fill = [&](TMuralisFile &p, const QString &folder, const QString &theme, const QString &css) {
        p.Settings.setTemplatePath(folder + theme);
        p.Settings.setCssPath(folder + css);
        p.HtmlEditor = html(folder, css);
    };
    const QString clasico = QStringLiteral("TEMAS\\VERTICAL\\Clasico\\");
    const QString granate = QStringLiteral("ESTILOS\\Granate.css");

    TMuralisFile moved;
    fill(moved, gone, clasico, granate);
    ASSERT_TRUE(moved.RelocateToInstallation(here));
    // The part before TEMAS is taken as the old installation: "/instalacion/antigua\" is replaced
    // by `here` and "TEMAS\VERTICAL\Clasico\" stays. The same prefix is then exchanged in the
    // style sheet path and the HTML.
    EXPECT_EQ(moved.Settings.TemplatePath(), here + clasico);
    EXPECT_EQ(moved.Settings.CssPath(), here + granate);
    EXPECT_EQ(moved.HtmlEditor, html(here, granate));

    // Nothing moves when the template is where the poster says, or nowhere here.
    const struct {
        const char *what;
        QString folder, theme;
    } unchanged[] = {
        {"template in place", there, QStringLiteral("temas\\VERTICAL\\Otro\\")},
        {"theme not installed here", gone, QStringLiteral("TEMAS\\HORIZONTAL\\Nuevo\\")},
        {"no themes folder in the path", gone, QStringLiteral("Clasico\\")},
    };
    for (const auto &c : unchanged) {
        TMuralisFile p;
        fill(p, c.folder, c.theme, granate);
        const QByteArray settings = p.Settings.bytes();
        EXPECT_FALSE(p.RelocateToInstallation(here)) << c.what;
        // A false result also promises that nothing was half moved: the record is compared byte
        // for byte and the HTML in full.
        EXPECT_EQ(p.Settings.bytes(), settings) << c.what;
        EXPECT_EQ(p.HtmlEditor, html(c.folder, granate)) << c.what;
    }
}
