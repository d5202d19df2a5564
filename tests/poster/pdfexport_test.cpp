/*
 * Exercises the poster exporter in three ways: by calling its functions directly, by running a
 * copy of the built editor as a child process, and by driving the export window. Posters are
 * written into a temporary tree, exported or checked there, and the results are read back with
 * Qt's PDF reader, with qpdf or as images. The expectations are physical ones: page boxes in
 * millimetres, exact pixel sizes, embedded picture resolution, file sizes and extracted text.
 * Failures are judged by exit code, by the Spanish message and by no output being left behind.
 * Tests share only the helpers in the unnamed namespaces; each builds its own tree.
 */
#include "common/platform/paths.h"
#include "poster/core/keptpictures.h"
#include "poster/core/muralisfile.h"
#include "poster/outputs/gui/exportdialog.h"
#include "poster/outputs/gui/pdfexport.h"
#include "tests/support/captions.h"
#include "tests/support/fixtures.h"
#include "tests/support/scriptedprompts.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QFile>
#include <QPdfDocument>
#include <QFileInfo>
#include <QProcess>
#include <QRectF>

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <cmath>
#include <functional>

using namespace nv;
using namespace nv::poster;
using nv::test::TempTree;

namespace {

// What the tests need to know of a PDF: its number of pages, and the size in points (1/72 inch)
// and the text of its first page. Size and text stay empty when the document has no pages or could
// not be loaded.
struct Page
{
    int count = 0;
    QSizeF points;
    QString text;
};

// Loads a PDF from memory. The document reads from the buffer without owning it, so the buffer is
// declared first and therefore destroyed last.
Page readPdf(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument pdf;
    pdf.load(&buffer);
    Page p;
    p.count = pdf.pageCount();
    // A failed load gives a page count of 0. Page 0 is then not asked for, and the caller's check
    // on the count reports the failure.
    if (p.count > 0) {
        p.points = pdf.pagePointSize(0);
        p.text = pdf.getAllText(0).text();
    }
    return p;
}

// A poster file of the test template with a paragraph of text.
QString makePoster(const TempTree &tree, const QString &name, bool landscape)
{
    // The template is loaded under the new poster's path, so Save() writes there and the template
    // itself stays as it was. Format 1 is landscape and 0 portrait. The path is returned for use
    // on a command line.
    const QString path = tree.path(name);
    TMuralisFile poster;
    poster.LoadFromTemplate(nv::test::dataPath(QStringLiteral("poster/template/vertical.mut")), path);
    poster.Settings.setFormato(landscape ? 1 : 0);
    poster.HtmlEditor = QStringLiteral(u"<html><body><h1>Resultados del estudio</h1><p>Pacientes con diabetes "
                                       u"tipo 2</p></body></html>");
    poster.Save();
    return path;
}

} // namespace

TEST(PdfExport, OneA4PageInThePostersOrientationWithItsText)
{
    const QString html = QStringLiteral(u"<html><body><h1>Resultados del estudio</h1></body></html>");
    // Both orientations run through the same assertions, and the flag is printed on failure to
    // tell which one broke.
    for (const bool landscape : {false, true}) {
        const Page p = readPdf(PosterPdf(html, landscape));
        ASSERT_EQ(p.count, 1) << landscape;
        // A4 is 210 x 297 mm, or 595.28 x 841.89 points, so a tolerance of 1 point accepts a
        // writer that rounds to whole points.
        const QSizeF a4 = landscape ? QSizeF(842, 595) : QSizeF(595, 842);
        EXPECT_NEAR(p.points.width(), a4.width(), 1) << landscape;
        EXPECT_NEAR(p.points.height(), a4.height(), 1) << landscape;
        EXPECT_TRUE(p.text.contains(QStringLiteral("Resultados del estudio"))) << qPrintable(p.text);
    }
}

TEST(PdfExport, TheCommandLineWritesThePdfOrSaysWhyAndWritesNothing)
{
    // A copy of the editor in an installation of its own, run as a person would from a shell.
    TempTree tree;
    const QString program = tree.path(QStringLiteral("Muralis"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(NV_MURALIS_EXE), program));
    // The copy must be executable by its owner, or QProcess could not start it.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Runs the copied program to its end and returns its exit code. The two output strings are
    // optional and are filled only when a pointer is given, so each call names just the stream it
    // checks.
    const auto run = [&](const QStringList &args, QString *err = nullptr, QString *out = nullptr) {
        QProcess p;
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(120000));
        if (err)
            *err = QString::fromUtf8(p.readAllStandardError());
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput());
        // After a crash the exit code means nothing, so -1 is returned, which matches none of the
        // codes expected below.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };

    for (const bool landscape : {false, true}) {
        const QString poster = makePoster(tree, landscape ? QStringLiteral("h.muf") : QStringLiteral("v.muf"), landscape);
        // The poster's bytes are taken before the run and compared after it, so even a rewrite
        // that left an equivalent poster would be noticed.
        const QByteArray before = tree.read(paths::extractFileName(poster));
        const QString out = tree.path(landscape ? QStringLiteral("h.pdf") : QStringLiteral("v.pdf"));
        QString err;
        EXPECT_EQ(run({QStringLiteral("--export-pdf"), poster, out}, &err), 0) << qPrintable(err);
        // Success has to be silent: a warning on standard error fails the test even when the exit
        // code is 0.
        EXPECT_TRUE(err.isEmpty()) << qPrintable(err);
        const Page p = readPdf(tree.read(paths::extractFileName(out)));
        ASSERT_EQ(p.count, 1);
        // One comparison covers both rounds: wider than high must be true for landscape and false
        // for portrait.
        EXPECT_EQ(p.points.width() > p.points.height(), landscape);
        EXPECT_TRUE(p.text.contains(QStringLiteral("Pacientes con diabetes"))) << qPrintable(p.text);
        EXPECT_EQ(tree.read(paths::extractFileName(poster)), before); // the poster is only read
    }

    // A received poster naming the machine's files, with a chart's picture: the export reads no
    // file that is not a picture, shows the chart, and writes nothing but its PDF.
    {
        const QString poster = tree.path(QStringLiteral("recibido.muf"));
        TMuralisFile hostile;
        hostile.LoadFromTemplate(nv::test::dataPath(QStringLiteral("poster/template/vertical.mut")), poster);
        // The third picture is named with a backslash and with USUARIO in capitals, while the
        // folder handed to ShownFromFolder below is spelt Usuario. The final check passes only if
        // the two are matched in spite of case and separator.
        hostile.HtmlEditor = QStringLiteral("<html><body><p>Recibido</p><img src=\"/proc/self/pagemap\">"
                                            "<img src=\"/etc/passwd\"><img src=\"%1\"></body></html>")
                                 .arg(tree.folder() + QStringLiteral("USUARIO\\7.png"));
        hostile.Save();
        QImage chart(40, 30, QImage::Format_RGB32);
        chart.fill(Qt::red);
        const QString png = tree.path(QStringLiteral("fuera/7.png"));
        QDir().mkpath(tree.path(QStringLiteral("fuera")));
        ASSERT_TRUE(chart.save(png));
        ASSERT_TRUE(hostile.AddFile(png));
        // The loose file goes before the export, so the picture can no longer be read from fuera.
        // The now empty folder also serves the check further down that expects the HTML to come
        // back unchanged.
        QFile::remove(png);
        // Lists files and folders of the whole tree. The result is sorted because a directory
        // iterator promises no order, and two listings are going to be compared as lists.
        const auto everything = [&] {
            QStringList all;
            for (QDirIterator it(tree.path(), QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
                 it.hasNext();)
                all << it.next();
            all.sort();
            return all;
        };
        const QStringList before = everything();
        const QString out = tree.path(QStringLiteral("recibido.pdf"));
        QString err;
        EXPECT_EQ(run({QStringLiteral("--export-pdf"), poster, out}, &err), 0) << qPrintable(err);
        EXPECT_TRUE(readPdf(tree.read(QStringLiteral("recibido.pdf"))).text.contains(QStringLiteral("Recibido")));
        // The PDF is the one entry allowed to be new. Once it is taken out, both listings must be
        // equal, so a stray temporary file, a new folder or a deleted file each fail the test.
        QStringList after = everything();
        after.removeOne(out);
        EXPECT_EQ(after, before);
        EXPECT_EQ(ShownFromFolder(hostile.HtmlEditor, tree.folder() + QStringLiteral("Usuario"), tree.path(QStringLiteral("fuera"))),
                  hostile.HtmlEditor); // nothing there: unchanged
        QDir().mkpath(tree.path(QStringLiteral("fuera")));
        // With 7.png back in the folder, the same call as before must now replace the stored
        // source by the picture's real path. Replacement thus depends on the file being there.
        ASSERT_TRUE(chart.save(png));
        EXPECT_TRUE(ShownFromFolder(hostile.HtmlEditor, tree.folder() + QStringLiteral("Usuario"), tree.path(QStringLiteral("fuera")))
                        .contains(QStringLiteral("src=\"%1\"").arg(png)));
    }

    // Bad input: a reason in Spanish, a failing exit code, no file.
    tree.write(QStringLiteral("roto.muf"), "no es un póster");
    // Each row gives a label for failure messages, the poster's file name and a piece of the
    // expected reason. The first poster is never created; the second exists but holds plain text.
    const struct
    {
        const char *name, *poster, *reason;
    } bad[] = {{"missing", "falta.muf", "No se encuentra el póster"}, {"not a container", "roto.muf", "no es un archivo ZIP"}};
    for (const auto &b : bad) {
        // Both rows use the same output name. That works because neither run may create it, so a
        // file left by the first would be reported at once.
        const QString out = tree.path(QStringLiteral("mal.pdf"));
        QString err;
        EXPECT_EQ(run({QStringLiteral("--export-pdf"), tree.path(QString::fromLatin1(b.poster)), out}, &err), 1) << b.name;
        EXPECT_TRUE(err.startsWith(QStringLiteral("Muralis: no se ha exportado "))) << qPrintable(err);
        // The reasons hold accented letters, so they are decoded as UTF-8; the file names above
        // are plain ASCII and Latin-1 is enough for them.
        EXPECT_TRUE(err.contains(QString::fromUtf8(b.reason))) << qPrintable(err);
        EXPECT_FALSE(QFile::exists(out)) << b.name;
    }
    QString usage, help;
    // The output argument is left out here. That is a mistake in the command line itself, so the
    // code is 2 and the usage goes to standard error, whereas a well-formed command that cannot be
    // carried out ends with 1.
    EXPECT_EQ(run({QStringLiteral("--export-pdf"), tree.path(QStringLiteral("v.muf"))}, &usage), 2);
    EXPECT_TRUE(usage.contains(QStringLiteral("--export-pdf")));
    // Help that was asked for is a success: exit code 0, with the text on standard output instead
    // of standard error.
    EXPECT_EQ(run({QStringLiteral("--help")}, nullptr, &help), 0);
    EXPECT_TRUE(help.contains(QStringLiteral(u"--export-pdf PÓSTER.muf SALIDA.pdf"))) << qPrintable(help);
}

namespace {

// Page boxes of a one-page PDF, in millimetres.
struct Boxes
{
    // A box the page does not define is left as a null rectangle, which lets a test tell "no bleed
    // box" from a box of the wrong size.
    QRectF media, trim, bleed;
    int imageWidth = 0; // the first picture's own width, as embedded
};

// Reads the page boxes and the first embedded picture's width straight from the PDF's objects with
// qpdf. The file must have at least one page, since at(0) throws otherwise; qpdf also throws on a
// file it cannot read.
Boxes boxesOf(const QString &pdfFile)
{
    QPDF pdf;
    pdf.processFile(QFile::encodeName(pdfFile).constData());
    QPDFPageObjectHelper page = QPDFPageDocumentHelper(pdf).getAllPages().at(0);
    const auto mm = [](QPDFObjectHandle box) {
        // A missing key comes back as a null object, which is not a rectangle, so an absent box
        // ends here as an empty QRectF.
        if (!box.isRectangle())
            return QRectF();
        const QPDFObjectHandle::Rectangle r = box.getArrayAsRectangle();
        // Points to millimetres: 72 points make an inch of 25.4 mm, so a width of 595 points
        // becomes 209.9 mm. PDF coordinates grow upwards, so top() of the result holds the lower
        // edge of the page.
        const double k = 25.4 / 72;
        return QRectF(QPointF(r.llx * k, r.lly * k), QPointF(r.urx * k, r.ury * k));
    };
    Boxes b{mm(page.getObjectHandle().getKey("/MediaBox")), mm(page.getObjectHandle().getKey("/TrimBox")),
            mm(page.getObjectHandle().getKey("/BleedBox")), 0};
    // The poster's page is one form inside the sheet; its pictures are inside that.
    std::function<void(QPDFObjectHandle)> look = [&](QPDFObjectHandle resources) {
        // Ends the descent: a form without resources, or with none that are XObjects, has no
        // pictures to offer.
        if (!resources.isDictionary() || !resources.hasKey("/XObject"))
            return;
        for (auto &[name, object] : resources.getKey("/XObject").ditems()) {
            // Pictures and forms are both streams, and their type, width and nested resources are
            // in the stream's dictionary.
            QPDFObjectHandle dict = object.getDict();
            if (dict.getKey("/Subtype").isNameAndEquals("/Image") && b.imageWidth == 0)
                b.imageWidth = int(dict.getKey("/Width").getIntValue());
            else if (dict.getKey("/Subtype").isNameAndEquals("/Form"))
                look(dict.getKey("/Resources"));
        }
    };
    // The search starts at the page's own resources and goes down through nested forms. Only the
    // first picture's width is kept; if none is found it stays 0 and the comparison with 400
    // fails.
    look(page.getObjectHandle().getKey("/Resources"));
    return b;
}

// Compares the four edges, not just the size, so a box of the right size in the wrong place is
// refused. The 0.2 mm covers rounding to whole points: 595 x 842 points is 209.9 x 297.04 mm
// against a nominal 210 x 297.
bool near(const QRectF &a, const QRectF &b)
{
    return std::abs(a.left() - b.left()) < 0.2 && std::abs(a.top() - b.top()) < 0.2 &&
           std::abs(a.right() - b.right()) < 0.2 && std::abs(a.bottom() - b.bottom()) < 0.2;
}

} // namespace

// Posters at the sizes congresses ask for: paper of any size with bleed and crop marks, and
// pictures of exact pixels within a size limit, from the command line without a window.
TEST(PosterExport, PaperSizesBleedMarksAndScreenPictures)
{
    TempTree tree;
    const QString program = tree.path(QStringLiteral("Muralis"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(NV_MURALIS_EXE), program));
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const auto run = [&](const QStringList &args, QString *err = nullptr) {
        QProcess p;
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(120000));
        if (err)
            *err = QString::fromUtf8(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    // The picture is 400 pixels wide but is laid out at 200 in the HTML. Finding 400 in the PDF
    // later shows that the original pixels were embedded, not a copy reduced to the layout size.
    QImage photo(400, 300, QImage::Format_RGB32);
    photo.fill(QColor(30, 120, 60));
    ASSERT_TRUE(photo.save(tree.path(QStringLiteral("foto.jpg")), "JPG"));
    QStringList posters;
    for (const bool landscape : {false, true}) {
        const QString path = tree.path(landscape ? QStringLiteral("h.muf") : QStringLiteral("v.muf"));
        TMuralisFile poster;
        poster.LoadFromTemplate(nv::test::dataPath(QStringLiteral("poster/template/vertical.mut")), path);
        poster.Settings.setFormato(landscape ? 1 : 0);
        poster.HtmlEditor = QStringLiteral(u"<html><body style='background:#f0e0c0'><h1>Resultados del estudio</h1>"
                                           u"<img src='%1' width='200'></body></html>")
                                .arg(tree.path(QStringLiteral("foto.jpg")));
        poster.Save();
        // Portrait is appended first, so index 0 is v.muf and index 1 is h.muf; the tables below
        // choose posters by these numbers.
        posters << path;
    }

    const struct
    {
        const char *name;
        int poster; // 0 portrait, 1 landscape
        QStringList options;
        // Rectangles are x, y, width and height, with the origin at the trimmed corner. A 3 mm
        // bleed on A0 starts at -3 and adds 6 to each side: 841 + 6 = 847 and 1189 + 6 = 1195. A
        // landscape poster turns the paper, so 90x120cm is expected as 1200 x 900. A null bleed
        // means that box is not checked.
        QRectF trim, bleed;
        // True expects the sheet to be more than 1 mm wider than the bleed box, or than the trim
        // box where there is no bleed. For the A0 row that is over 848 mm; the A2 row must not
        // exceed 605 mm.
        bool marks;
    } papers[] = {
        {"A4 by default", 0, {}, QRectF(0, 0, 210, 297), QRectF(), false},
        {"A0 with bleed and marks", 0, {QStringLiteral("--paper"), QStringLiteral("A0"), QStringLiteral("--bleed"),
                                         QStringLiteral("3"), QStringLiteral("--marks")},
         QRectF(0, 0, 841, 1189), QRectF(-3, -3, 847, 1195), true},
        {"90 x 120 cm, landscape poster", 1, {QStringLiteral("--paper"), QStringLiteral("90x120cm")},
         QRectF(0, 0, 1200, 900), QRectF(), false},
        {"A2 with bleed", 1, {QStringLiteral("--paper"), QStringLiteral("a2"), QStringLiteral("--bleed"), QStringLiteral("5")},
         QRectF(0, 0, 594, 420), QRectF(-5, -5, 604, 430), false},
    };
    for (const auto &c : papers) {
        // Every row overwrites the same file. The ASSERT on the exit code stops the test at a
        // failed run, so the previous row's PDF is not measured in its place.
        const QString out = tree.path(QStringLiteral("salida.pdf"));
        QString err;
        ASSERT_EQ(run(QStringList{QStringLiteral("--export-pdf"), posters.at(c.poster), out} + c.options, &err), 0)
            << c.name << qPrintable(err);
        const Boxes b = boxesOf(out);
        // Without a trim box the whole sheet is the finished size, so the media box stands in for
        // it.
        const QRectF trim = b.trim.isNull() ? b.media : b.trim;
        EXPECT_TRUE(near(trim, c.trim)) << c.name;
        if (!c.bleed.isNull()) {
            EXPECT_TRUE(near(b.bleed, c.bleed)) << c.name;
        }
        // Marks need room beyond the bleed.
        EXPECT_EQ(b.media.width() > (c.bleed.isNull() ? trim : c.bleed).width() + 1, c.marks) << c.name;
        EXPECT_EQ(b.imageWidth, 400) << c.name; // the picture at its own resolution
        EXPECT_TRUE(readPdf(tree.read(QStringLiteral("salida.pdf"))).text.contains(QStringLiteral("Resultados del estudio")))
            << c.name;
    }

    // Screen pictures: exactly the pixels asked for, the page centred on its background.
    {
        const QString out = tree.path(QStringLiteral("pantalla.png"));
        ASSERT_EQ(run({QStringLiteral("--export-image"), posters.at(0), out, QStringLiteral("--pixels"),
                       QStringLiteral("1920x1080")}), 0);
        const QImage shot(out);
        // A page of A4 proportions fitted to 1080 rows is about 764 pixels wide, which leaves some
        // 578 on each side. The pixel at x = 10, halfway down, is thus well outside the page. PNG
        // is lossless, so its colour can be compared exactly.
        EXPECT_EQ(shot.size(), QSize(1920, 1080));
        EXPECT_EQ(shot.pixelColor(10, 540), QColor(0xf0, 0xe0, 0xc0)); // beside the page: its background
        const QString jpeg = tree.path(QStringLiteral("pantalla.jpg"));
        ASSERT_EQ(run({QStringLiteral("--export-image"), posters.at(0), jpeg, QStringLiteral("--pixels"),
                       QStringLiteral("1080x1920"), QStringLiteral("--max-bytes"), QStringLiteral("60000")}), 0);
        // The size must still be exact under a byte limit, so the exporter may not meet the limit
        // by making the picture smaller.
        EXPECT_EQ(QImage(jpeg).size(), QSize(1080, 1920));
        EXPECT_LE(QFileInfo(jpeg).size(), 60000);
    }

    // Bad input: a reason in Spanish, exit 2 for the arguments, 1 for what cannot be made; no file.
    const struct
    {
        const char *name;
        // The third argument is always the output, given as a bare name; the loop turns it into a
        // path inside the tree. A new row has to keep that position.
        QStringList args;
        int code;
        const char *reason;
    } bad[] = {
        {"unknown paper", {QStringLiteral("--export-pdf"), posters.at(0), QStringLiteral("x.pdf"), QStringLiteral("--paper"),
                           QStringLiteral("B7")}, 2, "tamaño de papel no válido"},
        {"no pixels", {QStringLiteral("--export-image"), posters.at(0), QStringLiteral("x.png")}, 2, "--pixels"},
        {"pixels for a PDF", {QStringLiteral("--export-pdf"), posters.at(0), QStringLiteral("x.pdf"),
                              QStringLiteral("--pixels"), QStringLiteral("10x10")}, 2, "opción no válida"},
        {"not a picture name", {QStringLiteral("--export-image"), posters.at(0), QStringLiteral("x.gif"),
                                QStringLiteral("--pixels"), QStringLiteral("100x100")}, 2, ".png, .jpg o .jpeg"},
        {"a limit nothing fits", {QStringLiteral("--export-image"), posters.at(0), QStringLiteral("x.jpg"),
                                  QStringLiteral("--pixels"), QStringLiteral("1080x1920"), QStringLiteral("--max-bytes"),
                                  QStringLiteral("2000")}, 1, "no cabe en 2000 bytes"},
        {"missing poster", {QStringLiteral("--export-image"), tree.path(QStringLiteral("nada.muf")), QStringLiteral("x.jpg"),
                            QStringLiteral("--pixels"), QStringLiteral("100x100")}, 1, "No se encuentra el póster"},
        {"onto the poster itself", {QStringLiteral("--export-pdf"), posters.at(0), QStringLiteral("v.muf")}, 1,
         "el archivo de salida es el propio póster"},
    };
    const QByteArray poster = tree.read(QStringLiteral("v.muf"));
    for (const auto &b : bad) {
        QStringList args = b.args;
        args[2] = tree.path(args[2]);
        QString err;
        EXPECT_EQ(run(args, &err), b.code) << b.name;
        EXPECT_TRUE(err.contains(QString::fromUtf8(b.reason))) << b.name << qPrintable(err);
        // One row exports onto the poster itself, a file that exists and must survive. For that
        // row the bytes are compared with those read before the loop; the others must have left no
        // output file.
        if (args[2] == posters.at(0))
            EXPECT_EQ(tree.read(QStringLiteral("v.muf")), poster) << b.name; // only read
        else
            EXPECT_FALSE(QFile::exists(args[2])) << b.name;
    }
}

// The check before printing: each finding a Spanish line naming the picture or the text, exit 4
// with findings, 0 without.
TEST(PosterExport, TheCheckNamesWhatWouldPrintBadly)
{
    TempTree tree;
    const QString program = tree.path(QStringLiteral("Muralis"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(NV_MURALIS_EXE), program));
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QImage photo(400, 300, QImage::Format_RGB32);
    photo.fill(QColor(30, 120, 60));
    ASSERT_TRUE(photo.save(tree.path(QStringLiteral("foto.jpg")), "JPG"));
    // Saves a poster with the given body in the template's own format and returns its path. The
    // margin is set to 0 so that positions and sizes on the page come from the body alone.
    const auto posterWith = [&](const QString &name, const QString &body) {
        TMuralisFile poster;
        poster.LoadFromTemplate(nv::test::dataPath(QStringLiteral("poster/template/vertical.mut")), tree.path(name));
        poster.HtmlEditor = QStringLiteral("<html><body style='margin:0'>%1</body></html>").arg(body);
        poster.Save();
        return tree.path(name);
    };
    const QString fine = posterWith(QStringLiteral("bien.muf"), QStringLiteral("<h1 style='font-size:20px'>Resultados</h1>"
                                                                                "<img src='%1' width='200'>")
                                                                     .arg(tree.path(QStringLiteral("foto.jpg"))));
    // One poster with several faults: 6 px text, a picture that was never created, and a 1300 px
    // block. A4 at 96 pixels per inch is about 1123 px high, so the paragraph after the block
    // falls off the page.
    const QString poor = posterWith(
        QStringLiteral("mal.muf"),
        QStringLiteral("<p style='font-size:6px'>Letra diminuta</p><img src='%1' width='200'><img src='%2'>"
                       "<div style='height:1300px'>Largo</div><p>Conclusiones</p>")
            .arg(tree.path(QStringLiteral("foto.jpg")), tree.path(QStringLiteral("borrada.png"))));
    // Runs the check, replaces the lines with what it printed on standard output, and returns the
    // exit code. Empty parts are skipped so that the final newline does not count as a finding.
    const auto check = [&](const QString &poster, const QStringList &options, QStringList *lines) {
        QProcess p;
        p.start(program, QStringList{QStringLiteral("--check"), poster} + options);
        EXPECT_TRUE(p.waitForFinished(120000));
        *lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        return p.exitCode();
    };
    QStringList lines;
    EXPECT_EQ(check(fine, {}, &lines), 0) << qPrintable(lines.join(u'\n'));
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(check(fine, {QStringLiteral("--pixels"), QStringLiteral("1080x1920")}, &lines), 0) << qPrintable(lines.join(u'\n'));

    // On A0 the same photograph is coarse; the other poster has more wrong with it.
    EXPECT_EQ(check(fine, {QStringLiteral("--paper"), QStringLiteral("A0")}, &lines), 4);
    // The 48 follows from the layout: on a page 794 px wide, 200 px is about a quarter, or 8.34
    // inches of A0's 841 mm, and 400 pixels over that give 48 per inch. On A4 the same picture
    // covers 2.08 inches and reaches 192, above the limit of 150, hence no finding earlier.
    EXPECT_EQ(lines, QStringList(QStringLiteral(u"La imagen «foto.jpg» queda a 48 ppp en 841 x 1189 mm (menos de 150: se "
                                                u"verá borrosa impresa)")));
    EXPECT_EQ(check(poor, {QStringLiteral("--paper"), QStringLiteral("A0")}, &lines), 4);
    const QString all = lines.join(u'\n');
    for (const char *expected : {"Falta la imagen «borrada.png»", "«foto.jpg» queda a 48 ppp", "El contenido pasa",
                                 "se cortará al imprimir: «Conclusiones»",
                                 "El texto «Letra diminuta» mide"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(expected))) << expected << "\n" << qPrintable(all);
    // Small text matters on large paper only; a screen shows the photograph at fewer pixels than it has.
    EXPECT_EQ(check(poor, {QStringLiteral("--pixels"), QStringLiteral("540x960")}, &lines), 4);
    // The code is still 4, so this poster has other findings left at screen size; only the small
    // text and the coarse photograph must be gone from the list.
    EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("Letra diminuta")));
    EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("foto.jpg")));
    // The page's background picture is a picture of the poster too, spread over the whole page.
    QImage paper(300, 400, QImage::Format_RGB32);
    paper.fill(QColor(250, 245, 220));
    ASSERT_TRUE(paper.save(tree.path(QStringLiteral("papel.jpg")), "JPG"));
    {
        TMuralisFile poster;
        poster.LoadFromTemplate(nv::test::dataPath(QStringLiteral("poster/template/vertical.mut")),
                                tree.path(QStringLiteral("fondo.muf")));
        poster.HtmlEditor = QStringLiteral("<html><body background='%1'><p>Texto</p></body></html>")
                                .arg(tree.path(QStringLiteral("papel.jpg")));
        poster.Save();
    }
    EXPECT_EQ(check(tree.path(QStringLiteral("fondo.muf")), {}, &lines), 4);
    // The background covers the full width: 300 pixels over 210 mm, which is 8.27 inches, give 36
    // per inch. The list is compared whole, so a second finding would fail too.
    EXPECT_EQ(lines, QStringList(QStringLiteral(u"La imagen «papel.jpg» queda a 36 ppp en 210 x 297 mm (menos de 150: se "
                                                u"verá borrosa impresa)")));
    // A picture whose file has gone since is laid out from the copy the poster keeps.
    {
        QImage photo(800, 600, QImage::Format_RGB32);
        photo.fill(QColor(30, 120, 60));
        ASSERT_TRUE(photo.save(tree.path(QStringLiteral("ida.jpg")), "JPG"));
        TMuralisFile poster;
        poster.LoadFromTemplate(nv::test::dataPath(QStringLiteral("poster/template/vertical.mut")),
                                tree.path(QStringLiteral("viajero.muf")));
        poster.HtmlEditor = QStringLiteral("<html><body><img src='%1' width='200'></body></html>")
                                .arg(tree.path(QStringLiteral("ida.jpg")));
        // The order matters: the picture is kept while its file still exists and before Save(), so
        // the copy goes into the saved poster. Only then is the file deleted.
        ASSERT_TRUE(keptpictures::keep(poster, tree.path(QStringLiteral("ida.jpg"))));
        poster.Save();
        ASSERT_TRUE(QFile::remove(tree.path(QStringLiteral("ida.jpg"))));
    }
    // Exit code 0 means the picture was neither reported missing nor found coarse, although its
    // file is gone.
    EXPECT_EQ(check(tree.path(QStringLiteral("viajero.muf")), {}, &lines), 0) << qPrintable(lines.join(u'\n'));
    QProcess missing;
    missing.start(program, {QStringLiteral("--check"), tree.path(QStringLiteral("nada.muf"))});
    ASSERT_TRUE(missing.waitForFinished(60000));
    // A poster that cannot be found ends with 1 and a message on standard error, which a script
    // can tell from 4, a poster that was checked and has findings.
    EXPECT_EQ(missing.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(missing.readAllStandardError()).contains(QStringLiteral(u"No se encuentra el póster")));
}

// "Exportar...": the choices, a preview, what would come out badly at that size, then the file.
TEST(PosterExport, TheWindowChecksBeforeItExports)
{
    TempTree tree;
    QImage photo(400, 300, QImage::Format_RGB32);
    photo.fill(QColor(30, 120, 60));
    ASSERT_TRUE(photo.save(tree.path(QStringLiteral("foto.jpg")), "JPG"));
    const QString html = QStringLiteral("<html><body style='margin:0'><h1 style='font-size:20px'>Resultados</h1>"
                                        "<img src='%1' width='200'></body></html>")
                             .arg(tree.path(QStringLiteral("foto.jpg")));
    TdlgExportar dialog(html, false, tree.path(QStringLiteral("cartel.muf")));
    // Shown without a modal loop, so the test keeps control and can set the fields and call the
    // handlers itself.
    dialog.show();
    EXPECT_EQ(nv::test::cutCaptions(&dialog).join(u'\n').toStdString(), "");
    nv::test::ScriptedPrompts prompts;
    dialog.prompts = &prompts;
    // A reference, not a copy, so notices raised by later clicks show up in it.
    QStringList &said = prompts.notices;
    const auto findings = [&] {
        QStringList out;
        for (int i = 0; i < dialog.lstAvisos->count(); ++i)
            out << dialog.lstAvisos->item(i)->text();
        return out.join(u'\n');
    };
    // On A0 the photograph is too coarse, and that is said before anything is written.
    dialog.cmbPapel->setCurrentText(QStringLiteral("A0"));
    // Called directly after a change of paper, so that the preview and the list of findings are up
    // to date for the next lines.
    dialog.refresh();
    EXPECT_FALSE(dialog.imgVista->pixmap().isNull());
    EXPECT_TRUE(findings().contains(QStringLiteral(u"«foto.jpg» queda a 48 ppp"))) << qPrintable(findings());
    dialog.cmbPapel->setCurrentText(QStringLiteral("A4"));
    dialog.refresh();
    // With nothing to report the list is not empty: it holds a line saying so, which is why the
    // start of the text is checked.
    EXPECT_TRUE(findings().startsWith(QStringLiteral(u"Ningún aviso"))) << qPrintable(findings());
    dialog.spnSangrado->setValue(3);
    const QString pdf = tree.path(QStringLiteral("cartel.pdf"));
    // The answer has to be queued before the click, because the export asks for the file name
    // while it runs.
    prompts.answerFile(pdf);
    ASSERT_TRUE(dialog.btnExportarClick());
    // The proposed name is the poster's own with the extension changed: cartel.muf gives
    // cartel.pdf.
    EXPECT_TRUE(prompts.files.last().proposed.endsWith(QStringLiteral("cartel.pdf"))) << qPrintable(prompts.files.last().proposed);
    const Boxes boxes = boxesOf(pdf);
    EXPECT_TRUE(near(boxes.trim, QRectF(0, 0, 210, 297)));
    EXPECT_TRUE(near(boxes.bleed, QRectF(-3, -3, 216, 303)));

    // For screens: exactly the pixels chosen; a limit nothing fits is said, and nothing written.
    dialog.cmbDestino->setCurrentIndex(1);
    dialog.spnAncho->setValue(540);
    dialog.spnAlto->setValue(960);
    const QString png = tree.path(QStringLiteral("cartel.png"));
    prompts.answerFile(png);
    ASSERT_TRUE(dialog.btnExportarClick());
    EXPECT_EQ(QImage(png).size(), QSize(540, 960));
    const QString jpg = tree.path(QStringLiteral("diminuta.jpg"));
    prompts.answerFile(jpg);
    dialog.spnMaximo->setValue(0.1); // 100 kB: a 540 x 960 poster fits
    ASSERT_TRUE(dialog.btnExportarClick());
    EXPECT_LE(QFileInfo(jpg).size(), 100000);
    EXPECT_TRUE(said.isEmpty()) << qPrintable(said.join(u'\n'));
    // The field is in millions of bytes: 0.002 is 2000, the figure that the notice must quote.
    dialog.spnMaximo->setValue(0.002); // 2 kB, which no 540 x 960 poster fits
    // The previous export succeeded under this same name. Unless that file is removed, the last
    // check would find it and fail.
    QFile::remove(jpg);
    prompts.answerFile(jpg);
    EXPECT_FALSE(dialog.btnExportarClick());
    // No notice had been raised up to here, so exactly one must come from the refused export.
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said.first().contains(QStringLiteral("no cabe en 2000 bytes"))) << qPrintable(said.first());
    EXPECT_FALSE(QFile::exists(jpg));
}

// An export is proposed in the user's documents folder, made on a fresh account, as the desktop
// names it (another language's folder name included).
TEST(PdfExport, ProposedInTheDocumentsFolderMadeWhenMissing)
{
    TempTree home;
    // Both variables point into the tree: HOME for the default folder and for the $HOME inside the
    // settings file, XDG_CONFIG_HOME so that the settings of the account running the tests are not
    // read.
    nv::test::ScopedEnv homeVar("HOME", home.path());
    nv::test::ScopedEnv config("XDG_CONFIG_HOME", home.path(QStringLiteral(".config")));
    EXPECT_EQ(ExportFolder(), home.path(QStringLiteral("Documents")));
    EXPECT_TRUE(QFileInfo(home.path(QStringLiteral("Documents"))).isDir());
    // The second call must follow the file just written, so the folder found by the first call may
    // not be remembered.
    home.write(QStringLiteral(".config/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"$HOME/Documentos\"\n");
    EXPECT_EQ(ExportFolder(), home.path(QStringLiteral("Documentos")));
    EXPECT_TRUE(QFileInfo(home.path(QStringLiteral("Documentos"))).isDir());
}
