/*
 * Tests the formula parser: the error code and position for bad input, the text written back for
 * good input, the node layout of a few parses, the node limit, and how a function table's argument
 * descriptors shape call nodes. Outcome is the central helper. On success it writes the formula
 * back, parses that text again and requires the same nodes, root, constraint, deps and comment.
 * Every accepted case is therefore also a round-trip check.
 */
#include "grid/formula/gxparse.h"

#include <gtest/gtest.h>

#include <string>

#include "grid/formula/gxref.h"

namespace {

// Installs the engine's table of NA and SUM for one test, or a table of the test's own.
class Parse : public ::testing::Test {
protected:
    void SetUp() override { gx_set_function_table(gx_new_standard_function_table().release()); }
    // Clearing the table after each test stops a test's own table, such as ArgTable, from reaching
    // the next test.
    void TearDown() override { gx_set_function_table(nullptr); }

    // "" when it parses and writes back to the same nodes; else "code@position".
    static std::string Outcome(const std::string& text, std::string* written = nullptr)
    {
        GXFormula f;
        // A failed parse must leave no nodes and set last_error_flag to 1. The code and position
        // are joined by "@", so "=1+" gives "274@3", where 3 is the end of the text.
        if (!gx_parse_formula(1, text.c_str(), &f)) {
            EXPECT_EQ(f.nodes.size(), 0u);
            EXPECT_EQ(gx_engine_state()->last_error_flag, 1);
            return std::to_string(gx_get_last_error_code()) + "@" + std::to_string(gx_get_error_position());
        }
        EXPECT_EQ(gx_get_last_error_code(), 0);
        std::string out;
        gx_formula_to_text(1, f, out);
        GXFormula again;
        // The written text must parse again and give equal parts; a mismatch is reported as
        // original -> written.
        EXPECT_EQ(gx_parse_formula(1, out.c_str(), &again), 1) << out;
        EXPECT_TRUE(again.nodes == f.nodes && again.root == f.root && again.constraint == f.constraint &&
                    again.deps == f.deps && again.comment == f.comment)
            << text << " -> " << out;
        if (written) *written = out;
        return "";
    }
    static std::string Written(const std::string& text)
    {
        std::string out;
        std::string o = Outcome(text, &out);
        return o.empty() ? out : o;
    }
};

// Positions count from the start of the text, including the "=". Text without a leading "=" fails
// the same way as the empty string.
TEST_F(Parse, ErrorsAndPositions)
{
    const struct {
        std::string text;
        const char* outcome;
    } cases[] = {
        {"1+2", "253@0"},    {"", "253@0"},       {"==1", "274@1"},         {"=1+", "274@3"},
        {"=--2", "274@2"},   {"=NA(1)", "229@1"}, {"=SUM()", "230@1"},      {"=AVERAGE(A1..A3)", "227@1"},
        {"=foo", "281@1"},   {"=FAO1", "281@1"},  {"=A0", "226@1"},         {"=(1", "250@3"},
        {"=1 2", "271@3"},   {"=1'", "223@2"},    {"=\"abc", "223@1"},      {"=A1..", "275@5"},
        {"=A1..3", "275@5"}, {"=1e999", "282@1"}, {"=0x100000000", "88@1"}, {"=1?2", "232@4"},
        {"=#{1", "252@4"},   {"=1\\x", "281@3"},  {"=1\\2", "264@3"},       {"=\"é\"+'", "223@5"},
        {"=é", "223@1"},     {"=1\r", "223@2"},
    };
    for (const auto& c : cases) EXPECT_EQ(Outcome(c.text), c.outcome) << c.text;
}

// Written gives the error outcome instead of text when parsing fails, which is why two entries
// expect codes. The cases show what writing back does: it upper-cases names and hex digits, orders
// range corners and writes them with "..", drops "@", spaces and extra parentheses, spells
// operator words as symbols, and prints numbers in their shortest form, such as 1e+20 and 0.0005.
TEST_F(Parse, WritesBack)
{
    const struct {
        const char* text;
        const char* written;
    } cases[] = {
        {"=sum(a1..a3)", "=SUM(A1..A3)"},
        {"=#{1,-1}", "=#{1,-1}"},
        {"=#", "=#"},
        {"=1;A1>0\\B1,C1..D2//note", "=1;A1>0\\B1,C1..D2//note"},
        {"=0x1f", "=0x1F"},
        {"=7 % A1", "=7%A1"},
        {"=7 % + 1", "=7%+1"},
        {"=-2**2", "=-2**2"},
        {"=-(-2)", "=-(-2)"},
        {"=B2:A1", "=A1..B2"},
        {"=$B$2:A1", "=A1..$B$2"},
        {"=A1.B2", "=A1..B2"},
        {"=A1..SUM(B1)", "=A1..SUM(B1)"},
        {"=@SUM(1,2)", "=SUM(1,2)"},
        {"=@na", "=NA()"},
        {"=1 <> 2 #AND# #NOT# 3 #OR# 4", "=1!=2&&!3||4"},
        {"=1=2", "=1==2"},
        {"=a1?\"x\\ty\":2?3:4", "=A1?\"x\\ty\":2?3:4"},
        {"=((1))", "=(1)"},
        {"=??+1", "=??+1"},
        {"=0.1234567890123456", "=0.1234567890123456"},
        {"=0.1", "=0.1"},
        {"=1e20", "=1e+20"},
        {"=.5e-3", "=0.0005"},
        {"=1.", "=1"},
        {"=1E5", "271@2"},
        {"=2*-3<<1|5^6&7", "=2*-3<<1|5^6&7"},
        {"=~1<=2>=3<4>5", "=~1<=2>=3<4>5"},
        {"=1//", "=1//"},
        {"= 1\n+\t2", "=1+2"},
        {"=\"a\\\"b\"", "=\"a\\\"b\""},
        {"=A1..$B$2..C3", "271@9"},
    };
    for (const auto& c : cases) EXPECT_EQ(Written(c.text), c.written) << c.text;
}

TEST_F(Parse, Nodes)
{
    GXFormula f;
    ASSERT_TRUE(gx_parse_formula(1, "=-2**2", &f));
    // "=-2**2" gives four nodes; the root and its next carry different op codes.
    ASSERT_EQ(f.nodes.size(), 4u);
    EXPECT_EQ(f.nodes[size_t(f.root)].op, 3);
    EXPECT_EQ(f.nodes[size_t(f.nodes[size_t(f.root)].next)].op, 6);

    GXFormula a, b;
    ASSERT_TRUE(gx_parse_formula(1, "=A1..B2", &a));
    ASSERT_TRUE(gx_parse_formula(1, "=A1:B2", &b));
    // A1..B2 and A1:B2 give the same single range node. A range whose second corner is a call
    // instead becomes an operator node.
    EXPECT_TRUE(a.nodes == b.nodes);
    ASSERT_EQ(a.nodes.size(), 1u);
    EXPECT_EQ(a.nodes[0].kind, gxNodeRange);

    ASSERT_TRUE(gx_parse_formula(1, "=A1..SUM(B1)", &f));
    EXPECT_EQ(f.nodes[size_t(f.root)].kind, gxNodeOperator);
    EXPECT_EQ(f.nodes[size_t(f.root)].op, 24);

    ASSERT_TRUE(gx_parse_formula(1, "=7 % A1", &f));
    // A space-separated % before A1 and % before a unary + lead to different root operators.
    EXPECT_EQ(f.nodes[size_t(f.root)].op, 7);
    ASSERT_TRUE(gx_parse_formula(1, "=7 % + 1", &f));
    EXPECT_EQ(f.nodes[size_t(f.root)].op, 0);
    EXPECT_EQ(f.nodes[size_t(f.nodes[size_t(f.root)].first)].op, 25);

    ASSERT_TRUE(gx_parse_formula(1, "=0x1f", &f));
    EXPECT_EQ(f.nodes[0].number, 31);
    EXPECT_TRUE(f.nodes[0].flags & GX_NODE_HEX);
    ASSERT_TRUE(gx_parse_formula(1, "=0xFFFFFFFF", &f));
    // 0xFFFFFFFF is accepted as 4294967295, while 0x100000000 fails with code 88.
    EXPECT_EQ(f.nodes[0].number, 4294967295.0);
}

TEST_F(Parse, NodeLimit)
{
    // n constants joined by n - 1 operators make 2n - 1 nodes.
    auto chain = [](int n) {
        std::string s = "=1";
        for (int i = 1; i < n; ++i) s += "+1";
        return s;
    };
    // 100 constants make 199 nodes and parse. 102 constants make 203 nodes and fail with 280.
    EXPECT_EQ(Outcome(chain(100)), "");
    EXPECT_EQ(Outcome(chain(101) + "+1").substr(0, 4), "280@");
    std::string deep = "=" + std::string(100000, '(');
    // 100000 open parentheses fail with 148, while 90 nested pairs around one constant parse.
    EXPECT_EQ(Outcome(deep).substr(0, 4), "148@");
    std::string nested = "=" + std::string(90, '(') + "1" + std::string(90, ')');
    EXPECT_EQ(Outcome(nested), "");
}

TEST_F(Parse, WithoutTable)
{
    gx_set_function_table(nullptr);
    // Without a table every function name fails with 227 at its own position: 1 here, and 5 after
    // "A1..".
    EXPECT_EQ(Outcome("=SUM(1)"), "227@1");
    EXPECT_EQ(Outcome("=A1..SUM(B1)"), "227@5");
}

// A table of two functions, each looked up by exact name; any other name gets nullptr. XVALUE
// takes a plain first argument, an unevaluated second and an optional third. MIX puts a skipped
// descriptor between a plain first argument and a repeating unevaluated one.
class ArgTable : public GXFunctionTable {
public:
    ArgTable()
    {
        xv.name = "XVALUE";
        xv.args = {{1, 0}, {2, GX_ARG_UNEVALUATED}, {3, GX_ARG_OPTIONAL}};
        mix.name = "MIX";
        mix.args = {{1, 0}, {9, GX_ARG_SKIPPED}, {2, GX_ARG_REPEATING | GX_ARG_UNEVALUATED}};
    }
    const GXFunctionDesc* Lookup(const std::string& n) const override
    {
        return n == "XVALUE" ? &xv : n == "MIX" ? &mix : nullptr;
    }
    GXFunctionDesc xv, mix;
};

TEST_F(Parse, ArgumentDescriptors)
{
    auto* table = new ArgTable;
    gx_set_function_table(table);
    GXFormula f;
    ASSERT_TRUE(gx_parse_formula(1, "=XVALUE(A1,B1)", &f));
    const GXNode& call = f.nodes[size_t(f.root)];
    EXPECT_EQ(call.func, &table->xv);
    // The call's next is its first argument link, and links chain through next and prev. Each
    // link's first is its argument's expression.
    const GXNode& l1 = f.nodes[size_t(call.next)];
    const GXNode& l2 = f.nodes[size_t(l1.next)];
    EXPECT_EQ(l1.conversion, 1);
    EXPECT_EQ(l2.conversion, 2);
    EXPECT_EQ(l2.prev, call.next);
    EXPECT_TRUE(l2.flags & GX_NODE_UNEVALUATED);
    // Only the expression under the unevaluated argument gets GX_NODE_NODEP.
    EXPECT_TRUE(f.nodes[size_t(l2.first)].flags & GX_NODE_NODEP);
    EXPECT_FALSE(f.nodes[size_t(l1.first)].flags & GX_NODE_NODEP);
    // XVALUE accepts two or three arguments: one fails with 230 and four fail with 229.
    EXPECT_EQ(Outcome("=XVALUE(A1)"), "230@1");
    EXPECT_EQ(Outcome("=XVALUE(A1,2,3)"), "");
    EXPECT_EQ(Outcome("=XVALUE(A1,2,3,4)"), "229@1");
    ASSERT_TRUE(gx_parse_formula(1, "=MIX(1,2,3,4)", &f));
    int links = 0;
    for (const GXNode& n : f.nodes)
        if (n.kind == gxNodeArg) {
            // MIX's four arguments make four links. The first gets conversion 1, and the rest get
            // 2 from the repeating descriptor, so the skipped descriptor with 9 is never applied.
            EXPECT_EQ(n.conversion, links == 0 ? 1 : 2);
            ++links;
        }
    EXPECT_EQ(links, 4);
    EXPECT_EQ(Outcome("=MIX(1)"), "230@1");
    std::string many = "=MIX(1";
    for (int i = 0; i < 100; ++i) many += ",1";
    // Over 100 arguments already exceed the node limit.
    EXPECT_EQ(Outcome(many + ")").substr(0, 4), "280@");
}

}  // namespace
