// The test server's functions that SQLite lacks, with the server's meaning:
// one table of expressions against the values they must give. LEFT and
// RIGHT are SQLite keywords, so a call names them quoted.
#include "SessionTimeZone.h"
#include "SparkCasts.h"
#include "SparkDecimal.h"
#include "SparkFunctions.h"
#include "SparkTime.h"
#include "SqlEngine.h"
#include "StatementShim.h"
#include "TextAffinity.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

using FerrowTestServer::Cell;
using FerrowTestServer::SqliteConnection;

// The value as text, "NULL" for none, so that one table holds every kind;
// a timestamp as a client reads it under UTC, not as SQLite keeps it.
std::string Shown(const Cell& cell)
{
    switch (cell.kind)
    {
    case Cell::Kind::Null:
        return "NULL";
    case Cell::Kind::Integer:
        return std::to_string(cell.integer);
    case Cell::Kind::Real: {
        char text[64];
        std::snprintf(text, sizeof(text), "%.8g", cell.real);
        return text;
    }
    default:
        return "'" + FerrowTestServer::ShownText(cell.bytes, nullptr) + "'";
    }
}

class SparkFunctionsTest : public ::testing::Test
{
protected:
    SparkFunctionsTest() : m_connection("file:spark_functions?mode=memory")
    {
        FerrowTestServer::RegisterSparkFunctions(m_connection.Handle());
        // A DATE column's triggers cast what is written into it.
        FerrowTestServer::RegisterSparkCasts(m_connection.Handle());
    }

    std::string Value(const std::string& in_expression)
    {
        try
        {
            return Shown(m_connection.Run("SELECT " + in_expression).rows.at(0).at(0));
        }
        catch (const FerrowTestServer::SqlError& error)
        {
            return std::string("error: ") + error.what();
        }
    }

    SqliteConnection m_connection;
};

TEST_F(SparkFunctionsTest, FunctionsGiveTheServersValues)
{
    const std::pair<const char*, const char*> rows[] = {
        {"UCASE('aBc')", "'ABC'"},
        {"lcase('aBc')", "'abc'"},
        {"CONCAT('a', 'b', 1)", "'ab1'"},
        {"CONCAT('a', NULL)", "NULL"},
        {"PMOD(7, 3)", "1"},
        {"PMOD(-7, 3)", "2"},
        {"PMOD(7, -3)", "-2"},
        {"PMOD(7, 0)", "NULL"},
        {"PMOD(-9223372036854775807 - 1, -1)", "0"},
        {"PMOD(-7.5, 2)", "0.5"},
        {"LOCATE('b', 'abcb')", "2"},
        {"LOCATE('b', 'abcb', 3)", "4"},
        {"LOCATE('x', 'abc')", "0"},
        {"LOCATE('b', 'abc', 0)", "0"},
        {"LOCATE('c', 'äbc')", "3"},
        {"LOCATE('c', 'äbäc', 3)", "4"},
        {"LOCATE('', 'äb', 3)", "3"},
        {"LOCATE('', 'äb', 4)", "0"},
        {"`LEFT`('abc', 2)", "'ab'"},
        {"`LEFT`('abc', 5)", "'abc'"},
        {"`LEFT`('abc', -1)", "''"},
        {"`RIGHT`('abc', 2)", "'bc'"},
        {"`RIGHT`('abc', 5)", "'abc'"},
        {"`RIGHT`('äbc', 3)", "'äbc'"},
        {"`RIGHT`('äöü', 2)", "'öü'"},
        {"`LEFT`('äöü', 2)", "'äö'"},
        {"SPACE(3)", "'   '"},
        {"REPEAT('ab', 3)", "'ababab'"},
        {"REPEAT('ab', 0)", "''"},
        {"ASCII('A')", "65"},
        {"ASCII('')", "0"},
        {"ASCII('é')", "233"},
        {"YEAR('2024-02-29 13:45:30.5')", "2024"},
        {"MONTH('2024-02-29')", "2"},
        {"DAYOFMONTH('2024-02-29')", "29"},
        {"HOUR('2024-02-29 13:45:30.5')", "13"},
        {"MINUTE('2024-02-29 13:45:30.5')", "45"},
        {"SECOND('2024-02-29 13:45:30.5')", "30"},
        {"HOUR('2024-02-29')", "0"},
        {"QUARTER('2024-11-01')", "4"},
        {"DAYOFWEEK('2024-02-25')", "1"},
        {"DAYOFWEEK('2024-03-02')", "7"},
        {"DAYOFYEAR('2024-12-31')", "366"},
        {"WEEK('2021-01-03')", "53"},
        {"WEEK('2021-01-04')", "1"},
        {"WEEK('2024-12-30')", "1"},
        {"YEAR('2023-02-29')", "NULL"},
        {"YEAR('noon')", "NULL"},
        {"months_between('2024-03-31', '2024-02-29')", "1"},
        {"months_between('2024-03-15', '2024-02-15')", "1"},
        {"months_between('1997-02-28 10:30:00', '1996-10-30')", "3.9495968"},
        {"DATEDIFF('2024-03-01', '2024-02-28 23:59:59')", "2"},
        {"DATEDIFF('2024-01-01', '2024-01-10')", "-9"},
        {"GREATEST(1, NULL, 3, 2)", "3"},
        {"GREATEST(1.5, 2)", "2"},
        {"GREATEST('b', 'abc')", "'b'"},
        {"GREATEST(NULL, NULL)", "NULL"},
        {"LEAST(3, NULL, 1, 2)", "1"},
        {"LEAST(2.5, 3)", "2.5"},
        {"LEAST('b', 'abc')", "'abc'"},
        {"LEAST(NULL, NULL)", "NULL"},
        {"HEX(65)", "'41'"},
        {"HEX(-1)", "'FFFFFFFFFFFFFFFF'"},
        {"HEX(0)", "'0'"},
        {"HEX('Az')", "'417A'"},
        {"HEX(NULL)", "NULL"},
        {"CAST(UNHEX('417a') AS TEXT)", "'Az'"},
        {"CAST(UNHEX('A') AS BLOB) = X'0A'", "1"},
        {"UNHEX('4G')", "NULL"},
        {"UNHEX(NULL)", "NULL"},
        {"LOG(EXP(2))", "2"},
        {"LOG(0)", "NULL"},
        {"LOG(10, 100)", "2"},
        // LIKE tells case apart and reads a backslash as its escape.
        {"'Ann' LIKE 'A_n'", "1"},
        {"'Ann' LIKE 'a%'", "0"},
        {"'a%b' LIKE 'a\\%b'", "1"},
        {"'axb' LIKE 'a\\%b'", "0"},
        {"'a\\b' LIKE 'a\\\\b'", "1"},
        {"'a\\b' LIKE 'a\\b'", "error: the escape character may only precede '_', '%' or itself"},
        {"'ab' LIKE 'ab\\'", "error: the escape character may only precede '_', '%' or itself"},
        {"'a\\b' LIKE 'a\\b' ESCAPE '!'", "1"},
        {"'a_b' LIKE 'a!_b' ESCAPE '!'", "1"},
        {"'a_b' LIKE 'a!_b' ESCAPE '!!'", "error: the escape character must be one character"},
        {"'äöü' LIKE '_ö_'", "1"},
        {"'' LIKE '%%'", "1"},
        {"'abc' LIKE '%b%c%'", "1"},
        // A % gives back what it took when the rest fails further on.
        {"'abab' LIKE '%ab'", "1"},
        {"'aabcabxd' LIKE 'a%b_d'", "1"},
        {"'abcbd' LIKE '%b_'", "1"},
        {"'abc' LIKE 'a%b'", "0"},
        {"'abc' LIKE 'ab_c'", "0"},
        {"'ab' LIKE 'a%%%b%'", "1"},
        {"'a' LIKE 'a%_'", "0"},
        {"'aäb' LIKE 'a_b'", "1"},
        {"'aäb' LIKE '%ä%'", "1"},
        {"'äx' LIKE 'ä\\x'", "error: the escape character may only precede '_', '%' or itself"},
        {"'a%b' LIKE 'aä%b' ESCAPE 'ä'", "1"},
        {"'aäb' LIKE 'aää_' ESCAPE 'ä'", "1"},
        {"'aä' LIKE 'aää_' ESCAPE 'ä'", "0"},
        {"'a%' LIKE 'a%%' ESCAPE '%'", "1"},
        {"'ab' LIKE 'a%%' ESCAPE '%'", "0"},
        {"NULL LIKE 'a'", "NULL"},
        {"'a' NOT LIKE 'b'", "1"},
        // CHAR's emulation: the code's byte back as text.
        {"CAST(UNHEX(HEX(CAST(65 AS INT))) AS TEXT)", "'A'"},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.second, Value(row.first)) << row.first;
    }
}

// The functions behind the date arithmetic, EXTRACT and interval literals
// the statement shim writes, and the numeric and text functions whose
// meaning differs from SQLite's own.
TEST_F(SparkFunctionsTest, DateIntervalAndNumericFunctionsGiveTheServersValues)
{
    const std::pair<const char*, const char*> rows[] = {
        {"make_interval(1, 2)", "'1 years 2 months'"},
        {"make_interval(0, 14)", "'1 years 2 months'"},
        {"make_interval(0, 0, 1, 2, 3, 4, 5.5)", "'9 days 3 hours 4 minutes 5.5 seconds'"},
        {"make_interval()", "'0 seconds'"},
        {"make_interval(0, 0, 0, 0, 0, 0, 0.000000001 * 5)", "'0 seconds'"},
        {"make_interval(0, 0, 0, 0, 0, 0, -1.5)", "'-1.5 seconds'"},
        {"make_interval(0, NULL)", "NULL"},
        {"make_interval(1, 2, 3, 4, 5, 6, 7, 8)", "error: make_interval takes at most 7 arguments"},
        // Months first, the day kept or cut to the month's end.
        {"spark_datetime_add('2024-01-31 10:30:00', make_interval(0, 1), 1)", "'2024-02-29 10:30:00'"},
        {"spark_datetime_add('2024-03-31 00:00:00', make_interval(0, 3), -1)", "'2023-12-31 00:00:00'"},
        {"spark_datetime_add('2024-02-29 00:00:00', make_interval(1), 1)", "'2025-02-28 00:00:00'"},
        {"spark_datetime_add('2024-01-15 10:30:00', make_interval(0, 0, 0, 0, 0, 0, 0.000001 * 5), 1)",
         "'2024-01-15 10:30:00.000005'"},
        {"spark_datetime_add('2024-12-31 23:59:59', make_interval(0, 0, 0, 0, 0, 0, 1), 1)",
         "'2025-01-01 00:00:00'"},
        {"spark_datetime_add('2024-03-01 00:00:00', make_interval(0, 0, 1), -1)", "'2024-02-23 00:00:00'"},
        {"spark_datetime_add('1970-01-01 00:00:00', make_interval(0, 0, 0, 0, 0, 0, -0.5), 1)",
         "'1969-12-31 23:59:59.5'"},
        // A date stays a date, but for a day-time literal below days.
        {"spark_datetime_add('2023-01-31', make_interval(0, 1), 1)", "'2023-02-28'"},
        {"spark_datetime_add('2024-02-29', make_interval(0, 0, 0, 0, 25), 1)", "'2024-03-01'"},
        {"spark_datetime_add('2024-02-29', spark_interval_operand('5', 'HOUR'), 1)", "'2024-02-29 05:00:00'"},
        {"spark_datetime_add('2024-02-29', spark_interval_operand('24', 'HOUR'), 1)", "'2024-03-01 00:00:00'"},
        {"spark_datetime_add('2024-02-29', spark_interval_operand('1', 'DAY'), 1)", "'2024-03-01'"},
        {"spark_datetime_add('1969-12-31 23:00:00', spark_interval_operand('1 01:30:00.25', 'DAY TO SECOND'), 1)",
         "'1970-01-02 00:30:00.25'"},
        {"spark_datetime_add('2024-05-31 08:00:00', spark_interval_operand('-1-1', 'YEAR TO MONTH'), 1)",
         "'2023-04-30 08:00:00'"},
        // A literal's value (a stored interval's text) added as well.
        {"spark_datetime_add('2024-02-29', spark_interval('1', 'DAY'), 1)", "'2024-03-01'"},
        {"spark_datetime_add('2024-02-29 10:00:00', '0 05:00:00.000000000', -1)", "'2024-02-29 05:00:00'"},
        {"spark_datetime_add('2024-05-31 08:00:00', '-1-1', 1)", "'2023-04-30 08:00:00'"},
        {"spark_datetime_add(NULL, make_interval(1), 1)", "NULL"},
        {"spark_datetime_add('noon', make_interval(1), 1)", "NULL"},
        // A literal's value is the text Spark sends for an interval of its
        // type, whichever fields the qualifier names.
        {"spark_interval('1-2', 'YEAR TO MONTH')", "'1-2'"},
        {"spark_interval('1', 'YEAR')", "'1-0'"},
        {"spark_interval('14', 'MONTH')", "'1-2'"},
        {"spark_interval('-1-1', 'YEAR TO MONTH')", "'-1-1'"},
        {"spark_interval('3 4:05:06.5', 'DAY TO SECOND')", "'3 04:05:06.500000000'"},
        {"spark_interval('2', 'DAY')", "'2 00:00:00.000000000'"},
        {"spark_interval('-90', 'MINUTE')", "'-0 01:30:00.000000000'"},
        {"spark_interval_operand('1-2', 'YEAR TO MONTH')", "'INTERVAL '1-2' YEAR TO MONTH'"},
        {"spark_interval_operand('3 4:05:06.5', 'DAY TO SECOND')", "'INTERVAL '3 04:05:06.5' DAY TO SECOND'"},
        {"spark_interval_operand('-90', 'MINUTE')", "'INTERVAL '-90' MINUTE'"},
        {"spark_interval_operand('1 24', 'DAY TO HOUR')",
         "error: Interval string does not match the interval qualifier"},
        {"spark_interval('1 24', 'DAY TO HOUR')", "error: Interval string does not match the interval qualifier"},
        {"spark_interval('1', 'WEEK')", "error: Interval string does not match the interval qualifier"},
        {"unix_timestamp('1970-01-02 00:00:01')", "86401"},
        {"unix_timestamp('1969-12-31 23:59:59.5')", "-1"},
        {"unix_timestamp('2024-02-29')", "1709164800"},
        {"unix_timestamp('2024-02-30')", "NULL"},
        {"from_unixtime(86401)", "'1970-01-02 00:00:01'"},
        {"spark_extract('SECOND', '2024-02-29 13:45:30.5')", "30.5"},
        {"spark_extract('MINUTE', '2024-02-29 13:45:30.5')", "45"},
        {"spark_extract('DAY', '2024-02-29')", "29"},
        {"spark_extract('DOW', '2024-02-25')", "1"},
        {"spark_extract('DOY', '2024-12-31')", "366"},
        {"spark_extract('QUARTER', '2024-11-01')", "4"},
        {"spark_extract('HOUR', spark_interval('3 04:05:06', 'DAY TO SECOND'))", "4"},
        {"spark_extract('DAY', spark_interval('3 04:05:06', 'DAY TO SECOND'))", "3"},
        {"spark_extract('MONTH', spark_interval('1-2', 'YEAR TO MONTH'))", "2"},
        {"spark_extract('SECOND', '3 04:05:06.789000000')", "6.789"},
        {"spark_extract('MINUTE', spark_interval_operand('1 02:03', 'DAY TO MINUTE'))", "3"},
        {"spark_extract('CENTURY', '2024-02-29')", "error: EXTRACT: the field is not one of the source's"},
        {"cot(1)", "0.64209262"},
        {"cot(NULL)", "NULL"},
        {"round(1234.5, -2)", "1200"},
        {"round(-2.5)", "-3"},
        {"round(2.5)", "3"},
        {"round(0.125, 2)", "0.13"},
        {"round(1.005, 2)", "1.01"},
        {"round(2.345e-5, 6)", "2.3e-05"},
        {"round(9.96, 1)", "10"},
        {"round(15, -1)", "20"},
        {"round(-15, -1)", "-20"},
        {"round(14, -1)", "10"},
        {"round(123, 1)", "123"},
        {"round(NULL, 1)", "NULL"},
        {"upper('straße ıi')", "'STRASSE II'"},
        {"UCASE('é')", "'É'"},
        {"lower('ÄÖÜ')", "'äöü'"},
        {"LCASE('ABC')", "'abc'"},
        {"rand() >= 0 AND rand() < 1", "1"},
        {"curdate() = date('now')", "1"},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.second, Value(row.first)) << row.first;
    }
}

// FLOOR and CEIL at a place cut the value's decimal digits, so that an exact
// decimal stays exact (0.29 * 100 in binary is 28.999999999999996); a double
// literal's text is read correctly rounded.
TEST_F(SparkFunctionsTest, CutsAtAPlaceAndReadsLiteralsAsTheServerDoes)
{
    const std::pair<const char*, const char*> rows[] = {
        {"FLOOR(0.29, 2)", "0.29"},
        {"CEIL(0.29, 2)", "0.29"},
        {"FLOOR(1.005, 2)", "1"},
        {"CEIL(1.005, 2)", "1.01"},
        {"CEIL(-2.675, 2)", "-2.67"},
        {"FLOOR(-2.675, 2)", "-2.68"},
        {"FLOOR(2.675, 0)", "2"},
        {"CEIL(0.001, 1)", "0.1"},
        {"FLOOR(0.001, 1)", "0"},
        {"CEIL(9.999, 2)", "10"},
        {"FLOOR(1234.5, -2)", "1200"},
        {"CEIL(1234.5, -2)", "1300"},
        {"FLOOR(-7, 2)", "-7"},
        {"FLOOR(NULL, 2)", "NULL"},
        {"spark_double('1.5E0')", "1.5"},
        {"spark_double(NULL)", "NULL"},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.second, Value(row.first)) << row.first;
    }
    // Digits at the smallest magnitudes, where one unit is easily lost.
    for (const double value : {-7.606924098909046e-308, 3.522767622151186e-308, 7.541493421073167e-306, 5e-324})
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%.17g", value);
        const auto cell = m_connection.Run(std::string("SELECT spark_double('") + text + "')").rows.at(0).at(0);
        EXPECT_EQ(value, cell.real) << text;
    }
}

// The forms the driver writes for INSERT, OCTET_LENGTH, BIT_LENGTH, DAYNAME,
// MONTHNAME and CURTIME: overlay(... placing ...) (called as spark_overlay
// once the shim rewrote it), counting characters, not bytes; the byte
// lengths of text; date_format's pattern letters; current_timestamp().
TEST_F(SparkFunctionsTest, TextAndPatternFunctionsGiveTheServersValues)
{
    const std::pair<const char*, const char*> rows[] = {
        {"spark_overlay('Spark SQL', '_', 6)", "'Spark_SQL'"},
        {"spark_overlay('Spark SQL', 'CORE', 7)", "'Spark CORE'"},
        {"spark_overlay('Spark SQL', 'ANSI ', 7, 0)", "'Spark ANSI SQL'"},
        {"spark_overlay('Spark SQL', 'tructured', 2, 4)", "'Structured SQL'"},
        {"spark_overlay('Ann', 'xy', 2, 1)", "'Axyn'"},
        {"spark_overlay('Ann', 'xy', 9, 1)", "'Annxy'"},
        {"spark_overlay('\xC3\xA9t\xC3\xA9', 'x', 2, 1)", "'\xC3\xA9x\xC3\xA9'"},
        {"spark_overlay(NULL, 'x', 1, 1)", "NULL"},
        {"octet_length('\xC3\xA9t\xC3\xA9')", "5"},
        {"bit_length('\xC3\xA9t\xC3\xA9')", "40"},
        {"octet_length(x'0102')", "2"},
        {"octet_length(12.5)", "4"},
        {"octet_length(NULL)", "NULL"},
        {"date_format('2019-03-01', 'EEEE')", "'Friday'"},
        {"date_format('2021-07-20 23:05:09', 'EEEE MMMM')", "'Tuesday July'"},
        {"date_format('2021-07-20 23:05:09.5', 'EEE, MMM d yyyy HH:mm:ss.SSS')", "'Tue, Jul 20 2021 23:05:09.500'"},
        {"date_format('1969-12-31 00:00:00', 'yy-MM-dd hh a D')", "'69-12-31 12 AM 365'"},
        {"date_format('2024-02-29 13:00:00', 'h a ''at'' H')", "'1 PM at 13'"},
        {"date_format('not a date', 'yyyy')", "NULL"},
        {"date_format(NULL, 'yyyy')", "NULL"},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.second, Value(row.first)) << row.first;
    }
    // Now, with its fraction, as a timestamp's text.
    const std::string now = Value("spark_current_timestamp()");
    EXPECT_EQ("'" + Value("strftime('%Y-%m-%d', 'now')").substr(1, 10), now.substr(0, 11)) << now;
    EXPECT_EQ("1", Value("spark_current_timestamp() LIKE '____-__-__ __:__:__%'"));
    EXPECT_EQ("8", Value("length(date_format(spark_current_timestamp(), 'HH:mm:ss'))"));
}

// RAND with a seed repeats its sequence over a statement's rows.
TEST_F(SparkFunctionsTest, ASeededRandRepeatsItsSequence)
{
    const std::string query = "SELECT rand(7) FROM (SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3)";
    const FerrowTestServer::ResultTable first = m_connection.Run(query);
    const FerrowTestServer::ResultTable second = m_connection.Run(query);
    ASSERT_EQ(3u, first.rows.size());
    std::vector<std::string> values;
    for (std::size_t row = 0; row < first.rows.size(); ++row)
    {
        values.push_back(Shown(first.rows[row][0]));
        EXPECT_EQ(values.back(), Shown(second.rows[row][0]));
        EXPECT_GE(first.rows[row][0].real, 0.0);
        EXPECT_LT(first.rows[row][0].real, 1.0);
    }
    EXPECT_NE(values[0], values[1]);
    EXPECT_NE(values[1], values[2]);
}

// A DATE or TIMESTAMP column compares and orders its texts as values.
TEST_F(SparkFunctionsTest, TimestampAndDateColumnsCompareAsValues)
{
    m_connection.Run(FerrowTestServer::KeepTextAffinity("CREATE TABLE times (id INT, ts TIMESTAMP, d DATE)"));
    m_connection.Run("INSERT INTO times VALUES (1, '2024-01-15 10:30:15', '2024-01-15'), "
                     "(2, '2024-01-15 10:30:15.5', '2024-01-16'), (3, '2024-01-15 09:00:00', NULL)");
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"ts = '2024-01-15 10:30:15.000'", {"1"}},
        {"ts < '2024-01-15 10:30:15.000'", {"3"}},
        {"ts <= '2024-01-15 10:30:15.0'", {"1", "3"}},
        {"ts > '2024-01-15 10:30:15.10'", {"2"}},
        {"ts BETWEEN '2024-01-15 10:30:15.000' AND '2024-01-15 10:30:15.5'", {"1", "2"}},
        {"d = '2024-01-15 00:00:00'", {"1"}},
        {"d < '2024-01-15 00:00:01'", {"1"}},
        {"ts IN ('2024-01-15 09:00:00.000000')", {"3"}},
    };
    for (const auto& [condition, expected] : cases)
    {
        std::vector<std::string> ids;
        for (const auto& row : m_connection.Run(std::string("SELECT id FROM times WHERE ") + condition + " ORDER BY id").rows)
        {
            ids.push_back(Shown(row[0]));
        }
        EXPECT_EQ(expected, ids) << condition;
    }
    std::vector<std::string> ordered;
    for (const auto& row : m_connection.Run("SELECT id FROM times ORDER BY ts").rows)
    {
        ordered.push_back(Shown(row[0]));
    }
    EXPECT_EQ((std::vector<std::string>{"3", "1", "2"}), ordered);
}

// A DATE column keeps the date of a date-and-time text written into it, as
// Spark's store assignment casts it.
TEST_F(SparkFunctionsTest, ADateColumnKeepsTheDateOfATimestampWrittenIntoIt)
{
    m_connection.Run(FerrowTestServer::KeepTextAffinity("CREATE TABLE days (id INT, d DATE)"));
    m_connection.Run("INSERT INTO days VALUES (1, '2024-02-29 00:00:00'), (2, '2024-03-01 23:59:59.999999'), "
                     "(3, '2024-03-02'), (4, NULL), (5, '2024-03-04 10:00:00')");
    m_connection.Run("UPDATE days SET d = '2024-04-05 06:07:08' WHERE id = 5");
    std::vector<std::string> dates;
    for (const auto& row : m_connection.Run("SELECT d FROM days ORDER BY id").rows)
    {
        dates.push_back(Shown(row[0]));
    }
    EXPECT_EQ((std::vector<std::string>{"'2024-02-29'", "'2024-03-01'", "'2024-03-02'", "NULL", "'2024-04-05'"}), dates);
}

TEST_F(SparkFunctionsTest, ARepetitionBeyondSQLitesLengthLimitIsRefused)
{
    EXPECT_EQ("error: string or blob too big", Value("REPEAT('ab', 9223372036854775807)"));
    EXPECT_EQ("error: string or blob too big", Value("SPACE(2000000000)"));
}

// Statements as the server's dialect writes them, rewritten by the shim and
// run with all the server's functions: the value each gives.
class ShimmedStatementsTest : public ::testing::Test
{
protected:
    ShimmedStatementsTest() : m_connection("file:shimmed_statements?mode=memory")
    {
        FerrowTestServer::RegisterSparkFunctions(m_connection.Handle());
        FerrowTestServer::RegisterSparkDecimals(m_connection.Handle());
        FerrowTestServer::RegisterSparkCasts(m_connection.Handle());
    }

    std::string Value(const std::string& in_statement)
    {
        try
        {
            return Shown(m_connection.Run(FerrowTestServer::ToSqliteStatement(in_statement)).rows.at(0).at(0));
        }
        catch (const FerrowTestServer::SqlError& error)
        {
            return std::string("error: ") + error.what();
        }
    }

    SqliteConnection m_connection;
};

// x DIV y cuts the quotient towards zero, binds as tightly as * and / and
// from the left, gives NULL for a zero divisor, and divides numbers with a
// fraction by their decimal digits.
TEST_F(ShimmedStatementsTest, IntegralDivisionCutsTowardsZero)
{
    const std::pair<const char*, const char*> rows[] = {
        {"7 DIV 2", "3"},           {"-7 DIV 2", "-3"},          {"7 div -2", "-3"},
        {"7 DIV 0", "NULL"},        {"NULL DIV 2", "NULL"},      {"7 DIV NULL", "NULL"},
        {"2 * 7 DIV 4", "3"},       {"1 + 7 DIV 2", "4"},        {"7 DIV 2 * 2", "6"},
        {"17 DIV 5 DIV 2", "1"},    {"(0 - 7) DIV (1 + 1)", "-3"}, {"div(7, 2)", "3"},
        {"7.5 DIV 2", "3"},         {"7 DIV 2.5", "2"},          {"0.3 DIV 0.1", "3"},
        {"-9.99 DIV 3.33", "-3"},   {"'12' DIV 5", "2"},         {"'x' DIV 5", "NULL"},
        {"9223372036854775807 DIV 2", "4611686018427387903"},
        {"(-9223372036854775807 - 1) DIV -1", "-9223372036854775808"},
    };
    for (const auto& [expression, expected] : rows)
    {
        EXPECT_EQ(expected, Value(std::string("SELECT ") + expression)) << expression;
    }
    EXPECT_EQ("1", Value("SELECT COUNT(*) FROM (SELECT 5 AS n) t WHERE n DIV 2 = 2"));
}

// CAST of text to a number type reads the text as Spark does with ANSI
// mode off: blanks around it trimmed, a fraction cut off to an integer
// type, NULL for text that is no such number or lies outside the type.
// Numbers convert as SQLite converts them.
TEST_F(ShimmedStatementsTest, CastOfTextToANumberIsNullForNoNumber)
{
    const std::pair<const char*, const char*> rows[] = {
        {"CAST('x' AS INT)", "NULL"},
        {"CAST(' 12 ' AS INT)", "12"},
        {"CAST('\t12\n' AS INTEGER)", "12"},
        {"CAST('12.7' AS INT)", "12"},
        {"CAST('-12.7' AS INT)", "-12"},
        {"CAST('+5.' AS INT)", "5"},
        {"CAST('12abc' AS INT)", "NULL"},
        {"CAST('' AS INT)", "NULL"},
        {"CAST('-' AS INT)", "NULL"},
        {"CAST('1e3' AS INT)", "NULL"},
        {"CAST('1 2' AS INT)", "NULL"},
        {"CAST('12.x' AS INT)", "NULL"},
        {"CAST('2147483647' AS INT)", "2147483647"},
        {"CAST('2147483648' AS INT)", "NULL"},
        {"CAST('-2147483648' AS INT)", "-2147483648"},
        {"CAST('127' AS TINYINT)", "127"},
        {"CAST('128' AS TINYINT)", "NULL"},
        {"CAST('-128' AS BYTE)", "-128"},
        {"CAST('40000' AS SMALLINT)", "NULL"},
        {"CAST('-32768' AS SHORT)", "-32768"},
        {"CAST('9223372036854775807' AS BIGINT)", "9223372036854775807"},
        {"CAST('9223372036854775808' AS BIGINT)", "NULL"},
        {"CAST('-9223372036854775808' AS LONG)", "-9223372036854775808"},
        {"CAST(12.7 AS INT)", "12"},
        {"CAST(NULL AS INT)", "NULL"},
        {"CAST(' 1.5e3 ' AS DOUBLE)", "1500"},
        {"CAST('1.5d' AS DOUBLE)", "1.5"},
        {"CAST('.5' AS FLOAT)", "0.5"},
        {"CAST('-2E-2' AS REAL)", "-0.02"},
        {"CAST('abc' AS DOUBLE)", "NULL"},
        {"CAST('12abc' AS DOUBLE)", "NULL"},
        {"CAST('1e' AS DOUBLE)", "NULL"},
        {"CAST('.' AS DOUBLE)", "NULL"},
        {"CAST(' -inf ' AS DOUBLE)", "-inf"},
        {"CAST('Infinity' AS FLOAT)", "inf"},
        {"CAST(' TRUE ' AS BOOLEAN)", "1"},
        {"CAST('y' AS BOOLEAN)", "1"},
        {"CAST('No' AS BOOLEAN)", "0"},
        {"CAST('0' AS BOOLEAN)", "0"},
        {"CAST('maybe' AS BOOLEAN)", "NULL"},
        {"CAST(2 AS BOOLEAN)", "1"},
        {"CAST(0.0 AS BOOLEAN)", "0"},
        {"CAST(CAST('7x' AS INT) AS STRING)", "NULL"},
    };
    for (const auto& [expression, expected] : rows)
    {
        EXPECT_EQ(expected, Value(std::string("SELECT ") + expression)) << expression;
    }
    // A text column's values, and a cast compared as a number.
    m_connection.Execute("CREATE TABLE texts (t TEXT); INSERT INTO texts VALUES ('4'), ('x'), (' 5.9 '), ('6z')");
    EXPECT_EQ("'4,5'", Value("SELECT group_concat(CAST(t AS INT)) FROM texts"));
    EXPECT_EQ("1", Value("SELECT COUNT(*) FROM texts WHERE CAST(t AS BIGINT) > 4"));
}

// current_timestamp(), now(), current_date() and curdate() give one instant
// for the whole statement, in every row; an argument is refused in Spark's
// words, with the name the statement wrote, over no rows too.
TEST_F(ShimmedStatementsTest, TheStatementsInstantIsOneAndTakesNoArgument)
{
    const std::string rows = "(WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 3000) "
                             "SELECT k FROM n) r";
    EXPECT_EQ("1", Value("SELECT COUNT(DISTINCT current_timestamp() || now()) FROM " + rows));
    EXPECT_EQ("3000", Value("SELECT COUNT(*) FROM " + rows + " WHERE now() = current_timestamp() AND "
                            "current_date() = substr(now(), 1, 10) AND curdate() = current_date()"));
    EXPECT_EQ("1", Value("SELECT current_timestamp() = (SELECT now()) AND now() LIKE '____-__-__ __:__:__%'"));
    const std::string refusal = "error: [WRONG_NUM_ARGS.WITHOUT_SUGGESTION] The `";
    const std::string advice = ". Please, refer to 'https://spark.apache.org/docs/latest/sql-ref-functions.html' "
                               "for a fix.";
    const std::pair<std::string, std::string> refused[] = {
        {"SELECT current_timestamp(3)", "current_timestamp` requires 0 parameters but the actual number is 1"},
        {"SELECT now(1, 2)", "now` requires 0 parameters but the actual number is 2"},
        {"SELECT current_date(0)", "current_date` requires 0 parameters but the actual number is 1"},
        {"SELECT k, current_timestamp(6) FROM " + rows + " WHERE k < 0",
         "current_timestamp` requires 0 parameters but the actual number is 1"},
    };
    for (const auto& [statement, message] : refused)
    {
        EXPECT_EQ(refusal + message + advice, Value(statement)) << statement;
    }
}

// A literal holding U+0000, raw or escaped, holds it through SQLite, and
// LENGTH counts it.
TEST_F(ShimmedStatementsTest, ALiteralHoldsANul)
{
    using namespace std::string_literals;
    const std::pair<std::string, std::string> rows[] = {
        {"SELECT 'a\\0b'", "'a\0b'"s},
        {"SELECT 'a\0b'"s, "'a\0b'"s},
        {"SELECT length('a\\0b\\0')", "4"},
        {"SELECT length('\0')"s, "1"},
        {"SELECT length('\u00e4b') || length(X'0001') || coalesce(length(NULL), '-') || length(12.5)", "'22-4'"},
        {"SELECT hex('\\0x')", "'0078'"},
    };
    for (const auto& [statement, expected] : rows)
    {
        EXPECT_EQ(expected, Value(statement)) << statement;
    }
}

// A timestamp text is the wall-clock time of the session's zone: its fields
// stay as written (its date too), while the functions that turn it into an
// instant or back apply the zone's offset at that time (a region's summer
// time included).
TEST(SessionTimeZoneFunctions, InstantsAreTakenInTheSessionsZone)
{
    FerrowTestServer::SessionTimeZone zone;
    SqliteConnection connection("file:session_time_zone?mode=memory");
    FerrowTestServer::RegisterSparkFunctions(connection.Handle(), &zone);
    const auto value = [&connection](const std::string& in_expression) {
        return Shown(connection.Run("SELECT " + in_expression).rows.at(0).at(0));
    };
    const std::string evening = "unix_micros('2024-01-15 21:00:00.25')";
    EXPECT_EQ("1705352400250000", value(evening));
    EXPECT_EQ("-1", value("unix_date('1969-12-31')"));
    const struct
    {
        const char* m_zone;
        const char* m_evening;  // unix_micros of the text above
        const char* m_midnight; // from_unixtime(0)
    } zones[] = {
        {"UTC-5", "1705370400250000", "'1969-12-31 19:00:00'"},
        {"-05:00", "1705370400250000", "'1969-12-31 19:00:00'"},
        {"+09", "1705320000250000", "'1970-01-01 09:00:00'"},
        {"GMT+05:30", "1705332600250000", "'1970-01-01 05:30:00'"},
        {"Asia/Tokyo", "1705320000250000", "'1970-01-01 09:00:00'"},
        {"Z", "1705352400250000", "'1970-01-01 00:00:00'"},
    };
    for (const auto& row : zones)
    {
        zone.Set(row.m_zone);
        EXPECT_EQ(row.m_evening, value(evening)) << row.m_zone;
        EXPECT_EQ(std::string(row.m_evening).substr(0, 10), value("unix_timestamp('2024-01-15 21:00:00.25')"))
            << row.m_zone;
        EXPECT_EQ(row.m_midnight, value("from_unixtime(0)")) << row.m_zone;
        EXPECT_EQ("'15|21'", value("DAYOFMONTH('2024-01-15 21:00:00') || '|' || HOUR('2024-01-15 21:00:00')"))
            << row.m_zone;
        EXPECT_EQ("19737", value("unix_date('2024-01-15 21:00:00')")) << row.m_zone;
    }
    // New York: five hours behind in winter, four in summer.
    zone.Set("America/New_York");
    EXPECT_EQ("1704085200000000", value("unix_micros('2024-01-01 00:00:00')"));
    EXPECT_EQ("1719806400000000", value("unix_micros('2024-07-01 00:00:00')"));
    EXPECT_EQ("'2024-07-01 00:00:00'", value("from_unixtime(1719806400)"));
    // A name Spark refuses leaves the zone as it was.
    for (const char* refused : {"Nowhere/City", "UTC+19", "+05:60", "5", ""})
    {
        EXPECT_FALSE(FerrowTestServer::SessionTimeZone::IsValidName(refused)) << refused;
        EXPECT_THROW(zone.Set(refused), std::invalid_argument) << refused;
    }
    EXPECT_EQ("1719806400000000", value("unix_micros('2024-07-01 00:00:00')"));
}

} // namespace

namespace {

// DECIMAL text compares as the number it spells (leading zeros, trailing
// zeros, signs and a zero of either sign), text that is no number after
// every number; SUM and AVG add such text exactly and keep SQLite's answers
// for integers and doubles; an integer SUM wraps past 64 bits.
TEST(SparkDecimals, TextComparesAsNumbersAndAddsExactly)
{
    const std::tuple<const char*, const char*, int> comparisons[] = {
        {"999.99", "1200.00", -1}, {"80", "80.000", 0}, {"007.5", "7.50", 0},
        {"-3.10", "-3.2", 1},      {"-0.00", "0", 0},   {"+1", "1", 0},
        {".5", "0.5", 0},          {"-1", "0.01", -1},  {"1e3", "5", 1},
        {"abc", "abd", -1},        {"", "0", 1},        {"12345678901234567890123456789012345678901", "1", 1},
    };
    for (const auto& [left, right, expected] : comparisons)
    {
        EXPECT_EQ(FerrowTestServer::CompareDecimalTexts(left, right), expected) << left << " vs " << right;
        EXPECT_EQ(FerrowTestServer::CompareDecimalTexts(right, left), -expected) << right << " vs " << left;
    }
    SqliteConnection connection("file:spark_decimals?mode=memory");
    FerrowTestServer::RegisterSparkDecimals(connection.Handle());
    const std::pair<const char*, const char*> sums[] = {
        {"SELECT SUM(v) FROM (SELECT '0.1' AS v UNION ALL SELECT '0.2')", "0.3"},
        {"SELECT SUM(v) = 0.3 FROM (SELECT '0.1' AS v UNION ALL SELECT '0.2')", "1"},
        {"SELECT SUM(v) FROM (SELECT '12345678901234567890.12' AS v UNION ALL SELECT '0.01')",
         "'12345678901234567890.13'"},
        {"SELECT AVG(v) FROM (SELECT '1.00' AS v UNION ALL SELECT '2.00' UNION ALL SELECT '2.00')", "1.6666667"},
        {"SELECT AVG(v) FROM (SELECT '-1.00' AS v UNION ALL SELECT '-2.00' UNION ALL SELECT '-2.00')", "-1.6666667"},
        {"SELECT SUM(v), AVG(v) FROM (SELECT 1 AS v UNION ALL SELECT 2)", "3"},
        // Beyond a double's digits the average stays exact text.
        {"SELECT AVG(v) FROM (SELECT '12345678901234567890.10' AS v UNION ALL SELECT '0.00')",
         "'6172839450617283945.0500000000'"},
        {"SELECT SUM(v) FROM (SELECT 1.5 AS v UNION ALL SELECT 2)", "3.5"},
        {"SELECT SUM(v) FROM (SELECT NULL AS v)", "NULL"},
        // Past 64 bits an integer sum wraps, as Spark's BIGINT sum does.
        {"SELECT SUM(v) FROM (SELECT 9223372036854775807 AS v UNION ALL SELECT 1)", "-9223372036854775808"},
        {"SELECT AVG(v) FROM (SELECT 9223372036854775807 AS v UNION ALL SELECT 9223372036854775807)",
         "9.223372e+18"},
    };
    for (const auto& [sql, expected] : sums)
    {
        std::string shown;
        try
        {
            shown = Shown(connection.Run(sql).rows.at(0).at(0));
        }
        catch (const FerrowTestServer::SqlError& error)
        {
            shown = std::string("error: ") + error.what();
        }
        EXPECT_EQ(shown, expected) << sql;
    }
}

} // namespace
