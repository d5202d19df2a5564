// Arbitrary bytes as the gallery's topic and picture lists: every reading of every line holds
// together (codes compare as the gallery compares them, terms and names carry no edge blanks).
#include "player/core/gallerylists.h"

#include <cstdint>
#include <cstdlib>

extern "C" int NvFuzzGallery(const uint8_t *data, size_t size)
{
    using namespace nv::player;
    const QStringList lines = textLines(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    for (const QString &line : lines) {
        if (line.contains(u'\n'))
            std::abort();
        const QString code = topicCode(line);
        if (upperAZ(upperAZ(code)) != upperAZ(code) || upperAZ(code).size() != code.size())
            std::abort();
        (void)topicTitle(line);
        (void)pictureTopic(line);
        for (const QString &s : {pictureName(line), termOf(line), termPicture(line)})
            if (!s.isEmpty() && (s.front().unicode() <= 32 || s.back().unicode() <= 32))
                std::abort();
        const QString definition = definitionOf(line);
        if (definition.contains(u'@') || definition.size() > line.size())
            std::abort();
    }
    return 0;
}
