// The stub image the build embeds for the programs that write
// self-extracting executables.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "stub/stub_image.h"
#include "stub/stub_marker.h"
#include "file_contents.h"

TEST(StubImage, IsAWindowsProgramThatFitsTheMarkerSearch) {
    if (!HasStubImage()) GTEST_SKIP() << "this build has no cross compiler, hence no stub";
    ASSERT_GE(kStubImageSize, 64u);
    EXPECT_EQ(std::memcmp(kStubImage, "MZ", 2), 0);
    // The marker block must start inside the first 1,048,576 bytes.
    EXPECT_LE(kStubImageSize, 1048568u);
}

TEST(StubImage, HoldsNoMarkerOfItsOwn) {
    if (!HasStubImage()) GTEST_SKIP() << "this build has no cross compiler, hence no stub";
    const std::string path = testing::TempDir() + "zrk_stub_image_alone.exe";
    ASSERT_TRUE(WriteWholeFile(path, kStubImage, kStubImageSize));
    StubMarker marker;
    EXPECT_FALSE(LoadStubMarker(path, &marker));
    std::remove(path.c_str());
}
