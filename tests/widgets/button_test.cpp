/*
 * Tests the button in two ways: by events, checking its state, signals, hints and sounds, and by
 * drawing it into an image and checking the pixels. The drawing tests use plain colours on a red
 * ground, so that boxOf() and inkOf() can find the picture and the caption by colour and compare
 * their boxes with positions worked out by hand. Host supplies a common parent where buttons need
 * siblings or a window to live in.
 */
#include "common/widgets/nvbutton.h"
#include "common/widgets/syscolors.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace nv;

namespace {

// A picture of the given size: a background colour (its top-left pixel) and a centred square.
QPixmap picture(QSize size, QColor background, QColor square, int inset = 2)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(background);
    QPainter p(&img);
    // With a size of 10 x 10 and the default inset of 2, the square starts at (2, 2) and is 6 x 6.
    p.fillRect(QRect(QPoint(inset, inset), size - QSize(2 * inset, 2 * inset)), square);
    return QPixmap::fromImage(img);
}

// What a button shows on a red parent.
QImage render(TNVButton &b)
{
    QImage img(b.size(), QImage::Format_RGB32);
    img.fill(Qt::red);
    // Empty flags leave out the window background that render() would draw by default, so red
    // remains wherever the button paints nothing.
    b.render(&img, QPoint(), QRegion(), QWidget::RenderFlags());
    return img;
}

// The bounding box of pixels of one colour.
QRect boxOf(const QImage &img, QColor c)
{
    // Uniting with a null rectangle gives the other one, so the first match sets the box. Without
    // a match the result equals QRect(), which the tests use to say that a colour is absent.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == c)
                box |= QRect(x, y, 1, 1);
    return box;
}

// The box of the caption's ink: any pixel the blue text touched.
QRect inkOf(const QImage &img)
{
    // Smoothed text blends blue with the red ground, so an exact match would miss its edges. The
    // limit on green keeps out white, grey and green pixels.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y).blue() > 60 && img.pixelColor(x, y).green() < 60)
                box |= QRect(x, y, 1, 1);
    return box;
}

// The buttons are children of one widget, which deletes them and makes them siblings, as the group
// tests need.
struct Host
{
    QWidget parent;
    Host() { parent.resize(400, 300); }
    TNVButton *add(QRect geometry)
    {
        auto *b = new TNVButton(&parent);
        b->setGeometry(geometry);
        return b;
    }
};

} // namespace

TEST(Button, GroupsAllowAllUpAndDisabling)
{
    Host host;
    // Three buttons share group 5, at x = 10, 70 and 130; the fourth is alone in group 6 under the
    // same parent.
    TNVButton *b[3];
    for (int i = 0; i < 3; ++i) {
        b[i] = host.add(QRect(10 + 60 * i, 10, 50, 40));
        b[i]->setGroupIndex(5);
    }
    auto *other = host.add(QRect(10, 100, 50, 40)); // another parent-level group
    other->setGroupIndex(6);
    host.parent.show();

    QTest::mouseClick(b[0], Qt::LeftButton);
    QTest::mouseClick(b[1], Qt::LeftButton);
    EXPECT_FALSE(b[0]->Down());
    EXPECT_TRUE(b[1]->Down());
    QTest::mouseClick(b[1], Qt::LeftButton);
    EXPECT_TRUE(b[1]->Down()); // stays down without AllowAllUp

    b[2]->setAllowAllUp(true); // set on one, the whole group takes it
    EXPECT_TRUE(b[1]->AllowAllUp());
    EXPECT_FALSE(other->AllowAllUp());
    // With AllowAllUp now in force, the same click that left the button down before releases it.
    QTest::mouseClick(b[1], Qt::LeftButton);
    EXPECT_FALSE(b[1]->Down());

    b[2]->setDown(true);
    other->setDown(true);
    EXPECT_TRUE(b[2]->Down());
    EXPECT_TRUE(other->Down()); // a different group is left alone
    // Here the change comes from code instead of a click, and the group still lets go of its other
    // member.
    b[0]->setDown(true);
    EXPECT_FALSE(b[2]->Down());
    // The button is down at this point; leaving its group must also release it.
    b[0]->setGroupIndex(0);
    EXPECT_FALSE(b[0]->Down());

    // Down means nothing without a group.
    auto *single = host.add(QRect(200, 100, 50, 40));
    single->setDown(true);
    EXPECT_FALSE(single->Down());

    QSignalSpy clicks(b[2], &TNVButton::clicked);
    // The spy starts after the earlier clicks, so it counts from zero: none while disabled, one
    // once enabled again.
    b[2]->setEnabled(false);
    QTest::mouseClick(b[2], Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 0);
    b[2]->setEnabled(true);
    QTest::mouseClick(b[2], Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
}

TEST(Button, DropDownMenuNeverClicks)
{
    Host host;
    auto *b = host.add(QRect(10, 10, 60, 40));
    QMenu menu;
    menu.addAction(QStringLiteral("Uno"));
    b->setDropDownMenu(&menu);
    host.parent.show();
    QSignalSpy clicks(b, &TNVButton::clicked);
    bool shown = false;
    // The timer has to be set before the click, because the click may not return while the menu is
    // open. It notes that the menu showed and then closes it, letting the test go on.
    QTimer::singleShot(50, &menu, [&] {
        shown = menu.isVisible();
        menu.close();
    });
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_TRUE(shown);
    EXPECT_EQ(clicks.count(), 0);
    // The menu may take the mouse release, and the button must not be left looking pressed.
    EXPECT_FALSE(b->isPressed());
    {
        // Deleting the menu while the button still refers to it checks that no dangling pointer
        // remains.
        QMenu *gone = new QMenu;
        b->setDropDownMenu(gone);
        delete gone;
        EXPECT_EQ(b->DropDownMenu(), nullptr); // a removed menu is forgotten
    }
}

TEST(Button, HintsFromIconOnlyCaptions)
{
    TNVButton b;
    b.setCaption(QStringLiteral("&Salir"));
    b.setOptions(b.options() | TNVButton::boIconOnly);
    EXPECT_EQ(b.toolTip(), QStringLiteral("Salir"));
    // A doubled ampersand stands for a literal one and a single one marks the accelerator, so "&&"
    // gives "&" and "&Cía" gives "Cía".
    b.setCaption(QStringLiteral("Pérez && &Cía"));
    EXPECT_EQ(b.toolTip(), QStringLiteral(u"Pérez & Cía"));
    // Clears this one option and keeps the others. The hint came from the caption, so it goes too.
    b.setOptions(b.options() & ~TNVButton::Options(TNVButton::boIconOnly));
    EXPECT_EQ(b.toolTip(), QString());

    // A hint of its own survives clearing icon-only.
    b.setOptions(b.options() | TNVButton::boIconOnly);
    // This replaces the hint taken from the caption, so clearing the option must no longer remove
    // it.
    b.setToolTip(QStringLiteral("Otra"));
    b.setOptions(b.options() & ~TNVButton::Options(TNVButton::boIconOnly));
    EXPECT_EQ(b.toolTip(), QStringLiteral("Otra"));
}

TEST(Button, AcceleratorKeyPressesAndReleases)
{
    Host host;
    auto *b = host.add(QRect(10, 10, 80, 30));
    b->setCaption(QStringLiteral("&Salir"));
    QStringList sounds;
    b->SoundClick = true;
    b->SoundClickResource = QStringLiteral("TICK2");
    // Records the names instead of playing them, so the test can compare which sounds were asked
    // for and in what order.
    b->setSoundPlayer([&](const QString &n) { sounds << n; });
    host.parent.show();
    host.parent.activateWindow();
    // Accelerators act only in the active window; without this a failure below could be down to
    // the window and not the button.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host.parent));
    QSignalSpy clicks(b, &TNVButton::clicked);
    // The key goes to the parent, not the button, and works both alone and with Alt.
    QTest::keyClick(&host.parent, Qt::Key_S);
    EXPECT_EQ(clicks.count(), 1);
    QTest::keyClick(&host.parent, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_EQ(sounds, QStringList({QStringLiteral("TICK2"), QStringLiteral("TICK2")}));
    b->setEnabled(false);
    QTest::keyClick(&host.parent, Qt::Key_S);
    EXPECT_EQ(clicks.count(), 2);
}

TEST(Button, SoundsOnPressReleaseAndEnter)
{
    Host host;
    auto *b = host.add(QRect(10, 10, 80, 30));
    QStringList sounds;
    b->setSoundPlayer([&](const QString &n) { sounds << n; });
    b->SoundClick = b->SoundClickDouble = b->SoundMouseIn = true;
    b->SoundClickResource = QStringLiteral("TICK2");
    b->SoundMouseInResource = QStringLiteral("TICK1");
    host.parent.show();
    // Sent by hand, so the result does not depend on where the pointer is. The three points are
    // the local, window and screen positions.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(15, 15));
    QApplication::sendEvent(b, &enter);
    QTest::mouseClick(b, Qt::LeftButton);
    // TICK1 comes from entering. The click gives TICK2 twice, on press and on release, because
    // SoundClickDouble is set; with SoundClick alone a click gives it once.
    EXPECT_EQ(sounds, QStringList({QStringLiteral("TICK1"), QStringLiteral("TICK2"), QStringLiteral("TICK2")}));
    // A name the program does not hold plays nothing and does not fail.
    TNVButton plain;
    // This button has no recorder set, so the unknown name takes the ordinary route to playback,
    // and the click must still be signalled.
    plain.SoundClick = true;
    plain.SoundClickResource = QStringLiteral("NO_SUCH_SOUND");
    QSignalSpy clicks(&plain, &TNVButton::clicked);
    plain.show();
    QTest::mouseClick(&plain, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_FALSE(playResourceSound(QStringLiteral("NO_SUCH_SOUND")));
}

// At 150 % the picture is enlarged smoothly: its columns blend instead of doubling unevenly.
TEST(ButtonDrawing, PictureEnlargedSmoothlyOnAScaledDesktop)
{
    TNVButton b;
    b.resize(20, 20);
    QImage stripes(10, 10, QImage::Format_RGB32);
    // Columns one pixel wide alternate between blue and white, so any blending between neighbours
    // shows at once.
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y)
            stripes.setPixelColor(x, y, x % 2 ? Qt::white : Qt::blue);
    b.setOptions({}); // opaque
    b.setBitmap(QPixmap::fromImage(stripes));
    // 30 device pixels at a ratio of 1.5 are the button's 20 logical ones. The picture takes 15 of
    // them, from 7.5 to 22.5, so columns 11 to 18 lie well inside it.
    QImage img(QSize(30, 30), QImage::Format_RGB32);
    img.setDevicePixelRatio(1.5);
    img.fill(Qt::red);
    b.render(&img, QPoint(), QRegion(), QWidget::RenderFlags());
    int greys = 0;
    for (int x = 11; x < 19; ++x) {
        const QColor c = img.pixelColor(x, 15);
        // Blue and white both have full blue, so a mix of them differs only in red and green. A
        // green value between 40 and 215 is therefore a blend and not one of the two original
        // colours.
        if (c.green() > 40 && c.green() < 215 && c.blue() == 255)
            ++greys;
    }
    EXPECT_GT(greys, 0);
}

TEST(ButtonDrawing, TransparentColourIsTheTopLeftPixel)
{
    TNVButton b;
    b.resize(20, 20);
    b.setOptions(TNVButton::boTransparentBitmaps);
    b.setBitmap(picture(QSize(10, 10), Qt::magenta, Qt::blue));
    const QImage img = render(b);
    EXPECT_EQ(boxOf(img, Qt::magenta), QRect());
    // The picture sits at (20 - 10) / 2 = 5, and its square is 2 further in, at 7.
    EXPECT_EQ(boxOf(img, Qt::blue), QRect(7, 7, 6, 6)); // centred, the parent shows around it
    // This is the picture's own top-left pixel, magenta in the source and now showing the parent.
    EXPECT_EQ(img.pixelColor(5, 5), QColor(Qt::red));

    b.setOptions({}); // opaque
    EXPECT_EQ(boxOf(render(b), Qt::magenta).size(), QSize(10, 10));
}

TEST(ButtonDrawing, DisabledPictureInRelief)
{
    TNVButton b;
    b.resize(20, 20);
    b.setOptions({});
    b.setBitmap(picture(QSize(10, 10), Qt::black, Qt::yellow)); // a 6 x 6 square on black
    b.setEnabled(false);
    const QImage img = render(b);
    // Shadow over the square in place, highlight showing one pixel down and right of it.
    EXPECT_EQ(boxOf(img, syscolors::BtnShadow), QRect(7, 7, 6, 6));
    // The shadow covers 7 to 12 both ways and the highlight behind it 8 to 13, so only row 13 and
    // column 13 of the highlight stay visible.
    EXPECT_EQ(img.pixelColor(13, 13), syscolors::BtnHighlight);
    EXPECT_EQ(img.pixelColor(8, 13), syscolors::BtnHighlight);
    EXPECT_EQ(boxOf(img, Qt::yellow), QRect());

    // A picture given for the disabled state is drawn in its own colours, with no relief made from
    // the normal one.
    b.setDisabledBitmap(picture(QSize(10, 10), Qt::black, Qt::green));
    EXPECT_EQ(boxOf(render(b), Qt::green), QRect(7, 7, 6, 6));
}

TEST(ButtonDrawing, DottedDownPatternAndBevels)
{
    QWidget parent;
    auto *b = new TNVButton(&parent);
    b->resize(16, 16);
    // The group must be set before setDown(), which has no effect on a button without one.
    b->setGroupIndex(1);
    b->setShowDownPattern(true);
    b->setDown(true);
    QImage img = render(*b);
    // A pixel is light where x + y is even: (4, 4) and (5, 5) give 8 and 10, while (5, 4) gives 9
    // and shows the face colour.
    EXPECT_EQ(img.pixelColor(4, 4), syscolors::BtnHighlight); // same parity
    EXPECT_EQ(img.pixelColor(5, 4), syscolors::BtnFace);
    EXPECT_EQ(img.pixelColor(5, 5), syscolors::BtnHighlight);
    // Down: lowered bevel, shadow on the top-left.
    EXPECT_EQ(img.pixelColor(0, 5), syscolors::BtnShadow);
    EXPECT_EQ(img.pixelColor(15, 5), syscolors::BtnHighlight);

    b->setDown(false);
    img = render(*b);
    EXPECT_EQ(img.pixelColor(5, 4), QColor(Qt::red)); // nothing filled, the parent shows
    EXPECT_EQ(img.pixelColor(0, 5), QColor(Qt::red)); // no bevel with the pointer away
}

TEST(ButtonDrawing, PopupMarkBesideThePicture)
{
    TNVButton b;
    b.resize(40, 20);
    b.setOptions(TNVButton::boPopupMark);
    b.setFontColor(Qt::blue);
    // One colour throughout, so boxOf() finds the whole picture and not just an inner square.
    b.setBitmap(picture(QSize(10, 10), Qt::white, Qt::white));
    QMenu menu;
    b.setDropDownMenu(&menu);
    const QImage img = render(b);
    // Picture width counts 10 more: (40 - 20) / 2 = 10; the mark 3 pixels right of it.
    EXPECT_EQ(boxOf(img, Qt::white), QRect(10, 5, 10, 10));
    // The picture ends before x = 20, and 3 more gives 23. The mark is 4 rows high, so it starts
    // at (20 - 4) / 2 = 8, and its tip lies in row 11 under the middle column, 23 + 3 = 26.
    EXPECT_EQ(boxOf(img, Qt::blue), QRect(23, 8, 7, 4));
    EXPECT_EQ(img.pixelColor(26, 11), QColor(Qt::blue)); // the one-pixel tip
    EXPECT_EQ(img.pixelColor(25, 11), QColor(Qt::red));
    // The option is still set, but without a menu there is no mark.
    b.setDropDownMenu(nullptr);
    EXPECT_EQ(boxOf(render(b), Qt::blue), QRect());
}

TEST(ButtonDrawing, CaptionPlacementByLayoutAndAlignment)
{
    const struct
    {
        TNVButton::Layout layout;
        Qt::Alignment align;
        const char *relation; // where the caption lies relative to the picture
    } cases[] = {
        {TNVButton::blBitmapTop, Qt::AlignHCenter, "below"},
        {TNVButton::blBitmapBottom, Qt::AlignHCenter, "above"},
        {TNVButton::blBitmapLeft, Qt::AlignHCenter, "right"},
        {TNVButton::blBitmapRight, Qt::AlignHCenter, "left"},
        {TNVButton::blBitmapLeft, Qt::AlignLeft, "right"},
        {TNVButton::blBitmapTop, Qt::AlignRight, "below"},
    };
    for (const auto &c : cases) {
        TNVButton b;
        b.resize(120, 60);
        b.setOptions({});
        b.setLayout(c.layout);
        b.setAlignment(c.align);
        b.setCaption(QStringLiteral("Salir"));
        b.setUnselectedFontColor(Qt::blue);
        // Solid green gives the picture's exact box, and inkOf() ignores it because of its green
        // value.
        b.setBitmap(picture(QSize(16, 16), Qt::green, Qt::green));
        const QImage img = render(b);
        const QRect pic = boxOf(img, Qt::green);
        const QRect text = inkOf(img);
        // An empty box would make the comparisons below meaningless, so the test stops here and
        // names the case.
        ASSERT_FALSE(text.isEmpty()) << c.relation << ' ' << int(c.align);
        const std::string rel = c.relation;
        if (rel == "below") {
            EXPECT_GT(text.top(), pic.bottom());
        } else if (rel == "above") {
            EXPECT_LT(text.bottom(), pic.top());
        } else if (rel == "right") {
            EXPECT_GT(text.left(), pic.right());
        } else {
            EXPECT_LT(text.right(), pic.left());
        }
        if (c.align == Qt::AlignLeft) {
            // Pictures aligned to a side keep 3 pixels from the edge. On the right the last column
            // is 120 - 3 - 1 = 116, because right() is the last pixel inside the box.
            EXPECT_EQ(pic.left(), 3);
        } else if (c.align == Qt::AlignRight) {
            EXPECT_EQ(pic.right(), 120 - 3 - 1);
        } else if (rel == "below" || rel == "above") {
            // Only a picture above or below its caption is centred by itself; side by side, the
            // two share the width. The tolerance is needed because 16 pixels centred in 120 cover
            // 52 to 67, whose centre() rounds down to 59.
            EXPECT_NEAR(pic.center().x(), 60, 1);
        }
    }
}

TEST(ButtonDrawing, LongCaptionEndsInAnEllipsis)
{
    TNVButton b;
    b.resize(60, 20);
    b.setOptions({});
    b.setUnselectedFontColor(Qt::blue);
    b.setCaption(QStringLiteral("Una leyenda demasiado larga para el botón"));
    // The caption is far wider than the button, so the ink has to stay inside the margins of 2
    // pixels on either side.
    const QRect text = inkOf(render(b));
    ASSERT_FALSE(text.isEmpty());
    EXPECT_GE(text.left(), 2);
    EXPECT_LE(text.right(), 60 - 2);

    // The same as drawing the elided text by hand.
    QImage expected(b.size(), QImage::Format_RGB32);
    expected.fill(Qt::red);
    {
        QPainter p(&expected);
        p.setFont(b.font());
        p.setPen(Qt::blue);
        // 56 is the width of 60 less the two margins of 2. The height below is measured on the
        // full caption, and it centres the line vertically.
        const QString elided = b.fontMetrics().elidedText(b.Caption(), Qt::ElideRight, 56);
        const QRect r = b.fontMetrics().boundingRect(QRect(0, 0, 56, 1000), Qt::AlignHCenter, b.Caption());
        p.drawText(QRect(2, (20 - r.height()) / 2, 56, r.height()), Qt::AlignHCenter | Qt::TextShowMnemonic, elided);
    }
    // Compares the boxes of the ink, so a different cut or position shows up without matching the
    // text pixel by pixel.
    EXPECT_EQ(inkOf(expected), text);
}

TEST(ButtonDrawing, ShadedBitmapThresholds)
{
    QImage img(4, 1, QImage::Format_RGB32);
    // The top-left pixel sets the colour to keep. Its sum of 6 is below both limits, so without
    // that rule it would turn black like the last pixel.
    img.setPixel(0, 0, qRgb(1, 2, 3)); // the kept colour
    img.setPixel(1, 0, qRgb(200, 200, 200)); // 600 > 553: white
    img.setPixel(2, 0, qRgb(80, 80, 80));    // 240 > 231: highlight
    img.setPixel(3, 0, qRgb(10, 10, 10));    // 30: black
    // The limits apply to the sum of red, green and blue, and the ones noted above belong to
    // stMedium.
    const QImage s = TNVButton::shadedBitmap(img, TNVButton::stMedium);
    EXPECT_EQ(s.pixel(0, 0), qRgb(1, 2, 3));
    EXPECT_EQ(s.pixel(1, 0), qRgb(255, 255, 255));
    EXPECT_EQ(QColor(s.pixel(2, 0)), syscolors::BtnHighlight);
    EXPECT_EQ(s.pixel(3, 0), qRgb(0, 0, 0));
}

TEST(ButtonDrawing, LauncherFormIgnoresTextMargins)
{
    TNVButton current, launcher(nullptr, TNVButton::Form::Launcher);
    for (TNVButton *b : {&current, &launcher}) {
        b->resize(100, 20);
        b->setOptions({});
        b->setAlignment(Qt::AlignLeft);
        b->setUnselectedFontColor(Qt::blue);
        b->setCaption(QStringLiteral("Texto"));
        b->setTextMarginLeft(20);
    }
    // Both draw the same text with the same font, so the glyph's own offset and any common margin
    // cancel out. What remains is the 20 pixels that only the first form applies.
    EXPECT_EQ(inkOf(render(current)).left() - inkOf(render(launcher)).left(), 20);
}
