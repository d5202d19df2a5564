/*
 * Finds the buttons of a Flash movie without playing it, with the place, command, argument and
 * text of each. readMovieButtons unpacks the file; Movie cuts it into tags, stores the characters
 * they define by id, and replays the placement tags to get the display list at the last frame.
 * collect then walks that list through nested clips and turns the buttons into pixel rectangles on
 * the stage. Definitions must be stored before collect runs, and a font's codes before the texts
 * that use them. Scripts are only scanned for an fscommand, not run.
 */
#include "player/core/moviebuttons.h"

#include "common/text/codepage.h"

#include <QHash>
#include <QRegularExpression>
#include <QTransform>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

namespace nv::player {

namespace {

constexpr qsizetype kMaxMovie = 64 * 1024 * 1024; // what a stage's movie may unpack to
constexpr int kMaxNesting = 8;                   // clips within clips looked into

// Little-endian fields and bit-packed records of the file, bounded: reading past the end leaves
// `ok` false and gives zeros.
class Reader
{
public:
    // Keeps a reference, so the data must outlive the reader. Positions are offsets into the whole
    // array, which lets one reader's position serve another.
    Reader(const QByteArray &data, qsizetype begin, qsizetype end) : m_data(data), m_pos(begin), m_end(end) {}

    bool ok() const { return m_ok; }
    qsizetype pos() const { return m_pos; }
    qsizetype end() const { return m_end; }
    bool atEnd() const { return m_pos >= m_end; }
    void seek(qsizetype pos)
    {
        m_bit = 0;
        if (pos < 0 || pos > m_end) {
            m_ok = false;
            m_pos = m_end;
            return;
        }
        m_pos = pos;
    }
    void skip(qsizetype n) { seek(m_pos + n); }

    quint8 u8()
    {
        align();
        if (m_pos + 1 > m_end)
            return fail<quint8>();
        return quint8(m_data[m_pos++]);
    }
    quint16 u16()
    {
        // Two statements fix the order of the reads; in a single expression the high byte could be
        // taken first. The bytes 0x34 0x12 give 0x1234.
        const quint16 lo = u8();
        return quint16(lo | (quint16(u8()) << 8));
    }
    qint16 s16() { return qint16(u16()); }
    quint32 u32()
    {
        const quint32 lo = u16();
        return lo | (quint32(u16()) << 16);
    }
    QByteArray cstr()
    {
        align();
        const qsizetype zero = m_data.indexOf('\0', m_pos);
        // The search covers the whole array, so a zero beyond this reader's end is refused: a
        // string may not run into the next tag.
        if (zero < 0 || zero >= m_end)
            return fail<QByteArray>();
        QByteArray s = m_data.mid(m_pos, zero - m_pos);
        m_pos = zero + 1;
        return s;
    }

    // Takes bits from the top of each byte down and does not align first, so calls can follow one
    // another within a byte. From 0xB0 (10110000), ub(3) gives 5 and a following ub(2) gives 2.
    quint32 ub(int bits)
    {
        quint32 v = 0;
        for (int i = 0; i < bits; ++i) {
            if (m_pos >= m_end)
                return fail<quint32>();
            v = (v << 1) | ((quint8(m_data[m_pos]) >> (7 - m_bit)) & 1u);
            if (++m_bit == 8) {
                m_bit = 0;
                ++m_pos;
            }
        }
        return v;
    }
    qint32 sb(int bits)
    {
        // Records use width 0 for a plain zero; without this the shift below would be by -1.
        if (bits <= 0)
            return 0;
        quint32 v = ub(bits);
        // Extends the sign: the five bits 11110 read as 30, and setting all the bits above them
        // makes -2. Shifting by 32 would be undefined, hence the first test.
        if (bits < 32 && (v & (1u << (bits - 1))))
            v |= ~0u << bits;
        return qint32(v);
    }
    void align()
    {
        if (m_bit) {
            m_bit = 0;
            ++m_pos;
        }
    }

    // Twips.
    QRectF rect()
    {
        align();
        // Five bits give the width of the four values after them, which come as both x edges, then
        // both y edges.
        const int n = int(ub(5));
        const qint32 x0 = sb(n), x1 = sb(n), y0 = sb(n), y1 = sb(n);
        align();
        return QRectF(QPointF(x0, y0), QPointF(x1, y1)).normalized();
    }
    QTransform matrix()
    {
        align();
        double sx = 1, sy = 1, r0 = 0, r1 = 0;
        // Scale and skew are optional 16.16 fixed-point numbers, so 65536 is 1.0; a missing scale
        // stays 1 and a missing skew 0. The translation is not optional and stays in twips.
        if (ub(1)) {
            const int n = int(ub(5));
            sx = sb(n) / 65536.0;
            sy = sb(n) / 65536.0;
        }
        if (ub(1)) {
            const int n = int(ub(5));
            r0 = sb(n) / 65536.0;
            r1 = sb(n) / 65536.0;
        }
        const int n = int(ub(5));
        const double tx = sb(n), ty = sb(n);
        align();
        return QTransform(sx, r0, r1, sy, tx, ty);
    }
    // Reads past the record without keeping it, so that the next field starts at the right bit.
    // With alpha, both parts present and width 9, that is 8 values or 72 bits.
    void colorTransform(bool alpha)
    {
        align();
        const bool add = ub(1), mult = ub(1);
        const int n = int(ub(4));
        const int terms = alpha ? 4 : 3;
        for (int i = 0; i < terms * (int(add) + int(mult)); ++i)
            sb(n);
        align();
    }

private:
    template <typename T>
    T fail()
    {
        // Moving to the end makes loops that test atEnd() stop as well as those that test ok().
        // Nothing sets the flag back to true.
        m_ok = false;
        m_pos = m_end;
        return T();
    }

    const QByteArray &m_data;
    qsizetype m_pos;
    qsizetype m_end;
    int m_bit = 0;
    bool m_ok = true;
};

struct Placement
{
    quint16 character = 0;
    QTransform matrix;
};

// One character within a button and the states that show it. The state bits combine: 9 is up and
// hit.
struct Record
{
    quint8 states = 0; // 1 up, 2 over, 4 down, 8 hit
    quint16 character = 0;
    QTransform matrix;
};

// Anything the movie defines by id; which fields are filled depends on the kind. It is built by
// position in braces, so a field added in the middle would shift the values after it.
struct Character
{
    enum Kind { Shape, Text, Button, Sprite } kind = Shape;
    QRectF bounds; // twips, in its own space (shapes, texts)
    QString text;
    QList<Record> records;
    QString command, args;
    std::map<int, Placement> displayList; // a clip's, at its last frame
};

struct Tag
{
    int code;
    qsizetype begin, end;
};

// The characters and font codes gathered so far: define() fills them, collect() reads them. The
// data is held by reference and must live as long as the movie.
class Movie
{
public:
    Movie(const QByteArray &data, int version) : m_data(data), m_version(version) {}

    // The tags from `begin` to the end tag (or `end`).
    QList<Tag> tags(qsizetype begin, qsizetype end) const
    {
        QList<Tag> out;
        Reader r(m_data, begin, end);
        while (!r.atEnd()) {
            const quint16 head = r.u16();
            // The low 6 bits are the length and the rest the code; 63 means that a 32-bit length
            // follows. So 0x00BF is code 2 with a long length.
            qsizetype length = head & 0x3f;
            if (length == 0x3f)
                length = r.u32();
            const int code = head >> 6;
            // A body that runs past the end stops the walk, but the tags found before it are kept.
            if (!r.ok() || length < 0 || r.pos() + length > end)
                break;
            if (code == 0)
                break;
            out.append({code, r.pos(), r.pos() + length});
            r.skip(length);
        }
        return out;
    }

    void define(const Tag &t)
    {
        Reader r(m_data, t.begin, t.end);
        switch (t.code) {
        case 2: case 22: case 32: case 83: case 46: case 84: { // shapes and morph shapes
            const quint16 id = r.u16();
            // Only the tag's first rectangle is kept; the outline after it is left unread.
            m_chars[id] = Character{Character::Shape, r.rect(), {}, {}, {}, {}, {}};
            break;
        }
        case 11: case 33: text(r, t.code == 33); break;
        case 37: editText(r); break;
        case 48: case 75: font2(r); break;
        case 13: case 62: fontInfo(r, t.code == 62); break;
        case 7: case 34: button(r, t.code == 34); break;
        case 39: sprite(r, t); break;
        default: break;
        }
    }

    // A timeline's display list at its last frame.
    std::map<int, Placement> play(const QList<Tag> &tags)
    {
        // Later tags act on what earlier ones left at a depth, so they must come in file order.
        // Frame ends are not tracked: going through them all leaves the last frame.
        std::map<int, Placement> list;
        for (const Tag &t : tags) {
            Reader r(m_data, t.begin, t.end);
            if (t.code == 4) {
                const quint16 id = r.u16();
                const quint16 depth = r.u16();
                list[depth] = {id, r.matrix()};
            } else if (t.code == 26 || t.code == 70) {
                const quint8 flags = r.u8();
                quint8 flags2 = 0;
                if (t.code == 70)
                    flags2 = r.u8();
                const quint16 depth = r.u16();
                if (t.code == 70 && ((flags2 & 0x08) || ((flags2 & 0x10) && (flags & 0x02))))
                    r.cstr(); // class name
                const bool move = flags & 0x01;
                std::optional<quint16> id;
                if (flags & 0x02)
                    id = r.u16();
                std::optional<QTransform> m;
                if (flags & 0x04)
                    m = r.matrix();
                // A character without the move flag takes over the depth, with an identity matrix
                // if none is given. Otherwise only the fields present change: a matrix alone keeps
                // the character, an id alone keeps the matrix. At an empty depth nothing happens.
                if (id && !move)
                    list[depth] = {*id, m.value_or(QTransform())};
                else if (auto it = list.find(depth); it != list.end()) {
                    if (id)
                        it->second.character = *id;
                    if (m)
                        it->second.matrix = *m;
                }
            } else if (t.code == 5) {
                r.u16();
                list.erase(r.u16());
            } else if (t.code == 28) {
                list.erase(r.u16());
            }
        }
        return list;
    }

    void collect(const std::map<int, Placement> &list, const QTransform &outer, int nesting, QList<MovieButton> &out)
    {
        for (const auto &[depth, p] : list) {
            const auto it = m_chars.constFind(p.character);
            if (it == m_chars.cend())
                continue;
            // QTransform applies the left factor first: the placement within the clip, then the
            // clip's own. Swapped, buttons in scaled or turned clips would land elsewhere.
            const QTransform m = p.matrix * outer;
            if (it->kind == Character::Button) {
                const QRectF r = m.mapRect(buttonBounds(*it, nesting));
                // A button without area cannot be clicked, so it is not listed.
                if (r.isEmpty())
                    continue;
                // There are 20 twips to a pixel: 1600 by 400 becomes 80 by 20. The name stays
                // empty until the buttons are sorted.
                out.append({QRectF(r.topLeft() / 20.0, r.size() / 20.0), it->command, it->args, buttonText(*it), {}});
            } else if (it->kind == Character::Sprite && nesting < kMaxNesting) {
                collect(it->displayList, m, nesting + 1, out);
            }
        }
    }

    QString decode(const QByteArray &s) const
    {
        // Texts are UTF-8 from version 6 on, the system's code page before.
        return m_version >= 6 ? QString::fromUtf8(s) : codepage::fromAnsi(s);
    }

private:
    // The box of a character in its own space; buttons and clips join those of their parts.
    // Unknown ids and too deep nesting give an empty rectangle, which adds nothing to a union. The
    // limit also ends the recursion if ids refer to each other in a circle.
    QRectF bounds(quint16 id, int nesting) const
    {
        const auto it = m_chars.constFind(id);
        if (it == m_chars.cend() || nesting > kMaxNesting)
            return {};
        switch (it->kind) {
        case Character::Shape:
        case Character::Text: return it->bounds;
        case Character::Button: return buttonBounds(*it, nesting + 1);
        case Character::Sprite: {
            QRectF all;
            for (const auto &[depth, p] : it->displayList)
                all |= p.matrix.mapRect(bounds(p.character, nesting + 1));
            return all;
        }
        }
        return {};
    }

    // The hit state is the area that answers the mouse, though it is not drawn. If it has no area,
    // the up state is measured instead.
    QRectF buttonBounds(const Character &b, int nesting) const
    {
        QRectF hit, up;
        for (const Record &rec : b.records) {
            const QRectF r = rec.matrix.mapRect(bounds(rec.character, nesting + 1));
            if (rec.states & 0x08)
                hit |= r;
            if (rec.states & 0x01)
                up |= r;
        }
        return hit.isEmpty() ? up : hit;
    }

    // Only texts placed directly in the up state count, in record order; text inside a clip or
    // drawn as a shape is not seen.
    QString buttonText(const Character &b) const
    {
        QStringList parts;
        for (const Record &rec : b.records) {
            if (!(rec.states & 0x01))
                continue;
            const auto it = m_chars.constFind(rec.character);
            if (it != m_chars.cend() && it->kind == Character::Text && !it->text.trimmed().isEmpty())
                parts << it->text.simplified();
        }
        return parts.join(u' ');
    }

    // Rebuilds the words from glyph numbers: m_codes turns those of the current font into
    // characters. A font stays in force until a later run names another.
    void text(Reader &r, bool alpha)
    {
        const quint16 id = r.u16();
        Character c{Character::Text, r.rect(), {}, {}, {}, {}, {}};
        c.bounds = r.matrix().mapRect(c.bounds);
        const int glyphBits = r.u8(), advanceBits = r.u8();
        quint16 font = 0;
        while (r.ok()) {
            const quint8 flags = r.u8();
            if (flags == 0)
                break;
            // The font flag covers two fields: the id here and the height after both offsets.
            if (flags & 0x08)
                font = r.u16();
            if (flags & 0x04)
                r.skip(alpha ? 4 : 3);
            if (flags & 0x01)
                r.s16();
            if (flags & 0x02)
                r.s16();
            if (flags & 0x08)
                r.u16();
            const int count = r.u8();
            const QList<quint16> codes = m_codes.value(font);
            // A blank keeps the last word of one run from joining the first of the next.
            if (!c.text.isEmpty())
                c.text += u' ';
            for (int i = 0; i < count && r.ok(); ++i) {
                const quint32 glyph = r.ub(glyphBits);
                // The advance is not used, but its bits must be read to reach the next glyph.
                r.sb(advanceBits);
                // A glyph beyond the table, or of a font without one, is left out.
                if (glyph < quint32(codes.size()))
                    c.text += QChar(codes[qsizetype(glyph)]);
            }
            r.align();
        }
        m_chars[id] = c;
    }

    void editText(Reader &r)
    {
        const quint16 id = r.u16();
        Character c{Character::Text, r.rect(), {}, {}, {}, {}, {}};
        const quint8 f1 = r.u8(), f2 = r.u8();
        // The optional fields come in a fixed order, so each one flagged must be passed to reach
        // the text. The font flag again covers two, the id and the height.
        if (f1 & 0x01)
            r.u16();
        if (f2 & 0x80)
            r.cstr();
        if (f1 & 0x01)
            r.u16();
        if (f1 & 0x04)
            r.skip(4);
        if (f1 & 0x02)
            r.u16();
        if (f2 & 0x20)
            r.skip(9);
        r.cstr(); // variable name
        if (f1 & 0x80) {
            c.text = decode(r.cstr());
            if (f2 & 0x02) { // HTML text: its words only
                static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
                c.text.remove(tags);
            }
        }
        // A tag cut short defines nothing, rather than a text with half its words.
        if (r.ok())
            m_chars[id] = c;
    }

    void font2(Reader &r)
    {
        const quint16 id = r.u16();
        const quint8 flags = r.u8();
        r.u8();
        r.skip(r.u8());
        const int glyphs = r.u16();
        const bool wideOffsets = flags & 0x08, wideCodes = flags & 0x04;
        if (glyphs == 0)
            return;
        // Offsets count from the start of the offset table, not of the tag. With 10 glyphs and
        // narrow offsets, the offset of the code table itself lies 20 bytes in.
        const qsizetype table = r.pos();
        r.skip(qsizetype(glyphs) * (wideOffsets ? 4 : 2));
        const quint32 codeOffset = wideOffsets ? r.u32() : r.u16();
        r.seek(table + codeOffset);
        QList<quint16> codes;
        for (int i = 0; i < glyphs && r.ok(); ++i)
            codes << (wideCodes ? r.u16() : r.u8());
        if (r.ok())
            m_codes[id] = codes;
    }

    void fontInfo(Reader &r, bool withLanguage)
    {
        const quint16 id = r.u16();
        r.skip(r.u8());
        const bool wide = r.u8() & 0x01;
        if (withLanguage)
            r.u8();
        QList<quint16> codes;
        // The tag does not say how many codes it holds, so they run to its end; a single byte left
        // over from wide codes is ignored.
        while (r.ok() && r.pos() + (wide ? 2 : 1) <= r.end())
            codes << (wide ? r.u16() : r.u8());
        m_codes[id] = codes;
    }

    // Reads both forms of button. The first has plain records and a single list of actions; the
    // second adds colours, filters and blending to the records and groups its actions by
    // condition.
    void button(Reader &r, bool second)
    {
        const quint16 id = r.u16();
        Character b{Character::Button, {}, {}, {}, {}, {}, {}};
        qsizetype actions = -1;
        if (second) {
            r.u8();
            // The offset counts from its own field: at position 100 with the value 30, the actions
            // start at 130. Zero means there are none.
            const qsizetype at = r.pos();
            const quint16 offset = r.u16();
            if (offset)
                actions = at + offset;
        }
        while (r.ok()) {
            const quint8 flags = r.u8();
            if (flags == 0)
                break;
            Record rec{quint8(flags & 0x0f), r.u16(), {}};
            r.u16(); // depth
            rec.matrix = r.matrix();
            if (second) {
                // None of this is used, but it must be passed to find the next record.
                r.colorTransform(true);
                if (flags & 0x10)
                    skipFilters(r);
                if (flags & 0x20)
                    r.u8();
            }
            b.records << rec;
        }
        if (!second) {
            fsCommand(r, r.end(), b);
        } else if (actions > 0) {
            // Each condition's actions; the release over the button is the press.
            r.seek(actions);
            std::optional<Character> release;
            while (r.ok() && !r.atEnd()) {
                // The size counts from its own first byte. Zero marks the last condition, whose
                // actions run to the end of the tag.
                const qsizetype start = r.pos();
                const quint16 size = r.u16();
                const quint8 when = r.u8();
                r.u8();
                Character found;
                fsCommand(r, size ? start + size : r.end(), found);
                // A release wins over other conditions wherever it stands, and a later release
                // over an earlier one. Without any, the first condition that holds a command
                // counts.
                if (!found.command.isEmpty() && (when & 0x08))
                    release = found;
                else if (!found.command.isEmpty() && !release && b.command.isEmpty())
                    b.command = found.command, b.args = found.args;
                if (!size)
                    break;
                // fsCommand may stop partway through, so the next condition is found from the
                // stored start.
                r.seek(start + size);
            }
            if (release)
                b.command = release->command, b.args = release->args;
        }
        m_chars[id] = b;
    }

    // Filters carry no overall length, so each kind's size must be known to pass it. An unlisted
    // kind sends the reader to the end, and no further records are read.
    static void skipFilters(Reader &r)
    {
        const int count = r.u8();
        for (int i = 0; i < count && r.ok(); ++i) {
            switch (r.u8()) {
            case 0: r.skip(23); break;
            case 1: r.skip(9); break;
            case 2: r.skip(15); break;
            case 3: r.skip(27); break;
            case 4: case 7: {
                const int colours = r.u8();
                // Each colour takes 5 bytes with its ratio: 3 colours make 34 bytes after the
                // count.
                r.skip(colours * 5 + 19);
                break;
            }
            case 5: {
                const int x = r.u8(), y = r.u8();
                r.skip(8 + 4 * x * y + 5);
                break;
            }
            case 6: r.skip(80); break;
            default: r.seek(r.end()); break;
            }
        }
    }

    // The first fscommand of the actions up to `end`: getURL("FSCommand:...") or getURL2 after
    // pushed strings, constants resolved.
    void fsCommand(Reader &r, qsizetype end, Character &into) const
    {
        // Only the constant pool and pushed values are followed, not jumps or other operations, so
        // a command put together at run time is not worked out.
        QStringList pool, stack;
        while (r.ok() && r.pos() < end) {
            const quint8 code = r.u8();
            if (code == 0)
                return;
            // Codes below 0x80 have no length or data; the next byte is already the next action.
            if (code < 0x80)
                continue;
            const quint16 length = r.u16();
            const qsizetype next = r.pos() + length;
            if (next > end)
                return;
            if (code == 0x83) {
                const QString url = decode(r.cstr());
                const QString target = decode(r.cstr());
                if (takeCommand(url, target, into))
                    return;
            } else if (code == 0x88) {
                pool.clear();
                const int count = r.u16();
                for (int i = 0; i < count && r.pos() < next; ++i)
                    pool << decode(r.cstr());
            } else if (code == 0x96) {
                while (r.ok() && r.pos() < next) {
                    switch (r.u8()) {
                    case 0: stack << decode(r.cstr()); break;
                    case 1: {
                        const quint32 bits = r.u32();
                        float f;
                        std::memcpy(&f, &bits, sizeof f);
                        stack << QString::number(double(f));
                        break;
                    }
                    // Values without a text of their own still take a place on the stack;
                    // otherwise the URL and target would come from the wrong positions.
                    case 2: case 3: stack << QString(); break;
                    case 4: r.u8(); stack << QString(); break;
                    case 5: stack << QString::number(r.u8()); break;
                    case 6: {
                        // Stored as two 32-bit halves, high half first.
                        const quint64 hi = r.u32(), lo = r.u32();
                        const quint64 bits = (hi << 32) | lo;
                        double d;
                        std::memcpy(&d, &bits, sizeof d);
                        stack << QString::number(d);
                        break;
                    }
                    case 7: stack << QString::number(qint32(r.u32())); break;
                    // An index beyond the pool gives an empty string.
                    case 8: stack << pool.value(r.u8()); break;
                    case 9: stack << pool.value(r.u16()); break;
                    // The length of an unknown type cannot be told, so the rest of this push is
                    // given up.
                    default: r.seek(next); break;
                    }
                }
            } else if (code == 0x9a && stack.size() >= 2) {
                // The target was pushed last and comes off first; it carries the command's
                // argument.
                const QString target = stack.takeLast();
                const QString url = stack.takeLast();
                if (takeCommand(url, target, into))
                    return;
            }
            r.seek(next);
        }
    }

    static bool takeCommand(const QString &url, const QString &target, Character &into)
    {
        static const QString prefix = QStringLiteral("FSCommand:");
        // "FSCommand:PANTALLA" with the target "31" gives the command PANTALLA and the argument
        // 31. Other addresses are refused, and the scan goes on.
        if (!url.startsWith(prefix, Qt::CaseInsensitive))
            return false;
        into.command = url.mid(prefix.size());
        into.args = target;
        return true;
    }

    void sprite(Reader &r, const Tag &t)
    {
        // A clip is reduced to its last frame here, but the ids it places are looked up only
        // later, by bounds() and collect().
        const quint16 id = r.u16();
        r.u16();
        Character s{Character::Sprite, {}, {}, {}, {}, {}, {}};
        if (++m_spriteDepth <= kMaxNesting)
            s.displayList = play(tags(r.pos(), t.end));
        --m_spriteDepth;
        m_chars[id] = s;
    }

    const QByteArray &m_data;
    int m_version;
    int m_spriteDepth = 0;
    QHash<quint16, Character> m_chars;
    QHash<quint16, QList<quint16>> m_codes;
};

QString said(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return why;
}

} // namespace

MovieButtons readMovieButtons(const QByteArray &file, QString *error)
{
    if (error)
        error->clear();
    if (file.size() < 8 || file.mid(1, 2) != "WS") {
        said(error, QStringLiteral(u"no es una película Flash"));
        return {};
    }
    // The first eight bytes are not packed: the version is byte 3, and bytes 4 to 7 give the full
    // unpacked size, those eight included.
    const int version = quint8(file[3]);
    const quint32 length = qFromLittleEndian<quint32>(file.constData() + 4);
    QByteArray data;
    if (file[0] == 'F') {
        data = file;
    } else if (file[0] == 'C') {
        if (length > quint32(kMaxMovie)) {
            said(error, QStringLiteral(u"la película es demasiado grande"));
            return {};
        }
        // zlib after the first eight bytes; Qt's unpacker wants the size in front.
        QByteArray packed(4, '\0');
        qToBigEndian<quint32>(length - 8, packed.data());
        packed += file.mid(8);
        data = file.left(8) + qUncompress(packed);
        // A failed unpacking gives an empty array, so this catches damaged data as well as a wrong
        // size.
        if (data.size() != qsizetype(length)) {
            said(error, QStringLiteral(u"la película está dañada"));
            return {};
        }
    } else {
        said(error, QStringLiteral(u"la película usa una compresión que no se lee"));
        return {};
    }
    Reader header(data, 8, data.size());
    const QRectF stage = header.rect();
    // Frame rate and frame count stand between the stage and the first tag.
    header.u16();
    header.u16();
    if (!header.ok()) {
        said(error, QStringLiteral(u"la película está dañada"));
        return {};
    }
    Movie movie(data, version);
    const QList<Tag> tags = movie.tags(header.pos(), data.size());
    QList<Tag> control;
    // Definitions are taken in file order, so a text finds its font's codes. Placements are set
    // aside and replayed once all characters are known.
    for (const Tag &t : tags) {
        movie.define(t);
        if (t.code == 4 || t.code == 5 || t.code == 26 || t.code == 28 || t.code == 70)
            control << t;
    }
    MovieButtons out;
    out.stage = stage.size() / 20.0;
    movie.collect(movie.play(control), QTransform(), 0, out.buttons);
    // Flash's own tab order: by the top edge, then the left one.
    std::stable_sort(out.buttons.begin(), out.buttons.end(), [](const MovieButton &a, const MovieButton &b) {
        if (qAbs(a.rect.top() - b.rect.top()) > 1.0)
            return a.rect.top() < b.rect.top();
        return a.rect.left() < b.rect.left();
    });
    // Naming waits for the sort, because a button without text or known command is numbered by its
    // place, from 1.
    for (int i = 0; i < out.buttons.size(); ++i)
        out.buttons[i].name = movieButtonName(out.buttons[i], i + 1);
    return out;
}

// The button's own text comes first, then its command, and the number last. PANTALLA with 31 gives
// "Segunda parte"; PANTALLA with 7 has no entry, so as the third button it becomes "Botón 3".
QString movieButtonName(const MovieButton &button, int number)
{
    if (!button.text.isEmpty())
        return button.text;
    const QString command = button.command.trimmed().toUpper();
    const QString args = button.args.trimmed();
    if (command == u"PANTALLA") {
        // The screens the book's PANTALLA command opens, the two slide series by their title.
        static const QHash<QString, QString> screens{
            {QStringLiteral("0"), QStringLiteral(u"Menú principal")},
            {QStringLiteral("1"), QStringLiteral(u"Introducción")},
            {QStringLiteral("2"), QStringLiteral("Primera parte")},
            {QStringLiteral("31"), QStringLiteral("Segunda parte")},
            {QStringLiteral("4"), QStringLiteral("Diapositivas COM")},
            {QStringLiteral("32"), QStringLiteral("Diapositivas CDC")},
            {QStringLiteral("5"), QStringLiteral(u"Galería")},
            {QStringLiteral("6"), QStringLiteral("Instalar Muralis")},
            {QStringLiteral("99"), QStringLiteral("Salir")}};
        if (const auto it = screens.constFind(args); it != screens.cend())
            return *it;
    }
    static const QHash<QString, QString> commands{{QStringLiteral("IMPRIMIR"), QStringLiteral("Imprimir")},
                                                  {QStringLiteral("BUSCAR"), QStringLiteral("Buscar")},
                                                  {QStringLiteral("INDICE"), QStringLiteral(u"Índice")},
                                                  {QStringLiteral("WORD"), QStringLiteral("Documento")},
                                                  {QStringLiteral("POWERPOINT"), QStringLiteral("PowerPoint")}};
    if (const auto it = commands.constFind(command); it != commands.cend())
        return *it;
    return QStringLiteral(u"Botón %1").arg(number);
}

} // namespace nv::player
