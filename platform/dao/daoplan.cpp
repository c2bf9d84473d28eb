#include "platform/dao/daoplan.h"

#include "platform/base/textcase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

namespace pvdao {

namespace {

// A join that is an inner join in effect is written as one: the engine then chooses where to
// start, which it never does for an outer join. A range of one value is written as the value.
pvjet::Translation Translated(const std::string& jet)
{
    return pvjet::Translate(pvjet::OneValueRangesAsEqualities(pvjet::StrengthenLeftJoins(jet)));
}

// The two statements that give a keyset's rowids in the order of a SELECT over one table.
// The rowid ends the order, so that ties come in the same order from both; it follows the last
// column's direction, which keeps an index that gives the order usable. `scan` sorts by the
// same terms, each behind a unary +, which keeps its collation but no index: the engine reads
// the table in its own order and sorts it whole. It is empty where the SELECT has no order.
// `reverse` gives the same rowids last first (each term's direction turned), so that the end of a
// large result is reached without reading what comes before it.
struct KeysetOrder {
    std::string keys, scan, reverse;
};

// A term of an ORDER BY list with its direction turned.
std::string Reversed(const std::string& term)
{
    std::vector<pvjet::Token> toks;
    pvjet::Tokenize(term, toks);
    size_t last = toks.size();
    while (last > 0 && toks[last - 1].kind == pvjet::TokKind::Space) --last;
    if (last > 0 && pvjet::IsWord(toks[last - 1], "DESC")) return term.substr(0, toks[last - 1].pos);
    if (last > 0 && pvjet::IsWord(toks[last - 1], "ASC")) return term.substr(0, toks[last - 1].pos) + "DESC";
    return term + " DESC";
}

// The terms of a SELECT's ORDER BY at depth 0, and the token after its last (a closing semicolon
// is left out). No terms where it has no ORDER BY.
std::vector<std::string> OrderTerms(const std::string& jet, const std::vector<pvjet::Token>& toks,
                                    const pvjet::SelectShape& sh, size_t& last)
{
    std::vector<std::string> terms;
    last = toks.size();
    if (sh.orderTok == pvjet::SelectShape::npos) return terms;
    while (last > sh.orderTok && (toks[last - 1].kind == pvjet::TokKind::Space ||
                                  (toks[last - 1].kind == pvjet::TokKind::Punct && toks[last - 1].text == ";")))
        --last;
    size_t k = sh.orderTok + 1;
    while (k < last && (toks[k].kind == pvjet::TokKind::Space || pvjet::IsWord(toks[k], "BY"))) ++k;
    int depth = 0;
    size_t start = k;
    for (; k <= last; ++k) {
        if (k == last || (depth == 0 && toks[k].kind == pvjet::TokKind::Punct && toks[k].text == ",")) {
            if (start < k) terms.push_back(jet.substr(toks[start].pos, toks[k - 1].end - toks[start].pos));
            start = k + 1;
            while (start < last && toks[start].kind == pvjet::TokKind::Space) ++start;
            continue;
        }
        if (toks[k].kind == pvjet::TokKind::Punct && toks[k].text == "(") ++depth;
        if (toks[k].kind == pvjet::TokKind::Punct && toks[k].text == ")") --depth;
    }
    return terms;
}

// Each term in turn, the direction of each turned: the same order read from its end.
std::string ReversedList(const std::vector<std::string>& terms)
{
    std::string list;
    for (size_t t = 0; t < terms.size(); ++t) list += (t ? ", " : "") + Reversed(terms[t]);
    return list;
}

KeysetOrder OrderKeyset(const std::string& jet, const std::vector<pvjet::Token>& toks, const pvjet::SelectShape& sh,
                        const std::string& rowid)
{
    const size_t fromPos = toks[sh.fromTok].pos;
    KeysetOrder order{"SELECT " + rowid + " " + jet.substr(fromPos), {}, {}};
    size_t last = 0;
    const std::vector<std::string> terms = OrderTerms(jet, toks, sh, last);
    if (terms.empty()) return order;
    const bool lastDescending = pvjet::IsWord(toks[last - 1], "DESC");
    const std::string tie = ", " + rowid + (lastDescending ? " DESC" : "");
    const std::string head = "SELECT " + rowid + " " + jet.substr(fromPos, toks[sh.orderTok].pos - fromPos);
    order.keys = "SELECT " + rowid + " " + jet.substr(fromPos, toks[last - 1].end - fromPos) + tie;
    order.scan = head + "ORDER BY ";
    for (size_t t = 0; t < terms.size(); ++t) order.scan += (t ? ", +" : "+") + terms[t];
    order.scan += tie;
    order.reverse = head + "ORDER BY " + ReversedList(terms) + ", " + rowid + (lastDescending ? "" : " DESC");
    return order;
}

// A SELECT whose order is whole (no two rows alike in it) read from its end.
std::string ReadBackwards(const std::string& jet)
{
    std::vector<pvjet::Token> toks;
    if (!pvjet::Tokenize(jet, toks)) return {};
    const pvjet::SelectShape sh = pvjet::AnalyzeSelect(toks);
    size_t last = 0;
    const std::vector<std::string> terms = OrderTerms(jet, toks, sh, last);
    if (terms.empty()) return {};
    return jet.substr(0, toks[sh.orderTok].pos) + "ORDER BY " + ReversedList(terms);
}

// The values a join ordered whole by the place of each table's row (WithRowidTies, `tables` of
// them) is ordered by; empty for another statement.
OrderValues ValuesOf(const std::string& ordered, size_t tables)
{
    std::vector<pvjet::Token> toks;
    if (tables < 2 || !pvjet::Tokenize(ordered, toks)) return {};
    const pvjet::SelectShape sh = pvjet::AnalyzeSelect(toks);
    size_t last = 0;
    const std::vector<std::string> terms = OrderTerms(ordered, toks, sh, last);
    if (terms.size() <= tables) return {};
    OrderValues values;
    for (const std::string& term : terms) {
        std::vector<pvjet::Token> t;
        if (!pvjet::Tokenize(term, t)) return {};
        size_t end = t.size();
        while (end > 0 && t[end - 1].kind == pvjet::TokKind::Space) --end;
        const bool desc = end > 0 && pvjet::IsWord(t[end - 1], "DESC");
        if (end > 0 && (desc || pvjet::IsWord(t[end - 1], "ASC"))) --end;
        while (end > 0 && t[end - 1].kind == pvjet::TokKind::Space) --end;
        if (end == 0) return {};
        values.terms.push_back(term.substr(0, t[end - 1].end));
        values.descending.push_back(desc);
    }
    values.firstRowid = terms.size() - tables;
    return values;
}

// The rows a SELECT's conditions keep together, as KeptTogetherOf lists them.
struct KeptTogether {
    std::string list;  // the rowids, in order, written as a list; empty for none
    int64_t members = 0;
};

// What the planner asked of the file, kept while the file is unchanged: a search asks the same
// things while it plans its read, the probe of its size and its count, and the next search most
// of them again. Each lookup costs a statement; each size check reads up to thousands of index
// entries.
struct PlanMemo {
    int64_t dataVersion = -1, schemaVersion = -1, changes = -1;
    uint64_t generation = 0;
    std::unordered_map<std::string, std::vector<IndexDesc>> indexes;  // by table
    std::unordered_map<std::string, std::string> tables;              // by the name a statement uses
    std::unordered_map<std::string, int64_t> answers;                 // by the question asked
    std::unordered_map<std::string, KeptTogether> kept;               // RowidsKeptTogether's, by conditions
    // CountUpTo's, by the rows counted: the count, and the bound it was counted to. A count under
    // its bound answers every bound; one that reached it answers the bounds up to it.
    std::unordered_map<std::string, std::pair<int64_t, int64_t>> counted;
    // Searches differ: past this many answers the memo starts again rather than grow. A question
    // longer than the search dialog builds (a statement listing thousands of values) is not kept.
    static constexpr size_t kMostAnswers = 512;
    static constexpr size_t kLongestQuestion = 16384;
    static constexpr size_t kMostKeptLists = 8;
};

int64_t PragmaValue(Connection& c, const char* pragma)
{
    Stmt st;
    if (sqlite3_prepare_v2(c.db, pragma, -1, &st.st, nullptr) != SQLITE_OK || !st || sqlite3_step(st) != SQLITE_ROW)
        return -1;
    return sqlite3_column_int64(st, 0);
}

// The connection's memo, emptied first when the file changed since it was filled: through this
// connection (its changes, its schema) or through another one (the file's data version). Called
// once as each plan starts; the helpers below use what it returned.
PlanMemo& FreshMemo(Connection& c)
{
    auto* memo = static_cast<PlanMemo*>(c.planMemo.get());
    if (!memo) {
        auto made = std::make_shared<PlanMemo>();
        memo = made.get();
        c.planMemo = std::move(made);
    }
    const int64_t data = PragmaValue(c, "PRAGMA data_version"), schema = PragmaValue(c, "PRAGMA schema_version");
    const int64_t changes = sqlite3_total_changes(c.db);
    if (data != memo->dataVersion || schema != memo->schemaVersion || changes != memo->changes ||
        c.generation != memo->generation || data < 0 || schema < 0 || memo->answers.size() > PlanMemo::kMostAnswers ||
        memo->counted.size() > PlanMemo::kMostAnswers || memo->kept.size() > PlanMemo::kMostKeptLists) {
        *memo = PlanMemo{};
        memo->dataVersion = data;
        memo->schemaVersion = schema;
        memo->changes = changes;
        memo->generation = c.generation;
    }
    return *memo;
}

PlanMemo& Memo(Connection& c)
{
    if (!c.planMemo) return FreshMemo(c);
    return *static_cast<PlanMemo*>(c.planMemo.get());
}

// The table a statement names, as the file spells it; empty for none.
std::string TableNamed(Connection& c, const std::string& name)
{
    PlanMemo& memo = Memo(c);
    const auto it = memo.tables.find(name);
    if (it != memo.tables.end()) return it->second;
    return memo.tables[name] = FindTable(c, name);
}

// The index whose first column is the column, on the table; empty when there is none.
std::string IndexLedBy(Connection& c, const std::string& table, const std::string& column)
{
    PlanMemo& memo = Memo(c);
    auto it = memo.indexes.find(table);
    if (it == memo.indexes.end()) it = memo.indexes.emplace(table, ListIndexes(c, table)).first;
    for (const IndexDesc& d : it->second)
        if (!d.primary && !d.cols.empty() && PvCompareNoCase(d.cols.front().first, column) == 0) return d.physical;
    return {};
}

// The answer to a question asked of the file before, or that of `ask`, kept.
template <typename Ask> int64_t Answer(Connection& c, std::string question, Ask ask)
{
    if (question.size() > PlanMemo::kLongestQuestion) return ask();
    PlanMemo& memo = Memo(c);
    const auto it = memo.answers.find(question);
    if (it != memo.answers.end()) return it->second;
    const int64_t answer = ask();
    memo.answers.emplace(std::move(question), answer);
    return answer;
}

// Rows in the table as its last rowid tells them: a look at one page, where a count reads them all.
int64_t TableRows(Connection& c, const std::string& table)
{
    if (table.empty()) return 0;
    return Answer(c, "rows\n" + table, [&]() -> int64_t {
        Stmt top;
        const std::string sql = "SELECT max(_ROWID_) FROM " + pvjet::QuoteName(table);
        if (sqlite3_prepare_v2(c.db, sql.c_str(), -1, &top.st, nullptr) != SQLITE_OK || !top ||
            sqlite3_step(top) != SQLITE_ROW)
            return 0;
        return sqlite3_column_int64(top, 0);
    });
}

// Whether a SELECT gives more than `offset` rows; it reads no further than that.
bool HasRowAt(Connection& c, const std::string& jetSelect, int64_t offset)
{
    return Answer(c, "row at " + std::to_string(offset) + "\n" + jetSelect, [&]() -> int64_t {
               const pvjet::Translation probe = Translated(jetSelect + " LIMIT 1 OFFSET " + std::to_string(offset));
               Stmt st;
               if (!probe.error.empty() ||
                   sqlite3_prepare_v2(c.db, probe.sql.c_str(), -1, &st.st, nullptr) != SQLITE_OK || !st)
                   return 0;
               return sqlite3_step(st) == SQLITE_ROW;
           }) != 0;
}

// How many rows a SELECT gives, counted no further than `most`. What it selects does not change
// how many rows it gives: a plain list of rowids and of ones are the same question.
int64_t CountUpTo(Connection& c, const std::string& jetSelect, int64_t most)
{
    const auto count = [&]() -> int64_t {
        const pvjet::Translation tr =
            Translated("SELECT count(*) FROM (" + jetSelect + " LIMIT " + std::to_string(most) + ")");
        Stmt st;
        if (!tr.error.empty() || sqlite3_prepare_v2(c.db, tr.sql.c_str(), -1, &st.st, nullptr) != SQLITE_OK || !st ||
            sqlite3_step(st) != SQLITE_ROW)
            return most;
        return sqlite3_column_int64(st, 0);
    };
    if (jetSelect.size() > PlanMemo::kLongestQuestion) return count();
    std::string rows = jetSelect;
    static const std::string rowids = "SELECT _ROWID_ FROM ";
    if (rows.compare(0, rowids.size(), rowids) == 0) rows.replace(0, rowids.size(), "SELECT 1 FROM ");
    PlanMemo& memo = Memo(c);
    const auto known = memo.counted.find(rows);
    if (known != memo.counted.end()) {
        const auto [n, bound] = known->second;
        if (n < bound) return std::min(n, most);
        if (most <= bound) return most;
    }
    const int64_t n = count();
    memo.counted[rows] = {n, most};
    return n;
}

// Whether the engine takes a statement, translated.
bool Prepares(Connection& c, const std::string& jet)
{
    return Answer(c, "prepares\n" + jet, [&]() -> int64_t {
               const pvjet::Translation tr = Translated(jet);
               Stmt st;
               return tr.error.empty() && sqlite3_prepare_v2(c.db, tr.sql.c_str(), -1, &st.st, nullptr) == SQLITE_OK &&
                      st;
           }) != 0;
}

// A condition written so that the engine cannot read the table by its index.
std::string OffItsIndex(const std::string& jet, size_t begin, size_t end)
{
    return "+(" + jet.substr(begin, end - begin) + ")";
}

// The conditions of a SELECT of one table, where it has two or more and every conjunct of its
// WHERE clause is one of them; empty else.
std::vector<pvjet::ColumnCondition> OneTableConditions(const std::string& jet)
{
    std::vector<pvjet::Token> toks;
    if (!pvjet::Tokenize(jet, toks) || !pvjet::AnalyzeSelect(toks).singleTable) return {};
    std::vector<pvjet::ColumnCondition> conds = pvjet::FirstTableConditions(jet);
    if (conds.size() < 2 || conds.size() != pvjet::WhereConjuncts(jet)) return {};
    return conds;
}

// How many of `n` rows spread evenly over a table's rowids (`rows`, its last) are there, and how
// many of those every one of the conditions keeps. Samples of PlanLimits::kSampledRows and four
// times as many share no row.
struct Sampled {
    int64_t present = 0, kept = 0;
    // Whether enough of the rows are there to judge by.
    bool Tells() const { return present >= PlanLimits::kSampledRows / 4; }
};
Sampled SampleKept(Connection& c, const std::vector<pvjet::ColumnCondition>& conds, const std::string& jet,
                   int64_t rows, int64_t n = PlanLimits::kSampledRows)
{
    if (conds.empty() || rows < n) return {};
    std::string rowids;
    for (int64_t i = 0; i < n; ++i) rowids += (i ? "," : "") + std::to_string(1 + (2 * i + 1) * rows / (2 * n));
    // The + keeps the engine on the rowids, off the conditions' indexes.
    const pvjet::ColumnCondition& first = conds.front();
    const std::string sample =
        "SELECT 1 FROM " + first.item + " WHERE " + pvjet::QuoteName(first.name) + "._ROWID_ IN (" + rowids + ")";
    Sampled s;
    s.present = CountUpTo(c, sample, n + 1);
    std::string kept = sample;
    for (const pvjet::ColumnCondition& cond : conds) kept += " AND " + OffItsIndex(jet, cond.begin, cond.end);
    s.kept = CountUpTo(c, kept, n + 1);
    return s;
}

// The share of a table's rows (of `rows`, its last rowid) that a condition on it keeps, judged
// from the sampled rows; below 0 where too few of them are there to judge by.
double SampledShare(Connection& c, const pvjet::ColumnCondition& cond, const std::string& jet, int64_t rows)
{
    const Sampled s = SampleKept(c, {cond}, jet, rows);
    if (!s.Tells()) return -1;
    return double(s.kept) / double(s.present);
}

// The least and the most share of a table's rows the sampled rows allow, each two standard errors
// from what they show.
double SampledLeast(const Sampled& s)
{
    return std::max(0.0, double(s.kept) - 2 * std::sqrt(double(s.kept))) / double(s.present);
}
double SampledMost(const Sampled& s)
{
    return std::min(1.0, (double(s.kept) + 2 * std::sqrt(double(s.kept)) + 1) / double(s.present));
}

// Whether counting this many index entries costs more than reading the sampled rows.
bool SamplingPays(int64_t entries) { return entries > PlanLimits::kSampledRows * PlanLimits::kCountedPerSampledRow; }

// The sampled rows of the conditions; where `open` says they leave the question open on a large
// table, four times as many rows more (a few ms), where reading the records to settle it would
// cost a row for each.
template <typename Open>
Sampled SampleSettling(Connection& c, const std::vector<pvjet::ColumnCondition>& conds, const std::string& jet,
                       int64_t rows, const Open& open)
{
    Sampled s = SampleKept(c, conds, jet, rows);
    if (!s.Tells() || !open(s) || rows < 4 * PlanLimits::kSampledRows * PlanLimits::kCountedPerSampledRow) return s;
    const Sampled more = SampleKept(c, conds, jet, rows, 4 * PlanLimits::kSampledRows);
    s.present += more.present;
    s.kept += more.kept;
    return s;
}

// Whether the sampled rows show a SELECT's conditions on its one table keeping, together, more
// than `least` records beyond doubt (their least share). Read instead, the records up to `least`
// cost a row each, at random in the file (57 ms of a first search at a million people, for a
// class of the students; 150 ms for first names from "J" among them).
bool SampleShowsMany(Connection& c, const std::string& jet, int64_t rows, int64_t least)
{
    const std::vector<pvjet::ColumnCondition> conds = OneTableConditions(jet);
    if (conds.empty()) return false;
    const Sampled s = SampleSettling(c, conds, jet, rows, [&](const Sampled& first) {
        return SampledLeast(first) * double(rows) < double(least) && SampledMost(first) * double(rows) >= double(least);
    });
    return s.Tells() && SampledLeast(s) * double(rows) >= double(least);
}

// The index to read an ordered, conditioned SELECT through so that its first rows come at once:
// the index of its first sort column, on the FROM clause's first table. The engine left to itself
// starts from the condition's index and sorts every record the condition finds before giving the
// first, which for a search that finds most of the directory costs as much as the whole table.
// Only a result that is a large share of the table is read through the order's index: for a
// small one that would walk much of the index to fill a screen. An empty index for none; the
// rows of the table beside it.
struct OrderWalk {
    std::string index;
    int64_t rows = 0;
    std::string together;  // the first table's rowids the joined tables' conditions leave together
};
// What WithConditionSets found of a read that starts from one of the first table's conditions:
// the records that one keeps (counted no further than the bound the others' ranges are counted
// to), whether every condition keeps that bound or more, and whether a condition is tested on
// rows. `range` stays -1 where the read starts from no condition it chose.
struct ReadStart {
    int64_t range = -1;
    bool allMany = false;
    bool rowsRead = false;
};
// How a statement given sets is read: walking the order's index a block at a time; whole before
// its first record comes (a sort, a probe); or counted in idle steps.
enum class SetRead { Walk, Whole, Counted };
std::string WithConditionSets(Connection& c, const std::string& jet, SetRead read, bool* everyOne = nullptr,
                              int64_t* fewestMembers = nullptr, ReadStart* start = nullptr);

// A condition's rows found on its index alone: `what` (a column list) of the first table's rows
// that meet it.
std::string OnItsIndex(const char* what, const pvjet::ColumnCondition& cond, const std::string& index,
                       const std::string& jet)
{
    return std::string("SELECT ") + what + " FROM " + cond.item + " INDEXED BY " + pvjet::QuoteName(index) + " WHERE " +
           jet.substr(cond.begin, cond.end - cond.begin);
}

// A SELECT's FROM and WHERE clauses, its order left out; empty where it has no FROM or no order.
std::string BeforeOrder(const std::string& jet)
{
    std::vector<pvjet::Token> toks;
    if (!pvjet::Tokenize(jet, toks)) return {};
    const pvjet::SelectShape sh = pvjet::AnalyzeSelect(toks);
    if (sh.fromTok == pvjet::SelectShape::npos || sh.orderTok == pvjet::SelectShape::npos) return {};
    const size_t fromPos = toks[sh.fromTok].pos;
    return jet.substr(fromPos, toks[sh.orderTok].pos - fromPos);
}

// The records of a result that is a large share of a table of `rows` (OrderIndexHint's judge).
int64_t LargeShare(int64_t rows) { return std::max(rows / PlanLimits::kLargeShare, PlanLimits::kFewRecords); }

// How far each condition's own index is counted to judge whether a result keeps `least` records:
// two conditions each counted to it can show them with room to spare.
int64_t JudgedCap(int64_t rows, int64_t least)
{
    return std::min(
        rows, std::max({least, rows / PlanLimits::kJudgedShare, int64_t(2 * std::sqrt(double(least) * double(rows)))}));
}

// The records a SELECT's conditions keep, judged from each one's own index: each condition's
// records counted no further than `cap` (on a large table, the first table's conditions' share
// together from the sampled rows instead), the conditions taken as independent. A joined table's condition counts
// that table's rows, each a record where the join meets one row of the first table (as it does on
// that table's key).
struct KeptEstimate {
    bool known = false;   // every condition of the SELECT was judged
    int64_t fewest = 0;   // the fewest records one condition keeps, up to `cap`
    double records = 0;   // their shares of the table's rows multiplied, times its rows
    bool capped = false;  // a count stopped (at `cap`; at `least` for one condition): `records` is a lower bound
    // Where a share came from the sampled rows, `records` takes it at its least and `upper` at its
    // most, each two standard errors out; elsewhere the two are the same.
    double upper = 0;
};
KeptEstimate EstimateKept(Connection& c, const std::string& jet, const std::string& table, int64_t rows, int64_t least,
                          int64_t cap)
{
    const std::vector<pvjet::ColumnCondition> conds = pvjet::FirstTableConditions(jet);
    const std::vector<pvjet::JoinedRows> joined = pvjet::FindJoinedRows(jet);
    size_t judged = conds.size();
    for (const pvjet::JoinedRows& j : joined) judged += j.conjuncts;
    if (judged == 0 || judged != pvjet::WhereConjuncts(jet)) return {};
    std::vector<std::string> counts;
    for (const pvjet::ColumnCondition& cond : conds) {
        const std::string index = IndexLedBy(c, table, cond.column);
        if (index.empty()) return {};
        counts.push_back(OnItsIndex("1", cond, index, jet));
    }
    for (const pvjet::JoinedRows& j : joined) counts.push_back(j.Probe());
    for (const std::string& count : counts)
        if (!Prepares(c, count)) return {};
    KeptEstimate kept;
    kept.known = true;
    kept.fewest = cap;
    // Each condition first to `least`: one that keeps fewer settles it at the cost of a few pages.
    for (const std::string& count : counts) {
        kept.fewest = std::min(kept.fewest, CountUpTo(c, count, least));
        if (kept.fewest < least) return kept;
    }
    // One condition that keeps `least` settles the question it is asked for; counting on to the
    // cap would read ten times the entries (7 ms of a first search at a million people).
    if (counts.size() == 1) {
        kept.records = double(kept.fewest);
        kept.capped = true;
        return kept;
    }
    kept.records = kept.upper = double(rows);
    const auto times = [&](double lower, double upper) {
        kept.records *= lower;
        kept.upper *= upper;
    };
    for (size_t k = conds.size(); k < counts.size(); ++k) {
        const int64_t n = CountUpTo(c, counts[k], cap);
        kept.capped = kept.capped || n >= cap;
        times(double(n) / double(rows), double(n) / double(rows));
    }
    // The first table's conditions take their share together from the sampled rows, where counting
    // each would cost more: a count to the cap reads entries in proportion to the table (16 ms for
    // a section at a million people), and the sample sees how they go together. Where it leaves
    // the question open, four times as many rows more follow, before the records are read.
    if (!conds.empty() && SamplingPays(cap)) {
        const Sampled s = SampleSettling(c, conds, jet, rows, [&](const Sampled& first) {
            return kept.records * SampledLeast(first) < double(least) &&
                   (kept.capped || kept.upper * SampledMost(first) * PlanLimits::kJudgedMargin >= double(least));
        });
        if (s.Tells()) {
            times(SampledLeast(s), SampledMost(s));
            return kept;
        }
    }
    for (size_t k = 0; k < conds.size(); ++k) {
        const int64_t n = CountUpTo(c, counts[k], cap);
        kept.capped = kept.capped || n >= cap;
        times(double(n) / double(rows), double(n) / double(rows));
    }
    return kept;
}

// Whether one of a SELECT's conditions on its first table keeps fewer than `least` records alone,
// counted on its index: together they keep no more. Read instead, the records of two conditions
// cost a row of the table for each record of the first one's range (73 ms of a first search at a
// million people, for one that keeps 12,000).
bool SomeConditionKeepsFewer(Connection& c, const std::string& jet, const std::string& table, int64_t least)
{
    const std::vector<pvjet::ColumnCondition> conds = pvjet::FirstTableConditions(jet);
    if (conds.size() < 2) return false;
    for (const pvjet::ColumnCondition& cond : conds) {
        const std::string index = IndexLedBy(c, table, cond.column);
        if (index.empty()) continue;
        const std::string count = OnItsIndex("1", cond, index, jet);
        if (Prepares(c, count) && CountUpTo(c, count, least) < least) return true;
    }
    return false;
}

// Whether a SELECT with conditions on a joined table gives `least` records or more. Found by
// reading them (`found`, its conditions as sets), that costs a row of the first table for each
// record where it has conditions too, or a lookup in each joined table's index for each, on pages
// the first screen seldom needs (160 ms at a million people, 22 ms at 100,000); it is judged from
// the conditions' own indexes instead where they settle it.
template <typename Found>
bool LargeResult(Connection& c, const std::string& jet, const Found& found, const std::string& table, int64_t rows,
                 int64_t least)
{
    if (pvjet::FindJoinedRows(jet).empty()) {
        if (SomeConditionKeepsFewer(c, jet, table, least)) return false;
        return SampleShowsMany(c, jet, rows, least) || HasRowAt(c, found(), least);
    }
    const int64_t cap = JudgedCap(rows, least);
    const KeptEstimate kept = EstimateKept(c, jet, table, rows, least, cap);
    if (!kept.known) return HasRowAt(c, found(), least);
    if (kept.fewest < least) return false;
    if (kept.records >= double(least)) return true;
    if (!kept.capped && kept.upper * PlanLimits::kJudgedMargin < double(least)) return false;
    return HasRowAt(c, found(), least);
}

// The first table's rowids that the related tables' conditions name together, each table's keys
// found from its index of its conditions and join column alone, each tested against the next as a
// set of values, then the first table's index of its join column; empty where the tables are not
// all joined on one column of it, or it has no index of that column.
std::string RowsNamedTogether(Connection& c, const std::vector<pvjet::JoinedRows>& joined)
{
    if (joined.empty()) return {};
    const pvjet::JoinedRows& first = joined.front();
    for (const pvjet::JoinedRows& j : joined)
        if (PvCompareNoCase(j.firstColumn, first.firstColumn) != 0) return {};
    const std::string index = IndexLedBy(c, TableNamed(c, first.firstTable), first.firstColumn);
    if (index.empty()) return {};
    // The + keeps each table read by the range of its conditions, the values before it a set.
    std::string keys;
    for (size_t k = joined.size(); k-- > 0;) {
        const pvjet::JoinedRows& j = joined[k];
        std::string next = j.Keys();
        if (!keys.empty())
            next += " AND +" + pvjet::QuoteName(j.joinedName) + "." + pvjet::QuoteName(j.joinedColumn) + " IN (" +
                    keys + ")";
        keys = std::move(next);
    }
    const std::string set = "SELECT " + pvjet::QuoteName(first.firstName) + "._ROWID_ FROM " + first.firstItem +
                            " INDEXED BY " + pvjet::QuoteName(index) + " WHERE " + pvjet::QuoteName(first.firstName) +
                            "." + pvjet::QuoteName(first.firstColumn) + " IN (" + keys + ")";
    return Prepares(c, set) ? set : std::string();
}

// Conditions on two related tables or more, each a large share of the directory, may keep few
// records together: each table's own set would cost a lookup in the first table's index for every
// row it names, where the records the tables name together are found from the tables' indexes of
// their conditions and join column alone (each tested against the next as a set of values), then
// a lookup for each. Tested on a walk's entries, that set spares reading a row for every record
// the walk passes over. Empty unless every condition of the SELECT is on such a table, all of them
// joined on one column of the first table, and their records together, judged from each
// condition's count, are enough for a walk to pay (`fewest`) and few enough for the set to.
std::string JoinedRowsTogether(Connection& c, const std::string& jet, const std::string& table, int64_t rows,
                               int64_t least, int64_t fewest)
{
    const std::vector<pvjet::JoinedRows> joined = pvjet::FindJoinedRows(jet);
    if (joined.size() < 2 || !pvjet::FirstTableConditions(jet).empty()) return {};
    size_t conjuncts = 0;
    for (const pvjet::JoinedRows& j : joined) {
        conjuncts += j.conjuncts;
        if (PvCompareNoCase(j.firstColumn, joined.front().firstColumn) != 0) return {};
    }
    if (conjuncts != pvjet::WhereConjuncts(jet)) return {};
    const int64_t cap = JudgedCap(rows, least);
    const KeptEstimate kept = EstimateKept(c, jet, table, rows, least, cap);
    const auto most = int64_t(std::sqrt(PlanLimits::kPassedOverPerJoinedMember * double(rows)));
    // Taken as independent, the conditions keep fewer records together than those of a school,
    // whose activities and honours go together: an estimate within the margin under `fewest` walks.
    if (!kept.known || kept.capped || kept.records * PlanLimits::kJudgedMargin < double(fewest) ||
        kept.records > double(most))
        return {};
    return RowsNamedTogether(c, joined);
}

// Each of a table's rows (of `rows`, its last rowid) marked with how many of the conditions, in
// turn, met it, each condition's rowids read from its own index's entries: a row every condition
// met holds their number. False where a condition has no index or a rowid lies outside 1..rows.
bool MarkConditions(Connection& c, const std::string& jet, const std::vector<pvjet::ColumnCondition>& conds,
                    const std::string& table, int64_t rows, std::vector<uint8_t>& marks)
{
    if (conds.size() > 200) return false;
    marks.assign(size_t(rows) + 1, 0);
    for (size_t k = 0; k < conds.size(); ++k) {
        const std::string index = IndexLedBy(c, table, conds[k].column);
        if (index.empty()) return false;
        const pvjet::Translation tr = Translated(OnItsIndex("_ROWID_", conds[k], index, jet));
        Stmt st;
        if (!tr.error.empty() || sqlite3_prepare_v2(c.db, tr.sql.c_str(), -1, &st.st, nullptr) != SQLITE_OK || !st)
            return false;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const int64_t rowid = sqlite3_column_int64(st, 0);
            if (rowid < 1 || rowid > rows) return false;
            uint8_t& mark = marks[size_t(rowid)];
            if (mark == k) mark = uint8_t(k + 1);
        }
        if (rc != SQLITE_DONE) return false;
    }
    return true;
}

// The rowids, in order and written as a list, of a table's rows that every one of a SELECT's
// conditions keeps, marked on their indexes' entries (a byte a rowid of the table's `rows`); none
// where they are more than `most` or cannot be marked. Kept for the plans of the same conditions
// while the file is unchanged, a list that proved too long too.
std::string KeptQuestion(const std::string& jet, const std::vector<pvjet::ColumnCondition>& conds,
                         const std::string& table)
{
    std::string question = table;
    for (const pvjet::ColumnCondition& cond : conds) question += "\n" + jet.substr(cond.begin, cond.end - cond.begin);
    return question;
}
KeptTogether RowidsKeptTogether(Connection& c, const std::string& jet, const std::vector<pvjet::ColumnCondition>& conds,
                                const std::string& table, int64_t rows, int64_t most)
{
    std::string question = KeptQuestion(jet, conds, table);
    PlanMemo& memo = Memo(c);
    const auto known = memo.kept.find(question);
    if (known != memo.kept.end()) return known->second;
    KeptTogether kept;
    std::vector<uint8_t> marks;
    if (rows <= PlanLimits::kMostMarkedRows && MarkConditions(c, jet, conds, table, rows, marks)) {
        for (int64_t rowid = 1; rowid <= rows && kept.members <= most; ++rowid) {
            if (marks[size_t(rowid)] != conds.size()) continue;
            ++kept.members;
            kept.list += (kept.list.empty() ? "" : ",") + std::to_string(rowid);
        }
        if (kept.members > most) kept = {};
    }
    memo.kept.emplace(std::move(question), kept);
    return kept;
}

// The rows a SELECT's conditions on its one table keep together, where two or more of them each
// keep too many records for a set (counted on their indexes to the root of
// PlanLimits::kPassedOverPerMember times the table's rows) and together, as their samples judge
// them, no more than half that: every record of the range a read would start from would cost a
// row, where the rows they keep together, marked on their entries alone, are one set (at a
// million people, e-mail addresses from "a" among the faculty: 13,000 of 92,000 and 140,000
// found in 30 ms, where reading the 92,000 rows cost 600). None where it is not so, or the rows
// are more than that bound, or than a statement can hold.
KeptTogether KeptTogetherOf(Connection& c, const std::string& jet)
{
    const std::vector<pvjet::ColumnCondition> conds = OneTableConditions(jet);
    if (conds.empty()) return {};
    const std::string table = TableNamed(c, conds.front().table);
    const int64_t rows = TableRows(c, table);
    if (rows < PlanLimits::kSmallTable) return {};
    const auto most = int64_t(std::sqrt(PlanLimits::kPassedOverPerMember * double(rows)));
    // Counted on their indexes first: the samples read rows. Where all but one keep few enough
    // for sets, a read tests those on the entries already, at less than each statement carrying
    // the list costs.
    size_t large = 0;
    for (size_t k = 0; k < conds.size(); ++k) {
        // Too few left to make two large ones: the rest need not be counted.
        if (large + (conds.size() - k) < 2) return {};
        const std::string index = IndexLedBy(c, table, conds[k].column);
        if (index.empty()) return {};
        if (CountUpTo(c, OnItsIndex("1", conds[k], index, jet), most) >= most) ++large;
    }
    if (large < 2) return {};
    double records = double(rows);
    for (const pvjet::ColumnCondition& cond : conds) {
        const double share = SampledShare(c, cond, jet, rows);
        if (share < 0) return {};
        records *= share;
    }
    if (records > double(most) / 2) return {};
    // A rowid written takes its digits and a comma; the rest of the statement a share of the room.
    const int64_t room =
        sqlite3_limit(c.db, SQLITE_LIMIT_SQL_LENGTH, -1) / 4 / int64_t(std::to_string(rows).size() + 1);
    return RowidsKeptTogether(c, jet, conds, table, rows, std::min(most, room));
}

// How many rows a SELECT's conditions keep together, where a plan has already listed them
// (KeptTogetherOf); -1 else.
int64_t KnownKeptTogether(Connection& c, const std::string& jet)
{
    const std::vector<pvjet::ColumnCondition> conds = OneTableConditions(jet);
    if (conds.empty()) return -1;
    PlanMemo& memo = Memo(c);
    const auto known = memo.kept.find(KeptQuestion(jet, conds, TableNamed(c, conds.front().table)));
    return known == memo.kept.end() || known->second.members == 0 ? -1 : known->second.members;
}

// A read that is no walk of the order's index, of a join whose related tables, two or more, have
// conditions, and the people too: the engine, which has no statistics, starts from one related
// table's condition and reads a person's row for each of its rows, to test the people's conditions
// (58,000 honours read at a million people to find 2,600 with a family name and a section). It
// starts from the people those tables name together instead, found on their indexes alone, and
// tests every condition on the rows: each condition is written off its index. The statement as it
// was where their counts on their own indexes say that one keeps so few rows that the others' keys
// would cost more. Without conditions on the people, the engine's own plan tests each table's on
// its index entries, a person's row read only for a record.
std::string FromJoinedRowsTogether(Connection& c, const std::string& jet)
{
    const std::vector<pvjet::JoinedRows> joined = pvjet::FindJoinedRows(jet);
    const std::vector<pvjet::ColumnCondition> conds = pvjet::FirstTableConditions(jet);
    if (joined.size() < 2 || conds.empty()) return jet;
    const int64_t rows = TableRows(c, TableNamed(c, joined.front().firstTable));
    if (rows < PlanLimits::kSmallTable) return jet;
    const int64_t cap = JudgedCap(rows, LargeShare(rows));
    int64_t fewest = cap, keys = 0;
    for (const pvjet::JoinedRows& j : joined) {
        if (!Prepares(c, j.Probe())) return jet;
        const int64_t n = CountUpTo(c, j.Probe(), cap);
        fewest = std::min(fewest, n);
        keys += n;
    }
    if (double(keys) > PlanLimits::kEntriesPerRow * double(fewest)) return jet;
    const std::string set = RowsNamedTogether(c, joined);
    if (set.empty()) return jet;
    std::vector<std::pair<size_t, size_t>> spans;
    for (const pvjet::JoinedRows& j : joined) spans.insert(spans.end(), j.spans.begin(), j.spans.end());
    for (const pvjet::ColumnCondition& cond : conds) spans.emplace_back(cond.begin, cond.end);
    std::sort(spans.begin(), spans.end());
    for (size_t k = 1; k < spans.size(); ++k)
        if (spans[k].first < spans[k - 1].second) return jet;
    std::string out = jet;
    for (size_t k = spans.size(); k-- > 0;)
        out.replace(spans[k].first, spans[k].second - spans[k].first,
                    OffItsIndex(jet, spans[k].first, spans[k].second));
    out = pvjet::WithLeadingCondition(out, pvjet::QuoteName(joined.front().firstName) + "._ROWID_ IN (" + set + ")");
    return Prepares(c, out) ? out : jet;
}

OrderWalk OrderIndexHint(Connection& c, const std::string& jet, const std::vector<pvjet::Token>& toks,
                         const pvjet::SelectShape& sh)
{
    pvjet::OrderLead lead;
    if (sh.whereTok == pvjet::SelectShape::npos || sh.compound || sh.limited || !pvjet::FindOrderLead(toks, sh, lead))
        return {};
    if (lead.qualifier.empty() ? !sh.singleTable : PvCompareNoCase(lead.qualifier, lead.firstName) != 0) return {};
    const std::string table = TableNamed(c, lead.firstTable);
    const int64_t rows = TableRows(c, table);
    if (rows < PlanLimits::kSmallTable) return {};
    const std::string index = IndexLedBy(c, table, lead.column);
    if (index.empty()) return {};
    // A condition on the order's first column bounds the walk to its range of the index: the
    // first block is found within it, whatever share of the table the result is.
    for (const pvjet::ColumnCondition& cond : pvjet::FirstTableConditions(jet))
        if (PvCompareNoCase(cond.column, lead.column) == 0 && PvCompareNoCase(cond.name, lead.firstName) == 0)
            return {index, rows, {}};
    // Where the walk tests every condition on the index's entries, passing over a record costs an
    // entry, not a row: a result too small for a walk that reads rows may still pay for it.
    const int64_t fewest =
        std::max(PlanLimits::kFewRecords,
                 int64_t(std::sqrt(double(rows) * PlanLimits::kFetchBlockRows / PlanLimits::kEntriesPerRow)));
    // The rows the conditions keep together, where they are one set, are the result: it is walked
    // on the entries where that pays.
    const KeptTogether kept = KeptTogetherOf(c, jet);
    if (kept.members > 0) return {kept.members >= fewest ? index : std::string(), rows, {}};
    const size_t fromPos = toks[sh.fromTok].pos;
    // The records read whole with their conditions as sets: made only where a probe reads them.
    std::string foundText;
    const auto found = [&]() -> const std::string& {
        if (foundText.empty())
            foundText = WithConditionSets(c, "SELECT 1 " + jet.substr(fromPos, toks[sh.orderTok].pos - fromPos),
                                          SetRead::Whole);
        return foundText;
    };
    const int64_t least = LargeShare(rows);
    if (LargeResult(c, jet, found, table, rows, least)) return {index, rows, {}};
    if (fewest >= least) return {{}, rows, {}};
    const std::string together = JoinedRowsTogether(c, jet, table, rows, least, fewest);
    if (!together.empty()) return {index, rows, together};
    bool entriesAlone = false;
    int64_t members = 0;
    const std::string walked = WithConditionSets(c, jet, SetRead::Walk, &entriesAlone, &members);
    if (entriesAlone) return {HasRowAt(c, found(), fewest) ? index : std::string(), rows, {}};
    // Some conditions are sets, tested on the entries, the others on rows: the walk reads a row
    // only for a member of every set. To a block it passes over a block's share of the entries and
    // reads a block's share of the fewest members of a set; it pays where the result's records,
    // squared, come to a block's times those two.
    if (members <= 0 || !pvjet::FindJoinedRows(jet).empty()) return {{}, rows, {}};
    const auto fewestRead = std::max(PlanLimits::kFewRecords,
                                     int64_t(std::sqrt(PlanLimits::kFetchBlockRows *
                                                       (double(rows) / PlanLimits::kEntriesPerRow + double(members)))));
    if (fewestRead >= least || fewestRead > members) return {{}, rows, {}};
    // Counted as the walk reads them: the sets tested on the entries of another condition's index.
    const std::string walkedBody = BeforeOrder(walked);
    if (walkedBody.empty()) return {{}, rows, {}};
    return {HasRowAt(c, "SELECT 1 " + walkedBody, fewestRead) ? index : std::string(), rows, {}};
}

// Walking the order's index, a join reads a row of the first table for every record it passes
// over, to test it against a condition on the joined table; a record that fails costs as much as
// one shown. Such a condition is tested on the index entry instead, as the set of first-table
// rows it leaves (gathered from the joined table and an index of the join's column alone), when
// that set is small enough: it costs a lookup per member, where the walk to the grid's first
// block passes over a record for every rows/set of the table, each a page of it; the set pays
// while it is under about the root of PlanLimits::kPassedOverPerJoinedMember times the table's rows.

// The conjuncts that test a SELECT read through its order's index against the small sets of
// rows of its first table (of `rows` rows) that its joined tables' conditions leave; empty for none.
std::string JoinedRowsFilter(Connection& c, const std::string& jet, int64_t rows)
{
    std::string filter;
    const auto most = int64_t(std::sqrt(PlanLimits::kPassedOverPerJoinedMember * double(rows)));
    for (const pvjet::JoinedRows& j : pvjet::FindJoinedRows(jet)) {
        const std::string index = IndexLedBy(c, TableNamed(c, j.firstTable), j.firstColumn);
        if (index.empty() || !Prepares(c, j.Select(index)) || HasRowAt(c, j.Probe(), most)) continue;
        filter +=
            (filter.empty() ? "" : " AND ") + pvjet::QuoteName(j.firstName) + "._ROWID_ IN (" + j.Select(index) + ")";
    }
    return filter;
}

// A translated SELECT whose inner joins keep the order they are written in (CROSS JOIN, which the
// engine never reorders). A walk of the order's index must read the first table first: without
// statistics the engine takes a related table's condition on one value for a few rows and may
// start from it, then scan the whole index once for each of its rows.
std::string InWrittenOrder(const std::string& sql)
{
    std::vector<pvjet::Token> toks;
    if (!pvjet::Tokenize(sql, toks)) return sql;
    const pvjet::SelectShape sh = pvjet::AnalyzeSelect(toks);
    if (sh.fromTok == pvjet::SelectShape::npos) return sql;
    size_t end = toks.size();
    for (size_t k : {sh.whereTok, sh.groupTok, sh.havingTok, sh.orderTok})
        if (k != pvjet::SelectShape::npos && k > sh.fromTok) end = std::min(end, k);
    std::string out = sql;
    for (size_t k = end; k-- > sh.fromTok + 1;) {
        if (!pvjet::IsWord(toks[k], "INNER")) continue;
        size_t next = k + 1;
        while (next < end && toks[next].kind == pvjet::TokKind::Space) ++next;
        if (next < end && pvjet::IsWord(toks[next], "JOIN"))
            out.replace(toks[k].pos, toks[k].end - toks[k].pos, "CROSS");
    }
    return out;
}

// The conjunct that tests a SELECT's first table's rows against the set JoinedRowsTogether gave.
std::string JoinedRowsTogetherFilter(const std::string& jet, const std::string& together)
{
    const std::vector<pvjet::JoinedRows> joined = pvjet::FindJoinedRows(jet);
    if (joined.empty()) return {};
    return pvjet::QuoteName(joined.front().firstName) + "._ROWID_ IN (" + together + ")";
}

// An ordered join with its ties broken by the place of each table's row, as a keyset's are by
// its rowid: whichever plan reads it, and in whichever direction, the records come in one
// order. The statement as it was where a table has no rowid (a view) or the rows merge.
std::string WithRowidTies(Connection& c, const std::string& jet, const std::vector<pvjet::Token>& toks,
                          const pvjet::SelectShape& sh)
{
    if (!sh.isSelect || sh.orderTok == pvjet::SelectShape::npos || sh.distinct || sh.compound || sh.aggregate ||
        sh.limited || sh.groupTok != pvjet::SelectShape::npos)
        return jet;
    const std::vector<std::string> names = pvjet::FromTableNames(toks, sh);
    if (names.size() < 2) return jet;
    size_t end = toks.size();
    while (end > sh.orderTok && (toks[end - 1].kind == pvjet::TokKind::Space ||
                                 (toks[end - 1].kind == pvjet::TokKind::Punct && toks[end - 1].text == ";")))
        --end;
    std::string tied = jet.substr(0, toks[end - 1].end);
    for (const std::string& name : names) tied += ", " + pvjet::QuoteName(name) + "._ROWID_";
    return Prepares(c, tied) ? tied : jet;
}

// The column the SELECT is ordered by first, where it is a column of its first table; empty else.
std::string OrderLeadColumn(const std::vector<pvjet::Token>& toks, const pvjet::SelectShape& sh)
{
    pvjet::OrderLead lead;
    if (!pvjet::FindOrderLead(toks, sh, lead)) return {};
    if (lead.qualifier.empty() ? !sh.singleTable : PvCompareNoCase(lead.qualifier, lead.firstName) != 0) return {};
    return lead.column;
}

// Whether a related table's conditions keep fewer rows than a condition on the first table (of
// `rows` rows) keeps records, each counted on its own index as far as LargeResult counts them.
bool JoinedKeepFewer(Connection& c, const pvjet::ColumnCondition& cond, const std::string& index,
                     const std::string& jet, int64_t rows)
{
    const int64_t cap = JudgedCap(rows, LargeShare(rows));
    const std::string count = OnItsIndex("1", cond, index, jet);
    if (!Prepares(c, count)) return false;
    int64_t records = -1;
    // From the sampled rows where counting would read more entries, as EstimateKept judges.
    if (SamplingPays(cap)) {
        const double share = SampledShare(c, cond, jet, rows);
        if (share >= 0) records = std::min(cap, int64_t(share * double(rows)));
    }
    if (records < 0) records = CountUpTo(c, count, cap);
    for (const pvjet::JoinedRows& j : pvjet::FindJoinedRows(jet))
        if (Prepares(c, j.Probe()) && CountUpTo(c, j.Probe(), cap) < records) return true;
    return false;
}

// A condition on one column of the first table is answered from that column's index as a set of
// rowids, tested on the entry of the index the read stands on: a record another condition turns
// away is never read, and finding the records reads the indexes alone, however far the read goes
// (a probe past a few blocks, a count). The condition on the column the read starts from stays as
// written: on the order's first column where the read walks the order's index, else the one that
// keeps the fewest records where no other table has conditions; one too large for a set is kept
// off its index then, so that the engine starts from that one's. The statement as it was where no
// set is built.
std::string WithConditionSets(Connection& c, const std::string& jet, SetRead read, bool* everyOne,
                              int64_t* fewestMembers, ReadStart* start)
{
    const bool walksOrderIndex = read == SetRead::Walk;
    if (everyOne) *everyOne = false;
    if (fewestMembers) *fewestMembers = 0;
    if (!walksOrderIndex) {
        const std::string together = FromJoinedRowsTogether(c, jet);
        if (together != jet) return together;
    }
    const std::vector<pvjet::ColumnCondition> conds = pvjet::FirstTableConditions(jet);
    if (conds.empty()) return jet;
    std::vector<pvjet::Token> toks;
    if (!pvjet::Tokenize(jet, toks)) return jet;
    const pvjet::SelectShape sh = pvjet::AnalyzeSelect(toks);
    const bool joinedConditions = !pvjet::FindJoinedRows(jet).empty();
    if (conds.size() < 2 && !joinedConditions && !walksOrderIndex) return jet;
    const std::string table = TableNamed(c, conds.front().table);
    const int64_t rows = TableRows(c, table);
    if (rows < PlanLimits::kSmallTable) return jet;
    const std::string lead = walksOrderIndex ? OrderLeadColumn(toks, sh) : std::string();
    size_t kept = conds.size();
    for (size_t k = 0; k < conds.size() && kept == conds.size(); ++k)
        if (!lead.empty() && PvCompareNoCase(conds[k].column, lead) == 0) kept = k;
    if (conds.size() < 2 && !joinedConditions && (kept < conds.size() || lead.empty())) return jet;
    // A set is built whole before the first record comes, where the rows it spares are read a
    // block at a time (a walk to the first block, a count in idle steps): it pays only while small,
    // and only while a few times smaller than the range of the condition the read starts from,
    // whose rows are all it can spare.
    int64_t most = int64_t(std::sqrt(PlanLimits::kPassedOverPerMember * double(rows)));
    // The records a condition keeps, counted on its index no further than `most`.
    auto rangeOf = [&](const pvjet::ColumnCondition& cond) {
        const std::string index = IndexLedBy(c, table, cond.column);
        if (index.empty()) return most;
        return CountUpTo(c, OnItsIndex("1", cond, index, jet), most);
    };
    // A walk of the order's index starts from none of the conditions: each is a set if small
    // enough. Any other read starts from the condition that keeps the fewest records.
    bool scanned = false;
    if (kept == conds.size() && !joinedConditions && lead.empty()) {
        kept = 0;
        int64_t fewest = rangeOf(conds[0]);
        for (size_t k = 1; k < conds.size(); ++k) {
            const int64_t n = rangeOf(conds[k]);
            if (n < fewest) {
                fewest = n;
                kept = k;
            }
        }
        // Each keeps too many to count: their samples tell which keeps fewest (a class's fifth of
        // the school, read before the section of four people in five that was written first).
        if (fewest >= most) {
            double least = 2;
            for (size_t k = 0; k < conds.size(); ++k) {
                const double share = SampledShare(c, conds[k], jet, rows);
                if (share < 0) {
                    least = 2;
                    kept = 0;
                    break;
                }
                if (share < least) {
                    least = share;
                    kept = k;
                }
            }
            scanned = least <= 1 && least > PlanLimits::kScannedShare;
        }
        if (start) {
            start->range = fewest;
            start->allMany = fewest >= most;
            start->rowsRead = scanned;
        }
    }
    // Conditions that keep few records together, each too many for a set: their rows together are
    // the one set, read by its rowids where the read is whole, else tested on the entries.
    if (read != SetRead::Counted && !scanned && !(walksOrderIndex && kept < conds.size())) {
        const KeptTogether together = KeptTogetherOf(c, jet);
        if (together.members > 0) {
            const std::string rowid = pvjet::QuoteName(conds.front().name) + "._ROWID_";
            std::string out = jet;
            for (size_t k = conds.size(); k-- > 0;)
                out.replace(conds[k].begin, conds[k].end - conds[k].begin,
                            k ? "(+" + rowid + " IS NOT NULL)"
                              : std::string(walksOrderIndex ? "(+" : "(") + rowid + " IN (" + together.list + "))");
            if (Prepares(c, out)) {
                if (everyOne) *everyOne = true;
                if (fewestMembers) *fewestMembers = together.members;
                return out;
            }
        }
    }
    if (kept < conds.size()) {
        // Read whole, the start's range costs a row for each record at once, however large: a set
        // a few times its size costs less (at a million people, 140,000 of a section against the
        // rows of 92,000 e-mail addresses that keep 13,000 of them).
        const int64_t perStart = PlanLimits::kSetPerStartingRow * rangeOf(conds[kept]);
        most = read == SetRead::Whole ? perStart : std::min(most, perStart);
    } else if (!joinedConditions) {
        // Each condition a set on a walk of the order's index: one pays while the rows the walk
        // would read and turn away on the way to a block outnumber its members a few times over.
        most =
            std::min(most, int64_t(std::sqrt(PlanLimits::kFetchBlockRows * PlanLimits::kRowsPerMember * double(rows))));
    }
    // Each condition as the read tests it; the sets first.
    std::vector<std::string> texts(conds.size());
    std::vector<bool> isSet(conds.size(), false);
    size_t sets = 0;
    for (size_t k = conds.size(); k-- > 0;) {
        const pvjet::ColumnCondition& cond = conds[k];
        texts[k] = jet.substr(cond.begin, cond.end - cond.begin);
        if (scanned) {
            // Every record of the start's range would cost a row of its own: the engine reads
            // the table in its order, testing each condition, none of them on an index.
            texts[k] = OffItsIndex(jet, cond.begin, cond.end);
            continue;
        }
        if (k == kept) continue;
        const std::string index = IndexLedBy(c, table, cond.column);
        if (index.empty()) continue;
        const std::string set = OnItsIndex("_ROWID_", cond, index, jet);
        // Counted one past the bound: more than `most` members is too many.
        const int64_t members = Prepares(c, set) ? CountUpTo(c, set, most + 1) : most + 1;
        if (members > most) {
            if (start) start->rowsRead = true;
            // Too large for a set: tested on the rows the read starts from. The engine, which has
            // no statistics, would start from this condition's index as readily as from that one
            // (300,000 people of a city read to find the 4,000 librarians among them), or as from
            // a related table's condition that keeps fewer (780,000 students read for the 117,000
            // people with a family name).
            if (kept < conds.size() || (!walksOrderIndex && JoinedKeepFewer(c, cond, index, jet, rows)))
                texts[k] = OffItsIndex(jet, cond.begin, cond.end);
            continue;
        }
        ++sets;
        isSet[k] = true;
        if (fewestMembers && (*fewestMembers == 0 || members < *fewestMembers))
            *fewestMembers = std::max<int64_t>(members, 1);
        // The + keeps the engine from reading the table by the set's rowids.
        texts[k] = "(+" + pvjet::QuoteName(cond.name) + "._ROWID_ IN (" + set + "))";
    }
    // The engine tests a read's conditions in the order they are written: a set, tested on the
    // index entry, comes before a condition that reads the row (at a million people, a section
    // written before a title's set read 42,000 rows to fill a walk's first block, where the set
    // leaves 500). The conditions are the WHERE clause's own conjuncts: their order is free.
    std::vector<size_t> spans(conds.size()), order;
    for (size_t k = 0; k < conds.size(); ++k) spans[k] = k;
    std::sort(spans.begin(), spans.end(), [&](size_t a, size_t b) { return conds[a].begin < conds[b].begin; });
    for (size_t k : spans)
        if (isSet[k]) order.push_back(k);
    for (size_t k : spans)
        if (!isSet[k]) order.push_back(k);
    std::string out = jet;
    for (size_t i = spans.size(); i-- > 0;) {
        const pvjet::ColumnCondition& at = conds[spans[i]];
        out.replace(at.begin, at.end - at.begin, texts[order[i]]);
    }
    if (everyOne) *everyOne = !joinedConditions && kept == conds.size() && sets == conds.size();
    return out;
}

// The records of an ordered SELECT counted, its conditions as a count reads them best: the first
// from its index's range, the others as sets. A walk's sets may be every condition, which would
// leave the count no range to start from but a whole index to pass. Empty where it has no order.
std::string CountOf(Connection& c, const std::string& statement)
{
    const std::string body = BeforeOrder(WithConditionSets(c, statement, SetRead::Counted));
    return body.empty() ? std::string() : "SELECT count(*) " + body;
}

// A term of an ORDER BY that names a column of the statement's one table, and nothing more:
// "[col]", "[Table].[col]" or "col", with ASC or DESC. False for any other term.
bool PlainColumnTerm(const std::string& term, const pvjet::SelectShape& sh, std::string& column, bool& descending)
{
    std::vector<pvjet::Token> all;
    if (!pvjet::Tokenize(term, all)) return false;
    std::vector<const pvjet::Token*> w;
    for (const pvjet::Token& t : all)
        if (t.kind != pvjet::TokKind::Space) w.push_back(&t);
    auto isName = [](const pvjet::Token* t) {
        return t->kind == pvjet::TokKind::Bracket ||
               (t->kind == pvjet::TokKind::Word && !pvjet::IsWord(*t, "ASC") && !pvjet::IsWord(*t, "DESC"));
    };
    size_t i = 0;
    if (i >= w.size() || !isName(w[i])) return false;
    column = w[i++]->text;
    if (i + 1 < w.size() && w[i]->kind == pvjet::TokKind::Punct && w[i]->text == "." && isName(w[i + 1])) {
        if (PvCompareNoCase(column, sh.qualifier) != 0 && PvCompareNoCase(column, sh.table) != 0) return false;
        column = w[i + 1]->text;
        i += 2;
    }
    descending = i < w.size() && pvjet::IsWord(*w[i], "DESC");
    if (i < w.size() && (pvjet::IsWord(*w[i], "DESC") || pvjet::IsWord(*w[i], "ASC"))) ++i;
    return i == w.size();
}

// The shape whose end PlanTail reads by its last tied group: one table ordered by two of its
// columns, each leading an index, whatever its conditions.
TailWalk TailOf(Connection& c, const std::string& jet, const std::vector<pvjet::Token>& toks,
                const pvjet::SelectShape& sh)
{
    TailWalk tail;
    if (!sh.singleTable || sh.fromTok == pvjet::SelectShape::npos || sh.groupTok != pvjet::SelectShape::npos ||
        sh.havingTok != pvjet::SelectShape::npos || sh.distinct || sh.compound || sh.aggregate || sh.limited)
        return tail;
    size_t last = 0;
    const std::vector<std::string> terms = OrderTerms(jet, toks, sh, last);
    TailWalk found;
    if (terms.size() != 2 || !PlainColumnTerm(terms[0], sh, found.lead, found.leadDescending) ||
        !PlainColumnTerm(terms[1], sh, found.second, found.secondDescending) ||
        PvCompareNoCase(found.lead, found.second) == 0)
        return tail;
    found.table = TableNamed(c, sh.table);
    if (found.table.empty()) return tail;
    found.leadIndex = IndexLedBy(c, found.table, found.lead);
    found.secondIndex = IndexLedBy(c, found.table, found.second);
    if (found.leadIndex.empty() || found.secondIndex.empty()) return tail;
    const size_t fromPos = toks[sh.fromTok].pos, orderPos = toks[sh.orderTok].pos;
    if (sh.whereTok == pvjet::SelectShape::npos) {
        found.from = jet.substr(fromPos, orderPos - fromPos);
    } else {
        const size_t wherePos = toks[sh.whereTok].pos, whereEnd = toks[sh.whereTok].end;
        found.from = jet.substr(fromPos, wherePos - fromPos);
        found.where = jet.substr(whereEnd, orderPos - whereEnd);
    }
    return found;
}

// A value the engine gave, written as a literal of its own type; empty for a null or a blob.
std::string LiteralOf(sqlite3_stmt* st, int col)
{
    switch (sqlite3_column_type(st, col)) {
    case SQLITE_INTEGER: return std::to_string(sqlite3_column_int64(st, col));
    case SQLITE_FLOAT: {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.17g", sqlite3_column_double(st, col));
        return buf;
    }
    case SQLITE_TEXT: {
        const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
        std::string quoted = "'";
        for (const char* q = p ? p : ""; *q; ++q) quoted += *q == '\'' ? std::string("''") : std::string(1, *q);
        return quoted + "'";
    }
    default: return {};
    }
}

}  // namespace

bool OrdersByOrdinal(const std::vector<pvjet::Token>& toks, const pvjet::SelectShape& sh)
{
    if (sh.orderTok == pvjet::SelectShape::npos) return false;
    const pvjet::Token* prevTok = nullptr;
    for (size_t k = sh.orderTok + 1; k < toks.size(); ++k) {
        if (toks[k].kind == pvjet::TokKind::Space) continue;
        if (toks[k].kind == pvjet::TokKind::Number && prevTok &&
            (pvjet::IsWord(*prevTok, "BY") || prevTok->text == ","))
            return true;
        prevTok = &toks[k];
    }
    return false;
}

ReadPlan PlanKeyset(Connection& c, const std::string& statement, const std::vector<pvjet::Token>& statementToks,
                    const pvjet::SelectShape& statementShape, const std::string& rowid)
{
    FreshMemo(c);
    const std::string hint = OrderIndexHint(c, statement, statementToks, statementShape).index;
    const std::string jet = WithConditionSets(c, statement, hint.empty() ? SetRead::Whole : SetRead::Walk);
    std::vector<pvjet::Token> setToks;
    const bool sets = jet != statement && pvjet::Tokenize(jet, setToks);
    const std::vector<pvjet::Token>& toks = sets ? setToks : statementToks;
    const pvjet::SelectShape sh = sets ? pvjet::AnalyzeSelect(toks) : statementShape;
    ReadPlan plan;
    const KeysetOrder order = OrderKeyset(jet, toks, sh, rowid);
    auto hinted = [&](const std::string& text) { return hint.empty() ? text : pvjet::WithIndexHint(text, hint); };
    const pvjet::Translation keys = Translated(hinted(order.keys));
    plan.forward = keys.sql;
    plan.error = keys.error;
    // A walk's whole pass has sets of its own, planned when first needed (KeysetScan).
    if (hint.empty() && !order.scan.empty()) {
        const pvjet::Translation scan = Translated(order.scan);
        if (scan.error.empty()) plan.scan = scan.sql;
    }
    plan.scanLater = !hint.empty() && !order.scan.empty();
    if (!order.reverse.empty()) {
        plan.reverseJet = hinted(order.reverse);
        plan.countJet = CountOf(c, statement);
        if (plan.countJet.empty()) plan.reverseJet.clear();
        if (!plan.reverseJet.empty()) plan.tail = TailOf(c, jet, toks, sh);
    }
    return plan;
}

std::string KeysetScan(Connection& c, const std::string& statement, const std::string& rowid)
{
    FreshMemo(c);
    const std::string whole = WithConditionSets(c, statement, SetRead::Whole);
    std::vector<pvjet::Token> toks;
    if (!pvjet::Tokenize(whole, toks)) return {};
    const std::string scanJet = OrderKeyset(whole, toks, pvjet::AnalyzeSelect(toks), rowid).scan;
    const pvjet::Translation scan = scanJet.empty() ? pvjet::Translation{} : Translated(scanJet);
    return scan.error.empty() ? scan.sql : std::string();
}

ReadPlan PlanRows(Connection& c, const std::string& statement, const std::vector<pvjet::Token>& statementToks,
                  const pvjet::SelectShape& statementShape)
{
    FreshMemo(c);
    const OrderWalk walk = OrderIndexHint(c, statement, statementToks, statementShape);
    const std::string jet = WithConditionSets(c, statement, walk.index.empty() ? SetRead::Whole : SetRead::Walk);
    std::vector<pvjet::Token> setToks;
    const bool sets = jet != statement && pvjet::Tokenize(jet, setToks);
    const std::vector<pvjet::Token>& toks = sets ? setToks : statementToks;
    const pvjet::SelectShape sh = sets ? pvjet::AnalyzeSelect(toks) : statementShape;
    ReadPlan plan;
    const std::string ordered = WithRowidTies(c, jet, toks, sh);
    const std::string& hint = walk.index;
    const std::string joined = hint.empty()             ? std::string()
                               : !walk.together.empty() ? JoinedRowsTogetherFilter(ordered, walk.together)
                                                        : JoinedRowsFilter(c, ordered, walk.rows);
    // What the joined tables' conditions leave is tested on the index's entries before any
    // row is read: the engine tests conditions in the order they are written.
    const std::string tested =
        joined.empty() ? ordered : pvjet::WithLeadingCondition(pvjet::StrengthenLeftJoins(ordered), joined);
    const pvjet::Translation tr = Translated(hint.empty() ? ordered : pvjet::WithIndexHint(tested, hint));
    plan.forward = hint.empty() || !tr.error.empty() ? tr.sql : InWrittenOrder(tr.sql);
    plan.verb = tr.verb;
    plan.error = tr.error;
    // A whole pass is cheaper as the engine plans it: the rows it finds, sorted once. An
    // order made whole by its ties can be read from its end too.
    const std::string backwards = ordered != jet ? ReadBackwards(ordered) : std::string();
    if (!hint.empty()) {
        plan.scan = Translated(ordered).sql;
        if (!backwards.empty()) {
            // The last screen lies a few hundred records from the end: the set would cost more.
            plan.reverseJet = pvjet::StrengthenLeftJoins(pvjet::WithIndexHint(backwards, hint));
            plan.countJet = pvjet::StrengthenLeftJoins(CountOf(c, statement));
            if (plan.countJet.empty()) plan.reverseJet.clear();
        }
    } else if (!backwards.empty()) {
        // Sorted whole, a join's end is read from its end only by the records its count kept.
        plan.reverseJet = pvjet::StrengthenLeftJoins(backwards);
        plan.countJet = pvjet::StrengthenLeftJoins(CountOf(c, statement));
        plan.tailOnly = true;
        if (plan.countJet.empty()) plan.reverseJet.clear();
    }
    // A subquery would be run again for each kept record read.
    const bool nested = std::count_if(statementToks.begin(), statementToks.end(),
                                      [](const pvjet::Token& t) { return pvjet::IsWord(t, "SELECT"); }) > 1;
    if (!plan.reverseJet.empty() && !nested) {
        // The records kept are read by their rowids: the statement's own conditions, no set built.
        const std::string plain =
            jet == statement ? ordered : WithRowidTies(c, statement, statementToks, statementShape);
        plan.order = ValuesOf(plain, pvjet::FromTableNames(statementToks, statementShape).size());
        if (!plan.order.terms.empty() && plain != statement)
            plan.tailJet = pvjet::StrengthenLeftJoins(ReadBackwards(plain));
    }
    if (plan.tailOnly && plan.tailJet.empty()) {
        plan.reverseJet.clear();
        plan.countJet.clear();
        plan.tailOnly = false;
    }
    return plan;
}

TailPlan PlanTail(Connection& c, const TailWalk& tail, int64_t records)
{
    TailPlan plan;
    if (tail.secondIndex.empty() || records <= 0) return plan;
    FreshMemo(c);
    const std::string lead = pvjet::QuoteName(tail.lead), second = pvjet::QuoteName(tail.second);
    const std::string conditions = tail.where.empty() ? std::string() : "(" + tail.where + ")";
    // Each column's direction turned; the rowid breaks ties in the second's, as the keyset's order does.
    const std::string leadTurned = lead + (tail.leadDescending ? "" : " DESC");
    const std::string secondTurned = tail.secondDescending ? "" : " DESC";
    const std::string turned = second + secondTurned + ", _ROWID_" + secondTurned;
    std::string value;
    {
        const std::string kept = conditions.empty() ? std::string() : " WHERE " + conditions;
        const std::string first = "SELECT " + lead + " " + tail.from + kept + " ORDER BY " + leadTurned;
        const pvjet::Translation top = Translated(pvjet::WithIndexHint(first, tail.leadIndex) + " LIMIT 1");
        Stmt st;
        if (!top.error.empty() || sqlite3_prepare_v2(c.db, top.sql.c_str(), -1, &st.st, nullptr) != SQLITE_OK || !st ||
            sqlite3_step(st) != SQLITE_ROW)
            return plan;
        value = LiteralOf(st, 0);
    }
    // A null group holds the records no index entry ranks: it is sorted as before.
    if (value.empty()) return plan;
    // The group's members counted from the index alone; the conditions keep about the share of
    // the table the statement keeps.
    const double rows = double(std::max<int64_t>(TableRows(c, tail.table), records));
    const auto least =
        int64_t(std::sqrt(PlanLimits::kTailScreenRows * rows * rows / (PlanLimits::kEntriesPerRow * double(records))));
    const std::string members = "SELECT _ROWID_ FROM " + pvjet::QuoteName(tail.table) + " INDEXED BY " +
                                pvjet::QuoteName(tail.leadIndex) + " WHERE " + lead + " = " + value;
    if (!HasRowAt(c, members, least)) return plan;
    // The set is tested first, on the index entry alone; a member's row is read for the conditions.
    const std::string also = conditions.empty() ? std::string() : " AND " + conditions;
    const std::string inGroup = "SELECT _ROWID_ " + tail.from + " WHERE _ROWID_ IN (" + members + ")" + also;
    const pvjet::Translation group =
        Translated(pvjet::WithIndexHint(inGroup + " ORDER BY " + turned, tail.secondIndex));
    // The nulls stay: this turned order reads them after every value.
    const std::string before = "SELECT _ROWID_ " + tail.from + " WHERE " +
                               (conditions.empty() ? std::string() : conditions + " AND ") + "(+" + lead + " <> " +
                               value + " OR " + lead + " IS NULL)";
    const pvjet::Translation rest =
        Translated(pvjet::WithIndexHint(before + " ORDER BY " + leadTurned + ", " + turned, tail.leadIndex));
    if (!group.error.empty() || !rest.error.empty()) return plan;
    for (const std::string* sql : {&group.sql, &rest.sql}) {
        Stmt st;
        if (sqlite3_prepare_v2(c.db, sql->c_str(), -1, &st.st, nullptr) != SQLITE_OK || !st) return plan;
    }
    plan.group = group.sql;
    plan.rest = rest.sql;
    return plan;
}

// Each condition's rowids on its own index, where every condition of a SELECT of one table is on
// a column with an index, and the count WithConditionSets made of them (`start`) reads a row for
// each record of the fewest's range, too many for the entries to cost more: each condition keeps
// too many records to count on, or the fewest's range costs more rows than every condition's
// entries (PlanLimits::kEntriesPerRow each a row's cost; a title's 12,000 people among a section's
// 60,000 at a million people: 300 ms of rows, 10 ms of entries). Empty else.
std::vector<std::string> RowidsOnEntries(Connection& c, const std::string& jet, const ReadStart& start,
                                         int64_t& lastRowid)
{
    if (start.range < 0 || !start.rowsRead) return {};
    const std::vector<pvjet::ColumnCondition> conds = OneTableConditions(jet);
    if (conds.empty()) return {};
    const std::string table = TableNamed(c, conds.front().table);
    const int64_t rows = TableRows(c, table);
    if (rows < PlanLimits::kSmallTable || rows > PlanLimits::kMostMarkedRows) return {};
    // Each condition's entries as WithConditionSets counted them (to the root of
    // PlanLimits::kPassedOverPerMember times the rows); one counted that far may keep every row.
    const auto most = int64_t(std::sqrt(PlanLimits::kPassedOverPerMember * double(rows)));
    std::vector<std::string> entries;
    double read = 0;
    for (const pvjet::ColumnCondition& cond : conds) {
        const std::string index = IndexLedBy(c, table, cond.column);
        if (index.empty()) return {};
        const int64_t n = CountUpTo(c, OnItsIndex("1", cond, index, jet), most);
        read += n < most ? double(n) : double(rows);
        const pvjet::Translation tr = Translated(OnItsIndex("_ROWID_", cond, index, jet));
        if (!tr.error.empty()) return {};
        entries.push_back(tr.sql);
    }
    if (!start.allMany && double(start.range) * PlanLimits::kEntriesPerRow < read) return {};
    lastRowid = rows;
    return entries;
}

namespace {

// OrderOnEntries' work; `out` may hold a part of the order where it fails.
bool OrderedOnEntries(Connection& c, const TailWalk& tail, const std::string& statement, int64_t records,
                      std::vector<int64_t>& out)
{
    if (tail.secondIndex.empty() || records < 0) return false;
    FreshMemo(c);
    const int64_t rows = TableRows(c, tail.table);
    if (rows < 1 || rows > PlanLimits::kMostMarkedRows) return false;
    const std::vector<pvjet::ColumnCondition> conds = pvjet::FirstTableConditions(statement);
    if (conds.size() != pvjet::WhereConjuncts(statement) || conds.size() > 200) return false;
    // Sorted whole, each record costs its row; here each row of the table costs an entry of each
    // index, and of each condition's at most (at a million people, 0.5 s for both indexes, where
    // 12,000 records sorted whole cost 50 ms).
    if (double(records) * PlanLimits::kEntriesPerRow < double(2 + conds.size()) * double(rows)) return false;
    // A value that is no whole number may sort by a collation the index does not share.
    auto whole = [](sqlite3_stmt* st) {
        const int type = sqlite3_column_type(st, 0);
        return type == SQLITE_INTEGER || type == SQLITE_NULL;
    };
    auto rowidOf = [rows](sqlite3_stmt* st, int col) {
        const int64_t rowid = sqlite3_column_int64(st, col);
        return rowid >= 1 && rowid <= rows ? rowid : int64_t(0);
    };
    auto prepare = [&c](const std::string& sql, Stmt& st) {
        return sqlite3_prepare_v2(c.db, sql.c_str(), -1, &st.st, nullptr) == SQLITE_OK && st;
    };
    std::vector<uint8_t> marks;
    if (!conds.empty() && !MarkConditions(c, statement, conds, tail.table, rows, marks)) return false;
    // Each row's place in the second column's order, ties by rowid: its index's entries stand so.
    constexpr uint32_t kUnplaced = UINT32_MAX;
    std::vector<uint32_t> place(size_t(rows) + 1, kUnplaced);
    uint32_t placed = 0;
    const std::string table = pvjet::QuoteName(tail.table);
    const std::string lead = pvjet::QuoteName(tail.lead), second = pvjet::QuoteName(tail.second);
    {
        Stmt st;
        if (!prepare("SELECT " + second + ", _ROWID_ FROM " + table + " INDEXED BY " +
                         pvjet::QuoteName(tail.secondIndex) + " ORDER BY " + second + ", _ROWID_",
                     st))
            return false;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const int64_t rowid = rowidOf(st, 1);
            if (!whole(st) || !rowid || place[size_t(rowid)] != kUnplaced) return false;
            place[size_t(rowid)] = placed++;
        }
        if (rc != SQLITE_DONE) return false;
    }
    // The first column's groups in its order, each sorted by the places.
    Stmt st;
    if (!prepare("SELECT " + lead + ", _ROWID_ FROM " + table + " INDEXED BY " + pvjet::QuoteName(tail.leadIndex) +
                     " ORDER BY " + lead + (tail.leadDescending ? " DESC" : ""),
                 st))
        return false;
    std::vector<int64_t> group;
    auto flush = [&]() {
        std::sort(group.begin(), group.end(), [&](int64_t a, int64_t b) {
            return tail.secondDescending ? place[size_t(a)] > place[size_t(b)] : place[size_t(a)] < place[size_t(b)];
        });
        out.insert(out.end(), group.begin(), group.end());
        group.clear();
    };
    bool first = true, groupNull = false;
    int64_t groupValue = 0;
    uint32_t grouped = 0;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const int64_t rowid = rowidOf(st, 1);
        if (!whole(st) || !rowid || place[size_t(rowid)] == kUnplaced || ++grouped > placed) return false;
        const bool isNull = sqlite3_column_type(st, 0) == SQLITE_NULL;
        const int64_t value = isNull ? 0 : sqlite3_column_int64(st, 0);
        if (first || isNull != groupNull || value != groupValue) flush();
        first = false;
        groupNull = isNull;
        groupValue = value;
        if (marks.empty() || marks[size_t(rowid)] == conds.size()) group.push_back(rowid);
    }
    if (rc != SQLITE_DONE || grouped != placed) return false;
    flush();
    return true;
}

}  // namespace

bool OrderOnEntries(Connection& c, const TailWalk& tail, const std::string& statement, int64_t records,
                    std::vector<int64_t>& out)
{
    out.clear();
    if (OrderedOnEntries(c, tail, statement, records, out)) return true;
    out.clear();
    return false;
}

CountPlan PlanCount(Connection* c, const std::string& statement)
{
    if (c) FreshMemo(*c);
    const std::string strengthened = pvjet::StrengthenLeftJoins(statement);
    ReadStart start;
    const std::string jet =
        c ? WithConditionSets(*c, strengthened, SetRead::Counted, nullptr, nullptr, &start) : strengthened;
    // Only whether a record is there matters: asked for no column, the engine walks the
    // narrowest index instead of the table. The order cannot change the count, and sorting by
    // a column no index holds would read (and cache) every row for nothing.
    std::string wrapped = "SELECT 1 FROM (" + jet + ")", flat;
    std::vector<pvjet::Token> toks;
    if (pvjet::Tokenize(jet, toks)) {
        const pvjet::SelectShape sh = pvjet::AnalyzeSelect(toks);
        const size_t end = sh.orderTok != pvjet::SelectShape::npos ? toks[sh.orderTok].pos : jet.size();
        if (sh.isSelect && sh.fromTok != pvjet::SelectShape::npos && !sh.limited) {
            wrapped = "SELECT 1 FROM (" + jet.substr(0, end) + ")";
            // A row per record of the FROM and WHERE clauses, unless the select list merges them.
            if (!sh.distinct && !sh.compound && !sh.aggregate && sh.groupTok == pvjet::SelectShape::npos &&
                sh.havingTok == pvjet::SelectShape::npos)
                flat = "SELECT 1 " + jet.substr(toks[sh.fromTok].pos, end - toks[sh.fromTok].pos);
        }
    }
    CountPlan plan;
    if (c && !flat.empty()) plan.known = KnownKeptTogether(*c, strengthened);
    if (c && !flat.empty()) {
        // A join ordered whole by its rows' places: the count can keep the last records met.
        std::vector<pvjet::Token> toks;
        pvjet::Tokenize(jet, toks);
        const pvjet::SelectShape sh = pvjet::AnalyzeSelect(toks);
        const std::string ordered = WithRowidTies(*c, jet, toks, sh);
        const OrderValues values =
            ordered != jet ? ValuesOf(ordered, pvjet::FromTableNames(toks, sh).size()) : OrderValues{};
        std::string list;
        for (const std::string& term : values.terms) list += (list.empty() ? "" : ", ") + term;
        const pvjet::Translation keyed =
            values.terms.empty() ? pvjet::Translation{} : Translated("SELECT " + list + flat.substr(8));
        if (!values.terms.empty() && keyed.error.empty()) {
            plan.keyed = keyed.sql;
            plan.order = values;
        }
    }
    const pvjet::Translation tr = Translated(wrapped);
    plan.wrapped = tr.sql;
    plan.error = tr.error;
    // Read through the flat count, each record of the fewest's range would cost a row (at a
    // million people, 450 ms for a name's 80,000 and a class, where their entries cost 30).
    if (c && !flat.empty() && plan.keyed.empty())
        plan.entries = RowidsOnEntries(*c, strengthened, start, plan.lastRowid);
    if (!flat.empty()) {
        // The flat form may not translate where the whole statement does: the wrapped one counts.
        const pvjet::Translation flatTr = Translated(flat);
        if (flatTr.error.empty()) plan.flat = flatTr.sql;
    }
    return plan;
}

}  // namespace pvdao
