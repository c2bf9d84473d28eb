// The scoped value: the former value comes back on every way out of the block.

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/base/scopedvalue.h"
#include "platform/base/pvdefs.h"

namespace {

TEST(ScopedValue, GivesTheFormerValueBackOnEveryWayOut)
{
    DWORD lock = 7;
    {
        PvScopedValue outer(lock, TRUE);  // an int into a DWORD, as the grids' flags take it
        EXPECT_EQ(lock, 1u);
        {
            PvScopedValue inner(lock, 0);
            EXPECT_EQ(lock, 0u);
        }
        EXPECT_EQ(lock, 1u);
    }
    EXPECT_EQ(lock, 7u);

    BOOL flag = FALSE;
    EXPECT_THROW(PvWithValue(flag, TRUE,
                             [&] {
                                 EXPECT_TRUE(flag);
                                 throw std::runtime_error("refused");
                             }),
                 std::runtime_error);
    EXPECT_FALSE(flag);
    int seen = -1;
    PvWithValue(flag, TRUE, [&] { seen = flag; });
    EXPECT_EQ(seen, TRUE);
    EXPECT_FALSE(flag);
}

}  // namespace
