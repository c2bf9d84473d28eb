/*
 * Puts three file kinds behind one interface: CFile over a POSIX descriptor, CMemFile over a
 * growable heap block, and CStdioFile over a stdio stream opened on CFile's own descriptor.
 * CFile::Open admits only regular files, and failures surface as CFileException carrying the errno
 * and the file name. CMemFile keeps its buffer size apart from its logical file size, grows
 * geometrically on write and zero-fills any gap left by seeking past the end. CStdioFile routes
 * reading, writing and positioning through its FILE stream, so its descriptor must be released by
 * fclose and not by close.
 */
#include "platform/base/CFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

IMPLEMENT_DYNAMIC(CFile, CObject)
IMPLEMENT_DYNAMIC(CMemFile, CFile)
IMPLEMENT_DYNAMIC(CStdioFile, CFile)

CString PvNativePath(LPCTSTR lpszPath)
{
    CString path(lpszPath);
    // Only the separator changes: "dir\\a.txt" becomes "dir/a.txt".
    path.Replace('\\', '/');
    return path;
}

// ---------------------------------------------------------------------------------------------
// CFile

CFile::CFile(LPCTSTR lpszFileName, UINT nOpenFlags)
{
    CFileException e;
    // Throwing from the constructor means a constructed CFile always holds an open descriptor.
    if (!Open(lpszFileName, nOpenFlags, &e)) throw e;
}

CFile::~CFile()
{
    if (m_fd >= 0) ::close(m_fd);
}

BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    // Reopening drops the previous descriptor without reporting close errors.
    if (m_fd >= 0) Abort();
    m_strFileName = lpszFileName;

    int flags = O_CLOEXEC;
    // The low two bits pick the access; any value other than modeWrite or modeReadWrite, including
    // modeRead, opens read-only.
    switch (nOpenFlags & 3) {
    case modeWrite: flags |= O_WRONLY; break;
    case modeReadWrite: flags |= O_RDWR; break;
    default: flags |= O_RDONLY; break;
    }
    if (nOpenFlags & modeCreate) {
        flags |= O_CREAT;
        // Creating truncates an existing file unless modeNoTruncate is given as well.
        if (!(nOpenFlags & modeNoTruncate)) flags |= O_TRUNC;
    }

    // Fills the caller's exception only when one was passed, and answers FALSE so each failure
    // site stays a single return.
    auto fail = [&](int err) {
        if (pError) {
            pError->m_cause = CFileException::OsErrorToException(err);
            pError->m_lOsError = err;
            pError->m_strFileName = lpszFileName;
        }
        return FALSE;
    };
    // A null or empty name is reported as ENOENT before any system call.
    if (lpszFileName == nullptr || *lpszFileName == '\0') return fail(ENOENT);

    const CString path = PvNativePath(lpszFileName);
    int fd;
    // Non-blocking so that a FIFO without a writer cannot hold the open forever; only regular
    // files get past the check below.
    do {
        fd = ::open(path, flags | O_NONBLOCK, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return fail(errno);

    struct stat st;
    const bool statted = ::fstat(fd, &st) == 0;
    if (!statted || !S_ISREG(st.st_mode)) {
        // Anything but a regular file is refused: a directory as EISDIR, a FIFO, device or socket
        // as ENODEV, a failed fstat with its own errno; err is taken before close, which can
        // overwrite errno.
        const int err = !statted ? errno : S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
        ::close(fd);
        return fail(err);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    m_fd = fd;
    return TRUE;
}

void CFile::ThrowErrno(int err) const
{
    AfxThrowFileException(CFileException::OsErrorToException(err), err, m_strFileName);
}

// Loops until nCount bytes arrive or the file ends, retrying on EINTR, so a short count means end
// of file only: asking 100 with 40 left answers 40, and the next call answers 0.
UINT CFile::Read(void* lpBuf, UINT nCount)
{
    if (m_fd < 0) AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    BYTE* p = static_cast<BYTE*>(lpBuf);
    UINT total = 0;
    while (total < nCount) {
        const ssize_t n = ::read(m_fd, p + total, nCount - total);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowErrno(errno);
        }
        if (n == 0) break;
        total += UINT(n);
    }
    return total;
}

void CFile::Write(const void* lpBuf, UINT nCount)
{
    if (m_fd < 0) AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    const BYTE* p = static_cast<const BYTE*>(lpBuf);
    UINT total = 0;
    while (total < nCount) {
        const ssize_t n = ::write(m_fd, p + total, nCount - total);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowErrno(errno);
        }
        // A write that makes no progress would loop forever, so it is reported as disk full.
        if (n == 0) ThrowErrno(ENOSPC);
        total += UINT(n);
    }
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom)
{
    if (m_fd < 0) AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    // Any nFrom other than current or end is taken as the beginning.
    const int whence = nFrom == current ? SEEK_CUR : nFrom == end ? SEEK_END : SEEK_SET;
    const off_t pos = ::lseek(m_fd, off_t(lOff), whence);
    if (pos < 0) AfxThrowFileException(CFileException::badSeek, errno, m_strFileName);
    return ULONGLONG(pos);
}

ULONGLONG CFile::GetLength() const
{
    if (m_fd < 0) AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    struct stat st;
    if (::fstat(m_fd, &st) != 0) ThrowErrno(errno);
    return ULONGLONG(st.st_size);
}

void CFile::SetLength(ULONGLONG dwNewLen)
{
    if (m_fd < 0) AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    if (::ftruncate(m_fd, off_t(dwNewLen)) != 0) ThrowErrno(errno);
}

ULONGLONG CFile::GetPosition() const
{
    if (m_fd < 0) AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    const off_t pos = ::lseek(m_fd, 0, SEEK_CUR);
    if (pos < 0) AfxThrowFileException(CFileException::badSeek, errno, m_strFileName);
    return ULONGLONG(pos);
}

void CFile::Flush()
{
    // EINVAL and EROFS mean the descriptor cannot be synced and are not treated as errors.
    if (m_fd >= 0 && ::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS) ThrowErrno(errno);
}

void CFile::Close()
{
    if (m_fd < 0) return;
    const int fd = m_fd;
    // The descriptor is marked closed before close runs, so even when close throws, the destructor
    // will not close it again; EINTR is not reported and close is not retried.
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR) ThrowErrno(errno);
}

void CFile::Abort()
{
    // Never throws; close errors are dropped.
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

CString CFile::GetFileName() const
{
    // Either separator counts: "a\\b/c.txt" gives "c.txt"; with neither, slash is -1 and the whole
    // name is returned.
    const int slash = std::max(m_strFileName.ReverseFind('\\'), m_strFileName.ReverseFind('/'));
    return m_strFileName.Mid(slash + 1);
}

void CFile::Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName)
{
    if (::rename(PvNativePath(lpszOldName), PvNativePath(lpszNewName)) != 0) {
        const int err = errno;
        AfxThrowFileException(CFileException::OsErrorToException(err), err, lpszOldName);
    }
}

void CFile::Remove(LPCTSTR lpszFileName)
{
    if (::unlink(PvNativePath(lpszFileName)) != 0) {
        const int err = errno;
        AfxThrowFileException(CFileException::OsErrorToException(err), err, lpszFileName);
    }
}

// ---------------------------------------------------------------------------------------------
// CMemFile

CMemFile::CMemFile(UINT nGrowBytes) : m_nGrowBytes(nGrowBytes ? nGrowBytes : 1024) {}

CMemFile::CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) { Attach(lpBuffer, nBufferSize, nGrowBytes); }

CMemFile::~CMemFile() { Close(); }

// With nGrowBytes zero the block is fixed and already full of content, so the file size equals the
// buffer size; otherwise the block is spare room and the file starts empty. Only a null buffer
// gives an owned block that Close frees.
void CMemFile::Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes)
{
    Close();
    m_lpBuffer = lpBuffer;
    m_nBufferSize = lpBuffer ? nBufferSize : 0;
    m_nGrowBytes = nGrowBytes;
    m_nPosition = 0;
    m_nFileSize = nGrowBytes == 0 ? m_nBufferSize : 0;
    m_bAutoDelete = lpBuffer == nullptr;
}

// The caller takes the block whoever allocated it; the file is left empty and owned, and a zero
// growth step is reset so it can grow again.
BYTE* CMemFile::Detach()
{
    BYTE* p = m_lpBuffer;
    m_lpBuffer = nullptr;
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
    m_bAutoDelete = true;
    if (m_nGrowBytes == 0) m_nGrowBytes = 1024;
    return p;
}

// Always fails with genericException.
BOOL CMemFile::Open(LPCTSTR, UINT, CFileException* pError)
{
    // A memory file has no name to open.
    if (pError) {
        pError->m_cause = CFileException::genericException;
        pError->m_lOsError = -1;
    }
    return FALSE;
}

UINT CMemFile::Read(void* lpBuf, UINT nCount)
{
    // The position can lie beyond the end after Seek; reading there answers 0.
    if (m_nPosition >= m_nFileSize || nCount == 0) return 0;
    const size_t n = std::min<size_t>(nCount, m_nFileSize - m_nPosition);
    std::memcpy(lpBuf, m_lpBuffer + m_nPosition, n);
    m_nPosition += n;
    return UINT(n);
}

// Each step adds the larger of m_nGrowBytes and half the current size: from 1024 with step 1024,
// needing 3000, the size goes 1024, 2048, 3072. A fixed block (step zero) throws disk full.
void CMemFile::GrowFile(size_t nNewSize)
{
    if (nNewSize <= m_nBufferSize) return;
    if (m_nGrowBytes == 0) AfxThrowFileException(CFileException::diskFull, ENOSPC);
    size_t size = m_nBufferSize;
    while (size < nNewSize) {
        // Stops before the addition could wrap size_t.
        if (size > SIZE_MAX / 2) AfxThrowMemoryException();
        size += std::max<size_t>(m_nGrowBytes, size / 2);
    }
    BYTE* p;
    if (m_bAutoDelete) {
        p = static_cast<BYTE*>(std::realloc(m_lpBuffer, size));
    } else {
        // The caller's block is left alone; the content moves to memory of our own.
        p = static_cast<BYTE*>(std::malloc(size));
        // Only the logical content is copied, not the spare room.
        if (p != nullptr && m_nFileSize > 0) std::memcpy(p, m_lpBuffer, m_nFileSize);
    }
    if (p == nullptr) AfxThrowMemoryException();
    m_lpBuffer = p;
    m_nBufferSize = size;
    // From here the block is owned, so later growth uses realloc and Close frees it.
    m_bAutoDelete = true;
}

void CMemFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0) return;
    const size_t end = m_nPosition + nCount;
    GrowFile(end);
    // A write after seeking past the end zero-fills the gap: with size 10 and position 16, bytes
    // 10 to 15 become zero.
    if (m_nPosition > m_nFileSize) std::memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
    std::memcpy(m_lpBuffer + m_nPosition, lpBuf, nCount);
    m_nPosition = end;
    // Overwriting inside the file leaves its size unchanged.
    m_nFileSize = std::max(m_nFileSize, end);
}

ULONGLONG CMemFile::Seek(LONGLONG lOff, UINT nFrom)
{
    LONGLONG base = 0;
    if (nFrom == current)
        base = LONGLONG(m_nPosition);
    else if (nFrom == end)
        base = LONGLONG(m_nFileSize);
    const LONGLONG pos = base + lOff;
    // Seeking before the start throws; seeking past the end is allowed and changes no size until a
    // write.
    if (pos < 0) AfxThrowFileException(CFileException::badSeek, EINVAL);
    m_nPosition = size_t(pos);
    return ULONGLONG(pos);
}

void CMemFile::SetLength(ULONGLONG dwNewLen)
{
    // Growing zero-fills the new bytes; shrinking keeps the block and pulls the position back
    // inside the file.
    if (dwNewLen > m_nFileSize) {
        GrowFile(size_t(dwNewLen));
        std::memset(m_lpBuffer + m_nFileSize, 0, size_t(dwNewLen) - m_nFileSize);
    }
    m_nFileSize = size_t(dwNewLen);
    m_nPosition = std::min(m_nPosition, m_nFileSize);
}

void CMemFile::Close()
{
    if (m_bAutoDelete) std::free(m_lpBuffer);
    m_lpBuffer = nullptr;
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
    m_bAutoDelete = true;
    if (m_nGrowBytes == 0) m_nGrowBytes = 1024;
}

// ---------------------------------------------------------------------------------------------
// CStdioFile

CStdioFile::CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags)
{
    CFileException e;
    if (!Open(lpszFileName, nOpenFlags, &e)) throw e;
}

// Abort closes the stream and clears m_fd, so the CFile destructor finds nothing left to close.
CStdioFile::~CStdioFile() { Abort(); }

BOOL CStdioFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    if (m_pStream) Abort();
    if (!CFile::Open(lpszFileName, nOpenFlags, pError)) return FALSE;
    // fdopen does not truncate, so "wb" only states write access; CFile::Open has already created
    // or truncated the file.
    const char* mode = (nOpenFlags & 3) == modeWrite ? "wb" : (nOpenFlags & 3) == modeReadWrite ? "r+b" : "rb";
    m_pStream = ::fdopen(m_fd, mode);
    if (m_pStream == nullptr) {
        const int err = errno;
        // The stream never took the descriptor, so CFile::Abort closes it.
        CFile::Abort();
        if (pError) {
            pError->m_cause = CFileException::OsErrorToException(err);
            pError->m_lOsError = err;
        }
        return FALSE;
    }
    return TRUE;
}

// Reads through '\n', drops the newline and one trailing '\r', so "ab\r\n" gives "ab"; answers
// FALSE only when no character at all was read, so an empty line answers TRUE.
BOOL CStdioFile::ReadString(CString& rString)
{
    rString.Empty();
    if (m_pStream == nullptr) AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    std::string line;
    int c;
    bool any = false;
    while ((c = std::fgetc(m_pStream)) != EOF) {
        any = true;
        if (c == '\n') break;
        line.push_back(char(c));
    }
    // ferror tells a read error from end of file; a zero errno is reported as EIO.
    if (std::ferror(m_pStream)) ThrowErrno(errno ? errno : EIO);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    rString = CString(std::move(line));
    return any;
}

LPTSTR CStdioFile::ReadString(LPTSTR lpsz, UINT nMax)
{
    if (m_pStream == nullptr) AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    if (lpsz == nullptr || nMax == 0) return nullptr;
    // fgets takes an int size, keeps the newline and stores at most n-1 characters.
    const int n = nMax > INT_MAX ? INT_MAX : int(nMax);
    if (std::fgets(lpsz, n, m_pStream) == nullptr) {
        if (std::ferror(m_pStream)) ThrowErrno(errno ? errno : EIO);
        return nullptr;
    }
    return lpsz;
}

void CStdioFile::WriteString(LPCTSTR lpsz)
{
    if (lpsz == nullptr) return;
    // Writes no terminator and adds no newline.
    Write(lpsz, UINT(std::strlen(lpsz)));
}

UINT CStdioFile::Read(void* lpBuf, UINT nCount)
{
    if (m_pStream == nullptr) AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    const size_t n = std::fread(lpBuf, 1, nCount, m_pStream);
    // A short read is an error only when the stream's error flag is set; otherwise it is end of
    // file.
    if (n < nCount && std::ferror(m_pStream)) ThrowErrno(errno ? errno : EIO);
    return UINT(n);
}

void CStdioFile::Write(const void* lpBuf, UINT nCount)
{
    if (m_pStream == nullptr) AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    if (std::fwrite(lpBuf, 1, nCount, m_pStream) != nCount) ThrowErrno(errno ? errno : ENOSPC);
}

ULONGLONG CStdioFile::Seek(LONGLONG lOff, UINT nFrom)
{
    if (m_pStream == nullptr) AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    const int whence = nFrom == current ? SEEK_CUR : nFrom == end ? SEEK_END : SEEK_SET;
    if (::fseeko(m_pStream, off_t(lOff), whence) != 0)
        AfxThrowFileException(CFileException::badSeek, errno, m_strFileName);
    return GetPosition();
}

ULONGLONG CStdioFile::GetLength() const
{
    // Buffered writes are flushed first so that fstat counts them.
    if (m_pStream) std::fflush(m_pStream);
    return CFile::GetLength();
}

ULONGLONG CStdioFile::GetPosition() const
{
    if (m_pStream == nullptr) AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    const off_t pos = ::ftello(m_pStream);
    if (pos < 0) AfxThrowFileException(CFileException::badSeek, errno, m_strFileName);
    return ULONGLONG(pos);
}

void CStdioFile::Flush()
{
    if (m_pStream && std::fflush(m_pStream) != 0) ThrowErrno(errno ? errno : EIO);
}

void CStdioFile::Close()
{
    if (m_pStream == nullptr) {
        CFile::Close();
        return;
    }
    FILE* stream = m_pStream;
    m_pStream = nullptr;
    // Clearing m_fd keeps CFile::Close, Abort and the destructor from closing the descriptor a
    // second time.
    m_fd = -1;  // fclose closes the descriptor
    if (std::fclose(stream) != 0) ThrowErrno(errno ? errno : EIO);
}

void CStdioFile::Abort()
{
    if (m_pStream) {
        std::fclose(m_pStream);
        m_pStream = nullptr;
        m_fd = -1;
    }
    // Closes the descriptor only when no stream had taken it.
    CFile::Abort();
}
