// Names, statements and sizes of the directory grid.

#include "app/DirectoryQuery.h"

#include "platform/base/textcase.h"
#include "platform/base/utf8.h"
#include "platform/dao/dao.h"

const char kDirectoryQuery[] = "SELECT * FROM Data";
const char kBlankQuery[] = "SELECT * FROM Blank";
const char kNoRecordsFound[] = "No Records Found";
const char kRecordKeyField[] = "_IKEY";
const char kLastNameField[] = "Last Name";

namespace {

// Counts characters, not bytes: the UTF-8 text "Café" is 5 bytes but 4 characters.
int charLength(const CString& s) { return PvUtf8CharCount(s, size_t(s.GetLength())); }

}  // namespace

bool IsRankColumnName(const CString& strName) { return strName.Find("_i") >= 0 || strName.Find("_I") >= 0; }

CString MenuTextOfField(const CString& strName)
{
    CString s = strName;
    // A single "&" would underline the next letter as a menu mnemonic: "R&D" becomes "R&&D", and
    // FieldOfMenuText turns it back.
    s.Replace("&", "&&");
    return s;
}

CString FieldOfMenuText(const CString& strText)
{
    CString s = strText;
    s.Replace("&&", "&");
    return s;
}

BOOL SplitOrderBy(CString& strStatement, CString& strSort)
{
    // The upper-case copy only serves to find the keyword; the offset found in it cuts the
    // original statement.
    const CString upper(PvUpperCase(strStatement.str()).c_str());
    const int at = upper.Find("ORDER BY");
    if (at < 0) return FALSE;
    // 8 is the length of "ORDER BY": "SELECT * FROM Data ORDER BY [Last Name]" leaves "SELECT *
    // FROM Data" and the sort "[Last Name]".
    strSort = strStatement.Mid(at + 8);
    strSort.Trim();
    strStatement = strStatement.Left(at);
    strStatement.TrimRight();
    return TRUE;
}

CString CountStatement(const CString& strStatement) { return "SELECT Count(*) FROM (" + strStatement + ")"; }

long CountStatementRecords(CDaoDatabase* pDatabase, const CString& strStatement)
{
    if (!pDatabase || !pDatabase->IsOpen()) return -1;
    try {
        CDaoRecordset rs(pDatabase);
        rs.Open(dbOpenSnapshot, CountStatement(strStatement));
        // A count query always yields one row, so an empty result is treated like a refusal.
        if (rs.IsEOF()) return -1;
        COleVariant v = rs.GetFieldValue(0);
        rs.Close();
        v.ChangeType(VT_I4);
        return v.lVal;
    } catch (const CDaoException&) {
        return -1;
    } catch (const COleException&) {
        return -1;
    }
}

BOOL DirectoryHoldsRecord(CDaoDatabase* pDatabase, long nKey)
{
    if (!pDatabase || !pDatabase->IsOpen()) return FALSE;
    CString sql;
    // The key is written into the statement as a number, with the field name in brackets.
    sql.Format("SELECT [Data].[%s] FROM Data WHERE ([Data].[%s]=%ld)", kRecordKeyField, kRecordKeyField, nKey);
    CDaoRecordset rs(pDatabase);
    rs.Open(dbOpenSnapshot, sql);
    const BOOL bFound = !rs.IsEOF();
    rs.Close();
    return bFound;
}

CString TotalRecordsText(long nCount)
{
    CString s;
    s.Format("%ld Total Records", nCount);
    return s;
}

long DirectoryColumnChars(long nDisplayWidth, const CString& strHeader)
{
    // Example: display width 25 gives 15 characters; the 16-character header "Telephone Number" is
    // longer, so the column gets 17.
    const long nChars = long(double(nDisplayWidth) * 0.6);
    const long nHeader = charLength(strHeader);
    return nHeader > nChars ? nHeader + 1 : nChars;
}

long FixedColumnWidth(const CString& strField)
{
    // Room for the name and the few characters an entry or a section code needs.
    if (strField == "Entry") return (long(strField.GetLength()) + 15) * 1000;
    // "Entry" (5) gives 20000 and "Section" (7) gives 15000.
    if (strField == "Section") return (long(strField.GetLength()) + 8) * 1000;
    return 0;
}

int RowUnitsToPixels(long nValue, int nFontUnit)
{
    // This bounds check keeps 1000 / nFontUnit from being zero and avoids division by zero.
    if (nFontUnit <= 0 || nFontUnit > 1000) return 0;
    // Integer division on both steps: unit 8 gives a step of 125, so 15000 becomes 120 pixels.
    return int(nValue / (1000 / nFontUnit));
}

// Row 0 is never shaded; rows 1-3 give band 0 (plain), rows 4-6 give band 1 (shaded).
bool IsShadedBandRow(unsigned long nRow) { return nRow >= 1 && ((nRow - 1) / 3) % 2 == 1; }

// ---- Sorting by rank and the typed-text jump ----

CString RankFieldOf(const CString& strField)
{
    if (strField.Find(kRecordKeyField) >= 0) return kRecordKeyField;
    const int dot = strField.Find('.');
    // "Last Name" becomes "_ILast Name" and "Data.City" becomes "Data._ICity"; any name containing
    // "_IKEY" maps to the key itself.
    if (dot < 0) return "_I" + strField;
    return strField.Left(dot) + "._I" + strField.Mid(dot + 1);
}

CString RankSortTerm(const CString& strRankField, BOOL bDescending)
{
    const int dot = strRankField.Find('.');
    // Only the column part is bracketed: "Data._ICity" becomes "Data.[_ICity]".
    CString term = dot < 0 ? "[" + strRankField + "]" : strRankField.Left(dot) + ".[" + strRankField.Mid(dot + 1) + "]";
    if (bDescending) term += " DESC";
    return term;
}

long ColumnAfterMove(long nCol, unsigned long nFrom, unsigned long nTo, unsigned long nDest)
{
    if (nCol < 0 || nTo < nFrom || nDest == nFrom) return nCol;
    const unsigned long c = (unsigned long)nCol, count = nTo - nFrom + 1;
    // Moving 2..3 to 5 (count 2): columns 2 and 3 go to 5 and 6, and columns 4..6 close up to
    // 2..4; moving 5..6 to 2 sends 5 and 6 to 2 and 3 and pushes 2..4 to 4..6.
    if (c >= nFrom && c <= nTo) return long(c - nFrom + nDest);
    if (nDest > nFrom && c > nTo && c <= nDest + count - 1) return long(c - count);
    if (nDest < nFrom && c >= nDest && c < nFrom) return long(c + count);
    return nCol;
}

bool JumpRowIsBelow(PvTextOrder order, const std::string& strRow, const std::string& strTyped, BOOL bDescending)
{
    // Ascending compares the whole row text, while descending compares only the row's leading part
    // the typed text spans, so a row starting with the typed text is not passed.
    if (!bDescending) return PvCompareInOrder(order, strRow, strTyped) < 0;
    return PvComparePrefixInOrder(order, strRow, strTyped) > 0;
}
