/*
 * Turns a TABLE_VALUE_LIST parse node into one AEInsertionTable, with a value-list row per child
 * node and the target columns handed over at construction.
 */
#include "SQLEngine/AEBuilder/Relational/AEInsertionTableBuilder.h"

#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEBuilder/Value/AERowValueListBuilder.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

namespace Tavro {
namespace SQLEngine {

AEInsertionTableBuilder::AEInsertionTableBuilder(Support::SharedPtr<AEQueryScope> in_queryScope,
                                                 Support::AutoPtr<DSI::IColumns> in_targetColumns)
    : m_queryScope(std::move(in_queryScope)), m_targetColumns(std::move(in_targetColumns))
{
    TAVRO_ASSERT(!m_queryScope.IsNull());
    TAVRO_ASSERT(!m_targetColumns.IsNull());
}

AEInsertionTableBuilder::~AEInsertionTableBuilder() = default;

void AEInsertionTableBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node && (in_node->GetNonTerminalType() == PS_NT_TABLE_VALUE_LIST));
    // Each finished row passes from its AutoPtr to this vector, so the earlier rows still have an
    // owner when a later one fails to build.
    Support::AutoVector<AEValueList> rows;
    AERowValueListBuilder rowBuilder(m_queryScope);
    for (size_t index = 0; index < in_node->GetChildCount(); ++index)
    {
        rows.TakeOwnership(rowBuilder.Build(in_node->GetChild(index)).Detach());
    }
    // The target columns move into the node here, so a builder instance serves a single build.
    m_nodePtr = Support::AutoPtr<AEInsertionTable>(new AEInsertionTable(std::move(m_targetColumns), rows));
}

} // namespace SQLEngine
} // namespace Tavro
