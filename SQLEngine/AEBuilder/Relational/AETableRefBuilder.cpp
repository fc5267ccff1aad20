#include "SQLEngine/AEBuilder/Relational/AETableRefBuilder.h"

#include "SQLEngine/AEBuilder/AEParseShape.h"
#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEBuilder/Relational/AEJoinedTableBuilder.h"
#include "SQLEngine/AEBuilder/Relational/AEPivotBuilder.h"
#include "SQLEngine/AEBuilder/Relational/AEUnpivotBuilder.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Relational/AECrossJoin.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/DSIExtResultSet.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const TABLE_REF_SOURCE_PATH = "AEBuilder/Relational/AETableRefBuilder";
const char* const TABLE_REF_LIST_SOURCE_PATH = "AEBuilder/Relational/AETableRefListBuilder";
const char* const TABLE_NAME_SOURCE_PATH = "AEBuilder/Relational/AETableNameBuilder";

} // namespace

AETableRefListBuilder::AETableRefListBuilder(Support::SharedPtr<AEQueryScope> in_queryScope)
    : m_queryScope(std::move(in_queryScope))
{
    TAVRO_ASSERT(!m_queryScope.IsNull());
}

AETableRefListBuilder::~AETableRefListBuilder() = default;

void AETableRefListBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    TAVRO_ASSERT(PS_NT_TABLE_REFERENCE_LIST == in_node->GetNonTerminalType());
    const size_t count = in_node->GetChildCount();
    if (0 == count)
    {
        SETHROW_INVALID_PT_IN(TABLE_REF_LIST_SOURCE_PATH);
    }
    AETableRefBuilder references(m_queryScope);
    Support::AutoPtr<AERelationalExpr> result = references.Build(in_node->GetChild(0));
    for (size_t index = 1; index < count; ++index)
    {
        result = Support::AutoPtr<AERelationalExpr>(
            new AECrossJoin(std::move(result), references.Build(in_node->GetChild(index))));
    }
    m_nodePtr = std::move(result);
}

AETableRefBuilder::AETableRefBuilder(Support::SharedPtr<AEQueryScope> in_queryScope)
    : m_queryScope(std::move(in_queryScope))
{
    TAVRO_ASSERT(!m_queryScope.IsNull());
}

AETableRefBuilder::~AETableRefBuilder() = default;

void AETableRefBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    switch (in_node->GetNonTerminalType())
    {
    case PS_NT_TABLE_REFERENCE:
        BuildTableReference(in_node);
        return;
    // Each registers its result in this scope itself.
    case PS_NT_PIVOT_CLAUSE:
        m_nodePtr = AEPivotBuilder(m_queryScope).Build(in_node);
        return;
    case PS_NT_UNPIVOT_CLAUSE:
        m_nodePtr = AEUnpivotBuilder(m_queryScope).Build(in_node);
        return;
    default:
        m_nodePtr = AEJoinedTableBuilder(m_queryScope).Build(in_node);
        return;
    }
}

void AETableRefBuilder::BuildTableReference(PSNonTerminalParseNode* in_node)
{
    AE_REQUIRE_SHAPE(in_node, 3, 1, TABLE_REF_SOURCE_PATH);
    PSParseNode* table = in_node->GetChild(0);
    if (!IsOfKind(table, PS_NT_TABLE_NAME) || !IsNull(in_node->GetChild(1)) || !IsNull(in_node->GetChild(2)))
    {
        SETHROW(SE_ERR_OPT_FEAT_NOT_IMPL);
    }
    Support::AutoPtr<AERelationalExpr> relation = AETableNameBuilder(m_queryScope).Build(table);
    m_queryScope->AddTableSymbol(relation->GetAsNamedRelationalExpr());
    m_nodePtr = std::move(relation);
}

AETableNameBuilder::AETableNameBuilder(Support::SharedPtr<AEQueryScope> in_queryScope)
    : m_queryScope(std::move(in_queryScope))
{
    TAVRO_ASSERT(!m_queryScope.IsNull());
}

AETableNameBuilder::~AETableNameBuilder() = default;

void AETableNameBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node)
{
    if (!IsOfKind(in_node, PS_NT_TABLE_NAME) || !HasShape(in_node, 2, 2) ||
        !HasShape(in_node->GetChild(0), 2, 0))
    {
        SETHROW_INVALID_PT_IN(TABLE_NAME_SOURCE_PATH);
    }
    PSParseNode* schemaName = in_node->GetChild(0);
    Support::tavro_wstring catalog;
    Support::tavro_wstring schema;
    Support::tavro_wstring table;
    GetIdentifier(schemaName->GetChild(0), catalog);
    GetIdentifier(schemaName->GetChild(1), schema);
    GetIdentifier(in_node->GetChild(1), table);
    Support::SharedPtr<DSIExtResultSet> opened =
        m_queryScope->GetDataEngine().OpenTable(catalog, schema, table, m_queryScope->GetTableOpenType());
    if (opened.IsNull())
    {
        SETHROW(SE_ERR_TABLE_OR_VIEW_NOT_FOUND, table);
    }
    m_nodePtr = Support::AutoPtr<AERelationalExpr>(new AETable(opened));
}

} // namespace SQLEngine
} // namespace Tavro
