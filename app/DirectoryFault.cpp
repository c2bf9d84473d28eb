#include "app/DirectoryFault.h"

#include "app/AppTable.h"
#include "app/Config.h"
#include "platform/dao/dao.h"
#include "platform/win/win.h"

#include <set>
#include <string>

namespace {

BOOL g_damageTold = FALSE;
std::set<std::string> g_faultsTold;  // texts of the fault boxes this session has shown

}  // namespace

CString DirectoryDamagedText()
{
    // The engine's own words for a damaged file first, then what the user can do about it.
    return "Cannot open database '" + GetDatabasePath() +
           "'.  It may not be a database that your application recognizes, or the file may be corrupt.\n"
           "The directory database is damaged or belongs to another installation.  Please re-install the Paravel "
           "program.  If the problem persists, read Help for information on technical support." +
           JetErrorSuffix(JET_ERR_CORRUPT);
}

BOOL ReportDirectoryDamaged()
{
    if (g_damageTold) return FALSE;
    g_damageTold = TRUE;
    AfxMessageBox(DirectoryDamagedText(), MB_OK | MB_ICONEXCLAMATION);
    return TRUE;
}

int DirectoryFaultBox(const CString& strText, UINT nType)
{
    if (PvIsDatabaseDamaged(GetDatabasePath())) {
        ReportDirectoryDamaged();
        return IDOK;
    }
    return AfxMessageBox(strText, nType);
}

BOOL FaultIsNew(const CString& strText) { return g_faultsTold.insert(strText.str()).second; }

int FaultBoxOnce(const CString& strText, UINT nType)
{
    return FaultIsNew(strText) ? AfxMessageBox(strText, nType) : IDOK;
}

CString CustomDamagedText()
{
    return "Cannot open database '" + GetCustomPath() +
           "'.  It may not be a database that your application recognizes, or the file may be corrupt.\n"
           "This file holds your notes and favorites; re-installing the program does not replace it.  Restore it "
           "from a backup copy, or read Help for information on technical support." +
           JetErrorSuffix(JET_ERR_CORRUPT);
}

int CustomFaultBox(const CString& strText, UINT nType)
{
    if (PvIsDatabaseDamaged(GetCustomPath())) return FaultBoxOnce(CustomDamagedText(), MB_OK | MB_ICONEXCLAMATION);
    return AfxMessageBox(strText, nType);
}

void OpenOnCustomDatabase(const CString& strPath, const std::function<void()>& open)
{
    try {
        open();
    } catch (const CDaoException& e) {
        // The file has no password, and these statements are the program's own on tables it made:
        // a table or field they name that is not there means the file is not as it was written.
        const long code = e.m_pErrorInfo ? e.m_pErrorInfo->m_lErrorCode : 0;
        if (code == JET_ERR_BAD_PASSWORD || code == JET_ERR_TABLE_NOT_FOUND || code == JET_ERR_ITEM_NOT_FOUND ||
            code == JET_ERR_TOO_FEW_PARAMETERS)
            PvThrowDatabaseDamaged(strPath.str());
        throw;
    }
}

void PvResetDirectoryFaults()
{
    g_damageTold = FALSE;
    g_faultsTold.clear();
    PvForgetDamagedDatabases();
}
