// Organize Favorites: display, move, rename and delete, kept in step everywhere.
//
// Rows are found by "=" on their Key and Parent, never by LIKE: a name may hold "*", "?" or "#",
// which LIKE would read as wildcards and so reach other rows.

#include "app/OrganizeFavoritesDlg.h"
#include "app/DirectoryFault.h"

#include "app/AddToFavoritesDlg.h"
#include "app/Config.h"
#include "app/FavoritesMenu.h"
#include "app/MainFrm.h"
#include "app/NavigateView.h"
#include "app/NotesRecordset.h"
#include "app/TreeRecordset.h"
#include "resources/favorites_ids.h"

#include <set>
#include <vector>

namespace {

// The root's item data: it carries no key copy.
const DWORD_PTR kRootData = 999;
const char kFavorites[] = "Favorites";
const char kReinstall[] = "\nPlease re-install this program and try again";
const char kSelectFirst[] = "You must first select an item from the list.";

// Doubles each single quote so a name can sit inside a '...' SQL literal; for example, O'Neil
// becomes O''Neil.
CString quoted(CString s)
{
    s.Replace("'", "''");
    return s;
}

// Messages for a failed open of table Tree (messageA, messageD) or a failed read (messageC), each
// ending with PvJetErrorTail's Jet error text.
CString messageA(const CDaoException& e)
{
    return "Error opening the outline! This program was unable to open the table named Tree in the custom database " +
           GetCustomPath() + kReinstall + PvJetErrorTail(e);
}

CString messageC(const CDaoException& e)
{
    return "Error reading data from the table named Tree in the custom database." + PvJetErrorTail(e);
}

CString messageD(const CDaoException& e)
{
    return "Error Opening the outline! This program was unable to open the table named Tree in the custom database " +
           GetCustomPath() + kReinstall + PvJetErrorTail(e);
}

// Deletes every row of the table that the condition finds, in one statement: a row at a time with
// a requery after each read the table again for every row, which grows with the square of a folder.
void deleteAll(CDaoDatabase* pDatabase, const CString& table, const CString& where)
{
    // With dbFailOnError a failing statement throws CDaoException; the callers run it inside a
    // transaction and skip Commit on that exception.
    pDatabase->Execute("Delete from " + table + " Where " + where, dbFailOnError);
}

}  // namespace

BEGIN_MESSAGE_MAP(COrganizeFavoritesDlg, CDialog)
    ON_BN_CLICKED(IDC_ORGANIZE_DISPLAY, OnDisplay)
    ON_BN_CLICKED(IDC_ORGANIZE_MOVE, OnMove)
    ON_BN_CLICKED(IDC_ORGANIZE_CLOSE, OnClose)
    ON_BN_CLICKED(IDC_ORGANIZE_DELETE, OnDelete)
    ON_BN_CLICKED(IDC_ORGANIZE_RENAME, OnRename)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

COrganizeFavoritesDlg::COrganizeFavoritesDlg(CWnd* pParent) : CDialog(IDD_ORGANIZE_FAVORITES, pParent) {}

void COrganizeFavoritesDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // Binds m_tree to the dialog's tree control, so m_tree can be used from OnInitDialog on.
    DDX_Control(pDX, IDC_ORGANIZE_TREE, m_tree);
}

CMainFrame* COrganizeFavoritesDlg::GetMainFrame() const
{
    // Null when there is no outline or its frame is not a CMainFrame; callers then skip the
    // Favorites menu updates.
    return m_pOutline ? dynamic_cast<CMainFrame*>(m_pOutline->GetParentFrame()) : nullptr;
}

CDaoDatabase* COrganizeFavoritesDlg::GetDatabase() const
{
    // Borrows the database of the outline's already open Tree recordset; when that is closed it
    // reports the fault and answers null, and every caller stops there.
    if (m_pOutline && m_pOutline->m_treeSet.IsOpen()) return m_pOutline->m_treeSet.m_pDatabase;
    CustomFaultBox("Unable to access table Tree in Custom Database", MB_OK);
    return nullptr;
}

// ---- Items and their keys ----

CString COrganizeFavoritesDlg::GetItemKey(HTREEITEM hItem) const
{
    // The root carries kRootData rather than a key copy, so its key is its text, "Favorites"; an
    // item missing from m_itemKeys gives an empty key.
    if (!hItem) return CString();
    if (hItem == m_tree.GetRootItem()) return m_tree.GetItemText(hItem);
    auto it = m_itemKeys.find(hItem);
    return it == m_itemKeys.end() ? CString() : *it->second;
}

HTREEITEM COrganizeFavoritesDlg::InsertItem(const CString& strText, int nImage, int nSelectedImage,
                                            const CString& strKey, HTREEITEM hParent)
{
    // The key copy is owned by m_itemKeys, and the item's lParam points into it, so the pointer
    // stays valid as long as the map entry does; if insertion fails, the copy is freed on return.
    auto key = std::make_unique<CString>(strKey);
    HTREEITEM hItem = m_tree.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, strText, nImage,
                                        nSelectedImage, 0, 0, reinterpret_cast<LPARAM>(key.get()), hParent, TVI_LAST);
    if (hItem) m_itemKeys[hItem] = std::move(key);
    return hItem;
}

void COrganizeFavoritesDlg::DeleteItem(HTREEITEM hItem)
{
    // Drops the keys of the item and its direct children, the depth FillTree builds below a
    // folder, before the control deletes the items.
    for (HTREEITEM hChild = m_tree.GetChildItem(hItem); hChild; hChild = m_tree.GetNextSiblingItem(hChild))
        m_itemKeys.erase(hChild);
    m_itemKeys.erase(hItem);
    m_tree.DeleteItem(hItem);
}

HTREEITEM COrganizeFavoritesDlg::FindItemByKey(const CString& strKey) const
{
    // Searches folders and their favorites under the root with an exact, case-sensitive compare;
    // the first match wins, and the root itself is never returned.
    HTREEITEM hRoot = m_tree.GetRootItem();
    for (HTREEITEM h = hRoot ? m_tree.GetChildItem(hRoot) : nullptr; h; h = m_tree.GetNextSiblingItem(h)) {
        if (GetItemKey(h) == strKey) return h;
        for (HTREEITEM hChild = m_tree.GetChildItem(h); hChild; hChild = m_tree.GetNextSiblingItem(hChild))
            if (GetItemKey(hChild) == strKey) return hChild;
    }
    return nullptr;
}

// ---- Opening and closing ----

BOOL COrganizeFavoritesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Without an outline there is no database or image list to use, so the dialog ends at once.
    if (!m_pOutline) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    // Sharing the outline's image list means m_nFolderImage and the other indices pick the same
    // pictures here.
    if (m_pOutline->m_imageList.GetSafeHandle()) m_tree.SetImageList(&m_pOutline->m_imageList, TVSIL_NORMAL);
    HTREEITEM hRoot = m_tree.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, kFavorites,
                                        m_pOutline->m_nFolderImage, m_pOutline->m_nFolderSelectedImage, 0, 0,
                                        LPARAM(kRootData), TVI_ROOT, TVI_LAST);
    // Filled before expanding, so the root opens showing its folders and favorites.
    const BOOL bFilled = FillTree(hRoot);
    m_tree.Expand(hRoot, TVE_EXPAND);
    return bFilled;
}

BOOL COrganizeFavoritesDlg::FillTree(HTREEITEM hRoot)
{
    CDaoDatabase* pDatabase = GetDatabase();
    if (!pDatabase) return FALSE;
    // A folder's favorites name it by its Text; all in Order, as the outline shows them.
    std::vector<FavoritesEntry> entries;
    // Whatever ReadFavorites left in entries is shown even when it reports failure; the result
    // only decides what OnInitDialog returns.
    const BOOL bRead = ReadFavorites(pDatabase, entries);
    for (const FavoritesEntry& entry : entries) {
        const FavoritesRow& row = entry.row;
        HTREEITEM hItem = InsertItem(row.text, int(row.image), int(row.selectedImage), row.key, hRoot);
        for (const FavoritesRow& child : entry.children)
            InsertItem(child.text, int(child.image), int(child.selectedImage), child.key, hItem);
    }
    return bRead;
}

void COrganizeFavoritesDlg::OnDestroy()
{
    // Items go before the key copies their lParam points to are freed.
    m_tree.DeleteAllItems();
    m_itemKeys.clear();
    CDialog::OnDestroy();
}

// ---- Display ----

void COrganizeFavoritesDlg::OnDisplay()
{
    HTREEITEM hSelected = m_tree.GetSelectedItem();
    if (!hSelected) {
        AfxMessageBox(kSelectFirst, MB_ICONINFORMATION);
        return;
    }
    CDaoDatabase* pDatabase = GetDatabase();
    if (!pDatabase) return;
    CTreeRecordset row(pDatabase);
    try {
        // The row is found by its exact Key; quoted keeps a quote inside the key from ending the
        // literal.
        row.Open(dbOpenDynaset, "Select * from Tree Where Key = '" + quoted(GetItemKey(hSelected)) + "'");
    } catch (const CDaoException& e) {
        CustomFaultBox(messageA(e));
        return;
    }
    CString key, type, link;
    try {
        // An empty Type marks a folder, so folders and rows that are missing are both refused.
        if (row.IsEOF() || row.m_Type.IsEmpty()) {
            AfxMessageBox("Please select a valid item...");
            return;
        }
        key = row.m_Key;
        type = row.m_Type;
        link = row.m_Link;
        // Key, Type and Link are copied out so the recordset can close before the outline acts on
        // them.
        row.Close();
    } catch (const CDaoException& e) {
        CustomFaultBox(messageC(e));
        // A read failure also ends the dialog, not only the display.
        EndDialog(IDOK);
        return;
    }
    // Opened from its own row: an item missing from the outline opens no other.
    HTREEITEM hOutline = m_pOutline->FindItem(key);
    if (hOutline) m_pOutline->GetTreeCtrl().SelectItem(hOutline);
    // Cleared because this open is a fresh one, not a Back or Forward step through the record
    // history.
    m_pOutline->m_bDetailsHistory = FALSE;
    // hOutline may be null here; OpenByType still opens the row's Type and Link.
    m_pOutline->OpenByType(type, link, hOutline);
    EndDialog(IDOK);
}

// ---- Move To Folder ----

long COrganizeFavoritesDlg::LastOrder(CDaoDatabase* pDatabase)
{
    CTreeRecordset table(pDatabase);
    try {
        // The whole table is opened; with index Order, MoveLast lands on the highest Order.
        table.Open();
    } catch (const CDaoException& e) {
        CustomFaultBox(messageA(e));
        return 0;
    }
    // Stays 0 for an empty table and on any failure; OnMove treats 0 as failure.
    long order = 0;
    try {
        table.SetCurrentIndex("Order");
        if (!(table.IsBOF() && table.IsEOF())) {
            table.MoveLast();
            order = table.m_Order;
        }
        table.Close();
    } catch (const CDaoException& e) {
        CustomFaultBox(OutlineReadError(e));
        return 0;
    }
    return order;
}

void COrganizeFavoritesDlg::OnMove()
{
    HTREEITEM hSelected = m_tree.GetSelectedItem();
    const CString text = hSelected ? m_tree.GetItemText(hSelected) : CString();
    if (text.IsEmpty()) {
        AfxMessageBox("Please select an item to move from the tree...");
        return;
    }
    CDaoDatabase* pDatabase = GetDatabase();
    if (!pDatabase) return;
    const CString key = GetItemKey(hSelected);
    CTreeRecordset row(pDatabase);
    try {
        row.Open(dbOpenDynaset, "Select * from Tree Where Key = '" + quoted(key) + "'");
    } catch (const CDaoException& e) {
        CustomFaultBox(messageA(e));
        return;
    }
    try {
        if (row.IsEOF()) {
            AfxMessageBox("Cannot find the Item in Database....");
            return;
        }
        if (row.m_Type.IsEmpty()) {
            AfxMessageBox("Cannot select a folder to move..Please select an Item");
            return;
        }
        CAddToFavoritesDlg picker(this);
        picker.m_bAddMode = 0;
        picker.m_strPrompt = "Select the folder you want to move to";
        picker.m_strCaption = "Select Folder";
        picker.m_pOutline = m_pOutline;
        // Cancel, or no folder chosen, leaves everything unchanged.
        if (picker.DoModal() != IDOK || picker.m_strFolder.IsEmpty()) return;
        const CString folder = picker.m_strFolder;
        HTREEITEM hOldParent = m_tree.GetParentItem(hSelected);
        const CString oldFolder = hOldParent ? m_tree.GetItemText(hOldParent) : CString();
        // A top-level favorite's old folder is the root's text, "Favorites", so choosing the
        // folder it is already in changes nothing.
        if (folder == oldFolder) return;
        const long last = LastOrder(pDatabase);
        if (last == 0) {
            CustomFaultBox("Unable to access table Tree in Custom Database", MB_OK);
            return;
        }
        row.Edit();
        row.m_Parent = folder;
        // Puts the moved row after every other row unless it already holds the highest Order: with
        // a last Order of 7, a row at 3 becomes 8, while a row at 7 stays 7.
        if (last != row.m_Order) row.m_Order = last + 1;
        row.Update();

        // The folder's name is looked up as an outline Key; when no outline item has it, the moved
        // favorite is only removed from the outline, not inserted again.
        HTREEITEM hFolderOutline = m_pOutline->FindItem(folder);
        if (HTREEITEM hMoved = m_pOutline->FindItem(row.m_Key)) m_pOutline->RemoveOutlineItem(hMoved);
        if (hFolderOutline)
            m_pOutline->InsertOutlineItem(row.m_Key, row.m_Text, int(row.m_Image), int(row.m_Selected_Image),
                                          hFolderOutline);

        // In the dialog the item is deleted and put back last under the root or the folder whose
        // text matches, then selected; with no match it is only deleted.
        DeleteItem(hSelected);
        HTREEITEM hRoot = m_tree.GetRootItem();
        HTREEITEM hTarget = nullptr;
        if (folder == kFavorites)
            hTarget = hRoot;
        else
            for (HTREEITEM h = m_tree.GetChildItem(hRoot); h && !hTarget; h = m_tree.GetNextSiblingItem(h))
                if (m_tree.GetItemText(h) == folder) hTarget = h;
        if (hTarget)
            m_tree.SelectItem(InsertItem(row.m_Text, int(row.m_Image), int(row.m_Selected_Image), row.m_Key, hTarget));
        row.Close();
        // The menu moves the entry by its text, old folder and new folder, after the row and both
        // trees are updated.
        if (CMainFrame* frame = GetMainFrame()) frame->MoveFavoritesMenuEntry(text, oldFolder, folder);
    } catch (const CDaoException& e) {
        // A pending Edit is cancelled before the message is shown, so the recordset is not left in
        // edit mode; the cancel itself runs through PvDaoQuietly.
        PvDaoQuietly([&] {
            if (row.IsOpen() && row.GetEditMode() != dbEditNone) row.CancelUpdate();
        });
        CustomFaultBox(messageC(e));
    }
}

// ---- Delete ----

void COrganizeFavoritesDlg::OnDelete()
{
    HTREEITEM hSelected = m_tree.GetSelectedItem();
    // Without a selection there is no name, and an empty name is every root's Parent.
    if (!hSelected) {
        AfxMessageBox(kSelectFirst, MB_ICONINFORMATION);
        return;
    }
    // The root is the "Favorites" folder itself and cannot be deleted.
    if (hSelected == m_tree.GetRootItem()) return;
    if (AfxMessageBox("Are you sure you want to delete this item from your list of saved Favorites?\nNote: If this "
                      "item contains notes, they will also be deleted.",
                      MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    CDaoDatabase* pDatabase = GetDatabase();
    if (!pDatabase) return;
    const CString text = m_tree.GetItemText(hSelected);
    const CString key = GetItemKey(hSelected);
    // Deletes the item's own row and every row whose Parent is its text; for example, deleting
    // folder Work removes Key 'Work' and every favorite under Work.
    const CString doomedRows = "(Key = '" + quoted(key) + "') or (Parent = '" + quoted(text) + "')";
    const CString sql = "Select * from Tree Where " + doomedRows;

    // Which of the doomed rows are people with a note: only a "Details" row's Link is a person.
    std::set<long> notedPeople;
    std::vector<CString> repictured;
    try {
        CTreeRecordset doomed(pDatabase);
        doomed.Open(dbOpenDynaset, sql);
        for (; !doomed.IsEOF(); doomed.MoveNext()) {
            long person = 0;
            // Only a "Details" row whose Link parses as a record key can have a note.
            if (doomed.m_Type != "Details" || !ParseRecordKeyLink(doomed.m_Link, person)) continue;
            CNotesRecordset notes(pDatabase);
            CString notesSql;
            notesSql.Format("Select * from Annotations where [Annotations].[_IKEY] = %ld", person);
            notes.Open(dbOpenDynaset, notesSql);
            // The set keeps each noted person once, even when several doomed rows link to that
            // person.
            if (!notes.IsEOF()) notedPeople.insert(person);
            notes.Close();
        }
        doomed.Close();
    } catch (const CDaoException& e) {
        CustomFaultBox(OutlineReadError(e));
        return;
    }
    CMainFrame* frame = GetMainFrame();
    // A notes window closing may still store its text: it goes before its note does.
    if (frame)
        for (long person : notedPeople) frame->m_lists.CloseNotesWindowOf(person);
    try {
        // Repicturing, note deletion and row deletion sit in one transaction; Commit runs only
        // after every step succeeded.
        PvDaoTransaction trans(pDatabase->m_pWorkspace);
        for (long person : notedPeople) {
            CString link;
            link.Format("%ld", person);
            CTreeRecordset others(pDatabase);
            // Every row linking to the same person, inside or outside the doomed set, goes back to
            // the plain favorite picture because the note is going; the keys are kept so both
            // trees can be updated after the commit.
            others.Open(dbOpenDynaset, "Select * from Tree Where Link = '" + link + "'");
            for (; !others.IsEOF(); others.MoveNext()) {
                others.Edit();
                others.m_Image = m_pOutline->m_nFavoriteImage;
                others.m_Selected_Image = m_pOutline->m_nFavoriteImage;
                others.Update();
                repictured.push_back(others.m_Key);
            }
            others.Close();
            // link holds only the decimal digits from Format, so it needs no quoting.
            deleteAll(pDatabase, "Annotations", "[Annotations].[_IKEY] = " + link);
        }
        deleteAll(pDatabase, "Tree", doomedRows);
        trans.Commit();
    } catch (const CDaoException& e) {
        CustomFaultBox(OutlineReadError(e));
        return;
    }

    // Both trees change only after the commit, so a failed transaction leaves them matching the
    // database.
    const int nPlain = m_pOutline->m_nFavoriteImage;
    for (const CString& other : repictured) {
        if (HTREEITEM h = m_pOutline->FindItem(other)) m_pOutline->GetTreeCtrl().SetItemImage(h, nPlain, nPlain);
        if (HTREEITEM h = FindItemByKey(other)) m_tree.SetItemImage(h, nPlain, nPlain);
    }
    // Removing the outline item takes its children and their keys with it.
    if (HTREEITEM hOutline = m_pOutline->FindItem(key)) m_pOutline->RemoveOutlineItem(hOutline);
    HTREEITEM hParent = m_tree.GetParentItem(hSelected);
    // The folder's text is read before DeleteItem removes the item.
    const CString folder = hParent ? m_tree.GetItemText(hParent) : CString();
    DeleteItem(hSelected);
    if (frame) frame->RenameFavoritesMenuEntry(text, folder, TRUE, "");
}

// ---- Rename ----

void COrganizeFavoritesDlg::OnRename()
{
    // Focus goes to the tree so the selection stays visible while the prompt is up.
    m_tree.SetFocus();
    HTREEITEM hSelected = m_tree.GetSelectedItem();
    if (!hSelected) {
        AfxMessageBox(kSelectFirst, MB_ICONINFORMATION);
        return;
    }
    if (hSelected == m_tree.GetRootItem()) return;
    const CString oldName = m_tree.GetItemText(hSelected);
    const CString oldKey = GetItemKey(hSelected);
    CString name = oldName;
    // The new name becomes the row's Key too: free as a key and at most 50 characters.
    if (!m_pOutline->PromptForName("Rename Item", "Please enter a name for this page/folder.", name, oldName, &oldKey))
        return;
    // An unchanged name needs no writes.
    if (name == oldName) return;
    CDaoDatabase* pDatabase = GetDatabase();
    if (!pDatabase) return;
    try {
        PvDaoTransaction trans(pDatabase->m_pWorkspace);
        CTreeRecordset row(pDatabase);
        try {
            // An open failure returns before Commit, so nothing in the transaction is kept.
            row.Open(dbOpenDynaset, "Select * from Tree Where Key = '" + quoted(oldKey) + "'");
        } catch (const CDaoException& e) {
            CustomFaultBox(messageD(e));
            return;
        }
        if (!row.IsEOF()) {
            row.Edit();
            // Key and Text both take the new name, keeping them equal as the Key = name lookups
            // elsewhere in this dialog expect.
            row.m_Key = name;
            row.m_Text = name;
            row.Update();
        }
        row.Close();
        CTreeRecordset children(pDatabase);
        // The children follow the folder, because their Parent holds its old Text.
        children.Open(dbOpenDynaset, "Select * from Tree Where Parent = '" + quoted(oldName) + "'");
        for (; !children.IsEOF(); children.MoveNext()) {
            children.Edit();
            children.m_Parent = name;
            children.Update();
        }
        children.Close();
        trans.Commit();
    } catch (const CDaoException& e) {
        CustomFaultBox(OutlineReadError(e));
        return;
    }
    // The outline item is found by its old Key, then given the new text and Key so later FindItem
    // calls by the new name reach it.
    if (HTREEITEM hOutline = m_pOutline->FindItem(oldKey)) {
        m_pOutline->GetTreeCtrl().SetItemText(hOutline, name);
        m_pOutline->RekeyItem(hOutline, name);
    }
    m_tree.SetItemText(hSelected, name);
    // The key copy is rewritten in place, so the pointer in the item's lParam stays valid.
    if (auto it = m_itemKeys.find(hSelected); it != m_itemKeys.end()) *it->second = name;
    HTREEITEM hParent = m_tree.GetParentItem(hSelected);
    // The menu renames the entry under its folder's text, or under an empty folder when the item
    // has no parent.
    if (CMainFrame* frame = GetMainFrame())
        frame->RenameFavoritesMenuEntry(oldName, hParent ? m_tree.GetItemText(hParent) : CString(), FALSE, name);
}
