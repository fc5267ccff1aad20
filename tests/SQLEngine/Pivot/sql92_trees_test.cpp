// The SQL-92 generator construct by construct: statements parsed by the real
// parser, and hand-made trees for the shapes the grammar never gives (the
// malformed trees the generator refuses, kinds out of place).
#include "SQLEngine/DSIExtParseTreeSqlVisitorForPivot.h"
#include "generator_testing.h"

#include <gtest/gtest.h>

namespace {

using namespace GeneratorTesting;

// A hand-built tree paired with its rendering. Both members are raw pointers that the struct never
// deletes. Text and refusal share one string, so a case states either result in the same place.
struct TreeCase
{
    PSParseNode* m_tree;
    const char* m_expected; // "raises " and the key for a refusal
};

// Renders each tree on its own, without a statement around it. EXPECT_EQ does not stop the loop,
// so one wrong case still lets the later ones run and report.
void ExpectTexts(const std::vector<TreeCase>& in_cases)
{
    // A hand-made tree has no source text to print, so its zero-based position is what names it in
    // a failure message. Inserting a case renumbers those after it.
    for (size_t i = 0; i < in_cases.size(); ++i)
    {
        EXPECT_EQ(in_cases[i].m_expected, FragmentOrKey(in_cases[i].m_tree)) << "case " << i;
    }
}

// Unlike a tree case, a parsed case carries its own label: the SQL text is printed when the
// comparison fails, so no index is needed.
struct ParsedCase
{
    const char* m_sql;
    const char* m_expected; // "raises " and the key for a refusal
};

void ExpectStatements(const std::vector<ParsedCase>& in_cases)
{
    for (const ParsedCase& parsed : in_cases)
    {
        EXPECT_EQ(parsed.m_expected, StatementOrKey(parsed.m_sql)) << parsed.m_sql;
    }
}

// GoogleTest builds a new fixture object for each test, so nodes made in one test body are not
// shared with another. The helpers below build only well-formed pieces; malformed ones are spelled
// out in the cases.
class Sql92TreesTest : public ::testing::Test
{
protected:
    // CAST, CONVERT or EXTRACT of a column with further arguments.
    PSNonTerminalParseNode* CallOn(const char* in_name, std::initializer_list<PSParseNode*> in_more)
    {
        // The call starts with the column alone, because the further arguments arrive as a
        // run-time list that cannot be spliced into a braced one.
        PSNonTerminalParseNode* call = t.Call(in_name, {t.Column("x")});
        // Child 0 of the call is the function node and child 1 of that is its argument list, the
        // same nesting as the PS_NT_FUNC tree spelled out by hand in the first test.
        PSParseNode* arguments = call->GetChild(0)->GetChild(1);
        for (PSParseNode* argument : in_more)
        {
            // Order matters, as arguments are told apart by position: DECIMAL, an absent node and
            // 2 after the column make the list x, DECIMAL, absent, 2, which CAST writes as
            // DECIMAL(2).
            arguments->AddChild(argument);
        }
        return call;
    }

    PSParseNode* Equals(PSParseNode* in_left, PSParseNode* in_right)
    {
        // Gives exactly two operands. Cases that need one or three operands build the node
        // directly, since this helper cannot express them.
        return t.N(PS_NT_EQUALS_OP, {in_left, in_right});
    }

    PSParseNode* Table(const char* in_name)
    {
        // The schema node is present but holds two absent parts, so the name renders as "a" with
        // no leading dots. The last two children stay absent too, which leaves the reference
        // without a correlation name in the join cases.
        return t.N(PS_NT_TABLE_REFERENCE,
                   {t.N(PS_NT_TABLE_NAME, {t.N(PS_NT_SCHEMA_NAME, {t.Absent(), t.Absent()}), t.Identifier(in_name)}),
                    t.Absent(), t.Absent()});
    }

    PSParseNode* Quantifier(PSFlagValue in_flag) { return t.Flag(PS_NT_SET_QUANTIFIER_OPT, in_flag); }

    TreeMaker t;
};

// The special form of CAST hangs on the exact spelling: CAST with INTEGER gives AS INTEGER, while
// cast with VARCHAR falls through to a plain call with a comma and a quoted type. Under the exact
// spelling, a missing type is an error and not a plain call.
TEST_F(Sql92TreesTest, FunctionCallsCastConvertAndExtract)
{
    // In a type, the precisions move behind the last field: YEAR(2) TO MONTH becomes YEAR TO
    // MONTH(2), and DAY(3) TO SECOND(2) becomes DAY TO SECOND(3, 2). Interval literals, tested
    // further down, keep each precision beside its own field. Function names are written bare even
    // when delimited in the source, and the fn escape is dropped.
    ExpectStatements({
        {"SELECT ABS(x), NOW(), {fn UCASE('a')}, CURRENT_DATE, \"my fn\"(1)",
         "SELECT ABS(\"x\"), NOW(), UCASE('a'), CURRENT_DATE(), my fn(1)"},
        // POSITION is read as LOCATE; a datetime-interval keyword stays as
        // written.
        {"SELECT POSITION(a IN b), LOCATE('a', s, ?), TIMESTAMPADD(SQL_TSI_DAY, 1, d), TIMESTAMPDIFF(sql_tsi_month, a, "
         "b)",
         "SELECT LOCATE(\"a\", \"b\"), LOCATE('a', \"s\", ?), TIMESTAMPADD(SQL_TSI_DAY, 1, \"d\"), "
         "TIMESTAMPDIFF(sql_tsi_month, \"a\", \"b\")"},
        {"SELECT MEDIAN(DISTINCT x), MEDIAN(x) FROM t", "SELECT MEDIAN(DISTINCT \"x\"), MEDIAN(\"x\") FROM \"t\""},
        // An undelimited type is written bare with its parameters, a
        // delimited one stays delimited; a format is one more parameter.
        {"SELECT CAST(x AS VARCHAR(10)), CAST(x AS DECIMAL(10, 2)), CAST(x AS INTEGER), CAST(x AS DOUBLE PRECISION)",
         "SELECT CAST(\"x\" AS VARCHAR(10)), CAST(\"x\" AS DECIMAL(10, 2)), CAST(\"x\" AS INTEGER), "
         "CAST(\"x\" AS DOUBLE PRECISION)"},
        {"SELECT CAST(x AS \"my \"\"type\"\"\"), CAST(x AS SQL_INTEGER), CAST(x AS VARCHAR(10) FORMAT 'YYYY')",
         "SELECT CAST(\"x\" AS \"my \"\"type\"\"\"), CAST(\"x\" AS SQL_INTEGER), CAST(\"x\" AS VARCHAR(10, 'YYYY'))"},
        // An interval type is its keyword, then its precisions as parameters.
        {"SELECT CAST(x AS INTERVAL YEAR), CAST(x AS INTERVAL YEAR(2) TO MONTH), CAST(x AS INTERVAL DAY(3) TO "
         "SECOND(2)), CAST(x AS INTERVAL SECOND(4, 3))",
         "SELECT CAST(\"x\" AS INTERVAL YEAR(9)), CAST(\"x\" AS INTERVAL YEAR TO MONTH(2)), "
         "CAST(\"x\" AS INTERVAL DAY TO SECOND(3, 2)), CAST(\"x\" AS INTERVAL SECOND(4, 3))"},
        // CONVERT renders its type like any identifier.
        {"SELECT CONVERT(x, SQL_INTEGER), {fn CONVERT(x, SQL_DECIMAL(10, 2))}",
         "SELECT CONVERT(\"x\", \"SQL_INTEGER\"), CONVERT(\"x\", \"SQL_DECIMAL\"(10, 2))"},
        {"SELECT EXTRACT(week FROM d), {fn EXTRACT(YEAR FROM d)}",
         "SELECT EXTRACT (week FROM \"d\"), EXTRACT (YEAR FROM \"d\")"},
    });

    // Shapes the grammar never gives: absent type parameters, CAST spelled
    // another way, and argument lists that CAST, CONVERT and EXTRACT check.
    ExpectTexts({
        {CallOn("CAST", {t.Identifier("DECIMAL"), t.Absent(), t.Literal("2")}), "CAST(\"x\" AS DECIMAL(2))"},
        {CallOn("CAST", {t.Identifier("INTEGER"), t.Absent()}), "CAST(\"x\" AS INTEGER)"},
        {CallOn("cast", {t.Identifier("VARCHAR")}), "cast(\"x\", \"VARCHAR\")"},
        {t.Call("CAST", {t.Column("x")}), "raises InvalidParseTree"},
        {t.Call("CAST", {}), "raises InvalidParseTree"},
        {t.Call("CONVERT", {t.Column("x")}), "raises InvalidParseTree"},
        {CallOn("EXTRACT", {t.Column("d"), t.Column("e")}), "raises InvalidParseTree"},
        {t.N(PS_NT_SCALAR_OR_AGGR_FN,
             {t.N(PS_NT_FUNC, {t.Make<PSScalarOrAggrFnParseNode>(tavro_wstring(L"CAST")),
                               t.N(PS_NT_VALUE_LIST, {t.Column("x"), t.Identifier("INTEGER")})})}),
         "raises InvalidParseTree"},
    });

    // Calls the generator's operations directly, without the choice by function name that normally
    // comes first. This shows that they check their own input.
    DSIExtSql92GeneratorForPivot generator(true, false);
    // The same tree rendered without error in the list above, as an ordinary function call. Only
    // the direct call to the CAST operation refuses it.
    PSNonTerminalParseNode* lowerCase = CallOn("cast", {t.Identifier("VARCHAR")});
    // The lambda delays the call, so that the exception is raised inside RaisedBy and its key can
    // be compared.
    const ParserTesting::Raised byName = ParserTesting::RaisedBy([&] { generator.GenerateCastScalarFn(lowerCase); });
    EXPECT_EQ("InvalidArgument", byName.m_key);
    // A null node has to end in the same key as a wrongly named function, not in a dereference.
    EXPECT_EQ("InvalidArgument", ParserTesting::RaisedBy([&] { generator.GenerateExtractScalarFn(nullptr); }).m_key);
}

// IF has no output form of its own: IF(c = 1, a, b) turns into a searched CASE with one WHEN and
// an ELSE. A comparison used as a result stays bare, as in THEN "b" = 1, whereas arithmetic used
// as an argument gains parentheses, as in ("a" + 1).
TEST_F(Sql92TreesTest, CaseFormsCoalesceNullIfAndIf)
{
    ExpectStatements({
        {"SELECT CASE WHEN a = 1 THEN 'x' WHEN a = 2 THEN 'y' ELSE 'z' END, CASE WHEN a = 1 THEN 'x' END",
         "SELECT CASE WHEN \"a\" = 1 THEN 'x' WHEN \"a\" = 2 THEN 'y' ELSE 'z' END, CASE WHEN \"a\" = 1 THEN 'x' END"},
        {"SELECT CASE v WHEN 1 THEN a ELSE b END, CASE v WHEN 1 THEN a END",
         "SELECT CASE \"v\" WHEN 1 THEN \"a\" ELSE \"b\" END, CASE \"v\" WHEN 1 THEN \"a\" END"},
        {"SELECT CASE WHEN a > 1 THEN b = 1 ELSE NULL END", "SELECT CASE WHEN \"a\" > 1 THEN \"b\" = 1 ELSE NULL END"},
        {"SELECT IF(c = 1, a, b)", "SELECT CASE WHEN \"c\" = 1 THEN \"a\" ELSE \"b\" END"},
        {"SELECT COALESCE(a, b, 1), NULLIF(a, 0), NULLIF(COALESCE(a, b), a + 1)",
         "SELECT COALESCE(\"a\", \"b\", 1), NULLIF(\"a\", 0), NULLIF(COALESCE(\"a\", \"b\"), (\"a\" + 1))"},
    });

    // Malformed forms.
    PSParseNode* searchedList = t.N(
        PS_NT_SEARCHED_WHEN_CLAUSE_LIST,
        {t.N(PS_NT_SEARCHED_WHEN_CLAUSE, {Equals(t.Column("a"), t.Literal("1")), t.Literal("'x'", PS_LT_CHAR_STR)})});
    // Both lists are well formed in themselves, so a refusal below comes from where a list or
    // clause is placed. They are shared between cases, so a change to one list affects each case
    // that uses it.
    PSParseNode* simpleList =
        t.N(PS_NT_SIMPLE_WHEN_CLAUSE_LIST, {t.N(PS_NT_SIMPLE_WHEN_CLAUSE, {t.Literal("1"), t.Column("a")})});
    // The checks go down level by level: an empty WHEN list, a list of the other kind, a clause of
    // the other kind inside the right list, and a bare column in the ELSE position. COALESCE with
    // one argument is refused, while two are accepted above.
    ExpectTexts({
        {t.N(PS_NT_SEARCHED_CASE, {t.N(PS_NT_SEARCHED_WHEN_CLAUSE_LIST), t.Absent()}), "raises InvalidArgument"},
        {t.N(PS_NT_SEARCHED_CASE, {simpleList, t.Absent()}), "raises InvalidArgument"},
        {t.N(PS_NT_SEARCHED_CASE, {t.N(PS_NT_SEARCHED_WHEN_CLAUSE_LIST, {simpleList->GetChild(0)}), t.Absent()}),
         "raises InvalidArgument"},
        {t.N(PS_NT_SEARCHED_CASE, {searchedList, t.Column("b")}), "raises InvalidArgument"},
        {t.N(PS_NT_SIMPLE_CASE, {t.Column("v"), searchedList, t.Absent()}), "raises InvalidArgument"},
        {t.N(PS_NT_COALESCE, {t.N(PS_NT_VALUE_LIST, {t.Column("a")})}), "raises InvalidArgument"},
    });
}

// The blank belongs to the first child when that child is a quantifier or a star, and it is
// written whether or not an argument follows. Hence COUNT(DISTINCT "x"), but also COUNT(* ) and
// COUNT(ALL ). An explicit ALL is kept, not dropped as a default.
TEST_F(Sql92TreesTest, SetFunctionsWithAndWithoutQuantifiers)
{
    ExpectStatements({
        {"SELECT AVG (x), COUNT(x), MAX(x), MIN(x), STDDEV(x), STDDEV_POP(x), SUM(x), VAR(x), VAR_POP(x) FROM t",
         "SELECT AVG(\"x\"), COUNT(\"x\"), MAX(\"x\"), MIN(\"x\"), STDDEV(\"x\"), STDDEV_POP(\"x\"), SUM(\"x\"), "
         "VAR(\"x\"), VAR_POP(\"x\") FROM \"t\""},
        // COUNT(*) holds the star as its only child, in the quantifier's
        // place, so a blank follows it.
        {"SELECT COUNT(DISTINCT x), SUM(ALL x), COUNT(*), MAX(a + 1) FROM t",
         "SELECT COUNT(DISTINCT \"x\"), SUM(ALL \"x\"), COUNT(* ), MAX((\"a\" + 1)) FROM \"t\""},
    });
    // A quantifier without an argument.
    ExpectTexts({{t.N(PS_NT_COUNT, {Quantifier(PS_FLAG_ALL)}), "COUNT(ALL )"}});
}

// The hand-made literals sit in a row value list of one element, which adds no parentheses, so the
// output is the literal's own text. A character literal must have both an opening and a closing
// quote, so a lone quote is refused as well as abc. The precision 4294967295 is the largest 32-bit
// unsigned value and must not print as a negative number.
TEST_F(Sql92TreesTest, DateTimeAndIntervalLiterals)
{
    // Unwritten precisions come out as 9 in each field that has one: HOUR TO SECOND gives HOUR(9)
    // TO SECOND(9), and SECOND alone gives SECOND(9, 9). A range with equal ends collapses, so
    // MINUTE TO MINUTE is written MINUTE(9).
    ExpectStatements({
        {"SELECT {d '2020-01-02'}, {t '10:11:12'}, {ts '2020-01-02 10:11:12.5'}, DATE '2020-01-01'",
         "SELECT DATE '2020-01-02', TIME '10:11:12', TIMESTAMP '2020-01-02 10:11:12.5', DATE '2020-01-01'"},
        // GUID and binary literals have no text of their own.
        {"SELECT {guid '6F9619FF-8B86-D011-B42D-00C04FC964FF'}", "raises InvalidArgument"},
        {"SELECT 0x0A", "raises InvalidArgument"},
        // Every interval qualifier, with the precisions the parser gives when
        // none is written, and the sign inside the quotes.
        {"SELECT INTERVAL '1' YEAR, INTERVAL '1-2' YEAR(2) TO MONTH, INTERVAL '3' MONTH(3), INTERVAL -'5' DAY",
         "SELECT INTERVAL '1' YEAR(9), INTERVAL '1-2' YEAR(2) TO MONTH, INTERVAL '3' MONTH(3), INTERVAL '-5' DAY(9)"},
        {"SELECT INTERVAL '3 4' DAY TO HOUR, INTERVAL '1 2:3' DAY(2) TO MINUTE, INTERVAL '3 4:05:06' DAY TO SECOND(3)",
         "SELECT INTERVAL '3 4' DAY(9) TO HOUR, INTERVAL '1 2:3' DAY(2) TO MINUTE, INTERVAL '3 4:05:06' DAY(9) TO "
         "SECOND(3)"},
        {"SELECT INTERVAL '1' HOUR(2), INTERVAL '1:2' HOUR TO MINUTE, INTERVAL '1:2:3' HOUR TO SECOND",
         "SELECT INTERVAL '1' HOUR(2), INTERVAL '1:2' HOUR(9) TO MINUTE, INTERVAL '1:2:3' HOUR(9) TO SECOND(9)"},
        {"SELECT INTERVAL '10' MINUTE TO MINUTE, INTERVAL '1:2' MINUTE TO SECOND(4), INTERVAL +'1.5' SECOND(2, 3)",
         "SELECT INTERVAL '10' MINUTE(9), INTERVAL '1:2' MINUTE(9) TO SECOND(4), INTERVAL '+1.5' SECOND(2, 3)"},
        {"SELECT INTERVAL '1' SECOND, {INTERVAL '1-2' YEAR TO MONTH}",
         "SELECT INTERVAL '1' SECOND(9, 9), INTERVAL '1-2' YEAR(9) TO MONTH"},
    });

    // Kinds out of place and texts the lexer never makes.
    ExpectTexts({
        {t.N(PS_NT_ROW_VALUE_LIST, {t.Literal("'2020-01-02'", PS_LT_DATE)}), "raises InvalidArgument"},
        {t.N(PS_NT_ROW_VALUE_LIST, {t.Literal("abc", PS_LT_CHAR_STR)}), "raises InvalidArgument"},
        {t.N(PS_NT_ROW_VALUE_LIST, {t.Literal("'", PS_LT_CHAR_STR)}), "raises InvalidArgument"},
        {t.N(PS_NT_ROW_VALUE_LIST, {t.Literal("'format'", PS_LT_FORMAT_TEMPLATE)}), "'format'"},
        {t.N(PS_NT_ROW_VALUE_LIST, {t.Interval(PS_LT_NULL, "v", 2, 6)}), "raises InvalidOperation"},
        {t.N(PS_NT_ROW_VALUE_LIST, {t.Interval(PS_LT_INTERVAL_SECOND, "59.123", 4294967295u, 0)}),
         "INTERVAL '59.123' SECOND(4294967295, 0)"},
    });
}

// A join with a condition leaves a blank after it, which is why one appears before the closing
// parenthesis or brace. A join nested in another is parenthesised, but the outermost one inside
// the OJ braces is not. The condition slot must exist even when unused: an absent third child is
// accepted, a missing one is refused.
TEST_F(Sql92TreesTest, EscapesJoinsAndProcedureCalls)
{
    // The vendor escape and the brace escape give the same output form, and a comma in FROM
    // becomes CROSS JOIN. In calls, p and p() stay distinct, c..p keeps both dots, and (1,,2)
    // becomes (1, , 2) so that later arguments keep their positions.
    ExpectStatements({
        {"SELECT a FROM {oj t1 LEFT OUTER JOIN t2 ON t1.k = t2.k}, c",
         "SELECT \"a\" FROM {OJ \"t1\" LEFT OUTER JOIN \"t2\" ON \"t1\".\"k\" = \"t2\".\"k\" } CROSS JOIN \"c\""},
        {"SELECT a FROM --(* vendor(Microsoft), product(ODBC) oj a RIGHT JOIN b ON a.x = b.x *)--",
         "SELECT \"a\" FROM {OJ \"a\" RIGHT OUTER JOIN \"b\" ON \"a\".\"x\" = \"b\".\"x\" }"},
        {"SELECT a FROM {oj t1 LEFT OUTER JOIN t2 ON 1 = 1 FULL JOIN t3 ON 2 = 2}",
         "SELECT \"a\" FROM {OJ (\"t1\" LEFT OUTER JOIN \"t2\" ON 1 = 1 ) FULL OUTER JOIN \"t3\" ON 2 = 2 }"},
        // Calls: the marker of a return value, qualified names, and omitted
        // arguments, which stay empty.
        {"{call p(1, ?)}", "{CALL \"p\" (1, ?) }"},
        {"{call c.s.p}", "{CALL \"c\".\"s\".\"p\" }"},
        {"{? = call p}", "{? =  CALL \"p\" }"},
        {"{call p()}", "{CALL \"p\" () }"},
        {"{call s.p(,)}", "{CALL \"s\".\"p\" (, ) }"},
        {"--(* vendor(Microsoft), product(ODBC) call c..p(1,,2) *)--", "{CALL \"c\"..\"p\" (1, , 2) }"},
    });
    // Takes the other path to the same construct: the call is parsed first and its root node is
    // then rendered as a fragment, which must agree with the form the statement path gives.
    AutoPtr<PSRootParseNode> call = Parse("{? = call p(?)}");
    EXPECT_EQ("{? =  CALL \"p\" (?) }", FragmentOrKey(call->GetRootNode()));

    // A join without a condition, which the grammar never gives.
    ExpectTexts({
        {t.N(PS_NT_INNER_JOIN, {Table("a"), Table("b"), t.Absent()}), "(\"a\" INNER JOIN \"b\")"},
        {t.N(PS_NT_INNER_JOIN, {Table("a"), Table("b")}), "raises InvalidArgument"},
    });
}

// Once a qualifier is written, each later position keeps its dot even if absent, so a first and a
// last part give "c"..."x" with three dots. Absent parts before the first written one leave no
// trace, as with the bare star.
TEST_F(Sql92TreesTest, NamesMarkersAndArithmeticInTheirEdgeShapes)
{
    // Node kinds and child counts are both checked: equality takes two operands, NOT takes one,
    // and the bounds of BETWEEN must hang under an AND node. Parentheses depend on the list kind
    // and its length: a row value list of one has none, a list of two has them, and an empty value
    // list is written as ().
    ExpectTexts({
        {t.N(PS_NT_COLUMN_REFERENCE, {t.Identifier("c"), t.Absent(), t.Absent(), t.Identifier("x")}), "\"c\"...\"x\""},
        {t.N(PS_NT_COLUMN_REFERENCE, {t.Absent(), t.Absent(), t.Absent(), t.Flag(PS_NT_COLUMN_NAME, PS_FLAG_STAR)}),
         "*"},
        {t.N(PS_NT_COLUMN_REFERENCE, {t.Absent(), t.Absent(), t.Absent(), t.Flag(PS_NT_COLUMN_NAME, PS_FLAG_ALL)}),
         "raises InvalidArgument"},
        {t.N(PS_NT_COLUMN_REFERENCE, {t.Literal("1"), t.Absent(), t.Absent(), t.Identifier("x")}),
         "raises InvalidArgument"},
        {t.N(PS_NT_TABLE_NAME, {t.Absent(), t.Literal("1")}), "raises InvalidArgument"},
        {t.N(PS_NT_TABLE_NAME, {t.Absent(), t.Identifier("t")}), "\"t\""},
        {t.N(PS_NT_DERIVED_COLUMN, {t.Column("a"), t.Literal("1")}), "raises InvalidArgument"},
        {t.N(PS_NT_UNARY_PLUS_SIGN, {t.Column("c")}), "+\"c\""},
        // Two minus signs in a row would start a comment.
        {t.N(PS_NT_UNARY_MINUS_SIGN, {t.N(PS_NT_UNARY_MINUS_SIGN, {t.Column("c")})}), "-(-\"c\")"},
        {t.N(PS_NT_UNARY_PLUS_SIGN, {t.N(PS_NT_UNARY_MINUS_SIGN, {t.Column("c")})}), "+-\"c\""},
        {t.N(PS_NT_CONCAT_SIGN, {t.Column("a"), t.Column("b")}), "\"a\" + \"b\""},
        {t.N(PS_NT_EQUALS_OP, {t.Column("a"), t.Column("b"), t.Column("c")}), "raises InvalidArgument"},
        {t.N(PS_NT_NOT, {t.Column("a"), t.Column("b")}), "raises InvalidArgument"},
        // Predicate markers: only NOT writes NOT, only IS writes IS NULL.
        {t.N(PS_NT_BETWEEN,
             {t.Column("x"), t.Flag(PS_NT_BETWEEN, PS_FLAG_IS), t.N(PS_NT_AND, {t.Literal("1"), t.Literal("5")})}),
         "\"x\" BETWEEN 1 AND 5"},
        {t.N(PS_NT_BETWEEN,
             {t.Column("x"), t.Flag(PS_NT_BETWEEN, PS_FLAG_NOT), t.N(PS_NT_OR, {t.Literal("1"), t.Literal("5")})}),
         "raises InvalidParseTree"},
        {t.N(PS_NT_NULL, {t.Column("x"), t.Flag(PS_NT_NULL, PS_FLAG_ALL)}), "\"x\" IS NOT NULL"},
        {t.N(PS_NT_LIKE, {t.Column("x"), t.Absent(), t.Literal("'a%'", PS_LT_CHAR_STR), t.Absent()}),
         "\"x\" LIKE 'a%'"},
        {t.N(PS_NT_SORT_SPECIFICATION, {t.Column("a"), t.Absent(), t.Absent()}), "raises InvalidParseTree"},
        {t.N(PS_NT_ROW_VALUE_LIST, {t.Column("a")}), "\"a\""},
        {t.N(PS_NT_ROW_VALUE_LIST, {t.Column("a"), t.Parameter()}), "(\"a\", ?)"},
        {t.N(PS_NT_VALUE_LIST), "()"},
    });
}

// Clauses such as WHERE or the select list are written by the statement that holds them, so
// visiting one on its own is an error. A sorted select used as a value is allowed and gets
// parentheses, but its second child must be an ORDER BY node.
TEST_F(Sql92TreesTest, TheVisitorRefusesWhatOnlyItsOwnerWritesAndKeepsItsTextWhenAVisitFails)
{
    // Shared by two cases, so the refused one and the accepted one differ only in what stands in
    // the ORDER BY position.
    PSParseNode* select = t.Select(t.Column("a"), t.Absent());
    ExpectTexts({
        {t.N(PS_NT_WHERE_CLAUSE, {Equals(t.Column("a"), t.Literal("1"))}), "raises InvalidArgument"},
        {t.N(PS_NT_SELECT_LIST, {t.Column("a")}), "raises InvalidArgument"},
        {t.N(PS_NT_SELECT_LIMIT, {t.Literal("1"), t.Absent()}), "raises InvalidArgument"},
        {t.N(PS_NT_PIVOT_CLAUSE, {t.Column("a")}), "raises InvalidArgument"},
        {t.N(PS_NT_DERIVED_COLUMN, {t.Absent(), t.Absent()}), "raises InvalidOperation"},
        {t.N(PS_NT_ROW_VALUE_LIST, {t.N(PS_NT_SORTED_SELECT_STATEMENT, {select, t.Column("a")})}),
         "raises InvalidParseTree"},
        {t.N(PS_NT_ROW_VALUE_LIST,
             {t.N(PS_NT_SORTED_SELECT_STATEMENT,
                  {select, t.N(PS_NT_ORDER_BY, {t.N(PS_NT_SORT_SPECIFICATION_LIST,
                                                    {t.N(PS_NT_SORT_SPECIFICATION, {t.Column("a"), t.Absent()})})})})}),
         "(SELECT \"a\" FROM \"t\" ORDER BY \"a\")"},
    });

    // Declared before the visitor that is made over it, and therefore destroyed after it.
    DSIExtSql92GeneratorForPivot generator(true, false);
    DSIExtParseTreeSqlVisitorForPivot visitor(generator);
    EXPECT_EQ("", visitor.GetString().GetAsUTF8());
    // Gives the visitor a known text, against which the failed visits below are measured.
    t.Column("kept")->AcceptVisitor(visitor);
    EXPECT_EQ("\"kept\"", visitor.GetString().GetAsUTF8());
    // An absent node has no rendering of its own and raises InvalidOperation, the same key as the
    // derived column above whose expression is absent.
    const ParserTesting::Raised refused = ParserTesting::RaisedBy([&] { t.Absent()->AcceptVisitor(visitor); });
    EXPECT_EQ("InvalidOperation", refused.m_key);
    // Fails for a different reason than the absent node: the kind can be rendered, but the child
    // count is wrong. The two keys must stay distinct.
    const ParserTesting::Raised failed =
        ParserTesting::RaisedBy([&] { t.N(PS_NT_EQUALS_OP, {t.Column("a")})->AcceptVisitor(visitor); });
    EXPECT_EQ("InvalidArgument", failed.m_key);
    // Two visits have failed since the text was set, and it is still the earlier one. A visitor
    // that cleared or partly overwrote its text before the generator had succeeded would fail
    // here.
    EXPECT_EQ("\"kept\"", visitor.GetString().GetAsUTF8());
    EXPECT_EQ("InvalidArgument", ParserTesting::RaisedBy([&] { visitor.VisitNonTerminalParseNode(nullptr); }).m_key);
}

// Identifiers written in brackets: one changed operation changes every
// construct that writes a name.
class BracketGenerator : public DSIExtSql92GeneratorForPivot
{
public:
    // Passes the same two arguments as the generators built directly in the tests above, so the
    // identifier form is the only thing this class changes.
    BracketGenerator() : DSIExtSql92GeneratorForPivot(true, false) {}

    // ToString supplies the name without quotes, so a becomes [a]. Nothing else is overridden; the
    // inherited operations have to reach this one through virtual dispatch.
    tavro_wstring GenerateIdentifier(PSIdentifierParseNode* in_node) override
    {
        return tavro_wstring(L"[") + in_node->ToString() + tavro_wstring(L"]");
    }
};

// The statement puts names in many roles: columns, an alias, qualifiers, a table, a correlation
// name and a subquery. An operation that quoted a name by itself would leave double quotes in the
// result. The star is not an identifier and stays without brackets.
TEST_F(Sql92TreesTest, ASubclassChangesAConstructWhereverItOccurs)
{
    AutoPtr<PSRootParseNode> tree = Parse("SELECT a AS b, c.s.t.* FROM s.t x WHERE x.a IN (SELECT q FROM r)");
    BracketGenerator generator;
    // Must come before GenerateSqlStatement, which takes no tree argument. Get leaves ownership
    // with the AutoPtr, which is declared before the generator and so outlives it.
    generator.SetRootNode(tree.Get());
    EXPECT_EQ("SELECT [a] AS [b], [c].[s].[t].* FROM [s].[t] AS [x] WHERE [x].[a] IN (SELECT [q] FROM [r])",
              generator.GenerateSqlStatement().GetAsUTF8());
}

} // namespace
