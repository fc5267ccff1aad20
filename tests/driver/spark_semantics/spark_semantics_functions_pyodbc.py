"""spark_semantics_functions_pyodbc.py SERVER LIBRARY MESSAGES_DIR: pyodbc
through unixODBC and the product library to ferrow-hs2-server (a child on a
free port), checking functions and literals where the server answers as
Spark and SQLite on its own would not: now(), current_timestamp() and
current_date() are one instant per statement in the session's zone and take
no argument, least() skips NULLs, x DIV y is Spark's integral division, CAST
of text to a number gives NULL for text that is none, and a string literal
or parameter holding U+0000 keeps it, on the native road and on the driver's
own."""
import datetime
import decimal
import math
import os
import sys
import unittest

import pyodbc

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "product_pyodbc"))
import product_pyodbc as base  # noqa: E402  (its server child and configuration)

KEYS = "AuthMech=0;ThriftTransport=0;UseNativeQuery=1"
# The driver's own road: it translates the statement and writes parameters
# into it (an inner NUL as the escape \0).
ENGINE_KEYS = "AuthMech=0;ThriftTransport=0;UseNativeQuery=0"
ROWS_3000 = "(WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 3000) SELECT k FROM n) r"
NAN = float("nan")


def same(value, expected):
    """Equal, NaN to NaN included, and of the expected Python type."""
    if expected is None or value is None:
        return value is expected
    if isinstance(expected, float) and math.isnan(expected):
        return isinstance(value, float) and math.isnan(value)
    return type(value) is type(expected) and value == expected


class SparkFunctions(unittest.TestCase):
    server = None

    @classmethod
    def setUpClass(cls):
        cls.native = pyodbc.connect("DRIVER={%s};Host=127.0.0.1;Port=%d;%s"
                                    % (base.DRIVER_NAME, cls.server.port, KEYS), autocommit=True)
        cls.engine = pyodbc.connect("DRIVER={%s};Host=127.0.0.1;Port=%d;%s"
                                    % (base.DRIVER_NAME, cls.server.port, ENGINE_KEYS), autocommit=True)

    @classmethod
    def tearDownClass(cls):
        cls.engine.close()
        cls.native.close()

    def assert_row(self, cursor, row, expected):
        self.assertEqual(len(row), len(expected))
        for index, (value, want) in enumerate(zip(row, expected)):
            self.assertTrue(same(value, want), "column %d: %r, expected %r" % (index, value, want))

    def test_the_statements_instant_its_date_and_refused_arguments(self):
        # name, statement, expected row: one instant however often and in
        # however many rows the statement asks for it.
        cases = [
            ("one instant", "SELECT now() = current_timestamp(), current_date() = CAST(now() AS DATE), "
                            "curdate() = current_date()", (1, 1, 1)),
            ("in every row", "SELECT COUNT(DISTINCT now()), COUNT(DISTINCT current_timestamp()), COUNT(*) FROM "
                             + ROWS_3000, (1, 1, 3000)),
        ]
        for name, sql, expected in cases:
            with self.subTest(name):
                cursor = self.native.cursor()
                self.assert_row(cursor, tuple(cursor.execute(sql).fetchone()), expected)
        # The bare keywords are the calls: the session zone's TIMESTAMP and
        # DATE, not UTC text (New York is five hours behind in winter).
        cursor = self.native.cursor()
        cursor.execute("SET spark.sql.session.timeZone=America/New_York")
        try:
            for road, connection in (("native", self.native), ("engine", self.engine)):
                with self.subTest("bare keywords", road=road):
                    cursor = connection.cursor()
                    row = cursor.execute("SELECT current_timestamp = current_timestamp(), current_date = current_date(), "
                                         "hour(current_timestamp) = hour(current_timestamp()) FROM " + ROWS_3000 +
                                         " WHERE k = 1").fetchone()
                    self.assertEqual(tuple(row), (1, 1, 1))
        finally:
            self.native.cursor().execute("SET spark.sql.session.timeZone=UTC")
        # Typed as Spark types them, on both roads.
        for road, connection, sql in (
                ("native", self.native, "SELECT now(), current_timestamp(), current_date()"),
                ("native", self.native, "SELECT now(), current_timestamp, current_date"),
                ("engine", self.engine, "SELECT {fn NOW()}, {fn CURRENT_TIMESTAMP()}, {fn CURRENT_DATE()}"),
                ("engine", self.engine, "SELECT now(), current_timestamp, current_date FROM " + ROWS_3000 +
                                        " WHERE k = 1")):
            with self.subTest("typed", road=road, sql=sql):
                cursor = connection.cursor()
                now, current, today = cursor.execute(sql).fetchone()
                self.assertEqual([c[1] for c in cursor.description], [datetime.datetime, datetime.datetime,
                                                                      datetime.date])
                self.assertEqual((now, now.date()), (current, today))
        # The session's zone: five hours ahead of UTC, the instant read a
        # moment later.
        cursor = self.native.cursor()
        readings = []
        for zone in ("UTC", "+05:00"):
            cursor.execute("SET spark.sql.session.timeZone=%s" % zone)
            readings.append(cursor.execute("SELECT now()").fetchone()[0])
        cursor.execute("SET spark.sql.session.timeZone=UTC")
        self.assertEqual(round((readings[1] - readings[0]).total_seconds() / 3600), 5)
        # An argument is refused in Spark's words, naming the function written.
        for road, connection, sql, name, count in (
                ("native", self.native, "SELECT current_timestamp(3)", "current_timestamp", 1),
                ("native", self.native, "SELECT now(1, 2) FROM " + ROWS_3000 + " WHERE k < 0", "now", 2),
                ("native", self.native, "SELECT current_date(0)", "current_date", 1)):
            with self.subTest("refused", sql=sql):
                with self.assertRaises(pyodbc.Error) as raised:
                    connection.cursor().execute(sql)
                self.assertEqual(raised.exception.args[0], "42605", raised.exception.args)
                self.assertIn("[WRONG_NUM_ARGS.WITHOUT_SUGGESTION] The `%s` requires 0 parameters but the actual "
                              "number is %d. Please, refer to 'https://spark.apache.org/docs/latest/"
                              "sql-ref-functions.html' for a fix." % (name, count), raised.exception.args[1])
                self.assertNotIn("spark_", raised.exception.args[1])

    def test_spark_values_types_and_names(self):
        # One row read on both roads (the driver's road hands these on to
        # the server, translating its escapes).
        cursor = self.native.cursor()
        cursor.execute("DROP TABLE IF EXISTS fn_spark")
        cursor.execute("CREATE TABLE fn_spark (id INT, m DECIMAL(10,2), z DECIMAL(10,0), w DECIMAL(28,6), c CHAR(3), "
                       "dt DATE, ts TIMESTAMP, s STRING, arr ARRAY<INT>)")
        try:
            cursor.execute("INSERT INTO fn_spark VALUES (1, 5, 5.0, -0.5, 'ab', DATE '2024-02-29', "
                           "TIMESTAMP '2024-02-29 13:45:10.5', 'hello world', array(3, 4)), "
                           "(2, 0.0, 0.0, 0.0, 'x', NULL, NULL, NULL, NULL)")
            dec = decimal.Decimal
            # The driver's own road answers these itself, otherwise than
            # Spark: it types ROUND of a DECIMAL at negative places an INT,
            # and refuses sqrt(-1) with 22003. The server's answers are read
            # on the native road. Subscripts go to the server on both.
            NATIVE_ONLY = True
            # expression, the row's id, Spark's value (its text for a
            # DECIMAL, which keeps its type's scale), Python type, DECIMAL
            # precision and scale or None, Spark's column name on the native
            # road or None where the server names by the text as written,
            # and NATIVE_ONLY for a case of the native road alone.
            cases = [
                ("round(m, 1)", 1, "5.0", dec, (10, 1), "round(m, 1)"),
                ("round(2.5)", 1, "3", dec, (2, 0), "round(2.5)"),
                ("round(m, -1)", 1, "10", dec, (9, 0), "round(m, -1)", NATIVE_ONLY),
                ("bround(2.5)", 1, "2", dec, (2, 0), "bround(2.5)"),
                ("bround(m, -1)", 1, "0", dec, (9, 0), "bround(m, -1)"),
                ("bround(3.5)", 1, "4", dec, (2, 0), "bround(3.5)"),
                ("bround(25, -1)", 1, 20, int, None, "bround(25, -1)"),
                ("bround(2.5E0)", 1, 2.0, float, None, None),
                ("substring('hello', 0, 2)", 1, "he", str, None, None),
                ("substring(s, -5)", 1, "world", str, None, "substring(s, -5)"),
                ("substr('hello', 2, -1)", 1, "", str, None, None),
                ("sqrt(-1)", 1, NAN, float, None, None, NATIVE_ONLY),
                ("array(1, 2)[0]", 1, 1, int, None, "array(1, 2)[0]"),
                ("arr[1]", 1, 4, int, None, "arr[1]"),
                ("arr[2]", 1, None, int, None, "arr[2]"),
                ("map('k', 1)['k']", 1, 1, int, None, None),
                ("CAST(dt AS TIMESTAMP_NTZ)", 1, datetime.datetime(2024, 2, 29), datetime.datetime, None,
                 "CAST(dt AS TIMESTAMP_NTZ)"),
                ("m", 1, "5.00", dec, (10, 2), "m"),
                ("z", 1, "5", dec, (10, 0), "z"),
                ("w", 1, "-0.500000", dec, (28, 6), "w"),
                ("m", 2, "0.00", dec, (10, 2), "m"),
                ("z", 2, "0", dec, (10, 0), "z"),
                ("w", 2, "0.000000", dec, (28, 6), "w"),
                ("CAST(w AS STRING)", 1, "-0.500000", str, None, "CAST(w AS STRING)"),
                ("CAST(z AS STRING)", 2, "0", str, None, "CAST(z AS STRING)"),
                ("size(arr)", 1, 2, int, None, "size(arr)"),
                ("size(arr)", 2, -1, int, None, "size(arr)"),
                ("lpad('hi', 5, 'ab')", 1, "abahi", str, None, None),
                ("lpad(s, 3)", 1, "hel", str, None, None),
                ("reverse(s)", 1, "dlrow olleh", str, None, "reverse(s)"),
                ("reverse(arr)", 1, "[4,3]", str, None, "reverse(arr)"),
                ("initcap('sPark sql-x')", 1, "Spark Sql-x", str, None, None),
                ("date_add(dt, 1)", 1, datetime.date(2024, 3, 1), datetime.date, None, "date_add(dt, 1)"),
                ("add_months(DATE '2024-01-31', 1)", 1, datetime.date(2024, 2, 29), datetime.date, None, None),
                ("last_day(dt)", 1, datetime.date(2024, 2, 29), datetime.date, None, "last_day(dt)"),
                ("weekofyear(DATE '2021-01-03')", 1, 53, int, None, None),
                ("weekofyear(dt)", 1, 9, int, None, "weekofyear(dt)"),
                ("date_trunc('HOUR', ts)", 1, datetime.datetime(2024, 2, 29, 13), datetime.datetime, None, None),
                ("date_trunc('WEEK', ts)", 1, datetime.datetime(2024, 2, 26), datetime.datetime, None, None),
                ("trunc(dt, 'MM')", 1, datetime.date(2024, 2, 1), datetime.date, None, None),
                ("trunc(dt, 'DD')", 1, None, datetime.date, None, None),
                ("chr(65)", 1, "A", str, None, "chr(65)"),
                ("chr(321)", 1, "A", str, None, "chr(321)"),
                ("split('oneAtwoBthreeC', '[ABC]')", 1, '["one","two","three",""]', str, None, None),
                ("s RLIKE 'w.r'", 1, True, bool, None, None),
                ("s RLIKE '^w'", 1, False, bool, None, None),
                ("s ILIKE 'HELLO%'", 1, True, bool, None, None),
            ]
            for expression, row_id, value, python_type, shape, name, *only in cases:
                roads = (("native", self.native), ("engine", self.engine))
                for road, connection in roads[:1] if only else roads:
                    with self.subTest(expression, row=row_id, road=road):
                        cursor = connection.cursor()
                        got = cursor.execute("SELECT %s FROM fn_spark WHERE id = %d" % (expression, row_id)).fetchone()[0]
                        column = cursor.description[0]
                        self.assertIs(column[1], python_type)
                        if python_type is dec:
                            self.assertEqual((str(got), (column[4], column[5])), (value, shape))
                        else:
                            self.assertTrue(same(got, value), "%r, expected %r" % (got, value))
                        if road == "native" and name is not None:
                            self.assertEqual(column[0], name)
            # The driver's ROUND escape is Spark's round.
            with self.subTest("{fn ROUND(m, 1)}", road="engine"):
                cursor = self.engine.cursor()
                got = cursor.execute("SELECT {fn ROUND(m, 1)} FROM fn_spark WHERE id = 1").fetchone()[0]
                self.assertEqual((str(got), cursor.description[0][4:6]), ("5.0", (10, 1)))
            # A CHAR(3) value compares as Spark pads it beside a shorter one.
            for road, connection in (("native", self.native), ("engine", self.engine)):
                for where, ids in (("c = 'ab'", [1]), ("c = 'ab '", [1]), ("c IN ('x', 'zz')", [2]),
                                   ("c > 'ab'", [2]), ("c = 'a'", [])):
                    with self.subTest(where, road=road):
                        rows = connection.cursor().execute("SELECT id FROM fn_spark WHERE %s ORDER BY id"
                                                           % where).fetchall()
                        self.assertEqual([row[0] for row in rows], ids)
        finally:
            self.native.cursor().execute("DROP TABLE fn_spark")

    def test_least_and_integral_division(self):
        cursor = self.native.cursor()
        cursor.execute("DROP TABLE IF EXISTS fn_days")
        cursor.execute("CREATE TABLE fn_days (d DATE, e DATE)")
        try:
            cursor.execute("INSERT INTO fn_days VALUES ('2024-03-01', '2024-02-29'), (NULL, '2023-01-01')")
            # statement, expected rows, Python types of the columns, or None
            # where the values decide.
            cases = [
                ("SELECT least(3, NULL, 1, 2), least(NULL, NULL), least('b', 'abc'), greatest(2, NULL)",
                 [(1, None, "abc", 2)], None),
                ("SELECT least(d, e), least(e, d) FROM fn_days ORDER BY e",
                 [(datetime.date(2023, 1, 1), datetime.date(2023, 1, 1)),
                  (datetime.date(2024, 2, 29), datetime.date(2024, 2, 29))], [datetime.date] * 2),
                ("SELECT 7 DIV 2, -7 DIV 2, 7 div -2, 7 DIV 0, NULL DIV 2",
                 [(3, -3, -3, None, None)], [int] * 5),
                # DIV binds as tightly as * and from the left.
                ("SELECT 2 * 7 DIV 4, 1 + 7 DIV 2, 7 DIV 2 * 2, 17 DIV 5 DIV 2, div(7, 2)",
                 [(3, 4, 6, 1, 3)], [int] * 5),
                ("SELECT 7.5 DIV 2, 7 DIV 2.5, 0.3 DIV 0.1", [(3, 2, 3)], [int] * 3),
            ]
            for sql, expected, types in cases:
                with self.subTest(sql):
                    cursor = self.native.cursor()
                    rows = [tuple(row) for row in cursor.execute(sql).fetchall()]
                    self.assertEqual(len(rows), len(expected))
                    for row, want in zip(rows, expected):
                        self.assert_row(cursor, row, want)
                    if types:
                        self.assertEqual([c[1] for c in cursor.description], types)
            # x DIV y is a BIGINT, named as Spark names it.
            cursor = self.native.cursor()
            cursor.execute("SELECT 7 DIV 2")
            self.assertEqual([(c[0], c[1], c[4]) for c in cursor.description], [("(7 div 2)", int, 19)])
        finally:
            self.native.cursor().execute("DROP TABLE fn_days")

    def test_cast_of_text_that_is_no_number_is_null(self):
        # expression, value (whose type is the column's Python type).
        cases = [
            ("CAST('x' AS INT)", None, int),
            ("CAST(' 12 ' AS INT)", 12, int),
            ("CAST('12.7' AS INT)", 12, int),
            ("CAST('12abc' AS INT)", None, int),
            ("CAST('1e3' AS BIGINT)", None, int),
            ("CAST('300' AS TINYINT)", None, int),
            ("CAST('-32768' AS SMALLINT)", -32768, int),
            ("CAST('2147483648' AS INT)", None, int),
            ("CAST('x' AS DOUBLE)", None, float),
            ("CAST(' 1.5e3 ' AS DOUBLE)", 1500.0, float),
            ("CAST('-inf' AS DOUBLE)", -math.inf, float),
            ("CAST('nan' AS DOUBLE)", NAN, float),
            ("CAST(' yes ' AS BOOLEAN)", True, bool),
            ("CAST('maybe' AS BOOLEAN)", None, bool),
        ]
        cursor = self.native.cursor()
        row = cursor.execute("SELECT " + ", ".join(case[0] for case in cases)).fetchone()
        for (expression, value, python_type), got, column in zip(cases, row, cursor.description):
            with self.subTest(expression):
                self.assertTrue(same(got, value), "%r, expected %r" % (got, value))
                self.assertIs(column[1], python_type)
        # A stored text, and the driver's own road: CONVERT and CAST of
        # parameters it writes into the statement.
        cursor.execute("DROP TABLE IF EXISTS fn_texts")
        cursor.execute("CREATE TABLE fn_texts (id INT, t STRING)")
        try:
            cursor.execute("INSERT INTO fn_texts VALUES (1, '4'), (2, 'x'), (3, ' 5.9 '), (4, '6z')")
            for road, connection, sql, arguments, expected in (
                    ("native", self.native, "SELECT CAST(t AS INT) FROM fn_texts ORDER BY id", (),
                     [4, None, 5, None]),
                    ("engine", self.engine, "SELECT {fn CONVERT(t, SQL_INTEGER)} FROM fn_texts ORDER BY id", (),
                     [4, None, 5, None]),
                    ("engine", self.engine, "SELECT CAST(? AS INTEGER), {fn CONVERT(?, SQL_DOUBLE)}, "
                                            "CAST(? AS INTEGER)", ("12abc", " 2.5 ", "7.9"), [None, 2.5, 7])):
                with self.subTest(sql, road=road):
                    rows = connection.cursor().execute(sql, *arguments).fetchall()
                    got = [row[0] for row in rows] if len(rows) > 1 else list(rows[0])
                    self.assertEqual(got, expected)
        finally:
            cursor.execute("DROP TABLE fn_texts")

    def test_a_nul_in_a_literal_or_parameter_is_kept(self):
        text = "a\x00b"
        # road, statement, parameters: each reads 'a', U+0000, 'b'. (The
        # driver refuses a raw NUL in a statement's text, and an ODBC literal
        # has no escapes: the driver's road takes the NUL as a parameter.)
        cases = [
            ("native", self.native, "SELECT 'a\\0b'", ()),
            ("native", self.native, "SELECT 'a\\u0000b'", ()),
            ("native", self.native, "SELECT concat('a', '\\0', 'b')", ()),
            ("engine", self.engine, "SELECT ?", (text,)),
        ]
        for road, connection, sql, arguments in cases:
            with self.subTest(repr(sql), road=road):
                value = connection.cursor().execute(sql, *arguments).fetchone()[0]
                self.assertEqual((value, len(value)), (text, 3))
        cursor = self.native.cursor()
        cursor.execute("DROP TABLE IF EXISTS fn_nul")
        cursor.execute("CREATE TABLE fn_nul (id INT, s STRING)")
        try:
            cursor.execute("INSERT INTO fn_nul VALUES (1, 'c\\0d\\0')")
            self.engine.cursor().execute("INSERT INTO fn_nul VALUES (?, ?)", 2, text)
            self.engine.cursor().execute("INSERT INTO fn_nul VALUES (?, ?)", 3, "\x00z")
            for road, connection in (("native", self.native), ("engine", self.engine)):
                with self.subTest("stored", road=road):
                    rows = connection.cursor().execute("SELECT id, s, length(s) FROM fn_nul ORDER BY id").fetchall()
                    self.assertEqual([tuple(row) for row in rows], [(1, "c\x00d\x00", 4), (2, text, 3), (3, "\x00z", 2)])
            found = self.engine.cursor().execute("SELECT id FROM fn_nul WHERE s = ?", text).fetchall()
            self.assertEqual([row[0] for row in found], [2])
        finally:
            cursor.execute("DROP TABLE fn_nul")


def main():
    return base.run_case_against_server(SparkFunctions, "ferrow-spark-functions-")


if __name__ == "__main__":
    sys.exit(main())
