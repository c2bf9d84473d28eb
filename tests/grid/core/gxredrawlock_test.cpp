#include "grid/core/gxredrawlock.h"

#include <gtest/gtest.h>

namespace {

// The lock goes back early or at the end, once, and onto the param the grid holds then: a block
// that loads a layout replaces (and frees) the one it started with.
TEST(GXRedrawLock, HoldsForItsBlockAndGivesTheLockBackOnce)
{
    CGXGridCore grid;
    {
        CGXRedrawLock lock(grid);
    }  // a grid without a param has nothing to lock
    grid.AttachParam(new CGXGridParam, TRUE);
    CGXGridParam* p = grid.GetParam();
    {
        CGXRedrawLock outer(grid);
        EXPECT_EQ(p->IsRedrawLocked(), DWORD(TRUE));
        {
            CGXRedrawLock inner(grid);
        }
        EXPECT_EQ(p->IsRedrawLocked(), DWORD(TRUE));
    }
    EXPECT_EQ(p->IsRedrawLocked(), 0u);
    {
        CGXRedrawLock lock(grid);
        lock.Unlock();
        EXPECT_EQ(p->IsRedrawLocked(), 0u);
        p->SetRedrawLocked(5);  // set by someone else after the early give-back: not undone
    }
    EXPECT_EQ(p->IsRedrawLocked(), 5u);
    p->SetRedrawLocked(0);
    {
        CGXRedrawLock lock(grid);
        auto* loaded = new CGXGridParam;
        loaded->SetRedrawLocked(TRUE);
        grid.AttachParam(loaded, TRUE);  // frees p
    }
    EXPECT_EQ(grid.GetParam()->IsRedrawLocked(), 0u);
}

}  // namespace
