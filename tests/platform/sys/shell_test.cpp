/*
 * Tests the process and shell layer. It covers command lines split by Windows quoting rules,
 * CreateProcess and WinExec running real scripts or programs registered to run inside the test,
 * and ShellExecute handing files and links to a configurable opener program. It also covers the
 * texts that explain a failed open, and GetModuleFileName. ShellTest writes small shell scripts
 * that log their arguments and exit with a chosen code, and its TearDown passes nullptr to
 * PvSetShellOpener before the base teardown.
 */
#include "platform/sys/shell.h"

#include "sys_test_util.h"

#include <cstring>
#include <sys/stat.h>
#include <thread>

namespace {

TEST(CommandSplitting, WindowsRules)
{
    struct Case {
        const char* line;
        std::vector<std::string> args;
    };
    // Backslashes count only before a quote: 2n of them give n and the quote opens or closes, and
    // 2n+1 give n and a literal quote. Inside quotes a doubled quote gives one quote, and an
    // unclosed quote runs to the end. Quoted parts join unquoted text into one argument, so ab"c
    // d"ef gives abc def. In the path case the backslash before the closing quote escapes it, so
    // the quote stays open through " next".
    const Case cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"a b\tc", {"a", "b", "c"}},
        {"\"a b\" c", {"a b", "c"}},
        {"\"\"", {""}},
        {"x\"\"y", {"xy"}},
        {"a\\b c\\\\d", {"a\\b", "c\\\\d"}},  // backslashes before no quote are literal
        {"a\\\"b", {"a\"b"}},                 // 1 backslash + quote: literal quote
        {"a\\\\\"b c\"", {"a\\b c"}},         // 2 backslashes + quote: one, quote opens
        {"a\\\\\\\"b", {"a\\\"b"}},           // 3 + quote: one and a literal quote
        {"\"C:\\Program Files\\\" next", {"C:\\Program Files\" next"}},
        {"\"a \"\"quoted\"\" word\"", {"a \"quoted\" word"}},
        {"\"unterminated arg", {"unterminated arg"}},
        {"ab\"c d\"ef g", {"abc def", "g"}},
    };
    for (const Case& c : cases) EXPECT_EQ(PvSplitCommandArguments(c.line), c.args) << c.line;
}

class ShellTest : public ScratchDirTest {
protected:
    void TearDown() override
    {
        PvSetShellOpener(nullptr);
        ScratchDirTest::TearDown();
    }
    // A script that writes its arguments, one per line, to `log` and exits with `code`.
    std::string script(const std::string& path, const std::string& log, int code)
    {
        // The arguments go to log.tmp first and mv moves them into place, so the log appears only
        // once it is complete and awaitLog never reads half of it.
        writeFile(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + log + ".tmp'\nmv '" + log +
                            ".tmp' '" + log + "'\nexit " + std::to_string(code) + "\n");
        chmod(path.c_str(), 0755);
        return path;
    }
    // The log a started (not awaited) program writes; empty if it never comes.
    std::string awaitLog(const std::string& log)
    {
        // Polls every 10 ms for up to 1000 rounds, about 10 seconds, then reads whatever is there.
        for (int i = 0; i < 1000 && !std::filesystem::exists(log); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return readFile(log);
    }
};

TEST_F(ShellTest, CreateProcessRunsAndReportsExit)
{
    std::string dir = m_dir + "/with space";
    std::string log = m_dir + "/args.txt";
    script(dir + "/prog", log, 7);

    struct Case {
        std::string line;
        const char* expect;
    };
    const Case cases[] = {
        {"\"" + dir + "/prog\" a \"b c\" d\\\"e", "a\nb c\nd\"e\n"},
        {dir + "/prog  x  y", "x\ny\n"},  // unquoted path with a blank still found
        {dir + "/prog", ""},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(log);
        std::string line = c.line;
        PROCESS_INFORMATION pi{};
        // CreateProcess takes the command line as writable memory, so the copy in line is passed
        // rather than c.line. The script's exit code 7 must come back through GetExitCodeProcess
        // once the wait ends.
        ASSERT_TRUE(CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr,
                                  nullptr, nullptr, &pi))
            << c.line;
        EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
        DWORD code = 0;
        ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
        EXPECT_EQ(code, 7u);
        EXPECT_TRUE(CloseHandle(pi.hProcess));
        EXPECT_EQ(readFile(log), c.expect) << c.line;
    }
    // A made-up handle cannot be closed, and waiting on a null handle fails.
    EXPECT_FALSE(CloseHandle(reinterpret_cast<HANDLE>(0x1234)));
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);

    // Found on PATH, started in a given folder.
    std::string line = "sh -c \"pwd > out.txt\"";
    PROCESS_INFORMATION pi{};
    // The working directory is set to m_dir. pwd prints it, and the output is compared with
    // m_dir's canonical form because the two can differ through links.
    ASSERT_TRUE(CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, m_dir.c_str(), nullptr, &pi));
    WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(readFile(m_dir + "/out.txt"), std::filesystem::canonical(m_dir).string() + "\n");
}

TEST_F(ShellTest, WinExecResults)
{
    std::string log = m_dir + "/winexec.txt";
    script(m_dir + "/setup", log, 0);
    writeFile(m_dir + "/notes.txt", "not a program\n");
    chmod((m_dir + "/notes.txt").c_str(), 0644);

    // The backslash separators are read as slashes for the program path. In the argument, the
    // backslash before the quote makes that quote literal, so E:" x is one argument. WinExec
    // returns a value above 31 on success.
    std::string winStyle = m_dir + "\\setup --from \"E:\\\" x";  // the separators a CD path brings
    EXPECT_GT(WinExec(winStyle.c_str(), SW_SHOW), 31u);
    EXPECT_EQ(awaitLog(log), "--from\nE:\" x\n");

    struct Case {
        std::string line;
        UINT expect;
    };
    // Each failure has its own code: a missing file, a missing folder on the path, a name not
    // found on PATH, a file that is not executable, and an empty line.
    const Case cases[] = {
        {m_dir + "/missing arg", ERROR_FILE_NOT_FOUND},
        {m_dir + "/no/such/dir/prog", ERROR_PATH_NOT_FOUND},
        {"pv-no-such-program-anywhere", ERROR_FILE_NOT_FOUND},
        {m_dir + "/notes.txt", ERROR_BAD_FORMAT},
        {"", ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases) EXPECT_EQ(WinExec(c.line.c_str(), SW_SHOW), c.expect) << c.line;
}

TEST_F(ShellTest, ShellExecuteThroughTheOpener)
{
    std::string log = m_dir + "/opened.txt";
    std::string ok = script(m_dir + "/open-ok", log, 0);
    std::string noTool = script(m_dir + "/open-none", log, 3);
    std::string broken = script(m_dir + "/open-fails", log, 4);
    writeFile(m_dir + "/data/cpyright.rtf", "{\\rtf1 text}");
    std::string file = m_dir + "/data/cpyright.rtf";
    std::string winFile = m_dir + "\\data\\cpyright.rtf";

    struct Case {
        std::string opener;
        const char* verb;
        std::string target;
        const char* directory;
        INT_PTR expect;  // 42 stands for "above 32"
        std::string opened;
    };
    // The three opener scripts differ only in exit code. 0 succeeds; 3 is expected as
    // SE_ERR_NOASSOC and 4 as SE_ERR_ASSOCINCOMPLETE, both after the opener has run with the
    // target. A missing opener gives SE_ERR_NOASSOC and runs nothing. A null verb acts as "open",
    // and "print" is refused. A backslash path reaches the opener with slashes, and links are
    // passed on as written with no file check.
    const Case cases[] = {
        {ok, "open", file, nullptr, 42, file},
        {ok, nullptr, winFile, nullptr, 42, file},
        {ok, "open", "cpyright.rtf", "", SE_ERR_FNF, ""},
        {ok, "open", "cpyright.rtf", "(data)", 42, file},
        {ok, "open", "http://www.example.com/partner", nullptr, 42, "http://www.example.com/partner"},
        {ok, "open", "mailto:office@example.com", nullptr, 42, "mailto:office@example.com"},
        {ok, "open", m_dir + "/data/missing.rtf", nullptr, SE_ERR_FNF, ""},
        {ok, "open", m_dir + "/nodir/x.rtf", nullptr, SE_ERR_PNF, ""},
        {ok, "open", "", nullptr, SE_ERR_FNF, ""},
        {ok, "print", file, nullptr, SE_ERR_NOASSOC, ""},
        {noTool, "open", "http://www.example.com/", nullptr, SE_ERR_NOASSOC, "http://www.example.com/"},
        {broken, "open", file, nullptr, SE_ERR_ASSOCINCOMPLETE, file},
        {m_dir + "/no-opener", "open", file, nullptr, SE_ERR_NOASSOC, ""},
    };
    std::string dataDir = m_dir + "/data";
    for (const Case& c : cases) {
        std::filesystem::remove(log);
        PvSetShellOpener(c.opener.c_str());
        // "(data)" in the table stands for the data folder, against which the relative target is
        // resolved. With an empty directory, "cpyright.rtf" is not found.
        const char* dir = c.directory && std::strcmp(c.directory, "(data)") == 0 ? dataDir.c_str() : c.directory;
        INT_PTR rc =
            reinterpret_cast<INT_PTR>(ShellExecute(nullptr, c.verb, c.target.c_str(), nullptr, dir, SW_SHOWNORMAL));
        if (c.expect == 42)
            EXPECT_GT(rc, 32) << c.target;
        else
            EXPECT_EQ(rc, c.expect) << c.target;
        // The opener's log must hold exactly the target it was given, or must not exist when
        // nothing was to be opened.
        EXPECT_EQ(std::filesystem::exists(log) ? readFile(log) : std::string(), c.opened.empty() ? "" : c.opened + "\n")
            << c.target;
    }

    // A real program is run with its parameters rather than handed to the opener.
    std::string progLog = m_dir + "/prog.txt";
    // The failing opener is set, so only running the script directly can succeed. Its parameters
    // are split by the same quoting rules.
    std::string prog = script(m_dir + "/prog", progLog, 0);
    PvSetShellOpener(broken.c_str());
    EXPECT_GT(
        reinterpret_cast<INT_PTR>(ShellExecute(nullptr, "open", prog.c_str(), "one \"two three\"", nullptr, SW_SHOW)),
        32);
    EXPECT_EQ(awaitLog(progLog), "one\ntwo three\n");
}

// Holds the arguments each run of the registered builtin received, in call order; it is cleared
// before each case.
std::vector<std::string> g_builtinRuns;
void recordRun(const std::string& arguments) { g_builtinRuns.push_back(arguments); }

// The help viewer and its kind run inside the process: found by file name in any case and
// folder, handed the rest of the command line as written, and seen by the caller as a
// program that started and ended well.
TEST_F(ShellTest, BuiltinProgramsRunInsideTheProcess)
{
    // The cases give the name in another case, after a Windows or Unix folder, or quoted. The
    // recorded arguments are the rest of the line from just after the program name, leading blank
    // included, and empty when nothing follows.
    PvRegisterBuiltinProgram("hh.exe", &recordRun);
    const std::string help = m_dir + "/data folder/pv.chm";
    struct Case {
        std::string line;
        std::string arguments;
    };
    const Case cases[] = {
        {"hh.exe " + help, " " + help},     {"HH.EXE x", " x"},
        {"C:\\Windows\\hh.exe x", " x"},    {"/usr/bin/hh.exe", ""},
        {"\"hh.exe\" \"a b\"", " \"a b\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        g_builtinRuns.clear();
        std::string line = c.line;
        PROCESS_INFORMATION pi{};
        ASSERT_TRUE(CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
        EXPECT_EQ(g_builtinRuns, std::vector<std::string>{c.arguments});
        // The process handle is already signalled with a zero wait and reports exit code 0, since
        // the builtin had finished by the time CreateProcess returned.
        EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), WAIT_OBJECT_0);
        DWORD code = STILL_ACTIVE;
        EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
        EXPECT_EQ(code, 0u);
        EXPECT_TRUE(CloseHandle(pi.hProcess));
    }
    g_builtinRuns.clear();
    EXPECT_GT(WinExec("hh.exe y", SW_SHOW), 31u);
    EXPECT_EQ(g_builtinRuns, std::vector<std::string>{" y"});

    // Another name, or the entry removed, starts nothing of ours.
    g_builtinRuns.clear();
    // A different name does not match, and registering nullptr removes the entry. The same line
    // then fails as a missing file, and recordRun is never called.
    EXPECT_EQ(WinExec("hhx.exe y", SW_SHOW), UINT(ERROR_FILE_NOT_FOUND));
    PvRegisterBuiltinProgram("hh.exe", nullptr);
    EXPECT_EQ(WinExec("hh.exe y", SW_SHOW), UINT(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(g_builtinRuns.empty());
}

// A failed open is explained to the user; a missing desktop opener is named as the cause.
TEST_F(ShellTest, OpenFailureTexts)
{
    const std::string ok = script(m_dir + "/open-ok", m_dir + "/log", 0);
    const std::string file = "/data/cpyright.rtf";
    struct Case {
        std::string opener;
        INT_PTR result;
        std::string text;
    };
    // With no opener program present, the text names that as the cause. With an opener present,
    // the text depends only on the result code.
    const Case cases[] = {
        {m_dir + "/no-opener", SE_ERR_NOASSOC,
         "No program can open /data/cpyright.rtf because this computer has no program for opening files and links "
         "(xdg-open is not installed)."},
        {ok, SE_ERR_NOASSOC, "No program on this computer can open /data/cpyright.rtf."},
        {ok, SE_ERR_FNF, "/data/cpyright.rtf could not be found."},
        {ok, SE_ERR_ASSOCINCOMPLETE, "/data/cpyright.rtf could not be opened."},
    };
    for (const Case& c : cases) {
        PvSetShellOpener(c.opener.c_str());
        EXPECT_EQ(PvShellOpenFailureText(file.c_str(), c.result), c.text) << c.opener;
    }
}

TEST(ModuleFileName, PathOfThisProgram)
{
    char buf[4096];
    // The return value is the length, without the zero, of an absolute path to the running test
    // program.
    DWORD n = GetModuleFileName(nullptr, buf, sizeof buf);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(std::strlen(buf), n);
    EXPECT_EQ(buf[0], '/');
    EXPECT_NE(std::string(buf).find("test_sys"), std::string::npos) << buf;

    char small[5];
    std::memset(small, 'Z', sizeof small);
    // With a 4-byte buffer the call returns 4 and sets ERROR_INSUFFICIENT_BUFFER. The buffer holds
    // the first 3 characters and a zero, and the fifth byte keeps its 'Z', so nothing is written
    // past the given size.
    EXPECT_EQ(GetModuleFileName(nullptr, small, 4), 4u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::string(small, 4), std::string(buf, 3) + '\0');
    EXPECT_EQ(small[4], 'Z');
}

}  // namespace
