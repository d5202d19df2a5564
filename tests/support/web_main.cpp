#include "common/html/contentscheme.h"
#include "common/platform/gui/application.h"
#ifdef NV_PLAYER_ENGINE
#include "common/html/releasefree.h"
#endif

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
    testing::InitGoogleTest(&argc, argv);
#ifdef NV_PLAYER_ENGINE
    // The engine as the player sets it up: its helper process, one renderer, software
    // compositing, freed memory given back.
    nv::html::prepareLightWebEngine();
    nv::html::setReleaseFreedMemory(true);
#else
    nv::html::prepareWebEngine();
#endif
    nv::Application app(argc, argv);
    return RUN_ALL_TESTS();
}
