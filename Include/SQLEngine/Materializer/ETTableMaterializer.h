#pragma once

#include "Support/AutoPtr.h"

namespace Tavro {
namespace SQLEngine {

class AETable;
class ETMaterializer;
class ETRelationalExpr;
class IPushDownContainer;

// Turns a driver's table into the node that reads it: a plain scan, or a
// scan through a cache of its rows when the table allows it and the engine's
// result caching is on. No offered filter is taken here.
class ETTableMaterializer
{
public:
    // A null materializer raises the invalid-argument error; it is not owned.
    explicit ETTableMaterializer(ETMaterializer* in_materializer);

    // The new node, owned by the caller and recorded on the table's node.
    // The node must not be null (an internal assertion).
    Support::AutoPtr<ETRelationalExpr> Materialize(AETable* in_node, IPushDownContainer* in_pushDownContainer);

private:
    ETMaterializer* m_materializer;
};

} // namespace SQLEngine
} // namespace Tavro
