#include "SQLEngine/ETree/Value/AggregateFunctions/ETExtremeAggrFn.h"

#include "SQLEngine/ETree/Value/AggregateFunctions/ETAggrUtilities.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

template <class T, class Order>
ETExtremeValueAggrFn<T, Order>::ETExtremeValueAggrFn(Support::SharedPtr<ETValueExpr> in_operand,
                                                     Support::SqlTypeMetadata* in_metadata)
    : ETAggregateFn(std::move(in_operand), in_metadata, Order::FUNCTION, SE_SET_QUANTIFIER_ALL),
      m_running(),
      m_value(static_cast<const T*>(GetOperandBuffer())),
      m_hasValue(false)
{
    TAVRO_ASSERT(m_value);
}

template <class T, class Order>
ETExtremeValueAggrFn<T, Order>::~ETExtremeValueAggrFn() = default;

template <class T, class Order>
Support::tavro_wstring ETExtremeValueAggrFn<T, Order>::GetLogString() const
{
    return Support::tavro_wstring(Order::LogString());
}

template <class T, class Order>
void ETExtremeValueAggrFn<T, Order>::Reset()
{
    m_running = T();
    m_hasValue = false;
}

template <class T, class Order>
void ETExtremeValueAggrFn<T, Order>::Update()
{
    if (!FetchOperand())
    {
        return;
    }
    if (!m_hasValue || !Order::Keeps(m_running, *m_value))
    {
        m_running = *m_value;
        m_hasValue = true;
    }
}

template <class T, class Order>
bool ETExtremeValueAggrFn<T, Order>::RetrieveData(ETDataRequest& io_request)
{
    Support::SqlData* data = io_request.GetSqlData();
    if (!m_hasValue)
    {
        data->SetNull(true);
        return false;
    }
    T* result = static_cast<T*>(data->GetBuffer());
    TAVRO_ASSERT(result);
    data->SetNull(false);
    *result = m_running;
    return false;
}

#define ET_INSTANTIATE_EXTREME(T)                         \
    template class ETExtremeValueAggrFn<T, ETMaxOrder>; \
    template class ETExtremeValueAggrFn<T, ETMinOrder>;
ET_AGGR_EXTREME_TYPES(ET_INSTANTIATE_EXTREME)
#undef ET_INSTANTIATE_EXTREME

} // namespace SQLEngine
} // namespace Tavro
