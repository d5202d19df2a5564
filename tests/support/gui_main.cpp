#include "common/platform/gui/application.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Headless unless told otherwise, also when run by hand.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
    testing::InitGoogleTest(&argc, argv);
    nv::Application app(argc, argv);
    return RUN_ALL_TESTS();
}
