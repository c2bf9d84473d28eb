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
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

HTREEITEM CTreeCtrlVisibleOutline::GetFirstVisibleItem() { return m_tree.GetFirstVisibleItem(); }

HTREEITEM CTreeCtrlVisibleOutline::GetNextVisibleItem(HTREEITEM hItem) { return m_tree.GetNextVisibleItem(hItem); }

CString CTreeCtrlVisibleOutline::GetItemText(HTREEITEM hItem) { return m_tree.GetItemText(hItem); }

static const char kReinstall[] = "\nPlease re-install this program and try again";

BOOL StoreOutlineState(const CString& strCustomPath, IVisibleOutline& outline)
{
    auto db = std::make_unique<CDaoDatabase>();
    try {
        OpenOnCustomDatabase(strCustomPath, [&] { db->Open(strCustomPath); });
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
template <class Texts> std::string QuotedList(const Texts& texts)
{
    std::string out;
    for (std::string_view t : texts) {
        out += out.empty() ? "'" : ", '";
        for (char c : t) {
            if (c == '\'') out += '\'';
            out += c;
        }
        out += '\'';
    }
    return out;
}

// Texts without repeats, in the order first added, found by content: one array of slots beside
// the texts, where a node-based set costs an allocation per text and as many frees at its end.
class TextList {
public:
    const std::vector<std::string>& Texts() const { return m_texts; }
    size_t Size() const { return m_texts.size(); }
    // The text's place in the list, or npos.
    size_t Find(std::string_view text) const
    {
        if (m_slots.empty()) return npos;
        for (size_t i = SlotOf(text);; i = (i + 1) & (m_slots.size() - 1)) {
            if (!m_slots[i]) return npos;
            if (m_texts[m_slots[i] - 1] == text) return m_slots[i] - 1;
        }
    }
    // Adds the text unless it is there; its place either way.
    size_t Add(std::string&& text)
    {
        if ((m_texts.size() + 1) * 2 > m_slots.size()) Grow();
        size_t i = SlotOf(text);
        for (; m_slots[i]; i = (i + 1) & (m_slots.size() - 1))
            if (m_texts[m_slots[i] - 1] == text) return m_slots[i] - 1;
        m_texts.push_back(std::move(text));
        m_slots[i] = uint32_t(m_texts.size());
        return m_texts.size() - 1;
    }
    static constexpr size_t npos = size_t(-1);

private:
    size_t SlotOf(std::string_view text) const { return std::hash<std::string_view>()(text) & (m_slots.size() - 1); }
    void Grow()
    {
        m_slots.assign(std::max<size_t>(64, m_slots.size() * 2), 0);
        for (size_t k = 0; k < m_texts.size(); ++k) {
            size_t i = SlotOf(m_texts[k]);
            while (m_slots[i]) i = (i + 1) & (m_slots.size() - 1);
            m_slots[i] = uint32_t(k + 1);
        }
    }

    std::vector<std::string> m_texts;
    std::vector<uint32_t> m_slots;  // 0: free; else a text's place plus one
};

}  // namespace

BOOL StoreOutlineState(CDaoDatabase& db, const CString& strCustomPath, IVisibleOutline& outline)
{
    // Only the rows whose state changes are written: the texts marked now are read, compared
    // with the shown ones, and the differences stored. Clearing every row and setting the shown
    // ones again rewrote the whole table and matched every row case-blind against every shown
    // text, at each close.
    TextList shown;
    for (HTREEITEM hItem = outline.GetFirstVisibleItem(); hItem; hItem = outline.GetNextVisibleItem(hItem))
        shown.Add(outline.GetItemText(hItem).GetString());
    // One transaction: a failure leaves the state of the last close as it was.
    std::optional<PvDaoTransaction> trans;
    std::vector<bool> shownMarked(shown.Size());
    TextList toClear;
    std::vector<std::string_view> toSet;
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
            const size_t at = shown.Find(text);
            if (at != TextList::npos)
                shownMarked[at] = true;
            else
                toClear.Add(std::move(text));
        }
        rs.Close();
        for (size_t k = 0; k < shown.Size(); ++k)
            if (!shownMarked[k]) toSet.push_back(shown.Texts()[k]);
        // The rows to clear are picked by their exact text, or a shown row whose text differs
        // from a cleared one only by case would go with it; a row whose text is shown in other
        // letter case stays marked, as texts compare case-blind.
        if (toClear.Size() || clearNullText) {
            std::string which = clearNullText ? "Text Is Null" : "";
            if (toClear.Size())
                which += (which.empty() ? "" : " Or ") + std::string("Text Collate Binary In (") +
                         QuotedList(toClear.Texts()) + ")";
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
        OpenOnCustomDatabase(strCustomPath, [&] { db.Open(strCustomPath); });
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
