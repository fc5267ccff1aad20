#pragma once

#include "SQLEngine/ETree/Value/AggregateFunctions/ETAggrUtilities.h"
#include "SQLEngine/ETree/Value/ETAggregateFn.h"

namespace Tavro {
namespace SQLEngine {

// SUM over the operand's non-NULL values of the group; NULL when there is
// none. R and T pair as ETAggrUtilities.h lists them: doubles for integers,
// BIT and approximate values, exact sums of exact numerics, intervals summed
// in their smallest unit and held to the result's leading precision when
// read ("LeadingPrecisionExceeded"). Update allocates nothing.
template <class R, class T>
class ETSumAggrFn : public ETAggregateFn
{
public:
    ETSumAggrFn(Support::SharedPtr<ETValueExpr> in_operand, Support::SqlTypeMetadata* in_metadata);
    ~ETSumAggrFn() override;

    Support::tavro_wstring GetLogString() const override;
    void Reset() override;
    bool RetrieveData(ETDataRequest& io_request) override;
    void Update() override;

private:
    ETAggrAccumulator<R, T> m_sum;
    const T* m_value;
    bool m_hasValue;
};

// SUM over the four interval types with seconds, whose fractions add at the
// operand's fractional-seconds precision.
template <class R, class T>
class ETSumIntervalSecondAggrFn : public ETSumAggrFn<R, T>
{
public:
    ETSumIntervalSecondAggrFn(Support::SharedPtr<ETValueExpr> in_operand, Support::SqlTypeMetadata* in_metadata);
    ~ETSumIntervalSecondAggrFn() override;

    Support::tavro_wstring GetLogString() const override;
};

} // namespace SQLEngine
} // namespace Tavro
