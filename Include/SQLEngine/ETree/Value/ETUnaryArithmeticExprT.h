#pragma once

#include "SQLEngine/ETree/Value/ETUnaryArithmeticExpr.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

// A negation node over a compiled functor F, which applies the NULL rule:
// the operand is cleared and fetched, then F answers. More never remains.
template <class F>
class ETUnaryArithmeticExprT : public ETUnaryArithmeticExpr
{
public:
    ETUnaryArithmeticExprT(Support::SqlTypeMetadata* in_operandMetadata, Support::SharedPtr<ETValueExpr> in_operand)
        : ETUnaryArithmeticExpr(in_operandMetadata, std::move(in_operand), Support::AutoPtr<DSIExtUnaryValueFunctor>()),
          m_arithFunctor(m_operandRequest)
    {
    }

    bool RetrieveData(ETDataRequest& io_data) override
    {
        FetchOperand();
        m_arithFunctor(io_data);
        return false;
    }

private:
    F m_arithFunctor;
};

} // namespace SQLEngine
} // namespace Tavro
