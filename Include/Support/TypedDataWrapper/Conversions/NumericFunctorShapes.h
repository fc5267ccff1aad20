// The shapes of the numeric families' functors. Each family writes one body,
// Run, per group of pairs; these bases give every pair the shape fixed for
// it (a plain operator(), or a helper whose Convert runs the body), so the
// shape stays a property of the pair and the body is written once.
//
// The helpers' Convert is defined here for the pairs whose source is an SQL
// bit, integer, exact numeric or interval (results), and for those whose
// source is a C bit, integer or numeric structure (parameters), with the
// small pieces their bodies share: native loads and stores, the range
// refusal, and the state members several result functors copy.
#pragma once

#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/ConversionFunctors.h"
#include "Support/TypedDataWrapper/Conversions/NumericNativeTypes.h"
#include "Support/TypedDataWrapper/Conversions/PrimitiveTypesConversion.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCBuilders.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCConverterCells.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Tavro {
namespace Support {

/// The result pairs of the bit, integer and exact numeric families.
constexpr bool IsNumericSqlToCPair(TDWType in_sql, TDWType in_c)
{
    const SqlToCFamily family = GetSqlToCCell(in_sql, in_c).family;
    return (SqlToCFamily::BIT_AND_INTEGER == family || SqlToCFamily::EXACT_NUMERIC == family) &&
           SqlToCShape::NONE != GetSqlToCCell(in_sql, in_c).shape;
}

/// The result pairs whose functors hold their body in Run: the numeric
/// pairs and every pair of an interval source.
constexpr bool HasRunBodySqlToCPair(TDWType in_sql, TDWType in_c)
{
    const SqlToCCell cell = GetSqlToCCell(in_sql, in_c);
    return IsNumericSqlToCPair(in_sql, in_c) ||
           (SqlToCFamily::INTERVAL == cell.family && SqlToCShape::NONE != cell.shape);
}

/// The parameter pairs whose source is a C bit, integer or numeric
/// structure.
constexpr bool IsNumericCToSqlSource(TDWType in_c)
{
    return TDW_C_BIT == in_c || TDW_C_NUMERIC == in_c || IsCIntegerType(in_c);
}

/// Whether the parameter pair (C, S) of a numeric source is a plain functor:
/// the same-width integer copies, bit into bit and bit into text, and the
/// numeric structure into a SECOND interval. Every other numeric parameter
/// pair derives from the helper.
constexpr bool IsPlainNumericCToSqlPair(TDWType in_c, TDWType in_sql)
{
    if (TDW_C_BIT == in_c)
    {
        return TDW_SQL_BIT == in_sql || IsSqlCharacterType(in_sql);
    }
    if (TDW_C_NUMERIC == in_c)
    {
        return TDW_SQL_INTERVAL_SECOND == in_sql;
    }
    switch (in_c)
    {
    case TDW_C_STINYINT:
        return TDW_SQL_STINYINT == in_sql;
    case TDW_C_UTINYINT:
    case TDW_C_TINYINT:
        return TDW_SQL_UTINYINT == in_sql;
    case TDW_C_SSHORT:
    case TDW_C_SHORT:
        return TDW_SQL_SSMALLINT == in_sql;
    case TDW_C_USHORT:
        return TDW_SQL_USMALLINT == in_sql;
    case TDW_C_SLONG:
    case TDW_C_LONG:
        return TDW_SQL_SINTEGER == in_sql;
    case TDW_C_ULONG:
        return TDW_SQL_UINTEGER == in_sql;
    case TDW_C_SBIGINT:
        return TDW_SQL_SBIGINT == in_sql;
    case TDW_C_UBIGINT:
        return TDW_SQL_UBIGINT == in_sql;
    default:
        return false;
    }
}

/// The common argument list of every body.
#define FERROW_FUNCTOR_ARGS                                                                                        \
    const void *in_source, int64_t in_sourceLength, void *in_target, int64_t &io_length,                          \
        IConversionListener &in_listener
#define FERROW_FUNCTOR_FORWARD in_source, in_sourceLength, in_target, io_length, in_listener

/// The helper of a numeric or interval result pair: Convert runs F's body.
template <class F, TDWType S, TDWType C>
class SqlToCFunctorHelper<F, S, C, std::enable_if_t<HasRunBodySqlToCPair(S, C)>>
{
public:
    typedef SqlToCFunctorHelper HelperType;

    virtual void Convert(FERROW_FUNCTOR_ARGS) { static_cast<F&>(*this).Run(FERROW_FUNCTOR_FORWARD); }

protected:
    SqlToCFunctorHelper() = default;
    SqlToCFunctorHelper(const SqlToCFunctorHelper&) = default;
    SqlToCFunctorHelper& operator=(const SqlToCFunctorHelper&) = default;
    ~SqlToCFunctorHelper() = default;
};

/// The helper of a numeric parameter pair: Convert runs F's body.
template <class F, TDWType C, TDWType S>
class CToSqlFunctorHelper<F, C, S, std::enable_if_t<IsNumericCToSqlSource(C)>>
{
public:
    typedef CToSqlFunctorHelper HelperType;

    virtual void Convert(FERROW_FUNCTOR_ARGS) { static_cast<F&>(*this).Run(FERROW_FUNCTOR_FORWARD); }

protected:
    CToSqlFunctorHelper() = default;
    CToSqlFunctorHelper(const CToSqlFunctorHelper&) = default;
    CToSqlFunctorHelper& operator=(const CToSqlFunctorHelper&) = default;
    ~CToSqlFunctorHelper() = default;
};

namespace Impl {

/// A plain functor: operator() runs F's body.
template <class F>
class PlainNumericFunctor
{
public:
    void operator()(FERROW_FUNCTOR_ARGS) { static_cast<F&>(*this).Run(FERROW_FUNCTOR_FORWARD); }
};

/// A native value from a buffer that need not be aligned for it.
template <class T>
T LoadNative(const void* in_source)
{
    T value;
    std::memcpy(&value, in_source, sizeof(T));
    return value;
}

/// A native value into a buffer that need not be aligned; no target, no
/// write.
template <class T>
void StoreNative(void* in_target, T in_value)
{
    if (in_target)
    {
        std::memcpy(in_target, &in_value, sizeof(T));
    }
}

} // namespace Impl

/// Posts 22003 with the side the range test found and returns true; false
/// when the value fits.
inline bool PostIfOutOfRange(IntegerRange in_range, IConversionListener& in_listener)
{
    switch (in_range)
    {
    case IntegerRange::TOO_LARGE:
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_TOO_LARGE));
        return true;
    case IntegerRange::TOO_SMALL:
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_TOO_SMALL));
        return true;
    case IntegerRange::FITS:
        break;
    }
    return false;
}

namespace Impl {

/// An integer stored as Stored when it lies in Range's range (bool: 0 or
/// 1), else 22003 with the side and nothing stored; true when stored.
template <class Range, class Stored, class Source>
bool StoreIfInRange(Source in_value, void* in_target, IConversionListener& in_listener)
{
    if (PostIfOutOfRange(CheckIntegerRange<Range>(in_value), in_listener))
    {
        return false;
    }
    StoreNative(in_target, static_cast<Stored>(in_value));
    return true;
}

/// The digit a bit is written as: "0" for a zero byte, "1" for any other.
inline char BitDigit(uint8_t in_bit)
{
    return (0 != in_bit) ? '1' : '0';
}

/// A bit's digit as one code unit of in_encoding (and a terminator when
/// asked) into in_bufferBytes bytes: 22003 when they do not hold it. No
/// target, no write.
inline void WriteWideBitDigit(uint8_t in_bit, void* in_target, int64_t in_bufferBytes, EncodingType in_encoding,
                              bool in_terminate, IConversionListener& in_listener)
{
    if (!in_target)
    {
        return;
    }
    const char digit = BitDigit(in_bit);
    if (!PrimitiveTypesConversion::WidenAscii(&digit, 1, in_target, in_bufferBytes, in_encoding, in_terminate))
    {
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_INVALID));
    }
}

} // namespace Impl

/// The precision and scale of a numeric-structure buffer.
class SqlToCNumericTargetBase
{
public:
    explicit SqlToCNumericTargetBase(const SqlToCFunctorState& in_state)
        : m_cPrecision(in_state.m_cPrecision), m_cScale(in_state.m_cScale)
    {
    }

    int16_t GetCPrecision() const { return m_cPrecision; }
    int16_t GetCScale() const { return m_cScale; }

protected:
    int16_t m_cPrecision;
    int16_t m_cScale;
};

/// The base of the result functor F of (S, C): the shape its cell names.
template <class F, TDWType S, TDWType C>
using SqlToCNumericShape = std::conditional_t<SqlToCShape::HELPER == GetSqlToCCell(S, C).shape,
                                              SqlToCFunctorHelper<F, S, C>, Impl::PlainNumericFunctor<F>>;

/// The base of the parameter functor F of (C, S).
template <class F, TDWType C, TDWType S>
using CToSqlNumericShape =
    std::conditional_t<IsPlainNumericCToSqlPair(C, S), Impl::PlainNumericFunctor<F>, CToSqlFunctorHelper<F, C, S>>;

} // namespace Support
} // namespace Tavro
