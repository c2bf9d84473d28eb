/*
 * Runs one read, write and delete sequence against two profile stores picked by the test
 * parameter. With true, SetUp also gives the profile a registry key and values go to the registry.
 * With false, only the INI path is set and values land in that file. The closing checks look
 * inside each store to confirm that only the untouched section survived.
 */
#include "platform/sys/appprofile.h"
#include "platform/sys/registry.h"

#include "sys_test_util.h"

namespace {

class AppProfileTest : public ScratchDirTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        ScratchDirTest::SetUp();
        m_profile.SetApplicationName("Paravel");
        m_profile.SetProfileFile((m_dir + "\\Paravel.ini").c_str());
        // With a registry key set, the test later expects no INI file at all, so the key replaces
        // the file path as the store.
        if (GetParam()) m_profile.SetRegistryKey("Morlow Systems, Inc.");
    }
    PvAppProfile m_profile;
};

// The same calls give the same answers whichever store is behind them.
TEST_P(AppProfileTest, BothStoresBehaveAlike)
{
    PvAppProfile& p = m_profile;
    // Before any write, each getter returns the default it was given.
    EXPECT_EQ(p.GetProfileString("Grid", "Background", "none"), "none");
    EXPECT_EQ(p.GetProfileInt("Grid", "3dHeader", 7), 7u);
    ASSERT_TRUE(p.WriteProfileString("Grid", "Background", "12632256"));
    ASSERT_TRUE(p.WriteProfileString("Grid", "UP5", "a value with = and ; inside"));
    ASSERT_TRUE(p.WriteProfileInt("Grid", "3dHeader", 1));
    ASSERT_TRUE(p.WriteProfileString("Styles.Standard", "Font", "Arial,10,400,,,,"));
    // Section and key names match without regard to case.
    EXPECT_EQ(p.GetProfileString("GRID", "background"), "12632256");
    EXPECT_EQ(p.GetProfileString("Grid", "UP5"), "a value with = and ; inside");
    EXPECT_EQ(p.GetProfileInt("Grid", "3dHeader", 7), 1u);

    // A null value deletes one entry, and deleting an entry that never existed still returns true.
    ASSERT_TRUE(p.WriteProfileString("Grid", "Background", nullptr));
    ASSERT_TRUE(p.WriteProfileString("Grid", "Never there", nullptr));
    EXPECT_EQ(p.GetProfileString("Grid", "Background", "gone"), "gone");
    EXPECT_EQ(p.GetProfileString("Grid", "UP5"), "a value with = and ; inside");

    // A null key deletes the whole Grid section while Styles.Standard stays; a null section is
    // refused.
    ASSERT_TRUE(p.WriteProfileString("Grid", nullptr, nullptr));
    EXPECT_EQ(p.GetProfileString("Grid", "UP5", "gone"), "gone");
    EXPECT_EQ(p.GetProfileString("Styles.Standard", "Font"), "Arial,10,400,,,,");
    EXPECT_FALSE(p.WriteProfileString(nullptr, "x", "y"));

    if (GetParam()) {
        EXPECT_FALSE(std::filesystem::exists(m_dir + "/Paravel.ini"));
        HKEY app = p.GetAppRegistryKey();
        ASSERT_NE(app, nullptr);
        char name[64];
        // Index 0 is the only subkey left, so the Grid section was removed as a key and not just
        // emptied.
        ASSERT_EQ(RegEnumKey(app, 0, name, sizeof name), ERROR_SUCCESS);
        EXPECT_STREQ(name, "Styles.Standard");
        EXPECT_EQ(RegEnumKey(app, 1, name, sizeof name), ERROR_NO_MORE_ITEMS);
        RegCloseKey(app);
    } else {
        // Only the surviving section is written, as a bracketed header followed by key=value
        // lines.
        EXPECT_EQ(readFile(m_dir + "/Paravel.ini"), "[Styles.Standard]\nFont=Arial,10,400,,,,\n");
        EXPECT_EQ(p.GetAppRegistryKey(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, AppProfileTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Registry" : "IniFile";
                         });

}  // namespace
