#pragma once

#include "SQLEngine/ETree/Value/ETAggregateFn.h"

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// COUNT of the operand's non-NULL values of the group, as an unsigned 64-bit
// integer; 0, never NULL, for a group without any. The counter is not tested
// for overflow: 2^64 rows are out of reach.
class ETCountAggrFn : public ETAggregateFn
{
public:
    ETCountAggrFn(Support::SharedPtr<ETValueExpr> in_operand, Support::SqlTypeMetadata* in_metadata);
    ~ETCountAggrFn() override;

    Support::tavro_wstring GetLogString() const override;
    void Reset() override;
    bool RetrieveData(ETDataRequest& io_request) override;
    void Update() override;

private:
    uint64_t m_count;
};

} // namespace SQLEngine
} // namespace Tavro
