// The semantic checks over small trees and query scopes: aggregates and the
// clauses and query blocks of their columns, grouping, sort keys, dynamic
// parameters, subqueries, predicate operands and set operations.
#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AETree/AENodeUtils.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/AETree/AESort.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AEUnaryValues.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Parser/PSLiteralParseNode.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSParameterParseNode.h"
#include "SQLEngine/Parser/PSRootParseNode.h"

#include "../AEBuilder/named_relation_testing.h"
#include "../Parser/parse_tree_testing.h"
#include "engine_testing.h"
#include "result_metadata_testing.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <functional>
#include <string>
#include <vector>

using namespace AETreeTesting;

namespace {

using Value = SharedPtr<AEValueExpr>;

// A one-operand node of any kind over an operand of any class: aggregates
// and subqueries for the checks, which look at kinds and children only.
template <AENodeType Type, class Operand = AEValueExpr, class Holder = SharedPtr<Operand>>
class KindUnary : public AEUnaryExprT<AEValueExpr, Operand, Holder>
{
public:
    explicit KindUnary(Holder in_operand) : AEUnaryExprT<AEValueExpr, Operand, Holder>(std::move(in_operand)) {}
    void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
    AutoPtr<AENode> Clone() const override { return AutoPtr<AENode>(); }
    AENodeType GetNodeType() const override { return Type; }
    tavro_wstring GetLogString() const override { return tavro_wstring("KindUnary"); }
};


Value Aggregate(Value in_argument)
{
    return Value(new KindUnary<AE_NT_VX_AGGR_FN>(std::move(in_argument)));
}

Value ValueSubquery(Value in_inside)
{
    return Value(new KindUnary<AE_NT_VX_SUBQUERY>(std::move(in_inside)));
}

Value Plus(Value in_left, Value in_right)
{
    return Value(new Binary<Value>(std::move(in_left), std::move(in_right)));
}

Value Number(const char* in_text)
{
    return Value(new AELiteral(PS_LT_UNSIGNED_INT, tavro_wstring(in_text), false, true));
}

class SemanticsTest : public FerrowTest::EngineTest
{
protected:
    void SetUp() override
    {
        m_engine = Engine();
        m_engine->CreateContext();
        m_outer = AEQueryScope::CreateQueryScope(*m_engine);
        m_inner = AEQueryScope::CreateQueryScope(m_outer);
    }

public:
    // A column of table t resolved in a scope.
    Value Column(const char* in_name, AEQueryScope* in_scope, int16_t in_sqlType = SQL_INTEGER,
                 bool in_isSortable = true)
    {
        // A reference answers from its relation's column: each call adds one.
        SharedPtr<AEValueExpr> target = AEBuilderTesting::NamedColumn(in_name, "t");
        target->SetMetadata(Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
                                ->CreateNewSqlTypeMetadata(in_sqlType));
        target->GetColumnMetadata()->m_sortable = in_isSortable;
        m_table.m_columns.push_back(target);
        AEColumnInfo info(&m_table, static_cast<uint16_t>(m_table.m_columns.size() - 1));
        info.SetQueryScopeResolved(in_scope);
        return Value(new AEColumn(info));
    }
    Value Inner(const char* in_name) { return Column(in_name, m_inner.Get()); }
    Value Outer(const char* in_name) { return Column(in_name, m_outer.Get()); }

protected:

    std::unique_ptr<FerrowTest::MemoryDataEngine> m_engine;
    SharedPtr<AEQueryScope> m_outer;
    SharedPtr<AEQueryScope> m_inner;
    AEBuilderTesting::TestTable m_table{"t", {}};
};

struct AggregateCase
{
    const char* m_label;
    AEQSClauseType m_clause;
    AEQSClauseType m_outerClause;
    std::function<Value(SemanticsTest&)> m_argument;
    const char* m_raised; // "" when accepted
    int m_scope;          // accepted: 0 none, 1 the inner, 2 the outer scope
};

TEST_F(SemanticsTest, AggregatesStandWhereTheirColumnsAllowThem)
{
    const std::vector<AggregateCase> cases = {
        {"where, own column", AE_QS_WHERE, AE_QS_SELECT_LIST, [](SemanticsTest& t) { return t.Inner("a"); },
         "AggrFunctionInWhere", 0},
        {"where, constant", AE_QS_WHERE, AE_QS_SELECT_LIST, [](SemanticsTest&) { return Number("1"); },
         "AggrFunctionInWhere", 0},
        {"on, own column", AE_QS_FROM, AE_QS_SELECT_LIST, [](SemanticsTest& t) { return t.Inner("a"); },
         "AggrFunctionInOn", 0},
        {"group by, constant", AE_QS_GROUP_BY, AE_QS_SELECT_LIST, [](SemanticsTest&) { return Number("1"); },
         "AggrFnAndSubQueryInGroupBy", 0},
        {"two blocks", AE_QS_SELECT_LIST, AE_QS_SELECT_LIST,
         [](SemanticsTest& t) { return Plus(t.Inner("a"), t.Outer("x")); }, "MultiColumnsInAggrFn", 0},
        {"select list, constant", AE_QS_SELECT_LIST, AE_QS_WHERE, [](SemanticsTest&) { return Number("1"); }, "", 0},
        {"having, own column", AE_QS_HAVING, AE_QS_WHERE, [](SemanticsTest& t) { return t.Inner("a"); }, "", 1},
        {"where, outer building its select list", AE_QS_WHERE, AE_QS_SELECT_LIST,
         [](SemanticsTest& t) { return t.Outer("x"); }, "", 2},
        {"where, outer building having", AE_QS_WHERE, AE_QS_HAVING, [](SemanticsTest& t) { return t.Outer("x"); }, "",
         2},
        {"where, outer building where", AE_QS_WHERE, AE_QS_WHERE, [](SemanticsTest& t) { return t.Outer("x"); },
         "AggrFunctionInWhere", 0},
        {"on, outer building where", AE_QS_FROM, AE_QS_WHERE, [](SemanticsTest& t) { return t.Outer("x"); },
         "AggrFunctionInOn", 0},
        {"having, outer building its from", AE_QS_HAVING, AE_QS_FROM, [](SemanticsTest& t) { return t.Outer("x"); },
         "AggrFunctionNotInSelListOrHaving", 0},
        {"pivot, outer building where", AE_QS_PIVOT, AE_QS_WHERE, [](SemanticsTest& t) { return t.Outer("x"); }, "",
         2},
        // The columns of a subquery in the argument belong to another block.
        {"subquery columns skipped", AE_QS_SELECT_LIST, AE_QS_SELECT_LIST,
         [](SemanticsTest& t) { return Plus(t.Inner("a"), ValueSubquery(t.Outer("x"))); }, "", 1},
    };
    for (const AggregateCase& c : cases)
    {
        m_inner->SetCurrentClause(c.m_clause);
        m_outer->SetCurrentClause(c.m_outerClause);
        Value argument = c.m_argument(*this);
        if (*c.m_raised)
        {
            EXPECT_EQ(c.m_raised, RaisedSqlError([&] {
                          AESemantics::CheckAggrFnColRefs(argument.Get(), m_inner.Get());
                      }).at(0))
                << c.m_label;
            continue;
        }
        AEQueryScope* expected = (0 == c.m_scope) ? nullptr : ((1 == c.m_scope) ? m_inner.Get() : m_outer.Get());
        EXPECT_EQ(expected, AESemantics::CheckAggrFnColRefs(argument.Get(), m_inner.Get())) << c.m_label;
    }

    Value twoBlocks = Plus(Inner("a"), Outer("x"));
    EXPECT_EQ(nullptr, AESemantics::FindUniqueQueryScope(twoBlocks.Get(), false));
    Value proxy(new AEProxyColumn(Inner("a"), m_outer.Get(), nullptr, 0));
    Value mixed = Plus(Inner("b"), proxy);
    EXPECT_EQ(nullptr, AESemantics::FindUniqueQueryScope(mixed.Get(), false));
    EXPECT_EQ(m_inner.Get(), AESemantics::FindUniqueQueryScope(Plus(Inner("a"), Inner("b")).Get(), true));
}

TEST_F(SemanticsTest, SelectListEntriesAreAggregatesOrGroupedColumns)
{
    AEColumn* column = nullptr;
    Value a = Inner("a");
    EXPECT_EQ(-1, AESemantics::DetermineExprType(a.Get(), m_inner.Get(), column));
    ASSERT_EQ(a.Get(), column);
    EXPECT_EQ("t.a", AEUtils::GetQColString(column).GetAsUTF8());
    // A column of another block is neither, and is not held.
    EXPECT_EQ(0, AESemantics::DetermineExprType(Outer("x").Get(), m_inner.Get(), column));
    EXPECT_EQ(nullptr, column);
    EXPECT_EQ(1, AESemantics::DetermineExprType(Plus(Number("1"), Aggregate(Inner("b"))).Get(), m_inner.Get(),
                                                column));
    EXPECT_EQ(1, AESemantics::DetermineExprType(Plus(Outer("x"), Aggregate(Inner("b"))).Get(), m_inner.Get(),
                                                column));
    EXPECT_EQ(1, AESemantics::DetermineExprType(Plus(ValueSubquery(Inner("a")), Aggregate(Inner("b"))).Get(),
                                                m_inner.Get(), column));
    EXPECT_EQ(0, AESemantics::DetermineExprType(Number("2").Get(), m_inner.Get(), column));

    // Either order; the error names the column that is not grouped, even
    // when a column of another block came between.
    EXPECT_EQ((std::vector<std::string>{"NonGroupingColInSelList", "t.a"}), RaisedSqlError([&] {
                  AESemantics::DetermineExprType(Plus(Inner("a"), Aggregate(Inner("b"))).Get(), m_inner.Get(), column);
              }));
    EXPECT_EQ((std::vector<std::string>{"NonGroupingColInSelList", "t.a"}), RaisedSqlError([&] {
                  AESemantics::DetermineExprType(Plus(Aggregate(Inner("b")), Inner("a")).Get(), m_inner.Get(), column);
              }));
    EXPECT_EQ((std::vector<std::string>{"NonGroupingColInSelList", "t.a"}), RaisedSqlError([&] {
                  AESemantics::DetermineExprType(Plus(Plus(Inner("a"), Outer("x")), Aggregate(Inner("b"))).Get(),
                                                 m_inner.Get(), column);
              }));
    // A proxy column of the block names itself.
    Value referenced = Inner("c");
    AEProxyColumn* proxy = new AEProxyColumn(referenced, m_inner.Get(), nullptr, 0);
    Value proxyValue(proxy);
    proxy->GetColumnMetadata()->m_name = tavro_wstring("alias");
    EXPECT_EQ((std::vector<std::string>{"NonGroupingColInSelList", "alias"}), RaisedSqlError([&] {
                  AESemantics::DetermineExprType(Plus(proxyValue, Aggregate(Inner("b"))).Get(), m_inner.Get(), column);
              }));
}

TEST_F(SemanticsTest, SortKeysNameSortableEntries)
{
    AEValueList selectList;
    selectList.AddNode(Inner("a"));
    selectList.AddNode(Value(new AERename(Column("b", m_inner.Get(), SQL_LONGVARCHAR, false), tavro_wstring("r"))));

    struct Case
    {
        const char* m_label;
        std::function<Value()> m_key;
        std::vector<std::string> m_raised; // empty when accepted
    };
    const std::vector<Case> cases = {
        {"position 1", [] { return Number("1"); }, {}},
        {"position 0", [] { return Number("0"); }, {"OrderByPositionNumberOutOfRange"}},
        {"position 3", [] { return Number("3"); }, {"OrderByPositionNumberOutOfRange"}},
        // The second entry is a rename of a column that cannot be sorted.
        {"position 2", [] { return Number("2"); }, {"InvalidOrderByColumn", "t.b"}},
        {"a column", [&] { return Inner("z"); }, {}},
        {"an expression", [&] { return Plus(Inner("a"), Inner("z")); }, {}},
        {"a parameter",
         [this] { return Value(new AEParameter(1, false, m_engine->GetContext())); },
         {"InvalidOrderByExpression"}},
        {"an unsortable literal",
         [] {
             Value literal(new AELiteral(PS_LT_CHAR_STR, tavro_wstring("'x'"), false, false));
             literal->GetColumnMetadata()->m_sortable = false;
             return literal;
         },
         {"InvalidOrderByExpression"}},
    };
    for (const Case& c : cases)
    {
        Value key = c.m_key();
        if (c.m_raised.empty())
        {
            EXPECT_NO_THROW(AESemantics::CheckSortKey(&selectList, key)) << c.m_label;
            continue;
        }
        EXPECT_EQ(c.m_raised, RaisedSqlError([&] { AESemantics::CheckSortKey(&selectList, key); })) << c.m_label;
    }
    // A position past 32 bits fails in the number's conversion.
    EXPECT_ANY_THROW(AESemantics::CheckSortKey(&selectList, Number("4294967296")));

    EXPECT_EQ("LOBInOrderByOrGroupBy",
              RaisedSqlError([] { AESemantics::RejectLongVarBinInValExpr(Typed("k", SQL_LONGVARBINARY).Get()); }).at(0));
    EXPECT_NO_THROW(AESemantics::RejectLongVarBinInValExpr(Typed("k", SQL_LONGVARCHAR).Get()));
}

// A sort node's keys are zero-based positions into its operand's columns,
// whatever the restricted count; the key types are the ORDER BY list's check.
TEST_F(SemanticsTest, SortNodesKeepTheirKeysInsideTheOperand)
{
    struct Case
    {
        const char* m_label;
        std::vector<uint16_t> m_keys;
        uint16_t m_restriction;
        bool m_isRaised;
    };
    auto twoColumns = [] {
        return AutoPtr<AERelationalExpr>(new ColumnsRelation({{SQL_INTEGER, "t", "a"}, {SQL_LONGVARBINARY, "t", "b"}}));
    };
    const std::vector<Case> cases = {
        {"ORDER BY 1", {0}, 0, false},
        {"ORDER BY 2, 1", {1, 0}, 0, false},
        {"ORDER BY 3", {2}, 0, true},
        {"ORDER BY 1, 3", {0, 2}, 0, true},
        {"a key past the restricted count", {1}, 1, false},
        {"the last position of 16 bits", {65535}, 0, true},
    };
    for (const Case& c : cases)
    {
        AutoPtr<std::vector<SESortSpec>> keys(new std::vector<SESortSpec>());
        for (uint16_t key : c.m_keys)
        {
            keys->emplace_back(key, true);
        }
        if (c.m_isRaised)
        {
            EXPECT_EQ(std::vector<std::string>{"OrderByPositionNumberOutOfRange"},
                      RaisedSqlError([&] { AESort(twoColumns(), std::move(keys), c.m_restriction); }))
                << c.m_label;
            continue;
        }
        AESort sort(twoColumns(), std::move(keys), c.m_restriction);
        EXPECT_NO_THROW(AESemantics::ValidateSortNode(&sort)) << c.m_label;
    }

    // The check reads the operand the node has now.
    AESort sort(AutoPtr<AERelationalExpr>(
                    new ColumnsRelation({{SQL_INTEGER, "t", "a"}, {SQL_INTEGER, "t", "b"}, {SQL_INTEGER, "t", "c"}})),
                AutoPtr<std::vector<SESortSpec>>(new std::vector<SESortSpec>{{2, true}}), 0);
    sort.TakeOperand();
    sort.SetOperand(twoColumns());
    EXPECT_EQ(std::vector<std::string>{"OrderByPositionNumberOutOfRange"},
              RaisedSqlError([&] { AESemantics::ValidateSortNode(&sort); }));
}

// Only a bare parameter directly in the aggregation list has no type to take.
TEST_F(SemanticsTest, AggregationsRefuseBareParameters)
{
    auto parameter = [this] { return Value(new AEParameter(1, false, m_engine->GetContext())); };
    struct Case
    {
        const char* m_label;
        std::function<std::vector<Value>()> m_entries;
        bool m_isRaised;
    };
    const std::vector<Case> cases = {
        {"a column", [&] { return std::vector<Value>{Inner("a")}; }, false},
        {"a bare parameter", [&] { return std::vector<Value>{parameter()}; }, true},
        {"a parameter after a column",
         [&] {
             return std::vector<Value>{Inner("a"), parameter()};
         },
         true},
        {"a parameter in an expression", [&] { return std::vector<Value>{Plus(parameter(), Inner("a"))}; }, false},
        {"a parameter under an aggregate", [&] { return std::vector<Value>{Aggregate(parameter())}; }, false},
    };
    for (const Case& c : cases)
    {
        AutoPtr<AEValueList> entries(new AEValueList());
        for (const Value& entry : c.m_entries())
        {
            entries->AddNode(entry);
        }
        auto make = [&] {
            return AutoPtr<AEAggregate>(new AEAggregate(
                AutoPtr<AERelationalExpr>(new ColumnsRelation({{SQL_INTEGER, "t", "a"}})), AutoPtr<AEValueList>(),
                AEAggregate::OrdinalReferenceMap(), std::move(entries), m_inner.Get()));
        };
        if (c.m_isRaised)
        {
            EXPECT_EQ((std::vector<std::string>{"DynParamNotAllowed", "GROUP BY"}), RaisedSqlError(make)) << c.m_label;
            continue;
        }
        AutoPtr<AEAggregate> aggregate = make();
        EXPECT_NO_THROW(AESemantics::CanDynParamInferType(aggregate.Get())) << c.m_label;
    }

    // The check reads the list the node has now.
    AutoPtr<AEValueList> entries(new AEValueList());
    entries->AddNode(Inner("a"));
    AEAggregate aggregate(AutoPtr<AERelationalExpr>(new ColumnsRelation({{SQL_INTEGER, "t", "a"}})),
                          AutoPtr<AEValueList>(), AEAggregate::OrdinalReferenceMap(), std::move(entries),
                          m_inner.Get());
    aggregate.GetAggregationList()->AddNode(parameter());
    EXPECT_EQ((std::vector<std::string>{"DynParamNotAllowed", "GROUP BY"}),
              RaisedSqlError([&] { AESemantics::CanDynParamInferType(&aggregate); }));
}

TEST_F(SemanticsTest, ListsRejectDynamicParameters)
{
    Tavro::SQLEngine::PSNonTerminalParseNode::InitializeMaps();
    ParseTreeTesting::NodeRegistry nodes;
    PSParseNode* parameter = nodes.Make<Tavro::SQLEngine::PSParameterParseNode>(1, false);
    PSParseNode* literal = nodes.Make<Tavro::SQLEngine::PSLiteralParseNode>(tavro_wstring("1"), PS_LT_UNSIGNED_INT);
    PSParseNode* nested = nodes.NonTerminal(PS_NT_LIKE, {nodes.Identifier("a"), parameter});
    PSParseNode* orderBy = nodes.NonTerminal(PS_NT_ORDER_BY, {literal, nested});
    PSParseNode* groupBy = nodes.NonTerminal(PS_NT_GROUP_BY, {nodes.Identifier("b")});
    PSParseNode* bare = nodes.NonTerminal(PS_NT_GROUP_BY, {nodes.Make<Tavro::SQLEngine::PSParameterParseNode>(2, false)});
    PSParseNode* root = nodes.NonTerminal(PS_NT_LIKE, {orderBy, groupBy, bare});
    AutoPtr<Tavro::SQLEngine::PSRootParseNode> owner = nodes.MakeRoot(*root);
    EXPECT_EQ((std::vector<std::string>{"DynParamNotAllowed", "ORDER BY"}),
              RaisedSqlError([&] { AESemantics::RejectDynParamsInList(orderBy, tavro_wstring("ORDER BY")); }));
    EXPECT_NO_THROW(AESemantics::RejectDynParamsInList(groupBy, tavro_wstring("GROUP BY")));
    EXPECT_EQ((std::vector<std::string>{"DynParamNotAllowed", "GROUP BY"}),
              RaisedSqlError([&] { AESemantics::RejectDynParamsInList(bare, tavro_wstring("GROUP BY")); }));
}

TEST_F(SemanticsTest, SubqueriesAndAggregatesAreFound)
{
    EXPECT_FALSE(AESemantics::FindSetFnsAndSubQueries(nullptr));
    EXPECT_FALSE(AESemantics::FindSetFnsAndSubQueries(Plus(Inner("a"), Number("1")).Get()));
    EXPECT_TRUE(AESemantics::FindSetFnsAndSubQueries(Plus(Inner("a"), Aggregate(Inner("b"))).Get()));
    EXPECT_TRUE(AESemantics::FindSetFnsAndSubQueries(Plus(Number("1"), ValueSubquery(Inner("b"))).Get()));
    Value countStar(new KindUnary<AE_NT_VX_COUNTSTAR>(Number("1")));
    EXPECT_TRUE(AESemantics::FindSetFnsAndSubQueries(countStar.Get()));

    using RelationSubquery = KindUnary<AE_NT_VX_SUBQUERY, AERelationalExpr, AutoPtr<AERelationalExpr>>;
    RelationSubquery single(AutoPtr<AERelationalExpr>(new ColumnsRelation({{SQL_INTEGER, "t", "a"}})));
    EXPECT_NO_THROW(AESemantics::RejectSQWithMultiExprs(&single));
    EXPECT_TRUE(IsSubQuery(&single));
    RelationSubquery twoColumns(
        AutoPtr<AERelationalExpr>(new ColumnsRelation({{SQL_INTEGER, "t", "a"}, {SQL_INTEGER, "t", "b"}})));
    EXPECT_EQ("MultiExprsInSubQuery", RaisedSqlError([&] { AESemantics::RejectSQWithMultiExprs(&twoColumns); }).at(0));
    ColumnsRelation relational({{SQL_INTEGER, "t", "a"}, {SQL_INTEGER, "t", "b"}}, AE_NT_RX_SUBQUERY);
    EXPECT_TRUE(IsSubQuery(&relational));
    EXPECT_EQ("MultiExprsInSubQuery", RaisedSqlError([&] { AESemantics::RejectSQWithMultiExprs(&relational); }).at(0));
    ColumnsRelation table({{SQL_INTEGER, "t", "a"}});
    EXPECT_FALSE(IsSubQuery(&table));
    EXPECT_THROW(AESemantics::RejectSQWithMultiExprs(&table), SEInvalidArgumentException);
}

TEST_F(SemanticsTest, LikeNeedsCharactersAndNothingComparesBinaries)
{
    struct Case
    {
        int16_t m_left;
        int16_t m_right;
        PSNonTerminalType m_kind;
        const char* m_raised;
    };
    for (const Case& c : {Case{SQL_VARCHAR, SQL_WCHAR, PS_NT_LIKE, ""},
                          Case{SQL_VARCHAR, SQL_INTEGER, PS_NT_LIKE, "LikePredicateRequiresCharTypes"},
                          Case{SQL_VARBINARY, SQL_CHAR, PS_NT_LIKE, "LikePredicateRequiresCharTypes"},
                          Case{SQL_VARBINARY, SQL_VARBINARY, PS_NT_EQUALS_OP, "CompareBinaryTypesNotSupported"},
                          Case{SQL_INTEGER, SQL_LONGVARBINARY, PS_NT_EQUALS_OP, "CompareBinaryTypesNotSupported"},
                          Case{SQL_INTEGER, SQL_VARCHAR, PS_NT_EQUALS_OP, ""}})
    {
        const std::string label = TypeName(c.m_left) + " " + TypeName(c.m_right);
        if (*c.m_raised)
        {
            EXPECT_EQ(c.m_raised,
                      RaisedSqlError([&] { AESemantics::ValidatePredicateOperands(c.m_left, c.m_right, c.m_kind); })
                          .at(0))
                << label;
        }
        else
        {
            EXPECT_NO_THROW(AESemantics::ValidatePredicateOperands(c.m_left, c.m_right, c.m_kind)) << label;
        }
    }
}

TEST_F(SemanticsTest, CountsMatchAndLeftTypesConvertToTheRight)
{
    TableConversions conversions(std::set<std::pair<int16_t, int16_t>>{{SQL_INTEGER, SQL_VARCHAR}});
    ColumnsRelation two({{SQL_INTEGER, "t", "a"}, {SQL_INTEGER, "t", "b"}});
    ColumnsRelation three({{SQL_INTEGER, "u", "a"}, {SQL_INTEGER, "u", "b"}, {SQL_INTEGER, "u", "c"}});
    EXPECT_EQ((std::vector<std::string>{"InvalidNumberColumnsSet", "UNION"}), RaisedSqlError([&] {
                  AESemantics::ValidateSetOpSelLists(conversions, two, three, tavro_wstring("UNION"));
              }));
    ColumnsRelation numbers({{SQL_INTEGER, "t", "a"}, {SQL_INTEGER, "t", "b"}});
    ColumnsRelation texts({{SQL_INTEGER, "u", "a"}, {SQL_VARCHAR, "u", "b", 5}});
    EXPECT_NO_THROW(AESemantics::ValidateSetOpSelLists(conversions, numbers, texts, tavro_wstring("EXCEPT")));
    // One direction only.
    EXPECT_EQ((std::vector<std::string>{"IncompatibleSetColumnTypes", "EXCEPT", TypeName(SQL_VARCHAR),
                                        TypeName(SQL_INTEGER)}),
              RaisedSqlError([&] {
                  AESemantics::ValidateSetOpSelLists(conversions, texts, numbers, tavro_wstring("EXCEPT"));
              }));
}

} // namespace
