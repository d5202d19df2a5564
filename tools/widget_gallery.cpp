// Renders every state of the picture button, panel and label, and frames of each transition,
// to PNG files, and one sheet with all of them, so a person can look at the drawing.
//   nv_widget_gallery <output folder>
#include "common/widgets/nvbutton.h"
#include "common/widgets/nvpanel.h"
#include "common/widgets/transitions.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <cstdio>

using namespace nv;

namespace {

// Puts buttons, panels and labels into one state after another, renders each state to its own PNG,
// does the same for steps of several transitions, and then lays all the pictures out on one sheet.
// main makes the widgets as children of a host that is never shown, changes them through their
// setters or synthetic events, and hands them to Sheet, which draws them at once. One widget can
// therefore give several pictures, each building on the settings before it, so the order of the
// blocks' lines matters. Here, the body colour tells the icons of a button apart.
QPixmap icon(QColor body, QColor back = Qt::magenta)
{
    QImage img(24, 24, QImage::Format_RGB32);
    img.fill(back);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(body);
    p.setPen(Qt::black);
    p.drawEllipse(3, 3, 17, 17);
    p.fillRect(10, 8, 4, 8, Qt::white);
    return QPixmap::fromImage(img);
}

// Collects the pictures under their names. Each is written to dir as soon as it is added and also
// kept in items for save(), so dir must exist before the first add. A name is both file name and
// caption; using one twice overwrites the earlier file.
struct Sheet
{
    QString dir;
    QList<std::pair<QString, QImage>> items;

    void add(const QString &name, QWidget &w)
    {
        QImage img(w.size(), QImage::Format_RGB32);
        // Without DrawWindowBackground, render() leaves out the widget's own background, so this
        // grey shows wherever the widget paints nothing.
        img.fill(QColor(0xD4, 0xD0, 0xC8));
        w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
        addImage(name, img);
    }
    void addImage(const QString &name, const QImage &img)
    {
        img.save(dir + u'/' + name + QStringLiteral(".png"));
        items.append({name, img});
    }
    void save()
    {
        const int cellW = 180, cellH = 120, cols = 6;
        // Rounds up, so a partly filled last row gets its space: 13 pictures give 18 / 6 = 3 rows.
        const int rows = int((items.size() + cols - 1) / cols);
        QImage sheet(cols * cellW, rows * cellH, QImage::Format_RGB32);
        sheet.fill(Qt::white);
        QPainter p(&sheet);
        for (int i = 0; i < items.size(); ++i) {
            const QPoint at((i % cols) * cellW + 5, (i / cols) * cellH + 5);
            const QImage &img = items[i].second;
            // Fits the picture into 170 x 95 with its proportions kept, enlarging small ones; a
            // 160 x 120 frame becomes about 126 x 95. The caption starts 98 below the top of the
            // picture, so the two do not overlap.
            p.drawImage(QRect(at, img.size().scaled(cellW - 10, cellH - 25, Qt::KeepAspectRatio)), img);
            p.setPen(Qt::black);
            p.drawText(QRect(at.x(), at.y() + cellH - 22, cellW - 10, 16), Qt::AlignLeft, items[i].first);
        }
        sheet.save(dir + QStringLiteral("/gallery.png"));
    }
};

// sendEvent() delivers at once, so the button has handled both events on return. No release
// follows, which leaves the button held for the picture taken next.
void press(TNVButton &b)
{
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(&b, &enter);
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&b, &down);
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: nv_widget_gallery <output folder>\n");
        return 2;
    }
    Sheet sheet{QString::fromLocal8Bit(argv[1]), {}};
    QDir().mkpath(sheet.dir);
    // Owns the buttons and the menu made with new and deletes them at the end of main. Being
    // declared after app, it goes before the application does.
    QWidget host;
    host.resize(400, 300);

    // Gives each block a fresh button, so no state carries over from an earlier one. The pictures
    // have different colours, which shows on the sheet which of them was drawn.
    auto button = [&](const QString &caption) {
        auto *b = new TNVButton(&host);
        b->resize(110, 60);
        b->setCaption(caption);
        b->setBitmap(icon(Qt::green));
        b->setNoFocusBitmap(icon(Qt::gray));
        b->setDownBitmap(icon(Qt::darkGreen));
        b->setSoundPlayer({});
        return b;
    };
    {
        auto *b = button(QStringLiteral("&Salir"));
        sheet.add(QStringLiteral("button-away"), *b);
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(b, &enter);
        sheet.add(QStringLiteral("button-inside"), *b);
        press(*b);
        sheet.add(QStringLiteral("button-pressed"), *b);
    }
    {
        auto *b = button(QStringLiteral("Capítulo"));
        b->setGroupIndex(1);
        b->setShowDownPattern(true);
        b->setDown(true);
        sheet.add(QStringLiteral("button-down-pattern"), *b);
    }
    {
        auto *b = button(QStringLiteral("Imprimir"));
        b->setEnabled(false);
        sheet.add(QStringLiteral("button-disabled-relief"), *b);
        // The same disabled button again, now with a picture of its own for that state; the
        // picture before had to be taken without it.
        b->setDisabledBitmap(icon(Qt::lightGray));
        sheet.add(QStringLiteral("button-disabled-picture"), *b);
    }
    {
        auto *b = button(QStringLiteral("Menú"));
        auto *menu = new QMenu(&host);
        b->setDropDownMenu(menu);
        b->setLayout(TNVButton::blBitmapLeft);
        sheet.add(QStringLiteral("button-popup-mark"), *b);
    }
    const char *layouts[] = {"top", "bottom", "left", "right", "under"};
    // The names are indexed by the enum value, so the array must follow the enum's order and have
    // an entry for each value up to blBitmapUnder.
    for (int l = 0; l <= TNVButton::blBitmapUnder; ++l) {
        auto *b = button(QStringLiteral("Volver"));
        b->setLayout(TNVButton::Layout(l));
        b->setOptions(b->options() | TNVButton::boAlwaysBevel);
        sheet.add(QStringLiteral("button-layout-%1").arg(QLatin1String(layouts[l])), *b);
    }
    for (auto [align, name] : {std::pair{Qt::AlignLeft, "left"}, std::pair{Qt::AlignRight, "right"}}) {
        auto *b = button(QStringLiteral("Alineado"));
        b->setLayout(TNVButton::blBitmapLeft);
        b->setAlignment(align);
        b->setOptions(b->options() | TNVButton::boAlwaysBevel);
        sheet.add(QStringLiteral("button-align-%1").arg(QLatin1String(name)), *b);
    }
    {
        auto *b = button(QStringLiteral("Una leyenda demasiado larga"));
        // Null pixmaps take the pictures away and leave the caption alone, too long for a button
        // 110 wide. It is drawn first without and then with word wrap.
        b->setBitmap(QPixmap());
        b->setNoFocusBitmap(QPixmap());
        sheet.add(QStringLiteral("button-ellipsis"), *b);
        b->setWordWrap(true);
        sheet.add(QStringLiteral("button-word-wrap"), *b);
    }
    {
        // Lives on the stack although it has a parent: it is destroyed at the end of the block and
        // takes itself off the host's children, so host does not delete it again.
        TNVPanel panel(&host);
        panel.resize(160, 90);
        panel.Caption = QStringLiteral("Panel centrado");
        panel.Frame = true;
        panel.FrameColor = Qt::darkBlue;
        panel.setFrameWidth(2);
        panel.BevelInner = bvLowered;
        panel.InteriorColor = QColor(135, 206, 235);
        sheet.add(QStringLiteral("panel-frame-bevels"), panel);
        panel.VertAlignment = vaTop;
        panel.setBackground(icon(Qt::yellow, Qt::darkYellow));
        sheet.add(QStringLiteral("panel-background-top"), panel);
    }
    {
        TNvLabel label(&host);
        label.resize(160, 40);
        label.Caption = QStringLiteral("Etiqueta con marco");
        label.Frame = true;
        label.Color = Qt::white;
        sheet.add(QStringLiteral("label-frame"), label);
        label.setEnabled(false);
        sheet.add(QStringLiteral("label-disabled"), label);
    }

    // Transition frames from a red screen to a blue one.
    QImage before(160, 120, QImage::Format_ARGB32_Premultiplied), after = before;
    // Both images share their pixels after the copy; fill() detaches first, so each gets its own
    // colour.
    before.fill(QColor(200, 30, 30));
    after.fill(QColor(30, 60, 200));
    QImage mask(160, 120, QImage::Format_Grayscale8);
    // Grey rises with the distance from the centre: 0 in the middle, 80 * 2.5 = 200 halfway down
    // the left edge and 100 * 2.5 = 250 in the top left corner. The cap at 255 matters only if the
    // size or the factor grows.
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            mask.scanLine(y)[x] = uchar(std::min(255, int(std::hypot(x - 80, y - 60) * 2.5)));
    BlendTransition blend(500);
    CircleTransition circle(800);
    circle.SmoothingLevel = 4;
    circle.SecondPass = true;
    MaskTransition maskT(2000);
    maskT.setMask(mask);
    maskT.SmoothingLevel = 5;
    WaterfallTransition waterfall(500);
    SlideTransition slide(1000);
    const std::pair<const char *, Transition *> kinds[] = {
        {"blend", &blend}, {"circle", &circle}, {"mask", &maskT}, {"waterfall", &waterfall}, {"slide", &slide}};
    for (auto [name, t] : kinds) {
        // These fractions are exact in binary, so int(at * 100) gives exactly 25, 50 and 75 for
        // the names.
        for (qreal at : {0.25, 0.5, 0.75}) {
            QImage frame(before.size(), QImage::Format_ARGB32_Premultiplied);
            QPainter p(&frame);
            t->paint(p, frame.rect(), before, after, at);
            // Painting must be finished before the image is saved and copied into items.
            p.end();
            sheet.addImage(QStringLiteral("transition-%1-%2").arg(QLatin1String(name)).arg(int(at * 100)), frame);
        }
    }
    // Comes after the last picture, since the sheet shows only what items holds by now. The sheet
    // itself is not added, so the printed count leaves out gallery.png.
    sheet.save();
    std::printf("%lld pictures in %s\n", static_cast<long long>(sheet.items.size()), argv[1]);
    return 0;
}
