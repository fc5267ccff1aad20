#include "SQLEngine/AEBuilder/Value/AEColumnBuilder.h"

#include "SQLEngine/AEBuilder/AEParseShape.h"
#include "SQLEngine/AEBuilder/AEQColumnName.h"
#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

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

void AEColumnBuilder::GetQualifiedColumnName(DSIExtDataEngineContext* /*in_context*/, PSParseNode* in_node,
                                             AEQColumnName& out_name)
{
    TAVRO_ASSERT(in_node);
    if (!IsOfKind(in_node, PS_NT_COLUMN_REFERENCE) || !HasShape(in_node, 4, 0) || IsNull(in_node->GetChild(3)))
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    ReadNamePart(in_node->GetChild(0), out_name.m_catalogName, out_name.m_isCatalogNameQuoted);
    ReadNamePart(in_node->GetChild(1), out_name.m_schemaName, out_name.m_isSchemaNameQuoted);
    ReadNamePart(in_node->GetChild(2), out_name.m_tableName, out_name.m_isTableNameQuoted);
    ReadNamePart(in_node->GetChild(3), out_name.m_columnName, out_name.m_isColumnNameQuoted);
}

void AEColumnBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node)
{
    AEQColumnName name;
    GetQualifiedColumnName(m_queryScope->GetDataEngine().GetContext(), in_node, name);
    AEColumnInfo info;
    m_queryScope->ResolveColumn(name, info);
    if (nullptr == info.GetNamedRelationalExpr())
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    m_nodePtr = Support::SharedPtr<AEValueExpr>(new AEColumn(info));
}

} // namespace SQLEngine
} // namespace Tavro
