// The outline's names and keys, and renaming and deleting saved lists and favorites: the row,
// the item with its key, the key map and counters, and the Favorites menu kept in step. A
// change the database refuses leaves all of them as they were.

#include "app/NavigateView.h"
#include "app/DirectoryFault.h"

#include "app/Config.h"
#include "app/DirectoryDialogs.h"
#include "app/MainFrm.h"
#include "app/NotesRecordset.h"
#include "app/OrganizeFavoritesDlg.h"
#include "app/SelectOneDlg.h"
#include "platform/base/textcase.h"
#include "platform/base/utf8.h"
#include "platform/win/win.h"

#include <optional>
#include <vector>

namespace {

// Text is TEXT(255), Key TEXT(50): what the table takes, in characters.
const int kMaxTextChars = 255;
const int kMaxKeyChars = 50;
// A made key keeps this many characters of the name before its "_n".
const int kKeyStemChars = 10;

// Counts UTF-8 characters rather than bytes, so the column limits above are checked in the table's
// own unit.
int charCount(const CString& s) { return PvUtf8CharCount(s, size_t(s.GetLength())); }

// The first n characters, never half of one.
CString leftChars(const CString& s, int n)
{
    // Steps one whole character at a time: the lead byte, then each continuation byte after it.
    // For n = 2 and "aé b" (é is two bytes) it stops at byte 3 and gives "aé". A string shorter
    // than n characters comes back whole.
    const char* p = s;
    int bytes = 0;
    for (int chars = 0; p[bytes] && chars < n; ++chars)
        for (++bytes; PvIsUtf8Cont(p[bytes]); ++bytes) {}
    return s.Left(bytes);
}

// Doubles each single quote for an SQL string literal, so O'Neil goes into the query as 'O''Neil'.
CString quoted(CString s)
{
    s.Replace("'", "''");
    return s;
}

}  // namespace

// An empty name, or one over 255 characters, never passes. Names clash without regard to case, but
// a row whose text is exactly OldName is skipped, so a rename may keep or recase its own name. The
// scan leaves m_treeSet on some other row.
BOOL CNavigateView::IsNameUnique(CString Name, CString OldName)
{
    if (Name.IsEmpty() || charCount(Name) > kMaxTextChars) return FALSE;
    try {
        // An empty table has no row to clash with.
        if (m_treeSet.IsBOF() && m_treeSet.IsEOF()) return TRUE;
        for (m_treeSet.MoveFirst(); !m_treeSet.IsEOF(); m_treeSet.MoveNext())
            if (PvCompareNoCase(LPCTSTR(m_treeSet.m_Text), LPCTSTR(Name)) == 0 && m_treeSet.m_Text != OldName)
                return FALSE;
    } catch (const CDaoException& e) {
        CustomFaultBox(OutlineReadError(e));
    }
    return TRUE;
}

// Keys compare without regard to case. A key that is empty or over 50 characters counts as used.
// Like the name check, the scan moves m_treeSet's current row.
BOOL CNavigateView::IsKeyUnused(CString Key)
{
    if (Key.IsEmpty() || charCount(Key) > kMaxKeyChars) return FALSE;
    try {
        if (m_treeSet.IsBOF() && m_treeSet.IsEOF()) return TRUE;
        for (m_treeSet.MoveFirst(); !m_treeSet.IsEOF(); m_treeSet.MoveNext())
            if (PvCompareNoCase(LPCTSTR(m_treeSet.m_Key), LPCTSTR(Key)) == 0) return FALSE;
    } catch (const CDaoException& e) {
        CustomFaultBox(OutlineReadError(e));
    }
    return TRUE;
}

// Tries Key as given first, then the stem of its first 10 characters with _1, _2 and so on. For
// example, a taken "Smith, Johnathan" becomes "Smith, Joh_1", or "Smith, Joh_2" if that is taken
// too. An empty Key never passes, so it becomes "_1" or later.
void CNavigateView::MakeUniqueKey(CString& Key)
{
    const CString stem = Key.IsEmpty() ? CString() : leftChars(Key, kKeyStemChars);
    for (int n = 1; !IsKeyUnused(Key); ++n) Key.Format("%s_%d", static_cast<LPCTSTR>(stem), n);
}

// Shows the name dialog again after each refused name until a name is accepted or the user
// cancels. strName changes only on acceptance. With pOwnKey the name must also serve as that row's
// key.
BOOL CNavigateView::PromptForName(const CString& strCaption, const CString& strPrompt, CString& strName,
                                  const CString& strOldName, const CString* pOwnKey)
{
    CSaveResultsDlg dlg(GetParentFrame());
    dlg.m_strCaption = strCaption;
    dlg.m_strPrompt = strPrompt;
    dlg.m_strName = strName;
    for (;;) {
        if (dlg.DoModal() != IDOK) return FALSE;
        BOOL bAcceptable = IsNameUnique(dlg.m_strName, strOldName);
        // The name becomes the row's Key too: it must fit the column and be no other row's.
        if (bAcceptable && pOwnKey)
            bAcceptable = PvCompareNoCase(LPCTSTR(dlg.m_strName), LPCTSTR(*pOwnKey)) == 0
                              ? charCount(dlg.m_strName) <= kMaxKeyChars
                              : IsKeyUnused(dlg.m_strName);
        if (bAcceptable) {
            strName = dlg.m_strName;
            return TRUE;
        }
        MessageBox("The name you entered is either not unique or too long, please try another name");
    }
}

void CNavigateView::RenameSelected(BOOL bFavorite)
{
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM hItem = tree.GetSelectedItem();
    if (!hItem) return;
    const CString key = GetItemKey(hItem);
    CString oldName;
    try {
        // The item's key is looked up in the table. A key that is no longer there ends the rename
        // silently.
        if (!SeekKey(key)) return;
        oldName = m_treeSet.m_Text;
    } catch (const CDaoException& e) {
        CustomFaultBox(OutlineReadError(e));
        return;
    }
    CString name = oldName;
    const BOOL bNamed =
        bFavorite
            ? PromptForName("Rename Favorite", "Please choose a new name for this saved Favorite.", name, oldName, &key)
            : PromptForName("Rename Saved Directory List", "Please choose a new name for your saved directory list",
                            name, oldName);
    if (!bNamed) return;
    try {
        // Sought again because the name and key checks in PromptForName moved m_treeSet to other
        // rows, and Edit must act on this item's row.
        if (!SeekKey(key)) return;
        m_treeSet.Edit();
        m_treeSet.m_Text = name;
        // A favorite's key follows its name, so its key map entry, the item's stored key and its
        // Favorites menu entry are renamed below. A saved list keeps its key.
        if (bFavorite) m_treeSet.m_Key = name;
        m_treeSet.Update();
    } catch (const CDaoException& e) {
        // Leaves edit mode only if Edit had begun, so the recordset is not left half-edited for
        // the next change.
        PvDaoQuietly([&] {
            if (m_treeSet.GetEditMode() != dbEditNone) m_treeSet.CancelUpdate();
        });
        CustomFaultBox(OutlineReadError(e));
        return;
    }
    // Reached only after Update succeeded, so a refused rename leaves the item, the map and the
    // menu unchanged.
    tree.SetItemText(hItem, name);
    if (!bFavorite) return;
    // The old key's entry is removed before the new one is added, so the item is found under its
    // new name only.
    m_keyMap.RemoveKey(key);
    m_keyMap.SetAt(name, hItem);
    if (CString* itemKey = KeyOf(hItem)) *itemKey = name;
    HTREEITEM hParent = tree.GetParentItem(hItem);
    if (CMainFrame* frame = GetMainFrame())
        frame->RenameFavoritesMenuEntry(key, hParent ? tree.GetItemText(hParent) : CString(), FALSE, name);
}

void CNavigateView::OnRenameDirectoryList() { RenameSelected(FALSE); }
void CNavigateView::OnRenameFavorite() { RenameSelected(TRUE); }

void CNavigateView::OnDeleteDirectoryList()
{
    HTREEITEM hItem = GetTreeCtrl().GetSelectedItem();
    if (!hItem) return;
    if (AfxMessageBox("Are you sure you want to delete this item from your list of saved views?",
                      MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    try {
        if (SeekKey(GetItemKey(hItem))) m_treeSet.Delete();
    } catch (const CDaoException& e) {
        CustomFaultBox(OutlineReadError(e));
        return;
    }
    RemoveOutlineItem(hItem);
    --m_nViewCount;
}

void CNavigateView::OnDeleteFavorite()
{
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM hItem = tree.GetSelectedItem();
    if (!hItem) return;
    const CString key = GetItemKey(hItem);
    CMainFrame* frame = GetMainFrame();
    std::optional<PvDaoTransaction> trans;
    std::vector<CString> repictured;  // keys of the person's other favorites, once committed
    try {
        if (SeekKey(key)) {
            // Only a person's favorite can have a note; its Link is then the person's number.
            long recordKey = 0;
            const CString link = m_treeSet.m_Link;
            const BOOL bPerson = m_treeSet.m_Type == "Details" && ParseRecordKeyLink(link, recordKey);
            CNotesRecordset notes(m_treeSet.m_pDatabase);
            BOOL bHasNote = FALSE;
            if (bPerson) {
                CString sql;
                sql.Format("Select * from Annotations where [Annotations].[_IKEY] = %ld", recordKey);
                notes.Open(dbOpenDynaset, sql);
                // BOF and EOF together mean there is no Annotations row, so the person has no
                // note.
                bHasNote = !(notes.IsBOF() && notes.IsEOF());
            }
            CString question = "Are you sure you want to delete this item from your list of saved Favorites?";
            if (bHasNote) question += "\nNote : This Item contains Notes, they will also be deleted";
            // Declining returns before the transaction begins, so nothing has changed.
            if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
            // The note, the pictures and the row go together or not at all.
            trans.emplace(m_treeSet.m_pDatabase->m_pWorkspace);
            if (bHasNote) {
                if (frame) frame->m_lists.CloseNotesWindowOf(recordKey);
                CTreeRecordset others(m_treeSet.m_pDatabase);
                // Each Tree row with the same Link, this favorite included, gets the plain
                // favorite picture, since the person will have no note. Their keys wait in
                // repictured so the outline changes only after the commit.
                others.Open(dbOpenDynaset, "Select * from Tree Where Link = '" + quoted(link) + "'");
                for (; !others.IsEOF(); others.MoveNext()) {
                    others.Edit();
                    others.m_Image = m_nFavoriteImage;
                    others.m_Selected_Image = m_nFavoriteImage;
                    others.Update();
                    repictured.push_back(others.m_Key);
                }
                others.Close();
                notes.Delete();
            }
            // Sought again so that Delete acts on this favorite's row after the steps above.
            if (SeekKey(key)) m_treeSet.Delete();
            trans->Commit();
        }
    } catch (const CDaoException& e) {
        // The transaction is dropped uncommitted. The outline, the counter and the menu are left
        // as they were.
        trans.reset();
        CustomFaultBox(OutlineReadError(e));
        return;
    }
    for (const CString& other : repictured)
        if (HTREEITEM hOther = FindItem(other)) tree.SetItemImage(hOther, m_nFavoriteImage, m_nFavoriteImage);
    HTREEITEM hParent = tree.GetParentItem(hItem);
    // The parent's text is read while the item still exists and is passed to the menu call below.
    const CString parentText = hParent ? tree.GetItemText(hParent) : CString();
    RemoveOutlineItem(hItem);
    --m_nFavoriteCount;
    if (frame) frame->RenameFavoritesMenuEntry(key, parentText, TRUE, "");
}

// The notes of the selected favorite's person, under the favorite's own text: the HTML pane may
// hold someone else's page.
void CNavigateView::OnFavoriteNotes()
{
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM hItem = tree.GetSelectedItem();
    CMainFrame* frame = GetMainFrame();
    if (!hItem || !frame) return;
    long recordKey = 0;
    try {
        // A separate recordset, so m_treeSet's position is not disturbed.
        CTreeRecordset favorite(m_treeSet.m_pDatabase);
        favorite.Open(dbOpenDynaset, "Select * from Tree Where Key = '" + quoted(GetItemKey(hItem)) + "'");
        if (!favorite.IsEOF() && favorite.m_Type == "Details") ParseRecordKeyLink(favorite.m_Link, recordKey);
        favorite.Close();
    } catch (const CDaoException& e) {
        CustomFaultBox(OutlineReadError(e));
        return;
    }
    // A missing row, or one not of type Details, leaves recordKey at 0, and then no window opens.
    if (recordKey != 0) frame->OpenNotesWindow(recordKey, tree.GetItemText(hItem));
}

// ---- The organizer dialogs ----

void CNavigateView::OrganizeFavorites()
{
    COrganizeFavoritesDlg dlg(GetParentFrame());
    dlg.m_pOutline = this;
    dlg.DoModal();
}

void CNavigateView::OrganizeDirectoryLists()
{
    CSelectOneDlg dlg(GetParentFrame());
    dlg.m_strCaption = "Organize Saved Directory Lists";
    dlg.m_pOutline = this;
    dlg.m_bFavorites = 0;
    // The dialog is given a pointer to the outline's own recordset, not a copy of it.
    dlg.m_pTreeSet = &m_treeSet;
    dlg.DoModal();
}
