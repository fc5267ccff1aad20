#pragma once

#include "SQLEngine/ETree/Value/ETUnaryArithmeticExpr.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

// A negation node over a compiled functor F: a NULL operand gives NULL, any
// other value goes to F.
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
        if (m_operandRequest.GetSqlData()->IsNull())
        {
            io_data.GetSqlData()->SetNull(true);
            return false;
        }
        return m_arithFunctor(io_data);
    }

private:
    F m_arithFunctor;
};

} // namespace SQLEngine
} // namespace Tavro
