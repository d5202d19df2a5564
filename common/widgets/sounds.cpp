#include "common/widgets/sounds.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSoundEffect>
#include <QUrl>

namespace nv {

bool playResourceSound(const QString &name)
{
    if (name.isEmpty())
        return false;
    const QString path = QStringLiteral(":/sounds/") + name + QStringLiteral(".wav");
    if (!QFile::exists(path))
        return false;
    // One effect per name, kept for the run: sounds repeat often and load once.
    static QHash<QString, QSoundEffect *> effects;
    QSoundEffect *&effect = effects[name];
    if (!effect) {
        effect = new QSoundEffect(QCoreApplication::instance());
        effect->setSource(QUrl(QStringLiteral("qrc") + path));
    }
    effect->play();
    return true;
}

} // namespace nv
