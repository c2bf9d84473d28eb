// The outline: loading table Tree into the tree, adding items, opening them, and the mouse.

#include "app/NavigateView.h"
#include "app/DirectoryFault.h"

#include "app/Config.h"
#include "app/DaoqueryView.h"
#include "app/DirectoryQuery.h"
#include "app/MainFrm.h"
#include "app/MediaView.h"
#include "app/ViewerDoc.h"
#include "platform/base/CArchive.h"
#include "platform/base/CFile.h"
#include "platform/base/exceptions.h"
#include "app/FrameCommands.h"
#include "platform/sys/shell.h"
#include "platform/ui/menu.h"
#include "platform/ui/winapp.h"
#include "platform/win/win.h"
#include "resources/frame_ids.h"
#include "resources/outline_ids.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

// Holds the program's outline. Rows of table Tree become tree items, and each item's data points
// at a pooled key string; m_keyMap finds an item by its key, and freed keys are reused by the next
// insert. The first showing loads the picture list and then the rows. A click seeks the item's row
// in m_treeSet by key and opens it by its Type: it runs a query in the grid, shows a page in the
// HTML pane, hands a link to the shell or shows a person's details. m_bDetailsHistory, which the
// HTML pane reads, is set on the paths that lead to a details page.
IMPLEMENT_DYNCREATE(CNavigateView, CTreeView)

BEGIN_MESSAGE_MAP(CNavigateView, CTreeView)
    ON_WM_SHOWWINDOW()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONUP()
    ON_WM_CONTEXTMENU()
    ON_WM_SETFOCUS()
    ON_WM_DESTROY()
    ON_COMMAND(ID_RENAME_DIRECTORY_LIST, OnRenameDirectoryList)
    ON_COMMAND(ID_DELETE_DIRECTORY_LIST, OnDeleteDirectoryList)
    ON_COMMAND(ID_RENAME_FAVORITE, OnRenameFavorite)
    ON_COMMAND(ID_DELETE_FAVORITE, OnDeleteFavorite)
    ON_COMMAND(ID_FAVORITE_NOTES, OnFavoriteNotes)
    ON_COMMAND(ID_ORGANIZE_FAVORITES, OnOrganizeFavorites)
END_MESSAGE_MAP()

namespace {

const char kReinstall[] = "\nPlease re-install this program and try again";
const char kViewsKey[] = "Views";
const char kFavoritesKey[] = "Favorites";
// The saved lists' root is known by this text: the context menu looks for it.
const char kViewsText[] = "Directory Lists";
// A hit on the item itself, not beside it.
const UINT kOnItem = TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON;

CString outlineOpenError(const CDaoException& e)
{
    return "Error opening the outline! This program was unable to open the table named Tree in the custom database " +
           GetCustomPath() + kReinstall + PvJetErrorTail(e);
}

CString outlineWriteError(const CDaoException& e)
{
    return "Error writing to the outline! This program was unable to write to the table named Tree in the custom "
           "database " +
           GetCustomPath() + kReinstall + PvJetErrorTail(e);
}

}  // namespace

// Has the same form as the open and write texts: the database path, the reinstall advice and the
// Jet error's tail. Unlike them, it is visible outside this file.
CString OutlineReadError(const CDaoException& e)
{
    return "Error reading the outline! This program was unable to read from the table named Tree in the custom "
           "database " +
           GetCustomPath() + kReinstall + PvJetErrorTail(e);
}

// Accepts an optional minus sign followed by digits only. Example: "-42" gives -42, while "", "-",
// "12a" and "+5" give FALSE and leave nKey as it was.
BOOL ParseRecordKeyLink(const CString& strLink, long& nKey)
{
    const char* text = strLink;
    if (!*text) return FALSE;
    for (const char* p = *text == '-' ? text + 1 : text;; ++p) {
        if (!*p) break;
        if (*p < '0' || *p > '9') return FALSE;
    }
    // Values beyond long's range are refused, whether strtoll itself overflows or only the
    // narrowing to long would.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (errno == ERANGE || end == text || *end || value < LONG_MIN || value > LONG_MAX) return FALSE;
    nKey = long(value);
    return TRUE;
}

CNavigateView::CNavigateView() = default;
CNavigateView::~CNavigateView() = default;

BOOL CNavigateView::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;
    return CTreeView::PreCreateWindow(cs);
}

// Only the background colour is set here; the tree control paints the items.
void CNavigateView::OnDraw(CDC* pDC) { pDC->SetBkColor(RGB(255, 255, 255)); }

CMainFrame* CNavigateView::GetMainFrame() const { return dynamic_cast<CMainFrame*>(GetParentFrame()); }

// ---- Keys and items ----

HTREEITEM CNavigateView::FindItem(const CString& strKey) const
{
    void* p = nullptr;
    // Null when no item carries the key.
    return m_keyMap.Lookup(strKey, p) ? static_cast<HTREEITEM>(p) : nullptr;
}

CString* CNavigateView::KeyOf(HTREEITEM hItem) const
{
    // The item's data is what the view gave it: an outline of 100,000 items keeps no map of its
    // own beside the control's items.
    return hItem ? reinterpret_cast<CString*>(GetTreeCtrl().GetItemData(hItem)) : nullptr;
}

CString CNavigateView::GetItemKey(HTREEITEM hItem) const
{
    const CString* key = KeyOf(hItem);
    return key ? *key : CString();
}

HTREEITEM CNavigateView::InsertOutlineItem(const CString& strKey, const CString& strText, int nImage,
                                           int nSelectedImage, HTREEITEM hParent)
{
    // A key string freed by an earlier removal is reused before the store grows, and the item's
    // data holds that key's address.
    CString* key = nullptr;
    if (!m_freeKeys.empty()) {
        key = m_freeKeys.back();
        m_freeKeys.pop_back();
        *key = strKey;
    } else {
        key = &m_keyStore.emplace_back(strKey);
    }
    HTREEITEM hItem =
        GetTreeCtrl().InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, strText, nImage,
                                 nSelectedImage, 0, 0, reinterpret_cast<LPARAM>(key), hParent, TVI_LAST);
    // A failed insert returns the key to the free list and leaves the map unchanged.
    if (!hItem) {
        ReleaseKey(key);
        return nullptr;
    }
    // SetAt replaces any earlier entry: with two rows of key A, the map finds the later item.
    m_keyMap.SetAt(strKey, hItem);
    return hItem;
}

void CNavigateView::ForgetKeys(HTREEITEM hItem)
{
    CTreeCtrl& tree = GetTreeCtrl();
    // Children go first, so a whole branch gives back its keys before the control deletes it.
    for (HTREEITEM hChild = tree.GetChildItem(hItem); hChild; hChild = tree.GetNextSiblingItem(hChild))
        ForgetKeys(hChild);
    CString* key = KeyOf(hItem);
    if (!key) return;
    // A key mapped to another item (a duplicate in the table) keeps that item.
    if (FindItem(*key) == hItem) m_keyMap.RemoveKey(*key);
    // The item's data is cleared so that KeyOf answers null for this item from here on.
    tree.SetItemData(hItem, 0);
    ReleaseKey(key);
}

void CNavigateView::ReleaseKey(CString* key)
{
    // Emptied so a pooled key holds no text until InsertOutlineItem writes a new one.
    key->Empty();
    m_freeKeys.push_back(key);
}

void CNavigateView::RemoveOutlineItem(HTREEITEM hItem)
{
    ForgetKeys(hItem);
    GetTreeCtrl().DeleteItem(hItem);
}

void CNavigateView::RekeyItem(HTREEITEM hItem, const CString& strNewKey)
{
    CString* key = KeyOf(hItem);
    if (!key) return;
    // The old key stays mapped when it points at another item. The new key then maps to this item.
    if (FindItem(*key) == hItem) m_keyMap.RemoveKey(*key);
    *key = strNewKey;
    m_keyMap.SetAt(strNewKey, hItem);
}

void CNavigateView::CountUnder(const CString& strParent, int nDelta)
{
    // Only direct children of the Views and Favorites roots are counted; any other parent changes
    // nothing.
    if (strParent == kViewsKey)
        m_nViewCount += nDelta;
    else if (strParent == kFavoritesKey)
        m_nFavoriteCount += nDelta;
}

BOOL CNavigateView::SeekKey(const CString& strKey)
{
    // An empty recordset is answered without MoveFirst. Otherwise the walk starts at the first row
    // and stops on the match, leaving m_treeSet on that row so callers can read m_Type and m_Link;
    // a miss leaves it at the end.
    if (m_treeSet.IsBOF() && m_treeSet.IsEOF()) return FALSE;
    for (m_treeSet.MoveFirst(); !m_treeSet.IsEOF(); m_treeSet.MoveNext())
        if (m_treeSet.m_Key == strKey) return TRUE;
    return FALSE;
}

// ---- Loading ----

void CNavigateView::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CTreeView::OnShowWindow(bShow, nStatus);
    // The image indices are set on every show, but the picture list and the rows are loaded on the
    // first show only.
    m_nFolderImage = 2;
    m_nFolderSelectedImage = 1;
    m_nFavoriteImage = 0;
    m_nFavoriteNotesImage = 3;
    if (!m_bFirstShow) return;
    m_bFirstShow = FALSE;
    LoadImageList();
    LoadOutline();
}

void CNavigateView::LoadImageList()
{
    const CString path = GetDataPath() + "TreeList.bma";
    // Retry repeats the open; any other answer leaves the outline without pictures.
    for (;;) {
        CFile file;
        if (file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) {
            try {
                CArchive ar(&file, CArchive::load, 4096);
                // A damaged list leaves the outline without pictures; its texts still show.
                if (m_imageList.Read(&ar)) GetTreeCtrl().SetImageList(&m_imageList, TVSIL_NORMAL);
            } catch (CException&) {
                // A read that throws leaves no half-read list behind.
                m_imageList.DeleteImageList();
            }
            return;
        }
        if (AfxMessageBox("The file " + GetDataPath() +
                              "TreeList.bma could not be found.\nIf this path is to your CD-ROM drive, make sure the "
                              "program CD is in the drive.\nIf this path is to your hard drive, please re-install "
                              "this program and try again",
                          MB_RETRYCANCEL) != IDRETRY)
            return;
    }
}

void CNavigateView::LoadOutline()
{
    try {
        // Without the table no rows are loaded and the first root is not expanded.
        m_treeSet.Open();
    } catch (const CDaoException& e) {
        CustomFaultBox(outlineOpenError(e));
        return;
    }
    CTreeCtrl& tree = GetTreeCtrl();
    try {
        // The index and locking mode set here serve SeekKey's later walks of m_treeSet.
        m_treeSet.SetCurrentIndex("Order");
        m_treeSet.SetLockingMode(FALSE);
        if (!(m_treeSet.IsBOF() && m_treeSet.IsEOF())) m_treeSet.MoveFirst();
        // The rows are read in one forward pass in the index's order, rowid breaking ties as
        // the table does. Walking the table-type recordset itself would read the table twice
        // (its positions, then its rows) and keep a place for each of 100,000 rows while the
        // view lives, though the outline's own walks start from the first row when asked.
        CTreeRecordset rows(m_treeSet.m_pDatabase);
        rows.Open(dbOpenSnapshot, "Select * from Tree order by Tree.[Order], Tree.[_ROWID_]", dbForwardOnly);
        // A child finds its parent only when the parent's row came earlier in this order, since
        // the parent must already be in the map.
        for (; !rows.IsEOF(); rows.MoveNext()) {
            const CTreeRecordset& row = rows;
            // Rows without a parent become roots and are not counted.
            if (row.m_Parent.IsEmpty()) {
                InsertOutlineItem(row.m_Key, row.m_Text, int(row.m_Image), int(row.m_Selected_Image), TVI_ROOT);
                continue;
            }
            CountUnder(row.m_Parent, 1);
            HTREEITEM hParent = FindItem(row.m_Parent);
            if (!hParent) {
                // A parent that is missing, the row itself or its own descendant: the user's file is
                // damaged (a new installation would not mend it). Told once; the rest is shown.
                FaultBoxOnce(CustomDamagedText(), MB_OK | MB_ICONEXCLAMATION);
                continue;
            }
            InsertOutlineItem(row.m_Key, row.m_Text, int(row.m_Image), int(row.m_Selected_Image), hParent);
            // A child row with Expanded set to 1 opens its parent item.
            if (row.m_Expanded == 1) tree.Expand(hParent, TVE_EXPAND);
        }
    } catch (const CDaoException& e) {
        // A read error keeps the items added so far.
        CustomFaultBox(OutlineReadError(e));
    }
    // The first root is expanded whatever the rows said.
    if (HTREEITEM hFirst = tree.GetRootItem()) tree.Expand(hFirst, TVE_EXPAND);
}

// ---- Adding ----

BOOL CNavigateView::AddOutlineItem(CString Key, CString Parent, CString Text, int Image, int SelectedImage,
                                   CString Link, CString Type)
{
    // Adding under Views or Favorites first creates that root's row and item if the map lacks
    // them. The root itself has an empty parent, so the recursion stops there.
    if (Parent == kViewsKey && !FindItem(kViewsKey) && !AddOutlineItem(kViewsKey, "", kViewsText, 0, 0, "", ""))
        return FALSE;
    if (Parent == kFavoritesKey && !FindItem(kFavoritesKey) &&
        !AddOutlineItem(kFavoritesKey, "", "Favorites", 1, 1, "", ""))
        return FALSE;
    try {
        // The row is written before the item is inserted. When the parent item is not found, the
        // row stays written and TRUE is still answered after the message.
        if (!m_treeSet.AppendRow(Key, Parent, Text, Image, SelectedImage, Link, Type, 0)) return FALSE;
    } catch (const CDaoException& e) {
        CustomFaultBox(outlineWriteError(e));
        return FALSE;
    }
    HTREEITEM hParent = TVI_ROOT;
    if (!Parent.IsEmpty()) {
        CountUnder(Parent, 1);
        hParent = FindItem(Parent);
        if (!hParent) {
            MessageBox("Error adding " + Text + " to the outline, the parent node " + Parent + " was not found.");
            return TRUE;
        }
    }
    InsertOutlineItem(Key, Text, Image, SelectedImage, hParent);
    Invalidate();
    return TRUE;
}

// ---- Opening ----

void CNavigateView::OpenOutlineItem()
{
    // Cleared first; only a Query or Details opening sets it again.
    m_bDetailsHistory = FALSE;
    HTREEITEM hItem = GetTreeCtrl().GetSelectedItem();
    if (!hItem) return;
    CString type, link;
    try {
        // A key with no row leaves type and link empty, so OpenByType only toggles the item's
        // expansion.
        if (SeekKey(GetItemKey(hItem))) {
            type = m_treeSet.m_Type;
            link = m_treeSet.m_Link;
        }
    } catch (const CDaoException& e) {
        CustomFaultBox(OutlineReadError(e));
        return;
    }
    OpenByType(type, link, hItem);
}

void CNavigateView::OpenByType(const CString& type, const CString& link, HTREEITEM hItem)
{
    CMainFrame* frame = GetMainFrame();
    // m_bDetailsHistory is set before the query runs, because the HTML pane reads it when a page
    // finishes loading.
    if (type == "Query") {
        if (!frame) return;
        CWaitCursor wait;
        m_bDetailsHistory = TRUE;
        try {
            if (auto* doc = dynamic_cast<CViewerDoc*>(GetDocument())) doc->m_strQuery = link;
            frame->SwitchLayout(ID_LAYOUT_DIRECTORY);
            if (frame->m_pQueryView) frame->m_pQueryView->RunQuery(link);
            frame->ShowSelectedRowDetails();
        } catch (const CViewerAbort&) {
            // the user gave up on the database
        }
    } else if (type == "Media" || type == "EmbedWeb") {
        if (!frame) return;
        CWaitCursor wait;
        frame->SwitchLayout(ID_LAYOUT_HOME);
        if (frame->m_pMediaView)
            frame->m_pMediaView->Navigate2(type == "Media" ? GetMediaPath() + link : ResolvePageLink(link), 0, nullptr,
                                           nullptr, nullptr, 0);
        // A Media page takes the whole right column: the directory row of the inner splitter is
        // set to zero height. EmbedWeb keeps the row.
        if (type == "Media") {
            frame->m_wndSplitter2.SetRowInfo(0, 0, 0);
            frame->m_wndSplitter2.RecalcLayout();
        }
    } else if (type == "Web") {
        // A link is a page to show, never a program to run.
        const INT_PTR code = PvNamesProgram(link)
                                 ? INT_PTR(SE_ERR_FNF)
                                 : reinterpret_cast<INT_PTR>(ShellExecute(m_hWnd, "open", ResolvePageLink(link),
                                                                          nullptr, nullptr, SW_SHOWMINNOACTIVE));
        // ShellExecute answers 32 or less on failure. A link naming a program gets SE_ERR_FNF
        // without being run, so both cases show the same message.
        if (code <= 32) AfxMessageBox(LinkOpenFailureText(link, code), MB_ICONINFORMATION);
    } else if (type == "Details") {
        OpenRecordDetails(link);
    } else if (hItem) {
        // Any other type, including an item whose row was not found, opens or closes the item.
        GetTreeCtrl().Expand(hItem, TVE_TOGGLE);
    }
}

BOOL CNavigateView::PersonCanBeShown(long nKey)
{
    // Damage can end the grid's list, or its search, before a person the file still holds.
    auto* doc = dynamic_cast<CViewerDoc*>(GetDocument());
    BOOL bHeld = FALSE;
    try {
        bHeld = doc && DirectoryHoldsRecord(&doc->m_database, nKey);
    } catch (const CDaoException& e) {
        // The person cannot be read: a damaged file has been told of once, and that is all.
        DirectoryFaultBox(e.m_pErrorInfo ? e.m_pErrorInfo->m_strDescription : CString(), MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (bHeld) return TRUE;
    // In a damaged file an index that finds nobody may be wrong: no claim that the person is gone.
    if (PvIsDatabaseDamaged(GetDatabasePath()))
        ReportDirectoryDamaged();
    else
        MessageBox("This person does not exist in the database.");
    return FALSE;
}

void CNavigateView::OpenRecordDetails(const CString& strLink)
{
    CMainFrame* frame = GetMainFrame();
    long key = 0;
    // A link that does not parse, or the lack of a frame, gives key 0.
    if (!frame || !ParseRecordKeyLink(strLink, key)) key = 0;
    // Nothing is redone when the person's details are the ones already shown.
    if (frame && key != frame->m_nCurrentKey) {
        CWaitCursor wait;
        CDaoqueryView* grid = frame->m_pQueryView;
        ROWCOL row = 0, col = 0;
        // The grid's column is remembered so the cursor can return to it; column 1 is used when
        // there is no current cell.
        if (!grid || !grid->QueryCurrentCell(row, col)) col = 1;
        try {
            if (auto* doc = dynamic_cast<CViewerDoc*>(GetDocument())) doc->OpenDirectoryDatabase();
            // All entries are shown first so that GoToRecordRow searches the whole list. A user
            // abort here ends the opening.
            frame->ShowAllEntries();
        } catch (const CViewerAbort&) {
            m_bDetailsHistory = TRUE;
            return;
        }
        // -1 when the grid does not hold the row. The person is then shown only if the database
        // still holds them, and the grid's cursor stays where it was.
        const long found = frame->GoToRecordRow(key);
        if (found == -1 && !PersonCanBeShown(key)) {
            m_bDetailsHistory = TRUE;
            return;
        }
        frame->ShowRecordDetails(key, FALSE);
        if (grid && found != -1) {
            // The current cell moves to the found row and ends on the remembered column.
            grid->PlaceCurrentCell(ROWCOL(found), 1, GX_PLACE_DEFAULT);
            grid->PlaceCurrentCell(ROWCOL(found), col, GX_PLACE_DEFAULT);
        }
    }
    // Every way out of this method marks a details history.
    m_bDetailsHistory = TRUE;
}

// ---- Mouse and focus ----

void CNavigateView::OnLButtonDown(UINT nFlags, CPoint point)
{
    CTreeCtrl& tree = GetTreeCtrl();
    UINT flags = 0;
    HTREEITEM hItem = tree.HitTest(point, &flags);
    // A click beside an item, or on its button, goes to the control; a click on the item itself
    // selects and opens it at once.
    if (!hItem || !(flags & kOnItem)) {
        CTreeView::OnLButtonDown(nFlags, point);
        return;
    }
    tree.SelectItem(hItem);
    OpenOutlineItem();
}

void CNavigateView::OnLButtonDblClk(UINT, CPoint)
{
    // The base handler is not called, so a double-click does not toggle the item; the flag ends
    // TRUE only for a Details row.
    m_bDetailsHistory = FALSE;
    HTREEITEM hItem = GetTreeCtrl().GetSelectedItem();
    if (!hItem) return;
    try {
        if (SeekKey(GetItemKey(hItem)) && m_treeSet.m_Type == "Details") m_bDetailsHistory = TRUE;
    } catch (const CDaoException& e) {
        CustomFaultBox(OutlineReadError(e));
    }
}

void CNavigateView::OnRButtonDown(UINT, CPoint point)
{
    // The menu is shown on the press, in screen coordinates, and OnRButtonUp swallows the release.
    ClientToScreen(&point);
    ShowContextMenu(point);
}

// The menu came with the button going down; the control would offer it again on the way up.
void CNavigateView::OnRButtonUp(UINT, CPoint) {}

void CNavigateView::OnContextMenu(CWnd*, CPoint point) { ShowContextMenu(point); }

UINT CNavigateView::ChooseContextMenu(CPoint ptScreen)
{
    CTreeCtrl& tree = GetTreeCtrl();
    CPoint ptClient = ptScreen;
    ScreenToClient(&ptClient);
    UINT flags = 0;
    HTREEITEM hHit = tree.HitTest(ptClient, &flags);
    // A hit item is selected even when it gets no menu, as happens for an item with children.
    if (!hHit || !(flags & kOnItem)) return 0;
    tree.SelectItem(hHit);
    if (tree.ItemHasChildren(hHit)) return 0;
    // Example: a leaf under Directory Lists gets the lists menu, and a leaf under Favorites or in
    // a folder under Favorites gets the favorites menu. The item People with E-Mail Addresses
    // skips the lists check and gets the favorites menu only when it sits directly under
    // Favorites.
    HTREEITEM hY = hHit;
    if (tree.GetItemText(hHit) != "People with E-Mail Addresses") {
        hY = tree.GetParentItem(hHit);
        if (hY && tree.GetItemText(hY) == kViewsText) return IDR_DIRECTORY_LIST_MENU;
    }
    if (hY && tree.GetItemText(hY) == "Favorites") return IDR_FAVORITE_MENU;
    HTREEITEM hZ = hY ? tree.GetParentItem(hY) : nullptr;
    return hZ && tree.GetItemText(hZ) == "Favorites" ? IDR_FAVORITE_MENU : 0;
}

void CNavigateView::ShowContextMenu(CPoint ptScreen)
{
    const UINT nMenu = ChooseContextMenu(ptScreen);
    CMenu menu;
    // No menu is shown when none was chosen or its resource fails to load.
    if (!nMenu || !menu.LoadMenu(nMenu)) return;
    if (CMenu* popup = menu.GetSubMenu(0))
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, ptScreen.x, ptScreen.y, this);
}

// Menu commands keep going to the directory grid.
void CNavigateView::OnSetFocus(CWnd* pOldWnd)
{
    CTreeView::OnSetFocus(pOldWnd);
    CMainFrame* frame = GetMainFrame();
    if (frame && frame->m_pQueryView) frame->SetActiveView(frame->m_pQueryView, TRUE);
}

void CNavigateView::OnDestroy()
{
    m_keyMap.RemoveAll();
    // The keys go after their items, all at once: no item points at a freed key meanwhile.
    GetTreeCtrl().DeleteAllItems();
    m_freeKeys.clear();
    m_keyStore.clear();
    CTreeView::OnDestroy();
}
