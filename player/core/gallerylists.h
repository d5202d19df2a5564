#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace nv::player {

// The gallery's lists: TEMAS.NVT ("<title>#<code>") and GALERIA.NVT ("<code> TAB <name> TAB
// #<term>@<definition>#<picture>"), plain Windows-1252 text, one entry a line.

// The lines of a text file's bytes (CR LF or LF; no line for a final line break).
QStringList textLines(const QByteArray &bytes);
// Upper case for the letters a to z only, as topic codes and the term search compare.
QString upperAZ(QString s);
// Spaces and control characters off both ends.
QString trimBlanks(const QString &s);

QString topicTitle(const QString &topicLine);
QString topicCode(const QString &topicLine);
QString pictureTopic(const QString &pictureLine);
QString pictureName(const QString &pictureLine);
// The term and its definition field ("<term>@<definition>"), and the definition with its '@'s
// turned into line breaks.
QString termField(const QString &pictureLine);
QString termOf(const QString &pictureLine);
QString definitionOf(const QString &pictureLine);
// The picture the term names (word 3 over '#').
QString termPicture(const QString &pictureLine);

} // namespace nv::player
