/*
 * Drives the feedback of long operations. Nested Start and End calls push and pop levels, and each
 * level has a status text that it either shares by pointer or owns as a copy; that text is
 * published into the shared long-operation state. Once the first or a later wait has passed, each
 * call to ProcessMessages or ProcessMessagesQueryAbort sends the text, with a percentage or a
 * turning mark, to the frame's status window and then pumps the message queue. While pumping,
 * input is dropped and Esc or Cancel sets the cancel flag. Close and quit messages are held back
 * and posted again, so the operation's objects outlive the pump. Start must come first and End
 * last, with the depth counting the nesting.
 */
#include "grid/features/gxlongopimp.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "grid/core/gxstate.h"
#include "platform/sys/system.h"
#include "platform/ui/afxres.h"
#include "platform/ui/frame.h"
#include "platform/ui/winapp.h"
#include "platform/win/win.h"

namespace {

// Messages a long operation swallows: keyboard, client and non-client mouse, and commands.
bool IsInputMessage(UINT m)
{
    return (m >= WM_KEYFIRST && m <= 0x0108) || (m >= 0x0200 && m <= 0x0209) || (m >= 0x00A0 && m <= 0x00A9) ||
           m == WM_COMMAND;
}

// A window whose paint never validates must not keep the pump busy for ever.
constexpr int kMaxPumpedMessages = 10000;
// Bounds the idle loop after pumping, because OnIdle may keep returning nonzero.
constexpr LONG kMaxIdleCounts = 1000;
// AppendTurningMark cycles through these four marks while no percentage is known; masking the
// index with 3 keeps it within them.
constexpr char const* kTurningMarks[4] = {"  -", "  \\", "  |", "  /"};

CGXLongOperationState& State() { return GXGetLongOperationState(); }
// Depths past the published arrays share the last slot, so depth kMaxLevels and every deeper depth
// all publish into slot kMaxLevels - 1.
int Slot(int nDepth) { return std::min(nDepth, CGXLongOperationState::kMaxLevels - 1); }

// The frame receives the texts; a status window that went away falls back to it.
void FindStatusWindow()
{
    CGXLongOperationState& st = State();
    // A status window that still exists is kept. Only a missing or destroyed one is looked up
    // again, and only a main window that is a frame qualifies.
    if (st.m_hStatusWnd && ::IsWindow(st.m_hStatusWnd)) return;
    st.m_hStatusWnd = nullptr;
    CWnd* pMain = AfxGetMainWnd();
    if (pMain && pMain->GetSafeHwnd() && pMain->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
        st.m_hStatusWnd = pMain->GetSafeHwnd();
}

const CString& LongOpText(int n) { return GXGetLibraryState().m_astrLongOpTexts[n]; }

void WaitCursor(int nCode)
{
    if (CWinApp* pApp = AfxGetApp()) pApp->DoWaitCursor(nCode);
}

}  // namespace

// Grows the level vector on demand so that every depth has an entry. Growing can move the
// elements, so a reference taken earlier stays valid only while no deeper index is asked for.
CGXLongOperationImp::Level& CGXLongOperationImp::LevelAt(int nDepth)
{
    while (int(m_levels.size()) <= nDepth) m_levels.emplace_back();
    return m_levels[size_t(nDepth)];
}

// Copies the level's current text pointer and its ownership flag into the depth's slot of the
// shared state.
void CGXLongOperationImp::PublishLevel(int nDepth)
{
    CGXLongOperationState& st = State();
    const Level& level = LevelAt(nDepth);
    st.m_apszLevelTexts[Slot(nDepth)] = level.Text();
    st.m_abLevelTextOwned[Slot(nDepth)] = level.bOwned;
}

// Opens a nesting level. The outermost Start resets the percentage, cancel and rollback state and
// takes the processing text, while a nested level inherits its parent's text. Every Start clears
// the answered and rollback-request flags and restarts both feedback ticks.
void CGXLongOperationImp::Start(CGXLongOperation* pOp)
{
    CGXLongOperationState& st = State();
    // nLevel is the depth before this call, so it is 0 exactly for the outermost operation, and
    // the new level lives at the incremented depth.
    const int nLevel = st.m_nDepth++;
    Level& level = LevelAt(st.m_nDepth);
    level.strCopy.clear();
    level.pszShared = nullptr;
    level.bOwned = false;
    if (nLevel > 0) {
        // Inherit the enclosing text: share what is shared, copy what the parent owns, so that
        // the parent may change its text while this level runs.
        const Level& parent = LevelAt(nLevel);
        // The parent's index already exists, so this lookup cannot grow the vector, and the level
        // reference taken above stays valid.
        if (parent.pszShared)
            level.pszShared = parent.pszShared;
        else
            level.strCopy = parent.strCopy;
    } else {
        // -1 means that no level owns a percentage and that no percentage is known.
        st.m_nPercentOwner = -1;
        st.m_nPercent = -1;
        st.m_bFeedbackShown = FALSE;
        st.m_bCancelKey = FALSE;
        st.m_bCanCancel = TRUE;
        st.m_bRollbackPossible = FALSE;
        level.pszShared = LongOpText(gxLongOpProcessing);
        FindStatusWindow();
    }
    PublishLevel(st.m_nDepth);
    pOp->m_pszStatusText = level.Text();
    st.m_bAnswered = FALSE;
    st.m_bRollbackRequested = FALSE;
    // Both ticks start together, so WaitHasPassed measures the first wait from the start of the
    // operation.
    pOp->m_nStartTick = pOp->m_nLastFeedbackTick = GetTickCount();
    pOp->m_bShowDone = TRUE;
    pOp->m_bShowFeedback = TRUE;
}

// Frees the level's owned text before the depth drops, because FreeLevelText works on the level at
// the current depth. If the depth is already zero, an unmatched End changes nothing more.
void CGXLongOperationImp::End(CGXLongOperation* pOp)
{
    CGXLongOperationState& st = State();
    FreeLevelText(pOp);
    if (st.m_nDepth <= 0) return;
    --st.m_nDepth;
    // Only the End that returns to depth 0 ends the wait cursor, and only if feedback was shown.
    // The done text is sent only when the operation allows it and the status window still exists.
    if (st.m_nDepth == 0 && st.m_bFeedbackShown) {
        WaitCursor(-1);
        st.m_bFeedbackShown = FALSE;
        if (pOp->m_bShowDone && st.m_hStatusWnd && ::IsWindow(st.m_hStatusWnd)) SendStatus(LongOpText(gxLongOpDone));
    }
}

// Drops an owned copy and points the level at a shared text. If the operation was showing that
// copy, its pointer is moved as well, so it never points at freed characters.
void CGXLongOperationImp::FreeLevelText(CGXLongOperation* pOp)
{
    CGXLongOperationState& st = State();
    Level& level = LevelAt(st.m_nDepth);
    if (!level.bOwned) return;
    // This comparison is made before clearing, because clearing makes the old pointer meaningless.
    const bool bShown = pOp->m_pszStatusText == level.strCopy.c_str();
    level.strCopy.clear();
    level.pszShared = "";
    level.bOwned = false;
    if (bShown) pOp->m_pszStatusText = level.pszShared;
    PublishLevel(st.m_nDepth);
}

// Replaces this level's text. With bCopy the text is copied; otherwise the caller's pointer is
// kept and must outlive its use. A null text becomes an empty one.
void CGXLongOperationImp::SetStatusText(CGXLongOperation* pOp, LPCTSTR pszText, BOOL bCopy)
{
    CGXLongOperationState& st = State();
    FreeLevelText(pOp);
    // Example: with the percentage owned at depth 1 and this level at depth 3, 1 < 2, so the new
    // text is ignored after the old copy was already freed.
    if (st.m_nPercentOwner != -1 && st.m_nPercentOwner < st.m_nDepth - 1)
        return;  // an outer level reports its percentage under its own text
    Level& level = LevelAt(st.m_nDepth);
    level.bOwned = bCopy;
    if (bCopy) {
        level.strCopy = pszText ? pszText : "";
        level.pszShared = nullptr;
    } else {
        level.pszShared = pszText ? pszText : "";
    }
    pOp->m_pszStatusText = level.Text();
    PublishLevel(st.m_nDepth);
}

// Unsigned subtraction keeps working when the tick counter wraps: a start of 0xFFFFFF00 and a now
// of 0x100 give 0x200 ms. The first wait applies until feedback has been shown, and the later wait
// applies after that.
BOOL CGXLongOperationImp::WaitHasPassed(const CGXLongOperation* pOp, DWORD nNow) const
{
    const CGXLongOperationState& st = State();
    if (!st.m_bFeedbackShown) return nNow - pOp->m_nStartTick >= st.m_nFirstWait;
    return nNow - pOp->m_nLastFeedbackTick >= st.m_nLaterWait;
}

// Feedback goes out only when the operation wants it, no level shallower than the parent owns the
// percentage, and the status window exists.
BOOL CGXLongOperationImp::MayShow(const CGXLongOperation* pOp) const
{
    const CGXLongOperationState& st = State();
    return pOp->m_bShowFeedback && (st.m_nPercentOwner == -1 || st.m_nPercentOwner >= st.m_nDepth - 1) &&
           st.m_hStatusWnd && ::IsWindow(st.m_hStatusWnd);
}

void CGXLongOperationImp::AppendTurningMark()
{
    CGXLongOperationState& st = State();
    m_strBuffer += kTurningMarks[st.m_nTurningMark & 3];
    st.m_nTurningMark = (st.m_nTurningMark + 1) & 3;
}

// The text is kept in m_strBuffer so that the pointer passed with the synchronous SendMessage
// stays valid during the call.
void CGXLongOperationImp::SendStatus(LPCTSTR pszText)
{
    m_strBuffer = pszText ? pszText : "";
    ::SendMessage(State().m_hStatusWnd, WM_SETMESSAGESTRING, 0, LPARAM(m_strBuffer.c_str()));
}

// Returns FALSE without touching the queue until the wait has passed. Otherwise it shows the text
// with either the percentage, formatted like " 42%. ", or a turning mark, then pumps messages and
// restarts the later wait.
BOOL CGXLongOperationImp::ProcessMessages(CGXLongOperation* pOp)
{
    const DWORD nNow = GetTickCount();
    if (!WaitHasPassed(pOp, nNow)) return FALSE;
    const CGXLongOperationState& st = State();
    if (MayShow(pOp)) {
        std::string text = pOp->m_pszStatusText ? pOp->m_pszStatusText : "";
        m_strBuffer = text;
        if (st.m_nPercent < 0) {
            AppendTurningMark();
        } else {
            char sz[16];
            std::snprintf(sz, sizeof sz, " %3d%%. ", st.m_nPercent);
            m_strBuffer += sz;
        }
        // A separate copy is passed because SendStatus rewrites m_strBuffer from its own argument.
        text = m_strBuffer;
        SendStatus(text.c_str());
    }
    PumpMessages(pOp);
    pOp->m_nLastFeedbackTick = nNow;
    return TRUE;
}

// Works like ProcessMessages, but adds the Esc prompt when cancelling is allowed. After pumping,
// it turns a pending cancel key into an abort decision returned in bAbort.
BOOL CGXLongOperationImp::ProcessMessagesQueryAbort(CGXLongOperation* pOp, BOOL& bAbort)
{
    bAbort = FALSE;
    const DWORD nNow = GetTickCount();
    if (!WaitHasPassed(pOp, nNow)) return FALSE;
    CGXLongOperationState& st = State();
    if (MayShow(pOp)) {
        m_strBuffer = pOp->m_pszStatusText ? pOp->m_pszStatusText : "";
        if (st.m_nPercent >= 0) {
            char sz[16];
            std::snprintf(sz, sizeof sz, " %3d%%. ", st.m_nPercent);
            m_strBuffer += sz;
        }
        if (st.m_bCanCancel) {
            m_strBuffer += "   ";
            m_strBuffer += LongOpText(gxLongOpPressEsc);
        }
        if (st.m_nPercent < 0) AppendTurningMark();
        const std::string text = m_strBuffer;
        SendStatus(text.c_str());
    }
    PumpMessages(pOp);
    // Asks at most once per run: m_bAnswered blocks further questions after a decision, and Start
    // clears it again.
    if (st.m_bCanCancel && st.m_bCancelKey && !st.m_bAnswered) {
        const CString& question = LongOpText(gxLongOpAbortQuestion);
        // When rollback is possible, Abort stops the operation and Retry stops it and also
        // requests rollback. Ignore clears the key, so a later Esc asks again.
        if (st.m_bAskQuestion && st.m_bRollbackPossible) {
            switch (AfxMessageBox(question, MB_ABORTRETRYIGNORE)) {
            case IDABORT:
                st.m_bAnswered = TRUE;
                bAbort = TRUE;
                break;
            case IDRETRY:
                st.m_bRollbackRequested = TRUE;
                st.m_bAnswered = TRUE;
                bAbort = TRUE;
                break;
            default: break;  // Ignore: the question can come again
            }
            st.m_bCancelKey = FALSE;
        } else if (st.m_bAskQuestion) {
            // Yes aborts and counts as answered. No leaves the question unanswered, so another Esc
            // asks again.
            bAbort = AfxMessageBox(question, MB_YESNO) == IDYES;
            st.m_bAnswered = bAbort;
            st.m_bCancelKey = FALSE;
        } else {
            // Without a question, the key aborts at once and requests rollback whenever rollback
            // is possible.
            st.m_bAnswered = TRUE;
            st.m_bRollbackRequested = st.m_bRollbackPossible;
            bAbort = TRUE;
        }
    }
    pOp->m_nLastFeedbackTick = nNow;
    return TRUE;
}

// Shows the wait cursor on first use and then handles queued messages one at a time without
// blocking, up to kMaxPumpedMessages. It finishes with bounded idle processing.
void CGXLongOperationImp::PumpMessages(CGXLongOperation*)
{
    CGXLongOperationState& st = State();
    if (!st.m_bFeedbackShown) {
        WaitCursor(1);
        st.m_bFeedbackShown = TRUE;
    }
    CWinApp* pApp = AfxGetApp();
    std::vector<MSG> closes;
    MSG msg;
    for (int n = 0; n < kMaxPumpedMessages && ::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE); ++n) {
        // Esc or Cancel is only recorded here; the keystroke itself is then swallowed along with
        // the other input.
        if (msg.message == WM_KEYDOWN && (msg.wParam == VK_ESCAPE || msg.wParam == VK_CANCEL)) st.m_bCancelKey = TRUE;
        if (IsInputMessage(msg.message)) {
            // Restores the wait cursor before the input message is removed and discarded.
            WaitCursor(0);
            ::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE);
            continue;
        }
        if (msg.message == WM_CLOSE) {
            // A window closed here would free the grid, and what else the operation works on,
            // beneath it: the close waits in the queue until the operation has returned.
            ::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE);
            closes.push_back(msg);
            continue;
        }
        if (msg.message == WM_QUIT) {
            // Keep the quit, with its code, for the loop that owns it.
            ::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE);
            ::PostQuitMessage(int(msg.wParam));
            break;
        }
        // All other messages are retrieved and dispatched by the application's pump, and a FALSE
        // return from it ends pumping.
        if (!(pApp ? pApp->PumpMessage() : AfxPumpMessage())) break;
    }
    // Closes are posted back only after the loop, so the loop cannot peek the same close again.
    for (const MSG& m : closes) ::PostMessage(m.hwnd, m.message, m.wParam, m.lParam);
    if (pApp)
        for (LONG nCount = 0; nCount < kMaxIdleCounts && pApp->OnIdle(nCount); ++nCount) {}
}

// Installs a single implementation for the process. Later calls do nothing, and the library's
// delete list owns the object.
void GXInstallLongOperationImp()
{
    CGXLongOperationState& st = GXGetLongOperationState();
    if (st.m_pImp) return;
    auto* pImp = new CGXLongOperationImp;
    st.m_pImp = pImp;
    GXGetLibraryState().AddImpToDeleteList(pImp);
}
