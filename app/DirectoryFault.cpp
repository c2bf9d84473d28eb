#include "app/DirectoryFault.h"

#include "app/AppTable.h"
#include "app/Config.h"
#include "platform/dao/dao.h"
#include "platform/win/win.h"

namespace {

BOOL g_damageTold = FALSE;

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

void PvResetDirectoryFaults()
{
    g_damageTold = FALSE;
    PvForgetDamagedDatabases();
}
