// Result functors of the thirteen SQL interval types: into the ODBC interval
// structure of every kind of the same block, narrow and wide text, integers
// and the numeric structure (single-field kinds), and raw bytes. One class
// template serves every pair; the state it keeps is what its cell names.
#pragma once

#include "Support/TypedDataWrapper/Conversions/FixedTypesConversion.h"
#include "Support/TypedDataWrapper/Conversions/IntervalFieldEngine.h"
#include "Support/TypedDataWrapper/Conversions/IntervalToOtherTypesConversion.h"
#include "Support/TypedDataWrapper/Conversions/NumericFunctorShapes.h"
#include "Support/TypedDataWrapper/Conversions/NumericNativeTypes.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCBuilders.h"

#include <cstdint>
#include <type_traits>

namespace Tavro {
namespace Support {

// Chooses at compile time how an interval value of SQL type S reaches a buffer of C type C. The
// predicate below enables one specialization of SqlToCFunctor for the interval cells, whose base,
// picked by the cell's shape, exposes operator() or Convert and forwards either to Run. Run copies
// raw bytes for a binary target; otherwise it loads the fields and RunOnFields hands them to the
// conversion that suits C. Lengths and precisions come from the state filled at construction, and
// outcomes go to the listener.
constexpr bool IsIntervalSqlToCPair(TDWType in_sql, TDWType in_c)
{
    const SqlToCCell cell = GetSqlToCCell(in_sql, in_c);
    return SqlToCFamily::INTERVAL == cell.family && SqlToCShape::NONE != cell.shape;
}

/// The pairs that compare the C leading field with the C leading precision:
/// every day-time source into SECOND, and DAY TO HOUR into the C kinds that
/// start with days and have hours. Every other pair delivers the leading
/// field whatever its digits.
constexpr bool ChecksCLeadingPrecision(TDWType in_sql, TDWType in_c)
{
    // Days, hours and minutes are folded into a SECOND target's leading field, so it outgrows its
    // source's digits: one day becomes 86400, five digits.
    if (TDW_C_INTERVAL_SECOND == in_c)
    {
        return !GetIntervalKind(in_sql).IsYearMonth();
    }
    return TDW_SQL_INTERVAL_DAY_TO_HOUR == in_sql &&
           (TDW_C_INTERVAL_DAY_TO_HOUR == in_c || TDW_C_INTERVAL_DAY_TO_MINUTE == in_c ||
            TDW_C_INTERVAL_DAY_TO_SECOND == in_c);
}

template <TDWType S, TDWType C>
class SqlToCFunctor<S, C, std::enable_if_t<IsIntervalSqlToCPair(S, C)>> final
    : public SqlToCNumericShape<SqlToCFunctor<S, C>, S, C>
{
    static constexpr uint16_t MEMBERS = GetSqlToCCell(S, C).members;
    static constexpr IntervalKind KIND = GetIntervalKind(S);
    // A pair added to ChecksCLeadingPrecision without the matching cell flag stops the build here.
    // The reverse is allowed: a cell may keep the precision without comparing it.
    static_assert(!ChecksCLeadingPrecision(S, C) ||
                      0 != (MEMBERS & (SQL_TO_C_C_LEADING_PRECISION | SQL_TO_C_C_LEADING_PRECISION_OR_2)),
                  "a checked pair keeps the C leading precision");
    // Both flags are required, since & binds tighter than &&. The IsCIntervalType test comes first
    // so that GetIntervalKind(C) is not evaluated for other targets.
    static_assert(!IsCIntervalType(C) || !KIND.HasSeconds() || !GetIntervalKind(C).HasSeconds() ||
                      0 != (MEMBERS & SQL_TO_C_SQL_PRECISION && MEMBERS & SQL_TO_C_C_PRECISION_OR_6),
                  "a fraction is rescaled between the two fractional precisions");

public:
    SqlToCFunctor() = default;

    // The condition depends on State, so for a pair without members this constructor drops out of
    // overload resolution instead of failing the class; such a pair has only the default one.
    template <class State,
              std::enable_if_t<std::is_same<State, SqlToCFunctorState>::value && SQL_TO_C_NO_MEMBERS != MEMBERS, int> = 0>
    explicit SqlToCFunctor(const State& in_state) : m_state(in_state, MEMBERS)
    {
    }

    // Public because the base calls it through a cast to this class. The source length is ignored:
    // S alone fixes the size read.
    void Run(const void* in_source, int64_t, void* in_target, int64_t& io_length, IConversionListener& in_listener)
    {
        if constexpr (TDW_C_BINARY == C)
        {
            FixedTypesConversion::ConvertToBinaryImage(in_source, sizeof(SqlIntervalValue<S>), in_target,
                                                       m_state.m_targetLength, io_length, in_listener);
        }
        else
        {
            RunOnFields(LoadSqlInterval<S>(in_source), in_target, io_length, in_listener);
        }
    }

    const IntervalResultState& GetState() const { return m_state; }

private:
    void RunOnFields(const IntervalFields& in_value, void* in_target, int64_t& io_length,
                     IConversionListener& in_listener)
    {
        typedef IntervalToOtherTypesConversion Conversion;
        if constexpr (IsCIntervalType(C))
        {
            Conversion::ConvertToCInterval(KIND, GetIntervalKind(C), ChecksCLeadingPrecision(S, C), in_value, m_state,
                                           in_target, io_length, in_listener);
        }
        else if constexpr (TDW_C_CHAR == C)
        {
            // The length word is capacity on entry and result on exit, so it must be set before
            // the call. With "12.345" and a 2-byte buffer, "12" and its terminator do not fit:
            // nothing is written and io_length ends as 6.
            io_length = m_state.m_targetLength;
            Conversion::ConvertToChar(KIND, in_value, m_state.m_sqlLeadingPrecision, m_state.m_sqlFractionalPrecision,
                                      static_cast<char*>(in_target), io_length, in_listener);
        }
        else if constexpr (TDW_C_WCHAR == C)
        {
            // Here the capacity and the resulting length count bytes, not characters.
            io_length = m_state.m_targetLength;
            Conversion::ConvertToWCharHelper(KIND, in_value, m_state.m_sqlLeadingPrecision,
                                             m_state.m_sqlFractionalPrecision, m_state.m_encoding, in_target,
                                             io_length, in_listener);
        }
        else if constexpr (TDW_C_NUMERIC == C)
        {
            SQL_NUMERIC_STRUCT* const target = static_cast<SQL_NUMERIC_STRUCT*>(in_target);
            if constexpr (KIND.HasSeconds())
            {
                Conversion::ConvertSecondsToNumeric(in_value, target, io_length, m_state.m_sqlFractionalPrecision,
                                                    m_state.m_cPrecision, m_state.m_cScale, in_listener);
            }
            else
            {
                // With precision 3 and scale 2, a count of 4 is stored as 400, while 42 needs two
                // whole digits where one is left and gives 22003.
                Conversion::ConvertFieldToNumeric(in_value[KIND.first], in_value.isNegative, target, io_length,
                                                  m_state.m_cPrecision, m_state.m_cScale, in_listener);
            }
        }
        else
        {
            // Depends on C, so it fires only for a target that none of the branches above takes.
            static_assert(IsCIntegerType(C), "integers are the last targets");
            if constexpr (KIND.HasSeconds())
            {
                Conversion::ConvertSecondsToInteger<NativeType<C>>(in_value, in_target, m_state.m_targetLength,
                                                                   io_length, in_listener);
            }
            else
            {
                // The zero fraction means 01S07 cannot arise here. A count of 300 into an unsigned
                // 8-bit target still writes 44 before 22003 is posted.
                Conversion::ConvertToInteger<NativeType<C>>(in_value[KIND.first], in_value.isNegative, 0, in_target,
                                                            m_state.m_targetLength, io_length, in_listener);
            }
        }
    }

    IntervalResultState m_state;
};

/// Stores the builders of the interval result cells.
void RegisterIntervalSqlToCCells(SqlToCConverterTable& io_table);

} // namespace Support
} // namespace Tavro
