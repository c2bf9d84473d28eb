// Radio buttons: entries, choosing by click and Space, layout, and the editing kind.

#include "grid/controls/gxradio.h"

#include <algorithm>

#include "gxcellctlfixture.h"
#include "platform/gdi/recording.h"

namespace {

class RadioTest : public CellCtlFixture {
protected:
    // dynamic_cast gives null when the current control is of another kind, which the tests'
    // ASSERTs and calls rely on not happening.
    CGXRadioButton* Radio() { return dynamic_cast<CGXRadioButton*>(Control()); }
    // The outer ellipses (buttons) drawn for a cell, top first, and the dots.
    void Ellipses(ROWCOL r, ROWCOL c, std::vector<CRect>& buttons, std::vector<CRect>& dots)
    {
        CRecordingDC dc;
        // Draws through whichever control the cell's style names, so any cell can be inspected,
        // not just the current one.
        CGXControl* pControl = m_grid->GetRegisteredControl(m_grid->GetCellStyleCached(r, c).GetControl());
        pControl->Draw(&dc, m_grid->CellToRect(r, c), r, c, m_grid->GetCellStyleCached(r, c), nullptr);
        // Buttons are told from dots by width alone: a 12-pixel ellipse is a button and any other
        // a dot, so a change in button size breaks this split.
        for (const PvGdiRecord& e : dc.Find("Ellipse")) (e.rect.Width() == 12 ? buttons : dots).push_back(e.rect);
    }
};

TEST_F(RadioTest, EmptyLinesAreNoEntriesAndTheValueChoosesOne)
{
    // The empty middle line is not an entry, so value 1 chooses B, the second entry, and the only
    // dot lies inside the second button.
    SetStyle(2, 2, CGXStyle().SetControl(WORD(GX_IDS_CTRL_RADIOBTN)).SetChoiceList("A\n\nB").SetValue("1"));
    m_grid->SetRowHeights(2, 2, 40);
    EXPECT_EQ(CGXRadioButton::EntriesOf(m_grid->GetCellStyleCached(2, 2)).size(), 2u);
    std::vector<CRect> buttons, dots;
    Ellipses(2, 2, buttons, dots);
    ASSERT_EQ(buttons.size(), 2u);
    ASSERT_EQ(dots.size(), 1u);
    EXPECT_TRUE(buttons[1].PtInRect(dots[0].CenterPoint())) << "B is chosen";
}

TEST_F(RadioTest, SpaceStepsAndWrapsAtThisCellsEntries)
{
    struct Case {
        const char* choices;
        const char* value;
        const char* expected;
    };
    // Space moves to the next entry and wraps after the last: "1" of two goes to "0", and an
    // empty, too large or negative value starts at "0".
    const Case cases[] = {
        {"A\nB", "0", "1"}, {"A\nB", "1", "0"}, {"A\nB", "", "0"}, {"A\nB", "7", "0"}, {"A\nB\nC", "-4", "0"},
    };
    // A cell with five entries is drawn first: its count must not decide the wrap.
    SetStyle(9, 2, CGXStyle().SetControl(WORD(GX_IDS_CTRL_RADIOBTN)).SetChoiceList("1\n2\n3\n4\n5"));
    ROWCOL r = 1;
    for (const Case& c : cases) {
        Place(r, 2, WORD(GX_IDS_CTRL_RADIOBTN), CGXStyle().SetChoiceList(c.choices).SetValue(c.value));
        std::vector<CRect> buttons, dots;
        Ellipses(9, 2, buttons, dots);
        // Drawing row 9 leaves the shared control holding five entries; a wrap decided by that
        // count would turn "1" of "A\nB" into "2", not "0".
        ASSERT_EQ(Radio()->GetEntryCount(), 5);
        EXPECT_TRUE(Char(' '));
        EXPECT_STREQ(Value(r, 2), c.expected) << c.choices << " / " << c.value;
        ++r;
    }
}

TEST_F(RadioTest, AClickOnTheTextOrTheButtonChooses)
{
    m_grid->SetColWidths(2, 2, 120);
    m_grid->SetRowHeights(3, 3, 40);
    Place(3, 2, WORD(GX_IDS_CTRL_RADIOBTN), CGXStyle().SetChoiceList("One\nTwo"));
    std::vector<CRect> buttons, dots;
    Ellipses(3, 2, buttons, dots);
    ASSERT_EQ(buttons.size(), 2u);
    // Eight pixels right of the second button lies on its label, so the click chooses entry 1 and
    // the hook records it.
    Click(CPoint(buttons[1].right + 8, buttons[1].CenterPoint().y));
    EXPECT_STREQ(Value(3, 2), "1") << "on the text";
    EXPECT_EQ(Hook().m_clicks.size(), 1u);
    Click(buttons[0].CenterPoint());
    EXPECT_STREQ(Value(3, 2), "0") << "on the button";
    // Two pixels inside the cell's right edge is neither button nor label: the value stays "0" and
    // the hook records no third click.
    Click(CPoint(m_grid->CellToRect(3, 2).right - 2, buttons[0].CenterPoint().y));
    EXPECT_STREQ(Value(3, 2), "0") << "beside both";
    EXPECT_EQ(Hook().m_clicks.size(), 2u);
}

TEST_F(RadioTest, EntriesAreAtLeast12PixelsApart)
{
    CGXFont font;
    // A 5-point font would space the entries closer, yet the button tops stay exactly 12 pixels
    // apart.
    font.SetSize(5);
    SetStyle(2, 2, CGXStyle().SetControl(WORD(GX_IDS_CTRL_RADIOBTN)).SetChoiceList("a\nb\nc").SetFont(font));
    m_grid->SetRowHeights(2, 2, 60);
    std::vector<CRect> buttons, dots;
    Ellipses(2, 2, buttons, dots);
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[1].top - buttons[0].top, 12);
    EXPECT_EQ(buttons[2].top - buttons[1].top, 12);
}

TEST_F(RadioTest, EditingKindLaysOutSideBySideAndStoresOnLeaving)
{
    m_grid->SetColWidths(2, 2, 200);
    CGXStyle style;
    // With both alignment attributes at 1 the two buttons share one line, the first ending before
    // the second begins.
    style.SetChoiceList("Left\nRight")
        .SetValue("0")
        .SetUserAttribute(GX_IDS_UA_RADIOBTN_ALIGN, "1")
        .SetUserAttribute(GX_IDS_UA_RADIOBTN_TEXTALIGN, "1");
    Place(2, 2, WORD(GX_IDS_CTRL_RADIOBTN_EX), style);
    ASSERT_NE(dynamic_cast<CGXRadioButtonEx*>(Control()), nullptr);
    std::vector<CRect> buttons, dots;
    Ellipses(2, 2, buttons, dots);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].top, buttons[1].top) << "one line";
    EXPECT_LT(buttons[0].right, buttons[1].left);
    // The editing kind holds the click in the control: the stored value stays "0" and the control
    // reports itself modified, while drawing already shows the held choice.
    Click(buttons[1].CenterPoint());
    EXPECT_STREQ(Value(2, 2), "0") << "held in the control";
    EXPECT_TRUE(Control()->IsModified());
    buttons.clear();
    dots.clear();
    Ellipses(2, 2, buttons, dots);
    ASSERT_EQ(dots.size(), 1u);
    EXPECT_TRUE(buttons[1].PtInRect(dots[0].CenterPoint())) << "the held choice shows";
    // Moving the current cell away stores the held choice, so "1" appears only now.
    ASSERT_TRUE(m_grid->PlaceCurrentCell(4, 2, 0));
    EXPECT_STREQ(Value(2, 2), "1");

    // Space steps the held choice; Delete empties it.
    ASSERT_TRUE(m_grid->PlaceCurrentCell(2, 2, 0));
    // Space turns the stored "1" into "0" once the cell is left; after a further step, Delete
    // leaves an empty stored value.
    Char(' ');
    EXPECT_STREQ(Value(2, 2), "1");
    ASSERT_TRUE(m_grid->PlaceCurrentCell(4, 2, 0));
    EXPECT_STREQ(Value(2, 2), "0");
    ASSERT_TRUE(m_grid->PlaceCurrentCell(2, 2, 0));
    Char(' ');
    Key(VK_DELETE);
    ASSERT_TRUE(m_grid->PlaceCurrentCell(4, 2, 0));
    EXPECT_STREQ(Value(2, 2), "");
}

}  // namespace
