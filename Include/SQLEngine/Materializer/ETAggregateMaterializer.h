#pragma once

#include "Support/AutoPtr.h"

namespace Tavro {
namespace SQLEngine {

class AEAggregate;
class AERelationalExpr;
class AEValueList;
class ETAggregation;
class ETDistinctMove;
class ETMaterializer;
class ETRelationalExpr;
class ETValueList;
class IPushDownContainer;

// Builds the execution form of an aggregate for one call. A grouped
// aggregate reads a projection of its grouping expressions and aggregate
// arguments sorted on the grouping columns, through a distinct operator that
// presents one group at a time.
class ETAggregateMaterializer
{
public:
    ETAggregateMaterializer(ETMaterializer* in_materializer, IPushDownContainer* in_pushDownContainer);

    Support::AutoPtr<ETAggregation> Materialize(AEAggregate* in_node);

    // Rewrites the aggregate's operand into the sorted projection the first
    // time; an operand already rewritten (a prepared statement materialized
    // again) is taken as it stands.
    Support::AutoPtr<ETDistinctMove> MaterializeAggrInput(AEAggregate* in_node);

private:
    Support::AutoPtr<ETValueList> DoMaterialize(AEValueList* in_node);
    Support::AutoPtr<ETRelationalExpr> DoMaterialize(AERelationalExpr* in_node);

    ETMaterializer* m_materializer;
    IPushDownContainer* m_pushDownContainer;
};

} // namespace SQLEngine
} // namespace Tavro
