#include "common/platform/paths.h"
#include "poster/core/muralisfile.h"
#include "poster/outputs/pdfexport.h"
#include "tests/support/fixtures.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QFile>
#include <QPdfDocument>
#include <QProcess>

#include <gtest/gtest.h>

using namespace nv;
using namespace nv::poster;
using nv::test::TempTree;

namespace {

struct Page
{
    int count = 0;
    QSizeF points;
    QString text;
};

Page readPdf(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument pdf;
    pdf.load(&buffer);
    Page p;
    p.count = pdf.pageCount();
    if (p.count > 0) {
        p.points = pdf.pagePointSize(0);
        p.text = pdf.getAllText(0).text();
    }
    return p;
}

// A poster file of the test template with a paragraph of text.
QString makePoster(const TempTree &tree, const QString &name, bool landscape)
{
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
    for (const bool landscape : {false, true}) {
        const Page p = readPdf(PosterPdf(html, landscape));
        ASSERT_EQ(p.count, 1) << landscape;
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
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const auto run = [&](const QStringList &args, QString *err = nullptr, QString *out = nullptr) {
        QProcess p;
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(120000));
        if (err)
            *err = QString::fromUtf8(p.readAllStandardError());
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };

    for (const bool landscape : {false, true}) {
        const QString poster = makePoster(tree, landscape ? QStringLiteral("h.muf") : QStringLiteral("v.muf"), landscape);
        const QByteArray before = tree.read(paths::extractFileName(poster));
        const QString out = tree.path(landscape ? QStringLiteral("h.pdf") : QStringLiteral("v.pdf"));
        QString err;
        EXPECT_EQ(run({QStringLiteral("--export-pdf"), poster, out}, &err), 0) << qPrintable(err);
        EXPECT_TRUE(err.isEmpty()) << qPrintable(err);
        const Page p = readPdf(tree.read(paths::extractFileName(out)));
        ASSERT_EQ(p.count, 1);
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
        QFile::remove(png);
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
        QStringList after = everything();
        after.removeOne(out);
        EXPECT_EQ(after, before);
        EXPECT_EQ(ShownFromFolder(hostile.HtmlEditor, tree.folder() + QStringLiteral("Usuario"), tree.path(QStringLiteral("fuera"))),
                  hostile.HtmlEditor); // nothing there: unchanged
        QDir().mkpath(tree.path(QStringLiteral("fuera")));
        ASSERT_TRUE(chart.save(png));
        EXPECT_TRUE(ShownFromFolder(hostile.HtmlEditor, tree.folder() + QStringLiteral("Usuario"), tree.path(QStringLiteral("fuera")))
                        .contains(QStringLiteral("src=\"%1\"").arg(png)));
    }

    // Bad input: a reason in Spanish, a failing exit code, no file.
    tree.write(QStringLiteral("roto.muf"), "no es un póster");
    const struct
    {
        const char *name, *poster, *reason;
    } bad[] = {{"missing", "falta.muf", "No se encuentra el póster"}, {"not a container", "roto.muf", "no es un archivo ZIP"}};
    for (const auto &b : bad) {
        const QString out = tree.path(QStringLiteral("mal.pdf"));
        QString err;
        EXPECT_EQ(run({QStringLiteral("--export-pdf"), tree.path(QString::fromLatin1(b.poster)), out}, &err), 1) << b.name;
        EXPECT_TRUE(err.startsWith(QStringLiteral("Muralis: no se ha exportado "))) << qPrintable(err);
        EXPECT_TRUE(err.contains(QString::fromUtf8(b.reason))) << qPrintable(err);
        EXPECT_FALSE(QFile::exists(out)) << b.name;
    }
    QString usage, help;
    EXPECT_EQ(run({QStringLiteral("--export-pdf"), tree.path(QStringLiteral("v.muf"))}, &usage), 2);
    EXPECT_TRUE(usage.contains(QStringLiteral("--export-pdf")));
    EXPECT_EQ(run({QStringLiteral("--help")}, nullptr, &help), 0);
    EXPECT_TRUE(help.contains(QStringLiteral(u"--export-pdf PÓSTER.muf SALIDA.pdf"))) << qPrintable(help);
}
