/*
 * Shows a cell's text as a row of mask characters and edits it in a single-line password window.
 * Drawing masks the display text, while loading a value into the window turns masking off around
 * the base call so the window gets the real text, then sets the window's own password character.
 */
#include "grid/controls/gxpassword.h"

#include "platform/win/win.h"
#include "platform/base/utf8.h"

const CGXControlClass CGXPasswordControl::classCGXPasswordControl = {"CGXPasswordControl",
                                                                     &CGXEditControl::classCGXEditControl};

CGXPasswordControl::CGXPasswordControl(CGXGridCore* pGrid, UINT nID) : CGXEditControl(pGrid, nID) { m_dwReserved = 1; }

BOOL CGXPasswordControl::GetDisplayText(CString& sResult, ROWCOL nRow, ROWCOL nCol, LPCTSTR pszValue,
                                        const CGXStyle& style)
{
    const BOOL b = CGXControl::GetDisplayText(sResult, nRow, nCol, pszValue, style);
    if (m_bMasking) {
        // One mask character per character, not per byte.
        sResult = CString(kPasswordChar, PvUtf8CharCount(sResult, size_t(sResult.GetLength())));
    }
    return b;
}

void CGXPasswordControl::SetCellValue(LPCTSTR pszText)
{
    // The window holds the real text and masks it itself.
    m_bMasking = FALSE;
    CGXEditControl::SetCellValue(pszText);
    m_bMasking = TRUE;
    if (HasWindow()) m_pWnd->SendMessage(EM_SETPASSWORDCHAR, WPARAM(BYTE(kPasswordChar)), 0);
}

DWORD CGXPasswordControl::ComputeEditStyle(CRect& rectFormat, int& nNeededHeight)
{
    // Multiline is cleared because the platform applies ES_PASSWORD only to single-line edit
    // controls.
    return (CGXEditControl::ComputeEditStyle(rectFormat, nNeededHeight) & ~DWORD(ES_MULTILINE)) | ES_PASSWORD;
}
