// Draws the pictures of the sample disc's root:
//   nv_disc_assets <disc folder>
// The launcher's intro picture (INTRO.BMP).
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: nv_disc_assets <disc folder>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    QImage img(480, 270, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, img.height());
    sky.setColorAt(0, QColor(24, 44, 104));
    sky.setColorAt(1, QColor(6, 10, 30));
    p.fillRect(img.rect(), sky);
    QRadialGradient disc(QPointF(360, 120), 110, QPointF(330, 90));
    disc.setColorAt(0, QColor(240, 244, 255));
    disc.setColorAt(0.55, QColor(150, 170, 215));
    disc.setColorAt(1, QColor(60, 80, 140));
    p.setPen(QPen(QColor(200, 210, 240), 1));
    p.setBrush(disc);
    p.drawEllipse(QPointF(360, 120), 80, 80);
    p.setBrush(QColor(10, 18, 48));
    p.drawEllipse(QPointF(360, 120), 14, 14);
    p.setPen(QPen(QColor(230, 180, 40), 2));
    p.drawLine(24, 200, 456, 200);
    QFont title(QStringLiteral("Arial"));
    title.setPixelSize(28);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(24, 40, 260, 140), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
               QStringLiteral(u"Atlas de Anatomía Clínica"));
    p.end();
    QDir().mkpath(root);
    const QString file = root + QStringLiteral("/INTRO.BMP");
    if (!img.save(file, "BMP")) {
        std::fprintf(stderr, "nv_disc_assets: cannot write %s\n", qPrintable(file));
        return 1;
    }
    return 0;
}
