/*
 * Emulates the Win32 process and shell-launch calls on POSIX: CreateProcess and WinExec start
 * children through posix_spawn, while ShellExecute either runs an executable itself or hands a
 * file, address or in-memory file to a desktop opener program. Each spawned child gets a
 * ProcessState that a detached thread reaps and fills in with the exit code. Handles are heap
 * ProcessHandle objects registered in g_handles, so WaitForSingleObject, GetExitCodeProcess and
 * CloseHandle reject anything unregistered. Programs registered as built-ins run in-process
 * instead of being spawned, and Windows-style command lines are split into argv by
 * PvSplitCommandArguments.
 */
#include "platform/sys/shell.h"
#include "platform/sys/privatefiles.h"

#include "platform/base/textcase.h"
#include "platform/sys/fileio.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <unordered_set>

// This process's environment, which children get when a request carries none.
extern char** environ;

namespace {

// A started child. A detached thread waits for it, so no child is ever left a zombie, and
// process handles only read what that thread recorded.
struct ProcessState {
    pid_t pid = 0;
    std::mutex mutex;
    std::condition_variable done;
    // Written only by the watcher thread and read by waiters, both under mutex.
    bool exited = false;
    DWORD exitCode = 0;
};

struct ProcessHandle {
    // Shared with the watcher thread, so the state outlives the handle or the thread, whichever
    // ends first.
    std::shared_ptr<ProcessState> state;
};

std::mutex g_handleMutex;
// Every live handle given out; lookups check membership before dereferencing, so a closed or
// foreign handle is rejected rather than used.
std::unordered_set<ProcessHandle*> g_handles;

std::mutex g_openerMutex;
std::string g_opener;  // empty: PV_SHELL_OPENER, else xdg-open

std::mutex g_builtinMutex;
// Compared without regard to case and searched linearly.
std::vector<std::pair<std::string, PvBuiltinProgram>> g_builtins;

void watch(const std::shared_ptr<ProcessState>& st)
{
    // The thread holds its own reference to the state, so it may finish after every handle is
    // closed.
    std::thread([st] {
        int status = 0;
        pid_t r;
        // Retries when a signal interrupts waitpid, so the child is reaped rather than left
        // behind.
        do r = ::waitpid(st->pid, &status, 0);
        while (r < 0 && errno == EINTR);
        std::lock_guard<std::mutex> lock(st->mutex);
        st->exited = true;
        // A failed wait still marks the child ended so waiters never block forever; a child killed
        // by SIGKILL (9) reports 128 + 9 = 137.
        if (r < 0)
            st->exitCode = 1;
        else if (WIFEXITED(status))
            st->exitCode = static_cast<DWORD>(WEXITSTATUS(status));
        else
            st->exitCode = 128u + static_cast<DWORD>(WTERMSIG(status));
        // A waiter arriving later finds exited already set and does not need this notification.
        st->done.notify_all();
    }).detach();
}

bool isFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool folderExists(const std::string& path)
{
    size_t slash = path.rfind('/');
    // A name with no slash, or one directly under the root, has its folder counted as present.
    if (slash == std::string::npos || slash == 0) return true;
    struct stat st {};
    return ::stat(path.substr(0, slash).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The full path of a bare program name on PATH, or empty.
std::string searchPath(const std::string& name)
{
    if (name.empty() || name.find('/') != std::string::npos) return std::string();
    const char* env = std::getenv("PATH");
    // With PATH unset or empty, a conventional default list is searched.
    std::string path = env && *env ? env : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // The <= lets a trailing colon yield one final empty entry, and empty entries mean the current
    // directory: "/bin:" tries /bin/name, then ./name.
    while (start <= path.size()) {
        size_t colon = path.find(':', start);
        if (colon == std::string::npos) colon = path.size();
        std::string dir = path.substr(start, colon - start);
        start = colon + 1;
        std::string cand = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (isFile(cand) && ::access(cand.c_str(), X_OK) == 0) return cand;
    }
    return std::string();
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Splits a command line into the program and the text of its arguments.
void splitProgram(std::string_view cmd, std::string& program, std::string_view& rest)
{
    size_t i = 0;
    while (i < cmd.size() && isBlank(cmd[i])) ++i;
    // A quoted program runs to the next quote; with no closing quote the whole rest is the program
    // and there are no arguments.
    if (i < cmd.size() && cmd[i] == '"') {
        size_t close = cmd.find('"', i + 1);
        size_t end = close == std::string_view::npos ? cmd.size() : close;
        program = pvsys::osPath(cmd.substr(i + 1, end - i - 1));
        rest = close == std::string_view::npos ? std::string_view() : cmd.substr(close + 1);
        return;
    }
    // Unquoted: the shortest run of words that names a file, so "/opt/My App/run arg" works.
    size_t firstEnd = i;
    while (firstEnd < cmd.size() && !isBlank(cmd[firstEnd])) ++firstEnd;
    size_t end = firstEnd;
    // For "/opt/My App/run arg" it tries "/opt/My", then "/opt/My App/run", stops there, and
    // leaves " arg" as the arguments.
    while (true) {
        std::string cand = pvsys::osPath(cmd.substr(i, end - i));
        if (cand.find('/') != std::string::npos ? isFile(cand) : !searchPath(cand).empty()) {
            program = cand;
            rest = cmd.substr(end);
            return;
        }
        size_t next = end;
        while (next < cmd.size() && isBlank(cmd[next])) ++next;
        if (next >= cmd.size()) break;
        end = next;
        while (end < cmd.size() && !isBlank(cmd[end])) ++end;
    }
    // When no run of words names a program, the first word is taken anyway and the spawn reports
    // the error.
    program = pvsys::osPath(cmd.substr(i, firstEnd - i));
    rest = cmd.substr(firstEnd);
}

DWORD spawnErrorToWin32(int e, const std::string& program)
{
    switch (e) {
    // ENOENT is split by whether the program's folder exists, separating a missing file from a
    // missing path.
    case ENOENT: return folderExists(program) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case ENOEXEC: return ERROR_BAD_FORMAT;
    case ENOMEM:
    case EAGAIN: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_GEN_FAILURE;
    }
}

struct SpawnRequest {
    std::string program;                // path, or a bare name looked up on PATH
    std::vector<std::string> argv;      // argv[0] first
    std::string directory;              // empty: ours
    const char* environment = nullptr;  // "k=v\0k=v\0\0", or null for ours
    bool inheritHandles = false;
    int passFd = -1;  // a descriptor the child gets as its descriptor 3
};

// The child's number for the descriptor a request passes.
constexpr int kPassedFd = 3;

// Starts the child; 0 and its watched state, or an errno value.
int spawn(const SpawnRequest& req, std::shared_ptr<ProcessState>& out)
{
    // These pointers point into req.argv's strings, which outlive the spawn call.
    std::vector<char*> argv;
    for (const std::string& a : req.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    std::vector<char*> envp;
    if (req.environment) {
        // Walks the block one string at a time until the empty string that ends it.
        for (const char* p = req.environment; *p; p += std::strlen(p) + 1) envp.push_back(const_cast<char*>(p));
        envp.push_back(nullptr);
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    if (!req.directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, req.directory.c_str());
    // The passed descriptor is duplicated onto 3 in the child before the closing action runs.
    if (req.passFd >= 0) posix_spawn_file_actions_adddup2(&actions, req.passFd, kPassedFd);
    // Without inheritance every descriptor above the standard three is closed in the child, except
    // 3 itself when one is passed.
    if (!req.inheritHandles) posix_spawn_file_actions_addclosefrom_np(&actions, req.passFd >= 0 ? kPassedFd + 1 : 3);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    // Signals this process blocks or handles are unblocked and reset to default, so the child
    // starts with ordinary signal behaviour.
    for (int s : {SIGPIPE, SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2}) sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // Its own session: a started program lives on when we end, as on the original system.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);

    pid_t pid = 0;
    char** env = req.environment ? envp.data() : environ;
    // A bare name goes through posix_spawnp's PATH search, and anything with a slash is used as
    // given.
    int rc = req.program.find('/') == std::string::npos
                 ? posix_spawnp(&pid, req.program.c_str(), &actions, &attr, argv.data(), env)
                 : posix_spawn(&pid, req.program.c_str(), &actions, &attr, argv.data(), env);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // Returns the errno value itself; on failure no state is created and nothing is watched.
    if (rc != 0) return rc;
    out = std::make_shared<ProcessState>();
    out->pid = pid;
    watch(out);
    return 0;
}

// Waits up to `ms` for the child; true with its exit code when it ended.
bool waitFor(ProcessState& st, DWORD ms, DWORD& exitCode)
{
    std::unique_lock<std::mutex> lock(st.mutex);
    // INFINITE waits without a deadline; the predicate guards against spurious wakeups either way.
    if (ms == INFINITE)
        st.done.wait(lock, [&] { return st.exited; });
    else
        st.done.wait_for(lock, std::chrono::milliseconds(ms), [&] { return st.exited; });
    exitCode = st.exitCode;
    return st.exited;
}

bool isAddress(std::string_view s)
{
    // A scheme of two or more characters, so "C:\..." stays a path.
    size_t colon = s.find(':');
    if (colon == std::string_view::npos || colon < 2) return false;
    // The scheme begins with a letter and continues with letters, digits, '+', '-' or '.':
    // "mailto:x" qualifies, "1ab:x" does not.
    if (!((s[0] >= 'a' && s[0] <= 'z') || (s[0] >= 'A' && s[0] <= 'Z'))) return false;
    for (size_t i = 1; i < colon; ++i) {
        char c = s[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
                  c == '.';
        if (!ok) return false;
    }
    return true;
}

// A file we may run ourselves: executable and a real program, not a document that merely
// carries the execute bit (every file on some CD file systems does).
bool isProgram(const std::string& path)
{
    if (!isFile(path) || ::access(path.c_str(), X_OK) != 0) return false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char magic[4] = {};
    size_t n = std::fread(magic, 1, 4, f);
    std::fclose(f);
    // Accepts a script starting with #! or an ELF binary; anything else is treated as a document
    // for the opener.
    return (n >= 2 && magic[0] == '#' && magic[1] == '!') || (n == 4 && std::memcmp(magic,
                                                                                    "\x7f"
                                                                                    "ELF",
                                                                                    4) == 0);
}

std::string opener()
{
    {
        std::lock_guard<std::mutex> lock(g_openerMutex);
        // A program set with PvSetShellOpener takes precedence over the environment and PATH.
        if (!g_opener.empty()) return g_opener;
    }
    const char* env = std::getenv("PV_SHELL_OPENER");
    if (env && *env) return env;
    // Empty when xdg-open is not on PATH, which ShellExecute reports as no association.
    return searchPath("xdg-open");
}

HINSTANCE result(INT_PTR code) { return reinterpret_cast<HINSTANCE>(code); }

bool openerMissing()
{
    const std::string program = opener();
    if (program.empty()) return true;
    return program.find('/') != std::string::npos ? ::access(program.c_str(), X_OK) != 0 : searchPath(program).empty();
}

// A process handle for a started child, for the caller to close.
void fillProcessInformation(const std::shared_ptr<ProcessState>& st, PROCESS_INFORMATION& info)
{
    // Heap-allocated and registered here; CloseHandle unregisters and deletes it.
    auto* h = new ProcessHandle{st};
    {
        std::lock_guard<std::mutex> lock(g_handleMutex);
        g_handles.insert(h);
    }
    info.hProcess = h;
    info.hThread = nullptr;
    info.dwProcessId = static_cast<DWORD>(st->pid);
    info.dwThreadId = 0;
}

PvBuiltinProgram builtinNamed(std::string_view program)
{
    // Only the last path component counts, after either kind of slash, so "dir/tool" and "tool"
    // find the same entry.
    const size_t slash = program.find_last_of("/\\");
    const std::string name(slash == std::string_view::npos ? program : program.substr(slash + 1));
    std::lock_guard<std::mutex> lock(g_builtinMutex);
    for (const auto& [registered, run] : g_builtins)
        if (PvCompareNoCase(name.c_str(), registered.c_str()) == 0) return run;
    return nullptr;
}

// The built-in program a command line starts, and the text after the program's name; null
// when the line names another program.
PvBuiltinProgram builtinFor(LPCTSTR lpApplicationName, std::string_view cmd, std::string& arguments)
{
    size_t i = 0;
    while (i < cmd.size() && isBlank(cmd[i])) ++i;
    size_t end = i;
    std::string_view first;
    if (i < cmd.size() && cmd[i] == '"') {
        const size_t close = cmd.find('"', i + 1);
        end = close == std::string_view::npos ? cmd.size() : close + 1;
        first = cmd.substr(i + 1, (close == std::string_view::npos ? cmd.size() : close) - i - 1);
    } else {
        while (end < cmd.size() && !isBlank(cmd[end])) ++end;
        first = cmd.substr(i, end - i);
    }
    const PvBuiltinProgram run =
        builtinNamed(lpApplicationName && *lpApplicationName ? std::string_view(lpApplicationName) : first);
    // The arguments keep their leading blanks; the built-in receives the raw text, not a split
    // list.
    if (run) arguments = std::string(cmd.substr(end));
    return run;
}

// How long the desktop's handler may take to say whether it could open the file; a handler
// still running after that has evidently started.
constexpr DWORD kOpenerWaitMs = 5000;

}  // namespace

// Blanks outside quotes separate arguments, quotes switch quoting on and off without being kept,
// and backslashes are literal except before a quote.
std::vector<std::string> PvSplitCommandArguments(std::string_view s)
{
    std::vector<std::string> out;
    std::string cur;
    bool inArg = false, inQuotes = false;
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (isBlank(c) && !inQuotes) {
            if (inArg) {
                out.push_back(std::move(cur));
                cur.clear();
                inArg = false;
            }
            ++i;
            continue;
        }
        inArg = true;
        if (c == '\\') {
            // Backslashes before a quote are halved: three then a quote give one backslash and a
            // literal quote, while two then a quote give one backslash and the quote toggles
            // quoting.
            size_t k = 0;
            while (i + k < s.size() && s[i + k] == '\\') ++k;
            if (i + k < s.size() && s[i + k] == '"') {
                cur.append(k / 2, '\\');
                if (k % 2) {
                    cur += '"';
                    i += k + 1;
                } else
                    i += k;  // the quote then opens or closes
            } else {
                cur.append(k, '\\');
                i += k;
            }
            continue;
        }
        if (c == '"') {
            // Inside quotes a doubled quote yields one literal quote and stays quoted.
            if (inQuotes && i + 1 < s.size() && s[i + 1] == '"') {
                cur += '"';
                i += 2;
                continue;
            }
            inQuotes = !inQuotes;
            ++i;
            continue;
        }
        cur += c;
        ++i;
    }
    // A bare pair of quotes sets inArg, so it yields an empty argument.
    if (inArg) out.push_back(std::move(cur));
    return out;
}

void PvRegisterBuiltinProgram(LPCTSTR name, PvBuiltinProgram run)
{
    if (!name || !*name) return;
    std::lock_guard<std::mutex> lock(g_builtinMutex);
    auto it = std::find_if(g_builtins.begin(), g_builtins.end(),
                           [&](const auto& entry) { return PvCompareNoCase(entry.first.c_str(), name) == 0; });
    // Registering a name again replaces the old entry, and a null function only removes it.
    if (it != g_builtins.end()) g_builtins.erase(it);
    if (run) g_builtins.emplace_back(name, run);
}

std::string PvShellOpenFailureText(LPCTSTR lpFile, INT_PTR code)
{
    // A file in memory is known to the user by its name, not by the path this process reads it by.
    const std::string path = lpFile ? lpFile : "";
    const std::string name = pvsys::privateMemoryFileName(path);
    const std::string file = name.empty() ? path : name;
    switch (code) {
    case SE_ERR_NOASSOC:
        // Tells a missing opener apart from one that declined the file, so the message says what
        // is lacking.
        if (openerMissing())
            return "No program can open " + file +
                   " because this computer has no program for opening files and links (xdg-open is not installed).";
        return "No program on this computer can open " + file + ".";
    case SE_ERR_FNF:
    case SE_ERR_PNF: return file + " could not be found.";
    default: return file + " could not be opened.";
    }
}

void PvSetShellOpener(LPCTSTR program)
{
    std::lock_guard<std::mutex> lock(g_openerMutex);
    // Null or empty clears the override, so opener() consults PV_SHELL_OPENER and PATH again.
    g_opener = program ? program : "";
}

BOOL PvNamesProgram(LPCTSTR lpFile)
{
    if (!lpFile || !*lpFile) return FALSE;
    std::string target = lpFile;
    const std::string_view fileScheme = "file://";
    if (target.size() > fileScheme.size() &&
        PvCompareNoCase(target.substr(0, fileScheme.size()).c_str(), "file://") == 0)
        target.erase(0, fileScheme.size());
    else if (isAddress(target))
        return FALSE;
    return isProgram(pvsys::osPath(target)) ? TRUE : FALSE;
}

HINSTANCE ShellExecute(HWND hwnd, LPCTSTR lpOperation, LPCTSTR lpFile, LPCTSTR lpParameters, LPCTSTR lpDirectory,
                       INT nShowCmd)
{
    (void)hwnd;
    (void)nShowCmd;
    // Only "open", "explore" or no verb are handled; any other verb reports no association.
    if (lpOperation && *lpOperation && PvCompareNoCase(lpOperation, "open") != 0 &&
        PvCompareNoCase(lpOperation, "explore") != 0)
        return result(SE_ERR_NOASSOC);
    if (!lpFile || !*lpFile) return result(SE_ERR_FNF);

    std::string target = lpFile;
    std::string dir = lpDirectory && *lpDirectory ? pvsys::osPath(lpDirectory) : std::string();
    // A file in memory has no name another process could open: the opener gets its descriptor.
    const int memoryFd = pvsys::privateMemoryFileDescriptor(target);
    if (memoryFd >= 0) {
        // Under its own name where that can be had: the opener shows it as the title and offers it
        // when the user saves a copy.
        target = pvsys::privateMemoryFileLink(target, kPassedFd);
        // Without a link the opener gets the /dev/fd path of descriptor 3, onto which the spawn
        // duplicates the memory file.
        if (target.empty()) target = "/dev/fd/" + std::to_string(kPassedFd);
    } else if (!isAddress(target)) {
        target = pvsys::osPath(target);
        if (target[0] != '/' && !dir.empty()) target = dir + "/" + target;
        struct stat st {};
        // A missing target is file-not-found when its folder exists and path-not-found otherwise.
        if (::stat(target.c_str(), &st) != 0) return result(folderExists(target) ? SE_ERR_FNF : SE_ERR_PNF);
        if (isProgram(target)) {
            SpawnRequest req;
            req.program = target;
            req.argv.push_back(target);
            for (std::string& a : PvSplitCommandArguments(lpParameters ? lpParameters : ""))
                req.argv.push_back(std::move(a));
            req.directory = dir;
            std::shared_ptr<ProcessState> st2;
            int e = spawn(req, st2);
            // The program is not waited for; its watcher thread reaps it whenever it ends.
            if (e == 0) return result(42);
            DWORD w = spawnErrorToWin32(e, target);
            return result(w == ERROR_ACCESS_DENIED       ? SE_ERR_ACCESSDENIED
                          : w == ERROR_NOT_ENOUGH_MEMORY ? SE_ERR_OOM
                                                         : SE_ERR_FNF);
        }
    }

    // Reached for addresses, memory files and documents that are not programs.
    std::string program = opener();
    if (program.empty()) return result(SE_ERR_NOASSOC);
    SpawnRequest req;
    req.program = program;
    req.argv = {program, target};
    req.directory = dir;
    req.passFd = memoryFd;
    std::shared_ptr<ProcessState> st;
    int e = spawn(req, st);
    // An opener that cannot be started counts as no association; any other spawn failure as out of
    // memory.
    if (e == ENOENT || e == EACCES || e == ENOEXEC) return result(SE_ERR_NOASSOC);
    if (e) return result(SE_ERR_OOM);
    DWORD code = 0;
    // An opener still running after kOpenerWaitMs counts as having opened the file; only an early
    // exit is judged by its code.
    if (!waitFor(*st, kOpenerWaitMs, code)) return result(42);
    switch (code) {
    case 0: return result(42);
    case 2: return result(SE_ERR_FNF);
    case 3: return result(SE_ERR_NOASSOC);  // no tool can open it
    default: return result(SE_ERR_ASSOCINCOMPLETE);
    }
}

BOOL CreateProcess(LPCTSTR lpApplicationName, LPTSTR lpCommandLine, LPSECURITY_ATTRIBUTES lpProcessAttributes,
                   LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles, DWORD dwCreationFlags,
                   LPVOID lpEnvironment, LPCTSTR lpCurrentDirectory, LPSTARTUPINFO lpStartupInfo,
                   LPPROCESS_INFORMATION lpProcessInformation)
{
    (void)lpProcessAttributes;
    (void)lpThreadAttributes;
    (void)dwCreationFlags;
    (void)lpStartupInfo;
    std::string_view cmd = lpCommandLine ? lpCommandLine : "";
    std::string builtinArguments;
    // A built-in runs to completion on this thread; its handle refers to an already ended state
    // with exit code 0.
    if (const PvBuiltinProgram run = builtinFor(lpApplicationName, cmd, builtinArguments)) {
        run(builtinArguments);
        if (lpProcessInformation) {
            auto ended = std::make_shared<ProcessState>();
            ended->exited = true;
            fillProcessInformation(ended, *lpProcessInformation);
        }
        return TRUE;
    }
    SpawnRequest req;
    std::string_view rest;
    // With an application name, that names the program and the command line's first word only
    // becomes argv[0]; otherwise the command line's leading words name the program.
    if (lpApplicationName && *lpApplicationName) {
        req.program = pvsys::osPath(lpApplicationName);
        std::string first;
        splitProgram(cmd, first, rest);
        req.argv.push_back(first.empty() ? req.program : first);
    } else {
        splitProgram(cmd, req.program, rest);
        req.argv.push_back(req.program);
    }
    if (req.program.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    for (std::string& a : PvSplitCommandArguments(rest)) req.argv.push_back(std::move(a));
    if (lpCurrentDirectory && *lpCurrentDirectory) req.directory = pvsys::osPath(lpCurrentDirectory);
    // The environment block is read as narrow "k=v" strings ending with an empty string.
    req.environment = static_cast<const char*>(lpEnvironment);
    req.inheritHandles = bInheritHandles != FALSE;

    std::shared_ptr<ProcessState> st;
    if (int e = spawn(req, st)) {
        SetLastError(spawnErrorToWin32(e, req.program));
        return FALSE;
    }
    if (lpProcessInformation) fillProcessInformation(st, *lpProcessInformation);
    return TRUE;
}

UINT WinExec(LPCSTR lpCmdLine, UINT uCmdShow)
{
    (void)uCmdShow;
    if (!lpCmdLine) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR_FILE_NOT_FOUND;
    }
    std::string cmd = lpCmdLine;
    // Runs without handle inheritance; failures are mapped to WinExec's own small numbers.
    if (CreateProcess(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, nullptr)) return 33;
    switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND: return ERROR_FILE_NOT_FOUND;
    case ERROR_PATH_NOT_FOUND: return ERROR_PATH_NOT_FOUND;
    case ERROR_NOT_ENOUGH_MEMORY: return 0;
    default: return ERROR_BAD_FORMAT;  // not a program we can run
    }
}

namespace {

std::shared_ptr<ProcessState> processOf(HANDLE h)
{
    std::lock_guard<std::mutex> lock(g_handleMutex);
    auto* ph = static_cast<ProcessHandle*>(h);
    // A handle never issued or already closed is rejected without being dereferenced.
    if (!g_handles.count(ph)) return nullptr;
    return ph->state;
}

}  // namespace

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds)
{
    auto st = processOf(hHandle);
    if (!st) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    DWORD code = 0;
    return waitFor(*st, dwMilliseconds, code) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode)
{
    auto st = processOf(hProcess);
    if (!st || !lpExitCode) {
        SetLastError(st ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(st->mutex);
    *lpExitCode = st->exited ? st->exitCode : STILL_ACTIVE;
    return TRUE;
}

BOOL CloseHandle(HANDLE hObject)
{
    std::lock_guard<std::mutex> lock(g_handleMutex);
    auto* ph = static_cast<ProcessHandle*>(hObject);
    if (!g_handles.erase(ph)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Drops one reference to the state; the child keeps running and is still reaped by its
    // watcher.
    delete ph;
    return TRUE;
}

DWORD GetModuleFileName(HMODULE hModule, LPTSTR lpFilename, DWORD nSize)
{
    (void)hModule;
    if (!lpFilename || nSize == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::vector<char> buf(PATH_MAX);
    while (true) {
        // readlink neither zero-terminates nor reports truncation, so a result that fills the
        // buffer is retried with a doubled one.
        ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) {
            SetLastError(ERROR_GEN_FAILURE);
            lpFilename[0] = '\0';
            return 0;
        }
        if (static_cast<size_t>(n) < buf.size()) {
            buf.resize(static_cast<size_t>(n));
            break;
        }
        // Gives up once the buffer has doubled past 1 MiB.
        if (buf.size() > (1u << 20)) {
            SetLastError(ERROR_GEN_FAILURE);
            lpFilename[0] = '\0';
            return 0;
        }
        buf.resize(buf.size() * 2);
    }
    // On truncation the name is cut to nSize - 1 characters plus the zero: a 20-character path in
    // a 10-character buffer copies 9 characters and returns 10.
    if (buf.size() + 1 > nSize) {
        std::memcpy(lpFilename, buf.data(), nSize - 1);
        lpFilename[nSize - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    std::memcpy(lpFilename, buf.data(), buf.size());
    lpFilename[buf.size()] = '\0';
    SetLastError(ERROR_SUCCESS);
    // Success returns the length without the terminating zero.
    return static_cast<DWORD>(buf.size());
}
