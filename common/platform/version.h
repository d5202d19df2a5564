#pragma once

#include <QString>

namespace nv {

// The package's version, as the package and its AppStream data give it.
QString programVersion();

// "--version" as the only argument: prints "<program> <version>" and answers true.
bool printVersionIfAsked(int argc, char **argv, const char *program);

} // namespace nv
