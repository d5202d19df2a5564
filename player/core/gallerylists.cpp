/*
 * Splits the gallery's text lists into lines and picks single fields out of a line by counting
 * words over '#', tab or '@'. No result is kept, so each call scans its line again.
 */
#include "player/core/gallerylists.h"

#include "common/text/codepage.h"
#include "common/text/words.h"

namespace nv::player {
namespace {

const CharSet kHash{'#'};
const CharSet kTab{'\t'};
const CharSet kAt{'@'};

} // namespace

QStringList textLines(const QByteArray &bytes)
{
    QString text = codepage::fromAnsi(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    // Only one empty last line goes: "a", LF, LF gives "a" and an empty line. Empty input gives no
    // lines.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

QString upperAZ(QString s)
{
    for (QChar &c : s)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return s;
}

QString trimBlanks(const QString &s)
{
    qsizetype a = 0, b = s.size();
    while (a < b && s.at(a).unicode() <= 32)
        ++a;
    while (b > a && s.at(b - 1).unicode() <= 32)
        --b;
    return s.mid(a, b - a);
}

QString topicTitle(const QString &topicLine)
{
    return NthWordL(1, topicLine, kHash);
}

QString topicCode(const QString &topicLine)
{
    return NthWordL(2, topicLine, kHash);
}

QString pictureTopic(const QString &pictureLine)
{
    return NthWordL(1, pictureLine, kTab);
}

QString pictureName(const QString &pictureLine)
{
    return trimBlanks(NthWordL(2, pictureLine, kTab));
}

QString termField(const QString &pictureLine)
{
    return NthWordL(2, pictureLine, kHash);
}

QString termOf(const QString &pictureLine)
{
    return trimBlanks(NthWordL(1, termField(pictureLine), kAt));
}

QString definitionOf(const QString &pictureLine)
{
    const QString field = termField(pictureLine);
    // Cuts at the first '@' only, since later ones belong to the definition: "x@ a@b" gives "a", a
    // line break and "b". Without an '@' there is no definition.
    const qsizetype at = field.indexOf(u'@');
    if (at < 0)
        return QString();
    QString definition = trimBlanks(field.mid(at + 1));
    definition.replace(u'@', u'\n');
    return definition;
}

QString termPicture(const QString &pictureLine)
{
    return trimBlanks(NthWordL(3, pictureLine, kHash));
}

} // namespace nv::player
