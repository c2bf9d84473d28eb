/*
 * An emulation of the Win32 registry calls over two hive files, one per predefined root, kept in
 * PvRegistryDir. Every Reg* call works under g_mutex; an open key is a heap HKEY__ registered in
 * g_handles that holds only hive, path and rights, and resolve copies it into a Target. Reads go
 * through loadHive, which reparses a hive only when stat shows its file changed. Changes go
 * through modifyHive, which locks the file, reloads it, applies an edit callback and writes the
 * serialized hive atomically. Failures leave a thread-local explanation in t_problem for
 * PvRegLastProblem.
 */
#include "platform/sys/registry.h"

#include "platform/sys/fileio.h"
#include "platform/sys/hive.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

// An open key: which hive, the path below its root, and the rights it was opened with.
// Keys are found again by path on every call, so a handle never points into a tree that a
// reload has replaced.
struct HKEY__ {
    int hive = 0;
    // Subkey names from the hive root; empty for the root itself.
    std::vector<std::string> path;
    // Stored as requested at open and checked by value, enumeration and create calls.
    REGSAM access = 0;
};

namespace {

using pvreg::RegKey;
using pvreg::RegValue;

// Index 0 is HKEY_CURRENT_USER and 1 HKEY_LOCAL_MACHINE, as predefinedHive answers; the names also
// name the files.
constexpr int kHiveCount = 2;
const char* const kHiveNames[kHiveCount] = {"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"};

struct HiveCache {
    // The path this cache was read from; PvRegistryDir follows the environment, so a changed
    // folder misses the cache.
    std::string file;
    // dev, ino, size and mtime together identify the file version read; all must match for a cache
    // hit.
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    bool valid = false;
    RegKey root;
    // Bumped whenever root is read again or edited: positions into it are then stale.
    uint64_t generation = 0;
};

// Guards g_handles, g_cache and g_subkeyCursor; each Reg* call holds it throughout.
std::mutex g_mutex;
std::unordered_set<HKEY__*> g_handles;
HiveCache g_cache[kHiveCount];
// Per thread, so one thread's failure text never replaces another's; most calls clear it on entry.
thread_local std::string t_problem;

int predefinedHive(HKEY h)
{
    if (h == HKEY_CURRENT_USER) return 0;
    if (h == HKEY_LOCAL_MACHINE) return 1;
    return -1;
}

std::string hiveFile(int hive) { return PvRegistryDir() + "/" + kHiveNames[hive] + ".hive"; }

// What a call works on: the hive and the full path of the key the handle names.
struct Target {
    int hive = 0;
    std::vector<std::string> path;
    REGSAM access = 0;
};

// Predefined roots need no handle and get full rights; any other value must be in g_handles,
// tested before the pointer is read, so a closed or foreign handle gives ERROR_INVALID_HANDLE.
LONG resolve(HKEY h, Target& t)
{
    int hive = predefinedHive(h);
    if (hive >= 0) {
        t.hive = hive;
        t.path.clear();
        t.access = KEY_ALL_ACCESS;
        return ERROR_SUCCESS;
    }
    if (!h || !g_handles.count(h)) return ERROR_INVALID_HANDLE;
    t.hive = h->hive;
    t.path = h->path;
    t.access = h->access;
    return ERROR_SUCCESS;
}

std::string describeErrno(int e) { return std::strerror(e); }

// Reads the hive (from the cache when the file has not changed). Never writes.
LONG loadHive(int hive, RegKey*& root)
{
    // A missing file is an empty hive, not an error: the root is reset and the generation bumped
    // on every such call, and no file is created.
    HiveCache& c = g_cache[hive];
    std::string file = hiveFile(hive);
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            c.file = file;
            c.valid = true;
            c.dev = 0;
            c.ino = 0;
            c.root = RegKey{};
            ++c.generation;
            root = &c.root;
            return ERROR_SUCCESS;
        }
        t_problem = "cannot read registry file " + file + ": " + describeErrno(errno);
        return ERROR_CANTREAD;
    }
    if (c.valid && c.file == file && c.dev == st.st_dev && c.ino == st.st_ino && c.size == st.st_size &&
        c.mtime.tv_sec == st.st_mtim.tv_sec && c.mtime.tv_nsec == st.st_mtim.tv_nsec) {
        root = &c.root;
        return ERROR_SUCCESS;
    }
    // Marked invalid before the read, so a failed read or parse is never served as cached.
    c.valid = false;
    std::string text;
    int e = pvsys::readWholeFile(file, text, pvreg::kMaxHiveFileSize);
    // EFBIG means the file passes kMaxHiveFileSize, a size modifyHive never writes, so it counts
    // as damage.
    if (e == EFBIG) {
        t_problem = "registry file " + file + " is damaged (larger than any hive)";
        return ERROR_REGISTRY_CORRUPT;
    }
    if (e) {
        t_problem = "cannot read registry file " + file + ": " + describeErrno(e);
        return ERROR_CANTREAD;
    }
    std::string why;
    // Bumped before parsing because parseHive fills c.root in place, so positions into it are
    // stale even when parsing fails.
    ++c.generation;
    if (!pvreg::parseHive(text, c.root, &why)) {
        t_problem = "registry file " + file + " is damaged (" + why + ")";
        return ERROR_REGISTRY_CORRUPT;
    }
    c.file = file;
    c.dev = st.st_dev;
    c.ino = st.st_ino;
    c.size = st.st_size;
    c.mtime = st.st_mtim;
    c.valid = true;
    root = &c.root;
    return ERROR_SUCCESS;
}

RegKey* walk(RegKey* root, const std::vector<std::string>& path, size_t count)
{
    // Stops at the first missing name and answers null; count lets a caller stop short, as
    // deleteKey does to reach a parent.
    RegKey* k = root;
    for (size_t i = 0; i < count && k; ++i) k = k->findSubkey(path[i]);
    return k;
}

RegKey* walk(RegKey* root, const std::vector<std::string>& path) { return walk(root, path, path.size()); }

// Finds the key a handle names; ERROR_KEY_DELETED when it has gone since it was opened.
LONG lookup(const Target& t, RegKey*& key)
{
    RegKey* root = nullptr;
    LONG rc = loadHive(t.hive, root);
    if (rc != ERROR_SUCCESS) return rc;
    key = walk(root, t.path);
    // The hive root is always found, so only a handle below it can get ERROR_KEY_DELETED.
    return key ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

enum class Change { None, Written };

// Read-modify-write of one hive under the file lock. `edit` returns an error, or success
// with whether it changed anything; only a change is written. A damaged file is left alone.
LONG modifyHive(int hive, const std::function<LONG(RegKey& root, Change& change)>& edit)
{
    // The folder must exist before the file in it can be locked.
    std::string dir = PvRegistryDir();
    if (int e = pvsys::makeDirs(dir)) {
        t_problem = "cannot create registry folder " + dir + ": " + describeErrno(e);
        return ERROR_CANTWRITE;
    }
    std::string file = hiveFile(hive);
    pvsys::FileLock lock(file);
    if (lock.error()) {
        t_problem = "cannot lock registry file " + file + ": " + describeErrno(lock.error());
        return lock.error() == EACCES ? ERROR_ACCESS_DENIED : ERROR_CANTWRITE;
    }
    RegKey* root = nullptr;
    // Loaded under the lock, so the edit applies to the file as it is now rather than to an older
    // cached tree; a load failure, such as a damaged file, is returned without writing.
    LONG rc = loadHive(hive, root);
    Change change = Change::None;
    if (rc == ERROR_SUCCESS) {
        // The edit may add or remove keys, so enumeration positions into this tree are dropped
        // first.
        ++g_cache[hive].generation;
        rc = edit(*root, change);
    }
    if (rc == ERROR_SUCCESS && change == Change::Written) {
        std::string text = pvreg::serializeHive(*root);
        // Set before the checks below, so on any failure the next call rereads the file and the
        // unwritten edit in memory is discarded.
        g_cache[hive].valid = false;  // the next read takes the file as written
        if (text.size() > pvreg::kMaxHiveFileSize) {
            t_problem = "registry file " + file + " would grow beyond its size limit; nothing was written";
            return ERROR_CANTWRITE;
        }
        if (int e = pvsys::writeFileAtomic(file, text)) {
            t_problem = "cannot write registry file " + file + ": " + describeErrno(e);
            return e == EACCES ? ERROR_ACCESS_DENIED : ERROR_CANTWRITE;
        }
        return ERROR_SUCCESS;
    }
    // No write happened: a file the lock reports creating is removed, so a failed or no-op call
    // leaves no empty hive behind.
    if (lock.created()) ::unlink(file.c_str());
    return rc;
}

bool parseSubKey(LPCTSTR sub, std::vector<std::string>& parts)
{
    // A null subkey names the key itself; a path splitKeyPath rejects is answered by each caller
    // in its own way.
    if (!sub) return parts.clear(), true;
    return pvreg::splitKeyPath(sub, parts);
}

HKEY newHandle(const Target& base, const std::vector<std::string>& parts, REGSAM access)
{
    // Owned through g_handles until RegCloseKey deletes it.
    auto* h = new HKEY__;
    h->hive = base.hive;
    h->path = base.path;
    h->path.insert(h->path.end(), parts.begin(), parts.end());
    h->access = access;
    g_handles.insert(h);
    return h;
}

bool isStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

// Strings are stored without their zero but reported with it: REG_SZ "abc" needs 4 bytes.
size_t storedSize(const RegValue& v) { return v.data.size() + (isStringType(v.type) ? 1 : 0); }

// Copies a value out the Win32 way: the size is always reported, the bytes only when they fit.
LONG copyValueOut(const RegValue& v, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    // Without lpcbData only the type is given; without lpData the call is a size query; a short
    // buffer gets ERROR_MORE_DATA and the needed size, with nothing copied.
    if (lpType) *lpType = v.type;
    size_t need = storedSize(v);
    if (!lpcbData) return ERROR_SUCCESS;
    if (!lpData) {
        *lpcbData = static_cast<DWORD>(need);
        return ERROR_SUCCESS;
    }
    if (*lpcbData < need) {
        *lpcbData = static_cast<DWORD>(need);
        return ERROR_MORE_DATA;
    }
    if (!v.data.empty()) std::memcpy(lpData, v.data.data(), v.data.size());
    if (isStringType(v.type)) lpData[v.data.size()] = 0;
    *lpcbData = static_cast<DWORD>(need);
    return ERROR_SUCCESS;
}

// A null name is the key's default value, kept under the empty name.
std::string valueName(LPCTSTR name) { return name ? std::string(name) : std::string(); }

}  // namespace

std::string PvRegistryDir()
{
    // Tried in order: PV_REGISTRY_DIR, an absolute XDG_CONFIG_HOME, HOME, the password entry's
    // home, then the current folder.
    const char* env = std::getenv("PV_REGISTRY_DIR");
    if (env && *env) return pvsys::osPath(env);
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg == '/') return std::string(xdg) + "/paravel/registry";
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* pw = ::getpwuid(::getuid());
        home = pw ? pw->pw_dir : nullptr;
    }
    return std::string(home && *home ? home : ".") + "/.config/paravel/registry";
}

std::string PvRegistryHivePath(HKEY hRoot)
{
    // Only the predefined roots have a file; any other handle gives an empty string.
    int hive = predefinedHive(hRoot);
    return hive < 0 ? std::string() : hiveFile(hive);
}

// Reads the calling thread's text, which most calls clear on entry and set only for file and
// folder failures.
std::string PvRegLastProblem() { return t_problem; }

LONG RegOpenKeyEx(HKEY hKey, LPCTSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult)
{
    (void)ulOptions;
    std::lock_guard<std::mutex> guard(g_mutex);
    t_problem.clear();
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    Target base;
    if (LONG rc = resolve(hKey, base)) return rc;
    std::vector<std::string> parts;
    // A malformed path is reported as a missing key.
    if (!parseSubKey(lpSubKey, parts)) return ERROR_FILE_NOT_FOUND;
    RegKey* key = nullptr;
    if (LONG rc = lookup(base, key)) return rc;
    // Existence is checked only now; the handle keeps a path, and later calls find again whether
    // it still exists.
    if (!walk(key, parts)) return ERROR_FILE_NOT_FOUND;
    *phkResult = newHandle(base, parts, samDesired);
    return ERROR_SUCCESS;
}

LONG RegOpenKey(HKEY hKey, LPCTSTR lpSubKey, PHKEY phkResult)
{
    return RegOpenKeyEx(hKey, lpSubKey, 0, KEY_ALL_ACCESS, phkResult);
}

LONG RegCreateKeyEx(HKEY hKey, LPCTSTR lpSubKey, DWORD Reserved, LPTSTR lpClass, DWORD dwOptions, REGSAM samDesired,
                    LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult, LPDWORD lpdwDisposition)
{
    (void)Reserved;
    (void)lpClass;
    (void)dwOptions;
    (void)lpSecurityAttributes;
    std::lock_guard<std::mutex> guard(g_mutex);
    t_problem.clear();
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    Target base;
    if (LONG rc = resolve(hKey, base)) return rc;
    std::vector<std::string> parts;
    // Deeper keys could be made from an open handle, but the file could not hold them.
    if (!parseSubKey(lpSubKey, parts) || base.path.size() + parts.size() > pvreg::kMaxDepth) return ERROR_INVALID_NAME;
    RegKey* key = nullptr;
    if (LONG rc = lookup(base, key)) return rc;
    DWORD disposition = REG_OPENED_EXISTING_KEY;
    // Only a missing key needs KEY_CREATE_SUB_KEY on the base; opening an existing one succeeds
    // without it.
    if (!walk(key, parts)) {
        if (!(base.access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
        LONG rc = modifyHive(base.hive, [&](RegKey& root, Change& change) -> LONG {
            // Walked again in the freshly loaded root, since key points into the tree as read
            // before the lock and another process may have changed the file since.
            RegKey* k = walk(&root, base.path);
            if (!k) return ERROR_KEY_DELETED;
            for (const std::string& p : parts) k = k->addSubkey(p);
            change = Change::Written;
            return ERROR_SUCCESS;
        });
        if (rc != ERROR_SUCCESS) return rc;
        disposition = REG_CREATED_NEW_KEY;
    }
    if (lpdwDisposition) *lpdwDisposition = disposition;
    *phkResult = newHandle(base, parts, samDesired);
    return ERROR_SUCCESS;
}

LONG RegCreateKey(HKEY hKey, LPCTSTR lpSubKey, PHKEY phkResult)
{
    return RegCreateKeyEx(hKey, lpSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, phkResult,
                          nullptr);
}

LONG RegCloseKey(HKEY hKey)
{
    std::lock_guard<std::mutex> guard(g_mutex);
    // Closing a predefined root is a successful no-op; a second close of the same handle gives
    // ERROR_INVALID_HANDLE.
    if (predefinedHive(hKey) >= 0) return ERROR_SUCCESS;
    auto it = g_handles.find(hKey);
    if (it == g_handles.end()) return ERROR_INVALID_HANDLE;
    g_handles.erase(it);
    delete hKey;
    return ERROR_SUCCESS;
}

LONG RegFlushKey(HKEY hKey)
{
    std::lock_guard<std::mutex> guard(g_mutex);
    // Only the handle's validity is checked.
    Target t;
    return resolve(hKey, t);  // every change is already on disk
}

LONG RegQueryValueEx(HKEY hKey, LPCTSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                     LPDWORD lpcbData)
{
    (void)lpReserved;
    std::lock_guard<std::mutex> guard(g_mutex);
    t_problem.clear();
    // A buffer is useless without its size, so that pair is refused before any lookup.
    if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
    Target t;
    if (LONG rc = resolve(hKey, t)) return rc;
    if (!(t.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    RegKey* key = nullptr;
    if (LONG rc = lookup(t, key)) return rc;
    const RegValue* v = key->findValue(valueName(lpValueName));
    if (!v) return ERROR_FILE_NOT_FOUND;
    return copyValueOut(*v, lpType, lpData, lpcbData);
}

LONG RegSetValueEx(HKEY hKey, LPCTSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData, DWORD cbData)
{
    (void)Reserved;
    std::lock_guard<std::mutex> guard(g_mutex);
    t_problem.clear();
    // Null data is allowed only with a zero size; values over kMaxValueSize are refused before the
    // hive is read.
    if ((!lpData && cbData) || cbData > pvreg::kMaxValueSize) return ERROR_INVALID_PARAMETER;
    std::string name = valueName(lpValueName);
    if (name.size() > pvreg::kMaxValueNameLength) return ERROR_INVALID_PARAMETER;
    Target t;
    if (LONG rc = resolve(hKey, t)) return rc;
    if (!(t.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    std::string data;
    if (cbData) data.assign(reinterpret_cast<const char*>(lpData), cbData);
    // String data is cut at its first zero, since storedSize adds the zero back: "ab\0" with
    // cbData 3 is kept as "ab" and read back as 3 bytes.
    if (isStringType(dwType)) {
        size_t zero = data.find('\0');
        if (zero != std::string::npos) data.resize(zero);
    }
    return modifyHive(t.hive, [&](RegKey& root, Change& change) -> LONG {
        RegKey* k = walk(&root, t.path);
        if (!k) return ERROR_KEY_DELETED;
        if (RegValue* old = k->findValue(name)) {
            // Same type, data and name spelling means no write; a findValue match whose stored
            // name is spelled otherwise is still rewritten.
            if (old->type == dwType && old->data == data && old->name == name)
                return ERROR_SUCCESS;  // nothing to write
            old->name = name;          // the case the caller uses now
            old->type = dwType;
            old->data = std::move(data);
        } else
            k->setValue(name, dwType, std::move(data));
        change = Change::Written;
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteValue(HKEY hKey, LPCTSTR lpValueName)
{
    std::lock_guard<std::mutex> guard(g_mutex);
    t_problem.clear();
    Target t;
    if (LONG rc = resolve(hKey, t)) return rc;
    if (!(t.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    std::string name = valueName(lpValueName);
    return modifyHive(t.hive, [&](RegKey& root, Change& change) -> LONG {
        RegKey* k = walk(&root, t.path);
        if (!k) return ERROR_KEY_DELETED;
        // A missing value is an error and writes nothing.
        if (!k->removeValue(name)) return ERROR_FILE_NOT_FOUND;
        change = Change::Written;
        return ERROR_SUCCESS;
    });
}

namespace {

// Where the last RegEnumKey answer stood. Callers enumerate index after index; stepping on from
// there keeps a listing linear in the number of subkeys, where a walk from the first subkey for
// every index made it quadratic.
struct SubkeyCursor {
    // The list the cursor walks is identified by hive, key object and generation together, since a
    // key object's address alone could be reused after a reload.
    int hive = -1;
    const RegKey* key = nullptr;
    uint64_t generation = 0;
    DWORD index = 0;
    std::map<std::string, std::unique_ptr<RegKey>>::const_iterator it;
};
// One cursor for the process, shared by every handle and thread under g_mutex; interleaved
// listings restart each other.
SubkeyCursor g_subkeyCursor;

// The subkey at dwIndex (which is below the count).
const RegKey& subkeyAt(int hive, const RegKey& key, DWORD dwIndex)
{
    SubkeyCursor& c = g_subkeyCursor;
    const uint64_t generation = g_cache[hive].generation;
    // Reused only forward within the same unchanged list: indices 0, 1, 2 each step once, while
    // asking 1 after 2 restarts from the first subkey and steps once.
    if (c.hive == hive && c.key == &key && c.generation == generation && c.index <= dwIndex) {
        std::advance(c.it, dwIndex - c.index);
    } else {
        c = SubkeyCursor{hive, &key, generation, 0, key.subkeys.begin()};
        std::advance(c.it, dwIndex);
    }
    c.index = dwIndex;
    return *c.it->second;
}

}  // namespace

LONG RegEnumKey(HKEY hKey, DWORD dwIndex, LPTSTR lpName, DWORD cchName)
{
    std::lock_guard<std::mutex> guard(g_mutex);
    t_problem.clear();
    Target t;
    if (LONG rc = resolve(hKey, t)) return rc;
    if (!(t.access & KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
    RegKey* key = nullptr;
    if (LONG rc = lookup(t, key)) return rc;
    // The end is reported before the buffer is checked, so a caller may probe the count with a
    // null lpName.
    if (dwIndex >= key->subkeys.size()) return ERROR_NO_MORE_ITEMS;
    if (!lpName) return ERROR_INVALID_PARAMETER;
    const std::string& name = subkeyAt(t.hive, *key, dwIndex).name;
    // cchName counts the zero; a short buffer gets ERROR_MORE_DATA and nothing is copied.
    if (name.size() + 1 > cchName) return ERROR_MORE_DATA;
    std::memcpy(lpName, name.c_str(), name.size() + 1);
    return ERROR_SUCCESS;
}

LONG RegEnumValue(HKEY hKey, DWORD dwIndex, LPTSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                  LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    (void)lpReserved;
    std::lock_guard<std::mutex> guard(g_mutex);
    t_problem.clear();
    if (!lpValueName || !lpcchValueName || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
    Target t;
    if (LONG rc = resolve(hKey, t)) return rc;
    if (!(t.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    RegKey* key = nullptr;
    if (LONG rc = lookup(t, key)) return rc;
    // Values are listed in the order of key->values.
    if (dwIndex >= key->values.size()) return ERROR_NO_MORE_ITEMS;
    const RegValue& v = key->values[dwIndex];
    // *lpcchValueName counts the zero on entry but is set to the length without it on success; a
    // short buffer leaves it unchanged.
    if (v.name.size() + 1 > *lpcchValueName) return ERROR_MORE_DATA;
    std::memcpy(lpValueName, v.name.c_str(), v.name.size() + 1);
    *lpcchValueName = static_cast<DWORD>(v.name.size());
    return copyValueOut(v, lpType, lpData, lpcbData);
}

namespace {

LONG deleteKey(HKEY hKey, LPCTSTR lpSubKey, bool tree)
{
    std::lock_guard<std::mutex> guard(g_mutex);
    t_problem.clear();
    Target t;
    if (LONG rc = resolve(hKey, t)) return rc;
    std::vector<std::string> parts;
    if (!parseSubKey(lpSubKey, parts)) return ERROR_FILE_NOT_FOUND;
    std::vector<std::string> full = t.path;
    full.insert(full.end(), parts.begin(), parts.end());
    // RegDeleteTree with no subkey empties the handle's own key but keeps it.
    bool emptyOnly = tree && !lpSubKey;
    return modifyHive(t.hive, [&](RegKey& root, Change& change) -> LONG {
        // The handle's own key gone gives ERROR_KEY_DELETED; only the subkey missing gives
        // ERROR_FILE_NOT_FOUND.
        if (!walk(&root, t.path)) return ERROR_KEY_DELETED;
        RegKey* k = walk(&root, full);
        if (!k) return ERROR_FILE_NOT_FOUND;
        if (emptyOnly) {
            if (k->values.empty() && k->subkeys.empty()) return ERROR_SUCCESS;
            k->values.clear();
            // valueIndex is cleared with values so the two stay in step.
            k->valueIndex.clear();
            k->subkeys.clear();
            change = Change::Written;
            return ERROR_SUCCESS;
        }
        if (full.empty()) return ERROR_ACCESS_DENIED;  // a hive root cannot go
        if (!tree && !k->subkeys.empty()) return ERROR_ACCESS_DENIED;
        // The parent exists because k was found below it.
        RegKey* parent = walk(&root, full, full.size() - 1);
        parent->removeSubkey(full.back());
        change = Change::Written;
        return ERROR_SUCCESS;
    });
}

}  // namespace

LONG RegDeleteKey(HKEY hKey, LPCTSTR lpSubKey)
{
    // A null subkey is refused, so RegDeleteKey never removes the handle's own key; open handles
    // to any removed key then get ERROR_KEY_DELETED.
    if (!lpSubKey) return ERROR_INVALID_PARAMETER;
    return deleteKey(hKey, lpSubKey, false);
}

LONG RegDeleteTree(HKEY hKey, LPCTSTR lpSubKey) { return deleteKey(hKey, lpSubKey, true); }
