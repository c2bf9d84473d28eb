// The static and button controls.

#include "platform/controls/ctlimpl.h"

namespace pvctl {

// Draws the window's caption into rc with the given DrawText flags. A disabled control gets an
// embossed look: a highlight copy one pixel right and down, then the gray text over it, so both
// show. For a disabled control the DC's text colour is left gray afterwards.
static void paintText(CDC& dc, HWND h, RECT rc, UINT fmt, bool enabled)
{
    // GetWindowText cuts a longer caption to fit, so at most 1023 characters reach DrawText, and n
    // is the count actually copied.
    char buf[1024];
    int n = GetWindowText(h, buf, int(sizeof buf));
    if (!enabled) {
        dc.SetTextColor(GetSysColor(COLOR_BTNHIGHLIGHT));
        RECT r2 = rc;
        rOffset(&r2, 1, 1);
        dc.DrawText(buf, n, &r2, fmt);
        dc.SetTextColor(GetSysColor(COLOR_GRAYTEXT));
    }
    dc.DrawText(buf, n, &rc, fmt);
}

// ---- Static ----
struct StaticCtl : TableControl<StaticCtl> {
    StaticCtl(HWND hw, const CREATESTRUCT*) : TableControl(hw) {}
    // The handle set by STM_SETIMAGE or STM_SETICON. Paint draws it only for SS_BITMAP, and
    // nothing in this control deletes it, so the sender keeps it alive while it is set.
    HANDLE image = nullptr;

    // The bits SS_TYPEMASK keeps name exactly one kind of static, so each comparison below against
    // a single SS_ value is exact.
    UINT type() const { return style() & SS_TYPEMASK; }

    // The rectangles and frames: one colour each, or an etched edge.
    struct Shape {
        UINT type;
        int color;    // a system colour, or -1 for an etched edge
        bool filled;  // a filled rectangle rather than a frame
        UINT edge;    // the etched edge's sides
    };
    // Searched one entry at a time by paintShape. An etched entry's colour is -1, and its edge
    // decides which sides DrawEdge draws: the top for horizontal, the left for vertical, all four
    // for the frame.
    static constexpr Shape kShapes[] = {
        {SS_BLACKRECT, COLOR_WINDOWFRAME, true, 0},  {SS_GRAYRECT, COLOR_BTNSHADOW, true, 0},
        {SS_WHITERECT, COLOR_BTNHIGHLIGHT, true, 0}, {SS_BLACKFRAME, COLOR_WINDOWFRAME, false, 0},
        {SS_GRAYFRAME, COLOR_BTNSHADOW, false, 0},   {SS_WHITEFRAME, COLOR_BTNHIGHLIGHT, false, 0},
        {SS_ETCHEDHORZ, -1, false, BF_TOP},          {SS_ETCHEDVERT, -1, false, BF_LEFT},
        {SS_ETCHEDFRAME, -1, false, BF_RECT},
    };

    // False when the control is no rectangle or frame.
    bool paintShape(CDC& dc, RECT rc) const
    {
        // The first entry whose type matches wins. Frames pass the same colour as both Draw3dRect
        // colours, which gives a flat one-pixel outline rather than a raised one.
        for (const Shape& s : kShapes) {
            if (s.type != type()) continue;
            if (s.color < 0)
                dc.DrawEdge(&rc, EDGE_ETCHED, s.edge);
            else if (s.filled)
                dc.FillSolidRect(&rc, GetSysColor(s.color));
            else
                dc.Draw3dRect(&rc, GetSysColor(s.color), GetSysColor(s.color));
            return true;
        }
        return false;
    }

    // The parent paints the whole control in answer to WM_DRAWITEM. The only state passed is
    // ODS_DISABLED when the window is disabled; item id and item data are zero.
    void paintOwnerDraw(HDC hdc, RECT rc)
    {
        DRAWITEMSTRUCT dis{ODT_STATIC, id(), 0, ODA_DRAWENTIRE, IsWindowEnabled(h) ? 0u : UINT(ODS_DISABLED), h,
                           hdc,        rc,   0};
        SendMessage(GetParent(h), WM_DRAWITEM, id(), reinterpret_cast<LPARAM>(&dis));
    }

    // Blits the bitmap at its own size, from the top-left corner, or centred with SS_CENTERIMAGE;
    // it is never stretched.
    void paintBitmap(CDC& dc, RECT rc) const
    {
        CBitmap* bm = image ? CBitmap::FromHandle(reinterpret_cast<HBITMAP>(image)) : nullptr;
        BITMAP info{};
        // Nothing is drawn when no handle is set or GetBitmap fails on it, for example when the
        // handle is not a bitmap.
        if (!bm || !bm->GetBitmap(&info)) return;
        CDC mem;
        mem.CreateCompatibleDC(&dc);
        // The bitmap is selected into a memory DC for the BitBlt, and that DC's previous bitmap is
        // put back before the memory DC goes out of scope.
        CBitmap* old = mem.SelectObject(bm);
        int x = 0, y = 0;
        if (style() & SS_CENTERIMAGE) {
            // Centring uses the client size, whose left and top are 0. A 40-pixel-wide bitmap in a
            // 100-pixel control starts at x = 30; a bitmap larger than the control gets a negative
            // offset and loses its edges on both sides.
            x = (rc.right - info.bmWidth) / 2;
            y = (rc.bottom - info.bmHeight) / 2;
        }
        dc.BitBlt(x, y, info.bmWidth, info.bmHeight, &mem, 0, 0, SRCCOPY);
        mem.SelectObject(old);
    }

    // Builds DrawText flags from the style. SS_CENTER gives DT_NOCLIP|DT_CENTER|DT_WORDBREAK;
    // adding SS_CENTERIMAGE then swaps the word break for DT_SINGLELINE|DT_VCENTER, so a centred
    // label becomes one vertically centred line.
    UINT textFormat() const
    {
        const DWORD st = style();
        const UINT t = type();
        UINT fmt = DT_NOCLIP;
        if (t == SS_CENTER)
            fmt |= DT_CENTER | DT_WORDBREAK;
        else if (t == SS_RIGHT)
            fmt |= DT_RIGHT | DT_WORDBREAK;
        else if (t == SS_SIMPLE || t == SS_LEFTNOWORDWRAP)
            fmt |= DT_SINGLELINE;
        else
            fmt |= DT_WORDBREAK;
        if (st & SS_NOPREFIX) fmt |= DT_NOPREFIX;
        // DT_VCENTER acts only together with DT_SINGLELINE, which is why word breaking is taken
        // out here.
        if (st & SS_CENTERIMAGE) fmt = (fmt & ~UINT(DT_WORDBREAK)) | DT_SINGLELINE | DT_VCENTER;
        if (st & SS_ENDELLIPSIS) fmt |= DT_END_ELLIPSIS;
        return fmt;
    }

    void paint(HDC hdc) override
    {
        CDC* dc = CDC::FromHandle(hdc);
        const RECT rc = clientRect();
        const UINT t = type();
        // The parent is asked for its brush before any branch, so it sees WM_CTLCOLORSTATIC for
        // every kind. The colours it sets on the DC apply to the text drawn below.
        HBRUSH br = ParentCtlColor(h, hdc, WM_CTLCOLORSTATIC);
        if (paintShape(*dc, rc)) return;
        // Owner-drawn statics get no background fill; the parent paints everything.
        if (t == SS_OWNERDRAW) return paintOwnerDraw(hdc, rc);
        FillCtlBackground(h, hdc, rc, br);
        if (t == SS_BITMAP) return paintBitmap(*dc, rc);
        if (t == SS_ICON) return;  // icons carry no pixels of their own in this layer
        // The label font is selected only on the text path; shapes and bitmaps do not need it.
        selectLabelFont(*dc);
        paintText(*dc, h, rc, textFormat(), IsWindowEnabled(h));
    }

    // The messages, one method each; kMessages says which answers which.
    LRESULT onNcHitTest(UINT, WPARAM, LPARAM) { return (style() & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT; }
    // Clicks reach the control only when the hit test answers HTCLIENT, which needs SS_NOTIFY. The
    // style is checked again here, so a sent message without the style notifies nothing.
    void onLButtonDown(UINT, WPARAM, LPARAM)
    {
        if (style() & SS_NOTIFY) NotifyParent(h, STN_CLICKED);
    }
    void onLButtonDblClk(UINT, WPARAM, LPARAM)
    {
        if (style() & SS_NOTIFY) NotifyParent(h, STN_DBLCLK);
    }
    // DLGC_STATIC marks the control as a static for the dialog manager.
    LRESULT onGetDlgCode(UINT, WPARAM, LPARAM) { return DLGC_STATIC; }
    // STM_SETICON carries the handle in wParam and STM_SETIMAGE in lParam; the image type is not
    // kept. The previous handle is returned, and a repaint shows the change.
    LRESULT onSetImage(UINT msg, WPARAM wp, LPARAM lp)
    {
        HANDLE old = image;
        image = reinterpret_cast<HANDLE>(msg == STM_SETICON ? wp : lp);
        InvalidateRect(h, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    // Both get messages return the one stored handle, whatever image type is asked for.
    LRESULT onGetImage(UINT, WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(image); }

    // WM_LBUTTONDBLCLK arrives only because the class is registered with CS_DBLCLKS below.
    static constexpr Row kMessages[] = {PV_LABEL_ROWS,
                                        Row(WM_NCHITTEST, &Self::onNcHitTest),
                                        Row(WM_LBUTTONDOWN, &Self::onLButtonDown),
                                        Row(WM_LBUTTONDBLCLK, &Self::onLButtonDblClk),
                                        Row(WM_GETDLGCODE, &Self::onGetDlgCode),
                                        Row(STM_SETIMAGE, &Self::onSetImage),
                                        Row(STM_SETICON, &Self::onSetImage),
                                        Row(STM_GETIMAGE, &Self::onGetImage),
                                        Row(STM_GETICON, &Self::onGetImage)};
};

// ---- Button ----
struct ButtonCtl : TableControl<ButtonCtl> {
    ButtonCtl(HWND hw, const CREATESTRUCT*) : TableControl(hw) {}
    // One of BST_UNCHECKED, BST_CHECKED and BST_INDETERMINATE; setCheck keeps it within these
    // three.
    UINT check = BST_UNCHECKED;
    // True while the button is drawn pressed. A mouse press inside it, Space or BM_SETSTATE sets
    // it; release, dragging out or losing focus clears it.
    bool pushed = false;
    bool focused = false;
    // Stored and handed back by BM_SETIMAGE and BM_GETIMAGE; the painting here does not draw it.
    HANDLE image = nullptr;

    // Room for the caption where a button measures it (the group box, the focus rectangle).
    static constexpr int kCaptionChars = 512;
    // The check box and radio button mark, and the gap between it and the text.
    static constexpr int kBoxSize = 13;
    static constexpr int kBoxGap = 4;

    UINT type() const { return style() & BS_TYPEMASK; }
    // True only for group boxes, which the group box painting relies on lying below the controls
    // they frame.
    bool staysAtBottom() const override { return type() == BS_GROUPBOX; }
    bool isRadio() const { return type() == BS_RADIOBUTTON || type() == BS_AUTORADIOBUTTON; }
    bool isCheck() const
    {
        UINT t = type();
        return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE;
    }
    bool isPush() const
    {
        UINT t = type();
        // BS_USERBUTTON is handled as a plain push button everywhere these tests are used.
        return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_USERBUTTON;
    }
    // BS_PUSHLIKE counts only on check boxes and radio buttons. Such a button is painted as a push
    // button and shown sunk while checked.
    bool isPushLike() const { return (style() & BS_PUSHLIKE) && (isCheck() || isRadio()); }
    // The caption's extent in the DC's font; false when there is no caption.
    bool captionExtent(CDC& dc, CSize* ext) const
    {
        char buf[kCaptionChars];
        int n = GetWindowText(h, buf, int(sizeof buf));
        *ext = dc.GetTextExtent(buf, n);
        // The extent is measured even for an empty caption; only the caption's length decides the
        // answer.
        return n > 0;
    }

    void paint(HDC hdc) override
    {
        CDC* dc = CDC::FromHandle(hdc);
        const RECT rc = clientRect();
        // The label font goes in first, so an owner-drawn button's parent receives a DC with it
        // already selected. An owner-drawn button skips the colour message and all painting here.
        selectLabelFont(*dc);
        if (type() == BS_OWNERDRAW) return paintOwnerDraw(hdc, rc);
        // Push buttons ask for button colours; check boxes, radio buttons and group boxes for
        // static ones, as dialogs that colour their labels expect.
        HBRUSH br = ParentCtlColor(h, hdc, isPush() ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC);
        // Group boxes and push-style buttons paint their own backgrounds; only check boxes and
        // radio buttons get FillCtlBackground.
        if (type() == BS_GROUPBOX) return paintGroupBox(*dc, rc, br);
        if (isPush() || isPushLike()) return paintPushButton(*dc, rc);
        FillCtlBackground(h, hdc, rc, br);
        paintCheckBox(*dc, rc);
    }

    void paintOwnerDraw(HDC hdc, RECT rc)
    {
        // The state bits mirror the fields: pressed with focus gives ODS_SELECTED|ODS_FOCUS.
        // ODS_DISABLED comes from the window, not a field.
        UINT state =
            (pushed ? ODS_SELECTED : 0) | (focused ? ODS_FOCUS : 0) | (IsWindowEnabled(h) ? 0 : UINT(ODS_DISABLED));
        DRAWITEMSTRUCT dis{ODT_BUTTON, id(), 0, ODA_DRAWENTIRE, state, h, hdc, rc, 0};
        SendMessage(GetParent(h), WM_DRAWITEM, id(), reinterpret_cast<LPARAM>(&dis));
    }

    void paintGroupBox(CDC& dc, RECT rc, HBRUSH br)
    {
        // Group boxes lie below the controls they frame (see Dispatch), so filling the
        // inside never covers them.
        if (br) dc.FillRect(&rc, CBrush::FromHandle(br));
        TEXTMETRIC tm{};
        dc.GetTextMetrics(&tm);
        RECT frame = rc;
        // Lowering the frame's top by half the text height makes the top line run through the
        // middle of the caption.
        frame.top += tm.tmHeight / 2;
        // Etched: a shadow line with a highlight inside it, the inside left alone.
        RECT inner = frame;
        // The highlight rectangle starts one pixel right and down, and the shadow rectangle ends
        // one pixel short. Together they draw two parallel lines, shadow then highlight, on every
        // side.
        inner.left += 1;
        inner.top += 1;
        dc.Draw3dRect(&inner, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNHIGHLIGHT));
        RECT outer = frame;
        outer.right -= 1;
        outer.bottom -= 1;
        dc.Draw3dRect(&outer, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
        CSize ext;
        if (!captionExtent(dc, &ext)) return;
        // The caption patch starts 8 pixels in and is 4 pixels wider than the text. With a
        // 50-pixel caption it covers x 8 to 62 and erases the frame line behind the text, which is
        // drawn 2 pixels in from the patch's left.
        RECT tr{8, 0, 8 + ext.cx + 4, tm.tmHeight};
        dc.FillSolidRect(&tr, GetSysColor(COLOR_BTNFACE));
        tr.left += 2;
        paintText(dc, h, tr, DT_SINGLELINE | DT_NOCLIP, IsWindowEnabled(h));
    }

    void paintPushButton(CDC& dc, RECT rc)
    {
        // The face is filled with COLOR_BTNFACE whatever brush the parent returned.
        dc.FillSolidRect(&rc, GetSysColor(COLOR_BTNFACE));
        RECT r = rc;
        bool sunk = pushed || (isPushLike() && check == BST_CHECKED);
        // The default button gets a one-pixel window-frame outline, and everything else is drawn
        // one pixel inside it.
        if (type() == BS_DEFPUSHBUTTON) {
            dc.Draw3dRect(&r, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME));
            rInflate(&r, -1, -1);
        }
        // A pressed button, or a checked push-like one, gets a flat shadow outline instead of the
        // raised edge. Its text moves one pixel right and down, so it looks pressed in.
        if (sunk)
            dc.Draw3dRect(&r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
        else
            dc.DrawEdge(&r, EDGE_RAISED, BF_RECT);
        RECT tr = rc;
        if (sunk) rOffset(&tr, 1, 1);
        // Multi-line captions wrap from the top; single-line ones are centred both ways.
        UINT fmt = (style() & BS_MULTILINE) ? DT_CENTER | DT_WORDBREAK : DT_CENTER | DT_VCENTER | DT_SINGLELINE;
        paintText(dc, h, tr, fmt, IsWindowEnabled(h));
        if (!focused) return;
        RECT fr = rc;
        // The focus rectangle sits 4 pixels inside the client edge.
        rInflate(&fr, -4, -4);
        dc.DrawFocusRect(&fr);
    }

    // Check boxes and radio buttons: the box, then the text beside it.
    void paintCheckBox(CDC& dc, RECT rc)
    {
        const DWORD st = style();
        const bool left = (st & BS_LEFTTEXT) != 0;
        // The 13-pixel box is centred vertically: in a 20-pixel-high control its top is 3 and its
        // bottom 16. BS_LEFTTEXT moves it to the right edge.
        RECT boxR{left ? rc.right - kBoxSize : 0, (rc.bottom - kBoxSize) / 2, 0, 0};
        boxR.right = boxR.left + kBoxSize;
        boxR.bottom = boxR.top + kBoxSize;
        dc.DrawFrameControl(&boxR, DFC_BUTTON, boxState());
        RECT tr = rc;
        // The text rectangle gives up the box plus the 4-pixel gap, 17 pixels, on the box's side.
        if (left)
            tr.right -= kBoxSize + kBoxGap;
        else
            tr.left += kBoxSize + kBoxGap;
        UINT fmt = (st & BS_MULTILINE) ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER);
        // BS_CENTER is both alignment bits, so masking with it and comparing with BS_RIGHT picks
        // right alignment alone.
        if ((st & BS_CENTER) == BS_RIGHT) fmt |= DT_RIGHT;
        paintText(dc, h, tr, fmt, IsWindowEnabled(h));
        CSize ext;
        if (!focused || !captionExtent(dc, &ext)) return;
        // The focus rectangle hugs the caption's measured extent with a pixel to spare on each
        // side. It starts at the text rectangle's left edge and is centred on the control's
        // height.
        RECT fr{tr.left - 1, (rc.bottom - ext.cy) / 2 - 1, 0, 0};
        fr.right = fr.left + ext.cx + 2;
        fr.bottom = fr.top + ext.cy + 2;
        dc.DrawFocusRect(&fr);
    }

    UINT boxState() const
    {
        const UINT t = type();
        // Picks the DrawFrameControl kind and flags. BS_AUTO3STATE with check at BST_INDETERMINATE
        // gives DFCS_BUTTON3STATE|DFCS_CHECKED; a plain check box set indeterminate by BM_SETCHECK
        // also gets the 3-state look.
        UINT state = isRadio()                                ? DFCS_BUTTONRADIO
                     : (t == BS_3STATE || t == BS_AUTO3STATE) ? DFCS_BUTTON3STATE
                                                              : DFCS_BUTTONCHECK;
        if (check == BST_CHECKED || check == BST_INDETERMINATE) state |= DFCS_CHECKED;
        if (check == BST_INDETERMINATE) state |= DFCS_BUTTON3STATE;
        if (pushed) state |= DFCS_PUSHED;
        if (!IsWindowEnabled(h)) state |= DFCS_INACTIVE;
        return state;
    }

    // The automatic buttons change their state on a click; radio buttons clear their group.
    void clicked()
    {
        UINT t = type();
        // BS_AUTO3STATE steps unchecked, checked, indeterminate and back to unchecked through
        // (check + 1) % 3. Other types than the three automatic ones change nothing.
        if (t == BS_AUTOCHECKBOX)
            setCheck(check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        else if (t == BS_AUTO3STATE)
            setCheck((check + 1) % 3);
        else if (t == BS_AUTORADIOBUTTON) {
            setCheck(BST_CHECKED);
            clearGroup();
        }
        // BN_CLICKED goes out after the new state is set, so a parent reading BM_GETCHECK in its
        // handler sees it. Every type notifies, push buttons included.
        NotifyParent(h, BN_CLICKED);
    }

    void clearGroup()
    {
        HWND parent = GetParent(h);
        // A button with no parent has no siblings to clear.
        if (!parent) return;
        // The group runs from the previous WS_GROUP sibling (inclusive) to the next one (exclusive).
        HWND first = h;
        // Walks back to the nearest sibling with WS_GROUP, which is the button itself if it has
        // the style. Without one, the walk stops at the first sibling.
        while (!(GetWindowLong(first, GWL_STYLE) & WS_GROUP)) {
            HWND prev = GetWindow(first, GW_HWNDPREV);
            if (!prev) break;
            first = prev;
        }
        for (HWND w = first; w; w = GetWindow(w, GW_HWNDNEXT)) {
            if (w != first && (GetWindowLong(w, GWL_STYLE) & WS_GROUP)) break;
            if (w == h) continue;
            // Lookup gives the control object for a window. Windows that are not ButtonCtl, or
            // have no object, give null from dynamic_cast and are passed over.
            Control* c = Lookup(w);
            auto* b = dynamic_cast<ButtonCtl*>(c);
            // Only automatic radio buttons are unchecked; plain radio buttons in the group keep
            // their state.
            if (b && b->type() == BS_AUTORADIOBUTTON) b->setCheck(BST_UNCHECKED);
        }
    }

    void setCheck(UINT v)
    {
        // Values above BST_INDETERMINATE become BST_CHECKED, so BM_SETCHECK with 5 checks the box.
        // The repaint happens only on a real change.
        if (v > BST_INDETERMINATE) v = BST_CHECKED;
        if (v == check) return;
        check = v;
        InvalidateRect(h, nullptr, TRUE);
    }

    void setPushed(bool p)
    {
        // Repaints only when the pressed look actually changes.
        if (p == pushed) return;
        pushed = p;
        InvalidateRect(h, nullptr, TRUE);
    }

    // The messages, one method each; kMessages says which answers which.
    LRESULT onNcHitTest(UINT, WPARAM, LPARAM) { return type() == BS_GROUPBOX ? HTTRANSPARENT : HTCLIENT; }
    LRESULT onGetDlgCode(UINT, WPARAM, LPARAM)
    {
        UINT t = type();
        // The codes let the dialog manager tell default push buttons from others and group radio
        // buttons for arrow keys. A group box reports itself as a static.
        if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (t == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (isRadio()) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (t == BS_GROUPBOX) return DLGC_STATIC;
        return DLGC_BUTTON;
    }
    void onSetFocus(UINT, WPARAM, LPARAM)
    {
        focused = true;
        InvalidateRect(h, nullptr, TRUE);
        // BN_SETFOCUS and BN_KILLFOCUS go out only with BS_NOTIFY.
        if (style() & BS_NOTIFY) NotifyParent(h, BN_SETFOCUS);
    }
    void onKillFocus(UINT, WPARAM, LPARAM)
    {
        focused = false;
        // Losing focus ends any mouse tracking and clears the pressed look without a click, so a
        // press begun before focus moved never completes.
        stopTracking();
        setPushed(false);
        InvalidateRect(h, nullptr, TRUE);
        if (style() & BS_NOTIFY) NotifyParent(h, BN_KILLFOCUS);
    }
    void onLButtonDown(UINT msg, WPARAM, LPARAM)
    {
        // Group boxes take no clicks.
        if (type() == BS_GROUPBOX) return;
        // With BS_NOTIFY a double click only notifies. Without it, the second click is handled as
        // another press, so double-clicking an automatic check box toggles it twice.
        if (msg == WM_LBUTTONDBLCLK && (style() & BS_NOTIFY)) return NotifyParent(h, BN_DOUBLECLICKED);
        // The capture makes sure the release is seen even after the pointer leaves the button. The
        // tracking flag lets move and release tell this press from others.
        SetFocus(h);
        SetCapture(h);
        tracking = true;
        setPushed(true);
    }
    void onMouseMove(UINT, WPARAM, LPARAM lp)
    {
        // While tracking, the button looks pressed only while the pointer is inside its client
        // rectangle, so dragging out and back in toggles the look.
        if (tracking) setPushed(rHit(clientRect(), lpPoint(lp)));
    }
    void onLButtonUp(UINT, WPARAM, LPARAM)
    {
        if (!tracking) return;
        tracking = false;
        // The pressed state is read before it is cleared. ReleaseCapture raises WM_CAPTURECHANGED,
        // which finds tracking already false and does nothing. A release outside the button gives
        // no click.
        bool was = pushed;
        setPushed(false);
        ReleaseCapture();
        if (was) clicked();
    }
    void onButtonCaptureChanged(UINT, WPARAM, LPARAM)
    {
        // If another window takes the capture mid-press, the press is dropped without a click.
        if (!tracking) return;
        tracking = false;
        setPushed(false);
    }
    void onKeyDown(UINT, WPARAM wp, LPARAM)
    {
        // Space presses the button; the click comes on key-up.
        if (wp == VK_SPACE && type() != BS_GROUPBOX) setPushed(true);
    }
    void onKeyUp(UINT, WPARAM wp, LPARAM)
    {
        // The click needs the key-up while the button is still pressed. Losing focus in between
        // clears pushed, so no click follows.
        if (wp != VK_SPACE || !pushed) return;
        setPushed(false);
        clicked();
    }
    // WM_CHAR is answered with nothing, so typed characters, Space included, do nothing here.
    void onChar(UINT, WPARAM, LPARAM) {}
    // Push buttons and group boxes always report BST_UNCHECKED (0), and BM_SETCHECK is ignored on
    // them.
    LRESULT onGetCheck(UINT, WPARAM, LPARAM) { return (isCheck() || isRadio()) ? check : 0; }
    void onSetCheck(UINT, WPARAM wp, LPARAM)
    {
        if (isCheck() || isRadio()) setCheck(UINT(wp));
    }
    // The check state sits in the low bits, with BST_PUSHED and BST_FOCUS added from the fields.
    LRESULT onGetState(UINT, WPARAM, LPARAM) { return check | (pushed ? BST_PUSHED : 0) | (focused ? BST_FOCUS : 0); }
    // Any nonzero wParam shows the button pressed; it does not click.
    void onSetState(UINT, WPARAM wp, LPARAM) { setPushed(wp != 0); }
    void onSetStyle(UINT, WPARAM wp, LPARAM lp)
    {
        // The button's own style is the low word; the window's bits stay.
        setStyleBits(0xFFFF, DWORD(wp & 0xFFFF));
        // A nonzero lParam asks for a repaint with the new style.
        if (lp) InvalidateRect(h, nullptr, TRUE);
    }
    void onClick(UINT, WPARAM, LPARAM)
    {
        // A disabled button ignores BM_CLICK. Otherwise it acts as a completed click without
        // showing a press.
        if (IsWindowEnabled(h)) clicked();
    }
    LRESULT onSetImage(UINT, WPARAM, LPARAM lp)
    {
        HANDLE old = image;
        // The previous handle is returned; wParam, the image type, is not kept.
        image = reinterpret_cast<HANDLE>(lp);
        InvalidateRect(h, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    LRESULT onGetImage(UINT, WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(image); }

    // WM_LBUTTONDBLCLK shares onLButtonDown, which tells the two apart by msg.
    static constexpr Row kMessages[] = {PV_LABEL_ROWS,
                                        Row(WM_NCHITTEST, &Self::onNcHitTest),
                                        Row(WM_GETDLGCODE, &Self::onGetDlgCode),
                                        Row(WM_SETFOCUS, &Self::onSetFocus),
                                        Row(WM_KILLFOCUS, &Self::onKillFocus),
                                        Row(WM_LBUTTONDOWN, &Self::onLButtonDown),
                                        Row(WM_LBUTTONDBLCLK, &Self::onLButtonDown),
                                        Row(WM_MOUSEMOVE, &Self::onMouseMove),
                                        Row(WM_LBUTTONUP, &Self::onLButtonUp),
                                        Row(WM_CAPTURECHANGED, &Self::onButtonCaptureChanged),
                                        Row(WM_KEYDOWN, &Self::onKeyDown),
                                        Row(WM_KEYUP, &Self::onKeyUp),
                                        Row(WM_CHAR, &Self::onChar),
                                        Row(BM_GETCHECK, &Self::onGetCheck),
                                        Row(BM_SETCHECK, &Self::onSetCheck),
                                        Row(BM_GETSTATE, &Self::onGetState),
                                        Row(BM_SETSTATE, &Self::onSetState),
                                        Row(BM_SETSTYLE, &Self::onSetStyle),
                                        Row(BM_CLICK, &Self::onClick),
                                        Row(BM_SETIMAGE, &Self::onSetImage),
                                        Row(BM_GETIMAGE, &Self::onGetImage)};
};

void RegisterStatic()
{
    // CS_DBLCLKS lets the double-click rows receive WM_LBUTTONDBLCLK.
    RegisterControlClass(WC_STATIC, CtlProc<StaticCtl>, CS_DBLCLKS | CS_GLOBALCLASS | CS_PARENTDC);
}

void RegisterButton()
{
    // The same class styles as the static.
    RegisterControlClass(WC_BUTTON, CtlProc<ButtonCtl>, CS_DBLCLKS | CS_GLOBALCLASS | CS_PARENTDC);
}

}  // namespace pvctl
