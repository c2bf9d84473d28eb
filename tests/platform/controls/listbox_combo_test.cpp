// List boxes and combo boxes: selection by mouse and keys, owner draw, dropping the list.

#include "ctltest.h"

#include <algorithm>
#include <strings.h>

TEST_F(CtlTest, ListBoxSelectsByMouseAndKeys)
{
    // LBS_SORT orders the nine strings as apple 0, banana 1, cherry 2, fig 3, grape 4, kiwi 5,
    // lime 6, mango 7, pear 8. A list 80 high shows only some of them, which is what lets End
    // scroll.
    HWND lb = make(WC_LISTBOX, nullptr, LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER, 10, 10, 150, 80, 20);
    for (const char* s : {"pear", "apple", "fig", "banana", "cherry", "grape", "kiwi", "lime", "mango"})
        SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    ASSERT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 9);
    char buf[64];
    SendMessage(lb, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(buf));
    EXPECT_STREQ(buf, "apple") << "sorted";
    // Nothing is selected until the user picks an item, so LB_GETCURSEL answers LB_ERR.
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), LB_ERR);

    RECT r;
    // The rectangle of item 1 (banana) gives the y to click, 2 pixels below its top.
    SendMessage(lb, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
    click(lb, 5, r.top + 2);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 1);
    EXPECT_TRUE(noted(20, LBN_SELCHANGE));
    click(lb, 5, r.top + 2, true);
    EXPECT_TRUE(noted(20, LBN_DBLCLK));

    // End moves to the last index, 8 (pear), which lies below the visible rows, so the top index
    // must move.
    key(VK_END);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 8);
    EXPECT_GT(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 0) << "the selection scrolled into view";
    // From pear at 8, the search for 'c' wraps round and finds cherry at 2.
    PvInputText("c");
    PvPumpMessages();
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 2) << "typing a letter selects the next item with it";

    notes.clear();
    // A selection set by LB_SETCURSEL must add nothing to notes.
    SendMessage(lb, LB_SETCURSEL, 0, 0);
    EXPECT_TRUE(notes.empty()) << "the program's own selection is not announced";
    SendMessage(lb, LB_SETITEMDATA, 3, 77);
    EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 3, 0), 77);
    // A wParam of -1 searches from the start; the match ignores case, so "FIG" finds fig at 3.
    EXPECT_EQ(SendMessage(lb, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>("FIG")), 3);
    // Index 99 is past the nine items, so both the delete and the text read fail with LB_ERR.
    EXPECT_EQ(SendMessage(lb, LB_DELETESTRING, 99, 0), LB_ERR);
    EXPECT_EQ(SendMessage(lb, LB_GETTEXT, 99, reinterpret_cast<LPARAM>(buf)), LB_ERR);
}

// An owner-drawn list box asks its parent to measure and draw each item.
struct OwnerDrawLog {
    // Counts WM_MEASUREITEM requests; with LBS_OWNERDRAWFIXED the test expects exactly one for the
    // whole list.
    static inline int measured = 0;
    static inline std::vector<UINT> drawn;
    static LRESULT proc(HWND h, UINT m, WPARAM w, LPARAM l)
    {
        if (m == WM_MEASUREITEM) {
            ++measured;
            // Every item is given a height of 20, which LB_GETITEMHEIGHT must then report.
            reinterpret_cast<MEASUREITEMSTRUCT*>(l)->itemHeight = 20;
            return TRUE;
        }
        if (m == WM_DRAWITEM) {
            // Keeps the itemID of each WM_DRAWITEM, in the order the items were drawn.
            drawn.push_back(reinterpret_cast<DRAWITEMSTRUCT*>(l)->itemID);
            return TRUE;
        }
        return DefWindowProc(h, m, w, l);
    }
};

// A list box made with both bars shows the horizontal one only while its horizontal extent is
// wider than the list, the vertical one only while the items do not fit.
TEST_F(CtlTest, ListBoxBarsComeOnlyWhenNeeded)
{
    // Both scroll-bar styles are given, yet the bars must appear only when the content needs them.
    HWND lb = make(WC_LISTBOX, nullptr, LBS_NOTIFY | WS_VSCROLL | WS_HSCROLL, 10, 10, 150, 80, 22);
    for (const char* s : {"Red", "Green", "Blue"}) SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    auto client = [&] {
        RECT r;
        GetClientRect(lb, &r);
        return std::make_pair(int(r.right - r.left), int(r.bottom - r.top));
    };
    // Three items fit in 80 pixels and no horizontal extent is set, so the client area is the
    // whole 150x80 window.
    EXPECT_EQ(client(), std::make_pair(150, 80)) << "neither bar: three items fit";
    // An extent of 400 is wider than the 150-pixel list, so the horizontal bar takes height from
    // the client area but no width.
    SendMessage(lb, LB_SETHORIZONTALEXTENT, 400, 0);
    EXPECT_EQ(client().first, 150);
    EXPECT_LT(client().second, 80) << "the horizontal bar for an extent wider than the list";
    SendMessage(lb, LB_SETHORIZONTALEXTENT, 0, 0);
    EXPECT_EQ(client(), std::make_pair(150, 80));
}

TEST_F(CtlTest, OwnerDrawListBoxAndCheckList)
{
    // Placed at x 620, clear of the fixture's parent, which spans x 0 to 600.
    HWND p = makeParent("OwnerDrawParent", &OwnerDrawLog::proc, 620);
    HWND lb = CreateWindowEx(0, WC_LISTBOX, nullptr, WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED, 0, 0, 200, 100, p,
                             nullptr, nullptr, nullptr);
    // The list box has no LBS_HASSTRINGS, so each lParam is kept as the item's data rather than
    // read as a string.
    SendMessage(lb, LB_ADDSTRING, 0, 1234);
    SendMessage(lb, LB_ADDSTRING, 0, 5678);
    PvPumpMessages();
    // A fixed-height owner-drawn list measures once, not once per added item.
    EXPECT_EQ(OwnerDrawLog::measured, 1);
    EXPECT_EQ(SendMessage(lb, LB_GETITEMHEIGHT, 0, 0), 20);
    EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 1, 0), 5678) << "without strings the item is its data";
    // Item 1 must appear among the drawn items after the pump.
    EXPECT_NE(std::find(OwnerDrawLog::drawn.begin(), OwnerDrawLog::drawn.end(), 1u), OwnerDrawLog::drawn.end());

    CWnd host;
    // The fixture's parent becomes the check list's parent, so its notifications land in notes.
    host.Attach(parent);
    CCheckListBox clb;
    ASSERT_TRUE(clb.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY, CRect(10, 10, 200, 100), &host, 30));
    clb.AddString("one");
    clb.AddString("two");
    clb.SetItemData(1, 42);
    // Item 1 ("two") is checked; item 0 keeps the unchecked state it was added with.
    clb.SetCheck(1, 1);
    EXPECT_EQ(clb.GetCheck(0), 0);
    EXPECT_EQ(clb.GetCheck(1), 1);
    // Inserting at 0 moves "two" to index 2, and its check state and item data must move with it.
    clb.InsertString(0, "zero");
    EXPECT_EQ(clb.GetCheck(2), 1) << "check states follow their items";
    EXPECT_EQ(clb.GetItemData(2), 42u);
    RECT r;
    clb.GetItemRect(0, &r);
    // A click at x 5, 3 pixels below the top of item 0, lands on that item's check box.
    click(clb.m_hWnd, 5, r.top + 3);
    EXPECT_EQ(clb.GetCheck(0), 1) << "a click on the box toggles it";
    EXPECT_TRUE(noted(30, int(CCheckListBox::CLBN_CHKCHANGE)));
    // Space toggles item 0 back to unchecked, the item the click above made current.
    key(VK_SPACE);
    EXPECT_EQ(clb.GetCheck(0), 0);
    // The control is destroyed while host still wraps its parent; only then is host detached.
    clb.DestroyWindow();
    host.Detach();
}

TEST_F(CtlTest, ComboDropsFollowsKeysAndCloses)
{
    // The height of 200 includes the drop-down list, so the window itself, which is only the
    // selection field, must be under 40 high.
    HWND cb = make(WC_COMBOBOX, nullptr, CBS_DROPDOWNLIST | WS_VSCROLL, 10, 10, 150, 200, 40);
    for (const char* s : {"Red", "Green", "Blue", "Black"})
        SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    RECT wr;
    GetWindowRect(cb, &wr);
    EXPECT_LT(wr.bottom - wr.top, 40) << "the window is the selection field; the list drops below it";

    // x 140, near the right end of the 150-wide field, is where the click opens the list.
    click(cb, 140, 5);
    EXPECT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_TRUE(noted(40, CBN_DROPDOWN));
    HWND list = nullptr;
    // The lambda captures nothing, so it converts to the enumeration callback. lp carries the
    // address of list, and returning FALSE stops at the first visible ComboLBox window.
    EnumWindows(
        [](HWND w, LPARAM lp) -> BOOL {
            char cls[32];
            GetClassName(w, cls, sizeof cls);
            if (strcasecmp(cls, "ComboLBox") == 0 && IsWindowVisible(w)) {
                *reinterpret_cast<HWND*>(lp) = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&list));
    ASSERT_TRUE(list) << "the dropped list is a visible pop-up of class ComboLBox";
    RECT lr;
    GetWindowRect(list, &lr);
    // The list's top edge meets the field's bottom edge.
    EXPECT_EQ(lr.top, wr.bottom);

    notes.clear();
    // No item was selected, so the first Down picks Red at 0 and the second picks Green at 1, each
    // with a CBN_SELCHANGE.
    key(VK_DOWN);
    key(VK_DOWN);
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 1);
    EXPECT_TRUE(noted(40, CBN_SELCHANGE));
    EXPECT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0)) << "arrow keys keep the list open";
    key(VK_RETURN);
    EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
    std::vector<int> codes;
    for (const Note& n : notes)
        if (n.id == 40) codes.push_back(n.code);
    // Return confirms and then closes: two changes, then SELENDOK, then CLOSEUP, in that order.
    EXPECT_EQ(codes, (std::vector<int>{CBN_SELCHANGE, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
    EXPECT_EQ(text(cb), "Green");

    // A click on an item picks it; a click elsewhere cancels.
    click(cb, 140, 5);
    // The list handle found by the enumeration above is used again; item 2 is Blue.
    SendMessage(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&lr));
    POINT p{5, lr.top + 2};
    ClientToScreen(list, &p);
    notes.clear();
    PvInputClick(p.x, p.y);
    PvPumpMessages();
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 2);
    EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_TRUE(noted(40, CBN_SELENDOK));
    click(cb, 140, 5);
    notes.clear();
    // The point (500, 350) lies inside the fixture's parent but outside both the field and the
    // list, so the click cancels.
    PvInputClick(500, 350);
    PvPumpMessages();
    EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_TRUE(noted(40, CBN_SELENDCANCEL));
    EXPECT_TRUE(noted(40, CBN_CLOSEUP));

    // Typing a letter selects the next item that begins with it, wrapping round.
    SetFocus(cb);
    // The list is not sorted (Red, Green, Blue, Black). From Blue at 2, 'b' finds Black at 3, and
    // a second 'b' wraps round to Blue at 2.
    type("b");
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 3);
    type("b");
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 2);
}

TEST_F(CtlTest, DropDownComboHasAnEditFirstChild)
{
    HWND cb = make(WC_COMBOBOX, "start", CBS_DROPDOWN | CBS_AUTOHSCROLL, 10, 10, 150, 120, 41);
    // The edit that a CBS_DROPDOWN combo creates is its first child window.
    HWND edit = GetWindow(cb, GW_CHILD);
    ASSERT_TRUE(edit);
    char cls[32];
    GetClassName(edit, cls, sizeof cls);
    EXPECT_STREQ(cls, "Edit");
    EXPECT_EQ(text(cb), "start");
    SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("alpha"));
    SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("beta"));
    // Selecting item 1 copies "beta" into the edit field.
    SendMessage(cb, CB_SETCURSEL, 1, 0);
    EXPECT_EQ(text(edit), "beta");
    SetFocus(edit);
    // Everything is selected first, so the typed x replaces the text instead of being added to it.
    SendMessage(edit, EM_SETSEL, 0, -1);
    type("x");
    EXPECT_TRUE(noted(41, CBN_EDITCHANGE));
    EXPECT_EQ(text(cb), "x");
    // F4 opens the list and Escape closes it again.
    key(VK_F4);
    EXPECT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
    key(VK_ESCAPE);
    EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
    // CB_SETDROPPEDWIDTH answers with the width now in force, 300.
    EXPECT_EQ(SendMessage(cb, CB_SETDROPPEDWIDTH, 300, 0), 300);
    EXPECT_EQ(SendMessage(cb, CB_GETDROPPEDWIDTH, 0, 0), 300);
}

static std::vector<std::string> listTexts(HWND lb)
{
    std::vector<std::string> v;
    char buf[256];
    // The count is read again on each pass, and each string must fit the 256-byte buffer.
    for (int i = 0; i < int(SendMessage(lb, LB_GETCOUNT, 0, 0)); ++i) {
        SendMessage(lb, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buf));
        v.push_back(buf);
    }
    return v;
}

// Sorting, finding and type-ahead compare as a person reads: case-blind, accents beside their letters.
TEST_F(CtlTest, ListBoxSortsFindsAndTypesAheadAsPeopleRead)
{
    // The seven names are added unsorted; LBS_SORT orders them without regard to case and with
    // accented letters beside their plain ones, as the expected vector shows by index 0 to 6.
    HWND lb = make(WC_LISTBOX, nullptr, LBS_NOTIFY | LBS_SORT | WS_VSCROLL, 10, 10, 150, 100, 21);
    for (const char* s : {"Zoe", "\xc3\x89mile", "emma", "Eric", "adam", "\xc3\xa9lise", "Ed"})
        SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    EXPECT_EQ(listTexts(lb),
              (std::vector<std::string>{"adam", "Ed", "\xc3\xa9lise", "\xc3\x89mile", "emma", "Eric", "Zoe"}));

    struct Case {
        const char* name;
        UINT msg;
        const char* key;
        int expect;
    };
    // Against the sorted list: "ER" finds Eric at 5, both prefixes reach item 2, the exact
    // upper-case key matches item 3, and "Em" fails because an exact search does not take a
    // prefix.
    const Case cases[] = {
        {.name = "prefix, case-blind", .msg = LB_FINDSTRING, .key = "ER", .expect = 5},
        {.name = "prefix with its accent", .msg = LB_FINDSTRING, .key = "\xc3\xa9l", .expect = 2},
        {.name = "an accent is ignored as case is", .msg = LB_FINDSTRING, .key = "el", .expect = 2},
        {.name = "exact, case-blind", .msg = LB_FINDSTRINGEXACT, .key = "\xc3\x89MILE", .expect = 3},
        {.name = "exact is not a prefix", .msg = LB_FINDSTRINGEXACT, .key = "Em", .expect = LB_ERR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SendMessage(lb, c.msg, WPARAM(-1), reinterpret_cast<LPARAM>(c.key)), c.expect);
    }

    // Letters typed together search for all of them; the same letter again steps on.
    SetFocus(lb);
    // Two letters typed together form one search; "em" passes over Ed at 1 and reaches item 3.
    type("em");
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 3) << "\"em\" finds \u00c9mile, not Ed";
    // The test clock jumps 5000 past now, so the next letter starts a new search instead of
    // extending "em".
    PvSetTestClock(GetTickCount() + 5000);
    // The new search starts after the selection at 3, and emma at 4 is the next item beginning
    // with e.
    type("e");
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 4) << "after a pause a new search starts after the selection";
    // Repeating the same letter steps to the next match, Eric at 5, instead of searching for "ee".
    type("e");
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 5) << "the same letter again steps to the next";
    // After 5 come Zoe and adam, so the search wraps round to Ed at 1.
    type("e");
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 1) << "and wraps round";
    // Later timing goes back to the real clock.
    PvClearTestClock();

    // The combo box's sorted list follows the same rule.
    HWND cb = make(WC_COMBOBOX, nullptr, CBS_DROPDOWNLIST | CBS_SORT, 200, 10, 150, 100, 22);
    // The accented letter is added before "A", and since the two compare as equal letters, the
    // sorted list keeps it first.
    for (const char* s : {"b", "\xc3\xa1", "A", "c"}) SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    char buf[16];
    std::string order;
    for (int i = 0; i < 4; ++i) {
        SendMessage(cb, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buf));
        order += std::string(buf) + " ";
    }
    EXPECT_EQ(order, "\xc3\xa1 A b c ") << "equal letters stay in the order they came";

    // A closed drop-down list takes typed letters as its list does: all of them, accents too.
    HWND dl = make(WC_COMBOBOX, nullptr, CBS_DROPDOWNLIST | CBS_SORT, 200, 120, 150, 100, 24);
    // Sorted, these become Echo 0, the accented word 1, Gamma 2, Golf 3, Good morning 4.
    for (const char* s : {"Gamma", "Good morning", "Golf", "\xc3\x89t\xc3\xa9", "Echo"})
        SendMessage(dl, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SetFocus(dl);
    // The clock is pushed on so that this typing does not join any earlier search.
    PvSetTestClock(GetTickCount() + 5000);
    type("go");
    EXPECT_EQ(SendMessage(dl, CB_GETCURSEL, 0, 0), 3) << "\"go\" reaches Golf, not the first G";
    // With no pause, "od" extends "go" to "good", which moves on from Golf to Good morning at 4.
    type("od");
    EXPECT_EQ(SendMessage(dl, CB_GETCURSEL, 0, 0), 4) << "\"good\" reaches Good morning";
    // After another pause the two-byte letter starts a fresh search and reaches item 1.
    PvSetTestClock(GetTickCount() + 5000);
    type("\xc3\xa9t");
    EXPECT_EQ(SendMessage(dl, CB_GETCURSEL, 0, 0), 1) << "letters with an accent reach their word";
    PvClearTestClock();
}

// LBS_EXTENDEDSEL: a click selects one, Shift stretches from the anchor, Ctrl toggles, a drag spans.
TEST_F(CtlTest, ExtendedSelectionListBox)
{
    // The list is 200 high, so all eight one-character items are visible and can be clicked.
    HWND lb = make(WC_LISTBOX, nullptr, LBS_NOTIFY | LBS_EXTENDEDSEL, 10, 10, 150, 200, 23);
    for (const char* s : {"0", "1", "2", "3", "4", "5", "6", "7"})
        SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    auto selected = [&] {
        // Room for all eight indices; LB_GETSELITEMS returns how many it filled, and the resize
        // drops the rest.
        std::vector<int> v(8);
        v.resize(size_t(SendMessage(lb, LB_GETSELITEMS, 8, reinterpret_cast<LPARAM>(v.data()))));
        return v;
    };
    auto at = [&](int i) {
        RECT r;
        SendMessage(lb, LB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r));
        // A point 5 pixels in and 2 below the item's top, turned into screen coordinates for
        // PvInputClick.
        POINT p{5, int(r.top) + 2};
        ClientToScreen(lb, &p);
        return p;
    };
    struct Step {
        const char* name;
        int item;
        bool shift, ctrl;
        std::vector<int> expect;
    };
    // The anchor stays on item 2 through both Shift clicks, so the range goes 2..5 and then 0..2.
    // The two Ctrl clicks add 6 and remove 1, and a plain click on 4 leaves only 4.
    const Step clicks[] = {
        {.name = "click", .item = 2, .shift = false, .ctrl = false, .expect = {2}},
        {.name = "shift+click", .item = 5, .shift = true, .ctrl = false, .expect = {2, 3, 4, 5}},
        {.name = "shift+click back over the anchor", .item = 0, .shift = true, .ctrl = false, .expect = {0, 1, 2}},
        {.name = "ctrl+click adds", .item = 6, .shift = false, .ctrl = true, .expect = {0, 1, 2, 6}},
        {.name = "ctrl+click again removes", .item = 1, .shift = false, .ctrl = true, .expect = {0, 2, 6}},
        {.name = "a plain click starts afresh", .item = 4, .shift = false, .ctrl = false, .expect = {4}},
    };
    for (const Step& s : clicks) {
        SCOPED_TRACE(s.name);
        // The test releases the modifiers before pumping, so it relies on the list seeing the
        // Shift or Ctrl state the click was queued with.
        if (s.shift) PvInputKey(VK_SHIFT, true);
        if (s.ctrl) PvInputKey(VK_CONTROL, true);
        POINT p = at(s.item);
        PvInputClick(p.x, p.y);
        if (s.shift) PvInputKey(VK_SHIFT, false);
        if (s.ctrl) PvInputKey(VK_CONTROL, false);
        PvPumpMessages();
        EXPECT_EQ(selected(), s.expect);
    }
    // The anchor is 4 after the plain click, so two Shift+Down presses stretch the range to 4..6.
    key(VK_DOWN, false, true);
    key(VK_DOWN, false, true);
    EXPECT_EQ(selected(), (std::vector<int>{4, 5, 6})) << "Shift+Down stretches from the anchor";
    // The caret is on 6, so a plain Up selects 5 alone.
    key(VK_UP);
    EXPECT_EQ(selected(), (std::vector<int>{5})) << "a plain arrow moves a single selection";

    // Dragging from 1 to 3.
    POINT a = at(1), b = at(3);
    // The drag is press on item 1, move to item 3, release, with a single pump afterwards.
    PvInputMouseMove(a.x, a.y);
    PvInputMouseButton(PV_BUTTON_LEFT, true);
    PvInputMouseMove(b.x, b.y);
    PvInputMouseButton(PV_BUTTON_LEFT, false);
    PvPumpMessages();
    EXPECT_EQ(selected(), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(noted(23, LBN_SELCHANGE));
}

// The program's own changes to a combo's edit are not the user's: no CBN_EDITUPDATE or
// CBN_EDITCHANGE, so a handler that puts text back does not call itself again.
struct RestoringParent {
    // Counts both edit notifications. Past 50 the handler stops acting, so a notification loop
    // ends in a failed count instead of endless recursion.
    static inline int editChanges = 0;
    static LRESULT proc(HWND h, UINT m, WPARAM w, LPARAM l)
    {
        if (m == WM_COMMAND && (HIWORD(w) == CBN_EDITCHANGE || HIWORD(w) == CBN_EDITUPDATE)) {
            if (++editChanges > 50) return 0;  // would recurse without end
            // The lParam of a WM_COMMAND is the combo box, and putting "locked" back from inside
            // its own CBN_EDITCHANGE is the program change that must not notify again.
            if (HIWORD(w) == CBN_EDITCHANGE) SetWindowText(reinterpret_cast<HWND>(l), "locked");
        }
        return DefWindowProc(h, m, w, l);
    }
};

TEST_F(CtlTest, ComboReportsOnlyTheUsersEditsAndKeyboardClose)
{
    HWND p = makeParent("RestoringParent", &RestoringParent::proc);
    // This combo has no id and a parent of its own, so only editChanges observes it.
    HWND cb = CreateWindowEx(0, WC_COMBOBOX, "locked", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, 10, 10, 150, 120, p,
                             nullptr, nullptr, nullptr);
    for (const char* s : {"alpha", "beta"}) SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    // Reset after creation and the two adds, so only the actions below are counted.
    RestoringParent::editChanges = 0;
    struct Case {
        const char* name;
        void (*act)(HWND);
    };
    // Each action changes the edit from code; the lambdas capture nothing, so they convert to the
    // plain function pointer in Case.
    const Case quiet[] = {
        {"CB_SETCURSEL", [](HWND c) { SendMessage(c, CB_SETCURSEL, 1, 0); }},
        {"CB_SETCURSEL -1", [](HWND c) { SendMessage(c, CB_SETCURSEL, WPARAM(-1), 0); }},
        {"CB_SELECTSTRING",
         [](HWND c) { SendMessage(c, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("al")); }},
        {"WM_SETTEXT", [](HWND c) { SetWindowText(c, "other"); }},
        {"CB_RESETCONTENT", [](HWND c) { SendMessage(c, CB_RESETCONTENT, 0, 0); }},
    };
    for (const Case& c : quiet) {
        SCOPED_TRACE(c.name);
        c.act(cb);
        EXPECT_EQ(RestoringParent::editChanges, 0);
    }
    // The user's typing is reported, and the handler's own restore does not re-enter.
    SetFocus(GetWindow(cb, GW_CHILD));
    type("x");
    // The typed x gives one CBN_EDITUPDATE and one CBN_EDITCHANGE; the handler's restore to
    // "locked" adds neither.
    EXPECT_EQ(RestoringParent::editChanges, 2) << "one CBN_EDITUPDATE and one CBN_EDITCHANGE";
    EXPECT_EQ(text(cb), "locked");
    DestroyWindow(p);

    // F4 and Alt+Up close the list; after the arrows moved, the choice is confirmed.
    HWND dl = make(WC_COMBOBOX, nullptr, CBS_DROPDOWNLIST, 10, 10, 150, 200, 42);
    for (const char* s : {"one", "two", "three"}) SendMessage(dl, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendMessage(dl, CB_SETCURSEL, 0, 0);
    SetFocus(dl);
    struct Close {
        const char* name;
        UINT vk;
        bool alt;
        bool move;
        std::vector<int> expect;
    };
    const Close closes[] = {
        {.name = "F4 after a move",
         .vk = VK_F4,
         .alt = false,
         .move = true,
         .expect = {CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}},
        {.name = "Alt+Up after a move",
         .vk = VK_UP,
         .alt = true,
         .move = true,
         .expect = {CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}},
        {.name = "F4 without a move", .vk = VK_F4, .alt = false, .move = false, .expect = {CBN_CLOSEUP}},
    };
    for (const Close& c : closes) {
        SCOPED_TRACE(c.name);
        // Each case starts from item 0 with the list opened by F4, and notes are cleared after
        // opening so that CBN_DROPDOWN is not counted.
        SendMessage(dl, CB_SETCURSEL, 0, 0);
        key(VK_F4);
        ASSERT_TRUE(SendMessage(dl, CB_GETDROPPEDSTATE, 0, 0));
        notes.clear();
        // Down moves 0 to 1, giving the CBN_SELCHANGE that the first two cases expect before their
        // SELENDOK and CLOSEUP.
        if (c.move) key(VK_DOWN);
        key(c.vk, false, false, c.alt);
        EXPECT_FALSE(SendMessage(dl, CB_GETDROPPEDSTATE, 0, 0));
        std::vector<int> codes;
        for (const Note& n : notes)
            if (n.id == 42) codes.push_back(n.code);
        EXPECT_EQ(codes, c.expect);
    }
}

// What the grid's combo cells lean on: the parts named by CB_GETCOMBOBOXINFO, the dropped list
// naming itself in its colour request to the combo's parent, a list that opens above the field
// when the desktop has no room below, and a text limit counted in characters.
namespace {
// Holds the lParam of the last WM_CTLCOLORLISTBOX, which is the window asking for its colours.
HWND g_colorFrom = nullptr;
LRESULT ColorParentProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_CTLCOLORLISTBOX) g_colorFrom = reinterpret_cast<HWND>(l);
    return DefWindowProc(h, m, w, l);
}
}  // namespace

TEST_F(CtlTest, ComboPartsListColourPlacementAndCharacterLimit)
{
    HWND host = makeParent("ComboColorParent", &ColorParentProc);
    HWND cb = CreateWindowEx(0, WC_COMBOBOX, "", CBS_DROPDOWN | WS_CHILD | WS_VISIBLE | WS_VSCROLL, 10, 10, 150, 120,
                             host, reinterpret_cast<HMENU>(uintptr_t(42)), nullptr, nullptr);
    for (const char* s : {"Red", "Green", "Blue"}) SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    COMBOBOXINFO info{};
    // info is zero-filled, so cbSize is 0 and the call must fail.
    EXPECT_FALSE(GetComboBoxInfo(cb, &info)) << "the size must be set";
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetComboBoxInfo(cb, &info));
    EXPECT_EQ(info.hwndCombo, cb);
    // hwndItem must be the same window as the combo's first child, its edit.
    EXPECT_EQ(info.hwndItem, GetWindow(cb, GW_CHILD));
    ASSERT_TRUE(info.hwndList);
    char cls[32];
    GetClassName(info.hwndList, cls, sizeof cls);
    EXPECT_STRCASEEQ(cls, "ComboLBox");
    EXPECT_GT(info.rcButton.right - info.rcButton.left, 0);

    g_colorFrom = nullptr;
    SendMessage(cb, CB_SHOWDROPDOWN, TRUE, 0);
    // The paint is forced now, so the list's colour request reaches the host before the check.
    UpdateWindow(info.hwndList);
    PvPumpMessages();
    EXPECT_EQ(g_colorFrom, info.hwndList) << "the list, not the combo, asks for its colours";
    RECT wr, lr;
    GetWindowRect(cb, &wr);
    GetWindowRect(info.hwndList, &lr);
    EXPECT_EQ(lr.top, wr.bottom);
    SendMessage(cb, CB_SHOWDROPDOWN, FALSE, 0);

    // Near the desktop's bottom the list opens above.
    RECT desk;
    GetWindowRect(GetDesktopWindow(), &desk);
    RECT hostRect;
    GetWindowRect(host, &hostRect);
    // The combo's y is the desktop bottom less the host's top, less 30, which puts the field 30
    // pixels above the desktop's bottom edge. For example, a host top of 0 and a desktop bottom of
    // 600 give y 570.
    SetWindowPos(cb, nullptr, 10, int(desk.bottom - hostRect.top) - 30, 150, 120, SWP_NOZORDER);
    // The host grows down to the desktop bottom so that the moved combo lies inside it.
    SetWindowPos(host, nullptr, 0, 0, 300, int(desk.bottom - hostRect.top), SWP_NOMOVE | SWP_NOZORDER);
    SendMessage(cb, CB_SHOWDROPDOWN, TRUE, 0);
    GetWindowRect(cb, &wr);
    GetWindowRect(info.hwndList, &lr);
    EXPECT_EQ(lr.bottom, wr.top) << "above the field";
    SendMessage(cb, CB_SHOWDROPDOWN, FALSE, 0);

    // The limit counts characters, not bytes.
    SendMessage(cb, CB_LIMITTEXT, 3, 0);
    SetWindowText(cb, "");
    SetFocus(info.hwndItem);
    for (const char* s : {"\xC3\xA4", "\xC3\xB6", "\xC3\xBC", "x"}) {
        // One UTF-8 character a message, as typed.
        UINT cp = 0;
        // A one-byte character is its own code point. For a two-byte sequence the lead byte's low
        // five bits are shifted up by six and combined with the continuation byte's low six bits;
        // the loop feeds only these two lengths.
        if (static_cast<unsigned char>(s[0]) < 0x80)
            cp = UINT(s[0]);
        else
            cp = ((UINT(static_cast<unsigned char>(s[0])) & 0x1F) << 6) |
                 (UINT(static_cast<unsigned char>(s[1])) & 0x3F);
        // Sent straight to the edit with a repeat count of 1, one character per message.
        SendMessage(info.hwndItem, WM_CHAR, cp, 1);
    }
    char buf[32] = {};
    GetWindowText(cb, buf, sizeof buf);
    // The three two-byte characters fill the limit, so the fourth, x, is refused.
    EXPECT_STREQ(buf, "\xC3\xA4\xC3\xB6\xC3\xBC") << "three characters of two bytes each fit a limit of three";
    DestroyWindow(host);
}
