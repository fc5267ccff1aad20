#include "SQLEngine/ETree/Value/ETNativeValueExpr.h"

#include "SQLEngine/DSIExtParameterValue.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {
const char* const SOURCE_PATH = "ETree/Value/ETNativeValueExpr";
} // namespace

ETNativeValueExpr::ETNativeValueExpr(Support::SharedPtr<DSIExtNativeValueExpression> in_nativeExpression,
                                     const std::vector<Support::SqlTypeMetadata*>& in_argumentTypes,
                                     const std::vector<Support::tavro_wstring>& in_argumentNames,
                                     Support::AutoPtr<ETValueList> in_arguments)
    : m_nativeExpression(std::move(in_nativeExpression)),
      m_argumentTypes(in_argumentTypes),
      m_arguments(std::move(in_arguments)),
      m_argumentNames(in_argumentNames),
      m_isOpen(false)
{
    if (m_nativeExpression.IsNull() || m_arguments.IsNull() || (m_argumentNames.size() != m_argumentTypes.size()))
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
}

ETNativeValueExpr::~ETNativeValueExpr() = default;

ET_DEFINE_NODE_OPERATIONS(ETNativeValueExpr, ET_NT_VX_NATIVE, VisitNativeValueExpr)

void ETNativeValueExpr::Close()
{
    m_arguments->Close();
    m_isOpen = false;
}

void ETNativeValueExpr::Open()
{
    if (m_isOpen)
    {
        SETHROW_LOGIC_ERROR_IN(SOURCE_PATH);
    }
    m_arguments->Open();
    try
    {
        std::vector<DSIExtNamedInputParameterValue> arguments;
        arguments.reserve(m_argumentTypes.size());
        for (size_t i = 0; i < m_argumentTypes.size(); ++i)
        {
            arguments.emplace_back(m_argumentNames.at(i), m_argumentTypes[i], m_arguments->GetNode(i));
        }
        m_evaluation = m_nativeExpression->Evaluate(arguments);
    }
    catch (...)
    {
        m_arguments->Close();
        throw;
    }
    m_isOpen = true;
}

bool ETNativeValueExpr::RetrieveData(ETDataRequest& io_request)
{
    TAVRO_ASSERT(!m_evaluation.IsNull());
    return m_evaluation->RetrieveData(io_request);
}

bool ETNativeValueExpr::UpdateReturningMetadata(Support::SqlTypeMetadata& io_returningType)
{
    return m_nativeExpression->UpdateReturningMetadata(io_returningType, m_expectedReturningType);
}

} // namespace SQLEngine
} // namespace Tavro
