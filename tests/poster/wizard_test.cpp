/*
 * Drives the new-poster wizard through its real buttons, pages and slots against a throwaway
 * installation on disk, then checks its widgets, its chosen theme and the poster it makes. Each
 * wizard test first builds an Installation, which writes theme folders and points the global
 * application path at them, and only then a TdlgWizard, which finds its themes there. The pages
 * run from format (0) through themes (1) to title and authors (2), and moving forward to page 1 is
 * what fills the theme buttons. Finishing writes a container under Temp, so tests that share that
 * path must run one after another.
 */
#include "common/platform/error.h"
#include "common/widgets/nvbutton.h"
#include "poster/core/globals.h"
#include "poster/core/gui/wizard.h"
#include "poster/core/muralisfile.h"
#include "poster/core/ziparchive.h"
#include "tests/support/fixtures.h"

#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace nv;
using namespace nv::poster;
using nv::test::TempTree;

namespace {

// An installation with themes of both formats.
struct Installation
{
    // The application path points into this folder. The destructor body clears that path before
    // the members go, so the path does not outlive the folder.
    TempTree tree;
    explicit Installation(const QStringList &vertical, const QStringList &horizontal = {})
    {
        tree.mkdir(QStringLiteral("Temp"));
        for (const auto &[format, names] : {std::pair{QStringLiteral("VERTICAL"), vertical},
                                            std::pair{QStringLiteral("HORIZONTAL"), horizontal}})
            for (const QString &name : names)
                theme(format, name);
        // The path ends in a backslash, as the programs spell folders. It is set after the themes
        // are written, so whoever reads it finds the tree complete.
        setAppPath(tree.path() + u'\\');
    }
    ~Installation() { setAppPath(QString()); }
    // The tooltip checks expect the bare name and the caption check expects "Tema " plus the name,
    // so the two cannot be confused: "Beta" against "Tema Beta".
    void theme(const QString &format, const QString &name)
    {
        const QString dir = QStringLiteral("TEMAS/") + format + u'/' + name + u'/';
        tree.write(dir + name + QStringLiteral(".mut"),
                   "[GENERAL]\r\nversion=1.0\r\nplantilla=pagina.htm\r\ntitulo=Tema " + name.toUtf8() +
                       "\r\nthumb=vista.bmp\r\nestilo=estilo.css\r\nFormato=" +
                       (format == u"VERTICAL" ? "0" : "1") + "\r\n");
        // The theme's name opens the body, so a poster's HtmlTemplate shows which theme it was
        // made from.
        tree.write(dir + QStringLiteral("pagina.htm"), "<html><body>" + name.toUtf8() + "<#MUF_TITULO></body></html>");
        QImage thumb(60, 40, QImage::Format_RGB32);
        thumb.fill(Qt::darkCyan);
        // QImage::save creates no folders; the writes above have already made this one.
        thumb.save(tree.path(dir + QStringLiteral("vista.bmp")), "BMP");
    }
};

// Asks isHidden() and not isVisible(): a child of a window that was never shown is not visible,
// yet counts as hidden only when it was hidden itself. Tests that skip show() depend on this.
QStringList shownThemes(const TdlgWizard &w)
{
    QStringList out;
    for (const TNVButton *b : w.btnTema)
        if (!b->isHidden())
            out << b->toolTip();
    return out;
}

} // namespace

TEST(Wizard, TitleAndAuthorsBecomeHtml)
{
    // Only the first line break becomes <br>; later ones become CR LF, as "uno\ndos\ntres" shows.
    // Markup characters are escaped, while the <br> put in for the break stays a tag.
    const struct
    {
        const char *memo, *html;
    } cases[] = {
        {"Título del estudio clínico", "Título del estudio clínico"},
        {"Autor principal\nOtros autores", "Autor principal<br>Otros autores"},
        {"uno\ndos\ntres", "uno<br>dos\r\ntres"},
        {"p < 0,05 & \"n\"\nB", "p &lt; 0,05 &amp; &quot;n&quot;<br>B"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WizardHtml(QString::fromUtf8(c.memo)), QString::fromUtf8(c.html)) << c.memo;
}

TEST(Wizard, PagesButtonsAndThemes)
{
    // Declared before the wizard and therefore destroyed after it. In name order the vertical
    // themes end with Gamma, Theta, Zeta, so the last two find no place among the six shown.
    Installation inst({QStringLiteral("Alfa"), QStringLiteral("Beta"), QStringLiteral("Gamma"),
                       QStringLiteral("Delta"), QStringLiteral("Epsilon"), QStringLiteral("Zeta"),
                       QStringLiteral("Eta"), QStringLiteral("Theta")},
                      {QStringLiteral("Ancho")});
    TdlgWizard w;
    w.show();
    EXPECT_EQ(w.paginas->currentIndex(), 0);
    EXPECT_FALSE(w.btnAnterior->isEnabled());
    EXPECT_TRUE(w.btnSiguiente->isEnabled());
    EXPECT_FALSE(w.btnFinalizar->isEnabled());

    QTest::mouseClick(w.btnSiguiente, Qt::LeftButton);
    EXPECT_EQ(w.FormatFolder, QStringLiteral("VERTICAL"));
    // Eight themes show six, in name order; the first is down and chosen.
    EXPECT_EQ(shownThemes(w), QStringList({QStringLiteral("Alfa"), QStringLiteral("Beta"), QStringLiteral("Delta"),
                                           QStringLiteral("Epsilon"), QStringLiteral("Eta"), QStringLiteral("Gamma")}));
    EXPECT_TRUE(w.btnTema[0]->Down());
    EXPECT_EQ(w.ThemeName, QStringLiteral("Alfa"));
    EXPECT_EQ(w.btnTema[1]->Caption(), QStringLiteral("Tema Beta"));
    // Button 2 holds the third name in order, Delta, not the third name given above.
    QTest::mouseClick(w.btnTema[2], Qt::LeftButton);
    EXPECT_EQ(w.ThemeName, QStringLiteral("Delta"));
    EXPECT_TRUE(w.btnTema[2]->Down());
    EXPECT_FALSE(w.btnTema[0]->Down());

    // Back, the other format, forward: its themes, the first chosen again.
    QTest::mouseClick(w.btnAnterior, Qt::LeftButton);
    // Checking the button alone is enough here: FormatFolder is looked at only after the next step
    // forward.
    w.rdbHorizontal->setChecked(true);
    QTest::mouseClick(w.btnSiguiente, Qt::LeftButton);
    EXPECT_EQ(w.FormatFolder, QStringLiteral("HORIZONTAL"));
    EXPECT_EQ(shownThemes(w), QStringList(QStringLiteral("Ancho")));
    EXPECT_EQ(w.ThemeName, QStringLiteral("Ancho"));

    QTest::mouseClick(w.btnSiguiente, Qt::LeftButton);
    EXPECT_EQ(w.paginas->currentIndex(), 2);
    EXPECT_FALSE(w.btnSiguiente->isEnabled());
    EXPECT_TRUE(w.btnFinalizar->isEnabled());
}

TEST(Wizard, NoThemesNoWayOn)
{
    // With both lists empty, the tree holds only Temp; there is no TEMAS folder at all.
    Installation inst({});
    TdlgWizard w;
    // The slot is called directly, so the step is taken without the window being shown.
    w.btnSiguienteClick();
    EXPECT_EQ(shownThemes(w), QStringList());
    EXPECT_FALSE(w.btnSiguiente->isEnabled());
    EXPECT_TRUE(w.btnAnterior->isEnabled());
}

TEST(Wizard, AMissingPreviewStopsTheFilling)
{
    Installation inst({QStringLiteral("Alfa"), QStringLiteral("Beta"), QStringLiteral("Gamma")});
    // Beta is second in name order, so Alfa is filled before the error and Gamma, whose preview is
    // intact, is never reached.
    QFile::remove(inst.tree.path(QStringLiteral("TEMAS/VERTICAL/Beta/vista.bmp")));
    TdlgWizard w;
    EXPECT_THROW(w.btnSiguienteClick(), Error);
    EXPECT_EQ(shownThemes(w), QStringList(QStringLiteral("Alfa")));
}

TEST(Wizard, TheKeyboardGoesFromFieldToFieldAndReturnFinishes)
{
    Installation inst({QStringLiteral("Alfa")});
    TdlgWizard w;
    w.show();
    // A widget has the keyboard focus only in the active window, so without this the hasFocus()
    // checks below could not hold.
    QApplication::setActiveWindow(&w);
    w.setPage(1);
    // "Siguiente" by Return: the next page is named by its caption and has the keyboard.
    w.btnSiguiente->setFocus();
    // Window activation and focus can arrive through the event loop, hence the wait. ASSERT ends
    // the test here, since a key sent without focus would prove nothing.
    ASSERT_TRUE(nv::test::waitUntil([&] { return w.btnSiguiente->hasFocus(); }));
    QTest::keyClick(w.btnSiguiente, Qt::Key_Return);
    ASSERT_EQ(w.paginas->currentIndex(), 2);
    EXPECT_EQ(w.paginas->currentWidget()->accessibleName(), QStringLiteral(u"Introduzca el título del póster y autor o autores"));
    EXPECT_TRUE(w.memoTitulo->hasFocus());
    // Each box is named by its label; Tab leaves the title for the authors, typing no tab.
    EXPECT_EQ(w.memoTitulo->accessibleName(), QStringLiteral(u"Título del póster"));
    EXPECT_EQ(w.memoAutores->accessibleName(), QStringLiteral("Autor o autores"));
    w.memoTitulo->setFocus();
    ASSERT_TRUE(nv::test::waitUntil([&] { return w.memoTitulo->hasFocus(); }));
    // Compared after Tab, to show that the key moved the focus and left the text alone.
    const QString before = w.memoTitulo->toPlainText();
    QTest::keyClick(w.memoTitulo, Qt::Key_Tab);
    EXPECT_TRUE(w.memoAutores->hasFocus());
    EXPECT_EQ(w.memoTitulo->toPlainText(), before);
    // Return on "Finalizar" finishes, as Space does.
    EXPECT_TRUE(w.btnFinalizar->isDefault());
    w.btnFinalizar->setFocus();
    QTest::keyClick(w.btnFinalizar, Qt::Key_Return);
    EXPECT_NE(w.NewPoster, nullptr);
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

TEST(Wizard, FinishMakesTheUnnamedPosterOnceAndCancelLeavesNothing)
{
    Installation inst({QStringLiteral("Alfa"), QStringLiteral("Beta")});
    const QString container = inst.tree.path(QStringLiteral("Temp/~SinNombre.muf"));
    {
        // The wizard lives in its own block, so it is gone before the next one makes a poster at
        // the same path. Its fields are left as they come, which makes the checks below a test of
        // the default texts.
        TdlgWizard w;
        w.setPage(1);
        w.setPage(2);
        w.btnFinalizarClick();
        ASSERT_NE(w.NewPoster, nullptr);
        EXPECT_EQ(w.NewPoster->Titulo, QStringLiteral(u"Título del estudio clínico"));
        EXPECT_EQ(w.NewPoster->Autores, QStringLiteral("Autor principal<br>Otros autores"));
        EXPECT_EQ(w.result(), QDialog::Accepted);
    }
    {
        TdlgWizard w;
        w.show();
        w.setPage(1);
        // Theme 1 is Beta, not the one chosen by default, so the HtmlTemplate check proves that
        // the click counted.
        QTest::mouseClick(w.btnTema[1], Qt::LeftButton);
        w.setPage(2);
        // Three lines exercise both kinds of break on the way into the poster: the first becomes
        // <br>, the second CR LF, and "<" becomes &lt;.
        w.memoTitulo->setPlainText(QStringLiteral("p < 0,05\nsegunda\ntercera"));
        w.btnFinalizarClick();
        EXPECT_EQ(w.NewPoster->FileName(), inst.tree.path() + QStringLiteral("\\Temp\\~SinNombre.muf"));
        EXPECT_EQ(w.NewPoster->Titulo, QStringLiteral("p &lt; 0,05<br>segunda\r\ntercera"));
        EXPECT_TRUE(w.NewPoster->HtmlTemplate.startsWith(QStringLiteral("<html><body>Beta")));
    }
    // Two posters went to this path, yet one page is listed: the second container replaced the
    // first and was not added to it.
    EXPECT_EQ(ZipArchive(container, ZipArchive::Mode::Read).names(), QStringList(QStringLiteral("pagina.htm")));

    // Cancelled: nothing made, nothing returned.
    QFile::remove(container);
    // Queued before the call below, which blocks in the dialog's own event loop; the timer fires
    // inside that loop and presses Cancel.
    QTimer::singleShot(0, [] {
        if (auto *w = qobject_cast<TdlgWizard *>(QApplication::activeModalWidget()))
            w->btnCancelar->click();
    });
    EXPECT_EQ(RunNewPosterWizard(nullptr), nullptr);
    EXPECT_FALSE(QFile::exists(container));
}
