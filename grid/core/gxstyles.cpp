// Style composition and storage: a cell's effective style is composed from its stored style,
// its row's, column's and the table's base styles and the named base styles; composed styles
// are cached per cell and spare styles recycled, because composition runs for every drawn cell.

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <memory>

#include "grid/core/gxids.h"
#include "grid/core/gxctrl.h"
#include "grid/core/gxfactory.h"
#include "grid/core/gxgrid.h"
#include "platform/gdi/gdiobj.h"
#include "grid/core/gxlibdata.h"
#include "grid/core/gxlongop.h"
#include "grid/core/gxstate.h"
#include "platform/base/exceptions.h"
#include "platform/base/scopedvalue.h"
#include "platform/win/win.h"

namespace {

// Undo information is not collected for ranges this tall or wide, or this large.
constexpr ROWCOL kMaxUndoRowsOrCols = 0x8000;
constexpr unsigned long long kMaxUndoCells = 0x7FFFFFFF;

// Cut cells waiting for their paste show hatched in light grey.
constexpr UINT kCutPendingPattern = 17;
constexpr COLORREF kCutPendingColor = 0xC0C0C0;

// "Formatting color for negative numbers".

// "Operation is too large for the undo buffer. Do you want to continue?"

// The cells a rows, columns or table range addresses are its row and column base styles.
CGXCellRange BaseStyleCells(CGXCellRange range)
{
    if (range.IsRows())
        range.SetCells(range.top, 0, range.bottom, 0);
    else if (range.IsCols())
        range.SetCells(0, range.left, 0, range.right);
    else if (range.IsTable())
        range.SetCells(0, 0, 0, 0);
    return range;
}

// Shows how far a walk over nTotal cells has come; TRUE when the user chose to cancel.
BOOL ShowProgressQueryAbort(CGXLongOperation& op, unsigned long long nDone, unsigned long long nTotal)
{
    CGXLongOperation::SetPercentDone(int(std::min<unsigned long long>(nDone * 100 / nTotal, 100)));
    BOOL bAbort = FALSE;
    op.ProcessMessagesQueryAbort(bAbort);
    return bAbort;
}

// Bijective base 26: 1 "A", 26 "Z", 27 "AA".
CString ColumnLetters(ROWCOL nCol)
{
    char buf[16];
    int n = 0;
    while (nCol > 0 && n < int(sizeof(buf)) - 1) {
        buf[n++] = char('A' + (nCol - 1) % 26);
        nCol = (nCol - 1) / 26;
    }
    std::reverse(buf, buf + n);
    buf[n] = 0;
    return CString(buf);
}

// Deletes every style an array holds and then the array itself; null entries, which mark cells
// with nothing stored, are skipped by delete, and a null array does nothing.
void DeleteStyleArray(CObArray* pArray)
{
    if (!pArray) return;
    for (INT_PTR i = 0; i < pArray->GetSize(); ++i) delete pArray->GetAt(i);
    delete pArray;
}

}  // namespace

// ---- Scratch styles ----

CGXStyle* CGXGridCore::NewScratchStyle()
{
    // Spare styles come back in last-in, first-out order; RecycleStyle has already emptied each
    // one with FreeParts, so callers get a style with no include bits.
    if (!m_freeStyles.empty()) {
        CGXStyle* p = m_freeStyles.back();
        m_freeStyles.pop_back();
        return p;
    }
    // A grid with its own style class gets styles of that class; anything that fails to create, or
    // is not a CGXStyle, falls back to the plain class.
    if (m_pStyleClass && m_pStyleClass != RUNTIME_CLASS(CGXStyle))
        if (auto* p = dynamic_cast<CGXStyle*>(m_pStyleClass->CreateObject())) return p;
    return new CGXStyle;
}

void CGXGridCore::RecycleStyle(CGXStyle* pStyle)
{
    if (!pStyle) return;
    // The test is <=, so the spare list can grow to kMaxRecycledStyles + 1 entries, the bound the
    // assertion below checks; past that, styles are deleted.
    if (m_freeStyles.size() <= kMaxRecycledStyles) {
        pStyle->FreeParts();
        m_freeStyles.push_back(pStyle);
    } else {
        delete pStyle;
    }
    assert(m_freeStyles.size() <= kMaxRecycledStyles + 1);
}

// ---- Base styles ----

void CGXGridCore::RefreshBaseStylePointers()
{
    // All three pointers are cleared first, so a style id missing from the map leaves its pointer
    // null rather than pointing at a style from an earlier map.
    m_pStyleStandard = m_pStyleRowHeader = m_pStyleColHeader = nullptr;
    CGXStylesMap* pMap = GetStylesMap();
    if (!pMap) return;
    pMap->LookupStyleEntry(pMap->m_wStyleStandard, m_pStyleStandard);
    pMap->LookupStyleEntry(pMap->m_wStyleRowHeader, m_pStyleRowHeader);
    pMap->LookupStyleEntry(pMap->m_wStyleColHeader, m_pStyleColHeader);
}

CGXStyle* CGXGridCore::LookupStandardStyle()
{
    // A null pointer triggers a refresh on every call, so a map without the entry is looked up
    // again each time rather than once.
    if (!m_pStyleStandard) RefreshBaseStylePointers();
    return m_pStyleStandard;
}

CGXStyle* CGXGridCore::LookupRowHeaderStyle()
{
    if (!m_pStyleRowHeader) RefreshBaseStylePointers();
    return m_pStyleRowHeader;
}

CGXStyle* CGXGridCore::LookupColumnHeaderStyle()
{
    if (!m_pStyleColHeader) RefreshBaseStylePointers();
    return m_pStyleColHeader;
}

CGXStyle& CGXGridCore::LookupBaseStyle(WORD wStyleId)
{
    CGXStyle* pStyle = nullptr;
    CGXStylesMap* pMap = GetStylesMap();
    // An unknown id, a map that maps it to null, or no map at all throws instead of returning, so
    // callers such as ChangeBaseStyle never get a null reference.
    if (!pMap || !pMap->LookupStyleEntry(wStyleId, pStyle) || !pStyle) AfxThrowNotSupportedException();
    return *pStyle;
}

BOOL CGXGridCore::ModifyStandardStyle(const CGXStyle& style, int mt, UINT flags, int ctCmd)
{
    CGXStylesMap* pMap = GetStylesMap();
    // Without a styles map this returns FALSE and changes nothing; otherwise ChangeBaseStyle does
    // the work, with undo and redraw.
    return pMap && ChangeBaseStyle(pMap->m_wStyleStandard, style, mt, flags, ctCmd);
}

BOOL CGXGridCore::ModifyRowHeaderStyle(const CGXStyle& style, int mt, UINT flags, int ctCmd)
{
    CGXStylesMap* pMap = GetStylesMap();
    return pMap && ChangeBaseStyle(pMap->m_wStyleRowHeader, style, mt, flags, ctCmd);
}

BOOL CGXGridCore::ModifyColumnHeaderStyle(const CGXStyle& style, int mt, UINT flags, int ctCmd)
{
    CGXStylesMap* pMap = GetStylesMap();
    return pMap && ChangeBaseStyle(pMap->m_wStyleColHeader, style, mt, flags, ctCmd);
}

// ---- Composition ----

BOOL CGXGridCore::FetchStoredStyle(ROWCOL nRow, ROWCOL nCol, CGXStyle& style, int mt, int nType)
{
    CGXData* pData = GetData();
    // FALSE without a data object; the style is then left as the caller passed it.
    return pData ? pData->GetStyleRowCol(nRow, nCol, style, mt, nType) : FALSE;
}

void CGXGridCore::ComposeCellStyle(ROWCOL nRow, ROWCOL nCol, CGXStyle& style, BOOL bApplyStandard)
{
    // Callers reuse one style cell after cell; a cell with nothing stored must not keep the last
    // one's value (a walk down a column would find it again in an empty row).
    style.FreeParts();
    // Order matters: the cell's own stored style is copied first, and every later step uses
    // gxApplyNew, so it only fills attributes still missing. Row base (nRow, 0), then column base
    // (0, nCol), then table base (0, 0) therefore rank from strongest to weakest.
    FetchStoredStyle(nRow, nCol, style, gxCopy, 0);
    // In value-only mode (CellValueText) a value stored on the cell itself is final, so all the
    // base-style work is skipped.
    if (m_bValueOnly && style.GetIncludeValue()) return;

    const ROWCOL nHeaderRows = HeaderRows();
    const ROWCOL nHeaderCols = HeaderCols();
    // Header cells do not inherit row, column or table base styles; for example, row 0 takes no
    // column or table base, though a non-header column still brings its row base.
    if (nCol > nHeaderCols) FetchStoredStyle(nRow, 0, style, gxApplyNew, -1);
    if (nRow > nHeaderRows) FetchStoredStyle(0, nCol, style, gxApplyNew, -1);
    if (nRow > nHeaderRows && nCol > nHeaderCols) FetchStoredStyle(0, 0, style, gxApplyNew, -1);

    // Named base styles referenced by what was gathered so far are merged next, before header and
    // standard styles, so they outrank them.
    if (CGXStylesMap* pMap = GetStylesMap()) style.LoadBaseStyles(*pMap);

    if (nRow <= nHeaderRows)
        if (const CGXStyle* p = LookupColumnHeaderStyle()) style.ChangeStyle(*p, gxApplyNew);
    if (nCol <= nHeaderCols)
        if (const CGXStyle* p = LookupRowHeaderStyle()) style.ChangeStyle(*p, gxApplyNew);

    // Numbered headers apply only where no value was found: (0, 28) shows "AB", (5, 0) shows 5,
    // and the corner (0, 0) gets neither.
    if ((nRow == 0 || nCol == 0) && !style.GetIncludeValue() && m_pParam && m_pParam->IsNumberedHeaders()) {
        if (nRow == 0 && nCol != 0)
            style.SetValue(ColumnLetters(nCol));
        else if (nCol == 0 && nRow != 0)
            style.SetValueNumber(nRow);
    }

    if (bApplyStandard)
        if (const CGXStyle* p = LookupStandardStyle()) style.ChangeStyle(*p, gxApplyNew);

    // The hatched interior is set unconditionally, overriding any interior the cell already has,
    // while a cut is waiting to be pasted.
    if (m_pParam && m_pParam->IsDirectCutPaste() && m_pParam->IsCutPending() && m_pParam->IsCellCut(nRow, nCol)) {
        CGXPackedBrush hatch(GX_BS_PATTERN, kCutPendingColor);
        hatch.SetPattern(kCutPendingPattern);
        style.SetInterior(hatch);
    }

    // For the current cell with an active control, composition ends here, so the negative-number
    // colour below is not applied.
    if (IsCurrentCellAt(nRow, nCol) && style.GetIncludeControl()) {
        CGXControl* pControl = GetRegisteredControl(style.GetControl());
        if (pControl && pControl->IsActive()) return;
    }

    // The text colour comes from the cell's negative-colour user attribute when the value parses
    // to a negative number; a text such as "-3 units" counts as -3.
    if (style.GetIncludeValue() && style.HasUserAttribute(GX_IDS_UA_NEGATIVE_COLOR) && atof(style.GetValue()) < 0)
        style.SetTextColor(style.GetUserAttribute(GX_IDS_UA_NEGATIVE_COLOR).GetDWord());
}

const CGXStyle& CGXGridCore::GetCellStyleCached(ROWCOL nRow, ROWCOL nCol)
{
    // The current cell is handled apart from the per-cell cache: while caching is on, its last
    // composed style is reused as long as it is not empty.
    const BOOL bCurrent = IsCurrentCellAt(nRow, nCol);
    if (bCurrent && m_bCacheCurrentCell && m_pCurrentCellStyle && !m_pCurrentCellStyle->IsEmpty())
        return *m_pCurrentCellStyle;
    // The current cell skips the cache unless a commit is running, so the style an edit is about
    // to store is composed fresh.
    if (!bCurrent || m_bCommittingCurrentCell) {
        auto it = m_styleCache.find(GXCellKey(nRow, nCol));
        if (it != m_styleCache.end()) return *it->second;
    }

    CGXStyle* pStyle = NewScratchStyle();
    ComposeCellStyle(nRow, nCol, *pStyle, TRUE);
    // A read-only grid marks every composed style read-only, whatever the cell's own style says.
    if (IsReadOnly()) pStyle->SetReadOnly(TRUE);

    if (!bCurrent) {
        // A cache slot that already held a style has it recycled before being replaced; references
        // handed out earlier for that cell are then no longer valid.
        CGXStyle*& slot = m_styleCache[GXCellKey(nRow, nCol)];
        if (slot) RecycleStyle(slot);
        slot = pStyle;
        return *pStyle;
    }
    // Composed current-cell styles are kept in their own list, so the reference returned stays
    // valid until FreeStyleCache deletes them.
    m_currentCellStyles.push_back(pStyle);
    // The control of the current cell is resolved once here; a style without a control gets the
    // default control through id 0.
    m_pCurrentCellControl = GetRegisteredControl(pStyle->GetIncludeControl() ? pStyle->GetControl() : WORD(0));
    // The copy in m_pCurrentCellStyle is what the early return above reuses; ResetCurrentCellStyle
    // empties it to force a new composition.
    if (!m_pCurrentCellStyle) m_pCurrentCellStyle.reset(new CGXStyle);
    *m_pCurrentCellStyle = *pStyle;
    return *pStyle;
}

void CGXGridCore::ResetCurrentCellStyle(BOOL bControl)
{
    // Emptying the copy, rather than deleting it, makes IsEmpty true, which is the signal
    // GetCellStyleCached checks.
    if (m_pCurrentCellStyle) m_pCurrentCellStyle->FreeParts();
    if (bControl) m_pCurrentCellControl = nullptr;
}

const CString& CGXGridCore::CellValueText(ROWCOL nRow, ROWCOL nCol)
{
    // One style object serves every call, so the returned reference changes on the next call to
    // this or StoredCellValueText.
    if (!m_pStyleValue) m_pStyleValue.reset(new CGXStyle);
    m_pStyleValue->SetIncludeValue(FALSE);
    {
        // Both flags go back to their earlier values at the end of the block, even if composition
        // throws.
        PvScopedValue valueOnly(m_bValueOnly, TRUE);
        PvScopedValue committing(m_bCommittingCurrentCell, FALSE);
        ComposeCellStyle(nRow, nCol, *m_pStyleValue, TRUE);
    }
    return m_pStyleValue->GetValue();
}

const CString& CGXGridCore::StoredCellValueText(ROWCOL nRow, ROWCOL nCol)
{
    if (!m_pStyleValue) m_pStyleValue.reset(new CGXStyle);
    m_pStyleValue->FreeParts();
    // Only the cell's own stored style is read, with the grid's default value type, so no base,
    // header or standard style adds a value.
    FetchStoredStyle(nRow, nCol, *m_pStyleValue, gxOverride, DefaultValueType());
    return m_pStyleValue->GetValue();
}

// ---- Caches ----

void CGXGridCore::FreeStyleCache()
{
    // Cached styles go back to the spare list, while current-cell styles are deleted; the
    // current-cell copy survives while a commit is running.
    for (auto& [key, p] : m_styleCache) RecycleStyle(p);
    m_styleCache.clear();
    if (!m_bCommittingCurrentCell) ResetCurrentCellStyle();
    for (CGXStyle* p : m_currentCellStyles) delete p;
    m_currentCellStyles.clear();
}

void CGXGridCore::FreeGdiCache()
{
    // While a drawing is in progress (nesting above zero) nothing is freed, so references handed
    // out by GetCellStyleCached to cells being drawn stay valid.
    if (m_nDrawingNesting > 0) return;
    FreeStyleCache();
    FreeDrawingGdiObjects();
}

// ---- Storage ----

BOOL CGXGridCore::StoreCellStyle(ROWCOL nRow, ROWCOL nCol, const CGXStyle* pStyle, int mt, int nType)
{
    // A grid that is locked read-only and currently read-only refuses every store.
    if (m_pParam && m_pParam->IsReadOnlyLocked() && IsReadOnly()) return FALSE;
    CGXData* pData = GetData();
    BOOL bResult = FALSE;
    if (pData) {
        // gxRemove always passes a null style, so the data object removes the stored style
        // whatever pStyle points to.
        bResult = pData->StoreStyleRowCol(nRow, nCol, mt == gxRemove ? nullptr : pStyle, mt, nType);
        // Inside a range store the whole range has already been announced once, so single cells
        // are not announced again.
        if (!m_bInRangeStore) AnnounceRangeToData(CGXCellRange(nRow, nCol));
    }
    if (IsCurrentCellAt(nRow, nCol)) ResetCurrentCellStyle();
    // Any store ends a commit, so the next composition of the current cell skips the cache again.
    m_bCommittingCurrentCell = FALSE;
    return bResult;
}

void CGXGridCore::AnnounceRangeToData(const CGXCellRange& range)
{
    if (m_bNoAnnounce) return;
    if (CGXData* pData = GetData()) pData->AnnounceRange(range);
}

int CGXGridCore::DefaultValueType() const
{
    // A grid-level type wins; otherwise the data object's default decides, and gxStoreDefault when
    // there is no data.
    if (m_nDefaultType != gxStoreDefault) return m_nDefaultType;
    const CGXData* pData = m_pParam ? m_pParam->GetData() : nullptr;
    return pData ? pData->m_nDefaultValueType : gxStoreDefault;
}

CObArray* CGXGridCore::CollectRangeStyles(const CGXCellRange& range, int nType, CGXLongOperation* pOp)
{
    // Undo keeps what a store with the same selector brings back.
    if (nType == gxStoreDefault) nType = DefaultValueType();
    const ROWCOL nWidth = range.right - range.left + 1;
    const ROWCOL nHeight = range.bottom - range.top + 1;
    // The cell count is computed in 64 bits, so a range of 0x10000 by 0x10000 cells does not wrap.
    const unsigned long long nCells = (unsigned long long)nWidth * nHeight;
    auto* pArray = new CObArray;
    try {
        // One slot per cell, in row-major order: the cell (top + r, left + c) is at index r *
        // width + c, so in a 2 by 3 range (top + 1, left + 2) is slot 5. Slots of cells with
        // nothing stored stay null.
        pArray->SetSize(INT_PTR(nCells));
        INT_PTR i = 0;
        for (ROWCOL nRow = range.top; nRow <= range.bottom; ++nRow) {
            for (ROWCOL nCol = range.left; nCol <= range.right; ++nCol, ++i) {
                CGXStyle* pStyle = NewScratchStyle();
                if (FetchStoredStyle(nRow, nCol, *pStyle, gxCopy, nType))
                    pArray->SetAt(i, pStyle);
                else
                    RecycleStyle(pStyle);
                // A cancel throws, and the catch below deletes what was collected, so a caller
                // never gets a half-filled array.
                if (pOp && ShowProgressQueryAbort(*pOp, ULONGLONG(i + 1), nCells)) AfxThrowUserException();
                if (nCol == range.right) {
                    // The break skips the loop's own ++i, so the index is advanced here to keep
                    // the next row starting at the right slot.
                    ++i;
                    break;  // the last column may be the largest number
                }
            }
            // Breaking at the bottom row, rather than testing nRow <= bottom after ++nRow, keeps a
            // range ending at the largest row number from looping forever.
            if (nRow == range.bottom) break;
        }
    } catch (...) {
        DeleteStyleArray(pArray);
        throw;
    }
    return pArray;
}

// One run of ApplyStyleToRange: its steps and what they share.
struct CGXGridCore::RangeStore {
    CGXGridCore& grid;
    // Initialised from BaseStyleCells, so rows 3 to 5 become the cells (3, 0) to (5, 0).
    const CGXCellRange range;  // for rows, columns or the table: their base-style cells
    const CGXStyle* const pStyle;
    const int mt;
    const int nType;  // the selector in effect; negative stores base styles as they are
    CObArray* const pCellsArray;
    const UINT flags;
    const int ctCmd;
    // nWidth, nHeight and nCells are initialised from range, so they must stay declared after it.
    const ROWCOL nWidth = range.right - range.left + 1;
    const ROWCOL nHeight = range.bottom - range.top + 1;
    const unsigned long long nCells = (unsigned long long)nWidth * nHeight;
    CGXLongOperation op{};
    // Progress and cancelling are shown only when no caller has switched feedback off.
    const BOOL bFeedback = grid.m_nNoFeedback == 0;
    CObArray* pUndoArray = nullptr;
    CGXData* pData = nullptr;
    BOOL bOldDataUndo = FALSE;
    BOOL bChanged = FALSE;
    BOOL bCanceled = FALSE;
    // The last row the walk reached; a canceled walk restores or redraws up to here.
    ROWCOL nDoneRow = range.top;

    BOOL CollectUndo();
    void BeginDataUndo();
    void StoreCells();
    BOOL StoreCell(ROWCOL nRow, ROWCOL nCol, const CGXStyle* pCellStyle, int mtCell);
    void Finish(const CGXCellRange& rangeIn);
    void EndCanceled(BOOL bOldInRangeStore);
    void AddUndoCommand();
};

BOOL CGXGridCore::ApplyStyleToRange(const CGXCellRange& rangeIn, const CGXStyle* pStyle, int mt, int nType,
                                    CObArray* pCellsArray, UINT flags, int ctCmd)
{
    // Besides valid cell ranges, only row, column and table ranges are accepted.
    if (!rangeIn.IsValid() && !rangeIn.IsRows() && !rangeIn.IsCols() && !rangeIn.IsTable()) return FALSE;
    // A rows, columns or table range with no explicit selector stores base styles.
    if (!rangeIn.IsCells() && nType == gxStoreDefault) nType = gxStoreBaseStyle;
    RangeStore s{.grid = *this,
                 .range = BaseStyleCells(rangeIn),
                 .pStyle = pStyle,
                 .mt = mt,
                 .nType = nType != gxStoreDefault ? nType : DefaultValueType(),
                 .pCellsArray = pCellsArray,
                 .flags = flags,
                 .ctCmd = ctCmd};
    const CGXGridLibraryState& lib = GXGetLibraryState();
    s.op.SetStatusText(lib.m_astrTexts[gxTextGenUndo]);
    // Cancelling is allowed while collecting undo only for a fresh command; while storing, only
    // when there is undo to roll back with.
    CGXLongOperation::SetCanCancel(ctCmd == gxDo);
    if (!s.CollectUndo()) return FALSE;
    s.op.SetStatusText(ctCmd == gxDo ? lib.m_astrTexts[gxTextStoringCells] : lib.m_astrTexts[gxTextRestoringCells]);
    CGXLongOperation::SetCanCancel(ctCmd == gxDo && s.pUndoArray != nullptr);

    FreeGdiCache();
    if (!m_bInRangeStore) AnnounceRangeToData(s.range);
    const BOOL bOldInRangeStore = m_bInRangeStore;
    // Nested stores see m_bInRangeStore set, so StoreCellStyle does not announce each cell; the
    // old value is restored on return.
    PvScopedValue inRangeStore(m_bInRangeStore, TRUE);
    s.BeginDataUndo();
    s.StoreCells();
    if (s.bCanceled)
        s.EndCanceled(bOldInRangeStore);
    else
        s.Finish(rangeIn);
    // The data object's undo recording goes back to its state before the store, on every path.
    if (s.pData) s.pData->EnableUndoInfo(s.bOldDataUndo);
    // Undo that was not handed to a command (none, or a rollback) is deleted here; AddUndoCommand
    // sets the pointer to null when it hands it over.
    DeleteStyleArray(s.pUndoArray);
    return s.bChanged;
}

// Keeps what the cells hold for undo; FALSE when the range is too large for that and the user
// does not go on without it.
BOOL CGXGridCore::RangeStore::CollectUndo()
{
    // With no undo support, a rollback, or undo switched off, the store goes on with no undo
    // array.
    if (!grid.m_pUndoImp || ctCmd == gxRollback || !grid.m_pParam || !grid.m_pParam->IsEnableUndo()) return TRUE;
    // All three limits are strict: a range exactly kMaxUndoRowsOrCols rows tall already gets no
    // undo.
    if (nCells < kMaxUndoCells && nHeight < kMaxUndoRowsOrCols && nWidth < kMaxUndoRowsOrCols) {
        try {
            pUndoArray = grid.CollectRangeStyles(range, nType, bFeedback ? &op : nullptr);
            return TRUE;
        } catch (const CException&) {
            // The copy failed part way (out of memory or stopped by the user): no undo rather
            // than a half one, and the user says whether to go on without it.
        } catch (const std::bad_alloc&) {}
    }
    GXRegisterLibraryStrings();
    // Cancel in the message box aborts the whole store before anything is written.
    return AfxMessageBox(GX_IDS_TOO_LARGE_FOR_UNDO, MB_OKCANCEL) != IDCANCEL;
}

// The data store keeps undo of its own beside the styles; a restore brings that record back
// after its styles, and it is applied first.
void CGXGridCore::RangeStore::BeginDataUndo()
{
    pData = grid.GetData();
    const BOOL bRecordDataUndo = grid.m_pParam && grid.m_pParam->IsEnableUndo() && ctCmd != gxRollback;
    bOldDataUndo = pData ? pData->EnableUndoInfo(bRecordDataUndo) : FALSE;
    // An array one longer than the range carries the data store's own undo record in its last
    // slot, at index nCells, where AddUndoCommand puts it.
    if (pCellsArray && ULONGLONG(pCellsArray->GetSize()) > nCells) {
        if (pData && pData->ApplyUndoInfo(pCellsArray->GetAt(INT_PTR(nCells)), TRUE, TRUE))
            grid.RecalcAndRefresh(TRUE, nullptr, TRUE);
    }
}

// Cell by cell, row by row, until the end of the range or of the styles to restore, or until
// the user cancels.
void CGXGridCore::RangeStore::StoreCells()
{
    ROWCOL nCurRow = 0, nCurCol = 0;
    const BOOL bHasCurrent = grid.QueryCurrentCell(nCurRow, nCurCol);
    unsigned long long nIndex = 0;
    for (ROWCOL nRow = range.top;; ++nRow) {
        for (ROWCOL nCol = range.left;; ++nCol, ++nIndex) {
            const CGXStyle* pCellStyle = pStyle;
            int mtCell = mt;
            if (pCellsArray) {
                // A restore stops at the shorter of the array and the range, so a short array
                // leaves the remaining cells untouched.
                if (nIndex >= ULONGLONG(pCellsArray->GetSize()) || nIndex >= nCells) return;
                pCellStyle = dynamic_cast<const CGXStyle*>(pCellsArray->GetAt(INT_PTR(nIndex)));
                // A null entry means the cell had nothing stored, so its stored style is removed.
                if (!pCellStyle) mtCell = gxRemove;
            }
            bChanged |= StoreCell(nRow, nCol, pCellStyle, mtCell);
            // A base style reaches every cell of its row or column.
            if (nType <= gxStoreBaseStyle) {
                // A base style changes every cell in its row or column, and the table base changes
                // every cell, so the current cell's style is dropped if it shares the row or
                // column.
                if ((nRow == 0 && nCol == 0) || (bHasCurrent && (nRow == nCurRow || nCol == nCurCol)))
                    grid.ResetCurrentCellStyle();
            } else if (bHasCurrent && nRow == nCurRow && nCol == nCurCol) {
                grid.ResetCurrentCellStyle();
            }
            nDoneRow = nRow;
            // Progress uses the 1-based count, so 3 of 8 cells shows 37 percent.
            if (bFeedback && ShowProgressQueryAbort(op, nIndex + 1, nCells)) {
                bCanceled = TRUE;
                return;
            }
            if (nCol == range.right) {
                // The index is advanced by hand because the break skips the loop's ++nIndex; the
                // explicit breaks also keep the loops from running past the largest row or column
                // number.
                ++nIndex;
                break;
            }
        }
        if (nRow == range.bottom) break;
    }
}

// A cell's control stores its style, composed with what the cell shows now, so that it can keep
// data of its own; base styles are stored as they are.
BOOL CGXGridCore::RangeStore::StoreCell(ROWCOL nRow, ROWCOL nCol, const CGXStyle* pCellStyle, int mtCell)
{
    // Base styles never go through a control.
    if (nType <= gxStoreBaseStyle) return grid.StoreCellStyle(nRow, nCol, pCellStyle, mtCell, nType);
    CGXStyle* pOld = nullptr;
    // When the grid supplies an override, that stands for the cell's current look instead of a
    // fresh composition.
    const CGXStyle* pOldStyle = grid.m_pOldStyleOverride;
    if (!pOldStyle) {
        pOld = grid.NewScratchStyle();
        grid.ComposeCellStyle(nRow, nCol, *pOld, TRUE);
        pOldStyle = pOld;
    }
    // The control is taken from the new style if it names one, else from the old; id 0 gives the
    // default control, and with none registered the store goes straight to the grid.
    WORD nControl = 0;
    if (pCellStyle && pCellStyle->GetIncludeControl())
        nControl = pCellStyle->GetControl();
    else if (pOldStyle->GetIncludeControl())
        nControl = pOldStyle->GetControl();
    CGXControl* pControl = grid.GetRegisteredControl(nControl);
    const BOOL bResult = pControl ? pControl->StoreStyleRange(nRow, nCol, pCellStyle, mtCell, nType, pOldStyle)
                                  : grid.StoreCellStyle(nRow, nCol, pCellStyle, mtCell, nType);
    // pOld is null when the override was used, and RecycleStyle ignores null.
    grid.RecycleStyle(pOld);
    return bResult;
}

// A whole walk that changed nothing leaves no undo; one that changed cells is redrawn and
// recorded.
void CGXGridCore::RangeStore::Finish(const CGXCellRange& rangeIn)
{
    if (!bChanged) {
        // The undo collected for a walk that changed nothing is deleted, and the data store's undo
        // record is discarded.
        DeleteStyleArray(pUndoArray);
        pUndoArray = nullptr;
        if (pData) pData->DiscardUndoInfo();
        return;
    }
    if (pData) pData->EnableUndoInfo(bOldDataUndo);
    // Float and merge cells in the stored range are queued for recomputation before the redraw.
    grid.QueueFloatCellsRange(range, -1);
    grid.QueueMergeCellsRange(range, -1);
    // The redraw uses the caller's range, so a row or column store repaints whole rows or columns
    // rather than only their base-style cells.
    grid.RedrawRange(rangeIn, pStyle, mt, nType, flags, TRUE);
    grid.SetDocumentModified(TRUE);
    if (!pUndoArray) return;
    AddUndoCommand();
    // After an undo or redo the current cell moves to the range's top-left cell.
    if (ctCmd == gxUndo || ctCmd == gxRedo)
        grid.m_pUndoImp->SetCurrentCellAfterCommand(&grid, range.top, range.left, TRUE);
}

// What a canceled walk did is whole rows from the top plus the current row up to the last cell
// stored: rows top to the current row across the full width are restored when the user asked
// for it, or else recorded and redrawn.
void CGXGridCore::RangeStore::EndCanceled(BOOL bOldInRangeStore)
{
    // For rows 10 to 19 four cells wide, canceled while in row 12, done covers rows 10 to 12, and
    // nDone is 3 * 4 = 12 undo entries.
    const CGXCellRange done(range.top, range.left, nDoneRow, range.right);
    if (pUndoArray && CGXLongOperation::GetRollbackConfirmed()) {
        const ULONGLONG nDone = ULONGLONG(nDoneRow - range.top + 1) * nWidth;
        auto* pRestore = new CObArray;
        pRestore->SetSize(INT_PTR(nDone));
        for (ULONGLONG i = 0; i < nDone && i < ULONGLONG(pUndoArray->GetSize()); ++i) {
            // Each moved style is nulled in pUndoArray, so the two deletes below never free the
            // same style twice.
            pRestore->SetAt(INT_PTR(i), pUndoArray->GetAt(INT_PTR(i)));
            pUndoArray->SetAt(INT_PTR(i), nullptr);
        }
        // The rollback store runs with the range-store flag from before this store, so it
        // announces its range as a top-level store does.
        PvWithValue(grid.m_bInRangeStore, bOldInRangeStore,
                    [&] { grid.ApplyStyleToRange(done, nullptr, gxCopy, nType, pRestore, flags, gxRollback); });
        DeleteStyleArray(pRestore);
        DeleteStyleArray(pUndoArray);
        pUndoArray = nullptr;
    } else {
        if (pUndoArray) AddUndoCommand();
        grid.RedrawRange(done, pStyle, mt, nType, flags, TRUE);
    }
    // A canceled walk reports no change, whether it was rolled back or recorded.
    bChanged = FALSE;
}

void CGXGridCore::RangeStore::AddUndoCommand()
{
    // The data store's record goes last, after the nCells styles, which is where BeginDataUndo
    // looks for it on a restore.
    if (pData) pUndoArray->Add(pData->GetUndoInfo());
    CGXCommand* pCmd = grid.m_pUndoImp->CreateSetStyleRangeCmd(range, nType, pUndoArray);
    pUndoArray = nullptr;  // the command holds it now (or the factory dropped it)
    grid.AddCommand(pCmd, ctCmd);
}

BOOL CGXGridCore::SetValueRange(const CGXCellRange& range, LPCTSTR pszValue, int mt, int nType, UINT flags, int ctCmd)
{
    CGXStyle* pStyle = NewScratchStyle();
    // A null text is stored as an empty value; the scratch style holds nothing but the value.
    pStyle->SetValue(pszValue ? pszValue : "");
    const BOOL bResult = ApplyStyleToRange(range, pStyle, mt, nType, nullptr, flags, ctCmd);
    RecycleStyle(pStyle);
    return bResult;
}

BOOL CGXGridCore::StoreCellDisplayText(ROWCOL nRow, ROWCOL nCol, LPCTSTR pszText, UINT flags, const CGXStyle* pStyle)
{
    CGXStyle* pScratch = nullptr;
    // Without a given style the cell's current look is composed, so the control that shows the
    // cell receives the text.
    if (!pStyle) {
        pScratch = NewScratchStyle();
        ComposeCellStyle(nRow, nCol, *pScratch, TRUE);
        pStyle = pScratch;
    }
    CGXControl* pControl = GetRegisteredControl(pStyle->GetIncludeControl() ? pStyle->GetControl() : WORD(0));
    // FALSE when no control is found, including when no default control is registered.
    const BOOL bResult = pControl ? pControl->StoreDisplayText(nRow, nCol, pszText, flags, pStyle) : FALSE;
    RecycleStyle(pScratch);
    return bResult;
}

void CGXGridCore::RedrawRange(const CGXCellRange& range, const CGXStyle* pStyle, int mt, int nType, UINT flags,
                              BOOL bSendHint)
{
    const BOOL bVisible = m_pGridWnd && m_pGridWnd->GetSafeHwnd() && m_pGridWnd->IsWindowVisible();
    // Painting needs a visible window, no redraw lock and flags other than GX_NOREDRAW; the hint
    // below is sent even when nothing is painted.
    if (!(m_pParam && m_pParam->IsRedrawLocked()) && bVisible && flags != GX_NOREDRAW) {
        CGXCellRange r = range;
        if (r.IsCols())
            RedrawCells(0, r.left, RowCount(), r.right, flags);
        else if (r.IsRows())
            RedrawCells(r.top, 0, r.bottom, ColCount(), flags);
        else if (r.IsTable())
            RedrawCells(0, 0, RowCount(), ColCount(), flags);
        else {
            // Widen to the spans touching the corners.
            CGXCellRange span;
            // Spans touching the two corners are unioned in, so a merged or floating block that
            // only partly overlaps the range is repainted whole.
            if (SpanOfCell(r.top, r.left, span)) r.UnionOf(r, span);
            if (SpanOfCell(r.bottom, r.right, span)) r.UnionOf(r, span);
            RedrawCells(r.top, r.left, r.bottom, r.right, flags);
        }
    }
    if (m_pUpdateHintImp && bSendHint && m_bHintsEnabled)
        m_pUpdateHintImp->SendHint(this, gxHintStyleRange, &range, pStyle, DWORD(mt), DWORD(nType), flags);
}

// ---- Whole style tables ----

BOOL CGXGridCore::ChangeStylesMap(const CGXStylesMap& map, UINT flags, int ctCmd)
{
    CGXStylesMap* pMap = GetStylesMap();
    if (!pMap || (m_pParam->IsReadOnlyLocked() && IsReadOnly())) return FALSE;
    // The undo command gets a copy of the map taken before Assign changes it.
    if (m_pUndoImp && ctCmd != gxRollback && m_pParam->IsEnableUndo())
        AddCommand(m_pUndoImp->CreateChangeStylesMapCmd(new CGXStylesMap(*pMap)), ctCmd);
    pMap->Assign(map);
    SetDocumentModified(TRUE);
    // Every float cell in the table is queued, since any base style may change how far text
    // floats.
    QueueFloatCellsRange(CGXCellRange().SetTable(), -1);
    OnStylesMapChanged(flags, TRUE);
    return TRUE;
}

BOOL CGXGridCore::OnStylesMapChanged(UINT flags, BOOL bSendHint)
{
    RefreshBaseStylePointers();
    // Zeroing the font units, with the caches freed below, makes sizes be measured again from the
    // new styles.
    m_nVertFontUnit = m_nHorzFontUnit = 0;
    FreeGdiCache();
    FreeFontCache();
    ResetSizeCaches();
    Redraw(flags, FALSE);
    if (m_pUpdateHintImp && bSendHint && m_bHintsEnabled)
        return m_pUpdateHintImp->SendHint(this, gxHintStylesMap, nullptr, nullptr, flags);
    return TRUE;
}

BOOL CGXGridCore::ChangeProperties(const CGXProperties& props, UINT flags, int ctCmd)
{
    CGXProperties* pProps = GetProperties();
    if (!pProps || (m_pParam->IsReadOnlyLocked() && IsReadOnly())) return FALSE;
    // As with the styles map, the old properties are copied for undo before being overwritten.
    if (m_pUndoImp && ctCmd != gxRollback && m_pParam->IsEnableUndo())
        AddCommand(m_pUndoImp->CreateChangePropertiesCmd(new CGXProperties(*pProps)), ctCmd);
    pProps->Assign(props);
    SetDocumentModified(TRUE);
    RedrawWithHint(flags, TRUE);
    return TRUE;
}

BOOL CGXGridCore::RedrawWithHint(UINT flags, BOOL bSendHint)
{
    RefreshBaseStylePointers();
    Redraw(flags, FALSE);
    if (m_pUpdateHintImp && bSendHint && m_bHintsEnabled)
        return m_pUpdateHintImp->SendHint(this, gxHintProperties, nullptr, nullptr, flags);
    return TRUE;
}

BOOL CGXGridCore::ChangeBaseStyle(WORD wStyleId, const CGXStyle& style, int mt, UINT flags, int ctCmd)
{
    if (!m_pParam || !GetStylesMap() || (m_pParam->IsReadOnlyLocked() && IsReadOnly())) return FALSE;
    // Throws for an id not in the map, before any undo command is added.
    CGXStyle& base = LookupBaseStyle(wStyleId);
    // Before initialisation is done, changes to base styles record no undo.
    if (m_bInitDone && m_pUndoImp && ctCmd != gxRollback && m_pParam->IsEnableUndo()) {
        UINT nResourceId = 0;
        LPCTSTR pszName = GetStylesMap()->LookupStyleName(wStyleId, nResourceId);
        // The command receives the base style before ChangeStyle modifies it, together with its
        // name, or an empty name when none is found.
        AddCommand(m_pUndoImp->CreateChangeBaseStyleCmd(wStyleId, base, pszName ? pszName : ""), ctCmd);
    }
    base.ChangeStyle(style, mt);
    SetDocumentModified(TRUE);
    QueueFloatCellsRange(CGXCellRange().SetTable(), -1);
    OnBaseStyleChanged(wStyleId, flags, TRUE);
    return TRUE;
}

void CGXGridCore::OnBaseStyleChanged(WORD wStyleId, UINT flags, BOOL bSendHint)
{
    // Caches and measurements are dropped only after initialisation; before that only the redraw
    // and hint run.
    if (m_bInitDone) {
        RefreshBaseStylePointers();
        ReleaseMeasureDC();
        FreeGdiCache();
        FreeFontCache();
        m_nVertFontUnit = m_nHorzFontUnit = 0;
        ResetSizeCaches();
    }
    Redraw(flags, FALSE);
    if (m_pUpdateHintImp && bSendHint && m_bHintsEnabled)
        m_pUpdateHintImp->SendHint(this, gxHintBaseStyle, nullptr, nullptr, wStyleId, flags);
}

// ---- Control registry ----

CGXControl* CGXGridCore::GetRegisteredControl(WORD nID)
{
    // Id 0 always means the default control, which may be null.
    if (nID == 0) return m_pDefaultControl;
    // The last control found is remembered, so repeated lookups of one id skip the map.
    if (m_pLastControl && nID == m_nLastControlId) return m_pLastControl;
    auto it = m_controls.find(nID);
    CGXControl* pControl = it != m_controls.end() ? it->second : nullptr;
    if (!pControl) {
        // Unknown ids are created on demand by the library's control factory and registered;
        // without a factory, or when it creates nothing, the default control is returned and
        // nothing is registered.
        if (CGXAbstractControlFactory* pFactory = GXGetLibraryState().m_pControlFactory)
            pControl = pFactory->CreateControl(nID, this);
        if (!pControl) return m_pDefaultControl;
        RegisterControl(nID, pControl, FALSE, FALSE);
    }
    m_nLastControlId = nID;
    m_pLastControl = pControl;
    return pControl;
}

void CGXGridCore::RegisterControl(WORD nID, CGXControl* pControl, BOOL bDefault, BOOL bRegisterName)
{
    auto it = m_controls.find(nID);
    // Registering a new control under a used id deletes the old one and clears every pointer the
    // grid held to it, so none is left dangling.
    if (it != m_controls.end() && it->second != pControl) {
        CGXControl* pOld = it->second;
        if (m_pLastControl == pOld) {
            m_pLastControl = nullptr;
            m_nLastControlId = 0;
        }
        if (m_pDefaultControl == pOld) m_pDefaultControl = nullptr;
        if (m_pCurrentCellControl == pOld) m_pCurrentCellControl = nullptr;
        delete pOld;
    }
    m_controls[nID] = pControl;
    if (bRegisterName)
        if (CGXStylesMap* pMap = GetStylesMap()) pMap->RegisterControl(nID);
    // The first control registered becomes the default even when bDefault is FALSE.
    if (bDefault || !m_pDefaultControl) m_pDefaultControl = pControl;
}
