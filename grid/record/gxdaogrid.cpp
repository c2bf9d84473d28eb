// The DAO grid: counting and fetching records, positioning, columns from fields, reading and
// writing fields, deleting and sorting.

#include "grid/record/gxdaogrid.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "grid/core/gxids.h"
#include "grid/core/gxctrl.h"
#include "grid/record/gxdaofmt.h"
#include "grid/core/gxfactory.h"
#include "grid/core/gxformat.h"
#include "grid/core/gxnumtext.h"
#include "grid/core/gxstymap.h"
#include "grid/features/gxcmd.h"
#include "grid/record/gxrowhdr.h"
#include "platform/base/exceptions.h"
#include "platform/base/textcase.h"
#include "platform/ui/winapp.h"
#include "platform/win/win.h"
#include "grid/core/gxredrawlock.h"

namespace {

// Resource id of the sort command's name, as GXCommandName reads it.
constexpr UINT kIdsSortRows = 20181;
// Texts of a store the field refuses.
constexpr LPCTSTR kUnboundField = "You have tried to modify the value of an unbound field!";
constexpr LPCTSTR kUnsupportedType = "Trying to store unsupported field type to data source";
// Light grey and pattern 4 mark a record deleted under the grid.
constexpr COLORREF kDeletedTextColor = RGB(0xC0, 0xC0, 0xC0);
constexpr int kDeletedPattern = 4;

// Widths in characters of the field types with a fixed display.
long FixedWidthOfType(short nType, BOOL bMemoAsText, long nSize)
{
    // A text field takes its declared size. A memo is unlimited when shown as text and 50
    // otherwise. A long binary gets 0, so DescribeFieldColumn falls back to the length of the
    // field's name.
    switch (nType) {
    case dbBoolean: return 4;
    case dbByte: return 3;
    case dbInteger: return 6;
    case dbLong:
    case dbCurrency: return 11;
    case dbSingle:
    case dbDouble: return 29;
    case dbDate: return 24;
    case dbText: return nSize;
    case dbLongBinary: return 0;
    case dbMemo: return bMemoAsText ? 0x7fffffff : 50;
    case dbGUID: return 50;
    // Any type not listed raises CNotSupportedException to the caller.
    default: AfxThrowNotSupportedException();
    }
}

GXDaoFieldStyle StyleOfType(short nType)
{
    // Maps a DAO type to its slot among the registered field styles; byte, integer, long, single
    // and double all share gxDaoNumeric.
    switch (nType) {
    case dbBoolean: return gxDaoBoolean;
    case dbCurrency: return gxDaoCurrency;
    case dbDate: return gxDaoDate;
    case dbText: return gxDaoText;
    case dbLongBinary: return gxDaoBinary;
    case dbMemo: return gxDaoMemo;
    case dbGUID: return gxDaoGUID;
    default: return gxDaoNumeric;
    }
}

// A whole number and nothing else, by the grid's one rule for numbers.
bool ParseWhole(const CString& s, long long& v)
{
    // The value must have no fraction and stay within 9e15, below 2^53, where every whole double
    // is exact, so the cast loses nothing. For example, 12.0 gives 12, and 12.5 fails.
    double d = 0;
    if (!GXTextIsNumber(s, d) || d != std::trunc(d) || std::fabs(d) > 9.0e15) return false;
    v = static_cast<long long>(d);
    return true;
}

// Any text GXTextIsNumber accepts counts, with or without a fraction.
bool ParseReal(const CString& s, double& v) { return GXTextIsNumber(s, v) != FALSE; }

// The words a yes/no field takes for yes, blanks around them aside; a number is yes unless it is
// 0, and any other text no.
bool BooleanOfText(const CString& s)
{
    // Only spaces and tabs are trimmed, and only for the word comparison; ParseReal below sees the
    // untrimmed text.
    CString sWord = s;
    sWord.TrimLeft(" \t");
    sWord.TrimRight(" \t");
    // Case is ignored, so "yes", "Yes" and "YES" all mean yes.
    for (const char* word : {"TRUE", "YES", "ON"})
        if (PvCompareNoCase(sWord.str(), word) == 0) return true;
    double d = 0;
    // For example, "0" and "no" are no, while "-1" and "0.5" are yes.
    return ParseReal(s, d) && d != 0;
}

// OLE day numbers of 1 January 100 and of the last moment of 31 December 9999.
constexpr double kFirstDay = -657434, kLastDay = 2958466;

}  // namespace

// Converts a cell's text to the variant that a field of type nType stores. ok means var was set,
// invalid means the text does not fit the type, and unsupported means the type takes no text. var
// is written only on the ok paths.
GXDaoTextParse GXDaoVariantFromText(short nType, const CString& sText, BOOL bMemoAsText, COleVariant& var)
{
    long long n = 0;
    double d = 0;
    switch (nType) {
    // Any text is accepted: yes gives -1 and everything else 0, so a yes/no field never rejects a
    // value.
    case dbBoolean: var = COleVariant(short(BooleanOfText(sText) ? -1 : 0), VT_BOOL); return GXDaoTextParse::ok;
    case dbByte:
        // A byte takes 0 to 255, so "256" and "-1" are invalid.
        if (!ParseWhole(sText, n) || n < 0 || n > 255) return GXDaoTextParse::invalid;
        var = COleVariant(BYTE(n));
        return GXDaoTextParse::ok;
    case dbInteger:
    case dbLong: {
        // Integer fields take -32768 to 32767 and long fields the full 32-bit range, and both are
        // stored as VT_I4. For example, 40000 is invalid for an integer field but valid for a long
        // one.
        const long long lo = nType == dbInteger ? -32768 : INT32_MIN, hi = nType == dbInteger ? 32767 : INT32_MAX;
        if (!ParseWhole(sText, n) || n < lo || n > hi) return GXDaoTextParse::invalid;
        var = COleVariant(long(n), VT_I4);
        return GXDaoTextParse::ok;
    }
    case dbCurrency: {
        COleCurrency cy;
        // A parse that succeeds but leaves a status other than valid is still rejected.
        if (!cy.ParseCurrency(sText) || cy.GetStatus() != COleCurrency::valid) return GXDaoTextParse::invalid;
        var = COleVariant(cy);
        return GXDaoTextParse::ok;
    }
    case dbSingle:
        // A magnitude beyond FLT_MAX would not fit a float; smaller values are rounded to single
        // precision.
        if (!ParseReal(sText, d) || std::fabs(d) > FLT_MAX) return GXDaoTextParse::invalid;
        var = COleVariant(float(d));
        return GXDaoTextParse::ok;
    case dbDouble:
        if (!ParseReal(sText, d)) return GXDaoTextParse::invalid;
        var = COleVariant(d);
        return GXDaoTextParse::ok;
    case dbDate: {
        COleDateTime dt;
        if (dt.ParseDateTime(sText) && dt.GetStatus() == COleDateTime::valid) {
            var = COleVariant(double(DATE(dt)), VT_DATE);
            return GXDaoTextParse::ok;
        }
        // A number is a day count, its fraction the time of day (how date cells store a value);
        // a text that is neither a date nor wholly a number is no date.
        if (!ParseReal(sText, d) || d < kFirstDay || d >= kLastDay) return GXDaoTextParse::invalid;
        // kLastDay itself is excluded, and anything below kFirstDay, such as -700000, is invalid.
        var = COleVariant(d, VT_DATE);
        return GXDaoTextParse::ok;
    }
    case dbText:
    // GUID text is not checked here; it is stored as a string like any text.
    case dbGUID: var = COleVariant(sText); return GXDaoTextParse::ok;
    case dbMemo:
        // Memo fields take text only when the grid shows memos as text.
        if (!bMemoAsText) return GXDaoTextParse::unsupported;
        var = COleVariant(sText);
        return GXDaoTextParse::ok;
    // Long binary and any other type come back as unsupported, which StoreFieldValue reports with
    // kUnsupportedType.
    default: return GXDaoTextParse::unsupported;
    }
}

CGXDaoGrid::CGXDaoGrid(CWnd* pGridWnd, CDocument* pDocument, BOOL bIsViewContext)
    : CGXBrowserGrid(pGridWnd, pDocument, bIsViewContext)
{
    // m_sBinary is loaded once, from the GX_IDS_BINARY string resource.
    m_sBinary.LoadString(GX_IDS_BINARY);
}

// ---- Binding and initialisation ----

void CGXDaoGrid::ForgetPosition()
{
    // An index of -1 with an empty bookmark means no known position. SyncCurrentRecord then starts
    // again from the first record.
    m_nCurrentRecordIndex = -1;
    m_varBookmark.Clear();
}

void CGXDaoGrid::SetRecordset(CDaoRecordset* pRecordset)
{
    m_pRecordset = pRecordset;
    // Types are cached per recordset. Until ReloadFromRecordset fills the cache again, FieldType
    // asks the new recordset directly.
    m_fieldTypes.clear();
    // The former recordset's position means nothing in this one.
    ForgetPosition();
}

void CGXDaoGrid::SetAllowAppend(BOOL bAllow)
{
    // Without a DAO parameter object the call does nothing.
    if (CGXDaoParam* p = DaoParamObject()) p->m_bAllowAppend = bAllow ? 1 : 0;
}

BOOL CGXDaoGrid::ExchangeUpdateLock(BOOL bLock)
{
    // Without a parameter object nothing is locked, and FALSE is returned.
    if (!m_pParam) return FALSE;
    const BOOL bOld = m_pParam->IsRedrawLocked();
    m_pParam->SetRedrawLocked(bLock);
    // The previous state is returned, so it can be passed back later to restore it.
    return bOld;
}

void CGXDaoGrid::ShowDaoError(const CDaoException& e)
{
    // An exception without error info shows an empty message.
    AfxMessageBox(e.m_pErrorInfo ? LPCTSTR(e.m_pErrorInfo->m_strDescription) : "", MB_ICONEXCLAMATION);
}

// The default reaction to records cut short is the error's description in a message box.
void CGXDaoGrid::OnRecordsCutShort(const CDaoException& e) { ShowDaoError(e); }

void CGXDaoGrid::EndAtRecordsRead()
{
    CGXDaoParam* p = DaoParamObject();
    if (!p || !IsOpen()) return;
    const ROWCOL nOldRows = RowCount();
    // The count reached so far fixes the last record, and max keeps a higher index already
    // fetched. For example, last fetched 119 with a count of 100 keeps 119.
    p->m_nLastFetchedRecord = std::max<long>(p->m_nLastFetchedRecord, m_pRecordset->GetRecordCount() - 1);
    p->m_bLastRecordSeen = 1;
    // Size caches and scroll bars are redone only when the row count changed, and only after
    // initialisation.
    if (RowCount() != nOldRows && m_bInitDone) {
        ResetSizeCaches();
        UpdateScrollBars();
    }
}

void CGXDaoGrid::Initialize()
{
    // Both flags are read before the base class initialises, so they describe the parameter object
    // as it came in.
    const BOOL bGiven = GetParam() != nullptr;
    const BOOL bWasInit = bGiven && GetParam()->IsInitialized();
    if (!bGiven) AttachParam(new CGXDaoParam, TRUE);
    CGXBrowserGrid::Initialize();
    SetupRowHeader();
    CGXDaoParam* p = DaoParamObject();
    // Without a DAO parameter object the rest of the setup is skipped.
    if (!p) return;
    if (!p->m_pRecordStyle) p->m_pRecordStyle = std::make_unique<CGXStyle>();
    CGXStylesMap* pMap = GetStylesMap();
    if (pMap) {
        pMap->AddUserAttribute(GX_IDS_UA_CHECKBOX_CHECKED);
        pMap->AddUserAttribute(GX_IDS_UA_CHECKBOX_UNCHECKED);
    }
    CGXStyle standard;
    // These words match the TRUE and FALSE texts that FormatFieldValue gives yes/no fields and
    // that StoreCellStyle writes back, so check boxes read their state from them.
    standard.SetUserAttribute(GX_IDS_UA_CHECKBOX_CHECKED, "TRUE")
        .SetUserAttribute(GX_IDS_UA_CHECKBOX_UNCHECKED, "FALSE");
    ModifyStandardStyle(standard, gxOverride, GX_NOREDRAW, gxRollback);
    if (auto* pHeader = dynamic_cast<CGXBrowseGridArrowRowHeader*>(GetRegisteredControl(GX_IDS_CTRL_ROWHEADER)))
        pHeader->m_bDrawEdge = FALSE;

    // For a parameter object already initialised, the style registration and column load below are
    // skipped. Only a closed recordset is opened, and an open error is shown rather than thrown.
    if (bWasInit) {
        if (m_pRecordset && !m_pRecordset->IsOpen()) {
            try {
                m_pRecordset->Open();
            } catch (const CDaoException& e) {
                ShowDaoError(e);
            }
        }
        return;
    }
    if (pMap) {
        // One style per field kind, indexed by GXDaoFieldStyle. Kinds not set here register as
        // empty styles.
        CGXStyle styles[gxDaoStyleCount];
        styles[gxDaoBoolean]
            .SetControl(GX_IDS_CTRL_CHECKBOX3D)
            .SetHorizontalAlignment(DT_CENTER)
            .SetVerticalAlignment(DT_VCENTER);
        styles[gxDaoBinary].SetControl(GX_IDS_CTRL_OLEPREVIEW);
        styles[gxDaoDeletedRows]
            .SetTextColor(kDeletedTextColor)
            .SetInterior(CGXPackedBrush(GX_BS_PATTERN, kDeletedTextColor))
            .SetEnabled(FALSE);
        CGXPackedBrush deleted(GX_BS_PATTERN, kDeletedTextColor);
        deleted.SetPattern(kDeletedPattern);
        styles[gxDaoDeletedRows].SetInterior(deleted);
        // Each style is registered under its own resource id, GX_IDS_STYLE_DAO_FIRST plus its
        // index. The ids kept serve DescribeFieldColumn and the deleted-rows style.
        for (int i = 0; i < gxDaoStyleCount; ++i)
            p->m_awFieldStyleIds[i] = pMap->RegisterStyleByResource(GX_IDS_STYLE_DAO_FIRST + UINT(i), styles[i]);
    }
    // Without a recordset no columns are loaded here.
    if (m_pRecordset) ReloadFromRecordset();
}

// A read-only grid never opens a record edit, whatever the recordset allows.
BOOL CGXDaoGrid::CanUpdate() { return CGXBrowserGrid::CanUpdate() && IsOpen() && m_pRecordset->CanUpdate(); }

// Appending likewise needs the base grid, an open recordset and the recordset's own permission.
BOOL CGXDaoGrid::CanAppend() { return CGXBrowserGrid::CanAppend() && IsOpen() && m_pRecordset->CanAppend(); }

BOOL CGXDaoGrid::IsRecordCountKnown()
{
    const CGXDaoParam* p = DaoParamObject();
    // PrepareRows sets this to -1 for table-type recordsets and to the recordset's own count
    // otherwise.
    return p && p->m_nFetchStartCount != -1;
}

ROWCOL CGXDaoGrid::RecordCount()
{
    const CGXDaoParam* p = DaoParamObject();
    if (!p || !IsOpen()) return 0;
    // Until the last record has been read the count is unknown. For example, last fetched index 49
    // with the end seen gives 50 records.
    return p->m_bLastRecordSeen ? ROWCOL(p->m_nLastFetchedRecord + 1) : GX_MAXROWCOL_UNKNOWN;
}

// ---- Columns ----

long CGXDaoGrid::DisplayWidthOfFieldType(const CDaoFieldInfo& info)
{
    const CGXDaoParam* p = DaoParamObject();
    // Without a parameter object memos count as text, as in ColumnValueText.
    return FixedWidthOfType(info.m_nType, p ? p->m_bMemoAsText : TRUE, info.m_lSize);
}

WORD CGXDaoGrid::DescribeFieldColumn(const CDaoFieldInfo& info, CString& sHeader, long& nWidth)
{
    // A column is at least as wide as its field's name. For example, a byte field named "Quantity"
    // is 8 characters wide, not 3.
    nWidth = std::max<long>(DisplayWidthOfFieldType(info), info.m_strName.GetLength());
    sHeader = info.m_strName;
    const CGXDaoParam* p = DaoParamObject();
    // The result is the registered style id for the field's kind, or 0 without a parameter object.
    return p ? p->m_awFieldStyleIds[StyleOfType(info.m_nType)] : 0;
}

void CGXDaoGrid::ReloadFromRecordset()
{
    CGXDaoParam* p = DaoParamObject();
    if (!p) return;
    // A pending cell edit is stored and the current cell removed before rows and columns are
    // rebuilt.
    StoreCurrentCellEdit(TRUE);
    PlaceCurrentCell(GX_INVALID, GX_INVALID);
    // The fetch state restarts: no record read, end not seen, no edit, no custom row or column
    // order, no cache window.
    p->m_nLastFetchedRecord = -1;
    p->m_bLastRecordSeen = 0;
    p->m_nEditMode = gxNoEdit;
    p->m_RowOrder.RemoveAll();
    p->m_ColOrder.RemoveAll();
    p->m_nCacheTopRow = -1;
    // Whatever the recordset was doing before, the grid starts over from its first record.
    ForgetPosition();
    // Scrolling goes back to the first row and column after the frozen ones.
    m_nTopRow = FrozenRows() + 1;
    m_nLeftCol = FrozenCols() + 1;
    if (m_pRecordset) {
        try {
            CWaitCursor wait;
            if (!m_pRecordset->IsOpen()) m_pRecordset->Open();
            // An empty recordset has no first record to move to.
            if (!m_pRecordset->IsEOF()) m_pRecordset->MoveFirst();
        } catch (const CDaoException& e) {
            ShowDaoError(e);
        }
    }
    CGXStyle standard;
    // Cells are read-only whenever a record edit cannot be opened.
    standard.SetReadOnly(!CanUpdate());
    ModifyStandardStyle(standard, gxOverride, GX_NOREDRAW, gxRollback);

    const BOOL bOldUndo = p->IsEnableUndo();
    // Undo is off during the rebuild, so none of these changes becomes an undo step. The old
    // setting returns after the redraw lock ends.
    p->EnableUndo(FALSE);
    CGXRedrawLock lock(*this);
    // Reads the first block of records, so the recordset has a position before the columns are
    // built.
    PrepareRows(HeaderRows() + 1);
    CGXData* pData = GetData();
    short nFields = 0;
    try {
        // A failure to count fields leaves the grid with no field columns.
        nFields = IsOpen() ? m_pRecordset->GetFieldCount() : 0;
    } catch (const CDaoException&) {
        nFields = 0;
    }
    if (pData) {
        // The counts first drop to zero so no old cell survives. Then the header rows and one
        // column per field are set.
        pData->SetRowCount(0);
        pData->SetColCount(0);
        pData->SetRowCount(HeaderRows() + 0);
        pData->SetColCount(HeaderCols() + ROWCOL(nFields));
    }
    p->m_nFieldCount = WORD(nFields);
    ResetEditBuffer();
    // Per-field caches are sized to the field count: no default checked yet, and type -1 until
    // read below. A field whose info fails keeps -1, so FieldType asks the recordset each time.
    m_defaultChecked.assign(size_t(nFields), false);
    m_fieldTypes.assign(size_t(nFields), short(-1));
    // The widths go in at once: each change of widths resets the size caches and tells the views.
    std::vector<int> widths(static_cast<size_t>(nFields));
    const int nFontUnit = HorzFontUnit();
    static const CGXUserAttribute numeric("1");
    for (short i = 0; i < nFields; ++i) {
        const ROWCOL nCol = HeaderCols() + ROWCOL(i) + 1;
        // A field whose info cannot be read keeps its current width.
        widths[size_t(i)] = ColWidth(nCol);
        CDaoFieldInfo info;
        try {
            m_pRecordset->GetFieldInfo(i, info);
        } catch (const CDaoException&) {
            continue;
        }
        m_fieldTypes[size_t(i)] = info.m_nType;
        CString sHeader;
        long nWidth = 0;
        const WORD nStyle = DescribeFieldColumn(info, sHeader, nWidth);
        if (pData) pData->StoreValueRowCol(0, nCol, sHeader, gxOverride);
        // The width in characters is capped by m_nMaxColumnChars, then turned into pixels by the
        // font unit. For example, 11 characters at 7 gives 77.
        const long nChars = std::min<long>(nWidth, long(p->m_nMaxColumnChars));
        widths[size_t(i)] = int(nChars * nFontUnit);
        CGXStyle column;
        // dbBoolean through dbDouble are the yes/no, byte, integer, long, currency, single and
        // double types. ReadCellValue gives their cells a number value type.
        if (info.m_nType >= dbBoolean && info.m_nType <= dbDouble)
            column.SetUserAttribute(GX_IDS_UA_NUMERIC_FIELD, numeric);
        // SetMaxLength takes a WORD, so larger widths, such as a memo shown as text, are clipped
        // to 0xFFFF.
        column.SetMaxLength(WORD(std::min<long>(nWidth, 0xFFFF))).SetBaseStyle(nStyle);
        if (pData) pData->StoreStyleRowCol(0, nCol, &column, gxOverride, -1);
    }
    if (nFields > 0)
        SetColWidths(HeaderCols() + 1, HeaderCols() + ROWCOL(nFields), 0, widths.data(), GX_NOREDRAW, gxRollback);
    // With the columns in place, records are read up to the second data row's block.
    PrepareRows(HeaderRows() + 2);
    // Placed while drawing is locked: the redraw below paints the grid once, with the cell. A
    // grid without a data cell refuses the move itself.
    MoveCurrentCell(GX_FIRSTROW, 1);
    lock.Unlock();
    p->EnableUndo(bOldUndo);
    p->m_nEditMode = gxNoEdit;
    FreeGdiCache();
    MoveCurrentCell(GX_FIRSTROW, 1);
    Redraw(GX_INVALIDATE);
}

// ---- Fetching and positioning ----

long CGXDaoGrid::SyncCurrentRecord()
{
    // A remembered position is restored by its bookmark. Any DAO failure there falls through to
    // the first record.
    if (m_nCurrentRecordIndex >= 0) {
        try {
            m_pRecordset->SetBookmark(m_varBookmark);
            return m_nCurrentRecordIndex;
        } catch (const CDaoException&) {
            // the record is gone: start over from the first one
        }
    }
    // A failing MoveFirst here is not caught; callers run this inside their own try.
    m_pRecordset->MoveFirst();
    m_nCurrentRecordIndex = 0;
    m_varBookmark = m_pRecordset->GetBookmark();
    return 0;
}

BOOL CGXDaoGrid::MoveToRecordIndex(long nIndex, BOOL bSync)
{
    try {
        // bSync reapplies the bookmark first, since other moves may have shifted the recordset
        // since the index was recorded.
        if (bSync || m_nCurrentRecordIndex < 0) SyncCurrentRecord();
        // The move is relative to the remembered index, so index 10 to 25 is Move(15). No forward
        // move is tried at EOF, and no backward one at BOF.
        const long nDelta = nIndex - m_nCurrentRecordIndex;
        if (nDelta != 0 && !(nDelta > 0 && m_pRecordset->IsEOF()) && !(nDelta < 0 && m_pRecordset->IsBOF()))
            m_pRecordset->Move(nDelta);
        // Landing on EOF or BOF means no record has that index. The position is forgotten, so the
        // next call syncs from the start.
        if (m_pRecordset->IsEOF() || m_pRecordset->IsBOF()) {
            ForgetPosition();
            return FALSE;
        }
        m_varBookmark = m_pRecordset->GetBookmark();
        m_nCurrentRecordIndex = nIndex;
        return TRUE;
    } catch (const CDaoException&) {
        ForgetPosition();
        return FALSE;
    }
}

BOOL CGXDaoGrid::MoveToRecordRow(ROWCOL nRow)
{
    CGXDaoParam* p = DaoParamObject();
    if (!p || !IsOpen() || nRow <= HeaderRows()) return FALSE;
    // Rows map to record indexes through the row order, and only records already fetched can be
    // reached. With index 49 the last fetched, index 50 fails until PrepareRows reads further.
    const long nIndex = RecordIndexOfRow(nRow);
    const long nCount = p->m_bLastRecordSeen ? p->m_nLastFetchedRecord + 1 : p->m_nLastFetchedRecord + 1;
    if (nIndex < 0 || nIndex >= nCount) return FALSE;
    // Already on that record, so no move is needed.
    if (nIndex == m_nCurrentRecordIndex && !m_pRecordset->IsEOF() && !m_pRecordset->IsBOF()) return TRUE;
    // An empty recordset ends the record list with no records.
    if (m_pRecordset->IsBOF() && m_pRecordset->IsEOF()) {
        p->m_bLastRecordSeen = 1;
        p->m_nLastFetchedRecord = -1;
        return FALSE;
    }
    std::optional<CWaitCursor> wait;
    // A wait cursor shows only for a long move: more than m_nWaitCursorThreshold records from the
    // current index, or from the first record when no position is known.
    if (m_nCurrentRecordIndex < 0 || std::labs(nIndex - m_nCurrentRecordIndex) > p->m_nWaitCursorThreshold)
        if (std::labs(nIndex - std::max(0L, m_nCurrentRecordIndex)) > p->m_nWaitCursorThreshold) wait.emplace();
    // Without a known position the move first syncs to the first record.
    if (MoveToRecordIndex(nIndex, m_nCurrentRecordIndex < 0)) return TRUE;
    // Running off the end means fewer records exist than assumed, so the end is marked seen.
    if (m_pRecordset->IsEOF()) p->m_bLastRecordSeen = 1;
    return FALSE;
}

void CGXDaoGrid::PrepareRows(ROWCOL nRow)
{
    CGXDaoParam* p = DaoParamObject();
    if (!p || p->m_bLastRecordSeen || !IsOpen()) return;
    // Any row number above GX_PREPARE_ALL_ROWS asks for every record.
    const BOOL bAll = nRow > GX_PREPARE_ALL_ROWS;
    long nTarget = 0x7fffffff;  // records wanted, counted from 1
    if (!bAll) {
        const long nWanted = long(RowOrderIndex(nRow)) - long(HeaderRows());
        // Nothing is read for header rows, or when enough records are already fetched.
        if (nWanted <= 0 || p->m_nLastFetchedRecord + 1 >= nWanted) return;
        const long nBlock = std::max<long>(1, p->m_nFetchBlock);
        // The target is rounded up to a whole fetch block. For example, a block of 50 and 73
        // wanted gives 100.
        nTarget = nBlock * ((nWanted - 1) / nBlock + 1);
    }
    const ROWCOL nOldRows = RowCount();
    CDaoRecordset* rs = m_pRecordset;
    try {
        // For other than table-type recordsets, the recordset's own count of visited records is
        // the starting point; -1 makes the grid count by itself.
        p->m_nFetchStartCount = rs->GetType() == dbOpenTable ? -1 : rs->GetRecordCount();
        if (rs->IsBOF() && rs->IsEOF()) {
            p->m_nLastFetchedRecord = -1;
            p->m_bLastRecordSeen = 1;
            return;
        }
        // The recordset is put back on the grid's current record before the walk.
        const long nCurrent = SyncCurrentRecord();
        // The walk starts after the records read so far: a dynaset has counted them itself.
        const BOOL bCounted = p->m_nFetchStartCount != -1;
        long nIndex = bCounted ? std::max<long>(0, p->m_nFetchStartCount - 1)
                               : std::max<long>(p->m_nLastFetchedRecord + 1, nCurrent);
        std::optional<CWaitCursor> wait;
        // The wait cursor shows if more than the threshold of records remain to walk.
        if (nTarget - 1 - nIndex > p->m_nWaitCursorThreshold) wait.emplace();
        if (bAll && bCounted) {
            // Asked for every record (the count, the last row): the last is reached from the end
            // of the order, not by walking every record before it; those between are read when shown.
            rs->MoveLast();
            p->m_nLastFetchedRecord = rs->GetRecordCount() - 1;
            p->m_bLastRecordSeen = 1;
            m_varBookmark = rs->GetBookmark();
            m_nCurrentRecordIndex = p->m_nLastFetchedRecord;
        } else {
            if (bAll) rs->PvPrepareFullPass();
            if (bCounted) {
                // If the start record cannot be reached, the walk resumes from the first record.
                if (nIndex != nCurrent && !MoveToRecordIndex(nIndex, FALSE)) nIndex = SyncCurrentRecord();
                // The index comes from GetRecordCount after each step, as the count grows with the
                // records visited. The walk stops on index nTarget - 1, that is, after nTarget
                // records.
                while (nIndex < nTarget - 1 && !rs->IsEOF()) {
                    rs->MoveNext();
                    nIndex = rs->GetRecordCount() - 1;
                }
                p->m_nLastFetchedRecord = rs->GetRecordCount() - 1;
            } else {
                if (nIndex != nCurrent && !MoveToRecordIndex(nIndex, FALSE)) nIndex = p->m_nLastFetchedRecord + 1;
                // Here nIndex counts the records passed and ends at nTarget, with the recordset on
                // that record. For a target of 100 the last fetched index is 99, with the position
                // at 100.
                while (nIndex < nTarget && !rs->IsEOF()) {
                    rs->MoveNext();
                    ++nIndex;
                }
                p->m_nLastFetchedRecord = nIndex - 1;
            }
            // The end counts as seen only when the walk ran off the last record.
            p->m_bLastRecordSeen = rs->IsEOF();
            if (!rs->IsEOF() && !rs->IsBOF()) {
                m_varBookmark = rs->GetBookmark();
                m_nCurrentRecordIndex = nIndex;
            } else {
                ForgetPosition();
            }
        }
    } catch (const CDaoException& e) {
        // What was counted so far stands; the next move finds its place again.
        ForgetPosition();
        // Only the corrupt-data and out-of-resources codes end the list. Any other DAO error
        // leaves the end unseen, so a later fetch tries again.
        const long nCode = e.m_pErrorInfo ? e.m_pErrorInfo->m_lErrorCode : 0;
        if (nCode == JET_ERR_CORRUPT || nCode == JET_ERR_RESOURCES) {
            // No later try reads past damage, or on where the engine gave up: the result ends
            // with the last record read, so the rows shown and the record count agree, and the
            // fault is told once.
            EndAtRecordsRead();
            OnRecordsCutShort(e);
        }
    }
    if (RowCount() != nOldRows && m_bInitDone) {
        ResetSizeCaches();
        UpdateScrollBars();
    }
}

void CGXDaoGrid::PrepareDrawRecords()
{
    CGXDaoParam* p = DaoParamObject();
    // The cache is used only when configured (a size other than -1), for a recordset that is not
    // table-type, not empty, and takes bookmarks.
    if (!p || p->m_nCacheSize == -1 || !IsOpen() || m_pRecordset->GetType() == dbOpenTable ||
        (m_pRecordset->IsBOF() && m_pRecordset->IsEOF()) || !m_pRecordset->CanBookmark())
        return;
    const ROWCOL nTop = IsPrinting() ? m_nPrintTopRow : m_nTopRow;
    const ROWCOL nLast = LastVisibleRow();
    // Nothing is done while the cached window still covers the visible rows. For example, cache
    // top 10 with size 50 covers rows 10 to 60.
    if (p->m_nCacheTopRow != -1 && ROWCOL(p->m_nCacheTopRow) <= nTop &&
        ROWCOL(p->m_nCacheTopRow + p->m_nCacheSize) >= nLast)
        return;
    // The top row is recorded before the move, so a row that cannot be reached is not tried again
    // on every paint.
    p->m_nCacheTopRow = long(nTop);
    if (!MoveToRecordRow(nTop)) return;
    try {
        // The cache starts at the top visible record and holds m_nCacheSize records.
        m_pRecordset->SetCacheStart(m_pRecordset->GetBookmark());
        m_pRecordset->SetCacheSize(p->m_nCacheSize);
        m_pRecordset->FillCache();
    } catch (const CDaoException&) {
        // The cache only saves reads: rows are read one by one, and the next paint tries again.
        p->m_nCacheTopRow = -1;
    }
}

void CGXDaoGrid::OnPrepareDrawing(ROWCOL nRows, ROWCOL)
{
    // The rows the window can show are fetched before they are drawn.
    PrepareRows(m_nTopRow + nRows);
}

BOOL CGXDaoGrid::OnGridVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    const CGXDaoParam* p = DaoParamObject();
    if (p && !p->m_bLastRecordSeen && m_bInitDone) {
        // A page is the number of visible rows, at least 1.
        const ROWCOL nPage = std::max<ROWCOL>(1, LastVisibleRow() >= m_nTopRow ? LastVisibleRow() - m_nTopRow + 1 : 1);
        switch (nSBCode) {
        // A jump to the bottom reads every record, so the last row exists to scroll to.
        case SB_BOTTOM: PrepareRows(GX_INVALID); break;
        case SB_LINEDOWN:
        // Line and page down read two pages past the top row, so the rows scrolled into view are
        // already fetched.
        case SB_PAGEDOWN: PrepareRows(m_nTopRow + 2 * nPage + 1); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            // A drag to the bar's end reads the next block, never everything. The row is taken
            // from the bar before the fetch lengthens it, and the drop goes where the drag was.
            const BOOL bSameDrag = nSBCode == SB_THUMBPOSITION && m_bThumbTargetKept && nPos == m_nThumbPos;
            const ROWCOL nTarget = bSameDrag ? m_nThumbTarget : ThumbPositionToRow(int(nPos));
            // The target is kept only during a track. The position event that ends the same drag
            // then reuses it, although the fetch has since changed the bar's scale.
            m_bThumbTargetKept = nSBCode == SB_THUMBTRACK;
            m_nThumbPos = nPos;
            m_nThumbTarget = nTarget;
            PrepareRows(nTarget + nPage + 1);
            // Without thumb tracking, a track only fetches, and the scroll waits for the position
            // event.
            if (nSBCode == SB_THUMBTRACK && !m_pParam->IsThumbTrack()) return TRUE;
            if (nTarget > m_nTopRow)
                ScrollCells(GX_DOWN, nTarget - m_nTopRow);
            else if (nTarget < m_nTopRow)
                ScrollCells(GX_UP, m_nTopRow - nTarget);
            return TRUE;
        }
        default: break;
        }
    }
    // Any other scroll code ends a kept drag and goes to the base grid.
    m_bThumbTargetKept = FALSE;
    return CGXBrowserGrid::OnGridVScroll(nSBCode, nPos, pScrollBar);
}

BOOL CGXDaoGrid::MoveCurrentCell(int nDirection, UINT nCount, BOOL bSelect)
{
    const CGXDaoParam* p = DaoParamObject();
    // Only downward moves can need rows not yet fetched, and only while the end is unseen.
    if (p && !p->m_bLastRecordSeen && m_bInitDone && (nDirection == GX_DOWN || nDirection == GX_PAGEDOWN)) {
        const ROWCOL nFrom = m_bHasCurrentCell ? m_nCurrentRow : m_nTopRow;
        const ROWCOL nPage = LastVisibleRow() >= m_nTopRow ? LastVisibleRow() - m_nTopRow + 1 : 1;
        // Reads up to the target row plus one more page. For example, from row 10 with a page of
        // 20, two page-downs give 10 + 2×20 + 20 = 70.
        PrepareRows(nFrom + std::max<ROWCOL>(nCount, 1) * (nDirection == GX_PAGEDOWN ? nPage : 1) + nPage);
    }
    return CGXBrowserGrid::MoveCurrentCell(nDirection, nCount, bSelect);
}

void CGXDaoGrid::Requery()
{
    StoreCurrentCellEdit(TRUE);
    // Position and fetch state are dropped, since the requery may change the recordset's order and
    // contents.
    ForgetPosition();
    if (CGXDaoParam* p = DaoParamObject()) {
        p->m_bLastRecordSeen = 0;
        p->m_nLastFetchedRecord = -1;
        p->m_nCacheTopRow = -1;
    }
    if (IsOpen()) {
        try {
            CWaitCursor wait;
            m_pRecordset->Requery();
        } catch (const CDaoException& e) {
            ShowDaoError(e);
        }
    }
    FreeGdiCache();
    // The rows in view are read again at once.
    PrepareRows(std::max(m_bHasCurrentCell ? m_nCurrentRow : 0, std::max(m_nTopRow, LastVisibleRow())));
    // The current cell's control reloads its value from the requeried record.
    if (m_bHasCurrentCell)
        if (CGXControl* pControl = CurrentCellControl()) pControl->InitForCell(m_nCurrentRow, m_nCurrentCol);
}

void CGXDaoGrid::OnAfterAppend()
{
    FreeGdiCache();
    // A new record may lengthen the list, so the end is marked unseen.
    if (CGXDaoParam* p = DaoParamObject()) p->m_bLastRecordSeen = 0;
    // With GX_INVALID as the row, the walk runs on toward the new end.
    PrepareRows(GX_INVALID);
}

// ---- Transactions ----

void CGXDaoGrid::BeginTransaction(LPCTSTR pszName)
{
    // The database transaction opens only when the recordset's database supports transactions; the
    // grid's own transaction opens either way.
    if (IsOpen() && m_pRecordset->m_pDatabase && m_pRecordset->m_pDatabase->CanTransact())
        m_pRecordset->m_pDatabase->m_pWorkspace->BeginTrans();
    CGXBrowserGrid::BeginTransaction(pszName);
}

void CGXDaoGrid::CommitTransaction()
{
    if (IsOpen() && m_pRecordset->m_pDatabase && m_pRecordset->m_pDatabase->CanTransact())
        m_pRecordset->m_pDatabase->m_pWorkspace->CommitTrans();
    CGXBrowserGrid::CommitTransaction();
}

void CGXDaoGrid::Rollback()
{
    if (IsOpen() && m_pRecordset->m_pDatabase && m_pRecordset->m_pDatabase->CanTransact())
        m_pRecordset->m_pDatabase->m_pWorkspace->Rollback();
    CGXBrowserGrid::Rollback();
    // After a rollback the records may differ from those fetched, so the recordset is read again.
    Requery();
}

// ---- Cells ----

short CGXDaoGrid::FieldType(short nField)
{
    // The type cached by ReloadFromRecordset is used when present; otherwise the recordset is
    // asked every time.
    if (nField >= 0 && size_t(nField) < m_fieldTypes.size() && m_fieldTypes[size_t(nField)] >= 0)
        return m_fieldTypes[size_t(nField)];
    CDaoFieldInfo info;
    m_pRecordset->GetFieldInfo(nField, info);
    return info.m_nType;
}

BOOL CGXDaoGrid::ColumnValueText(CString& sText, ROWCOL nCol)
{
    const CGXDaoParam* p = DaoParamObject();
    const short nField = FieldIndexOfCol(nCol);
    return FormatFieldValue(sText, m_pRecordset, nField, p ? p->m_bMemoAsText : TRUE, FieldType(nField));
}

BOOL CGXDaoGrid::ReadBinaryCell(ROWCOL nRow, ROWCOL nCol, CGXStyle& style)
{
    const CGXDaoParam* p = DaoParamObject();
    // With plain binary cells, the field takes the normal text path, where FormatFieldValue gives
    // it no text.
    if (!p || p->m_bPlainBinaryCells) return FALSE;
    const short k = FieldIndexOfCol(nCol);
    if (!IsLongBinaryType(FieldType(k))) return FALSE;
    // A field that holds no object has nothing to name.
    style.SetValue(m_pRecordset->PvIsFieldEmpty(k) ? CString() : BinaryText());
    // When binary loads for the current cell only, other cells show just the name, and their bytes
    // are never read.
    if (LoadBinaryForCurrentCellOnly() && !IsCurrentCellAt(nRow, nCol)) return TRUE;
    // The current cell's control gets the field's bytes (or its null) as the cell's value.
    COleVariant var;
    m_pRecordset->GetFieldValue(k, var);
    // A new attribute is made for each read and handed to the style.
    auto* pAttr = new CGXOleVarUserAttribute;
    pAttr->SetVariant(var);
    style.SetUserAttributePtr(GX_IDS_UA_DAOBITMAP, pAttr);
    return TRUE;
}

void CGXDaoGrid::SupplyPendingBlob(ROWCOL nRow, ROWCOL nCol, const CGXAbstractBlob& blob, CGXStyle& style)
{
    // A pending object shows in the current cell as the record's own bytes would.
    const auto* pDaoBlob = dynamic_cast<const CGXDaoBlob*>(&blob);
    // Only a DAO blob is shown; any other blob leaves the style as it was.
    if (!pDaoBlob || (LoadBinaryForCurrentCellOnly() && !IsCurrentCellAt(nRow, nCol))) return;
    auto* pAttr = new CGXOleVarUserAttribute;
    pAttr->SetVariant(pDaoBlob->m_var);
    style.SetUserAttributePtr(GX_IDS_UA_DAOBITMAP, pAttr);
}

BOOL CGXDaoGrid::ReadCellValue(ROWCOL nRow, ROWCOL nCol, CGXStyle& style, BOOL bValueSupplied)
{
    CGXDaoParam* p = DaoParamObject();
    if (!p) return FALSE;
    const short k = FieldIndexOfCol(nCol);
    // Columns outside the field range have no bound field.
    const BOOL bField = k >= 0 && k < short(p->m_nFieldCount);
    const CGXStyle* pColumn = ColumnBaseStyle(nCol);

    // The append row shows the field's default, kept as the value of the column's base style.
    if (p->m_bLastRecordSeen && bField && nRow == RowCount() && CanAppend() &&
        !(pColumn && pColumn->GetIncludeValue()) && size_t(k) < m_defaultChecked.size() &&
        !m_defaultChecked[size_t(k)]) {
        m_defaultChecked[size_t(k)] = true;
        try {
            CDaoFieldInfo info;
            m_pRecordset->GetFieldInfo(k, info, AFX_DAO_ALL_INFO);
            CString sDefault = info.m_strDefaultValue;
            // A default wrapped in double quotes loses them, so "abc" in quotes becomes abc. Any
            // other default is kept as written.
            if (sDefault.GetLength() >= 2 && sDefault[0] == '"' && sDefault[sDefault.GetLength() - 1] == '"')
                sDefault = sDefault.Mid(1, sDefault.GetLength() - 2);
            if (!sDefault.IsEmpty() && GetData()) {
                CGXStyle value;
                value.SetValue(sDefault);
                GetData()->StoreStyleRowCol(0, nCol, &value, gxApplyNew, -1);
                pColumn = ColumnBaseStyle(nCol);  // the store may have replaced it
            }
        } catch (const CDaoException&) {
            // A default that cannot be read gives the append row none; it is not asked again.
        }
    }

    BOOL bResult = FALSE;
    // Header rows, and values the caller already supplied, are left alone, and the result is
    // FALSE.
    if (nRow > HeaderRows() && !bValueSupplied) {
        if (bField && MoveToRecordRow(nRow)) {
            try {
                if (!ReadBinaryCell(nRow, nCol, style)) {
                    if (!ColumnValueText(m_sFieldText, nCol))
                        m_sFieldText.Empty();  // a field without a text shows none
                    style.SetValue(m_sFieldText);
                }
            } catch (const CDaoException&) {
                // A DAO error while reading the field gives the cell the deleted-rows style: grey
                // and disabled.
                style.SetBaseStyle(p->m_awFieldStyleIds[gxDaoDeletedRows]);
            }
        } else if (p->m_bLastRecordSeen) {
            // Past the last record, only the append row stays enabled, along with the row after it
            // while a new record is being added. Every other such row is disabled.
            const ROWCOL nAppend = AppendRowNumber();
            const BOOL bAppendRows =
                nAppend != GX_INVALID && (nRow == nAppend || (p->m_nEditMode == gxAddNewRecord && nRow == nAppend + 1));
            if (!bAppendRows) style.SetEnabled(FALSE);
        }
        bResult = TRUE;
    }
    // Columns marked numeric in ReloadFromRecordset give their cells a number value type.
    if (bResult && pColumn && pColumn->HasUserAttribute(GX_IDS_UA_NUMERIC_FIELD)) style.SetValueType(GX_VT_NUMBER);
    return bResult;
}

short CGXDaoGrid::BoundField(ROWCOL nCol)
{
    const CGXDaoParam* p = DaoParamObject();
    const short k = FieldIndexOfCol(nCol);
    // A store to a column with no field, or with no open recordset, sets the warning and throws a
    // not-supported exception.
    if (!p || !IsOpen() || k < 0 || k >= short(p->m_nFieldCount)) {
        SetWarningText(kUnboundField);
        AfxThrowNotSupportedException();
    }
    return k;
}

void CGXDaoGrid::StoreFieldValue(ROWCOL, ROWCOL nCol, const CString& sText)
{
    const short k = BoundField(nCol);
    // An empty text stores null, whatever the field's type.
    if (sText.IsEmpty()) {
        m_pRecordset->SetFieldValueNull(k);
        return;
    }
    CDaoFieldInfo info;
    m_pRecordset->GetFieldInfo(k, info);
    const CGXDaoParam* p = DaoParamObject();
    COleVariant var;
    switch (GXDaoVariantFromText(info.m_nType, sText, p->m_bMemoAsText, var)) {
    case GXDaoTextParse::ok:
        // Text, GUID and memo values are stored from the original text rather than from the
        // variant.
        if (var.vt == VT_BSTR)
            m_pRecordset->SetFieldValue(k, LPCTSTR(sText));
        else
            m_pRecordset->SetFieldValue(k, var);
        return;
    case GXDaoTextParse::invalid:
        // The warning names the value and the field, then the throw aborts the store.
        SetWarningText("The value \"" + sText + "\" is not valid for the field \"" + info.m_strName + "\".");
        AfxThrowNotSupportedException();
    case GXDaoTextParse::unsupported: SetWarningText(kUnsupportedType); AfxThrowNotSupportedException();
    }
}

void CGXDaoGrid::StoreFieldBlob(ROWCOL, ROWCOL nCol, CGXAbstractBlob* pBlob)
{
    const short k = BoundField(nCol);
    CDaoFieldInfo info;
    m_pRecordset->GetFieldInfo(k, info);
    // Only a DAO blob on a long-binary field is written; otherwise nothing changes.
    if (auto* pDaoBlob = dynamic_cast<CGXDaoBlob*>(pBlob); pDaoBlob && IsLongBinaryType(info.m_nType))
        m_pRecordset->SetFieldValue(k, pDaoBlob->m_var);
}

BOOL CGXDaoGrid::TakeBlobFromStyle(const CGXStyle& style, short nField)
{
    CGXDaoParam* p = DaoParamObject();
    if (!p || nField < 0 || !style.HasUserAttribute(GX_IDS_UA_DAOBITMAP)) return FALSE;
    // Only a value a control marked as changed is new; the current cell carries the record's own.
    const auto* pAttr = dynamic_cast<const CGXOleVarUserAttribute*>(&style.GetUserAttribute(GX_IDS_UA_DAOBITMAP));
    if (!pAttr || !pAttr->IsChanged()) return FALSE;
    // The edit buffer grows to reach the field's slot. For example, field 5 in a buffer of 3
    // entries makes it 6 entries long.
    if (p->m_EditBuffer.size() <= size_t(nField)) p->m_EditBuffer.resize(size_t(nField) + 1);
    CGXBrowseEditEntry& e = p->m_EditBuffer[size_t(nField)];
    // An existing DAO blob is cleared and reused; any other entry gets a new one.
    auto* pBlob = dynamic_cast<CGXDaoBlob*>(e.pBlob.get());
    if (!pBlob) {
        e.pBlob = std::make_unique<CGXDaoBlob>();
        pBlob = static_cast<CGXDaoBlob*>(e.pBlob.get());
    } else {
        pBlob->Clear();
    }
    // A missing variant leaves the blob cleared.
    if (const VARIANT* pVar = pAttr->GetVariant()) pBlob->m_var = *pVar;
    // The mark is the style's own state, not part of its value: taking the value clears it.
    const_cast<CGXOleVarUserAttribute*>(pAttr)->SetChanged(FALSE);
    e.bModified = TRUE;
    return TRUE;
}

BOOL CGXDaoGrid::StoreCellStyle(ROWCOL nRow, ROWCOL nCol, const CGXStyle* pStyle, int mt, int nType)
{
    if (!CGXBrowserGrid::StoreCellStyle(nRow, nCol, pStyle, mt, nType)) return FALSE;
    CGXDaoParam* p = DaoParamObject();
    const short k = FieldIndexOfCol(nCol);
    if (!p || !IsOpen() || p->m_nEditMode == gxNoEdit || nRow != p->m_nCurrentRecordRow || k < 0 ||
        k >= short(p->m_nFieldCount) || size_t(k) >= p->m_EditBuffer.size())
        return TRUE;
    CGXBrowseEditEntry& e = p->m_EditBuffer[size_t(k)];
    // Only a changed text, not a blob, for a yes/no field in the record being edited is turned
    // into the word.
    if (!e.bModified || e.pBlob || e.sText.IsEmpty() || FieldType(k) != dbBoolean) return TRUE;
    // The word is the one the field is read back as (and check boxes compare with).
    e.sText = BooleanOfText(e.sText) ? "TRUE" : "FALSE";
    // The current cell's style is reset so it shows the word.
    if (IsCurrentCellAt(nRow, nCol)) ResetCurrentCellStyle();
    return TRUE;
}

BOOL CGXDaoGrid::WriteRecordFields(ROWCOL nRow, CString* pErrorText)
{
    CGXDaoParam* p = DaoParamObject();
    if (!p || !IsOpen()) return FALSE;
    CDaoRecordset* rs = m_pRecordset;
    const BOOL bAdding = p->m_nEditMode == gxAddNewRecord;
    COleVariant saved;
    BOOL bSaved = FALSE;
    try {
        // The former position is saved only when there is a current record and bookmarks are
        // supported.
        if (rs->CanBookmark() && !rs->IsBOF() && !rs->IsEOF()) {
            saved = rs->GetBookmark();
            bSaved = TRUE;
        }
    } catch (const CDaoException&) {
        // Without a bookmark the former position is not restored: the next move finds its place.
    }
    BOOL bEditing = FALSE;
    try {
        if (bAdding) {
            rs->AddNew();
        } else {
            if (!MoveToRecordRow(nRow)) PvThrowDaoError(JET_ERR_NO_CURRENT_RECORD, "No current record.");
            rs->Edit();
        }
        bEditing = TRUE;
        CString sError;
        if (!FlushEditBuffer(nRow, &sError)) {
            // Nothing of a refused record is written; the edit stays open with every value.
            rs->CancelUpdate();
            if (pErrorText) *pErrorText = sError;
            ForgetPosition();
            return FALSE;
        }
        // Update writes the record; after it no edit is open, so nothing is left to cancel.
        rs->Update();
        bEditing = FALSE;
    } catch (const CDaoException& e) {
        // The edit is cancelled only if AddNew or Edit succeeded.
        if (bEditing) try {
                rs->CancelUpdate();
            } catch (const CDaoException&) {
                // Nothing was written either way; the write's own error is the one to report.
            }
        if (pErrorText) *pErrorText = e.m_pErrorInfo ? e.m_pErrorInfo->m_strDescription : CString();
        ForgetPosition();
        return FALSE;
    } catch (const CException&) {
        if (bEditing) try {
                rs->CancelUpdate();
            } catch (const CDaoException&) {
                // Nothing was written either way; the store's warning text says why.
            }
        if (pErrorText) pErrorText->Empty();
        ForgetPosition();
        return FALSE;
    }
    // After an append the recordset goes to the new record to learn its absolute position. If that
    // differs from the row's index, the row order is patched.
    if (bAdding && rs->CanBookmark()) {
        try {
            rs->SetBookmark(rs->GetLastModifiedBookmark());
            const long nPos = rs->GetAbsolutePosition();
            const long nIndex = RecordIndexOfRow(nRow);
            if (nPos >= 0 && nPos != nIndex) {
                // The new record sits elsewhere in the recordset: the row shows it there.
                CDWordArray& order = p->m_RowOrder;
                if (order.GetSize() <= INT_PTR(nRow)) order.SetSize(INT_PTR(nRow) + 1);
                // Earlier rows whose records sit at or after the new position shift down by one.
                // The appended row then maps to the new record, so position 37 with one header row
                // gives order value 39.
                for (ROWCOL r = HeaderRows() + 1; r < nRow; ++r)
                    if (RecordIndexOfRow(r) >= nPos) order[INT_PTR(r)] = DWORD(RowOrderIndex(r) + 1);
                order[INT_PTR(nRow)] = DWORD(nPos + long(HeaderRows()) + 1);
                // The grid redraws at once unless redraw is locked.
                if (!m_pParam->IsRedrawLocked()) Redraw(GX_INVALIDATE);
            }
        } catch (const CDaoException&) {
            // The record is written; its row shows it in its place from the next re-query on.
        }
    }
    // The grid's own position is forgotten, and the saved bookmark only moves the recordset back,
    // so the next move syncs again.
    ForgetPosition();
    if (bSaved) try {
            rs->SetBookmark(saved);
        } catch (const CDaoException&) {
            // The saved record is gone; the position was forgotten above, so the next move syncs.
        }
    return TRUE;
}

// ---- Deleting and sorting ----

BOOL CGXDaoGrid::DeleteRecords(const CDWordArray& firsts, const CDWordArray& lasts)
{
    CGXDaoParam* p = DaoParamObject();
    if (!p || !IsOpen()) return FALSE;
    StoreCurrentCellEdit(TRUE);
    // A pending record edit is dropped when its row is among those deleted, and written first
    // otherwise. If that write fails, no record is deleted.
    if (p->m_nEditMode != gxNoEdit) {
        BOOL bInside = FALSE;
        for (INT_PTR i = 0; i < firsts.GetSize(); ++i)
            bInside = bInside || (firsts[i] <= p->m_nCurrentRecordRow && p->m_nCurrentRecordRow <= lasts[i]);
        if (bInside)
            DiscardRecordEdit();
        else if (!UpdateRecord())
            return FALSE;
    }
    CGXRedrawLock lock(*this);
    const BOOL bOldUndo = p->IsEnableUndo();
    p->EnableUndo(FALSE);
    CDaoDatabase* pDb = m_pRecordset->m_pDatabase;
    std::optional<PvDaoTransaction> trans;
    // The deletes share one transaction when the database supports one, so a failure takes them
    // all back.
    if (pDb && pDb->CanTransact()) trans.emplace(pDb->m_pWorkspace);
    ROWCOL nFirstDeleted = GX_INVALID;
    BOOL bDeleted = FALSE, bRolledBack = FALSE;
    // A rolled-back delete leaves every record where it was: the rows show them as before.
    CDWordArray oldOrder;
    oldOrder.Copy(p->m_RowOrder);
    try {
        std::vector<long> indexes;
        for (INT_PTR i = 0; i < firsts.GetSize(); ++i) {
            // The lowest first row is kept, to place the current cell afterwards.
            nFirstDeleted = std::min<ROWCOL>(nFirstDeleted, firsts[i]);
            // Only rows whose records were already fetched are deleted; rows past RowCount are
            // ignored.
            for (ROWCOL r = firsts[i]; r <= lasts[i] && r <= RowCount(); ++r)
                if (const long n = RecordIndexOfRow(r); n >= 0 && n <= p->m_nLastFetchedRecord) indexes.push_back(n);
        }
        // Indexes are sorted and duplicates removed, so overlapping ranges delete each record
        // once.
        std::sort(indexes.begin(), indexes.end());
        indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
        CDWordArray& order = p->m_RowOrder;
        // Deleting from the highest index down keeps the lower indexes valid. Deleting 3 before 7
        // would shift 7 to 6.
        for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) {
            m_pRecordset->SetAbsolutePosition(*it);
            m_pRecordset->Delete();
            try {
                m_pRecordset->MovePrev();
            } catch (const CDaoException&) {
                // The first record has no previous one; the next delete places the recordset itself.
            }
            // Every row order entry after the deleted record's row moves up by one.
            const DWORD nDeletedRow = DWORD(*it + long(HeaderRows()) + 1);
            for (INT_PTR i = 0; i < order.GetSize(); ++i)
                if (order[i] > nDeletedRow) --order[i];
        }
        // The ranges' own entries leave the row order from the last range back to the first.
        // Ranges starting past the order's end are skipped.
        for (INT_PTR i = firsts.GetSize(); i-- > 0;) {
            const INT_PTR nFrom = INT_PTR(firsts[i]);
            if (nFrom < order.GetSize())
                order.RemoveAt(nFrom, std::min<INT_PTR>(INT_PTR(lasts[i]), order.GetSize() - 1) - nFrom + 1);
        }
        if (trans) trans->Commit();
        ClearRangeSelection(GX_NOREDRAW);
        bDeleted = TRUE;
        ForgetUndoSteps();
    } catch (const CDaoException& e) {
        if (trans) {
            trans->Rollback();
            p->m_RowOrder.Copy(oldOrder);
            bRolledBack = TRUE;
        }
        ShowDaoError(e);
    } catch (const CException&) {
        if (trans) {
            trans->Rollback();
            p->m_RowOrder.Copy(oldOrder);
            bRolledBack = TRUE;
        }
    }
    ForgetPosition();
    // The fetch state restarts, so rows are read again from the first record.
    p->m_nLastFetchedRecord = -1;
    p->m_bLastRecordSeen = 0;
    p->m_nCacheTopRow = -1;
    // The recordset has let go of the records the rollback brought back: it reads them again.
    if (bRolledBack || (m_pRecordset->IsBOF() && m_pRecordset->IsEOF())) Requery();
    // Records are read up to the first deleted row, or to the first data row if nothing was
    // deleted.
    const ROWCOL nRow = nFirstDeleted == GX_INVALID ? HeaderRows() + 1 : nFirstDeleted;
    PrepareRows(nRow);
    p->EnableUndo(bOldUndo);
    lock.Unlock();
    FreeGdiCache();
    if (RowCount() > HeaderRows()) {
        ForgetCurrentCell();
        // The current cell goes to the first deleted row, clamped to the last row. It keeps its
        // column, or takes the first data column.
        PlaceCurrentCell(std::min(nRow, RowCount()), m_nCurrentCol > HeaderCols() ? m_nCurrentCol : HeaderCols() + 1);
    }
    Redraw(GX_INVALIDATE);
    return bDeleted;
}

BOOL CGXDaoGrid::SortRows(const CGXCellRange&, const CGXSortInfoArray& sortInfo, UINT)
{
    CGXDaoParam* p = DaoParamObject();
    // An empty key list sorts nothing.
    if (!p || !IsOpen() || sortInfo.GetSize() == 0) return FALSE;
    CString sSort;
    for (int i = 0; i < sortInfo.GetSize(); ++i) {
        const short k = FieldIndexOfCol(ROWCOL(sortInfo[i].nRC));
        // A key column without a field refuses the whole sort.
        if (k < 0 || k >= short(p->m_nFieldCount)) return FALSE;
        CDaoFieldInfo info;
        m_pRecordset->GetFieldInfo(k, info);
        // Long texts and binaries have no order.
        if (info.m_nType == dbLongBinary || info.m_nType == dbMemo) return FALSE;
        if (i > 0) sSort += ", ";
        // Each key becomes its bracketed name, with DESC when descending, e.g. [City], [Age] DESC.
        // Requery applies this text through the recordset's m_strSort.
        sSort += "[" + info.m_strName + "]";
        if (sortInfo[i].sortOrder == gxSortDescending) sSort += " DESC";
    }
    // The first key's column and direction are remembered as the last sort.
    return ApplyRecordSort(sSort, LONG(sortInfo[0].nRC), sortInfo[0].sortOrder, gxDo);
}

namespace {

// A sort of the records, taken back by the sort text, key column and direction it replaced: the
// rows are the recordset's order, so the row numbers of every earlier command hold again.
class CGXDaoSortCmd : public CGXCommand {
public:
    CGXDaoSortCmd(const CString& sSort, LONG nKeyCol, DWORD nDirection)
        : m_sSort(sSort), m_nKeyCol(nKeyCol), m_nDirection(nDirection)
    {}
    // Undo and redo both run ApplyRecordSort, which records the sort it replaces as the next step.
    BOOL Execute(CGXGridCore* pGrid, int ctCmd) override
    {
        auto* pDao = dynamic_cast<CGXDaoGrid*>(pGrid);
        return pDao && pDao->ApplyRecordSort(m_sSort, m_nKeyCol, m_nDirection, ctCmd);
    }
    // The command's name comes from the kIdsSortRows string.
    CString GetDisplayName() override { return GXCommandName(kIdsSortRows); }

private:
    CString m_sSort;
    LONG m_nKeyCol;
    DWORD m_nDirection;
};

}  // namespace

BOOL CGXDaoGrid::ApplyRecordSort(const CString& sSort, LONG nKeyCol, DWORD nDirection, int ctCmd)
{
    CGXDaoParam* p = DaoParamObject();
    if (!p || !IsOpen()) return FALSE;
    StoreCurrentCellEdit(TRUE);
    // A pending record edit is written first; if it cannot be, no sort takes place.
    if (p->m_nEditMode != gxNoEdit && !UpdateRecord()) return FALSE;
    // The saved command holds the current sort text, key column and direction, so undoing
    // reapplies them. No command is saved while rolling back or with undo off.
    if (m_pUndoImp && ctCmd != gxRollback && p->IsEnableUndo())
        AddCommand(new CGXDaoSortCmd(m_pRecordset->m_strSort, p->GetLastSortedCol(), p->m_nLastSortDirection), ctCmd);
    // The current cell moves to the first row before the requery reorders the records.
    MoveCurrentCell(GX_FIRSTROW, 1);
    m_pRecordset->m_strSort = sSort;
    ClearRangeSelection(GX_NOREDRAW);
    // Requery applies the new sort and drops the fetched records.
    Requery();
    p->SetLastSortedCol(nKeyCol);
    p->m_nLastSortDirection = nDirection;
    p->SetLastSortAscending(nDirection != gxSortDescending);
    Redraw(GX_INVALIDATE);
    MoveCurrentCell(GX_FIRSTROW, 1);
    return TRUE;
}
