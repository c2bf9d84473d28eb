#include "app/FrameClose.h"
#include "app/DirectoryFault.h"
#include "app/AppTable.h"

#include "app/NotesRecordset.h"
#include "app/TreeRecordset.h"
#include "platform/controls/controls.h"
#include "platform/dao/dao.h"
#include "platform/win/win.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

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

namespace {

// A list of quoted text literals for an IN clause.
std::string QuotedList(const std::vector<std::string>& texts)
{
    std::string out;
    for (const std::string& t : texts) {
        out += out.empty() ? "'" : ", '";
        for (char c : t) {
            if (c == '\'') out += '\'';
            out += c;
        }
        out += '\'';
    }
    return out;
}

}  // namespace

BOOL StoreOutlineState(CDaoDatabase& db, const CString& strCustomPath, IVisibleOutline& outline)
{
    // Only the rows whose state changes are written: the texts marked now are read, compared
    // with the shown ones, and the differences stored. Clearing every row and setting the shown
    // ones again rewrote the whole table and matched every row case-blind against every shown
    // text, at each close.
    std::unordered_set<std::string> shown;
    std::vector<std::string> shownOrder;
    for (HTREEITEM hItem = outline.GetFirstVisibleItem(); hItem; hItem = outline.GetNextVisibleItem(hItem)) {
        std::string text = outline.GetItemText(hItem).GetString();
        if (shown.insert(text).second) shownOrder.push_back(std::move(text));
    }
    // One transaction: a failure leaves the state of the last close as it was.
    std::optional<PvDaoTransaction> trans;
    std::unordered_set<std::string> marked;
    std::vector<std::string> toClear, toSet;
    bool clearNullText = false;
    try {
        trans.emplace(db.m_pWorkspace);
        CDaoRecordset rs(&db);
        rs.Open(dbOpenSnapshot, "Select Text from Tree Where Expanded <> 0", dbForwardOnly);
        COleVariant value;
        for (; !rs.IsEOF(); rs.MoveNext()) {
            rs.GetFieldValue(0, value);
            if (value.vt == VT_NULL) {
                clearNullText = true;
                continue;
            }
            std::string text = VariantText(value).GetString();
            if (!shown.count(text) && marked.find(text) == marked.end()) toClear.push_back(text);
            marked.insert(std::move(text));
        }
        rs.Close();
        for (const std::string& t : shownOrder)
            if (!marked.count(t)) toSet.push_back(t);
        // The rows to clear are picked by their exact text, or a shown row whose text differs
        // from a cleared one only by case would go with it; a row whose text is shown in other
        // letter case stays marked, as texts compare case-blind.
        if (!toClear.empty() || clearNullText) {
            std::string which = clearNullText ? "Text Is Null" : "";
            if (!toClear.empty())
                which +=
                    (which.empty() ? "" : " Or ") + std::string("Text Collate Binary In (") + QuotedList(toClear) + ")";
            std::string sql = "Update Tree set Expanded = 0 Where Expanded <> 0 And (" + which + ")";
            if (!toSet.empty()) sql += " And Text Not In (" + QuotedList(toSet) + ")";
            db.Execute(sql.c_str(), dbFailOnError);
        }
    } catch (const CDaoException& e) {
        trans.reset();
        CustomFaultBox("Error editing in the Tree table! This program was unable to Open Tree table in the custom "
                       "database " +
                       strCustomPath + kReinstall + PvJetErrorTail(e));
        return FALSE;
    }
    try {
        if (!toSet.empty())
            db.Execute(
                ("Update Tree set Expanded = 1 Where Expanded = 0 And Text In (" + QuotedList(toSet) + ")").c_str(),
                dbFailOnError);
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
