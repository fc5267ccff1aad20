// The SQL-92 generator over hand-made trees: the constructs the grammar does
// not read yet (function calls, CAST, CONVERT, EXTRACT, the CASE forms, set
// functions, date and interval literals, escapes, procedure calls) in the
// shapes the parser gives them, and the trees the generator refuses.
#include "SQLEngine/DSIExtParseTreeSqlVisitorForPivot.h"
#include "generator_testing.h"

#include <gtest/gtest.h>

namespace {

using namespace GeneratorTesting;

struct TreeCase
{
    PSParseNode* m_tree;
    const char* m_expected; // "raises " and the key for a refusal
};

void ExpectTexts(const std::vector<TreeCase>& in_cases)
{
    for (size_t i = 0; i < in_cases.size(); ++i)
    {
        EXPECT_EQ(in_cases[i].m_expected, FragmentOrKey(in_cases[i].m_tree)) << "case " << i;
    }
}

class Sql92TreesTest : public ::testing::Test
{
protected:
    // CAST, CONVERT or EXTRACT of a column with further arguments.
    PSNonTerminalParseNode* CallOn(const char* in_name, std::initializer_list<PSParseNode*> in_more)
    {
        PSNonTerminalParseNode* call = t.Call(in_name, {t.Column("x")});
        PSParseNode* arguments = call->GetChild(0)->GetChild(1);
        for (PSParseNode* argument : in_more)
        {
            arguments->AddChild(argument);
        }
        return call;
    }

    PSParseNode* Equals(PSParseNode* in_left, PSParseNode* in_right)
    {
        return t.N(PS_NT_EQUALS_OP, {in_left, in_right});
    }

    PSParseNode* Table(const char* in_name)
    {
        return t.N(PS_NT_TABLE_REFERENCE,
                   {t.N(PS_NT_TABLE_NAME, {t.N(PS_NT_SCHEMA_NAME, {t.Absent(), t.Absent()}), t.Identifier(in_name)}),
                    t.Absent(), t.Absent()});
    }

    PSParseNode* Quantifier(PSFlagValue in_flag) { return t.Flag(PS_NT_SET_QUANTIFIER_OPT, in_flag); }

    TreeMaker t;
};

TEST_F(Sql92TreesTest, FunctionCallsCastConvertAndExtract)
{
    ExpectTexts({
        {t.Call("ABS", {t.Column("x")}), "ABS(\"x\")"},
        {t.Call("NOW", {}), "NOW()"},
        {t.Call("LOCATE", {t.Literal("'a'", PS_LT_CHAR_STR), t.Column("s"), t.Parameter()}), "LOCATE('a', \"s\", ?)"},
        {t.N(PS_NT_SCALAR_OR_AGGR_FN,
             {t.N(PS_NT_CUSTOM_AGGR, {t.Make<PSScalarOrAggrFnParseNode>(tavro_wstring(L"MEDIAN")),
                                      Quantifier(PS_FLAG_DISTINCT), t.N(PS_NT_PARAMETER_LIST, {t.Column("x")})})}),
         "MEDIAN(DISTINCT \"x\")"},
        {t.N(PS_NT_SCALAR_OR_AGGR_FN,
             {t.N(PS_NT_CUSTOM_AGGR, {t.Make<PSScalarOrAggrFnParseNode>(tavro_wstring(L"MEDIAN")), t.Absent(),
                                      t.N(PS_NT_PARAMETER_LIST, {t.Column("x")})})}),
         "MEDIAN(\"x\")"},
        // An undelimited type is written bare with its parameters, a
        // delimited one stays delimited; absent parameters are skipped.
        {CallOn("CAST", {t.Identifier("VARCHAR"), t.Literal("10")}), "CAST(\"x\" AS VARCHAR(10))"},
        {CallOn("CAST", {t.Identifier("DECIMAL"), t.Literal("10"), t.Literal("2")}), "CAST(\"x\" AS DECIMAL(10, 2))"},
        {CallOn("CAST", {t.Identifier("DECIMAL"), t.Absent(), t.Literal("2")}), "CAST(\"x\" AS DECIMAL(2))"},
        {CallOn("CAST", {t.Identifier("INTEGER"), t.Absent()}), "CAST(\"x\" AS INTEGER)"},
        {CallOn("CAST", {t.Identifier("my \"type\"", true)}), "CAST(\"x\" AS \"my \"\"type\"\"\")"},
        {CallOn("CAST", {t.Literal("SQL_INTEGER", PS_LT_KEYWORD)}), "CAST(\"x\" AS SQL_INTEGER)"},
        // Another spelling of CAST is an ordinary call.
        {CallOn("cast", {t.Identifier("VARCHAR")}), "cast(\"x\", \"VARCHAR\")"},
        {CallOn("CONVERT", {t.Literal("SQL_INTEGER", PS_LT_KEYWORD)}), "CONVERT(\"x\", SQL_INTEGER)"},
        {CallOn("CONVERT", {t.Identifier("SQL_DECIMAL"), t.Literal("10"), t.Literal("2")}),
         "CONVERT(\"x\", \"SQL_DECIMAL\"(10, 2))"},
        {t.Call("EXTRACT", {t.Literal("YEAR", PS_LT_KEYWORD), t.Column("d")}), "EXTRACT (YEAR FROM \"d\")"},
        // The argument lists of CAST, CONVERT and EXTRACT are checked.
        {t.Call("CAST", {t.Column("x")}), "raises InvalidParseTree"},
        {t.Call("CAST", {}), "raises InvalidParseTree"},
        {t.Call("CONVERT", {t.Column("x")}), "raises InvalidParseTree"},
        {CallOn("EXTRACT", {t.Column("d"), t.Column("e")}), "raises InvalidParseTree"},
        {t.N(PS_NT_SCALAR_OR_AGGR_FN,
             {t.N(PS_NT_FUNC, {t.Make<PSScalarOrAggrFnParseNode>(tavro_wstring(L"CAST")),
                               t.N(PS_NT_VALUE_LIST, {t.Column("x"), t.Identifier("INTEGER")})})}),
         "raises InvalidParseTree"},
    });

    DSIExtSql92GeneratorForPivot generator(true, false);
    PSNonTerminalParseNode* lowerCase = CallOn("cast", {t.Identifier("VARCHAR")});
    const ParserTesting::Raised byName = ParserTesting::RaisedBy([&] { generator.GenerateCastScalarFn(lowerCase); });
    EXPECT_EQ("InvalidArgument", byName.m_key);
    EXPECT_EQ("InvalidArgument", ParserTesting::RaisedBy([&] { generator.GenerateExtractScalarFn(nullptr); }).m_key);
}

TEST_F(Sql92TreesTest, CaseFormsCoalesceNullIfAndIf)
{
    PSParseNode* searchedList = t.N(
        PS_NT_SEARCHED_WHEN_CLAUSE_LIST,
        {t.N(PS_NT_SEARCHED_WHEN_CLAUSE, {Equals(t.Column("a"), t.Literal("1")), t.Literal("'x'", PS_LT_CHAR_STR)}),
         t.N(PS_NT_SEARCHED_WHEN_CLAUSE, {Equals(t.Column("a"), t.Literal("2")), t.Literal("'y'", PS_LT_CHAR_STR)})});
    PSParseNode* simpleList =
        t.N(PS_NT_SIMPLE_WHEN_CLAUSE_LIST, {t.N(PS_NT_SIMPLE_WHEN_CLAUSE, {t.Literal("1"), t.Column("a")})});
    PSParseNode* elseB = t.N(PS_NT_ELSE_CLAUSE, {t.Column("b")});
    ExpectTexts({
        {t.N(PS_NT_SEARCHED_CASE, {searchedList, t.N(PS_NT_ELSE_CLAUSE, {t.Literal("'z'", PS_LT_CHAR_STR)})}),
         "CASE WHEN \"a\" = 1 THEN 'x' WHEN \"a\" = 2 THEN 'y' ELSE 'z' END"},
        {t.N(PS_NT_SEARCHED_CASE, {searchedList, t.Absent()}),
         "CASE WHEN \"a\" = 1 THEN 'x' WHEN \"a\" = 2 THEN 'y' END"},
        {t.N(PS_NT_SIMPLE_CASE, {t.Column("v"), simpleList, elseB}), "CASE \"v\" WHEN 1 THEN \"a\" ELSE \"b\" END"},
        {t.N(PS_NT_SIMPLE_CASE, {t.Column("v"), simpleList, t.Absent()}), "CASE \"v\" WHEN 1 THEN \"a\" END"},
        {t.N(PS_NT_IF, {Equals(t.Column("c"), t.Literal("1")), t.Column("a"), t.Column("b")}),
         "CASE WHEN \"c\" = 1 THEN \"a\" ELSE \"b\" END"},
        {t.N(PS_NT_COALESCE, {t.N(PS_NT_COALESCE_LIST, {t.Column("a"), t.Column("b"), t.Literal("1")})}),
         "COALESCE(\"a\", \"b\", 1)"},
        {t.N(PS_NT_NULLIF, {t.Column("a"), t.Literal("0")}), "NULLIF(\"a\", 0)"},
        // Malformed forms.
        {t.N(PS_NT_SEARCHED_CASE, {t.N(PS_NT_SEARCHED_WHEN_CLAUSE_LIST), t.Absent()}), "raises InvalidArgument"},
        {t.N(PS_NT_SEARCHED_CASE, {simpleList, t.Absent()}), "raises InvalidArgument"},
        {t.N(PS_NT_SEARCHED_CASE, {t.N(PS_NT_SEARCHED_WHEN_CLAUSE_LIST, {simpleList->GetChild(0)}), t.Absent()}),
         "raises InvalidArgument"},
        {t.N(PS_NT_SEARCHED_CASE, {searchedList, t.Column("b")}), "raises InvalidArgument"},
        {t.N(PS_NT_SIMPLE_CASE, {t.Column("v"), searchedList, t.Absent()}), "raises InvalidArgument"},
        {t.N(PS_NT_COALESCE, {t.N(PS_NT_VALUE_LIST, {t.Column("a")})}), "raises InvalidArgument"},
    });
}

TEST_F(Sql92TreesTest, SetFunctionsWithAndWithoutQuantifiers)
{
    const std::pair<PSNonTerminalType, const char*> functions[] = {
        {PS_NT_AVG, "AVG"}, {PS_NT_COUNT, "COUNT"},   {PS_NT_MAX, "MAX"},
        {PS_NT_MIN, "MIN"}, {PS_NT_STDDEV, "STDDEV"}, {PS_NT_STDDEV_POP, "STDDEV_POP"},
        {PS_NT_SUM, "SUM"}, {PS_NT_VAR, "VAR"},       {PS_NT_VAR_POP, "VAR_POP"}};
    for (const auto& function : functions)
    {
        EXPECT_EQ(std::string(function.second) + "(\"x\")",
                  FragmentOrKey(t.N(function.first, {t.Absent(), t.Column("x")})));
    }
    ExpectTexts({
        {t.N(PS_NT_COUNT, {Quantifier(PS_FLAG_DISTINCT), t.Column("x")}), "COUNT(DISTINCT \"x\")"},
        {t.N(PS_NT_SUM, {Quantifier(PS_FLAG_ALL), t.Column("x")}), "SUM(ALL \"x\")"},
        {t.N(PS_NT_COUNT, {t.Absent(), t.Flag(PS_NT_COLUMN_NAME, PS_FLAG_STAR)}), "COUNT(*)"},
        {t.N(PS_NT_COUNT, {Quantifier(PS_FLAG_ALL)}), "COUNT(ALL )"},
        {t.N(PS_NT_MAX, {t.Absent(), t.N(PS_NT_BINARY_PLUS_SIGN, {t.Column("a"), t.Literal("1")})}),
         "MAX((\"a\" + 1))"},
    });
}

TEST_F(Sql92TreesTest, DateTimeAndIntervalLiterals)
{
    ExpectTexts({
        {t.N(PS_NT_DATE_LITERAL, {t.Literal("'2020-01-02'", PS_LT_DATE)}), "DATE '2020-01-02'"},
        {t.N(PS_NT_TIME_LITERAL, {t.Literal("'10:11:12'", PS_LT_TIME)}), "TIME '10:11:12'"},
        {t.N(PS_NT_TIMESTAMP_LITERAL, {t.Literal("'2020-01-02 10:11:12.5'", PS_LT_TIMESTAMP)}),
         "TIMESTAMP '2020-01-02 10:11:12.5'"},
        // A date-kind literal outside its keyword node, and kinds without a
        // text of their own.
        {t.N(PS_NT_ROW_VALUE_LIST, {t.Literal("'2020-01-02'", PS_LT_DATE)}), "raises InvalidArgument"},
        {t.N(PS_NT_ROW_VALUE_LIST, {t.Literal("X'0A'", PS_LT_BINARY)}), "raises InvalidArgument"},
        {t.N(PS_NT_GUID_LITERAL, {t.Literal("'0-0-0-0-0'", PS_LT_GUID)}), "raises InvalidArgument"},
        {t.N(PS_NT_ROW_VALUE_LIST, {t.Literal("'format'", PS_LT_FORMAT_TEMPLATE)}), "'format'"},
        {t.N(PS_NT_ROW_VALUE_LIST, {t.Literal("abc", PS_LT_CHAR_STR)}), "raises InvalidArgument"},
        {t.N(PS_NT_ROW_VALUE_LIST, {t.Literal("'", PS_LT_CHAR_STR)}), "raises InvalidArgument"},
        {t.N(PS_NT_ROW_VALUE_LIST, {t.Literal("''", PS_LT_CHAR_STR)}), "''"},
    });

    struct IntervalCase
    {
        PSLiteralType m_kind;
        const char* m_expected;
    };
    const IntervalCase intervals[] = {
        {PS_LT_INTERVAL_YEAR, "INTERVAL 'v' YEAR(2)"},
        {PS_LT_INTERVAL_YEAR_TO_MONTH, "INTERVAL 'v' YEAR(2) TO MONTH"},
        {PS_LT_INTERVAL_MONTH, "INTERVAL 'v' MONTH(2)"},
        {PS_LT_INTERVAL_DAY, "INTERVAL 'v' DAY(2)"},
        {PS_LT_INTERVAL_DAY_TO_HOUR, "INTERVAL 'v' DAY(2) TO HOUR"},
        {PS_LT_INTERVAL_DAY_TO_MINUTE, "INTERVAL 'v' DAY(2) TO MINUTE"},
        {PS_LT_INTERVAL_DAY_TO_SECOND, "INTERVAL 'v' DAY(2) TO SECOND(6)"},
        {PS_LT_INTERVAL_HOUR, "INTERVAL 'v' HOUR(2)"},
        {PS_LT_INTERVAL_HOUR_TO_MINUTE, "INTERVAL 'v' HOUR(2) TO MINUTE"},
        {PS_LT_INTERVAL_HOUR_TO_SECOND, "INTERVAL 'v' HOUR(2) TO SECOND(6)"},
        {PS_LT_INTERVAL_MINUTE, "INTERVAL 'v' MINUTE(2)"},
        {PS_LT_INTERVAL_MINUTE_TO_SECOND, "INTERVAL 'v' MINUTE(2) TO SECOND(6)"},
        {PS_LT_INTERVAL_SECOND, "INTERVAL 'v' SECOND(2, 6)"},
        {PS_LT_NULL, "raises InvalidOperation"},
    };
    for (const IntervalCase& interval : intervals)
    {
        EXPECT_EQ(interval.m_expected,
                  FragmentOrKey(t.N(PS_NT_ROW_VALUE_LIST, {t.Interval(interval.m_kind, "v", 2, 6)})))
            << interval.m_kind;
    }
    EXPECT_EQ("INTERVAL '1-2' YEAR(2) TO MONTH",
              FragmentOrKey(t.N(PS_NT_ROW_VALUE_LIST, {t.Interval(PS_LT_INTERVAL_YEAR_TO_MONTH, "1-2", 2, 0)})));
    EXPECT_EQ("INTERVAL '59.123' SECOND(4294967295, 0)",
              FragmentOrKey(t.N(PS_NT_ROW_VALUE_LIST, {t.Interval(PS_LT_INTERVAL_SECOND, "59.123", 4294967295u, 0)})));
}

TEST_F(Sql92TreesTest, EscapesJoinsAndProcedureCalls)
{
    PSParseNode* condition =
        Equals(t.N(PS_NT_COLUMN_REFERENCE, {t.Absent(), t.Absent(), t.Identifier("t1"), t.Identifier("k")}),
               t.N(PS_NT_COLUMN_REFERENCE, {t.Absent(), t.Absent(), t.Identifier("t2"), t.Identifier("k")}));
    PSParseNode* procedure =
        t.N(PS_NT_PROCEDURE_NAME, {t.N(PS_NT_SCHEMA_NAME, {t.Absent(), t.Absent()}), t.Identifier("p")});
    PSParseNode* qualifiedProcedure =
        t.N(PS_NT_PROCEDURE_NAME, {t.N(PS_NT_SCHEMA_NAME, {t.Identifier("c"), t.Identifier("s")}), t.Identifier("p")});
    PSParseNode* arguments = t.N(PS_NT_PARAMETER_LIST, {t.Literal("1"), t.Parameter()});
    ExpectTexts({
        {t.N(PS_NT_OUTER_JOIN_VT, {t.N(PS_NT_LEFT_OUTER_JOIN, {Table("t1"), Table("t2"), condition})}),
         "{OJ \"t1\" LEFT OUTER JOIN \"t2\" ON \"t1\".\"k\" = \"t2\".\"k\" }"},
        {t.N(PS_NT_INNER_JOIN, {Table("a"), Table("b"), t.Absent()}), "(\"a\" INNER JOIN \"b\")"},
        {t.N(PS_NT_INNER_JOIN, {Table("a"), Table("b")}), "raises InvalidArgument"},
        {t.N(PS_NT_PROCEDURE_CALL, {t.Absent(), t.N(PS_NT_PROCEDURE, {procedure, arguments})}), "{CALL \"p\" (1, ?) }"},
        {t.N(PS_NT_PROCEDURE_CALL, {t.Absent(), t.N(PS_NT_PROCEDURE, {qualifiedProcedure, t.Absent()})}),
         "{CALL \"c\".\"s\".\"p\" }"},
        {t.N(PS_NT_PROCEDURE_CALL,
             {t.Flag(PS_NT_PROCEDURE_CALL, PS_FLAG_RETURN_VALUE), t.N(PS_NT_PROCEDURE, {procedure, t.Absent()})}),
         "{? =  CALL \"p\" }"},
    });
    // A call is a statement too.
    DSIExtSql92GeneratorForPivot generator(true, false);
    PSNonTerminalParseNode* call =
        t.N(PS_NT_PROCEDURE_CALL, {t.Absent(), t.N(PS_NT_PROCEDURE, {procedure, arguments})});
    EXPECT_EQ("{CALL \"p\" (1, ?) }", generator.GenerateSqlStatement(call).GetAsUTF8());
}

TEST_F(Sql92TreesTest, NamesMarkersAndArithmeticInTheirEdgeShapes)
{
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
        {t.N(PS_NT_UNARY_MINUS_SIGN, {t.N(PS_NT_UNARY_MINUS_SIGN, {t.Column("c")})}), "--\"c\""},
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

TEST_F(Sql92TreesTest, TheVisitorRefusesWhatOnlyItsOwnerWritesAndKeepsItsTextWhenAVisitFails)
{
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

    DSIExtSql92GeneratorForPivot generator(true, false);
    DSIExtParseTreeSqlVisitorForPivot visitor(generator);
    EXPECT_EQ("", visitor.GetString().GetAsUTF8());
    t.Column("kept")->AcceptVisitor(visitor);
    EXPECT_EQ("\"kept\"", visitor.GetString().GetAsUTF8());
    const ParserTesting::Raised refused = ParserTesting::RaisedBy([&] { t.Absent()->AcceptVisitor(visitor); });
    EXPECT_EQ("InvalidOperation", refused.m_key);
    const ParserTesting::Raised failed =
        ParserTesting::RaisedBy([&] { t.N(PS_NT_EQUALS_OP, {t.Column("a")})->AcceptVisitor(visitor); });
    EXPECT_EQ("InvalidArgument", failed.m_key);
    EXPECT_EQ("\"kept\"", visitor.GetString().GetAsUTF8());
    EXPECT_EQ("InvalidArgument", ParserTesting::RaisedBy([&] { visitor.VisitNonTerminalParseNode(nullptr); }).m_key);
}

// Identifiers written in brackets: one changed operation changes every
// construct that writes a name.
class BracketGenerator : public DSIExtSql92GeneratorForPivot
{
public:
    BracketGenerator() : DSIExtSql92GeneratorForPivot(true, false) {}

    tavro_wstring GenerateIdentifier(PSIdentifierParseNode* in_node) override
    {
        return tavro_wstring(L"[") + in_node->ToString() + tavro_wstring(L"]");
    }
};

TEST_F(Sql92TreesTest, ASubclassChangesAConstructWhereverItOccurs)
{
    AutoPtr<PSRootParseNode> tree = Parse("SELECT a AS b, c.s.t.* FROM s.t x WHERE x.a IN (SELECT q FROM r)");
    BracketGenerator generator;
    generator.SetRootNode(tree.Get());
    EXPECT_EQ("SELECT [a] AS [b], [c].[s].[t].* FROM [s].[t] AS [x] WHERE [x].[a] IN (SELECT [q] FROM [r])",
              generator.GenerateSqlStatement().GetAsUTF8());
}

} // namespace
