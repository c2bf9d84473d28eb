/*
 * Turns one field of a DAO recordset's current record into display text. The four-argument form
 * reads the field's type and passes it on. The five-argument form refuses binary, GUID and, unless
 * allowed, memo fields. Otherwise it takes the recordset's own field text, or else formats the
 * field's variant by its type.
 */
#include "grid/record/gxdaofmt.h"

#include "platform/dao/dao.h"
#include "platform/sys/ole.h"

BOOL FormatFieldValue(CString& strText, CDaoRecordset* pRecordset, int nField, BOOL bAllowMemo)
{
    CDaoFieldInfo info;
    // The field info is read only for its type.
    pRecordset->GetFieldInfo(nField, info);
    return FormatFieldValue(strText, pRecordset, nField, bAllowMemo, info.m_nType);
}

BOOL FormatFieldValue(CString& strText, CDaoRecordset* pRecordset, int nField, BOOL bAllowMemo, short nType)
{
    if (nType == dbLongBinary || nType == dbGUID || (nType == dbMemo && !bAllowMemo)) return FALSE;

    // When PvGetFieldText supplies the text, the variant is never fetched.
    if (pRecordset->PvGetFieldText(nField, strText)) return TRUE;
    COleVariant var;
    pRecordset->GetFieldValue(nField, var);
    switch (var.vt) {
    case VT_EMPTY:
    case VT_NULL: strText.Empty(); break;
    case VT_I2: strText.Format("%hd", var.iVal); break;
    case VT_I4: strText.Format("%d", int(var.lVal)); break;
    case VT_UI1: strText.Format("%d", int(var.bVal)); break;
    case VT_R4: strText.Format("%g", double(var.fltVal)); break;
    // At most 13 significant digits, so a stored 0.1 shows as 0.1 rather than a long binary
    // expansion.
    case VT_R8: strText.Format("%.13g", var.dblVal); break;
    // Currency and dates follow the user's default locale.
    case VT_CY: strText = COleCurrency(var.cyVal).Format(0, LANG_USER_DEFAULT); break;
    case VT_DATE: strText = COleDateTime(var.date).Format(0, LANG_USER_DEFAULT); break;
    // A null BSTR gives an empty text rather than a read through a null pointer.
    case VT_BSTR: strText.SetString(var.bstrVal, var.bstrVal ? int(SysStringLen(var.bstrVal)) : 0); break;
    case VT_BOOL: strText = var.boolVal ? "TRUE" : "FALSE"; break;
    // Any other variant type still returns TRUE, with this placeholder as its text.
    default: strText = "Unknown Type"; break;
    }
    return TRUE;
}
