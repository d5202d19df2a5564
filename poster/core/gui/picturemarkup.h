#pragma once

#include <QString>

namespace nv::poster {

// The markup of a picture inserted in the poster: 200 wide and as high as its own proportions
// make it (200 when its size cannot be read); a chart's also carries its id and name.
QString pictureMarkup(const QString &path);
QString chartMarkup(const QString &png);

// A picture's tag for another picture put in its place: the width kept, the height from the new
// picture's own proportions (the old height would squash it).
QString withProportionalHeight(const QString &tag, const QString &picture);

// The selected picture's tag (`outer`, its id and name as they are) with `src` in place of its
// source, the id and name replaced or added when given, its height from the new picture; empty
// when the tag has no source in double quotes.
QString replacedPictureTag(const QString &outer, const QString &oldId, const QString &oldName, const QString &src,
                           const QString &id, const QString &name);

} // namespace nv::poster
