// PIVOT and UNPIVOT over driver tables: the columns they pass through and
// the columns they generate, with the engine's pivot column generator (IN
// entries read by the real parser) and a recording one, the clashes they
// refuse, and their copies.
#include "../Parser/parser_testing.h"
#include "result_metadata_testing.h"
#include "table_relation_testing.h"

#include "DSI/DSIColumnMetadata.h"
#include "SQLEngine/AETree/Relational/AEPivot.h"
#include "SQLEngine/AETree/Relational/AEUnpivot.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AENull.h"
#include "SQLEngine/AETree/Value/AEUnaryValues.h"
#include "SQLEngine/DSIExtPivotColumnGenerator.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSParser.h"
#include "SQLEngine/Parser/PSRootParseNode.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <string>
#include <vector>

using namespace AETreeTesting;

namespace {

using Tavro::DSI::IColumn;

// GetName fills an out parameter, so this turns it into a UTF-8 value that expectations can
// compare with plain string literals.
std::string NameOf(IColumn* in_column)
{
    tavro_wstring name;
    in_column->GetName(name);
    return name.GetAsUTF8();
}

// Reads the columns through GetColumnCount and GetColumn, so the result also fixes their order:
// position i in the vector is column number i of the relation.
std::vector<std::string> ColumnNames(const AERelationalExpr& in_relation)
{
    std::vector<std::string> names;
    for (uint16_t i = 0; i < in_relation.GetColumnCount(); ++i)
    {
        names.push_back(NameOf(in_relation.GetColumn(i)));
    }
    return names;
}

// The engine's generator, recording what it is asked: the aggregate alias
// and the number of values of each entry.
class RecordingGenerator : public DSIExtPivotColumnGenerator
{
public:
    // The call is recorded before it is passed on, so a request is counted even when the engine's
    // generator raises. The returned name is the engine's own, which is why expected column names
    // stay those of the default generator.
    tavro_wstring GenerateColumnName(const tavro_wstring& in_aggregateName, const AEPivotColumn& in_pivotColumn,
                                     std::vector<PSParseNode*>& in_valueNodes) override
    {
        m_calls.push_back(in_aggregateName.GetAsUTF8() + "/" + std::to_string(in_valueNodes.size()));
        return DSIExtPivotColumnGenerator::GenerateColumnName(in_aggregateName, in_pivotColumn, in_valueNodes);
    }
    // One string per request, in request order: alias s with a one-value entry gives "s/1".
    // Nothing clears it, so a test building several pivots sees their requests added up.
    std::vector<std::string> m_calls;
};

// One aggregate over column x of the operand, with its alias (none when
// empty).
struct AggregateSpec
{
    // The operand column is not part of the spec: Aggregates always applies the function to column
    // 2, x.
    SEAggrFunctionID m_function;
    std::string m_alias;
};

// Builds the pieces of a pivot of t(k, c, x) as the tree builder does: the
// IN entries parsed from the text of an IN list.
class PivotTest : public ::testing::Test
{
protected:
    // Also called directly by a test that builds several pivots, because Operand gives the table
    // away. It must set both members together, since Column reads m_operand and Operand reads
    // m_table.
    void SetUp() override
    {
        m_table = MakeTable("t", {"k", "c", "x"});
        m_operand = m_table.Get();
    }

    // Only the IN entries come from parsed text. The SUM(x) in the statement is a fixed
    // placeholder for the grammar, and the real aggregates and FOR columns are built from the
    // arguments as nodes over m_operand. The call uses up the fixture's table.
    AutoPtr<AEPivot> MakePivot(const std::vector<AggregateSpec>& in_aggregates, const std::vector<uint16_t>& in_for,
                               const std::string& in_entries, const std::string& in_corName = "p")
    {
        // The grammar wants as many FOR columns as each entry has values.
        std::string forColumns;
        for (const uint16_t column : in_for)
        {
            // Indexes the literal by operand column number, so {1, 0} becomes "c, k". Valid
            // numbers are 0 to 2; a wider operand does not extend this string.
            forColumns += std::string(forColumns.empty() ? "" : ", ") + "kcx"[column];
        }
        // The tree is kept in the fixture because the entries collected below are raw pointers
        // into it. Another call replaces the tree and ends the life of the earlier nodes.
        m_tree = GeneratorParse("SELECT k FROM t PIVOT (SUM(x) FOR (" + forColumns + ") IN (" + in_entries + "))");
        // The fixed child positions depend on the shape of this one statement. Child 2 of the
        // pivot node holds the IN entries, and child 1 of an entry is its alias, a PS_DT_NULL node
        // when no AS was written.
        PSParseNode* pivot = m_tree->GetRootNode()->GetChild(3)->GetChild(0);
        AutoPtr<AEPivotColumnList> pivotColumns(new AEPivotColumnList());
        std::vector<PSParseNode*> entries;
        for (PSNodeIterator it = pivot->GetChild(2)->GetChildren(); it.HasMore();)
        {
            PSParseNode* entry = it.GetNext();
            PSParseNode* alias = entry->GetChild(1);
            // The value list is left empty because the names are generated from the parse nodes,
            // not from value expressions. A missing alias is passed as an empty string.
            pivotColumns->AddNode(SharedPtr<AEPivotColumn>(
                new AEPivotColumn(SharedPtr<AEValueList>(new AEValueList()),
                                  (PS_DT_NULL == alias->GetDataType()) ? tavro_wstring(L"") : alias->ToString())));
            // Pushed in step with pivotColumns, so index i in both lists stands for the same IN
            // entry.
            entries.push_back(entry);
        }
        // C++ does not fix the order in which these arguments are evaluated. Operand may empty
        // m_table before Columns or Aggregates runs, which does no harm because they reach the
        // table through m_operand.
        return AutoPtr<AEPivot>(new AEPivot(m_generator, Operand(), Aggregates(in_aggregates), Columns(in_for),
                                            std::move(pivotColumns), entries, tavro_wstring(in_corName)));
    }

    // An alias is modelled as an AERename around the function, so list children differ in shape: a
    // bare AEAggrFunction without an alias, a rename whose child is the function with one.
    AutoPtr<AEValueList> Aggregates(const std::vector<AggregateSpec>& in_aggregates)
    {
        AutoPtr<AEValueList> list(new AEValueList());
        for (const AggregateSpec& spec : in_aggregates)
        {
            SharedPtr<AEValueExpr> aggregate(
                new AEAggrFunction(spec.m_function, SE_SET_QUANTIFIER_ALL, Column(2), nullptr));
            if (!spec.m_alias.empty())
            {
                aggregate = SharedPtr<AEValueExpr>(new AERename(aggregate, tavro_wstring(spec.m_alias)));
            }
            list->AddNode(aggregate);
        }
        return list;
    }

    AutoPtr<AEValueList> Columns(const std::vector<uint16_t>& in_columns)
    {
        AutoPtr<AEValueList> list(new AEValueList());
        for (const uint16_t column : in_columns)
        {
            list->AddNode(Column(column));
        }
        return list;
    }

    // Makes a new reference node per call, bound to the raw m_operand. The table therefore has to
    // outlive the reference, first in m_table and later inside the pivot that took it over.
    SharedPtr<AEValueExpr> Column(uint16_t in_column) { return SharedPtr<AEValueExpr>(new AEColumn(m_operand, in_column)); }

    // The operand, once: a second pivot needs a new fixture.
    AutoPtr<AERelationalExpr> Operand() { return AutoPtr<AERelationalExpr>(m_table.Detach()); }

    static AutoPtr<PSRootParseNode> GeneratorParse(const std::string& in_sql)
    {
        ParserTesting::LimitConnection connection;
        return PSParser::Parse(&connection, ParserTesting::Utf8(in_sql), false);
    }

    // Passed to the pivots by reference and shared by those of one test. Tests that care about new
    // requests compare the size of its list before and after a step.
    RecordingGenerator m_generator;
    // Owns the operand until Operand detaches it, and is null from then on.
    AutoPtr<AETable> m_table;
    // Does not own. It keeps pointing at the table after the pivot has taken it, and dangles once
    // that pivot is gone.
    AETable* m_operand = nullptr;
    AutoPtr<PSRootParseNode> m_tree;
};

// A case fills either m_columns or m_error. An empty m_error is what marks the pivot as expected
// to succeed.
struct PivotCase
{
    std::vector<AggregateSpec> m_aggregates;
    // Operand column numbers: 0 is k, 1 is c and 2 is x.
    std::vector<uint16_t> m_for;
    std::string m_entries;
    std::string m_corName;
    // The columns, or the error's key and parameters.
    std::vector<std::string> m_columns;
    std::vector<std::string> m_error;
};

// Grouping columns come first, then the generated ones with the aggregates as the outer loop: s
// and m over 'a', 'b' give a_s, b_s, a_m, b_m. A name is the entry's alias or its values joined by
// underscores, followed by the aggregate's alias if there is one.
TEST_F(PivotTest, ColumnsFromTheDefaultGenerator)
{
    const AggregateSpec sum{SE_FUNCT_SUM, ""};
    const AggregateSpec sumS{SE_FUNCT_SUM, "s"};
    const AggregateSpec maxM{SE_FUNCT_MAX, "m"};
    const AggregateSpec max{SE_FUNCT_MAX, ""};
    const std::vector<PivotCase> cases = {
        {{sum}, {1}, "'a', 'b'", "p", {"k", "a", "b"}, {}},
        {{sumS}, {1}, "'a', 'b'", "p", {"k", "a_s", "b_s"}, {}},
        {{sum}, {1}, "'a' AS one, 'b' AS two", "p", {"k", "one", "two"}, {}},
        // Every operand column is used: no grouping column is left.
        {{sum}, {1, 0}, "('a', 1)", "p", {"a_1"}, {}},
        {{sumS, maxM}, {1}, "'a', 'b'", "p", {"k", "a_s", "b_s", "a_m", "b_m"}, {}},
        {{sum, max}, {1}, "'a', 'b'", "p", {}, {"AggrFunctionAliasInPivot"}},
        {{sum}, {1}, "'a', 'a'", "p", {}, {"DuplicatedColumnName", "a", "p"}},
        {{sumS, {SE_FUNCT_MAX, "s"}}, {1}, "'a'", "p", {}, {"DuplicatedColumnName", "a_s", "p"}},
        // Among generated names case counts; against the operand's it does not.
        {{sum}, {1}, "'a', 'A'", "p", {"k", "a", "A"}, {}},
        {{sum}, {1}, "'K'", "p", {}, {"DuplicatedColumnName", "K", "p"}},
        {{sum}, {1}, "'K'", "", {}, {"DuplicatedColumnName", "K", "PIVOT Clause"}},
    };
    for (const PivotCase& c : cases)
    {
        // The previous case moved the table into its pivot, so each case needs a fresh one. In the
        // first pass this just replaces the table gtest's own SetUp made.
        SetUp();
        SCOPED_TRACE(c.m_entries + " as " + c.m_corName);
        if (!c.m_error.empty())
        {
            // The error is the message key followed by its parameters. For a duplicate these are
            // the name and the pivot's correlation name, or "PIVOT Clause" when that is empty.
            EXPECT_EQ(c.m_error, RaisedSqlError([&] { MakePivot(c.m_aggregates, c.m_for, c.m_entries, c.m_corName); }));
            continue;
        }
        AutoPtr<AEPivot> pivot = MakePivot(c.m_aggregates, c.m_for, c.m_entries, c.m_corName);
        EXPECT_EQ(c.m_columns, ColumnNames(*pivot));
    }
}

TEST_F(PivotTest, GroupingAndGeneratedColumns)
{
    AutoPtr<AEPivot> pivot = MakePivot({{SE_FUNCT_SUM, "s"}, {SE_FUNCT_MAX, "m"}}, {1}, "'a', 'b' AS two");
    // One request per pair of aggregate and entry, with both entries asked for s before m. The
    // count stays 1 for 'b' AS two, since the alias is not one of the entry's values.
    EXPECT_EQ((std::vector<std::string>{"s/1", "s/1", "m/1", "m/1"}), m_generator.m_calls);
    // Column c is used by FOR and x by the aggregates, which leaves k to group by.
    ASSERT_EQ(1u, pivot->GetGroupByColumns().GetColumnCount());
    // Pointer equality is meant here: the grouping column is the operand's own object, not a copy,
    // and the pivot exposes that same object as its column 0.
    EXPECT_EQ(pivot->GetOperand()->GetColumn(0), pivot->GetGroupByColumns().GetColumn(0));
    EXPECT_EQ(pivot->GetOperand()->GetColumn(0), pivot->GetColumn(0));
    // Two aggregates times two entries. With k at 0, columns 1 and 2 belong to SUM and 3 and 4 to
    // MAX, so column 3 is the first MAX measure.
    ASSERT_EQ(4u, pivot->GetPivotMeasureColumns().GetColumnCount());
    // A rename of a copy of the aggregate, without its alias.
    AEValueExpr* measure = static_cast<AEValueExpr*>(pivot->GetColumn(3));
    EXPECT_EQ(AE_NT_VX_RENAME, measure->GetNodeType());
    // The source aggregate is itself a rename to m. Finding the function directly under the
    // measure's rename shows that the alias was stripped rather than nested.
    AEValueExpr* aggregate = static_cast<AERename*>(measure)->GetOperand();
    EXPECT_EQ(AE_NT_VX_AGGR_FN, aggregate->GetNodeType());
    EXPECT_EQ(SE_FUNCT_MAX, aggregate->GetAsAggrFunction()->GetFunctionID());
    EXPECT_NE(pivot->GetAggregateList()->GetChild(1), measure);

    EXPECT_EQ(AE_NT_RX_PIVOT, pivot->GetNodeType());
    EXPECT_EQ("AEPivot: p", pivot->GetLogString().GetAsUTF8());
    EXPECT_EQ(pivot.Get(), pivot->GetAsPivot());
    EXPECT_TRUE(pivot->IsNamed());
    EXPECT_FALSE(pivot->IsUnaryRelationalExpr());
    // Child order is operand, aggregates, FOR columns, pivot columns. Index 4 is one past the end
    // and has to throw rather than return null.
    ASSERT_EQ(4u, pivot->GetChildCount());
    EXPECT_EQ(pivot->GetAggregateList(), pivot->GetChild(1));
    EXPECT_EQ(pivot->GetForColumnList(), pivot->GetChild(2));
    EXPECT_EQ(pivot->GetPivotColumnList(), pivot->GetChild(3));
    EXPECT_THROW(pivot->GetChild(4), SEInvalidArgumentException);
    std::vector<AENode*> dependencies;
    pivot->GetDirectDependencies(dependencies);
    EXPECT_EQ((std::vector<AENode*>{pivot->GetChild(0), pivot->GetChild(1), pivot->GetChild(2), pivot->GetChild(3)}),
              dependencies);
    tavro_wstring name;
    pivot->GetTableName(name);
    EXPECT_EQ("p", name.GetAsUTF8());
    // The string still holds "p" from the previous call, so the check below proves that
    // GetSchemaName empties its argument.
    pivot->GetSchemaName(name);
    EXPECT_TRUE(name.IsEmpty());
}

TEST_F(PivotTest, AGeneratedNameMatchingTwoOperandColumnsIsAmbiguous)
{
    m_table = MakeTable("t", {"k", "c", "x", "K"});
    // Assigning m_table frees the table SetUp made, so m_operand has to be moved before Column is
    // used.
    m_operand = m_table.Get();
    // The entry 'k' matches k and K because the comparison with operand columns ignores case. With
    // two matches the lookup itself fails, so the error is the ambiguity and not
    // DuplicatedColumnName.
    EXPECT_EQ((std::vector<std::string>{"NonUniqueColRef", "K"}),
              RaisedSqlError([&] { MakePivot({{SE_FUNCT_SUM, ""}}, {1}, "'k'"); }));
}

TEST_F(PivotTest, ACopyKeepsTheNamesWithoutAskingAgain)
{
    AutoPtr<AEPivot> pivot = MakePivot({{SE_FUNCT_SUM, "s"}}, {1}, "'a', 'b'");
    // Taken after construction, which already asked for two names, so equality later means that
    // cloning asked for none.
    const size_t calls = m_generator.m_calls.size();
    AutoPtr<AEPivot> copy = CloneNode(*pivot);
    EXPECT_EQ(calls, m_generator.m_calls.size());
    EXPECT_EQ("AEPivot: p", copy->GetLogString().GetAsUTF8());
    EXPECT_EQ(ColumnNames(*pivot), ColumnNames(*copy));
    EXPECT_NE(pivot->GetColumn(1), copy->GetColumn(1));
    // The copy groups by its own operand's column, although its references
    // still point at the source's until they are re-pointed.
    EXPECT_EQ(copy->GetOperand()->GetColumn(0), copy->GetColumn(0));
    // The cloned list must name the copy as its parent; a parent left at the source would tie the
    // two trees together.
    EXPECT_EQ(copy.Get(), copy->GetAggregateList()->GetParent());
    AEColumnInfo info;
    AEQColumnName qualified;
    qualified.m_tableName = tavro_wstring("p");
    qualified.m_columnName = tavro_wstring("b_s");
    // Looks up p.b_s in the copy. Its columns are k, a_s and b_s, so the number found is 2, and
    // the relation reported must be the copy and not the source.
    EXPECT_TRUE(copy->FindQColumn(qualified, false, true, info));
    EXPECT_EQ(copy.Get(), info.GetNamedRelationalExpr());
    EXPECT_EQ(2u, info.GetColumnNumberInNamedRelationalExpr());
}

TEST_F(PivotTest, ANewOperandKeepsTheGeneratedNames)
{
    AutoPtr<AEPivot> pivot = MakePivot({{SE_FUNCT_SUM, ""}}, {1}, "'a', 'b'");
    const size_t calls = m_generator.m_calls.size();
    AutoPtr<AETable> replacement = MakeTable("t2", {"k", "c", "x"});
    // The old operand is held in a local so that the column references bound to it stay valid
    // while they are moved.
    AutoPtr<AERelationalExpr> old = pivot->TakeOperand();
    // As a rewrite does, the references move to the new operand.
    for (AEValueList* list : {pivot->GetAggregateList(), pivot->GetForColumnList()})
    {
        for (size_t i = 0; i < list->GetChildCount(); ++i)
        {
            AENode* node = list->GetChild(i);
            // A FOR entry is the column itself, while an aggregate has it as child 0. This works
            // because the pivot was built without an alias; under a rename, child 0 would be the
            // function instead.
            AEColumn* column = (AE_NT_VX_COLUMN == node->GetNodeType()) ? node->GetAsValueExpr()->GetAsColumn()
                                                                         : static_cast<AEValueExpr*>(node->GetChild(0))->GetAsColumn();
            column->SetNamedRelationalExpr(replacement.Get());
        }
    }
    // The raw pointer is saved first because Detach on the next line empties replacement.
    AETable* next = replacement.Get();
    pivot->SetOperand(AutoPtr<AERelationalExpr>(replacement.Detach()));
    // Drops the old table before the checks, so the names and columns read below cannot come from
    // it.
    old.Attach(nullptr);
    EXPECT_EQ(calls, m_generator.m_calls.size());
    EXPECT_EQ((std::vector<std::string>{"k", "a", "b"}), ColumnNames(*pivot));
    // The grouping column must be resolved again on the new operand, not kept from the old one.
    EXPECT_EQ(next->GetColumn(0), pivot->GetColumn(0));
}

// A query over a PIVOT cannot be cloned: clone validation has no handling for
// it.
TEST_F(PivotTest, AQueryOverAPivotRefusesItsClone)
{
    // The query takes a different smart pointer type, so ownership is passed through Detach.
    AEQuery query(AutoPtr<AEQueryOperation>(MakePivot({{SE_FUNCT_SUM, "s"}}, {1}, "'a'").Detach()));
    EXPECT_EQ("DefaultVisit", RaisedParameters<SEInvalidOperationException>([&] { query.Clone(); }).at(0));
}

// 65,537 does not fit the uint16_t used for column numbers and would wrap to 1, so the total has
// to be checked in a wider type.
TEST_F(PivotTest, APivotWiderThanAColumnCountIsRefusedBeforeNaming)
{
    // Two aggregates over 32,768 entries and the grouping column k: 65,537.
    m_tree = GeneratorParse("SELECT k FROM t PIVOT (SUM(x) FOR c IN ('a'))");
    // One parsed entry is enough, as the same node is repeated for every position. Its repeated
    // name 'a' would be a duplicate if naming ran, so getting the width error also shows which
    // check comes first.
    PSParseNode* entry = m_tree->GetRootNode()->GetChild(3)->GetChild(0)->GetChild(2)->GetChild(0);
    AutoPtr<AEPivotColumnList> pivotColumns(new AEPivotColumnList());
    const size_t entryCount = 32768;
    for (size_t i = 0; i < entryCount; ++i)
    {
        pivotColumns->AddNode(
            SharedPtr<AEPivotColumn>(new AEPivotColumn(SharedPtr<AEValueList>(new AEValueList()), tavro_wstring(L""))));
    }
    const std::vector<PSParseNode*> entries(entryCount, entry);
    EXPECT_EQ((std::vector<std::string>{"MaxColumnsInSelectExceeded", "65535"}), RaisedSqlError([&] {
                  AEPivot(m_generator, Operand(), Aggregates({{SE_FUNCT_SUM, "s"}, {SE_FUNCT_MAX, "m"}}), Columns({1}),
                          std::move(pivotColumns), entries, tavro_wstring("p"));
              }));
    EXPECT_TRUE(m_generator.m_calls.empty());
}

// ---- UNPIVOT ----------------------------------------------------------------

AutoPtr<AETable> TypedTable(const std::vector<TestColumnSpec>& in_columns)
{
    // Unlike MakeTable as used above, which is given names alone, this takes full column specs, so
    // a test can choose the SQL type of a column.
    return AutoPtr<AETable>(new AETable(SharedPtr<Tavro::SQLEngine::DSIExtResultSet>(new TestResultSet("t", in_columns))));
}

// The order of calls matters: Over sets the table, Group then refers to it, and Make takes it
// away. A second unpivot in the same test has to start with Over again.
class UnpivotTest : public ::testing::Test
{
protected:
    SharedPtr<AEValueExpr> Column(uint16_t in_column) { return SharedPtr<AEValueExpr>(new AEColumn(m_operand, in_column)); }

    // With no names the group gets a null name list, not an empty one. That is how a group without
    // literals is told apart from one that has them.
    SharedPtr<AEUnpivotGroupDefinition> Group(const std::vector<uint16_t>& in_columns,
                                              const std::vector<SharedPtr<AEValueExpr>>& in_names = {})
    {
        AutoPtr<AEValueList> columns(new AEValueList());
        for (const uint16_t column : in_columns)
        {
            columns->AddNode(Column(column));
        }
        AutoPtr<AEValueList> names;
        if (!in_names.empty())
        {
            names.Attach(new AEValueList());
            for (const SharedPtr<AEValueExpr>& name : in_names)
            {
                names->AddNode(name);
            }
        }
        return SharedPtr<AEUnpivotGroupDefinition>(new AEUnpivotGroupDefinition(std::move(columns), std::move(names)));
    }

    // The groups passed in already hold references to m_operand, and that table is moved into the
    // unpivot here. The correlation name is always u.
    AutoPtr<AEUnpivot> Make(const std::vector<std::string>& in_measures, const std::vector<std::string>& in_names,
                            const std::vector<SharedPtr<AEUnpivotGroupDefinition>>& in_groups,
                            bool in_includeNulls = false)
    {
        AutoPtr<AEUnpivotGroupDefinitionList> groups(new AEUnpivotGroupDefinitionList());
        for (const SharedPtr<AEUnpivotGroupDefinition>& group : in_groups)
        {
            groups->AddNode(group);
        }
        std::vector<tavro_wstring> measures;
        for (const std::string& name : in_measures)
        {
            measures.push_back(tavro_wstring(name));
        }
        std::vector<tavro_wstring> names;
        for (const std::string& name : in_names)
        {
            names.push_back(tavro_wstring(name));
        }
        return AutoPtr<AEUnpivot>(new AEUnpivot(AutoPtr<AERelationalExpr>(m_table.Detach()), measures, names,
                                                std::move(groups), m_handler, in_includeNulls, tavro_wstring("u")));
    }

    void Over(const std::vector<TestColumnSpec>& in_columns)
    {
        m_table = TypedTable(in_columns);
        m_operand = m_table.Get();
    }

    // The text is SQL source with its quotes, which do not count towards the length: "'abc'" has
    // length 3.
    static SharedPtr<AEValueExpr> Text(const char* in_text)
    {
        return SharedPtr<AEValueExpr>(new AELiteral(PS_LT_CHAR_STR, tavro_wstring(in_text), false, true));
    }

    // Records the coercions asked of it, so a test can check both which unions were made and that
    // none were.
    ScriptedCoercionHandler m_handler;
    AutoPtr<AETable> m_table;
    AETable* m_operand = nullptr;
};

TEST_F(UnpivotTest, OneMeasureNamedByItsColumns)
{
    Over({{"id"}, {"a"}, {"b"}});
    AutoPtr<AEUnpivot> unpivot = Make({"v"}, {"k"}, {Group({1}), Group({2})});
    // Passed-through columns come first, then the measures, then the name columns.
    EXPECT_EQ((std::vector<std::string>{"id", "v", "k"}), ColumnNames(*unpivot));
    EXPECT_EQ((std::vector<uint16_t>{0}), unpivot->GetUnreferencedColumnIndexes());
    // The passed-through column is a copy of the operand's.
    EXPECT_NE(unpivot->GetOperand()->GetColumn(0), unpivot->GetColumn(0));
    EXPECT_EQ(SQL_INTEGER, unpivot->GetColumn(1)->GetMetadata()->GetSqlType());
    IColumn* name = unpivot->GetColumn(2);
    EXPECT_EQ(SQL_WVARCHAR, name->GetMetadata()->GetSqlType());
    // Without literals the values of k are the column names "a" and "b", so the longest is one
    // character and the type is a wide string.
    EXPECT_EQ(1u, name->GetMetadata()->GetLengthOrIntervalPrecision());
    EXPECT_EQ(1u, name->GetColumnMetadata()->m_charOrBinaryLength);
    // The generated columns 1 and 2 belong to the unpivot and carry its correlation name.
    for (uint16_t i = 1; i < 3; ++i)
    {
        EXPECT_EQ("u", unpivot->GetColumn(i)->GetColumnMetadata()->m_tableName.GetAsUTF8());
        EXPECT_FALSE(unpivot->GetColumn(i)->GetColumnMetadata()->m_unnamed);
    }
    EXPECT_EQ("AEUnpivot: Alias=\"u\" MeasureCols={\"v\"} UnpivotCols={\"k\"}", unpivot->GetLogString().GetAsUTF8());
    EXPECT_EQ(AE_NT_RX_UNPIVOT, unpivot->GetNodeType());
    EXPECT_EQ(unpivot.Get(), unpivot->GetAsUnpivot());
    ASSERT_EQ(2u, unpivot->GetChildCount());
    EXPECT_EQ(unpivot->GetGroupDefinitionList(), unpivot->GetChild(1));
    EXPECT_THROW(unpivot->GetChild(2), SEInvalidArgumentException);
    EXPECT_FALSE(unpivot->IsIncludeNulls());
    // One pair of calls for each of the two generated columns, v and k, since two groups give each
    // a single union.
    EXPECT_EQ((std::vector<std::string>{"Union", "UnionColumnMetadata", "Union", "UnionColumnMetadata"}),
              m_handler.GetCalls());
}

TEST_F(UnpivotTest, AQueryOverAnUnpivotRefusesItsClone)
{
    Over({{"k"}, {"a"}, {"b"}});
    AEQuery query(AutoPtr<AEQueryOperation>(Make({"v"}, {"k"}, {Group({1}), Group({2})}).Detach()));
    EXPECT_EQ("DefaultVisit", RaisedParameters<SEInvalidOperationException>([&] { query.Clone(); }).at(0));
}

TEST_F(UnpivotTest, AGroupWithoutLiteralsIsAsLongAsItsColumnNames)
{
    Over({{"a"}, {"bb"}, {"ccc"}, {"dddd"}});
    AutoPtr<AEUnpivot> unpivot = Make({"mx", "my"}, {"k"}, {Group({0, 1}), Group({2, 3})}, true);
    // The four operand columns are all used by the groups, so nothing is passed through.
    EXPECT_EQ((std::vector<std::string>{"mx", "my", "k"}), ColumnNames(*unpivot));
    // "a" and "bb" with a separator, "ccc" and "dddd" with one.
    EXPECT_EQ(8u, unpivot->GetColumn(2)->GetMetadata()->GetLengthOrIntervalPrecision());
    EXPECT_TRUE(unpivot->IsIncludeNulls());
    EXPECT_EQ("AEUnpivot: Alias=\"u\" MeasureCols={\"mx\",\"my\"} UnpivotCols={\"k\"}",
              unpivot->GetLogString().GetAsUTF8());
}

TEST_F(UnpivotTest, MeasuresTakeTheUnionOfTheirGroupsColumns)
{
    Over({{"id"}, {"a", SQL_INTEGER}, {"b", SQL_SMALLINT}, {"c", SQL_BIGINT}, {"d", SQL_DOUBLE}, {"e"}});
    SharedPtr<AEValueExpr> x = Text("'x'");
    // Measures are matched by position across groups: mx unites a and c, INTEGER with BIGINT, and
    // my unites b and d, SMALLINT with DOUBLE.
    AutoPtr<AEUnpivot> unpivot =
        Make({"mx", "my"}, {"k"}, {Group({1, 2}, {x}), Group({3, 4}, {Text("'yy'")})});
    EXPECT_EQ((std::vector<std::string>{"id", "e", "mx", "my", "k"}), ColumnNames(*unpivot));
    // These are operand positions, not output positions: e is number 5 in the operand but column 1
    // here, ahead of the measures.
    EXPECT_EQ((std::vector<uint16_t>{0, 5}), unpivot->GetUnreferencedColumnIndexes());
    EXPECT_EQ(SQL_BIGINT, unpivot->GetColumn(2)->GetMetadata()->GetSqlType());
    EXPECT_EQ(SQL_DOUBLE, unpivot->GetColumn(3)->GetMetadata()->GetSqlType());
    // CHAR(1) and CHAR(2) make a VARCHAR(2).
    IColumn* name = unpivot->GetColumn(4);
    // The literal keeps its own CHAR type; the wider type belongs to the name column alone.
    EXPECT_EQ(SQL_CHAR, x->GetMetadata()->GetSqlType());
    EXPECT_EQ(SQL_VARCHAR, name->GetMetadata()->GetSqlType());
    EXPECT_EQ(2u, name->GetColumnMetadata()->m_charOrBinaryLength);

    // The copy must rebuild its generated columns with the same types and names, as separate
    // objects, and own its group list.
    AutoPtr<AEUnpivot> copy = CloneNode(*unpivot);
    EXPECT_EQ(ColumnNames(*unpivot), ColumnNames(*copy));
    EXPECT_EQ(unpivot->GetLogString(), copy->GetLogString());
    EXPECT_NE(unpivot->GetColumn(4), copy->GetColumn(4));
    EXPECT_EQ(SQL_DOUBLE, copy->GetColumn(3)->GetMetadata()->GetSqlType());
    EXPECT_EQ(unpivot->GetUnreferencedColumnIndexes(), copy->GetUnreferencedColumnIndexes());
    EXPECT_EQ(copy.Get(), copy->GetGroupDefinitionList()->GetParent());
}

TEST_F(UnpivotTest, NullNamesGiveNoCandidateUnlessAllAreNull)
{
    Over({{"a"}, {"b"}, {"cc", SQL_VARCHAR}});
    SharedPtr<AEValueExpr> null(new AENull());
    AutoPtr<AEUnpivot> allNull = Make({"v"}, {"k"}, {Group({0}, {null}), Group({1}, {SharedPtr<AEValueExpr>(new AENull())})});
    EXPECT_EQ((std::vector<std::string>{"cc", "v", "k"}), ColumnNames(*allNull));
    // With no candidate left the column takes the type of a null value.
    EXPECT_EQ(null->GetMetadata()->GetSqlType(), allNull->GetColumn(2)->GetMetadata()->GetSqlType());

    Over({{"a"}, {"b"}, {"cc", SQL_VARCHAR}});
    AutoPtr<AEUnpivot> mixed = Make({"v"}, {"k"}, {Group({0}, {SharedPtr<AEValueExpr>(new AENull())}), Group({1}, {Text("'abc'")})});
    // The null group adds no candidate, so the one literal decides alone. The type stays that of
    // 'abc' itself instead of turning into the VARCHAR that two literals of different lengths
    // give.
    EXPECT_EQ(Text("'abc'")->GetMetadata()->GetSqlType(), mixed->GetColumn(2)->GetMetadata()->GetSqlType());
    EXPECT_EQ(3u, mixed->GetColumn(2)->GetColumnMetadata()->m_charOrBinaryLength);
}

TEST_F(UnpivotTest, AnUnpivotWiderThanAColumnCountIsRefused)
{
    // 65,534 columns passed through, the measure and the name: 65,536.
    std::vector<TestColumnSpec> columns(65535);
    for (size_t i = 0; i < columns.size(); ++i)
    {
        // Distinct names keep a name clash from being a possible cause of the error.
        columns[i].m_name = "c" + std::to_string(i);
    }
    Over(columns);
    EXPECT_EQ((std::vector<std::string>{"MaxColumnsInSelectExceeded", "65535"}),
              RaisedSqlError([&] { Make({"v"}, {"k"}, {Group({0})}); }));
    // The width is checked before any type is united, so the handler has not been asked for
    // anything.
    EXPECT_TRUE(m_handler.GetCalls().empty());
}

} // namespace
