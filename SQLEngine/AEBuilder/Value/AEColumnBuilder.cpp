/*
 * Turns a column reference or a bare identifier into a column expression. Both visit methods fill
 * an AEQColumnName and meet in BuildResolved, where the query scope looks the name up and the
 * answer decides which node is made. GetQualifiedColumnName uses no builder state and takes its
 * context as an argument.
 */
#include "SQLEngine/AEBuilder/Value/AEColumnBuilder.h"

#include "SQLEngine/AEBuilder/AEParseShape.h"
#include "SQLEngine/AEBuilder/AEQColumnName.h"
#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSIdentifierParseNode.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/SEColumnNumbers.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE_PATH = "AEBuilder/Value/AEColumnBuilder";

} // namespace

AEColumnBuilder::AEColumnBuilder(Support::SharedPtr<AEQueryScope> in_queryScope)
    : m_queryScope(std::move(in_queryScope))
{
    TAVRO_ASSERT(!m_queryScope.IsNull());
}

AEColumnBuilder::~AEColumnBuilder() = default;

void AEColumnBuilder::GetQualifiedColumnName(DSIExtDataEngineContext* in_context, PSParseNode* in_node,
                                             AEQColumnName& out_name)
{
    TAVRO_ASSERT(in_context);
    TAVRO_ASSERT(in_node);
    // Catalog, schema and table are not tested for null here, but the fourth child, the column
    // name, has to be present.
    if (!IsOfKind(in_node, PS_NT_COLUMN_REFERENCE) || !HasShape(in_node, 4, 0) || IsNull(in_node->GetChild(3)))
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    ReadNamePart(in_node->GetChild(0), out_name.m_catalogName, out_name.m_isCatalogNameQuoted);
    ReadNamePart(in_node->GetChild(1), out_name.m_schemaName, out_name.m_isSchemaNameQuoted);
    // Catalog and schema are adjusted as a pair, so both must have been read before this call.
    AEUtils::AdjustCatalogAndSchema(in_context, out_name.m_catalogName, out_name.m_schemaName, false);
    ReadNamePart(in_node->GetChild(2), out_name.m_tableName, out_name.m_isTableNameQuoted);
    ReadNamePart(in_node->GetChild(3), out_name.m_columnName, out_name.m_isColumnNameQuoted);
}

void AEColumnBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    if (PS_NT_COLUMN_REFERENCE != in_node->GetNonTerminalType())
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    BuildColumnReference(in_node);
}

void AEColumnBuilder::VisitIdentifierParseNode(PSIdentifierParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    BuildColumnName(in_node);
}

void AEColumnBuilder::BuildColumnReference(PSNonTerminalParseNode* in_node)
{
    AEQColumnName name;
    GetQualifiedColumnName(m_queryScope->GetDataEngine().GetContext(), in_node, name);
    BuildResolved(name);
}

void AEColumnBuilder::BuildColumnName(PSIdentifierParseNode* in_identifier)
{
    // A bare name fills the column part alone; the other parts keep their initial state when the
    // scope resolves it.
    AEQColumnName name;
    ReadNamePart(in_identifier, name.m_columnName, name.m_isColumnNameQuoted);
    BuildResolved(name);
}

void AEColumnBuilder::BuildResolved(const AEQColumnName& in_name)
{
    AEColumnInfo info;
    m_queryScope->ResolveColumn(in_name, info);
    // No earlier result may be waiting here, as either branch below would replace it.
    TAVRO_ASSERT(m_nodePtr.IsNull());
    // A relation in the answer means that the column was found, and the node is made from the
    // resolved information, not from the name.
    if (nullptr != info.GetNamedRelationalExpr())
    {
        TAVRO_ASSERT(info.IsValid());
        m_nodePtr = Support::SharedPtr<AEValueExpr>(new AEColumn(info));
        return;
    }
    // Only an UPSERT's scope answers with a name and no relation; the column
    // is bound when the statement's target is known, a bare name as well.
    TAVRO_ASSERT(SE_INVALID_COLUMN_NUMBER == info.GetColumnNumberInNamedRelationalExpr());
    // This node carries the name as written, since there is no relation or column number to store
    // yet.
    m_nodePtr = Support::SharedPtr<AEValueExpr>(new AERelationshipColumn(in_name));
}

} // namespace SQLEngine
} // namespace Tavro
