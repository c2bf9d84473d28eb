// The framework's message box window: icon, wrapped text and buttons, keyboard and mouse, modal
// over its owner.

#include "platform/ui/msgbox.h"

#include "platform/gdi/gdi.h"
#include "platform/gdi/dcguard.h"
#include "platform/sys/system.h"
#include "platform/ui/afxres.h"
#include "platform/win/pvwin.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Each button is created by buttonsOf and placed by layout. id is what the box returns when the
// button is chosen. A '&' in label marks the mnemonic letter that WM_CHAR matches. rc is in client
// coordinates and is used both to paint the button and to hit-test it.
struct Button {
    int id;
    const char* label;
    CRect rc;
};

// State of one running box, shared by the window procedure and the modal loop through the window's
// user data. focus and pressed are indexes into buttons, and pressed is -1 when no mouse press is
// in progress. done ends the loop and result is the id returned.
struct Box {
    std::string text;
    UINT type = 0;
    std::vector<Button> buttons;
    int focus = 0;
    int pressed = -1;
    int result = 0;
    bool done = false;
    CRect rcText;
    CRect rcIcon;
};

Box* g_box = nullptr;  // boxes may nest: each run keeps its own in a local and swaps this

// Picks the buttons from the MB_TYPEMASK bits, and any other type gets a single OK. The result is
// never empty, which later code relies on when it indexes buttons[focus] and divides by the count.
// OK and Cancel carry no '&', so they are reached with Enter, Space, Escape or Tab rather than by
// a letter.
std::vector<Button> buttonsOf(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK", {}}, {IDCANCEL, "Cancel", {}}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "&Abort", {}}, {IDRETRY, "&Retry", {}}, {IDIGNORE, "&Ignore", {}}};
    case MB_YESNOCANCEL: return {{IDYES, "&Yes", {}}, {IDNO, "&No", {}}, {IDCANCEL, "Cancel", {}}};
    case MB_YESNO: return {{IDYES, "&Yes", {}}, {IDNO, "&No", {}}};
    case MB_RETRYCANCEL: return {{IDRETRY, "&Retry", {}}, {IDCANCEL, "Cancel", {}}};
    default: return {{IDOK, "OK", {}}};
    }
}

HGDIOBJ font() { return GetStockObject(DEFAULT_GUI_FONT); }

// With no icon bits nothing is drawn, and layout reserves no room for an icon. An icon value other
// than hand, question or exclamation falls back to the blue "i".
void drawIcon(CDC& dc, const CRect& r, UINT type)
{
    UINT icon = type & MB_ICONMASK;
    if (!icon) return;
    COLORREF fill = RGB(0, 0, 255);
    const char* glyph = "i";
    if (icon == MB_ICONHAND) {
        fill = RGB(220, 0, 0);
        glyph = "X";
    } else if (icon == MB_ICONQUESTION) {
        fill = RGB(0, 0, 200);
        glyph = "?";
    } else if (icon == MB_ICONEXCLAMATION) {
        fill = RGB(250, 210, 0);
        glyph = "!";
    }
    CBrush brush(fill);
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    // This guard and the text guard below are destroyed in reverse order, so the font is put back
    // before the brush and pen.
    CDCStateGuard shapeGuard(&dc);
    shapeGuard.SelectBrush(&brush);
    shapeGuard.SelectPen(&pen);
    if (icon == MB_ICONEXCLAMATION) {
        POINT tri[] = {{r.left + r.Width() / 2, r.top + 1}, {r.right - 1, r.bottom - 2}, {r.left + 1, r.bottom - 2}};
        dc.Polygon(tri, 3);
    } else {
        dc.Ellipse(r.left, r.top, r.right, r.bottom);
    }
    CFont big;
    // A negative height asks for the character height, two thirds of the box; a 32-pixel icon
    // gives -21.
    big.CreateFont(-(r.Height() * 2 / 3), 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    CDCStateGuard textGuard(&dc);
    textGuard.SelectFont(&big);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(icon == MB_ICONEXCLAMATION ? RGB(0, 0, 0) : RGB(255, 255, 255));
    CRect tr = r;
    // The glyph is moved down a sixth of the box so that it sits in the wider lower part of the
    // triangle.
    if (icon == MB_ICONEXCLAMATION) tr.top += r.Height() / 6;
    dc.DrawText(glyph, 1, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void paint(HWND h)
{
    PAINTSTRUCT ps;
    CDC* pdc = CDC::FromHandle(BeginPaint(h, &ps));
    // The pointer is 0 once Restore has cleared it before destroying the window; the paint is then
    // still validated by BeginPaint and EndPaint, but nothing is drawn.
    Box* b = reinterpret_cast<Box*>(GetWindowLong(h, GWL_USERDATA));
    if (pdc && b) {
        CDC& dc = *pdc;
        CRect rc;
        GetClientRect(h, &rc);
        dc.FillSolidRect(&rc, GetSysColor(COLOR_BTNFACE));
        drawIcon(dc, b->rcIcon, b->type);
        CDCStateGuard guard(&dc);
        guard.SelectFont(CFont::FromHandle(reinterpret_cast<HFONT>(font())));
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
        CRect tr = b->rcText;
        dc.DrawText(b->text.c_str(), int(b->text.size()), &tr, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
        for (size_t i = 0; i < b->buttons.size(); ++i) {
            const Button& bt = b->buttons[i];
            CRect r = bt.rc;
            bool focus = int(i) == b->focus;
            dc.FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
            if (focus) {
                // The focused button gets a black outline, and the raised or sunken edge is drawn
                // one pixel inside it.
                dc.Draw3dRect(&r, RGB(0, 0, 0), RGB(0, 0, 0));
                r.DeflateRect(1, 1);
            }
            dc.DrawEdge(&r, int(i) == b->pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
            CRect t = r;
            // A pressed label is shifted by one pixel so that it looks pushed in.
            if (int(i) == b->pressed) t.OffsetRect(1, 1);
            dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
            dc.DrawText(bt.label, -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            if (focus) {
                CRect f = r;
                f.DeflateRect(3, 3);
                dc.DrawFocusRect(&f);
            }
        }
    }
    EndPaint(h, &ps);
}

int hitButton(Box* b, POINT p)
{
    for (size_t i = 0; i < b->buttons.size(); ++i)
        if (b->buttons[i].rc.PtInRect(p)) return int(i);
    return -1;
}

void finish(Box* b, int id)
{
    b->result = id;
    b->done = true;
}

// Escape and the close box answer IDCANCEL when a Cancel button exists, or the only button's id
// for a single-button box. Otherwise they answer 0, meaning no answer: a Yes/No box cannot be
// dismissed that way.
int cancelId(Box* b)
{
    for (const Button& bt : b->buttons)
        if (bt.id == IDCANCEL) return IDCANCEL;
    return b->buttons.size() == 1 ? b->buttons[0].id : 0;
}

LRESULT proc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    Box* b = reinterpret_cast<Box*>(GetWindowLong(h, GWL_USERDATA));
    switch (msg) {
    case WM_PAINT: paint(h); return 0;
    // paint fills the whole client area itself, so skipping the erase avoids a flash of
    // background.
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
        if (b) {
            POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            // A press outside every button sets pressed to -1 and takes no capture. The later
            // button-up then does nothing.
            b->pressed = hitButton(b, p);
            if (b->pressed >= 0) {
                b->focus = b->pressed;
                // Capture makes the button-up arrive even when the mouse is released outside the
                // box.
                SetCapture(h);
            }
            InvalidateRect(h, nullptr, FALSE);
        }
        return 0;
    case WM_LBUTTONUP:
        if (b && b->pressed >= 0) {
            POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            int i = b->pressed;
            b->pressed = -1;
            ReleaseCapture();
            InvalidateRect(h, nullptr, FALSE);
            // A button is chosen only when the release lands on the same button that was pressed.
            // Dragging off the button cancels the choice.
            if (hitButton(b, p) == i) finish(b, b->buttons[size_t(i)].id);
        }
        return 0;
    case WM_KEYDOWN:
        if (!b) return 0;
        switch (wp) {
        case VK_RETURN:
        case VK_SPACE: finish(b, b->buttons[size_t(b->focus)].id); break;
        case VK_ESCAPE:
            if (int id = cancelId(b)) finish(b, id);
            break;
        case VK_TAB:
        case VK_RIGHT:
        case VK_DOWN:
        case VK_LEFT:
        case VK_UP: {
            bool back = wp == VK_LEFT || wp == VK_UP || (wp == VK_TAB && (GetKeyState(VK_SHIFT) & 0x8000));
            int n = int(b->buttons.size());
            // Adding n-1 steps back one place without going negative: with 3 buttons and focus 0,
            // going back gives (0+2)%3 = 2.
            b->focus = (b->focus + (back ? n - 1 : 1)) % n;
            InvalidateRect(h, nullptr, FALSE);
            break;
        }
        default: break;
        }
        return 0;
    case WM_CHAR:
    case WM_SYSCHAR:
        // Only ASCII characters are compared. The letter after the first '&' of each label is
        // compared without regard to case, so "y" and "Y" both choose &Yes.
        if (b && wp < 0x80) {
            int c = std::tolower(int(wp));
            for (const Button& bt : b->buttons) {
                const char* amp = std::strchr(bt.label, '&');
                if (amp && std::tolower(static_cast<unsigned char>(amp[1])) == c) finish(b, bt.id);
            }
        }
        return 0;
    case WM_CLOSE:
        if (b) {
            // Closing never destroys the window here. It only supplies the cancel answer, and the
            // loop then ends and Restore destroys the window.
            if (int id = cancelId(b)) finish(b, id);
        }
        return 0;
    default: return DefWindowProc(h, msg, wp, lp);
    }
}

void layout(Box& b, HWND owner, CRect* window)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CDCStateGuard guard(&dc);
    guard.SelectFont(CFont::FromHandle(reinterpret_cast<HFONT>(font())));
    // Text wraps at three fifths of the screen width, but at no less than 200 pixels; a 1920-pixel
    // screen gives 1152.
    int maxText = std::max(200, GetSystemMetrics(SM_CXSCREEN) * 3 / 5);
    CRect tr(0, 0, maxText, 0);
    dc.DrawText(b.text.c_str(), int(b.text.size()), &tr, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    const int margin = 12, icon = (b.type & MB_ICONMASK) ? 32 : 0, gap = icon ? 12 : 0;
    int bw = 75, bh = std::max<int>(23, int(tm.tmHeight) + 10), bgap = 8;
    int n = int(b.buttons.size());
    // With three buttons the row is 3*75 + 2*8 = 241 pixels wide. It is centred under the content,
    // which is at least this wide.
    int buttonsWidth = n * bw + (n - 1) * bgap;
    int contentW = std::max<int>(icon + gap + tr.Width(), buttonsWidth);
    int textH = std::max<int>(tr.Height(), icon);
    int cw = contentW + 2 * margin, ch = margin + textH + margin + bh + margin;
    b.rcIcon = CRect(margin, margin, margin + icon, margin + icon);
    // When the text is shorter than the icon, it is centred vertically against the icon.
    b.rcText = CRect(margin + icon + gap, margin + (textH - tr.Height()) / 2, margin + icon + gap + tr.Width(),
                     margin + (textH - tr.Height()) / 2 + tr.Height());
    int x = (cw - buttonsWidth) / 2, y = margin + textH + margin;
    for (Button& bt : b.buttons) {
        bt.rc = CRect(x, y, x + bw, y + bh);
        x += bw + bgap;
    }
    CRect wr(0, 0, cw, ch);
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    // The client size is turned into a window size with the same styles and extended frame that
    // CreateWindowEx uses below.
    AdjustWindowRectEx(&wr, style, FALSE, WS_EX_DLGMODALFRAME);
    CRect over;
    if (owner && IsWindowVisible(owner) && !IsIconic(owner))
        GetWindowRect(owner, &over);
    else
        over = CRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    // The box is centred horizontally over the owner, or over the screen when the owner is
    // missing, hidden or minimized, and placed a third of the way down.
    int wx = over.left + (over.Width() - wr.Width()) / 2, wy = over.top + (over.Height() - wr.Height()) / 3;
    *window = PvFitOverOwner(CRect(wx, wy, wx + wr.Width(), wy + wr.Height()), owner);
}

}  // namespace

int PvUiMessageBox(HWND hOwner, LPCTSTR text, LPCTSTR caption, UINT type)
{
    // The window class is registered on the first call only.
    static bool registered = false;
    if (!registered) {
        registered = true;
        WNDCLASS wc{};
        wc.lpfnWndProc = &proc;
        wc.style = CS_SAVEBITS;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = "PvMessageBox";
        RegisterClass(&wc);
    }
    Box box;
    box.text = text ? text : "";
    box.type = type;
    box.buttons = buttonsOf(type);
    // The MB_DEFBUTTON bits become a button index: MB_DEFBUTTON2 gives 1. An index past the last
    // button falls back to the first.
    size_t def = (type & MB_DEFMASK) >> 8;
    box.focus = def < box.buttons.size() ? int(def) : 0;
    HWND owner = PvModalOwner(hOwner);
    if (!owner) owner = GetActiveWindow();
    HWND focus = GetFocus();
    // Ends any capture or tracking in the active window, such as a splitter drag, before the box
    // takes the input.
    if (HWND active = GetActiveWindow()) SendMessage(active, WM_CANCELMODE, 0, 0);
    CRect wr;
    layout(box, owner, &wr);
    HWND h = CreateWindowEx(WS_EX_DLGMODALFRAME | WS_EX_TOPMOST, "PvMessageBox", caption ? caption : "Error",
                            WS_POPUP | WS_CAPTION | WS_SYSMENU, wr.left, wr.top, wr.Width(), wr.Height(), owner,
                            nullptr, nullptr, nullptr);
    if (!h) return 0;
    // Set before the loop runs. proc treats a missing pointer as no box, which covers messages
    // sent while the window is being created.
    SetWindowLong(h, GWL_USERDATA, reinterpret_cast<LONG_PTR>(&box));
    bool disabled = false;
    // The owner is re-enabled afterwards only when this call disabled it, so an owner that was
    // already disabled stays that way.
    if (owner && IsWindowEnabled(owner)) {
        EnableWindow(owner, FALSE);
        disabled = true;
    }
    // Whatever escapes the loop, the owner must not stay disabled.
    struct Restore {
        HWND owner, box;
        bool enable;
        Box* outer;
        bool ran = false;
        // The destructor covers exceptions that leave the loop. The ran flag keeps the explicit
        // call below and the destructor from doing the work twice.
        ~Restore() { run(); }
        void run()
        {
            if (ran) return;
            ran = true;
            g_box = outer;
            if (enable && IsWindow(owner)) EnableWindow(owner, TRUE);
            if (IsWindow(box)) {
                // The user data is cleared before DestroyWindow, so messages sent during
                // destruction do not reach the box, which is a local.
                SetWindowLong(box, GWL_USERDATA, 0);
                DestroyWindow(box);
            }
        }
    } restore{owner, h, disabled, g_box};
    ShowWindow(h, SW_SHOW);
    SetActiveWindow(h);
    SetFocus(h);
    g_box = &box;
    MSG m;
    PvModalLoop loop(h);
    // The loop ends when an answer is given, or when the window is gone by other means; in that
    // case result stays 0.
    while (!box.done && IsWindow(h)) {
        if (loop.MustEnd()) {
            // The program is closing: the box's WM_CLOSE has given its cancel answer where it has one.
            if (!box.done) box.result = box.buttons[size_t(box.focus)].id;
            break;
        }
        // GetMessage returns 0 on WM_QUIT. The quit is posted again so that the enclosing message
        // loop also ends, and the box answers with its cancel id or else with the focused button.
        if (!GetMessage(&m, nullptr, 0, 0)) {
            PostQuitMessage(int(m.wParam));
            if (int id = cancelId(&box))
                box.result = id;
            else
                box.result = box.buttons[size_t(box.focus)].id;
            break;
        }
        // Keys belong to the box whatever window had the focus.
        if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST && m.hwnd != h) m.hwnd = h;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    // The owner is re-enabled first, because a disabled window cannot be activated; then
    // activation and the saved focus are given back.
    restore.run();
    if (owner && IsWindow(owner)) SetActiveWindow(owner);
    if (focus && IsWindow(focus)) SetFocus(focus);
    return box.result;
}

// Hands PvUiMessageBox to PvSetMessageBoxImpl.
void PvInstallUiMessageBox() { PvSetMessageBoxImpl(&PvUiMessageBox); }
