#pragma once

#include "SQLEngine/DSIExtFunctorFactory.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETUnaryValueExpr.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Tavro {
namespace SQLEngine {

// Unary minus over one operand delivering its whole value into a request of
// its own type. This class negates through the driver's functor, which is not
// asked for a NULL operand; the typed subclasses override only RetrieveData.
class ETUnaryArithmeticExpr : public ETUnaryValueExpr
{
public:
    // The metadata is copied; the functor, given the request, is the node's.
    ETUnaryArithmeticExpr(Support::SqlTypeMetadata* in_operandMetadata, Support::SharedPtr<ETValueExpr> in_operand,
                          Support::AutoPtr<DSIExtUnaryValueFunctor> in_functor);
    ~ETUnaryArithmeticExpr() override;

    ET_DECLARE_NODE_OPERATIONS();
    // A NULL operand gives NULL without the functor (which must exist: an
    // internal assertion).
    bool RetrieveData(ETDataRequest& io_data) override;

protected:
    // Clears the operand value and fetches it anew.
    void FetchOperand()
    {
        Support::SqlData* const data = m_operandRequest.GetSqlData();
        data->SetNull(false);
        data->SetLength(0);
        m_operand->RetrieveData(m_operandRequest);
    }

    ETDataRequest m_operandRequest;
    Support::AutoPtr<DSIExtUnaryValueFunctor> m_functor;
};

} // namespace SQLEngine
} // namespace Tavro
