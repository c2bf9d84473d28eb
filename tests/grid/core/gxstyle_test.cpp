/*
 * Tests of the cell style: which attributes it includes, how its setters store values, the
 * Standard style, merging one style into another in each mode, font and user-attribute sharing,
 * base-style chains, and the exact bytes written to an archive. Include state has two forms,
 * GetStoredIncludeBits with the style's own inc flags and GetIncludeMask with the numbering that
 * SetIncludeMask takes, and the tests check both. Tests that write archives first call
 * GXInstallStyleSerializeImp. Tests that read system colours reset and refresh them first, so each
 * starts from the same colours. Archive tests build the expected stream with ByteBuilder in the
 * order the style writes its fields, then load it back.
 */
#include "grid/core/gxstyle.h"

#include <gtest/gtest.h>

#include <functional>

#include "grid/core/gxcolor.h"
#include "grid/core/gxserial.h"
#include "grid/core/gxstate.h"
#include "grid/core/gxstymap.h"
#include "gxtesthelp.h"
#include "platform/sys/system.h"

namespace {

using S = CGXStyle;

TEST(GXStyle, IncludeMaskExchange)
{
    CGXStyle s;
    EXPECT_EQ(s.GetIncludeMask(), 0u);
    // Float cell is incFloatCell in stored form but 0x200000 in the exchanged mask, so the two
    // forms are numbered differently.
    s.SetFloatCell(TRUE);
    EXPECT_EQ(s.GetStoredIncludeBits(), DWORD(S::incFloatCell));
    EXPECT_EQ(s.GetIncludeMask(), 0x200000u);
    CGXStyle t;
    t.SetIncludeMask(0x200000);
    EXPECT_TRUE(t.IsIncluded(0x400000));
    // A mask holding 0x400000 and 0x1 includes flood cell and horizontal alignment.
    t.SetIncludeMask(0x400000 | 0x1);
    EXPECT_TRUE(t.GetIncludeFloodCell());
    EXPECT_TRUE(t.GetIncludeHorizontalAlignment());
    // A zero mask clears every stored bit.
    t.SetIncludeMask(0);
    EXPECT_EQ(t.GetStoredIncludeBits(), 0u);
}

TEST(GXStyle, SettersKeepLowBits)
{
    CGXStyle s;
    s.SetHorizontalAlignment(2)
        .SetVerticalAlignment(4)
        .SetFormat(0x25)
        .SetPlaces(0x13)
        .SetMergeCell(9)
        .SetDraw3dFrame(7)
        .SetBaseStyle(0x1FF);
    // Each expected read keeps only the low bits of the value set: format 0x25 reads 5, places
    // 0x13 reads 3, merge 9 reads 1, 3d frame 7 reads 3 and base style 0x1FF reads 0xFF.
    EXPECT_EQ(s.GetHorizontalAlignment(), 2u);
    EXPECT_EQ(s.GetVerticalAlignment(), 4u);
    EXPECT_EQ(s.GetFormat(), 5u);
    EXPECT_EQ(s.GetPlaces(), 3u);
    EXPECT_EQ(s.GetMergeCell(), 1u);
    EXPECT_EQ(s.GetDraw3dFrame(), 3u);
    EXPECT_EQ(s.GetBaseStyle(), 0xFF);
    // Horizontal alignment 7 reads 0, not the 2 set before it.
    s.SetHorizontalAlignment(7);
    EXPECT_EQ(s.GetHorizontalAlignment(), 0u);
    // A number value reads back as its text with value type 1. Text set with SetValue resets the
    // type to 0.
    s.SetValueNumber(42);
    EXPECT_EQ(s.GetValue(), "42");
    EXPECT_EQ(s.GetValueType(), 1u);
    s.SetValue("x");
    EXPECT_EQ(s.GetValueType(), 0u);
}

TEST(GXStyle, StandardStyleAndTextColour)
{
    // System colours are reset and refreshed first, so the expected text colour comes from the
    // same colour the style reads.
    PvResetSysColors();
    GXGetAppData()->m_sysColors.Refresh();
    CGXStyle s;
    s.MakeStandardStyle();
    EXPECT_EQ(s.GetStoredIncludeBits(), DWORD(S::incAll & ~S::incUserAttributes & ~S::incBorders & ~S::incBaseStyle));
    // The text colour holds the system window-text RGB in its low 24 bits, with a fixed high byte
    // set on top.
    EXPECT_EQ(s.GetTextColor(), (GetSysColor(COLOR_WINDOWTEXT) & 0xFFFFFF) | 0xF6000000u);
    EXPECT_EQ(s.GetControl(), 52512);
    EXPECT_EQ(s.GetPlaces(), 13u);
    EXPECT_STREQ(s.GetFont().GetLogFont().lfFaceName, "Arial");
    EXPECT_EQ(s.GetFont().GetLogFont().lfWeight, 400);
    // A system colour change reaches the style without touching it.
    PvSetSysColor(COLOR_WINDOWTEXT, RGB(1, 2, 3));
    GXGetAppData()->m_sysColors.Refresh();
    EXPECT_EQ(s.ResolveTextColor(), RGB(1, 2, 3));
    PvResetSysColors();
    GXGetAppData()->m_sysColors.Refresh();
}

TEST(GXStyle, ChangeStyleModes)
{
    CGXStyle target;
    target.SetHorizontalAlignment(1).SetBorders(gxBorderLeft, CGXPackedPen(0, 1, RGB(0, 0, 255)));
    target.ChangeFont(CGXFont().SetItalic(TRUE).SetWeight(400), gxCopy);
    target.SetUserAttribute(10, "mine");
    target.SetValue("old");

    CGXStyle source;
    source.SetHorizontalAlignment(2).SetVerticalAlignment(8);
    source.SetBorders(gxBorderTop, CGXPackedPen(0, 2, RGB(255, 0, 0)));
    source.SetBorders(gxBorderLeft, CGXPackedPen(0, 3, RGB(255, 0, 0)));
    source.ChangeFont(CGXFont().SetWeight(700), gxCopy);
    source.SetUserAttribute(10, "theirs");
    source.SetUserAttribute(11, "extra");

    struct Case {
        int mode;
        DWORD halign;
        bool hasValign;
        UINT leftWidth;
        bool hasTop;
        LONG weight;
        bool italic;
        const char* ua10;
        bool has11;
        bool hasValue;
    };
    // Override takes the source's value wherever both styles set a field and keeps the target's
    // other fields, such as italic and the value. Apply-new keeps the target's fields and only
    // adds what the target lacks: vertical alignment, the top border and attribute 11. Copy
    // replaces the target entirely, so italic and the value are lost. Exclude removes each field
    // the source sets: both alignments, both borders, the weight and both user attributes go,
    // while italic and the value stay.
    const Case cases[] = {
        {gxOverride, 2, true, 3, true, 700, true, "theirs", true, true},
        {gxApplyNew, 1, true, 1, true, 400, true, "mine", true, true},
        {gxCopy, 2, true, 3, true, 700, false, "theirs", true, false},
        {gxExclude, 0, false, 0, false, 0, true, "", false, true},
    };
    for (const Case& c : cases) {
        // Each mode works on a fresh copy of target, so no case affects another.
        CGXStyle t(target);
        t.ChangeStyle(source, c.mode);
        EXPECT_EQ(t.GetIncludeHorizontalAlignment() ? t.GetHorizontalAlignment() : 0, c.halign) << c.mode;
        EXPECT_EQ(t.GetIncludeVerticalAlignment(), c.hasValign) << c.mode;
        EXPECT_EQ(t.GetIncludeBorders(gxBorderLeft) ? t.GetBorders(gxBorderLeft).GetWidth() : 0, c.leftWidth) << c.mode;
        EXPECT_EQ(t.GetIncludeBorders(gxBorderTop), c.hasTop) << c.mode;
        EXPECT_EQ(t.GetFont().GetWeight(), c.weight) << c.mode;
        EXPECT_EQ(t.GetFont().GetIncludeItalic(), c.italic) << c.mode;
        EXPECT_EQ(t.GetUserAttribute(10).GetValueText(), c.ua10) << c.mode;
        EXPECT_EQ(t.HasUserAttribute(11), c.has11) << c.mode;
        EXPECT_EQ(t.GetIncludeValue(), c.hasValue) << c.mode;
    }
    // Excluding the only pen set leaves no borders at all.
    CGXStyle onlyTop;
    onlyTop.SetBorders(gxBorderTop, CGXPackedPen(0, 1, 0));
    CGXStyle topSource;
    topSource.SetBorders(gxBorderTop, CGXPackedPen(2, 1, 0));
    // Exclude goes by which pens the source sets, not by their values: the source's top pen
    // differs from the target's, yet the target's top pen is removed.
    onlyTop.ChangeStyle(topSource, gxExclude);
    EXPECT_FALSE(onlyTop.GetIncludeBorders());
    // Apply-new into an empty target is a copy.
    CGXStyle empty;
    empty.ChangeStyle(source, gxApplyNew);
    EXPECT_EQ(empty.GetIncludeMask(), source.GetIncludeMask());
    EXPECT_EQ(empty.GetUserAttribute(11).GetValueText(), "extra");
    // Self-merges change nothing.
    CGXStyle self(source);
    // Both calls get one object as source and target, and afterwards the include mask still equals
    // source's.
    self.ChangeStyle(self, gxExclude);
    self.Assign(self);
    EXPECT_EQ(self.GetIncludeMask(), source.GetIncludeMask());
}

TEST(GXStyle, FontSharingAfterChange)
{
    CGXStyle a, b;
    a.ChangeFont(CGXFont().SetFaceName("Arial").SetSize(9), gxCopy);
    b = a;
    // Assignment shares one LOGFONT between a and b, as the equal addresses show. Changing b's
    // font then gives b a font of its own: a's weight stays 0, and b keeps the height it shared.
    EXPECT_EQ(&a.GetFont().GetLogFont(), &b.GetFont().GetLogFont());
    b.ChangeFont(CGXFont().SetWeight(700), gxOverride);
    EXPECT_EQ(a.GetFont().GetLogFont().lfWeight, 0);
    EXPECT_EQ(b.GetFont().GetLogFont().lfWeight, 700);
    EXPECT_EQ(b.GetFont().GetLogFont().lfHeight, a.GetFont().GetLogFont().lfHeight);
}

TEST(GXStyle, UserAttributes)
{
    CGXStyle s;
    // Asking for an absent attribute gives empty text, and the attribute is still absent
    // afterwards.
    EXPECT_EQ(s.GetUserAttribute(123).GetValueText(), "");
    EXPECT_FALSE(s.HasUserAttribute(123));
    // Including an attribute that has no value makes it present and turns on the user-attributes
    // include flag. Removing the only attribute turns the flag off again.
    s.IncludeUserAttribute(5, TRUE);
    EXPECT_TRUE(s.HasUserAttribute(5));
    EXPECT_TRUE(s.GetIncludeUserAttributes());
    s.IncludeUserAttribute(5, FALSE);
    EXPECT_FALSE(s.GetIncludeUserAttributes());
    s.SetUserAttribute(6, "x");
    // A null source clears every attribute as well as the include flag.
    s.CopyUserAttributes(nullptr);
    EXPECT_FALSE(s.HasUserAttribute(6));
    EXPECT_FALSE(s.GetIncludeUserAttributes());
}

TEST(GXStyle, BaseStyleChainEnds)
{
    CGXStylesMap map;
    CGXStyle base1, base2;
    base1.SetHorizontalAlignment(2).SetBaseStyle(1);                    // id 0 -> 1
    base2.SetWrapText(TRUE).SetHorizontalAlignment(1).SetBaseStyle(0);  // id 1 -> 0: a cycle
    EXPECT_EQ(map.RegisterStyleByName("One", base1), 0);
    EXPECT_EQ(map.RegisterStyleByName("Two", base2), 1);
    CGXStyle cell;
    cell.SetValue("v").SetBaseStyle(0);
    // The chain 0 to 1 to 0 must end. The cell takes alignment 2 from style 0, which comes first,
    // and wrap text from style 1, the only one that sets it.
    cell.LoadBaseStyles(map);
    EXPECT_EQ(cell.GetHorizontalAlignment(), 2u);  // the nearer base wins
    EXPECT_TRUE(cell.GetWrapText());
    CGXStyle unknown;
    unknown.SetBaseStyle(77);
    // An id the map doesn't know adds nothing, so only the base-style bit remains.
    unknown.LoadBaseStyles(map);
    EXPECT_EQ(unknown.GetIncludeMask(), DWORD(S::incBaseStyle));
}

TEST(GXStyle, ArchiveEmptyStyleBytes)
{
    GXInstallStyleSerializeImp();
    CGXStyle s;
    const Bytes bytes = StoreBytes([&](CArchive& ar) { s.Serialize(ar); });
    // Even a style that includes nothing writes this fixed ten-byte record.
    EXPECT_EQ(bytes, (Bytes{0x06, 0x00, 0, 0, 0, 0, 0x00, 0x00, 0x00, 0x00}));
}

TEST(GXStyle, ArchiveEveryAttributeBytes)
{
    GXInstallStyleSerializeImp();
    CGXStylesMap map;
    // RegisterStyleByName returns the id the style is stored under, and the base style below
    // refers to that id.
    const WORD mine = map.RegisterStyleByName("Mine", CGXStyle().SetWrapText(TRUE));

    CGXStyle s;
    s.SetHorizontalAlignment(2).SetVerticalAlignment(8).SetReadOnly(TRUE).SetControl(52513);
    s.SetInteriorColor(RGB(1, 2, 3)).SetTextColor(RGB(4, 5, 6)).SetWrapText(TRUE).SetAllowEnter(TRUE);
    s.SetBorders(gxBorderTop, CGXPackedPen(0, 1, RGB(255, 0, 0)));
    s.ChangeFont(CGXFont().SetWeight(700), gxCopy);
    s.SetValue("x").SetChoiceList("a\nb").SetVerticalScrollBar(TRUE).SetMaxLength(10).SetBaseStyle(mine);
    s.SetEnabled(TRUE).SetTriState(FALSE).SetDraw3dFrame(2).SetUserAttribute(51022, "tip").SetAutoSize(TRUE);
    s.SetItemDataPtr(0x1234).SetFloodCell(TRUE).SetFloatCell(FALSE).SetMergeCell(3).SetFormat(5).SetPlaces(2);

    ByteBuilder w;
    // The expected stream follows the style's field order. The base style is written as its
    // registered name, and the font and attribute map are written as new class records.
    w.word(6).dword(0x03FFFFFF).dword(2).dword(8).byte(1).dword(52513);
    w.dword(1).dword(0x030201).dword(0).dword(63).dword(0xFFFFFF);  // interior: fill kind 1 is solid
    w.dword(0x060504).byte(1).byte(1);
    w.newClass("CGXFont").word(2).dword(64).word(700);
    w.text("x").text("a\nb").byte(1).word(10).byte(1).byte(0).byte(2).byte(1);
    w.word(1).word(1).text("0 1 255 0 0 0").word(0).word(0).word(0);
    w.dword(0).text("Mine");
    w.newClass("CGXUserAttributeMap").word(1).newClass("CGXUserAttribute").byte(3).text("tip").word(51022);
    w.byte(0).byte(1).byte(3).dword(0x1234).byte(5).byte(2).byte(0);

    const Bytes bytes = StoreBytes([&](CArchive& ar) { s.SerializeEx(ar, &map); });
    EXPECT_EQ(bytes, w.b);

    CGXStyle back;
    LoadBytes(bytes, [&](CArchive& ar) { back.SerializeEx(ar, &map); });
    EXPECT_EQ(back.GetStoredIncludeBits(), s.GetStoredIncludeBits());
    // Storing the loaded style again gives the same bytes, so every field survives the round trip.
    EXPECT_EQ(StoreBytes([&](CArchive& ar) { back.SerializeEx(ar, &map); }), bytes);
    EXPECT_EQ(back.GetBaseStyle(), mine);
    EXPECT_EQ(back.GetUserAttribute(51022).GetValueText(), "tip");
    EXPECT_EQ(back.GetChoiceList(), "a\nb");

    // Without the map the base style is unknown and stays out, instead of becoming "Standard".
    CGXStyle noMap;
    LoadBytes(bytes, [&](CArchive& ar) { noMap.Serialize(ar); });
    EXPECT_FALSE(noMap.GetIncludeBaseStyle());
    // The archive's document pointer supplies the map when none is passed.
    CGXStyle viaDoc;
    LoadBytes(
        bytes, [&](CArchive& ar) { viaDoc.Serialize(ar); }, static_cast<CObject*>(&map));
    EXPECT_EQ(viaDoc.GetBaseStyle(), mine);
}

// Every option field of a style, each through its setter and getter, a merge in each mode and
// the archive; set together, no field disturbs another.
TEST(GXStyle, OptionFieldsSetGetMergeArchive)
{
    GXInstallStyleSerializeImp();
    struct Case {
        const char* name;
        DWORD inc;  // include bit, stored form
        std::function<void(CGXStyle&, DWORD)> set;
        std::function<DWORD(const CGXStyle&)> get;
        DWORD a, b;    // two values the field holds
        Bytes before;  // a's bytes in the archive ahead of the borders word
        Bytes after;   // a's bytes after the user attributes
    };
    // Turns a BOOL setter and getter pair into the DWORD-typed functions the table uses, so every
    // flag field fits the same Case shape.
    const auto flag = [](CGXStyle& (CGXStyle::*set)(BOOL), BOOL (CGXStyle::*get)() const) {
        return std::pair{std::function<void(CGXStyle&, DWORD)>([set](CGXStyle& s, DWORD v) { (s.*set)(BOOL(v)); }),
                         std::function<DWORD(const CGXStyle&)>([get](const CGXStyle& s) { return DWORD((s.*get)()); })};
    };
    const auto [setReadOnly, getReadOnly] = flag(&S::SetReadOnly, &S::GetReadOnly);
    const auto [setWrap, getWrap] = flag(&S::SetWrapText, &S::GetWrapText);
    const auto [setEnter, getEnter] = flag(&S::SetAllowEnter, &S::GetAllowEnter);
    const auto [setScroll, getScroll] = flag(&S::SetVerticalScrollBar, &S::GetVerticalScrollBar);
    const auto [setEnabled, getEnabled] = flag(&S::SetEnabled, &S::GetEnabled);
    const auto [setTri, getTri] = flag(&S::SetTriState, &S::GetTriState);
    const auto [setAuto, getAuto] = flag(&S::SetAutoSize, &S::GetAutoSize);
    const auto [setFloat, getFloat] = flag(&S::SetFloatCell, &S::GetFloatCell);
    const auto [setFlood, getFlood] = flag(&S::SetFloodCell, &S::GetFloodCell);
    const Case cases[] = {
        {"horizontal alignment",
         S::incHorzAlign,
         [](S& s, DWORD v) { s.SetHorizontalAlignment(v); },
         [](const S& s) { return s.GetHorizontalAlignment(); },
         2,
         1,
         ByteBuilder().dword(2).b,
         {}},
        {"vertical alignment",
         S::incVertAlign,
         [](S& s, DWORD v) { s.SetVerticalAlignment(v); },
         [](const S& s) { return s.GetVerticalAlignment(); },
         8,
         4,
         ByteBuilder().dword(8).b,
         {}},
        {"read-only", S::incReadOnly, setReadOnly, getReadOnly, 1, 0, {1}, {}},
        {"wrap text", S::incWrapText, setWrap, getWrap, 1, 0, {1}, {}},
        {"allow enter", S::incAllowEnter, setEnter, getEnter, 1, 0, {1}, {}},
        {"vertical scroll bar", S::incVertScroll, setScroll, getScroll, 1, 0, {1}, {}},
        {"enabled", S::incEnabled, setEnabled, getEnabled, 0, 1, {0}, {}},
        {"tri-state", S::incTriState, setTri, getTri, 1, 0, {1}, {}},
        {"3d frame",
         S::incDraw3dFrame,
         [](S& s, DWORD v) { s.SetDraw3dFrame(v); },
         [](const S& s) { return s.GetDraw3dFrame(); },
         3,
         1,
         {3},
         {}},
        {"auto size", S::incAutoSize, setAuto, getAuto, 1, 0, {1}, {}},
        {"float cell", S::incFloatCell, setFloat, getFloat, 1, 0, {}, {1}},
        {"flood cell", S::incFloodCell, setFlood, getFlood, 0, 1, {}, {0}},
        {"merge cell",
         S::incMergeCell,
         [](S& s, DWORD v) { s.SetMergeCell(v); },
         [](const S& s) { return s.GetMergeCell(); },
         7,
         2,
         {},
         {7}},
        {"text colour kind",
         S::incTextColor,
         [](S& s, DWORD v) { s.SetTextColor((v << 24) | 5); },
         [](const S& s) { return s.GetTextColorKind(); },
         gxColorPaletteIndex,
         gxColorPaletteRGB,
         ByteBuilder().dword(0x01000005).b,
         {}},
        {"value type",
         S::incValue,
         [](S& s, DWORD v) { v ? s.SetValueNumber(7) : s.SetValue("7"); },
         [](const S& s) { return s.GetValueType(); },
         1,
         0,
         ByteBuilder().text("7").b,
         {1}},
    };
    // The table must have one row per option, so adding an option without adding a row here fails
    // this check.
    ASSERT_EQ(std::size(cases), size_t(gxOptCount));
    // all holds every field at its a value and allB at its b value, so a test can check that one
    // field never disturbs another.
    CGXStyle all, allB;
    for (const Case& c : cases) {
        c.set(all, c.a);
        c.set(allB, c.b);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGXStyle s;
        c.set(s, c.a);
        EXPECT_EQ(c.get(s), c.a);
        EXPECT_EQ(s.GetStoredIncludeBits(), c.inc);
        EXPECT_EQ(c.get(all), c.a);
        CGXStyle flipped(all);
        c.set(flipped, c.b);
        // Flipping one field in a copy of all changes only that field; every other field still
        // reads its a value.
        for (const Case& other : cases) EXPECT_EQ(other.get(flipped), &other == &c ? c.b : other.a) << other.name;

        CGXStyle t;
        c.set(t, c.b);
        // Against a target holding b: override and copy give a, apply-new keeps b, and exclude
        // leaves no bits at all because the target's only field is removed.
        EXPECT_EQ(c.get(CGXStyle(t).ChangeStyle(s, gxOverride)), c.a);
        EXPECT_EQ(c.get(CGXStyle(t).ChangeStyle(s, gxApplyNew)), c.b);
        EXPECT_EQ(c.get(CGXStyle(t).ChangeStyle(s, gxCopy)), c.a);
        EXPECT_EQ(c.get(CGXStyle(allB).ChangeStyle(s, gxOverride)), c.a);
        EXPECT_EQ(CGXStyle(t).ChangeStyle(s, gxExclude).GetStoredIncludeBits(), 0u);
        CGXStyle merged;
        // Apply-new into a style holding only a control adds the field next to it, so both include
        // bits end up set.
        merged.SetControl(1).ChangeStyle(s, gxApplyNew);
        EXPECT_EQ(c.get(merged), c.a);
        EXPECT_EQ(merged.GetStoredIncludeBits(), c.inc | S::incControl);

        ByteBuilder w;
        // The expected stream is the version word, the include mask, the case's before bytes, two
        // zero words and the case's after bytes, in that order.
        w.word(6).dword(s.GetIncludeMask()).bytes(c.before).word(0).word(0).bytes(c.after);
        const Bytes bytes = StoreBytes([&](CArchive& ar) { s.Serialize(ar); });
        EXPECT_EQ(bytes, w.b);
        CGXStyle back;
        LoadBytes(bytes, [&](CArchive& ar) { back.Serialize(ar); });
        EXPECT_EQ(c.get(back), c.a);
        EXPECT_EQ(back.GetStoredIncludeBits(), c.inc);
    }
}

// A style with every field set, the options at other values than the test above uses.
TEST(GXStyle, ArchiveStandardStyleBytes)
{
    GXInstallStyleSerializeImp();
    PvResetSysColors();
    GXGetAppData()->m_sysColors.Refresh();
    CGXStyle s;
    s.MakeStandardStyle();
    s.SetHorizontalAlignment(1).SetVerticalAlignment(4).SetMergeCell(5).SetDraw3dFrame(1).SetValueNumber(3);
    s.SetTextColor(0x02000102)
        .SetReadOnly(TRUE)
        .SetTriState(TRUE)
        .SetFloodCell(FALSE)
        .SetBorders(gxBorderAll, CGXPackedPen(1, 2, RGB(9, 8, 7)));
    s.SetUserAttribute(7, "u");

    ByteBuilder w;
    w.word(6).dword(0x03FFBFFF).dword(1).dword(4).byte(1).dword(52512);
    const COLORREF window = GetSysColor(COLOR_WINDOW) & 0xFFFFFF;
    // The expected interior colour is built from the current system window colour, so the stream
    // matches whatever that colour is after the reset.
    w.dword(1).dword(window | DWORD(0xFE - COLOR_WINDOW) << 24).dword(0).dword(63).dword(0xFFFFFF);
    w.dword(0x02000102).byte(1).byte(0);
    // The font's bytes come from an archive of their own and are copied in whole.
    const Bytes font = StoreBytes([&](CArchive& ar) { ar.WriteObject(s.GetFontPtr()); });
    w.bytes(font).text("3").text("").byte(0).word(0).byte(1).byte(1).byte(1).byte(0);
    w.word(1);
    // All four sides hold the same pen, and each one is written in that pen's text form.
    for (int i = 0; i < 4; i++) w.word(1).text("1 2 9 8 7 0");
    // The font took object numbers 1 and 2 in its own archive; here the attribute map follows it.
    Bytes tail = StoreBytes([&](CArchive& ar) {
        ar.WriteObject(s.GetFontPtr());
        ar.WriteObject(s.GetUserAttributeMap());
    });
    tail.erase(tail.begin(), tail.begin() + std::ptrdiff_t(font.size()));
    w.bytes(tail).byte(1).byte(0).byte(5).dword(0).byte(0).byte(13).byte(1);

    const Bytes bytes = StoreBytes([&](CArchive& ar) { s.Serialize(ar); });
    EXPECT_EQ(bytes, w.b);
    CGXStyle back;
    LoadBytes(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.GetIncludeMask(), s.GetIncludeMask());
    // After loading, the four borders are compared by their text form.
    for (int i = 0; i < 4; i++) EXPECT_EQ(back.GetBorders(i).ToString(), s.GetBorders(i).ToString());
}

TEST(GXStyle, ArchiveSystemColoursAndOldVersions)
{
    GXInstallStyleSerializeImp();
    PvResetSysColors();
    GXGetAppData()->m_sysColors.Refresh();
    CGXStyle s;
    // Before the round trip, both the text colour and the interior colour are system colours.
    s.SetTextColor(GXSYSCOLOR(COLOR_WINDOWTEXT)).SetInteriorColor(GXSYSCOLOR(COLOR_BTNFACE));
    CGXStyle back;
    LoadBytes(StoreBytes([&](CArchive& ar) { s.Serialize(ar); }), [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.GetTextColorKind(), DWORD(gxColorRGB));  // a system text colour becomes a fixed colour
    EXPECT_EQ(back.GetTextColor(), GetSysColor(COLOR_WINDOWTEXT) & 0xFFFFFF);
    // The interior keeps its system-colour kind, unlike the text colour.
    EXPECT_EQ(back.GetInterior().GetColorKind(), DWORD(gxColorSystem));

    // Version 5: format and places as two bytes after the format bit.
    const Bytes v5 = ByteBuilder().word(5).dword(S::incFormat).word(0).word(0).byte(4).byte(6).b;
    // In version 5 the two bytes after the format bit give format 4 and places 6. Places becomes
    // included even though the mask sets only the format bit.
    LoadBytes(v5, [](CArchive& ar) {
        CGXStyle r;
        r.Serialize(ar);
        EXPECT_EQ(r.GetFormat(), 4u);
        EXPECT_TRUE(r.GetIncludePlaces());
        EXPECT_EQ(r.GetPlaces(), 6u);
    });
    // Versions before 5 need the compatibility reader; a newer version is refused.
    for (WORD v : {WORD(4), WORD(7)}) {
        LoadBytes(ByteBuilder().word(v).dword(0).word(0).b, [](CArchive& ar) {
            CGXStyle r;
            EXPECT_THROW(r.Serialize(ar), CArchiveException);
        });
    }
}

}  // namespace
