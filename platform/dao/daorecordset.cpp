#include "platform/dao/daorecordset.h"

#include "platform/base/collections.h"
#include "platform/base/textcase.h"
#include "platform/dao/daoengine.h"
#include "platform/dao/daoguard.h"
#include "platform/dao/daoplan.h"
#include "platform/dao/daotabledef.h"
#include "platform/dao/jetsql.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <deque>
#include <limits>
#include <unordered_map>

IMPLEMENT_DYNAMIC(CDaoRecordset, CObject)

using pvdao::DbValue;

namespace {

enum DfxKind { kText, kLong32, kLong64, kShort, kBool, kByte, kSingle, kDouble, kCurrency, kDate, kBinary };

struct FieldMeta {
    std::string name;    // as the program sees it
    std::string origin;  // column of the table it comes from, empty for an expression
    std::string table;   // that table
    short type = dbText;
    long size = 255;
    bool typed = false;  // type from a declared column type
};

// A cached row keeps its values in one compact byte string: per value a kind byte, then
// 8 bytes for numbers or a 4-byte length and the bytes for text and blobs.
struct Row {
    std::string data;
    int64_t rowid = 0;
    uint64_t gen = 0;
    uint64_t serial = 0;  // changes whenever `data` is written: what a cached offset is tied to
    bool loaded = false;
    bool deleted = false;

    DbValue Get(size_t index) const;
    DbValue ValueAt(size_t offset) const;
    bool TextAt(size_t offset, std::string_view& out) const;
    bool EmptyAt(size_t offset) const;
    std::vector<DbValue> All(size_t n) const;
};

// Appends one value: its kind byte, then 8 bytes for a number, or a 4-byte length and the
// bytes for text and blobs, written in place.
void PutEncoded(std::string& out, int kind, const void* p, uint32_t n)
{
    const bool sized = kind == SQLITE_TEXT || kind == SQLITE_BLOB;
    const bool fixed = kind == SQLITE_INTEGER || kind == SQLITE_FLOAT;
    const size_t at = out.size();
    out.resize(at + 1 + (sized ? 4 + size_t(n) : fixed ? 8 : 0));
    char* d = out.data() + at;
    d[0] = char(kind);
    if (fixed) std::memcpy(d + 1, p, 8);
    if (sized) {
        std::memcpy(d + 1, &n, 4);
        if (n) std::memcpy(d + 5, p, n);
    }
}

void Put(std::string& out, const DbValue& v)
{
    switch (v.kind) {
    case SQLITE_INTEGER: PutEncoded(out, v.kind, &v.i, 8); break;
    case SQLITE_FLOAT: PutEncoded(out, v.kind, &v.d, 8); break;
    case SQLITE_TEXT:
    case SQLITE_BLOB: PutEncoded(out, v.kind, v.s.data(), uint32_t(v.s.size())); break;
    default: PutEncoded(out, v.kind, nullptr, 0); break;
    }
}

void PutColumn(std::string& out, sqlite3_stmt* st, int col)
{
    // One look-up of the column's value, not one per call: a screen copies thousands.
    sqlite3_value* v = sqlite3_column_value(st, col);
    const int kind = sqlite3_value_type(v);
    switch (kind) {
    case SQLITE_INTEGER: {
        const int64_t i = sqlite3_value_int64(v);
        PutEncoded(out, kind, &i, 8);
        break;
    }
    case SQLITE_FLOAT: {
        const double x = sqlite3_value_double(v);
        PutEncoded(out, kind, &x, 8);
        break;
    }
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const void* p = kind == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(v)) : sqlite3_value_blob(v);
        PutEncoded(out, kind, p, p ? uint32_t(sqlite3_value_bytes(v)) : 0);
        break;
    }
    default: PutEncoded(out, kind, nullptr, 0); break;
    }
}

// Offset of value `index`, walking on from value `from` at offset `p`; the row's own encoding
// guarantees the bounds.
size_t SkipFrom(const std::string& d, size_t from, size_t p, size_t index)
{
    for (size_t k = from; k < index && p < d.size(); ++k) {
        const int kind = (unsigned char)d[p++];
        if (kind == SQLITE_INTEGER || kind == SQLITE_FLOAT)
            p += 8;
        else if (kind == SQLITE_TEXT || kind == SQLITE_BLOB) {
            uint32_t n = 0;
            std::memcpy(&n, d.data() + p, 4);
            p += 4 + n;
        }
    }
    return p;
}

DbValue Row::Get(size_t index) const { return ValueAt(SkipFrom(data, 0, 0, index)); }

DbValue Row::ValueAt(size_t p) const
{
    DbValue v;
    if (p >= data.size()) return v;
    v.kind = (unsigned char)data[p++];
    switch (v.kind) {
    case SQLITE_INTEGER: std::memcpy(&v.i, data.data() + p, 8); break;
    case SQLITE_FLOAT: std::memcpy(&v.d, data.data() + p, 8); break;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        uint32_t n = 0;
        std::memcpy(&n, data.data() + p, 4);
        v.s.assign(data.data() + p + 4, n);
        break;
    }
    default: v.kind = SQLITE_NULL; break;
    }
    return v;
}

// The text value at offset p where it lies; false for a value of any other kind.
bool Row::TextAt(size_t p, std::string_view& out) const
{
    if (p + 5 > data.size() || (unsigned char)data[p] != SQLITE_TEXT) return false;
    uint32_t n = 0;
    std::memcpy(&n, data.data() + p + 1, 4);
    if (n > data.size() - p - 5) return false;
    out = std::string_view(data.data() + p + 5, n);
    return true;
}

bool Row::EmptyAt(size_t p) const
{
    if (p >= data.size()) return true;
    const int kind = (unsigned char)data[p];
    if (kind != SQLITE_TEXT && kind != SQLITE_BLOB) return kind != SQLITE_INTEGER && kind != SQLITE_FLOAT;
    uint32_t n = 0;
    if (p + 5 <= data.size()) std::memcpy(&n, data.data() + p + 1, 4);
    return n == 0;
}

std::vector<DbValue> Row::All(size_t n) const
{
    std::vector<DbValue> out;
    out.reserve(n);
    for (size_t i = 0, p = 0; i < n; p = SkipFrom(data, i, p, i + 1), ++i) out.push_back(ValueAt(p));
    return out;
}

std::string StripBrackets(std::string_view s)
{
    std::string r;
    for (char c : s)
        if (c != '[' && c != ']') r += c;
    return r;
}

bool Truthy(const DbValue& v)
{
    switch (v.kind) {
    case SQLITE_INTEGER: return v.i != 0;
    case SQLITE_FLOAT: return v.d != 0;
    case SQLITE_TEXT: return std::strtod(v.s.c_str(), nullptr) != 0;
    default: return false;
    }
}

int64_t AsInt(const DbValue& v)
{
    switch (v.kind) {
    case SQLITE_INTEGER: return v.i;
    case SQLITE_FLOAT: return std::isfinite(v.d) ? (int64_t)std::llround(v.d) : 0;
    case SQLITE_TEXT: return std::strtoll(v.s.c_str(), nullptr, 10);
    default: return 0;
    }
}

double AsReal(const DbValue& v)
{
    switch (v.kind) {
    case SQLITE_INTEGER: return double(v.i);
    case SQLITE_FLOAT: return v.d;
    case SQLITE_TEXT: return std::strtod(v.s.c_str(), nullptr);
    default: return 0;
    }
}

std::string AsText(const DbValue& v)
{
    char buf[64];
    switch (v.kind) {
    case SQLITE_INTEGER: return std::to_string(v.i);
    case SQLITE_FLOAT: std::snprintf(buf, sizeof buf, "%.15g", v.d); return buf;
    case SQLITE_TEXT:
    case SQLITE_BLOB: return v.s;
    default: return {};
    }
}

DbValue Int(int64_t i)
{
    DbValue v;
    v.kind = SQLITE_INTEGER;
    v.i = i;
    return v;
}
DbValue Real(double d)
{
    DbValue v;
    v.kind = SQLITE_FLOAT;
    v.d = d;
    return v;
}
DbValue Text(std::string s, int kind = SQLITE_TEXT)
{
    DbValue v;
    v.kind = kind;
    v.s = std::move(s);
    return v;
}

COleVariant NullVariant()
{
    COleVariant v;
    v.vt = VT_NULL;
    return v;
}

// A stored amount in ten-thousandths of a unit; one past the currency's range (only a damaged or
// foreign file holds such) stops at the nearer bound instead of overflowing.
int64_t CurrencyUnits(const DbValue& v)
{
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max(), kMin = std::numeric_limits<int64_t>::min();
    if (v.kind == SQLITE_INTEGER) {
        int64_t units = 0;
        if (__builtin_mul_overflow(v.i, int64_t(10000), &units)) return v.i < 0 ? kMin : kMax;
        return units;
    }
    const double x = AsReal(v) * 10000.0;
    if (std::isnan(x)) return 0;
    if (x >= 9223372036854775807.0) return kMax;
    if (x <= -9223372036854775808.0) return kMin;
    return std::llround(x);
}

COleVariant ToVariant(const DbValue& v, short type)
{
    if (v.IsNull()) return NullVariant();
    switch (type) {
    case dbBoolean: return COleVariant(short(Truthy(v) ? -1 : 0), VT_BOOL);
    case dbByte: return COleVariant(BYTE(AsInt(v)));
    case dbInteger: return COleVariant(short(AsInt(v)), VT_I2);
    case dbLong: return COleVariant(long(int32_t(AsInt(v))), VT_I4);
    case dbCurrency: {
        CY cy;
        cy.int64 = CurrencyUnits(v);
        return COleVariant(COleCurrency(cy));
    }
    case dbSingle: return COleVariant(float(AsReal(v)));
    case dbDouble: return COleVariant(AsReal(v));
    case dbDate: return COleVariant(AsReal(v), VT_DATE);
    case dbLongBinary:
    case dbBinary: return COleVariant(reinterpret_cast<const BYTE*>(v.s.data()), v.s.size());
    default: return COleVariant(CString(AsText(v)));
    }
}

// The types ToVariant answers as text.
bool IsTextType(short type)
{
    switch (type) {
    case dbBoolean:
    case dbByte:
    case dbInteger:
    case dbLong:
    case dbCurrency:
    case dbSingle:
    case dbDouble:
    case dbDate:
    case dbLongBinary:
    case dbBinary: return false;
    default: return true;
    }
}

[[noreturn]] void ThrowConversion(const std::string& field)
{
    PvThrowDaoError(JET_ERR_CONVERSION, "Data type conversion error: field '" + field + "'.");
}

// The value a variant gives a field of the type, as the engine stores it.
DbValue FromVariant(const VARIANT& var, const FieldMeta& f)
{
    if (var.vt == VT_NULL || var.vt == VT_EMPTY) return DbValue();
    COleVariant v(var);
    try {
        switch (f.type) {
        case dbBoolean: v.ChangeType(VT_BOOL); return Int(v.boolVal ? -1 : 0);
        case dbByte: v.ChangeType(VT_UI1); return Int(v.bVal);
        case dbInteger: v.ChangeType(VT_I2); return Int(v.iVal);
        case dbLong: v.ChangeType(VT_I4); return Int(v.lVal);
        case dbCurrency: v.ChangeType(VT_CY); return Real(double(v.cyVal.int64) / 10000.0);
        case dbSingle: v.ChangeType(VT_R4); return Real(v.fltVal);
        case dbDouble: v.ChangeType(VT_R8); return Real(v.dblVal);
        case dbDate: v.ChangeType(VT_DATE); return Real(v.date);
        case dbLongBinary:
        case dbBinary: {
            std::vector<BYTE> bytes;
            if (v.GetByteArray(bytes)) return Text(std::string(bytes.begin(), bytes.end()), SQLITE_BLOB);
            v.ChangeType(VT_BSTR);
            return Text(std::string(v.bstrVal, SysStringLen(v.bstrVal)), SQLITE_BLOB);
        }
        default: {
            v.ChangeType(VT_BSTR);
            std::string s(v.bstrVal ? v.bstrVal : "", v.bstrVal ? SysStringLen(v.bstrVal) : 0);
            if (f.type == dbText && f.size > 0 && pvdao::CharCount(s) > size_t(f.size))
                PvThrowDaoError(JET_ERR_FIELD_TOO_SMALL,
                                "The field is too small to accept the amount of data you attempted to "
                                "add.  Try inserting or pasting less data. (field '" +
                                    f.name + "')");
            return Text(std::move(s));
        }
        }
    } catch (const COleException&) {
        ThrowConversion(f.name);
    }
}

[[noreturn]] void NoCurrentRecord() { PvThrowDaoError(JET_ERR_NO_CURRENT_RECORD, "No current record."); }
[[noreturn]] void RecordDeleted() { PvThrowDaoError(JET_ERR_RECORD_DELETED, "Record is deleted."); }
[[noreturn]] void NotSupported()
{
    PvThrowDaoError(JET_ERR_NOT_SUPPORTED, "Operation is not supported for this type of object.");
}
[[noreturn]] void NotOpen()
{
    PvThrowDaoError(JET_ERR_OBJECT_CLOSED, "Object invalid or no longer set: the recordset is not open.");
}

bool IsSelectText(const std::string& sql)
{
    std::vector<pvjet::Token> toks;
    pvjet::Tokenize(sql, toks);
    for (const auto& t : toks) {
        if (t.kind == pvjet::TokKind::Space || (t.kind == pvjet::TokKind::Punct && t.text == "(")) continue;
        if (t.kind != pvjet::TokKind::Word) return false;
        const std::string u = pvjet::UpperWord(t.text);
        return u == "SELECT" || u == "TRANSFORM" || u == "PARAMETERS";
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------

namespace {

// The file's data version: it moves when another connection changed the file.
int64_t DataVersion(pvdao::Connection& c)
{
    pvdao::Stmt st;
    if (sqlite3_prepare_v2(c.db, "PRAGMA data_version", -1, &st.st, nullptr) != SQLITE_OK || !st ||
        sqlite3_step(st) != SQLITE_ROW)
        return -1;
    return sqlite3_column_int64(st, 0);
}

// The engine's plan for a statement, a line per step; empty where it does not prepare.
std::string QueryPlanOf(pvdao::Connection& c, const std::string& sql)
{
    pvdao::Stmt st;
    std::string plan;
    const std::string explain = "EXPLAIN QUERY PLAN " + sql;
    if (sqlite3_prepare_v2(c.db, explain.c_str(), -1, &st.st, nullptr) != SQLITE_OK || !st) return plan;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const unsigned char* step = sqlite3_column_text(st, 3);
        plan += (step ? reinterpret_cast<const char*>(step) : "") + std::string("\n");
    }
    return plan;
}

// The rows of a recordset by position: a deque, so that growing to the last of 100,000 rows never
// copies the ones before and a reference to a row stays good while more are read. While the end
// of a large result is read from its end, the positions between what the front read and what the
// back read have reached (a hole) hold nothing: reaching the last of a million records costs what
// a screen of them does. Asked for a position in the hole, the store gives every position a row.
class RowStore {
public:
    size_t size() const { return head.size() + hole + tail.size(); }
    bool empty() const { return size() == 0; }
    Row& operator[](size_t i)
    {
        if (i < head.size()) return head[i];
        if (i >= head.size() + hole) return tail[i - head.size() - hole];
        Fill();
        return head[i];
    }
    // The row at a position, null for one in the hole.
    Row* Find(size_t i)
    {
        if (i < head.size()) return &head[i];
        if (i >= head.size() + hole && i < size()) return &tail[i - head.size() - hole];
        return nullptr;
    }
    Row& back() { return (*this)[size() - 1]; }
    void push_back(Row&& r)
    {
        if (hole || !tail.empty())
            tail.push_back(std::move(r));
        else
            head.push_back(std::move(r));
    }
    // Positions [size(), n) exist from now on, in the hole.
    void GrowHole(size_t n)
    {
        if (!tail.empty()) Fill();
        if (n > size()) hole += n - size();
    }
    // The first position of the hole, or its last, takes a row.
    Row& TakeFront()
    {
        --hole;
        return head.emplace_back();
    }
    Row& TakeBack()
    {
        --hole;
        return tail.emplace_front();
    }
    // Every position a row of its own, in one deque: the rows before it stay where they are, the
    // ones after it move.
    std::deque<Row>& Plain()
    {
        Fill();
        return head;
    }
    template <class F> void ForEach(F&& f)
    {
        for (Row& r : head) f(r);
        for (Row& r : tail) f(r);
    }
    void clear()
    {
        head.clear();
        tail.clear();
        hole = 0;
        ++epoch;
    }
    void EraseAt(size_t i)
    {
        Plain().erase(head.begin() + long(i));
        ++epoch;
    }
    void EraseFront(size_t n)
    {
        Plain().erase(head.begin(), head.begin() + long(n));
        ++epoch;
    }
    void resize(size_t n)
    {
        if (n < size()) ++epoch;
        Plain().resize(n);
    }
    // Changes whenever a row may have moved: pointers to rows taken before stay good while it
    // does not.
    uint64_t Epoch() const { return epoch; }

private:
    void Fill()
    {
        if (!hole && tail.empty()) return;
        head.resize(head.size() + hole);
        hole = 0;
        for (Row& r : tail) head.push_back(std::move(r));
        tail.clear();
        ++epoch;
    }

    std::deque<Row> head, tail;
    size_t hole = 0;
    uint64_t epoch = 0;
};

}  // namespace

struct CDaoRecordset::Impl : pvdao::LiveCursor {
    enum State { BOF, ON, AT_EOF };

    pvdao::Connection* conn = nullptr;
    bool tableMode = false;
    bool keyset = false;       // a dynaset that reads rowids first and each row when needed
    bool refreshable = false;  // rows are re-read after changes (dynasets and tables)
    bool updatable = false;
    std::string jetText;   // GetSQL
    std::string baseText;  // statement or table as opened, before filter and sort
    bool baseIsTable = false;
    std::string table;  // the one table rows come from, when there is one
    bool hasRowid = false;
    std::vector<FieldMeta> fields;
    std::vector<bool> fromTable;  // field is a plain column of `table`

    pvdao::Stmt live;  // rows (dynaset, snapshot) or rowids (table) still to read
    bool endSeen = false;
    RowStore rows;
    size_t rowSizeHint = 64;
    uint64_t serials = 0;
    // Where the last field read lies: a screen reads a row's fields in turn, and each walk
    // then goes on from there instead of from the row's first field.
    struct FieldCursor {
        const Row* row = nullptr;
        uint64_t serial = 0;
        size_t index = 0, offset = 0;
    } fieldCursor;
    std::string scanSql;  // the keys, sorted whole rather than through an index (ScanTheRest)
    // Where the whole pass is planned when first needed (ReadPlan::scanLater): the statement and
    // its rowid.
    std::string laterScan, laterRowid;
    // The end of an ordered keyset is reached without the records before it: a count gives the
    // positions, and the order read backwards fills them from the last. The positions of
    // [gapBegin, gapEnd) learn their rowids from the nearer side when asked for, or all at once
    // from one sorted scan when both sides are far.
    std::string countJet, reverseJet, wholeSql;
    pvdao::Stmt reverse;
    // Where the end is read by its last tied group (PlanTail), what comes before the group.
    pvdao::TailWalk tail;
    pvdao::Stmt reverseRest;
    // A join's end read from the last records its count kept (PvTakeRecordCount): its order
    // turned with no index named, and the values it is ordered by. With `tailOnly` there is no
    // other way from the end. While `readingTail`, `reverse` reads the kept record `tailNext`,
    // then `reverseRest` reads on past them; `tailBroken` once a kept record is gone.
    std::string tailJet;
    pvdao::OrderValues order;
    bool tailOnly = false;
    std::shared_ptr<const pvdao::CountedTail> countedTail;
    bool readingTail = false, tailBroken = false;
    size_t tailNext = 0;
    bool gapped = false;
    size_t gapBegin = 0, gapEnd = 0;
    int64_t knownCount = -1;  // PvTakeRecordCount
    pvdao::Stmt rowStmt;      // one row by rowid
    std::string rowSql;       // its text, where it is made when first needed
    // A table walked from its first record in its order (a load, a look for a key) reads the
    // records from one statement in that order, where each would otherwise be a statement by
    // its rowid; `walkNext` is the position its next step gives.
    pvdao::Stmt walk;
    size_t walkNext = 0;
    uint64_t walkGen = 0;

    // A keyset over a whole table with no order of its own counts its records from the
    // narrowest index but places them in rowid order, so its first screen reads the table's
    // first pages instead of a page per row; a position learns its rowid when first needed.
    bool rowidOrder = false;
    pvdao::Stmt ordered;           // the rowid, then the fields, ascending: places positions
    size_t placed = 0;             // rows[0, placed) know their rowid while the count runs
    std::vector<int64_t> counted;  // what the count has read, in its own order
    // Positions deleted once the order was whole, in turn: a bookmark taken by position
    // before then finds its record through them.
    std::vector<long> erased;

    State state = BOF;
    long cur = -1;
    // A forward-only recordset never comes back to a record it has left, so it keeps none: its
    // positions start at `passed`, the records before it gone.
    bool forwardOnly = false;
    long passed = 0;
    bool curDeleted = false;  // the current record was deleted through this recordset
    long maxAccessed = -1;

    // A record Seek found before its place in the order is known: reading its fields never
    // walks the order up to it; whatever needs the place finds it first (Settle).
    bool floating = false;
    Row floatRow;

    std::string index;
    std::vector<std::pair<std::string, bool>> indexCols;
    uint64_t keysetGen = 0;
    uint64_t openSerial = 0;

    int editMode = dbEditNone;
    std::vector<DbValue> buf;
    std::vector<bool> dirty;
    bool hasLastModified = false;
    int64_t lastModified = 0;

    std::unordered_map<int64_t, long> rowIndex;
    size_t indexedUpTo = 0;

    struct Binding {
        int field;
        int kind;
        void* pv;
        DbValue saved;
    };
    std::vector<Binding> bindings;

    ~Impl() override
    {
        if (conn) conn->Unregister(this);
    }

    void DrainLive() override
    {
        walk.reset(nullptr);
        CloseGap();
        ScanTheRest();
        while (FetchOne()) {}
    }

    // Every position exists: the end's by the reverse order where it is far, else all read.
    void ReachEnd()
    {
        if (!OpenGap()) DrainLive();
    }

    // Goes to the end by the reverse order when what remains is far; false where it cannot (the
    // caller then reads on).
    bool OpenGap()
    {
        if (gapped || endSeen || !live || countJet.empty() || reverseJet.empty()) return false;
        const pvjet::Translation countSql = pvjet::Translate(countJet), reverseSql = pvjet::Translate(reverseJet);
        pvdao::Stmt count, back;
        if (!countSql.error.empty() || !reverseSql.error.empty()) return false;
        if (tailOnly && (knownCount < 0 || !countedTail)) return false;
        if (knownCount < 0 &&
            (sqlite3_prepare_v2(conn->db, countSql.sql.c_str(), -1, &count.st, nullptr) != SQLITE_OK || !count ||
             sqlite3_step(count) != SQLITE_ROW))
            return false;
        const int64_t n = knownCount >= 0 ? knownCount : sqlite3_column_int64(count, 0);
        if (n < 0 || size_t(n) <= rows.size() + pvdao::PlanLimits::kNearEnd) return false;
        pvdao::Stmt rest;
        const size_t kept = FromCountedTail(size_t(n), reverseSql.sql, back, rest);
        if (!kept && tailOnly) return false;
        const pvdao::TailPlan byGroup = kept ? pvdao::TailPlan{} : pvdao::PlanTail(*conn, tail, n);
        if (kept) {
            readingTail = true;
            tailNext = 0;
            tailBroken = false;
        } else if (byGroup.group.empty() ||
                   sqlite3_prepare_v2(conn->db, byGroup.group.c_str(), -1, &back.st, nullptr) != SQLITE_OK || !back ||
                   sqlite3_prepare_v2(conn->db, byGroup.rest.c_str(), -1, &rest.st, nullptr) != SQLITE_OK || !rest) {
            back.reset(nullptr);
            rest.reset(nullptr);
            if (sqlite3_prepare_v2(conn->db, reverseSql.sql.c_str(), -1, &back.st, nullptr) != SQLITE_OK || !back)
                return false;
        }
        reverse = std::move(back);
        reverseRest = std::move(rest);
        gapBegin = rows.size();
        gapEnd = size_t(n);
        rows.GrowHole(size_t(n));
        gapped = true;
        endSeen = true;  // every position exists; `live` goes on filling the gap from its front
        return true;
    }

    // The statements that read the end of a join from the records its count kept, the last first:
    // `back` reads one record by the rowid of each table's row (bound as it is read: only the
    // records shown are read) and `rest` the records before them, the order turned with the kept
    // ones passed over. How many were kept; 0 where the count kept none of this statement, as it
    // stands now.
    size_t FromCountedTail(size_t n, const std::string& turned, pvdao::Stmt& back, pvdao::Stmt& rest)
    {
        const pvdao::CountedTail* t = countedTail.get();
        const size_t values = order.terms.size();
        if (!t || tailJet.empty() || t->statement != jetText || t->order.terms != order.terms ||
            t->order.descending != order.descending || t->generation != conn->generation ||
            t->records.size() != std::min(n, pvdao::PlanLimits::kTailKept) || t->records.empty() ||
            t->records.front().size() != values || order.firstRowid >= values || t->dataVersion != DataVersion(*conn))
            return 0;
        std::string named;
        for (size_t i = order.firstRowid; i < values; ++i)
            named += (named.empty() ? "(" : " AND (") + order.terms[i] + " = ?)";
        const std::string jet = pvjet::WithLeadingCondition(tailJet, named);
        const pvjet::Translation kept = pvjet::Translate(jet);
        std::string past = turned;
        while (!past.empty() && (past.back() == ';' || std::isspace(static_cast<unsigned char>(past.back()))))
            past.pop_back();
        past += " LIMIT -1 OFFSET " + std::to_string(t->records.size());
        if (jet == tailJet || !kept.error.empty() ||
            sqlite3_prepare_v2(conn->db, kept.sql.c_str(), -1, &back.st, nullptr) != SQLITE_OK || !back ||
            sqlite3_bind_parameter_count(back) != int(values - order.firstRowid) ||
            sqlite3_prepare_v2(conn->db, past.c_str(), -1, &rest.st, nullptr) != SQLITE_OK || !rest) {
            back.reset(nullptr);
            rest.reset(nullptr);
            return 0;
        }
        return t->records.size();
    }

    // Gives the position in the gap its rowid, reading from the nearer side.
    void PlaceInGap(size_t i)
    {
        if (i - gapBegin <= pvdao::PlanLimits::kFarJump) {
            while (gapped && gapBegin <= i) StepGap(live, true);
        } else if (gapEnd - 1 - i <= pvdao::PlanLimits::kFarJump) {
            while (gapped && gapEnd > i) StepGap(reverse, false);
        } else {
            CloseGap();
        }
    }

    // One more rowid from the front or from the back of the gap.
    void StepGap(pvdao::Stmt& st, bool front)
    {
        const int rc = StepSide(st, front);
        if (rc != SQLITE_ROW) {
            if (rc != SQLITE_DONE) conn->Fail(rc, jetText);
            CloseGap();  // the two sides disagree with the count: one sorted scan settles it
            return;
        }
        TakeRow(st, front ? rows.TakeFront() : rows.TakeBack());
        if (front)
            ++gapBegin;
        else
            --gapEnd;
        if (gapBegin < gapEnd) return;
        // The sides meet: the next one read must be the other side's first.
        const size_t beyond = front ? gapEnd : gapBegin;
        const bool past = front ? beyond >= rows.size() : beyond == 0;
        const int next = StepSide(st, front);
        const bool agree =
            past ? next == SQLITE_DONE : next == SQLITE_ROW && SameRow(st, rows[front ? beyond : beyond - 1]);
        if (!agree) {
            gapBegin = 0;  // read every position again
            gapEnd = rows.size();
            CloseGap();
            return;
        }
        EndGap();
    }

    // The next record of a side; the back goes on from its last tied group to the records before it.
    int StepSide(pvdao::Stmt& st, bool front)
    {
        assert(front || &st == &reverse);
        if (!front && tailBroken) return SQLITE_DONE;
        if (!front && readingTail) {
            const std::vector<std::vector<int64_t>>& kept = countedTail->records;
            if (tailNext < kept.size()) {
                sqlite3_reset(st);
                const std::vector<int64_t>& r = kept[tailNext++];
                for (size_t i = order.firstRowid; i < r.size(); ++i)
                    sqlite3_bind_int64(st, int(i - order.firstRowid + 1), r[i]);
                const int rc = sqlite3_step(st);
                if (rc == SQLITE_ROW || rc != SQLITE_DONE) return rc;
                // A kept record the statement no longer gives: the file changed since the count,
                // and one sorted pass settles every position.
                tailBroken = true;
                return SQLITE_DONE;
            }
            readingTail = false;
            if (!reverseRest) return SQLITE_DONE;
            reverse = std::move(reverseRest);  // st is `reverse`: it reads on from the rest
            return sqlite3_step(reverse);
        }
        int rc = sqlite3_step(st);
        if (!front && rc == SQLITE_DONE && reverseRest) {
            reverse = std::move(reverseRest);  // st is `reverse`: it reads on from the rest
            rc = sqlite3_step(reverse);
        }
        return rc;
    }

    void EndGap()
    {
        gapped = false;
        readingTail = tailBroken = false;
        live.reset(nullptr);
        reverse.reset(nullptr);
        reverseRest.reset(nullptr);
    }

    // Fills the whole gap from one scan sorted whole; positions outside it that the scan
    // places otherwise take its rowid.
    void CloseGap()
    {
        if (!gapped) return;
        if (const std::vector<int64_t> ids = WholeFromEntries(); !ids.empty()) {
            std::deque<Row>& all = rows.Plain();
            for (size_t k = 0; k < ids.size(); ++k) {
                if (k >= all.size()) all.emplace_back();
                Row& r = all[k];
                if ((k < gapBegin || k >= gapEnd) && r.rowid == ids[k]) continue;
                r.rowid = ids[k];
                r.loaded = false;
            }
            rows.resize(ids.size());
            ForgetRowIndex();
            EndGap();
            return;
        }
        PlanScan();
        pvdao::Stmt scan;
        if (wholeSql.empty() || sqlite3_prepare_v2(conn->db, wholeSql.c_str(), -1, &scan.st, nullptr) != SQLITE_OK ||
            !scan) {
            // No sorted form: the front read goes on to the end.
            while (gapped) StepGap(live, true);
            return;
        }
        size_t k = 0;
        int rc = SQLITE_ROW;
        std::deque<Row>& all = rows.Plain();
        for (; (rc = sqlite3_step(scan)) == SQLITE_ROW; ++k) {
            if (k >= all.size()) all.emplace_back();
            Row& r = all[k];
            if ((k < gapBegin || k >= gapEnd) && SameRow(scan, r)) continue;
            TakeRow(scan, r);
        }
        if (rc != SQLITE_DONE) conn->Fail(rc, jetText);
        rows.resize(k);
        ForgetRowIndex();
        EndGap();
    }

    // Read through the index of the first sort column, the keys of a sort by more columns
    // come at the price of every record's page, fetched in no order: once the cache holds
    // less than the table, pages are read and deciphered again and again. For the whole rest
    // of the keys, a scan sorted whole reads each page once; the keys read so far are passed
    // over, and a scan that does not give them in the same order is not used. A join read
    // through its order's index (OrderIndexHint) goes on as the engine plans it, the same way.
    void ScanTheRest()
    {
        if (endSeen || !live || (scanSql.empty() && laterScan.empty())) return;
        if (RestFromEntries()) return;
        PlanScan();
        if (scanSql.empty()) return;
        const std::string sql = std::move(scanSql);
        scanSql.clear();
        pvdao::Stmt scan;
        if (sqlite3_prepare_v2(conn->db, sql.c_str(), -1, &scan.st, nullptr) != SQLITE_OK || !scan) return;
        for (const Row& r : rows.Plain())
            if (sqlite3_step(scan) != SQLITE_ROW || !SameRow(scan, r)) return;
        live = std::move(scan);
    }

    // The whole pass of a keyset that walks its order's index, planned once it is needed.
    void PlanScan()
    {
        if (laterScan.empty()) return;
        scanSql = wholeSql = pvdao::KeysetScan(*conn, laterScan, laterRowid);
        laterScan.clear();
    }

    // An ordered keyset's whole order from the indexes' entries (OrderOnEntries), where its shape
    // and its count allow: at a million people, 0.4 s where the sorted scan reads every row (2 s).
    // Empty else.
    std::vector<int64_t> WholeFromEntries()
    {
        std::vector<int64_t> ids;
        const int64_t records = gapped ? int64_t(rows.size()) : knownCount;
        if (keyset && !rowidOrder) pvdao::OrderOnEntries(*conn, tail, jetText, records, ids);
        return ids;
    }

    // The rest of the keys from the indexes' entries, where they give the keys read so far in the
    // same order; true where the read is then whole.
    bool RestFromEntries()
    {
        std::vector<int64_t> ids = WholeFromEntries();
        const std::deque<Row>& have = rows.Plain();
        if (ids.empty() || ids.size() < have.size()) return false;
        for (size_t k = 0; k < have.size(); ++k)
            if (have[k].rowid != ids[k]) return false;
        for (size_t k = have.size(); k < ids.size(); ++k) {
            Row r;
            r.rowid = ids[k];
            rows.push_back(std::move(r));
            ++fetchedRows;
        }
        endSeen = true;
        live.reset(nullptr);
        walk.reset(nullptr);
        return true;
    }

    // Takes the record the statement st stands on into the row: its rowid for keys, else its fields.
    void TakeRow(sqlite3_stmt* st, Row& r)
    {
        if (keyset || tableMode) {
            r.rowid = sqlite3_column_int64(st, 0);
            r.loaded = false;
            return;
        }
        r.data.clear();
        for (int i = 0; i < int(fields.size()); ++i) PutColumn(r.data, st, i);
        if (hasRowid) r.rowid = sqlite3_column_int64(st, int(fields.size()));
        r.loaded = true;
        r.gen = conn->generation;
        r.serial = ++serials;
    }

    // The row's fields as the statement reads them now, the first in column `first`.
    void FillFields(Row& r, sqlite3_stmt* st, int first)
    {
        r.data.clear();
        r.data.reserve(rowSizeHint);
        for (int f = 0; f < int(fields.size()); ++f) PutColumn(r.data, st, first + f);
        rowSizeHint = std::max(rowSizeHint, r.data.size());
        r.loaded = true;
        r.gen = conn->generation;
        r.serial = ++serials;
    }

    // Whether the statement stands on the row's record.
    bool SameRow(sqlite3_stmt* st, const Row& r)
    {
        if (keyset || tableMode) return sqlite3_column_int64(st, 0) == r.rowid;
        std::string data;
        for (int i = 0; i < int(fields.size()); ++i) PutColumn(data, st, i);
        return data == r.data && (!hasRowid || sqlite3_column_int64(st, int(fields.size())) == r.rowid);
    }

    // What the rows read from the live statement hold beyond their Row: their fields, and the
    // count's own copy of each rowid.
    long long fetchedRows = 0, fetchedBytes = 0;

    // What the rows held now keep, at the size of those read so far.
    long long BytesKept() const
    {
        const long long perRow = fetchedRows ? fetchedBytes / fetchedRows : 0;
        return (long long)rows.size() * ((long long)sizeof(Row) + perRow);
    }

    // Reads one more row (or rowid) from the live statement; false at the end.
    bool FetchOne()
    {
        if (endSeen) return false;
        const int rc = pvdao::GuardedStep(live, (long long)rows.size(), BytesKept());
        if (rc == SQLITE_ROW) {
            Row r;
            if (rowidOrder) {
                counted.push_back(sqlite3_column_int64(live, 0));
                fetchedBytes += (long long)sizeof(int64_t);
            } else if (tableMode || keyset) {
                r.rowid = sqlite3_column_int64(live, 0);
            } else {
                FillFields(r, live, 0);
                if (hasRowid) r.rowid = sqlite3_column_int64(live, int(fields.size()));
                fetchedBytes += (long long)r.data.capacity();
            }
            ++fetchedRows;
            rows.push_back(std::move(r));
            return true;
        }
        endSeen = true;
        live.reset(nullptr);  // ends the read and frees the statement
        walk.reset(nullptr);  // it has no record left to give either
        if (rowidOrder) PlaceAll();
        if (rc != SQLITE_DONE) conn->Fail(rc, jetText);
        return false;
    }

    // The count has read every rowid: sorted, they are the whole order.
    void PlaceAll()
    {
        ordered.reset(nullptr);
        std::sort(counted.begin(), counted.end());
        for (size_t k = 0; k < rows.size() && k < counted.size(); ++k) {
            if (rows[k].rowid == counted[k] && k < placed) continue;
            rows[k].rowid = counted[k];
            rows[k].loaded = false;
        }
        placed = rows.size();
        std::vector<int64_t>().swap(counted);
    }

    // Steps the ascending read up to position i; a far jump reads the rest of the count
    // instead, which costs an index page where the ascending read costs a table page.
    void Place(size_t i)
    {
        if (i - placed > pvdao::PlanLimits::kFarJump) {
            DrainLive();
            return;
        }
        while (placed <= i) {
            const int rc = sqlite3_step(ordered);
            if (rc != SQLITE_ROW) {
                if (rc != SQLITE_DONE) conn->Fail(rc, jetText);
                DrainLive();  // the two reads disagree: the sorted count settles it
                return;
            }
            Row& r = rows[placed++];
            r.rowid = sqlite3_column_int64(ordered, 0);
            r.loaded = false;
            if (placed <= i) continue;
            // The row asked for: its fields are under the cursor already.
            FillFields(r, ordered, 1);
            KeepFew(r);
        }
    }

    // A record whose fields are all read again by its rowid keeps them only while few others
    // do: a walk through the records (a key held down, a find, a scroll) would otherwise keep a
    // copy of every record it passed, for as long as the recordset is open. What is near the
    // current record stays; the rest is read again when asked for.
    static constexpr size_t kMostLoaded = 4096;
    static constexpr long kKeptNear = 256;
    size_t loadedCount = 0;  // rows given their fields since the last shedding, at most
    // The rows that may hold fields, so that shedding looks at them alone and a walk through a
    // large table stays linear; once rows moved in the store (its epoch) every row is looked at.
    std::vector<Row*> loadedRows;
    uint64_t loadedRowsEpoch = 0;  // the rows' epoch they were taken in
    bool shedAll = false;

    void KeepFew(Row& justLoaded)
    {
        if (!(keyset || tableMode)) return;
        if (loadedRowsEpoch != rows.Epoch()) {
            loadedRows.clear();
            shedAll = true;
            loadedRowsEpoch = rows.Epoch();
        }
        loadedRows.push_back(&justLoaded);
        if (++loadedCount <= kMostLoaded) return;
        loadedCount = 0;
        std::vector<const Row*> near;
        if (state == ON && cur >= 0 && size_t(cur) < rows.size()) {
            const size_t from = size_t(std::max(0L, cur - kKeptNear));
            const size_t to = std::min(rows.size(), size_t(cur + kKeptNear + 1));
            for (size_t k = from; k < to; ++k)
                if (const Row* r = rows.Find(k)) near.push_back(r);
            std::sort(near.begin(), near.end());
        }
        std::vector<Row*> kept;
        auto shed = [&](Row& r) {
            if (r.data.empty() || r.deleted) return;
            if (&r == &justLoaded || std::binary_search(near.begin(), near.end(), &r)) {
                kept.push_back(&r);
                if (&r != &justLoaded) ++loadedCount;
                return;
            }
            std::string().swap(r.data);
            r.loaded = false;
            r.serial = ++serials;
        };
        if (shedAll || loadedRowsEpoch != rows.Epoch()) {
            rows.ForEach(shed);
            shedAll = false;
            loadedRowsEpoch = rows.Epoch();
        } else {
            for (Row* r : loadedRows) shed(*r);
        }
        loadedRows.swap(kept);
        fieldCursor = FieldCursor{};
    }

    size_t OffsetOf(const Row& r, size_t index)
    {
        FieldCursor& c = fieldCursor;
        const bool onward = c.row == &r && r.serial != 0 && c.serial == r.serial && index >= c.index;
        const size_t p = SkipFrom(r.data, onward ? c.index : 0, onward ? c.offset : 0, index);
        c = FieldCursor{&r, r.serial, index, p};
        return p;
    }

    // The row at a position that exists, its rowid known.
    Row& RowAt(long i)
    {
        if (rowidOrder && !endSeen && size_t(i) >= placed) Place(size_t(i));
        if (gapped && size_t(i) >= gapBegin && size_t(i) < gapEnd) PlaceInGap(size_t(i));
        return rows[size_t(i)];
    }

    bool Ensure(long i)
    {
        while (long(rows.size()) <= i && FetchOne()) {}
        return i >= 0 && i < long(rows.size());
    }

    bool Empty()
    {
        SyncTable();
        return !Ensure(0);
    }

    void GoTo(long i)
    {
        floating = false;
        curDeleted = false;
        if (forwardOnly && i > 0 && rows.size() > 1) {
            // The last record read stays: at the end it is what tells a pass from an empty result.
            const long drop = std::min(i, long(rows.size()) - 1);
            rows.EraseFront(size_t(drop));
            passed += drop;
            i -= drop;
            maxAccessed = std::max(-1L, maxAccessed - drop);
            fieldCursor = FieldCursor{};
            ForgetRowIndex();
        }
        if (i < 0) {
            state = BOF;
            cur = -1;
        } else if (!Ensure(i)) {
            state = AT_EOF;
            cur = long(rows.size());
        } else {
            state = ON;
            cur = i;
            maxAccessed = std::max(maxAccessed, i);
        }
    }

    // Loads a table row, or re-reads a cached one that a change may have touched.
    void EnsureRow(Row& r)
    {
        if (r.deleted) return;
        if (r.loaded && (!refreshable || r.gen == conn->generation)) return;
        if (!rowStmt.st && !rowSql.empty()) rowStmt.reset(conn->Prepare(rowSql, jetText));
        if (!rowStmt.st) return;
        sqlite3_reset(rowStmt);
        sqlite3_bind_int64(rowStmt, 1, r.rowid);
        const int rc = sqlite3_step(rowStmt);
        if (rc == SQLITE_ROW) {
            const int n = int(fields.size());
            std::string fresh;
            for (int i = 0; i < n; ++i) {
                if (tableMode || keyset || fromTable[size_t(i)])
                    PutColumn(fresh, rowStmt, i);
                else
                    Put(fresh, r.loaded ? r.Get(size_t(i)) : DbValue());  // an expression keeps its value
            }
            const bool wasEmpty = r.data.empty();
            r.data.swap(fresh);
            r.serial = ++serials;
            if (wasEmpty) KeepFew(r);
        } else if (rc == SQLITE_DONE) {
            sqlite3_reset(rowStmt);
            conn->RowMissing();
            r.deleted = true;
        } else {
            sqlite3_reset(rowStmt);
            conn->Fail(rc, jetText);
        }
        sqlite3_reset(rowStmt);
        r.loaded = true;
        r.gen = conn->generation;
    }

    // Reads a table record at position i from the walk when the walk stands just before it.
    bool WalkTo(size_t i, Row& r)
    {
        if (!tableMode || r.deleted || (r.loaded && r.gen == conn->generation)) return false;
        if (walk && (walkGen != conn->generation || walkNext != i)) walk.reset(nullptr);
        if (!walk) {
            if (i != 0) return false;  // elsewhere one record is read by its rowid
            std::string sql = "SELECT _ROWID_, * FROM " + pvjet::QuoteName(table) + " ORDER BY ";
            for (const auto& c : indexCols) sql += pvjet::QuoteName(c.first) + (c.second ? " DESC, " : ", ");
            sql += "_ROWID_";
            walk.reset(conn->Prepare(sql, table));
            walkNext = 0;
            walkGen = conn->generation;
        }
        const int rc = sqlite3_step(walk);
        if (rc != SQLITE_ROW) {
            walk.reset(nullptr);
            if (rc != SQLITE_DONE) conn->Fail(rc, jetText);
            return false;
        }
        ++walkNext;
        if (sqlite3_column_int64(walk, 0) != r.rowid || sqlite3_column_count(walk) != int(fields.size()) + 1) {
            walk.reset(nullptr);  // not the keyset's order after all: by rowid from here
            return false;
        }
        const bool wasEmpty = r.data.empty();
        FillFields(r, walk, 1);
        if (wasEmpty) KeepFew(r);
        return true;
    }

    // The row at a position that exists, its fields read.
    Row& LoadedAt(long i)
    {
        Row& r = RowAt(i);
        WalkTo(size_t(i), r);
        EnsureRow(r);
        return r;
    }

    Row& Current()
    {
        if (floating) {
            EnsureRow(floatRow);
            if (floatRow.deleted) RecordDeleted();
            return floatRow;
        }
        SyncTable();
        if (curDeleted) RecordDeleted();
        if (state != ON) NoCurrentRecord();
        Row& r = LoadedAt(cur);
        if (r.deleted) RecordDeleted();
        return r;
    }

    long FindRowid(int64_t id)
    {
        if (gapped) {
            // Found on either side of the gap without filling it; otherwise it lies within.
            for (size_t k = gapEnd; k < rows.size(); ++k)
                if (rows[k].rowid == id) return long(k);
            for (size_t k = 0; k < gapBegin; ++k)
                if (rows[k].rowid == id) return long(k);
            CloseGap();
        }
        if (rowidOrder && !endSeen) {
            // The placed positions ascend: a rowid among them is found there, one past them
            // needs the rest of the order.
            std::deque<Row>& all = rows.Plain();
            const auto end = all.begin() + long(placed);
            const auto it = std::lower_bound(all.begin(), end, id, [](const Row& r, int64_t v) { return r.rowid < v; });
            if (it != end) return it->rowid == id ? long(it - all.begin()) : -1;
            DrainLive();
        }
        for (; indexedUpTo < rows.size(); ++indexedUpTo) rowIndex[rows[indexedUpTo].rowid] = long(indexedUpTo);
        auto it = rowIndex.find(id);
        if (it != rowIndex.end()) return it->second;
        while (FetchOne()) {
            const long i = long(rows.size()) - 1;
            rowIndex[rows.back().rowid] = i;
            indexedUpTo = rows.size();
            if (rows.back().rowid == id) return i;
        }
        return -1;
    }

    void ForgetRowIndex()
    {
        rowIndex.clear();
        indexedUpTo = 0;
    }

    // Table recordsets see every change: after one, the order is read again and the
    // current record found by its rowid.
    // The sought record takes its place in the order.
    void Settle()
    {
        if (!floating) return;
        floating = false;
        if (keysetGen != conn->generation) StartKeyset();
        const long i = FindRowid(floatRow.rowid);
        state = ON;
        curDeleted = i < 0;
        cur = i < 0 ? 0 : i;
    }

    void SyncTable()
    {
        Settle();
        if (!tableMode || keysetGen == conn->generation) return;
        const bool had = state == ON && !curDeleted;
        const int64_t id = had ? rows[size_t(cur)].rowid : 0;
        StartKeyset();
        if (had) {
            const long i = FindRowid(id);
            if (i >= 0) {
                state = ON;
                cur = i;
            } else {
                curDeleted = true;
            }
        } else if (state == AT_EOF) {
            DrainLive();
            cur = long(rows.size());
        }
    }

    void StartKeyset()
    {
        std::string sql = "SELECT _ROWID_ FROM " + pvjet::QuoteName(table) + " ORDER BY ";
        for (const auto& c : indexCols) sql += pvjet::QuoteName(c.first) + (c.second ? " DESC, " : ", ");
        sql += "_ROWID_";
        live.reset(nullptr);
        walk.reset(nullptr);
        live.reset(conn->Prepare(sql, table));
        rows.clear();
        endSeen = false;
        ForgetRowIndex();
        keysetGen = conn->generation;
    }

    int FieldIndex(std::string_view nameIn) const
    {
        const std::string name = StripBrackets(nameIn);
        for (size_t i = 0; i < fields.size(); ++i)
            if (PvCompareNoCase(fields[i].name, name) == 0) return int(i);
        const size_t dot = name.rfind('.');
        if (dot != std::string::npos) {
            const std::string t = name.substr(0, dot), f = name.substr(dot + 1);
            for (size_t i = 0; i < fields.size(); ++i)
                if (PvCompareNoCase(fields[i].origin, f) == 0 && PvCompareNoCase(fields[i].table, t) == 0)
                    return int(i);
            for (size_t i = 0; i < fields.size(); ++i)
                if (PvCompareNoCase(fields[i].name, f) == 0) return int(i);
        }
        return -1;
    }

    int RequireField(std::string_view name) const
    {
        const int i = FieldIndex(name);
        if (i < 0)
            PvThrowDaoError(JET_ERR_ITEM_NOT_FOUND,
                            "Item not found in this collection: field '" + std::string(name) + "'.");
        return i;
    }

    void RequireIndex(int i) const
    {
        if (i < 0 || i >= int(fields.size()))
            PvThrowDaoError(JET_ERR_ITEM_NOT_FOUND,
                            "Item not found in this collection: field number " + std::to_string(i) + ".");
    }

    // Describes the fields from columns first .. first + n - 1 of a statement.
    void ReadFields(sqlite3_stmt* st, int n, int first = 0)
    {
        fields.clear();
        fromTable.clear();
        for (int k = 0; k < n; ++k) {
            const int i = first + k;
            FieldMeta f;
            const char* nm = sqlite3_column_name(st, i);
            f.name = nm ? nm : "";
            const char* org = sqlite3_column_origin_name(st, i);
            const char* tbl = sqlite3_column_table_name(st, i);
            f.origin = org ? org : "";
            f.table = tbl ? tbl : "";
            const char* decl = sqlite3_column_decltype(st, i);
            const pvdao::DaoType t = pvdao::DaoTypeFromDecl(decl, SQLITE_TEXT);
            f.type = t.type;
            f.size = t.size;
            f.typed = decl != nullptr;
            fromTable.push_back(!f.origin.empty() && !table.empty() && PvCompareNoCase(f.table, table) == 0);
            fields.push_back(std::move(f));
        }
        // Jet names a column "table.field" where two tables give the same name.
        std::vector<std::string> upper;
        std::unordered_map<std::string, int> uses;
        for (const auto& f : fields) ++uses[upper.emplace_back(PvUpperCase(f.name))];
        for (size_t i = 0; i < fields.size(); ++i) {
            if (uses[upper[i]] > 1 && !fields[i].table.empty())
                fields[i].name = fields[i].table + "." + fields[i].origin;
        }
    }

    // Fields without a declared type take the type of their first value.
    void SettleTypes()
    {
        if (rows.empty() || tableMode) return;
        if (std::all_of(fields.begin(), fields.end(), [](const FieldMeta& f) { return f.typed; })) return;
        Row& first = RowAt(0);
        EnsureRow(first);
        for (size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].typed) continue;
            const DbValue v = first.Get(i);
            if (v.IsNull()) continue;
            const pvdao::DaoType t = pvdao::DaoTypeFromDecl(nullptr, v.kind);
            fields[i].type = t.type;
            fields[i].size = t.size;
        }
    }
};

// ---------------------------------------------------------------------------------------

CDaoRecordset::CDaoRecordset(CDaoDatabase* pDatabase) : m_pDatabase(pDatabase) {}

CDaoRecordset::~CDaoRecordset() { Close(); }

CString CDaoRecordset::GetDefaultDBName() { return CString(); }
CString CDaoRecordset::GetDefaultSQL() { return CString(); }
void CDaoRecordset::DoFieldExchange(CDaoFieldExchange* pFX) { (void)pFX; }

BOOL CDaoRecordset::IsOpen() const { return m_pImpl != nullptr; }

void CDaoRecordset::Close()
{
    if (!m_pImpl) return;
    if (m_pDatabase) m_pDatabase->PvDetach(this);
    m_pImpl.reset();
    m_nOpenType = 0;
    if (m_bOwnDatabase) {
        delete m_pDatabase;
        m_pDatabase = nullptr;
        m_bOwnDatabase = FALSE;
    }
}

void CDaoRecordset::Open(CDaoTableDef* pTableDef, int nOpenType, int nOptions)
{
    (void)nOptions;
    if (!pTableDef || !pTableDef->IsOpen()) NotOpen();
    Close();
    m_pDatabase = pTableDef->m_pDatabase;
    OpenSQL(nOpenType == AFX_DAO_USE_DEFAULT_TYPE ? dbOpenTable : nOpenType, pTableDef->GetName(), true);
}

void CDaoRecordset::Open(int nOpenType, LPCTSTR lpszSQL, int nOptions)
{
    Close();
    if (!m_pDatabase) {
        auto db = std::make_unique<CDaoDatabase>();
        db->Open(GetDefaultDBName());
        m_pDatabase = db.release();
        m_bOwnDatabase = TRUE;
    }
    CString sql = lpszSQL ? CString(lpszSQL) : GetDefaultSQL();
    sql.Trim();
    const bool isTable = !IsSelectText(sql.str());
    try {
        const int type = nOpenType == AFX_DAO_USE_DEFAULT_TYPE ? m_nDefaultType : nOpenType;
        OpenSQL(type, isTable ? CString(StripBrackets(sql.view())) : sql, isTable);
        m_pImpl->forwardOnly = type == dbOpenForwardOnly || (type == dbOpenSnapshot && (nOptions & dbForwardOnly));
    } catch (...) {
        Close();
        if (m_bOwnDatabase) {
            delete m_pDatabase;
            m_pDatabase = nullptr;
            m_bOwnDatabase = FALSE;
        }
        throw;
    }
}

void CDaoRecordset::OpenSQL(int nOpenType, const CString& text, bool isTable)
{
    pvdao::Connection& c = m_pDatabase->PvRequireOpen();
    if (nOpenType != dbOpenTable && nOpenType != dbOpenDynaset && nOpenType != dbOpenSnapshot &&
        nOpenType != dbOpenForwardOnly)
        PvThrowDaoError(JET_ERR_INVALID_ARGUMENT,
                        "Invalid argument: recordset type " + std::to_string(nOpenType) + ".");
    if (nOpenType == dbOpenForwardOnly) nOpenType = dbOpenSnapshot;
    auto impl = std::make_unique<Impl>();
    impl->conn = &c;
    impl->baseText = text.str();
    impl->baseIsTable = isTable;
    static uint64_t serial = 0;
    impl->openSerial = ++serial;

    if (nOpenType == dbOpenTable) {
        if (!isTable)
            PvThrowDaoError(3219, "Invalid operation: a table recordset needs a table name, not '" + text.str() + "'.");
        impl->table = pvdao::FindTable(c, text.str());
        if (impl->table.empty())
            PvThrowDaoError(JET_ERR_TABLE_NOT_FOUND,
                            "The database engine cannot find the input table or query '" + text.str() +
                                "'.  Make sure it exists and that its name is spelled correctly.");
        impl->tableMode = true;
        impl->refreshable = true;
        impl->hasRowid = true;
        impl->updatable = !c.readOnly;
        impl->jetText = impl->table;
        const std::string all = "SELECT * FROM " + pvjet::QuoteName(impl->table);
        pvdao::Stmt meta(c.Prepare(all, all));
        impl->ReadFields(meta, sqlite3_column_count(meta));
        impl->rowStmt.reset(c.Prepare(all + " WHERE _ROWID_ = ?", all));
        impl->StartKeyset();
    } else {
        const std::string base = isTable ? "SELECT * FROM " + pvjet::QuoteName(text.str()) : text.str();
        impl->jetText = pvjet::ApplyFilterAndSort(base, m_strFilter.str(), m_strSort.str());
        std::vector<pvjet::Token> toks;
        std::string why;
        if (!pvjet::Tokenize(impl->jetText, toks, &why))
            PvThrowDaoError(JET_ERR_SYNTAX, "Syntax error (" + why + ") in query expression '" + impl->jetText + "'.");
        const pvjet::SelectShape sh = pvjet::AnalyzeSelect(toks);
        const bool oneTable = sh.isSelect && sh.singleTable && !sh.distinct && !sh.compound && !sh.aggregate &&
                              sh.groupTok == pvjet::SelectShape::npos;
        // A dynaset over one table is a keyset, as Jet's are: the statement yields rowids in
        // its order (often from an index alone), and a row's fields are read when it is shown.
        // ORDER BY 2 names a column of the select list, which the keyset statement lacks
        const bool ordinalOrder = pvdao::OrdersByOrdinal(toks, sh);
        if (oneTable && !ordinalOrder && nOpenType == dbOpenDynaset) {
            const std::string& jet = impl->jetText;
            const size_t fromPos = toks[sh.fromTok].pos;
            size_t fromEnd = jet.size();
            for (size_t k : {sh.whereTok, sh.groupTok, sh.havingTok, sh.orderTok})
                if (k != pvjet::SelectShape::npos && toks[k].pos > fromPos && toks[k].pos < fromEnd)
                    fromEnd = toks[k].pos;
            size_t selectEnd = 0;
            for (const pvjet::Token& t : toks)
                if (t.kind == pvjet::TokKind::Word) {
                    selectEnd = t.end;
                    break;
                }
            const std::string rowid = pvjet::QuoteName(sh.qualifier) + "._ROWID_";
            const pvdao::ReadPlan plan = pvdao::PlanKeyset(c, jet, toks, sh, rowid);
            impl->scanSql = impl->wholeSql = plan.scan;
            if (plan.scanLater) {
                impl->laterScan = jet;
                impl->laterRowid = rowid;
            }
            impl->reverseJet = plan.reverseJet;
            impl->countJet = plan.countJet;
            impl->tail = plan.tail;
            const pvjet::Translation one =
                pvjet::Translate("SELECT" + jet.substr(selectEnd, fromPos - selectEnd) + " " +
                                 jet.substr(fromPos, fromEnd - fromPos) + " WHERE " + rowid + " = ?");
            const pvjet::Translation all = pvjet::Translate(jet);
            const bool unordered = sh.whereTok == pvjet::SelectShape::npos && sh.orderTok == pvjet::SelectShape::npos;
            const pvjet::Translation ordered =
                unordered ? pvjet::Translate("SELECT " + rowid + "," + jet.substr(selectEnd, fromPos - selectEnd) +
                                             " " + jet.substr(fromPos, fromEnd - fromPos) + " ORDER BY " + rowid)
                          : pvjet::Translation{};
            const bool byRowid = unordered && ordered.error.empty();
            // The statement that reads rows has the whole statement's fields: it describes them.
            pvdao::Stmt ks, fs;
            if (plan.error.empty() && one.error.empty() && all.error.empty() &&
                sqlite3_prepare_v2(c.db, plan.forward.c_str(), -1, &ks.st, nullptr) == SQLITE_OK &&
                sqlite3_prepare_v2(c.db, (byRowid ? ordered.sql : one.sql).c_str(), -1, &fs.st, nullptr) == SQLITE_OK &&
                ks && fs) {
                const int first = byRowid ? 1 : 0;
                const int n = sqlite3_column_count(fs) - first;
                // A field of the table names it as stored, which spares a look in the schema.
                for (int i = 0; i < n && impl->table.empty(); ++i) {
                    const char* t = sqlite3_column_table_name(fs, first + i);
                    if (t && PvCompareNoCase(t, sh.table) == 0) impl->table = t;
                }
                if (impl->table.empty()) impl->table = pvdao::FindTable(c, sh.table);
                impl->keyset = impl->hasRowid = true;
                impl->live = std::move(ks);
                impl->ReadFields(fs, n, first);
                impl->rowSql = one.sql;
                impl->refreshable = !impl->table.empty();
                impl->updatable = impl->refreshable && !c.readOnly;
                impl->rowidOrder = byRowid && impl->refreshable;
                if (impl->rowidOrder)
                    impl->ordered = std::move(fs);
                else if (!byRowid)
                    impl->rowStmt = std::move(fs);
            }
        }
        pvdao::Stmt st;
        // A query over one table carries the rowid along: it is what bookmarks, Edit and
        // Delete find the row by.
        if (!impl->keyset && oneTable) {
            std::string withRowid = impl->jetText;
            withRowid.insert(toks[sh.fromTok].pos, ", " + pvjet::QuoteName(sh.qualifier) + "._ROWID_ ");
            const pvjet::Translation tr = pvjet::Translate(withRowid);
            if (tr.error.empty() && sqlite3_prepare_v2(c.db, tr.sql.c_str(), -1, &st.st, nullptr) == SQLITE_OK && st) {
                impl->hasRowid = true;
                impl->table = pvdao::FindTable(c, sh.table);
            } else {
                st.reset(nullptr);
            }
        }
        if (!st && !impl->keyset) {
            const pvdao::ReadPlan plan = pvdao::PlanRows(c, impl->jetText, toks, sh);
            impl->scanSql = impl->wholeSql = plan.scan;
            impl->reverseJet = plan.reverseJet;
            impl->countJet = plan.countJet;
            impl->tailJet = plan.tailJet;
            impl->order = plan.order;
            impl->tailOnly = plan.tailOnly;
            // Sorted whole already: a pass that settles the positions between the ends reads the same.
            if (plan.tailOnly) impl->wholeSql = plan.forward;
            if (!plan.error.empty())
                PvThrowDaoError(JET_ERR_SYNTAX,
                                "Syntax error (" + plan.error + ") in query expression '" + impl->jetText + "'.");
            if (!sh.isSelect && !plan.verb.empty() && plan.verb != "TRANSFORM" && plan.verb != "PARAMETERS")
                PvThrowDaoError(
                    3129, "Invalid SQL statement; expected 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT', or 'UPDATE'.");
            st.reset(c.Prepare(plan.forward, impl->jetText));
        }
        if (!impl->keyset) {
            impl->live = std::move(st);
            const int n = sqlite3_column_count(impl->live) - (impl->hasRowid ? 1 : 0);
            impl->ReadFields(impl->live, n);
            impl->refreshable = nOpenType == dbOpenDynaset && impl->hasRowid && !impl->table.empty();
            impl->updatable = impl->refreshable && !c.readOnly;
        }
        if (!impl->keyset && impl->hasRowid && !impl->table.empty()) {
            std::string sql = "SELECT ";
            for (size_t i = 0; i < impl->fields.size(); ++i) {
                if (i) sql += ", ";
                sql += impl->fromTable[i] ? pvjet::QuoteName(impl->fields[i].origin) : std::string("NULL");
            }
            if (impl->fields.empty()) sql += "NULL";
            sql += " FROM " + pvjet::QuoteName(impl->table) + " WHERE _ROWID_ = ?";
            pvdao::Stmt rs;
            if (sqlite3_prepare_v2(c.db, sql.c_str(), -1, &rs.st, nullptr) == SQLITE_OK) impl->rowStmt = std::move(rs);
            if (!impl->rowStmt.st) impl->refreshable = impl->updatable = false;
        }
    }
    m_nOpenType = nOpenType;
    c.Register(impl.get());
    m_pImpl = std::move(impl);
    m_pDatabase->PvAttach(this);
    try {
        m_pImpl->GoTo(0);
        m_pImpl->SettleTypes();
        if (m_nFields > 0) RunFieldExchange(CDaoFieldExchange::BindField);
        AfterMove();
    } catch (...) {
        Close();
        throw;
    }
}

void CDaoRecordset::Requery()
{
    if (!m_pImpl) NotOpen();
    const std::string base = m_pImpl->baseText;
    const bool isTable = m_pImpl->baseIsTable;
    const int type = m_nOpenType;
    const std::string index = m_pImpl->index;
    const bool hadLast = m_pImpl->hasLastModified;
    const int64_t last = m_pImpl->lastModified;
    const bool forwardOnly = m_pImpl->forwardOnly;
    m_pDatabase->PvDetach(this);
    m_pImpl.reset();
    OpenSQL(type, CString(base), isTable);
    m_pImpl->forwardOnly = forwardOnly;
    m_pImpl->hasLastModified = hadLast;
    m_pImpl->lastModified = last;
    if (!index.empty()) SetCurrentIndex(index.c_str());
}

CString CDaoRecordset::GetSQL() const { return m_pImpl ? CString(m_pImpl->jetText) : CString(); }

CString CDaoRecordset::GetName() const
{
    if (!m_pImpl) return CString();
    return CString(m_pImpl->tableMode || m_pImpl->baseIsTable ? m_pImpl->baseText : m_pImpl->jetText);
}

BOOL CDaoRecordset::CanUpdate() const { return m_pImpl && m_pImpl->updatable; }
BOOL CDaoRecordset::CanAppend() const { return CanUpdate(); }

// ---- navigation ----

// Asked twice for every cell a grid shows: on a record of a query there is nothing to settle.
BOOL CDaoRecordset::IsBOF() const
{
    if (!m_pImpl) NotOpen();
    const Impl& m = *m_pImpl;
    if (m.state == Impl::ON && !m.curDeleted && !m.floating && !m.tableMode) return FALSE;
    return m.state == Impl::BOF || m_pImpl->Empty();
}

BOOL CDaoRecordset::IsEOF() const
{
    if (!m_pImpl) NotOpen();
    const Impl& m = *m_pImpl;
    if (m.state == Impl::ON && !m.curDeleted && !m.floating && !m.tableMode) return FALSE;
    return m.state == Impl::AT_EOF || m_pImpl->Empty();
}

BOOL CDaoRecordset::IsDeleted() const
{
    if (!m_pImpl) NotOpen();
    Impl& m = *m_pImpl;
    m.SyncTable();
    if (m.curDeleted) return TRUE;
    if (m.state != Impl::ON) return FALSE;
    return m.LoadedAt(m.cur).deleted;
}

void CDaoRecordset::MoveFirst()
{
    if (!m_pImpl) NotOpen();
    if (m_pImpl->forwardOnly && m_pImpl->passed > 0) NotSupported();
    m_pImpl->floating = false;
    if (m_pImpl->Empty()) NoCurrentRecord();
    m_pImpl->GoTo(0);
    AfterMove();
}

void CDaoRecordset::MoveLast()
{
    if (!m_pImpl) NotOpen();
    Impl& m = *m_pImpl;
    m.floating = false;
    m.SyncTable();
    m.ReachEnd();
    if (m.rows.empty()) NoCurrentRecord();
    m.GoTo(long(m.rows.size()) - 1);
    AfterMove();
}

void CDaoRecordset::MoveNext()
{
    if (!m_pImpl) NotOpen();
    Impl& m = *m_pImpl;
    m.SyncTable();
    if (m.state == Impl::AT_EOF || m.Empty()) NoCurrentRecord();
    m.GoTo(m.state == Impl::BOF ? 0 : m.curDeleted ? m.cur : m.cur + 1);
    AfterMove();
}

void CDaoRecordset::MovePrev()
{
    if (!m_pImpl) NotOpen();
    Impl& m = *m_pImpl;
    if (m.forwardOnly) NotSupported();
    m.SyncTable();
    if (m.state == Impl::BOF || m.Empty()) NoCurrentRecord();
    if (m.state == Impl::AT_EOF) {
        m.ReachEnd();
        m.GoTo(long(m.rows.size()) - 1);
    } else {
        m.GoTo(m.cur - 1);
    }
    AfterMove();
}

void CDaoRecordset::Move(long lRows)
{
    if (!m_pImpl) NotOpen();
    Impl& m = *m_pImpl;
    if (m.forwardOnly && lRows < 0) NotSupported();
    m.SyncTable();
    // From BOF or EOF a move back into the records is allowed; further past them is not.
    if (m.Empty() || (m.state == Impl::BOF && lRows <= 0) || (m.state == Impl::AT_EOF && lRows >= 0)) NoCurrentRecord();
    if (lRows == 0 && m.curDeleted) RecordDeleted();
    long base = m.cur;
    if (m.state == Impl::BOF) base = -1;
    if (m.state == Impl::AT_EOF) {
        m.ReachEnd();
        base = long(m.rows.size());
    }
    long target = base + lRows;
    if (m.curDeleted && lRows > 0) --target;
    m.GoTo(target < 0 ? -1 : target);
    AfterMove();
}

void CDaoRecordset::PvTakeRecordCount(long nRecords)
{
    if (m_pImpl && nRecords >= 0) m_pImpl->knownCount = nRecords;
}

void CDaoRecordset::PvTakeRecordCount(const CDaoRecordCounter& counter)
{
    if (!m_pImpl || !counter.IsComplete()) return;
    PvTakeRecordCount(counter.GetCount());
    m_pImpl->countedTail = counter.m_pTail;
}

void CDaoRecordset::PvPrepareFullPass()
{
    if (m_pImpl) m_pImpl->ScanTheRest();
}

long CDaoRecordset::GetRecordCount()
{
    if (!m_pImpl) NotOpen();
    Impl& m = *m_pImpl;
    if (m.tableMode) {
        m.SyncTable();
        if (m.endSeen) return long(m.rows.size());
        pvdao::Stmt st(m.conn->Prepare("SELECT count(*) FROM " + pvjet::QuoteName(m.table), m.table));
        return sqlite3_step(st) == SQLITE_ROW ? long(sqlite3_column_int64(st, 0)) : 0;
    }
    return m.passed + m.maxAccessed + 1;
}

long CDaoRecordset::GetAbsolutePosition()
{
    if (!m_pImpl) NotOpen();
    m_pImpl->SyncTable();
    const Impl& m = *m_pImpl;
    return m.state == Impl::ON && !m.curDeleted && m.editMode != dbEditAdd ? m.passed + m.cur : -1;
}

void CDaoRecordset::SetAbsolutePosition(long lPosition)
{
    if (!m_pImpl) NotOpen();
    Impl& m = *m_pImpl;
    if (m.forwardOnly) NotSupported();
    m.floating = false;
    m.SyncTable();
    if (lPosition < 0 || !m.Ensure(lPosition))
        PvThrowDaoError(JET_ERR_INVALID_ARGUMENT,
                        "Invalid argument: there is no record at position " + std::to_string(lPosition) + ".");
    m.GoTo(lPosition);
    AfterMove();
}

// ---- bookmarks: the row's rowid where it has one, else its position ----

COleVariant CDaoRecordset::GetBookmark()
{
    if (!m_pImpl) NotOpen();
    Impl& m = *m_pImpl;
    if (m.rowidOrder && !m.endSeen && !m.floating && m.state == Impl::ON && !m.curDeleted &&
        size_t(m.cur) >= m.placed) {
        // Not placed yet: the position serves, tied to this opening of the recordset, so
        // walking a block of records never reads their table pages.
        BYTE data[17];
        data[0] = 'L';
        const int64_t pos = m.cur;
        std::memcpy(data + 1, &pos, 8);
        std::memcpy(data + 9, &m.openSerial, 8);
        return COleVariant(data, sizeof data);
    }
    const Row& r = m.Current();
    BYTE data[9];
    data[0] = m.hasRowid ? 'R' : 'P';
    const int64_t v = m.hasRowid ? r.rowid : int64_t(m.cur);
    std::memcpy(data + 1, &v, 8);
    return COleVariant(data, sizeof data);
}

void CDaoRecordset::SetBookmark(COleVariant varBookmark)
{
    if (!m_pImpl) NotOpen();
    Impl& m = *m_pImpl;
    if (m.forwardOnly) NotSupported();
    std::vector<BYTE> data;
    const bool bytes = varBookmark.GetByteArray(data);
    const bool byPlace = bytes && m.rowidOrder && data.size() == 17 && data[0] == 'L';
    if (!byPlace && (!bytes || data.size() != 9 || data[0] != (m.hasRowid ? 'R' : 'P')))
        PvThrowDaoError(JET_ERR_BAD_BOOKMARK, "Not a valid bookmark.");
    int64_t v = 0;
    std::memcpy(&v, data.data() + 1, 8);
    m.floating = false;
    m.SyncTable();
    long i = -1;
    if (byPlace) {
        uint64_t serial = 0;
        std::memcpy(&serial, data.data() + 9, 8);
        if (serial != m.openSerial || v < 0 || v > 0x7fffffff)
            PvThrowDaoError(JET_ERR_BAD_BOOKMARK, "Not a valid bookmark.");
        for (const long e : m.erased) {
            if (v == e) PvThrowDaoError(JET_ERR_BAD_BOOKMARK, "Not a valid bookmark.");  // as a deleted row's rowid
            if (v > e) --v;
        }
        if (m.Ensure(long(v))) i = long(v);
    } else if (m.hasRowid)
        i = m.FindRowid(v);
    else if (v >= 0 && v <= 0x7fffffff && m.Ensure(long(v)))
        i = long(v);
    if (i < 0) PvThrowDaoError(JET_ERR_BAD_BOOKMARK, "Not a valid bookmark.");
    Row& r = m.RowAt(i);
    m.EnsureRow(r);
    if (r.deleted) RecordDeleted();
    m.GoTo(i);
    AfterMove();
}

COleVariant CDaoRecordset::GetLastModifiedBookmark()
{
    if (!m_pImpl) NotOpen();
    if (!m_pImpl->hasLastModified) NoCurrentRecord();
    BYTE data[9];
    data[0] = 'R';
    std::memcpy(data + 1, &m_pImpl->lastModified, 8);
    return COleVariant(data, sizeof data);
}

// ---- Find: the criteria run as an SQLite expression, the row's fields bound as parameters ----

namespace {

const char* const kExprWords[] = {"AND",  "OR",    "NOT",     "LIKE",   "BETWEEN", "IN",     "IS",   "NULL",
                                  "TRUE", "FALSE", "MOD",     "ESCAPE", "GLOB",    "CASE",   "WHEN", "THEN",
                                  "ELSE", "END",   "COLLATE", "CAST",   "AS",      "NOCASE", "XOR",  "EQV"};

bool IsExprWord(const std::string& w)
{
    const std::string u = pvjet::UpperWord(w);
    for (const char* k : kExprWords)
        if (u == k) return true;
    return false;
}

}  // namespace

// which: 0 first, 1 next, 2 last, 3 previous
BOOL CDaoRecordset::FindWith(LPCTSTR lpszFilter, int which)
{
    if (!m_pImpl) NotOpen();
    Impl& m = *m_pImpl;
    if (m.forwardOnly) NotSupported();
    m.SyncTable();
    const std::string criteria = lpszFilter ? lpszFilter : "";
    std::vector<pvjet::Token> toks;
    std::string why;
    if (!pvjet::Tokenize(criteria, toks, &why) || criteria.find_first_not_of(' ') == std::string::npos)
        PvThrowDaoError(JET_ERR_SYNTAX, "Syntax error (missing operator) in query expression '" + criteria + "'.");
    // Field names become parameters ?N (N = field number + 1).
    std::string jet;
    std::string onTable;  // the same criteria over the table's own columns
    bool tableOnly = m.refreshable && (m.keyset || m.tableMode);
    std::vector<int> used;
    for (size_t k = 0; k < toks.size(); ++k) {
        const pvjet::Token& t = toks[k];
        auto next = [&](size_t from) {
            size_t j = from;
            while (j < toks.size() && toks[j].kind == pvjet::TokKind::Space) ++j;
            return j;
        };
        const bool nameTok =
            t.kind == pvjet::TokKind::Bracket || (t.kind == pvjet::TokKind::Word && !IsExprWord(t.text));
        if (!nameTok) {
            const std::string text = t.kind == pvjet::TokKind::String ? pvjet::QuoteString(t.text)
                                     : t.kind == pvjet::TokKind::Date ? "#" + t.text + "#"
                                                                      : t.text;
            jet += text;
            onTable += text;
            continue;
        }
        const size_t j = next(k + 1);
        if (t.kind == pvjet::TokKind::Word && j < toks.size() && toks[j].kind == pvjet::TokKind::Punct &&
            toks[j].text == "(") {
            jet += t.text;  // a function
            onTable += t.text;
            continue;
        }
        std::string name = t.text;
        size_t last = k;
        if (j < toks.size() && toks[j].kind == pvjet::TokKind::Punct && toks[j].text == ".") {
            const size_t j2 = next(j + 1);
            if (j2 < toks.size() &&
                (toks[j2].kind == pvjet::TokKind::Bracket || toks[j2].kind == pvjet::TokKind::Word)) {
                name += "." + toks[j2].text;
                last = j2;
            }
        }
        const int f = m.FieldIndex(name);
        if (f < 0)
            PvThrowDaoError(JET_ERR_UNKNOWN_FIELD, "The database engine does not recognize '" + name +
                                                       "' as a valid field name or expression.");
        // Text compares without regard to case whichever way the row is reached: a bound
        // value has no collation of its own.
        jet += " ?" + std::to_string(f + 1) + " COLLATE NOCASE ";
        if (m.fromTable[size_t(f)])
            onTable += " " + pvjet::QuoteName(m.table) + "." + pvjet::QuoteName(m.fields[size_t(f)].origin) +
                       " COLLATE NOCASE ";
        else
            tableOnly = false;
        if (std::find(used.begin(), used.end(), f) == used.end()) used.push_back(f);
        k = last;
    }
    const pvjet::Translation tr = pvjet::Translate(jet);
    if (!tr.error.empty())
        PvThrowDaoError(JET_ERR_SYNTAX, "Syntax error (" + tr.error + ") in query expression '" + criteria + "'.");
    pvdao::Stmt st;
    const std::string sql = "SELECT (" + tr.sql + ")";
    if (sqlite3_prepare_v2(m.conn->db, sql.c_str(), -1, &st.st, nullptr) != SQLITE_OK || !st)
        PvThrowDaoError(JET_ERR_SYNTAX, "Syntax error (missing operator) in query expression '" + criteria + "'.");

    long i = 0;
    int dir = 1;
    switch (which) {
    case 0: i = 0; break;
    case 1: i = m.state == Impl::BOF ? 0 : m.state == Impl::AT_EOF ? -1 : m.curDeleted ? m.cur : m.cur + 1; break;
    case 2:
        m.DrainLive();
        i = long(m.rows.size()) - 1;
        dir = -1;
        break;
    default:
        dir = -1;
        if (m.state == Impl::AT_EOF) {
            m.DrainLive();
            i = long(m.rows.size()) - 1;
        } else {
            i = m.state == Impl::BOF ? -1 : m.cur - 1;
        }
        break;
    }
    if (which == 1 && m.state == Impl::AT_EOF) return FALSE;

    // Rows that are read one by one (keysets, tables): let the engine find the matching
    // rowids in one pass, then walk the order without reading the rows themselves.
    if (tableOnly) {
        const pvjet::Translation ttr = pvjet::Translate(onTable);
        pvdao::Stmt query;
        const std::string qsql = "SELECT _ROWID_ FROM " + pvjet::QuoteName(m.table) + " WHERE (" + ttr.sql + ")";
        if (ttr.error.empty() && sqlite3_prepare_v2(m.conn->db, qsql.c_str(), -1, &query.st, nullptr) == SQLITE_OK &&
            query) {
            std::unordered_map<int64_t, bool> hits;
            int rc;
            while ((rc = sqlite3_step(query)) == SQLITE_ROW) hits[sqlite3_column_int64(query, 0)] = true;
            if (rc != SQLITE_DONE) m.conn->Fail(rc, criteria);
            m.SyncTable();
            for (; !hits.empty() && i >= 0 && m.Ensure(i); i += dir) {
                if (hits.count(m.RowAt(i).rowid) == 0) continue;
                m.GoTo(i);
                AfterMove();
                return TRUE;
            }
            return FALSE;
        }
    }
    for (; i >= 0 && m.Ensure(i); i += dir) {
        Row& r = m.LoadedAt(i);
        if (r.deleted) continue;
        for (int f : used) r.Get(size_t(f)).Bind(st, f + 1);
        const int rc = sqlite3_step(st);
        const bool hit =
            rc == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL && sqlite3_column_double(st, 0) != 0;
        sqlite3_reset(st);
        if (rc != SQLITE_ROW) m.conn->Fail(rc, criteria);
        if (hit) {
            m.GoTo(i);
            AfterMove();
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CDaoRecordset::FindFirst(LPCTSTR lpszFilter) { return FindWith(lpszFilter, 0); }
BOOL CDaoRecordset::FindNext(LPCTSTR lpszFilter) { return FindWith(lpszFilter, 1); }
BOOL CDaoRecordset::FindLast(LPCTSTR lpszFilter) { return FindWith(lpszFilter, 2); }
BOOL CDaoRecordset::FindPrev(LPCTSTR lpszFilter) { return FindWith(lpszFilter, 3); }

// ---- indexes ----

void CDaoRecordset::SetCurrentIndex(LPCTSTR lpszIndex)
{
    if (!m_pImpl) NotOpen();
    Impl& m = *m_pImpl;
    if (!m.tableMode) PvThrowDaoError(JET_ERR_NOT_SUPPORTED, "Operation is not supported for this type of object.");
    const std::string name = StripBrackets(lpszIndex ? lpszIndex : "");
    if (name.empty()) {
        m.index.clear();
        m.indexCols.clear();
    } else {
        bool found = false;
        for (const pvdao::IndexDesc& d : pvdao::ListIndexes(*m.conn, m.table)) {
            if (PvCompareNoCase(d.name, name) == 0) {
                m.index = d.name;
                m.indexCols = d.cols;
                found = true;
                break;
            }
        }
        if (!found) PvThrowDaoError(JET_ERR_NOT_AN_INDEX, "'" + name + "' is not an index in this table.");
    }
    m.StartKeyset();
    m.GoTo(0);
    AfterMove();
}

CString CDaoRecordset::GetCurrentIndex()
{
    if (!m_pImpl) NotOpen();
    return CString(m_pImpl->index);
}

BOOL CDaoRecordset::Seek(LPCTSTR lpszComparison, COleVariant* pKey1, COleVariant* pKey2, COleVariant* pKey3)
{
    const COleVariant* keys[3] = {pKey1, pKey2, pKey3};
    int n = 0;
    while (n < 3 && keys[n]) ++n;
    return SeekKeys(lpszComparison, keys, n);
}

BOOL CDaoRecordset::Seek(LPCTSTR lpszComparison, COleVariant* pKeyArray, WORD nKeys)
{
    std::vector<const COleVariant*> keys;
    for (WORD i = 0; i < nKeys; ++i) keys.push_back(pKeyArray + i);
    return SeekKeys(lpszComparison, keys.data(), int(keys.size()));
}

BOOL CDaoRecordset::SeekKeys(LPCTSTR lpszComparison, const COleVariant* const* keys, int nKeys)
{
    if (!m_pImpl) NotOpen();
    Impl& m = *m_pImpl;
    if (!m.tableMode) PvThrowDaoError(JET_ERR_NOT_SUPPORTED, "Operation is not supported for this type of object.");
    if (m.indexCols.empty()) PvThrowDaoError(JET_ERR_NO_CURRENT_INDEX, "Operation invalid without a current index.");
    const std::string cmp = lpszComparison ? lpszComparison : "";
    if (cmp != "=" && cmp != ">" && cmp != ">=" && cmp != "<" && cmp != "<=")
        PvThrowDaoError(JET_ERR_INVALID_ARGUMENT, "Invalid argument: comparison '" + cmp + "'.");
    if (nKeys < 1 || nKeys > int(m.indexCols.size()))
        PvThrowDaoError(JET_ERR_INVALID_ARGUMENT,
                        "Invalid argument: " + std::to_string(nKeys) + " keys for index '" + m.index + "'.");
    std::vector<DbValue> vals;
    for (int k = 0; k < nKeys; ++k) {
        const int f = m.FieldIndex(m.indexCols[size_t(k)].first);
        FieldMeta meta;
        if (f >= 0) meta = m.fields[size_t(f)];
        vals.push_back(FromVariant(*keys[k], meta));
    }
    const bool up = cmp[0] == '>' || cmp == "=";
    auto col = [&](int k) { return pvjet::QuoteName(m.indexCols[size_t(k)].first); };
    auto param = [](int k) { return "?" + std::to_string(k + 1); };
    std::string where;
    if (cmp == "=") {
        for (int k = 0; k < nKeys; ++k) where += (k ? " AND " : "") + col(k) + " = " + param(k);
    } else {
        // lexicographic over the key columns, each in its own direction
        for (int j = 0; j < nKeys; ++j) {
            std::string term;
            for (int k = 0; k < j; ++k) term += col(k) + " = " + param(k) + " AND ";
            const bool desc = m.indexCols[size_t(j)].second;
            term += col(j) + ((cmp[0] == '>') != desc ? " > " : " < ") + param(j);
            where += (j ? " OR (" : "(") + term + ")";
        }
        if (cmp.size() == 2) {
            std::string eq;
            for (int k = 0; k < nKeys; ++k) eq += (k ? " AND " : "") + col(k) + " = " + param(k);
            where += " OR (" + eq + ")";
        }
    }
    std::string order;
    for (const auto& c : m.indexCols) order += pvjet::QuoteName(c.first) + ((c.second != !up) ? " DESC, " : ", ");
    order += up ? "_ROWID_" : "_ROWID_ DESC";
    const std::string sql =
        "SELECT _ROWID_ FROM " + pvjet::QuoteName(m.table) + " WHERE " + where + " ORDER BY " + order + " LIMIT 1";
    pvdao::Stmt st(m.conn->Prepare(sql, sql));
    for (int k = 0; k < nKeys; ++k) vals[size_t(k)].Bind(st, k + 1);
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_DONE) return FALSE;
    if (rc != SQLITE_ROW) m.conn->Fail(rc, sql);
    const int64_t id = sqlite3_column_int64(st, 0);
    // Found through the index alone: its place in the order is learnt only when asked for.
    m.floatRow = Row();
    m.floatRow.rowid = id;
    m.EnsureRow(m.floatRow);
    if (m.floatRow.deleted) return FALSE;
    m.floating = true;
    m.state = Impl::ON;
    m.curDeleted = false;
    AfterMove();
    return TRUE;
}

// ---- fields ----

short CDaoRecordset::GetFieldCount()
{
    if (!m_pImpl) NotOpen();
    return short(m_pImpl->fields.size());
}

void CDaoRecordset::GetFieldInfo(LPCTSTR lpszName, CDaoFieldInfo& info, DWORD dwInfoOptions)
{
    if (!m_pImpl) NotOpen();
    GetFieldInfo(m_pImpl->RequireField(lpszName ? lpszName : ""), info, dwInfoOptions);
}

void CDaoRecordset::GetFieldInfo(int nIndex, CDaoFieldInfo& info, DWORD dwInfoOptions)
{
    if (!m_pImpl) NotOpen();
    Impl& m = *m_pImpl;
    m.RequireIndex(nIndex);
    const FieldMeta& f = m.fields[size_t(nIndex)];
    info = CDaoFieldInfo();
    info.m_strName = f.name.c_str();
    info.m_nType = f.type;
    info.m_lSize = f.size;
    const bool variable = f.type == dbText || f.type == dbMemo || f.type == dbLongBinary;
    info.m_lAttributes = (variable ? dbVariableField : dbFixedField) |
                         (m.updatable && m.fromTable[size_t(nIndex)] ? dbUpdatableField : 0);
    info.m_nOrdinalPosition = short(nIndex);
    info.m_strSourceField = f.origin.c_str();
    info.m_strSourceTable = f.table.c_str();
    if ((dwInfoOptions & AFX_DAO_SECONDARY_INFO) && !f.table.empty() && !f.origin.empty()) {
        for (const pvdao::ColumnDesc& c : pvdao::ListColumns(*m.conn, f.table)) {
            if (PvCompareNoCase(c.name, f.origin) != 0) continue;
            info.m_bRequired = c.notNull;
            std::string d = c.dflt;
            // Jet writes text defaults in double quotes
            if (d.size() >= 2 && d.front() == '\'' && d.back() == '\'') {
                std::string inner;
                for (size_t k = 1; k + 1 < d.size(); ++k) {
                    inner += d[k];
                    if (d[k] == '\'' && d[k + 1] == '\'') ++k;
                }
                d = "\"" + inner + "\"";
            }
            info.m_strDefaultValue = d.c_str();
            if (c.pk == 1 && PvUpperCase(c.decl) == "INTEGER") info.m_lAttributes |= dbAutoIncrField;
        }
    }
}

COleVariant CDaoRecordset::GetFieldValue(LPCTSTR lpszName)
{
    if (!m_pImpl) NotOpen();
    return GetFieldValue(m_pImpl->RequireField(lpszName ? lpszName : ""));
}

COleVariant CDaoRecordset::GetFieldValue(int nIndex)
{
    if (!m_pImpl) NotOpen();
    Impl& m = *m_pImpl;
    m.RequireIndex(nIndex);
    const short type = m.fields[size_t(nIndex)].type;
    if (m.editMode != dbEditNone) return ToVariant(m.buf[size_t(nIndex)], type);
    const Row& r = m.Current();
    std::string_view text;
    const size_t offset = m.OffsetOf(r, size_t(nIndex));
    if (IsTextType(type) && r.TextAt(offset, text)) {
        // Text goes to the variant in one copy: a screen of cells asks for hundreds.
        COleVariant v;
        v.bstrVal = SysAllocStringLen(text.data(), UINT(text.size()));
        if (v.bstrVal) v.vt = VT_BSTR;
        return v;
    }
    return ToVariant(r.ValueAt(offset), type);
}

BOOL CDaoRecordset::PvGetFieldText(int nIndex, CString& strText)
{
    if (!m_pImpl) NotOpen();
    Impl& m = *m_pImpl;
    m.RequireIndex(nIndex);
    if (m.editMode != dbEditNone || !IsTextType(m.fields[size_t(nIndex)].type)) return FALSE;
    const Row& r = m.Current();
    std::string_view text;
    if (!r.TextAt(m.OffsetOf(r, size_t(nIndex)), text)) return FALSE;
    strText.SetString(text.data(), int(text.size()));
    return TRUE;
}

BOOL CDaoRecordset::PvIsFieldEmpty(int nIndex)
{
    if (!m_pImpl) NotOpen();
    Impl& m = *m_pImpl;
    m.RequireIndex(nIndex);
    if (m.editMode != dbEditNone) return FALSE;
    const Row& r = m.Current();
    return r.EmptyAt(m.OffsetOf(r, size_t(nIndex)));
}

void CDaoRecordset::GetFieldValue(LPCTSTR lpszName, COleVariant& varValue) { varValue = GetFieldValue(lpszName); }
void CDaoRecordset::GetFieldValue(int nIndex, COleVariant& varValue) { varValue = GetFieldValue(nIndex); }

void CDaoRecordset::SetFieldValue(LPCTSTR lpszName, const COleVariant& varValue)
{
    if (!m_pImpl) NotOpen();
    SetFieldValue(m_pImpl->RequireField(lpszName ? lpszName : ""), varValue);
}

void CDaoRecordset::SetFieldValue(int nIndex, const COleVariant& varValue)
{
    if (!m_pImpl) NotOpen();
    Impl& m = *m_pImpl;
    m.RequireIndex(nIndex);
    if (m.editMode == dbEditNone)
        PvThrowDaoError(JET_ERR_UPDATE_WITHOUT_EDIT, "Update or CancelUpdate without AddNew or Edit.");
    if (!m.fromTable[size_t(nIndex)])
        PvThrowDaoError(3164, "Field cannot be updated: '" + m.fields[size_t(nIndex)].name + "'.");
    m.buf[size_t(nIndex)] = FromVariant(varValue, m.fields[size_t(nIndex)]);
    m.dirty[size_t(nIndex)] = true;
}

void CDaoRecordset::SetFieldValue(LPCTSTR lpszName, LPCTSTR lpszValue)
{
    SetFieldValue(lpszName, COleVariant(lpszValue));
}
void CDaoRecordset::SetFieldValue(int nIndex, LPCTSTR lpszValue) { SetFieldValue(nIndex, COleVariant(lpszValue)); }

void CDaoRecordset::SetFieldValueNull(int nIndex) { SetFieldValue(nIndex, NullVariant()); }
void CDaoRecordset::SetFieldValueNull(LPCTSTR lpszName) { SetFieldValue(lpszName, NullVariant()); }

// ---- changes ----

short CDaoRecordset::GetEditMode() const { return m_pImpl ? short(m_pImpl->editMode) : short(dbEditNone); }

void CDaoRecordset::AddNew()
{
    if (!m_pImpl) NotOpen();
    Impl& m = *m_pImpl;
    if (!m.updatable) PvThrowDaoError(JET_ERR_READ_ONLY, kJetReadOnlyText);
    m.buf.assign(m.fields.size(), DbValue());
    m.dirty.assign(m.fields.size(), false);
    m.editMode = dbEditAdd;
    RunFieldExchange(CDaoFieldExchange::MarkForAddNew);
}

void CDaoRecordset::Edit()
{
    if (!m_pImpl) NotOpen();
    Impl& m = *m_pImpl;
    if (!m.updatable) PvThrowDaoError(JET_ERR_READ_ONLY, kJetReadOnlyText);
    m.editMode = dbEditNone;
    m.SyncTable();  // Update finds the record by its place
    const Row& r = m.Current();
    m.buf = r.All(m.fields.size());
    m.dirty.assign(m.fields.size(), false);
    m.editMode = dbEditInProgress;
    RunFieldExchange(CDaoFieldExchange::MarkForEdit);
}

void CDaoRecordset::CancelUpdate()
{
    if (!m_pImpl) NotOpen();
    if (m_pImpl->editMode == dbEditNone) return;
    m_pImpl->editMode = dbEditNone;
    m_pImpl->buf.clear();
    m_pImpl->dirty.clear();
    AfterMove();
}

void CDaoRecordset::Update()
{
    if (!m_pImpl) NotOpen();
    Impl& m = *m_pImpl;
    if (m.editMode == dbEditNone)
        PvThrowDaoError(JET_ERR_UPDATE_WITHOUT_EDIT, "Update or CancelUpdate without AddNew or Edit.");
    RunFieldExchange(CDaoFieldExchange::StoreField);
    pvdao::Connection& c = *m.conn;
    const std::string tq = pvjet::QuoteName(m.table);
    std::vector<size_t> cols;
    for (size_t i = 0; i < m.fields.size(); ++i)
        if (m.dirty[i]) cols.push_back(i);
    int64_t id = 0;
    if (m.editMode == dbEditInProgress) {
        if (m.state != Impl::ON || m.curDeleted) RecordDeleted();
        id = m.RowAt(m.cur).rowid;
        if (!cols.empty()) {
            std::string sql = "UPDATE " + tq + " SET ";
            for (size_t k = 0; k < cols.size(); ++k)
                sql += (k ? ", " : "") + pvjet::QuoteName(m.fields[cols[k]].origin) + " = ?";
            sql += " WHERE _ROWID_ = ?";
            c.BeforeWrite();
            sqlite3_stmt* st = c.Cached(sql, sql);
            for (size_t k = 0; k < cols.size(); ++k) m.buf[cols[k]].Bind(st, int(k + 1));
            sqlite3_bind_int64(st, int(cols.size() + 1), id);
            const int rc = sqlite3_step(st);
            sqlite3_reset(st);
            c.AfterWrite();
            if (rc != SQLITE_DONE) c.Fail(rc, "UPDATE " + m.table);
            if (sqlite3_changes(c.db) == 0) {
                c.RowMissing();
                RecordDeleted();
            }
        }
    } else {
        std::string sql = "INSERT INTO " + tq;
        if (cols.empty()) {
            sql += " DEFAULT VALUES";
        } else {
            std::string names, params;
            for (size_t k = 0; k < cols.size(); ++k) {
                names += (k ? ", " : "") + pvjet::QuoteName(m.fields[cols[k]].origin);
                params += k ? ", ?" : "?";
            }
            sql += " (" + names + ") VALUES (" + params + ")";
        }
        c.BeforeWrite();
        sqlite3_stmt* st = c.Cached(sql, sql);
        for (size_t k = 0; k < cols.size(); ++k) m.buf[cols[k]].Bind(st, int(k + 1));
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        c.AfterWrite();
        if (rc != SQLITE_DONE) c.Fail(rc, "INSERT INTO " + m.table);
        id = sqlite3_last_insert_rowid(c.db);
        if (!m.tableMode) {
            // Added records join the end of a dynaset, as Jet's do.
            const bool allSeen = m.maxAccessed == long(m.rows.size()) - 1;
            Row r;
            r.rowid = id;
            m.rows.push_back(std::move(r));
            m.EnsureRow(m.rows.back());
            if (allSeen) m.maxAccessed = long(m.rows.size()) - 1;
            if (m.state == Impl::AT_EOF) m.cur = long(m.rows.size());
        }
    }
    m.hasLastModified = true;
    m.lastModified = id;
    m.editMode = dbEditNone;
    m.buf.clear();
    m.dirty.clear();
    if (m.state == Impl::ON && !m.curDeleted && !m.tableMode) m.EnsureRow(m.RowAt(m.cur));
    AfterMove();
}

void CDaoRecordset::Delete()
{
    if (!m_pImpl) NotOpen();
    Impl& m = *m_pImpl;
    if (!m.updatable) PvThrowDaoError(JET_ERR_READ_ONLY, kJetReadOnlyText);
    m.SyncTable();  // the records after this one move up into its place
    const Row& r = m.Current();
    const int64_t id = r.rowid;
    pvdao::Connection& c = *m.conn;
    const std::string sql = "DELETE FROM " + pvjet::QuoteName(m.table) + " WHERE _ROWID_ = ?";
    c.BeforeWrite();
    sqlite3_stmt* st = c.Cached(sql, sql);
    sqlite3_bind_int64(st, 1, id);
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    c.AfterWrite();
    if (rc != SQLITE_DONE) c.Fail(rc, "DELETE FROM " + m.table);
    m.SyncTable();  // a table recordset rereads its order (this row is gone from it)
    if (m.tableMode) {
        // SyncTable did not find the row again: the rows after it moved up by one.
        m.cur = std::min(m.cur, long(m.rows.size()));
    } else {
        m.rows.EraseAt(size_t(m.cur));
        if (m.gapped && size_t(m.cur) < m.gapBegin) {
            --m.gapBegin;
            --m.gapEnd;
        }
        m.ForgetRowIndex();
        if (m.rowidOrder) m.erased.push_back(m.cur);
        if (m.maxAccessed >= m.cur) --m.maxAccessed;
    }
    m.state = Impl::ON;
    m.curDeleted = true;
    m.editMode = dbEditNone;
}

// ---- field exchange ----

void CDaoRecordset::RunFieldExchange(UINT nOperation)
{
    if (m_nFields <= 0 || !m_pImpl) return;
    if (nOperation != CDaoFieldExchange::BindField && m_pImpl->bindings.empty()) return;
    CDaoFieldExchange fx(nOperation, this);
    DoFieldExchange(&fx);
}

void CDaoRecordset::AfterMove()
{
    if (!m_pImpl || m_pImpl->bindings.empty()) return;
    Impl& m = *m_pImpl;
    if (m.state != Impl::ON || m.curDeleted) return;
    Row& r = m.floating ? m.floatRow : m.LoadedAt(m.cur);
    if (m.floating) m.EnsureRow(r);
    if (r.deleted) return;
    RunFieldExchange(CDaoFieldExchange::Fixup);
}

namespace {

DbValue MemberValue(int kind, void* pv)
{
    switch (kind) {
    case kText: return Text(static_cast<CString*>(pv)->str());
    case kLong32: return Int(*static_cast<LONG*>(pv));
    case kLong64: return Int(*static_cast<long*>(pv));
    case kShort: return Int(*static_cast<short*>(pv));
    case kBool: return Int(*static_cast<BOOL*>(pv) ? -1 : 0);
    case kByte: return Int(*static_cast<BYTE*>(pv));
    case kSingle: return Real(*static_cast<float*>(pv));
    case kDouble: return Real(*static_cast<double*>(pv));
    case kCurrency: {
        const COleCurrency& c = *static_cast<COleCurrency*>(pv);
        return c.GetStatus() == COleCurrency::valid ? Real(double(c.m_cur.int64) / 10000.0) : DbValue();
    }
    case kDate: {
        const COleDateTime& d = *static_cast<COleDateTime*>(pv);
        return d.GetStatus() == COleDateTime::valid ? Real(d.m_dt) : DbValue();
    }
    case kBinary: {
        CByteArray& a = *static_cast<CByteArray*>(pv);
        const BYTE* p = a.GetData();
        return Text(p ? std::string(reinterpret_cast<const char*>(p), size_t(a.GetSize())) : std::string(),
                    SQLITE_BLOB);
    }
    default: return DbValue();
    }
}

void SetMember(int kind, void* pv, const DbValue& v)
{
    switch (kind) {
    case kText: *static_cast<CString*>(pv) = CString(AsText(v)); break;
    case kLong32: *static_cast<LONG*>(pv) = LONG(AsInt(v)); break;
    case kLong64: *static_cast<long*>(pv) = long(AsInt(v)); break;
    case kShort: *static_cast<short*>(pv) = short(AsInt(v)); break;
    case kBool: *static_cast<BOOL*>(pv) = Truthy(v) ? TRUE : FALSE; break;
    case kByte: *static_cast<BYTE*>(pv) = BYTE(AsInt(v)); break;
    case kSingle: *static_cast<float*>(pv) = float(AsReal(v)); break;
    case kDouble: *static_cast<double*>(pv) = AsReal(v); break;
    case kCurrency: {
        COleCurrency& c = *static_cast<COleCurrency*>(pv);
        CY cy;
        cy.int64 = (int64_t)std::llround(AsReal(v) * 10000.0);
        c = cy;
        if (v.IsNull()) c.SetStatus(COleCurrency::null);
        break;
    }
    case kDate: {
        COleDateTime& d = *static_cast<COleDateTime*>(pv);
        d = COleDateTime(AsReal(v));
        if (v.IsNull()) d.SetStatus(COleDateTime::null);
        break;
    }
    case kBinary: {
        CByteArray& a = *static_cast<CByteArray*>(pv);
        const std::string s = v.kind == SQLITE_BLOB || v.kind == SQLITE_TEXT ? v.s : std::string();
        a.SetSize(static_cast<decltype(a.GetSize())>(s.size()));
        if (!s.empty()) std::memcpy(a.GetData(), s.data(), s.size());
        break;
    }
    default: break;
    }
}

}  // namespace

void CDaoRecordset::PvExchange(CDaoFieldExchange* pFX, LPCTSTR lpszName, int kind, void* pv)
{
    if (!m_pImpl || pFX->m_nFieldType != CDaoFieldExchange::outputColumn) return;
    Impl& m = *m_pImpl;
    if (pFX->m_nOperation == CDaoFieldExchange::BindField) {
        const int f = m.RequireField(lpszName ? lpszName : "");
        m.bindings.push_back({f, kind, pv, DbValue()});
        return;
    }
    const size_t k = size_t(pFX->m_nField++);
    if (k >= m.bindings.size()) return;
    Impl::Binding& b = m.bindings[k];
    b.pv = pv;
    switch (pFX->m_nOperation) {
    case CDaoFieldExchange::Fixup:
        SetMember(kind, pv, (m.floating ? m.floatRow : m.RowAt(m.cur)).Get(size_t(b.field)));
        break;
    case CDaoFieldExchange::MarkForAddNew:
        SetMember(kind, pv, DbValue());
        b.saved = MemberValue(kind, pv);
        break;
    case CDaoFieldExchange::MarkForEdit: b.saved = MemberValue(kind, pv); break;
    case CDaoFieldExchange::StoreField: {
        // A new record takes every bound member; an edited one those that changed.
        const DbValue now = MemberValue(kind, pv);
        if (m.editMode == dbEditAdd || !(now == b.saved)) {
            const FieldMeta& meta = m.fields[size_t(b.field)];
            if (kind == kText && meta.type == dbText && meta.size > 0 && pvdao::CharCount(now.s) > size_t(meta.size))
                PvThrowDaoError(JET_ERR_FIELD_TOO_SMALL,
                                "The field is too small to accept the amount of data you attempted to "
                                "add.  Try inserting or pasting less data. (field '" +
                                    meta.name + "')");
            m.buf[size_t(b.field)] = now;
            m.dirty[size_t(b.field)] = true;
        }
        break;
    }
    case CDaoFieldExchange::SetFieldNull: SetMember(kind, pv, DbValue()); break;
    default: break;
    }
}

void DFX_Text(CDaoFieldExchange* pFX, LPCTSTR lpszName, CString& value, int nPreAllocSize, DWORD dwBindOptions)
{
    (void)dwBindOptions;
    if (pFX->m_nOperation == CDaoFieldExchange::BindField && nPreAllocSize > 0) value.Preallocate(nPreAllocSize);
    pFX->m_prs->PvExchange(pFX, lpszName, kText, &value);
}
void DFX_Long(CDaoFieldExchange* pFX, LPCTSTR lpszName, long& value, DWORD)
{
    pFX->m_prs->PvExchange(pFX, lpszName, kLong64, &value);
}
void DFX_Long(CDaoFieldExchange* pFX, LPCTSTR lpszName, LONG& value, DWORD)
{
    pFX->m_prs->PvExchange(pFX, lpszName, kLong32, &value);
}
void DFX_Short(CDaoFieldExchange* pFX, LPCTSTR lpszName, short& value, DWORD)
{
    pFX->m_prs->PvExchange(pFX, lpszName, kShort, &value);
}
void DFX_Bool(CDaoFieldExchange* pFX, LPCTSTR lpszName, BOOL& value, DWORD)
{
    pFX->m_prs->PvExchange(pFX, lpszName, kBool, &value);
}
void DFX_Byte(CDaoFieldExchange* pFX, LPCTSTR lpszName, BYTE& value, DWORD)
{
    pFX->m_prs->PvExchange(pFX, lpszName, kByte, &value);
}
void DFX_Single(CDaoFieldExchange* pFX, LPCTSTR lpszName, float& value, DWORD)
{
    pFX->m_prs->PvExchange(pFX, lpszName, kSingle, &value);
}
void DFX_Double(CDaoFieldExchange* pFX, LPCTSTR lpszName, double& value, DWORD)
{
    pFX->m_prs->PvExchange(pFX, lpszName, kDouble, &value);
}
void DFX_Currency(CDaoFieldExchange* pFX, LPCTSTR lpszName, COleCurrency& value, DWORD)
{
    pFX->m_prs->PvExchange(pFX, lpszName, kCurrency, &value);
}
void DFX_DateTime(CDaoFieldExchange* pFX, LPCTSTR lpszName, COleDateTime& value, DWORD)
{
    pFX->m_prs->PvExchange(pFX, lpszName, kDate, &value);
}
void DFX_Binary(CDaoFieldExchange* pFX, LPCTSTR lpszName, CByteArray& value, int, DWORD)
{
    pFX->m_prs->PvExchange(pFX, lpszName, kBinary, &value);
}

// ---- CDaoRecordCounter ----

struct CDaoRecordCounter::Impl : pvdao::LiveCursor {
    CDaoRecordCounter* owner = nullptr;
    pvdao::Connection* conn = nullptr;
    pvdao::Stmt st;
    std::string jetText;
    // A join's count reads each record's order values (`st` is then the keyed count) and keeps
    // the last PlanLimits::kTailKept records met, each value a pair (0 for a null, else 1; the number), which
    // orders a null first as the engine does. A value of another type gives the keeping up.
    bool keyed = false;
    pvdao::OrderValues order;
    std::vector<std::vector<int64_t>> kept;  // a heap: its first record the earliest in the order
    // A count on the conditions' entries (CountPlan::entries): the statement read now, and for
    // each rowid how many of the conditions before it met the row (rowids past the table's last
    // rowid when planned, or below 1, in `markedElsewhere`).
    std::vector<pvdao::Stmt> entries;
    size_t stage = 0;
    long entriesRead = 0;
    std::vector<uint8_t> marks;
    std::unordered_map<int64_t, uint8_t> markedElsewhere;
    uint8_t& Mark(int64_t rowid)
    {
        if (rowid >= 1 && rowid < int64_t(marks.size())) return marks[size_t(rowid)];
        return markedElsewhere[rowid];
    }
    // One entry of the condition read now: a row every condition before it met is marked as met
    // by this one too; on the last, it is a record. True for a record.
    bool Meet(int64_t rowid)
    {
        uint8_t& mark = Mark(rowid);
        if (mark != stage) return false;
        if (stage + 1 == entries.size()) return true;
        mark = uint8_t(stage + 1);
        return false;
    }

    // Whether a comes after b in the statement's order.
    bool Later(const std::vector<int64_t>& a, const std::vector<int64_t>& b) const
    {
        for (size_t i = 0; i < order.descending.size(); ++i) {
            const auto x = std::make_pair(a[2 * i], a[2 * i + 1]), y = std::make_pair(b[2 * i], b[2 * i + 1]);
            if (x != y) return (x > y) != order.descending[i];
        }
        return false;
    }
    std::vector<int64_t> met;  // the record the count stands on
    void Keep()
    {
        const int n = int(order.terms.size());
        met.resize(size_t(2 * n));
        for (int i = 0; i < n; ++i) {
            const int type = sqlite3_column_type(st, i);
            if (type != SQLITE_INTEGER && type != SQLITE_NULL) {
                keyed = false;
                std::vector<std::vector<int64_t>>().swap(kept);
                return;
            }
            met[size_t(2 * i)] = type == SQLITE_INTEGER;
            met[size_t(2 * i + 1)] = type == SQLITE_INTEGER ? sqlite3_column_int64(st, i) : 0;
        }
        auto later = [this](const std::vector<int64_t>& a, const std::vector<int64_t>& b) { return Later(a, b); };
        if (kept.size() < pvdao::PlanLimits::kTailKept) {
            kept.push_back(met);
            std::push_heap(kept.begin(), kept.end(), later);
        } else if (Later(met, kept.front())) {
            std::pop_heap(kept.begin(), kept.end(), later);
            kept.back() = met;
            std::push_heap(kept.begin(), kept.end(), later);
        }
    }
    // The records kept, the last first, for the recordset; none where a value is null.
    std::shared_ptr<const pvdao::CountedTail> Tail() const
    {
        if (!keyed) return nullptr;
        auto tail = std::make_shared<pvdao::CountedTail>();
        tail->statement = jetText;
        tail->order = order;
        tail->generation = conn->generation;
        tail->dataVersion = DataVersion(*conn);
        std::vector<std::vector<int64_t>> sorted = kept;
        std::sort(sorted.begin(), sorted.end(),
                  [this](const std::vector<int64_t>& a, const std::vector<int64_t>& b) { return Later(a, b); });
        for (const std::vector<int64_t>& r : sorted) {
            std::vector<int64_t> values;
            for (size_t i = 0; i < r.size(); i += 2) {
                if (!r[i]) return nullptr;
                values.push_back(r[i + 1]);
            }
            tail->records.push_back(std::move(values));
        }
        return tail;
    }

    ~Impl() override
    {
        if (conn) conn->Unregister(this);
    }
    // A change is about to be made: the count is of the records as they were.
    void DrainLive() override
    {
        // Finishing ends this object: nothing of it is touched after.
        CDaoRecordCounter* counter = owner;
        try {
            counter->Finish();
        } catch (const CDaoException&) {
            counter->Abandon();
        }
    }
};

CDaoRecordCounter::CDaoRecordCounter() = default;

CDaoRecordCounter::~CDaoRecordCounter() { Abandon(); }

void CDaoRecordCounter::Start(CDaoDatabase* pDatabase, const CString& strStatement)
{
    Abandon();
    if (!pDatabase)
        PvThrowDaoError(JET_ERR_OBJECT_CLOSED, "Object invalid or no longer set: the database is not open.");
    pvdao::Connection& c = pDatabase->PvRequireOpen();
    const std::string jet = strStatement.str();
    const pvdao::CountPlan plan = pvdao::PlanCount(&c, jet);
    if (!plan.error.empty())
        PvThrowDaoError(JET_ERR_SYNTAX, "Syntax error (" + plan.error + ") in query expression '" + jet + "'.");
    // Counted by the read's plan: nothing is left to read. A join keeps no last records so.
    if (plan.known >= 0 && plan.keyed.empty()) {
        m_nCount = long(plan.known);
        m_bComplete = TRUE;
        return;
    }
    auto impl = std::make_unique<Impl>();
    impl->owner = this;
    impl->jetText = jet;
    if (!plan.entries.empty() && plan.entries.size() < 255) {
        std::vector<pvdao::Stmt> entries(plan.entries.size());
        bool prepared = true;
        for (size_t k = 0; k < entries.size() && prepared; ++k)
            prepared = sqlite3_prepare_v2(c.db, plan.entries[k].c_str(), -1, &entries[k].st, nullptr) == SQLITE_OK &&
                       entries[k];
        if (prepared) {
            impl->entries = std::move(entries);
            impl->marks.assign(size_t(plan.lastRowid) + 1, 0);
        }
    }
    // The flat form may not prepare where the whole statement does (a WHERE that names a
    // column of the select list): the wrapped one then counts.
    if (impl->entries.empty() && !plan.flat.empty() &&
        sqlite3_prepare_v2(c.db, plan.flat.c_str(), -1, &impl->st.st, nullptr) != SQLITE_OK)
        impl->st.reset(nullptr);
    // Keeping the order's values must not change how the count reads: the plans must agree.
    pvdao::Stmt keyed;
    if (impl->st && !plan.keyed.empty() &&
        sqlite3_prepare_v2(c.db, plan.keyed.c_str(), -1, &keyed.st, nullptr) == SQLITE_OK && keyed &&
        QueryPlanOf(c, plan.keyed) == QueryPlanOf(c, plan.flat)) {
        impl->st = std::move(keyed);
        impl->keyed = true;
        impl->order = plan.order;
    }
    if (impl->entries.empty() && !impl->st) impl->st.reset(c.Prepare(plan.wrapped, jet));
    impl->conn = &c;
    c.Register(impl.get());
    m_pImpl = std::move(impl);
    m_pDatabase = pDatabase;
    pDatabase->PvAttach(this);
}

BOOL CDaoRecordCounter::Step(long nRecords)
{
    if (m_bComplete) return TRUE;
    if (!m_pImpl) return FALSE;
    Impl& impl = *m_pImpl;
    for (long n = 0; n < nRecords; ++n) {
        const bool onEntries = !impl.entries.empty();
        sqlite3_stmt* st = onEntries ? impl.entries[impl.stage].st : impl.st.st;
        const int rc = pvdao::GuardedStep(st, onEntries ? impl.entriesRead : m_nCount);
        if (rc == SQLITE_ROW && onEntries) {
            ++impl.entriesRead;
            if (impl.Meet(sqlite3_column_int64(st, 0))) ++m_nCount;
            continue;
        }
        if (rc == SQLITE_ROW) {
            ++m_nCount;
            if (impl.keyed) impl.Keep();
            continue;
        }
        if (rc == SQLITE_DONE && onEntries && impl.stage + 1 < impl.entries.size()) {
            ++impl.stage;
            impl.entriesRead = 0;
            continue;
        }
        if (rc == SQLITE_DONE) {
            const long nCount = m_nCount;
            std::shared_ptr<const pvdao::CountedTail> tail = m_pImpl->Tail();
            Abandon();
            m_nCount = nCount;
            m_pTail = std::move(tail);
            m_bComplete = TRUE;
            return TRUE;
        }
        pvdao::Connection* conn = m_pImpl->conn;
        const std::string jet = m_pImpl->jetText;
        Abandon();
        conn->Fail(rc, jet);
    }
    return FALSE;
}

BOOL CDaoRecordCounter::Finish()
{
    while (m_pImpl && !m_bComplete) Step(4096);
    return m_bComplete;
}

void CDaoRecordCounter::Abandon()
{
    if (m_pDatabase) m_pDatabase->PvDetach(this);
    m_pDatabase = nullptr;
    m_pImpl.reset();
    m_nCount = 0;
    m_bComplete = FALSE;
    m_pTail.reset();
}

BOOL CDaoRecordCounter::IsRunning() const { return m_pImpl != nullptr; }
