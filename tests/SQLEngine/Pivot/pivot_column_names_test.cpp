// The names of PIVOT output columns, from the IN-list entries of statements
// read by the real parser.
#include "SQLEngine/AETree/Value/AEPivotColumn.h"
#include "SQLEngine/DSIExtPivotColumnGenerator.h"
#include "generator_testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace GeneratorTesting;
using Tavro::Support::SharedPtr;

// The name of every pair of an aggregate and an IN-list entry of the
// statement's PIVOT, aggregate by aggregate, as the tree builder asks for
// them: the aggregate's alias, the entry's alias and the entry's values.
std::vector<std::string> PivotColumnNames(const std::string& in_sql)
{
    AutoPtr<PSRootParseNode> tree = Parse(in_sql);
    PSParseNode* pivot = tree->GetRootNode()->GetChild(3)->GetChild(0);
    EXPECT_EQ(PS_NT_PIVOT_CLAUSE, pivot->GetNonTerminalType());
    DSIExtPivotColumnGenerator generator;
    std::vector<std::string> names;
    for (PSNodeIterator aggregates = pivot->GetChild(0)->GetChildren(); aggregates.HasMore();)
    {
        PSParseNode* aggregateAlias = aggregates.GetNext()->GetChild(1);
        const tavro_wstring aggregateName =
            (PS_DT_NULL == aggregateAlias->GetDataType()) ? tavro_wstring(L"") : aggregateAlias->ToString();
        for (PSNodeIterator entries = pivot->GetChild(2)->GetChildren(); entries.HasMore();)
        {
            PSParseNode* entry = entries.GetNext();
            PSParseNode* alias = entry->GetChild(1);
            const AEPivotColumn column(SharedPtr<AEValueList>(new AEValueList()),
                                       (PS_DT_NULL == alias->GetDataType()) ? tavro_wstring(L"") : alias->ToString());
            std::vector<PSParseNode*> values;
            for (PSNodeIterator valueNodes = entry->GetChild(0)->GetChildren(); valueNodes.HasMore();)
            {
                values.push_back(valueNodes.GetNext());
            }
            names.push_back(generator.GenerateColumnName(aggregateName, column, values).GetAsUTF8());
        }
    }
    return names;
}

TEST(PivotColumnNamesTest, AnEntryIsNamedByItsAliasOrItsValuesThenTheAggregateAlias)
{
    struct NamesCase
    {
        const char* m_sql;
        std::vector<std::string> m_names;
    };
    const NamesCase cases[] = {
        {"SELECT a FROM t PIVOT (SUM(x) AS total FOR q IN ('Q1', 'Q2' AS second))", {"Q1_total", "second_total"}},
        {"SELECT a FROM t PIVOT (SUM(x) FOR q IN ('Q1', 'Q2' AS second))", {"Q1", "second"}},
        {"SELECT a FROM t PIVOT (SUM(x) AS s, COUNT(*) FOR (c, d) IN ((2019, 'Q1'), (3, 4) AS p))",
         {"2019_Q1_s", "p_s", "2019_Q1", "p"}},
        {"SELECT a FROM t PIVOT (MAX(DISTINCT x) AS n FOR (c, d, e) IN ((1.5, b, 'it''s')))", {"1.5_b_it's_n"}},
        {"SELECT a FROM t PIVOT (MYAGG(x) FOR q IN ('', 'abc', 7))", {"", "abc", "7"}},
        // Expressions are written back as SQL-92 text, row limits with TOP.
        {"SELECT a FROM t PIVOT (AVG(x) FOR q IN (a + 1, -e, (SELECT b FROM s LIMIT 1)))",
         {"(\"a\" + 1)", "-\"e\"", "SELECT TOP 1 \"b\" FROM \"s\""}},
        {"SELECT a FROM t PIVOT (SUM(x) FOR q IN ((SELECT b FROM s WHERE b IN (SELECT c FROM r))))",
         {"SELECT \"b\" FROM \"s\" WHERE \"b\" IN (SELECT \"c\" FROM \"r\")"}},
        {"SELECT a FROM t PIVOT (SUM(x) AS s FOR q IN (UCASE(b), CAST(b AS VARCHAR(3)), {d '2020-01-02'}))",
         {"UCASE(\"b\")_s", "CAST(\"b\" AS VARCHAR(3))_s", "DATE '2020-01-02'_s"}},
        // Two entries that name themselves alike: the tree builder refuses
        // the second with SE_ERR_DUPLICATED_COL_NAME.
        {"SELECT a FROM t PIVOT (SUM(x) AS s FOR q IN ('x', 2 AS x))", {"x_s", "x_s"}},
    };
    for (const NamesCase& names : cases)
    {
        std::vector<std::string> made;
        const ParserTesting::Raised raised = ParserTesting::RaisedBy([&] { made = PivotColumnNames(names.m_sql); });
        EXPECT_FALSE(raised.m_raised) << names.m_sql << " raised " << raised.m_key;
        EXPECT_EQ(names.m_names, made) << names.m_sql;
    }
}

TEST(PivotColumnNamesTest, AnExpressionTheGeneratorCannotWriteFailsTheName)
{
    TreeMaker t;
    DSIExtPivotColumnGenerator generator;
    const AEPivotColumn unnamed(SharedPtr<AEValueList>(new AEValueList()), tavro_wstring(L""));

    // A date-kind literal reaches the visitor only outside its keyword node.
    std::vector<PSParseNode*> dateSum = {
        t.N(PS_NT_BINARY_PLUS_SIGN, {t.Literal("'2020-01-02'", PS_LT_DATE), t.Literal("1")})};
    const ParserTesting::Raised refused =
        ParserTesting::RaisedBy([&] { generator.GenerateColumnName(tavro_wstring(L"s"), unnamed, dateSum); });
    EXPECT_EQ("InvalidArgument", refused.m_key);

    // A value the generator has no text for fails the name.
    const ParserTesting::Raised guid = ParserTesting::RaisedBy([&] {
        PivotColumnNames("SELECT a FROM t PIVOT (SUM(x) FOR q IN ({guid '6F9619FF-8B86-D011-B42D-00C04FC964FF'}))");
    });
    EXPECT_EQ("InvalidArgument", guid.m_key);
}

} // namespace
