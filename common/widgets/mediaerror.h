#pragma once

#include <QMediaPlayer>
#include <QString>

namespace nv {

// Why the media system could not play a file, in Spanish (its own texts are English).
QString mediaErrorText(QMediaPlayer::Error error);

} // namespace nv
