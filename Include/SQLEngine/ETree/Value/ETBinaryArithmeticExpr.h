#pragma once

#include "SQLEngine/DSIExtFunctorFactory.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETBinaryValueExpr.h"
#include "SQLEngine/SEFunctionNames.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Tavro {
namespace SQLEngine {

// left <op> right for + - * /, each operand delivering its whole value into a
// request of its own type (made once and reused for every row; a fixed-size
// value never moves in its holder). This class computes through a functor the
// driver supplies, which decides what a NULL operand gives; the typed
// subclasses override only RetrieveData, so visitors, node type and log see
// them as this class.
class ETBinaryArithmeticExpr : public ETBinaryValueExpr
{
public:
    // The metadata are copied; the functor, given both requests, is the
    // node's. Null operands raise the invalid-argument error.
    ETBinaryArithmeticExpr(SEArithmeticExprType in_arithType, Support::SqlTypeMetadata* in_leftMetadata,
                           Support::SharedPtr<ETValueExpr> in_left, Support::SqlTypeMetadata* in_rightMetadata,
                           Support::SharedPtr<ETValueExpr> in_right,
                           Support::AutoPtr<DSIExtBinaryValueFunctor> in_functor);
    ~ETBinaryArithmeticExpr() override;

    void AcceptVisitor(ETNodeVisitor* in_visitor) override;
    // By the operator; one other than + - * / raises the invalid-argument
    // error (as does GetLogString).
    ETNodeType GetNodeType() const override;
    Support::tavro_wstring GetLogString() const override;
    // Both operands are fetched, then the driver's functor (which must
    // exist: an internal assertion) answers.
    bool RetrieveData(ETDataRequest& io_data) override;

    SEArithmeticExprType GetArithType() const { return m_arithType; }

    // Before every fetch: neither operand value NULL, both of length 0.
    void ResetCache();

protected:
    // ResetCache for fixed-size operands, whose length never changes.
    void ResetFixedSizeCache()
    {
        m_leftRequest.GetSqlData()->SetNull(false);
        m_rightRequest.GetSqlData()->SetNull(false);
    }
    void FetchOperands()
    {
        m_leftOperand->RetrieveData(m_leftRequest);
        m_rightOperand->RetrieveData(m_rightRequest);
    }

    ETDataRequest m_leftRequest;
    ETDataRequest m_rightRequest;
    Support::AutoPtr<DSIExtBinaryValueFunctor> m_functor;
    SEArithmeticExprType m_arithType;
};

} // namespace SQLEngine
} // namespace Tavro
