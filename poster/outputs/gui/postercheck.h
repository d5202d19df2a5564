#pragma once

#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace nv::poster {

// What a poster is checked for, before a print shop or a congress's screen gets it.
struct CheckTarget
{
    QSizeF paperMm{210, 297}; // portrait, when printed
    QSize pixels;             // a screen's picture instead, when valid
};

// One Spanish line per finding, naming the picture or the text: a picture missing, or too coarse
// at that size (under 150 dpi on paper, fewer pixels than it takes on the screen), content beyond
// the page, text under 24 pt on a paper of A2 or larger. Empty when all is well; raises an error
// when the poster cannot be laid out.
QStringList CheckPoster(const QString &html, bool landscape, const CheckTarget &target);

} // namespace nv::poster
