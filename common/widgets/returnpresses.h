#pragma once

class QPushButton;

namespace nv {

// Return and Enter press a push button outside a dialog too, as Space does (a dialog's buttons
// already take them).
void pressedByReturn(QPushButton *button);

} // namespace nv
