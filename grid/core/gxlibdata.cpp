/*
 * Sets up and serves the process-wide state of the grid library. InitGridLibrary fills the shared
 * library state object: a styles clipboard format, the control factory, operating-system version
 * flags and loaded texts. It also registers the window classes that grid windows use, and it sets
 * m_bInitialized only after everything else is done. The remaining functions read or write single
 * state fields, or walk a window's parents to find one whose runtime class is registered.
 */
#include "grid/core/gxids.h"
#include "grid/core/gxlibdata.h"

#include <algorithm>
#include <cstdio>

#include "grid/core/gxcursors.h"
#include "grid/core/gxdrawsvc.h"
#include "grid/core/gxfactory.h"
#include "grid/core/gxformat.h"
#include "grid/core/gxstate.h"
#include "platform/base/CObject.h"
#include "platform/sys/system.h"
#include "platform/ui/frame.h"
#include "platform/ui/winapp.h"
#include "platform/win/win.h"

const char GX_WNDCLASS[] = "GXWND";
const char GX_EDITCLASS[] = "GXEDIT";
const char GX_LISTBOXCLASS[] = "GXLISTBOX";
const char GX_COMBOBOXCLASS[] = "GXCOMBOBOX";
const char GX_NDBLCLKSWNDCLASS[] = "GXNDBLCLKSWND";
const char GX_MDIFRAMECLASS[] = "GxMdiFrame";

namespace {

// clang-format off
const UINT kTextIds[gxTextCount] = {
    // long operations
    GX_IDS_REDOING, GX_IDS_UNDOING, GX_IDS_GENERATING_UNDO, GX_IDS_STORING_CELLS,
    GX_IDS_RESTORING_CELLS, GX_IDS_CMD_CELLS, GX_IDS_REMOVING_ROWS, GX_IDS_REMOVING_COLS,
    // move and insert commands
    GX_IDS_CMD_MOVEROWS, GX_IDS_CMD_MOVECOLS, GX_IDS_CMD_INSERTROWS, GX_IDS_CMD_INSERTCOLS,
    // copy, cut, clear, paste
    GX_IDS_COPYING_TEXT, GX_IDS_COPYING_INTERNAL, GX_IDS_CMD_CUT, GX_IDS_CMD_CLEARCELLS,
    GX_IDS_CUTTING_DATA, GX_IDS_PASTING_DATA,
    // paste, replace, search
    GX_IDS_CMD_PASTE, GX_IDS_REPLACING_VALUES, GX_IDS_CMD_REPLACEALL, GX_IDS_SEARCHING_VALUES,
    // resize, freeze
    GX_IDS_RESIZING_ROWS, GX_IDS_RESIZING_COLS, GX_IDS_CMD_FREEZEROWS, GX_IDS_CMD_FREEZECOLS,
    // current cell, clipboard, copy, move
    GX_IDS_CMD_CURRENTCELL, GX_IDS_CLIPBOARD_SIZE, GX_IDS_CMD_COPY, GX_IDS_CMD_MOVE,
};
// clang-format on
const UINT kLongOpTextIds[gxLongOpTextCount] = {GX_IDS_ABORT_QUESTION, GX_IDS_PROCESSING, GX_IDS_DONE,
                                                GX_IDS_PRESS_ESC};

}  // namespace

// Any index outside [0, gxTextCount), negatives included, yields 0 instead of reading past the
// table.
UINT GXGetLibraryTextId(int nText) { return nText >= 0 && nText < gxTextCount ? kTextIds[nText] : 0; }

// ---- Initialisation ----

namespace {

void RegisterCopiedSystemClass(HINSTANCE hInstance, LPCTSTR pszSystemClass, LPCTSTR pszName)
{
    WNDCLASS wc{};
    // A class already registered under this name for the instance is kept, so repeated
    // initialisation registers nothing twice.
    if (GetClassInfo(hInstance, pszName, &wc)) return;
    if (!GetClassInfo(nullptr, pszSystemClass, &wc))
        return;  // windows of this class then fail to be created where they are asked for
    // The copy keeps the system control's window procedure but is renamed, owned by this instance
    // and made global.
    wc.style |= CS_GLOBALCLASS;
    wc.hInstance = hInstance;
    wc.lpszClassName = pszName;
    RegisterClass(&wc);
}

void RegisterPlainClass(HINSTANCE hInstance, LPCTSTR pszName, UINT style)
{
    WNDCLASS wc{};
    if (GetClassInfo(hInstance, pszName, &wc)) return;
    // Clears whatever the failed lookup may have written before the class is filled from scratch.
    wc = WNDCLASS{};
    wc.style = style;
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = hInstance;
    wc.lpszClassName = pszName;
    RegisterClass(&wc);
}

}  // namespace

void InitGridLibrary(CGXAbstractControlFactory* pFactory)
{
    CGXGridLibraryState& state = GXGetLibraryState();
    HINSTANCE hInstance = AfxGetInstanceHandle();
    GXRegisterLibraryStrings();
    GXRegisterCursorResources();

    // 1. The factory, the clipboard format, the version flags and the process-wide services.
    char szFormat[64];
    // Embeds the low 32 bits of the instance handle as eight hex digits, so a handle of 0x400000
    // gives "Grid Styles 00400000" and separate modules get separate formats.
    snprintf(szFormat, sizeof(szFormat), "Grid Styles %08x", unsigned(reinterpret_cast<uintptr_t>(hInstance)));
    state.m_strStylesClipboardFormatName = szFormat;
    state.m_nStylesClipboardFormat = RegisterClipboardFormat(szFormat);
    // The old factory is freed only when a different one is passed, so passing the current pointer
    // again keeps it alive; the state then owns pFactory.
    if (state.m_pControlFactory != pFactory) delete state.m_pControlFactory;
    state.m_pControlFactory = pFactory;
    // Every initialisation discards the tab-window interface and all grid listeners, leaving them
    // null.
    delete state.m_pTabWndInterface;
    state.m_pTabWndInterface = nullptr;
    for (auto*& p : state.m_pGridListener) {
        delete p;
        p = nullptr;
    }
    DWORD dwVersion = GetVersion();
    // GetVersion holds the major version in its low byte and the minor version in the next byte,
    // so major 6 and minor 1 give m_nSysVersion 0x601.
    int nMajor = int(dwVersion & 0xFF), nMinor = int((dwVersion >> 8) & 0xFF);
    state.m_nSysVersion = (nMajor << 8) + nMinor;
    // The high bit of the GetVersion result is set on non-NT systems.
    state.m_bNotNT = (dwVersion & 0x80000000u) ? 1 : 0;
    state.m_bNewLook = nMajor >= 4 ? 1 : 0;
    state.m_bOldLook = nMajor < 4 ? 1 : 0;
    state.m_bWin32s = state.m_bNotNT && nMajor < 4 ? 1 : 0;
    if (pFactory) pFactory->InstallSupportFeatures();

    // 2. Texts.
    for (int i = 0; i < gxTextCount; ++i)
        if (!state.m_astrTexts[i].LoadString(kTextIds[i])) state.m_astrTexts[i].Empty();
    for (int i = 0; i < gxLongOpTextCount; ++i)
        if (!state.m_astrLongOpTexts[i].LoadString(kLongOpTextIds[i])) state.m_astrLongOpTexts[i].Empty();

    // 3. The class of the controls' pop-up windows.
    LPCTSTR pszPopup = AfxRegisterWndClass(CS_SAVEBITS);
    // A null class name is stored as an empty string.
    state.m_strPopupClassName = pszPopup ? pszPopup : "";

    // 4. Window classes.
    if (pFactory) pFactory->RegisterWindowClasses(hInstance);
    RegisterCopiedSystemClass(hInstance, "edit", GX_EDITCLASS);
    RegisterCopiedSystemClass(hInstance, "listbox", GX_LISTBOXCLASS);
    RegisterCopiedSystemClass(hInstance, "combobox", GX_COMBOBOXCLASS);
    RegisterPlainClass(hInstance, GX_WNDCLASS, CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_GLOBALCLASS);
    // Same as GX_WNDCLASS except that windows of this class receive no double-click messages.
    RegisterPlainClass(hInstance, GX_NDBLCLKSWNDCLASS, CS_VREDRAW | CS_HREDRAW | CS_GLOBALCLASS);
    RegisterPlainClass(hInstance, GX_MDIFRAMECLASS, CS_DBLCLKS | CS_GLOBALCLASS);

    // 5-7.
    GXGetAppData()->m_sysColors.Refresh();
    RefreshDateTimeSettings();
    state.m_bInitialized = 1;
}

BOOL GetGridPopupActive() { return GXGetLibraryState().m_bPopupActive; }

void SetGridPopupActive(BOOL bActive) { GXGetLibraryState().m_bPopupActive = bActive; }

void SetGridLookDefaults(int nOption1, int nOption2, int nOption3)
{
    // Writes the first three entries of m_nLookOptions.
    int* p = GXGetAppData()->m_nLookOptions;
    p[0] = nOption1;
    p[1] = nOption2;
    p[2] = nOption3;
}

void RefreshDateTimeSettings()
{
    if (CGXAbstractDateTimeImp* p = GXGetLibraryState().m_pDateTimeImp) p->RefreshSettings();
}

CWnd* FindVisibleParentOfClass(CWnd* pWnd, CRuntimeClass* pClass, BOOL bDirectOnly)
{
    if (!pWnd || !pClass) return nullptr;
    CWnd* pParent = pWnd->GetParent();
    // Only the direct parent is tested against pClass.
    if (!pParent || !pParent->IsKindOf(pClass)) return nullptr;
    // When the search is not direct-only, any minimized window anywhere up the ancestor chain,
    // including the parent itself, makes the result null.
    if (!bDirectOnly)
        for (CWnd* p = pWnd->GetParent(); p; p = p->GetParent())
            if (p->IsIconic()) return nullptr;
    return pParent;
}

CWnd* FindRegisteredParent(CWnd* pWnd)
{
    // Classes are tried in list order, and the first match is returned.
    for (CRuntimeClass* pClass : GXGetLibraryState().m_registeredClasses)
        if (CWnd* p = FindVisibleParentOfClass(pWnd, pClass, FALSE)) return p;
    return nullptr;
}

CView* GetActiveViewOfMainFrame()
{
    CWinApp* pApp = AfxGetApp();
    // The result is null when there is no application or when its main window is not a frame.
    auto* pFrame = pApp ? dynamic_cast<CFrameWnd*>(pApp->m_pMainWnd) : nullptr;
    return pFrame ? pFrame->GetActiveView() : nullptr;
}
