// The directory pane.

#include "app/MainFrm.h"  // first: the controls' definitions before the framework's
#include "app/DaoqueryView.h"

#include "app/Config.h"
#include "app/DirectoryDialogs.h"
#include "app/DirectoryFault.h"
#include "app/DirectoryQuery.h"
#include "app/FrameCommands.h"
#include "app/PaneViews.h"
#include "app/ViewerDoc.h"
#include "grid/core/gxcolor.h"
#include "grid/core/gxobjfile.h"
#include "grid/core/gxprop.h"
#include "platform/base/CFile.h"
#include "platform/base/scopedvalue.h"
#include "platform/ui/cmdui.h"
#include "resources/directory_ids.h"
#include "resources/frame_ids.h"

#include "platform/base/textcase.h"
#include "platform/ui/winapp.h"
#include "grid/core/gxredrawlock.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

IMPLEMENT_DYNCREATE(CDaoqueryView, CGXDaoRecordView)

namespace {

// The cell-mouse flags of a press and a release.
constexpr UINT kCellDown = 0x04, kCellUp = 0x10;
// Page Up and Page Down move this many entries while a details page is shown.
constexpr long kPageEntries = 7;
// At most this many records are counted before the first paint, and in each idle step after
// it, for at most this long: a statement that joins tables reads many rows for each it gives.
// An idle step holds the keys and the mouse back while it runs, so it stays well under what a
// person notices.
constexpr long kCountFirstStep = 1000;
constexpr long kCountIdleStep = 5000;
constexpr std::chrono::milliseconds kCountFirstTime{5};
constexpr std::chrono::milliseconds kCountIdleTime{2};
// Records counted between two looks at the clock: a search of two conditions passes over many
// rows for each record it finds, so a slice of it is dearer than a slice of the whole table.
constexpr long kCountSlice = 4;
// The view's cell tips wait this long (ms) once the cell-tip plug-in exists.
constexpr UINT kCellTipDelay = 500;
// The borderless pane 0 that shows "Ready".
constexpr int kReadyPaneWidth = 350;
// The fewest rows the typed-text jump halves over; fewer are decided from the first row.
constexpr long kRowsForHalving = 3;

const char kNoEntriesText[] = "The directory contains no entries that match your criteria, please try again";
const char kNoMatchText[] = "No records were found that match your search.";
const char kNoRankText[] = "Error! Unable to sort this column, [%s] was not found in the directory database.";

// A key text is a record key when it is a whole number above 0.
long KeyOfText(const CString& text)
{
    CString t = text;
    t.Trim();
    if (t.IsEmpty() || t.GetLength() > 10) return -1;
    long v = 0;
    for (int i = 0; i < t.GetLength(); ++i) {
        if (t[i] < '0' || t[i] > '9') return -1;
        v = v * 10 + (t[i] - '0');
    }
    return v > 0 ? v : -1;
}

// A count the engine gave up on (a stored statement whose rows never end) is not learnt again by
// reading every record: the grid lists what it has read, and the user is told why.
bool EngineGaveUp(const CDaoException& e)
{
    return e.m_pErrorInfo && e.m_pErrorInfo->m_lErrorCode == JET_ERR_RESOURCES;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDaoqueryView, CGXDaoRecordView)
    ON_COMMAND(ID_RECORD_FIRST, OnFirstEntry)
    ON_COMMAND(ID_RECORD_LAST, OnLastEntry)
    ON_COMMAND(ID_RECORD_NEXT, OnNextEntry)
    ON_COMMAND(ID_RECORD_PREV, OnPrevEntry)
    ON_COMMAND_RANGE(ID_KEY_DOWN, ID_KEY_HOME, OnKeyEntry)
    ON_COMMAND_RANGE(ID_KEY_PAGEUP, ID_KEY_PAGEDOWN, OnKeyEntry)
    ON_COMMAND_RANGE(ID_KEY_LEFT, ID_KEY_RIGHT, OnKeyLeftRight)
    ON_COMMAND_RANGE(ID_ZOOM_ENLARGE, ID_ZOOM_100, OnZoomCommand)
    ON_UPDATE_COMMAND_UI_RANGE(ID_ZOOM_ENLARGE, ID_ZOOM_REDUCE, OnUpdateZoomInOut)
    ON_UPDATE_COMMAND_UI(ID_ZOOM_100, OnUpdateZoom100)
    ON_COMMAND(ID_NO_ENTRIES_MESSAGE, OnNoEntriesMessage)
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
    ON_WM_CONTEXTMENU()
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

CDaoqueryView::CDaoqueryView() = default;

CDaoqueryView::~CDaoqueryView() { SaveGridSettings(); }

CViewerDoc* CDaoqueryView::GetViewerDoc() const { return dynamic_cast<CViewerDoc*>(CGXView::GetDocument()); }

CMainFrame* CDaoqueryView::GetMainFrame() const
{
    return m_hWnd ? dynamic_cast<CMainFrame*>(GetParentFrame()) : nullptr;
}

CString CDaoqueryView::GridSettingsPath() { return GetDataPath() + "GridSettings.dat"; }

// ---- Status bar ----

void CDaoqueryView::SetPaneText(UINT nPaneID, const CString& strText)
{
    if (CMainFrame* pFrame = GetMainFrame(); pFrame && pFrame->m_wndStatusBar.m_hWnd)
        pFrame->m_wndStatusBar.SetPaneText(pFrame->m_wndStatusBar.CommandToIndex(nPaneID), strText);
}

void CDaoqueryView::ShowFootnoteOrReady()
{
    CViewerDoc* pDoc = GetViewerDoc();
    if (pDoc && !pDoc->m_strFootnote.IsEmpty()) {
        SetPaneText(CMainFrame::kMessagePaneID, pDoc->m_strFootnote);
        return;
    }
    CMainFrame* pFrame = GetMainFrame();
    if (!pFrame || !pFrame->m_wndStatusBar.m_hWnd) return;
    CStatusBar& bar = pFrame->m_wndStatusBar;
    const int nPane = bar.CommandToIndex(CMainFrame::kMessagePaneID);
    UINT nID = 0, nStyle = 0;
    int cx = 0;
    bar.GetPaneInfo(nPane, nID, nStyle, cx);
    if (nStyle != (SBPS_NOBORDERS | SBPS_STRETCH) || cx != kReadyPaneWidth)
        bar.SetPaneInfo(nPane, nID, SBPS_NOBORDERS | SBPS_STRETCH, kReadyPaneWidth);
    if (bar.GetPaneText(nPane) != "Ready") bar.SetPaneText(nPane, "Ready");
}

// ---- Initial update and the view's own query ----

void CDaoqueryView::DeletePleaseWait() { m_pPleaseWait.reset(); }

void CDaoqueryView::OnInitialUpdate()
{
    DeletePleaseWait();
    InstallIntelliMousePlugin();
    CViewerDoc* pDoc = GetViewerDoc();
    BOOL bFirstSetup = FALSE;
    if (pDoc && !pDoc->m_pGridParam) {
        pDoc->m_pGridParam = new CGXDaoParam;
        bFirstSetup = TRUE;
    }
    if (pDoc) AttachParam(pDoc->m_pGridParam, FALSE);
    if (pDoc) {
        m_pDatabase = &pDoc->m_database;
        SetRecordset(&pDoc->m_recordset);
        if (!OpenQuery()) SetRecordset(nullptr);
    }
    m_bBlankPaint = FALSE;
    if (m_pPleaseWait) {
        m_pPleaseWait->Close();
        CGXDaoRecordView::OnInitialUpdate();
        DeletePleaseWait();
    } else {
        CGXDaoRecordView::OnInitialUpdate();
    }
    ReloadFromRecordset();
    EnableUpdateHints(FALSE);
    InstallCellTipPlugin(nullptr, FALSE, FALSE, kCellTipDelay);
    CGXGridParam* pParam = GetParam();
    if (pParam) pParam->EnableUndo(FALSE);
    if (bFirstSetup && pParam) {
        ApplyFixedColumnWidths();
        CGXStyle standard;
        standard.SetFont(CGXFont().SetSize(8.0));
        ModifyStandardStyle(standard, gxOverride, GX_NOREDRAW, gxRollback);
        pParam->SetImmediateScrollUpdate(TRUE);
        pParam->SetDrawOrder(0);
        pParam->SetGridLineStyle(1);
        pParam->SetSelectionFlags(GX_SELROW | GX_SELCOL);
        if (CGXProperties* pProps = GetProperties()) {
            pProps->SetMarkRowHeader(TRUE);
            pProps->SetMarkColumnHeader(TRUE);
        }
        const CGXPackedPen nullPen(PS_NULL, 1, RGB(0, 0, 0));
        CGXStyle colHeader;
        colHeader.SetBorders(gxBorderAll, nullPen)
            .SetAutoSize(TRUE)
            .SetHorizontalAlignment(DT_LEFT)
            .SetInteriorColor(GXSYSCOLOR(COLOR_BTNFACE));
        ModifyColumnHeaderStyle(colHeader, gxOverride, GX_NOREDRAW, gxRollback);
        CGXStyle rowHeader;
        rowHeader.SetBorders(gxBorderAll, nullPen);
        ModifyRowHeaderStyle(rowHeader, gxOverride, GX_NOREDRAW, gxRollback);
        pParam->SetSetupOption(TRUE);
        pParam->SetOptionMask(15);
    }
    SetAllowAppend(FALSE);
    SetReadOnly(TRUE);
    if (pParam) pParam->EnableUndo(FALSE);
    for (ROWCOL nCol = HeaderCols() + 1; nCol <= ColCount(); ++nCol)
        if (!IsColHidden(nCol)) {
            PlaceCurrentCell(HeaderRows() + 1, nCol);
            break;
        }
    // The footnote is read from the open database only: a user who gave up on it at start-up
    // is not asked again.
    if (pDoc && pDoc->m_database.IsOpen() && !PvStartupAbandoned()) pDoc->GetFootnote();
    ShowFootnoteOrReady();
    ApplyFixedColumnWidths();
    CDaoRecordset* pOpened = GetRecordset();
    if (pOpened && pOpened->IsOpen())
        SortStateFromOrder(pOpened->m_strSort);
    else
        ResetSortState();
}

BOOL CDaoqueryView::OpenQuery()
{
    CViewerDoc* pDoc = GetViewerDoc();
    CDaoRecordset* pSet = GetRecordset();
    // A user who gave up on the database while the frame was made is not asked again.
    if (!pDoc || !pSet || PvStartupAbandoned()) return FALSE;
    try {
        pDoc->OpenDirectoryDatabase();
        CString defaultSort;
        pDoc->GetDefaultSort(defaultSort);
        CString statement = pDoc->m_strQuery.IsEmpty() ? ShowAllQuery(defaultSort) : pDoc->m_strQuery;
        CString base = statement, sort;
        const BOOL bHasOrder = SplitOrderBy(base, sort);
        if (pSet->IsOpen() && statement.Find(pSet->GetSQL()) == 0 && !pSet->GetSQL().IsEmpty()) {
            m_counter.Abandon();
            m_nTotalRecords = CountStatementRecords(m_pDatabase, base);
        } else {
            if (pSet->IsOpen()) pSet->Close();
            CGXDaoParam* pParam = DaoParamObject();
            if (pParam) {
                CGXRecSetInfo* pInfo = pParam->GetRecSetInfo();
                pInfo->m_sText1 = statement;
                pInfo->m_sText3 = GetDatabasePath();
            }
            pSet->m_strSort.Empty();
            pSet->m_strFilter.Empty();
            pSet->m_strSort = bHasOrder ? sort : defaultSort;
            pSet->m_pDatabase = m_pDatabase;
            if (!m_pPleaseWait) {
                m_pPleaseWait = std::make_unique<CPleaseWaitDlg>();
                if (!m_pPleaseWait->Create(this)) m_pPleaseWait.reset();
            }
            if (!OpenAndCount(*pSet, base)) return FALSE;
            pDoc->m_strSort = pSet->m_strSort;
        }
        ShowTotalRecords();
        return TRUE;
    } catch (const CDaoException&) {
        m_bEmptyNotice = TRUE;
        DeletePleaseWait();
        const BOOL bBlank = OpenBlank();
        SetPaneText(ID_INDICATOR_RECORDS, kNoRecordsFound);
        return bBlank;
    } catch (const CViewerAbort&) {
        // The user gave up on the database; the frame is closing.
        DeletePleaseWait();
        return FALSE;
    }
}

BOOL CDaoqueryView::OpenAndCount(CDaoRecordset& set, const CString& strStatement)
{
    m_counter.Abandon();
    m_bCountCutShort = FALSE;
    set.Open(AFX_DAO_USE_DEFAULT_TYPE, strStatement);
    set.SetLockingMode(FALSE);
    if (!set.IsOpen()) return FALSE;
    // A result without records is a failure.
    if (set.IsEOF()) PvThrowDaoError(JET_ERR_NO_CURRENT_RECORD, "No current record.");
    // Counting a result most people share walks most of an index: a first screen's worth is
    // counted now, the rest after the first paint, in idle time. It counts the recordset's own
    // statement, its sort included: a join's count keeps the last records of that order.
    m_nTotalRecords = -1;
    BOOL bComplete = FALSE;
    try {
        m_counter.Start(m_pDatabase, set.GetSQL());
        bComplete = CountFor(kCountFirstStep, kCountFirstTime);
    } catch (const CDaoException& e) {
        m_counter.Abandon();
        if (EngineGaveUp(e)) {
            OnRecordsCutShort(e);
            return TRUE;
        }
        bComplete = FALSE;
    }
    if (bComplete || !m_counter.IsRunning()) TakeCount(bComplete);
    return TRUE;
}

BOOL CDaoqueryView::CountFor(long nMost, std::chrono::milliseconds budget)
{
    // Wall time, not the tick count: the headless back end's clock stands still while we work.
    const auto start = std::chrono::steady_clock::now();
    for (long n = 0; n < nMost; n += kCountSlice) {
        if (m_counter.Step(std::min(kCountSlice, nMost - n))) return TRUE;
        if (std::chrono::steady_clock::now() - start >= budget) break;
    }
    return m_counter.IsComplete();
}

void CDaoqueryView::TakeCount(BOOL bComplete)
{
    if (bComplete) {
        m_nTotalRecords = m_counter.GetCount();
        // The records of the recordset's own statement: its end is reached without a recount.
        if (CDaoRecordset* pSet = GetRecordset(); pSet && pSet->IsOpen()) pSet->PvTakeRecordCount(m_counter);
    } else {
        // The count could not be read on its own: moving to the last record learns it.
        m_nTotalRecords = 0;
        if (CDaoRecordset* pSet = GetRecordset(); pSet && pSet->IsOpen()) {
            pSet->MoveLast();
            m_nTotalRecords = pSet->GetRecordCount();
        }
    }
    m_counter.Abandon();
}

long CDaoqueryView::GetTotalRecords()
{
    if (m_nTotalRecords < 0) {
        BOOL bComplete = FALSE;
        try {
            bComplete = m_counter.Finish();
        } catch (const CDaoException& e) {
            if (EngineGaveUp(e)) {
                OnRecordsCutShort(e);
                return m_nTotalRecords;
            }
            bComplete = FALSE;
        }
        try {
            TakeCount(bComplete);
        } catch (const CDaoException& e) {
            if (EngineGaveUp(e)) {
                OnRecordsCutShort(e);
                return m_nTotalRecords;
            }
            m_nTotalRecords = 0;
        }
        ShowTotalRecords();
    }
    return m_nTotalRecords;
}

BOOL CDaoqueryView::StepRecordCount()
{
    if (m_nTotalRecords >= 0) return FALSE;
    BOOL bComplete = FALSE;
    try {
        bComplete = CountFor(kCountIdleStep, kCountIdleTime);
    } catch (const CDaoException& e) {
        m_counter.Abandon();
        if (EngineGaveUp(e)) {
            OnRecordsCutShort(e);
            return FALSE;
        }
    }
    if (!bComplete && m_counter.IsRunning()) return TRUE;
    GetTotalRecords();
    return FALSE;
}

void CDaoqueryView::ShowTotalRecords()
{
    SetPaneText(ID_INDICATOR_RECORDS, m_nTotalRecords >= 0 ? TotalRecordsText(m_nTotalRecords) : CString());
}

BOOL CDaoqueryView::OpenBlank()
{
    CDaoRecordset* pSet = GetRecordset();
    if (!pSet) return FALSE;
    m_counter.Abandon();
    m_bCountCutShort = FALSE;
    m_nTotalRecords = 0;
    try {
        if (pSet->IsOpen()) pSet->Close();
        pSet->m_strSort.Empty();
        pSet->m_strFilter.Empty();
        pSet->m_pDatabase = m_pDatabase;
        pSet->Open(AFX_DAO_USE_DEFAULT_TYPE, kBlankQuery);
        return pSet->IsOpen();
    } catch (const CDaoException&) {
        // Not even the Blank table: the grid stays empty over a closed recordset.
        if (pSet->IsOpen()) pSet->Close();
        return FALSE;
    }
}

// ---- Running queries ----

BOOL CDaoqueryView::RunQuery(const CString& strStatement)
{
    CViewerDoc* pDoc = GetViewerDoc();
    if (!pDoc) return FALSE;
    if (!GetRecordset()) SetRecordset(&pDoc->m_recordset);
    CDaoRecordset* pSet = GetRecordset();
    if (!m_pDatabase) m_pDatabase = &pDoc->m_database;
    try {
        if (pSet->IsOpen()) {
            PlaceCurrentCell(HeaderRows() + 1, HeaderCols() + 1);
            pSet->Close();
        }
        pSet->m_strSort.Empty();
        pSet->m_strFilter.Empty();
        CString statement = strStatement, sort;
        if (SplitOrderBy(statement, sort)) pSet->m_strSort = sort;
        pSet->m_pDatabase = m_pDatabase;
        CPleaseWaitDlg wait;
        if (!wait.Create(this)) AfxMessageBox("Dialog is not created");
        pDoc->OpenDirectoryDatabase();
        OpenAndCount(*pSet, statement);
        wait.Close();

        CGXRedrawLock lock(*this);
        ReloadFromRecordset();
        if (m_bSettingsPending) {
            LoadGridSettings();
            m_bSettingsPending = FALSE;
        }
        ApplyFixedColumnWidths();
        lock.Unlock();
        Redraw(GX_INVALIDATE);

        if (pSet->IsOpen()) {
            for (ROWCOL nCol = HeaderCols() + 1; nCol <= ColCount(); ++nCol)
                if (FieldNameOfCol(nCol).CompareNoCase(kLastNameField) == 0 && !IsColHidden(nCol)) {
                    PlaceCurrentCell(HeaderRows() + 1, nCol);
                    break;
                }
        }
        SortStateFromOrder(pSet->m_strSort);
        ShowTotalRecords();
        pDoc->GetFootnote();
        ShowFootnoteOrReady();
        pDoc->m_strQuery = strStatement;
        pDoc->m_strSort = pSet->m_strSort;
        return pSet->IsOpen();
    } catch (const CDaoException& e) {
        CGXRedrawLock lock(*this);
        // Without the Blank table the grid lets go of the closed recordset, which it would
        // otherwise try to open again on its own and report in the engine's words.
        if (!OpenBlank()) SetRecordset(nullptr);
        ReloadFromRecordset();
        // The grid shows the placeholder, or nothing at all when the Blank table failed too:
        // neither is a layout to keep.
        m_bPlaceholder = TRUE;
        for (ROWCOL nCol = HeaderCols() + 1; nCol <= ColCount(); ++nCol)
            StoreHideCol(nCol, IsRankColumnName(FieldNameOfCol(nCol)));
        ResetSizeCaches();
        ResetSortState();
        lock.Unlock();
        Redraw(GX_INVALIDATE);
        SetPaneText(ID_INDICATOR_RECORDS, kNoRecordsFound);
        // A damaged directory, or a statement the engine gave up on, is no search that found
        // nothing; one cut short because the program is ending needs no word.
        if (EngineGaveUp(e))
            ShowDaoError(e);
        else if (!e.m_pErrorInfo || e.m_pErrorInfo->m_lErrorCode != JET_ERR_CANCELED)
            DirectoryFaultBox(kNoMatchText, MB_ICONINFORMATION);
        return FALSE;
    } catch (const CViewerAbort&) {
        // The user gave up on the database and the frame has closed with this view: nothing
        // of it may be touched.
        return FALSE;
    }
}

BOOL CDaoqueryView::RequeryAllEntries(BOOL bKeepWidths)
{
    try {
        // The widths belong to the columns where they stand: the columns keep their order too.
        CDWordArray order;
        if (bKeepWidths) {
            const ROWCOL nCols = ColCount();
            m_savedWidths.assign(size_t(nCols), 0);
            if (nCols > 0) FillColWidths(1, nCols, m_savedWidths.data());
            if (const CGXDaoParam* pDao = DaoParamObject()) order.Copy(pDao->m_ColOrder);
        }
        const BOOL bOk = RunQuery(kDirectoryQuery);
        if (bKeepWidths) {
            RestoreColumnOrder(order);
            // The query before may have had fewer columns: later columns keep the width the
            // reload gave them.
            for (ROWCOL nCol = 1; nCol <= ColCount(); ++nCol) {
                if (IsColHidden(nCol))
                    HideCols(nCol, nCol, TRUE, nullptr, GX_NOREDRAW, gxRollback);
                else if (nCol <= m_savedWidths.size())
                    SetColWidths(nCol, nCol, m_savedWidths[nCol - 1], nullptr, GX_NOREDRAW, gxRollback);
            }
            m_savedWidths.clear();
            Redraw(GX_INVALIDATE);
        }
        return bOk;
    } catch (const CDaoException&) {
        m_savedWidths.clear();
        throw;
    } catch (const CException&) {
        m_savedWidths.clear();
        return FALSE;
    } catch (const std::exception&) {
        m_savedWidths.clear();
        return FALSE;
    }
}

void CDaoqueryView::RefreshGrid()
{
    CGXRedrawLock lock(*this);
    ResetSizeCaches();
    UpdateScrollBars();
    lock.Unlock();
    Redraw(GX_INVALIDATE);
}

// ---- Columns ----

void CDaoqueryView::ReloadFromRecordset()
{
    m_columnMenu.DestroyMenu();
    m_columnMenu.CreatePopupMenu();
    m_nNextMenuId = ID_COLUMN_MENU_FIRST;
    m_bPlaceholder = FALSE;
    m_fieldNames.clear();
    m_rankField.clear();
    m_nDescribedCol = HeaderCols();
    CGXDaoRecordView::ReloadFromRecordset();
    // A count cut short as the list opened holds for the grid that now shows it.
    if (m_bCountCutShort) {
        EndAtRecordsRead();
        if (const ROWCOL nRecords = RecordCount(); nRecords != GX_MAXROWCOL_UNKNOWN) m_nTotalRecords = long(nRecords);
    }
}

WORD CDaoqueryView::DescribeFieldColumn(const CDaoFieldInfo& info, CString& sHeader, long& nWidth)
{
    const WORD nStyle = CGXDaoRecordView::DescribeFieldColumn(info, sHeader, nWidth);
    const ROWCOL nCol = ++m_nDescribedCol;
    const CString& name = info.m_strName;
    const bool bRank = IsRankColumnName(name);
    m_fieldNames.push_back(name);
    m_rankField.push_back(bRank);
    if (bRank) {
        StoreHideCol(nCol, TRUE);
    } else {
        if (name == kNoRecordsFound) {
            StoreHideCol(nCol, FALSE);
            m_bPlaceholder = TRUE;
        } else {
            StoreHideCol(nCol, IsHiddenName(name));
        }
        m_columnMenu.AppendMenu(MF_STRING, m_nNextMenuId++, MenuTextOfField(name));
    }
    nWidth = DirectoryColumnChars(DisplayWidthOfFieldType(info), sHeader);
    return nStyle;
}

CString CDaoqueryView::FieldNameOfCol(ROWCOL nCol)
{
    const short k = FieldIndexOfCol(nCol);
    return k >= 0 && size_t(k) < m_fieldNames.size() ? m_fieldNames[size_t(k)] : CString();
}

int CDaoqueryView::GetColumnIndex(const CString& strField)
{
    const CString name = FieldOfMenuText(strField);
    for (ROWCOL nCol = HeaderCols() + 1; nCol <= ColCount(); ++nCol) {
        CString field = FieldNameOfCol(nCol);
        if (field == "DATA._IKEY") field = kRecordKeyField;
        if (field == name) return int(nCol);
    }
    return -1;
}

BOOL CDaoqueryView::IsHiddenName(const CString& strField) const
{
    for (INT_PTR i = 0; i < m_hiddenNames.GetSize(); ++i)
        if (m_hiddenNames[i] == strField) return TRUE;
    return FALSE;
}

void CDaoqueryView::ToggleColumn(const CString& strField)
{
    const int nCol = GetColumnIndex(strField);
    if (nCol < 0) return;
    const CString name = FieldOfMenuText(strField);
    CGXRedrawLock lock(*this);
    if (IsColHidden(ROWCOL(nCol))) {
        HideCols(ROWCOL(nCol), ROWCOL(nCol), FALSE, nullptr, GX_NOREDRAW);
        for (INT_PTR i = m_hiddenNames.GetSize() - 1; i >= 0; --i)
            if (m_hiddenNames[i] == name) m_hiddenNames.RemoveAt(i);
    } else {
        HideCols(ROWCOL(nCol), ROWCOL(nCol), TRUE, nullptr, GX_NOREDRAW);
        if (!IsHiddenName(name)) m_hiddenNames.Add(name);
    }
    lock.Unlock();
    Redraw(GX_INVALIDATE);
}

void CDaoqueryView::ApplyFixedColumnWidths()
{
    for (ROWCOL nCol = HeaderCols() + 1; nCol <= ColCount(); ++nCol) {
        const long nFixed = FixedColumnWidth(FieldNameOfCol(nCol));
        if (nFixed > 0)
            SetColWidths(nCol, nCol, RowUnitsToPixels(nFixed, HorzFontUnit()), nullptr, GX_NOREDRAW, gxRollback);
    }
}

void CDaoqueryView::ShowDaoError(const CDaoException& e)
{
    DirectoryFaultBox(e.m_pErrorInfo ? e.m_pErrorInfo->m_strDescription : CString(), MB_ICONEXCLAMATION);
}

void CDaoqueryView::OnRecordsCutShort(const CDaoException& e)
{
    // The count says what the grid lists: the records before the damage, or those read before
    // the engine gave up. The list ends there too, so that a move to its end (Ctrl+End, the
    // thumb at the bottom) goes to the last record known instead of reading on to the bound.
    // The count and the list's own read each meet the bound: the user is told once a list.
    const BOOL bTold = m_bCountCutShort;
    m_counter.Abandon();
    m_bCountCutShort = TRUE;
    EndAtRecordsRead();
    const ROWCOL nRecords = RecordCount();
    CDaoRecordset* pSet = GetRecordset();
    m_nTotalRecords = nRecords != GX_MAXROWCOL_UNKNOWN ? long(nRecords)
                      : pSet && pSet->IsOpen()         ? pSet->GetRecordCount()
                                                       : 0;
    ShowTotalRecords();
    if (!bTold) ShowDaoError(e);
}

BOOL CDaoqueryView::ColumnValueText(CString& sText, ROWCOL nCol)
{
    if (!CGXDaoRecordView::ColumnValueText(sText, nCol)) return FALSE;
    const short k = FieldIndexOfCol(nCol);
    if (k < 0 || size_t(k) >= m_rankField.size() || m_rankField[size_t(k)]) return TRUE;
    CViewerDoc* pDoc = GetViewerDoc();
    if (CCipher* pCipher = pDoc ? pDoc->GetCipher() : nullptr) {
        CString plain;
        pCipher->Decrypt(sText, plain);
        sText = plain;
    }
    return TRUE;
}

BOOL CDaoqueryView::FetchStoredStyle(ROWCOL nRow, ROWCOL nCol, CGXStyle& style, int mt, int nType)
{
    const BOOL bStored = CGXDaoRecordView::FetchStoredStyle(nRow, nCol, style, mt, nType);
    if (nType != 0 || nRow <= HeaderRows() || nCol <= HeaderCols()) return bStored;
    const COLORREF band = IsShadedBandRow(nRow - HeaderRows()) ? GXSYSCOLOR(COLOR_SCROLLBAR) : RGB(255, 255, 255);
    style.SetInteriorColor(band).SetBorders(gxBorderAll, CGXPackedPen(PS_SOLID, 1, band));
    return TRUE;
}

// ---- Selection and the current cell ----

BOOL CDaoqueryView::CanSelectRange(const CGXCellRange& range, UINT flags)
{
    if (range.IsCols()) {
        if (range.right > range.left) return FALSE;
    } else if (range.IsTable() || range.bottom > range.top) {
        return FALSE;
    }
    ROWCOL nRow = 0, nCol = 0;
    if (QueryCurrentCell(nRow, nCol)) {
        if (range.IsCols())
            PlaceCurrentCell(nRow, range.left);
        else if (range.IsRows())
            PlaceCurrentCell(range.top, nCol);
    }
    return CGXDaoRecordView::CanSelectRange(range, flags);
}

BOOL CDaoqueryView::PlaceCurrentCell(ROWCOL nRow, ROWCOL nCol, UINT flags)
{
    ShowFootnoteOrReady();
    // GX_INVALID clears the current cell (a reload starts that way); any other target must lie
    // inside the grid's data.
    if (nRow != GX_INVALID || nCol != GX_INVALID) {
        if (nRow == 0 || nCol == 0 || nRow > RowCount() || nCol > ColCount()) return FALSE;
        const CString field = FieldNameOfCol(nCol);
        SetPaneText(ID_INDICATOR_COLUMN,
                    field.IsEmpty() || field.Find("_I") == 0 ? CString() : "Current Column: " + field);
    }
    return CGXDaoRecordView::PlaceCurrentCell(nRow, nCol, m_bKeepFocus ? flags | GX_PLACE_NOFOCUS : flags);
}

BOOL CDaoqueryView::OnLeftCellClick(ROWCOL nRow, ROWCOL nCol, UINT flags)
{
    if (nRow == 0 && nCol > HeaderCols()) {
        HeaderButtonSort(nCol);
        return TRUE;
    }
    if (nRow <= HeaderRows()) return CGXDaoRecordView::OnLeftCellClick(nRow, nCol, flags);
    const int nKeyCol = GetColumnIndex(kRecordKeyField);
    if (nKeyCol > 0 && KeyOfText(CellValueText(nRow, ROWCOL(nKeyCol))) <= 0) return FALSE;
    return CGXDaoRecordView::OnLeftCellClick(nRow, nCol, flags);
}

// ---- Records and their details ----

long CDaoqueryView::GetCurrentRecordKey()
{
    ROWCOL nRow = 0, nCol = 0;
    if (!QueryCurrentCell(nRow, nCol) || nRow <= HeaderRows()) return -1;
    const int nKeyCol = GetColumnIndex(kRecordKeyField);
    if (nKeyCol < 0) return -1;
    return KeyOfText(CellValueText(nRow, ROWCOL(nKeyCol)));
}

void CDaoqueryView::ShowDetailsOfCurrentRow()
{
    const long nKey = GetCurrentRecordKey();
    CMainFrame* pFrame = GetMainFrame();
    if (nKey <= 0) {
        if (pFrame && (m_bPlaceholder || m_nTotalRecords == 0)) pFrame->ForgetRecordDetails();
        return;
    }
    if (pFrame) pFrame->ShowRecordDetails(nKey, TRUE);
}

void CDaoqueryView::ShowCurrentRowDetails()
{
    ClearRangeSelection(GX_INVALIDATE);
    ShowDetailsOfCurrentRow();
}

void CDaoqueryView::GoToEntry(ROWCOL nRow)
{
    ClearRangeSelection(GX_INVALIDATE);
    ROWCOL nCurRow = 0, nCol = HeaderCols() + 1;
    QueryCurrentCell(nCurRow, nCol);
    // The rows up to the target are fetched first: a row not yet read is no row of the grid.
    PrepareRows(nRow);
    if (PlaceCurrentCell(nRow, nCol)) ShowDetailsOfCurrentRow();
}

void CDaoqueryView::StepEntries(long nDelta)
{
    ROWCOL nRow = 0, nCol = 0;
    if (!QueryCurrentCell(nRow, nCol)) nRow = HeaderRows();
    const long nTarget = long(nRow) + nDelta;
    if (nTarget <= long(HeaderRows())) return;
    GoToEntry(ROWCOL(nTarget));
}

void CDaoqueryView::OnFirstEntry() { GoToEntry(HeaderRows() + 1); }
void CDaoqueryView::OnLastEntry()
{
    // The count first, so that the end is reached from the end of the order as Ctrl+End reaches
    // it: asked for by its row, the last record would be read after every record before it.
    GetTotalRecords();
    EnsureCountComplete();
    const ROWCOL nRecords = RecordCount();
    GoToEntry(HeaderRows() + (nRecords == GX_MAXROWCOL_UNKNOWN ? 0 : nRecords));
}
void CDaoqueryView::OnNextEntry() { StepEntries(1); }
void CDaoqueryView::OnPrevEntry() { StepEntries(-1); }

BOOL CDaoqueryView::IsDetailsPageShown() const
{
    CMainFrame* pFrame = GetMainFrame();
    return pFrame && pFrame->m_pMediaView && pFrame->m_pMediaView->IsDetailsPageShown();
}

void CDaoqueryView::OnKeyEntry(UINT nID)
{
    if (!IsDetailsPageShown()) return;
    SetFocus();
    switch (nID) {
    case ID_KEY_DOWN: OnNextEntry(); break;
    case ID_KEY_UP: OnPrevEntry(); break;
    case ID_KEY_HOME: OnFirstEntry(); break;
    case ID_KEY_END: OnLastEntry(); break;
    case ID_KEY_PAGEUP: StepEntries(-kPageEntries); break;
    case ID_KEY_PAGEDOWN: StepEntries(kPageEntries); break;
    default: break;
    }
}

// The frame's Left and Right keys move the current cell from wherever the user types, the Scroll
// To box too: the typing goes on there, so the grid does not take the keyboard.
void CDaoqueryView::OnKeyLeftRight(UINT nID)
{
    const PvScopedValue keep(m_bKeepFocus, TRUE);
    if (nID == ID_KEY_LEFT)
        MoveCurrentCell(GX_LEFT);
    else if (nID == ID_KEY_RIGHT)
        MoveCurrentCell(GX_RIGHT);
}

// ---- Zoom and the empty-directory message ----

void CDaoqueryView::OnZoomCommand(UINT nID)
{
    switch (nID) {
    case ID_ZOOM_ENLARGE: OnZoomIn(); break;
    case ID_ZOOM_REDUCE: OnZoomOut(); break;
    case ID_ZOOM_100: OnZoom100(); break;
    default: break;
    }
}

void CDaoqueryView::OnUpdateZoomInOut(CCmdUI* pCmdUI)
{
    if (m_bSettingsPending)
        pCmdUI->Enable(FALSE);
    else if (pCmdUI->m_nID == ID_ZOOM_ENLARGE)
        OnUpdateZoomIn(pCmdUI);
    else
        OnUpdateZoomOut(pCmdUI);
}

void CDaoqueryView::OnUpdateZoom100(CCmdUI* pCmdUI) { pCmdUI->Enable(!m_bSettingsPending); }

// The first query failed: a damaged directory is told as that, not as a search without results.
void CDaoqueryView::OnNoEntriesMessage() { DirectoryFaultBox(kNoEntriesText, MB_ICONINFORMATION); }

// ---- Drawing and messages ----

void CDaoqueryView::OnDraw(CDC* pDC)
{
    if (m_bBlankPaint) {
        CRect rc;
        GetClientRect(&rc);
        pDC->FillRect(&rc, CBrush::FromHandle(static_cast<HBRUSH>(::GetStockObject(LTGRAY_BRUSH))));
        return;
    }
    CGXDaoRecordView::OnDraw(pDC);
    if (m_bEmptyNotice) {
        // Said once, after the paint: a message box inside the paint would paint again.
        m_bEmptyNotice = FALSE;
        PostMessage(WM_COMMAND, ID_NO_ENTRIES_MESSAGE, 0);
    }
}

void CDaoqueryView::OnLButtonDown(UINT nFlags, CPoint point)
{
    GridOrDefault(OnGridLButtonDown(nFlags, point));
    if (m_hWnd) ShowDetailsOfCurrentRow();
}

void CDaoqueryView::OnRButtonDown(UINT, CPoint point)
{
    CPoint screen = point;
    ClientToScreen(&screen);
    OnContextMenu(this, screen);
}

void CDaoqueryView::OnContextMenu(CWnd*, CPoint point)
{
    if (!m_columnMenu.GetSafeHmenu() || m_columnMenu.GetMenuItemCount() == 0) return;
    if (point.x == -1 && point.y == -1) {  // from the keyboard: at the window's corner
        point = CPoint(0, 0);
        ClientToScreen(&point);
    }
    for (UINT i = 0; i < m_columnMenu.GetMenuItemCount(); ++i) {
        const UINT nID = m_columnMenu.GetMenuItemID(int(i));
        CString text;
        m_columnMenu.GetMenuString(nID, text, MF_BYCOMMAND);
        const int nCol = GetColumnIndex(text);
        m_columnMenu.CheckMenuItem(nID,
                                   MF_BYCOMMAND | (nCol > 0 && !IsColHidden(ROWCOL(nCol)) ? MF_CHECKED : MF_UNCHECKED));
    }
    m_columnMenu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

void CDaoqueryView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // The grid moves when the thumb is released, not while it is dragged.
    if (nSBCode == SB_THUMBTRACK) return;
    GridOrDefault(OnGridVScroll(nSBCode, nPos, pScrollBar));
}

BOOL CDaoqueryView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (nID >= ID_COLUMN_MENU_FIRST && nID <= ID_COLUMN_MENU_LAST && m_columnMenu.GetSafeHmenu() &&
        (nCode == CN_COMMAND || nCode == int(CN_UPDATE_COMMAND_UI))) {
        CString text;
        m_columnMenu.GetMenuString(nID, text, MF_BYCOMMAND);
        if (!text.IsEmpty()) {
            if (nCode == int(CN_UPDATE_COMMAND_UI)) {
                auto* pCmdUI = static_cast<CCmdUI*>(pExtra);
                const int nCol = GetColumnIndex(text);
                pCmdUI->Enable(TRUE);
                pCmdUI->SetCheck(nCol > 0 && !IsColHidden(ROWCOL(nCol)));
                return TRUE;
            }
            if (!pHandlerInfo) ToggleColumn(text);
            return TRUE;
        }
    }
    return CGXDaoRecordView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- The layout file ----

// Each grid column shows again the field it showed when the order was saved (0: its own).
void CDaoqueryView::RestoreColumnOrder(const CDWordArray& order)
{
    const ROWCOL nCount = ColCount();
    for (ROWCOL nCol = HeaderCols() + 1; nCol <= nCount && INT_PTR(nCol) < order.GetSize(); ++nCol) {
        const ROWCOL nWanted = order[INT_PTR(nCol)] ? ROWCOL(order[INT_PTR(nCol)]) : nCol;
        ROWCOL nAt = nCol;
        while (nAt <= nCount && ColOrderIndex(nAt) != nWanted) ++nAt;
        if (nAt <= nCount && nAt != nCol) StoreMoveCols(nAt, nAt, nCol, FALSE);
    }
}

BOOL CDaoqueryView::LoadGridSettings()
{
    CFile file;
    if (!file.Open(GridSettingsPath(), CFile::modeRead | CFile::shareDenyWrite) || file.GetLength() == 0) return FALSE;
    std::unique_ptr<CGXDaoParam> pLoaded(
        static_cast<CGXDaoParam*>(ReadObjectFromArchive(file, RUNTIME_CLASS(CGXDaoParam))));
    file.Close();
    if (!pLoaded) return FALSE;
    // The file keeps a layout; the records and their count are this recordset's. Column-order
    // entries the recordset has no field for are dropped, the widths of its fields are kept.
    const ROWCOL nLastCol = HeaderCols() + ROWCOL(m_fieldNames.size());
    CDWordArray& order = pLoaded->m_ColOrder;
    if (order.GetSize() > INT_PTR(nLastCol) + 1) order.SetSize(INT_PTR(nLastCol) + 1);
    for (INT_PTR i = 0; i < order.GetSize(); ++i)
        if (order[i] > nLastCol) order[i] = 0;
    std::vector<std::pair<ROWCOL, LONG>> widths;
    for (ROWCOL nCol = 0; nCol <= nLastCol; ++nCol) {
        LONG nStored = 0;
        if (pLoaded->LookupStoredSize(FALSE, nCol, nStored)) widths.emplace_back(nCol, nStored);
    }
    if (!pLoaded->m_pRecordStyle) pLoaded->m_pRecordStyle = std::make_unique<CGXStyle>();
    pLoaded->m_bAllowAppend = 0;
    pLoaded->EnableUndo(FALSE);
    pLoaded->SetReadOnly(TRUE);  // the directory is never edited, whatever layout the file kept
    CByteArray hidden;
    hidden.Copy(pLoaded->GetHiddenBits(FALSE));
    ReadOldHiddenColumns(hidden, nLastCol);
    pLoaded->SetHiddenBits(FALSE, hidden);
    // The reload shows the fields in their own order; the file's order is put back afterwards.
    CDWordArray savedOrder;
    savedOrder.Copy(order);
    CGXDaoParam* pParam = pLoaded.release();
    AttachParam(pParam, TRUE);
    // The names of the columns the file hides, before the reload shows every column afresh.
    for (ROWCOL nCol = HeaderCols() + 1; nCol <= nLastCol; ++nCol) {
        const CString name = FieldNameOfCol(nCol);
        if (pParam->IsLineHidden(FALSE, nCol) && !name.IsEmpty() && !IsRankColumnName(name) && !IsHiddenName(name))
            m_hiddenNames.Add(name);
    }
    ReloadFromRecordset();
    // The selection was saved where it stood: the moves that put the order back must not move it.
    CGXRangeList savedSelection;
    savedSelection.Assign(pParam->GetSelection());
    RestoreColumnOrder(savedOrder);
    pParam->SetSelection(savedSelection);
    for (const auto& [nCol, nStored] : widths) pParam->SetStoredSize(FALSE, nCol, nStored);
    for (ROWCOL nCol = HeaderCols() + 1; nCol <= ColCount(); ++nCol) {
        const CString name = FieldNameOfCol(nCol);
        if (IsColHidden(nCol) && !IsRankColumnName(name)) {
            if (!IsHiddenName(name)) m_hiddenNames.Add(name);
            HideCols(nCol, nCol, TRUE, nullptr, GX_NOREDRAW);
        }
    }
    ResetSizeCaches();
    Redraw(GX_INVALIDATE);
    return TRUE;
}

// Layout files written before the hidden columns were kept as bits hold one byte (0 or 1) per
// column. Such an array is longer than the bits of the view's columns can be: it is read as the
// columns it meant.
void CDaoqueryView::ReadOldHiddenColumns(CByteArray& hidden, ROWCOL nLastCol)
{
    if (hidden.GetSize() <= INT_PTR(nLastCol / 8) + 1) return;
    for (INT_PTR i = 0; i < hidden.GetSize(); ++i)
        if (hidden[i] > 1) return;
    CByteArray bits;
    for (INT_PTR i = 0; i < hidden.GetSize() && i <= INT_PTR(nLastCol); ++i)
        if (hidden[i]) GXSetHiddenBit(bits, ROWCOL(i), TRUE);
    hidden.Copy(bits);
}

void CDaoqueryView::SaveGridSettings()
{
    if (m_bSettingsPending || m_bPlaceholder || !GetParam()) return;
    WriteObjectToFile(GetParam(), GridSettingsPath());
}

// ---- Sorting by rank ----

long CDaoqueryView::GetSortedColumn() const
{
    const CGXGridParam* pParam = GetParam();
    return pParam ? pParam->GetLastSortedCol() : -1;
}

BOOL CDaoqueryView::IsSortAscending() const
{
    const CGXDaoParam* pParam = DaoParamObject();
    return !pParam || pParam->m_nLastSortDirection == gxSortAscending;
}

void CDaoqueryView::SetSortState(long nCol, BOOL bAscending)
{
    if (CGXGridParam* pParam = GetParam()) {
        pParam->SetLastSortedCol(nCol);
        pParam->SetLastSortedRow(-1);
    }
    if (CGXDaoParam* pDao = DaoParamObject())
        pDao->m_nLastSortDirection = bAscending ? gxSortAscending : gxSortDescending;
}

void CDaoqueryView::ResetSortState()
{
    SetSortState(-1, TRUE);
    // Header clicks sort the directory; a layout loaded from the file keeps that too.
    if (CGXGridParam* pParam = GetParam()) pParam->SetSortRowsOnDblClk(TRUE);
}

// The sort state of a recordset ordered by a column's rank, its first term: a jump by that column
// halves over the rows as they stand, where a sort by the column alone would read them all again
// and leave the ties of the next column in the table's order.
void CDaoqueryView::SortStateFromOrder(const CString& strSort)
{
    ResetSortState();
    CString first = strSort;
    const int comma = first.Find(',');
    if (comma >= 0) first = first.Left(comma);
    first.Trim();
    BOOL bDescending = FALSE;
    for (const char* word : {" DESC", " ASC"}) {
        const int n = int(std::strlen(word));
        if (first.GetLength() > n && first.Right(n).CompareNoCase(word) == 0) {
            bDescending = word[1] == 'D';
            first = first.Left(first.GetLength() - n);
            first.TrimRight();
        }
    }
    // The directory's own table may be named before its columns' ranks.
    if (first.GetLength() > 5 && first.Left(5).CompareNoCase("Data.") == 0) first = first.Mid(5);
    if (first.IsEmpty()) return;
    for (ROWCOL nCol = HeaderCols() + 1; nCol <= ColCount(); ++nCol) {
        const CString name = FieldNameOfCol(nCol);
        if (name.IsEmpty() || IsRankColumnName(name)) continue;
        if (RankSortTerm(RankFieldOf(name), FALSE).CompareNoCase(first) == 0) {
            SetSortState(long(nCol), !bDescending);
            return;
        }
    }
}

void CDaoqueryView::HeaderButtonSort(ROWCOL nCol)
{
    if (nCol == 0 || nCol > ColCount()) return;
    CGXSortInfoArray keys;
    keys.SetSize(1);
    keys[0] = GXSortInfo{};
    keys[0].nRC = DWORD(nCol);
    keys[0].sortType = 3;  // the values decide; the view orders by rank in any case
    const BOOL bReverse = GetSortedColumn() == long(nCol) && IsSortAscending();
    keys[0].sortOrder = bReverse ? gxSortDescending : gxSortAscending;
    CGXRedrawLock lock(*this);
    SortByColumns(keys, GX_UPDATENOW);
    lock.Unlock();
    Redraw(GX_INVALIDATE);
}

BOOL CDaoqueryView::SortRows(const CGXCellRange&, const CGXSortInfoArray& sortInfo, UINT flags)
{
    return SortByColumns(sortInfo, flags);
}

BOOL CDaoqueryView::SortByColumns(const CGXSortInfoArray& keys, UINT)
{
    CDaoRecordset* pSet = GetRecordset();
    if (!pSet || !pSet->IsOpen() || keys.GetSize() == 0) return FALSE;
    CGXRedrawLock lock(*this);
    MoveCurrentCell(GX_FIRSTROW);
    StoreCurrentCellEdit(TRUE);
    if (CGXGridParam* pParam = GetParam()) {
        pParam->ClearUndoList();
        pParam->ClearRedoList();
    }
    CString sort;
    for (int i = keys.GetSize() - 1; i >= 0; --i) {
        const ROWCOL nCol = ROWCOL(keys[i].nRC);
        const CString name = FieldNameOfCol(nCol);
        const CString rank = RankFieldOf(name);
        BOOL bHasRank = !name.IsEmpty();
        if (bHasRank) {
            try {
                CDaoFieldInfo info;
                pSet->GetFieldInfo(rank, info);
            } catch (const CDaoException&) {
                bHasRank = FALSE;
            }
        }
        if (!bHasRank) {
            if (name != kNoRecordsFound) {
                CString text;
                text.Format(kNoRankText, static_cast<LPCTSTR>(name));
                AfxMessageBox(text, MB_ICONEXCLAMATION);
            }
            return FALSE;
        }
        const CString term = RankSortTerm(rank, keys[i].sortOrder == gxSortDescending);
        sort = sort.IsEmpty() ? term : term + ", " + sort;
    }
    {
        CWaitCursor wait;
        pSet->m_strSort = sort;
        // A count cut short by damage holds for the order that met it: another order may pass
        // the damage by and list more, so the records are counted again unless it meets it too.
        const BOOL bRecount = m_bCountCutShort;
        m_bCountCutShort = FALSE;
        const long nKnown = bRecount ? -1 : m_nTotalRecords;
        Requery();
        // Another order of the same records: their count holds, and the end is reached without
        // counting them again.
        if (nKnown >= 0 && !m_bCountCutShort && pSet->IsOpen()) pSet->PvTakeRecordCount(nKnown);
        if (bRecount && !m_bCountCutShort) {
            m_nTotalRecords = -1;
            try {
                m_counter.Start(m_pDatabase, pSet->GetSQL());
            } catch (const CDaoException&) {
                m_counter.Abandon();
            }
        }
        // The sorted read costs more than what remains of the count: it is finished here.
        GetTotalRecords();
        ShowTotalRecords();
        ShowFootnoteOrReady();
    }
    if (CViewerDoc* pDoc = GetViewerDoc()) pDoc->m_strSort = sort;
    const ROWCOL nCol = ROWCOL(keys[0].nRC);
    SetSortState(long(nCol), keys[0].sortOrder != gxSortDescending);
    Redraw(GX_INVALIDATE);
    PlaceCurrentCell(HeaderRows() + 1, nCol);
    ScrollToCell(HeaderRows() + 1, nCol);
    return TRUE;
}

// The click of a double click on a header sorted already; the double click adds nothing.
BOOL CDaoqueryView::OnLeftCellDoubleClick(ROWCOL nRow, ROWCOL nCol, UINT flags)
{
    if (nRow == 0 && nCol > HeaderCols()) return TRUE;
    return CGXDaoRecordView::OnLeftCellDoubleClick(nRow, nCol, flags);
}

BOOL CDaoqueryView::OnCellButtonClicked(ROWCOL nRow, ROWCOL nCol)
{
    if (nRow != 0 || nCol == 0) return CGXDaoRecordView::OnCellButtonClicked(nRow, nCol);
    HeaderButtonSort(nCol);
    return TRUE;
}

BOOL CDaoqueryView::OnLeftCellMouse(ROWCOL nRow, ROWCOL nCol, UINT flags, CPoint point)
{
    // A header cell never becomes current here, so the grid would not track a press on it: the
    // view tracks it and takes a release over the same header as its click.
    if (flags & kCellDown) m_nPressedHeaderCol = nRow == 0 && nCol > HeaderCols() ? nCol : 0;
    if (m_nPressedHeaderCol == 0) return CGXDaoRecordView::OnLeftCellMouse(nRow, nCol, flags, point);
    if (flags & kCellUp) {
        const ROWCOL nPressed = m_nPressedHeaderCol;
        m_nPressedHeaderCol = 0;
        ROWCOL nHitRow = GX_INVALID, nHitCol = GX_INVALID;
        HitTest(point, &nHitRow, &nHitCol);
        if (nHitRow == 0 && nHitCol == nPressed) OnLeftCellClick(0, nPressed, flags);
    }
    return TRUE;
}

BOOL CDaoqueryView::StoreMoveCols(ROWCOL nFromCol, ROWCOL nToCol, ROWCOL nDestCol, BOOL bForce)
{
    if (!CGXDaoRecordView::StoreMoveCols(nFromCol, nToCol, nDestCol, bForce)) return FALSE;
    // The sort keeps naming the field it sorted, wherever that column went.
    const long nSorted = GetSortedColumn();
    if (nSorted > 0) SetSortState(ColumnAfterMove(nSorted, nFromCol, nToCol, nDestCol), IsSortAscending());
    return TRUE;
}

// ---- The typed-text jump and records by key ----

std::string CDaoqueryView::RowText(ROWCOL nRow, ROWCOL nCol)
{
    PrepareRows(nRow);
    return CellValueText(nRow, nCol).str();
}

ROWCOL CDaoqueryView::JumpColumn()
{
    CDWordArray cols;
    ROWCOL nCol = CollectSelectedCols(cols, FALSE, TRUE) > 0 ? ROWCOL(cols[0]) : 0;
    const CString name = nCol > 0 && nCol <= ColCount() ? FieldNameOfCol(nCol) : CString();
    const BOOL bAccepted = nCol > 0 && nCol <= ColCount() && name.Find("_I") != 0;
    if (bAccepted) {
        if (long(nCol) != GetSortedColumn()) OnLeftCellClick(0, nCol, 0);
        return nCol;
    }
    const long nSorted = GetSortedColumn();
    CDaoRecordset* pSet = GetRecordset();
    if (nSorted > 0 && pSet && pSet->IsOpen() && nSorted <= long(pSet->GetFieldCount())) return ROWCOL(nSorted);
    for (nCol = HeaderCols() + 1; nCol <= ColCount(); ++nCol)
        if (!IsColHidden(nCol)) {
            OnLeftCellClick(0, nCol, 0);
            return nCol;
        }
    return HeaderCols() + 1;
}

void CDaoqueryView::ScrollToEntry(const CString& strText)
{
    if (m_bSettingsPending) RunQuery(kDirectoryQuery);
    CWaitCursor wait;
    CGXRedrawLock lock(*this);
    const ROWCOL nCol = JumpColumn();
    const BOOL bDescending = !IsSortAscending();
    const std::string typed = strText.str();
    const PvTextOrder order = m_pDatabase ? m_pDatabase->GetTextOrder() : PvTextOrder::Collated;
    const long nRows = GetTotalRecords();
    // The grid told of every record: a probe far down is reached by its position, where the
    // grid would read every record before it.
    EnsureCountComplete();
    ROWCOL nCurRow = 0, nCurCol = 0;
    long low = 1, high = nRows;
    long probe = QueryCurrentCell(nCurRow, nCurCol) && nCurRow > HeaderRows() ? long(nCurRow - HeaderRows()) : 1;
    // With two rows the halving takes no step: it must start on the first, or the second row
    // would be taken whatever the first holds.
    probe = nRows < kRowsForHalving ? 1 : std::clamp(probe, 1L, nRows);
    // Halving over the rows, which stand in the order of the column's ranks: the rows are
    // compared in that order (apostrophes and hyphens left out, as the ranks leave them out),
    // or the search would leave the region where the typed text belongs.
    while (low < high - 1) {
        if (JumpRowIsBelow(order, RowText(HeaderRows() + ROWCOL(probe), nCol), typed, bDescending)) {
            low = probe;
            probe = (high + probe) / 2;
        } else {
            high = probe;
            probe = (probe + low) / 2;
        }
    }
    if (nRows > 0 && probe < nRows &&
        JumpRowIsBelow(order, RowText(HeaderRows() + ROWCOL(probe), nCol), typed, bDescending))
        ++probe;
    const ROWCOL nRow = HeaderRows() + ROWCOL(probe);
    PrepareRows(nRow);
    RedrawCells(nRow, HeaderCols() + 1, nRow, ColCount(), GX_INVALIDATE);
    PlaceCurrentCell(nRow, nCol);
    ScrollToCell(nRow, nCol);
    lock.Unlock();
    Redraw(GX_INVALIDATE);
}

long CDaoqueryView::GoToRecordKey(const CString& strKey)
{
    const int nKeyCol = GetColumnIndex(kRecordKeyField);
    CDaoRecordset* pSet = GetRecordset();
    if (nKeyCol < 0 || !pSet || !pSet->IsOpen()) return -1;
    // Sorted by key, in the direction it has when it is sorted already: a second click would
    // reverse the rows at every lookup.
    if (GetSortedColumn() != nKeyCol) OnLeftCellClick(0, ROWCOL(nKeyCol), 0);
    CString key = strKey;
    key.Trim();
    char* end = nullptr;
    const long nKey = std::strtol(key, &end, 10);
    if (key.IsEmpty() || !end || *end != '\0') return -1;
    CString criteria;
    criteria.Format("[%s] = %ld", static_cast<LPCTSTR>(FieldNameOfCol(ROWCOL(nKeyCol))), nKey);
    long nPosition = -1;
    try {
        if (pSet->FindFirst(criteria)) nPosition = pSet->GetAbsolutePosition();
    } catch (const CDaoException&) {
        nPosition = -1;
    }
    // The recordset moved under the grid: the grid finds its place again by its bookmark.
    ForgetPosition();
    if (nPosition < 0) return -1;
    const ROWCOL nRow = HeaderRows() + ROWCOL(nPosition) + 1;
    PrepareRows(nRow);
    PlaceCurrentCell(nRow, ROWCOL(nKeyCol));
    return long(nRow);
}
