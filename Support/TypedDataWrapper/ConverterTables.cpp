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

#include "Support/TypedDataWrapper/Conversions/SqlToSqlBuilders.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlExactConverters.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlIdentityConverters.h"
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
using Guid = Types<TDW_SQL_GUID>;

// ---- Rules: the converter class of a pair (S, T) -----------------------------

template <TDWType S, TDWType T>
using V = SqlValueType<T>;

/// Marks the cells whose builder chooses by the two encodings.
struct ChosenByEncodings
{
};

template <TDWType S, TDWType T>
using TextToText = ChosenByEncodings;

template <TDWType S, TDWType T>
using Copy = IdentFixedLenCvt<SqlValueType<S>>;

template <TDWType S, TDWType T>
using CopyBytes = IdentVarLenCvt;

template <TDWType S, TDWType T>
using TextToBit = CharToBitCvt<SqlValueType<S>>;

template <TDWType S, TDWType T>
using TextToExact = CharToExactNumCvt<SqlValueType<S>>;

/// Integers by the integer rule, floating point by the floating-point rule.
template <TDWType S, TDWType T>
using TextToNumber = std::conditional_t<
    IsSqlWideCharacterType(S),
    std::conditional_t<IsSqlIntegerType(T), WCharToNumCvt<V<S, T>>, WCharToApproxNumCvt<V<S, T>>>,
    std::conditional_t<IsSqlIntegerType(T), CharToNumCvt<V<S, T>>, CharToApproxNumCvt<V<S, T>>>>;

template <TDWType S, TDWType T>
using FromBit = BitCvt<V<S, T>>;

template <TDWType S, TDWType T>
using ToBit = NumToBitCvt<SqlValueType<S>>;

template <TDWType S, TDWType T>
using NumberToExact = NumToQENExactNumCvt<SqlValueType<S>>;

template <TDWType S, TDWType T>
using ExactToNumber = QENExactNumToNumCvt<V<S, T>>;

template <TDWType S, TDWType T>
using ExactToExact = QENExactNumToQENExactNumCvt;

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

// ---- The list ----------------------------------------------------------------------

template <template <TDWType, TDWType> class Rule, class Sources, class Targets>
struct Cells
{
};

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
    // BIT.
    Cells<Copy, Bit, Bit>,
    Cells<FromBit, Bit, Text>,
    Cells<FromBit, Bit, Binary>,
    Cells<FromBit, Bit, Exact>,
    Cells<FromBit, Bit, Numbers>,
    // Binary.
    Cells<CopyBytes, Binary, Binary>,
    // Exact decimals.
    Cells<ExactToText, Exact, Text>,
    Cells<ToBit, Exact, Bit>,
    Cells<ExactToExact, Exact, Exact>,
    Cells<ExactToNumber, Exact, Numbers>,
    // Integers and floating point.
    Cells<ToBit, Numbers, Bit>,
    Cells<NumberToExact, Numbers, Exact>,
    Cells<NumberToNumber, Numbers, Numbers>,
    // Dates and GUIDs.
    Cells<Copy, Date, Date>,
    Cells<Copy, Guid, Guid>>;

// ---- Registration -----------------------------------------------------------

template <class C>
constexpr SqlToSqlConverterBuilder BuilderOf()
{
    if constexpr (std::is_same<C, ChosenByEncodings>::value)
    {
        return SqlToSqlIdentCharCvtBuilder;
    }
    else
    {
        return SqlToSqlBuilder<C>;
    }
}

template <template <TDWType, TDWType> class Rule, TDWType S, TDWType... T>
void RegisterRow(SqlToSqlConverterTable& io_table, Types<T...>)
{
    ((io_table[S][T] = BuilderOf<Rule<S, T>>()), ...);
}

template <template <TDWType, TDWType> class Rule, TDWType... S, class Targets>
void RegisterLine(SqlToSqlConverterTable& io_table, Cells<Rule, Types<S...>, Targets>)
{
    (RegisterRow<Rule, S>(io_table, Targets()), ...);
}

template <class... Lines>
void RegisterAll(SqlToSqlConverterTable& io_table, CellList<Lines...>)
{
    (RegisterLine(io_table, Lines()), ...);
}

} // namespace

void InitializeSqlToSqlConverterTable(SqlToSqlConverterTable& io_table)
{
    RegisterAll(io_table, SQL_TO_SQL_CELLS());
}

} // namespace Support
} // namespace Tavro
