// C float and double parameters into SQL values: text, bit, integers, REAL,
// FLOAT, DOUBLE, NUMERIC, DECIMAL and the six single-field intervals.
// Integers drop a fraction silently (a double bound to an integer column is
// common and expected to truncate); every other loss is refused or warned as
// each pair states. NaN and the infinities never become integers, bits,
// intervals or exact values: 22003, invalid for NaN and by sign for an
// infinity, nothing written. Functors with state are made from the
// parameter's C metadata and the column's SQL metadata.
#pragma once

#include "Support/TypedDataWrapper/Conversions/ApproxNumRangeChecks.h"
#include "Support/TypedDataWrapper/Conversions/ApproxNumTypesConversion.h"
#include "Support/TypedDataWrapper/Conversions/ConversionFunctors.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"

#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace Tavro {
namespace Support {

namespace ApproxNumImpl {

constexpr bool IsApproxC(TDWType in_type)
{
    return TDW_C_FLOAT == in_type || TDW_C_DOUBLE == in_type;
}

/// The characters a float's shortest text may take (15, -1.17549435e-38)
/// or a double's (24, -2.2250738585072014e-308), to which a column's length
/// is capped. A column of length 0 takes nothing: the parameter layer passes
/// the length it means.
template <TDWType C>
uint64_t TextCapacity(const SqlTypeMetadata& in_sqlMeta)
{
    constexpr uint64_t longest = (TDW_C_FLOAT == C) ? 15 : 24;
    const uint64_t length = in_sqlMeta.GetLengthOrIntervalPrecision();
    return length > longest ? longest : length;
}

template <class T>
void Store(void* in_target, const T& in_value)
{
    std::memcpy(in_target, &in_value, sizeof in_value);
}

/// The decimal an application means by a float or double: the shortest
/// digits that read back as the same value, as its text is written (0.3, not
/// the 0.29999999999999999 of the binary value), so that cutting it to a
/// column's scale keeps the digits the application gave.
template <class T>
TDWExactNumericType ShortestExact(T in_value)
{
    // "-d.ddddde-XXX": at most 17 digits for a double, 9 for a float.
    char text[40];
    const std::to_chars_result written =
        std::to_chars(text, text + sizeof(text), in_value, std::chars_format::scientific);
    const char* end = written.ptr;
    const char* at = text;
    const bool negative = ('-' == *at);
    at += negative ? 1 : 0;
    unsigned long long digits = 0;
    int fractionDigits = 0;
    bool inFraction = false;
    for (; (at < end) && ('e' != *at); ++at)
    {
        if ('.' == *at)
        {
            inFraction = true;
            continue;
        }
        digits = digits * 10 + static_cast<unsigned long long>(*at - '0');
        fractionDigits += inFraction ? 1 : 0;
    }
    int exponent = 0;
    std::from_chars(at + 1 + ('+' == at[1] ? 1 : 0), end, exponent);
    return TDWExactNumericType(digits, fractionDigits - exponent, (negative && (0 != digits)) ? -1 : 1);
}

/// Brings the exact value to the column's scale: rounded half up, or cut
/// toward zero with io_cut set when non-zero digits go. False when the
/// magnitude cannot hold the result.
bool RescaleExact(TDWExactNumericType& io_value, int16_t in_scale, bool in_rounding, bool& io_cut);

} // namespace ApproxNumImpl

template <TDWType C, TDWType S>
class CToSqlFunctor<C, S, std::enable_if_t<ApproxNumImpl::IsApproxC(C) && IsSqlCharacterType(S) && !IsSqlWideCharacterType(S)>>
{
public:
    CToSqlFunctor(const SqlCTypeMetadata&, const SqlTypeMetadata& in_sqlMeta)
        : m_capacity(static_cast<int64_t>(ApproxNumImpl::TextCapacity<C>(in_sqlMeta)))
    {
    }

    void operator()(const void* in_source, int64_t, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        io_length = m_capacity;
        ApproxNumTypesConversion::ConvertToShortestChar<C>(in_source, in_target, io_length, in_listener);
    }

    int64_t GetCapacity() const { return m_capacity; }

private:
    int64_t m_capacity;
};

template <TDWType C, TDWType S>
class CToSqlFunctor<C, S, std::enable_if_t<ApproxNumImpl::IsApproxC(C) && IsSqlWideCharacterType(S)>>
{
public:
    CToSqlFunctor(const SqlCTypeMetadata&, const SqlTypeMetadata& in_sqlMeta)
        : m_encoding(in_sqlMeta.GetEncoding()),
          m_capacity(static_cast<int64_t>(ApproxNumImpl::TextCapacity<C>(in_sqlMeta)) *
                     EncodingInfo::GetNumBytesInCodeUnit(in_sqlMeta.GetEncoding()))
    {
    }

    void operator()(const void* in_source, int64_t, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        io_length = m_capacity;
        ApproxNumTypesConversion::ConvertToShortestWChar<C>(in_source, in_target, io_length, m_encoding, in_listener);
    }

    EncodingType GetEncoding() const { return m_encoding; }
    int64_t GetCapacity() const { return m_capacity; }

private:
    EncodingType m_encoding;
    int64_t m_capacity;
};

/// 0 or 1: below 0 or from 2 on 22003; a value strictly between 0 and 2
/// other than 1 becomes 0 below 1 and 1 above, with 01S07.
template <TDWType C>
class CToSqlFunctor<C, TDW_SQL_BIT, std::enable_if_t<ApproxNumImpl::IsApproxC(C)>>
{
public:
    void operator()(const void* in_source, int64_t, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        using namespace ApproxNumImpl;
        io_length = 1;
        WriteBit(ReadSource<C>(in_source), in_target, in_listener);
    }
};

/// The eight integer types: the range test, then the integer part; a cut
/// fraction is not reported.
template <TDWType C, TDWType S>
class CToSqlFunctor<C, S, std::enable_if_t<ApproxNumImpl::IsApproxC(C) && IsSqlIntegerType(S)>>
{
public:
    void operator()(const void* in_source, int64_t, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        using namespace ApproxNumImpl;
        typedef NativeType<S> Integer;
        io_length = sizeof(Integer);
        WriteIntegerPart<Integer>(ReadSource<C>(in_source), in_target, in_listener);
    }
};

/// A float copied; a double rounded to the nearest float, 22003 by side
/// when finite beyond the float range, with the rounded value written. An
/// infinite double is sent as the float infinity of its sign, as a DOUBLE
/// parameter sends it: nothing of it is lost.
template <TDWType C>
class CToSqlFunctor<C, TDW_SQL_REAL, std::enable_if_t<ApproxNumImpl::IsApproxC(C)>>
{
public:
    void operator()(const void* in_source, int64_t, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        using namespace ApproxNumImpl;
        io_length = sizeof(float);
        const ApproxNativeType<C> value = ReadSource<C>(in_source);
        if (std::isinf(value))
        {
            const float infinity =
                (value < 0) ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
            if (in_target)
            {
                Store(in_target, infinity);
            }
            return;
        }
        WriteFloat(value, in_target, in_listener);
    }
};

/// A double copied into FLOAT and DOUBLE columns.
template <TDWType S>
class CToSqlFunctor<TDW_C_DOUBLE, S, std::enable_if_t<TDW_SQL_FLOAT == S || TDW_SQL_DOUBLE == S>>
{
public:
    void operator()(const void* in_source, int64_t, void* in_target, int64_t& io_length, IConversionListener&)
    {
        io_length = sizeof(double);
        std::memcpy(in_target, in_source, sizeof(double));
    }
};

/// A float widened exactly into FLOAT and DOUBLE columns.
template <>
class CToSqlFunctor<TDW_C_FLOAT, TDW_SQL_FLOAT> final
    : public CToSqlFunctorHelper<CToSqlFunctor<TDW_C_FLOAT, TDW_SQL_FLOAT>, TDW_C_FLOAT, TDW_SQL_FLOAT>
{
};

template <>
class CToSqlFunctor<TDW_C_FLOAT, TDW_SQL_DOUBLE> final
    : public CToSqlFunctorHelper<CToSqlFunctor<TDW_C_FLOAT, TDW_SQL_DOUBLE>, TDW_C_FLOAT, TDW_SQL_DOUBLE>
{
};

template <>
void CToSqlFunctorHelper<CToSqlFunctor<TDW_C_FLOAT, TDW_SQL_FLOAT>, TDW_C_FLOAT, TDW_SQL_FLOAT>::Convert(
    const void*, int64_t, void*, int64_t&, IConversionListener&);
template <>
void CToSqlFunctorHelper<CToSqlFunctor<TDW_C_FLOAT, TDW_SQL_DOUBLE>, TDW_C_FLOAT, TDW_SQL_DOUBLE>::Convert(
    const void*, int64_t, void*, int64_t&, IConversionListener&);

/// The base of the four float and double into NUMERIC and DECIMAL functors:
/// the column's scale and precision and whether a value with more fraction
/// digits is rounded (else cut, with 01S07). The parameter dispatch builds
/// them with rounding off.
template <TDWType C, TDWType S>
class CToSqlFunctorRounding
{
public:
    CToSqlFunctorRounding(const SqlCTypeMetadata&, const SqlTypeMetadata& in_sqlMeta, bool in_rounding)
        : m_scale(in_sqlMeta.GetScale()), m_precision(in_sqlMeta.GetPrecision()), m_rounding(in_rounding)
    {
    }

    virtual void operator()(const void* in_source, int64_t, void* in_target, int64_t& io_length,
                            IConversionListener& in_listener)
    {
        const ApproxNativeType<C> value = ApproxNumImpl::ReadSource<C>(in_source);
        ApproxNumTypesConversion::ConvertCApproxNumToSqlNumeric(value, static_cast<TDWExactNumericType*>(in_target),
                                                                io_length, m_scale, m_precision, in_listener,
                                                                m_rounding);
    }

    int16_t GetScale() const { return m_scale; }
    int16_t GetPrecision() const { return m_precision; }
    bool IsRounding() const { return m_rounding; }

protected:
    ~CToSqlFunctorRounding() = default;

private:
    int16_t m_scale;
    int16_t m_precision;
    bool m_rounding;
};

template <TDWType C, TDWType S>
class CToSqlFunctor<C, S,
                    std::enable_if_t<ApproxNumImpl::IsApproxC(C) && (TDW_SQL_NUMERIC == S || TDW_SQL_DECIMAL == S)>>
    final : public CToSqlFunctorRounding<C, S>
{
public:
    typedef CToSqlFunctorRounding<C, S> RoundingBase;

    /// The parameter dispatch builds these with rounding off.
    CToSqlFunctor(const SqlCTypeMetadata& in_cMeta, const SqlTypeMetadata& in_sqlMeta, bool in_rounding = false)
        : RoundingBase(in_cMeta, in_sqlMeta, in_rounding)
    {
    }
};

/// The six single-field intervals; the length word is the interval value's
/// size whatever happens.
template <TDWType C, TDWType S>
class CToSqlFunctor<C, S,
                    std::enable_if_t<ApproxNumImpl::IsApproxC(C) && IsSqlSingleFieldIntervalType(S)>>
{
public:
    typedef std::conditional_t<TDW_SQL_INTERVAL_SECOND == S, TDWSecondInterval, TDWSingleFieldInterval> Interval;

    CToSqlFunctor(const SqlCTypeMetadata&, const SqlTypeMetadata& in_sqlMeta)
        : m_leadingPrecision(in_sqlMeta.GetLengthOrIntervalPrecision()),
          m_fractionalPrecision(in_sqlMeta.GetPrecision())
    {
    }

    void operator()(const void* in_source, int64_t, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        io_length = sizeof(Interval);
        const ApproxNativeType<C> value = ApproxNumImpl::ReadSource<C>(in_source);
        Interval interval;
        ApproxNumTypesConversion::ConvertCApproxNumToSqlSingleFieldInterval<C, S>(
            value, interval, m_leadingPrecision, m_fractionalPrecision, in_listener);
        // NaN and the infinities leave the value unwritten.
        if (ApproxNumImpl::Range::IN_RANGE == ApproxNumImpl::NonFiniteRange(value))
        {
            std::memcpy(in_target, &interval, sizeof interval);
        }
    }

    uint64_t GetLeadingPrecision() const { return m_leadingPrecision; }
    int16_t GetFractionalPrecision() const { return m_fractionalPrecision; }

private:
    uint64_t m_leadingPrecision;
    int16_t m_fractionalPrecision;
};

template <class T>
void ApproxNumTypesConversion::ConvertCApproxNumToSqlNumeric(const T& in_value, TDWExactNumericType* out_target,
                                                             int64_t& io_length, const int16_t& in_scale,
                                                             const int16_t& in_precision,
                                                             IConversionListener& in_listener, bool in_rounding)
{
    using namespace ApproxNumImpl;
    io_length = sizeof(TDWExactNumericType);
    const Range special = NonFiniteRange(in_value);
    if (Range::IN_RANGE != special)
    {
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(OverflowSide(special)));
        return;
    }
    TDWExactNumericType exact = ShortestExact(in_value);
    bool cut = false;
    if (!RescaleExact(exact, in_scale, in_rounding, cut) || in_precision < exact.GetPrecision())
    {
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(SideOfSign(in_value)));
        return;
    }
    Store(out_target, exact);
    if (cut)
    {
        in_listener.Post(ConversionResult::MAKE_FRACTIONAL_TRUNCATION(CutSideOfSign(in_value)));
    }
}

template <TDWType C, TDWType S, class Interval>
void ApproxNumTypesConversion::ConvertCApproxNumToSqlSingleFieldInterval(ApproxNativeType<C> in_value,
                                                                         Interval& out_target,
                                                                         uint64_t in_leadingPrecision,
                                                                         int16_t in_fractionalPrecision,
                                                                         IConversionListener& in_listener)
{
    using namespace ApproxNumImpl;
    const Range special = NonFiniteRange(in_value);
    if (Range::IN_RANGE != special)
    {
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(OverflowSide(special)));
        return;
    }
    out_target.IsNegative = in_value < 0;
    const ApproxNativeType<C> magnitude = std::fabs(in_value);
    if (!FitsLeadingField(magnitude, in_leadingPrecision))
    {
        in_listener.Post(ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(SideOfSign(in_value)));
        return;
    }
    bool cut = HasFraction(magnitude);
    if constexpr (TDW_SQL_INTERVAL_SECOND == S)
    {
        out_target.Second = static_cast<uint32_t>(magnitude);
        out_target.Fraction = ScaledFraction(magnitude, in_fractionalPrecision, cut);
    }
    else
    {
        (void)in_fractionalPrecision;
        out_target.Value = static_cast<uint32_t>(magnitude);
    }
    if (cut)
    {
        in_listener.Post(ConversionResult::MAKE_FRACTIONAL_TRUNCATION(CutSideOfSign(in_value)));
    }
}

} // namespace Support
} // namespace Tavro
