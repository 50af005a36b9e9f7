#include <gtest/gtest.h>

#include "app/Links.h"
#include "support/EngineFixture.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The game's links between its layers, as the launch installs them.
    hollin::installLinks();
    // Engine log lines stay visible in a failing test's output; tests that
    // check log lines capture them.
    int rc = RUN_ALL_TESTS();
    testsupport::resetEngine();
    return rc;
}
