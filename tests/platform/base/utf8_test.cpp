// The one UTF-8 encoder: each length's boundaries, and what no UTF-8 text may hold.

#include <gtest/gtest.h>

#include "platform/base/utf8.h"

namespace {

TEST(Utf8, EncodesEachLengthAndRefusesWhatCannotBeHeld)
{
    struct Case {
        uint32_t cp;
        const char* bytes;  // nullptr: refused
    } cases[] = {
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0xE9, "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"},
        {0xD7FF, "\xED\x9F\xBF"},
        {0xD800, nullptr},
        {0xDFFF, nullptr},
        {0xE000, "\xEE\x80\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0x110000, nullptr},
        {0xFFFFFFFF, nullptr},
    };
    // Each code point is appended after an x, so a refused one must return false and leave s
    // unchanged. The table covers the last and first values of each encoded length (0x7F/0x80,
    // 0x7FF/0x800, 0xFFFF/0x10000). It also covers the surrogate range D800 to DFFF, which UTF-8
    // may not hold, and values above 0x10FFFF.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cp);
        std::string s = "x";
        EXPECT_EQ(PvAppendUtf8(s, c.cp), c.bytes != nullptr);
        EXPECT_EQ(s, std::string("x") + (c.bytes ? c.bytes : ""));
    }
}

TEST(Utf8, ContinuationBytesAreTheTenPrefixOnly)
{
    const struct Case {
        unsigned char b;
        bool cont;
    } cases[] = {{0x00, false}, {0x41, false}, {0x7F, false}, {0x80, true},  {0xA9, true},
                 {0xBF, true},  {0xC0, false}, {0xC3, false}, {0xF4, false}, {0xFF, false}};
    // Only bytes of the form 10xxxxxx, 0x80 through 0xBF, are continuations. Lead bytes such as
    // 0xC3 and 0xF4, ASCII, and 0xFF are not.
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.b));
        EXPECT_EQ(PvIsUtf8Cont(c.b), c.cont);
    }
    // Counting the bytes that are not continuations turns the five bytes, two two-byte characters
    // around a t, into 3.
    EXPECT_EQ(PvUtf8CharCount("\xC3\xA9t\xC3\xA9", 5), 3);
}

// A character keeps thirty marks (of any kind: combining, spacing, joiners), counted in characters
// whatever their bytes; those past them are dropped, and another character starts the count again.
TEST(Utf8, ACharacterKeepsThirtyMarks)
{
    auto repeated = [](const std::string& piece, size_t n) {
        std::string s;
        for (size_t i = 0; i < n; ++i) s += piece;
        return s;
    };
    const std::string acute = "\xCC\x81", vowelSign = "\xE0\xA4\xBE", joiner = "\xE2\x80\x8D";
    const struct Case {
        std::string text, kept;
    } cases[] = {
        {"plain ASCII", "plain ASCII"},
        {"a" + repeated(acute, 30), "a" + repeated(acute, 30)},
        {"a" + repeated(acute, 31) + "b", "a" + repeated(acute, 30) + "b"},
        {"a" + repeated(acute, 30000) + " b" + repeated(acute, 40),
         "a" + repeated(acute, 30) + " b" + repeated(acute, 30)},
        {"\xE0\xA4\x95" + repeated(vowelSign, 20) + repeated(joiner + acute, 20),
         "\xE0\xA4\x95" + repeated(vowelSign, 20) + repeated(joiner + acute, 5)},
        {repeated(acute, 40), repeated(acute, 30)},
        {"a" + repeated(acute, 40) + "\xFF" + repeated(acute, 3),
         "a" + repeated(acute, 30) + "\xFF" + repeated(acute, 3)},
    };
    // PvHasOverlongCluster must be true exactly when limiting changes the text. In the fifth case
    // the twenty vowel signs count toward the thirty, leaving room for only five joiner and acute
    // pairs. A run with no base character is limited too. The 0xFF byte ends a run, so the three
    // marks after it start a new count.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        EXPECT_EQ(PvLimitClusters(c.text), c.kept);
        EXPECT_EQ(PvHasOverlongCluster(c.text), c.kept != c.text);
    }
    // Nonspacing is narrower than the marks counted above: the vowel sign counts toward the thirty
    // but is not nonspacing.
    EXPECT_TRUE(PvIsNonspacingMark(0x301));
    EXPECT_FALSE(PvIsNonspacingMark(0x93E));  // a vowel sign that takes room
    EXPECT_FALSE(PvIsNonspacingMark('a'));
}

}  // namespace
