/*
 * Maps table Annotations' two columns onto CNotesRecordset's fields and opens it through
 * OpenOnCustomDatabase against the custom database path, as a dynaset unless the caller asks for
 * another type.
 */
#include "app/NotesRecordset.h"

#include "app/Config.h"
#include "app/DirectoryFault.h"

IMPLEMENT_DYNAMIC(CNotesRecordset, CDaoRecordset)

CNotesRecordset::CNotesRecordset(CDaoDatabase* pDatabase) : CDaoRecordset(pDatabase)
{
    // Two bound fields, matching the two DFX calls in DoFieldExchange.
    m_nFields = 2;
    m_nDefaultType = dbOpenDynaset;
}

void CNotesRecordset::Open(int nOpenType, LPCTSTR lpszSQL, int nOptions)
{
    OpenOnCustomDatabase(GetDefaultDBName(), [&] { CDaoRecordset::Open(nOpenType, lpszSQL, nOptions); });
}

CString CNotesRecordset::GetDefaultDBName() { return GetCustomPath(); }

CString CNotesRecordset::GetDefaultSQL() { return "[Annotations]"; }

void CNotesRecordset::DoFieldExchange(CDaoFieldExchange* pFX)
{
    pFX->SetFieldType(CDaoFieldExchange::outputColumn);
    DFX_Long(pFX, "[_IKEY]", m__IKEY);
    DFX_Text(pFX, "[MEMO]", m_MEMO, 255);
}
