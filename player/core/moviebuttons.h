#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace nv::player {

// A button of a Flash movie as its file defines it, for a screen reader: where it is on the
// stage, the first fscommand it sends when released over and the text it shows, if any.
struct MovieButton
{
    QRectF rect; // stage pixels
    QString command;
    QString args;
    QString text; // its own text (static or edit text drawn in it), empty for a picture
    QString name; // what a screen reader calls it
};

struct MovieButtons
{
    QSizeF stage;
    QList<MovieButton> buttons; // in the movie's tab order: top to bottom, then left to right
};

// Reads the buttons a movie leaves on its stage (main timeline and the clips placed on it, at
// the last frame, as a menu stops there): DefineButton and DefineButton2, their fscommands
// (getURL "FSCommand:" and getURL2 after pushed strings), texts from DefineText through their
// fonts' code tables and DefineEditText. Uncompressed or zlib-compressed files; anything else or
// a damaged file gives no buttons and says why in `error`.
MovieButtons readMovieButtons(const QByteArray &file, QString *error = nullptr);

// A button's name: its own text, else what its command does in the book (a slide series by its
// title), else "Botón n".
QString movieButtonName(const MovieButton &button, int number);

} // namespace nv::player
