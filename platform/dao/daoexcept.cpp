/*
 * Raises the database layer's exceptions, remembers the files found damaged, and deep-copies index
 * information records. Each exception carries its own error record. PvThrowDaoError fills that
 * record with a Jet number and its text, while AfxThrowDaoException sets only the framework cause
 * and scode. PvThrowDatabaseDamaged notes the file's device and inode before raising, so
 * PvIsDatabaseDamaged can answer later under any name, until PvForgetDamagedDatabases empties the
 * set.
 */
#include "platform/dao/daoexcept.h"

#include "platform/dao/daoengine.h"

#include <cerrno>
#include <set>
#include <sys/stat.h>
#include <utility>

CDaoException::CDaoException() : m_pErrorInfo(&m_errorInfo) {}

CDaoException::CDaoException(long lErrorCode, const CString& strDescription) : m_pErrorInfo(&m_errorInfo)
{
    m_errorInfo.m_lErrorCode = lErrorCode;
    m_errorInfo.m_strDescription = strDescription;
    m_errorInfo.m_strSource = "DAO.Database";
}

CDaoException::CDaoException(const CDaoException& other)
    : CException(other), m_scode(other.m_scode), m_nAfxDaoError(other.m_nAfxDaoError), m_pErrorInfo(&m_errorInfo),
      m_errorInfo(other.m_errorInfo)
{}

CDaoException& CDaoException::operator=(const CDaoException& other)
{
    CException::operator=(other);
    m_scode = other.m_scode;
    m_nAfxDaoError = other.m_nAfxDaoError;
    m_errorInfo = other.m_errorInfo;
    // Set after m_errorInfo is copied, so the pointer never keeps the source's address.
    m_pErrorInfo = &m_errorInfo;
    return *this;
}

BOOL CDaoException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    if (pnHelpContext) *pnHelpContext = 0;
    // An exception from AfxThrowDaoException has no description and reports no message here; the
    // help context is zeroed in every case.
    if (m_errorInfo.m_strDescription.IsEmpty()) return FALSE;
    return CopyMessage(m_errorInfo.m_strDescription, lpszError, nMaxError);
}

void AfxThrowDaoException(int nAfxDaoError, SCODE scode)
{
    CDaoException e;
    e.m_nAfxDaoError = nAfxDaoError;
    e.m_scode = scode;
    throw e;
}

void PvThrowDaoError(long lErrorCode, const std::string& description)
{
    throw CDaoException(lErrorCode, CString(description));
}

namespace {

// By device and inode, so that the names a program gives a file and the engine's own agree.
std::set<std::pair<dev_t, ino_t>>& DamagedFiles()
{
    static std::set<std::pair<dev_t, ino_t>> files;
    return files;
}

// The file's identity; for links that lead round to themselves, the link's own.
bool Identify(const std::string& file, struct stat& sb)
{
    // stat follows links and fails with ELOOP on a cycle; lstat then takes the link's own
    // identity, so a looping name still gets an entry. An empty name has none, and the check
    // answers false.
    return !file.empty() && (stat(file.c_str(), &sb) == 0 || (errno == ELOOP && lstat(file.c_str(), &sb) == 0));
}

}  // namespace

void PvThrowDatabaseDamaged(const std::string& path)
{
    const std::string file = pvdao::ToSqlitePath(path.c_str());
    struct stat sb;
    // A file that cannot be identified is not remembered, but the error is still raised.
    if (Identify(file, sb)) DamagedFiles().insert({sb.st_dev, sb.st_ino});
    PvThrowDaoError(JET_ERR_CORRUPT,
                    "Cannot open database '" + path +
                        "'.  It may not be a database that your application recognizes, or the file may be corrupt.");
}

bool PvIsDatabaseDamaged(LPCTSTR lpszPath)
{
    // Asked at every commit: nothing to look up while no file is damaged.
    if (DamagedFiles().empty()) return false;
    const std::string path = pvdao::ToSqlitePath(lpszPath);
    struct stat sb;
    return Identify(path, sb) && DamagedFiles().count({sb.st_dev, sb.st_ino}) > 0;
}

void PvForgetDamagedDatabases() { DamagedFiles().clear(); }

CDaoIndexInfo& CDaoIndexInfo::operator=(const CDaoIndexInfo& o)
{
    // Without this return, the delete[] below would free the array it then copies from.
    if (this == &o) return *this;
    if (m_bCleanupFieldInfo) delete[] m_pFieldInfos;
    m_strName = o.m_strName;
    m_nFields = o.m_nFields;
    m_bPrimary = o.m_bPrimary;
    m_bUnique = o.m_bUnique;
    m_bClustered = o.m_bClustered;
    m_bIgnoreNulls = o.m_bIgnoreNulls;
    m_bRequired = o.m_bRequired;
    m_bForeign = o.m_bForeign;
    m_lDistinctCount = o.m_lDistinctCount;
    m_pFieldInfos = nullptr;
    m_bCleanupFieldInfo = FALSE;
    // Entries are copied only where the source has some; the copy is then owned here, whoever
    // owned the source's array.
    if (o.m_pFieldInfos && o.m_nFields > 0) {
        m_pFieldInfos = new CDaoIndexFieldInfo[size_t(o.m_nFields)];
        for (short i = 0; i < o.m_nFields; ++i) m_pFieldInfos[i] = o.m_pFieldInfos[i];
        m_bCleanupFieldInfo = TRUE;
    }
    return *this;
}

CDaoIndexInfo::~CDaoIndexInfo()
{
    // An array a caller filled, with the flag left FALSE, is not freed here.
    if (m_bCleanupFieldInfo) delete[] m_pFieldInfos;
}
