#include "framework/Framework.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // As the loader would; the scripted module file is C:\Quarn\Plugins\Tervik.dll.
    if (!fw::ModuleAttach(nullptr))
        return 2;
    const int status = RUN_ALL_TESTS();
    fw::ModuleDetach();
    return status;
}
