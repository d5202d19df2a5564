#pragma once

#include <QString>

namespace nv::player {

// The content folder: [QTR] DIR of NORVALE.INI in the Windows directory, used exactly as stored;
// the executable's folder (ending in a backslash) when that is missing or empty, unless that folder
// holds no DAT and the program runs from an installation that has the sample book.
QString locateContentFolder();

// [GENERAL] Titulo of DAT\CONF.INI below the content folder; empty when missing.
QString readBookTitle(const QString &contentFolder);

} // namespace nv::player
