#pragma once
// How a recordset reads a statement: the one place that chooses the index, the sets of rows and
// the statements a statement is read with (its first rows first, from its end, counted), and the
// thresholds those choices turn on.

#include "platform/dao/daoengine.h"
#include "platform/dao/fetchblock.h"
#include "platform/dao/jetsql.h"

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
    // An index entry passed over, tested against a set, costs about this share of a row read and
    // sorted: a walk that reads entries alone pays where the result's records, squared, come to
    // the table's rows times a block's over this.
    static constexpr double kEntriesPerRow = 12;
    static constexpr double kFetchBlockRows = double(kFetchBlock);
    // A row read and turned away costs about this many members of a column's set built whole.
    static constexpr double kRowsPerMember = 2.5;
};

// The statements a recordset reads a SELECT with. SQLite text is ready to prepare; Jet text is
// translated when first needed, since most results are never read from their end.
struct ReadPlan {
    std::string forward;     // SQLite: the rows (or a keyset's rowids) in order, the first at once
    std::string scan;        // SQLite: the same, sorted whole; what a whole pass reads. Empty for none
    std::string reverseJet;  // Jet: the same order from its end; empty where it cannot be read so
    std::string countJet;    // Jet: how many records it gives; empty beside an empty reverseJet
    std::string verb;        // the statement's first keyword, upper case
    std::string error;       // why `forward` could not be translated
};

// Whether an ORDER BY of the SELECT names a column by its place in the select list.
bool OrdersByOrdinal(const std::vector<pvjet::Token>& toks, const pvjet::SelectShape& sh);

// A dynaset over one table read as a keyset: `forward` gives the rowids (named `rowid`) in the
// statement's order, its ties broken by the rowid.
ReadPlan PlanKeyset(Connection& c, const std::string& jet, const std::vector<pvjet::Token>& toks,
                    const pvjet::SelectShape& sh, const std::string& rowid);

// Any other statement, read row by row: `forward` gives its rows.
ReadPlan PlanRows(Connection& c, const std::string& jet, const std::vector<pvjet::Token>& toks,
                  const pvjet::SelectShape& sh);

// The statements that count a statement's records: `flat` (a row per record, no column asked
// for) where its shape allows one, else empty; `wrapped` always. SQLite text; `error` when the
// statement cannot be read. Without a connection, no condition is answered from its index.
struct CountPlan {
    std::string flat, wrapped, error;
};
CountPlan PlanCount(Connection* c, const std::string& jet);

}  // namespace pvdao
