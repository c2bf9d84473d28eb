/*
 * A currency cell control built on a currency edit window. The active current cell shows the live
 * window placed over the cell. Inactive cells and display text are formatted through a second
 * window, m_pCaptive, which this code never shows. BuildFormat turns the style's currency user
 * attributes into a format, and ApplyFormatStyle puts that format on either window while keeping
 * the colors already set. A stored value has its '.' replaced by the format's decimal separator
 * before it enters a window, and NumberText writes amounts back with the format's count of
 * decimals. Keys and messages of the window pass first through OnWindowMessage, and
 * m_bInitializing is raised while the code itself sets text, so such changes do not count as
 * edits.
 */
#include "grid/controls/gxcurrency.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "grid/core/gxids.h"
#include "grid/core/gxfactory.h"
#include "grid/core/gxgrid.h"
#include "grid/core/gxlibdata.h"
#include "grid/core/gxstyle.h"
#include "grid/core/gxstymap.h"
#include "grid/core/gxuattr.h"
#include "grid/widgets/gxbcalc.h"
#include "grid/widgets/gxbres.h"
#include "platform/gdi/dcguard.h"
#include "platform/gdi/gdi.h"
#include "platform/win/win.h"
#include "platform/base/utf8.h"
#include "platform/base/scopedvalue.h"

const CGXControlClass CGXCurrencyEdit::classCGXCurrencyEdit = {"CGXCurrencyEdit", &CGXStatic::classCGXStatic};

namespace {

// The high bit of GetKeyState means the key is down at the time of the message.
BOOL IsKeyDown(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

CString AttributeText(const CGXStyle& style, WORD nId)
{
    // Returns empty text when the style lacks the attribute, so callers cannot tell a missing
    // attribute from an empty one.
    return style.HasUserAttribute(nId) ? CString(style.GetUserAttribute(nId).GetValueText()) : CString();
}

// A whole number within [nMin, nMax], else FALSE.
BOOL ReadInt(const CString& s, int nMin, int nMax, int& n)
{
    // Accepts only a full decimal number with nothing after it. "12" gives 12, while "12a", or "9"
    // with nMax 5, returns FALSE and leaves n unchanged.
    if (s.IsEmpty()) return FALSE;
    char* pEnd = nullptr;
    const long v = std::strtol(s, &pEnd, 10);
    if (!pEnd || *pEnd || v < nMin || v > nMax) return FALSE;
    n = int(v);
    return TRUE;
}

// The first UTF-8 character of a text as a code point.
UINT FirstChar(const char* p)
{
    const BYTE c = BYTE(*p);
    if (c < 0x80) return c;
    // A lead byte of 0xF0 or more takes three continuation bytes, 0xE0 or more takes two, and any
    // other non-ASCII byte takes one. For example, 0xC3 0xA9 gives n = 1, cp = 0xC3 & 0x1F = 0x03,
    // then (0x03 << 6) | 0x29 = 0xE9. The loop stops early at a terminator.
    int n = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
    UINT cp = c & (0x3F >> n);
    for (int i = 1; i <= n && p[i]; ++i) cp = (cp << 6) | (BYTE(p[i]) & 0x3F);
    return cp;
}

const char* NextCharOf(const char* p)
{
    // At the terminator it stays put, so loops that use it must test *p themselves.
    if (!*p) return p;
    ++p;
    while (PvIsUtf8Cont(*p)) ++p;
    return p;
}

CString ReplacePoint(const CString& s, UINT chDecimal)
{
    // A zero or '.' separator returns the text unchanged. Otherwise every '.' byte becomes the
    // separator's UTF-8 form, so "12.50" with ',' gives "12,50".
    if (!chDecimal || chDecimal == '.') return s;
    CString sDec = GXCodePointToUtf8(chDecimal);
    CString r;
    for (const char* p = s; *p; ++p) {
        if (*p == '.')
            r += sDec;
        else
            r += CString(p, 1);
    }
    return r;
}

}  // namespace

// ---- The window ----

LRESULT CGXCurrencyEditWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // The control sees each message first. Only the messages it leaves go on to the currency
    // edit's own procedure.
    if (m_pControl && m_pControl->OnWindowMessage(message, wParam, lParam, result)) return result;
    return CGXBCurrencyEdit::WindowProc(message, wParam, lParam);
}

void CGXCurrencyEdit::AddUserAttributes(CGXStylesMap* pStylesMap)
{
    if (!pStylesMap) return;
    CGXStyle attrStyle;
    // The combined attributes are edited through a mask edit. The two layouts are zero-based
    // choice lists loaded from resources, and the last four attributes have no style of their own.
    attrStyle.SetControl(WORD(GX_IDS_CTRL_MASKEDIT)).SetUserAttribute(GX_IDS_UA_INPUTMASK, "##AAAA#");
    pStylesMap->AddUserAttribute(GX_IDS_UA_CURRENCYATTRIBUTES, &attrStyle);
    CString sPos, sNeg;
    sPos.LoadString(GX_IDS_CURRENCY_POS_FORMATS);
    sNeg.LoadString(GX_IDS_CURRENCY_NEG_FORMATS);
    CGXStyle posStyle;
    posStyle.SetControl(WORD(GX_IDS_CTRL_ZEROBASED_EX)).SetChoiceList(sPos);
    pStylesMap->AddUserAttribute(GX_IDS_UA_CURRENCYPOSFORMAT, &posStyle);
    CGXStyle negStyle;
    negStyle.SetControl(WORD(GX_IDS_CTRL_ZEROBASED_EX)).SetChoiceList(sNeg);
    pStylesMap->AddUserAttribute(GX_IDS_UA_CURRENCYNEGFORMAT, &negStyle);
    pStylesMap->AddUserAttribute(GX_IDS_UA_CURRENCYDECIMALS, nullptr);
    pStylesMap->AddUserAttribute(GX_IDS_UA_CURRENCYFRACTIONS, nullptr);
    pStylesMap->AddUserAttribute(GX_IDS_UA_CURRENCYSYMBOL, nullptr);
    pStylesMap->AddUserAttribute(GX_IDS_UA_CURRENCYSEPARATORS, nullptr);
}

// m_pCaptive is allocated here, but its window and the cell window are created later by
// CreateCurrencyWindow.
CGXCurrencyEdit::CGXCurrencyEdit(CGXGridCore* pGrid, UINT nID)
    : CGXStatic(pGrid), m_pCaptive(std::make_unique<CGXCaptiveCurEdit>()), m_nID(nID)
{}

CGXCurrencyEdit::~CGXCurrencyEdit()
{
    // Destroys whichever of the two windows exists. The objects themselves go with their
    // unique_ptrs.
    if (HasWindow()) m_pWnd->DestroyWindow();
    if (m_pCaptive && m_pCaptive->GetSafeHwnd()) m_pCaptive->DestroyWindow();
}

void CGXCurrencyEdit::BuildFormat(const CGXStyle& style, CGXBCurrencyFormat& fmt, UINT& nButtonBitmap)
{
    CString sAttr = AttributeText(style, GX_IDS_UA_CURRENCYATTRIBUTES);
    // The attributes text must be exactly four bytes, or the default "11 1" is used. Character 1
    // not '0' keeps a leading zero, character 2 not '0' keeps leading digits, character 3 is the
    // padding character, and character 4 not '0' adds the calculator button. For example, "01*0"
    // gives no leading zero, leading digits kept, padding '*' and no button.
    if (sAttr.GetLength() != 4) sAttr = "11 1";
    const char* a = sAttr;
    fmt.SetLeadingZero(a[0] != '0');
    fmt.SetKeepLeadingDigits(a[1] != '0');
    fmt.SetPaddingChar(BYTE(a[2]));
    nButtonBitmap = a[3] != '0' ? GXB_IDB_CALCULATOR : 0;

    // A layout number the format does not have keeps the locale's layout.
    int n = 0;
    if (ReadInt(AttributeText(style, GX_IDS_UA_CURRENCYPOSFORMAT), 0, CGXBCurrencyFormat::kPositiveLayouts - 1, n))
        fmt.SetPositiveFormat(n);
    if (ReadInt(AttributeText(style, GX_IDS_UA_CURRENCYNEGFORMAT), 0, CGXBCurrencyFormat::kNegativeLayouts - 1, n))
        fmt.SetNegativeFormat(n);
    // A limit of -1 is allowed. NumberText reads it as no limit on integer digits.
    if (ReadInt(AttributeText(style, GX_IDS_UA_CURRENCYDECIMALS), -1, 1000, n)) fmt.SetIntegerDigits(n);
    if (ReadInt(AttributeText(style, GX_IDS_UA_CURRENCYFRACTIONS), 0, CGXBCurrencyFormat::kMaxDecimalDigits, n))
        fmt.SetDecimalDigits(n);
    if (style.HasUserAttribute(GX_IDS_UA_CURRENCYSYMBOL)) {
        const CString sSymbol = AttributeText(style, GX_IDS_UA_CURRENCYSYMBOL);
        // A symbol starting with '0' clears the monetary symbol. Any other text is used as it
        // stands.
        fmt.SetMonetarySymbol(sSymbol.Left(1) == "0" ? CString() : sSymbol);
    }
    if (style.HasUserAttribute(GX_IDS_UA_CURRENCYSEPARATORS)) {
        CString sSep = AttributeText(style, GX_IDS_UA_CURRENCYSEPARATORS);
        const char* p = sSep;
        const char* q = NextCharOf(p);
        // The separators text must be exactly two characters, grouping then decimal, or it falls
        // back to ",.". A grouping character of '0' means no grouping. For example, " ," gives a
        // space for grouping and ',' for the decimal separator.
        if (!*p || !*q || *NextCharOf(q)) sSep = ",.", p = sSep, q = p + 1;
        fmt.SetGroupingSeparator(*p == '0' ? 0 : FirstChar(p));
        fmt.SetDecimalSeparator(FirstChar(q));
    }
}

void CGXCurrencyEdit::ApplyFormatStyle(CGXBCurrencyEdit* pEdit, const CGXStyle& style)
{
    // With nullptr it works on the cell's own window, and it does nothing while that window does
    // not exist yet.
    if (!pEdit) pEdit = m_pWnd.get();
    if (!pEdit) return;
    CGXBCurrencyFormat fmt(TRUE);
    const CGXBCurrencyFormat& old = pEdit->GetFormatRef();
    COLORREF cr = 0;
    if (old.GetBackgroundColor(cr)) fmt.SetBackgroundColor(cr);
    if (old.GetPositiveTextColor(cr)) fmt.SetPositiveTextColor(cr);
    if (old.GetNegativeTextColor(cr)) fmt.SetNegativeTextColor(cr);
    UINT nBitmap = 0;
    BuildFormat(style, fmt, nBitmap);
    pEdit->SetFormat(fmt);
    // Only the cell's own window has its button bitmap changed. The captive's bitmap is left
    // alone.
    if (pEdit == m_pWnd.get() && pEdit->GetButtonBitmap() != nBitmap) pEdit->SetButtonBitmap(nBitmap);
}

BOOL CGXCurrencyEdit::CreateCurrencyWindow(DWORD dwStyle)
{
    CWnd* pGridWnd = GetGridWnd();
    // Returns FALSE while the grid has no window, so callers try again on a later call.
    if (!pGridWnd || !pGridWnd->GetSafeHwnd()) return FALSE;
    const DWORD dw = (dwStyle & ~DWORD(0x107C)) | WS_CHILD;
    if (!m_pWnd) m_pWnd = std::make_unique<CGXCurrencyEditWnd>(this);
    if (!m_pWnd->GetSafeHwnd() && !m_pWnd->Create(dw, CRect(0, 0, 0, 0), pGridWnd, m_nID)) return FALSE;
    // Both windows are children of the grid window with the same style. The captive is created
    // with id m_nID + 4.
    if (!m_pCaptive->GetSafeHwnd() && !m_pCaptive->Create(dw, CRect(0, 0, 0, 0), pGridWnd, m_nID + 4)) return FALSE;
    return TRUE;
}

BOOL CGXCurrencyEdit::NumberText(const CGXBCurrencyFormat& fmt, double dValue, CString& sText)
{
    const double dMag = std::fabs(dValue);
    const int nLimit = fmt.GetIntegerDigits();
    if (dMag != 0 && nLimit != -1) {
        // k is the power of ten of the highest digit. For example, 1234.5 gives k = 3, which needs
        // 4 integer digits, so a limit of 3 refuses it. Zero and a limit of -1 skip the check.
        const int k = int(std::floor(std::log10(dMag)));
        // Keeping only the leading digits would store another amount: refused.
        if (k > nLimit - 1) return FALSE;
    }
    char buf[64];
    // Prints with the format's decimal count, so 1234.5 with 2 decimals gives "1234.50".
    std::snprintf(buf, sizeof(buf), "%.*f", fmt.GetDecimalDigits(), dValue);
    sText = buf;
    return TRUE;
}

BOOL CGXCurrencyEdit::ParseStored(const CGXBCurrencyFormat& fmt, const CString& sValue, double& d)
{
    bool bNegative = false;
    // The parser reports the sign separately from the magnitude, so it is applied afterwards.
    if (!fmt.ParseValue(ReplacePoint(sValue, fmt.GetDecimalSeparator()), d, bNegative)) return FALSE;
    if (bNegative) d = -d;
    return TRUE;
}

// ---- Binding, activity and values ----

void CGXCurrencyEdit::SetActive(BOOL bActive) { SetActiveWithWindow(m_bActive, bActive, HasWindow()); }

void CGXCurrencyEdit::InitForCell(ROWCOL nRow, ROWCOL nCol)
{
    {
        // m_bInitializing stays raised until the block closes. This covers creating, formatting
        // and filling the window, so the WM_SETTEXT sent here does not mark the cell modified.
        PvScopedValue initializing(m_bInitializing, TRUE);
        CGXStatic::InitForCell(nRow, nCol);
        if (!HasWindow()) CreateCurrencyWindow(0);
        const CGXStyle& style = GetCellStyle();
        ApplyFormatStyle(nullptr, style);
        SetCellValue(style.GetIncludeValue() ? LPCTSTR(style.GetValue()) : "");
        if (HasWindow()) {
            if (style.GetIncludeHorizontalAlignment())
                m_pWnd->SetAlignment(std::min<int>(int(style.GetHorizontalAlignment()), 2));
            m_pWnd->SetSel(0, 0);
            // The cell becomes active at once only with GX_ACTIVATE_ONINIT and when the grid
            // agrees to start editing.
            if ((ActivateFlags() & GX_ACTIVATE_ONINIT) && StartEditing()) SetActive(TRUE);
        }
    }
    // Clears any modified flag set during setup, after the scope has ended.
    SetModified(FALSE);
}

void CGXCurrencyEdit::SetCellValue(LPCTSTR pszText)
{
    CString s;
    // A non-null value makes GetDisplayText write the text into the cell window. The resulting
    // text is discarded.
    GetDisplayText(s, m_nRow, m_nCol, pszText ? pszText : "", GetCellStyle());
}

BOOL CGXCurrencyEdit::GetDisplayText(CString& sResult, ROWCOL, ROWCOL, LPCTSTR pszValue, const CGXStyle& style)
{
    // Has two modes. With a value, it sets the cell window's text and fails without a window or
    // when the window refuses. With nullptr, it formats the style's value in the captive window
    // and returns the captive's text.
    sResult.Empty();
    if (pszValue) {
        // A value for the cell's own window.
        if (!HasWindow()) return FALSE;
        const CString s = ReplacePoint(pszValue, m_pWnd->GetFormatRef().GetDecimalSeparator());
        PvScopedValue initializing(m_bInitializing, TRUE);
        const BOOL bOk = m_pWnd->SendMessage(WM_SETTEXT, 0, LPARAM(LPCTSTR(s))) != 0;
        if (bOk) sResult = s;
        return bOk;
    }
    const CString sValue = style.GetIncludeValue() ? style.GetValue() : CString();
    if (sValue.IsEmpty()) return FALSE;
    // An empty value returns FALSE before any window is created.
    if (!m_pCaptive->GetSafeHwnd() && !CreateCurrencyWindow(0)) return FALSE;
    ApplyFormatStyle(m_pCaptive.get(), style);
    const CString s = ReplacePoint(sValue, m_pCaptive->GetFormatRef().GetDecimalSeparator());
    m_pCaptive->SendMessage(WM_SETTEXT, 0, LPARAM(LPCTSTR(s)));
    m_pCaptive->GetWindowText(sResult);
    return !sResult.IsEmpty();
}

BOOL CGXCurrencyEdit::GetCellValueText(CString& sText)
{
    sText.Empty();
    if (m_bActive && HasWindow()) {
        m_pWnd->GetWindowText(sText);
        return TRUE;
    }
    // An initialised but inactive cell returns the captive-formatted style value, and returns TRUE
    // even when that text is empty.
    if (m_bInit) return GetDisplayText(sText, m_nRow, m_nCol, nullptr, GetCellStyle()) || TRUE;
    return FALSE;
}

BOOL CGXCurrencyEdit::GetEditText(CString& sText)
{
    sText.Empty();
    if (!m_bInit || !HasWindow()) return FALSE;
    CGXBCurrencyFormat fmt(TRUE);
    m_pWnd->GetFormat(fmt);
    // Reads the window's number rather than its text. The result is therefore FALSE when the
    // amount exceeds the integer digit limit.
    return NumberText(fmt, m_pWnd->GetValue(), sText);
}

void CGXCurrencyEdit::SetEditText(LPCTSTR pszText)
{
    if (!m_bInit || !HasWindow()) return;
    // Activates the cell first. Text that ValidateText rejects leaves the window unchanged, and
    // only text the window accepts marks the cell modified.
    if (!m_bActive) SetActive(TRUE);
    const CString s = pszText ? pszText : "";
    if (!ValidateText(s)) return;
    if (m_pWnd->SendMessage(WM_SETTEXT, 0, LPARAM(LPCTSTR(s)))) {
        SetModified(TRUE);
        NotifyModified();
    }
}

BOOL CGXCurrencyEdit::CommitValue() { return StoreEditTextAsValue(m_pGrid->GetStyleStoreType()); }

BOOL CGXCurrencyEdit::Validate()
{
    CString s;
    // A modified cell whose amount NumberText refuses fails before the base checks run.
    if (m_bInit && IsModified() && !GetEditText(s)) return FALSE;
    return CGXStatic::Validate();
}

BOOL CGXCurrencyEdit::ConvertDisplayText(CString& sText, ROWCOL, ROWCOL, const CGXStyle& style)
{
    // Empty text is accepted unchanged. Other text must parse with the style's format and is then
    // rewritten as a plain number by NumberText.
    if (sText.IsEmpty()) return TRUE;
    CGXBCurrencyFormat fmt(TRUE);
    UINT nBitmap = 0;
    BuildFormat(style, fmt, nBitmap);
    double d = 0;
    bool bNegative = false;
    if (!fmt.ParseValue(sText, d, bNegative)) return FALSE;
    return NumberText(fmt, bNegative ? -d : d, sText);
}

BOOL CGXCurrencyEdit::GetStyleValueText(ROWCOL, ROWCOL, const CGXStyle& style, CString& sText)
{
    sText = style.GetIncludeValue() ? style.GetValue() : CString();
    // Always returns TRUE. A stored value that cannot be parsed, or that exceeds the digit limit,
    // is returned as it stands.
    if (sText.IsEmpty()) return TRUE;
    CGXBCurrencyFormat fmt(TRUE);
    UINT nBitmap = 0;
    BuildFormat(style, fmt, nBitmap);
    double d = 0;
    CString s;
    if (ParseStored(fmt, sText, d) && NumberText(fmt, d, s)) sText = s;
    return TRUE;
}

BOOL CGXCurrencyEdit::StoreStyleRange(ROWCOL nRow, ROWCOL nCol, const CGXStyle* pStyle, int mt, int nType,
                                      const CGXStyle* pOldStyle)
{
    const BOOL b = CGXStatic::StoreStyleRange(nRow, nCol, pStyle, mt, nType, pOldStyle);
    // Only a store with mt of 0 or 1 into the current cell goes further.
    if (!pStyle || (mt != 0 && mt != 1) || !m_pGrid->IsCurrentCellAt(nRow, nCol)) return b;
    // A new value while the user has made no edits, or a new control, releases the cell so it is
    // set up again. A change to the attributes, layouts, decimals or fractions only reformats the
    // live window, while the symbol and separators are not checked here.
    if ((pStyle->GetIncludeValue() && !IsModified()) || pStyle->GetIncludeControl()) {
        ReleaseCell();
    } else if (m_bInit && (pStyle->HasUserAttribute(GX_IDS_UA_CURRENCYATTRIBUTES) ||
                           pStyle->HasUserAttribute(GX_IDS_UA_CURRENCYPOSFORMAT) ||
                           pStyle->HasUserAttribute(GX_IDS_UA_CURRENCYNEGFORMAT) ||
                           pStyle->HasUserAttribute(GX_IDS_UA_CURRENCYDECIMALS) ||
                           pStyle->HasUserAttribute(GX_IDS_UA_CURRENCYFRACTIONS))) {
        ResetCellStyle();
        ApplyFormatStyle(nullptr, GetCellStyle());
    }
    return b;
}

void CGXCurrencyEdit::Hide()
{
    if (HasWindow()) HideCellWindow(m_pWnd.get());
}

// ---- Drawing ----

void CGXCurrencyEdit::Draw(CDC* pDC, const CRect& rect, ROWCOL nRow, ROWCOL nCol, const CGXStyle& style,
                           const CGXStyle* pStandardStyle)
{
    PvScopedValue initializing(m_bInitializing, TRUE);
    // Cells that are not initialised here, not active, being printed, or without a window draw as
    // static text. Only the active current cell places the live window.
    if (!IsInitializedFor(nRow, nCol) || !m_bActive || m_pGrid->IsPrinting() || !HasWindow()) {
        CGXStatic::Draw(pDC, rect, nRow, nCol, style, pStandardStyle);
        return;
    }
    Hide();
    ResetCellStyle();
    const CGXStyle& cellStyle = GetCellStyle();
    const CGXStyle* pFontStyle = &cellStyle;
    if (!cellStyle.GetIncludeFont() && pStandardStyle && pStandardStyle->GetIncludeFont()) pFontStyle = pStandardStyle;
    const LOGFONT lf = pFontStyle->GetFont().GetLogFontZoomed(m_pGrid->GetZoom());
    // The font is created again only when the zoomed LOGFONT differs byte for byte from the last
    // one.
    const BOOL bNewFont = !m_bFont || std::memcmp(&lf, &m_lfFont, sizeof(LOGFONT)) != 0;
    if (bNewFont) {
        m_font.DeleteObject();
        m_bFont = m_font.CreateFontIndirect(&lf);
        m_lfFont = lf;
    }
    CFont* pFont = m_bFont ? &m_font : nullptr;
    if (pFont) {
        CDCStateGuard guard(pDC);
        guard.SelectFont(pFont);
        TEXTMETRIC tm{};
        pDC->GetTextMetrics(&tm);
        // The line height is text height plus external leading plus one, for example 13 + 0 + 1 =
        // 14.
        m_nLineHeight = tm.tmHeight + tm.tmExternalLeading + 1;
    }
    Draw3dBackground(pDC, rect, style, TRUE);
    CRect rectInner = ComputeInnerRect(nRow, nCol, &rect, &style);
    // Without wrapping, the window is cut to one line. Alignment 1 centres it and alignment 2 puts
    // it at the bottom. For example, an inner height of 30 with a line of 14 moves the top down by
    // 8, and the bottom becomes top + 13.
    if (!(style.GetIncludeWrapText() && style.GetWrapText()) && m_nLineHeight > 0) {
        const DWORD nVert = style.GetIncludeVerticalAlignment() ? style.GetVerticalAlignment() : 0;
        if (nVert == 1 && rectInner.Height() > m_nLineHeight)
            rectInner.top += (rectInner.Height() - m_nLineHeight) / 2;
        else if (nVert == 2 && rectInner.bottom - m_nLineHeight > rectInner.top)
            rectInner.top = rectInner.bottom - m_nLineHeight;
        rectInner.bottom = std::min<int>(rectInner.bottom, rectInner.top + m_nLineHeight - 1);
    }
    // WM_SETFONT is sent only when the font is new or the window holds another font, so it is not
    // sent again on every draw.
    if (pFont && (bNewFont || m_pWnd->SendMessage(WM_GETFONT) != LRESULT(pFont->GetSafeHandle())))
        m_pWnd->SendMessage(WM_SETFONT, WPARAM(pFont->GetSafeHandle()), FALSE);

    CGXBCurrencyFormat fmt(TRUE);
    m_pWnd->GetFormat(fmt);
    // The colors come from the cell style on every draw. Positive and negative amounts get the
    // same text color.
    fmt.SetBackgroundColor(style.GetInterior().ResolveBrushColor());
    fmt.SetPositiveTextColor(style.ResolveTextColor());
    fmt.SetNegativeTextColor(style.ResolveTextColor());
    m_pWnd->SetFormat(fmt);
    UINT nBitmap = 0;
    CGXBCurrencyFormat fmtStyle(TRUE);
    BuildFormat(style, fmtStyle, nBitmap);
    if (m_pWnd->GetButtonBitmap() != nBitmap) m_pWnd->SetButtonBitmap(nBitmap);

    // The window is moved without repainting, then shown and painted at once. Its rectangle is
    // added to the invalid region afterwards.
    m_pWnd->MoveWindow(rectInner, FALSE);
    m_pWnd->SetReadOnly(IsCellReadOnly());
    FocusCellWindow(m_pWnd.get());
    m_pWnd->ShowWindow(SW_SHOW);
    m_pWnd->Invalidate(FALSE);
    m_pWnd->UpdateWindow();
    CGXControl::Draw(pDC, rect, nRow, nCol, style, pStandardStyle);
    AddInvalidRect(rectInner);
}

// ---- Keys and mouse the grid passes ----

void CGXCurrencyEdit::ScrollIntoViewOrRefresh()
{
    // When ScrollToCell returns FALSE, the cell is refreshed instead.
    if (!m_pGrid->ScrollToCell(m_nRow, m_nCol, GX_UPDATENOW, FALSE)) Refresh();
}

BOOL CGXCurrencyEdit::OnKeyDown(UINT nChar, UINT, UINT)
{
    // Keys with Ctrl held, and keys arriving while there is no window, are not handled here.
    if (!HasWindow() || IsKeyDown(VK_CONTROL)) return FALSE;
    switch (nChar) {
    case VK_SPACE: {
        // The sign flips in the window; the cell's value stays until the cell is edited.
        CGXBCurrencyFormat fmt(TRUE);
        m_pWnd->GetFormat(fmt);
        double d = 0;
        bool bNegative = false;
        // Read-only cells and values that cannot be parsed still eat the key, but nothing changes.
        if (IsCellReadOnly() ||
            !fmt.ParseValue(ReplacePoint(m_pGrid->CellValueText(m_nRow, m_nCol), fmt.GetDecimalSeparator()), d,
                            bNegative))
            return TRUE;
        PvScopedValue initializing(m_bInitializing, TRUE);
        // The window gets the stored amount with its sign flipped. 12.5 becomes -12.5, and a
        // stored -3 becomes 3.
        m_pWnd->SetValue(bNegative ? d : -d);
        return TRUE;
    }
    case VK_END:
    case VK_HOME:
        // Home and End start editing and bring the cell into view. They return FALSE when the grid
        // refuses editing.
        if (!StartEditing()) return FALSE;
        SetActive(TRUE);
        ScrollIntoViewOrRefresh();
        return TRUE;
    default: return FALSE;
    }
}

BOOL CGXCurrencyEdit::OnChar(UINT nChar, UINT nRepCnt, UINT flags)
{
    // Space flips the sign at its key; it is no character of an amount.
    if (HasWindow() && nChar > 32 && nChar != 127 && !m_bActive && !IsCellReadOnly() && StartEditing()) {
        SetActive(TRUE);
        m_pWnd->PostMessage(WM_CHAR, nChar, 1);
        Refresh();
        return TRUE;
    }
    return CGXStatic::OnChar(nChar, nRepCnt, flags);
}

BOOL CGXCurrencyEdit::OnSysKeyDown(UINT nChar, UINT, UINT)
{
    if (!HasWindow()) return FALSE;
    // Alt+Up only moves focus to the window. Alt+Down also activates the cell, redraws it at once
    // and opens the calculator when a button bitmap is set. The key is never reported as handled.
    if (nChar == VK_UP) {
        m_pWnd->SetFocus();
    } else if (nChar == VK_DOWN && StartEditing()) {
        SetActive(TRUE);
        Refresh();
        m_pGrid->RedrawCells(m_nRow, m_nCol, m_nRow, m_nCol, GX_UPDATENOW);
        if (m_pWnd->GetButtonBitmap()) m_pWnd->ShowCalculator();
    }
    return FALSE;
}

BOOL CGXCurrencyEdit::OnLeftButtonUp(ROWCOL nRow, ROWCOL nCol, UINT flags, CPoint point)
{
    if (HasWindow()) {
        if (ActivateFlags() & GX_ACTIVATE_ANYCLICK) {
            // With GX_ACTIVATE_ANYCLICK, a click activates the cell if needed and selects all of
            // its text. The comma operator runs SetActive only after StartEditing succeeds.
            if (m_bActive || (StartEditing() && (SetActive(TRUE), true))) m_pWnd->SetSel(0, -1);
        }
        if (m_bActive && ::GetFocus() != m_pWnd->GetSafeHwnd()) Refresh();
    }
    return CGXControl::OnLeftButtonUp(nRow, nCol, flags, point);
}

BOOL CGXCurrencyEdit::OnLeftButtonDblClk(ROWCOL nRow, ROWCOL nCol, UINT flags, CPoint point)
{
    // A double click activates only an inactive cell, and only when the activate flags allow
    // double clicks and the grid agrees to start editing.
    if (HasWindow() && !m_bActive && (ActivateFlags() & GX_ACTIVATE_ONDBLCLICK) && StartEditing()) {
        SetActive(TRUE);
        Refresh();
    }
    return CGXControl::OnLeftButtonDblClk(nRow, nCol, flags, point);
}

void CGXCurrencyEdit::ReplaceSelection(LPCTSTR pszText)
{
    // Inactive cells fall back to the static behaviour. A read-only active cell ignores the
    // insert.
    if (!m_bActive || !HasWindow()) {
        CGXStatic::ReplaceSelection(pszText);
        return;
    }
    if (IsCellReadOnly()) return;
    m_pWnd->InsertText(pszText ? pszText : "");
}

BOOL CGXCurrencyEdit::GetSelectionText(CString& sText)
{
    if (!m_bActive || !HasWindow()) {
        GetCellValueText(sText);
        return FALSE;
    }
    m_pWnd->GetWindowText(sText);
    int a = 0, b = 0;
    m_pWnd->GetSel(a, b);
    // Returns FALSE with the whole window text when nothing is selected.
    if (a == b) return FALSE;
    // Selections count characters.
    const char* p = sText;
    const char* pa = p;
    // Walks a characters to the start, then b - a more to the end. For example, "€1,5" with a
    // selection of 1 to 3 gives "1,".
    for (int i = 0; i < a && *pa; ++i) pa = NextCharOf(pa);
    const char* pb = pa;
    for (int i = a; i < b && *pb; ++i) pb = NextCharOf(pb);
    sText = CString(pa, int(pb - pa));
    return TRUE;
}

BOOL CGXCurrencyEdit::HandleCommandMessage(WPARAM wParam, LPARAM lParam)
{
    // Commands from other windows go to the base class. Every notification from the cell window is
    // swallowed here.
    if (!HasWindow() || HWND(lParam) != m_pWnd->GetSafeHwnd()) return CGXStatic::HandleCommandMessage(wParam, lParam);
    // Only EN_CHANGE from the active window, outside self-set text, counts as a modification.
    if (HIWORD(wParam) == EN_CHANGE && m_bActive && !m_bInitializing) NotifyModified();
    return TRUE;
}

// ---- Messages of the window ----

BOOL CGXCurrencyEdit::OnWndKeyDown(UINT nChar, LPARAM lParam, LRESULT& result)
{
    // Returning TRUE eats the key before the window sees it.
    result = 0;
    if (!m_bInit) return FALSE;
    // Every key first scrolls the current cell into view, even keys that are passed on afterwards.
    m_pGrid->ScrollToCell(m_nRow, m_nCol, GX_UPDATENOW, TRUE);
    if (IsKeyDown(VK_CONTROL)) return FALSE;
    auto toGrid = [&] {
        m_pGrid->ProcessKeyMessage(WM_KEYDOWN, nChar, lParam, GX_KEY_FROMCONTROL);
        return TRUE;
    };
    CString sText;
    m_pWnd->GetWindowText(sText);
    int nLen = 0;
    // nLen counts UTF-8 characters so that it matches the caret index.
    for (const char* p = sText; *p; p = NextCharOf(p)) ++nLen;
    const int nCaret = m_pWnd->GetCaretIndex();
    switch (nChar) {
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_PRIOR:
    case VK_NEXT: return toGrid();
    case VK_SPACE: {
        CGXBCurrencyFormat fmt(TRUE);
        m_pWnd->GetFormat(fmt);
        double d = 0;
        bool bNegative = false;
        // The sign flips only on a writable cell whose text parses. The space is eaten either way.
        if (!IsCellReadOnly() && fmt.ParseValue(sText, d, bNegative)) m_pWnd->ToggleSign();
        return TRUE;
    }
    // Left at the first position and Right at the end leave the cell through the grid. Anywhere
    // else they move the caret inside the window.
    case VK_LEFT: return nCaret > 0 ? FALSE : toGrid();
    case VK_RIGHT: return nCaret < nLen ? FALSE : toGrid();
    case VK_UP:
    case VK_DOWN: return toGrid();
    case VK_INSERT:
        if (IsKeyDown(VK_SHIFT)) {
            // Shift+Insert pastes through the control instead of the window's own paste.
            PasteFromKey();
            return TRUE;
        }
        return FALSE;
    // Delete marks the cell modified and then lets the window delete.
    case VK_DELETE: SetModified(TRUE); return FALSE;
    default:
        if (nChar >= VK_F1 && nChar <= VK_F24) return toGrid();
        return FALSE;
    }
}

BOOL CGXCurrencyEdit::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message) {
    case WM_GETDLGCODE:
        // Adds arrows, tab and all keys to the window's own code, so that dialog navigation does
        // not take these keys from it.
        result = m_pWnd->DefaultProc(message, wParam, lParam) | DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS;
        return TRUE;
    case WM_KEYDOWN: return OnWndKeyDown(UINT(wParam), lParam, result);
    case WM_CHAR:
        // Characters are eaten unless the cell is initialised, active and writable. Backspace (8)
        // is eaten here in every case.
        if (!m_bInit || !m_bActive || IsCellReadOnly() || wParam == 8) return TRUE;
        m_pGrid->ScrollToCell(m_nRow, m_nCol, GX_UPDATENOW, TRUE);
        // Characters typed with Ctrl held, carriage returns and line feeds are eaten without being
        // typed.
        if (IsKeyDown(VK_CONTROL) || wParam == 13 || wParam == 10) return TRUE;
        if (wParam == ' ') return TRUE;  // the key flipped the sign
        result = m_pWnd->DefaultProc(message, wParam, lParam);
        // The window types the character first, and then the grid also receives it.
        m_pGrid->ProcessKeyMessage(message, wParam, lParam, GX_KEY_FROMCONTROL);
        return TRUE;
    // Background erasing is reported as done without erasing anything.
    case WM_ERASEBKGND: result = TRUE; return TRUE;
    case WM_KILLFOCUS:
        result = m_pWnd->DefaultProc(message, wParam, lParam);
        // After the default handling, the grid is told which window took the focus.
        NotifyGridKillFocus(CWnd::FromHandle(HWND(wParam)));
        return TRUE;
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
        if (m_pGrid->ProcessKeyMessage(message, wParam, lParam, GX_KEY_FROMCONTROL)) return TRUE;
        return FALSE;
    case WM_SYSKEYDOWN:
        if (m_pGrid->ProcessKeyMessage(message, wParam, lParam, GX_KEY_FROMCONTROL)) return TRUE;
        return FALSE;
    case GXB_WM_CALCRESULT:
        // A calculator result is discarded in a read-only cell, and handled normally otherwise.
        if (IsCellReadOnly()) {
            result = 0;
            return TRUE;
        }
        return FALSE;
    case WM_SETTEXT: {
        CString sBefore;
        m_pWnd->GetWindowText(sBefore);
        result = m_pWnd->DefaultProc(message, wParam, lParam);
        CString sAfter;
        m_pWnd->GetWindowText(sAfter);
        // A text change counts as an edit only after setup and outside self-set text. Setting the
        // same text never counts.
        if (sAfter != sBefore && !m_bInitializing && m_bInit) {
            SetModified(TRUE);
            NotifyModified();
        }
        return TRUE;
    }
    case WM_CONTEXTMENU: return FALSE;
    default: return FALSE;
    }
}
