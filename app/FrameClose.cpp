#include "app/FrameClose.h"
#include "app/DirectoryFault.h"

#include "app/NotesRecordset.h"
#include "app/TreeRecordset.h"
#include "platform/controls/controls.h"
#include "platform/dao/dao.h"
#include "platform/win/win.h"

#include <memory>
#include <optional>
#include <string>

HTREEITEM CTreeCtrlVisibleOutline::GetFirstVisibleItem() { return m_tree.GetFirstVisibleItem(); }

HTREEITEM CTreeCtrlVisibleOutline::GetNextVisibleItem(HTREEITEM hItem) { return m_tree.GetNextVisibleItem(hItem); }

CString CTreeCtrlVisibleOutline::GetItemText(HTREEITEM hItem) { return m_tree.GetItemText(hItem); }

static const char kReinstall[] = "\nPlease re-install this program and try again";

BOOL StoreOutlineState(const CString& strCustomPath, IVisibleOutline& outline)
{
    auto db = std::make_unique<CDaoDatabase>();
    try {
        db->Open(strCustomPath);
    } catch (const CDaoException& e) {
        CustomFaultBox("Error opening the outline! This program was unable to open the table named Tree in the custom "
                       "database " +
                       strCustomPath + kReinstall + PvJetErrorTail(e));
        return FALSE;
    }
    const BOOL bStored = StoreOutlineState(*db, strCustomPath, outline);
    PvCloseQuietly(*db);
    return bStored;
}

BOOL StoreOutlineState(CDaoDatabase& db, const CString& strCustomPath, IVisibleOutline& outline)
{
    HTREEITEM hItem = outline.GetFirstVisibleItem();
    // One transaction: one write to the disk for the whole outline, and a failure leaves the
    // state of the last close as it was.
    std::optional<PvDaoTransaction> trans;
    try {
        trans.emplace(db.m_pWorkspace);
        db.Execute("Update Tree set Expanded = 0", dbFailOnError);
    } catch (const CDaoException& e) {
        trans.reset();
        CustomFaultBox("Error editing in the Tree table! This program was unable to Open Tree table in the custom "
                       "database " +
                       strCustomPath + kReinstall + PvJetErrorTail(e));
        return FALSE;
    }
    try {
        // One statement for every shown text: the engine reads the table once, looking each
        // row's text up among the shown ones. A statement per text, or per a few hundred, reads
        // the whole table each time, which grows with the square of the outline.
        std::string texts;
        for (; hItem; hItem = outline.GetNextVisibleItem(hItem)) {
            CString text = outline.GetItemText(hItem);
            text.Replace("'", "''");
            texts += texts.empty() ? "'" : ", '";
            texts += text.GetString();
            texts += '\'';
        }
        if (!texts.empty())
            db.Execute(("Update Tree set Expanded = 1 Where Text In (" + texts + ")").c_str(), dbFailOnError);
        trans->Commit();
    } catch (const CDaoException& e) {
        trans.reset();
        CustomFaultBox("Error editing in the Tree table! This program was unable to edit the Tree table in the "
                       "custom database " +
                       strCustomPath + kReinstall + PvJetErrorTail(e));
        return FALSE;
    }
    return TRUE;
}

BOOL RecordHasNotes(const CString& strCustomPath, long nKey)
{
    CDaoDatabase db;
    CNotesRecordset notes(&db);
    CString sql;
    sql.Format("SELECT * FROM Annotations WHERE ([Annotations].[_IKEY]=%ld)", nKey);
    try {
        db.Open(strCustomPath);
        notes.Open(dbOpenDynaset, sql);
    } catch (const CDaoException& e) {
        CustomFaultBox("Error opening the outline! This program was unable to open the table named Annotations in the "
                       "custom database " +
                       strCustomPath + kReinstall + PvJetErrorTail(e));
        return FALSE;
    }
    BOOL bHas = FALSE;
    try {
        bHas = !(notes.IsBOF() && notes.IsEOF());
    } catch (const CDaoException& e) {
        CustomFaultBox("Error accessing in the Annotations table! This program was unable to Open Annotations table in "
                       "the custom database " +
                       strCustomPath + kReinstall + PvJetErrorTail(e));
        bHas = FALSE;
    }
    PvDaoQuietly([&] {
        notes.Close();
        db.Close();
    });
    return bHas;
}
