#pragma once

#include "SQLEngine/ETree/Value/ETDistinctAggregateFn.h"

#include <atomic>

namespace Tavro {
namespace SQLEngine {

// SUM(DISTINCT): each distinct non-NULL value once, added in ascending
// order as SUM adds; NULL for none. An interval sum is held to the
// operand's leading precision, which the result shares, as SUM's is.
template <class R, class T>
class ETSumDistinctAggrFn : public ETDistinctAggregateFn<R, T>
{
public:
    ETSumDistinctAggrFn(Support::SharedPtr<ETValueExpr> in_operand, Support::SqlTypeMetadata* in_metadata,
                        unsigned int in_columnSize, const std::atomic<bool>& in_isCanceled,
                        DSIExtExecutorContext* in_context);
    ~ETSumDistinctAggrFn() override;

    Support::tavro_wstring GetLogString() const override;
    bool CalculateValue(R& out_value) override;
};

// The same over the four interval types with seconds.
template <class R, class T>
class ETSumDistinctIntervalSecondAggrFn : public ETSumDistinctAggrFn<R, T>
{
public:
    ETSumDistinctIntervalSecondAggrFn(Support::SharedPtr<ETValueExpr> in_operand,
                                      Support::SqlTypeMetadata* in_metadata, unsigned int in_columnSize,
                                      const std::atomic<bool>& in_isCanceled, DSIExtExecutorContext* in_context);
    ~ETSumDistinctIntervalSecondAggrFn() override;

    Support::tavro_wstring GetLogString() const override;
};

} // namespace SQLEngine
} // namespace Tavro
