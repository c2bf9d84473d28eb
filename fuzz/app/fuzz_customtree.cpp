// The custom database's outline and favorites (table Tree) with damaged pages: the bytes are
// patches (three bytes of file offset, one byte XOR-ed in there) over a small custom database.
// Every row is read as the outline reads it, and each link is taken as its type says: a
// person's key, or a query's SQL text split, counted and translated as the grid view does.

#include "app/DirectoryQuery.h"
#include "app/TreeRecordset.h"
#include "fuzz/support/patched_file.h"
#include "platform/dao/dao.h"
#include "platform/dao/jetsql.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

BOOL ParseRecordKeyLink(const CString& strLink, long& nKey);

namespace {

std::string g_path;
std::string g_original;

void makeDatabase()
{
    char tmpl[] = "/tmp/pvfuzztreeXXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    g_path = std::string(tmpl) + "/Custom.mdb";
    CDaoDatabase db;
    db.Create(g_path.c_str(), dbLangGeneral);  // no key: damage reaches the rows themselves
    db.Execute("CREATE TABLE Tree ([Key] TEXT(50), [Order] LONG, [Parent] TEXT(50), [Text] TEXT(255), [Image] LONG, "
               "[Selected Image] LONG, [Type] TEXT(20), [Link] MEMO, [Expanded] LONG)",
               dbFailOnError);
    db.Execute("CREATE INDEX PrimaryKey ON Tree ([Key])", dbFailOnError);
    const char* rows[] = {
        "'Favorites', 1, '', 'Favorites', 0, 0, 'Folder', '', 1",
        "'K1', 2, 'Favorites', 'Abbott, Mary', 3, 3, 'Details', '17', 0",
        "'K2', 3, 'Favorites', 'Seniors', 4, 4, 'Query', "
        "'SELECT * FROM Data WHERE [Grade] = ''12'' AND [Last Name] LIKE ''A*'' ORDER BY [_ILast Name] DESC', 0",
        "'K3', 4, 'Outline', 'Staff', 4, 4, 'Query', 'Select Data.* From Data Where Data.Staff=True Order By "
        "Data.[_IKEY]', 0",
        "'K4', 5, 'Outline', 'Home', 5, 5, 'Page', 'home.htm#top', 0",
    };
    for (const char* r : rows) db.Execute((std::string("INSERT INTO Tree VALUES (") + r + ")").c_str(), dbFailOnError);
    db.Close();
    g_original = ReadWholeFile(g_path);
}

void takeLink(const CString& type, const CString& link)
{
    if (type == "Details") {
        long key = 0;
        ParseRecordKeyLink(link, key);
    } else if (type == "Query") {
        CString statement = link, sort;
        SplitOrderBy(statement, sort);
        const CString count = CountStatement(statement);
        pvjet::Translate(count.str());
        pvjet::Translate(link.str());
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    makeDatabase();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096) return 0;
    WritePatchedFile(g_path, g_original, data, size);

    CDaoDatabase db;
    try {
        db.Open(g_path.c_str(), FALSE, TRUE, "");
        CTreeRecordset tree(&db);
        tree.Open(dbOpenDynaset, "Select * from Tree order by Tree.Order");
        for (int n = 0; !tree.IsEOF() && n < 100; ++n, tree.MoveNext()) takeLink(tree.m_Type, tree.m_Link);
        tree.Close();
        // The favorites' rows found by key, as the organiser does.
        CTreeRecordset byKey(&db);
        byKey.Open(dbOpenTable, "[Tree]");
        byKey.SetCurrentIndex("PrimaryKey");
        COleVariant key("K2");
        if (byKey.Seek("=", &key)) takeLink(byKey.m_Type, byKey.m_Link);
    } catch (const CException&) {}
    try {
        db.Close();
    } catch (const CException&) {}
    return 0;
}
