// The test server's functions that SQLite lacks, with the server's meaning:
// one table of expressions against the values they must give. LEFT and
// RIGHT are SQLite keywords, so a call names them quoted.
#include "SparkFunctions.h"
#include "SqlEngine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using FerrowTestServer::Cell;
using FerrowTestServer::SqliteConnection;

// The value as text, "NULL" for none, so that one table holds every kind.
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
        return "'" + cell.bytes + "'";
    }
}

class SparkFunctionsTest : public ::testing::Test
{
protected:
    SparkFunctionsTest() : m_connection("file:spark_functions?mode=memory")
    {
        FerrowTestServer::RegisterSparkFunctions(m_connection.Handle());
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

TEST_F(SparkFunctionsTest, ARepetitionBeyondSQLitesLengthLimitIsRefused)
{
    EXPECT_EQ("error: string or blob too big", Value("REPEAT('ab', 9223372036854775807)"));
    EXPECT_EQ("error: string or blob too big", Value("SPACE(2000000000)"));
}

} // namespace
