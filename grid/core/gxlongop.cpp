/*
 * Tracks nested long operations through one process-wide state object. Constructing a
 * CGXLongOperation hands it to the installed implementation's Start, or bumps a depth counter when
 * none is installed; the destructor undoes this through End or a decrement. Status text, message
 * pumping and abort queries go to the implementation when there is one and do nothing otherwise.
 * The percent-done display belongs to one nesting level, and claims, updates and releases are
 * refused for a caller below an outer owner.
 */
#include "grid/core/gxlongop.h"

#include <algorithm>

CGXLongOperationState& GXGetLongOperationState()
{
    // A function-local static, built on the first call and shared by every operation after that.
    static CGXLongOperationState state;
    return state;
}

CGXLongOperation::CGXLongOperation()
{
    CGXLongOperationState& st = GXGetLongOperationState();
    if (st.m_pImp)
        st.m_pImp->Start(this);
    else
        ++st.m_nDepth;
}

CGXLongOperation::~CGXLongOperation()
{
    CGXLongOperationState& st = GXGetLongOperationState();
    if (st.m_pImp)
        st.m_pImp->End(this);
    else if (st.m_nDepth > 0)
        --st.m_nDepth;
}

void CGXLongOperation::FreeLevelText()
{
    if (CGXAbstractLongOperationImp* p = GXGetLongOperationState().m_pImp) p->FreeLevelText(this);
}

void CGXLongOperation::SetStatusText(LPCTSTR pszText, BOOL bCopy)
{
    if (CGXAbstractLongOperationImp* p = GXGetLongOperationState().m_pImp) p->SetStatusText(this, pszText, bCopy);
}

BOOL CGXLongOperation::ProcessMessages()
{
    CGXAbstractLongOperationImp* p = GXGetLongOperationState().m_pImp;
    // With no implementation installed, this reports FALSE.
    return p ? p->ProcessMessages(this) : FALSE;
}

BOOL CGXLongOperation::ProcessMessagesQueryAbort(BOOL& bAbort)
{
    // Cleared before the call, so bAbort reads FALSE even when no implementation is installed.
    bAbort = FALSE;
    CGXAbstractLongOperationImp* p = GXGetLongOperationState().m_pImp;
    return p ? p->ProcessMessagesQueryAbort(this, bAbort) : FALSE;
}

void CGXLongOperation::PumpMessages()
{
    if (CGXAbstractLongOperationImp* p = GXGetLongOperationState().m_pImp) p->PumpMessages(this);
}

namespace {
// A caller at depth d speaks for level d - 1; an outer owner keeps the display.
bool MayOwnPercent(const CGXLongOperationState& st)
{
    // Example: at depth 3 the level is 2. Owner -1 (none) or an owner of 2 or deeper allows the
    // call, while owner 1 refuses it.
    const int level = st.m_nDepth - 1;
    return st.m_nPercentOwner == -1 || st.m_nPercentOwner >= level;
}
}  // namespace

void CGXLongOperation::ClaimPercent()
{
    CGXLongOperationState& st = GXGetLongOperationState();
    if (MayOwnPercent(st)) st.m_nPercentOwner = st.m_nDepth - 1;
}

void CGXLongOperation::SetPercentDone(int nPercent)
{
    CGXLongOperationState& st = GXGetLongOperationState();
    // Values above 100 are capped at 100; negative values pass through unchanged.
    if (MayOwnPercent(st)) st.m_nPercent = std::min(nPercent, 100);
}

void CGXLongOperation::ReleasePercent()
{
    CGXLongOperationState& st = GXGetLongOperationState();
    if (MayOwnPercent(st)) {
        // -1 in both fields means nothing is shown and no level owns the display.
        st.m_nPercent = -1;
        st.m_nPercentOwner = -1;
    }
}
