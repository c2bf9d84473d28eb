/*
 * Checks the GDI text layer against one fixed test font on a 200 x 80 canvas. It covers metrics
 * and extents, face-name resolution and enumeration, and DrawText layout: alignment, word
 * breaking, CALCRECT, ellipsis, prefixes and clipping. It also covers TextOut alignment, opaque
 * backgrounds, combining marks, bad bytes, rotated text and tab stops. Many drawing checks fill
 * the canvas white and draw with an opaque black background, so the text box shows as a solid
 * block. InkBox or a pixel count is then compared with a box built from GetTextExtent and the
 * metrics. SetUp selects the test font and TearDown puts the earlier font back; tests that select
 * another font restore the previous one themselves.
 */
#include "gdi_fixture.h"

class Text : public GdiCanvas {
protected:
    void SetUp() override
    {
        // The canvas and its DC must exist before a font can be selected into dc. The font
        // selected before is kept in oldFont so TearDown can restore it.
        Make(200, 80);
        LOGFONT lf = TestFont();
        ASSERT_TRUE(font.CreateFontIndirect(&lf));
        oldFont = dc.SelectObject(&font);
        dc.SetBkMode(TRANSPARENT);
    }
    void TearDown() override
    {
        // Deselects the member font before the fixture's own teardown runs, so font is not
        // selected in the DC when the member is destroyed after TearDown.
        dc.SelectObject(oldFont);
        GdiCanvas::TearDown();
    }
    CFont font;
    // Stays nullptr until SetUp has selected the test font.
    CFont* oldFont = nullptr;
};

TEST_F(Text, MetricsOfTheTestFontAreStable)
{
    TEXTMETRIC tm{};
    ASSERT_TRUE(dc.GetTextMetrics(&tm));
    // DejaVu Sans with an 11-pixel character height at 96 DPI.
    EXPECT_EQ(tm.tmHeight, 14);
    EXPECT_EQ(tm.tmAscent, 11);
    EXPECT_EQ(tm.tmDescent, 3);
    EXPECT_EQ(tm.tmInternalLeading, 3);
    EXPECT_EQ(tm.tmExternalLeading, 0);
    EXPECT_EQ(tm.tmAveCharWidth, 6);
    EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
    EXPECT_EQ(tm.tmWeight, FW_NORMAL);
    // The fixed-pitch bit means variable pitch.
    EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, TMPF_FIXED_PITCH);
    EXPECT_EQ(tm.tmPitchAndFamily & 0xF0, FF_SWISS);
    // The extent's height is the full line height tmHeight (14), not just the ink of these
    // letters.
    EXPECT_EQ(dc.GetTextExtent("Hello World"), CSize(64, 14));

    // Extents add up and agree with the character widths.
    int w[3];
    // Fills one width per character from 'a' to 'c' inclusive, so w needs three slots.
    ASSERT_TRUE(dc.GetCharWidth('a', 'c', w));
    EXPECT_EQ(dc.GetTextExtent("abc").cx, w[0] + w[1] + w[2]);
    EXPECT_EQ(dc.GetTextExtent("abcabc").cx, 2 * dc.GetTextExtent("abc").cx);
    // An empty string still reports the line height: width 0, height 14.
    EXPECT_EQ(dc.GetTextExtent("", 0), CSize(0, 14));

    CFont mono;
    LOGFONT lf = TestFont(-12, "Courier New");
    mono.CreateFontIndirect(&lf);
    CFont* prev = dc.SelectObject(&mono);
    dc.GetTextMetrics(&tm);
    EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);
    // Two strings of very narrow and very wide letters measure the same only when every character
    // has the same advance.
    EXPECT_EQ(dc.GetTextExtent("iiii").cx, dc.GetTextExtent("WWWW").cx);
    CString face;
    dc.GetTextFace(face);
    // The face reported back is the requested name, while the family table below resolves "Courier
    // New" to a different installed family.
    EXPECT_STREQ(face, "Courier New");
    dc.SelectObject(prev);
}

TEST_F(Text, FaceNamesMapToInstalledFamilies)
{
    struct Case {
        const char* face;
        BYTE pitch;
        const char* family;
    };
    // Known classic names map to fixed families. An unknown name falls back by the pitch and
    // family bits: FF_ROMAN gives the serif family, FIXED_PITCH the mono family, and an empty name
    // the sans family.
    const Case cases[] = {
        {"Arial", 0, "DejaVu Sans"},
        {"MS Sans Serif", 0, "DejaVu Sans"},
        {"Times New Roman", 0, "DejaVu Serif"},
        {"Courier New", 0, "DejaVu Sans Mono"},
        {"DejaVu Serif", 0, "DejaVu Serif"},
        {"No Such Face", FF_ROMAN, "DejaVu Serif"},
        {"No Such Face", FIXED_PITCH, "DejaVu Sans Mono"},
        {"", 0, "DejaVu Sans"},
    };
    for (const Case& c : cases) EXPECT_STREQ(PvResolveFontFamily(c.face, c.pitch), c.family) << c.face;

    // A positive height is the cell height (ascent + descent).
    CFont cell;
    LOGFONT lf = TestFont(20);
    cell.CreateFontIndirect(&lf);
    CFont* prev = dc.SelectObject(&cell);
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    // With a positive 20 the whole cell (tmHeight) is about 20 pixels. The positive internal
    // leading means the characters themselves are smaller than in a -20 font.
    EXPECT_NEAR(tm.tmHeight, 20, 1);
    EXPECT_GT(tm.tmInternalLeading, 0);
    dc.SelectObject(prev);
}

TEST_F(Text, EnumeratesFamiliesIncludingTheClassicNames)
{
    std::vector<std::string> names;
    LOGFONT lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    // An empty face name with DEFAULT_CHARSET lists every family. The callback reaches the vector
    // through LPARAM and returns 1 to keep enumerating.
    EnumFontFamiliesEx(
        dc.m_hDC, &lf,
        [](const LOGFONT* f, const TEXTMETRIC*, DWORD type, LPARAM p) {
            EXPECT_EQ(type, DWORD(TRUETYPE_FONTTYPE));
            reinterpret_cast<std::vector<std::string>*>(p)->push_back(f->lfFaceName);
            return 1;
        },
        LPARAM(&names), 0);
    EXPECT_NE(std::find(names.begin(), names.end(), "DejaVu Sans"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "Arial"), names.end());
    int calls = 0;
    // A callback returning 0 ends the enumeration at the first face found, so calls must be
    // exactly 1.
    EnumFontFamilies(
        dc.m_hDC, "Arial",
        [](const LOGFONT*, const TEXTMETRIC*, DWORD, LPARAM p) {
            ++*reinterpret_cast<int*>(p);
            return 0;  // stop
        },
        LPARAM(&calls));
    EXPECT_EQ(calls, 1);
}

TEST_F(Text, DrawTextAlignment)
{
    const CString s = "Wide";
    const int w = dc.GetTextExtent(s).cx;
    struct Case {
        UINT fmt;
        int left, top;  // where the text box lands in the 100 x 40 rectangle at (50, 20)
    };
    // Line height of the test font, as tmHeight above.
    const int lh = 14;
    // Expected box origins inside the rectangle (50, 20)-(150, 60). For example, if w were 30,
    // DT_CENTER would give 50 + 35 = 85. DT_VCENTER gives 20 + (40 - 14) / 2 = 33 and DT_BOTTOM
    // gives 60 - 14 = 46.
    const Case cases[] = {
        {DT_LEFT | DT_TOP | DT_SINGLELINE, 50, 20},
        {DT_CENTER | DT_SINGLELINE, 50 + (100 - w) / 2, 20},
        {DT_RIGHT | DT_SINGLELINE, 150 - w, 20},
        {DT_VCENTER | DT_SINGLELINE, 50, 20 + (40 - lh) / 2},
        {DT_BOTTOM | DT_SINGLELINE, 50, 60 - lh},
        {DT_CENTER | DT_VCENTER | DT_SINGLELINE, 50 + (100 - w) / 2, 20 + (40 - lh) / 2},
        {DT_VCENTER, 50, 20},  // without DT_SINGLELINE vertical centring does nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fmt);
        dc.FillSolidRect(0, 0, width, height, RGB(255, 255, 255));
        dc.SetBkMode(OPAQUE);
        // FillSolidRect changes the background colour, so black is set again on every pass after
        // the fill.
        dc.SetBkColor(RGB(0, 0, 0));  // the text box shows as a black block
        CRect r(50, 20, 150, 60);
        const int h = dc.DrawText(s, &r, c.fmt);
        EXPECT_EQ(InkBox(), CRect(c.left, c.top, c.left + w, c.top + lh));
        // The returned height runs from the rectangle's top to the bottom of the text. For
        // DT_BOTTOM that is 46 - 20 + 14 = 40, the whole rectangle.
        EXPECT_EQ(h, c.top - 20 + lh);
    }
}

TEST_F(Text, DrawTextWordBreak)
{
    const int space = dc.GetTextExtent(" ").cx;
    const int one = dc.GetTextExtent("one").cx, two = dc.GetTextExtent("two").cx;
    struct Case {
        const char* text;
        int width;
        UINT extra;
        int lines;
    };
    // Widths are built from the measured words, so one pixel less than "one two" forces a second
    // line. A trailing newline adds no empty line, and the empty string still takes one line. A
    // lines value of 0 means "more than one line" and is checked with EXPECT_GT.
    const Case cases[] = {
        {"one two", one + space + two, 0, 1},
        {"one two", one + space + two - 1, 0, 2},
        {"one two three", one + 2, 0, 3},
        {"one\r\ntwo", 200, 0, 2},
        {"one\ntwo\n", 200, 0, 2},
        {"averyveryverylongword", 20, 0, 1},               // a long word is not split...
        {"averyveryverylongword", 20, DT_EDITCONTROL, 0},  // ...unless the edit-control rule asks (0 = more than 1)
        {"one two", 20, DT_SINGLELINE, 1},
        {"", 100, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // With zero height, DT_CALCRECT grows the bottom to the text's height, which must match
        // the returned value.
        CRect r(0, 0, c.width, 0);
        const int h = dc.DrawText(c.text, -1, &r, DT_WORDBREAK | DT_CALCRECT | c.extra);
        if (c.lines == 0)
            EXPECT_GT(h, 14);
        else
            EXPECT_EQ(h, 14 * c.lines);
        EXPECT_EQ(r.Height(), h);
    }
    // CALCRECT widens to the longest line.
    CRect r(0, 0, 500, 0);
    dc.DrawText("short\nlonger line", -1, &r, DT_CALCRECT);
    EXPECT_EQ(r.Width(), dc.GetTextExtent("longer line").cx);
}

TEST_F(Text, CalcRectAgreesWithWhatIsDrawn)
{
    const char* texts[] = {"Paravel directory viewer, wrapped in a narrow box", "x", "Tabs\tand &mnemonics"};
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        const UINT fmt = DT_WORDBREAK | DT_EXPANDTABS;
        // Zero height at (10, 5), 100 wide: CALCRECT sets the bottom, and the drawn ink must start
        // at the same corner and end on the same line.
        CRect calc(10, 5, 110, 5);
        dc.DrawText(t, -1, &calc, fmt | DT_CALCRECT);
        dc.FillSolidRect(0, 0, width, height, RGB(255, 255, 255));
        dc.SetBkMode(OPAQUE);
        dc.SetBkColor(RGB(0, 0, 0));
        CRect draw(10, 5, 110, 75);
        dc.DrawText(t, -1, &draw, fmt);
        const CRect ink = InkBox();
        EXPECT_EQ(ink.left, calc.left);
        EXPECT_EQ(ink.top, calc.top);
        EXPECT_EQ(ink.bottom, calc.bottom);
        // The drawn block may end one pixel left of the calculated right edge, never beyond it.
        EXPECT_LE(ink.right, calc.right);
        EXPECT_GE(ink.right, calc.right - 1);
    }
}

TEST_F(Text, EndEllipsisAndPrefixes)
{
    const char* text = "A rather long text for a small cell";
    const int avail = 60;
    CRect r(0, 0, avail, 20);
    std::vector<PvGdiRecord> log;
    // The recorder logs this DC's calls; an ellipsized line must reach it as exactly one DrawText
    // record.
    PvSetDCRecorder(&dc, &log);
    dc.DrawText(text, -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS);
    PvSetDCRecorder(&dc, nullptr);
    dc.FillSolidRect(0, 0, width, height, RGB(255, 255, 255));
    dc.DrawText(text, -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS);
    EXPECT_LE(InkBox().right, avail);
    // The cut text fills the cell to within one 'W' width plus a pixel, so the ellipsis is not
    // placed far short of the edge.
    EXPECT_GT(InkBox().right, avail - dc.GetTextExtent("W").cx - 1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].call, "DrawText");

    // "&&" is an ampersand; "&F" underlines F and takes no room.
    EXPECT_EQ(dc.GetTextExtent("Save & Exit").cx, [&] {
        CRect c(0, 0, 300, 0);
        dc.DrawText("Save && Exit", -1, &c, DT_SINGLELINE | DT_CALCRECT);
        return c.Width();
    }());
    CRect c(0, 0, 300, 0);
    dc.DrawText("&File", -1, &c, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(c.Width(), dc.GetTextExtent("File").cx);
    c.SetRect(0, 0, 300, 0);
    // DT_NOPREFIX keeps the '&' as an ordinary character that is measured.
    dc.DrawText("&File", -1, &c, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    EXPECT_EQ(c.Width(), dc.GetTextExtent("&File").cx);
    // The mnemonic underline lies below the baseline, under the first letter only.
    dc.FillSolidRect(0, 0, width, height, RGB(255, 255, 255));
    CRect d(0, 0, 300, 40);
    dc.DrawText("&File", -1, &d, DT_SINGLELINE);
    const int fw = dc.GetTextExtent("F").cx;
    // The ascent is 11, so row 12 lies just below the baseline. It must be black across exactly
    // the width of 'F' and empty to the right.
    EXPECT_EQ(CountColor(RGB(0, 0, 0), CRect(0, 12, fw, 13)), fw);
    EXPECT_EQ(CountColor(RGB(0, 0, 0), CRect(fw + 1, 12, 40, 13)), 0);
}

TEST_F(Text, TextAlignAndOpaqueBackground)
{
    const int w = dc.GetTextExtent("Hi").cx;
    struct Case {
        UINT align;
        CRect box;
    };
    // Boxes for text at (100, 40). TA_BASELINE spans from 40 - ascent 11 to 40 + descent 3, and
    // TA_BOTTOM ends at 40. TA_CENTER starts at 100 - w / 2 in integer division. TA_RTLREADING
    // does not change where TA_RIGHT puts the box.
    const Case cases[] = {
        {TA_LEFT | TA_TOP, CRect(100, 40, 100 + w, 54)},
        {TA_RIGHT | TA_TOP, CRect(100 - w, 40, 100, 54)},
        {TA_CENTER | TA_TOP, CRect(100 - w / 2, 40, 100 - w / 2 + w, 54)},
        {TA_LEFT | TA_BASELINE, CRect(100, 40 - 11, 100 + w, 40 + 3)},
        {TA_LEFT | TA_BOTTOM, CRect(100, 40 - 14, 100 + w, 40)},
        {TA_RIGHT | TA_RTLREADING, CRect(100 - w, 40, 100, 54)},
    };
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(RGB(0, 0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.align);
        dc.FillSolidRect(0, 0, width, height, RGB(255, 255, 255));
        dc.SetBkColor(RGB(0, 0, 0));
        dc.SetTextAlign(c.align);
        dc.TextOut(100, 40, "Hi");
        EXPECT_EQ(InkBox(), c.box);
    }
    // With TA_UPDATECP the x and y arguments are ignored: drawing starts at the current position,
    // which then advances by the text width.
    dc.SetTextAlign(TA_LEFT | TA_TOP | TA_UPDATECP);
    dc.MoveTo(10, 10);
    dc.TextOut(0, 0, "Hi");
    EXPECT_EQ(dc.GetCurrentPosition(), CPoint(10 + w, 10));
    dc.SetTextAlign(TA_LEFT | TA_TOP);

    // ExtTextOut: the opaque rectangle is filled, the text is clipped to it.
    dc.FillSolidRect(0, 0, width, height, RGB(255, 255, 255));
    dc.SetBkMode(TRANSPARENT);
    // ETO_OPAQUE fills the rectangle with the background colour even in TRANSPARENT mode.
    // ETO_CLIPPED keeps the wide text inside it, so the ink is exactly the box.
    dc.SetBkColor(RGB(0, 255, 0));
    const CRect box(10, 10, 20, 20);
    dc.ExtTextOut(12, 12, ETO_OPAQUE | ETO_CLIPPED, &box, "WWWWWWWW", 8, nullptr);
    EXPECT_EQ(InkBox(), box);
}

// A mark drawn over its letter takes no room, and a letter carrying thirty thousand of them is
// measured and drawn as with the thirty it keeps.
TEST_F(Text, MarksTakeNoRoomAndACharacterKeepsThirty)
{
    // Builds 'a', then n copies of a two-byte mark, then 'b'.
    auto withMarks = [](size_t n) {
        std::string s = "a";
        for (size_t i = 0; i < n; ++i) s += "\xCC\x81";
        return s + "b";
    };
    EXPECT_EQ(dc.GetTextExtent(withMarks(3).c_str(), int(withMarks(3).size())), dc.GetTextExtent("ab", 2));
    const std::string huge = withMarks(30000), kept = withMarks(30);
    // Marks beyond thirty are dropped, so thirty thousand must measure and draw pixel for pixel
    // like thirty.
    EXPECT_EQ(dc.GetTextExtent(huge.c_str(), int(huge.size())), dc.GetTextExtent(kept.c_str(), int(kept.size())));
    dc.FillSolidRect(0, 0, 200, 80, RGB(255, 255, 255));
    dc.TextOut(10, 30, huge.c_str(), int(huge.size()));
    const std::vector<COLORREF> drawnHuge = Snapshot();
    dc.FillSolidRect(0, 0, 200, 80, RGB(255, 255, 255));
    dc.TextOut(10, 30, kept.c_str(), int(kept.size()));
    EXPECT_EQ(drawnHuge, Snapshot());
}

TEST_F(Text, BadBytesAndEmptyInput)
{
    // The bytes are 'a', a lead byte followed by '(' (not a continuation), 0xFF and 'b'. Each bad
    // byte becomes one '?' and the '(' survives.
    const char bad[] = {'a', char(0xC3), char(0x28), char(0xFF), 'b', 0};
    EXPECT_EQ(dc.GetTextExtent(bad).cx, dc.GetTextExtent("a?(?b").cx);
    EXPECT_TRUE(dc.TextOut(0, 0, bad));
    CRect r(0, 0, 50, 20);
    // Null text or a null rectangle makes DrawText return 0. TextOut with null text and a nonzero
    // count still reports success.
    EXPECT_EQ(dc.DrawText(nullptr, 5, &r, 0), 0);
    EXPECT_EQ(dc.DrawText("x", 1, nullptr, 0), 0);
    EXPECT_TRUE(dc.TextOut(0, 0, nullptr, 3));
    int w[2];
    // A first character above the last one is rejected.
    EXPECT_FALSE(dc.GetCharWidth(5, 1, w));
    // Invalid UTF-8 keeps its byte offsets: one byte, one '?'.
    EXPECT_EQ(dc.GetTextExtent("\xC3").cx, dc.GetTextExtent("?").cx);
    EXPECT_EQ(dc.GetTextExtent("\xC3\xA9").cx, dc.GetTextExtent("é").cx);
}

TEST_F(Text, RotatedTextRunsUpwards)
{
    CFont up;
    LOGFONT lf = TestFont();
    // Escapement and orientation are in tenths of a degree, so 900 turns the baseline to run
    // straight up.
    lf.lfEscapement = lf.lfOrientation = 900;
    up.CreateFontIndirect(&lf);
    CFont* prev = dc.SelectObject(&up);
    dc.TextOut(20, 70, "Rotated");
    dc.SelectObject(prev);
    const CRect ink = InkBox();
    const int w = dc.GetTextExtent("Rotated").cx;
    // Reads bottom to top: taller than wide, ending at the reference point.
    EXPECT_GT(ink.Height(), ink.Width());
    // The ink's height matches the unrotated width to within 3 pixels. It lies right of x = 20 and
    // above the reference point at y = 70, plus one pixel.
    EXPECT_NEAR(ink.Height(), w, 3);
    EXPECT_LE(ink.bottom, 71);
    EXPECT_GE(ink.left, 20);
}

TEST_F(Text, TabbedTextJumpsToTheStops)
{
    const int stops[] = {40, 90};
    // "a" tabs to 40 and "b" tabs to 90, so the extent is 90 plus the width of "c".
    const CSize ext = dc.GetTabbedTextExtent("a\tb\tc", -1, 2, stops);
    EXPECT_EQ(ext.cx, 90 + dc.GetTextExtent("c").cx);
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(RGB(0, 0, 0));
    // The tab origin 10 equals x, so the stops are counted from 10. The black block spans 10 to 10
    // + ext.cx and 10 to 10 + 14.
    EXPECT_EQ(dc.TabbedTextOut(10, 10, "a\tb\tc", -1, 2, stops, 10), ext);
    EXPECT_EQ(InkBox(), CRect(10, 10, 10 + ext.cx, 24));
    // One stop: every multiple of it.
    EXPECT_EQ(dc.GetTabbedTextExtent("\t\t", -1, 1, stops).cx, 80);
    EXPECT_EQ(dc.TabbedTextOut(0, 0, nullptr, 3, 0, nullptr, 0).cx, 0);
    // The halftone brush is a checkerboard.
    dc.SetBkColor(RGB(255, 255, 255));
    dc.FillRect(CRect(0, 40, 8, 48), CDC::GetHalftoneBrush());
    // Half of the 64 pixels in the 8 x 8 square, 32, are black.
    EXPECT_EQ(CountColor(RGB(0, 0, 0), CRect(0, 40, 8, 48)), 32);
}

TEST_F(Text, ClipsToTheRectangleUnlessNoClip)
{
    const char* wide = "WWWWWWWWWWWW";
    struct Case {
        UINT fmt;
        int right;  // right edge of the ink
    };
    const int full = dc.GetTextExtent(wide).cx;
    // At width 30 the text is clipped to 30. With DT_NOCLIP it runs its full width, and with
    // DT_CALCRECT nothing is drawn.
    const Case cases[] = {{DT_SINGLELINE, 30}, {DT_SINGLELINE | DT_NOCLIP, full}, {DT_SINGLELINE | DT_CALCRECT, 0}};
    dc.SetBkMode(OPAQUE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fmt);
        dc.FillSolidRect(0, 0, width, height, RGB(255, 255, 255));
        dc.SetBkColor(RGB(0, 0, 0));
        CRect r(0, 0, 30, 20);
        dc.DrawText(wide, -1, &r, c.fmt);
        if (c.right) {
            EXPECT_EQ(InkBox().right, c.right);
        } else {
            EXPECT_TRUE(InkBox().IsRectEmpty());
        }
    }
    // Explicit advances place each character.
    dc.FillSolidRect(0, 0, width, height, RGB(255, 255, 255));
    const int dx[] = {20, 20, 20};
    // Each dx is the advance after a character, so the three 'i's start at 0, 20 and 40. The ink
    // ends at 40 plus one 'i' width.
    dc.ExtTextOut(0, 0, 0, nullptr, "iii", 3, dx);
    EXPECT_EQ(InkBox().right, 40 + dc.GetTextExtent("i").cx);
}
