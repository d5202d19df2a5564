// Makes a Flash movie from a JSON description:
//   nv_swfmake <description.json> <movie.swf>
// {
//   "stage": [800, 600], "background": "#000000", "fps": 12, "frames": 36,
//   "pictures": [{"at": [0, 0], "file": "fondo.png"} or {"at": [..], "size": [w, h], "text": "...",
//                 "plate": "#rrggbb", "ink": "#rrggbb"}],
//   "buttons": [{"rect": [x, y, w, h], "text": "Parte 1", "plate": "#..", "ink": "#..",
//                "fscommand": ["PANTALLA", "2"]}],
//   "frameActions": [{"frame": 36, "fscommand": ["PANTALLA", "0"], "stop": true}]
// }
// Relative picture files are read from the description's folder.
#include "tools/swf/swfwriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

using namespace nv::swf;

namespace {

// Turns a JSON description into a Movie and saves it as a Flash file. main reads the description,
// adds pictures, then buttons, then frame actions, and writes the movie last, so an error found
// earlier leaves the output file untouched. Missing or mistyped values mostly fall back to
// defaults; unreadable input, malformed JSON or a picture file that cannot be loaded ends the run
// with code 1. Here, a value that is not a string or not a colour Qt can parse gives an invalid
// QColor, and the fallback is used.
QColor color(const QJsonValue &v, QColor fallback)
{
    const QColor c(v.toString());
    return c.isValid() ? c : fallback;
}

// Shared by buttons and frame actions, so both accept the same keys. The command is put before the
// stop: the example with PANTALLA, 0 and stop gives two actions in that order. A missing second
// element reads as an empty argument, and with neither key the list is empty.
QList<Action> actionsOf(const QJsonObject &o)
{
    QList<Action> list;
    const QJsonArray fs = o.value(QStringLiteral("fscommand")).toArray();
    if (!fs.isEmpty())
        list << Action::fscommand(fs.at(0).toString(), fs.at(1).toString());
    if (o.value(QStringLiteral("stop")).toBool())
        list << Action::stop();
    return list;
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // fonts for text pictures
    if (argc != 3) {
        std::fprintf(stderr, "usage: nv_swfmake <description.json> <movie.swf>\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "nv_swfmake: cannot read %s\n", argv[1]);
        return 1;
    }
    QJsonParseError error;
    const QJsonObject d = QJsonDocument::fromJson(in.readAll(), &error).object();
    // A parse failure leaves d empty, so the error is tested before anything is read from it.
    if (error.error != QJsonParseError::NoError) {
        std::fprintf(stderr, "nv_swfmake: %s: %s\n", argv[1], qPrintable(error.errorString()));
        return 1;
    }
    const QString base = QFileInfo(in.fileName()).absolutePath() + u'/';
    const QJsonArray stage = d.value(QStringLiteral("stage")).toArray();
    // toInt() gives its default for a missing element, a non-number and a number with a fraction,
    // so an absent stage becomes 800 x 600.
    Movie movie(QSize(stage.at(0).toInt(800), stage.at(1).toInt(600)),
                color(d.value(QStringLiteral("background")), Qt::black),
                d.value(QStringLiteral("fps")).toDouble(12), d.value(QStringLiteral("frames")).toInt(1));
    for (const QJsonValue &v : d.value(QStringLiteral("pictures")).toArray()) {
        const QJsonObject p = v.toObject();
        const QJsonArray at = p.value(QStringLiteral("at")).toArray();
        QImage image;
        // "file" wins over "text" when both are present. A file picture keeps its own pixel size
        // and ignores "size", which applies to text pictures alone.
        if (p.contains(QStringLiteral("file"))) {
            image = QImage(base + p.value(QStringLiteral("file")).toString());
            if (image.isNull()) {
                std::fprintf(stderr, "nv_swfmake: cannot read picture %s\n",
                             qPrintable(p.value(QStringLiteral("file")).toString()));
                return 1;
            }
        } else {
            const QJsonArray size = p.value(QStringLiteral("size")).toArray();
            image = textPicture(p.value(QStringLiteral("text")).toString(),
                                QSize(size.at(0).toInt(200), size.at(1).toInt(50)),
                                color(p.value(QStringLiteral("plate")), Qt::transparent),
                                color(p.value(QStringLiteral("ink")), Qt::white));
        }
        // Order matters: each picture is placed one depth above the one before it, and buttons lie
        // above all pictures.
        movie.addPicture({QPoint(at.at(0).toInt(), at.at(1).toInt()), image});
    }
    for (const QJsonValue &v : d.value(QStringLiteral("buttons")).toArray()) {
        const QJsonObject b = v.toObject();
        const QJsonArray r = b.value(QStringLiteral("rect")).toArray();
        const QRect rect(r.at(0).toInt(), r.at(1).toInt(), r.at(2).toInt(120), r.at(3).toInt(40));
        const QString text = b.value(QStringLiteral("text")).toString();
        const QColor plate = color(b.value(QStringLiteral("plate")), QColor(30, 110, 150));
        const QColor ink = color(b.value(QStringLiteral("ink")), Qt::white);
        Button button;
        button.rect = rect;
        // The three states differ in the plate alone. lighter(130) multiplies its brightness by
        // 1.3 and darker(140) divides it by 1.4, so the default plate, with a brightest channel of
        // 150, goes to 195 under the pointer and about 107 when pressed.
        button.up = textPicture(text, rect.size(), plate, ink);
        button.over = textPicture(text, rect.size(), plate.lighter(130), ink);
        button.down = textPicture(text, rect.size(), plate.darker(140), ink);
        button.onRelease = actionsOf(b);
        movie.addButton(button);
    }
    for (const QJsonValue &v : d.value(QStringLiteral("frameActions")).toArray()) {
        const QJsonObject a = v.toObject();
        // The frame must lie between 1 and "frames" to have an effect, since the movie writes
        // actions only for frames it has. The example's frame 36 needs "frames" of at least 36.
        movie.addFrameActions(a.value(QStringLiteral("frame")).toInt(1), actionsOf(a));
    }
    if (!movie.save(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "nv_swfmake: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
