// Row heights, column widths, zoom and coordinates. Sizes are stored in thousandths of the grid's
// font unit so that they follow zoom and the printer; stored files rely on the integer order of
// the conversion (1000 div unit first).

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "grid/core/gxctrl.h"
#include "grid/core/gxgrid.h"
#include "platform/gdi/gdiobj.h"
#include "grid/core/gxlibdata.h"
#include "grid/core/gxlongop.h"
#include "grid/core/gxstate.h"
#include "platform/gdi/dcguard.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/view.h"
#include "platform/win/win.h"

namespace {

// Units when the Standard style has no font.
constexpr int kFallbackVertUnit = 15;
// MeasureFontUnits writes these two fallbacks before any early return, so they also stand when no
// memory DC can be made or GetTextMetrics fails.
constexpr int kFallbackHorzUnit = 10;
// Stored sizes are thousandths of a unit.
constexpr LONG kThousandths = 1000;
// The longest stretch whose arithmetic sum the asserts redo line by line.
[[maybe_unused]] constexpr ROWCOL kCheckedStretch = 4096;

// 1000 div unit, at least 1: a unit above 1000 (a large printer font) or of 0 would otherwise
// make reading divide by zero.
LONG StoredPerPixel(int nUnit)
{
    // A zero or negative unit is treated as 1, which gives 1000 stored per pixel, so the division
    // below never sees zero.
    if (nUnit <= 0) nUnit = 1;
    // The integer division comes first. Unit 15 gives 66, not 66.67. Unit 10 gives 100. Unit 1200
    // gives 0, which is raised to 1.
    return std::max<LONG>(kThousandths / nUnit, 1);
}

// What a font measures on the screen, by its description: every grid measures its Standard
// style's font, and the grids of a program mostly share one.
struct MeasuredUnits {
    // Vertical: line height plus external leading. Horizontal: average character width, widened by
    // half for variable pitch.
    int nVert, nHorz;
};

// The cache is shared by every grid in the process and keyed by MeasureKey. It is filled only
// after a successful measurement and never cleared here, so each zoom adds its own entry.
std::map<std::string, MeasuredUnits>& MeasuredFonts()
{
    // Never destroyed: a static grid may measure after it would be.
    static auto* s_fonts = new std::map<std::string, MeasuredUnits>;
    return *s_fonts;
}

// Every LOGFONT field goes into the key, so two fonts share measurements only when all of their
// fields match.
std::string MeasureKey(const LOGFONT& lf)
{
    std::string key = std::to_string(lf.lfHeight) + ' ' + std::to_string(lf.lfWidth) + ' ' +
                      std::to_string(lf.lfEscapement) + ' ' + std::to_string(lf.lfOrientation) + ' ' +
                      std::to_string(lf.lfWeight);
    // The byte fields are written as decimal numbers, each after a space, so neighbouring values
    // cannot run together.
    for (BYTE b : {lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet, lf.lfOutPrecision, lf.lfClipPrecision,
                   lf.lfQuality, lf.lfPitchAndFamily})
        key += ' ' + std::to_string(b);
    key += ' ';
    // At most LF_FACESIZE bytes of the face name are read, stopping at the first null.
    key.append(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    return key;
}

}  // namespace

// ---- Units ----

void CGXGridCore::MeasureFontUnits(int& nVert, int& nHorz)
{
    // Setting the fallbacks first means every return below leaves usable units: no Standard style,
    // no font in it, or a failed DC.
    nVert = kFallbackVertUnit;
    nHorz = kFallbackHorzUnit;
    const CGXStyle* pStandard = LookupStandardStyle();
    if (!pStandard || !pStandard->GetIncludeFont()) return;
    // The font is described at the current zoom, so each zoom percentage is measured and cached
    // under its own key.
    const std::string key = MeasureKey(pStandard->GetFont().GetLogFontZoomed(ZoomPercent()));
    auto& fonts = MeasuredFonts();
    if (auto it = fonts.find(key); it != fonts.end()) {
        nVert = it->second.nVert;
        nHorz = it->second.nHorz;
        return;
    }
    // The memory DC is compatible with the screen. If it cannot be made, the fallbacks stand and
    // nothing is cached, so the next call tries again.
    CDC dc;
    if (!dc.CreateCompatibleDC(nullptr)) return;
    CDCStateGuard guard(&dc);
    // The Standard font must be selected before GetTextMetrics so the metrics are its own. The
    // font it displaces is handed to the guard.
    guard.AdoptOldFont(SelectStyleFont(&dc, *pStandard));
    TEXTMETRIC tm{};
    if (dc.GetTextMetrics(&tm)) {
        // The row unit is the full line pitch, for example tmHeight 13 plus tmExternalLeading 2
        // gives 15.
        nVert = tm.tmHeight + tm.tmExternalLeading;
        nHorz = tm.tmAveCharWidth;
        // The bit set means variable pitch, whatever its name says.
        if (tm.tmPitchAndFamily & TMPF_FIXED_PITCH) nHorz = nHorz * 3 / 2;
        // Only successful measurements are cached. After a failure the fallbacks are returned and
        // the next call measures again.
        fonts[key] = MeasuredUnits{nVert, nHorz};
    }
}

void CGXGridCore::ComputeFontUnits()
{
    // While printing, the measured units are also kept as the print units.
    MeasureFontUnits(m_nVertFontUnit, m_nHorzFontUnit);
    if (m_bPrinting) {
        m_nPrintVertUnit = m_nVertFontUnit;
        m_nPrintHorzUnit = m_nHorzFontUnit;
    }
}

int CGXGridCore::VertFontUnit()
{
    // Zero marks the unit as not yet measured. OnZoomChanged resets both units to 0, so the next
    // read remeasures at the new zoom.
    if (m_nVertFontUnit == 0) ComputeFontUnits();
    return m_nVertFontUnit;
}

int CGXGridCore::HorzFontUnit()
{
    if (m_nHorzFontUnit == 0) ComputeFontUnits();
    return m_nHorzFontUnit;
}

// Pixels become stored thousandths by multiplying: at unit 15 the factor is 66, so 20 pixels store
// as 1320.
LONG CGXGridCore::PixelsToStoredHeight(int nPixels) { return LONG(nPixels) * StoredPerPixel(VertFontUnit()); }
LONG CGXGridCore::PixelsToStoredWidth(int nPixels) { return LONG(nPixels) * StoredPerPixel(HorzFontUnit()); }
// Reading divides by the same factor and truncates, so sizes follow the font. 2000 stored under
// unit 10 (factor 100) reads as 20 pixels, but under unit 15 as 2000 / 66 = 30.
int CGXGridCore::StoredToPixelsHeight(LONG nStored) { return int(nStored / StoredPerPixel(VertFontUnit())); }
int CGXGridCore::StoredToPixelsWidth(LONG nStored) { return int(nStored / StoredPerPixel(HorzFontUnit())); }

void CGXGridCore::ResetSizeCaches()
{
    // Only the cached last visible row and column are dropped. LastVisibleRow and LastVisibleCol
    // rebuild them on their next call.
    m_nCacheLastVisibleRow = GX_INVALID;
    m_nCacheLastVisibleCol = GX_INVALID;
}

// ---- Reading sizes ----

int CGXGridCore::RowHeight(ROWCOL nRow)
{
    // A missing parameter object or a hidden row gives height 0. Summing, hit testing and the view
    // walks treat such a row as taking no space.
    if (!m_pParam || IsRowHidden(nRow)) return 0;
    LONG nStored = 0;
    // A stored size wins over the default. Both pass through the stored-to-pixel conversion, so
    // both scale with the current font unit.
    const int nHeight =
        m_pParam->LookupStoredSize(TRUE, nRow, nStored) ? StoredToPixelsHeight(nStored) : DefaultRowHeight();
    return LimitToWindow(TRUE, nRow, nHeight);
}

int CGXGridCore::ColWidth(ROWCOL nCol)
{
    if (!m_pParam || IsColHidden(nCol)) return 0;
    LONG nStored = 0;
    const int nWidth =
        m_pParam->LookupStoredSize(FALSE, nCol, nStored) ? StoredToPixelsWidth(nStored) : DefaultColWidth();
    return LimitToWindow(FALSE, nCol, nWidth);
}

// A scrolled row (column) is at most what the window shows below (right of) the frozen ones.
// While printing that is the printable page, not the block of the page last printed: the
// page breaks and the printed pages must see the same sizes.
int CGXGridCore::LimitToWindow(BOOL bRows, ROWCOL n, int nSize)
{
    // The limit applies only when the axis flag is on, to lines beyond the frozen ones, in a grid
    // window that exists and is visible.
    const BOOL bLimit = bRows ? m_bLimitRowHeight : m_bLimitColWidth;
    const ROWCOL nFrozen = bRows ? FrozenRows() : FrozenCols();
    if (bLimit && n > nFrozen && m_pGridWnd && m_pGridWnd->GetSafeHwnd() && m_pGridWnd->IsWindowVisible()) {
        const CRect area = m_bPrinting ? m_rectPrintArea : GetDrawingArea();
        // SumRowHeights over the frozen rows calls back into RowHeight, but for those rows this
        // function returns the size unchanged, so there is no loop. For example, a 400-pixel area
        // with frozen rows summing 60 caps a scrolled row at 340.
        const int nLimit = bRows ? area.Height() - SumRowHeights(0, nFrozen) : area.Width() - SumColWidths(0, nFrozen);
        if (nLimit > 0 && nSize > nLimit) return nLimit;
    }
    return nSize;
}

// The default height is 0 when there is no parameter object.
int CGXGridCore::DefaultRowHeight() { return m_pParam ? StoredToPixelsHeight(m_pParam->GetDefaultHeight()) : 0; }
int CGXGridCore::DefaultColWidth() { return m_pParam ? StoredToPixelsWidth(m_pParam->GetDefaultWidth()) : 0; }

// Without the hiding feature no row or column is hidden.
BOOL CGXGridCore::IsRowHidden(ROWCOL nRow)
{
    return m_pHideCellsImp ? m_pHideCellsImp->IsRowHidden(this, nRow) : FALSE;
}

BOOL CGXGridCore::IsColHidden(ROWCOL nCol)
{
    return m_pHideCellsImp ? m_pHideCellsImp->IsColHidden(this, nCol) : FALSE;
}

// This returns FALSE when no hiding feature is installed, and nothing is hidden.
BOOL CGXGridCore::HideRows(ROWCOL nFrom, ROWCOL nTo, BOOL bHide, BOOL* ab, UINT flags, int ctCmd)
{
    return m_pHideCellsImp ? m_pHideCellsImp->HideRows(this, nFrom, nTo, bHide, ab, flags, ctCmd) : FALSE;
}

BOOL CGXGridCore::HideCols(ROWCOL nFrom, ROWCOL nTo, BOOL bHide, BOOL* ab, UINT flags, int ctCmd)
{
    return m_pHideCellsImp ? m_pHideCellsImp->HideCols(this, nFrom, nTo, bHide, ab, flags, ctCmd) : FALSE;
}

BOOL CGXGridCore::StoreHideRow(ROWCOL nRow, BOOL bHide)
{
    return m_pHideCellsImp ? m_pHideCellsImp->StoreHideRow(this, nRow, bHide) : FALSE;
}

BOOL CGXGridCore::StoreHideCol(ROWCOL nCol, BOOL bHide)
{
    return m_pHideCellsImp ? m_pHideCellsImp->StoreHideCol(this, nCol, bHide) : FALSE;
}

void CGXGridCore::FillRowHeights(ROWCOL nFrom, ROWCOL nTo, int* an)
{
    // This writes an[0] to an[nTo - nFrom] and does nothing for a null array. The break at nTo
    // stops ++n from wrapping to 0 when nTo is the largest ROWCOL.
    for (ROWCOL n = nFrom; n <= nTo && an; ++n) {
        an[n - nFrom] = RowHeight(n);
        if (n == nTo) break;
    }
}

void CGXGridCore::FillColWidths(ROWCOL nFrom, ROWCOL nTo, int* an)
{
    for (ROWCOL n = nFrom; n <= nTo && an; ++n) {
        an[n - nFrom] = ColWidth(n);
        if (n == nTo) break;
    }
}

int CGXGridCore::SumRowHeights(ROWCOL nFrom, ROWCOL nTo, int nLimit) { return SumSizes(TRUE, nFrom, nTo, nLimit); }

int CGXGridCore::SumColWidths(ROWCOL nFrom, ROWCOL nTo, int nLimit) { return SumSizes(FALSE, nFrom, nTo, nLimit); }

int CGXGridCore::SumSizes(BOOL bRows, ROWCOL nFrom, ROWCOL nTo, int nLimit)
{
    auto size = [&](ROWCOL n) { return bRows ? RowHeight(n) : ColWidth(n); };
    // The plain walk adds each line and stops once a nonzero nLimit is exceeded, so the sum may
    // pass the limit by up to one line. For example, heights 20, 20, 20 with limit 30 give 40.
    auto sumOneByOne = [&] {
        int nSum = 0;
        for (ROWCOL n = nFrom; n <= nTo; ++n) {
            nSum += size(n);
            if ((nLimit && nSum > nLimit) || n == nTo) break;
        }
        return nSum;
    };
    // A stretch beyond the frozen ones with no limit to stop at is summed as its default sizes,
    // corrected by the sizes stored and the bits hidden inside it: a span of 100,000 rows drawn
    // at row 50,000 costs what the stretch holds, not a lookup per row. The frozen part goes
    // row by row; beyond it the hiding feature answers from the parameter object's bits.
    const ROWCOL nFrozen = bRows ? FrozenRows() : FrozenCols();
    const CGXMapDWordToLong* pSizes =
        m_pParam ? (bRows ? &m_pParam->GetStoredSizes(TRUE) : &m_pParam->GetStoredSizes(FALSE)) : nullptr;
    // The fast stretch starts at the first line after the frozen ones, or at nFrom if that is
    // later. With 2 frozen rows and nFrom 0 it starts at 3.
    const ROWCOL nFast = std::max(nFrom, nFrozen + 1);
    // The shortcut is taken only with no limit, a stored-size map, a stretch longer than
    // kLongStretch, and fewer stored entries than lines in the stretch.
    if (nLimit == 0 && pSizes && nTo >= nFast && nTo - nFast >= kLongStretch &&
        ROWCOL(pSizes->GetCount()) < nTo - nFast) {
        int64_t nSum = 0;
        // Lines before nFast, which are the frozen ones inside the range, are summed one by one.
        for (ROWCOL n = nFrom; n < nFast; ++n) nSum += size(n);
        // The default passes through LimitToWindow with nFast, a scrolled line, so it gets the
        // same cap every scrolled line would.
        const int nDefault = LimitToWindow(bRows, nFast, bRows ? DefaultRowHeight() : DefaultColWidth());
        // Every line of the stretch first counts at the default. A default of 20 over rows 3 to
        // 100002 adds 20 * 100000 = 2,000,000, held in 64 bits.
        nSum += int64_t(nDefault) * (int64_t(nTo) - nFast + 1);
        for (POSITION pos = pSizes->GetStartPosition(); pos;) {
            DWORD n = 0;
            LONG v = 0;
            pSizes->GetNextAssoc(pos, n, v);
            // Each stored line swaps its default for its real size. A row stored at 50 on a
            // default of 20 adds 30; a hidden stored row adds -20.
            if (n >= nFast && n <= nTo) nSum += size(n) - nDefault;  // 0 when hidden
        }
        if (m_pHideCellsImp) {
            const CByteArray& hidden = bRows ? m_pParam->GetHiddenBits(TRUE) : m_pParam->GetHiddenBits(FALSE);
            // Each hidden line in the stretch loses its default, counted from the hidden bits
            // between nFast and nTo.
            nSum -= int64_t(nDefault) * GXCountHiddenBits(hidden, nFast, nTo);
            // A hidden line with a stored size was taken off above already.
            for (POSITION pos = pSizes->GetStartPosition(); pos;) {
                DWORD n = 0;
                LONG v = 0;
                pSizes->GetNextAssoc(pos, n, v);
                // A hidden row with a stored size got 0 - 20 in the first map walk and lost
                // another 20 above. Adding 20 back leaves the net change at -20.
                if (n >= nFast && n <= nTo && GXGetHiddenBit(hidden, n)) nSum += nDefault;
            }
        }
        // The stretch's arithmetic must agree with the stored sizes line by line; checked where
        // that stays cheap.
        assert(nTo - nFrom > kCheckedStretch || nSum == sumOneByOne());
        // The result is clamped to INT_MAX, because the 64-bit sum of a long stretch can exceed
        // int.
        return int(std::min<int64_t>(nSum, INT_MAX));
    }
    // The line-by-line walk handles a nonzero limit, a short stretch, a missing parameter object
    // and a dense map.
    return sumOneByOne();
}

// This sums by view index, not by row number. Indexes up to the frozen count are those rows; later
// ones count from the top row. The walk stops once the mapped row passes RowCount, so only
// existing rows are summed.
int CGXGridCore::ViewRowsHeightSum(ROWCOL nFrom, ROWCOL nTo, int nLimit)
{
    int nSum = 0;
    const ROWCOL nCount = RowCount();
    for (ROWCOL i = nFrom; i <= nTo; ++i) {
        const ROWCOL nRow = ViewIndexToRow(i);
        if (nRow > nCount) break;
        nSum += RowHeight(nRow);
        if ((nLimit && nSum > nLimit) || i == nTo) break;
    }
    return nSum;
}

int CGXGridCore::ViewColsWidthSum(ROWCOL nFrom, ROWCOL nTo, int nLimit)
{
    int nSum = 0;
    const ROWCOL nCount = ColCount();
    for (ROWCOL i = nFrom; i <= nTo; ++i) {
        const ROWCOL nCol = ViewIndexToCol(i);
        if (nCol > nCount) break;
        nSum += ColWidth(nCol);
        if ((nLimit && nSum > nLimit) || i == nTo) break;
    }
    return nSum;
}

// ---- Storing sizes ----

BOOL CGXGridCore::SetDefaultRowHeight(int nHeight)
{
    // Zero and negative heights are rejected. At unit 15, a 20-pixel default is stored as 1320.
    if (nHeight <= 0 || !m_pParam) return FALSE;
    m_pParam->SetDefaultHeight(PixelsToStoredHeight(nHeight));
    SetDocumentModified(TRUE);
    return TRUE;
}

BOOL CGXGridCore::SetDefaultColWidth(int nWidth)
{
    if (nWidth <= 0 || !m_pParam) return FALSE;
    m_pParam->SetDefaultWidth(PixelsToStoredWidth(nWidth));
    SetDocumentModified(TRUE);
    return TRUE;
}

BOOL CGXGridCore::StoreRowHeight(ROWCOL nRow, int nHeight)
{
    if (!m_pParam) return FALSE;
    // A negative height removes the stored size, so the row falls back to the default. A height of
    // 0 is stored as a real size of 0.
    if (nHeight < 0)
        m_pParam->RemoveStoredSize(TRUE, nRow);
    else
        m_pParam->SetStoredSize(TRUE, nRow, PixelsToStoredHeight(nHeight));
    // The document is marked modified even when the stored value does not change. The result is
    // TRUE whenever a parameter object exists.
    SetDocumentModified(TRUE);
    return TRUE;
}

BOOL CGXGridCore::StoreColWidth(ROWCOL nCol, int nWidth)
{
    if (!m_pParam) return FALSE;
    if (nWidth < 0)
        m_pParam->RemoveStoredSize(FALSE, nCol);
    else
        m_pParam->SetStoredSize(FALSE, nCol, PixelsToStoredWidth(nWidth));
    SetDocumentModified(TRUE);
    return TRUE;
}

namespace {

// The shared walk of SetRowHeights and SetColWidths.
struct SizeAxis {
    // This reads a line's current size before it is stored over, so the change notice and undo get
    // the old sizes.
    int (CGXGridCore::*size)(ROWCOL);
    BOOL (CGXGridCore::*store)(ROWCOL, int);
    // This passes the old sizes on to the redraw and the update hint.
    void (CGXGridCore::*changed)(ROWCOL, ROWCOL, int*, UINT, BOOL);
    // The command receives the old-size array released from SetSizes, which no longer frees it.
    CGXCommand* (CGXAbstractCommandFactory::*command)(ROWCOL, ROWCOL, int*);
    // Index of the status text shown during the long operation.
    int nText;
};
// SetSizes tells the two axes apart by address to choose the cell after undo or redo.
const SizeAxis kRowAxis{&CGXGridCore::RowHeight, &CGXGridCore::StoreRowHeight, &CGXGridCore::OnRowHeightsChanged,
                        &CGXAbstractCommandFactory::CreateSetRowHeightCmd, gxTextResizeRows};
const SizeAxis kColAxis{&CGXGridCore::ColWidth, &CGXGridCore::StoreColWidth, &CGXGridCore::OnColWidthsChanged,
                        &CGXAbstractCommandFactory::CreateSetColWidthCmd, gxTextResizeCols};

BOOL SetSizes(CGXGridCore& grid, const SizeAxis& axis, ROWCOL nFrom, ROWCOL nTo, int nSize, const int* anSizes,
              UINT flags, int ctCmd)
{
    // nTo 0 means a single line. Reversed bounds are swapped, so (9, 4) becomes 4 to 9.
    if (nTo == 0) nTo = nFrom;
    if (nTo < nFrom) std::swap(nFrom, nTo);
    CGXLongOperation theOp;
    theOp.SetStatusText(GXGetLibraryState().m_astrTexts[axis.nText]);
    // The count is inclusive, so 4 to 9 gives 6. An anSizes array must hold that many entries.
    const size_t nCount = size_t(nTo - nFrom) + 1;
    std::unique_ptr<int[]> old(new int[nCount]);
    BOOL bChanged = FALSE;
    for (size_t i = 0; i < nCount; ++i) {
        const ROWCOL n = nFrom + ROWCOL(i);
        old[i] = (grid.*axis.size)(n);
        // Each line takes its own anSizes entry, or nSize when there is no array. A negative value
        // removes the stored size.
        bChanged |= (grid.*axis.store)(n, anSizes ? anSizes[i] : nSize);
        theOp.ProcessMessages();
    }
    // If no store succeeded (no parameter object), there is no notice and no undo entry, and
    // unique_ptr frees the old sizes.
    if (!bChanged) return FALSE;
    // The caches are reset before the notice, so any redraw it triggers recomputes the last
    // visible line.
    grid.ResetSizeCaches();
    (grid.*axis.changed)(nFrom, nTo, old.get(), flags, TRUE);
    CGXGridParam* pParam = grid.GetParam();
    // Undo is recorded only with an undo feature, with undo enabled in the parameter object, and
    // when this call is not itself a rollback.
    if (grid.GetUndoImp() && ctCmd != gxRollback && pParam && pParam->IsEnableUndo()) {
        CGXCommand* pCmd = (grid.GetUndoImp()->*axis.command)(nFrom, nTo, old.release());
        grid.AddCommand(pCmd, ctCmd);
        // Replaying undo or redo moves the current cell to the first changed line. For rows that
        // is row nFrom in the left column; for columns, the top row in column nFrom.
        if (ctCmd == gxUndo || ctCmd == gxRedo)
            grid.GetUndoImp()->SetCurrentCellAfterCommand(&grid, &axis == &kRowAxis ? nFrom : grid.GetTopRow(),
                                                          &axis == &kRowAxis ? grid.GetLeftCol() : nFrom, FALSE);
    }
    return TRUE;
}

}  // namespace

BOOL CGXGridCore::SetRowHeights(ROWCOL nFrom, ROWCOL nTo, int nHeight, const int* an, UINT flags, int ctCmd)
{
    return SetSizes(*this, kRowAxis, nFrom, nTo, nHeight, an, flags, ctCmd);
}

BOOL CGXGridCore::SetColWidths(ROWCOL nFrom, ROWCOL nTo, int nWidth, const int* an, UINT flags, int ctCmd)
{
    return SetSizes(*this, kColAxis, nFrom, nTo, nWidth, an, flags, ctCmd);
}

void CGXGridCore::OnRowHeightsChanged(ROWCOL nFrom, ROWCOL nTo, int* anOld, UINT flags, BOOL bCreateHint)
{
    m_nCacheLastVisibleRow = GX_INVALID;
    // Only the first row of the range is tested for hiding. If it is hidden and the current row
    // lies between nFrom and nTo, the current cell is released.
    if (IsRowHidden(nFrom) && m_bHasCurrentCell && m_nCurrentRow >= nFrom && m_nCurrentRow <= nTo)
        ReleaseCurrentCell(TRUE);
    // With redraw locked nothing is painted. Otherwise the optimized-update feature may handle it;
    // if it is absent or returns FALSE, everything from row nFrom down, across all columns, is
    // redrawn.
    if (!(m_pParam && m_pParam->IsRedrawLocked())) {
        if (!m_pOptimizedUpdateImp || !m_pOptimizedUpdateImp->OnRowHeightsChanged(this, nFrom, nTo, anOld, flags))
            RedrawCells(nFrom, 0, RowCount(), ColCount(), flags);
    }
    // The hint carries the old sizes. It is sent only when requested, when hints are enabled and
    // when an update-hint feature exists.
    if (m_pUpdateHintImp && bCreateHint && m_bHintsEnabled)
        m_pUpdateHintImp->SendHint(this, gxHintRowHeights, anOld, nullptr, nFrom, nTo, flags);
}

void CGXGridCore::OnColWidthsChanged(ROWCOL nFrom, ROWCOL nTo, int* anOld, UINT flags, BOOL bCreateHint)
{
    m_nCacheLastVisibleCol = GX_INVALID;
    if (IsColHidden(nFrom) && m_bHasCurrentCell && m_nCurrentCol >= nFrom && m_nCurrentCol <= nTo)
        ReleaseCurrentCell(TRUE);
    if (!(m_pParam && m_pParam->IsRedrawLocked())) {
        if (!m_pOptimizedUpdateImp || !m_pOptimizedUpdateImp->OnColWidthsChanged(this, nFrom, nTo, anOld, flags))
            RedrawCells(0, nFrom, RowCount(), ColCount(), flags);
    }
    if (m_pUpdateHintImp && bCreateHint && m_bHintsEnabled)
        m_pUpdateHintImp->SendHint(this, gxHintColWidths, anOld, nullptr, nFrom, nTo, flags);
}

BOOL CGXGridCore::ChangeDefaultRowHeight(int nHeight, UINT flags, int ctCmd)
{
    // The old default is read in pixels before the change, for the undo command.
    const int nOld = DefaultRowHeight();
    if (!SetDefaultRowHeight(nHeight)) return FALSE;
    ResetSizeCaches();
    // Rows 0 to RowCount are reported without an old-size array, since every row without a stored
    // size changes.
    OnRowHeightsChanged(0, RowCount(), nullptr, flags, TRUE);
    // m_pParam need not be tested here, because SetDefaultRowHeight has already returned FALSE
    // without one.
    if (m_pUndoImp && ctCmd != gxRollback && m_pParam->IsEnableUndo())
        AddCommand(m_pUndoImp->CreateSetDefaultRowHeightCmd(nOld), ctCmd);
    return TRUE;
}

BOOL CGXGridCore::ChangeDefaultColWidth(int nWidth, UINT flags, int ctCmd)
{
    const int nOld = DefaultColWidth();
    if (!SetDefaultColWidth(nWidth)) return FALSE;
    ResetSizeCaches();
    OnColWidthsChanged(0, ColCount(), nullptr, flags, TRUE);
    if (m_pUndoImp && ctCmd != gxRollback && m_pParam->IsEnableUndo())
        AddCommand(m_pUndoImp->CreateSetDefaultColWidthCmd(nOld), ctCmd);
    return TRUE;
}

// ---- View indexes and positions ----

ROWCOL CGXGridCore::RowToViewIndex(ROWCOL nRow)
{
    const ROWCOL nFrozen = FrozenRows();
    if (nRow <= nFrozen) return nRow;
    // Printing keeps its own top row, separate from the window's.
    const ROWCOL nTop = m_bPrinting ? m_nPrintTopRow : m_nTopRow;
    // A scrolled row maps to its offset past the top row. With 2 frozen rows and top row 10, row
    // 13 gets index 3 + 3 = 6. A row above the top row gives 0.
    return nRow < nTop ? 0 : nFrozen + 1 + (nRow - nTop);
}

ROWCOL CGXGridCore::ColToViewIndex(ROWCOL nCol)
{
    const ROWCOL nFrozen = FrozenCols();
    if (nCol <= nFrozen) return nCol;
    const ROWCOL nLeft = m_bPrinting ? m_nPrintLeftCol : m_nLeftCol;
    return nCol < nLeft ? 0 : nFrozen + 1 + (nCol - nLeft);
}

ROWCOL CGXGridCore::ViewIndexToRow(ROWCOL nIndex)
{
    const ROWCOL nFrozen = FrozenRows();
    if (nIndex <= nFrozen) return nIndex;
    assert(m_bPrinting || m_nTopRow > nFrozen);  // the top row lies below the frozen rows
    // This is the inverse of RowToViewIndex: index 6 with 2 frozen rows and top row 10 gives 10 +
    // (6 - 3) = 13.
    return (m_bPrinting ? m_nPrintTopRow : m_nTopRow) + (nIndex - nFrozen - 1);
}

ROWCOL CGXGridCore::ViewIndexToCol(ROWCOL nIndex)
{
    const ROWCOL nFrozen = FrozenCols();
    if (nIndex <= nFrozen) return nIndex;
    assert(m_bPrinting || m_nLeftCol > nFrozen);
    return (m_bPrinting ? m_nPrintLeftCol : m_nLeftCol) + (nIndex - nFrozen - 1);
}

ROWCOL CGXGridCore::ViewRowAtY(int y, int* pTop)
{
    const CRect area = GetDrawingArea();
    const ROWCOL nCount = RowCount();
    int nTop = area.top;
    // The walk goes down the drawing area from view index 0 and returns the index, not the row,
    // plus that row's top. For example, with area top 0 and heights 20 and 20, y 25 gives index 1
    // and top 20. Running past the last row or the area's bottom gives GX_INVALID.
    for (ROWCOL i = 0;; ++i) {
        const ROWCOL nRow = ViewIndexToRow(i);
        if (nRow > nCount || nTop > area.bottom) return GX_INVALID;
        const int h = RowHeight(nRow);
        // A hidden row has height 0 and can never contain y, so the walk passes over it. Only the
        // lower edge is tested, so a y above the area lands in index 0.
        if (y < nTop + h) {
            if (pTop) *pTop = nTop;
            return i;
        }
        nTop += h;
    }
}

ROWCOL CGXGridCore::ViewColAtX(int x, int* pLeft)
{
    const CRect area = GetDrawingArea();
    const ROWCOL nCount = ColCount();
    int nLeft = area.left;
    for (ROWCOL i = 0;; ++i) {
        const ROWCOL nCol = ViewIndexToCol(i);
        if (nCol > nCount || nLeft > area.right) return GX_INVALID;
        const int w = ColWidth(nCol);
        if (x < nLeft + w) {
            if (pLeft) *pLeft = nLeft;
            return i;
        }
        nLeft += w;
    }
}

int CGXGridCore::RowTopY(ROWCOL nRow)
{
    const ROWCOL nIndex = RowToViewIndex(nRow);
    const int nTop = GetDrawingArea().top;
    // Index 0, meaning row 0 or a row scrolled above the top, sits at the area's top. Any other
    // row is placed below the heights of all indexes before it.
    return nIndex == 0 ? nTop : nTop + ViewRowsHeightSum(0, nIndex - 1);
}

int CGXGridCore::ColLeftX(ROWCOL nCol)
{
    const ROWCOL nIndex = ColToViewIndex(nCol);
    const int nLeft = GetDrawingArea().left;
    return nIndex == 0 ? nLeft : nLeft + ViewColsWidthSum(0, nIndex - 1);
}

ROWCOL CGXGridCore::LastRowInRectEx(const CRect& rect, BOOL& bLastRowVisible)
{
    const ROWCOL nCount = RowCount();
    int y = GetDrawingArea().top;
    ROWCOL nLast = 0;
    bLastRowVisible = FALSE;
    // The walk counts from the area's top, not rect.top, and returns the first row whose bottom
    // reaches rect.bottom, so a partly shown row counts. If the rows run out first, the flag is
    // set and RowCount is returned.
    for (ROWCOL i = 0;; ++i) {
        const ROWCOL nRow = ViewIndexToRow(i);
        if (nRow > nCount) {
            bLastRowVisible = TRUE;
            return nCount;
        }
        nLast = nRow;
        y += RowHeight(nRow);
        if (y >= rect.bottom) return nLast;
    }
}

ROWCOL CGXGridCore::LastColInRectEx(const CRect& rect, BOOL& bLastColVisible)
{
    const ROWCOL nCount = ColCount();
    int x = GetDrawingArea().left;
    ROWCOL nLast = 0;
    bLastColVisible = FALSE;
    for (ROWCOL i = 0;; ++i) {
        const ROWCOL nCol = ViewIndexToCol(i);
        if (nCol > nCount) {
            bLastColVisible = TRUE;
            return nCount;
        }
        nLast = nCol;
        x += ColWidth(nCol);
        if (x >= rect.right) return nLast;
    }
}

ROWCOL CGXGridCore::LastRowInRect(const CRect& rect)
{
    BOOL b = FALSE;
    return LastRowInRectEx(rect, b);
}

ROWCOL CGXGridCore::LastColInRect(const CRect& rect)
{
    BOOL b = FALSE;
    return LastColInRectEx(rect, b);
}

void CGXGridCore::LastCellInRect(const CRect& rect, ROWCOL& nRow, ROWCOL& nCol)
{
    nRow = LastRowInRect(rect);
    nCol = LastColInRect(rect);
}

ROWCOL CGXGridCore::LastVisibleRow()
{
    // This is computed once per reset. ResetSizeCaches, the change notices and OnZoomChanged set
    // it back to GX_INVALID.
    if (m_nCacheLastVisibleRow == GX_INVALID) m_nCacheLastVisibleRow = LastRowInRect(GetDrawingArea());
    return m_nCacheLastVisibleRow;
}

ROWCOL CGXGridCore::LastVisibleCol()
{
    if (m_nCacheLastVisibleCol == GX_INVALID) m_nCacheLastVisibleCol = LastColInRect(GetDrawingArea());
    return m_nCacheLastVisibleCol;
}

CRect CGXGridCore::RangeToRect(const CGXCellRange& rangeIn, BOOL bWide)
{
    CGXCellRange range = rangeIn;
    // Bounds are normalized first, so a range given bottom-up maps to the same rectangle.
    if (range.top > range.bottom) std::swap(range.top, range.bottom);
    if (range.left > range.right) std::swap(range.left, range.right);
    const ROWCOL nFrozenRows = FrozenRows(), nFrozenCols = FrozenCols();
    const ROWCOL nTop = m_bPrinting ? m_nPrintTopRow : m_nTopRow;
    const ROWCOL nLeft = m_bPrinting ? m_nPrintLeftCol : m_nLeftCol;
    // A range lying wholly between the frozen lines and the top row or left column is scrolled
    // away and has no rectangle.
    if ((range.right > nFrozenCols && range.right < nLeft && range.left > nFrozenCols) ||
        (range.bottom > nFrozenRows && range.bottom < nTop && range.top > nFrozenRows))
        return CRect();
    // On screen, a range starting past the last visible scrolled row or column is empty too. This
    // test is skipped while printing.
    if (!m_bPrinting && ((range.top > LastVisibleRow() && range.top > nFrozenRows) ||
                         (range.left > LastVisibleCol() && range.left > nFrozenCols)))
        return CRect();

    const CRect area = GetDrawingArea();
    // bWide lets the walks run to twice the area's height and width, so a range reaching past the
    // bottom or right edge still gets its far sides.
    const int nMaxY = area.top + (bWide ? 2 : 1) * area.Height();
    const int nMaxX = area.left + (bWide ? 2 : 1) * area.Width();
    CRect rect(area.left, area.top, area.left, area.top);
    // Rows: frozen ones first, then from the top row.
    int y = area.top;
    bool bTopSet = false;
    for (ROWCOL i = 0; y <= nMaxY; ++i) {
        const ROWCOL nRow = ViewIndexToRow(i);
        if (nRow > range.bottom || nRow > RowCount()) break;
        const int h = RowHeight(nRow);
        // The first row at or after range.top sets the top edge; every row up to range.bottom
        // extends the bottom edge.
        if (nRow >= range.top && !bTopSet) {
            rect.top = y;
            bTopSet = true;
        }
        y += h;
        if (nRow >= range.top) rect.bottom = y;
        // A range that starts among scrolled-away rows and continues into view gets its top at the
        // end of the frozen rows. With frozen rows summing 40 from area top 0, the top is 40.
        if (i == nFrozenRows && range.top > nFrozenRows && range.top < nTop && !bTopSet) {
            rect.top = y;
            bTopSet = true;
        }
    }
    int x = area.left;
    bool bLeftSet = false;
    for (ROWCOL i = 0; x <= nMaxX; ++i) {
        const ROWCOL nCol = ViewIndexToCol(i);
        if (nCol > range.right || nCol > ColCount()) break;
        const int w = ColWidth(nCol);
        if (nCol >= range.left && !bLeftSet) {
            rect.left = x;
            bLeftSet = true;
        }
        x += w;
        if (nCol >= range.left) rect.right = x;
        if (i == nFrozenCols && range.left > nFrozenCols && range.left < nLeft && !bLeftSet) {
            rect.left = x;
            bLeftSet = true;
        }
    }
    // If no row or no column of the range was reached within the walk, the result is an empty
    // rectangle.
    if (!bTopSet || !bLeftSet) return CRect();
    return rect;
}

CRect CGXGridCore::CellToRect(ROWCOL nRow, ROWCOL nCol)
{
    CGXCellRange range(nRow, nCol);
    CGXCellRange covered;
    // A cell inside a covered block maps to the whole block's rectangle.
    if (GetCoveredCellsRowCol(nRow, nCol, covered)) range = covered;
    return RangeToRect(range);
}

CRect CGXGridCore::CoveredRangeToRect(ROWCOL nTop, ROWCOL nLeft, ROWCOL nBottom, ROWCOL nRight)
{
    CGXCellRange range(nTop, nLeft, nBottom, nRight);
    CGXCellRange covered;
    // Each corner is widened by its covered block, so a range that cuts a covered cell grows to
    // hold it whole.
    if (GetCoveredCellsRowCol(nTop, nLeft, covered)) range.UnionOf(range, covered);
    if (GetCoveredCellsRowCol(nBottom, nRight, covered)) range.UnionOf(range, covered);
    return RangeToRect(range);
}

CRect CGXGridCore::SpannedRangeToRect(const CGXCellRange& rangeIn)
{
    CGXCellRange range = rangeIn;
    CGXCellRange span;
    // Float spans are applied before merge spans, each at the top-left and then the bottom-right
    // corner of the range as it has grown so far. Covered blocks are added last, by
    // CoveredRangeToRect.
    for (auto spanOf : {&CGXGridCore::FloatSpanOfCell, &CGXGridCore::MergeSpanOfCell}) {
        if ((this->*spanOf)(range.top, range.left, span)) range.UnionOf(range, span);
        if ((this->*spanOf)(range.bottom, range.right, span)) range.UnionOf(range, span);
    }
    return CoveredRangeToRect(range.top, range.left, range.bottom, range.right);
}

CRect CGXGridCore::SpannedCellToRect(ROWCOL nRow, ROWCOL nCol) { return SpannedRangeToRect(CGXCellRange(nRow, nCol)); }

int CGXGridCore::AreaBelowRow(ROWCOL nRow)
{
    const CRect area = GetDrawingArea();
    // Row 0 stands for the header rows. The result is never negative: area bottom 400 with y at
    // 420 gives 0.
    const int y = nRow == 0 ? area.top + SumRowHeights(0, HeaderRows()) : RowTopY(nRow) + RowHeight(nRow);
    return std::max(0, area.bottom - y);
}

int CGXGridCore::AreaRightOfCol(ROWCOL nCol)
{
    const CRect area = GetDrawingArea();
    const int x = nCol == 0 ? area.left + SumColWidths(0, HeaderCols()) : ColLeftX(nCol) + ColWidth(nCol);
    return std::max(0, area.right - x);
}

// ---- Hit tests ----

int CGXGridCore::HitTest(CPoint pt, ROWCOL* pnRow, ROWCOL* pnCol, CRect* pRectHit)
{
    constexpr int kBorder = kHitMargin / 2;    // a border is hit this near
    constexpr int kNearEdge = kHitMargin / 4;  // nearer than this, even a hidden neighbour counts
    // Negative points are clamped to 0 before any test.
    pt.x = std::max<LONG>(pt.x, 0);
    pt.y = std::max<LONG>(pt.y, 0);
    const CRect area = GetDrawingArea();
    // Without a hit, the row and column answered are one past the last, for example 51 and 27 for
    // 50 rows and 26 columns.
    ROWCOL nRow = RowCount() + 1, nCol = ColCount() + 1;
    // Every return goes through answer, so the out-parameters receive nRow and nCol as they stand
    // at that moment.
    auto answer = [&](int nHit) {
        if (pnRow) *pnRow = nRow;
        if (pnCol) *pnCol = nCol;
        return nHit;
    };
    if (!area.PtInRect(pt)) return answer(GX_NOHIT);

    int nTop = 0, nLeft = 0;
    const ROWCOL vRow = ViewRowAtY(pt.y, &nTop);
    const ROWCOL vCol = ViewColAtX(pt.x, &nLeft);
    const bool bRow = vRow != GX_INVALID, bCol = vCol != GX_INVALID;
    if (bRow) nRow = ViewIndexToRow(vRow);
    if (bCol) nCol = ViewIndexToCol(vCol);
    CRect rect;
    if (bRow && bCol) {
        rect.SetRect(nLeft, nTop, nLeft + ColWidth(nCol), nTop + RowHeight(nRow));
        if (pRectHit) *pRectHit = rect;
    }

    const WORD kResizeMask = GX_TRACK_INDIVIDUAL | GX_TRACK_EXTHITTEST;
    const ROWCOL nHeaderRows = HeaderRows(), nHeaderCols = HeaderCols();
    // Column borders can be hit only with individual or extended tracking. They also need a header
    // row, unless GX_TRACK_ALL extends them to every row.
    const BOOL bColBorders = m_pParam && m_pParam->TestColResizeFlags(kResizeMask) &&
                             ((bRow && nRow <= nHeaderRows) || m_pParam->TestColResizeFlags(GX_TRACK_ALL));
    const BOOL bRowBorders = m_pParam && m_pParam->TestRowResizeFlags(kResizeMask) &&
                             ((bCol && nCol <= nHeaderCols) || m_pParam->TestRowResizeFlags(GX_TRACK_ALL));

    if (bColBorders && bCol) {
        const int nRight = nLeft + ColWidth(nCol);
        const BOOL bHeaderLocked = m_pParam->TestColResizeFlags(GX_TRACK_NOTHEADER);
        // Within kBorder of the right edge is the cell's own border, unless header columns are
        // locked and this column is one of them.
        if (nRight - pt.x <= kBorder && !(bHeaderLocked && nCol <= nHeaderCols)) return answer(GX_VERTLINE);
        // Near the left edge, the border belongs to the previous column in view. Very near
        // (kNearEdge), or when that column is visible, the nearest visible column to the left is
        // answered. Otherwise the hidden column itself is reported as GX_VERTHIDDEN.
        if (pt.x - nLeft <= kBorder && vCol > 0) {
            ROWCOL nPrev = ViewIndexToCol(vCol - 1);
            if (pt.x - nLeft <= kNearEdge || ColWidth(nPrev) > 0) {
                while (nPrev > 0 && ColWidth(nPrev) == 0) --nPrev;
                // If the column found is a locked header, nothing is answered here and the row
                // borders are tested next.
                if (!(bHeaderLocked && nPrev <= nHeaderCols)) {
                    nCol = nPrev;
                    return answer(GX_VERTLINE);
                }
            } else {
                nCol = nPrev;
                return answer(GX_VERTHIDDEN);
            }
        }
    }
    if (bRowBorders && bRow) {
        const int nBottom = nTop + RowHeight(nRow);
        const BOOL bHeaderLocked = m_pParam->TestRowResizeFlags(GX_TRACK_NOTHEADER);
        if (nBottom - pt.y <= kBorder && !(bHeaderLocked && nRow <= nHeaderRows)) return answer(GX_HORZLINE);
        if (pt.y - nTop <= kBorder && vRow > 0) {
            ROWCOL nPrev = ViewIndexToRow(vRow - 1);
            if (pt.y - nTop <= kNearEdge || RowHeight(nPrev) > 0) {
                while (nPrev > 0 && RowHeight(nPrev) == 0) --nPrev;
                if (!(bHeaderLocked && nPrev <= nHeaderRows)) {
                    nRow = nPrev;
                    return answer(GX_HORZLINE);
                }
            } else {
                nRow = nPrev;
                return answer(GX_HORZHIDDEN);
            }
        }
    }
    // A point that is outside any row or column and not on a border is no hit.
    if (!bRow || !bCol) return answer(GX_NOHIT);
    if (const int nFrame = HitTestFrame(nRow, nCol, pt, rect)) return answer(nFrame);
    // A cell is a line beyond the headers on both axes; anything else is a header hit.
    return answer(nRow > nHeaderRows && nCol > nHeaderCols ? GX_CELLHIT : GX_HEADERHIT);
}

int CGXGridCore::HitTestFrame(ROWCOL nRow, ROWCOL nCol, CPoint pt, const CRect& rect)
{
    constexpr int kEdge = kHitMargin / 2;
    // Frame hits exist only with drag-and-drop or fill enabled.
    if (!m_pParam || (!m_bDragDropOption && !m_pParam->GetFillFlags())) return GX_NOHIT;
    const CGXRangeList& sel = m_pParam->GetSelection();
    // A selection of the whole table limits frame hits to the edges of the corner cell (0, 0).
    for (POSITION pos = sel.GetHeadPosition(); pos;)
        if (sel.GetNextRange(pos)->IsTable()) {
            const bool bCorner = nRow == 0 && nCol == 0 && (pt.x - rect.left <= kEdge || pt.y - rect.top <= kEdge);
            return bCorner ? GX_SELEDGEHIT : GX_NOHIT;
        }

    CGXCellRange range;
    // The frame is that of the selected range containing the cell. With no selection it is the
    // current cell's, widened to its covered block.
    if (POSITION pos = sel.FindRangeContaining(nRow, nCol)) {
        range = *sel.GetRange(pos);
    } else if (sel.IsEmpty() && m_bHasCurrentCell) {
        range.SetCells(m_nCurrentRow, m_nCurrentCol, m_nCurrentRow, m_nCurrentCol);
        CGXCellRange covered;
        if (GetCoveredCellsRowCol(m_nCurrentRow, m_nCurrentCol, covered)) range = covered;
        if (!range.IsCellInRange(nRow, nCol)) return GX_NOHIT;
    } else {
        return GX_NOHIT;
    }
    const bool bRows = range.IsRows(), bCols = range.IsCols();
    // Row ranges have no left or right frame, and column ranges no top or bottom frame. A side
    // counts only in the cell on that side of the range.
    const bool bOnFrame = (!bRows && pt.x - rect.left <= kEdge && range.left == nCol) ||
                          (!bRows && rect.right - pt.x <= kEdge && range.right == nCol) ||
                          (!bCols && pt.y - rect.top <= kEdge && range.top == nRow) ||
                          (!bCols && rect.bottom - pt.y <= kEdge && range.bottom == nRow);
    if (!bOnFrame) return GX_NOHIT;
    // With fill enabled, the bottom-right corner of that edge cell is the fill handle.
    if (m_pParam->GetFillFlags() && rect.right - pt.x <= kEdge && rect.bottom - pt.y <= kEdge) return GX_FILLHANDLEHIT;
    return GX_SELEDGEHIT;
}

// ---- User resizing (the feature's) ----

BOOL CGXGridCore::OnStartTracking(ROWCOL nRow, ROWCOL nCol, int nMode, CPoint)
{
    // Tracking is delegated to the user-resize feature. Without it, every tracking call returns
    // FALSE and does nothing.
    return m_pUserResizeCellsImp ? m_pUserResizeCellsImp->StartResize(this, nRow, nCol, nMode) : FALSE;
}

BOOL CGXGridCore::OnMoveTracking(ROWCOL nRow, ROWCOL nCol, int, CPoint size)
{
    if (!m_pUserResizeCellsImp) return FALSE;
    m_pUserResizeCellsImp->MoveResize(this, nRow, nCol, size);
    return TRUE;
}

BOOL CGXGridCore::OnEndTracking(ROWCOL nRow, ROWCOL nCol, int, CPoint size)
{
    if (!m_pUserResizeCellsImp) return FALSE;
    m_pUserResizeCellsImp->EndResize(this, nRow, nCol, size);
    return TRUE;
}

void CGXGridCore::OnCancelTracking()
{
    if (m_pUserResizeCellsImp) m_pUserResizeCellsImp->CancelResize(this);
}

// By default every row and column may be resized, to any size.
BOOL CGXGridCore::CanResizeRow(ROWCOL) { return TRUE; }
BOOL CGXGridCore::CanResizeCol(ROWCOL) { return TRUE; }
BOOL CGXGridCore::AcceptRowHeight(ROWCOL, int) { return TRUE; }
BOOL CGXGridCore::AcceptColWidth(ROWCOL, int) { return TRUE; }

// ---- Zoom and read-only ----

int CGXGridCore::ZoomPercent()
{
    // Printing, printer look and zoom lock force 100 percent, so units are then measured unzoomed.
    if (m_bPrinting || (m_pParam && (m_pParam->IsPrinterLook() || m_pParam->IsZoomLocked()))) return 100;
    return m_nZoom;
}

BOOL CGXGridCore::StoreZoom(int nZoom, BOOL bCreateHint)
{
    // This only stores the zoom, also copying it into the print zoom. Units and redraw are left to
    // OnZoomChanged.
    m_nZoom = nZoom;
    if (CGXProperties* pProps = GetProperties()) pProps->m_nZoomPrint = DWORD(nZoom);
    if (m_pUpdateHintImp && bCreateHint && m_bHintsEnabled)
        m_pUpdateHintImp->SendHint(this, gxHintZoom, nullptr, nullptr, DWORD(nZoom));
    return TRUE;
}

void CGXGridCore::SetZoom(int nZoom, UINT flags)
{
    // Zero or negative zoom is ignored.
    if (nZoom <= 0) return;
    const int nOld = m_nZoom;
    StoreZoom(nZoom, TRUE);
    OnZoomChanged(nOld, flags);
}

void CGXGridCore::OnZoomChanged(int nOldZoom, UINT flags)
{
    FreeGdiCache();
    FreeFontCache();
    // Cached GDI objects and fonts are freed and both units set to 0, so the next unit read
    // remeasures at the new zoom.
    m_nVertFontUnit = m_nHorzFontUnit = 0;
    ResetSizeCaches();
    // The grid is redrawn only if the zoom really changed and redraw is not locked.
    if (nOldZoom != m_nZoom && !(m_pParam && m_pParam->IsRedrawLocked())) Redraw(flags, FALSE);
}

BOOL CGXGridCore::IsReadOnly() { return m_pParam && m_pParam->IsReadOnly(); }

BOOL CGXGridCore::StoreReadOnly(BOOL bReadOnly)
{
    // This returns TRUE even without a parameter object, where nothing is stored and IsReadOnly
    // stays FALSE.
    if (m_pParam) m_pParam->SetReadOnly(bReadOnly);
    return TRUE;
}

void CGXGridCore::SetReadOnly(BOOL bReadOnly)
{
    const BOOL bOld = IsReadOnly();
    StoreReadOnly(bReadOnly);
    OnReadOnlyChanged(bOld, TRUE);
}

void CGXGridCore::OnReadOnlyChanged(BOOL bOldReadOnly, BOOL bCreateHint)
{
    FreeGdiCache();
    CGXControl* pControl = m_bHasCurrentCell ? CurrentCellControl() : nullptr;
    // An active control on the current cell is released and set up again for the same cell under
    // the new state.
    if (pControl && pControl->IsActive()) {
        pControl->ReleaseCell();
        pControl->InitForCell(m_nCurrentRow, m_nCurrentCol);
    }
    if (m_pUpdateHintImp && bCreateHint && m_bHintsEnabled)
        m_pUpdateHintImp->SendHint(this, gxHintReadOnly, nullptr, nullptr, DWORD(bOldReadOnly));
}

// ---- Device mapping ----

void CGXGridCore::PrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    if (!pDC) return;
    // The display's pixels per inch are read once, from an information context, and kept for every
    // later call.
    static const CSize displayPerInch = [] {
        CDC ic;
        ic.CreateIC("DISPLAY", nullptr, nullptr, nullptr);
        return CSize(ic.GetDeviceCaps(LOGPIXELSX), ic.GetDeviceCaps(LOGPIXELSY));
    }();
    // This applies only with pInfo. The window extent is the display's pixels per inch and the
    // viewport is the device's, so at 600 dpi, 96 logical units span 600 printer pixels.
    if (pInfo) {
        pDC->SetMapMode(MM_ANISOTROPIC);
        pDC->SetWindowExt(displayPerInch.cx, displayPerInch.cy);
        pDC->SetViewportExt(pDC->GetDeviceCaps(LOGPIXELSX), pDC->GetDeviceCaps(LOGPIXELSY));
    }
    OnGridPrepareDC(pDC, pInfo);
}
