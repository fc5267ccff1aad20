// The materializer's shared steps: the one type rule and the three ways a
// conversion node is added, filter splitting, filters and sorts through
// projections and subqueries, deep copies re-bound to their own relations,
// column offsets in joined rows, and column and proxy re-binding.
#include "expression_testing.h"

#include "../AETree/ae_tree_testing.h"
#include "SQLEngine/AEManipulator/AETreeSearcher.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Boolean/AEAnd.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Relational/AEBinaryRelationalExpr.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/ETree/Value/ETNull.h"
#include "SQLEngine/Materializer/ETMaterializerUtils.h"
#include "SQLEngine/Materializer/ETPushDownContainer.h"
#include "SQLEngine/Materializer/ETPushDownFilter.h"
#include "SQLEngine/Materializer/ETPushDownSort.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace MaterializerTesting;
using AETreeTesting::MakeType;
using Tavro::Support::SqlTypeMetadata;
using Tavro::Support::tavro_wstring;

namespace {

class UtilitiesTest : public ExpressionTest
{
protected:
    // The relation of the FROM list with the name, found under the root.
    static AERelationalExpr* Named(AENode* in_root, const char* in_name)
    {
        for (AENode* node : NodesOfType(in_root, AE_NT_RX_TABLE))
        {
            tavro_wstring name;
            node->GetAsRelationalExpr()->GetAsNamedRelationalExpr()->GetTableName(name);
            if (tavro_wstring(in_name) == name)
            {
                return node->GetAsRelationalExpr();
            }
        }
        return nullptr;
    }

    ETTavroMaterializer m_materializer{m_context.get()};
};

AutoPtr<SqlTypeMetadata> Encoded(AutoPtr<SqlTypeMetadata> in_type, Tavro::Support::EncodingType in_encoding)
{
    in_type->SetEncoding(in_encoding);
    return in_type;
}

} // namespace

// Pairs of types, with and without character lengths compared.
TEST_F(UtilitiesTest, TypesAreEqualByTheOneRule)
{
    struct Case
    {
        const char* m_pair;
        AutoPtr<SqlTypeMetadata> m_first;
        AutoPtr<SqlTypeMetadata> m_second;
        bool m_equalWithoutLengths;
        bool m_equalWithLengths;
    };
    Case cases[] = {
        {"CHAR(10), CHAR(20)", MakeType(SQL_CHAR, -1, -1, 10), MakeType(SQL_CHAR, -1, -1, 20), true, false},
        {"CHAR(10), CHAR(10)", MakeType(SQL_CHAR, -1, -1, 10), MakeType(SQL_CHAR, -1, -1, 10), true, true},
        {"CHAR(10) in two encodings", Encoded(MakeType(SQL_CHAR, -1, -1, 10), Tavro::Support::ENC_UTF_8),
         Encoded(MakeType(SQL_CHAR, -1, -1, 10), Tavro::Support::ENC_UTF_16LE), false, false},
        {"CHAR(10), VARCHAR(10)", MakeType(SQL_CHAR, -1, -1, 10), MakeType(SQL_VARCHAR, -1, -1, 10), false, false},
        {"WVARCHAR(5), WVARCHAR(6)", MakeType(SQL_WVARCHAR, -1, -1, 5), MakeType(SQL_WVARCHAR, -1, -1, 6), true, false},
        {"VARBINARY(10), VARBINARY(20)", MakeType(SQL_VARBINARY, -1, -1, 10), MakeType(SQL_VARBINARY, -1, -1, 20),
         false, false},
        {"VARBINARY(10), VARBINARY(10)", MakeType(SQL_VARBINARY, -1, -1, 10), MakeType(SQL_VARBINARY, -1, -1, 10),
         true, true},
        {"DECIMAL(10,2), DECIMAL(10,3)", MakeType(SQL_DECIMAL, 10, 2), MakeType(SQL_DECIMAL, 10, 3), false, false},
        {"DECIMAL(10,2), DECIMAL(12,2)", MakeType(SQL_DECIMAL, 10, 2), MakeType(SQL_DECIMAL, 12, 2), false, false},
        {"DECIMAL(10,2), DECIMAL(10,2)", MakeType(SQL_DECIMAL, 10, 2), MakeType(SQL_DECIMAL, 10, 2), true, true},
        {"INTEGER, INTEGER UNSIGNED", MakeType(SQL_INTEGER), MakeType(SQL_INTEGER, -1, -1, -1, true), false, false},
        {"INTEGER, BIGINT", MakeType(SQL_INTEGER), MakeType(SQL_BIGINT), false, false},
        {"INTERVAL DAY(2) TO SECOND(3), DAY(4) TO SECOND(3)", MakeType(SQL_INTERVAL_DAY_TO_SECOND, 3, -1, 2),
         MakeType(SQL_INTERVAL_DAY_TO_SECOND, 3, -1, 4), false, false},
        {"INTERVAL DAY(2) TO SECOND(3), DAY(2) TO SECOND(6)", MakeType(SQL_INTERVAL_DAY_TO_SECOND, 3, -1, 2),
         MakeType(SQL_INTERVAL_DAY_TO_SECOND, 6, -1, 2), false, false},
        {"INTERVAL DAY(2) TO SECOND(3) twice", MakeType(SQL_INTERVAL_DAY_TO_SECOND, 3, -1, 2),
         MakeType(SQL_INTERVAL_DAY_TO_SECOND, 3, -1, 2), true, true},
        {"DOUBLE, DOUBLE", MakeType(SQL_DOUBLE), MakeType(SQL_DOUBLE), true, true},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.m_pair);
        EXPECT_EQ(testCase.m_equalWithoutLengths,
                  ETMaterializerUtils::IsMetadataEqual(*testCase.m_first, *testCase.m_second, false));
        EXPECT_EQ(testCase.m_equalWithLengths,
                  ETMaterializerUtils::IsMetadataEqual(*testCase.m_first, *testCase.m_second, true));
        // The value form adds one node exactly when the types differ.
        for (bool compareLengths : {false, true})
        {
            SharedPtr<AEValueExpr> value = AETreeTesting::Typed("x", SQL_INTEGER);
            value->SetMetadata(testCase.m_first->Clone());
            SharedPtr<ETValueExpr> node(new ETNull());
            ETValueExpr* const original = node.Get();
            ETMaterializerUtils::AddConversionNode(value.Get(), testCase.m_second.Get(), node, &m_warnings,
                                                   compareLengths);
            const bool equal = compareLengths ? testCase.m_equalWithLengths : testCase.m_equalWithoutLengths;
            if (equal)
            {
                EXPECT_EQ(original, node.Get());
            }
            else
            {
                ASSERT_EQ(ET_NT_VX_CONVERT, node->GetNodeType());
                EXPECT_EQ(original, node->GetChild(0));
            }
        }
    }
}

// The relational forms: one column (IN and quantified subqueries) and every
// column, each adding one relational conversion at most.
TEST_F(UtilitiesTest, RelationsGetOneConversionOnlyWhereAColumnsTypeDiffers)
{
    BoundCondition("a = 1", "t");
    AERelationalExpr* table = m_relations.front().Get();
    auto typesOf = [&] {
        std::vector<SqlTypeMetadata*> types;
        for (uint16_t column = 0; column < table->GetColumnCount(); ++column)
        {
            types.push_back(table->GetColumn(column)->GetMetadata());
        }
        return types;
    };
    AutoPtr<SqlTypeMetadata> integer = table->GetColumn(0)->GetMetadata()->Clone();
    AutoPtr<SqlTypeMetadata> bigint = MakeType(SQL_BIGINT);
    AutoPtr<SqlTypeMetadata> wider = table->GetColumn(6)->GetMetadata()->Clone();
    wider->SetLengthOrIntervalPrecision(wider->GetLengthOrIntervalPrecision() + 10);

    AutoPtr<ETRelationalExpr> relation(m_scan.Detach());
    ETRelationalExpr* const scan = relation.Get();
    ETMaterializerUtils::AddConversionNode(integer.Get(), table, relation, &m_warnings);
    EXPECT_EQ(scan, relation.Get());
    ETMaterializerUtils::AddConversionNode(typesOf(), table, relation, &m_warnings, true);
    EXPECT_EQ(scan, relation.Get());
    // A wider character column counts only where lengths are compared.
    std::vector<SqlTypeMetadata*> types = typesOf();
    types[6] = wider.Get();
    ETMaterializerUtils::AddConversionNode(types, table, relation, &m_warnings, false);
    EXPECT_EQ(scan, relation.Get());
    ETMaterializerUtils::AddConversionNode(types, table, relation, &m_warnings, true);
    ASSERT_EQ(ET_NT_RX_CONVERT, relation->GetNodeType());
    EXPECT_EQ(scan, relation->GetChild(0));
    EXPECT_EQ(table->GetColumnCount(), relation->GetColumnCount());

    ETRelationalExpr* const converted = relation.Get();
    ETMaterializerUtils::AddConversionNode(bigint.Get(), table, relation, &m_warnings);
    ASSERT_EQ(ET_NT_RX_CONVERT, relation->GetNodeType());
    EXPECT_EQ(converted, relation->GetChild(0));
}

// (a AND b) AND (c OR d) gives a, b and c OR d, in written order.
TEST_F(UtilitiesTest, AFilterSplitsIntoItsTopLevelConjunctsInWrittenOrder)
{
    AutoPtr<AEBooleanExpr> condition = Where("SELECT * FROM t WHERE (a = 1 AND NOT b = 2) AND (c = 3 OR d = 4)");
    Tavro::Support::AutoVector<IPushDownFilter> filters;
    ETMaterializerUtils::SplitFilterForPushDown(condition.Get(), filters);
    // The conjuncts as the tree orders them, left operands first (the
    // builder nests the last conjunct it reads first).
    std::vector<AEBooleanExpr*> conjuncts;
    std::function<void(AEBooleanExpr*)> collect = [&](AEBooleanExpr* in_node) {
        if (AE_NT_BX_AND != in_node->GetNodeType())
        {
            conjuncts.push_back(in_node);
            return;
        }
        collect(in_node->GetAsAnd()->GetLeftOperand());
        collect(in_node->GetAsAnd()->GetRightOperand());
    };
    collect(condition.Get());
    ASSERT_EQ(3u, filters.size());
    ASSERT_EQ(3u, conjuncts.size());
    std::multiset<AENodeType> kinds;
    for (size_t index = 0; index < filters.size(); ++index)
    {
        EXPECT_EQ(conjuncts[index], filters[index]->GetFilter());
        kinds.insert(filters[index]->GetFilter()->GetNodeType());
    }
    EXPECT_EQ((std::multiset<AENodeType>{AE_NT_BX_COMPARISON, AE_NT_BX_NOT, AE_NT_BX_OR}), kinds);
    for (IPushDownFilter* filter : filters)
    {
        EXPECT_FALSE(filter->WasPushedDown());
    }
}

// A projection passes the filters offered to it, never the sort; a subquery
// passes the filters that do not read it as they are, and those that do
// rewritten over its projection, marking the offered filter when the
// rewritten one is taken.
TEST_F(UtilitiesTest, FiltersAndSortsPassProjectionsAndSubqueries)
{
    AutoPtr<AEBooleanExpr> condition =
        Where("SELECT * FROM (SELECT x + 1 AS y, s FROM t) q CROSS JOIN u WHERE y > 5 AND u.f = 2");
    ASSERT_EQ(1u, m_relations.size());
    AESubQuery* subquery = NodesOfType(m_relations.front().Get(), AE_NT_RX_SUBQUERY).at(0)->GetAsRelationalExpr()->GetAsSubQuery();
    Tavro::Support::AutoVector<IPushDownFilter> offered;
    ETMaterializerUtils::SplitFilterForPushDown(condition.Get(), offered);
    ASSERT_EQ(2u, offered.size());
    ETPushDownContainer incoming(nullptr);
    incoming.AddFilters(offered.begin(), offered.end());
    ETPushDownSort sort({SESortSpec(0, true)}, false, false);
    incoming.SetSort(&sort);

    // Through the projection: both filters, no sort.
    AEProject* project = subquery->GetOperand()->GetAsProject();
    ETPushDownContainer belowProject(nullptr);
    AutoPtr<IPushDownSort> unused;
    ETMaterializerUtils::PushDownThroughProject(project, &incoming, belowProject, unused);
    EXPECT_EQ(incoming.GetFilters(), belowProject.GetFilters());
    EXPECT_EQ(nullptr, belowProject.GetSort());
    ETPushDownContainer none(nullptr);
    ETMaterializerUtils::PushDownThroughProject(project, nullptr, none, unused);
    EXPECT_TRUE(none.GetFilters().empty());

    // Through the subquery: y > 5 reads x + 1 > 5; u.f = 2 passes as it is.
    AutoPtr<AEQuery> statement(new AEQuery(AutoPtr<AEQueryOperation>(m_relations.front().Detach())));
    m_context->SetCurrentlyMaterializingStatement(statement.Get());
    ETPushDownContainer belowSubquery(nullptr);
    Tavro::Support::AutoVector<IPushDownFilter> wrappers;
    ETMaterializerUtils::PushDownThroughSubquery(&m_materializer, subquery, &incoming, belowSubquery, wrappers);
    m_context->SetCurrentlyMaterializingStatement(nullptr);
    ASSERT_EQ(1u, wrappers.size());
    ASSERT_EQ(2u, belowSubquery.GetFilters().size());
    EXPECT_EQ(wrappers[0], belowSubquery.GetFilters()[0]);
    EXPECT_EQ(offered[1], belowSubquery.GetFilters()[1]);
    EXPECT_EQ(&sort, belowSubquery.GetSort());
    AEBooleanExpr* rewritten = wrappers[0]->GetFilter();
    EXPECT_NE(offered[0]->GetFilter(), rewritten);
    EXPECT_FALSE(AETreeSearcher::IsRelationReferencedInSubTree(subquery, rewritten));
    // The projected expression, copied with its name.
    const AENode* left = rewritten->GetAsComparison()->GetLeftOperand()->GetChild(0);
    ASSERT_EQ(AE_NT_VX_RENAME, left->GetNodeType());
    ASSERT_EQ(AE_NT_VX_ADD, left->GetChild(0)->GetNodeType());
    EXPECT_NE(project->GetProjectionList()->GetChild(0), left);
    EXPECT_TRUE(left->IsEqual(project->GetProjectionList()->GetChild(0)));
    // The original still reads the subquery.
    EXPECT_TRUE(AETreeSearcher::IsRelationReferencedInSubTree(subquery, offered[0]->GetFilter()));
    EXPECT_FALSE(offered[0]->WasPushedDown());
    wrappers[0]->SetIsPushedDown();
    EXPECT_TRUE(offered[0]->WasPushedDown());
    EXPECT_TRUE(wrappers[0]->WasPushedDown());
}

// Over a UNION only the sort passes; an operand of an unexpected kind is
// refused.
TEST_F(UtilitiesTest, ASubqueryOverAUnionPassesOnlyTheSortAndAnUnexpectedOperandIsRefused)
{
    AutoPtr<AEBooleanExpr> condition =
        Where("SELECT * FROM (SELECT a FROM t UNION SELECT a FROM u) q WHERE q.a > 5");
    AESubQuery* subquery = NodesOfType(m_relations.front().Get(), AE_NT_RX_SUBQUERY).at(0)->GetAsRelationalExpr()->GetAsSubQuery();
    ASSERT_EQ(AE_NT_RX_UNION, subquery->GetOperand()->GetNodeType());
    ETPushDownFilter filter(condition.Get());
    ETPushDownContainer incoming(nullptr);
    incoming.AddFilter(&filter);
    ETPushDownSort sort({SESortSpec(0, false)}, false, false);
    incoming.SetSort(&sort);
    ETPushDownContainer below(nullptr);
    Tavro::Support::AutoVector<IPushDownFilter> wrappers;
    ETMaterializerUtils::PushDownThroughSubquery(&m_materializer, subquery, &incoming, below, wrappers);
    EXPECT_TRUE(below.GetFilters().empty());
    EXPECT_TRUE(wrappers.empty());
    EXPECT_EQ(&sort, below.GetSort());

    // A subquery straight over a selection.
    AutoPtr<AEBooleanExpr> kept = Where("SELECT * FROM t WHERE a = 1");
    AutoPtr<AERelationalExpr> select(new AESelect(std::move(m_relations.front()), std::move(kept)));
    AESubQuery odd(std::move(select), tavro_wstring("q"), false, true);
    ETPushDownContainer refused(nullptr);
    EXPECT_EQ("InvalidOperation|PushDownThroughSubquery|Materializer/ETMaterializerUtils",
              RaisedWithParameters([&] {
                  ETMaterializerUtils::PushDownThroughSubquery(&m_materializer, &odd, &incoming, refused, wrappers);
              }));
    ETPushDownContainer nothing(nullptr);
    ETMaterializerUtils::PushDownThroughSubquery(&m_materializer, &odd, nullptr, nothing, wrappers);
    EXPECT_EQ(nullptr, nothing.GetSort());
}

// A copy's references to relations copied with it name the copies; outer
// references still name the outer relation.
TEST_F(UtilitiesTest, ACopyIsReboundToItsOwnRelations)
{
    AutoPtr<AEBooleanExpr> condition = Where("SELECT * FROM t WHERE EXISTS (SELECT * FROM u WHERE u.f = t.a)");
    AutoPtr<AEBooleanExpr> copy = ETMaterializerUtils::CloneBooleanExpr(condition.Get());
    AERelationalExpr* originalU = Named(condition.Get(), "u");
    AERelationalExpr* copiedU = Named(copy.Get(), "u");
    ASSERT_NE(nullptr, originalU);
    ASSERT_NE(nullptr, copiedU);
    ASSERT_NE(originalU, copiedU);
    AERelationalExpr* outer = m_relations.front().Get();
    size_t inner = 0;
    size_t outerReferences = 0;
    for (AENode* node : NodesOfType(copy.Get(), AE_NT_VX_COLUMN))
    {
        AERelationalExpr* named = node->GetAsValueExpr()->GetAsColumn()->GetNamedRelationalExpr();
        EXPECT_NE(originalU, named);
        inner += (copiedU == named) ? 1 : 0;
        outerReferences += (outer == named) ? 1 : 0;
    }
    EXPECT_LE(1u, inner);
    EXPECT_EQ(1u, outerReferences);
}

// In (A JOIN B) JOIN C the columns of C start after those of A JOIN B, and
// columns re-bound to one node for the whole join read at those offsets.
TEST_F(UtilitiesTest, ColumnsOfJoinedRelationsAreReboundAtTheirOffsets)
{
    AutoPtr<AEBooleanExpr> condition =
        Where("SELECT * FROM t INNER JOIN u ON t.a = u.a INNER JOIN w ON u.a = w.a WHERE w.g = t.b AND u.f = 1");
    AERelationalExpr* join = m_relations.front().Get();
    MarkerRelation a;
    MarkerRelation b;
    MarkerRelation c;
    Named(join, "t")->SetMaterializedExpr(&a);
    Named(join, "u")->SetMaterializedExpr(&b);
    Named(join, "w")->SetMaterializedExpr(&c);
    struct Case
    {
        ETRelationalExpr* m_sought;
        bool m_found;
        uint16_t m_offset;
    };
    MarkerRelation elsewhere;
    for (const Case& testCase : {Case{&a, true, 0}, Case{&b, true, 9}, Case{&c, true, 11}, Case{&elsewhere, false, 0}})
    {
        uint16_t offset = 0;
        EXPECT_EQ(testCase.m_found, ETMaterializerUtils::GetColumnOffset(join, testCase.m_sought, offset));
        EXPECT_EQ(testCase.m_offset, offset);
    }

    // One node stands for the join: w.g is column 11 + 1 of it, t.b column
    // 1, u.f column 9 + 1; the ON conditions are skipped.
    MarkerRelation whole(ET_NT_RX_INNER_JOIN);
    AENode* root = condition.Get();
    ETRelationalExpr* replacement = &whole;
    AENode* skip = join;
    ETMaterializerUtils::UpdateColumnReferences(root, skip, join, replacement);
    std::vector<uint16_t> numbers;
    for (AENode* node : NodesOfType(condition.Get(), AE_NT_VX_COLUMN))
    {
        AEColumn* column = node->GetAsValueExpr()->GetAsColumn();
        EXPECT_EQ(&whole, column->GetMaterializedRelationalExpr());
        numbers.push_back(column->GetColumnNum());
    }
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ((std::vector<uint16_t>{1, 10, 12}), numbers);
    for (AENode* node : NodesOfType(join, AE_NT_VX_COLUMN))
    {
        EXPECT_EQ(nullptr, node->GetAsValueExpr()->GetAsColumn()->GetMaterializedRelationalExpr());
    }
}

// Proxies of a scope are bound to the relation below, algebraic or
// materialized, once each.
TEST_F(UtilitiesTest, ProxiesAreBoundToTheirRelation)
{
    AutoPtr<AEBooleanExpr> condition = Where("SELECT * FROM t WHERE a = 1");
    AERelationalExpr* table = m_relations.front().Get();
    SharedPtr<AEValueExpr> column(new AEColumn(table->GetAsNamedRelationalExpr(), 0));
    AEValueList list;
    list.AddNode(SharedPtr<AEValueExpr>(new AEProxyColumn(column, m_scope.Get(), nullptr, 0)));
    list.AddNode(SharedPtr<AEValueExpr>(new AEProxyColumn(column, m_scope.Get(), nullptr, 1)));
    ETMaterializerUtils::UpdateProxyColRefs(&list, table, m_scope.Get());
    MarkerRelation materialized;
    ETMaterializerUtils::UpdateProxyColRefs(&list, &materialized, m_scope.Get());
    for (size_t index = 0; index < list.GetChildCount(); ++index)
    {
        AEProxyColumn* proxy = list.GetChild(index)->GetAsProxyColumn();
        EXPECT_EQ(table, proxy->GetRelationalExpr());
        EXPECT_EQ(&materialized, proxy->GetMaterializedRelationalExpr());
    }
}
