/*
 * An edit cell that enforces an input mask and prompt character kept in user attributes of the
 * cell's style. Two CGXMaskData models are held: m_pData mirrors the bound cell's edit window, and
 * m_pScratch formats and parses for any cell without disturbing it (display text, conversion of
 * typed text, find and replace). Keys and characters reaching the edit window are applied to
 * m_pData, and its masked text is then written back to the window, with m_bReplacing set while
 * that happens. Value text is the characters at input positions; masked text adds the mask's
 * literals. The clipboard carries value text in a private registered format beside masked CF_TEXT.
 */
#include "grid/controls/gxmaskctl.h"

#include <algorithm>
#include <cstring>

#include "grid/core/gxgrid.h"
#include "grid/core/gxlibdata.h"
#include "grid/core/gxstyle.h"
#include "grid/core/gxstymap.h"
#include "grid/core/gxuattr.h"
#include "platform/gdi/dcguard.h"
#include "platform/sys/globalmem.h"
#include "platform/win/win.h"
#include "platform/base/scopedvalue.h"

const CGXControlClass CGXMaskControl::classCGXMaskControl = {"CGXMaskControl", &CGXStatic::classCGXStatic};

namespace {

// The private clipboard format's ID, 0 until first registered.
UINT g_nMaskFormat = 0;

// The high bit of GetKeyState is set while the key is down.
BOOL IsKeyDown(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

// Counts characters as SplitChars splits them, so a multi-byte character counts once.
int CharCount(const CString& s) { return int(CGXMaskData::SplitChars(s).size()); }

CString AttributeText(const CGXStyle& style, WORD nId)
{
    return style.HasUserAttribute(nId) ? CString(style.GetUserAttribute(nId).GetValueText()) : CString();
}

// Whether a masked text placed from nFrom took every character: each one fills one position.
BOOL PlacedMaskedWhole(CGXMaskData& data, const CString& sText, int nFrom, int nResult)
{
    // A negative result means placing failed.
    if (nResult < 0) return FALSE;
    const int nChars = CharCount(sText);
    // Without a mask, the text is whole when the model reaches from nFrom past every character
    // within its maximum length; for nFrom 2 and 3 characters the length must be at least 5.
    if (data.IsMaskEmpty())
        return data.GetLength() >= std::max(nFrom, 0) + nChars && data.GetLength() <= data.GetMaxLength();
    // With a mask, each character advances one position, so from 2 with 3 characters the result
    // must be 5; a result of 4 means one character was refused.
    return nResult - std::max(nFrom, 0) == nChars;
}

// Whether a value text placed from nFrom took every character: each one fills one input position.
BOOL PlacedValueWhole(CGXMaskData& data, const CString& sText, int nFrom, int nResult)
{
    if (data.IsMaskEmpty()) return PlacedMaskedWhole(data, sText, nFrom, nResult);
    // A failed placement counts as whole only for an empty text.
    if (nResult < 0) return sText.IsEmpty();
    int nInputs = 0;
    // Counts the input positions passed between the start and the result. For example, from 2 to a
    // result of 6 with position 3 a literal gives 3 inputs, so 3 characters are whole.
    for (int p = std::max(nFrom, 0); p < nResult; ++p) nInputs += !data.IsLiteral(p);
    return nInputs == CharCount(sText);
}

}  // namespace

UINT CGXMaskControl::RegisterClipboardFormat()
{
    // Windows returns the same ID for the same name, so every instance that registers it shares
    // the format.
    g_nMaskFormat = ::RegisterClipboardFormat("GX_MASKDATA");
    return g_nMaskFormat;
}

UINT CGXMaskControl::GetClipboardFormat() { return g_nMaskFormat ? g_nMaskFormat : RegisterClipboardFormat(); }

// The input mask is shown wrapped and auto-sized, and the prompt takes at most one character.
void CGXMaskControl::AddUserAttributes(CGXStylesMap* pStylesMap)
{
    if (!pStylesMap) return;
    CGXStyle maskStyle;
    maskStyle.SetWrapText(TRUE).SetAutoSize(TRUE);
    pStylesMap->AddUserAttribute(GX_IDS_UA_INPUTMASK, &maskStyle);
    CGXStyle promptStyle;
    promptStyle.SetMaxLength(1);
    pStylesMap->AddUserAttribute(GX_IDS_UA_INPUTPROMPT, &promptStyle);
}

CGXMaskControl::CGXMaskControl(CGXGridCore* pGrid, UINT nID, CRuntimeClass* pDataClass) : CGXEditControl(pGrid, nID)
{
    if (pDataClass) SetDataClass(pDataClass);
}

CGXMaskControl::~CGXMaskControl() = default;

void CGXMaskControl::SetDataClass(CRuntimeClass* pDataClass)
{
    // Both models are dropped so that EnsureModels rebuilds them from the new class.
    m_pData.reset();
    m_pScratch.reset();
    m_pDataClass = pDataClass;
    EnsureModels();
}

// Builds only the missing models, from the data class or CGXMaskData by default. An object the
// class creates that is not a CGXMaskData is deleted, and a plain CGXMaskData is used instead.
void CGXMaskControl::EnsureModels()
{
    if (m_pData && m_pScratch) return;
    CRuntimeClass* pClass = m_pDataClass ? m_pDataClass : RUNTIME_CLASS(CGXMaskData);
    auto make = [&]() -> std::unique_ptr<CGXMaskData> {
        CObject* p = pClass->CreateObject();
        if (auto* pData = dynamic_cast<CGXMaskData*>(p)) return std::unique_ptr<CGXMaskData>(pData);
        delete p;
        return std::make_unique<CGXMaskData>();
    };
    if (!m_pData) m_pData = make();
    if (!m_pScratch) m_pScratch = make();
}

void CGXMaskControl::ApplyMaskStyle(CGXMaskData* pData, const CGXStyle& style)
{
    if (!pData) return;
    // The model is rebuilt from the style alone: cleared, then given the prompt, the mask and a
    // maximum length.
    pData->ClearMask();
    pData->SetPromptChar(AttributeText(style, GX_IDS_UA_INPUTPROMPT), FALSE);
    pData->SetMask(AttributeText(style, GX_IDS_UA_INPUTMASK));
    // 2147483647 is the largest int, so there is no limit unless the style gives one; a style
    // maximum of 0 also leaves no limit.
    pData->SetMaxLength(2147483647);
    if (style.GetIncludeMaxLength() && style.GetMaxLength() != 0) pData->SetMaxLength(style.GetMaxLength());
}

// ---- The window ----

void CGXMaskControl::GetSelPos(int& nStart, int& nEnd)
{
    // The selection comes back in ascending order, and as 0,0 without a window.
    nStart = nEnd = 0;
    if (HasWindow()) m_pWnd->GetSel(nStart, nEnd);
    if (nEnd < nStart) std::swap(nStart, nEnd);
}

void CGXMaskControl::SetSelPos(int nStart, int nEnd)
{
    if (!HasWindow()) return;
    m_pWnd->SetSel(nStart, nEnd);
    // EM_SCROLLCARET brings the caret into view after the selection moves.
    m_pWnd->SendMessage(EM_SCROLLCARET);
}

void CGXMaskControl::UpdateWindowText()
{
    // The window text is rebuilt from the model, and every call marks the cell modified.
    if (!HasWindow()) return;
    CString s;
    m_pData->GetMaskedText(s, 0, -1);
    PvWithValue(m_bReplacing, TRUE, [&] { m_pWnd->SetWindowText(s); });
    SetModified(TRUE);
}

void CGXMaskControl::NotifyChange()
{
    CWnd* pGridWnd = GetGridWnd();
    // Reports the change as an EN_CHANGE command from this control's ID and edit window.
    if (pGridWnd && HasWindow())
        pGridWnd->SendMessage(WM_COMMAND, MAKEWPARAM(m_nID, EN_CHANGE), LPARAM(m_pWnd->GetSafeHwnd()));
}

void CGXMaskControl::RestoreFromWindow()
{
    // Reloads the model from the window's text, which drops any change to the model that was not
    // written to the window.
    CString s;
    GetWindowTextOf(s);
    m_pData->SetMaskedText(s, -1, FALSE);
}

// The window is a multiline, auto-scrolling edit; m_nAlign 1 centres it and 2 right-aligns it. The
// format rectangle is the client area made at least one line plus one pixel tall; for example,
// with a line height of 16 its bottom becomes at least top + 17.
DWORD CGXMaskControl::ComputeEditStyle(CRect& rectFormat, int& nNeededHeight)
{
    DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_AUTOHSCROLL | ES_NOHIDESEL;
    rectFormat.SetRectEmpty();
    nNeededHeight = std::max(m_nLineHeight, 1);
    if (!HasWindow()) return dwStyle | (m_nAlign == 1 ? ES_CENTER : m_nAlign == 2 ? ES_RIGHT : 0);
    CRect rectClient;
    m_pWnd->GetClientRect(&rectClient);
    rectFormat = rectClient;
    rectFormat.bottom = std::max<int>(rectFormat.bottom, rectFormat.top + nNeededHeight + 1);
    DWORD nAlign = m_nAlign;
    // A text wider than the window starts at the left, so its beginning stays in sight.
    if (nAlign && m_pFont) {
        CString sText;
        GetWindowTextOf(sText);
        CClientDC dc(m_pWnd.get());
        CDCStateGuard guard(&dc);
        guard.SelectFont(m_pFont);
        const int cx = dc.GetTextExtent(sText, sText.GetLength()).cx;
        // For example, with a client width of 100 and a widest character of 8, a 95-pixel text
        // exceeds 92 and is left-aligned.
        if (cx > rectClient.Width() - m_nMaxCharWidth) nAlign = 0;
    }
    return dwStyle | (nAlign == 1 ? ES_CENTER : nAlign == 2 ? ES_RIGHT : 0);
}

// ---- Binding and values ----

void CGXMaskControl::InitForCell(ROWCOL nRow, ROWCOL nCol)
{
    // Each new cell starts without a pending IME composition.
    s_bImeComposition = FALSE;
    EnsureModels();
    CGXStatic::InitForCell(nRow, nCol);
    if (!HasWindow()) {
        CRect rectFormat;
        int nNeeded = 0;
        // The window is created hidden and zero-sized; the edit control's drawing places and shows
        // it.
        CreateEditWindow(ComputeEditStyle(rectFormat, nNeeded) & ~WS_VISIBLE, CRect(0, 0, 0, 0));
    }
    const CGXStyle& style = GetCellStyle();
    // A style without a value gives an empty model.
    SetCellValue(style.GetIncludeValue() ? LPCTSTR(style.GetValue()) : "");
    if (HasWindow()) {
        // The whole text starts selected.
        SetSelPos(0, -1);
        if ((ActivateFlags() & GX_ACTIVATE_ONINIT) && StartEditing()) SetActive(TRUE);
    }
    SetModified(FALSE);
}

void CGXMaskControl::SetCellValue(LPCTSTR pszText)
{
    // The mask is re-read from this cell's style before the value is placed. The cell is not
    // marked modified here.
    if (!HasWindow() || !m_bInit) return;
    ApplyMaskStyle(m_pData.get(), GetCellStyle());
    m_pData->SetValueText(pszText ? pszText : "", -1, FALSE);
    CString s;
    m_pData->GetMaskedText(s, 0, -1);
    PvScopedValue replacing(m_bReplacing, TRUE);
    m_pWnd->SetWindowText(s);
}

// Masked text, with literals. Both getters return FALSE and an empty text while unbound.
BOOL CGXMaskControl::GetCellValueText(CString& sText)
{
    sText.Empty();
    if (!m_bInit) return FALSE;
    m_pData->GetMaskedText(sText, 0, -1);
    return TRUE;
}

// Value text, without the mask's literals.
BOOL CGXMaskControl::GetEditText(CString& sText)
{
    sText.Empty();
    if (!m_bInit) return FALSE;
    m_pData->GetValueText(sText, 0, -1, TRUE);
    return TRUE;
}

void CGXMaskControl::SetEditText(LPCTSTR pszText)
{
    if (!m_bInit || !HasWindow()) return;
    if (!m_bActive) SetActive(TRUE);
    const CString sText = pszText ? pszText : "";
    if (!ValidateText(sText)) return;
    // The text is taken as masked text, literals included.
    m_pData->SetMaskedText(sText, -1, FALSE);
    UpdateWindowText();
    NotifyModified();
}

BOOL CGXMaskControl::CommitValue() { return StoreEditTextAsValue(); }

BOOL CGXMaskControl::Validate()
{
    // An active, modified cell whose model reports invalid input fails validation; otherwise the
    // base decides.
    if (m_bActive && IsModified() && !m_pData->IsValid()) return FALSE;
    return CGXStatic::Validate();
}

// Works on m_pScratch, so the bound cell's model is untouched. An empty value gives FALSE and an
// empty result. A value that SetValueText rejects with -1 also gives FALSE, though sResult still
// holds the masked text produced.
BOOL CGXMaskControl::GetDisplayText(CString& sResult, ROWCOL, ROWCOL, LPCTSTR pszValue, const CGXStyle& style)
{
    EnsureModels();
    sResult.Empty();
    ApplyMaskStyle(m_pScratch.get(), style);
    const CString sValue = pszValue ? CString(pszValue) : (style.GetIncludeValue() ? style.GetValue() : CString());
    if (sValue.IsEmpty()) return FALSE;
    const int n = m_pScratch->SetValueText(sValue, -1, FALSE);
    m_pScratch->GetMaskedText(sResult, 0, -1);
    return n != -1;
}

BOOL CGXMaskControl::ConvertDisplayText(CString& sText, ROWCOL nRow, ROWCOL nCol, const CGXStyle& style)
{
    EnsureModels();
    (void)nRow;
    (void)nCol;
    ApplyMaskStyle(m_pScratch.get(), style);
    // A text with its literals goes in as it is; otherwise it is value text. One that neither
    // takes whole is refused, so the cell keeps its value.
    int n = m_pScratch->SetMaskedText(sText, -1, FALSE);
    if (!PlacedMaskedWhole(*m_pScratch, sText, 0, n) || !m_pScratch->IsValid()) {
        n = m_pScratch->SetValueText(sText, -1, FALSE);
        if (!PlacedValueWhole(*m_pScratch, sText, 0, n) || !m_pScratch->IsValid()) return FALSE;
    }
    // The accepted text comes back in sText as value text.
    m_pScratch->GetValueText(sText, 0, -1, TRUE);
    return TRUE;
}

void CGXMaskControl::Draw(CDC* pDC, const CRect& rect, ROWCOL nRow, ROWCOL nCol, const CGXStyle& style,
                          const CGXStyle* pStandardStyle)
{
    CGXEditControl::Draw(pDC, rect, nRow, nCol, style, pStandardStyle);
    // The mask bounds the text; the style's maximum length bounds only free text.
    if (IsInitializedFor(nRow, nCol) && m_bActive && HasWindow() && !m_pData->IsMaskEmpty()) m_pWnd->LimitText(0);
}

// ---- Clipboard ----

BOOL CGXMaskControl::CanPaste()
{
    // Only the private format is checked for availability.
    if (RefusesInlinePaste()) return FALSE;
    return IsClipboardFormatAvailable(GetClipboardFormat());
}

BOOL CGXMaskControl::CopyText()
{
    // Only the current cell copies. An active cell with a selection copies just that selection;
    // otherwise the whole text is copied.
    if (!m_bInit || !m_pGrid->IsCurrentCellAt(m_nRow, m_nCol)) return FALSE;
    int nStart = 0, nEnd = -1;
    if (m_bActive && HasWindow()) {
        GetSelPos(nStart, nEnd);
        if (nStart == nEnd) nStart = 0, nEnd = -1;
    }
    CString sValue;
    // The end passed is inclusive: a selection from 2 to 5 copies positions 2 to 4.
    m_pData->GetValueText(sValue, nStart, nEnd < 0 ? -1 : nEnd - 1, TRUE);

    BOOL bOk = FALSE;
    CWnd* pWnd = GetGridWnd();
    if (!m_bActive) {
        // The grid puts the cell itself; the value follows beside it.
        bOk = m_pGrid->CopyRange(CGXCellRange(m_nRow, m_nCol));
    }
    CString sMasked;
    if (m_bActive) m_pData->GetMaskedText(sMasked, nStart, nEnd < 0 ? -1 : nEnd - 1);
    // An inactive cell with an empty value, or a clipboard that cannot be opened, returns the
    // grid's result alone.
    if ((sValue.IsEmpty() && !m_bActive) || !pWnd || !::OpenClipboard(pWnd->GetSafeHwnd())) return bOk;
    auto put = [](UINT nFormat, const CString& s) {
        const size_t nBytes = size_t(s.GetLength()) + 1;
        // The allocation is rounded up to a multiple of 4096: a 10-character text needs 11 bytes
        // and gets 4096, and 4097 bytes get 8192.
        const size_t nAlloc = (nBytes + 4095) / 4096 * 4096;
        HGLOBAL h = GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE | GMEM_ZEROINIT, nAlloc);
        if (!h) return FALSE;
        void* p = GlobalLock(h);
        if (!p) {
            GlobalFree(h);
            return FALSE;
        }
        std::memcpy(p, LPCTSTR(s), nBytes);
        GlobalUnlock(h);
        // After a successful SetClipboardData the clipboard owns the memory, so it is freed only
        // on failure.
        if (SetClipboardData(nFormat, h)) return TRUE;
        GlobalFree(h);
        return FALSE;
    };
    // Emptied only here, where data is put.
    if (m_bActive) EmptyClipboard();
    // Each put that succeeds makes the result TRUE.
    if (!sValue.IsEmpty()) bOk = put(GetClipboardFormat(), sValue) || bOk;
    if (m_bActive) bOk = put(CF_TEXT, sMasked) || bOk;
    CloseClipboard();
    return bOk;
}

// Takes the private format as value text first, then CF_TEXT, then CF_OEMTEXT; the plain texts
// pass through GXInlinePasteText. The clipboard is opened only when no window has it open, and
// closed only when opened here.
BOOL CGXMaskControl::PasteText()
{
    if (RefusesInlinePaste()) return FALSE;
    CWnd* pWnd = GetGridWnd();
    const BOOL bOpened = !GetOpenClipboardWindow() && ::OpenClipboard(pWnd ? pWnd->GetSafeHwnd() : nullptr);
    BOOL bFound = FALSE;
    BOOL bMask = TRUE;
    HGLOBAL h = GetClipboardData(GetClipboardFormat());
    if (!h) {
        bMask = FALSE;
        h = GetClipboardData(CF_TEXT);
    }
    if (!h) h = GetClipboardData(CF_OEMTEXT);
    if (h) {
        if (const char* p = static_cast<const char*>(GlobalLock(h))) {
            // The length is bounded by the block's size, so a text without a terminator inside the
            // block still ends.
            CString sText(p, int(strnlen(p, GlobalSize(h))));
            GlobalUnlock(h);
            if (!bMask) sText = GXInlinePasteText(sText);
            bFound = TRUE;
            // The flag is set only for this call, so ReplaceSelection skips the masked attempt and
            // places the private text as value text.
            m_bMaskPaste = bMask;
            ReplaceSelection(sText);
            m_bMaskPaste = FALSE;
        }
    }
    if (bOpened) CloseClipboard();
    return bFound;
}

void CGXMaskControl::ReplaceSelection(LPCTSTR pszText)
{
    if (!m_bInit || IsCellReadOnly()) return;
    if (!m_bActive || !HasWindow()) {
        CGXStatic::ReplaceSelection(pszText);
        return;
    }
    const CString sText = pszText ? pszText : "";
    int nStart = 0, nEnd = 0;
    GetSelPos(nStart, nEnd);
    const int nTarget = m_pData->NextInputPos(nStart - 1);
    if (nTarget < 0 || (nStart != nEnd && nTarget >= nEnd)) return;
    if (nStart != nEnd) m_pData->DeleteRange(nEnd, nTarget);
    const BOOL bInsert = m_bInsert;
    int nResult = -1;
    BOOL bPlaced = FALSE;
    if (!m_bMaskPaste) {
        // A masked text begins where the selection does: its leading literal meets the mask's.
        CString sBefore;
        m_pData->GetMaskedText(sBefore, 0, -1);
        nResult = m_pData->SetMaskedText(sText, nStart, bInsert);
        bPlaced = PlacedMaskedWhole(*m_pData, sText, nStart, nResult) && m_pData->IsValid();
        // SetMaskedText may have changed part of the model, so the snapshot taken before it is put
        // back.
        if (!bPlaced) m_pData->SetMaskedText(sBefore, -1, FALSE);
    }
    if (!bPlaced) {
        nResult = m_pData->SetValueText(sText, nTarget, bInsert);
        bPlaced = PlacedValueWhole(*m_pData, sText, nTarget, nResult) && m_pData->IsValid();
    }
    if (!bPlaced) {
        RestoreFromWindow();
        return;
    }
    UpdateWindowText();
    NotifyChange();
    // An empty value text placed with a negative result leaves the caret at nTarget.
    const int nCaret = std::max(nResult, nTarget);
    SetSelPos(nCaret, nCaret);
}

// Uses the style given with the search or composes the cell's. A bound cell is read from m_pData
// and other cells through GetDisplayText. The replacement is made in masked text and converted
// back to value text. A conversion that fails leaves the cell unchanged; otherwise the value is
// stored with GX_UPDATENOW.
BOOL CGXMaskControl::ReplaceInCell(const void* pFindParams, ROWCOL nRow, ROWCOL nCol)
{
    const auto* p = static_cast<const GXFindReplaceParams*>(pFindParams);
    if (!p || p->strFind.IsEmpty()) return FALSE;
    EnsureModels();
    const BOOL bBound = IsInitializedFor(nRow, nCol);
    std::unique_ptr<CGXStyle> pComposed;
    const CGXStyle* pStyle = p->pStyle;
    if (!pStyle) {
        pComposed = std::make_unique<CGXStyle>();
        m_pGrid->ComposeCellStyle(nRow, nCol, *pComposed, TRUE);
        pStyle = pComposed.get();
    }
    CString sMasked;
    if (bBound) {
        m_pData->GetMaskedText(sMasked, 0, -1);
    } else if (!GetDisplayText(sMasked, nRow, nCol, nullptr, *pStyle)) {
        return FALSE;
    }
    if (!ReplaceAll(sMasked, 0, p->strFind, p->strReplace, p->bMatchCase)) return FALSE;
    CString sValue = sMasked;
    if (!ConvertDisplayText(sValue, nRow, nCol, *pStyle)) return FALSE;
    // An active bound cell also shows the new value in its model and window.
    if (bBound && m_bActive) {
        m_pData->SetValueText(sValue, -1, FALSE);
        UpdateWindowText();
    }
    return m_pGrid->SetRangeValueText(CGXCellRange(nRow, nCol), sValue, gxOverride, 0, GX_UPDATENOW);
}

// ---- Keys the grid passes while the cell is not edited ----

BOOL CGXMaskControl::OnKeyDown(UINT nChar, UINT, UINT)
{
    // Only End, Home and Delete are taken here, and none while Ctrl is held.
    if (!HasWindow() || IsKeyDown(VK_CONTROL)) return FALSE;
    switch (nChar) {
    case VK_END:
    case VK_HOME: {
        if (!StartEditing()) return FALSE;
        SetActive(TRUE);
        // End goes to the end of entered input and Home to the first input position; -1 becomes 0.
        const int nPos = nChar == VK_END ? m_pData->GetEndOfInput(m_pData->GetLength()) : m_pData->NextInputPos(-1);
        SetSelPos(std::max(nPos, 0), std::max(nPos, 0));
        break;
    }
    case VK_DELETE: {
        CGXGridParam* pParam = m_pGrid->GetParam();
        const UINT nStylesFormat = GXGetLibraryState().m_nStylesClipboardFormat;
        // With a styles clipboard format and a selection in the grid, Delete is left to the grid,
        // as is Shift+Delete.
        const BOOL bStylesPaste = nStylesFormat && pParam && pParam->HasSelection();
        if (bStylesPaste || IsKeyDown(VK_SHIFT) || IsCellReadOnly() || !CanDeleteCell() || !StartEditing())
            return FALSE;
        SetActive(TRUE);
        SetCellValue("");
        // SetCellValue does not mark the cell modified, so that is done here.
        SetModified(TRUE);
        NotifyModified();
        break;
    }
    default: return FALSE;
    }
    // Both keys update the edit style and then scroll the cell into view, or refresh it.
    UpdateEditStyle();
    ScrollIntoViewOrRefresh();
    return TRUE;
}

BOOL CGXMaskControl::OnCharText(LPCTSTR pszText, UINT, UINT)
{
    // For an active cell, the character goes into the first input position at or after the
    // selection start. A character that does not fit is dropped, and TRUE is still returned so the
    // key is consumed.
    if (!HasWindow() || IsCellReadOnly()) return FALSE;
    CString sChar = pszText ? pszText : "";
    if (sChar.IsEmpty()) return FALSE;
    if (m_bActive) {
        int nStart = 0, nEnd = 0;
        GetSelPos(nStart, nEnd);
        const int nTarget = m_pData->NextInputPos(nStart - 1);
        int nNext = 0;
        if (nTarget >= 0 && m_pData->IsValidChar(nTarget, sChar) && m_pData->InsertChar(nTarget, sChar, nNext)) {
            UpdateWindowText();
            NotifyChange();
            SetSelPos(nNext, nNext);
        }
        return TRUE;
    }
    // The first character typed replaces the whole value.
    if (!StartEditing()) return TRUE;
    // The mask is re-read from the cell's style before the first character is checked against it.
    ApplyMaskStyle(m_pData.get(), GetCellStyle());
    const int nFirst = m_pData->NextInputPos(-1);
    CString sTry = sChar;
    // With a mask, a character that is not valid at the first input position, or a mask with no
    // input position, is refused and the model is reloaded from the window. Without a mask, any
    // character goes in at position 0.
    if (m_pData->IsMaskEmpty() ? FALSE : (nFirst < 0 || !m_pData->IsValidChar(nFirst, sTry))) {
        RestoreFromWindow();
        return TRUE;
    }
    // The input is cleared only after the check, so a refused character leaves the value as it
    // was.
    m_pData->ResetInput();
    int nNext = 0;
    if (!m_pData->InsertChar(std::max(nFirst, 0), sTry, nNext)) {
        RestoreFromWindow();
        return TRUE;
    }
    SetActive(TRUE);
    UpdateWindowText();
    NotifyModified();
    SetSelPos(nNext, nNext);
    Refresh();
    return TRUE;
}

// ---- Mouse ----

int CGXMaskControl::CaretForHit(int p, BOOL bLimit)
{
    // Takes the first input position at or after p, else the last one before it. With bLimit it
    // goes no further than the end of the entered input, and it is never negative.
    int n = m_pData->NextInputPos(p - 1);
    if (n < 0) n = m_pData->PrevInputPos(p);
    if (bLimit) n = std::min(n, m_pData->GetEndOfInput(m_pData->GetLength()));
    return std::max(n, 0);
}

BOOL CGXMaskControl::OnLeftButtonUp(ROWCOL nRow, ROWCOL nCol, UINT flags, CPoint point)
{
    if (!HasWindow()) return CGXControl::OnLeftButtonUp(nRow, nCol, flags, point);
    const WORD w = ActivateFlags();
    const int nHit = CharUnderPoint(nRow, nCol, point);
    // A click on text activates with GX_ACTIVATE_ONTEXTCLICK, and any click activates with
    // GX_ACTIVATE_ONCLICK or GX_ACTIVATE_ONINIT. A click on a character places the caret there;
    // elsewhere it selects everything. TRUE is returned in every case.
    if ((nHit >= 0 && (w & GX_ACTIVATE_ONTEXTCLICK)) || (w & GX_ACTIVATE_ONCLICK) || (w & GX_ACTIVATE_ONINIT)) {
        // SetActive and Refresh run only when StartEditing succeeds.
        if (m_bActive || (StartEditing() && (SetActive(TRUE), Refresh(), true))) {
            if (nHit >= 0) {
                const int n = CaretForHit(nHit, TRUE);
                SetSelPos(n, n);
            } else {
                SetSelPos(0, -1);
            }
        }
    }
    CGXControl::OnLeftButtonUp(nRow, nCol, flags, point);
    return TRUE;
}

BOOL CGXMaskControl::OnLeftButtonDblClk(ROWCOL nRow, ROWCOL nCol, UINT flags, CPoint point)
{
    if (HasWindow() && !m_bActive && (ActivateFlags() & GX_ACTIVATE_ONDBLCLICK) && StartEditing()) {
        SetActive(TRUE);
        const int nHit = CharUnderPoint(nRow, nCol, point);
        // A double click may place the caret beyond the entered input, as bLimit is FALSE.
        const int n = nHit >= 0 ? CaretForHit(nHit, FALSE) : 0;
        SetSelPos(n, n);
        Refresh();
    }
    return CGXControl::OnLeftButtonDblClk(nRow, nCol, flags, point);
}

// ---- Messages of the edit window ----

BOOL CGXMaskControl::OnEditKeyDown(UINT nChar, UINT, UINT, LRESULT& result)
{
    // TRUE means the key was dealt with here; FALSE leaves it to the edit window's own handling.
    result = 0;
    if (nChar == VK_SHIFT || nChar == VK_CONTROL || !m_bActive || !m_bInit) return FALSE;
    const MSG* pMsg = CWnd::GetCurrentMessage();
    // The grid gets the current message's lParam when it is this key down, else a repeat count of
    // 1.
    const LPARAM lParam = pMsg && pMsg->message == WM_KEYDOWN ? pMsg->lParam : 1;
    m_pGrid->ScrollToCell(m_nRow, m_nCol, GX_UPDATENOW, TRUE);
    auto toGrid = [&] {
        m_pGrid->ProcessKeyMessage(WM_KEYDOWN, nChar, lParam, GX_KEY_FROMCONTROL);
        return TRUE;
    };
    if (IsKeyDown(VK_CONTROL)) return toGrid();
    const BOOL bShift = IsKeyDown(VK_SHIFT);
    const BOOL bReadOnly = IsCellReadOnly() || (m_pWnd->GetStyle() & ES_READONLY);
    int nStart = 0, nEnd = 0;
    GetSelPos(nStart, nEnd);
    const BOOL bSel = nStart != nEnd;
    CGXMaskData& d = *m_pData;
    switch (nChar) {
    case VK_BACK: {
        if (bReadOnly) return FALSE;
        int nCaret = nStart;
        if (!bSel) {
            const int p = d.PrevInputPos(nStart);
            // With no input position before the caret, Backspace does nothing.
            if (p < 0) return TRUE;
            d.DeleteRange(nStart, p);
            nCaret = p;
        } else {
            d.DeleteRange(nEnd, nStart);
            // After a selection is deleted, the caret goes to the first input position at or after
            // its start.
            nCaret = std::max(d.NextInputPos(nStart - 1), 0);
        }
        UpdateWindowText();
        SetSelPos(nCaret, nCaret);
        NotifyChange();
        return TRUE;
    }
    case VK_RETURN:
    case VK_TAB:
    case VK_ESCAPE:
    case VK_PRIOR:
    case VK_NEXT: return toGrid();
    case VK_END: {
        if (bShift) {
            SetSelPos(nStart, d.GetLength());
            return TRUE;
        }
        const int n = std::max(d.GetEndOfInput(d.GetLength()), 0);
        SetSelPos(n, n);
        return TRUE;
    }
    case VK_HOME: {
        if (bShift) {
            SetSelPos(0, nStart);
            return TRUE;
        }
        const int n = std::max(d.NextInputPos(-1), 0);
        SetSelPos(n, n);
        return TRUE;
    }
    case VK_LEFT: {
        if (bShift) return FALSE;
        if (bSel) {
            const int n = d.PrevInputPos(nStart + 1);
            SetSelPos(std::max(n, 0), std::max(n, 0));
            return TRUE;
        }
        // Left at the first input position leaves the cell through the grid.
        const int n = nStart > 0 ? d.PrevInputPos(nStart) : -1;
        if (n < 0) return toGrid();
        SetSelPos(n, n);
        return TRUE;
    }
    case VK_RIGHT: {
        if (bShift) return FALSE;
        if (bSel) {
            int n = d.NextInputPos(nEnd - 1);
            if (n < 0) n = nEnd;
            SetSelPos(n, n);
            return TRUE;
        }
        // Right at the end of the text, or where the caret cannot move further, leaves the cell
        // through the grid.
        if (nStart >= d.GetLength()) return toGrid();
        int n = d.NextInputPos(nStart);
        if (n < 0) n = std::max(d.GetEndOfInput(d.GetLength()), nStart);
        if (n == nStart) return toGrid();
        SetSelPos(n, n);
        return TRUE;
    }
    case VK_UP:
    case VK_DOWN: {
        // Up and Down stay in the window except on its first or last line.
        const int nLine = m_pWnd->LineFromChar(nChar == VK_UP ? nStart : nEnd);
        const BOOL bEdge = nChar == VK_UP ? nLine == 0 : nLine + 1 >= m_pWnd->GetLineCount();
        return bEdge ? toGrid() : FALSE;
    }
    case VK_INSERT:
        if (bReadOnly) return FALSE;
        if (bShift) {
            PasteFromKey();
            return TRUE;
        }
        // Insert switches between insert and overwrite; FALSE lets the edit window see the key
        // too.
        m_bInsert = !m_bInsert;
        return FALSE;
    case VK_DELETE: {
        if (bReadOnly) return FALSE;
        if (bSel) {
            if (bShift)
                CutText();
            else
                ReplaceSelection("");
            return TRUE;
        }
        const int n = d.NextInputPos(nStart);
        // Without a later input position the single position at the caret is deleted; otherwise
        // the range from the caret to the next input position is deleted.
        if (n == -1)
            d.DeleteRange(nStart + 1, nStart);
        else if (nStart < n && n <= d.GetLength())
            d.DeleteRange(n, nStart);
        UpdateWindowText();
        SetSelPos(nStart, nStart);
        NotifyChange();
        return TRUE;
    }
    default:
        if (nChar >= VK_F1 && nChar <= VK_F24) return toGrid();
        return FALSE;
    }
}

BOOL CGXMaskControl::OnEditChar(UINT nChar, UINT nRepCnt, UINT, LRESULT& result)
{
    result = 0;
    const BOOL bReadOnlyWnd = HasWindow() && (m_pWnd->GetStyle() & ES_READONLY);
    // Backspace (8) is handled in OnEditKeyDown, so its character message is dropped, as are
    // characters with a zero repeat count.
    if (!m_bInit || !m_bActive || IsCellReadOnly() || bReadOnlyWnd || nChar == 8 || nRepCnt == 0)
        return TRUE;  // swallowed
    m_pGrid->ScrollToCell(m_nRow, m_nCol, GX_UPDATENOW, TRUE);
    if (IsKeyDown(VK_CONTROL)) {
        // The clipboard is emptied only where something is put on it.
        switch (nChar) {
        case GX_CHAR_COPY: CopyText(); return TRUE;
        case GX_CHAR_PASTE: PasteFromKey(); return TRUE;
        case GX_CHAR_CUT: CutText(); return TRUE;
        default: return FALSE;  // passes
        }
    }
    CString sChar;
    // Return and line feed are swallowed, so the multiline window never takes a line break.
    if (nChar == 13 || nChar == 10) return TRUE;
    if (nChar < 32) return FALSE;  // passes
    // Bytes 0x80 to 0xFF are collected through m_strPendingLead into one character; other codes
    // are converted straight to UTF-8.
    if (nChar <= 0xFF && nChar >= 0x80) {
        if (GXCollectCharMessage(m_strPendingLead, nChar, sChar) && sChar.IsEmpty())
            return TRUE;  // a lead byte waits for its trail byte
        if (sChar.IsEmpty()) sChar = GXCodePointToUtf8(nChar);
    } else {
        sChar = GXCodePointToUtf8(nChar);
    }

    CGXMaskData& d = *m_pData;
    int nStart = 0, nEnd = 0;
    GetSelPos(nStart, nEnd);
    const int nTarget = d.NextInputPos(nStart - 1);
    // Beeps when no input position lies at or after the selection start, or when the selection
    // ends at or before it.
    if (nTarget < 0 || (nStart != nEnd && nEnd <= nTarget)) {
        MessageBeep(MB_ICONEXCLAMATION);
        return TRUE;
    }
    if (!d.IsValidChar(nTarget, sChar)) return TRUE;  // dropped without a sound
    int nNext = nTarget + 1;
    // Insert mode snapshots the text, deletes the selection and inserts; a failed insert puts the
    // snapshot back.
    if (m_bInsert) {
        CString sBefore;
        d.GetMaskedText(sBefore, 0, -1);
        if (nStart != nEnd) d.DeleteRange(nEnd, nTarget);
        if (!d.InsertChar(nTarget, sChar, nNext)) {
            d.SetMaskedText(sBefore, -1, FALSE);
            return TRUE;
        }
    } else {
        // Overwrite deletes only selections of two or more positions, since the character is
        // written over the first.
        if (nEnd - nStart > 1) d.DeleteRange(nEnd, nTarget + 1);
        if (d.SetMaskedText(sChar, nTarget, FALSE) < 0) {
            RestoreFromWindow();
            return TRUE;
        }
        // The caret moves to the next input position after the target, or one past the target when
        // there is none.
        const int n = d.NextInputPos(nTarget);
        nNext = n >= 0 ? n : nTarget + 1;
    }
    UpdateWindowText();
    NotifyChange();
    SetSelPos(nNext, nNext);
    return TRUE;
}

BOOL CGXMaskControl::OnEditWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // After the default click handling, a collapsed caret is moved onto an input position.
    if (message == WM_LBUTTONUP && HasWindow() && m_bInit) {
        result = m_pWnd->DefaultProc(message, wParam, lParam);
        int nStart = 0, nEnd = 0;
        GetSelPos(nStart, nEnd);
        if (nStart == nEnd) {
            // The caret never rests on a literal nor beyond the entered text.
            const int e = m_pData->GetEndOfInput(nStart);
            int n = m_pData->NextInputPos(e - 1);
            if (n < 0) n = m_pData->PrevInputPos(e);
            if (n >= 0) SetSelPos(n, n);
        }
        return TRUE;
    }
    return CGXEditControl::OnEditWindowMessage(message, wParam, lParam, result);
}
