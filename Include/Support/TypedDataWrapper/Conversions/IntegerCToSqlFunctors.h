// Parameter functors of C bit and integer values into SQL bit, integer,
// exact and approximate numbers, text and single-field intervals. A
// parameter loses no data silently: what does not fit is refused with an
// error (22003 for numbers and text, 22015 for intervals).
//
// SQL_C_TINYINT is a signed char like SQL_C_STINYINT and is range-checked
// the same way.
#pragma once

#include "Support/NumberCast.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/Conversions/NumericFunctorShapes.h"
#include "Support/TypedDataWrapper/Conversions/NumericNativeTypes.h"
#include "Support/TypedDataWrapper/Conversions/NumericTypesConversion.h"
#include "Support/TypedDataWrapper/Conversions/PrimitiveTypesConversion.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWTypeClasses.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace Tavro {
namespace Support {

enum class IntegerParameterGroup
{
    NONE,
    INTEGER_TO_INTEGER,
    INTEGER_TO_BIT,
    INTEGER_TO_FLOATING,
    INTEGER_TO_EXACT,
    INTEGER_TO_CHAR,
    INTEGER_TO_WCHAR,
    INTEGER_TO_INTERVAL,
    INTEGER_TO_SECOND,
    BIT_TO_BIT,
    BIT_TO_NUMBER,
    BIT_TO_CHAR,
    BIT_TO_WCHAR,
    BIT_TO_INTERVAL
};

constexpr IntegerParameterGroup GetIntegerParameterGroup(TDWType in_c, TDWType in_sql)
{
    const bool isBit = TDW_C_BIT == in_c;
    if (!isBit && !IsCIntegerType(in_c))
    {
        return IntegerParameterGroup::NONE;
    }
    if (IsSqlCharacterType(in_sql))
    {
        if (IsSqlWideCharacterType(in_sql))
        {
            return isBit ? IntegerParameterGroup::BIT_TO_WCHAR : IntegerParameterGroup::INTEGER_TO_WCHAR;
        }
        return isBit ? IntegerParameterGroup::BIT_TO_CHAR : IntegerParameterGroup::INTEGER_TO_CHAR;
    }
    if (IsSqlSingleFieldIntervalType(in_sql))
    {
        if (isBit)
        {
            return IntegerParameterGroup::BIT_TO_INTERVAL;
        }
        return TDW_SQL_INTERVAL_SECOND == in_sql ? IntegerParameterGroup::INTEGER_TO_SECOND
                                                 : IntegerParameterGroup::INTEGER_TO_INTERVAL;
    }
    const bool isExact = TDW_SQL_NUMERIC == in_sql || TDW_SQL_DECIMAL == in_sql;
    const bool isFloating = IsSqlApproximateType(in_sql);
    if (TDW_SQL_BIT == in_sql)
    {
        return isBit ? IntegerParameterGroup::BIT_TO_BIT : IntegerParameterGroup::INTEGER_TO_BIT;
    }
    if (!isExact && !isFloating && !IsSqlIntegerType(in_sql))
    {
        return IntegerParameterGroup::NONE;
    }
    if (isBit)
    {
        return IntegerParameterGroup::BIT_TO_NUMBER;
    }
    if (isExact)
    {
        return IntegerParameterGroup::INTEGER_TO_EXACT;
    }
    return isFloating ? IntegerParameterGroup::INTEGER_TO_FLOATING : IntegerParameterGroup::INTEGER_TO_INTEGER;
}

template <TDWType C, TDWType S, IntegerParameterGroup G>
using EnableForIntegerParameters = std::enable_if_t<G == GetIntegerParameterGroup(C, S)>;

namespace Impl {

/// The exact value of a C integer: 8- and 16-bit parameters carry the
/// application's scale (12345 at scale 2 is 123.45), wider ones are whole.
template <class T>
TDWExactNumericType MakeParameterExact(T in_value, int16_t in_scale)
{
    const int scale = sizeof(T) <= 2 ? in_scale : 0;
    if constexpr (std::is_signed<T>::value)
    {
        return TDWExactNumericType(in_value, scale);
    }
    else
    {
        return TDWExactNumericType(static_cast<unsigned long long>(in_value), scale, 1);
    }
}

/// The scale that enters a parameter of type T: only 8- and 16-bit values
/// are read at the application's scale.
template <class T>
constexpr int16_t ParameterScale(int16_t in_scale)
{
    return sizeof(T) <= 2 ? in_scale : 0;
}

/// The longest text a parameter of type T can be written as at the scale:
/// the sign and the digits of its widest value; at a positive scale one
/// more for the point, and the zeros between the point and the digits
/// (-0.0032768 at scale 7); at a negative scale the zeros it appends.
template <class T>
constexpr uint64_t LongestParameterText(int16_t in_scale)
{
    constexpr uint64_t digits = std::numeric_limits<T>::digits10 + 1;
    constexpr uint64_t whole = digits + (std::is_signed<T>::value ? 1 : 0);
    const int16_t scale = ParameterScale<T>(in_scale);
    if (scale < 0)
    {
        return whole + static_cast<uint64_t>(-static_cast<int>(scale));
    }
    if (0 == scale)
    {
        return whole;
    }
    const uint64_t fraction = static_cast<uint64_t>(scale);
    return whole + 1 + (fraction + 1 > digits ? fraction + 1 - digits : 0);
}

template <class T>
void StoreParameter(void* in_target, const T& in_value)
{
    std::memcpy(in_target, static_cast<const void*>(&in_value), sizeof(T));
}

} // namespace Impl

/// A copy when every source value fits the target, else a range test; a
/// refused value leaves the target and the length word as they were.
template <TDWType C, TDWType S>
class CToSqlFunctor<C, S, EnableForIntegerParameters<C, S, IntegerParameterGroup::INTEGER_TO_INTEGER>> final
    : public CToSqlNumericShape<CToSqlFunctor<C, S>, C, S>
{
public:
    void Run(const void* in_source, int64_t, void* in_target, int64_t& io_length, IConversionListener& in_listener)
    {
        typedef NativeType<S> Target;
        if (Impl::StoreIfInRange<Target, Target>(Impl::LoadNative<NativeType<C>>(in_source), in_target, in_listener))
        {
            io_length = sizeof(Target);
        }
    }
};

/// 0 or 1, else 22003; the length word is 1 either way.
template <TDWType C, TDWType S>
class CToSqlFunctor<C, S, EnableForIntegerParameters<C, S, IntegerParameterGroup::INTEGER_TO_BIT>> final
    : public CToSqlNumericShape<CToSqlFunctor<C, S>, C, S>
{
public:
    void Run(const void* in_source, int64_t, void* in_target, int64_t& io_length, IConversionListener& in_listener)
    {
        io_length = 1;
        Impl::StoreIfInRange<bool, uint8_t>(Impl::LoadNative<NativeType<C>>(in_source), in_target, in_listener);
    }
};

/// Rounded to the nearest float or double; lost precision is not reported.
template <TDWType C, TDWType S>
class CToSqlFunctor<C, S, EnableForIntegerParameters<C, S, IntegerParameterGroup::INTEGER_TO_FLOATING>> final
    : public CToSqlNumericShape<CToSqlFunctor<C, S>, C, S>
{
public:
    void Run(const void* in_source, int64_t, void* in_target, int64_t& io_length, IConversionListener&)
    {
        typedef NativeType<S> Target;
        io_length = sizeof(Target);
        Impl::StoreParameter(in_target, static_cast<Target>(Impl::LoadNative<NativeType<C>>(in_source)));
    }
};

/// The whole value at scale 0; 22003 (invalid side) when it has more digits
/// than the column's precision, the value stored all the same.
template <TDWType C, TDWType S>
class CToSqlFunctor<C, S, EnableForIntegerParameters<C, S, IntegerParameterGroup::INTEGER_TO_EXACT>> final
    : public CToSqlNumericShape<CToSqlFunctor<C, S>, C, S>
{
public:
    explicit CToSqlFunctor(int16_t in_sqlPrecision) : m_sqlPrecision(in_sqlPrecision) {}

    CToSqlFunctor(const SqlCTypeMetadata&, const SqlTypeMetadata& in_sqlMeta)
        : m_sqlPrecision(in_sqlMeta.GetPrecision())
    {
    }

    void Run(const void* in_source, int64_t, void* in_target, int64_t& io_length, IConversionListener& in_listener)
    {
        io_length = sizeof(TDWExactNumericType);
        const TDWExactNumericType exact(Impl::LoadNative<NativeType<C>>(in_source));
        Impl::StoreParameter(in_target, exact);
        if (exact.GetPrecision() > m_sqlPrecision)
        {
            in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_INVALID));
        }
    }

    int16_t GetSqlPrecision() const { return m_sqlPrecision; }

private:
    int16_t m_sqlPrecision;
};

/// Decimal text without terminator into a column of in_columnLength
/// characters (0 when unknown, which refuses every value). The room is the
/// column's length, at most the longest text the source can have, so only
/// the column cuts; whole digits that do not fit give 22003, cut fraction
/// digits of a scaled 8- or 16-bit value 01004.
template <TDWType C, TDWType S>
class CToSqlFunctor<C, S, EnableForIntegerParameters<C, S, IntegerParameterGroup::INTEGER_TO_CHAR>> final
    : public CToSqlNumericShape<CToSqlFunctor<C, S>, C, S>
{
public:
    CToSqlFunctor(int16_t in_scale, uint64_t in_columnLength)
        : m_scale(Impl::ParameterScale<NativeType<C>>(in_scale)),
          m_maxLength(static_cast<int64_t>(
              std::min(in_columnLength, Impl::LongestParameterText<NativeType<C>>(in_scale))))
    {
    }

    CToSqlFunctor(const SqlCTypeMetadata& in_cMeta, const SqlTypeMetadata& in_sqlMeta)
        : CToSqlFunctor(in_cMeta.GetScale(), in_sqlMeta.GetLengthOrIntervalPrecision())
    {
    }

    void Run(const void* in_source, int64_t in_sourceLength, void* in_target, int64_t& io_length,
             IConversionListener& in_listener)
    {
        io_length = m_maxLength;
        const TDWExactNumericType exact = Impl::MakeParameterExact(Impl::LoadNative<NativeType<C>>(in_source), m_scale);
        NumericTypesConversion::ConvertExactNumericToChar(&exact, in_sourceLength, static_cast<char*>(in_target),
                                                          io_length, in_listener, false);
    }

    int16_t GetScale() const { return m_scale; }
    int64_t GetMaxLength() const { return m_maxLength; }
    uint64_t GetCapacity() const { return static_cast<uint64_t>(m_maxLength); }

private:
    int16_t m_scale;
    int64_t m_maxLength;
};

/// The same text in the column's wide encoding; the room counts bytes.
template <TDWType C, TDWType S>
class CToSqlFunctor<C, S, EnableForIntegerParameters<C, S, IntegerParameterGroup::INTEGER_TO_WCHAR>> final
    : public CToSqlNumericShape<CToSqlFunctor<C, S>, C, S>
{
public:
    CToSqlFunctor(int16_t in_scale, uint64_t in_columnLength, EncodingType in_encoding)
        : m_scale(Impl::ParameterScale<NativeType<C>>(in_scale)),
          m_encoding(in_encoding),
          m_maxLength(static_cast<int64_t>(
              EncodingInfo::GetNumBytesInCodeUnit(in_encoding) *
              std::min(in_columnLength, Impl::LongestParameterText<NativeType<C>>(in_scale) + 1)))
    {
    }

    CToSqlFunctor(const SqlCTypeMetadata& in_cMeta, const SqlTypeMetadata& in_sqlMeta)
        : CToSqlFunctor(in_cMeta.GetScale(), in_sqlMeta.GetLengthOrIntervalPrecision(), in_sqlMeta.GetEncoding())
    {
    }

    void Run(const void* in_source, int64_t in_sourceLength, void* in_target, int64_t& io_length,
             IConversionListener& in_listener)
    {
        io_length = m_maxLength;
        const TDWExactNumericType exact = Impl::MakeParameterExact(Impl::LoadNative<NativeType<C>>(in_source), m_scale);
        NumericTypesConversion::ConvertExactNumericToWChar(&exact, in_sourceLength, static_cast<char*>(in_target),
                                                           io_length, m_encoding, in_listener, false);
    }

    int16_t GetScale() const { return m_scale; }
    EncodingType GetEncoding() const { return m_encoding; }
    int64_t GetMaxLength() const { return m_maxLength; }
    uint64_t GetCapacity() const { return static_cast<uint64_t>(m_maxLength); }

private:
    int16_t m_scale;
    EncodingType m_encoding;
    int64_t m_maxLength;
};

/// YEAR, MONTH, DAY, HOUR or MINUTE: the integral part of the (scaled)
/// value, measured by all its digits against the leading precision.
template <TDWType C, TDWType S>
class CToSqlFunctor<C, S, EnableForIntegerParameters<C, S, IntegerParameterGroup::INTEGER_TO_INTERVAL>> final
    : public CToSqlNumericShape<CToSqlFunctor<C, S>, C, S>
{
public:
    /// The leading precision is kept as its low 16 bits.
    CToSqlFunctor(int16_t in_scale, uint64_t in_leadingPrecision)
        : m_scale(Impl::ParameterScale<NativeType<C>>(in_scale)),
          m_leadingPrecision(static_cast<int16_t>(in_leadingPrecision & 0xFFFFu))
    {
    }

    CToSqlFunctor(const SqlCTypeMetadata& in_cMeta, const SqlTypeMetadata& in_sqlMeta)
        : CToSqlFunctor(in_cMeta.GetScale(), in_sqlMeta.GetLengthOrIntervalPrecision())
    {
    }

    void Run(const void* in_source, int64_t, void* in_target, int64_t& io_length, IConversionListener& in_listener)
    {
        NumericTypesConversion::ConvertCNumToSqlSingleFieldInterval(
            Impl::MakeParameterExact(Impl::LoadNative<NativeType<C>>(in_source), m_scale),
            static_cast<TDWSingleFieldInterval*>(in_target), io_length, m_leadingPrecision, in_listener);
    }

    int16_t GetScale() const { return m_scale; }
    int16_t GetLeadingPrecision() const { return m_leadingPrecision; }

private:
    int16_t m_scale;
    int16_t m_leadingPrecision;
};

/// SECOND: the whole value (no scale) as seconds with a zero fraction;
/// 22015 when it has more digits than the leading precision or reaches
/// 1,000,000,000 (the side of its sign).
template <TDWType C, TDWType S>
class CToSqlFunctor<C, S, EnableForIntegerParameters<C, S, IntegerParameterGroup::INTEGER_TO_SECOND>> final
    : public CToSqlNumericShape<CToSqlFunctor<C, S>, C, S>
{
public:
    /// Raises "NumberCastError" for a leading precision above 32,767.
    explicit CToSqlFunctor(uint64_t in_leadingPrecision)
        : m_leadingPrecision(tavro_number_cast_throw<short>(in_leadingPrecision, __func__, __FILE__, __LINE__))
    {
    }

    CToSqlFunctor(const SqlCTypeMetadata&, const SqlTypeMetadata& in_sqlMeta)
        : CToSqlFunctor(in_sqlMeta.GetLengthOrIntervalPrecision())
    {
    }

    void Run(const void* in_source, int64_t, void* in_target, int64_t& io_length, IConversionListener& in_listener)
    {
        const NativeType<C> value = Impl::LoadNative<NativeType<C>>(in_source);
        io_length = sizeof(TDWSecondInterval);
        const bool isNegative = value < 0;
        const uint64_t magnitude = IntegerMagnitude(value);
        if (NumberConverter::GetNumberOfDigits(magnitude) > m_leadingPrecision ||
            magnitude > TDW_INTERVAL_MAX_LEADING_FIELD)
        {
            in_listener.Post(
                ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(NumericTypesConversion::OverflowSide(!isNegative)));
            return;
        }
        TDWSecondInterval* const target = static_cast<TDWSecondInterval*>(in_target);
        target->IsNegative = isNegative;
        target->Second = static_cast<uint32_t>(magnitude);
        target->Fraction = 0;
    }

    int16_t GetLeadingPrecision() const { return m_leadingPrecision; }

private:
    int16_t m_leadingPrecision;
};

/// A bit into a bit: 0 or 1 as given; a larger byte is refused with 22003
/// (too large) rather than stored, since an SQL bit is read as 0 or 1.
template <TDWType C, TDWType S>
class CToSqlFunctor<C, S, EnableForIntegerParameters<C, S, IntegerParameterGroup::BIT_TO_BIT>> final
    : public CToSqlNumericShape<CToSqlFunctor<C, S>, C, S>
{
public:
    void Run(const void* in_source, int64_t, void* in_target, int64_t& io_length, IConversionListener& in_listener)
    {
        io_length = 1;
        const uint8_t bit = *static_cast<const uint8_t*>(in_source);
        if (bit > 1)
        {
            in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_TOO_LARGE));
            return;
        }
        if (in_target)
        {
            *static_cast<uint8_t*>(in_target) = bit;
        }
    }
};

/// A bit's byte value (0 to 255) into a number, unchecked.
template <TDWType C, TDWType S>
class CToSqlFunctor<C, S, EnableForIntegerParameters<C, S, IntegerParameterGroup::BIT_TO_NUMBER>> final
    : public CToSqlNumericShape<CToSqlFunctor<C, S>, C, S>
{
public:
    void Run(const void* in_source, int64_t, void* in_target, int64_t& io_length, IConversionListener&)
    {
        const uint8_t bit = *static_cast<const uint8_t*>(in_source);
        if constexpr (TDW_SQL_NUMERIC == S || TDW_SQL_DECIMAL == S)
        {
            io_length = sizeof(TDWExactNumericType);
            Impl::StoreParameter(in_target, TDWExactNumericType(bit));
        }
        else
        {
            io_length = sizeof(NativeType<S>);
            Impl::StoreParameter(in_target, static_cast<NativeType<S>>(bit));
        }
    }
};

/// "0" for a zero byte, "1" for any other.
template <TDWType C, TDWType S>
class CToSqlFunctor<C, S, EnableForIntegerParameters<C, S, IntegerParameterGroup::BIT_TO_CHAR>> final
    : public CToSqlNumericShape<CToSqlFunctor<C, S>, C, S>
{
public:
    void Run(const void* in_source, int64_t, void* in_target, int64_t& io_length, IConversionListener&)
    {
        io_length = 1;
        if (in_target)
        {
            *static_cast<char*>(in_target) = Impl::BitDigit(*static_cast<const uint8_t*>(in_source));
        }
    }
};

/// The same character as one code unit of the column's encoding.
template <TDWType C, TDWType S>
class CToSqlFunctor<C, S, EnableForIntegerParameters<C, S, IntegerParameterGroup::BIT_TO_WCHAR>> final
    : public CToSqlNumericShape<CToSqlFunctor<C, S>, C, S>
{
public:
    explicit CToSqlFunctor(EncodingType in_encoding) : m_encoding(in_encoding) {}

    CToSqlFunctor(const SqlCTypeMetadata&, const SqlTypeMetadata& in_sqlMeta) : m_encoding(in_sqlMeta.GetEncoding())
    {
    }

    void Run(const void* in_source, int64_t, void* in_target, int64_t& io_length, IConversionListener& in_listener)
    {
        const int64_t unit = EncodingInfo::GetNumBytesInCodeUnit(m_encoding);
        io_length = unit;
        Impl::WriteWideBitDigit(*static_cast<const uint8_t*>(in_source), in_target, unit, m_encoding, false,
                                in_listener);
    }

    EncodingType GetEncoding() const { return m_encoding; }
    /// The converter asks one code unit of this encoding.
    EncodingType GetTargetEncoding() const { return m_encoding; }

private:
    EncodingType m_encoding;
};

/// A bit's byte value as the interval's leading field, positive, with no
/// leading precision check.
template <TDWType C, TDWType S>
class CToSqlFunctor<C, S, EnableForIntegerParameters<C, S, IntegerParameterGroup::BIT_TO_INTERVAL>> final
    : public CToSqlNumericShape<CToSqlFunctor<C, S>, C, S>
{
public:
    void Run(const void* in_source, int64_t, void* in_target, int64_t& io_length, IConversionListener&)
    {
        const uint8_t bit = *static_cast<const uint8_t*>(in_source);
        if constexpr (TDW_SQL_INTERVAL_SECOND == S)
        {
            io_length = sizeof(TDWSecondInterval);
            TDWSecondInterval* const target = static_cast<TDWSecondInterval*>(in_target);
            target->Second = bit;
            target->Fraction = 0;
            target->IsNegative = false;
        }
        else
        {
            io_length = sizeof(TDWSingleFieldInterval);
            TDWSingleFieldInterval* const target = static_cast<TDWSingleFieldInterval*>(in_target);
            target->Value = bit;
            target->IsNegative = false;
        }
    }
};

} // namespace Support
} // namespace Tavro
