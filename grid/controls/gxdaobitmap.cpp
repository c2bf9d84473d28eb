/*
 * Draws a picture held in a cell's database field value. The field's byte array is searched for
 * the bitmap signature, copied into a movable global block as a device-independent bitmap, and
 * drawn aligned inside the cell. Draw reads the variant from the cell style's user attribute and
 * falls back to the static cell's drawing when there is none. It also hands the grid's kept block
 * for the cell to DrawFieldBitmap, so a kept picture is drawn without reading the variant again.
 * New blocks are offered to the grid to keep and freed when the grid declines.
 */
#include "grid/controls/gxdaobitmap.h"

#include <cstring>
#include <vector>

#include "grid/core/gxids.h"
#include "grid/core/gxdib.h"
#include "grid/core/gxgrid.h"
#include "grid/core/gxstyle.h"
#include "grid/core/gxuattr.h"
#include "platform/gdi/dcguard.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/globalmem.h"

const CGXControlClass CGXDaoBitmap::classCGXDaoBitmap = {"CGXDaoBitmap", &CGXStatic::classCGXStatic};

namespace {

// Bytes of the file header, counting the two signature bytes, that precede the info header; they
// are skipped when the caller asks for the block without them.
constexpr size_t kFileHeader = 14;

}  // namespace

HGLOBAL BitmapFromFieldValue(const VARIANT& var, BOOL bKeepHeader)
{
    // Only a byte-array variant can hold the picture; any other type gives no block.
    if (var.vt != (VT_ARRAY | VT_UI1)) return nullptr;
    COleVariant copy;
    copy = var;
    std::vector<BYTE> bytes;
    if (!copy.GetByteArray(bytes)) return nullptr;
    // nStart stays at the size when no signature turns up, which the check below rejects; the
    // first match wins, so any bytes before it are dropped.
    size_t nStart = bytes.size();
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 'B' && bytes[i + 1] == 'M') {
            nStart = i;
            break;
        }
    // The signature must be followed by the rest of the file header and an info header.
    if (nStart >= bytes.size() || bytes.size() - nStart < kFileHeader + sizeof(BITMAPINFOHEADER)) return nullptr;
    // With bKeepHeader the block starts at the signature, otherwise at the info header, e.g. a
    // signature at offset 78 copies from offset 92 to the end.
    const size_t nFrom = nStart + (bKeepHeader ? 0 : kFileHeader);
    const size_t nBytes = bytes.size() - nFrom;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, nBytes);
    if (!h) return nullptr;
    if (void* p = GlobalLock(h)) {
        std::memcpy(p, bytes.data() + nFrom, nBytes);
        GlobalUnlock(h);
    }
    // Only a headerless block is checked as a DIB; a failed check frees it so the caller gets null
    // and owns nothing.
    if (!bKeepHeader) {
        LONG cx = 0, cy = 0;
        DWORD nColors = 0;
        if (!GXInspectDIB(h, cx, cy, nColors)) {
            GlobalFree(h);
            return nullptr;
        }
    }
    return h;
}

// A given hBlock is drawn instead of reading the variant; bFree frees the block after drawing and
// returns null, otherwise the caller owns the returned block. A null pDC only builds or passes the
// block.
HGLOBAL DrawFieldBitmap(CDC* pDC, const VARIANT& var, const CRect& rect, UINT, UINT nAlign, const CRect* pClip,
                        HGLOBAL hBlock, BOOL bFree)
{
    if (!hBlock) hBlock = BitmapFromFieldValue(var, FALSE);
    if (!hBlock) return nullptr;
    if (pDC) {
        // The guard restores the clip region on leaving, so narrowing it to pClip does not outlast
        // this draw.
        CDCClipGuard clip(pDC);
        if (pClip) pDC->IntersectClipRect(pClip);
        DrawDIB(pDC->GetSafeHdc(), hBlock, rect, 0, nAlign);
    }
    if (bFree) {
        GlobalFree(hBlock);
        return nullptr;
    }
    return hBlock;
}

void CGXDaoBitmap::Draw(CDC* pDC, const CRect& rect, ROWCOL nRow, ROWCOL nCol, const CGXStyle& style,
                        const CGXStyle* pStandardStyle)
{
    if (!pDC) return;
    const auto* pAttr = style.HasUserAttribute(GX_IDS_UA_DAOBITMAP)
                            ? dynamic_cast<const CGXOleVarUserAttribute*>(&style.GetUserAttribute(GX_IDS_UA_DAOBITMAP))
                            : nullptr;
    const VARIANT* pVar = pAttr ? pAttr->GetVariant() : nullptr;
    if (!pVar) {
        CGXStatic::Draw(pDC, rect, nRow, nCol, style, pStandardStyle);
        return;
    }
    Draw3dBackground(pDC, rect, style);
    if (rect.Width() <= 0 || rect.Height() <= 0) return;
    const CRect inner = CGXControl::ComputeInnerRect(nRow, nCol, &rect, &style);
    UINT nAlign = 0;
    // The two masks keep horizontal and vertical alignment bits apart so both fit in one flags
    // word.
    if (style.GetIncludeHorizontalAlignment()) nAlign |= style.GetHorizontalAlignment() & 3;
    if (style.GetIncludeVerticalAlignment()) nAlign |= style.GetVerticalAlignment() & 12;
    HGLOBAL hKept = m_pGrid->GetKeptCellBitmap(nRow, nCol);
    HGLOBAL hBlock = DrawFieldBitmap(pDC, *pVar, inner, 0, nAlign, &rect, hKept, FALSE);
    // A freshly built block goes to the grid to keep and is freed here when refused; a block the
    // grid already kept is never freed here.
    if (hBlock && hBlock != hKept && !m_pGrid->OfferCellBitmap(nRow, nCol, hBlock)) GlobalFree(hBlock);
    CGXControl::Draw(pDC, rect, nRow, nCol, style, pStandardStyle);
}
