// The program's own statements on raw SQLCipher: every run the statement log caught while the
// program worked, replayed on a connection of its own to the same file. Each statement is prepared
// once per text, bound with the values the program bound, stepped for as many rows as the program
// took, and every column of each row is read.
#pragma once

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include "platform/dao/dao.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

// CPU time of this thread, in ms: what the program itself spent, whatever else the machine runs.
inline double ThreadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

class RawReplay {
public:
    // A null key opens a file that has none; statements that write need SQLITE_OPEN_READWRITE.
    RawReplay(const std::string& path, const char* key, int openFlags = SQLITE_OPEN_READONLY)
    {
        if (sqlite3_open_v2(path.c_str(), &m_db, openFlags, nullptr) != SQLITE_OK) std::abort();
        if (key) sqlite3_key(m_db, key, int(std::strlen(key)));
    }
    ~RawReplay()
    {
        for (auto& [text, st] : m_cache) sqlite3_finalize(st);
        sqlite3_close_v2(m_db);
    }
    RawReplay(const RawReplay&) = delete;
    RawReplay& operator=(const RawReplay&) = delete;

    sqlite3* Handle() const { return m_db; }

    // Takes the program's own connection's page cache size, so that both sides keep as many pages.
    void AdoptSettings(sqlite3* program)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(program, "PRAGMA cache_size", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            const std::string set = "PRAGMA cache_size = " + std::to_string(sqlite3_column_int64(st, 0));
            sqlite3_exec(m_db, set.c_str(), nullptr, nullptr, nullptr);
        }
        sqlite3_finalize(st);
    }

    // Runs them all; the time taken, in ms, and the CPU time of it in `cpuMs`. With `warm`, a first
    // untimed run fills this connection's page cache as the program's was filled by the runs before.
    double Run(const std::vector<PvStatementRun>& runs, double* cpuMs = nullptr, bool warm = true)
    {
        if (warm)
            for (const PvStatementRun& run : runs) Replay(run);
        const double cpu0 = ThreadCpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        for (const PvStatementRun& run : runs) Replay(run);
        if (cpuMs) *cpuMs += ThreadCpuMs() - cpu0;
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }

private:
    sqlite3* m_db = nullptr;
    std::map<std::string, sqlite3_stmt*> m_cache;

    void Replay(const PvStatementRun& run)
    {
        sqlite3_stmt*& st = m_cache[run.sql];
        if (!st && sqlite3_prepare_v2(m_db, run.sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return;
        if (!BindFrom(st, run)) return;
        for (long r = 0; r < std::max(run.rows, 1L) && sqlite3_step(st) == SQLITE_ROW; ++r)
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                sqlite3_value* v = sqlite3_column_value(st, c);
                if (sqlite3_value_type(v) == SQLITE_TEXT) (void)sqlite3_value_text(v);
                (void)sqlite3_value_bytes(v);
            }
        sqlite3_reset(st);
    }

    // The values the program bound: where the statement's text has a parameter, its expanded
    // text has the value written out (a number, a text in quotes or NULL).
    static bool BindFrom(sqlite3_stmt* st, const PvStatementRun& run)
    {
        sqlite3_clear_bindings(st);
        const std::string& a = run.sql;
        const std::string& b = run.expanded;
        size_t i = 0, j = 0;
        int param = 0;
        char quote = 0;
        while (i < a.size() && j < b.size()) {
            const char c = a[i];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '\'' || c == '"' || c == '[') {
                quote = c == '[' ? ']' : c;
            } else if (c == '?') {
                ++i;
                while (i < a.size() && a[i] >= '0' && a[i] <= '9') ++i;
                j = BindOne(st, ++param, b, j);
                if (j == std::string::npos) return false;
                continue;
            }
            ++i;
            ++j;
        }
        return true;
    }

    static size_t BindOne(sqlite3_stmt* st, int param, const std::string& b, size_t j)
    {
        if (b.compare(j, 4, "NULL") == 0) return j + 4;
        if (b[j] == '\'') {
            std::string text;
            size_t k = j + 1;
            for (; k < b.size(); ++k) {
                if (b[k] == '\'' && k + 1 < b.size() && b[k + 1] == '\'') {
                    text += '\'';
                    ++k;
                } else if (b[k] == '\'') {
                    break;
                } else {
                    text += b[k];
                }
            }
            sqlite3_bind_text(st, param, text.data(), int(text.size()), SQLITE_TRANSIENT);
            return k + 1;
        }
        char* end = nullptr;
        const long long n = std::strtoll(b.c_str() + j, &end, 10);
        if (end && (*end == '.' || *end == 'e' || *end == 'E')) {
            const double d = std::strtod(b.c_str() + j, &end);
            sqlite3_bind_double(st, param, d);
        } else {
            sqlite3_bind_int64(st, param, n);
        }
        return end ? size_t(end - b.c_str()) : std::string::npos;
    }
};

// Logs the program's statements while it lives.
class StatementLogScope {
public:
    explicit StatementLogScope(std::vector<PvStatementRun>& log) { PvSetStatementLog(&log); }
    ~StatementLogScope() { PvSetStatementLog(nullptr); }
    StatementLogScope(const StatementLogScope&) = delete;
    StatementLogScope& operator=(const StatementLogScope&) = delete;
};
