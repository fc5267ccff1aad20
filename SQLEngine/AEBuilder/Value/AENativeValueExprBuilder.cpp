/*
 * Builds the expression for a native value: a text handed to the data engine, with an optional
 * PASSING clause for its arguments and a RETURNING clause for its result type. The steps run in a
 * fixed order, since the engine's object is created from the text and the parameter names, and the
 * final node needs that object, the result metadata and the arguments together.
 */
#include "SQLEngine/AEBuilder/Value/AENativeValueExprBuilder.h"

#include "DSI/DSIColumn.h"
#include "SQLEngine/AEBuilder/AEBuilderUtilities.h"
#include "SQLEngine/AEBuilder/AEParseShape.h"
#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Value/AENativeValueExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExtNativeValueExpression.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

#include <vector>

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::tavro_wstring;

namespace {

const char* const SOURCE_PATH = "AEBuilder/Value/AENativeValueExprBuilder";

} // namespace

AENativeValueExprBuilder::AENativeValueExprBuilder(Support::SharedPtr<AEQueryScope> in_queryScope)
    : m_queryScope(std::move(in_queryScope))
{
}

AENativeValueExprBuilder::~AENativeValueExprBuilder() = default;

void AENativeValueExprBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node && (PS_NT_NATIVE_VALUE == in_node->GetNonTerminalType()));
    BuildNativeValueExpr(in_node);
    TAVRO_ASSERT(!m_nodePtr.IsNull());
}

void AENativeValueExprBuilder::BuildNativeValueExpr(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node && (PS_NT_NATIVE_VALUE == in_node->GetNonTerminalType()));
    AE_REQUIRE_SHAPE(in_node, 3, 1, SOURCE_PATH);
    PSParseNode* text = in_node->GetChild(0);
    PSParseNode* returning = in_node->GetChild(2);
    // The text must be a literal and RETURNING must be there; only the PASSING child in between
    // may be a null node.
    if ((PS_DT_LITERAL != text->GetDataType()) || !IsOfKind(returning, PS_NT_RETURNING_CLAUSE))
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    tavro_wstring nativeText;
    GetIdentifier(text, nativeText);

    TAVRO_ASSERT(!m_queryScope.IsNull());
    AutoPtr<DSI::DSIResultSetColumn> resultColumn = AEBuilderUtilities::CreateColumn(returning, *m_queryScope);

    AutoPtr<AEValueList> arguments(new AEValueList());
    Support::AutoVector<Support::SqlTypeMetadata> parameterTypes;
    std::vector<tavro_wstring> parameterNames;
    PSParseNode* passing = in_node->GetChild(1);
    // Without PASSING the arguments, types and names all stay empty, and the expression is created
    // with no parameters.
    if (!IsNull(passing))
    {
        AEBuilderUtilities::BuildNativePassingClause(*passing, m_queryScope, *arguments, parameterTypes,
                                                     parameterNames);
    }

    Support::SharedPtr<DSIExtNativeValueExpression> nativeValue =
        m_queryScope->GetDataEngine().CreateNativeValueExpression(nativeText, parameterNames);
    // An engine that returns no object for the text has not done its part, so this is raised as an
    // invalid operation.
    if (nativeValue.IsNull())
    {
        SETHROW_INVALID_OPR_IN("CreateNativeValueExpression", SOURCE_PATH);
    }
    // The engine's object is told of the parameter types before they are checked for missing
    // metadata; keep this order, or the check would run ahead of the notification.
    nativeValue->NotifyParameterMetadata(parameterTypes, true);
    AEUtils::CheckNativeParameterForNullMetadata(parameterTypes);
    m_nodePtr = Support::SharedPtr<AEValueExpr>(new AENativeValueExpr(
        nativeValue, *resultColumn->GetMetadata(), std::move(arguments), parameterTypes, parameterNames));
}

} // namespace SQLEngine
} // namespace Tavro
