#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>

namespace nv::test {

// A small uncompressed AVI (24-bit frames, one video stream): `frames` frames at `fps`, each
// filled with a colour that moves from `first` to `last`.
QByteArray buildAvi(QSize size, int frames, int fps, QColor first = Qt::red, QColor last = Qt::blue);
// The same as Motion JPEG: each frame a JPEG picture.
QByteArray buildMjpegAvi(QSize size, int frames, int fps, QColor first = Qt::red, QColor last = Qt::blue);

} // namespace nv::test
