/*
 * Builds the collection classes from three templates in namespace pv: Array over a std::vector,
 * List as heap nodes linked both ways, and Map as buckets of singly linked entries. For List and
 * Map a POSITION is the address of a node or entry, so it stays usable until that element is
 * removed, and a null POSITION ends an iteration. Each concrete class joins CObject with one
 * instantiation whose second type argument is what the members take; the string classes take
 * LPCTSTR and store CString. The HashKey overloads pick the hash per key type, and CString keys
 * hash as C strings.
 */
#pragma once
// The framework's collections: arrays, doubly linked lists and hash maps of pointers, numbers,
// strings and objects, iterated by POSITION. Each concrete class is a CObject with a runtime
// class; the ones an archive stores have Serialize.

#include <algorithm>
#include <vector>

#include "platform/base/CObject.h"
#include "platform/base/CString.h"
#include "platform/base/pvdefs.h"

// POSITION points to an incomplete struct, so callers can hold and pass it back but not
// dereference it.
struct PvPosition__;
typedef PvPosition__* POSITION;
// Map::GetNextAssoc accepts this as a start before the first entry; List's At asserts against it.
#define BEFORE_START_POSITION ((POSITION)-1L)

namespace pv {

// Growable array with the framework's sizing rules: SetSize(n, grow) keeps grow for later
// growth (0 picks size / 8 within 4..1024); new elements are zero; shrinking keeps capacity.
template <class TYPE, class ARG_TYPE = const TYPE&> class Array {
public:
    INT_PTR GetSize() const { return INT_PTR(m_data.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return m_data.empty(); }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }

    // nGrowBy of -1, the default, keeps the earlier grow setting; any other value replaces it.
    void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1)
    {
        ASSERT(nNewSize >= 0);
        if (nGrowBy >= 0) m_nGrowBy = nGrowBy;
        // Size 0 swaps in an empty vector, which frees the storage; a smaller positive size keeps
        // the capacity.
        if (nNewSize <= 0) {
            std::vector<TYPE>().swap(m_data);
            return;
        }
        const size_t n = size_t(nNewSize);
        // The first allocation reserves exactly n, with no room for growth.
        if (m_data.capacity() == 0) {
            m_data.reserve(n);
        } else if (n > m_data.capacity()) {
            size_t grow = size_t(m_nGrowBy);
            // Step 0 means automatic; e.g. capacity and size 100 with step 0 give grow = min(1024,
            // max(4, 12)) = 12, so adding one element reserves max(101, 112) = 112.
            if (grow == 0) grow = std::min<size_t>(1024, std::max<size_t>(4, m_data.size() / 8));
            m_data.reserve(std::max(n, m_data.capacity() + grow));
        }
        // TYPE() value-initializes: zero for numbers and pointers, empty for CString.
        m_data.resize(n, TYPE());
    }
    void FreeExtra() { m_data.shrink_to_fit(); }
    void RemoveAll() { SetSize(0); }

    // Returns a copy; ElementAt or the non-const operator[] change an element in place.
    TYPE GetAt(INT_PTR nIndex) const
    {
        ASSERT(InRange(nIndex));
        return m_data[size_t(nIndex)];
    }
    void SetAt(INT_PTR nIndex, ARG_TYPE newElement)
    {
        ASSERT(InRange(nIndex));
        m_data[size_t(nIndex)] = newElement;
    }
    TYPE& ElementAt(INT_PTR nIndex)
    {
        ASSERT(InRange(nIndex));
        return m_data[size_t(nIndex)];
    }
    const TYPE& ElementAt(INT_PTR nIndex) const
    {
        ASSERT(InRange(nIndex));
        return m_data[size_t(nIndex)];
    }
    TYPE& operator[](INT_PTR nIndex) { return ElementAt(nIndex); }
    TYPE operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    // Null while the array is empty.
    TYPE* GetData() { return m_data.empty() ? nullptr : m_data.data(); }
    const TYPE* GetData() const { return m_data.empty() ? nullptr : m_data.data(); }

    void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement)
    {
        ASSERT(nIndex >= 0);
        TYPE value = newElement;  // may refer into the array, which can move when it grows
        // Grows to exactly nIndex + 1; any slots skipped between the old end and nIndex are zero.
        if (nIndex >= GetSize()) SetSize(nIndex + 1);
        m_data[size_t(nIndex)] = std::move(value);
    }
    // Returns the index the new element got, which is the old size.
    INT_PTR Add(ARG_TYPE newElement)
    {
        const INT_PTR nIndex = GetSize();
        SetAtGrow(nIndex, newElement);
        return nIndex;
    }
    // Returns the index of the first appended element.
    INT_PTR Append(const Array& src)
    {
        const INT_PTR nOldSize = GetSize();
        const std::vector<TYPE> copy(src.m_data);  // src may be *this
        SetSize(nOldSize + INT_PTR(copy.size()));
        std::copy(copy.begin(), copy.end(), m_data.begin() + nOldSize);
        return nOldSize;
    }
    // Replaces the elements only: m_nGrowBy keeps this array's own setting, and copying onto
    // itself does nothing.
    void Copy(const Array& src)
    {
        if (this != &src) m_data = src.m_data;
    }
    void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1)
    {
        ASSERT(nIndex >= 0 && nCount >= 0);
        const TYPE value = newElement;  // may refer into the array
        // Inserting past the end grows to nIndex + nCount, leaving zero slots between the old end
        // and nIndex.
        if (nIndex >= GetSize()) {
            SetSize(nIndex + nCount);
        } else {
            SetSize(GetSize() + nCount);
            // Shifts the tail up by nCount before filling the gap; e.g. [a,b,c] with InsertAt(1,
            // x, 2) grows to five slots, moves b and c to 3 and 4, and fills 1 and 2, giving
            // [a,x,x,b,c].
            std::move_backward(m_data.begin() + nIndex, m_data.end() - nCount, m_data.end());
        }
        std::fill(m_data.begin() + nIndex, m_data.begin() + nIndex + nCount, value);
    }
    void InsertAt(INT_PTR nStartIndex, const Array* pNewArray)
    {
        ASSERT(pNewArray != nullptr && nStartIndex >= 0);
        const std::vector<TYPE> copy(pNewArray->m_data);
        if (copy.empty()) return;
        // Opens copy.size() slots filled with the first element, then overwrites them with the
        // whole copy; working from the copy also covers inserting an array into itself.
        InsertAt(nStartIndex, copy[0], INT_PTR(copy.size()));
        std::copy(copy.begin(), copy.end(), m_data.begin() + nStartIndex);
    }
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1)
    {
        ASSERT(nIndex >= 0 && nCount >= 0 && nIndex + nCount <= GetSize());
        // Later elements shift down and capacity is kept.
        m_data.erase(m_data.begin() + nIndex, m_data.begin() + nIndex + nCount);
    }

protected:
    bool InRange(INT_PTR nIndex) const { return nIndex >= 0 && nIndex < GetSize(); }

    // Protected so the derived classes' Serialize can read and fill the elements directly.
    std::vector<TYPE> m_data;
    // 0 selects the automatic step SetSize derives from the size.
    INT_PTR m_nGrowBy{0};
};

// Each element lives in its own heap node linked to both neighbors; the list owns the nodes but,
// for pointer elements, not what they point to.
template <class TYPE, class ARG_TYPE = const TYPE&> class List {
    struct Node {
        Node* pNext;
        Node* pPrev;
        TYPE data;
    };

public:
    // The block size is ignored; nodes are allocated one at a time.
    explicit List(INT_PTR nBlockSize = 10) { (void)nBlockSize; }
    // Copying is deleted because the list owns its nodes, and two lists sharing them would each
    // free them.
    List(const List&) = delete;
    List& operator=(const List&) = delete;
    ~List() { RemoveAll(); }

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    TYPE& GetHead()
    {
        ASSERT(m_pHead);
        return m_pHead->data;
    }
    const TYPE& GetHead() const
    {
        ASSERT(m_pHead);
        return m_pHead->data;
    }
    TYPE& GetTail()
    {
        ASSERT(m_pTail);
        return m_pTail->data;
    }
    const TYPE& GetTail() const
    {
        ASSERT(m_pTail);
        return m_pTail->data;
    }

    TYPE RemoveHead()
    {
        ASSERT(m_pHead);
        // The value is copied out before RemoveAt frees the node that holds it.
        TYPE value = m_pHead->data;
        RemoveAt(Pos(m_pHead));
        return value;
    }
    TYPE RemoveTail()
    {
        ASSERT(m_pTail);
        TYPE value = m_pTail->data;
        RemoveAt(Pos(m_pTail));
        return value;
    }
    POSITION AddHead(ARG_TYPE newElement) { return Pos(Link(newElement, nullptr, m_pHead)); }
    POSITION AddTail(ARG_TYPE newElement) { return Pos(Link(newElement, m_pTail, nullptr)); }
    // Walks the source from its tail, adding each element at the head, so the source keeps its
    // order in front; e.g. [1,2] added to [3] gives [1,2,3].
    void AddHead(const List* pNewList)
    {
        for (Node* p = pNewList->m_pTail; p; p = p->pPrev) AddHead(p->data);
    }
    void AddTail(const List* pNewList)
    {
        for (Node* p = pNewList->m_pHead; p; p = p->pNext) AddTail(p->data);
    }
    void RemoveAll()
    {
        // Frees every node; pointer elements are not deleted, only the nodes holding them.
        Node* p = m_pHead;
        while (p) {
            Node* next = p->pNext;
            delete p;
            p = next;
        }
        m_pHead = m_pTail = nullptr;
        m_nCount = 0;
    }

    // Null for an empty list, so a loop on the position runs zero times.
    POSITION GetHeadPosition() const { return Pos(m_pHead); }
    POSITION GetTailPosition() const { return Pos(m_pTail); }
    // Returns the element at rPosition and moves rPosition to the next node, null after the tail;
    // the usual loop is for (pos = GetHeadPosition(); pos;) use(GetNext(pos)).
    TYPE& GetNext(POSITION& rPosition)
    {
        Node* p = At(rPosition);
        rPosition = Pos(p->pNext);
        return p->data;
    }
    const TYPE& GetNext(POSITION& rPosition) const
    {
        Node* p = At(rPosition);
        rPosition = Pos(p->pNext);
        return p->data;
    }
    TYPE& GetPrev(POSITION& rPosition)
    {
        Node* p = At(rPosition);
        rPosition = Pos(p->pPrev);
        return p->data;
    }
    const TYPE& GetPrev(POSITION& rPosition) const
    {
        Node* p = At(rPosition);
        rPosition = Pos(p->pPrev);
        return p->data;
    }
    TYPE& GetAt(POSITION position) { return At(position)->data; }
    const TYPE& GetAt(POSITION position) const { return At(position)->data; }
    void SetAt(POSITION pos, ARG_TYPE newElement) { At(pos)->data = newElement; }
    // Unlinks by patching the neighbors, or head and tail at the ends. Only this node is freed, so
    // a position already moved past it by GetNext stays valid.
    void RemoveAt(POSITION position)
    {
        Node* p = At(position);
        (p->pPrev ? p->pPrev->pNext : m_pHead) = p->pNext;
        (p->pNext ? p->pNext->pPrev : m_pTail) = p->pPrev;
        delete p;
        --m_nCount;
    }
    POSITION InsertBefore(POSITION position, ARG_TYPE newElement)
    {
        // A null position inserts at the head here, and at the tail in InsertAfter.
        if (position == nullptr) return AddHead(newElement);
        Node* p = At(position);
        return Pos(Link(newElement, p->pPrev, p));
    }
    POSITION InsertAfter(POSITION position, ARG_TYPE newElement)
    {
        if (position == nullptr) return AddTail(newElement);
        Node* p = At(position);
        return Pos(Link(newElement, p, p->pNext));
    }
    POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const
    {
        // Starts after startAfter, so passing the last hit back finds each match in turn; matching
        // uses TYPE's operator== with ARG_TYPE, which for CStringList is Compare.
        Node* p = startAfter ? At(startAfter)->pNext : m_pHead;
        for (; p; p = p->pNext) {
            if (p->data == searchValue) return Pos(p);
        }
        return nullptr;
    }
    POSITION FindIndex(INT_PTR nIndex) const
    {
        // Walks from the head, so the cost grows with nIndex; an index outside 0..count-1 gives
        // null.
        if (nIndex < 0 || nIndex >= m_nCount) return nullptr;
        Node* p = m_pHead;
        while (nIndex-- > 0) p = p->pNext;
        return Pos(p);
    }

private:
    static POSITION Pos(Node* p) { return reinterpret_cast<POSITION>(p); }
    static Node* At(POSITION pos)
    {
        ASSERT(pos != nullptr && pos != BEFORE_START_POSITION);
        return reinterpret_cast<Node*>(pos);
    }
    Node* Link(ARG_TYPE value, Node* pPrev, Node* pNext)
    {
        // The initializer follows Node's field order: pNext, then pPrev, then data. A null
        // neighbor makes the new node the head or the tail.
        Node* p = new Node{pNext, pPrev, value};
        (pPrev ? pPrev->pNext : m_pHead) = p;
        (pNext ? pNext->pPrev : m_pTail) = p;
        ++m_nCount;
        return p;
    }

    Node* m_pHead{nullptr};
    Node* m_pTail{nullptr};
    INT_PTR m_nCount{0};
};

// Pointer keys drop their low four bits, so addresses within the same 16 bytes share a hash and a
// bucket; Find still tells them apart by comparing keys. WORD keys are shifted the same way, so 0
// to 15 all hash to 0.
inline UINT HashKey(const void* key) { return UINT(UINT_PTR(key) >> 4); }
inline UINT HashKey(WORD key) { return UINT(key) >> 4; }
inline UINT HashKey(LPCTSTR key)
{
    // Multiplies by 33 and adds each char converted through int; e.g. "ab" gives 97, then 97 * 33
    // + 98 = 3299.
    UINT nHash = 0;
    while (*key) nHash = (nHash << 5) + nHash + UINT(int(*key++));
    return nHash;
}

// Chained hash table; new entries go to the front of their bucket and iteration runs bucket
// by bucket, so the order is stable for a given history of changes. The table starts at the
// size InitHashTable gave (17 without a call) and grows as entries come, so that a lookup
// stays short however many entries the map holds.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE> class Map {
    // One entry: pNext links its bucket's chain and nHashValue is the bucket it sits in.
    struct Assoc {
        Assoc* pNext;
        UINT nHashValue;
        UINT nFullHash;  // the key's whole hash: a chain is walked without comparing keys that differ
        KEY key;
        VALUE value;
    };

public:
    // The block size is ignored; entries are allocated one at a time.
    explicit Map(INT_PTR nBlockSize = 10) { (void)nBlockSize; }
    Map(const Map&) = delete;
    Map& operator=(const Map&) = delete;
    ~Map() { RemoveAll(); }

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }
    // After growth this is larger than what InitHashTable set.
    UINT GetHashTableSize() const { return m_nHashTableSize; }

    // Only while the map is empty; later calls are ignored.
    void InitHashTable(UINT nHashSize, BOOL bAllocNow = TRUE)
    {
        // Size 0 is refused because bucket indexes are the hash modulo this size. With bAllocNow
        // FALSE only the size is kept and the first insert allocates the buckets.
        if (m_nCount != 0 || nHashSize == 0) return;
        m_table.clear();
        m_nHashTableSize = nHashSize;
        if (bAllocNow) m_table.assign(nHashSize, nullptr);
    }

    // On a miss rValue is left as it was.
    BOOL Lookup(ARG_KEY key, VALUE& rValue) const
    {
        UINT nHash;
        const Assoc* p = Find(key, HashKey(key), nHash);
        if (p == nullptr) return FALSE;
        rValue = p->value;
        return TRUE;
    }
    // Inserts a default VALUE when the key is missing, so reading through operator[] also adds
    // entries.
    VALUE& operator[](ARG_KEY key)
    {
        UINT nHash;
        const UINT nFull = HashKey(key);
        Assoc* p = Find(key, nFull, nHash);
        if (p == nullptr) {
            if (m_table.empty()) m_table.assign(m_nHashTableSize, nullptr);
            // Grows before the insert that would push the average chain past kMaxLoad; e.g. with
            // 17 buckets the 35th insert finds 34 entries, grows to 35 buckets and recomputes the
            // bucket, since Find used the old size.
            if (UINT_PTR(m_nCount) >= UINT_PTR(m_nHashTableSize) * kMaxLoad) {
                Grow();
                nHash = nFull % m_nHashTableSize;
            }
            // The new entry goes to the front of its chain; the key is converted to KEY here, so a
            // CString key copies the C string.
            p = new Assoc{m_table[nHash], nHash, nFull, KEY(key), VALUE()};
            m_table[nHash] = p;
            ++m_nCount;
        }
        return p->value;
    }
    // An existing key keeps its entry and only takes the new value.
    void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }
    BOOL RemoveKey(ARG_KEY key)
    {
        if (m_table.empty()) return FALSE;
        const UINT nFull = HashKey(key);
        // Walking a pointer to each link unlinks a match the same way whether or not it heads the
        // chain. Removal never shrinks the table.
        Assoc** pp = &m_table[nFull % m_nHashTableSize];
        for (; *pp; pp = &(*pp)->pNext) {
            if ((*pp)->nFullHash == nFull && Equal((*pp)->key, key)) {
                Assoc* p = *pp;
                *pp = p->pNext;
                delete p;
                --m_nCount;
                return TRUE;
            }
        }
        return FALSE;
    }
    // Keeps m_nHashTableSize, grown or not, so the next insert reallocates at that size.
    void RemoveAll()
    {
        for (Assoc*& head : m_table) {
            while (head) {
                Assoc* next = head->pNext;
                delete head;
                head = next;
            }
        }
        m_table.clear();
        m_nCount = 0;
    }

    // The first entry of the first nonempty bucket, or null for an empty map.
    POSITION GetStartPosition() const { return m_nCount == 0 ? nullptr : Pos(FirstFrom(0)); }
    void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const
    {
        ASSERT(rNextPosition != nullptr);
        const Assoc* p =
            rNextPosition == BEFORE_START_POSITION ? FirstFrom(0) : reinterpret_cast<const Assoc*>(rNextPosition);
        rKey = p->key;
        rValue = p->value;
        // The next position is the next entry in the chain, or else the head of the next nonempty
        // bucket; null after the last entry ends the loop.
        rNextPosition = Pos(p->pNext ? p->pNext : FirstFrom(p->nHashValue + 1));
    }

private:
    // Average chain length at which the table grows, and by how much: doubling keeps the
    // rehashing linear in the number of entries.
    static constexpr UINT_PTR kMaxLoad = 2;
    // Growth stops once the size passes half of this, so 2n + 1 stays within it; e.g. 17 grows to
    // 35, then 71.
    static constexpr UINT kMaxHashTableSize = 0x7FFFFFFF;

    static POSITION Pos(const Assoc* p) { return reinterpret_cast<POSITION>(const_cast<Assoc*>(p)); }
    static bool Equal(const KEY& a, ARG_KEY b) { return a == b; }
    // Moves every entry into a table about twice the size. Entries keep their order within
    // what was one bucket, so the iteration order still follows from the history of changes.
    void Grow()
    {
        if (m_nHashTableSize > kMaxHashTableSize / 2) return;
        const UINT nNewSize = m_nHashTableSize * 2 + 1;
        std::vector<Assoc*> table(nNewSize, nullptr);
        // tails[i] points at the link where bucket i's next entry goes, so entries are appended
        // and keep their relative order.
        std::vector<Assoc**> tails(nNewSize);
        for (UINT i = 0; i < nNewSize; ++i) tails[i] = &table[i];
        for (Assoc* head : m_table) {
            for (Assoc* p = head; p;) {
                Assoc* next = p->pNext;
                // The stored full hash gives the new bucket without hashing the key again.
                p->nHashValue = p->nFullHash % nNewSize;
                p->pNext = nullptr;
                *tails[p->nHashValue] = p;
                tails[p->nHashValue] = &p->pNext;
                p = next;
            }
        }
        m_table.swap(table);
        m_nHashTableSize = nNewSize;
    }
    Assoc* Find(ARG_KEY key, UINT nFull, UINT& nHash) const
    {
        // The bucket is computed even before the table is allocated, since operator[] inserts
        // there on a miss.
        nHash = nFull % m_nHashTableSize;
        if (m_table.empty()) return nullptr;
        for (Assoc* p = m_table[nHash]; p; p = p->pNext) {
            if (p->nFullHash == nFull && Equal(p->key, key)) return p;
        }
        return nullptr;
    }
    const Assoc* FirstFrom(UINT nBucket) const
    {
        // Scans from nBucket for the first nonempty bucket; iteration uses it to step over empty
        // ones.
        for (UINT i = nBucket; i < m_table.size(); ++i) {
            if (m_table[i]) return m_table[i];
        }
        return nullptr;
    }

    // Empty until the first insert or InitHashTable with bAllocNow; then it holds m_nHashTableSize
    // buckets.
    std::vector<Assoc*> m_table;
    // 17 buckets when InitHashTable is not called.
    UINT m_nHashTableSize{17};
    INT_PTR m_nCount{0};
};

}  // namespace pv

// ---------------------------------------------------------------------------------------------
// Arrays

class CObArray : public CObject, public pv::Array<CObject*, CObject*> {
    // Holds CObject pointers without owning them: RemoveAll and destruction drop the pointers
    // only.
    DECLARE_SERIAL(CObArray)
public:
    void Serialize(CArchive& ar) override;
};

class CPtrArray : public CObject, public pv::Array<void*, void*> {
    DECLARE_DYNAMIC(CPtrArray)
};

class CByteArray : public CObject, public pv::Array<BYTE, BYTE> {
    DECLARE_SERIAL(CByteArray)
public:
    void Serialize(CArchive& ar) override;
};

class CWordArray : public CObject, public pv::Array<WORD, WORD> {
    DECLARE_SERIAL(CWordArray)
public:
    void Serialize(CArchive& ar) override;
};

class CDWordArray : public CObject, public pv::Array<DWORD, DWORD> {
    DECLARE_SERIAL(CDWordArray)
public:
    void Serialize(CArchive& ar) override;
};

class CUIntArray : public CObject, public pv::Array<UINT, UINT> {
    DECLARE_DYNAMIC(CUIntArray)
};

// Stores CString but takes LPCTSTR in SetAt, Add and InsertAt, so a null argument becomes an empty
// string.
class CStringArray : public CObject, public pv::Array<CString, LPCTSTR> {
    DECLARE_SERIAL(CStringArray)
public:
    void Serialize(CArchive& ar) override;
};

// ---------------------------------------------------------------------------------------------
// Lists

class CPtrList : public CObject, public pv::List<void*, void*> {
    DECLARE_DYNAMIC(CPtrList)
public:
    explicit CPtrList(INT_PTR nBlockSize = 10) : pv::List<void*, void*>(nBlockSize) {}
};

class CObList : public CObject, public pv::List<CObject*, CObject*> {
    DECLARE_SERIAL(CObList)
public:
    explicit CObList(INT_PTR nBlockSize = 10) : pv::List<CObject*, CObject*>(nBlockSize) {}
    void Serialize(CArchive& ar) override;
};

// Find compares each stored CString with the LPCTSTR argument through Compare.
class CStringList : public CObject, public pv::List<CString, LPCTSTR> {
    DECLARE_SERIAL(CStringList)
public:
    explicit CStringList(INT_PTR nBlockSize = 10) : pv::List<CString, LPCTSTR>(nBlockSize) {}
    void Serialize(CArchive& ar) override;
};

// ---------------------------------------------------------------------------------------------
// Maps

class CMapPtrToPtr : public CObject, public pv::Map<void*, void*, void*, void*> {
    DECLARE_DYNAMIC(CMapPtrToPtr)
public:
    explicit CMapPtrToPtr(INT_PTR nBlockSize = 10) : pv::Map<void*, void*, void*, void*>(nBlockSize) {}
};

class CMapPtrToWord : public CObject, public pv::Map<void*, void*, WORD, WORD> {
    DECLARE_DYNAMIC(CMapPtrToWord)
public:
    explicit CMapPtrToWord(INT_PTR nBlockSize = 10) : pv::Map<void*, void*, WORD, WORD>(nBlockSize) {}
};

class CMapWordToPtr : public CObject, public pv::Map<WORD, WORD, void*, void*> {
    DECLARE_DYNAMIC(CMapWordToPtr)
public:
    explicit CMapWordToPtr(INT_PTR nBlockSize = 10) : pv::Map<WORD, WORD, void*, void*>(nBlockSize) {}
};

// Keys are stored as CString and hashed as C strings by HashKey(LPCTSTR); lookups compare them
// through Compare, which stops at a zero byte.
class CMapStringToPtr : public CObject, public pv::Map<CString, LPCTSTR, void*, void*> {
    DECLARE_DYNAMIC(CMapStringToPtr)
public:
    explicit CMapStringToPtr(INT_PTR nBlockSize = 10) : pv::Map<CString, LPCTSTR, void*, void*>(nBlockSize) {}
};

class CMapStringToOb : public CObject, public pv::Map<CString, LPCTSTR, CObject*, CObject*> {
    DECLARE_SERIAL(CMapStringToOb)
public:
    explicit CMapStringToOb(INT_PTR nBlockSize = 10) : pv::Map<CString, LPCTSTR, CObject*, CObject*>(nBlockSize) {}
    void Serialize(CArchive& ar) override;
};

// Values are stored as CString and set from LPCTSTR; Lookup copies the value into the caller's
// CString.
class CMapStringToString : public CObject, public pv::Map<CString, LPCTSTR, CString, LPCTSTR> {
    DECLARE_SERIAL(CMapStringToString)
public:
    explicit CMapStringToString(INT_PTR nBlockSize = 10) : pv::Map<CString, LPCTSTR, CString, LPCTSTR>(nBlockSize) {}
    void Serialize(CArchive& ar) override;
};
