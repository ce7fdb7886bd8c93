/*
 * Checks that Clip removes the trailing spaces of padded text.
 */
#include "text/text_ops.h"

#include <gtest/gtest.h>

namespace brevor {
namespace {

TEST(TextOps, Clip) { EXPECT_EQ(Clip("AB  "), "AB"); }

}  // namespace
}  // namespace brevor
