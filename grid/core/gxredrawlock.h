#pragma once
// Holds a grid's drawing off for a block, so that the block's changes are painted once, after it,
// and gives the former lock back on every way out. The lock goes back to the param the grid
// holds then: a block that loads a layout replaces the one it started with.

#include "grid/core/gxgrid.h"

class CGXRedrawLock {
public:
    explicit CGXRedrawLock(CGXGridCore& grid) : m_grid(grid)
    {
        if (CGXGridParam* p = grid.GetParam()) {
            m_bOld = p->IsRedrawLocked();
            p->SetRedrawLocked(TRUE);
        }
    }
    ~CGXRedrawLock() { Unlock(); }
    CGXRedrawLock(const CGXRedrawLock&) = delete;
    CGXRedrawLock& operator=(const CGXRedrawLock&) = delete;

    // Gives the former lock back before the block ends, for a redraw still inside it.
    void Unlock()
    {
        if (m_bHeld && m_grid.GetParam()) m_grid.GetParam()->SetRedrawLocked(m_bOld);
        m_bHeld = false;
    }

private:
    CGXGridCore& m_grid;
    DWORD m_bOld = 0;
    bool m_bHeld = true;
};
