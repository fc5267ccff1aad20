// DECIMAL arithmetic, casts and cuts as Spark computes and types them, run
// as the server runs a statement: the dialect's shim, the marked column
// types, the exact rewrite, SQLite.
#include "DecimalArithmetic.h"
#include "DecimalValues.h"
#include "SparkTypes.h"
#include "SqlEngine.h"
#include "StatementShim.h"
#include "TextAffinity.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using FerrowTestServer::ColumnType;
using FerrowTestServer::ResultTable;

// Each test starts from the same three rows in t, since GoogleTest builds a new fixture object for
// every TEST_F. Statements go in as Spark text through Run. Answer reduces a result to one string
// of value and type, which ExpectAnswers compares, so a wrong type fails a case as surely as a
// wrong digit.
class DecimalArithmeticTest : public ::testing::Test
{
protected:
    // The comma expression creates the schema "default" before the session is opened on it, then
    // yields the registry as the constructor's argument.
    DecimalArithmeticTest()
        : m_registry("decimal-arithmetic-test"), m_db((m_registry.Create("default", false), m_registry), "default", "3.5.1")
    {
        // m is the everyday case. w already has all 38 digits, so nearly any operation on it
        // passes the limit.
        Run("CREATE TABLE t (id INT, m DECIMAL(10,2), w DECIMAL(38,10), k DECIMAL(20,4), i INT, b BIGINT, "
            "s SMALLINT, x DOUBLE, txt STRING)");
        // w and k fill every digit their types allow, 28 + 10 and 16 + 4, far more than a double
        // can carry; a detour through one would show in the answers.
        Run("INSERT INTO t VALUES (1, 999.99, 1234567890123456789012345678.0123456789, 1234567890123456.7891, 7, "
            "9000000000, 3, 2.5, '1.5')");
        // Small negative values tell rounding away from zero, FLOOR and CEIL apart; w is the
        // smallest step its scale has.
        Run("INSERT INTO t VALUES (2, -0.05, -0.0000000001, -1.0001, -2, -1, -1, -0.5, 'x')");
        // The NULL row must be skipped by aggregates: AVG(m * 3) is 2999.82 / 2, not / 3.
        Run("INSERT INTO t VALUES (3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
    }

    // An SqlError passes through to the caller. Answer turns it into text, while a direct call
    // that fails, such as a CREATE TABLE, fails the test.
    ResultTable Run(const std::string& spark)
    {
        // The order matters: the exact rewrite below is given SQLite text, after the dialect and
        // the column types have been dealt with.
        const std::string sqlite = FerrowTestServer::KeepTextAffinity(FerrowTestServer::ToSqliteStatement(spark));
        return m_db.Run(m_db.WithExactDecimals(sqlite));
    }

    // The first column of the first row as the server sends it, with its
    // type: "2999.97 DECIMAL(12,2)"; the error when the statement fails.
    std::string Answer(const std::string& spark)
    {
        try
        {
            const ResultTable result = Run(spark);
            const FerrowTestServer::SparkType type = ColumnType(result, 0);
            // at() throws std::out_of_range when there are no rows, and the catch below does not
            // take that, so a case's query must return at least one row.
            const FerrowTestServer::Cell& cell = result.rows.at(0).at(0);
            // A NULL still shows its column's type, which is how a division by zero can be checked
            // as "NULL DECIMAL(14,6)".
            return (cell.IsNull() ? std::string("NULL") : FerrowTestServer::CellText(cell, type)) + " " + type.name;
        }
        catch (const FerrowTestServer::SqlError& error)
        {
            return std::string("error: ") + error.what();
        }
    }

    struct Case
    {
        const char* statement;
        const char* answer;
    };

    // Taking the array by reference lets N be deduced, so a case is added to a table without
    // keeping a count.
    template <std::size_t N>
    void ExpectAnswers(const Case (&cases)[N])
    {
        for (const Case& c : cases)
        {
            EXPECT_EQ(Answer(c.statement), c.answer) << c.statement;
        }
    }

    // Must stay declared before m_db: members are built in this order, and the session's
    // constructor takes the registry.
    FerrowTestServer::SchemaRegistry m_registry;
    FerrowTestServer::SessionDatabase m_db;
};

TEST_F(DecimalArithmeticTest, OperationsAreExactAndTypedBySparksRules)
{
    // To work out a type, take m * 3: precision 10 + 1 + 1 = 12, scale 2 + 0. Past 38 digits the
    // excess comes off the scale: w * 2 would be (40,10) and becomes (38,8). w * 100000 stops at
    // scale 6, leaving 32 whole digits for a value of 33, hence NULL.
    const Case cases[] = {
        // An integer literal takes part with its own digits: 3 is DECIMAL(1,0).
        {"SELECT m * 3 FROM t WHERE id = 1", "2999.97 DECIMAL(12,2)"},
        {"SELECT m + 0.01 FROM t WHERE id = 1", "1000.00 DECIMAL(11,2)"},
        {"SELECT m - 12.50 FROM t WHERE id = 1", "987.49 DECIMAL(11,2)"},
        {"SELECT -m FROM t WHERE id = 1", "-999.99 DECIMAL(10,2)"},
        {"SELECT m % 7 FROM t WHERE id = 1", "5.99 DECIMAL(3,2)"},
        {"SELECT m % -7 FROM t WHERE id = 2", "-0.05 DECIMAL(3,2)"},
        // Division: scale max(6, s1 + p2 + 1), rounded half up.
        {"SELECT m / 3 FROM t WHERE id = 1", "333.330000 DECIMAL(14,6)"},
        {"SELECT 2.00 / 3 FROM t WHERE id = 1", "0.666667 DECIMAL(7,6)"},
        {"SELECT m / 0 FROM t WHERE id = 1", "NULL DECIMAL(14,6)"},
        // Integer columns take part as DECIMAL(10,0), (20,0), (5,0).
        {"SELECT m * i FROM t WHERE id = 1", "6999.93 DECIMAL(21,2)"},
        {"SELECT m + b FROM t WHERE id = 1", "9000000999.99 DECIMAL(23,2)"},
        {"SELECT m * s FROM t WHERE id = 2", "0.05 DECIMAL(16,2)"},
        // Negative values round half up away from zero.
        {"SELECT m * 0.5 FROM t WHERE id = 2", "-0.025 DECIMAL(12,3)"},
        {"SELECT CAST(m * 0.5 AS DECIMAL(5,2)) FROM t WHERE id = 2", "-0.03 DECIMAL(5,2)"},
        // Beyond 38 digits the type keeps at least six places.
        {"SELECT w * w FROM t WHERE id = 2", "0.000000 DECIMAL(38,6)"},
        {"SELECT w * 2 FROM t WHERE id = 1", "2469135780246913578024691356.02469136 DECIMAL(38,8)"},
        {"SELECT w * 100 FROM t WHERE id = 1", "123456789012345678901234567801.234568 DECIMAL(38,6)"},
        {"SELECT w * 100000 FROM t WHERE id = 1", "NULL DECIMAL(38,6)"},
        {"SELECT w + w FROM t WHERE id = 1", "2469135780246913578024691356.024691358 DECIMAL(38,9)"},
        {"SELECT k * k FROM t WHERE id = 1", "1524157875323883675265965576774.881879 DECIMAL(38,6)"},
        {"SELECT k * 1000 FROM t WHERE id = 1", "1234567890123456789.1000 DECIMAL(25,4)"},
        {"SELECT w / 3 FROM t WHERE id = 1", "411522630041152263004115226.0041152263 DECIMAL(38,10)"},
        // Nested operations stay exact; NULL gives NULL.
        {"SELECT (m + 0.01) * 3 - m FROM t WHERE id = 1", "2000.01 DECIMAL(14,2)"},
        {"SELECT m * 3 FROM t WHERE id = 3", "NULL DECIMAL(12,2)"},
        // A DOUBLE or a STRING operand leaves the arithmetic a double's.
        {"SELECT m * x FROM t WHERE id = 1", "2499.975 DOUBLE"},
        {"SELECT 0.1 + 0.2", "0.3 DECIMAL(2,1)"},
        {"SELECT x + 0.2 FROM t WHERE id = 1", "2.7 DOUBLE"},
        {"SELECT i * 3 FROM t WHERE id = 1", "21 INT"},
        // Aggregates of decimal arithmetic add exactly.
        {"SELECT SUM(m * 3) FROM t", "2999.82 DECIMAL(22,2)"},
        {"SELECT SUM(m) * 2 FROM t", "1999.88 DECIMAL(22,2)"},
        {"SELECT AVG(m * 3) FROM t", "1499.910000 DECIMAL(16,6)"},
        // A comparison with the exact value.
        {"SELECT COUNT(*) FROM t WHERE m * 3 = 2999.97", "1 BIGINT"},
    };
    ExpectAnswers(cases);
}

TEST_F(DecimalArithmeticTest, CastsAndCutsAreExactAndTyped)
{
    // A cast that does not fit gives NULL, unlike a store into a column. For FLOOR and CEIL the
    // places are capped at the operand's scale: CEIL(m, 5) keeps 2, so its type is 8 + 1 whole
    // digits and 2 places, DECIMAL(11,2).
    const Case cases[] = {
        {"SELECT CAST(k AS DECIMAL(5,1)) FROM t WHERE id = 2", "-1.0 DECIMAL(5,1)"},
        {"SELECT CAST(k AS DECIMAL(20,1)) FROM t WHERE id = 1", "1234567890123456.8 DECIMAL(20,1)"},
        {"SELECT CAST(k AS DECIMAL(5,1)) FROM t WHERE id = 1", "NULL DECIMAL(5,1)"},
        {"SELECT CAST('12.345' AS DECIMAL(5,2))", "12.35 DECIMAL(5,2)"},
        {"SELECT CAST('-12.345' AS NUMERIC(5,2))", "-12.35 DECIMAL(5,2)"},
        {"SELECT CAST(' 1.5e2 ' AS DEC(6,1))", "150.0 DECIMAL(6,1)"},
        {"SELECT CAST('abc' AS DECIMAL(5,2))", "NULL DECIMAL(5,2)"},
        {"SELECT CAST(txt AS DECIMAL) FROM t WHERE id = 1", "2 DECIMAL(10,0)"},
        {"SELECT CAST(x AS DECIMAL(4,1)) FROM t WHERE id = 2", "-0.5 DECIMAL(4,1)"},
        {"SELECT CAST(12345678901234567890.5 AS DECIMAL(38,1))", "12345678901234567890.5 DECIMAL(38,1)"},
        // FLOOR and CEIL with places: the type has one more whole digit.
        {"SELECT FLOOR(m, 1) FROM t WHERE id = 1", "999.9 DECIMAL(10,1)"},
        {"SELECT CEIL(m, 1) FROM t WHERE id = 1", "1000.0 DECIMAL(10,1)"},
        {"SELECT FLOOR(m, 1) FROM t WHERE id = 2", "-0.1 DECIMAL(10,1)"},
        {"SELECT CEIL(m, 1) FROM t WHERE id = 2", "0.0 DECIMAL(10,1)"},
        {"SELECT CEIL(m, 5) FROM t WHERE id = 1", "999.99 DECIMAL(11,2)"},
        {"SELECT FLOOR(m, -2) FROM t WHERE id = 1", "900 DECIMAL(9,0)"},
        {"SELECT CEIL(-2.75, 1)", "-2.7 DECIMAL(3,1)"},
        {"SELECT FLOOR(i, -1) FROM t WHERE id = 1", "0 DECIMAL(11,0)"},
        {"SELECT CEIL(x, 0) FROM t WHERE id = 1", "3 DECIMAL(16,0)"},
        {"SELECT FLOOR(0.29, 2)", "0.29 DECIMAL(3,2)"},
        // The driver's TRUNCATE keeps a decimal exact.
        {"SELECT (CASE WHEN (m) < 0 THEN CEIL(m, 1) ELSE FLOOR(m, 1) END) FROM t WHERE id = 2",
         "0.0 DECIMAL(10,1)"},
    };
    ExpectAnswers(cases);
}

TEST_F(DecimalArithmeticTest, ADecimalColumnRoundsWhatItStoresAndRefusesAWiderValue)
{
    Run("CREATE TABLE d (id INT, v DECIMAL(5,2))");
    // Halves round away from zero, so -1.005 becomes -1.01. '999.994' rounds to 999.99 and still
    // fits, and text that is no number is stored as it stands.
    Run("INSERT INTO d VALUES (1, 12.345), (2, -1.005), (3, '999.994'), (4, 'text'), (5, 12.5), (6, 1e2)");
    Run("UPDATE d SET v = 2.999 WHERE id = 5");
    // Each refused as a whole: the rows before the wide one are not kept.
    const struct
    {
        const char* statement;
        // The value as the message quotes it, before rounding: 999.995 is refused because it would
        // round to 1000.00, a fourth whole digit.
        const char* value;
    } refused[] = {
        {"INSERT INTO d VALUES (7, 1), (8, 12345.67)", "12345.67"},
        {"INSERT INTO d VALUES (9, '999.995')", "999.995"},
        {"INSERT INTO d VALUES (10, -1000)", "-1000"},
        {"UPDATE d SET v = 123456 WHERE id = 5", "123456"},
    };
    for (const auto& statement : refused)
    {
        EXPECT_EQ(Answer(statement.statement),
                  std::string("error: [NUMERIC_VALUE_OUT_OF_RANGE] ") + statement.value +
                      " cannot be represented as Decimal(5, 2). If necessary set \"spark.sql.ansi.enabled\" to "
                      "\"false\" to bypass this error, and return NULL instead.")
            << statement.statement;
    }
    // Sorted by id because the expected values are matched by position. Six rows also prove that
    // id 7, valid in itself, went with the refused id 8.
    const ResultTable rows = Run("SELECT v FROM d ORDER BY id");
    const char* const kept[] = {"12.35", "-1.01", "999.99", "text", "3.00", "100.00"};
    // ASSERT rather than EXPECT, as the loop indexes kept by the result's row count and extra rows
    // would read past its end.
    ASSERT_EQ(rows.rows.size(), std::size(kept));
    for (std::size_t r = 0; r < rows.rows.size(); ++r)
    {
        const FerrowTestServer::Cell& cell = rows.rows[r][0];
        EXPECT_EQ(cell.IsNull() ? "NULL" : FerrowTestServer::CellText(cell, ColumnType(rows, 0)), kept[r])
            << "row " << r + 1;
    }
}

TEST_F(DecimalArithmeticTest, ASumOfDecimalArithmeticAddsExactly)
{
    // As doubles, 0.1 + 0.2 would miss 0.3.
    Run("CREATE TABLE p (v DECIMAL(3,1))");
    Run("INSERT INTO p VALUES (0.1), (0.2)");
    // The comparison runs inside SQL, where a sum of 0.30000000000000004 would count 0 rows;
    // comparing printed text could hide the difference.
    EXPECT_EQ(Answer("SELECT COUNT(*) FROM (SELECT SUM(v * 1) AS total FROM p) WHERE total = 0.3"), "1 BIGINT");
    EXPECT_EQ(Answer("SELECT COUNT(*) FROM (SELECT AVG(v + 0) AS mean FROM p) WHERE mean = 0.15"), "1 BIGINT");
}

// Checks the type rules alone, with no session or SQL, so a failure here points to the shape
// calculation rather than the rewrite.
TEST(DecimalValues, ResultTypesFollowSparksRules)
{
    using FerrowTestServer::ArithmeticResultShape;
    using FerrowTestServer::DecimalShape;
    struct Shape
    {
        char operation;
        DecimalShape left;
        DecimalShape right;
        const char* result;
    };
    // For '+', whole digits are max(8, 2) + 1 = 9 and the scale is 3, giving (12,3). Two (38,2)
    // factors keep scale 4, since a scale already below six is not cut. '%' takes the smaller
    // whole part, 2, and the larger scale, 3.
    const Shape cases[] = {
        {'+', {10, 2}, {5, 3}, "DECIMAL(12,3)"},  {'-', {38, 10}, {38, 10}, "DECIMAL(38,9)"},
        {'*', {10, 2}, {1, 0}, "DECIMAL(12,2)"},  {'*', {38, 18}, {38, 18}, "DECIMAL(38,6)"},
        {'*', {38, 2}, {38, 2}, "DECIMAL(38,4)"}, {'/', {10, 2}, {10, 0}, "DECIMAL(21,13)"},
        {'/', {38, 0}, {38, 0}, "DECIMAL(38,6)"}, {'%', {10, 2}, {5, 3}, "DECIMAL(5,3)"},
    };
    for (const Shape& c : cases)
    {
        EXPECT_EQ(FerrowTestServer::DecimalShapeName(ArithmeticResultShape(c.operation, c.left, c.right)), c.result)
            << c.operation << " " << c.left.precision << "," << c.left.scale;
    }
}

} // namespace
