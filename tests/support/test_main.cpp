// The main of every test program. Each program keeps its settings, and the list of windows it
// shows to other programs of the session, in a folder of its own: test programs run side by side,
// and one program's menu or box is not another's to find. The user's own settings stay untouched.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

std::string g_configDir;

void removeConfigDir()
{
    std::error_code ec;
    std::filesystem::remove_all(g_configDir, ec);
}

}  // namespace

int main(int argc, char** argv)
{
    // A test's child run of this program (a death test, a fresh process) keeps its parent's folder.
    const char* inherited = std::getenv("XDG_CONFIG_HOME");
    std::string tmpl = (std::filesystem::temp_directory_path() / "pvtest-config-XXXXXX").string();
    if (!(inherited && std::string(inherited).find("/pvtest-config-") != std::string::npos) && mkdtemp(tmpl.data())) {
        g_configDir = tmpl;
        // The default settings folder: a test that points the registry elsewhere and lets go of it
        // afterwards falls back here, not to the user's. Programs a test starts share it.
        setenv("XDG_CONFIG_HOME", g_configDir.c_str(), 1);
        // Registered first, so it runs last: after a window list withdrawn at exit is written.
        std::atexit(removeConfigDir);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
