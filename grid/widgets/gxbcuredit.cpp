/*
 * A one-line money field that draws itself and keeps its own caret, selection and undo rather than
 * relying on a system edit control. The value is held as a magnitude plus a sign, and a Format
 * object turns it into text. An edit first builds a new char32 text and sends it as WM_SETTEXT.
 * OnSetText parses it back into the value, and StoreValue writes the formatted text. finishEdit
 * then records the undo state, sends EN_UPDATE and EN_CHANGE to the parent and places the caret.
 * layout() computes the x position of every character; the caret, hit testing and painting all use
 * these positions. A pop-up calculator can be opened, and its result replaces the whole number.
 */
#include "grid/widgets/gxbcuredit.h"

#include "grid/core/gxlibdata.h"
#include "grid/core/gxstate.h"
#include "grid/widgets/gxbcalc.h"
#include "grid/widgets/gxbtext.h"
#include "platform/gdi/dcguard.h"
#include "platform/sys/globalmem.h"
#include "platform/sys/system.h"
#include "platform/ui/afxres.h"
#include "platform/ui/menu.h"
#include "platform/base/scopedvalue.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Styles a one-line money field cannot honour: several lines, case mapping, password, vertical
// scrolling, Return as a character.
constexpr DWORD kUnsupportedStyles = 0x107C;
// ES_LEFT is zero in Win32, so left alignment is simply the absence of the other two bits.
constexpr DWORD kAlignStyles = ES_LEFT | ES_CENTER | ES_RIGHT;

// System colours are looked up in the application data's colour table by their COLOR_ index, not
// through GetSysColor.
COLORREF sysColor(int nIndex) { return GXGetAppData()->m_sysColors.LookupColor(DWORD(nIndex)); }

using gxb::IsDigit;

// A memory DC with a font selected, for measuring text as it will be drawn.
struct MeasureDC {
    CDC dc;
    // Members are destroyed in reverse order, so the guard goes before the DC and the font is
    // deselected while the DC still exists.
    CDCStateGuard guard{&dc};
    TEXTMETRIC tm{};
    explicit MeasureDC(CFont* pFont)
    {
        dc.CreateCompatibleDC(nullptr);
        guard.SelectFont(pFont);
        dc.GetTextMetrics(&tm);
    }
};

// Counts digit characters in [nFrom, nTo), clamped to the text. For example, "1,234.50" from 0 to
// 5 gives 4.
int countDigits(const std::u32string& t, int nFrom, int nTo)
{
    int n = 0;
    for (int i = std::max(0, nFrom); i < nTo && i < int(t.size()); ++i) n += IsDigit(t[size_t(i)]) ? 1 : 0;
    return n;
}

// The index of the digit that follows n digits; -1 when there is none.
int nextDigitAfter(const std::u32string& t, int n)
{
    // For example, in "1,234" with n 2 the digits sit at 0, 2, 3 and 4, so the answer is 3, the
    // third digit.
    int seen = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (!IsDigit(t[i])) continue;
        if (seen == n) return int(i);
        ++seen;
    }
    return -1;
}

// Just past the n-th digit; nFallback for n 0 or too few digits.
int indexAfterDigits(const std::u32string& t, int n, int nFallback)
{
    // For example, in "1,234" with n 2 the second digit is at 2, so the answer is 3.
    if (n <= 0) return nFallback;
    int seen = 0;
    for (size_t i = 0; i < t.size(); ++i)
        if (IsDigit(t[i]) && ++seen == n) return int(i) + 1;
    return nFallback;
}

bool hasDigit(const std::u32string& t)
{
    return std::any_of(t.begin(), t.end(), [](char32_t c) { return IsDigit(c); });
}

// The digit at i leaves the integer part, or becomes '0' in the fraction (which keeps its
// places); answers whether it stood in the fraction.
bool takeDigit(std::u32string& t, int i, int nDecimal)
{
    // With a decimal at 2, "12.50" becomes "1.50" for i 1 but "12.00" for i 3.
    if (nDecimal < 0 || i < nDecimal) {
        t.erase(size_t(i), 1);
        return false;
    }
    t[size_t(i)] = U'0';
    return true;
}

}  // namespace

IMPLEMENT_DYNAMIC(CGXBCurrencyEdit, CGXBDropEdit)
IMPLEMENT_DYNAMIC(CGXCaptiveCurEdit, CGXBCurrencyEdit)

BEGIN_MESSAGE_MAP(CGXBCurrencyEdit, CGXBDropEdit)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_GETDLGCODE()
    ON_WM_KEYDOWN()
    ON_WM_CHAR()
    ON_WM_SYSKEYDOWN()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONUP()
    ON_COMMAND(ID_EDIT_UNDO, OnEditUndo)
    ON_COMMAND(ID_EDIT_CUT, OnEditCut)
    ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
    ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
    ON_COMMAND(ID_EDIT_CLEAR, OnEditClear)
    ON_COMMAND(ID_EDIT_SELECT_ALL, OnEditSelectAll)
    ON_MESSAGE(WM_SETTEXT, OnSetText)
    ON_MESSAGE(WM_SETFONT, OnSetFont)
    ON_MESSAGE(WM_GETFONT, OnGetFont)
    ON_MESSAGE(WM_SETREDRAW, OnSetRedraw)
    ON_MESSAGE(EM_GETSEL, OnGetSelMsg)
    ON_MESSAGE(EM_SETSEL, OnSetSelMsg)
    ON_MESSAGE(EM_SETREADONLY, OnSetReadOnlyMsg)
    ON_MESSAGE(EM_UNDO, OnUndoMsg)
    ON_MESSAGE(WM_UNDO, OnUndoMsg)
    ON_MESSAGE(EM_CANUNDO, OnCanUndo)
    ON_MESSAGE(EM_EMPTYUNDOBUFFER, OnEmptyUndoBuffer)
    ON_MESSAGE(EM_SETMARGINS, OnSetMargins)
    ON_MESSAGE(WM_CUT, OnCutMsg)
    ON_MESSAGE(WM_COPY, OnCopyMsg)
    ON_MESSAGE(WM_PASTE, OnPasteMsg)
    ON_MESSAGE(GXB_WM_CALCRESULT, OnCalcResultMsg)
END_MESSAGE_MAP()

CGXBCurrencyEdit::CGXBCurrencyEdit() : m_pFormat(std::make_unique<Format>(TRUE)) {}

// The calculator is a top-level pop-up, so it is destroyed before this window rather than with it.
CGXBCurrencyEdit::~CGXBCurrencyEdit()
{
    if (m_pCalculator) m_pCalculator->DestroyWindow();
    if (m_hWnd) DestroyWindow();
}

CGXCaptiveCurEdit::~CGXCaptiveCurEdit() = default;

BOOL CGXBCurrencyEdit::RegisterWindowClass()
{
    WNDCLASS wc{};
    // Registration happens once per instance; a later call finds the class and returns at once.
    if (GetClassInfo(AfxGetInstanceHandle(), GXB_CURRENCYEDIT_CLASS, &wc)) return TRUE;
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    // Messages still reach the message map above, because CWnd::CreateEx attaches the new window
    // to this object.
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = LoadCursor(nullptr, IDC_IBEAM);
    wc.lpszClassName = GXB_CURRENCYEDIT_CLASS;
    return RegisterClass(&wc) != 0;
}

BOOL CGXBCurrencyEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    if (!RegisterWindowClass()) return FALSE;
    // The title is empty: OnCreate writes the formatted value once the window exists.
    return CWnd::CreateEx(0, GXB_CURRENCYEDIT_CLASS, "", (dwStyle & ~kUnsupportedStyles) | WS_CHILD, rect, pParentWnd,
                          nID);
}

int CGXBCurrencyEdit::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CGXBDropEdit::OnCreate(lpCreateStruct) == -1) return -1;
    CString s;
    // Before the window existed, SetValue and SetFormat changed only fields, so the text is built
    // here from whatever they left.
    m_pFormat->FormatValue(m_dValue, s, m_bNegative);
    SetWindowTextRaw(s);
    m_nCaret = 0;
    return 0;
}

void CGXBCurrencyEdit::OnDestroy()
{
    // The calculator is the desktop's pop-up, not our child: it goes with us.
    if (m_pCalculator) m_pCalculator->DestroyWindow();
    CGXBDropEdit::OnDestroy();
}

// ---- Value and text ----

BOOL CGXBCurrencyEdit::SetValue(double dValue, BOOL bRedraw)
{
    // NaN and infinities are refused. -3.5 is stored as 3.5 with the negative flag, while -0.0 is
    // stored as positive, since it is not below zero.
    if (!std::isfinite(dValue)) return FALSE;
    StoreValue(std::fabs(dValue), dValue < 0, bRedraw);
    return TRUE;
}

void CGXBCurrencyEdit::StoreValue(double dMagnitude, bool bNegative, BOOL bRedraw)
{
    // An unchanged value leaves the text alone. So an edit that parses to the same value, such as
    // a leading zero, keeps the window's previous text.
    if (dMagnitude == m_dValue && bNegative == m_bNegative) return;
    m_dValue = dMagnitude;
    m_bNegative = bNegative;
    if (!m_hWnd) return;
    CString s;
    m_pFormat->FormatValue(m_dValue, s, m_bNegative);
    // The undo state is taken before the text changes, so undo brings back the former text.
    SaveUndoState();
    SetWindowTextRaw(s);
    m_nCaret = clampCaret(text(), m_nCaret);
    if (bRedraw && m_bRedraw) invalidate();
}

void CGXBCurrencyEdit::SetFormat(const Format& fmt)
{
    // No undo state is saved and no EN_ notification is sent for a format change.
    if (!m_pFormat->IsDifferent(fmt)) return;
    m_pFormat->CopyFrom(fmt);
    if (!m_hWnd) return;
    CString s;
    m_pFormat->FormatValue(m_dValue, s, m_bNegative);
    SetWindowTextRaw(s);
    m_nCaret = clampCaret(text(), m_nCaret);
    if (m_bRedraw) invalidate();
}

void CGXBCurrencyEdit::SetWindowTextRaw(LPCTSTR lpszText)
{
    // With the flag held at 0, OnSetText takes the Default path and stores the string unparsed.
    PvScopedValue raw(m_bFormatOnSetText, 0);
    SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpszText ? lpszText : ""));
}

LRESULT CGXBCurrencyEdit::OnSetText(WPARAM, LPARAM lParam)
{
    // Two paths: raw text from SetWindowTextRaw, or outside text that must parse. Text that fails
    // to parse returns FALSE and changes nothing. Parsed text goes through StoreValue, which
    // reformats it and so replaces what was sent.
    if (!m_bFormatOnSetText) {
        const LRESULT r = Default();
        if (m_bRedraw) invalidate();
        return r;
    }
    double d = 0;
    bool bNegative = false;
    const CString s(lParam ? reinterpret_cast<LPCTSTR>(lParam) : "");
    if (!m_pFormat->ParseValue(s, d, bNegative)) return FALSE;
    StoreValue(d, bNegative, TRUE);
    return TRUE;
}

std::u32string CGXBCurrencyEdit::text() const
{
    CString s;
    if (m_hWnd) GetWindowText(s);
    return gxb::ToChars(s);
}

bool CGXBCurrencyEdit::isGroupChar(char32_t ch) const
{
    const UINT sep = m_pFormat->GetGroupingSeparator();
    if (!sep) return false;
    // Zero means the format has no grouping. A no-break or narrow no-break separator also accepts
    // a plain space.
    return ch == sep || ((sep == 0xA0 || sep == 0x202F) && ch == U' ');
}

CGXBCurrencyEdit::NumberPos CGXBCurrencyEdit::numberPos(const std::u32string& t) const
{
    NumberPos p;
    const CString s = gxb::FromChars(t);
    // When no number is found, start and end are both set to the text length and bFound stays
    // false.
    if (!m_pFormat->FindNumberExtents(s, p.nStart, p.nEnd)) {
        p.nStart = p.nEnd = int(t.size());
        return p;
    }
    p.bFound = true;
    const UINT dec = m_pFormat->GetDecimalSeparator();
    // A zero separator is treated as a space, the same as in OnChar and ShowCalculator.
    const char32_t chDec = dec ? char32_t(dec) : U' ';
    // The search runs backwards inside the number. For "$1,234.50" with extents [1, 9), the
    // decimal is at 6.
    for (int i = p.nEnd - 1; i >= p.nStart; --i)
        if (t[size_t(i)] == chDec) {
            p.nDecimal = i;
            break;
        }
    return p;
}

int CGXBCurrencyEdit::clampCaret(const std::u32string& t, int nCaret) const
{
    const NumberPos p = numberPos(t);
    // Never more than one past the number's last digit.
    const int nMax = std::min<int>(int(t.size()), p.nEnd + 1);
    return std::clamp(nCaret, 0, std::max(0, nMax));
}

int CGXBCurrencyEdit::zeroCaret(const std::u32string& t, bool bPastZeroDigits) const
{
    const NumberPos p = numberPos(t);
    // The caret goes at the decimal separator, or one past it when bPastZeroDigits is set and the
    // format's integer digits are 0. Without a separator it goes to the number's end.
    if (p.nDecimal >= 0) return p.nDecimal + (bPastZeroDigits && m_pFormat->GetIntegerDigits() == 0 ? 1 : 0);
    return p.nEnd;
}

void CGXBCurrencyEdit::selectionRange(int& a, int& b) const
{
    const int n = int(text().size());
    // The pair (0, -1) is the whole-text marker set by SetSel and the calculator result.
    if (m_nSelStart == 0 && m_nSelEnd == -1) {
        a = 0;
        b = n;
        return;
    }
    // A drag can leave the start after the end, so the pair is ordered: (5, 2) gives a 2 and b 5.
    a = std::clamp(std::min(m_nSelStart, m_nSelEnd), 0, n);
    b = std::clamp(std::max(m_nSelStart, m_nSelEnd), 0, n);
}

int CGXBCurrencyEdit::wholeNumberSelection(const std::u32string& t) const
{
    // Returns 0 for no selection or one that misses part of the number, 1 for one that covers it
    // exactly, and 2 for one that goes beyond it or is the whole-text marker.
    if (m_nSelStart == 0 && m_nSelEnd == -1) return 2;
    if (!HasSelection()) return 0;
    int a = 0, b = 0;
    selectionRange(a, b);
    const NumberPos p = numberPos(t);
    if (!(a <= p.nStart && b >= p.nEnd)) return 0;
    // For a number at [1, 6): [1, 6) and [1, 7) give 1, while [0, 6) gives 2.
    return (a < p.nStart || b > p.nEnd + 1) ? 2 : 1;
}

bool CGXBCurrencyEdit::setParsedText(const std::u32string& t)
{
    // Redraw is off around the send, so the unparsed intermediate text is never painted. On
    // return, m_bRedraw is set to 1 whatever it was before.
    SendMessage(WM_SETREDRAW, FALSE);
    const CString s = gxb::FromChars(t);
    // The result is OnSetText's answer, which is false when the text does not parse and the edit
    // must be dropped.
    const bool ok = SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s.GetString())) != FALSE;
    SendMessage(WM_SETREDRAW, TRUE);
    return ok;
}

bool CGXBCurrencyEdit::setEditedText(std::u32string t)
{
    // A text left without any digit reads as zero.
    if (!hasDigit(t)) t.push_back(U'0');
    return setParsedText(t);
}

void CGXBCurrencyEdit::finishEdit(const std::u32string& oldText, int nOldCaret, int nNewCaret)
{
    // Compares against the text before the edit. Only a real change saves undo and notifies, with
    // EN_UPDATE before the repaint and EN_CHANGE after it.
    const std::u32string now = text();
    if (now != oldText) {
        const CString s = gxb::FromChars(oldText);
        // This replaces the undo state that StoreValue saved during the send with the pre-edit
        // text and caret.
        SaveUndoState(s, nOldCaret);
        notify(EN_UPDATE);
        if (m_bRedraw) invalidate();
        notify(EN_CHANGE);
    }
    if (!m_hWnd) return;
    // The selection and caret are settled even when the text did not change.
    clearSelection();
    m_nCaret = clampCaret(now, nNewCaret);
    updateCaretPos();
    if (m_bRedraw) invalidate();
}

// ---- Edits ----

void CGXBCurrencyEdit::InsertText(const CString& strText)
{
    if (IsReadOnly() || !m_hWnd) return;
    const std::u32string t = text();
    const std::u32string s = gxb::ToChars(strText);
    if (s.empty()) return;
    const NumberPos p = numberPos(t);
    const int nIntDigits = m_pFormat->GetIntegerDigits();
    int caret = m_nCaret;
    // A caret outside the number, or more than one past its end, first moves to the decimal
    // separator (or past it) or to the number's end.
    if (caret < p.nStart || caret > p.nEnd + 1)
        caret = p.nDecimal >= 0 ? p.nDecimal + (nIntDigits == 0 ? 1 : 0) : p.nEnd;

    std::u32string u = t;
    const bool bSelection = HasSelection();
    int nNewCaret = caret;
    if (!bSelection) {
        const int nIntEnd = p.nDecimal >= 0 ? p.nDecimal : p.nEnd;
        // Overwrite steps over the decimal separator, or over a group separator in the integer
        // part, so that it types over a digit.
        if (m_bOverwrite && caret < int(t.size()) &&
            (caret == p.nDecimal || (caret < nIntEnd && isGroupChar(t[size_t(caret)]))))
            ++caret;
        const bool bInteger = p.nDecimal < 0 || caret <= p.nDecimal;
        if (bInteger) {
            int advance = 0;
            if (m_bOverwrite) {
                // Overwrite replaces a single character with the first one typed; insert puts in
                // the whole string.
                if (caret < int(u.size()))
                    u[size_t(caret)] = s[0];
                else
                    u.push_back(s[0]);
                advance = 1;
            } else {
                u.insert(size_t(caret), s);
            }
            if (!setParsedText(u)) return;
            // The caret keeps its distance from the end. Inserting 5 before the '.' of "1,234.00"
            // (caret 5) gives "12,345.00", which is one longer, so the caret moves to 6, right
            // after the 5.
            nNewCaret = caret + advance + int(text().size()) - int(t.size());
        } else if (caret < p.nEnd) {
            // In the fraction the digits are overtyped: the text keeps its length.
            const size_t n = std::min(s.size(), size_t(p.nEnd - caret));
            u.replace(size_t(caret), n, s.substr(0, n));
            if (!setParsedText(u)) return;
            nNewCaret = std::min(caret + countDigits(s, 0, int(s.size())), numberPos(text()).nEnd);
        } else if (m_bShiftIn && p.nDecimal >= 0) {
            // Shift-in at the end pushes the new digits in from the right and keeps the place
            // count. "12.50" plus 7 gives fraction "507", then "07", so the text becomes "12.07".
            const size_t nFrac = size_t(p.nEnd - p.nDecimal - 1);
            std::u32string frac = t.substr(size_t(p.nDecimal + 1), nFrac) + s;
            frac = frac.substr(frac.size() - nFrac);
            u.replace(size_t(p.nDecimal + 1), nFrac, frac);
            if (!setParsedText(u)) return;
            nNewCaret = numberPos(text()).nEnd;
        } else {
            return;
        }
    } else {
        int a = 0, b = 0;
        selectionRange(a, b);
        // The selected range is replaced by the whole string.
        u.replace(size_t(a), size_t(b - a), s);
        if (!setParsedText(u)) return;
        const std::u32string now = text();
        // This is evaluated on the new text with the old selection indices, which are still set
        // until finishEdit clears them.
        const int nWhole = wholeNumberSelection(now);
        if (nWhole) {
            const NumberPos q = numberPos(now);
            nNewCaret = q.nDecimal >= 0 ? q.nDecimal + (nIntDigits == 0 ? 1 : 0) : q.nEnd;
        } else {
            // Otherwise the caret keeps its distance from the end, measured from the later of the
            // caret and the selection start.
            nNewCaret = int(now.size()) + std::max(caret, a) - int(t.size());
        }
    }
    finishEdit(t, m_nCaret, nNewCaret);
}

void CGXBCurrencyEdit::DoDelete()
{
    if (IsReadOnly() || !m_hWnd) return;
    const std::u32string t = text();
    const NumberPos p = numberPos(t);
    std::u32string u = t;
    int nDigitsBefore = 0;
    bool bFraction = false;
    if (HasSelection()) {
        int a = 0, b = 0;
        selectionRange(a, b);
        nDigitsBefore = countDigits(t, 0, a);
        u.erase(size_t(a), size_t(b - a));
    } else {
        if (m_nCaret >= int(t.size())) return;
        int i = m_nCaret;
        while (i < int(t.size()) && !IsDigit(t[size_t(i)])) ++i;
        if (i >= int(t.size())) return;
        nDigitsBefore = countDigits(t, 0, i);
        bFraction = takeDigit(u, i, p.nDecimal);
    }
    if (!setEditedText(u)) return;
    const std::u32string now = text();
    int nNewCaret;
    // m_dValue has already been updated through OnSetText, so this tests the result of the edit.
    if (m_dValue == 0) {
        nNewCaret = zeroCaret(now, false);
    } else {
        const int n = nDigitsBefore + (bFraction ? 1 : 0);
        // In the integer part the caret lands on the digit that slid into place: "1,234" with the
        // caret at 2 becomes "134", and the caret lands at 1 before the 3. In the fraction it
        // lands just past the zeroed digit: "12.50" at 3 becomes "12.00" with the caret at 4.
        nNewCaret = bFraction ? indexAfterDigits(now, n, numberPos(now).nEnd) : nextDigitAfter(now, n);
        if (nNewCaret < 0) nNewCaret = numberPos(now).nEnd;
    }
    finishEdit(t, m_nCaret, nNewCaret);
}

void CGXBCurrencyEdit::DoBackspace()
{
    if (IsReadOnly() || !m_hWnd) return;
    if (HasSelection()) {
        DoDelete();
        return;
    }
    const std::u32string t = text();
    const NumberPos p = numberPos(t);
    // Backspace at or before the number's start does nothing; otherwise it takes the nearest digit
    // to the left of the caret.
    if (m_nCaret <= p.nStart) return;
    int i = std::min<int>(m_nCaret, int(t.size())) - 1;
    while (i >= 0 && !IsDigit(t[size_t(i)])) --i;
    if (i < 0) return;
    std::u32string u = t;
    const int nDigitsBefore = countDigits(t, 0, i);
    const bool bInteger = !takeDigit(u, i, p.nDecimal);
    if (!setEditedText(u)) return;
    const std::u32string now = text();
    int nNewCaret;
    // A zeroed fraction digit keeps the caret on it. An integer digit keeps the old caret index
    // unless the integer digits are -1, in which case the caret goes just past the digits that
    // preceded the taken one. For example, "1,234" with the caret at 5 becomes "123" with the
    // caret at 3.
    if (m_dValue == 0)
        nNewCaret = zeroCaret(now, true);
    else if (!bInteger)
        nNewCaret = i;
    else if (m_pFormat->GetIntegerDigits() != -1)
        nNewCaret = m_nCaret;
    else
        nNewCaret = indexAfterDigits(now, nDigitsBefore, numberPos(now).nStart);
    finishEdit(t, m_nCaret, nNewCaret);
}

void CGXBCurrencyEdit::ToggleSign()
{
    if (IsReadOnly() || !m_hWnd) return;
    const std::u32string t = text();
    // A selection that goes beyond the number forces the value negative instead of toggling the
    // sign.
    const bool bWholeBeyond = wholeNumberSelection(t) == 2;
    // The caret keeps its distance from the number's end. If the negative form is "-12.50", a
    // caret at 2 in "12.50" ends at 3, still before the '.'.
    const int nFromEnd = numberPos(t).nEnd - m_nCaret;
    m_bNegative = bWholeBeyond ? true : !m_bNegative;
    CString s;
    m_pFormat->FormatValue(m_dValue, s, m_bNegative);
    SaveUndoState();
    SetWindowTextRaw(s);
    const std::u32string now = text();
    const NumberPos q = numberPos(now);
    // After a forced sign, the selection covers the new number.
    if (bWholeBeyond) {
        m_nSelStart = q.nStart;
        m_nSelEnd = q.nEnd;
        m_nCaret = q.nEnd;
    } else {
        clearSelection();
        m_nCaret = std::clamp(q.nEnd - nFromEnd, 0, int(now.size()));
    }
    updateCaretPos();
    if (m_bRedraw) invalidate();
}

BOOL CGXBCurrencyEdit::ToggleOverwrite()
{
    m_bOverwrite = !m_bOverwrite;
    // Returns the new state, TRUE for overwrite.
    return m_bOverwrite;
}

CString CGXBCurrencyEdit::FilterPasteText(const CString& strText)
{
    // A paste over the whole number keeps separators and signs so that it can parse. Otherwise
    // only ASCII digits remain: "$1,234.50" becomes "123450".
    if (wholeNumberSelection(text())) return strText;
    std::string digits;
    for (const char c : strText.str())
        if (c >= '0' && c <= '9') digits.push_back(c);
    return CString(std::move(digits));
}

void CGXBCurrencyEdit::OnEditClear()
{
    if (IsReadOnly() || !m_hWnd) return;
    if (!HasSelection()) {
        // Without a selection, Clear sets the value to zero through SetValue.
        SetValue(0, TRUE);
        return;
    }
    const std::u32string t = text();
    int a = 0, b = 0;
    selectionRange(a, b);
    std::u32string u = t;
    u.erase(size_t(a), size_t(b - a));
    setEditedText(u);
    clearSelection();
    // The caret moves to the start only when the field has the focus, since there is no caret to
    // place otherwise.
    if (GetFocus() == this) {
        m_nCaret = 0;
        updateCaretPos();
    }
    if (m_bRedraw) invalidate();
}

void CGXBCurrencyEdit::undo()
{
    if (IsReadOnly() || !m_bCanUndo || !m_hWnd) return;
    // Undo swaps the saved and current states, so a second undo redoes.
    const CString strSaved = m_strUndoText;
    const int nSavedCaret = m_nUndoCaret, nSavedStart = m_nUndoSelStart, nSavedEnd = m_nUndoSelEnd;
    const std::u32string before = text();
    // The current state becomes the saved one, so a second undo brings it back.
    const CString strNow = gxb::FromChars(before);
    const int nNowCaret = m_nCaret, nNowStart = HasSelection() ? m_nSelStart : -1,
              nNowEnd = HasSelection() ? m_nSelEnd : 0;
    SendMessage(WM_SETREDRAW, FALSE);
    // Formatting is on for this send, so the saved text is parsed back into the value.
    SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(strSaved.GetString()));
    SendMessage(WM_SETREDRAW, TRUE);
    m_strUndoText = strNow;
    m_nUndoCaret = nNowCaret;
    m_nUndoSelStart = nNowStart;
    m_nUndoSelEnd = nNowEnd;
    m_bCanUndo = TRUE;
    m_nSelStart = nSavedStart;
    m_nSelEnd = nSavedEnd;
    // The saved caret is used only with the focus and when one was recorded.
    if (GetFocus() == this && nSavedCaret >= 0) m_nCaret = clampCaret(text(), nSavedCaret);
    updateCaretPos();
    if (text() != before) {
        notify(EN_UPDATE);
        notify(EN_CHANGE);
    }
    if (m_bRedraw) invalidate();
}

void CGXBCurrencyEdit::SaveUndoState(LPCTSTR lpszText, int nCaret)
{
    if (lpszText)
        m_strUndoText = lpszText;
    else
        m_strUndoText = gxb::FromChars(text());
    // A null text means the current text and -1 means the current caret. No selection is recorded
    // as (-1, 0), the pair SetSel reads as clear.
    m_nUndoCaret = nCaret == -1 ? m_nCaret : nCaret;
    if (HasSelection()) {
        m_nUndoSelStart = m_nSelStart;
        m_nUndoSelEnd = m_nSelEnd;
    } else {
        m_nUndoSelStart = -1;
        m_nUndoSelEnd = 0;
    }
    m_bCanUndo = TRUE;
}

// ---- Selection and caret ----

BOOL CGXBCurrencyEdit::SetSel(int nStart, int nEnd)
{
    const int n = int(text().size());
    // (-1, 0) clears the selection. (0, -1) is kept as the whole-text marker with the caret at the
    // end. Any other out-of-range pair is refused and changes nothing.
    if (nStart == -1 && nEnd == 0) {
        clearSelection();
    } else if (nStart == 0 && nEnd == -1) {
        m_nSelStart = 0;
        m_nSelEnd = -1;
        m_nCaret = n;
    } else {
        if (nStart < 0 || nEnd < 0 || nStart > n || nEnd > n) return FALSE;
        m_nSelStart = nStart;
        m_nSelEnd = nEnd;
        m_nCaret = nEnd;
    }
    updateCaretPos();
    if (m_bRedraw) invalidate();
    return TRUE;
}

void CGXBCurrencyEdit::GetSel(int& nStart, int& nEnd) const
{
    if (!HasSelection()) {
        // Without a selection both ends report the caret.
        nStart = nEnd = m_nCaret;
        return;
    }
    selectionRange(nStart, nEnd);
}

void CGXBCurrencyEdit::moveCaret(int nPos, bool bExtend, bool bNavigation)
{
    const int n = int(text().size());
    const bool bShift = GetKeyState(VK_SHIFT) < 0;
    // A target past either end, such as Left at index 0, only collapses a selection, and only for
    // an unshifted key.
    if (nPos < 0 || nPos > n) {
        if (bNavigation && !bShift) {
            clearSelection();
            invalidate();
        }
        return;
    }
    if (bExtend) {
        // Shift or a mouse drag extends from the caret. The whole-text marker (0, -1) becomes (0,
        // nPos).
        if (bShift || m_bMouseSelecting) {
            if (HasSelection()) {
                m_nSelEnd = nPos;  // (0, -1) becomes (0, nPos)
            } else {
                m_nSelStart = m_nCaret;
                m_nSelEnd = nPos;
            }
        } else {
            clearSelection();
        }
    }
    m_nCaret = nPos;
    updateCaretPos();
    invalidate();
}

void CGXBCurrencyEdit::CreateEditCaret(int nPos)
{
    const MeasureDC m(font());
    // The caret is one border wide and as tall as the font; -1 keeps the current index.
    CreateSolidCaret(GetSystemMetrics(SM_CXBORDER), m.tm.tmHeight);
    if (nPos != -1) {
        m_nCaret = clampCaret(text(), nPos);
        updateCaretPos();
    }
    ShowCaret();
}

void CGXBCurrencyEdit::DestroyEditCaret()
{
    // Losing the caret also drops the selection, so focus loss clears it.
    clearSelection();
    ::DestroyCaret();
}

void CGXBCurrencyEdit::updateCaretPos()
{
    // A caret exists only while focused, and its x comes from the layout's boundary table.
    if (!m_hWnd || GetFocus() != this) return;
    const TextLayout l = layout();
    const size_t i = size_t(std::clamp(m_nCaret, 0, int(l.shown.size())));
    SetCaretPos(CPoint(l.x[i], l.rcText.top));
}

int CGXBCurrencyEdit::charFromPoint(CPoint point) const
{
    const TextLayout l = layout();
    // Returns the boundary nearest the point. With x 10, 18, 26, a point at 15 lies past the first
    // middle (14) but before the second (22), so the answer is 1.
    for (size_t i = 0; i < l.shown.size(); ++i)
        if ((l.x[i] + l.x[i + 1]) / 2 > point.x) return int(i);
    return int(l.shown.size());
}

// ---- Drawing ----

CFont* CGXBCurrencyEdit::font() const
{
    if (m_hFont) return CFont::FromHandle(m_hFont);
    // Without WM_SETFONT, the stock system font is used.
    return CFont::FromHandle(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
}

int CGXBCurrencyEdit::charWidth(CDC& dc, char32_t ch) const
{
    // Widths are cached per character for the current font; OnSetFont empties the cache.
    const auto it = m_widths.find(ch);
    if (it != m_widths.end()) return it->second;
    const CString s = gxb::FromChars(std::u32string(1, ch));
    const int w = dc.GetTextExtent(s).cx;
    m_widths.emplace(ch, w);
    return w;
}

CGXBCurrencyEdit::TextLayout CGXBCurrencyEdit::layout() const
{
    TextLayout l;
    l.shown = text();
    const NumberPos p = numberPos(l.shown);
    l.nDecimal = p.nDecimal;
    // With a decimal line, the separator is shown as a space and the line is drawn in its place.
    if (m_pFormat->GetDecimalLine() && p.nDecimal >= 0) l.shown[size_t(p.nDecimal)] = U' ';

    MeasureDC m(font());
    // x has one more entry than the text, so x[i] is the left edge of character i and the last
    // entry is the right end. Widths 7, 7 and 4 give 0, 7, 14, 18 before the shift by left.
    l.x.resize(l.shown.size() + 1, 0);
    int w = 0;
    for (size_t i = 0; i < l.shown.size(); ++i) {
        l.x[i] = w;
        w += charWidth(m.dc, l.shown[i]);
    }
    l.x[l.shown.size()] = w;

    CRect rc;
    GetClientRect(&rc);
    rc.left += m_nLeftMargin;
    rc.right -= m_nRightMargin;
    const int cxBorder = GetSystemMetrics(SM_CXBORDER);
    int left = rc.left + cxBorder;
    const DWORD align = GetStyle() & kAlignStyles;
    // Centre and right alignment place the text inside the margins; left starts one border in.
    if (align == ES_CENTER)
        left = (rc.left + rc.right) / 2 - w / 2;
    else if (align == ES_RIGHT)
        left = rc.right - w - cxBorder;
    const int top = GetSystemMetrics(SM_CYBORDER);
    l.rcText.SetRect(left, top, left + w, top + m.tm.tmHeight);
    for (int& x : l.x) x += left;
    return l;
}

void CGXBCurrencyEdit::EraseBackground(CDC* pDC, const CRect& rect)
{
    CRect rc = rect;
    // The rectangle is grown by one pixel on each side so the edge pixels are also covered.
    rc.InflateRect(1, 1);
    COLORREF cr = 0;
    // The format's background colour applies only when enabled. Disabled or read-only fields use
    // the button face.
    if (IsWindowEnabled() && m_pFormat->GetBackgroundColor(cr))
        pDC->FillSolidRect(&rc, cr);
    else
        pDC->FillSolidRect(&rc, sysColor((!IsWindowEnabled() || IsReadOnly()) ? COLOR_BTNFACE : COLOR_WINDOW));
}

void CGXBCurrencyEdit::DrawDecimalLine(CDC* pDC, int x, const CRect& rcClient)
{
    CPen pen;
    // A read-only field draws the line in the shadow colour rather than the format's.
    pen.CreatePen(PS_SOLID, 1, IsReadOnly() ? sysColor(COLOR_BTNSHADOW) : m_pFormat->GetDecimalLineColor());
    CDCStateGuard guard(pDC);
    guard.SelectPen(&pen);
    pDC->MoveTo(x, rcClient.top);
    pDC->LineTo(x, rcClient.bottom);
}

void CGXBCurrencyEdit::OnPaint()
{
    CPaintDC dcPaint(this);
    // The paint DC is still made when redraw is off, so the update region is validated.
    if (!m_bRedraw) return;
    CRect rcClient;
    GetClientRect(&rcClient);
    CDC dcMem;
    CBitmap bmp;
    CDC* pDC = &dcPaint;
    // Declared after dcMem and bmp, the guard is destroyed first, so the bitmap is deselected
    // before either of them goes.
    CDCStateGuard buffer(&dcMem);
    // If the memory DC or bitmap fails, drawing goes straight to the screen. The 1-pixel minimum
    // avoids a zero-size bitmap.
    if (dcMem.CreateCompatibleDC(&dcPaint) &&
        bmp.CreateCompatibleBitmap(&dcPaint, std::max(1, rcClient.Width()), std::max(1, rcClient.Height()))) {
        buffer.SelectBitmap(&bmp);
        pDC = &dcMem;
    }
    EraseBackground(pDC, rcClient);

    const bool bEnabled = IsWindowEnabled() != FALSE;
    COLORREF crText = sysColor(COLOR_WINDOWTEXT);
    if (bEnabled) {
        COLORREF cr = 0;
        // A text colour from the format, chosen by the value's sign, overrides the window text
        // colour.
        if (GetValue() >= 0 ? m_pFormat->GetPositiveTextColor(cr) : m_pFormat->GetNegativeTextColor(cr)) crText = cr;
    } else {
        crText = sysColor(GetExStyle() ? COLOR_BTNSHADOW : COLOR_GRAYTEXT);
    }

    const TextLayout l = layout();
    {
        CDCStateGuard guard(pDC);
        guard.SelectFont(font());
        guard.SetTextColor(crText);
        guard.SetBkMode(TRANSPARENT);
        if (m_pFormat->GetDecimalLine() && l.nDecimal >= 0) {
            MeasureDC m(font());
            // The line runs through the middle of the space that replaced the separator.
            DrawDecimalLine(pDC, l.x[size_t(l.nDecimal)] + charWidth(m.dc, U' ') / 2, rcClient);
        }
        auto draw = [&](int a, int b) {
            if (b > a) {
                const CString part = gxb::FromChars(l.shown.substr(size_t(a), size_t(b - a)));
                pDC->TextOut(l.x[size_t(a)], l.rcText.top, part);
            }
        };
        const int n = int(l.shown.size());
        // The selected part is drawn last, on a highlight fill and in the highlight text colour.
        if (!HasSelection()) {
            draw(0, n);
        } else {
            int a = 0, b = 0;
            selectionRange(a, b);
            draw(0, a);
            draw(b, n);
            const CRect rcSel(l.x[size_t(a)], l.rcText.top, l.x[size_t(b)], l.rcText.bottom);
            pDC->FillSolidRect(&rcSel, sysColor(COLOR_HIGHLIGHT));
            guard.SetTextColor(sysColor(COLOR_HIGHLIGHTTEXT));
            draw(a, b);
        }
    }
    if (pDC == &dcMem) dcPaint.BitBlt(0, 0, rcClient.Width(), rcClient.Height(), &dcMem, 0, 0, SRCCOPY);
}

// OnPaint covers the whole client area itself, so erasing is skipped.
BOOL CGXBCurrencyEdit::OnEraseBkgnd(CDC*) { return TRUE; }

void CGXBCurrencyEdit::invalidate()
{
    if (m_hWnd) Invalidate(FALSE);
}

void CGXBCurrencyEdit::notify(UINT nCode)
{
    // The parent gets WM_COMMAND with the control id and code, the same form edit controls use.
    if (CWnd* pParent = GetParent(); pParent && m_hWnd)
        pParent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), nCode), reinterpret_cast<LPARAM>(m_hWnd));
}

// ---- Messages ----

void CGXBCurrencyEdit::OnSetFocus(CWnd* pOldWnd)
{
    CGXBDropEdit::OnSetFocus(pOldWnd);
    CreateEditCaret(m_nCaret);
    // Focus selects the whole text.
    SetSel(0, -1);
    notify(EN_SETFOCUS);
}

void CGXBCurrencyEdit::OnKillFocus(CWnd* pNewWnd)
{
    CGXBDropEdit::OnKillFocus(pNewWnd);
    DestroyEditCaret();
    invalidate();
    notify(EN_KILLFOCUS);
}

// Tab and Enter are left to the dialog.
UINT CGXBCurrencyEdit::OnGetDlgCode() { return DLGC_WANTARROWS | DLGC_WANTCHARS; }

void CGXBCurrencyEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    const bool bCtrl = GetKeyState(VK_CONTROL) < 0;
    const bool bShift = GetKeyState(VK_SHIFT) < 0;
    const int n = int(text().size());
    switch (nChar) {
    case VK_BACK: DoBackspace(); break;
    case VK_END: moveCaret(n, true, true); break;
    case VK_HOME: moveCaret(0, true, true); break;
    case VK_LEFT: moveCaret(m_nCaret - 1, true, true); break;
    case VK_RIGHT: moveCaret(m_nCaret + 1, true, true); break;
    // Clipboard commands are posted, so they run after this key handler has finished.
    case VK_INSERT:
        if (bCtrl)
            PostMessage(WM_COPY);
        else if (bShift)
            PostMessage(WM_PASTE);
        else
            ToggleOverwrite();
        break;
    case VK_DELETE:
        if (bShift)
            PostMessage(WM_CUT);
        else
            DoDelete();
        break;
    case 'C':
        if (bCtrl) PostMessage(WM_COPY);
        break;
    case 'V':
        if (bCtrl) PostMessage(WM_PASTE);
        break;
    case 'X':
        if (bCtrl) PostMessage(WM_CUT);
        break;
    case 'Z':
        if (bCtrl) PostMessage(WM_UNDO);
        break;
    case VK_F2:
        // The calculator key works only when a drop button bitmap is set.
        if (GetButtonBitmap()) ShowCalculator();
        break;
    default: break;
    }
    // A handler may have destroyed the window, so the base class is called only when it still
    // exists.
    if (m_hWnd) CGXBDropEdit::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CGXBCurrencyEdit::OnChar(UINT nChar, UINT, UINT)
{
    const UINT dec = m_pFormat->GetDecimalSeparator();
    // The decimal key does not insert anything; it moves the caret to the first fraction place, or
    // to the number's end.
    if (nChar == (dec ? dec : UINT(' ')) && !IsReadOnly()) {
        const std::u32string t = text();
        const NumberPos p = numberPos(t);
        clearSelection();
        m_nCaret = p.nDecimal >= 0 ? p.nDecimal + 1 : p.nEnd;
        updateCaretPos();
        invalidate();
    } else if (nChar == '-') {
        ToggleSign();
    } else if (nChar >= '0' && nChar <= '9') {
        // Only digits are typed; every other character is ignored here.
        InsertText(gxb::FromChar(nChar));
    }
}

void CGXBCurrencyEdit::OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // Shift+F10 opens the context menu at the centre; Alt+Backspace undoes.
    if (nChar == VK_F10 && GetKeyState(VK_SHIFT) < 0) {
        CRect rc;
        GetClientRect(&rc);
        PostMessage(WM_RBUTTONUP, 0, MAKELPARAM(rc.CenterPoint().x, rc.CenterPoint().y));
    } else if (nChar == VK_BACK) {
        PostMessage(WM_UNDO);
    }
    CGXBDropEdit::OnSysKeyDown(nChar, nRepCnt, nFlags);
}

void CGXBCurrencyEdit::OnLButtonDown(UINT, CPoint point)
{
    // Redraw is off during SetFocus, so the select-all done by OnSetFocus is never painted before
    // the click clears it.
    m_bRedraw = 0;
    SetFocus();
    m_bRedraw = 1;
    // Taking the focus may have destroyed the window.
    if (!m_hWnd) return;
    clearSelection();
    m_nCaret = charFromPoint(point);
    updateCaretPos();
    m_bMouseSelecting = 1;
    SetCapture();
    invalidate();
}

void CGXBCurrencyEdit::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_bMouseSelecting) moveCaret(charFromPoint(point), true, false);
    CGXBDropEdit::OnMouseMove(nFlags, point);
}

void CGXBCurrencyEdit::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_bMouseSelecting) {
        m_bMouseSelecting = 0;
        if (GetCapture() == this) ReleaseCapture();
        if (!HasSelection()) {
            const NumberPos p = numberPos(text());
            // A plain click outside the number selects the whole text.
            if (m_nCaret < p.nStart || m_nCaret > p.nEnd) SetSel(0, -1);
        }
    }
    CGXBDropEdit::OnLButtonUp(nFlags, point);
}

void CGXBCurrencyEdit::OnLButtonDblClk(UINT, CPoint) { SetSel(0, -1); }

void CGXBCurrencyEdit::OnRButtonUp(UINT, CPoint point)
{
    CMenu* pMenu = CreateContextMenu();
    if (!pMenu) return;
    ClientToScreen(&point);
    // The menu's commands reach the ID_EDIT_ handlers above; the menu is destroyed once tracking
    // returns.
    pMenu->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, point.x, point.y, this);
    DestroyContextMenu(pMenu);
}

CMenu* CGXBCurrencyEdit::CreateContextMenu()
{
    // The caller owns the returned menu and frees it with DestroyContextMenu.
    auto pMenu = std::make_unique<CMenu>();
    if (!pMenu->CreatePopupMenu()) return nullptr;
    const bool bReadOnly = IsReadOnly() != FALSE;
    const bool bEmpty = text().empty();
    const bool bSel = HasSelection();
    CString strClip;
    double d = 0;
    bool bNeg = false;
    // Paste is enabled only when the clipboard text, unfiltered, parses as a value.
    const bool bPaste = !bReadOnly && clipboardText(strClip) && m_pFormat->ParseValue(strClip, d, bNeg);
    auto item = [&](UINT nID, LPCTSTR text, bool bEnabled) {
        pMenu->AppendMenu(MF_STRING | (bEnabled ? MF_ENABLED : MF_GRAYED), nID, text);
    };
    item(ID_EDIT_UNDO, "&Undo\tCtrl+Z", m_bCanUndo && !bReadOnly);
    pMenu->AppendMenu(MF_SEPARATOR);
    item(ID_EDIT_CUT, "Cu&t\tCtrl+X", !bEmpty && bSel && !bReadOnly);
    item(ID_EDIT_COPY, "&Copy\tCtrl+C", !bEmpty && bSel);
    item(ID_EDIT_PASTE, "&Paste\tCtrl+V", bPaste);
    item(ID_EDIT_CLEAR, "&Delete\tDelete", !bEmpty && bSel && !bReadOnly);
    pMenu->AppendMenu(MF_SEPARATOR);
    item(ID_EDIT_SELECT_ALL, "Select &All", !bEmpty);
    return pMenu.release();
}

void CGXBCurrencyEdit::DestroyContextMenu(CMenu* pMenu)
{
    if (pMenu) pMenu->DestroyMenu();
    delete pMenu;
}

LRESULT CGXBCurrencyEdit::OnSetFont(WPARAM wParam, LPARAM lParam)
{
    m_hFont = reinterpret_cast<HFONT>(wParam);
    m_widths.clear();
    // The low word of lParam is the redraw flag of WM_SETFONT.
    if (LOWORD(lParam) && m_bRedraw) invalidate();
    return 0;
}

LRESULT CGXBCurrencyEdit::OnGetFont(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(m_hFont); }

LRESULT CGXBCurrencyEdit::OnSetRedraw(WPARAM wParam, LPARAM)
{
    m_bRedraw = wParam ? 1 : 0;
    return 0;
}

LRESULT CGXBCurrencyEdit::OnGetSelMsg(WPARAM wParam, LPARAM lParam)
{
    int a = 0, b = 0;
    GetSel(a, b);
    if (wParam) *reinterpret_cast<DWORD*>(wParam) = DWORD(a);
    if (lParam) *reinterpret_cast<DWORD*>(lParam) = DWORD(b);
    // Positions past 16 bits cannot fit the packed result, so -1 is returned while the pointers
    // still receive them.
    if (a >= 65535 || b >= 65535) return -1;
    return MAKELRESULT(a, b);
}

// (-1, 0) and (0, -1) keep their EM_SETSEL meanings through SetSel.
LRESULT CGXBCurrencyEdit::OnSetSelMsg(WPARAM wParam, LPARAM lParam) { return SetSel(int(wParam), int(lParam)); }

void CGXBCurrencyEdit::SetAlignment(int nAlign)
{
    // 1 centres, 2 aligns right, and anything else aligns left.
    const DWORD style = nAlign == 1 ? ES_CENTER : nAlign == 2 ? ES_RIGHT : ES_LEFT;
    ModifyStyle(kAlignStyles, style);
    invalidate();
}

// Without a window the field is never read-only.
BOOL CGXBCurrencyEdit::IsReadOnly() const { return m_hWnd && (GetStyle() & ES_READONLY) != 0; }

void CGXBCurrencyEdit::SetReadOnly(BOOL bReadOnly)
{
    if (!m_hWnd || (IsReadOnly() != FALSE) == (bReadOnly != FALSE)) return;
    ModifyStyle(bReadOnly ? 0 : ES_READONLY, bReadOnly ? ES_READONLY : 0);
    invalidate();
}

LRESULT CGXBCurrencyEdit::OnSetReadOnlyMsg(WPARAM wParam, LPARAM)
{
    SetReadOnly(BOOL(wParam));
    return 1;
}

LRESULT CGXBCurrencyEdit::OnUndoMsg(WPARAM, LPARAM)
{
    undo();
    return TRUE;
}

void CGXBCurrencyEdit::OnEditUndo() { undo(); }

LRESULT CGXBCurrencyEdit::OnCanUndo(WPARAM, LPARAM) { return m_bCanUndo; }

LRESULT CGXBCurrencyEdit::OnEmptyUndoBuffer(WPARAM, LPARAM)
{
    m_bCanUndo = FALSE;
    return 0;
}

LRESULT CGXBCurrencyEdit::OnSetMargins(WPARAM wParam, LPARAM lParam)
{
    if (wParam == EC_USEFONTINFO) {
        const MeasureDC m(font());
        // EC_USEFONTINFO sets both margins to the font's average character width.
        m_nLeftMargin = m_nRightMargin = m.tm.tmAveCharWidth;
    } else {
        if (wParam & EC_LEFTMARGIN) m_nLeftMargin = LOWORD(lParam);
        if (wParam & EC_RIGHTMARGIN) m_nRightMargin = HIWORD(lParam);
    }
    invalidate();
    return 0;
}

// ---- Clipboard ----

bool CGXBCurrencyEdit::copySelection()
{
    if (!HasSelection()) return false;
    int a = 0, b = 0;
    selectionRange(a, b);
    const CString s = gxb::FromChars(text().substr(size_t(a), size_t(b - a)));
    // The block has one extra byte, which zero-initialisation leaves as the terminator for
    // CF_TEXT.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, SIZE_T(s.GetLength()) + 1);
    if (!h) return false;
    if (void* p = GlobalLock(h)) {
        std::memcpy(p, s.GetString(), size_t(s.GetLength()));
        GlobalUnlock(h);
    }
    if (!OpenClipboard(nullptr)) {
        GlobalFree(h);
        return false;
    }
    if (!EmptyClipboard()) {
        GlobalFree(h);
        CloseClipboard();
        return false;
    }
    // On success the clipboard owns the block; every failure frees it here.
    const bool ok = SetClipboardData(CF_TEXT, h) != nullptr;
    if (!ok) GlobalFree(h);
    CloseClipboard();
    return ok;
}

bool CGXBCurrencyEdit::clipboardText(CString& strText) const
{
    if (!IsClipboardFormatAvailable(CF_TEXT) || !OpenClipboard(nullptr)) return false;
    bool ok = false;
    if (HGLOBAL h = GetClipboardData(CF_TEXT)) {
        const SIZE_T n = GlobalSize(h);
        if (const char* p = static_cast<const char*>(GlobalLock(h))) {
            // The block need not end in a zero: read no further than it reaches.
            const void* z = std::memchr(p, 0, n);
            strText = CString(std::string(p, z ? static_cast<const char*>(z) - p : n));
            GlobalUnlock(h);
            ok = true;
        }
    }
    CloseClipboard();
    return ok;
}

void CGXBCurrencyEdit::OnEditCopy() { copySelection(); }

void CGXBCurrencyEdit::OnEditCut()
{
    if (IsReadOnly() || (!HasSelection())) return;
    // Delete happens only after the copy has succeeded.
    if (copySelection()) DoDelete();
}

void CGXBCurrencyEdit::OnEditPaste()
{
    CString s;
    if (IsReadOnly() || !clipboardText(s)) return;
    InsertText(FilterPasteText(s));
}

void CGXBCurrencyEdit::OnEditSelectAll() { SetSel(0, -1); }

LRESULT CGXBCurrencyEdit::OnCutMsg(WPARAM, LPARAM)
{
    OnEditCut();
    return 0;
}

LRESULT CGXBCurrencyEdit::OnCopyMsg(WPARAM, LPARAM)
{
    OnEditCopy();
    return 0;
}

LRESULT CGXBCurrencyEdit::OnPasteMsg(WPARAM, LPARAM)
{
    OnEditPaste();
    return 0;
}

// ---- Calculator ----

void CGXBCurrencyEdit::NotifyDropDown() { ShowCalculator(); }

CGXBPopupCalculator* CGXBCurrencyEdit::NewCalculator() { return new CGXBPopupCalculator; }

BOOL CGXBCurrencyEdit::ShowCalculator()
{
    if (m_pCalculator || !m_hWnd) return FALSE;
    // A focus change that reaches the grid while the calculator is open must not end the cell's
    // editing: the flag holds until the calculator's window is gone.
    const BOOL bOldPopup = GetGridPopupActive();
    SetGridPopupActive(TRUE);
    CGXBPopupCalculator* p = NewCalculator();
    if (!p) {
        SetGridPopupActive(bOldPopup);
        return FALSE;
    }
    // The flag is shared with the handler, so this code can tell whether the calculator closed,
    // even during Create.
    auto gone = std::make_shared<bool>(false);
    p->SetClosedHandler([this, bOldPopup, gone] {
        *gone = true;
        m_pCalculator = nullptr;
        SetGridPopupActive(bOldPopup);
    });
    // The result comes back with the Format's separator, so that it reads back as it was meant.
    const UINT dec = m_pFormat->GetDecimalSeparator();
    p->SetDecimalSeparator(gxb::FromChar(dec ? dec : UINT(' ')));
    p->SetValue(GetValue());
    p->SetTarget(this);
    p->SetAutoDelete(TRUE);
    m_pCalculator = p;
    CRect rc;
    GetWindowRect(&rc);
    if (!p->Create(WS_VISIBLE | GXBCS_RAISEDFRAME | GXBCS_NOTIFYONEQUALS, rc, this)) {
        if (!*gone) {
            // No window was ever made: the object is still ours.
            m_pCalculator = nullptr;
            p->SetClosedHandler(nullptr);
            delete p;
            SetGridPopupActive(bOldPopup);
        }
        return FALSE;
    }
    // A calculator that closed during Create counts as not shown.
    return *gone ? FALSE : TRUE;
}

LRESULT CGXBCurrencyEdit::OnCalculatorResult(WPARAM, LPARAM lParam)
{
    if (IsReadOnly() || !lParam) return 0;
    const CString strResult(reinterpret_cast<LPCTSTR>(lParam));
    // The whole-text marker makes InsertText replace everything and lets FilterPasteText pass the
    // result unfiltered.
    m_nSelStart = 0;
    m_nSelEnd = -1;
    InsertText(FilterPasteText(strResult));
    return 1;
}
