#pragma once

#include "SQLEngine/DSIExtFunctorFactory.h"
#include "SQLEngine/ETree/Boolean/ETComplexBooleanExpr.h"
#include "SQLEngine/ETree/ETMoveRequest.h"

namespace Tavro {
namespace SQLEngine {

// value IN (subquery): whether the value equals the first column of some
// row, in three-valued logic. This class compares through a functor the
// driver supplies; the typed subclasses override only Evaluate. Every
// evaluation rewinds the subquery, and the scan ends at the first match.
class ETInSQPredicate : public ETComplexBooleanExpr
{
public:
    // The functor, when there is one, is given both requests.
    ETInSQPredicate(Support::SqlTypeMetadata* in_type, Support::SharedPtr<ETValueExpr> in_left,
                    Support::AutoPtr<ETRelationalExpr> in_subquery,
                    Support::AutoPtr<DSIExtBinaryBooleanFunctor> in_functor);
    ~ETInSQPredicate() override;

    ET_DECLARE_NODE_OPERATIONS();
    // TRUE at the functor's first TRUE; else UNKNOWN if it gave UNKNOWN for
    // some row, else FALSE (an empty subquery included). The functor must
    // exist (an internal assertion).
    ETBoolean Evaluate() override;

protected:
    // One step through the subquery (its listeners are told): whether a row
    // is now current.
    bool MoveToNextRow() { return m_rightOperand->Move(m_moveRequest); }

    // The answer for a NULL value, whose comparisons would all be UNKNOWN:
    // one step tells whether there is any row to compare with.
    ETBoolean AnswerForNullValue() { return MoveToNextRow() ? ET_UNKNOWN : ET_FALSE; }

    // Row after row, the first column into the right request (through
    // FillRightData, or its fixed-size form), then in_rowTest: TRUE at the
    // first TRUE (no further row is read), else UNKNOWN when some row gave
    // UNKNOWN, else FALSE.
    template <bool IsFixedSize, class RowTest>
    ETBoolean ScanForMatch(const RowTest& in_rowTest)
    {
        return ScanRows<ET_TRUE, IsFixedSize>(m_moveRequest, ET_FALSE, in_rowTest);
    }

    ETMoveRequest m_moveRequest;
    Support::AutoPtr<DSIExtBinaryBooleanFunctor> m_functor;
};

} // namespace SQLEngine
} // namespace Tavro
