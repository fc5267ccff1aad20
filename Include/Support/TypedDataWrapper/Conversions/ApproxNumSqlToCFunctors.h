// REAL, FLOAT and DOUBLE results into application buffers: text, bit,
// integers, float, double, SQL_NUMERIC_STRUCT, raw bytes and intervals. All
// are plain functors. REAL compares and computes in float, FLOAT and DOUBLE
// in double.
//
// NaN and the infinities never reach an integer, bit, interval or exact
// target: 22003 (invalid for NaN, by sign for an infinity) and nothing
// written. Into a C float or double they are copied.
#pragma once

#include "Support/TypedDataWrapper/Conversions/ApproxNumRangeChecks.h"
#include "Support/TypedDataWrapper/Conversions/ApproxNumTypesConversion.h"
#include "Support/TypedDataWrapper/Conversions/ConversionFunctors.h"
#include "Support/TypedDataWrapper/Conversions/FixedTypesConversion.h"
#include "Support/TypedDataWrapper/Conversions/NumericTypesConversion.h"
#include "Support/TypedDataWrapper/Conversions/OdbcCStructures.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCBuilders.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWTypeClasses.h"

#include <sqltypes.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Tavro {
namespace Support {

namespace ApproxNumImpl {

/// The ODBC interval code of a single-field C interval type, 0 for the
/// others.
constexpr int SingleFieldIntervalCode(TDWType in_type)
{
    switch (in_type)
    {
    case TDW_C_INTERVAL_YEAR:
        return SQL_IS_YEAR;
    case TDW_C_INTERVAL_MONTH:
        return SQL_IS_MONTH;
    case TDW_C_INTERVAL_DAY:
        return SQL_IS_DAY;
    case TDW_C_INTERVAL_HOUR:
        return SQL_IS_HOUR;
    case TDW_C_INTERVAL_MINUTE:
        return SQL_IS_MINUTE;
    case TDW_C_INTERVAL_SECOND:
        return SQL_IS_SECOND;
    default:
        return 0;
    }
}

/// The leading field of a single-field interval structure.
inline SQLUINTEGER& LeadingField(SQL_INTERVAL_STRUCT& io_interval)
{
    switch (io_interval.interval_type)
    {
    case SQL_IS_YEAR:
        return io_interval.intval.year_month.year;
    case SQL_IS_MONTH:
        return io_interval.intval.year_month.month;
    case SQL_IS_DAY:
        return io_interval.intval.day_second.day;
    case SQL_IS_HOUR:
        return io_interval.intval.day_second.hour;
    case SQL_IS_MINUTE:
        return io_interval.intval.day_second.minute;
    default:
        return io_interval.intval.day_second.second;
    }
}

} // namespace ApproxNumImpl

template <TDWType S>
class SqlToCFunctor<S, TDW_C_CHAR, std::enable_if_t<IsSqlApproximateType(S)>>
{
public:
    void operator()(const void* in_source, int64_t in_sourceLength, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        ApproxNumTypesConversion::ConvertToChar<S, true>(in_source, in_sourceLength, in_target, io_length,
                                                         in_listener);
    }
};

template <TDWType S>
class SqlToCFunctor<S, TDW_C_WCHAR, std::enable_if_t<IsSqlApproximateType(S)>>
{
public:
    explicit SqlToCFunctor(const SqlToCFunctorState& in_state) : m_encoding(in_state.m_cEncoding) {}

    void operator()(const void* in_source, int64_t in_sourceLength, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        ApproxNumTypesConversion::ConvertToWChar<S, true>(in_source, in_sourceLength, in_target, io_length,
                                                          m_encoding, in_listener);
    }

    EncodingType GetEncoding() const { return m_encoding; }

private:
    EncodingType m_encoding;
};

template <TDWType S>
class SqlToCFunctor<S, TDW_C_BIT, std::enable_if_t<IsSqlApproximateType(S)>>
{
public:
    void operator()(const void* in_source, int64_t, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        using namespace ApproxNumImpl;
        io_length = 1;
        WriteBit(ReadSource<S>(in_source), in_target, in_listener);
    }
};

/// The eleven C integer types: range test on the untruncated value, then the
/// integer part; a cut fraction is 01S07 (rounded up for a negative value
/// into a signed type).
template <TDWType S, TDWType C>
class SqlToCFunctor<S, C, std::enable_if_t<IsSqlApproximateType(S) && IsCIntegerType(C)>>
{
public:
    void operator()(const void* in_source, int64_t, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        using namespace ApproxNumImpl;
        typedef NativeType<C> Integer;
        const ApproxNativeType<S> value = ReadSource<S>(in_source);
        io_length = sizeof(Integer);
        if (!WriteIntegerPart<Integer>(value, in_target, in_listener))
        {
            return;
        }
        if (HasFraction(value))
        {
            const bool roundedUp = std::is_signed<Integer>::value && value < 0;
            in_listener.Post(ConversionResult::MAKE_FRACTIONAL_TRUNCATION(roundedUp ? CONV_TRUNCATION_ROUNDED_UP
                                                                                    : CONV_TRUNCATION_ROUNDED_DOWN));
        }
    }
};

/// From REAL a copy; from a double the nearest float, 22003 by side beyond
/// the float range (the infinity or largest float stays written).
template <TDWType S>
class SqlToCFunctor<S, TDW_C_FLOAT, std::enable_if_t<IsSqlApproximateType(S)>>
{
public:
    void operator()(const void* in_source, int64_t, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        using namespace ApproxNumImpl;
        io_length = sizeof(float);
        WriteFloat(ReadSource<S>(in_source), in_target, in_listener);
    }
};

template <TDWType S>
class SqlToCFunctor<S, TDW_C_DOUBLE, std::enable_if_t<IsSqlApproximateType(S)>>
{
public:
    void operator()(const void* in_source, int64_t, void* in_target, int64_t& io_length, IConversionListener&)
    {
        io_length = sizeof(double);
        if (in_target)
        {
            const double value = ApproxNumImpl::ReadSource<S>(in_source);
            std::memcpy(in_target, &value, sizeof value);
        }
    }
};

/// The exact binary value (9 significant digits from REAL, 17 from a
/// double) at the C precision and scale.
template <TDWType S>
class SqlToCFunctor<S, TDW_C_NUMERIC, std::enable_if_t<IsSqlApproximateType(S)>>
{
public:
    explicit SqlToCFunctor(const SqlToCFunctorState& in_state)
        : m_precision(in_state.m_cPrecision), m_scale(in_state.m_cScale)
    {
    }

    void operator()(const void* in_source, int64_t, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        using namespace ApproxNumImpl;
        const ApproxNativeType<S> value = ReadSource<S>(in_source);
        io_length = sizeof(SQL_NUMERIC_STRUCT);
        const Range range = NonFiniteRange(value);
        if (Range::IN_RANGE != range)
        {
            in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(OverflowSide(range)));
            return;
        }
        NumericTypesConversion::ConvertToExactNumeric(TDWExactNumericType(value),
                                                      static_cast<SQL_NUMERIC_STRUCT*>(in_target), m_precision,
                                                      m_scale, in_listener);
    }

    int16_t GetPrecision() const { return m_precision; }
    int16_t GetScale() const { return m_scale; }

private:
    int16_t m_precision;
    int16_t m_scale;
};

/// The value's bytes as stored: 4 from REAL, 8 from a double.
template <TDWType S>
class SqlToCFunctor<S, TDW_C_BINARY, std::enable_if_t<IsSqlApproximateType(S)>> : public SqlToCTargetLengthBase
{
public:
    using SqlToCTargetLengthBase::SqlToCTargetLengthBase;

    void operator()(const void* in_source, int64_t, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        FixedTypesConversion::ConvertToBinaryImage(in_source, sizeof(ApproxNativeType<S>), in_target, m_targetLength,
                                                   io_length, in_listener);
    }
};

/// The six single-field intervals: the sign, the integer part of the
/// magnitude in the leading field (22015 beyond the leading precision or
/// 999,999,999), and the fraction: cut with 01S07, or for SECOND scaled to
/// the fractional precision, with 01S07 for digits beyond it.
template <TDWType S, TDWType C>
class SqlToCFunctor<S, C, std::enable_if_t<IsSqlApproximateType(S) && 0 != ApproxNumImpl::SingleFieldIntervalCode(C)>>
{
public:
    explicit SqlToCFunctor(const SqlToCFunctorState& in_state)
        : m_leadingPrecision(in_state.m_cLeadingPrecision), m_fractionalPrecision(in_state.m_cPrecision)
    {
    }

    void operator()(const void* in_source, int64_t in_sourceLength, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        ApproxNumTypesConversion::ConvertToSingleFieldInterval<S, C>(in_source, in_sourceLength, in_target,
                                                                     io_length, m_leadingPrecision,
                                                                     m_fractionalPrecision, in_listener);
    }

    uint64_t GetLeadingPrecision() const { return m_leadingPrecision; }
    int16_t GetFractionalPrecision() const { return m_fractionalPrecision; }

private:
    uint64_t m_leadingPrecision;
    int16_t m_fractionalPrecision;
};

/// A number never becomes a multi-field interval: 22015 invalid, nothing
/// touched.
template <TDWType S, TDWType C>
class SqlToCFunctor<S, C, std::enable_if_t<IsSqlApproximateType(S) && IsCMultiFieldIntervalType(C)>>
{
public:
    void operator()(const void*, int64_t, void*, int64_t&, IConversionListener& in_listener)
    {
        in_listener.Post(ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(CONV_OVERFLOW_INVALID));
    }
};

template <TDWType S, TDWType C>
void ApproxNumTypesConversion::ConvertToSingleFieldInterval(const void* in_source, int64_t, void* in_target,
                                                            int64_t& io_length, uint64_t in_leadingPrecision,
                                                            int16_t in_fractionalPrecision,
                                                            IConversionListener& in_listener)
{
    using namespace ApproxNumImpl;
    constexpr int code = SingleFieldIntervalCode(C);
    static_assert(0 != code, "single-field interval targets only");
    const ApproxNativeType<S> value = ReadSource<S>(in_source);
    io_length = sizeof(SQL_INTERVAL_STRUCT);
    const Range range = NonFiniteRange(value);
    if (Range::IN_RANGE != range)
    {
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(OverflowSide(range)));
        return;
    }
    SQL_INTERVAL_STRUCT interval;
    std::memset(&interval, 0, sizeof interval);
    interval.interval_type = static_cast<SQLINTERVAL>(code);
    interval.interval_sign = (value < 0) ? 1 : 0;
    const ApproxNativeType<S> magnitude = std::fabs(value);
    const ConversionResult* outcome = nullptr;
    if (!FitsLeadingField(magnitude, in_leadingPrecision))
    {
        outcome = &ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(SideOfSign(value));
    }
    else
    {
        LeadingField(interval) = static_cast<SQLUINTEGER>(magnitude);
        bool cut = HasFraction(magnitude);
        if constexpr (SQL_IS_SECOND == code)
        {
            interval.intval.day_second.fraction = ScaledFraction(magnitude, in_fractionalPrecision, cut);
        }
        if (cut)
        {
            outcome = &ConversionResult::MAKE_FRACTIONAL_TRUNCATION(CutSideOfSign(value));
        }
    }
    if (in_target)
    {
        std::memcpy(in_target, &interval, sizeof interval);
    }
    if (outcome)
    {
        in_listener.Post(*outcome);
    }
}

/// Stores the builders of the 93 cells of REAL, FLOAT and DOUBLE sources.
void RegisterApproxNumSqlToCCells(SqlToCConverterTable& io_table);

} // namespace Support
} // namespace Tavro
