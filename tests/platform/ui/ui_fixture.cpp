/*
 * Registers minimal window procedures under the BUTTON, EDIT and STATIC class names so that dialog
 * tests can create those controls. Each procedure answers WM_GETDLGCODE for dialog navigation and
 * keeps its per-control value in GWL_USERDATA: the check state for buttons and the EM_LIMITTEXT
 * argument for edits. Each also hands WM_PAINT to paintControl with a kind number: 0 for buttons,
 * 1 for edits, 2 for statics. RegisterStandInControls registers the classes only on its first
 * call, so SetUp can call it before every test.
 */
#include "ui_fixture.h"

#include <cstring>

namespace {
// Draws a stand-in control the way the real ones look, so that screenshots read as a program.
void paintControl(HWND h, int kind)
{
    // EndPaint is called on the early return as well, so every BeginPaint stays paired with an
    // EndPaint.
    PAINTSTRUCT ps;
    CDC* dc = CDC::FromHandle(BeginPaint(h, &ps));
    if (!dc) {
        EndPaint(h, &ps);
        return;
    }
    CRect rc;
    GetClientRect(h, &rc);
    // The buffer is zero-filled, so a window without text paints as empty; longer text is cut to
    // 255 characters by GetWindowText.
    char text[256] = {};
    GetWindowText(h, text, sizeof text);
    // The previous font is kept so that it can be selected back before EndPaint.
    HGDIOBJ old = dc->SelectObject(GetStockObject(DEFAULT_GUI_FONT));
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(GetSysColor(COLOR_BTNTEXT));
    DWORD style = DWORD(GetWindowLong(h, GWL_STYLE));
    if (kind == 0) {
        // Only the type bits choose the look, so bits such as WS_TABSTOP or WS_VISIBLE never
        // change it.
        DWORD t = style & BS_TYPEMASK;
        if (t == BS_GROUPBOX) {
            CRect box = rc;
            // The frame starts 6 px down so that the caption at the top crosses its upper line.
            box.top += 6;
            dc->Draw3dRect(&box, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
            CSize ext = dc->GetTextExtent(text, int(strlen(text)));
            // The fill runs from x 8 to ext.cx + 12 and the text from 10 to ext.cx + 10, which
            // leaves a 2 px gap on each side of the caption where the frame line is hidden.
            dc->FillSolidRect(8, 0, ext.cx + 4, ext.cy, GetSysColor(COLOR_BTNFACE));
            dc->TextOut(10, 0, text, int(strlen(text)));
        } else if (t == BS_AUTOCHECKBOX || t == BS_CHECKBOX || t == BS_AUTORADIOBUTTON || t == BS_RADIOBUTTON) {
            dc->FillSolidRect(&rc, GetSysColor(COLOR_BTNFACE));
            // The 13 px box is centred vertically: for a 21 px high control it spans y 4 to 17.
            CRect box(0, (rc.Height() - 13) / 2, 13, (rc.Height() - 13) / 2 + 13);
            dc->FillSolidRect(&box, RGB(255, 255, 255));
            dc->DrawEdge(&box, EDGE_SUNKEN, BF_RECT);
            // A nonzero check value draws a 5 px square inset 4 px, which centres it in the 13 px
            // box (4 + 5 + 4).
            if (GetWindowLong(h, GWL_USERDATA)) dc->FillSolidRect(box.left + 4, box.top + 4, 5, 5, RGB(0, 0, 0));
            // The label starts 5 px right of the box.
            CRect tr(18, 0, rc.right, rc.bottom);
            dc->DrawText(text, -1, &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        } else {
            dc->FillSolidRect(&rc, GetSysColor(COLOR_BTNFACE));
            CRect b = rc;
            // A default push button gets a 1 px black outline, and the raised edge is drawn inside
            // it.
            if (t == BS_DEFPUSHBUTTON) {
                dc->Draw3dRect(&b, RGB(0, 0, 0), RGB(0, 0, 0));
                b.DeflateRect(1, 1);
            }
            dc->DrawEdge(&b, EDGE_RAISED, BF_RECT);
            dc->DrawText(text, -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
    } else if (kind == 1) {
        dc->FillSolidRect(&rc, RGB(255, 255, 255));
        dc->DrawEdge(&rc, EDGE_SUNKEN, BF_RECT);
        CRect tr = rc;
        tr.DeflateRect(4, 2);
        dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
        // DT_NOPREFIX shows an ampersand literally in edits, while buttons and statics draw
        // without it.
        dc->DrawText(text, -1, &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    } else {
        dc->FillSolidRect(&rc, GetSysColor(COLOR_BTNFACE));
        dc->DrawText(text, -1, &rc, DT_LEFT | DT_TOP | DT_WORDBREAK);
    }
    dc->SelectObject(old);
    EndPaint(h, &ps);
}

LRESULT staticProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_PAINT) {
        paintControl(h, 2);
        return 0;
    }
    // DLGC_STATIC marks the window as a label for dialog navigation.
    if (msg == WM_GETDLGCODE) return DLGC_STATIC;
    return DefWindowProc(h, msg, wp, lp);
}

LRESULT buttonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_GETDLGCODE: {
        // The dialog code depends on the type bits, so that the default and radio buttons are told
        // apart in navigation.
        DWORD s = DWORD(GetWindowLong(h, GWL_STYLE)) & BS_TYPEMASK;
        if (s == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (s == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (s == BS_AUTORADIOBUTTON || s == BS_RADIOBUTTON) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        return DLGC_BUTTON;
    }
    case WM_PAINT: paintControl(h, 0); return 0;
    case WM_SETTEXT: {
        // DefWindowProc stores the text, and the invalidation makes the next paint show it.
        LRESULT r = DefWindowProc(h, msg, wp, lp);
        InvalidateRect(h, nullptr, TRUE);
        return r;
    }
    // The check state is whatever BM_SETCHECK last stored, 0 until then; any nonzero value paints
    // as checked.
    case BM_GETCHECK: return GetWindowLong(h, GWL_USERDATA);
    case BM_SETCHECK: SetWindowLong(h, GWL_USERDATA, LONG_PTR(wp)); return 0;
    case BM_SETSTYLE:
        // Only the type bits are replaced; all other style bits are kept.
        SetWindowLong(h, GWL_STYLE,
                      (GetWindowLong(h, GWL_STYLE) & ~LONG_PTR(BS_TYPEMASK)) | LONG_PTR(wp & BS_TYPEMASK));
        return 0;
    case BM_CLICK:
    case WM_LBUTTONUP: {
        DWORD s = DWORD(GetWindowLong(h, GWL_STYLE)) & BS_TYPEMASK;
        // Only an auto check box toggles itself between 0 and 1; radio buttons keep their state.
        if (s == BS_AUTOCHECKBOX) SetWindowLong(h, GWL_USERDATA, !GetWindowLong(h, GWL_USERDATA));
        // A programmatic click and a mouse release both notify the parent with the control's id
        // and handle.
        SendMessage(GetParent(h), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), BN_CLICKED), reinterpret_cast<LPARAM>(h));
        return 0;
    }
    default: return DefWindowProc(h, msg, wp, lp);
    }
}

LRESULT editProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_GETDLGCODE: {
        DWORD s = DWORD(GetWindowLong(h, GWL_STYLE));
        // A multiline edit also wants all keys, so Enter goes to it instead of the dialog.
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | ((s & ES_MULTILINE) ? DLGC_WANTALLKEYS : 0);
    }
    case WM_PAINT: paintControl(h, 1); return 0;
    case WM_SETTEXT: {
        LRESULT r = DefWindowProc(h, msg, wp, lp);
        InvalidateRect(h, nullptr, TRUE);
        return r;
    }
    case WM_CHAR: {
        // Characters below space, such as backspace, tab and Enter, are dropped, so text can only
        // grow this way.
        if (wp < 0x20) return 0;
        char buf[512] = {};
        // GetWindowText copies at most 509 characters here, so n + 1 stays within the 512-byte
        // buffer.
        int n = GetWindowText(h, buf, sizeof buf - 2);
        // The character is always appended at the end; EM_SETSEL is accepted but ignored.
        buf[n] = char(wp);
        buf[n + 1] = 0;
        SetWindowText(h, buf);
        return 0;
    }
    case EM_LIMITTEXT: SetWindowLong(h, GWL_USERDATA, LONG_PTR(wp)); return 0;
    case EM_SETSEL: return 0;
    default: return DefWindowProc(h, msg, wp, lp);
    }
}
}  // namespace

void RegisterStandInControls()
{
    // The flag makes every later call return at once.
    static bool done = false;
    if (done) return;
    done = true;
    WNDCLASS b{};
    b.lpfnWndProc = &buttonProc;
    b.lpszClassName = "BUTTON";
    // Buttons get the arrow cursor and edits the I-beam; statics set none.
    b.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClass(&b);
    WNDCLASS e{};
    e.lpfnWndProc = &editProc;
    e.lpszClassName = "EDIT";
    e.hCursor = LoadCursor(nullptr, IDC_IBEAM);
    RegisterClass(&e);
    WNDCLASS s{};
    s.lpfnWndProc = &staticProc;
    s.lpszClassName = "STATIC";
    RegisterClass(&s);
}
