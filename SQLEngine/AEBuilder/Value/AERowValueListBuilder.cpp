/*
 * Builds the children of a row value list, in order, into one value list, so a row of three
 * expressions gives three values. The list reaches m_nodePtr only when the whole row has been
 * built.
 */
#include "SQLEngine/AEBuilder/Value/AERowValueListBuilder.h"

#include "SQLEngine/AEBuilder/AEParseShape.h"
#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEBuilder/Value/AEValueExprBuilder.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

namespace Tavro {
namespace SQLEngine {

AERowValueListBuilder::AERowValueListBuilder(Support::SharedPtr<AEQueryScope> in_queryScope)
    : m_queryScope(std::move(in_queryScope))
{
    TAVRO_ASSERT(!m_queryScope.IsNull());
}

AERowValueListBuilder::~AERowValueListBuilder() = default;

void AERowValueListBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node && (PS_NT_ROW_VALUE_LIST == in_node->GetNonTerminalType()));
    Support::AutoPtr<AEValueList> row(new AEValueList());
    AEValueExprBuilder values(m_queryScope);
    // The row's size is known, so room is made once.
    row->Reserve(in_node->GetChildCount());
    for (size_t index = 0; index < in_node->GetChildCount(); ++index)
    {
        row->AddNode(values.Build(in_node->GetChild(index)));
    }
    m_nodePtr = std::move(row);
}

} // namespace SQLEngine
} // namespace Tavro
