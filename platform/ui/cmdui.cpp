// CCmdUI for menu items and plain windows; bars supply their own kinds.

#include "platform/ui/cmdui.h"

#include "platform/ui/menu.h"

#include <string>

void CCmdUI::Enable(BOOL bOn)
{
    if (m_pMenu) {
        // Returns before m_bEnableChanged is set, so DoUpdate sees a pop-up as untouched; its
        // further Enable call returns here again.
        if (m_pSubMenu) return;  // pop-ups stay enabled
        m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
    } else if (m_pOther) {
        // A control that loses its enabled state must not keep the focus.
        if (!bOn && CWnd::GetFocus() == m_pOther) {
            if (CWnd* parent = m_pOther->GetParent()) ::SendMessage(parent->m_hWnd, WM_NEXTDLGCTL, 0, FALSE);
        }
        m_pOther->EnableWindow(bOn);
    }
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck)
{
    if (m_pMenu) {
        if (m_pSubMenu) return;
        m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
    } else if (m_pOther) {
        // nCheck goes through unchanged, so 2 reaches the button as well as 0 and 1.
        m_pOther->SendMessage(BM_SETCHECK, WPARAM(nCheck));
    }
}

void CCmdUI::SetRadio(BOOL bOn) { SetCheck(bOn ? 1 : 0); }

void CCmdUI::SetText(LPCTSTR lpszText)
{
    // Null is treated as an empty string.
    if (!lpszText) lpszText = "";
    if (m_pMenu) {
        if (m_pSubMenu) return;
        UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION);
        // UINT(-1) means no item at that position; nothing changes.
        if (state == UINT(-1)) return;
        // The pop-up and separator bits are dropped so the item is rewritten as a plain string,
        // keeping its other state bits such as checked or grayed.
        state &= ~UINT(MF_POPUP | MF_SEPARATOR);
        m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, lpszText);
    } else if (m_pOther) {
        CString cur;
        m_pOther->GetWindowText(cur);
        // Compared first so that an unchanged text is not set again.
        if (cur != lpszText) m_pOther->SetWindowText(lpszText);
    }
}

// IDs 0 and those whose low word is 0xFFFF are skipped and answer TRUE.
BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    if (m_nID == 0 || !pTarget || LOWORD(m_nID) == 0xFFFF) return TRUE;
    // Cleared so that an Enable call from the update handler can be detected below.
    m_bEnableChanged = FALSE;
    BOOL bResult = pTarget->OnCmdMsg(m_nID, int(CN_UPDATE_COMMAND_UI), this, nullptr);
    if (bDisableIfNoHndler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info{nullptr};
        // Asks, with info, whether a CN_COMMAND handler exists; the item is enabled exactly when
        // one does.
        BOOL bHandler = pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info);
        Enable(bHandler);
    }
    return bResult;
}
