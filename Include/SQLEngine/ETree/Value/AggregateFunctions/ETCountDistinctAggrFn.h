#pragma once

#include "SQLEngine/ETree/Value/ETDistinctAggregateFn.h"

#include <atomic>

namespace Tavro {
namespace SQLEngine {

// COUNT(DISTINCT): the number of distinct non-NULL values the store
// collected; 0, never NULL, for a group without any.
class ETCountDistinctAggrFn : public ETDistinctAggregateFn<unsigned long long, unsigned long long>
{
public:
    ETCountDistinctAggrFn(Support::SharedPtr<ETValueExpr> in_operand, Support::SqlTypeMetadata* in_metadata,
                          unsigned int in_columnSize, const std::atomic<bool>& in_isCanceled,
                          DSIExtExecutorContext* in_context);
    ~ETCountDistinctAggrFn() override;

    Support::tavro_wstring GetLogString() const override;
    bool CalculateValue(unsigned long long& out_value) override;
};

} // namespace SQLEngine
} // namespace Tavro
