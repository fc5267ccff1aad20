// The registration points of the converter families. Each family adds the
// builders of the pairs it converts to these functions; a pair without a
// builder is reported as an unsupported conversion. The SQL-to-C and C-to-SQL
// tables are filled in Conversions/SqlToCConverterTable.cpp and
// Conversions/CToSqlConverterTable.cpp from the data tables of their cells.
//
// The SQL-to-SQL table is the declarative list below: each line names a group
// of source types, a group of target types and the rule that gives the
// converter class of every pair of the two groups. A family adds its lines;
// the list is the one place where the repertoire of SQL-to-SQL conversions is
// decided.

#include "Support/TypedDataWrapper/Conversions/SqlToSqlBinaryGuidConverters.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlBuilders.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlDateTimeConverters.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlExactConverters.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlIdentityConverters.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlIntervalConverters.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlNumberTextConverters.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlNumericConverters.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlTextToNumberConverters.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"

#include <type_traits>

namespace Tavro {
namespace Support {
namespace {

// ---- Groups of SQL types -----------------------------------------------------

template <TDWType... K>
struct Types
{
};

using NarrowText = Types<TDW_SQL_CHAR, TDW_SQL_VARCHAR, TDW_SQL_LONGVARCHAR>;
using WideText = Types<TDW_SQL_WCHAR, TDW_SQL_WVARCHAR, TDW_SQL_WLONGVARCHAR>;
using Text = Types<TDW_SQL_CHAR, TDW_SQL_VARCHAR, TDW_SQL_LONGVARCHAR, TDW_SQL_WCHAR, TDW_SQL_WVARCHAR,
                   TDW_SQL_WLONGVARCHAR>;
using Bit = Types<TDW_SQL_BIT>;
using Binary = Types<TDW_SQL_BINARY, TDW_SQL_VARBINARY, TDW_SQL_LONGVARBINARY>;
using Exact = Types<TDW_SQL_NUMERIC, TDW_SQL_DECIMAL>;
using Integers = Types<TDW_SQL_STINYINT, TDW_SQL_UTINYINT, TDW_SQL_SSMALLINT, TDW_SQL_USMALLINT, TDW_SQL_SINTEGER,
                       TDW_SQL_UINTEGER, TDW_SQL_SBIGINT, TDW_SQL_UBIGINT>;
using Approximate = Types<TDW_SQL_REAL, TDW_SQL_FLOAT, TDW_SQL_DOUBLE>;
using Numbers = Types<TDW_SQL_STINYINT, TDW_SQL_UTINYINT, TDW_SQL_SSMALLINT, TDW_SQL_USMALLINT, TDW_SQL_SINTEGER,
                      TDW_SQL_UINTEGER, TDW_SQL_SBIGINT, TDW_SQL_UBIGINT, TDW_SQL_REAL, TDW_SQL_FLOAT,
                      TDW_SQL_DOUBLE>;
using Date = Types<TDW_SQL_TYPE_DATE>;
using Time = Types<TDW_SQL_TYPE_TIME>;
using Timestamp = Types<TDW_SQL_TYPE_TIMESTAMP>;
using Guid = Types<TDW_SQL_GUID>;
using DayTime = Types<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_MINUTE,
                      TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_HOUR_TO_MINUTE,
                      TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_MINUTE_TO_SECOND,
                      TDW_SQL_INTERVAL_SECOND>;
using YearMonth = Types<TDW_SQL_INTERVAL_MONTH, TDW_SQL_INTERVAL_YEAR, TDW_SQL_INTERVAL_YEAR_TO_MONTH>;
using Intervals = Types<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_MINUTE,
                        TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_HOUR_TO_MINUTE,
                        TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_MINUTE_TO_SECOND,
                        TDW_SQL_INTERVAL_MONTH, TDW_SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_YEAR,
                        TDW_SQL_INTERVAL_YEAR_TO_MONTH>;

// ---- Rules: the converter class of a pair (S, T) -----------------------------

template <TDWType S, TDWType T>
using V = SqlValueType<T>;

/// Marks the cells whose builder chooses by the two encodings.
struct ChosenByEncodings
{
};

// Yields a marker instead of a converter class. BuilderOf recognises it and registers a builder
// that decides at run time, because the encodings are not part of the type pair.
template <TDWType S, TDWType T>
using TextToText = ChosenByEncodings;

// Ignores T, which is sound only while the list uses this rule for a type paired with itself, as
// it does for BIT, DATE and GUID.
template <TDWType S, TDWType T>
using Copy = IdentFixedLenCvt<SqlValueType<S>>;

// Depends on neither type, so one class serves all nine pairs of the binary group.
template <TDWType S, TDWType T>
using CopyBytes = IdentVarLenCvt;

// Only the source's value type matters here, as BIT is the sole target of this rule.
template <TDWType S, TDWType T>
using TextToBit = CharToBitCvt<SqlValueType<S>>;

// T is not used: NUMERIC and DECIMAL targets get the same converter class for a given source.
template <TDWType S, TDWType T>
using TextToExact = CharToExactNumCvt<SqlValueType<S>>;

/// Integers by the integer rule, floating point by the floating-point rule.
template <TDWType S, TDWType T>
using TextToNumber = std::conditional_t<
    IsSqlWideCharacterType(S),
    std::conditional_t<IsSqlIntegerType(T), WCharToNumCvt<V<S, T>>, WCharToApproxNumCvt<V<S, T>>>,
    std::conditional_t<IsSqlIntegerType(T), CharToNumCvt<V<S, T>>, CharToApproxNumCvt<V<S, T>>>>;

// Chosen by the target's value type. Two BIT sources bypass this rule: BIT to BIT copies, and BIT
// to an interval goes through NumberToInterval.
template <TDWType S, TDWType T>
using FromBit = BitCvt<V<S, T>>;

// Serves the exact decimals as well as the integers and floating point, told apart by the source's
// value type.
template <TDWType S, TDWType T>
using ToBit = NumToBitCvt<SqlValueType<S>>;

// The class varies with the source number only; both exact targets share it.
template <TDWType S, TDWType T>
using NumberToExact = NumToQENExactNumCvt<SqlValueType<S>>;

// The reverse of NumberToExact: the class varies with the target number, and both exact sources
// share it.
template <TDWType S, TDWType T>
using ExactToNumber = QENExactNumToNumCvt<V<S, T>>;

// One class for all four pairs of NUMERIC and DECIMAL. Even NUMERIC to NUMERIC goes through it and
// not through the plain copy.
template <TDWType S, TDWType T>
using ExactToExact = QENExactNumToQENExactNumCvt;

// Only the character width of the target counts, so CHAR, VARCHAR and LONGVARCHAR share one class
// and the three wide types the other.
template <TDWType S, TDWType T>
using ExactToText = std::conditional_t<IsSqlWideCharacterType(T), QENExactNumToWCharCvt, QENExactNumToCharCvt>;

/// Equal value types copy; floating point into an integer truncates; double
/// into float rounds; everything else is an integer or a widening pair.
template <TDWType S, TDWType T>
using NumberToNumber = std::conditional_t<
    std::is_same<SqlValueType<S>, SqlValueType<T>>::value, IdentFixedLenCvt<SqlValueType<S>>,
    std::conditional_t<
        IsSqlApproximateType(S) && IsSqlIntegerType(T), ApproxNumToNumCvt<SqlValueType<S>, V<S, T>>,
        std::conditional_t<IsSqlApproximateType(S) && TDW_SQL_REAL == T, DoubleToSingleCvt,
                           NumToNumCvt<SqlValueType<S>, V<S, T>>>>>;

/// Integers as their decimal digits, by signedness; float and double by the
/// floating-point rule.
template <TDWType S, TDWType T>
using NumberToText = std::conditional_t<
    IsSqlApproximateType(S),
    std::conditional_t<IsSqlWideCharacterType(T), ApproxNumToWCharCvt<SqlValueType<S>>,
                       ApproxNumToCharCvt<SqlValueType<S>>>,
    std::conditional_t<std::is_signed<SqlValueType<S>>::value,
                       std::conditional_t<IsSqlWideCharacterType(T), NumToWCharCvt<SqlValueType<S>>,
                                          NumToCharCvt<SqlValueType<S>>>,
                       std::conditional_t<IsSqlWideCharacterType(T), UNumToWCharCvt<SqlValueType<S>>,
                                          UNumToCharCvt<SqlValueType<S>>>>>;

/// Numbers become the one field of a single-field interval; a multi-field
/// interval takes no number.
template <TDWType S, TDWType T>
using NumberToInterval = std::conditional_t<
    GetIntervalKind(T).first != GetIntervalKind(T).last, NumToIntervalCvt,
    std::conditional_t<IsSqlApproximateType(S), ApproxNumToSingleFieldIntervalCvt<SqlValueType<S>, T>,
                       std::conditional_t<TDW_SQL_INTERVAL_SECOND == T, NumToSecondIntervalCvt<SqlValueType<S>>,
                                          NumToSingleFieldIntervalCvt<SqlValueType<S>, T>>>>;

// T is ignored, so the three binary targets get the same class. BIT and text sources do not come
// here; FromBit and TextToBinary cover their binary targets.
template <TDWType S, TDWType T>
using ToBinaryImage = FixedToBinaryCvt<SqlValueType<S>>;

// Chosen by the source's value type; the three binary targets are not told apart.
template <TDWType S, TDWType T>
using TextToBinary = VarLenToBinCvt<SqlValueType<S>>;

// The mirror of TextToBinary: the target's value type chooses, and the three binary sources are
// not told apart.
template <TDWType S, TDWType T>
using BinaryToText = BinaryCvt<V<S, T>>;

// As with the other rules that parse text, the source's value type picks the class.
template <TDWType S, TDWType T>
using TextToGuid = CharToGuidCvt<SqlValueType<S>>;

// As with the other rules that produce text, the target's value type picks the class.
template <TDWType S, TDWType T>
using GuidToText = GuidToCharCvt<V<S, T>>;

// Used for text and TIMESTAMP targets, which the target's value type separates. DATE to DATE is a
// plain copy instead.
template <TDWType S, TDWType T>
using FromDate = DateCvt<V<S, T>>;

// Also handles TIME to TIME, which therefore runs TimeCvt and not the plain copy that DATE uses.
template <TDWType S, TDWType T>
using FromTime = TimeCvt<V<S, T>>;

// Also handles TIMESTAMP to TIMESTAMP, so one class template covers text, both narrower types and
// the type itself.
template <TDWType S, TDWType T>
using FromTimestamp = TimestampCvt<V<S, T>>;

// Has a single target, DATE, so nothing but the source's value type is left to choose by.
template <TDWType S, TDWType T>
using TextToDate = CharToDateCvt<SqlValueType<S>>;

// Same scheme as TextToDate, with TIME as the only target in the list.
template <TDWType S, TDWType T>
using TextToTime = CharToTimeCvt<SqlValueType<S>>;

// Same scheme again, with TIMESTAMP as the only target in the list.
template <TDWType S, TDWType T>
using TextToTimestamp = CharToTimestampCvt<SqlValueType<S>>;

// Passes the SQL type T itself and not its value type, so each of the thirteen interval types gets
// its own converter class.
template <TDWType S, TDWType T>
using TextToInterval = CharToIntervalCvt<SqlValueType<S>, T>;

/// Each interval source kind has its class for text and numbers and its class
/// for intervals.
template <TDWType S, class T, TDWType K>
struct IntervalClassesOf;

// Writes one partial specialization with the source fixed and the target left open, both as value
// type T and as SQL type K. The primary template is only declared, so an interval source without a
// line below fails to compile once the list uses it. The typedefs merely name their classes; for a
// text target, toInterval names a class for a K that is no interval, and nothing instantiates it.
#define FERROW_INTERVAL_CLASSES(SOURCE, TO_OTHER, TO_INTERVAL)                                                      \
    template <class T, TDWType K>                                                                                  \
    struct IntervalClassesOf<SOURCE, T, K>                                                                         \
    {                                                                                                              \
        typedef TO_OTHER<T> toOther;                                                                               \
        typedef TO_INTERVAL<K> toInterval;                                                                         \
    }
// The five single-field kinds other than SECOND share one class template for text and numbers, but
// each has its own for interval targets.
FERROW_INTERVAL_CLASSES(TDW_SQL_INTERVAL_DAY, STSIntervalSingleFieldCvt, STSIntervalDayToIntervalCvt);
FERROW_INTERVAL_CLASSES(TDW_SQL_INTERVAL_HOUR, STSIntervalSingleFieldCvt, STSIntervalHourToIntervalCvt);
FERROW_INTERVAL_CLASSES(TDW_SQL_INTERVAL_MINUTE, STSIntervalSingleFieldCvt, STSIntervalMinuteToIntervalCvt);
FERROW_INTERVAL_CLASSES(TDW_SQL_INTERVAL_MONTH, STSIntervalSingleFieldCvt, STSIntervalMonthToIntervalCvt);
FERROW_INTERVAL_CLASSES(TDW_SQL_INTERVAL_YEAR, STSIntervalSingleFieldCvt, STSIntervalYearToIntervalCvt);
// SECOND stands apart from the other single-field kinds and has its own class for text and
// numbers.
FERROW_INTERVAL_CLASSES(TDW_SQL_INTERVAL_SECOND, STSIntervalSecondCvt, STSIntervalSecondToIntervalCvt);
// From here on each multi-field kind has its own pair of classes, named after its first and last
// field.
FERROW_INTERVAL_CLASSES(TDW_SQL_INTERVAL_DAY_TO_HOUR, STSIntervalDayHourCvt, STSIntervalDayHourToIntervalCvt);
FERROW_INTERVAL_CLASSES(TDW_SQL_INTERVAL_DAY_TO_MINUTE, STSIntervalDayMinuteCvt, STSIntervalDayMinuteToIntervalCvt);
FERROW_INTERVAL_CLASSES(TDW_SQL_INTERVAL_DAY_TO_SECOND, STSIntervalDaySecondCvt, STSIntervalDaySecondToIntervalCvt);
FERROW_INTERVAL_CLASSES(TDW_SQL_INTERVAL_HOUR_TO_MINUTE, STSIntervalHourMinuteCvt,
                        STSIntervalHourMinuteToIntervalCvt);
FERROW_INTERVAL_CLASSES(TDW_SQL_INTERVAL_HOUR_TO_SECOND, STSIntervalHourSecondCvt,
                        STSIntervalHourSecondToIntervalCvt);
FERROW_INTERVAL_CLASSES(TDW_SQL_INTERVAL_MINUTE_TO_SECOND, STSIntervalMinuteSecondCvt,
                        STSIntervalMinuteSecondToIntervalCvt);
// The only multi-field kind of the year-month family; the list pairs it with year-month targets
// only.
FERROW_INTERVAL_CLASSES(TDW_SQL_INTERVAL_YEAR_TO_MONTH, STSIntervalYearMonthCvt, STSIntervalYearMonthToIntervalCvt);
#undef FERROW_INTERVAL_CLASSES

// For TDW_SQL_INTERVAL_DAY to TDW_SQL_CHAR this gives STSIntervalSingleFieldCvt over the value
// type of TDW_SQL_CHAR. The list uses it for text, exact and integer targets, not for floating
// point.
template <TDWType S, TDWType T>
using IntervalToOther = typename IntervalClassesOf<S, V<S, T>, T>::toOther;

// The rule itself would accept any two interval types. It is the list that keeps the families
// apart, with 10 x 10 day-time pairs and 3 x 3 year-month pairs.
template <TDWType S, TDWType T>
using IntervalToInterval = typename IntervalClassesOf<S, V<S, T>, T>::toInterval;

// ---- The list ----------------------------------------------------------------------

template <template <TDWType, TDWType> class Rule, class Sources, class Targets>
struct Cells
{
};

// Carries the lines purely as a type. Like Cells and Types it has no members, and its objects
// exist only so that function templates can deduce the packs from them.
template <class... Lines>
struct CellList
{
};

using SQL_TO_SQL_CELLS = CellList<
    // Text.
    Cells<TextToText, Text, Text>,
    Cells<TextToBit, Text, Bit>,
    Cells<TextToExact, Text, Exact>,
    Cells<TextToNumber, Text, Numbers>,
    Cells<TextToBinary, Text, Binary>,
    Cells<TextToDate, Text, Date>,
    Cells<TextToTime, Text, Time>,
    Cells<TextToTimestamp, Text, Timestamp>,
    Cells<TextToInterval, Text, Intervals>,
    Cells<TextToGuid, Text, Guid>,
    // BIT.
    Cells<Copy, Bit, Bit>,
    Cells<FromBit, Bit, Text>,
    Cells<FromBit, Bit, Binary>,
    Cells<FromBit, Bit, Exact>,
    Cells<FromBit, Bit, Numbers>,
    Cells<NumberToInterval, Bit, Intervals>,
    // Binary.
    Cells<CopyBytes, Binary, Binary>,
    Cells<BinaryToText, Binary, Text>,
    // Exact decimals.
    Cells<ExactToText, Exact, Text>,
    Cells<ToBit, Exact, Bit>,
    Cells<ExactToExact, Exact, Exact>,
    Cells<ExactToNumber, Exact, Numbers>,
    Cells<ToBinaryImage, Exact, Binary>,
    Cells<NumberToInterval, Exact, Intervals>,
    // Integers and floating point.
    Cells<ToBit, Numbers, Bit>,
    Cells<NumberToExact, Numbers, Exact>,
    Cells<NumberToNumber, Numbers, Numbers>,
    Cells<NumberToText, Numbers, Text>,
    Cells<ToBinaryImage, Numbers, Binary>,
    Cells<NumberToInterval, Numbers, Intervals>,
    // Dates, times and timestamps.
    Cells<Copy, Date, Date>,
    Cells<FromDate, Date, Text>,
    Cells<FromDate, Date, Timestamp>,
    Cells<ToBinaryImage, Date, Binary>,
    Cells<FromTime, Time, Text>,
    Cells<FromTime, Time, Time>,
    Cells<FromTime, Time, Timestamp>,
    Cells<ToBinaryImage, Time, Binary>,
    Cells<FromTimestamp, Timestamp, Text>,
    Cells<FromTimestamp, Timestamp, Date>,
    Cells<FromTimestamp, Timestamp, Time>,
    Cells<FromTimestamp, Timestamp, Timestamp>,
    Cells<ToBinaryImage, Timestamp, Binary>,
    // Intervals.
    Cells<IntervalToOther, Intervals, Text>,
    Cells<IntervalToOther, Intervals, Exact>,
    Cells<IntervalToOther, Intervals, Integers>,
    Cells<ToBinaryImage, Intervals, Binary>,
    Cells<IntervalToInterval, DayTime, DayTime>,
    Cells<IntervalToInterval, YearMonth, YearMonth>,
    // GUIDs.
    Cells<Copy, Guid, Guid>,
    Cells<GuidToText, Guid, Text>>;

// ---- Registration -----------------------------------------------------------

template <class C>
constexpr SqlToSqlConverterBuilder BuilderOf()
{
    // The test must be if constexpr: the branch not taken is discarded, so SqlToSqlBuilder is
    // never instantiated with the marker, which is not a converter.
    if constexpr (std::is_same<C, ChosenByEncodings>::value)
    {
        return SqlToSqlIdentCharCvtBuilder;
    }
    else
    {
        // Every other rule result is a converter class fixed at compile time, so its builder is an
        // instance of one template.
        return SqlToSqlBuilder<C>;
    }
}

// Fills the cells of one source type. Rule and S are given explicitly, while the targets are
// deduced from the unnamed argument. The table is indexed by source first and target second;
// swapping the two would register each converter for the reverse conversion.
template <template <TDWType, TDWType> class Rule, TDWType S, TDWType... T>
void RegisterRow(SqlToSqlConverterTable& io_table, Types<T...>)
{
    ((io_table[S][T] = BuilderOf<Rule<S, T>>()), ...);
}

// Unpacks the source group and registers one row for each member. Cells<ToBit, Exact, Bit> becomes
// two rows of one cell each, [TDW_SQL_NUMERIC][TDW_SQL_BIT] and [TDW_SQL_DECIMAL][TDW_SQL_BIT].
template <template <TDWType, TDWType> class Rule, TDWType... S, class Targets>
void RegisterLine(SqlToSqlConverterTable& io_table, Cells<Rule, Types<S...>, Targets>)
{
    (RegisterRow<Rule, S>(io_table, Targets()), ...);
}

// The comma fold runs the lines in list order. Cells are plainly assigned, so if two lines named
// the same pair, the later one would win without any notice; the groups of the present list do not
// overlap that way.
template <class... Lines>
void RegisterAll(SqlToSqlConverterTable& io_table, CellList<Lines...>)
{
    (RegisterLine(io_table, Lines()), ...);
}

} // namespace

// Writes only the pairs named in the list. Any other cell keeps what it held on entry, so the
// table must arrive with its cells already in the state that means no builder.
void InitializeSqlToSqlConverterTable(SqlToSqlConverterTable& io_table)
{
    // The temporary holds no data; its type alone drives the registration.
    RegisterAll(io_table, SQL_TO_SQL_CELLS());
}

} // namespace Support
} // namespace Tavro
