// Add to Favorites and its folder picker.

#include "app/AddToFavoritesDlg.h"
#include "app/DirectoryFault.h"

#include "app/Config.h"
#include "app/MainFrm.h"
#include "app/NavigateView.h"
#include "platform/base/CArchive.h"
#include "platform/base/CFile.h"
#include "platform/base/exceptions.h"
#include "resources/favorites_ids.h"

namespace {

// The root's item data: it is no row's Order.
const DWORD_PTR kRootData = 999;
// Text of the tree's root. It is also the Parent value the query selects, the folder new folders
// are added under, and the folder name that OnOK treats as the top of the Favorites menu.
const char kFavorites[] = "Favorites";
const char kReinstall[] = "\nPlease re-install this program and try again";
const char kRefusedName[] = "The name you entered is either not unique or too long, please try another name";

}  // namespace

// Reads the image list from TreeList.bma in the data folder through an archive. It returns FALSE
// when the file will not open, when Read fails, or when reading throws.
BOOL LoadOutlineImageList(CImageList& list)
{
    CFile file;
    if (!file.Open(GetDataPath() + "TreeList.bma", CFile::modeRead | CFile::shareDenyWrite)) return FALSE;
    try {
        CArchive ar(&file, CArchive::load, 4096);
        if (list.Read(&ar)) return TRUE;
    } catch (CException&) {
        // A damaged or short image file: the outline goes on without its pictures.
    }
    // On either failure any partly read list is deleted, so FALSE never leaves half the images
    // loaded and OnInitDialog sets no image list.
    list.DeleteImageList();
    return FALSE;
}

BEGIN_MESSAGE_MAP(CAddToFavoritesDlg, CDialog)
    ON_BN_CLICKED(IDC_FAVORITES_NEW_FOLDER, OnNewFolder)
END_MESSAGE_MAP()

CAddToFavoritesDlg::CAddToFavoritesDlg(CWnd* pParent) : CDialog(IDD_ADD_FAVORITES, pParent) {}

// FillTree closes the recordset on both of its paths once it is open; this closes it quietly if it
// is still open when the dialog goes.
CAddToFavoritesDlg::~CAddToFavoritesDlg()
{
    if (m_treeSet.IsOpen()) PvCloseQuietly(m_treeSet);
}

void CAddToFavoritesDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FAVORITES_NAME, m_editName);
    DDX_Control(pDX, IDC_FAVORITES_NEW_FOLDER, m_btnNewFolder);
    DDX_Control(pDX, IDC_FAVORITES_TREE, m_tree);
    DDX_Text(pDX, IDC_FAVORITES_NAME, m_strName);
    DDX_Text(pDX, IDC_FAVORITES_PROMPT, m_strPrompt);
}

// Null when there is no outline or its parent frame is not a CMainFrame; callers then leave the
// Favorites menu unchanged.
CMainFrame* CAddToFavoritesDlg::GetMainFrame() const
{
    return m_pOutline ? dynamic_cast<CMainFrame*>(m_pOutline->GetParentFrame()) : nullptr;
}

// In choose mode the name box and New Folder button are hidden and m_strCaption replaces the
// title. Returning FALSE after GotoDlgCtrl keeps the tree's focus; add mode returns TRUE and
// leaves focus to the dialog.
BOOL CAddToFavoritesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (LoadOutlineImageList(m_imageList)) m_tree.SetImageList(&m_imageList, TVSIL_NORMAL);
    const BOOL bFilled = FillTree();
    if (!m_bAddMode) {
        m_editName.ShowWindow(SW_HIDE);
        m_btnNewFolder.ShowWindow(SW_HIDE);
        SetWindowText(m_strCaption);
    }
    // A failed fill has already shown its message, so the tree is neither expanded nor selected.
    if (!bFilled) return TRUE;
    HTREEITEM hRoot = m_tree.GetRootItem();
    m_tree.Expand(hRoot, TVE_EXPAND);
    m_tree.SelectItem(hRoot);
    if (m_bAddMode) return TRUE;
    GotoDlgCtrl(&m_tree);
    return FALSE;
}

// Borrows the outline's open database when there is one. It lists Favorites' children under a
// single root, giving each item its Order as item data. It returns FALSE after a message if the
// query cannot open or a row cannot be read.
BOOL CAddToFavoritesDlg::FillTree()
{
    CDaoDatabase* pDatabase =
        m_pOutline && m_pOutline->m_treeSet.IsOpen() ? m_pOutline->m_treeSet.m_pDatabase : nullptr;
    if (pDatabase) m_treeSet.m_pDatabase = pDatabase;
    try {
        // In the outline's order, so that both list the folders alike.
        m_treeSet.Open(dbOpenDynaset, "Select * from Tree Where Parent='Favorites' order by Tree.Order");
    } catch (const CDaoException& e) {
        CustomFaultBox("Error opening the outline! This program was unable to open the table named Tree in the custom "
                       "database " +
                       GetCustomPath() + kReinstall + PvJetErrorTail(e));
        return FALSE;
    }
    const int nFolder = m_pOutline ? m_pOutline->m_nFolderImage : 2;
    const int nFolderSelected = m_pOutline ? m_pOutline->m_nFolderSelectedImage : 1;
    HTREEITEM hRoot = m_tree.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, kFavorites, nFolder,
                                        nFolderSelected, 0, 0, LPARAM(kRootData), TVI_ROOT, TVI_LAST);
    BOOL bRead = TRUE;
    try {
        // Only rows with an empty Type become items. If a read fails partway, the items added so
        // far stay in the tree.
        for (; !m_treeSet.IsEOF(); m_treeSet.MoveNext())
            if (m_treeSet.m_Type.IsEmpty())
                m_tree.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, m_treeSet.m_Text,
                                  int(m_treeSet.m_Image), int(m_treeSet.m_Selected_Image), 0, 0,
                                  LPARAM(m_treeSet.m_Order), hRoot, TVI_LAST);
    } catch (const CDaoException& e) {
        CustomFaultBox("Error reading the outline! This program was unable to read from the table named Tree in the "
                       "custom database " +
                       GetCustomPath() + kReinstall + PvJetErrorTail(e));
        bRead = FALSE;
    }
    PvCloseQuietly(m_treeSet);
    return bRead;
}

// Nothing changes if the prompt is cancelled or AddOutlineItem fails. Otherwise the outline gets a
// row under Favorites with link "-1", the tree gets a selected child of the root, and the menu
// gets a folder entry (TRUE).
void CAddToFavoritesDlg::OnNewFolder()
{
    if (!m_pOutline) return;
    CString name;
    // A folder's name is also its Key: the prompt takes only a name that is free as both.
    const CString noKey;
    if (!m_pOutline->PromptForName("Add to Favorites List", "Please enter a name for this folder.", name, "", &noKey))
        return;
    CString key = name;
    // The Key may be altered to stay unique, while the tree and menu show the name as typed.
    m_pOutline->MakeUniqueKey(key);
    const int nFolder = m_pOutline->m_nFolderImage;
    const int nFolderSelected = m_pOutline->m_nFolderSelectedImage;
    if (!m_pOutline->AddOutlineItem(key, kFavorites, name, nFolder, nFolderSelected, "-1", "")) return;
    HTREEITEM hRoot = m_tree.GetRootItem();
    // The new item's data is kRootData, not an Order.
    HTREEITEM hFolder = m_tree.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, name, nFolder,
                                          nFolderSelected, 0, 0, LPARAM(kRootData), hRoot, TVI_LAST);
    m_tree.Expand(hRoot, TVE_EXPAND);
    m_tree.SelectItem(hFolder);
    if (CMainFrame* frame = GetMainFrame()) frame->AppendFavoritesMenuEntry(m_pFavoritesMenu, name, TRUE, "");
}

// Choose mode returns the selected item's text in m_strFolder, empty if nothing is selected. Add
// mode checks the name first; a refused name keeps the dialog open.
void CAddToFavoritesDlg::OnOK()
{
    HTREEITEM hSelected = m_tree.GetSelectedItem();
    if (!m_bAddMode) {
        m_strFolder = hSelected ? m_tree.GetItemText(hSelected) : CString();
        EndDialog(IDOK);
        return;
    }
    if (!UpdateData(TRUE)) return;
    if (!m_pOutline) return;
    if (!m_pOutline->IsNameUnique(m_strName, "")) {
        MessageBox(kRefusedName);
        return;
    }
    if (hSelected) {
        const CString folder = m_tree.GetItemText(hSelected);
        CString key = m_strName;
        m_pOutline->MakeUniqueKey(key);
        // The favorite's icon shows whether the record has notes.
        const int nImage = m_bHasNotes ? m_pOutline->m_nFavoriteNotesImage : m_pOutline->m_nFavoriteImage;
        CString link;
        // The link is the record key as decimal text, e.g. 42 gives "42".
        link.Format("%ld", m_nRecordKey);
        // The unique key is used as the item's text too. The menu entry goes to the top level for
        // the root folder ("") and into the folder's submenu otherwise.
        if (m_pOutline->AddOutlineItem(key, folder, key, nImage, nImage, link, "Details"))
            if (CMainFrame* frame = GetMainFrame())
                frame->AppendFavoritesMenuEntry(m_pFavoritesMenu, key, FALSE, folder == kFavorites ? "" : folder);
    }
    // Also reached with no item selected, in which case nothing is added.
    EndDialog(IDOK);
}
