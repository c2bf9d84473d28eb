/*
 * Buffers reads and writes against a CFile, stores numbers little-endian and strings behind length
 * prefixes, and numbers every class and object in one shared index so that a repeat is written as
 * a short back-reference. WriteClass and WriteObject build these numbers when storing, and
 * ReadClass and ReadObject rebuild them in the same order when loading. Loading counts the bytes
 * left in the file, so CheckCount can refuse lengths that could not fit. Object reading has a
 * depth limit, and on failure it deletes the half-read object and forgets it.
 */
#include "platform/base/CArchive.h"

#include <algorithm>
#include <cstring>

#include "platform/base/scopedvalue.h"

namespace {

constexpr WORD wNullTag = 0;
// A 16-bit tag with wClassTag set names a class by index. The value wBigObjectTag is an escape: a
// DWORD follows it, and in that DWORD dwBigClassTag plays the class bit's part.
constexpr WORD wNewClassTag = 0xFFFF;
constexpr WORD wClassTag = 0x8000;
constexpr DWORD dwBigClassTag = 0x80000000;
constexpr WORD wBigObjectTag = 0x7FFF;
// NextMapIndex throws badIndex once this many indices have been handed out.
constexpr DWORD nMaxMapCount = 0x3FFFFFFE;
// Real object graphs nest a handful of levels; a hostile file could nest until the stack ends.
constexpr int nMaxObjectDepth = 512;

}  // namespace

CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void*) : m_pFile(pFile), m_nMode(nMode)
{
    ASSERT(pFile != nullptr);
    // The buffer holds at least 128 bytes. m_nFileLeft is the length past the current position: a
    // 1000-byte file opened at 200 leaves 800.
    m_buffer.resize(size_t(std::max(nBufSize, 128)));
    if (m_pFile) m_strFileName = m_pFile->GetFilePath();
    if (IsLoading() && m_pFile) {
        const ULONGLONG len = m_pFile->GetLength();
        const ULONGLONG pos = m_pFile->GetPosition();
        m_nFileLeft = len > pos ? len - pos : 0;
    }
}

CArchive::~CArchive()
{
    if (m_pFile == nullptr) return;
    // With bNoFlushOnDelete, buffered store bytes are dropped. Otherwise Close flushes them. An
    // exception from Close is swallowed so the destructor does not throw, and the archive only
    // lets go of the file.
    if (m_nMode & bNoFlushOnDelete) {
        Abort();
        return;
    }
    try {
        Close();
    } catch (const CException&) {
        m_pFile = nullptr;
    }
}

UINT CArchive::GetObjectSchema()
{
    const UINT nResult = m_nObjectSchema;
    // The schema can be read only once per object. A second call returns UINT(-1).
    m_nObjectSchema = UINT(-1);
    return nResult;
}

void CArchive::CheckLoading() const
{
    if (m_pFile == nullptr) AfxThrowArchiveException(CArchiveException::genericException, m_strFileName);
    if (!IsLoading()) AfxThrowArchiveException(CArchiveException::writeOnly, m_strFileName);
}

void CArchive::CheckStoring() const
{
    if (m_pFile == nullptr) AfxThrowArchiveException(CArchiveException::genericException, m_strFileName);
    if (IsLoading()) AfxThrowArchiveException(CArchiveException::readOnly, m_strFileName);
}

// ---------------------------------------------------------------------------------------------
// Raw bytes

UINT CArchive::Read(void* lpBuf, UINT nMax)
{
    CheckLoading();
    BYTE* out = static_cast<BYTE*>(lpBuf);
    UINT done = 0;
    while (done < nMax) {
        if (m_nBufCur == m_nBufMax) {
            // Reached only when the buffer is used up. A request at least as large as the buffer
            // is read straight into the caller's memory in one file read, and whatever that read
            // returns ends the call. With a 128-byte buffer and 10 bytes still buffered, a
            // 300-byte read copies those 10, then reads the remaining 290 directly.
            const UINT want = nMax - done;
            if (want >= m_buffer.size()) {
                // Large reads go straight to the caller's memory.
                const UINT n = m_pFile->Read(out + done, want);
                // The count is clamped so that a file returning more than expected cannot wrap it
                // below zero.
                m_nFileLeft -= std::min<ULONGLONG>(m_nFileLeft, n);
                done += n;
                break;
            }
            const UINT n = m_pFile->Read(m_buffer.data(), UINT(m_buffer.size()));
            m_nFileLeft -= std::min<ULONGLONG>(m_nFileLeft, n);
            m_nBufCur = 0;
            m_nBufMax = n;
            // A refill that returns no bytes is end of file, so Read can return less than nMax.
            if (n == 0) break;
        }
        const size_t n = std::min<size_t>(nMax - done, m_nBufMax - m_nBufCur);
        std::memcpy(out + done, m_buffer.data() + m_nBufCur, n);
        m_nBufCur += n;
        done += UINT(n);
    }
    return done;
}

void CArchive::EnsureRead(void* lpBuf, UINT nCount)
{
    // Callers that need exact sizes get endOfFile instead of a short count.
    if (Read(lpBuf, nCount) != nCount) AfxThrowArchiveException(CArchiveException::endOfFile, m_strFileName);
}

void CArchive::Write(const void* lpBuf, UINT nMax)
{
    CheckStoring();
    const BYTE* in = static_cast<const BYTE*>(lpBuf);
    while (nMax > 0) {
        // A full buffer is flushed first so that earlier bytes reach the file before a direct
        // write.
        if (m_nBufCur == m_buffer.size()) FlushStoreBuffer();
        if (m_nBufCur == 0 && nMax >= m_buffer.size()) {
            m_pFile->Write(in, nMax);
            return;
        }
        const size_t n = std::min<size_t>(nMax, m_buffer.size() - m_nBufCur);
        std::memcpy(m_buffer.data() + m_nBufCur, in, n);
        m_nBufCur += n;
        in += n;
        nMax -= UINT(n);
    }
}

void CArchive::FlushStoreBuffer()
{
    if (m_nBufCur > 0) {
        const size_t n = m_nBufCur;
        // The position is reset before the file write, so a write that throws does not leave the
        // same bytes queued to go out again.
        m_nBufCur = 0;
        m_pFile->Write(m_buffer.data(), UINT(n));
    }
}

void CArchive::Flush()
{
    if (m_pFile == nullptr) return;
    if (IsStoring()) {
        FlushStoreBuffer();
        return;
    }
    // Give unread buffered bytes back so the file position is where the archive stopped.
    if (m_nBufMax > m_nBufCur) {
        const size_t unread = m_nBufMax - m_nBufCur;
        m_pFile->Seek(-LONGLONG(unread), CFile::current);
        // Bytes handed back to the file count as unread again for GetBytesLeft.
        m_nFileLeft += unread;
    }
    m_nBufCur = m_nBufMax = 0;
}

void CArchive::Close()
{
    if (m_pFile == nullptr) return;
    Flush();
    m_pFile = nullptr;
}

void CArchive::Abort()
{
    m_pFile = nullptr;
    m_nBufCur = m_nBufMax = 0;
}

// Bytes still in the buffer plus the bytes left in the file.
ULONGLONG CArchive::GetBytesLeft() const { return (m_nBufMax - m_nBufCur) + m_nFileLeft; }

void CArchive::CheckCount(ULONGLONG nCount, size_t nMinElementSize)
{
    const ULONGLONG left = GetBytesLeft();
    const ULONGLONG size = std::max<size_t>(nMinElementSize, 1);
    // Dividing keeps nCount times size from overflowing. With 10 bytes left and 4-byte elements,
    // 10/4 is 2, so a count of 3 throws.
    if (nCount > left / size) AfxThrowArchiveException(CArchiveException::endOfFile, m_strFileName);
}

// ---------------------------------------------------------------------------------------------
// Primitives

CArchive& CArchive::operator<<(float f)
{
    DWORD bits;
    static_assert(sizeof bits == sizeof f);
    std::memcpy(&bits, &f, sizeof bits);
    return WriteLE(bits);
}

CArchive& CArchive::operator<<(double d)
{
    ULONGLONG bits;
    static_assert(sizeof bits == sizeof d);
    std::memcpy(&bits, &d, sizeof bits);
    // Low word first, so a double is stored little-endian, as its two halves are.
    WriteLE(DWORD(bits));
    return WriteLE(DWORD(bits >> 32));
}

CArchive& CArchive::operator>>(float& f)
{
    const DWORD bits = ReadLE<DWORD>();
    std::memcpy(&f, &bits, sizeof f);
    return *this;
}

CArchive& CArchive::operator>>(double& d)
{
    const ULONGLONG lo = ReadLE<DWORD>();
    const ULONGLONG hi = ReadLE<DWORD>();
    const ULONGLONG bits = lo | (hi << 32);
    std::memcpy(&d, &bits, sizeof d);
    return *this;
}

void CArchive::WriteCount(DWORD_PTR dwCount)
{
    if (dwCount > 0xFFFFFFFFu) AfxThrowArchiveException(CArchiveException::genericException, m_strFileName);
    // Counts below 0xFFFF take one WORD. Larger counts write 0xFFFF and then a DWORD, so 70000
    // becomes FFFF followed by 70000.
    if (dwCount < 0xFFFF) {
        *this << WORD(dwCount);
    } else {
        *this << WORD(0xFFFF);
        *this << DWORD(dwCount);
    }
}

DWORD_PTR CArchive::ReadCount()
{
    WORD wCount;
    *this >> wCount;
    // 0xFFFF is only the escape, never a count by itself.
    if (wCount != 0xFFFF) return wCount;
    DWORD dwCount;
    *this >> dwCount;
    return dwCount;
}

void CArchive::WriteStringData(const CString& str)
{
    const size_t nLen = size_t(str.GetLength());
    // Lengths below 255 take one byte. Lengths below 0xFFFF take 0xFF and then a WORD, so 300
    // becomes FF then 300. Longer strings add the 0xFFFF escape and a DWORD. No terminator is
    // written.
    if (nLen < 255) {
        *this << BYTE(nLen);
    } else if (nLen < 0xFFFF) {
        *this << BYTE(0xFF);
        *this << WORD(nLen);
    } else {
        if (nLen > 0xFFFFFFFFu) AfxThrowArchiveException(CArchiveException::genericException, m_strFileName);
        *this << BYTE(0xFF);
        *this << WORD(0xFFFF);
        *this << DWORD(nLen);
    }
    Write(str.GetString(), UINT(nLen));
}

void CArchive::ReadStringData(CString& str)
{
    BYTE bLen;
    *this >> bLen;
    DWORD nLen = bLen;
    if (bLen == 0xFF) {
        WORD wLen;
        *this >> wLen;
        nLen = wLen;
        if (wLen == 0xFFFF) {
            DWORD dwLen;
            *this >> dwLen;
            nLen = dwLen;
        }
    }
    // The length is checked against the bytes left before memory is reserved, so a forged length
    // cannot allocate more than the file holds.
    CheckCount(nLen, 1);
    std::string text(nLen, '\0');
    EnsureRead(text.data(), nLen);
    str = CString(std::move(text));
}

CArchive& operator<<(CArchive& ar, const CString& str)
{
    ar.WriteStringData(str);
    return ar;
}

CArchive& operator>>(CArchive& ar, CString& str)
{
    ar.ReadStringData(str);
    return ar;
}

// ---------------------------------------------------------------------------------------------
// Object stream

DWORD CArchive::NextMapIndex()
{
    if (m_nMapCount >= nMaxMapCount) AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
    return m_nMapCount++;
}

void CArchive::WriteClass(const CRuntimeClass* pClassRef)
{
    CheckStoring();
    // The same schema test as ReadClass, so a class the reader would refuse is never written.
    if (pClassRef == nullptr || (pClassRef->m_wSchema & ~VERSIONABLE_SCHEMA) == 0xFFFF)
        AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);

    const auto it = m_storeClasses.find(pClassRef);
    // A class already written is sent by its index, with the class bit set in the WORD or in the
    // escaped DWORD.
    if (it != m_storeClasses.end()) {
        const DWORD nClassIndex = it->second;
        if (nClassIndex < wBigObjectTag) {
            *this << WORD(wClassTag | nClassIndex);
        } else {
            *this << wBigObjectTag;
            *this << DWORD(dwBigClassTag | nClassIndex);
        }
        return;
    }
    *this << wNewClassTag;
    pClassRef->Store(*this);
    // A new class takes the next index only after its description is stored, matching the order in
    // which ReadClass numbers it.
    m_storeClasses.emplace(pClassRef, NextMapIndex());
}

void CArchive::WriteObject(const CObject* pOb)
{
    CheckStoring();
    if (pOb == nullptr) {
        *this << wNullTag;
        return;
    }
    const auto it = m_storeObjects.find(pOb);
    if (it != m_storeObjects.end()) {
        const DWORD nObIndex = it->second;
        // Object references carry no class bit. That bit is what tells them apart from class tags
        // when reading.
        if (nObIndex < wBigObjectTag) {
            *this << WORD(nObIndex);
        } else {
            *this << wBigObjectTag;
            *this << nObIndex;
        }
        return;
    }
    WriteClass(pOb->GetRuntimeClass());
    // Numbered before its contents so that references inside it can point back to it.
    m_storeObjects.emplace(pOb, NextMapIndex());
    const_cast<CObject*>(pOb)->Serialize(*this);
}

CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* pClassRefRequested, UINT* pSchema, DWORD* pObTag)
{
    CheckLoading();
    WORD wTag;
    *this >> wTag;
    DWORD obTag;
    if (wTag == wBigObjectTag)
        *this >> obTag;
    else
        obTag = (DWORD(wTag & wClassTag) << 16) | (wTag & ~wClassTag);

    if (!(obTag & dwBigClassTag)) {
        // Not a class: a null or an object reference, which only ReadObject may take.
        if (pObTag == nullptr) AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
        *pObTag = obTag;
        return nullptr;
    }

    CRuntimeClass* pClassRef;
    UINT nSchema;
    if (wTag == wNewClassTag) {
        pClassRef = CRuntimeClass::Load(*this, &nSchema);
        // A loaded class must be creatable. If it is not versionable, the schema stored in the
        // file must equal the class's own.
        if (pClassRef == nullptr || pClassRef->m_pfnCreateObject == nullptr ||
            (pClassRef->m_wSchema & ~VERSIONABLE_SCHEMA) == 0xFFFF)
            AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
        if (!(pClassRef->m_wSchema & VERSIONABLE_SCHEMA) && pClassRef->m_wSchema != nSchema)
            AfxThrowArchiveException(CArchiveException::badSchema, m_strFileName);
        LoadEntry entry;
        entry.pClass = pClassRef;
        entry.nSchema = nSchema;
        // The new class takes its slot in the same order as the writer numbered it.
        NextMapIndex();
        m_loadMap.push_back(entry);
    } else {
        const DWORD nClassIndex = obTag & ~dwBigClassTag;
        // Slot 0 and slots that hold objects are not classes.
        if (nClassIndex == 0 || nClassIndex >= m_loadMap.size() || m_loadMap[nClassIndex].pClass == nullptr)
            AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
        pClassRef = m_loadMap[nClassIndex].pClass;
        nSchema = m_loadMap[nClassIndex].nSchema;
    }

    if (pClassRefRequested && !pClassRef->IsDerivedFrom(pClassRefRequested))
        AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
    // Without pSchema, the schema is stashed for GetObjectSchema.
    if (pSchema)
        *pSchema = nSchema;
    else
        m_nObjectSchema = nSchema;
    if (pObTag) *pObTag = obTag;
    return pClassRef;
}

CObject* CArchive::ReadObject(const CRuntimeClass* pClassRefRequested)
{
    CheckLoading();
    UINT nSchema = 0;
    DWORD obTag = 0;
    CRuntimeClass* pClassRef = ReadClass(pClassRefRequested, &nSchema, &obTag);

    if (pClassRef == nullptr) {
        // Tag 0 is the null written for a null pointer. Any other reference must name an object
        // already loaded.
        if (obTag == 0) return nullptr;
        if (obTag >= m_loadMap.size() || m_loadMap[obTag].pObject == nullptr)
            AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
        CObject* pOb = m_loadMap[obTag].pObject;
        if (pClassRefRequested && !pOb->IsKindOf(pClassRefRequested))
            AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
        return pOb;
    }

    // Depth past the limit is treated as a bad file rather than recursed into.
    if (m_nDepth >= nMaxObjectDepth) AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);

    CObject* pOb = pClassRef->CreateObject();
    if (pOb == nullptr) AfxThrowMemoryException();
    // The object's slot is remembered so that a failure can clear it.
    const size_t nSlot = m_loadMap.size();
    PvScopedValue schema(m_nObjectSchema, nSchema);
    ++m_nDepth;
    try {
        NextMapIndex();
        LoadEntry entry;
        entry.pObject = pOb;
        // The object enters the map before its Serialize runs, so references inside it can point
        // back to it.
        m_loadMap.push_back(entry);
        pOb->Serialize(*this);
    } catch (...) {
        --m_nDepth;
        // The slot is cleared so that no later reference reaches the deleted object. The depth is
        // restored and the error goes on to the caller.
        if (nSlot < m_loadMap.size()) m_loadMap[nSlot].pObject = nullptr;
        delete pOb;
        throw;
    }
    --m_nDepth;
    return pOb;
}
