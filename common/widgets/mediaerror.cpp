/*
 * Turns a media player error code into a short Spanish phrase, by a plain switch with one general
 * text as the fallback.
 */
#include "common/widgets/mediaerror.h"

namespace nv {

QString mediaErrorText(QMediaPlayer::Error error)
{
    switch (error) {
    case QMediaPlayer::NoError:
        break;
    case QMediaPlayer::ResourceError:
        return QStringLiteral(u"no se encuentra el archivo o no se puede leer");
    case QMediaPlayer::FormatError:
        return QStringLiteral(u"el formato no se puede reproducir o el archivo está dañado");
    case QMediaPlayer::NetworkError:
        return QStringLiteral(u"error de red");
    case QMediaPlayer::AccessDeniedError:
        return QStringLiteral(u"acceso denegado");
    }
    // NoError ends here too, as does a value outside the listed ones.
    return QStringLiteral(u"error del sistema multimedia");
}

} // namespace nv
