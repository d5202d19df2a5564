// The gallery: a page of 12 thumbnails shown, for a topic of 24 and of 2400 pictures; the virtual
// list box: memory beyond the strings and the page-down repaint, for 1 000 and 1 000 000 items.
#include "common/html/contentscheme.h"
#include "player/screens/gallery.h"
#include "common/widgets/nvpanel.h"
#include "player/viewers/virtuallist.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "bench/headless.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

using namespace nv::player;

// A gallery of one topic of `pictures` pictures with their thumbnails.
struct Book
{
    QTemporaryDir dir;
    TPlayerState state;
    // Members initialise in declaration order: state must stay above targets, and both above ctx,
    // since their initialisers name them.
    CommandTargets targets{state, {}, {}, {}};
    ScreenContext ctx{state, targets, [](bool, int, int) {}, [] {}};
    explicit Book(int pictures)
    {
        // Neither QImage::save nor QFile creates missing folders, so the whole path comes first.
        QDir(dir.path()).mkpath(QStringLiteral("DAT/GAL/HUE/THUMBS"));
        QImage thumb(100, 75, QImage::Format_RGB32);
        QByteArray lines;
        for (int i = 0; i < pictures; ++i) {
            const QByteArray name = "h" + QByteArray::number(i);
            // The bytes E9 and F3 are é and ó in Latin-1, one byte each, not UTF-8. Each escape
            // ends where it should because the letter after it, r or n, is no hex digit.
            lines += "HUE\t" + name + "\t#T\xE9rmino " + name + "@Definici\xF3n#" + name + "\r\n";
            // The remainder keeps the hue within 0 to 359: picture 2399 gets 239.
            thumb.fill(QColor::fromHsv(i % 360, 120, 200));
            thumb.save(dir.filePath(QStringLiteral("DAT/GAL/HUE/THUMBS/") + QString::fromLatin1(name) + QStringLiteral(".jpg")), "JPG", 90);
        }
        QFile g(dir.filePath(QStringLiteral("DAT/GAL/GALERIA.NVT")));
        g.open(QIODevice::WriteOnly);
        g.write(lines);
        QFile t(dir.filePath(QStringLiteral("DAT/GAL/TEMAS.NVT")));
        t.open(QIODevice::WriteOnly);
        t.write("Huesos#HUE\r\n");
        state.contentFolder = dir.path() + u'/';
    }
};

void BM_GalleryPage(benchmark::State &state)
{
    Book book(int(state.range(0)));
    TformGaleria g(nullptr, book.ctx);
    g.show();
    QCoreApplication::processEvents();
    // The thumbnails' part of the screen, painted for real.
    QImage screen(800, 600, QImage::Format_RGB32);
    const QRegion page(QRect(250, 80, 510, 390));
    // With 24 pictures the runs alternate between two pages: at offset 0, 12 is below 24 and the
    // page goes forward; at offset 12, 24 is reached and it returns to 0.
    for (auto _ : state) {
        // Forward a page (back to the start at the end), drawn on the screen.
        if (g.offset() + 12 >= int(state.range(0)))
            g.barraChange(0);
        else
            g.btnOpc3Click();
        // The target point equals the region's top left corner, so the thumbnails land in the
        // image where they stand on the screen.
        g._fondo->render(&screen, QPoint(250, 80), page);
    }
}

// The figure is for the whole process, so only the difference between two calls tells anything.
size_t heapInUse()
{
    return mallinfo2().uordblks;
}

void BM_VirtualListPageDown(benchmark::State &state)
{
    const int count = int(state.range(0));
    const bool owner = state.range(1) != 0;
    QStringList lines;
    if (!owner) {
        lines.reserve(count);
        for (int i = 0; i < count; ++i)
            lines << QStringLiteral("T\u00e9rmino n\u00famero %1").arg(i);
    }
    QImage rows(399, 230, QImage::Format_RGB32); // where the rows are painted, not the list's
    // Taken once the strings and the image exist, which keeps both out of the difference; the
    // second reading follows the first painting, so what that allocates and keeps is counted.
    const size_t before = heapInUse();
    auto list = std::make_unique<TVirtualListBox>();
    list->resize(399, 230);
    if (owner) {
        list->OnDrawItem = [](QPainter &p, int index, const QRect &rect, TVirtualDrawState) {
            p.drawText(rect, QString::number(index));
        };
        list->setItems(count);
    } else {
        list->setDefaultDrawing(true);
        list->setList(lines);
    }
    list->show();
    list->grid()->render(&rows);
    const size_t after = heapInUse();
    for (auto _ : state) {
        // At the end of the list one iteration sends two keys, Home and then Page Down, but
        // renders once.
        if (list->ItemIndex() + list->RowCount() >= count)
            list->sendKeyDown(Qt::Key_Home);
        list->sendKeyDown(Qt::Key_PageDown);
        list->grid()->render(&rows);
    }
    state.counters["heap_beyond_strings_kB"] = double(after - before) / 1024.0;
}

BENCHMARK(BM_GalleryPage)->Arg(24)->Arg(2400)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_VirtualListPageDown)
    ->Args({1000, 0})
    ->Args({1000000, 0})
    ->Args({1000, 1})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.5);

} // namespace

int main(int argc, char **argv)
{
    // The platform's name and the shared contexts attribute must be set before QApplication is
    // constructed, which is when Qt reads them.
    nv::bench::headlessDefaults();
    nv::html::registerContentScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    return nv::bench::runBenchmarks(argc, argv);
}
