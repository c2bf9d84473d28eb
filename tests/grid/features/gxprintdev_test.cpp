// The printer set-up of a grid: blocks compared, kept through the settings file, and checked
// before a printer DC is made from them.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>

#include "grid/core/gxlibdata.h"
#include "grid/core/gxobjfile.h"
#include "grid/core/gxparam.h"
#include "grid/core/gxprop.h"
#include "grid/core/gxserial.h"
#include "grid/features/gxprintdev.h"
#include "platform/gdi/devblocks.h"
#include "platform/sys/globalmem.h"

namespace {

// Registers the library strings, the serialization used by the settings file, and the print device
// implementation.
void Install()
{
    GXRegisterLibraryStrings();
    GXInstallDocSerializeImp();
    GXInstallPrintDeviceImp();
}

// PvMakeDevNames and PvMakeDevMode turn these settings into DEVNAMES and DEVMODE byte blocks; the
// landscape flag is checked later against the DC's shape.
PvPrinterSettings Landscape()
{
    PvPrinterSettings s;
    s.outputPath = "/tmp/pv-printdev-test.pdf";
    s.landscape = true;
    return s;
}

// Passes each block with its byte count; a vector cut short or altered in the damaged-block cases
// goes through unchanged, so the device itself must detect the damage.
void SetBlocks(CGXPrintDevice& pd, const std::vector<BYTE>& names, const std::vector<BYTE>& mode)
{
    pd.CreateDeviceHandles(names.data(), DWORD(names.size()), mode.data(), DWORD(mode.size()));
}

TEST(GXPrintDevice, SetUpsCompareByTheirBlocks)
{
    Install();
    const auto names = PvMakeDevNames(Landscape()), mode = PvMakeDevMode(Landscape());
    CGXPrintDevice a, b, none;
    SetBlocks(a, names, mode);
    SetBlocks(b, names, mode);
    std::vector<BYTE> bn, bm;
    // Reads b's stored blocks back, so a is compared against bytes that went through another
    // device's storage rather than the original vectors.
    b.GetDeviceData(bn, bm);
    EXPECT_TRUE(a.CompareDeviceData(bn.data(), DWORD(bn.size()), bm.data(), DWORD(bm.size())));
    // A device with no blocks matches only empty input: it fails against real blocks and passes
    // against null pointers with zero sizes.
    EXPECT_FALSE(none.CompareDeviceData(bn.data(), DWORD(bn.size()), bm.data(), DWORD(bm.size())));
    EXPECT_TRUE(none.CompareDeviceData(nullptr, 0, nullptr, 0));
    // Fresh global copies hold the same bytes; none without a DEVNAMES block.
    HGLOBAL hn = nullptr, hm = nullptr;
    // The returned handles are new global allocations owned by the test, which frees them right
    // after checking their bytes.
    ASSERT_TRUE(a.CreateHandleCopies(hn, hm));
    EXPECT_EQ(PvGlobalBytes(hn), names);
    EXPECT_EQ(PvGlobalBytes(hm), mode);
    GlobalFree(hn);
    GlobalFree(hm);
    // Without a DEVNAMES block no copies are made, and no printer DC can be created either.
    EXPECT_FALSE(none.CreateHandleCopies(hn, hm));
    EXPECT_EQ(none.GetPrintDC(), nullptr);
}

TEST(GXPrintDevice, KeptThroughTheSettingsFile)
{
    Install();
    // The process id keeps concurrent runs from sharing one file; the file is unlinked at the end.
    const std::string path = ::testing::TempDir() + "pv-printdev-" + std::to_string(getpid()) + ".dat";
    const auto names = PvMakeDevNames(Landscape()), mode = PvMakeDevMode(Landscape());
    CGXGridParam p;
    auto* pd = new CGXPrintDevice;
    SetBlocks(*pd, names, mode);
    p.SetPrintDevice(pd, TRUE);
    ASSERT_TRUE(WriteObjectToFile(&p, path.c_str()));
    std::unique_ptr<CGXGridParam> back(ReadGridParamFromFile(path.c_str()));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->GetPrintDevice(), nullptr);
    EXPECT_TRUE(
        back->GetPrintDevice()->CompareDeviceData(names.data(), DWORD(names.size()), mode.data(), DWORD(mode.size())));
    HDC dc = back->GetPrintDevice()->GetPrintDC();
    ASSERT_NE(dc, nullptr);
    // A DC wider than it is high shows the landscape flag came through the file and into the
    // device context.
    EXPECT_GT(GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES));  // landscape
    // A second call returns the same handle, so the DC is kept once made rather than created
    // again.
    EXPECT_EQ(back->GetPrintDevice()->GetPrintDC(), dc);                // kept
    unlink(path.c_str());
}

TEST(GXPrintDevice, DamagedBlocksGiveNoDC)
{
    Install();
    const auto goodNames = PvMakeDevNames(Landscape()), goodMode = PvMakeDevMode(Landscape());
    struct Case {
        const char* name;
        std::vector<BYTE> names, mode;
    };
    // Overwrites one WORD of a copy at a byte offset, so a header field no longer agrees with the
    // block around it.
    auto withWord = [](std::vector<BYTE> b, size_t at, WORD w) {
        std::memcpy(b.data() + at, &w, sizeof(w));
        return b;
    };
    // Dropping the last byte leaves the final name without its terminating zero.
    std::vector<BYTE> unterminated = goodNames;
    unterminated.pop_back();
    const Case cases[] = {
        {"output offset past the block", withWord(goodNames, offsetof(DEVNAMES, wOutputOffset), 0x4000), goodMode},
        {"device offset inside the header", withWord(goodNames, offsetof(DEVNAMES, wDeviceOffset), 2), goodMode},
        {"last name without terminator", unterminated, goodMode},
        {"names shorter than their header", std::vector<BYTE>(goodNames.begin(), goodNames.begin() + 5), goodMode},
        {"mode claiming more than its block", goodNames, withWord(goodMode, offsetof(DEVMODE, dmSize), 400)},
        {"mode with driver bytes beyond its block", goodNames,
         withWord(goodMode, offsetof(DEVMODE, dmDriverExtra), 10)},
        {"mode too short", goodNames, std::vector<BYTE>(goodMode.begin(), goodMode.begin() + 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGXPrintDevice pd;
        SetBlocks(pd, c.names, c.mode);
        // Each damaged pair must yield no DC; the good pair below shows the check does not refuse
        // every block.
        EXPECT_EQ(pd.GetPrintDC(), nullptr);
    }
    CGXPrintDevice good;
    SetBlocks(good, goodNames, goodMode);
    EXPECT_NE(good.GetPrintDC(), nullptr);
}

}  // namespace

TEST(GXPrintDevice, HandlesAreCopiedReadAndComparedByTheirBytes)
{
    Install();
    const auto names = PvMakeDevNames(Landscape()), mode = PvMakeDevMode(Landscape());
    HGLOBAL hNames = PvGlobalCopy(names.data(), names.size()), hMode = PvGlobalCopy(mode.data(), mode.size());
    // Freed at once, so the last case can check that a handle no longer allocated reads as zero
    // bytes.
    HGLOBAL hStale = PvGlobalCopy(names.data(), names.size());
    GlobalFree(hStale);
    struct Case {
        const char* what;
        HGLOBAL names, mode;
        size_t nNames, nMode;
    };
    const Case cases[] = {
        {"both handles", hNames, hMode, names.size(), mode.size()},
        {"names only", hNames, nullptr, names.size(), 0},
        {"no handles", nullptr, nullptr, 0, 0},
        {"a freed handle reads as none", hStale, hMode, 0, mode.size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> n, m;
        // Reads the bytes behind the two handles; a null or freed handle gives an empty vector, as
        // the expected sizes of zero show.
        CGXPrintDevice::GetDeviceDataOf(c.names, c.mode, n, m);
        EXPECT_EQ(n.size(), c.nNames);
        EXPECT_EQ(m.size(), c.nMode);
        CGXPrintDevice pd;
        pd.CopyDeviceHandles(c.names, c.mode);
        // Whether a device is held depends only on the names block: "names only" counts as a
        // device, while a freed names handle does not.
        EXPECT_EQ(pd.HasDevice(), c.nNames != 0);
        EXPECT_TRUE(pd.CompareDeviceHandles(c.names, c.mode));
        // The device keeps copies: the handles may go.
        EXPECT_EQ(pd.CompareDeviceHandles(hNames, hMode), c.nNames != 0 && c.nMode != 0);
    }
    GlobalFree(hNames);
    GlobalFree(hMode);
}

TEST(GXPrintDevice, EnsureDeviceTakesTheDefaultPrinterOnlyWhenNoneIsHeld)
{
    Install();
    CGXPrintDevice none;
    // With nothing held, EnsureDevice takes the default printer, which gives the device a
    // non-empty mode block.
    none.EnsureDevice();
    ASSERT_TRUE(none.HasDevice());
    std::vector<BYTE> n, m;
    none.GetDeviceData(n, m);
    EXPECT_FALSE(m.empty());
    // A printer of its own stays.
    const auto names = PvMakeDevNames(Landscape()), mode = PvMakeDevMode(Landscape());
    CGXPrintDevice own;
    SetBlocks(own, names, mode);
    // A device that already holds blocks keeps them; the byte comparison shows EnsureDevice did
    // not replace them with the default.
    own.EnsureDevice();
    EXPECT_TRUE(own.CompareDeviceData(names.data(), DWORD(names.size()), mode.data(), DWORD(mode.size())));
}
