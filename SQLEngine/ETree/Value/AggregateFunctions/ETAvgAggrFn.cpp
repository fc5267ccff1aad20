#include "SQLEngine/ETree/Value/AggregateFunctions/ETAvgAggrFn.h"

#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

template <class R, class T>
ETAvgAggrFn<R, T>::ETAvgAggrFn(Support::SharedPtr<ETValueExpr> in_operand, Support::SqlTypeMetadata* in_metadata)
    : ETAggregateFn(std::move(in_operand), in_metadata, SE_FUNCT_AVG, SE_SET_QUANTIFIER_ALL),
      m_count(0),
      m_sum(GetOperandMetadata()->GetPrecision()),
      m_value(static_cast<const T*>(GetOperandBuffer()))
{
}

template <class R, class T>
ETAvgAggrFn<R, T>::~ETAvgAggrFn() = default;

template <class R, class T>
Support::tavro_wstring ETAvgAggrFn<R, T>::GetLogString() const
{
    return Support::tavro_wstring(L"ETAvgAggrFn");
}

template <class R, class T>
void ETAvgAggrFn<R, T>::Reset()
{
    m_count = 0;
    m_sum.Clear();
}

template <class R, class T>
void ETAvgAggrFn<R, T>::Update()
{
    if (FetchOperand())
    {
        // A failed exact addition counts nothing.
        m_sum.Add(*m_value);
        ++m_count;
    }
}

template <class R, class T>
bool ETAvgAggrFn<R, T>::RetrieveData(ETDataRequest& io_request)
{
    Support::SqlData* data = io_request.GetSqlData();
    if (m_count <= 0)
    {
        data->SetNull(true);
        return false;
    }
    R* result = static_cast<R*>(data->GetBuffer());
    TAVRO_ASSERT(result);
    *result = m_sum.Mean(m_count, data->GetMetadata()->GetScale());
    return false;
}

template <class R, class T>
ETAvgIntervalSecondAggrFn<R, T>::ETAvgIntervalSecondAggrFn(Support::SharedPtr<ETValueExpr> in_operand,
                                                           Support::SqlTypeMetadata* in_metadata)
    : ETAvgAggrFn<R, T>(std::move(in_operand), in_metadata)
{
}

template <class R, class T>
ETAvgIntervalSecondAggrFn<R, T>::~ETAvgIntervalSecondAggrFn() = default;

template <class R, class T>
Support::tavro_wstring ETAvgIntervalSecondAggrFn<R, T>::GetLogString() const
{
    return Support::tavro_wstring(L"ETAvgIntervalSecondAggrFn");
}

#define ET_INSTANTIATE_AVG(R, T) template class ETAvgAggrFn<R, T>;
#define ET_INSTANTIATE_AVG_SECOND(R, T) ET_INSTANTIATE_AVG(R, T) template class ETAvgIntervalSecondAggrFn<R, T>;
ET_AGGR_SUM_AVG_PAIRS(ET_INSTANTIATE_AVG)
ET_AGGR_SUM_AVG_SECOND_PAIRS(ET_INSTANTIATE_AVG_SECOND)
#undef ET_INSTANTIATE_AVG_SECOND
#undef ET_INSTANTIATE_AVG

} // namespace SQLEngine
} // namespace Tavro
