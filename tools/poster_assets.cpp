// Draws the pictures of the poster editor's sample installation:
//   nv_poster_assets <installation folder>
// The button, splash and about pictures, the start page's pictures and a manual in PDF under
// DAT; each theme's preview, logo and figure; backgrounds (with a PNG the list must leave out)
// and cliparts.
#include "poster/core/gui/navy.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>

namespace {

using nv::poster::kNavy;

// Set once in main before the first picture is written; save puts it in front of each relative
// path.
QString g_root;

// The PDF writer dates the document now; a reproducible build (SOURCE_DATE_EPOCH) wants its own
// date. Same length, so the cross-reference offsets stay right.
void stampCreationDate(const QString &file)
{
    bool ok = false;
    // An unset or non-numeric variable leaves ok false, and the document keeps the date the writer
    // gave it.
    const qint64 epoch = qEnvironmentVariable("SOURCE_DATE_EPOCH").toLongLong(&ok);
    QFile f(file);
    if (!ok || !f.open(QIODevice::ReadWrite))
        return;
    QByteArray pdf = f.readAll();
    static const QByteArray key = "/CreationDate (D:";
    const qsizetype at = pdf.indexOf(key);
    // Without the key the file is left exactly as it was.
    if (at < 0)
        return;
    const QByteArray date = QDateTime::fromSecsSinceEpoch(epoch, QTimeZone::utc()).toString(QStringLiteral("yyyyMMddhhmmss")).toLatin1();
    // Overwrites the 14 digits after the key and nothing else; an epoch of 0 gives 19700101000000.
    pdf.replace(at + key.size(), date.size(), date);
    // readAll left the position at the end. As the length is unchanged, writing from the start
    // covers the old content and no truncation is needed.
    f.seek(0);
    f.write(pdf);
}
// Only ever cleared, by save. One failed picture does not stop the rest, but main then returns 1.
bool g_ok = true;

void save(const QImage &img, const QString &relative, const char *format)
{
    const QString path = g_root + u'/' + relative;
    // Creates the missing parent folders and succeeds when they already exist, so callers need not
    // prepare any.
    QDir().mkpath(QFileInfo(path).path());
    // The format is passed explicitly and not taken from the suffix. 92 sets the JPEG quality; BMP
    // and PNG lose nothing at any value.
    if (!img.save(path, format, 92)) {
        std::fprintf(stderr, "nv_poster_assets: cannot write %s\n", qPrintable(path));
        g_ok = false;
    }
}

QImage canvas(int w, int h, const QColor &top, const QColor &bottom)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    // The gradient runs along y only, so every row has a single colour.
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(img.rect(), g);
    return img;
}

// Centres the string both ways and wraps it at words. The size is in pixels, so the layout does
// not depend on the screen's resolution. The font and pen stay set on the painter afterwards.
void text(QPainter &p, const QRect &r, const QString &s, int px, const QColor &c, bool bold = true)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(px);
    f.setBold(bold);
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, s);
}

// A small scientific pictogram: microscope, heart, molecule or chart.
void pictogram(QPainter &p, const QRectF &r, int kind, const QColor &ink)
{
    p.setRenderHint(QPainter::Antialiasing);
    // The stroke scales with the drawing: 6 pixels at a width of 120, about 3 at 63.
    p.setPen(QPen(ink, r.width() / 20));
    p.setBrush(Qt::NoBrush);
    const QPointF c = r.center();
    // Heights are measured with the width too, so the rectangle should be square, as it is in the
    // calls here.
    const qreal s = r.width();
    // Kinds wrap round, so a running counter may be passed: 4 is the microscope again and 7 the
    // bar chart.
    switch (kind % 4) {
    case 0: // microscope
        p.drawLine(QPointF(c.x() - s * 0.1, r.top() + s * 0.15), QPointF(c.x() + s * 0.1, r.top() + s * 0.55));
        p.drawEllipse(QPointF(c.x() + s * 0.05, r.top() + s * 0.62), s * 0.22, s * 0.12);
        p.drawLine(QPointF(r.left() + s * 0.2, r.bottom() - s * 0.12), QPointF(r.right() - s * 0.2, r.bottom() - s * 0.12));
        break;
    case 1: { // heart
        QPainterPath h;
        // Starts at the lower tip, curves up the left side to the notch, then down the right side
        // with mirrored control points back to the tip.
        h.moveTo(c.x(), r.bottom() - s * 0.15);
        h.cubicTo(r.left(), c.y(), r.left() + s * 0.15, r.top() + s * 0.1, c.x(), r.top() + s * 0.3);
        h.cubicTo(r.right() - s * 0.15, r.top() + s * 0.1, r.right(), c.y(), c.x(), r.bottom() - s * 0.15);
        p.setBrush(QColor(200, 40, 50));
        p.drawPath(h);
        break;
    }
    case 2: // molecule
        for (int i = 0; i < 6; ++i) {
            const qreal a = i * M_PI / 3;
            const QPointF q(c.x() + std::cos(a) * s * 0.3, c.y() + std::sin(a) * s * 0.3);
            // The line goes first, so the circle drawn next covers its outer end. The centre
            // circle comes after the loop to cover the six inner ends.
            p.drawLine(c, q);
            p.setBrush(i % 2 ? QColor(60, 130, 200) : QColor(230, 180, 40));
            p.drawEllipse(q, s * 0.08, s * 0.08);
        }
        p.setBrush(QColor(90, 90, 90));
        p.drawEllipse(c, s * 0.1, s * 0.1);
        break;
    default: // bar chart
        p.setBrush(ink);
        for (int i = 0; i < 4; ++i) {
            // (i * 7) % 5 gives 0, 2, 4, 1, so the bars are 0.2, 0.5, 0.8 and 0.35 of the width
            // high. The tallest, standing 0.1 above the bottom, still stays inside the rectangle.
            const qreal h = s * (0.2 + 0.15 * ((i * 7) % 5));
            p.drawRect(QRectF(r.left() + s * (0.15 + i * 0.18), r.bottom() - s * 0.1 - h, s * 0.12, h));
        }
        break;
    }
}

QImage tile(int w, int h, const QColor &a, const QColor &b, int kind)
{
    QImage img = canvas(w, h, a, b);
    QPainter p(&img);
    // A square of 70 % of the shorter side, set in by 15 % of each dimension. In a 240 by 150 tile
    // it is 105 wide from x = 36, so it sits left of the centre.
    pictogram(p, QRectF(w * 0.15, h * 0.15, std::min(w, h) * 0.7, std::min(w, h) * 0.7), kind, kNavy);
    return img;
}

} // namespace

int main(int argc, char **argv)
{
    // Lets the tool run without a display. It must come before the application object, which picks
    // its platform on construction; a value already set is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after the application is built, because Qt removes the options it recognises from
    // argc and argv.
    if (argc != 2) {
        std::fprintf(stderr, "usage: nv_poster_assets <installation folder>\n");
        return 2;
    }
    g_root = QString::fromLocal8Bit(argv[1]);
    const QColor navy = kNavy, pale(232, 238, 250);

    {
        QImage about = canvas(90, 26, QColor(60, 90, 160), navy);
        QPainter p(&about);
        text(p, about.rect(), QStringLiteral("Acerca de"), 12, Qt::white);
        p.end();
        save(about, QStringLiteral("DAT/BTN_ACERCA.BMP"), "BMP");
    }
    {
        QImage splash = canvas(420, 260, QColor(40, 70, 140), navy);
        QPainter p(&splash);
        pictogram(p, QRectF(30, 60, 120, 120), 0, pale);
        text(p, QRect(160, 60, 240, 60), QStringLiteral("Muralis 1.0"), 36, Qt::white);
        text(p, QRect(160, 120, 240, 60), QStringLiteral(u"Editor de pósters científicos"), 16, pale, false);
        p.end();
        save(splash, QStringLiteral("DAT/SPLASH.JPG"), "JPG");
    }
    {
        QImage about = canvas(180, 320, pale, QColor(170, 190, 230));
        QPainter p(&about);
        pictogram(p, QRectF(30, 40, 120, 120), 2, navy);
        text(p, QRect(0, 190, 180, 60), QStringLiteral("Muralis"), 26, navy);
        p.end();
        save(about, QStringLiteral("DAT/about.bmp"), "BMP");
    }
    // Kinds 1 to 3: heart, molecule and bar chart.
    for (int i = 1; i <= 3; ++i)
        save(tile(64, 64, Qt::white, pale, i), QStringLiteral("DAT/paso%1.jpg").arg(i), "JPG");
    {
        // The writer does not create folders; DAT exists by now because the pictures above were
        // saved into it.
        QPdfWriter pdf(g_root + QStringLiteral("/DAT/manual.pdf"));
        pdf.setTitle(QStringLiteral("Manual de Muralis"));
        QPainter p(&pdf);
        QFont f(QStringLiteral("Arial"), 20);
        p.setFont(f);
        // Page coordinates are in the writer's own resolution, so the boxes are fractions of the
        // page: the title takes the top quarter, the steps the half below it.
        p.drawText(QRect(0, 0, pdf.width(), pdf.height() / 4), Qt::AlignCenter, QStringLiteral("Manual de Muralis 1.0"));
        p.setFont(QFont(QStringLiteral("Arial"), 11));
        p.drawText(QRect(0, pdf.height() / 4, pdf.width(), pdf.height() / 2), Qt::AlignTop | Qt::TextWordWrap,
                   QStringLiteral(u"1. Pulse Nuevo y siga el asistente.\n2. Escriba el contenido del póster.\n"
                                  u"3. Guarde, imprima o envíe el póster a la imprenta."));
    }
    // Has to follow the closing of the block above: the painter and then the writer are destroyed
    // there, which completes the file.
    stampCreationDate(g_root + QStringLiteral("/DAT/manual.pdf"));

    const struct
    {
        const char *folder;
        QColor main;
    } themes[] = {{"VERTICAL/Clasico", kNavy},      {"VERTICAL/Moderno", QColor(15, 110, 110)},
                  {"VERTICAL/Clinico", QColor(122, 31, 43)},     {"HORIZONTAL/Panoramico", QColor(44, 74, 18)},
                  {"HORIZONTAL/Congreso", QColor(59, 42, 110)}};
    int k = 0;
    for (const auto &t : themes) {
        const QString base = QStringLiteral("TEMAS/") + QString::fromLatin1(t.folder) + u'/';
        // The orientation comes from the folder's first letter, so a new theme's path must start
        // with VERTICAL or HORIZONTAL to get the right shape.
        const bool vertical = QString::fromLatin1(t.folder).startsWith(u'V');
        QImage preview(vertical ? 120 : 170, vertical ? 150 : 110, QImage::Format_RGB32);
        preview.fill(Qt::white);
        QPainter p(&preview);
        // The top-left pixel stays white: buttons draw that colour as transparent.
        p.fillRect(QRect(4, 4, preview.width() - 8, 22), t.main);
        // Stripes every 16 pixels that stop short of the lower edge: seven in the 150 pixel
        // preview, from 36 to 132, and four in the 110 pixel one, from 36 to 84.
        for (int y = 36; y + 10 < preview.height(); y += 16)
            p.fillRect(QRect(8, y, preview.width() - 16, 8), t.main.lighter(170));
        p.end();
        save(preview, base + QStringLiteral("vista.bmp"), "BMP");
        save(tile(90, 90, Qt::white, t.main.lighter(180), k), base + QStringLiteral("logo.jpg"), "JPG");
        // Three kinds further on modulo 4, so a theme's figure never repeats its logo's pictogram.
        save(tile(240, 150, Qt::white, t.main.lighter(190), k + 3), base + QStringLiteral("figura.jpg"), "JPG");
        ++k;
    }

    save(canvas(256, 256, QColor(250, 246, 232), QColor(236, 228, 205)), QStringLiteral("FONDOS/papel.jpg"), "JPG");
    save(canvas(256, 256, QColor(225, 235, 250), QColor(170, 195, 235)), QStringLiteral("FONDOS/cielo.jpg"), "JPG");
    {
        QImage grid(64, 64, QImage::Format_RGB32);
        grid.fill(QColor(248, 250, 252));
        QPainter p(&grid);
        p.setPen(QColor(210, 220, 235));
        // Lines on the bottom and right edges only, so copies laid side by side show single lines
        // and not double ones.
        p.drawLine(0, 63, 63, 63);
        p.drawLine(63, 0, 63, 63);
        p.end();
        save(grid, QStringLiteral("FONDOS/cuadricula.bmp"), "BMP");
        save(grid, QStringLiteral("FONDOS/rejilla.png"), "PNG"); // not a listed kind
    }
    // The order must match the pictogram kinds 0 to 3, since the index picks both the name and the
    // drawing.
    const char *const cliparts[] = {"microscopio", "corazon", "molecula", "grafico"};
    for (int i = 0; i < 4; ++i)
        save(tile(96, 96, Qt::white, Qt::white, i), QStringLiteral("CLIPART/%1.jpg").arg(QString::fromLatin1(cliparts[i])), "JPG");
    return g_ok ? 0 : 1;
}
