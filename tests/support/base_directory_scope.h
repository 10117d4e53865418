// The base directory that relative names resolve against, set for a while:
// a scope that sets it and gives the one before back when it ends, and a
// test whose scratch folder is the base directory for the whole test.
// Header only: the tests that use it link the platform library themselves.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/base_directory.h"
#include "scratch_folder.h"

class BaseDirectoryScope {
public:
    explicit BaseDirectoryScope(const std::string& folder) : saved_(GetBaseDirectory()) {
        SetBaseDirectoryForTesting(folder);
    }
    ~BaseDirectoryScope() { SetBaseDirectoryForTesting(saved_); }
    BaseDirectoryScope(const BaseDirectoryScope&) = delete;
    BaseDirectoryScope& operator=(const BaseDirectoryScope&) = delete;

private:
    std::string saved_;
};

// Every test works in its own folder, which is also the base directory.
class ScratchBaseDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(scratch.Path().empty()); }

    ScratchFolder scratch;
    BaseDirectoryScope base{scratch.Path()};
};
