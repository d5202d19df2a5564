#pragma once

#include <QString>
#include <QStringList>

namespace nv::poster {

// What compiling does to the poster's HTML: every picture reference (an image's address or the
// page background, as the document spells it) becomes the picture's bare file name, and so does
// the style sheet's; `files` lists the files to pack, in order, those that exist; `missing` the
// bare names of the local pictures whose files are gone, once each.
struct PackagePlan
{
    QString html;
    QStringList files;
    QStringList missing;
};
PackagePlan planPackage(const QString &html, const QStringList &references, const QString &cssPath,
                        const QString &instructions);

// The local file a picture reference names: a path in either spelling, or a file URL.
QString referencedFile(const QString &reference);

} // namespace nv::poster
