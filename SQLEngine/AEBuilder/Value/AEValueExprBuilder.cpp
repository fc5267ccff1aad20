#include "SQLEngine/AEBuilder/Value/AEValueExprBuilder.h"

#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AETree/Value/AEIntervalLiteral.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSIntervalLiteralParseNode.h"
#include "SQLEngine/Parser/PSLiteralParseNode.h"
#include "SQLEngine/Parser/PSParameterParseNode.h"

namespace Tavro {
namespace SQLEngine {

AEValueExprBuilder::AEValueExprBuilder(Support::SharedPtr<AEQueryScope> in_queryScope)
    : m_queryScope(std::move(in_queryScope))
{
    TAVRO_ASSERT(!m_queryScope.IsNull());
}

AEValueExprBuilder::~AEValueExprBuilder() = default;

void AEValueExprBuilder::VisitLiteralParseNode(PSLiteralParseNode* in_node)
{
    // A literal as the parser reads it has no sign: a minus is a node above it.
    m_nodePtr = Support::SharedPtr<AEValueExpr>(new AELiteral(in_node->GetLiteralType(), in_node->ToString(), false, true));
}

void AEValueExprBuilder::VisitIntervalLiteralParseNode(PSIntervalLiteralParseNode* in_node)
{
    m_nodePtr = Support::SharedPtr<AEValueExpr>(new AEIntervalLiteral(
        in_node->GetLiteralType(), in_node->ToString(), in_node->GetLeadingFieldPrecision(),
        in_node->GetFractionalSecondsPrecision()));
}

void AEValueExprBuilder::VisitParameterParseNode(PSParameterParseNode* in_node)
{
    DSIExtDataEngineContext* context = m_queryScope->GetDataEngine().GetContext();
    AEParameter* parameter = new AEParameter(in_node->GetIndex(), in_node->IsDefaultValue(), context);
    m_nodePtr = Support::SharedPtr<AEValueExpr>(parameter);
    context->AddParameter(parameter);
}

} // namespace SQLEngine
} // namespace Tavro
