/*
 * Exercises panels, labels and program icons without showing a window, by painting each widget
 * into an image and reading single pixels back. The shared helper fills the image with an odd
 * colour first, so a pixel the widget never touched can be told from one it painted. Sizes are
 * small and fixed, so a probed coordinate names one exact ring of a border or the first pixel past
 * an edge. Signals are checked with events sent straight to the widget, and the text placement
 * arithmetic is checked with no widget at all.
 */
#include "common/widgets/nvpanel.h"
#include "common/widgets/syscolors.h"
#include "common/widgets/programicon.h"

#include <QFont>
#include <QApplication>
#include <QEnterEvent>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace nv;

namespace {
// What a widget paints over a sentinel colour (white where it paints nothing).
QImage renderOver(QWidget &w, QColor sentinel = QColor(1, 2, 3))
{
    QImage img(w.size(), QImage::Format_RGB32);
    img.fill(sentinel);
    // Empty flags leave out DrawWindowBackground and DrawChildren, which render() uses by default.
    // With the background drawn, the palette colour would replace the sentinel and no test could
    // see what stayed unpainted.
    w.render(&img, QPoint(), QRegion(), QWidget::RenderFlags());
    return img;
}
} // namespace

TEST(Panel, SmallBackgroundLeavesTheRestUnpainted)
{
    TNVPanel panel;
    panel.resize(40, 30);
    // Without a bevel the outermost pixels belong to the background, so (0, 0) can be probed. The
    // 10 by 10 picture covers 0 to 9, which makes (10, 10) the first pixel beyond it.
    panel.BevelOuter = bvNone;
    QImage bg(10, 10, QImage::Format_RGB32);
    bg.fill(Qt::blue);
    panel.setBackground(QPixmap::fromImage(bg));
    const QImage img = renderOver(panel);
    EXPECT_EQ(img.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(img.pixelColor(9, 9), QColor(Qt::blue));
    EXPECT_EQ(img.pixelColor(10, 10), QColor(1, 2, 3));
    EXPECT_EQ(img.pixelColor(39, 29), QColor(1, 2, 3));
}

TEST(Panel, BevelsFrameInteriorAndCaption)
{
    TNVPanel panel;
    panel.resize(40, 30);
    panel.BevelOuter = bvRaised;
    panel.Frame = true;
    panel.FrameColor = Qt::green;
    // From the left, column 0 is the outer bevel, 1 and 2 the frame, 3 the inner bevel, and the
    // interior follows. The right side mirrors this from 39 down to 36. The content margins
    // asserted below equal this width alone and leave the bevels out.
    panel.setFrameWidth(2);
    panel.BevelInner = bvLowered;
    panel.InteriorColor = Qt::yellow;
    const QImage img = renderOver(panel);
    EXPECT_EQ(img.pixelColor(0, 10), syscolors::BtnHighlight); // outer raised
    EXPECT_EQ(img.pixelColor(39, 10), syscolors::BtnShadow);
    EXPECT_EQ(img.pixelColor(1, 10), QColor(Qt::green));
    EXPECT_EQ(img.pixelColor(2, 10), QColor(Qt::green));
    EXPECT_EQ(img.pixelColor(3, 10), syscolors::BtnShadow); // inner lowered
    EXPECT_EQ(img.pixelColor(36, 10), syscolors::BtnHighlight);
    EXPECT_EQ(img.pixelColor(20, 15), QColor(Qt::yellow));
    // Children are laid out inside the frame.
    EXPECT_EQ(panel.contentsMargins(), QMargins(2, 2, 2, 2));

    // The caption's top follows the vertical alignment.
    panel.Caption = QStringLiteral("Ab");
    panel.FontColor = Qt::blue;
    QFont large = panel.font(); // stems wide enough to have pixels of the pure colour
    large.setPixelSize(20);
    panel.setFont(large);
    panel.resize(60, 80);
    // Indexed by the alignment values themselves, so the three must lie between 0 and 2.
    int tops[3];
    for (TVertAlignment va : {vaTop, vaCenter, vaBottom}) {
        panel.VertAlignment = va;
        const QImage t = renderOver(panel);
        int top = -1;
        for (int y = 0; y < t.height() && top < 0; ++y)
            for (int x = 0; x < t.width(); ++x)
                if (t.pixelColor(x, y) == QColor(Qt::blue)) {
                    // The break leaves only the inner loop; the outer one stops because top is no
                    // longer negative.
                    top = y;
                    break;
                }
        tops[va] = top;
    }
    EXPECT_LT(tops[vaTop], tops[vaCenter]);
    EXPECT_LT(tops[vaCenter], tops[vaBottom]);
    // The order alone would hold for shifts of one pixel. These bounds tie the caption to the ends
    // of the 80 pixel height.
    EXPECT_LT(tops[vaTop], 20);
    EXPECT_GT(tops[vaBottom], 50);

    // With an OnPaint handler only the handler draws.
    panel.OnPaint = [](QPainter &p) { p.fillRect(0, 0, 5, 5, Qt::magenta); };
    // Bevels, frame, interior colour and caption are all still set, so a sentinel at (30, 40)
    // shows that none of them was drawn.
    const QImage own = renderOver(panel);
    EXPECT_EQ(own.pixelColor(2, 2), QColor(Qt::magenta));
    EXPECT_EQ(own.pixelColor(30, 40), QColor(1, 2, 3));
}

TEST(Panel, VerticalTextTop)
{
    EXPECT_EQ(verticalTextTop(QRect(0, 10, 50, 21), 10, vaTop), 10);
    // The spare height is 21 - 10 = 11; half of it, rounded down, is 5, giving 10 + 5 = 15. At the
    // bottom all 11 are added, giving 21.
    EXPECT_EQ(verticalTextTop(QRect(0, 10, 50, 21), 10, vaCenter), 15);
    EXPECT_EQ(verticalTextTop(QRect(0, 10, 50, 21), 10, vaBottom), 21);
    EXPECT_EQ(kTransitionCount, 42);
}

TEST(Panel, MouseEnterAndExitSignals)
{
    TNVPanel panel;
    QSignalSpy in(&panel, &TNVPanel::mouseEntered), out(&panel, &TNVPanel::mouseExited);
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    // sendEvent delivers before it returns, so the counts can be read without running an event
    // loop.
    QApplication::sendEvent(&panel, &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&panel, &leave);
    EXPECT_EQ(in.count(), 1);
    EXPECT_EQ(out.count(), 1);
}

TEST(Label, TransparentFrameDrawsNothingOpaqueDrawsIt)
{
    TNvLabel label;
    label.resize(50, 20);
    label.Frame = true;
    label.FrameColor = Qt::green;
    label.Color = Qt::yellow;
    label.Transparent = true;
    QImage img = renderOver(label);
    EXPECT_EQ(img.pixelColor(0, 0), QColor(1, 2, 3));
    EXPECT_EQ(img.pixelColor(25, 2), QColor(1, 2, 3));

    label.Transparent = false;
    img = renderOver(label);
    EXPECT_EQ(img.pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(img.pixelColor(49, 19), QColor(Qt::green));
    EXPECT_EQ(img.pixelColor(25, 2), QColor(Qt::yellow));

    // A disabled label writes in the grey-text colour.
    label.Caption = QStringLiteral("MMMM");
    label.FontColor = Qt::blue;
    label.setEnabled(false);
    img = renderOver(label);
    bool grey = false, blue = false;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 50; ++x) {
            // Only exact colours count, so blended pixels at the letters' edges match neither
            // test.
            grey |= img.pixelColor(x, y) == syscolors::GrayText;
            blue |= img.pixelColor(x, y) == QColor(Qt::blue);
        }
    EXPECT_TRUE(grey);
    EXPECT_FALSE(blue);
}

// Each program's window carries its own icon, drawn sharp at the sizes desktops ask for.
TEST(ProgramIcon, EveryProgramHasItsIconAtAnySize)
{
    for (const char *name : {"org.nvsuite.NveBook", "org.nvsuite.Muralis"}) {
        const QIcon icon = nv::programIcon(QString::fromLatin1(name));
        for (int size : {16, 48, 256}) {
            const QImage picture = icon.pixmap(size).toImage();
            // QIcon may hand back a smaller pixmap than asked for, so the width shows whether the
            // size is really available. The assertion leaves the test before the centre of a
            // wrong-sized picture is read.
            ASSERT_EQ(picture.width(), size) << name;
            EXPECT_GT(picture.pixelColor(size / 2, size / 2).alpha(), 0) << name << size;
        }
    }
    nv::setProgramIcon(QStringLiteral("org.nvsuite.Muralis"));
    EXPECT_FALSE(QApplication::windowIcon().isNull());
}
