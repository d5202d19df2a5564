// The send dialog on a real X server without a window manager, where the toolkit places windows
// itself: what the offscreen tests cannot see.
#include "poster/core/globals.h"
#include "poster/core/muralisfile.h"
#include "poster/outputs/gui/sendposter.h"
#include "tests/support/fixtures.h"
#include "tests/support/scriptedprompts.h"

#include <QGuiApplication>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

using namespace nv::poster;
using nv::test::TempTree;

TEST(SendDialogOnX11, ACompileLeavesTheDialogWhereItIs)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    TempTree tree;
    tree.write(QStringLiteral("dat/mu.nvi"), "[GENERAL]\r\nNombre=Muralis 1.0\r\n\r\n[envio]\r\ntipo=0\r\n");
    tree.mkdir(QStringLiteral("Temp"));
    tree.mkdir(QStringLiteral("Usuario"));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(tree.path(QStringLiteral("Usuario/1001.png"))));
    setAppPath(tree.path() + u'\\');
    {
        TMuralisFile poster;
        poster.LoadFromTemplate(nv::test::dataPath(QStringLiteral("poster/template/vertical.mut")),
                                tree.path(QStringLiteral("Temp/MUF_ENVIO.ZIP")));
        poster.HtmlEditor = QStringLiteral("<html><body><p>Hola</p><img src=\"%1\"></body></html>")
                                .arg(tree.path() + QStringLiteral("\\Usuario\\1001.png"));
        poster.Save();
    }

    // As the editor opens it: over its main window, placed by the toolkit.
    QWidget window;
    window.setGeometry(QGuiApplication::primaryScreen()->geometry());
    window.show();
    nv::test::ScriptedPrompts prompts;
    prompts.answerAlways(QStringLiteral(u"Sí"));
    TdlgEnvioPoster dialog(&window);
    dialog.prompts = &prompts;
    dialog.show();
    ASSERT_TRUE(nv::test::waitUntil([&] { return dialog.windowHandle() && dialog.windowHandle()->isExposed(); }));
    const QPoint placed = dialog.pos();
    ASSERT_NE(placed, QPoint(0, 0));
    const WId before = dialog.winId();
    dialog.setPage(2);
    dialog.btnCompilarClick();
    ASSERT_TRUE(dialog.btnGuardar->isEnabled()); // compiled
    // What the compile made the toolkit do to the window is done once its posted events are.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(dialog.winId(), before); // the same window, not one made anew
    EXPECT_EQ(dialog.pos(), placed);
    setAppPath(QString());
}
