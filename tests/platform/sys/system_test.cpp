/*
 * Checks the platform layer's Win32-style system calls. A settable test clock drives GetTickCount
 * and Sleep until it is cleared. Screen metrics come from PV_SCREEN, with fixed classic fallbacks
 * and overrides. The tests also cover a classic colour palette, one system parameter, the version
 * word and MulDiv rounding. The override calls change state that every later test reads, so each
 * test resets what it set before it ends.
 */
#include "platform/sys/system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// Reads the system monotonic clock in milliseconds, cut to 32 bits, as the reference the tick
// count is compared against once the test clock is cleared.
DWORD monotonicTicks()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Seconds times 1000 plus whole milliseconds from the nanoseconds, computed in 64 bits and
    // then truncated to DWORD, so it wraps every 2^32 ms as the tick count does.
    return static_cast<DWORD>(static_cast<unsigned long long>(ts.tv_sec) * 1000u +
                              static_cast<unsigned long long>(ts.tv_nsec) / 1000000u);
}

}  // namespace

TEST(SystemClock, TestClockDrivesTickCountAndSleep)
{
    PvSetTestClock(0xFFFFFFF0u);
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
    // 0xFFFFFFF0 + 0x20 is 0x1_0000_0010, and only 0x10 survives in 32 bits.
    PvAdvanceTestClock(0x20);
    EXPECT_EQ(GetTickCount(), 0x10u) << "the tick count wraps like a 32-bit counter";
    Sleep(1500);  // advances the test clock, does not wait
    EXPECT_EQ(GetTickCount(), 0x10u + 1500u);
    PvClearTestClock();
    EXPECT_FALSE(PvTestClockActive());
    // Back on the system's monotonic clock: a reading lies between two readings of it taken
    // around it (32-bit differences, so a wrap in between does no harm).
    const DWORD before = monotonicTicks();
    const DWORD ticks = GetTickCount();
    const DWORD after = monotonicTicks();
    // Both differences are taken from before in unsigned arithmetic: with before 0xFFFFFFFE, ticks
    // 1 and after 3, this compares 3 with 5, so a wrap between readings still passes.
    EXPECT_LE(static_cast<DWORD>(ticks - before), static_cast<DWORD>(after - before));
}

TEST(SystemMetrics, ScreenFromEnvironmentAndClassicValues)
{
    struct Case {
        const char* env;
        int cx, cy;
    };
    // Unset, malformed, overflowing and too-small values all fall back to 1280x1024, and the
    // separator may be x or X.
    const Case cases[] = {
        {nullptr, 1280, 1024}, {"800x600", 800, 600},           {"1920X1080", 1920, 1080}, {"garbage", 1280, 1024},
        {"800x", 1280, 1024},  {"99999999999x600", 1280, 1024}, {"10x10", 1280, 1024},
    };
    for (const Case& c : cases) {
        if (c.env)
            setenv("PV_SCREEN", c.env, 1);
        else
            unsetenv("PV_SCREEN");
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), c.cx) << (c.env ? c.env : "(unset)");
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), c.cy) << (c.env ? c.env : "(unset)");
    }
    unsetenv("PV_SCREEN");

    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 16);
    EXPECT_EQ(GetSystemMetrics(SM_CYHSCROLL), 16);
    EXPECT_EQ(GetSystemMetrics(SM_CXBORDER), 1);
    EXPECT_EQ(GetSystemMetrics(SM_CXFRAME), 4);
    EXPECT_EQ(GetSystemMetrics(SM_DBCSENABLED), 0);
    EXPECT_EQ(GetSystemMetrics(SM_PENWINDOWS), 0);
    // Indexes outside the known metrics read as 0 instead of failing.
    EXPECT_EQ(GetSystemMetrics(-1), 0);
    EXPECT_EQ(GetSystemMetrics(10000), 0);

    PvSetSystemMetric(SM_CXFRAME, 8);
    PvSetSystemMetric(SM_CXSCREEN, 640);
    EXPECT_EQ(GetSystemMetrics(SM_CXFRAME), 8);
    // The maximized width follows the 640 override rather than the default 1280.
    EXPECT_EQ(GetSystemMetrics(SM_CXMAXIMIZED), 648) << "derived sizes follow the overridden screen";
    PvResetSystemMetrics();
    EXPECT_EQ(GetSystemMetrics(SM_CXFRAME), 4);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
}

TEST(SystemColors, ClassicPaletteSettableAndBounded)
{
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHTTEXT), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_INFOBK), RGB(255, 255, 225));
    EXPECT_EQ(GetSysColor(-1), 0u);
    // Both -1 and 31 fall outside the palette and read as 0.
    EXPECT_EQ(GetSysColor(31), 0u);

    PvSetSysColor(COLOR_BTNFACE, RGB(1, 2, 3));
    PvSetSysColor(200, RGB(9, 9, 9));  // ignored
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(1, 2, 3));
    PvResetSysColors();
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
}

TEST(SystemParameters, WheelLinesAndVersion)
{
    UINT lines = 0;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0));
    EXPECT_EQ(lines, 3u);
    // A null output pointer and an unknown action both make the call fail.
    EXPECT_FALSE(SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, nullptr, 0));
    EXPECT_FALSE(SystemParametersInfo(9999, 0, &lines, 0));

    DWORD v = GetVersion();
    // A clear high bit marks the NT family, and the low byte of the low word is the major version.
    EXPECT_EQ(v & 0x80000000u, 0u) << "an NT-family system";
    EXPECT_GE(LOBYTE(LOWORD(v)), 4);
}

TEST(SystemArithmetic, MulDivRoundsAndReportsOverflow)
{
    struct Case {
        int a, b, c, expect;
    };
    // MulDiv forms a 64-bit product, then divides, rounding halves away from zero. A zero divisor
    // or a quotient outside int gives -1, so INT_MIN * -1 = 2^31 gives -1. By contrast, INT_MAX *
    // INT_MAX / INT_MAX fits.
    const Case cases[] = {
        {10, 72, 96, 8},  // 7.5 rounds away from zero
        {-10, 72, 96, -8},
        {7, 3, 2, 11},  // 10.5
        {5, 1, 3, 2},
        {1, 1, 0, -1},
        {INT_MAX, 2, 1, -1},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {INT_MIN, 1, 1, INT_MIN},
        {INT_MIN, -1, 1, -1},
        {100000, 100000, 100000, 100000},  // the product needs 64 bits
    };
    for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expect) << c.a << "*" << c.b << "/" << c.c;
}
