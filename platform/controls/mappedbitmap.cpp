// Mapped bitmaps: resource pictures recoloured to the current button colours.

#include "platform/controls/mappedbitmap.h"

#include "platform/sys/system.h"

#include <vector>

namespace {

// The four colours a button picture is drawn in, and the system colours they stand for.
const struct {
    // The colour a resource picture uses for this part of a button; a pixel of exactly this colour
    // is replaced.
    COLORREF from;
    // The system colour index read with GetSysColor each time a map is built, so the result
    // follows the current colour scheme.
    int nSysColor;
} kButtonColors[] = {
    {RGB(0, 0, 0), COLOR_BTNTEXT},
    {RGB(128, 128, 128), COLOR_BTNSHADOW},
    {RGB(192, 192, 192), COLOR_BTNFACE},
    {RGB(255, 255, 255), COLOR_BTNHIGHLIGHT},
};

}  // namespace

// With no usable map (null or a count of zero or less), the four button colours are mapped to the
// current system colours. Answers FALSE when the bitmap can't be read, is empty, or can't be
// written back; TRUE without change for a 1-bit mask.
BOOL PvMapBitmapColors(CBitmap& bitmap, const COLORMAP* pMap, int nMapSize)
{
    std::vector<COLORMAP> map;
    if (pMap && nMapSize > 0) {
        map.assign(pMap, pMap + nMapSize);
    } else {
        for (const auto& c : kButtonColors) map.push_back({c.from, GetSysColor(c.nSysColor)});
    }
    BITMAP bm{};
    if (!bitmap.GetBitmap(&bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return FALSE;
    if (bm.bmBitsPixel == 1)  // a mask has no colours to map
        return TRUE;
    const size_t nBytes = size_t(bm.bmWidth) * size_t(bm.bmHeight) * 4;
    std::vector<BYTE> bits(nBytes);
    if (bitmap.GetBitmapBits(DWORD(nBytes), bits.data()) != nBytes) return FALSE;
    // Each pixel is taken as four bytes in blue, green, red order with the fourth left as it is;
    // the first map entry whose `from` equals the pixel wins. For example, bytes 128 128 128
    // become the button shadow colour.
    for (size_t i = 0; i < nBytes; i += 4) {
        const COLORREF c = RGB(bits[i + 2], bits[i + 1], bits[i]);
        for (const COLORMAP& m : map)
            if (c == m.from) {
                bits[i] = GetBValue(m.to);
                bits[i + 1] = GetGValue(m.to);
                bits[i + 2] = GetRValue(m.to);
                break;
            }
    }
    return bitmap.SetBitmapBits(DWORD(nBytes), bits.data()) == nBytes;
}

// Any bitmap the object already holds is deleted first; on any failure the object is left empty
// rather than holding an unmapped picture.
BOOL PvLoadMappedBitmap(CBitmap& bitmap, UINT nIDBitmap, const COLORMAP* pMap, int nMapSize)
{
    bitmap.DeleteObject();
    if (bitmap.LoadBitmap(nIDBitmap) && PvMapBitmapColors(bitmap, pMap, nMapSize)) return TRUE;
    bitmap.DeleteObject();
    return FALSE;
}

// The instance and flags are ignored and the picture is loaded by id. Detach hands the handle to
// the caller, who then owns it; the answer is null on failure.
HBITMAP CreateMappedBitmap(HINSTANCE, INT_PTR idBitmap, UINT, LPCOLORMAP lpColorMap, int iNumMaps)
{
    CBitmap bitmap;
    if (!PvLoadMappedBitmap(bitmap, UINT(idBitmap), lpColorMap, iNumMaps)) return nullptr;
    return static_cast<HBITMAP>(bitmap.Detach());
}
