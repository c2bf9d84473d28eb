/*
 * File helpers over POSIX calls for stored settings. writeFileAtomic writes a temporary file
 * beside the target, syncs it and renames it over the target, first removing temporaries whose
 * writer processRunning reports gone. readWholeFile reads regular files up to a limit,
 * findPathNoCase matches each path name's case against its folder, and makeDirs creates folders
 * level by level. FileLock takes an flock on the target itself and, because writeFileAtomic's
 * rename puts a new file at the path, checks after locking that it still holds the file the path
 * names.
 */
#include "platform/sys/fileio.h"

#include "platform/base/textcase.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pvsys {

namespace {

// "a/b/c" gives "a/b", "c" gives ".", "/c" gives "/".
std::string folderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Temporary files are named "<file>.tmp<pid><random>"; one whose writer is gone (killed midway)
// is removed, one of a live writer left alone.
void removeStaleTemps(const std::string& path)
{
    const std::string folder = folderOf(path);
    const size_t slash = path.rfind('/');
    const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp";
    DIR* d = ::opendir(folder.c_str());
    if (!d) return;
    while (const dirent* e = ::readdir(d)) {
        std::string_view name(e->d_name);
        // The last six characters are mkstemp's random suffix and the digits before them the
        // writer's pid: "s.ini.tmp4213Ab3xQz" gives 4213.
        if (name.size() <= prefix.size() + 6 || name.substr(0, prefix.size()) != prefix) continue;
        std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - 6);
        // At most nine digits keeps stol within range.
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string_view::npos)
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(std::string(digits)));
        if (pid > 0 && !processRunning(pid)) ::unlink((folder + "/" + std::string(name)).c_str());
    }
    ::closedir(d);
}

// Repeats partial writes and interrupted calls until all data is written; returns 0 or the errno.
int writeAll(int fd, std::string_view data)
{
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<size_t>(n);
    }
    return 0;
}

}  // namespace

bool holdsOtherThanFile(const std::string& path)
{
    struct stat st {};
    if (::stat(osPath(path).c_str(), &st) == 0) return !S_ISREG(st.st_mode);
    // Any other failure, a missing path included, means nothing is there.
    return errno == ELOOP;  // links that lead round to themselves: there, and no file
}

bool processRunning(int pid)
{
    if (pid <= 0) return false;
    // Signal 0 only probes; EPERM still means the process exists, so only ESRCH counts as gone.
    if (::kill(pid, 0) != 0 && errno == ESRCH) return false;
    // A zombie answers the signal test; its state in /proc ("pid (name) Z ...") says it is gone.
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
    std::string stat;
    // A stat file that cannot be read leaves the process counted as running.
    if (readWholeFile(path, stat, 4096) != 0) return true;
    // The name in parentheses may itself hold ')', so the last one is taken; the state letter
    // comes two characters after it.
    const size_t paren = stat.rfind(')');
    return !(paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] == 'Z');
}

std::string osPath(std::string_view path)
{
    std::string out(path);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

int readWholeFile(const std::string& path, std::string& out, size_t limit)
{
    out.clear();
    // Non-blocking so that a FIFO without a writer cannot hold the open forever.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int e = errno;
        ::close(fd);
        return e;
    }
    // Only regular files: a device or FIFO has no end to read up to.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (st.st_size > 0 && static_cast<unsigned long long>(st.st_size) > limit) {
        ::close(fd);
        return EFBIG;
    }
    out.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    while (true) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int e = errno;
            ::close(fd);
            out.clear();
            return e;
        }
        if (n == 0) break;
        // The file may grow after fstat, so the limit is checked again while reading.
        if (out.size() + static_cast<size_t>(n) > limit) {
            ::close(fd);
            out.clear();
            return EFBIG;
        }
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return 0;
}

std::string findPathNoCase(const std::string& path)
{
    std::string out;
    size_t pos = 0;
    if (!path.empty() && path[0] == '/') {
        out = "/";
        pos = 1;
    }
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string::npos) slash = path.size();
        std::string name = path.substr(pos, slash - pos);
        const std::string folder = out.empty() ? "." : out;
        struct stat st {};
        // Only a name that fails an exact lstat is searched for; ".", ".." and the empty names of
        // "//" pass unchanged, and the first match in the folder's listing wins.
        if (!name.empty() && name != "." && name != ".." && ::lstat((folder + "/" + name).c_str(), &st) != 0) {
            if (DIR* d = ::opendir(folder.c_str())) {
                while (const dirent* e = ::readdir(d)) {
                    if (PvCompareNoCase(e->d_name, name) == 0) {
                        name = e->d_name;
                        break;
                    }
                }
                ::closedir(d);
            }
        }
        out += name;
        if (slash < path.size()) out += '/';
        pos = slash + 1;
    }
    return out;
}

int writeFileAtomic(const std::string& path, std::string_view data)
{
    std::string folder = folderOf(path);
    // New files get 0644; fchmod below sets the mode exactly, unaffected by the umask, since
    // mkstemp creates 0600.
    mode_t mode = 0644;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return EISDIR;
        mode = st.st_mode & 07777;
        // A read-only file stays as it is, even for a user the system would let write it.
        if ((mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0) return EACCES;
    }
    removeStaleTemps(path);
    std::string tmp = path + ".tmp" + std::to_string(::getpid()) + "XXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) return errno;
    int err = writeAll(fd, data);
    if (!err && ::fchmod(fd, mode) != 0) err = errno;
    // The data reaches the disk before the name points at it, so a crash leaves the old or the new
    // contents.
    if (!err && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    if (!err && ::rename(tmp.c_str(), path.c_str()) != 0) err = errno;
    // On any failure the temporary is removed and the target was never renamed over.
    if (err) {
        ::unlink(tmp.c_str());
        return err;
    }
    // The rename itself must survive a crash too.
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return 0;
}

int makeDirs(const std::string& path)
{
    if (path.empty()) return ENOENT;
    std::string cur;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string::npos) slash = path.size();
        // Each prefix is created in turn: "a/b/c" tries "a", "a/b", then "a/b/c"; a leading '/'
        // gives an empty prefix, skipped.
        cur = path.substr(0, slash);
        pos = slash + 1;
        if (cur.empty()) continue;
        if (::mkdir(cur.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    }
    struct stat st {};
    // EEXIST was accepted for any kind of entry, so a file at the path itself is caught here as
    // ENOTDIR.
    if (::stat(path.c_str(), &st) != 0) return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

FileLock::FileLock(const std::string& path)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        bool created = false;
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) {
            // O_EXCL lets only one process create the file and report created; one that loses the
            // race retries the open.
            fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            created = fd >= 0;
            if (fd < 0 && errno == EEXIST) continue;
        }
        if (fd < 0) {
            m_error = errno;
            return;
        }
        // flock needs no write access, so the read-only descriptor suffices; interrupted waits are
        // retried.
        while (::flock(fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                m_error = errno;
                ::close(fd);
                return;
            }
        }
        struct stat held {
        }, now{};
        // A rename while waiting leaves the lock on the old inode; it only counts if the path
        // still names the locked file.
        if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &now) == 0 && held.st_ino == now.st_ino &&
            held.st_dev == now.st_dev) {
            m_fd = fd;
            m_created = created;
            return;
        }
        ::close(fd);  // replaced while we waited: lock the new file instead
    }
    // A hundred replacements in a row give up with EAGAIN.
    m_error = EAGAIN;
}

FileLock::~FileLock()
{
    // Closing the descriptor releases the lock.
    if (m_fd >= 0) ::close(m_fd);
}

}  // namespace pvsys
