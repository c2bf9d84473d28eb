#pragma once
// Keys and clicks through XTEST at a person's pace: a key is held 50-150 ms, a modifier is let go
// 0.2-0.4 s after its key, 100-200 ms pass between two keys, a button is held 50-150 ms. A burst
// of events sent at once hides faults a person meets (a late Alt release, a focus change caught
// between press and release), so every X11 test types through these.

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <random>
#include <string>
#include <thread>

namespace person {

// One stream for the whole run; PV_TYPING_SEED repeats a run's pauses.
inline std::mt19937& pace()
{
    static std::mt19937 rng([] {
        const char* seed = std::getenv("PV_TYPING_SEED");
        return seed ? unsigned(std::strtoul(seed, nullptr, 10)) : std::random_device{}();
    }());
    return rng;
}

inline void pause(int fromMs, int toMs)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(fromMs, toMs)(pace())));
}

inline void send(Display* d, KeySym sym, bool down)
{
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, sym), down ? True : False, CurrentTime);
    XSync(d, False);
}

// One key, with a modifier held around it when one is named (0: none).
inline void press(Display* d, KeySym sym, KeySym modifier = 0)
{
    if (modifier) {
        send(d, modifier, true);
        pause(100, 200);
    }
    send(d, sym, true);
    pause(50, 150);
    send(d, sym, false);
    if (modifier) {
        pause(200, 400);
        send(d, modifier, false);
    }
    pause(100, 200);
}

// Keys typed one after another with a modifier held all along, let go after the last.
inline void holding(Display* d, KeySym modifier, std::initializer_list<KeySym> keys)
{
    send(d, modifier, true);
    pause(100, 200);
    for (KeySym k : keys) {
        send(d, k, true);
        pause(50, 150);
        send(d, k, false);
        pause(100, 200);
    }
    pause(100, 200);
    send(d, modifier, false);
    pause(100, 200);
}

// The keysym a character is typed with, and whether Shift must be held for it.
inline KeySym keysymOf(Display* d, char c, bool* shifted)
{
    KeySym sym = NoSymbol;
    switch (c) {
    case ' ': sym = XK_space; break;
    case '\n': sym = XK_Return; break;
    case '\t': sym = XK_Tab; break;
    default: sym = KeySym(static_cast<unsigned char>(c)); break;  // Latin-1 keysyms are the characters
    }
    const KeyCode code = XKeysymToKeycode(d, sym);
    *shifted = code && XkbKeycodeToKeysym(d, code, 0, 0) != sym && XkbKeycodeToKeysym(d, code, 0, 1) == sym;
    return sym;
}

// Text typed as it reads: capitals and shifted signs with Shift.
inline void type(Display* d, const std::string& text)
{
    for (char c : text) {
        bool shifted = false;
        const KeySym sym = keysymOf(d, c, &shifted);
        press(d, sym, shifted ? XK_Shift_L : 0);
    }
}

inline void moveTo(Display* d, int x, int y)
{
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XSync(d, False);
    pause(100, 200);
}

// A click of a button at a screen point.
inline void click(Display* d, int x, int y, unsigned button = 1)
{
    moveTo(d, x, y);
    XTestFakeButtonEvent(d, button, True, CurrentTime);
    XSync(d, False);
    pause(50, 150);
    XTestFakeButtonEvent(d, button, False, CurrentTime);
    XSync(d, False);
    pause(100, 200);
}

}  // namespace person
