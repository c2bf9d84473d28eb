// The list box, and the pop-up list ("ComboLBox") that a combo box drops down.

#include "platform/controls/ctlimpl.h"
#include "platform/controls/listboxint.h"
#include "platform/base/textcase.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <strings.h>
#include <tuple>
#include <vector>

namespace pvctl {

namespace {

// One row: its text when the list has strings, otherwise only data; sel is the mark in a
// multiple-selection list and height the measured height of a variable owner-draw row, 0 until
// measured.
struct Item {
    std::string text;
    ULONG_PTR data = 0;
    bool sel = false;
    int height = 0;
};

// The items in chunks, so that inserting into a list of a hundred thousand moves a few hundred
// of them, not half the list, while an index still finds its item in a few steps.
class ItemStore {
public:
    int size() const { return count_; }
    bool empty() const { return count_ == 0; }
    Item& operator[](int i)
    {
        auto [c, k] = locate(i);
        return chunks_[c][k];
    }
    const Item& operator[](int i) const
    {
        auto [c, k] = locate(i);
        return chunks_[c][k];
    }
    // Inserts before index at, or appends to the last chunk when at equals the count. A chunk that
    // grows past 512 is split: its first 256 items stay and the other 257 become a new chunk right
    // after it. Only starts from that chunk on are recomputed.
    void insert(int at, Item it)
    {
        assert(at >= 0 && at <= count_);
        if (chunks_.empty()) chunks_.emplace_back();
        size_t c = 0;
        int k = 0;
        if (at == count_) {
            c = chunks_.size() - 1;
            k = int(chunks_[c].size());
        } else
            std::tie(c, k) = locate(at);
        auto& v = chunks_[c];
        v.insert(v.begin() + k, std::move(it));
        if (v.size() > kMaxChunk) {
            std::vector<Item> tail(std::make_move_iterator(v.begin() + kMaxChunk / 2),
                                   std::make_move_iterator(v.end()));
            v.resize(kMaxChunk / 2);
            chunks_.insert(chunks_.begin() + long(c) + 1, std::move(tail));
        }
        ++count_;
        reindexFrom(c);
    }
    // A chunk left empty is removed so locate never lands on one; starts are then recomputed from
    // c, which is past the end when the last chunk went, leaving only the resize to do.
    void erase(int at)
    {
        auto [c, k] = locate(at);
        chunks_[c].erase(chunks_[c].begin() + k);
        if (chunks_[c].empty()) chunks_.erase(chunks_.begin() + long(c));
        --count_;
        reindexFrom(c);
    }
    void clear()
    {
        chunks_.clear();
        starts_.clear();
        count_ = 0;
    }
    // Visits every item in index order.
    template <class F> void forEach(F f)
    {
        for (auto& v : chunks_)
            for (Item& it : v) f(it);
    }
    template <class F> int countIf(F f) const
    {
        int n = 0;
        for (const auto& v : chunks_)
            for (const Item& it : v) n += f(it) ? 1 : 0;
        return n;
    }

private:
    static constexpr size_t kMaxChunk = 512;
    // Finds the chunk whose start is the last one not above i. With starts {0, 256, 512} and i
    // 300, upper_bound stops at 512, one back is chunk 1, and the offset is 44.
    std::pair<size_t, int> locate(int i) const
    {
        assert(i >= 0 && i < count_);
        size_t c = size_t(std::upper_bound(starts_.begin(), starts_.end(), i) - starts_.begin()) - 1;
        return {c, i - starts_[c]};
    }
    // Keeps starts_ at one entry per chunk; chunks before c keep their starts because nothing
    // before them changed.
    void reindexFrom(size_t c)
    {
        starts_.resize(chunks_.size());
        int at = c == 0 ? 0 : starts_[c - 1] + int(chunks_[c - 1].size());
        for (size_t k = c; k < chunks_.size(); ++k) {
            starts_[k] = at;
            at += int(chunks_[k].size());
        }
    }
    std::vector<std::vector<Item>> chunks_;
    std::vector<int> starts_;  // index of each chunk's first item
    int count_ = 0;
};

// How long typed letters keep adding to one search (ms).
constexpr DWORD kTypeAheadPause = 1000;

}  // namespace

// The state behind one list window, also used for a combo box's pop-up list; messages reach the
// on* methods through kMessages.
struct ListBoxCtl : TableControl<ListBoxCtl> {
    ItemStore items;
    int anchorSel = -1;  // where an extended selection's range starts
    std::string typed;   // letters of the type-ahead search so far
    // Tick count of the last typed letter.
    DWORD typedAt = 0;
    // Index of the first row shown.
    int top = 0;
    int cur = -1;  // the selection (single) or the focus item (multiple)
    // Row height for every row except measured rows of a variable owner-draw list.
    int itemH = 16;
    bool focused = false;
    HWND combo = nullptr;  // set for the pop-up list of a combo box
    bool wantV = false;    // the bar comes and goes with the items; the wish stays
    bool wantH = false;    // shown only while the horizontal extent is wider than the list
    int hExtent = 0;       // LB_SETHORIZONTALEXTENT, in pixels

    // A window of class ComboLBox with a creation parameter takes that parameter as its combo. The
    // row height starts as the font height plus one: 15 gives 16.
    ListBoxCtl(HWND hw, const CREATESTRUCT* cs) : TableControl(hw)
    {
        if (cs && cs->lpCreateParams && cs->lpszClass && strcasecmp(cs->lpszClass, WC_COMBOLBOX) == 0)
            combo = reinterpret_cast<HWND>(cs->lpCreateParams);
        TEXTMETRIC tm{};
        MeasureDC(currentFont()).GetTextMetrics(&tm);
        itemH = std::max<int>(1, tm.tmHeight + 1);
        wantV = cs && (cs->style & WS_VSCROLL);
        wantH = cs && (cs->style & WS_HSCROLL);
    }

    DWORD lstyle() const
    {
        // The pop-up list takes its owner-draw and string styles from the combo box.
        if (!combo) return style();
        DWORD cs = DWORD(GetWindowLong(combo, GWL_STYLE));
        // The pop-up list always reports to its combo.
        DWORD s = LBS_NOTIFY;
        if (cs & CBS_OWNERDRAWFIXED) s |= LBS_OWNERDRAWFIXED;
        if (cs & CBS_OWNERDRAWVARIABLE) s |= LBS_OWNERDRAWVARIABLE;
        if (cs & CBS_HASSTRINGS) s |= LBS_HASSTRINGS;
        if (cs & CBS_SORT) s |= LBS_SORT;
        return s;
    }
    bool ownerDraw() const { return (lstyle() & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
    // A plain list always has strings; owner-draw lists only with LBS_HASSTRINGS.
    bool hasStrings() const { return !ownerDraw() || (lstyle() & LBS_HASSTRINGS); }
    bool multi() const { return (lstyle() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
    // For the pop-up list, owner-draw and compare messages go to the combo's parent and name the
    // combo as the item window.
    HWND notifyTarget() const { return combo ? GetParent(combo) : GetParent(h); }
    HWND itemWindow() const { return combo ? combo : h; }
    UINT ctlType() const { return combo ? ODT_COMBOBOX : ODT_LISTBOX; }
    UINT ctlId() const { return UINT(GetWindowLong(itemWindow(), GWL_ID)); }
    int count() const { return int(items.size()); }
    bool valid(int i) const { return i >= 0 && i < count(); }

    // The pop-up list passes every code to its combo; a plain list reports only with LBS_NOTIFY,
    // except LBN_ERRSPACE.
    void notify(int code)
    {
        if (combo) {
            SendMessage(combo, PVM_LISTNOTIFY, WPARAM(code), 0);
            return;
        }
        if (!(style() & LBS_NOTIFY) && code != LBN_ERRSPACE) return;
        NotifyParent(h, code);
    }

    int heightOf(int i) const
    {
        if ((lstyle() & LBS_OWNERDRAWVARIABLE) && valid(i) && items[i].height > 0) return items[i].height;
        return itemH;
    }
    int clientH() const
    {
        RECT rc;
        GetClientRect(h, &rc);
        return rc.bottom - rc.top;
    }
    // Counts the rows that fit wholly from top: with a 50 pixel client and 16 pixel rows, rows end
    // at 16, 32 and 48, the fourth would end at 64, giving 3. Never less than 1, so paging always
    // moves.
    int visibleCount() const
    {
        int y = 0, n = 0;
        for (int i = top; i < count(); ++i) {
            y += heightOf(i);
            if (y > clientH()) break;
            ++n;
        }
        return std::max(1, n);
    }
    // Rows above top get a negative y by summing upwards. Index 0 of an empty list still gets a
    // rect at the top.
    bool itemRect(int i, RECT* r) const
    {
        if (!valid(i) && !(i == 0 && count() == 0)) return false;
        RECT rc;
        GetClientRect(h, &rc);
        int y = 0;
        if (i >= top)
            for (int k = top; k < i; ++k) y += heightOf(k);
        else
            for (int k = i; k < top; ++k) y -= heightOf(k);
        *r = RECT{0, y, rc.right, y + heightOf(i)};
        return true;
    }
    // Walks rows down from top. A point above the client answers the row before top so a drag
    // upward can scroll; a point below the last row answers the last row and sets outside, as does
    // any point outside the client rect. An empty list answers 0, outside.
    int itemAt(POINT p, bool* outside) const
    {
        RECT rc;
        GetClientRect(h, &rc);
        *outside = !rHit(rc, p);
        int y = 0;
        for (int i = top; i < count(); ++i) {
            int hh = heightOf(i);
            if (p.y < y + hh) return p.y < 0 ? std::max(0, top - 1) : i;
            y += hh;
        }
        *outside = true;
        return count() ? count() - 1 : 0;
    }

    // Asks the owner with WM_MEASUREITEM, offering the current row height. An index below 0 or a
    // fixed style sets the common height, unchanged when the answer is 0; a variable style stores
    // the answer on the item, at least 1.
    void measure(int i)
    {
        MEASUREITEMSTRUCT mis{ctlType(), ctlId(), UINT(i), 0, UINT(itemH), valid(i) ? items[i].data : 0};
        SendMessage(notifyTarget(), WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
        if (i < 0 || !(lstyle() & LBS_OWNERDRAWVARIABLE)) {
            if (mis.itemHeight) itemH = int(mis.itemHeight);
        } else if (valid(i))
            items[i].height = std::max<int>(1, int(mis.itemHeight));
    }

    // The vertical bar counts rows, not pixels: range 0..count-1, page the visible count, position
    // top. The horizontal bar counts pixels of the extent against the client width.
    void updateScroll()
    {
        const UINT mask = SIF_RANGE | SIF_PAGE | SIF_POS | ((style() & LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0);
        if (wantV) {
            SCROLLINFO si{sizeof si, mask, 0, std::max(0, count() - 1), UINT(visibleCount()), top, 0};
            SetScrollInfo(h, SB_VERT, &si, TRUE);
        }
        if (wantH) {
            RECT rc;
            GetClientRect(h, &rc);
            SCROLLINFO si{sizeof si, mask, 0, std::max(0, hExtent - 1), UINT(std::max<LONG>(0, rc.right - rc.left)),
                          0,         0};
            SetScrollInfo(h, SB_HORZ, &si, TRUE);
        }
    }
    // Limits top so the last page ends at the last item. Walking back from the end, maxTop is the
    // row after the first one that no longer fits: 10 rows of 16 in a 50 pixel client overflow at
    // row 6, giving 7, so rows 7 to 9 fill the last page. When all rows fit, maxTop stays 0.
    // Redraws only when top changes.
    void setTop(int t)
    {
        int maxTop = 0;
        // The last page ends with the last item.
        int y = 0;
        for (int i = count() - 1; i >= 0; --i) {
            y += heightOf(i);
            if (y > clientH()) {
                maxTop = i + 1;
                break;
            }
        }
        t = std::clamp(t, 0, std::max(0, std::min(maxTop, count() - 1)));
        if (t == top) return;
        top = t;
        updateScroll();
        InvalidateRect(h, nullptr, TRUE);
    }
    // Scrolls straight to an item above top; for one below, moves top down one row at a time until
    // the item's bottom fits, never past the item.
    void ensureVisible(int i)
    {
        if (!valid(i)) return;
        if (i < top) {
            setTop(i);
            return;
        }
        int y = 0;
        for (int k = top; k <= i; ++k) y += heightOf(k);
        while (y > clientH() && top < i) {
            y -= heightOf(top);
            setTop(top + 1);
        }
    }

    void invalidateItem(int i)
    {
        RECT r;
        if (valid(i) && itemRect(i, &r)) InvalidateRect(h, &r, TRUE);
    }

    // In a multiple-selection list this only moves the focus row: marks stay as they are and
    // nothing is sent. A single list redraws the old and new rows, scrolls to the new one and
    // sends LBN_SELCHANGE only for user actions. An invalid index means no selection.
    void select(int i, bool byUser)
    {
        if (!valid(i)) i = -1;
        if (multi()) {
            invalidateItem(cur);
            cur = i;
            invalidateItem(cur);
            return;
        }
        if (i == cur) return;
        invalidateItem(cur);
        cur = i;
        invalidateItem(cur);
        if (cur >= 0) ensureVisible(cur);
        if (byUser) notify(LBN_SELCHANGE);
    }

    // An out-of-range index appends. cur and anchorSel move with their items when the new row
    // lands at or before them. Answers the index used.
    int insert(int at, LPARAM lp)
    {
        Item it;
        if (hasStrings())
            it.text = lp ? reinterpret_cast<LPCTSTR>(lp) : "";
        else
            it.data = ULONG_PTR(lp);
        if (at < 0 || at > count()) at = count();
        items.insert(at, std::move(it));
        if (cur >= at) ++cur;
        if (anchorSel >= at) ++anchorSel;
        if (lstyle() & LBS_OWNERDRAWVARIABLE) measure(at);
        updateScroll();
        InvalidateRect(h, nullptr, TRUE);
        return at;
    }

    // After the last item that sorts before or with the new one, found by halving.
    int sortedPos(LPARAM lp)
    {
        // Owner-draw lists without strings compare item data through WM_COMPAREITEM instead, with
        // the new data as the second item, index -1.
        std::string_view key = hasStrings() && lp ? reinterpret_cast<LPCTSTR>(lp) : "";
        int lo = 0, hi = count();
        while (lo < hi) {
            int mid = lo + (hi - lo) / 2;
            int c;
            if (hasStrings())
                c = PvCollateNoCase(items[mid].text, key);
            else {
                COMPAREITEMSTRUCT cis{ctlType(),       ctlId(),  itemWindow(), UINT(mid),
                                      items[mid].data, UINT(-1), ULONG_PTR(lp)};
                c = int(SendMessage(notifyTarget(), WM_COMPAREITEM, cis.CtlID, reinterpret_cast<LPARAM>(&cis)));
                // The owner may destroy the list while answering; the search then stops at 0.
                if (!IsWindow(h)) return 0;
            }
            // Equal items move lo past them, so a new item goes after its equals: in a, b, b, c a
            // new b lands at 3.
            if (c > 0)
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    }

    // Owner-draw items are reported with WM_DELETEITEM before they go, while their data can still
    // be read. Callers redraw and update the bars.
    void remove(int i)
    {
        if (ownerDraw()) {
            DELETEITEMSTRUCT dis{ctlType(), ctlId(), UINT(i), itemWindow(), items[i].data};
            SendMessage(notifyTarget(), WM_DELETEITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        }
        items.erase(i);
        if (anchorSel >= count()) anchorSel = -1;
        if (cur == i)
            cur = -1;
        else if (cur > i)
            --cur;
        if (top >= count()) top = std::max(0, count() - 1);
    }

    // Searches forward from the item after `after`, wrapping round so each item is tried once; an
    // invalid `after` starts at 0. Lists without strings compare item data with the pointer value
    // itself; others compare case-insensitively, the whole text when exact, else as a prefix.
    int find(int after, LPCTSTR s, bool exact) const
    {
        if (!s || !count()) return LB_ERR;
        std::string key = s;
        int start = valid(after) ? after + 1 : 0;
        for (int k = 0; k < count(); ++k) {
            int i = (start + k) % count();
            const Item& it = items[i];
            bool hit;
            if (!hasStrings())
                hit = it.data == ULONG_PTR(reinterpret_cast<uintptr_t>(s));
            else if (exact)
                hit = PvCollateNoCase(it.text, key) == 0;
            else
                hit = BeginsWithNoCase(it.text, key);
            if (hit) return i;
        }
        return LB_ERR;
    }

    // Letters typed in quick succession search for an item that begins with all of them; the
    // same letter again steps to the next item with it.
    int typeAhead(UINT ch)
    {
        DWORD now = GetTickCount();
        // The unsigned difference stays right across the tick count wrapping round.
        if (now - typedAt > kTypeAheadPause) typed.clear();
        typedAt = now;
        PvAppendUtf8(typed, ch);
        std::string first;
        PvAppendUtf8(first, ch);
        // repeated stays true only when typed is copies of this letter, as in aaa.
        bool repeated = true;
        for (size_t i = 0; i < typed.size(); i += first.size())
            repeated = repeated && typed.compare(i, first.size(), first) == 0;
        // Repeated letters step to the next item with that letter after the current one.
        if (repeated) return find(cur, first.c_str(), false);
        // A longer prefix searches from the current item itself, so it stays chosen while it still
        // matches.
        return find(cur - 1, typed.c_str(), false);
    }

    // Only the pop-up list calls this. A zero answer or no parent falls back to DefWindowProc.
    HBRUSH comboListColor(HDC hdc) const
    {
        HWND parent = GetParent(combo);
        LRESULT r =
            parent ? SendMessage(parent, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(h))
                   : 0;
        if (!r) r = DefWindowProc(h, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(h));
        return reinterpret_cast<HBRUSH>(r);
    }

    // Owner-draw rows go to the owner with their state; other rows fill the highlight when
    // selected, take grey, highlight or the DC's own text colour, and draw their text 2 pixels in.
    void paint(HDC hdc) override
    {
        CDC* dc = CDC::FromHandle(hdc);
        RECT rc;
        GetClientRect(h, &rc);
        // A combo's list asks the combo's parent, naming itself (class "ComboLBox").
        HBRUSH br = combo ? comboListColor(hdc) : ParentCtlColor(h, hdc, WM_CTLCOLORLISTBOX);
        // Read once before the loop, since selected rows change the DC's text colour.
        COLORREF fg = dc->GetTextColor();
        if (br) dc->FillRect(&rc, CBrush::FromHandle(br));
        dc->SelectObject(reinterpret_cast<HGDIOBJ>(currentFont()));
        dc->SetBkMode(TRANSPARENT);
        bool enabled = IsWindowEnabled(itemWindow());
        int y = 0;
        for (int i = top; i < count() && y < rc.bottom; ++i) {
            RECT ir{0, y, rc.right, y + heightOf(i)};
            y = ir.bottom;
            const Item& it = items[i];
            bool sel = multi() ? it.sel : i == cur;
            if (ownerDraw()) {
                UINT state =
                    (sel ? ODS_SELECTED : 0) | (focused && i == cur ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
                DRAWITEMSTRUCT dis{ctlType(), ctlId(), UINT(i), ODA_DRAWENTIRE, state, itemWindow(), hdc, ir, it.data};
                SendMessage(notifyTarget(), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
                continue;
            }
            if (sel) dc->FillSolidRect(&ir, GetSysColor(COLOR_HIGHLIGHT));
            dc->SetTextColor(!enabled ? GetSysColor(COLOR_GRAYTEXT) : sel ? GetSysColor(COLOR_HIGHLIGHTTEXT) : fg);
            RECT tr = ir;
            tr.left += 2;
            dc->DrawText(it.text.c_str(), int(it.text.size()), &tr,
                         DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_EXPANDTABS);
            // The pop-up list draws no focus rectangle.
            if (focused && i == cur && !combo) dc->DrawFocusRect(&ir);
        }
    }

    // In an extended list, Shift with a valid anchor selects from the anchor to here, keeping
    // other marks when Ctrl is down; Ctrl, or any click in a multiple-selection list, toggles one
    // row and moves the anchor; a plain click selects only this row. A click outside the rows does
    // nothing, double click included.
    void click(POINT p, UINT flags, bool dbl)
    {
        bool outside = false;
        int i = itemAt(p, &outside);
        if (!count()) return;
        if (multi()) {
            if (outside) return;
            bool extended = (lstyle() & LBS_EXTENDEDSEL) != 0;
            if (extended && (flags & MK_SHIFT) && valid(anchorSel))
                selectRange(anchorSel, i, !(flags & MK_CONTROL));
            else if (!extended || (flags & MK_CONTROL)) {
                items[i].sel = !items[i].sel;
                anchorSel = i;
            } else {
                items.forEach([](Item& it) { it.sel = false; });
                items[i].sel = true;
                anchorSel = i;
            }
            cur = i;
            InvalidateRect(h, nullptr, TRUE);
            notify(LBN_SELCHANGE);
        } else {
            if (outside) return;
            select(i, true);
        }
        if (dbl) notify(LBN_DBLCLK);
    }

    // Selects the items from a to b; `only` clears the others first.
    void selectRange(int a, int b, bool only)
    {
        // a and b may come in either order.
        if (only) items.forEach([](Item& it) { it.sel = false; });
        for (int k = std::min(a, b); k <= std::max(a, b); ++k) items[k].sel = true;
    }

    // A drag in an extended-selection list stretches the range from where it began.
    void dragTo(POINT p)
    {
        // Acts only when the pointer reaches a new row, and needs the anchor set by the click.
        bool outside = false;
        int i = itemAt(p, &outside);
        if (!count() || i == cur || !valid(anchorSel)) return;
        selectRange(anchorSel, i, true);
        cur = i;
        ensureVisible(i);
        InvalidateRect(h, nullptr, TRUE);
        notify(LBN_SELCHANGE);
    }

    // Page keys move by one less than a page, at least one: cur 5 with 8 visible rows and PageUp
    // gives max(0, 5 - 7) = 0. PageDown from no selection counts from 0. Space only toggles the
    // focus row of a multiple-selection list.
    void keyDown(UINT vk)
    {
        if (!count()) return;
        int i = cur;
        switch (vk) {
        case VK_UP:
        case VK_LEFT: i = std::max(0, cur - 1); break;
        case VK_DOWN:
        case VK_RIGHT: i = std::min(count() - 1, cur + 1); break;
        case VK_PRIOR: i = std::max(0, cur - std::max(1, visibleCount() - 1)); break;
        case VK_NEXT: i = std::min(count() - 1, std::max(cur, 0) + std::max(1, visibleCount() - 1)); break;
        case VK_HOME: i = 0; break;
        case VK_END: i = count() - 1; break;
        case VK_SPACE:
            if (multi() && valid(cur)) {
                items[cur].sel = !items[cur].sel;
                invalidateItem(cur);
                notify(LBN_SELCHANGE);
            }
            return;
        default: return;
        }
        // Keys move the focus row; an extended list without Ctrl also selects, while a
        // multiple-selection list leaves marks to Space.
        if (multi()) {
            bool extended = (lstyle() & LBS_EXTENDEDSEL) != 0;
            bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
            cur = i;
            ensureVisible(i);
            if (extended && !ctrl) {
                // Arrows move a single selection; with Shift they stretch it from the anchor.
                if (!shift || !valid(anchorSel)) anchorSel = i;
                selectRange(anchorSel, i, true);
                notify(LBN_SELCHANGE);
            }
            InvalidateRect(h, nullptr, TRUE);
            return;
        }
        select(i, true);
    }

    // The messages, one method each; kMessages says which answers which.

    void onCreate(UINT, WPARAM, LPARAM)
    {
        // A fixed owner-draw list asks once for the common row height; variable ones measure each
        // item as it is added.
        if (ownerDraw() && !(lstyle() & LBS_OWNERDRAWVARIABLE)) measure(0);
        updateScroll();
    }
    void onSize(UINT, WPARAM, LPARAM) { updateScroll(); }
    void onSetFont(UINT, WPARAM wp, LPARAM lp)
    {
        font = reinterpret_cast<HFONT>(wp);
        // An owner-draw list keeps its measured height; the low word of lp asks for a redraw.
        if (!ownerDraw()) {
            TEXTMETRIC tm{};
            MeasureDC(currentFont()).GetTextMetrics(&tm);
            itemH = std::max<int>(1, tm.tmHeight + 1);
        }
        updateScroll();
        if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
    }
    LRESULT onGetDlgCode(UINT, WPARAM, LPARAM) { return DLGC_WANTARROWS | DLGC_WANTCHARS; }
    void onSetFocus(UINT, WPARAM, LPARAM)
    {
        focused = true;
        invalidateItem(cur);
        notify(LBN_SETFOCUS);
    }
    void onKillFocus(UINT, WPARAM, LPARAM)
    {
        focused = false;
        invalidateItem(cur);
        stopTracking();
        notify(LBN_KILLFOCUS);
    }
    void onEnable(UINT, WPARAM, LPARAM) { InvalidateRect(h, nullptr, TRUE); }
    // The pop-up list leaves clicks to its combo, in screen coordinates. Taking focus runs other
    // handlers that may destroy the window, hence the check. Capture keeps moves coming while the
    // button is held.
    void onLButtonDown(UINT msg, WPARAM wp, LPARAM lp)
    {
        if (combo) {
            POINT sp = lpPoint(lp);
            ClientToScreen(h, &sp);
            SendMessage(combo, PVM_LISTDOWN, 0, MAKELPARAM(sp.x, sp.y));
            return;
        }
        if (GetFocus() != h) SetFocus(h);
        if (!IsWindow(h)) return;
        click(lpPoint(lp), UINT(wp), msg == WM_LBUTTONDBLCLK);
        SetCapture(h);
        tracking = true;
    }
    // Hovering over the pop-up list selects without notifying; a held button in a single list
    // selects and notifies; an extended list stretches its range.
    void onMouseMove(UINT, WPARAM, LPARAM lp)
    {
        bool outside = false;
        int i = itemAt(lpPoint(lp), &outside);
        if ((combo && !outside) || (tracking && !multi()))
            select(i, !combo);
        else if (tracking && (lstyle() & LBS_EXTENDEDSEL))
            dragTo(lpPoint(lp));
    }
    // The pop-up list reports the pick to its combo: the row index, or -1 when released outside,
    // with the screen point.
    void onLButtonUp(UINT, WPARAM, LPARAM lp)
    {
        if (!combo) return stopTracking();
        bool outside = false;
        int i = itemAt(lpPoint(lp), &outside);
        POINT sp = lpPoint(lp);
        ClientToScreen(h, &sp);
        SendMessage(combo, PVM_LISTPICK, outside ? WPARAM(-1) : WPARAM(i), MAKELPARAM(sp.x, sp.y));
    }
    void onKeyDown(UINT, WPARAM wp, LPARAM) { keyDown(UINT(wp)); }
    void onChar(UINT, WPARAM wp, LPARAM)
    {
        // Control characters below 32 and lists without strings take no type-ahead.
        if (wp < 32 || !hasStrings()) return;
        int i = typeAhead(UINT(wp));
        if (i < 0) return;
        if (!multi()) return select(i, true);
        cur = i;
        ensureVisible(i);
        if (lstyle() & LBS_EXTENDEDSEL) {
            anchorSel = i;
            selectRange(i, i, true);
            notify(LBN_SELCHANGE);
        }
        InvalidateRect(h, nullptr, TRUE);
    }
    void onVScroll(UINT, WPARAM wp, LPARAM) { setTop(ScrollTarget(wp, top, visibleCount(), count())); }
    // Three rows per wheel notch: a delta of +120 moves top up by 3.
    void onMouseWheel(UINT, WPARAM wp, LPARAM) { setTop(top - 3 * short(HIWORD(wp)) / WHEEL_DELTA); }
    LRESULT onAddString(UINT, WPARAM, LPARAM lp) { return insert((lstyle() & LBS_SORT) ? sortedPos(lp) : count(), lp); }
    LRESULT onInsertString(UINT, WPARAM wp, LPARAM lp) { return insert(int(wp), lp); }
    // Answers the count left.
    LRESULT onDeleteString(UINT, WPARAM wp, LPARAM)
    {
        if (!valid(int(wp))) return LB_ERR;
        remove(int(wp));
        updateScroll();
        InvalidateRect(h, nullptr, TRUE);
        return count();
    }
    // Removes from the end so every owner-draw item gets its WM_DELETEITEM and no item shifts.
    void onResetContent(UINT, WPARAM, LPARAM)
    {
        while (count()) remove(count() - 1);
        top = 0;
        cur = -1;
        updateScroll();
        InvalidateRect(h, nullptr, TRUE);
    }
    LRESULT onGetCount(UINT, WPARAM, LPARAM) { return count(); }
    // A multiple list answers its focus row.
    LRESULT onGetCurSel(UINT, WPARAM, LPARAM) { return multi() ? cur : (cur < 0 ? LB_ERR : cur); }
    LRESULT onSetCurSel(UINT, WPARAM wp, LPARAM)
    {
        if (multi()) return LB_ERR;
        select(int(wp), false);
        return valid(int(wp)) ? int(wp) : LB_ERR;
    }
    // The caller's buffer must hold the text and its terminator; without strings the item data
    // bytes are copied instead and their size answered.
    LRESULT onGetText(UINT, WPARAM wp, LPARAM lp)
    {
        if (!valid(int(wp)) || !lp) return LB_ERR;
        const Item& it = items[int(wp)];
        if (!hasStrings()) {
            memcpy(reinterpret_cast<void*>(lp), &it.data, sizeof it.data);
            return sizeof it.data;
        }
        memcpy(reinterpret_cast<char*>(lp), it.text.c_str(), it.text.size() + 1);
        return LRESULT(it.text.size());
    }
    LRESULT onGetTextLen(UINT, WPARAM wp, LPARAM)
    {
        if (!valid(int(wp))) return LB_ERR;
        return hasStrings() ? LRESULT(items[int(wp)].text.size()) : LRESULT(sizeof(ULONG_PTR));
    }
    LRESULT onGetItemData(UINT, WPARAM wp, LPARAM) { return valid(int(wp)) ? LRESULT(items[int(wp)].data) : LB_ERR; }
    LRESULT onSetItemData(UINT, WPARAM wp, LPARAM lp)
    {
        if (!valid(int(wp))) return LB_ERR;
        items[int(wp)].data = ULONG_PTR(lp);
        return 0;
    }
    LRESULT onFindString(UINT msg, WPARAM wp, LPARAM lp)
    {
        return find(int(wp), reinterpret_cast<LPCTSTR>(lp), msg == LB_FINDSTRINGEXACT);
    }
    LRESULT onSelectString(UINT, WPARAM wp, LPARAM lp)
    {
        int i = find(int(wp), reinterpret_cast<LPCTSTR>(lp), false);
        if (i >= 0) select(i, false);
        return i;
    }
    LRESULT onGetTopIndex(UINT, WPARAM, LPARAM) { return top; }
    LRESULT onSetTopIndex(UINT, WPARAM wp, LPARAM)
    {
        if (!valid(int(wp))) return LB_ERR;
        setTop(int(wp));
        return 0;
    }
    LRESULT onGetItemRect(UINT, WPARAM wp, LPARAM lp)
    {
        RECT r;
        if (!lp || !itemRect(int(wp), &r)) return LB_ERR;
        *reinterpret_cast<RECT*>(lp) = r;
        return 0;
    }
    LRESULT onGetItemHeight(UINT, WPARAM wp, LPARAM) { return heightOf(int(wp)); }
    // Heights outside 1..255 are refused. A valid index in a variable list sets that row;
    // otherwise the common height changes.
    LRESULT onSetItemHeight(UINT, WPARAM wp, LPARAM lp)
    {
        int hh = LOWORD(lp);
        if (hh <= 0 || hh > 255) return LB_ERR;
        if ((lstyle() & LBS_OWNERDRAWVARIABLE) && valid(int(wp)))
            items[int(wp)].height = hh;
        else
            itemH = hh;
        updateScroll();
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    // lp -1 marks or clears every item; a nonzero wp marks.
    LRESULT onSetSel(UINT, WPARAM wp, LPARAM lp)
    {
        if (!multi()) return LB_ERR;
        int i = int(lp);
        if (i == -1)
            items.forEach([on = wp != 0](Item& it) { it.sel = on; });
        else if (valid(i))
            items[i].sel = wp != 0;
        else
            return LB_ERR;
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    LRESULT onGetSel(UINT, WPARAM wp, LPARAM)
    {
        if (!valid(int(wp))) return LB_ERR;
        return multi() ? items[int(wp)].sel : int(wp) == cur;
    }
    LRESULT onGetSelCount(UINT, WPARAM, LPARAM)
    {
        return multi() ? items.countIf([](const Item& it) { return it.sel; }) : LB_ERR;
    }
    // Writes at most wp indexes, in order, and answers how many.
    LRESULT onGetSelItems(UINT, WPARAM wp, LPARAM lp)
    {
        if (!multi() || !lp) return LB_ERR;
        int* out = reinterpret_cast<int*>(lp);
        int n = 0;
        for (int i = 0; i < count() && n < int(wp); ++i)
            if (items[i].sel) out[n++] = i;
        return n;
    }
    LRESULT onGetCaretIndex(UINT, WPARAM, LPARAM) { return cur; }
    LRESULT onSetCaretIndex(UINT, WPARAM wp, LPARAM)
    {
        if (!valid(int(wp))) return LB_ERR;
        cur = int(wp);
        ensureVisible(cur);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    void onHExtent(UINT, WPARAM w, LPARAM)
    {
        hExtent = std::max(0, int(w));
        updateScroll();
    }
    // Low word the row, high word 1 when the point is outside the rows or the client.
    LRESULT onItemFromPoint(UINT, WPARAM, LPARAM lp)
    {
        bool outside = false;
        int i = itemAt(lpPoint(lp), &outside);
        return MAKELONG(i, outside ? 1 : 0);
    }
    // Lets the combo move the selection without a notification.
    void onListSelect(UINT, WPARAM wp, LPARAM) { select(int(wp), false); }
    // Answers the found index, or -1 for control characters, lists without strings or no match.
    LRESULT onListTypeAhead(UINT, WPARAM wp, LPARAM) { return wp < 32 || !hasStrings() ? -1 : typeAhead(UINT(wp)); }

    // Double clicks share the button-down handler, which tells them apart by msg; both find
    // messages share one handler the same way.
    static constexpr Row kMessages[] = {Row(WM_CREATE, &Self::onCreate),
                                        Row(WM_SIZE, &Self::onSize),
                                        Row(WM_SETFONT, &Self::onSetFont),
                                        Row(WM_GETDLGCODE, &Self::onGetDlgCode),
                                        Row(WM_SETFOCUS, &Self::onSetFocus),
                                        Row(WM_KILLFOCUS, &Self::onKillFocus),
                                        Row(WM_ENABLE, &Self::onEnable),
                                        Row(WM_LBUTTONDOWN, &Self::onLButtonDown),
                                        Row(WM_LBUTTONDBLCLK, &Self::onLButtonDown),
                                        Row(WM_MOUSEMOVE, &Self::onMouseMove),
                                        Row(WM_LBUTTONUP, &Self::onLButtonUp),
                                        Row(WM_CAPTURECHANGED, &Self::onCaptureChanged),
                                        Row(WM_KEYDOWN, &Self::onKeyDown),
                                        Row(WM_CHAR, &Self::onChar),
                                        Row(WM_VSCROLL, &Self::onVScroll),
                                        Row(WM_MOUSEWHEEL, &Self::onMouseWheel),
                                        Row(LB_ADDSTRING, &Self::onAddString),
                                        Row(LB_INSERTSTRING, &Self::onInsertString),
                                        Row(LB_DELETESTRING, &Self::onDeleteString),
                                        Row(LB_RESETCONTENT, &Self::onResetContent),
                                        Row(LB_GETCOUNT, &Self::onGetCount),
                                        Row(LB_GETCURSEL, &Self::onGetCurSel),
                                        Row(LB_SETCURSEL, &Self::onSetCurSel),
                                        Row(LB_GETTEXT, &Self::onGetText),
                                        Row(LB_GETTEXTLEN, &Self::onGetTextLen),
                                        Row(LB_GETITEMDATA, &Self::onGetItemData),
                                        Row(LB_SETITEMDATA, &Self::onSetItemData),
                                        Row(LB_FINDSTRING, &Self::onFindString),
                                        Row(LB_FINDSTRINGEXACT, &Self::onFindString),
                                        Row(LB_SELECTSTRING, &Self::onSelectString),
                                        Row(LB_GETTOPINDEX, &Self::onGetTopIndex),
                                        Row(LB_SETTOPINDEX, &Self::onSetTopIndex),
                                        Row(LB_GETITEMRECT, &Self::onGetItemRect),
                                        Row(LB_GETITEMHEIGHT, &Self::onGetItemHeight),
                                        Row(LB_SETITEMHEIGHT, &Self::onSetItemHeight),
                                        Row(LB_SETSEL, &Self::onSetSel),
                                        Row(LB_GETSEL, &Self::onGetSel),
                                        Row(LB_GETSELCOUNT, &Self::onGetSelCount),
                                        Row(LB_GETSELITEMS, &Self::onGetSelItems),
                                        Row(LB_GETCARETINDEX, &Self::onGetCaretIndex),
                                        Row(LB_SETCARETINDEX, &Self::onSetCaretIndex),
                                        Row(LB_SETHORIZONTALEXTENT, &Self::onHExtent),
                                        Row(LB_ITEMFROMPOINT, &Self::onItemFromPoint),
                                        Row(PVM_LISTSELECT, &Self::onListSelect),
                                        Row(PVM_LISTTYPEAHEAD, &Self::onListTypeAhead)};
};

LRESULT ListBoxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return CtlProc<ListBoxCtl>(h, msg, wp, lp); }

// Both classes share one procedure; the constructor tells the pop-up list apart by its class name.
void RegisterListBox()
{
    RegisterControlClass(WC_LISTBOX, ListBoxProc, CS_DBLCLKS | CS_GLOBALCLASS);
    RegisterControlClass(WC_COMBOLBOX, ListBoxProc, CS_DBLCLKS | CS_SAVEBITS);
}

}  // namespace pvctl
