// Draws the pictures of the sample disc's root:
//   nv_disc_assets <disc folder>
// The launcher's intro picture (INTRO.BMP).
#include "launcher/discart.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

// Paints the launcher's art into a 480 by 270 image with the launcher's own paintDiscArt and saves
// it as INTRO.BMP in the given folder, which is made if needed. It returns 2 for a wrong call and
// 1 if the save fails.
int main(int argc, char **argv)
{
    // Set before the application object exists, because its constructor picks the platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: nv_disc_assets <disc folder>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    QImage img(480, 270, QImage::Format_RGB32);
    QPainter p(&img);
    nv::launcher::paintDiscArt(p, img.size(), {QPointF(360, 120), 80, 200, QRect(24, 40, 260, 140), 28},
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
