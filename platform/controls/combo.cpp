// The combo box: simple, drop-down and drop-down list. The edit part is the first child (id
// 1001); the list of a drop-down combo is a pop-up window of class "ComboLBox".

#include "platform/controls/ctlimpl.h"
#include "platform/controls/listboxint.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace pvctl {

static const UINT kEditId = 1001;
// Only a simple combo's list, a child window, carries this id; the list of the other kinds is a
// pop-up created without one.
static const UINT kListId = 1000;

// One combo window's state. Every kind but the drop-down list has an edit part; the list lives
// from WM_CREATE to WM_DESTROY and holds the items and the selection, which the combo reads back
// through L rather than keeping its own copy.
struct ComboCtl : TableControl<ComboCtl> {
    HWND edit = nullptr;
    HWND list = nullptr;
    // The edit's own window procedure, kept when editSubProc replaces it and called for every
    // message the combo does not take.
    WNDPROC editProc = nullptr;
    // Height of the selection field in pixels: the font's height plus 8, or an owner-drawn item's
    // height plus 6 for the sunken edge.
    int fieldH = 20;
    // Room the opened list may take: the part of the height asked for beyond fieldH.
    int droppedH = 100;
    // Width of the opened list; 0, or anything narrower than the combo, gives the combo's own
    // width.
    int droppedW = 0;
    bool dropped = false;
    // Set by the press that opens the list, so the release that follows, outside the list, does
    // not close it again at once.
    bool ignoreUp = false;
    // Whether the combo counts itself focused; for an editable combo it follows the edit's focus
    // notifications.
    bool focused = false;
    // The button is drawn pushed from a press on it until the release.
    bool pressed = false;
    // The selection when the list opened; closing compares against it to tell whether the user
    // changed it.
    int selAtDrop = -1;
    bool settingText = false;  // the combo fills its own edit: no CBN_EDIT* for that
    // WS_VSCROLL and WS_HSCROLL from the create style, moved from the combo to its list.
    DWORD listScroll = 0;

    ComboCtl(HWND hw, const CREATESTRUCT* cs) : TableControl(hw)
    {
        TEXTMETRIC tm{};
        MeasureDC(currentFont()).GetTextMetrics(&tm);
        // Example: a font 16 pixels high gives a field of 24; asked for 124 pixels in all, the
        // list may use the other 100.
        fieldH = tm.tmHeight + 8;
        if (cs) droppedH = std::max(0, cs->cy - fieldH);
    }

    // The two low style bits choose the kind: CBS_SIMPLE, CBS_DROPDOWN or CBS_DROPDOWNLIST.
    UINT kind() const { return style() & 3; }
    bool simple() const { return kind() == CBS_SIMPLE; }
    bool dropList() const { return kind() == CBS_DROPDOWNLIST; }
    bool ownerDraw() const { return (style() & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }
    int btnW() const { return simple() ? 0 : GetSystemMetrics(SM_CXVSCROLL); }
    // Sends a message to the list, answering 0 while no list exists, before WM_CREATE made it or
    // after WM_DESTROY dropped it.
    LRESULT L(UINT m, WPARAM wp = 0, LPARAM lp = 0) const { return list ? SendMessage(list, m, wp, lp) : 0; }
    int cur() const { return int(L(LB_GETCURSEL)); }
    int count() const { return int(L(LB_GETCOUNT)); }

    std::string itemText(int i) const
    {
        int n = int(L(LB_GETTEXTLEN, WPARAM(i)));
        if (n < 0) return {};
        // The buffer is zeroed and longer than the reported length plus its NUL, so the result
        // ends within it even when the list writes less.
        std::vector<char> buf(size_t(n) + sizeof(ULONG_PTR) + 1, 0);
        L(LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buf.data()));
        return buf.data();
    }

    // The selection field, its item and its button, in client coordinates.
    RECT fieldRect() const
    {
        RECT rc;
        GetClientRect(h, &rc);
        // A simple combo's field is its top fieldH pixels, with the list below; the other kinds'
        // client area is the field alone.
        return RECT{0, 0, rc.right, simple() ? fieldH : rc.bottom};
    }
    // Inside the 3-pixel sunken edge, with the button's width kept free at the right.
    RECT itemRect(const RECT& field) const { return RECT{3, 3, field.right - 3 - btnW(), field.bottom - 3}; }
    RECT buttonRect(const RECT& field) const
    {
        return RECT{field.right - 2 - btnW(), 2, field.right - 2, field.bottom - 2};
    }

    // A drop-down combo's window is its selection field alone.
    void fitField()
    {
        // The SetWindowPos below passes through onWindowPosChanging; its height already equals
        // fieldH there, so droppedH is left as it was.
        if (simple()) return;
        RECT wr;
        GetWindowRect(h, &wr);
        SetWindowPos(h, nullptr, 0, 0, wr.right - wr.left, fieldH, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    void layout()
    {
        RECT rc;
        GetClientRect(h, &rc);
        int editBottom = simple() ? fieldH : rc.bottom;
        // The edit sits inside the edge and left of the button: a client area 200 wide with a
        // 17-pixel button gives an edit 178 wide at x 3.
        if (edit) MoveWindow(edit, 3, 3, std::max<LONG>(0, rc.right - btnW() - 5), std::max(0, editBottom - 6), TRUE);
        // A simple combo's list, its child, fills the client area below the field.
        if (simple() && list) MoveWindow(list, 0, fieldH, rc.right, std::max<LONG>(0, rc.bottom - fieldH), TRUE);
    }

    // The program's (or the list's) text for the edit part. Only the user's typing reports
    // CBN_EDITUPDATE and CBN_EDITCHANGE; a handler that restores the text must not re-enter.
    BOOL setEditText(LPCTSTR s)
    {
        // The previous value is restored rather than false, so a call nested inside another leaves
        // the outer one's flag set.
        bool was = settingText;
        settingText = true;
        BOOL r = SetWindowText(edit, s);
        settingText = was;
        return r;
    }

    // The edit shows the selected item; a drop-down list paints it itself.
    void showSelection()
    {
        int i = cur();
        if (edit) {
            std::string t = i >= 0 ? itemText(i) : std::string();
            setEditText(t.c_str());
            // The whole shown text is selected, as after a pick.
            SendMessage(edit, EM_SETSEL, 0, -1);
        }
        InvalidateRect(h, nullptr, TRUE);
    }

    void selectByUser(int i)
    {
        // An index out of range or already selected changes nothing and sends no CBN_SELCHANGE.
        if (i < 0 || i >= count() || i == cur()) return;
        SendMessage(list, PVM_LISTSELECT, WPARAM(i), 0);
        showSelection();
        NotifyParent(h, CBN_SELCHANGE);
    }

    void drop(bool show)
    {
        if (simple() || show == dropped || !list) return;
        if (show) {
            NotifyParent(h, CBN_DROPDOWN);
            // The parent's handler of CBN_DROPDOWN may destroy the combo; nothing is touched after
            // that.
            if (!IsWindow(h)) return;
            RECT wr;
            GetWindowRect(h, &wr);
            int itemH = int(L(LB_GETITEMHEIGHT, 0));
            int n = std::max(1, count());
            // Lines shown: as many items as fit in droppedH, at least one and at most the count.
            // With items 16 high, droppedH 100 and 3 items, 6 lines fit but 3 are shown, and the
            // list is 3 * 16 + 2 = 50 high with its border.
            int lines = std::max(1, std::min(n, std::max(1, droppedH / std::max(1, itemH))));
            int w = std::max<int>(droppedW, wr.right - wr.left);
            // Below the field, or above it when the desktop has no room below and has above.
            int listH = lines * itemH + 2, y = wr.bottom;
            RECT desk;
            GetWindowRect(GetDesktopWindow(), &desk);
            if (wr.bottom + listH > desk.bottom && wr.top - listH >= desk.top) y = wr.top - listH;
            SetWindowPos(list, HWND_TOPMOST, wr.left, y, w, listH, SWP_NOACTIVATE | SWP_SHOWWINDOW);
            // The selected item, or the first when none is, is scrolled to the top.
            SendMessage(list, LB_SETTOPINDEX, WPARAM(std::max(0, cur())), 0);
            dropped = true;
            selAtDrop = cur();
            // The list takes the mouse while open; closing and destroying release the capture only
            // while the list still holds it.
            SetCapture(list);
        } else {
            dropped = false;
            if (GetCapture() == list) ReleaseCapture();
            ShowWindow(list, SW_HIDE);
            // CBN_CLOSEUP follows the hiding, after closeUp's CBN_SELENDOK or CBN_SELENDCANCEL.
            NotifyParent(h, CBN_CLOSEUP);
        }
        InvalidateRect(h, nullptr, TRUE);
    }

    void closeUp(bool ok)
    {
        // Either notification may destroy the combo, so IsWindow is asked before the list is
        // hidden.
        if (!dropped) return;
        if (ok) {
            NotifyParent(h, CBN_SELENDOK);
            if (!IsWindow(h)) return;
        } else {
            NotifyParent(h, CBN_SELENDCANCEL);
            if (!IsWindow(h)) return;
        }
        drop(false);
    }

    // F4 and Alt+Up/Down: a list closed after the arrows moved in it keeps their choice.
    void toggleByKey()
    {
        if (!dropped)
            drop(true);
        else if (cur() != selAtDrop)
            closeUp(true);
        else
            drop(false);
    }

    // Keys the combo takes itself, from its own window or its edit part.
    bool key(UINT vk)
    {
        // GetKeyState sets the sign bit of its result while the key is held.
        bool alt = GetKeyState(VK_MENU) < 0;
        switch (vk) {
        case VK_F4: toggleByKey(); return true;
        case VK_UP:
        case VK_DOWN:
            if (alt) {
                toggleByKey();
                return true;
            }
            [[fallthrough]];
        case VK_PRIOR:
        case VK_NEXT:
        case VK_HOME:
        case VK_END: {
            // In a combo with an edit part Home and End answer false, so the edit's own procedure
            // moves the caret.
            if (!dropList() && (vk == VK_HOME || vk == VK_END)) return false;
            int i = cur(), n = count();
            // With no items the key is still taken, so nothing else acts on it.
            if (!n) return true;
            // A page is the lines that fit in droppedH less one, at least 1: items 16 high in 100
            // pixels give 6 - 1 = 5.
            int page = std::max(1, int(L(LB_GETITEMHEIGHT)) ? droppedH / std::max(1, int(L(LB_GETITEMHEIGHT))) - 1 : 1);
            switch (vk) {
            // With nothing selected, Up and Down both reach item 0, and Page Down reaches item
            // page.
            case VK_UP: i = i < 0 ? 0 : std::max(0, i - 1); break;
            case VK_DOWN: i = std::min(n - 1, i + 1); break;
            case VK_PRIOR: i = std::max(0, i - page); break;
            case VK_NEXT: i = std::min(n - 1, std::max(0, i) + page); break;
            case VK_HOME: i = 0; break;
            default: i = n - 1; break;
            }
            selectByUser(i);
            return true;
        }
        // Enter and Esc are the combo's only while the list is open; closed, they go on to the
        // edit or the dialog.
        case VK_RETURN:
            if (dropped) {
                closeUp(true);
                return true;
            }
            return false;
        case VK_ESCAPE:
            if (dropped) {
                closeUp(false);
                return true;
            }
            return false;
        default: return false;
        }
    }

    // With the list open, Enter and Esc close it instead of ending the dialog.
    LRESULT claimsKey(LPARAM lp) const
    {
        // lp carries the MSG of WM_GETDLGCODE, or null when there is none.
        const MSG* m = reinterpret_cast<const MSG*>(lp);
        if (!dropped || !m || m->message != WM_KEYDOWN || (m->wParam != VK_RETURN && m->wParam != VK_ESCAPE)) return 0;
        return DLGC_WANTMESSAGE;
    }

    static LRESULT editSubProc(HWND e, UINT msg, WPARAM wp, LPARAM lp)
    {
        HWND c = GetParent(e);
        // The edit's parent is the combo; a window Lookup does not know as a ComboCtl gets the
        // default procedure.
        auto* self = dynamic_cast<ComboCtl*>(Lookup(c));
        if (!self) return DefWindowProc(e, msg, wp, lp);
        WNDPROC orig = self->editProc;
        // The edit's own dialog code is kept, with DLGC_WANTMESSAGE added while the list is open.
        if (msg == WM_GETDLGCODE) return CallWindowProc(orig, e, msg, wp, lp) | self->claimsKey(lp);
        // A key the combo takes never reaches the edit; the rest do.
        if (msg == WM_KEYDOWN && self->key(UINT(wp))) return 0;
        if (msg == WM_SYSKEYDOWN && (wp == VK_DOWN || wp == VK_UP)) {
            self->toggleByKey();
            return 0;
        }
        // Enter and Esc characters never reach a drop-down's edit part, whether or not their
        // key-down closed the list.
        if (msg == WM_CHAR && (wp == '\r' || wp == 27) && !self->simple()) return 0;
        return CallWindowProc(orig, e, msg, wp, lp);
    }

    void paint(HDC hdc) override
    {
        CDC* dc = CDC::FromHandle(hdc);
        RECT field = fieldRect();
        // The parent's colour brush is asked for as for a static text in a drop-down list and as
        // for an edit otherwise.
        HBRUSH br = ParentCtlColor(h, hdc, dropList() ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
        COLORREF fg = dc->GetTextColor();
        // The window colour, or the button face when disabled, is laid first; a parent's brush
        // then covers it except in a drop-down list.
        dc->FillSolidRect(&field, GetSysColor(IsWindowEnabled(h) ? COLOR_WINDOW : COLOR_BTNFACE));
        if (br && !dropList()) dc->FillRect(&field, CBrush::FromHandle(br));
        dc->DrawEdge(&field, EDGE_SUNKEN, BF_RECT);
        if (!simple()) {
            RECT b = buttonRect(field);
            dc->DrawFrameControl(&b, DFC_SCROLL,
                                 DFCS_SCROLLCOMBOBOX | (pressed || dropped ? DFCS_PUSHED | DFCS_FLAT : 0) |
                                     (IsWindowEnabled(h) ? 0 : DFCS_INACTIVE));
        }
        // Only a drop-down list paints its item; the other kinds show it in the edit part.
        if (!dropList()) return;
        RECT tr = itemRect(field);
        int i = cur();
        if (ownerDraw()) {
            // The item is drawn selected and focused only while the combo has focus and the list
            // is closed; ODS_COMBOBOXEDIT marks it as the field's item.
            UINT state = ODS_COMBOBOXEDIT | (focused && !dropped ? ODS_SELECTED | ODS_FOCUS : 0) |
                         (IsWindowEnabled(h) ? 0 : ODS_DISABLED);
            // With nothing selected the item id is UINT(-1) and its data 0.
            DRAWITEMSTRUCT dis{ODT_COMBOBOX,
                               id(),
                               UINT(i),
                               ODA_DRAWENTIRE,
                               state,
                               h,
                               hdc,
                               tr,
                               i >= 0 ? ULONG_PTR(L(LB_GETITEMDATA, WPARAM(i))) : 0};
            SendMessage(GetParent(h), WM_DRAWITEM, id(), reinterpret_cast<LPARAM>(&dis));
            return;
        }
        bool hi = focused && !dropped;
        if (hi) dc->FillSolidRect(&tr, GetSysColor(COLOR_HIGHLIGHT));
        dc->SelectObject(reinterpret_cast<HGDIOBJ>(currentFont()));
        dc->SetBkMode(TRANSPARENT);
        // Grey when disabled, highlight text when highlighted, else the colour ParentCtlColor left
        // in the DC.
        dc->SetTextColor(!IsWindowEnabled(h) ? GetSysColor(COLOR_GRAYTEXT)
                         : hi                ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                             : fg);
        std::string t = i >= 0 ? itemText(i) : std::string();
        RECT t2 = tr;
        t2.left += 2;
        dc->DrawText(t.c_str(), int(t.size()), &t2, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        if (hi) dc->DrawFocusRect(&tr);
    }

    bool inWindow(HWND w, POINT screen) const
    {
        RECT r;
        GetWindowRect(w, &r);
        return rHit(r, screen);
    }

    // The messages, one method each; kMessages says which answers which.

    // Scroll bars asked for belong to the list, not to the selection field.
    LRESULT onNcCreate(UINT msg, WPARAM wp, LPARAM lp)
    {
        // The bars are taken off before the default handling, so the field draws none; onCreate
        // gives them to the list.
        listScroll = style() & (WS_VSCROLL | WS_HSCROLL);
        setStyleBits(WS_VSCROLL | WS_HSCROLL, 0);
        return DefWindowProc(h, msg, wp, lp);
    }
    LRESULT onCreate(UINT, WPARAM, LPARAM lp)
    {
        DWORD st = style();
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lp);
        if (!dropList()) {
            // The edit's styles follow the combo's CBS_AUTOHSCROLL, CBS_UPPERCASE and
            // CBS_LOWERCASE; its first text is the combo's window name.
            DWORD es = WS_CHILD | WS_VISIBLE | ES_LEFT | ((st & CBS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0) |
                       ((st & CBS_UPPERCASE) ? ES_UPPERCASE : 0) | ((st & CBS_LOWERCASE) ? ES_LOWERCASE : 0);
            edit = CreateWindowEx(0, WC_EDIT, cs && cs->lpszName ? cs->lpszName : "", es, 0, 0, 0, 0, h,
                                  reinterpret_cast<HMENU>(uintptr_t(kEditId)), nullptr, nullptr);
            if (!edit) return -1;
            // The edit is subclassed: SetWindowLong answers the old procedure, kept in editProc
            // for editSubProc to call.
            editProc =
                reinterpret_cast<WNDPROC>(SetWindowLong(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&editSubProc)));
        }
        // The list always gets a vertical bar, plus any bars asked of the combo; a simple combo's
        // list is a visible child, the others a hidden bordered pop-up.
        DWORD ls = listScroll | WS_VSCROLL | (simple() ? WS_CHILD | WS_VISIBLE | WS_BORDER : WS_POPUP | WS_BORDER);
        list = CreateWindowEx(simple() ? 0 : WS_EX_TOOLWINDOW | WS_EX_TOPMOST, WC_COMBOLBOX, nullptr, ls, 0, 0, 0, 0, h,
                              simple() ? reinterpret_cast<HMENU>(uintptr_t(kListId)) : nullptr, nullptr, h);
        if (!list) return -1;
        if (ownerDraw()) {
            // The parent is asked the field's height with item id UINT(-1); an answer of 0 keeps
            // the font's height, any other gives fieldH = answer + 6.
            MEASUREITEMSTRUCT mis{ODT_COMBOBOX, id(), UINT(-1), 0, UINT(fieldH - 6), 0};
            SendMessage(GetParent(h), WM_MEASUREITEM, id(), reinterpret_cast<LPARAM>(&mis));
            if (mis.itemHeight) fieldH = int(mis.itemHeight) + 6;
        }
        // The window shrinks to the field before the children are placed in its client area.
        fitField();
        layout();
        return 0;
    }
    void onDestroy(UINT, WPARAM, LPARAM)
    {
        if (dropped && GetCapture() == list) ReleaseCapture();
        dropped = false;
        // A pop-up list is not the combo's child, so it is destroyed here; a simple combo's child
        // list goes with the combo.
        if (list && !simple()) DestroyWindow(list);
        list = nullptr;
    }
    void onWindowPosChanging(UINT, WPARAM, LPARAM lp)
    {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
        // Example: a request for height 150 with fieldH 24 sets droppedH to 126 and the window to
        // 24; a request under 24 only sets the height to 24.
        if (!simple() && pos && !(pos->flags & SWP_NOSIZE) && pos->cy != fieldH) {
            // The height asked for includes the list; the window itself is the selection field.
            if (pos->cy > fieldH) droppedH = pos->cy - fieldH;
            pos->cy = fieldH;
        }
    }
    void onSize(UINT, WPARAM, LPARAM) { layout(); }
    void onSetFont(UINT, WPARAM wp, LPARAM lp)
    {
        font = reinterpret_cast<HFONT>(wp);
        if (edit) SendMessage(edit, WM_SETFONT, wp, lp);
        if (list) SendMessage(list, WM_SETFONT, wp, lp);
        // An owner-drawn combo keeps the height its parent measured; the others measure the new
        // font.
        if (!ownerDraw()) {
            TEXTMETRIC tm{};
            MeasureDC(currentFont()).GetTextMetrics(&tm);
            fieldH = tm.tmHeight + 8;
            fitField();
        }
        layout();
        // The low word of lp asks for a redraw.
        if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
    }
    void onEnable(UINT, WPARAM wp, LPARAM)
    {
        if (edit) EnableWindow(edit, BOOL(wp));
        if (list) EnableWindow(list, BOOL(wp));
        InvalidateRect(h, nullptr, TRUE);
    }
    LRESULT onGetDlgCode(UINT, WPARAM, LPARAM lp) { return DLGC_WANTARROWS | DLGC_WANTCHARS | claimsKey(lp); }
    void onSetFocus(UINT, WPARAM, LPARAM)
    {
        // Focus passes to the edit, whose EN_SETFOCUS then sets focused and sends CBN_SETFOCUS;
        // only a drop-down list does both here.
        if (edit) {
            SetFocus(edit);
            SendMessage(edit, EM_SETSEL, 0, -1);
            return;
        }
        focused = true;
        InvalidateRect(h, nullptr, TRUE);
        NotifyParent(h, CBN_SETFOCUS);
    }
    void onKillFocus(UINT, WPARAM wp, LPARAM)
    {
        HWND to = reinterpret_cast<HWND>(wp);
        // Focus moving to the combo, its edit or its list is no loss for the combo.
        if (to && (to == h || IsChild(h, to) || to == list)) return;
        if (dropped) closeUp(false);
        focused = false;
        InvalidateRect(h, nullptr, TRUE);
        NotifyParent(h, CBN_KILLFOCUS);
    }
    // The edit part's notifications become the combo's.
    void onCommand(UINT, WPARAM wp, LPARAM lp)
    {
        if (!edit || reinterpret_cast<HWND>(lp) != edit) return;
        switch (HIWORD(wp)) {
        case EN_SETFOCUS:
            if (!focused) {
                focused = true;
                NotifyParent(h, CBN_SETFOCUS);
            }
            break;
        case EN_KILLFOCUS: {
            HWND f = GetFocus();
            // The edit losing focus to the combo or the list is no loss either.
            if (f == h || f == list) break;
            if (dropped) closeUp(false);
            focused = false;
            NotifyParent(h, CBN_KILLFOCUS);
            break;
        }
        case EN_UPDATE:
            // settingText holds while the combo fills its edit itself, so only typing reports.
            if (!settingText) NotifyParent(h, CBN_EDITUPDATE);
            break;
        case EN_CHANGE: {
            if (settingText) break;
            NotifyParent(h, CBN_EDITCHANGE);
            // The parent's CBN_EDITCHANGE handler may destroy the combo, hence IsWindow.
            if (dropped && IsWindow(h)) {
                char buf[256];
                GetWindowText(edit, buf, int(sizeof buf));
                // While open, the list's selection follows the first item that begins with the
                // typed text, searched from the start; no CBN_SELCHANGE is sent and the edit keeps
                // its text. Only the first 255 bytes are read.
                int i = buf[0] ? int(L(LB_FINDSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(buf))) : -1;
                if (i >= 0) SendMessage(list, PVM_LISTSELECT, WPARAM(i), 0);
            }
            break;
        }
        default: break;
        }
    }
    void onLButtonDown(UINT, WPARAM, LPARAM lp)
    {
        // Taking focus may lead the parent to destroy the combo, checked next.
        if (GetFocus() != h && !(edit && GetFocus() == edit)) SetFocus(h);
        if (!IsWindow(h) || simple()) return;
        POINT p = lpPoint(lp);
        RECT rc;
        GetClientRect(h, &rc);
        // A drop-down list opens from a press anywhere, a drop-down only from the button strip:
        // 200 wide with a 17-pixel button means x from 181.
        if (dropList() || p.x >= rc.right - btnW() - 2) {
            pressed = true;
            ignoreUp = true;
            drop(true);
        }
    }
    void onLButtonUp(UINT, WPARAM, LPARAM)
    {
        // Only the pushed look ends on release; the list was opened on the press.
        pressed = false;
        InvalidateRect(h, nullptr, TRUE);
    }
    void onKeyDown(UINT, WPARAM wp, LPARAM) { key(UINT(wp)); }
    LRESULT onSysKeyDown(UINT msg, WPARAM wp, LPARAM lp)
    {
        if (wp != VK_DOWN && wp != VK_UP) return DefWindowProc(h, msg, wp, lp);
        toggleByKey();
        return 0;
    }
    // Letters typed in quick succession reach the item that begins with all of them.
    void onChar(UINT, WPARAM wp, LPARAM)
    {
        // Only a drop-down list takes characters, and control characters below space are left out.
        // The list's type-ahead gives the index, or a negative value for none.
        if (!dropList() || wp < 32) return;
        int i = int(SendMessage(list, PVM_LISTTYPEAHEAD, wp, 0));
        if (i >= 0) selectByUser(i);
    }
    void onMouseWheel(UINT, WPARAM wp, LPARAM)
    {
        // While closed, a turn away from the user (positive delta) selects the item above, toward
        // the user the item below.
        if (!dropped) key(short(HIWORD(wp)) > 0 ? VK_UP : VK_DOWN);
    }
    LRESULT onSetText(UINT, WPARAM, LPARAM lp)
    {
        // Null text counts as empty. Editable kinds set the edit without CBN_EDIT* notifications;
        // a drop-down list selects the item whose text matches exactly, or answers CB_ERR.
        LPCTSTR s = lp ? reinterpret_cast<LPCTSTR>(lp) : "";
        if (edit) return setEditText(s);
        int i = int(L(LB_FINDSTRINGEXACT, WPARAM(-1), lp));
        if (i < 0) return CB_ERR;
        SendMessage(list, PVM_LISTSELECT, WPARAM(i), 0);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    LRESULT onGetText(UINT msg, WPARAM wp, LPARAM lp)
    {
        if (edit) return SendMessage(edit, msg, wp, lp);
        int i = cur();
        std::string t = i >= 0 ? itemText(i) : std::string();
        // A drop-down list's text is its selected item's.
        if (msg == WM_GETTEXTLENGTH) return LRESULT(t.size());
        char* buf = reinterpret_cast<char*>(lp);
        if (!buf || int(wp) <= 0) return 0;
        // At most wp - 1 bytes and a NUL: wp 4 and item "Hello" give "Hel" and 3.
        size_t n = std::min(t.size(), size_t(wp) - 1);
        memcpy(buf, t.data(), n);
        buf[n] = 0;
        return LRESULT(n);
    }
    // Clipboard and undo messages go to the edit; a drop-down list answers 0.
    LRESULT toEdit(UINT msg, WPARAM wp, LPARAM lp) { return edit ? SendMessage(edit, msg, wp, lp) : 0; }
    // The list part answers the messages that mirror its own; the rest get the one default.
    LRESULT byDefault(UINT msg, WPARAM wp, LPARAM lp) override
    {
        static const std::pair<UINT, UINT> kPairs[] = {
            {CB_ADDSTRING, LB_ADDSTRING},       {CB_INSERTSTRING, LB_INSERTSTRING},
            {CB_DELETESTRING, LB_DELETESTRING}, {CB_GETCOUNT, LB_GETCOUNT},
            {CB_GETLBTEXT, LB_GETTEXT},         {CB_GETLBTEXTLEN, LB_GETTEXTLEN},
            {CB_GETITEMDATA, LB_GETITEMDATA},   {CB_SETITEMDATA, LB_SETITEMDATA},
            {CB_FINDSTRING, LB_FINDSTRING},     {CB_FINDSTRINGEXACT, LB_FINDSTRINGEXACT},
            {CB_GETTOPINDEX, LB_GETTOPINDEX},   {CB_SETTOPINDEX, LB_SETTOPINDEX},
        };
        // Each CB_ message in kPairs goes to the list as its LB_ counterpart with the same
        // parameters.
        for (auto [cb, lb] : kPairs)
            if (cb == msg) return L(lb, wp, lp);
        return Control::byDefault(msg, wp, lp);
    }
    void onListPick(UINT, WPARAM wp, LPARAM lp)
    {
        // wp is the index picked in the list, negative for none; the point is compared by inWindow
        // with screen rectangles.
        POINT p = lpPoint(lp);
        // ignoreUp is spent by the first pick after opening, whatever that pick is.
        bool first = ignoreUp;
        ignoreUp = false;
        if (int(wp) >= 0 && inWindow(list, p)) {
            int i = int(wp);
            // Compared with the selection at opening, so picking the item chosen then sends no
            // CBN_SELCHANGE.
            bool changed = i != selAtDrop;
            SendMessage(list, PVM_LISTSELECT, WPARAM(i), 0);
            showSelection();
            if (changed) NotifyParent(h, CBN_SELCHANGE);
            // A CBN_SELCHANGE handler may have destroyed the combo.
            if (IsWindow(h)) closeUp(true);
        } else if (!first && !inWindow(list, p)) {
            // A release outside the list cancels, except the one ending the press that opened it.
            closeUp(false);
        }
    }
    // A press on the combo itself closes the list and the release that follows is ours.
    void onListDown(UINT, WPARAM, LPARAM lp)
    {
        if (!inWindow(list, lpPoint(lp))) closeUp(false);
    }
    // The list's notifications get no answer from the combo.
    void onListNotify(UINT, WPARAM, LPARAM) {}
    LRESULT onResetContent(UINT, WPARAM, LPARAM)
    {
        L(LB_RESETCONTENT);
        // The edit is emptied without CBN_EDIT* notifications.
        if (edit) setEditText("");
        InvalidateRect(h, nullptr, TRUE);
        return CB_OKAY;
    }
    LRESULT onGetCurSel(UINT, WPARAM, LPARAM) { return cur(); }
    LRESULT onSetCurSel(UINT, WPARAM wp, LPARAM)
    {
        int i = int(wp);
        // An index out of range, such as -1, clears the selection and the edit and answers CB_ERR.
        if (i < 0 || i >= count()) {
            SendMessage(list, PVM_LISTSELECT, WPARAM(-1), 0);
            if (edit) setEditText("");
            InvalidateRect(h, nullptr, TRUE);
            return CB_ERR;
        }
        SendMessage(list, PVM_LISTSELECT, WPARAM(i), 0);
        showSelection();
        return i;
    }
    LRESULT onSelectString(UINT, WPARAM wp, LPARAM lp)
    {
        // wp is the index the search starts after, -1 for all; no CBN_SELCHANGE is sent, unlike a
        // pick by the user.
        int i = int(L(LB_FINDSTRING, wp, lp));
        if (i < 0) return CB_ERR;
        SendMessage(list, PVM_LISTSELECT, WPARAM(i), 0);
        showSelection();
        return i;
    }
    LRESULT onGetEditSel(UINT, WPARAM wp, LPARAM lp) { return edit ? SendMessage(edit, EM_GETSEL, wp, lp) : CB_ERR; }
    LRESULT onSetEditSel(UINT, WPARAM, LPARAM lp)
    {
        if (!edit) return CB_ERR;
        // lp packs the start in its low word and the end in its high word; the casts through short
        // keep 0xFFFF as -1.
        SendMessage(edit, EM_SETSEL, WPARAM(short(LOWORD(lp))), short(HIWORD(lp)));
        return TRUE;
    }
    LRESULT onLimitText(UINT, WPARAM wp, LPARAM)
    {
        if (!edit) return CB_ERR;
        SendMessage(edit, EM_LIMITTEXT, wp, 0);
        return TRUE;
    }
    LRESULT onShowDropDown(UINT, WPARAM wp, LPARAM)
    {
        drop(wp != 0);
        return TRUE;
    }
    LRESULT onGetDroppedState(UINT, WPARAM, LPARAM) { return dropped; }
    LRESULT onGetComboBoxInfo(UINT, WPARAM, LPARAM lp)
    {
        auto* info = reinterpret_cast<COMBOBOXINFO*>(lp);
        if (!info || info->cbSize != sizeof(COMBOBOXINFO)) return FALSE;
        RECT field = fieldRect();
        info->rcItem = itemRect(field);
        info->rcButton = simple() ? RECT{0, 0, 0, 0} : buttonRect(field);
        info->stateButton = simple() ? STATE_SYSTEM_INVISIBLE : (pressed || dropped ? STATE_SYSTEM_PRESSED : 0);
        info->hwndCombo = h;
        info->hwndItem = edit ? edit : h;
        info->hwndList = list;
        return TRUE;
    }
    LRESULT onSetDroppedWidth(UINT, WPARAM wp, LPARAM)
    {
        // Negative widths become 0, which opens the list as wide as the combo.
        droppedW = std::max(0, int(wp));
        return droppedW ? droppedW : LRESULT(0);
    }
    LRESULT onGetDroppedWidth(UINT, WPARAM, LPARAM)
    {
        RECT wr;
        GetWindowRect(h, &wr);
        return std::max<int>(droppedW, wr.right - wr.left);
    }
    LRESULT onDroppedRect(UINT, WPARAM, LPARAM lp)
    {
        if (!lp) return CB_ERR;
        RECT wr;
        GetWindowRect(h, &wr);
        // The field's screen rectangle grown downward by droppedH.
        wr.bottom += droppedH;
        *reinterpret_cast<RECT*>(lp) = wr;
        return TRUE;
    }
    LRESULT onSetItemHeight(UINT, WPARAM wp, LPARAM lp)
    {
        int hh = LOWORD(lp);
        // Heights outside 1 to 255 are refused.
        if (hh <= 0 || hh > 255) return CB_ERR;
        // An index other than -1 sets a list item's height; -1 sets the field's, plus 6 for its
        // edge: 20 gives fieldH 26.
        if (int(wp) != -1) return L(LB_SETITEMHEIGHT, wp, lp);
        fieldH = hh + 6;
        fitField();
        layout();
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    // An index of -1 asks the field's item height, the inverse of onSetItemHeight; other values
    // ask the list.
    LRESULT onGetItemHeight(UINT, WPARAM wp, LPARAM) { return int(wp) == -1 ? fieldH - 6 : L(LB_GETITEMHEIGHT, wp); }

    // Message to handler. A double click presses like a single one, and WM_GETTEXT and
    // WM_GETTEXTLENGTH share onGetText, which tells them apart by msg.
    static constexpr Row kMessages[] = {Row(WM_NCCREATE, &Self::onNcCreate),
                                        Row(WM_CREATE, &Self::onCreate),
                                        Row(WM_DESTROY, &Self::onDestroy),
                                        Row(WM_WINDOWPOSCHANGING, &Self::onWindowPosChanging),
                                        Row(WM_SIZE, &Self::onSize),
                                        Row(WM_SETFONT, &Self::onSetFont),
                                        Row(WM_ENABLE, &Self::onEnable),
                                        Row(WM_GETDLGCODE, &Self::onGetDlgCode),
                                        Row(WM_SETFOCUS, &Self::onSetFocus),
                                        Row(WM_KILLFOCUS, &Self::onKillFocus),
                                        Row(WM_COMMAND, &Self::onCommand),
                                        Row(WM_LBUTTONDOWN, &Self::onLButtonDown),
                                        Row(WM_LBUTTONDBLCLK, &Self::onLButtonDown),
                                        Row(WM_LBUTTONUP, &Self::onLButtonUp),
                                        Row(WM_KEYDOWN, &Self::onKeyDown),
                                        Row(WM_SYSKEYDOWN, &Self::onSysKeyDown),
                                        Row(WM_CHAR, &Self::onChar),
                                        Row(WM_MOUSEWHEEL, &Self::onMouseWheel),
                                        Row(WM_SETTEXT, &Self::onSetText),
                                        Row(WM_GETTEXT, &Self::onGetText),
                                        Row(WM_GETTEXTLENGTH, &Self::onGetText),
                                        Row(WM_CUT, &Self::toEdit),
                                        Row(WM_COPY, &Self::toEdit),
                                        Row(WM_PASTE, &Self::toEdit),
                                        Row(WM_CLEAR, &Self::toEdit),
                                        Row(WM_UNDO, &Self::toEdit),
                                        Row(PVM_LISTPICK, &Self::onListPick),
                                        Row(PVM_LISTDOWN, &Self::onListDown),
                                        Row(PVM_LISTNOTIFY, &Self::onListNotify),
                                        Row(CB_RESETCONTENT, &Self::onResetContent),
                                        Row(CB_GETCURSEL, &Self::onGetCurSel),
                                        Row(CB_SETCURSEL, &Self::onSetCurSel),
                                        Row(CB_SELECTSTRING, &Self::onSelectString),
                                        Row(CB_GETEDITSEL, &Self::onGetEditSel),
                                        Row(CB_SETEDITSEL, &Self::onSetEditSel),
                                        Row(CB_LIMITTEXT, &Self::onLimitText),
                                        Row(CB_SHOWDROPDOWN, &Self::onShowDropDown),
                                        Row(CB_GETDROPPEDSTATE, &Self::onGetDroppedState),
                                        Row(CB_GETCOMBOBOXINFO, &Self::onGetComboBoxInfo),
                                        Row(CB_SETDROPPEDWIDTH, &Self::onSetDroppedWidth),
                                        Row(CB_GETDROPPEDWIDTH, &Self::onGetDroppedWidth),
                                        Row(CB_GETDROPPEDCONTROLRECT, &Self::onDroppedRect),
                                        Row(CB_SETITEMHEIGHT, &Self::onSetItemHeight),
                                        Row(CB_GETITEMHEIGHT, &Self::onGetItemHeight)};
};

void RegisterComboBox()
{
    // CS_DBLCLKS lets double clicks arrive as WM_LBUTTONDBLCLK, which kMessages hands to
    // onLButtonDown.
    RegisterControlClass(WC_COMBOBOX, CtlProc<ComboCtl>, CS_DBLCLKS | CS_GLOBALCLASS | CS_PARENTDC);
}

}  // namespace pvctl
