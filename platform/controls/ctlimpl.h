#pragma once
// Shared machinery of the control window procedures. Internal to platform/controls.

#include "platform/base/utf8.h"
#include "platform/win/ctldefs.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/system.h"
#include "platform/win/pvwin.h"

#include <memory>
#include <string>
#include <vector>

namespace pvctl {

// The state of one control window. It lives from WM_NCCREATE to WM_NCDESTROY; a window destroyed
// while one of its own messages is running is freed when that message returns.
struct Control {
    explicit Control(HWND hWnd) : h(hWnd) {}
    virtual ~Control() = default;
    virtual LRESULT proc(UINT msg, WPARAM wp, LPARAM lp) = 0;

    HWND h;
    HFONT font = nullptr;
    int depth = 0;
    bool dead = false;
    bool tracking = false;  // the mouse is captured while a button is held

    DWORD style() const { return DWORD(GetWindowLong(h, GWL_STYLE)); }
    UINT id() const { return UINT(GetWindowLong(h, GWL_ID)); }
    HFONT currentFont() const;
    // Writes the style bits under mask, the others kept, in one change.
    void setStyleBits(DWORD mask, DWORD bits);
    void stopTracking();
    // Group boxes: kept below their siblings (see Dispatch).
    virtual bool staysAtBottom() const { return false; }

    // The one default of the message tables: painting through paint() (with the caret hidden
    // meanwhile when hidesCaretToPaint()), the font, then the window system's answer.
    virtual LRESULT byDefault(UINT msg, WPARAM wp, LPARAM lp);
    virtual void paint(HDC) {}
    virtual bool hidesCaretToPaint() const { return false; }
    // Handlers several controls share.
    void onCaptureChanged(UINT, WPARAM, LPARAM) { tracking = false; }
    LRESULT onSetIBeam(UINT msg, WPARAM wp, LPARAM lp);
    void onRedraw(UINT, WPARAM, LPARAM) { InvalidateRect(h, nullptr, TRUE); }
    // The labels' (static text and buttons): what they show changes with their font and text.
    void onSetLabelFont(UINT, WPARAM wp, LPARAM lp);
    LRESULT onSetLabelText(UINT msg, WPARAM wp, LPARAM lp);
    // Readies a label's painting: the control's font, its text drawn over what lies beneath.
    void selectLabelFont(CDC& dc) const;
    RECT clientRect() const;
};

// One row of a control's message table: the message and the method that answers it. A method
// that returns nothing answers 0.
template <class T> struct On {
    using Answer = LRESULT (T::*)(UINT, WPARAM, LPARAM);
    using Act = void (T::*)(UINT, WPARAM, LPARAM);
    constexpr On(UINT m, Answer f) : msg(m), answer(f) {}
    constexpr On(UINT m, Act f) : msg(m), act(f) {}
    UINT msg;
    Answer answer = nullptr;
    Act act = nullptr;
};

// A control whose messages are answered by the rows of T::kMessages, and the rest by byDefault.
template <class T> struct TableControl : Control {
    using Control::Control;
    using Self = T;
    using Row = On<T>;
    LRESULT proc(UINT msg, WPARAM wp, LPARAM lp) final
    {
        T& self = static_cast<T&>(*this);
        for (const On<T>& row : T::kMessages) {
            if (row.msg != msg) continue;
            if (row.answer) return (self.*row.answer)(msg, wp, lp);
            (self.*row.act)(msg, wp, lp);
            return 0;
        }
        return byDefault(msg, wp, lp);
    }
};

// The rows every label (static text, button) shares: a new font or text, and enabling or
// disabling, repaint it.
#define PV_LABEL_ROWS                                                                                                  \
    Row(WM_SETFONT, &Self::onSetLabelFont), Row(WM_SETTEXT, &Self::onSetLabelText), Row(WM_ENABLE, &Self::onRedraw)

// The rows the edit and the rich edit share: the same messages, answered by methods of the same
// names.
#define PV_TEXT_EDIT_ROWS                                                                                              \
    Row(WM_SIZE, &Self::onSize), Row(WM_SETFONT, &Self::onSetFont), Row(WM_SETTEXT, &Self::onSetText),                 \
        Row(WM_GETTEXT, &Self::onGetText), Row(WM_GETTEXTLENGTH, &Self::onGetTextLength),                              \
        Row(WM_GETDLGCODE, &Self::onGetDlgCode), Row(WM_SETFOCUS, &Self::onSetFocus),                                  \
        Row(WM_KILLFOCUS, &Self::onKillFocus), Row(WM_KEYDOWN, &Self::onKeyDown), Row(WM_CHAR, &Self::onChar),         \
        Row(WM_LBUTTONDOWN, &Self::onLButtonDown), Row(WM_MOUSEMOVE, &Self::onMouseMove),                              \
        Row(WM_LBUTTONUP, &Self::onLButtonUp), Row(WM_CAPTURECHANGED, &Self::onCaptureChanged),                        \
        Row(WM_SETCURSOR, &Self::onSetIBeam), Row(WM_VSCROLL, &Self::onVScroll),                                       \
        Row(WM_MOUSEWHEEL, &Self::onMouseWheel), Row(WM_COPY, &Self::onCopy), Row(WM_CUT, &Self::onCut),               \
        Row(WM_PASTE, &Self::onPaste), Row(WM_CLEAR, &Self::onClear), Row(WM_UNDO, &Self::onUndo),                     \
        Row(EM_UNDO, &Self::onUndo), Row(EM_CANUNDO, &Self::onCanUndo),                                                \
        Row(EM_EMPTYUNDOBUFFER, &Self::onEmptyUndoBuffer), Row(EM_GETSEL, &Self::onGetSel),                            \
        Row(EM_SETSEL, &Self::onSetSel), Row(EM_REPLACESEL, &Self::onReplaceSel),                                      \
        Row(EM_GETMODIFY, &Self::onGetModify), Row(EM_SETMODIFY, &Self::onSetModify),                                  \
        Row(EM_LIMITTEXT, &Self::onLimitText), Row(EM_GETLIMITTEXT, &Self::onGetLimitText),                            \
        Row(EM_SETREADONLY, &Self::onSetReadOnly), Row(EM_SETRECT, &Self::onSetRect),                                  \
        Row(EM_SETRECTNP, &Self::onSetRect), Row(EM_GETLINECOUNT, &Self::onGetLineCount),                              \
        Row(EM_GETFIRSTVISIBLELINE, &Self::onFirstVisible), Row(EM_LINEFROMCHAR, &Self::onLineFromChar),               \
        Row(EM_LINEINDEX, &Self::onLineIndex), Row(EM_SCROLL, &Self::onScroll),                                        \
        Row(EM_SCROLLCARET, &Self::onScrollCaret), Row(EM_POSFROMCHAR, &Self::onPosFromChar),                          \
        Row(EM_CHARFROMPOS, &Self::onCharFromPos)

Control* Lookup(HWND h);
void Attach(HWND h, Control* c);
LRESULT Dispatch(HWND h, UINT msg, WPARAM wp, LPARAM lp, Control* (*make)(HWND, const CREATESTRUCT*));

template <class T> LRESULT CtlProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    return Dispatch(h, msg, wp, lp, [](HWND hw, const CREATESTRUCT* cs) -> Control* { return new T(hw, cs); });
}

// Registers a control class: its windows are made by proc, with the given class style and cursor.
void RegisterControlClass(LPCTSTR name, WNDPROC proc, UINT classStyle, LPCTSTR cursor = IDC_ARROW);

// The painting messages of a control that paints all of itself through paint(HDC); hideCaret
// when it shows a caret that its painting would leave stale. False for every other message.
template <class T> bool PaintMessage(T& c, UINT msg, WPARAM wp, LRESULT* result, bool hideCaret = false)
{
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(c.h, &ps);
        if (hideCaret) HideCaret(c.h);
        c.paint(hdc);
        EndPaint(c.h, &ps);
        if (hideCaret) ShowCaret(c.h);
        *result = 0;
        return true;
    }
    case WM_PRINTCLIENT:
        c.paint(reinterpret_cast<HDC>(wp));
        *result = 0;
        return true;
    case WM_ERASEBKGND: *result = 1; return true;
    default: return false;
    }
}

// The first line (or item) that a WM_VSCROLL code asks for, before the caller clamps it.
int ScrollTarget(WPARAM wp, int first, int page, int last);
// WM_GETTEXT's answer from text: as many whole characters as the buffer holds, and a zero.
LRESULT CopyText(const std::string& text, WPARAM wp, LPARAM lp);
// EM_GETSEL's answer: the range through the pointers given, and packed when it fits 16 bits.
LRESULT AnswerSel(int a, int b, WPARAM wp, LPARAM lp);

// WM_COMMAND to the parent (or, for a pop-up list, to its owner given).
void NotifyParent(HWND h, int code);
LRESULT NotifyParentNM(HWND h, NMHDR* nm, UINT code);
// Asks the parent for the control's colours; the answer brush, or the default one.
HBRUSH ParentCtlColor(HWND h, HDC hdc, UINT msg);
// Fills a control's background with the brush its parent answered. The hollow brush means the
// parent's own painting shows through: the parent is asked to paint its client under the
// control first (WM_PRINTCLIENT into the control's DC, moved to the parent's origin).
void FillCtlBackground(HWND h, HDC hdc, const RECT& rc, HBRUSH br);
HFONT DefaultFont();
// The process's clipboard. Text is UTF-8; each block is stored with a closing zero.
struct ClipFormat {
    UINT format;
    std::string data;
};
bool ClipboardPut(HWND owner, const std::vector<ClipFormat>& formats);
void ClipboardSetText(HWND owner, const std::string& s);
bool ClipboardGet(HWND owner, UINT format, std::string* out);
// False when the clipboard holds no text (or only an empty one).
bool ClipboardGetText(HWND owner, std::string* out);
// A DC for measuring text with no window behind it.
CDC& MeasureDC(HFONT font);

// Case-blind, accent-aware "begins with", for finding and type-ahead.
bool BeginsWithNoCase(const std::string& text, const std::string& prefix);

// UTF-8 helpers: whole characters only.
int NextChar(const std::string& s, int i);
int PrevChar(const std::string& s, int i);
// Characters (not continuation bytes) in p[0, n).
int CountChars(const char* p, size_t n);
// The byte offset of character `chars` in s (its end when s is shorter).
int ByteOfChar(const std::string& s, int chars);
// Appends the UTF-8 form of a code point.

inline void rOffset(RECT* r, int dx, int dy)
{
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
}
inline void rInflate(RECT* r, int dx, int dy)
{
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
}
inline bool rHit(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }
inline POINT lpPoint(LPARAM lp) { return POINT{short(LOWORD(lp)), short(HIWORD(lp))}; }

void RegisterStatic();
void RegisterButton();
void RegisterEdit();
void RegisterListBox();
void RegisterComboBox();
void RegisterTreeView();
void RegisterProgress();
void RegisterRichEdit();

}  // namespace pvctl
