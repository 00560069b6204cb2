/*
 * Checks that error_name gives the symbolic name of known errno values, and "errno N" for any
 * other number, zero included.
 */
#include "base/error_names.h"

#include <gtest/gtest.h>

#include <cerrno>

using tarnwick::error_name;

TEST(ErrorNames, KnownNumbersByNameOthersByNumber)
{
    EXPECT_EQ(error_name(EISDIR), "EISDIR");
    EXPECT_EQ(error_name(ENOENT), "ENOENT");
    EXPECT_EQ(error_name(ENAMETOOLONG), "ENAMETOOLONG");
    EXPECT_EQ(error_name(ELOOP), "ELOOP");
    EXPECT_EQ(error_name(0), "errno 0");
    EXPECT_EQ(error_name(987654), "errno 987654");
}
