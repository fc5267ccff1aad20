// The test server's rewriting of the server dialect into what SQLite reads,
// and the stored values it gives through SQLite.
#include "StatementShim.h"
#include "TextAffinity.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <utility>

using FerrowTestServer::KeepTextAffinity;
using FerrowTestServer::QualifyCreateTableAsSelect;
using FerrowTestServer::ToSqliteStatement;

namespace {

TEST(StatementShim, RewritesTheDialectsFormsOutsideQuotesOnly)
{
    const std::pair<const char*, const char*> cases[] = {
        {"SELECT 'it\\'s \\\\ a\\nb'", "SELECT 'it''s \\ a\nb'"},
        {"SELECT 'a''b'", "SELECT 'a''b'"},
        {"SELECT 'a\\_b\\%c\\\\'", "SELECT 'a\\_b\\%c\\'"},
        {"SELECT DATE '2020-01-02', TIMESTAMP  '2020-01-02 03:04:05'",
         "SELECT spark_date_literal('2020-01-02'), spark_timestamp_literal('2020-01-02 03:04:05')"},
        // current_timestamp() is the server's; the keyword alone stays SQLite's.
        {"SELECT current_timestamp(), CURRENT_TIMESTAMP ()", "SELECT spark_current_timestamp(), spark_current_timestamp ()"},
        // overlay's words between its arguments are commas, at its own depth.
        {"SELECT overlay(a placing 'x' from 2 for f(1)), OVERLAY(b PLACING (SELECT c FROM t) FROM 1) FROM t",
         "SELECT spark_overlay(a , 'x' , 2 , f(1)), spark_overlay(b , (SELECT c FROM t) , 1) FROM t"},
        {"INSERT INTO TABLE ``.`t` VALUES (1)", "INSERT INTO ``.`t` VALUES (1)"},
        {"insert into table t select 1", "insert into t select 1"},
        {"SELECT CAST(a AS STRING), CAST(b AS date ), CAST(c AS TIMESTAMP)",
         "SELECT CAST(a AS TEXT), spark_cast_date(b), spark_cast_timestamp(c)"},
        // The operand is rewritten too; a cast to another type stays SQLite's.
        {"SELECT CAST(CAST('2024-01-05' AS DATE) AS TIMESTAMP), CAST(f(x, 'a)') AS DATE), CAST(d AS DATETIME)",
         "SELECT spark_cast_timestamp(spark_cast_date('2024-01-05')), spark_cast_date(f(x, 'a)')), "
         "CAST(d AS DATETIME)"},
        // Names and literals that only look like the forms are kept.
        {"SELECT `date` FROM `table` WHERE s = 'DATE \\'x\\''", "SELECT `date` FROM `table` WHERE s = 'DATE ''x'''"},
        {"SELECT a AS date FROM t", "SELECT a AS date FROM t"},
        {"SELECT CAST(a AS INT)", "SELECT CAST(a AS INT)"},
        {"SELECT LEFT(a, 2), right (a,1), LEFT(RIGHT(a, 3), 1)", "SELECT `LEFT`(a, 2), `right` (a,1), `LEFT`(`RIGHT`(a, 3), 1)"},
        // The join keywords stay words.
        {"SELECT 1 FROM a LEFT JOIN b ON 1 RIGHT OUTER JOIN (SELECT 1) c ON 1",
         "SELECT 1 FROM a LEFT JOIN b ON 1 RIGHT OUTER JOIN (SELECT 1) c ON 1"},
        // The schema default qualifies unquoted; the keyword stays a keyword.
        {"SELECT * FROM default.t JOIN DEFAULT.u ON 1", "SELECT * FROM `default`.t JOIN `DEFAULT`.u ON 1"},
        {"CREATE TABLE t (a INT DEFAULT 0, b TEXT DEFAULT 'default.x')",
         "CREATE TABLE t (a INT DEFAULT 0, b TEXT DEFAULT 'default.x')"},
    };
    for (const auto& rewrite : cases)
    {
        EXPECT_EQ(rewrite.second, ToSqliteStatement(rewrite.first)) << rewrite.first;
    }
}

// What the generator writes for the server's date arithmetic, EXTRACT and
// typed interval literals becomes calls of the server's functions; "/"
// divides as a double. Text inside quotes is never rewritten.
TEST(StatementShim, RewritesIntervalArithmeticExtractAndDivision)
{
    const std::pair<const char*, const char*> cases[] = {
        {"SELECT t.`seen` + make_interval(0, 3 * 1) AS c FROM t",
         "SELECT spark_datetime_add(t.`seen`, make_interval(0, 3 * 1), 1) AS c FROM t"},
        {"SELECT CAST(x AS TIMESTAMP) - make_interval(0, 0, 0, 2) FROM t",
         "SELECT spark_datetime_add(spark_cast_timestamp(x), make_interval(0, 0, 0, 2), -1) FROM t"},
        {"SELECT (a + make_interval(1)) + make_interval(0, 1)",
         "SELECT spark_datetime_add((spark_datetime_add(a, make_interval(1), 1)), make_interval(0, 1), 1)"},
        {"SELECT `s`.`t`.`c`+make_interval(f(1, (2)))",
         "SELECT spark_datetime_add(`s`.`t`.`c`, make_interval(f(1, (2))), 1)"},
        {"SELECT 'it''s' + make_interval(1)", "SELECT spark_datetime_add('it''s', make_interval(1), 1)"},
        {"SELECT make_interval(1, 2), - make_interval(1)", "SELECT make_interval(1, 2), - make_interval(1)"},
        {"SELECT a FROM t WHERE -make_interval(1) = b", "SELECT a FROM t WHERE -make_interval(1) = b"},
        {"SELECT TIMESTAMP '2024-01-31 00:00:00' + INTERVAL '1' MONTH",
         "SELECT spark_datetime_add(spark_timestamp_literal('2024-01-31 00:00:00'), spark_interval_operand('1', 'MONTH'), "
         "1)"},
        {"SELECT d - interval '1-2' year to month FROM t",
         "SELECT spark_datetime_add(d, spark_interval_operand('1-2', 'YEAR TO MONTH'), -1) FROM t"},
        {"SELECT INTERVAL '1 02:03' day  TO minute", "SELECT spark_interval('1 02:03', 'DAY TO MINUTE')"},
        {"SELECT INTERVAL 'x'", "SELECT INTERVAL 'x'"},
        {"SELECT EXTRACT(year FROM d), extract( SECOND  from t.ts) FROM t",
         "SELECT spark_extract('YEAR', d), spark_extract('SECOND', t.ts) FROM t"},
        {"SELECT 7 / 2, a/b FROM t /* c */", "SELECT 7  * 1.0 / 2, a * 1.0 /b FROM t /* c */"},
        {"SELECT 'x + make_interval(1) / EXTRACT(DAY FROM d)'", "SELECT 'x + make_interval(1) / EXTRACT(DAY FROM d)'"},
    };
    for (const auto& rewrite : cases)
    {
        EXPECT_EQ(rewrite.second, ToSqliteStatement(rewrite.first)) << rewrite.first;
    }
}

// What the dialect writes for a value with a quote, a backslash and a line
// feed is stored as the application's text.
TEST(StatementShim, EscapedTextsAreStoredAsWritten)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(":memory:", &db));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, "CREATE TABLE t (s TEXT)", nullptr, nullptr, nullptr));
    const std::string insert = ToSqliteStatement("INSERT INTO TABLE t VALUES ('o\\'k \\\\ x\\ny')");
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr)) << insert;
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, "SELECT s FROM t", -1, &statement, nullptr));
    ASSERT_EQ(SQLITE_ROW, sqlite3_step(statement));
    EXPECT_EQ("o'k \\ x\ny", std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

// Number literals with an exponent are read exactly through spark_double
// (but zeros, whose sign only SQLite's own reading keeps); the server's typed
// NaN and infinities become what SQLite holds for them.
TEST(StatementShim, RewritesExponentLiteralsAndSpecialDoubleCasts)
{
    const std::pair<const char*, const char*> cases[] = {
        {"SELECT 1.5E0, -7.6E-308, 2e+10", "SELECT spark_double('1.5E0'), -spark_double('7.6E-308'), spark_double('2e+10')"},
        {"SELECT x - -5E-324 FROM t WHERE y IN (3.25E2, 4)",
         "SELECT x - -spark_double('5E-324') FROM t WHERE y IN (spark_double('3.25E2'), 4)"},
        {"SELECT -0E0, 0.000E5, 1.5, 15, 1E", "SELECT -0E0, 0.000E5, 1.5, 15, 1E"},
        {"SELECT c1E5, `2E5`, '3E5', 4E5x", "SELECT c1E5, `2E5`, '3E5', 4E5x"},
        {"VALUES (CAST('NaN' AS DOUBLE), CAST( 'Infinity' AS FLOAT ), CAST('-Infinity' AS REAL))",
         "VALUES ('NaN', 9e999, -9e999)"},
        {"SELECT CAST('NaN' AS STRING), CAST('nan' AS DOUBLE)", "SELECT CAST('NaN' AS TEXT), CAST('nan' AS DOUBLE)"},
    };
    for (const auto& rewrite : cases)
    {
        EXPECT_EQ(rewrite.second, ToSqliteStatement(rewrite.first)) << rewrite.first;
    }
}

// The target of CREATE TABLE ... AS SELECT is made in the current schema;
// every other text stays as written.
TEST(StatementShim, ANewTableOfASelectIsNamedInTheCurrentSchema)
{
    const std::pair<const char*, const char*> cases[] = {
        {"CREATE TABLE `c` AS SELECT 1", "CREATE TABLE `my``db`.`c` AS SELECT 1"},
        {" create  table c as(select 1)", " create  table `my``db`.c as(select 1)"},
        {"CREATE TABLE `a``b` AS SELECT 1", "CREATE TABLE `my``db`.`a``b` AS SELECT 1"},
        {"CREATE TABLE s.c AS SELECT 1", "CREATE TABLE s.c AS SELECT 1"},
        {"CREATE TABLE c (a INT)", "CREATE TABLE c (a INT)"},
        {"CREATE TABLE c ASX SELECT 1", "CREATE TABLE c ASX SELECT 1"},
        {"CREATE VIEW v AS SELECT 1", "CREATE VIEW v AS SELECT 1"},
        {"CREATE TABLES", "CREATE TABLES"},
        {"SELECT 1", "SELECT 1"},
        {"", ""},
    };
    for (const auto& rewrite : cases)
    {
        EXPECT_EQ(rewrite.second, QualifyCreateTableAsSelect(rewrite.first, "my`db")) << rewrite.first;
    }
}

// Only the column types of a CREATE TABLE are marked; every other
// statement of the text, and the separators between them, stay as written.
TEST(StatementShim, TextAffinityMarksOnlyTheColumnsOfANewTable)
{
    const std::pair<const char*, const char*> cases[] = {
        {"SELECT 'a;b', `c;d`; SELECT 2;", "SELECT 'a;b', `c;d`; SELECT 2;"},
        {"SELECT 1; create table t (a INT, s STRING)", "SELECT 1; create table t (a INT, s 'STRING AS TEXT' )"},
        {"CREATE TABLE t (s STRING NOT NULL)", "CREATE TABLE t ( s 'STRING AS TEXT' NOT NULL)"},
        {"CREATE VIEW v AS SELECT 's STRING' AS s", "CREATE VIEW v AS SELECT 's STRING' AS s"},
        {"CREATEX TABLE t (s STRING)", "CREATEX TABLE t (s STRING)"},
        {"", ""},
    };
    for (const auto& marking : cases)
    {
        EXPECT_EQ(marking.second, KeepTextAffinity(marking.first)) << marking.first;
    }
}

} // namespace
