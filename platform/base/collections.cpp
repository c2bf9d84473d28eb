/*
 * Gives each collection class its runtime-class registration and writes the Serialize members of
 * the archived ones. Every Serialize writes an element count and then the elements in iteration
 * order; when loading it reads the count, hands it to CheckCount with a per-element byte minimum,
 * and only then builds the collection. Arrays are sized once and filled in place, while lists and
 * maps are filled one element at a time through AddTail and SetAt.
 */
#include "platform/base/collections.h"

#include "platform/base/CArchive.h"

// The classes given IMPLEMENT_SERIAL here are exactly those that define Serialize below; the rest
// take IMPLEMENT_DYNAMIC.
IMPLEMENT_SERIAL(CObArray, CObject, 0)
IMPLEMENT_DYNAMIC(CPtrArray, CObject)
IMPLEMENT_SERIAL(CByteArray, CObject, 0)
IMPLEMENT_SERIAL(CWordArray, CObject, 0)
IMPLEMENT_SERIAL(CDWordArray, CObject, 0)
IMPLEMENT_DYNAMIC(CUIntArray, CObject)
IMPLEMENT_SERIAL(CStringArray, CObject, 0)
IMPLEMENT_DYNAMIC(CPtrList, CObject)
IMPLEMENT_SERIAL(CObList, CObject, 0)
IMPLEMENT_SERIAL(CStringList, CObject, 0)
IMPLEMENT_DYNAMIC(CMapPtrToPtr, CObject)
IMPLEMENT_DYNAMIC(CMapPtrToWord, CObject)
IMPLEMENT_DYNAMIC(CMapWordToPtr, CObject)
IMPLEMENT_DYNAMIC(CMapStringToPtr, CObject)
IMPLEMENT_SERIAL(CMapStringToOb, CObject, 0)
IMPLEMENT_SERIAL(CMapStringToString, CObject, 0)

// Every element takes at least this many bytes in an archive; a count that the rest of the
// archive cannot hold is refused before the collection grows.
namespace {
constexpr size_t kMinObjectBytes = 2;  // a WORD tag
constexpr size_t kMinStringBytes = 1;  // a BYTE length
}  // namespace

void CObArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD_PTR(GetSize()));
        for (CObject* p : m_data) ar << p;
        return;
    }
    const DWORD_PTR nCount = ar.ReadCount();
    ar.CheckCount(nCount, kMinObjectBytes);
    // SetSize fills the new slots with null pointers, and the loop then overwrites each with the
    // object read.
    SetSize(INT_PTR(nCount));
    for (CObject*& p : m_data) ar >> p;
}

// Takes the vector and the array separately: data is the array's own m_data, and SetSize through
// array must run before the loop writes into it. sizeof(T), e.g. 4 for DWORD, is each element's
// minimum in the archive.
template <typename T> static void SerializeNumbers(CArchive& ar, std::vector<T>& data, pv::Array<T, T>& array)
{
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD_PTR(data.size()));
        for (T v : data) ar << v;
        return;
    }
    const DWORD_PTR nCount = ar.ReadCount();
    ar.CheckCount(nCount, sizeof(T));
    array.SetSize(INT_PTR(nCount));
    for (T& v : data) ar >> v;
}

void CByteArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD_PTR(GetSize()));
        // The bytes go out in one block instead of one write per element.
        ar.Write(GetData(), UINT(GetSize()));
        return;
    }
    const DWORD_PTR nCount = ar.ReadCount();
    ar.CheckCount(nCount, 1);
    SetSize(INT_PTR(nCount));
    // With a count of 0 GetData is null and the read length is 0.
    ar.EnsureRead(GetData(), UINT(nCount));
}

void CWordArray::Serialize(CArchive& ar) { SerializeNumbers<WORD>(ar, m_data, *this); }

void CDWordArray::Serialize(CArchive& ar) { SerializeNumbers<DWORD>(ar, m_data, *this); }

void CStringArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD_PTR(GetSize()));
        for (const CString& s : m_data) ar << s;
        return;
    }
    const DWORD_PTR nCount = ar.ReadCount();
    ar.CheckCount(nCount, kMinStringBytes);
    SetSize(INT_PTR(nCount));
    for (CString& s : m_data) ar >> s;
}

void CObList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD_PTR(GetCount()));
        for (POSITION pos = GetHeadPosition(); pos;) ar << GetNext(pos);
        return;
    }
    DWORD_PTR nCount = ar.ReadCount();
    ar.CheckCount(nCount, kMinObjectBytes);
    // Each object is appended with AddTail, so the list comes back in the order it was stored.
    while (nCount-- > 0) {
        CObject* p;
        ar >> p;
        AddTail(p);
    }
}

void CStringList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD_PTR(GetCount()));
        for (POSITION pos = GetHeadPosition(); pos;) ar << GetNext(pos);
        return;
    }
    DWORD_PTR nCount = ar.ReadCount();
    ar.CheckCount(nCount, kMinStringBytes);
    while (nCount-- > 0) {
        CString s;
        ar >> s;
        AddTail(s);
    }
}

void CMapStringToOb::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD_PTR(GetCount()));
        CString key;
        CObject* value;
        for (POSITION pos = GetStartPosition(); pos;) {
            GetNextAssoc(pos, key, value);
            // Entries go out in bucket order, which follows the map's history of changes rather
            // than insertion order.
            ar << key << value;
        }
        return;
    }
    DWORD_PTR nCount = ar.ReadCount();
    // Each entry needs room for both a key and an object tag.
    ar.CheckCount(nCount, kMinStringBytes + kMinObjectBytes);
    while (nCount-- > 0) {
        CString key;
        CObject* value;
        ar >> key >> value;
        // SetAt overwrites, so a key that appears twice in the archive keeps its last value.
        SetAt(key, value);
    }
}

void CMapStringToString::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD_PTR(GetCount()));
        CString key, value;
        for (POSITION pos = GetStartPosition(); pos;) {
            GetNextAssoc(pos, key, value);
            ar << key << value;
        }
        return;
    }
    DWORD_PTR nCount = ar.ReadCount();
    // Key and value each take at least a one-byte length.
    ar.CheckCount(nCount, 2 * kMinStringBytes);
    while (nCount-- > 0) {
        CString key, value;
        ar >> key >> value;
        SetAt(key, value);
    }
}
