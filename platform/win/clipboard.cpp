// The clipboard: formats hold global-memory blocks; CF_TEXT is exchanged with the desktop's
// clipboard when the back end has one (SDL2), so other programs see what is copied here.

#include "platform/win/pvwin.h"
#include "platform/win/wincore.h"
#include "platform/sys/globalmem.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

using namespace pvwin;

namespace {
// Deleter for the stored blocks: GlobalFree runs whenever a map entry is replaced, erased or
// cleared, so each block held in data is released exactly once.
struct BlockFree {
    void operator()(HGLOBAL h) const { GlobalFree(h); }
};
// The clipboard owns what it was given: a block lives until it is replaced, emptied, or the
// program ends.
using Block = std::unique_ptr<std::remove_pointer_t<HGLOBAL>, BlockFree>;

// open is true between a successful OpenClipboard and CloseClipboard; opener is the window passed
// to OpenClipboard and becomes owner on EmptyClipboard; data is keyed and sorted by format, which
// gives EnumClipboardFormats its ascending order; textChanged records a text write or an empty
// during the current open, and CloseClipboard acts on it.
struct Clipboard {
    bool open = false;
    HWND opener = nullptr;
    HWND owner = nullptr;
    std::map<UINT, Block> data;
    bool textChanged = false;
    std::string lastPushed;  // what we last gave the desktop, to notice other programs' copies
};
// One clipboard for the process, created on first use.
Clipboard& C()
{
    static Clipboard c;
    return c;
}

void freeAll() { C().data.clear(); }

HGLOBAL textBlock(const std::string& s)
{
    // The size counts the terminating NUL, so a reader can stop at it or at GlobalSize. Returns
    // null when the allocation fails, and callers then store an empty entry.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, s.size() + 1);
    if (!h) return nullptr;
    if (void* p = GlobalLock(h)) {
        memcpy(p, s.c_str(), s.size() + 1);
        GlobalUnlock(h);
    }
    return h;
}

// Another program's copy replaces what this one had put there.
void adoptDesktopText()
{
    std::string text;
    // When the back end reports no text, what this program holds stays as it is.
    if (!CurrentBackend().clipboardText(&text)) return;
    Clipboard& c = C();
    // The text we pushed ourselves comes back unchanged; keeping our own formats means the other
    // formats copied with it survive the round trip.
    if (c.data.count(CF_TEXT) && text == c.lastPushed) return;
    freeAll();
    // No window of this program owns text that came from elsewhere, so no window is told of its
    // loss later.
    c.owner = nullptr;
    c.lastPushed = text;
    c.data[CF_TEXT].reset(textBlock(text));
}
}  // namespace

namespace {
// When set, every OpenClipboard fails, so callers' failure paths can be exercised.
bool g_clipboardFails = false;
}  // namespace

void PvSetClipboardFails(bool fails) { g_clipboardFails = fails; }

BOOL OpenClipboard(HWND h)
{
    Clipboard& c = C();
    // Only one opening at a time; a second OpenClipboard, even from the same window, fails until
    // CloseClipboard. A null window is allowed and leaves the clipboard without an opener.
    if (c.open || g_clipboardFails) return FALSE;
    if (h && !IsWindow(h)) return FALSE;
    c.open = true;
    c.opener = h;
    // Cleared so that a close with no writes sends nothing to the desktop.
    c.textChanged = false;
    adoptDesktopText();
    return TRUE;
}

BOOL CloseClipboard()
{
    Clipboard& c = C();
    if (!c.open) return FALSE;
    c.open = false;
    // Text reaches the desktop only at close, once per opening. If CF_TEXT was emptied and not set
    // again, an empty string is pushed; lastPushed is updated first so the next adoption
    // recognises the echo.
    if (c.textChanged) {
        c.textChanged = false;
        std::string text;
        auto it = c.data.find(CF_TEXT);
        if (it != c.data.end() && it->second) {
            HGLOBAL h = it->second.get();
            SIZE_T n = GlobalSize(h);
            if (const char* p = static_cast<const char*>(GlobalLock(h))) {
                // strnlen bounded by the block size stops at the first NUL even when a block holds
                // none.
                text.assign(p, strnlen(p, n));
                GlobalUnlock(h);
            }
        }
        c.lastPushed = text;
        CurrentBackend().setClipboardText(text);
    }
    return TRUE;
}

BOOL EmptyClipboard()
{
    Clipboard& c = C();
    if (!c.open) return FALSE;
    // Taken before the free so the previous owner can be told after its data is gone.
    HWND previous = c.owner;
    freeAll();
    c.owner = c.opener;
    c.textChanged = true;
    // The notice goes only to a different, still-living owner, so a window emptying its own
    // clipboard is not told.
    if (previous && previous != c.owner && IsWindow(previous)) SendMessage(previous, WM_DESTROYCLIPBOARD, 0, 0);
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE h)
{
    Clipboard& c = C();
    if (!c.open || format == 0) return nullptr;
    HGLOBAL mem = static_cast<HGLOBAL>(h);
    // operator[] creates an empty slot for a new format; the reset is skipped when the same handle
    // is set again, since resetting to it would free the block still in use.
    Block& slot = c.data[format];
    if (slot.get() != mem) slot.reset(mem);
    if (format == CF_TEXT || format == CF_OEMTEXT) c.textChanged = true;
    // The copy is a separate block, so CF_TEXT and CF_OEMTEXT each own and free their own memory.
    if (format == CF_OEMTEXT && !c.data.count(CF_TEXT) && mem) {
        // Keep CF_TEXT too, as readers ask for it first.
        SIZE_T n = GlobalSize(mem);
        if (const char* p = static_cast<const char*>(GlobalLock(mem))) {
            c.data[CF_TEXT].reset(textBlock(std::string(p, strnlen(p, n))));
            GlobalUnlock(mem);
        }
    }
    return h;
}

HGLOBAL GetClipboardData(UINT format)
{
    Clipboard& c = C();
    if (!c.open) return nullptr;
    auto it = c.data.find(format);
    if (it != c.data.end()) return it->second.get();
    // A CF_OEMTEXT request falls back to the CF_TEXT block, which stays owned by the clipboard.
    if (format == CF_OEMTEXT) {
        auto t = c.data.find(CF_TEXT);
        if (t != c.data.end()) return t->second.get();
    }
    return nullptr;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    Clipboard& c = C();
    // While closed, the desktop is asked again, as another program may have copied since; while
    // open, the state adopted at OpenClipboard plus this opening's writes is answered.
    if (!c.open) adoptDesktopText();
    if (c.data.count(format)) return TRUE;
    return format == CF_OEMTEXT && c.data.count(CF_TEXT) ? TRUE : FALSE;
}

// Counts stored entries even while closed; the CF_OEMTEXT fallback is not counted.
int CountClipboardFormats() { return int(C().data.size()); }

UINT EnumClipboardFormats(UINT format)
{
    Clipboard& c = C();
    if (!c.open) return 0;
    // Format 0 starts the walk; any other value gives the next higher stored format, and 0 marks
    // the end.
    auto it = format ? c.data.upper_bound(format) : c.data.begin();
    return it == c.data.end() ? 0 : it->first;
}

HWND GetClipboardOwner()
{
    HWND o = C().owner;
    // An owner window destroyed since it emptied the clipboard is reported as none.
    return IsWindow(o) ? o : nullptr;
}

HWND GetOpenClipboardWindow() { return C().open ? C().opener : nullptr; }

namespace pvwin {
void ResetClipboard()
{
    Clipboard& c = C();
    freeAll();
    // Every field goes back to its default, lastPushed included, so the next OpenClipboard adopts
    // desktop text as new.
    c = Clipboard{};
}
}  // namespace pvwin
