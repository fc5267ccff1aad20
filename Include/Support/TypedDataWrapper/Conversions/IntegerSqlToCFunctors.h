// Result functors of SQL bit and integer values into every numeric, text
// and interval C buffer, and of SQL bit, integer and exact numeric values
// into multi-field C intervals. Each group of pairs has one body; the
// integer copies and range tests come from the two native types.
#pragma once

#include "Support/TypedDataWrapper/Conversions/FixedTypesConversion.h"
#include "Support/TypedDataWrapper/Conversions/IntervalFieldEngine.h"
#include "Support/TypedDataWrapper/Conversions/NumericFunctorShapes.h"
#include "Support/TypedDataWrapper/Conversions/NumericNativeTypes.h"
#include "Support/TypedDataWrapper/Conversions/NumericTypesConversion.h"
#include "Support/TypedDataWrapper/Conversions/PrimitiveTypesConversion.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCBuilders.h"

#include <cstdint>
#include <cstring>

namespace Tavro {
namespace Support {

/// The ODBC interval code of a single-field C interval type.
constexpr SQLINTERVAL CIntervalKind(TDWType in_c)
{
    return GetIntervalKind(in_c).code;
}

/// The groups of result pairs whose source is an SQL bit or integer.
enum class IntegerResultGroup
{
    NONE,
    INTEGER_TO_INTEGER,
    INTEGER_TO_BIT,
    INTEGER_TO_FLOATING,
    INTEGER_TO_NUMERIC,
    INTEGER_TO_BINARY,
    INTEGER_TO_CHAR,
    INTEGER_TO_WCHAR,
    INTEGER_TO_SINGLE_INTERVAL,
    BIT_TO_BIT,
    BIT_TO_FIXED_SIZE,
    BIT_TO_CHAR,
    BIT_TO_WCHAR,
    BIT_TO_SINGLE_INTERVAL,
    /// Also the exact numeric sources: the same refusal.
    ANY_TO_MULTI_FIELD_INTERVAL
};

constexpr IntegerResultGroup GetIntegerResultGroup(TDWType in_sql, TDWType in_c)
{
    if (!IsNumericSqlToCPair(in_sql, in_c))
    {
        return IntegerResultGroup::NONE;
    }
    if (IsCMultiFieldIntervalType(in_c))
    {
        return IntegerResultGroup::ANY_TO_MULTI_FIELD_INTERVAL;
    }
    if (TDW_SQL_BIT == in_sql)
    {
        switch (in_c)
        {
        case TDW_C_BIT:
            return IntegerResultGroup::BIT_TO_BIT;
        case TDW_C_CHAR:
            return IntegerResultGroup::BIT_TO_CHAR;
        case TDW_C_WCHAR:
            return IntegerResultGroup::BIT_TO_WCHAR;
        default:
            return IsCSingleFieldIntervalType(in_c) ? IntegerResultGroup::BIT_TO_SINGLE_INTERVAL
                                                    : IntegerResultGroup::BIT_TO_FIXED_SIZE;
        }
    }
    if (!IsSqlIntegerType(in_sql))
    {
        return IntegerResultGroup::NONE;
    }
    switch (in_c)
    {
    case TDW_C_BIT:
        return IntegerResultGroup::INTEGER_TO_BIT;
    case TDW_C_FLOAT:
    case TDW_C_DOUBLE:
        return IntegerResultGroup::INTEGER_TO_FLOATING;
    case TDW_C_NUMERIC:
        return IntegerResultGroup::INTEGER_TO_NUMERIC;
    case TDW_C_BINARY:
        return IntegerResultGroup::INTEGER_TO_BINARY;
    case TDW_C_CHAR:
        return IntegerResultGroup::INTEGER_TO_CHAR;
    case TDW_C_WCHAR:
        return IntegerResultGroup::INTEGER_TO_WCHAR;
    default:
        return IsCSingleFieldIntervalType(in_c) ? IntegerResultGroup::INTEGER_TO_SINGLE_INTERVAL
                                                : IntegerResultGroup::INTEGER_TO_INTEGER;
    }
}

template <TDWType S, TDWType C, IntegerResultGroup G>
using EnableForIntegerResults = std::enable_if_t<G == GetIntegerResultGroup(S, C)>;

/// An integer into a C integer: a copy when every source value fits the
/// target, else a range test (22003 with the side, nothing written).
template <TDWType S, TDWType C>
class SqlToCFunctor<S, C, EnableForIntegerResults<S, C, IntegerResultGroup::INTEGER_TO_INTEGER>> final
    : public SqlToCNumericShape<SqlToCFunctor<S, C>, S, C>
{
public:
    /// Integer range tests and copies only.
    static constexpr bool FLOATING_POINT_FREE = true;

    void Run(const void* in_source, int64_t, void* in_target, int64_t& io_length, IConversionListener& in_listener)
    {
        typedef NativeType<C> Target;
        io_length = sizeof(Target);
        Impl::StoreIfInRange<Target, Target>(Impl::LoadNative<NativeType<S>>(in_source), in_target, in_listener);
    }
};

/// An integer into a C bit: 0 or 1, else 22003.
template <TDWType S, TDWType C>
class SqlToCFunctor<S, C, EnableForIntegerResults<S, C, IntegerResultGroup::INTEGER_TO_BIT>> final
    : public SqlToCNumericShape<SqlToCFunctor<S, C>, S, C>
{
public:
    void Run(const void* in_source, int64_t, void* in_target, int64_t& io_length, IConversionListener& in_listener)
    {
        io_length = 1;
        Impl::StoreIfInRange<bool, uint8_t>(Impl::LoadNative<NativeType<S>>(in_source), in_target, in_listener);
    }
};

/// An integer into float or double, rounded to nearest; precision lost is
/// not reported.
template <TDWType S, TDWType C>
class SqlToCFunctor<S, C, EnableForIntegerResults<S, C, IntegerResultGroup::INTEGER_TO_FLOATING>> final
    : public SqlToCNumericShape<SqlToCFunctor<S, C>, S, C>
{
public:
    void Run(const void* in_source, int64_t, void* in_target, int64_t& io_length, IConversionListener&)
    {
        typedef NativeType<C> Target;
        io_length = sizeof(Target);
        Impl::StoreNative(in_target, static_cast<Target>(Impl::LoadNative<NativeType<S>>(in_source)));
    }
};

/// An integer into the numeric structure at the buffer's precision and
/// scale.
template <TDWType S, TDWType C>
class SqlToCFunctor<S, C, EnableForIntegerResults<S, C, IntegerResultGroup::INTEGER_TO_NUMERIC>> final
    : public SqlToCNumericShape<SqlToCFunctor<S, C>, S, C>,
      public SqlToCNumericTargetBase
{
public:
    using SqlToCNumericTargetBase::SqlToCNumericTargetBase;

    void Run(const void* in_source, int64_t, void* in_target, int64_t& io_length, IConversionListener& in_listener)
    {
        io_length = sizeof(SQL_NUMERIC_STRUCT);
        const TDWExactNumericType value(Impl::LoadNative<NativeType<S>>(in_source));
        NumericTypesConversion::ConvertToExactNumeric(value, static_cast<SQL_NUMERIC_STRUCT*>(in_target),
                                                      m_cPrecision, m_cScale, in_listener);
    }
};

/// An integer's native bytes into a binary buffer: 22003 when shorter.
template <TDWType S, TDWType C>
class SqlToCFunctor<S, C, EnableForIntegerResults<S, C, IntegerResultGroup::INTEGER_TO_BINARY>> final
    : public SqlToCNumericShape<SqlToCFunctor<S, C>, S, C>,
      public SqlToCTargetLengthBase
{
public:
    using SqlToCTargetLengthBase::SqlToCTargetLengthBase;

    void Run(const void* in_source, int64_t, void* in_target, int64_t& io_length, IConversionListener& in_listener)
    {
        FixedTypesConversion::ConvertToBinaryImage(in_source, sizeof(NativeType<S>), in_target, m_targetLength,
                                                   io_length, in_listener);
    }
};

/// An integer as narrow decimal text with a terminator, whole or refused.
template <TDWType S, TDWType C>
class SqlToCFunctor<S, C, EnableForIntegerResults<S, C, IntegerResultGroup::INTEGER_TO_CHAR>> final
    : public SqlToCNumericShape<SqlToCFunctor<S, C>, S, C>,
      public SqlToCTargetLengthBase
{
public:
    using SqlToCTargetLengthBase::SqlToCTargetLengthBase;

    /// Digits by integer division, lengths by comparison with powers of ten.
    static constexpr bool FLOATING_POINT_FREE = true;

    void Run(const void* in_source, int64_t, void* in_target, int64_t& io_length, IConversionListener& in_listener)
    {
        io_length = m_targetLength;
        PrimitiveTypesConversion::ConvertIntToChar<NativeType<S>>(in_source, in_target, io_length, in_listener);
    }
};

/// An integer as wide decimal text in the buffer's encoding.
template <TDWType S, TDWType C>
class SqlToCFunctor<S, C, EnableForIntegerResults<S, C, IntegerResultGroup::INTEGER_TO_WCHAR>> final
    : public SqlToCNumericShape<SqlToCFunctor<S, C>, S, C>,
      public SqlToCTargetLengthBase
{
public:
    explicit SqlToCFunctor(const SqlToCFunctorState& in_state)
        : SqlToCTargetLengthBase(in_state), m_encoding(in_state.m_cEncoding)
    {
    }

    void Run(const void* in_source, int64_t in_sourceLength, void* in_target, int64_t& io_length,
             IConversionListener& in_listener)
    {
        io_length = m_targetLength;
        PrimitiveTypesConversion::ConvertIntToWChar<NativeType<S>>(
            in_source, static_cast<uint32_t>(in_sourceLength), in_target, io_length, m_encoding, in_listener);
    }

    EncodingType GetEncoding() const { return m_encoding; }

private:
    EncodingType m_encoding;
};

/// An integer or bit into a single-field C interval at the buffer's leading
/// precision.
class IntegerIntervalFunctorBase
{
public:
    explicit IntegerIntervalFunctorBase(const SqlToCFunctorState& in_state)
        : m_leadingPrecision(in_state.m_cLeadingPrecision)
    {
    }

    uint64_t GetLeadingPrecision() const { return m_leadingPrecision; }

protected:
    uint64_t m_leadingPrecision;
};

template <TDWType S, TDWType C>
class SqlToCFunctor<S, C, EnableForIntegerResults<S, C, IntegerResultGroup::INTEGER_TO_SINGLE_INTERVAL>> final
    : public SqlToCNumericShape<SqlToCFunctor<S, C>, S, C>,
      public IntegerIntervalFunctorBase
{
public:
    using IntegerIntervalFunctorBase::IntegerIntervalFunctorBase;

    void Run(const void* in_source, int64_t, void* in_target, int64_t& io_length, IConversionListener& in_listener)
    {
        NumericTypesConversion::ConvertIntToSingleFieldInterval<NativeType<S>, CIntervalKind(C)>(
            in_source, in_target, io_length, this->m_leadingPrecision, in_listener);
    }
};

template <TDWType S, TDWType C>
class SqlToCFunctor<S, C, EnableForIntegerResults<S, C, IntegerResultGroup::BIT_TO_SINGLE_INTERVAL>> final
    : public SqlToCNumericShape<SqlToCFunctor<S, C>, S, C>,
      public IntegerIntervalFunctorBase
{
public:
    using IntegerIntervalFunctorBase::IntegerIntervalFunctorBase;

    void Run(const void* in_source, int64_t, void* in_target, int64_t& io_length, IConversionListener& in_listener)
    {
        NumericTypesConversion::WriteIntegerInterval(CIntervalKind(C), Impl::LoadNative<uint8_t>(in_source), false,
                                                     true, in_target, io_length, this->m_leadingPrecision,
                                                     in_listener);
    }
};

/// A bit into a C bit: the byte as it is.
template <TDWType S, TDWType C>
class SqlToCFunctor<S, C, EnableForIntegerResults<S, C, IntegerResultGroup::BIT_TO_BIT>> final
    : public SqlToCNumericShape<SqlToCFunctor<S, C>, S, C>
{
public:
    void Run(const void* in_source, int64_t, void* in_target, int64_t& io_length, IConversionListener&)
    {
        io_length = 1;
        Impl::StoreNative(in_target, Impl::LoadNative<uint8_t>(in_source));
    }
};

/// A bit into a fixed-size buffer (integers, float, double, the numeric
/// structure, one binary byte): 22003 when the buffer is shorter than the
/// value; the length is the value's size either way.
template <TDWType S, TDWType C>
class SqlToCFunctor<S, C, EnableForIntegerResults<S, C, IntegerResultGroup::BIT_TO_FIXED_SIZE>> final
    : public SqlToCNumericShape<SqlToCFunctor<S, C>, S, C>,
      public SqlToCTargetLengthBase
{
public:
    using SqlToCTargetLengthBase::SqlToCTargetLengthBase;

    void Run(const void* in_source, int64_t, void* in_target, int64_t& io_length, IConversionListener& in_listener)
    {
        constexpr int64_t size = RequiredSize();
        io_length = size;
        if (m_targetLength < size)
        {
            in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_INVALID));
            return;
        }
        const uint8_t bit = Impl::LoadNative<uint8_t>(in_source);
        if constexpr (TDW_C_NUMERIC == C)
        {
            if (in_target)
            {
                SQL_NUMERIC_STRUCT numeric = {};
                numeric.precision = 1;
                numeric.scale = 0;
                numeric.sign = 1;
                numeric.val[0] = bit;
                std::memcpy(in_target, &numeric, sizeof(numeric));
            }
        }
        else if constexpr (TDW_C_BINARY == C)
        {
            Impl::StoreNative(in_target, bit);
        }
        else
        {
            Impl::StoreNative(in_target, static_cast<NativeType<C>>(bit));
        }
    }

private:
    static constexpr int64_t RequiredSize()
    {
        if constexpr (TDW_C_NUMERIC == C)
        {
            return sizeof(SQL_NUMERIC_STRUCT);
        }
        else if constexpr (TDW_C_BINARY == C)
        {
            return 1;
        }
        else
        {
            return sizeof(NativeType<C>);
        }
    }
};

/// A bit as "0" or "1" with a terminator; the length is 1 either way.
template <TDWType S, TDWType C>
class SqlToCFunctor<S, C, EnableForIntegerResults<S, C, IntegerResultGroup::BIT_TO_CHAR>> final
    : public SqlToCNumericShape<SqlToCFunctor<S, C>, S, C>,
      public SqlToCTargetLengthBase
{
public:
    using SqlToCTargetLengthBase::SqlToCTargetLengthBase;

    void Run(const void* in_source, int64_t, void* in_target, int64_t& io_length, IConversionListener& in_listener)
    {
        io_length = 1;
        if (m_targetLength < 2)
        {
            in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_INVALID));
            return;
        }
        if (in_target)
        {
            char* const text = static_cast<char*>(in_target);
            text[0] = Impl::BitDigit(Impl::LoadNative<uint8_t>(in_source));
            text[1] = '\0';
        }
    }
};

/// A bit as "0" or "1" in the driver manager's wide encoding, taken when
/// the converter is built.
template <TDWType S, TDWType C>
class SqlToCFunctor<S, C, EnableForIntegerResults<S, C, IntegerResultGroup::BIT_TO_WCHAR>> final
    : public SqlToCNumericShape<SqlToCFunctor<S, C>, S, C>,
      public SqlToCTargetLengthBase
{
public:
    explicit SqlToCFunctor(const SqlToCFunctorState& in_state)
        : SqlToCTargetLengthBase(in_state), m_encoding(in_state.m_driverManagerEncoding)
    {
    }

    void Run(const void* in_source, int64_t, void* in_target, int64_t& io_length, IConversionListener& in_listener)
    {
        io_length = EncodingInfo::GetNumBytesInCodeUnit(m_encoding);
        Impl::WriteWideBitDigit(Impl::LoadNative<uint8_t>(in_source), in_target, m_targetLength, m_encoding, true,
                                in_listener);
    }

    EncodingType GetEncoding() const { return m_encoding; }

private:
    EncodingType m_encoding;
};

/// Bit, integer and exact numeric values have no multi-field interval form:
/// 22015, nothing written, the length word as the converter gave it.
template <TDWType S, TDWType C>
class SqlToCFunctor<S, C, EnableForIntegerResults<S, C, IntegerResultGroup::ANY_TO_MULTI_FIELD_INTERVAL>> final
    : public SqlToCNumericShape<SqlToCFunctor<S, C>, S, C>
{
public:
    void Run(const void*, int64_t, void*, int64_t&, IConversionListener& in_listener)
    {
        in_listener.Post(ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(CONV_OVERFLOW_INVALID));
    }
};

/// Stores the builders of the bit and integer result cells.
void RegisterBitAndIntegerSqlToCCells(SqlToCConverterTable& io_table);

} // namespace Support
} // namespace Tavro
