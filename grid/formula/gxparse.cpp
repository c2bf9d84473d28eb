/*
 * Turns formula text into a flat array of nodes in a GXFormula and prints such an array back as
 * text. The Scanner cuts the whole input into tokens before parsing starts. The Parser then
 * descends through precedence levels over that token vector, appending nodes whose first, next and
 * prev fields hold int16_t indices of other nodes. A failing rule records an error code and a
 * character position, which gx_parse_formula copies into the engine state before it clears the
 * formula. NodeText walks the same indices recursively to rebuild the text, and gx_formula_to_text
 * adds the root, constraint, dependency list and comment in the order Run reads them.
 */
#include "grid/formula/gxparse.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "grid/formula/gxname.h"
#include "grid/formula/gxref.h"
#include "platform/base/utf8.h"

// The scanner's process-wide record: the text being scanned and where it stands.
class GX_PARSE_STATE : public CGXEngineStateBase {
public:
    // Holds a copy of the text only while gx_parse_formula runs, because the Parser keeps a
    // reference to it; it is cleared once parsing ends.
    std::string input;
    size_t offset = 0;
};

namespace {

// Creates the state on first use in slot 1 of the library's engine states, and reuses that same
// object on every later call.
GX_PARSE_STATE* ParseState()
{
    // A reference to the slot, so that storing the new object fills the slot itself.
    CGXEngineStateBase*& p = GXGetLibraryState().m_pEngineStates[1];
    if (!p) p = new GX_PARSE_STATE;
    return static_cast<GX_PARSE_STATE*>(p);
}

// The order matters: Expect turns a missing kind k of 42 or less into error 231+k (tRParen is 19,
// giving 250; tEnd gives 271), and kLevels relies on tSemi being 0.
enum Tok {
    tSemi = 0,
    tColon,
    tComma,
    tQuestion,
    tHash,
    tBackslash,
    tPlus,
    tMinus,
    tStar,
    tSlash,
    tPercent,
    tBar,
    tCaret,
    tAmp,
    tNot,
    tTilde,
    tLess,
    tGreater,
    tLParen,
    tRParen,
    tLBrace,
    tRBrace,
    tAssign,
    tPower,
    tAnd,
    tOr,
    tShl,
    tShr,
    tLe,
    tGe,
    tNe,
    tEq,
    tDotDot,
    tCellName,
    tName,
    tFuncName,
    tString,
    tNumber,
    tHex,
    tComment,
    tEnd,
    tError,
    tDot,
    tInvalidRef,
};

// The default kind is tEnd, so a token returned at the end of input needs no setup.
struct Token {
    int kind = tEnd;
    std::string text;
    size_t offset = 0;  // in bytes
    int code = 0;       // error token
};

// Both tests are ASCII only, so a byte of 0x80 or above matches neither and ends up as a tError
// token in Next.
bool IsAlpha(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The column letters of a cell-like text (after an optional "$") name a column.
bool LettersAreColumn(std::string_view t)
{
    // Skips one leading "$" and gathers the letters that follow, so "$AB12" asks gx_parse_col
    // about "AB"; a negative result means the letters are not a column.
    size_t i = t.size() && t[0] == '$' ? 1 : 0;
    std::string letters;
    while (i < t.size() && IsAlpha(static_cast<unsigned char>(t[i]))) letters += t[i++];
    return gx_parse_col(letters.c_str()) >= 0;
}

// Cell-like: optional "$", letters, optional "$", digits; returns its length or 0.
size_t CellLike(std::string_view s, size_t i)
{
    // The returned length counts from i and includes any "$" signs: for "$A$1+" it returns 4, and
    // for "AB" or "A$" (no digits) it returns 0.
    size_t j = i;
    if (j < s.size() && s[j] == '$') ++j;
    size_t k = j;
    while (k < s.size() && IsAlpha(static_cast<unsigned char>(s[k]))) ++k;
    if (k == j) return 0;
    if (k < s.size() && s[k] == '$') ++k;
    size_t d = k;
    while (d < s.size() && IsDigit(static_cast<unsigned char>(s[d]))) ++d;
    return d == k ? 0 : d - i;
}

// Reads the string_view by byte index i_, so the viewed text must outlive the scanner; once the
// input is used up, each further Next returns tEnd.
class Scanner {
public:
    explicit Scanner(std::string_view s) : s_(s) {}

    Token Next()
    {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n')) ++i_;
        Token t;
        // The offset is taken after the whitespace, so error positions point at the token itself.
        t.offset = i_;
        if (i_ >= s_.size()) return t;
        unsigned char c = static_cast<unsigned char>(s_[i_]);
        // Returns 0 past the end, so lookahead never reads out of range, and 0 matches none of the
        // characters tested.
        auto at = [&](size_t k) -> unsigned char {
            return i_ + k < s_.size() ? static_cast<unsigned char>(s_[i_ + k]) : 0;
        };
        if (c == '"') return String(t);
        // A comment swallows the rest of the input; its text excludes the two slashes.
        if (c == '/' && at(1) == '/') {
            t.kind = tComment;
            t.text = std::string(s_.substr(i_ + 2));
            i_ = s_.size();
            return t;
        }
        // The text drops the "@" and can be empty when no word character follows it.
        if (c == '@') {
            size_t j = i_ + 1;
            while (j < s_.size() && (IsAlpha(static_cast<unsigned char>(s_[j])) ||
                                     IsDigit(static_cast<unsigned char>(s_[j])) || s_[j] == '_'))
                ++j;
            t.kind = tFuncName;
            t.text = std::string(s_.substr(i_ + 1, j - i_ - 1));
            i_ = j;
            return t;
        }
        // At least one hex digit must follow "0x"; otherwise "0" scans as a number and "x" as a
        // name. The text keeps only the digits.
        if (c == '0' && (at(1) == 'x' || at(1) == 'X') && gx_hex_digit(at(2)) >= 0) {
            size_t j = i_ + 2;
            while (j < s_.size() && gx_hex_digit(static_cast<unsigned char>(s_[j])) >= 0) ++j;
            t.kind = tHex;
            t.text = std::string(s_.substr(i_ + 2, j - i_ - 2));
            i_ = j;
            return t;
        }
        // ".5" is a number, while a "." not followed by a digit is left to the operator table.
        if (IsDigit(c) || (c == '.' && IsDigit(at(1)))) return Number(t);
        if (IsAlpha(c) || c == '_' || c == '$') {
            // Word returns 0 once it has filled t as a cell name itself; otherwise the token
            // becomes a tName of n bytes.
            if (size_t n = Word(t)) return t.kind = tName, t.text = std::string(s_.substr(i_, n)), i_ += n, t;
            return t;
        }
        static const struct {
            const char* text;
            int kind;
        } kOps[] = {
            {"#AND#", tAnd},  {"#NOT#", tNot}, {"#OR#", tOr},       {"**", tPower}, {"&&", tAnd},   {"||", tOr},
            {"<<", tShl},     {">>", tShr},    {"<=", tLe},         {">=", tGe},    {"!=", tNe},    {"<>", tNe},
            {"==", tEq},      {"..", tDotDot}, {"??", tInvalidRef}, {";", tSemi},   {":", tColon},  {",", tComma},
            {"?", tQuestion}, {"#", tHash},    {"\\", tBackslash},  {"+", tPlus},   {"-", tMinus},  {"*", tStar},
            {"/", tSlash},    {"%", tPercent}, {"|", tBar},         {"^", tCaret},  {"&", tAmp},    {"!", tNot},
            {"~", tTilde},    {"<", tLess},    {">", tGreater},     {"(", tLParen}, {")", tRParen}, {"{", tLBrace},
            {"}", tRBrace},   {"=", tAssign},  {".", tDot},
        };
        for (const auto& op : kOps)
            if (s_.substr(i_).starts_with(op.text)) {
                t.kind = op.kind;
                i_ += std::strlen(op.text);
                return t;
            }
        // An unknown byte gives error 223 and advances one byte; the Parser stops scanning at the
        // first error token.
        t.kind = tError;
        t.code = 223;
        ++i_;
        return t;
    }

private:
    // A backslash skips the byte after it, so an escaped quote does not close the string; the text
    // stays escaped until Primary unescapes it. A string with no closing quote gives error 223 at
    // the opening quote.
    Token String(Token& t)
    {
        size_t j = i_ + 1;
        while (j < s_.size() && s_[j] != '"') j += s_[j] == '\\' ? 2 : 1;
        if (j >= s_.size()) {
            t.kind = tError;
            t.code = 223;
            ++i_;
            return t;
        }
        t.kind = tString;
        t.text = std::string(s_.substr(i_ + 1, j - i_ - 1));
        i_ = j + 1;
        return t;
    }

    // Takes digits, an optional fraction and a lowercase "e" exponent only when a digit follows,
    // so "1e+" yields "1", and "1.2.3" yields "1.2" followed by ".3"; an uppercase "E" is not part
    // of the number.
    Token Number(Token& t)
    {
        size_t j = i_;
        while (j < s_.size() && IsDigit(static_cast<unsigned char>(s_[j]))) ++j;
        if (j < s_.size() && s_[j] == '.') {
            ++j;
            while (j < s_.size() && IsDigit(static_cast<unsigned char>(s_[j]))) ++j;
        }
        if (j < s_.size() && s_[j] == 'e') {
            size_t k = j + 1;
            if (k < s_.size() && (s_[k] == '+' || s_[k] == '-')) ++k;
            if (k < s_.size() && IsDigit(static_cast<unsigned char>(s_[k]))) {
                while (k < s_.size() && IsDigit(static_cast<unsigned char>(s_[k]))) ++k;
                j = k;
            }
        }
        t.kind = tNumber;
        t.text = std::string(s_.substr(i_, j - i_));
        i_ = j;
        return t;
    }

    // A name, or a cell name cut from its front; returns the name's length, or 0 when
    // t already holds the cell-name token.
    size_t Word(Token& t)
    {
        size_t j = i_ + 1;
        while (j < s_.size() &&
               (IsAlpha(static_cast<unsigned char>(s_[j])) || IsDigit(static_cast<unsigned char>(s_[j])) ||
                s_[j] == '_' || s_[j] == '$' || s_[j] == '.'))
            ++j;
        std::string_view name = s_.substr(i_, j - i_);
        size_t cell = CellLike(s_, i_);
        // The whole word counts as a cell only when its entire length is cell-like and its letters
        // form a column.
        if (cell && cell == name.size() && LettersAreColumn(name)) {
            t.kind = tCellName;
            t.text = std::string(name);
            i_ = j;
            return 0;
        }
        // A cell reference before a "." is its own token, so A1..B2, A1.B2 and A1..SUM(B1)
        // scan as ranges.
        size_t dot = name.find('.');
        GXRange r;
        if (dot != std::string_view::npos && gx_parse_range(name.substr(0, dot), &r)) {
            t.kind = tCellName;
            t.text = std::string(name.substr(0, dot));
            i_ += dot;
            return 0;
        }
        // Whatever remains, dots included, is one name, e.g. "SUM.X" when "SUM" is not a range.
        return name.size();
    }

    std::string_view s_;
    size_t i_ = 0;
};

// Bounds how deeply Expression may nest.
constexpr int kMaxDepth = 100;

// Keeps references to the formula and the text, which must outlive the parser. The token vector
// always ends in tEnd or tError, and parsing stops there, so Kind() stays inside it.
class Parser {
public:
    Parser(int handle, const std::string& text, GXFormula& f) : f_(f), text_(text), handle_(handle)
    {
        Scanner sc(text);
        for (;;) {
            toks_.push_back(sc.Next());
            int k = toks_.back().kind;
            if (k == tEnd || k == tError) break;
        }
    }

    // Reads "=" expression [";" expression] ["\" item {"," item}] [comment] and then end; a
    // leading "==" fails with 274 at character 1, anything else with 253 at 0.
    bool Run()
    {
        if (Kind() != tAssign && Kind() != tEq) return Fail(253, 0);
        if (Kind() == tEq) return Fail(274, 1);
        ++p_;
        if (!Expression(f_.root)) return false;
        if (Kind() == tSemi) {
            ++p_;
            if (!Expression(f_.constraint)) return false;
        }
        if (Kind() == tBackslash) {
            ++p_;
            // Dependency items are chained through each node's next field; prev of -1 marks the
            // first item, which goes into deps.
            int16_t prev = -1;
            do {
                int16_t item;
                if (!Item(item)) return false;
                if (prev < 0)
                    f_.deps = item;
                else
                    f_.nodes[size_t(prev)].next = item;
                prev = item;
            } while (Kind() == tComma && (++p_, true));
        }
        if (Kind() == tComment) {
            f_.has_comment = true;
            f_.comment = toks_[p_].text;
            ++p_;
        }
        // Any leftover token fails with 271 (231+tEnd).
        return Expect(tEnd);
    }

    // Both stay 0 on success; position counts characters, not bytes.
    int code = 0;
    int position = 0;

private:
    int Kind() const { return toks_[p_].kind; }
    int KindAt(size_t k) const { return p_ + k < toks_.size() ? toks_[p_ + k].kind : tEnd; }

    // Clamps the byte offset to the text size and passes it to PvUtf8CharCount.
    int CharPos(size_t offset) const { return PvUtf8CharCount(text_.data(), std::min(offset, text_.size())); }

    bool Fail(int c, int pos)
    {
        code = c;
        position = pos;
        return false;
    }
    // When the current token is a scanner error, its own code (223) replaces the one the caller
    // asked for.
    bool FailHere(int c) { return Fail(Kind() == tError ? toks_[p_].code : c, CharPos(toks_[p_].offset)); }
    bool Expect(int kind)
    {
        // Kinds above 42, such as tInvalidRef, map to 225.
        if (Kind() != kind) return FailHere(kind <= 42 ? 231 + kind : 225);
        ++p_;
        return true;
    }

    // Fails with 280 at GX_MAX_NODES. Nodes refer to each other only by index, because push_back
    // can move them and make references into f_.nodes invalid.
    bool Add(GXNode n, int16_t& out)
    {
        if (f_.nodes.size() >= GX_MAX_NODES) return FailHere(280);
        f_.nodes.push_back(std::move(n));
        out = int16_t(f_.nodes.size() - 1);
        return true;
    }
    // first is the left operand (-1 for prefix and postfix operators) and next is the right one.
    bool Op(int op, int16_t first, int16_t next, int16_t& out)
    {
        GXNode n;
        n.kind = gxNodeOperator;
        n.op = op;
        n.first = first;
        n.next = next;
        return Add(std::move(n), out);
    }

    // Depth counts each parenthesis, conditional branch, call argument and "#{...}" offset; going
    // past 100 gives error 148.
    bool Expression(int16_t& out)
    {
        // "(" adds no node, so nesting needs its own bound.
        if (++depth_ > kMaxDepth) return FailHere(148);
        bool ok = Conditional(out);
        --depth_;
        return ok;
    }

    // For a ? b : c, a pair node holds b in first and c in next, and operator 23 holds a in first
    // and the pair in next. Each branch is a full Expression, so a?b:c?d:e treats c?d:e as the
    // else branch.
    bool Conditional(int16_t& out)
    {
        if (!Binary(0, out)) return false;
        if (Kind() != tQuestion) return true;
        ++p_;
        int16_t then, other, pair;
        if (!Expression(then) || !Expect(tColon) || !Expression(other)) return false;
        GXNode n;
        n.kind = gxNodePair;
        n.first = then;
        n.next = other;
        // Op reads out as the condition and then overwrites it with the new operator's index.
        if (!Add(std::move(n), pair) || !Op(23, out, pair, out)) return false;
        // Points the pair back to its operator.
        f_.nodes[size_t(pair)].prev = out;
        return true;
    }

    // The binary levels from "||" down to "*"; level 10 is the unary level.
    bool Binary(int level, int16_t& out)
    {
        static const struct {
            int tok;
            int op;
        } kLevels[10][4] = {
            {{tOr, 9}},
            {{tAnd, 8}},
            {{tBar, 12}},
            {{tCaret, 13}},
            {{tAmp, 11}},
            {{tAssign, 17}, {tEq, 17}, {tNe, 18}},
            {{tLess, 19}, {tGreater, 20}, {tLe, 21}, {tGe, 22}},
            {{tShl, 15}, {tShr, 16}},
            {{tPlus, 0}, {tMinus, 1}},
            {{tStar, 4}, {tSlash, 5}, {tPercent, 7}},
        };
        if (level == 10) return Unary(out);
        if (!Binary(level + 1, out)) return false;
        for (;;) {
            int op = -1;
            for (const auto& e : kLevels[level])
                if (e.tok == Kind() && (e.tok || e.op)) op = e.op;
            if (op < 0) return true;
            ++p_;
            int16_t right;
            if (!Binary(level + 1, right) || !Op(op, out, right, out)) return false;
        }
    }

    // Only one prefix operator is allowed: "--1" fails with 274 because Primary sees the second
    // minus. The prefix binds looser than "**", so -2**2 is -(2**2).
    bool Unary(int16_t& out)
    {
        int op = Kind() == tPlus ? 2 : Kind() == tMinus ? 3 : Kind() == tNot ? 10 : Kind() == tTilde ? 14 : -1;
        if (op >= 0) ++p_;
        if (!Power(out)) return false;
        return op < 0 || Op(op, -1, out, out);
    }

    // The loop makes "**" left-associative (2**3**2 is (2**3)**2), and because each operand is a
    // Postfix, 2**-1 fails.
    bool Power(int16_t& out)
    {
        if (!Postfix(out)) return false;
        while (Kind() == tPower) {
            ++p_;
            int16_t right;
            if (!Postfix(right) || !Op(6, out, right, out)) return false;
        }
        return true;
    }

    // Tells a postfix percent apart from the binary "%" operator.
    static bool BeginsOperand(int k)
    {
        return k == tHash || k == tLParen || k == tCellName || k == tName || k == tFuncName || k == tString ||
               k == tNumber || k == tHex || k == tInvalidRef;
    }

    bool Postfix(int16_t& out)
    {
        if (!Primary(out)) return false;
        // "50%" becomes postfix op 25, but in "7%2" a number follows, so the "%" is left for
        // Binary as op 7.
        if (Kind() == tPercent && !BeginsOperand(KindAt(1))) {
            ++p_;
            return Op(25, -1, out, out);
        }
        return true;
    }

    // The token text is parsed again as a range; failure gives 226.
    bool CellRef(int16_t& out)
    {
        GXNode n;
        n.kind = gxNodeCell;
        if (!gx_parse_range(toks_[p_].text, &n.range)) return FailHere(226);
        ++p_;
        return Add(std::move(n), out);
    }

    static bool IsRangeOp(int k) { return k == tColon || k == tDotDot || k == tDot; }

    // The right-hand side of a range operator after the left operand in out.
    bool RangeTail(int16_t& out)
    {
        if (!IsRangeOp(Kind())) return true;
        ++p_;
        int16_t right;
        if (Kind() == tCellName) {
            if (!CellRef(right)) return false;
        } else if (Kind() == tName) {
            if (!NameOperand(right, false)) return false;
        } else if (Kind() == tFuncName) {
            if (!Call(right)) return false;
        } else {
            // A scanner error keeps 223; any other token here gives 275.
            return FailHere(Kind() == tError ? 223 : 275);
        }
        GXNode& l = f_.nodes[size_t(out)];
        GXNode& r = f_.nodes[size_t(right)];
        if (l.kind == gxNodeCell && r.kind == gxNodeCell) {
            // Each corner keeps its own absolute markers, so $A1:B$2 sets ABSCOL1 and ABSROW2.
            int flags = (l.range.AbsRow1() ? GX_MAKE_ABSROW1 : 0) | (l.range.AbsCol1() ? GX_MAKE_ABSCOL1 : 0) |
                        (r.range.AbsRow1() ? GX_MAKE_ABSROW2 : 0) | (r.range.AbsCol1() ? GX_MAKE_ABSCOL2 : 0);
            gx_make_range(&l.range, l.range.Top(), l.range.Left(), r.range.Top(), r.range.Left(), flags);
            l.kind = gxNodeRange;
            // The pop happens after l and r are last used, because removing the node invalidates
            // r.
            f_.nodes.pop_back();  // the right corner is the last node made
            return true;
        }
        return Op(24, out, right, out);
    }

    // A name: a call when "(" follows, else a named cell or range.
    bool NameOperand(int16_t& out, bool rangeTail)
    {
        if (KindAt(1) == tLParen) return Call(out);
        (void)rangeTail;
        return Named(out);
    }

    // A named cell or range, looked up in the sheet.
    bool Named(int16_t& out)
    {
        GXRange r;
        GXName* entry = gx_find_name(handle_, toks_[p_].text.c_str(), &r);
        if (!entry) return FailHere(281);
        GXNode n;
        n.kind = r.Single() ? gxNodeNamedCell : gxNodeNamedRange;
        n.named = entry;
        n.text = entry->name;
        ++p_;
        return Add(std::move(n), out);
    }

    // The name is upper-cased for ASCII letters only. The call node is added first; each argument
    // gets an Arg node chained by next from the call, pointing back by prev and holding its
    // expression in first. A bare "@NAME" has no arguments. The lookup runs after the arguments,
    // so their syntax errors are reported first; an unknown name gives 227 at the name's position.
    bool Call(int16_t& out)
    {
        const Token& name = toks_[p_];
        int namePos = CharPos(name.offset);
        std::string upper = name.text;
        for (char& c : upper)
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        bool paren = KindAt(1) == tLParen;
        ++p_;
        GXNode call;
        call.kind = gxNodeCall;
        if (!Add(std::move(call), out)) return false;
        std::vector<int16_t> links;
        if (paren) {
            ++p_;
            if (Kind() != tRParen) {
                int16_t prev = out;
                for (;;) {
                    int16_t arg, link;
                    if (!Expression(arg)) return false;
                    GXNode n;
                    n.kind = gxNodeArg;
                    n.first = arg;
                    n.prev = prev;
                    if (!Add(std::move(n), link)) return false;
                    f_.nodes[size_t(prev)].next = link;
                    links.push_back(link);
                    prev = link;
                    if (Kind() != tComma) break;
                    ++p_;
                }
            }
            if (!Expect(tRParen)) return false;
        }
        GXFunctionTable* table = gx_engine_state()->function_table;
        const GXFunctionDesc* d = table ? table->Lookup(upper) : nullptr;
        if (!d) return Fail(227, namePos);
        // More than 100 arguments gives 229.
        if (links.size() > 100) return Fail(229, namePos);
        size_t counted = 0, optional = 0;
        const GXArgDesc* repeating = nullptr;
        std::vector<const GXArgDesc*> used;
        // For descriptors {required, optional, repeating, required} (none skipped), counted is 4,
        // optional is 1 and used holds the first three. At least 3 arguments are then needed, and
        // any argument past the third reuses the repeating descriptor.
        for (const GXArgDesc& a : d->args) {
            uint32_t kind = a.flags & GX_ARG_KIND;
            if (kind == GX_ARG_SKIPPED) continue;
            ++counted;
            optional += kind == GX_ARG_OPTIONAL;
            if (kind == GX_ARG_REPEATING && !repeating) repeating = &a;
            if (!repeating || repeating == &a) used.push_back(&a);
        }
        // Too few arguments gives 230.
        if (links.size() < counted - optional) return Fail(230, namePos);
        // Too many arguments with no repeating descriptor gives 229.
        if (links.size() > used.size() && !repeating) return Fail(229, namePos);
        for (size_t i = 0; i < links.size(); ++i) {
            const GXArgDesc* a = i < used.size() ? used[i] : repeating;
            GXNode& l = f_.nodes[size_t(links[i])];
            l.conversion = a->conversion;
            if (a->flags & GX_ARG_UNEVALUATED) l.flags |= GX_NODE_UNEVALUATED;
        }
        // The second argument's expression node, not its Arg link, gets GX_NODE_NODEP.
        if (upper == "XVALUE" && links.size() >= 2)
            f_.nodes[size_t(f_.nodes[size_t(links[1])].first)].flags |= GX_NODE_NODEP;
        f_.nodes[size_t(out)].func = d;
        return true;
    }

    bool Primary(int16_t& out)
    {
        switch (Kind()) {
        // "#" is the current cell, with an optional "{col[,row]}" whose expressions are stored as
        // node indices.
        case tHash: {
            ++p_;
            GXNode n;
            n.kind = gxNodeCurrent;
            if (Kind() == tLBrace) {
                ++p_;
                if (!Expression(n.col_offset)) return false;
                if (Kind() == tComma) {
                    ++p_;
                    if (!Expression(n.row_offset)) return false;
                }
                if (!Expect(tRBrace)) return false;
            }
            return Add(std::move(n), out);
        }
        case tLParen:
            // Parentheses add no node; the inner node is flagged so that NodeText can print them
            // again.
            ++p_;
            if (!Expression(out) || !Expect(tRParen)) return false;
            f_.nodes[size_t(out)].flags |= GX_NODE_PAREN;
            return true;
        case tCellName: return CellRef(out) && RangeTail(out);
        case tName:
            // A name call or a name operand may take a range tail; an "@" call never does.
            if (KindAt(1) == tLParen) return Call(out) && RangeTail(out);
            return NameOperand(out, true) && RangeTail(out);
        case tFuncName: return Call(out);
        case tString: {
            GXNode n;
            n.kind = gxNodeString;
            gx_unescape_text(n.text, toks_[p_].text);
            ++p_;
            return Add(std::move(n), out);
        }
        case tNumber: {
            GXNode n;
            n.kind = gxNodeNumber;
            errno = 0;
            n.number = std::strtod(toks_[p_].text.c_str(), nullptr);
            // Overflow to infinity, as in "1e400", fails with 282.
            if (std::isinf(n.number)) return FailHere(282);
            ++p_;
            return Add(std::move(n), out);
        }
        case tHex: {
            GXNode n;
            n.kind = gxNodeNumber;
            n.flags = GX_NODE_HEX;
            uint64_t v = 0;
            for (char c : toks_[p_].text) {
                v = v * 16 + uint64_t(gx_hex_digit(static_cast<unsigned char>(c)));
                // Fails with 88 once the value passes 32 bits, e.g. on the ninth digit of
                // 0x100000000; every value kept converts to a double exactly.
                if (v > 0xFFFFFFFFu) return FailHere(88);
            }
            n.number = double(v);
            ++p_;
            return Add(std::move(n), out);
        }
        case tInvalidRef: ++p_; return Op(26, -1, -1, out);
        // Any other token, tEnd included, gives 274 or the error token's own code.
        default: return FailHere(274);
        }
    }

    // A dependency item is an existing name, a cell, or two cells joined by a range operator and
    // merged as RangeTail merges them; a missing cell gives 264 (231+tCellName).
    bool Item(int16_t& out)
    {
        if (Kind() == tName) return Named(out);
        if (Kind() != tCellName) return FailHere(231 + tCellName);
        if (!CellRef(out)) return false;
        if (!IsRangeOp(Kind())) return true;
        ++p_;
        int16_t right;
        if (Kind() != tCellName) return FailHere(231 + tCellName);
        if (!CellRef(right)) return false;
        GXNode& l = f_.nodes[size_t(out)];
        const GXNode& r = f_.nodes[size_t(right)];
        int flags = (l.range.AbsRow1() ? GX_MAKE_ABSROW1 : 0) | (l.range.AbsCol1() ? GX_MAKE_ABSCOL1 : 0) |
                    (r.range.AbsRow1() ? GX_MAKE_ABSROW2 : 0) | (r.range.AbsCol1() ? GX_MAKE_ABSCOL2 : 0);
        gx_make_range(&l.range, l.range.Top(), l.range.Left(), r.range.Top(), r.range.Left(), flags);
        l.kind = gxNodeRange;
        // The right cell is the last node added, so it is removed.
        f_.nodes.pop_back();
        return true;
    }

    GXFormula& f_;
    const std::string& text_;
    int handle_ = 0;
    std::vector<Token> toks_;
    size_t p_ = 0;
    int depth_ = 0;
};

const char* const kOpText[] = {"+", "-",  "+",  "-",  "*",  "/", "**", "%",  "&&", "||", "!",  "&", "|", "^",
                               "~", "<<", ">>", "==", "!=", "<", ">",  "<=", ">=", "?",  "..", "%", "??"};

// Hex values print as uppercase "0x" of the unsigned conversion. Decimal values print with %g at
// 14 to 17 significant digits, keeping the first that reads back exactly: 0.1 stops at 14 and
// prints "0.1". Seventeen digits always round-trip a double, so buf is always filled.
void NumberText(double v, bool hex, std::string& out)
{
    char buf[40];
    if (hex) {
        std::snprintf(buf, sizeof buf, "0x%X", unsigned(v));
        out += buf;
        return;
    }
    // The shortest text from 14 digits up that reads back as the same double.
    for (int digits = 14; digits <= 17; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    out += buf;
}

bool IsNameNode(const GXNode& n)
{
    return n.kind == gxNodeName || n.kind == gxNodeNamedCell || n.kind == gxNodeNamedRange;
}

// An out-of-range index prints nothing. Binary operators print with no spaces, and grouping comes
// back only through the paren flag.
void NodeText(const GXFormula& f, int i, std::string& out)
{
    if (i < 0 || size_t(i) >= f.nodes.size()) return;
    const GXNode& n = f.nodes[size_t(i)];
    if (n.flags & GX_NODE_PAREN) out += '(';
    switch (n.kind) {
    case gxNodeOperator:
        // Prefix operators print before their operand in next.
        if (n.op == 2 || n.op == 3 || n.op == 10 || n.op == 14) {
            out += kOpText[n.op];
            NodeText(f, n.next, out);
        } else if (n.op == 25) {
            NodeText(f, n.next, out);
            out += '%';
        } else if (n.op == 26) {
            out += "??";
        } else if (n.op == 23) {
            NodeText(f, n.first, out);
            out += '?';
            if (n.next >= 0 && size_t(n.next) < f.nodes.size()) {
                NodeText(f, f.nodes[size_t(n.next)].first, out);
                out += ':';
                NodeText(f, f.nodes[size_t(n.next)].next, out);
            }
        } else if (n.op >= 0 && n.op <= 26) {
            NodeText(f, n.first, out);
            // A name glues onto a following "..", so they are kept apart.
            if (n.op == 24 && n.first >= 0 && IsNameNode(f.nodes[size_t(n.first)]) &&
                !(f.nodes[size_t(n.first)].flags & GX_NODE_PAREN))
                out += ' ';
            out += kOpText[n.op];
            NodeText(f, n.next, out);
        }
        break;
    case gxNodeNumber: NumberText(n.number, n.flags & GX_NODE_HEX, out); break;
    case gxNodeString:
        out += '"';
        gx_escape_text(out, n.text, true);
        out += '"';
        break;
    case gxNodeCell:
    case gxNodeRange: out += gx_range_string(n.range); break;
    case gxNodeName:
    case gxNodeNamedCell:
    case gxNodeNamedRange: out += n.text; break;
    case gxNodeCall: {
        gx_function_name_text(n.func, out);
        out += '(';
        // Arguments follow the next chain from the call node, and each Arg's first is the
        // expression printed.
        for (int l = n.next; l >= 0 && size_t(l) < f.nodes.size(); l = f.nodes[size_t(l)].next) {
            if (l != n.next) out += ',';
            NodeText(f, f.nodes[size_t(l)].first, out);
        }
        out += ')';
        break;
    }
    case gxNodeCurrent:
        out += '#';
        // The braces appear when either offset is set.
        if (n.col_offset >= 0 || n.row_offset >= 0) {
            out += '{';
            NodeText(f, n.col_offset, out);
            if (n.row_offset >= 0) {
                out += ',';
                NodeText(f, n.row_offset, out);
            }
            out += '}';
        }
        break;
    default: break;
    }
    if (n.flags & GX_NODE_PAREN) out += ')';
}

}  // namespace

// Takes ownership of the table and deletes the old one unless it is the same pointer; with
// nullptr, every call fails with 227.
void gx_set_function_table(GXFunctionTable* table)
{
    GX_ENGINE_STATE* st = gx_engine_state();
    if (st->function_table != table) delete st->function_table;
    st->function_table = table;
}

// A null text parses as an empty string. On failure the formula is reset so no partial nodes
// remain; the error flag, code and position go into the engine state, and the result is 1 or 0.
int gx_parse_formula(int handle, const char* text, GXFormula* formula)
{
    *formula = GXFormula{};
    GX_PARSE_STATE* ps = ParseState();
    // The copy lives in the parse state because the Parser keeps only a reference to its text.
    ps->input = text ? text : "";
    ps->offset = 0;
    Parser p(handle, ps->input, *formula);
    bool ok = p.Run();
    GX_ENGINE_STATE* st = gx_engine_state();
    st->last_error_flag = ok ? 0 : 1;
    st->last_error_code = ok ? 0 : p.code;
    st->last_error_position = ok ? 0 : p.position;
    if (!ok) *formula = GXFormula{};
    ps->input.clear();
    return ok ? 1 : 0;
}

void gx_node_to_text(const GXFormula& formula, int node, std::string& out) { NodeText(formula, node, out); }

// True only when the whole text scans as one tName token; cell-like text scans as tCellName, and
// "A1.B" splits, so both give false.
bool gx_scans_as_name(const std::string& text)
{
    Scanner sc(text);
    Token t = sc.Next();
    return t.kind == tName && t.text == text && sc.Next().kind == tEnd;
}

void gx_function_name_text(const GXFunctionDesc* desc, std::string& out)
{
    // A null descriptor adds nothing.
    if (desc) out += desc->name;
}

void gx_formula_to_text(int /*handle*/, const GXFormula& f, std::string& out)
{
    // Pieces come in the order Run reads them: root, ";" constraint, "\" dependency items joined
    // by commas, then "//" comment.
    out += '=';
    NodeText(f, f.root, out);
    if (f.constraint >= 0) {
        out += ';';
        NodeText(f, f.constraint, out);
    }
    if (f.deps >= 0) {
        out += '\\';
        for (int i = f.deps; i >= 0 && size_t(i) < f.nodes.size(); i = f.nodes[size_t(i)].next) {
            if (i != f.deps) out += ',';
            NodeText(f, i, out);
        }
    }
    if (f.has_comment) {
        out += "//";
        out += f.comment;
    }
}
