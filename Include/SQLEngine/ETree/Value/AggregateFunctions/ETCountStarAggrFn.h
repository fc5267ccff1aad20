#pragma once

#include "SQLEngine/ETree/ETValueExpr.h"

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// COUNT(*): the number of Update calls since the last Reset, as a signed
// 64-bit integer. It has no operand and reads no column, so rows whose every
// column is NULL count too; the aggregation operator polls cancellation.
// Node type 21.
class ETCountStarAggrFn : public ETValueExpr
{
public:
    ETCountStarAggrFn();
    ~ETCountStarAggrFn() override;

    ET_DECLARE_NODE_OPERATIONS();
    ET_DECLARE_OPEN_LEAF_OPERATIONS();
    // Raises the invalid-operation error: the node has no children.
    ETNode* GetChild(size_t in_index) override;
    void Reset() override;
    // The count; never NULL; false.
    bool RetrieveData(ETDataRequest& io_request) override;
    void Update() override;

private:
    uint64_t m_count;
};

} // namespace SQLEngine
} // namespace Tavro
