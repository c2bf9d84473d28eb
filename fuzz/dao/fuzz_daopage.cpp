// A directory database with damaged pages, shown in a record grid: the bytes are patches
// (three bytes of file offset, one byte XOR-ed in there) over a small database of every field
// type the directory uses. Opening, reading every field and drawing the grid either works or
// ends in the database layer's exception, never in a crash.

#include "grid/controls/gxctlfactory.h"
#include "grid/core/gxlibdata.h"
#include "grid/record/gxdaogrid.h"
#include "fuzz/support/patched_file.h"
#include "platform/dao/dao.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/dcguard.h"
#include "platform/gdi/gdiobj.h"
#include "platform/win/pvwin.h"
#include "platform/win/win.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>

// Fontconfig keeps the insides of its patterns as offsets rather than pointers, so the leak
// checker cannot follow them and reports the font caches as lost.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

std::string g_path;
std::string g_original;
// One canvas for every input: a bitmap made, cleared and recorded into per input was a good
// part of each run and exercised nothing of the grid.
CDC* g_pCanvas = nullptr;

void makeCanvas()
{
    static CBitmap bitmap;  // outlives the DC it is selected into
    static CDC dc;
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateBitmap(400, 300, 1, 32, nullptr);
    dc.SelectObject(&bitmap);
    g_pCanvas = &dc;
}

void makeDatabase()
{
    char tmpl[] = "/tmp/pvfuzzdaoXXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    g_path = std::string(tmpl) + "/Directory.mdb";
    CDaoDatabase db;
    db.Create(g_path.c_str(), dbLangGeneral);  // no key: damage reaches the pages' contents
    db.Execute("CREATE TABLE Data (_IKEY LONG, _ISortOrder LONG, [Last Name] TEXT(50), [First Name] TEXT(50), "
               "Born DATETIME, Fee CURRENCY, Active BOOLEAN, Notes MEMO, Photo LONGBINARY)",
               dbFailOnError);
    db.Execute("CREATE INDEX ByName ON Data ([Last Name], [First Name])", dbFailOnError);
    db.Execute("INSERT INTO Data WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 60) "
               "SELECT x, 61 - x, 'Last' || x, 'First' || x, 36000 + x, x * 1.25, x % 2, "
               "substr('a note about someone ', 1, x % 20), NULL FROM c",
               dbFailOnError);
    db.Close();
    g_original = ReadWholeFile(g_path);
}

class Host : public CWnd {};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("PV_BACKEND", "headless", 1);
    PvResetWindowSystem();
    InitGridLibraryWithFactory();
    makeDatabase();
    makeCanvas();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096) return 0;
    WritePatchedFile(g_path, g_original, data, size);

    CDaoDatabase db;
    try {
        db.Open(g_path.c_str(), FALSE, TRUE, "");
    } catch (const CException&) {
        return 0;
    }
    {
        // Every field of every row, as the directory's readers take them.
        CDaoRecordset rs(&db);
        try {
            rs.Open(dbOpenDynaset, "SELECT * FROM Data ORDER BY [_ISortOrder]");
            for (int n = 0; !rs.IsEOF() && n < 200; ++n, rs.MoveNext())
                for (short f = 0; f < rs.GetFieldCount(); ++f) {
                    COleVariant v = rs.GetFieldValue(f);
                    if (v.vt != VT_NULL && v.vt != VT_EMPTY) v.ChangeType(VT_BSTR);
                }
        } catch (const CException&) {}
    }
    {
        // The grid over the table: its columns, its record count, its cells drawn.
        CDaoRecordset rs(&db);
        Host host;
        try {
            rs.Open(dbOpenDynaset, "SELECT * FROM Data");
            host.CreateEx(0, GX_WNDCLASS, "grid", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr);
            CGXDaoGrid grid(&host);
            grid.SetRecordset(&rs);
            grid.Initialize();
            {
                CDCClipGuard state(g_pCanvas);  // whatever a draw leaves selected or clipped
                grid.OnGridDraw(g_pCanvas);
            }
            const ROWCOL rows = grid.RecordCount();
            for (ROWCOL c = 1; c <= 4; ++c) grid.CellValueText(rows, c);
            grid.SetRecordset(nullptr);
        } catch (const CException&) {}
        if (host.GetSafeHwnd()) host.DestroyWindow();
    }
    try {
        db.Close();
    } catch (const CException&) {}
    return 0;
}
