// The tree view: items with text, images and data, expansion, selection, hit tests, keys, and
// the TVN_ notifications.

#include "platform/controls/ctlimpl.h"
#include "platform/controls/imagelist.h"
#include "platform/base/textcase.h"
#include "platform/base/utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <strings.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// One tree item: its fields mirror TVITEM, and parent and kids link it into the tree under the
// control's root. The control allocates each item with new and frees it in destroy or in its
// destructor.
struct _TREEITEM {
    std::string text;
    // True when the caller passed LPSTR_TEXTCALLBACK. The text then stays empty, and the parent is
    // asked for the label each time it is needed.
    bool textCallback = false;
    int image = 0;
    int selImage = 0;
    // Its place among its parent's kids when last looked up: a walk along siblings stays linear.
    unsigned slot = 0;
    LPARAM data = 0;
    // TVIS_* bits. TVIS_SELECTED is set only by TreeCtl::select, never from a caller's state.
    UINT state = 0;
    int children = 0;  // cChildren given by the caller (1: show a button without children)
    // Its place among the visible items, good while `rowStamp` is the tree's last build of them.
    int row = -1;
    // An item hidden by a collapse keeps an older stamp after the next build, which is how rowOf
    // tells it is not visible.
    unsigned rowStamp = 0;
    // Top-level items point at the control's root.
    _TREEITEM* parent = nullptr;
    // In display order. The control owns these items, not the vector.
    std::vector<_TREEITEM*> kids;
};

namespace pvctl {

// The items a control owns, by address. Every message that names an item looks it up, and an
// outline of 100,000 items inserts as many: open addressing keeps each look-up a probe or two in
// one array, where a node-based set costs an allocation and a scattered bucket for each.
class ItemSet {
public:
    size_t size() const { return m_live; }
    size_t count(const _TREEITEM* p) const
    {
        // Linear probing from the item's home slot: it passes marks of gone items and stops at the
        // item or at a free slot. A free slot is always reached because insert keeps at most half
        // the slots in use.
        if (!p || m_slots.empty()) return 0;
        for (size_t i = slotOf(p);; i = (i + 1) & (m_slots.size() - 1)) {
            if (m_slots[i] == p) return 1;
            if (!m_slots[i]) return 0;
        }
    }
    void insert(_TREEITEM* p)
    {
        // Grows before passing half full, marks included. The first insert makes 16 slots; the
        // ninth sees (8 + 1) * 2 = 18 > 16 and rehashes for four times 9 items, 36, rounded up to
        // 64 slots.
        if ((m_used + 1) * 2 > m_slots.size()) rehash(std::max<size_t>(16, (m_live + 1) * 4));
        size_t i = slotOf(p);
        // The first mark or free slot on the probe is taken. An equal pointer met before it means
        // the item is already in, and nothing changes.
        for (; m_slots[i] && m_slots[i] != tomb(); i = (i + 1) & (m_slots.size() - 1))
            if (m_slots[i] == p) return;
        // Reusing a mark leaves m_used as it was; only a fresh slot adds to it.
        if (!m_slots[i]) ++m_used;
        m_slots[i] = p;
        ++m_live;
    }
    void erase(const _TREEITEM* p)
    {
        if (!p || m_slots.empty()) return;
        // The slot becomes a mark rather than free, so items placed further along the same probe
        // run stay reachable. m_used keeps counting it until the next rehash.
        for (size_t i = slotOf(p); m_slots[i]; i = (i + 1) & (m_slots.size() - 1)) {
            if (m_slots[i] == p) {
                m_slots[i] = tomb();
                --m_live;
                return;
            }
        }
    }
    template <class F> void each(F&& f) const
    {
        // Visits live items in slot order, which has nothing to do with insertion order.
        for (_TREEITEM* p : m_slots)
            if (p && p != tomb()) f(p);
    }

private:
    // Marks a slot whose item went, so that a search for an item inserted after it goes on.
    static _TREEITEM* tomb() { return reinterpret_cast<_TREEITEM*>(uintptr_t(1)); }
    size_t slotOf(const _TREEITEM* p) const
    {
        // The slot count is a power of two, so masking gives an index. The low four address bits
        // are dropped, and the product's upper half is used, so nearby addresses spread over the
        // table.
        uint64_t x = uint64_t(uintptr_t(p)) >> 4;
        x *= 0x9E3779B97F4A7C15ull;
        return size_t(x >> 32) & (m_slots.size() - 1);
    }
    // To a power of two at least `want` slots, the marks of gone items left behind.
    void rehash(size_t want)
    {
        // The smallest power of two from 16 up that holds want: 36 gives 64.
        size_t n = 16;
        while (n < want) n *= 2;
        std::vector<_TREEITEM*> old(n, nullptr);
        old.swap(m_slots);
        // The counts restart and only live items are reinserted, so the marks vanish. These
        // inserts never grow the table again, since the new size is at least four times the items
        // they add.
        m_used = m_live = 0;
        for (_TREEITEM* p : old)
            if (p && p != tomb()) insert(p);
    }

    std::vector<_TREEITEM*> m_slots;  // null: free
    size_t m_used = 0;                // slots not free: items and marks
    size_t m_live = 0;
};

// Bytes offered to the parent in TVN_GETDISPINFO; strnlen cuts an answer placed in the buffer at
// this length.
static const int kDispTextMax = 1024;  // what TVN_GETDISPINFO may answer, in bytes

// Item handles are checked against live before use. The visible items are flattened into rows,
// which are rebuilt lazily after changed() marks them stale, and painting, hit tests, scrolling
// and keys all work by row index.
struct TreeCtl : TableControl<TreeCtl> {
    // Never in live and never deleted. Its kids are the top-level items, and expanded() treats it
    // as always open.
    _TREEITEM root;
    // Holds every item this control allocated. item() uses it to reject handles the control no
    // longer has, and the destructor deletes whatever is still in it.
    ItemSet live;
    // The caret item; hilite is the drop target. destroy clears either one when its item goes.
    _TREEITEM* sel = nullptr;
    _TREEITEM* hilite = nullptr;
    // An index into rows: the item drawn at y = 0.
    int top = 0;  // first visible row
    int indent = 19;
    // The row height in pixels. measure recomputes it from the font and icons unless customH says
    // TVM_SETITEMHEIGHT set it.
    int itemH = 16;
    bool customH = false;
    HIMAGELIST images = nullptr;
    HIMAGELIST stateImages = nullptr;
    // CLR_NONE makes paint use COLOR_WINDOW and COLOR_WINDOWTEXT.
    COLORREF bk = CLR_NONE;
    COLORREF fg = CLR_NONE;
    bool focused = false;
    // Valid only while rowsDirty is false; buildRows refills it.
    std::vector<_TREEITEM*> rows;  // the visible items, in order
    unsigned rowsBuilt = 0;        // stamps the items' places in rows
    bool rowsDirty = true;
    // Set when changed() posts kRefreshRows, so a burst of changes posts one message.
    bool refreshPosted = false;
    static constexpr UINT kRefreshRows = WM_USER + 0x1F00;  // the control's own, clear of TVM_*

    // The row height is measured once at creation from the current font.
    TreeCtl(HWND hw, const CREATESTRUCT*) : TableControl(hw) { measure(); }
    ~TreeCtl() override
    {
        // Deletes any items still registered, without TVN_DELETEITEM. WM_DESTROY normally empties
        // the tree first, with notifications.
        live.each([](_TREEITEM* it) { delete it; });
    }

    DWORD tstyle() const { return style(); }

    void measure()
    {
        // A height set through TVM_SETITEMHEIGHT is kept until -1 restores measuring.
        if (customH) return;
        TEXTMETRIC tm{};
        MeasureDC(currentFont()).GetTextMetrics(&tm);
        int ih = 0;
        if (images) ImageList_GetIconSize(images, nullptr, &ih);
        // Room for the text plus 3 pixels, or for the icon plus 1: a 13-pixel font with 16-pixel
        // icons gives max(16, 17) = 17.
        itemH = std::max<int>(tm.tmHeight + 3, ih + 1);
    }

    _TREEITEM* item(HTREEITEM h) const
    {
        // Null, TVI_ROOT and the other special handles, and the handles of deleted items, are not
        // in live, so they map to null.
        auto* p = reinterpret_cast<_TREEITEM*>(h);
        return live.count(p) ? p : nullptr;
    }
    static HTREEITEM handle(_TREEITEM* p) { return reinterpret_cast<HTREEITEM>(p); }
    bool expanded(const _TREEITEM* p) const { return p == &root || (p->state & TVIS_EXPANDED); }
    // A cChildren above zero shows the expand button before any children are inserted.
    bool hasKids(const _TREEITEM* p) const { return !p->kids.empty() || p->children > 0; }
    int depth(const _TREEITEM* p) const
    {
        // Top-level items have depth 0; each further ancestor below the root adds one.
        int d = 0;
        for (const _TREEITEM* q = p->parent; q && q != &root; q = q->parent) ++d;
        return d;
    }

    void buildRows()
    {
        if (!rowsDirty) return;
        rowsDirty = false;
        rows.clear();
        std::vector<const _TREEITEM*> stack;
        // A pre-order walk that enters only expanded items. With A open over A1 and A2, and B
        // closed, rows are A, A1, A2, B.
        auto walk = [&](auto& self, _TREEITEM* p) -> void {
            for (_TREEITEM* c : p->kids) {
                rows.push_back(c);
                if (expanded(c)) self(self, c);
            }
        };
        walk(walk, &root);
        // Bumping the stamp makes every item's old row stale at once. Items the walk did not reach
        // keep a stale stamp and so count as hidden.
        ++rowsBuilt;
        for (size_t i = 0; i < rows.size(); ++i) {
            rows[i]->row = int(i);
            rows[i]->rowStamp = rowsBuilt;
        }
        // Keeps top inside the new rows after items vanish or collapse.
        top = std::clamp(top, 0, std::max(0, int(rows.size()) - 1));
        updateScroll();
    }
    // The rows are rebuilt when next asked for, and once after a burst of changes (loading many
    // items) so that the scroll bar follows: a change alone costs the same in any tree.
    void changed()
    {
        // Marks the rows stale and repaints everything; the refresh message is posted only while
        // refreshPosted is false.
        rowsDirty = true;
        InvalidateRect(h, nullptr, TRUE);
        if (!refreshPosted) {
            refreshPosted = true;
            PostMessage(h, kRefreshRows, 0, 0);
        }
    }
    // Walking the visible items one by one stays linear in their number.
    int rowOf(const _TREEITEM* p)
    {
        buildRows();
        // buildRows first makes the stamp current, so an item hidden in a collapsed branch answers
        // -1.
        return p && p->rowStamp == rowsBuilt ? p->row : -1;
    }
    int clientH() const
    {
        RECT rc;
        GetClientRect(h, &rc);
        return rc.bottom - rc.top;
    }
    // Whole rows only, and at least one: a 100-pixel client with 16-pixel rows gives 6.
    int visibleCount() const { return std::max(1, clientH() / std::max(1, itemH)); }

    void updateScroll()
    {
        if (!(tstyle() & WS_VSCROLL) && rows.size() <= size_t(visibleCount())) return;
        // The range runs over all rows with a page of one screen, so the thumb reaches the end
        // when the last screenful is shown.
        SCROLLINFO si{
            sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, int(rows.size()) - 1), UINT(visibleCount()), top,
            0};
        SetScrollInfo(h, SB_VERT, &si, TRUE);
    }
    void setTop(int t)
    {
        buildRows();
        // top is held where the last row still fills the bottom: 50 rows with 6 visible allow tops
        // 0 to 44.
        t = std::clamp(t, 0, std::max(0, int(rows.size()) - visibleCount()));
        if (t == top) return;
        top = t;
        updateScroll();
        InvalidateRect(h, nullptr, TRUE);
    }

    // ---- Geometry of a row ----
    int levelX(const _TREEITEM* p) const
    {
        // The x where the item's icon starts: depth times indent, plus one indent with
        // TVS_LINESATROOT to leave room for a top-level button. Depth 2 with that style and indent
        // 19 gives 57.
        int d = depth(p);
        if (tstyle() & (TVS_LINESATROOT)) ++d;
        return d * indent;
    }
    int iconW() const
    {
        int cx = 0;
        if (images) ImageList_GetIconSize(images, &cx, nullptr);
        // The icon width plus a 3-pixel gap, or nothing without an image list.
        return cx ? cx + 3 : 0;
    }
    // An item's text, asked of the parent (TVN_GETDISPINFO) when the item leaves it to it.
    std::string textOf(_TREEITEM* p) const
    {
        if (!p->textCallback) return p->text;
        char buf[kDispTextMax] = {};
        NMTVDISPINFO di{};
        di.item.mask = TVIF_TEXT;
        di.item.hItem = handle(p);
        di.item.state = p->state;
        di.item.lParam = p->data;
        di.item.pszText = buf;
        di.item.cchTextMax = int(sizeof buf);
        // The parent may fill buf, or point pszText at its own text instead.
        NotifyParentNM(h, &di.hdr, TVN_GETDISPINFO);
        // The parent's handler may have deleted the item; then the item is not touched, and the
        // label is empty.
        if (!live.count(p)) return {};
        std::string t;
        // strnlen stops at the buffer's end if the parent left no terminator.
        if (di.item.pszText == buf)
            t.assign(buf, strnlen(buf, sizeof buf));
        else if (di.item.pszText && di.item.pszText != LPSTR_TEXTCALLBACK)
            t = di.item.pszText;
        // TVIF_DI_SETITEM asks the control to keep the answer: the item then holds plain text, and
        // the parent is not asked again.
        if (di.item.mask & TVIF_DI_SETITEM) {
            p->text = t;
            p->textCallback = false;
        }
        return t;
    }
    int textW(const std::string& t) const
    {
        // 4 pixels beyond the measured text, since paint draws the label 2 pixels in from the
        // rectangle's left.
        return MeasureDC(currentFont()).GetTextExtent(t.c_str(), int(t.size())).cx + 4;
    }
    // Children in the order a person reads them: case-blind, accents beside their letters.
    bool before(_TREEITEM* a, _TREEITEM* b) const { return PvCollateNoCase(textOf(a), textOf(b)) < 0; }
    RECT labelRect(_TREEITEM* p, int row) const { return labelRect(p, row, textOf(p)); }
    RECT labelRect(const _TREEITEM* p, int row, const std::string& label) const
    {
        // With indent 19, 16-pixel icons (19 wide with the gap), depth 1 without TVS_LINESATROOT,
        // row 5, top 2 and itemH 16, the label starts at x = 38, y = 48.
        int x = levelX(p) + iconW();
        int y = (row - top) * itemH;
        return RECT{x, y, x + textW(label), y + itemH};
    }

    // ---- Notifications ----
    LRESULT notifyTV(UINT code, UINT action, _TREEITEM* oldIt, _TREEITEM* newIt, POINT pt = POINT{0, 0})
    {
        NMTREEVIEW nm{};
        nm.action = action;
        auto fill = [&](TVITEM& tv, _TREEITEM* p) {
            // A missing item leaves its TVITEM zeroed, as itemOld is for TVN_ITEMEXPANDING.
            if (!p) return;
            tv.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_TEXT;
            tv.hItem = handle(p);
            tv.lParam = p->data;
            tv.state = p->state;
            tv.iImage = p->image;
            tv.iSelectedImage = p->selImage;
            // pszText points into the item's own string, so the parent can read it only during the
            // notification. Callback items pass their empty stored text.
            tv.pszText = const_cast<char*>(p->text.c_str());
        };
        fill(nm.itemOld, oldIt);
        fill(nm.itemNew, newIt);
        nm.ptDrag = pt;
        // The parent's answer is returned; callers treat nonzero as a veto for the TVN_SELCHANGING
        // and TVN_ITEMEXPANDING notifications.
        return NotifyParentNM(h, &nm.hdr, code);
    }
    LRESULT notifySimple(UINT code)
    {
        NMHDR nm{};
        return NotifyParentNM(h, &nm, code);
    }

    // ---- Operations ----
    _TREEITEM* insert(const TVINSERTSTRUCT* ins)
    {
        // With no insert struct, or an unknown or deleted parent handle, nothing is created and
        // null is returned.
        if (!ins) return nullptr;
        _TREEITEM* parent = (!ins->hParent || ins->hParent == TVI_ROOT) ? &root : item(ins->hParent);
        if (!parent) return nullptr;
        auto* it = new _TREEITEM;
        const TVITEM& tv = ins->item;
        if (tv.mask & TVIF_TEXT) {
            // LPSTR_TEXTCALLBACK makes the item ask the parent for its text; a null pszText leaves
            // the text empty.
            if (tv.pszText == LPSTR_TEXTCALLBACK)
                it->textCallback = true;
            else if (tv.pszText)
                it->text = tv.pszText;
        }
        if (tv.mask & TVIF_IMAGE) it->image = tv.iImage;
        if (tv.mask & TVIF_SELECTEDIMAGE) it->selImage = tv.iSelectedImage;
        if (tv.mask & TVIF_PARAM) it->data = tv.lParam;
        // The selected bit is dropped: an item becomes selected only through select, which keeps
        // sel and the bit in step.
        if (tv.mask & TVIF_STATE) it->state = (tv.state & tv.stateMask) & ~UINT(TVIS_SELECTED);
        if (tv.mask & TVIF_CHILDREN) it->children = tv.cChildren;
        it->parent = parent;
        auto& v = parent->kids;
        HTREEITEM after = ins->hInsertAfter;
        if (after == TVI_FIRST)
            v.insert(v.begin(), it);
        else if (after == TVI_SORT) {
            // Binary search, after its equals: loading a large sorted tree stays n log n.
            auto pos =
                std::upper_bound(v.begin(), v.end(), it, [&](_TREEITEM* a, _TREEITEM* o) { return before(a, o); });
            v.insert(pos, it);
        } else if (after == TVI_LAST || !after) {
            // Appending is the one case where the new index is known here; other positions leave
            // slot for next() to correct.
            it->slot = unsigned(v.size());
            v.push_back(it);
        } else {
            // An insert-after handle that is not among the parent's kids appends at the end.
            auto pos = std::find(v.begin(), v.end(), reinterpret_cast<_TREEITEM*>(after));
            v.insert(pos == v.end() ? v.end() : pos + 1, it);
        }
        // Registered in live only once it is fully linked, then the rows are marked stale.
        live.insert(it);
        changed();
        return it;
    }

    void destroy(_TREEITEM* it)
    {
        // Taken out first: while its kids go, the item lists none that are gone.
        std::vector<_TREEITEM*> kids;
        kids.swap(it->kids);
        for (_TREEITEM* c : kids) destroy(c);
        // Children are notified before their parent, deepest first, and each notification still
        // finds its item in live.
        notifyTV(TVN_DELETEITEM, 0, it, nullptr);
        if (sel == it) sel = nullptr;
        if (hilite == it) hilite = nullptr;
        live.erase(it);
        delete it;
    }

    bool remove(_TREEITEM* it)
    {
        if (it == &root) {
            // Removing the root empties the tree: each top-level item is destroyed with its
            // notifications, and the view scrolls back to the first row.
            std::vector<_TREEITEM*> kids;
            kids.swap(root.kids);
            for (_TREEITEM* c : kids) destroy(c);
            sel = nullptr;
            top = 0;
            changed();
            return true;
        }
        _TREEITEM* parent = it->parent;
        bool wasSel = false;
        // True when the selection is the removed item or lies below it; destroy clears sel in that
        // case.
        for (_TREEITEM* p = sel; p; p = p->parent)
            if (p == it) wasSel = true;
        auto& v = parent->kids;
        v.erase(std::remove(v.begin(), v.end(), it), v.end());
        destroy(it);
        // A parent left with no kids is marked collapsed, so a later child does not appear already
        // open.
        if (parent != &root && parent->kids.empty()) parent->state &= ~UINT(TVIS_EXPANDED);
        changed();
        if (wasSel) {
            // The selection moves on, as a user would expect, rather than vanishing.
            _TREEITEM* next = parent != &root ? parent : (root.kids.empty() ? nullptr : root.kids.front());
            select(next, TVC_UNKNOWN);
        }
        return true;
    }

    bool expand(_TREEITEM* it, UINT code, UINT action)
    {
        if (!it || it == &root) return false;
        // The low two bits pick the action. TVE_EXPAND opens, TVE_COLLAPSE closes, and TVE_TOGGLE
        // or 0 inverts the current state.
        UINT op = code & 3;
        bool open = expanded(it);
        bool want = op == TVE_EXPAND ? true : op == TVE_COLLAPSE ? false : !open;
        if (want == open) {
            // A no-op collapse still honours TVE_COLLAPSERESET by clearing TVIS_EXPANDEDONCE.
            if (!want && (code & TVE_COLLAPSERESET)) it->state &= ~UINT(TVIS_EXPANDEDONCE);
            return false;
        }
        // An item with no children and no positive cChildren cannot open, though any open item can
        // close.
        if (!hasKids(it) && want) return false;
        // A nonzero answer to TVN_ITEMEXPANDING vetoes. The handler may also delete the item,
        // which the next check catches.
        if (notifyTV(TVN_ITEMEXPANDING, want ? TVE_EXPAND : TVE_COLLAPSE, nullptr, it)) return false;
        if (!live.count(it)) return false;
        if (want)
            it->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
        else
            it->state &= ~UINT(TVIS_EXPANDED);
        changed();
        if (!want) {
            // A selection hidden by the collapse moves to the collapsed item.
            for (_TREEITEM* p = sel ? sel->parent : nullptr; p && p != &root; p = p->parent)
                if (p == it) {
                    select(it, action);
                    break;
                }
        }
        // TVN_ITEMEXPANDED follows any selection move, so the parent sees the final state.
        notifyTV(TVN_ITEMEXPANDED, want ? TVE_EXPAND : TVE_COLLAPSE, nullptr, it);
        return true;
    }

    void ensureVisible(_TREEITEM* it)
    {
        if (!it) return;
        bool opened = false;
        // Collapsed ancestors are opened directly, with no TVN_ITEMEXPANDING notifications.
        for (_TREEITEM* p = it->parent; p && p != &root; p = p->parent)
            if (!expanded(p)) {
                p->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
                opened = true;
            }
        if (opened) changed();
        int r = rowOf(it);
        // Scrolls as little as will show the row: with 6 visible rows and top 0, row 8 sets top to
        // 3.
        if (r < top)
            setTop(r);
        else if (r >= top + visibleCount())
            setTop(r - visibleCount() + 1);
    }

    bool select(_TREEITEM* it, UINT action)
    {
        // Reselecting the current item only scrolls to it and sends nothing.
        if (it == sel) {
            if (it) ensureVisible(it);
            return true;
        }
        // A nonzero answer to TVN_SELCHANGING keeps the old selection. The handler may delete the
        // new item, so it is checked again.
        if (notifyTV(TVN_SELCHANGING, action, sel, it)) return false;
        if (it && !live.count(it)) return false;
        // old is null when the selection vanished during the notification; TVN_SELCHANGED then
        // carries no old item.
        _TREEITEM* old = sel && live.count(sel) ? sel : nullptr;
        if (old) old->state &= ~UINT(TVIS_SELECTED);
        sel = it;
        if (it) {
            it->state |= TVIS_SELECTED;
            ensureVisible(it);
        }
        InvalidateRect(h, nullptr, TRUE);
        notifyTV(TVN_SELCHANGED, action, old, it);
        return true;
    }

    _TREEITEM* next(_TREEITEM* it, UINT code)
    {
        // Uses the cached slot when it still holds p; otherwise it finds p once and caches that.
        // The neighbour's slot is set too, so walking all kids with TVGN_NEXT finds each slot at
        // once and stays linear.
        auto sibling = [](_TREEITEM* p, int d) -> _TREEITEM* {
            if (!p || !p->parent) return nullptr;
            auto& v = p->parent->kids;
            if (p->slot >= v.size() || v[p->slot] != p) {
                auto pos = std::find(v.begin(), v.end(), p);
                if (pos == v.end()) return nullptr;
                p->slot = unsigned(pos - v.begin());
            }
            long i = long(p->slot) + d;
            if (i >= 0 && i < long(v.size())) v[size_t(i)]->slot = unsigned(i);
            return i >= 0 && i < long(v.size()) ? v[size_t(i)] : nullptr;
        };
        switch (code) {
        // These codes ignore the item argument.
        case TVGN_ROOT: return root.kids.empty() ? nullptr : root.kids.front();
        case TVGN_CARET: return sel;
        case TVGN_DROPHILITE: return hilite;
        case TVGN_FIRSTVISIBLE: buildRows(); return top < int(rows.size()) ? rows[size_t(top)] : nullptr;
        case TVGN_LASTVISIBLE: buildRows(); return rows.empty() ? nullptr : rows.back();
        default: break;
        }
        if (!it) return nullptr;
        switch (code) {
        case TVGN_NEXT: return sibling(it, 1);
        case TVGN_PREVIOUS: return sibling(it, -1);
        // Top-level items report no parent, so the root's address never reaches a caller.
        case TVGN_PARENT: return it->parent == &root ? nullptr : it->parent;
        case TVGN_CHILD:
            if (it->kids.empty()) return nullptr;
            // Setting slot 0 on the first child lets a sibling walk start without a search.
            it->kids.front()->slot = 0;
            return it->kids.front();
        case TVGN_NEXTVISIBLE: {
            // Hidden items give -1 and so have no visible neighbour.
            int r = rowOf(it);
            return r >= 0 && r + 1 < int(rows.size()) ? rows[size_t(r) + 1] : nullptr;
        }
        case TVGN_PREVIOUSVISIBLE: {
            int r = rowOf(it);
            return r > 0 ? rows[size_t(r) - 1] : nullptr;
        }
        default: return nullptr;
        }
    }

    _TREEITEM* hitTest(POINT p, UINT* flags)
    {
        buildRows();
        RECT rc;
        GetClientRect(h, &rc);
        UINT f = 0;
        // Points outside the client area report where they lie and hit no item.
        if (p.x < 0) f |= TVHT_TOLEFT;
        if (p.x >= rc.right) f |= TVHT_TORIGHT;
        if (p.y < 0) f |= TVHT_ABOVE;
        if (p.y >= rc.bottom) f |= TVHT_BELOW;
        if (f) {
            if (flags) *flags = f;
            return nullptr;
        }
        // The row under the point: with top 10 and 16-pixel rows, y = 40 is row 12. Past the last
        // row the answer is TVHT_NOWHERE.
        int r = top + p.y / itemH;
        if (r >= int(rows.size())) {
            if (flags) *flags = TVHT_NOWHERE;
            return nullptr;
        }
        _TREEITEM* it = rows[size_t(r)];
        int lx = levelX(it);
        int ix = iconW();
        RECT lab = labelRect(it, r);
        // Top-level items have a button column only with TVS_LINESATROOT.
        bool rootButton = it->parent != &root || (tstyle() & TVS_LINESATROOT);
        // Left of the icon is indent, except the last indent width before it, which is the button
        // when the item can open and buttons are shown. The label zone ends at the text's measured
        // width.
        if (p.x < lx)
            f = (p.x >= lx - indent && hasKids(it) && (tstyle() & TVS_HASBUTTONS) && rootButton) ? TVHT_ONITEMBUTTON
                                                                                                 : TVHT_ONITEMINDENT;
        else if (p.x < lx + ix)
            f = TVHT_ONITEMICON;
        else if (p.x < lab.right)
            f = TVHT_ONITEMLABEL;
        else
            f = TVHT_ONITEMRIGHT;
        if (flags) *flags = f;
        return it;
    }

    // ---- Painting ----
    void dottedH(CDC* dc, int x0, int x1, int y, COLORREF c)
    {
        // The start moves so that x + y stays even, so dots of adjacent rows, and of horizontal
        // and vertical lines, fall on one checkerboard and join up.
        for (int x = x0 + ((x0 + y) & 1); x < x1; x += 2) dc->SetPixelV(x, y, c);
    }
    void dottedV(CDC* dc, int x, int y0, int y1, COLORREF c)
    {
        for (int y = y0 + ((x + y0) & 1); y < y1; y += 2) dc->SetPixelV(x, y, c);
    }

    void paint(HDC hdc) override
    {
        buildRows();
        CDC* dc = CDC::FromHandle(hdc);
        RECT rc;
        GetClientRect(h, &rc);
        COLORREF back = bk != CLR_NONE ? bk : GetSysColor(COLOR_WINDOW);
        COLORREF text = fg != CLR_NONE ? fg : GetSysColor(COLOR_WINDOWTEXT);
        dc->FillSolidRect(&rc, back);
        dc->SelectObject(reinterpret_cast<HGDIOBJ>(currentFont()));
        dc->SetBkMode(TRANSPARENT);
        DWORD st = tstyle();
        COLORREF lineC = GetSysColor(COLOR_GRAYTEXT);
        int iconCx = 0, iconCy = 0;
        if (images) ImageList_GetIconSize(images, &iconCx, &iconCy);
        // Rows are drawn from top until one would start below the client area.
        for (int r = top; r < int(rows.size()) && (r - top) * itemH < rc.bottom; ++r) {
            _TREEITEM* it = rows[size_t(r)];
            int y = (r - top) * itemH;
            int lx = levelX(it);
            int mid = y + itemH / 2;
            bool showRoot = it->parent != &root || (st & TVS_LINESATROOT);
            if ((st & TVS_HASLINES) && showRoot) {
                // The column for the lines and the button, half an indent left of the icon: with
                // lx 38 and indent 19 it is x = 28.
                int cx = lx - indent / 2 - 1;
                dottedH(dc, cx, lx, mid, lineC);
                // The vertical line stops at the middle for the last child, making an elbow, and
                // starts at the middle for the first top-level item, which has nothing above it.
                bool last = it->parent->kids.back() == it;
                bool first = it->parent == &root && it->parent->kids.front() == it;
                dottedV(dc, cx, first ? mid : y, last ? mid + 1 : y + itemH, lineC);
                // Continuation lines of the ancestors that have later siblings.
                int ax = cx - indent;
                // ax moves one indent further left for each ancestor level.
                for (_TREEITEM* a = it->parent; a && a != &root; a = a->parent, ax -= indent)
                    if (a->parent->kids.back() != a && (a->parent != &root || (st & TVS_LINESATROOT)))
                        dottedV(dc, ax, y, y + itemH, lineC);
            }
            if ((st & TVS_HASBUTTONS) && hasKids(it) && showRoot) {
                int cx = lx - indent / 2 - 1;
                // A 9-by-9 box centred on (cx, mid) with a 5-pixel minus, which gets a vertical
                // stroke, making a plus, while the item is collapsed.
                RECT b{cx - 4, mid - 4, cx + 5, mid + 5};
                dc->FillSolidRect(&b, back);
                dc->Draw3dRect(&b, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
                dc->FillSolidRect(cx - 2, mid, 5, 1, text);
                if (!expanded(it)) dc->FillSolidRect(cx, mid - 2, 1, 5, text);
            }
            bool isSel = it == sel || it == hilite;
            if (images) {
                // The drop target draws its normal image; only the caret item uses selImage.
                int idx = isSel && it == sel ? it->selImage : it->image;
                ImageList_Draw(images, idx, hdc, lx, y + (itemH - iconCy) / 2, ILD_TRANSPARENT);
            }
            std::string label = textOf(it);
            RECT lab = labelRect(it, r, label);
            // The caret item is highlighted when the control has focus, or drawn in the button
            // face colour without focus under TVS_SHOWSELALWAYS. The drop target is always
            // highlighted.
            bool shown = isSel && (focused || (st & TVS_SHOWSELALWAYS) || it == hilite);
            if (shown)
                dc->FillSolidRect(&lab, (focused || it == hilite) ? GetSysColor(COLOR_HIGHLIGHT)
                                                                  : GetSysColor(COLOR_BTNFACE));
            dc->SetTextColor(shown && (focused || it == hilite) ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
            if (it->state & TVIS_BOLD) {
                // Bold by drawing twice one pixel apart keeps the row's metrics unchanged.
                dc->TextOut(lab.left + 3, lab.top + 1, label.c_str(), int(label.size()));
            }
            dc->TextOut(lab.left + 2, lab.top + 1, label.c_str(), int(label.size()));
            if (focused && it == sel) dc->DrawFocusRect(&lab);
        }
    }

    void keyDown(UINT vk)
    {
        NMTVKEYDOWN kd{};
        kd.wVKey = WORD(vk);
        // The parent sees every key first through TVN_KEYDOWN. Its handler may destroy the window,
        // which ends the handling.
        NotifyParentNM(h, &kd.hdr, TVN_KEYDOWN);
        if (!IsWindow(h)) return;
        buildRows();
        if (rows.empty()) return;
        // With nothing selected r is -1, so Up and Down land on row 0 and Page Down on the last
        // row of the first page.
        int r = sel ? rowOf(sel) : -1;
        _TREEITEM* to = nullptr;
        switch (vk) {
        case VK_UP: to = rows[size_t(std::max(0, r - 1))]; break;
        case VK_DOWN: to = rows[size_t(std::min(int(rows.size()) - 1, r + 1))]; break;
        // The page keys move one screen less one row: from row 10 with 6 visible, Page Up goes to
        // 5 and Page Down to 15, kept within the rows.
        case VK_PRIOR: to = rows[size_t(std::max(0, r - visibleCount() + 1))]; break;
        case VK_NEXT: to = rows[size_t(std::min(int(rows.size()) - 1, std::max(r, 0) + visibleCount() - 1))]; break;
        case VK_HOME: to = rows.front(); break;
        case VK_END: to = rows.back(); break;
        // Left closes an open item; on a closed item or a leaf it moves to the parent.
        case VK_LEFT:
            if (!sel) return;
            if (expanded(sel) && hasKids(sel)) {
                expand(sel, TVE_COLLAPSE, TVC_BYKEYBOARD);
                return;
            }
            if (sel->parent != &root) to = sel->parent;
            break;
        // Right opens a closed item that can have children; on an open one it moves to the first
        // child.
        case VK_RIGHT:
            if (!sel) return;
            if (!expanded(sel) && hasKids(sel)) {
                expand(sel, TVE_EXPAND, TVC_BYKEYBOARD);
                return;
            }
            if (!sel->kids.empty()) to = sel->kids.front();
            break;
        case VK_ADD:
            if (sel) expand(sel, TVE_EXPAND, TVC_BYKEYBOARD);
            return;
        case VK_SUBTRACT:
            if (sel) expand(sel, TVE_COLLAPSE, TVC_BYKEYBOARD);
            return;
        case VK_MULTIPLY:
            if (sel) expandAll(sel);
            return;
        case VK_BACK:
            if (sel && sel->parent != &root) to = sel->parent;
            break;
        // Enter only notifies NM_RETURN.
        case VK_RETURN: notifySimple(NM_RETURN); return;
        default: return;
        }
        if (to) select(to, TVC_BYKEYBOARD);
    }

    // Numpad *: the item and everything below it opens.
    void expandAll(_TREEITEM* it)
    {
        // The item may have been deleted by a handler during an earlier expand.
        if (!live.count(it)) return;
        expand(it, TVE_EXPAND, TVC_BYKEYBOARD);
        // The kids are copied because notification handlers may change the list while it is
        // walked.
        for (_TREEITEM* c : std::vector<_TREEITEM*>(it->kids)) expandAll(c);
    }

    BOOL getItem(TVITEM* tv)
    {
        if (!tv) return FALSE;
        _TREEITEM* it = item(tv->hItem);
        if (!it) return FALSE;
        if (tv->mask & TVIF_TEXT) {
            // Text is copied only into a buffer of at least one byte, and it always ends with a
            // terminator.
            if (tv->pszText && tv->cchTextMax > 0) {
                std::string t = textOf(it);
                // Truncation backs off UTF-8 continuation bytes: for "hé…", where é is two bytes,
                // a 3-byte buffer would split é, so only "h" is copied.
                size_t n = std::min(t.size(), size_t(tv->cchTextMax) - 1);
                // Never cut a character in two.
                while (n > 0 && n < t.size() && PvIsUtf8Cont(t[n])) --n;
                memcpy(tv->pszText, t.data(), n);
                tv->pszText[n] = 0;
            }
        }
        if (tv->mask & TVIF_IMAGE) tv->iImage = it->image;
        if (tv->mask & TVIF_SELECTEDIMAGE) tv->iSelectedImage = it->selImage;
        if (tv->mask & TVIF_PARAM) tv->lParam = it->data;
        // A zero stateMask returns every state bit.
        if (tv->mask & TVIF_STATE) tv->state = it->state & (tv->stateMask ? tv->stateMask : ~0u);
        // 1 whenever the item has children or a positive cChildren.
        if (tv->mask & TVIF_CHILDREN) tv->cChildren = hasKids(it) ? 1 : 0;
        return TRUE;
    }

    BOOL setItem(const TVITEM* tv)
    {
        if (!tv) return FALSE;
        _TREEITEM* it = item(tv->hItem);
        if (!it) return FALSE;
        // A null pszText leaves the text as it is, even with TVIF_TEXT.
        if ((tv->mask & TVIF_TEXT) && tv->pszText) {
            it->textCallback = tv->pszText == LPSTR_TEXTCALLBACK;
            it->text = it->textCallback ? std::string() : std::string(tv->pszText);
        }
        if (tv->mask & TVIF_IMAGE) it->image = tv->iImage;
        if (tv->mask & TVIF_SELECTEDIMAGE) it->selImage = tv->iSelectedImage;
        if (tv->mask & TVIF_PARAM) it->data = tv->lParam;
        if (tv->mask & TVIF_CHILDREN) {
            it->children = tv->cChildren;
            rowsDirty = true;
        }
        if (tv->mask & TVIF_STATE) {
            // TVIS_SELECTED is never written directly. Setting it goes through select, with its
            // notifications, and clearing it is ignored.
            UINT m = tv->stateMask & ~UINT(TVIS_SELECTED);
            bool wasOpen = expanded(it);
            it->state = (it->state & ~m) | (tv->state & m);
            if (wasOpen != expanded(it)) rowsDirty = true;
            if ((tv->stateMask & TVIS_SELECTED) && (tv->state & TVIS_SELECTED)) select(it, TVC_UNKNOWN);
        }
        // Every successful set repaints and marks the rows stale.
        changed();
        return TRUE;
    }

    // The messages, one method each; kMessages says which answers which.

    void onSize(UINT, WPARAM, LPARAM)
    {
        updateScroll();
        // setTop re-clamps top, so a taller window pulls the last rows down into view.
        setTop(top);
    }
    void onSetFont(UINT, WPARAM wp, LPARAM)
    {
        // The new font sets the row height unless TVM_SETITEMHEIGHT set one.
        font = reinterpret_cast<HFONT>(wp);
        measure();
        changed();
    }
    // Arrow keys and typed characters come to the control rather than going to dialog navigation.
    LRESULT onGetDlgCode(UINT, WPARAM, LPARAM) { return DLGC_WANTARROWS | DLGC_WANTCHARS; }
    void onSetFocus(UINT, WPARAM, LPARAM)
    {
        focused = true;
        InvalidateRect(h, nullptr, TRUE);
        notifySimple(NM_SETFOCUS);
    }
    void onKillFocus(UINT, WPARAM, LPARAM)
    {
        focused = false;
        InvalidateRect(h, nullptr, TRUE);
        notifySimple(NM_KILLFOCUS);
    }
    void onLButtonDown(UINT msg, WPARAM, LPARAM lp)
    {
        // Taking focus runs focus handlers that may destroy the window, hence the check.
        if (GetFocus() != h) SetFocus(h);
        if (!IsWindow(h)) return;
        UINT f = 0;
        _TREEITEM* it = hitTest(lpPoint(lp), &f);
        if (!it) return;
        // A click on the button toggles the item, on either click of a double click.
        if (f & TVHT_ONITEMBUTTON) {
            expand(it, TVE_TOGGLE, TVC_BYMOUSE);
            return;
        }
        // Clicks on the indent do nothing more.
        if (!(f & (TVHT_ONITEM | TVHT_ONITEMRIGHT))) return;
        if (msg == WM_LBUTTONDBLCLK) {
            // A double click toggles unless the parent answers NM_DBLCLK with nonzero; the item
            // must still exist after that handler.
            if (!notifySimple(NM_DBLCLK) && IsWindow(h) && live.count(it)) expand(it, TVE_TOGGLE, TVC_BYMOUSE);
            return;
        }
        // A click right of the label does not select; that area counts only for double clicks.
        if (f & TVHT_ONITEM) select(it, TVC_BYMOUSE);
    }
    // NM_CLICK is sent for every button release, wherever it falls.
    void onLButtonUp(UINT, WPARAM, LPARAM) { notifySimple(NM_CLICK); }
    void onRButtonDown(UINT, WPARAM, LPARAM) {}
    void onRButtonUp(UINT, WPARAM, LPARAM lp)
    {
        // A nonzero NM_RCLICK answer takes over. Otherwise WM_CONTEXTMENU goes to this window with
        // the point in screen coordinates.
        if (notifySimple(NM_RCLICK) || !IsWindow(h)) return;
        POINT p = lpPoint(lp);
        ClientToScreen(h, &p);
        SendMessage(h, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(h), MAKELPARAM(p.x, p.y));
    }
    void onKeyDown(UINT, WPARAM wp, LPARAM) { keyDown(UINT(wp)); }
    // Typing a letter moves to the next visible item that begins with it.
    void onChar(UINT, WPARAM wp, LPARAM)
    {
        // Control characters are left to the key handler.
        if (wp < 32) return;
        std::string typed;
        PvAppendUtf8(typed, UINT(wp));
        buildRows();
        int n = int(rows.size());
        int start = sel ? rowOf(sel) : -1;
        // The search starts after the selection and wraps, looking at each row once: with 5 rows
        // and row 3 selected, it tries 4, 0, 1, 2, 3.
        for (int k = 1; k <= n; ++k) {
            _TREEITEM* it = rows[size_t((start + k + n) % n)];
            if (BeginsWithNoCase(textOf(it), typed)) {
                select(it, TVC_BYKEYBOARD);
                break;
            }
        }
    }
    // ScrollTarget maps the scroll code to a new top, and setTop clamps it.
    void onVScroll(UINT, WPARAM wp, LPARAM) { setTop(ScrollTarget(wp, top, visibleCount(), int(rows.size()))); }
    // One notch up (+120) scrolls three rows toward the start; one notch down scrolls three toward
    // the end.
    void onMouseWheel(UINT, WPARAM wp, LPARAM) { setTop(top - 3 * short(HIWORD(wp)) / WHEEL_DELTA); }
    LRESULT onInsertItem(UINT, WPARAM, LPARAM lp)
    {
        return reinterpret_cast<LRESULT>(handle(insert(reinterpret_cast<const TVINSERTSTRUCT*>(lp))));
    }
    LRESULT onDeleteItem(UINT, WPARAM, LPARAM lp)
    {
        HTREEITEM hi = reinterpret_cast<HTREEITEM>(lp);
        // A null handle or TVI_ROOT deletes every item.
        if (!hi || hi == TVI_ROOT) return remove(&root);
        _TREEITEM* it = item(hi);
        return it ? remove(it) : FALSE;
    }
    LRESULT onExpand(UINT, WPARAM wp, LPARAM lp)
    {
        // A stale handle maps to null, which expand refuses.
        return expand(item(reinterpret_cast<HTREEITEM>(lp)), UINT(wp), TVC_UNKNOWN);
    }
    LRESULT onGetItemRect(UINT, WPARAM wp, LPARAM lp)
    {
        auto* r = reinterpret_cast<RECT*>(lp);
        if (!r) return FALSE;
        // The RECT arrives holding the item handle in its first bytes, as CTreeCtrl::GetItemRect
        // puts it, and is overwritten with the answer.
        _TREEITEM* it = item(*reinterpret_cast<HTREEITEM*>(lp));
        int row = it ? rowOf(it) : -1;
        // Items hidden in a collapsed branch have no rectangle.
        if (row < 0) return FALSE;
        RECT out = labelRect(it, row);
        // A zero wParam asks for the whole row width rather than the label alone.
        if (!wp) {
            RECT rc;
            GetClientRect(h, &rc);
            out.left = 0;
            out.right = rc.right;
        }
        *r = out;
        return TRUE;
    }
    // Counts all items, not only the visible ones.
    LRESULT onGetCount(UINT, WPARAM, LPARAM) { return LRESULT(live.size()); }
    LRESULT onGetIndent(UINT, WPARAM, LPARAM) { return indent; }
    void onSetIndent(UINT, WPARAM wp, LPARAM)
    {
        // Indents below 8 become 8, so 0 gives 8.
        indent = std::max(int(wp), 8);
        changed();
    }
    LRESULT onGetImageList(UINT, WPARAM wp, LPARAM)
    {
        return reinterpret_cast<LRESULT>(wp == TVSIL_STATE ? stateImages : images);
    }
    LRESULT onSetImageList(UINT, WPARAM wp, LPARAM lp)
    {
        // Either list is stored, but only the normal list is drawn by paint; the row height is
        // measured again afterwards.
        HIMAGELIST& slot = wp == TVSIL_STATE ? stateImages : images;
        HIMAGELIST old = slot;
        slot = reinterpret_cast<HIMAGELIST>(lp);
        measure();
        changed();
        return reinterpret_cast<LRESULT>(old);
    }
    LRESULT onGetNextItem(UINT, WPARAM wp, LPARAM lp)
    {
        HTREEITEM hi = reinterpret_cast<HTREEITEM>(lp);
        // TVI_ROOT maps to the root, and TVGN_CHILD of null or TVI_ROOT gives the first top-level
        // item. Other codes with an unknown handle get null from item(), so only the codes that
        // ignore the item answer.
        _TREEITEM* it = hi == TVI_ROOT ? &root : item(hi);
        if (wp == TVGN_CHILD && (!hi || hi == TVI_ROOT)) it = &root;
        return reinterpret_cast<LRESULT>(handle(next(it, UINT(wp))));
    }
    LRESULT onSelectItem(UINT, WPARAM wp, LPARAM lp)
    {
        HTREEITEM hi = reinterpret_cast<HTREEITEM>(lp);
        _TREEITEM* it = hi ? item(hi) : nullptr;
        // An unknown non-null handle fails. A null one with TVGN_CARET clears the selection.
        if (hi && !it) return FALSE;
        // Only the low byte of wParam picks the action.
        switch (wp & 0xFF) {
        case TVGN_CARET: return select(it, TVC_UNKNOWN);
        case TVGN_DROPHILITE:
            hilite = it;
            InvalidateRect(h, nullptr, TRUE);
            return TRUE;
        case TVGN_FIRSTVISIBLE:
            // Opens the item's ancestors and scrolls it to the top row, as far as setTop's clamp
            // allows near the end.
            if (it) {
                ensureVisible(it);
                setTop(rowOf(it));
            }
            return TRUE;
        default: return FALSE;
        }
    }
    LRESULT onGetItem(UINT, WPARAM, LPARAM lp) { return getItem(reinterpret_cast<TVITEM*>(lp)); }
    LRESULT onSetItem(UINT, WPARAM, LPARAM lp) { return setItem(reinterpret_cast<const TVITEM*>(lp)); }
    LRESULT onGetVisibleCount(UINT, WPARAM, LPARAM) { return visibleCount(); }
    LRESULT onHitTest(UINT, WPARAM, LPARAM lp)
    {
        auto* ht = reinterpret_cast<TVHITTESTINFO*>(lp);
        if (!ht) return 0;
        ht->hItem = handle(hitTest(ht->pt, &ht->flags));
        return reinterpret_cast<LRESULT>(ht->hItem);
    }
    LRESULT onSortChildren(UINT, WPARAM, LPARAM lp)
    {
        HTREEITEM hi = reinterpret_cast<HTREEITEM>(lp);
        _TREEITEM* it = (!hi || hi == TVI_ROOT) ? &root : item(hi);
        if (!it) return FALSE;
        // Only the direct children are sorted; stable_sort keeps equal labels in their present
        // order.
        std::stable_sort(it->kids.begin(), it->kids.end(), [this](_TREEITEM* a, _TREEITEM* b) { return before(a, b); });
        changed();
        return TRUE;
    }
    LRESULT onEnsureVisible(UINT, WPARAM, LPARAM lp)
    {
        _TREEITEM* it = item(reinterpret_cast<HTREEITEM>(lp));
        ensureVisible(it);
        // ensureVisible does nothing for an unknown handle, and 0 is returned.
        return it != nullptr;
    }
    LRESULT onSetItemHeight(UINT, WPARAM wp, LPARAM)
    {
        int old = itemH;
        // -1 returns to the measured height, and a positive value sets that height and keeps it. 0
        // or another negative value leaves the height alone; the old height is the answer in every
        // case.
        if (int(wp) == -1) {
            customH = false;
            measure();
        } else if (int(wp) > 0) {
            customH = true;
            itemH = int(wp);
        }
        changed();
        return old;
    }
    LRESULT onGetItemHeight(UINT, WPARAM, LPARAM) { return itemH; }
    // The background and text colours: the old one is the answer.
    LRESULT onSetColor(UINT msg, WPARAM, LPARAM lp)
    {
        // The message picks bk or fg. Passing CLR_NONE returns to the system colour.
        COLORREF& slot = msg == TVM_SETBKCOLOR ? bk : fg;
        COLORREF o = slot;
        slot = COLORREF(lp);
        InvalidateRect(h, nullptr, TRUE);
        return LRESULT(o);
    }
    LRESULT onGetColor(UINT msg, WPARAM, LPARAM) { return LRESULT(msg == TVM_GETBKCOLOR ? bk : fg); }
    // The owner frees what it hung on the items while the window is still there.
    void onDestroy(UINT, WPARAM, LPARAM) { remove(&root); }

    // WM_LBUTTONDBLCLK shares onLButtonDown, which tells the two apart by msg.
    static constexpr Row kMessages[] = {Row(WM_SIZE, &Self::onSize),
                                        Row(WM_SETFONT, &Self::onSetFont),
                                        Row(WM_GETDLGCODE, &Self::onGetDlgCode),
                                        Row(WM_SETFOCUS, &Self::onSetFocus),
                                        Row(WM_KILLFOCUS, &Self::onKillFocus),
                                        Row(WM_LBUTTONDOWN, &Self::onLButtonDown),
                                        Row(WM_LBUTTONDBLCLK, &Self::onLButtonDown),
                                        Row(WM_LBUTTONUP, &Self::onLButtonUp),
                                        Row(WM_RBUTTONDOWN, &Self::onRButtonDown),
                                        Row(WM_RBUTTONUP, &Self::onRButtonUp),
                                        Row(WM_KEYDOWN, &Self::onKeyDown),
                                        Row(WM_CHAR, &Self::onChar),
                                        Row(WM_VSCROLL, &Self::onVScroll),
                                        Row(WM_MOUSEWHEEL, &Self::onMouseWheel),
                                        Row(TVM_INSERTITEM, &Self::onInsertItem),
                                        Row(TVM_DELETEITEM, &Self::onDeleteItem),
                                        Row(TVM_EXPAND, &Self::onExpand),
                                        Row(TVM_GETITEMRECT, &Self::onGetItemRect),
                                        Row(TVM_GETCOUNT, &Self::onGetCount),
                                        Row(TVM_GETINDENT, &Self::onGetIndent),
                                        Row(TVM_SETINDENT, &Self::onSetIndent),
                                        Row(TVM_GETIMAGELIST, &Self::onGetImageList),
                                        Row(TVM_SETIMAGELIST, &Self::onSetImageList),
                                        Row(TVM_GETNEXTITEM, &Self::onGetNextItem),
                                        Row(TVM_SELECTITEM, &Self::onSelectItem),
                                        Row(TVM_GETITEM, &Self::onGetItem),
                                        Row(TVM_SETITEM, &Self::onSetItem),
                                        Row(TVM_GETVISIBLECOUNT, &Self::onGetVisibleCount),
                                        Row(TVM_HITTEST, &Self::onHitTest),
                                        Row(TVM_SORTCHILDREN, &Self::onSortChildren),
                                        Row(TVM_ENSUREVISIBLE, &Self::onEnsureVisible),
                                        Row(TVM_SETITEMHEIGHT, &Self::onSetItemHeight),
                                        Row(TVM_GETITEMHEIGHT, &Self::onGetItemHeight),
                                        Row(TVM_SETBKCOLOR, &Self::onSetColor),
                                        Row(TVM_GETBKCOLOR, &Self::onGetColor),
                                        Row(TVM_SETTEXTCOLOR, &Self::onSetColor),
                                        Row(TVM_GETTEXTCOLOR, &Self::onGetColor),
                                        Row(WM_DESTROY, &Self::onDestroy)};
};

// CS_DBLCLKS lets the double-click row receive WM_LBUTTONDBLCLK. Unlike the static and button
// classes, this class has no CS_PARENTDC.
void RegisterTreeView() { RegisterControlClass(WC_TREEVIEW, CtlProc<TreeCtl>, CS_DBLCLKS | CS_GLOBALCLASS); }

}  // namespace pvctl
