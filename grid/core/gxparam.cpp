/*
 * Keeps the grid parameter object's ownership of its four shared objects and its two command
 * lists. Archiving, copying and the covered-cell pool are handed to implementations registered in
 * the application data; when none is registered, those calls do nothing. Selection, covered, cut
 * and print ranges follow inserted, removed and moved lines. Hidden rows and columns are bit
 * arrays that the Remove, Insert and Move helpers shift, trimming or growing the array. The
 * record-set texts' archive and a zero-filled growable sort-key array are also here.
 */
#include "grid/core/gxparam.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "grid/core/gxserial.h"
#include "grid/core/gxstate.h"

namespace {

// Byte n / 8 must already exist: unlike GXSetHiddenBit, this never grows the array.
void PutBit(CByteArray& bits, uint64_t n, bool b)
{
    const BYTE mask = BYTE(1u << (n % 8));
    BYTE& byte = bits.ElementAt(INT_PTR(n / 8));
    byte = b ? BYTE(byte | mask) : BYTE(byte & ~mask);
}

// Bits past the array's end read as clear.
bool BitAt(const CByteArray& bits, uint64_t n)
{
    return INT_PTR(n / 8) < bits.GetSize() && (bits[INT_PTR(n / 8)] >> (n % 8)) & 1;
}

}  // namespace

IMPLEMENT_SERIAL(CGXGridParam, CObject, 1)
IMPLEMENT_SERIAL(CGXRecSetInfo, CObject, 0)

CGXGridParam::CGXGridParam()
{
    m_RowHeights[0] = 1400;
    m_ColWidths[0] = 6000;
    CreateCoveredCellPool();
}

// Setting each shared object to null deletes it only when it is owned.
CGXGridParam::~CGXGridParam()
{
    ClearUndoList();
    ClearRedoList();
    SetProperties(nullptr, FALSE);
    SetStylesMap(nullptr, FALSE);
    SetData(nullptr, FALSE);
    SetPrintDevice(nullptr, FALSE);
    GXDeleteAllObjects(m_apOwned1);
    GXDeleteAllObjects(m_apOwned2);
    GXDeleteAllObjects(m_OwnedMap);
}

void CGXGridParam::Serialize(CArchive& ar)
{
    if (CGXAbstractGridDocSerializeImp* imp = GXGetAppData()->m_pDocSerializeImp) imp->SerializeParam(*this, ar);
}

// Copying onto itself returns at once.
void CGXGridParam::Assign(const CGXGridParam& other)
{
    if (&other == this) return;
    if (CGXAbstractGridParamCopyOperatorImp* imp = GXGetAppData()->m_pParamCopyOperatorImp)
        imp->CopyParam(*this, other);
}

// The old object is deleted only when it was owned, and the flag then describes the new one.
// Example: SetData(p, TRUE) then SetData(p, FALSE) keeps p but no longer deletes it with this
// object.
template <class T> static void Replace(T*& current, DWORD& owned, T* p, BOOL bOwned)
{
    // Deleting the object being set again would leave the pointer dangling.
    if (p != current) {
        if (owned) delete current;
        current = p;
    }
    owned = bOwned ? 1 : 0;
}

void CGXGridParam::SetStylesMap(CGXStylesMap* p, BOOL bOwned) { Replace(m_pStylesMap, m_bOwnStylesMap, p, bOwned); }
void CGXGridParam::SetProperties(CGXProperties* p, BOOL bOwned) { Replace(m_pProperties, m_bOwnProperties, p, bOwned); }
void CGXGridParam::SetData(CGXData* p, BOOL bOwned) { Replace(m_pData, m_bOwnData, p, bOwned); }
void CGXGridParam::SetPrintDevice(CGXPrintDevice* p, BOOL bOwned) { Replace(m_pPD, m_bOwnPD, p, bOwned); }

void CGXGridParam::ClearUndoList()
{
    GXDeleteAllObjects(m_UndoList);
    m_nUndoCount = 0;
}

void CGXGridParam::ClearRedoList() { GXDeleteAllObjects(m_RedoList); }

// The head is the most recent command; the caller owns the one returned.
CObject* CGXGridParam::TakeLastCommand(GXHistory h)
{
    CObList& list = History(h);
    return list.IsEmpty() ? nullptr : list.RemoveHead();
}

// The command is not deleted; only the list forgets it.
BOOL CGXGridParam::DetachCommand(GXHistory h, const CObject* pCmd)
{
    CObList& list = History(h);
    POSITION pos = list.Find(const_cast<CObject*>(pCmd));
    if (!pos) return FALSE;
    list.RemoveAt(pos);
    return TRUE;
}

// The tail is the oldest command.
void CGXGridParam::DropOldestCommand(GXHistory h)
{
    CObList& list = History(h);
    if (!list.IsEmpty()) delete list.RemoveTail();
}

// The pool is created at most once, from the constructor or later; it stays null while no
// implementation is registered.
void CGXGridParam::CreateCoveredCellPool()
{
    if (m_pCoveredCellPool) return;
    if (CGXAbstractCoveredCellPoolImp* imp = GXGetAppData()->m_pCoveredCellPoolImp)
        m_pCoveredCellPool.reset(imp->CreateCoveredCellPool());
}

void CGXGridParam::RebuildCoveredCellPool()
{
    if (CGXAbstractCoveredCellPoolImp* imp = GXGetAppData()->m_pCoveredCellPoolImp)
        imp->RebuildCoveredCellPool(m_pCoveredCellPool.get(), m_CoveredCellsList);
}

void CGXGridParam::AdjustRangesForInsertedLines(BOOL bRows, ROWCOL nAt, ROWCOL nCount)
{
    for (CGXRangeList* pList : {&m_SelRects, &m_CoveredCellsList, &m_CutRanges, &m_PrintRanges})
        bRows ? pList->ShiftRows(nAt, nCount) : pList->ShiftCols(nAt, nCount);
}

void CGXGridParam::AdjustRangesForRemovedLines(BOOL bRows, ROWCOL nFirst, ROWCOL nLast, ROWCOL nMax)
{
    for (CGXRangeList* pList : {&m_SelRects, &m_CoveredCellsList, &m_CutRanges, &m_PrintRanges})
        bRows ? pList->AdjustForRemovedRows(nFirst, nLast, nMax) : pList->AdjustForRemovedCols(nFirst, nLast, nMax);
}

// The print ranges stay where they are when lines move.
void CGXGridParam::AdjustRangesForMovedLines(BOOL bRows, ROWCOL nFirst, ROWCOL nLast, ROWCOL nDest, ROWCOL nMax)
{
    for (CGXRangeList* pList : {&m_SelRects, &m_CoveredCellsList, &m_CutRanges})
        bRows ? pList->AdjustForMovedRows(nFirst, nLast, nDest, nMax)
              : pList->AdjustForMovedCols(nFirst, nLast, nDest, nMax);
}

// The old ranges are deleted first, so the given ones replace them rather than append.
void CGXGridParam::SetCutRanges(const CGXRangeList& ranges)
{
    m_CutRanges.DeleteAll();
    for (POSITION pos = ranges.GetHeadPosition(); pos;) m_CutRanges.AddRange(*ranges.GetNextRange(pos));
}

void CGXGridParam::RemoveHiddenLines(BOOL bRows, ROWCOL nFirst, ROWCOL nLast)
{
    GXRemoveHiddenBits(HiddenBitsOf(bRows), nFirst, nLast);
}

void CGXGridParam::InsertHiddenLines(BOOL bRows, ROWCOL nAt, ROWCOL nCount)
{
    GXInsertHiddenBits(HiddenBitsOf(bRows), nAt, nCount);
}

void CGXGridParam::MoveHiddenLines(BOOL bRows, ROWCOL nFirst, ROWCOL nLast, ROWCOL nDest)
{
    GXMoveHiddenBits(HiddenBitsOf(bRows), nFirst, nLast, nDest);
}

// Both branches use the order 2, 3, 1, and they must stay in step, or loaded texts land in the
// wrong members.
void CGXRecSetInfo::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_sText2 << m_sText3 << m_sText1;
    else
        ar >> m_sText2 >> m_sText3 >> m_sText1;
}

// Growth example with step 0: capacity 10, SetSize(11) gives step = clamp(11 / 8 = 1, 4, 1024) =
// 4, so capacity becomes max(11, 14) = 14. SetSize(40) from capacity 10 gives step 5 and capacity
// 40.
void CGXSortInfoArray::SetSize(int nCount, int nGrowBy)
{
    if (nGrowBy >= 0) m_nGrowBy = nGrowBy;
    // A zero or negative count frees the storage.
    if (nCount <= 0) {
        m_pData.reset();
        m_nCount = m_nCapacity = 0;
        return;
    }
    if (!m_pData) {
        m_pData = std::make_unique<GXSortInfo[]>(size_t(nCount));
        std::memset(m_pData.get(), 0, sizeof(GXSortInfo) * size_t(nCount));
        m_nCount = m_nCapacity = nCount;
        return;
    }
    if (nCount > m_nCapacity) {
        int step = m_nGrowBy;
        if (step == 0) step = std::clamp(nCount / 8, 4, 1024);
        const int nNew = std::max(nCount, m_nCapacity + step);
        auto p = std::make_unique<GXSortInfo[]>(size_t(nNew));
        std::memset(p.get(), 0, sizeof(GXSortInfo) * size_t(nNew));
        // Only the m_nCount live records are copied; the rest of the new block stays zero.
        std::memcpy(p.get(), m_pData.get(), sizeof(GXSortInfo) * size_t(m_nCount));
        m_pData = std::move(p);
        m_nCapacity = nNew;
    } else if (nCount > m_nCount) {
        std::memset(&m_pData[m_nCount], 0, sizeof(GXSortInfo) * size_t(nCount - m_nCount));
    }
    m_nCount = nCount;
}

BOOL GXGetHiddenBit(const CByteArray& bits, ROWCOL n)
{
    const INT_PTR i = INT_PTR(n / 8);
    return i < bits.GetSize() && (bits[i] >> (n % 8)) & 1;
}

BOOL GXSetHiddenBit(CByteArray& bits, ROWCOL n, BOOL bHidden)
{
    // An unchanged bit returns FALSE before any growth, so clearing a bit past the end never grows
    // the array.
    if (GXGetHiddenBit(bits, n) == (bHidden != FALSE)) return FALSE;
    const INT_PTR i = INT_PTR(n / 8);
    if (i >= bits.GetSize()) bits.SetSize(i + 1);
    const BYTE mask = BYTE(1u << (n % 8));
    bits[i] = bHidden ? BYTE(bits[i] | mask) : BYTE(bits[i] & ~mask);
    return TRUE;
}

ROWCOL GXCountHiddenBits(const CByteArray& bits, ROWCOL nFirst, ROWCOL nLast)
{
    // Counting stops at the array's end. It works in 64 bits, so nLast + 1 cannot wrap for the
    // largest ROWCOL.
    const uint64_t nEnd = std::min<uint64_t>(uint64_t(nLast) + 1, uint64_t(bits.GetSize()) * 8);
    ROWCOL nCount = 0;
    for (uint64_t n = nFirst; n < nEnd;) {
        // Whole zero bytes are passed in one step.
        if (n % 8 == 0 && bits[INT_PTR(n / 8)] == 0) {
            n += 8;
            continue;
        }
        nCount += GXGetHiddenBit(bits, ROWCOL(n));
        ++n;
    }
    return nCount;
}

void GXRemoveHiddenBits(CByteArray& bits, ROWCOL nFirst, ROWCOL nLast)
{
    const uint64_t nBits = uint64_t(bits.GetSize()) * 8;
    // An empty range, or one starting past the array, has nothing hidden at or after it to shift.
    if (nLast < nFirst || nFirst >= nBits) return;
    // Lines past the array's end are not counted, since they hold no bits.
    const uint64_t nCount = std::min<uint64_t>(nLast, nBits - 1) - nFirst + 1;
    for (uint64_t n = nFirst; n + nCount < nBits; ++n) PutBit(bits, n, BitAt(bits, n + nCount));
    const uint64_t nKept = nBits - nCount;
    bits.SetSize(INT_PTR((nKept + 7) / 8));
    for (uint64_t n = nKept; n < uint64_t(bits.GetSize()) * 8; ++n) PutBit(bits, n, false);
}

// An insertion at or past the array's end has no hidden lines after it to move. The array grows by
// nCount rounded up to bytes; nCount 9 adds 2 bytes.
void GXInsertHiddenBits(CByteArray& bits, ROWCOL nAt, ROWCOL nCount)
{
    const uint64_t nBits = uint64_t(bits.GetSize()) * 8;
    if (nCount == 0 || nAt >= nBits) return;
    bits.SetSize(bits.GetSize() + INT_PTR((uint64_t(nCount) - 1) / 8 + 1));
    // Bits go from the top down, so each is moved before a lower bit is written over it.
    for (uint64_t n = nBits; n-- > nAt;) PutBit(bits, n + nCount, BitAt(bits, n));
    // Inserted lines come in visible.
    for (uint64_t n = nAt; n < uint64_t(nAt) + nCount; ++n) PutBit(bits, n, false);
}

void GXMoveHiddenBits(CByteArray& bits, ROWCOL nFirst, ROWCOL nLast, ROWCOL nDest)
{
    if (nDest == nFirst || nLast < nFirst) return;
    const uint64_t nCount = uint64_t(nLast) - nFirst + 1;
    const uint64_t nBits = uint64_t(bits.GetSize()) * 8;
    // Nothing hidden from the lower of source and destination on: nothing moves.
    if (std::min<uint64_t>(nFirst, nDest) >= nBits) return;
    // The work line covers the array, the source block and the destination block, so both
    // rotations stay in range.
    const uint64_t nEnd = std::max({nBits, uint64_t(nLast) + 1, uint64_t(nDest) + nCount});
    std::vector<bool> line(nEnd);
    for (uint64_t n = 0; n < nBits; ++n) line[n] = BitAt(bits, n);
    if (nDest < nFirst)
        std::rotate(line.begin() + nDest, line.begin() + nFirst, line.begin() + nLast + 1);
    else
        std::rotate(line.begin() + nFirst, line.begin() + nLast + 1, line.begin() + nDest + nCount);
    // Trailing clear bits are trimmed, so the array ends at the byte of its last hidden line, or
    // is empty.
    uint64_t nUsed = nEnd;
    while (nUsed > 0 && !line[nUsed - 1]) --nUsed;
    bits.SetSize(INT_PTR((nUsed + 7) / 8));
    // The last byte can reach past nEnd; those bits are cleared.
    for (uint64_t n = 0; n < uint64_t(bits.GetSize()) * 8; ++n) PutBit(bits, n, n < nEnd && line[n]);
}
