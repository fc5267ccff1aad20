// Name resolution in query scopes: case rules, errors, nesting and
// correlation, ON conditions, the aggregation list and the block's facts.
#include "named_relation_testing.h"
#include "../AETree/table_relation_testing.h"

#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEBuilder/AESelectBlockInfo.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AEUnaryValues.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "engine_testing.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <string>
#include <vector>

using namespace AEBuilderTesting;
using FerrowTest::Parameters;
using FerrowTest::Raised;
using FerrowTest::RaisesA;
using Tavro::Support::AttributeData;

namespace {

// An aggregate function node of the given kind over a named leaf.
class TestAggregate : public AETerminalExprT<AEValueExpr>
{
public:
    // The name is the node's whole identity. Tests build a separate object for each mention of the
    // same aggregate and count on equal names making them equal.
    explicit TestAggregate(std::string in_name) : m_name(std::move(in_name)) {}
    TestAggregate(const TestAggregate&) = default;
    void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
    AutoPtr<AENode> Clone() const override { return AutoPtr<AENode>(new TestAggregate(*this)); }
    // This node type marks the leaf as an aggregate function; no real function or argument stands
    // behind it.
    AENodeType GetNodeType() const override { return AE_NT_VX_AGGR_FN; }
    tavro_wstring GetLogString() const override { return tavro_wstring(m_name); }
    bool IsEqual(const AENode* in_another) const override
    {
        // The base comparison runs first, and the short circuit keeps the cast from running when
        // it fails. The cast relies on that comparison having settled the kind of the other node.
        // After it the names decide: two separately made SUM(x) nodes are equal, SUM(x) and MAX(y)
        // are not.
        return AENode::IsEqual(in_another) && (m_name == static_cast<const TestAggregate*>(in_another)->m_name);
    }

private:
    std::string m_name;
};

SharedPtr<AEValueExpr> Aggregate(const std::string& in_name)
{
    // Each call makes a new object, so a pointer comparison can tell a shared list entry from one
    // that is merely equal.
    return SharedPtr<AEValueExpr>(new TestAggregate(in_name));
}

class QueryScopeTest : public FerrowTest::EngineTest
{
protected:
    // With both flags at SQL_IC_MIXED, names match whatever their letter case. Tests that need
    // other rules call MakeEngine again, which replaces this engine.
    QueryScopeTest() { MakeEngine(SQL_IC_MIXED, SQL_IC_MIXED); }

    // A new engine whose context reads the connection's cases and the
    // coalescing switch.
    void MakeEngine(uint16_t in_identifiers, uint16_t in_quoted, const char* in_coalesce = "Y")
    {
        // Both case properties go on the connection before the context is created further down,
        // because the context is what reads them. Set later, they would not reach an engine that
        // already has its context.
        m_setup.m_connection.SetProperty(Tavro::DSI::DSI_CONN_IDENTIFIER_CASE,
                                         AttributeData::MakeNewUInt16AttributeData(in_identifiers));
        m_setup.m_connection.SetProperty(Tavro::DSI::DSI_CONN_QUOTED_IDENTIFIER_CASE,
                                         AttributeData::MakeNewUInt16AttributeData(in_quoted));
        // The assignment drops the engine of an earlier call. Tests that call this in a loop make
        // their scopes after it and let them go before the next round.
        m_engine = Engine();
        // Detach gives up the wrapper's ownership, so the attribute data passes to the engine and
        // is not freed here.
        m_engine->SetProperty(DSIEXT_ENGINE_COALESCE_GROUP_BY,
                              AttributeData::MakeNewWStringAttributeData(tavro_wstring(in_coalesce)).Detach());
        // This comes last, once the connection's cases and the coalescing switch are in place.
        m_engine->CreateContext();
    }

    // Makes a topmost scope. The clause matters to resolution: under FROM a scope hides its own
    // tables, and under GROUP BY it refuses names that nested scopes look up in it. WHERE has
    // neither limit, which makes it the neutral default.
    SharedPtr<AEQueryScope> Scope(AEQSClauseType in_clause = AE_QS_WHERE)
    {
        SharedPtr<AEQueryScope> scope = AEQueryScope::CreateQueryScope(*m_engine);
        scope->SetCurrentClause(in_clause);
        return scope;
    }

    // Makes a scope from its parent instead of the engine, so names that fail locally are looked
    // up outwards. The clause set here is the new scope's own. What it may see of the parent
    // depends on the parent's current clause at the time of the lookup.
    SharedPtr<AEQueryScope> Nested(const SharedPtr<AEQueryScope>& in_parent, AEQSClauseType in_clause = AE_QS_WHERE)
    {
        SharedPtr<AEQueryScope> scope = AEQueryScope::CreateQueryScope(in_parent);
        scope->SetCurrentClause(in_clause);
        return scope;
    }

    std::unique_ptr<FerrowTest::MemoryDataEngine> m_engine;
};

// The placeholder for "no error" lets a test compare keys without first checking that something
// was raised, and a missing error then shows up as a readable mismatch.
std::string Key(const std::optional<Tavro::Support::ErrorException>& in_raised)
{
    return in_raised ? in_raised->GetMessageKeyOrText().GetAsUTF8() : std::string("(none)");
}

TEST_F(QueryScopeTest, NamePartsCompareUnderTheFlagOfTheirQuoting)
{
    // A leading quote mark in a name part makes it a quoted part. With sensitive identifiers and
    // mixed quoted ones, col misses Col while "col finds it; with the flags swapped the outcome
    // swaps too. The table part and the column part are judged separately, so "t with Col is found
    // where t with Col is not.
    struct Case
    {
        uint16_t m_identifiers;
        uint16_t m_quoted;
        AEQColumnName m_name;
        bool m_found;
    };
    // The table is T with the column Col.
    const std::vector<Case> cases = {
        {SQL_IC_MIXED, SQL_IC_MIXED, Name("", "col"), true},
        {SQL_IC_SENSITIVE, SQL_IC_MIXED, Name("", "col"), false},
        {SQL_IC_SENSITIVE, SQL_IC_MIXED, Name("", "Col"), true},
        {SQL_IC_SENSITIVE, SQL_IC_MIXED, Name("", "\"col"), true},
        {SQL_IC_MIXED, SQL_IC_SENSITIVE, Name("", "\"col"), false},
        {SQL_IC_MIXED, SQL_IC_SENSITIVE, Name("", "col"), true},
        {SQL_IC_MIXED, SQL_IC_MIXED, Name("t", "col"), true},
        {SQL_IC_SENSITIVE, SQL_IC_MIXED, Name("t", "Col"), false},
        {SQL_IC_SENSITIVE, SQL_IC_MIXED, Name("\"t", "Col"), true},
        {SQL_IC_MIXED, SQL_IC_SENSITIVE, Name("\"t", "col"), false},
    };
    for (const Case& c : cases)
    {
        // The flags differ from case to case and are fixed once a context exists, so each case
        // needs a new engine, and then a new scope made from it.
        MakeEngine(c.m_identifiers, c.m_quoted);
        TestTable table("T", {"Col"});
        SharedPtr<AEQueryScope> scope = Scope();
        scope->AddTableSymbol(&table);
        AEColumnInfo info;
        // The record is filled in by a successful call, so its contents are checked only in the
        // branch where the name was expected to be found.
        const auto raised = Raised([&] { scope->ResolveColumn(c.m_name, info); });
        SCOPED_TRACE(c.m_name.m_tableName.GetAsUTF8() + "." + c.m_name.m_columnName.GetAsUTF8());
        EXPECT_EQ(c.m_found, !raised);
        if (c.m_found)
        {
            EXPECT_EQ(&table, info.GetNamedRelationalExpr());
            EXPECT_EQ(0u, info.GetColumnNumberInNamedRelationalExpr());
            // The record names the scope that found the column. Here that is the scope asked,
            // hence no outer reference.
            EXPECT_EQ(scope.Get(), info.GetQueryScopeResolved());
            EXPECT_FALSE(info.IsOuterRef());
        }
    }
}

TEST_F(QueryScopeTest, ExposedNamesDifferingInCaseAreDuplicatesOnlyWithBothFlagsClear)
{
    // One case-sensitive flag, whichever it is, is enough to keep x and X apart, since references
    // of that quoting can then tell the two tables from each other. With both flags clear no
    // reference could, so the second registration is refused.
    for (const auto& [identifiers, quoted, duplicate] :
         {std::make_tuple(SQL_IC_MIXED, SQL_IC_MIXED, true), std::make_tuple(SQL_IC_SENSITIVE, SQL_IC_MIXED, false),
          std::make_tuple(SQL_IC_MIXED, SQL_IC_SENSITIVE, false)})
    {
        MakeEngine(identifiers, quoted);
        TestTable lower("x", {"a"});
        TestTable upper("X", {"b"});
        SharedPtr<AEQueryScope> scope = Scope();
        scope->AddTableSymbol(&lower);
        const auto raised = Raised([&] { scope->AddTableSymbol(&upper); });
        EXPECT_EQ(duplicate ? "TableOrCorNameNotUnique" : "(none)", Key(raised));
        if (duplicate)
        {
            // The message carries the name of the table being added, X, and not that of the x
            // already there.
            EXPECT_EQ("X", Parameters(*raised));
        }
    }
}

TEST_F(QueryScopeTest, ResolutionErrorsWithTheirStates)
{
    struct Case
    {
        std::string m_what;
        std::function<void()> m_call;
        std::string m_key;
        std::string m_parameters;
        Tavro::Support::DiagState m_state;
    };
    // T and U share the column a, which makes an unqualified a ambiguous. The outer table is also
    // exposed as T but has a column d that the inner T lacks, so T.d shows whether the search
    // stops at the nearest table of that name.
    TestTable t("T", {"a", "c"});
    TestTable u("U", {"a", "b"});
    TestTable outerT("T", {"a", "d"});
    // The empty second name gives the parameters 2|N: the column's position, counted from one, and
    // then the table.
    TestTable unnamed("N", {"a", ""});
    SharedPtr<AEQueryScope> outer = Scope();
    outer->AddTableSymbol(&outerT);
    SharedPtr<AEQueryScope> scope = Nested(outer);
    scope->AddTableSymbol(&t);
    scope->AddTableSymbol(&u);
    // This is a separate topmost scope standing in its GROUP BY clause. The scope nested in it
    // finds d only there, and that lookup is refused rather than treated as a correlation.
    SharedPtr<AEQueryScope> grouping = Scope(AE_QS_GROUP_BY);
    grouping->AddTableSymbol(&outerT);
    SharedPtr<AEQueryScope> inGroupBy = Nested(grouping);
    TestTable local("L", {"x"});
    inGroupBy->AddTableSymbol(&local);
    AEColumnInfo info;
    // The calls run later, in list order, on shared scopes. The two registrations expected to fail
    // come after the lookups made directly in the same scope, so those lookups see just T and U.
    const std::vector<Case> cases = {
        {"unknown", [&] { scope->ResolveColumn(Name("", "z"), info); }, "ColumnNotFound", "z",
         Tavro::Support::DIAG_COLUMN_NOT_FOUND},
        {"qualified unknown", [&] { scope->ResolveColumn(Name("V", "a"), info); }, "MultiPartColNameNotBound", "V.a",
         Tavro::Support::DIAG_COLUMN_NOT_FOUND},
        // The local T lacks d; the outer T's d is not consulted.
        {"local table lacks it", [&] { scope->ResolveColumn(Name("T", "d"), info); }, "MultiPartColNameNotBound",
         "T.d", Tavro::Support::DIAG_COLUMN_NOT_FOUND},
        {"schema without table", [&] { scope->ResolveColumn(Name("", "a", "S"), info); },
         "MultiPartColNameNotBound", "S..a", Tavro::Support::DIAG_COLUMN_NOT_FOUND},
        {"two tables", [&] { scope->ResolveColumn(Name("", "a"), info); }, "NonUniqueColRef", "a",
         Tavro::Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION},
        {"same exposed name", [&] { scope->AddTableSymbol(&outerT); }, "TableOrCorNameNotUnique", "T",
         Tavro::Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION},
        {"unnamed column", [&] { scope->AddTableSymbol(&unnamed); }, "NoColumnNameSpecified", "2|N",
         Tavro::Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION},
        {"prefix of no table", [&] { scope->GetColumns(Name("V", "")); }, "InvalidColumnPrefix", "V",
         Tavro::Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION},
        {"outer name from GROUP BY", [&] { inGroupBy->ResolveColumn(Name("", "d"), info); },
         "AggrFnAndSubQueryInGroupBy", "", Tavro::Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_what);
        const auto raised = Raised(c.m_call);
        // The assertion ends the test when nothing was raised, because the lines after it
        // dereference the optional.
        ASSERT_TRUE(raised);
        EXPECT_EQ(c.m_key, Key(raised));
        EXPECT_EQ(c.m_parameters, Parameters(*raised));
        EXPECT_EQ(c.m_state, raised->GetStateKey());
    }
    // A subquery of GROUP BY that resolves its names locally is accepted.
    inGroupBy->ResolveColumn(Name("", "x"), info);
    // The GROUP BY restriction concerns names found outside the subquery; x belongs to its own
    // table L and resolves as usual.
    EXPECT_EQ(&local, info.GetNamedRelationalExpr());
}

// A relation's columns are found through an index of their names; the answers
// and errors must be those of comparing every name, under full case folding
// too (the Kelvin sign folds to k, sharp s to ss).
TEST_F(QueryScopeTest, WideRelationsResolveAsAComparisonOfEveryNameWould)
{
    // Columns c0 to c299 take the numbers 0 to 299, so a search for c300 must find nothing,
    // although it is close to many names that exist.
    std::vector<std::string> columns;
    for (int index = 0; index < 300; ++index)
    {
        columns.push_back("c" + std::to_string(index));
    }
    // The special names follow at fixed positions that the expected results rely on: Name 300,
    // NAME 301, the Kelvin-sign key 302, the sharp-s street 303, the accented x 304, Id 305 and
    // Strasse 306. Adding a name anywhere but at the end shifts those numbers.
    const std::vector<std::string> special = {"Name", "NAME", "\u212Aey", "stra\u00DFe", "x\u00E9", "Id", "Strasse"};
    columns.insert(columns.end(), special.begin(), special.end());
    // An ambiguity error names the later of the matching columns as the table spells it, not the
    // text searched for. A search for name matches 300 and 301 and reports NAME; STRASSE matches
    // 303 and 306 and reports Strasse.
    struct Case
    {
        uint16_t m_identifiers;
        std::string m_name;
        std::string m_result;
    };
    // The result: the column number found, "-" for none, or the error key and
    // its parameters.
    const std::vector<Case> cases = {
        {SQL_IC_MIXED, "c17", "17"},
        {SQL_IC_MIXED, "C17", "17"},
        {SQL_IC_MIXED, "c300", "-"},
        {SQL_IC_MIXED, "name", "NonUniqueColRef NAME"},
        {SQL_IC_MIXED, "KEY", "302"},
        {SQL_IC_MIXED, "\u212AEY", "302"},
        {SQL_IC_MIXED, "STRASSE", "NonUniqueColRef Strasse"},
        {SQL_IC_MIXED, "STRA\u00DFE", "NonUniqueColRef Strasse"},
        {SQL_IC_MIXED, "X\u00C9", "304"},
        {SQL_IC_MIXED, "iD", "305"},
        {SQL_IC_SENSITIVE, "C17", "-"},
        {SQL_IC_SENSITIVE, "c17", "17"},
        {SQL_IC_SENSITIVE, "NAME", "301"},
        {SQL_IC_SENSITIVE, "key", "-"},
        {SQL_IC_SENSITIVE, "\u212Aey", "302"},
        {SQL_IC_SENSITIVE, "x\u00E9", "304"},
        {SQL_IC_SENSITIVE, "Strasse", "306"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        // Both flags get the same value, so the outcome does not depend on whether a name counts
        // as quoted.
        MakeEngine(c.m_identifiers, c.m_identifiers);
        TestTable table("T", columns);
        SharedPtr<AEQueryScope> scope = Scope();
        scope->AddTableSymbol(&table);
        AEColumnInfo info;
        // The dash stands until something replaces it. ColumnNotFound enters neither branch below
        // and so leaves it, while any other error is written out with its parameters.
        std::string result = "-";
        const auto raised = Raised([&] { scope->ResolveColumn(Name("", c.m_name), info); });
        if (raised && ("ColumnNotFound" != Key(raised)))
        {
            result = Key(raised) + " " + Parameters(*raised);
        }
        else if (!raised)
        {
            result = std::to_string(info.GetColumnNumberInNamedRelationalExpr());
        }
        EXPECT_EQ(c.m_result, result);
        // The scan over every column agrees.
        uint16_t scanned = 0;
        std::string scan = "-";
        const auto scanRaised = Raised([&] {
            // The table's own search takes the case rule as an argument instead of reading it from
            // a context. It reports a missing column by returning false, which leaves the dash,
            // and an ambiguous one by raising.
            if (table.FindColumn(Name("", c.m_name).m_columnName, scanned, SQL_IC_SENSITIVE == c.m_identifiers))
            {
                scan = std::to_string(scanned);
            }
        });
        // The two searches are compared with each other and not with the table of cases, errors
        // and their parameters included, so a change to one of them alone fails here.
        EXPECT_EQ(result, scanRaised ? Key(scanRaised) + " " + Parameters(*scanRaised) : scan);
    }
}

TEST_F(QueryScopeTest, OuterReferencesMarkTheScopesTheyCross)
{
    // The column shared exists in both the outermost and the innermost table. The inner one must
    // win without an ambiguity error, since scopes are searched one at a time from the inside out.
    TestTable outerTable("O", {"o", "shared"});
    TestTable middleTable("M", {"m"});
    TestTable innerTable("I", {"i", "shared"});
    SharedPtr<AEQueryScope> outer = Scope();
    outer->AddTableSymbol(&outerTable);
    SharedPtr<AEQueryScope> middle = Nested(outer);
    middle->AddTableSymbol(&middleTable);
    SharedPtr<AEQueryScope> inner = Nested(middle);
    inner->AddTableSymbol(&innerTable);

    AEColumnInfo local;
    // A name found in the scope's own table leaves the correlation mark unset.
    inner->ResolveColumn(Name("", "shared"), local);
    EXPECT_EQ(&innerTable, local.GetNamedRelationalExpr());
    EXPECT_FALSE(local.IsOuterRef());
    EXPECT_FALSE(inner->IsQueryCorrelated());

    AEColumnInfo far;
    // The column o lies two levels out. The lookup crosses inner and middle, and both become
    // correlated; outer, where the name is found, does not, because nothing leaves it.
    inner->ResolveColumn(Name("", "o"), far);
    EXPECT_EQ(&outerTable, far.GetNamedRelationalExpr());
    EXPECT_EQ(outer.Get(), far.GetQueryScopeResolved());
    EXPECT_TRUE(far.IsOuterRef());
    EXPECT_TRUE(inner->IsQueryCorrelated());
    EXPECT_TRUE(middle->IsQueryCorrelated());
    EXPECT_FALSE(outer->IsQueryCorrelated());

    // The record keeps its scope alive.
    AEQueryScope* resolving = outer.Get();
    // From here on none of the test's own handles keeps a scope alive. The raw pointer may still
    // be dereferenced below only because the records hold on to their scopes.
    outer = SharedPtr<AEQueryScope>();
    middle = SharedPtr<AEQueryScope>();
    inner = SharedPtr<AEQueryScope>();
    EXPECT_EQ(resolving, far.GetQueryScopeResolved());
    EXPECT_TRUE(resolving->IsTopMost());
}

TEST_F(QueryScopeTest, FromSeesOnlyTheJoinOperandsOrNothing)
{
    TestTable sibling("S", {"s"});
    TestTable outerTable("O", {"o"});
    SharedPtr<AEQueryScope> outer = Scope();
    outer->AddTableSymbol(&outerTable);
    // The block stands in FROM and has no current join. In this state its table S is hidden from a
    // scope nested in it and from the block's own lookups alike.
    SharedPtr<AEQueryScope> block = Nested(outer, AE_QS_FROM);
    block->AddTableSymbol(&sibling);
    // A derived table of the FROM list: its parent's clause is FROM without a
    // join, so the sibling is not seen and the name resolves further out.
    SharedPtr<AEQueryScope> derived = Nested(block);
    AEColumnInfo info;
    EXPECT_EQ("ColumnNotFound", Key(Raised([&] { derived->ResolveColumn(Name("", "s"), info); })));
    derived->ResolveColumn(Name("", "o"), info);
    EXPECT_EQ(&outerTable, info.GetNamedRelationalExpr());
    // An ON condition without a join in scope sees no table of its block.
    EXPECT_EQ("ColumnNotFound", Key(Raised([&] { block->ResolveColumn(Name("", "s"), info); })));
}

TEST_F(QueryScopeTest, OnConditionResolvesInItsJoinAndRefusesAmbiguousNames)
{
    TestTable outerTable("O", {"o"});
    SharedPtr<AEQueryScope> outer = Scope();
    outer->AddTableSymbol(&outerTable);
    SharedPtr<AEQueryScope> block = Nested(outer, AE_QS_FROM);
    // This table belongs to the same block but not to the join. It proves that an ON condition is
    // limited to the operands of its join.
    AutoPtr<AETable> sibling = AETreeTesting::MakeTable("s", {"s"});
    block->AddTableSymbol(sibling.Get());
    // Detach moves each table out of its AETable pointer so that the join can own it under the
    // base type.
    AEJoin join(AE_LEFT_OUTER_JOIN, AutoPtr<AERelationalExpr>(AETreeTesting::MakeTable("a", {"x", "y"}).Detach()),
                AutoPtr<AERelationalExpr>(AETreeTesting::MakeTable("b", {"x", "z"}).Detach()));
    // The scope gets the address of a local object. Setting the join is what turns the block's
    // FROM clause from seeing no table to seeing the two operands.
    block->SetCurrentJoinExpr(&join);

    AEColumnInfo info;
    block->ResolveColumn(Name("", "z"), info);
    EXPECT_EQ(join.GetRightOperand(), info.GetNamedRelationalExpr());
    EXPECT_EQ(1, info.GetColumnNumberInNamedRelationalExpr());
    // The block counts as the resolving scope although a and b were never registered with it; they
    // are reached through the join alone.
    EXPECT_EQ(block.Get(), info.GetQueryScopeResolved());
    EXPECT_FALSE(info.IsOuterRef());
    // The qualifier settles which x is meant, where the bare name below cannot.
    block->ResolveColumn(Name("a", "x"), info);
    EXPECT_EQ(join.GetLeftOperand(), info.GetNamedRelationalExpr());
    // A name both operands have is ambiguous, as the server finds it.
    const auto ambiguous = Raised([&] { block->ResolveColumn(Name("", "x"), info); });
    EXPECT_EQ("NonUniqueColRef", Key(ambiguous));
    ASSERT_TRUE(ambiguous);
    EXPECT_EQ("x", Parameters(*ambiguous));
    // The other FROM items are not seen; the enclosing block is.
    EXPECT_EQ("ColumnNotFound", Key(Raised([&] { block->ResolveColumn(Name("", "s"), info); })));
    // The search leaves the block once the operands lack the name, so an ON condition can
    // correlate its block just as a WHERE condition can.
    block->ResolveColumn(Name("", "o"), info);
    EXPECT_EQ(&outerTable, info.GetNamedRelationalExpr());
    EXPECT_TRUE(info.IsOuterRef());
    EXPECT_TRUE(block->IsQueryCorrelated());
}

TEST_F(QueryScopeTest, ColumnIteratorsWalkTheRelationsInOrder)
{
    TestTable first("A", {"a1", "a2"});
    TestTable second("B", {"b1"});
    SharedPtr<AEQueryScope> scope = Scope();
    // A scope without tables has no columns to walk, and asking for them is an error rather than
    // an empty iterator.
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>([&] { scope->GetColumns(); }));
    scope->AddTableSymbol(&first);
    scope->AddTableSymbol(&second);
    // The order is that of registration, then of the columns within each relation: A.0, A.1, B.0.
    // HasNext must be asked before each step, since Next raises at the end.
    AEColumnIterator all = scope->GetColumns();
    std::vector<std::pair<const AENamedRelationalExpr*, uint16_t>> seen;
    while (all.HasNext())
    {
        const AEColumnInfo info = all.Next();
        seen.emplace_back(info.GetNamedRelationalExpr(), info.GetColumnNumberInNamedRelationalExpr());
    }
    const std::vector<std::pair<const AENamedRelationalExpr*, uint16_t>> expected = {
        {&first, 0}, {&first, 1}, {&second, 0}};
    EXPECT_EQ(expected, seen);
    EXPECT_TRUE(RaisesA<SEInvalidOperationException>([&] { all.Next(); }));
    // With an empty column part the name serves as a table prefix. The lower-case b finds B
    // because the fixture's default flags ignore case.
    AEColumnIterator only = scope->GetColumns(Name("b", ""));
    EXPECT_EQ(&second, only.Next().GetNamedRelationalExpr());
    EXPECT_FALSE(only.HasNext());

    // By runs: the rest of the current relation, then each next one whole.
    AEColumnIterator runs = scope->GetColumns();
    // The remaining count is in columns over all the relations, two of A and one of B, and single
    // steps and runs both draw on it.
    EXPECT_EQ(3u, runs.GetRemainingCount());
    runs.Next();
    EXPECT_EQ(2u, runs.GetRemainingCount());
    uint16_t firstColumn = 0;
    uint16_t count = 0;
    // One column of A has been taken already, so the first run starts at column 1 with a count of
    // 1. The next run covers B whole, from column 0.
    EXPECT_EQ(&first, runs.NextRun(firstColumn, count));
    EXPECT_EQ(std::make_pair(uint16_t{1}, uint16_t{1}), std::make_pair(firstColumn, count));
    EXPECT_EQ(&second, runs.NextRun(firstColumn, count));
    EXPECT_EQ(std::make_pair(uint16_t{0}, uint16_t{1}), std::make_pair(firstColumn, count));
    EXPECT_EQ(0u, runs.GetRemainingCount());
    EXPECT_TRUE(RaisesA<SEInvalidOperationException>([&] { runs.NextRun(firstColumn, count); }));
}

TEST_F(QueryScopeTest, GroupingExpressionsCoalesceUnderTheEngineProperty)
{
    // The same grouping expression is added twice. Under Y the two merge into one entry, under N
    // both are kept, and the expected count drives all the checks below.
    for (const auto& [coalesce, count] : {std::make_pair("Y", 1u), std::make_pair("N", 2u)})
    {
        MakeEngine(SQL_IC_MIXED, SQL_IC_MIXED, coalesce);
        SharedPtr<AEQueryScope> scope = Scope(AE_QS_GROUP_BY);
        SharedPtr<AEProxyColumn> first = scope->AddGroupingExpr(MakeLeaf<SharedPtr<AEValueExpr>>("a"));
        ASSERT_FALSE(first.IsNull());
        EXPECT_EQ(0u, first->GetColumnNum());
        SharedPtr<AEProxyColumn> second = scope->AddGroupingExpr(MakeLeaf<SharedPtr<AEValueExpr>>("a"));
        // A null proxy is how the scope reports that the expression was merged into an earlier
        // entry, so callers have to be ready for one.
        EXPECT_EQ(2u == count, !second.IsNull());
        EXPECT_EQ(count, scope->GetProxyColumns().size());
        EXPECT_TRUE(scope->HasAggregation());
        // Nested scopes take the switch over.
        EXPECT_EQ(scope->IsCoalescingGroupByExprs(), Nested(scope)->IsCoalescingGroupByExprs());
        // Later clauses find the grouping expression again.
        scope->SetCurrentClause(AE_QS_SELECT_LIST);
        Leaf again("a");
        // The lookup works by equality, with a new leaf object. Under N, where two equal entries
        // exist, it must settle on the first, number 0.
        SharedPtr<AEProxyColumn> proxy = scope->ProxyGroupingExpr(&again);
        ASSERT_FALSE(proxy.IsNull());
        EXPECT_EQ(0u, proxy->GetColumnNum());
        Leaf other("b");
        EXPECT_TRUE(scope->ProxyGroupingExpr(&other).IsNull());
        // Taking the list empties the scope's aggregation state, so this check has to be the last
        // one on the scope.
        EXPECT_EQ(count, scope->TakeAggrList()->GetChildCount());
    }
}

TEST_F(QueryScopeTest, TheAggregationListFollowsClauseOrder)
{
    // The list is built up in the order GROUP BY, HAVING, select list, ORDER BY. Here g gets
    // position 0, SUM(x) position 1 and MAX(y) position 2.
    SharedPtr<AEQueryScope> scope = Scope(AE_QS_GROUP_BY);
    scope->AddGroupingExpr(MakeLeaf<SharedPtr<AEValueExpr>>("g"));
    scope->SetCurrentClause(AE_QS_HAVING);
    SharedPtr<AEProxyColumn> having = scope->AddAggrFunction(Aggregate("SUM(x)"));
    scope->SetCurrentClause(AE_QS_SELECT_LIST);
    SharedPtr<AEValueExpr> selectSum = Aggregate("SUM(x)");
    SharedPtr<AEProxyColumn> selected = scope->AddAggrFunction(selectSum);
    // The select-list aggregate shares the HAVING one's position and entry.
    EXPECT_EQ(1u, having->GetColumnNum());
    EXPECT_EQ(1u, selected->GetColumnNum());
    // Both proxies point at the very object that HAVING registered. The equal node passed in from
    // the select list is not the one referred to.
    EXPECT_EQ(having->GetRefVal().Get(), selected->GetRefVal().Get());
    EXPECT_NE(selectSum.Get(), selected->GetRefVal().Get());
    EXPECT_FALSE(scope->IsProjectionNeeded());
    scope->SetCurrentClause(AE_QS_ORDER_BY);
    // ORDER BY reuses the SUM(x) that is already listed, so no extra column arises. MAX(y) below
    // occurs in ORDER BY alone, and that makes a projection necessary.
    scope->AddAggrFunction(Aggregate("SUM(x)"));
    EXPECT_FALSE(scope->IsProjectionNeeded());
    SharedPtr<AEProxyColumn> orderOnly = scope->AddAggrFunction(Aggregate("MAX(y)"));
    EXPECT_EQ(2u, orderOnly->GetColumnNum());
    EXPECT_TRUE(scope->IsProjectionNeeded());
    // Every use has a proxy of its own even where the entry is shared: one for g, three for SUM(x)
    // and one for MAX(y). The list itself holds three entries.
    EXPECT_EQ(5u, scope->GetProxyColumns().size());

    // Ownership of the list goes to the caller. A second call has nothing to give and raises, and
    // the scope no longer counts as having an aggregation.
    AutoPtr<AEValueList> list = scope->TakeAggrList();
    EXPECT_EQ(3u, list->GetChildCount());
    EXPECT_TRUE(RaisesA<SEInvalidOperationException>([&] { scope->TakeAggrList(); }));
    EXPECT_FALSE(scope->HasAggregation());
}

TEST(SelectBlockInfoTest, RegistrationsOutOfOrderAreLogicErrors)
{
    AESelectBlockInfo info;
    SharedPtr<AEValueExpr> entry;
    // An aggregate cannot be registered while GROUP BY is being handled. The refusal leaves the
    // list empty, as the position 0 given to the next aggregate shows.
    EXPECT_TRUE(RaisesA<SELogicErrorException>(
        [&] { info.AddAggrFunctionIfNotFound(Aggregate("SUM(x)"), AE_QS_GROUP_BY, entry); }));
    EXPECT_EQ(0u, info.AddAggrFunctionIfNotFound(Aggregate("SUM(x)"), AE_QS_SELECT_LIST, entry));
    // Once a select-list aggregate is in, it is too late for HAVING, and too late for a grouping
    // expression as well, since either would have to stand before entries whose positions are
    // already given out.
    EXPECT_TRUE(RaisesA<SELogicErrorException>(
        [&] { info.AddAggrFunctionIfNotFound(Aggregate("MIN(x)"), AE_QS_HAVING, entry); }));
    EXPECT_TRUE(RaisesA<SELogicErrorException>([&] { info.AddGroupingExpr(MakeLeaf<SharedPtr<AEValueExpr>>("g")); }));
    // The refused calls left no trace: no grouping expression, and the single SUM(x) in the list.
    EXPECT_EQ(0u, info.GetGroupingExprCount());
    EXPECT_EQ(1u, info.GetAggrList()->GetChildCount());
}

TEST_F(QueryScopeTest, BlockFactsAndSortSpecifications)
{
    SharedPtr<AEQueryScope> scope = Scope();
    // Each scope counts its generated names by itself. The nested scope starts at 1 again and does
    // not move the outer counter, which goes on with 3.
    EXPECT_EQ("EXPR_1", scope->GetNextExprColumnName().GetAsUTF8());
    EXPECT_EQ("EXPR_2", scope->GetNextExprColumnName().GetAsUTF8());
    SharedPtr<AEQueryScope> nested = Nested(scope);
    EXPECT_EQ("EXPR_1", nested->GetNextExprColumnName().GetAsUTF8());
    EXPECT_EQ("EXPR_3", scope->GetNextExprColumnName().GetAsUTF8());
    // Past one digit the whole number is written, and nothing beyond it.
    for (int number = 4; number < 10; ++number)
    {
        // Six calls use up EXPR_4 to EXPR_9, so the next name is the first with two digits.
        scope->GetNextExprColumnName();
    }
    EXPECT_EQ(tavro_wstring(L"EXPR_10"), scope->GetNextExprColumnName());

    scope->SetUnnamedExprsAllowedInSelectBlock(false);
    // The switch is copied when a scope is created. A scope nested after the change takes over
    // false, while the one made before it keeps true.
    EXPECT_FALSE(Nested(scope)->GetUnnamedExprsAllowedInSelectBlock());
    EXPECT_TRUE(nested->GetUnnamedExprsAllowedInSelectBlock());
    EXPECT_EQ(TABLE_OPEN_READ_ONLY, scope->GetTableOpenType());
    scope->SetHasDistinct(true);
    scope->SetHasOrderBy(true);
    scope->SetSelectItemCount(3);
    EXPECT_TRUE(scope->HasDistinct() && scope->HasOrderBy());
    EXPECT_EQ(3u, scope->GetSelectItemCount());

    // Each setter refuses null. Taking the sort specification before one is set is an error of
    // state, not of argument.
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>([&] { scope->SetPtSortSpecList(nullptr); }));
    EXPECT_TRUE(RaisesA<SEInvalidOperationException>([&] { scope->TakeSortSpec(); }));
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>(
        [&] { scope->SetSortSpec(AutoPtr<std::vector<SESortSpec>>()); }));
    // The specification can be set once. A second one is refused even when it is empty, and taking
    // it hands it over, so a second take raises again.
    scope->SetSortSpec(AutoPtr<std::vector<SESortSpec>>(new std::vector<SESortSpec>{SESortSpec(1, false)}));
    EXPECT_TRUE(RaisesA<SEInvalidOperationException>(
        [&] { scope->SetSortSpec(AutoPtr<std::vector<SESortSpec>>(new std::vector<SESortSpec>())); }));
    EXPECT_EQ(SESortSpec(1, false), scope->TakeSortSpec()->at(0));
    EXPECT_TRUE(RaisesA<SEInvalidOperationException>([&] { scope->TakeSortSpec(); }));
}

} // namespace
