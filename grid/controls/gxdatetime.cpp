/*
 * Date-time cell: the value is stored as an OLE date number and edited in a gadget-based date-time
 * window laid over the current cell. Two hidden captive controls, created far off the grid, serve
 * everything else: the text captive formats display text and reads typed or pasted text, the draw
 * captive lays out and paints the gadgets of cells not being edited live. The style's user
 * attributes (format type, custom format, fixed fields, minimum, maximum, validation mode, fast
 * input, number-only) are applied to whichever control is used, each time it is used. The window's
 * messages pass through OnWindowMessage first, which hands navigation keys to the grid.
 */
#include "grid/controls/gxdatetime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "grid/controls/gxtabcombo.h"
#include "grid/core/gxfactory.h"
#include "grid/core/gxgrid.h"
#include "grid/core/gxids.h"
#include "grid/core/gxlibdata.h"
#include "grid/core/gxstyle.h"
#include "grid/core/gxstymap.h"
#include "grid/core/gxuattr.h"
#include "platform/gdi/dcguard.h"
#include "platform/gdi/gdi.h"
#include "platform/win/win.h"

const CGXControlClass CGXDateTimeCtrl::classCGXDateTimeCtrl = {"CGXDateTimeCtrl", &CGXStatic::classCGXStatic};

namespace {

constexpr double kLowestDate = -657434;   // 1 January 100
constexpr double kHighestDate = 2958465;  // 31 December 9999
// Gadget text is one centered line with ampersands drawn as they are.
constexpr UINT kGadgetText = DT_SINGLELINE | DT_CENTER | DT_EXTERNALLEADING | DT_NOPREFIX;
// %1 is replaced by the refused text when the warning is built.
constexpr LPCTSTR kNotADate = "'%1' is not a valid date!";

// The high bit of the key state is set while the key is down.
BOOL IsKeyDown(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

CString AttributeText(const CGXStyle& style, WORD nId)
{
    return style.HasUserAttribute(nId) ? CString(style.GetUserAttribute(nId).GetValueText()) : CString();
}

// A missing or empty attribute gives nDefault; any other text goes through atoi, so non-numeric
// text reads as 0.
int AttributeInt(const CGXStyle& style, WORD nId, int nDefault)
{
    const CString s = AttributeText(style, nId);
    return s.IsEmpty() ? nDefault : std::atoi(s);
}

// A whole text that is a number.
BOOL ReadNumber(const CString& s, double& d)
{
    // Empty text is not a number, even though strtod would read nothing from it.
    if (s.IsEmpty()) return FALSE;
    char* pEnd = nullptr;
    // Leading blanks are skipped by strtod and trailing blanks or tabs are allowed, nothing else;
    // e.g. " 45000.5 " reads, while "45000x" and "inf" do not.
    d = std::strtod(s, &pEnd);
    while (pEnd && (*pEnd == ' ' || *pEnd == '\t')) ++pEnd;
    return pEnd && !*pEnd && std::isfinite(d);
}

CString OleNumberText(const COleDateTime& dt)
{
    char buf[64];
    // %.13g keeps the time fraction and drops trailing zeros, e.g. noon of day 45000 gives
    // "45000.5".
    std::snprintf(buf, sizeof(buf), "%.13g", double(DATE(dt)));
    return buf;
}

CString NumericGadgetText(const CGXBDTNumericGadget* g, int nValue)
{
    char buf[32];
    // Lead-zero fields pad to the gadget's width, e.g. width 2 and value 7 give "07".
    if (g->IsLeadZero())
        std::snprintf(buf, sizeof(buf), "%0*d", g->GetWidth(), nValue);
    else
        std::snprintf(buf, sizeof(buf), "%d", nValue);
    return buf;
}

}  // namespace

CFont* CGXDateTimeCtrl::OwnedFont::Get(const LOGFONT& l)
{
    // The font is made again only when none exists or the LOGFONT differs byte for byte; a failed
    // creation returns null and is retried on the next call.
    if (!bMade || std::memcmp(&l, &lf, sizeof(LOGFONT)) != 0) {
        font.DeleteObject();
        bMade = font.CreateFontIndirect(&l);
        lf = l;
    }
    return bMade ? &font : nullptr;
}

// ---- The window ----

LRESULT CGXDateTimeCtrlWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // The cell sees each message first; only messages it leaves unhandled reach the base control.
    if (m_pControl && m_pControl->OnWindowMessage(message, wParam, lParam, result)) return result;
    return CGXBDateTimeCtrl::WindowProc(message, wParam, lParam);
}

// Without a cell every field change is allowed; with one, a read-only cell refuses it.
BOOL CGXDateTimeCtrlWnd::BeginFieldChange(int) { return m_pControl ? m_pControl->OnBeginFieldChange() : TRUE; }

void CGXDateTimeCtrlWnd::EndFieldChange(int)
{
    if (m_pControl) m_pControl->OnEndFieldChange();
}

void CGXDateTimeCtrl::AddUserAttributes(CGXStylesMap* pStylesMap)
{
    // Registers each date-time attribute with the styles map, giving some a style for editing
    // them: fixed fields as a check-list combo, validation mode and format type as tabbed combos
    // over loaded choice strings, fast input as a 3D check box, the rest none.
    if (!pStylesMap) return;
    auto tabbed = [](UINT nStrings) {
        CString s;
        s.LoadString(nStrings);
        CGXStyle style;
        style.SetControl(WORD(GX_IDS_CTRL_TABBED_COMBOBOX)).SetChoiceList(s);
        // Each tabbed combo gets key column 1 and text column 0, with the other columns hidden.
        style.SetUserAttribute(GX_IDS_UA_TABLIST_KEYCOL, "1").SetUserAttribute(GX_IDS_UA_TABLIST_TEXTCOL, "0");
        style.SetUserAttribute(GX_IDS_UA_TABLIST_SHOWALLCOLS, "0");
        return style;
    };
    CString sNoEdit;
    sNoEdit.LoadString(GX_IDS_DATETIME_NOEDIT_CHOICES);
    CGXStyle noEdit;
    noEdit.SetControl(WORD(GX_IDS_CTRL_CHECKLIST_COMBOBOX)).SetChoiceList(sNoEdit);
    pStylesMap->AddUserAttribute(GX_IDS_UA_DATENOEDIT, &noEdit);
    pStylesMap->AddUserAttribute(GX_IDS_UA_DATEMIN, nullptr);
    pStylesMap->AddUserAttribute(GX_IDS_UA_DATEMAX, nullptr);
    const CGXStyle mode = tabbed(GX_IDS_DATETIME_VALIDMODE_CHOICES);
    pStylesMap->AddUserAttribute(GX_IDS_UA_DATEVALIDMODE, &mode);
    const CGXStyle type = tabbed(GX_IDS_DATETIME_FORMAT_CHOICES);
    pStylesMap->AddUserAttribute(GX_IDS_UA_DATEFORMATTYPE, &type);
    pStylesMap->AddUserAttribute(GX_IDS_UA_CUSTOMFORMAT, nullptr);
    CGXStyle check;
    check.SetControl(WORD(GX_IDS_CTRL_CHECKBOX3D));
    pStylesMap->AddUserAttribute(GX_IDS_UA_FASTINPUT, &check);
    pStylesMap->AddUserAttribute(GX_IDS_UA_DATETIMENUMBER, nullptr);
}

CGXDateTimeCtrl::CGXDateTimeCtrl(CGXGridCore* pGrid, UINT nID, DWORD dwCtrlStyle)
    : CGXStatic(pGrid), m_pTextCaptive(std::make_unique<CGXCaptiveDateTimeCtrl>()),
      m_pDrawCaptive(std::make_unique<CGXCaptiveDateTimeCtrl>()), m_nID(nID), m_dwCtrlStyle(dwCtrlStyle & 0xFFFF)
{}

CGXDateTimeCtrl::~CGXDateTimeCtrl()
{
    // The windows are destroyed here, before the unique pointers delete their objects.
    if (HasWindow()) m_pWnd->DestroyWindow();
    for (CWnd* p : {static_cast<CWnd*>(m_pTextCaptive.get()), static_cast<CWnd*>(m_pDrawCaptive.get())})
        if (p->GetSafeHwnd()) p->DestroyWindow();
}

BOOL CGXDateTimeCtrl::CreateControl(DWORD dwStyle, const CRect& rect)
{
    CWnd* pGridWnd = GetGridWnd();
    if (!pGridWnd || !pGridWnd->GetSafeHwnd()) return FALSE;
    // The caller's high-word window styles are kept and the low word replaced by the cell's
    // control style; every window is a tab-stop child of the grid.
    const DWORD dw = (dwStyle & ~0xFFFFu) | m_dwCtrlStyle | WS_CHILD | WS_TABSTOP;
    // The captives sit far outside the grid's area, so they are only used to format and lay out,
    // never seen.
    const CRect rectOff(30000, 30000, 30500, 30100);
    // The captives take the two IDs after the cell's own; each window is created once and reused
    // on later calls.
    if (!m_pTextCaptive->GetSafeHwnd() && !m_pTextCaptive->Create(dw, rectOff, pGridWnd, m_nID + 1)) return FALSE;
    if (!m_pDrawCaptive->GetSafeHwnd() && !m_pDrawCaptive->Create(dw, rectOff, pGridWnd, m_nID + 2)) return FALSE;
    if (!m_pWnd) m_pWnd = std::make_unique<CGXDateTimeCtrlWnd>(this);
    return m_pWnd->GetSafeHwnd() || m_pWnd->Create(dw, rect, pGridWnd, m_nID);
}

BOOL CGXDateTimeCtrl::ApplyDateTimeStyle(CGXBDateTimeCtrl* pCtrl, const CGXStyle& style)
{
    // The result tells whether the format shows a date: a custom format with a date part, or any
    // preset type above 0.
    if (!pCtrl) return TRUE;
    const CString sType = AttributeText(style, GX_IDS_UA_DATEFORMATTYPE);
    const CString sCustom = AttributeText(style, GX_IDS_UA_CUSTOMFORMAT);
    // Type 3 selects the custom format; other numbers are clamped to 0..4, e.g. "7" becomes 4 and
    // "-1" becomes 0.
    const int nType = std::clamp(std::atoi(sType), 0, 4);
    // The gadgets are rebuilt only when the format changes: cells of one format draw without it.
    auto setType = [pCtrl](int n) {
        // The format is set again while the control has no gadgets yet, so a fresh control always
        // builds them.
        if (pCtrl->GetFormatType() != n || !pCtrl->GetCustomFormat().IsEmpty() || pCtrl->GetGadgets().empty())
            pCtrl->SetFormatType(n);
    };
    auto setCustom = [pCtrl](const CString& f) {
        if (pCtrl->GetFormatType() != CGXBDateTimeCtrl::FormatCustom || pCtrl->GetCustomFormat() != f ||
            pCtrl->GetGadgets().empty())
            pCtrl->SetCustomFormat(f);
    };
    // An explicit type wins; without one, a custom format text selects itself, and with neither
    // the short date is used.
    if (!sType.IsEmpty() && nType == 3)
        setCustom(sCustom);
    else if (!sType.IsEmpty())
        setType(nType);
    else if (sCustom.IsEmpty())
        setType(CGXBDateTimeCtrl::FormatShortDate);
    else
        setCustom(sCustom);
    if (pCtrl->GetFormatType() == CGXBDateTimeCtrl::FormatCustom) return pCtrl->HasDatePart();
    return pCtrl->GetFormatType() > 0;
}

BOOL CGXDateTimeCtrl::SplitInputText(const CString& sText, const CString& sSeparators, std::vector<CString>& parts)
{
    // Splits on blanks, line breaks and any listed separator, dropping empty parts, e.g.
    // "12/31/2024" with "/" listed gives 12, 31 and 2024; no part left gives FALSE.
    parts.clear();
    CString sPart;
    for (const char* p = sText;; ++p) {
        const bool bSep = !*p || *p == ' ' || *p == '\r' || *p == '\n' || (sSeparators.Find(*p) >= 0);
        if (bSep) {
            if (!sPart.IsEmpty()) parts.push_back(sPart);
            sPart.Empty();
            if (!*p) break;
        } else {
            sPart += CString(p, 1);
        }
    }
    return !parts.empty();
}

BOOL CGXDateTimeCtrl::ValueToDate(const CString& sValue, BOOL bForceNumber, COleDateTime& dt)
{
    // A number is read as an OLE date, and any other text is parsed as a date only when
    // bForceNumber is off; the number branch also refuses a negative year.
    if (sValue.IsEmpty()) return FALSE;
    double d = 0;
    const BOOL bNumber = ReadNumber(sValue, d);
    if (!bForceNumber && !bNumber && dt.ParseDateTime(sValue)) return dt.GetStatus() == COleDateTime::valid;
    if (!bNumber) return !bForceNumber && dt.ParseDateTime(sValue) && dt.GetStatus() == COleDateTime::valid;
    dt = COleDateTime(DATE(d));
    return dt.GetStatus() == COleDateTime::valid && dt.GetYear() >= 0;
}

void CGXDateTimeCtrl::ApplyRange(CGXBDateTimeCtrl* pCtrl, const CGXStyle& style, BOOL bForceNumber)
{
    auto bound = [&](WORD nId, double dDefault) {
        const CString s = AttributeText(style, nId);
        COleDateTime dt;
        double d = 0;
        // A missing bound, the number 0 or text that isn't a date falls back to the widest range,
        // so 0 means no limit on that side.
        if (s.IsEmpty() || (ReadNumber(s, d) && d == 0) || !ValueToDate(s, bForceNumber, dt))
            return COleDateTime(DATE(dDefault));
        return dt;
    };
    pCtrl->SetValidationRange(bound(GX_IDS_UA_DATEMIN, kLowestDate), bound(GX_IDS_UA_DATEMAX, kHighestDate),
                              AttributeInt(style, GX_IDS_UA_DATEVALIDMODE, 0));
}

// ---- Binding, activity and values ----

void CGXDateTimeCtrl::SetActive(BOOL bActive) { SetActiveWithWindow(m_bActive, bActive, HasWindow()); }

void CGXDateTimeCtrl::InitForCell(ROWCOL nRow, ROWCOL nCol)
{
    // Binds the window to the cell: it is created on first use, then takes the style's fixed
    // fields, format, range and value in that order. The format and range must come before
    // SetCellValue, which picks its fallback from the range's mode and m_bDateShown.
    CGXStatic::InitForCell(nRow, nCol);
    if (!HasWindow()) CreateControl(0, CRect(0, 0, 1, 1));
    if (!HasWindow()) return;
    const CGXStyle& style = GetCellStyle();
    m_pWnd->SetNoEditFields(AttributeInt(style, GX_IDS_UA_DATENOEDIT, 0));
    m_bDateShown = ApplyDateTimeStyle(m_pWnd.get(), style);
    m_bForceNumber =
        style.HasUserAttribute(GX_IDS_UA_DATETIMENUMBER) && AttributeInt(style, GX_IDS_UA_DATETIMENUMBER, 0) != 0;
    ApplyRange(m_pWnd.get(), style, m_bForceNumber);
    SetCellValue(style.GetIncludeValue() ? LPCTSTR(style.GetValue()) : "");
    // Fast input stays on unless the attribute is present and reads 0; an empty attribute also
    // keeps it on.
    m_pWnd->SetFastInput(style.HasUserAttribute(GX_IDS_UA_FASTINPUT) ? AttributeInt(style, GX_IDS_UA_FASTINPUT, 1)
                                                                     : TRUE);
    if ((ActivateFlags() & GX_ACTIVATE_ONINIT) && StartEditing()) SetActive(TRUE);
    // The cell starts unmodified even though SetCellValue notified a change.
    SetModified(FALSE);
}

void CGXDateTimeCtrl::SetCellValue(LPCTSTR pszText)
{
    // Without a window nothing is set; the value is read again on the next bind.
    if (!HasWindow()) return;
    COleDateTime dt;
    if (!ValueToDate(pszText ? pszText : "", m_bForceNumber, dt)) {
        COleDateTime dtMin, dtMax;
        int nMode = 0;
        m_pWnd->GetValidationRange(dtMin, dtMax, nMode);
        // An empty or unreadable value becomes day 0 in mode 0, or in mode 3 when no date is
        // shown; otherwise it becomes today at midnight.
        if (nMode == 0 || (nMode == 3 && !m_bDateShown)) {
            dt = COleDateTime(DATE(0));
        } else {
            const COleDateTime now = COleDateTime::GetCurrentTime();
            dt.SetDate(now.GetYear(), now.GetMonth(), now.GetDay());
        }
    }
    m_pWnd->SetDateTime(dt);
    NotifyModified();
}

BOOL CGXDateTimeCtrl::GetDisplayText(CString& sResult, ROWCOL, ROWCOL, LPCTSTR pszValue, const CGXStyle& style)
{
    // Formats through the text captive so the current cell's window keeps its state; the text
    // joins the numeric, list and static gadgets in order, while spin and button gadgets add
    // nothing.
    sResult.Empty();
    // A given pszValue overrides the style's value.
    const CString sValue = pszValue ? CString(pszValue) : (style.GetIncludeValue() ? style.GetValue() : CString());
    if (sValue.IsEmpty()) return FALSE;
    if (!m_pTextCaptive->GetSafeHwnd() && !CreateControl(0, CRect(0, 0, 1, 1))) return FALSE;
    CGXBDateTimeCtrl& c = *m_pTextCaptive;
    ApplyDateTimeStyle(&c, style);
    ApplyRange(&c, style, FALSE);
    COleDateTime dt;
    // A value that isn't a date, or that the captive's SetDateTime refuses, gives FALSE with empty
    // text.
    if (!ValueToDate(sValue, FALSE, dt) || !c.SetDateTime(dt)) return FALSE;
    if (c.GetNoEditFields() != GXBDT_FIX_ALL) c.SetNoEditFields(GXBDT_FIX_ALL);
    for (const auto& g : c.GetGadgets()) {
        if (auto* n = dynamic_cast<CGXBDTNumericGadget*>(g.get()))
            sResult += NumericGadgetText(n, n->GetValue());
        else if (auto* l = dynamic_cast<CGXBDTListGadget*>(g.get()))
            sResult += l->GetText();
        else if (auto* s = dynamic_cast<CGXBDTStaticGadget*>(g.get()))
            sResult += s->GetText();
    }
    return TRUE;
}

BOOL CGXDateTimeCtrl::FieldsToDate(const CString& sText, const CGXStyle& style, COleDateTime& dt)
{
    // Parts fill the numeric gadgets in display order; fields left without a part keep 30 December
    // 1899 at midnight. E.g. with a month, day, year format, "3 4 2024" gives 4 March 2024.
    std::vector<CString> parts;
    if (!SplitInputText(sText, m_strSeparators, parts)) return FALSE;
    // The parts fill the numeric fields of the cell's format in their order.
    CGXBDateTimeCtrl& c = *m_pTextCaptive;
    ApplyDateTimeStyle(&c, style);
    int y = 1899, mo = 12, d = 30, h = 0, mi = 0, s = 0;
    size_t i = 0;
    for (const auto& g : c.GetGadgets()) {
        auto* n = dynamic_cast<CGXBDTNumericGadget*>(g.get());
        if (!n || i >= parts.size()) continue;
        double v = 0;
        // Every used part must be a whole number; a fraction or a non-number fails the whole text.
        if (!ReadNumber(parts[i++], v) || v != std::floor(v)) return FALSE;
        const int k = int(v);
        switch (n->GetKind()) {
        case GXBDT_YEAR4: y = k; break;
        // Two-digit years below 30 get 2000 added, others 1900, e.g. 24 gives 2024 and 85 gives
        // 1985.
        case GXBDT_YEAR2: y = k < 30 ? 2000 + k : 1900 + k; break;
        case GXBDT_MONTH: mo = k; break;
        case GXBDT_DAY: d = k; break;
        case GXBDT_HOUR12:
        case GXBDT_HOUR24: h = k; break;
        case GXBDT_MINUTE: mi = k; break;
        case GXBDT_SECOND: s = k; break;
        default: break;
        }
    }
    // More parts than numeric fields fail the text.
    if (i != parts.size()) return FALSE;
    // SetDateTime returns 0 only for a valid date, so fields such as month 13 or day 31 of April
    // fail here.
    return dt.SetDateTime(y, mo, d, h, mi, s) == 0;
}

BOOL CGXDateTimeCtrl::ConvertDisplayText(CString& sText, ROWCOL, ROWCOL, const CGXStyle& style)
{
    // Turns typed or pasted text into the stored number text: a number is checked as an OLE date,
    // other text tries the date parser and then the field-by-field reading. With the number-only
    // attribute any non-number is refused; empty text passes unchanged.
    if (sText.IsEmpty()) return TRUE;
    if (!m_pTextCaptive->GetSafeHwnd() && !CreateControl(0, CRect(0, 0, 1, 1))) return FALSE;
    const BOOL bForce =
        style.HasUserAttribute(GX_IDS_UA_DATETIMENUMBER) && AttributeInt(style, GX_IDS_UA_DATETIMENUMBER, 0) != 0;
    // The text captive reads it: the current cell's window keeps what is being edited.
    COleDateTime dt;
    double d = 0;
    // A refused text says why, for whoever shows the grid's warning.
    auto refuse = [&] {
        CString sWarning;
        const LPCTSTR pszText = sText;
        // The warning goes to the grid for later display; the call still returns FALSE.
        AfxFormatStrings(sWarning, kNotADate, &pszText, 1);
        m_pGrid->SetWarningText(sWarning);
        return FALSE;
    };
    if (ReadNumber(sText, d)) {
        if (!ValueToDate(sText, TRUE, dt)) return refuse();
    } else if (bForce || !dt.ParseDateTime(sText) || dt.GetStatus() != COleDateTime::valid) {
        if (bForce || !FieldsToDate(sText, style, dt)) return refuse();
    }
    // The captive's SetDateTime must accept the date before sText is replaced, so a refused date
    // leaves the text as typed.
    if (!m_pTextCaptive->SetDateTime(dt)) return FALSE;
    // The stored form is the OLE number, e.g. "45000.5" for noon of day 45000.
    sText = OleNumberText(dt);
    return TRUE;
}

BOOL CGXDateTimeCtrl::GetCellValueText(CString& sText)
{
    // While the bound cell is modified, the text is the window's current date formatted for
    // display; otherwise the stored value's text.
    if (m_bInit && m_bModified && HasWindow()) {
        return GetDisplayText(sText, m_nRow, m_nCol, OleNumberText(m_pWnd->GetDateTime()), GetCellStyle()) || TRUE;
    }
    return CGXStatic::GetCellValueText(sText);
}

BOOL CGXDateTimeCtrl::GetEditText(CString& sText)
{
    // Unbound gives FALSE; once modified, the edit text is the window's date as an OLE number,
    // else the stored text.
    if (!m_bInit) return FALSE;
    if (!m_bModified || !HasWindow()) return CGXStatic::GetEditText(sText);
    sText = OleNumberText(m_pWnd->GetDateTime());
    return TRUE;
}

void CGXDateTimeCtrl::SetEditText(LPCTSTR pszText)
{
    if (!m_bInit || !HasWindow()) return;
    // The window is activated before the text is checked; empty text sets day 0, and unreadable
    // text is ignored and leaves the modified flag alone.
    if (!m_bActive) SetActive(TRUE);
    const CString s = pszText ? pszText : "";
    if (!ValidateText(s)) return;
    COleDateTime dt;
    if (s.IsEmpty())
        dt = COleDateTime(DATE(0));
    else if (!ValueToDate(s, m_bForceNumber, dt))
        return;
    m_pWnd->SetDateTime(dt);
    SetModified(TRUE);
    NotifyModified();
}

BOOL CGXDateTimeCtrl::CommitValue() { return StoreEditTextAsValue(); }

void CGXDateTimeCtrl::MakeCurrentFieldEditable()
{
    // Moves the focus off a fixed or missing field to the first editable one, so editing never
    // starts on a field that can't change.
    if (!HasWindow()) return;
    const CGXBDTGadget* g = m_pWnd->GetGadget(m_pWnd->GetCurrentGadget());
    if (!g || !g->IsEditable()) m_pWnd->FirstEditableGadget();
}

BOOL CGXDateTimeCtrl::StartEditing()
{
    if (!CGXStatic::StartEditing()) return FALSE;
    MakeCurrentFieldEditable();
    return TRUE;
}

BOOL CGXDateTimeCtrl::Validate()
{
    // Digits still being typed into a field count.
    if (HasWindow() && (m_pWnd->GetState() & CGXBDateTimeCtrl::StateTyping))
        if (CGXBDTGadget* g = m_pWnd->GetGadget(m_pWnd->GetCurrentGadget())) g->CancelMode();
    return CGXStatic::Validate();
}

BOOL CGXDateTimeCtrl::OnBeginFieldChange()
{
    // A read-only cell refuses every field change; otherwise the cell is marked modified before
    // the change, so OnEndFieldChange notifies.
    if (IsCellReadOnly()) return FALSE;
    SetModified(TRUE);
    return TRUE;
}

void CGXDateTimeCtrl::OnEndFieldChange()
{
    Refresh();
    if (m_bModified) NotifyModified();
}

void CGXDateTimeCtrl::StoreEmpty()
{
    // Deactivates and clears the flag, then stores an empty value straight into the grid and
    // redraws the cell; the window's date is not committed.
    SetActive(FALSE);
    SetModified(FALSE);
    m_pGrid->SetValueRange(CGXCellRange(m_nRow, m_nCol), "", gxOverride, 0, GX_INVALIDATE);
}

BOOL CGXDateTimeCtrl::StoreStyleRange(ROWCOL nRow, ROWCOL nCol, const CGXStyle* pStyle, int mt, int nType,
                                      const CGXStyle* pOldStyle)
{
    const BOOL b = CGXStatic::StoreStyleRange(nRow, nCol, pStyle, mt, nType, pOldStyle);
    // Only stores at the current cell with mt 0 or 1 reach the window: a new control, or a new
    // value while unmodified, releases the cell so it binds again, while a change of fixed fields
    // or format only rebuilds the window's gadgets.
    if (!pStyle || (mt != 0 && mt != 1) || !m_pGrid->IsCurrentCellAt(nRow, nCol)) return b;
    if ((pStyle->GetIncludeValue() && !IsModified()) || pStyle->GetIncludeControl()) {
        ReleaseCell();
    } else if (m_bInit && HasWindow() &&
               (pStyle->HasUserAttribute(GX_IDS_UA_DATENOEDIT) || pStyle->HasUserAttribute(GX_IDS_UA_DATEFORMATTYPE) ||
                pStyle->HasUserAttribute(GX_IDS_UA_CUSTOMFORMAT))) {
        ResetCellStyle();
        ApplyDateTimeStyle(m_pWnd.get(), GetCellStyle());
        MakeCurrentFieldEditable();
    }
    return b;
}

BOOL CGXDateTimeCtrl::GetStyleValueText(ROWCOL, ROWCOL, const CGXStyle& style, CString& sText)
{
    // Stored text that parses as a date and isn't a number becomes its OLE number with six
    // decimals, e.g. noon of day 45000 gives "45000.500000"; numbers and unparsable text pass
    // unchanged.
    sText = style.GetIncludeValue() ? style.GetValue() : CString();
    COleDateTime dt;
    double d = 0;
    if (!sText.IsEmpty() && !ReadNumber(sText, d) && dt.ParseDateTime(sText) && dt.GetStatus() == COleDateTime::valid) {
        char buf[64];
        std::snprintf(buf, sizeof(buf), "%f", double(DATE(dt)));
        sText = buf;
    }
    return TRUE;
}

CSize CGXDateTimeCtrl::AddBorderToSize(CSize size, ROWCOL nRow, ROWCOL nCol, const CGXStyle& style)
{
    CSize s = CGXStatic::AddBorderToSize(size, nRow, nCol, style);
    s.cx += 5;
    return s;
}

void CGXDateTimeCtrl::Hide()
{
    if (!HasWindow() || !m_pWnd->IsWindowVisible()) return;
    // The caret is hidden and the window moved off the grid at zero size before hiding, all under
    // the current-cell lock.
    CGXCurrentCellLock lock(*m_pGrid, TRUE);
    ::HideCaret(m_pWnd->GetSafeHwnd());
    m_pWnd->MoveWindow(10000, 10000, 0, 0, FALSE);
    m_pWnd->ShowWindow(SW_HIDE);
}

// ---- Drawing ----

void CGXDateTimeCtrl::Draw(CDC* pDC, const CRect& rect, ROWCOL nRow, ROWCOL nCol, const CGXStyle& style,
                           const CGXStyle* pStandardStyle)
{
    const BOOL bCurrent = m_pGrid->IsCurrentCellAt(nRow, nCol);
    const BOOL bPrinting = m_pGrid->IsPrinting();
    const CGXStyle* pFontStyle = &style;
    // A style without its own font takes the standard style's; either is zoomed to the grid.
    if (!style.GetIncludeFont() && pStandardStyle && pStandardStyle->GetIncludeFont()) pFontStyle = pStandardStyle;
    const LOGFONT lf = pFontStyle->GetFont().GetLogFontZoomed(m_pGrid->GetZoom());

    // Only the active, bound current cell on screen shows the live window; every other cell, and
    // printing, paints from the draw captive's gadgets.
    if (IsInitializedFor(nRow, nCol) && m_bActive && !bPrinting && HasWindow()) {
        Draw3dBackground(pDC, rect, style, TRUE);
        const CRect rectInner = ComputeInnerRect(nRow, nCol, &rect, &style);
        // The window and the captive keep separate cached fonts; WM_SETFONT is sent only when the
        // window's font object differs.
        CFont* pFont = m_fontWnd.Get(lf);
        if (pFont && m_pWnd->GetControlFont() != pFont)
            m_pWnd->SendMessage(WM_SETFONT, WPARAM(pFont->GetSafeHandle()), FALSE);
        m_pWnd->SetTextColor(style.ResolveTextColor());
        m_pWnd->SetBackgroundColor(style.GetInterior().ResolveBrushColor());
        m_pWnd->MoveWindow(rectInner, FALSE);
        m_pWnd->ShowWindow(SW_SHOW);
        m_pWnd->Invalidate(FALSE);
        m_pWnd->UpdateWindow();
        FocusCellWindow(m_pWnd.get());
        CGXControl::Draw(pDC, rect, nRow, nCol, style, pStandardStyle);
        AddInvalidRect(rectInner);
        return;
    }
    // A bound cell that isn't drawn live, e.g. inactive or printing, hides its window.
    if (IsInitializedFor(nRow, nCol)) Hide();

    Draw3dBackground(pDC, rect, style);
    if (!m_pDrawCaptive->GetSafeHwnd() && !CreateControl(0, CRect(0, 0, 1, 1))) return;
    CGXBDateTimeCtrl& c = *m_pDrawCaptive;
    CFont* pFont = m_fontDraw.Get(lf);
    const CRect rectInner = ComputeInnerRect(nRow, nCol, &rect, &style);
    const CString sValue = style.GetIncludeValue() ? style.GetValue() : CString();
    const BOOL bForce =
        style.HasUserAttribute(GX_IDS_UA_DATETIMENUMBER) && AttributeInt(style, GX_IDS_UA_DATETIMENUMBER, 0) != 0;
    ApplyDateTimeStyle(&c, style);
    ApplyRange(&c, style, bForce);
    COleDateTime dt;
    // When this is FALSE, field gadgets are skipped, so a missing or unreadable value draws only
    // the spin and button parts.
    const BOOL bValue = ValueToDate(sValue, bForce, dt) && c.SetDateTime(dt);
    if (const int nNoEdit = AttributeInt(style, GX_IDS_UA_DATENOEDIT, 0); c.GetNoEditFields() != nNoEdit)
        c.SetNoEditFields(nNoEdit);
    if (pFont && c.GetControlFont() != pFont) c.SendMessage(WM_SETFONT, WPARAM(pFont->GetSafeHandle()), FALSE);
    c.LayoutGadgets(pDC, &rectInner);

    CDCStateGuard guard(pDC);
    guard.SelectFont(pFont);
    guard.SetBkMode(TRANSPARENT);
    COLORREF crText = style.ResolveTextColor(), crBack = style.GetInterior().ResolveBrushColor();
    if (bPrinting && m_pGrid->GetParam() && m_pGrid->GetParam()->GetProperties() &&
        m_pGrid->GetParam()->GetProperties()->m_bBlackWhite) {
        crText = RGB(0, 0, 0);
        crBack = RGB(255, 255, 255);
    }
    guard.SetBkColor(crBack);
    guard.SetTextColor(crText);
    const BOOL bReadOnly = style.GetIncludeReadOnly() && style.GetReadOnly();
    const auto& gadgets = c.GetGadgets();
    // Gadgets are painted last to first and those outside the inner rect are skipped; spin gadgets
    // show only in the current, writable cell and buttons only in the current cell, neither when
    // printing.
    for (int i = int(gadgets.size()) - 1; i >= 0; --i) {
        CGXBDTGadget* g = gadgets[size_t(i)].get();
        CRect r;
        if (!r.IntersectRect(g->GetRect(), rectInner)) continue;
        if (auto* s = dynamic_cast<CGXBDTSpinGadget*>(g)) {
            if (bCurrent && !bPrinting && !bReadOnly) DrawSpinGadget(pDC, s);
        } else if (auto* b = dynamic_cast<CGXBDTButtonGadget*>(g)) {
            if (bCurrent && !bPrinting) DrawButtonGadget(pDC, b);
        } else if (!bValue) {
            continue;
        } else if (auto* n = dynamic_cast<CGXBDTNumericGadget*>(g)) {
            DrawNumericGadget(pDC, n);
        } else if (auto* l = dynamic_cast<CGXBDTListGadget*>(g)) {
            DrawListGadget(pDC, l);
        } else if (auto* st = dynamic_cast<CGXBDTStaticGadget*>(g)) {
            DrawStaticGadget(pDC, st);
        }
    }
    guard.Restore();
    CGXControl::Draw(pDC, rect, nRow, nCol, style, pStandardStyle);
}

void CGXDateTimeCtrl::DrawSpinGadget(CDC* pDC, CGXBDTSpinGadget* pGadget)
{
    const CRect& r = pGadget->GetRect();
    pDC->FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
    const int nState = pGadget->GetState();
    // The top half is the up arrow and the rest the down arrow, so an odd height such as 15 gives
    // 7 and 8 pixels.
    CRect up(r.left, r.top, r.right, r.top + r.Height() / 2), down(r.left, up.bottom, r.right, r.bottom);
    CGXBDTSpinGadget::DrawArrowButton(pDC, up, TRUE, (nState & CGXBDTSpinGadget::UpPressed) != 0);
    CGXBDTSpinGadget::DrawArrowButton(pDC, down, FALSE, (nState & CGXBDTSpinGadget::DownPressed) != 0);
}

// A field the user can change (a number or a name from a list): its text, highlighted while it has
// the focus.
static void DrawFieldGadget(CDC* pDC, CRect r, const CString& s, BOOL bFocus)
{
    // A focused field is filled with the highlight color and drawn in highlight text, and the DC's
    // text color is put back afterwards.
    if (bFocus) {
        pDC->FillSolidRect(&r, GetSysColor(COLOR_HIGHLIGHT));
        const COLORREF crOld = pDC->SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
        pDC->DrawText(s, &r, kGadgetText);
        pDC->SetTextColor(crOld);
        return;
    }
    pDC->DrawText(s, &r, kGadgetText);
}

void CGXDateTimeCtrl::DrawNumericGadget(CDC* pDC, CGXBDTNumericGadget* pGadget)
{
    const CString s = pGadget->IsTyping() ? pGadget->GetText() : NumericGadgetText(pGadget, pGadget->GetValue());
    DrawFieldGadget(pDC, pGadget->GetRect(), s, pGadget->HasFocus());
}

void CGXDateTimeCtrl::DrawListGadget(CDC* pDC, CGXBDTListGadget* pGadget)
{
    DrawFieldGadget(pDC, pGadget->GetRect(), pGadget->GetText(), pGadget->HasFocus());
}

void CGXDateTimeCtrl::DrawStaticGadget(CDC* pDC, CGXBDTStaticGadget* pGadget)
{
    CRect r = pGadget->GetRect();
    pDC->DrawText(pGadget->GetText(), &r, kGadgetText);
}

void CGXDateTimeCtrl::DrawButtonGadget(CDC* pDC, CGXBDTButtonGadget* pGadget)
{
    CRect r = pGadget->GetRect();
    pDC->FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
    pDC->DrawEdge(&r, pGadget->IsPressed() ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    CBitmap& bmp = pGadget->GetBitmap();
    if (!bmp.GetSafeHandle()) return;
    BITMAP bm{};
    bmp.GetBitmap(&bm);
    CDC dcMem;
    if (!dcMem.CreateCompatibleDC(pDC)) return;
    CDCStateGuard guard(&dcMem);
    guard.SelectBitmap(&bmp);
    // The bitmap is centered in the button, e.g. 16 wide in a 20-wide button starts 2 pixels in.
    const int x = r.left + (r.Width() - bm.bmWidth) / 2, y = r.top + (r.Height() - bm.bmHeight) / 2;
    pDC->BitBlt(x, y, bm.bmWidth, bm.bmHeight, &dcMem, 0, 0, SRCCOPY);
}

// ---- Mouse ----

BOOL CGXDateTimeCtrl::OnFieldClick(UINT flags, CPoint point, BOOL bForced)
{
    // Lays the window over the cell and finds the clicked gadget; an editable gadget becomes
    // current only on a forced click or when the cell has a value, otherwise the click is left
    // unhandled. The click is then replayed to the window as a button down and up.
    if (!HasWindow()) return FALSE;
    const CRect rectInner = ComputeInnerRect(m_nRow, m_nCol);
    m_pWnd->MoveWindow(rectInner, FALSE);
    m_pWnd->LayoutGadgets(nullptr);
    // The grid point becomes window-relative, e.g. a click at (130, 42) with the inner rect at
    // (100, 40) reaches the window at (30, 2).
    const CPoint pt(point.x - rectInner.left, point.y - rectInner.top);
    const int i = m_pWnd->GadgetFromPoint(pt);
    const CGXBDTGadget* g = m_pWnd->GetGadget(i);
    const BOOL bHasValue = GetCellStyle().GetIncludeValue() && !GetCellStyle().GetValue().IsEmpty();
    if (g && g->IsEditable()) {
        if (!bForced && !bHasValue) return FALSE;
        m_pWnd->SetCurrentGadget(i);
    }
    MakeCurrentFieldEditable();
    if (!StartEditing()) return FALSE;
    SetActive(TRUE);
    Refresh();
    if (g && GetGridWnd()) GetGridWnd()->UpdateWindow();
    m_pWnd->SendMessage(WM_LBUTTONDOWN, flags | MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    m_pWnd->SendMessage(WM_LBUTTONUP, flags, MAKELPARAM(pt.x, pt.y));
    return TRUE;
}

BOOL CGXDateTimeCtrl::OnLeftButtonUp(ROWCOL nRow, ROWCOL nCol, UINT flags, CPoint point)
{
    // Clicks outside the inner rect, or with no gadgets, are left to the grid; with
    // GX_ACTIVATE_ANYCLICK a click opens editing at the clicked field.
    if (!HasWindow() || m_pWnd->GetGadgets().empty() || !ComputeInnerRect(nRow, nCol).PtInRect(point)) return FALSE;
    if (ActivateFlags() & GX_ACTIVATE_ANYCLICK) {
        CGXCurrentCellLock lock(*m_pGrid, TRUE);
        OnFieldClick(flags, point, FALSE);
    }
    CGXControl::OnLeftButtonUp(nRow, nCol, flags, point);
    return TRUE;
}

BOOL CGXDateTimeCtrl::OnLeftButtonDblClk(ROWCOL nRow, ROWCOL nCol, UINT flags, CPoint point)
{
    // A double-click on an inactive cell forces the field under the pointer current even when the
    // cell has no value.
    if (HasWindow() && !m_bActive) {
        OnFieldClick(flags, point, TRUE);
        CGXControl::OnLeftButtonDblClk(nRow, nCol, flags, point);
        return TRUE;
    }
    return CGXControl::OnLeftButtonDblClk(nRow, nCol, flags, point);
}

// ---- Keys the grid passes ----

BOOL CGXDateTimeCtrl::OnKeyDown(UINT nChar, UINT, UINT)
{
    // Ctrl combinations are left to the grid. Home and End start editing at the first or last
    // editable field; Delete empties the cell yet returns FALSE so the grid handles the key as
    // well.
    if (!HasWindow() || IsKeyDown(VK_CONTROL)) return FALSE;
    switch (nChar) {
    case VK_END:
    case VK_HOME:
        if (!StartEditing()) return FALSE;
        if (nChar == VK_END)
            m_pWnd->LastEditableGadget();
        else
            m_pWnd->FirstEditableGadget();
        SetActive(TRUE);
        Refresh();
        return TRUE;
    case VK_DELETE: {
        CGXGridParam* pParam = m_pGrid->GetParam();
        const UINT nStylesFormat = GXGetLibraryState().m_nStylesClipboardFormat;
        const BOOL bStylesPaste = nStylesFormat && pParam && pParam->HasSelection();
        // Delete changes nothing when a styles clipboard format is registered and a selection
        // exists, or when Shift is down.
        if (!IsKeyDown(VK_SHIFT) && !bStylesPaste && !IsCellReadOnly() && CanDeleteCell() && StartEditing())
            StoreEmpty();
        return FALSE;
    }
    default: return FALSE;
    }
}

BOOL CGXDateTimeCtrl::OnChar(UINT nChar, UINT nRepCnt, UINT flags)
{
    // Control characters and DEL go to the base class; other code points are passed on as UTF-8
    // text.
    if (nChar < 32 || nChar == 127) return CGXStatic::OnChar(nChar, nRepCnt, flags);
    return OnCharText(GXCodePointToUtf8(nChar), nRepCnt, flags);
}

BOOL CGXDateTimeCtrl::OnCharText(LPCTSTR pszText, UINT, UINT)
{
    if (!HasWindow()) return FALSE;
    // When already active the character is consumed without further action.
    if (m_bActive) return TRUE;
    if (IsCellReadOnly() || !StartEditing()) return FALSE;
    SetActive(TRUE);
    Refresh();
    m_pWnd->FirstEditableGadget();
    const CString s = pszText ? pszText : "";
    // Only a one-byte text is replayed, posted so it arrives after activation at the first
    // editable field; a longer character only activates the cell.
    if (s.GetLength() == 1) m_pWnd->PostMessage(WM_CHAR, BYTE(s[0]), 1);
    return TRUE;
}

BOOL CGXDateTimeCtrl::OnSysKeyDown(UINT nChar, UINT, UINT)
{
    // Only Alt+Down with gadgets is handled: it starts editing, brings the cell into view
    // (refreshing when ScrollToCell returns FALSE) and drops the calendar for drop-down styles.
    if (!HasWindow() || m_pWnd->GetGadgets().empty() || nChar != VK_DOWN) return FALSE;
    if (!StartEditing()) return FALSE;
    SetActive(TRUE);
    if (!m_pGrid->ScrollToCell(m_nRow, m_nCol, GX_UPDATENOW, FALSE)) Refresh();
    if (CWnd* pGridWnd = GetGridWnd()) pGridWnd->UpdateWindow();
    if (m_pWnd->GetCtrlStyle() & GXBDT_DROPDOWN) m_pWnd->DropCalendar();
    return TRUE;
}

// ---- Clipboard ----

BOOL CGXDateTimeCtrl::CopyText()
{
    // The grid copies the cell; it empties the clipboard itself when it puts the data.
    if (m_bInit && m_pGrid->IsCurrentCellAt(m_nRow, m_nCol)) return m_pGrid->CopyRange(CGXCellRange(m_nRow, m_nCol));
    return FALSE;
}

BOOL CGXDateTimeCtrl::PasteText() { return CGXStatic::PasteText(); }

void CGXDateTimeCtrl::ReplaceSelection(LPCTSTR pszText)
{
    // Pasted text is first converted to the stored number; refused text shows the grid's warning.
    if (!m_bInit || IsCellReadOnly()) return;
    CString s = pszText ? pszText : "";
    if (!ConvertDisplayText(s, m_nRow, m_nCol, GetCellStyle())) {
        m_pGrid->ShowWarningText(m_nRow, m_nCol);
        return;
    }
    if (m_bActive && HasWindow() && !s.IsEmpty()) {
        // s now holds the OLE number text, so atof gives the date back; an active window takes it
        // directly and is marked modified.
        m_pWnd->SetDateTime(COleDateTime(DATE(std::atof(s))));
        SetModified(TRUE);
        NotifyModified();
        Refresh();
        return;
    }
    // Otherwise the converted text is stored in the grid, so an empty paste empties the cell.
    m_pGrid->SetValueRange(CGXCellRange(m_nRow, m_nCol), s, gxOverride, 0, GX_INVALIDATE);
}

// ---- Messages of the window ----

BOOL CGXDateTimeCtrl::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // TRUE means result is final and the base control never sees the message.
    result = 0;
    switch (message) {
    case WM_KILLFOCUS:
        // Focus loss runs the control's own handling first, then tells the grid which window takes
        // the focus.
        result = m_pWnd->DefaultProc(message, wParam, lParam);
        NotifyGridKillFocus(CWnd::FromHandle(HWND(wParam)));
        return TRUE;
    case WM_KEYDOWN: {
        const UINT nChar = UINT(wParam);
        // Keys in an inactive or unbound cell, or with Ctrl down, go to the grid only when bound
        // and never reach the control.
        if (!m_bActive || !m_bInit || IsKeyDown(VK_CONTROL)) {
            if (m_bInit) m_pGrid->ProcessKeyMessage(message, wParam, lParam, GX_KEY_FROMCONTROL);
            return TRUE;
        }
        // Every key the window handles first scrolls the cell into view.
        m_pGrid->ScrollToCell(m_nRow, m_nCol, GX_UPDATENOW, FALSE);
        const BOOL bCalendarKey = nChar == VK_F4 && (m_pWnd->GetCtrlStyle() & GXBDT_DROPDOWN);
        // Tab, Enter, Escape, page keys and function keys go to the grid; F4 stays with the
        // control only when it has a drop-down calendar.
        if (nChar == VK_TAB || nChar == VK_RETURN || nChar == VK_ESCAPE || nChar == VK_PRIOR || nChar == VK_NEXT ||
            (nChar >= VK_F1 && nChar <= VK_F24 && !bCalendarKey)) {
            m_pGrid->ProcessKeyMessage(message, wParam, lParam, GX_KEY_FROMCONTROL);
            return TRUE;
        }
        // Delete empties the whole cell, not one field.
        if (nChar == VK_DELETE) {
            if (!IsCellReadOnly()) StoreEmpty();
            return TRUE;
        }
        return FALSE;
    }
    case WM_CHAR:
        // Backspace, and any character in an unbound, inactive or read-only cell, is swallowed.
        if (!m_bInit || !m_bActive || IsCellReadOnly() || wParam == 8) return TRUE;
        m_pGrid->ScrollToCell(m_nRow, m_nCol, GX_UPDATENOW, FALSE);
        if (IsKeyDown(VK_CONTROL)) {
            // The clipboard is emptied only where something is put on it.
            if (wParam == GX_CHAR_COPY)
                CopyText();
            else if (wParam == GX_CHAR_PASTE)
                PasteFromKey();
            else if (wParam == GX_CHAR_CUT)
                CutText();
            return TRUE;
        }
        // Carriage return and line feed never reach the fields.
        if (wParam == 13 || wParam == 10) return TRUE;
        // The flag is set before the control takes the character, and the grid sees the character
        // afterwards.
        SetModified(TRUE);
        result = m_pWnd->DefaultProc(message, wParam, lParam);
        NotifyModified();
        m_pGrid->ProcessKeyMessage(message, wParam, lParam, GX_KEY_FROMCONTROL);
        return TRUE;
    case WM_KEYUP:
        // Key-ups the grid handles stop here; others reach the control, and a modified cell then
        // notifies.
        if (m_bInit && m_pGrid->ProcessKeyMessage(message, wParam, lParam, GX_KEY_FROMCONTROL)) return TRUE;
        result = m_pWnd->DefaultProc(message, wParam, lParam);
        if (m_bModified) NotifyModified();
        return TRUE;
    case WM_LBUTTONUP: {
        {
            // The control handles the button-up under the current-cell lock, which ends before the
            // notification.
            CGXCurrentCellLock lock(*m_pGrid, TRUE);
            result = m_pWnd->DefaultProc(message, wParam, lParam);
        }
        if (m_bModified) NotifyModified();
        return TRUE;
    }
    case WM_SYSKEYDOWN:
        // Alt+Down with gadgets is swallowed either way and opens the calendar only for drop-down
        // styles.
        if (wParam == VK_DOWN && !m_pWnd->GetGadgets().empty()) {
            if (m_pWnd->GetCtrlStyle() & GXBDT_DROPDOWN) m_pWnd->DropCalendar();
            return TRUE;
        }
        if (m_bInit && m_pGrid->ProcessKeyMessage(message, wParam, lParam, GX_KEY_FROMCONTROL)) return TRUE;
        return FALSE;
    case WM_SYSKEYUP:
    // System key-ups and characters count as handled only when the grid handles them.
    case WM_SYSCHAR: return m_bInit && m_pGrid->ProcessKeyMessage(message, wParam, lParam, GX_KEY_FROMCONTROL);
    default: return FALSE;
    }
}
