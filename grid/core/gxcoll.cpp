/*
 * Stored and loaded forms of the grid's sparse hash maps, plus the map of owned objects keyed by
 * two numbers. Stores write entries sorted by key, so the same contents give the same bytes. Loads
 * check the count against the archive before looping, and they add to what the map already holds.
 * CMapNdxToOb owns its objects: replacing or removing a key deletes the old object. A load refuses
 * an object that is already owned or a key that is given twice. A position is the bucket and the
 * index within it, plus one, so that null ends iteration.
 */
#include "grid/core/gxcoll.h"

#include <algorithm>

#include "grid/core/gxrange.h"
#include "grid/core/gxarchive.h"

DWORD GXMovedIndex(DWORD nIndex, DWORD nFirst, DWORD nLast, DWORD nDest);

IMPLEMENT_SERIAL(CGXCollMapDWordToLong, CObject, 0)
IMPLEMENT_SERIAL(CGXMapDWordToLong, CGXCollMapDWordToLong, 0)
IMPLEMENT_SERIAL(CGXCollMapDWordToString, CObject, 0)

// The count is a word; from 65,535 entries on it is the word 0xFFFF and a dword, so that a
// map of any size loads again (a word alone would keep only the low 16 bits).
void CGXCollMapDWordToLong::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD_PTR(GetCount()));
        for (const auto& [k, v] : SortedEntries()) ar << k << v;
    } else {
        const DWORD_PTR n = ar.ReadCount();
        // 8 is the size of one entry: a 4-byte key and a 4-byte value.
        ar.CheckCount(n, 8);
        for (DWORD_PTR i = 0; i < n; i++) {
            DWORD k;
            LONG v;
            // Assigned through operator[], so a key already present or repeated in the archive
            // keeps the last value read.
            ar >> k >> v;
            (*this)[k] = v;
        }
    }
}

void CGXMapDWordToLong::Assign(const CGXMapDWordToLong& other)
{
    if (&other == this) return;
    RemoveAll();
    // Gives the copy the source's bucket count, so each copied chain sits in the bucket Hash picks
    // for its keys.
    InitHashTable(other.GetHashTableSize());
    m_buckets = other.m_buckets;
    m_nCount = other.m_nCount;
}

void CGXCollMapDWordToString::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        GXWriteWordCount(ar, size_t(GetCount()));
        for (const auto& [k, v] : SortedEntries()) ar << k << v;
    } else {
        WORD n;
        ar >> n;
        // 5 is the 4-byte key plus at least one byte for the string's length.
        ar.CheckCount(n, 5);
        for (WORD i = 0; i < n; i++) {
            DWORD k;
            CString v;
            ar >> k >> v;
            (*this)[k] = v;
        }
    }
}

void GXDeleteAllObjects(CObList& list)
{
    // GetNext moves pos on before the delete, so iteration never touches a freed node.
    for (POSITION pos = list.GetHeadPosition(); pos;) delete list.GetNext(pos);
    list.RemoveAll();
}

void GXDeleteAllObjects(CPtrArray& array)
{
    // Only CObject-derived objects go into the grid's owning pointer arrays.
    for (INT_PTR i = 0; i < array.GetSize(); i++) delete static_cast<CObject*>(array[i]);
    array.RemoveAll();
}

void GXDeleteAllObjects(CMapPtrToPtr& map)
{
    // Only the values are deleted; the keys are left alone.
    for (POSITION pos = map.GetStartPosition(); pos;) {
        void* k;
        void* v;
        map.GetNextAssoc(pos, k, v);
        delete static_cast<CObject*>(v);
    }
    map.RemoveAll();
}

IMPLEMENT_SERIAL(CMapNdxToOb, CObject, 0)
IMPLEMENT_SERIAL(CGXMapCellToOb, CMapNdxToOb, 0)

void CMapNdxToOb::InitHashTable(UINT nBuckets, BOOL bAllocNow)
{
    RemoveAll();
    // Zero buckets would make Hash divide by zero, so 17 is used instead. With bAllocNow false,
    // the buckets stay empty until the first SetAt.
    m_nBuckets = nBuckets ? nBuckets : 17;
    if (bAllocNow) m_buckets.resize(m_nBuckets);
}

BOOL CMapNdxToOb::Lookup(DWORD a, DWORD b, CObject*& pObject) const
{
    // Empty buckets mean no entries. On a miss pObject is left unchanged.
    if (!m_buckets.empty())
        for (const Assoc& x : m_buckets[Hash(a, b)])
            if (x.nFirst == a && x.nSecond == b) {
                pObject = x.pObject;
                return TRUE;
            }
    return FALSE;
}

void CMapNdxToOb::SetAt(DWORD a, DWORD b, CObject* pObject)
{
    if (m_buckets.empty()) m_buckets.resize(m_nBuckets);
    auto& chain = m_buckets[Hash(a, b)];
    for (Assoc& x : chain)
        if (x.nFirst == a && x.nSecond == b) {
            // Deleting the same pointer would free the object that is being stored.
            if (x.pObject != pObject) delete x.pObject;
            x.pObject = pObject;
            return;
        }
    chain.insert(chain.begin(), Assoc{a, b, pObject});
    // Counted only for a new key; a replacement keeps the count.
    m_nCount++;
}

BOOL CMapNdxToOb::RemoveKey(DWORD a, DWORD b)
{
    if (m_buckets.empty()) return FALSE;
    auto& chain = m_buckets[Hash(a, b)];
    for (auto it = chain.begin(); it != chain.end(); ++it)
        if (it->nFirst == a && it->nSecond == b) {
            delete it->pObject;
            chain.erase(it);
            m_nCount--;
            return TRUE;
        }
    return FALSE;
}

void CMapNdxToOb::RemoveAll()
{
    for (auto& chain : m_buckets)
        for (Assoc& x : chain) delete x.pObject;
    // The bucket vector is cleared, so the next SetAt allocates m_nBuckets chains again.
    m_buckets.clear();
    m_nCount = 0;
}

POSITION CMapNdxToOb::Next(size_t b, size_t i) const
{
    for (; b < m_buckets.size(); b++, i = 0)
        if (i < m_buckets[b].size()) return reinterpret_cast<POSITION>(DWORD_PTR(((ULONGLONG(b) << 32) | i) + 1));
    return nullptr;
}

// An empty map returns null without scanning the buckets.
POSITION CMapNdxToOb::GetStartPosition() const { return m_nCount ? Next(0, 0) : nullptr; }

void CMapNdxToOb::GetNextAssoc(POSITION& pos, DWORD& a, DWORD& b, CObject*& pObject) const
{
    const ULONGLONG p = ULONGLONG(reinterpret_cast<DWORD_PTR>(pos)) - 1;
    const Assoc& x = m_buckets[size_t(p >> 32)][size_t(p & 0xFFFFFFFF)];
    a = x.nFirst;
    b = x.nSecond;
    pObject = x.pObject;
    // The next index in this bucket, else the first entry of a later non-empty bucket, else null.
    pos = Next(size_t(p >> 32), size_t(p & 0xFFFFFFFF) + 1);
}

void CMapNdxToOb::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Throws above 65535, because the load reads a word.
        GXWriteWordCount(ar, m_nCount);
        // In the order of the keys, as the hash maps above: the same cells give the same bytes.
        std::vector<Assoc> entries;
        entries.reserve(m_nCount);
        for (const auto& chain : m_buckets) entries.insert(entries.end(), chain.begin(), chain.end());
        std::sort(entries.begin(), entries.end(), [](const Assoc& x, const Assoc& y) {
            return std::make_pair(x.nFirst, x.nSecond) < std::make_pair(y.nFirst, y.nSecond);
        });
        for (const Assoc& e : entries) {
            ar << e.nFirst << e.nSecond;
            ar.WriteObject(e.pObject);
        }
        return;
    }
    WORD n;
    ar >> n;
    // 10 is the two 4-byte keys plus at least two bytes for the object.
    ar.CheckCount(n, 10);
    for (WORD i = 0; i < n; i++) {
        DWORD a, b;
        ar >> a >> b;
        CObject* p = ar.ReadObject(nullptr);
        // A stored null is read but not kept as an entry.
        if (!p) continue;
        // One owner per stored object: a second mention of one already owned is damage.
        auto* adoptable = dynamic_cast<GXArchiveAdoptable*>(p);
        bool taken = (adoptable && adoptable->m_bAdoptedFromArchive) || p == this;
        // Also catches objects that are not adoptable, by comparing against every entry already
        // loaded.
        for (POSITION pos = GetStartPosition(); pos && !taken;) {
            DWORD x, y;
            CObject* q;
            GetNextAssoc(pos, x, y, q);
            taken = q == p;
        }
        if (taken) AfxThrowArchiveException(CArchiveException::badIndex);
        if (adoptable) adoptable->m_bAdoptedFromArchive = true;
        // A key stored twice is damage too; the object stays ours (the archive may still name it).
        CObject* existing = nullptr;
        if (Lookup(a, b, existing)) {
            m_orphans.emplace_back(p);
            AfxThrowArchiveException(CArchiveException::badIndex);
        }
        // Lookup missed, so this adds a new key and takes ownership.
        SetAt(a, b, p);
    }
}
