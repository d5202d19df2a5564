#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

namespace nv::swf {

// A script action: fscommand(command, args), stop, or actions already encoded (AVM1 bytecode,
// without the end flag).
struct Action
{
    enum Kind { FsCommand, Stop, Code } kind = FsCommand;
    QString command;
    QString args;
    QByteArray code;
    static Action fscommand(const QString &c, const QString &a) { return {FsCommand, c, a, {}}; }
    static Action stop() { return {Stop, {}, {}, {}}; }
    static Action encoded(const QByteArray &bytes) { return {Code, {}, {}, bytes}; }
};

// A button drawn from pictures that runs its actions when the mouse is released over it.
struct Button
{
    QRect rect;      // stage pixels
    QImage up;       // the picture shown normally
    QImage over;     // under the pointer (up when null)
    QImage down;     // pressed (over when null)
    QList<Action> onRelease;
};

// A picture placed on the stage from a given frame on.
struct Picture
{
    QPoint at;
    QImage image;
};

// A movie of the Flash file format (uncompressed, version 8, ActionScript 1/2): a stage of a
// size and colour, frames at a frame rate, pictures and buttons placed on the first frame and
// actions run when a frame is reached.
class Movie
{
public:
    Movie(QSize stage, QColor background, double frameRate, int frames);

    void addPicture(const Picture &picture);
    void addButton(const Button &button);
    // Actions run when frame `frame` (1-based) is shown.
    void addFrameActions(int frame, const QList<Action> &actions);

    QByteArray bytes() const;
    bool save(const QString &path) const;

private:
    QSize m_stage;
    QColor m_background;
    double m_rate;
    int m_frames;
    QList<Picture> m_pictures;
    QList<Button> m_buttons;
    QList<std::pair<int, QList<Action>>> m_frameActions;
};

// A button picture: text on a coloured, rounded plate.
QImage textPicture(const QString &text, QSize size, QColor plate, QColor ink);

} // namespace nv::swf
