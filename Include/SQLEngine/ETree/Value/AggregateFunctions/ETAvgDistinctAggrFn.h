#pragma once

#include "SQLEngine/ETree/Value/ETDistinctAggregateFn.h"

#include <atomic>
#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// AVG(DISTINCT): the mean of the distinct non-NULL values, as AVG divides;
// the exact mean is rounded to the result scale given here. NULL for none.
template <class R, class T>
class ETAvgDistinctAggrFn : public ETDistinctAggregateFn<R, T>
{
public:
    ETAvgDistinctAggrFn(Support::SharedPtr<ETValueExpr> in_operand, Support::SqlTypeMetadata* in_metadata,
                        unsigned int in_columnSize, int16_t in_resultScale, const std::atomic<bool>& in_isCanceled,
                        DSIExtExecutorContext* in_context);
    ~ETAvgDistinctAggrFn() override;

    Support::tavro_wstring GetLogString() const override;
    bool CalculateValue(R& out_value) override;

private:
    int16_t m_resultScale;
};

// The same over the four interval types with seconds (no result scale).
template <class R, class T>
class ETAvgDistinctIntervalSecondAggrFn : public ETAvgDistinctAggrFn<R, T>
{
public:
    ETAvgDistinctIntervalSecondAggrFn(Support::SharedPtr<ETValueExpr> in_operand,
                                      Support::SqlTypeMetadata* in_metadata, unsigned int in_columnSize,
                                      const std::atomic<bool>& in_isCanceled, DSIExtExecutorContext* in_context);
    ~ETAvgDistinctIntervalSecondAggrFn() override;

    Support::tavro_wstring GetLogString() const override;
};

} // namespace SQLEngine
} // namespace Tavro
