/*
 * Builds an uncompressed Flash movie in memory and can save it to a file. Movie only collects
 * pictures, buttons and frame actions; bytes() then turns them into tags, numbering the characters
 * and depths as it goes, and puts the header in front once the length is known. Each image becomes
 * a bitmap and a rectangular shape filled with it, and it is the shape that is placed or used as a
 * button state. Small helpers append little-endian numbers, while rectangles, matrices and shape
 * records go through a bit packer whose output is padded to whole bytes.
 */
#include "tools/swf/swfwriter.h"

#include <QFile>
#include <QPainter>

#include <zlib.h>

namespace nv::swf {
namespace {

// Coordinates in the movie are twentieths of a pixel, so a width of 100 pixels is written as 2000.
constexpr int kTwips = 20;

// Bits written most significant first, as the format packs rectangles, matrices and shapes.
class Bits
{
public:
    // Takes the lowest count bits of the value, highest first, and hands over a byte whenever
    // eight have gathered. Put 5 in three bits and take() gives 10100000, or 0xA0.
    void put(uint32_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            m_acc = (m_acc << 1) | ((value >> i) & 1);
            if (++m_used == 8)
                flush();
        }
    }
    // Keeps the two's complement bits that fit the field: -1 in two bits is 11. A count of 32 has
    // its own case because shifting a 32-bit value by 32 is undefined.
    void putSigned(int32_t value, int count) { put(static_cast<uint32_t>(value) & ((count == 32) ? 0xFFFFFFFFu : ((1u << count) - 1)), count); }
    // Pads the last byte with zero bits, since what follows a bit-packed record starts on a byte
    // boundary, and leaves the object empty for reuse.
    QByteArray take()
    {
        if (m_used)
            put(0, 8 - m_used);
        return std::exchange(m_out, QByteArray());
    }

private:
    void flush()
    {
        m_out.append(char(m_acc));
        m_acc = 0;
        m_used = 0;
    }
    QByteArray m_out;
    uint32_t m_acc = 0;
    int m_used = 0;
};

// Smallest two's complement width that holds v, sign bit included: 0 and -1 need 1 bit, 1 needs 2,
// and 2000 needs 12 because 2000 is below 2048.
int signedBits(int32_t v)
{
    int n = 1;
    while (n < 32 && (v < -(1 << (n - 1)) || v >= (1 << (n - 1))))
        ++n;
    return n;
}

void u8(QByteArray &b, int v) { b.append(char(v & 0xFF)); }
// Low byte first, unlike the bit fields; u8 masks off the higher bits.
void u16(QByteArray &b, int v)
{
    u8(b, v);
    u8(b, v >> 8);
}
void u32(QByteArray &b, uint32_t v)
{
    u16(b, int(v & 0xFFFF));
    u16(b, int(v >> 16));
}
// Strings of version 6 and later movies are UTF-8.
void str(QByteArray &b, const QString &s)
{
    b += s.toUtf8();
    b.append('\0');
}

// The four values share one width, that of the widest, stored first in five bits. For 0 to 2000
// both ways that is 12 bits each, 5 + 48 = 53 in all, padded to 7 bytes.
QByteArray rect(int x0, int x1, int y0, int y1)
{
    const int n = std::max({signedBits(x0), signedBits(x1), signedBits(y0), signedBits(y1)});
    Bits bits;
    bits.put(uint32_t(n), 5);
    bits.putSigned(x0, n);
    bits.putSigned(x1, n);
    bits.putSigned(y0, n);
    bits.putSigned(y1, n);
    return bits.take();
}

// A matrix with an optional uniform scale (16.16) and a translation in twips.
QByteArray matrix(int32_t scale1616, int tx, int ty)
{
    Bits bits;
    // Zero means no scale is written, which a player reads as 1:1. Otherwise the same factor is
    // written twice, for x and for y.
    if (scale1616) {
        bits.put(1, 1);
        const int n = signedBits(scale1616);
        bits.put(uint32_t(n), 5);
        bits.putSigned(scale1616, n);
        bits.putSigned(scale1616, n);
    } else {
        bits.put(0, 1);
    }
    bits.put(0, 1); // no rotation
    const int n = std::max(signedBits(tx), signedBits(ty));
    bits.put(uint32_t(n), 5);
    bits.putSigned(tx, n);
    bits.putSigned(ty, n);
    return bits.take();
}

// The code takes the upper ten bits of the first word and the length the lower six. A length of 63
// announces a separate 32-bit length, so the short form ends at 62: code 9 with 3 bytes gives
// 0x0243. The lossless bitmap codes, 20 and 36, use the long form at any size.
QByteArray tag(int code, const QByteArray &body)
{
    QByteArray out;
    if (body.size() < 63 && code != 20 && code != 36) {
        u16(out, (code << 6) | int(body.size()));
    } else {
        u16(out, (code << 6) | 0x3F);
        u32(out, uint32_t(body.size()));
    }
    return out + body;
}

QByteArray actions(const QList<Action> &list)
{
    QByteArray out;
    for (const Action &a : list) {
        if (a.kind == Action::Stop) {
            u8(out, 0x07);
            continue;
        }
        if (a.kind == Action::Code) {
            // Copied as it is, so it must hold whole actions and no end flag, or the actions after
            // it would not be reached.
            out += a.code;
            continue;
        }
        // fscommand(c, a) is getURL("FSCommand:" + c, a).
        QByteArray body;
        str(body, QStringLiteral("FSCommand:") + a.command);
        str(body, a.args);
        u8(out, 0x83);
        u16(out, int(body.size()));
        out += body;
    }
    u8(out, 0); // ActionEndFlag
    return out;
}

// DefineBitsLossless2: 32-bit premultiplied ARGB, zlib compressed.
QByteArray bitmapTag(int id, const QImage &image)
{
    const QImage img = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QByteArray pixels;
    pixels.reserve(img.width() * img.height() * 4);
    for (int y = 0; y < img.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            u8(pixels, qAlpha(line[x]));
            u8(pixels, qRed(line[x]));
            u8(pixels, qGreen(line[x]));
            u8(pixels, qBlue(line[x]));
        }
    }
    // compressBound gives the largest size the result can have. compress2 replaces it with the
    // size really used, and the buffer is cut to that.
    uLongf packedSize = compressBound(uLong(pixels.size()));
    QByteArray packed(qsizetype(packedSize), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef *>(packed.data()), &packedSize,
              reinterpret_cast<const Bytef *>(pixels.constData()), uLong(pixels.size()), 9);
    packed.truncate(qsizetype(packedSize));
    QByteArray body;
    u16(body, id);
    u8(body, 5);
    u16(body, img.width());
    u16(body, img.height());
    return tag(36, body + packed);
}

// DefineShape: a rectangle of the bitmap's size filled with the bitmap (clipped, 1:1).
QByteArray shapeTag(int id, int bitmapId, QSize size)
{
    const int w = size.width() * kTwips, h = size.height() * kTwips;
    QByteArray body;
    u16(body, id);
    body += rect(0, w, 0, h);
    u8(body, 1);    // one fill style
    u8(body, 0x41); // clipped bitmap fill
    u16(body, bitmapId);
    // A bitmap fill maps one bitmap pixel to one twip, so a scale of 20 (20 << 16 in 16.16) brings
    // it back to one screen pixel.
    body += matrix(kTwips << 16, 0, 0);
    u8(body, 0); // no line styles
    Bits bits;
    bits.put(1, 4); // fill bits
    bits.put(0, 4); // line bits
    // Style change: move to (0,0), fill style 1.
    bits.put(0, 1);
    bits.put(0b00101, 5); // StateFillStyle1 | StateMoveTo
    const int n = std::max(signedBits(0), 1);
    bits.put(uint32_t(n), 5);
    bits.putSigned(0, n);
    bits.putSigned(0, n);
    bits.put(1, 1); // fill style 1
    // The width is stored less 2 in four bits, so an edge has at least 2 bits and at most 17. That
    // limits a side to 65535 twips, or 3276 whole pixels. A horizontal or vertical edge stores
    // only the coordinate that changes.
    auto edge = [&](int dx, int dy) {
        bits.put(1, 1); // edge
        bits.put(1, 1); // straight
        const int nb = std::max(signedBits(dx), signedBits(dy));
        bits.put(uint32_t(std::max(nb, 2) - 2), 4);
        const int used = std::max(nb, 2);
        if (dx != 0 && dy != 0) {
            bits.put(1, 1);
            bits.putSigned(dx, used);
            bits.putSigned(dy, used);
        } else {
            bits.put(0, 1);
            bits.put(dx == 0 ? 1 : 0, 1); // vertical line?
            bits.putSigned(dx == 0 ? dy : dx, used);
        }
    };
    // Right, down, left and up: clockwise on the screen, which keeps the inside on the right of
    // each edge, the side that fill style 1 paints. The path must end where it began.
    edge(w, 0);
    edge(0, h);
    edge(-w, 0);
    edge(0, -h);
    bits.put(0, 6); // end of shape
    body += bits.take();
    return tag(2, body);
}

QByteArray placeTag(int depth, int characterId, QPoint at)
{
    QByteArray body;
    u8(body, 0x06); // has character, has matrix
    u16(body, depth);
    u16(body, characterId);
    body += matrix(0, at.x() * kTwips, at.y() * kTwips);
    return tag(26, body);
}

QByteArray buttonTag(int id, int upShape, int overShape, int downShape, const QList<Action> &onRelease)
{
    QByteArray records;
    auto record = [&](int states, int shape, int depth) {
        u8(records, states);
        u16(records, shape);
        u16(records, depth);
        records += matrix(0, 0, 0);
        records += QByteArray::fromHex("00"); // CXFORMWITHALPHA without terms (one byte, padded)
    };
    record(0x01 | 0x08, upShape, 1); // up and hit test
    record(0x02, overShape, 2);      // over
    record(0x04, downShape, 3);      // down
    QByteArray body;
    u16(body, id);
    u8(body, 0); // not a menu button
    // Counts this field (2), the records and the end flag (1). Each record takes 8 bytes: 5 for
    // state, shape and depth, 2 for the empty matrix and 1 for the colour transform. The three
    // make 24, and the offset is 27.
    u16(body, int(records.size()) + 1 + 2); // offset from this field to the first action condition
    body += records;
    u8(body, 0); // CharacterEndFlag
    u16(body, 0); // last condition
    u8(body, 0x08); // OverDownToOverUp: released over the button
    u8(body, 0x00);
    body += actions(onRelease);
    return tag(34, body);
}

} // namespace

// At least one frame is kept, because placed pictures appear only when a frame is shown.
Movie::Movie(QSize stage, QColor background, double frameRate, int frames)
    : m_stage(stage), m_background(background), m_rate(frameRate), m_frames(std::max(frames, 1))
{
}

void Movie::addPicture(const Picture &picture)
{
    m_pictures.append(picture);
}

void Movie::addButton(const Button &button)
{
    m_buttons.append(button);
}

void Movie::addFrameActions(int frame, const QList<Action> &actions)
{
    m_frameActions.append({frame, actions});
}

QByteArray Movie::bytes() const
{
    QByteArray tags;
    QByteArray attrs;
    u32(attrs, 0);
    // From version 8 on, the file attributes must be the first tag.
    tags += tag(69, attrs);
    QByteArray bg;
    u8(bg, m_background.red());
    u8(bg, m_background.green());
    u8(bg, m_background.blue());
    tags += tag(9, bg);

    int nextId = 1, depth = 1;
    // Uses two ids and returns the second, the shape's, which is the one to place. The first
    // picture gets bitmap 1 and shape 2.
    auto defineImage = [&](const QImage &img) {
        const int bitmap = nextId++;
        const int shape = nextId++;
        tags += bitmapTag(bitmap, img);
        tags += shapeTag(shape, bitmap, img.size());
        return shape;
    };
    for (const Picture &p : m_pictures)
        tags += placeTag(depth++, defineImage(p.image), p.at);
    for (const Button &b : m_buttons) {
        const QImage up = b.up.scaled(b.rect.size());
        const QImage over = (b.over.isNull() ? b.up : b.over).scaled(b.rect.size());
        // Falls back to over, which may itself have come from up, so a button with only an up
        // picture works in all states. Scaling stretches to the button's rectangle without keeping
        // proportions.
        const QImage down = (b.down.isNull() ? over : b.down).scaled(b.rect.size());
        const int upShape = defineImage(up);
        const int overShape = defineImage(over);
        const int downShape = defineImage(down);
        const int id = nextId++;
        tags += buttonTag(id, upShape, overShape, downShape, b.onRelease);
        tags += placeTag(depth++, id, b.rect.topLeft());
    }
    // Several lists for one frame are written in the order they were added. Frames count from 1,
    // and a list for a number outside 1 to m_frames is not written.
    for (int frame = 1; frame <= m_frames; ++frame) {
        for (const auto &[at, list] : m_frameActions)
            if (at == frame)
                tags += tag(12, actions(list));
        tags += tag(1, QByteArray());
    }
    tags += tag(0, QByteArray());

    QByteArray header = "FWS";
    u8(header, 8);
    QByteArray rest = rect(0, m_stage.width() * kTwips, 0, m_stage.height() * kTwips);
    // The rate is 8.8 fixed point, low byte first: 12.5 gives 3200, or 0x0C80, written as 80 0C.
    const int rate = int(m_rate * 256);
    u8(rest, rate & 0xFF);
    u8(rest, rate >> 8);
    u16(rest, m_frames);
    rest += tags;
    // The length covers the whole file, including the 4 bytes of this field, which are not yet in
    // header when its size is taken.
    u32(header, uint32_t(header.size() + 4 + rest.size()));
    return header + rest;
}

bool Movie::save(const QString &path) const
{
    QFile f(path);
    const QByteArray b = bytes();
    return f.open(QIODevice::WriteOnly) && f.write(b) == b.size();
}

QImage textPicture(const QString &text, QSize size, QColor plate, QColor ink)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(plate);
    p.setPen(QPen(ink, 2));
    // The inset of 1 leaves room for the outer half of the 2 pixel pen, so the outline is not cut
    // at the image border.
    p.drawRoundedRect(QRectF(1, 1, size.width() - 2, size.height() - 2), 10, 10);
    QFont f(QStringLiteral("Arial"));
    // A third of the height, but at least 10 pixels: a plate 60 high gets 20, one 24 high gets 10.
    f.setPixelSize(std::max(10, size.height() / 3));
    f.setBold(true);
    p.setFont(f);
    p.drawText(img.rect(), Qt::AlignCenter | Qt::TextWordWrap, text);
    return img;
}

} // namespace nv::swf
