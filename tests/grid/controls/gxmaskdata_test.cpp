/*
 * Tests the input-mask model: how masks split into input positions and literals, character classes
 * with case folding, the prompt character, masked editing by setting, inserting and deleting, the
 * end of input, and the mapping between positions and bytes. Free text with a maximum length is
 * tested as well. Make builds each object the same way: it sets the mask, resets input to prompts
 * and can lay masked text over it. Masked reads the whole masked text back, prompts included.
 * Every test builds its own objects, so no state passes between cases.
 */
#include "grid/controls/gxmaskdata.h"

#include <gtest/gtest.h>

namespace {

// Reads from position 0 with -1 as the end; the tests compare the result as the whole masked
// string, prompts included.
CString Masked(CGXMaskData& m)
{
    CString s;
    m.GetMaskedText(s, 0, -1);
    return s;
}

CGXMaskData Make(const char* mask, const char* masked = nullptr)
{
    CGXMaskData m;
    m.SetMask(mask);
    // ResetInput follows SetMask so each input position shows the prompt before any masked text is
    // laid over it, giving "(___)" for "(###)".
    m.ResetInput();
    if (masked) m.SetMaskedText(masked, -1, FALSE);
    return m;
}

TEST(MaskData, ParsesMasks)
{
    struct Case {
        const char* mask;
        int count;
        const char* reset;
    };
    // A backslash makes the next character literal: "\\#&" has a literal # and one input, and a
    // lone trailing backslash counts for nothing, so "#\\" has one position. Lowercase letters
    // such as "alu" stand as literals.
    const Case cases[] = {
        {.mask = "(###)", .count = 5, .reset = "(___)"}, {.mask = "\\#&", .count = 2, .reset = "#_"},
        {.mask = "\\\\", .count = 1, .reset = "\\"},     {.mask = "#\\", .count = 1, .reset = "_"},
        {.mask = "alu", .count = 3, .reset = "alu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        CGXMaskData m = Make(c.mask);
        EXPECT_EQ(m.GetPosCount(), c.count);
        EXPECT_STREQ(Masked(m), c.reset);
    }
    CGXMaskData m = Make("(###)");
    CString v;
    // Untrimmed, each of the three empty inputs reads as a space; with TRUE they are dropped,
    // leaving an empty string.
    m.GetValueText(v, 0, -1, FALSE);
    EXPECT_STREQ(v, "   ");
    m.GetValueText(v, 0, -1, TRUE);
    EXPECT_STREQ(v, "");
}

TEST(MaskData, ClassesAndPrompt)
{
    // U upper-cases a letter (a becomes A), ? refuses a digit, and # takes a space, handing back
    // the prompt "_" in its place.
    CGXMaskData m = Make("U?#");
    CString c = "a";
    EXPECT_TRUE(m.IsValidChar(0, c));
    EXPECT_STREQ(c, "A");
    c = "1";
    EXPECT_FALSE(m.IsValidChar(1, c));
    c = " ";
    EXPECT_TRUE(m.IsValidChar(2, c));
    EXPECT_STREQ(c, "_");
    // A prompt of two characters is refused and "_" stays; after "·" and then an empty prompt are
    // accepted, "_" is read back.
    EXPECT_FALSE(m.SetPromptChar("ab", FALSE));
    EXPECT_STREQ(m.GetPromptChar(), "_");
    EXPECT_TRUE(m.SetPromptChar("·", FALSE));
    EXPECT_TRUE(m.SetPromptChar("", FALSE));
    EXPECT_STREQ(m.GetPromptChar(), "_");
}

TEST(MaskData, EditingCases)
{
    {
        CGXMaskData m = Make("(###)");
        // "(12" fits the mask from position 0 and returns 3, the count taken; "(12)" fails because
        // ")" falls on an input digit, and "[12" fails on the literal "(".
        EXPECT_EQ(m.SetMaskedText("(12", 0, FALSE), 3);
        EXPECT_STREQ(Masked(m), "(12_)");
        EXPECT_EQ(m.SetMaskedText("(12)", 0, FALSE), -1);
        EXPECT_EQ(m.SetMaskedText("[12", 0, FALSE), -1);
    }
    {
        CGXMaskData m = Make("(###)", "(123)");
        int next = 0;
        // x is no digit for #, so nothing shifts; DeleteRange with its ends given high first still
        // removes 1 and 2, moves 3 to the first input and fills with prompts.
        EXPECT_FALSE(m.InsertChar(1, "x", next));
        EXPECT_STREQ(Masked(m), "(123)");
        m.DeleteRange(3, 1);
        EXPECT_STREQ(Masked(m), "(3__)");
    }
    {
        CGXMaskData m = Make("(&&&)", "(12_)");
        int next = 0;
        // & takes any character: x goes in at position 1, 1 and 2 shift right into the prompt, and
        // next points at position 2.
        EXPECT_TRUE(m.InsertChar(1, "x", next));
        EXPECT_STREQ(Masked(m), "(x12)");
        EXPECT_EQ(next, 2);
    }
    CGXMaskData a = Make("(###)", "(12_)");
    // The end is the position after the last filled input, 3 for "(12_)"; with nothing filled it
    // is 1, the first input.
    EXPECT_EQ(a.GetEndOfInput(5), 3);
    CGXMaskData b = Make("(###)");
    EXPECT_EQ(b.GetEndOfInput(5), 1);
}

// Every operation at positions outside the mask answers nothing, -1 or false and leaves the
// text as it was.
TEST(MaskData, OutOfRangePositionsChangeNothing)
{
    // € takes more than one byte, so in the third mask positions and byte offsets differ.
    const char* masks[] = {"(###)", "()-", "€ ###,##"};
    for (const char* mask : masks) {
        CGXMaskData m = Make(mask);
        // A prompt other than "_" shows the range checks do not depend on the prompt.
        m.SetPromptChar("·", TRUE);
        m.ResetInput();
        const int n = m.GetPosCount();
        const CString before = Masked(m);
        // -2 lies below the range, n is one past the last position and n + 1 further out.
        for (int pos : {-2, n, n + 1}) {
            SCOPED_TRACE(testing::Message() << mask << " at " << pos);
            int next = 0;
            CString c = "1";
            EXPECT_FALSE(m.InsertChar(pos, "1", next));
            EXPECT_FALSE(m.IsValidChar(pos, c));
            // Both argument orders are tried, each with one end out of range.
            m.DeleteRange(pos, pos - 1);
            m.DeleteRange(n, pos);
            EXPECT_GE(m.GetEndOfInput(pos), -1);
            EXPECT_LE(m.GetEndOfInput(pos), n);
            EXPECT_EQ(m.SetValueText("1", pos, FALSE), -1);
            EXPECT_STREQ(Masked(m), before);
            EXPECT_TRUE(m.IsValid());
        }
    }
    // A mask of literals only has no input position to insert at or end at.
    CGXMaskData lit = Make("()-");
    int next = 0;
    EXPECT_FALSE(lit.InsertChar(0, "1", next));
    EXPECT_EQ(lit.NextInputPos(-1), -1);
    EXPECT_EQ(lit.GetEndOfInput(3), -1);
    // End in a mask ending in a literal.
    CGXMaskData euro = Make("€ ###,##", "€ 12_,__");
    // In "€ 12_,__" the digits sit at positions 2 and 3, so input ends at 4; position 2 starts at
    // byte 4, after € and the space.
    EXPECT_EQ(euro.GetEndOfInput(euro.GetPosCount()), 4);
    EXPECT_EQ(euro.PosToByteOffset(2), 4);
    EXPECT_EQ(euro.ByteOffsetToPos(4), 2);
}

TEST(MaskData, FreeText)
{
    CGXMaskData m;
    // An empty mask means free text bounded by SetMaxLength: 6 is returned for the six characters
    // offered, yet only 3 are kept, a full text takes no insertion, and offsets equal positions.
    m.SetMask("");
    m.SetMaxLength(3);
    EXPECT_EQ(m.SetMaskedText("abcdef", -1, FALSE), 6);
    EXPECT_STREQ(Masked(m), "abc");
    int next = 0;
    EXPECT_FALSE(m.InsertChar(1, "x", next));
    EXPECT_EQ(m.PosToByteOffset(2), 2);
}

}  // namespace
