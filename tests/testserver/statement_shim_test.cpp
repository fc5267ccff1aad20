// The test server's rewriting of the server dialect into what SQLite reads,
// and the stored values it gives through SQLite.
#include "SparkCasts.h"
#include "StatementShim.h"
#include "TextAffinity.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using FerrowTestServer::KeepTextAffinity;
using FerrowTestServer::QualifyCreateTableAsSelect;
using FerrowTestServer::ToSqliteStatement;

namespace {

TEST(StatementShim, RewritesTheDialectsFormsOutsideQuotesOnly)
{
    const std::pair<const char*, const char*> cases[] = {
        {"SELECT 'it\\'s \\\\ a\\nb'", "SELECT 'it''s \\ a\nb'"},
        {"SELECT 'a''b'", "SELECT 'a''b'"},
        // SQLite's text ends at a NUL, in a literal too: an escaped one joins.
        {"SELECT x FROM t WHERE c = 'a\\0b\\0'", "SELECT x FROM t WHERE c = ('a' || char(0) || 'b' || char(0) || '')"},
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
         "SELECT spark_cast_string(a), spark_cast_date(b), spark_cast_timestamp(c)"},
        // The operand is rewritten too; a cast to another type stays SQLite's.
        {"SELECT CAST(CAST('2024-01-05' AS DATE) AS TIMESTAMP), CAST(f(x, 'a)') AS DATE), CAST(d AS DATETIME)",
         "SELECT spark_cast_timestamp(spark_cast_date('2024-01-05')), spark_cast_date(f(x, 'a)')), "
         "CAST(d AS DATETIME)"},
        // Names and literals that only look like the forms are kept.
        {"SELECT `date` FROM `table` WHERE s = 'DATE \\'x\\''", "SELECT `date` FROM `table` WHERE s = 'DATE ''x'''"},
        {"SELECT a AS date FROM t", "SELECT a AS date FROM t"},
        {"SELECT CAST(a AS BINARY)", "SELECT CAST(a AS BINARY)"},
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
         "VALUES (spark_double('NaN'), 9e999, -9e999)"},
        // Spark also reads inf, infinity and nan in any letter case, blanks around them.
        {"SELECT CAST('NaN' AS STRING), CAST('nan' AS DOUBLE), CAST(' -INF ' AS FLOAT), CAST('+infinity' AS REAL)",
         "SELECT spark_cast_string('NaN'), spark_double('NaN'), -9e999, 9e999"},
        {"SELECT CAST('Infinityx' AS DOUBLE)", "SELECT CAST(spark_cast_number('Infinityx', 'DOUBLE') AS DOUBLE)"},
    };
    for (const auto& rewrite : cases)
    {
        EXPECT_EQ(rewrite.second, ToSqliteStatement(rewrite.first)) << rewrite.first;
    }
}

// x DIV y becomes a call on the operands the operator binds: those joined
// by the operators as tight as it on its left, one operand on its right.
// CAST of a value to a number type reads text through the server's
// function inside SQLite's CAST; current_date() is the server's. Both stay
// SQLite's for SQLite's own corpus.
TEST(StatementShim, RewritesIntegralDivisionNumberCastsAndCurrentDate)
{
    const std::pair<const char*, const char*> cases[] = {
        {"SELECT 7 DIV 2, -7 div 2", "SELECT spark_div(7, 2), -spark_div(7, 2)"},
        {"SELECT a * b DIV c + 1, 1 + a DIV 2 FROM t", "SELECT spark_div(a * b, c) + 1, 1 + spark_div(a, 2) FROM t"},
        {"SELECT a / b DIV f(c, 'x)') * d", "SELECT spark_div(a  * 1.0 / b, f(c, 'x)')) * d"},
        {"SELECT x DIV 2 DIV 3, t.a DIV (b - 1), COUNT(*) DIV -2.5 FROM t",
         "SELECT spark_div(spark_div(x, 2), 3), spark_div(t.a, (b - 1)), spark_div(COUNT(*), -2.5) FROM t"},
        {"SELECT `s`.`a` DIV `b`.c, 'x' DIV 1E1", "SELECT spark_div(`s`.`a`, `b`.c), spark_div('x', spark_double('1E1'))"},
        // A name div, a call div(...) and the word in a literal stay.
        {"SELECT div FROM t WHERE a = 'p DIV q'", "SELECT div FROM t WHERE a = 'p DIV q'"},
        {"SELECT div(7, 2)", "SELECT div(7, 2)"},
        {"SELECT CAST(' 12 ' AS int), CAST(x AS BIGINT), CAST(y AS Long), CAST(z AS boolean)",
         "SELECT CAST(spark_cast_number(' 12 ', 'INT') AS INT), CAST(spark_cast_number(x, 'BIGINT') AS BIGINT), "
         "CAST(spark_cast_number(y, 'BIGINT') AS LONG), CAST(spark_cast_number(z, 'BOOLEAN') AS BOOLEAN)"},
        {"SELECT CAST(CAST(s AS SHORT) AS STRING), CAST(f(x, 'AS INT)') AS Real)",
         "SELECT spark_cast_string(CAST(spark_cast_number(s, 'SMALLINT') AS SHORT)), "
         "CAST(spark_cast_number(f(x, 'AS INT)'), 'FLOAT') AS REAL)"},
        {"SELECT current_date(), CURRENT_DATE", "SELECT spark_current_date(), spark_current_date()"},
        {"SELECT current_timestamp, x AS current_date FROM t",
         "SELECT spark_current_timestamp(), x AS current_date FROM t"},
        // Subscripts right after an operand, and the matching operators as
        // calls on the operands beside them.
        {"SELECT arr[0], f(x)[i + 1], m['k'], a [b] FROM t",
         "SELECT spark_element_at(arr, 0), spark_element_at(f(x), i + 1), spark_element_at(m, 'k'), a [b] FROM t"},
        {"SELECT s RLIKE 'a+', s NOT REGEXP '^b', lower(s) ILIKE 'C%' FROM t WHERE s RLIKE 'x'",
         "SELECT spark_rlike(s, 'a+'), NOT spark_rlike(s, '^b'), spark_ilike(lower(s), 'C%') FROM t WHERE "
         "spark_rlike(s, 'x')"},
    };
    for (const auto& rewrite : cases)
    {
        EXPECT_EQ(rewrite.second, ToSqliteStatement(rewrite.first)) << rewrite.first;
    }
    for (const char* kept : {"SELECT 7 DIV 2", "SELECT CAST('x' AS INT)"})
    {
        EXPECT_EQ(kept, ToSqliteStatement(kept, FerrowTestServer::Division::Sqlite));
    }
}

// A literal reads Spark's escapes, and a NUL in it, raw or escaped, becomes
// char(0) joined to the text around it: SQLite would end the statement
// there. No NUL reaches SQLite's reading of the statement, not even one
// outside a literal, which SQLite then refuses as a token it does not know.
TEST(StatementShim, LiteralsReadSparksEscapesAndHoldNuls)
{
    using namespace std::string_literals;
    // "\0"s is a raw NUL; "\\0" the escape Spark writes.
    const std::pair<std::string, std::string> cases[] = {
        {"SELECT 'a\\0b', '\\0'", "SELECT ('a' || char(0) || 'b'), ('' || char(0) || '')"},
        {"SELECT 'a\0b'"s, "SELECT ('a' || char(0) || 'b')"},
        {"SELECT 'x\0'"s, "SELECT ('x' || char(0) || '')"},
        {"INSERT INTO t VALUES ('\0'\0, 1)"s, "INSERT INTO t VALUES (('' || char(0) || '')\\0, 1)"},
        {"SELECT '\\u0041\\u00e9\\101\\Z\\012\\u0000.'", "SELECT ('A\xc3\xa9" "A\x1a\n' || char(0) || '.')"},
        {"SELECT '\\u00g1\\9', '\\08'", "SELECT 'u00g19', ('' || char(0) || '8')"},
    };
    for (const auto& [spark, sqlite] : cases)
    {
        const std::string rewritten = ToSqliteStatement(spark);
        EXPECT_EQ(sqlite, rewritten) << spark;
        EXPECT_EQ(std::string::npos, rewritten.find('\0')) << spark;
    }
}

// A number literal with more digits than a double holds keeps its text,
// compared as a decimal; a number compared with another value is cast to
// NUMERIC, so that an aggregate or a choice of a DECIMAL's text compares
// with it as a number. A sign that belongs to the literal goes with it.
TEST(StatementShim, KeepsWideDecimalsAndComparesNumbersAsNumbers)
{
    const std::pair<const char*, const char*> cases[] = {
        {"INSERT INTO t VALUES (-24421196173579527.7436241821, 9223372036854775808, 0.00001, 1.5)",
         "INSERT INTO t VALUES (spark_decimal('-24421196173579527.7436241821' COLLATE SPARK_DECIMAL), "
         "spark_decimal('9223372036854775808' COLLATE SPARK_DECIMAL), "
         "spark_decimal('0.00001' COLLATE SPARK_DECIMAL), 1.5)"},
        {"SELECT k FROM t GROUP BY k HAVING MAX(m) >= 100 AND 5 < MIN(m)",
         "SELECT k FROM t GROUP BY k HAVING MAX(m) >= CAST(100 AS NUMERIC) AND CAST(5 AS NUMERIC) < MIN(m)"},
        {"SELECT a FROM t WHERE COALESCE(m, 0) <= (- 1.5) OR m<>-2 OR (m) = ((2))",
         "SELECT a FROM t WHERE COALESCE(m, 0) <= (CAST(-1.5 AS NUMERIC)) OR m<>CAST(-2 AS NUMERIC) OR "
         "(m) = ((CAST(2 AS NUMERIC)))"},
        {"SELECT x - 5 = y, f(5) = y, t.5, x IN (5, 6), 9223372036854775807, 1234567890123456.5 > m",
         "SELECT x - CAST(5 AS NUMERIC) = y, f(5) = y, t.5, x IN (5, 6), 9223372036854775807, "
         "spark_decimal('1234567890123456.5' COLLATE SPARK_DECIMAL) > m"},
        {"SELECT x -5 > 1, a - 5, -- 5\n 1", "SELECT x -CAST(5 AS NUMERIC) > CAST(1 AS NUMERIC), a - 5, -- 5\n 1"},
    };
    for (const auto& rewrite : cases)
    {
        EXPECT_EQ(rewrite.second, ToSqliteStatement(rewrite.first)) << rewrite.first;
        EXPECT_EQ(rewrite.first, ToSqliteStatement(rewrite.first, FerrowTestServer::Division::Sqlite)) << rewrite.first;
    }
    EXPECT_EQ("SELECT a FROM t WHERE m != CAST(+spark_double('3E2') AS NUMERIC)",
              ToSqliteStatement("SELECT a FROM t WHERE m != +3E2"));
}

// A result column named by its expression is named as the statement wrote
// it, not with the forms of its number literals.
TEST(StatementShim, ColumnNamesKeepTheNumbersAsWritten)
{
    const std::pair<const char*, const char*> cases[] = {
        {"MAX(m) >= 100", "MAX(m) >= 100"},
        {"COALESCE(m, 0) <= (- 1.5) OR 12345678901234567.5 = x", "COALESCE(m, 0) <= (-1.5) OR 12345678901234567.5 = x"},
        {"-12345678901234567.5", "-12345678901234567.5"},
        {"m != +3E2", "m != +spark_double('3E2')"},
        // NUMERIC is named as Spark names it, by the type it stands for.
        {"CAST(x AS NUMERIC) > 1", "CAST(x AS DECIMAL(10,0)) > 1"},
    };
    for (const auto& name : cases)
    {
        EXPECT_EQ(name.second, FerrowTestServer::WithWrittenNumbers(ToSqliteStatement(name.first))) << name.first;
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

// A DOUBLE column keeps -0.0, which REAL affinity would store as the integer
// 0, and still reads a text written into it as the number it spells, in a
// table named with its schema, in a temporary one, and in one made again.
TEST(StatementShim, DoubleColumnsKeepNegativeZeroAndReadTextAsNumbers)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(":memory:", &db));
    FerrowTestServer::RegisterSparkCasts(db);
    const char* const tables[] = {"CREATE TABLE IF NOT EXISTS `main`.`t w` (k INT, `d` DOUBLE, f FLOAT)",
                                  "CREATE TABLE IF NOT EXISTS main.`t w` (k INT, `d` DOUBLE, f FLOAT)",
                                  "CREATE TEMPORARY TABLE u (k INT, `d` DOUBLE, f FLOAT)"};
    for (const char* create : tables)
    {
        const std::string marked = KeepTextAffinity(create);
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, marked.c_str(), nullptr, nullptr, nullptr)) << marked;
    }
    for (const char* table : {"`t w`", "u"})
    {
        const std::string insert = std::string("INSERT INTO ") + table +
                                   " VALUES (1, -0.0, ' 2.5'), (2, '-0.0', 'NaN'), (3, '1e3', '-Infinity'), (4, 'x', 7)";
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr)) << insert;
        const std::string update = std::string("UPDATE ") + table + " SET f = '-0' WHERE k = 4";
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, update.c_str(), nullptr, nullptr, nullptr)) << update;
        const std::string select = std::string("SELECT typeof(d), d, typeof(f), f FROM ") + table + " ORDER BY k";
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, select.c_str(), -1, &statement, nullptr));
        std::vector<std::string> cells;
        while (sqlite3_step(statement) == SQLITE_ROW)
        {
            for (int column : {0, 2})
            {
                const double value = sqlite3_column_double(statement, column + 1);
                cells.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, column))) +
                                (std::signbit(value) ? " -" : " +"));
            }
        }
        sqlite3_finalize(statement);
        const std::vector<std::string> expected = {"real -", "real +", "real -", "text +",
                                                   "real +", "real -", "text +", "real -"};
        EXPECT_EQ(expected, cells) << table;
    }
    sqlite3_close(db);
}

} // namespace
