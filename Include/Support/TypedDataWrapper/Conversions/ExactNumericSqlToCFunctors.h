// Result functors of SQL NUMERIC and DECIMAL values (alike) into text, bit,
// binary, the numeric structure, native numbers and single-field intervals.
// The multi-field interval targets share the refusal of the integer
// sources.
#pragma once

#include "Support/TypedDataWrapper/Conversions/IntegerSqlToCFunctors.h"

#include <cstdint>
#include <cstring>

namespace Tavro {
namespace Support {

enum class ExactResultGroup
{
    NONE,
    TO_CHAR,
    TO_WCHAR,
    TO_BIT,
    TO_BINARY,
    TO_NUMERIC,
    TO_NATIVE_NUMBER,
    TO_SINGLE_INTERVAL
};

constexpr ExactResultGroup GetExactResultGroup(TDWType in_sql, TDWType in_c)
{
    if ((TDW_SQL_NUMERIC != in_sql && TDW_SQL_DECIMAL != in_sql) || !IsNumericSqlToCPair(in_sql, in_c) ||
        IsCMultiFieldIntervalType(in_c))
    {
        return ExactResultGroup::NONE;
    }
    switch (in_c)
    {
    case TDW_C_CHAR:
        return ExactResultGroup::TO_CHAR;
    case TDW_C_WCHAR:
        return ExactResultGroup::TO_WCHAR;
    case TDW_C_BIT:
        return ExactResultGroup::TO_BIT;
    case TDW_C_BINARY:
        return ExactResultGroup::TO_BINARY;
    case TDW_C_NUMERIC:
        return ExactResultGroup::TO_NUMERIC;
    default:
        return IsCSingleFieldIntervalType(in_c) ? ExactResultGroup::TO_SINGLE_INTERVAL
                                                : ExactResultGroup::TO_NATIVE_NUMBER;
    }
}

template <TDWType S, TDWType C, ExactResultGroup G>
using EnableForExactResults = std::enable_if_t<G == GetExactResultGroup(S, C)>;

namespace Impl {

/// The value held by an SQL exact value's buffer (copied: the buffer need
/// not be aligned for it).
inline TDWExactNumericType LoadExact(const void* in_source)
{
    TDWExactNumericType value;
    std::memcpy(static_cast<void*>(&value), in_source, sizeof(value));
    return value;
}

/// The value as text shows it: with at least the scale of the column's
/// type (5 of DECIMAL(10,2) is 5.00), never with fewer digits than it has.
/// In place: most values already have the scale, and a copy of each would
/// cost more than the text's digits.
inline void PadToTypeScale(TDWExactNumericType& io_value, int16_t in_typeScale)
{
    // The exponent as it is, without the checked narrowing of GetScale on
    // every cell.
    if (-static_cast<long long>(io_value.GetExponent()) < in_typeScale)
    {
        // A scale the magnitude cannot take leaves the value as it was.
        bool overflow = false;
        io_value.SetScale(in_typeScale, overflow);
    }
}

} // namespace Impl

/// Decimal text with a terminator, fraction digits cut with 01004.
template <TDWType S, TDWType C>
class SqlToCFunctor<S, C, EnableForExactResults<S, C, ExactResultGroup::TO_CHAR>> final
    : public SqlToCNumericShape<SqlToCFunctor<S, C>, S, C>
{
public:
    explicit SqlToCFunctor(const SqlToCFunctorState& in_state) : m_typeScale(in_state.m_sqlScale) {}

    void Run(const void* in_source, int64_t in_sourceLength, void* in_target, int64_t& io_length,
             IConversionListener& in_listener)
    {
        TDWExactNumericType value = Impl::LoadExact(in_source);
        Impl::PadToTypeScale(value, m_typeScale);
        NumericTypesConversion::ConvertExactNumericToChar(&value, in_sourceLength, static_cast<char*>(in_target),
                                                          io_length, in_listener, true);
    }

private:
    int16_t m_typeScale;
};

/// The same text in the buffer's wide encoding.
template <TDWType S, TDWType C>
class SqlToCFunctor<S, C, EnableForExactResults<S, C, ExactResultGroup::TO_WCHAR>> final
    : public SqlToCNumericShape<SqlToCFunctor<S, C>, S, C>
{
public:
    explicit SqlToCFunctor(const SqlToCFunctorState& in_state)
        : m_encoding(in_state.m_cEncoding), m_typeScale(in_state.m_sqlScale)
    {
    }

    void Run(const void* in_source, int64_t in_sourceLength, void* in_target, int64_t& io_length,
             IConversionListener& in_listener)
    {
        TDWExactNumericType value = Impl::LoadExact(in_source);
        Impl::PadToTypeScale(value, m_typeScale);
        NumericTypesConversion::ConvertExactNumericToWChar(&value, in_sourceLength, static_cast<char*>(in_target),
                                                           io_length, m_encoding, in_listener, true);
    }

    EncodingType GetEncoding() const { return m_encoding; }

private:
    EncodingType m_encoding;
    int16_t m_typeScale;
};

template <TDWType S, TDWType C>
class SqlToCFunctor<S, C, EnableForExactResults<S, C, ExactResultGroup::TO_BIT>> final
    : public SqlToCNumericShape<SqlToCFunctor<S, C>, S, C>
{
public:
    void Run(const void* in_source, int64_t, void* in_target, int64_t& io_length, IConversionListener& in_listener)
    {
        io_length = 1;
        uint8_t scratch = 0;
        NumericTypesConversion::ConvertNumToBit(Impl::LoadExact(in_source),
                                                in_target ? *static_cast<uint8_t*>(in_target) : scratch,
                                                in_listener);
    }
};

/// The 68-byte image of the value.
template <TDWType S, TDWType C>
class SqlToCFunctor<S, C, EnableForExactResults<S, C, ExactResultGroup::TO_BINARY>> final
    : public SqlToCNumericShape<SqlToCFunctor<S, C>, S, C>,
      public SqlToCTargetLengthBase
{
public:
    using SqlToCTargetLengthBase::SqlToCTargetLengthBase;

    void Run(const void* in_source, int64_t, void* in_target, int64_t& io_length, IConversionListener& in_listener)
    {
        NumericTypesConversion::ConvertExactNumericToBinary(Impl::LoadExact(in_source), in_target, m_targetLength,
                                                            io_length, in_listener);
    }
};

/// The numeric structure at the buffer's precision and scale.
template <TDWType S, TDWType C>
class SqlToCFunctor<S, C, EnableForExactResults<S, C, ExactResultGroup::TO_NUMERIC>> final
    : public SqlToCNumericShape<SqlToCFunctor<S, C>, S, C>,
      public SqlToCNumericTargetBase
{
public:
    using SqlToCNumericTargetBase::SqlToCNumericTargetBase;

    void Run(const void* in_source, int64_t, void* in_target, int64_t& io_length, IConversionListener& in_listener)
    {
        io_length = sizeof(SQL_NUMERIC_STRUCT);
        NumericTypesConversion::ConvertToExactNumeric(Impl::LoadExact(in_source),
                                                      static_cast<SQL_NUMERIC_STRUCT*>(in_target), m_cPrecision,
                                                      m_cScale, in_listener);
    }
};

/// An integer, float or double: 22003 out of range, 01S07 for a cut
/// fraction (integers only).
template <TDWType S, TDWType C>
class SqlToCFunctor<S, C, EnableForExactResults<S, C, ExactResultGroup::TO_NATIVE_NUMBER>> final
    : public SqlToCNumericShape<SqlToCFunctor<S, C>, S, C>
{
public:
    void Run(const void* in_source, int64_t, void* in_target, int64_t& io_length, IConversionListener& in_listener)
    {
        NumericTypesConversion::ConvertToIntOrApproxNum<NativeType<C>>(Impl::LoadExact(in_source), in_target,
                                                                        io_length, in_listener);
    }
};

/// The integral part as the interval's field; SECOND keeps the fraction at
/// the buffer's fractional precision.
template <TDWType S, TDWType C>
class SqlToCFunctor<S, C, EnableForExactResults<S, C, ExactResultGroup::TO_SINGLE_INTERVAL>> final
    : public SqlToCNumericShape<SqlToCFunctor<S, C>, S, C>
{
public:
    explicit SqlToCFunctor(const SqlToCFunctorState& in_state)
        : m_leadingPrecision(in_state.m_cLeadingPrecision), m_cPrecision(in_state.m_cPrecision)
    {
    }

    void Run(const void* in_source, int64_t, void* in_target, int64_t& io_length, IConversionListener& in_listener)
    {
        NumericTypesConversion::ConvertExactNumToSingleFieldInterval(
            CIntervalKind(C), Impl::LoadExact(in_source), static_cast<SQL_INTERVAL_STRUCT*>(in_target), io_length,
            m_cPrecision, m_leadingPrecision, in_listener);
    }

    uint64_t GetLeadingPrecision() const { return m_leadingPrecision; }
    int16_t GetCPrecision() const { return m_cPrecision; }

private:
    uint64_t m_leadingPrecision;
    int16_t m_cPrecision;
};

/// Stores the builders of the NUMERIC and DECIMAL result cells.
void RegisterExactNumericSqlToCCells(SqlToCConverterTable& io_table);

} // namespace Support
} // namespace Tavro
