#pragma once

#include "SQLEngine/ETree/Boolean/ETComplexBooleanExpr.h"
#include "SQLEngine/ETree/ETMoveRequest.h"
#include "SQLEngine/SEFunctionNames.h"

namespace Tavro {
namespace SQLEngine {

// value <op> ANY or ALL (subquery): the base of the typed quantified
// comparisons, which bring their own evaluation over the one walk below.
class ETQuantifiedComparison : public ETComplexBooleanExpr
{
public:
    ETQuantifiedComparison(SEQuantifierType in_quantifier, Support::SqlTypeMetadata* in_type,
                           Support::SharedPtr<ETValueExpr> in_left, Support::AutoPtr<ETRelationalExpr> in_subquery);
    ~ETQuantifiedComparison() override;

    ET_DECLARE_NODE_OPERATIONS();

    SEQuantifierType GetQuantifier() const { return m_quantifier; }

protected:
    // "ANY" or "ALL"; another value raises the invalid-argument error.
    Support::tavro_wstring GetQuantifierName() const;

    // The walk of every quantified comparison. ALL is decided by the first
    // row that gives FALSE, ANY by the first that gives TRUE (Decisive); a
    // subquery that runs out without one gives UNKNOWN when some row gave
    // UNKNOWN, else the other value (so ALL over no rows is TRUE, ANY
    // FALSE). Each evaluation clears both holders, rewinds the subquery and
    // reads the left value once. With in_checksLeftNull a NULL left value
    // costs one step: UNKNOWN when there is a row, else the empty answer.
    // in_rowTest judges the row just fetched into the right request.
    template <ETBoolean Decisive, bool IsFixedSize, class RowTest>
    ETBoolean EvaluateOverRows(bool in_checksLeftNull, const RowTest& in_rowTest)
    {
        static_assert((ET_TRUE == Decisive) || (ET_FALSE == Decisive), "decided by TRUE or by FALSE");
        constexpr ETBoolean exhausted = (ET_TRUE == Decisive) ? ET_FALSE : ET_TRUE;
        if (IsFixedSize)
        {
            ResetFixedSizeCache();
        }
        else
        {
            ResetCache();
        }
        m_rightOperand->Reset();
        m_leftOperand->RetrieveData(m_leftData);
        if (in_checksLeftNull && m_leftData.GetSqlData()->IsNull())
        {
            return MoveToNextRow() ? ET_UNKNOWN : exhausted;
        }
        return ScanRows<Decisive, IsFixedSize>(m_moveRequest, exhausted, in_rowTest);
    }

    // The row test of the typed nodes: UNKNOWN for a NULL row value, else
    // the functor's answer (which never sees a NULL).
    template <class F>
    ETBoolean CompareRowValue(const F& in_functor) const
    {
        if (m_rightData.GetSqlData()->IsNull())
        {
            return ET_UNKNOWN;
        }
        return in_functor() ? ET_TRUE : ET_FALSE;
    }

    SEQuantifierType m_quantifier;

private:
    // One step through the subquery (its listeners are told, when it has
    // any): whether a row is now current.
    bool MoveToNextRow() { return m_rightOperand->Move(m_moveRequest); }

    // The next row, built once.
    const ETMoveRequest m_moveRequest;
};

// The base of the quantified comparisons of character values, which compare
// through a collator.
class ETCharQuantifiedComparison : public ETQuantifiedComparison
{
public:
    ETCharQuantifiedComparison(SEQuantifierType in_quantifier, Support::SqlTypeMetadata* in_type,
                               Support::SharedPtr<ETValueExpr> in_left, Support::AutoPtr<ETRelationalExpr> in_subquery);
    ~ETCharQuantifiedComparison() override;

    ET_DECLARE_NODE_OPERATIONS();
};

} // namespace SQLEngine
} // namespace Tavro
