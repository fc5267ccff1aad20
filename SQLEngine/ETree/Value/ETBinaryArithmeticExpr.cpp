#include "SQLEngine/ETree/Value/ETBinaryArithmeticExpr.h"

#include "../Boolean/ETOperandRequests.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

struct OperatorEntry
{
    ETNodeType m_nodeType;
    const char* m_logString;
};

// By SEArithmeticExprType; negation belongs to the unary node. The division's
// text ends in a backslash, as the tree log has always shown it.
constexpr OperatorEntry BINARY_OPERATORS[] = {
    {ET_NT_VX_ADD, "ETBinaryArithmeticExpr +"},
    {ET_NT_VX_SUBTRACT, "ETBinaryArithmeticExpr -"},
    {ET_NT_VX_MULTIPLY, "ETBinaryArithmeticExpr *"},
    {ET_NT_VX_DIVIDE, "ETBinaryArithmeticExpr \\"},
};

const OperatorEntry& EntryOf(SEArithmeticExprType in_arithType)
{
    // Compared unsigned, so that a negative operator is outside too.
    const auto index = static_cast<size_t>(static_cast<uint32_t>(in_arithType));
    if (index >= sizeof(BINARY_OPERATORS) / sizeof(BINARY_OPERATORS[0]))
    {
        SETHROW_INVALID_ARG();
    }
    return BINARY_OPERATORS[index];
}

} // namespace

ETBinaryArithmeticExpr::ETBinaryArithmeticExpr(SEArithmeticExprType in_arithType,
                                               Support::SqlTypeMetadata* in_leftMetadata,
                                               Support::SharedPtr<ETValueExpr> in_left,
                                               Support::SqlTypeMetadata* in_rightMetadata,
                                               Support::SharedPtr<ETValueExpr> in_right,
                                               Support::AutoPtr<DSIExtBinaryValueFunctor> in_functor)
    : ETBinaryValueExpr(std::move(in_left), std::move(in_right)),
      m_leftRequest(in_leftMetadata, true),
      m_rightRequest(in_rightMetadata, true),
      m_functor(std::move(in_functor)),
      m_arithType(in_arithType)
{
    PrepareOperandRequests(m_leftRequest, m_rightRequest, m_functor.Get());
}

ETBinaryArithmeticExpr::~ETBinaryArithmeticExpr() = default;

void ETBinaryArithmeticExpr::AcceptVisitor(ETNodeVisitor* in_visitor)
{
    TAVRO_ASSERT(in_visitor);
    in_visitor->VisitBinaryArithmeticExpr(this);
}

ETNodeType ETBinaryArithmeticExpr::GetNodeType() const
{
    return EntryOf(m_arithType).m_nodeType;
}

Support::tavro_wstring ETBinaryArithmeticExpr::GetLogString() const
{
    return Support::tavro_wstring(EntryOf(m_arithType).m_logString);
}

bool ETBinaryArithmeticExpr::RetrieveData(ETDataRequest& io_data)
{
    TAVRO_ASSERT(!m_functor.IsNull());
    ResetCache();
    FetchOperands();
    return m_functor->Evaluate(io_data);
}

void ETBinaryArithmeticExpr::ResetCache()
{
    ClearOperandHolder(m_leftRequest);
    ClearOperandHolder(m_rightRequest);
}

} // namespace SQLEngine
} // namespace Tavro
