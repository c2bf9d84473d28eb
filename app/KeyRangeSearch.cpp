// Key-range searches over the rank index of one directory table.

#include "app/KeyRangeSearch.h"

#include "app/AppTable.h"
#include "app/Cipher.h"
#include "app/DirectoryFault.h"
#include "platform/base/textcase.h"
#include "platform/dao/dao.h"
#include "platform/ui/winapp.h"

#include <cstdint>

namespace {

const char kCdHint[] = "Make sure the Paravel CD is in the CD-Rom Drive.";
const char kPersists[] =
    "If the problem persists, re-install the Paravel program, or read Help for information on technical support.";
// Ranks are 32-bit: these lie below and above every one.
constexpr long kBelowAllRanks = INT32_MIN;
constexpr long kAboveAllRanks = INT32_MAX;

}  // namespace

CKeyRangeSearch::CKeyRangeSearch() = default;
CKeyRangeSearch::~CKeyRangeSearch() { Close(); }

void CKeyRangeSearch::Close()
{
    // The recordset was opened on the table definition, so it is released before it.
    m_pSet.reset();
    m_pTableDef.reset();
    m_strIndex.Empty();
}

BOOL CKeyRangeSearch::Open(const CString& strTable)
{
    // Any table already open is dropped first, and the failure flag starts clear for the new
    // table.
    Close();
    m_bFailed = FALSE;
    try {
        // Both objects are built in locals and moved into the members only after both opens
        // succeed, so a throw leaves the search closed rather than half open.
        auto pTableDef = std::make_unique<CDaoTableDef>(m_pDatabase);
        pTableDef->Open(strTable);
        auto pSet = std::make_unique<CDaoRecordset>(m_pDatabase);
        pSet->Open(pTableDef.get(), dbOpenTable);
        m_pTableDef = std::move(pTableDef);
        m_pSet = std::move(pSet);
        // The text order is read from the database so that Compare and ComparePrefix follow the
        // same rule the rank columns were built with.
        m_order = m_pDatabase->GetTextOrder();
        return TRUE;
    } catch (const CDaoException& e) {
        // An exception with no error info is reported with error code 0; the table stays closed
        // and Failed answers TRUE.
        DirectoryFaultBox("Database error while beginning a search of the directory! Cannot open table " + strTable +
                              ".\n" + kCdHint + "  " + kPersists +
                              JetErrorSuffix(e.m_pErrorInfo ? e.m_pErrorInfo->m_lErrorCode : 0),
                          MB_ICONEXCLAMATION);
        m_bFailed = TRUE;
        return FALSE;
    }
}

void CKeyRangeSearch::ReportFailure(long nError, bool bUpperBoundText)
{
    // The two texts differ by one letter, as they always have.
    const CString head = bUpperBoundText ? "Database error while beginning a search of the directory!  "
                                         : "Database error while begining a search of the directory!  ";
    DirectoryFaultBox(head + kCdHint + "\n " + kPersists + JetErrorSuffix(nError), MB_ICONEXCLAMATION);
    m_bFailed = TRUE;
}

void CKeyRangeSearch::UseIndex(const CString& strField)
{
    const CString index = "_I" + strField;
    if (m_strIndex != index) {
        // The cached name is cleared before the switch, so if SetCurrentIndex throws, the next
        // call tries the switch again instead of trusting a stale name. For the field "Name" the
        // index, and the rank column read in SeekRank, are both "_IName".
        m_strIndex.Empty();
        m_pSet->SetCurrentIndex(index);
        m_strIndex = index;
    }
}

BOOL CKeyRangeSearch::SeekRank(const char* pszComparison, long nRank, long& nFound)
{
    // Seeks on the current rank index and reads the rank column named like that index; a null or
    // empty rank comes back as 0.
    COleVariant key(static_cast<LONG>(nRank));
    if (!m_pSet->Seek(pszComparison, &key)) return FALSE;
    COleVariant rank = m_pSet->GetFieldValue(m_strIndex);
    nFound = rank.vt == VT_NULL || rank.vt == VT_EMPTY ? 0 : (rank.ChangeType(VT_I4), long(rank.lVal));
    return TRUE;
}

std::string CKeyRangeSearch::ReadValue(const CString& strField)
{
    CString stored;
    try {
        stored = VariantText(m_pSet->GetFieldValue(strField));
    } catch (const COleException&) {
        return std::string();  // a value without a text form orders first, as an empty one
    }
    CString plain;
    // Without a cipher the stored text is taken as the plain value.
    if (m_pCipher)
        m_pCipher->Decrypt(stored, plain);
    else
        plain = stored;
    return plain.str();
}

// Ranks stand for values one to one, so halving over rank values finds a place in the value
// order with one indexed read per step, however many records share a rank.
BOOL CKeyRangeSearch::FindBoundary(const CString& strField, const std::function<bool(const std::string&)>& pred,
                                   Boundary& b)
{
    // Without an open table this answers FALSE and shows no message.
    b = Boundary();
    if (!m_pSet) return FALSE;
    UseIndex(strField);
    long lowest = 0, highest = 0;
    // The least and greatest ranks bound the search, so one Seek each way is all an empty table
    // costs.
    if (!SeekRank(">=", kBelowAllRanks, lowest)) return TRUE;  // an empty table
    SeekRank("<=", kAboveAllRanks, highest);
    // Every rank below lo holds where pred is true; the first rank where it is false is below hi.
    long long lo = lowest, hi = (long long)highest + 1;
    while (lo < hi) {
        const long long mid = lo + (hi - lo) / 2;
        long found = 0;
        // Ranks can have gaps: when the least rank at or above mid is already at or beyond hi,
        // nothing lies in [mid, hi).
        if (!SeekRank(">=", long(mid), found) || found >= hi) {
            hi = mid;  // no rank between mid and hi
            continue;
        }
        Probe p{found, ReadValue(strField)};
        if (pred(p.value)) {
            lo = (long long)found + 1;
            b.lastTrue = std::move(p);
            b.hasTrue = true;
        } else {
            hi = found;
            b.firstFalse = std::move(p);
            b.hasFalse = true;
        }
    }
    return TRUE;
}

BOOL CKeyRangeSearch::Search(const CString& strField, const std::function<bool(const std::string&)>& pred,
                             bool bUpperBoundText, Boundary& b)
{
    try {
        // Exceptions from ReadValue are handled inside it; only DAO exceptions reach this handler.
        // On failure nRank is left as the caller passed it in.
        return FindBoundary(strField, pred, b);
    } catch (const CDaoException& e) {
        ReportFailure(e.m_pErrorInfo ? e.m_pErrorInfo->m_lErrorCode : 0, bUpperBoundText);
        return FALSE;
    }
}

namespace {

// The first record at or above the text, signed by whether it matches; past every value the
// greatest, negative; 0 for no records.
long SignedFirstAtOrAbove(bool hasFalse, long falseRank, bool matches, bool hasTrue, long trueRank)
{
    // Values A (rank 1), C (2) and E (3). The text "C" finds C, which is equal, giving 2. The text
    // "D" finds E, which is not equal, giving -3. The text "F" finds no false probe, so the last
    // true rank gives -3.
    if (hasFalse) return matches ? falseRank : -falseRank;
    return hasTrue ? -trueRank : 0;
}

}  // namespace

long CKeyRangeSearch::FindLowerBound(const CString& strField, const CString& strText, long& nRank)
{
    const std::string text = strText.str();
    Boundary b;
    if (Search(
            strField, [&](const std::string& v) { return Compare(v, text) < 0; }, false, b))
        nRank = SignedFirstAtOrAbove(b.hasFalse, b.firstFalse.rank, Compare(b.firstFalse.value, text) == 0, b.hasTrue,
                                     b.lastTrue.rank);
    return nRank;
}

// Uses the same predicate and result as FindLowerBound; the two differ only in the failure text
// they show.
long CKeyRangeSearch::FindUpperBound(const CString& strField, const CString& strText, long& nRank)
{
    const std::string text = strText.str();
    Boundary b;
    if (Search(
            strField, [&](const std::string& v) { return Compare(v, text) < 0; }, true, b))
        nRank = SignedFirstAtOrAbove(b.hasFalse, b.firstFalse.rank, Compare(b.firstFalse.value, text) == 0, b.hasTrue,
                                     b.lastTrue.rank);
    return nRank;
}

// Finds the first value not below the text, then counts it a match when it starts with the text.
// With the text "CA" and "CAT" at rank 5 after "BUS", the result is 5.
long CKeyRangeSearch::FindPrefixLowerBound(const CString& strField, const CString& strText, long& nRank)
{
    const std::string text = strText.str();
    Boundary b;
    if (Search(
            strField, [&](const std::string& v) { return Compare(v, text) < 0; }, false, b))
        nRank = SignedFirstAtOrAbove(b.hasFalse, b.firstFalse.rank, ComparePrefix(b.firstFalse.value, text) == 0,
                                     b.hasTrue, b.lastTrue.rank);
    return nRank;
}

// Values CAB (4), CAT (5) and DOG (6) with the text "CA": the first two have the prefix "CA",
// which is at or below the text, and DOG does not, so the answer is 5.
long CKeyRangeSearch::FindPrefixUpperBound(const CString& strField, const CString& strText, long& nRank)
{
    const std::string text = strText.str();
    Boundary b;
    if (Search(
            strField, [&](const std::string& v) { return ComparePrefix(v, text) <= 0; }, false, b))
        nRank = b.hasTrue ? b.lastTrue.rank : 0;
    return nRank;
}

// Uses the upper-bound failure text; the answer is 0 when the least value is already above the
// text.
long CKeyRangeSearch::FindLastAtOrBelow(const CString& strField, const CString& strText, long& nRank)
{
    const std::string text = strText.str();
    Boundary b;
    if (Search(
            strField, [&](const std::string& v) { return Compare(v, text) <= 0; }, true, b))
        nRank = b.hasTrue ? b.lastTrue.rank : 0;
    return nRank;
}

// The answer is 0 when the text lies above every value or the table is empty.
long CKeyRangeSearch::FindFirstAtOrAbove(const CString& strField, const CString& strText, long& nRank)
{
    const std::string text = strText.str();
    Boundary b;
    if (Search(
            strField, [&](const std::string& v) { return Compare(v, text) < 0; }, false, b))
        nRank = b.hasFalse ? b.firstFalse.rank : 0;
    return nRank;
}
