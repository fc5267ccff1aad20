#include "SQLEngine/ETree/Value/AggregateFunctions/ETVarianceAggrFn.h"

#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <cmath>
#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

SEAggrFunctionID VarianceId(bool in_isPopulation)
{
    return in_isPopulation ? SE_FUNCT_VARIANCE_POP : SE_FUNCT_VARIANCE;
}

SEAggrFunctionID StdDevId(bool in_isPopulation)
{
    return in_isPopulation ? SE_FUNCT_STDDEV_POP : SE_FUNCT_STDDEV;
}

Support::tavro_wstring LogString(bool in_isPopulation, const wchar_t* in_population, const wchar_t* in_sample)
{
    return Support::tavro_wstring(in_isPopulation ? in_population : in_sample);
}

// The sample forms divide by n - 1, the population forms by n.
uint64_t Divisor(bool in_isPopulation, uint64_t in_count)
{
    return (in_isPopulation || 0 == in_count) ? in_count : in_count - 1;
}

void SquareRoot(double& io_value)
{
    io_value = std::sqrt(io_value);
}

// Through a double, then no finer than the result's scale.
void SquareRoot(Support::TDWExactNumericType& io_value, short in_scale)
{
    io_value = std::sqrt(io_value.GetDouble());
    if (io_value.GetScale() > in_scale)
    {
        io_value.Round(in_scale);
    }
}

// Writes the value into the request, or NULL; false either way.
template <class R>
bool Deliver(ETDataRequest& io_request, bool in_hasValue, const R& in_value)
{
    Support::SqlData* data = io_request.GetSqlData();
    if (!in_hasValue)
    {
        data->SetNull(true);
        return false;
    }
    R* result = static_cast<R*>(data->GetBuffer());
    TAVRO_ASSERT(result);
    data->SetNull(false);
    *result = in_value;
    return false;
}

} // namespace

void ETWelfordMoments::Clear()
{
    m_count = 0;
    m_mean = 0.0;
    m_m2 = 0.0;
}

void ETWelfordMoments::AddDouble(double in_value)
{
    ++m_count;
    const double delta = in_value - m_mean;
    m_mean += delta / static_cast<double>(m_count);
    m_m2 += (in_value - m_mean) * delta;
}

bool ETWelfordMoments::Variance(bool in_isPopulation, double& out_variance) const
{
    const uint64_t divisor = Divisor(in_isPopulation, m_count);
    if (0 == divisor)
    {
        return false;
    }
    out_variance = m_m2 / static_cast<double>(divisor);
    return true;
}

void ETExactMoments::Clear()
{
    m_sum = Support::TDWExactNumericType();
    m_squares = Support::TDWExactNumericType();
    m_count = 0;
}

void ETExactMoments::Add(const Support::TDWExactNumericType& in_value)
{
    ++m_count;
    m_sum += in_value;
    m_squares += in_value * in_value;
}

bool ETExactMoments::Variance(bool in_isPopulation, short in_scale, Support::TDWExactNumericType& out_variance) const
{
    const uint64_t divisor = Divisor(in_isPopulation, m_count);
    if (0 == divisor)
    {
        return false;
    }
    const unsigned long long count = m_count;
    const unsigned long long k = divisor;
    out_variance = (m_squares - (m_sum * m_sum) / count) / k;
    out_variance.Round(in_scale);
    return true;
}

// VARIANCE over doubles.

template <class R, class T>
ETVarAggrFn<R, T>::ETVarAggrFn(Support::SharedPtr<ETValueExpr> in_operand, Support::SqlTypeMetadata* in_metadata,
                               bool in_isPopulation)
    : ETVarAggrFn(std::move(in_operand), in_metadata, in_isPopulation, VarianceId(in_isPopulation))
{
}

template <class R, class T>
ETVarAggrFn<R, T>::ETVarAggrFn(Support::SharedPtr<ETValueExpr> in_operand, Support::SqlTypeMetadata* in_metadata,
                               bool in_isPopulation, SEAggrFunctionID in_function)
    : ETAggregateFn(std::move(in_operand), in_metadata, in_function, SE_SET_QUANTIFIER_ALL),
      m_isPopulation(in_isPopulation),
      m_value(static_cast<const T*>(GetOperandBuffer()))
{
}

template <class R, class T>
ETVarAggrFn<R, T>::~ETVarAggrFn() = default;

template <class R, class T>
Support::tavro_wstring ETVarAggrFn<R, T>::GetLogString() const
{
    return LogString(m_isPopulation, L"ETVarAggrFn - Population", L"ETVarAggrFn - Sample");
}

template <class R, class T>
void ETVarAggrFn<R, T>::Reset()
{
    m_moments.Clear();
}

template <class R, class T>
void ETVarAggrFn<R, T>::Update()
{
    if (FetchOperand())
    {
        m_moments.Add(*m_value);
    }
}

template <class R, class T>
bool ETVarAggrFn<R, T>::RetrieveData(ETDataRequest& io_request)
{
    R variance = 0.0;
    const bool hasValue = m_moments.Variance(m_isPopulation, variance);
    return Deliver(io_request, hasValue, variance);
}

template <class R, class T>
ETStdDevAggrFn<R, T>::ETStdDevAggrFn(Support::SharedPtr<ETValueExpr> in_operand,
                                     Support::SqlTypeMetadata* in_metadata, bool in_isPopulation)
    : ETVarAggrFn<R, T>(std::move(in_operand), in_metadata, in_isPopulation, StdDevId(in_isPopulation))
{
}

template <class R, class T>
ETStdDevAggrFn<R, T>::~ETStdDevAggrFn() = default;

template <class R, class T>
Support::tavro_wstring ETStdDevAggrFn<R, T>::GetLogString() const
{
    // The sample form's text is spelled as the log readers know it.
    return LogString(this->m_isPopulation, L"ETStdDevAggrFn - Population", L"ETStdDevtAggrFn - Sample");
}

template <class R, class T>
bool ETStdDevAggrFn<R, T>::RetrieveData(ETDataRequest& io_request)
{
    ETVarAggrFn<R, T>::RetrieveData(io_request);
    Support::SqlData* data = io_request.GetSqlData();
    if (!data->IsNull())
    {
        SquareRoot(*static_cast<R*>(data->GetBuffer()));
    }
    return false;
}

// VARIANCE over exact numerics.

ETVarExactNumAggrFn::ETVarExactNumAggrFn(Support::SharedPtr<ETValueExpr> in_operand,
                                         Support::SqlTypeMetadata* in_metadata, bool in_isPopulation)
    : ETVarExactNumAggrFn(std::move(in_operand), in_metadata, in_isPopulation, VarianceId(in_isPopulation))
{
}

ETVarExactNumAggrFn::ETVarExactNumAggrFn(Support::SharedPtr<ETValueExpr> in_operand,
                                         Support::SqlTypeMetadata* in_metadata, bool in_isPopulation,
                                         SEAggrFunctionID in_function)
    : ETAggregateFn(std::move(in_operand), in_metadata, in_function, SE_SET_QUANTIFIER_ALL),
      m_isPopulation(in_isPopulation),
      m_value(static_cast<const Support::TDWExactNumericType*>(GetOperandBuffer()))
{
}

ETVarExactNumAggrFn::~ETVarExactNumAggrFn() = default;

Support::tavro_wstring ETVarExactNumAggrFn::GetLogString() const
{
    return LogString(m_isPopulation, L"ETVarExactNumAggrFn - Population", L"ETVarExactNumAggrFn - Sample");
}

void ETVarExactNumAggrFn::Reset()
{
    m_moments.Clear();
}

void ETVarExactNumAggrFn::Update()
{
    if (FetchOperand())
    {
        m_moments.Add(*m_value);
    }
}

bool ETVarExactNumAggrFn::RetrieveData(ETDataRequest& io_request)
{
    Support::TDWExactNumericType variance;
    const bool hasValue =
        m_moments.Variance(m_isPopulation, io_request.GetSqlData()->GetMetadata()->GetScale(), variance);
    return Deliver(io_request, hasValue, variance);
}

ETStdDevExactNumAggrFn::ETStdDevExactNumAggrFn(Support::SharedPtr<ETValueExpr> in_operand,
                                               Support::SqlTypeMetadata* in_metadata, bool in_isPopulation)
    : ETVarExactNumAggrFn(std::move(in_operand), in_metadata, in_isPopulation, StdDevId(in_isPopulation))
{
}

ETStdDevExactNumAggrFn::~ETStdDevExactNumAggrFn() = default;

Support::tavro_wstring ETStdDevExactNumAggrFn::GetLogString() const
{
    return LogString(m_isPopulation, L"ETStdDevExactNumAggrFn - Population", L"ETStdDevtAggrFn - Sample");
}

bool ETStdDevExactNumAggrFn::RetrieveData(ETDataRequest& io_request)
{
    ETVarExactNumAggrFn::RetrieveData(io_request);
    Support::SqlData* data = io_request.GetSqlData();
    if (!data->IsNull())
    {
        SquareRoot(*static_cast<Support::TDWExactNumericType*>(data->GetBuffer()), data->GetMetadata()->GetScale());
    }
    return false;
}

// VARIANCE(DISTINCT) over doubles.

template <class R, class T>
ETVarDistinctAggrFn<R, T>::ETVarDistinctAggrFn(Support::SharedPtr<ETValueExpr> in_operand,
                                               Support::SqlTypeMetadata* in_metadata, unsigned int in_columnSize,
                                               short in_resultScale, const std::atomic<bool>& in_isCanceled,
                                               DSIExtExecutorContext* in_context, bool in_isPopulation)
    : ETVarDistinctAggrFn(std::move(in_operand), in_metadata, in_columnSize, in_resultScale, in_isCanceled,
                          in_context, in_isPopulation, VarianceId(in_isPopulation))
{
}

template <class R, class T>
ETVarDistinctAggrFn<R, T>::ETVarDistinctAggrFn(Support::SharedPtr<ETValueExpr> in_operand,
                                               Support::SqlTypeMetadata* in_metadata, unsigned int in_columnSize,
                                               short in_resultScale, const std::atomic<bool>& in_isCanceled,
                                               DSIExtExecutorContext* in_context, bool in_isPopulation,
                                               SEAggrFunctionID in_function)
    : ETDistinctAggregateFn<R, T>(std::move(in_operand), in_metadata, in_columnSize, in_function, in_isCanceled,
                                  in_context),
      m_resultScale(in_resultScale),
      m_isPopulation(in_isPopulation)
{
}

template <class R, class T>
ETVarDistinctAggrFn<R, T>::~ETVarDistinctAggrFn() = default;

template <class R, class T>
Support::tavro_wstring ETVarDistinctAggrFn<R, T>::GetLogString() const
{
    return LogString(m_isPopulation, L"ETVarDistinctAggrFn - Population", L"ETVarDistinctAggrFn - Sample");
}

template <class R, class T>
bool ETVarDistinctAggrFn<R, T>::CalculateValue(R& out_value)
{
    out_value = 0.0;
    ETWelfordMoments moments;
    this->FoldDistinctValues(moments);
    return !moments.Variance(m_isPopulation, out_value);
}

template <class R, class T>
ETStdDevDistinctAggrFn<R, T>::ETStdDevDistinctAggrFn(Support::SharedPtr<ETValueExpr> in_operand,
                                                     Support::SqlTypeMetadata* in_metadata,
                                                     unsigned int in_columnSize, short in_resultScale,
                                                     const std::atomic<bool>& in_isCanceled,
                                                     DSIExtExecutorContext* in_context, bool in_isPopulation)
    : ETVarDistinctAggrFn<R, T>(std::move(in_operand), in_metadata, in_columnSize, in_resultScale, in_isCanceled,
                                in_context, in_isPopulation, StdDevId(in_isPopulation))
{
}

template <class R, class T>
ETStdDevDistinctAggrFn<R, T>::~ETStdDevDistinctAggrFn() = default;

template <class R, class T>
Support::tavro_wstring ETStdDevDistinctAggrFn<R, T>::GetLogString() const
{
    return LogString(this->m_isPopulation, L"ETStdDevDistinctAggrFn - Population",
                     L"ETStdDevDistinctAggrFn - Sample");
}

template <class R, class T>
bool ETStdDevDistinctAggrFn<R, T>::CalculateValue(R& out_value)
{
    if (ETVarDistinctAggrFn<R, T>::CalculateValue(out_value))
    {
        return true;
    }
    SquareRoot(out_value);
    return false;
}

// VARIANCE(DISTINCT) over exact numerics.

ETVarDistinctExactNumAggrFn::ETVarDistinctExactNumAggrFn(Support::SharedPtr<ETValueExpr> in_operand,
                                                         Support::SqlTypeMetadata* in_metadata,
                                                         unsigned int in_columnSize, short in_resultScale,
                                                         const std::atomic<bool>& in_isCanceled,
                                                         DSIExtExecutorContext* in_context, bool in_isPopulation)
    : ETVarDistinctExactNumAggrFn(std::move(in_operand), in_metadata, in_columnSize, in_resultScale, in_isCanceled,
                                  in_context, in_isPopulation, VarianceId(in_isPopulation))
{
}

ETVarDistinctExactNumAggrFn::ETVarDistinctExactNumAggrFn(Support::SharedPtr<ETValueExpr> in_operand,
                                                         Support::SqlTypeMetadata* in_metadata,
                                                         unsigned int in_columnSize, short in_resultScale,
                                                         const std::atomic<bool>& in_isCanceled,
                                                         DSIExtExecutorContext* in_context, bool in_isPopulation,
                                                         SEAggrFunctionID in_function)
    : ETVarDistinctExactNumBase(std::move(in_operand), in_metadata, in_columnSize, in_function, in_isCanceled,
                                in_context),
      m_resultScale(in_resultScale),
      m_isPopulation(in_isPopulation)
{
}

ETVarDistinctExactNumAggrFn::~ETVarDistinctExactNumAggrFn() = default;

Support::tavro_wstring ETVarDistinctExactNumAggrFn::GetLogString() const
{
    return LogString(m_isPopulation, L"ETVarDistinctExactNumAggrFn - Population",
                     L"ETVarDistinctExactNumAggrFn - Sample");
}

bool ETVarDistinctExactNumAggrFn::CalculateValue(Support::TDWExactNumericType& out_value)
{
    out_value = Support::TDWExactNumericType();
    ETExactMoments moments;
    FoldDistinctValues(moments);
    return !moments.Variance(m_isPopulation, m_resultScale, out_value);
}

ETStdDevDistinctExactNumAggrFn::ETStdDevDistinctExactNumAggrFn(Support::SharedPtr<ETValueExpr> in_operand,
                                                               Support::SqlTypeMetadata* in_metadata,
                                                               unsigned int in_columnSize, short in_resultScale,
                                                               const std::atomic<bool>& in_isCanceled,
                                                               DSIExtExecutorContext* in_context,
                                                               bool in_isPopulation)
    : ETVarDistinctExactNumAggrFn(std::move(in_operand), in_metadata, in_columnSize, in_resultScale, in_isCanceled,
                                  in_context, in_isPopulation, StdDevId(in_isPopulation))
{
}

ETStdDevDistinctExactNumAggrFn::~ETStdDevDistinctExactNumAggrFn() = default;

Support::tavro_wstring ETStdDevDistinctExactNumAggrFn::GetLogString() const
{
    return LogString(m_isPopulation, L"ETStdDevDistinctExactNumAggrFn - Population",
                     L"ETStdDevDistinctExactNumAggrFn - Sample");
}

bool ETStdDevDistinctExactNumAggrFn::CalculateValue(Support::TDWExactNumericType& out_value)
{
    if (ETVarDistinctExactNumAggrFn::CalculateValue(out_value))
    {
        return true;
    }
    SquareRoot(out_value, m_resultScale);
    return false;
}

#define ET_INSTANTIATE_VARIANCE(R, T)                                                                  \
    template class ETVarAggrFn<R, T>;                                                                  \
    template class ETStdDevAggrFn<R, T>;                                                               \
    template class ETVarDistinctAggrFn<R, T>;                                                          \
    template class ETStdDevDistinctAggrFn<R, T>;
ET_AGGR_DOUBLE_PAIRS(ET_INSTANTIATE_VARIANCE)
#undef ET_INSTANTIATE_VARIANCE

} // namespace SQLEngine
} // namespace Tavro
