// Parameter functors of an ODBC numeric structure into SQL text, bit,
// exact, integer and approximate numbers and single-field intervals. The
// structure is read at the application's scale (its own precision and scale
// bytes are not read) and is negative for any sign byte other than 1.
#pragma once

#include "Support/TypedDataWrapper/Conversions/NumericFunctorShapes.h"
#include "Support/TypedDataWrapper/Conversions/NumericNativeTypes.h"
#include "Support/TypedDataWrapper/Conversions/NumericTypesConversion.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWTypeClasses.h"

#include <algorithm>
#include <cstdint>

namespace Tavro {
namespace Support {

// Converts an ODBC numeric structure bound as a parameter into the column's SQL type. At compile
// time each pair of C and SQL type is sorted into a group, and the group selects the one
// CToSqlFunctor specialization that handles it. A functor is built from the metadata of both
// sides, or from the plain values it needs, and keeps only those. Run then gives the source, the
// stored settings and the caller's target, length word and listener to NumericTypesConversion.
// Most groups first read the structure into an exact number at the application's scale, while the
// exact and SECOND groups pass it on unread.
enum class NumericParameterGroup
{
    NONE,
    TO_CHAR,
    TO_WCHAR,
    TO_BIT,
    TO_EXACT,
    TO_NATIVE_NUMBER,
    TO_INTERVAL,
    TO_SECOND
};

// Returns exactly one group for a pair, which is what keeps the specializations below from
// overlapping. For a numeric source, DECIMAL gives TO_EXACT and an interval of seconds gives
// TO_SECOND. It must stay constexpr, because it is evaluated inside a template argument.
constexpr NumericParameterGroup GetNumericParameterGroup(TDWType in_c, TDWType in_sql)
{
    // Pairs with another C type get NONE, so none of the specializations here claims them.
    if (TDW_C_NUMERIC != in_c)
    {
        return NumericParameterGroup::NONE;
    }
    if (IsSqlCharacterType(in_sql))
    {
        // The wide test comes second because it only splits types already known to be character
        // types.
        return IsSqlWideCharacterType(in_sql) ? NumericParameterGroup::TO_WCHAR : NumericParameterGroup::TO_CHAR;
    }
    if (IsSqlSingleFieldIntervalType(in_sql))
    {
        // SECOND is set apart because it alone also carries a fraction, and so needs a fractional
        // precision.
        return TDW_SQL_INTERVAL_SECOND == in_sql ? NumericParameterGroup::TO_SECOND
                                                 : NumericParameterGroup::TO_INTERVAL;
    }
    switch (in_sql)
    {
    case TDW_SQL_BIT:
        return NumericParameterGroup::TO_BIT;
    case TDW_SQL_NUMERIC:
    case TDW_SQL_DECIMAL:
        return NumericParameterGroup::TO_EXACT;
    default:
        // Integer and approximate columns share one group, since NativeType later picks the
        // concrete type. Anything left over is NONE.
        return (IsSqlIntegerType(in_sql) || IsSqlApproximateType(in_sql)) ? NumericParameterGroup::TO_NATIVE_NUMBER
                                                                          : NumericParameterGroup::NONE;
    }
}

// Valid only when G is the pair's group. Otherwise substitution fails quietly and the compiler
// drops that specialization. A new group therefore needs both a branch in GetNumericParameterGroup
// and a specialization that names it.
template <TDWType C, TDWType S, NumericParameterGroup G>
using EnableForNumericParameters = std::enable_if_t<G == GetNumericParameterGroup(C, S)>;

/// The characters a structure's text can need (38 digits at scales from
/// -128 to 127, a sign, a point and a leading zero) bound the capacities.
constexpr uint64_t NUMERIC_PARAMETER_TEXT_LIMIT = 136;
constexpr uint64_t NUMERIC_PARAMETER_WIDE_TEXT_LIMIT = 137;

/// The application's scale of a structure, and the value read at it.
class NumericStructParameterBase
{
public:
    explicit NumericStructParameterBase(int16_t in_cScale) : m_cScale(in_cScale) {}
    /// The scale the application gave the structure, which alone these
    /// functors keep of the two metadata.
    NumericStructParameterBase(const SqlCTypeMetadata& in_cMeta, const SqlTypeMetadata&) : m_cScale(in_cMeta.GetScale())
    {
    }

protected:
    TDWExactNumericType ReadSource(const void* in_source) const
    {
        // Dereferences the source directly, so it must not be null. The scale places the decimal
        // point: a stored 12345 at scale 2 is read as 123.45.
        return NumericTypesConversion::ReadNumericStruct(*static_cast<const SQL_NUMERIC_STRUCT*>(in_source), m_cScale);
    }

    int16_t m_cScale;
};

/// Decimal text without terminator; capacity min(column length, 136).
template <TDWType C, TDWType S>
class CToSqlFunctor<C, S, EnableForNumericParameters<C, S, NumericParameterGroup::TO_CHAR>> final
    : public CToSqlNumericShape<CToSqlFunctor<C, S>, C, S>,
      public NumericStructParameterBase
{
public:
    // The smaller value is taken while both are still unsigned 64-bit, so even a huge column
    // length cannot turn negative in the cast. A length of 20 gives capacity 20, and a length of
    // 4000 gives 136.
    CToSqlFunctor(int16_t in_cScale, uint64_t in_columnLength)
        : NumericStructParameterBase(in_cScale),
          m_capacity(static_cast<int64_t>(std::min(in_columnLength, NUMERIC_PARAMETER_TEXT_LIMIT)))
    {
    }

    CToSqlFunctor(const SqlCTypeMetadata& in_cMeta, const SqlTypeMetadata& in_sqlMeta)
        : CToSqlFunctor(in_cMeta.GetScale(), in_sqlMeta.GetLengthOrIntervalPrecision())
    {
    }

    void Run(const void* in_source, int64_t in_sourceLength, void* in_target, int64_t& io_length,
             IConversionListener& in_listener)
    {
        // The conversion receives the capacity through the length word, so this must precede the
        // call. It is set again on each run because the word is also an output.
        io_length = m_capacity;
        // Held in a local because the conversion takes a pointer, which must stay valid during the
        // call.
        const TDWExactNumericType value = ReadSource(in_source);
        NumericTypesConversion::ConvertExactNumericToChar(&value, in_sourceLength, static_cast<char*>(in_target),
                                                          io_length, in_listener, false);
    }

    int64_t GetCapacity() const { return m_capacity; }

private:
    int64_t m_capacity;
};

/// The same text in the column's wide encoding; capacity in bytes.
template <TDWType C, TDWType S>
class CToSqlFunctor<C, S, EnableForNumericParameters<C, S, NumericParameterGroup::TO_WCHAR>> final
    : public CToSqlNumericShape<CToSqlFunctor<C, S>, C, S>,
      public NumericStructParameterBase
{
public:
    // The column length counts code units, so it is limited first and then multiplied by the unit
    // size, which also keeps the product small. With a two-byte encoding, a length of 10 gives 20
    // bytes and a length of 500 gives 274.
    CToSqlFunctor(int16_t in_cScale, uint64_t in_columnLength, EncodingType in_encoding)
        : NumericStructParameterBase(in_cScale),
          m_encoding(in_encoding),
          m_capacity(static_cast<int64_t>(EncodingInfo::GetNumBytesInCodeUnit(in_encoding) *
                                          std::min(in_columnLength, NUMERIC_PARAMETER_WIDE_TEXT_LIMIT)))
    {
    }

    // The encoding comes from the SQL side, since the text is stored in the column's form and the
    // numeric source has none.
    CToSqlFunctor(const SqlCTypeMetadata& in_cMeta, const SqlTypeMetadata& in_sqlMeta)
        : CToSqlFunctor(in_cMeta.GetScale(), in_sqlMeta.GetLengthOrIntervalPrecision(), in_sqlMeta.GetEncoding())
    {
    }

    void Run(const void* in_source, int64_t in_sourceLength, void* in_target, int64_t& io_length,
             IConversionListener& in_listener)
    {
        // In bytes, as computed in the constructor, and again needed before the call.
        io_length = m_capacity;
        const TDWExactNumericType value = ReadSource(in_source);
        NumericTypesConversion::ConvertExactNumericToWChar(&value, in_sourceLength, static_cast<char*>(in_target),
                                                           io_length, m_encoding, in_listener, false);
    }

    int64_t GetCapacity() const { return m_capacity; }
    EncodingType GetEncoding() const { return m_encoding; }

private:
    EncodingType m_encoding;
    int64_t m_capacity;
};

// Needs only the application's scale, so the base's constructors are inherited as they are.
template <TDWType C, TDWType S>
class CToSqlFunctor<C, S, EnableForNumericParameters<C, S, NumericParameterGroup::TO_BIT>> final
    : public CToSqlNumericShape<CToSqlFunctor<C, S>, C, S>,
      public NumericStructParameterBase
{
public:
    using NumericStructParameterBase::NumericStructParameterBase;

    void Run(const void* in_source, int64_t, void* in_target, int64_t& io_length, IConversionListener& in_listener)
    {
        // A bit takes one byte, and this length is reported even without a target.
        io_length = 1;
        // The conversion writes through a reference, which cannot be null. Without a target it
        // writes to this local instead, so the value is still converted with the listener at hand
        // and the result is dropped.
        uint8_t scratch = 0;
        NumericTypesConversion::ConvertNumToBit(ReadSource(in_source),
                                                in_target ? *static_cast<uint8_t*>(in_target) : scratch, in_listener);
    }
};

/// The structure rescaled to the column's scale: dropping a non-zero digit
/// is refused (22003); NUMERIC also refuses more digits than its precision,
/// DECIMAL does not check the precision.
template <TDWType C, TDWType S>
class CToSqlFunctor<C, S, EnableForNumericParameters<C, S, NumericParameterGroup::TO_EXACT>> final
    : public CToSqlNumericShape<CToSqlFunctor<C, S>, C, S>
{
public:
    // Both precisions and both scales are kept here, so the single-scale base class is not used.
    CToSqlFunctor(int16_t in_cPrecision, int16_t in_cScale, int16_t in_sqlPrecision, int16_t in_sqlScale)
        : m_cPrecision(in_cPrecision), m_cScale(in_cScale), m_sqlPrecision(in_sqlPrecision), m_sqlScale(in_sqlScale)
    {
    }

    CToSqlFunctor(const SqlCTypeMetadata& in_cMeta, const SqlTypeMetadata& in_sqlMeta)
        : CToSqlFunctor(in_cMeta.GetPrecision(), in_cMeta.GetScale(), in_sqlMeta.GetPrecision(), in_sqlMeta.GetScale())
    {
    }

    void Run(const void* in_source, int64_t, void* in_target, int64_t& io_length, IConversionListener& in_listener)
    {
        const SQL_NUMERIC_STRUCT* const source = static_cast<const SQL_NUMERIC_STRUCT*>(in_source);
        TDWExactNumericType* const target = static_cast<TDWExactNumericType*>(in_target);
        // Decided at compile time, so each functor contains only its own call. Take 123.45, stored
        // as 12345 at scale 2. For a column of scale 4 it becomes 1234500, seven digits, which
        // NUMERIC of precision 6 refuses. For a column of scale 1 the final 5 would be lost, so
        // both types refuse it.
        if constexpr (TDW_SQL_NUMERIC == S)
        {
            // The source side is given as precision then scale, the target side as scale then
            // precision. All four are int16_t, so a swapped pair would still compile.
            NumericTypesConversion::ConvertCExactNumericToSqlExactNumeric(
                source, m_cPrecision, m_cScale, target, io_length, m_sqlScale, m_sqlPrecision, in_listener);
        }
        else
        {
            // No precision is passed at all, which is why DECIMAL cannot check it.
            NumericTypesConversion::ConvertCExactNumericToSqlDecimal(source, m_cScale, target, io_length, m_sqlScale,
                                                                     in_listener);
        }
    }

    int16_t GetCPrecision() const { return m_cPrecision; }
    int16_t GetSqlPrecision() const { return m_sqlPrecision; }

private:
    int16_t m_cPrecision;
    int16_t m_cScale;
    int16_t m_sqlPrecision;
    int16_t m_sqlScale;
};

/// An integer, float or double: the fraction is cut silently (12.75 into
/// an integer column is 12); 22003 out of range.
template <TDWType C, TDWType S>
class CToSqlFunctor<C, S, EnableForNumericParameters<C, S, NumericParameterGroup::TO_NATIVE_NUMBER>> final
    : public CToSqlNumericShape<CToSqlFunctor<C, S>, C, S>,
      public NumericStructParameterBase
{
public:
    using NumericStructParameterBase::NumericStructParameterBase;

    void Run(const void* in_source, int64_t, void* in_target, int64_t& io_length, IConversionListener& in_listener)
    {
        // NativeType<S> supplies the C++ type of the column, so this one body serves the integer
        // and the approximate columns alike. The target stays an untyped pointer, since the type
        // is given by the template argument.
        NumericTypesConversion::ConvertToIntOrApproxNumSilently<NativeType<S>>(ReadSource(in_source), in_target,
                                                                               io_length, in_listener);
    }
};

/// YEAR, MONTH, DAY, HOUR or MINUTE.
template <TDWType C, TDWType S>
class CToSqlFunctor<C, S, EnableForNumericParameters<C, S, NumericParameterGroup::TO_INTERVAL>> final
    : public CToSqlNumericShape<CToSqlFunctor<C, S>, C, S>,
      public NumericStructParameterBase
{
public:
    /// The leading precision is kept as its low 16 bits.
    CToSqlFunctor(int16_t in_cScale, uint64_t in_leadingPrecision)
        : NumericStructParameterBase(in_cScale), m_leadingPrecision(static_cast<int16_t>(in_leadingPrecision & 0xFFFFu))
    {
    }

    // The getter that yields the column length for text yields the leading precision for an
    // interval.
    CToSqlFunctor(const SqlCTypeMetadata& in_cMeta, const SqlTypeMetadata& in_sqlMeta)
        : CToSqlFunctor(in_cMeta.GetScale(), in_sqlMeta.GetLengthOrIntervalPrecision())
    {
    }

    void Run(const void* in_source, int64_t, void* in_target, int64_t& io_length, IConversionListener& in_listener)
    {
        // Reads the number at the application's scale first. No fractional precision is involved,
        // as these fields are whole units.
        NumericTypesConversion::ConvertCNumToSqlSingleFieldInterval(ReadSource(in_source),
                                                                    static_cast<TDWSingleFieldInterval*>(in_target),
                                                                    io_length, m_leadingPrecision, in_listener);
    }

private:
    // A precision of 2 stays 2, but 65538 (0x10002) would also become 2, because the constructor
    // drops the higher bits.
    int16_t m_leadingPrecision;
};

/// SECOND, the fraction at the column's fractional precision.
template <TDWType C, TDWType S>
class CToSqlFunctor<C, S, EnableForNumericParameters<C, S, NumericParameterGroup::TO_SECOND>> final
    : public CToSqlNumericShape<CToSqlFunctor<C, S>, C, S>
{
public:
    // Unlike the other interval functor, this one keeps the leading precision in full 64 bits and
    // adds the fractional one.
    CToSqlFunctor(int16_t in_cPrecision, int16_t in_cScale, uint64_t in_leadingPrecision,
                  int16_t in_fractionalPrecision)
        : m_cPrecision(in_cPrecision),
          m_cScale(in_cScale),
          m_leadingPrecision(in_leadingPrecision),
          m_fractionalPrecision(in_fractionalPrecision)
    {
    }

    // Two getters describe the column here: the length getter gives the leading precision and
    // GetPrecision gives the digits of the seconds fraction. Swapping them would still compile.
    CToSqlFunctor(const SqlCTypeMetadata& in_cMeta, const SqlTypeMetadata& in_sqlMeta)
        : CToSqlFunctor(in_cMeta.GetPrecision(), in_cMeta.GetScale(), in_sqlMeta.GetLengthOrIntervalPrecision(),
                        in_sqlMeta.GetPrecision())
    {
    }

    void Run(const void* in_source, int64_t, void* in_target, int64_t& io_length, IConversionListener& in_listener)
    {
        // The structure goes in unread with its precision and scale, so the conversion does the
        // splitting into seconds and fraction. A stored 12345 at scale 3 stands for 12.345
        // seconds.
        NumericTypesConversion::ConvertCNumToSqlSecondInterval(
            static_cast<const SQL_NUMERIC_STRUCT*>(in_source), m_cPrecision, m_cScale,
            static_cast<TDWSecondInterval*>(in_target), io_length, m_leadingPrecision, m_fractionalPrecision,
            in_listener);
    }

private:
    int16_t m_cPrecision;
    int16_t m_cScale;
    uint64_t m_leadingPrecision;
    int16_t m_fractionalPrecision;
};

} // namespace Support
} // namespace Tavro
