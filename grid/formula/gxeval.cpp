/*
 * Evaluates a parsed formula tree for one cell. gx_eval_expression fills the shared evaluation
 * record, then gx_fetch_operand walks the nodes recursively, handing operators to
 * gx_apply_operator and calls to gx_call_function. A failure anywhere in that walk goes through
 * gx_raise, which throws GXRaised; only gx_eval_expression catches it and turns it into an error
 * value. The conversion helpers read referenced cells of the sheet named by the record's handle.
 * gx_evaluate_cell then stores the result as the cell's kind, flagging the cell changed only when
 * the value differs and writing the sheet's message for the first error.
 */
#include "grid/formula/gxeval.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "grid/formula/gxerror.h"
#include "grid/formula/gxname.h"
#include "grid/formula/gxref.h"
#include "platform/base/utf8.h"

namespace {

// Error codes the evaluator raises or stores.
enum {
    kErrNotFinite = 40,
    kErrEmptyCell = 60,
    kErrMath = 70,
    kErrInvalidRef = 89,
    kErrAndOperand = 91,
    kErrBadCellRef = 110,
    kErrRemainderZero = 122,
    kErrNotNumeric = 128,
    kErrErrorCell = 133,
    kErrIntRange = 136,
    kErrMixedTypes = 140,
    kErrRangeOperands = 141,
    kErrRangeResult = 149,
    kErrTextTooLong = 150,
    kErrUnresolvedName = 283,
    kErrInternal = 284,
};
// Counted in UTF-8 characters through CharCount when texts are joined; gx_compare_texts cuts at
// the same number of bytes.
constexpr size_t kMaxTextChars = 511;
// Most arguments one call may collect; collecting the 102nd raises kErrInternal.
constexpr size_t kMaxArgs = 101;

// Every node index passes through here, so an index of -1 or one past the end raises kErrInternal
// instead of reading outside the node vector.
const GXNode& NodeAt(const GXFormula& f, int node)
{
    if (node < 0 || size_t(node) >= f.nodes.size()) gx_raise(kErrInternal);
    return f.nodes[size_t(node)];
}

// The handle of the current evaluation record; gx_deref treats a nonzero handle as a running
// evaluation.
int Handle() { return gx_eval_state()->s.handle; }

size_t CharCount(const std::string& s) { return size_t(PvUtf8CharCount(s.data(), s.size())); }

// With inEval, an error cell raises kErrErrorCell so the error travels through the formula;
// outside an evaluation it yields an error value instead. A null cell, or one of any other kind,
// counts as blank: 0 when the sheet's blank_is_zero is set, else an error value with
// kErrEmptyCell.
GXValue CellValue(int handle, const GXCell* c, bool inEval)
{
    GXSheet* s = gx_sheet(handle);
    switch (c ? c->Kind() : gxEmpty) {
    case gxNotAvailable: return GXValue::NotAvailable();
    case gxError:
        if (inEval) gx_raise(kErrErrorCell);
        return GXValue::Error(kErrEmptyCell);
    case gxValNumber: return GXValue::Number(c->value.number);
    case gxLongText:
    case gxShortText: return GXValue::Text(c->Text());
    default:
        if (s && s->blank_is_zero) return GXValue::Number(0);
        return GXValue::Error(kErrEmptyCell);
    }
}

// gx_deref with the sheet and whether an evaluation is running.
int Deref(int handle, GXValue& v, bool inEval)
{
    // Only the top-left corner of a cell reference is read; a range value stays as it is and makes
    // the result 0.
    if (v.type == gxvCellRef)
        v = CellValue(handle, gx_find_cell(handle, v.range.Top(), v.range.Left()), inEval);
    else if (v.type == gxvError && inEval)
        gx_raise(v.code, v.extra);
    // Nonzero means the value is now a scalar (number, text or error); ranges, not-available and
    // unevaluated values give 0.
    return v.type == gxvNumber || v.type == gxvText || v.type == gxvError;
}

// Both operands of a binary operator, dereferenced; an operand that is no scalar raises code.
void ScalarOperands(const GXFormula& f, const GXNode& n, int code, GXValue& a, GXValue& b)
{
    // The left operand is fetched first, so when both would raise, the left one's error is
    // reported.
    a = gx_fetch_operand(f, n.first);
    b = gx_fetch_operand(f, n.next);
    // gx_deref gives 0 for ranges and not-available values; those raise the operator's own code.
    if (!gx_deref(a) || !gx_deref(b)) gx_raise(code);
    // Reached only outside an evaluation, since Deref raises error values itself inside one.
    if (a.type == gxvError) gx_raise(a.code, a.extra);
    if (b.type == gxvError) gx_raise(b.code, b.extra);
}

// The six comparisons 17-22. c is a three-way order: mixed types put text first, texts use
// gx_compare_texts, numbers use numeric order. Example: "a" against 5 gives c = -1, so operator 19
// yields 1 and operator 17 yields 0.
GXValue Compare(const GXFormula& f, const GXNode& n)
{
    // The codes raised for an operand that is no scalar, by operator 17-22.
    static const int kNotScalar[] = {94, 90, 93, 96, 92, 95};
    GXValue a, b;
    ScalarOperands(f, n, kNotScalar[n.op - 17], a, b);
    int c;
    if (a.type != b.type)
        c = a.type == gxvText ? -1 : 1;  // every text ranks below every number
    else if (a.type == gxvText)
        c = gx_compare_texts(a.text, b.text);
    else
        c = a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
    bool r = false;
    switch (n.op) {
    case 17: r = a.type == b.type && c == 0; break;
    case 18: r = a.type != b.type || c != 0; break;
    case 19: r = c < 0; break;
    case 20: r = c > 0; break;
    case 21: r = c <= 0; break;
    default: r = c >= 0; break;
    }
    // Comparison results are the numbers 1 and 0, the same as the logical operators give.
    return GXValue::Number(r ? 1 : 0);
}

// Operator 11. Two numbers give their bitwise AND as 32-bit integers (12 and 10 give 8). Two texts
// are concatenated. A number with a text raises kErrMixedTypes.
GXValue Join(const GXFormula& f, const GXNode& n)
{
    GXValue a, b;
    ScalarOperands(f, n, kErrAndOperand, a, b);
    if (a.type != b.type) gx_raise(kErrMixedTypes);
    if (a.type == gxvNumber) return GXValue::Number(double(gx_to_integer(a) & gx_to_integer(b)));
    // The limit applies to the sum of character counts: 300 plus 300 characters gives 600 > 511
    // and raises kErrTextTooLong.
    if (CharCount(a.text) + CharCount(b.text) > kMaxTextChars) gx_raise(kErrTextTooLong);
    return GXValue::Text(a.text + b.text);
}

// Operator 24 builds a range from two cell references, one per corner. The operands are not
// dereferenced, so a number or a range operand raises kErrRangeOperands.
GXValue RangeOf(const GXFormula& f, const GXNode& n)
{
    GXValue a = gx_fetch_operand(f, n.first), b = gx_fetch_operand(f, n.next);
    if (a.type != gxvCellRef || b.type != gxvCellRef) gx_raise(kErrRangeOperands);
    // Each corner keeps the absolute row and column markers of the reference it came from.
    int flags = (a.range.AbsRow1() ? GX_MAKE_ABSROW1 : 0) | (a.range.AbsCol1() ? GX_MAKE_ABSCOL1 : 0) |
                (b.range.AbsRow1() ? GX_MAKE_ABSROW2 : 0) | (b.range.AbsCol1() ? GX_MAKE_ABSCOL2 : 0);
    GXValue r;
    r.type = gxvRange;
    gx_make_range(&r.range, a.range.Top(), a.range.Left(), b.range.Top(), b.range.Left(), flags);
    return r;
}

double Checked(double r)
{
    // Applied to the power: pow(-8, 0.5) gives NaN and pow(10, 400) gives infinity, and both raise
    // kErrMath.
    if (!std::isfinite(r)) gx_raise(kErrMath);
    return r;
}

// num converts through gx_to_number and integer through gx_to_integer; both raise on operands that
// are not numeric. Sums, differences and products are not checked here: an overflow to infinity is
// caught later by ResultKind as kErrNotFinite.
GXValue Arithmetic(const GXFormula& f, const GXNode& n)
{
    auto num = [&](int node) {
        GXValue v = gx_fetch_operand(f, node);
        return gx_to_number(v);
    };
    auto integer = [&](int node) {
        GXValue v = gx_fetch_operand(f, node);
        return gx_to_integer(v);
    };
    switch (n.op) {
    case 0: {
        // The left operand goes into a local first so that it is evaluated before the right;
        // inside one expression the order of the two calls would be unspecified.
        double a = num(n.first);
        return GXValue::Number(a + num(n.next));
    }
    case 1: {
        double a = num(n.first);
        return GXValue::Number(a - num(n.next));
    }
    // The unary operators (2, 3, 10, 14, 25) use only n.next; n.first is never fetched.
    case 2: return GXValue::Number(num(n.next));
    case 3: return GXValue::Number(-num(n.next));
    case 4: {
        double a = num(n.first);
        return GXValue::Number(a * num(n.next));
    }
    case 5: {
        double a = num(n.first), b = num(n.next);
        // A zero divisor raises before the division, so 1/0 and 0/0 both raise kErrMath instead of
        // producing infinity or NaN.
        if (b == 0) gx_raise(kErrMath);
        return GXValue::Number(a / b);
    }
    case 6: {
        double a = num(n.first);
        return GXValue::Number(Checked(std::pow(a, num(n.next))));
    }
    case 7: {
        // Remainder of 32-bit integers truncates toward zero: -7 remainder 3 gives -1.
        int32_t a = integer(n.first), b = integer(n.next);
        if (b == 0) gx_raise(kErrRemainderZero);
        // INT_MIN % -1 overflows in C++; its remainder is 0.
        return GXValue::Number(b == -1 ? 0 : double(a % b));
    }
    // && and || short-circuit, so the right operand is fetched only when needed. For operator 8
    // with a left operand of 0, an error in the right operand is never raised.
    case 8: return GXValue::Number(num(n.first) != 0 && num(n.next) != 0 ? 1 : 0);
    case 9: return GXValue::Number(num(n.first) != 0 || num(n.next) != 0 ? 1 : 0);
    case 10: return GXValue::Number(num(n.next) == 0 ? 1 : 0);
    case 12: {
        int32_t a = integer(n.first);
        return GXValue::Number(double(a | integer(n.next)));
    }
    case 13: {
        int32_t a = integer(n.first);
        return GXValue::Number(double(a ^ integer(n.next)));
    }
    case 14: return GXValue::Number(double(~integer(n.next)));
    case 15: {
        uint32_t a = uint32_t(integer(n.first));
        // Only the low 5 bits of the count are used, so 1 shifted by 33 gives 2. The shift runs on
        // unsigned values so that bits entering the sign position are defined; the result is then
        // read back as signed.
        return GXValue::Number(double(int32_t(a << (uint32_t(integer(n.next)) & 31))));
    }
    case 16: {
        int32_t a = integer(n.first);
        return GXValue::Number(double(a >> (integer(n.next) & 31)));
    }
    // Operator 25 scales by 0.01: 50 gives 0.5.
    case 25: return GXValue::Number(num(n.next) * 0.01);
    default: gx_raise(kErrInternal);
    }
}

// Argument conversion before a call: references become their values, and texts numbers for
// the numeric conversion codes.
void ConvertArgument(GXValue& v, uint16_t conversion)
{
    // Conversion codes above 2 leave the argument exactly as fetched, including ranges and cell
    // references.
    if (conversion > 2) return;
    if (v.type == gxvCellRef) {
        gx_deref(v);
        if (v.type == gxvError)  // an empty cell
            gx_raise(kErrNotNumeric);
    }
    // std::atof reads the leading number and ignores the rest: "12x" becomes 12 and "abc" becomes
    // 0, so a text never raises here.
    if (v.type == gxvText) v = GXValue::Number(std::atof(v.text.c_str()));
}

// Puts the whole evaluation record back when gx_eval_expression returns. An evaluation started
// while another is running therefore leaves the outer record intact.
struct StateGuard {
    GX_EVAL_STATE* st;
    GX_EVAL_STATE::Record saved;
    ~StateGuard() { st->s = saved; }
};

}  // namespace

GX_EVAL_STATE* gx_eval_state()
{
    // Created on first use in engine state slot 2 and kept there; every evaluation shares this one
    // record.
    CGXEngineStateBase*& p = GXGetLibraryState().m_pEngineStates[2];
    if (!p) p = new GX_EVAL_STATE;
    return static_cast<GX_EVAL_STATE*>(p);
}

void gx_raise(int code, const char* extra)
{
    GX_EVAL_STATE* st = gx_eval_state();
    // The code and text are written to the record before the throw; only the pointer to extra is
    // stored.
    st->s.code = code;
    st->s.extra = extra;
    throw GXRaised{code, extra};
}

GXValue gx_eval_expression(int handle, int row, int column, const GXFormula& formula, int root)
{
    GX_EVAL_STATE* st = gx_eval_state();
    // The record is saved before it is cleared below and is restored on every exit.
    StateGuard guard{st, st->s};
    // The error flag is set only when a raise is caught, and the last error code is 0 after a
    // successful evaluation.
    gx_set_error_flag(0);
    st->s = {};
    st->s.handle = handle;
    st->s.row = row;
    st->s.column = column;
    st->s.frame = &formula;
    GXValue v;
    int code = 0;
    try {
        v = gx_fetch_operand(formula, root);
    } catch (const GXRaised& r) {
        gx_set_error_flag(1);
        code = r.code;
        v = GXValue::Error(r.code, r.extra);
    }
    gx_set_last_error_code(code);
    return v;
}

GXValue gx_fetch_operand(const GXFormula& f, int node, int keep)
{
    const GXNode& n = NodeAt(f, node);
    GXValue v;
    switch (n.kind) {
    case gxNodeOperator: return gx_apply_operator(f, node);
    case gxNodeNumber: return GXValue::Number(n.number);
    case gxNodeString: return GXValue::Text(n.text);
    case gxNodeCell:
    case gxNodeRange:
        v.type = n.kind == gxNodeCell ? gxvCellRef : gxvRange;
        v.range = n.range;
        return v;
    // A name the parser left unresolved raises kErrUnresolvedName. A named node whose place was
    // removed yields an invalid-reference value instead of raising.
    case gxNodeName: gx_raise(kErrUnresolvedName);
    case gxNodeNamedCell:
    case gxNodeNamedRange:
        if (!gx_name_range(static_cast<const GXName*>(n.named), &v.range)) return GXValue::Error(kErrInvalidRef);
        v.type = n.kind == gxNodeNamedCell ? gxvCellRef : gxvRange;
        return v;
    case gxNodeCall: return gx_call_function(f, node, keep);
    // The evaluating cell's own position, moved by optional column and row offsets. Each offset is
    // an operand node, and an index below 0 means none.
    case gxNodeCurrent: {
        const GX_EVAL_STATE::Record& s = gx_eval_state()->s;
        long long row = s.row, col = s.column;
        auto offset = [&](int at) -> long long {
            if (at < 0) return 0;
            GXValue o = gx_fetch_operand(f, at);
            double d = std::trunc(gx_to_number(o));
            // Offsets are truncated toward zero (2.7 gives 2, -2.7 gives -2). NaN and magnitudes
            // from 1e12 up become 2^40, which the range check below rejects, so the conversion
            // never overflows.
            return std::fabs(d) < 1e12 ? (long long)d : (1LL << 40);
        };
        col += offset(n.col_offset);
        row += offset(n.row_offset);
        // Engine rows start at 1 and columns at 0. From row 5, a row offset of -10 gives -5 and
        // raises kErrBadCellRef.
        if (row < 1 || row > GX_MAX_ROW || col < 0 || col > GX_MAX_COL) gx_raise(kErrBadCellRef);
        v.type = gxvCellRef;
        gx_make_range(&v.range, int(row), int(col), 0, 0, GX_MAKE_SINGLE);
        return v;
    }
    default: gx_raise(kErrInternal);
    }
}

GXValue gx_apply_operator(const GXFormula& f, int node)
{
    const GXNode& n = NodeAt(f, node);
    switch (n.op) {
    case 11: return Join(f, n);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22: return Compare(f, n);
    case 23: {
        GXValue c = gx_fetch_operand(f, n.first);
        const GXNode& pair = NodeAt(f, n.next);
        // Operator 23: n.next is a pair node. Its first branch is taken for a nonzero condition
        // and its next otherwise, and only the chosen branch is fetched. A non-numeric condition
        // raises through gx_to_number.
        return gx_fetch_operand(f, gx_to_number(c) != 0 ? pair.first : pair.next);
    }
    case 24: return RangeOf(f, n);
    // Operator 26 marks a named reference whose name was lost; it yields an error value instead of
    // raising.
    case 26: return GXValue::Error(kErrInvalidRef);
    default: return Arithmetic(f, n);
    }
}

// Arguments form a chain of link nodes joined through next, and each link's first is the argument
// expression. Links flagged unevaluated are passed as their formula and node. The others are
// fetched and converted by the link's conversion code.
GXValue gx_call_function(const GXFormula& f, int node, int /*keep*/)
{
    const GXNode& n = NodeAt(f, node);
    const GXFunctionDesc* d = n.func;
    if (!d) gx_raise(kErrInternal);
    GX_EVAL_STATE* st = gx_eval_state();
    int outerFunction = st->s.function;
    std::vector<GXValue>* outerArgs = st->s.args;
    st->s.function = d->id;
    std::vector<GXValue> args;
    for (int l = n.next; l >= 0; l = NodeAt(f, l).next) {
        const GXNode& link = NodeAt(f, l);
        if (args.size() >= kMaxArgs) gx_raise(kErrInternal);
        GXValue a;
        if (link.flags & GX_NODE_UNEVALUATED) {
            a.type = gxvUnevaluated;
            a.formula = &f;
            a.node = link.first;
        } else {
            a = gx_fetch_operand(f, link.first);
            ConvertArgument(a, link.conversion);
        }
        args.push_back(std::move(a));
    }
    st->s.function = d->id;
    // The function sees its argument vector through the record while it runs; the outer function
    // id and argument pointer are put back afterwards.
    st->s.args = &args;
    GXValue result = GXValue::Number(0);
    // A descriptor with suppress set, or with no call, yields the number 0.
    if (!d->suppress && d->call) d->call(result, args);
    st->s.function = outerFunction;
    st->s.args = outerArgs;
    return result;
}

// During an evaluation, error values raise; outside one they stay as values.
int gx_deref(GXValue& value) { return Deref(Handle(), value, Handle() != 0); }

double gx_to_number(GXValue& v)
{
    switch (v.type) {
    case gxvNumber: return v.number;
    case gxvCellRef:
        gx_deref(v);
        if (v.type == gxvNumber) return v.number;
        // A referenced text goes through the text case below. It is numeric only as an empty text
        // on a blank_is_zero sheet, where it gives 0.
        if (v.type == gxvText) return gx_to_number(v);
        gx_raise(kErrNotNumeric);
    case gxvText: {
        GXSheet* s = gx_sheet(Handle());
        if (s && s->blank_is_zero && v.text.empty()) return 0;
        gx_raise(kErrNotNumeric);
    }
    case gxvError: gx_raise(v.code, v.extra);
    default: gx_raise(kErrNotNumeric);
    }
}

int32_t gx_to_integer(GXValue& v)
{
    if (v.type == gxvCellRef) {
        gx_deref(v);
        // Through a reference, text and not-available cells count as 0, while a text given
        // directly raises kErrNotNumeric.
        if (v.type == gxvText || v.type == gxvNotAvailable) return 0;
        if (v.type != gxvNumber) gx_raise(kErrNotNumeric);
    }
    if (v.type == gxvError) gx_raise(v.code, v.extra);
    if (v.type != gxvNumber) gx_raise(kErrNotNumeric);
    double x = v.number;
    // The accepted range lies above -2^31 - 1 and below 2^32. Examples: 4294967295 becomes -1,
    // 3000000000 becomes -1294967296, and 4294967296 raises kErrIntRange.
    if (!(x > -2147483649.0 && x < 4294967296.0)) gx_raise(kErrIntRange);
    // Values from 2^31 up wrap to negative: through 64 bits, as a cast of them to 32 is undefined.
    return int32_t(uint32_t(int64_t(x)));
}

// Texts compare byte by byte after trailing whitespace is trimmed, so "ab  " equals "ab". The
// result has the sign of std::string::compare.
int gx_compare_texts(const std::string& a, const std::string& b)
{
    auto trimmed = [](const std::string& t) {
        // Only the first 511 bytes take part, so texts that agree in those bytes compare equal.
        std::string s = t.substr(0, kMaxTextChars);
        // The loop always keeps at least one character, so a text made only of blanks keeps its
        // first. The extra test stops a NUL byte from counting as whitespace, because strchr finds
        // the terminator when asked for '\0'.
        size_t end = s.size();
        while (end > 1 && std::strchr(" \t\n\r\v\f", s[end - 1]) && s[end - 1]) --end;
        s.resize(end);
        return s;
    };
    return trimmed(a).compare(trimmed(b));
}

namespace {
// References are read with inEval false, so a referenced error cell gives an error value instead
// of raising.
int ResultKind(int handle, GXValue& v)
{
    Deref(handle, v, false);
    switch (v.type) {
    case gxvNumber:
        // An overflow is no number to show; negative zero is zero.
        if (!std::isfinite(v.number)) {
            v = GXValue::Error(kErrNotFinite);
            return gxError;
        }
        // -0.0 compares equal to 0, and the assignment replaces it with +0.0, so a stored result
        // never holds a negative zero.
        if (v.number == 0) v.number = 0;
        return gxValNumber;
    // Every text result is reported as the long-text kind; gx_evaluate_cell stores it through
    // SetText.
    case gxvText: return gxLongText;
    // A range is no single value, so the result becomes kErrRangeResult.
    case gxvRange: v = GXValue::Error(kErrRangeResult); return gxError;
    case gxvNotAvailable: return gxNotAvailable;
    case gxvError: return gxError;
    default: return gxEmpty;
    }
}

void SetKind(GXCell* c, int kind) { c->flags = GXCellWithKind(c->flags, kind); }

void Message(GXSheet* s, GXCell* cell, int code, const char* extra)
{
    char err[700];
    // The message reads "Cell <column name><row>: ERROR: <extra> <text> "; snprintf cuts texts
    // that exceed the buffers.
    std::snprintf(err, sizeof err, "ERROR: %s %s ", extra ? extra : "", gx_error_text(code));
    char msg[800];
    std::snprintf(msg, sizeof msg, "Cell %s%d: %s", gx_col_name(cell->column), cell->row, err);
    s->message = msg;
}
}  // namespace

int gx_result_to_cell_value(GXValue& value) { return ResultKind(Handle(), value); }

void gx_evaluate_cell(int handle, GXCell* cell)
{
    GXSheet* s = gx_sheet(handle);
    if (!s || !cell || !cell->formula) return;
    GXValue v = gx_eval_expression(handle, cell->row, cell->column, *cell->formula, cell->formula->root);
    int kind = ResultKind(handle, v);
    int old = cell->Kind();
    switch (kind) {
    case gxNotAvailable:
        cell->ClearValue();
        SetKind(cell, gxNotAvailable);
        return;
    case gxError:
        // An unchanged error code leaves the cell and its changed flag as they are and writes no
        // message.
        if (old == gxError && cell->value.error.code == v.code) return;
        cell->ClearValue();
        SetKind(cell, gxError);
        cell->value.error.code = v.code;
        cell->flags |= GX_CELL_CHANGED;
        // message_free set means no message is waiting. Only the first error after ResetError is
        // described; later errors leave that message in place.
        if (s->message_free) {
            Message(s, cell, v.code, v.extra);
            s->message_free = 0;
        }
        return;
    case gxValNumber:
        // A value equal to the stored one returns without setting GX_CELL_CHANGED.
        if (old == gxValNumber && cell->value.number == v.number) return;
        cell->ClearValue();
        SetKind(cell, gxValNumber);
        cell->value.number = v.number;
        cell->flags |= GX_CELL_CHANGED;
        return;
    case gxLongText: {
        if ((old == gxLongText || old == gxShortText) && cell->Text() == v.text) return;
        cell->SetText(v.text);
        cell->flags |= GX_CELL_CHANGED;
        return;
    }
    default:
        // A blank result clears a cell that held something and marks it changed; an already empty
        // cell is left alone.
        if (old == gxEmpty) return;
        cell->ClearValue();
        cell->flags |= GX_CELL_CHANGED;
        return;
    }
}

void gx_error_message(int handle, GXCell* cell)
{
    GXSheet* s = gx_sheet(handle);
    // Rebuilds the message without extra text for a cell that already holds an error, whether or
    // not message_free is set.
    if (s && cell && cell->Kind() == gxError) Message(s, cell, cell->value.error.code, nullptr);
}
