// The arithmetic result-type tables, generated from their rules file, checked
// cell by cell against the arithmetic rules written out again here, and the
// lookups around them. A disagreement is mended in the rules file.
#include "ae_tree_testing.h"

#include "SQLEngine/AETree/AESqlTypesLookupTable.h"
#include "SQLEngine/SESqlEngineException.h"

#include <sqlext.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace AETreeTesting;

namespace {

// Stands for a refused pair on both sides of the comparison: the rule functions return it where no
// result type exists, and Looked returns it when the lookup raises. It must stay different from
// each code in TYPES, or a refusal could pass for a result.
constexpr int16_t FORBIDDEN = -999;

// Every type with a place in the tables, by its ODBC 3 code.
const std::vector<int16_t> TYPES = {
    SQL_CHAR, SQL_VARCHAR, SQL_LONGVARCHAR, SQL_WCHAR, SQL_WVARCHAR, SQL_WLONGVARCHAR, SQL_BIT, SQL_TINYINT,
    SQL_SMALLINT, SQL_INTEGER, SQL_BIGINT, SQL_FLOAT, SQL_REAL, SQL_DOUBLE, SQL_DECIMAL, SQL_NUMERIC,
    SQL_TYPE_DATE, SQL_TYPE_TIME, SQL_TYPE_TIMESTAMP, SQL_BINARY, SQL_VARBINARY, SQL_LONGVARBINARY, SQL_GUID,
    SQL_INTERVAL_YEAR, SQL_INTERVAL_MONTH, SQL_INTERVAL_YEAR_TO_MONTH, SQL_INTERVAL_DAY, SQL_INTERVAL_HOUR,
    SQL_INTERVAL_MINUTE, SQL_INTERVAL_SECOND, SQL_INTERVAL_DAY_TO_HOUR, SQL_INTERVAL_DAY_TO_MINUTE,
    SQL_INTERVAL_DAY_TO_SECOND, SQL_INTERVAL_HOUR_TO_MINUTE, SQL_INTERVAL_HOUR_TO_SECOND,
    SQL_INTERVAL_MINUTE_TO_SECOND};

bool In(int16_t in_type, std::initializer_list<int16_t> in_types)
{
    return std::find(in_types.begin(), in_types.end(), in_type) != in_types.end();
}

// SQL_BIT is left out on purpose of the rules below: it counts as a number in IsNumber, but it may
// not be added to or taken from a date, so BIT + DATE is refused while INTEGER + DATE is a DATE.
bool IsInteger(int16_t in_type) { return In(in_type, {SQL_TINYINT, SQL_SMALLINT, SQL_INTEGER, SQL_BIGINT}); }
bool IsNumber(int16_t in_type)
{
    return IsInteger(in_type) || In(in_type, {SQL_BIT, SQL_FLOAT, SQL_REAL, SQL_DOUBLE, SQL_DECIMAL, SQL_NUMERIC});
}
bool IsCharacter(int16_t in_type)
{
    return In(in_type, {SQL_CHAR, SQL_VARCHAR, SQL_LONGVARCHAR, SQL_WCHAR, SQL_WVARCHAR, SQL_WLONGVARCHAR});
}
bool IsWide(int16_t in_type) { return In(in_type, {SQL_WCHAR, SQL_WVARCHAR, SQL_WLONGVARCHAR}); }
bool IsLong(int16_t in_type) { return In(in_type, {SQL_LONGVARCHAR, SQL_WLONGVARCHAR}); }
// A character type that is neither long nor varying is the fixed CHAR or WCHAR, which is what
// Concatenation falls back to.
bool IsVarying(int16_t in_type) { return In(in_type, {SQL_VARCHAR, SQL_WVARCHAR}); }

// The intervals by their fields: 0 YEAR, 1 MONTH, 2 DAY, 3 HOUR, 4 MINUTE, 5 SECOND.
struct IntervalFields
{
    int16_t m_type;
    // A smaller rank means a more significant field, so the minimum of two leading ranks and the
    // maximum of two trailing ranks span both intervals.
    int m_leading;
    int m_trailing;
};
// Holds each leading and trailing pair that is possible within a family, 3 for year-month and 10
// for day-time, and each just once. IntervalWithInterval relies on this to find exactly one type
// for any span it computes.
const std::vector<IntervalFields> INTERVALS = {
    {SQL_INTERVAL_YEAR, 0, 0},          {SQL_INTERVAL_YEAR_TO_MONTH, 0, 1}, {SQL_INTERVAL_MONTH, 1, 1},
    {SQL_INTERVAL_DAY, 2, 2},           {SQL_INTERVAL_DAY_TO_HOUR, 2, 3},   {SQL_INTERVAL_DAY_TO_MINUTE, 2, 4},
    {SQL_INTERVAL_DAY_TO_SECOND, 2, 5}, {SQL_INTERVAL_HOUR, 3, 3},          {SQL_INTERVAL_HOUR_TO_MINUTE, 3, 4},
    {SQL_INTERVAL_HOUR_TO_SECOND, 3, 5}, {SQL_INTERVAL_MINUTE, 4, 4},       {SQL_INTERVAL_MINUTE_TO_SECOND, 4, 5},
    {SQL_INTERVAL_SECOND, 5, 5}};

// The pointer goes into INTERVALS, so nobody frees it. Null means that the type is not an
// interval, which is how IsInterval decides.
const IntervalFields* Interval(int16_t in_type)
{
    for (const IntervalFields& interval : INTERVALS)
    {
        if (interval.m_type == in_type)
        {
            return &interval;
        }
    }
    return nullptr;
}

bool IsInterval(int16_t in_type) { return nullptr != Interval(in_type); }

// Interval with interval: both year-month or both day-time, from the more
// significant leading field to the less significant trailing one; a SECOND
// on the left of a MINUTE or a MINUTE TO SECOND gives HOUR TO SECOND.
int16_t IntervalWithInterval(int16_t in_left, int16_t in_right)
{
    // Both arguments must be intervals, since the pointers are used without a null check;
    // WithInterval tests both before it calls.
    const IntervalFields* left = Interval(in_left);
    const IntervalFields* right = Interval(in_right);
    // Ranks 0 and 1 are the year-month family, 2 to 5 the day-time one. YEAR with DAY compares
    // true with false and is refused.
    if ((left->m_leading < 2) != (right->m_leading < 2))
    {
        return FORBIDDEN;
    }
    // Has to come before the general span: SECOND + MINUTE would otherwise give ranks 4 to 5,
    // MINUTE TO SECOND. The exception holds for this order only, so MINUTE + SECOND passes by and
    // does give MINUTE TO SECOND.
    if ((SQL_INTERVAL_SECOND == in_left) && In(in_right, {SQL_INTERVAL_MINUTE, SQL_INTERVAL_MINUTE_TO_SECOND}))
    {
        return SQL_INTERVAL_HOUR_TO_SECOND;
    }
    // DAY (2, 2) with HOUR TO MINUTE (3, 4) gives leading 2 and trailing 4, which the search below
    // turns into DAY TO MINUTE.
    const int leading = std::min(left->m_leading, right->m_leading);
    const int trailing = std::max(left->m_trailing, right->m_trailing);
    for (const IntervalFields& interval : INTERVALS)
    {
        if ((interval.m_leading == leading) && (interval.m_trailing == trailing))
        {
            return interval.m_type;
        }
    }
    // Reached only if INTERVALS lacks a pair, because two intervals of one family always span a
    // listed one. The failure is reported here so that a gap in the list is not mistaken for a
    // refusal.
    ADD_FAILURE() << "no interval from " << leading << " to " << trailing;
    return FORBIDDEN;
}

// The numbers table, the same for all four operators.
int16_t NumberWithNumber(int16_t in_left, int16_t in_right)
{
    // Gives the row for the left operand as well as the column for the right one. Any type not
    // named falls to 0, so the caller must make sure that both operands are numbers.
    auto column = [](int16_t in_type) {
        return In(in_type, {SQL_FLOAT})     ? 1
               : In(in_type, {SQL_REAL})    ? 2
               : In(in_type, {SQL_DOUBLE})  ? 3
               : In(in_type, {SQL_DECIMAL}) ? 4
               : In(in_type, {SQL_NUMERIC}) ? 5
                                            : 0; // BIT or an integer
    };
    static const int16_t D = SQL_DOUBLE;
    static const int16_t F = SQL_FLOAT;
    static const int16_t X = SQL_DECIMAL;
    static const int16_t N = SQL_NUMERIC;
    // The row is the left operand. The table is symmetric but for one pair: an integer with
    // NUMERIC gives NUMERIC (row 0, column 5), while NUMERIC with an integer gives DECIMAL (row 5,
    // column 0). Swapping the indices would break just those cells.
    static const int16_t numbers[6][6] = {
        // BIT/int  FLOAT REAL DOUBLE DECIMAL NUMERIC
        {D, D, D, D, X, N}, // BIT or integer
        {D, D, D, D, F, F}, // FLOAT
        {D, D, D, D, D, D}, // REAL
        {D, D, D, D, D, D}, // DOUBLE
        {X, F, D, D, X, X}, // DECIMAL
        {X, F, D, D, X, N}, // NUMERIC
    };
    return numbers[column(in_left)][column(in_right)];
}

bool IsDateInterval(int16_t in_type)
{
    // DAY TO HOUR, DAY TO MINUTE and DAY TO SECOND are neither here nor in IsTimeInterval, as they
    // mix day and time fields; among the date-time types only a TIMESTAMP takes them.
    return In(in_type, {SQL_INTERVAL_DAY, SQL_INTERVAL_MONTH, SQL_INTERVAL_YEAR, SQL_INTERVAL_YEAR_TO_MONTH});
}

bool IsTimeInterval(int16_t in_type)
{
    return In(in_type, {SQL_INTERVAL_HOUR, SQL_INTERVAL_HOUR_TO_MINUTE, SQL_INTERVAL_HOUR_TO_SECOND,
                        SQL_INTERVAL_MINUTE, SQL_INTERVAL_MINUTE_TO_SECOND, SQL_INTERVAL_SECOND});
}

int16_t Concatenation(int16_t in_left, int16_t in_right)
{
    const bool isWide = IsWide(in_left) || IsWide(in_right);
    // Long is tested first because it wins from either side: CHAR with LONGVARCHAR is LONGVARCHAR.
    // Width is also taken from either side.
    if (IsLong(in_left) || IsLong(in_right))
    {
        return isWide ? SQL_WLONGVARCHAR : SQL_LONGVARCHAR;
    }
    // Only the left operand decides between varying and fixed. VARCHAR + WCHAR gives WVARCHAR, but
    // CHAR + VARCHAR gives CHAR.
    if (IsVarying(in_left))
    {
        return isWide ? SQL_WVARCHAR : SQL_VARCHAR;
    }
    return isWide ? SQL_WCHAR : SQL_CHAR;
}

// A date-time or an interval on the left of an interval, the same in addition
// and subtraction.
int16_t WithInterval(int16_t in_left, int16_t in_right)
{
    // A TIMESTAMP has both date and time fields, so it takes each of the 13 intervals, where DATE
    // and TIME below take only their own.
    if ((SQL_TYPE_TIMESTAMP == in_left) && IsInterval(in_right))
    {
        return SQL_TYPE_TIMESTAMP;
    }
    if ((SQL_TYPE_DATE == in_left) && IsDateInterval(in_right))
    {
        return SQL_TYPE_DATE;
    }
    if ((SQL_TYPE_TIME == in_left) && IsTimeInterval(in_right))
    {
        return SQL_TYPE_TIME;
    }
    // Everything not matched above ends here, and the test on both sides is what allows
    // IntervalWithInterval to skip its null checks. An interval on the left of a date-time is
    // refused at this point.
    return (IsInterval(in_left) && IsInterval(in_right)) ? IntervalWithInterval(in_left, in_right) : FORBIDDEN;
}

int16_t Addition(int16_t in_left, int16_t in_right)
{
    if (IsCharacter(in_left) && IsCharacter(in_right))
    {
        return Concatenation(in_left, in_right);
    }
    // Holds in this order and for VARCHAR alone: VARCHAR + DECIMAL and DECIMAL + CHAR both run
    // through to WithInterval and are refused.
    if (In(in_left, {SQL_DECIMAL, SQL_NUMERIC}) && (SQL_VARCHAR == in_right))
    {
        return SQL_DECIMAL;
    }
    // Addition of whole numbers works from both sides, so INTEGER + DATE and DATE + INTEGER are
    // both DATE. TIME is not in the list and is refused with an integer.
    for (int16_t dated : {SQL_TYPE_DATE, SQL_TYPE_TIMESTAMP})
    {
        if (((dated == in_left) && IsInteger(in_right)) || (IsInteger(in_left) && (dated == in_right)))
        {
            return dated;
        }
    }
    // TIMESTAMP is the one date-time type that may stand to the right of an interval. DAY + DATE
    // falls through and is refused, though DATE + DAY is a DATE.
    if (IsInterval(in_left) && (SQL_TYPE_TIMESTAMP == in_right))
    {
        return SQL_TYPE_TIMESTAMP;
    }
    return WithInterval(in_left, in_right);
}

int16_t Subtraction(int16_t in_left, int16_t in_right)
{
    const bool isLeftDated = In(in_left, {SQL_TYPE_DATE, SQL_TYPE_TIMESTAMP});
    // Unlike addition this has no mirrored form: INTEGER - DATE matches nothing here and comes
    // back as FORBIDDEN.
    if (isLeftDated && IsInteger(in_right))
    {
        return in_left;
    }
    // Any mix of DATE and TIMESTAMP counts, so DATE - TIMESTAMP is a DOUBLE too.
    if (isLeftDated && In(in_right, {SQL_TYPE_DATE, SQL_TYPE_TIMESTAMP}))
    {
        return SQL_DOUBLE;
    }
    // This and the next rule each describe a single cell. TIMESTAMP - VARCHAR and CHAR - TIMESTAMP
    // match neither and are refused.
    if ((SQL_TYPE_TIMESTAMP == in_left) && (SQL_CHAR == in_right))
    {
        return SQL_DOUBLE;
    }
    if ((SQL_VARCHAR == in_left) && (SQL_TYPE_TIMESTAMP == in_right))
    {
        return SQL_INTEGER;
    }
    return WithInterval(in_left, in_right);
}

// The arithmetic rules, by lookup code.
int16_t Expected(AELookupTableCode in_code, int16_t in_left, int16_t in_right)
{
    // Pairs of numbers are settled before the operator is looked at, so Addition and Subtraction
    // are called only when at least one operand is not a number.
    if (IsNumber(in_left) && IsNumber(in_right))
    {
        // The only refused cell among the numbers, and only in this order: BIT divided by DOUBLE
        // still gives DOUBLE.
        const bool isDoubleByBit = (AE_LTC_DIVIDE == in_code) && (SQL_DOUBLE == in_left) && (SQL_BIT == in_right);
        return isDoubleByBit ? FORBIDDEN : NumberWithNumber(in_left, in_right);
    }
    switch (in_code)
    {
    case AE_LTC_ADD:
        return Addition(in_left, in_right);
    case AE_LTC_SUBTRACT:
        return Subtraction(in_left, in_right);
    case AE_LTC_MULTIPLY:
        // The interval keeps its type whichever side it is on, so INTEGER * HOUR and HOUR *
        // INTEGER are both HOUR.
        return (IsNumber(in_left) && IsInterval(in_right))   ? in_right
               : (IsInterval(in_left) && IsNumber(in_right)) ? in_left
                                                             : FORBIDDEN;
    // Serves division, the one code left of the four that the test passes in. A number divided by
    // an interval is refused, in contrast to multiplication.
    default:
        return (IsInterval(in_left) && IsNumber(in_right)) ? in_left : FORBIDDEN;
    }
}

int16_t Looked(AELookupTableCode in_code, int16_t in_left, int16_t in_right)
{
    try
    {
        // Both unsigned flags are false, so the widening of a lone unsigned operand, tested
        // further down, does not shift the lookup to another cell.
        return AESqlTypesLookupTable::GetEntry(in_code, in_left, false, in_right, false);
    }
    catch (const SESqlErrorException& e)
    {
        // The key is checked so that an SQL error of another sort, such as an unknown type, is not
        // counted as a refused cell. EXPECT is needed here, as ASSERT cannot be used in a function
        // that returns a value.
        EXPECT_EQ("IncompatibleBinaryOperandTypes", e.GetMessageKeyOrText().GetAsUTF8());
        return FORBIDDEN;
    }
}

TEST(SqlTypesRulesTest, EveryArithmeticCellFollowsTheRules)
{
    size_t mismatches = 0;
    // Four codes over 36 by 36 types make 5184 cells, and both orders of each pair are visited,
    // which the one-sided rules need.
    for (AELookupTableCode code : {AE_LTC_ADD, AE_LTC_SUBTRACT, AE_LTC_DIVIDE, AE_LTC_MULTIPLY})
    {
        for (int16_t left : TYPES)
        {
            for (int16_t right : TYPES)
            {
                const int16_t expected = Expected(code, left, right);
                const int16_t looked = Looked(code, left, right);
                if (expected != looked)
                {
                    // ADD_FAILURE lets the loop go on, so one run lists each cell that disagrees.
                    ++mismatches;
                    ADD_FAILURE() << "table " << code << " (" << left << ", " << right << "): expected " << expected
                                  << ", the table has " << looked;
                }
            }
        }
    }
    EXPECT_EQ(0u, mismatches);
}

TEST(SqlTypesRulesTest, TheCellsTheRulesSingleOut)
{
    // The expected values are written as literals and do not pass through Expected, so a mistake
    // made alike in the rules above and in the table still shows here.
    EXPECT_EQ(SQL_DOUBLE, Looked(AE_LTC_ADD, SQL_INTEGER, SQL_INTEGER));
    EXPECT_EQ(SQL_CHAR, Looked(AE_LTC_ADD, SQL_CHAR, SQL_VARCHAR));
    EXPECT_EQ(SQL_VARCHAR, Looked(AE_LTC_ADD, SQL_VARCHAR, SQL_CHAR));
    EXPECT_EQ(SQL_WCHAR, Looked(AE_LTC_ADD, SQL_WCHAR, SQL_WVARCHAR));
    EXPECT_EQ(SQL_WVARCHAR, Looked(AE_LTC_ADD, SQL_WVARCHAR, SQL_CHAR));
    EXPECT_EQ(SQL_DOUBLE, Looked(AE_LTC_SUBTRACT, SQL_TYPE_TIMESTAMP, SQL_CHAR));
    EXPECT_EQ(SQL_INTEGER, Looked(AE_LTC_SUBTRACT, SQL_VARCHAR, SQL_TYPE_TIMESTAMP));
    EXPECT_EQ(FORBIDDEN, Looked(AE_LTC_DIVIDE, SQL_DOUBLE, SQL_BIT));
    EXPECT_EQ(SQL_DOUBLE, Looked(AE_LTC_DIVIDE, SQL_BIT, SQL_DOUBLE));
    EXPECT_EQ(SQL_INTERVAL_HOUR_TO_SECOND, Looked(AE_LTC_ADD, SQL_INTERVAL_SECOND, SQL_INTERVAL_MINUTE));
    EXPECT_EQ(SQL_INTERVAL_MINUTE_TO_SECOND, Looked(AE_LTC_ADD, SQL_INTERVAL_MINUTE, SQL_INTERVAL_SECOND));
    EXPECT_EQ(FORBIDDEN, Looked(AE_LTC_ADD, SQL_INTERVAL_DAY, SQL_TYPE_DATE));
    EXPECT_EQ(FORBIDDEN, Looked(AE_LTC_SUBTRACT, SQL_INTEGER, SQL_TYPE_DATE));
    EXPECT_EQ(FORBIDDEN, Looked(AE_LTC_DIVIDE, SQL_INTEGER, SQL_INTERVAL_HOUR));
    EXPECT_EQ(FORBIDDEN, Looked(AE_LTC_ADD, SQL_BIT, SQL_TYPE_DATE));
    // The ODBC 2 date-time codes share the slots of the ODBC 3 ones.
    EXPECT_EQ(AESqlTypesLookupTable::GetIndexForType(SQL_TYPE_DATE), AESqlTypesLookupTable::GetIndexForType(SQL_DATE));
    // The older code goes in and the ODBC 3 code comes out, so the result cannot be simply the
    // left operand's own code handed back.
    EXPECT_EQ(SQL_TYPE_DATE, Looked(AE_LTC_ADD, SQL_DATE, SQL_INTEGER));
    // Pins the slot itself: the equality above would still hold if both codes moved together to
    // another slot.
    EXPECT_EQ(20, AESqlTypesLookupTable::GetIndexForType(SQL_DATE));
}

TEST(SqlTypesRulesTest, OneUnsignedOperandIsLookedUpOneTypeWider)
{
    // BIGINT as DECIMAL, INTEGER as BIGINT (which still gives DOUBLE), and
    // two unsigned operands are not widened.
    EXPECT_EQ(SQL_DECIMAL, AESqlTypesLookupTable::GetEntry(AE_LTC_ADD, SQL_BIGINT, true, SQL_INTEGER, false));
    // Unwidened, two integers would give DOUBLE. With BIGINT taken as DECIMAL the lookup meets
    // DECIMAL instead, and the same holds with the unsigned operand on the other side.
    EXPECT_EQ(SQL_DECIMAL, AESqlTypesLookupTable::GetEntry(AE_LTC_ADD, SQL_INTEGER, false, SQL_BIGINT, true));
    EXPECT_EQ(SQL_DOUBLE, AESqlTypesLookupTable::GetEntry(AE_LTC_ADD, SQL_BIGINT, true, SQL_BIGINT, true));
    // A widened operand is named by its wider type.
    EXPECT_EQ((std::vector<std::string>{"IncompatibleBinaryOperandTypes", TypeName(SQL_DECIMAL),
                                        TypeName(SQL_TYPE_DATE), "binary minus"}),
              RaisedSqlError(
                  [] { AESqlTypesLookupTable::GetEntry(AE_LTC_SUBTRACT, SQL_BIGINT, true, SQL_TYPE_DATE, false); }));
}

TEST(SqlTypesRulesTest, CodesAndTypesOutsideTheTablesAreRefused)
{
    try
    {
        AESqlTypesLookupTable::GetEntry(AE_LTC_ADD, 0, false, SQL_INTEGER, false);
        // Without this line a lookup that raised nothing would let the test pass. The try block is
        // written out because the message key has to be read too.
        ADD_FAILURE() << "type 0 was looked up";
    }
    catch (const SESqlErrorException& e)
    {
        EXPECT_EQ("InvalidSqlDataType", e.GetMessageKeyOrText().GetAsUTF8());
    }
    // A code outside the enumeration raises a different exception class than an unknown type, so
    // callers that catch only SESqlErrorException do not see it.
    EXPECT_THROW(AESqlTypesLookupTable::GetEntry(static_cast<AELookupTableCode>(8), SQL_INTEGER, false, SQL_INTEGER,
                                                 false),
                 SEInvalidArgumentException);
    EXPECT_EQ(SE_OP_ADD, AESqlTypesLookupTable::LUTCodeToOperatorID(AE_LTC_ADD));
    EXPECT_EQ(SE_OP_SUBTRACT, AESqlTypesLookupTable::LUTCodeToOperatorID(AE_LTC_SUBTRACT));
    EXPECT_EQ(SE_OP_DIVIDE, AESqlTypesLookupTable::LUTCodeToOperatorID(AE_LTC_DIVIDE));
    EXPECT_EQ(SE_OP_MULTIPLY, AESqlTypesLookupTable::LUTCodeToOperatorID(AE_LTC_MULTIPLY));
    EXPECT_EQ(SE_OP_UNION, AESqlTypesLookupTable::LUTCodeToOperatorID(AE_LTC_UNION));
    EXPECT_EQ(SE_OP_INTERSECT, AESqlTypesLookupTable::LUTCodeToOperatorID(AE_LTC_INTERSECT));
    // AE_LTC_BOOLEAN is a declared lookup code but has no single operator, so it is refused just
    // like the undeclared 8.
    EXPECT_THROW(AESqlTypesLookupTable::LUTCodeToOperatorID(AE_LTC_BOOLEAN), SEInvalidArgumentException);
    EXPECT_THROW(AESqlTypesLookupTable::LUTCodeToOperatorID(static_cast<AELookupTableCode>(8)),
                 SEInvalidArgumentException);
    EXPECT_EQ("multiply", AESqlTypesLookupTable::GetStringForLUTCode(AE_LTC_MULTIPLY).GetAsUTF8());
}

} // namespace
