#include "framework/Framework.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // As the loader would: the module comes up under its own file name.
    if (!fw::ModuleAttach("C:\\Quarn\\Plugins\\Tervik.dll"))
        return 2;
    const int status = RUN_ALL_TESTS();
    fw::ModuleDetach();
    return status;
}
