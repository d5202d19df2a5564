/*
 * Hands out the NV_VERSION text fixed at build time; answering "--version" needs no Qt application
 * object.
 */
#include "common/platform/version.h"

#include <cstdio>
#include <cstring>

namespace nv {

QString programVersion()
{
    return QStringLiteral(NV_VERSION);
}

bool printVersionIfAsked(int argc, char **argv, const char *program)
{
    if (argc != 2 || std::strcmp(argv[1], "--version") != 0)
        return false;
    std::printf("%s %s\n", program, NV_VERSION);
    return true;
}

} // namespace nv
