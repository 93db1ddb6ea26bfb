// The cases that testing/test_registration_test.sh picks with
// --gtest_filter to register as CTest tests: one passes, one skips, one
// fails. Built only; never run as a test of its own.
#include <cstdlib>

#include <gtest/gtest.h>

TEST(Fixture, Passes) { EXPECT_EQ(std::abs(-2), 2); }

TEST(Fixture, Skips) { GTEST_SKIP() << "skipped on purpose"; }

TEST(Fixture, Fails) { ADD_FAILURE() << "failed on purpose"; }
