// How the engine's materializer evaluates a join, for joins built from SQL
// text: the equalities a hash join keys on, the conjuncts offered to each
// operand by join type, and the choice among the nested-loop join (an inner
// operand reading the outer row), the hash join and the nested block join,
// with the block joins registered as memory consumers.
#include "statement_testing.h"

#include "SqliteOracle.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExtCellComparatorFactory.h"
#include "SQLEngine/ETCellComparators.h"
#include "SQLEngine/ETree/Boolean/ETAnd.h"
#include "SQLEngine/ETree/Relational/ETSelect.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETConditionedJoin.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/HybridHashJoinAlgorithm.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/NBJoinAlgorithm.h"
#include "SQLEngine/ETree/Statement/ETQuery.h"
#include "SQLEngine/Materializer/ETMaterializerContext.h"
#include "SQLEngine/Materializer/ETMaterializerUtils.h"
#include "SQLEngine/Materializer/HHInfoCreator.h"
#include "SQLEngine/Materializer/IPushDownFilter.h"
#include "SQLEngine/Materializer/MemScopeTreeNode.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace MaterializerTesting;

namespace {

using Tavro::Support::AutoVector;
using Tavro::Support::tavro_wstring;

std::string TableNameOf(AERelationalExpr* in_table)
{
    tavro_wstring name;
    in_table->GetAsTable()->GetTableName(name);
    return name.GetAsUTF8();
}

// "table.column" for a column reference, "expression" for anything else.
std::string Describe(AEValueExpr* in_value)
{
    if (AE_NT_VX_COLUMN != in_value->GetNodeType())
    {
        return "expression";
    }
    AEColumn* column = in_value->GetAsColumn();
    tavro_wstring table;
    column->GetNamedRelationalExpr()->GetTableName(table);
    tavro_wstring name;
    column->GetColumn()->GetName(name);
    return table.GetAsUTF8() + "." + name.GetAsUTF8();
}

// A driver's materializer whose tables do what a driver's indexes let them:
// a taker takes every conjunct offered to it (filtering its own rows by
// them) and reads the row of every other relation they name; a reader reads
// the row of the relation given whatever it takes. It records the conjuncts
// offered to each table.
class DriverMaterializer : public ETTavroMaterializer
{
public:
    using ETTavroMaterializer::ETTavroMaterializer;

    AutoPtr<ETRelationalExpr> MaterializeTable(AETable* in_node, IPushDownContainer* in_container) override
    {
        const std::string name = TableNameOf(in_node);
        std::vector<AEBooleanExpr*>& offered = m_offered[name];
        for (IPushDownFilter* filter : in_container->GetFilters())
        {
            offered.push_back(filter->GetFilter());
        }
        AutoPtr<ETRelationalExpr> table = ETTavroMaterializer::MaterializeTable(in_node, in_container);
        if (m_readers.count(name))
        {
            in_container->AddSubtreeDependency(m_readers[name]);
        }
        if (!m_takers.count(name) || in_container->GetFilters().empty())
        {
            return table;
        }
        AutoPtr<ETBooleanExpr> condition;
        for (IPushDownFilter* filter : in_container->GetFilters())
        {
            filter->SetIsPushedDown();
            AutoPtr<ETBooleanExpr> conjunct = MaterializeBooleanExpr(filter->GetFilter());
            condition = condition.IsNull() ? std::move(conjunct)
                                           : AutoPtr<ETBooleanExpr>(new ETAnd(std::move(condition), std::move(conjunct)));
            for (AENode* node : NodesOfType(filter->GetFilter(), AE_NT_VX_COLUMN))
            {
                AERelationalExpr* read = node->GetAsValueExpr()->GetAsColumn()->GetNamedRelationalExpr();
                if (read != in_node)
                {
                    in_container->AddSubtreeDependency(read);
                }
            }
        }
        return AutoPtr<ETRelationalExpr>(new ETSelect(std::move(table), std::move(condition)));
    }

    std::set<std::string> m_takers;
    std::map<std::string, AERelationalExpr*> m_readers;
    std::map<std::string, std::vector<AEBooleanExpr*>> m_offered;
};

class JoinChoiceTest : public StatementMaterializingTest
{
protected:
    JoinChoiceTest()
    {
        m_catalog->m_tables.push_back({L"", L"", L"lob1", {L"k", L"v"}, {}, {{SQL_WLONGVARCHAR, 100000}, {SQL_INTEGER}}});
        m_catalog->m_tables.push_back({L"", L"", L"lob2", {L"k", L"v"}, {}, {{SQL_WLONGVARCHAR, 100000}, {SQL_INTEGER}}});
        // Text of a driver's own type (a server's VARCHAR beside its STRING).
        FerrowTest::MemoryColumnType named{SQL_WVARCHAR, 40};
        named.m_userDataType = 1;
        m_catalog->m_tables.push_back({L"", L"", L"named1", {L"k", L"v"}, {}, {named, {SQL_INTEGER}}});
        m_catalog->m_tables.push_back({L"", L"", L"named2", {L"k", L"v"}, {}, {named, {SQL_INTEGER}}});
        m_catalog->m_tables.push_back(IntegerTable(L"p", {L"a", L"b"}, {{1, 1}, {2, 1}, {3, 1}}));
        m_catalog->m_tables.push_back(IntegerTable(L"q", {L"a", L"f"}, {{2, 20}, {3, 30}, {3, -31}, {4, 40}}));
    }

    static FerrowTest::MemoryTableData IntegerTable(const std::wstring& in_name, std::vector<std::wstring> in_columns,
                                                    const std::vector<std::vector<int32_t>>& in_rows)
    {
        auto rows = std::make_shared<FerrowTest::MemoryTypedRows>();
        rows->m_columns.resize(in_columns.size(), FerrowTest::MemoryTypedColumn{SQL_INTEGER, sizeof(int32_t), {}, {}, {}});
        for (const std::vector<int32_t>& row : in_rows)
        {
            for (size_t column = 0; column < row.size(); ++column)
            {
                rows->m_columns[column].Append(&row[column], sizeof(int32_t), false);
            }
        }
        rows->m_rowCount = in_rows.size();
        const FerrowTest::MemoryColumnType integer{SQL_INTEGER};
        FerrowTest::MemoryTableData table{L"", L"", in_name, std::move(in_columns), {}, {integer, integer}};
        table.m_typedRows = rows;
        return table;
    }

    // The statement and its one join.
    AEJoin* JoinOf(const std::string& in_sql)
    {
        m_statements.push_back(Statement(in_sql));
        const std::vector<AENode*> joins = NodesOfType(m_statements.back().Get(), AE_NT_RX_JOIN);
        EXPECT_EQ(1u, joins.size()) << in_sql;
        return joins.empty() ? nullptr : static_cast<AERelationalExpr*>(joins[0])->GetAsJoin();
    }

    AERelationalExpr* TableOf(AENode* in_root, const std::string& in_name)
    {
        for (AENode* node : NodesOfType(in_root, AE_NT_RX_TABLE))
        {
            if (in_name == TableNameOf(node->GetAsRelationalExpr()))
            {
                return node->GetAsRelationalExpr();
            }
        }
        ADD_FAILURE() << "no table " << in_name;
        return nullptr;
    }

    std::vector<AutoPtr<AEStatement>> m_statements;
};

// The key pairs "first = second" found in the join's condition, the join's
// left operand as the first one unless in_isLeftSecond.
std::vector<std::string> KeysOf(AEStatement& in_statement, AEJoin& in_join, bool in_isLeftSecond = false)
{
    AERelationalExpr* first = in_isLeftSecond ? in_join.GetRightOperand() : in_join.GetLeftOperand();
    AERelationalExpr* second = in_isLeftSecond ? in_join.GetLeftOperand() : in_join.GetRightOperand();
    std::vector<AEValueExpr*> firstKeys = {nullptr};
    std::vector<AEValueExpr*> secondKeys = {nullptr};
    std::vector<AEComparison*> comparisons = {nullptr};
    HHInfoCreator::CreateInfo(in_statement, *first, *second, *in_join.GetJoinCond(), firstKeys, secondKeys,
                              comparisons);
    EXPECT_EQ(firstKeys.size(), comparisons.size());
    EXPECT_EQ(secondKeys.size(), comparisons.size());
    std::vector<std::string> keys;
    for (size_t index = 0; index < comparisons.size(); ++index)
    {
        keys.push_back(Describe(firstKeys[index]) + " = " + Describe(secondKeys[index]));
        // The comparison is the one the two keys are the sides of.
        const std::set<AEValueExpr*> sides = {comparisons[index]->GetLeftOperand()->GetChild(0),
                                              comparisons[index]->GetRightOperand()->GetChild(0)};
        EXPECT_EQ((std::set<AEValueExpr*>{firstKeys[index], secondKeys[index]}), sides) << keys.back();
    }
    return keys;
}

} // namespace

TEST_F(JoinChoiceTest, TheKeysAreTheEqualitiesBetweenTheSidesOfTheTopLevelConjunction)
{
    struct Case
    {
        std::string m_from;
        std::vector<std::string> m_keys;
    };
    const std::vector<Case> cases = {
        // The right operand of an AND first; the builder nests a AND b AND c
        // as c AND (a AND b).
        {"t INNER JOIN u ON t.a = u.a AND t.b = u.f", {"t.b = u.f", "t.a = u.a"}},
        {"t INNER JOIN u ON t.a = u.a AND t.b = u.f AND t.c = u.a", {"t.b = u.f", "t.a = u.a", "t.c = u.a"}},
        // Sides written the other way round give the same pair.
        {"t INNER JOIN u ON u.f = t.a", {"t.a = u.f"}},
        {"t LEFT OUTER JOIN u ON t.a = u.a AND t.b < u.f AND u.a = 1", {"t.a = u.a"}},
        // No key under OR or NOT, from a side reading both operands or
        // neither, between columns of one operand, or from inequalities.
        {"t INNER JOIN u ON t.a = u.a OR t.b = u.f", {}},
        {"t INNER JOIN u ON NOT (t.a = u.a)", {}},
        {"t INNER JOIN u ON t.a + u.a = 3 AND t.a = t.b AND t.a = 1 AND u.f = t.b + u.a", {}},
        {"t INNER JOIN u ON t.a < u.a AND t.b <> u.f", {}},
        {"t INNER JOIN u ON t.a = u.a AND EXISTS (SELECT 1 FROM w WHERE w.a = t.b)", {"t.a = u.a"}},
        // Nor between long data.
        {"lob1 INNER JOIN lob2 ON lob1.k = lob2.k AND lob1.v = lob2.v", {"lob1.v = lob2.v"}},
        // Text of a user data type hashes as text when nothing compares
        // that type otherwise.
        {"named1 INNER JOIN named2 ON named1.k = named2.k AND named1.v = named2.v",
         {"named1.v = named2.v", "named1.k = named2.k"}},
    };
    for (const Case& c : cases)
    {
        AEJoin* join = JoinOf("SELECT * FROM " + c.m_from);
        ASSERT_NE(nullptr, join) << c.m_from;
        EXPECT_EQ(c.m_keys, KeysOf(*m_statements.back(), *join)) << c.m_from;
    }
    // The first keys are those of the operand given first.
    AEJoin* join = JoinOf("SELECT * FROM t INNER JOIN u ON t.a = u.a AND u.f = t.b");
    EXPECT_EQ((std::vector<std::string>{"u.f = t.b", "u.a = t.a"}), KeysOf(*m_statements.back(), *join, true));
}

namespace {

// How one join is evaluated.
enum class Evaluation
{
    HASH,
    BLOCK,
    LOOP
};

struct ChoiceCase
{
    std::string m_sql;
    // The tables that take what they are offered, and those that read the
    // row of t without taking anything.
    std::set<std::string> m_takers;
    std::set<std::string> m_readers;
    Evaluation m_evaluation;
    ETNodeType m_joinType;
    // The columns read by each conjunct of the ON condition offered to t
    // and to u.
    std::vector<std::string> m_offeredToT;
    std::vector<std::string> m_offeredToU;
    // The conjuncts a block join evaluates itself; 0 for none.
    size_t m_joinConjuncts;
    // The node above the join.
    ETNodeType m_parentType;
};

size_t ConjunctCount(ETNode* in_condition)
{
    if (ET_NT_BX_AND != in_condition->GetNodeType())
    {
        return 1;
    }
    return ConjunctCount(in_condition->GetChild(0)) + ConjunctCount(in_condition->GetChild(1));
}

// The columns each offered conjunct reads, in the order the conjuncts were
// offered.
std::vector<std::string> ColumnsRead(const std::vector<AEBooleanExpr*>& in_offered)
{
    std::vector<std::string> conjuncts;
    for (AEBooleanExpr* offered : in_offered)
    {
        std::string columns;
        for (AENode* column : NodesOfType(offered, AE_NT_VX_COLUMN))
        {
            columns += (columns.empty() ? "" : " ") + Describe(column->GetAsValueExpr());
        }
        conjuncts.push_back(columns);
    }
    return conjuncts;
}

bool IsJoin(ETNodeType in_type)
{
    switch (in_type)
    {
    case ET_NT_RX_CONDITIONED_JOIN:
    case ET_NT_RX_CROSS_JOIN:
    case ET_NT_RX_INNER_JOIN:
    case ET_NT_RX_LEFT_OUTER_JOIN:
    case ET_NT_RX_RIGHT_OUTER_JOIN:
    case ET_NT_RX_FULL_OUTER_JOIN:
        return true;
    default:
        return false;
    }
}

const char* NameOf(Evaluation in_evaluation)
{
    switch (in_evaluation)
    {
    case Evaluation::HASH:
        return "hash";
    case Evaluation::BLOCK:
        return "block";
    default:
        return "loop";
    }
}

Evaluation EvaluationOf(ETNode& in_join)
{
    if (ET_NT_RX_CONDITIONED_JOIN != in_join.GetNodeType())
    {
        return Evaluation::LOOP;
    }
    IJoinAlgorithmAdapter* algorithm = static_cast<ETConditionedJoin&>(in_join).GetJoinAlgorithm();
    return (nullptr != dynamic_cast<HybridHashJoinAlgorithm*>(algorithm)) ? Evaluation::HASH : Evaluation::BLOCK;
}

} // namespace

TEST_F(JoinChoiceTest, EachJoinIsEvaluatedAsItsConditionAndItsOperandsCallFor)
{
    using Columns = std::vector<std::string>;
    const std::vector<ChoiceCase> cases = {
        // Conditions above a join are not offered through it; a one-sided
        // outer join offers the conjuncts reading its inner side to it; the
        // hash join keeps the conjuncts nobody took.
        {"SELECT t.a, u.f FROM t LEFT OUTER JOIN u ON t.a = u.f AND u.a = 1 WHERE t.b = 2", {}, {},
         Evaluation::HASH, ET_NT_RX_CONDITIONED_JOIN, {}, Columns{"t.a u.f", "u.a"}, 2, ET_NT_RX_SELECT},
        // A right outer join's inner side is its left one.
        {"SELECT * FROM t RIGHT OUTER JOIN u ON t.a = u.f AND t.b = 1 AND u.a = 2", {}, {}, Evaluation::HASH,
         ET_NT_RX_CONDITIONED_JOIN, Columns{"t.a u.f", "t.b"}, {}, 3, ET_NT_RX_PROJECT},
        // A full outer join offers nothing.
        {"SELECT * FROM t FULL OUTER JOIN u ON t.a = u.f AND u.a = 1 AND t.b = 2", {}, {}, Evaluation::HASH,
         ET_NT_RX_CONDITIONED_JOIN, {}, {}, 3, ET_NT_RX_PROJECT},
        // An inner join offers each conjunct to the side it reads, those
        // reading both to the inner side.
        {"SELECT * FROM t INNER JOIN u ON t.a = u.f AND t.b = 1 AND u.a = 2", {}, {}, Evaluation::HASH,
         ET_NT_RX_CONDITIONED_JOIN, Columns{"t.b"}, Columns{"u.a", "t.a u.f"}, 3, ET_NT_RX_PROJECT},
        // Inequalities only, and no condition.
        {"SELECT * FROM t INNER JOIN u ON t.a < u.f AND t.b <> u.a", {}, {}, Evaluation::BLOCK,
         ET_NT_RX_CONDITIONED_JOIN, {}, Columns{"t.a u.f", "t.b u.a"}, 2, ET_NT_RX_PROJECT},
        {"SELECT * FROM t CROSS JOIN u", {}, {}, Evaluation::BLOCK, ET_NT_RX_CONDITIONED_JOIN, {}, {}, 0,
         ET_NT_RX_PROJECT},
        // An inner side reading the outer row through what it took is read
        // again for each outer row.
        {"SELECT * FROM t INNER JOIN u ON t.a = u.a", {"u"}, {}, Evaluation::LOOP, ET_NT_RX_CROSS_JOIN, {},
         Columns{"t.a u.a"}, 0, ET_NT_RX_PROJECT},
        {"SELECT * FROM t LEFT OUTER JOIN u ON t.a = u.a AND t.b = 1", {"u"}, {}, Evaluation::LOOP,
         ET_NT_RX_LEFT_OUTER_JOIN, {}, Columns{"t.a u.a"}, 0, ET_NT_RX_PROJECT},
        // A condition taken whole by an inner side that reads no outer row.
        {"SELECT * FROM t INNER JOIN u ON u.f = 1", {"u"}, {}, Evaluation::LOOP, ET_NT_RX_CROSS_JOIN, {},
         Columns{"u.f"}, 0, ET_NT_RX_PROJECT},
        // An inner side that reads the outer row though it took nothing:
        // the whole condition stays with the nested-loop join.
        {"SELECT * FROM t INNER JOIN u ON t.a = u.a AND u.f > 0", {}, {"u"}, Evaluation::LOOP, ET_NT_RX_INNER_JOIN,
         {}, Columns{"t.a u.a", "u.f"}, 0, ET_NT_RX_PROJECT},
        {"SELECT * FROM t LEFT OUTER JOIN u ON t.a = u.a", {}, {"u"}, Evaluation::LOOP, ET_NT_RX_LEFT_OUTER_JOIN, {},
         Columns{"t.a u.a"}, 0, ET_NT_RX_PROJECT},
        {"SELECT * FROM t CROSS JOIN u", {}, {"u"}, Evaluation::LOOP, ET_NT_RX_CROSS_JOIN, {}, {}, 0,
         ET_NT_RX_PROJECT},
    };
    for (const ChoiceCase& c : cases)
    {
        SCOPED_TRACE(c.m_sql + " (" + NameOf(c.m_evaluation) + ")");
        m_statements.push_back(Statement(c.m_sql));
        AEStatement& statement = *m_statements.back();
        DriverMaterializer materializer(m_context.get());
        materializer.m_takers = c.m_takers;
        for (const std::string& reader : c.m_readers)
        {
            materializer.m_readers[reader] = TableOf(&statement, "t");
        }
        SharedPtr<ETStatement> tree = Materialized(statement, &materializer);

        EXPECT_EQ(c.m_offeredToT, ColumnsRead(materializer.m_offered["t"]));
        EXPECT_EQ(c.m_offeredToU, ColumnsRead(materializer.m_offered["u"]));

        ETNode* parent = nullptr;
        ETNode* join = nullptr;
        for (ETNode* node : Nodes(tree.Get()))
        {
            for (size_t index = 0; index < node->GetChildCount(); ++index)
            {
                if (IsJoin(node->GetChild(index)->GetNodeType()))
                {
                    parent = node;
                    join = node->GetChild(index);
                }
            }
        }
        ASSERT_NE(nullptr, join);
        EXPECT_EQ(c.m_parentType, parent->GetNodeType());
        EXPECT_EQ(c.m_joinType, join->GetNodeType());
        EXPECT_STREQ(NameOf(c.m_evaluation), NameOf(EvaluationOf(*join)));
        // A block join's condition is its last child, after its operands.
        if (ET_NT_RX_CONDITIONED_JOIN == join->GetNodeType())
        {
            EXPECT_EQ(c.m_joinConjuncts, (2 < join->GetChildCount()) ? ConjunctCount(join->GetChild(2)) : 0u);
        }

        // Only the block joins draw on the statement's budget.
        const std::vector<IMemoryConsumer*>& consumers =
            materializer.GetMaterializerContext()->GetRootScope()->GetConsumers();
        const bool isBlockJoin = (Evaluation::LOOP != c.m_evaluation);
        EXPECT_EQ(isBlockJoin ? 1u : 0u, consumers.size());
        if (isBlockJoin && !consumers.empty())
        {
            EXPECT_EQ(static_cast<IMemoryConsumer*>(static_cast<ETConditionedJoin*>(join)), consumers[0]);
        }
    }
}

// The nested-loop joins over an inner side that reads the outer row give
// the join's rows, the outer join's unmatched rows with NULLs, whether the
// inner side took the condition or took nothing and left it to the join.
TEST_F(JoinChoiceTest, ANestedLoopJoinOverAnInnerSideReadingTheOuterRowGivesTheJoinsRows)
{
    struct Case
    {
        std::string m_join;
        bool m_isTaken;
        FerrowTest::OracleRows m_rows;
    };
    const FerrowTest::OracleRows inner = {{"2", "2", "20"}, {"3", "3", "30"}};
    const FerrowTest::OracleRows leftOuter = {{"1", "NULL", "NULL"}, {"2", "2", "20"}, {"3", "3", "30"}};
    const std::vector<Case> cases = {
        {"INNER", true, inner},
        {"INNER", false, inner},
        {"LEFT OUTER", true, leftOuter},
        {"LEFT OUTER", false, leftOuter},
        {"RIGHT OUTER", false, {{"2", "2", "20"}, {"3", "3", "30"}, {"NULL", "3", "-31"}, {"NULL", "4", "40"}}},
    };
    for (const Case& c : cases)
    {
        const std::string sql = "SELECT p.a, q.a, q.f FROM p " + c.m_join + " JOIN q ON p.a = q.a AND q.f > 0";
        SCOPED_TRACE(sql + (c.m_isTaken ? " (taken)" : " (left to the join)"));
        m_statements.push_back(Statement(sql));
        AEStatement& statement = *m_statements.back();
        DriverMaterializer materializer(m_context.get());
        // The inner side of a right outer join is p, reading q's row.
        const bool isRight = ("RIGHT OUTER" == c.m_join);
        const std::string innerName = isRight ? "p" : "q";
        if (c.m_isTaken)
        {
            materializer.m_takers = {innerName};
        }
        else
        {
            materializer.m_readers[innerName] = TableOf(&statement, isRight ? "q" : "p");
        }
        SharedPtr<ETStatement> tree = Materialized(statement, &materializer);
        EXPECT_TRUE(materializer.GetMaterializerContext()->GetRootScope()->GetConsumers().empty());
        ETRelationalExpr* rows = static_cast<ETQuery&>(*tree).GetRelationalExpr();
        rows->Open(ETRelationalExpr::Context());
        EXPECT_EQ("", FerrowTest::DescribeDifference(
                          FerrowTest::ReadAllRows(*rows, {SQL_INTEGER, SQL_INTEGER, SQL_INTEGER}), c.m_rows));
        rows->Close();
    }
}

// A block join inside a correlated subquery draws on the subquery's memory
// scope, one inside the statement's on the statement's own. (Correlated
// beyond one equality: that alone is answered from a set built once.)
TEST_F(JoinChoiceTest, ABlockJoinIsAConsumerOfTheInnermostMemoryScope)
{
    AutoPtr<AEStatement> query = Statement("SELECT t.a FROM t INNER JOIN w ON t.b = w.g "
                                           "WHERE EXISTS (SELECT 1 FROM u INNER JOIN w ON u.a = w.a "
                                           "WHERE w.g = t.c AND w.g <= t.c)");
    SharedPtr<ETStatement> tree = Materialized(*query);
    const std::vector<ETNode*> joins = NodesOf<ET_NT_RX_CONDITIONED_JOIN>(tree.Get());
    ASSERT_EQ(2u, joins.size());
    MemScopeTreeNode* root = m_materializer->GetMaterializerContext()->GetRootScope();
    ASSERT_EQ(1u, root->GetConsumers().size());
    ASSERT_EQ(1u, root->GetSubScopes().size());
    ASSERT_EQ(1u, root->GetSubScopes()[0]->GetConsumers().size());
    // The statement's join is the operand of the WHERE's selection.
    const std::vector<ETNode*> selects = NodesOf<ET_NT_RX_SELECT>(tree.Get());
    ASSERT_FALSE(selects.empty());
    ETNode* outer = selects[0]->GetChild(0);
    ETNode* inner = (joins[0] == outer) ? joins[1] : joins[0];
    ASSERT_EQ(ET_NT_RX_CONDITIONED_JOIN, outer->GetNodeType());
    EXPECT_EQ(static_cast<IMemoryConsumer*>(static_cast<ETConditionedJoin*>(outer)), root->GetConsumers()[0]);
    EXPECT_EQ(static_cast<IMemoryConsumer*>(static_cast<ETConditionedJoin*>(inner)),
              root->GetSubScopes()[0]->GetConsumers()[0]);
}

namespace {

// A driver's comparators that compare its own types themselves.
class OwnTypeComparators : public ICellComparatorFactory
{
public:
    AutoPtr<ICellComparator> MakeNewCellComparator(Tavro::Support::SqlTypeMetadata* in_type) override
    {
        return AutoPtr<ICellComparator>((0 != in_type->GetUserDataType()) ? new ETBinaryCellComparator() : nullptr);
    }
};

} // namespace

// A text key of a driver's own type is a hash join's key, hashed by its
// collation as the join compares it; not when the driver compares the type
// itself, for then no hasher of the engine's agrees with it.
TEST_F(JoinChoiceTest, ATextKeyOfAUserDataTypeIsHashedUnlessTheDriverComparesIt)
{
    const std::string sql = "SELECT * FROM named1 INNER JOIN named2 ON named1.k = named2.k";
    AEJoin* join = JoinOf(sql);
    ASSERT_NE(nullptr, join);
    std::vector<AEValueExpr*> firstKeys;
    std::vector<AEValueExpr*> secondKeys;
    std::vector<AEComparison*> comparisons;
    OwnTypeComparators comparators;
    HHInfoCreator::CreateInfo(*m_statements.back(), *join->GetLeftOperand(), *join->GetRightOperand(),
                              *join->GetJoinCond(), firstKeys, secondKeys, comparisons, &comparators);
    EXPECT_TRUE(comparisons.empty());

    EXPECT_EQ(1, join->GetLeftOperand()->GetColumn(0)->GetMetadata()->GetUserDataType());

    m_statements.push_back(Statement(sql));
    SharedPtr<ETStatement> tree = Materialized(*m_statements.back());
    const std::vector<ETNode*> joins = NodesOf<ET_NT_RX_CONDITIONED_JOIN>(tree.Get());
    ASSERT_EQ(1u, joins.size());
    EXPECT_STREQ("hash", NameOf(EvaluationOf(*joins[0])));
}
