#include "tests/support/avi.h"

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

QByteArray chunk(const char *id, const QByteArray &data)
{
    QByteArray b(id, 4);
    u32(b, quint32(data.size()));
    b += data;
    if (data.size() % 2)
        b += '\0';
    return b;
}

QByteArray list(const char *type, const QByteArray &data)
{
    return chunk("LIST", QByteArray(type, 4) + data);
}

} // namespace

QByteArray buildAvi(QSize size, int frames, int fps, QColor first, QColor last)
{
    const int w = size.width(), h = size.height();
    const int stride = (w * 3 + 3) & ~3;
    const quint32 frameBytes = quint32(stride * h);

    QByteArray avih;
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

    QByteArray strh("vidsDIB ", 8);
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
    u32(strf, 40);
    u32(strf, quint32(w));
    u32(strf, quint32(h)); // bottom-up
    u16(strf, 1);
    u16(strf, 24);
    u32(strf, 0); // BI_RGB
    u32(strf, frameBytes);
    u32(strf, 0);
    u32(strf, 0);
    u32(strf, 0);
    u32(strf, 0);

    const QByteArray hdrl = list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)));

    QByteArray movi("movi", 4);
    QByteArray idx;
    for (int f = 0; f < frames; ++f) {
        const double t = frames > 1 ? double(f) / (frames - 1) : 0;
        const auto mix = [t](int a, int b) { return char(a + (b - a) * t); };
        QByteArray pixels(int(frameBytes), '\0');
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                char *px = pixels.data() + y * stride + x * 3;
                px[0] = mix(first.blue(), last.blue());
                px[1] = mix(first.green(), last.green());
                px[2] = mix(first.red(), last.red());
            }
        idx += "00db";
        u32(idx, 0x10); // key frame
        u32(idx, quint32(movi.size()));
        u32(idx, frameBytes);
        movi += chunk("00db", pixels);
    }
    const QByteArray body = QByteArray("AVI ", 4) + hdrl + chunk("LIST", movi) + chunk("idx1", idx);
    return chunk("RIFF", body);
}

} // namespace nv::test
