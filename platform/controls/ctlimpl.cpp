// Shared machinery of the control window procedures and their registration.

#include "platform/controls/ctlimpl.h"

#include "platform/base/textcase.h"
#include "platform/base/utf8.h"
#include "platform/gdi/dcguard.h"
#include "platform/sys/globalmem.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace pvctl {

// The controls speak to the process's one clipboard, the same one the grid's formats and the
// desktop's text clipboard go through.
bool ClipboardPut(HWND owner, const std::vector<ClipFormat>& formats)
{
    // Every format is stored in its own moveable block, and the clipboard is emptied first, so
    // earlier contents never mix with the new ones. A block that cannot be allocated or locked is
    // skipped and makes the answer false, but the other formats are still stored.
    if (!OpenClipboard(owner)) return false;
    EmptyClipboard();
    bool ok = true;
    for (const ClipFormat& f : formats) {
        // One byte beyond the data holds the closing zero, so "abc" takes a block of 4 bytes.
        HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, f.data.size() + 1);
        char* p = mem ? static_cast<char*>(GlobalLock(mem)) : nullptr;
        if (!p) {
            if (mem) GlobalFree(mem);
            ok = false;
            continue;
        }
        memcpy(p, f.data.data(), f.data.size());
        p[f.data.size()] = 0;
        GlobalUnlock(mem);
        // On success the clipboard owns the block, so it is freed here only when the handover
        // fails.
        if (!SetClipboardData(f.format, mem)) {
            GlobalFree(mem);
            ok = false;
        }
    }
    CloseClipboard();
    return ok;
}

// Any failure to store the text is ignored.
void ClipboardSetText(HWND owner, const std::string& s) { ClipboardPut(owner, {{CF_TEXT, s}}); }

bool ClipboardGet(HWND owner, UINT format, std::string* out)
{
    // Cleared first, so every failure leaves out empty.
    out->clear();
    if (!OpenClipboard(owner)) return false;
    bool found = false;
    if (HGLOBAL mem = GetClipboardData(format)) {
        SIZE_T n = GlobalSize(mem);
        if (const char* p = static_cast<const char*>(GlobalLock(mem))) {
            // The block's size bounds the read: a foreign block need not end in a zero.
            out->assign(p, strnlen(p, n));
            GlobalUnlock(mem);
            found = true;
        }
    }
    CloseClipboard();
    return found;
}

// False both when no text block exists and when the block holds an empty string.
bool ClipboardGetText(HWND owner, std::string* out) { return ClipboardGet(owner, CF_TEXT, out) && !out->empty(); }

// The map of windows to their control objects, built on first use and shared by Lookup, Attach and
// Dispatch.
static std::unordered_map<HWND, Control*>& table()
{
    static std::unordered_map<HWND, Control*> t;
    return t;
}

Control* Lookup(HWND h)
{
    auto it = table().find(h);
    return it == table().end() ? nullptr : it->second;
}

// A second Attach for the same window replaces the earlier object.
void Attach(HWND h, Control* c) { table()[h] = c; }

// The window system clips every window by all the siblings above it, so a group box created
// before the controls it frames would hide them. Group boxes therefore go below their siblings
// whenever a control joins them.
static void lowerGroupBoxes(HWND h)
{
    HWND parent = GetParent(h);
    // Only child windows have siblings to sort.
    if (!parent || !(GetWindowLong(h, GWL_STYLE) & WS_CHILD)) return;
    std::vector<HWND> boxes;
    // The boxes are collected before any is moved, because moving a window to the bottom changes
    // the GW_HWNDNEXT order this walk follows.
    for (HWND s = GetWindow(parent, GW_CHILD); s; s = GetWindow(s, GW_HWNDNEXT))
        if (Control* c = Lookup(s); c && c->staysAtBottom()) boxes.push_back(s);
    for (HWND b : boxes)
        SetWindowPos(b, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
}

LRESULT Dispatch(HWND h, UINT msg, WPARAM wp, LPARAM lp, Control* (*make)(HWND, const CREATESTRUCT*))
{
    // The object is made on WM_NCCREATE; answering FALSE makes the window's creation fail.
    if (msg == WM_NCCREATE && !Lookup(h)) {
        Control* c = make(h, reinterpret_cast<const CREATESTRUCT*>(lp));
        if (!c) return FALSE;
        Attach(h, c);
    }
    Control* c = Lookup(h);
    // Messages that arrive before WM_NCCREATE, or after the object is gone, get the default
    // answer.
    if (!c) return DefWindowProc(h, msg, wp, lp);
    // The entry is erased first so that no later message reaches the object. The object is deleted
    // here only when no other message of this window is still running; otherwise the outer
    // Dispatch deletes it.
    if (msg == WM_NCDESTROY) {
        table().erase(h);
        c->dead = true;
        LRESULT r = c->proc(msg, wp, lp);
        if (c->depth == 0) delete c;
        return r;
    }
    // depth counts the messages of this window now running, nested ones included.
    ++c->depth;
    LRESULT r = c->proc(msg, wp, lp);
    // For example, a handler at depth 1 that destroys its window sees WM_NCDESTROY only set dead;
    // when it returns, depth drops to 0 and the object is deleted here.
    bool gone = --c->depth == 0 && c->dead;
    if (gone)
        delete c;
    else if (msg == WM_CREATE && r != -1)
        lowerGroupBoxes(h);
    return r;
}

void RegisterControlClass(LPCTSTR name, WNDPROC proc, UINT classStyle, LPCTSTR cursor)
{
    WNDCLASS wc{};
    wc.style = classStyle;
    wc.lpfnWndProc = proc;
    wc.hCursor = LoadCursor(nullptr, cursor);
    wc.lpszClassName = name;
    RegisterClass(&wc);
}

HFONT Control::currentFont() const { return font ? font : DefaultFont(); }

void Control::setStyleBits(DWORD mask, DWORD bits)
{
    // For example, with mask 0x3, bits 0x1 and style 0x6, the new style is (0x6 & ~0x3) | (0x1 &
    // 0x3) = 0x5.
    SetWindowLong(h, GWL_STYLE, LONG_PTR((style() & ~mask) | (bits & mask)));
}

void Control::stopTracking()
{
    // Capture is released only when this control took it.
    if (!tracking) return;
    tracking = false;
    ReleaseCapture();
}

LRESULT Control::byDefault(UINT msg, WPARAM wp, LPARAM lp)
{
    if (LRESULT r; PaintMessage(*this, msg, wp, &r, hidesCaretToPaint())) return r;
    // The stored font is answered, so a control that was never given a font answers null, not
    // DefaultFont.
    if (msg == WM_GETFONT) return reinterpret_cast<LRESULT>(font);
    return DefWindowProc(h, msg, wp, lp);
}

void Control::onSetLabelFont(UINT, WPARAM wp, LPARAM lp)
{
    font = reinterpret_cast<HFONT>(wp);
    // A nonzero lp asks for the control to be redrawn.
    if (lp) InvalidateRect(h, nullptr, TRUE);
}

LRESULT Control::onSetLabelText(UINT msg, WPARAM wp, LPARAM lp)
{
    LRESULT r = DefWindowProc(h, msg, wp, lp);
    InvalidateRect(h, nullptr, TRUE);
    return r;
}

void Control::selectLabelFont(CDC& dc) const
{
    dc.SelectObject(reinterpret_cast<HGDIOBJ>(currentFont()));
    dc.SetBkMode(TRANSPARENT);
}

RECT Control::clientRect() const
{
    RECT rc;
    GetClientRect(h, &rc);
    return rc;
}

LRESULT Control::onSetIBeam(UINT msg, WPARAM wp, LPARAM lp)
{
    // Outside the client area the default cursor applies.
    if (LOWORD(lp) != HTCLIENT) return DefWindowProc(h, msg, wp, lp);
    SetCursor(LoadCursor(nullptr, IDC_IBEAM));
    return TRUE;
}

int ScrollTarget(WPARAM wp, int first, int page, int last)
{
    switch (LOWORD(wp)) {
    case SB_LINEUP: return first - 1;
    case SB_LINEDOWN: return first + 1;
    case SB_PAGEUP: return first - page;
    case SB_PAGEDOWN: return first + page;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: return HIWORD(wp);
    case SB_TOP: return 0;
    case SB_BOTTOM: return last;
    default: return first;
    }
}

LRESULT CopyText(const std::string& text, WPARAM wp, LPARAM lp)
{
    char* buf = reinterpret_cast<char*>(lp);
    // A missing buffer or a size of zero or less writes nothing and answers 0.
    if (!buf || int(wp) <= 0) return 0;
    // One byte is kept for the zero, and a cut inside a character backs off to its lead byte. For
    // example, "aé" (3 bytes) with wp 3 gives n 2, which is a continuation byte, so only "a" is
    // copied and 1 is answered.
    size_t n = std::min(text.size(), size_t(wp) - 1);
    while (n > 0 && n < text.size() && PvIsUtf8Cont(text[n])) --n;
    memcpy(buf, text.data(), n);
    buf[n] = 0;
    return LRESULT(n);
}

LRESULT AnswerSel(int a, int b, WPARAM wp, LPARAM lp)
{
    // The pointers are filled even when the range also fits the packed answer.
    if (wp) *reinterpret_cast<DWORD*>(wp) = DWORD(a);
    if (lp) *reinterpret_cast<DWORD*>(lp) = DWORD(b);
    // The packed answer holds 16-bit positions: -1 tells the caller to use the pointers.
    if (a > 0xFFFF || b > 0xFFFF) return -1;
    // The start goes in the low word and the end in the high word.
    return MAKELONG(a, b);
}

HFONT DefaultFont() { return reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

CDC& MeasureDC(HFONT font)
{
    // One DC is made on first use and kept for the whole process. Each call selects its font into
    // it, replacing the font a previous caller selected.
    static CDC* dc = [] {
        auto* d = new CDC;
        d->CreateCompatibleDC(nullptr);
        return d;
    }();
    dc->SelectObject(reinterpret_cast<HGDIOBJ>(font ? font : DefaultFont()));
    return *dc;
}

void NotifyParent(HWND h, int code)
{
    HWND parent = GetParent(h);
    if (!parent) return;
    // The control's id goes in the low word and the notification code in the high word.
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetWindowLong(h, GWL_ID), code), reinterpret_cast<LPARAM>(h));
}

LRESULT NotifyParentNM(HWND h, NMHDR* nm, UINT code)
{
    HWND parent = GetParent(h);
    // The header is filled even when there is no parent, in which case the answer is 0.
    nm->hwndFrom = h;
    nm->idFrom = UINT_PTR(GetWindowLong(h, GWL_ID));
    nm->code = code;
    if (!parent) return 0;
    return SendMessage(parent, WM_NOTIFY, nm->idFrom, reinterpret_cast<LPARAM>(nm));
}

HBRUSH ParentCtlColor(HWND h, HDC hdc, UINT msg)
{
    HWND parent = GetParent(h);
    LRESULT r = parent ? SendMessage(parent, msg, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(h))
                       : DefWindowProc(h, msg, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(h));
    // A zero answer from the parent falls back to the default brush.
    if (!r) r = DefWindowProc(h, msg, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(h));
    return reinterpret_cast<HBRUSH>(r);
}

void FillCtlBackground(HWND h, HDC hdc, const RECT& rc, HBRUSH br)
{
    CDC* dc = CDC::FromHandle(hdc);
    if (!br || !dc) return;
    LOGBRUSH lb{};
    const CBrush* brush = CBrush::FromHandle(br);
    // Any brush that is not hollow, or whose style cannot be read, simply fills rc.
    if (!brush || !brush->GetLogBrush(&lb) || lb.lbStyle != BS_NULL) {
        dc->FillRect(&rc, CBrush::FromHandle(br));
        return;
    }
    HWND parent = GetParent(h);
    if (!parent) return;
    POINT at{0, 0};
    MapWindowPoints(h, parent, &at, 1);
    CDCClipGuard state(dc);
    dc->IntersectClipRect(&rc);
    // For example, with the control at (10,20) in the parent, the parent's point (10,20) lands on
    // the control's (0,0).
    dc->OffsetViewportOrg(-at.x, -at.y);
    SendMessage(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(hdc), PRF_CLIENT);
}

bool BeginsWithNoCase(const std::string& text, const std::string& prefix)
{
    return PvCollatePrefixNoCase(text, prefix) == 0;
}

int NextChar(const std::string& s, int i)
{
    int n = int(s.size());
    // At or past the end, the answer is the end.
    if (i >= n) return n;
    ++i;
    while (i < n && PvIsUtf8Cont(s[size_t(i)])) ++i;
    return i;
}

int PrevChar(const std::string& s, int i)
{
    if (i <= 0) return 0;
    --i;
    while (i > 0 && PvIsUtf8Cont(s[size_t(i)])) --i;
    return i;
}

int CountChars(const char* p, size_t n) { return PvUtf8CharCount(p, n); }

int ByteOfChar(const std::string& s, int chars)
{
    int i = 0, n = int(s.size());
    // For example, with "aéb" and chars 2, i goes 0, 1, 3.
    while (chars > 0 && i < n) {
        i = NextChar(s, i);
        --chars;
    }
    return i;
}

}  // namespace pvctl

void PvRegisterStandardControls()
{
    // A class deleted by a test's reset would come back on the next call: check each time.
    WNDCLASS wc{};
    // The edit class stands for the whole set: if it is registered, nothing more is registered.
    if (GetClassInfo(nullptr, WC_EDIT, &wc)) return;
    pvctl::RegisterStatic();
    pvctl::RegisterButton();
    pvctl::RegisterEdit();
    pvctl::RegisterListBox();
    pvctl::RegisterComboBox();
    pvctl::RegisterTreeView();
    pvctl::RegisterProgress();
    pvctl::RegisterRichEdit();
}
