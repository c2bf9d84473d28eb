/*
 * Reads and writes the custom database's table Tree through nine bound fields, which
 * DoFieldExchange exchanges in one fixed order. Open goes through OpenOnCustomDatabase on the path
 * GetDefaultDBName gives. AddNew, Edit and Delete each first run the hook set by
 * SetBeforeFirstChange; that hook sits in one process-wide slot and is cleared on first use, so it
 * runs once, before the first change. AppendRow takes the next Order from the last row and adds
 * the row inside a transaction, showing a fault box when the database throws.
 */
#include "app/TreeRecordset.h"
#include "app/DirectoryFault.h"

#include "app/AppTable.h"
#include "app/Config.h"
#include "platform/win/win.h"

#include <optional>

IMPLEMENT_DYNAMIC(CTreeRecordset, CDaoRecordset)

CString PvJetErrorTail(const CDaoException& e)
{
    return JetErrorSuffix(e.m_pErrorInfo ? e.m_pErrorInfo->m_lErrorCode : 0L);
}

CTreeRecordset::CTreeRecordset(CDaoDatabase* pDatabase) : CDaoRecordset(pDatabase)
{
    // Must match the nine DFX calls in DoFieldExchange.
    m_nFields = 9;
    m_nDefaultType = dbOpenTable;
}

void CTreeRecordset::Open(int nOpenType, LPCTSTR lpszSQL, int nOptions)
{
    OpenOnCustomDatabase(GetDefaultDBName(), [&] { CDaoRecordset::Open(nOpenType, lpszSQL, nOptions); });
}

CString CTreeRecordset::GetDefaultDBName() { return GetCustomPath(); }

CString CTreeRecordset::GetDefaultSQL() { return "[Tree]"; }

void CTreeRecordset::DoFieldExchange(CDaoFieldExchange* pFX)
{
    pFX->SetFieldType(CDaoFieldExchange::outputColumn);
    DFX_Text(pFX, "[Key]", m_Key);
    DFX_Long(pFX, "[Order]", m_Order);
    DFX_Text(pFX, "[Parent]", m_Parent);
    DFX_Text(pFX, "[Text]", m_Text);
    DFX_Long(pFX, "[Image]", m_Image);
    DFX_Long(pFX, "[Selected Image]", m_Selected_Image);
    DFX_Text(pFX, "[Type]", m_Type);
    DFX_Text(pFX, "[Link]", m_Link);
    DFX_Long(pFX, "[Expanded]", m_Expanded);
}

namespace {
std::function<void()>& beforeFirstChange()
{
    static auto* fn = new std::function<void()>;
    return *fn;
}

void runBeforeFirstChange()
{
    // Taken out first: what it runs may itself write to the table.
    std::function<void()> fn = std::move(beforeFirstChange());
    // A moved-from std::function is left in an unspecified state, so it is cleared explicitly;
    // later changes then find no hook.
    beforeFirstChange() = nullptr;
    if (fn) fn();
}
}  // namespace

void CTreeRecordset::SetBeforeFirstChange(std::function<void()> fn) { beforeFirstChange() = std::move(fn); }

void CTreeRecordset::AddNew()
{
    runBeforeFirstChange();
    CDaoRecordset::AddNew();
}

void CTreeRecordset::Edit()
{
    runBeforeFirstChange();
    CDaoRecordset::Edit();
}

void CTreeRecordset::Delete()
{
    runBeforeFirstChange();
    CDaoRecordset::Delete();
}

BOOL CTreeRecordset::AppendRow(CString Key, CString Parent, CString Text, long Image, long SelectedImage, CString Link,
                               CString Type, long Expanded)
{
    std::optional<PvDaoTransaction> trans;
    try {
        long lastOrder = 0;
        // On an empty table lastOrder stays 0 and the new row gets Order 1; if the last row has
        // Order 7, the new one gets 8.
        if (!(IsBOF() && IsEOF())) {
            MoveLast();
            lastOrder = m_Order;
        }
        // The transaction starts only after the last Order has been read.
        trans.emplace(m_pDatabase->m_pWorkspace);
        AddNew();
        m_Key = Key;
        m_Parent = Parent;
        m_Text = Text;
        m_Image = Image;
        m_Selected_Image = SelectedImage;
        m_Link = Link;
        m_Type = Type;
        m_Order = lastOrder + 1;
        m_Expanded = Expanded;
        Update();
        trans->Commit();
        return TRUE;
    } catch (const CDaoException& e) {
        // A transaction left open would swallow every later change to the custom database.
        PvDaoQuietly([&] {
            // Drops a pending AddNew before the fault is shown.
            if (GetEditMode() != dbEditNone) CancelUpdate();
        });
        trans.reset();
        CustomFaultBox("Error writing data to the table named Tree in the custom database." + PvJetErrorTail(e));
    }
    return FALSE;
}
