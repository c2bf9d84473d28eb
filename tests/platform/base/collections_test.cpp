/*
 * Exercises the array, list and map containers from collections.h and their archive form. It
 * covers sizing and editing arrays, walking lists by POSITION, hashing maps that grow, and storing
 * and loading through CArchive over a CMemFile. Two helpers carry an object to bytes and back, so
 * the tests can check the exact stored bytes and what loading does with short or oversized input.
 */
#include "platform/base/collections.h"

#include "platform/base/CArchive.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// Serializes ob into a fresh memory file and returns every byte written. The archive is closed and
// destroyed inside its own block, so its buffered output is in the file before the length is read
// and the file rewound.
std::vector<BYTE> StoreObject(CObject& ob)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ob.Serialize(ar);
        ar.Close();
    }
    std::vector<BYTE> bytes(size_t(file.GetLength()));
    file.SeekToBegin();
    file.Read(bytes.data(), UINT(bytes.size()));
    return bytes;
}

// Loads ob from the bytes; the archive exception's cause, or -1 when it loaded.
int LoadObject(std::vector<BYTE> bytes, CObject& ob)
{
    // The memory file reads over the vector's buffer, which the by-value parameter keeps alive for
    // the whole load.
    CMemFile file(bytes.data(), UINT(bytes.size()));
    CArchive ar(&file, CArchive::load);
    try {
        ob.Serialize(ar);
    } catch (CArchiveException& e) {
        return e.m_cause;
    }
    return -1;
}

}  // namespace

TEST(Collections, ArraySizingAndEditing)
{
    CDWordArray a;
    // The second argument is the growth step, not a fill value, so the three new elements are
    // zero.
    a.SetSize(3, 4);
    EXPECT_EQ(a.GetSize(), 3);
    EXPECT_EQ(a.GetUpperBound(), 2);
    EXPECT_EQ(a[0] | a[1] | a[2], 0u);  // new elements are zero
    a[1] = 7;
    a.SetSize(2);  // shrinking keeps the rest
    EXPECT_EQ(a.GetAt(1), 7u);
    a.SetSize(5);
    EXPECT_EQ(a.GetAt(4), 0u);
    // SetAtGrow at index 9 widens the array to ten elements, zero-filled in between; Add then
    // returns the new element's index, 10.
    a.SetAtGrow(9, 3);
    EXPECT_EQ(a.GetSize(), 10);
    EXPECT_EQ(a.Add(11), 10);
    // Two copies of 99 go in at the front, so the 7 formerly at index 1 moves to 3 and the size
    // becomes 13. Removing three from the front brings the 7 back to index 0.
    a.InsertAt(0, 99, 2);
    EXPECT_EQ(a.GetSize(), 13);
    EXPECT_EQ(a[0], 99u);
    EXPECT_EQ(a[1], 99u);
    EXPECT_EQ(a[3], 7u);
    a.RemoveAt(0, 3);
    EXPECT_EQ(a[0], 7u);
    a.InsertAt(20, 5);  // beyond the end grows with zeros
    EXPECT_EQ(a.GetSize(), 21);
    a.SetSize(0);
    EXPECT_TRUE(a.IsEmpty());
    // Shrinking to zero releases the storage, so GetData gives null rather than an empty block.
    EXPECT_EQ(a.GetData(), nullptr);

    CStringArray s;
    s.Add("one");
    // s[0] refers into the buffer that Add may reallocate, so the value has to be copied before
    // the array grows; the 41st element must still read one.
    for (int i = 0; i < 40; ++i) s.Add(s[0]);  // an element of the array itself, while it grows
    EXPECT_EQ(s.GetSize(), 41);
    EXPECT_EQ(s[40], "one");
    CStringArray t;
    t.Append(s);
    // Appending the array to itself doubles it from 41 to 82 and reads the source as it stood
    // before the call. Copy then replaces the contents instead of adding to them.
    t.Append(t);
    EXPECT_EQ(t.GetSize(), 82);
    t.Copy(s);
    EXPECT_EQ(t.GetSize(), 41);
}

TEST(Collections, ListPositions)
{
    CStringList list;
    list.AddTail("b");
    list.AddHead("a");
    // The POSITION returned by AddTail stays valid for inserting on either side of c.
    const POSITION c = list.AddTail("c");
    list.InsertBefore(c, "b2");
    list.InsertAfter(c, "d");
    std::string order;
    // GetNext returns the element at pos and advances pos, which becomes null after the tail;
    // GetPrev does the same backward.
    for (POSITION pos = list.GetHeadPosition(); pos;) order += list.GetNext(pos).GetString();
    EXPECT_EQ(order, "abb2cd");
    order.clear();
    for (POSITION pos = list.GetTailPosition(); pos;) order += list.GetPrev(pos).GetString();
    EXPECT_EQ(order, "dcb2ba");

    // Find gives the POSITION of the first match and FindIndex the POSITION at a zero-based index,
    // so b2 at index 2 gives the same one. Both give null when nothing matches or the index is
    // past the end.
    EXPECT_EQ(list.Find("b2"), list.FindIndex(2));
    EXPECT_EQ(list.Find("zz"), nullptr);
    EXPECT_EQ(list.FindIndex(5), nullptr);
    list.RemoveAt(list.Find("b2"));
    EXPECT_EQ(list.RemoveHead(), "a");
    EXPECT_EQ(list.RemoveTail(), "d");
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetHead(), "b");
    EXPECT_EQ(list.GetTail(), "c");

    // The 10 is the block size used when allocating list nodes.
    CPtrList ptrs(10);
    int x = 0;
    ptrs.AddTail(&x);
    ptrs.AddTail(static_cast<void*>(nullptr));
    // A null pointer is stored and found like any other value.
    EXPECT_EQ(ptrs.GetAt(ptrs.Find(nullptr)), nullptr);
    ptrs.RemoveAll();
    EXPECT_TRUE(ptrs.IsEmpty());
}

TEST(Collections, MapsLookupRemoveAndIterate)
{
    CMapStringToString m;
    // The 257 buckets are asked for while the map is empty, so GetHashTableSize reports them back
    // unchanged.
    m.InitHashTable(257);
    EXPECT_EQ(m.GetHashTableSize(), 257u);
    std::map<std::string, std::string> want;
    // The std::map holds the expected contents, so the map's own iteration can be compared
    // regardless of hash order.
    for (int i = 0; i < 300; ++i) {
        CString k, v;
        k.Format("key%d", i);
        v.Format("value%d", i);
        m.SetAt(k, v);
        want[k.GetString()] = v.GetString();
    }
    // operator[] on an existing key overwrites its value.
    m["key7"] = "seven";
    want["key7"] = "seven";
    EXPECT_TRUE(m.RemoveKey("key8"));
    EXPECT_FALSE(m.RemoveKey("key8"));
    want.erase("key8");
    CString value;
    EXPECT_TRUE(m.Lookup("key7", value));
    EXPECT_EQ(value, "seven");
    EXPECT_FALSE(m.Lookup("KEY7", value));  // keys are case-sensitive
    std::map<std::string, std::string> seen;
    CString k, v;
    // GetStartPosition and GetNextAssoc visit entries in hash order, not insertion order, which is
    // why the result is gathered into a std::map before comparing.
    for (POSITION pos = m.GetStartPosition(); pos;) {
        m.GetNextAssoc(pos, k, v);
        seen[k.GetString()] = v.GetString();
    }
    EXPECT_EQ(seen, want);
    EXPECT_EQ(m.GetCount(), INT_PTR(want.size()));

    CMapPtrToPtr pp(10);
    int a, b;
    pp[&a] = &b;
    void* out = nullptr;
    EXPECT_TRUE(pp.Lookup(&a, out));
    EXPECT_EQ(out, &b);
    EXPECT_FALSE(pp.Lookup(&b, out));
    pp.RemoveAll();
    EXPECT_EQ(pp.GetStartPosition(), nullptr);

    CMapWordToPtr wp;
    // 0xFFFF, the largest WORD, is usable as a key.
    wp.SetAt(0xFFFF, &a);
    EXPECT_TRUE(wp.Lookup(0xFFFF, out));
}

TEST(Collections, SerializeForms)
{
    CDWordArray dw;
    dw.Add(1);
    dw.Add(0x01020304);
    // The element count comes first as two bytes, then each DWORD with its low byte first, as
    // 0x01020304 stored as 4,3,2,1 shows.
    EXPECT_EQ(StoreObject(dw), (std::vector<BYTE>{2, 0, 1, 0, 0, 0, 4, 3, 2, 1}));
    CByteArray by;
    by.Add(9);
    EXPECT_EQ(StoreObject(by), (std::vector<BYTE>{1, 0, 9}));
    CStringArray sa;
    sa.Add("ab");
    sa.Add("");
    // Each string carries a length byte before its characters and no terminator, so the empty
    // second string is a single zero.
    EXPECT_EQ(StoreObject(sa), (std::vector<BYTE>{2, 0, 2, 'a', 'b', 0}));

    CDWordArray dw2;
    dw2.Add(77);  // loading replaces the contents
    EXPECT_EQ(LoadObject(StoreObject(dw), dw2), -1);
    ASSERT_EQ(dw2.GetSize(), 2);
    EXPECT_EQ(dw2[1], 0x01020304u);
    CStringArray sa2;
    EXPECT_EQ(LoadObject(StoreObject(sa), sa2), -1);
    EXPECT_EQ(sa2.GetSize(), 2);
    EXPECT_EQ(sa2[0], "ab");

    CMapStringToString m;
    m["x"] = "1";
    m["y"] = "2";
    CMapStringToString m2;
    EXPECT_EQ(LoadObject(StoreObject(m), m2), -1);
    CString v;
    EXPECT_TRUE(m2.Lookup("y", v));
    EXPECT_EQ(v, "2");

    // The same inner object is added twice. Loading must give back one object at both indexes, not
    // two copies, and a null for the null entry.
    CObArray obs;
    CDWordArray inner;
    inner.Add(5);
    obs.Add(&inner);
    obs.Add(&inner);
    obs.Add(nullptr);
    CObArray obs2;
    EXPECT_EQ(LoadObject(StoreObject(obs), obs2), -1);
    ASSERT_EQ(obs2.GetSize(), 3);
    EXPECT_EQ(obs2[0], obs2[1]);
    EXPECT_EQ(obs2[2], nullptr);
    ASSERT_TRUE(obs2[0]->IsKindOf(RUNTIME_CLASS(CDWordArray)));
    EXPECT_EQ(static_cast<CDWordArray*>(obs2[0])->GetAt(0), 5u);
    // The loaded object belongs to the caller; it is deleted once because both indexes share it.
    delete obs2[0];
}

TEST(Collections, OversizedCountsAreRefused)
{
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
        CObject* target;
    };
    CDWordArray dw;
    CByteArray by;
    CStringArray sa;
    CObArray oa;
    CStringList sl;
    CMapStringToString ms;
    // Each byte string announces more elements than the bytes after it can hold. The load must
    // stop with endOfFile rather than allocate or read that many.
    const Case cases[] = {
        {"dword array: 3 bytes for one dword", {1, 0, 1, 2, 3}, &dw},
        {"dword array: long count", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0, 0, 0, 0}, &dw},
        {"byte array", {0xFF, 0xFF, 0, 0, 0, 0x40, 1, 2}, &by},
        {"string array", {0xFF, 0xFF, 0, 0, 0, 0x10}, &sa},
        {"object array", {0xFF, 0xFF, 0, 0, 0, 0x10, 0, 0}, &oa},
        {"string list", {0xFE, 0xFF, 0, 0}, &sl},
        {"string map", {0x03, 0x00, 0, 0, 0, 0}, &ms},
    };
    for (const Case& c : cases) EXPECT_EQ(LoadObject(c.bytes, *c.target), CArchiveException::endOfFile) << c.what;
}

// A map that was never sized (or sized small) grows with its entries, as a key map over a large
// table expects; a size given while the map is empty is kept as the start; and a growing map
// still finds, removes and iterates every entry.
TEST(Collections, MapsGrowTheirHashTableWithTheirEntries)
{
    struct Case {
        const char* name;
        UINT nInit;  // 0: no InitHashTable
    };
    const Case cases[] = {{"default size", 0}, {"sized small", 17}, {"sized large", 4099}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMapStringToPtr m;
        // nInit 0 leaves the map at its default size, which must still grow with the entries.
        if (c.nInit) m.InitHashTable(c.nInit);
        const int n = 100000;
        for (int i = 0; i < n; ++i) {
            CString k;
            k.Format("Person %d", i);
            m.SetAt(k, reinterpret_cast<void*>(INT_PTR(i + 1)));
        }
        // With 100000 entries there must be at least 50000 buckets whatever size the map began
        // with, and the later InitHashTable(17) must not bring the count under that.
        EXPECT_GE(m.GetHashTableSize(), UINT(n / 2));
        m.InitHashTable(17);  // not empty: ignored
        EXPECT_GE(m.GetHashTableSize(), UINT(n / 2));
        // Every 997th key is checked, about a hundred lookups, each expecting the value stored for
        // it.
        for (int i = 0; i < n; i += 997) {
            CString k;
            k.Format("Person %d", i);
            void* p = nullptr;
            ASSERT_TRUE(m.Lookup(k, p));
            EXPECT_EQ(p, reinterpret_cast<void*>(INT_PTR(i + 1)));
        }
        EXPECT_TRUE(m.RemoveKey("Person 7"));
        INT_PTR seen = 0;
        CString k;
        void* v;
        // seen counts each step of the walk. Matching GetCount shows that growth neither lost nor
        // repeated an entry.
        for (POSITION pos = m.GetStartPosition(); pos; ++seen) m.GetNextAssoc(pos, k, v);
        EXPECT_EQ(seen, n - 1);
        EXPECT_EQ(m.GetCount(), n - 1);
    }
    CMapStringToString sized;
    sized.InitHashTable(257);
    // This gives 100 distinct keys: the first letter runs A to Z and the second runs a to d.
    for (int i = 0; i < 100; ++i) sized[CString("k") + char('A' + i % 26) + char('a' + i / 26)] = "v";
    EXPECT_EQ(sized.GetHashTableSize(), 257u);  // well inside its size: left as the user gave it
}
