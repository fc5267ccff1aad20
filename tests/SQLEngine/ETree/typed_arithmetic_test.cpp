// Exact numeric results fitted to their type, date-time values moved by
// intervals and day counts, date differences and negations, and the
// concatenation of character values.
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETConcatenationFunctors.h"
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETDateTimeArithmeticInstances.h"
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETNumericArithmeticInstances.h"

#include "Support/Exceptions/ComponentId.h"
#include "Support/TypedDataWrapper/SqlVarLengthType.h"
#include "etree_testing.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace Tavro::SQLEngine;
using namespace ETreeTesting;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;
using Tavro::Support::SqlData;
using Tavro::Support::SqlTypeMetadata;
using Tavro::Support::tavro_wstring;
using Tavro::Support::TDWDate;
using Tavro::Support::TDWExactNumericType;
using Tavro::Support::TDWTime;
using Tavro::Support::TDWTimestamp;

namespace {

SharedPtr<ETValueExpr> Script(TestCell in_cell, ProbeValue** out_probe = nullptr)
{
    ProbeValue* const probe = new ProbeValue({std::move(in_cell)});
    if (out_probe)
    {
        *out_probe = probe;
    }
    return SharedPtr<ETValueExpr>(probe);
}

// One operand: its SQL type, its cell, and for intervals and exact numerics
// the precision of its type (-1 keeps the type's default).
struct Operand
{
    int16_t m_sqlType;
    TestCell m_cell;
    int16_t m_precision = -1;
};

AutoPtr<SqlTypeMetadata> TypeOf(const Operand& in_operand)
{
    AutoPtr<SqlTypeMetadata> type = MetadataOf(in_operand.m_sqlType);
    if (in_operand.m_precision >= 0)
    {
        type->SetPrecision(in_operand.m_precision);
    }
    return type;
}

// The value of a result holder as text: dates and timestamps with the
// fraction's significant digits only, doubles as written by %g, exact
// numerics at their scale.
std::string WithoutTrailingZeros(std::string in_text)
{
    if (std::string::npos != in_text.find('.'))
    {
        in_text.erase(in_text.find_last_not_of('0') + 1);
        if ('.' == in_text.back())
        {
            in_text.pop_back();
        }
    }
    return in_text;
}

std::string TextOf(SqlData& in_result)
{
    if (in_result.IsNull())
    {
        return "NULL";
    }
    const void* const buffer = in_result.GetBuffer();
    switch (in_result.GetMetadata()->GetSqlType())
    {
    case SQL_TYPE_DATE:
        return static_cast<const TDWDate*>(buffer)->ToString();
    case SQL_TYPE_TIME:
        return WithoutTrailingZeros(static_cast<const TDWTime*>(buffer)->ToString(9, false));
    case SQL_TYPE_TIMESTAMP:
        return WithoutTrailingZeros(static_cast<const TDWTimestamp*>(buffer)->ToString(9, false));
    case SQL_DOUBLE:
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", *static_cast<const double*>(buffer));
        return text;
    }
    default:
        return static_cast<const TDWExactNumericType*>(buffer)->ToString(true);
    }
}

// The result of left <op> right through a node over F into a holder of the
// result type, or the raised error as "component|key|parameters".
template <class F>
std::string Evaluate(SEArithmeticExprType in_operator, const Operand& in_left, const Operand& in_right,
                     SqlTypeMetadata& in_resultType, size_t* out_retrievals = nullptr)
{
    AutoPtr<SqlTypeMetadata> leftType = TypeOf(in_left);
    AutoPtr<SqlTypeMetadata> rightType = TypeOf(in_right);
    ProbeValue* left = nullptr;
    ProbeValue* right = nullptr;
    ETBinaryArithmeticExprT<F> node(in_operator, leftType.Get(), Script(in_left.m_cell, &left), rightType.Get(),
                                    Script(in_right.m_cell, &right));
    ETDataRequest result(&in_resultType, true);
    bool more = true;
    const std::string error = FerrowTest::RaisedErrorText([&] { more = node.RetrieveData(result); });
    if (out_retrievals)
    {
        out_retrievals[0] = left->m_retrieveCalls;
        out_retrievals[1] = right->m_retrieveCalls;
    }
    if (!error.empty())
    {
        return error;
    }
    EXPECT_FALSE(more);
    return TextOf(*result.GetSqlData());
}

template <class F>
std::string Evaluate(SEArithmeticExprType in_operator, const Operand& in_left, const Operand& in_right,
                     int16_t in_resultType)
{
    AutoPtr<SqlTypeMetadata> resultType = MetadataOf(in_resultType);
    return Evaluate<F>(in_operator, in_left, in_right, *resultType);
}

// ---- Exact numerics -------------------------------------------------------------

using Exact = TDWExactNumericType;

Operand Numeric(const char* in_text)
{
    return Operand{SQL_NUMERIC, in_text ? TestCell::Of(Exact(tavro_wstring(in_text), true)) : TestCell::Null(), 38};
}

std::string EvaluateExact(char in_operator, const char* in_left, const char* in_right, int16_t in_resultType,
                          int16_t in_precision, int16_t in_scale)
{
    AutoPtr<SqlTypeMetadata> resultType = MetadataOf(in_resultType);
    resultType->SetPrecision(in_precision);
    resultType->SetScale(in_scale);
    const Operand left = Numeric(in_left);
    const Operand right = Numeric(in_right);
    switch (in_operator)
    {
    case '+':
        return Evaluate<ETAddFunctorT<Exact, Exact, Exact>>(SE_ARITH_ADDITION, left, right, *resultType);
    case '-':
        return Evaluate<ETSubtractFunctorT<Exact, Exact, Exact>>(SE_ARITH_SUBTRACTION, left, right, *resultType);
    case '*':
        return Evaluate<ETMultiplyFunctorT<Exact, Exact, Exact>>(SE_ARITH_MULTIPLICATION, left, right, *resultType);
    default:
        return Evaluate<ETDivideFunctorT<Exact, Exact, Exact>>(SE_ARITH_DIVISION, left, right, *resultType);
    }
}

TEST(ExactNumericArithmeticTest, ResultsAreRoundedOrTruncatedToTheResultType)
{
    struct Case
    {
        char m_operator;
        const char* m_left;
        const char* m_right;
        int16_t m_scale;
        const char* m_numeric; // NUMERIC(p, scale), p 5 unless the scale needs more
        const char* m_decimal; // DECIMAL(p, scale)
    };
    const std::string overflow526 = "4|ArithmeticOverflowError|5|2|6";
    const Case cases[] = {
        {'+', "123.450", "0.005", 2, "123.46", "123.46"},
        {'+', "999.990", "0.005", 2, overflow526.c_str(), "1000.00"},
        {'+', "999.993", "0.001", 2, "999.99", "999.99"},
        {'+', "999.994", "0.002", 2, overflow526.c_str(), "1000.00"},
        {'+', "0.125", "0", 2, "0.13", "0.13"},
        {'-', "-0.125", "0", 2, "-0.13", "-0.13"},
        {'+', "0.12499", "0", 2, "0.12", "0.12"},
        {'/', "1", "3", 4, "0.3333", "0.3333"},
        {'/', "-2", "3", 2, "-0.66", "-0.66"},
        {'/', "2", "3", 0, "0", "0"},
        {'/', "10", "3", 2, "3.33", "3.33"},
        {'/', "-10", "3", 2, "-3.33", "-3.33"},
        {'/', "5", "0.00", 2, "4|DivisionByZero", "4|DivisionByZero"},
        {'/', nullptr, "0.00", 2, "NULL", "NULL"},
        {'/', "5", nullptr, 2, "NULL", "NULL"},
        {'/', "0", "7", 2, "0.00", "0.00"},
        {'*', "1.5", "1.5", 1, "2.3", "2.3"},
        {'*', "1.5", "1.5", 3, "2.250", "2.250"},
        {'+', "2", "3", 2, "5.00", "5.00"},
        {'-', "1.005", "2", 2, "-1.00", "-1.00"},
    };
    for (const Case& c : cases)
    {
        const std::string what = std::string(c.m_left ? c.m_left : "NULL") + " " + c.m_operator + " " +
                                 (c.m_right ? c.m_right : "NULL") + " at scale " + std::to_string(c.m_scale);
        const int16_t precision = std::max<int16_t>(5, c.m_scale);
        EXPECT_EQ(c.m_numeric, EvaluateExact(c.m_operator, c.m_left, c.m_right, SQL_NUMERIC, precision, c.m_scale))
            << what;
        EXPECT_EQ(c.m_decimal, EvaluateExact(c.m_operator, c.m_left, c.m_right, SQL_DECIMAL, precision, c.m_scale))
            << what;
    }
}

TEST(ExactNumericArithmeticTest, ValueThatCannotTakeTheScalePassesTheValueClassError)
{
    // 130 digits cannot gain ten fraction digits within 134.
    const std::string error = EvaluateExact('+', "1e129", "1", SQL_DECIMAL, 38, 10);
    EXPECT_NE(std::string::npos, error.find("|Round")) << error;
    EXPECT_EQ(std::string::npos, error.find("ArithmeticOverflowError")) << error;
    EXPECT_NE(std::string::npos, EvaluateExact('/', "1e129", "1", SQL_DECIMAL, 38, 10).find("|Truncate"));
}

// ---- Date-time ---------------------------------------------------------------------

Operand Date(const char* in_text)
{
    return Operand{SQL_TYPE_DATE, TestCell::Of(TDWDate(tavro_wstring(in_text), true))};
}
Operand Timestamp(const char* in_text)
{
    return Operand{SQL_TYPE_TIMESTAMP, TestCell::Of(TDWTimestamp(tavro_wstring(in_text), true))};
}
Operand Time(const char* in_text)
{
    return Operand{SQL_TYPE_TIME, TestCell::Of(TDWTime(tavro_wstring(in_text), true))};
}
template <class T>
Operand Integer(int16_t in_sqlType, T in_value)
{
    return Operand{in_sqlType, TestCell::Of(in_value)};
}
template <class I>
Operand Interval(int16_t in_sqlType, const I& in_value, int16_t in_fractionPrecision = 9)
{
    return Operand{in_sqlType, TestCell::Of(in_value), in_fractionPrecision};
}
Operand Single(int16_t in_sqlType, uint32_t in_value, bool in_isNegative = false)
{
    return Interval(in_sqlType, Tavro::Support::TDWSingleFieldInterval(in_value, in_isNegative));
}
Operand Seconds(uint32_t in_seconds, uint32_t in_fraction, bool in_isNegative, int16_t in_precision)
{
    return Interval(SQL_INTERVAL_SECOND, Tavro::Support::TDWSecondInterval(in_seconds, in_fraction, in_isNegative),
                    in_precision);
}

struct DateTimeCase
{
    std::string m_what;
    std::function<std::string()> m_evaluate;
    std::string m_expected;
};

template <class F>
std::function<std::string()> Binary(SEArithmeticExprType in_operator, Operand in_left, Operand in_right,
                                    int16_t in_resultType)
{
    return [=] { return Evaluate<F>(in_operator, in_left, in_right, in_resultType); };
}
template <class F>
std::function<std::string()> Add(Operand in_left, Operand in_right, int16_t in_resultType)
{
    return Binary<F>(SE_ARITH_ADDITION, std::move(in_left), std::move(in_right), in_resultType);
}
template <class F>
std::function<std::string()> Subtract(Operand in_left, Operand in_right, int16_t in_resultType)
{
    return Binary<F>(SE_ARITH_SUBTRACTION, std::move(in_left), std::move(in_right), in_resultType);
}

template <class T>
std::function<std::string()> Negate(Operand in_operand)
{
    return [=] {
        AutoPtr<SqlTypeMetadata> type = TypeOf(in_operand);
        ETUnaryArithmeticExprT<ETNegateFunctorT<T>> node(type.Get(), Script(in_operand.m_cell));
        ETDataRequest result(type.Get(), true);
        const std::string error = FerrowTest::RaisedErrorText([&] { node.RetrieveData(result); });
        return error.empty() ? TextOf(*result.GetSqlData()) : error;
    };
}

// The key of an error of the value classes, with its parameters.
std::string Support(const std::string& in_keyAndParameters)
{
    return std::to_string(Tavro::Support::SUPPORT_ERROR) + "|" + in_keyAndParameters;
}

TEST(DateTimeArithmeticTest, MovesByIntervalsDayCountsAndTakesDifferences)
{
    constexpr int16_t TS = SQL_TYPE_TIMESTAMP;
    constexpr int16_t DATE = SQL_TYPE_DATE;
    constexpr int16_t TIME = SQL_TYPE_TIME;
    using Tavro::Support::TDWDaySecondInterval;
    using Tavro::Support::TDWHourMinuteInterval;
    using Tavro::Support::TDWYearMonthInterval;
    const std::vector<DateTimeCase> cases = {
        {"month end, leap year",
         Add<ETIntervalFunctorAddTimestampAndIntervalMonth>(Timestamp("2000-01-31 10:00:00"),
                                                            Single(SQL_INTERVAL_MONTH, 1), TS),
         "2000-02-29 10:00:00"},
        {"month end",
         Add<ETIntervalFunctorAddDateAndIntervalMonth>(Date("2001-01-31"), Single(SQL_INTERVAL_MONTH, 1), DATE),
         "2001-02-28"},
        {"month end backwards",
         Subtract<ETIntervalFunctorSubtractDateAndIntervalMonth>(Date("2000-03-31"), Single(SQL_INTERVAL_MONTH, 1),
                                                                 DATE),
         "2000-02-29"},
        {"leap day plus a year",
         Add<ETIntervalFunctorAddDateAndIntervalYear>(Date("2000-02-29"), Single(SQL_INTERVAL_YEAR, 1), DATE),
         "2001-02-28"},
        {"leap day plus a year on a timestamp",
         Add<ETIntervalFunctorAddTimestampAndIntervalYear>(Timestamp("2000-02-29 01:02:03"),
                                                           Single(SQL_INTERVAL_YEAR, 1), TS),
         "2001-02-28 01:02:03"},
        {"leap day minus '1-1'",
         Subtract<ETIntervalFunctorSubtractDateAndIntervalYearToMonth>(
             Date("2000-02-29"), Interval(SQL_INTERVAL_YEAR_TO_MONTH, TDWYearMonthInterval(1, 1, false)), DATE),
         "1999-01-29"},
        {"half a second into the new year",
         Add<ETIntervalFunctorAddTimestampAndIntervalSecond>(Timestamp("1999-12-31 23:59:59.5"),
                                                             Seconds(0, 5, false, 1), TS),
         "2000-01-01 00:00:00"},
        {"minus half a second",
         Subtract<ETIntervalFunctorSubtractTimestampAndIntervalSecond>(Timestamp("2000-01-01 00:00:00"),
                                                                       Seconds(0, 5, false, 1), TS),
         "1999-12-31 23:59:59.5"},
        {"plus minus half a second",
         Add<ETIntervalFunctorAddTimestampAndIntervalSecond>(Timestamp("2000-01-01 00:00:00"), Seconds(0, 5, true, 1),
                                                             TS),
         "1999-12-31 23:59:59.5"},
        {"minus minus half a second",
         Subtract<ETIntervalFunctorSubtractTimestampAndIntervalSecond>(Timestamp("2000-01-01 00:00:00"),
                                                                       Seconds(0, 5, true, 1), TS),
         "2000-01-01 00:00:00.5"},
        {"plus '-1 02:03:04.5' DAY TO SECOND",
         Add<ETIntervalFunctorAddTimestampAndIntervalDayToSecond>(
             Timestamp("2000-01-01 00:00:00"),
             Interval(SQL_INTERVAL_DAY_TO_SECOND, TDWDaySecondInterval(tavro_wstring("-1 02:03:04.5"), 9, 1, true), 1),
             TS),
         "1999-12-30 21:56:55.5"},
        {"time past midnight",
         Add<ETIntervalFunctorAddTimeAndIntervalHour>(Time("23:30:00"), Single(SQL_INTERVAL_HOUR, 1), TIME),
         "00:30:00"},
        {"time back past midnight",
         Subtract<ETIntervalFunctorSubtractTimeAndIntervalHourToMinute>(
             Time("00:10:00"), Interval(SQL_INTERVAL_HOUR_TO_MINUTE, TDWHourMinuteInterval(1, 20, false)), TIME),
         "22:50:00"},
        {"timestamp plus a day interval",
         Add<ETIntervalFunctorAddTimestampAndIntervalDay>(Timestamp("2000-02-28 12:00:00"), Single(SQL_INTERVAL_DAY, 1),
                                                          TS),
         "2000-02-29 12:00:00"},
        {"timestamp plus INTEGER 1",
         Add<ETAddFunctorT<TDWTimestamp, TDWTimestamp, int>>(Timestamp("2001-01-01 12:34:56"), Integer(SQL_INTEGER, 1),
                                                             TS),
         "2001-01-02 12:34:56"},
        {"timestamp minus TINYINT -1",
         Subtract<ETSubtractFunctorT<TDWTimestamp, TDWTimestamp, signed char>>(
             Timestamp("2001-01-01 12:34:56"), Integer(SQL_TINYINT, static_cast<signed char>(-1)), TS),
         "2001-01-02 12:34:56"},
        {"difference across midnight",
         Subtract<ETSubtractFunctorT<double, TDWTimestamp, TDWTimestamp>>(Timestamp("2001-01-02 00:00:00"),
                                                                          Timestamp("2001-01-01 23:59:59"), SQL_DOUBLE),
         "1"},
        {"timestamp minus the date of its day",
         Subtract<ETSubtractFunctorT<double, TDWTimestamp, TDWTimestamp>>(Timestamp("2001-01-01 23:59:59"),
                                                                          Date("2001-01-01"), SQL_DOUBLE),
         "0"},
        {"date minus a timestamp",
         Subtract<ETSubtractFunctorT<double, TDWDate, TDWDate>>(Date("2001-01-03"), Timestamp("2001-01-01 23:59:59"),
                                                                SQL_DOUBLE),
         "2"},
        {"difference over a leap day",
         Subtract<ETSubtractFunctorT<double, TDWDate, TDWDate>>(Date("2000-03-01"), Date("2000-02-28"), SQL_DOUBLE),
         "2"},
        {"difference in 1900",
         Subtract<ETSubtractFunctorT<double, TDWDate, TDWDate>>(Date("1900-03-01"), Date("1900-02-28"), SQL_DOUBLE),
         "1"},
        {"the year before 1",
         Subtract<ETSubtractFunctorT<TDWDate, TDWDate, int>>(Date("0001-01-01"), Integer(SQL_INTEGER, 1), DATE),
         "-0001-12-31"},
        {"past the last day",
         Add<ETIntervalFunctorAddDateAndIntervalDay>(Date("9999-12-31"), Single(SQL_INTERVAL_DAY, 1), DATE),
         Support("InvalidDateValue|10000-01-01")},
        {"past the last second",
         Add<ETIntervalFunctorAddTimestampAndIntervalSecond>(Timestamp("9999-12-31 23:59:59"), Seconds(1, 0, false, 6),
                                                             TS),
         Support("InvalidDateValue|10000-01-01")},
        {"past the last year",
         Add<ETIntervalFunctorAddDateAndIntervalYear>(Date("9999-06-01"), Single(SQL_INTERVAL_YEAR, 1), DATE),
         Support("DatetimeFieldOverflow")},
        {"400,000,000 years",
         Add<ETIntervalFunctorAddTimestampAndIntervalYear>(Timestamp("2000-01-01 00:00:00"),
                                                           Single(SQL_INTERVAL_YEAR, 400000000), TS),
         Support("DatetimeFieldOverflow")},
        {"a BIGINT count near its largest value",
         Add<ETAddFunctorT<TDWDate, TDWDate, long long>>(
             Date("2000-01-01"), Integer(SQL_BIGINT, std::numeric_limits<long long>::max() - 1), DATE),
         Support("InvalidDateValue|10000-01-01")},
        // The smallest BIGINT subtracted moves forward: it is never negated.
        {"minus the smallest BIGINT",
         Subtract<ETSubtractFunctorT<TDWDate, TDWDate, long long>>(
             Date("2000-01-01"), Integer(SQL_BIGINT, std::numeric_limits<long long>::min()), DATE),
         Support("InvalidDateValue|10000-01-01")},
        {"a timestamp minus the smallest BIGINT",
         Subtract<ETSubtractFunctorT<TDWTimestamp, TDWTimestamp, long long>>(
             Timestamp("2000-01-01 00:00:00"), Integer(SQL_BIGINT, std::numeric_limits<long long>::min()), TS),
         Support("InvalidDateValue|10000-01-01")},
        {"a date minus the largest BIGINT",
         Subtract<ETSubtractFunctorT<TDWDate, TDWDate, long long>>(
             Date("2000-01-01"), Integer(SQL_BIGINT, std::numeric_limits<long long>::max()), DATE),
         Support("InvalidDateValue|-10000-12-31")},
        {"negated leap day", Negate<TDWDate>(Date("2000-02-29")), Support("InvalidDateValue|-2000-02-29")},
        {"negated date", Negate<TDWDate>(Date("2000-01-15")), "-2000-01-15"},
        {"negated timestamp", Negate<TDWTimestamp>(Timestamp("1900-01-01 00:00:00")), "-1900-01-01 00:00:00"},
    };
    for (const DateTimeCase& c : cases)
    {
        EXPECT_EQ(c.m_expected, c.m_evaluate()) << c.m_what;
    }
}

TEST(DateTimeArithmeticTest, IntervalFractionCountsInUnitsOfItsPrecision)
{
    struct Case
    {
        uint32_t m_fraction;
        int16_t m_precision;
        std::string m_expected;
    };
    const Case cases[] = {
        {5, 1, "2000-01-01 00:00:00.5"},
        {500000, 6, "2000-01-01 00:00:00.5"},
        {123456789, 9, "2000-01-01 00:00:00.123456789"},
        {1, 0, Support("FractionalPrecisionExceeded|1000000000")},
        {10, 1, Support("FractionalPrecisionExceeded|1000000000")},
        {1000000000, 9, Support("FractionalPrecisionExceeded|1000000000")},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.m_expected, (Evaluate<ETIntervalFunctorAddTimestampAndIntervalSecond>(
                                    SE_ARITH_ADDITION, Timestamp("2000-01-01 00:00:00"),
                                    Seconds(0, c.m_fraction, false, c.m_precision), SQL_TYPE_TIMESTAMP)))
            << c.m_fraction << " at precision " << c.m_precision;
    }
    // The time of day takes the same unit.
    EXPECT_EQ("23:59:59.75",
              (Evaluate<ETIntervalFunctorSubtractTimeAndIntervalMinuteToSecond>(
                  SE_ARITH_SUBTRACTION, Time("00:00:00"),
                  Interval(SQL_INTERVAL_MINUTE_TO_SECOND, Tavro::Support::TDWMinuteSecondInterval(0, 0, 25, false), 2),
                  SQL_TYPE_TIME)));
}

TEST(DateTimeArithmeticTest, NullOnEitherSideGivesNullAfterBothOperandsAreRetrieved)
{
    AutoPtr<SqlTypeMetadata> resultType = MetadataOf(SQL_TYPE_DATE);
    const Operand nullDate{SQL_TYPE_DATE, TestCell::Null()};
    const Operand nullDays{SQL_INTERVAL_DAY, TestCell::Null()};
    for (const bool leftIsNull : {true, false})
    {
        size_t retrievals[2] = {0, 0};
        EXPECT_EQ("NULL", Evaluate<ETIntervalFunctorAddDateAndIntervalDay>(
                              SE_ARITH_ADDITION, leftIsNull ? nullDate : Date("2000-01-01"),
                              leftIsNull ? Single(SQL_INTERVAL_DAY, 1) : nullDays, *resultType, retrievals));
        EXPECT_EQ(1U, retrievals[0]);
        EXPECT_EQ(1U, retrievals[1]);
    }
    EXPECT_EQ("NULL", (Evaluate<ETSubtractFunctorT<double, TDWTimestamp, TDWTimestamp>>(
                          SE_ARITH_SUBTRACTION, Timestamp("2000-01-01 00:00:00"),
                          Operand{SQL_TYPE_TIMESTAMP, TestCell::Null()}, SQL_DOUBLE)));
    EXPECT_EQ("NULL", Negate<TDWDate>(nullDate)());
}

// ---- Concatenation -------------------------------------------------------------------

std::string Bytes(const char* in_bytes, size_t in_length)
{
    return std::string(in_bytes, in_length);
}

// left + right as bytes, "NULL", or the raised error.
template <class F>
std::string Concatenate(int16_t in_sqlType, const TestCell& in_left, const TestCell& in_right,
                        SqlTypeMetadata* in_resultType = nullptr)
{
    AutoPtr<SqlTypeMetadata> type = MetadataOf(in_sqlType);
    if (type->IsWideCharacterType())
    {
        type->SetEncoding(Tavro::Support::ENC_UTF_16LE);
    }
    ETBinaryArithmeticExprT<F> node(SE_ARITH_ADDITION, type.Get(), Script(in_left), type.Get(), Script(in_right));
    ETDataRequest result(in_resultType ? in_resultType : type.Get(), true);
    bool more = true;
    const std::string error = FerrowTest::RaisedKey([&] { more = node.RetrieveData(result); });
    if (!error.empty())
    {
        return error;
    }
    EXPECT_FALSE(more);
    SqlData* const data = result.GetSqlData();
    return data->IsNull() ? "NULL" : Bytes(static_cast<const char*>(data->GetBuffer()), data->GetLength());
}

TestCell Raw(const char* in_bytes, size_t in_length)
{
    return TestCell::Text(Bytes(in_bytes, in_length));
}

TEST(ConcatenationTest, JoinsNarrowValuesDroppingOnlyTheLeftTerminatingZero)
{
    struct Case
    {
        TestCell m_left;
        TestCell m_right;
        std::string m_expected;
    };
    const Case cases[] = {
        {TestCell::Text("ab"), TestCell::Text("cd"), "abcd"},
        {TestCell::Text(""), TestCell::Text("x"), "x"},
        {TestCell::Text("x"), TestCell::Text(""), "x"},
        {TestCell::Null(), TestCell::Text("x"), "NULL"},
        {TestCell::Text("x"), TestCell::Null(), "NULL"},
        {Raw("ab\0", 3), TestCell::Text("cd"), "abcd"},
        {TestCell::Text("ab"), Raw("cd\0", 3), Bytes("abcd\0", 5)},
        {Raw("\0", 1), TestCell::Text("x"), "x"},
        {Raw("a\0b", 3), TestCell::Text("c"), Bytes("a\0bc", 4)},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.m_expected, Concatenate<ETAddCharFunctor>(SQL_VARCHAR, c.m_left, c.m_right));
    }
}

TEST(ConcatenationTest, DropsAWideLeftCodeUnitOnlyWhenAllItsBytesAreZero)
{
    EXPECT_EQ(Bytes("a\0b\0", 4), Concatenate<ETAddWCharFunctor>(SQL_WVARCHAR, Raw("a\0\0\0", 4), Raw("b\0", 2)));
    EXPECT_EQ(Bytes("a\0A\0b\0", 6), Concatenate<ETAddWCharFunctor>(SQL_WVARCHAR, Raw("a\0A\0", 4), Raw("b\0", 2)));
    EXPECT_EQ(Bytes("\0A\0\0", 4), Concatenate<ETAddWCharFunctor>(SQL_WVARCHAR, Raw("\0A", 2), Raw("\0\0", 2)));
    EXPECT_EQ("NULL", Concatenate<ETAddWCharFunctor>(SQL_WVARCHAR, TestCell::Null(), Raw("b\0", 2)));
}

TEST(ConcatenationTest, ResultIsNotCutToTheDeclaredSizeAndAnAttachedResultRefusesFirst)
{
    AutoPtr<SqlTypeMetadata> shortColumn = MetadataOf(SQL_VARCHAR);
    shortColumn->SetLengthOrIntervalPrecision(100);
    const std::string left(200, 'l');
    const std::string right(200, 'r');
    EXPECT_EQ(left + right, Concatenate<ETAddCharFunctor>(SQL_VARCHAR, TestCell::Text(left), TestCell::Text(right),
                                                          shortColumn.Get()));

    AutoPtr<SqlTypeMetadata> attached = MetadataOf(SQL_VARCHAR);
    attached->SetBufferOwnership(Tavro::Support::TDW_BUFFER_ATTACHED);
    AutoPtr<SqlTypeMetadata> type = MetadataOf(SQL_VARCHAR);
    ETBinaryArithmeticExprT<ETAddCharFunctor> node(SE_ARITH_ADDITION, type.Get(), Script(TestCell::Text("ab")),
                                                   type.Get(), Script(TestCell::Text("cd")));
    Tavro::Support::SqlVarLengthAttachedType holder(attached.Get());
    char buffer[] = "zzzz";
    holder.AttachBuffer(reinterpret_cast<unsigned char*>(buffer), 4);
    ETDataRequest result(&holder, 0, ETDataRequest::RETRIEVE_ALL_DATA);
    EXPECT_EQ("InvalidOperation", FerrowTest::RaisedKey([&] { node.RetrieveData(result); }));
    EXPECT_STREQ("zzzz", buffer);
}

} // namespace
