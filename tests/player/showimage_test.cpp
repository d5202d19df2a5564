#include "common/platform/error.h"
#include "common/widgets/nvbutton.h"
#include "common/widgets/nvpanel.h"
#include "player/viewers/showimage.h"
#include "tests/support/fixtures.h"
#include "tests/support/scriptedprompts.h"

#include <QApplication>
#include <QImage>
#include <QPdfDocument>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace nv;
using namespace nv::player;
using nv::test::ScopedEnv;
using nv::test::TempTree;

namespace {

QString picture(const TempTree &tree, const QString &name, QSize size, const char *format = "JPG")
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(QColor(30, 120, 200));
    const QString path = tree.path(name);
    img.save(path, format);
    return path;
}

// The viewer as the screen shows it: a viewport of 1024 x 724 above the 44-pixel bar.
std::unique_ptr<TdlgShowImage> viewer(const QString &path)
{
    auto dlg = std::make_unique<TdlgShowImage>();
    dlg->resize(1024, 768);
    dlg->show();
    dlg->load(path, QStringLiteral("Pie de foto"));
    return dlg;
}

} // namespace

TEST(ShowImage, FittingAndDoubleSize)
{
    TempTree tree;
    const struct
    {
        QSize picture;
        QRect fitted;  // in the viewport
        QSize zoomed;
    } cases[] = {
        {{400, 300}, {312, 212, 400, 300}, {800, 600}},   // smaller: its own size, centred
        {{2000, 1500}, {29, 0, 965, 724}, {4000, 3000}},  // larger: shrunk, proportions kept
        {{3000, 500}, {0, 277, 1024, 170}, {6000, 1000}}, // wide
    };
    for (const auto &c : cases) {
        auto dlg = viewer(picture(tree, QStringLiteral("p.jpg"), c.picture));
        ASSERT_EQ(dlg->Scroll->viewport()->size(), QSize(1024, 724));
        EXPECT_EQ(dlg->Imagen->target(), c.fitted) << c.picture.width();
        EXPECT_FALSE(dlg->texto->isVisible());
        dlg->btnCompletaClick();
        EXPECT_TRUE(dlg->zoomed());
        EXPECT_TRUE(dlg->btnZoom->Down());
        EXPECT_EQ(dlg->btnZoom->toolTip(), QStringLiteral(u"Reduce la imagen a su tamaño"));
        EXPECT_EQ(dlg->Imagen->target().size(), c.zoomed);
        // Scroll bars where the doubled picture is larger than the viewport.
        EXPECT_EQ(dlg->Scroll->horizontalScrollBar()->maximum() > 0, c.zoomed.width() > 1024) << c.picture.width();
        // The zoom survives a resize of the window; the bar stays along its bottom.
        dlg->resize(900, 700);
        EXPECT_EQ(dlg->Imagen->target().size(), c.zoomed);
        EXPECT_EQ(dlg->Panel3->geometry(), QRect(0, 656, 900, 44));
        dlg->resize(1024, 768);
        dlg->btnCompletaClick();
        EXPECT_FALSE(dlg->btnZoom->Down());
        EXPECT_EQ(dlg->btnZoom->toolTip(), QStringLiteral(u"Amplia la imagen al doble de su tamaño"));
        EXPECT_EQ(dlg->Imagen->target(), c.fitted);
    }
}

TEST(ShowImage, PrintArithmetic)
{
    const struct
    {
        QSize bitmap, page;
        QRect drawn;
    } cases[] = {
        {{2000, 1000}, {4800, 6000}, {100, 100, 4700, 2300}}, // landscape: by width, v = 240
        {{1000, 2000}, {4800, 6000}, {100, 100, 2900, 5900}}, // portrait: by height, v = 300
        {{3, 7}, {4961, 7016}, {100, 100, -100 + 3 * 100228 / 100, -100 + 7 * 100228 / 100}},
        {{40000, 30000}, {4961, 7016}, {100, 100, 4800 - 100, 3600 - 100}}, // 64-bit products
    };
    for (const auto &c : cases)
        EXPECT_EQ(TdlgShowImage::printRect(c.bitmap, c.page), c.drawn) << c.bitmap.width() << "x" << c.bitmap.height();
}

TEST(ShowImage, PrintsCopiesAndSavesTheSameBytes)
{
    TempTree tree;
    // A path with two commas: the dialog offers pages 1 to 3.
    const QString path = picture(tree, QStringLiteral("uno,dos,tres.jpg"), QSize(200, 100));
    auto dlg = viewer(path);
    QWidget notice;
    dlg->printingNotice = &notice;
    nv::test::ScriptedPrompts prompts;
    dlg->prompts = &prompts;
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(tree.path(QStringLiteral("imagen.pdf")));
    printer->setPrintRange(QPrinter::PageRange);
    printer->setFromTo(1, 1);
    printer->setCopyCount(2);
    prompts.answerPrinter(printer);
    dlg->btnImprimirClick();
    ASSERT_EQ(prompts.printers.size(), 1);
    EXPECT_EQ(prompts.printers.first().minPage, 1);
    EXPECT_EQ(prompts.printers.first().maxPage, 3);
    EXPECT_FALSE(notice.isVisible());
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(tree.path(QStringLiteral("imagen.pdf"))), QPdfDocument::Error::None);
    EXPECT_EQ(pdf.pageCount(), 2); // two copies, each on its own page

    // Saving: the dialog proposes the file's name in the user's pictures folder (never the
    // book's, read-only on a disc), then in the folder last used; the copy is the picture's own bytes.
    TempTree home;
    home.write(QStringLiteral("config/user-dirs.dirs"), "XDG_PICTURES_DIR=\"" + home.mkdir(QStringLiteral("Imagenes")).toUtf8() + "\"\n");
    ScopedEnv config("XDG_CONFIG_HOME", home.path(QStringLiteral("config")));
    const QString copy = tree.path(QStringLiteral("guardadas/copia.jpg"));
    prompts.answerFile(copy).answerFile(copy);
    tree.mkdir(QStringLiteral("guardadas"));
    dlg->NVButton1Click();
    EXPECT_EQ(prompts.files.last().proposed, home.path(QStringLiteral("Imagenes/uno,dos,tres.jpg")));
    EXPECT_EQ(tree.read(QStringLiteral("guardadas/copia.jpg")), tree.read(QStringLiteral("uno,dos,tres.jpg")));
    dlg->NVButton1Click();
    EXPECT_EQ(prompts.files.last().proposed, tree.path(QStringLiteral("guardadas/uno,dos,tres.jpg")));
    // A PNG stays PNG whatever the name chosen.
    auto png = viewer(picture(tree, QStringLiteral("dibujo.png"), QSize(50, 50), "PNG"));
    png->prompts = &prompts;
    prompts.answerFile(tree.path(QStringLiteral("dibujo.jpg")));
    png->NVButton1Click();
    EXPECT_TRUE(tree.read(QStringLiteral("dibujo.jpg")).startsWith("\x89PNG"));
    // Cancelled dialogs do nothing.
    prompts.answerFile(QString()).answerPrinter(nullptr);
    dlg->NVButton1Click();
    dlg->btnImprimirClick();
}

TEST(ShowImage, AnUnreadablePictureShowsNoWindow)
{
    TempTree tree;
    tree.write(QStringLiteral("roto.jpg"), "no es una imagen");
    for (const QString &path : {tree.path(QStringLiteral("roto.jpg")), tree.path(QStringLiteral("falta.jpg"))}) {
        EXPECT_THROW(MostrarImagen(path, QString()), Error);
        for (QWidget *w : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<TdlgShowImage *>(w) && w->isVisible());
        EXPECT_FALSE(QApplication::overrideCursor());
    }
}
