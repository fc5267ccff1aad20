#pragma once

#include "SQLEngine/ETree/Value/AggregateFunctions/ETAggrUtilities.h"
#include "SQLEngine/ETree/Value/ETAggregateFn.h"
#include "SQLEngine/ETree/Value/ETDistinctAggregateFn.h"

#include <atomic>
#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// The running count, mean and sum of squared deviations of doubles, by
// Welford's update: one pass, M2 never negative, no cancellation.
class ETWelfordMoments
{
public:
    void Clear();
    template <class T>
    void Add(const T& in_value)
    {
        AddDouble(static_cast<double>(in_value));
    }
    void AddDouble(double in_value);
    // False (NULL) without values, or with one value for the sample form;
    // otherwise M2 over n (population) or n - 1 (sample).
    bool Variance(bool in_isPopulation, double& out_variance) const;

private:
    uint64_t m_count = 0;
    double m_mean = 0.0;
    double m_m2 = 0.0;
};

// The exact count, sum and sum of squares of exact numerics. The count is
// raised before the two additions, so a failed addition leaves it ahead of
// the sums until the next Clear.
class ETExactMoments
{
public:
    void Clear();
    void Add(const Support::TDWExactNumericType& in_value);
    // As ETWelfordMoments::Variance; (sum of squares - sum * sum / n) / k,
    // exactly, rounded to the scale.
    bool Variance(bool in_isPopulation, short in_scale, Support::TDWExactNumericType& out_variance) const;

private:
    Support::TDWExactNumericType m_sum;
    Support::TDWExactNumericType m_squares;
    uint64_t m_count = 0;
};

// VARIANCE and VARIANCE_POP over integer and approximate operands, in a
// double; the flag chooses the population form.
template <class R, class T>
class ETVarAggrFn : public ETAggregateFn
{
public:
    ETVarAggrFn(Support::SharedPtr<ETValueExpr> in_operand, Support::SqlTypeMetadata* in_metadata,
                bool in_isPopulation);
    ~ETVarAggrFn() override;

    Support::tavro_wstring GetLogString() const override;
    void Reset() override;
    bool RetrieveData(ETDataRequest& io_request) override;
    void Update() override;

protected:
    // For the STDDEV form, which names its own function.
    ETVarAggrFn(Support::SharedPtr<ETValueExpr> in_operand, Support::SqlTypeMetadata* in_metadata,
                bool in_isPopulation, SEAggrFunctionID in_function);

    const bool m_isPopulation;

private:
    ETWelfordMoments m_moments;
    const T* m_value;
};

// STDDEV and STDDEV_POP: the square root of the variance.
template <class R, class T>
class ETStdDevAggrFn : public ETVarAggrFn<R, T>
{
public:
    ETStdDevAggrFn(Support::SharedPtr<ETValueExpr> in_operand, Support::SqlTypeMetadata* in_metadata,
                   bool in_isPopulation);
    ~ETStdDevAggrFn() override;

    Support::tavro_wstring GetLogString() const override;
    bool RetrieveData(ETDataRequest& io_request) override;
};

// VARIANCE over NUMERIC and DECIMAL operands, exactly, rounded to the
// result's scale.
class ETVarExactNumAggrFn : public ETAggregateFn
{
public:
    ETVarExactNumAggrFn(Support::SharedPtr<ETValueExpr> in_operand, Support::SqlTypeMetadata* in_metadata,
                        bool in_isPopulation);
    ~ETVarExactNumAggrFn() override;

    Support::tavro_wstring GetLogString() const override;
    void Reset() override;
    bool RetrieveData(ETDataRequest& io_request) override;
    void Update() override;

protected:
    ETVarExactNumAggrFn(Support::SharedPtr<ETValueExpr> in_operand, Support::SqlTypeMetadata* in_metadata,
                        bool in_isPopulation, SEAggrFunctionID in_function);

    const bool m_isPopulation;

private:
    ETExactMoments m_moments;
    const Support::TDWExactNumericType* m_value;
};

// STDDEV over exact numerics: the double square root of the exact variance,
// back as an exact value at most at the result's scale.
class ETStdDevExactNumAggrFn : public ETVarExactNumAggrFn
{
public:
    ETStdDevExactNumAggrFn(Support::SharedPtr<ETValueExpr> in_operand, Support::SqlTypeMetadata* in_metadata,
                           bool in_isPopulation);
    ~ETStdDevExactNumAggrFn() override;

    Support::tavro_wstring GetLogString() const override;
    bool RetrieveData(ETDataRequest& io_request) override;
};

// VARIANCE(DISTINCT) in a double: the same moments over each distinct value
// once, in the store's order.
template <class R, class T>
class ETVarDistinctAggrFn : public ETDistinctAggregateFn<R, T>
{
public:
    ETVarDistinctAggrFn(Support::SharedPtr<ETValueExpr> in_operand, Support::SqlTypeMetadata* in_metadata,
                        unsigned int in_columnSize, short in_resultScale, const std::atomic<bool>& in_isCanceled,
                        DSIExtExecutorContext* in_context, bool in_isPopulation);
    ~ETVarDistinctAggrFn() override;

    Support::tavro_wstring GetLogString() const override;
    bool CalculateValue(R& out_value) override;

protected:
    ETVarDistinctAggrFn(Support::SharedPtr<ETValueExpr> in_operand, Support::SqlTypeMetadata* in_metadata,
                        unsigned int in_columnSize, short in_resultScale, const std::atomic<bool>& in_isCanceled,
                        DSIExtExecutorContext* in_context, bool in_isPopulation, SEAggrFunctionID in_function);

    const short m_resultScale;
    const bool m_isPopulation;
};

template <class R, class T>
class ETStdDevDistinctAggrFn : public ETVarDistinctAggrFn<R, T>
{
public:
    ETStdDevDistinctAggrFn(Support::SharedPtr<ETValueExpr> in_operand, Support::SqlTypeMetadata* in_metadata,
                           unsigned int in_columnSize, short in_resultScale, const std::atomic<bool>& in_isCanceled,
                           DSIExtExecutorContext* in_context, bool in_isPopulation);
    ~ETStdDevDistinctAggrFn() override;

    Support::tavro_wstring GetLogString() const override;
    bool CalculateValue(R& out_value) override;
};

using ETVarDistinctExactNumBase = ETDistinctAggregateFn<Support::TDWExactNumericType, Support::TDWExactNumericType>;

// VARIANCE(DISTINCT) over exact numerics, rounded to the result scale given.
class ETVarDistinctExactNumAggrFn : public ETVarDistinctExactNumBase
{
public:
    ETVarDistinctExactNumAggrFn(Support::SharedPtr<ETValueExpr> in_operand, Support::SqlTypeMetadata* in_metadata,
                                unsigned int in_columnSize, short in_resultScale,
                                const std::atomic<bool>& in_isCanceled, DSIExtExecutorContext* in_context,
                                bool in_isPopulation);
    ~ETVarDistinctExactNumAggrFn() override;

    Support::tavro_wstring GetLogString() const override;
    bool CalculateValue(Support::TDWExactNumericType& out_value) override;

protected:
    ETVarDistinctExactNumAggrFn(Support::SharedPtr<ETValueExpr> in_operand, Support::SqlTypeMetadata* in_metadata,
                                unsigned int in_columnSize, short in_resultScale,
                                const std::atomic<bool>& in_isCanceled, DSIExtExecutorContext* in_context,
                                bool in_isPopulation, SEAggrFunctionID in_function);

    const short m_resultScale;
    const bool m_isPopulation;
};

class ETStdDevDistinctExactNumAggrFn : public ETVarDistinctExactNumAggrFn
{
public:
    ETStdDevDistinctExactNumAggrFn(Support::SharedPtr<ETValueExpr> in_operand,
                                   Support::SqlTypeMetadata* in_metadata, unsigned int in_columnSize,
                                   short in_resultScale, const std::atomic<bool>& in_isCanceled,
                                   DSIExtExecutorContext* in_context, bool in_isPopulation);
    ~ETStdDevDistinctExactNumAggrFn() override;

    Support::tavro_wstring GetLogString() const override;
    bool CalculateValue(Support::TDWExactNumericType& out_value) override;
};

} // namespace SQLEngine
} // namespace Tavro
