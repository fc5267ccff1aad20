#include "SQLEngine/ETree/Value/AggregateFunctions/ETAvgDistinctAggrFn.h"

#include "SQLEngine/ETree/Value/AggregateFunctions/ETAggrUtilities.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

template <class R, class T>
ETAvgDistinctAggrFn<R, T>::ETAvgDistinctAggrFn(Support::SharedPtr<ETValueExpr> in_operand,
                                               Support::SqlTypeMetadata* in_metadata, unsigned int in_columnSize,
                                               int16_t in_resultScale, const std::atomic<bool>& in_isCanceled,
                                               DSIExtExecutorContext* in_context)
    : ETDistinctAggregateFn<R, T>(std::move(in_operand), in_metadata, in_columnSize, SE_FUNCT_AVG, in_isCanceled,
                                  in_context),
      m_resultScale(in_resultScale)
{
}

template <class R, class T>
ETAvgDistinctAggrFn<R, T>::~ETAvgDistinctAggrFn() = default;

template <class R, class T>
Support::tavro_wstring ETAvgDistinctAggrFn<R, T>::GetLogString() const
{
    return Support::tavro_wstring(L"ETAvgDistinctAggrFn");
}

template <class R, class T>
bool ETAvgDistinctAggrFn<R, T>::CalculateValue(R& out_value)
{
    ETAggrAccumulator<R, T> sum(this->GetOperandMetadata()->GetPrecision());
    const int64_t count = this->FoldDistinctValues(sum);
    if (0 == count)
    {
        return true;
    }
    out_value = sum.Mean(count, m_resultScale);
    return false;
}

template <class R, class T>
ETAvgDistinctIntervalSecondAggrFn<R, T>::ETAvgDistinctIntervalSecondAggrFn(
    Support::SharedPtr<ETValueExpr> in_operand, Support::SqlTypeMetadata* in_metadata, unsigned int in_columnSize,
    const std::atomic<bool>& in_isCanceled, DSIExtExecutorContext* in_context)
    : ETAvgDistinctAggrFn<R, T>(std::move(in_operand), in_metadata, in_columnSize, 0, in_isCanceled, in_context)
{
}

template <class R, class T>
ETAvgDistinctIntervalSecondAggrFn<R, T>::~ETAvgDistinctIntervalSecondAggrFn() = default;

template <class R, class T>
Support::tavro_wstring ETAvgDistinctIntervalSecondAggrFn<R, T>::GetLogString() const
{
    return Support::tavro_wstring(L"ETAvgDistinctIntervalSecondAggrFn");
}

#define ET_INSTANTIATE_AVG_DISTINCT(R, T) template class ETAvgDistinctAggrFn<R, T>;
#define ET_INSTANTIATE_AVG_DISTINCT_SECOND(R, T) \
    ET_INSTANTIATE_AVG_DISTINCT(R, T) template class ETAvgDistinctIntervalSecondAggrFn<R, T>;
ET_AGGR_SUM_AVG_PAIRS(ET_INSTANTIATE_AVG_DISTINCT)
ET_AGGR_SUM_AVG_SECOND_PAIRS(ET_INSTANTIATE_AVG_DISTINCT_SECOND)
#undef ET_INSTANTIATE_AVG_DISTINCT_SECOND
#undef ET_INSTANTIATE_AVG_DISTINCT

} // namespace SQLEngine
} // namespace Tavro
