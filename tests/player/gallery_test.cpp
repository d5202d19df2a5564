/*
 * Runs the gallery screen against a small book in a temporary folder and checks paging, opening
 * pictures, the term index and poor input. The fixture writes the list files and pictures first;
 * the screen is then built from its context and reads them, so a test that alters a file does so
 * before building the screen. Clicks, keys and direct handler calls drive it, and its results come
 * back through callbacks the tests fill in, or as screen codes kept in the fixture. A cell's tag
 * tells which picture it holds, with -1 for none.
 */
#include "common/platform/error.h"
#include "common/widgets/nvbutton.h"
#include "common/widgets/nvpanel.h"
#include "player/screens/gallery.h"
#include "player/viewers/virtuallist.h"
#include "tests/support/fixtures.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <QAccessible>

#include <gtest/gtest.h>

using namespace nv;
using namespace nv::player;
using nv::test::TempTree;

namespace {

// Three topics: HUE with 20 pictures (its lines say "hue"), VAS with 5, NER with 5: 30 lines.
// Each line carries a term and a definition; the pictures of NER have no thumbnails.
struct Gallery
{
    TempTree tree;
    TPlayerState state;
    QList<int> screens;
    // Declaration order matters: targets takes state, and ctx takes both, so each has to be built
    // after what it uses. The callbacks capture this, so a Gallery must not be copied.
    CommandTargets targets{state, [this](bool, int, int code) { screens << code; }, {}, {}};
    ScreenContext ctx{state, targets, [this](bool, int, int code) { screens << code; }, [] {}};

    explicit Gallery(int hue = 20)
    {
        tree.write(QStringLiteral("DAT/GAL/TEMAS.NVT"), "<b>Huesos</b> del cuerpo#HUE\r\nVasos#VAS\r\nNervios#NER\r\n");
        QByteArray lines;
        QImage thumb(80, 60, QImage::Format_RGB32);
        thumb.fill(Qt::darkGreen);
        const auto add = [&](const char *code, const QString &folder, int n, bool thumbs) {
            for (int i = 1; i <= n; ++i) {
                const QByteArray name = QByteArray(code).toLower() + QByteArray::number(i).rightJustified(2, '0');
                // For code hue and i = 3 the line is: hue, tab, hue03, tab, #Término hue03
                // @Definición de hue03 con pulmón@segunda línea#hue03. Accented letters are single
                // bytes, not UTF-8. The spaces around name and term have to be trimmed by the
                // reader, as the tests expect them gone. The first @ ends the term; the second
                // becomes a line break in the definition.
                lines += QByteArray(code) + "\t " + name + " \t#T\xE9rmino " + name + " @Definici\xF3n de " + name +
                         (i == 3 ? " con pulm\xF3n@segunda l\xEDnea" : "") + "#" + name + "\r\n";
                if (thumbs) {
                    thumb.save(tree.path(QStringLiteral("DAT/GAL/%1/THUMBS/").arg(folder)) + QString::fromLatin1(name) + QStringLiteral(".jpg"));
                    thumb.save(tree.path(QStringLiteral("DAT/GAL/%1/").arg(folder)) + QString::fromLatin1(name) + QStringLiteral(".JPG"));
                }
            }
        };
        // The folders come before the calls of add: QImage::save creates none and would just
        // return false.
        for (const char *folder : {"HUE", "VAS"})
            tree.mkdir(QStringLiteral("DAT/GAL/%1/THUMBS").arg(QLatin1String(folder)));
        add("hue", QStringLiteral("HUE"), hue, true);
        add("VAS", QStringLiteral("VAS"), 5, true);
        add("NER", QStringLiteral("NER"), 5, false);
        tree.write(QStringLiteral("DAT/GAL/GALERIA.NVT"), lines);
        state.contentFolder = tree.folder();
    }
};

QList<int> tags(const TformGaleria &g)
{
    QList<int> out;
    for (const QLabel *t : g.imgGenPer)
        out << TformGaleria::tag(t);
    return out;
}

// Gives the tags expected on a page: range(12, 8) is 12 to 19 followed by four times -1, and
// range(24, 0) is twelve times -1.
QList<int> range(int from, int count, int total = 12)
{
    QList<int> out;
    for (int i = 0; i < total; ++i)
        out << (i < count ? from + i : -1);
    return out;
}

} // namespace

TEST(Gallery, OpensOnTheFirstTopic)
{
    Gallery gallery;
    TformGaleria g(nullptr, gallery.ctx);
    EXPECT_EQ(g.size(), QSize(800, 600));
    ASSERT_EQ(g.Temas->count(), 3);
    EXPECT_EQ(g.Temas->item(0)->text(), QStringLiteral("<b>Huesos</b> del cuerpo"));
    EXPECT_EQ(g.Temas->item(0)->data(Qt::AccessibleTextRole).toString(), QStringLiteral("Huesos del cuerpo")); // as heard
    EXPECT_EQ(g.Temas->currentRow(), 0);
    EXPECT_EQ(g.topic(), QStringLiteral("HUE")); // its lines say "hue"
    EXPECT_EQ(tags(g), range(0, 12));
    EXPECT_EQ(TformGaleria::hint(g.imgGenPer[0]), QStringLiteral("hue01"));
    EXPECT_FALSE(g.imgGenPer[0]->pixmap().isNull());
    EXPECT_EQ(g.imgGenPer[5]->geometry(), QRect(390, 220, 100, 100));
    // Counts the lines of the three topics together, 20 + 5 + 5, not those of the open topic.
    EXPECT_EQ(g.lblFiltro->text(), QStringLiteral("Encontrados: 30"));
    // 30 lines at 12 a page make the pages 0, 1 and 2; barraChange(1) in the next test therefore
    // goes to offset 12.
    EXPECT_EQ(g.barra->maximum(), 2);
    EXPECT_FALSE(g.pnlIndice->isVisible());
    EXPECT_FALSE(g.btnOpc1->isVisible());
    EXPECT_TRUE(g._fondo->Background().isNull()); // no PGALERIA.BMP: the navy stays
}

TEST(Gallery, Paging)
{
    Gallery gallery;
    TformGaleria g(nullptr, gallery.ctx);
    // 30 lines in all: 12 -> 24 -> 18 (30 - 12), back 6 -> 0.
    const struct
    {
        void (TformGaleria::*press)();
        int offset;
        QList<int> shown;
    } steps[] = {
        {&TformGaleria::btnOpc3Click, 12, range(12, 8)},
        {&TformGaleria::btnOpc3Click, 24, range(24, 0)}, // beyond the topic's pictures: empty
        {&TformGaleria::btnOpc3Click, 18, range(18, 2)},
        {&TformGaleria::btnOpc2Click, 6, range(6, 12)},
        {&TformGaleria::btnOpc2Click, 0, range(0, 12)},
        {&TformGaleria::btnOpc2Click, 0, range(0, 12)},
    };
    // The steps build on each other, since they press the buttons of one form. The offset is
    // limited by the 30 lines of the whole list, but the cells show the topic's 20 pictures, 0 to
    // 19: offset 18 leaves two of them.
    for (const auto &s : steps) {
        (g.*s.press)();
        EXPECT_EQ(g.offset(), s.offset);
        EXPECT_EQ(tags(g), s.shown) << s.offset;
    }
    g.barraChange(1);
    EXPECT_EQ(g.offset(), 12);

    // A topic of 5: places 6 to 12 empty; next shows an empty page. Without thumbnails: none.
    g.Temas->setCurrentRow(1);
    EXPECT_EQ(g.topic(), QStringLiteral("VAS"));
    // Changing the topic has to drop the offset of 12 left by the bar.
    EXPECT_EQ(g.offset(), 0);
    EXPECT_EQ(tags(g), range(0, 5));
    g.btnOpc3Click();
    EXPECT_EQ(tags(g), range(0, 0));
    g.Temas->setCurrentRow(2);
    EXPECT_EQ(tags(g), range(0, 0));

    // Fewer than 12 lines in all: next stays at 0.
    Gallery small(1);
    // The list is replaced before the form is built. With one line, 1 - 12 would be negative, so
    // the limit has to stop at 0.
    small.tree.write(QStringLiteral("DAT/GAL/GALERIA.NVT"), "HUE\thue01\t#uno@def#hue01\r\n");
    TformGaleria s(nullptr, small.ctx);
    s.btnOpc3Click();
    EXPECT_EQ(s.offset(), 0);
    EXPECT_EQ(tags(s), range(0, 1));
}

TEST(Gallery, ThumbnailsOpenTheFullPicture)
{
    Gallery gallery;
    gallery.tree.write(QStringLiteral("DAT/GAL/HUE/THUMBS/hue02.jpg"), QByteArray()); // exists, unreadable
    // hue03 keeps its thumbnail but loses its full picture, so the click on the third cell has to
    // open nothing.
    QFile::remove(gallery.tree.path(QStringLiteral("DAT/GAL/HUE/hue03.JPG")));
    TformGaleria g(nullptr, gallery.ctx);
    QStringList opened;
    g.mostrarImagen = [&](const QString &path) { opened << path; };
    for (int k : {0, 1, 2})
        QTest::mouseClick(g.imgGenPer[size_t(k)], Qt::LeftButton);
    g.Temas->setCurrentRow(2); // no thumbnails: nothing to click
    QTest::mouseClick(g.imgGenPer[0], Qt::LeftButton);
    // The second thumbnail is a file but no picture: its place is kept, the full picture opens.
    EXPECT_EQ(opened, QStringList({gallery.tree.folder() + QStringLiteral("DAT\\GAL\\HUE\\hue01.JPG"),
                                   gallery.tree.folder() + QStringLiteral("DAT\\GAL\\HUE\\hue02.JPG")}));
}

TEST(Gallery, ThumbnailsByKeyboardAndScreenReader)
{
    Gallery gallery;
    TformGaleria g(nullptr, gallery.ctx);
    QStringList opened;
    g.mostrarImagen = [&](const QString &path) { opened << path; };
    g.show();
    // hasFocus() is true only inside the active window, so the focus checks below depend on this.
    QApplication::setActiveWindow(&g);
    // Named by the picture; reached by Tab; Return opens it; the page keys turn the page.
    // Heard by its term, not its file name.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(g.imgGenPer[0])->text(QAccessible::Name), QStringLiteral(u"Término hue01"));
    g.imgGenPer[0]->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(g.imgGenPer[0]->hasFocus());
    QTest::keyClick(g.imgGenPer[0], Qt::Key_Tab);
    EXPECT_TRUE(g.imgGenPer[1]->hasFocus());
    // The key goes straight to the first cell, though the focus is on the second by now, so hue01
    // opens.
    QTest::keyClick(g.imgGenPer[0], Qt::Key_Return);
    EXPECT_EQ(opened, QStringList{gallery.tree.folder() + QStringLiteral("DAT\\GAL\\HUE\\hue01.JPG")});
    QTest::keyClick(g.imgGenPer[0], Qt::Key_PageDown);
    EXPECT_EQ(g.offset(), 12);
    QTest::keyClick(g.imgGenPer[0], Qt::Key_PageUp);
    EXPECT_EQ(g.offset(), 0);
    // An empty cell is passed over.
    g.Temas->setCurrentRow(2);
    EXPECT_EQ(g.imgGenPer[0]->focusPolicy(), Qt::NoFocus);
}

TEST(Gallery, TermIndex)
{
    Gallery gallery;
    TformGaleria g(nullptr, gallery.ctx);
    g.show();
    g.btnOpc1Click();
    EXPECT_TRUE(g.pnlIndice->isVisible());
    EXPECT_EQ(g.lista->Items(), 30);
    EXPECT_EQ(g.lista->List().first(), QStringLiteral(u"Término hue01"));

    // A word only in the definitions (any letter case a to z): the terms of those lines.
    g.edtBuscar->setText(QStringLiteral(u"PULMóN"));
    g.btnBuscarClick();
    EXPECT_EQ(g.lista->List(), QStringList({QStringLiteral(u"Término hue03"), QStringLiteral(u"Término vas03"),
                                            QStringLiteral(u"Término ner03")}));
    EXPECT_EQ(g.lblFiltro->text(), QStringLiteral("Encontrados: 3"));
    EXPECT_EQ(g.lista->ItemIndex(), 0);
    g.btnCompletaClick();
    EXPECT_TRUE(g.edtBuscar->text().isEmpty());
    EXPECT_EQ(g.lista->Items(), 30);
    EXPECT_EQ(g.lblFiltro->text(), QStringLiteral("Encontrados: 30"));

    // Keys hand over: Down in the field moves the list; a letter in the list goes to the field.
    g.edtBuscar->setFocus();
    QTest::keyClick(g.edtBuscar, Qt::Key_Down);
    QTest::keyClick(g.edtBuscar, Qt::Key_Down);
    // Two presses of Down lead from row 0 to row 2. The double click further down still uses that
    // row, which holds the third term, hue03.
    EXPECT_EQ(g.lista->ItemIndex(), 2);
    EXPECT_TRUE(g.edtBuscar->text().isEmpty());
    QTest::keyClick(g.lista->grid(), Qt::Key_V, Qt::NoModifier);
    EXPECT_EQ(g.edtBuscar->text(), QStringLiteral("v"));
    // A widget can't have the focus where the platform leaves the window inactive, so that case is
    // let through.
    EXPECT_TRUE(g.edtBuscar->hasFocus() || !g.isActiveWindow());

    // A double click on a term: its definition with line breaks, and its picture.
    QString term, definition, picture;
    g.mostrarDefinicion = [&](const QString &t, const QString &d, const QString &p) {
        term = t;
        definition = d;
        picture = p;
    };
    g.listaDblClick();
    EXPECT_EQ(term, QStringLiteral(u"Término hue03"));
    EXPECT_EQ(definition, QStringLiteral(u"Definición de hue03 con pulmón\nsegunda línea"));
    EXPECT_EQ(picture, gallery.tree.path(QStringLiteral("DAT/GAL/HUE/hue03.JPG")));

    g.NVButton2Click();
    EXPECT_FALSE(g.pnlIndice->isVisible());
}

TEST(Gallery, MissingOrEmptyLists)
{
    {
        Gallery gallery;
        QFile::remove(gallery.tree.path(QStringLiteral("DAT/GAL/TEMAS.NVT")));
        // The constructor reads the topic list, so a missing file surfaces here as an Error, while
        // the empty file below gives a screen without topics.
        EXPECT_THROW(TformGaleria(nullptr, gallery.ctx), Error);
    }
    Gallery gallery;
    gallery.tree.write(QStringLiteral("DAT/GAL/TEMAS.NVT"), "");
    TformGaleria g(nullptr, gallery.ctx);
    EXPECT_EQ(g.Temas->count(), 0);
    EXPECT_EQ(tags(g), range(0, 0));
    // GALERIA.NVT still has its 30 lines, but without a topic none of them may appear in the
    // cells.
    g.btnOpc3Click();
    EXPECT_EQ(tags(g), range(0, 0));
    g.btnVolverClick();
    // A single code is expected: building the screen and paging must not ask for another screen.
    EXPECT_EQ(gallery.screens, QList<int>{2});
}
