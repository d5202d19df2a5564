// Frames per second of the screen transitions at the size they run: an 800 x 600 circle of
// 800 ms (entering a screen) and the 1280 x 1024 mask of 2000 ms (opening the main window).
// The target is at least 30 frames per second.
#include "common/widgets/formcontainer.h"
#include "common/widgets/transitions.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include "bench/headless.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Counts paint events of the transition's overlay (any child of the container that is not a screen).
class FrameCounter final : public QObject
{
public:
    QWidget *container = nullptr;
    int frames = 0;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && o->parent() == container && o->objectName() != u"screen")
            ++frames;
        return false;
    }
};

QWidget *screen(QWidget *parent, QColor c)
{
    auto *w = new QWidget(parent);
    w->setObjectName(QStringLiteral("screen"));
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    return w;
}

void runTransition(benchmark::State &state, QSize size, nv::Transition &transition)
{
    QWidget window;
    window.resize(size);
    auto *container = new nv::TFormContainer(&window);
    container->resize(size);
    window.show();
    FrameCounter counter;
    counter.container = container;
    qApp->installEventFilter(&counter);
    double fps = 0;
    for (auto _ : state) {
        container->ShowForm(screen(container, Qt::red), nullptr);
        counter.frames = 0;
        QEventLoop loop;
        QObject::connect(&transition, &nv::Transition::AfterTransition, &loop, &QEventLoop::quit);
        QElapsedTimer t;
        t.start();
        container->ShowForm(screen(container, Qt::blue), &transition);
        loop.exec();
        fps = counter.frames * 1000.0 / std::max<qint64>(t.elapsed(), 1);
    }
    qApp->removeEventFilter(&counter);
    state.counters["fps"] = fps;
}

void BM_Circle800x600(benchmark::State &state)
{
    nv::CircleTransition circle(800);
    circle.SecondPass = true;
    circle.SmoothingLevel = 4;
    runTransition(state, QSize(800, 600), circle);
}

void BM_Mask1280x1024(benchmark::State &state)
{
    QImage mask(1280, 1024, QImage::Format_Grayscale8);
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            mask.scanLine(y)[x] = uchar((x * 7 + y * 3) % 256);
    nv::MaskTransition transition(2000);
    transition.setMask(mask);
    transition.SmoothingLevel = 5;
    runTransition(state, QSize(1280, 1024), transition);
}

BENCHMARK(BM_Circle800x600)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Mask1280x1024)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    nv::bench::headlessDefaults();
    QApplication app(argc, argv);
    return nv::bench::runBenchmarks(argc, argv);
}
