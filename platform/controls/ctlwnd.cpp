// The framework's control wrappers.

#include "platform/controls/ctlwnd.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Registers runtime class information for the control wrappers and implements the parts that need
// more than one message. PvCreateControl creates every control. Reflected owner-draw messages go
// back to the control's virtual handlers. String fetches size their buffer from the length the
// control reports. It also holds the check-box list box, the tree item accessors and rich-edit
// streaming to and from strings. The check list box keeps one vector of check states per window,
// stored as a window property: WindowProc creates it on the first message, keeps it in step with
// inserts and deletes, and frees it on WM_NCDESTROY, while SetCheck, toggle and DrawItem reach it
// through stateOf. Rich-edit streaming passes a StringCookie through the EDITSTREAM so its
// callbacks can read from or append to a string.
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CCheckListBox, CListBox)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)

BOOL PvCreateControl(CWnd* pWnd, LPCTSTR lpszClass, LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                     UINT nID, DWORD dwExStyle)
{
    // Registration runs on every call, before CreateEx, so the standard class names exist even for
    // the first control made; the result is CreateEx's success flag.
    PvRegisterStandardControls();
    return pWnd->CreateEx(dwExStyle, lpszClass, lpszText, dwStyle, rect, pParentWnd, nID);
}

// Owner-draw messages that the parent reflects come back to the control's own handlers.
template <class T> static BOOL ownerDrawNotify(T* self, UINT message, LPARAM lParam, LRESULT* pResult)
{
    // Returns TRUE for the four owner-draw messages, so the caller stops there; any other message
    // gives FALSE and the caller falls through to CWnd::OnChildNotify.
    switch (message) {
    case WM_DRAWITEM: self->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); break;
    case WM_MEASUREITEM: self->MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)); break;
    // The comparison result from CompareItem is the message's answer, so it is stored as it is
    // instead of the TRUE that the other three cases report.
    case WM_COMPAREITEM: {
        LRESULT r = self->CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
        if (pResult) *pResult = r;
        return TRUE;
    }
    case WM_DELETEITEM: self->DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam)); break;
    default: return FALSE;
    }
    if (pResult) *pResult = TRUE;
    return TRUE;
}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Only WM_DRAWITEM is routed for buttons; every other message, including the other owner-draw
    // ones, goes to CWnd.
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        if (pResult) *pResult = TRUE;
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (ownerDrawNotify(this, message, lParam, pResult)) return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (ownerDrawNotify(this, message, lParam, pResult)) return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

void CListBox::GetText(int nIndex, CString& rString) const
{
    // GetTextLen gives the length without the terminator, or a negative error for a bad index,
    // which leaves rString empty. For a 5-character item the buffer is 6 zeroed bytes, so the
    // copied text always ends in a terminator.
    int n = GetTextLen(nIndex);
    if (n < 0) {
        rString.Empty();
        return;
    }
    std::vector<char> buf(size_t(n) + 1, 0);
    GetText(nIndex, buf.data());
    rString = buf.data();
}

void CComboBox::GetLBText(int nIndex, CString& rString) const
{
    // Same sizing as CListBox::GetText: a negative length leaves rString empty, otherwise the
    // buffer holds the length plus one zeroed byte.
    int n = GetLBTextLen(nIndex);
    if (n < 0) {
        rString.Empty();
        return;
    }
    std::vector<char> buf(size_t(n) + 1, 0);
    GetLBText(nIndex, buf.data());
    rString = buf.data();
}

// ---- CCheckListBox ----
// The check states live in a side table (a window property) kept in step with the items on
// insert and delete, so each item's data stays the caller's.

CCheckListBox::~CCheckListBox()
{
    // WM_NCDESTROY removes and frees the table first, so here it is only freed when the window
    // handle is still attached and still carries the property.
    auto* v = reinterpret_cast<std::vector<State>*>(::GetProp(m_hWnd, "PvCheckStates"));
    if (m_hWnd && v) {
        ::RemoveProp(m_hWnd, "PvCheckStates");
        delete v;
    }
}

BOOL CCheckListBox::PreCreateWindow(CREATESTRUCT& cs)
{
    // Owner-draw fixed lets DrawItem paint a box beside each row, and LBS_HASSTRINGS makes the
    // control keep the item strings that DrawItem reads back with GetText.
    cs.style |= LBS_OWNERDRAWFIXED | LBS_HASSTRINGS;
    return CListBox::PreCreateWindow(cs);
}

BOOL CCheckListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // The same styles are forced on this creation path too, so they hold whichever way the window
    // is made.
    dwStyle |= LBS_OWNERDRAWFIXED | LBS_HASSTRINGS;
    return CListBox::Create(dwStyle, rect, pParentWnd, nID);
}

CCheckListBox::State* CCheckListBox::stateOf(int nIndex) const
{
    // Null means no window, no table yet, or an index outside the table, and every caller then
    // skips its work. The pointer aims into the vector, so it is only good until the next insert
    // or delete shifts it.
    if (!m_hWnd) return nullptr;
    auto* v = reinterpret_cast<std::vector<State>*>(::GetProp(m_hWnd, "PvCheckStates"));
    if (!v) return nullptr;
    if (nIndex < 0 || nIndex >= int(v->size())) return nullptr;
    return &(*v)[size_t(nIndex)];
}

void CCheckListBox::SetCheck(int nIndex, int nCheck)
{
    State* s = stateOf(nIndex);
    if (!s) return;
    s->check = nCheck;
    RECT r;
    // Only this item's rectangle is invalidated, without erasing, since DrawItem fills the whole
    // row itself.
    if (GetItemRect(nIndex, &r) != LB_ERR) InvalidateRect(&r, FALSE);
}

int CCheckListBox::GetCheck(int nIndex) const
{
    State* s = stateOf(nIndex);
    // Items with no state read as unchecked.
    return s ? s->check : 0;
}

void CCheckListBox::Enable(int nIndex, BOOL bEnabled)
{
    State* s = stateOf(nIndex);
    if (!s) return;
    // Stored as bool, so any nonzero BOOL counts as enabled.
    s->enabled = bEnabled != FALSE;
    RECT r;
    if (GetItemRect(nIndex, &r) != LB_ERR) InvalidateRect(&r, FALSE);
}

BOOL CCheckListBox::IsEnabled(int nIndex) const
{
    State* s = stateOf(nIndex);
    // Items with no state read as disabled.
    return s ? s->enabled : FALSE;
}

void CCheckListBox::toggle(int nIndex)
{
    State* s = stateOf(nIndex);
    // Disabled items ignore clicks and the space bar.
    if (!s || !s->enabled) return;
    // Three-state styles cycle 0, 1, 2 and back, the others 0 and 1: with three modes a check of 2
    // gives (2+1)%3 = 0, and with two modes a check of 1 gives (1+1)%2 = 0.
    int modes = (m_nStyle == BS_AUTO3STATE || m_nStyle == BS_3STATE) ? 3 : 2;
    SetCheck(nIndex, (s->check + 1) % modes);
    // The parent gets WM_COMMAND with the control ID in the low word, CLBN_CHKCHANGE in the high
    // word and this window's handle as lParam; calling SetCheck directly sends nothing.
    if (CWnd* p = GetParent())
        p->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), CLBN_CHKCHANGE), reinterpret_cast<LPARAM>(m_hWnd));
}

void CCheckListBox::MeasureItem(LPMEASUREITEMSTRUCT mis)
{
    // Keeps each row at least 15 pixels tall so the 13-pixel box fits; a taller proposed height is
    // kept as it is.
    if (mis) mis->itemHeight = std::max<UINT>(mis->itemHeight, 15);
}

void CCheckListBox::DrawItem(LPDRAWITEMSTRUCT dis)
{
    // A negative item ID has no item behind it, so nothing is painted.
    if (!dis || int(dis->itemID) < 0) return;
    CDC* dc = CDC::FromHandle(dis->hDC);
    CRect rc(dis->rcItem);
    const State* s = stateOf(int(dis->itemID));
    bool sel = (dis->itemState & ODS_SELECTED) != 0;
    dc->FillSolidRect(&rc, GetSysColor(COLOR_WINDOW));
    // A 13-pixel box one pixel in from the left, centred vertically: for a 17-pixel row (17-13)/2
    // = 2, so the box spans top+2 to top+15.
    RECT box{rc.left + 1, rc.top + (rc.Height() - 13) / 2, rc.left + 14, rc.top + (rc.Height() - 13) / 2 + 13};
    UINT st = DFCS_BUTTONCHECK | DFCS_FLAT;
    if (s && s->check) st |= DFCS_CHECKED;
    // A check of 2 draws the indeterminate three-state box; any nonzero check also sets
    // DFCS_CHECKED.
    if (s && s->check == 2) st |= DFCS_BUTTON3STATE;
    if (s && !s->enabled) st |= DFCS_INACTIVE;
    dc->DrawFrameControl(&box, DFC_BUTTON, st);
    // The text area starts 17 pixels in, clear of the box, and only this part gets the selection
    // highlight, so the box keeps the window colour.
    CRect tr(rc.left + 17, rc.top, rc.right, rc.bottom);
    CString text;
    GetText(int(dis->itemID), text);
    if (sel) dc->FillSolidRect(&tr, GetSysColor(COLOR_HIGHLIGHT));
    dc->SetBkMode(TRANSPARENT);
    // Disabled items draw grey text even when selected.
    dc->SetTextColor(s && !s->enabled ? GetSysColor(COLOR_GRAYTEXT)
                                      : GetSysColor(sel ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    CRect t2 = tr;
    t2.left += 2;
    dc->DrawText(text, &t2, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (dis->itemState & ODS_FOCUS) dc->DrawFocusRect(&tr);
}

LRESULT CCheckListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The table is made on the first message the window gets, sized to the items already present,
    // so its indexes match the control's from then on.
    auto* v = reinterpret_cast<std::vector<State>*>(::GetProp(m_hWnd, "PvCheckStates"));
    if (!v) {
        v = new std::vector<State>(size_t(std::max(0, int(DefWindowProc(LB_GETCOUNT, 0, 0)))));
        ::SetProp(m_hWnd, "PvCheckStates", v);
    }
    switch (message) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
        LRESULT r = CListBox::WindowProc(message, wParam, lParam);
        // The result is the index where the string landed, which in a sorted list can differ from
        // wParam, so a default State goes there; a negative error result leaves the table alone.
        if (r >= 0 && size_t(r) <= v->size()) v->insert(v->begin() + r, State{});
        return r;
    }
    case LB_DELETESTRING: {
        LRESULT r = CListBox::WindowProc(message, wParam, lParam);
        // A non-negative result means the delete worked, so the state at wParam is erased to keep
        // the later items aligned.
        if (r >= 0 && wParam < v->size()) v->erase(v->begin() + long(wParam));
        return r;
    }
    // The table is cleared before forwarding; the break passes the message on to the list box.
    case LB_RESETCONTENT: v->clear(); break;
    case WM_LBUTTONDOWN: {
        CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        BOOL outside = TRUE;
        // The hit test comes before the list box handles the click. The item toggles afterwards
        // only when the click lands inside an item and within 15 pixels of its left edge, the box
        // column.
        UINT idx = ItemFromPoint(pt, outside);
        LRESULT r = CListBox::WindowProc(message, wParam, lParam);
        RECT ir;
        if (!outside && GetItemRect(int(idx), &ir) != LB_ERR && pt.x < ir.left + 15) toggle(int(idx));
        return r;
    }
    case WM_KEYDOWN:
        if (wParam == VK_SPACE) {
            int i = GetCurSel();
            if (i >= 0) toggle(i);
            // Space toggles the current selection and is consumed, so the list box never sees it;
            // other keys fall through.
            return 0;
        }
        break;
    case WM_NCDESTROY:
        ::RemoveProp(m_hWnd, "PvCheckStates");
        delete v;
        break;
    default: break;
    }
    return CListBox::WindowProc(message, wParam, lParam);
}

// ---- CTreeCtrl ----
#include "platform/controls/treectrl.h"

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

HTREEITEM CTreeCtrl::InsertItem(UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                                UINT nStateMask, LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    TVINSERTSTRUCT tvi{};
    tvi.hParent = hParent;
    tvi.hInsertAfter = hInsertAfter;
    tvi.item.mask = nMask;
    tvi.item.pszText = const_cast<LPTSTR>(lpszItem);
    tvi.item.iImage = nImage;
    tvi.item.iSelectedImage = nSelectedImage;
    tvi.item.state = nState;
    tvi.item.stateMask = nStateMask;
    tvi.item.lParam = lParam;
    return InsertItem(&tvi);
}

CImageList* CTreeCtrl::SetImageList(CImageList* pImageList, int nImageList)
{
    // The previous list comes back as a handle and is wrapped with FromHandle; a null pImageList
    // sends a null handle for the list of type nImageList.
    HIMAGELIST old = reinterpret_cast<HIMAGELIST>(
        SendMessage(TVM_SETIMAGELIST, WPARAM(nImageList),
                    reinterpret_cast<LPARAM>(pImageList ? pImageList->m_hImageList : nullptr)));
    return CImageList::FromHandle(old);
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const
{
    TVITEM tv{};
    tv.mask = TVIF_CHILDREN | TVIF_HANDLE;
    tv.hItem = hItem;
    // TVIF_HANDLE picks the item by hItem; a failed lookup reads as having no children.
    return GetItem(&tv) && tv.cChildren != 0;
}

BOOL CTreeCtrl::SetItem(HTREEITEM hItem, UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                        UINT nStateMask, LPARAM lParam)
{
    TVITEM tv{};
    tv.mask = nMask;
    tv.hItem = hItem;
    tv.pszText = const_cast<LPTSTR>(lpszItem);
    tv.iImage = nImage;
    tv.iSelectedImage = nSelectedImage;
    tv.state = nState;
    tv.stateMask = nStateMask;
    tv.lParam = lParam;
    return SetItem(&tv);
}

CString CTreeCtrl::GetItemText(HTREEITEM hItem) const
{
    // The text goes into a fixed 4096-char buffer whose size is given to the control in
    // cchTextMax; a failed lookup returns an empty string.
    std::vector<char> buf(4096, 0);
    TVITEM tv{};
    tv.mask = TVIF_TEXT | TVIF_HANDLE;
    tv.hItem = hItem;
    tv.pszText = buf.data();
    tv.cchTextMax = int(buf.size());
    if (!GetItem(&tv)) return CString();
    return CString(buf.data());
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const
{
    TVITEM tv{};
    tv.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
    tv.hItem = hItem;
    if (!GetItem(&tv)) return FALSE;
    nImage = tv.iImage;
    nSelectedImage = tv.iSelectedImage;
    return TRUE;
}

UINT CTreeCtrl::GetItemState(HTREEITEM hItem, UINT nStateMask) const
{
    TVITEM tv{};
    tv.mask = TVIF_STATE | TVIF_HANDLE;
    tv.hItem = hItem;
    tv.stateMask = nStateMask;
    // Only the bits asked for in nStateMask are returned, and a failed lookup gives 0.
    return GetItem(&tv) ? (tv.state & nStateMask) : 0;
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const
{
    TVITEM tv{};
    tv.mask = TVIF_PARAM | TVIF_HANDLE;
    tv.hItem = hItem;
    // A failed lookup gives 0, which cannot be told apart from item data of 0.
    return GetItem(&tv) ? DWORD_PTR(tv.lParam) : 0;
}

// ---- CRichEditCtrl ----
IMPLEMENT_DYNAMIC(CRichEditCtrl, CWnd)

CString CRichEditCtrl::GetSelText() const
{
    CHARRANGE cr{};
    GetSel(cr);
    // The buffer holds twice the selection length plus 2 bytes: a 10-character selection gives 22
    // zeroed bytes, and an empty or reversed range gives 2.
    std::vector<char> buf(size_t(std::max<LONG>(0, cr.cpMax - cr.cpMin)) * 2 + 2, 0);
    SendMessage(EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(buf.data()));
    return CString(buf.data());
}

namespace {
// Carries state between the stream callbacks: in and pos for reading, out for writing.
struct StringCookie {
    const CString* in = nullptr;
    size_t pos = 0;
    std::string out;
};
DWORD readString(DWORD_PTR cookie, LPBYTE buf, LONG cb, LONG* pcb)
{
    auto* c = reinterpret_cast<StringCookie*>(cookie);
    // Copies at most cb bytes from pos onward and advances pos. For a 10-byte string and cb 4096
    // the first call copies 10 and the next copies 0, which ends the stream; returning 0 reports
    // no error.
    size_t left = size_t(c->in->GetLength()) - c->pos;
    size_t n = std::min(left, size_t(std::max<LONG>(cb, 0)));
    memcpy(buf, static_cast<LPCTSTR>(*c->in) + c->pos, n);
    c->pos += n;
    *pcb = LONG(n);
    return 0;
}
DWORD writeString(DWORD_PTR cookie, LPBYTE buf, LONG cb, LONG* pcb)
{
    auto* c = reinterpret_cast<StringCookie*>(cookie);
    // Appends every byte the control hands over and reports all cb as taken.
    c->out.append(reinterpret_cast<const char*>(buf), size_t(std::max<LONG>(cb, 0)));
    *pcb = cb;
    return 0;
}
}  // namespace

void CRichEditCtrl::PvSetRtf(const CString& rtf, int nFormat)
{
    StringCookie c;
    c.in = &rtf;
    // The cookie lives in this stack frame; StreamIn runs the callbacks inside SendMessage, so it
    // stays valid for all of them.
    EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&c), 0, &readString};
    StreamIn(nFormat, es);
}

CString CRichEditCtrl::PvGetRtf(int nFormat)
{
    StringCookie c;
    EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&c), 0, &writeString};
    StreamOut(nFormat, es);
    // Everything the callbacks collected becomes the returned string.
    return CString(c.out);
}
