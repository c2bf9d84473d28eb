#pragma once
// How a recordset reads a statement: the one place that chooses the index, the sets of rows and
// the statements a statement is read with (its first rows first, from its end, counted), and the
// thresholds those choices turn on.

#include "platform/dao/daoengine.h"
#include "platform/dao/fetchblock.h"
#include "platform/dao/jetsql.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pvdao {

// The thresholds the plan turns on, together.
struct PlanLimits {
    // A table this small is sorted whole at once, whatever the condition.
    static constexpr int64_t kSmallTable = 4096;
    // A result this share of its table or more gives a screen of rows within this many times a
    // screen's records of the order's index; a smaller one is sorted whole at little cost. So is
    // one of fewer records than a few of the grid's first blocks: the index would be walked as
    // far for one block as the sort reads for all.
    static constexpr int64_t kLargeShare = 64;
    static constexpr int64_t kFewRecords = 4 * kFetchBlock;
    // Whether a result is that large is judged first from each condition's own index, each counted
    // to no more than this share of the table (or twice the root of the bound times the table's
    // rows, where that is more); an estimate this many times under the bound, every
    // count whole, is taken as the answer. Nearer, or where a count stopped, the records are read.
    static constexpr int64_t kJudgedShare = 4;
    static constexpr double kJudgedMargin = 2;
    // A set of first-table rows tested on an index's entries (a joined table's conditions, or one
    // column's) pays while it is under about the root of this many times the table's rows.
    static constexpr double kPassedOverPerMember = 4000;
    // A joined table's member costs a row of that table read, where a column's costs an index
    // entry: its set pays while under about the root of this many times the table's rows (at a
    // million people, a set of 58,000 cost twice the walk it spared).
    static constexpr double kPassedOverPerJoinedMember = 2000;
    // A column's set pays while under this many members for each record of the range the read
    // starts from (an index entry costs a fraction of the row it spares reading).
    static constexpr int64_t kSetPerStartingRow = 4;
    // Conditions that each keep too many records to count are told apart by their shares of this
    // many rows spread over the table. Where the fewest keeps more than this share and every
    // condition is tested on rows, they are read in the table's own order: each page is then read
    // once, where an index's order reads a page for each record (at a million people, 1.4 s for
    // the whole table where 5.3 s through an index).
    static constexpr int64_t kSampledRows = 256;
    static constexpr double kScannedShare = 0.5;
    // A sampled row, read at random, costs about as much as this many index entries counted in
    // turn: a condition's share is taken from the samples where counting it would read more.
    static constexpr int64_t kCountedPerSampledRow = 128;
    // A count that marks rows on the conditions' entries keeps a byte for each rowid up to this.
    static constexpr int64_t kMostMarkedRows = int64_t(1) << 24;
    // An index entry passed over, tested against a set, costs about this share of a row read and
    // sorted: a walk that reads entries alone pays where the result's records, squared, come to
    // the table's rows times a block's over this.
    static constexpr double kEntriesPerRow = 12;
    static constexpr double kFetchBlockRows = double(kFetchBlock);
    // A row read and turned away costs about this many members of a column's set built whole.
    static constexpr double kRowsPerMember = 2.5;
    // The end of a keyset is reached from its end (a count, then its order turned) only where more
    // than this many records lie beyond those read: nearer, reading on costs less than the count.
    static constexpr size_t kNearEnd = 2000;
    // A record this many positions or fewer beyond what a read has reached is read up to, a record
    // at a time; a farther one is reached by one whole pass instead (the order sorted whole, or the
    // rest of a count), which reads each page once where each step reads a row's page.
    static constexpr size_t kFarJump = 2000;
    // The records a result's end is first read for: a screen. An order's last tied group is
    // sorted whole before its first record comes, a row read for each member; walked along the
    // next column's index instead, a screen passes over about a screen's records times the
    // table's rows over the group's records the conditions keep, each entry a share of a row
    // (kEntriesPerRow). The walk pays where the group times the records it keeps comes to more
    // than the table's rows times this over that.
    static constexpr double kTailScreenRows = 64;
    // The records at the end of a join's order that its count keeps (a screen and the one above
    // it): the end is then read by their rowids. Turned, the order would sort the last tied group
    // of its first column whole first, a person's row and a related one read for each member,
    // and that group grows with the table (some thousands of people at a million).
    static constexpr size_t kTailKept = 128;
};

// The values a join's records are ordered by, each term of its ORDER BY in turn, the place of
// each table's row last (`firstRowid`: where the first table's is). Empty where the statement is
// no join ordered whole by them.
struct OrderValues {
    std::vector<std::string> terms;  // Jet expressions, without their direction
    std::vector<bool> descending;
    size_t firstRowid = 0;
};

// The last records of a join's order as its count met them, kept for the recordset over the same
// statement: its end is read by their rowids. Each record's order values (OrderValues), the last
// record first; numbers only, so that they compare as the engine orders them.
struct CountedTail {
    std::string statement;  // Jet: the statement counted, as given
    OrderValues order;
    std::vector<std::vector<int64_t>> records;
    uint64_t generation = 0;   // the connection's, when the count ended
    int64_t dataVersion = -1;  // the file's, when the count ended
};

// A keyset over one table ordered by two of its columns, each leading an index: the end of its
// order is the last tied group of the first column that the conditions keep, sorted by the
// second. Empty `secondIndex` where the statement has another shape.
struct TailWalk {
    std::string table, lead, second;     // as the file spells the table, and the columns' names
    std::string leadIndex, secondIndex;  // the indexes they lead
    bool leadDescending = false, secondDescending = false;
    std::string from, where;  // Jet: the statement's FROM clause, and its conditions (empty for none)
};

// The statements the end of such a keyset is read with, its order turned: `group`, the last tied
// group by the second column's index, its members a set taken from the first column's and each
// member the walk meets tested on the conditions; then `rest`, the records before it. SQLite text; both empty where the group is small enough to sort
// (or its value is null, or the statements do not prepare): the turned order is read then.
struct TailPlan {
    std::string group, rest;
};
// `records` is how many the statement gives, of which the group keeps about its share.
TailPlan PlanTail(Connection& c, const TailWalk& tail, int64_t records);

// The rowids a keyset of that shape gives, in its order (the second column's direction breaking
// ties by rowid), read from the indexes' entries alone: the second column's index places each row
// among those of equal first value, the first column's gives the groups in turn, and a row is
// kept where each condition of `statement` (Jet) is met on its column's index. Where the keyset
// would be read whole (a far jump), this reads no row of the table. False, and `out` empty, where
// its `records` (-1: not known) are too few for the entries to cost less than sorting them, a
// condition is on no indexed column, a value is no whole number or null, a rowid lies outside the
// table's, or the indexes do not hold every row once.
bool OrderOnEntries(Connection& c, const TailWalk& tail, const std::string& statement, int64_t records,
                    std::vector<int64_t>& out);

// The statements a recordset reads a SELECT with. SQLite text is ready to prepare; Jet text is
// translated when first needed, since most results are never read from their end.
struct ReadPlan {
    std::string forward;  // SQLite: the rows (or a keyset's rowids) in order, the first at once
    std::string scan;     // SQLite: the same, sorted whole; what a whole pass reads. Empty for none
    // A keyset that walks its order's index: `scan` is left to KeysetScan, made when a whole pass
    // first needs it (its sets, read whole, may cost a pass over the conditions' entries).
    bool scanLater = false;
    std::string reverseJet;  // Jet: the same order from its end; empty where it cannot be read so
    std::string countJet;    // Jet: how many records it gives; empty beside an empty reverseJet
    TailWalk tail;           // a keyset's end read by its last tied group, where it has the shape
    // Jet: a join's order turned with no index named, read for the records its count kept (with a
    // condition that names them); `order`, the values it is ordered by. Empty for none. With
    // `tailOnly` (a join sorted whole), the end is read from its end only from such records: the
    // order turned would sort the whole result again.
    std::string tailJet;
    OrderValues order;
    bool tailOnly = false;
    std::string verb;   // the statement's first keyword, upper case
    std::string error;  // why `forward` could not be translated
};

// Whether an ORDER BY of the SELECT names a column by its place in the select list.
bool OrdersByOrdinal(const std::vector<pvjet::Token>& toks, const pvjet::SelectShape& sh);

// A dynaset over one table read as a keyset: `forward` gives the rowids (named `rowid`) in the
// statement's order, its ties broken by the rowid.
ReadPlan PlanKeyset(Connection& c, const std::string& jet, const std::vector<pvjet::Token>& toks,
                    const pvjet::SelectShape& sh, const std::string& rowid);

// The `scan` of such a keyset's plan, where it has `scanLater`; empty where it has none.
std::string KeysetScan(Connection& c, const std::string& jet, const std::string& rowid);

// Any other statement, read row by row: `forward` gives its rows.
ReadPlan PlanRows(Connection& c, const std::string& jet, const std::vector<pvjet::Token>& toks,
                  const pvjet::SelectShape& sh);

// The statements that count a statement's records: `flat` (a row per record, no column asked
// for) where its shape allows one, else empty; `wrapped` always. SQLite text; `error` when the
// statement cannot be read. Without a connection, no condition is answered from its index.
struct CountPlan {
    std::string flat, wrapped, error;
    // SQLite: the flat count giving each record's order values (`order`), where the statement is
    // a join ordered whole by them; empty else.
    std::string keyed;
    OrderValues order;
    // SQLite: where every condition is on the one table and the flat count would read a row for
    // each record of a range too large for that to pay, each condition's rowids read from its own
    // index; the count marks the rows each meets in turn and counts those the last meets that
    // every other met, reading entries alone (never beside `keyed`). `lastRowid` is the table's.
    // Empty else.
    std::vector<std::string> entries;
    int64_t lastRowid = 0;
    // The records, where the plan of a read of the statement has already listed them; -1 else.
    int64_t known = -1;
};
CountPlan PlanCount(Connection* c, const std::string& jet);

}  // namespace pvdao
