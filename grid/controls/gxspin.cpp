/*
 * An edit cell whose two arrow buttons step the integer in its text. The constructor makes the up
 * and down buttons children of the control. LayoutChildren stacks them in a column at the cell's
 * right edge, and ComputeInnerRect and AddBorderToSize keep the text out of that column. A left
 * click in the cell the control is set up for rereads the bounds, start and wrap values from the
 * style's user attributes. A button click then starts editing if needed, writes the stepped value
 * into the window and marks the cell modified.
 */
#include "grid/controls/gxspin.h"

#include <cstdlib>

#include "grid/controls/gxbutton.h"
#include "grid/core/gxfactory.h"
#include "grid/core/gxgrid.h"
#include "grid/core/gxstyle.h"
#include "grid/core/gxstymap.h"
#include "grid/core/gxuattr.h"
#include "platform/base/scopedvalue.h"

const CGXControlClass CGXSpinEdit::classCGXSpinEdit = {"CGXSpinEdit", &CGXEditControl::classCGXEditControl};

CGXSpinEdit::CGXSpinEdit(CGXGridCore* pGrid, UINT nID)
    : CGXEditControl(pGrid, nID), m_pUp(new CGXUpArrowButton(this)), m_pDown(new CGXDownArrowButton(this))
{
    AddChildObject(m_pUp);
    AddChildObject(m_pDown);
}

void CGXSpinEdit::AddUserAttributes(CGXStylesMap* pStylesMap)
{
    if (!pStylesMap) return;
    CGXStyle spinStyle;
    // Each spin attribute is listed with a sample style of this control with wrapping off; the
    // wrap attribute is a yes/no value, so its sample is a 3D check box.
    spinStyle.SetControl(WORD(GX_IDS_CTRL_SPINEDIT)).SetWrapText(FALSE);
    pStylesMap->AddUserAttribute(GX_IDS_UA_SPINBOUND_MIN, &spinStyle);
    pStylesMap->AddUserAttribute(GX_IDS_UA_SPINBOUND_MAX, &spinStyle);
    pStylesMap->AddUserAttribute(GX_IDS_UA_SPINSTART, &spinStyle);
    CGXStyle checkStyle;
    checkStyle.SetControl(WORD(GX_IDS_CTRL_CHECKBOX3D));
    pStylesMap->AddUserAttribute(GX_IDS_UA_SPINBOUND_WRAP, &checkStyle);
}

void CGXSpinEdit::InitForCell(ROWCOL nRow, ROWCOL nCol)
{
    CGXEditControl::InitForCell(nRow, nCol);
    m_pUp->Refresh();
    m_pDown->Refresh();
    GetCellStyle();
}

CRect CGXSpinEdit::ComputeInnerRect(ROWCOL nRow, ROWCOL nCol, const CRect* pRect, const CGXStyle* pStyle)
{
    CRect rect = CGXEditControl::ComputeInnerRect(nRow, nCol, pRect, pStyle);
    // Together with AddBorderToSize below, this keeps measuring and drawing in step: the text
    // loses kButtonWidth (14) pixels here, and a content size gains the same 14.
    rect.right -= kButtonWidth;
    return rect;
}

CSize CGXSpinEdit::AddBorderToSize(CSize size, ROWCOL nRow, ROWCOL nCol, const CGXStyle& style)
{
    size.cx += kButtonWidth;
    return CGXEditControl::AddBorderToSize(size, nRow, nCol, style);
}

void CGXSpinEdit::LayoutChildren(CDC*, const CRect& rect, const CGXStyle*)
{
    // The buttons' column is the rightmost 14 pixels inside a one-pixel inset, clipped to the
    // cell. For rect (0,0,100,21): column (85,1,99,20), nMiddle = 1 + 19/2 = 10, up (85,1,99,10),
    // down (85,10,99,20).
    CRect column(rect.right - kButtonWidth - 1, rect.top + 1, rect.right - 1, rect.bottom - 1);
    column.IntersectRect(&column, &rect);
    const int nMiddle = column.top + column.Height() / 2;
    m_pUp->SetRect(CRect(column.left, column.top, column.right, nMiddle));
    m_pDown->SetRect(CRect(column.left, nMiddle, column.right, column.bottom));
}

LONG CGXSpinEdit::ParseLong(LPCTSTR pszText)
{
    const char* p = pszText ? pszText : "";
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    const bool bNegative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    // Beyond the limit the digits no longer matter.
    const long long nLimit = bNegative ? -(long long)(INT_MIN) : INT_MAX;
    // Digits stop adding once v passes nLimit, so v stays below nLimit * 10 + 9 and fits in long
    // long. "-99999999999" gives -2147483648, "12ab" gives 12, and a null or empty text gives 0.
    long long v = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        if (v <= nLimit) v = v * 10 + (*p - '0');
    if (v > nLimit) v = nLimit;
    return LONG(bNegative ? -v : v);
}

void CGXSpinEdit::ReadBounds()
{
    const CGXStyle& style = GetCellStyle();
    auto text = [&](WORD nId) { return style.GetUserAttribute(nId).GetValueText(); };
    m_bWrap = ParseLong(text(GX_IDS_UA_SPINBOUND_WRAP)) != 0;
    const CString sMin = text(GX_IDS_UA_SPINBOUND_MIN), sMax = text(GX_IDS_UA_SPINBOUND_MAX);
    const CString sStart = text(GX_IDS_UA_SPINSTART);
    // An empty attribute text means the bound or start is absent. "0" is a real bound at zero.
    m_bHasMin = !sMin.IsEmpty();
    m_nMin = m_bHasMin ? ParseLong(sMin) : 0;
    m_bHasMax = !sMax.IsEmpty();
    m_nMax = m_bHasMax ? ParseLong(sMax) : 0;
    m_bHasStart = !sStart.IsEmpty();
    m_nStart = m_bHasStart ? ParseLong(sStart) : 0;
}

BOOL CGXSpinEdit::OnLeftButtonDown(ROWCOL nRow, ROWCOL nCol, UINT flags, CPoint point)
{
    // StepValue uses whatever ReadBounds stored last, so the bounds are refreshed here before the
    // base control handles the press.
    if (IsInitializedFor(nRow, nCol)) ReadBounds();
    return CGXEditControl::OnLeftButtonDown(nRow, nCol, flags, point);
}

LONG CGXSpinEdit::StepValue(const CString& sText, BOOL bUp) const
{
    // An empty text with a start value jumps straight to the start, with no step.
    if (m_bHasStart && sText.IsEmpty()) return m_nStart;
    LONG v = ParseLong(sText);
    // A step never leaves the 32-bit range: at its ends the value stays.
    if (bUp) {
        if (!m_bHasMax || v < m_nMax) {
            if (v < INT_MAX) ++v;
        } else if (m_bWrap && m_bHasMin) {
            v = m_nMin;
        }
    } else {
        if (!m_bHasMin || v > m_nMin) {
            if (v > INT_MIN) --v;
        } else if (m_bWrap && m_bHasMax) {
            v = m_nMax;
        }
    }
    // The clamp also pulls text that was already out of bounds into range. With max 5, "9" up
    // gives 5; with min 0, "-3" up gives -2 and then 0.
    if (m_bHasMin && v < m_nMin) v = m_nMin;
    if (m_bHasMax && v > m_nMax) v = m_nMax;
    return v;
}

void CGXSpinEdit::OnChildButtonClicked(CGXChild* pChild)
{
    const BOOL bWasActive = IsActive();
    // An inactive cell must start editing first; if that fails, or no window exists, the click
    // does nothing.
    if (!bWasActive && !StartEditing()) return;
    if (!HasWindow()) return;
    SetActive(TRUE);
    if (!IsCellReadOnly() && (pChild == m_pUp || pChild == m_pDown)) {
        CString sText;
        GetWindowTextOf(sText);
        CString sValue;
        sValue.Format("%ld", long(StepValue(sText, pChild == m_pUp)));
        // m_bReplacing is raised only for the duration of this SetWindowText call.
        PvWithValue(m_bReplacing, TRUE, [&] { m_pWnd->SetWindowText(sValue); });
        SetModified(TRUE);
        NotifyModified();
        m_pWnd->SetSel(0, -1);
        m_pWnd->LineScroll(255);
    }
    // A cell that was already being edited only updates its edit style. One that editing has just
    // started for is redrawn.
    if (bWasActive)
        UpdateEditStyle();
    else
        Refresh();
    CGXEditControl::OnChildButtonClicked(pChild);
}
