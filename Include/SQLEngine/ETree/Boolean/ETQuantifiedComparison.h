#pragma once

#include "SQLEngine/ETree/Boolean/ETComplexBooleanExpr.h"
#include "SQLEngine/SEFunctionNames.h"

namespace Tavro {
namespace SQLEngine {

// value <op> ANY or ALL (subquery): the base of the typed quantified
// comparisons, which bring their own evaluation.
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

    SEQuantifierType m_quantifier;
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
