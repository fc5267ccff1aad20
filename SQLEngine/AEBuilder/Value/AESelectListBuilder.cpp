/*
 * Turns the parse node of a select list into an AEValueList, item by item and in order. A star
 * goes through BuildStarColumns to ConstructColumns, which appends one AEColumn per column; any
 * other item is built by AEValueExprBuilder and wrapped in AERename when it has an alias. Star
 * expansion also records runs of columns in the shared query scope, by their position in the list.
 */
#include "SQLEngine/AEBuilder/Value/AESelectListBuilder.h"

#include "SQLEngine/AEBuilder/AEParseShape.h"
#include "SQLEngine/AEBuilder/AEQColumnName.h"
#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEBuilder/Value/AEValueExprBuilder.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEColumnBlock.h"
#include "SQLEngine/AETree/Value/AEUnaryValues.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE_PATH = "AEBuilder/Value/AESelectListBuilder";

} // namespace

AESelectListBuilder::AESelectListBuilder(Support::SharedPtr<AEQueryScope> in_queryScope)
    : m_queryScope(std::move(in_queryScope))
{
    TAVRO_ASSERT(!m_queryScope.IsNull());
}

AESelectListBuilder::~AESelectListBuilder() = default;

void AESelectListBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    m_nodePtr = Support::AutoPtr<AEValueList>(new AEValueList());
    // Runs hold positions in the list being built, so those of an earlier list must go before the
    // first item is added.
    m_queryScope->ClearColumnRuns();
    for (size_t index = 0; index < in_node->GetChildCount(); ++index)
    {
        PSParseNode* item = in_node->GetChild(index);
        if (IsOfKind(item, PS_NT_COLUMN_REFERENCE))
        {
            BuildStarColumns(item);
        }
        else if (IsOfKind(item, PS_NT_DERIVED_COLUMN))
        {
            BuildSelListItem(item);
        }
        else
        {
            SETHROW_INVALID_PT_IN(SOURCE_PATH);
        }
    }
    // Reached when the node has no items, or when its stars expanded to no columns.
    if (0 == m_nodePtr->GetChildCount())
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
}

void AESelectListBuilder::BuildStarColumns(PSParseNode* in_node)
{
    AE_REQUIRE_SHAPE(in_node, 4, 0, SOURCE_PATH);
    TAVRO_ASSERT(PS_FLAG_STAR == in_node->GetChild(3)->GetFlagValue());
    // Children 0 to 2 are catalog, schema and table. A bare star has none of them, so a catalog or
    // schema without a table is rejected.
    if (IsNull(in_node->GetChild(2)))
    {
        if (!IsNull(in_node->GetChild(0)) || !IsNull(in_node->GetChild(1)))
        {
            SETHROW_INVALID_PT_IN(SOURCE_PATH);
        }
        ConstructColumns(m_queryScope->GetColumns());
        return;
    }
    AEQTableName name;
    ReadNamePart(in_node->GetChild(0), name.m_catalogName, name.m_isCatalogNameQuoted);
    ReadNamePart(in_node->GetChild(1), name.m_schemaName, name.m_isSchemaNameQuoted);
    ReadNamePart(in_node->GetChild(2), name.m_tableName, name.m_isTableNameQuoted);
    AEUtils::AdjustCatalogAndSchema(m_queryScope->GetDataEngine().GetContext(), name.m_catalogName,
                                    name.m_schemaName, false);
    ConstructColumns(m_queryScope->GetColumns(name));
}

void AESelectListBuilder::BuildSelListItem(PSParseNode* in_node)
{
    m_nodePtr->AddNode(BuildDerivedColumn(in_node));
}

Support::SharedPtr<AEValueExpr> AESelectListBuilder::BuildDerivedColumn(PSParseNode* in_node)
{
    AE_REQUIRE_SHAPE(in_node, 2, 1, SOURCE_PATH);
    Support::SharedPtr<AEValueExpr> value = AEValueExprBuilder(m_queryScope).Build(in_node->GetChild(0));
    PSParseNode* alias = in_node->GetChild(1);
    if (IsNull(alias))
    {
        return value;
    }
    return Support::SharedPtr<AEValueExpr>(new AERename(value, alias->ToString()));
}

void AESelectListBuilder::ConstructColumns(AEColumnIterator in_columns)
{
    // Taken before NextRun consumes the iterator; it sizes both the list and the block the columns
    // are placed in.
    const size_t columnCount = in_columns.GetRemainingCount();
    m_nodePtr->Reserve(m_nodePtr->GetChildCount() + columnCount);
    AEColumnBlock nodes(columnCount);
    // One record for all: only the relation and the column number change.
    AEColumnInfo info;
    info.SetQueryScopeResolved(m_queryScope.Get());
    while (in_columns.HasNext())
    {
        uint16_t column = 0;
        uint16_t runCount = 0;
        AENamedRelationalExpr* relation = in_columns.NextRun(column, runCount);
        info.SetNamedRelationalExpr(relation);
        relation->ReserveReferencedColumns(runCount);
        // Must come before the loop below, while the child count is still the position of the
        // run's first column: for "a, t.*" with three columns in t, the run starts at 1 and counts
        // 3.
        m_queryScope->AddColumnRun(AEColumnRun{m_nodePtr->GetChildCount(), relation, column, runCount});
        // Compared with != because the end may wrap: a run of 6 from column 65530 has end 0, and
        // column also steps from 65535 to 0. With < such a run would add nothing.
        for (const uint16_t end = static_cast<uint16_t>(column + runCount); column != end; ++column)
        {
            info.SetColumnNumberInNamedRelationalExpr(column);
            m_nodePtr->AddNode(Support::SharedPtr<AEValueExpr>(new (nodes) AEColumn(info)));
        }
    }
}

} // namespace SQLEngine
} // namespace Tavro
