// What keeps one statement from taking the program with it: the engine's memory is held to a bound
// for the whole process, a single step that works past a bound without handing back a row gives
// up, and a step under way when the program is asked to end stops. A stored statement comes from a
// file the user may have been given; none of this may be left to it.

#include "platform/dao/daoguard.h"

#include "platform/dao/daodatabase.h"
#include "platform/sys/system.h"

#include <atomic>

namespace {

// The engine asks after its progress every this many virtual machine steps: a few microseconds.
constexpr int kStepsPerTick = 1000;

// The searches of a directory of a million people take at most a few million steps in one
// step of a statement (bench/app/search_bench.cpp; a whole unindexed pass and sort 6e6); a join
// without a condition or a recursion without end reaches this in seconds.
constexpr long long kDefaultWorkTicks = 200000;  // 2e8 steps
// And a statement's run as a whole, read to its end: this many times a step's bound (2e9), each
// row read counting as kRowSteps more, for what the reader does with it. A count of a million
// people costs about 3e8 of these, the records of a million 3e8 (rows of about 30 steps); a join
// of five copies of the directory hands its rows back at once and would go on for hours.
constexpr long long kStatementSteps = 10;
constexpr long long kRowSteps = 256;
// What the reader keeps of the rows read is held to half the engine's memory bound (192 MB): a
// join's rows kept whole would fill the machine long before the bound on the work is met. The
// keys of a million records keep about 70 MB.
constexpr long long kKeptShare = 2;
constexpr long long kDefaultMemoryBytes = 384LL << 20;

std::atomic<long long> g_memoryBound{kDefaultMemoryBytes};
std::atomic<long long> g_memoryUsed{0};
std::atomic<long long> g_workTicks{kDefaultWorkTicks};

sqlite3_mem_methods g_system{};

void* BoundedMalloc(int n)
{
    const long long want = g_system.xRoundup(n);
    if (g_memoryUsed.fetch_add(want) + want > g_memoryBound.load()) {
        g_memoryUsed.fetch_sub(want);
        return nullptr;
    }
    void* p = g_system.xMalloc(n);
    if (!p) {
        g_memoryUsed.fetch_sub(want);
        return nullptr;
    }
    g_memoryUsed.fetch_add(g_system.xSize(p) - want);
    return p;
}

void BoundedFree(void* p)
{
    if (!p) return;
    g_memoryUsed.fetch_sub(g_system.xSize(p));
    g_system.xFree(p);
}

void* BoundedRealloc(void* p, int n)
{
    if (!p) return BoundedMalloc(n);
    const long long had = g_system.xSize(p);
    const long long grow = g_system.xRoundup(n) - had;
    if (grow > 0 && g_memoryUsed.fetch_add(grow) + grow > g_memoryBound.load()) {
        g_memoryUsed.fetch_sub(grow);
        return nullptr;
    }
    void* q = g_system.xRealloc(p, n);
    if (!q) {
        if (grow > 0) g_memoryUsed.fetch_sub(grow);
        return nullptr;
    }
    g_memoryUsed.fetch_add(g_system.xSize(q) - had - (grow > 0 ? grow : 0));
    return q;
}

int SystemSize(void* p) { return g_system.xSize(p); }
int SystemRoundup(int n) { return g_system.xRoundup(n); }
int SystemInit(void* a) { return g_system.xInit(a); }
void SystemShutdown(void* a) { g_system.xShutdown(a); }

// The allocator can only be chosen before the engine first starts, so it is chosen as the
// program starts.
bool InstallMemoryBound()
{
    if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &g_system) != SQLITE_OK || !g_system.xMalloc) return false;
    static sqlite3_mem_methods bounded{};
    bounded = g_system;
    bounded.xMalloc = BoundedMalloc;
    bounded.xFree = BoundedFree;
    bounded.xRealloc = BoundedRealloc;
    bounded.xSize = SystemSize;
    bounded.xRoundup = SystemRoundup;
    bounded.xInit = SystemInit;
    bounded.xShutdown = SystemShutdown;
    return sqlite3_config(SQLITE_CONFIG_MALLOC, &bounded) == SQLITE_OK;
}
const bool g_memoryBoundInstalled = InstallMemoryBound();

// The step under way on this thread. A step never runs inside another on one thread, so the work
// since the last row handed back, or since the statement began, is that step's work.
struct StepState {
    long long ticks = 0;
    bool endRequestedAtStart = false;
    bool writes = false;
};
thread_local StepState t_step;
// Kept past the statement's reset, which comes before its error is read.
thread_local pvdao::StopCause t_stopped = pvdao::StopCause::None;

int OnProgress(void*)
{
    StepState& s = t_step;
    // A statement begun while the program closes is the close's own (what it stores); one that
    // changes the files is never cut short.
    if (PvTerminateRequested() && !s.endRequestedAtStart && !s.writes) {
        t_stopped = pvdao::StopCause::EndRequested;
        return 1;
    }
    if (++s.ticks > g_workTicks.load()) {
        t_stopped = pvdao::StopCause::TooMuchWork;
        return 1;
    }
    return 0;
}

}  // namespace

namespace pvdao {

void GuardConnection(sqlite3* db) { sqlite3_progress_handler(db, kStepsPerTick, OnProgress, nullptr); }

void GuardNoteStatement(unsigned type, sqlite3_stmt* st)
{
    StepState& s = t_step;
    switch (type) {
    case SQLITE_TRACE_STMT:
        // The engine counts a statement's steps from its preparing: each run counts its own.
        if (st) sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 1);
        s = StepState{};
        s.endRequestedAtStart = PvTerminateRequested();
        s.writes = st && !sqlite3_stmt_readonly(st);
        break;
    case SQLITE_TRACE_ROW: s.ticks = 0; break;
    case SQLITE_TRACE_PROFILE:
        // What steps next continues a statement begun earlier: a read, as far as anyone knows.
        s = StepState{};
        break;
    default: break;
    }
}

StopCause GuardStopCause() { return t_stopped; }

int GuardedStep(sqlite3_stmt* st, long long rowsRead, long long bytesKept)
{
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW) return rc;
    const long long work = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 0) + rowsRead * kRowSteps;
    if (work >= g_workTicks.load() * kStepsPerTick * kStatementSteps) return SQLITE_TOOBIG;
    return bytesKept > g_memoryBound.load() / kKeptShare ? SQLITE_TOOBIG : rc;
}

}  // namespace pvdao

bool PvEngineMemoryBounded() { return g_memoryBoundInstalled; }

long long PvEngineMemoryUsed() { return g_memoryUsed.load(); }

void PvSetEngineBounds(long long nMemoryBytes, long long nWorkSteps)
{
    g_memoryBound.store(nMemoryBytes > 0 ? nMemoryBytes : kDefaultMemoryBytes);
    g_workTicks.store(nWorkSteps > 0 ? (nWorkSteps + kStepsPerTick - 1) / kStepsPerTick : kDefaultWorkTicks);
}
