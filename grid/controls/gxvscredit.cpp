/*
 * Edit cell that keeps its vertical scroll flag set: the inner rectangle gives up a scroll bar's
 * width whenever a style is given.
 */
#include "grid/controls/gxvscredit.h"

#include "platform/sys/system.h"

const CGXControlClass CGXVScrollEdit::classCGXVScrollEdit = {"CGXVScrollEdit", &CGXEditControl::classCGXEditControl};

CRect CGXVScrollEdit::ComputeInnerRect(ROWCOL nRow, ROWCOL nCol, const CRect* pRect, const CGXStyle* pStyle)
{
    CRect rect = CGXEditControl::ComputeInnerRect(nRow, nCol, pRect, pStyle);
    if (pStyle && m_bVScroll) rect.right -= GetSystemMetrics(SM_CXVSCROLL);
    return rect;
}

DWORD CGXVScrollEdit::ComputeEditStyle(CRect& rectFormat, int& nNeededHeight)
{
    // Set before calling the base, so the base computation always runs with the scroll bar
    // requested.
    m_bVScroll = TRUE;
    return CGXEditControl::ComputeEditStyle(rectFormat, nNeededHeight);
}
