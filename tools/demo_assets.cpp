// Draws the sample disc's pictures that are not movies:
//   nv_demo_assets <content folder>   (writes DAT/SALIR/PSALIR.BMP)
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <cstdio>

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: nv_demo_assets <content folder>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(root + QStringLiteral("/DAT/SALIR"));

    // The exit question: the question is part of the picture; the Yes and No buttons sit at
    // (325, 288) and (427, 289).
    QImage exit(800, 600, QImage::Format_RGB32);
    QPainter p(&exit);
    QLinearGradient g(0, 0, 0, 600);
    g.setColorAt(0, QColor(255, 140, 40));
    g.setColorAt(1, QColor(200, 70, 0));
    p.fillRect(exit.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(255, 245, 230));
    p.setPen(QPen(QColor(120, 40, 0), 3));
    p.drawRoundedRect(QRectF(200, 170, 400, 200), 18, 18);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(30);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(120, 40, 0));
    p.drawText(QRect(200, 190, 400, 80), Qt::AlignCenter, QStringLiteral(u"¿Desea salir del libro?"));
    p.end();
    if (!exit.save(root + QStringLiteral("/DAT/SALIR/PSALIR.BMP"), "BMP")) {
        std::fprintf(stderr, "nv_demo_assets: cannot write the exit picture\n");
        return 1;
    }
    return 0;
}
