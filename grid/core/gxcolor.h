#pragma once
// Packed colours: a 32-bit value that is an RGB colour reference (top byte 0x00-0x40 or 0xFF,
// its low two bits the kind) or, with a top byte 0x41-0xFE, system colour 254 minus that byte.
// Styles, pens and brushes keep it as a 24-bit field plus a 2-bit kind.

#include "platform/base/pvdefs.h"

enum : DWORD {
    gxColorRGB = 0,
    gxColorPaletteIndex = 1,
    gxColorPaletteRGB = 2,
    gxColorSystem = 3,
};

// Top bytes of the 32-bit form that name a system colour: 0xFE is system colour 0, 0x41 the
// highest the form can name.
constexpr DWORD GX_SYSCOLOR_TOP_FIRST = 0xFE, GX_SYSCOLOR_TOP_LAST = 0x41;
constexpr DWORD GX_MAX_PACKED_SYSCOLOR = GX_SYSCOLOR_TOP_FIRST - GX_SYSCOLOR_TOP_LAST;

// Whether a 32-bit value names a system colour, and which.
constexpr bool GXIsPackedSysColor(COLORREF value)
{
    return (value >> 24) >= GX_SYSCOLOR_TOP_LAST && (value >> 24) <= GX_SYSCOLOR_TOP_FIRST;
}
constexpr DWORD GXPackedSysColorIndex(COLORREF value) { return GX_SYSCOLOR_TOP_FIRST - (value >> 24); }

// 32-bit value -> stored field and kind.
void GXPackColor(COLORREF value, DWORD& field, DWORD& kind);
// Stored colour -> a colour reference for drawing (system colours looked up now).
COLORREF GXResolveColor(DWORD field, DWORD kind);
// Stored colour -> its 32-bit form for getters and archives: a system colour comes back as its
// current RGB with 254 minus its number in the top byte.
COLORREF GXPackedColorValue(DWORD field, DWORD kind);
// Stored colour -> a 32-bit value that packs back to the same stored colour (a system colour
// stays a reference; one the 32-bit form cannot name becomes its drawn colour).
COLORREF GXPackedColorRef(DWORD field, DWORD kind);
// The RGB a 32-bit value draws with: a system colour looked up now, else the value's low 24 bits.
COLORREF GXDrawnColor(COLORREF value);
// A packed system-colour reference for number nIndex.
inline COLORREF GXSYSCOLOR(DWORD nIndex) { return (COLORREF)((GX_SYSCOLOR_TOP_FIRST - (nIndex & 0xFF)) << 24); }
