#pragma once

#include "SQLEngine/ETree/ETValueExpr.h"

namespace Tavro {
namespace SQLEngine {

// The SQL NULL as a value: sets the consumer's NULL flag and nothing else.
class ETNull : public ETValueExpr
{
public:
    ET_DECLARE_NODE_OPERATIONS();
    size_t GetChildCount() const override { return 0; }
    // Raises the invalid-operation error: a NULL has no children to ask for.
    ETNode* GetChild(size_t in_index) override;
    void Close() override {}
    bool IsOpen() override { return true; }
    void Open() override {}
    bool RetrieveData(ETDataRequest& io_request) override;
};

} // namespace SQLEngine
} // namespace Tavro
