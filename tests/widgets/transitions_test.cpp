/*
 * Checks the transition effects in two ways. The parameterised tests call paint directly with a
 * chosen progress, red as the old picture and blue as the new, so they depend on no clock; a table
 * supplies a factory and two probe points for each kind. The later tests run effects on live
 * widgets and wait in the event loop for AfterTransition. They cover the replacing and destroying
 * of forms in the container, the reveal of a panel and the first showing of a window.
 */
#include "common/widgets/formcontainer.h"
#include "common/widgets/transitions.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace nv;

namespace {

// The default 80 by 60 is the size that the probe points in the table are chosen for.
QImage solid(QColor c, QSize size = QSize(80, 60))
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(c);
    return img;
}

QImage frame(Transition &t, qreal progress, QSize size = QSize(80, 60))
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    // Black is neither picture's colour, so a pixel the effect leaves unpainted fails both the red
    // and the blue checks.
    out.fill(Qt::black);
    QPainter p(&out);
    t.paint(p, out.rect(), solid(Qt::red, size), solid(Qt::blue, size), progress);
    return out;
}

struct Kind
{
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique in the table.
    const char *name;
    // A factory and not an instance: each test gets an effect no other test has painted with, and
    // the resolution test can make two alike.
    std::function<std::unique_ptr<Transition>()> make;
    QPoint uncoveredEarly; // a pixel showing the new picture at 30 %
    QPoint coveredEarly;   // one still showing the old picture
    // googletest finds this by argument lookup and prints the name instead of the raw bytes of the
    // struct.
    friend void PrintTo(const Kind &k, std::ostream *os) { *os << k.name; }
};

class TransitionFrames : public testing::TestWithParam<Kind>
{
};

} // namespace

TEST_P(TransitionFrames, FromOldToNew)
{
    auto t = GetParam().make();
    // The comparison is exact, so soft-edged kinds must have their blending wholly off the picture
    // at progress 0 and 1.
    EXPECT_EQ(frame(*t, 0).pixelColor(40, 30), QColor(Qt::red));
    EXPECT_EQ(frame(*t, 0).pixelColor(0, 0), QColor(Qt::red));
    const QImage end = frame(*t, 1);
    EXPECT_EQ(end.pixelColor(40, 30), QColor(Qt::blue));
    EXPECT_EQ(end.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(end.pixelColor(79, 59), QColor(Qt::blue));
    const QImage early = frame(*t, 0.3);
    EXPECT_EQ(early.pixelColor(GetParam().uncoveredEarly), QColor(Qt::blue));
    EXPECT_EQ(early.pixelColor(GetParam().coveredEarly), QColor(Qt::red));
}

// The probe points follow the direction of each kind and keep away from the moving edge. The
// circle opens at the centre and reaches the corner late, the waterfall comes from the top and the
// slide from the right.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TransitionFrames,
    testing::Values(
        Kind{"circle", [] { return std::make_unique<CircleTransition>(800); }, {40, 30}, {0, 0}},
        Kind{"circle_soft_two_passes",
             [] {
                 auto c = std::make_unique<CircleTransition>(800);
                 c->SmoothingLevel = 4;
                 c->SecondPass = true;
                 return c;
             },
             {40, 30}, {0, 0}},
        Kind{"waterfall", [] { return std::make_unique<WaterfallTransition>(500); }, {40, 2}, {40, 57}},
        Kind{"slide_in", [] { return std::make_unique<SlideTransition>(1000); }, {78, 30}, {2, 30}},
        Kind{"mask",
             [] {
                 // Dark on the left: the left uncovers first.
                 QImage mask(256, 1, QImage::Format_Grayscale8);
                 // One byte per pixel, so column x simply holds level x: 0 at the left end, 255 at
                 // the right.
                 for (int x = 0; x < 256; ++x)
                     mask.scanLine(0)[x] = uchar(x);
                 auto m = std::make_unique<MaskTransition>(2000);
                 m->setMask(mask);
                 m->SmoothingLevel = 5;
                 return m;
             },
             {2, 30}, {77, 30}},
        Kind{"mask_unzoomed",
             [] {
                 // The mask's own size, placed at the top left.
                 QImage mask(80, 60, QImage::Format_Grayscale8);
                 // Three levels per column end at 79 * 3 = 237 and still fit a byte, where four
                 // would reach 316 and wrap. The probe columns 2 and 77 hold 6 and 231, far to
                 // either side of 30 % of the range, about 76.
                 for (int y = 0; y < 60; ++y)
                     for (int x = 0; x < 80; ++x)
                         mask.scanLine(y)[x] = uchar(x * 3);
                 auto m = std::make_unique<MaskTransition>(2000);
                 m->setMask(mask);
                 m->Zoom = false;
                 return m;
             },
             {2, 30}, {77, 30}}),
    [](const testing::TestParamInfo<Kind> &info) { return std::string(info.param.name); });

// On a scaled desktop the pictures come at the device's resolution (devicePixelRatio 2): each
// frame is the one at 100 % drawn sharper, and the last one is the new picture, pixel for pixel.
TEST_P(TransitionFrames, SameAtTwiceTheResolution)
{
    // One instance for each resolution, so nothing an effect might keep from painting at one size
    // can reach the other.
    auto t1 = GetParam().make();
    auto t2 = GetParam().make();
    const QSize logical(80, 60);
    const auto hiRes = [&](QColor c, bool checks) {
        QImage img = solid(c, logical * 2);
        // Single white device pixels, staggered: rows 0, 4, 8 start at x = 0 and rows 2, 6, 10 at
        // x = 2. A picture reduced to 80 by 60 and enlarged again could not bring them back.
        if (checks) // a detail only the device's pixels can hold
            for (int y = 0; y < img.height(); y += 2)
                for (int x = y % 4; x < img.width(); x += 4)
                    img.setPixelColor(x, y, Qt::white);
        img.setDevicePixelRatio(2);
        return img;
    };
    const auto hiFrame = [&](qreal progress, bool checks) {
        QImage out(logical * 2, QImage::Format_ARGB32_Premultiplied);
        // Set before the painter is opened, so that painting uses logical coordinates and the 80
        // by 60 rectangle fills all 160 by 120 pixels.
        out.setDevicePixelRatio(2);
        out.fill(Qt::black);
        QPainter p(&out);
        t2->paint(p, QRect(QPoint(0, 0), logical), hiRes(Qt::red, false), hiRes(Qt::blue, checks), progress);
        p.end();
        return out;
    };
    for (const qreal progress : {0.0, 0.3, 0.6}) {
        SCOPED_TRACE(progress);
        const QImage low = frame(*t1, progress, logical);
        // Plain blue without the dots, because averaging down to 80 by 60 would mix their white
        // into the comparison.
        QImage high = hiFrame(progress, false);
        high.setDevicePixelRatio(1);
        const QImage down = high.scaled(logical, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        int differing = 0;
        for (int y = 0; y < logical.height(); ++y)
            for (int x = 0; x < logical.width(); ++x) {
                const QColor a = low.pixelColor(x, y), b = down.pixelColor(x, y);
                // A pixel that is red in one frame and blue in the other differs by 510, so 96
                // lets small blending differences pass. At most 80 + 60 = 140 of the 4800 pixels
                // may go beyond it.
                if (std::abs(a.red() - b.red()) + std::abs(a.blue() - b.blue()) > 96)
                    ++differing;
            }
        // Only along the moving edge may they differ.
        EXPECT_LE(differing, logical.width() + logical.height()) << differing << " pixels differ";
    }
    QImage last = hiFrame(1, true);
    QImage expected = hiRes(Qt::blue, true);
    last.setDevicePixelRatio(1);
    expected.setDevicePixelRatio(1);
    // No tolerance here: any rescaling of the new picture would smear the white dots.
    EXPECT_EQ(last, expected);
}

// A blend has no moving edge and so no covered or uncovered point to list in the table. Half of
// 255 from each picture gives about 127.5 in red and in blue.
TEST(TransitionFramesBlend, HalfWayIsAMix)
{
    BlendTransition blend(500);
    const QColor mid = frame(blend, 0.5).pixelColor(10, 10);
    EXPECT_NEAR(mid.red(), 128, 3);
    EXPECT_NEAR(mid.blue(), 127, 3);
}

namespace {
// A form that fills itself with one colour, so a grab shows which one is on screen, and that
// reports its destruction by raising the caller's counter. The parent comes first because
// CreateForm supplies it ahead of the arguments passed on.
struct Screen final : QWidget
{
    explicit Screen(QWidget *parent, QColor c, int *destroyed) : QWidget(parent), m_destroyed(destroyed)
    {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, c);
        setPalette(p);
        resize(10, 10); // the container gives it its own size
    }
    ~Screen() override { ++*m_destroyed; }
    int *m_destroyed;
};
} // namespace

TEST(FormContainer, OneScreenAfterEachSwitch)
{
    QWidget window;
    window.resize(800, 600);
    auto *container = new TFormContainer(&window);
    container->setGeometry(0, 0, 800, 600);
    window.show();
    int destroyed = 0;
    CircleTransition circle(200);
    // The same effect object runs twice below, so this spy counts both ends.
    QSignalSpy ends(&circle, &Transition::AfterTransition);

    auto *first = container->CreateForm<Screen>(QColor(Qt::red), &destroyed);
    EXPECT_FALSE(first->isVisible()); // created, not shown
    container->ShowForm(first, nullptr);
    EXPECT_EQ(first->geometry(), QRect(0, 0, 800, 600));

    auto *second = container->CreateForm<Screen>(QColor(Qt::blue), &destroyed);
    container->ShowForm(second, &circle);
    EXPECT_TRUE(container->isTransitionRunning());
    EXPECT_EQ(container->ActiveForm(), second);
    // The old screen goes at once, without waiting for the transition's end.
    ASSERT_TRUE(nv::test::waitUntil([&] { return destroyed == 1; }, 2000));

    // Replaced during the transition: that transition ends, the form goes once.
    auto *third = container->CreateForm<Screen>(QColor(Qt::green), &destroyed);
    container->ShowForm(third, &circle);
    // No event is processed between the call and this check, so the end of the first run must have
    // been signalled by the time ShowForm returns.
    EXPECT_EQ(ends.count(), 1);
    ASSERT_TRUE(nv::test::waitUntil([&] { return (ends.count()) == (2); }, 2000));
    // The first and second forms, once each; a second deletion or the loss of the third would
    // change the count.
    EXPECT_EQ(destroyed, 2);
    EXPECT_FALSE(container->isTransitionRunning());
    // Only the screen remains: no overlay left behind.
    EXPECT_EQ(container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly), QList<QWidget *>{third});
    EXPECT_EQ(container->grab().toImage().pixelColor(400, 300), QColor(Qt::green));

    // Showing the same kind again builds a fresh form and drops the old one.
    auto *fourth = container->CreateForm<Screen>(QColor(Qt::green), &destroyed);
    container->ShowForm(fourth, nullptr);
    // Third and fourth share type and colour, so only the counter tells them apart. It must rise
    // even though no transition ran.
    EXPECT_TRUE(nv::test::waitUntil([&] { return destroyed == 3; }, 2000));
}

TEST(FormContainer, EventLoopKeepsRunningDuringATransition)
{
    QWidget window;
    window.resize(400, 300);
    auto *container = new TFormContainer(&window);
    container->resize(400, 300);
    window.show();
    int destroyed = 0;
    BlendTransition blend(300);
    container->ShowForm(container->CreateForm<Screen>(QColor(Qt::red), &destroyed), nullptr);
    container->ShowForm(container->CreateForm<Screen>(QColor(Qt::blue), &destroyed), &blend);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] { ++ticks; });
    timer.start(10);
    // If ShowForm blocked until the end, the signal would be gone before this spy exists and the
    // wait below would time out.
    QSignalSpy ends(&blend, &Transition::AfterTransition);
    ASSERT_TRUE(ends.wait(3000));
    // A 10 ms timer could fire about 30 times in 300 ms; asking for 10 leaves room for a slow
    // machine.
    EXPECT_GE(ticks, 10);
}

TEST(Transitions, PanelRevealAndWindowShow)
{
    QWidget fondo;
    fondo.resize(200, 100);
    auto *panel = new QWidget(&fondo);
    panel->setGeometry(20, 20, 100, 50);
    panel->setAutoFillBackground(true);
    // A child hidden explicitly stays hidden when its parent is shown, so the toggle below turns
    // it visible.
    panel->hide();
    fondo.show();
    WaterfallTransition roll(100);
    QSignalSpy ends(&roll, &Transition::AfterTransition);
    // The order is the point: the scope is made while the panel is still hidden, then the panel
    // changes, then execute starts the effect. The running check after it shows that execute does
    // not wait for the end.
    TransitionScope scope(roll, &fondo, panel->geometry());
    panel->setVisible(!panel->isVisible());
    scope.execute();
    EXPECT_TRUE(roll.isRunning());
    ASSERT_TRUE(ends.wait(2000));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(roll.isRunning());

    QWidget top;
    top.resize(100, 80);
    BlendTransition show(100);
    QSignalSpy shown(&show, &Transition::AfterTransition);
    // The window has not been shown before, so this call must do it, and it is already visible on
    // return while the end signal is still to come.
    showWithTransition(&top, show);
    EXPECT_TRUE(top.isVisible());
    ASSERT_TRUE(shown.wait(2000));
}
