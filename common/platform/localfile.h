#pragma once

#include <QByteArray>
#include <QString>

namespace nv::localfile {

// Why a file named by outside content is not read.
enum class Refusal {
    None,
    Missing,    // nothing there, or it cannot be opened
    NotRegular, // a folder, FIFO, socket, device, or a file of /proc or /sys
    TooLarge,   // beyond the caller's bound
    NotPicture, // its content is no picture format the programs show
};

// Opens a regular file for reading without ever blocking (a FIFO or device in its place is
// refused, never opened for reading); files of /proc and /sys are refused too, since their size
// says nothing of what they yield. Returns the descriptor (the caller closes it) or -1 with the
// reason; `size` gets the file's size.
int openRegular(const QString &nativePath, qint64 maxBytes, Refusal *why = nullptr, qint64 *size = nullptr);

// The whole of such a file, never more than `maxBytes`; a null array with the reason otherwise.
QByteArray readRegular(const QString &nativePath, qint64 maxBytes, Refusal *why = nullptr);

// Whether bytes start as a picture the programs show: JPEG, PNG, GIF, BMP or WebP.
bool looksLikePicture(const QByteArray &head);

// A regular file within the bound whose content is such a picture.
Refusal checkPicture(const QString &nativePath, qint64 maxBytes);

// The largest picture a document may name (a poster's photograph at print resolution fits).
inline constexpr qint64 kMaxPictureBytes = qint64(256) << 20;

} // namespace nv::localfile
