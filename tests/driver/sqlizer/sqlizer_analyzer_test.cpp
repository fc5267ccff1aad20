// The server dialect's tree analyzer over statements built from SQL text:
// which unions and joins become synthetic sub-queries per Hive version,
// which join conditions move into WHERE, and where DISTINCT is left out.
#include "sqlizer_testing.h"

#include "driver/Core/DruneSettings.h"
#include "driver/SQLizer/DruneAETreeAnalyzer.h"

#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "Support/CriticalSection.h"

#include <gtest/gtest.h>

using namespace SQLizerTesting;
using Tavro::Drune::DruneAETreeAnalyzer;
using Tavro::Drune::DruneSettings;

namespace {

class DruneAnalyzerTest : public SQLizerTest
{
protected:
    DruneAnalyzerTest() { AllowChanges(); }

    // The analyzer's decisions for the statement on the Hive version: each
    // scope as "scope" or "synthetic <what it wraps>", with the joins whose
    // conditions it moves into WHERE and whether it leaves out DISTINCT,
    // nested by level; then every union with its ALL option.
    std::string Decisions(const std::string& in_sql, uint16_t in_major, uint16_t in_minor)
    {
        m_settings.m_hiveMajorVersion = in_major;
        m_settings.m_hiveMinorVersion = in_minor;
        RecordingSQLizer& generator =
            Generator(in_sql, AutoPtr<SQLizerAETreeAnalyzer>(new DruneAETreeAnalyzer(m_settings)));
        Scopes(generator);
        std::string text;
        Describe(*generator.GetQueryScopeManager().GetRootQueryScope(), 0, text);
        for (AETreeWalker walker(m_statements.back().Get()); walker.HasMore();)
        {
            AENode* node = walker.GetNext();
            if (AE_NT_RX_UNION == node->GetNodeType())
            {
                text += node->GetAsRelationalExpr()->GetAsUnion()->IsAllOptPresent() ? "UNION ALL\n" : "UNION\n";
            }
        }
        return text;
    }

    static void Describe(const SQLizerQueryScope& in_scope, size_t in_level, std::string& io_text)
    {
        io_text += std::string(2 * in_level, ' ');
        if (in_scope.IsSyntheticQueryScope())
        {
            const auto& synthetic = static_cast<const SQLizerSyntheticQueryScope&>(in_scope);
            io_text +=
                "synthetic " + Label(synthetic.GetRootNode()).substr(0, Label(synthetic.GetRootNode()).find(':'));
            io_text += synthetic.IsGenerateDistinctInParentQueryScope() ? " distinct in parent" : "";
        }
        else
        {
            io_text += "scope";
        }
        for (const AEJoin* join : in_scope.GetJoinNodesMarkedToGenerateJoinCondInWhereClause())
        {
            io_text += " moves " + Label(join->GetJoinCond());
        }
        io_text += in_scope.GetProperties().count(SQLIZER_PROP_OMIT_DISTINCT_KEYWORD) ? " omits distinct" : "";
        io_text += "\n";
        for (const SQLizerQueryScope* child : in_scope.GetChildQueryScopes())
        {
            Describe(*child, in_level + 1, io_text);
        }
    }

    Tavro::Support::CriticalSection m_fetchLock;
    Tavro::Support::CriticalSection m_emulationLock;
    Tavro::Support::CriticalSection m_cloudFetchLock;
    DruneSettings m_settings{&m_fetchLock, &m_emulationLock, &m_cloudFetchLock};
};

struct DecisionRow
{
    const char* m_sql;
    uint16_t m_major;
    uint16_t m_minor;
    const char* m_decisions;
};

TEST_F(DruneAnalyzerTest, DecisionsFollowTheHiveVersion)
{
    const DecisionRow rows[] = {
        // A UNION without ALL is taken only inside a sub-query before 1.2,
        // written there as UNION ALL under a DISTINCT of the parent.
        {"SELECT a FROM t UNION SELECT a FROM u", 1, 1,
         "scope\n  scope\n    synthetic AEUnion distinct in parent\nUNION ALL\n"},
        {"SELECT a FROM t UNION SELECT a FROM u", 1, 2, "scope\n  scope\nUNION\n"},
        {"SELECT a FROM t UNION SELECT a FROM u", 2, 0, "scope\n  scope\nUNION\n"},
        // Before 0.13 a union at the top of the statement is wrapped too,
        // one inside a derived table is not.
        {"SELECT a FROM t UNION ALL SELECT a FROM u", 0, 12, "scope\n  scope\n    synthetic AEUnion\nUNION ALL\n"},
        {"SELECT a FROM t UNION ALL SELECT a FROM u", 0, 13, "scope\n  scope\nUNION ALL\n"},
        {"SELECT * FROM (SELECT a FROM t UNION ALL SELECT a FROM u) s", 0, 12,
         "scope\n  scope\n    scope\nUNION ALL\n"},
        {"INSERT INTO u (a) SELECT a FROM t UNION ALL SELECT a FROM w", 0, 12,
         "scope\n  scope\n    synthetic AEUnion\nUNION ALL\n"},
        // Equalities joined by AND stay in ON; anything else of an inner
        // join moves into WHERE; an outer join keeps its condition.
        {"SELECT t.a FROM t JOIN u ON t.a = u.a AND t.b = u.f", 1, 2, "scope\n  scope\n"},
        {"SELECT t.a FROM t JOIN u ON t.a = u.a OR t.b = u.f", 1, 2, "scope\n  scope\n"},
        {"SELECT t.a FROM t JOIN u ON t.a < u.a", 1, 2, "scope\n  scope moves AEComparison: LT\n"},
        {"SELECT t.a FROM t JOIN u ON t.a = u.a AND t.b IS NULL", 1, 2, "scope\n  scope moves AEAnd\n"},
        {"SELECT t.a FROM t JOIN u ON t.b IS NULL AND t.a = u.a", 1, 2, "scope\n  scope moves AEAnd\n"},
        {"SELECT t.a FROM t LEFT JOIN u ON t.a < u.a", 0, 12, "scope\n  scope\n"},
        // A join that is an operand of another join is a sub-query of its own.
        {"SELECT t.a FROM t JOIN u ON t.a = u.a JOIN w ON u.a = w.a", 2, 0, "scope\n  scope\n    synthetic AEJoin\n"},
        {"SELECT t.a FROM t JOIN u ON t.a = u.a JOIN w ON u.a < w.a", 2, 0,
         "scope\n  scope moves AEComparison: LT\n    synthetic AEJoin\n"},
        // DISTINCT is left out only where every grouping expression is
        // selected; over COUNT(*) alone the groups may repeat a row.
        {"SELECT DISTINCT a FROM t GROUP BY a", 2, 0, "scope\n  scope omits distinct\n"},
        {"SELECT DISTINCT a, COUNT(*) FROM t GROUP BY a HAVING COUNT(*) > 1", 2, 0, "scope\n  scope omits distinct\n"},
        {"SELECT DISTINCT a + 1 AS x FROM t GROUP BY a + 1", 2, 0, "scope\n  scope omits distinct\n"},
        {"SELECT DISTINCT COUNT(*) FROM t GROUP BY a", 2, 0, "scope\n  scope\n"},
        {"SELECT DISTINCT a FROM t GROUP BY a, b", 2, 0, "scope\n  scope\n"},
        {"SELECT DISTINCT a FROM t", 2, 0, "scope\n  scope\n"},
        // One branch's DISTINCT is not made redundant by another's grouping.
        {"SELECT DISTINCT a FROM t UNION ALL SELECT a FROM u GROUP BY a", 2, 0, "scope\n  scope\nUNION ALL\n"},
    };
    for (const DecisionRow& row : rows)
    {
        EXPECT_EQ(row.m_decisions, Decisions(row.m_sql, row.m_major, row.m_minor))
            << row.m_sql << " on Hive " << row.m_major << "." << row.m_minor;
    }
}

TEST_F(DruneAnalyzerTest, AUnionMadeAllIsWrappedAgainAtTheNextGeneration)
{
    Decisions("SELECT a FROM t UNION SELECT a FROM u", 1, 1);
    RecordingSQLizer& generator = *m_generators.back();
    // The rebuild of the scopes sees UNION ALL in the tree, and still the
    // union the application wrote without ALL.
    EXPECT_EQ(Scopes(generator), Scopes(generator));
    std::string text;
    Describe(*generator.GetQueryScopeManager().GetRootQueryScope(), 0, text);
    EXPECT_EQ("scope\n  scope\n    synthetic AEUnion distinct in parent\n", text);
}

TEST_F(DruneAnalyzerTest, OnlyColumnsOfJoinedTablesAreJoinTableColumnReferences)
{
    m_settings.m_hiveMajorVersion = 2;
    RecordingSQLizer& generator = Generator("SELECT t.a FROM t JOIN u ON t.a = u.a",
                                            AutoPtr<SQLizerAETreeAnalyzer>(new DruneAETreeAnalyzer(m_settings)));
    Scopes(generator);
    EXPECT_TRUE(generator.GetTreeAnalyzer().IsJoinTableColumnReference(First(AE_NT_VX_COLUMN)));
    // The join is not synthetic, so its columns are not re-exported.
    EXPECT_FALSE(generator.GetTreeAnalyzer().IsReferencedJoinTableColumnInSytheticSubQuery(First(AE_NT_VX_COLUMN)));
    RecordingSQLizer& plain =
        Generator("SELECT a FROM t", AutoPtr<SQLizerAETreeAnalyzer>(new DruneAETreeAnalyzer(m_settings)));
    Scopes(plain);
    EXPECT_FALSE(plain.GetTreeAnalyzer().IsJoinTableColumnReference(First(AE_NT_VX_COLUMN)));
    EXPECT_FALSE(plain.GetTreeAnalyzer().IsJoinTableColumnReference(First(AE_NT_RX_TABLE)));
}

} // namespace
