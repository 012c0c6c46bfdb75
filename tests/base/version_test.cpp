/*
 * Fails when the version constant changes without this expected text.
 */
#include "core/base/version.h"

#include <gtest/gtest.h>

#include <string_view>

TEST(Version, IsTheReleaseText) { EXPECT_EQ(std::string_view(caelumix::VERSION), "0.6.3"); }
