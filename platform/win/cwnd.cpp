// CCmdTarget and CWnd: handle maps, subclassing, message-map dispatch, command routing and
// reflection, modal loops, and the window DCs.

#include "platform/win/cwnd.h"
#include "platform/win/ctldefs.h"
#include "platform/win/wincore.h"
#include "platform/base/exceptions.h"
#include "platform/base/stringtable.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <cstring>
#include <deque>
#include <vector>
#include <set>
#include <unordered_map>

namespace {
// Both maps live for the whole process: window objects may be destroyed during exit.
std::unordered_map<HWND, CWnd*>& Permanent()
{
    // Allocated and never deleted, so lookups still work while static objects are destroyed.
    static auto* m = new std::unordered_map<HWND, CWnd*>;
    return *m;
}
// Owns the wrapper objects FromHandle makes for handles with no permanent object. An entry goes
// when its window is destroyed or when Attach claims the handle.
std::unordered_map<HWND, std::unique_ptr<CWnd>>& Temporary()
{
    static auto* m = new std::unordered_map<HWND, std::unique_ptr<CWnd>>;
    return *m;
}

// Set by CreateEx just before CreateWindowEx and taken by the create hook, which binds the object
// to the first window then created.
CWnd* g_pWndInit = nullptr;  // the object whose window is being created
// Saved and restored by AfxWndProc around each dispatch, so after a nested send returns, Default()
// and reflection see the outer message again.
MSG g_lastMsg{};             // the message being handled, for Default()
PvPreTranslateHook g_preTranslate = nullptr;
std::string g_caption;
PvCaptionSource g_captionSource = nullptr;
// Nesting depth of BeginWaitCursor calls not yet ended; g_cursorBeforeWait is the cursor shown
// before the outermost one.
int g_waitCursor = 0;
HCURSOR g_cursorBeforeWait = nullptr;

void onCreate(HWND h)
{
    // Windows created with no object pending, such as those made without CreateEx, are left alone.
    CWnd* p = g_pWndInit;
    if (!p) return;
    // Cleared before anything else runs, so windows created during PreSubclassWindow or the attach
    // do not bind to the same object.
    g_pWndInit = nullptr;
    p->Attach(h);
    p->PreSubclassWindow();
    WNDPROC old = reinterpret_cast<WNDPROC>(::SetWindowLong(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // m_pfnSuper keeps the class procedure for DefWindowProc; a class whose procedure already is
    // AfxWndProc is not chained to itself, which would loop forever.
    if (old != &AfxWndProc) p->m_pfnSuper = old;
}

void onDestroy(HWND h)
{
    // A wrapper for the dying handle is deleted here, so pointers FromHandle returned for it
    // become invalid.
    Temporary().erase(h);
    auto it = Permanent().find(h);
    if (it != Permanent().end()) {
        // The window went away without its object hearing of it: the object must not keep the handle.
        it->second->m_hWnd = nullptr;
        Permanent().erase(it);
    }
}

void installHooks()
{
    // Hooks are installed lazily, by the first FromHandle, Attach or CreateEx, and only once.
    static bool done = false;
    if (done) return;
    done = true;
    PvSetCreateHook(&onCreate);
    PvSetDestroyHook(&onDestroy);
}

// The messages a parent may pass to the control they concern: owner-draw, list keyboard, scroll,
// parent-notify and the whole WM_CTLCOLOR range.
bool isReflectable(UINT msg)
{
    switch (msg) {
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_PARENTNOTIFY: return true;
    default: return msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC;
    }
}

HWND childOf(UINT msg, WPARAM wp, LPARAM lp)
{
    // Owner-draw structures name the control in hwndItem; measuring names it by id only, so
    // OnWndMsg resolves it; parent notices carry a child only for create and destroy; scroll,
    // colour and list keyboard messages carry the control in lParam.
    switch (msg) {
    case WM_DRAWITEM: return lp ? reinterpret_cast<LPDRAWITEMSTRUCT>(lp)->hwndItem : nullptr;
    case WM_DELETEITEM: return lp ? reinterpret_cast<LPDELETEITEMSTRUCT>(lp)->hwndItem : nullptr;
    case WM_COMPAREITEM: return lp ? reinterpret_cast<LPCOMPAREITEMSTRUCT>(lp)->hwndItem : nullptr;
    case WM_MEASUREITEM: return nullptr;
    case WM_PARENTNOTIFY:
        return LOWORD(wp) == WM_CREATE || LOWORD(wp) == WM_DESTROY ? reinterpret_cast<HWND>(lp) : nullptr;
    default: return reinterpret_cast<HWND>(lp);
    }
}
}  // namespace

// ---- CCmdTarget ----
IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }
const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // The sentinel entry's null pfn ends an entry scan, and the null base pointer ends the chain
    // of maps.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT nMessage, UINT nCode, UINT nID) const
{
    // Maps are searched from the most derived class to its bases, so a derived class's entry hides
    // a base entry for the same message, code and id.
    for (const AFX_MSGMAP* m = GetMessageMap(); m; m = m->pfnGetBaseMap ? m->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = m->lpEntries; e && e->pfn; ++e) {
            UINT msg = e->pRegistered ? *e->pRegistered : e->nMessage;
            // A registered message whose number is still 0 has not been registered yet and matches
            // nothing.
            if (e->pRegistered && msg == 0) continue;
            // An entry covers the ids from nID to nLastID, both included, e.g. 100 to 105 matches
            // id 103.
            if (msg == nMessage && e->nCode == nCode && nID >= e->nID && nID <= e->nLastID) return e;
        }
        if (!m->pfnGetBaseMap) break;
    }
    return nullptr;
}

namespace {

// Whether a class's maps hold any entry for a message and code. Most notifications have none,
// and a control that tells its parent of each of 100,000 items would walk every entry of every
// map each time. The maps are constant: what they hold is learnt once per class.
bool HasCommandEntry(const AFX_MSGMAP* map, UINT nMsg, UINT code)
{
    // The cache key leaves out the id: true means some entry exists for this message and code, and
    // OnCmdMsg still checks the id ranges.
    struct Key {
        const AFX_MSGMAP* map;
        UINT msg, code;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const
        {
            // A collision only slows a lookup, as equality still compares all three fields.
            return std::hash<const void*>()(k.map) ^ (size_t(k.msg) * 0x9E3779B97F4A7C15ull) ^ (size_t(k.code) << 17);
        }
    };
    // One cache per thread, so no locking is needed; answers are never removed, as the maps do not
    // change.
    thread_local std::unordered_map<Key, bool, KeyHash> known;
    const Key key{map, nMsg, code};
    if (auto it = known.find(key); it != known.end()) return it->second;
    bool has = false;
    for (const AFX_MSGMAP* m = map; m && !has; m = m->pfnGetBaseMap ? m->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = m->lpEntries; e && e->pfn && !has; ++e)
            has = !e->pRegistered && e->nMessage == nMsg && e->nCode == code;
        if (!m->pfnGetBaseMap) break;
    }
    known.emplace(key, has);
    return has;
}

}  // namespace

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    UINT nMsg = 0;
    UINT code = UINT(nCode);
    // nCode packs the message in its high word and the notification code in its low word, e.g.
    // MAKELONG(code, WM_NOTIFY) from OnNotify; CN_UPDATE_COMMAND_UI is kept whole instead.
    if (code != CN_UPDATE_COMMAND_UI) {
        nMsg = HIWORD(code);
        code = LOWORD(code);
    }
    // A high word of 0, as for menus, accelerators and plain control commands, means WM_COMMAND.
    if (nMsg == 0) nMsg = WM_COMMAND;
    // Classes with no entry for this message and code return at once, without walking their maps.
    if (!HasCommandEntry(GetMessageMap(), nMsg, code)) return FALSE;
    // Commands walk every entry: an ON_COMMAND_EX handler may decline and let the next one try.
    for (const AFX_MSGMAP* m = GetMessageMap(); m; m = m->pfnGetBaseMap ? m->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = m->lpEntries; e && e->pfn; ++e) {
            if (e->pRegistered || e->nMessage != nMsg || e->nCode != code || nID < e->nID || nID > e->nLastID) continue;
            // With pHandlerInfo the caller only asks whether a handler exists: this target is
            // reported and nothing is called.
            if (pHandlerInfo) {
                pHandlerInfo->pTarget = this;
                return TRUE;
            }
            AfxMsgCall call{nMsg, 0, 0, 0, nID, code, pExtra};
            // A handler that returns FALSE lets the scan go on to later entries and base maps;
            // FALSE is returned when none accepts.
            if (e->pfn(this, call)) return TRUE;
        }
        if (!m->pfnGetBaseMap) break;
    }
    return FALSE;
}

void CCmdTarget::BeginWaitCursor()
{
    // Only the outermost call changes the cursor and remembers what was shown before.
    if (g_waitCursor++ == 0) g_cursorBeforeWait = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
}

void CCmdTarget::EndWaitCursor()
{
    // Calls beyond the matching begins are ignored; the remembered cursor, or the arrow when there
    // was none, comes back at the last end.
    if (g_waitCursor > 0 && --g_waitCursor == 0)
        ::SetCursor(g_cursorBeforeWait ? g_cursorBeforeWait : ::LoadCursor(nullptr, IDC_ARROW));
}

void CCmdTarget::RestoreWaitCursor()
{
    // Puts the wait cursor back, e.g. after a box changed it, but only while a wait is active.
    if (g_waitCursor > 0) ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
}

// ---- CWnd: the window procedure ----
LRESULT AfxWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    // Windows with no permanent object get plain default processing.
    CWnd* p = CWnd::FromHandlePermanent(h);
    if (!p) return ::DefWindowProc(h, msg, wp, lp);
    MSG saved = g_lastMsg;
    // Recorded so Default(), GetCurrentMessage and reflection inside the handler see this message.
    g_lastMsg = MSG{h, msg, wp, lp, 0, {0, 0}};
    LRESULT r = 0;
    try {
        r = p->WindowProc(msg, wp, lp);
    } catch (const CUserException&) {
        // The user cancelled and has been told whatever there was to tell.
        if (msg == WM_CREATE) r = -1;
    } catch (const CException& e) {
        // A handler's failure must not take the program down; the user hears of it.
        e.ReportError(MB_ICONEXCLAMATION);
        // -1 from WM_CREATE makes window creation fail.
        if (msg == WM_CREATE) r = -1;
    }
    if (msg == WM_NCDESTROY) {
        // The window is gone: the object lets go of the handle, then may delete itself.
        if (CWnd::FromHandlePermanent(h) == p) {
            // The previous procedure is put back so messages sent after this one do not reach
            // AfxWndProc for a detached window.
            if (p->m_pfnSuper) ::SetWindowLong(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(p->m_pfnSuper));
            p->Detach();
            // Last, because PostNcDestroy may delete the object; p is not touched after it.
            p->PostNcDestroy();
        }
    }
    g_lastMsg = saved;
    return r;
}

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

CRuntimeClass* CWnd::s_pFrameWndClass = nullptr;

// Markers compared only by address in insertAfterOf, where each stands for one HWND_ position
// constant.
const CWnd CWnd::wndTop;
const CWnd CWnd::wndBottom;
const CWnd CWnd::wndTopMost;
const CWnd CWnd::wndNoTopMost;

static HWND insertAfterOf(const CWnd* p)
{
    if (p == &CWnd::wndTop) return HWND_TOP;
    if (p == &CWnd::wndBottom) return HWND_BOTTOM;
    if (p == &CWnd::wndTopMost) return HWND_TOPMOST;
    if (p == &CWnd::wndNoTopMost) return HWND_NOTOPMOST;
    // A null pointer gives a null insert-after handle.
    return p ? p->m_hWnd : nullptr;
}

CWnd::~CWnd()
{
    // Only the object the permanent map names for the handle destroys the window; wrappers and
    // detached objects leave it alone.
    if (m_hWnd && Permanent().count(m_hWnd) && Permanent()[m_hWnd] == this) {
        // Destroying the object destroys its window; the window's last messages see a plain CWnd.
        HWND h = m_hWnd;
        ::DestroyWindow(h);
        // Looked up again, as the destroy messages may already have removed the entry.
        if (Permanent().count(h) && Permanent()[h] == this) Permanent().erase(h);
    }
}

CWnd* CWnd::FromHandlePermanent(HWND h)
{
    auto it = Permanent().find(h);
    return it == Permanent().end() ? nullptr : it->second;
}

CWnd* CWnd::FromHandle(HWND h)
{
    // Null and dead handles give null, but the desktop is allowed even when IsWindow says no.
    if (!h || (!::IsWindow(h) && h != ::GetDesktopWindow())) return nullptr;
    installHooks();
    // A permanent object always wins; otherwise a wrapper is made once per handle and reused, e.g.
    // two calls for one handle return the same pointer.
    if (CWnd* p = FromHandlePermanent(h)) return p;
    auto& t = Temporary();
    auto it = t.find(h);
    if (it != t.end()) return it->second.get();
    auto w = std::make_unique<CWnd>();
    w->m_hWnd = h;
    CWnd* raw = w.get();
    // The map keeps ownership: callers must not delete the wrapper or keep it past the window's
    // destruction.
    t[h] = std::move(w);
    return raw;
}

BOOL CWnd::Attach(HWND h)
{
    // Fails when the object already holds a handle or h is not a living window.
    if (!h || m_hWnd || !::IsWindow(h)) return FALSE;
    installHooks();
    // A wrapper made earlier for h is deleted, so pointers FromHandle returned for it become
    // invalid.
    Temporary().erase(h);
    Permanent()[h] = this;
    m_hWnd = h;
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    if (h) {
        auto it = Permanent().find(h);
        // The map entry is only removed when it names this object; the handle is given up either
        // way.
        if (it != Permanent().end() && it->second == this) Permanent().erase(it);
    }
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassWindow(HWND h)
{
    if (!Attach(h)) return FALSE;
    PreSubclassWindow();
    // The same steps as for a window created through CreateEx: attach, PreSubclassWindow, then the
    // procedure swap.
    WNDPROC old = reinterpret_cast<WNDPROC>(::SetWindowLong(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    if (old != &AfxWndProc) m_pfnSuper = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    if (!pParent) return FALSE;
    // Fails when the parent has no child with that id.
    HWND h = ::GetDlgItem(pParent->m_hWnd, int(nID));
    return h ? SubclassWindow(h) : FALSE;
}

HWND CWnd::UnsubclassWindow()
{
    if (!m_hWnd) return nullptr;
    // The procedure is put back only when one was saved, i.e. when the object did the subclassing
    // itself.
    if (m_pfnSuper) ::SetWindowLong(m_hWnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

// ---- Creation ----
BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!cs.lpszClass) {
        // Registered on the first call that needs it and shared by every later window:
        // double-clicks, the arrow cursor and the window colour.
        static LPCTSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                                 reinterpret_cast<HBRUSH>(uintptr_t(COLOR_WINDOW + 1)));
        cs.lpszClass = cls;
    }
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR cls, LPCTSTR name, DWORD style, int x, int y, int cx, int cy, HWND parent,
                    HMENU menu, LPVOID param)
{
    installHooks();
    CREATESTRUCT cs{};
    cs.dwExStyle = exStyle;
    cs.lpszClass = cls;
    cs.lpszName = name;
    cs.style = LONG(style);
    cs.x = x;
    cs.y = y;
    cs.cx = cx;
    cs.cy = cy;
    cs.hwndParent = parent;
    cs.hMenu = menu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = param;
    // A refusal runs PostNcDestroy as if the window had been destroyed, which may delete the
    // object, so callers must not use it after FALSE.
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    g_pWndInit = this;
    HWND h = ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, DWORD(cs.style), cs.x, cs.y, cs.cx, cs.cy,
                              cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    // Cleared when the hook never ran, e.g. when creation failed before any window existed, so a
    // later window is not bound to this object.
    if (g_pWndInit == this) g_pWndInit = nullptr;
    return h ? TRUE : FALSE;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR cls, LPCTSTR name, DWORD style, const RECT& r, CWnd* parent, UINT nID,
                    LPVOID param)
{
    // The id travels in the menu argument, which for a child window is its control id.
    return CreateEx(exStyle, cls, name, style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                    parent ? parent->m_hWnd : nullptr, reinterpret_cast<HMENU>(uintptr_t(nID)), param);
}

BOOL CWnd::Create(LPCTSTR cls, LPCTSTR name, DWORD style, const RECT& r, CWnd* parent, UINT nID,
                  CCreateContext* context)
{
    // Forces WS_CHILD; the creation context is passed as the creation parameter.
    return CreateEx(0, cls, name, style | WS_CHILD, r, parent, nID, context);
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd) return FALSE;
    HWND h = m_hWnd;
    // Taken before the destroy, as destruction changes the maps.
    bool permanent = FromHandlePermanent(h) == this;
    BOOL ok = ::DestroyWindow(h);
    // An object that merely wrapped the handle lets go of it here.
    if (!permanent && m_hWnd == h) m_hWnd = nullptr;
    return ok;
}

// No menu is assumed, so the rect is not grown for a menu bar.
void CWnd::CalcWindowRect(LPRECT r, UINT) { ::AdjustWindowRectEx(r, GetStyle(), FALSE, GetExStyle()); }

// ---- Messages ----
LRESULT CWnd::SendMessage(UINT m, WPARAM w, LPARAM l) const { return ::SendMessage(m_hWnd, m, w, l); }
BOOL CWnd::PostMessage(UINT m, WPARAM w, LPARAM l) const { return ::PostMessage(m_hWnd, m, w, l); }

void CWnd::SendMessageToDescendants(UINT m, WPARAM w, LPARAM l, BOOL deep)
{
    for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        // Taken before the send, as the handler may destroy c.
        HWND next = ::GetWindow(c, GW_HWNDNEXT);
        ::SendMessage(c, m, w, l);
        if (deep && ::IsWindow(c)) {
            // A stack object carries the recursion; its handle is cleared before it leaves scope
            // so its destructor has nothing to act on.
            CWnd tmp;
            tmp.m_hWnd = c;
            tmp.SendMessageToDescendants(m, w, l, TRUE);
            tmp.m_hWnd = nullptr;
        }
        if (!::IsWindow(c)) {
            c = next;
            if (!c) break;
        }
    }
}

// The pointer stays the same while what it points at changes with each message.
const MSG* CWnd::GetCurrentMessage() { return &g_lastMsg; }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT r = 0;
    // The message map comes first; anything it leaves unhandled goes to DefWindowProc.
    if (!OnWndMsg(message, wParam, lParam, &r)) r = DefWindowProc(message, wParam, lParam);
    return r;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A subclassed window hands unhandled messages to the procedure it had before.
    if (m_pfnSuper) return ::CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

// Replays the message now being handled, so it only makes sense inside a handler.
LRESULT CWnd::Default() { return DefWindowProc(g_lastMsg.message, g_lastMsg.wParam, g_lastMsg.lParam); }

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT r = 0;
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam)) return FALSE;
        // A handled command gives 1 as the window's result.
        if (pResult) *pResult = 1;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        // A notification with no header is left to the default procedure.
        if (!lParam) return FALSE;
        if (!OnNotify(wParam, lParam, &r)) return FALSE;
        if (pResult) *pResult = r;
        return TRUE;
    }
    UINT lookup = message;
    UINT code = 0;
    // The six colour messages share one WM_CTLCOLOR entry, with the kind as code, e.g.
    // WM_CTLCOLORMSGBOX gives 0; their reflected forms collapse the same way.
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        lookup = WM_CTLCOLOR;
        code = message - WM_CTLCOLORMSGBOX;
    } else if (message >= WM_REFLECT_BASE + WM_CTLCOLORMSGBOX && message <= WM_REFLECT_BASE + WM_CTLCOLORSTATIC) {
        lookup = WM_REFLECT_BASE + WM_CTLCOLOR;
        code = message - WM_REFLECT_BASE - WM_CTLCOLORMSGBOX;
    }
    const AFX_MSGMAP_ENTRY* e = nullptr;
    // The first matching entry is taken, searching derived maps first; registered entries compare
    // the raw message, others the collapsed lookup.
    for (const AFX_MSGMAP* m = GetMessageMap(); m && !e; m = m->pfnGetBaseMap ? m->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* x = m->lpEntries; x && x->pfn; ++x) {
            if (x->pRegistered) {
                if (*x->pRegistered != 0 && *x->pRegistered == message) {
                    e = x;
                    break;
                }
                continue;
            }
            // Command and notification entries are found through OnCmdMsg, not here.
            if (x->nMessage != lookup || lookup == WM_COMMAND || lookup == WM_NOTIFY ||
                lookup == WM_REFLECT_BASE + WM_COMMAND || lookup == WM_REFLECT_BASE + WM_NOTIFY)
                continue;
            e = x;
            break;
        }
        if (!m->pfnGetBaseMap) break;
    }
    // With no entry here, a reflectable message is offered to the control it concerns.
    if (!e) {
        // No handler here: a control may handle what it sent its parent.
        if (isReflectable(message)) {
            HWND child = childOf(message, wParam, lParam);
            // A measuring request names its control by id only: the child with that id.
            if (message == WM_MEASUREITEM && lParam) {
                const auto* mis = reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam);
                // Menu items are measured with no child; for controls, the child with that id is
                // asked.
                if (mis->CtlType != 1 /* ODT_MENU */) child = ::GetDlgItem(m_hWnd, int(mis->CtlID));
            }
            // A window never reflects to itself, which would loop.
            if (child && child != m_hWnd && ReflectLastMsg(child, &r)) {
                if (pResult) *pResult = r;
                return TRUE;
            }
        }
        return FALSE;
    }
    AfxMsgCall call{message, wParam, lParam, 0, 0, code, nullptr};
    // A handler returning FALSE counts as unhandled, and the default procedure runs.
    if (!e->pfn(this, call)) return FALSE;
    if (pResult) *pResult = call.result;
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT nID = LOWORD(wParam);
    HWND hCtrl = reinterpret_cast<HWND>(lParam);
    int nCode = HIWORD(wParam);
    // A null lParam means a menu or accelerator.
    if (!hCtrl) {
        nCode = CN_COMMAND;  // menus and accelerators
    } else {
        // A control gets the first chance at its own command; only if it declines does the parent
        // route it.
        if (ReflectLastMsg(hCtrl)) return TRUE;
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult)
{
    NMHDR* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (!hdr) return FALSE;
    // The control that sent the notice handles it first, and its result is the one returned.
    if (hdr->hwndFrom && ReflectLastMsg(hdr->hwndFrom, pResult)) return TRUE;
    AFX_NOTIFY n{pResult, hdr};
    // The notice code and WM_NOTIFY are packed into nCode for OnCmdMsg to split, and handlers find
    // the result pointer and header through pExtra.
    return OnCmdMsg(UINT(hdr->idFrom), int(MAKELONG(hdr->code, WM_NOTIFY)), &n, nullptr);
}

BOOL CWnd::ReflectLastMsg(HWND hChild, LRESULT* pResult)
{
    // Only controls with a permanent object can take a reflection.
    CWnd* p = FromHandlePermanent(hChild);
    if (!p) return FALSE;
    return p->SendChildNotifyLastMsg(pResult);
}

BOOL CWnd::SendChildNotifyLastMsg(LRESULT* pResult)
{
    // Reflects the message the parent is handling, so this only works during that dispatch.
    return OnChildNotify(g_lastMsg.message, g_lastMsg.wParam, g_lastMsg.lParam, pResult);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_COMMAND: {
        int code = HIWORD(wParam);
        // Reflected commands use id 0 and WM_REFLECT_BASE + WM_COMMAND, so a control's reflected
        // entries must cover id 0; CCmdTarget's routing is called directly, bypassing any
        // override.
        if (CCmdTarget::OnCmdMsg(0, int(MAKELONG(code, WM_REFLECT_BASE + WM_COMMAND)), nullptr, nullptr)) {
            if (pResult) *pResult = 1;
            return TRUE;
        }
        return FALSE;
    }
    case WM_NOTIFY: {
        NMHDR* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (!hdr) return FALSE;
        AFX_NOTIFY n{pResult, hdr};
        return CCmdTarget::OnCmdMsg(0, int(MAKELONG(hdr->code, WM_REFLECT_BASE + WM_NOTIFY)), &n, nullptr);
    }
    default:
        if (!isReflectable(message)) return FALSE;
        {
            LRESULT r = 0;
            // Other messages go back through the control's own map as WM_REFLECT_BASE + message,
            // with the colour range collapsing as in OnWndMsg.
            BOOL ok = OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, &r);
            // A colour reflection that gives no brush leaves the parent's colours.
            if (ok && message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC && !r) return FALSE;
            if (ok && pResult) *pResult = r;
            return ok;
        }
    }
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::WalkPreTranslateTree(HWND hStop, MSG* pMsg)
{
    if (!pMsg) return FALSE;
    // Each window from the message's own up through its parents gets PreTranslateMessage, if it
    // has a permanent object; the first that takes the message ends the walk.
    for (HWND h = pMsg->hwnd; h;) {
        if (CWnd* p = FromHandlePermanent(h))
            if (p->PreTranslateMessage(pMsg)) return TRUE;
        // hStop is asked and then ends the walk; a null hStop, as AfxPumpMessage passes, ends it
        // only at a top-level window.
        if (h == hStop || !::IsWindow(h)) break;
        if (!(::GetWindowLong(h, GWL_STYLE) & WS_CHILD)) break;  // stops at the top-level window
        h = ::GetParent(h);
    }
    return FALSE;
}

// ---- Modal loops ----
BOOL AfxPumpMessage()
{
    MSG m;
    // GetMessage returns 0 for WM_QUIT, so FALSE tells the caller the quit was taken.
    if (!::GetMessage(&m, nullptr, 0, 0)) return FALSE;
    // A hook set with PvSetPreTranslateHook replaces the walk entirely.
    bool done = g_preTranslate ? g_preTranslate(&m) != 0 : CWnd::WalkPreTranslateTree(nullptr, &m) != 0;
    if (!done) {
        ::TranslateMessage(&m);
        ::DispatchMessage(&m);
    }
    return TRUE;
}

void PvSetPreTranslateHook(PvPreTranslateHook hook) { g_preTranslate = hook; }

int CWnd::RunModalLoop(DWORD)
{
    // Set before the loop; EndModalLoop, called from a handler, clears it and ends the loop after
    // that message.
    m_nFlags |= WF_CONTINUEMODAL;
    HWND h = m_hWnd;
    PvModalLoop loop(h);
    while (ContinueModal()) {
        if (loop.MustEnd()) {
            // The program is closing: a dialog that would not cancel itself is cancelled.
            if (ContinueModal()) EndModalLoop(IDCANCEL);
            break;
        }
        if (!AfxPumpMessage()) {
            ::PostQuitMessage(0);  // the outer loop must still see the quit
            return -1;
        }
        // A window destroyed without EndModalLoop ends the loop with whatever result was stored
        // before.
        if (!::IsWindow(h)) break;
    }
    return m_nModalResult;
}

BOOL CWnd::ContinueModal() { return (m_nFlags & WF_CONTINUEMODAL) != 0; }

void CWnd::EndModalLoop(int nResult)
{
    // Stores the result that RunModalLoop returns.
    m_nModalResult = nResult;
    m_nFlags &= ~WF_CONTINUEMODAL;
}

// ---- Tree ----
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
CWnd* CWnd::SetParent(CWnd* p) { return FromHandle(::SetParent(m_hWnd, p ? p->m_hWnd : nullptr)); }
// An owner set in m_hWndOwner comes first; otherwise the parent stands in.
CWnd* CWnd::GetOwner() const { return m_hWndOwner ? FromHandle(m_hWndOwner) : GetParent(); }

CWnd* CWnd::GetTopLevelParent() const { return FromHandle(pvwin::TopLevelOf(m_hWnd)); }

CWnd* CWnd::GetTopLevelOwner() const
{
    HWND top = pvwin::TopLevelOf(m_hWnd);
    while (top && ::GetWindow(top, GW_OWNER)) top = ::GetWindow(top, GW_OWNER);
    return FromHandle(top);
}

CFrameWnd* CWnd::GetParentFrame() const
{
    // Null until frame code sets s_pFrameWndClass; the search starts at the parent, never this
    // window.
    if (!s_pFrameWndClass) return nullptr;
    for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h)) {
        CWnd* p = FromHandlePermanent(h);
        // The cast is only reached after IsKindOf has confirmed the class; only windows with
        // permanent objects are found.
        if (p && p->IsKindOf(s_pFrameWndClass)) return reinterpret_cast<CFrameWnd*>(p);
    }
    return nullptr;
}

CWnd* CWnd::GetWindow(UINT cmd) const { return FromHandle(::GetWindow(m_hWnd, cmd)); }
CWnd* CWnd::GetTopWindow() const { return FromHandle(::GetTopWindow(m_hWnd)); }
CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
void CWnd::GetDlgItem(int id, HWND* ph) const
{
    if (ph) *ph = ::GetDlgItem(m_hWnd, id);
}

CWnd* CWnd::GetDescendantWindow(int id, BOOL onlyPerm) const
{
    for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        // Depth-first in z-order: each child is checked before its descendants, and the first
        // match wins. With onlyPerm, a child without a permanent object does not match but its
        // children are still searched.
        if (::GetDlgCtrlID(c) == id && (!onlyPerm || FromHandlePermanent(c))) return FromHandle(c);
        CWnd tmp;
        tmp.m_hWnd = c;
        CWnd* found = tmp.GetDescendantWindow(id, onlyPerm);
        tmp.m_hWnd = nullptr;
        if (found) return found;
    }
    return nullptr;
}

int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
// Returns the previous id.
int CWnd::SetDlgCtrlID(int id) { return int(::SetWindowLong(m_hWnd, GWL_ID, id)); }
BOOL CWnd::IsChild(const CWnd* p) const { return p ? ::IsChild(m_hWnd, p->m_hWnd) : FALSE; }
CWnd* CWnd::GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }
CWnd* CWnd::FindWindow(LPCTSTR c, LPCTSTR n) { return FromHandle(::FindWindow(c, n)); }
CWnd* CWnd::WindowFromPoint(POINT pt) { return FromHandle(::WindowFromPoint(pt)); }
CWnd* CWnd::ChildWindowFromPoint(POINT pt) const { return FromHandle(::ChildWindowFromPoint(m_hWnd, pt)); }

// ---- State ----
DWORD CWnd::GetStyle() const { return DWORD(::GetWindowLong(m_hWnd, GWL_STYLE)); }
DWORD CWnd::GetExStyle() const { return DWORD(::GetWindowLong(m_hWnd, GWL_EXSTYLE)); }

static BOOL modify(HWND h, int idx, DWORD remove, DWORD add, UINT flags)
{
    DWORD style = DWORD(::GetWindowLong(h, idx));
    DWORD next = (style & ~remove) | add;
    // When no bit changes, nothing is written, no repositioning is done and FALSE is returned.
    if (style == next) return FALSE;
    ::SetWindowLong(h, idx, LONG_PTR(next));
    // Nonzero flags, such as SWP_FRAMECHANGED, make the change take effect without moving, sizing,
    // reordering or activating the window.
    if (flags) ::SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}
BOOL CWnd::ModifyStyle(HWND h, DWORD r, DWORD a, UINT f) { return modify(h, GWL_STYLE, r, a, f); }
BOOL CWnd::ModifyStyleEx(HWND h, DWORD r, DWORD a, UINT f) { return modify(h, GWL_EXSTYLE, r, a, f); }
BOOL CWnd::ModifyStyle(DWORD r, DWORD a, UINT f) { return modify(m_hWnd, GWL_STYLE, r, a, f); }
BOOL CWnd::ModifyStyleEx(DWORD r, DWORD a, UINT f) { return modify(m_hWnd, GWL_EXSTYLE, r, a, f); }
BOOL CWnd::ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
BOOL CWnd::EnableWindow(BOOL b) { return ::EnableWindow(m_hWnd, b); }
BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }
BOOL CWnd::IsZoomed() const { return ::IsZoomed(m_hWnd); }
void CWnd::SetWindowText(LPCTSTR s) { ::SetWindowText(m_hWnd, s); }
int CWnd::GetWindowText(LPTSTR buf, int n) const { return ::GetWindowText(m_hWnd, buf, n); }

void CWnd::GetWindowText(CString& s) const
{
    int n = ::GetWindowTextLength(m_hWnd);
    // One more byte than the length, for the NUL GetWindowText writes.
    std::string buf(size_t(n) + 1, '\0');
    int got = ::GetWindowText(m_hWnd, buf.data(), n + 1);
    s = CString(buf.data(), got);
}

int CWnd::GetWindowTextLength() const { return ::GetWindowTextLength(m_hWnd); }
void CWnd::SetFont(CFont* f, BOOL redraw)
{
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(f ? f->m_hObject : nullptr), redraw);
}
CFont* CWnd::GetFont() const
{
    HGDIOBJ h = reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT));
    return h ? static_cast<CFont*>(CGdiObject::FromHandle(h)) : nullptr;
}
void CWnd::SetRedraw(BOOL b) { SendMessage(WM_SETREDRAW, b, 0); }
void CWnd::SetDlgItemText(int id, LPCTSTR s) { ::SetWindowText(::GetDlgItem(m_hWnd, id), s); }

int CWnd::GetDlgItemText(int id, CString& s) const
{
    // Emptied first, so a missing item gives an empty string and 0.
    s.Empty();
    CWnd* p = GetDlgItem(id);
    if (p) p->GetWindowText(s);
    return s.GetLength();
}

void CWnd::SetDlgItemInt(int id, UINT v, BOOL sign)
{
    char buf[32];
    // With sign the value is read as int, e.g. 4294967295 shows as "-1".
    if (sign)
        std::snprintf(buf, sizeof buf, "%d", int(v));
    else
        std::snprintf(buf, sizeof buf, "%u", v);
    SetDlgItemText(id, buf);
}

UINT CWnd::GetDlgItemInt(int id, BOOL* trans, BOOL sign) const
{
    CString s;
    GetDlgItemText(id, s);
    s.Trim();
    char* end = nullptr;
    long long v = std::strtoll(s, &end, 10);
    // The trimmed text must be wholly decimal. Unsigned reading rejects negatives, and anything
    // outside INT32_MIN to UINT32_MAX fails, overflowing input included. With sign, "-5" gives
    // 4294967291 and TRUE; "12a" gives 0 and FALSE.
    bool ok = !s.IsEmpty() && end && !*end && (sign || v >= 0) && v >= INT32_MIN && v <= UINT32_MAX;
    if (trans) *trans = ok;
    return ok ? UINT(v) : 0;
}

LRESULT CWnd::SendDlgItemMessage(int id, UINT m, WPARAM w, LPARAM l) const
{
    return ::SendMessage(::GetDlgItem(m_hWnd, id), m, w, l);
}

void CWnd::CheckDlgButton(int id, UINT check) { SendDlgItemMessage(id, BM_SETCHECK, check, 0); }
UINT CWnd::IsDlgButtonChecked(int id) const { return UINT(SendDlgItemMessage(id, BM_GETCHECK, 0, 0)); }

void CWnd::CheckRadioButton(int first, int last, int checked)
{
    // Every id from first to last is set, so a checked id outside the range clears them all.
    for (int id = first; id <= last; ++id) CheckDlgButton(id, id == checked ? 1 : 0);
}

CWnd* CWnd::GetNextDlgTabItem(CWnd* ctl, BOOL previous) const
{
    std::vector<HWND> stops;
    // Only direct children, in z-order, that are tab stops, visible and enabled.
    for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        DWORD st = DWORD(::GetWindowLong(c, GWL_STYLE));
        if ((st & WS_TABSTOP) && (st & WS_VISIBLE) && !(st & WS_DISABLED)) stops.push_back(c);
    }
    if (stops.empty()) return nullptr;
    HWND from = ctl ? ctl->m_hWnd : nullptr;
    auto it = std::find(stops.begin(), stops.end(), from);
    // A control that is not a stop, or none, gives the first stop, or the last when going back.
    if (it == stops.end()) return FromHandle(previous ? stops.back() : stops.front());
    size_t i = size_t(it - stops.begin());
    size_t n = stops.size();
    // The order wraps: with 3 stops, back from index 0 gives (0 + 3 - 1) % 3 = 2.
    return FromHandle(stops[previous ? (i + n - 1) % n : (i + 1) % n]);
}

// ---- Position ----
void CWnd::MoveWindow(int x, int y, int cx, int cy, BOOL rep) { ::MoveWindow(m_hWnd, x, y, cx, cy, rep); }
void CWnd::MoveWindow(LPCRECT r, BOOL rep)
{
    if (r) ::MoveWindow(m_hWnd, r->left, r->top, r->right - r->left, r->bottom - r->top, rep);
}
BOOL CWnd::SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT f)
{
    return ::SetWindowPos(m_hWnd, insertAfterOf(after), x, y, cx, cy, f);
}
void CWnd::BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
void CWnd::GetWindowRect(LPRECT r) const { ::GetWindowRect(m_hWnd, r); }
void CWnd::GetClientRect(LPRECT r) const { ::GetClientRect(m_hWnd, r); }
void CWnd::ClientToScreen(LPPOINT p) const { ::ClientToScreen(m_hWnd, p); }
void CWnd::ClientToScreen(LPRECT r) const
{
    // The rect's left/top and right/bottom pairs are mapped as two points.
    if (r) {
        ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&r->left));
        ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&r->right));
    }
}
void CWnd::ScreenToClient(LPPOINT p) const { ::ScreenToClient(m_hWnd, p); }
void CWnd::ScreenToClient(LPRECT r) const
{
    if (r) {
        ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&r->left));
        ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&r->right));
    }
}
void CWnd::MapWindowPoints(CWnd* to, LPPOINT p, UINT n) const
{
    ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, p, n);
}
void CWnd::MapWindowPoints(CWnd* to, LPRECT r) const
{
    ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, reinterpret_cast<LPPOINT>(r), 2);
}

void CWnd::CenterWindow(CWnd* alt)
{
    RECT me, over;
    ::GetWindowRect(m_hWnd, &me);
    // The reference is alt, else the parent for a child window or the owner for a top-level one.
    HWND ref = alt ? alt->m_hWnd : (GetStyle() & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
    // An invisible or minimised reference, or none, gives way to the work area.
    if (ref && ::IsWindowVisible(ref) && !::IsIconic(ref))
        ::GetWindowRect(ref, &over);
    else
        SystemParametersInfo(SPI_GETWORKAREA, 0, &over, 0);
    int w = me.right - me.left, h = me.bottom - me.top;
    // Centred over the reference, e.g. a 200-wide window over 0 to 800 gets x = 300.
    int x = (over.left + over.right - w) / 2, y = (over.top + over.bottom - h) / 2;
    // A child's position is in its parent's client coordinates, so the screen point is converted;
    // a top-level position is passed through PvFitOverOwner.
    if (GetStyle() & WS_CHILD) {
        POINT p{x, y};
        ::ScreenToClient(::GetParent(m_hWnd), &p);
        x = p.x;
        y = p.y;
    } else {
        RECT fit = PvFitOverOwner(RECT{x, y, x + w, y + h}, ref);
        x = fit.left;
        y = fit.top;
    }
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- Painting ----
CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
// A DC got here or by GetDC is given back with ReleaseDC.
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
int CWnd::ReleaseDC(CDC* dc) { return dc ? ::ReleaseDC(m_hWnd, dc->m_hDC) : 0; }
CDC* CWnd::BeginPaint(LPPAINTSTRUCT ps) { return CDC::FromHandle(::BeginPaint(m_hWnd, ps)); }
void CWnd::EndPaint(LPPAINTSTRUCT ps) { ::EndPaint(m_hWnd, ps); }
void CWnd::Invalidate(BOOL e) { ::InvalidateRect(m_hWnd, nullptr, e); }
void CWnd::InvalidateRect(LPCRECT r, BOOL e) { ::InvalidateRect(m_hWnd, r, e); }
void CWnd::InvalidateRgn(CRgn* rgn, BOOL e) { ::InvalidateRgn(m_hWnd, rgn ? HRGN(*rgn) : nullptr, e); }
void CWnd::ValidateRect(LPCRECT r) { ::ValidateRect(m_hWnd, r); }
void CWnd::ValidateRgn(CRgn* rgn) { ::ValidateRgn(m_hWnd, rgn ? HRGN(*rgn) : nullptr); }
BOOL CWnd::GetUpdateRect(LPRECT r, BOOL e) { return ::GetUpdateRect(m_hWnd, r, e); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
BOOL CWnd::RedrawWindow(LPCRECT r, CRgn* rgn, UINT f)
{
    return ::RedrawWindow(m_hWnd, r, rgn ? HRGN(*rgn) : nullptr, f);
}
void CWnd::ScrollWindow(int dx, int dy, LPCRECT r, LPCRECT c) { ::ScrollWindow(m_hWnd, dx, dy, r, c); }
int CWnd::ScrollWindowEx(int dx, int dy, LPCRECT r, LPCRECT c, CRgn* rgn, LPRECT u, UINT f)
{
    return ::ScrollWindowEx(m_hWnd, dx, dy, r, c, rgn ? HRGN(*rgn) : nullptr, u, f);
}

// ---- Input ----
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }
CWnd* CWnd::SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
CWnd* CWnd::GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT ms, TIMERPROC fn) { return ::SetTimer(m_hWnd, id, ms, fn); }
BOOL CWnd::KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
void CWnd::CreateSolidCaret(int w, int h) { ::CreateCaret(m_hWnd, nullptr, w, h); }
// A bitmap handle of 1 asks for a gray caret.
void CWnd::CreateGrayCaret(int w, int h) { ::CreateCaret(m_hWnd, reinterpret_cast<HBITMAP>(uintptr_t(1)), w, h); }
void CWnd::ShowCaret() { ::ShowCaret(m_hWnd); }
void CWnd::HideCaret() { ::HideCaret(m_hWnd); }
void CWnd::SetCaretPos(POINT p) { ::SetCaretPos(p.x, p.y); }
CPoint CWnd::GetCaretPos()
{
    POINT p{0, 0};
    ::GetCaretPos(&p);
    return CPoint(p);
}
static std::string defaultCaption();

int CWnd::MessageBox(LPCTSTR text, LPCTSTR caption, UINT type)
{
    std::string cap;
    // With no caption the default one is used; cap keeps the text alive until the box returns.
    if (!caption) {
        cap = defaultCaption();
        caption = cap.c_str();
    }
    return ::MessageBox(m_hWnd, text, caption, type);
}

// ---- Scroll bars ----
CScrollBar* CWnd::GetScrollBarCtrl(int) const { return nullptr; }

// When GetScrollBarCtrl names a control, each scroll method below acts on it instead of the
// window's own bar.
BOOL CWnd::SetScrollInfo(int bar, LPSCROLLINFO si, BOOL redraw)
{
    if (!si) return FALSE;
    if (CScrollBar* sb = GetScrollBarCtrl(bar)) return sb->SetScrollInfo(si, redraw);
    ::SetScrollInfo(m_hWnd, bar, si, redraw);
    return TRUE;
}

BOOL CWnd::GetScrollInfo(int bar, LPSCROLLINFO si, UINT mask)
{
    if (!si) return FALSE;
    // The mask is written into si before either path reads it.
    si->fMask = mask;
    if (CScrollBar* sb = GetScrollBarCtrl(bar)) return sb->GetScrollInfo(si, mask);
    return ::GetScrollInfo(m_hWnd, bar, si);
}

int CWnd::SetScrollPos(int bar, int pos, BOOL redraw)
{
    if (CScrollBar* sb = GetScrollBarCtrl(bar)) return sb->SetScrollPos(pos, redraw);
    return ::SetScrollPos(m_hWnd, bar, pos, redraw);
}

int CWnd::GetScrollPos(int bar) const
{
    if (CScrollBar* sb = GetScrollBarCtrl(bar)) return sb->GetScrollPos();
    return ::GetScrollPos(m_hWnd, bar);
}

void CWnd::SetScrollRange(int bar, int lo, int hi, BOOL redraw)
{
    if (CScrollBar* sb = GetScrollBarCtrl(bar)) {
        sb->SetScrollRange(lo, hi, redraw);
        return;
    }
    ::SetScrollRange(m_hWnd, bar, lo, hi, redraw);
}

void CWnd::GetScrollRange(int bar, LPINT lo, LPINT hi) const
{
    if (CScrollBar* sb = GetScrollBarCtrl(bar)) {
        sb->GetScrollRange(lo, hi);
        return;
    }
    ::GetScrollRange(m_hWnd, bar, lo, hi);
}

int CWnd::GetScrollLimit(int bar)
{
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(bar, &si, SIF_RANGE | SIF_PAGE)) return 0;
    // The highest position the thumb can reach: nMax minus one page less one, a page of 0 counting
    // as 1, e.g. range 0 to 99 with a page of 10 gives 90.
    return si.nMax - std::max<int>(int(si.nPage) - 1, 0);
}

void CWnd::ShowScrollBar(UINT bar, BOOL show) { ::ShowScrollBar(m_hWnd, int(bar), show); }
BOOL CWnd::EnableScrollBar(int bar, UINT arrows) { return ::EnableScrollBar(m_hWnd, UINT(bar), arrows); }

// ---- Default handlers ----
int CWnd::OnCreate(LPCREATESTRUCT) { return int(Default()); }
// Each default handler replays the current message through DefWindowProc, so it must only be
// called while that same message is being handled.
BOOL CWnd::OnNcCreate(LPCREATESTRUCT) { return BOOL(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnNcPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return BOOL(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
BOOL CWnd::OnNcActivate(BOOL) { return BOOL(Default()); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return int(Default()); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return BOOL(Default()); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnDeadChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysDeadChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDblClk(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return BOOL(Default()); }
void CWnd::OnNcMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnNcRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcMButtonDown(UINT, CPoint) { Default(); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
void CWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar* sb)
{
    // A scroll bar control gets the message first; only when it declines does the default run.
    if (sb && ReflectLastMsg(sb->m_hWnd)) return;
    Default();
}
void CWnd::OnVScroll(UINT, UINT, CScrollBar* sb)
{
    if (sb && ReflectLastMsg(sb->m_hWnd)) return;
    Default();
}
void CWnd::OnCancelMode() { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
UINT CWnd::OnGetDlgCode() { return UINT(Default()); }
HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT)
{
    LRESULT r = 0;
    // A brush the control gives through reflection wins over the default one.
    if (pWnd && pWnd->m_hWnd != m_hWnd && ReflectLastMsg(pWnd->m_hWnd, &r)) return reinterpret_cast<HBRUSH>(r);
    return reinterpret_cast<HBRUSH>(Default());
}
void CWnd::OnWinIniChange(LPCTSTR) { Default(); }
void CWnd::OnSettingChange(UINT, LPCTSTR) { Default(); }
void CWnd::OnSysColorChange() { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnStyleChanged(int, LPSTYLESTRUCT) { Default(); }
void CWnd::OnStyleChanging(int, LPSTYLESTRUCT) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnParentNotify(UINT, LPARAM) { Default(); }
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT d)
{
    if (d && ReflectLastMsg(d->hwndItem)) return;
    Default();
}
void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT) { Default(); }
void CWnd::OnDeleteItem(int, LPDELETEITEMSTRUCT d)
{
    if (d && ReflectLastMsg(d->hwndItem)) return;
    Default();
}
int CWnd::OnCompareItem(int, LPCOMPAREITEMSTRUCT c)
{
    LRESULT r = 0;
    // The control's reflected answer is the comparison result.
    if (c && ReflectLastMsg(c->hwndItem, &r)) return int(r);
    return int(Default());
}

// CWnd's own map is empty: unmapped messages go straight to the default procedure.
BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

// ---- Window classes ----
LPCTSTR AfxRegisterWndClass(UINT style, HCURSOR cursor, HBRUSH bg, HICON icon)
{
    static std::set<std::string> names;
    char buf[96];
    // The name is built from the style and handle values, so equal arguments share one class.
    std::snprintf(buf, sizeof buf, "Afx:%x:%lx:%lx:%lx", style,
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(cursor)),
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(bg)),
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(icon)));
    // The set keeps each name alive for the whole run, so the returned pointer stays valid.
    auto it = names.insert(buf).first;
    WNDCLASS wc{};
    // Registered only when the instance does not have the class already; the plain default
    // procedure is used, as AfxWndProc is set on each window by the create hook.
    if (!::GetClassInfo(AfxGetInstanceHandle(), it->c_str(), &wc)) {
        wc.style = style;
        wc.lpfnWndProc = &::DefWindowProc;
        wc.hCursor = cursor;
        wc.hbrBackground = bg;
        wc.hIcon = icon;
        wc.lpszClassName = it->c_str();
        ::RegisterClass(&wc);
    }
    return it->c_str();
}

// ---- Message boxes ----
void PvSetMessageBoxCaption(LPCTSTR c) { g_caption = c ? c : ""; }
void PvSetMessageBoxCaptionSource(PvCaptionSource source) { g_captionSource = source; }

static std::string defaultCaption()
{
    // Asked at each box: the name may only become known once start-up has loaded the strings.
    if (g_captionSource)
        if (LPCTSTR c = g_captionSource(); c && *c) return c;
    if (!g_caption.empty()) return g_caption;
    char path[MAX_PATH + 1] = {};
    // readlink writes no NUL, so the returned length bounds the string; e.g. "/usr/bin/app" gives
    // "app", and an unreadable link gives "Error".
    ssize_t n = readlink("/proc/self/exe", path, MAX_PATH);
    if (n <= 0) return "Error";
    std::string s(path, size_t(n));
    size_t slash = s.rfind('/');
    return slash == std::string::npos ? s : s.substr(slash + 1);
}

int AfxMessageBox(LPCTSTR text, UINT type, UINT)
{
    // The active window owns the box, else the main window.
    HWND owner = ::GetActiveWindow();
    if (!owner) owner = PvGetMainWindow();
    // An icon is added only when none was asked for: a question mark for choice boxes, an
    // exclamation for a plain OK.
    if ((type & MB_ICONMASK) == 0) {
        switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
        case MB_YESNO:
        case MB_YESNOCANCEL: type |= MB_ICONQUESTION; break;
        case MB_OK: type |= MB_ICONEXCLAMATION; break;
        default: break;
        }
    }
    std::string cap = defaultCaption();
    return ::MessageBox(owner, text, cap.c_str(), type);
}

int AfxMessageBox(UINT nID, UINT type, UINT help)
{
    CString s;
    // A missing string gives an empty message rather than failing.
    if (!AfxLoadStringResource(nID, s)) s.Empty();
    // A help id of -1 becomes the string id.
    return AfxMessageBox(s, type, help == UINT(-1) ? nID : help);
}

// ---- DCs ----
CPaintDC::CPaintDC(CWnd* w) : m_hWnd(w ? w->m_hWnd : nullptr)
{
    // BeginPaint here and EndPaint in the destructor bound one paint cycle to the object's
    // lifetime.
    HDC h = ::BeginPaint(m_hWnd, &m_ps);
    if (h) Attach(h);
}

CPaintDC::~CPaintDC()
{
    // Detached first, so the object no longer holds the handle EndPaint ends.
    Detach();
    ::EndPaint(m_hWnd, &m_ps);
}

CClientDC::CClientDC(CWnd* w) : m_hWnd(w ? w->m_hWnd : nullptr)
{
    // When GetDC fails nothing is attached, and the destructor releases nothing.
    HDC h = ::GetDC(m_hWnd);
    if (h) Attach(h);
}

CClientDC::~CClientDC()
{
    HDC h = Detach();
    if (h) ::ReleaseDC(m_hWnd, h);
}

CWindowDC::CWindowDC(CWnd* w) : m_hWnd(w ? w->m_hWnd : nullptr)
{
    HDC h = ::GetWindowDC(m_hWnd);
    if (h) Attach(h);
}

CWindowDC::~CWindowDC()
{
    HDC h = Detach();
    if (h) ::ReleaseDC(m_hWnd, h);
}

// ---- CScrollBar ----
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

BOOL CScrollBar::Create(DWORD style, const RECT& r, CWnd* parent, UINT nID)
{
    // The system scroll bar class, made a child by CWnd::Create.
    return CWnd::Create("ScrollBar", nullptr, style, r, parent, nID);
}

BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO si, UINT mask)
{
    if (!si) return FALSE;
    si->fMask = mask;
    return ::GetScrollInfo(m_hWnd, SB_CTL, si);
}

int CScrollBar::GetScrollLimit()
{
    // Zeroed first, so a failed query gives a limit of 0.
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    ::GetScrollInfo(m_hWnd, SB_CTL, &si);
    return si.nMax - std::max<int>(int(si.nPage) - 1, 0);
}
