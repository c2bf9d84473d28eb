// The main frame's details pop-ups and the calls its modeless windows make.

#include "app/MainFrm.h"  // first: the controls' definitions before the framework's

#include "app/DetailsDlg.h"
#include "app/MediaView.h"
#include "app/OrganizeNotesDlg.h"
#include "app/PaneViews.h"

#include <vector>

void CMainFrame::OpenDetailsPopup(long nKey)
{
    CRect rcFrame;
    GetWindowRect(&rcFrame);
    // The factory builds the dialog and gives it the key before returning it.
    CWnd* pPopup = m_lists.OpenDetailsPopup(nKey, rcFrame, [this, nKey]() -> CWnd* {
        CDetailsDlg* pDlg = CreateDetailsPopup();
        if (pDlg) pDlg->SetRecordKey(nKey);
        return pDlg;
    });
    // Null means no pop-up for this key, so the user is told and the media view is left enabled.
    if (!pPopup) {
        AfxMessageBox("Unable to display details for this record");
        return;
    }
    // The media view is disabled only once a pop-up is returned.
    if (m_pMediaView) m_pMediaView->EnableWindow(FALSE);
}

CDetailsDlg* CMainFrame::CreateDetailsPopup() { return CDetailsDlg::CreatePopup(this); }

void CMainFrame::RemoveFromWindowList(CWnd* pWnd, BOOL bNotes)
{
    // Repaints only when the list reports a removal and the frame's window still exists.
    if (m_lists.RemoveFromWindowList(pWnd, bNotes) && ::IsWindow(m_hWnd)) Invalidate();
}

void CMainFrame::OpenNotesWindow(long nKey, const CString& strTitle, CWnd* pParent)
{
    CRect rcFrame;
    GetWindowRect(&rcFrame);
    // With no parent given, the notes window is owned by the frame.
    CWnd* pOwner = pParent ? pParent : this;
    CWnd* pNotes =
        m_lists.OpenNotesWindow(nKey, rcFrame, [&]() -> CWnd* { return CreateNotesWindow(nKey, strTitle, pOwner); });
    if (pNotes && m_pMediaView) m_pMediaView->EnableWindow(FALSE);
}

COrganizeNotesDlg* CMainFrame::CreateNotesWindow(long nKey, const CString& strTitle, CWnd* pParent)
{
    return COrganizeNotesDlg::CreateNotesWindow(this, nKey, strTitle, pParent);
}

BOOL CMainFrame::StoreNotesWindows(CWnd* pOwner)
{
    // Copied first: each window leaves the list as it closes.
    std::vector<CWnd*> windows;
    for (const auto& e : m_lists.GetList(TRUE)) windows.push_back(e->m_pWnd);
    BOOL bAllStored = TRUE;
    for (CWnd* pWnd : windows) {
        auto* pNotes = dynamic_cast<COrganizeNotesDlg*>(pWnd);
        // A window is skipped if it is not a notes dialog, if it has already left the list while
        // others were closing, or if it belongs to another owner. A null pOwner takes every notes
        // window.
        if (!pNotes || !m_lists.IsListed(pWnd, TRUE) || (pOwner && pNotes->m_pParentWnd != pOwner)) continue;
        // One failed store clears the result, but the remaining windows are still closed.
        if (!pNotes->CloseStoringNote(FALSE)) bAllStored = FALSE;
    }
    return bAllStored;
}

BOOL CMainFrame::OwnsNotesWindow(CWnd* pOwner) const
{
    for (const auto& e : m_lists.GetList(TRUE)) {
        auto* pNotes = dynamic_cast<COrganizeNotesDlg*>(e->m_pWnd);
        // Ownership is judged by the dialog's m_pParentWnd, the same test StoreNotesWindows uses.
        if (pNotes && pNotes->m_pParentWnd == pOwner) return TRUE;
    }
    return FALSE;
}

// The shown record's notes (menu, toolbar and the status bar's notes pane).
void CMainFrame::OnAddNotes()
{
    // The query view is made active before the notes window opens.
    if (m_pQueryView) SetActiveView(m_pQueryView, FALSE);
    if (m_pMediaView) OpenNotesWindow(m_pMediaView->m_lRecordKey, m_pMediaView->m_strPageTitle, this);
}
