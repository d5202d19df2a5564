/*
 * Checks how a poster's container keeps copies of the pictures it shows, and how those copies
 * stand in once the picture files are gone. A poster is made from a template, keep() puts chosen
 * pictures in it, and Save() writes the copies and an index of their paths and drops what the page
 * no longer shows. Loading the poster again and building a TKeptPictures then gives a copy for a
 * lost path, the page with its addresses replaced, and the names of what cannot be found. The
 * helpers open the container anew on each call, so they see what was last written to disk.
 */
#include "common/platform/paths.h"
#include "poster/core/keptpictures.h"
#include "poster/core/muralisfile.h"
#include "poster/core/recovery.h"
#include "poster/core/ziparchive.h"
#include "tests/support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

using namespace nv;
using namespace nv::poster;
using nv::test::TempTree;

namespace {

// Writes a 20 by 10 picture of one colour and returns its full path. The colour is what sets
// contents apart: a different one gives a file with different bytes.
QString picture(TempTree &tree, const QString &relative, QColor colour, const char *format = "PNG")
{
    QImage img(20, 10, QImage::Format_RGB32);
    img.fill(colour);
    // QImage::save does not create folders, so the picture's own has to exist first.
    tree.mkdir(paths::extractFilePath(relative));
    EXPECT_TRUE(img.save(tree.path(relative), format));
    return tree.path(relative);
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as no bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Lists the entries that hold picture copies. The index has an entry of its own that is not among
// them, so the size of the list is the number of distinct contents kept.
QStringList copies(const QString &container)
{
    QStringList out;
    for (const QString &name : ZipArchive(container, ZipArchive::Mode::Read).names())
        if (name.startsWith(QLatin1String(keptpictures::kPrefix)))
            out << name;
    return out;
}

QByteArray entry(const QString &container, const QString &name)
{
    return ZipArchive(container, ZipArchive::Mode::Read).read(name);
}

// Leaves a saved poster at path without having kept a picture; a test calls keep() and saves again
// if it wants copies.
void makePoster(TMuralisFile &poster, const QString &path, const QString &html)
{
    poster.LoadFromTemplate(nv::test::dataPath(QStringLiteral("poster/template/vertical.mut")), path);
    poster.HtmlEditor = html;
    poster.Save();
}

} // namespace

TEST(KeptPictures, EveryShownPictureIsKeptOncePerContentAndOnlyWhileShown)
{
    TempTree tree;
    const QString a = picture(tree, QStringLiteral("fotos/a & b.png"), Qt::red);
    const QString same = tree.path(QStringLiteral("fotos/copia.png"));
    // The same bytes under a second name, to show that copies go by content and not by path.
    ASSERT_TRUE(QFile::copy(a, same));
    const QString back = picture(tree, QStringLiteral("fondos/papel.jpg"), Qt::blue, "JPG");
    // Named .png but holding plain text, so a check of the extension alone would let it in.
    const QString text = tree.write(QStringLiteral("fotos/notas.png"), "no es una imagen");
    // In the markup an & in an attribute is written &amp;. The list of shown pictures must give
    // back the plain path, or the file would not be found.
    const QString escapedA = QString(a).replace(u'&', QStringLiteral("&amp;"));
    const QString html =
        QStringLiteral("<html><body background=\"%1\"><img src=\"%2\"><p>x</p><img src='%2'><img src=\"%3\">"
                       "<img src=\"%4\"><img src=\"http://ejemplo.org/x.png\"><img src=\"data:image/png;base64,AA\">"
                       "<!-- <img src=\"/comentario.png\"> --><img src=\"imagenes/relativa.png\"></body></html>")
            .arg(back, escapedA, same, text);
    // Document order, with the picture shown twice listed once. Web and data addresses, the one
    // inside a comment and the relative one are left out. The text file is listed, as only the
    // address counts at this point.
    EXPECT_EQ(ShownPictures(html), (QStringList{back, a, same, text}));

    const QString file = tree.path(QStringLiteral("poster.muf"));
    TMuralisFile poster;
    makePoster(poster, file, html);
    // A poster from elsewhere may name any picture of this machine: saving copies in none it names.
    EXPECT_TRUE(copies(file).isEmpty());
    // Put in the poster here, they are kept; two files of one content share a copy; what is no
    // picture is never kept.
    for (const QString &p : {a, same, back})
        ASSERT_TRUE(keptpictures::keep(poster, p)) << qPrintable(p);
    EXPECT_FALSE(keptpictures::keep(poster, text));
    poster.Save();
    QStringList kept = copies(file);
    // Three paths but two contents: the two red files share one copy and the blue background has
    // the other.
    ASSERT_EQ(kept.size(), 2);
    const QString index = QString::fromUtf8(entry(file, QLatin1String(keptpictures::kIndex)));
    // The index has one line for each path, so it holds three although there are two copies.
    EXPECT_EQ(index.count(u'\n'), 3) << index.toStdString();
    EXPECT_TRUE(index.contains(a) && index.contains(same) && index.contains(back));
    EXPECT_FALSE(index.contains(QStringLiteral("notas")));

    // Saving again changes nothing; a gone file's copy stays while the poster shows it.
    poster.Save();
    EXPECT_EQ(copies(file), kept);
    ASSERT_TRUE(QFile::remove(a) && QFile::remove(same));
    poster.Save();
    // The red copy can no longer be made anew, as both its files are deleted; saving has to carry
    // over the one in the container.
    EXPECT_EQ(copies(file).size(), 2);

    // A picture no longer shown loses its copy; a poster without pictures keeps none.
    poster.HtmlEditor = QStringLiteral("<html><body background=\"%1\"></body></html>").arg(back);
    poster.Save();
    kept = copies(file);
    ASSERT_EQ(kept.size(), 1);
    // The copy is the file byte for byte, not the picture encoded again.
    EXPECT_EQ(entry(file, kept.first()), fileBytes(back));
    poster.HtmlEditor = QStringLiteral("<html><body></body></html>");
    poster.Save();
    EXPECT_TRUE(copies(file).isEmpty());
    // With the last copy gone the index goes too, instead of staying behind empty.
    EXPECT_FALSE(ZipArchive(file, ZipArchive::Mode::Read).contains(QLatin1String(keptpictures::kIndex)));
}

TEST(KeptPictures, AMovedPosterShowsItsCopiesAndNamesWhatItHasNot)
{
    TempTree tree;
    const QString photo = picture(tree, QStringLiteral("fotos/foto.png"), Qt::green);
    const QString photoBytes = QString::fromLatin1(fileBytes(photo).toHex());
    // The three pictures meet three fates: one is kept, one never existed and one is in the
    // container only as an added file.
    const QString html = QStringLiteral("<html><body><img src=\"%1\"><img src=\"/no/existe/perdida.jpg\">"
                                        "<img src=\"%2\"></body></html>")
                             .arg(photo, tree.path(QStringLiteral("Usuario/77.png")));
    const QString chart = picture(tree, QStringLiteral("graficos/77.png"), Qt::magenta);
    tree.mkdir(QStringLiteral("Usuario"));
    ASSERT_TRUE(QFile::copy(chart, tree.path(QStringLiteral("Usuario/77.png"))));
    const QString file = tree.path(QStringLiteral("poster.muf"));
    {
        TMuralisFile poster;
        makePoster(poster, file, html);
        ASSERT_TRUE(keptpictures::keep(poster, photo));
        ASSERT_TRUE(poster.AddFile(chart)); // a chart's picture, under its own name
    }
    // Nothing gone: nothing read out.
    {
        TMuralisFile poster;
        poster.LoadFromFile(file);
        const TKeptPictures kept(poster);
        // While the original is on disk it is used as it is, so no copy is offered and the page
        // comes back unchanged.
        EXPECT_TRUE(kept.copyFor(photo).isEmpty());
        EXPECT_EQ(kept.withCopies(html), html);
        // Missing pictures are reported by file name alone, without their folder.
        EXPECT_EQ(kept.missing(), QStringList(QStringLiteral("perdida.jpg")));
    }
    // Tidied into another folder, the pictures' files gone.
    const QString moved = tree.path(QStringLiteral("otra/poster.muf"));
    tree.mkdir(QStringLiteral("otra"));
    ASSERT_TRUE(QFile::rename(file, moved));
    ASSERT_TRUE(QFile::remove(photo));
    ASSERT_TRUE(QDir(tree.path(QStringLiteral("Usuario"))).removeRecursively());
    TMuralisFile poster;
    poster.LoadFromFile(moved);
    // Built only now that the files are gone, because its answers depend on what is on disk.
    const TKeptPictures kept(poster);
    const QString copy = kept.copyFor(photo);
    ASSERT_FALSE(copy.isEmpty());
    // The copy read out bears the original's file name, not that of its entry in the container.
    EXPECT_EQ(QFileInfo(copy).fileName(), QStringLiteral("foto.png"));
    EXPECT_EQ(QString::fromLatin1(fileBytes(copy).toHex()), photoBytes);
    // keep() was never called for this path; the file added as 77.png is found by its name.
    EXPECT_EQ(fileBytes(kept.copyFor(tree.path(QStringLiteral("Usuario/77.png")))), fileBytes(chart));
    const QString shown = kept.withCopies(html);
    EXPECT_TRUE(shown.contains(QStringLiteral("src=\"%1\"").arg(copy)));
    // An address with neither file nor copy stays as it was.
    EXPECT_TRUE(shown.contains(QStringLiteral("src=\"/no/existe/perdida.jpg\"")));
    EXPECT_EQ(kept.missing(), QStringList(QStringLiteral("perdida.jpg")));

    // A copy that is no picture (a container made to look like one) is never read out.
    {
        // Overwrites the copies under their own names, so the index still leads to them and only
        // the contents are wrong.
        ZipArchive archive(moved, ZipArchive::Mode::Update);
        for (const QString &name : archive.names())
            if (name.startsWith(QLatin1String(keptpictures::kPrefix)))
                archive.add(name, QByteArray("#!/bin/sh\nnada\n"));
        // The archive must be closed before the poster is loaded from the same file below.
        archive.close();
    }
    TMuralisFile forged;
    forged.LoadFromFile(moved);
    EXPECT_TRUE(TKeptPictures(forged).copyFor(photo).isEmpty());
    // A rejected copy counts as none, so the photo is now named among the missing.
    EXPECT_TRUE(TKeptPictures(forged).missing().contains(QStringLiteral("foto.png")));
}

TEST(KeptPictures, APosterFromAnotherInstallationFindsItsCopiesUnderTheNewPaths)
{
    TempTree tree;
    // Gives the new installation the template that the poster names, under the same relative path
    // as in the old one.
    tree.write(QStringLiteral("aqui/TEMAS/VERTICAL/Clasico/Clasico.mut"), "[GENERAL]\r\n");
    const QString old = tree.path(QStringLiteral("alli")) + u'/';
    const QString photo = picture(tree, QStringLiteral("alli/Usuario/foto.png"), Qt::yellow);
    const QString file = tree.path(QStringLiteral("poster.muf"));
    {
        TMuralisFile poster;
        poster.LoadFromTemplate(nv::test::dataPath(QStringLiteral("poster/template/vertical.mut")), file);
        // The template path shows which installation the poster came from: relocation can tell the
        // old root, alli, from the part TEMAS/VERTICAL/Clasico that both share.
        poster.Settings.setTemplatePath(old + QStringLiteral("TEMAS/VERTICAL/Clasico/"));
        poster.HtmlEditor = QStringLiteral("<html><body><img src=\"%1\"></body></html>").arg(photo);
        ASSERT_TRUE(keptpictures::keep(poster, photo));
        poster.Save();
    }
    // The old installation goes completely, photo included, so only the copy in the container is
    // left.
    ASSERT_TRUE(QDir(tree.path(QStringLiteral("alli"))).removeRecursively());
    TMuralisFile poster;
    poster.LoadFromFile(file);
    const QString here = tree.path(QStringLiteral("aqui")) + u'/';
    // From here the page names aqui/Usuario/foto.png, a file that was never there, while the index
    // on disk still speaks of alli.
    ASSERT_TRUE(poster.RelocateToInstallation(here));
    const TKeptPictures kept(poster);
    EXPECT_TRUE(kept.missing().isEmpty());
    // The copy must be found by the new path, so the kept paths have to move together with those
    // in the page.
    EXPECT_FALSE(kept.copyFor(here + QStringLiteral("Usuario/foto.png")).isEmpty());
    // The crash copy, written before any save here, keeps it too.
    {
        TRecovery recovery(tree.path(QStringLiteral("recuperar")));
        // The page's markup is passed beside the poster, and the picture copy has to be carried
        // over from the poster's own container.
        ASSERT_TRUE(recovery.write(poster, poster.HtmlEditor));
        EXPECT_EQ(copies(recovery.copyPath()).size(), 1);
        recovery.discard();
    }
    // Saved here, the copy stays under the new path.
    poster.Save();
    EXPECT_EQ(copies(file).size(), 1);
    // Saving rewrites the index with the new root, so the next load needs no relocation to match
    // paths and copies.
    EXPECT_TRUE(QString::fromUtf8(entry(file, QLatin1String(keptpictures::kIndex))).contains(here));
}
