// Object files: one archived object per file.

#include "grid/core/gxobjfile.h"

#include <string>

#include "grid/core/gxparam.h"
#include "platform/base/CArchive.h"
#include "platform/sys/fileio.h"

namespace {

constexpr int kArchiveBufferSize = 4096;

}  // namespace

// Any exception thrown while building, reading or closing the archive ends in nullptr. On a failed
// read the inner handler aborts the archive before rethrowing, so the close step that follows a
// good read is skipped for a half-read archive.
CObject* ReadObjectFromArchive(CFile& file, const CRuntimeClass* pClass)
{
    if (!pClass) return nullptr;
    try {
        CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete, kArchiveBufferSize);
        ar.m_strFileName = file.GetFilePath();
        CObject* pObject = nullptr;
        try {
            pObject = ar.ReadObject(pClass);
        } catch (...) {
            ar.Abort();
            throw;
        }
        ar.Close();
        return pObject;
    } catch (...) {
        return nullptr;
    }
}

CObject* ReadObjectFromFile(LPCTSTR pszPath, const CRuntimeClass* pClass)
{
    if (!pszPath || !pClass) return nullptr;
    CFile file;
    // shareDenyWrite keeps other writers out while the object is read. The file closes when it
    // goes out of scope, after the archive is done with it.
    if (!file.Open(pszPath, CFile::modeRead | CFile::shareDenyWrite)) return nullptr;
    return ReadObjectFromArchive(file, pClass);
}

CGXGridParam* ReadGridParamFromFile(LPCTSTR pszPath)
{
    return static_cast<CGXGridParam*>(ReadObjectFromFile(pszPath, RUNTIME_CLASS(CGXGridParam)));
}

// The object is archived into memory first, so a failure while archiving never touches the file.
// The bytes then go out in one atomic write, and the result is TRUE only when that write returns
// 0.
BOOL WriteObjectToFile(const CObject* pObject, LPCTSTR pszPath)
{
    if (!pszPath || !*pszPath) return FALSE;
    std::string bytes;
    try {
        CMemFile mem;
        {
            CArchive ar(&mem, CArchive::store, kArchiveBufferSize);
            ar.WriteObject(pObject);
            ar.Close();
        }
        bytes.resize(size_t(mem.GetLength()));
        mem.SeekToBegin();
        // A short read from the memory file counts as failure.
        if (!bytes.empty() && mem.Read(bytes.data(), UINT(bytes.size())) != bytes.size()) return FALSE;
    } catch (...) {
        return FALSE;
    }
    return pvsys::writeFileAtomic(pvsys::osPath(pszPath), bytes) == 0;
}
