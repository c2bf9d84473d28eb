#include "platform/sys/privatefiles.h"

#include "platform/sys/fileio.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <mutex>
#include <set>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pvsys {

namespace {

std::mutex g_mutex;
std::set<std::string>* g_own = nullptr;  // this process's files, removed at exit

void removeOwnAtExit()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_own) return;
    for (const std::string& path : *g_own) ::unlink(path.c_str());
    g_own->clear();
}

// The pid in "<prefix>-<pid>-XXXXXX<suffix>", 0 when the name has none.
pid_t ownerOf(const std::string& name)
{
    const size_t dash = name.find('-');
    if (dash == std::string::npos) return 0;
    const size_t end = name.find('-', dash + 1);
    if (end == std::string::npos || end == dash + 1 || end - dash - 1 > 9) return 0;
    const std::string digits = name.substr(dash + 1, end - dash - 1);
    if (digits.find_first_not_of("0123456789") != std::string::npos) return 0;
    return static_cast<pid_t>(std::atol(digits.c_str()));
}

}  // namespace

std::string privateTempFolder()
{
    std::string folder;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/') {
        folder = std::string(runtime) + "/paravel";
    } else {
        const char* tmp = std::getenv("TMPDIR");
        folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/paravel-" + std::to_string(::geteuid());
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    // An existing name may be another user's folder or a link planted in a shared /tmp.
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return {};
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return {};
    return folder;
}

std::string createPrivateTempFile(const std::string& prefix, const std::string& suffix)
{
    const std::string folder = privateTempFolder();
    if (folder.empty()) return {};
    std::string path = folder + "/" + prefix + "-" + std::to_string(::getpid()) + "-XXXXXX" + suffix;
    const mode_t old = ::umask(077);
    const int fd = ::mkstemps(path.data(), int(suffix.size()));
    ::umask(old);
    if (fd < 0) return {};
    ::fchmod(fd, 0600);
    ::close(fd);
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_own) {
        g_own = new std::set<std::string>;  // lives until exit, when the handler below needs it
        std::atexit(removeOwnAtExit);
    }
    g_own->insert(path);
    return path;
}

void removePrivateTempFile(const std::string& path)
{
    if (path.empty()) return;
    ::unlink(path.c_str());
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_own) g_own->erase(path);
}

namespace {

constexpr char kSelfFd[] = "/proc/self/fd/";

std::set<int>& memoryFiles()
{
    static std::set<int>* files = new std::set<int>;  // open until the process ends
    return *files;
}

}  // namespace

std::string createPrivateMemoryFile(const std::string& name)
{
    const int fd = ::memfd_create(name.c_str(), MFD_CLOEXEC);
    if (fd < 0) return {};
    ::fchmod(fd, 0600);
    std::lock_guard<std::mutex> lock(g_mutex);
    memoryFiles().insert(fd);
    return kSelfFd + std::to_string(fd);
}

int privateMemoryFileDescriptor(const std::string& path)
{
    if (path.rfind(kSelfFd, 0) != 0) return -1;
    const std::string digits = path.substr(sizeof kSelfFd - 1);
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
    const int fd = std::atoi(digits.c_str());
    std::lock_guard<std::mutex> lock(g_mutex);
    return memoryFiles().count(fd) ? fd : -1;
}

void releasePrivateMemoryFile(const std::string& path)
{
    const int fd = privateMemoryFileDescriptor(path);
    if (fd < 0) return;
    std::lock_guard<std::mutex> lock(g_mutex);
    memoryFiles().erase(fd);
    ::close(fd);
}

void removeStalePrivateTempFiles()
{
    const std::string folder = privateTempFolder();
    if (folder.empty()) return;
    DIR* d = ::opendir(folder.c_str());
    if (!d) return;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        const pid_t pid = ownerOf(name);
        if (pid > 0 && pid != ::getpid() && !processRunning(pid)) ::unlink((folder + "/" + name).c_str());
    }
    ::closedir(d);
}

void disableCoreDumps()
{
    const struct rlimit none {
        0, 0
    };
    ::setrlimit(RLIMIT_CORE, &none);
    // A core_pattern that pipes to a handler ignores the limit; a process that is not dumpable
    // gets no core at all.
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

}  // namespace pvsys
