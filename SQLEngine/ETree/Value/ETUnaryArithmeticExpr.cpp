/*
 * Computes a unary arithmetic expression, reported as negation, in two steps: the operand is
 * fetched into m_operandRequest, and the functor then works out the result from it. The functor is
 * bound to that request once, in the constructor, so it reads each newly fetched operand without
 * being handed it again.
 */
#include "SQLEngine/ETree/Value/ETUnaryArithmeticExpr.h"

#include "../Boolean/ETOperandRequests.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "Support/Tavro.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

ETUnaryArithmeticExpr::ETUnaryArithmeticExpr(Support::SqlTypeMetadata* in_operandMetadata,
                                             Support::SharedPtr<ETValueExpr> in_operand,
                                             Support::AutoPtr<DSIExtUnaryValueFunctor> in_functor)
    : ETUnaryValueExpr(std::move(in_operand)),
      m_operandRequest(in_operandMetadata, true),
      m_functor(std::move(in_functor))
{
    PrepareOperandRequest(m_operandRequest);
    // A null functor is accepted at construction, but RetrieveData() requires one.
    if (!m_functor.IsNull())
    {
        m_functor->SetData(&m_operandRequest);
    }
}

ETUnaryArithmeticExpr::~ETUnaryArithmeticExpr() = default;

void ETUnaryArithmeticExpr::AcceptVisitor(ETNodeVisitor* in_visitor)
{
    TAVRO_ASSERT(in_visitor);
    in_visitor->VisitUnaryArithmeticExpr(this);
}

ETNodeType ETUnaryArithmeticExpr::GetNodeType() const
{
    return ET_NT_VX_NEGATE;
}

Support::tavro_wstring ETUnaryArithmeticExpr::GetLogString() const
{
    return Support::tavro_wstring("ETUnaryArithmeticExpr - (unary)");
}

bool ETUnaryArithmeticExpr::RetrieveData(ETDataRequest& io_data)
{
    TAVRO_ASSERT(!m_functor.IsNull());
    FetchOperand();
    // A NULL operand gives a NULL result without calling the functor, and no further data follows.
    if (m_operandRequest.GetSqlData()->IsNull())
    {
        io_data.GetSqlData()->SetNull(true);
        return false;
    }
    return m_functor->Evaluate(io_data);
}

} // namespace SQLEngine
} // namespace Tavro
