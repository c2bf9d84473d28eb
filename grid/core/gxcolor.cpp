/*
 * Converts between the 32-bit packed colour, the stored field and kind, and the RGB used for
 * drawing. System colours are read through the application's cache.
 */
#include "grid/core/gxcolor.h"

#include "grid/core/gxstate.h"
#include "platform/sys/system.h"

void GXPackColor(COLORREF value, DWORD& field, DWORD& kind)
{
    if (GXIsPackedSysColor(value)) {
        kind = gxColorSystem;
        field = GXPackedSysColorIndex(value);
    } else {
        // For example, 0x01000005 gives kind 1, palette index, with field 5.
        kind = (value >> 24) & 3;
        field = value & 0xFFFFFF;
    }
}

COLORREF GXDrawnColor(COLORREF value)
{
    if (GXIsPackedSysColor(value))
        return GXGetAppData()->m_sysColors.LookupColor(GXPackedSysColorIndex(value)) & 0xFFFFFF;
    return value & 0xFFFFFF;
}

COLORREF GXResolveColor(DWORD field, DWORD kind)
{
    if (kind == gxColorSystem) return GXGetAppData()->m_sysColors.LookupColor(field);
    return (field & 0xFFFFFF) | (kind << 24);
}

COLORREF GXPackedColorValue(DWORD field, DWORD kind)
{
    if (kind != gxColorSystem) return (field & 0xFFFFFF) | (kind << 24);
    const COLORREF rgb = GXGetAppData()->m_sysColors.LookupColor(field) & 0xFFFFFF;
    // A system number the 32-bit form cannot name (only from damaged input) becomes its
    // drawn colour rather than a top byte that would read back as something else.
    if (field > GX_MAX_PACKED_SYSCOLOR) return rgb;
    // For example, system colour 5 gets the top byte 0xFE - 5 = 0xF9 over its current RGB.
    return rgb | ((GX_SYSCOLOR_TOP_FIRST - field) << 24);
}

COLORREF GXPackedColorRef(DWORD field, DWORD kind)
{
    if (kind != gxColorSystem) return (field & 0xFFFFFF) | (kind << 24);
    if (field > GX_MAX_PACKED_SYSCOLOR) return GXResolveColor(field, kind) & 0xFFFFFF;
    // The low bytes stay zero; GXPackColor reads only the top byte back, so the index survives.
    return (GX_SYSCOLOR_TOP_FIRST - field) << 24;
}

void CGXSysColorCache::Refresh()
{
    for (int i = 0; i < nCachedColors; i++) m_colors[i] = GetSysColor(i);
    m_bLoaded = true;
}

COLORREF CGXSysColorCache::LookupColor(DWORD nIndex) const
{
    // The cache serves only after Refresh. Other valid numbers are read live, and anything beyond
    // them is black.
    if (nIndex < nCachedColors && m_bLoaded) return m_colors[nIndex];
    if (nIndex < PV_SYSCOLOR_COUNT) return GetSysColor(int(nIndex));
    return RGB(0, 0, 0);
}
