#pragma once

#include <QStringList>

class QWidget;

namespace nv::test {

// The captions below `root` that its visible controls cut: labels without word wrap, buttons,
// check and radio boxes, group box titles, tab and table header captions, list items, each
// measured with the control's own font against the room the control gives it. Each comes as
// "objectName «text»"; empty when every caption fits.
QStringList cutCaptions(const QWidget *root);

} // namespace nv::test
