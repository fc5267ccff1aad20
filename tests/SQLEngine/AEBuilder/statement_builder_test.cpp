// Whole statements through the tree builder's entry: the statement kinds
// dispatched or refused, queries with ORDER BY, TOP and LIMIT, set
// operations, VALUES statements and their generated names, statement nodes
// of shapes the parser does not give, copied query scopes and VALUES lists
// as long as the depth limit allows.
#include "../../common/ThreadStackTesting.h"
#include "statement_builder_testing.h"

#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEBuilder/Relational/AERelationalExprBuilder.h"
#include "SQLEngine/AEBuilder/Relational/AETableConstructorListBuilder.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/Parser/PSNullParseNode.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>
#include <string>
#include <vector>

using namespace StatementBuilderTesting;

namespace {

// One statement and the outcome expected of it, kept as separate lines that Lines puts together
// for the comparison.
struct Case
{
    std::string m_sql;
    // Either the printed tree, one node to a line and indented by four spaces a level, or a single
    // line of the form "error: Key|parameter|parameter".
    std::vector<std::string> m_text;
};

class StatementBuilderTest : public StatementBuildTest
{
protected:
    // EXPECT_EQ rather than ASSERT_EQ lets the remaining cases run after a mismatch, and the
    // statement is streamed so that the failing case can be told from its neighbours.
    void ExpectAll(const std::vector<Case>& in_cases)
    {
        for (const Case& testCase : in_cases)
        {
            EXPECT_EQ(Lines(testCase.m_text), Outcome(testCase.m_sql)) << testCase.m_sql;
        }
    }

    // Whether the first column reference of the statement's tree was
    // resolved in the topmost scope, and whether that of its last one was.
    std::vector<bool> ColumnScopesTopMost(const std::string& in_sql)
    {
        // The statement owns the tree that the walker goes through by raw pointer, so it has to
        // live until the loop is done. The result gets one entry for each column node in walk
        // order, which means a comparison also fixes how many column references the tree holds.
        AutoPtr<AEStatement> statement = Statement(in_sql);
        std::vector<bool> topMost;
        for (AETreeWalker walker(statement.Get()); walker.HasMore();)
        {
            AENode* node = walker.GetNext();
            if (AE_NT_VX_COLUMN == node->GetNodeType())
            {
                topMost.push_back(node->GetAsValueExpr()->GetAsColumn()->GetQueryScopeResolved()->IsTopMost());
            }
        }
        return topMost;
    }
};

// The name comes from the same utility singleton the library offers, so the expected messages need
// not spell out how a SQL type is written.
std::string TypeName(int16_t in_type)
{
    return Tavro::Support::SingletonWrapperT<Tavro::Support::SqlDataTypeUtilities>::GetInstance()
        ->GetStringForSqlType(in_type)
        .GetAsUTF8();
}

TEST_F(StatementBuilderTest, QueriesWithOrderByTopAndLimit)
{
    // In a sort line, "shows" counts the leading columns that the query returns and "keys" gives
    // zero-based positions in the value list below. ORDER BY f DESC therefore yields the list a, f
    // with "shows 1, keys 1 desc": f is computed for sorting but stays hidden. For a top-N sort
    // the row count follows the input as a child, and an offset follows the count, so LIMIT 2, 3
    // prints 3 before 2.
    ExpectAll({
        {"SELECT a FROM u",
         {"AEQuery", "    AEProject", "        AETable: u", "        AEValueList",
          "            AEColumn: \"u\".\"a\""}},
        {"SELECT a FROM u ORDER BY a",
         {"AEQuery", "    AESort shows 1, keys 0", "        AEProject", "            AETable: u",
          "            AEValueList", "                AEColumn: \"u\".\"a\""}},
        // A key that is no select item is computed behind the shown ones.
        {"SELECT a FROM u ORDER BY f DESC",
         {"AEQuery", "    AESort shows 1, keys 1 desc", "        AEProject", "            AETable: u",
          "            AEValueList", "                AEColumn: \"u\".\"a\"", "                AEColumn: \"u\".\"f\""}},
        {"SELECT TOP 3 a FROM u ORDER BY a",
         {"AEQuery", "    AETopNSort shows 1, keys 0", "        AEProject", "            AETable: u",
          "            AEValueList", "                AEColumn: \"u\".\"a\"",
          "        AELiteral: 3; Unsigned Integer Literal"}},
        {"SELECT a FROM u ORDER BY a LIMIT 3",
         {"AEQuery", "    AETopNSort shows 1, keys 0", "        AEProject", "            AETable: u",
          "            AEValueList", "                AEColumn: \"u\".\"a\"",
          "        AELiteral: 3; Unsigned Integer Literal"}},
        {"SELECT a FROM u ORDER BY a LIMIT 2, 3",
         {"AEQuery", "    AETopNSort shows 1, keys 0", "        AEProject", "            AETable: u",
          "            AEValueList", "                AEColumn: \"u\".\"a\"",
          "        AELiteral: 3; Unsigned Integer Literal", "        AELiteral: 2; Unsigned Integer Literal"}},
        {"SELECT a FROM u UNION SELECT f FROM u ORDER BY 1",
         {"AEQuery", "    AESort shows 1, keys 0", "        AEUnion [a]", "            AEProject",
          "                AETable: u", "                AEValueList", "                    AEColumn: \"u\".\"a\"",
          "            AEProject", "                AETable: u", "                AEValueList",
          "                    AEColumn: \"u\".\"f\""}},
        // Under a set operation the TOP belongs to its operand, the ORDER BY
        // to the whole (a TOP's count is no child of its node).
        {"SELECT TOP 2 a FROM u UNION ALL SELECT f FROM u ORDER BY 1",
         {"AEQuery", "    AESort shows 1, keys 0", "        AEUnion ALL [a]", "            AETop",
          "                AEProject", "                    AETable: u", "                    AEValueList",
          "                        AEColumn: \"u\".\"a\"", "            AEProject", "                AETable: u",
          "                AEValueList", "                    AEColumn: \"u\".\"f\""}},
        // A subquery's ORDER BY needs TOP; with it, a top-N sort of its own.
        {"SELECT * FROM (SELECT TOP 1 a FROM u ORDER BY f) x",
         {"AEQuery", "    AEProject", "        AESubQuery: x as x", "            AETopNSort shows 1, keys 1",
          "                AEProject", "                    AETable: u", "                    AEValueList",
          "                        AEColumn: \"u\".\"a\"", "                        AEColumn: \"u\".\"f\"",
          "                AELiteral: 1; Unsigned Integer Literal", "        AEValueList",
          "            AEColumn: \"x\".\"a\""}},
        {"SELECT a FROM t WHERE EXISTS (SELECT a FROM u ORDER BY a)", {"error: OrderByInSubQueryWithoutTop"}},
        {"SELECT * FROM (SELECT a FROM u ORDER BY a) x", {"error: OrderByInSubQueryWithoutTop"}},
    });
}

TEST_F(StatementBuilderTest, AnOrderedQueryIsBuiltInTheTopMostScope)
{
    // Without an ORDER BY the select block gets a scope below the topmost one; with it, the block
    // itself has to be the topmost scope. Each vector entry stands for one column reference.
    EXPECT_EQ(std::vector<bool>({false}), ColumnScopesTopMost("SELECT a FROM u"));
    EXPECT_EQ(std::vector<bool>({true}), ColumnScopesTopMost("SELECT a FROM u ORDER BY a"));
    // Only the left-most block resolves the ORDER BY.
    EXPECT_EQ(std::vector<bool>({true, false, false}),
              ColumnScopesTopMost("SELECT a FROM u UNION SELECT a FROM u UNION SELECT f FROM u ORDER BY 1"));
    // The same kind of union as above but without ORDER BY: now not even the left-most block is
    // topmost, so it is the ordering and not the set operation that decides.
    EXPECT_EQ(std::vector<bool>({false, false}), ColumnScopesTopMost("SELECT a FROM u UNION SELECT f FROM u"));
}

TEST_F(StatementBuilderTest, ValuesStatementsNameTheirUnionColumnsAcrossNestedUnions)
{
    // The names in brackets come from one counter that runs through the whole statement. Two rows
    // of two values need one union, which takes EXPR_1 and EXPR_2. Three rows of one value nest to
    // the left as ((1), (2)), (3), so the outer union takes EXPR_1 and the inner one EXPR_2. A
    // single row makes no union and no names appear. Rows of unequal width are refused wherever
    // the difference lies.
    ExpectAll({
        {"VALUES (1, 'x'), (2, 'y')",
         {"AEQuery", "    AEUnion ALL [EXPR_1, EXPR_2]", "        AETableConstructor", "            AEValueList",
          "                AELiteral: 1; Unsigned Integer Literal",
          "                AELiteral: x; Character String Literal", "        AETableConstructor",
          "            AEValueList", "                AELiteral: 2; Unsigned Integer Literal",
          "                AELiteral: y; Character String Literal"}},
        // The outermost union is met first.
        {"VALUES (1), (2), (3)",
         {"AEQuery", "    AEUnion ALL [EXPR_1]", "        AEUnion ALL [EXPR_2]", "            AETableConstructor",
          "                AEValueList", "                    AELiteral: 1; Unsigned Integer Literal",
          "            AETableConstructor", "                AEValueList",
          "                    AELiteral: 2; Unsigned Integer Literal", "        AETableConstructor",
          "            AEValueList", "                AELiteral: 3; Unsigned Integer Literal"}},
        {"VALUES (1, 'x')",
         {"AEQuery", "    AETableConstructor", "        AEValueList",
          "            AELiteral: 1; Unsigned Integer Literal", "            AELiteral: x; Character String Literal"}},
        {"VALUES (1, 2), (3)", {"error: TableValueConstructorRowsInconsistentCardinality"}},
        {"VALUES (1), (2, 3), (4, 5, 6)", {"error: TableValueConstructorRowsInconsistentCardinality"}},
    });
}

TEST_F(StatementBuilderTest, StatementKindsAreDispatchedOrRefused)
{
    // The error key is followed by its parameters, here the method and the source that raised it.
    // The shared text shows that these kinds are turned away by the statement builder itself, not
    // by a builder further down.
    const std::string refused =
        "error: InvalidOperation|VisitNonTerminalParseNode|AEBuilder/Statement/AEStatementBuilder";
    ExpectAll({
        {"ALTER TABLE t ADD COLUMN q INTEGER", {refused}},
        {"CREATE VIEW v2 AS SELECT a FROM u", {refused}},
        {"DROP VIEW v2 CASCADE", {refused}},
        {"GRANT SELECT ON t TO x", {refused}},
        {"REVOKE SELECT ON t FROM x RESTRICT", {refused}},
        // DDL reaches its own builder, which refuses it on a connection
        // without DDL capabilities.
        {"CREATE TABLE z (a INTEGER)", {"error: CreateTableNotSupported"}},
        {"DROP TABLE u", {"error: DropTableNotSupported"}},
        // DML reaches its builder, which refuses it on the fixture's
        // read-only connection.
        {"DELETE FROM t", {"error: InvalidOpDriverReadOnly|DELETE"}},
        {"INSERT INTO u VALUES (1, 2)", {"error: InvalidOpDriverReadOnly|INSERT"}},
        {"UPDATE u SET a = 1", {"error: InvalidOpDriverReadOnly|UPDATE"}},
        {"{call p2(1, 2)}",
         {"AEProcedureCall", "    AEProcedure: ", "        AEValueList",
          "            AELiteral: 1; Unsigned Integer Literal", "            AELiteral: 2; Unsigned Integer Literal"}},
    });
}

TEST_F(StatementBuilderTest, SetOperationsOfEveryKind)
{
    const struct
    {
        const char* m_word;
        AENodeType m_type;
    } kinds[] = {{" UNION ", AE_NT_RX_UNION}, {" EXCEPT ", AE_NT_RX_EXCEPT}, {" INTERSECT ", AE_NT_RX_INTERSECT}};
    for (const auto& kind : kinds)
    {
        // Both forms are tried for each word, so that a flag left at one fixed value would fail in
        // three of the six statements.
        for (const bool isAll : {false, true})
        {
            const std::string sql =
                "SELECT a FROM u" + std::string(kind.m_word) + (isAll ? "ALL " : "") + "SELECT f FROM u";
            AutoPtr<AEStatement> statement = Statement(sql);
            // With no ORDER BY there is no sort node between the query and the set operation,
            // which is why the operation is the direct child 0.
            AENode* operation = statement->GetChild(0);
            // This has to be an ASSERT: the cast below is to a reference and would throw
            // std::bad_cast for a node that is no set operation.
            ASSERT_EQ(kind.m_type, operation->GetNodeType()) << sql;
            EXPECT_EQ(isAll, dynamic_cast<AESetOperation&>(*operation).IsAllOptPresent()) << sql;
        }
    }
    const std::string integer = TypeName(SQL_INTEGER);
    const std::string date = TypeName(SQL_TYPE_DATE);
    // The type messages name the left operand's type first. In "a, a EXCEPT a, dt" the first pair
    // fits and the second fails, giving integer then date; in "dt, a INTERSECT ALL a, dt" both
    // pairs fail and the first is reported, giving date then integer. In the chain of UNION ALL
    // and EXCEPT the union is sound with one column on each side, so the count error names EXCEPT,
    // where one column meets two.
    ExpectAll({
        {"SELECT a FROM u UNION SELECT a, f FROM u", {"error: InvalidNumberColumnsSet|UNION"}},
        {"SELECT a FROM u UNION ALL SELECT a FROM u EXCEPT SELECT a, f FROM u",
         {"error: InvalidNumberColumnsSet|EXCEPT"}},
        {"SELECT a, a FROM u EXCEPT SELECT a, dt FROM dd",
         {"error: IncompatibleSetColumnTypes|EXCEPT|" + integer + "|" + date}},
        // The first column that does not convert is named.
        {"SELECT dt, a FROM dd INTERSECT ALL SELECT a, dt FROM dd",
         {"error: IncompatibleSetColumnTypes|INTERSECT|" + date + "|" + integer}},
        {"SELECT a FROM u UNION SELECT dt FROM dd",
         {"error: IncompatibleSetColumnTypes|UNION|" + integer + "|" + date}},
    });
}

TEST_F(StatementBuilderTest, ASetOperationIsCorrelatedWhenEitherOperandIs)
{
    const struct
    {
        std::string m_sql;
        PSNonTerminalType m_kind;
        bool m_isCorrelated;
    } cases[] = {
        {"SELECT a FROM u UNION SELECT f FROM u WHERE f = t.b", PS_NT_UNION, true},
        {"SELECT a FROM u WHERE f = t.b EXCEPT SELECT f FROM u", PS_NT_EXCEPT, true},
        {"SELECT a FROM u INTERSECT SELECT f FROM u", PS_NT_INTERSECT, false},
        {"SELECT a FROM u WHERE f = t.b", PS_NT_SELECT_STATEMENT, true},
        // Rows of values cannot refer outward.
        {"VALUES (1), (2)", PS_NT_TABLE_VALUE_LIST, false},
    };
    for (const auto& testCase : cases)
    {
        Reengine();
        // Table t is put into the outer scope only. None of the queries lists t in its own FROM,
        // so t.b can be found solely by looking outward, and that is what makes a query
        // correlated.
        BuildFrom("SELECT * FROM t", m_scope);
        // The outer scope is placed in its WHERE clause before the inner query is built, as if the
        // query were a subquery standing there.
        m_scope->SetCurrentClause(AE_QS_WHERE);
        AERelationalExprBuilder query(m_scope, true);
        AutoPtr<AERelationalExpr> built = query.Build(Parse(testCase.m_sql, testCase.m_kind));
        // Correlation is found out while columns are resolved, so the builder is asked only after
        // Build has run.
        EXPECT_EQ(testCase.m_isCorrelated, query.IsQueryCorrelated()) << testCase.m_sql;
        // The outer scope itself refers to nothing outside it.
        EXPECT_FALSE(m_scope->IsQueryCorrelated()) << testCase.m_sql;
    }
}

TEST_F(StatementBuilderTest, StatementNodesOfShapesTheParserDoesNotGive)
{
    // One empty node serves for several cases below: it is set into two of the trees and also
    // built by itself. It is declared first and owned here, so it outlives each build that reads
    // it.
    AutoPtr<PSParseNode> absent(new PSNullParseNode());
    // These texts are compared with Outcome directly, without Lines, and so carry the closing
    // newline themselves. The path tells which builder noticed the bad shape.
    const std::string queryBuilder = "error: InvalidParseTree|AEBuilder/Statement/AEQueryBuilder\n";
    const std::string setOperationBuilder = "error: InvalidParseTree|AEBuilder/Relational/AESetOperationBuilder\n";
    // The ORDER BY of a top-level SELECT replaced by an empty node.
    PSParseNode* ordered = Parse("SELECT a FROM u ORDER BY a", PS_NT_TOP_LEVEL_SELECT_STATEMENT);
    // Child 0 of this node is the query and child 1 its ORDER BY.
    ordered->SetChild(1, absent.Get());
    EXPECT_EQ(queryBuilder, Outcome([&] { return AEAetBuilder::Build(ordered, m_engine.get()); }));
    // An ORDER BY of two children.
    PSParseNode* twoLists = Parse("SELECT a FROM u ORDER BY a", PS_NT_TOP_LEVEL_SELECT_STATEMENT);
    // The existing sort list is added a second time, so both children are well formed and only
    // their number is wrong.
    twoLists->GetChild(1)->AddChild(twoLists->GetChild(1)->GetChild(0));
    EXPECT_EQ(queryBuilder, Outcome([&] { return AEAetBuilder::Build(twoLists, m_engine.get()); }));
    // A set operation with an empty operand.
    PSParseNode* setOperation = Parse("SELECT a FROM u UNION SELECT f FROM u", PS_NT_UNION);
    setOperation->SetChild(1, absent.Get());
    EXPECT_EQ(setOperationBuilder, Outcome([&] { return AEAetBuilder::Build(setOperation, m_engine.get()); }));
    // A VALUES list under ORDER BY stores no sort keys to take.
    PSParseNode* valuesOrdered = Parse("SELECT a FROM u ORDER BY a", PS_NT_TOP_LEVEL_SELECT_STATEMENT);
    // Here the query is exchanged and the ORDER BY stays. The tree passes the shape checks, and
    // the failure comes later, when the sort keys are to be taken from a scope where no select
    // block has stored them.
    valuesOrdered->SetChild(0, Parse("VALUES (1), (2)", PS_NT_TABLE_VALUE_LIST));
    EXPECT_EQ("error: InvalidOperation|TakeSortSpec|AEBuilder/AEQueryScope\n",
              Outcome([&] { return AEAetBuilder::Build(valuesOrdered, m_engine.get()); }));
    // A subquery form, and a node that is no non-terminal, as a statement.
    PSParseNode* sorted = Parse("SELECT * FROM (SELECT TOP 1 a FROM u ORDER BY a) x", PS_NT_SORTED_SELECT_STATEMENT);
    // The node asked for is the sorted select inside the derived table. It gets InvalidParseTree,
    // unlike ALTER TABLE or GRANT, which are refused with InvalidOperation.
    EXPECT_EQ("error: InvalidParseTree|AEBuilder/Statement/AEStatementBuilder\n",
              Outcome([&] { return AEAetBuilder::Build(sorted, m_engine.get()); }));
    EXPECT_EQ("error: InvalidParseTree|AEBuilder/AEParseTreeVisitor\n",
              Outcome([&] { return AEAetBuilder::Build(absent.Get(), m_engine.get()); }));
    // Null arguments raise an exception type of their own, so the type is checked here instead of
    // the text from Outcome.
    EXPECT_THROW(AEAetBuilder::Build(nullptr, m_engine.get()), SEInvalidArgumentException);
    EXPECT_THROW(AEAetBuilder::Build(ordered, nullptr), SEInvalidArgumentException);
}

TEST_F(StatementBuilderTest, ACopiedScopeTakesTheOwnedPartsAndIsFreedOnItsOwn)
{
    // A scope created from the engine is topmost, one created from another scope is not; the
    // source is made the second kind so that the copy has a parent to keep.
    SharedPtr<AEQueryScope> parent = AEQueryScope::CreateQueryScope(*m_engine);
    SharedPtr<AEQueryScope> source = AEQueryScope::CreateQueryScope(parent);
    BuildFrom("SELECT * FROM u", source);
    source->SetSortSpec(AutoPtr<std::vector<SESortSpec>>(new std::vector<SESortSpec>(1)));
    // Uses up EXPR_1. The name is dropped, since only the advanced counter matters: the copy must
    // go on with EXPR_2.
    source->GetNextExprColumnName();
    source->SetHasOrderBy(true);
    // Although written as a copy, this moves the sort keys and the aggregate list out of the
    // source, while plain state such as the name counter and the ORDER BY flag is carried over.
    SharedPtr<AEQueryScope> copy(new AEQueryScope(*source));
    // The test gives up its own reference to the parent before the copy is questioned about its
    // place.
    parent = SharedPtr<AEQueryScope>();
    EXPECT_FALSE(copy->IsTopMost());
    EXPECT_TRUE(copy->HasOrderBy());
    EXPECT_EQ(tavro_wstring(L"EXPR_2"), copy->GetNextExprColumnName());
    // Taking hands the keys over to the caller. The size of 1 matches the single default entry
    // stored in the source above.
    EXPECT_EQ(1u, copy->TakeSortSpec()->size());
    EXPECT_FALSE(source->HoldsAggrList());
    EXPECT_TRUE(copy->HoldsAggrList());
    // The source has no sort keys left, so taking them raises an error. Only its first parameter
    // is compared, the 12 characters of the method name.
    EXPECT_EQ("TakeSortSpec",
              FerrowTest::Parameters(*FerrowTest::Raised([&] { source->TakeSortSpec(); })).substr(0, 12));
    // The copy resolves the source's tables.
    AEQColumnName name;
    name.m_columnName = tavro_wstring(L"f");
    AEColumnInfo info;
    copy->SetCurrentClause(AE_QS_WHERE);
    copy->ResolveColumn(name, info);
    // The scopes are compared by address: the column has to be reported as belonging to the copy,
    // even though the table was added through the source.
    EXPECT_EQ(copy.Get(), info.GetQueryScopeResolved());
    // The source goes first and the copy after it, so a part that both still believed they owned
    // would be freed twice here.
    source = SharedPtr<AEQueryScope>();
    copy = SharedPtr<AEQueryScope>();
}

using FerrowTest::OnSmallStack;

// The first row is always present, so a count of 0 gives one row as well. Rows(3) is "VALUES (1,
// 'x'), (1, 'y'), (2, 'y')".
std::string Rows(size_t in_count)
{
    std::string sql = "VALUES (1, 'x')";
    for (size_t row = 1; row < in_count; ++row)
    {
        sql += ", (" + std::to_string(row) + ", 'y')";
    }
    return sql;
}

TEST_F(StatementBuilderTest, ValuesListsLongerThanTheDepthLimitAreRefusedBeforeBuilding)
{
    const size_t limit = AETableConstructorListBuilder::MAX_ROW_COUNT;
    // The row limit is tied to the parser's height limit; if one is changed alone, the test stops
    // here rather than failing in the long statements below.
    ASSERT_EQ(PSNonTerminalParseNode::MAX_TREE_HEIGHT, limit);
    // Both lists are parsed before OnSmallStack is entered, so the small stack has to bear only
    // the building, walking and freeing of the trees.
    PSParseNode* longest = Parse(Rows(limit), PS_NT_TABLE_VALUE_LIST);
    PSParseNode* tooLong = Parse(Rows(limit + 1), PS_NT_TABLE_VALUE_LIST);
    std::string longestOutcome;
    std::string tooLongOutcome;
    size_t unions = 0;
    OnSmallStack([&] {
        // The statement is local to this inner function, so the deeply nested tree is also
        // destroyed on the small stack. An empty string from ErrorOf means that nothing was
        // raised.
        longestOutcome = ErrorOf([&] {
            AutoPtr<AEStatement> statement = AEAetBuilder::Build(longest, m_engine.get());
            for (AETreeWalker walker(statement.Get()); walker.HasMore();)
            {
                unions += (AE_NT_RX_UNION == walker.GetNext()->GetNodeType()) ? 1 : 0;
            }
        });
        // One row more than the limit. The outcome is kept in a string and, like the others,
        // checked only after OnSmallStack has returned.
        tooLongOutcome = ErrorOf([&] { AEAetBuilder::Build(tooLong, m_engine.get()); });
    });
    EXPECT_EQ("", longestOutcome);
    // Joining n rows takes n - 1 unions, so the 1000 rows allowed give 999, nested one inside the
    // other.
    EXPECT_EQ(limit - 1, unions);
    // The parser's refusal of a statement nested too deeply.
    EXPECT_EQ("error: ParsingFailure|memory exhausted|VALUES list of 1001 rows\n", tooLongOutcome);
}

} // namespace
