#pragma once

#include "SQLEngine/ETree/ETBooleanExpr.h"
#include "SQLEngine/ETree/ETCacheInvalidationListener.h"
#include "Support/AutoPtr.h"

namespace Tavro {
namespace SQLEngine {

// The residual condition an index scan applies to each index row; not a node
// (the index bookmark source shows the condition as its child).
class ETScreeningPredicate : public ETCacheInvalidationListener
{
public:
    // A null condition raises the invalid-argument error.
    explicit ETScreeningPredicate(Support::AutoPtr<ETBooleanExpr> in_predicate);
    ~ETScreeningPredicate() override;

    ETBooleanExpr* GetBooleanExpr() const { return m_predicate.Get(); }

    // True exactly when the condition evaluates to TRUE.
    bool Evaluate();

private:
    Support::AutoPtr<ETBooleanExpr> m_predicate;
};

} // namespace SQLEngine
} // namespace Tavro
