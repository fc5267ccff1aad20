/*
 * Builds an AEProcedure from a procedure call parse node. It splits the call into an optional
 * return value and the procedure part, takes catalog, schema and name from the latter, opens the
 * procedure through the data engine and collects the arguments as value expressions.
 * AEProcCallInfo carries the opened procedure, the argument list and the return value flag between
 * these steps. The procedure has to be open before the arguments are built, as a call with an
 * empty argument list reads the parameters from it.
 */
#include "SQLEngine/AEBuilder/Relational/AEProcedureBuilder.h"

#include "DSI/IParameterMetadata.h"
#include "SQLEngine/AEBuilder/AEBuilderUtilities.h"
#include "SQLEngine/AEBuilder/AEParseShape.h"
#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEBuilder/Value/AEValueExprBuilder.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtProcedure.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/SEFunctionNames.h"
#include "Support/NumberCast.h"

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::SharedPtr;
using Support::tavro_wstring;

namespace {

const char* const SOURCE_PATH = "AEBuilder/Relational/AEProcedureBuilder";

bool IsReturnValue(DSI::IParameterMetadata* in_description)
{
    return DSI::DSI_PARAM_RETURN_VALUE == in_description->GetParameterType();
}

} // namespace

AEProcedureBuilder::AEProcedureBuilder(DSIExtSqlDataEngine* in_dataEngine) : m_dataEngine(in_dataEngine)
{
    TAVRO_ASSERT(m_dataEngine);
}

AEProcedureBuilder::~AEProcedureBuilder() = default;

void AEProcedureBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node && (PS_NT_PROCEDURE_CALL == in_node->GetNonTerminalType()));
    BuildProcedureCall(in_node);
    TAVRO_ASSERT(!m_nodePtr.IsNull());
}

void AEProcedureBuilder::BuildProcedureCall(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node && (PS_NT_PROCEDURE_CALL == in_node->GetNonTerminalType()));
    // A null child 1 has to be refused here, because BuildProcInfo goes straight on to that node's
    // own children.
    if ((2 != in_node->GetChildCount()) || IsNull(in_node->GetChild(1)))
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    AEProcCallInfo info = BuildProcInfo(in_node);
    m_nodePtr =
        AutoPtr<AEProcedure>(new AEProcedure(info.m_procedure, std::move(info.m_arguments), info.m_hasReturnValue));
}

AEProcCallInfo AEProcedureBuilder::BuildProcInfo(PSParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    if (2 != in_node->GetChildCount())
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    // Child 1 is the procedure part: its child 0 holds the qualifier and the name, its child 1 the
    // arguments that BuildParamsList reads.
    PSParseNode* procedureNode = in_node->GetChild(1);
    TAVRO_ASSERT(procedureNode);
    PSParseNode* child0 = procedureNode->GetChild(0);
    TAVRO_ASSERT(child0);
    TAVRO_ASSERT(child0->GetChild(1));
    const tavro_wstring name = child0->GetChild(1)->ToString();

    tavro_wstring catalog(L"");
    tavro_wstring schema(L"");
    PSParseNode* qualifier = child0->GetChild(0);
    // For an unqualified name AdjustCatalogAndSchema starts from an empty catalog and an empty
    // schema.
    if (!IsNull(qualifier))
    {
        GetIdentifier(qualifier->GetChild(0), catalog);
        GetIdentifier(qualifier->GetChild(1), schema);
    }
    DSIExtDataEngineContext* context = m_dataEngine->GetContext();
    AEUtils::AdjustCatalogAndSchema(context, catalog, schema, true);

    AEProcCallInfo info;
    info.m_procedure = m_dataEngine->OpenProcedure(catalog, schema, name);
    if (info.m_procedure.IsNull())
    {
        SETHROW(SE_ERR_STORED_PROCEDURE_NOT_FOUND,
                GetSchemaQualifiedNameForEntity(!schema.IsEmpty(), catalog, schema, name, AEBuilderUtilities::GetCatalogSeparator(*context)));
    }
    BuildParamsList(in_node, info);
    return info;
}

// Puts the return value, when there is one, ahead of the arguments, so m_hasReturnValue tells
// readers of the list whether entry 0 is the return value.
void AEProcedureBuilder::BuildParamsList(PSParseNode* in_node, AEProcCallInfo& io_info)
{
    TAVRO_ASSERT(in_node);
    io_info.m_hasReturnValue = false;
    io_info.m_arguments = AutoPtr<AEValueList>(new AEValueList());

    // This scope is created from the data engine and not from a parent scope, so the arguments
    // have no enclosing query whose columns they could name.
    AEValueExprBuilder values(AEQueryScope::CreateQueryScope(*m_dataEngine));
    PSParseNode* returnValue = in_node->GetChild(0);
    TAVRO_ASSERT(returnValue);
    if (!IsNull(returnValue))
    {
        io_info.m_hasReturnValue = true;
        SharedPtr<AEValueExpr> retVal = values.Build(returnValue);
        TAVRO_ASSERT(!retVal.IsNull());
        io_info.m_arguments->AddNode(retVal);
    }

    PSParseNode* arguments = in_node->GetChild(1)->GetChild(1);
    TAVRO_ASSERT(arguments);
    // A null argument node and an empty argument list differ: the first adds nothing, while the
    // second asks for a marker per declared parameter.
    if (IsNull(arguments))
    {
        return;
    }
    if (0 == arguments->GetChildCount())
    {
        AddImplicitDefaultParameters(io_info);
        return;
    }
    for (size_t index = 0; index < arguments->GetChildCount(); ++index)
    {
        PSParseNode* psParam = arguments->GetChild(index);
        TAVRO_ASSERT(psParam);
        SharedPtr<AEValueExpr> aeParam = values.Build(psParam);
        TAVRO_ASSERT(!aeParam.IsNull());
        io_info.m_arguments->AddNode(aeParam);
    }
}

void AEProcedureBuilder::AddImplicitDefaultParameters(AEProcCallInfo& io_info)
{
    std::vector<DSI::IParameterMetadata*>* descriptions = io_info.m_procedure->GetParameters();
    // There is nothing to fill in when the procedure offers no description list or describes
    // nothing but its return value.
    if ((nullptr == descriptions) || ((1 == descriptions->size()) && IsReturnValue(descriptions->front())))
    {
        return;
    }
    DSIExtDataEngineContext* context = m_dataEngine->GetContext();
    TAVRO_ASSERT(context);
    // The return value keeps its place in the numbering though it gets no
    // marker, so that the markers number as the parameters they stand for.
    uint16_t counter = 0;
    for (DSI::IParameterMetadata* description : *descriptions)
    {
        // Example: for a return value followed by two parameters the counter skips 1 and the
        // markers are 2 and 3. A count beyond 65535 raises an error instead of wrapping round to
        // 0.
        counter = Support::tavro_number_cast_throw<uint16_t>(counter + 1, __func__, SOURCE_PATH, __LINE__);
        if (IsReturnValue(description))
        {
            continue;
        }
        SharedPtr<AEValueExpr> parameter(new AEParameter(counter, true, context));
        context->AddParameter(parameter->GetAsParameter());
        io_info.m_arguments->AddNode(parameter);
    }
}

} // namespace SQLEngine
} // namespace Tavro
