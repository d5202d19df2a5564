/*
 * Checks that readMovieButtons finds the buttons of a Flash movie and gives them a name, a
 * rectangle and a command. One movie comes from the project's own writer and is read both plain
 * and zlib-packed. Another is built byte by byte: Bits packs fields, rect and translate use it,
 * tag wraps a body and movie adds the header. Damaged input must give no buttons and a reason.
 */
#include "player/core/moviebuttons.h"
#include "tools/swf/swfwriter.h"

#include <QtEndian>

#include <gtest/gtest.h>

using namespace nv;
using namespace nv::player;

namespace {

// Keeps the reader's order, so comparing the list checks tab order as well as wording.
QStringList names(const MovieButtons &m)
{
    QStringList out;
    for (const MovieButton &b : m.buttons)
        out << b.name;
    return out;
}

// Bit-packed fields as the file format writes them, most significant bit first.
class Bits
{
public:
    void put(quint32 value, int bits)
    {
        // A field may straddle bytes, since a byte goes out only once its eighth bit is in.
        // put(16, 5) on an empty writer leaves 10000 in m_cur, waiting for three more bits.
        for (int i = bits - 1; i >= 0; --i) {
            m_cur = quint8((m_cur << 1) | ((value >> i) & 1u));
            if (++m_n == 8)
                flush();
        }
    }
    QByteArray take()
    {
        // Zero bits fill up the last byte, as a record ends on a byte boundary. put() flushes it
        // and sets m_n back to 0, so the writer can be used again.
        if (m_n)
            put(0, 8 - m_n);
        return std::exchange(m_out, QByteArray());
    }

private:
    void flush()
    {
        m_out.append(char(m_cur));
        m_cur = 0;
        m_n = 0;
    }
    QByteArray m_out;
    quint8 m_cur = 0;
    int m_n = 0;
};

QByteArray rect(int x0, int x1, int y0, int y1) // twips
{
    Bits b;
    // Five bits give the width of the four values, here 16: 5 + 64 = 69 bits, padded to 9 bytes.
    // The values are signed, so a coordinate has to stay within -32768 to 32767.
    b.put(16, 5);
    for (int v : {x0, x1, y0, y1})
        b.put(quint32(v) & 0xffff, 16);
    return b.take();
}

QByteArray translate(int x, int y) // twips
{
    Bits b;
    // The two zero bits say that neither scale nor rotation follows. With the width and both
    // offsets the matrix takes 39 bits, padded to 5 bytes.
    b.put(0, 1);
    b.put(0, 1);
    b.put(16, 5);
    b.put(quint32(x) & 0xffff, 16);
    b.put(quint32(y) & 0xffff, 16);
    return b.take();
}

QByteArray u16(int v)
{
    QByteArray b(2, '\0');
    qToLittleEndian<quint16>(quint16(v), b.data());
    return b;
}

QByteArray tag(int code, const QByteArray &body)
{
    QByteArray b(2, '\0');
    // 63 in the low six bits means that a 32-bit length follows, so short and long bodies take the
    // same form. Code 26 gives 26 * 64 + 63 = 1727, stored as BF 06.
    qToLittleEndian<quint16>(quint16((code << 6) | 0x3f), b.data());
    QByteArray length(4, '\0');
    qToLittleEndian<quint32>(quint32(body.size()), length.data());
    return b + length + body;
}

QByteArray movie(const QByteArray &tags, int version = 8)
{
    // Stage of 8000 by 6000 twips (400 by 300 pixels), frame rate in 8.8 fixed point, one frame,
    // the tags, then the two zero bytes of the end tag.
    QByteArray body = rect(0, 8000, 0, 6000) + u16(12 << 8) + u16(1) + tags + QByteArray(2, '\0');
    QByteArray head = "FWS";
    head.append(char(version));
    QByteArray length(4, '\0');
    // The length counts the whole file, the 8 header bytes included.
    qToLittleEndian<quint32>(quint32(8 + body.size()), length.data());
    return head + length + body;
}

// The same movie packed with zlib, as authoring tools save it by default.
QByteArray compressed(const QByteArray &plain)
{
    // The 8-byte header stays unpacked and keeps the plain size. qCompress puts a 4-byte length of
    // its own before the zlib stream; the format has no such field, so mid(4) drops it.
    const QByteArray packed = qCompress(plain.mid(8), 9).mid(4);
    QByteArray out = plain.left(8);
    out[0] = 'C';
    return out + packed;
}

} // namespace

TEST(MovieButtons, PictureButtonsAreNamedByWhatTheirCommandDoesInTabOrder)
{
    // The book's menu as its movie lays it out: picture buttons, no text in them, in two columns.
    swf::Movie menu(QSize(800, 600), QColor(90, 10, 10), 12, 1);
    const QImage plate = swf::textPicture(QString(), QSize(260, 56), QColor(30, 110, 150), Qt::white);
    // Added in mixed order, so the expected list can only come from sorting by position: the row
    // at y = 20 from left to right, then those at 210, 290, 370 and 450.
    const struct
    {
        int x, y;
        const char *command, *args;
    } buttons[] = {{530, 450, "PANTALLA", "99"}, {230, 210, "PANTALLA", "2"},  {530, 210, "PANTALLA", "31"},
                   {230, 290, "PANTALLA", "4"},  {530, 290, "PANTALLA", "32"}, {230, 370, "PANTALLA", "5"},
                   {530, 370, "PANTALLA", "1"},  {230, 450, "PANTALLA", "6"},  {20, 20, "PANTALLA", "0"},
                   {120, 20, "IMPRIMIR", ""},    {220, 20, "BUSCAR", ""},      {320, 20, "INDICE", ""},
                   {420, 20, "WORD", ""},        {520, 20, "POWERPOINT", ""},  {620, 20, "OTRA", "cosa"}};
    for (const auto &b : buttons)
        menu.addButton({QRect(QPoint(b.x, b.y), plate.size()), plate, {}, {},
                        {swf::Action::fscommand(QString::fromLatin1(b.command), QString::fromLatin1(b.args))}});
    for (const QByteArray &file : {menu.bytes(), compressed(menu.bytes())}) {
        QString error;
        const MovieButtons read = readMovieButtons(file, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(read.stage, QSizeF(800, 600));
        // OTRA has no name of its own and gets its place counted from 1: index 6 becomes number 7.
        EXPECT_EQ(names(read),
                  QStringList({QStringLiteral(u"Menú principal"), QStringLiteral("Imprimir"), QStringLiteral("Buscar"),
                               QStringLiteral(u"Índice"), QStringLiteral("Documento"), QStringLiteral("PowerPoint"),
                               QStringLiteral(u"Botón 7"), QStringLiteral("Primera parte"), QStringLiteral("Segunda parte"),
                               QStringLiteral("Diapositivas COM"), QStringLiteral("Diapositivas CDC"),
                               QStringLiteral(u"Galería"), QStringLiteral(u"Introducción"),
                               QStringLiteral("Instalar Muralis"), QStringLiteral("Salir")}));
        ASSERT_EQ(read.buttons.size(), 15);
        EXPECT_EQ(read.buttons[7].rect, QRectF(230, 210, 260, 56));
        EXPECT_EQ(read.buttons[6].command, QStringLiteral("OTRA"));
        EXPECT_EQ(read.buttons[6].args, QStringLiteral("cosa"));
    }
}

TEST(MovieButtons, AButtonsOwnTextNamesItWhereverAClipPutsIt)
{
    // Another tool's movie: a text field drawn in a DefineButton2 whose release pushes the
    // command and calls getURL2, the button inside a clip, the clip placed on the stage.
    const QString text = QStringLiteral(u"Ver la galería");
    QByteArray edit = u16(1) + rect(0, 2000, 0, 400);
    edit.append(char(0x80)); // has text
    edit.append(char(0x00));
    edit += QByteArray("campo") + '\0' + text.toUtf8() + '\0';
    QByteArray actions;
    actions.append(char(0x96));
    // A type byte of 0 marks a pushed item as a string. The address is pushed first and the target
    // second; the text after the colon becomes the command, the target its argument.
    const QByteArray pushed = QByteArray(1, '\0') + "FSCommand:PANTALLA" + '\0' + QByteArray(1, '\0') + "5" + '\0';
    actions += u16(int(pushed.size())) + pushed;
    actions.append(char(0x9a));
    actions += u16(1);
    actions.append(char(0));
    actions.append(char(0)); // end of actions
    QByteArray record;
    record.append(char(0x09)); // up and hit
    record += u16(1) + u16(1) + translate(0, 0);
    record.append(char(0)); // colour transform: none
    // A size of 0 marks the last condition block, and 0x08 in the first flag byte is the release
    // over the button.
    QByteArray conditions = u16(0) + QByteArray(1, char(0x08)) + QByteArray(1, '\0') + actions;
    QByteArray button = u16(2);
    button.append(char(0));
    const QByteArray records = record + QByteArray(1, '\0');
    // The offset counts from its own first byte to the conditions: 2 + 12 bytes of records = 14.
    button += u16(2 + int(records.size())) + records + conditions;
    QByteArray clip = u16(3) + u16(1);
    // 0x06 says that the placement carries a character and a matrix.
    QByteArray placeInClip(1, char(0x06));
    placeInClip += u16(1) + u16(2) + translate(1000, 0);
    clip += tag(26, placeInClip) + tag(1, {}) + QByteArray(2, '\0');
    QByteArray place(1, char(0x06));
    place += u16(1) + u16(3) + translate(2000, 4000);
    const QByteArray file = movie(tag(37, edit) + tag(34, button) + tag(39, clip) + tag(26, place) + tag(1, {}));

    QString error;
    const MovieButtons read = readMovieButtons(file, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(read.buttons.size(), 1);
    EXPECT_EQ(read.buttons[0].name, text);
    EXPECT_EQ(read.buttons[0].command, QStringLiteral("PANTALLA"));
    EXPECT_EQ(read.buttons[0].args, QStringLiteral("5"));
    // The two placements add up: (1000 + 2000) / 20 = 150 and 4000 / 20 = 200. The field's 2000 by
    // 400 twips give 100 by 20.
    EXPECT_EQ(read.buttons[0].rect, QRectF(150, 200, 100, 20));
}

TEST(MovieButtons, DamagedOrUnreadableMoviesGiveNoButtonsAndSayWhy)
{
    swf::Movie one(QSize(200, 100), QColor(0, 40, 80), 12, 1);
    one.addButton({QRect(10, 10, 50, 20), swf::textPicture(QStringLiteral("a"), QSize(50, 20), Qt::red, Qt::white), {}, {},
                   {swf::Action::fscommand(QStringLiteral("BUSCAR"), QString())}});
    const QByteArray good = one.bytes();
    QByteArray lying = compressed(good);
    // The header now claims almost 2 GiB of unpacked data for a small stream.
    qToLittleEndian<quint32>(0x7fffffff, lying.data() + 4);
    QByteArray lzma = good;
    lzma[0] = 'Z';
    const struct
    {
        const char *name;
        QByteArray file;
    } cases[] = {{"empty", QByteArray()},
                 {"not a movie", QByteArray("<html>no soy una película</html>")},
                 {"cut short", compressed(good).left(40)},
                 {"size beyond reason", lying},
                 {"lzma", lzma}};
    for (const auto &c : cases) {
        QString error;
        EXPECT_TRUE(readMovieButtons(c.file, &error).buttons.isEmpty()) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
    // Cut anywhere, a plain movie gives what it still holds and never reads past its end.
    for (qsizetype n = 8; n < good.size(); n += 7)
        readMovieButtons(good.left(n));
}
