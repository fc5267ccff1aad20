// Named relations and alias columns, joins, the dummy table, VALUES rows,
// native queries, driver tables and subqueries, and the column references
// registered with them.
#include "../AEBuilder/named_relation_testing.h"
#include "table_relation_testing.h"

#include "DSI/DSIResultSetColumns.h"
#include "SQLEngine/AEBuilder/AEInvalidAetException.h"
#include "SQLEngine/AETree/AEDeclaredNodeClasses.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <vector>

using namespace AETreeTesting;
using AEBuilderTesting::Name;
using AEBuilderTesting::TestETRelation;

namespace {

std::string NameOf(Tavro::DSI::IColumn* in_column)
{
    tavro_wstring name;
    in_column->GetName(name);
    return name.GetAsUTF8();
}

std::string LabelOf(Tavro::DSI::IColumn* in_column)
{
    tavro_wstring label;
    in_column->GetLabel(label);
    return label.GetAsUTF8();
}

std::vector<tavro_wstring> Names(const std::vector<std::string>& in_names)
{
    std::vector<tavro_wstring> names;
    for (const std::string& name : in_names)
    {
        names.push_back(tavro_wstring(name));
    }
    return names;
}

AutoPtr<AERelationalExpr> Relation(AutoPtr<AETable> in_table)
{
    return AutoPtr<AERelationalExpr>(in_table.Detach());
}

AutoPtr<AEBooleanExpr> Condition()
{
    return AutoPtr<AEBooleanExpr>(new BooleanLeaf());
}

// ---- named relations -------------------------------------------------------

TEST(NamedRelationTest, MatchNameComparesThePartsWritten)
{
    AutoPtr<AETable> table = MakeTable("t", {"c"}, "s", "c");
    struct Case
    {
        std::string m_catalog, m_schema, m_table;
        bool m_matches;
    };
    for (const Case& c : std::vector<Case>{{"", "", "t", true},
                                           {"", "s", "t", true},
                                           {"c", "s", "t", true},
                                           {"", "", "x", false},
                                           {"d", "s", "t", false},
                                           {"", "", "T", true},
                                           {"", "", "\"T", false},
                                           {"", "", "\"t", true}})
    {
        EXPECT_EQ(c.m_matches, table->MatchName(Name(c.m_table, "c", c.m_schema, c.m_catalog), false, true))
            << c.m_catalog << "." << c.m_schema << "." << c.m_table;
    }
    EXPECT_THROW(table->MatchName(Name("", "c"), false, true), SEInvalidArgumentException);
}

TEST(NamedRelationTest, FindQColumnRaisesOnlyForAQualifiedMiss)
{
    AutoPtr<AETable> table = MakeTable("x", {"a", "b"});
    AEColumnInfo info;
    EXPECT_TRUE(table->FindQColumn(Name("x", "b"), false, true, info));
    EXPECT_EQ(table.Get(), info.GetNamedRelationalExpr());
    EXPECT_EQ(1, info.GetColumnNumberInNamedRelationalExpr());
    EXPECT_FALSE(table->FindQColumn(Name("", "c"), false, true, info));
    EXPECT_FALSE(table->FindQColumn(Name("y", "a"), false, true, info));
    EXPECT_EQ((std::vector<std::string>{"ColumnNotFound", "x.c"}),
              RaisedSqlError([&] { table->FindQColumn(Name("x", "c"), false, true, info); }));
    EXPECT_THROW(table->FindQColumn(Name("x", ""), false, true, info), SEInvalidArgumentException);
}

TEST(NamedRelationTest, AliasColumnsRenameAndForwardTheRest)
{
    const SharedPtr<DSIExtResultSet> driverTable = TestResultSet::Named("t", {"c0", "c1", "c2"});
    AETable table(driverTable);
    table.SetCorName(tavro_wstring("x"));
    std::vector<tavro_wstring> names;
    table.GetColumnNames(names);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ((std::vector<std::string>{"CorrelationSpecInvalidNumColumns", "x", "3", "2"}),
              RaisedSqlError([&] { table.OverrideColumnNames(Names({"a", "b"})); }));
    EXPECT_FALSE(table.HasRenamedColumns());

    table.OverrideColumnNames(Names({"a", "b", "c"}));
    Tavro::DSI::IColumn* base = driverTable->GetSelectColumns()->GetColumn(0);
    Tavro::DSI::IColumn* alias = table.GetColumn(0);
    EXPECT_EQ("a", NameOf(alias));
    EXPECT_EQ("a", LabelOf(alias));
    EXPECT_EQ("a", alias->GetColumnMetadata()->m_name.GetAsUTF8());
    EXPECT_FALSE(alias->IsUnnamed());
    EXPECT_EQ(base->GetMetadata(), alias->GetMetadata());
    EXPECT_EQ(base->IsNullable(), alias->IsNullable());
    EXPECT_EQ(base->GetBaseName(), alias->GetBaseName());
    EXPECT_EQ(base->GetBaseTableName(), alias->GetBaseTableName());
    EXPECT_EQ("c0", NameOf(base));
    EXPECT_THROW(table.GetColumn(3), SEInvalidArgumentException);
    AEColumnInfo info;
    EXPECT_TRUE(table.FindQColumn(Name("x", "c"), false, true, info));
    EXPECT_EQ(2, info.GetColumnNumberInNamedRelationalExpr());
    EXPECT_FALSE(table.FindQColumn(Name("", "c0"), false, true, info));

    // A copy keeps the correlation name, not the alias columns.
    AutoPtr<AETable> copy = CloneNode(table);
    EXPECT_EQ("x", copy->GetCorName().GetAsUTF8());
    EXPECT_FALSE(copy->HasRenamedColumns());
}

TEST(NamedRelationTest, OverrideCorrelationSpecMovesNameAndAliases)
{
    AutoPtr<AETable> source = MakeTable("s", {"a", "b"});
    AutoPtr<AETable> target = MakeTable("t", {"p", "q"});

    // Without alias columns only a non-empty correlation name moves.
    target->OverrideCorrelationSpec(source.Get());
    EXPECT_TRUE(target->GetCorName().IsEmpty());
    source->SetCorName(tavro_wstring("x"));
    target->OverrideCorrelationSpec(source.Get());
    EXPECT_EQ("x", target->GetCorName().GetAsUTF8());
    EXPECT_FALSE(target->HasRenamedColumns());

    source->OverrideColumnNames(Names({"m", "n"}));
    target->OverrideCorrelationSpec(source.Get(), {1, 0});
    EXPECT_EQ("n", NameOf(target->GetColumn(0)));
    EXPECT_EQ("m", NameOf(target->GetColumn(1)));
    EXPECT_EQ(target->GetBaseColumn(0)->GetMetadata(), target->GetColumn(0)->GetMetadata());

    EXPECT_THROW(target->OverrideCorrelationSpec(source.Get(), {0}), SEInvalidArgumentException);
    EXPECT_THROW(target->OverrideCorrelationSpec(source.Get(), {0, 2}), SEInvalidArgumentException);
    EXPECT_THROW(target->OverrideCorrelationSpec(nullptr), SEInvalidArgumentException);
}

// ---- joins -------------------------------------------------------------------

struct JoinFixture
{
    SharedPtr<DSIExtResultSet> m_left = TestResultSet::Named("a", {"x", "y", "w"});
    SharedPtr<DSIExtResultSet> m_right = TestResultSet::Named("b", {"x", "z"});

    AutoPtr<AEJoin> Join(AEJoinType in_type = AE_INNER_JOIN)
    {
        return AutoPtr<AEJoin>(new AEJoin(in_type, Relation(AutoPtr<AETable>(new AETable(m_left))),
                                          Relation(AutoPtr<AETable>(new AETable(m_right)))));
    }
};

TEST(JoinTest, ColumnsAreTheLeftsThenTheRights)
{
    JoinFixture tables;
    AutoPtr<AEJoin> join = tables.Join(AE_FULL_OUTER_JOIN);
    ASSERT_EQ(5, join->GetColumnCount());
    EXPECT_EQ(join->GetLeftOperand()->GetColumn(2), join->GetColumn(2));
    EXPECT_EQ(join->GetRightOperand()->GetColumn(0), join->GetColumn(3));
    EXPECT_THROW(join->GetColumn(5), SEInvalidArgumentException);
    // An outer join leaves nullability to the value nodes.
    EXPECT_EQ(tables.m_right->GetSelectColumns()->GetColumn(1)->IsNullable(), join->GetColumn(4)->IsNullable());

    join->SetDataNeeded(3, true);
    join->SetDataNeeded(1, false);
    EXPECT_EQ((std::vector<std::pair<uint16_t, bool>>{{0, true}}), Recorder(tables.m_right).m_needed);
    EXPECT_EQ((std::vector<std::pair<uint16_t, bool>>{{1, false}}), Recorder(tables.m_left).m_needed);

    AECrossJoin cross(Relation(MakeTable("a", {"x", "y", "w"})), Relation(MakeTable("b", {"x", "z"})));
    EXPECT_EQ(5, cross.GetColumnCount());
    EXPECT_EQ(cross.GetRightOperand()->GetColumn(1), cross.GetColumn(4));
    EXPECT_EQ("AECrossJoin", cross.GetLogString().GetAsUTF8());
    EXPECT_THROW(AECrossJoin(Relation(MakeTable("a", {"x"})), AutoPtr<AERelationalExpr>()),
                 SEInvalidArgumentException);
}

TEST(JoinTest, DetachedOperandIsAnInvalidTree)
{
    JoinFixture tables;
    AutoPtr<AEJoin> join = tables.Join();
    AECrossJoin cross(Relation(MakeTable("a", {"x"})), Relation(MakeTable("b", {"y"})));
    AutoPtr<AERelationalExpr> right = join->TakeRightOperand();
    AutoPtr<AERelationalExpr> crossLeft = cross.TakeLeftOperand();
    EXPECT_THROW(join->GetColumnCount(), AEInvalidAetException);
    EXPECT_THROW(join->GetColumn(0), AEInvalidAetException);
    EXPECT_THROW(cross.GetColumnCount(), AEInvalidAetException);
    EXPECT_THROW(cross.GetColumn(0), AEInvalidAetException);
}

TEST(JoinTest, ConditionIsTakenBeforeItIsSetAgain)
{
    JoinFixture tables;
    AutoPtr<AEJoin> join = tables.Join();
    EXPECT_EQ(3u, join->GetChildCount());
    EXPECT_EQ(nullptr, join->GetChild(2));
    EXPECT_THROW(join->Validate(), AEInvalidAetException);
    EXPECT_EQ("TakeJoinCond", RaisedParameters<SEInvalidOperationException>([&] { join->TakeJoinCond(); }).front());

    join->SetJoinCond(Condition());
    AEBooleanExpr* first = join->GetJoinCond();
    EXPECT_EQ(join.Get(), first->GetParent());
    EXPECT_EQ("SetJoinCond",
              RaisedParameters<SEInvalidOperationException>([&] { join->SetJoinCond(Condition()); }).front());
    EXPECT_EQ(first, join->GetChild(2));
    EXPECT_THROW(join->SetJoinCond(AutoPtr<AEBooleanExpr>()), SEInvalidArgumentException);
    join->Validate();

    AutoPtr<AEJoin> copy = CloneNode(*join);
    EXPECT_NE(first, copy->GetJoinCond());
    EXPECT_EQ(copy.Get(), copy->GetJoinCond()->GetParent());

    AutoPtr<AEBooleanExpr> taken = join->TakeJoinCond();
    EXPECT_EQ(first, taken.Get());
    EXPECT_EQ(nullptr, join->GetChild(2));
    join->SetJoinCond(std::move(taken));
    EXPECT_EQ(first, join->GetJoinCond());
    EXPECT_THROW(join->GetChild(3), SEInvalidArgumentException);

    // A replace is both in one step; the former condition comes back
    // detached, as a take leaves it.
    AutoPtr<AEBooleanExpr> replacement = Condition();
    AEBooleanExpr* second = replacement.Get();
    AutoPtr<AEBooleanExpr> former = join->ReplaceJoinCond(std::move(replacement));
    EXPECT_EQ(first, former.Get());
    EXPECT_EQ(nullptr, first->GetParent());
    EXPECT_EQ(second, join->GetJoinCond());
    EXPECT_EQ(join.Get(), second->GetParent());
    EXPECT_THROW(join->ReplaceJoinCond(AutoPtr<AEBooleanExpr>()), SEInvalidArgumentException);
    EXPECT_EQ(second, join->GetJoinCond());
    taken = join->TakeJoinCond();
    EXPECT_EQ("ReplaceJoinCond",
              RaisedParameters<SEInvalidOperationException>([&] { join->ReplaceJoinCond(Condition()); }).front());
    EXPECT_EQ(nullptr, join->GetJoinCond());
    join->SetJoinCond(std::move(taken));
}

TEST(JoinTest, TypesLogAndAreChecked)
{
    JoinFixture tables;
    EXPECT_EQ("AEJoin: AE_RIGHT_OUTER_JOIN", tables.Join(AE_RIGHT_OUTER_JOIN)->GetLogString().GetAsUTF8());
    EXPECT_EQ("AEJoin: AE_LEFT_OUTER_JOIN", tables.Join(AE_LEFT_OUTER_JOIN)->GetLogString().GetAsUTF8());
    EXPECT_EQ("AE_INNER_JOIN", GetJoinTypeLogString(AE_INNER_JOIN).GetAsUTF8());
    EXPECT_EQ("AE_FULL_OUTER_JOIN", GetJoinTypeLogString(AE_FULL_OUTER_JOIN).GetAsUTF8());
    const AEJoinType four = static_cast<AEJoinType>(4);
    EXPECT_THROW(GetJoinTypeLogString(four), SEInvalidArgumentException);
    EXPECT_THROW(tables.Join(four), SEInvalidArgumentException);
    EXPECT_THROW(AEJoin(four, Relation(MakeTable("a", {"x"})), Relation(MakeTable("b", {"y"})), Condition()),
                 SEInvalidArgumentException);
    EXPECT_THROW(AEJoin(AE_INNER_JOIN, Relation(MakeTable("a", {"x"})), Relation(MakeTable("b", {"y"})),
                        AutoPtr<AEBooleanExpr>()),
                 SEInvalidArgumentException);
    EXPECT_EQ(AE_NT_RX_JOIN, tables.Join()->GetNodeType());
}

TEST(JoinTest, CachingMarksTheSideReadAgain)
{
    struct Case
    {
        AEJoinType m_type;
        bool m_leftCached;
    };
    for (const Case& c : std::vector<Case>{{AE_INNER_JOIN, false},
                                           {AE_LEFT_OUTER_JOIN, false},
                                           {AE_RIGHT_OUTER_JOIN, true},
                                           {AE_FULL_OUTER_JOIN, false}})
    {
        JoinFixture tables;
        AutoPtr<AEJoin> join = tables.Join(c.m_type);
        join->EvaluateUseCaching();
        EXPECT_EQ(c.m_leftCached, join->GetLeftOperand()->CanUseCache()) << c.m_type;
        EXPECT_EQ(!c.m_leftCached, join->GetRightOperand()->CanUseCache()) << c.m_type;
        EXPECT_FALSE(join->CanUseCache());
    }
    AECrossJoin cross(Relation(MakeTable("a", {"x"})), Relation(MakeTable("b", {"y"})));
    cross.EvaluateUseCaching();
    EXPECT_FALSE(cross.GetLeftOperand()->CanUseCache());
    EXPECT_TRUE(cross.GetRightOperand()->CanUseCache());
    EXPECT_FALSE(cross.CanUseCache());
}

TEST(JoinTest, NameInBothOperandsIsAmbiguous)
{
    JoinFixture tables;
    AutoPtr<AEJoin> join = tables.Join();
    AECrossJoin cross(Relation(MakeTable("a", {"x"})), Relation(MakeTable("b", {"x"})));
    AEColumnInfo info;
    EXPECT_EQ((std::vector<std::string>{"NonUniqueColRef", "x"}),
              RaisedSqlError([&] { join->FindQColumn(Name("", "x"), false, true, info); }));
    EXPECT_EQ((std::vector<std::string>{"NonUniqueColRef", "x"}),
              RaisedSqlError([&] { cross.FindQColumn(Name("", "x"), false, true, info); }));

    ASSERT_TRUE(join->FindQColumn(Name("b", "x"), false, true, info));
    EXPECT_EQ(join->GetRightOperand(), info.GetNamedRelationalExpr());
    EXPECT_EQ(0, info.GetColumnNumberInNamedRelationalExpr());
    ASSERT_TRUE(join->FindQColumn(Name("a", "x"), false, true, info));
    EXPECT_EQ(join->GetLeftOperand(), info.GetNamedRelationalExpr());
    ASSERT_TRUE(join->FindQColumn(Name("", "z"), false, true, info));
    EXPECT_EQ(join->GetRightOperand(), info.GetNamedRelationalExpr());
    EXPECT_EQ(1, info.GetColumnNumberInNamedRelationalExpr());
    ASSERT_TRUE(join->FindQColumn(Name("", "w"), false, true, info));
    EXPECT_EQ(join->GetLeftOperand(), info.GetNamedRelationalExpr());
    EXPECT_EQ(2, info.GetColumnNumberInNamedRelationalExpr());
    EXPECT_FALSE(join->FindQColumn(Name("", "v"), false, true, info));
    EXPECT_THROW(join->FindQColumn(Name("", ""), false, true, info), SEInvalidArgumentException);
}

// A relation of many columns it never hands out.
class WideRelation : public AETerminalExprT<AERelationalExpr>
{
public:
    explicit WideRelation(uint16_t in_count) : m_count(in_count) {}
    void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
    AutoPtr<AENode> Clone() const override { return AutoPtr<AENode>(new WideRelation(*this)); }
    AENodeType GetNodeType() const override { return AE_NT_RX_DUMMYTABLE; }
    tavro_wstring GetLogString() const override { return tavro_wstring("WideRelation"); }
    uint16_t GetColumnCount() const override { return m_count; }
    Tavro::DSI::IColumn* GetColumn(uint16_t) const override { return nullptr; }
    void SetDataNeeded(uint16_t, bool) override {}

private:
    uint16_t m_count;
};

TEST(JoinTest, WiderThanAColumnCountIsRefused)
{
    auto wide = [](uint16_t in_count) { return AutoPtr<AERelationalExpr>(new WideRelation(in_count)); };
    EXPECT_EQ(65535, AECrossJoin(wide(65000), wide(535)).GetColumnCount());
    EXPECT_EQ((std::vector<std::string>{"MaxColumnsInSelectExceeded", "65535"}),
              RaisedSqlError([&] { AECrossJoin(wide(65000), wide(536)); }));
    EXPECT_EQ((std::vector<std::string>{"MaxColumnsInSelectExceeded", "65535"}),
              RaisedSqlError([&] { AEJoin(AE_INNER_JOIN, wide(40000), wide(40000)); }));
}

// ---- dummy table, VALUES rows, native queries ---------------------------------

TEST(DummyTableTest, HasNothingAndEqualsAnyDummy)
{
    AEDummyTable dummy;
    EXPECT_EQ(0, dummy.GetColumnCount());
    EXPECT_EQ(0u, dummy.GetChildCount());
    tavro_wstring name("x");
    dummy.GetCatalogName(name);
    EXPECT_TRUE(name.IsEmpty());
    name = tavro_wstring("x");
    dummy.GetSchemaName(name);
    EXPECT_TRUE(name.IsEmpty());
    name = tavro_wstring("x");
    dummy.GetTableName(name);
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_EQ(0u, dummy.GetIndexes().GetIndexCount());
    EXPECT_EQ("AEDummyTable", dummy.GetLogString().GetAsUTF8());
    dummy.SetDataNeeded(0, true);
    AutoPtr<AEDummyTable> copy = CloneNode(dummy);
    EXPECT_TRUE(dummy.IsEqual(copy.Get()));
    EXPECT_FALSE(dummy.IsEqual(MakeTable("t", {"a"}).Get()));
    EXPECT_EQ(copy.Get(), copy->GetAsDummyTable());
}

AutoPtr<AEValueList> Row(const std::vector<std::string>& in_values)
{
    AutoPtr<AEValueList> row(new AEValueList());
    for (const std::string& value : in_values)
    {
        row->AddNode(SharedPtr<AEValueExpr>(new Leaf(value)));
    }
    return row;
}

AutoPtr<Tavro::DSI::IColumns> TargetColumns(const std::vector<std::string>& in_names)
{
    // The columns of a table that is gone once the list is made.
    SharedPtr<DSIExtResultSet> table = TestResultSet::Named("t", in_names);
    AETable node(table);
    AutoPtr<Tavro::DSI::IColumns> columns(new Tavro::DSI::DSIResultSetColumns(true));
    for (uint16_t index = 0; index < in_names.size(); ++index)
    {
        Tavro::DSI::IColumn* column = table->GetSelectColumns()->GetColumn(index);
        static_cast<Tavro::DSI::DSIResultSetColumns&>(*columns).AddColumn(AutoPtr<Tavro::DSI::IColumn>(
            new Tavro::DSI::DSIColumn(column->GetMetadata()->Clone(), column->GetColumnMetadata()->Clone())));
    }
    return columns;
}

TEST(InsertionTableTest, RowsMustMatchTheTargetColumns)
{
    Tavro::Support::AutoVector<AEValueList> rows;
    rows.TakeOwnership(Row({"1", "2"}).Detach());
    rows.TakeOwnership(Row({"3"}).Detach());
    rows.TakeOwnership(Row({"4", "5"}).Detach());
    EXPECT_EQ((std::vector<std::string>{"InvalidNumberInsertValues", "2", "1"}),
              RaisedSqlError([&] { AEInsertionTable(TargetColumns({"a", "b"}), rows); }));
    EXPECT_EQ(nullptr, rows[0]);
    ASSERT_NE(nullptr, rows[1]);
    ASSERT_NE(nullptr, rows[2]);

    Tavro::Support::AutoVector<AEValueList> good;
    std::vector<AEValueList*> given;
    for (const std::vector<std::string>& values :
         std::vector<std::vector<std::string>>{{"1", "2"}, {"3", "4"}, {"5", "6"}})
    {
        given.push_back(Row(values).Detach());
        good.TakeOwnership(given.back());
    }
    AEInsertionTable table(TargetColumns({"a", "b"}), good);
    ASSERT_EQ(3u, table.GetChildCount());
    std::vector<AENode*> dependencies;
    table.GetDirectDependencies(dependencies);
    for (size_t index = 0; index < 3; ++index)
    {
        EXPECT_EQ(given[index], table.GetChild(index));
        EXPECT_EQ(given[index], dependencies[index]);
        EXPECT_EQ(&table, given[index]->GetParent());
    }
    EXPECT_EQ(2, table.GetColumnCount());
    EXPECT_EQ("b", NameOf(table.GetColumn(1)));
    EXPECT_EQ("AEInsertionTable", table.GetLogString().GetAsUTF8());
}

TEST(InsertionTableTest, CloneOutlivesItsSource)
{
    Tavro::Support::AutoVector<AEValueList> rows;
    rows.TakeOwnership(Row({"1", "2"}).Detach());
    AutoPtr<AEInsertionTable> source(new AEInsertionTable(TargetColumns({"a", "b"}), rows));
    AutoPtr<AEInsertionTable> copy = CloneNode(*source);
    Tavro::DSI::IColumn* sourceColumn = source->GetColumn(0);
    source.Attach(nullptr);
    ASSERT_EQ(2, copy->GetColumnCount());
    EXPECT_NE(sourceColumn, copy->GetColumn(0));
    EXPECT_EQ("a", NameOf(copy->GetColumn(0)));
    EXPECT_EQ(SQL_INTEGER, copy->GetColumn(1)->GetMetadata()->GetSqlType());
    ASSERT_EQ(1u, copy->GetChildCount());
    EXPECT_EQ(copy.Get(), copy->GetChild(0)->GetParent());
}

// A native result set that describes, call by call, the column counts it is
// given, and counts the parameter refreshes.
class ScriptedNativeResultSet : public DSIExtNativeResultSet
{
public:
    explicit ScriptedNativeResultSet(std::vector<int> in_counts) : m_counts(std::move(in_counts)) {}

    AutoPtr<Tavro::DSI::IColumns> DescribeResultColumns(AEValueList* in_parameters) override
    {
        m_parameters.push_back(in_parameters);
        const int count = m_counts.at(m_describes++);
        if (count < 0)
        {
            return AutoPtr<Tavro::DSI::IColumns>();
        }
        std::vector<std::string> names;
        for (int index = 0; index < count; ++index)
        {
            names.push_back("n" + std::to_string(index));
        }
        return TargetColumns(names);
    }

    void DescribeParameters(Tavro::Support::AutoVector<Tavro::Support::SqlTypeMetadata>& io_metadata,
                            bool in_flag) override
    {
        m_refreshes.push_back(in_flag);
        m_metadataSeen = io_metadata.size();
    }

    std::vector<int> m_counts;
    size_t m_describes = 0;
    std::vector<AEValueList*> m_parameters;
    std::vector<bool> m_refreshes;
    size_t m_metadataSeen = 0;
};

struct NativeFixture
{
    SharedPtr<DSIExtNativeResultSet> m_resultSet;
    ScriptedNativeResultSet* m_script;

    explicit NativeFixture(std::vector<int> in_counts)
        : m_resultSet(new ScriptedNativeResultSet(std::move(in_counts))),
          m_script(static_cast<ScriptedNativeResultSet*>(m_resultSet.Get()))
    {
    }

    AutoPtr<AENativeRelationalExpr> Make(AutoPtr<Tavro::DSI::DSIResultSetColumns> in_columns)
    {
        Tavro::Support::AutoVector<Tavro::Support::SqlTypeMetadata> metadata;
        metadata.TakeOwnership(Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
                                   ->CreateNewSqlTypeMetadata(SQL_INTEGER)
                                   .Detach());
        return AutoPtr<AENativeRelationalExpr>(new AENativeRelationalExpr(
            m_resultSet, Row({"p"}), metadata, Names({"p"}), std::move(in_columns)));
    }
};

AutoPtr<Tavro::DSI::DSIResultSetColumns> Declared(const std::vector<std::string>& in_names)
{
    return AutoPtr<Tavro::DSI::DSIResultSetColumns>(
        static_cast<Tavro::DSI::DSIResultSetColumns*>(TargetColumns(in_names).Detach()));
}

TEST(NativeRelationTest, ColumnsFromTheResultSetKeepTheirCount)
{
    NativeFixture fixture({2, 2, 3, -1});
    AutoPtr<AENativeRelationalExpr> native = fixture.Make(Declared({}));
    EXPECT_EQ(2, native->GetColumnCount());
    EXPECT_EQ("n1", NameOf(native->GetColumn(1)));
    EXPECT_EQ((std::vector<uint8_t>{0, 0}), native->GetDataNeededColumns());
    EXPECT_EQ(native->GetParamList(), fixture.m_script->m_parameters.front());
    EXPECT_EQ(native.Get(), native->GetParamList()->GetParent());
    EXPECT_EQ(1u, native->GetParamMetadata().size());

    native->SetDataNeeded(1, true);
    EXPECT_EQ((std::vector<uint8_t>{0, 1}), native->GetDataNeededColumns());
    native->UpdateParameterMetadata();
    EXPECT_EQ(std::vector<bool>{false}, fixture.m_script->m_refreshes);
    EXPECT_EQ(1u, fixture.m_script->m_metadataSeen);
    EXPECT_THROW(native->UpdateParameterMetadata(), SELogicErrorException);
    EXPECT_EQ(2, native->GetColumnCount());
    EXPECT_THROW(native->UpdateParameterMetadata(), SELogicErrorException);
    native->Validate();
}

TEST(NativeRelationTest, DeclaredColumnsStay)
{
    NativeFixture fixture({});
    AutoPtr<AENativeRelationalExpr> native = fixture.Make(Declared({"a", "b", "c"}));
    EXPECT_EQ(3, native->GetColumnCount());
    native->UpdateParameterMetadata();
    EXPECT_EQ(1u, fixture.m_script->m_refreshes.size());
    EXPECT_EQ(0u, fixture.m_script->m_describes);
    EXPECT_EQ("AENativeRelationalExpr: ", native->GetLogString().GetAsUTF8());
    EXPECT_EQ(fixture.m_script, native->GetNativeResultSet());
    EXPECT_EQ(1u, native->GetChildCount());
    EXPECT_EQ(native->GetParamList(), native->GetChild(0));
    EXPECT_THROW(native->GetChild(1), SEInvalidArgumentException);

    AutoPtr<AENativeRelationalExpr> copy = CloneNode(*native);
    Tavro::DSI::IColumn* sourceColumn = native->GetColumn(2);
    native.Attach(nullptr);
    EXPECT_EQ(fixture.m_script, copy->GetNativeResultSet());
    EXPECT_NE(sourceColumn, copy->GetColumn(2));
    EXPECT_EQ("c", NameOf(copy->GetColumn(2)));
    EXPECT_EQ(1u, copy->GetParamMetadata().size());
    EXPECT_EQ(copy.Get(), copy->GetParamList()->GetParent());

    Tavro::Support::AutoVector<Tavro::Support::SqlTypeMetadata> metadata;
    EXPECT_THROW(AENativeRelationalExpr(fixture.m_resultSet, AutoPtr<AEValueList>(), metadata, {}, Declared({"a"})),
                 SEInvalidArgumentException);
    NativeFixture failing({-1});
    EXPECT_THROW(failing.Make(Declared({})), SELogicErrorException);
}

// ---- driver tables and subqueries ----------------------------------------------

TEST(TableTest, NamesAndLogStrings)
{
    AutoPtr<AETable> full = MakeTable("tab", {"a"}, "sch", "cat");
    EXPECT_EQ("AETable: cat.sch.tab", full->GetLogString().GetAsUTF8());
    EXPECT_EQ("AETable: sch.tab", MakeTable("tab", {"a"}, "sch")->GetLogString().GetAsUTF8());
    EXPECT_EQ("AETable: tab", MakeTable("tab", {"a"})->GetLogString().GetAsUTF8());
    full->SetCorName(tavro_wstring("t"));
    AEQTableName name;
    full->GetQTableName(name);
    EXPECT_TRUE(name.m_catalogName.IsEmpty());
    EXPECT_TRUE(name.m_schemaName.IsEmpty());
    EXPECT_EQ("t", name.m_tableName.GetAsUTF8());
    EXPECT_EQ("AETable: t", full->GetLogString().GetAsUTF8());
    EXPECT_EQ(AE_NT_RX_TABLE, full->GetNodeType());
}

TEST(TableTest, EqualityIsTheDriverTablesNames)
{
    AutoPtr<AETable> t = MakeTable("t", {"a"}, "s", "c");
    AutoPtr<AETable> sameNames = MakeTable("t", {"a"}, "s", "c");
    EXPECT_NE(t->GetTable().Get(), sameNames->GetTable().Get());
    EXPECT_TRUE(t->IsEqual(sameNames.Get()));
    EXPECT_FALSE(t->IsEqual(MakeTable("T", {"a"}, "s", "c").Get()));
    EXPECT_FALSE(t->IsEqual(MakeTable("t", {"a"}, "S", "c").Get()));
    EXPECT_FALSE(t->IsEqual(MakeTable("t", {"a"}, "s", "C").Get()));
    AEDummyTable dummy;
    EXPECT_FALSE(t->IsEqual(&dummy));

    // INSERT INTO t SELECT ... FROM t AS x reads its own target.
    AutoPtr<AETable> aliased = MakeTable("t", {"a"}, "s", "c");
    aliased->SetCorName(tavro_wstring("x"));
    EXPECT_TRUE(t->IsEqual(aliased.Get()));
    // Two tables aliased alike are still two tables.
    AutoPtr<AETable> other = MakeTable("u", {"a"}, "s", "c");
    other->SetCorName(tavro_wstring("x"));
    EXPECT_FALSE(aliased->IsEqual(other.Get()));
}

TEST(TableTest, SetTableKeepsTheHolders)
{
    AETable table(TestResultSet::Named("t", {"a", "b"}));
    Tavro::DSI::IColumn* holder = table.GetColumn(1);
    const SharedPtr<DSIExtResultSet> replacement = TestResultSet::Named("r", {"p", "q"});
    table.SetTable(replacement);
    EXPECT_EQ(holder, table.GetColumn(1));
    EXPECT_EQ("q", NameOf(holder));
    EXPECT_EQ(replacement.Get(), table.GetTable().Get());

    EXPECT_THROW(table.SetTable(TestResultSet::Named("w", {"p"})), SEInvalidArgumentException);
    EXPECT_EQ(replacement.Get(), table.GetTable().Get());
    EXPECT_THROW(table.SetTable(SharedPtr<DSIExtResultSet>()), SEInvalidArgumentException);

    table.SetDataNeeded(1, true);
    EXPECT_EQ((std::vector<std::pair<uint16_t, bool>>{{1, true}}), Recorder(replacement).m_needed);

    AutoPtr<AETable> copy = CloneNode(table);
    EXPECT_EQ(table.GetTable().Get(), copy->GetTable().Get());
    EXPECT_NE(holder, copy->GetColumn(1));
    EXPECT_EQ("q", NameOf(copy->GetColumn(1)));

    EXPECT_THROW(AETable(SharedPtr<DSIExtResultSet>()), SEInvalidArgumentException);
    const SharedPtr<DSIExtResultSet> noColumns = TestResultSet::Named("n", {});
    Recorder(noColumns).m_hasColumns = false;
    EXPECT_THROW(AETable{noColumns}, AEInvalidAetException);
}

TEST(TableTest, DmlMarksAndUpdatedColumns)
{
    AutoPtr<AETable> table = MakeTable("t", {"a", "b"});
    EXPECT_THROW(table->SetUpdatedColumnIndexes({0}), SEInvalidArgumentException);
    table->SetIsDelete();
    EXPECT_TRUE(table->IsDelete());
    EXPECT_THROW(table->SetUpdatedColumnIndexes({0}), SEInvalidArgumentException);
    table->SetIsUpsert();
    EXPECT_TRUE(table->IsUpsert());
    EXPECT_FALSE(table->IsUpdate());
    table->SetUpdatedColumnIndexes({1, 0});
    table->SetUpdatedColumnIndexes(table->GetUpdatedColumnIndexes());
    EXPECT_EQ((std::set<uint16_t>{0, 1}), table->GetUpdatedColumnIndexes());
    AutoPtr<AETable> copy = CloneNode(*table);
    EXPECT_TRUE(copy->IsUpsert());
    EXPECT_EQ(table->GetUpdatedColumnIndexes(), copy->GetUpdatedColumnIndexes());
}

TEST(TableTest, ReplacingTableTakesSortAndCorrelationSpec)
{
    AutoPtr<AETable> replaced = MakeTable("t", {"a", "b"});
    replaced->SetCorName(tavro_wstring("x"));
    replaced->OverrideColumnNames(Names({"m", "n"}));
    SESortInfo sort;
    sort.m_sortCode = 7;
    sort.m_sortSpecs.push_back(SESortSpec(1, false));
    AETable table(TestResultSet::Named("d", {"p", "q"}), replaced.Get(), sort);
    EXPECT_EQ("x", table.GetCorName().GetAsUTF8());
    EXPECT_EQ("n", NameOf(table.GetColumn(1)));
    EXPECT_EQ(7, table.GetSortInfo().m_sortCode);
    EXPECT_EQ(sort.m_sortSpecs, table.GetSortInfo().m_sortSpecs);
    EXPECT_EQ(-1, MakeTable("t", {"a"})->GetSortInfo().m_sortCode);
}

TEST(SubQueryTest, ClauseFlagsNamesAndColumns)
{
    AESubQuery fromClause(Relation(MakeTable("t", {"a", "b"})), tavro_wstring("d"), false, true);
    EXPECT_TRUE(fromClause.IsInFromClause());
    EXPECT_FALSE(fromClause.IsInPivotClause());
    EXPECT_FALSE(fromClause.IsInUnpivotClause());
    EXPECT_EQ(2, fromClause.GetColumnCount());
    EXPECT_EQ(fromClause.GetOperand()->GetColumn(1), fromClause.GetColumn(1));
    EXPECT_EQ("AESubQuery: d", fromClause.GetLogString().GetAsUTF8());
    AEColumnInfo info;
    EXPECT_TRUE(fromClause.FindQColumn(Name("d", "b"), false, true, info));
    EXPECT_FALSE(fromClause.FindQColumn(Name("t", "b"), false, true, info));

    AESubQuery pivot(Relation(MakeTable("t", {"a"})), tavro_wstring(), true, AE_QS_PIVOT);
    EXPECT_TRUE(pivot.IsInPivotClause());
    EXPECT_FALSE(pivot.IsInFromClause());
    EXPECT_TRUE(pivot.IsCorrelated());
    EXPECT_EQ("AESubQuery: ", pivot.GetLogString().GetAsUTF8());
    AESubQuery predicate(Relation(MakeTable("t", {"a"})), tavro_wstring(), false, false);
    EXPECT_FALSE(predicate.IsInFromClause());
    EXPECT_THROW(AESubQuery(AutoPtr<AERelationalExpr>(), tavro_wstring(), false, false), SEInvalidArgumentException);
    AutoPtr<AESubQuery> copy = CloneNode(pivot);
    EXPECT_TRUE(copy->IsInPivotClause());
    EXPECT_TRUE(copy->IsCorrelated());
}

TEST(SubQueryTest, CorrelatedCachesOnlyTables)
{
    for (bool correlated : {true, false})
    {
        JoinFixture tables;
        AESubQuery subquery(AutoPtr<AERelationalExpr>(tables.Join().Detach()), tavro_wstring("q"), correlated,
                            true);
        subquery.EvaluateUseCaching();
        AERelationalExpr* join = subquery.GetOperand();
        EXPECT_EQ(!correlated, join->CanUseCache());
        EXPECT_TRUE(join->GetAsJoin()->GetLeftOperand()->CanUseCache());
        EXPECT_TRUE(join->GetAsJoin()->GetRightOperand()->CanUseCache());
        EXPECT_FALSE(subquery.CanUseCache());
    }
}

// ---- the registry of column references -------------------------------------------

TEST(ColumnRegistryTest, ColumnsFollowTheirTable)
{
    AutoPtr<AETable> first = MakeTable("t", {"a", "b"});
    AutoPtr<AETable> second = MakeTable("u", {"a", "b"});
    {
        SharedPtr<AEColumn> column(new AEColumn(first.Get(), 1));
        EXPECT_EQ(std::vector<AEColumn*>{column.Get()}, first->GetReferencedColumns());
        column->SetNamedRelationalExpr(second.Get());
        EXPECT_EQ(0u, first->GetReferencedColumnCount());
        EXPECT_EQ(std::vector<AEColumn*>{column.Get()}, second->GetReferencedColumns());
        EXPECT_EQ(second->GetColumn(1), column->GetColumn());
    }
    EXPECT_EQ(0u, second->GetReferencedColumnCount());

    SharedPtr<AEColumn> a(new AEColumn(first.Get(), 0));
    SharedPtr<AEColumn> b(new AEColumn(first.Get(), 1));
    TestETRelation materialized(Tavro::SQLEngine::ETNodeType(0), {});
    first->UpdateReferencedColumns(&materialized);
    EXPECT_EQ(&materialized, a->GetMaterializedRelationalExpr());
    EXPECT_EQ(&materialized, b->GetMaterializedRelationalExpr());
    first.Attach(nullptr);
    EXPECT_FALSE(a->HasNamedRelation());
    EXPECT_FALSE(b->HasNamedRelation());
    // Destroyed after their table, the columns do not reach back to it.
    a = SharedPtr<AEColumn>();
    b = SharedPtr<AEColumn>();
}

TEST(ColumnRegistryTest, ConditionReferencesGoBeforeTheOperands)
{
    JoinFixture tables;
    AutoPtr<AEJoin> join = tables.Join();
    AEColumnInfo info;
    ASSERT_TRUE(join->FindQColumn(Name("", "z"), false, true, info));
    // A column reference in the condition: it unregisters while its table
    // still exists.
    SharedPtr<AEColumn> column(new AEColumn(info.GetNamedRelationalExpr(), info.GetColumnNumberInNamedRelationalExpr()));
    EXPECT_EQ(1u, join->GetRightOperand()->GetReferencedColumnCount());
    column = SharedPtr<AEColumn>();
    EXPECT_EQ(0u, join->GetRightOperand()->GetReferencedColumnCount());
}

TEST(ColumnRegistryTest, StatementListsReferencedRelationsInWalkOrder)
{
    AutoPtr<AETable> left = MakeTable("a", {"x"});
    AETable* leftTable = left.Get();
    AutoPtr<AESubQuery> derived(new AESubQuery(Relation(std::move(left)), tavro_wstring("d"), false, true));
    AESubQuery* subquery = derived.Get();
    AutoPtr<AETable> right = MakeTable("b", {"y"});
    AETable* rightTable = right.Get();
    AEQuery query(AutoPtr<AEQueryOperation>(new AEJoin(AE_INNER_JOIN, AutoPtr<AERelationalExpr>(derived.Detach()),
                                                       Relation(std::move(right)), Condition())));
    SharedPtr<AEColumn> onRight(new AEColumn(rightTable, 0));
    SharedPtr<AEColumn> onDerived(new AEColumn(subquery, 0));
    EXPECT_EQ((std::vector<AENamedRelationalExpr*>{subquery, rightTable}), query.GetReferencedNamedRelations());
    SharedPtr<AEColumn> onLeft(new AEColumn(leftTable, 0));
    EXPECT_EQ((std::vector<AENamedRelationalExpr*>{subquery, leftTable, rightTable}),
              query.GetReferencedNamedRelations());
}

} // namespace
