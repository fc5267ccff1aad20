// Correlation names and aliases: the unique names and their collisions,
// the names of tables, derived tables and columns under the generation
// properties, aliases shared across the branches of a set operation, the
// names a node is visible under, and the same names in every generation and
// process.
#include "sqlizer_testing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

using namespace SQLizerTesting;

namespace {

// The tree the determinism checks print, in this process and another.
const char DETERMINISM_SQL[] =
    "SELECT x.a, COUNT(*) FROM (SELECT a AS a, b FROM t) x JOIN u ON x.a = u.a JOIN w ON u.a = w.a GROUP BY x.a";
const char CHILD_VARIABLE[] = "FERROW_SQLIZER_PRINT_SCOPES";

TEST_F(SQLizerTest, UniqueNamesAreHexEncodedUntilTheyCollide)
{
    SQLizerNameManager& names = Generator("SELECT a FROM t").GetNameManager();
    std::vector<std::string> made;
    for (const std::string base : {"C", "C", "S", "C", "orders", "orders", "a b", "a b", "S"})
    {
        made.emplace_back();
        names.GenerateUniqueCorrName(base, made.back());
    }
    // The counter is shared by all bases and moves only on a collision.
    EXPECT_EQ(std::vector<std::string>(
                  {"C_43", "C_0", "C_53", "C_1", "C_6f7264657273", "orders_2", "C_612062", "a b_3", "S_4"}),
              made);
    names.Initialize();
    std::string again;
    names.GenerateUniqueCorrName("C", again);
    names.GenerateUniqueCorrName("C", again);
    EXPECT_EQ("C_0", again);
}

TEST_F(SQLizerTest, TablesDerivedTablesAndColumnsAreNamedWhenTheirScopeIsCompleted)
{
    RecordingSQLizer& generator = Generator("SELECT x.id, o.amount FROM orders o, (SELECT id FROM orders) x");
    generator.GetPropertyManager().SetGlobalProperty(SQLIZER_PROP_EXPLICIT_COLUMN_ALIASES);
    // The inner scope is completed first and takes the plain names; o is the
    // correlation name the query gave.
    EXPECT_EQ(Lines({"scope (root)", "  holds AEQuery", "    scope of AEQuery: projection",
                     "      holds AEProject, AECrossJoin, AETable: o, AESubQuery: x", "      table AETable: o = C_6f",
                     "      table AESubQuery: x = C_78", "      derived AEColumn: \"x\".\"id\" = C_0",
                     "      derived AEColumn: \"o\".\"amount\" = C_1", "        scope of AESubQuery: x: projection",
                     "          holds AEProject, AETable: orders", "          table AETable: orders = C_6f7264657273",
                     "          derived AEColumn: \"orders\".\"id\" = C_43"}),
              Scopes(generator));
    EXPECT_EQ(Lines({"scope (root)", "  holds AEQuery", "    scope of AEQuery: projection",
                     "      holds AEProject, AECrossJoin, AETable: orders, AESubQuery: x",
                     "      table AETable: orders = orders_0", "      table AESubQuery: x = C_78",
                     "      derived AEColumn: \"x\".\"id\" = -", "        scope of AESubQuery: x: projection",
                     "          holds AEProject, AETable: orders", "          table AETable: orders = C_6f7264657273",
                     "          derived AEColumn: \"orders\".\"id\" = -"}),
              Scopes("SELECT x.id FROM orders, (SELECT id FROM orders) x"));
}

TEST_F(SQLizerTest, AQualifiedTableIsNamedOnlyWhenAllTableReferencesAre)
{
    Names(false, true, L".", L"");
    RecordingSQLizer& generator = Generator("SELECT id FROM sales.orders");
    const std::string unnamed = Scopes(generator);
    generator.GetPropertyManager().SetGlobalProperty(SQLIZER_PROP_ALIAS_ALL_TABLE_REFERENCES);
    EXPECT_EQ(Lines({"scope (root)", "  holds AEQuery", "    scope of AEQuery: projection",
                     "      holds AEProject, AETable: sales.orders", "      table AETable: sales.orders = -",
                     "      derived AEColumn: \"sales\".\"orders\".\"id\" = -"}),
              unnamed);
    EXPECT_EQ(Lines({"scope (root)", "  holds AEQuery", "    scope of AEQuery: projection",
                     "      holds AEProject, AETable: sales.orders",
                     "      table AETable: sales.orders = C_73616c65735f6f7264657273",
                     "      derived AEColumn: \"sales\".\"orders\".\"id\" = -"}),
              Scopes(generator));
}

TEST_F(SQLizerTest, TheBranchesOfASetOperationShareOneAliasPerColumn)
{
    RecordingSQLizer& generator =
        Generator("SELECT a AS x, b FROM t UNION SELECT a, f FROM u UNION SELECT a, g FROM w");
    generator.GetPropertyManager().SetGlobalProperty(SQLIZER_PROP_EXPLICIT_COLUMN_ALIASES);
    generator.GetPropertyManager().SetGlobalProperty(SQLIZER_PROP_SHARED_SET_OPERATION_ALIASES);
    // The first branch's own alias x is replaced by the shared one; the
    // names replaced stay taken (C_78, C_0), so the counter has moved.
    EXPECT_EQ(
        Lines({"scope (root)", "  holds AEQuery", "    scope of AEQuery: projection",
               "      holds AEUnion, AEUnion, AEProject, AETable: t, AEProject, AETable: u, AEProject, AETable: w",
               "      table AETable: t = C_74", "      table AETable: u = C_75", "      table AETable: w = C_77",
               "      derived AERename: x = C_43", "      derived AEColumn: \"t\".\"b\" = C_1",
               "      derived AEColumn: \"u\".\"a\" = C_43", "      derived AEColumn: \"u\".\"f\" = C_1",
               "      derived AEColumn: \"w\".\"a\" = C_43", "      derived AEColumn: \"w\".\"g\" = C_1"}),
        Scopes(generator));
    std::string name;
    generator.GetNameManager().GenerateUniqueCorrName("C", name);
    EXPECT_EQ("C_6", name);
}

TEST_F(SQLizerTest, ANodeIsVisibleByItsAliasOnlyWhereTheStateAllowsIt)
{
    RecordingSQLizer& generator = Generator("SELECT s.x, 1 FROM (SELECT a AS x FROM t) s ORDER BY 1");
    Scopes(generator);
    SQLizerNameManager& names = generator.GetNameManager();
    SQLizerQueryScopeManager& scopes = generator.GetQueryScopeManager();
    SQLizerStateManager& states = generator.GetStateManager();
    AENode* outerColumn = Labelled("AEColumn: \"s\".\"x\"");
    AENode* literal = First(AE_NT_VX_LITERAL);
    AENode* rename = First(AE_NT_VX_RENAME);
    const auto visible = [&](AENode* in_node) {
        std::string name = "<";
        return names.GetCurrentlyVisibleCorrName(in_node, name) ? name : "none";
    };
    // In the outer query, the derived table's column by the alias its
    // select list gave it; a literal never has a name.
    scopes.StartVisit(First(AE_NT_SORT));
    EXPECT_EQ("<C_78", visible(outerColumn));
    EXPECT_EQ("none", visible(literal));
    // Inside, the derived column in full in the select list, by its alias in
    // ORDER BY.
    scopes.StartVisit(First(AE_NT_RX_PROJECT, 1));
    states.EnterState(SQLIZER_STATE_SELECT_LIST);
    EXPECT_EQ("none", visible(rename));
    states.LeaveCurrentState();
    states.EnterState(SQLIZER_STATE_ORDER_BY);
    EXPECT_EQ("<C_78", visible(rename));
    EXPECT_EQ("none", visible(literal));
    // A table reference by its correlation name, also from a scope below it.
    AENode* table = First(AE_NT_RX_TABLE);
    EXPECT_EQ("<C_74", visible(table));
    std::string correlated;
    EXPECT_FALSE(names.GetCorrelatedTableCorrName(table, correlated));
    scopes.StartVisit(First(AE_NT_SORT));
    EXPECT_EQ("<C_73", visible(First(AE_NT_RX_SUBQUERY)));
}

TEST_F(SQLizerTest, AScopeWithoutNamesStillSeesTheNamesOfTheScopesBelow)
{
    // The qualified table is not named, so the outer scope holds no name.
    Names(false, true, L".", L"");
    RecordingSQLizer& generator = Generator("SELECT id FROM sales.orders WHERE EXISTS (SELECT id AS x FROM orders)");
    Scopes(generator);
    SQLizerNameManager& names = generator.GetNameManager();
    AENode* rename = First(AE_NT_VX_RENAME);
    AENode* outerColumn = First(AE_NT_VX_COLUMN);
    generator.GetQueryScopeManager().StartVisit(First(AE_NT_RX_PROJECT));
    std::string name;
    EXPECT_TRUE(names.GetCurrentlyVisibleCorrName(rename, name));
    EXPECT_EQ("C_78", name);
    std::string written = "untouched";
    EXPECT_TRUE(generator.GenerateCorrName(rename, written));
    EXPECT_EQ("\"C_78\"", written);
    written = "untouched";
    EXPECT_FALSE(generator.GenerateCorrName(outerColumn, written));
    EXPECT_EQ("untouched", written);
}

TEST_F(SQLizerTest, EveryGenerationAndEveryProcessGivesTheSameNames)
{
    RecordingSQLizer& generator = Generator(DETERMINISM_SQL);
    generator.GetPropertyManager().SetGlobalProperty(SQLIZER_PROP_EXPLICIT_COLUMN_ALIASES);
    const std::string first = Scopes(generator);
    EXPECT_EQ(first, Scopes(generator));
    if (nullptr != std::getenv(CHILD_VARIABLE))
    {
        std::fputs(first.c_str(), stdout);
        return;
    }
    // Another process lays its tree out at other addresses.
    char program[4096] = {};
    ASSERT_LT(0, readlink("/proc/self/exe", program, sizeof(program) - 1));
    const std::string command = std::string(CHILD_VARIABLE) + "=1 '" + program +
                                "' --gtest_filter=SQLizerTest.EveryGenerationAndEveryProcessGivesTheSameNames";
    FILE* child = popen(command.c_str(), "r");
    ASSERT_NE(nullptr, child);
    std::string output;
    char buffer[4096];
    for (size_t read = 0; 0 != (read = fread(buffer, 1, sizeof(buffer), child));)
    {
        output.append(buffer, read);
    }
    EXPECT_EQ(0, pclose(child));
    EXPECT_NE(std::string::npos, output.find(first)) << output;
}

} // namespace
