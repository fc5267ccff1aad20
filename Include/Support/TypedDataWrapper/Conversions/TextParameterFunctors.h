// The functors of text parameters (SQL_C_CHAR and SQL_C_WCHAR) bound to
// columns that are not character columns: the text is parsed into the
// column's value. Narrow text is parsed as it is; wide text, in the encoding
// the functor was built with, is narrowed first.
//
// Four classes by target, each with the state its builder copies:
//   binary               hexadecimal text; the column's length, the capacity
//                        set before each value, the code-unit size (narrow)
//                        or the source encoding (wide);
//   simple               bit, integers, floating point, DATE and GUID; the
//                        source encoding (wide);
//   precision and scale  NUMERIC, DECIMAL, TIME and TIMESTAMP; the source
//                        encoding (wide), the column's precision and scale;
//   interval             the thirteen interval types; the source encoding
//                        (wide), the column's fractional-seconds and
//                        leading precisions, a literal parser.
// Simple and precision-and-scale functors keep their body in their helper's
// Convert, binary and interval ones in a plain call operator.
#pragma once

#include "Support/EncodingInfo.h"
#include "Support/IntervalParser/IntervalParserFacade.h"
#include "Support/TypedDataWrapper/Conversions/CharToIntervalTypesConversion.h"
#include "Support/TypedDataWrapper/Conversions/ConversionFunctors.h"
#include "Support/TypedDataWrapper/Conversions/ConvertValueHelper.h"
#include "Support/TypedDataWrapper/Conversions/StringTypesConversion.h"
#include "Support/TypedDataWrapper/Conversions/TextParsing.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/TDWTypeClasses.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Tavro {
namespace Support {

namespace TextParameters {

enum class TargetClass
{
    NONE,
    BINARY,
    SIMPLE,
    PRECISION_AND_SCALE,
    INTERVAL
};

constexpr TargetClass ClassOf(TDWType in_sql)
{
    switch (in_sql)
    {
    case TDW_SQL_BINARY:
    case TDW_SQL_VARBINARY:
    case TDW_SQL_LONGVARBINARY:
        return TargetClass::BINARY;
    case TDW_SQL_NUMERIC:
    case TDW_SQL_DECIMAL:
    case TDW_SQL_TYPE_TIME:
    case TDW_SQL_TYPE_TIMESTAMP:
        return TargetClass::PRECISION_AND_SCALE;
    case TDW_SQL_BIT:
    case TDW_SQL_TYPE_DATE:
    case TDW_SQL_GUID:
        return TargetClass::SIMPLE;
    default:
        if (IsSqlIntegerType(in_sql) || IsSqlApproximateType(in_sql))
        {
            return TargetClass::SIMPLE;
        }
        if (IsSqlIntervalType(in_sql))
        {
            return TargetClass::INTERVAL;
        }
        return TargetClass::NONE;
    }
}

/// Whether the pair (C, S) is a text parameter of class K.
constexpr bool IsPair(TDWType in_c, TDWType in_sql, TargetClass in_class)
{
    return IsCCharacterType(in_c) && in_class == ClassOf(in_sql);
}

/// The native value of an SQL integer type.
template <TDWType S>
struct IntegerOf;
template <>
struct IntegerOf<TDW_SQL_STINYINT>
{
    typedef int8_t Type;
};
template <>
struct IntegerOf<TDW_SQL_UTINYINT>
{
    typedef uint8_t Type;
};
template <>
struct IntegerOf<TDW_SQL_SSMALLINT>
{
    typedef int16_t Type;
};
template <>
struct IntegerOf<TDW_SQL_USMALLINT>
{
    typedef uint16_t Type;
};
template <>
struct IntegerOf<TDW_SQL_SINTEGER>
{
    typedef int32_t Type;
};
template <>
struct IntegerOf<TDW_SQL_UINTEGER>
{
    typedef uint32_t Type;
};
template <>
struct IntegerOf<TDW_SQL_SBIGINT>
{
    typedef int64_t Type;
};
template <>
struct IntegerOf<TDW_SQL_UBIGINT>
{
    typedef uint64_t Type;
};

/// The narrowed text of a parameter into the SQL value of S.
template <TDWType S>
void ConvertSimple(const char* in_text, size_t in_length, void* in_target, int64_t& io_length,
                   IConversionListener& in_listener)
{
    if constexpr (TDW_SQL_BIT == S)
    {
        io_length = 1;
        StringTypesConversion::ConvertCharToBit(in_text, in_length, *static_cast<uint8_t*>(in_target), in_listener);
    }
    else if constexpr (TDW_SQL_REAL == S || TDW_SQL_FLOAT == S || TDW_SQL_DOUBLE == S)
    {
        const bool doublePrecision = TDW_SQL_REAL != S;
        io_length = doublePrecision ? sizeof(double) : sizeof(float);
        StringTypesConversion::ConvertCharToApproxNum(in_text, in_length, in_target, io_length, in_listener,
                                                      doublePrecision);
    }
    else if constexpr (TDW_SQL_TYPE_DATE == S)
    {
        io_length = sizeof(TDWDate);
        TDWDate date;
        std::memcpy(static_cast<void*>(&date), in_target, sizeof(TDWDate));
        StringTypesConversion::StringToDate(in_text, in_length, true, date.Year, date.Month, date.Day, in_listener);
        std::memcpy(in_target, &date, sizeof(TDWDate));
    }
    else if constexpr (TDW_SQL_GUID == S)
    {
        StringTypesConversion::ConvertCharToSqlGuid(in_text, in_length, static_cast<TDWGuid*>(in_target), io_length,
                                                    in_listener);
    }
    else
    {
        typedef typename IntegerOf<S>::Type Integer;
        io_length = sizeof(Integer);
        Integer value;
        std::memcpy(&value, in_target, sizeof(Integer));
        StringTypesConversion::StringToInteger(in_text, in_length, true, value, in_listener);
        std::memcpy(in_target, &value, sizeof(Integer));
    }
}

/// The narrowed text of a parameter into the SQL value of S, at the
/// column's precision and scale.
template <TDWType S>
void ConvertWithPrecision(const char* in_text, size_t in_length, int16_t in_precision, int16_t in_scale,
                          void* in_target, int64_t& io_length, IConversionListener& in_listener)
{
    if constexpr (TDW_SQL_NUMERIC == S || TDW_SQL_DECIMAL == S)
    {
        io_length = sizeof(TDWExactNumericType);
        StringTypesConversion::ConvertCCharToSqlExactNumeric<S>(
            in_text, in_length, in_precision, in_scale, *static_cast<TDWExactNumericType*>(in_target), in_listener);
    }
    else if constexpr (TDW_SQL_TYPE_TIME == S)
    {
        io_length = sizeof(TDWTime);
        TDWTime time;
        std::memcpy(static_cast<void*>(&time), in_target, sizeof(TDWTime));
        StringTypesConversion::StringToTime(in_text, in_length, true, in_precision, time.Hour, time.Minute, time.Second,
                                            time.Fraction, in_listener);
        std::memcpy(in_target, &time, sizeof(TDWTime));
    }
    else
    {
        static_assert(TDW_SQL_TYPE_TIMESTAMP == S, "the four precision-and-scale targets");
        io_length = sizeof(TDWTimestamp);
        StringTypesConversion::StringToTimestamp(in_text, in_length, true, in_precision,
                                                 static_cast<TDWTimestamp*>(in_target), in_listener);
    }
}

} // namespace TextParameters

/// The helper of the simple and precision-and-scale text parameters: its
/// Convert runs the functor's ConvertValue.
template <class F, TDWType C, TDWType S>
class CToSqlFunctorHelper<
    F, C, S,
    std::enable_if_t<TextParameters::IsPair(C, S, TextParameters::TargetClass::SIMPLE) ||
                     TextParameters::IsPair(C, S, TextParameters::TargetClass::PRECISION_AND_SCALE)>>
    : public ConvertValueHelper<F>
{
public:
    typedef CToSqlFunctorHelper HelperType;

protected:
    CToSqlFunctorHelper() = default;
    ~CToSqlFunctorHelper() = default;
};

/// Bit, integers, floating point, DATE and GUID.
template <TDWType C, TDWType S>
class CToSqlFunctor<C, S, std::enable_if_t<TextParameters::IsPair(C, S, TextParameters::TargetClass::SIMPLE)>> final
    : public CToSqlFunctorHelper<CToSqlFunctor<C, S>, C, S>,
      public TextSource<TDW_C_WCHAR == C>
{
    static constexpr bool WIDE = TDW_C_WCHAR == C;

public:
    template <bool W = WIDE, std::enable_if_t<!W, int> = 0>
    CToSqlFunctor()
    {
    }

    template <bool W = WIDE, std::enable_if_t<W, int> = 0>
    explicit CToSqlFunctor(EncodingType in_sourceEncoding) : TextSource<true>(in_sourceEncoding)
    {
    }

    template <bool W = WIDE, std::enable_if_t<!W, int> = 0>
    CToSqlFunctor(const SqlCTypeMetadata&, const SqlTypeMetadata&)
    {
    }

    template <bool W = WIDE, std::enable_if_t<W, int> = 0>
    CToSqlFunctor(const SqlCTypeMetadata& in_source, const SqlTypeMetadata&) : TextSource<true>(in_source.GetEncoding())
    {
    }

    void ConvertValue(const void* in_source, int64_t in_sourceLength, void* in_target, int64_t& io_length,
                      IConversionListener& in_listener)
    {
        this->ReadText(in_source, in_sourceLength, in_listener, [&](const char* in_text, size_t in_length) {
            TextParameters::ConvertSimple<S>(in_text, in_length, in_target, io_length, in_listener);
        });
    }
};

/// NUMERIC, DECIMAL, TIME and TIMESTAMP: the column's precision (the
/// fractional-seconds digits of TIME and TIMESTAMP) and scale.
template <TDWType C, TDWType S>
class CToSqlFunctor<C, S,
                    std::enable_if_t<TextParameters::IsPair(C, S, TextParameters::TargetClass::PRECISION_AND_SCALE)>>
    final : public CToSqlFunctorHelper<CToSqlFunctor<C, S>, C, S>, public TextSource<TDW_C_WCHAR == C>
{
    static constexpr bool WIDE = TDW_C_WCHAR == C;

public:
    template <bool W = WIDE, std::enable_if_t<!W, int> = 0>
    CToSqlFunctor(int16_t in_precision, int16_t in_scale) : m_precision(in_precision), m_scale(in_scale)
    {
    }

    template <bool W = WIDE, std::enable_if_t<W, int> = 0>
    CToSqlFunctor(EncodingType in_sourceEncoding, int16_t in_precision, int16_t in_scale)
        : TextSource<true>(in_sourceEncoding), m_precision(in_precision), m_scale(in_scale)
    {
    }

    template <bool W = WIDE, std::enable_if_t<!W, int> = 0>
    CToSqlFunctor(const SqlCTypeMetadata&, const SqlTypeMetadata& in_target)
        : m_precision(in_target.GetPrecision()), m_scale(in_target.GetScale())
    {
    }

    template <bool W = WIDE, std::enable_if_t<W, int> = 0>
    CToSqlFunctor(const SqlCTypeMetadata& in_source, const SqlTypeMetadata& in_target)
        : TextSource<true>(in_source.GetEncoding()),
          m_precision(in_target.GetPrecision()),
          m_scale(in_target.GetScale())
    {
    }

    void ConvertValue(const void* in_source, int64_t in_sourceLength, void* in_target, int64_t& io_length,
                      IConversionListener& in_listener)
    {
        this->ReadText(in_source, in_sourceLength, in_listener, [&](const char* in_text, size_t in_length) {
            TextParameters::ConvertWithPrecision<S>(in_text, in_length, m_precision, m_scale, in_target, io_length,
                                                    in_listener);
        });
    }

    int16_t GetPrecision() const { return m_precision; }
    int16_t GetScale() const { return m_scale; }

private:
    int16_t m_precision;
    int16_t m_scale;
};

/// Hexadecimal text into BINARY, VARBINARY and LONGVARBINARY. Before each
/// value the converter sets the capacity with
/// SetTargetSize(GetTargetSizeFor(value length)) and sizes the SQL value to
/// it; text of more bytes than that is refused with 22001.
template <TDWType C, TDWType S>
class CToSqlFunctor<C, S, std::enable_if_t<TextParameters::IsPair(C, S, TextParameters::TargetClass::BINARY)>>
{
    static constexpr bool WIDE = TDW_C_WCHAR == C;

public:
    /// in_targetLength: the column's length in bytes, 0 for no limit.
    /// in_source: the source encoding (the code-unit size is kept for narrow
    /// text).
    CToSqlFunctor(uint64_t in_targetLength, EncodingType in_sourceEncoding)
        : m_targetLength(in_targetLength), m_capacity(0), m_source(SourceState(in_sourceEncoding))
    {
    }

    CToSqlFunctor(const SqlCTypeMetadata& in_source, const SqlTypeMetadata& in_target)
        : CToSqlFunctor(in_target.GetLengthOrIntervalPrecision(), in_source.GetEncoding())
    {
    }

    /// Two hexadecimal digits per byte, each digit a code unit; no more than
    /// the column's length.
    uint64_t GetTargetSizeFor(uint64_t in_valueLength) const
    {
        const uint64_t bytes = in_valueLength / (2u * GetCodeUnitSize());
        return (0 != m_targetLength && bytes >= m_targetLength) ? m_targetLength : bytes;
    }

    void SetTargetSize(int64_t in_capacity) { m_capacity = static_cast<uint64_t>(in_capacity); }
    int64_t GetTargetSize() const { return static_cast<int64_t>(m_capacity); }
    uint64_t GetTargetLength() const { return m_targetLength; }

    void operator()(const void* in_source, int64_t in_sourceLength, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        if (in_sourceLength < 0)
        {
            StringTypesConversion::ThrowNegativeSourceLength();
        }
        io_length = static_cast<int64_t>(m_capacity);
        if constexpr (WIDE)
        {
            StringTypesConversion::ConvertCWCharToSqlBinary(in_source, in_sourceLength, m_source, in_target, io_length,
                                                            false, in_listener);
        }
        else
        {
            StringTypesConversion::ConvertHexaStringToBinary(static_cast<const char*>(in_source),
                                                             static_cast<size_t>(in_sourceLength), in_target, io_length,
                                                             false, in_listener);
        }
    }

private:
    typedef std::conditional_t<WIDE, EncodingType, uint8_t> SourceStateType;

    static SourceStateType SourceState(EncodingType in_encoding)
    {
        if constexpr (WIDE)
        {
            return in_encoding;
        }
        else
        {
            return EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
        }
    }

    uint64_t GetCodeUnitSize() const
    {
        if constexpr (WIDE)
        {
            return EncodingInfo::GetNumBytesInCodeUnit(m_source);
        }
        else
        {
            return m_source;
        }
    }

    uint64_t m_targetLength;
    uint64_t m_capacity;
    /// The source encoding of wide text, the code-unit size of narrow text.
    SourceStateType m_source;
};

/// The thirteen interval columns: the column's fractional-seconds precision
/// and leading precision, and a literal parser of the converter's own.
template <TDWType C, TDWType S>
class CToSqlFunctor<C, S, std::enable_if_t<TextParameters::IsPair(C, S, TextParameters::TargetClass::INTERVAL)>>
    : public TextSource<TDW_C_WCHAR == C>
{
    static constexpr bool WIDE = TDW_C_WCHAR == C;

public:
    template <bool W = WIDE, std::enable_if_t<!W, int> = 0>
    CToSqlFunctor(int16_t in_fractionalPrecision, uint64_t in_leadingPrecision)
        : m_fractionalPrecision(in_fractionalPrecision), m_leadingPrecision(in_leadingPrecision)
    {
    }

    template <bool W = WIDE, std::enable_if_t<W, int> = 0>
    CToSqlFunctor(EncodingType in_sourceEncoding, int16_t in_fractionalPrecision, uint64_t in_leadingPrecision)
        : TextSource<true>(in_sourceEncoding),
          m_fractionalPrecision(in_fractionalPrecision),
          m_leadingPrecision(in_leadingPrecision)
    {
    }

    template <bool W = WIDE, std::enable_if_t<!W, int> = 0>
    CToSqlFunctor(const SqlCTypeMetadata&, const SqlTypeMetadata& in_target)
        : CToSqlFunctor(in_target.GetPrecision(), in_target.GetLengthOrIntervalPrecision())
    {
    }

    template <bool W = WIDE, std::enable_if_t<W, int> = 0>
    CToSqlFunctor(const SqlCTypeMetadata& in_source, const SqlTypeMetadata& in_target)
        : CToSqlFunctor(in_source.GetEncoding(), in_target.GetPrecision(), in_target.GetLengthOrIntervalPrecision())
    {
    }

    void operator()(const void* in_source, int64_t in_sourceLength, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        this->ReadText(in_source, in_sourceLength, in_listener, [&](const char* in_text, size_t in_length) {
            CharToIntervalTypesConversion::Convert<S>(in_text, in_length, in_target, io_length, m_fractionalPrecision,
                                                      m_leadingPrecision, in_listener, m_parser);
        });
    }

    int16_t GetFractionalPrecision() const { return m_fractionalPrecision; }
    uint64_t GetLeadingPrecision() const { return m_leadingPrecision; }

private:
    int16_t m_fractionalPrecision;
    uint64_t m_leadingPrecision;
    IntervalParserFacade m_parser;
};

/// Registers the C-to-SQL cells of text parameters into columns that are not
/// character columns.
void RegisterCharacterParseCToSqlCells(CToSqlConverterTable& io_table);

} // namespace Support
} // namespace Tavro
