/*
 * Registers the widgets' string table and supplies their bitmaps. A bitmap comes from the
 * resources with system colours mapped; when that fails, a built-in picture with the same id is
 * built into a 32-bit bitmap whose pixels take the current system colour for each letter. Because
 * the colours are read when the picture is built, rebuilding after a colour change picks up the
 * new scheme.
 */
#include "grid/widgets/gxbres.h"

#include "grid/core/gxdrawsvc.h"
#include "platform/base/stringtable.h"
#include "platform/sys/system.h"

#include <cstring>
#include <vector>

namespace {

const PvStringResource kWidgetTexts[] = {
    {GXB_IDS_CALC_ENTER, "Enter"},
    {GXB_IDS_CALC_ERROR, "Error "},
};

// Pictures in button colours: K text, S shadow, W highlight, '.' face; B the selection colour.
struct Picture {
    // The resource id this picture answers for when no such bitmap resource loads.
    UINT nID;
    // Width in pixels; each row string must hold at least this many letters, since the build loop
    // does not check.
    int cx;
    int cy;
    // cy strings, read top to bottom, one per pixel row.
    const char* const* rows;
};

const char* const kCalculatorRows[] = {
    "KKKKKKKKK", "K.......K", "K.KKKKK.K", "K.KWWWK.K", "K.KKKKK.K", "K.......K",
    "K.K.K.K.K", "K.......K", "K.K.K.K.K", "K.......K", "KKKKKKKKK",
};

const char* const kEnterRows[] = {
    "..........K.", "..........K.", "..K.......K.", ".KK.......K.", "KKKKKKKKKKK.", ".KK.........", "..K.........",
};

// The date-time control's drop button: a small downward arrow.
const char* const kDropDownRows[] = {
    "KKKKKKK",
    ".KKKKK.",
    "..KKK..",
    "...K...",
};

// The object viewer's icon: a page holding a shape, its corner folded.
const char* const kObjectRows[] = {
    "................................", "................................", ".....KKKKKKKKKKKKKKK............",
    ".....KWWWWWWWWWWWWWKK...........", ".....KWWWWWWWWWWWWWKSK..........", ".....KWWWWWWWWWWWWWKSSK.........",
    ".....KWWWWWWWWWWWWWKSSSK........", ".....KWWWWWWWWWWWWWKSSSSK.......", ".....KWWWWWWWWWWWWWKSSSSSK......",
    ".....KWWWWWWWWWWWWWKKKKKKKK.....", ".....KWWWWWWWWWWWWWWWWWWWWKS....", ".....KWWWWWWWWWWWWWWWWWWWWKS....",
    ".....KWWWBBBBBBBBWWWWWWWWWKS....", ".....KWWWBBBBBBBBWWWWWWWWWKS....", ".....KWWWBBBBBBBBWWWWWWWWWKS....",
    ".....KWWWBBBBBBBBWWWWWWWWWKS....", ".....KWWWBBBBBBBBWWWWWWWWWKS....", ".....KWWWBBBBBBBBKKKKKWWWWKS....",
    ".....KWWWBBBBBBBKKSSSKKWWWKS....", ".....KWWWBBBBBBKKSSSSSKKWWKS....", ".....KWWWWWWWWWKSSSSSSSKWWKS....",
    ".....KWWWWWWWWWKSSSSSSSKWWKS....", ".....KWWWWWWWWWKSSSSSSSKWWKS....", ".....KWWWWWWWWWKKSSSSSKKWWKS....",
    ".....KWWWWWWWWWWKKSSSKKWWWKS....", ".....KWWWWWWWWWWWKKKKKWWWWKS....", ".....KWWWWWWWWWWWWWWWWWWWWKS....",
    ".....KWWWWWWWWWWWWWWWWWWWWKS....", ".....KWWWWWWWWWWWWWWWWWWWWKS....", ".....KKKKKKKKKKKKKKKKKKKKKKS....",
    ".......SSSSSSSSSSSSSSSSSSSSS....", "................................",
};

// Searched in order by id, and the first match is used; each entry's cx and cy must agree with its
// rows array.
const Picture kPictures[] = {
    {GXB_IDB_CALCULATOR, 9, 11, kCalculatorRows},
    {GXB_IDB_CALC_ENTER, 12, 7, kEnterRows},
    {GXB_IDB_DROPDOWN, 7, 4, kDropDownRows},
    {GXB_IDB_OBJECT, 32, 32, kObjectRows},
};

// Maps one picture letter to a packed 0x00RRGGBB pixel. Any letter but K, S, W and B, including
// '.', gives the face colour.
uint32_t pixelOf(char c)
{
    int nIndex = COLOR_BTNFACE;
    switch (c) {
    case 'K': nIndex = COLOR_BTNTEXT; break;
    case 'S': nIndex = COLOR_BTNSHADOW; break;
    case 'W': nIndex = COLOR_BTNHIGHLIGHT; break;
    case 'B': nIndex = COLOR_HIGHLIGHT; break;
    default: break;
    }
    const COLORREF cr = GetSysColor(nIndex);
    // COLORREF keeps red in its low byte, so the channels are reordered. For example, a text
    // colour of RGB(1,2,3) gives 0x010203 for 'K'.
    return uint32_t(GetRValue(cr)) << 16 | uint32_t(GetGValue(cr)) << 8 | GetBValue(cr);
}

}  // namespace

void GXBRegisterWidgetResources()
{
    // The comma expression runs the registration on the first call only; later calls find the
    // static already initialised.
    static const bool once = (PvRegisterStringTable(kWidgetTexts), true);
    (void)once;
}

BOOL GXBLoadSysColorMappedBitmap(CBitmap& bitmap, UINT nID)
{
    // A resource bitmap always wins over a built-in picture.
    if (LoadSysColorMappedBitmap(bitmap, nID)) return TRUE;
    // Empties the CBitmap so that CreateBitmap attaches to a fresh object.
    bitmap.DeleteObject();
    for (const Picture& p : kPictures) {
        if (p.nID != nID) continue;
        std::vector<uint32_t> pixels;
        pixels.reserve(size_t(p.cx) * size_t(p.cy));
        for (int y = 0; y < p.cy; ++y)
            for (int x = 0; x < p.cx; ++x) pixels.push_back(pixelOf(p.rows[y][x]));
        // One plane, 32 bits per pixel, rows in the order they were pushed; the answer is
        // CreateBitmap's own.
        return bitmap.CreateBitmap(p.cx, p.cy, 1, 32, pixels.data());
    }
    // The id has neither a resource nor a picture.
    return FALSE;
}
