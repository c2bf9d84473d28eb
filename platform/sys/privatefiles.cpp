#include "platform/sys/privatefiles.h"

#include "platform/sys/fileio.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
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
    // From the last: a folder's entries sort after the folder and go before it.
    for (auto it = g_own->rbegin(); it != g_own->rend(); ++it) ::remove(it->c_str());
    g_own->clear();
}

// Caller holds g_mutex.
void ownUntilExit(const std::string& path)
{
    if (!g_own) {
        g_own = new std::set<std::string>;  // lives until exit, when the handler below needs it
        std::atexit(removeOwnAtExit);
    }
    g_own->insert(path);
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
    ownUntilExit(path);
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
// The most a memory file's name may hold (memfd_create refuses more); within a folder entry's 255.
constexpr size_t kMaxNameBytes = 249;

struct MemoryFile {
    std::string name;    // what the user knows it by
    std::string folder;  // the folder of its link for other programs, empty until one is made
};

std::map<int, MemoryFile>& memoryFiles()
{
    static auto* files = new std::map<int, MemoryFile>;  // open until the process ends
    return *files;
}

// The name as one entry of a folder: no separators, no hidden or special name, not too long
// (cut at a character's start).
std::string fileNameOf(const std::string& name)
{
    std::string out = name;
    for (char& c : out)
        if (c == '/' || c == '\0') c = '-';
    out.erase(0, out.find_first_not_of('.'));
    if (out.size() > kMaxNameBytes) {
        size_t n = kMaxNameBytes;
        while (n > 0 && (static_cast<unsigned char>(out[n]) & 0xC0) == 0x80) --n;
        out.resize(n);
    }
    return out.empty() ? "file" : out;
}

// Caller holds g_mutex.
int memoryFileDescriptor(const std::string& path)
{
    if (path.rfind(kSelfFd, 0) != 0) return -1;
    const std::string digits = path.substr(sizeof kSelfFd - 1);
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
    const int fd = std::atoi(digits.c_str());
    return memoryFiles().count(fd) ? fd : -1;
}

void removeLinkFolder(const MemoryFile& file)
{
    if (file.folder.empty()) return;
    const std::string link = file.folder + "/" + file.name;
    ::unlink(link.c_str());
    ::rmdir(file.folder.c_str());
    if (g_own) {
        g_own->erase(link);
        g_own->erase(file.folder);
    }
}

}  // namespace

std::string createPrivateMemoryFile(const std::string& name)
{
    const std::string fileName = fileNameOf(name);
    const int fd = ::memfd_create(fileName.c_str(), MFD_CLOEXEC);
    if (fd < 0) return {};
    ::fchmod(fd, 0600);
    std::lock_guard<std::mutex> lock(g_mutex);
    memoryFiles()[fd] = MemoryFile{fileName, {}};
    return kSelfFd + std::to_string(fd);
}

int privateMemoryFileDescriptor(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return memoryFileDescriptor(path);
}

std::string privateMemoryFileName(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const int fd = memoryFileDescriptor(path);
    return fd < 0 ? std::string() : memoryFiles()[fd].name;
}

std::string privateMemoryFileLink(const std::string& path, int fdInOpener)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const int fd = memoryFileDescriptor(path);
    if (fd < 0 || fdInOpener < 0) return {};
    MemoryFile& file = memoryFiles()[fd];
    const std::string target = "/dev/fd/" + std::to_string(fdInOpener);
    if (!file.folder.empty()) {
        // Made before: still good when it leads to the same descriptor.
        const std::string link = file.folder + "/" + file.name;
        char buf[32] = {};
        const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
        if (n > 0 && target == std::string(buf, size_t(n))) return link;
        removeLinkFolder(file);
        file.folder.clear();
    }
    const std::string parent = privateTempFolder();
    if (parent.empty()) return {};
    // A folder of its own, named as a temporary file is ("<prefix>-<pid>-XXXXXX"), so that the
    // link keeps the file's own name and goes with a killed process at the next start.
    std::string folder = parent + "/open-" + std::to_string(::getpid()) + "-XXXXXX";
    if (!::mkdtemp(folder.data())) return {};
    const std::string link = folder + "/" + file.name;
    if (::symlink(target.c_str(), link.c_str()) != 0) {
        ::rmdir(folder.c_str());
        return {};
    }
    file.folder = folder;
    ownUntilExit(folder);
    ownUntilExit(link);
    return link;
}

void releasePrivateMemoryFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const int fd = memoryFileDescriptor(path);
    if (fd < 0) return;
    removeLinkFolder(memoryFiles()[fd]);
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
        if (pid <= 0 || pid == ::getpid() || processRunning(pid)) continue;
        const std::string path = folder + "/" + name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            // A memory file's link folder: a link or two, nothing deeper.
            if (DIR* sub = ::opendir(path.c_str())) {
                while (const dirent* f = ::readdir(sub))
                    if (std::strcmp(f->d_name, ".") != 0 && std::strcmp(f->d_name, "..") != 0)
                        ::unlinkat(::dirfd(sub), f->d_name, 0);
                ::closedir(sub);
            }
            ::rmdir(path.c_str());
        } else {
            ::unlink(path.c_str());
        }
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
