// Interval values through their conversion bodies, as fetching and binding
// run them once per value, each beside the plain work it stands for: a DAY
// TO SECOND result folded into an HOUR TO MINUTE structure beside the
// arithmetic and a 28-byte copy, its text beside snprintf of the same
// fields, and a DAY TO SECOND parameter into an SQL HOUR TO SECOND value and
// into text beside the same arithmetic and snprintf.
#include "Support/TypedDataWrapper/Conversions/IntervalCToSqlFunctors.h"
#include "Support/TypedDataWrapper/Conversions/IntervalSqlToCFunctors.h"
#include "Support/TypedDataWrapper/Conversions/IntervalToOtherTypesConversion.h"

#include <benchmark/benchmark.h>

#include "bench_reference.h"

#include <cstdio>
#include <cstring>

using namespace Tavro::Support;

namespace {

class NoListener : public IConversionListener
{
public:
    void Post(const ConversionResult&) override {}
};

TDWDaySecondInterval ResultValue()
{
    return TDWDaySecondInterval(3, 4, 5, 6, 789000, false);
}

SQL_INTERVAL_STRUCT ParameterValue()
{
    SQL_INTERVAL_STRUCT value = {};
    value.interval_type = SQL_IS_DAY_TO_SECOND;
    value.intval.day_second.day = 3;
    value.intval.day_second.hour = 4;
    value.intval.day_second.minute = 5;
    value.intval.day_second.second = 6;
    value.intval.day_second.fraction = 789000;
    return value;
}

void BM_IntervalResultFoldedIntoStructure(benchmark::State& io_state)
{
    SqlToCFunctor<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_C_INTERVAL_HOUR_TO_MINUTE> functor;
    const TDWDaySecondInterval value = ResultValue();
    SQL_INTERVAL_STRUCT target;
    NoListener listener;
    for (auto _ : io_state)
    {
        int64_t length = sizeof(target);
        benchmark::DoNotOptimize(&value);
        InvokeConversionFunctor(functor, &value, sizeof(value), &target, length, listener);
        benchmark::DoNotOptimize(&target);
    }
}

void BM_Reference_FoldAndCopy(benchmark::State& io_state)
{
    const TDWDaySecondInterval value = ResultValue();
    SQL_INTERVAL_STRUCT target;
    for (auto _ : io_state)
    {
        benchmark::DoNotOptimize(&value);
        SQL_INTERVAL_STRUCT structure = {};
        structure.interval_type = SQL_IS_HOUR_TO_MINUTE;
        structure.intval.day_second.hour = value.Day * 24 + value.Hour;
        structure.intval.day_second.minute = value.Minute;
        std::memcpy(&target, &structure, sizeof(target));
        benchmark::DoNotOptimize(&target);
    }
}

void BM_IntervalResultAsText(benchmark::State& io_state)
{
    IntervalFields value;
    value[IntervalUnit::DAY] = 3;
    value[IntervalUnit::HOUR] = 4;
    value[IntervalUnit::MINUTE] = 5;
    value[IntervalUnit::SECOND] = 6;
    value.fraction = 789000;
    char target[32];
    NoListener listener;
    for (auto _ : io_state)
    {
        int64_t length = sizeof(target);
        benchmark::DoNotOptimize(&value);
        IntervalToOtherTypesConversion::ConvertToChar(GetIntervalKind(TDW_SQL_INTERVAL_DAY_TO_SECOND), value, 2, 6,
                                                      target, length, listener);
        benchmark::DoNotOptimize(target);
    }
}

void BM_Reference_Snprintf(benchmark::State& io_state)
{
    const TDWDaySecondInterval value = ResultValue();
    char target[32];
    for (auto _ : io_state)
    {
        benchmark::DoNotOptimize(&value);
        std::snprintf(target, sizeof(target), "%u %02u:%02u:%02u.%06u", value.Day, value.Hour, value.Minute,
                      value.Second, value.Fraction);
        benchmark::DoNotOptimize(target);
    }
}

IntervalParameterState ParameterState()
{
    IntervalParameterState state;
    state.m_cLeadingPrecision = 2;
    state.m_cFractionalPrecision = 6;
    state.m_sqlLeadingPrecision = 9;
    state.m_sqlPrecision = 6;
    return state;
}

void BM_IntervalParameterReexpressed(benchmark::State& io_state)
{
    CToSqlFunctor<TDW_C_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_SECOND> functor(ParameterState());
    const SQL_INTERVAL_STRUCT value = ParameterValue();
    TDWHourSecondInterval target;
    NoListener listener;
    for (auto _ : io_state)
    {
        int64_t length = sizeof(target);
        benchmark::DoNotOptimize(&value);
        InvokeConversionFunctor(functor, &value, sizeof(value), &target, length, listener);
        benchmark::DoNotOptimize(&target);
    }
}

void BM_Reference_ParameterArithmetic(benchmark::State& io_state)
{
    const SQL_INTERVAL_STRUCT value = ParameterValue();
    TDWHourSecondInterval target;
    for (auto _ : io_state)
    {
        benchmark::DoNotOptimize(&value);
        const SQL_DAY_SECOND_STRUCT& fields = value.intval.day_second;
        target.Hour = fields.day * 24 + fields.hour;
        target.Minute = fields.minute;
        target.Second = fields.second;
        target.Fraction = fields.fraction;
        target.IsNegative = 1 == value.interval_sign;
        benchmark::DoNotOptimize(&target);
    }
}

void BM_IntervalParameterAsText(benchmark::State& io_state)
{
    IntervalParameterState state = ParameterState();
    state.m_sqlLeadingPrecision = 40;
    CToSqlFunctor<TDW_C_INTERVAL_DAY_TO_SECOND, TDW_SQL_VARCHAR> functor(state);
    const SQL_INTERVAL_STRUCT value = ParameterValue();
    char target[40];
    NoListener listener;
    for (auto _ : io_state)
    {
        int64_t length = sizeof(target);
        benchmark::DoNotOptimize(&value);
        InvokeConversionFunctor(functor, &value, sizeof(value), target, length, listener);
        benchmark::DoNotOptimize(target);
    }
}

void BM_Reference_ParameterSnprintf(benchmark::State& io_state)
{
    const SQL_INTERVAL_STRUCT value = ParameterValue();
    char target[40];
    for (auto _ : io_state)
    {
        benchmark::DoNotOptimize(&value);
        const SQL_DAY_SECOND_STRUCT& fields = value.intval.day_second;
        std::snprintf(target, sizeof(target), "%u %02u:%02u:%02u.%06u", fields.day, fields.hour, fields.minute,
                      fields.second, fields.fraction);
        benchmark::DoNotOptimize(target);
    }
}

int RegisterWithReferences()
{
    FerrowBench::RegisterWithReference("BM_IntervalResultFoldedIntoStructure", &BM_IntervalResultFoldedIntoStructure,
                                       "hand-written fold and 28-byte copy", &BM_Reference_FoldAndCopy);
    FerrowBench::RegisterWithReference("BM_IntervalResultAsText", &BM_IntervalResultAsText, "snprintf",
                                       &BM_Reference_Snprintf);
    FerrowBench::RegisterWithReference("BM_IntervalParameterReexpressed", &BM_IntervalParameterReexpressed,
                                       "hand-written fold", &BM_Reference_ParameterArithmetic);
    FerrowBench::RegisterWithReference("BM_IntervalParameterAsText", &BM_IntervalParameterAsText, "snprintf",
                                       &BM_Reference_ParameterSnprintf);
    return 0;
}

const int registered = RegisterWithReferences();

} // namespace
