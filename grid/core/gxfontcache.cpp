// The fonts of the drawing: one CFont per packed font and zoom, made on first use and kept until
// the zoom, the styles or the parameter object change, because every drawn cell selects one and
// the windows of active cells hold one between their repaints.

#include "grid/core/gxgrid.h"
#include "platform/gdi/gdiobj.h"
#include "platform/gdi/gdi.h"

namespace {

// The font's two words and the zoom as one key. The lowest bit of the words only says whether
// the face data is shared; the second word holds no more than the face's 10-bit index, so the
// zoom's bits lie above it.
uint64_t FontKey(const CGXFont& font, int nZoom)
{
    return (((uint64_t(font.GetWord2()) << 32) | font.GetWord1()) >> 1) ^ (uint64_t(uint16_t(nZoom)) << 48);
}

}  // namespace

CFont* CGXGridCore::LookupFont(const CGXFont& font)
{
    const int nZoom = ZoomPercent();
    const uint64_t key = FontKey(font, nZoom);
    auto it = m_fontCache.find(key);
    if (it != m_fontCache.end()) return it->second.get();
    auto pFont = std::make_unique<CFont>();
    const LOGFONT lf = font.GetLogFontZoomed(nZoom);
    if (!pFont->CreateFontIndirect(&lf)) return nullptr;
    CFont* p = pFont.get();
    m_fontCache.emplace(key, std::move(pFont));
    return p;
}

CFont* CGXGridCore::SelectStyleFont(CDC* pDC, const CGXStyle& style, const CGXStyle* pStandardStyle)
{
    if (!pDC) return nullptr;
    const CGXStyle* pSource = &style;
    if (!style.GetIncludeFont()) {
        if (!pStandardStyle) pStandardStyle = LookupStandardStyle();
        if (pStandardStyle && pStandardStyle->GetIncludeFont()) pSource = pStandardStyle;
    }
    CFont* pFont = LookupFont(pSource->GetFont());
    return pFont ? pDC->SelectObject(pFont) : nullptr;
}

void CGXGridCore::FreeFontCache()
{
    if (m_nDrawingNesting == 0) m_fontCache.clear();
}
