#pragma once

#include "SQLEngine/ETree/Value/AggregateFunctions/ETAggrUtilities.h"
#include "SQLEngine/ETree/Value/ETAggregateFn.h"

namespace Tavro {
namespace SQLEngine {

// AVG over the operand's non-NULL values of the group; NULL when there is
// none. The sum is kept as SUM keeps it; the mean is a double quotient, an
// exact quotient rounded to the result's scale, or an interval cut toward
// zero to its smallest unit. Update allocates nothing.
template <class R, class T>
class ETAvgAggrFn : public ETAggregateFn
{
public:
    ETAvgAggrFn(Support::SharedPtr<ETValueExpr> in_operand, Support::SqlTypeMetadata* in_metadata);
    ~ETAvgAggrFn() override;

    Support::tavro_wstring GetLogString() const override;
    void Reset() override;
    bool RetrieveData(ETDataRequest& io_request) override;
    void Update() override;

private:
    int64_t m_count;
    ETAggrAccumulator<R, T> m_sum;
    const T* m_value;
};

// AVG over the four interval types with seconds, whose fractions add and
// divide at the operand's fractional-seconds precision.
template <class R, class T>
class ETAvgIntervalSecondAggrFn : public ETAvgAggrFn<R, T>
{
public:
    ETAvgIntervalSecondAggrFn(Support::SharedPtr<ETValueExpr> in_operand, Support::SqlTypeMetadata* in_metadata);
    ~ETAvgIntervalSecondAggrFn() override;

    Support::tavro_wstring GetLogString() const override;
};

} // namespace SQLEngine
} // namespace Tavro
