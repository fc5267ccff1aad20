// Parameter functors of the thirteen C interval types: into SQL text, into
// the SQL interval values of the same block and, for the six single-field
// kinds, into SQL integers and exact numbers. One class template serves
// every pair; it copies what its pair needs from the two metadata objects
// when it is built.
#pragma once

#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/CIntervalTypesConversion.h"
#include "Support/TypedDataWrapper/Conversions/ConversionFunctors.h"
#include "Support/TypedDataWrapper/Conversions/IntervalFieldEngine.h"
#include "Support/TypedDataWrapper/Conversions/NumericNativeTypes.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Tavro {
namespace Support {

enum class IntervalParameterGroup
{
    NONE,
    TO_CHAR,
    TO_WCHAR,
    TO_INTERVAL,
    TO_INTEGER,
    TO_EXACT
};

constexpr IntervalParameterGroup GetIntervalParameterGroup(TDWType in_c, TDWType in_sql)
{
    if (!IsCIntervalType(in_c))
    {
        return IntervalParameterGroup::NONE;
    }
    if (IsSqlCharacterType(in_sql))
    {
        return IsSqlWideCharacterType(in_sql) ? IntervalParameterGroup::TO_WCHAR : IntervalParameterGroup::TO_CHAR;
    }
    if (IsSqlIntervalType(in_sql))
    {
        return GetIntervalKind(in_c).IsYearMonth() == GetIntervalKind(in_sql).IsYearMonth()
                   ? IntervalParameterGroup::TO_INTERVAL
                   : IntervalParameterGroup::NONE;
    }
    if (!IsCSingleFieldIntervalType(in_c))
    {
        return IntervalParameterGroup::NONE;
    }
    if (TDW_SQL_NUMERIC == in_sql || TDW_SQL_DECIMAL == in_sql)
    {
        return IntervalParameterGroup::TO_EXACT;
    }
    return IsSqlIntegerType(in_sql) ? IntervalParameterGroup::TO_INTEGER : IntervalParameterGroup::NONE;
}

/// What an interval parameter functor keeps of the two metadata objects. The
/// application's leading precision is refused above 9, and a C kind with
/// seconds has its fractional precision refused outside 0 to 9, here, when
/// the converter is built, as the metadata of an SQL interval refuses such
/// precisions: every size and text routine after it counts on at most nine
/// digits. Other kinds have no fraction, and their precision is not read.
struct IntervalParameterState
{
    IntervalParameterState() = default;
    IntervalParameterState(const SqlCTypeMetadata& in_cMeta, const SqlTypeMetadata& in_sqlMeta, bool in_cHasSeconds)
        : m_cLeadingPrecision(CheckLeadingDigits(in_cMeta.GetLengthOrIntervalPrecision())),
          m_cFractionalPrecision(in_cHasSeconds ? CheckFractionDigits(in_cMeta.GetPrecision())
                                                : in_cMeta.GetPrecision()),
          m_sqlLeadingPrecision(in_sqlMeta.GetLengthOrIntervalPrecision()),
          m_sqlPrecision(in_sqlMeta.GetPrecision()),
          m_sqlScale(in_sqlMeta.GetScale()),
          m_sqlEncoding(in_sqlMeta.GetEncoding())
    {
    }

    uint64_t m_cLeadingPrecision = 0;
    int16_t m_cFractionalPrecision = 0;
    /// The leading precision of an SQL interval, the length of a character
    /// type.
    uint64_t m_sqlLeadingPrecision = 0;
    /// The fractional precision of an SQL interval, the precision of an
    /// exact type.
    int16_t m_sqlPrecision = 0;
    int16_t m_sqlScale = 0;
    EncodingType m_sqlEncoding = ENC_UTF_16LE;
};

template <TDWType C, TDWType S>
class CToSqlFunctor<C, S, std::enable_if_t<IntervalParameterGroup::NONE != GetIntervalParameterGroup(C, S)>> final
{
    static constexpr IntervalParameterGroup GROUP = GetIntervalParameterGroup(C, S);
    static constexpr IntervalKind KIND = GetIntervalKind(C);

public:
    CToSqlFunctor(const SqlCTypeMetadata& in_cMeta, const SqlTypeMetadata& in_sqlMeta)
        : m_state(in_cMeta, in_sqlMeta, KIND.HasSeconds())
    {
    }

    explicit CToSqlFunctor(const IntervalParameterState& in_state) : m_state(in_state) {}

    void operator()(const void* in_source, int64_t, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        SQL_INTERVAL_STRUCT value;
        std::memcpy(&value, in_source, sizeof(value));
        typedef CIntervalTypesConversion Conversion;
        if constexpr (IntervalParameterGroup::TO_CHAR == GROUP)
        {
            Conversion::ConvertCIntervalToSqlChar<C>(value, m_state.m_cLeadingPrecision, m_state.m_cFractionalPrecision,
                                                     static_cast<char*>(in_target), io_length, in_listener);
        }
        else if constexpr (IntervalParameterGroup::TO_WCHAR == GROUP)
        {
            Conversion::ConvertCIntervalToSqlWChar<C>(value, m_state.m_cLeadingPrecision,
                                                      m_state.m_cFractionalPrecision, in_target, m_state.m_sqlEncoding,
                                                      io_length, in_listener);
        }
        else if constexpr (IntervalParameterGroup::TO_INTERVAL == GROUP)
        {
            SqlIntervalValue<S> target;
            Conversion::ConvertCIntervalToSqlInterval<C, S>(value, m_state.m_cFractionalPrecision,
                                                            m_state.m_cLeadingPrecision, target, m_state.m_sqlPrecision,
                                                            m_state.m_sqlLeadingPrecision, io_length, in_listener);
            std::memcpy(in_target, &target, sizeof(target));
        }
        else if constexpr (IntervalParameterGroup::TO_EXACT == GROUP)
        {
            TDWExactNumericType target;
            const bool written =
                KIND.HasSeconds()
                    ? Conversion::ConvertCIntervalSecondToSqlExactNumeric(value, m_state.m_cFractionalPrecision, target,
                                                                          m_state.m_sqlPrecision, m_state.m_sqlScale,
                                                                          io_length, in_listener)
                    : Conversion::ConvertCIntervalFieldToSqlExactNumeric(
                          LoadCInterval(value, KIND)[KIND.first], 1 == value.interval_sign, target,
                          std::max(0, int{m_state.m_sqlPrecision} - int{m_state.m_sqlScale}), io_length,
                          in_listener);
            if (written)
            {
                std::memcpy(in_target, static_cast<const void*>(&target), sizeof(target));
            }
        }
        else
        {
            typedef NativeType<S> Target;
            io_length = sizeof(Target);
            const uint32_t field = LoadCInterval(value, KIND)[KIND.first];
            const bool isNegative = 1 == value.interval_sign;
            switch (CheckIntervalIntegerRange<Target>(field, isNegative))
            {
            case IntegerRange::TOO_LARGE:
                in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_TOO_LARGE));
                return;
            case IntegerRange::TOO_SMALL:
                in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_TOO_SMALL));
                return;
            case IntegerRange::FITS:
                break;
            }
            const Target number = static_cast<Target>(isNegative ? -static_cast<int64_t>(field) : int64_t{field});
            std::memcpy(in_target, &number, sizeof(number));
        }
    }

    /// Text pairs: the bytes the SQL value is given, the longest text of the
    /// kind (its leading precision capped at nine digits) or the column's
    /// length if shorter, in code units of the column's encoding.
    uint64_t GetCapacity() const
    {
        const uint64_t characters =
            std::min<uint64_t>(ComputeCIntervalToSqlCharSize<C>(CappedLeadingPrecision(m_state.m_cLeadingPrecision),
                                                                ClampedFractionalPrecision(m_state.m_cFractionalPrecision)),
                               m_state.m_sqlLeadingPrecision);
        return IntervalParameterGroup::TO_WCHAR == GROUP
                   ? characters * EncodingInfo::GetNumBytesInCodeUnit(m_state.m_sqlEncoding)
                   : characters;
    }

    const IntervalParameterState& GetState() const { return m_state; }

private:
    IntervalParameterState m_state;
};

/// Store the builders of the parameter cells of the single-field and the
/// multi-field C interval types.
void RegisterSingleFieldIntervalCToSqlCells(CToSqlConverterTable& io_table);
void RegisterMultiFieldIntervalCToSqlCells(CToSqlConverterTable& io_table);

} // namespace Support
} // namespace Tavro
