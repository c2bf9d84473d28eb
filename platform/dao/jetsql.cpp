/*
 * Translates Jet SQL into SQLite SQL and examines the shape of SELECT statements. A Lexer cuts
 * text into blanks, strings, bracketed names, date literals, numbers, words and punctuation, and
 * keeps each token's byte span. Translate sends definitions (CREATE, DROP, ALTER) to
 * TranslateText, which holds the whole token list to rewrite text column types and index names,
 * and sends everything else to TranslateStream, which reads at most two tokens ahead.
 * AnalyzeSelect finds where a SELECT's clauses start at depth 0. The helpers built on it splice
 * the original Jet text at token offsets to strengthen joins, add index hints or conditions, and
 * apply a filter and sort. JetLike matches Jet's LIKE patterns, and ParseJetDate turns #...#
 * literals into OLE day numbers.
 */
#include "platform/dao/jetsql.h"

#include "platform/base/textcase.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace pvjet {

namespace {

// Bytes from 0x80 up count as letters, so UTF-8 text runs on inside a word. '$' may continue a
// word but cannot start one.
bool IsIdentStart(unsigned char c) { return c == '_' || std::isalpha(c) || c >= 0x80; }
bool IsIdentChar(unsigned char c) { return c == '_' || c == '$' || std::isalnum(c) || c >= 0x80; }

// Days from 1899-12-30 to y-m-d (proleptic Gregorian).
long DaysFromCivil(int y, int m, int d)
{
    // Years start in March, so that January and February belong to the year before and a leap day
    // falls at the year's end. era counts 400-year cycles, with negative years rounded down.
    // Tracing 1899-12-30 gives 0, and 1900-01-01 gives 2.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + 25569;  // 25569 = days from 1899-12-30 to 1970-01-01
}

// The byte length of a UTF-8 sequence, read from its lead byte: 0xC3 gives 2 and 0xE2 gives 3. A
// continuation byte or an invalid lead counts as 1, so broken text moves on one byte at a time.
size_t Utf8Len(unsigned char c)
{
    if (c < 0x80) return 1;
    if ((c >> 5) == 6) return 2;
    if ((c >> 4) == 14) return 3;
    if ((c >> 3) == 30) return 4;
    return 1;
}

}  // namespace

// True when a '.' lies right before or right after token k, with blanks skipped. In "Tree .
// Order", both Tree and Order qualify.
bool IsQualifiedPart(const std::vector<Token>& toks, size_t k)
{
    auto isDot = [&](size_t j) { return toks[j].kind == TokKind::Punct && toks[j].text == "."; };
    size_t j = k;
    while (j > 0 && toks[j - 1].kind == TokKind::Space) --j;
    if (j > 0 && isDot(j - 1)) return true;
    j = k + 1;
    while (j < toks.size() && toks[j].kind == TokKind::Space) ++j;
    return j < toks.size() && isDot(j);
}

// Keyword tests compare against this ASCII upper-case form of the word.
std::string UpperWord(std::string_view w)
{
    std::string r(w);
    for (char& c : r) c = PvUpperAscii(c);
    return r;
}

bool IsWord(const Token& t, const char* kw) { return t.kind == TokKind::Word && UpperWord(t.text) == kw; }

// A name goes in brackets unless it holds ']' itself. In that case it goes in double quotes, with
// each '"' doubled: Order gives [Order], and a]b gives "a]b".
std::string QuoteName(std::string_view name)
{
    if (name.find(']') == std::string_view::npos) return "[" + std::string(name) + "]";
    std::string r = "\"";
    for (char c : name) {
        if (c == '"') r += '"';
        r += c;
    }
    return r + "\"";
}

// Each single quote is doubled: O'Brien gives 'O''Brien'.
std::string QuoteString(std::string_view text)
{
    std::string r = "'";
    for (char c : text) {
        if (c == '\'') r += '\'';
        r += c;
    }
    return r + "'";
}

namespace {

// Reads one token at a time, so that a long statement is translated without a token list as
// long as itself.
class Lexer {
public:
    // The lexer keeps only a view, so the text must outlive it. The position only moves forward.
    explicit Lexer(std::string_view s) : s_(s) {}
    // 1 with the next token in t, 0 at the end, -1 (and a reason) on an unterminated string,
    // bracket or date literal.
    int Next(Token& t, std::string* error)
    {
        // i aliases the member, so each return leaves the lexer just past the token it gave.
        size_t& i = i_;
        const std::string_view s = s_;
        const size_t n = s.size();
        if (i >= n) return 0;
        auto fail = [&](const char* why) {
            if (error) *error = why;
            return -1;
        };
        const unsigned char c = (unsigned char)s[i];
        t.text.clear();
        t.pos = i;
        // A run of blanks becomes one Space token whose text is " ", while pos and end still cover
        // the whole run.
        if (std::isspace(c)) {
            while (i < n && std::isspace((unsigned char)s[i])) ++i;
            t.kind = TokKind::Space;
            t.text = " ";
        } else if (c == '\'' || c == '"') {
            const char q = char(c);
            ++i;
            bool closed = false;
            while (i < n) {
                const size_t e = s.find(q, i);
                if (e == std::string_view::npos) {
                    i = n;
                    break;
                }
                t.text.append(s.data() + i, e - i);
                i = e + 1;
                if (i < n && s[i] == q) {
                    t.text += q;
                    ++i;
                    continue;
                }
                closed = true;
                break;
            }
            if (!closed) return fail("unterminated string");
            t.kind = TokKind::String;
        } else if (c == '[' || c == '`') {
            const char close = c == '[' ? ']' : '`';
            const size_t e = s.find(close, i + 1);
            if (e == std::string_view::npos) return fail("unterminated name");
            t.kind = TokKind::Bracket;
            t.text.assign(s.substr(i + 1, e - i - 1));
            i = e + 1;
        } else if (c == '#') {
            const size_t e = s.find('#', i + 1);
            if (e == std::string_view::npos) return fail("unterminated date");
            t.kind = TokKind::Date;
            t.text.assign(s.substr(i + 1, e - i - 1));
            i = e + 1;
        } else if (std::isdigit(c) || (c == '.' && i + 1 < n && std::isdigit((unsigned char)s[i + 1]))) {
            while (i < n && (std::isalnum((unsigned char)s[i]) || s[i] == '.')) {
                // exponent sign
                if ((s[i] == 'e' || s[i] == 'E') && i + 1 < n && (s[i + 1] == '+' || s[i + 1] == '-')) ++i;
                ++i;
            }
            t.kind = TokKind::Number;
            t.text.assign(s.substr(t.pos, i - t.pos));
        } else if (IsIdentStart(c)) {
            while (i < n && IsIdentChar((unsigned char)s[i])) ++i;
            // A word takes in every byte IsIdentChar allows, keywords included; callers tell them
            // apart with IsWord.
            t.kind = TokKind::Word;
            t.text.assign(s.substr(t.pos, i - t.pos));
        } else {
            // Punctuation is one character, or one of these pairs when the next character
            // completes it. So "<>" is one token, and "<-" is two.
            static const char* two[] = {"<>", "<=", ">=", "!=", "==", "||"};
            t.kind = TokKind::Punct;
            t.text.assign(1, char(c));
            for (const char* op : two) {
                if (i + 1 < n && s[i] == op[0] && s[i + 1] == op[1]) {
                    t.text = op;
                    break;
                }
            }
            i += t.text.size();
        }
        // end lies just past the token, so a caller can take jet.substr(pos, end - pos) for the
        // token's exact source text.
        t.end = i;
        return 1;
    }

private:
    std::string_view s_;
    size_t i_ = 0;
};

}  // namespace

// On an error the list holds the tokens read before it, and error gets the reason when it is not
// null.
bool Tokenize(std::string_view s, std::vector<Token>& out, std::string* error)
{
    out.clear();
    Lexer lex(s);
    Token t;
    int r;
    while ((r = lex.Next(t, error)) > 0) out.push_back(t);
    return r == 0;
}

// Reads y-m-d when the first number is above 31, m/d/y otherwise, or a bare time. An optional
// h:m[:s] time with AM or PM may follow the date. The result counts days from 1899-12-30 plus the
// fraction of a day.
bool ParseJetDate(std::string_view text, double& ole)
{
    std::string t(text);
    int a = 0, b = 0, c = 0, h = 0, mi = 0, sec = 0;
    int used = 0;
    long days = 0;
    const char* p = t.c_str();
    while (*p == ' ') ++p;
    // A dashed date with a small first number fails this test and the slash test. The time test
    // then reads one number and stops at the dash, so the literal is rejected.
    if (std::sscanf(p, "%d-%d-%d%n", &a, &b, &c, &used) == 3 && a > 31) {
        if (b < 1 || b > 12 || c < 1 || c > 31) return false;
        days = DaysFromCivil(a, b, c);
        p += used;
    } else if (std::sscanf(p, "%d/%d/%d%n", &a, &b, &c, &used) == 3) {
        // A two-digit year below 30 falls in the 2000s and any other in the 1900s: 05 reads as
        // 2005, and 45 as 1945.
        if (c < 100) c += c < 30 ? 2000 : 1900;
        if (a < 1 || a > 12 || b < 1 || b > 31) return false;
        days = DaysFromCivil(c, a, b);
        p += used;
    } else if (std::sscanf(p, "%d:%d%n", &h, &mi, &used) == 2) {
        days = 0;
    } else {
        return false;
    }
    while (*p == ' ') ++p;
    // Anything after the date must be a time, with seconds optional. Other text rejects the
    // literal.
    if (*p) {
        used = 0;
        if (std::sscanf(p, "%d:%d:%d%n", &h, &mi, &sec, &used) != 3) {
            sec = 0;
            used = 0;
            if (std::sscanf(p, "%d:%d%n", &h, &mi, &used) != 2) return false;
        }
        p += used;
        while (*p == ' ') ++p;
        // After the time only AM, PM or nothing may follow. 12 AM gives hour 0, 1 PM gives 13, and
        // 12 PM stays 12.
        std::string ampm = UpperWord(p);
        if (ampm == "PM" && h < 12)
            h += 12;
        else if (ampm == "AM" && h == 12)
            h = 0;
        else if (!ampm.empty() && ampm != "AM" && ampm != "PM")
            return false;
        if (h < 0 || h > 23 || mi < 0 || mi > 59 || sec < 0 || sec > 59) return false;
    }
    // For example, 18:00 gives 64800 / 86400 = 0.75.
    const double frac = (h * 3600 + mi * 60 + sec) / 86400.0;
    // OLE dates before 1899-12-30 keep the time part positive: -1.25 is 1899-12-29 06:00.
    ole = days >= 0 ? days + frac : days - frac;
    return true;
}

namespace {

// Does what QuoteString does but appends in place, one run between quotes at a time.
void AppendQuoted(std::string& o, std::string_view text)
{
    o += '\'';
    for (size_t i = 0;;) {
        const size_t q = text.find('\'', i);
        if (q == std::string_view::npos) {
            o.append(text.data() + i, text.size() - i);
            break;
        }
        o.append(text.data() + i, q + 1 - i);
        o += '\'';
        i = q + 1;
    }
    o += '\'';
}

// Appends the SQLite form of one token; `qualified`: it stands beside a '.'. False (and a reason)
// on a date literal that cannot be read.
bool AppendToken(std::string& o, const Token& t, bool qualified, std::string& error)
{
    // Each token kind maps to its SQLite text, and only dates can fail.
    switch (t.kind) {
    case TokKind::Space: o += ' '; break;
    case TokKind::String: AppendQuoted(o, t.text); break;
    case TokKind::Bracket: o += QuoteName(t.text); break;
    case TokKind::Number: o += t.text; break;
    // %.17g writes enough digits for the day number to read back as the same double.
    case TokKind::Date: {
        double d = 0;
        if (!ParseJetDate(t.text, d)) {
            error = "invalid date literal #" + t.text + "#";
            return false;
        }
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.17g", d);
        o += buf;
        break;
    }
    // Jet's & concatenation becomes SQLite's ||, and every other operator passes through
    // unchanged.
    case TokKind::Punct: o += t.text == "&" ? "||" : t.text; break;
    case TokKind::Word: {
        // TRUE becomes (-1) in parentheses, so a minus before it gives -(-1) rather than --1,
        // which SQLite would read as the start of a comment. A word beside a dot goes in brackets
        // even when it is no keyword.
        const std::string u = UpperWord(t.text);
        // Jet takes any word beside a dot as a name (Tree.Order); SQLite reads its
        // keywords as keywords there, so the parts of a qualified name go in brackets.
        if (qualified)
            o += QuoteName(t.text);
        else if (u == "TRUE")
            o += "(-1)";
        else if (u == "FALSE")
            o += "0";
        else if (u == "DISTINCTROW")
            o += "DISTINCT";
        else if (u == "MOD")
            o += "%";
        else
            o += t.text;
        break;
    }
    }
    return true;
}

bool IsDot(const Token& t) { return t.kind == TokKind::Punct && t.text == "."; }

// The statement's first keyword, upper case; empty when it starts otherwise.
std::string VerbOf(std::string_view jet)
{
    // The lexer's reasons are ignored here, and an error just ends the scan with an empty verb.
    Lexer lex(jet);
    Token t;
    while (lex.Next(t, nullptr) > 0) {
        if (t.kind == TokKind::Word) return UpperWord(t.text);
        // Blanks and opening parentheses are skipped, so "(SELECT ...)" gives SELECT. A string,
        // number or other punctuation before the first word gives empty.
        if (t.kind != TokKind::Space && !(t.kind == TokKind::Punct && t.text == "(")) break;
    }
    return {};
}

// A statement that defines nothing, token by token: an UPDATE with 50,000 texts in its IN list
// holds no list of 100,000 tokens beside its text.
Translation TranslateStream(std::string_view jet)
{
    // The verb is filled in only at the ends, so an error part-way still reports the statement's
    // verb.
    Translation tr;
    std::string& o = tr.sql;
    o.reserve(jet.size() + 16);
    Lexer lex(jet);
    // ahead is a ring of two tokens already read past cur. firstAhead is the oldest slot, and
    // nAhead says how many are held.
    Token cur, ahead[2];
    size_t nAhead = 0, firstAhead = 0;
    // The ring is emptied before the lexer is read again, so tokens read ahead still come out in
    // order.
    auto next = [&](Token& t) -> int {
        if (nAhead == 0) return lex.Next(t, &tr.error);
        std::swap(t, ahead[firstAhead]);
        firstAhead = (firstAhead + 1) % 2;
        --nAhead;
        return 1;
    };
    bool afterDot = false;  // the last token that was not a blank was a '.'
    int r;
    while ((r = next(cur)) > 0) {
        bool qualified = false;
        if (cur.kind == TokKind::Word) {
            // A word is qualified when the last solid token was a dot, or when the next one is.
            // Two tokens of lookahead are enough, since the lexer merges a run of blanks into one
            // Space token.
            qualified = afterDot;
            // The next token that is not a blank: at most a blank lies between.
            while (!qualified && nAhead < 2) {
                Token& slot = ahead[(firstAhead + nAhead) % 2];
                const int got = lex.Next(slot, &tr.error);
                // A lexer error met while looking ahead is kept in r, so the main loop stops at
                // once without appending cur.
                if (got < 0) r = got;
                if (got <= 0) break;
                ++nAhead;
                if (slot.kind != TokKind::Space) {
                    qualified = IsDot(slot);
                    break;
                }
            }
            if (r < 0) break;
        }
        // Blanks leave afterDot as it is, so b in "a . b" still counts as qualified.
        if (cur.kind != TokKind::Space) afterDot = IsDot(cur);
        // A date literal that cannot be read ends the translation here, with the reason in
        // tr.error.
        if (!AppendToken(o, cur, qualified, tr.error)) {
            tr.verb = VerbOf(jet);
            return tr;
        }
    }
    // For an unterminated string, name or date, the output built so far is cleared, and tr.error
    // holds the reason.
    if (r < 0) {
        o.clear();
        return tr;
    }
    tr.verb = VerbOf(jet);
    return tr;
}

// Unlike the stream path, this keeps every token, so the index rewrite below can look at later
// words.
Translation TranslateText(std::string_view jet)
{
    Translation tr;
    std::vector<Token> toks;
    // On a lexer error both sql and verb stay empty.
    if (!Tokenize(jet, toks, &tr.error)) return tr;
    tr.verb = VerbOf(jet);
    // These flags hold for any CREATE or DROP. The rewrite below acts only where INDEX follows.
    const bool createIndex = tr.verb == "CREATE";
    const bool dropIndex = tr.verb == "DROP";
    // Jet compares and orders text without regard to case; columns made here do the same.
    bool ddl = tr.verb == "ALTER";
    // A CREATE defines columns only when its first word after CREATE is TABLE. So CREATE TABLE
    // counts and CREATE UNIQUE INDEX does not, while ALTER always counts.
    if (tr.verb == "CREATE")
        for (const Token& t : toks)
            if (t.kind == TokKind::Word && UpperWord(t.text) != "CREATE") {
                ddl = UpperWord(t.text) == "TABLE";
                break;
            }
    static const char* const textTypes[] = {"TEXT",     "CHAR",      "VARCHAR", "MEMO",         "LONGTEXT",
                                            "LONGCHAR", "NOTE",      "STRING",  "ALPHANUMERIC", "NCHAR",
                                            "NVARCHAR", "CHARACTER", "NTEXT"};
    const Token* prev = nullptr;  // last token that was not a blank
    std::string& o = tr.sql;
    o.reserve(jet.size() + 16);
    for (size_t k = 0; k < toks.size(); ++k) {
        const Token& t = toks[k];
        const Token* before = prev;
        if (t.kind != TokKind::Space) prev = &t;
        // A text type is recognised only right after a name, which is where a column's type
        // stands. In "CREATE TABLE T ([Name] TEXT (50), Note MEMO)", TEXT (50) becomes TEXT(50)
        // COLLATE NOCASE, and MEMO becomes MEMO COLLATE NOCASE. Note, which follows a comma, stays
        // a column name.
        if (ddl && t.kind == TokKind::Word && before &&
            (before->kind == TokKind::Word || before->kind == TokKind::Bracket)) {
            const std::string u = UpperWord(t.text);
            bool isText = false;
            for (const char* tt : textTypes) isText = isText || u == tt;
            if (isText) {
                o += t.text;
                // a size in parentheses stays with the type
                size_t j = k + 1;
                while (j < toks.size() && toks[j].kind == TokKind::Space) ++j;
                if (j + 2 < toks.size() && toks[j].text == "(" && toks[j + 1].kind == TokKind::Number &&
                    toks[j + 2].text == ")") {
                    o += "(" + toks[j + 1].text + ")";
                    // k jumps to the ')' and prev now points at it, so the word after the type
                    // does not follow a name. Blanks between the type and "(" are dropped.
                    k = j + 2;
                    prev = &toks[k];
                }
                o += " COLLATE NOCASE";
                continue;
            }
        }
        // Every other token is translated as in the stream path, with its qualification taken from
        // the full list.
        if (!AppendToken(o, t, IsQualifiedPart(toks, k), tr.error)) return tr;
    }
    // Jet index names belong to their table; SQLite's are global, so each index is stored
    // under "table.name" and the statements that name one are rewritten accordingly.
    if (createIndex || dropIndex) {
        // The rewrite works on solid tokens: CREATE or DROP, an optional UNIQUE, then INDEX, name,
        // ON, table. A statement of any other shape keeps the translation already made.
        std::vector<const Token*> w;
        for (const Token& t : toks)
            if (t.kind != TokKind::Space) w.push_back(&t);
        size_t i = 1;
        if (createIndex && i < w.size() && IsWord(*w[i], "UNIQUE")) ++i;
        if (i < w.size() && IsWord(*w[i], "INDEX") && i + 3 < w.size() && IsWord(*w[i + 2], "ON")) {
            // The names are token text, so a bracketed name arrives without its brackets.
            const std::string idx = w[i + 1]->text, table = w[i + 3]->text;
            std::string out;
            if (createIndex) {
                out = "CREATE ";
                if (i == 2) out += "UNIQUE ";
                // "CREATE UNIQUE INDEX ByName ON [People] ([Last], First DESC) WITH PRIMARY" gives
                // "CREATE UNIQUE INDEX [People.ByName] ON [People] ( [Last] , First DESC ) ". This
                // replaces the whole translation made above.
                out += "INDEX " + QuoteName(table + "." + idx) + " ON " + QuoteName(table) + " ";
                // columns up to the closing parenthesis; Jet's WITH options have no SQLite form
                size_t k = i + 4;
                int depth = 0;
                for (; k < w.size(); ++k) {
                    const Token& t = *w[k];
                    if (t.kind == TokKind::Punct && t.text == "(") ++depth;
                    if (t.kind == TokKind::Punct && t.text == ")") --depth;
                    // Tokens are copied as read, not through AppendToken, with a space after each.
                    // Strings and brackets both become quoted names. Copying ends at the ')' that
                    // closes the column list, so everything after it is dropped.
                    out += t.kind == TokKind::Bracket  ? QuoteName(t.text)
                           : t.kind == TokKind::String ? QuoteName(t.text)
                                                       : t.text;
                    out += ' ';
                    if (depth == 0 && t.text == ")") break;
                }
            } else {
                // Jet's "DROP INDEX idx ON table" becomes "DROP INDEX [table.idx]".
                out = "DROP INDEX " + QuoteName(table + "." + idx);
            }
            tr.sql = out;
        }
    }
    return tr;
}

}  // namespace

// Every statement is scanned once for its verb. Only definitions pay for a full token list, so the
// stream path keeps memory near the size of the statement's own text.
Translation Translate(std::string_view jet)
{
    // Definitions are short, and read with a look at their later words.
    const std::string verb = VerbOf(jet);
    if (verb == "CREATE" || verb == "DROP" || verb == "ALTER") return TranslateText(jet);
    return TranslateStream(jet);
}

// Both sides are folded with PvUpperCase, and the whole value must match. '?' takes one character,
// counting a UTF-8 sequence as one, and '#' takes one ASCII digit. '[...]' is a set that may hold
// ranges and may be negated with '!', and '*' takes any run.
bool JetLike(std::string_view pattern, std::string_view value)
{
    const std::string p = PvUpperCase(pattern);
    const std::string v = PvUpperCase(value);
    // Iterative matcher with one backtrack point for '*'.
    size_t pi = 0, vi = 0, starP = std::string::npos, starV = 0;
    // Matches one pattern item against the character at vpos. It moves ppos past the item and
    // gives the character's length in vlen. A sequence cut off at the end counts only the bytes
    // that are left.
    auto matchOne = [&](size_t& ppos, size_t vpos, size_t& vlen) -> bool {
        vlen = Utf8Len((unsigned char)v[vpos]);
        if (vpos + vlen > v.size()) vlen = v.size() - vpos;
        const std::string_view ch(v.data() + vpos, vlen);
        const char pc = p[ppos];
        if (pc == '?') {
            ++ppos;
            return true;
        }
        if (pc == '#') {
            ++ppos;
            return vlen == 1 && std::isdigit((unsigned char)ch[0]);
        }
        if (pc == '[') {
            // The search for ']' starts two places on, so in "[]]" the first ']' is a member and
            // "[]]" matches "]".
            const size_t close = p.find(']', ppos + 2);
            if (close == std::string::npos) {  // a lone '[' matches itself
                ++ppos;
                return ch == "[";
            }
            size_t k = ppos + 1;
            bool negate = false;
            // '!' negates only when a member follows it, so "[!]" is a set holding '!'.
            if (p[k] == '!' && k + 1 < close) {
                negate = true;
                ++k;
            }
            bool hit = false;
            while (k < close) {
                size_t l = Utf8Len((unsigned char)p[k]);
                std::string_view lo(p.data() + k, std::min(l, close - k));
                k += lo.size();
                std::string_view hi = lo;
                // '-' makes a range only when a member follows it before ']', so the '-' in "[a-]"
                // is a member.
                if (k + 1 < close && p[k] == '-') {
                    size_t l2 = Utf8Len((unsigned char)p[k + 1]);
                    hi = std::string_view(p.data() + k + 1, std::min(l2, close - k - 1));
                    k += 1 + hi.size();
                }
                // Members compare as byte strings. UTF-8 byte order follows code point order, so
                // ranges of non-ASCII characters work by code point.
                if (ch >= lo && ch <= hi) hit = true;
            }
            ppos = close + 1;
            return hit != negate;
        }
        // Any other pattern character is a literal, compared as a whole UTF-8 sequence.
        size_t l = Utf8Len((unsigned char)pc);
        if (ppos + l > p.size()) l = p.size() - ppos;
        const bool eq = std::string_view(p.data() + ppos, l) == ch;
        ppos += l;
        return eq;
    };
    while (vi < v.size()) {
        // A star records where the pattern resumes and where the value stood. After a later
        // mismatch the star takes one more character and matching restarts. For "A*C" against
        // "ABBC", the star grows over B, then B again, and C then matches.
        if (pi < p.size() && p[pi] == '*') {
            starP = ++pi;
            starV = vi;
            continue;
        }
        size_t np = pi, vlen = 0;
        if (pi < p.size() && matchOne(np, vi, vlen)) {
            pi = np;
            vi += vlen;
            continue;
        }
        // Without an earlier star, a mismatch or a used-up pattern ends the match.
        if (starP == std::string::npos) return false;
        pi = starP;
        starV += Utf8Len((unsigned char)v[starV]);
        vi = starV;
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    // Stars left at the end match nothing. Any other pattern left over fails, so "AB" against "A"
    // is false.
    return pi == p.size();
}

// Makes one pass, with depth counting parentheses. The first word that stands beside no dot
// decides isSelect, and anything other than SELECT returns at once. Words beside a dot are
// skipped, so T.Order starts no clause.
SelectShape AnalyzeSelect(const std::vector<Token>& toks)
{
    SelectShape sh;
    int depth = 0;
    size_t firstWord = SelectShape::npos;
    for (size_t k = 0; k < toks.size(); ++k) {
        const Token& t = toks[k];
        if (t.kind == TokKind::Punct && t.text == "(") {
            ++depth;
            continue;
        }
        if (t.kind == TokKind::Punct && t.text == ")") {
            --depth;
            continue;
        }
        if (t.kind != TokKind::Word || IsQualifiedPart(toks, k)) continue;
        const std::string u = UpperWord(t.text);
        if (firstWord == SelectShape::npos) {
            firstWord = k;
            sh.isSelect = u == "SELECT";
            if (!sh.isSelect) return sh;
            continue;
        }
        // An aggregate anywhere before the first depth-0 FROM, including inside a subquery in the
        // select list, marks the statement as an aggregate.
        if (u == "COUNT" || u == "SUM" || u == "MIN" || u == "MAX" || u == "AVG" || u == "TOTAL" ||
            u == "GROUP_CONCAT" || u == "FIRST" || u == "LAST" || u == "STDEV" || u == "VAR")
            if (sh.fromTok == SelectShape::npos) sh.aggregate = true;
        // Clause words count only at depth 0. FROM and WHERE keep their first position, while
        // GROUP, HAVING and ORDER keep their last.
        if (depth != 0) continue;
        if (u == "TOP" || u == "LIMIT" || u == "OFFSET") sh.limited = true;
        if (u == "DISTINCT" || u == "DISTINCTROW")
            sh.distinct = true;
        else if (u == "FROM" && sh.fromTok == SelectShape::npos)
            sh.fromTok = k;
        else if (u == "WHERE" && sh.whereTok == SelectShape::npos)
            sh.whereTok = k;
        else if (u == "GROUP")
            sh.groupTok = k;
        else if (u == "HAVING")
            sh.havingTok = k;
        else if (u == "ORDER")
            sh.orderTok = k;
        else if (u == "UNION" || u == "INTERSECT" || u == "EXCEPT")
            sh.compound = true;
    }
    if (!sh.isSelect || sh.fromTok == SelectShape::npos) return sh;
    // the FROM list: up to the next clause at depth 0
    size_t end = toks.size();
    // The FROM list ends at the earliest clause after it.
    for (size_t c : {sh.whereTok, sh.groupTok, sh.havingTok, sh.orderTok})
        if (c != SelectShape::npos && c > sh.fromTok && c < end) end = c;
    std::vector<const Token*> w;
    for (size_t k = sh.fromTok + 1; k < end; ++k)
        if (toks[k].kind != TokKind::Space) w.push_back(&toks[k]);
    auto nameTok = [](const Token* t) { return t->kind == TokKind::Bracket || t->kind == TokKind::Word; };
    // A single table is "FROM T", "FROM T a" or "FROM T AS a". The qualifier is the alias, or the
    // table's name when there is none. "FROM T LEFT JOIN ..." and comma lists are not single.
    if (w.empty() || !nameTok(w[0])) return sh;
    if (w.size() == 1) {
        sh.singleTable = true;
    } else if (w.size() == 2 && nameTok(w[1]) && !IsWord(*w[1], "JOIN") && !IsWord(*w[1], "LEFT") &&
               !IsWord(*w[1], "INNER") && !IsWord(*w[1], "RIGHT")) {
        sh.singleTable = true;
        sh.qualifier = w[1]->text;
    } else if (w.size() == 3 && IsWord(*w[1], "AS") && nameTok(w[2])) {
        sh.singleTable = true;
        sh.qualifier = w[2]->text;
    }
    if (sh.singleTable) {
        sh.table = w[0]->text;
        if (sh.qualifier.empty()) sh.qualifier = sh.table;
    }
    return sh;
}

namespace {

bool IsPunct(const Token& t, const char* text) { return t.kind == TokKind::Punct && t.text == text; }
bool IsNameTok(const Token& t) { return t.kind == TokKind::Bracket || t.kind == TokKind::Word; }

// The tokens of [from, to) that are not blanks.
std::vector<size_t> Solid(const std::vector<Token>& toks, size_t from, size_t to)
{
    std::vector<size_t> w;
    for (size_t k = from; k < to && k < toks.size(); ++k)
        if (toks[k].kind != TokKind::Space) w.push_back(k);
    return w;
}

// Where the clause that starts at token `at` ends: the next clause at depth 0, or the end.
size_t ClauseEnd(const SelectShape& sh, size_t at, size_t n)
{
    size_t end = n;
    for (size_t c : {sh.fromTok, sh.whereTok, sh.groupTok, sh.havingTok, sh.orderTok})
        if (c != SelectShape::npos && c > at && c < end) end = c;
    return end;
}

// A constant at w[i] (a number, text or date, a number behind a minus); moves i past it.
bool TakeConstant(const std::vector<Token>& toks, const std::vector<size_t>& w, size_t& i, size_t e)
{
    // Only a minus may come before a number, so "-5" is one constant and "+5" is none.
    if (i < e && IsPunct(toks[w[i]], "-")) ++i;
    if (i >= e) return false;
    const TokKind k = toks[w[i]].kind;
    if (k != TokKind::Number && k != TokKind::String && k != TokKind::Date) return false;
    ++i;
    return true;
}

// The table whose column alone decides the alternative w[b, e) ("[T].[c] BETWEEN 1 AND 2",
// "T.c >= 'x'"); none holds where the column is null. False for any other form.
bool ComparedTable(const std::vector<Token>& toks, const std::vector<size_t>& w, size_t b, size_t e, std::string& table,
                   std::string& column)
{
    // The column must be written as table.column. An unqualified "c = 1" is not recognised, so it
    // never makes a table required.
    if (e < b + 4 || !IsNameTok(toks[w[b]]) || !IsPunct(toks[w[b + 1]], ".") || !IsNameTok(toks[w[b + 2]]))
        return false;
    table = toks[w[b]].text;
    column = toks[w[b + 2]].text;
    size_t i = b + 3;
    // BETWEEN takes a constant, AND, and a constant, and these must end the alternative exactly.
    if (IsWord(toks[w[i]], "BETWEEN")) {
        ++i;
        if (!TakeConstant(toks, w, i, e) || i >= e || !IsWord(toks[w[i]], "AND")) return false;
        ++i;
        return TakeConstant(toks, w, i, e) && i == e;
    }
    // One or two operator tokens made only of <, > and =, then a single constant. IS NULL, LIKE
    // and IN are not recognised.
    size_t ops = 0;
    for (; i < e && toks[w[i]].kind == TokKind::Punct && toks[w[i]].text.find_first_not_of("<>=") == std::string::npos;
         ++i)
        ++ops;
    return ops > 0 && ops <= 2 && TakeConstant(toks, w, i, e) && i == e;
}

// The table a conjunct w[b, e) of a WHERE clause requires, when every alternative of it is a
// comparison of one table's column with a constant; the column, where they all compare one.
bool RequiredTable(const std::vector<Token>& toks, const std::vector<size_t>& w, size_t b, size_t e, std::string& table,
                   std::string& column)
{
    // Parentheses around the whole conjunct.
    while (e >= b + 2 && IsPunct(toks[w[b]], "(") && IsPunct(toks[w[e - 1]], ")")) {
        // Only parentheses around the whole conjunct are stripped: "((T.a = 1))" gives "T.a = 1".
        // In "(T.a = 1) OR (T.b = 2)", depth falls to 0 before the end, so those parentheses stay.
        int depth = 0;
        bool whole = true;
        for (size_t i = b; i < e - 1 && whole; ++i) {
            if (IsPunct(toks[w[i]], "(")) ++depth;
            if (IsPunct(toks[w[i]], ")")) --depth;
            whole = depth > 0;
        }
        if (!whole) break;
        ++b;
        --e;
    }
    table.clear();
    column.clear();
    bool oneColumn = true;
    int depth = 0;
    size_t start = b;
    // The conjunct splits at OR at depth 0. "T.a = 1 OR T.a > 5" gives table T and column a, and
    // "T.a = 1 OR T.b = 2" gives T with no column. "T.a = 1 OR U.b = 2" fails, and so does an
    // alternative wrapped in its own parentheses.
    for (size_t i = b; i <= e; ++i) {
        if (i == e || (depth == 0 && IsWord(toks[w[i]], "OR"))) {
            std::string t, c;
            if (!ComparedTable(toks, w, start, i, t, c)) return false;
            if (!table.empty() && PvCompareNoCase(table, t) != 0) return false;
            oneColumn = oneColumn && (table.empty() || PvCompareNoCase(column, c) == 0);
            column = oneColumn ? c : std::string();
            table = t;
            start = i + 1;
            continue;
        }
        if (IsPunct(toks[w[i]], "(")) ++depth;
        if (IsPunct(toks[w[i]], ")")) --depth;
    }
    return !table.empty();
}

// The name a table of the FROM clause goes by: its alias when w[i] is followed by one.
size_t AliasEnd(const std::vector<Token>& toks, const std::vector<size_t>& w, size_t i)
{
    // Returns the index of the alias, or i when there is none. A bracket after the name is always
    // an alias, and a word is one unless it is listed here. So "Orders O" gives O, "Orders AS O"
    // gives O, and "Orders LEFT" gives Orders.
    if (i + 2 < w.size() && IsWord(toks[w[i + 1]], "AS") && IsNameTok(toks[w[i + 2]])) return i + 2;
    if (i + 1 < w.size() && toks[w[i + 1]].kind == TokKind::Bracket) return i + 1;
    if (i + 1 < w.size() && toks[w[i + 1]].kind == TokKind::Word) {
        static const char* const kNotAlias[] = {"ON",    "LEFT",  "RIGHT",   "INNER", "OUTER", "JOIN",
                                                "CROSS", "WHERE", "INDEXED", "NOT",   "ORDER", "GROUP"};
        for (const char* k : kNotAlias)
            if (IsWord(toks[w[i + 1]], k)) return i;
        return i + 1;
    }
    return i;
}

// The index, among the FROM clause's solid tokens, of its first table's name.
bool FirstTable(const std::vector<Token>& toks, const SelectShape& sh, std::vector<size_t>& w, size_t& at)
{
    // Opening parentheses of nested joins are skipped, so "FROM ((A INNER JOIN B ..." gives A. A
    // subquery in first place is refused. w receives the solid tokens of the FROM clause.
    if (!sh.isSelect || sh.fromTok == SelectShape::npos) return false;
    w = Solid(toks, sh.fromTok + 1, ClauseEnd(sh, sh.fromTok, toks.size()));
    at = 0;
    while (at < w.size() && IsPunct(toks[w[at]], "(")) ++at;
    return at < w.size() && IsNameTok(toks[w[at]]) && !IsWord(toks[w[at]], "SELECT");
}

}  // namespace

namespace {

// A conjunct of a WHERE clause that requires one table, and where its text lies.
struct Conjunct {
    std::string table, column;  // the column where every alternative compares the same one
    // Byte offsets in the original text from the first solid token to the last, so parentheses
    // that RequiredTable strips remain inside the span.
    size_t begin = 0, end = 0;
};

// The conjuncts of a SELECT's WHERE clause at depth 0 (BETWEEN's AND joins none) that require a
// table: every alternative of one compares a column of the table with a constant. `all` counts
// every conjunct, of whatever form.
std::vector<Conjunct> RequiredConjuncts(const std::vector<Token>& toks, const SelectShape& sh, size_t* all = nullptr)
{
    // Compound statements and statements without a WHERE give no conjuncts, and `all` is then 0.
    std::vector<Conjunct> out;
    if (all) *all = 0;
    if (!sh.isSelect || sh.compound || sh.fromTok == SelectShape::npos || sh.whereTok == SelectShape::npos) return out;
    std::vector<size_t> cond = Solid(toks, sh.whereTok + 1, ClauseEnd(sh, sh.whereTok, toks.size()));
    // A LIMIT after the conditions is none of them.
    for (size_t i = 0, depth = 0; i < cond.size(); ++i) {
        if (IsPunct(toks[cond[i]], "(")) ++depth;
        if (IsPunct(toks[cond[i]], ")")) --depth;
        if (depth == 0 && IsWord(toks[cond[i]], "LIMIT")) {
            cond.resize(i);
            break;
        }
    }
    int depth = 0;
    // After a BETWEEN at depth 0, the next AND at depth 0 belongs to it and splits nothing, then
    // clears the flag. So "T.a BETWEEN 1 AND 5 AND U.b = 2" gives two conjuncts.
    bool between = false;
    size_t start = 0;
    for (size_t i = 0; i <= cond.size(); ++i) {
        if (i == cond.size() || (depth == 0 && !between && IsWord(toks[cond[i]], "AND"))) {
            std::string table, column;
            if (all && i > start) ++*all;
            // `all` counts each non-empty conjunct whatever its form. Only those whose every
            // alternative compares one table's column go into out.
            if (i > start && RequiredTable(toks, cond, start, i, table, column))
                out.push_back({std::move(table), std::move(column), toks[cond[start]].pos, toks[cond[i - 1]].end});
            start = i + 1;
            continue;
        }
        const Token& t = toks[cond[i]];
        if (IsPunct(t, "(")) ++depth;
        if (IsPunct(t, ")")) --depth;
        if (depth == 0 && IsWord(t, "BETWEEN")) between = true;
        if (depth == 0 && IsWord(t, "AND")) between = false;
    }
    return out;
}

// One name per required conjunct, so a table can appear more than once.
std::vector<std::string> RequiredTables(const std::vector<Token>& toks, const SelectShape& sh)
{
    std::vector<std::string> out;
    for (Conjunct& c : RequiredConjuncts(toks, sh)) out.push_back(std::move(c.table));
    return out;
}

// Whether the solid tokens w[b, e) are "n1.c1 = n2.c2", perhaps in parentheses; their names.
bool ColumnEquality(const std::vector<Token>& toks, const std::vector<size_t>& w, size_t b, size_t e,
                    const Token* (&names)[4])
{
    // Stripped parentheses may wrap the equality. Then exactly seven solid tokens are needed: name
    // . name = name . name.
    while (e >= b + 2 && IsPunct(toks[w[b]], "(") && IsPunct(toks[w[e - 1]], ")")) {
        ++b;
        --e;
    }
    // names holds the first table, the first column, the second table and the second column, in
    // that order.
    constexpr size_t kTokens = 7;
    if (e != b + kTokens || !IsPunct(toks[w[b + 3]], "=")) return false;
    for (size_t side : {b, b + 4}) {
        if (!IsNameTok(toks[w[side]]) || !IsPunct(toks[w[side + 1]], ".") || !IsNameTok(toks[w[side + 2]]))
            return false;
    }
    names[0] = &toks[w[b]];
    names[1] = &toks[w[b + 2]];
    names[2] = &toks[w[b + 4]];
    names[3] = &toks[w[b + 6]];
    return true;
}

// Where the ON condition that starts at w[i] ends: the next join, a parenthesis closing around
// it, or the end of the FROM clause.
size_t OnEnd(const std::vector<Token>& toks, const std::vector<size_t>& w, size_t i)
{
    // The result is the index of the stopping token, which is the end of the condition and not
    // part of it.
    int depth = 0;
    for (; i < w.size(); ++i) {
        const Token& t = toks[w[i]];
        if (IsPunct(t, "(")) ++depth;
        if (IsPunct(t, ")") && --depth < 0) break;
        if (depth == 0 && (IsPunct(t, ",") || IsWord(t, "LEFT") || IsWord(t, "INNER") || IsWord(t, "RIGHT") ||
                           IsWord(t, "JOIN") || IsWord(t, "CROSS")))
            break;
    }
    return i;
}

}  // namespace

// Selects a row for each joined-table row that meets the conditions, so any row at all answers
// whether one exists.
std::string JoinedRows::Probe() const { return "SELECT 1 FROM " + joinedItem + " WHERE " + conditions; }

// The first table's rowids for rows joined to a matching joined-table row, with the first table's
// index forced to firstIndex.
std::string JoinedRows::Select(const std::string& firstIndex) const
{
    return "SELECT " + QuoteName(firstName) + "._ROWID_ FROM " + joinedItem + " INNER JOIN " + firstItem +
           " INDEXED BY " + QuoteName(firstIndex) + " ON " + on + " WHERE " + conditions;
}

// The joined table's join-column values for each row that meets the conditions.
std::string JoinedRows::Keys() const
{
    return "SELECT " + QuoteName(joinedName) + "." + QuoteName(joinedColumn) + " FROM " + joinedItem + " WHERE " +
           conditions;
}

// For each plain, inner or left join of a named table whose ON is one column equality between the
// first table and that table, collects the WHERE conjuncts that require the joined table. For
// "FROM A INNER JOIN B ON A.id = B.aid WHERE B.kind = 3", the conditions are "(B.kind = 3)",
// firstColumn is id, and joinedColumn is aid.
std::vector<JoinedRows> FindJoinedRows(const std::string& jet)
{
    std::vector<JoinedRows> out;
    std::vector<Token> toks;
    if (!Tokenize(jet, toks)) return out;
    const SelectShape sh = AnalyzeSelect(toks);
    const std::vector<Conjunct> conjuncts = RequiredConjuncts(toks, sh);
    std::vector<size_t> w;
    size_t at = 0;
    if (conjuncts.empty() || !FirstTable(toks, sh, w, at)) return out;
    const size_t firstEnd = AliasEnd(toks, w, at);
    auto itemText = [&](size_t b, size_t e) { return jet.substr(toks[w[b]].pos, toks[w[e]].end - toks[w[b]].pos); };
    const std::string& firstName = toks[w[firstEnd]].text;
    for (size_t i = firstEnd + 1; i + 1 < w.size(); ++i) {
        if (!IsWord(toks[w[i]], "JOIN") || !IsNameTok(toks[w[i + 1]]) || IsWord(toks[w[i + 1]], "SELECT")) continue;
        // A right or full join keeps the joined table's rows that no first-table row meets.
        const size_t kind = i >= 2 && IsWord(toks[w[i - 1]], "OUTER") ? i - 2 : i - 1;
        if (IsWord(toks[w[kind]], "RIGHT") || IsWord(toks[w[kind]], "FULL")) continue;
        const size_t nameEnd = AliasEnd(toks, w, i + 1);
        // "JOIN name [alias] ON" must follow, and a join without ON is passed over.
        if (nameEnd + 1 >= w.size() || !IsWord(toks[w[nameEnd + 1]], "ON")) continue;
        const size_t onBegin = nameEnd + 2, onEnd = OnEnd(toks, w, onBegin);
        const Token* names[4];
        if (!ColumnEquality(toks, w, onBegin, onEnd, names)) continue;
        const std::string& name = toks[w[nameEnd]].text;
        // Either side of the equality may name the first table. Names are compared without regard
        // to case, against the first table's alias when it has one.
        const bool firstLeft =
            PvCompareNoCase(names[0]->text, firstName) == 0 && PvCompareNoCase(names[2]->text, name) == 0;
        const bool firstRight =
            PvCompareNoCase(names[2]->text, firstName) == 0 && PvCompareNoCase(names[0]->text, name) == 0;
        if (!firstLeft && !firstRight) continue;
        JoinedRows j;
        // Conditions join as "(c1) AND (c2)", and spans records where each conjunct lies in the
        // statement's text.
        for (const Conjunct& c : conjuncts) {
            if (PvCompareNoCase(c.table, name) != 0) continue;
            j.conditions += (j.conditions.empty() ? "(" : " AND (") + jet.substr(c.begin, c.end - c.begin) + ")";
            j.spans.emplace_back(c.begin, c.end);
            ++j.conjuncts;
        }
        // A join with no condition on its table gives no entry.
        if (j.conditions.empty()) continue;
        j.firstTable = toks[w[at]].text;
        j.firstName = firstName;
        j.firstColumn = (firstLeft ? names[1] : names[3])->text;
        j.joinedName = name;
        j.joinedColumn = (firstLeft ? names[3] : names[1])->text;
        // Items are the original text from the name through the alias, such as "[Orders] AS O". on
        // is the ON condition's text without the ON keyword.
        j.firstItem = itemText(at, firstEnd);
        j.joinedItem = itemText(i + 1, nameEnd);
        j.on = itemText(onBegin, onEnd - 1);
        out.push_back(std::move(j));
    }
    return out;
}

// Counts the depth-0 conjuncts of the WHERE clause of any form. It is 0 for text that will not
// lex, for a statement that is no SELECT, for a compound, and where there is no WHERE.
size_t WhereConjuncts(const std::string& jet)
{
    std::vector<Token> toks;
    if (!Tokenize(jet, toks)) return 0;
    size_t all = 0;
    RequiredConjuncts(toks, AnalyzeSelect(toks), &all);
    return all;
}

// Only plain SELECTs qualify: a compound or one with TOP, LIMIT or OFFSET gives nothing.
std::vector<ColumnCondition> FirstTableConditions(const std::string& jet)
{
    std::vector<ColumnCondition> out;
    std::vector<Token> toks;
    if (!Tokenize(jet, toks)) return out;
    const SelectShape sh = AnalyzeSelect(toks);
    if (sh.compound || sh.limited) return out;
    std::vector<size_t> w;
    size_t at = 0;
    if (!FirstTable(toks, sh, w, at)) return out;
    const size_t firstEnd = AliasEnd(toks, w, at);
    const std::string item = jet.substr(toks[w[at]].pos, toks[w[firstEnd]].end - toks[w[at]].pos);
    // A conjunct counts when it compares one column of the first table, named by its alias or its
    // name. Conjuncts whose alternatives compare different columns are left out.
    for (const Conjunct& c : RequiredConjuncts(toks, sh))
        if (!c.column.empty() && PvCompareNoCase(c.table, toks[w[firstEnd]].text) == 0)
            out.push_back({toks[w[at]].text, toks[w[firstEnd]].text, item, c.column, c.begin, c.end});
    return out;
}

// A table that a WHERE conjunct requires cannot keep its null-extended rows, since every accepted
// comparison is false on null. A LEFT JOIN to it therefore returns the same rows as an INNER JOIN.
std::string StrengthenLeftJoins(const std::string& jet)
{
    // Most statements have no outer join: they are not read twice.
    if (PvUpperCase(jet).find("LEFT") == std::string::npos) return jet;
    std::vector<Token> toks;
    if (!Tokenize(jet, toks)) return jet;
    const SelectShape sh = AnalyzeSelect(toks);
    const std::vector<std::string> required = RequiredTables(toks, sh);
    if (required.empty()) return jet;
    // LEFT [OUTER] JOIN name [alias] of a required table becomes INNER JOIN, last first.
    const std::vector<size_t> from = Solid(toks, sh.fromTok + 1, ClauseEnd(sh, sh.fromTok, toks.size()));
    std::string out = jet;
    for (size_t i = from.size(); i-- > 0;) {
        if (!IsWord(toks[from[i]], "LEFT")) continue;
        size_t j = i + 1;
        if (j < from.size() && IsWord(toks[from[j]], "OUTER")) ++j;
        if (j + 1 >= from.size() || !IsWord(toks[from[j]], "JOIN") || !IsNameTok(toks[from[j + 1]])) continue;
        const std::string& name = toks[from[AliasEnd(toks, from, j + 1)]].text;
        const bool isRequired = std::any_of(required.begin(), required.end(),
                                            [&](const std::string& t) { return PvCompareNoCase(t, name) == 0; });
        // "LEFT OUTER JOIN" is replaced whole. The name compared is the alias when there is one,
        // as the WHERE clause names it.
        if (isRequired) out.replace(toks[from[i]].pos, toks[from[j]].end - toks[from[i]].pos, "INNER JOIN");
    }
    return out;
}

// Only the parenthesised form "(x BETWEEN v AND v)" is rewritten, and only when both bounds are
// the same number or text literal: "(T.a BETWEEN 5 AND 5)" gives "(T.a = 5)".
std::string OneValueRangesAsEqualities(const std::string& jet)
{
    if (PvUpperCase(jet).find("BETWEEN") == std::string::npos) return jet;
    std::vector<Token> toks;
    if (!Tokenize(jet, toks)) return jet;
    const std::vector<size_t> w = Solid(toks, 0, toks.size());
    auto literal = [&](size_t i) { return toks[w[i]].kind == TokKind::Number || toks[w[i]].kind == TokKind::String; };
    std::string out = jet;
    // ( name [. name] BETWEEN v AND v ), last first so that earlier offsets hold.
    for (size_t i = w.size(); i-- > 0;) {
        if (!IsPunct(toks[w[i]], "(")) continue;
        size_t k = i + 1;
        if (k >= w.size() || !IsNameTok(toks[w[k]])) continue;
        if (k + 2 < w.size() && IsPunct(toks[w[k + 1]], ".") && IsNameTok(toks[w[k + 2]])) k += 2;
        if (k + 5 >= w.size() || !IsWord(toks[w[k + 1]], "BETWEEN") || !literal(k + 2) ||
            !IsWord(toks[w[k + 3]], "AND") || !literal(k + 4) || !IsPunct(toks[w[k + 5]], ")"))
            continue;
        const Token &low = toks[w[k + 2]], &high = toks[w[k + 4]];
        // The bounds must match as written, so 5 and 5.0 stay a range.
        if (low.kind != high.kind || low.text != high.text) continue;
        const size_t from = toks[w[k + 1]].pos;
        out.replace(from, high.end - from, "= " + jet.substr(low.pos, low.end - low.pos));
    }
    return out;
}

// The first ORDER BY key must be a plain column, perhaps qualified, with an optional ASC or DESC.
// An expression such as "ORDER BY a + 1" fails. firstTable and firstName are filled even when the
// result is false.
bool FindOrderLead(const std::vector<Token>& toks, const SelectShape& sh, OrderLead& lead)
{
    std::vector<size_t> from;
    size_t at = 0;
    if (sh.orderTok == SelectShape::npos || !FirstTable(toks, sh, from, at)) return false;
    lead.firstTable = toks[from[at]].text;
    lead.firstName = toks[from[AliasEnd(toks, from, at)]].text;
    const std::vector<size_t> w = Solid(toks, sh.orderTok + 1, toks.size());
    size_t i = 0;
    if (i < w.size() && IsWord(toks[w[i]], "BY")) ++i;
    if (i >= w.size() || !IsNameTok(toks[w[i]])) return false;
    lead.qualifier.clear();
    lead.column = toks[w[i]].text;
    if (i + 2 < w.size() && IsPunct(toks[w[i + 1]], ".") && IsNameTok(toks[w[i + 2]])) {
        lead.qualifier = lead.column;
        lead.column = toks[w[i + 2]].text;
        i += 2;
    }
    ++i;
    lead.descending = i < w.size() && IsWord(toks[w[i]], "DESC");
    if (i < w.size() && (IsWord(toks[w[i]], "DESC") || IsWord(toks[w[i]], "ASC"))) ++i;
    // The key must be followed by the end, a comma or a semicolon.
    return i == w.size() || IsPunct(toks[w[i]], ",") || IsPunct(toks[w[i]], ";");
}

// Gives the name each table goes by, its alias or its name, for the first table and every table
// after JOIN or a comma. For "FROM A a INNER JOIN B ON ..., C" this gives a, B and C. Any subquery
// makes the list empty.
std::vector<std::string> FromTableNames(const std::vector<Token>& toks, const SelectShape& sh)
{
    std::vector<size_t> w;
    size_t at = 0;
    if (!FirstTable(toks, sh, w, at)) return {};
    std::vector<std::string> names{toks[w[AliasEnd(toks, w, at)]].text};
    for (size_t i = at + 1; i + 1 < w.size(); ++i) {
        if (!IsWord(toks[w[i]], "JOIN") && !IsPunct(toks[w[i]], ",")) continue;
        size_t j = i + 1;
        while (j < w.size() && IsPunct(toks[w[j]], "(")) ++j;
        if (j >= w.size() || !IsNameTok(toks[w[j]]) || IsWord(toks[w[j]], "SELECT")) return {};
        names.push_back(toks[w[AliasEnd(toks, w, j)]].text);
    }
    return names;
}

// Inserts the hint right after the first table's name or alias: "FROM Orders O WHERE" gives "FROM
// Orders O INDEXED BY [ix] WHERE". Text without a first table is returned unchanged.
std::string WithIndexHint(const std::string& jet, const std::string& index)
{
    std::vector<Token> toks;
    if (!Tokenize(jet, toks)) return jet;
    std::vector<size_t> from;
    size_t at = 0;
    if (!FirstTable(toks, AnalyzeSelect(toks), from, at)) return jet;
    std::string out = jet;
    out.insert(toks[from[AliasEnd(toks, from, at)]].end, " INDEXED BY " + QuoteName(index));
    return out;
}

// The new condition goes in front of the existing WHERE clause, which is put in parentheses:
// "WHERE a OR b" gives "WHERE cond AND (a OR b)". A statement without a WHERE is returned
// unchanged.
std::string WithLeadingCondition(const std::string& jet, const std::string& condition)
{
    std::vector<Token> toks;
    if (!Tokenize(jet, toks)) return jet;
    const SelectShape sh = AnalyzeSelect(toks);
    if (!sh.isSelect || sh.whereTok == SelectShape::npos) return jet;
    const std::vector<size_t> w = Solid(toks, sh.whereTok + 1, ClauseEnd(sh, sh.whereTok, toks.size()));
    if (w.empty()) return jet;
    const size_t b = toks[w.front()].pos, e = toks[w.back()].end;
    return jet.substr(0, b) + condition + " AND (" + jet.substr(b, e - b) + ")" + jet.substr(e);
}

// A filter is joined by AND to an existing WHERE, or added as a WHERE before GROUP BY and HAVING,
// and a sort replaces any ORDER BY. For "SELECT * FROM T WHERE a = 1 ORDER BY b" with filter "c >
// 2" and sort "d", the result is "SELECT * FROM T WHERE (a = 1) AND (c > 2) ORDER BY d".
std::string ApplyFilterAndSort(const std::string& sql, const std::string& filter, const std::string& sort)
{
    if (filter.empty() && sort.empty()) return sql;
    std::vector<Token> toks;
    if (!Tokenize(sql, toks)) {  // leave it to the engine to report
        std::string r = sql;
        if (!filter.empty()) r += " WHERE " + filter;
        if (!sort.empty()) r += " ORDER BY " + sort;
        return r;
    }
    SelectShape sh = AnalyzeSelect(toks);
    // head: everything before ORDER BY; the filter goes into the head, the sort after it
    std::string head = sh.orderTok != SelectShape::npos ? sql.substr(0, toks[sh.orderTok].pos) : sql;
    std::string order = sh.orderTok != SelectShape::npos ? sql.substr(toks[sh.orderTok].pos) : std::string();
    if (!filter.empty()) {
        // GROUP and HAVING are found only at depth 0, and the filter goes in front of the earlier
        // of the two.
        size_t clauseEnd = head.size();
        for (size_t c : {sh.groupTok, sh.havingTok})
            if (c != SelectShape::npos && toks[c].pos < clauseEnd) clauseEnd = toks[c].pos;
        const std::string tail = head.substr(clauseEnd);
        std::string body = head.substr(0, clauseEnd);
        while (!body.empty() && body.back() == ' ') body.pop_back();
        if (sh.whereTok != SelectShape::npos) {
            const size_t w = toks[sh.whereTok].end;
            const size_t c = body.find_first_not_of(' ', w);
            body = body.substr(0, w) + " (" + (c == std::string::npos ? std::string() : body.substr(c)) + ") AND (" +
                   filter + ")";
        } else {
            body += " WHERE " + filter;
        }
        head = body + (tail.empty() ? "" : " " + tail);
    }
    if (!sort.empty()) {
        while (!head.empty() && head.back() == ' ') head.pop_back();
        return head + " ORDER BY " + sort;
    }
    // With a filter but no sort, the existing ORDER BY is kept, with a space before it.
    if (!order.empty() && !head.empty() && head.back() != ' ') head += ' ';
    return head + order;
}

}  // namespace pvjet
