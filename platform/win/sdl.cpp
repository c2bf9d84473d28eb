// The SDL2 back end: each visible top-level window is a borderless native window at its desktop
// position showing the window's image; SDL events become raw input; only the parts of a window
// that changed are shown again; the loop sleeps until an event or a timer. On X11 it sleeps on
// the X connection itself: SDL's own wait wakes itself with a request to a window that may have
// just been destroyed.

#include "platform/win/deskfocus.h"
#include "platform/win/pvwin.h"
#include "platform/win/wincore.h"
#include "platform/win/x11link.h"
#include "platform/gdi/surface.h"
#include "platform/sys/system.h"

#include <SDL.h>
#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace pvwin {

namespace {

UINT vkFromSdl(SDL_Keycode k)
{
    if (k >= SDLK_a && k <= SDLK_z) return UINT('A' + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return UINT('0' + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return UINT(VK_F1 + (k - SDLK_F1));
    switch (k) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_MENU:
    case SDLK_APPLICATION: return VK_APPS;
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_EQUALS: return VK_OEM_PLUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_QUOTE: return VK_OEM_7;
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_KP_1:
    case SDLK_KP_2:
    case SDLK_KP_3:
    case SDLK_KP_4:
    case SDLK_KP_5:
    case SDLK_KP_6:
    case SDLK_KP_7:
    case SDLK_KP_8:
    case SDLK_KP_9: return UINT(VK_NUMPAD1 + (k - SDLK_KP_1));
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PERIOD: return VK_DECIMAL;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    default: return 0;
    }
}

// A cursor of the program's own image, in colour (the desktop keeps its black and white and
// its clear pixels as they are); null when SDL cannot make one.
SDL_Cursor* createImageCursor(const PvCursorImage& image)
{
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, image.width(), image.height(), 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return nullptr;
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < image.width(); ++x) {
            const char c = image.rows[size_t(y)][size_t(x)];
            row[x] = c == 'X' ? 0xFF000000u : c == '.' ? 0xFFFFFFFFu : 0u;
        }
    }
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, image.hotSpot.x, image.hotSpot.y);
    SDL_FreeSurface(surface);
    return cursor;
}

SDL_SystemCursor sdlCursorFor(uintptr_t id)
{
    switch (id) {
    case 32513: return SDL_SYSTEM_CURSOR_IBEAM;
    case 32514: return SDL_SYSTEM_CURSOR_WAIT;
    case 32515: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case 32642: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case 32643: return SDL_SYSTEM_CURSOR_SIZENESW;
    case 32644: return SDL_SYSTEM_CURSOR_SIZEWE;
    case 32645: return SDL_SYSTEM_CURSOR_SIZENS;
    case 32646: return SDL_SYSTEM_CURSOR_SIZEALL;
    case 32648: return SDL_SYSTEM_CURSOR_NO;
    case 32649: return SDL_SYSTEM_CURSOR_HAND;
    case 32650: return SDL_SYSTEM_CURSOR_WAITARROW;
    default: return SDL_SYSTEM_CURSOR_ARROW;
    }
}

class SdlBackend;
SdlBackend* g_sdl = nullptr;

class SdlBackend : public Backend, private DesktopFocus::Host {
public:
    SdlBackend() : m_serverCopies(!SDL_GetHintBoolean(SDL_HINT_FRAMEBUFFER_ACCELERATION, SDL_FALSE)), m_focus(*this)
    {
        g_sdl = this;
    }
    ~SdlBackend() override
    {
        g_sdl = nullptr;
        for (auto& [h, w] : m_windows) SDL_DestroyWindow(w);
        for (auto& [id, c] : m_cursors) SDL_FreeCursor(c);
        for (auto& [id, c] : m_imageCursors)
            if (c) SDL_FreeCursor(c);
        SDL_Quit();
    }

    const char* name() const override { return "sdl"; }

    void windowChanged(HWND h) override
    {
        Wnd* w = W(h);
        auto it = m_windows.find(h);
        if (w && w->minimized && it != m_windows.end() && (w->style & WS_VISIBLE) && x11::WindowManagerRunning()) {
            // The window manager keeps the minimised window (its panel gives it back). Without
            // one nothing would change on screen: the window goes out of sight until the program
            // restores it.
            SDL_MinimizeWindow(it->second);
            m_focus.minimizing();
            return;
        }
        bool show = w && IsTopLevel(w) && (w->style & WS_VISIBLE) && !w->minimized;
        if (!show) {
            if (it != m_windows.end()) destroyNative(it);
            return;
        }
        int cx = std::max<LONG>(1, w->rc.right - w->rc.left), cy = std::max<LONG>(1, w->rc.bottom - w->rc.top);
        if (it == m_windows.end()) {
            Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
            if (w->exStyle & WS_EX_TOOLWINDOW) flags |= SDL_WINDOW_SKIP_TASKBAR;
            // Menus and tips never take the focus from the window they belong to.
            if (DesktopFocus::isPopupMenu(h)) flags |= SDL_WINDOW_POPUP_MENU;
            if (w->exStyle & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
            SDL_Window* sw = SDL_CreateWindow(w->text.c_str(), w->rc.left, w->rc.top, cx, cy, flags);
            if (!sw) {
                std::fprintf(stderr, "SDL_CreateWindow: %s\n", SDL_GetError());
                return;
            }
            // SDL's OpenGL way of presenting makes the native window anew for its first surface:
            // done before it is shown, its X window is the one kept.
            SDL_GetWindowSurface(sw);
            m_windows[h] = sw;
            m_byId[SDL_GetWindowID(sw)] = h;
            bool first = !x11::Attached();
            unsigned long xw = x11::Attach(sw);
            if (xw) m_byXid[xw] = h;
            x11::SetTitle(xw, w->text.c_str());
            // Captions drawn before the display was known may offer a minimise that can't be undone.
            if (first && !keepsMinimized())
                for (HWND t : Desktop()->children) MarkFrameDirty(t);
            if (!xw) {
                SDL_ShowWindow(sw);
            } else {
                // SDL's own show gives every window the focus when no window manager runs; which
                // window holds it is ours to say.
                if (DesktopFocus::isPopupMenu(h)) x11::NeverFocus(xw);
                x11::MapWithoutFocus(xw);
            }
            if (Input().active == h) m_focus.give(h);
            m_dirty[h].all = true;
        } else {
            SDL_Window* sw = it->second;
            if (SDL_GetWindowFlags(sw) & SDL_WINDOW_MINIMIZED) {
                SDL_RestoreWindow(sw);
                m_dirty[h].all = true;
            }
            int x, y, ox, oy;
            SDL_GetWindowPosition(sw, &x, &y);
            if (x != w->rc.left || y != w->rc.top) SDL_SetWindowPosition(sw, w->rc.left, w->rc.top);
            SDL_GetWindowSize(sw, &ox, &oy);
            if (ox != cx || oy != cy) {
                // A new size is a new picture; a move alone keeps it (the desktop exposes what it must).
                SDL_SetWindowSize(sw, cx, cy);
                m_dirty[h].all = true;
            }
            if (const char* t = SDL_GetWindowTitle(sw); !t || w->text != t) {
                SDL_SetWindowTitle(sw, w->text.c_str());
                x11::SetTitle(xidOf(h), w->text.c_str());
            }
        }
    }

    // The server stacks what it shows: a window brought to the top of ours is shown above the
    // others there too, at once and without the keyboard. A window manager may stack again when
    // the keyboard moves (openbox keeps a focused window that fills the screen undecorated, our
    // frame, above all others, and puts it just beneath the window it then loses the keyboard
    // to): when the keyboard reaches one of the windows just raised, they are raised again, in
    // the same order, until it reaches the last one.
    void raised(HWND h) override
    {
        if (GetTickCount() - m_raised.at > kRaiseAgainMs) m_raised.windows.clear();
        if (!raiseNow(h)) return;
        std::erase(m_raised.windows, h);
        m_raised.windows.push_back(h);
        m_raised.at = GetTickCount();
    }

    void present(HWND top, const RECT* rc) override
    {
        if (!top) return;
        Damage& d = m_dirty[top];
        if (!rc)
            d.all = true;
        else if (!d.all && rc->right > rc->left && rc->bottom > rc->top)
            d.add(*rc);
    }

    // The server moves what it shows itself, and only what it could not move is sent again. One
    // copy at a time: until the server has answered, what it exposed may have moved with it.
    void scrolled(HWND top, const RECT& moved, int dx, int dy) override
    {
        Damage& pending = m_dirty[top];
        const unsigned long xw = m_serverCopies && !m_copy && !pending.all ? xidOf(top) : 0;
        const RECT from = RectOffset(moved, -dx, -dy);
        const unsigned long serial = xw ? x11::CopyArea(xw, from.left, from.top, moved.right - moved.left,
                                                        moved.bottom - moved.top, moved.left, moved.top)
                                        : 0;
        if (!serial) {
            present(top, &moved);
            return;
        }
        m_copy = Copy{top, moved, dx, dy, serial};
        // What the screen did not show yet, and the caret drawn on it, moved with the pixels.
        std::vector<RECT> stale = pending.rects;
        if (auto c = m_caretShown.find(top); c != m_caretShown.end()) stale.push_back(c->second);
        showWhereCopied(stale);
    }

    void setCursor(HCURSOR c) override
    {
        uintptr_t id = reinterpret_cast<uintptr_t>(c);
        if (!c) {
            SDL_ShowCursor(SDL_DISABLE);
            return;
        }
        SDL_ShowCursor(SDL_ENABLE);
        if (const PvCursorImage* image = PvGetCursorImage(c)) {
            auto it = m_imageCursors.find(id);
            if (it == m_imageCursors.end()) it = m_imageCursors.emplace(id, createImageCursor(*image)).first;
            if (it->second) {
                SDL_SetCursor(it->second);
                return;
            }
        }
        SDL_SystemCursor shape = sdlCursorFor(id);
        auto it = m_cursors.find(shape);
        if (it == m_cursors.end()) it = m_cursors.emplace(shape, SDL_CreateSystemCursor(shape)).first;
        if (it->second) SDL_SetCursor(it->second);
    }

    bool clipboardText(std::string* out) override
    {
        if (!SDL_HasClipboardText()) return false;
        char* t = SDL_GetClipboardText();
        if (!t) return false;
        *out = t;
        SDL_free(t);
        return true;
    }

    void setClipboardText(const std::string& s) override { SDL_SetClipboardText(s.c_str()); }

    // One read of the desktop's events per call: each of SDL's polls reads its connection anew.
    void poll() override
    {
        PvInputNewRead();
        SDL_PumpEvents();
        SDL_Event e;
        while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handle(e);
    }

    bool wait(DWORD timeout) override
    {
        flush();
        DWORD budget = 0;
        if (TimeBudget(&budget)) timeout = std::min(timeout, budget);
        // A click that did not make its window active: the active one takes the keyboard when
        // the click's wait is over.
        if (m_focus.awaitingClick()) timeout = std::min(timeout, m_focus.waitLimit());
        // A script's wait that has already passed (the step before it took longer) lets the
        // next line run now: the script's clock never waits for outside events.
        else if (ScriptedRun() && !ScriptExhausted())
            timeout = 0;
        // The caret blinks on its own clock; only its window is redrawn.
        InputState& in = Input();
        bool caretShown = in.caretOwner && in.caretHide == 0 && IsWindowVisible(in.caretOwner);
        DWORD now = GetTickCount();
        if (caretShown) {
            DWORD since = now - m_lastBlink;
            if (since >= GetCaretBlinkTime()) {
                in.caretBlinkOff = !in.caretBlinkOff;
                m_lastBlink = now;
                const RECT caretOnly{0, 0, 0, 0};
                present(TopLevelOf(in.caretOwner), &caretOnly);
                flush();
                since = 0;
            }
            timeout = std::min<DWORD>(timeout, GetCaretBlinkTime() - since);
        } else {
            in.caretBlinkOff = false;
            m_lastBlink = now;
        }
        int ms = timeout == 0xFFFFFFFF ? -1 : int(std::min<DWORD>(timeout, 0x7FFFFFFF));
        SDL_Event e;
        if (x11::Attached()) {
            x11::WaitReadable(ms);
            poll();
        } else if (ms < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, ms)) {
            PvInputNewRead();
            handle(e);
            poll();
        }
        TimeBudget(nullptr);
        return true;
    }

    void presentNow() override { flush(); }

    bool keepsMinimized() override { return x11::WindowManagerRunning(); }

    // A native box of SDL's own held the desktop's focus: the active window takes it back.
    void focusTakenAway() { m_focus.takenAway(); }

    // Shows what changed of each window since the last time: the damaged parts and the caret's
    // old and new places, copied once from the window's picture into the native window.
    void flush()
    {
        m_focus.sync();
        std::map<HWND, Damage> dirty;
        dirty.swap(m_dirty);
        // A caret that left a window, or moved in it, is wiped where it was drawn.
        for (const auto& [h, rc] : m_caretShown) {
            RECT now{};
            bool same = CaretRectIn(h, &now) && now.left == rc.left && now.top == rc.top && now.right == rc.right &&
                        now.bottom == rc.bottom;
            if (!same) dirty.try_emplace(h);
        }
        for (auto& [h, d] : dirty) {
            auto it = m_windows.find(h);
            if (it == m_windows.end() || !W(h)) continue;
            SDL_Window* sw = it->second;
            SDL_Surface* target = SDL_GetWindowSurface(sw);
            if (!target) continue;
            std::vector<RECT> parts;
            RECT whole{0, 0, target->w, target->h};
            if (d.all)
                parts.push_back(whole);
            else
                parts = d.rects;
            RECT caret{};
            bool caretNow = CaretRectIn(h, &caret);
            auto was = m_caretShown.find(h);
            if (was != m_caretShown.end()) parts.push_back(was->second);
            if (caretNow) {
                parts.push_back(caret);
                m_caretShown[h] = caret;
            } else if (was != m_caretShown.end()) {
                m_caretShown.erase(was);
            }
            std::vector<SDL_Rect> shown;
            for (const RECT& r : parts) {
                RECT c = RectIntersect(r, whole);
                if (!RectEmpty(c)) shown.push_back(SDL_Rect{c.left, c.top, c.right - c.left, c.bottom - c.top});
            }
            if (shown.empty()) continue;
            if (shown.size() > kMaxParts) {
                // Many small parts cost more one by one than their bounds at once.
                RECT b = RectIntersect(boundsOf(parts), whole);
                shown.assign(1, SDL_Rect{b.left, b.top, b.right - b.left, b.bottom - b.top});
            }
            std::vector<RECT> clip;
            for (const SDL_Rect& r : shown) clip.push_back(RECT{r.x, r.y, r.x + r.w, r.y + r.h});
            compose(h, target, clip);
            SDL_UpdateWindowSurfaceRects(sw, shown.data(), int(shown.size()));
        }
    }

private:
    // What of a window must be shown again: all of it, or a few rectangles (window coordinates).
    struct Damage {
        bool all = false;
        std::vector<RECT> rects;
        void add(const RECT& r)
        {
            for (const RECT& o : rects)
                if (contains(o, r)) return;
            std::erase_if(rects, [&r](const RECT& o) { return contains(r, o); });
            if (rects.size() >= kMaxParts) {
                // Past a few parts the bounds serve; a window never grows an unbounded list.
                RECT b = boundsOf(rects);
                rects.assign(1, boundsOf(std::vector<RECT>{b, r}));
                return;
            }
            rects.push_back(r);
        }
    };
    static constexpr size_t kMaxParts = 32;
    static bool contains(const RECT& outer, const RECT& r)
    {
        return r.left >= outer.left && r.top >= outer.top && r.right <= outer.right && r.bottom <= outer.bottom;
    }

    // A move of a window's pixels the server has not answered yet.
    struct Copy {
        HWND top = nullptr;
        RECT moved{};  // where the pixels went (window coordinates)
        int dx = 0, dy = 0;
        unsigned long serial = 0;  // of the copy request
    };
    const bool m_serverCopies;  // SDL shows windows through plain X images, which the server can move
    std::optional<Copy> m_copy;

    // Parts of the window that were wrong on the screen when the copy ran: where they went is
    // wrong too.
    void showWhereCopied(const std::vector<RECT>& wrong)
    {
        const Copy c = *m_copy;
        const RECT from = RectOffset(c.moved, -c.dx, -c.dy);
        for (const RECT& r : wrong) {
            RECT to = RectIntersect(RectOffset(RectIntersect(r, from), c.dx, c.dy), c.moved);
            if (!RectEmpty(to)) present(c.top, &to);
        }
    }

    std::map<HWND, SDL_Window*> m_windows;
    std::map<Uint32, HWND> m_byId;
    std::map<unsigned long, HWND> m_byXid;
    std::map<HWND, Damage> m_dirty;
    std::map<HWND, RECT> m_caretShown;  // where the caret was last drawn on a native window
    DesktopFocus m_focus;
    // The windows brought to the top lately, the last one last, and when.
    struct Raised {
        std::vector<HWND> windows;
        DWORD at = 0;
    } m_raised;
    static constexpr DWORD kRaiseAgainMs = 2000;  // a window manager's activation comes by then
    unsigned long m_offerTime = 0;                // the server time of the window manager's latest focus offer
    bool m_serverKeyPress = false;                // the event just read was the server's key press
    std::map<SDL_SystemCursor, SDL_Cursor*> m_cursors;
    std::map<uintptr_t, SDL_Cursor*> m_imageCursors;  // the program's own images, by handle
    DWORD m_lastBlink = 0;

    static RECT boundsOf(const std::vector<RECT>& rs)
    {
        RECT b{0, 0, 0, 0};
        bool first = true;
        for (const RECT& r : rs) {
            if (RectEmpty(r)) continue;
            if (first)
                b = r;
            else
                b = RECT{std::min(b.left, r.left), std::min(b.top, r.top), std::max(b.right, r.right),
                         std::max(b.bottom, r.bottom)};
            first = false;
        }
        return b;
    }

    // A window that held the keyboard leaves it to nothing (without a window manager nobody
    // else hands it on): the active window takes it back at the next flush.
    void destroyNative(std::map<HWND, SDL_Window*>::iterator it)
    {
        const HWND h = it->first;
        unsigned long xw = xidOf(h);
        bool hadFocus = xw && x11::FocusedWindow() == xw;
        forget(it->first, it->second);
        SDL_DestroyWindow(it->second);
        m_windows.erase(it);
        if (hadFocus) m_focus.goneWithFocus(h);
    }

    // The window's X window as SDL has it now.
    unsigned long xidOf(HWND h) const
    {
        auto it = m_windows.find(h);
        return it == m_windows.end() ? 0 : x11::Attach(it->second);
    }

    void forget(HWND h, SDL_Window* sw)
    {
        m_byId.erase(SDL_GetWindowID(sw));
        for (auto it = m_byXid.begin(); it != m_byXid.end();) it = it->second == h ? m_byXid.erase(it) : std::next(it);
        m_dirty.erase(h);
        m_caretShown.erase(h);
        m_focus.forget(h);
        std::erase(m_raised.windows, h);
        if (m_copy && m_copy->top == h) m_copy.reset();
    }

    // Copies the parts into the native window's pixels; straight in when they are laid out as
    // the picture is (32-bit xRGB, as X11 gives), else through a picture of the window's size.
    static void compose(HWND h, SDL_Surface* target, const std::vector<RECT>& parts)
    {
        const SDL_PixelFormat* f = target->format;
        bool sameLayout =
            f->BytesPerPixel == 4 && f->Rmask == 0x00FF0000 && f->Gmask == 0x0000FF00 && f->Bmask == 0x000000FF;
        if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
        if (sameLayout) {
            cairo_surface_t* dst = cairo_image_surface_create_for_data(
                static_cast<unsigned char*>(target->pixels), CAIRO_FORMAT_RGB24, target->w, target->h, target->pitch);
            ComposeWindowParts(h, dst, parts);
            cairo_surface_destroy(dst);
        } else {
            cairo_surface_t* img = PvCreateWindowSurface(target->w, target->h);
            ComposeWindowParts(h, img, parts);
            SDL_Surface* src =
                SDL_CreateRGBSurfaceFrom(cairo_image_surface_get_data(img), target->w, target->h, 32,
                                         cairo_image_surface_get_stride(img), 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
            if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
            if (src) {
                for (const RECT& r : parts) {
                    SDL_Rect sr{r.left, r.top, r.right - r.left, r.bottom - r.top};
                    SDL_Rect dr = sr;
                    SDL_BlitSurface(src, &sr, target, &dr);
                }
                SDL_FreeSurface(src);
            }
            PvDestroyWindowSurface(img);
            return;
        }
        if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    }

    bool windowManager() override { return x11::WindowManagerRunning(); }
    bool native(HWND h) override { return m_windows.count(h) != 0; }
    bool focusNobody() override { return x11::FocusedWindow() == 0; }

    bool raiseNow(HWND h)
    {
        const Wnd* w = W(h);
        const unsigned long xw = w && !w->minimized && !DesktopFocus::isPopupMenu(h) ? xidOf(h) : 0;
        if (xw) x11::RaiseWithoutFocus(xw);
        return xw != 0;
    }

    void raiseAgainOn(HWND h)
    {
        std::vector<HWND>& raised = m_raised.windows;
        if (GetTickCount() - m_raised.at > kRaiseAgainMs) raised.clear();
        if (std::find(raised.begin(), raised.end(), h) == raised.end()) return;
        for (HWND r : raised)
            if (IsWindowVisible(r)) raiseNow(r);
        if (raised.back() == h) raised.clear();
    }

    void activate(HWND h) override
    {
        auto it = m_windows.find(h);
        if (it == m_windows.end()) return;
        unsigned long xw = xidOf(h);
        if (!xw) {
            SDL_RaiseWindow(it->second);
            SDL_SetWindowInputFocus(it->second);
            return;
        }
        if (x11::WindowManagerRunning())
            x11::RequestActivation(xw);
        else
            x11::Raise(xw);
        x11::FocusWindow(xw, 0);
    }

    void focus(HWND h, unsigned long time) override
    {
        if (unsigned long xw = xidOf(h)) x11::FocusWindow(xw, time);
    }

    HWND hwndOf(Uint32 id)
    {
        auto it = m_byId.find(id);
        if (it == m_byId.end() || !IsWindow(it->second)) return nullptr;
        return it->second;
    }

    POINT screenPoint(Uint32 windowId, int x, int y)
    {
        HWND h = hwndOf(windowId);
        Wnd* w = W(h);
        if (!w) return Input().cursor;
        return POINT{w->rc.left + x, w->rc.top + y};
    }

    // The server lost some of a window's pixels, or a copy could not find them: shown again. Lost
    // before a copy it has not answered ran, they were moved as well.
    void exposed(const SDL_SysWMmsg* msg)
    {
        x11::Exposed ex;
        if (!x11::ExposeArea(msg, &ex)) return;
        auto it = m_byXid.find(ex.xwindow);
        if (it == m_byXid.end()) return;
        const RECT r{ex.x, ex.y, ex.x + ex.cx, ex.y + ex.cy};
        present(it->second, &r);
        if (!ex.byCopy && m_copy && m_copy->top == it->second && ex.serial < m_copy->serial) showWhereCopied({r});
    }

    void handle(const SDL_Event& e)
    {
        const bool afterServerKeyPress = m_serverKeyPress;
        m_serverKeyPress = e.type == SDL_SYSWMEVENT && x11::IsKeyPress(e.syswm.msg);
        switch (e.type) {
        case SDL_MOUSEMOTION: {
            POINT p = screenPoint(e.motion.windowID, e.motion.x, e.motion.y);
            PvInputMouseMove(p.x, p.y);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                HWND h = hwndOf(e.button.windowID);
                // A window manager that left a minimised window in sight: the click is the user's
                // way back to it, and goes on to where it was aimed.
                if (Wnd* m = W(h); m && m->minimized) {
                    ShowWindow(h, SW_RESTORE);
                    if (!IsWindow(h)) break;
                }
                m_focus.clicked(h);
            }
            POINT p = screenPoint(e.button.windowID, e.button.x, e.button.y);
            // The press goes where the server saw it, not to a window of ours that the desktop
            // stacked beneath that one (without a grab the server gives a press to the window in
            // sight under the pointer).
            if (e.type == SDL_MOUSEBUTTONDOWN && IsWindow(hwndOf(e.button.windowID)) && !GetCapture())
                StackBeneathAt(hwndOf(e.button.windowID), p);
            PvInputMouseMove(p.x, p.y);
            int b = e.button.button == SDL_BUTTON_RIGHT    ? PV_BUTTON_RIGHT
                    : e.button.button == SDL_BUTTON_MIDDLE ? PV_BUTTON_MIDDLE
                                                           : PV_BUTTON_LEFT;
            PvInputMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
            break;
        }
        case SDL_MOUSEWHEEL: {
            POINT p = Input().cursor;
            int dy = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            if (dy) PvInputWheel(p.x, p.y, dy * WHEEL_DELTA);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            UINT vk = vkFromSdl(e.key.keysym.sym);
            // When one of our windows gains the focus SDL reports the modifiers still held as
            // pressed, with no press from the server: the Alt of an Alt+C that closed the window
            // before. That Alt is held, not pressed again.
            const bool modifier = vk == VK_MENU || vk == VK_CONTROL || vk == VK_SHIFT;
            if (e.type == SDL_KEYDOWN && modifier && !e.key.repeat && x11::Attached() && !afterServerKeyPress)
                PvInputKeyHeld(vk);
            else if (vk)
                PvInputKey(vk, e.type == SDL_KEYDOWN);
            break;
        }
        case SDL_TEXTINPUT: PvInputText(e.text.text); break;
        case SDL_WINDOWEVENT: {
            HWND h = hwndOf(e.window.windowID);
            if (!h) break;
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE: PostMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0); break;
            case SDL_WINDOWEVENT_EXPOSED:
                // On X11 the expose events themselves name the part to show again.
                if (!x11::Attached()) m_dirty[h].all = true;
                break;
            case SDL_WINDOWEVENT_SHOWN:
                // A window manager reads a title as it takes the window in and hears of changes
                // only from then on: a title given between our map request and then (a pop-up is
                // named once shown) is lost to it, and its panel lists the window as "Unnamed".
                // Named again now that it is in sight.
                if (const Wnd* w = W(h)) x11::SetTitle(xidOf(h), w->text.c_str());
                // A window manager maps a window when it is ready: the active one takes the
                // keyboard now if the request made before found it out of sight.
                m_focus.shown(h);
                break;
            case SDL_WINDOWEVENT_RESTORED:
                if (Wnd* w = W(h); w && w->minimized) ShowWindow(h, SW_RESTORE);
                break;
            // A menu taking the focus must leave its owner's caption active and its tracking
            // (capture) alone.
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                m_focus.focusIn(h);
                if (IsWindow(h)) raiseAgainOn(h);
                break;
            case SDL_WINDOWEVENT_TAKE_FOCUS: m_focus.offered(h, m_offerTime); break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                CancelCaptureOf(h);
                m_focus.focusOut(h);
                break;
            case SDL_WINDOWEVENT_MOVED: {
                Wnd* w = W(h);
                if (w && (w->rc.left != e.window.data1 || w->rc.top != e.window.data2))
                    SetWindowPos(h, nullptr, e.window.data1, e.window.data2, 0, 0,
                                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                break;
            }
            case SDL_WINDOWEVENT_SIZE_CHANGED: {
                Wnd* w = W(h);
                if (w && (w->rc.right - w->rc.left != e.window.data1 || w->rc.bottom - w->rc.top != e.window.data2))
                    SetWindowPos(h, nullptr, 0, 0, e.window.data1, e.window.data2,
                                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                m_dirty[h].all = true;
                break;
            }
            default: break;
            }
            break;
        }
        case SDL_SYSWMEVENT: {
            unsigned long xw = 0, time = 0;
            // SDL's own take-focus event follows, without the time.
            if (x11::TakeFocusOffer(e.syswm.msg, &xw, &time)) {
                m_offerTime = time;
                break;
            }
            exposed(e.syswm.msg);
            if (x11::CopyDone(e.syswm.msg, &xw) && m_copy && xidOf(m_copy->top) == xw) m_copy.reset();
            break;
        }
        case SDL_QUIT: {
            HWND main = PvGetMainWindow();
            if (main)
                PvRequestClose(main);
            else
                PostQuitMessage(0);
            break;
        }
        default: break;
        }
    }
};

}  // namespace

std::unique_ptr<Backend> CreateSdlBackend()
{
    // X shared memory shows a window's changed parts cheaply; SDL's default, software OpenGL on
    // most desktops without a GPU driver, costs a full frame and threads. SDL_FRAMEBUFFER_ACCELERATION
    // in the environment still chooses.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    // A click that makes a window active also does what it clicked. SDL drops a press that comes
    // within a few milliseconds of its window's focus: under a window manager that focuses on
    // press, the first click on an inactive window, and under load any click read together with a
    // focus change.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return nullptr;
    }
    NoteTerminateBesideSdl();
    const char* scr = std::getenv("PV_SCREEN");
    SDL_DisplayMode mode;
    if ((!scr || !*scr) && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
        PvSetSystemMetric(SM_CXSCREEN, mode.w);
        PvSetSystemMetric(SM_CYSCREEN, mode.h);
        // A maximised window takes what the desktop leaves free (all of it without a panel).
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
            RECT work{usable.x, usable.y, usable.x + usable.w, usable.y + usable.h};
            PvSetWorkArea(&work);
        }
    }
    SDL_StartTextInput();
    Input().nativeText = true;
    return std::make_unique<SdlBackend>();
}

int SdlMessageBox(HWND owner, LPCTSTR text, LPCTSTR caption, UINT type)
{
    static const struct {
        UINT type;
        int ids[3];
        const char* names[3];
    } sets[] = {
        {MB_OK, {IDOK, 0, 0}, {"OK", nullptr, nullptr}},
        {MB_OKCANCEL, {IDOK, IDCANCEL, 0}, {"OK", "Cancel", nullptr}},
        {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, {"&Abort", "&Retry", "&Ignore"}},
        {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, {"&Yes", "&No", "Cancel"}},
        {MB_YESNO, {IDYES, IDNO, 0}, {"&Yes", "&No", nullptr}},
        {MB_RETRYCANCEL, {IDRETRY, IDCANCEL, 0}, {"&Retry", "Cancel", nullptr}},
    };
    UINT t = type & MB_TYPEMASK;
    const auto* set = &sets[0];
    for (const auto& s : sets)
        if (s.type == t) set = &s;
    SDL_MessageBoxButtonData buttons[3];
    int n = 0;
    size_t def = (type & MB_DEFMASK) >> 8;
    for (int i = 0; i < 3 && set->ids[i]; ++i, ++n) {
        buttons[i].buttonid = set->ids[i];
        buttons[i].text = set->names[i][0] == '&' ? set->names[i] + 1 : set->names[i];
        buttons[i].flags = 0;
        if (size_t(i) == def) buttons[i].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (set->ids[i] == IDCANCEL || (n == 0 && set->ids[1] == 0))
            buttons[i].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    }
    Uint32 flags = (type & MB_ICONMASK) == MB_ICONHAND          ? SDL_MESSAGEBOX_ERROR
                   : (type & MB_ICONMASK) == MB_ICONEXCLAMATION ? SDL_MESSAGEBOX_WARNING
                                                                : SDL_MESSAGEBOX_INFORMATION;
    HWND top = owner ? TopLevelOf(owner) : GetActiveWindow();
    HWND focus = GetFocus();
    if (HWND active = GetActiveWindow()) Send(active, WM_CANCELMODE, 0, 0);
    CancelCaptureOf(nullptr);
    bool disabled = top && IsWindowEnabled(top) && !EnableWindow(top, FALSE);
    SDL_MessageBoxData data{flags, nullptr, caption, text, n, buttons, nullptr};
    int answer = set->ids[def < size_t(n) ? def : 0];
    int pressed = 0;
    if (SDL_ShowMessageBox(&data, &pressed) == 0 && pressed > 0) answer = pressed;
    if (g_sdl) g_sdl->focusTakenAway();
    if (disabled && IsWindow(top)) EnableWindow(top, TRUE);
    if (top && IsWindow(top)) SetActiveWindow(top);
    if (focus && IsWindow(focus) && GetFocus() != focus) SetFocus(focus);
    return answer;
}

}  // namespace pvwin
