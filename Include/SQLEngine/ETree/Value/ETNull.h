#pragma once

#include "SQLEngine/ETree/ETValueExpr.h"

namespace Tavro {
namespace SQLEngine {

// The SQL NULL as a value: sets the consumer's NULL flag and nothing else.
class ETNull : public ETValueExpr
{
public:
    ET_DECLARE_NODE_OPERATIONS();
    ET_DECLARE_OPEN_LEAF_OPERATIONS();
    // Raises the invalid-operation error: a NULL has no children to ask for.
    ETNode* GetChild(size_t in_index) override;
    bool RetrieveData(ETDataRequest& io_request) override;
};

} // namespace SQLEngine
} // namespace Tavro
