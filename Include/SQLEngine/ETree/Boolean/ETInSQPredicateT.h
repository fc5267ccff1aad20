#pragma once

#include "SQLEngine/ETree/Boolean/ETInSQPredicate.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

// value IN (subquery) over a typed equality functor. A NULL value costs one
// step: UNKNOWN when the subquery has a row, FALSE when it is empty; a NULL
// row value leaves UNKNOWN unless a later row matches.
template <class F>
class ETInSQPredicateT : public ETInSQPredicate
{
public:
    ETInSQPredicateT(Support::SqlTypeMetadata* in_type, Support::SharedPtr<ETValueExpr> in_left,
                     Support::AutoPtr<ETRelationalExpr> in_subquery)
        : ETInSQPredicate(in_type, std::move(in_left), std::move(in_subquery),
                          Support::AutoPtr<DSIExtBinaryBooleanFunctor>()),
          m_functor(m_leftData, m_rightData)
    {
    }

    ETBoolean Evaluate() override
    {
        ResetFixedSizeCache();
        RewindSubquery();
        m_leftOperand->RetrieveData(m_leftData);
        if (m_leftData.GetSqlData()->IsNull())
        {
            return AnswerForNullValue();
        }
        return ScanForMatch<true>([this]() {
            if (m_rightData.GetSqlData()->IsNull())
            {
                return ET_UNKNOWN;
            }
            return m_functor() ? ET_TRUE : ET_FALSE;
        });
    }

private:
    F m_functor;
};

// value IN (subquery) of character values over a character equality
// functor. With the flag set (empty strings count as NULL) a NULL value is
// compared like any other and the result is never UNKNOWN; with it clear a
// NULL value ends after one step as in the typed family.
template <class F>
class ETCharInSQPredicateT : public ETInSQPredicate
{
public:
    ETCharInSQPredicateT(Support::SqlTypeMetadata* in_type, Support::SharedPtr<ETValueExpr> in_left,
                         Support::AutoPtr<ETRelationalExpr> in_subquery, Support::AutoPtr<DSI::ICollator> in_collator,
                         bool in_isEmptyStringNull)
        : ETInSQPredicate(in_type, std::move(in_left), std::move(in_subquery),
                          Support::AutoPtr<DSIExtBinaryBooleanFunctor>()),
          m_functor(m_leftData, m_rightData, std::move(in_collator)),
          m_isEmptyStringNull(in_isEmptyStringNull)
    {
    }

    ETBoolean Evaluate() override
    {
        ResetCache();
        RewindSubquery();
        m_leftOperand->RetrieveData(m_leftData);
        if (!m_isEmptyStringNull && m_leftData.GetSqlData()->IsNull())
        {
            return AnswerForNullValue();
        }
        return ScanForMatch<false>([this]() { return m_functor(); });
    }

private:
    F m_functor;
    bool m_isEmptyStringNull;
};

} // namespace SQLEngine
} // namespace Tavro
