/*
 * Keeps table definitions over the database's SQLite connection. Open resolves an existing table
 * through pvdao::FindTable and attaches this object to the database. Create only records a name:
 * until Append, CreateField and CreateIndex queue column and index definitions, and Append turns
 * them into one CREATE TABLE, with primary keys inline, followed by CREATE INDEX statements, then
 * reopens the table. On an open table, CreateField and CreateIndex change it at once, between the
 * connection's BeforeWrite and AfterWrite. Field and index queries list the table's columns or
 * indexes again on every call, and index names are stored as "table.index".
 */
#include "platform/dao/daotabledef.h"

#include "platform/base/textcase.h"
#include "platform/dao/daoengine.h"
#include "platform/dao/jetsql.h"

IMPLEMENT_DYNAMIC(CDaoTableDef, CObject)

namespace {

// Gives the column declaration for a DAO field type. An auto-increment long becomes SQLite's
// INTEGER PRIMARY KEY AUTOINCREMENT, and both binary kinds become LONGBINARY. Any other type
// throws JET_ERR_INVALID_ARGUMENT, before the caller has changed anything.
std::string DeclOf(short nType, long lSize, long lAttributes)
{
    switch (nType) {
    case dbBoolean: return "BOOLEAN";
    case dbByte: return "BYTE";
    case dbInteger: return "SHORT";
    case dbLong: return (lAttributes & dbAutoIncrField) ? "INTEGER PRIMARY KEY AUTOINCREMENT" : "LONG";
    case dbCurrency: return "CURRENCY";
    case dbSingle: return "SINGLE";
    case dbDouble: return "DOUBLE";
    case dbDate: return "DATETIME";
    // A text size outside 1..255 falls back to 255, so a size of 0 or 300 both give TEXT(255).
    // Text and memo columns compare without regard to case.
    case dbText: return "TEXT(" + std::to_string(lSize > 0 && lSize <= 255 ? lSize : 255) + ") COLLATE NOCASE";
    case dbLongBinary:
    case dbBinary: return "LONGBINARY";
    case dbMemo: return "MEMO COLLATE NOCASE";
    case dbGUID: return "GUID";
    default: PvThrowDaoError(JET_ERR_INVALID_ARGUMENT, "Invalid argument: field type " + std::to_string(nType) + ".");
    }
}

// Every failed lookup in this file ends here; `what` names the field, index or table sought.
[[noreturn]] void NoSuchItem(const std::string& what)
{
    PvThrowDaoError(JET_ERR_ITEM_NOT_FOUND, "Item not found in this collection: " + what + ".");
}

}  // namespace

// The new definition is neither open nor new, and the database is first checked by Open or Create.
CDaoTableDef::CDaoTableDef(CDaoDatabase* pDatabase) : m_pDatabase(pDatabase) {}

// Close undoes the PvAttach of a successful Open, so the database is told before this object goes
// away.
CDaoTableDef::~CDaoTableDef() { Close(); }

// Each query on an existing table begins here. A definition that Create has started but Append has
// not yet made is not open, so these queries throw until Append succeeds.
void CDaoTableDef::RequireOpen() const
{
    if (!m_bOpen || !m_pDatabase || !m_pDatabase->IsOpen())
        PvThrowDaoError(JET_ERR_OBJECT_CLOSED, "Object invalid or no longer set: the table definition is not open.");
}

// Close comes first, so reopening detaches the previous table, and a failed lookup leaves the
// definition closed.
void CDaoTableDef::Open(LPCTSTR lpszName)
{
    Close();
    if (!m_pDatabase) PvThrowDaoError(JET_ERR_OBJECT_CLOSED, "Object invalid or no longer set: no database.");
    pvdao::Connection& c = m_pDatabase->PvRequireOpen();
    // A null name is taken as empty, which FindTable then has to resolve.
    const std::string want = lpszName ? lpszName : "";
    std::string name;
    // Every bracket is dropped, so "[Orders]" and "Orders" look up the same name.
    for (char ch : want)
        if (ch != '[' && ch != ']') name += ch;
    // Whatever FindTable returns becomes m_strName, so GetName reports that form rather than the
    // caller's text. An empty result means no table.
    const std::string real = pvdao::FindTable(c, name);
    if (real.empty()) NoSuchItem("table '" + name + "'");
    m_strName = real.c_str();
    m_bOpen = TRUE;
    // The attachment is made only once the name has resolved and the definition is marked open.
    m_pDatabase->PvAttach(this);
}

// The attributes, source table and connect string are not used. Nothing reaches the database yet,
// and m_bNew sends later CreateField and CreateIndex calls to the pending lists.
void CDaoTableDef::Create(LPCTSTR lpszName, long, LPCTSTR, LPCTSTR)
{
    Close();
    if (!m_pDatabase) PvThrowDaoError(JET_ERR_OBJECT_CLOSED, "Object invalid or no longer set: no database.");
    m_pDatabase->PvRequireOpen();
    m_strName = lpszName ? lpszName : "";
    m_bNew = TRUE;
}

// Builds "CREATE TABLE [T] (col, col, CONSTRAINT [pk] PRIMARY KEY ([a], [b]))". Primary indexes
// become inline constraints, and the other indexes are made afterwards through IndexSql. A table
// without fields throws before anything is written.
void CDaoTableDef::Append()
{
    if (!m_bNew) PvThrowDaoError(3219, "Invalid operation: the table definition is not new.");
    pvdao::Connection& c = m_pDatabase->PvRequireOpen();
    if (m_newColumns.empty())
        PvThrowDaoError(3264, "No field defined--cannot append TableDef or Index: '" + m_strName.str() + "'.");
    std::string sql = "CREATE TABLE " + pvjet::QuoteName(m_strName.str()) + " (";
    // Columns are joined by commas in the order of the CreateField calls.
    for (size_t i = 0; i < m_newColumns.size(); ++i) sql += (i ? ", " : "") + m_newColumns[i];
    for (const CDaoIndexInfo& ix : m_newIndexes) {
        if (!ix.m_bPrimary) continue;
        sql += ", CONSTRAINT " + pvjet::QuoteName(ix.m_strName.str()) + " PRIMARY KEY (";
        for (short k = 0; k < ix.m_nFields; ++k)
            sql += (k ? ", " : "") + pvjet::QuoteName(ix.m_pFieldInfos[k].m_strName.str());
        sql += ")";
    }
    sql += ")";
    c.BeforeWrite();
    c.Exec(sql, sql);
    c.AfterWrite();
    for (const CDaoIndexInfo& ix : m_newIndexes) {
        if (ix.m_bPrimary) continue;
        const std::string isql = IndexSql(ix);
        c.Exec(isql, isql);
    }
    // The pending lists and m_bNew are cleared only after every statement has run. Open then
    // attaches the table just made, like any existing one.
    m_newColumns.clear();
    m_newIndexes.clear();
    m_bNew = FALSE;
    // The name is copied so that Open reads it from a value its own assignment to m_strName cannot
    // change.
    const CString name = m_strName;
    Open(name);
}

// Detaches only an open definition. Closing a new definition before Append throws away its queued
// fields and indexes. m_strName is kept.
void CDaoTableDef::Close()
{
    if (m_bOpen && m_pDatabase) m_pDatabase->PvDetach(this);
    m_bOpen = FALSE;
    m_bNew = FALSE;
    m_newColumns.clear();
    m_newIndexes.clear();
}

// The count comes from SELECT count(*) on each call, so it is exact when it is asked and nothing
// is cached. It is 0 when the step yields no row.
long CDaoTableDef::GetRecordCount()
{
    RequireOpen();
    pvdao::Connection& c = m_pDatabase->PvRequireOpen();
    pvdao::Stmt st(c.Prepare("SELECT count(*) FROM " + pvjet::QuoteName(m_strName.str()), m_strName.str()));
    return sqlite3_step(st) == SQLITE_ROW ? long(sqlite3_column_int64(st, 0)) : 0;
}

short CDaoTableDef::GetFieldCount()
{
    RequireOpen();
    return short(pvdao::ListColumns(m_pDatabase->PvRequireOpen(), m_strName.str()).size());
}

// Fills the info from the column as listed, with its type, size and flags derived from the
// declared type by DaoTypeFromDecl. Text, memo and long binary are variable fields, and every
// field is reported as updatable.
void CDaoTableDef::GetFieldInfo(int nIndex, CDaoFieldInfo& info, DWORD dwInfoOptions)
{
    (void)dwInfoOptions;
    RequireOpen();
    const auto cols = pvdao::ListColumns(m_pDatabase->PvRequireOpen(), m_strName.str());
    if (nIndex < 0 || nIndex >= int(cols.size())) NoSuchItem("field number " + std::to_string(nIndex));
    const pvdao::ColumnDesc& c = cols[size_t(nIndex)];
    const pvdao::DaoType t = pvdao::DaoTypeFromDecl(c.decl.c_str(), SQLITE_TEXT);
    info = CDaoFieldInfo();
    info.m_strName = c.name.c_str();
    info.m_nType = t.type;
    info.m_lSize = t.size;
    const bool variable = t.type == dbText || t.type == dbMemo || t.type == dbLongBinary;
    info.m_lAttributes = (variable ? dbVariableField : dbFixedField) | dbUpdatableField;
    // A column that is the first primary-key column and is declared exactly INTEGER, in any case,
    // is reported as auto-increment. The ordinal is the column's place in the list.
    if (c.pk == 1 && PvUpperCase(c.decl) == "INTEGER") info.m_lAttributes |= dbAutoIncrField;
    info.m_nOrdinalPosition = short(nIndex);
    info.m_bRequired = c.notNull;
    info.m_strSourceField = c.name.c_str();
    info.m_strSourceTable = m_strName;
    // A single-quoted SQLite default becomes Jet's double-quoted form, with doubled quotes undone:
    // 'O''Brien' gives "O'Brien". Other defaults, such as numbers or expressions, pass through
    // unchanged.
    std::string d = c.dflt;
    if (d.size() >= 2 && d.front() == '\'' && d.back() == '\'') {
        std::string inner;
        for (size_t k = 1; k + 1 < d.size(); ++k) {
            inner += d[k];
            if (d[k] == '\'' && d[k + 1] == '\'') ++k;
        }
        d = "\"" + inner + "\"";
    }
    info.m_strDefaultValue = d.c_str();
}

// Matches names without regard to case and hands the first match to the numbered form, which lists
// the columns again.
void CDaoTableDef::GetFieldInfo(LPCTSTR lpszName, CDaoFieldInfo& info, DWORD dwInfoOptions)
{
    RequireOpen();
    const auto cols = pvdao::ListColumns(m_pDatabase->PvRequireOpen(), m_strName.str());
    const std::string name = lpszName ? lpszName : "";
    for (size_t i = 0; i < cols.size(); ++i)
        if (PvCompareNoCase(cols[i].name, name) == 0) return GetFieldInfo(int(i), info, dwInfoOptions);
    NoSuchItem("field '" + name + "'");
}

// The columns are listed on each call, so the answer reflects any ALTER TABLE already run.
BOOL CDaoTableDef::FieldExists(LPCTSTR lpszName)
{
    RequireOpen();
    const std::string name = lpszName ? lpszName : "";
    for (const auto& c : pvdao::ListColumns(m_pDatabase->PvRequireOpen(), m_strName.str()))
        if (PvCompareNoCase(c.name, name) == 0) return TRUE;
    return FALSE;
}

short CDaoTableDef::GetIndexCount()
{
    RequireOpen();
    return short(pvdao::ListIndexes(m_pDatabase->PvRequireOpen(), m_strName.str()).size());
}

// The info is reset before it is filled. The field array comes from new[] and m_bCleanupFieldInfo
// is set to mark the info as its owner. An index with no columns leaves the array as the default
// leaves it.
void CDaoTableDef::GetIndexInfo(int nIndex, CDaoIndexInfo& info, DWORD dwInfoOptions)
{
    (void)dwInfoOptions;
    RequireOpen();
    const auto list = pvdao::ListIndexes(m_pDatabase->PvRequireOpen(), m_strName.str());
    if (nIndex < 0 || nIndex >= int(list.size())) NoSuchItem("index number " + std::to_string(nIndex));
    const pvdao::IndexDesc& d = list[size_t(nIndex)];
    info = CDaoIndexInfo();
    info.m_strName = d.name.c_str();
    info.m_bPrimary = d.primary;
    info.m_bUnique = d.unique;
    info.m_nFields = short(d.cols.size());
    if (!d.cols.empty()) {
        info.m_pFieldInfos = new CDaoIndexFieldInfo[d.cols.size()];
        info.m_bCleanupFieldInfo = TRUE;
        for (size_t k = 0; k < d.cols.size(); ++k) {
            info.m_pFieldInfos[k].m_strName = d.cols[k].first.c_str();
            info.m_pFieldInfos[k].m_bDescending = d.cols[k].second;
        }
    }
}

void CDaoTableDef::GetIndexInfo(LPCTSTR lpszName, CDaoIndexInfo& info, DWORD dwInfoOptions)
{
    RequireOpen();
    const auto list = pvdao::ListIndexes(m_pDatabase->PvRequireOpen(), m_strName.str());
    const std::string name = lpszName ? lpszName : "";
    for (size_t i = 0; i < list.size(); ++i)
        if (PvCompareNoCase(list[i].name, name) == 0) return GetIndexInfo(int(i), info, dwInfoOptions);
    NoSuchItem("index '" + name + "'");
}

// A new definition queues the column text for Append. An open one gets it at once through ALTER
// TABLE ADD COLUMN. DeclOf throws for a bad type before either happens.
void CDaoTableDef::CreateField(LPCTSTR lpszName, short nType, long lSize, long lAttributes)
{
    const std::string def = pvjet::QuoteName(lpszName ? lpszName : "") + " " + DeclOf(nType, lSize, lAttributes);
    if (m_bNew) {
        m_newColumns.push_back(def);
        return;
    }
    RequireOpen();
    pvdao::Connection& c = m_pDatabase->PvRequireOpen();
    const std::string sql = "ALTER TABLE " + pvjet::QuoteName(m_strName.str()) + " ADD COLUMN " + def;
    c.BeforeWrite();
    c.Exec(sql, sql);
    c.AfterWrite();
}

// Like the other form, but it adds NOT NULL for a required field and a DEFAULT clause.
void CDaoTableDef::CreateField(CDaoFieldInfo& fi)
{
    std::string def = DeclOf(fi.m_nType, fi.m_lSize, fi.m_lAttributes);
    if (fi.m_bRequired) def += " NOT NULL";
    // Jet's double-quoted text default "abc" becomes 'abc'. A value holding any character other
    // than digits, '.', '-' and '+' is quoted whole as text, so Now() becomes 'Now()'. A plain
    // number such as -1.5 stays bare.
    if (!fi.m_strDefaultValue.IsEmpty()) {
        std::string d = fi.m_strDefaultValue.str();
        if (d.size() >= 2 && d.front() == '"' && d.back() == '"')
            d = pvjet::QuoteString(d.substr(1, d.size() - 2));
        else if (d.find_first_not_of("0123456789.-+") != std::string::npos)
            d = pvjet::QuoteString(d);
        def += " DEFAULT " + d;
    }
    const std::string col = pvjet::QuoteName(fi.m_strName.str()) + " " + def;
    if (m_bNew) {
        m_newColumns.push_back(col);
        return;
    }
    RequireOpen();
    pvdao::Connection& c = m_pDatabase->PvRequireOpen();
    const std::string sql = "ALTER TABLE " + pvjet::QuoteName(m_strName.str()) + " ADD COLUMN " + col;
    c.BeforeWrite();
    c.Exec(sql, sql);
    c.AfterWrite();
}

// A primary index is made unique too. The index is named "table.index" as a single quoted name, so
// two tables can each have an index called PrimaryKey in SQLite's single namespace. For example,
// Orders with ByDate on Date descending gives CREATE INDEX [Orders.ByDate] ON [Orders] ([Date]
// DESC).
std::string CDaoTableDef::IndexSql(const CDaoIndexInfo& info) const
{
    std::string sql = std::string("CREATE ") + ((info.m_bUnique || info.m_bPrimary) ? "UNIQUE " : "") + "INDEX " +
                      pvjet::QuoteName(m_strName.str() + "." + info.m_strName.str()) + " ON " +
                      pvjet::QuoteName(m_strName.str()) + " (";
    for (short k = 0; k < info.m_nFields; ++k)
        sql += (k ? ", " : "") + pvjet::QuoteName(info.m_pFieldInfos[k].m_strName.str()) +
               (info.m_pFieldInfos[k].m_bDescending ? " DESC" : "");
    return sql + ")";
}

// An index without fields throws first, for new and open definitions alike.
void CDaoTableDef::CreateIndex(CDaoIndexInfo& info)
{
    if (info.m_nFields <= 0 || !info.m_pFieldInfos)
        PvThrowDaoError(3264, "No field defined--cannot append TableDef or Index: '" + info.m_strName.str() + "'.");
    // On a new table the index waits for Append, which puts a primary one inline and creates the
    // others after the table exists.
    if (m_bNew) {
        m_newIndexes.push_back(info);
        return;
    }
    RequireOpen();
    pvdao::Connection& c = m_pDatabase->PvRequireOpen();
    const std::string sql = IndexSql(info);
    c.BeforeWrite();
    c.Exec(sql, sql);
    c.AfterWrite();
}

// A missing field reports not found, and an existing one reports not supported. Either way the
// table is left as it was.
void CDaoTableDef::DeleteField(LPCTSTR lpszName)
{
    RequireOpen();
    if (!FieldExists(lpszName)) NoSuchItem(std::string("field '") + (lpszName ? lpszName : "") + "'");
    // This engine cannot drop a column in place.
    PvThrowDaoError(JET_ERR_NOT_SUPPORTED, "Operation is not supported for this type of object: deleting field '" +
                                               std::string(lpszName) + "'.");
}

// The listed name is compared without regard to case, and the index is dropped by its physical
// name. Only the first match is dropped.
void CDaoTableDef::DeleteIndex(LPCTSTR lpszName)
{
    RequireOpen();
    pvdao::Connection& c = m_pDatabase->PvRequireOpen();
    const std::string name = lpszName ? lpszName : "";
    for (const pvdao::IndexDesc& d : pvdao::ListIndexes(c, m_strName.str())) {
        // An entry with no physical name is passed over, so an index with no physical name reads
        // as not found.
        if (PvCompareNoCase(d.name, name) != 0 || d.physical.empty()) continue;
        const std::string sql = "DROP INDEX " + pvjet::QuoteName(d.physical);
        c.BeforeWrite();
        c.Exec(sql, sql);
        c.AfterWrite();
        return;
    }
    NoSuchItem("index '" + name + "'");
}
