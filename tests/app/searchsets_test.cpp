// Every condition set the Search Directory dialog builds finds, through the recordset and its
// count, exactly the people and the order that the statement as written gives when the engine
// runs it plainly: whatever plan the recordset reads it with, the answer is the statement's.

#include "app/DirectoryKey.h"
#include "app/KeyRangeSearch.h"
#include "app/SearchDirectoryDlg.h"
#include "app/ViewerDoc.h"
#include "platform/base/textcase.h"
#include "platform/dao/daodatabase.h"
#include "platform/dao/daoengine.h"
#include "platform/dao/daorecordset.h"
#include "platform/dao/daotabledef.h"
#include "platform/dao/jetsql.h"
#include "tests/app/directory_fixture.h"
#include "tools/pvsample/SampleData.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Large enough for the plans a large directory gets (an order's index, sets of rows).
class SearchSetsTest : public DirectoryInstallationOf<6000> {};

using Criterion = std::array<const char*, 4>;  // display, table, field, value

void SetCriteria(const std::vector<Criterion>& criteria)
{
    CSearchFieldArray::Instance().RemoveAll();
    for (const Criterion& c : criteria) {
        auto f = std::make_unique<CSearchField>();
        f->m_strDisplay = c[0];
        f->m_strTable = c[1];
        f->m_strField = c[2];
        f->m_values.push_back(c[3]);
        CSearchFieldArray::Instance().Add(std::move(f));
    }
}

// The people's keys the statement gives as written, its ties in the order of each table's rows.
std::vector<long> PlainKeys(CDaoDatabase& db, const std::string& statement, const std::vector<std::string>& tables)
{
    const size_t from = statement.find("FROM ");
    const size_t order = statement.find(" ORDER BY ");
    std::string sql = "SELECT [DATA].[_IKEY] " + statement.substr(from) + ", [DATA]._ROWID_";
    for (const std::string& t : tables) sql += ", [" + t + "]._ROWID_";
    EXPECT_NE(order, std::string::npos);
    const pvjet::Translation tr = pvjet::Translate(sql);
    pvdao::Stmt st;
    EXPECT_EQ(sqlite3_prepare_v2(db.PvConnection()->db, tr.sql.c_str(), -1, &st.st, nullptr), SQLITE_OK) << tr.sql;
    std::vector<long> keys;
    while (st.st && sqlite3_step(st) == SQLITE_ROW) keys.push_back(long(sqlite3_column_int64(st, 0)));
    return keys;
}

long KeyOf(const COleVariant& v)
{
    switch (v.vt) {
    case VT_I4: return v.lVal;
    case VT_I2: return v.iVal;
    case VT_R8: return long(v.dblVal);
    default: ADD_FAILURE() << "key of type " << v.vt; return -1;
    }
}

// A related table's searched rank indexed with the record key beside it, as the sample writes it.
const char* const kKeyIndexes[][2] = {
    {"Activities", "_IActivity_IKEY"}, {"Awards", "_IAward_IKEY"}, {"Family", "_IFamily Name_IKEY"}};

// Runs every condition set through the recordset, its count and its end, against the statement as
// written; the statements the recordset ran go to `log`.
void ExpectEveryConditionSetFindsTheStatementsPeople(CViewerDoc& doc, std::vector<PvStatementRun>& log, int people)
{
    CString sort;
    doc.GetDefaultSort(sort);
    const pvsample::School school = pvsample::MakeSchool(people, 3);
    const std::string section = school.sections.front(), year = school.classes.front();
    const Criterion last{"Last Name", "Data", "Last Name", "S*"}, first{"First Name", "Data", "First Name", "J*"},
        sect{"Section", "Data", "Section", section.c_str()}, cls{"Class", "Data", "Class", year.c_str()},
        title{"Title", "Data", "Title", "Nurse"}, city{"City", "Data", "City", "Westbrook"},
        mail{"E-Mail", "Data", "E-Mail", "a*"}, chess{"Activity", "activities", "Activity", "Chess Club"},
        award{"Award", "Awards", "Award", "Honor Roll"}, family{"Family Member", "Family", "Family Name", "M*"};
    const struct {
        const char* name;
        std::vector<Criterion> criteria;
    } sets[] = {
        {"last name", {last}},
        {"first name", {first}},
        {"section", {sect}},
        {"class", {cls}},
        {"title", {title}},
        {"city", {city}},
        {"e-mail", {mail}},
        {"activity", {chess}},
        {"award", {award}},
        {"family member", {family}},
        {"last name and class", {last, cls}},
        {"section and activity", {sect, chess}},
        {"title and section", {title, {"Section", "Data", "Section", "Staff"}}},
        {"none matching", {{"Last Name", "Data", "Last Name", "Zzyzx"}}},
        {"all matching", {{"Last Name", "Data", "Last Name", "*"}}},
        {"activity and award", {chess, award}},
        {"last name and activity", {last, chess}},
        {"family and section", {family, sect}},
        {"three fields", {last, sect, chess}},
        {"first name, class and city", {first, cls, city}},
        {"class, e-mail and section", {cls, mail, sect}},
    };
    long withSets = 0;
    for (const auto& set : sets) {
        SCOPED_TRACE(set.name);
        SetCriteria(set.criteria);
        CString select, from, where;
        {
            CKeyRangeSearch search;
            search.m_pDatabase = &doc.m_database;
            search.m_pCipher = doc.GetCipher();
            ASSERT_TRUE(BuildSearchStatement(CSearchFieldArray::Instance(), search, sort, select, from, where));
        }
        const std::string statement = (select + from + where).str();
        std::vector<std::string> tables;
        for (const Criterion& c : set.criteria) {
            const std::string t = PvUpperCase(c[1]);
            if (t != "DATA" && std::find(tables.begin(), tables.end(), t) == tables.end()) tables.push_back(t);
        }
        const std::vector<long> expected = PlainKeys(doc.m_database, statement, tables);
        log.clear();
        CDaoRecordset rs(&doc.m_database);
        rs.Open(dbOpenDynaset, statement.c_str());
        std::vector<long> keys;
        for (; !rs.IsEOF(); rs.MoveNext()) keys.push_back(KeyOf(rs.GetFieldValue("_IKEY")));
        EXPECT_EQ(keys, expected);
        // The count, and the last records reached from the end.
        CDaoRecordCounter counter;
        counter.Start(&doc.m_database, statement.c_str());
        ASSERT_TRUE(counter.Finish());
        EXPECT_EQ(counter.GetCount(), long(expected.size()));
        CDaoRecordset back(&doc.m_database);
        back.Open(dbOpenDynaset, statement.c_str());
        if (!expected.empty()) {
            back.MoveLast();
            EXPECT_EQ(KeyOf(back.GetFieldValue("_IKEY")), expected.back());
        }
        for (const PvStatementRun& r : log)
            withSets += r.sql.find("(+[DATA].[_ROWID_] IN (SELECT") != std::string::npos;
    }
    CSearchFieldArray::Instance().RemoveAll();
    // The sets above are read with the plans a large directory gets.
    EXPECT_GT(withSets, 0);
}

// How the engine reads a statement, its plan's lines joined.
std::string QueryPlan(CDaoDatabase& db, const std::string& sql)
{
    pvdao::Stmt st;
    const std::string explain = "EXPLAIN QUERY PLAN " + sql;
    EXPECT_EQ(sqlite3_prepare_v2(db.PvConnection()->db, explain.c_str(), -1, &st.st, nullptr), SQLITE_OK) << sql;
    std::string plan;
    while (st.st && sqlite3_step(st) == SQLITE_ROW) {
        const unsigned char* line = sqlite3_column_text(st, 3);
        plan += std::string(line ? reinterpret_cast<const char*>(line) : "") + "\n";
    }
    return plan;
}

}  // namespace

TEST_F(SearchSetsTest, EveryConditionSetFindsTheStatementsPeopleInItsOrder)
{
    std::vector<PvStatementRun> log;
    PvSetStatementLog(&log);  // before the database opens: it is traced from then on
    CViewerDoc doc;
    ASSERT_TRUE(doc.OpenDirectoryDatabase());
    ExpectEveryConditionSetFindsTheStatementsPeople(doc, log, kPeople);
    // The people a related table's condition names come from its key index alone: no row of that
    // table is read to find them.
    SetCriteria({{"Family Member", "Family", "Family Name", "M*"}});
    CString sort, select, from, where;
    doc.GetDefaultSort(sort);
    {
        CKeyRangeSearch search;
        search.m_pDatabase = &doc.m_database;
        search.m_pCipher = doc.GetCipher();
        ASSERT_TRUE(BuildSearchStatement(CSearchFieldArray::Instance(), search, sort, select, from, where));
    }
    log.clear();
    CDaoRecordCounter counter;
    counter.Start(&doc.m_database, select + from + where);
    ASSERT_TRUE(counter.Finish());
    EXPECT_GT(counter.GetCount(), 0);
    bool fromKeyIndex = false;
    for (const PvStatementRun& r : log)
        if (r.sql.find("[FAMILY]") != std::string::npos)
            fromKeyIndex |=
                QueryPlan(doc.m_database, r.sql).find("COVERING INDEX Family._IFamily Name_IKEY") != std::string::npos;
    CSearchFieldArray::Instance().RemoveAll();
    EXPECT_TRUE(fromKeyIndex);
    PvSetStatementLog(nullptr);
}

// A directory whose related tables have only their ranks' own indexes (an export written before
// the key indexes) gives every search the same people in the same order.
class SearchSetsWithoutKeyIndexesTest : public DirectoryInstallationOf<6000> {
protected:
    static void SetUpTestSuite()
    {
        DirectoryInstallationOf<6000>::SetUpTestSuite();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(s_paths->databasePath.c_str(), &db), SQLITE_OK);
        sqlite3_key(db, kDirectoryPassword, int(std::strlen(kDirectoryPassword)));
        for (const auto& [table, index] : kKeyIndexes) {
            const std::string drop = std::string("DROP INDEX [") + table + "." + index + "]";
            EXPECT_EQ(sqlite3_exec(db, drop.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << drop;
        }
        sqlite3_close(db);
    }
};

TEST_F(SearchSetsWithoutKeyIndexesTest, EveryConditionSetFindsTheStatementsPeopleInItsOrder)
{
    std::vector<PvStatementRun> log;
    PvSetStatementLog(&log);
    CViewerDoc doc;
    ASSERT_TRUE(doc.OpenDirectoryDatabase());
    for (const auto& [table, index] : kKeyIndexes) {
        CDaoTableDef td(&doc.m_database);
        td.Open(table);
        for (int i = 0; i < td.GetIndexCount(); ++i) {
            CDaoIndexInfo info;
            td.GetIndexInfo(i, info);
            EXPECT_NE(info.m_strName, CString(index));
        }
    }
    ExpectEveryConditionSetFindsTheStatementsPeople(doc, log, kPeople);
    PvSetStatementLog(nullptr);
}

// What the plan asks of the file (its indexes, how far each condition reaches) is asked once for
// a search's read, its probe and its count, not again for the same search repeated, and again
// once the file has changed.
TEST_F(SearchSetsTest, ASearchAsksTheFileEachQuestionOnceWhileItIsUnchanged)
{
    std::vector<PvStatementRun> log;
    PvSetStatementLog(&log);
    CViewerDoc doc;
    ASSERT_TRUE(doc.OpenDirectoryDatabase());
    CString sort;
    doc.GetDefaultSort(sort);
    const pvsample::School school = pvsample::MakeSchool(kPeople, 3);
    const std::string section = school.sections.front(), year = school.classes.front();
    const Criterion sect{"Section", "Data", "Section", section.c_str()}, cls{"Class", "Data", "Class", year.c_str()},
        last{"Last Name", "Data", "Last Name", "S*"}, chess{"Activity", "activities", "Activity", "Chess Club"},
        family{"Family Member", "Family", "Family Name", "M*"};
    // A search as Find Now runs it: the first records, then the count.
    auto search = [&](const std::string& statement) {
        log.clear();
        CDaoRecordset rs(&doc.m_database);
        rs.Open(dbOpenDynaset, statement.c_str());
        for (int i = 0; i < 40 && !rs.IsEOF(); ++i) rs.MoveNext();
        CDaoRecordCounter counter;
        counter.Start(&doc.m_database, statement.c_str());
        EXPECT_TRUE(counter.Finish());
        std::map<std::string, int> asked;
        for (const PvStatementRun& r : log)
            if (r.sql.find(" OFFSET ") != std::string::npos || r.sql.find("count(*) FROM (") != std::string::npos ||
                r.sql.find("PRAGMA index_") != std::string::npos || r.sql.find("max(_ROWID_)") != std::string::npos)
                ++asked[r.sql];
        return asked;
    };
    const std::vector<Criterion> sets[] = {{sect, chess}, {family, sect}, {last, cls}, {last, sect, chess}};
    for (const auto& criteria : sets) {
        SCOPED_TRACE(criteria.front()[0] + std::string(" with ") + criteria.back()[0]);
        SetCriteria(criteria);
        CString select, from, where;
        {
            CKeyRangeSearch keys;
            keys.m_pDatabase = &doc.m_database;
            keys.m_pCipher = doc.GetCipher();
            ASSERT_TRUE(BuildSearchStatement(CSearchFieldArray::Instance(), keys, sort, select, from, where));
        }
        const std::string statement = (select + from + where).str();
        for (const auto& [sql, times] : search(statement)) EXPECT_EQ(times, 1) << sql;
        EXPECT_TRUE(search(statement).empty());
        // A change through the same connection: the answers are asked again.
        doc.m_database.Execute("UPDATE [Data] SET [City] = [City] WHERE [_IKEY] IN (SELECT min([_IKEY]) FROM [Data])");
        EXPECT_FALSE(search(statement).empty());
    }
    PvSetStatementLog(nullptr);
    CSearchFieldArray::Instance().RemoveAll();
}
