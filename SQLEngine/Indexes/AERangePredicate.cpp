#include "SQLEngine/Indexes/AERangePredicate.h"

#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

namespace {

Support::AutoPtr<RangePredicateEndpoint> CopyOf(const RangePredicateEndpoint* in_endpoint)
{
    return Support::AutoPtr<RangePredicateEndpoint>(
        (nullptr == in_endpoint) ? nullptr : new RangePredicateEndpoint(*in_endpoint));
}

} // namespace

RangePredicateEndpoint::RangePredicateEndpoint(AEBooleanExpr* in_comparison, AEValueExpr* in_value, bool in_isInclusive)
    : m_comparison(in_comparison), m_value(in_value), m_isInclusive(in_isInclusive)
{
    if (nullptr == m_value)
    {
        SETHROW_INVALID_ARG();
    }
}

AERangePredicate::AERangePredicate(AERelationalExpr* in_relation, uint16_t in_column,
                                   const RangePredicateEndpoint* in_minimum, const RangePredicateEndpoint* in_maximum)
    : AEIndexablePredicate(INDEXABLE_PRED_RANGE, CreateBooleanExprVector(in_minimum, in_maximum), in_relation,
                           in_column),
      m_minimum(CopyOf(in_minimum)),
      m_maximum(CopyOf(in_maximum))
{
}

std::vector<AEBooleanExpr*> AERangePredicate::CreateBooleanExprVector(const RangePredicateEndpoint* in_minimum,
                                                                      const RangePredicateEndpoint* in_maximum)
{
    std::vector<AEBooleanExpr*> parents;
    for (const RangePredicateEndpoint* endpoint : {in_minimum, in_maximum})
    {
        if (nullptr != endpoint)
        {
            parents.push_back(endpoint->GetComparison());
        }
    }
    if (parents.empty())
    {
        SETHROW_INVALID_ARG();
    }
    return parents;
}

} // namespace SQLEngine
} // namespace Tavro
