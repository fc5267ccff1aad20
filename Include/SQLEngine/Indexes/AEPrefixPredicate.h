#pragma once

#include "SQLEngine/Indexes/AEIndexablePredicate.h"
#include "Support/tavro_wstring.h"

namespace Tavro {
namespace SQLEngine {

// column LIKE prefix followed by wildcards. Exact when the pattern is the
// prefix followed by "%" only, so that every row with the prefix matches.
class AEPrefixPredicate : public AEIndexablePredicate
{
public:
    // The prefix (escape characters removed) must not be empty, else the
    // invalid-argument error.
    AEPrefixPredicate(AEBooleanExpr* in_like, AERelationalExpr* in_relation, uint16_t in_column,
                      const Support::tavro_wstring& in_prefix, bool in_isExact);

    // An inexact prefix lets through rows the LIKE refuses.
    bool IsLessSelectiveThanParentBoolExprs() const override { return !m_isExact; }

    const AEPrefixPredicate* GetAsPrefixPredicate() const override { return this; }
    using AEIndexablePredicate::GetAsPrefixPredicate;

    const Support::tavro_wstring& GetPrefix() const { return m_prefix; }
    bool IsExact() const { return m_isExact; }

private:
    Support::tavro_wstring m_prefix;
    bool m_isExact;
};

} // namespace SQLEngine
} // namespace Tavro
