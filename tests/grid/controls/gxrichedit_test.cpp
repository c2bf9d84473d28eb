// The rich text cell: plain text stored as RTF, formats applied to cells going into their text,
// the row following the text, the keys, the clipboard and drawing.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "grid/controls/gxctlfactory.h"
#include "grid/controls/gxrichedit.h"
#include "grid/core/gxfactory.h"
#include "grid/core/gxfont.h"
#include "grid/core/gxgrid.h"
#include "grid/core/gxlibdata.h"
#include "grid/core/gxparam.h"
#include "grid/core/gxstyle.h"
#include "grid/core/gxwnd.h"
#include "platform/controls/rtf.h"
#include "platform/gdi/recording.h"
#include "platform/sys/globalmem.h"
#include "platform/win/pvwin.h"
#include "platform/win/win.h"

namespace {

// Parses RTF with a default character format; the CString is copied by its explicit length rather
// than up to a terminator.
pvrtf::Doc DocOf(const CString& rtf)
{
    return pvrtf::ReadRtf(std::string(rtf, size_t(rtf.GetLength())), pvrtf::CharFmt{});
}
std::string PlainOf(const CString& rtf) { return pvrtf::PlainText(DocOf(rtf)); }
// fmt maps each character index to an index into formats; at() throws when i lies past the text.
const pvrtf::CharFmt& FormatAt(const pvrtf::Doc& d, size_t i) { return d.formats[d.fmt.at(i)]; }

class RichEditTest : public ::testing::Test {
protected:
    // Row 3, column 2 leaves a row and a column on each side, so keys can move the current cell in
    // all four directions.
    static constexpr ROWCOL kRow = 3, kCol = 2;

    void SetUp() override
    {
        // The headless backend is chosen before the window system is reset, so each test starts
        // from new windows without a display.
        setenv("PV_BACKEND", "headless", 1);
        PvResetWindowSystem();
        InitGridLibraryWithFactory();
        m_frame = std::make_unique<CWnd>();
        ASSERT_TRUE(m_frame->CreateEx(0, AfxRegisterWndClass(0), "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900,
                                      700, nullptr, nullptr));
        m_grid = std::make_unique<CGXGridWnd>();
        ASSERT_TRUE(m_grid->CreateEx(0, GX_WNDCLASS, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400),
                                     m_frame.get(), 100));
        m_grid->Initialize();
        m_grid->SetRowCount(40);
        m_grid->SetColCount(5);
        // Rows 1 to 40 and columns 1 to 4 use the rich text control; column 5 is left out of the
        // range.
        m_grid->SetStyleRange(CGXCellRange(1, 1, 40, 4), CGXStyle().SetControl(GX_IDS_CTRL_RICHEDIT));
        m_grid->SetFocus();
        m_grid->UpdateWindow();
    }
    void TearDown() override
    {
        // Emptying the clipboard keeps data copied or put here from reaching the next test.
        if (::OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
        m_grid.reset();
        if (m_frame && m_frame->GetSafeHwnd()) m_frame->DestroyWindow();
        m_frame.reset();
        PvResetWindowSystem();
    }

    CGXRichEditCtrl* Rich()
    {
        // One registered control serves every rich text cell; its window is where the active cell
        // edits.
        return dynamic_cast<CGXRichEditCtrl*>(m_grid->GetRegisteredControl(GX_IDS_CTRL_RICHEDIT));
    }
    CRichEditCtrl* Wnd() { return Rich()->GetRichEditWnd(); }
    // Reads what the grid has stored for the cell, as against WindowRtf, which reads the editing
    // window.
    CString Value(ROWCOL r, ROWCOL c) { return m_grid->StoredCellValueText(r, c); }
    ROWCOL CurRow()
    {
        ROWCOL r = 0, c = 0;
        m_grid->QueryCurrentCell(r, c);
        return r;
    }
    ROWCOL CurCol()
    {
        ROWCOL r = 0, c = 0;
        m_grid->QueryCurrentCell(r, c);
        return c;
    }
    // Makes the cell current and its window active, laid over the cell.
    void Activate(ROWCOL r, ROWCOL c)
    {
        ASSERT_TRUE(m_grid->PlaceCurrentCell(r, c, 0));
        Rich()->SetActive(TRUE);
        // The forced paint comes before the check that the editing window is visible.
        m_grid->Invalidate();
        m_grid->UpdateWindow();
        ASSERT_TRUE(Wnd()->IsWindowVisible());
    }
    CString WindowRtf()
    {
        CString s;
        Rich()->GetEditText(s);
        return s;
    }
    void SetModifiers(bool ctrl, bool shift)
    {
        auto set = [](UINT vk, bool down) {
            // A key is pressed or released only when its down bit (0x8000) differs from the wanted
            // state, so no extra transition is sent.
            if (((GetKeyState(int(vk)) & 0x8000) != 0) != down) PvInputKey(vk, down);
        };
        set(VK_CONTROL, ctrl);
        set(VK_SHIFT, shift);
        // Pumping lets the injected key events reach the key state before the next message is
        // sent.
        PvPumpMessages();
    }
    // A key as the editing window receives it, with its character when it makes one.
    void WndKey(UINT vk, bool ctrl = false, UINT ch = 0)
    {
        SetModifiers(ctrl, false);
        Wnd()->SendMessage(WM_KEYDOWN, vk, 1);
        // The character is sent only while the editing window still has focus: a key such as Enter
        // may have stored the text and moved the cell.
        if (ch && Wnd() && ::GetFocus() == Wnd()->GetSafeHwnd()) Wnd()->SendMessage(WM_CHAR, ch, 1);
        SetModifiers(false, false);
    }
    void Type(const char* psz)
    {
        // The BYTE cast keeps characters above 127 from turning into negative WPARAM values.
        for (const char* p = psz; *p; ++p) Wnd()->SendMessage(WM_CHAR, WPARAM(BYTE(*p)), 1);
    }
    static void PutRtfOnClipboard(const std::string& rtf, const char* pszText)
    {
        ASSERT_TRUE(::OpenClipboard(nullptr));
        EmptyClipboard();
        auto put = [](UINT fmt, const std::string& s) {
            // Each format gets its own movable block holding the string and its terminating zero;
            // once set, the clipboard owns the block.
            HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, s.size() + 1);
            std::memcpy(GlobalLock(h), s.c_str(), s.size() + 1);
            GlobalUnlock(h);
            SetClipboardData(fmt, h);
        };
        // An empty RTF string puts only CF_TEXT on the clipboard, which tests the plain-text paste
        // path.
        if (!rtf.empty()) put(RegisterClipboardFormat("Rich Text Format"), rtf);
        put(CF_TEXT, pszText);
        CloseClipboard();
    }
    static std::string ClipboardData(UINT fmt)
    {
        std::string s;
        if (!::OpenClipboard(nullptr)) return s;
        if (HGLOBAL h = GetClipboardData(fmt)) {
            if (const char* p = static_cast<const char*>(GlobalLock(h))) {
                // strnlen bounded by the block size stops at the block's end even when no
                // terminating zero is present.
                s.assign(p, strnlen(p, GlobalSize(h)));
                GlobalUnlock(h);
            }
        }
        CloseClipboard();
        return s;
    }

    std::unique_ptr<CWnd> m_frame;
    std::unique_ptr<CGXGridWnd> m_grid;
};

// Plain text stored, typed or converted becomes a whole RTF document whose text reads back as
// the text itself: braces and backslashes are characters, not syntax.
TEST_F(RichEditTest, PlainTextIsStoredAsRtfAndReadsBackUnchanged)
{
    struct Case {
        const char* name;
        const char* text;
        WORD nMax;
        const char* expected;
    };
    // Braces and backslashes must come back as characters; "Hello world" with a maximum of 5 keeps
    // "Hello", and the last case keeps only "Zo" with a maximum of 2.
    const Case cases[] = {
        {.name = "word", .text = "Hello", .nMax = 0, .expected = "Hello"},
        {.name = "path with braces", .text = "C:\\temp\\{x}", .nMax = 0, .expected = "C:\\temp\\{x}"},
        {.name = "closing brace", .text = "a}b", .nMax = 0, .expected = "a}b"},
        {.name = "accent and percent", .text = "Zo\xC3\xAB paid 50%", .nMax = 0, .expected = "Zo\xC3\xAB paid 50%"},
        {.name = "two lines", .text = "line one\r\nline two", .nMax = 0, .expected = "line one\r\nline two"},
        {.name = "cut to the maximum", .text = "Hello world", .nMax = 5, .expected = "Hello"},
        {.name = "cut between characters", .text = "Zo\xC3\xAB", .nMax = 2, .expected = "Zo"},
    };
    ROWCOL r = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The maximum is set on this row's cell alone, so the other cases are not cut.
        if (c.nMax) m_grid->SetStyleRange(CGXCellRange(r, 1), CGXStyle().SetMaxLength(c.nMax));
        ASSERT_TRUE(m_grid->StoreValueText(r, 1, c.text));
        const CString stored = Value(r, 1);
        // Checks the stored form and also that the display path turns it back into the original
        // text.
        EXPECT_TRUE(CGXRichEditCtrl::IsRtfText(stored)) << stored;
        EXPECT_EQ(PlainOf(stored), c.expected);
        CString shown;
        ASSERT_TRUE(Rich()->GetDisplayText(shown, r, 1, stored, m_grid->GetCellStyleCached(r, 1)));
        EXPECT_STREQ(shown, c.expected);
        ++r;
    }
}

TEST_F(RichEditTest, RtfPassesUnchangedAndABracedValueShowsItsText)
{
    ASSERT_TRUE(m_grid->StoreValueText(1, 1, "Hello"));
    const CString rtf = Value(1, 1);
    // Stored again, through the display path and as a value, it stays as it is.
    ASSERT_TRUE(m_grid->StoreValueText(1, 1, rtf));
    EXPECT_STREQ(Value(1, 1), rtf);
    ASSERT_TRUE(m_grid->SetValueRange(CGXCellRange(1, 1), rtf));
    EXPECT_STREQ(Value(1, 1), rtf);
    CString sConverted = rtf;
    ASSERT_TRUE(Rich()->ConvertDisplayText(sConverted, 1, 1, m_grid->GetCellStyleCached(1, 1)));
    EXPECT_STREQ(sConverted, rtf);

    // A value written as one brace group, without a header, is read as RTF.
    CString shown;
    // "{Hello}" has no \rtf header but is one brace group, so it shows Hello, and storing it keeps
    // Hello as its plain text.
    ASSERT_TRUE(Rich()->GetDisplayText(shown, 2, 1, "{Hello}", m_grid->GetCellStyleCached(2, 1)));
    EXPECT_STREQ(shown, "Hello");
    ASSERT_TRUE(m_grid->SetValueRange(CGXCellRange(2, 1), "{Hello}"));
    EXPECT_EQ(PlainOf(Value(2, 1)), "Hello");
}

// Styles become formats and back: points are twentieths in twips, weights of 700 and more bold.
TEST(RichEditFormats, StyleAndFormatsConvertBothWays)
{
    struct Case {
        const char* name;
        CGXFont font;
        DWORD mask, effects;
        LONG twips;
        LONG weightBack;  // 0: no weight comes back
        double pointsBack;
    };
    // 600 is below the bold threshold: CFM_BOLD is set with no effect bit and reads back as 400,
    // while 900 comes back as 700. 14 points are 280 twips (14 × 20); 8.25 points give 165 twips
    // and read back as 8.
    const Case cases[] = {
        {.name = "weight 700",
         .font = CGXFont().SetWeight(700),
         .mask = CFM_BOLD,
         .effects = CFE_BOLD,
         .twips = 0,
         .weightBack = 700,
         .pointsBack = 0},
        {.name = "weight 600",
         .font = CGXFont().SetWeight(600),
         .mask = CFM_BOLD,
         .effects = 0,
         .twips = 0,
         .weightBack = 400,
         .pointsBack = 0},
        {.name = "weight 900",
         .font = CGXFont().SetWeight(900),
         .mask = CFM_BOLD,
         .effects = CFE_BOLD,
         .twips = 0,
         .weightBack = 700,
         .pointsBack = 0},
        {.name = "14 points",
         .font = CGXFont().SetSize(14),
         .mask = CFM_SIZE,
         .effects = 0,
         .twips = 280,
         .weightBack = 0,
         .pointsBack = 14},
        {.name = "8.25 points",
         .font = CGXFont().SetSize(8.25),
         .mask = CFM_SIZE,
         .effects = 0,
         .twips = 165,
         .weightBack = 0,
         .pointsBack = 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHARFORMAT cf{};
        PARAFORMAT pf{};
        ASSERT_TRUE(CGXRichEditCtrl::StyleToFormats(CGXStyle().SetFont(c.font), cf, pf));
        EXPECT_EQ(cf.dwMask, c.mask);
        EXPECT_EQ(cf.dwEffects, c.effects);
        // twips of 0 marks the weight cases, where yHeight is not checked.
        if (c.twips) {
            EXPECT_EQ(cf.yHeight, c.twips);
        }
        // A font alone sets no paragraph format.
        EXPECT_EQ(pf.dwMask, 0u);
        CGXStyle back;
        ASSERT_TRUE(CGXRichEditCtrl::FormatsToStyle(cf, pf, back));
        EXPECT_EQ(back.GetFont().GetWeight(), c.weightBack);
        // pointsBack of 0 is what GetSize gives when no size came back from the formats.
        EXPECT_EQ(back.GetFont().GetSize(), c.pointsBack);
    }
    // Alignment: right and centre come back as themselves, anything else as left.
    for (const DWORD a : {0u, 1u, 2u}) {
        CHARFORMAT cf{};
        PARAFORMAT pf{};
        ASSERT_TRUE(CGXRichEditCtrl::StyleToFormats(CGXStyle().SetHorizontalAlignment(a), cf, pf));
        // 1 maps to PFA_CENTER, 2 to PFA_RIGHT and 0 to PFA_LEFT, and each reads back as the same
        // number.
        EXPECT_EQ(pf.wAlignment, a == 1 ? PFA_CENTER : a == 2 ? PFA_RIGHT : PFA_LEFT);
        CGXStyle back;
        CGXRichEditCtrl::FormatsToStyle(cf, pf, back);
        EXPECT_EQ(back.GetHorizontalAlignment(), a);
    }
    CHARFORMAT none{};
    PARAFORMAT nopf{};
    // A style with only a value yields no format, and the call returns false.
    EXPECT_FALSE(CGXRichEditCtrl::StyleToFormats(CGXStyle().SetValue("x"), none, nopf));
}

// Bold applied to a range goes into each cell's text; the cells' styles keep no font.
TEST_F(RichEditTest, BoldOnARangeChangesTheTextsNotTheStyles)
{
    // Row 2 gets different text to show that each cell keeps its own text while taking the format.
    for (ROWCOL r = 1; r <= 3; ++r) ASSERT_TRUE(m_grid->StoreValueText(r, 1, r == 2 ? "second" : "cell"));
    ASSERT_TRUE(m_grid->SetStyleRange(CGXCellRange(1, 1, 3, 1), CGXStyle().SetFont(CGXFont().SetBold(TRUE))));
    for (ROWCOL r = 1; r <= 3; ++r) {
        SCOPED_TRACE(r);
        const pvrtf::Doc d = DocOf(Value(r, 1));
        EXPECT_EQ(d.text, r == 2 ? "second" : "cell");
        EXPECT_TRUE(FormatAt(d, 0).bold);
        CGXStyle stored;
        // The stored style keeps its control but holds no font or text colour; the format lives
        // only in the RTF.
        m_grid->FetchStoredStyle(r, 1, stored, gxCopy, 0);
        EXPECT_FALSE(stored.GetIncludeFont());
        EXPECT_FALSE(stored.GetIncludeTextColor());
        EXPECT_EQ(stored.GetControl(), GX_IDS_CTRL_RICHEDIT);
    }
    // Applied as "only what is new", the text still takes the format: the cell has a value
    // already, and the formatted one must replace it.
    ASSERT_TRUE(m_grid->SetStyleRange(CGXCellRange(1, 1), CGXStyle().SetFont(CGXFont().SetItalic(TRUE)), gxApplyNew));
    const pvrtf::Doc d = DocOf(Value(1, 1));
    EXPECT_EQ(d.text, "cell");
    EXPECT_TRUE(FormatAt(d, 0).italic);
    // Italic joins the bold already in the text rather than replacing it.
    EXPECT_TRUE(FormatAt(d, 0).bold);
    // Excluding a format does not put it into the text.
    ASSERT_TRUE(m_grid->SetStyleRange(CGXCellRange(2, 1), CGXStyle().SetFont(CGXFont().SetUnderline(TRUE)), gxExclude));
    EXPECT_FALSE(FormatAt(DocOf(Value(2, 1)), 0).underline);
}

// Each format goes into the text and comes back through the format query, whether the cell is
// edited or not.
TEST_F(RichEditTest, FormatsGoIntoTheTextAndComeBack)
{
    struct Case {
        const char* name;
        CGXStyle style;
        // check reads the style GetCurrentText builds from the text; each case tests one part of
        // the format.
        bool (*check)(const CGXStyle&);
    };
    const Case cases[] = {
        {.name = "italic",
         .style = CGXStyle().SetFont(CGXFont().SetItalic(TRUE)),
         .check = [](const CGXStyle& s) { return s.GetFont().GetIncludeItalic() && s.GetFont().GetItalic() != 0; }},
        {.name = "underline",
         .style = CGXStyle().SetFont(CGXFont().SetUnderline(TRUE)),
         .check = [](const CGXStyle& s) { return s.GetFont().GetUnderline() != 0; }},
        {.name = "strike-out",
         .style = CGXStyle().SetFont(CGXFont().SetStrikeOut(TRUE)),
         .check = [](const CGXStyle& s) { return s.GetFont().GetStrikeOut() != 0; }},
        {.name = "face",
         .style = CGXStyle().SetFont(CGXFont().SetFaceName("Courier New")),
         .check = [](const CGXStyle& s) { return s.GetFont().GetFaceName() == CString("Courier New"); }},
        {.name = "14 points",
         .style = CGXStyle().SetFont(CGXFont().SetSize(14)),
         .check = [](const CGXStyle& s) { return s.GetFont().GetSize() == 14.0; }},
        {.name = "colour",
         .style = CGXStyle().SetTextColor(RGB(200, 0, 0)),
         .check =
             [](const CGXStyle& s) {
                 // The mask keeps only the three colour bytes, so a high byte in the returned
                 // value cannot fail the match.
                 return s.GetIncludeTextColor() && (s.GetTextColor() & 0xFFFFFF) == RGB(200, 0, 0);
             }},
        {.name = "centred",
         .style = CGXStyle().SetHorizontalAlignment(1),
         .check =
             [](const CGXStyle& s) { return s.GetIncludeHorizontalAlignment() && s.GetHorizontalAlignment() == 1; }},
    };
    ROWCOL r = 1;
    for (const Case& c : cases) {
        // Each format runs once on a stored cell and once with the cell's window active; each run
        // takes a new row.
        for (const bool bActive : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (bActive ? " active" : " inactive"));
            ASSERT_TRUE(m_grid->StoreValueText(r, 1, "Text"));
            if (bActive) {
                Activate(r, 1);
                // Selecting all text lets the format reach every character, as it does for an
                // inactive cell.
                Wnd()->SetSel(0, -1);
            }
            ASSERT_TRUE(m_grid->SetStyleRange(CGXCellRange(r, 1), c.style));
            CGXStyle got;
            EXPECT_TRUE(Rich()->GetCurrentText(r, 1, got));
            EXPECT_TRUE(c.check(got));
            CGXStyle stored;
            m_grid->FetchStoredStyle(r, 1, stored, gxCopy, 0);
            // In both runs the format goes into the text, and the stored style stays free of font,
            // colour and alignment.
            EXPECT_FALSE(stored.GetIncludeFont() || stored.GetIncludeTextColor() ||
                         stored.GetIncludeHorizontalAlignment());
            if (bActive) {
                // Committed, the formats are the cell's.
                EXPECT_TRUE(Rich()->IsModified());
                // Moving the current cell commits the edited text, after which the stored cell
                // still answers with the format.
                ASSERT_TRUE(m_grid->PlaceCurrentCell(r + 1, 1, 0));
                CGXStyle after;
                EXPECT_TRUE(Rich()->GetCurrentText(r, 1, after));
                EXPECT_TRUE(c.check(after));
            }
            ++r;
        }
    }
}

TEST_F(RichEditTest, AnActiveCellFormatsOnlyItsSelection)
{
    ASSERT_TRUE(m_grid->StoreValueText(kRow, kCol, "Hello"));
    Activate(kRow, kCol);
    // Only the first two characters are selected, so bold reaches indexes 0 and 1 and not 2 or 4.
    Wnd()->SetSel(0, 2);
    ASSERT_TRUE(m_grid->SetStyleRange(CGXCellRange(kRow, kCol), CGXStyle().SetFont(CGXFont().SetBold(TRUE))));
    const pvrtf::Doc d = DocOf(WindowRtf());
    ASSERT_EQ(d.text, "Hello");
    EXPECT_TRUE(FormatAt(d, 0).bold);
    EXPECT_TRUE(FormatAt(d, 1).bold);
    EXPECT_FALSE(FormatAt(d, 2).bold);
    EXPECT_FALSE(FormatAt(d, 4).bold);
}

// The row grows with typed lines, shrinks back as they go, never below its height on entry.
TEST_F(RichEditTest, RowGrowsAndShrinksWithTheText)
{
    // Auto-size lets the row follow the edited text; its height on entry is the floor.
    m_grid->SetStyleRange(CGXCellRange(kRow, kCol), CGXStyle().SetAutoSize(TRUE));
    const int nEntry = m_grid->RowHeight(kRow);
    Activate(kRow, kCol);
    Wnd()->SetWindowText("");
    Type("one");
    EXPECT_EQ(m_grid->RowHeight(kRow), nEntry);
    // Ctrl+Enter with character 10 breaks the line without leaving the cell.
    WndKey(VK_RETURN, true, 10);
    Type("two");
    WndKey(VK_RETURN, true, 10);
    Type("three");
    ASSERT_EQ(Wnd()->GetLineCount(), 3);
    const int nGrown = m_grid->RowHeight(kRow);
    // Three lines need more than twice the height on entry.
    EXPECT_GT(nGrown, nEntry * 2);
    // Deleting the lines again.
    Wnd()->SetSel(3, -1);
    Wnd()->SendMessage(WM_KEYDOWN, VK_DELETE, 1);
    ASSERT_EQ(Wnd()->GetLineCount(), 1);
    EXPECT_EQ(m_grid->RowHeight(kRow), nEntry);
    Wnd()->SetSel(0, -1);
    Wnd()->SendMessage(WM_KEYDOWN, VK_DELETE, 1);
    EXPECT_EQ(m_grid->RowHeight(kRow), nEntry);
}

// Sizing rows to fit measures the text as the editing window lays it out.
TEST_F(RichEditTest, RowsSizedToFitMeasureTheText)
{
    ASSERT_TRUE(m_grid->StoreValueText(1, 1, "one"));
    ASSERT_TRUE(m_grid->StoreValueText(2, 1, "one\r\ntwo\r\nthree"));
    const CSize one = Rich()->ComputeContentSize(nullptr, 1, 1, m_grid->GetCellStyleCached(1, 1));
    const CSize three = Rich()->ComputeContentSize(nullptr, 2, 1, m_grid->GetCellStyleCached(2, 1));
    EXPECT_GT(one.cy, 0);
    // Two more lines must add at least one.cy - 4 each: with one.cy of 20, three.cy must be at
    // least 52.
    EXPECT_GE(three.cy, one.cy + 2 * (one.cy - 4));
    ASSERT_TRUE(m_grid->ResizeRowHeightsToFit(CGXCellRange(2, 1), GX_UPDATENOW, 0));
    // Fitting the row uses the same measure, so the height equals three.cy exactly.
    EXPECT_EQ(m_grid->RowHeight(2), three.cy);
}

TEST_F(RichEditTest, ARowNearTheBottomGrowsOnlyToTheDrawingArea)
{
    CRect client;
    m_grid->GetClientRect(&client);
    // The last row that shows at least partly.
    const ROWCOL nLast = m_grid->LastVisibleRow();
    m_grid->SetStyleRange(CGXCellRange(nLast, kCol), CGXStyle().SetAutoSize(TRUE));
    Activate(nLast, kCol);
    Wnd()->SetWindowText("");
    // Each line ends with Ctrl+Enter, which breaks the line without leaving the cell.
    for (int i = 0; i < 40; ++i) {
        Type("line");
        WndKey(VK_RETURN, true, 10);
    }
    // Forty lines would need far more: the row ends at the window's bottom.
    EXPECT_EQ(m_grid->CellToRect(nLast, kCol).bottom, client.bottom);
    EXPECT_GT(m_grid->RowHeight(nLast), m_grid->DefaultRowHeight());
}

TEST_F(RichEditTest, KeysMoveTheCellAtTheTextsEdges)
{
    ASSERT_TRUE(m_grid->StoreValueText(kRow, kCol, "one\r\ntwo"));
    struct Case {
        const char* name;
        UINT vk;
        long nCaret;
        ROWCOL nRow, nCol;  // where the current cell is then
    };
    // The window holds the line break as one character, so the text runs 0 to 7 and 5 lies on the
    // second line. Up at 1, down at 5, left at 0 and right at 7 leave the text and move the
    // current cell; the others move only the caret.
    const Case cases[] = {
        {.name = "up on the first line", .vk = VK_UP, .nCaret = 1, .nRow = kRow - 1, .nCol = kCol},
        {.name = "up on the second line", .vk = VK_UP, .nCaret = 5, .nRow = kRow, .nCol = kCol},
        {.name = "down on the first line", .vk = VK_DOWN, .nCaret = 1, .nRow = kRow, .nCol = kCol},
        {.name = "down on the last line", .vk = VK_DOWN, .nCaret = 5, .nRow = kRow + 1, .nCol = kCol},
        {.name = "left at 0", .vk = VK_LEFT, .nCaret = 0, .nRow = kRow, .nCol = kCol - 1},
        {.name = "left inside", .vk = VK_LEFT, .nCaret = 2, .nRow = kRow, .nCol = kCol},
        {.name = "right at the end", .vk = VK_RIGHT, .nCaret = 7, .nRow = kRow, .nCol = kCol + 1},
        {.name = "right inside", .vk = VK_RIGHT, .nCaret = 6, .nRow = kRow, .nCol = kCol},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Activate(kRow, kCol);
        Wnd()->SetSel(c.nCaret, c.nCaret);
        WndKey(c.vk);
        EXPECT_EQ(CurRow(), c.nRow);
        EXPECT_EQ(CurCol(), c.nCol);
        if (c.nRow == kRow && c.nCol == kCol) {
            long a = 0, b = 0;
            Wnd()->GetSel(a, b);
            EXPECT_NE(b, c.nCaret);  // the caret moved instead
        }
    }
}

TEST_F(RichEditTest, EnterEscapeTypingAndDelete)
{
    m_grid->GetParam()->SetEnterKeyDirection(3);  // Enter moves down
    ASSERT_TRUE(m_grid->StoreValueText(kRow, kCol, "old"));

    // Without AllowEnter, Enter stores the text and moves on.
    Activate(kRow, kCol);
    // The caret goes to 3, the end of "old", so typing "er" gives "older".
    Wnd()->SetSel(-1, -1);
    Wnd()->SetSel(3, 3);
    Type("er");
    // Plain Enter with character 13 stores the text and moves down, in the direction set above.
    WndKey(VK_RETURN, false, 13);
    EXPECT_EQ(CurRow(), kRow + 1);
    EXPECT_EQ(PlainOf(Value(kRow, kCol)), "older");

    // With AllowEnter it breaks the line; so does Ctrl+Enter without it.
    m_grid->SetStyleRange(CGXCellRange(kRow, kCol), CGXStyle().SetAllowEnter(TRUE));
    Activate(kRow, kCol);
    Wnd()->SetSel(5, 5);
    // With AllowEnter the same Enter stays in the cell and makes a second line.
    WndKey(VK_RETURN, false, 13);
    EXPECT_EQ(CurRow(), kRow);
    EXPECT_EQ(Wnd()->GetLineCount(), 2);
    m_grid->SetStyleRange(CGXCellRange(kRow, kCol), CGXStyle().SetAllowEnter(FALSE));
    Activate(kRow, kCol);
    const int nLines = Wnd()->GetLineCount();
    Wnd()->SetSel(2, 2);
    WndKey(VK_RETURN, true, 10);
    EXPECT_EQ(CurRow(), kRow);
    EXPECT_EQ(Wnd()->GetLineCount(), nLines + 1);

    // Esc gives the stored value back.
    const CString stored = Value(kRow, kCol);
    Type("zzz");
    WndKey(VK_ESCAPE);
    EXPECT_STREQ(Value(kRow, kCol), stored);
    EXPECT_EQ(PlainOf(WindowRtf()), PlainOf(stored));
    EXPECT_FALSE(Rich()->IsModified());

    // A character typed into the inactive cell replaces its text; Delete empties it.
    ASSERT_TRUE(m_grid->PlaceCurrentCell(kRow, kCol, 0));
    ASSERT_FALSE(Rich()->IsActive());
    // A character sent to the grid while the cell is inactive activates it and replaces the text
    // with "x" instead of appending.
    m_grid->ProcessKeyMessage(WM_CHAR, 'x', 1);
    EXPECT_TRUE(Rich()->IsActive());
    EXPECT_EQ(PlainOf(WindowRtf()), "x");
    WndKey(VK_ESCAPE);
    ASSERT_TRUE(m_grid->PlaceCurrentCell(kRow, kCol, 0));
    ASSERT_FALSE(Rich()->IsActive());
    // Delete on an inactive cell activates it, empties the text and marks it modified.
    m_grid->ProcessKeyMessage(WM_KEYDOWN, VK_DELETE, 1);
    EXPECT_TRUE(Rich()->IsActive());
    EXPECT_TRUE(Rich()->IsModified());
    EXPECT_EQ(PlainOf(WindowRtf()), "");
}

TEST_F(RichEditTest, ClipboardCarriesRtfAndText)
{
    ASSERT_TRUE(m_grid->StoreValueText(kRow, kCol, "Hello world"));
    Activate(kRow, kCol);
    Wnd()->SetSel(0, 5);
    // Copying the first five characters puts both an RTF form and a CF_TEXT form on the clipboard.
    ASSERT_TRUE(Rich()->CopyText());
    const UINT nRtf = RegisterClipboardFormat("Rich Text Format");
    EXPECT_EQ(PlainOf(ClipboardData(nRtf).c_str()), "Hello");
    EXPECT_EQ(ClipboardData(CF_TEXT), "Hello");

    // Pasting RTF keeps its formats, and the row fits what came in.
    m_grid->SetStyleRange(CGXCellRange(kRow, kCol), CGXStyle().SetAutoSize(TRUE));
    const int nBefore = m_grid->RowHeight(kRow);
    // The RTF holds four paragraphs with bold on "bold" only, while CF_TEXT holds just "plain
    // bold", so the pasted result shows which form was read.
    PutRtfOnClipboard("{\\rtf1\\ansi plain \\b bold\\b0 \\par second\\par third\\par fourth}", "plain bold");
    Activate(kRow, kCol);
    // A click into the window holds resizing off until a key; a paste still fits the row.
    Wnd()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    Wnd()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    Wnd()->SetSel(0, -1);
    EXPECT_TRUE(Rich()->CanPaste());
    ASSERT_TRUE(Rich()->PasteText());
    const pvrtf::Doc d = DocOf(WindowRtf());
    // Paragraphs come back as \n; index 0 falls in "plain" and index 6 in "bold".
    ASSERT_EQ(d.text, "plain bold\nsecond\nthird\nfourth");
    EXPECT_FALSE(FormatAt(d, 0).bold);
    EXPECT_TRUE(FormatAt(d, 6).bold);
    // Four lines need more than the row held before, even after the click.
    EXPECT_GT(m_grid->RowHeight(kRow), nBefore);

    // Plain text pastes as text.
    PutRtfOnClipboard("", "C:\\new {x}");
    Wnd()->SetSel(0, -1);
    ASSERT_TRUE(Rich()->PasteText());
    // With no RTF on the clipboard, the braces and backslash are taken as text.
    EXPECT_EQ(PlainOf(WindowRtf()), "C:\\new {x}");

    // A read-only cell takes nothing.
    PutRtfOnClipboard("{\\rtf1 x}", "x");
    // The next row is made read-only and then becomes current, so CanPaste answers for that cell.
    m_grid->SetStyleRange(CGXCellRange(kRow + 1, kCol), CGXStyle().SetReadOnly(TRUE));
    ASSERT_TRUE(m_grid->PlaceCurrentCell(kRow + 1, kCol, 0));
    EXPECT_FALSE(Rich()->CanPaste());
}

// Inactive cells render their formatted text; an empty one only its background.
TEST_F(RichEditTest, InactiveCellsDrawTheirFormattedText)
{
    ASSERT_TRUE(m_grid->StoreValueText(1, 1, "Bold"));
    ASSERT_TRUE(m_grid->SetStyleRange(CGXCellRange(1, 1), CGXStyle().SetFont(CGXFont().SetBold(TRUE))));
    ASSERT_TRUE(m_grid->SetValueRange(CGXCellRange(2, 1), ""));
    // Moving the current cell away leaves both cells inactive, so Draw renders them without the
    // editing window.
    ASSERT_TRUE(m_grid->PlaceCurrentCell(10, 3, 0));
    CRecordingDC dc(600, 400);
    const CRect cell1 = m_grid->CellToRect(1, 1), cell2 = m_grid->CellToRect(2, 1);
    Rich()->Draw(&dc, cell1, 1, 1, m_grid->GetCellStyleCached(1, 1), nullptr);
    bool bBold = false;
    // The last "Bold" text call decides: it must use a weight of 700 or more and start inside the
    // cell.
    for (const PvGdiRecord& rec : dc.Records())
        if ((rec.call == "TextOut" || rec.call == "ExtTextOut") && rec.text == CString("Bold"))
            bBold = rec.fontWeight >= 700 && cell1.PtInRect(rec.rect.TopLeft());
    EXPECT_TRUE(bBold) << dc.Dump();

    dc.ClearRecords();
    Rich()->Draw(&dc, cell2, 2, 1, m_grid->GetCellStyleCached(2, 1), nullptr);
    // An empty value may still draw its background, but no record may carry text.
    for (const PvGdiRecord& rec : dc.Records()) EXPECT_TRUE(rec.text.IsEmpty()) << rec.ToString();
}

// A click activates the cell and puts the caret where the click was.
TEST_F(RichEditTest, AClickPutsTheCaretUnderThePoint)
{
    ASSERT_TRUE(m_grid->StoreValueText(kRow, kCol, "Hello world"));
    ASSERT_TRUE(m_grid->PlaceCurrentCell(kRow, kCol, 0));
    m_grid->UpdateWindow();
    ASSERT_FALSE(Rich()->IsActive());
    // The point lies 4 pixels inside the top right of the text area, past the end of "Hello world"
    // on its one line.
    const CRect inner = Rich()->ComputeInnerRect(kRow, kCol);
    // Past the end of the text's one line.
    const CPoint pt(inner.right - 4, inner.top + 4);
    m_grid->OnGridLButtonDown(MK_LBUTTON, pt);
    m_grid->OnGridLButtonUp(0, pt);
    ASSERT_TRUE(Rich()->IsActive());
    EXPECT_TRUE(Wnd()->IsWindowVisible());
    long a = 0, b = 0;
    Wnd()->GetSel(a, b);
    // The caret lands at 11, the length of "Hello world", with nothing selected.
    EXPECT_EQ(a, 11);
    EXPECT_EQ(b, 11);
}

// A printer's scaled mapping: the text is laid out in device units and still drawn.
TEST_F(RichEditTest, AScaledDCStillShowsTheText)
{
    ASSERT_TRUE(m_grid->StoreValueText(1, 1, "Scaled"));
    ASSERT_TRUE(m_grid->PlaceCurrentCell(10, 3, 0));
    CRecordingDC dc(600, 400);
    // A window extent of 1 against a viewport of 2 doubles every coordinate, so text for a cell at
    // (10, 10) must be drawn at 20 or more in device units.
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(1, 1);
    dc.SetViewportExt(2, 2);
    const CRect cell(10, 10, 160, 30);
    Rich()->Draw(&dc, cell, 1, 1, m_grid->GetCellStyleCached(1, 1), nullptr);
    // Draw leaves the caller's map mode as it found it.
    EXPECT_EQ(dc.GetMapMode(), MM_ANISOTROPIC);
    bool bShown = false;
    for (const PvGdiRecord& rec : dc.Records())
        bShown |= rec.text == CString("Scaled") && rec.rect.left >= 20 && rec.rect.top >= 20;
    EXPECT_TRUE(bShown) << dc.Dump();
}

}  // namespace
