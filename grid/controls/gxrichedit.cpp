/*
 * A grid cell control whose stored value is an RTF document. The current cell is edited in a rich
 * edit window laid over it, and off-screen child windows of that window (m_aux) do the rest:
 * converting plain text and style formats into RTF, measuring text height, reading formats back,
 * and rendering inactive cells with FormatRange. Each off-screen window remembers the value and
 * formats it last loaded, so repeated draws and measures skip reloading. Messages of the editing
 * window reach OnWndMessage through CGXRichEditWnd::WindowProc before rich edit processing, which
 * lets the grid take navigation keys and lets rows grow through EN_REQUESTRESIZE. Windows are
 * created lazily by EnsureWindows and only once the grid window exists; every path that uses m_aux
 * calls it first.
 */
#include "grid/controls/gxrichedit.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>

#include "grid/controls/gxstatic.h"
#include "grid/core/gxfont.h"
#include "grid/core/gxgrid.h"
#include "grid/core/gxparam.h"
#include "grid/core/gxstyle.h"
#include "platform/base/utf8.h"
#include "platform/gdi/dcguard.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/globalmem.h"
#include "platform/win/win.h"
#include "platform/base/scopedvalue.h"

const CGXControlClass CGXRichEditCtrl::classCGXRichEditCtrl = {"CGXRichEditCtrl", &CGXControl::classCGXControl};
// Shared by all instances. A mouse-down in the editing window sets it, and any key or character
// clears it. It is also held during a paste and while OnRequestResize runs, so a resize cannot
// re-enter itself.
BOOL CGXRichEditCtrl::s_bLockResize = FALSE;

namespace {

// Zero until first registered; GetRtfClipboardFormat registers the format on first use and keeps
// the id here.
UINT g_nRtfFormat = 0;

// What the window reports while it is edited, and how it behaves then.
constexpr DWORD kEventMask = ENM_CHANGE | ENM_UPDATE | ENM_REQUESTRESIZE | ENM_SELCHANGE | ENM_PROTECTED;
constexpr DWORD kOptions = ECO_AUTOWORDSELECTION | ECO_AUTOVSCROLL | ECO_AUTOHSCROLL | ECO_NOHIDESEL | ECO_SAVESEL;
// The off-screen windows lie far outside any screen.
constexpr int kOffScreen = 30000;
// They hold whole cell values, whatever the editing limit is.
constexpr long kAuxLimit = 16L << 20;
// A position past any text: the caret goes to the end. It travels as a 32-bit LONG, in which
// LONG_MAX would arrive as -1, "leave the caret where it is".
constexpr long kTextEnd = INT32_MAX;
// A font counts as bold from weight 700 up (StyleToFormats); reading formats back only ever yields
// 700 or 400.
constexpr LONG kBoldWeight = 700, kNormalWeight = 400;
// Rich edit sizes are in twips: a 10 pt font is 200 twips.
constexpr int kTwipsPerPoint = 20;
// Converts device pixels to twips for FORMATRANGE: at 96 dpi, 48 px is 48 * 1440 / 96 = 720 twips.
constexpr int kTwipsPerInch = 1440;

// The high bit of GetKeyState is set while the key is held.
BOOL IsKeyDown(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

// The first nChars characters of a UTF-8 text, never splitting one.
CString LeftChars(const CString& s, int nChars) { return CString(s, PvUtf8ByteOffset(s, nChars)); }

// What distinguishes the formats a window was given beneath a value.
CString FormatKey(const CGXStyle* pStyle)
{
    // Without a style the key is empty, so a value loaded without formats matches only other
    // format-less loads of the same value.
    if (!pStyle) return CString();
    CString s;
    const CGXFont& f = pStyle->GetFont();
    // The colour field takes 0xFFFFFFFF and the alignment field 9 whenever the style does not
    // include them, so an included value never collides with an absent one.
    s.Format("%lx:%lx:%lx:%lx:%lu", (unsigned long)f.GetWord1(), (unsigned long)f.GetWord2(),
             (unsigned long)(pStyle->GetIncludeTextColor() ? pStyle->ResolveTextColor() : 0xFFFFFFFFul),
             (unsigned long)pStyle->GetIncludeTextColor(),
             (unsigned long)(pStyle->GetIncludeHorizontalAlignment() ? pStyle->GetHorizontalAlignment() : 9));
    return s;
}

}  // namespace

// ---- The editing window ----

LRESULT CGXRichEditWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // The control gets the first say; when OnWndMessage returns TRUE its result stands and rich
    // edit's own processing is skipped.
    if (m_pControl && m_pControl->OnWndMessage(message, wParam, lParam, result)) return result;
    return CRichEditCtrl::WindowProc(message, wParam, lParam);
}

BOOL CGXRichEditWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* pHdr = reinterpret_cast<const NMHDR*>(lParam);
    // Only this window's own resize request, reflected back from its parent, is acted on. Requests
    // from the off-screen children arrive as WM_NOTIFY through OnWndMessage instead.
    if (message == WM_NOTIFY && pHdr && pHdr->code == EN_REQUESTRESIZE && pHdr->hwndFrom == GetSafeHwnd()) {
        if (m_pControl) m_pControl->OnRequestResize(*reinterpret_cast<const REQRESIZE*>(lParam));
        if (pResult) *pResult = 0;
        return TRUE;
    }
    return CRichEditCtrl::OnChildNotify(message, wParam, lParam, pResult);
}

// ---- Construction and windows ----

CGXRichEditCtrl::CGXRichEditCtrl(CGXGridCore* pGrid, UINT nID) : CGXControl(pGrid), m_nID(nID) {}

CGXRichEditCtrl::~CGXRichEditCtrl()
{
    // The off-screen windows are children of the editing one and go with it.
    if (HasWindow()) m_pWnd->DestroyWindow();
}

UINT CGXRichEditCtrl::RegisterRtfClipboardFormat()
{
    // Registering the same name again yields the same id, so a repeat call is harmless.
    g_nRtfFormat = RegisterClipboardFormat("Rich Text Format");
    return g_nRtfFormat;
}

UINT CGXRichEditCtrl::GetRtfClipboardFormat() { return g_nRtfFormat ? g_nRtfFormat : RegisterRtfClipboardFormat(); }

BOOL CGXRichEditCtrl::CreateControl(DWORD dwStyle, UINT nID)
{
    CWnd* pGridWnd = GetGridWnd();
    // Windows need a parent: before the grid window exists nothing is created and callers fall
    // back to plain behaviour.
    if (!pGridWnd || !pGridWnd->GetSafeHwnd()) return FALSE;
    if (HasWindow()) return TRUE;
    m_pWnd = std::make_unique<CGXRichEditWnd>(this);
    // The editing window starts hidden and borderless; DrawActive shows and places it.
    const DWORD dwMain = (dwStyle | WS_CHILD) & ~DWORD(WS_VISIBLE | WS_BORDER);
    if (!m_pWnd->Create(dwMain, CRect(0, 0, 10, 10), pGridWnd, nID)) return FALSE;
    const CRect rectAux(kOffScreen, kOffScreen, kOffScreen + 100, kOffScreen + 100);
    for (size_t i = 0; i < m_aux.size(); ++i) {
        AuxWnd& aux = m_aux[i];
        // The first off-screen window keeps the editing window's style; the others also get a
        // border and ES_MULTILINE.
        const DWORD dwAux = i == 0 ? dwMain : dwMain | WS_BORDER | ES_MULTILINE;
        if (!aux.wnd.Create(dwAux, rectAux, m_pWnd.get(), UINT(i + 1))) return FALSE;
        // Sized for whole stored values so a long value is never cut while converting or
        // measuring.
        aux.wnd.LimitText(kAuxLimit);
        // Clears the load cache: the window holds nothing a key could match.
        aux.bHolds = FALSE;
    }
    return TRUE;
}

// Creates the windows on demand as multiline, under the control's own id.
BOOL CGXRichEditCtrl::EnsureWindows() { return HasWindow() || CreateControl(ES_MULTILINE, m_nID); }

// ---- Formats ----

BOOL CGXRichEditCtrl::StyleToFormats(const CGXStyle& style, CHARFORMAT& cf, PARAFORMAT& pf)
{
    // Both structures are reset so that only what this style includes ends up in the masks.
    cf = CHARFORMAT{};
    cf.cbSize = sizeof cf;
    pf = PARAFORMAT{};
    pf.cbSize = sizeof pf;
    if (style.GetIncludeHorizontalAlignment()) {
        const DWORD a = style.GetHorizontalAlignment();
        pf.dwMask |= PFM_ALIGNMENT;
        // Right and centre map across; any other grid alignment becomes left.
        pf.wAlignment = a == GX_ALIGN_CENTER ? PFA_CENTER : a == GX_ALIGN_RIGHT ? PFA_RIGHT : PFA_LEFT;
    }
    if (style.GetIncludeFont()) {
        const CGXFont& font = style.GetFont();
        auto effect = [&](BOOL bInclude, DWORD mask, BOOL bOn) {
            if (!bInclude) return;
            cf.dwMask |= mask;
            if (bOn) cf.dwEffects |= mask;  // the effect bits equal their mask bits
        };
        // The mask is set whenever weight is included, so a weight of 600 explicitly turns bold
        // off rather than leaving it alone.
        effect(font.GetIncludeWeight(), CFM_BOLD, font.GetWeight() >= kBoldWeight);
        effect(font.GetIncludeItalic(), CFM_ITALIC, font.GetItalic());
        effect(font.GetIncludeUnderline(), CFM_UNDERLINE, font.GetUnderline());
        effect(font.GetIncludeStrikeOut(), CFM_STRIKEOUT, font.GetStrikeOut());
        if (font.GetIncludeFaceName()) {
            cf.dwMask |= CFM_FACE;
            const LOGFONT& lf = font.GetLogFont();
            cf.bCharSet = lf.lfCharSet;
            cf.bPitchAndFamily = lf.lfPitchAndFamily;
            // Copying at most size - 1 bytes into a zeroed buffer keeps the face name terminated.
            std::strncpy(cf.szFaceName, font.GetFaceName(), sizeof cf.szFaceName - 1);
        }
        if (font.GetIncludeSize()) {
            cf.dwMask |= CFM_SIZE;
            // Points to twips, rounded: 10.5 pt gives 210.
            cf.yHeight = LONG(font.GetSize() * kTwipsPerPoint + 0.5);
        }
    }
    if (style.GetIncludeTextColor()) {
        cf.dwMask |= CFM_COLOR;
        // Only the low 24 bits, the RGB part of the resolved colour, are handed to the window.
        cf.crTextColor = style.ResolveTextColor() & 0xFFFFFF;
    }
    // FALSE means the style has nothing the text can carry.
    return cf.dwMask != 0 || pf.dwMask != 0;
}

BOOL CGXRichEditCtrl::FormatsToStyle(const CHARFORMAT& cf, const PARAFORMAT& pf, CGXStyle& style)
{
    // Justified or other alignments come back as left.
    if (pf.dwMask & PFM_ALIGNMENT)
        style.SetHorizontalAlignment(pf.wAlignment == PFA_RIGHT    ? GX_ALIGN_RIGHT
                                     : pf.wAlignment == PFA_CENTER ? GX_ALIGN_CENTER
                                                                   : GX_ALIGN_LEFT);
    const DWORD fontMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_FACE | CFM_SIZE;
    if (cf.dwMask & fontMask) {
        // The font carries only the attributes the mask reports, and is laid over the style's font
        // with gxOverride.
        CGXFont font;
        if (cf.dwMask & CFM_BOLD) font.SetWeight((cf.dwEffects & CFE_BOLD) ? kBoldWeight : kNormalWeight);
        if (cf.dwMask & CFM_ITALIC) font.SetItalic((cf.dwEffects & CFE_ITALIC) != 0);
        if (cf.dwMask & CFM_UNDERLINE) font.SetUnderline((cf.dwEffects & CFE_UNDERLINE) != 0);
        if (cf.dwMask & CFM_STRIKEOUT) font.SetStrikeOut((cf.dwEffects & CFE_STRIKEOUT) != 0);
        // An empty face name is ignored; strnlen stops at the buffer end if the name is
        // unterminated.
        if ((cf.dwMask & CFM_FACE) && cf.szFaceName[0])
            font.SetFaceName(CString(cf.szFaceName, int(strnlen(cf.szFaceName, sizeof cf.szFaceName))));
        // Integer division truncates: 210 twips give 10 pt, 165 give 8 pt; anything under 20 twips
        // leaves the size unset.
        if ((cf.dwMask & CFM_SIZE) && cf.yHeight >= kTwipsPerPoint) font.SetSize(double(cf.yHeight / kTwipsPerPoint));
        style.ChangeFont(font, gxOverride);
    }
    // Automatic colour leaves the style's text colour as it is.
    if ((cf.dwMask & CFM_COLOR) && !(cf.dwEffects & CFE_AUTOCOLOR)) style.SetTextColor(cf.crTextColor);
    return cf.dwMask != 0 || pf.dwMask != 0;
}

BOOL CGXRichEditCtrl::IsRtfText(LPCTSTR pszText)
{
    if (!pszText) return FALSE;
    while (*pszText == ' ' || *pszText == '\t' || *pszText == '\r' || *pszText == '\n') ++pszText;
    return std::strncmp(pszText, "{\\rtf", 5) == 0;
}

// ---- Values in windows ----

void CGXRichEditCtrl::LoadInto(CRichEditCtrl& wnd, const CString& sValue, const CGXStyle* pStyle, BOOL bPlain)
{
    CHARFORMAT cf{};
    PARAFORMAT pf{};
    const BOOL bFormats = pStyle && StyleToFormats(*pStyle, cf, pf);
    // The default character format is set before the text streams in, so text without its own
    // formatting takes the style's font and colour.
    if (bFormats && cf.dwMask) wnd.SetDefaultCharFormat(cf);
    wnd.PvSetRtf(sValue, bPlain ? SF_TEXT : SF_RTF);
    // A value that is no RTF document brings no paragraph format of its own.
    if (bFormats && (pf.dwMask & PFM_ALIGNMENT) && (bPlain || !IsRtfText(sValue))) {
        // Aligns every paragraph, then collapses the selection to the start.
        wnd.SetSel(0, -1);
        wnd.SetParaFormat(pf);
        wnd.SetSel(0, 0);
    }
}

void CGXRichEditCtrl::LoadValue(AuxWnd& aux, const CString& sValue, const CGXStyle* pStyle)
{
    // The \x01 separates the value from the format key. Drawing the same value with the same style
    // twice loads it only once.
    const CString sKey = sValue + '\x01' + FormatKey(pStyle);
    if (aux.bHolds && aux.strHeld == sKey) return;
    LoadInto(aux.wnd, sValue, pStyle, FALSE);
    aux.strHeld = sKey;
    aux.bHolds = TRUE;
}

CString CGXRichEditCtrl::PlainToRtf(const CString& sText, const CGXStyle& style)
{
    if (!EnsureWindows()) return sText;
    AuxWnd& aux = m_aux[auxConvert];
    // Streamed as plain text, so braces and backslashes stay characters.
    LoadInto(aux.wnd, sText, &style, TRUE);
    // The window now holds something no key describes, so the cache is dropped.
    aux.bHolds = FALSE;
    return aux.wnd.PvGetRtf(SF_RTF);
}

// A value that is no RTF document yet: plain text, or a text in one pair of braces as plain
// text travels in RTF, read the way a rich edit reads it.
CString CGXRichEditCtrl::ValueToRtf(const CString& sValue, const CGXStyle& style)
{
    // Without windows the value comes back unchanged.
    if (!EnsureWindows()) return sValue;
    AuxWnd& aux = m_aux[auxConvert];
    // Goes through the cache, unlike PlainToRtf, because the value is streamed as RTF just as
    // LoadValue would do.
    LoadValue(aux, sValue, &style);
    return aux.wnd.PvGetRtf(SF_RTF);
}

int CGXRichEditCtrl::TextCharCount()
{
    CString s;
    m_pWnd->GetWindowText(s);
    int n = 0;
    // "a\r\nb" counts 3, matching the character positions the window uses for its caret.
    for (const char* p = s; *p; ++p) n += !PvIsUtf8Cont(*p) && *p != '\r';  // a CR LF is one break
    return n;
}

// ---- Binding, activity and values ----

void CGXRichEditCtrl::SetActive(BOOL bActive) { SetActiveWithWindow(m_bActive, bActive, HasWindow()); }

void CGXRichEditCtrl::SetModified(BOOL bModified)
{
    // The modified flag lives in the window; with no window nothing is ever modified.
    if (HasWindow()) m_pWnd->SetModify(bModified);
}

BOOL CGXRichEditCtrl::IsModified() { return HasWindow() && m_pWnd->GetModify(); }

void CGXRichEditCtrl::InitForCell(ROWCOL nRow, ROWCOL nCol)
{
    // Windows must exist before the value can be loaded below.
    EnsureWindows();
    CGXControl::InitForCell(nRow, nCol);
    ResetCellStyle();
    const CGXStyle& style = GetCellStyle();
    if (HasWindow()) {
        LoadInto(*m_pWnd, style.GetIncludeValue() ? style.GetValue() : CString(), &style, FALSE);
        // The whole text starts selected.
        m_pWnd->SetSel(0, -1);
    }
    // Cleared after loading so that the load itself does not count as an edit.
    SetModified(FALSE);
    // The row height at entry is the floor OnRequestResize shrinks back to.
    if (m_bAutoGrowRows) m_nEntryRowHeight = m_pGrid->RowHeight(nRow);
}

BOOL CGXRichEditCtrl::CommitValue()
{
    CString sText;
    // Nothing edited counts as success.
    if (!m_bInit || !IsModified() || !GetEditText(sText)) return TRUE;
    // The control deactivates before the store, and the window's RTF is stored as the cell's value
    // with gxOverride.
    SetActive(FALSE);
    ResetCellStyle();
    return m_pGrid->SetRangeValueText(CGXCellRange(m_nRow, m_nCol), sText, gxOverride, 0, GX_INVALIDATE);
}

void CGXRichEditCtrl::SetEditText(LPCTSTR pszText)
{
    if (!m_bInit || !HasWindow()) return;
    if (!m_bActive) SetActive(TRUE);
    CString sText = pszText ? pszText : "";
    if (!ValidateText(sText)) return;
    // Typed text is the text itself: its braces and backslashes are characters, not RTF.
    const CGXStyle& style = GetCellStyle();
    // A max length of 0 means no limit. LeftChars counts characters, so a multi-byte character is
    // never split.
    if (style.GetIncludeMaxLength() && style.GetMaxLength() != 0) sText = LeftChars(sText, int(style.GetMaxLength()));
    // Loaded as plain text, so the typed text replaces whatever the window held.
    LoadInto(*m_pWnd, sText, &style, TRUE);
    SetModified(TRUE);
    NotifyModified();
}

BOOL CGXRichEditCtrl::GetEditText(CString& sText)
{
    if (m_bActive && HasWindow()) {
        // While editing, the text is the window's full RTF, formats included.
        sText = m_pWnd->PvGetRtf(SF_RTF);
        return TRUE;
    }
    return CGXControl::GetEditText(sText);
}

void CGXRichEditCtrl::SetCellValue(LPCTSTR pszText)
{
    if (!HasWindow()) return;
    // Style formats are applied only once the control is bound to a cell.
    const CGXStyle* pStyle = m_bInit ? &GetCellStyle() : nullptr;
    LoadInto(*m_pWnd, pszText ? pszText : "", pStyle, FALSE);
}

BOOL CGXRichEditCtrl::GetDisplayText(CString& sResult, ROWCOL, ROWCOL, LPCTSTR pszValue, const CGXStyle& style)
{
    // FALSE only when neither a value nor a style value exists; an empty value yields an empty
    // display text and TRUE.
    if (!pszValue && !style.GetIncludeValue()) return FALSE;
    const CString sValue = pszValue ? CString(pszValue) : style.GetValue();
    sResult.Empty();
    if (sValue.IsEmpty() || !EnsureWindows()) return TRUE;
    AuxWnd& aux = m_aux[auxConvert];
    // No style formats are needed: only the plain text is read back.
    LoadValue(aux, sValue, nullptr);
    aux.wnd.GetWindowText(sResult);
    return TRUE;
}

BOOL CGXRichEditCtrl::StoreDisplayText(ROWCOL nRow, ROWCOL nCol, LPCTSTR pszText, UINT flags, const CGXStyle* pStyle)
{
    CGXStyle* pScratch = nullptr;
    if (!pStyle) {
        pScratch = m_pGrid->NewScratchStyle();
        m_pGrid->ComposeCellStyle(nRow, nCol, *pScratch, TRUE);
        pStyle = pScratch;
    }
    BOOL bResult = FALSE;
    CGXGridParam* pParam = m_pGrid->GetParam();
    CString sText = pszText ? pszText : "";
    // Under enforced read-only, a read-only grid or cell stores nothing and returns FALSE.
    if (!(pParam && pParam->IsEnforceReadOnly() && (m_pGrid->IsReadOnly() || pStyle->GetReadOnly())) &&
        ConvertDisplayText(sText, nRow, nCol, *pStyle))
        bResult = m_pGrid->SetRangeValueText(CGXCellRange(nRow, nCol), sText, gxOverride, m_pGrid->GetStyleStoreType(),
                                             flags);
    m_pGrid->RecycleStyle(pScratch);
    return bResult;
}

BOOL CGXRichEditCtrl::ConvertDisplayText(CString& sText, ROWCOL, ROWCOL, const CGXStyle& style)
{
    // Plain text is what gets converted; RTF passes through untouched.
    if (sText.IsEmpty() || IsRtfText(sText))
        return TRUE;  // stored as given: a commit never wraps twice, and empty stays empty
    // E.g. "Hello" with max length 3 becomes "Hel", and is then wrapped as RTF in the cell's
    // formats.
    if (style.GetIncludeMaxLength() && style.GetMaxLength() != 0) sText = LeftChars(sText, int(style.GetMaxLength()));
    sText = PlainToRtf(sText, style);
    return TRUE;
}

BOOL CGXRichEditCtrl::StoreStyleRange(ROWCOL nRow, ROWCOL nCol, const CGXStyle* pStyle, int mt, int nType,
                                      const CGXStyle* pOldStyle)
{
    // Only override and apply-new stores are rewritten; everything else goes to the base
    // unchanged.
    if (!pStyle || (mt != gxOverride && mt != gxApplyNew))
        return CGXControl::StoreStyleRange(nRow, nCol, pStyle, mt, nType, pOldStyle);
    CHARFORMAT cf{};
    PARAFORMAT pf{};
    const BOOL bFormats = StyleToFormats(*pStyle, cf, pf);
    // No formats, no value and no control change: nothing here concerns the text.
    if (!bFormats && !pStyle->GetIncludeValue() && !pStyle->GetIncludeControl())
        return CGXControl::StoreStyleRange(nRow, nCol, pStyle, mt, nType, pOldStyle);

    CGXStyle* pComposed = nullptr;
    // Old formats and value are needed as the base the new formats are laid over.
    if (!pOldStyle) {
        pComposed = m_pGrid->NewScratchStyle();
        m_pGrid->ComposeCellStyle(nRow, nCol, *pComposed, TRUE);
        pOldStyle = pComposed;
    }
    // The font, colour and alignment go into the text.
    CGXStyle* pCopy = m_pGrid->NewScratchStyle();
    *pCopy = *pStyle;
    // These attributes are cleared on the copy, so they live only inside the RTF and never in the
    // stored style.
    pCopy->SetIncludeHorizontalAlignment(FALSE).SetIncludeTextColor(FALSE).SetIncludeFont(FALSE);

    const BOOL bActiveHere =
        IsInitializedFor(nRow, nCol) && m_bActive && HasWindow() && m_pGrid->IsCurrentCellAt(nRow, nCol);
    BOOL bValueFromCell = FALSE;
    // On the cell being edited, a pure format change goes to the current selection of the editing
    // window and is stored with the text on commit.
    if (bFormats && bActiveHere && !pStyle->GetIncludeValue()) {
        if (cf.dwMask) m_pWnd->SetSelectionCharFormat(cf);
        if (pf.dwMask) m_pWnd->SetParaFormat(pf);
        SetModified(TRUE);
        NotifyModified();
    } else {
        // Otherwise the value comes from the new style if it has one, else from the cell as it
        // stands.
        bValueFromCell = !pStyle->GetIncludeValue();
        const CString sValue =
            bValueFromCell ? (pOldStyle->GetIncludeValue() ? pOldStyle->GetValue() : CString()) : pStyle->GetValue();
        if (bFormats && EnsureWindows()) {
            AuxWnd& aux = m_aux[auxConvert];
            // The old value is loaded with the old formats as its base, then the new formats are
            // laid over the whole text.
            LoadValue(aux, sValue, pOldStyle);
            aux.wnd.SetSel(0, -1);
            if (cf.dwMask) aux.wnd.SetSelectionCharFormat(cf);
            if (pf.dwMask) aux.wnd.SetParaFormat(pf);
            // The window's content no longer matches its key.
            aux.bHolds = FALSE;
            pCopy->SetValue(aux.wnd.PvGetRtf(SF_RTF));
        } else if (!sValue.IsEmpty() && !IsRtfText(sValue)) {
            // A plain value with no new formats still has to be stored as RTF.
            pCopy->SetValue(ValueToRtf(sValue, *pOldStyle));
        } else if (!bValueFromCell) {
            // An empty or RTF value in the new style is kept as given; an empty cell value with no
            // formats gives the copy no value at all.
            pCopy->SetValue(sValue);
        }
    }

    BOOL bResult = TRUE;
    if (mt == gxApplyNew && bValueFromCell && pCopy->GetIncludeValue()) {
        // Applying only what is new would keep the old text: the formatted one replaces it.
        CGXStyle* pValue = m_pGrid->NewScratchStyle();
        // Moving the value into its own style lets it be stored with gxOverride after the other
        // attributes are applied as new.
        pValue->SetValue(pCopy->GetValue());
        pCopy->SetIncludeValue(FALSE);
        // After the value is moved out, the copy may hold nothing else to store.
        if (!pCopy->IsEmpty()) bResult = CGXControl::StoreStyleRange(nRow, nCol, pCopy, mt, nType, pOldStyle);
        bResult = CGXControl::StoreStyleRange(nRow, nCol, pValue, gxOverride, nType, pOldStyle) && bResult;
        m_pGrid->RecycleStyle(pValue);
    } else if (!pCopy->IsEmpty()) {
        bResult = CGXControl::StoreStyleRange(nRow, nCol, pCopy, mt, nType, pOldStyle);
    }
    m_pGrid->RecycleStyle(pCopy);
    m_pGrid->RecycleStyle(pComposed);
    return bResult;
}

BOOL CGXRichEditCtrl::GetCurrentText(ROWCOL nRow, ROWCOL nCol, CGXStyle& style)
{
    CHARFORMAT cf{};
    cf.cbSize = sizeof cf;
    PARAFORMAT pf{};
    pf.cbSize = sizeof pf;
    // On the edited cell, formats are read from the selection. Attributes that vary across the
    // selection are absent from the masks and so from the style.
    if (IsInitializedFor(nRow, nCol) && m_bActive && HasWindow() && m_pGrid->IsCurrentCellAt(nRow, nCol)) {
        m_pWnd->GetSelectionCharFormat(cf);
        m_pWnd->GetParaFormat(pf);
    } else {
        const CGXStyle& cell = m_pGrid->GetCellStyleCached(nRow, nCol);
        if (!EnsureWindows()) return FALSE;
        AuxWnd& aux = m_aux[auxFormats];
        // Elsewhere the cell value is loaded into its own window, and the formats at the start of
        // the text are read.
        LoadValue(aux, cell.GetIncludeValue() ? cell.GetValue() : CString(), &cell);
        aux.wnd.SetSel(0, 0);
        aux.wnd.GetSelectionCharFormat(cf);
        aux.wnd.GetParaFormat(pf);
    }
    return FormatsToStyle(cf, pf, style);
}

void CGXRichEditCtrl::Hide()
{
    // Only a visible window is hidden.
    if (!HasWindow() || !m_pWnd->IsWindowVisible()) return;
    CGXCurrentCellLock lock(*m_pGrid, TRUE);
    m_pWnd->ShowWindow(SW_HIDE);
}

// ---- Geometry ----

CRect CGXRichEditCtrl::ComputeInnerRect(ROWCOL nRow, ROWCOL nCol, const CRect* pRect, const CGXStyle* pStyle)
{
    CRect rect = CGXControl::ComputeInnerRect(nRow, nCol, pRect, pStyle);
    const int m = CGXStatic::TextMargin();
    // The text margin goes on the left and half of it on the right; AddBorderToSize adds the same
    // m + m/2, e.g. 4 + 2 for a margin of 4.
    rect.left += m;
    rect.right -= m / 2;
    return rect;
}

CSize CGXRichEditCtrl::AddBorderToSize(CSize size, ROWCOL nRow, ROWCOL nCol, const CGXStyle& style)
{
    const int m = CGXStatic::TextMargin();
    size.cx += m + m / 2;
    return CGXControl::AddBorderToSize(size, nRow, nCol, style);
}

CSize CGXRichEditCtrl::ComputeContentSize(CDC*, ROWCOL nRow, ROWCOL nCol, const CGXStyle& style, BOOL)
{
    if (!EnsureWindows()) return CSize(0, 0);
    CGXCellRange range(nRow, nCol);
    // A covered cell is measured at the width of its whole covered range.
    const CRect rectCell = m_pGrid->GetCoveredCellsRowCol(nRow, nCol, range)
                               ? m_pGrid->CoveredRangeToRect(range.top, range.left, range.bottom, range.right)
                               : m_pGrid->CellToRect(nRow, nCol);
    const CRect inner = ComputeInnerRect(nRow, nCol, &rectCell, &style);
    AuxWnd& aux = m_aux[auxMeasure];
    // The window takes the inner size, at least 1 by 1, so that text wraps exactly as it does in
    // the cell.
    aux.wnd.MoveWindow(kOffScreen, kOffScreen, std::max(1, inner.Width()), std::max(1, inner.Height()), FALSE);
    // No target device: lines wrap at the window width.
    aux.wnd.SetTargetDevice(nullptr, 0);
    aux.wnd.SetEventMask(ENM_REQUESTRESIZE);
    LoadValue(aux, style.GetIncludeValue() ? style.GetValue() : CString(), &style);
    // Stays the inner size if no resize request arrives.
    m_rectRequested = CRect(0, 0, inner.Width(), inner.Height());
    {
        PvScopedValue measuring(m_bMeasuring, TRUE);
        // The request comes back through OnWndMessage as WM_NOTIFY, which stores the measured
        // rectangle only while m_bMeasuring is set.
        aux.wnd.RequestResize();
    }
    // One pixel more than the measured height.
    return AddBorderToSize(CSize(m_rectRequested.Width(), m_rectRequested.Height() + 1), nRow, nCol, style);
}

// ---- Drawing ----

void CGXRichEditCtrl::Draw(CDC* pDC, const CRect& rect, ROWCOL nRow, ROWCOL nCol, const CGXStyle& style,
                           const CGXStyle* pStandardStyle)
{
    // The cell being edited is shown by the window itself, except when printing, where the text is
    // rendered like any other cell.
    if (IsInitializedFor(nRow, nCol) && m_bActive && !m_pGrid->IsPrinting() && HasWindow()) {
        DrawActive(pDC, rect, nRow, nCol, style, pStandardStyle);
        return;
    }
    if (rect.Width() <= 1 || rect.Height() <= 1) return;
    Draw3dBackground(pDC, rect, style);
    const CRect inner = ComputeInnerRect(nRow, nCol, &rect, &style);
    // An empty value draws only background and base decorations.
    if (style.GetIncludeValue() && !style.GetValue().IsEmpty() && EnsureWindows()) {
        LoadValue(m_aux[auxRender], style.GetValue(), &style);
        RenderInactive(pDC, inner, style);
    }
    CGXControl::Draw(pDC, rect, nRow, nCol, style, pStandardStyle);
}

void CGXRichEditCtrl::RenderInactive(CDC* pDC, const CRect& rectInner, const CGXStyle&)
{
    CRichEditCtrl& wnd = m_aux[auxRender].wnd;
    // Nothing loaded, nothing drawn.
    if (wnd.GetWindowTextLength() <= 0) return;
    // The text stands where the editing window shows it: in from both edges by the window's
    // own margin, so that it wraps at the same width.
    CRect r = rectInner;
    r.DeflateRect(2, 0);
    if (r.Width() <= 0 || r.Height() <= 0) return;
    // Under a mapped DC the rectangle is moved to device units and the mapping reset; the guard
    // restores the DC state when it goes out of scope.
    const BOOL bMapped = pDC->GetMapMode() != MM_TEXT;
    std::optional<CDCClipGuard> saved;
    if (bMapped) {
        saved.emplace(pDC);
        // A scaled printer DC: the rendering lays its own scale over device units.
        pDC->LPtoDP(&r);
        pDC->SetMapMode(MM_TEXT);
        pDC->SetViewportOrg(0, 0);
        pDC->SetWindowOrg(0, 0);
    }
    // Device resolution, at least 1, converts pixels to twips in both directions.
    const int dpx = std::max(1, pDC->GetDeviceCaps(LOGPIXELSX)), dpy = std::max(1, pDC->GetDeviceCaps(LOGPIXELSY));
    FORMATRANGE fr{};
    fr.hdc = fr.hdcTarget = pDC->GetSafeHdc();
    fr.rc = RECT{LONG(r.left * kTwipsPerInch / dpx), LONG(r.top * kTwipsPerInch / dpy),
                 LONG(r.right * kTwipsPerInch / dpx), LONG(r.bottom * kTwipsPerInch / dpy)};
    fr.rcPage = fr.rc;
    // Renders all the text, but only as much as fits in the rectangle; the rest is cut.
    fr.chrg = CHARRANGE{0, -1};
    // Clears any formatting data cached by an earlier render both before and after drawing.
    wnd.FormatRange(nullptr, FALSE);
    wnd.FormatRange(&fr, TRUE);
    wnd.FormatRange(nullptr, FALSE);
}

void CGXRichEditCtrl::DrawActive(CDC* pDC, const CRect& rect, ROWCOL nRow, ROWCOL nCol, const CGXStyle& style,
                                 const CGXStyle* pStandardStyle)
{
    Draw3dBackground(pDC, rect, style, TRUE);
    const CRect inner = ComputeInnerRect(nRow, nCol, &rect, &style);
    const COLORREF rgbBack =
        style.GetIncludeInterior() ? style.GetInterior().ResolveBrushColor() & 0xFFFFFF : GetSysColor(COLOR_WINDOW);
    m_pWnd->SetBackgroundColor(FALSE, rgbBack);
    m_pWnd->SetTargetDevice(nullptr, 0);
    // Read here and checked by OnRequestResize.
    m_bAutoSize = style.GetIncludeAutoSize() && style.GetAutoSize();
    const BOOL bAllowEnter = style.GetIncludeAllowEnter() && style.GetAllowEnter();
    m_pWnd->SetEventMask(kEventMask);
    // With AllowEnter the window takes Enter; the key handlers read this back as ES_WANTRETURN in
    // the window style.
    m_pWnd->SetOptions(ECOOP_SET, kOptions | (bAllowEnter ? ECO_WANTRETURN : 0));
    m_pWnd->SetReadOnly(IsCellReadOnly());
    SetActive(TRUE);
    CWnd* pGridWnd = GetGridWnd();
    // Focus moves into the window only when the grid holds it.
    if (pGridWnd && ::GetFocus() == pGridWnd->GetSafeHwnd()) {
        CGXCurrentCellLock lock(*m_pGrid, TRUE);
        m_pWnd->SetFocus();
    }
    m_pWnd->MoveWindow(inner, FALSE);
    // Scrolls to the top, then brings the caret into view.
    m_pWnd->SendMessage(EM_SCROLL, SB_PAGEUP);
    m_pWnd->SendMessage(EM_SCROLLCARET);
    // Zero when the cell sets no max length.
    const WORD nMax = style.GetIncludeMaxLength() ? style.GetMaxLength() : 0;
    m_pWnd->LimitText(nMax);
    m_pWnd->ShowWindow(SW_SHOW);
    // The window repaints itself; the base Draw adds the cell's decorations around it.
    m_pWnd->Invalidate(FALSE);
    CGXControl::Draw(pDC, rect, nRow, nCol, style, pStandardStyle);
}

// ---- Row growth ----

void CGXRichEditCtrl::OnRequestResize(const REQRESIZE& request)
{
    // Only while the current cell is being edited with auto-size on; the lock keeps the height
    // changes below from triggering this again.
    if (s_bLockResize || !m_bInit || !m_bActive || !m_bAutoSize || !m_pGrid->IsCurrentCellAt(m_nRow, m_nCol)) return;
    PvScopedValue lock(s_bLockResize, TRUE);
    CGXCellRange range(m_nRow, m_nCol);
    // A cell that is not covered spans itself alone.
    if (!m_pGrid->GetCoveredCellsRowCol(m_nRow, m_nCol, range)) range = CGXCellRange(m_nRow, m_nCol);
    const CGXStyle& style = GetCellStyle();
    // E.g. a request of 60 with a 4 pixel border needs 65. With row 6 of a covered range 5-6 at
    // 20, row 5 then needs 45.
    int nNeeded = int(request.rc.bottom - request.rc.top) + AddBorderToSize(CSize(0, 0), m_nRow, m_nCol, style).cy + 1;
    // The second test stops the loop if r wraps past the largest ROWCOL.
    for (ROWCOL r = range.top; r <= range.bottom && r >= range.top; ++r)
        if (r != m_nRow) nNeeded -= m_pGrid->RowHeight(r);
    const int nHeight = m_pGrid->RowHeight(m_nRow);
    if (nNeeded > nHeight) {
        // The row stays inside the drawing area below the frozen rows; a row lower down, inside
        // what is left below its top.
        const CRect area = m_pGrid->GetDrawingArea();
        const int nFrozenBottom = area.top + m_pGrid->SumRowHeights(0, m_pGrid->FrozenRows());
        // Rows at or above the top row measure from below the frozen rows.
        const int nTop = m_nRow > m_pGrid->GetTopRow() ? m_pGrid->RowTopY(m_nRow) : nFrozenBottom;
        // E.g. area bottom 500 and row top 420 give a limit of 80, so a need of 120 grows the row
        // to 80.
        const int nLimit = area.bottom - nTop;
        if (nHeight < nLimit) {
            m_pGrid->SetRowHeights(m_nRow, m_nRow, std::min(nNeeded, nLimit));
            m_pGrid->ScrollToCell(m_nRow, m_nCol, GX_UPDATENOW, TRUE);
        }
    } else if (m_bAutoGrowRows) {
        // Shrinks only with auto-grow rows on, and never below the height the row had on entry.
        const int nTarget = std::max(m_nEntryRowHeight, nNeeded);
        if (nTarget < nHeight) m_pGrid->SetRowHeights(m_nRow, m_nRow, nTarget);
    }
}

// ---- Mouse ----

BOOL CGXRichEditCtrl::ActivateFromMouse(ROWCOL nRow, ROWCOL nCol, UINT flags, CPoint point, BOOL bDblClk)
{
    if (!m_bActive) {
        // Stays inactive if editing cannot start.
        if (!StartEditing()) return FALSE;
        SetActive(TRUE);
    }
    Refresh();
    const BOOL bHandled = bDblClk ? CGXControl::OnLeftButtonDblClk(nRow, nCol, flags, point)
                                  : CGXControl::OnLeftButtonUp(nRow, nCol, flags, point);
    // When the base handler does not take the click, a click at the same spot relative to the
    // window is replayed, so the caret lands where the user clicked.
    if (!bHandled && HasWindow()) {
        m_pWnd->SetSel(0, 0);
        // Paints the grid first so the window is in place before the click arrives.
        if (CWnd* pGridWnd = GetGridWnd()) pGridWnd->UpdateWindow();
        const CRect inner = ComputeInnerRect(nRow, nCol);
        const LPARAM lParam = MAKELPARAM(point.x - inner.left, point.y - inner.top);
        m_pWnd->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, lParam);
        m_pWnd->SendMessage(WM_LBUTTONUP, 0, lParam);
    }
    return TRUE;
}

BOOL CGXRichEditCtrl::OnLeftButtonUp(ROWCOL nRow, ROWCOL nCol, UINT flags, CPoint point)
{
    if (ActivatesOn(GX_ACTIVATE_ANYCLICK, flags)) return ActivateFromMouse(nRow, nCol, flags, point, FALSE);
    return CGXControl::OnLeftButtonUp(nRow, nCol, flags, point);
}

BOOL CGXRichEditCtrl::OnLeftButtonDblClk(ROWCOL nRow, ROWCOL nCol, UINT flags, CPoint point)
{
    if (ActivatesOn(GX_ACTIVATE_ONDBLCLICK, flags)) return ActivateFromMouse(nRow, nCol, flags, point, TRUE);
    return CGXControl::OnLeftButtonDblClk(nRow, nCol, flags, point);
}

BOOL CGXRichEditCtrl::ActivatesOn(WORD wBits, UINT flags)
{
    // A click with the right button held never activates.
    return HasWindow() && !(flags & MK_RBUTTON) && (ActivateFlags() & wBits);
}

// ---- Keys the grid passes before the window is active ----

void CGXRichEditCtrl::ScrollIntoViewOrRefresh()
{
    // Refreshes only when scrolling does not already redraw the cell.
    if (!m_pGrid->ScrollToCell(m_nRow, m_nCol, GX_UPDATENOW, FALSE)) Refresh();
}

BOOL CGXRichEditCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT flags)
{
    // Ctrl combinations are left to the grid.
    if (!HasWindow() || IsKeyDown(VK_CONTROL)) return CGXControl::OnKeyDown(nChar, nRepCnt, flags);
    switch (nChar) {
    case VK_END:
    case VK_HOME:
        if (!StartEditing()) break;
        SetActive(TRUE);
        // kTextEnd puts the caret after the last character.
        if (nChar == VK_END)
            m_pWnd->SetSel(kTextEnd, kTextEnd);
        else
            m_pWnd->SetSel(0, 0);
        ScrollIntoViewOrRefresh();
        return TRUE;
    case VK_DELETE: {
        CGXGridParam* pParam = m_pGrid->GetParam();
        // Delete clears the cell only when nothing is selected in the grid and the cell may be
        // changed; otherwise it falls to the base handler.
        if (IsKeyDown(VK_SHIFT) || IsCellReadOnly() || (pParam && pParam->HasSelection()) || !CanDeleteCell() ||
            !StartEditing())
            break;
        SetActive(TRUE);
        m_pWnd->SetWindowText("");
        SetModified(TRUE);
        NotifyModified();
        ScrollIntoViewOrRefresh();
        return TRUE;
    }
    default: break;
    }
    return CGXControl::OnKeyDown(nChar, nRepCnt, flags);
}

BOOL CGXRichEditCtrl::OnChar(UINT nChar, UINT nRepCnt, UINT flags)
{
    // Control characters and DEL are left to the base handler.
    if (nChar < 32 || nChar == 127) return CGXControl::OnChar(nChar, nRepCnt, flags);
    return OnCharText(GXCodePointToUtf8(nChar), nRepCnt, flags);
}

BOOL CGXRichEditCtrl::OnCharText(LPCTSTR pszText, UINT, UINT)
{
    if (!HasWindow() || IsCellReadOnly()) return FALSE;
    const CString sText = pszText ? pszText : "";
    const CGXStyle& style = GetCellStyle();
    const int nMax = style.GetIncludeMaxLength() ? int(style.GetMaxLength()) : 0;
    if (!m_bActive) {
        // Typing into a cell replaces its whole value.
        if (!ValidateText(sText) || !StartEditing()) return TRUE;
        SetActive(TRUE);
        SetEditText(sText);
        m_pWnd->SetSel(kTextEnd, kTextEnd);
        Refresh();
        return TRUE;
    }
    // An active control always appends at the end of the text, whatever is selected.
    m_pWnd->SetSel(kTextEnd, kTextEnd);
    CString sWhole;
    m_pWnd->GetWindowText(sWhole);
    sWhole += sText;
    // E.g. with a max length of 5, "abcd" accepts one more character and refuses a sixth.
    const int nChars = TextCharCount() + int(PvUtf8CharCount(sText, size_t(sText.GetLength())));
    // The text is validated as it would read after appending.
    if ((nMax == 0 || nChars <= nMax) && ValidateText(sWhole)) {
        m_pWnd->ReplaceSel(sText, TRUE);
        SetModified(TRUE);
    }
    return TRUE;
}

// ---- Clipboard and selection ----

BOOL CGXRichEditCtrl::CopyText()
{
    if (m_bInit && m_bActive && HasWindow() && m_pGrid->IsCurrentCellAt(m_nRow, m_nCol)) {
        long nStart = 0, nEnd = 0;
        m_pWnd->GetSel(nStart, nEnd);
        // The window puts the selection as RTF and as text; copying again would replace both
        // by the text alone.
        if (nStart != nEnd) {
            m_pWnd->SendMessage(WM_COPY);
            return TRUE;
        }
    }
    // With no selection, or outside editing, the base handler copies.
    return CGXControl::CopyText();
}

BOOL CGXRichEditCtrl::CanPaste()
{
    if (!m_bInit) return CGXControl::CanPaste();
    // A read-only cell never takes a paste.
    if (GetCellStyle().GetReadOnly()) return FALSE;
    // RTF on the clipboard is enough to allow a paste.
    if (IsClipboardFormatAvailable(GetRtfClipboardFormat())) return TRUE;
    return CGXControl::CanPaste();
}

BOOL CGXRichEditCtrl::PasteText()
{
    // Gives up if some window already has the clipboard open.
    if (!m_bInit || !HasWindow() || GetOpenClipboardWindow()) return FALSE;
    CWnd* pGridWnd = GetGridWnd();
    BOOL bRtf = FALSE;
    if (::OpenClipboard(pGridWnd ? pGridWnd->GetSafeHwnd() : nullptr)) {
        if (HGLOBAL h = GetClipboardData(GetRtfClipboardFormat())) {
            const char* p = static_cast<const char*>(GlobalLock(h));
            // Only non-empty RTF within the block's size counts.
            bRtf = p && strnlen(p, GlobalSize(h)) > 0;
            if (p) GlobalUnlock(h);
        }
        CloseClipboard();
    }
    // Non-RTF pastes go through the base handler.
    if (!bRtf) return CGXControl::PasteText();
    if (!CanPaste() || IsCellReadOnly()) return FALSE;
    if (!m_bActive) {
        if (!StartEditing()) return FALSE;
        SetActive(TRUE);
        // Pasting into an inactive cell replaces its whole value.
        m_pWnd->SetSel(0, -1);
    }
    {
        // Rows do not resize while the paste streams in; a single request after the refresh sizes
        // them once.
        PvScopedValue lock(s_bLockResize, TRUE);
        m_pWnd->SendMessage(WM_PASTE);
    }
    NotifyModified();
    Refresh();
    if (pGridWnd) pGridWnd->UpdateWindow();
    // The row fits what came in, even when a click into the window still holds resizing off.
    s_bLockResize = FALSE;
    m_pWnd->RequestResize();
    return TRUE;
}

void CGXRichEditCtrl::ReplaceSelection(LPCTSTR pszText)
{
    // Outside editing the base handler replaces the selection.
    if (!m_bActive || !HasWindow()) {
        CGXControl::ReplaceSelection(pszText);
        return;
    }
    if (IsCellReadOnly()) return;
    m_pWnd->ReplaceSel(pszText ? pszText : "", TRUE);
    SetModified(TRUE);
}

BOOL CGXRichEditCtrl::GetSelectionText(CString& sText)
{
    if (!m_bActive || !HasWindow()) {
        CGXControl::GetSelectionText(sText);
        return FALSE;
    }
    long nStart = 0, nEnd = 0;
    m_pWnd->GetSel(nStart, nEnd);
    // With no selection the whole text is returned, but as FALSE; TRUE means a real selection.
    if (nStart == nEnd) {
        m_pWnd->GetWindowText(sText);
        return FALSE;
    }
    sText = m_pWnd->GetSelText();
    return TRUE;
}

BOOL CGXRichEditCtrl::HandleCommandMessage(WPARAM wParam, LPARAM lParam)
{
    // Text changes in the editing window report the cell as modified while editing.
    if (HIWORD(wParam) == EN_CHANGE && HasWindow() && HWND(lParam) == m_pWnd->GetSafeHwnd() && m_bInit && m_bActive) {
        NotifyModified();
        return TRUE;
    }
    return CGXControl::HandleCommandMessage(wParam, lParam);
}

// ---- Messages of the editing window ----

BOOL CGXRichEditCtrl::OnWndKeyDown(UINT nChar, LPARAM lParam)
{
    // Any key ends the resize lock a click set.
    s_bLockResize = FALSE;
    // FALSE lets the window handle the key itself; TRUE means it was consumed here.
    if (nChar == VK_SHIFT || nChar == VK_CONTROL || !m_bActive || !m_bInit) return FALSE;
    CGXGridCore* pGrid = m_pGrid;
    // Each key first brings the cell into view.
    pGrid->ScrollToCell(m_nRow, m_nCol, GX_UPDATENOW, TRUE);
    auto toGrid = [&] {
        pGrid->ProcessKeyMessage(WM_KEYDOWN, nChar, lParam, GX_KEY_FROMCONTROL);
        return TRUE;
    };
    const BOOL bCtrl = IsKeyDown(VK_CONTROL), bShift = IsKeyDown(VK_SHIFT);
    long nStart = 0, nEnd = 0;
    m_pWnd->GetSel(nStart, nEnd);
    switch (nChar) {
    case VK_ESCAPE:
    case VK_TAB:
    case VK_PRIOR:
    case VK_NEXT: return toGrid();
    case VK_RETURN:
        // Ctrl+Enter, or Enter in a cell that takes it, stays in the window.
        if (bCtrl || (m_pWnd->GetStyle() & ES_WANTRETURN)) return FALSE;
        return toGrid();
    case VK_LEFT:
        // Arrow keys leave the cell only at its edge: left at the start, right at the end, up on
        // the first line, down on the last.
        if (nEnd == 0) return toGrid();
        return FALSE;
    case VK_RIGHT:
        if (nStart >= TextCharCount()) return toGrid();
        return FALSE;
    case VK_UP:
        if (m_pWnd->LineFromChar(nStart) == 0) return toGrid();
        return FALSE;
    case VK_DOWN:
        if (m_pWnd->LineFromChar(nEnd) + 1 >= m_pWnd->GetLineCount()) return toGrid();
        return FALSE;
    case VK_INSERT:
        // Shift+Insert pastes and Ctrl+Insert copies a selection, through the control's own
        // clipboard handling.
        if (bShift) {
            PasteFromKey();
            return TRUE;
        }
        if (bCtrl && nStart != nEnd) {
            CopyText();
            return TRUE;
        }
        return FALSE;
    case VK_DELETE:
        // Shift+Delete cuts only a selection.
        if (bShift && nStart != nEnd) {
            CutText();
            return TRUE;
        }
        return FALSE;
    case 'C':
    case 'V':
    case 'X':
        // Ctrl+C, Ctrl+V and Ctrl+X go to the grid.
        if (bCtrl) return toGrid();
        return FALSE;
    default:
        // Function keys belong to the grid.
        if (nChar >= VK_F1 && nChar <= VK_F24) return toGrid();
        return FALSE;
    }
}

BOOL CGXRichEditCtrl::OnWndChar(UINT nChar, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // A character is a key press too: text that arrives without its key-down (an input method,
    // a typed-in script) must grow the row after a click just the same.
    s_bLockResize = FALSE;
    result = 0;
    const BOOL bReadOnlyWnd = (m_pWnd->GetStyle() & ES_READONLY) != 0;
    // Characters outside editing, or in a read-only cell or window, are dropped.
    if (!m_bInit || !m_bActive || IsCellReadOnly() || bReadOnlyWnd) return TRUE;  // swallowed
    switch (nChar) {
    // The control's own copy, paste and cut replace the window's.
    case GX_CHAR_COPY: CopyText(); return TRUE;
    case GX_CHAR_PASTE: PasteFromKey(); return TRUE;
    case GX_CHAR_CUT: CutText(); return TRUE;
    case 13:
        // Enter moves on unless the cell takes it; Ctrl+Enter (a line feed) always breaks.
        if (!(m_pWnd->GetStyle() & ES_WANTRETURN)) return TRUE;
        break;
    default: break;
    }
    // Bytes from 0x80 to 0xFF go to GXCollectCharMessage, with m_strPendingLead carrying state
    // between messages. When it takes the byte, any text it returns is inserted.
    if (nChar >= 0x80 && nChar <= 0xFF) {
        CString sText;
        if (GXCollectCharMessage(m_strPendingLead, nChar, sText)) {
            if (!sText.IsEmpty()) m_pWnd->ReplaceSel(sText, TRUE);
            return TRUE;
        }
    }
    // The window types the character first, then printable characters are also reported to the
    // grid as coming from the control.
    result = m_pWnd->DefaultProc(WM_CHAR, wParam, lParam);
    if (nChar >= 32 && nChar != 127) m_pGrid->ProcessKeyMessage(WM_CHAR, wParam, lParam, GX_KEY_FROMCONTROL);
    return TRUE;
}

BOOL CGXRichEditCtrl::OnWndMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message) {
    case WM_KEYDOWN: return OnWndKeyDown(UINT(wParam), lParam);
    case WM_CHAR: return OnWndChar(UINT(wParam), wParam, lParam, result);
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
    case WM_DEADCHAR:
    case WM_SYSDEADCHAR:
        // Other key messages go to the grid first, and reach the window only if the grid leaves
        // them.
        if (!m_pGrid->ProcessKeyMessage(message, wParam, lParam, GX_KEY_FROMCONTROL))
            result = m_pWnd->DefaultProc(message, wParam, lParam);
        return TRUE;
    case WM_GETDLGCODE:
        // The window claims arrows, Tab and characters so dialog navigation does not take them.
        result = m_pWnd->DefaultProc(message, wParam, lParam) | DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS;
        return TRUE;
    case WM_KILLFOCUS:
        result = m_pWnd->DefaultProc(message, wParam, lParam);
        // The window loses focus first, then the grid is told, along with the window that gains
        // it.
        NotifyGridKillFocus(CWnd::FromHandle(HWND(wParam)));
        return TRUE;
    // A click in the window holds row growth off until the next key or character; FALSE lets the
    // window handle the click.
    case WM_LBUTTONDOWN: s_bLockResize = TRUE; return FALSE;
    case WM_NOTIFY: {
        const auto* pHdr = reinterpret_cast<const NMHDR*>(lParam);
        // These are the off-screen children's resize requests.
        if (!pHdr || pHdr->code != EN_REQUESTRESIZE) return FALSE;
        // An off-screen window measured its text.
        if (m_bMeasuring && pHdr->hwndFrom == m_aux[auxMeasure].wnd.GetSafeHwnd())
            m_rectRequested = CRect(reinterpret_cast<const REQRESIZE*>(lParam)->rc);
        // Every request from a child is answered here; only the measuring one during
        // ComputeContentSize is recorded.
        result = 0;
        return TRUE;
    }
    default: return FALSE;
    }
}
