#include "SQLEngine/ETree/Value/AggregateFunctions/ETSumAggrFn.h"

#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

template <class R, class T>
ETSumAggrFn<R, T>::ETSumAggrFn(Support::SharedPtr<ETValueExpr> in_operand, Support::SqlTypeMetadata* in_metadata)
    : ETAggregateFn(std::move(in_operand), in_metadata, SE_FUNCT_SUM, SE_SET_QUANTIFIER_ALL),
      m_sum(GetOperandMetadata()->GetPrecision()),
      m_value(static_cast<const T*>(GetOperandBuffer())),
      m_hasValue(false)
{
}

template <class R, class T>
ETSumAggrFn<R, T>::~ETSumAggrFn() = default;

template <class R, class T>
Support::tavro_wstring ETSumAggrFn<R, T>::GetLogString() const
{
    return Support::tavro_wstring(L"ETSumAggrFn");
}

template <class R, class T>
void ETSumAggrFn<R, T>::Reset()
{
    m_sum.Clear();
    m_hasValue = false;
}

template <class R, class T>
void ETSumAggrFn<R, T>::Update()
{
    if (FetchOperand())
    {
        m_hasValue = true;
        m_sum.Add(*m_value);
    }
}

template <class R, class T>
bool ETSumAggrFn<R, T>::RetrieveData(ETDataRequest& io_request)
{
    Support::SqlData* data = io_request.GetSqlData();
    if (!m_hasValue)
    {
        data->SetNull(true);
        return false;
    }
    R* result = static_cast<R*>(data->GetBuffer());
    TAVRO_ASSERT(result);
    *result = m_sum.Sum(data->GetMetadata()->GetLengthOrIntervalPrecision());
    return false;
}

template <class R, class T>
ETSumIntervalSecondAggrFn<R, T>::ETSumIntervalSecondAggrFn(Support::SharedPtr<ETValueExpr> in_operand,
                                                           Support::SqlTypeMetadata* in_metadata)
    : ETSumAggrFn<R, T>(std::move(in_operand), in_metadata)
{
}

template <class R, class T>
ETSumIntervalSecondAggrFn<R, T>::~ETSumIntervalSecondAggrFn() = default;

template <class R, class T>
Support::tavro_wstring ETSumIntervalSecondAggrFn<R, T>::GetLogString() const
{
    return Support::tavro_wstring(L"ETSumIntervalSecondAggrFn");
}

#define ET_INSTANTIATE_SUM(R, T) template class ETSumAggrFn<R, T>;
#define ET_INSTANTIATE_SUM_SECOND(R, T) ET_INSTANTIATE_SUM(R, T) template class ETSumIntervalSecondAggrFn<R, T>;
ET_AGGR_SUM_AVG_PAIRS(ET_INSTANTIATE_SUM)
ET_AGGR_INTEGER_SUM_PAIRS(ET_INSTANTIATE_SUM)
ET_AGGR_SUM_AVG_SECOND_PAIRS(ET_INSTANTIATE_SUM_SECOND)
#undef ET_INSTANTIATE_SUM_SECOND
#undef ET_INSTANTIATE_SUM

} // namespace SQLEngine
} // namespace Tavro
