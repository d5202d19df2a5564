/*
 * Assembles a complete AVI file in memory, working from the innermost bytes outwards. The two
 * public functions share one builder and differ only in how a frame is encoded. Every frame is
 * encoded first, because the headers have to state the largest frame size. The header chunks
 * follow, then the frame data and its index are built side by side, and a RIFF chunk wraps the
 * result.
 */
#include "tests/support/avi.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>

namespace nv::test {
namespace {

void u32(QByteArray &b, quint32 v)
{
    char raw[4];
    qToLittleEndian(v, raw);
    b.append(raw, 4);
}

void u16(QByteArray &b, quint16 v)
{
    char raw[2];
    qToLittleEndian(v, raw);
    b.append(raw, 2);
}

// The size field counts the data alone, while the pad byte keeps the next chunk on an even offset.
// Five data bytes give a size of 5 and 14 bytes in all: 4 id, 4 size, 5 data, 1 pad.
QByteArray chunk(const char *id, const QByteArray &data)
{
    QByteArray b(id, 4);
    u32(b, quint32(data.size()));
    b += data;
    if (data.size() % 2)
        b += '\0';
    return b;
}

// The type is the start of the list's data, so the size field includes its four bytes.
QByteArray list(const char *type, const QByteArray &data)
{
    return chunk("LIST", QByteArray(type, 4) + data);
}

// Linear mix in which the first and last frames get the exact end colours. Red to blue over three
// frames gives t = 0.5 in the middle, so (127, 0, 127). A single frame takes `first`, which also
// avoids dividing by zero.
QColor between(QColor first, QColor last, int f, int frames)
{
    const double t = frames > 1 ? double(f) / (frames - 1) : 0;
    const auto mix = [t](int a, int b) { return int(a + (b - a) * t); };
    return QColor(mix(first.red(), last.red()), mix(first.green(), last.green()), mix(first.blue(), last.blue()));
}

QByteArray build(QSize size, int frames, int fps, QColor first, QColor last, bool mjpeg)
{
    const int w = size.width(), h = size.height();
    // DIB rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16.
    const int stride = (w * 3 + 3) & ~3;
    // Raw frames have one size; JPEG frames each their own.
    QList<QByteArray> data;
    for (int f = 0; f < frames; ++f) {
        const QColor c = between(first, last, f, frames);
        if (mjpeg) {
            QImage img(size, QImage::Format_RGB32);
            img.fill(c);
            QBuffer out;
            out.open(QIODevice::WriteOnly);
            img.save(&out, "JPG", 90);
            data << out.data();
        } else {
            QByteArray pixels(stride * h, '\0');
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // Pixels are stored blue, green, red. The row padding keeps the zeros the
                    // buffer was made with.
                    char *px = pixels.data() + y * stride + x * 3;
                    px[0] = char(c.blue());
                    px[1] = char(c.green());
                    px[2] = char(c.red());
                }
            data << pixels;
        }
    }
    quint32 frameBytes = 0;
    for (const QByteArray &d : data)
        frameBytes = std::max(frameBytes, quint32(d.size()));

    QByteArray avih;
    // Whole microseconds only: 30 fps becomes 33333. The exact rate is in the stream header as
    // rate over scale. `fps` must not be 0.
    u32(avih, quint32(1000000 / fps)); // microseconds per frame
    u32(avih, frameBytes * quint32(fps));
    u32(avih, 0);
    u32(avih, 0x10); // has index
    u32(avih, quint32(frames));
    u32(avih, 0);
    u32(avih, 1); // streams
    u32(avih, frameBytes);
    u32(avih, quint32(w));
    u32(avih, quint32(h));
    for (int i = 0; i < 4; ++i)
        u32(avih, 0);

    // Stream type and handler in one, four characters each; the space in "DIB " is part of the
    // code.
    QByteArray strh(mjpeg ? "vidsMJPG" : "vidsDIB ", 8);
    u32(strh, 0); // flags
    u16(strh, 0); // priority
    u16(strh, 0); // language
    u32(strh, 0); // initial frames
    u32(strh, 1); // scale
    u32(strh, quint32(fps)); // rate
    u32(strh, 0); // start
    u32(strh, quint32(frames));
    u32(strh, frameBytes);
    u32(strh, 0xFFFFFFFF); // quality
    u32(strh, 0); // sample size
    u16(strh, 0);
    u16(strh, 0);
    u16(strh, quint16(w));
    u16(strh, quint16(h));

    QByteArray strf;
    // The size of this header itself, which the fields up to the end of `strf` add up to.
    u32(strf, 40);
    u32(strf, quint32(w));
    u32(strf, quint32(h)); // bottom-up
    u16(strf, 1);
    u16(strf, 24);
    if (mjpeg)
        strf += QByteArray("MJPG", 4);
    else
        u32(strf, 0); // BI_RGB
    u32(strf, frameBytes);
    u32(strf, 0);
    u32(strf, 0);
    u32(strf, 0);
    u32(strf, 0);

    const QByteArray hdrl = list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)));

    // The list type is put in by hand because index offsets count from it: the first frame is at
    // 4. A raw 2x2 frame has 16 bytes, 24 with its chunk header, so the second is at 28. The
    // offset has to be read before the frame is appended.
    QByteArray movi("movi", 4);
    QByteArray idx;
    const char *tag = mjpeg ? "00dc" : "00db";
    for (const QByteArray &frame : data) {
        idx += tag;
        u32(idx, 0x10); // key frame
        u32(idx, quint32(movi.size()));
        u32(idx, quint32(frame.size()));
        movi += chunk(tag, frame);
    }
    // `movi` already begins with its type, so it is wrapped by chunk() and not by list(), which
    // would add another.
    const QByteArray body = QByteArray("AVI ", 4) + hdrl + chunk("LIST", movi) + chunk("idx1", idx);
    return chunk("RIFF", body);
}

} // namespace

QByteArray buildAvi(QSize size, int frames, int fps, QColor first, QColor last)
{
    return build(size, frames, fps, first, last, false);
}

QByteArray buildMjpegAvi(QSize size, int frames, int fps, QColor first, QColor last)
{
    return build(size, frames, fps, first, last, true);
}

} // namespace nv::test
