// Files that hold deciphered text: private to the user, gone when their process ends, and
// swept at the next start when it was killed.

#include "platform/sys/privatefiles.h"
#include "platform/sys/shell.h"

#include "sys_test_util.h"

#include <signal.h>
#include <algorithm>
#include <iterator>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <vector>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class PrivateFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "pvpriv-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_dir = tmpl;
        if (const char* r = std::getenv("XDG_RUNTIME_DIR")) m_runtime = r;
        setenv("XDG_RUNTIME_DIR", m_dir.c_str(), 1);
    }
    void TearDown() override
    {
        if (m_runtime.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
        std::filesystem::remove_all(m_dir);
    }
    static mode_t modeOf(const std::string& path)
    {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 07777;
    }
    std::string m_dir, m_runtime;
};

}  // namespace

TEST_F(PrivateFiles, CreatedForTheUserAloneAndRemovedAtExit)
{
    int pipeFd[2];
    ASSERT_EQ(pipe(pipeFd), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string path = pvsys::createPrivateTempFile("pvpreview", ".pdf");
        (void)!write(pipeFd[1], path.c_str(), path.size());
        std::exit(0);  // normal exit: the file goes
    }
    close(pipeFd[1]);
    char buf[4096] = {};
    const ssize_t n = read(pipeFd[0], buf, sizeof buf - 1);
    close(pipeFd[0]);
    waitpid(child, nullptr, 0);
    const std::string path(buf, n > 0 ? size_t(n) : 0);
    ASSERT_EQ(path.rfind(m_dir + "/paravel/pvpreview-" + std::to_string(child) + "-", 0), 0u) << path;
    EXPECT_EQ(path.substr(path.size() - 4), ".pdf");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(modeOf(m_dir + "/paravel"), 0700u);

    // In this process: 0600, there until removed.
    const std::string mine = pvsys::createPrivateTempFile("pvpreview", ".pdf");
    ASSERT_FALSE(mine.empty());
    EXPECT_EQ(modeOf(mine), 0600u);
    pvsys::removePrivateTempFile(mine);
    EXPECT_FALSE(std::filesystem::exists(mine));
}

TEST_F(PrivateFiles, StaleFilesOfKilledProcessesAreSwept)
{
    const pid_t killed = fork();
    ASSERT_GE(killed, 0);
    if (killed == 0) {
        pvsys::createPrivateTempFile("pvpreview", ".pdf");
        raise(SIGKILL);  // no exit handler runs
    }
    // Not reaped yet: a zombie has ended as much as a reaped process.
    siginfo_t info{};
    ASSERT_EQ(waitid(P_PID, id_t(killed), &info, WEXITED | WNOWAIT), 0);
    const std::string folder = pvsys::privateTempFolder();
    ASSERT_EQ(folder, m_dir + "/paravel");
    const std::string live = pvsys::createPrivateTempFile("pvpreview", ".pdf");
    std::ofstream(folder + "/notes.txt") << "not ours to judge";
    auto names = [&] {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(folder)) out.push_back(e.path().string());
        std::sort(out.begin(), out.end());
        return out;
    };
    ASSERT_EQ(names().size(), 3u);
    pvsys::removeStalePrivateTempFiles();
    const std::vector<std::string> expected = [&] {
        std::vector<std::string> v{live, folder + "/notes.txt"};
        std::sort(v.begin(), v.end());
        return v;
    }();
    EXPECT_EQ(names(), expected);
    waitpid(killed, nullptr, 0);
    pvsys::removePrivateTempFile(live);
}

TEST_F(PrivateFiles, FolderOfAnotherKindIsRefused)
{
    // A link planted where the folder belongs is not followed.
    std::filesystem::create_directory(m_dir + "/elsewhere");
    std::filesystem::create_directory_symlink(m_dir + "/elsewhere", m_dir + "/paravel");
    EXPECT_EQ(pvsys::privateTempFolder(), "");
    EXPECT_EQ(pvsys::createPrivateTempFile("pvpreview", ".pdf"), "");
    EXPECT_TRUE(std::filesystem::is_empty(m_dir + "/elsewhere"));
}

TEST(CoreDumps, TurnedOffForTheProcess)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        pvsys::disableCoreDumps();
        struct rlimit rl {};
        getrlimit(RLIMIT_CORE, &rl);
        std::_Exit(rl.rlim_cur == 0 && rl.rlim_max == 0 && prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A file in memory: written and read through its path in this process, handed to the opener a
// program is shown with as a descriptor under its own name (a link that holds no content), and
// never a file in any folder; the link goes with it. A failure to open it names it so too.
TEST_F(PrivateFiles, MemoryFilesReachTheOpenerAndNoFolder)
{
    const std::string path = pvsys::createPrivateMemoryFile("pvpreview.pdf");
    ASSERT_EQ(path.rfind("/proc/self/fd/", 0), 0u) << path;
    EXPECT_EQ(modeOf(path), mode_t(0600));
    const std::string pdf = "%PDF-1.5 Ann Lee\n";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << pdf;
    const std::string copy = m_dir + "/opened.txt", opener = m_dir + "/opener.sh";
    std::ofstream(opener) << "#!/bin/sh\necho \"$1\" > '" << copy << "'\ncat \"$1\" >> '" << copy << "'\n";
    ASSERT_EQ(::chmod(opener.c_str(), 0700), 0);
    PvSetShellOpener(opener.c_str());
    EXPECT_GT(reinterpret_cast<INT_PTR>(ShellExecute(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL)),
              32);
    PvSetShellOpener(nullptr);
    std::ifstream in(copy);
    const std::string seen{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const size_t newline = seen.find('\n');
    ASSERT_NE(newline, std::string::npos) << seen;
    const std::filesystem::path given = seen.substr(0, newline);
    EXPECT_EQ(given.filename(), "pvpreview.pdf") << given;
    EXPECT_EQ(seen.substr(newline + 1), pdf);
    EXPECT_TRUE(std::filesystem::is_symlink(given)) << given;
    EXPECT_EQ(std::filesystem::read_symlink(given), "/dev/fd/3");
    // Asked again, the same name.
    PvSetShellOpener(opener.c_str());
    EXPECT_GT(reinterpret_cast<INT_PTR>(ShellExecute(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL)),
              32);
    PvSetShellOpener(nullptr);
    std::ifstream again(copy);
    std::string line;
    std::getline(again, line);
    EXPECT_EQ(line, given.string());
    PvSetShellOpener((m_dir + "/no-opener").c_str());
    EXPECT_EQ(PvShellOpenFailureText(path.c_str(), SE_ERR_NOASSOC),
              "No program can open pvpreview.pdf because this computer has no program for opening files and links "
              "(xdg-open is not installed).");
    PvSetShellOpener(nullptr);
    EXPECT_EQ(pvsys::privateMemoryFileName(path), "pvpreview.pdf");
    EXPECT_EQ(pvsys::privateMemoryFileName(m_dir + "/x.pdf"), "");
    EXPECT_EQ(pvsys::privateMemoryFileDescriptor("/proc/self/fd/0"), -1);
    EXPECT_EQ(pvsys::privateMemoryFileDescriptor(m_dir + "/x.pdf"), -1);
    pvsys::releasePrivateMemoryFile(path);
    EXPECT_EQ(pvsys::privateMemoryFileDescriptor(path), -1);
    const std::string folder = pvsys::privateTempFolder();
    for (const auto& e : std::filesystem::directory_iterator(folder)) ADD_FAILURE() << e.path();
}

// A memory file's name is fit for a folder entry whatever it was asked for: no separators, not
// hidden, cut at a character's start within what the system takes.
TEST_F(PrivateFiles, MemoryFileNamesAreFolderEntries)
{
    std::string accents;
    for (int i = 0; i < 200; ++i) accents += "\xC3\xA9";
    struct Case {
        std::string asked, named;
    };
    const Case cases[] = {
        {"Print Preview.pdf", "Print Preview.pdf"},
        {"../up/and away.pdf", "-up-and away.pdf"},
        {"..", "file"},
        {"", "file"},
        {accents, accents.substr(0, 248)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        const std::string path = pvsys::createPrivateMemoryFile(c.asked);
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(pvsys::privateMemoryFileName(path), c.named);
        const std::string link = pvsys::privateMemoryFileLink(path, 3);
        EXPECT_EQ(std::filesystem::path(link).filename(), c.named);
        pvsys::releasePrivateMemoryFile(path);
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
    }
}
