#pragma once

#include "Support/AutoPtr.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace SQLEngine {

class AEBooleanExpr;
class AETable;
class ETIndex;
class ETMaterializer;
class ETRelationalExpr;
class ETScreeningPredicate;
class IPushDownContainer;
class IUseableIndexMetadata;
class ProspectiveIndexUsageInfo;
class PushedDownFilterManager;

// Turns a driver's table into the node that reads it. With index use on,
// the filters offered to the table are answered by seeks on its indexes
// where they can be: one index read alone when it holds every column
// needed, or the table read along the bookmarks of one or more seeks
// (intersected). Otherwise a plain scan, or a scan through a cache of its
// rows when the table allows it and the engine's result caching is on.
class ETTableMaterializer
{
public:
    // A null materializer raises the invalid-argument error; it is not owned.
    explicit ETTableMaterializer(ETMaterializer* in_materializer);

    // The new node, owned by the caller and recorded on the table's node.
    // The node must not be null (an internal assertion).
    Support::AutoPtr<ETRelationalExpr> Materialize(AETable* in_node, IPushDownContainer* in_pushDownContainer);

    // The index read of the table for the offered filters, or null when no
    // index serves them (or nothing is offered). Every filter the read
    // guarantees is marked pushed down and the outside relations it reads
    // are handed to the container, also when the choice fails.
    Support::AutoPtr<ETRelationalExpr> AttemptPushDown(AETable* in_table, IPushDownContainer* in_pushDownContainer);

private:
    // The indexes that could serve the filters, in the table's order.
    std::vector<ProspectiveIndexUsageInfo> GetUsableIndexes(AETable* in_table,
                                                            const PushedDownFilterManager& in_manager,
                                                            bool in_allowsCoveringScans) const;
    // The residual filters evaluated on the entries of the index node,
    // re-evaluated when a relation they read moves.
    Support::AutoPtr<ETScreeningPredicate> MaterializeScreeningPredicates(AETable* in_table, ETIndex* in_index,
                                                                          const std::vector<AEBooleanExpr*>& in_expressions);

    ETMaterializer* m_materializer;
};

} // namespace SQLEngine
} // namespace Tavro
