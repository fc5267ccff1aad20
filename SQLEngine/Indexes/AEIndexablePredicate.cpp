#include "SQLEngine/Indexes/AEIndexablePredicate.h"

#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/SESqlEngineException.h"

#include <algorithm>

namespace Tavro {
namespace SQLEngine {

AEIndexablePredicate::AEIndexablePredicate(IndexablePredicateType in_type, AEBooleanExpr* in_parent,
                                           AERelationalExpr* in_relation, uint16_t in_column)
    : m_type(in_type), m_relation(in_relation), m_column(in_column)
{
    if (nullptr == in_parent)
    {
        SETHROW_INVALID_ARG();
    }
    CheckIndexedColumn();
    m_parents.push_back(in_parent);
}

AEIndexablePredicate::AEIndexablePredicate(IndexablePredicateType in_type,
                                           const std::vector<AEBooleanExpr*>& in_parents, AERelationalExpr* in_relation,
                                           uint16_t in_column)
    : m_type(in_type), m_parents(in_parents), m_relation(in_relation), m_column(in_column)
{
    CheckIndexedColumn();
    if (std::find(m_parents.begin(), m_parents.end(), nullptr) != m_parents.end())
    {
        SETHROW_INVALID_ARG();
    }
}

AEIndexablePredicate::~AEIndexablePredicate() = default;

void AEIndexablePredicate::CheckIndexedColumn() const
{
    if ((nullptr == m_relation) || (m_column >= m_relation->GetColumnCount()))
    {
        SETHROW_INVALID_ARG();
    }
}

bool AEIndexablePredicate::IsLessSelectiveThanParentBoolExprs() const
{
    return false;
}

const AEEqualityPredicate* AEIndexablePredicate::GetAsEqualityPredicate() const
{
    SETHROW_INVALID_OPR("GetAsEqualityPredicate");
}

const AEInIndexablePredicate* AEIndexablePredicate::GetAsInPredicate() const
{
    SETHROW_INVALID_OPR("GetAsInPredicate");
}

const AEPrefixPredicate* AEIndexablePredicate::GetAsPrefixPredicate() const
{
    SETHROW_INVALID_OPR("GetAsPrefixPredicate");
}

const AERangePredicate* AEIndexablePredicate::GetAsRangePredicate() const
{
    SETHROW_INVALID_OPR("GetAsRangePredicate");
}

// The mutable forms ask the kind through the const ones and hand back the
// same object.
AEEqualityPredicate* AEIndexablePredicate::GetAsEqualityPredicate()
{
    return const_cast<AEEqualityPredicate*>(static_cast<const AEIndexablePredicate*>(this)->GetAsEqualityPredicate());
}

AEInIndexablePredicate* AEIndexablePredicate::GetAsInPredicate()
{
    return const_cast<AEInIndexablePredicate*>(static_cast<const AEIndexablePredicate*>(this)->GetAsInPredicate());
}

AEPrefixPredicate* AEIndexablePredicate::GetAsPrefixPredicate()
{
    return const_cast<AEPrefixPredicate*>(static_cast<const AEIndexablePredicate*>(this)->GetAsPrefixPredicate());
}

AERangePredicate* AEIndexablePredicate::GetAsRangePredicate()
{
    return const_cast<AERangePredicate*>(static_cast<const AEIndexablePredicate*>(this)->GetAsRangePredicate());
}

} // namespace SQLEngine
} // namespace Tavro
