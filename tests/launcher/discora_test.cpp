// Discora's decisions, driven through fake INI, registry, window and process services.
#include "launcher/Discora.h"

#include "platform/sys/registry.h"
#include "platform/win/winuser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// A registry value as its raw bytes; REG_NONE stands for a key that exists but has no default
// value.
struct RegValue {
    DWORD type = REG_SZ;
    std::string bytes;  // as stored, terminator included when there is one
};

// Adds the terminator, so sz("ab") is three bytes long.
RegValue sz(const std::string& s) { return {REG_SZ, s + '\0'}; }

struct Window {
    std::string cls, title;
};

// The whole fake environment of one run; with iniExists false every INI read returns its default,
// and execResult is what WinExec reports (33 by default, 2 in the failure tests).
struct World {
    std::string modulePath = "/media/cdrom/bin/discora";
    std::string volumeRoot = "/media/cdrom";
    bool iniExists = true;
    std::map<std::string, std::string> ini;  // "Section/Key" -> value
    std::map<std::string, RegValue> keys;    // HKLM sub-key -> default value (type REG_NONE: none)
    std::vector<Window> windows;
    UINT execResult = 33;
    std::vector<std::string> files;  // existing files, for telling a program from its arguments
};

// Implements all four services Discora uses and records what it does: the commands started, the
// message boxes, the INI files read and how many keys are open.
class Fakes : public IDiscoraProfile, public IDiscoraRegistry, public IDiscoraWindows, public IDiscoraProcess {
public:
    explicit Fakes(const World& s) : m(s) {}

    std::vector<std::string> started;
    std::vector<std::string> messages;
    std::vector<std::string> iniFilesRead;
    int openKeys = 0;

    // Copies the value or the default, cut to size - 1 characters plus a terminator, and returns
    // the characters copied: with size 5 and "setup.sh", out holds "setu" and the call returns 4.
    DWORD GetPrivateProfileString(LPCTSTR app, LPCTSTR key, LPCTSTR def, LPTSTR out, DWORD size, LPCTSTR file) override
    {
        iniFilesRead.push_back(file);
        std::string v = def;
        auto it = m.ini.find(std::string(app) + "/" + key);
        if (m.iniExists && it != m.ini.end()) v = it->second;
        const size_t n = std::min<size_t>(v.size(), size - 1);
        std::memcpy(out, v.data(), n);
        out[n] = '\0';
        return DWORD(n);
    }
    UINT GetPrivateProfileInt(LPCTSTR app, LPCTSTR key, INT def, LPCTSTR file) override
    {
        iniFilesRead.push_back(file);
        auto it = m.ini.find(std::string(app) + "/" + key);
        return (m.iniExists && it != m.ini.end()) ? UINT(std::stoi(it->second)) : UINT(def);
    }

    // The handle is a pointer to the value held in this object's copy of the World; each
    // successful open is counted so run() can check it was closed.
    LONG OpenLocalMachineKey(LPCTSTR subKey, HKEY* result) override
    {
        auto it = m.keys.find(subKey);
        if (it == m.keys.end()) return ERROR_FILE_NOT_FOUND;
        ++openKeys;
        *result = reinterpret_cast<HKEY>(&it->second);
        return ERROR_SUCCESS;
    }
    // Reads the default value only; like the registry, a buffer too small gets the needed size in
    // *cb and ERROR_MORE_DATA, and nothing is copied.
    LONG QueryValue(HKEY key, LPCTSTR name, LPDWORD type, LPBYTE data, LPDWORD cb) override
    {
        EXPECT_EQ(name, nullptr);
        const RegValue& v = *reinterpret_cast<const RegValue*>(key);
        if (v.type == REG_NONE) return ERROR_FILE_NOT_FOUND;
        *type = v.type;
        if (v.bytes.size() > *cb) {
            *cb = DWORD(v.bytes.size());
            return ERROR_MORE_DATA;
        }
        std::memcpy(data, v.bytes.data(), v.bytes.size());
        *cb = DWORD(v.bytes.size());
        return ERROR_SUCCESS;
    }
    LONG CloseKey(HKEY) override
    {
        --openKeys;
        return ERROR_SUCCESS;
    }

    // A null title matches any title, and an empty title is reported as a failure; the class must
    // match exactly.
    bool FindWindow(LPCTSTR cls, LPCTSTR title) override
    {
        EXPECT_TRUE(title == nullptr || *title) << "an empty title must not be a condition";
        for (const Window& w : m.windows)
            if (w.cls == cls && (!title || w.title == title)) return true;
        return false;
    }
    // Records "caption|text"; every box Discora shows must be an error box with only OK.
    int MessageBox(LPCTSTR text, LPCTSTR caption, UINT type) override
    {
        messages.push_back(std::string(caption) + "|" + text);
        EXPECT_EQ(type, UINT(MB_OK | MB_ICONERROR));
        return IDOK;
    }

    // Copies at most size characters and adds a terminator only when there is room, so a path that
    // fills the buffer arrives unterminated.
    DWORD GetModuleFileName(LPTSTR out, DWORD size) override
    {
        const size_t n = std::min<size_t>(m.modulePath.size(), size);
        std::memcpy(out, m.modulePath.data(), n);
        if (n < size) out[n] = '\0';
        return DWORD(n);
    }
    CString GetVolumeRoot(const CString&) override { return m.volumeRoot.c_str(); }
    bool IsFile(const CString& path) override
    {
        return std::find(m.files.begin(), m.files.end(), path.str()) != m.files.end();
    }
    // The command is recorded even when execResult reports a failure.
    UINT WinExec(LPCTSTR cmd, UINT show) override
    {
        EXPECT_EQ(show, UINT(SW_SHOW));
        started.push_back(cmd);
        return m.execResult;
    }

private:
    World m;
};

struct Result {
    std::vector<std::string> started, messages;
};

// Runs Discora once against a fresh copy of the World, with previous set as when another instance
// is running; it must return 0 and close each key it opened, and each INI read must use
// Discora.ini in the module's folder: "/media/cdrom/bin/discora" gives
// "/media/cdrom/bin/Discora.ini".
Result run(const World& s, const char* arguments, bool previous = false)
{
    Fakes f(s);
    DiscoraSystem sys{f, f, f, f};
    EXPECT_EQ(DiscoraMain(sys, previous, arguments), 0);
    EXPECT_EQ(f.openKeys, 0) << "every opened key is closed";
    for (const std::string& file : f.iniFilesRead)
        EXPECT_EQ(file, s.modulePath.substr(0, s.modulePath.find_last_of("/\\") + 1) + "Discora.ini");
    return {f.started, f.messages};
}

const char* const kKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\paravel";

// An installed program: the INI names kKey, the registry holds the viewer's path under it, and
// Start is given.
World installed(int start)
{
    World s;
    s.ini = {{"Application/RegKey", kKey},
             {"Application/Start", std::to_string(start)},
             {"Setup/WindowClass", "PvSetup"},
             {"Setup/Run", "setup"}};
    s.keys[kKey] = sz("/opt/paravel/paravel");
    return s;
}

// No registry entry exists for kKey, so Discora falls back to the setup program named by run.
World notInstalled(const std::string& run)
{
    World s;
    s.ini = {{"Application/RegKey", kKey},
             {"Setup/WindowClass", "PvSetup"},
             {"Setup/WindowTitle", "Paravel Setup"},
             {"Setup/Run", run}};
    return s;
}

TEST(Discora, Decisions)
{
    struct Case {
        const char* name;
        World setup;
        const char* arguments;
        std::vector<std::string> started;
    };
    World setupRunning = notInstalled("setup");
    setupRunning.windows = {{"PvSetup", "Paravel Setup"}};
    // The INI's empty class must not be used in a window search, even though a window with an
    // empty class and the same title exists.
    World emptyClass = notInstalled("setup");
    emptyClass.ini["Setup/WindowClass"] = "";
    emptyClass.windows = {{"", "Paravel Setup"}, {"Other", "Paravel Setup"}};
    World noIni = installed(1);
    noIni.iniExists = false;
    World noRegKey = installed(1);
    noRegKey.ini.erase("Application/RegKey");
    World noStart = installed(1);
    noStart.ini.erase("Application/Start");
    World bothEmpty = notInstalled("setup");
    bothEmpty.ini.erase("Setup/WindowClass");
    bothEmpty.ini.erase("Setup/WindowTitle");
    bothEmpty.windows = {{"", ""}};
    World classOnly = notInstalled("setup");
    classOnly.ini.erase("Setup/WindowTitle");
    classOnly.windows = {{"PvSetup", "Another title"}};
    // With the module at "/" and an empty volume root, a setting that starts with a backslash
    // resolves to "/setup".
    World atFsRoot = notInstalled("\\setup");
    atFsRoot.modulePath = "/discora";
    atFsRoot.volumeRoot = "";

    // Each started command is the program, one blank and then the arguments, so empty arguments
    // leave a trailing blank; a leading backslash resolves against the volume root, otherwise the
    // path is relative to Discora's folder, with backslashes turned into slashes.
    const Case cases[] = {
        {"installed, Start 0: nothing, World ignored", installed(0), "-x", {}},
        {"installed, no Start key: 0, nothing", noStart, "-x", {}},
        {"installed, Start 1 with arguments", installed(1), "--demo \"a b\"", {"/opt/paravel/paravel --demo \"a b\""}},
        {"installed, no arguments: one trailing blank", installed(1), "", {"/opt/paravel/paravel "}},
        {"setup from the file-system root",
         notInstalled("\\setup\\setup.sh"),
         "-q",
         {"/media/cdrom/setup/setup.sh -q"}},
        {"setup relative to Discora's folder",
         notInstalled("setup\\setup.sh"),
         "",
         {"/media/cdrom/bin/setup/setup.sh "}},
        {"setup window already present", setupRunning, "", {}},
        {"empty class with a title matches no window", emptyClass, "", {"/media/cdrom/bin/setup "}},
        {"missing INI: nothing", noIni, "", {}},
        {"no RegKey: setup path", noRegKey, "", {"/media/cdrom/bin/setup "}},
        {"no window named: setup runs", bothEmpty, "", {"/media/cdrom/bin/setup "}},
        {"class alone finds the window", classOnly, "", {}},
        {"root of / and a program at /", atFsRoot, "", {"/setup "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = run(c.setup, c.arguments);
        EXPECT_EQ(r.started, c.started);
        EXPECT_TRUE(r.messages.empty());
    }
}

TEST(Discora, RegistryValueIsReadOnlyAsAStringWithinItsLength)
{
    struct Case {
        const char* name;
        RegValue value;
        std::vector<std::string> started;
    };
    // Only REG_SZ and REG_EXPAND_SZ with a terminator inside their length start anything; "/" plus
    // 258 characters is 259 characters and a terminator, the case named as filling the buffer,
    // leaving no room for the blank.
    const Case cases[] = {
        {"string", sz("/opt/p/paravel"), {"/opt/p/paravel "}},
        {"expandable string", {REG_EXPAND_SZ, std::string("/opt/p/paravel") + '\0'}, {"/opt/p/paravel "}},
        {"no terminating zero", {REG_SZ, std::string("/opt/p/paravel")}, {}},
        {"binary", {REG_BINARY, std::string("/opt/p/paravel") + '\0'}, {}},
        {"number", {REG_DWORD, std::string("\x01\x02\x03\x04", 4)}, {}},
        {"longer than the buffer", sz(std::string(300, 'a')), {}},
        {"exactly fills the buffer", sz("/" + std::string(258, 'a')), {} /* too long with the blank */},
        {"empty string", sz(""), {}},
        {"no default value", {REG_NONE, ""}, {}},
        {"zero inside: the string ends there", {REG_SZ, std::string("/opt/a\0junk\0", 12)}, {"/opt/a "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World s = installed(1);
        s.keys[kKey] = c.value;
        const Result r = run(s, "");
        EXPECT_EQ(r.started, c.started);
    }
}

TEST(Discora, PathsWithBlanksAreQuoted)
{
    // The folder and the setting both hold a blank, so the whole program path is quoted and the
    // arguments follow outside the quotes.
    World s = notInstalled("Setup Files\\setup");
    s.modulePath = "/media/My CD/discora";
    EXPECT_EQ(run(s, "-q").started, std::vector<std::string>{"\"/media/My CD/Setup Files/setup\" -q"});

    struct Case {
        const char* value;
        std::vector<std::string> files;
        const char* started;
    };
    // Without a listed file the whole value is taken as the program; with one, the shortest
    // leading run of words naming that file is the program and the rest stays as arguments,
    // backslashes included.
    const Case cases[] = {
        {"/opt/Para vel/paravel", {}, "\"/opt/Para vel/paravel\" x"},
        // A value already quoted is a complete command and is kept.
        {"\"/opt/Para vel/paravel\" --demo", {}, "\"/opt/Para vel/paravel\" --demo x"},
        // The shortest run of words that names a file is the program; the rest are arguments.
        {"/opt/paravel/paravel --demo a\\b", {"/opt/paravel/paravel"}, "/opt/paravel/paravel --demo a\\b x"},
        {"/opt/My Apps/paravel --demo", {"/opt/My Apps/paravel"}, "\"/opt/My Apps/paravel\" --demo x"},
        {"\\opt\\paravel\\paravel", {}, "/opt/paravel/paravel x"},
    };
    for (const Case& c : cases) {
        World i = installed(1);
        i.keys[kKey] = sz(c.value);
        i.files = c.files;
        EXPECT_EQ(run(i, "x").started, std::vector<std::string>{c.started}) << c.value;
    }

    // The setting names an existing file, so "--auto" is an argument of setup.sh, followed by the
    // caller's "-q".
    World args = notInstalled("setup\\setup.sh --auto");
    args.files = {"/media/cdrom/bin/setup/setup.sh"};
    EXPECT_EQ(run(args, "-q").started, std::vector<std::string>{"/media/cdrom/bin/setup/setup.sh --auto -q"});
}

TEST(Discora, FailuresAreReported)
{
    World failing = notInstalled("setup");
    failing.execResult = 2;
    Result r = run(failing, "-q");
    EXPECT_EQ(r.started.size(), 1u);
    // The failure names the full command that was tried, arguments included.
    EXPECT_EQ(r.messages,
              std::vector<std::string>{"Error|Discora could not start the program:\n/media/cdrom/bin/setup -q"});

    // A missing program is named as written, its arguments after it, not inside its name.
    struct Case {
        const char* module;
        const char* run;
        const char* told;
    };
    // No file is listed, so each program ends at its first word after the folder; only that part
    // is quoted, and the empty caller arguments leave a trailing blank.
    const Case missing[] = {
        {"/media/cdrom/bin/discora", "Setup\\missing.exe /q", "/media/cdrom/bin/Setup/missing.exe /q "},
        {"/media/My CD/discora", "Setup Files\\missing.EXE /q", "\"/media/My CD/Setup Files/missing.EXE\" /q "},
        {"/media/My CD/discora", "Setup Files\\install -q /log x", "\"/media/My CD/Setup Files/install\" -q /log x "},
        {"/media/My CD/discora", "Setup Files\\install", "\"/media/My CD/Setup Files/install\" "},
    };
    for (const Case& c : missing) {
        SCOPED_TRACE(c.run);
        World w = notInstalled(c.run);
        w.modulePath = c.module;
        w.execResult = 2;
        EXPECT_EQ(run(w, "").messages,
                  std::vector<std::string>{std::string("Error|Discora could not start the program:\n") + c.told});
    }

    // Too long for the command-line buffer: refused before anything starts.
    r = run(notInstalled("setup"), std::string(250, 'a').c_str());
    // Here 250 characters of caller arguments do not fit, so the run stops with a single message
    // before any start.
    EXPECT_TRUE(r.started.empty());
    EXPECT_EQ(r.messages, std::vector<std::string>{std::string("Error|") + kDiscoraCommandTooLong});

    // When another instance runs, Discora refuses with a message and starts nothing.
    r = run(installed(1), "", true);
    EXPECT_TRUE(r.started.empty());
    EXPECT_EQ(r.messages, std::vector<std::string>{"Error|Discora is already running."});
}

TEST(Discora, OverlongSettingsAreCutNeverOverrun)
{
    // Values longer than their buffers arrive cut by the INI functions; a program folder that
    // does not fit is refused.
    World s = notInstalled(std::string(400, 'r'));
    s.ini["Setup/WindowClass"] = std::string(200, 'c');
    s.ini["Application/RegKey"] = std::string(500, 'k');
    Result r = run(s, "");
    EXPECT_TRUE(r.started.empty());
    // The INI values reach Discora cut to the fake's buffer sizes; the overlong Run setting still
    // yields a command too long to start, so exactly one message and no start.
    EXPECT_EQ(r.messages.size(), 1u);  // the command line is too long to start

    World deep = installed(1);
    deep.modulePath = "/" + std::string(300, 'd') + "/discora";
    // A module folder of over 300 characters is refused without a start and without any message
    // box.
    r = run(deep, "");
    EXPECT_TRUE(r.started.empty());
    EXPECT_TRUE(r.messages.empty());
}

// Rebuilds a command line from argv without argv[0]: arguments holding blanks, and empty ones, are
// quoted, inner quotes get a backslash, and backslashes before a closing quote are doubled, while
// "C:\dir\" outside quotes stays as it is.
TEST(Discora, ArgumentsSurviveWindowsStyleSplitting)
{
    struct Case {
        std::vector<const char*> argv;
        const char* line;
    };
    const Case cases[] = {
        {{"discora"}, ""},
        {{"discora", "-a", "b"}, "-a b"},
        {{"discora", "two words"}, "\"two words\""},
        {{"discora", ""}, "\"\""},
        {{"discora", "say \"hi\""}, "\"say \\\"hi\\\"\""},
        {{"discora", "C:\\dir\\", "x y\\"}, "C:\\dir\\ \"x y\\\\\""},
    };
    for (const Case& c : cases) EXPECT_EQ(DiscoraJoinArguments(int(c.argv.size()), c.argv.data()), CString(c.line));
}

}  // namespace
