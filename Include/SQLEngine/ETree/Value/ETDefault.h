#pragma once

#include "SQLEngine/ETree/ETValueExpr.h"

namespace Tavro {
namespace SQLEngine {

// The DEFAULT of an INSERT value list or a SET clause: marks the request so
// that the row-modifying operation writes the column's default, and leaves
// the value alone.
class ETDefault : public ETValueExpr
{
public:
    ET_DECLARE_NODE_OPERATIONS();
    ET_DECLARE_OPEN_LEAF_OPERATIONS();
    // Raises the invalid-operation error.
    ETNode* GetChild(size_t in_index) override;
    bool RetrieveData(ETDataRequest& io_request) override;
};

} // namespace SQLEngine
} // namespace Tavro
