/*
 * Exercises the start-up configuration loader over a complete installation built afresh in a
 * temporary folder for each test. The fixture writes the expected files, points the registry
 * emulation at a private folder through PV_REGISTRY_DIR, stores the path values under the main key
 * and a version under the browser key, then calls ResetConfiguration so no state from an earlier
 * load survives. Each test damages one piece, calls LoadConfiguration and compares its result with
 * the message boxes MsgBoxLog records, whose answers can be scripted. TearDown unsets the
 * variable, removes the folder and resets the configuration again.
 */
#include "app/Config.h"

#include "platform/sys/registry.h"
#include "platform/win/pvwin.h"
#include "resources/resource.h"
#include "tests/app/msgbox_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char kMainKey[] = "SOFTWARE\\Morlow Systems, Inc.\\Paravel\\3.0\\main";
const char kBrowserKey[] = "Software\\Microsoft\\Internet Explorer";

void touch(const fs::path& p, const char* text = "x")
{
    // Parent folders are created first, so a file deep inside a fresh folder is written in one
    // call; the body is a short non-empty text by default.
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

void setValue(HKEY root, const char* key, const char* name, const char* value)
{
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyEx(root, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr), ERROR_SUCCESS);
    // The byte count includes the terminating NUL, as a REG_SZ value is stored with it.
    ASSERT_EQ(RegSetValueEx(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), DWORD(strlen(value) + 1)),
              ERROR_SUCCESS);
    RegCloseKey(h);
}

void deleteValue(HKEY root, const char* key, const char* name)
{
    HKEY h = nullptr;
    // An ASSERT in a void helper only leaves the helper, not the calling test. The result of
    // deleting the value is not checked, so an absent value is deleted quietly.
    ASSERT_EQ(RegOpenKeyEx(root, key, 0, KEY_ALL_ACCESS, &h), ERROR_SUCCESS);
    RegDeleteValue(h, name);
    RegCloseKey(h);
}

// A complete installation in a temporary folder, with its registry.
class ConfigTest : public ::testing::Test {
public:
    void SetUp() override
    {
        PvRegisterAppResources();
        // The folder name carries the process id and the test's name so concurrent runs and
        // separate tests never share files; leftovers from an earlier run are removed first.
        root = fs::temp_directory_path() / ("pv_config_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "registry");
        ::setenv("PV_REGISTRY_DIR", (root / "registry").c_str(), 1);
        // Both folder paths end in a separator, since the loader appends file names to them
        // directly, as the data-path case shows.
        data = (root / "data").string() + "/";
        media = (root / "media").string() + "/";
        touch(root / "dir.mdb");
        touch(root / "custom.mdb");
        touch(data + "treelist.bma");
        touch(data + "cpyright.rtf");
        touch(data + "Settings.ini", "[Section1]\nGridHint=0\n");
        touch(media + "home.htm");
        setValue(HKEY_CURRENT_USER, kMainKey, "DatabasePath", (root / "dir.mdb").c_str());
        setValue(HKEY_CURRENT_USER, kMainKey, "DataPath", data.c_str());
        setValue(HKEY_CURRENT_USER, kMainKey, "MediaPath", media.c_str());
        setValue(HKEY_CURRENT_USER, kMainKey, "CustomPath", (root / "custom.mdb").c_str());
        setValue(HKEY_LOCAL_MACHINE, kBrowserKey, "Version", "5.50.4134.0600");
        // Reset comes after the registry and files are in place, so the next LoadConfiguration
        // reads them afresh.
        ResetConfiguration();
    }
    void TearDown() override
    {
        ::unsetenv("PV_REGISTRY_DIR");
        fs::remove_all(root);
        ResetConfiguration();
    }

    fs::path root;
    std::string data, media;
};

std::string tail(const char* what)
{
    // The common ending of the file-not-found messages; the file name given is appended straight
    // after the folder path, with no separator added.
    return std::string(what) +
           " could not be found.\nIf this path is to your CD-ROM drive, make sure the program CD is in "
           "the drive.\nIf this path is to your hard drive, please re-install this program and try again";
}

}  // namespace

TEST_F(ConfigTest, CompleteInstallationLoads)
{
    MsgBoxLog boxes;
    ASSERT_TRUE(LoadConfiguration());
    EXPECT_TRUE(boxes.entries().empty());
    // The data path comes back exactly as stored, trailing separator included.
    EXPECT_STREQ(GetDataPath(), data.c_str());
    EXPECT_STREQ(GetHomePagePath(), (media + "home.htm").c_str());
    EXPECT_STREQ(GetIEVersion(), "5.50.4134.0600");
    EXPECT_EQ(GetGridHint(), 0);
    EXPECT_STREQ(GetMainKeyPath(), kMainKey);
}

TEST_F(ConfigTest, EachProblemGivesExactlyOneMessage)
{
    struct Case {
        const char* name;
        std::function<void(ConfigTest&)> damage;
        const char* answers;
        bool ok;
        std::function<std::string(ConfigTest&)> text;  // empty: no message
        const char* buttons;
        size_t boxes;
    };
    const std::string keyStart =
        "This program has not been properly installed!\nRegistry key " + std::string(kMainKey) + "\\";
    const std::string keyEnd =
        " does not exist.\nPlease re-install the program and try again.\nThis program will shut down.";
    // Each helper returns a damage or text function bound to one value name, so the table rows
    // stay short.
    auto missing = [](const char* value) {
        return [value](ConfigTest&) { deleteValue(HKEY_CURRENT_USER, kMainKey, value); };
    };
    auto keyText = [&](const char* value) { return [=](ConfigTest&) { return keyStart + value + keyEnd; }; };
    const Case cases[] = {
        {"no key", [](ConfigTest& t) { fs::remove(t.root / "registry" / "HKEY_CURRENT_USER.hive"); }, "", false,
         [](ConfigTest&) {
             // Removing the current-user hive file loses the whole main key, reported as a missing
             // root rather than a missing value.
             return "This program has not been properly installed!\nRegistry root " + std::string(kMainKey) +
                    " does not exist.\nPlease re-install the program and try again.\nThis program will shut down.";
         },
         "ok", 1},
        {"no DatabasePath", missing("DatabasePath"), "", false, keyText("DatabasePath"), "ok", 1},
        {"no DataPath", missing("DataPath"), "", false, keyText("DataPath"), "ok", 1},
        {"no MediaPath", missing("MediaPath"), "", false, keyText("MediaPath"), "ok", 1},
        {"no CustomPath", missing("CustomPath"), "", false, keyText("CustomPath"), "ok", 1},
        {"database missing, cancel", [](ConfigTest& t) { fs::remove(t.root / "dir.mdb"); }, "cancel", false,
         [](ConfigTest& t) { return "The file " + (t.root / "dir.mdb").string() + tail(""); }, "retrycancel", 1},
        {"database missing, retry then cancel", [](ConfigTest& t) { fs::remove(t.root / "dir.mdb"); }, "retry,cancel",
         false, [](ConfigTest& t) { return "The file " + (t.root / "dir.mdb").string() + tail(""); }, "retrycancel", 2},
        {"data path without separator",
         [](ConfigTest& t) { setValue(HKEY_CURRENT_USER, kMainKey, "DataPath", (t.root / "data").c_str()); }, "cancel",
         false, [](ConfigTest& t) { return "The file " + (t.root / "data").string() + tail("treelist.bma"); },
         "retrycancel", 1},
        {"no copyright text", [](ConfigTest& t) { fs::remove(t.data + "cpyright.rtf"); }, "cancel", false,
         [](ConfigTest& t) { return "The files " + t.data + "cpyright.txt or " + t.data + tail("cpyright.rtf"); },
         "retrycancel", 1},
        {"only cpyright.txt",
         [](ConfigTest& t) {
             fs::remove(t.data + "cpyright.rtf");
             touch(t.data + "cpyright.txt");
         },
         "", true, nullptr, "", 0},
        {"no home page", [](ConfigTest& t) { fs::remove(t.media + "home.htm"); }, "cancel", false,
         [](ConfigTest& t) { return "The file " + t.media + tail("home.htm") + "."; }, "retrycancel", 1},
        {"custom database missing", [](ConfigTest& t) { fs::remove(t.root / "custom.mdb"); }, "", false,
         [](ConfigTest& t) {
             // The custom database gets only an OK button, unlike the files that may be on a CD,
             // which offer Retry.
             return "The file " + (t.root / "custom.mdb").string() +
                    " could not be found.\nPlease re-install this program and try again";
         },
         "ok", 1},
        {"no browser key", [](ConfigTest& t) { fs::remove(t.root / "registry" / "HKEY_LOCAL_MACHINE.hive"); }, "",
         false,
         [](ConfigTest&) {
             // Removing the local-machine hive loses the browser key; the load fails with one OK
             // box.
             return std::string("Internet Explorer version 5.0 is not installed!\nRegistry root ") + kBrowserKey +
                    " does not exist.\nPlease re-install Internet Explorer 5.0 and try again.\nThis program will shut "
                    "down.";
         },
         "ok", 1},
        {"no browser version", [](ConfigTest&) { deleteValue(HKEY_LOCAL_MACHINE, kBrowserKey, "Version"); }, "", false,
         [](ConfigTest&) {
             return std::string("Internet Explorer version 5.0 is not installed!\nRegistry key ") + kBrowserKey +
                    "\\Version does not exist.\nPlease re-install Internet Explorer 5.0 and try again.\nThis program "
                    "will shut down.";
         },
         "ok", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // TearDown then SetUp rebuilds the whole installation, so each case damages a fresh copy
        // and no damage carries over.
        TearDown();
        SetUp();
        c.damage(*this);
        MsgBoxLog boxes;
        // Answers are used in order, one per box; with "retry,cancel" the loader checks the
        // database twice, so two identical boxes appear before it gives up.
        boxes.answers(c.answers);
        EXPECT_EQ(bool(LoadConfiguration()), c.ok);
        auto entries = boxes.entries();
        ASSERT_EQ(entries.size(), c.boxes);
        for (const MsgBoxEntry& e : entries) {
            // Every box of a case must carry the same text, which is why the retry case expects
            // its message twice.
            EXPECT_EQ(e.text, c.text(*this));
            EXPECT_EQ(e.buttons, c.buttons);
            // The framework gives a plain OK box its warning icon.
            EXPECT_EQ(e.icon, std::string(c.buttons) == "ok" ? "warning" : "none");
        }
    }
}

TEST_F(ConfigTest, BrowserVersionsAndGridHint)
{
    struct Case {
        const char* version;
        bool ok;
    };
    // Only the major number decides: 10 passes although it sorts before 5 as text, 4.72 and 4.9
    // fail, and an empty version is accepted.
    const Case versions[] = {
        {"4.72.3110.8", false}, {"5.00.2614.3500", true}, {"10.0.9200.16384", true}, {"", true}, {"4.9", false},
    };
    for (const Case& c : versions) {
        SCOPED_TRACE(c.version);
        // The same installation is reused for every version, so each LoadConfiguration is a full
        // reload over the changed value.
        setValue(HKEY_LOCAL_MACHINE, kBrowserKey, "Version", c.version);
        MsgBoxLog boxes;
        EXPECT_EQ(bool(LoadConfiguration()), c.ok);
        auto entries = boxes.entries();
        ASSERT_EQ(entries.size(), c.ok ? 0u : 1u);
        if (!c.ok) {
            EXPECT_EQ(entries[0].text, "You need at least Internet Explorer version 5.0 to run this program properly!\n"
                                       "Please install Internet Explorer 5.0 from the Paravel CD and try again.\n"
                                       "This program will shut down.");
        }
    }

    setValue(HKEY_LOCAL_MACHINE, kBrowserKey, "Version", "6.0.2900.2180");
    struct Hint {
        const char* ini;
        int want;
    };
    // Without Settings.ini the hint is 1; the two files give 2 and 0 as listed.
    const Hint hints[] = {{nullptr, 1}, {"[Section1]\nGridHint=25\n", 2}, {"[Section1]\nGridHint=x\n", 0}};
    for (const Hint& h : hints) {
        fs::remove(data + "Settings.ini");
        if (h.ini) touch(data + "Settings.ini", h.ini);
        MsgBoxLog boxes;
        ASSERT_TRUE(LoadConfiguration());
        EXPECT_EQ(GetGridHint(), h.want);
    }
    // Writing the hint changes the current value at once, and a following reload still reads 0, so
    // the value is kept across loads.
    WriteGridHintSetting(0);
    EXPECT_EQ(GetGridHint(), 0);
    ASSERT_TRUE(LoadConfiguration());
    EXPECT_EQ(GetGridHint(), 0);
}

namespace {
// The observer is a callback without captures, so the file it must create is passed through this
// global.
std::string g_missingFile;
}

TEST_F(ConfigTest, RetryAfterTheFileAppearsContinuesStartUp)
{
    g_missingFile = (root / "dir.mdb").string();
    fs::remove(g_missingFile);
    // The user inserts the CD while the box is up, then chooses Retry.
    PvSetMessageBoxObserver([](LPCTSTR, UINT) { touch(g_missingFile); });
    MsgBoxLog boxes;
    boxes.answers("retry");
    EXPECT_TRUE(LoadConfiguration());
    // Cleared before the assertions, so a failing check cannot leave the callback active for later
    // tests.
    PvSetMessageBoxObserver(nullptr);
    auto entries = boxes.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, "The file " + g_missingFile + tail(""));
    EXPECT_EQ(entries[0].answer, "retry");
}

TEST_F(ConfigTest, HomePageFallsBackToDataFolder)
{
    fs::remove(media + "home.htm");
    // With the media copy gone, a home page in the data folder is used instead and the load still
    // succeeds.
    touch(data + "home.htm");
    MsgBoxLog boxes;
    ASSERT_TRUE(LoadConfiguration());
    EXPECT_STREQ(GetHomePagePath(), (data + "home.htm").c_str());
}

TEST_F(ConfigTest, OverlongRegistryValueCountsAsMissing)
{
    // A 300-character value is longer than the loader accepts and is reported exactly as a missing
    // value.
    setValue(HKEY_CURRENT_USER, kMainKey, "DataPath", std::string(300, 'd').c_str());
    MsgBoxLog boxes;
    EXPECT_FALSE(LoadConfiguration());
    auto entries = boxes.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NE(entries[0].text.find("\\DataPath does not exist."), std::string::npos);
}

// A page named relative to the installation is found from any working folder: first below the
// data folder, then below the installation folder that holds it.
TEST(ResolvePageLink, RelativeNamesAreBelowTheInstallation)
{
    const fs::path root = fs::temp_directory_path() / ("pv_links_" + std::to_string(::getpid()));
    fs::remove_all(root);
    touch(root / "Media" / "athletics.htm");
    touch(root / "Data" / "notes.htm");
    // Sets the data folder directly, without a full load; ResetConfiguration at the end clears it
    // again for later tests.
    PvSetOutlinePathsForTest((root.string() + "/Data/").c_str(), "");
    struct Case {
        const char* name;
        std::string link, expected;
    };
    // Relative names are joined with a backslash to the data folder or to its parent, and a name
    // found in neither still gets the data folder. Addresses, absolute and drive paths, empty
    // strings and fragments come back unchanged.
    const Case cases[] = {
        {"beside the data folder, Windows separators", "Media\\athletics.htm", root.string() + "/Media\\athletics.htm"},
        {"in the data folder", "notes.htm", root.string() + "/Data\\notes.htm"},
        {"found nowhere: the data folder's name", "gone.htm", root.string() + "/Data\\gone.htm"},
        {"an address stays", "http://example.org/a.htm", "http://example.org/a.htm"},
        {"an absolute path stays", "/srv/page.htm", "/srv/page.htm"},
        {"a drive path stays", "C:\\pages\\a.htm", "C:\\pages\\a.htm"},
        {"empty stays empty", "", ""},
        {"a place in the shown page stays", "#top", "#top"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ResolvePageLink(c.link.c_str()).str(), c.expected);
    }
    ResetConfiguration();
    fs::remove_all(root);
}
