#pragma once

#include "DSI/ICollator.h"
#include "SQLEngine/ETree/Boolean/ETQuantifiedComparison.h"
#include "Support/AutoPtr.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

// value <op> ALL (subquery) of character values, over one of the character
// functors, which owns the collator and judges NULL itself (under the
// empty-string-as-NULL rule it never answers UNKNOWN). FALSE at the first
// row it fails, UNKNOWN when it gave UNKNOWN for some row and failed none,
// else TRUE. Unless in_skipLeftNullCheck is set, a NULL left value ends
// after one step as in the typed nodes; with it set the left value is
// compared row by row like any other.
template <class F>
class ETAllCharQuantifiedComparisonT : public ETCharQuantifiedComparison
{
public:
    ETAllCharQuantifiedComparisonT(Support::SqlTypeMetadata* in_type, Support::SharedPtr<ETValueExpr> in_left,
                                   Support::AutoPtr<ETRelationalExpr> in_subquery,
                                   Support::AutoPtr<DSI::ICollator> in_collator, bool in_skipLeftNullCheck);
    ~ETAllCharQuantifiedComparisonT() override;

    ETBoolean Evaluate() override;

private:
    F m_functor;
    bool m_skipLeftNullCheck;
};

// value <op> ANY (subquery) of character values: TRUE at the first row the
// functor passes, UNKNOWN when it passed none but gave UNKNOWN for some row,
// else FALSE.
template <class F>
class ETAnyCharQuantifiedComparisonT : public ETCharQuantifiedComparison
{
public:
    ETAnyCharQuantifiedComparisonT(Support::SqlTypeMetadata* in_type, Support::SharedPtr<ETValueExpr> in_left,
                                   Support::AutoPtr<ETRelationalExpr> in_subquery,
                                   Support::AutoPtr<DSI::ICollator> in_collator, bool in_skipLeftNullCheck);
    ~ETAnyCharQuantifiedComparisonT() override;

    ETBoolean Evaluate() override;

private:
    F m_functor;
    bool m_skipLeftNullCheck;
};

// Defined out of the classes so that a translation unit that declares the
// instances extern (the factory's) compiles none of them.

template <class F>
ETAllCharQuantifiedComparisonT<F>::ETAllCharQuantifiedComparisonT(Support::SqlTypeMetadata* in_type,
                                                                  Support::SharedPtr<ETValueExpr> in_left,
                                                                  Support::AutoPtr<ETRelationalExpr> in_subquery,
                                                                  Support::AutoPtr<DSI::ICollator> in_collator,
                                                                  bool in_skipLeftNullCheck)
    : ETCharQuantifiedComparison(SE_QUANT_ALL, in_type, std::move(in_left), std::move(in_subquery)),
      m_functor(m_leftData, m_rightData, std::move(in_collator)),
      m_skipLeftNullCheck(in_skipLeftNullCheck)
{
}

template <class F>
ETAllCharQuantifiedComparisonT<F>::~ETAllCharQuantifiedComparisonT() = default;

template <class F>
ETBoolean ETAllCharQuantifiedComparisonT<F>::Evaluate()
{
    return EvaluateOverRows<ET_FALSE, false>(!m_skipLeftNullCheck, [this]() { return m_functor(); });
}

template <class F>
ETAnyCharQuantifiedComparisonT<F>::ETAnyCharQuantifiedComparisonT(Support::SqlTypeMetadata* in_type,
                                                                  Support::SharedPtr<ETValueExpr> in_left,
                                                                  Support::AutoPtr<ETRelationalExpr> in_subquery,
                                                                  Support::AutoPtr<DSI::ICollator> in_collator,
                                                                  bool in_skipLeftNullCheck)
    : ETCharQuantifiedComparison(SE_QUANT_ANY, in_type, std::move(in_left), std::move(in_subquery)),
      m_functor(m_leftData, m_rightData, std::move(in_collator)),
      m_skipLeftNullCheck(in_skipLeftNullCheck)
{
}

template <class F>
ETAnyCharQuantifiedComparisonT<F>::~ETAnyCharQuantifiedComparisonT() = default;

template <class F>
ETBoolean ETAnyCharQuantifiedComparisonT<F>::Evaluate()
{
    return EvaluateOverRows<ET_TRUE, false>(!m_skipLeftNullCheck, [this]() { return m_functor(); });
}

} // namespace SQLEngine
} // namespace Tavro
