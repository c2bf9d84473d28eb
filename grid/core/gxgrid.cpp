// The grid object: construction, initialisation over a parameter object, destruction, and the
// links to the window, the document and the library.

#include "grid/core/gxgrid.h"

#include <cassert>

#include "grid/core/gxctrl.h"
#include "grid/core/gxfactory.h"
#include "grid/core/gxlibdata.h"
#include "grid/core/gxstate.h"
#include "platform/base/exceptions.h"
#include "platform/gdi/gdiobj.h"
#include "platform/sys/system.h"
#include "platform/ui/document.h"
#include "platform/ui/view.h"
#include "platform/ui/winapp.h"
#include "platform/win/win.h"

// The library data pointer and the window links come from the arguments. Every other member keeps
// its default until Initialize runs.
CGXGridCore::CGXGridCore(CWnd* pGridWnd, CDocument* pDocument, BOOL bIsViewContext)
    : m_pAppData(GXGetAppData()), m_pGridWnd(pGridWnd), m_pDocument(pDocument), m_bIsViewContext(bIsViewContext)
{
    // The border and frame sizes are read once, here, and replace the member defaults of 1 and 4
    // pixels.
    m_cyBorder = GetSystemMetrics(SM_CYBORDER);
    m_cxBorder = GetSystemMetrics(SM_CXBORDER);
    m_cyFrame = GetSystemMetrics(SM_CYFRAME);
    m_cxFrame = GetSystemMetrics(SM_CXFRAME);
    // This stays CGXStyle until Initialize takes the runtime class of the value scratch style.
    m_pStyleClass = RUNTIME_CLASS(CGXStyle);
    // When the library state holds a control factory, it installs its grid features into the new
    // grid.
    if (!m_bInitDone)
        if (CGXAbstractControlFactory* pFactory = GXGetLibraryState().m_pControlFactory)
            pFactory->InstallGridFeatures(this);
}

// The find-replace state drops the grid first, so the shared dialog no longer targets it. Controls
// go next, before the caches and the parameter object they may still query.
CGXGridCore::~CGXGridCore()
{
    GridFindReplaceState::Get().OnGridDestroyed(this);
    DeleteControls();
    FreeGdiCache();
    FreeFontCache();
    m_brushCache.clear();
    m_penCache.clear();
    // A borrowed parameter object is only forgotten; only an owned one is deleted.
    if (m_bOwnParam) delete m_pParam;
    m_pParam = nullptr;
    m_pParamClass = nullptr;
    m_pStyleScratch1.reset();
    m_pStyleScratch2.reset();
    m_pStyleValue.reset();
    m_pCurrentCellStyle.reset();
    // The free list holds raw pointers that the grid owns, so each is deleted by hand.
    for (CGXStyle* p : m_freeStyles) delete p;
    m_freeStyles.clear();
    // Each entry came from AddImpToDeleteList, which pushes to the front, so the newest object is
    // deleted first.
    for (auto& del : m_deleteList) del();
    m_deleteList.clear();
    m_plugins.clear();
    GXGetLibraryState().UnregisterGrid(this);
}

// Only the links are replaced; nothing is registered, recomputed or redrawn.
void CGXGridCore::SetGridWnd(CWnd* pWnd, CDocument* pDocument, BOOL bIsViewContext)
{
    m_pGridWnd = pWnd;
    m_pDocument = pDocument;
    m_bIsViewContext = bIsViewContext;
}

// IsLaterSplitterRow and IsLaterSplitterCol read the two first flags to decide whether this pane
// shares its headers.
void CGXGridCore::SetSplitterPane(CWnd* pSplitterWnd, int nRow, int nCol, BOOL bFirstRow, BOOL bFirstCol)
{
    m_pSplitterWnd = pSplitterWnd;
    m_nSplitterRow = nRow;
    m_nSplitterCol = nCol;
    m_bFirstSplitterRow = bFirstRow;
    m_bFirstSplitterCol = bFirstCol;
}

void CGXGridCore::DeleteControls()
{
    // A control's destructor may still ask the grid about its cell; forget each before deleting.
    m_pCurrentCellControl = nullptr;
    m_pLastControl = nullptr;
    m_nLastControlId = 0;
    m_pDefaultControl = nullptr;
    // The map is moved to a local first, so a control destructor that looks up the registry finds
    // it empty. The clear then leaves the moved-from map in a defined state.
    auto controls = std::move(m_controls);
    m_controls.clear();
    for (auto& [id, p] : controls) delete p;
}

// AttachParam calls this before it swaps parameter objects. Zero font units are measured again on
// next use.
void CGXGridCore::DetachParamCaches()
{
    // Everything below points into the parameter object held so far.
    FreeGdiCache();
    FreeFontCache();
    ResetCurrentCellStyle();
    m_pStyleStandard = m_pStyleRowHeader = m_pStyleColHeader = nullptr;
    m_nVertFontUnit = m_nHorzFontUnit = 0;
    ResetSizeCaches();
    GXGetLibraryState().UnregisterGrid(this);
}

// Re-attaching the held object changes ownership only. Otherwise the old object's caches are
// dropped, and the old object is deleted if owned.
void CGXGridCore::AttachParam(CGXGridParam* pParam, BOOL bOwn)
{
    if (pParam && pParam == m_pParam) {
        // Re-attaching the object held only changes who owns it.
        m_bOwnParam = bOwn;
        return;
    }
    if (!pParam) pParam = new CGXGridParam;
    if (m_pParam) DetachParamCaches();
    if (m_bOwnParam) delete m_pParam;
    m_pParam = pParam;
    // The class is kept once here because ParamIsKindOf asks about it for every cell.
    m_pParamClass = pParam->GetRuntimeClass();
    m_bOwnParam = bOwn;
    // Before initialisation nothing is registered here; Initialize registers each part itself.
    if (m_bInitDone) {
        CGXGridLibraryState& state = GXGetLibraryState();
        state.RegisterGridOfData(m_pParam, this);
        state.RegisterGridOfData(m_pParam->GetProperties(), this);
        state.RegisterGridOfData(m_pParam->GetStylesMap(), this);
        state.RegisterGridOfData(m_pParam->GetData(), this);
    }
}

// Throws CNotSupportedException when the grid window class is not registered for the instance.
// Scratch styles, parameter object, properties, styles map and data store are created only when
// absent, so what a caller set beforehand is kept.
void CGXGridCore::Initialize()
{
    WNDCLASS wc{};
    if (!GetClassInfo(AfxGetInstanceHandle(), GX_WNDCLASS, &wc))
        AfxThrowNotSupportedException();  // the grid library was not initialised

    CGXGridLibraryState& state = GXGetLibraryState();
    state.m_bPopupActive = FALSE;
    for (CGXPluginComponent* p : m_plugins) p->PlugIn(m_pGridWnd);

    if (!m_pStyleScratch1) m_pStyleScratch1.reset(NewScratchStyle());
    if (!m_pStyleScratch2) m_pStyleScratch2.reset(NewScratchStyle());
    if (!m_pStyleValue) m_pStyleValue.reset(NewScratchStyle());
    // The styles map built below uses this same class, so its styles match the scratch styles.
    m_pStyleClass = m_pStyleValue->GetRuntimeClass();

    // m_bInitDone is still FALSE, so AttachParam registers nothing; the next line registers the
    // object.
    if (!m_pParam) AttachParam(new CGXGridParam, TRUE);
    state.RegisterGridOfData(m_pParam, this);
    FreeGdiCache();

    if (!m_pParam->GetProperties()) {
        auto* pProps = new CGXProperties;
        pProps->AddDefaultUserProperties();
        // Stored settings are read over the defaults only when the application has a profile
        // implementation.
        if (m_pAppData->m_pProfileImp) pProps->ReadProfile();
        m_pParam->SetProperties(pProps, TRUE);
        state.RegisterGridOfData(pProps, this);
    }
    if (!m_pParam->GetStylesMap()) {
        auto* pMap = new CGXStylesMap(const_cast<CRuntimeClass*>(m_pStyleClass));
        pMap->CreateStandardStyles();
        if (m_pAppData->m_pProfileImp) pMap->ReadProfile();
        m_pParam->SetStylesMap(pMap, TRUE);
        state.RegisterGridOfData(pMap, this);
    }

    // The base-style pointers must point into the new map before the Standard style's control (or
    // the default control, id 0) is fetched.
    RefreshBaseStylePointers();
    if (m_pStyleStandard)
        GetRegisteredControl(m_pStyleStandard->GetIncludeControl() ? m_pStyleStandard->GetControl() : WORD(0));

    if (!m_pParam->GetData()) {
        CObject* pObject = m_pDataClass ? m_pDataClass->CreateObject() : nullptr;
        auto* pData = dynamic_cast<CGXData*>(pObject);
        // A class that yields no object, or an object that is not a CGXData, falls back to a plain
        // store. Deleting a null object does nothing.
        if (!pData) {
            delete pObject;
            pData = new CGXData;
        }
        m_pParam->SetData(pData, TRUE);
        // Registered first: the store's initialisation may look up its grid.
        state.RegisterGridOfData(pData, this);
        pData->InitParam(m_pParam);
    }

    m_pParam->SetInitialized(TRUE);
    // The zoom comes from the print zoom; 0 or a negative value gives 100.
    m_nZoom = int(m_pParam->GetProperties()->m_nZoomPrint);
    if (m_nZoom <= 0) m_nZoom = 100;
    m_bInitDone = TRUE;

    // With 2 frozen rows and top row 1, the top row becomes 3.
    m_nTopRow = std::max(m_nTopRow, FrozenRows() + 1);
    m_nLeftCol = std::max(m_nLeftCol, FrozenCols() + 1);

    // In a tab, the sheet's name is its tab's label.
    if (state.m_pTabWndInterface) {
        CString sName = m_pParam->GetGridName();
        state.m_pTabWndInterface->TabNameOfWnd(m_pGridWnd, sName, FALSE);
        m_pParam->SetGridName(sName);
    }

    ROWCOL nRow = 0, nCol = 0;
    // The remembered cell is restored only when it still lies within the current row and column
    // counts.
    if (m_pParam->GetRememberedCell(nRow, nCol) && nRow <= RowCount() && nCol <= ColCount())
        PlaceCurrentCell(nRow, nCol, 0);

    // FALSE for bOnlyIfDimChanged makes the bars be recomputed even if the dimensions look
    // unchanged.
    UpdateScrollBars(TRUE, FALSE);
}

void CGXGridCore::SetPrinting(BOOL bPrint, BOOL bClientToRect)
{
    // On entering print mode, an active control is deactivated with its text stored.
    if (bPrint && !m_bPrinting) {
        if (IsCurrentCellControlActive()) DeactivateCurrentCell(TRUE);
    }
    m_bPrinting = bPrint;
    if (bPrint) {
        if (bClientToRect && m_pGridWnd) {
            CRect rc;
            m_pGridWnd->GetClientRect(&rc);
            SetPrintPageRect(rc);
        }
        // Each print starts at the first row and column past the frozen ones.
        m_nPrintTopRow = FrozenRows() + 1;
        m_nPrintLeftCol = FrozenCols() + 1;
    }
    // Print and screen units differ, so the font units and sizes are measured again either way.
    m_nVertFontUnit = m_nHorzFontUnit = 0;
    ResetSizeCaches();
}

void CGXGridCore::SetDocumentModified(BOOL bModified)
{
    // This does nothing until hints are enabled (off by default) and a document is linked.
    if (m_bHintsEnabled && m_pDocument) m_pDocument->SetModifiedFlag(bModified);
}

void CGXGridCore::UpdateAllViewsOfDocument(CWnd* pSender, LPARAM lHint, CObject* pHint)
{
    // A sender that is not a CView casts to null, and UpdateAllViews then updates every view.
    if (m_bHintsEnabled && m_pDocument) m_pDocument->UpdateAllViews(dynamic_cast<CView*>(pSender), lHint, pHint);
}

BOOL CGXGridCore::SendHint(CObject* pHint)
{
    // Returns FALSE without the hint feature or without a hint; otherwise TRUE, whatever the
    // feature does.
    if (!m_pUpdateHintImp || !pHint) return FALSE;
    m_pUpdateHintImp->SendHintObject(this, pHint);
    return TRUE;
}

BOOL CGXGridCore::ProcessHint(CObject* pHint)
{
    return m_pUpdateHintImp && pHint ? m_pUpdateHintImp->ProcessHint(this, pHint) : FALSE;
}

CRect CGXGridCore::GetDrawingArea() const
{
    CRect rect;
    // Precedence: the print page, then the override, then the client rectangle of a live window.
    if (m_bPrinting)
        rect = m_rectPage;
    else if (m_bDrawingAreaOverride)
        rect = m_rectDrawingArea;
    else if (m_pGridWnd && m_pGridWnd->GetSafeHwnd())
        m_pGridWnd->GetClientRect(&rect);
    // An inverted rectangle such as (10, 0, 5, 20) becomes empty.
    if (rect.right < rect.left || rect.bottom < rect.top) rect.SetRectEmpty();
    return rect;
}

void CGXGridCore::SetDrawingAreaOverride(const CRect* pRect)
{
    m_bDrawingAreaOverride = pRect != nullptr;
    if (pRect) m_rectDrawingArea = *pRect;
    // Which rows and columns show depends on the area, so the size caches are reset.
    ResetSizeCaches();
}

BOOL CGXGridCore::GetTrackingState(int& nMode, ROWCOL& nRowCol) const
{
    nMode = m_nTrackingMode;
    // An odd tracking mode reports the tracked row, an even one the column; mode 1 gives
    // m_nTrackRow.
    nRowCol = (m_nTrackingMode & 1) ? m_nTrackRow : m_nTrackCol;
    return m_bTracking;
}

CWnd* CGXGridCore::FindRegisteredParent() const { return ::FindRegisteredParent(m_pGridWnd); }

void CGXGridCore::AddPlugin(CGXPluginComponent* pPlugin)
{
    // A null plug-in is ignored. Initialize is the only call site here of PlugIn, so it reaches
    // only plug-ins added before it runs.
    if (pPlugin) m_plugins.push_back(pPlugin);
}

void CGXGridCore::SetExcelLikeFillImp(CGXGridExcelLikeFillImp* p, BOOL bOwn)
{
    // An owned object is deleted unless it is the pointer being installed. Passing the same
    // pointer with bOwn FALSE only gives up ownership.
    if (m_bOwnExcelLikeFillImp && m_pExcelLikeFillImp != p) delete m_pExcelLikeFillImp;
    m_pExcelLikeFillImp = p;
    m_bOwnExcelLikeFillImp = bOwn;
}

BOOL CGXGridCore::ResizeRowHeightsToFit(const CGXCellRange& range, UINT flags, UINT nFlags2)
{
    // Returns FALSE without the feature. The feature takes nFlags2 before flags.
    return m_pResizeToFitImp ? m_pResizeToFitImp->ResizeRowHeightsToFit(this, range, nFlags2, flags) : FALSE;
}

BOOL CGXGridCore::ResizeColWidthsToFit(const CGXCellRange& range, UINT flags, UINT nFlags2)
{
    return m_pResizeToFitImp ? m_pResizeToFitImp->ResizeColWidthsToFit(this, range, nFlags2, flags) : FALSE;
}
