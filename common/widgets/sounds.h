#pragma once

#include <QString>

#include <functional>

namespace nv {

// Plays a sound of the program's own resources by name (":/sounds/<name>.wav"), asynchronously.
// A name the program does not hold plays nothing; the answer says whether one started.
using SoundPlayer = std::function<void(const QString &name)>;
bool playResourceSound(const QString &name);

} // namespace nv
