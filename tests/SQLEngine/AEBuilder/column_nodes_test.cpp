// Column references, relationship columns, proxies and renames over named
// test relations and execution relations.
#include "named_relation_testing.h"

#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "DSI/DSIColumn.h"
#include "SQLEngine/AETree/AEColumnHolder.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEColumnBlock.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AEUnaryValues.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "engine_testing.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <string>
#include <vector>

using namespace AEBuilderTesting;
using FerrowTest::RaisesA;

namespace {

// Checks how column nodes find their name, metadata and identity: through the relation they were
// resolved against, through an execution relation set later, or through the value they stand for.
// The tests attach nodes to small relations, change one link at a time, and read back names,
// reference counts, equality and log strings. Relations are declared before the nodes that refer
// to them and so outlive them, except where a test destroys its table early on purpose.
// Constructions expected to throw sit in lambdas, so that they run inside the check for the
// exception type.
const auto JOIN = static_cast<Tavro::SQLEngine::ETNodeType>(45);
// Relations of this kind do not take over from a living named relation, whereas those of kind JOIN
// do once the column has a materialized number.
const auto NOT_A_JOIN = static_cast<Tavro::SQLEngine::ETNodeType>(99);

class ColumnNodesTest : public FerrowTest::EngineTest
{
protected:
    ColumnNodesTest() : m_engine(Engine())
    {
        m_engine->CreateContext();
        m_scope = AEQueryScope::CreateQueryScope(*m_engine);
    }

    // Adds the scope to the record, since building an AEColumn from a record without one throws
    // SEInvalidArgumentException.
    AEColumnInfo Info(AENamedRelationalExpr* in_relation, uint16_t in_column)
    {
        AEColumnInfo info(in_relation, in_column);
        info.SetQueryScopeResolved(m_scope.Get());
        return info;
    }

    // Declared before the scope, which is created from it, so that the scope is destroyed first.
    std::unique_ptr<FerrowTest::MemoryDataEngine> m_engine;
    SharedPtr<AEQueryScope> m_scope;
};

std::string NameOf(Tavro::DSI::IColumn& in_column)
{
    tavro_wstring name;
    in_column.GetName(name);
    return name.GetAsUTF8();
}

// The reference count follows the nodes: two constructions give 2, the clone makes 3, and moving
// the clone to the other table leaves 2 and 1.
TEST_F(ColumnNodesTest, ColumnsRegisterWithTheirRelationWhileBothExist)
{
    TestTable table("T", {"a", "b"});
    TestTable other("U", {"c"});
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>([] { AEColumnInfo(nullptr, 0); }));
    // A record without scope is not valid.
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>([&] { AEColumn(AEColumnInfo(&table, 0)); }));
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>([] { AEColumn(nullptr, 0); }));
    {
        AEColumn first(Info(&table, 1));
        AEColumn second(&table, 0);
        EXPECT_EQ(2u, table.GetReferencedColumnCount());
        AutoPtr<AEColumn> copy = CloneNode(first);
        EXPECT_EQ(3u, table.GetReferencedColumnCount());
        EXPECT_TRUE(copy->IsEqual(&first));
        EXPECT_FALSE(second.IsEqual(&first));
        // Rebinding must both leave the old relation's register and enter the new one. U has a
        // single column while the clone was made for column 1, so only the counts are checked from
        // here on.
        copy->SetNamedRelationalExpr(&other);
        EXPECT_EQ(2u, table.GetReferencedColumnCount());
        EXPECT_EQ(1u, other.GetReferencedColumnCount());
        EXPECT_EQ("b", NameOf(first));
        EXPECT_EQ(m_scope.Get(), first.GetQueryScopeResolved());
        std::vector<AENode*> dependencies;
        first.GetDirectDependencies(dependencies);
        // Without an execution relation, the named relation is the one dependency reported.
        EXPECT_EQ(std::vector<AENode*>{&table}, dependencies);
    }
    // The inner block has ended while both tables still exist, so each column must have removed
    // itself from its table.
    EXPECT_EQ(0u, table.GetReferencedColumnCount());
    EXPECT_EQ(0u, other.GetReferencedColumnCount());
}

// A star's nodes share one block, kept until the last of them goes: the
// holder goes first, the nodes in any order, a node that fails to build
// gives its share back, and nodes beyond the room asked for, like copies,
// get memory of their own.
TEST_F(ColumnNodesTest, ColumnsMadeInABlockLiveUntilTheirLastShareGoes)
{
    TestTable table("T", {"a", "b", "c"});
    std::vector<SharedPtr<AEColumn>> columns;
    {
        // Room for two while the loop makes three, so the last node takes the path for memory of
        // its own. The inner braces end this holder before any node is released.
        AEColumnBlock block(2);
        for (uint16_t column = 0; column < 3; ++column)
        {
            columns.emplace_back(new (block) AEColumn(Info(&table, column)));
        }
        EXPECT_TRUE(RaisesA<SEInvalidArgumentException>(
            [&] { SharedPtr<AEColumn>(new (block) AEColumn(AEColumnInfo(&table, 0))); }));
    }
    // Three rather than four: the construction that threw must not leave an entry in the table's
    // register.
    EXPECT_EQ(3u, table.GetReferencedColumnCount());
    columns[0] = SharedPtr<AEColumn>();
    EXPECT_EQ("b", NameOf(*columns[1]));
    EXPECT_EQ("c", NameOf(*columns[2]));
    // Cloned from a node in the block, then kept past the clearing of the vector; the remaining
    // count of 1 is this clone.
    AutoPtr<AEColumn> copy = CloneNode(*columns[1]);
    columns.clear();
    EXPECT_EQ(1u, table.GetReferencedColumnCount());
    EXPECT_EQ("b", NameOf(*copy));

    // Zero room is allowed, and the very first node then gets its own memory.
    AEColumnBlock empty(0);
    SharedPtr<AEColumn> alone(new (empty) AEColumn(Info(&table, 2)));
    EXPECT_EQ("c", NameOf(*alone));
}

// A column holding its name lends it, through holders and column nodes
// alike; one that makes its name copies it into the caller's string.
TEST_F(ColumnNodesTest, NamesAreLentWhereTheColumnHoldsThem)
{
    AutoPtr<Tavro::DSI::DSIColumnMetadata> metadata(
        new Tavro::DSI::DSIColumnMetadata(Tavro::DSI::DSIColumnMetadata::GetDefaultCollation()));
    metadata->m_name = tavro_wstring("held");
    // Taken before the metadata is moved into the column. The move hands over the object rather
    // than copying it, so this address stays valid and the checks below can compare addresses
    // instead of text.
    const tavro_wstring* held = &metadata->m_name;
    Tavro::DSI::DSIColumn dsiColumn(
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
            ->CreateNewSqlTypeMetadata(SQL_INTEGER),
        std::move(metadata));
    AEColumnHolder holder(&dsiColumn);
    tavro_wstring scratch;
    EXPECT_EQ(held, dsiColumn.PeekName());
    EXPECT_EQ(held, holder.PeekName());
    EXPECT_EQ(held, &holder.ReadName(scratch));
    // Still empty, which shows that the lent name was not also copied into the caller's string.
    EXPECT_TRUE(scratch.IsEmpty());

    TestTable table("T", {"made"});
    AEColumn column(Info(&table, 0));
    // Null means there is no held name to lend; ReadName then fills the caller's string and
    // returns a reference to that same string.
    EXPECT_EQ(nullptr, column.PeekName());
    EXPECT_EQ(&scratch, &column.ReadName(scratch));
    EXPECT_EQ("made", scratch.GetAsUTF8());
}

TEST_F(ColumnNodesTest, MaterializationChangesEqualityAndTheColumnNumber)
{
    TestTable table("T", {"a", "b"});
    // The join has one column, at position 0, while both references use position 1 of the table,
    // so the name returned tells which relation answered.
    TestETRelation join(JOIN, {NamedColumn("joined")});
    AEColumn first(Info(&table, 1));
    AEColumn second(Info(&table, 1));
    EXPECT_TRUE(first.IsEqual(&second));
    EXPECT_EQ(1u, first.GetColumnNum());
    // Reaches both columns through the table's register, so neither has to be touched directly.
    table.UpdateReferencedColumns(&join);
    EXPECT_EQ(&join, first.GetMaterializedRelationalExpr());
    EXPECT_TRUE(first.IsEqual(&second));
    // The materialized number is still unset: the named relation answers.
    EXPECT_EQ("b", NameOf(*first.GetColumn()));
    first.SetColumnNum(0);
    EXPECT_EQ(0u, first.GetColumnNum());
    // Both share the named relation, the named number and the join; only the first has a
    // materialized number, and that alone makes them differ.
    EXPECT_FALSE(first.IsEqual(&second));
    EXPECT_EQ("joined", NameOf(*first.GetColumn()));
    // Names still come from the relation the reference was resolved against.
    EXPECT_EQ("b", NameOf(first));
}

// Relation and materialized number are both set, as for the join, so the kind of the relation is
// what decides here.
TEST_F(ColumnNodesTest, ANonJoinExecutionRelationLeavesTheNamedRelationAnswering)
{
    TestTable table("T", {"a"});
    TestETRelation scan(NOT_A_JOIN, {NamedColumn("scanned")});
    AEColumn column(Info(&table, 0));
    column.SetMaterializedRelationalExpr(&scan);
    column.SetColumnNum(0);
    EXPECT_EQ("a", NameOf(*column.GetColumn()));
}

// The named relation is destroyed first; the column then answers through
// the execution relation of any kind, and its destruction leaves the
// relation alone.
TEST_F(ColumnNodesTest, AColumnOutlivingItsRelationAnswersThroughTheExecutionRelation)
{
    TestETRelation scan(NOT_A_JOIN, {NamedColumn("first"), NamedColumn("second")});
    // Held on the heap so that the test can destroy it while three columns still refer to it.
    AutoPtr<TestTable> table(new TestTable("T", {"a", "b"}));
    SharedPtr<AEColumn> named(new AEColumn(Info(table.Get(), 1)));
    SharedPtr<AEColumn> numbered(new AEColumn(Info(table.Get(), 1)));
    SharedPtr<AEColumn> unmaterialized(new AEColumn(Info(table.Get(), 0)));
    table->UpdateReferencedColumns(&scan);
    // Takes the execution relation back from this column alone; once the table is gone it has
    // nothing left to answer from, and GetColumn throws.
    unmaterialized->SetMaterializedRelationalExpr(nullptr);
    numbered->SetColumnNum(0);
    table = AutoPtr<TestTable>();

    EXPECT_FALSE(named->HasNamedRelation());
    // Without a materialized number the named number is read there.
    EXPECT_EQ("second", NameOf(*named));
    EXPECT_EQ("second", NameOf(*named->GetColumn()));
    // The materialized number 0 wins over the named number 1, hence "first" and not "second".
    EXPECT_EQ("first", NameOf(*numbered));
    EXPECT_EQ("AEColumn: \"first\"", numbered->GetLogString().GetAsUTF8());
    std::vector<AENode*> dependencies;
    numbered->GetDirectDependencies(dependencies);
    // The execution relation is not reported as a dependency, even when it is the only relation
    // left.
    EXPECT_TRUE(dependencies.empty());
    EXPECT_TRUE(RaisesA<SELogicErrorException>([&] { unmaterialized->GetColumn(); }));
    named = SharedPtr<AEColumn>();
    numbered = SharedPtr<AEColumn>();
    unmaterialized = SharedPtr<AEColumn>();
}

TEST_F(ColumnNodesTest, LogStringsQuoteEachNamePart)
{
    TestTable plain("T", {"c"});
    // The last two arguments come out in reverse order in the log string: "K" leads, then "S".
    TestTable qualified("T", {"c"}, "S", "K");
    EXPECT_EQ("AEColumn: \"T\".\"c\"", AEColumn(Info(&plain, 0)).GetLogString().GetAsUTF8());
    EXPECT_EQ("AEColumn: \"K\".\"S\".\"T\".\"c\"", AEColumn(Info(&qualified, 0)).GetLogString().GetAsUTF8());

    AERelationshipColumn relationship(Name("T", "c", "S"));
    EXPECT_EQ("AERelationshipColumn: \"S\".\"T\".\"c\"", relationship.GetLogString().GetAsUTF8());
    EXPECT_EQ("c", NameOf(relationship));
    tavro_wstring table;
    relationship.GetTableName(table);
    EXPECT_EQ("T", table.GetAsUTF8());
    EXPECT_EQ(SQL_WCHAR, relationship.GetMetadata()->GetSqlType());
    EXPECT_EQ(1u, relationship.GetMetadata()->GetLengthOrIntervalPrecision());
    AutoPtr<AERelationshipColumn> copy = CloneNode(relationship);
    EXPECT_EQ(1u, copy->GetMetadata()->GetLengthOrIntervalPrecision());
    EXPECT_EQ("c", NameOf(*copy));
    // An empty table name or an empty column name is enough for refusal.
    for (const AEQColumnName& incomplete : {Name("", "c"), Name("T", "")})
    {
        EXPECT_TRUE(RaisesA<SEInvalidArgumentException>([&] { AERelationshipColumn{incomplete}; }));
    }
}

TEST_F(ColumnNodesTest, AProxyAnswersFromItsValueUntilBound)
{
    SharedPtr<AEValueExpr> sum = NamedColumn("SUM_X", "", Tavro::DSI::DSI_NO_NULLS);
    TestTable aggregation("AGG", {"g", ""});
    // Unbound: there is no relation yet, but position 1 is already stored and is used once a
    // relation is set.
    AEProxyColumn proxy(sum, m_scope.Get(), nullptr, 1);
    EXPECT_EQ(sum.Get(), proxy.GetColumn());
    EXPECT_EQ("SUM_X", NameOf(proxy));
    EXPECT_EQ(Tavro::DSI::DSI_NO_NULLS, proxy.IsNullable());
    // Logging and cloning need the relation, so both throw until it is set.
    EXPECT_TRUE(RaisesA<SELogicErrorException>([&] { proxy.GetLogString(); }));
    EXPECT_TRUE(RaisesA<SELogicErrorException>([&] { proxy.Clone(); }));

    proxy.SetRelationalExpr(&aggregation);
    EXPECT_EQ(aggregation.GetColumn(1), proxy.GetColumn());
    // The value allows no nulls but the aggregation's column does, so the changed answer shows
    // that binding switched the source.
    EXPECT_EQ(Tavro::DSI::DSI_NULLABLE, proxy.IsNullable());
    // Column 1 of the aggregation has an empty name, so the log falls back to the position; column
    // 0 is logged by its name "g".
    EXPECT_EQ("AEProxyColumn: TestTable AGG - column #1", proxy.GetLogString().GetAsUTF8());
    AEProxyColumn named(sum, m_scope.Get(), &aggregation, 0);
    EXPECT_EQ("AEProxyColumn: AGG.g", named.GetLogString().GetAsUTF8());
    std::vector<AENode*> dependencies;
    named.GetDirectDependencies(dependencies);
    EXPECT_EQ((std::vector<AENode*>{sum.Get(), &aggregation}), dependencies);

    AutoPtr<AEProxyColumn> copy = CloneNode(proxy);
    // The clone drops the value and keeps relation, position and scope, which is enough to equal
    // its source.
    EXPECT_TRUE(copy->GetRefVal().IsNull());
    EXPECT_TRUE(copy->IsEqual(&proxy));
    EXPECT_EQ(m_scope.Get(), copy->GetQueryScopeResolved());

    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>(
        [&] { AEProxyColumn(SharedPtr<AEValueExpr>(), m_scope.Get(), nullptr, 0); }));
    // With a relation given, the position is checked against it: two columns allow 0 and 1, so 2
    // is refused.
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>([&] { AEProxyColumn(sum, m_scope.Get(), &aggregation, 2); }));
}

// Bound proxies are equal when relation and position match, unbound ones when scope and position
// match. The wrapped value does not count, as the pairs over "x" and "y" show, and a bound proxy
// never equals an unbound one here.
TEST_F(ColumnNodesTest, ProxiesCompareByPositionAndRelationOrScope)
{
    TestTable aggregation("AGG", {"a", "b"});
    TestTable otherAggregation("AGG2", {"a", "b"});
    SharedPtr<AEQueryScope> otherScope = AEQueryScope::CreateQueryScope(m_scope);
    auto proxy = [&](const std::string& in_value, AEQueryScope* in_scope, AERelationalExpr* in_relation,
                     uint16_t in_column) {
        return SharedPtr<AEProxyColumn>(
            new AEProxyColumn(MakeLeaf<SharedPtr<AEValueExpr>>(in_value), in_scope, in_relation, in_column));
    };
    struct Case
    {
        SharedPtr<AEProxyColumn> m_left;
        SharedPtr<AEProxyColumn> m_right;
        bool m_equal;
    };
    const std::vector<Case> cases = {
        {proxy("x", m_scope.Get(), &aggregation, 1), proxy("y", m_scope.Get(), &aggregation, 1), true},
        {proxy("x", m_scope.Get(), &aggregation, 1), proxy("x", m_scope.Get(), &otherAggregation, 1), false},
        {proxy("x", m_scope.Get(), &aggregation, 1), proxy("x", m_scope.Get(), &aggregation, 0), false},
        // Unbound proxies, as select items compared during ORDER BY hold.
        {proxy("x", m_scope.Get(), nullptr, 1), proxy("y", m_scope.Get(), nullptr, 1), true},
        {proxy("x", m_scope.Get(), nullptr, 1), proxy("x", otherScope.Get(), nullptr, 1), false},
        {proxy("x", m_scope.Get(), nullptr, 1), proxy("x", m_scope.Get(), nullptr, 0), false},
        {proxy("x", m_scope.Get(), nullptr, 1), proxy("x", m_scope.Get(), &aggregation, 1), false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.m_equal, c.m_left->IsEqual(c.m_right.Get()));
        // Asked from both sides, because a mixed pair of bound and unbound must give the same
        // answer whichever node is asked.
        EXPECT_EQ(c.m_equal, c.m_right->IsEqual(c.m_left.Get()));
    }
    EXPECT_FALSE(cases[0].m_left->IsEqual(MakeLeaf<SharedPtr<AEValueExpr>>("x").Get()));
}

TEST_F(ColumnNodesTest, ARenameKeepsItsNameWhileItsTypeFollowsTheOperand)
{
    SharedPtr<AEValueExpr> operand = NamedColumn("a", "T", Tavro::DSI::DSI_NULLABLE);
    AERename rename(operand, tavro_wstring("alias"));
    // The operand's nullability flips after each pass: the passes see nullable, no nulls,
    // nullable. A rename that kept the type from its first call would fail on the second pass.
    for (int call = 0; call < 3; ++call)
    {
        Tavro::DSI::DSIColumnMetadata* metadata = rename.GetColumnMetadata();
        EXPECT_EQ("alias", metadata->m_name.GetAsUTF8());
        EXPECT_EQ("alias", metadata->m_label.GetAsUTF8());
        EXPECT_FALSE(metadata->m_unnamed);
        EXPECT_EQ(operand->GetColumnMetadata()->m_nullable, metadata->m_nullable);
        tavro_wstring label;
        rename.GetLabel(label);
        EXPECT_EQ("alias", label.GetAsUTF8());
        // Changes the operand's own metadata, so the next call on the rename has to read it again
        // while name and label stay "alias".
        operand->GetColumnMetadata()->m_nullable =
            (0 == call % 2) ? Tavro::DSI::DSI_NO_NULLS : Tavro::DSI::DSI_NULLABLE;
    }
    EXPECT_EQ("AERename: alias", rename.GetLogString().GetAsUTF8());
    EXPECT_EQ("AERename: alias", CloneNode(rename)->GetLogString().GetAsUTF8());
    // An empty name is refused at construction and by the setter alike, so a rename cannot lose
    // its name later.
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>([&] { AERename(operand, tavro_wstring("")); }));
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>([&] { rename.SetName(tavro_wstring("")); }));
}

} // namespace
