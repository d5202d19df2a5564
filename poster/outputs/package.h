#pragma once

#include "poster/core/keptpictures.h"

#include <QString>
#include <QList>
#include <QStringList>

namespace nv::poster {

// What compiling does to the poster's HTML: every picture reference (an image's address or the
// page background, as the document spells it) becomes the picture's bare file name, and so does
// the style sheet's; `files` lists the files to pack, in order, those that exist; `missing` the
// bare names of the local pictures whose files are gone, once each; `refused` the files the
// poster names as pictures that are none (checked by content: a received poster may name any
// file of the machine), as the poster names them, once each. Only pictures, the style sheet and
// the instructions are ever packed.
struct RefusedFile
{
    QString file; // as the poster names it
    QString why;  // "no es una imagen", "mide más de 256 MB", ...
    bool operator==(const RefusedFile &) const = default;
};
struct PackagePlan
{
    QString html;
    QStringList files;
    QStringList missing;
    QList<RefusedFile> refused;
};
PackagePlan planPackage(const QString &html, const QStringList &references, const QString &cssPath,
                        const QString &instructions);

// The HTML without what would run where the package is opened: script elements and event
// handler attributes ("on..."). Written for HTML as the web engine serialises it.
QString withoutScripts(const QString &html);

} // namespace nv::poster
