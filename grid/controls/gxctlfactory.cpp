/*
 * Maps each grid control id to a new control object and keeps the list of ids that a styles map
 * registers. It also adds the user attributes those controls read, and installs the grid features,
 * support features and window classes the library needs. CreateControl builds the control for one
 * id and creates the windows right away for the rich edit, window combo and date-time controls. It
 * then attaches a text cell tip to the control unless the id is one that draws no text.
 * RegisterControls and GetRegisteredIds read the same id table, so an id added to that table is
 * both registered and reported.
 */
#include "grid/controls/gxctlfactory.h"

#include "grid/features/gxcopymove.h"
#include "grid/features/gxcovered.h"
#include "grid/features/gxspancells.h"
#include "grid/features/gxspanpool.h"

#include "grid/controls/gxcheckbox.h"
#include "grid/controls/gxchklist.h"
#include "grid/controls/gxcombo.h"
#include "grid/controls/gxcombownd.h"
#include "grid/controls/gxcurrency.h"
#include "grid/controls/gxdaobitmap.h"
#include "grid/controls/gxdatetime.h"
#include "grid/controls/gxedit.h"
#include "grid/controls/gxlistbox.h"
#include "grid/controls/gxmaskctl.h"
#include "grid/controls/gxolepreview.h"
#include "grid/controls/gxprogress.h"
#include "grid/controls/gxpushbtn.h"
#include "grid/controls/gxradio.h"
#include "grid/controls/gxrichedit.h"
#include "grid/controls/gxhotspot.h"
#include "grid/controls/gxpassword.h"
#include "grid/controls/gxspin.h"
#include "grid/controls/gxvscredit.h"
#include "grid/controls/gxstatic.h"
#include "grid/controls/gxtabcombo.h"
#include "grid/controls/gxtabcombownd.h"
#include "grid/core/gxctrl.h"
#include "grid/core/gxids.h"
#include "grid/core/gxlibdata.h"
#include "grid/core/gxstate.h"
#include "grid/core/gxformat.h"
#include "grid/core/gxgrid.h"
#include "grid/core/gxserial.h"
#include "grid/core/gxstyle.h"
#include "grid/core/gxstymap.h"
#include "grid/core/gxwnd.h"
#include "grid/features/gxlongopimp.h"
#include "grid/features/gxparamcopy.h"
#include "grid/features/gxprint.h"
#include "grid/features/gxprintdev.h"
#include "grid/features/gxprofile.h"
#include "grid/features/gxserialcompat.h"
#include "grid/widgets/gxtabbeam.h"
#include "grid/widgets/gxtabwnd.h"
#include "platform/base/CString.h"

namespace {

// Every id the factory registers with a styles map, in the order RegisterControls walks them.
// GetRegisteredIds hands out this same array, so adding an id here makes both see it.
const UINT kRegisteredIds[] = {
    GX_IDS_CTRL_EDIT,
    GX_IDS_CTRL_HEADER,
    GX_IDS_CTRL_TEXTFIT,
    GX_IDS_CTRL_COMBOBOX,
    GX_IDS_CTRL_ONEBASED,
    GX_IDS_CTRL_ZEROBASED,
    GX_IDS_CTRL_ONEBASED_EX,
    GX_IDS_CTRL_ZEROBASED_EX,
    GX_IDS_CTRL_CBS_DROPDOWN,
    GX_IDS_CTRL_CBS_DROPDOWNLIST,
    GX_IDS_CTRL_LISTBOX,
    GX_IDS_CTRL_STATIC,
    GX_IDS_CTRL_PUSHBTN,
    GX_IDS_CTRL_RADIOBTN,
    GX_IDS_CTRL_RADIOBTN3D,
    GX_IDS_CTRL_CHECKBOX,
    GX_IDS_CTRL_CHECKBOX3D,
    GX_IDS_CTRL_CHECKBOX_EX,
    GX_IDS_CTRL_CHECKBOX3D_EX,
    GX_IDS_CTRL_RADIOBTN_EX,
    GX_IDS_CTRL_RADIOBTN3D_EX,
    GX_IDS_CTRL_MASKEDIT,
    GX_IDS_CTRL_PROGRESS,
    GX_IDS_CTRL_PASSWORD,
    GX_IDS_CTRL_CBS_TABBED_DROPDOWN,
    GX_IDS_CTRL_CBS_TABBED_DROPDOWNLIST,
    GX_IDS_CTRL_TABBED_COMBOBOX,
    GX_IDS_CTRL_RICHEDIT,
    GX_IDS_CTRL_CHECKLIST_COMBOBOX,
    GX_IDS_CTRL_SPINEDIT,
    GX_IDS_CTRL_HOTSPOT,
    GX_IDS_CTRL_SCROLLEDIT,
    GX_IDS_CTRL_DATETIME,
    GX_IDS_CTRL_DATETIMENOCAL,
    GX_IDS_CTRL_CURRENCY,
    GX_IDS_CTRL_DAOBITMAP,
    GX_IDS_CTRL_OLEPREVIEW,
};

// Controls that draw no text of their own get no text cell tip.
bool TakesTextCellTip(UINT nID)
{
    // Returns false for radio buttons, check boxes, the progress bar, the bitmap cell and the
    // object preview. Every other id gets a tip, including ids the factory has no case for.
    switch (nID) {
    case GX_IDS_CTRL_RADIOBTN:
    case GX_IDS_CTRL_RADIOBTN3D:
    case GX_IDS_CTRL_RADIOBTN_EX:
    case GX_IDS_CTRL_RADIOBTN3D_EX:
    case GX_IDS_CTRL_CHECKBOX:
    case GX_IDS_CTRL_CHECKBOX3D:
    case GX_IDS_CTRL_CHECKBOX_EX:
    case GX_IDS_CTRL_CHECKBOX3D_EX:
    case GX_IDS_CTRL_PROGRESS:
    case GX_IDS_CTRL_DAOBITMAP:
    case GX_IDS_CTRL_OLEPREVIEW: return false;
    default: return true;
    }
}

}  // namespace

// The count comes from the array's own size, so it follows the table without a separate constant.
// The caller gets a pointer into the static table and does not own it.
const UINT* CGXControlFactory::GetRegisteredIds(int& nCount)
{
    nCount = int(sizeof(kRegisteredIds) / sizeof(kRegisteredIds[0]));
    return kRegisteredIds;
}

// Returns a newly allocated control. It returns nullptr only for the object preview when the grid
// is null or is not a record browser.
CGXControl* CGXControlFactory::CreateControl(UINT nID, CGXGridCore* pGrid)
{
    // The object preview belongs to record-browser grids only.
    if (nID == GX_IDS_CTRL_OLEPREVIEW)
        return pGrid && pGrid->IsRecordBrowserGrid() ? new CGXOlePreview(pGrid) : nullptr;
    // Each id gets its own control as the cell controls land; until then the edit cell serves
    // every id that has none, so such cells are still drawn and edited.
    CGXControl* pControl = nullptr;
    // Ids with no case of their own, such as GX_IDS_CTRL_EDIT, fall through to the default and get
    // an edit control built with that id.
    switch (nID) {
    case GX_IDS_CTRL_HEADER: pControl = new CGXHeader(pGrid); break;
    case GX_IDS_CTRL_STATIC: pControl = new CGXStatic(pGrid); break;
    case GX_IDS_CTRL_PASSWORD: pControl = new CGXPasswordControl(pGrid, nID); break;
    case GX_IDS_CTRL_SCROLLEDIT: pControl = new CGXVScrollEdit(pGrid, nID); break;
    case GX_IDS_CTRL_HOTSPOT: pControl = new CGXHotSpotEdit(pGrid, nID); break;
    case GX_IDS_CTRL_SPINEDIT: pControl = new CGXSpinEdit(pGrid, nID); break;
    case GX_IDS_CTRL_PUSHBTN: pControl = new CGXPushbutton(pGrid); break;
    case GX_IDS_CTRL_PROGRESS: pControl = new CGXProgressCtrl(pGrid); break;
    case GX_IDS_CTRL_DAOBITMAP: pControl = new CGXDaoBitmap(pGrid); break;
    case GX_IDS_CTRL_CHECKBOX: pControl = new CGXCheckBox(pGrid, FALSE); break;
    case GX_IDS_CTRL_CHECKBOX3D: pControl = new CGXCheckBox(pGrid, TRUE); break;
    case GX_IDS_CTRL_CHECKBOX_EX: pControl = new CGXCheckBoxEx(pGrid, FALSE); break;
    case GX_IDS_CTRL_CHECKBOX3D_EX: pControl = new CGXCheckBoxEx(pGrid, TRUE); break;
    case GX_IDS_CTRL_RADIOBTN: pControl = new CGXRadioButton(pGrid, FALSE); break;
    case GX_IDS_CTRL_RADIOBTN3D: pControl = new CGXRadioButton(pGrid, TRUE); break;
    case GX_IDS_CTRL_RADIOBTN_EX: pControl = new CGXRadioButtonEx(pGrid, FALSE); break;
    case GX_IDS_CTRL_RADIOBTN3D_EX: pControl = new CGXRadioButtonEx(pGrid, TRUE); break;
    case GX_IDS_CTRL_RICHEDIT: {
        auto* pRich = new CGXRichEditCtrl(pGrid, nID);
        pRich->CreateControl(ES_MULTILINE, nID);  // again on first use when the grid has no window yet
        pControl = pRich;
        break;
    }
    case GX_IDS_CTRL_LISTBOX: pControl = new CGXListBox(pGrid, nID); break;
    case GX_IDS_CTRL_CBS_DROPDOWN:
    case GX_IDS_CTRL_CBS_DROPDOWNLIST: {
        // The window again on first use when the grid has no window yet.
        auto* pCombo = new CGXComboBoxWnd(pGrid);
        // The drop-down and drop-down-list ids share one control class and differ only in the
        // style passed to CreateControl.
        pCombo->CreateControl(nID == GX_IDS_CTRL_CBS_DROPDOWN ? 0x200042 : 0x200003, nID);
        // Both settings are set here explicitly, to the same values the class declares as
        // defaults.
        pCombo->m_bUseChoiceList = TRUE;
        pCombo->m_bKeepArrowKeys = FALSE;
        pControl = pCombo;
        break;
    }
    // The plain combo ids all build CGXComboBox and differ only in the flag. For example,
    // ZEROBASED_EX is GXCOMBO_ZEROBASED with GXCOMBO_DISPLAYCHOICE added.
    case GX_IDS_CTRL_COMBOBOX: pControl = new CGXComboBox(pGrid, nID, nID, GXCOMBO_NOTEXTFIT); break;
    case GX_IDS_CTRL_TEXTFIT: pControl = new CGXComboBox(pGrid, nID, nID, GXCOMBO_TEXTFIT); break;
    case GX_IDS_CTRL_ZEROBASED: pControl = new CGXComboBox(pGrid, nID, nID, GXCOMBO_ZEROBASED); break;
    case GX_IDS_CTRL_ONEBASED: pControl = new CGXComboBox(pGrid, nID, nID, GXCOMBO_ONEBASED); break;
    case GX_IDS_CTRL_ZEROBASED_EX:
        pControl = new CGXComboBox(pGrid, nID, nID, GXCOMBO_ZEROBASED | GXCOMBO_DISPLAYCHOICE);
        break;
    case GX_IDS_CTRL_ONEBASED_EX:
        pControl = new CGXComboBox(pGrid, nID, nID, GXCOMBO_ONEBASED | GXCOMBO_DISPLAYCHOICE);
        break;
    case GX_IDS_CTRL_CBS_TABBED_DROPDOWN:
    case GX_IDS_CTRL_CBS_TABBED_DROPDOWNLIST: {
        // Win32s had no owner-drawn combo boxes worth the name: the grid's own tabbed combo.
        if (GXGetLibraryState().m_bWin32s) {
            // The fallback is built with the tabbed-combobox id instead of the id asked for, so
            // both tabbed window ids become the same grid-drawn control.
            pControl = new CGXTabbedComboBox(pGrid, GX_IDS_CTRL_TABBED_COMBOBOX, GX_IDS_CTRL_TABBED_COMBOBOX,
                                             GXCOMBO_NOTEXTFIT);
            break;
        }
        auto* pTabbed = new CGXTabbedComboBoxWnd(pGrid);
        const BOOL bList = nID == GX_IDS_CTRL_CBS_TABBED_DROPDOWNLIST;
        pTabbed->CreateControl(bList ? 3 : 2, nID);
        // Only the list variant sets m_bDropOnClick here. The drop-down variant keeps whatever the
        // class sets.
        if (bList) pTabbed->m_bDropOnClick = TRUE;
        pControl = pTabbed;
        break;
    }
    case GX_IDS_CTRL_TABBED_COMBOBOX: pControl = new CGXTabbedComboBox(pGrid, nID, nID, GXCOMBO_NOTEXTFIT); break;
    // The checklist combo is built with 0 for both ids rather than with nID.
    case GX_IDS_CTRL_CHECKLIST_COMBOBOX: pControl = new CGXCheckListComboBox(pGrid, 0, 0, GXCOMBO_NOTEXTFIT); break;
    case GX_IDS_CTRL_MASKEDIT: pControl = new CGXMaskControl(pGrid, nID); break;
    case GX_IDS_CTRL_CURRENCY: pControl = new CGXCurrencyEdit(pGrid, nID); break;
    case GX_IDS_CTRL_DATETIME:
    case GX_IDS_CTRL_DATETIMENOCAL: {
        // The plain date-time id and the no-calendar id differ only in the third constructor
        // argument.
        auto* pDate = new CGXDateTimeCtrl(pGrid, nID, nID == GX_IDS_CTRL_DATETIME ? 3 : 2);
        pDate->CreateControl(WS_CHILD, CRect(0, 0, 0, 0));  // again on first use when the grid has no window yet
        pControl = pDate;
        break;
    }
    default: pControl = new CGXEditControl(pGrid, nID); break;
    }
    // The tip provider is created for this control alone. An id listed in TakesTextCellTip gets
    // none.
    if (TakesTextCellTip(nID)) pControl->SetCellTipProvider(new CGXCellTipStatic(pControl));
    return pControl;
}

void CGXControlFactory::RegisterControls(CGXStylesMap* pStylesMap)
{
    // A null map is ignored. Otherwise each id in the table is registered, in table order.
    if (!pStylesMap) return;
    for (UINT nID : kRegisteredIds) pStylesMap->RegisterControl(nID);
}

void CGXControlFactory::RegisterUserAttributes(CGXStylesMap* pStylesMap)
{
    // A null map is ignored. Otherwise the control classes add their own attributes first,
    // followed by two attributes defined here.
    if (!pStylesMap) return;
    CGXControl::AddValidationAttributes(pStylesMap);
    CGXControl::AddValidationAttributes(pStylesMap);
    CGXSpinEdit::AddUserAttributes(pStylesMap);
    CGXCheckBox::AddUserAttributes(pStylesMap);
    CGXRadioButtonEx::AddUserAttributes(pStylesMap);
    CGXProgressCtrl::AddUserAttributes(pStylesMap);
    CGXTabbedComboBox::AddUserAttributes(pStylesMap);
    CGXTabbedComboBoxWnd::AddUserAttributes(pStylesMap);
    CGXMaskControl::AddUserAttributes(pStylesMap);
    CGXCurrencyEdit::AddUserAttributes(pStylesMap);
    CGXDateTimeCtrl::AddUserAttributes(pStylesMap);

    CGXStyle tooltipStyle;
    // The tooltip attribute's style wraps and sizes itself, so long tip text grows the cell
    // instead of being cut off.
    tooltipStyle.SetWrapText(TRUE).SetAutoSize(TRUE);
    pStylesMap->AddUserAttribute(GX_IDS_UA_TOOLTIPTEXT, &tooltipStyle);

    CString strChoices;
    strChoices.LoadString(GX_IDS_ELLIPSIS_CHOICES);
    CGXStyle ellipsisStyle;
    // The ellipsis attribute is edited through the drop-down-list control, so its value is picked
    // from the choices loaded from resources.
    ellipsisStyle.SetControl(WORD(GX_IDS_CTRL_CBS_DROPDOWNLIST)).SetChoiceList(strChoices);
    pStylesMap->AddUserAttribute(GX_IDS_UA_ELLIPSISTYPE, &ellipsisStyle);
}

// Each call installs one feature into this grid, in a fixed order. Features that take no grid are
// installed by InstallSupportFeatures.
void CGXControlFactory::InstallGridFeatures(CGXGridCore* pGrid)
{
    // In the standard order; the features still to come take their places between these.
    pGrid->InstallUpdateHintImp();
    pGrid->InstallCoveredCellsImp();
    GXInstallFloatCellsImp(pGrid);
    GXInstallMergeCellsImp(pGrid);
    GXInstallOldDrawingImp(pGrid);
    pGrid->InstallCommandFactory();
    pGrid->InstallOptimizedUpdateImp();
    pGrid->InstallSortImp();
    pGrid->InstallHideCellsImp();
    pGrid->InstallFindReplaceImp();
    pGrid->InstallUserResizeCellsImp();
    pGrid->InstallUserSelectRangeImp();
    pGrid->InstallUserDragSelectRangeImp();
    pGrid->InstallMarkEditHeaderImp();
    pGrid->InstallFreezeMenuHelperImp();
    pGrid->InstallExcelLikeFillImp();
    pGrid->InstallDirectCopyMoveCellsImp();
    pGrid->InstallTextDataExchangeImp();
    pGrid->InstallStyleDataExchangeImp();
    pGrid->InstallCutPasteImp();
    pGrid->InstallClearCellsImp();
    pGrid->InstallPrintImp();
    // Sizing to fit brings the cell-size feature, so text cells measure in every grid.
    pGrid->InstallResizeToFitImp();
    pGrid->InstallAutoScrollPlugin();
}

// Installs implementations that take no grid argument. These cover serialization, profiles,
// parameter copying, printing devices, headers and footers, rotated text, number and date
// formatting, long operations, and the covered, span and delayed-range pools.
void CGXControlFactory::InstallSupportFeatures()
{
    GXInstallStyleSerializeImp();
    GXInstallDocSerializeImp();
    GXInstallSerializeGW5CompatibleImp();
    GXInstallProfileImp();
    GXInstallParamCopyOperatorImp();
    GXInstallStyleCompareSubsetImp();
    GXInstallPrintDeviceImp();
    GXInstallHeaderFooterImp();
    CGXDrawRotatedTextImp::ImplementDrawRotatedText();
    CGXNumberFormattingImp::ImplementNumberFormatting();
    CGXOleDateTimeImp::ImplementDateTime();
    // Finds the date-time slot taken by the OLE variant and installs nothing.
    CGXNoOleDateTimeImp::ImplementNoOleDateTime();
    GXInstallLongOperationImp();
    GXInstallCoveredCellPoolImp();
    GXInstallSpanCellPoolImp();
    GXInstallDelayedRangePoolImp();
    GXInstallDataCopyMoveCellsImp();
}

// Registers the window classes that dialog templates name, namely the grid, tab beam and tab
// window. It also registers the clipboard formats of the rich edit and mask controls.
void CGXControlFactory::RegisterWindowClasses(HINSTANCE hInstance)
{
    // Grid controls, tab strips and tab windows in dialog templates.
    GXRegisterGridWndClass(hInstance);
    CGXRichEditCtrl::RegisterRtfClipboardFormat();
    CGXMaskControl::RegisterClipboardFormat();
    GXRegisterTabBeamClass(hInstance);
    GXRegisterTabWndClass(hInstance);
}

// Removes the three window classes that RegisterWindowClasses registered. The clipboard formats
// are not touched here.
void CGXControlFactory::UnregisterWindowClasses(HINSTANCE hInstance)
{
    GXUnregisterGridWndClass(hInstance);
    GXUnregisterTabBeamClass(hInstance);
    GXUnregisterTabWndClass(hInstance);
}

// Passes a newly allocated factory to InitGridLibrary.
void InitGridLibraryWithFactory() { InitGridLibrary(new CGXControlFactory); }
