#pragma once

#include "SQLEngine/ETree/Boolean/ETQuantifiedComparison.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

// value <op> ALL (subquery) over one of the typed functors, which fixes the
// value type and the relation: TRUE when every row value passes, FALSE at
// the first that fails (no later row is read), UNKNOWN when none fails but
// some row value or the left value is NULL. A row costs one move, one
// retrieval and one inlined comparison.
template <class F>
class ETAllQuantifiedComparisonT : public ETQuantifiedComparison
{
public:
    ETAllQuantifiedComparisonT(Support::SqlTypeMetadata* in_type, Support::SharedPtr<ETValueExpr> in_left,
                               Support::AutoPtr<ETRelationalExpr> in_subquery);
    ~ETAllQuantifiedComparisonT() override;

    ETBoolean Evaluate() override;

private:
    F m_functor;
};

// value <op> ANY (subquery), SOME being the same: TRUE at the first row value
// that passes, FALSE when none does and none is NULL, else UNKNOWN.
template <class F>
class ETAnyQuantifiedComparisonT : public ETQuantifiedComparison
{
public:
    ETAnyQuantifiedComparisonT(Support::SqlTypeMetadata* in_type, Support::SharedPtr<ETValueExpr> in_left,
                               Support::AutoPtr<ETRelationalExpr> in_subquery);
    ~ETAnyQuantifiedComparisonT() override;

    ETBoolean Evaluate() override;

private:
    F m_functor;
};

// Defined out of the classes so that a translation unit that declares the
// instances extern (the factory's) compiles none of them.

template <class F>
ETAllQuantifiedComparisonT<F>::ETAllQuantifiedComparisonT(Support::SqlTypeMetadata* in_type,
                                                          Support::SharedPtr<ETValueExpr> in_left,
                                                          Support::AutoPtr<ETRelationalExpr> in_subquery)
    : ETQuantifiedComparison(SE_QUANT_ALL, in_type, std::move(in_left), std::move(in_subquery)),
      m_functor(m_leftData, m_rightData)
{
}

template <class F>
ETAllQuantifiedComparisonT<F>::~ETAllQuantifiedComparisonT() = default;

template <class F>
ETBoolean ETAllQuantifiedComparisonT<F>::Evaluate()
{
    return EvaluateOverRows<ET_FALSE, true>(true, [this]() { return CompareRowValue(m_functor); });
}

template <class F>
ETAnyQuantifiedComparisonT<F>::ETAnyQuantifiedComparisonT(Support::SqlTypeMetadata* in_type,
                                                          Support::SharedPtr<ETValueExpr> in_left,
                                                          Support::AutoPtr<ETRelationalExpr> in_subquery)
    : ETQuantifiedComparison(SE_QUANT_ANY, in_type, std::move(in_left), std::move(in_subquery)),
      m_functor(m_leftData, m_rightData)
{
}

template <class F>
ETAnyQuantifiedComparisonT<F>::~ETAnyQuantifiedComparisonT() = default;

template <class F>
ETBoolean ETAnyQuantifiedComparisonT<F>::Evaluate()
{
    return EvaluateOverRows<ET_TRUE, true>(true, [this]() { return CompareRowValue(m_functor); });
}

} // namespace SQLEngine
} // namespace Tavro
