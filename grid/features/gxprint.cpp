// Printing a grid in pages, with the page header and footer.

#include "grid/features/gxprint.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>

#include "grid/core/gxgrid.h"
#include "grid/core/gxparam.h"
#include "grid/core/gxstate.h"
#include "grid/core/gxstymap.h"
#include "platform/base/textcase.h"
#include "platform/gdi/dcguard.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/document.h"
#include "platform/ui/view.h"
#include "platform/ui/winapp.h"
#include "platform/win/win.h"

namespace {

// Header and footer: three parts (left, centre, right) of up to ten lines each, inset from the
// page's edges.
constexpr ROWCOL kNone = ROWCOL(-1);
// Header and footer text is read from rows 1–10 and columns 1–3 of their cell stores.
constexpr ROWCOL kHeaderLines = 10;
constexpr ROWCOL kHeaderParts = 3;
// Given in the DC's units and applied to both sides of each line.
constexpr int kHeaderInset = 8;
// The frame's lines are this thick and reach this far beyond the corners.
constexpr int kFrameWidth = 2;
constexpr int kFrameOverhang = 1;
// Rows and columns a page asks the grid to have ready, in page heights and page widths: a page
// row spans every column page, so more widths than heights.
constexpr int kRowsAhead = 2;
// PrintPage asks for block.top plus 2 page heights of default rows. Example: a 1000-unit page and
// 20-unit default rows ask for 100 rows beyond block.top, and for columns 4 page widths beyond
// block.left.
constexpr int kColsAhead = 4;
// "$D" without an argument: the locale's date and time.
constexpr const char* kDefaultDateFormat = "%c";
// If the formatted date does not fit, strftime returns 0 and the date prints as empty text.
constexpr size_t kDateBuffer = 256;

CSize DisplayPixelsPerInch()
{
    // Measured once from a display information context; C++ makes this static's initialisation
    // happen only once.
    static const CSize perInch = [] {
        CDC ic;
        ic.CreateIC("DISPLAY", nullptr, nullptr, nullptr);
        return CSize(ic.GetDeviceCaps(LOGPIXELSX), ic.GetDeviceCaps(LOGPIXELSY));
    }();
    return perInch;
}

// Sum of the sizes of [nFrom, nTo]; empty when nTo < nFrom.
int SumSizes(const std::function<int(ROWCOL)>& size, ROWCOL nFrom, ROWCOL nTo)
{
    int sum = 0;
    // The kNone test stops the loop before ROWCOL wraps when nTo is the largest value. Example:
    // nFrom 0, nTo 2 sums the header plus two rows.
    for (ROWCOL n = nFrom; n <= nTo && n != kNone; ++n) sum += size(n);
    return sum;
}

// A break list from a stored file holds anything: each entry a start of its own, in order.
ROWCOL NextBreak(const CDWordArray* pBreaks, INT_PTR& i, ROWCOL nAfter)
{
    // `i` persists between calls, so a caller asking with rising `nAfter` scans the list once. The
    // result is the first entry above `nAfter`, or kNone when the list is exhausted.
    if (!pBreaks) return kNone;
    while (i < pBreaks->GetSize() && ROWCOL(pBreaks->GetAt(i)) <= nAfter) ++i;
    return i < pBreaks->GetSize() ? ROWCOL(pBreaks->GetAt(i)) : kNone;
}

// The manual row (column) breaks of the properties, or none.
const CDWordArray* ManualBreaks(const CGXProperties* pProps, BOOL bRows)
{
    if (!pProps) return nullptr;
    // Row breaks come from m_awArray2 and column breaks from m_awArray1.
    const CDWordArray& breaks = bRows ? pProps->m_awArray2 : pProps->m_awArray1;
    // An empty list counts as none, so callers test only the pointer.
    return breaks.GetSize() ? &breaks : nullptr;
}

UINT PageOf(const std::vector<ROWCOL>& starts, ROWCOL n)
{
    // Fewer than two starts means there are no pages, so page 0 is reported.
    if (starts.size() < 2) return 0;
    // The last entry is the end sentinel and is left out of the search. Example: starts
    // {5,20,40,61}; n 25 gives page 1, n 3 gives page 0, and n 70 gives page 2.
    auto it = std::upper_bound(starts.begin(), starts.end() - 1, n);
    return it == starts.begin() ? 0 : UINT(it - starts.begin() - 1);
}

CString FormatNumber(long n)
{
    CString s;
    s.Format("%ld", n);
    return s;
}

}  // namespace

// ---- Pagination ----

CRect GXPrintFrameRect(const CRect& block, BOOL bNearSideLines)
{
    // Near-side lines leave the block's last pixel row and column without a line: the frame takes their place.
    CRect frame = block;
    if (bNearSideLines) {
        frame.right -= 1;
        frame.bottom -= 1;
    }
    return frame;
}

namespace {

// Draws four solid black bars outside `r`. The horizontal bars reach kFrameOverhang past each
// side. Example: r (10,10,110,60) gets a top bar spanning x 9–111 and y 8–10.
void DrawFrame(CDC* pDC, const CRect& r)
{
    const COLORREF black = RGB(0, 0, 0);
    const int w = kFrameWidth, o = kFrameOverhang;
    pDC->FillSolidRect(r.left - o, r.top - w, r.Width() + 2 * o, w, black);
    pDC->FillSolidRect(r.left - o, r.bottom, r.Width() + 2 * o, w, black);
    pDC->FillSolidRect(r.left - w, r.top - o, w, r.Height() + 2 * o, black);
    pDC->FillSolidRect(r.right, r.top - o, w, r.Height() + 2 * o, black);
}

}  // namespace

// Appends each page's first item along one axis, then nLast+1 as an end sentinel. Each page takes
// items while their total fits `nAvail`, unless a manual break cuts it earlier. Example: items of
// size 30, nAvail 100, range 1–7 gives starts {1,4,7,8}; a break at 3 makes the first page end
// after item 2.
void GXPaginate(ROWCOL nFirst, ROWCOL nLast, int nAvail, const std::function<int(ROWCOL)>& size,
                const CDWordArray* pBreaks, std::vector<ROWCOL>& starts)
{
    // ExtendPages calls this with the last existing start as `nFirst`; the check keeps that start
    // from being added twice.
    if (starts.empty() || starts.back() != nFirst) starts.push_back(nFirst);
    INT_PTR iBreak = 0;
    for (ROWCOL nStart = nFirst; nStart <= nLast;) {
        int used = 0;
        ROWCOL n = nStart;
        for (; n <= nLast; ++n) {
            const int nSize = size(n);
            if (used + nSize > nAvail) break;
            used += nSize;
        }
        // This guarantees progress even when `nAvail` is zero or negative.
        n = std::max(n, nStart + 1);  // an item wider than the page still gets a page
        const ROWCOL nBreak = NextBreak(pBreaks, iBreak, nStart);
        if (nBreak < n) {
            n = nBreak;
            // Marks this break as used so the next search starts past it.
            ++iBreak;
        }
        // Reaching past `nLast` means this page runs to the end; the sentinel is added after the
        // loop.
        if (n > nLast) break;
        starts.push_back(n);
        nStart = n;
    }
    starts.push_back(nLast + 1);
}

// Converts the device's printable area from device pixels to display pixels. Example: 4800 pixels
// at 600 dpi on a 96 dpi display gives 768. A null DC gives an empty rectangle.
CRect GXPrintPageRect(CDC* pDC)
{
    if (!pDC) return CRect();
    const CSize display = DisplayPixelsPerInch();
    // Clamping to 1 keeps MulDiv from dividing by zero.
    const int dpiX = std::max(1, pDC->GetDeviceCaps(LOGPIXELSX));
    const int dpiY = std::max(1, pDC->GetDeviceCaps(LOGPIXELSY));
    return CRect(0, 0, MulDiv(pDC->GetDeviceCaps(HORZRES), display.cx, dpiX),
                 MulDiv(pDC->GetDeviceCaps(VERTRES), display.cy, dpiY));
}

UINT CGXGridPrintImp::GetPageCount() const
{
    // Each vector ends with one sentinel, so an axis has size−1 pages.
    if (m_rowStarts.size() < 2 || m_colStarts.size() < 2) return 0;
    return UINT((m_rowStarts.size() - 1) * (m_colStarts.size() - 1));
}

// `nPage` is 1-based. A nonzero page order numbers pages down the rows first. Example: 3 row pages
// by 2 column pages with nPage 5 gives row page 1, column page 1 down first, or row page 2, column
// page 0 across first.
BOOL CGXGridPrintImp::GetPageBlock(const CGXGridCore* pGrid, UINT nPage, CGXCellRange& block) const
{
    const UINT nCount = GetPageCount();
    if (nPage == 0 || nPage > nCount) return FALSE;
    const UINT nColPages = UINT(m_colStarts.size() - 1), nRowPages = UINT(m_rowStarts.size() - 1);
    const CGXProperties* pProps = pGrid->GetProperties();
    const BOOL bDownFirst = pProps && pProps->m_nPageOrder;
    const UINT nRowPage = bDownFirst ? (nPage - 1) % nRowPages : (nPage - 1) / nColPages;
    const UINT nColPage = bDownFirst ? (nPage - 1) / nRowPages : (nPage - 1) % nColPages;
    block.SetCells(m_rowStarts[nRowPage], m_colStarts[nColPage], m_rowStarts[nRowPage + 1] - 1,
                   m_colStarts[nColPage + 1] - 1);
    return TRUE;
}

void CGXGridPrintImp::Paginate(CGXGridCore* pGrid, const CRect& page)
{
    m_rowStarts.clear();
    m_colStarts.clear();
    const ROWCOL nRows = pGrid->RowCount(), nCols = pGrid->ColCount();
    const ROWCOL nFrozenRows = pGrid->FrozenRows(), nFrozenCols = pGrid->FrozenCols();
    auto rowHeight = [pGrid](ROWCOL n) { return pGrid->RowHeight(n); };
    auto colWidth = [pGrid](ROWCOL n) { return pGrid->ColWidth(n); };
    // The frozen rows and columns (headers included) print on every page.
    const int nAvailY = page.Height() - SumSizes(rowHeight, 0, nFrozenRows);
    const int nAvailX = page.Width() - SumSizes(colWidth, 0, nFrozenCols);
    // The screen's top-left is used to choose the single page for an empty selection, and the
    // preview's opening page otherwise.
    const ROWCOL nScreenTop = pGrid->GetTopRow(), nScreenLeft = pGrid->GetLeftCol();

    CGXGridParam* pParam = pGrid->GetParam();
    const CGXCellRange* pSel = nullptr;
    // Only the first selected range is printed.
    if (m_bPrintSelection && pParam && pParam->HasSelection()) {
        POSITION pos = pParam->GetSelection().GetHeadPosition();
        pSel = pParam->GetSelection().GetNextRange(pos);
    }
    if (m_bPrintSelection && !pSel) {
        // Nothing selected: the screen's view, as far as one page holds it.
        auto onePage = [](std::vector<ROWCOL>& starts, ROWCOL nFirst, ROWCOL nCount, int nAvail,
                          const std::function<int(ROWCOL)>& size) {
            std::vector<ROWCOL> all;
            // Paginates from the screen's top but keeps only the first page. `std::max` keeps the
            // range non-empty when the grid has fewer items than `nFirst`.
            GXPaginate(nFirst, std::max(nFirst, nCount), nAvail, size, nullptr, all);
            starts.assign({nFirst, all.size() > 1 ? all[1] : nFirst + 1});
        };
        onePage(m_rowStarts, nScreenTop, nRows, nAvailY, rowHeight);
        onePage(m_colStarts, nScreenLeft, nCols, nAvailX, colWidth);
        // The only page starts at the screen's view, so that page is the screen page.
        m_nScreenRowPage = m_nScreenColPage = 0;
        return;
    }
    // Without a selection, the whole table is paginated.
    CGXCellRange range = pSel ? *pSel : CGXCellRange().SetTable();
    range.ExpandToCells(1, 1, nRows, nCols);
    // Frozen rows and columns print on every page, so they are removed from the range. Example: 2
    // frozen rows and selected rows 1–10 give rows 3–10.
    range.top = std::max(range.top, nFrozenRows + 1);
    range.left = std::max(range.left, nFrozenCols + 1);
    // The range is clamped to the counts but never ends before it starts, so an empty grid still
    // yields one item.
    range.bottom = std::max(std::min(range.bottom, nRows), range.top);
    range.right = std::max(std::min(range.right, nCols), range.left);

    const CGXProperties* pProps = pGrid->GetProperties();
    const CDWordArray* pColBreaks = ManualBreaks(pProps, FALSE);
    const CDWordArray* pRowBreaks = ManualBreaks(pProps, TRUE);
    struct Axis {
        std::vector<ROWCOL>& starts;
        ROWCOL first, last;
        int avail;
        std::function<int(ROWCOL)> size;
        const CDWordArray* pBreaks;
    };
    // Each Axis is a copy, but `starts` is a reference, so the member vectors are filled.
    for (Axis a : {Axis{m_colStarts, range.left, range.right, nAvailX, colWidth, pColBreaks},
                   Axis{m_rowStarts, range.top, range.bottom, nAvailY, rowHeight, pRowBreaks}}) {
        if (a.pBreaks && SumSizes(a.size, a.first, a.last) <= a.avail) {
            // The whole range fits: the manual breaks alone cut it.
            a.starts.push_back(a.first);
            INT_PTR i = 0;
            // Each break above the previous start and within the range opens a page. Example:
            // range 3–10 with breaks {5,8} gives starts {3,5,8,11}.
            for (ROWCOL b; (b = NextBreak(a.pBreaks, i, a.starts.back())) <= a.last; ++i) a.starts.push_back(b);
            a.starts.push_back(a.last + 1);
        } else {
            GXPaginate(a.first, a.last, a.avail, a.size, a.pBreaks, a.starts);
        }
    }
    // BeginPrinting uses these indices to open the preview at the screen's position.
    m_nScreenRowPage = PageOf(m_rowStarts, nScreenTop);
    m_nScreenColPage = PageOf(m_colStarts, nScreenLeft);
}

BOOL CGXGridPrintImp::ExtendPages(CGXGridCore* pGrid, const CRect& page)
{
    // Selection printing and unpaginated grids are never extended.
    if (m_bPrintSelection || m_rowStarts.size() < 2 || m_colStarts.size() < 2) return FALSE;
    const CGXProperties* pProps = pGrid->GetProperties();
    auto rowHeight = [pGrid](ROWCOL n) { return pGrid->RowHeight(n); };
    auto colWidth = [pGrid](ROWCOL n) { return pGrid->ColWidth(n); };
    struct Axis {
        std::vector<ROWCOL>& starts;
        ROWCOL nCount, nFrozen;
        int nPage;
        std::function<int(ROWCOL)> size;
        const CDWordArray* pBreaks;
    };
    BOOL bChanged = FALSE;
    for (Axis a : {Axis{m_rowStarts, pGrid->RowCount(), pGrid->FrozenRows(), page.Height(), rowHeight,
                        ManualBreaks(pProps, TRUE)},
                   Axis{m_colStarts, pGrid->ColCount(), pGrid->FrozenCols(), page.Width(), colWidth,
                        ManualBreaks(pProps, FALSE)}}) {
        // The counts are still below the sentinel, so this axis has no new items.
        if (a.nCount < a.starts.back()) continue;
        // The last page may now hold fewer rows (columns) than it can: paginate again from its start.
        a.starts.pop_back();
        // The available size is the page minus the header and frozen items, as in Paginate.
        // Example: starts {3,40,70} with 120 rows drops 70 and paginates rows 40–120.
        GXPaginate(a.starts.back(), a.nCount, a.nPage - SumSizes(a.size, 0, a.nFrozen), a.size, a.pBreaks, a.starts);
        bChanged = TRUE;
    }
    return bChanged;
}

void CGXGridPrintImp::BeginPrinting(CGXGridCore* pGrid, CDC* pDC, CPrintInfo* pInfo)
{
    if (!pDC || !pInfo || !pGrid->GetParam()) return;
    CWaitCursor wait;
    // The DC is prepared before anything is measured on it.
    pGrid->PrepareDC(pDC, pInfo);
    m_rowStarts.clear();
    m_colStarts.clear();
    // A pending edit belongs in the printout; the control's window does not.
    pGrid->DeactivateCurrentCell(TRUE);
    // Printing draws from its own top row: the screen's stays where it was.
    pGrid->SetPrinting(TRUE);
    CGXGridParam* pParam = pGrid->GetParam();
    // Records whether the floating print pools existed before printing; EndPrinting removes only
    // pools made during this run.
    m_bMadePrintPools = !pParam->GetFeatureObject(CGXGridParam::nFloatPrintSpans);
    // Skipped on an empty grid, which would give a range ending before row 1.
    if (pGrid->RowCount() && pGrid->ColCount())
        pGrid->QueueFloatCellsRange(CGXCellRange(1, 1, pGrid->RowCount(), pGrid->ColCount()));

    // The guard restores the DC's state, including the old font, when it leaves scope.
    CDCStateGuard guard(pDC);
    // Font units are measured with the standard style's font selected.
    if (CGXStyle* pStandard = pGrid->LookupStandardStyle()) guard.AdoptOldFont(pGrid->SelectStyleFont(pDC, *pStandard));
    pGrid->ComputeFontUnits();
    pInfo->m_rectDraw = GXPrintPageRect(pDC);
    pGrid->SubtractMargins(pDC, pInfo);
    // The stored rectangle, with margins subtracted, is what Paginate divides.
    pGrid->SetPrintPageRect(pInfo->m_rectDraw);

    m_bPrintSelection = pInfo->m_pPD && pInfo->m_pPD->PrintSelection();
    // A record grid knows only the records fetched so far: every page's total must be the last one.
    if (!m_bPrintSelection) pGrid->EnsureCountComplete();
    Paginate(pGrid, pGrid->GetPrintPageRect());
    const UINT nCount = GetPageCount();
    // The maximum page is kept at 1 or more even when there are no pages.
    pInfo->SetMaxPage(std::max<UINT>(1, nCount));
    CString sCount;
    // Appends " / N" to the page description.
    sCount.Format(" / %u", nCount);
    pInfo->m_strPageDesc += sCount;
    if (pInfo->m_bPreview && nCount) {
        const CGXProperties* pProps = pGrid->GetProperties();
        const UINT nColPages = UINT(m_colStarts.size() - 1), nRowPages = UINT(m_rowStarts.size() - 1);
        // This inverts GetPageBlock's numbering. Example: across first with 2 column pages, screen
        // row page 1 and column page 1 give page 4.
        pInfo->m_nCurPage = pProps && pProps->m_nPageOrder ? m_nScreenRowPage + m_nScreenColPage * nRowPages + 1
                                                           : m_nScreenColPage + m_nScreenRowPage * nColPages + 1;
    }
}

void CGXGridPrintImp::PrintPage(CGXGridCore* pGrid, CDC* pDC, CPrintInfo* pInfo)
{
    if (!pDC || !pInfo || !pGrid->GetParam()) return;
    pGrid->DeactivateCurrentCell(TRUE);
    CDCStateGuard guard(pDC);
    if (CGXStyle* pStandard = pGrid->LookupStandardStyle()) guard.AdoptOldFont(pGrid->SelectStyleFont(pDC, *pStandard));
    pInfo->m_rectDraw = GXPrintPageRect(pDC);
    pGrid->SubtractMargins(pDC, pInfo);
    const CRect page = pInfo->m_rectDraw;
    pGrid->SetPrintPageRect(page);

    CGXCellRange block;
    // A page beyond the count ends the print job.
    if (!GetPageBlock(pGrid, pInfo->m_nCurPage, block)) {
        pInfo->m_bContinuePrinting = FALSE;
        return;
    }
    if (!m_bPrintSelection) {
        // The grid makes sure the rows and columns this page and those after it need exist (a
        // record grid fetches its records here); it may find more of either.
        const int nRowHeight = std::max(1, pGrid->DefaultRowHeight());
        const int nColWidth = std::max(1, pGrid->DefaultColWidth());
        pGrid->EnsureRowExists(block.top + ROWCOL(kRowsAhead * std::max(0, page.Height()) / nRowHeight),
                               block.left + ROWCOL(kColsAhead * std::max(0, page.Width()) / nColWidth));
        // New rows or columns can change both the page count and this page's block.
        if (ExtendPages(pGrid, page)) {
            pInfo->SetMaxPage(GetPageCount());
            GetPageBlock(pGrid, pInfo->m_nCurPage, block);
        }
    }
    const ROWCOL nRows = pGrid->RowCount(), nCols = pGrid->ColCount();
    // Clamps the block to the current counts.
    const ROWCOL nLastRow = std::min(block.bottom, nRows), nLastCol = std::min(block.right, nCols);
    const ROWCOL nFrozenRows = pGrid->FrozenRows(), nFrozenCols = pGrid->FrozenCols();
    auto rowHeight = [pGrid](ROWCOL n) { return pGrid->RowHeight(n); };
    auto colWidth = [pGrid](ROWCOL n) { return pGrid->ColWidth(n); };
    // The width is the header and frozen columns plus the block's columns; the height is summed
    // the same way.
    const int cx = SumSizes(colWidth, 0, nFrozenCols) + SumSizes(colWidth, block.left, nLastCol);
    const int cy = SumSizes(rowHeight, 0, nFrozenRows) + SumSizes(rowHeight, block.top, nLastRow);

    const CGXProperties* pProps = pGrid->GetProperties();
    CRect rect = page;
    // Centring adds half the spare space, never a negative amount. Example: page width 800 and cx
    // 600 move the left edge by 100.
    if (pProps && pProps->m_bCenterHorizontal) rect.left += std::max(0, (page.Width() - cx) / 2);
    if (pProps && pProps->m_bCenterVertical) rect.top += std::max(0, (page.Height() - cy) / 2);
    rect.right = rect.left + cx;
    rect.bottom = rect.top + cy;
    pGrid->SetPrintPage(block.top, block.left, rect);

    pGrid->PrintHeaderFooter(pDC, pInfo);
    if (pProps && pProps->m_bPrintFrame)
        DrawFrame(pDC, GXPrintFrameRect(rect, pGrid->GetParam()->GetGridLineStyle() == 0));
    {
        CDCClipGuard clip(pDC);
        // Clipping keeps cells from spilling into the margins and header.
        pDC->IntersectClipRect(&page);
        // The bottom and right counts cover the header, the frozen items and the block's items.
        // Example: 1 frozen row and block rows 10–29 give 21.
        pGrid->DrawRange(0, 0, nFrozenRows + (nLastRow - block.top + 1), nFrozenCols + (nLastCol - block.left + 1),
                         pDC);
    }
    const ROWCOL nRangeLastRow = m_rowStarts.back() - 1, nRangeLastCol = m_colStarts.back() - 1;
    // Printing stops at the page that reaches both the last row and the last column of the
    // paginated range.
    pInfo->m_bContinuePrinting = !(nLastRow >= nRangeLastRow && nLastCol >= nRangeLastCol);
}

void CGXGridPrintImp::EndPrinting(CGXGridCore* pGrid, CDC*, CPrintInfo*)
{
    pGrid->SetPrinting(FALSE);
    if (CGXGridParam* pParam = pGrid->GetParam(); pParam && m_bMadePrintPools) {
        // Removes the pools only when BeginPrinting found none.
        pParam->SetFeatureObject(CGXGridParam::nFloatPrintDelayed, nullptr);
        pParam->SetFeatureObject(CGXGridParam::nFloatPrintSpans, nullptr);
    }
    m_bMadePrintPools = FALSE;
    // What changed while printing was not drawn on the screen.
    pGrid->ClearPrintPassPending();
    // Repaints only when the grid has a live window.
    if (CWnd* pWnd = pGrid->GetGridWnd(); pWnd && pWnd->GetSafeHwnd()) pWnd->Invalidate();
}

// ---- Header and footer ----

void CGXHeaderFooterImp::DrawHeaderFooter(CGXProperties* pProps, CDC* pDC, CPrintInfo* pInfo, CDocument* pDocument,
                                          CGXGridParam* pParam)
{
    if (!pProps || !pDC || !pInfo) return;
    const INT_PTR nTokens = pProps->GetTokens().GetSize();
    pProps->m_tokenValues.RemoveAll();
    // Sized to at least gxTokenName+1, so the fixed token indexes below are valid however many
    // tokens are defined.
    pProps->m_tokenValues.SetSize(std::max<INT_PTR>(nTokens, gxTokenName + 1));
    pProps->m_tokenValues[gxTokenTitle] = pDocument ? CString(pDocument->GetTitle()) : CString();
    pProps->m_tokenValues[gxTokenApp] = AfxGetAppName() ? AfxGetAppName() : "";
    pProps->m_tokenValues[gxTokenPages] = FormatNumber(long(pInfo->GetMaxPage()));
    const long nFirst = pProps->m_nFirstPage;
    // With m_nFirstPage 0 or above, numbering starts from it. Example: first page 10, minimum page
    // 1 and current page 3 print 12. A negative value prints the current page.
    const long nPage =
        nFirst >= 0 ? nFirst + long(pInfo->m_nCurPage) - long(pInfo->GetMinPage()) : long(pInfo->m_nCurPage);
    pProps->m_tokenValues[gxTokenPage] = FormatNumber(nPage);
    pProps->m_tokenValues[gxTokenName] = pParam ? pParam->GetGridName() : CString();

    CGXStylesMap* pStyles = pParam ? pParam->GetStylesMap() : nullptr;
    const CRect draw = pInfo->m_rectDraw;
    // The header runs from m_nDistances[0] down to the top of the drawing area.
    const CRect header(draw.left, pProps->m_nDistances[0], draw.right, draw.top);
    DrawHeaderFooterCells(pProps, pDC, pInfo, header, pProps->GetDataHeader(), pStyles);
    const CRect paper = GXPrintPageRect(pDC);
    CRect footer(draw.left, 0, draw.right, paper.bottom - pProps->m_nDistances[1]);
    // The footer ends m_nDistances[1] above the paper's bottom and is as tall as its text, but it
    // never starts above the drawing area's bottom.
    footer.top =
        std::max(footer.bottom - CalcHeaderFooterHeight(pProps, pDC, pProps->GetDataFooter(), pStyles), draw.bottom);
    DrawHeaderFooterCells(pProps, pDC, pInfo, footer, pProps->GetDataFooter(), pStyles);
}

namespace {

// Selects a header cell's font for its lifetime, when it has one of its own.
class CellFont {
public:
    CellFont(CDC* pDC, const CGXStyle& style) : m_guard(pDC)
    {
        // A style without its own font keeps the DC's current font.
        if (!style.GetIncludeFont()) return;
        const LOGFONT lf = style.GetFont().GetLogFont();
        // If font creation fails, the DC's font is left unchanged.
        if (m_font.CreateFontIndirect(&lf)) m_guard.SelectFont(&m_font);
    }

private:
    CFont m_font;  // declared first: destroyed after the guard restores the old font
    CDCStateGuard m_guard;
};

// A line's height is the height of "X" in the selected font.
int LineHeight(CDC* pDC) { return pDC->GetTextExtent("X", 1).cy; }

const CGXStyle* HeaderCell(CGXData& data, ROWCOL nRow, ROWCOL nCol)
{
    // Only cells with a non-empty value take a line.
    const CGXStyle* p = data.LookupStyleRowCol(nRow, nCol);
    return p && p->GetIncludeValue() && !p->GetValue().IsEmpty() ? p : nullptr;
}

}  // namespace

// The result is the tallest of the three parts; each part's height is the sum of its lines, each
// measured in its own font. Example: parts with lines of 12+12 and 20 give 24.
int CGXHeaderFooterImp::CalcHeaderFooterHeight(CGXProperties*, CDC* pDC, CGXData& data, CGXStylesMap*)
{
    if (!pDC) return 0;
    int nHeight = 0;
    for (ROWCOL c = 1; c <= kHeaderParts; ++c) {
        int nSum = 0;
        for (ROWCOL r = 1; r <= kHeaderLines; ++r)
            if (const CGXStyle* p = HeaderCell(data, r, c)) {
                CellFont font(pDC, *p);
                nSum += LineHeight(pDC);
            }
        nHeight = std::max(nHeight, nSum);
    }
    return nHeight;
}

void CGXHeaderFooterImp::DrawHeaderFooterCells(CGXProperties* pProps, CDC* pDC, CPrintInfo*, const CRect& rect,
                                               CGXData& data, CGXStylesMap*)
{
    if (!pDC) return;
    // Part 1 is left-aligned, part 2 centred and part 3 right-aligned.
    static const UINT kAlign[kHeaderParts] = {DT_LEFT, DT_CENTER, DT_RIGHT};
    CDCStateGuard guard(pDC);
    guard.SetBkMode(TRANSPARENT);
    guard.SetTextColor(RGB(0, 0, 0));
    for (ROWCOL c = 1; c <= kHeaderParts; ++c) {
        // Each part starts at the top and stacks its own lines, so the parts are independent of
        // one another.
        int y = rect.top;
        for (ROWCOL r = 1; r <= kHeaderLines; ++r) {
            const CGXStyle* p = HeaderCell(data, r, c);
            if (!p) continue;
            CellFont font(pDC, *p);
            const int h = LineHeight(pDC);
            CRect line(rect.left + kHeaderInset, y, rect.right - kHeaderInset, y + h);
            // DT_NOPREFIX prints '&' literally, and DT_NOCLIP lets text run past the line's
            // rectangle.
            pDC->DrawText(ExpandTokens(pProps, p->GetValue()), &line,
                          kAlign[c - 1] | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
            y += h;
        }
    }
}

// Scans left to right. At each position, the first token in the list that matches
// case-insensitively is replaced by its value; otherwise one character is copied. An earlier token
// wins when one token is a prefix of another.
CString CGXHeaderFooterImp::ExpandTokens(CGXProperties* pProps, const CString& sText)
{
    const CStringArray& tokens = pProps->GetTokens();
    std::string out;
    CString sRest = sText;
    while (!sRest.IsEmpty()) {
        const std::string_view rest(sRest, size_t(sRest.GetLength()));
        int nMatch = -1;
        for (INT_PTR k = 0; k < tokens.GetSize() && nMatch < 0; ++k) {
            const CString sToken = tokens[k];
            const std::string_view token(sToken, size_t(sToken.GetLength()));
            if (!token.empty() && token.size() <= rest.size() &&
                PvCompareNoCase(rest.substr(0, token.size()), token) == 0)
                nMatch = int(k);
        }
        if (nMatch < 0) {
            out += rest.front();
            sRest = sRest.Mid(1);
            continue;
        }
        sRest = sRest.Mid(tokens[nMatch].GetLength());
        // GetTokenValue may consume a braced argument from `sRest`.
        const CString sValue = GetTokenValue(pProps, nMatch, sRest);
        out.append(sValue, size_t(sValue.GetLength()));
    }
    return CString(out.data(), int(out.size()));
}

CString CGXHeaderFooterImp::GetTokenValue(CGXProperties* pProps, int nToken, CString& sRest)
{
    // Only the date token takes an argument; every other token returns its stored text.
    if (nToken != gxTokenDate) return pProps->GetTokenText(nToken);
    CString sFormat = TakeTokenArgument(pProps, sRest);
    // A missing or empty argument falls back to the locale's date and time.
    if (sFormat.IsEmpty()) sFormat = kDefaultDateFormat;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's `tm`, so no shared buffer is involved.
    localtime_r(&now, &local);
    char buf[kDateBuffer];
    const size_t n = std::strftime(buf, sizeof buf, sFormat, &local);
    return CString(buf, int(n));
}

CString CGXHeaderFooterImp::TakeTokenArgument(CGXProperties*, CString& sRest)
{
    // The argument must follow the token immediately. Example: "{%Y}" yields "%Y", and the text
    // after "}" stays in `sRest`.
    if (sRest.IsEmpty() || sRest[0] != '{') return CString();
    const int nClose = sRest.Find('}');
    // With no closing brace, nothing is consumed, so the brace prints as plain text.
    if (nClose < 0) return CString();
    const CString sArgument = sRest.Mid(1, nClose - 1);
    sRest = sRest.Mid(nClose + 1);
    return sArgument;
}

void GXInstallHeaderFooterImp()
{
    static CGXHeaderFooterImp s_imp;
    // Unlike the other installers, this one replaces any registered implementation on every call.
    GXGetAppData()->m_pHeaderFooterImp = &s_imp;
}

void CGXGridCore::InstallPrintImp()
{
    // Each grid gets at most one print implementation; later calls keep the first.
    if (m_pPrintImp) return;
    auto* p = new CGXGridPrintImp;
    m_pPrintImp = p;
    AddImpToDeleteList(p);
}
