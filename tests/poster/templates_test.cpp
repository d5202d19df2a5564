/*
 * Checks the text and file functions behind poster templates: expanding tags, writing the rendered
 * page, redirecting picture sources and choosing style sheets. Expected results are written out in
 * full, so the tables also show which input is left alone. Tests that touch the disk build their
 * own temporary tree, and some pass paths with backslashes or other letter case that must still
 * find the files.
 */
#include "poster/core/globals.h"
#include "poster/core/templates.h"
#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

using namespace nv::poster;
using nv::test::TempTree;

TEST(Templates, TagsExpandWithoutRegardToCase)
{
    // The values go by position: style sheet, title, authors, template folder. The title carries
    // markup, which must reach the page unescaped.
    const TemplateValues v{QStringLiteral("C:\\M\\e.css"), QStringLiteral("Un <b>título</b>"),
                           QStringLiteral("A. Pérez"), QStringLiteral("C:\\M\\T\\")};
    // Known tags give their value and ignore parameters; well-formed unknown ones vanish. Names
    // match whole: in the sixth row MUF_TITULOX is unknown and leaves two spaces, while "<# b",
    // "<#>" and the unclosed "<#MUF_CSS" stay as text.
    const struct
    {
        const char *page, *expanded;
    } cases[] = {
        {"<#MUF_TITULO>|<#muf_titulo>", "Un <b>título</b>|Un <b>título</b>"},
        {"<link href=\"<#MUF_CSS>\">", "<link href=\"C:\\M\\e.css\">"},
        {"<img src=\"<#Muf_Path>a.jpg\">", "<img src=\"C:\\M\\T\\a.jpg\">"},
        {"[<#MUF_AUTORES param=1 otro=\"x\">]", "[A. Pérez]"},
        {"[<#NADA>][<#nada con parametros>]", "[][]"},
        {"a <# b <#> c <#MUF_TITULOX> <#MUF_CSS", "a <# b <#> c  <#MUF_CSS"},
        {"[<#MUF-CSS>][<#tag.x y>][<#MUF_CSS/>]", "[][][]"},
        {"sin etiquetas < > #", "sin etiquetas < > #"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExpandTemplateTags(QString::fromUtf8(c.page), v), QString::fromUtf8(c.expanded)) << c.page;
}

TEST(Templates, RenderWritesCrLfLinesInWindows1252)
{
    TempTree tree;
    // The test makes no TEMP folder itself, so writing the page has to create it.
    const QString work = tree.path() + QStringLiteral("\\TEMP\\~muf.htm");
    const QString text = RenderTemplate(QStringLiteral("<p><#MUF_TITULO></p>\n<p>€ Ω</p>\r\nfin\n"),
                                        {QString(), QStringLiteral(u"Año"), QString(), QString()}, work);
    // The returned text keeps its Unicode characters and has CR LF between lines, but none after
    // the last one.
    EXPECT_EQ(text, QStringLiteral(u"<p>Año</p>\r\n<p>€ Ω</p>\r\nfin"));
    // The file does end in CR LF. In Windows-1252 ñ is F1 and € is 80; Ω has no place there, so it
    // is written as the numeric reference &#937;.
    EXPECT_EQ(tree.read(QStringLiteral("TEMP/~muf.htm")), QByteArray("<p>A\xF1o</p>\r\n<p>\x80 &#937;</p>\r\nfin\r\n"));
    // Rewritten each time.
    RenderTemplate(QStringLiteral("x"), {}, work);
    // Three bytes remain, so the longer page before it was replaced and not partly overwritten.
    EXPECT_EQ(tree.read(QStringLiteral("TEMP/~muf.htm")), QByteArray("x\r\n"));
}

TEST(Templates, FixSourcesPointsPicturesIntoTheTemplateFolder)
{
    const QString html = QStringLiteral("<img src=\"logo.gif\"><IMG SRC=\"foto.jpg\"><img src=\"logo.gif\">");
    // A source is reduced to its file name and matched in any letter case, and the list's spelling
    // wins: foto.jpg becomes FOTO.JPG. Although logo.gif is listed twice, its path must not get
    // the folder twice.
    const QString fixed = FixTemplateSources(
        html, {QStringLiteral("logo.gif"), QStringLiteral("C:\\viejo\\FOTO.JPG"), QStringLiteral("file:logo.gif")},
        QStringLiteral("/m/TEMAS/V/azul\\"));
    EXPECT_EQ(fixed, QStringLiteral("<img SRC=\"/m/TEMAS/V/azul\\logo.gif\"><IMG SRC=\"/m/TEMAS/V/azul\\FOTO.JPG\">"
                                    "<img SRC=\"/m/TEMAS/V/azul\\logo.gif\">"));
}

TEST(Templates, StyleListAndStyleSheets)
{
    TempTree tree;
    tree.write(QStringLiteral("Estilos/Verde.css"), "a");
    tree.write(QStringLiteral("Estilos/notas.txt"), "b");
    tree.write(QStringLiteral("Estilos/Azul marino.css"), "c");
    tree.write(QStringLiteral("Estilos/2024 congreso.css"), "d");
    tree.write(QStringLiteral(u"Estilos/Ámbar.css"), "e");
    tree.mkdir(QStringLiteral("Estilos/carpeta"));
    // The original style comes first, outside the sorting. The rest go in language order, ignoring
    // case, so Ámbar stands before Azul marino; extensions are dropped.
    EXPECT_EQ(StyleNames(tree.path() + QStringLiteral("\\ESTILOS\\")),
              QStringList({QStringLiteral("<Original de plantilla>"), QStringLiteral("2024 congreso"),
                           QStringLiteral(u"Ámbar"), QStringLiteral("Azul marino"), QStringLiteral("carpeta"),
                           QStringLiteral("notas"), QStringLiteral("Verde")}));
    EXPECT_EQ(StyleNames(tree.path() + QStringLiteral("/nada/")), QStringList(QStringLiteral("<Original de plantilla>")));
    EXPECT_EQ(StyleSheetFor(3, QStringLiteral("notas"), QStringLiteral("/m\\"), QStringLiteral("/t/e.css")),
              QStringLiteral("/m\\ESTILOS\\notas.css"));
    EXPECT_EQ(StyleSheetFor(0, QStringLiteral("<Original de plantilla>"), QStringLiteral("/m\\"), QStringLiteral("/t/e.css")),
              QStringLiteral("/t/e.css"));
    // Only the first occurrence changes; a missing one changes nothing.
    EXPECT_EQ(ReplaceStyleSheet(QStringLiteral("<link href=\"/T/E.CSS\"><link href=\"/t/e.css\">"),
                                QStringLiteral("/t/e.css"), QStringLiteral("/m/v.css")),
              QStringLiteral("<link href=\"/m/v.css\"><link href=\"/t/e.css\">"));
    EXPECT_EQ(ReplaceStyleSheet(QStringLiteral("<p>"), QStringLiteral("/t/e.css"), QStringLiteral("/m/v.css")),
              QStringLiteral("<p>"));
}

TEST(Templates, ListedPictures)
{
    for (const char *yes : {"a.jpg", "B.JPG", "c.jpeg", "d.GIF", "e.bmp", "f.ico", "g.wmf", "h.EMF"})
        EXPECT_TRUE(IsListedPicture(QString::fromLatin1(yes))) << yes;
    // Only the last extension counts, so "c.jpg.txt" is not a picture.
    for (const char *no : {"a.png", "b", "c.jpg.txt", "d.tiff"})
        EXPECT_FALSE(IsListedPicture(QString::fromLatin1(no))) << no;
}
