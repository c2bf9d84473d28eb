/*
 * Provides a file-like stream over a movable global memory block that the object either allocates
 * and owns or adopts through SetHandle. The block stays locked while held, so m_pData is valid
 * between Lock and Unlock, and Grow unlocks, reallocates and relocks whenever a write or SetLength
 * needs more room. The file size is tracked apart from the buffer size, which grows in whole
 * grow-size steps. Detach hands the block to the caller trimmed to the file size; Close frees it
 * only when owned, and both leave the object empty, owned and growable.
 */
#include "platform/sys/sharedfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

IMPLEMENT_DYNAMIC(CSharedFile, CFile)

CSharedFile::CSharedFile(UINT nAllocFlags, UINT nGrowBytes)
    : m_nAllocFlags(nAllocFlags), m_nGrowBytes(nGrowBytes ? nGrowBytes : 4096)
{}

CSharedFile::~CSharedFile() { Close(); }

// With no block the cached pointer is null.
void CSharedFile::Lock() { m_pData = m_hGlobal ? static_cast<BYTE*>(GlobalLock(m_hGlobal)) : nullptr; }

void CSharedFile::Unlock()
{
    // Unlocks only when the lock succeeded, keeping lock and unlock calls paired.
    if (m_hGlobal && m_pData) GlobalUnlock(m_hGlobal);
    m_pData = nullptr;
}

void CSharedFile::SetHandle(HGLOBAL hGlobal, BOOL bAllowGrow)
{
    // Close first releases any current block, freeing it only if owned; the adopted handle is then
    // marked as not owned, so Close never frees it.
    Close();
    m_hGlobal = hGlobal;
    m_bOwned = false;
    m_bAllowGrow = bAllowGrow != FALSE;
    // The adopted block carries no separate length, so its whole allocated size counts as file
    // content.
    m_nBufferSize = hGlobal ? GlobalSize(hGlobal) : 0;
    m_nFileSize = m_nBufferSize;
    m_nPosition = 0;
    Lock();
    // A block that cannot be locked is dropped, leaving an empty file rather than a null data
    // pointer.
    if (hGlobal && !m_pData) {
        m_hGlobal = nullptr;
        m_nBufferSize = m_nFileSize = 0;
    }
}

HGLOBAL CSharedFile::Detach()
{
    HGLOBAL h = m_hGlobal;
    Unlock();
    // Trims the block to the written length; if the shrink fails, the untrimmed handle is still
    // returned.
    if (h && m_nFileSize < m_nBufferSize && m_nFileSize > 0) {
        if (HGLOBAL hNew = GlobalReAlloc(h, m_nFileSize, GMEM_MOVEABLE)) h = hNew;
    }
    // An owned empty block is freed and null returned, while an adopted empty block is still
    // handed back.
    if (h && m_nFileSize == 0 && m_bOwned) {
        GlobalFree(h);
        h = nullptr;
    }
    m_hGlobal = nullptr;
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
    m_bOwned = true;
    m_bAllowGrow = true;
    return h;
}

BOOL CSharedFile::Open(LPCTSTR, UINT, CFileException* pError)
{
    if (pError) pError->m_cause = CFileException::genericException;
    return FALSE;
}

void CSharedFile::Grow(size_t nNewSize)
{
    if (nNewSize <= m_nBufferSize) return;
    // A block adopted as not growable reports disk-full, as a full fixed file would.
    if (!m_bAllowGrow) AfxThrowFileException(CFileException::diskFull, ENOSPC);
    // Grown by half again at least, in steps of the grow size: a long write copies the block a
    // few times, not once per step.
    const size_t nWant = std::max(nNewSize, m_nBufferSize + m_nBufferSize / 2);
    // For example, with 4096-byte steps a 6000-byte buffer that must hold 6100 bytes wants
    // max(6100, 9000) = 9000 and is rounded up to 12288.
    const size_t nSize = (nWant + m_nGrowBytes - 1) / m_nGrowBytes * m_nGrowBytes;
    // A movable block may change address when reallocated, so it must be unlocked first.
    Unlock();
    HGLOBAL h = m_hGlobal ? GlobalReAlloc(m_hGlobal, nSize,
                                          m_nAllocFlags & GMEM_ZEROINIT ? GMEM_MOVEABLE | GMEM_ZEROINIT : GMEM_MOVEABLE)
                          : GlobalAlloc(m_nAllocFlags, nSize);
    if (!h) {
        // Relocks the old block, which is still valid, so the object stays usable after the
        // exception.
        Lock();
        AfxThrowMemoryException();
    }
    m_hGlobal = h;
    m_nBufferSize = nSize;
    Lock();
    if (!m_pData) AfxThrowMemoryException();
}

UINT CSharedFile::Read(void* lpBuf, UINT nCount)
{
    if (m_nPosition >= m_nFileSize || nCount == 0) return 0;
    const size_t n = std::min<size_t>(nCount, m_nFileSize - m_nPosition);
    std::memcpy(lpBuf, m_pData + m_nPosition, n);
    m_nPosition += n;
    return UINT(n);
}

void CSharedFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0) return;
    // Grow may move the block, so m_pData is read only after it.
    Grow(m_nPosition + nCount);
    std::memcpy(m_pData + m_nPosition, lpBuf, nCount);
    m_nPosition += nCount;
    // Overwriting inside the data leaves the size alone; writing past the end extends it to the
    // new position.
    m_nFileSize = std::max(m_nFileSize, m_nPosition);
}

ULONGLONG CSharedFile::Seek(LONGLONG lOff, UINT nFrom)
{
    // Any origin other than begin or current counts from the end.
    LONGLONG base = nFrom == begin ? 0 : nFrom == current ? LONGLONG(m_nPosition) : LONGLONG(m_nFileSize);
    const LONGLONG pos = base + lOff;
    if (pos < 0) AfxThrowFileException(CFileException::badSeek, EINVAL);
    // Positions past the end are allowed; the next Write grows the block to reach them.
    m_nPosition = size_t(pos);
    return m_nPosition;
}

void CSharedFile::SetLength(ULONGLONG dwNewLen)
{
    if (dwNewLen > m_nBufferSize) Grow(size_t(dwNewLen));
    // Zeroes the bytes between the old and the new end, so extending shows no leftover buffer
    // contents.
    if (dwNewLen > m_nFileSize && m_pData) std::memset(m_pData + m_nFileSize, 0, size_t(dwNewLen) - m_nFileSize);
    m_nFileSize = size_t(dwNewLen);
    // Shrinking pulls the position back to the new end.
    m_nPosition = std::min(m_nPosition, m_nFileSize);
}

void CSharedFile::Close()
{
    Unlock();
    // An adopted block stays with whoever supplied it.
    if (m_hGlobal && m_bOwned) GlobalFree(m_hGlobal);
    m_hGlobal = nullptr;
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
    m_bOwned = true;
    m_bAllowGrow = true;
}
