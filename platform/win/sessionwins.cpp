// The session's window list: one line per top-level window, "pid<TAB>class<TAB>title digest",
// with backslash, tab and line breaks escaped. The file holds only a salted digest of each title:
// enough to answer "is there a window of this title". A program whose titles name people keeps
// them out altogether (an empty digest), as a digest still confirms a guessed name.

#include "platform/win/sessionwins.h"

#include "platform/base/textcase.h"
#include "platform/sys/fileio.h"
#include "platform/sys/registry.h"
#include "platform/win/wincore.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <signal.h>
#include <sys/stat.h>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace pvwin {

namespace {

constexpr size_t kMaxFileSize = 1u << 20;

struct Entry {
    pid_t pid = 0;
    std::string cls, title;
};

std::string escape(std::string_view s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

std::string unescape(std::string_view s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const char c = s[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

uint64_t fnv1a(uint64_t salt, std::string_view s)
{
    uint64_t h = 14695981039346656037ull;
    auto mix = [&h](unsigned char c) {
        h ^= c;
        h *= 1099511628211ull;
    };
    for (int i = 0; i < 8; ++i) mix(static_cast<unsigned char>(salt >> (8 * i)));
    for (char c : s) mix(static_cast<unsigned char>(c));
    return h;
}

// "<salt><digest>", 32 hex digits.
std::string titleDigest(std::string_view title)
{
    static std::mt19937_64 gen{std::random_device{}()};
    const uint64_t salt = gen();
    char buf[33];
    std::snprintf(buf, sizeof buf, "%016llx%016llx", static_cast<unsigned long long>(salt),
                  static_cast<unsigned long long>(fnv1a(salt, title)));
    return buf;
}

bool digestMatches(const std::string& digest, std::string_view title)
{
    if (digest.size() != 32 || digest.find_first_not_of("0123456789abcdef") != std::string::npos) return false;
    const uint64_t salt = std::strtoull(digest.substr(0, 16).c_str(), nullptr, 16);
    const uint64_t hash = std::strtoull(digest.substr(16).c_str(), nullptr, 16);
    return fnv1a(salt, title) == hash;
}

bool alive(pid_t pid) { return pvsys::processRunning(pid); }

// Damaged lines are skipped: the file is only ever a hint.
std::vector<Entry> parse(const std::string& text)
{
    std::vector<Entry> out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        const size_t t1 = line.find('\t');
        const size_t t2 = t1 == std::string_view::npos ? t1 : line.find('\t', t1 + 1);
        if (t2 == std::string_view::npos || t1 == 0 || t1 > 9) continue;
        const std::string digits(line.substr(0, t1));
        if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
        out.push_back(Entry{pid_t(std::atol(digits.c_str())), unescape(line.substr(t1 + 1, t2 - t1 - 1)),
                            unescape(line.substr(t2 + 1))});
    }
    return out;
}

std::vector<Entry> ownWindows()
{
    std::vector<Entry> out;
    const pid_t self = ::getpid();
    for (HWND t : Desktop()->children)
        if (const Wnd* w = W(t)) out.push_back(Entry{self, w->className, w->text});
    return out;
}

bool g_privateTitles = false;

// The lines as written: each title replaced by its digest, or by nothing when titles are private.
std::vector<Entry> digested(std::vector<Entry> entries)
{
    for (Entry& e : entries) e.title = g_privateTitles ? std::string() : titleDigest(e.title);
    return entries;
}

// This process's windows compared by class and title, the digests' salts aside.
std::string signature(const std::vector<Entry>& entries)
{
    std::string out;
    for (const Entry& e : entries) out += e.cls + '\0' + (g_privateTitles ? std::string() : e.title) + '\0';
    return out;
}

std::string serialize(const std::vector<Entry>& entries)
{
    std::string out;
    for (const Entry& e : entries) out += std::to_string(e.pid) + "\t" + escape(e.cls) + "\t" + escape(e.title) + "\n";
    return out;
}

// Replaces this process's lines by `own` and drops those of dead processes.
void rewrite(const std::vector<Entry>& own)
{
    const std::string path = SessionWindowsFile();
    if (pvsys::makeDirs(PvRegistryDir()) != 0) return;
    pvsys::FileLock lock(path);
    if (lock.error()) return;
    std::string text;
    if (int e = pvsys::readWholeFile(path, text, kMaxFileSize); e && e != ENOENT) text.clear();
    std::vector<Entry> kept;
    const pid_t self = ::getpid();
    for (Entry& e : parse(text))
        if (e.pid != self && alive(e.pid)) kept.push_back(std::move(e));
    kept.insert(kept.end(), own.begin(), own.end());
    if (kept.empty()) {
        ::unlink(path.c_str());
        return;
    }
    const std::string out = serialize(kept);
    // Private to the user, as the registry folder it lives in; the rename keeps the mode.
    ::chmod(path.c_str(), 0600);
    if (out != text) pvsys::writeFileAtomic(path, out);
}

std::string g_published;  // this process's lines as last written
bool g_exitHook = false;

void withdrawAtExit()
{
    if (!g_published.empty()) rewrite({});
}

}  // namespace

std::string SessionWindowsFile() { return PvRegistryDir() + "/session-windows"; }

void KeepWindowTitlesPrivate() { g_privateTitles = true; }

void PublishSessionWindows()
{
    const std::vector<Entry> own = ownWindows();
    const std::string lines = signature(own);
    if (lines == g_published) return;
    rewrite(digested(own));
    g_published = lines;
    if (!g_exitHook) {
        g_exitHook = true;
        std::atexit(withdrawAtExit);
    }
}

HWND FindSessionWindow(LPCTSTR cls, LPCTSTR name)
{
    std::string text;
    if (pvsys::readWholeFile(SessionWindowsFile(), text, kMaxFileSize) != 0) return nullptr;
    const pid_t self = ::getpid();
    for (const Entry& e : parse(text)) {
        if (e.pid == self || !alive(e.pid)) continue;
        if (cls && PvCompareNoCase(e.cls, cls) != 0) continue;
        if (name && !digestMatches(e.title, name)) continue;
        // Local handles are multiples of 16; this one never names a window here.
        return reinterpret_cast<HWND>((uintptr_t(e.pid) << 4) | 1);
    }
    return nullptr;
}

}  // namespace pvwin
