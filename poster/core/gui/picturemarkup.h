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

} // namespace nv::poster
