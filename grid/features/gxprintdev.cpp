/*
 * Turns the DEVNAMES and DEVMODE bytes a CGXPrintDevice holds into the other forms printing needs.
 * Each reading method first pulls both blocks into vectors through dev.GetDeviceData, then
 * converts them: new[] arrays for GetDeviceData, global memory blocks for CreateHandleCopies, or a
 * device context for CreatePrinterDC. ApplyToApp and PrintSetup work through CreateHandleCopies.
 * PrintSetup also stores the dialog's choice back into the device. GXInstallPrintDeviceImp
 * registers one static instance in the library data.
 */
#include "grid/features/gxprintdev.h"

#include <cstring>
#include <vector>

#include "grid/core/gxprop.h"
#include "platform/gdi/devblocks.h"
#include "platform/sys/globalmem.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/winapp.h"

void CGXPrintDeviceImp::CreateDeviceHandles(CGXPrintDevice& dev, const BYTE* pNames, DWORD nNames, const BYTE* pMode,
                                            DWORD nMode)
{
    dev.CreateDeviceHandles(pNames, nNames, pMode, nMode);
}

void CGXPrintDeviceImp::FreeDeviceHandles(CGXPrintDevice& dev) { dev.FreeDeviceHandles(); }

void CGXPrintDeviceImp::GetDeviceData(const CGXPrintDevice& dev, BYTE*& pNames, DWORD& nNames, BYTE*& pMode,
                                      DWORD& nMode)
{
    // The caller owns both arrays and must free them with delete[]; an empty block comes back as a
    // null pointer with length zero.
    std::vector<BYTE> names, mode;
    dev.GetDeviceData(names, mode);
    auto copy = [](const std::vector<BYTE>& v, BYTE*& p, DWORD& n) {
        n = DWORD(v.size());
        p = v.empty() ? nullptr : new BYTE[v.size()];
        if (p) std::memcpy(p, v.data(), v.size());
    };
    copy(names, pNames, nNames);
    copy(mode, pMode, nMode);
}

HDC CGXPrintDeviceImp::CreatePrinterDC(const CGXPrintDevice& dev)
{
    std::vector<BYTE> names, mode;
    dev.GetDeviceData(names, mode);
    // Without a DEVNAMES block there is no printer to open, so no DC is made; an empty DEVMODE
    // block is passed on with size zero.
    if (names.empty()) return nullptr;
    return PvCreateDCFromDevBlocks(names.data(), names.size(), mode.data(), mode.size());
}

BOOL CGXPrintDeviceImp::CreateHandleCopies(const CGXPrintDevice& dev, HGLOBAL& hNames, HGLOBAL& hMode)
{
    // Both handles are cleared first, so a FALSE return, when the device has no names block,
    // leaves nothing for the caller to free.
    hNames = hMode = nullptr;
    std::vector<BYTE> names, mode;
    dev.GetDeviceData(names, mode);
    if (names.empty()) return FALSE;
    hNames = PvGlobalCopy(names.data(), names.size());
    // An empty DEVMODE block is not an error: hMode stays null and the call still returns TRUE.
    hMode = mode.empty() ? nullptr : PvGlobalCopy(mode.data(), mode.size());
    // If either copy fails, the other block is freed before the memory exception is thrown, so no
    // global memory leaks.
    if (!hNames || (!mode.empty() && !hMode)) {
        if (hNames) GlobalFree(hNames);
        if (hMode) GlobalFree(hMode);
        hNames = hMode = nullptr;
        AfxThrowMemoryException();
    }
    return TRUE;
}

void CGXPrintDeviceImp::ApplyToApp(const CGXPrintDevice& dev)
{
    CWinApp* app = AfxGetApp();
    if (!app) return;
    // The application's old blocks are freed before they are replaced; a device with no names
    // block leaves the application with no printer set-up.
    if (app->m_hDevNames) GlobalFree(app->m_hDevNames);
    if (app->m_hDevMode) GlobalFree(app->m_hDevMode);
    app->m_hDevNames = app->m_hDevMode = nullptr;
    CreateHandleCopies(dev, app->m_hDevNames, app->m_hDevMode);
}

BOOL CGXPrintDeviceImp::PrintSetup(CGXPrintDevice& dev)
{
    CPrintDialog dlg(TRUE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE | PD_NOSELECTION);
    HGLOBAL hNames = nullptr, hMode = nullptr;
    // Gives the dialog copies of the device's blocks so it opens on that printer; with no device
    // both stay null and the dialog uses its default.
    CreateHandleCopies(dev, hNames, hMode);
    dlg.m_pd.hDevNames = hNames;
    dlg.m_pd.hDevMode = hMode;
    const INT_PTR result = dlg.DoModal();
    if (result == IDOK) {
        std::vector<BYTE> names = PvGlobalBytes(dlg.m_pd.hDevNames), mode = PvGlobalBytes(dlg.m_pd.hDevMode);
        // The DEVMODE is edited only when the block holds a whole structure; a shorter block is
        // stored as it came. memcpy avoids reading a misaligned DEVMODE from the byte buffer.
        if (mode.size() >= sizeof(DEVMODE)) {
            // TrueType fonts print as graphics.
            DEVMODE dm;
            std::memcpy(&dm, mode.data(), sizeof(dm));
            dm.dmTTOption = DMTT_BITMAP;
            dm.dmFields |= DM_TTOPTION;
            std::memcpy(mode.data(), &dm, sizeof(dm));
        }
        dev.CreateDeviceHandles(names.data(), DWORD(names.size()), mode.data(), DWORD(mode.size()));
    }
    // On OK the dialog replaced (and freed) the blocks handed in; else they are still ours.
    if (result != IDOK) {
        if (hNames) GlobalFree(hNames);
        if (hMode) GlobalFree(hMode);
        dlg.m_pd.hDevNames = dlg.m_pd.hDevMode = nullptr;
    }
    return result == IDOK;
}

BOOL CGXPrintDeviceImp::TakeDefaultPrinter(CGXPrintDevice& dev)
{
    CPrintDialog dlg(TRUE, PD_RETURNDEFAULT);
    // FALSE when there is no default printer; otherwise the result says whether the device now
    // holds one.
    if (!dlg.GetDefaults() || !dlg.m_pd.hDevNames) return FALSE;
    dev.CopyDeviceHandles(dlg.m_pd.hDevNames, dlg.m_pd.hDevMode);
    return dev.HasDevice();
}

void GXInstallPrintDeviceImp()
{
    CGXLibraryData* d = GXGetAppData();
    if (!d->m_pPrintDeviceImp) {
        // A function-local static lives until the program ends, so the pointer stored in the
        // library data stays valid.
        static CGXPrintDeviceImp s_imp;
        d->m_pPrintDeviceImp = &s_imp;
    }
}
