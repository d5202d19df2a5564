#pragma once

#include <QColor>

// The classic Windows system colours the widgets draw with, so screens look as designed.
namespace nv::syscolors {
inline const QColor BtnFace(0xC0, 0xC0, 0xC0);
inline const QColor BtnHighlight(0xFF, 0xFF, 0xFF);
inline const QColor BtnShadow(0x80, 0x80, 0x80);
inline const QColor WindowText(0x00, 0x00, 0x00);
inline const QColor GrayText(0x80, 0x80, 0x80);
} // namespace nv::syscolors
