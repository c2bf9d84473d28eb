/*
 * Turns exception objects into readable text and throws them. Each subclass's GetErrorMessage
 * builds its text, from a fixed phrase or from a cause number plus an optional file name, and
 * passes it to CopyMessage, which copies it into the caller's buffer. ReportError asks the virtual
 * GetErrorMessage for that text, falls back to a loaded string or a fixed phrase, then gives it to
 * the reporter stored in g_reporter by AfxSetExceptionReporter, or writes it to standard error
 * when none is set. The errno values reach a file cause through OsErrorToException, and the
 * AfxThrow helpers throw each exception by value.
 */
#include "platform/base/exceptions.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// One process-wide reporter shared by every ReportError call. Each set replaces the last, and
// setting nullptr sends messages to standard error again.
PvExceptionReporter g_reporter = nullptr;

// genericException and any number outside the enum fall to the default text.
const char* FileCauseText(int cause)
{
    switch (cause) {
    case CFileException::none: return "No error occurred.";
    case CFileException::fileNotFound: return "The file could not be located.";
    case CFileException::badPath: return "All or part of the path is invalid.";
    case CFileException::tooManyOpenFiles: return "The permitted number of open files was exceeded.";
    case CFileException::accessDenied: return "The file could not be accessed.";
    case CFileException::invalidFile: return "There was an attempt to use an invalid file handle.";
    case CFileException::removeCurrentDir: return "The current working directory cannot be removed.";
    case CFileException::directoryFull: return "There are no more directory entries.";
    case CFileException::badSeek: return "There was an error trying to set the file pointer.";
    case CFileException::hardIO: return "There was a hardware error.";
    case CFileException::sharingViolation: return "The file is in use by another program.";
    case CFileException::lockViolation: return "There was an attempt to lock a region that was already locked.";
    case CFileException::diskFull: return "The disk is full.";
    case CFileException::endOfFile: return "The end of file was reached.";
    default: return "An unspecified error occurred.";
    }
}

// genericException and unknown numbers get the default text, as in FileCauseText.
const char* ArchiveCauseText(int cause)
{
    switch (cause) {
    case CArchiveException::none: return "No error occurred.";
    case CArchiveException::readOnly: return "Tried to write to an archive opened for loading.";
    case CArchiveException::endOfFile: return "Reached end of file while reading an object.";
    case CArchiveException::writeOnly: return "Tried to read from an archive opened for storing.";
    case CArchiveException::badIndex: return "Invalid file format.";
    case CArchiveException::badClass: return "Tried to read an object into an object of the wrong type.";
    case CArchiveException::badSchema: return "Tried to read an object with a different version of the class.";
    default: return "An unspecified error occurred.";
    }
}

}  // namespace

// Zero size is rejected first, so nMaxError - 1 cannot wrap. Example: "Out of memory." (14 bytes)
// into an 8-byte buffer copies 7 bytes, "Out of ", then the zero.
BOOL CException::CopyMessage(const char* text, LPTSTR lpszError, UINT nMaxError)
{
    if (lpszError == nullptr || nMaxError == 0) return FALSE;
    size_t n = std::strlen(text);
    if (n > nMaxError - 1) n = nMaxError - 1;
    std::memcpy(lpszError, text, n);
    lpszError[n] = '\0';
    return TRUE;
}

// FALSE means "no description". The buffer is still cleared, so a caller that ignores the result
// reads an empty string.
BOOL CException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    if (pnHelpContext) *pnHelpContext = 0;
    if (lpszError && nMaxError > 0) *lpszError = '\0';
    return FALSE;
}

// The text comes from the most-derived GetErrorMessage. When that yields nothing, nMessageID is
// tried as a string resource, and the fixed phrase is used when it is zero or LoadString fails.
int CException::ReportError(UINT nType, UINT nMessageID) const
{
    // Longer descriptions are cut by CopyMessage to 511 bytes plus the zero.
    char text[512];
    CString message;
    if (GetErrorMessage(text, sizeof text))
        message = text;
    else if (nMessageID == 0 || !message.LoadString(nMessageID))
        message = "No error message is available.";
    // The reporter's return value, e.g. the button the user picked, goes back to the caller
    // unchanged.
    if (g_reporter) return g_reporter(message, nType);
    std::fprintf(stderr, "%s\n", (LPCTSTR)message);
    return 1;
}

void CException::Delete()
{
    // Deletes only objects that own themselves. m_bAutoDelete defaults to TRUE.
    if (m_bAutoDelete) delete this;
}

void AfxSetExceptionReporter(PvExceptionReporter reporter) { g_reporter = reporter; }

BOOL CMemoryException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    if (pnHelpContext) *pnHelpContext = 0;
    return CopyMessage("Out of memory.", lpszError, nMaxError);
}

BOOL CNotSupportedException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    if (pnHelpContext) *pnHelpContext = 0;
    return CopyMessage("An unsupported operation was attempted.", lpszError, nMaxError);
}

BOOL CResourceException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    if (pnHelpContext) *pnHelpContext = 0;
    return CopyMessage("A required resource was unavailable.", lpszError, nMaxError);
}

BOOL CFileException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    if (pnHelpContext) *pnHelpContext = 0;
    CString text;
    // With a name the text reads "\"a.txt\": The file could not be located."; with an empty name
    // only the cause text remains.
    if (!m_strFileName.IsEmpty()) text = "\"" + m_strFileName + "\": ";
    text += FileCauseText(m_cause);
    return CopyMessage(text, lpszError, nMaxError);
}

// Several errno values share one cause, and unlisted ones become genericException, whose text is
// the default phrase. Zero maps to none.
int CFileException::OsErrorToException(LONG lOsError)
{
    switch (lOsError) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST: return accessDenied;
    case EBADF: return invalidFile;
    case EBUSY:
    case ETXTBSY: return sharingViolation;
    case ESPIPE:
    case EINVAL: return badSeek;
    case EIO: return hardIO;
    case EAGAIN: return lockViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return diskFull;
    default: return genericException;
    }
}

void CFileException::ThrowOsError(LONG lOsError, LPCTSTR lpszFileName)
{
    // Zero means success, so nothing is thrown. Otherwise both the mapped cause and the raw errno
    // are kept, the latter in m_lOsError.
    if (lOsError != 0) AfxThrowFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

BOOL CArchiveException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    if (pnHelpContext) *pnHelpContext = 0;
    CString text;
    if (!m_strFileName.IsEmpty()) text = "\"" + m_strFileName + "\": ";
    text += ArchiveCauseText(m_cause);
    return CopyMessage(text, lpszError, nMaxError);
}

// These use the default constructor, so m_bAutoDelete is TRUE even though the object is thrown by
// value.
void AfxThrowMemoryException() { throw CMemoryException(); }
void AfxThrowNotSupportedException() { throw CNotSupportedException(); }
void AfxThrowResourceException() { throw CResourceException(); }
void AfxThrowUserException() { throw CUserException(); }
// An archive exception carries no OS error number, unlike AfxThrowFileException below.
void AfxThrowArchiveException(int cause, LPCTSTR lpszArchiveName) { throw CArchiveException(cause, lpszArchiveName); }
void AfxThrowFileException(int cause, LONG lOsError, LPCTSTR lpszFileName)
{
    throw CFileException(cause, lOsError, lpszFileName);
}
