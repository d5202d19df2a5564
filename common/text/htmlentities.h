#pragma once

#include <QString>

namespace nv {

// HTML's character references in a text: numeric ones, and the named ones Spanish pages use
// ("&eacute;", "&nbsp;" as a no-break space). An unknown or invalid one stays as written.
QString DecodeHtmlEntities(const QString &text);

} // namespace nv
