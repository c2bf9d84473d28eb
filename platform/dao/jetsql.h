#pragma once
// The Jet SQL the program writes, read by a small tokenizer and turned into SQLite text.
// Only the places where the two dialects differ are rewritten; values are never pasted
// into the text by this layer (callers' literals are re-quoted token by token).

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pvjet {

enum class TokKind { Space, Word, Bracket, String, Number, Date, Punct };

struct Token {
    TokKind kind;
    std::string text;  // Word/Number/Punct: as written; Bracket: the name; String: decoded; Date: inside #..#
    size_t pos = 0;    // byte offset of the token in the source
    size_t end = 0;    // one past its last byte
};

// Splits Jet SQL into tokens. Returns false (and a reason) on an unterminated string,
// bracket or date literal.
bool Tokenize(std::string_view sql, std::vector<Token>& out, std::string* error = nullptr);

// True when token k is a part of a qualified name (beside a '.'): a name, never a keyword.
bool IsQualifiedPart(const std::vector<Token>& toks, size_t k);

// Upper-case ASCII copy of a word, for keyword tests.
std::string UpperWord(std::string_view w);
bool IsWord(const Token& t, const char* upperKeyword);

// Quotes a name as an SQLite identifier ([name]); a name holding ']' is double-quoted.
std::string QuoteName(std::string_view name);
// Quotes text as an SQLite string literal.
std::string QuoteString(std::string_view text);

// Jet date literal (#m/d/yyyy [h:mm[:ss] [AM|PM]]#, #yyyy-mm-dd ...#) as an OLE date number.
bool ParseJetDate(std::string_view text, double& oleDate);

// A statement translated for SQLite.
struct Translation {
    std::string sql;    // the SQLite text
    std::string verb;   // first keyword, upper case (SELECT, UPDATE, CREATE, ...)
    std::string error;  // non-empty when the text could not be read
};
Translation Translate(std::string_view jetSql);

// Jet's LIKE: * any run, ? one character, # one digit, [abc] [a-z] [!abc] sets; no regard
// to case. Works on whole UTF-8 characters.
bool JetLike(std::string_view pattern, std::string_view value);

// Shape of a SELECT, found at nesting depth 0; npos where a clause is absent.
struct SelectShape {
    bool isSelect = false;
    size_t fromTok = npos, whereTok = npos, groupTok = npos, havingTok = npos, orderTok = npos;
    bool distinct = false, compound = false, aggregate = false;
    bool limited = false;      // TOP, LIMIT or OFFSET: which rows come depends on the order
    bool singleTable = false;  // FROM names one table, no join, no subquery
    std::string table;         // that table
    std::string qualifier;     // its alias, or the table name
    static constexpr size_t npos = size_t(-1);
};
SelectShape AnalyzeSelect(const std::vector<Token>& toks);

// A LEFT JOIN whose right table a condition of the WHERE clause requires yields no row without
// it: it is an inner join in effect, and written as one the engine may start from either side.
// A condition requires a table when it is a conjunct of the WHERE clause whose every alternative
// compares a column of that table with a constant (=, <, >, BETWEEN and the like: none holds for
// a null). Returns the statement with such joins written INNER JOIN; any other text as it was.
std::string StrengthenLeftJoins(const std::string& jetSql);

// A condition "(column BETWEEN v AND v)", both bounds the one literal, written "(column = v)": the
// same rows for every type and collation, and where an index leads with the column and holds
// another after it (a related table's rank and its record key), the engine finds a row by both
// at once; over a range it reads every entry of the range's row in the table instead.
std::string OneValueRangesAsEqualities(const std::string& jetSql);

// A table joined to the FROM clause's first table on "first.column = table.column" (either way
// round) that conjuncts of the WHERE clause require: those conjuncts, and the join, are a set of
// the first table's rows that the engine can gather from the joined table and an index of the
// first table's column alone, without reading one of the first table's rows.
struct JoinedRows {
    std::string firstTable, firstName, firstColumn;  // the table, the name it goes by, its column
    std::string firstItem, joinedItem, on;           // the FROM items and the ON condition as written
    std::string joinedName, joinedColumn;            // the name the joined table goes by, its column
    std::string conditions;                          // the conjuncts on the joined table, and-ed
    size_t conjuncts = 0;                            // how many
    std::vector<std::pair<size_t, size_t>> spans;    // where each lies in the statement
    // The joined table's rows that meet the conditions.
    std::string Probe() const;
    // The first table's rowids that the conditions leave, its rows found through firstIndex.
    std::string Select(const std::string& firstIndex) const;
    // The joined column's values on the rows that meet the conditions.
    std::string Keys() const;
};
std::vector<JoinedRows> FindJoinedRows(const std::string& jetSelect);

// How many conjuncts the WHERE clause of a SELECT has at depth 0, of whatever form; 0 for none.
size_t WhereConjuncts(const std::string& jetSelect);

// A conjunct of the WHERE clause whose every alternative compares one column of the FROM clause's
// first table with a constant: the table, the name it goes by and its FROM item as written, the
// column, and where the conjunct's text lies in the statement. None where the SELECT is compound
// or limited.
struct ColumnCondition {
    std::string table, name, item, column;
    size_t begin = 0, end = 0;
};
std::vector<ColumnCondition> FirstTableConditions(const std::string& jetSelect);

// The first ORDER BY term of a SELECT when it is a plain column, possibly qualified (empty
// qualifier otherwise), and the first table the FROM clause names with the name it goes by.
struct OrderLead {
    std::string qualifier, column;
    bool descending = false;
    std::string firstTable, firstName;
};
bool FindOrderLead(const std::vector<Token>& toks, const SelectShape& sh, OrderLead& lead);

// The names the tables of the FROM clause go by, in order; empty when it holds a subquery.
std::vector<std::string> FromTableNames(const std::vector<Token>& toks, const SelectShape& sh);

// The SELECT with "INDEXED BY index" after the FROM clause's first table; the text as it was
// when it has no such table.
std::string WithIndexHint(const std::string& jetSelect, const std::string& index);

// The SELECT with a condition put before its WHERE clause's own, which the engine then tests
// first: "WHERE condition AND (conditions)". The text as it was when it has no WHERE clause.
std::string WithLeadingCondition(const std::string& jetSelect, const std::string& condition);

// Applies a filter and a sort the way a recordset's Open and Requery do: the filter is
// and-ed with an existing WHERE, the sort replaces an existing ORDER BY. Returns Jet text.
std::string ApplyFilterAndSort(const std::string& jetSql, const std::string& filter, const std::string& sort);

}  // namespace pvjet
