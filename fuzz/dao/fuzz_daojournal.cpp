// A database with a journal left beside it by a write that never ended, the journal damaged: the
// first byte says whether the database is keyed (bit 0) and whether the journal is cut short
// where the first patch points (bit 1); the rest are patches over the true journal (three bytes
// of offset, one byte XOR-ed in there). Opening plays a sound journal back and refuses any other
// as the file's damage; a file refused keeps its bytes, and nothing ends in a crash.

#include "fuzz/support/patched_file.h"
#include "platform/dao/dao.h"
#include "platform/dao/daoengine.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

const char kKey[] = "KvRtWmPnoQaz";

struct Crashed {
    std::string path, database, journal;  // the file and its journal as the write left them
    bool keyed = false;
};
Crashed g_crashed[2];

std::string Connect(bool keyed) { return keyed ? std::string(";PWD=") + kKey : std::string(); }

// A small directory table, then a change to every row left unfinished: its pages reached the file
// (a small page cache spills them), its journal holds the rows as they were.
Crashed MakeCrashedWrite(const std::string& dir, bool keyed)
{
    Crashed c;
    c.keyed = keyed;
    c.path = dir + (keyed ? "/keyed.mdb" : "/plain.mdb");
    {
        CDaoDatabase db;
        db.Create(c.path.c_str(), (std::string(dbLangGeneral) + Connect(keyed)).c_str());
        db.Execute("CREATE TABLE Data (_IKEY LONG, [Last Name] TEXT(50), Notes MEMO)", dbFailOnError);
        db.Execute("CREATE INDEX ByName ON Data ([Last Name])", dbFailOnError);
        db.Close();
    }
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(c.path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) std::abort();
    if (keyed && sqlite3_key(raw, kKey, int(sizeof kKey - 1)) != SQLITE_OK) std::abort();
    if (sqlite3_exec(raw,
                     "INSERT INTO Data WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 120) "
                     "SELECT x, 'Last' || x, substr(replace(hex(zeroblob(600)), '00', 'a '), 1, x * 10) FROM c",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
        std::abort();
    const std::string committed = ReadWholeFile(c.path);
    if (sqlite3_exec(raw,
                     "PRAGMA cache_size = 2; BEGIN; UPDATE Data SET [Last Name] = 'Changed', "
                     "Notes = replace(hex(zeroblob(1200)), '00', 'b ');",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
        std::abort();
    c.database = ReadWholeFile(c.path);
    c.journal = ReadWholeFile(c.path + "-journal");
    sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    if (c.database == committed || c.journal.size() < 512 || c.journal[0] == 0) std::abort();
    return c;
}

// Opens the file over its journal and reads every row. False where the open itself was refused.
bool OpenAndRead(const Crashed& c)
{
    CDaoDatabase db;
    try {
        db.Open(c.path.c_str(), FALSE, FALSE, Connect(c.keyed).c_str());
    } catch (const CException&) {
        return false;
    }
    try {
        CDaoRecordset rs(&db);
        rs.Open(dbOpenSnapshot, "SELECT * FROM Data ORDER BY [Last Name]");
        for (int n = 0; !rs.IsEOF() && n < 100; ++n, rs.MoveNext())
            for (short f = 0; f < rs.GetFieldCount(); ++f) rs.GetFieldValue(f);
        rs.Close();
        db.Close();
    } catch (const CException&) {}
    return true;
}

void Restore(const Crashed& c, const std::string& journal)
{
    std::filesystem::remove(c.path + "-journal");
    WritePatchedFile(c.path, c.database, nullptr, 0);
    WritePatchedFile(c.path + "-journal", journal, nullptr, 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("PV_BACKEND", "headless", 1);
    char tmpl[] = "/tmp/pvfuzzjournalXXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    for (bool keyed : {false, true}) {
        Crashed& c = g_crashed[keyed ? 1 : 0];
        c = MakeCrashedWrite(tmpl, keyed);
        // The true journal is played back: the file opens with its rows as they were.
        Restore(c, c.journal);
        if (!OpenAndRead(c) || std::filesystem::exists(c.path + "-journal")) std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096) return 0;
    const Crashed& c = g_crashed[data[0] & 1];
    std::string journal = c.journal;
    if ((data[0] & 2) && size >= 4)
        journal.resize((size_t(data[1]) << 16 | size_t(data[2]) << 8 | data[3]) % journal.size());
    Restore(c, journal);
    WritePatchedFile(c.path + "-journal", journal, data + 1, size - 1);
    PvForgetDamagedDatabases();
    if (!OpenAndRead(c) && ReadWholeFile(c.path) != c.database) std::abort();  // refused, yet written
    std::filesystem::remove(c.path + "-journal");
    return 0;
}
