#include "SQLEngine/ETree/Value/AggregateFunctions/ETSumDistinctAggrFn.h"

#include "SQLEngine/ETree/Value/AggregateFunctions/ETAggrUtilities.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

template <class R, class T>
ETSumDistinctAggrFn<R, T>::ETSumDistinctAggrFn(Support::SharedPtr<ETValueExpr> in_operand,
                                               Support::SqlTypeMetadata* in_metadata, unsigned int in_columnSize,
                                               const std::atomic<bool>& in_isCanceled,
                                               DSIExtExecutorContext* in_context)
    : ETDistinctAggregateFn<R, T>(std::move(in_operand), in_metadata, in_columnSize, SE_FUNCT_SUM, in_isCanceled,
                                  in_context)
{
}

template <class R, class T>
ETSumDistinctAggrFn<R, T>::~ETSumDistinctAggrFn() = default;

template <class R, class T>
Support::tavro_wstring ETSumDistinctAggrFn<R, T>::GetLogString() const
{
    return Support::tavro_wstring(L"ETSumDistinctAggrFn");
}

template <class R, class T>
bool ETSumDistinctAggrFn<R, T>::CalculateValue(R& out_value)
{
    ETAggrAccumulator<R, T> sum(this->GetOperandMetadata()->GetPrecision());
    if (!this->FoldDistinctValues(sum))
    {
        return true;
    }
    out_value = sum.Sum(this->GetOperandMetadata()->GetLengthOrIntervalPrecision());
    return false;
}

template <class R, class T>
ETSumDistinctIntervalSecondAggrFn<R, T>::ETSumDistinctIntervalSecondAggrFn(
    Support::SharedPtr<ETValueExpr> in_operand, Support::SqlTypeMetadata* in_metadata, unsigned int in_columnSize,
    const std::atomic<bool>& in_isCanceled, DSIExtExecutorContext* in_context)
    : ETSumDistinctAggrFn<R, T>(std::move(in_operand), in_metadata, in_columnSize, in_isCanceled, in_context)
{
}

template <class R, class T>
ETSumDistinctIntervalSecondAggrFn<R, T>::~ETSumDistinctIntervalSecondAggrFn() = default;

template <class R, class T>
Support::tavro_wstring ETSumDistinctIntervalSecondAggrFn<R, T>::GetLogString() const
{
    return Support::tavro_wstring(L"ETSumDistinctIntervalSecondAggrFn");
}

#define ET_INSTANTIATE_SUM_DISTINCT(R, T) template class ETSumDistinctAggrFn<R, T>;
#define ET_INSTANTIATE_SUM_DISTINCT_SECOND(R, T) \
    ET_INSTANTIATE_SUM_DISTINCT(R, T) template class ETSumDistinctIntervalSecondAggrFn<R, T>;
ET_AGGR_SUM_AVG_PAIRS(ET_INSTANTIATE_SUM_DISTINCT)
ET_AGGR_INTEGER_SUM_PAIRS(ET_INSTANTIATE_SUM_DISTINCT)
ET_AGGR_SUM_AVG_SECOND_PAIRS(ET_INSTANTIATE_SUM_DISTINCT_SECOND)
#undef ET_INSTANTIATE_SUM_DISTINCT_SECOND
#undef ET_INSTANTIATE_SUM_DISTINCT

} // namespace SQLEngine
} // namespace Tavro
