// Draws the sample disc's pictures that are not movies:
//   nv_demo_assets <content folder>   (writes DAT/SALIR/PSALIR.BMP and the music under DAT/MUS)
#include <QDir>
#include <QFile>
#include <QtEndian>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

// A tone with a soft start and end, as 16-bit mono PCM in a WAV file.
QByteArray toneWav(const std::vector<std::pair<double, int>> &notes)
{
    const int rate = 22050;
    QByteArray pcm;
    for (const auto &[hz, ms] : notes) {
        const int n = rate * ms / 1000;
        for (int i = 0; i < n; ++i) {
            const double envelope = std::min({1.0, i / 400.0, (n - i) / 400.0});
            const qint16 v = qint16(9000 * envelope * std::sin(2 * M_PI * hz * i / rate));
            char b[2];
            qToLittleEndian(v, b);
            pcm.append(b, 2);
        }
    }
    QByteArray out("RIFF");
    auto u32 = [&out](quint32 v) { char b[4]; qToLittleEndian(v, b); out.append(b, 4); };
    auto u16 = [&out](quint16 v) { char b[2]; qToLittleEndian(v, b); out.append(b, 2); };
    u32(quint32(36 + pcm.size()));
    out += "WAVEfmt ";
    u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
    out += "data";
    u32(quint32(pcm.size()));
    return out + pcm;
}

// A one-track standard MIDI file: a melody on a piano, notes of `ticks` at 480 per quarter.
QByteArray melodyMidi(const std::vector<std::pair<int, int>> &notes)
{
    QByteArray track;
    auto varlen = [&track](quint32 v) {
        QByteArray bytes(1, char(v & 0x7F));
        while (v >>= 7)
            bytes.prepend(char(0x80 | (v & 0x7F)));
        track += bytes;
    };
    track += QByteArray("\x00\xFF\x51\x03\x07\xA1\x20", 7); // 120 beats a minute
    track += QByteArray("\x00\xC0\x00", 3);                  // piano
    for (const auto &[note, ticks] : notes) {
        varlen(0);
        track += char(0x90);
        track += char(note);
        track += char(90);
        varlen(quint32(ticks));
        track += char(0x80);
        track += char(note);
        track += char(0);
    }
    track += QByteArray("\x00\xFF\x2F\x00", 4);
    QByteArray out("MThd\0\0\0\x06\0\0\0\x01\x01\xE0", 14);
    out += "MTrk";
    char len[4];
    qToBigEndian(quint32(track.size()), len);
    out.append(len, 4);
    return out + track;
}

// Slide n of a series, as exported from a presentation, and its thumbnail.
QImage slidePicture(const QString &series, int n, int count)
{
    QImage img(800, 600, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 600);
    g.setColorAt(0, QColor(250, 250, 252));
    g.setColorAt(1, QColor(222, 228, 240));
    p.fillRect(img.rect(), g);
    p.fillRect(QRect(0, 0, 800, 110), QColor(24, 44, 104));
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(40);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(40, 0, 720, 110), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("%1: diapositiva %2").arg(series).arg(n));
    // A bar chart whose bars grow with the slide number, so each slide is told apart at a glance.
    const QColor bars[] = {QColor(200, 60, 60), QColor(60, 140, 80), QColor(40, 90, 170), QColor(230, 170, 40)};
    for (int i = 0; i < 4; ++i) {
        const int h = 60 + ((n * 37 + i * 53) % 260);
        p.fillRect(QRect(120 + i * 150, 540 - h, 100, h), bars[i]);
    }
    p.setPen(QPen(QColor(40, 40, 40), 3));
    p.drawLine(90, 540, 720, 540);
    f.setPixelSize(22);
    f.setBold(false);
    p.setFont(f);
    p.setPen(QColor(40, 40, 40));
    p.drawText(QRect(0, 550, 780, 40), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("%1 / %2").arg(n).arg(count));
    return img;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

bool writeManual(const QString &root);  // demo_manual.cpp
bool writeGallery(const QString &root); // demo_gallery.cpp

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

    // The background music: two short tunes as MIDI, one as WAV (the list is DAT/MUS/JUKEBOX.INI).
    QDir().mkpath(root + QStringLiteral("/DAT/MUS"));
    const bool music =
        writeFile(root + QStringLiteral("/DAT/MUS/cancao.mid"),
                  melodyMidi({{60, 480}, {64, 480}, {67, 480}, {72, 960}, {67, 480}, {64, 480}, {60, 960}})) &&
        writeFile(root + QStringLiteral("/DAT/MUS/licoes.wav"),
                  toneWav({{523.25, 400}, {659.25, 400}, {783.99, 400}, {1046.5, 800}})) &&
        writeFile(root + QStringLiteral("/DAT/MUS/final.mid"),
                  melodyMidi({{72, 480}, {71, 480}, {69, 480}, {67, 960}, {65, 480}, {64, 480}, {60, 1440}}));
    // Two slide series: "COM" with ten slides, "CDC" with two; thumbnails and the presentations.
    bool slides = true;
    for (const auto &[series, count] : {std::pair{QStringLiteral("COM"), 10}, std::pair{QStringLiteral("CDC"), 2}}) {
        const QString folder = root + QStringLiteral("/DAT/PPT/PRES") + series;
        QDir().mkpath(folder);
        QDir().mkpath(folder + QStringLiteral("_T"));
        for (int n = 1; n <= count; ++n) {
            const QImage slide = slidePicture(series, n, count);
            slides = slides && slide.save(folder + QStringLiteral("/Diapositiva%1.jpg").arg(n), "JPG", 90) &&
                     slide.scaled(110, 83, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .save(folder + QStringLiteral("_T/Diapositiva%1.jpg").arg(n), "JPG", 90);
        }
        slides = slides && writeFile(folder + QStringLiteral(".PPT"),
                                     "Presentaci\xf3n " + series.toLatin1() + ": las diapositivas de esta serie.\r\n");
    }
    if (!slides) {
        std::fprintf(stderr, "nv_demo_assets: cannot write the slides\n");
        return 1;
    }
    if (!music) {
        std::fprintf(stderr, "nv_demo_assets: cannot write the music\n");
        return 1;
    }

    if (!writeManual(root)) {
        std::fprintf(stderr, "nv_demo_assets: cannot write the book's parts\n");
        return 1;
    }
    if (!writeGallery(root)) {
        std::fprintf(stderr, "nv_demo_assets: cannot write the gallery\n");
        return 1;
    }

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
