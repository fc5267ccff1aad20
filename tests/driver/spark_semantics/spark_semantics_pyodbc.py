"""spark_semantics_pyodbc.py SERVER LIBRARY MESSAGES_DIR: pyodbc through
unixODBC and the product library to ferrow-hs2-server (a child on a free
port), checking that the server answers as the Spark it poses as where
SQLite on its own would not: DECIMAL columns compare, sort and add as
numbers (the same statements over a DOUBLE column give the same rows),
and so do their aggregates, COALESCE and CASE compared with numbers, on
the driver's own road as on the native one; DECIMAL(38,10) keeps all 38
digits through literals, parameters, sums and comparisons; DOUBLE keeps
the sign of zero, NaN and the infinities as doubles; aggregates of typed
columns keep their types, CAST to DATE and TIMESTAMP
converts, an INTERVAL literal is an interval of its qualifier's type valued
as a stored one, typed literals and bound values keep Spark's types and
names, and refusals carry Spark's SQLSTATEs."""
import datetime
import decimal
import math
import os
import random
import struct
import sys
import unittest

import pyodbc

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "product_pyodbc"))
import product_pyodbc as base  # noqa: E402  (its server child and configuration)

KEYS = "AuthMech=0;ThriftTransport=0;UseNativeQuery=1"
# The driver's own road: it rewrites the statement and writes parameters
# into it, as the server takes no parameter markers.
ENGINE_KEYS = "AuthMech=0;ThriftTransport=0;UseNativeQuery=0"
# Values of different digit counts, where text order and number order part.
AMOUNTS = [(1, "80.00"), (2, "999.99"), (3, "1200.00"), (4, "45.25"), (5, "120.50"), (6, "7.5"), (7, "-3.10"),
           (8, "10000.01"), (9, None)]


class SparkSemantics(unittest.TestCase):
    server = None

    @classmethod
    def setUpClass(cls):
        cls.connection = pyodbc.connect("DRIVER={%s};Host=127.0.0.1;Port=%d;%s"
                                        % (base.DRIVER_NAME, cls.server.port, KEYS), autocommit=True)
        cls.engine_connection = pyodbc.connect("DRIVER={%s};Host=127.0.0.1;Port=%d;%s"
                                               % (base.DRIVER_NAME, cls.server.port, ENGINE_KEYS), autocommit=True)
        cursor = cls.connection.cursor()
        for table, column_type in (("amounts_decimal", "DECIMAL(10,2)"), ("amounts_double", "DOUBLE")):
            cursor.execute("DROP TABLE IF EXISTS %s" % table)
            cursor.execute("CREATE TABLE %s (id INT, amount %s)" % (table, column_type))
            cursor.execute("INSERT INTO %s VALUES %s" % (table, ", ".join(
                "(%d, %s)" % (key, value or "NULL") for key, value in AMOUNTS)))

    @classmethod
    def tearDownClass(cls):
        cursor = cls.connection.cursor()
        for table in ("amounts_decimal", "amounts_double"):
            cursor.execute("DROP TABLE IF EXISTS %s" % table)
        cls.engine_connection.close()
        cls.connection.close()

    def ids(self, sql):
        return [row[0] for row in self.connection.cursor().execute(sql).fetchall()]

    def test_decimal_filters_and_sorts_as_its_double_twin(self):
        statements = [
            ("greater than an integer", "SELECT id FROM {t} WHERE amount > 200 ORDER BY id", [2, 3, 8]),
            ("less than a decimal", "SELECT id FROM {t} WHERE amount < 45.3 ORDER BY id", [4, 6, 7]),
            ("equal across scales", "SELECT id FROM {t} WHERE amount = 80 ORDER BY id", [1]),
            ("between", "SELECT id FROM {t} WHERE amount BETWEEN 45.25 AND 120.50 ORDER BY id", [1, 4, 5]),
            ("in a list", "SELECT id FROM {t} WHERE amount IN (7.50, 1200) ORDER BY id", [3, 6]),
            ("descending", "SELECT id FROM {t} WHERE amount IS NOT NULL ORDER BY amount DESC", [8, 3, 2, 5, 1, 4, 6, 7]),
            ("ascending", "SELECT id FROM {t} WHERE amount IS NOT NULL ORDER BY amount", [7, 6, 4, 1, 5, 2, 3, 8]),
            ("column against column",
             "SELECT a.id FROM {t} a JOIN {t} b ON b.id = 2 WHERE a.amount > b.amount ORDER BY a.id", [3, 8]),
        ]
        for name, sql, expected in statements:
            for table in ("amounts_decimal", "amounts_double"):
                with self.subTest(name, table=table):
                    self.assertEqual(self.ids(sql.format(t=table)), expected)

    def test_decimal_aggregates_and_choices_compare_with_numbers_as_their_double_twin(self):
        # An aggregate, COALESCE, CASE or derived column of a DECIMAL is no
        # column itself; compared with a number it must still compare as one.
        # Groups by id % 3: {3, 6, 9}, {1, 4, 7}, {2, 5, 8}.
        statements = [
            ("HAVING MAX", "SELECT id % 3 AS g FROM {t} GROUP BY id % 3 HAVING MAX(amount) >= 1000 ORDER BY g", [0, 2]),
            ("HAVING MIN", "SELECT id % 3 AS g FROM {t} GROUP BY id % 3 HAVING MIN(amount) < 10 ORDER BY g", [0, 1]),
            ("HAVING SUM", "SELECT id % 3 AS g FROM {t} GROUP BY id % 3 HAVING SUM(amount) > 10000 ORDER BY g", [2]),
            ("number first", "SELECT id % 3 AS g FROM {t} GROUP BY id % 3 HAVING 1000 <= MAX(amount) ORDER BY g",
             [0, 2]),
            ("WHERE COALESCE", "SELECT id FROM {t} WHERE COALESCE(amount, 0) > 100 ORDER BY id", [2, 3, 5, 8]),
            ("negative number", "SELECT id FROM {t} WHERE COALESCE(amount, 0) <= -1 ORDER BY id", [7]),
            ("CASE", "SELECT id FROM {t} WHERE CASE WHEN amount > 0 THEN amount ELSE 0 END < 50 ORDER BY id",
             [4, 6, 7, 9]),
            ("derived column",
             "SELECT g FROM (SELECT id % 3 AS g, MAX(amount) AS mx FROM {t} GROUP BY id % 3) x WHERE mx >= 1000 "
             "ORDER BY g", [0, 2]),
            ("selected comparison", "SELECT MAX(amount) >= 100000, MIN(amount) < 0, MAX(amount) > 9999.5 FROM {t}",
             [False, True, True]),
        ]
        for road, connection in (("native", self.connection), ("engine", self.engine_connection)):
            for name, sql, expected in statements:
                for table in ("amounts_decimal", "amounts_double"):
                    with self.subTest(name, road=road, table=table):
                        rows = connection.cursor().execute(sql.format(t=table)).fetchall()
                        got = list(rows[0]) if name == "selected comparison" else [row[0] for row in rows]
                        self.assertEqual([bool(v) for v in got] if name == "selected comparison" else got, expected)

    def test_wide_decimals_keep_every_digit(self):
        # 37 and 38 digits, 27 and 28 before the point, of both signs;
        # neighbours that part only in the last digit, where a double holds
        # 15 or 16. Written by literal on the native road, by parameter one
        # row at a time, and by a parameter array (whose first row gives the
        # array's precision).
        generator = random.Random(38)
        # Python's own decimals keep 28 digits unless told otherwise, in the
        # sums here and in pyodbc's conversion of a parameter array.
        decimal.getcontext().prec = 60

        def randoms(count):
            return [decimal.Decimal("%s%d.%010d" % (generator.choice("-+"), generator.randrange(10 ** 26, 10 ** 27),
                                                    generator.randrange(10 ** 10))) for _ in range(count)]

        widest = decimal.Decimal("9999999999999999999999999999.9999999999")
        by_literal = [widest, -widest, decimal.Decimal("-24421196173579527.7436241821")] + randoms(20)
        by_parameter = [decimal.Decimal("-1234567890123456789012345678.1234567890")] + randoms(20)
        by_array = [decimal.Decimal("1234567890123456789012345678.1234567891"),
                    decimal.Decimal("-24421196173579527.7436241822"), decimal.Decimal("0.0000000001")] + randoms(20)
        values = by_literal + by_parameter + by_array
        cursor = self.engine_connection.cursor()
        cursor.execute("CREATE TABLE wide (id INT, big DECIMAL(38,10))")
        try:
            native = self.connection.cursor()
            native.execute("INSERT INTO wide VALUES " + ", ".join(
                "(%d, %s)" % (i, value) for i, value in enumerate(by_literal)))
            for i, value in enumerate(by_parameter, len(by_literal)):
                cursor.execute("INSERT INTO wide VALUES (?, ?)", i, value)
            array = self.engine_connection.cursor()
            array.fast_executemany = True
            array.executemany("INSERT INTO wide VALUES (?, ?)",
                              list(enumerate(by_array, len(by_literal) + len(by_parameter))))
            for road, connection in (("native", self.connection), ("engine", self.engine_connection)):
                with self.subTest("read back", road=road):
                    rows = connection.cursor().execute("SELECT id, big FROM wide ORDER BY id").fetchall()
                    self.assertEqual([row[1] for row in rows], values)
                with self.subTest("sorted", road=road):
                    rows = connection.cursor().execute("SELECT big FROM wide ORDER BY big DESC").fetchall()
                    self.assertEqual([row[0] for row in rows], sorted(values, reverse=True))
                with self.subTest("aggregates", road=road):
                    row = connection.cursor().execute("SELECT SUM(big), MIN(big), MAX(big) FROM wide").fetchone()
                    self.assertEqual(tuple(row), (sum(values), min(values), max(values)))
            for threshold in (by_literal[2], by_array[1], by_parameter[0], by_array[5]):
                with self.subTest("compared with a parameter", threshold=threshold):
                    count = cursor.execute("SELECT COUNT(*) FROM wide WHERE big > ?", threshold).fetchone()[0]
                    self.assertEqual(count, sum(1 for value in values if value > threshold))
                with self.subTest("compared with a literal", threshold=threshold):
                    count = self.connection.cursor().execute(
                        "SELECT COUNT(*) FROM wide WHERE big <= %s" % threshold).fetchone()[0]
                    self.assertEqual(count, sum(1 for value in values if value <= threshold))
            # A wide literal or parameter selected is the DECIMAL Spark types.
            for road, connection, sql, arguments in (
                    ("native", self.connection, "SELECT -24421196173579527.7436241821", ()),
                    ("engine", self.engine_connection, "SELECT ?", (decimal.Decimal("-24421196173579527.7436241821"),))):
                with self.subTest("selected", road=road):
                    selected = connection.cursor()
                    self.assertEqual(selected.execute(sql, *arguments).fetchone()[0],
                                     decimal.Decimal("-24421196173579527.7436241821"))
                    self.assertEqual([(c[1], c[4], c[5]) for c in selected.description], [(decimal.Decimal, 27, 10)])
            # Named as written, not by the server's own forms.
            named = self.connection.cursor().execute("SELECT MAX(big) >= 100, -24421196173579527.7436241821 FROM wide")
            self.assertEqual([c[0] for c in named.description], ["MAX(big) >= 100", "-24421196173579527.7436241821"])
        finally:
            cursor.execute("DROP TABLE wide")

    def assert_doubles(self, got, expected):
        """Equal as doubles, the sign of a zero and NaN included."""
        self.assertEqual(len(got), len(expected))
        for value, want in zip(got, expected):
            if want is None or value is None:
                self.assertEqual(value, want)
            elif math.isnan(want):
                self.assertIsInstance(value, float)
                self.assertTrue(math.isnan(value), (got, expected))
            else:
                self.assertIsInstance(value, float)
                self.assertEqual((value, math.copysign(1, value)), (want, math.copysign(1, want)), (got, expected))

    def test_doubles_keep_the_sign_of_zero_nan_and_the_infinities(self):
        nan, inf = float("nan"), float("inf")
        cursor = self.engine_connection.cursor()
        cursor.execute("CREATE TABLE specials (id INT, d DOUBLE, f FLOAT)")
        try:
            # By literal on the native road, by parameter on the driver's,
            # and as text, which a DOUBLE column reads as the number.
            self.connection.cursor().execute(
                "INSERT INTO specials VALUES (1, -0.0, -0.0), (2, CAST('NaN' AS DOUBLE), CAST('NaN' AS FLOAT)), "
                "(3, CAST('Infinity' AS DOUBLE), CAST('-Infinity' AS FLOAT)), (4, -0E0, 2.5)")
            for key, value in ((5, -0.0), (6, nan), (7, -inf), (8, inf)):
                cursor.execute("INSERT INTO specials VALUES (?, ?, ?)", key, value, value)
            self.connection.cursor().execute("INSERT INTO specials VALUES (9, '-0.0', '2.5'), (10, ' 7 ', 'NaN')")
            expected = {1: (-0.0, -0.0), 2: (nan, nan), 3: (inf, -inf), 4: (-0.0, 2.5), 5: (-0.0, -0.0),
                        6: (nan, nan), 7: (-inf, -inf), 8: (inf, inf), 9: (-0.0, 2.5), 10: (7.0, nan)}
            for road, connection in (("native", self.connection), ("engine", self.engine_connection)):
                with self.subTest("read back", road=road):
                    rows = connection.cursor().execute("SELECT id, d, f FROM specials ORDER BY id").fetchall()
                    self.assertEqual([row[0] for row in rows], sorted(expected))
                    for row in rows:
                        self.assert_doubles([row[1], row[2]], list(expected[row[0]]))
                with self.subTest("ordered and compared as numbers", road=road):
                    rows = connection.cursor().execute(
                        "SELECT id FROM specials WHERE d > -1 AND d < 100 ORDER BY d, id").fetchall()
                    self.assertEqual([row[0] for row in rows], [1, 4, 5, 9, 10])
                    rows = connection.cursor().execute("SELECT id FROM specials WHERE d = 0 ORDER BY id").fetchall()
                    self.assertEqual([row[0] for row in rows], [1, 4, 5, 9])
            # Selected, by cast and by parameter, they are DOUBLEs (a bare -0.0 is a
            # DECIMAL literal to Spark, whose zero has no sign).
            for road, connection, sql, arguments in (
                    ("native", self.connection,
                     "SELECT CAST('-0.0' AS DOUBLE), CAST('NaN' AS DOUBLE), CAST('Infinity' AS DOUBLE), "
                     "CAST('-Infinity' AS DOUBLE)", ()),
                    ("engine", self.engine_connection, "SELECT ?, ?, ?, ?", (-0.0, nan, inf, -inf))):
                with self.subTest("selected", road=road):
                    selected = connection.cursor()
                    self.assert_doubles(list(selected.execute(sql, *arguments).fetchone()), [-0.0, nan, inf, -inf])
                    self.assertEqual([c[1] for c in selected.description], [float] * 4)
        finally:
            cursor.execute("DROP TABLE specials")

    def test_decimal_aggregates_are_exact_decimals(self):
        cursor = self.connection.cursor()
        row = cursor.execute("SELECT MIN(amount), MAX(amount), SUM(amount), AVG(amount), COUNT(amount) "
                             "FROM amounts_decimal").fetchone()
        self.assertEqual(tuple(row), (decimal.Decimal("-3.10"), decimal.Decimal("10000.01"),
                                      decimal.Decimal("12450.15"), decimal.Decimal("1556.268750"), 8))
        # name, type code, precision, scale as Spark widens them.
        self.assertEqual([(c[1], c[4], c[5]) for c in cursor.description],
                         [(decimal.Decimal, 10, 2), (decimal.Decimal, 10, 2), (decimal.Decimal, 20, 2),
                          (decimal.Decimal, 14, 6), (int, 19, 0)])
        twin = cursor.execute("SELECT MIN(amount), MAX(amount), SUM(amount), AVG(amount) "
                              "FROM amounts_double").fetchone()
        self.assertEqual([float(value) for value in row[:4]], [round(value, 6) for value in twin])
        row = cursor.execute("SELECT ABS(amount), COALESCE(amount, amount) FROM amounts_decimal "
                             "WHERE amount < 0").fetchone()
        self.assertEqual(tuple(row), (decimal.Decimal("3.10"), decimal.Decimal("-3.10")))
        self.assertEqual([(c[1], c[4], c[5]) for c in cursor.description],
                         [(decimal.Decimal, 10, 2), (decimal.Decimal, 10, 2)])
        # Tenths add up exactly, as no double does.
        cursor.execute("CREATE TABLE tenths (v DECIMAL(10,2))")
        try:
            cursor.execute("INSERT INTO tenths VALUES (0.10), (0.10), ('0.1')")
            self.assertEqual(tuple(cursor.execute("SELECT SUM(v), SUM(v) = 0.3 FROM tenths").fetchone()),
                             (decimal.Decimal("0.30"), True))
        finally:
            cursor.execute("DROP TABLE tenths")

    def test_grouped_sums_follow_the_numbers(self):
        rows = self.connection.cursor().execute(
            "SELECT CASE WHEN amount > 100 THEN 'big' ELSE 'small' END AS size, SUM(amount) AS total "
            "FROM amounts_decimal WHERE amount IS NOT NULL GROUP BY 1 ORDER BY total DESC").fetchall()
        self.assertEqual([tuple(row) for row in rows],
                         [("big", decimal.Decimal("12320.50")), ("small", decimal.Decimal("129.65"))])

    def test_min_and_max_of_dates_and_timestamps_arrive_typed(self):
        cursor = self.connection.cursor()
        cursor.execute("CREATE TABLE events (d DATE, ts TIMESTAMP)")
        try:
            cursor.execute("INSERT INTO events VALUES ('2024-02-29', '2024-01-05 10:30:15.5'), "
                           "('2023-12-31', '2024-01-05 09:00:00'), ('2024-10-01', '2023-07-01 23:59:59')")
            row = cursor.execute("SELECT MIN(d), MAX(d), MIN(ts), MAX(ts) AS latest FROM events").fetchone()
            self.assertEqual(tuple(row), (datetime.date(2023, 12, 31), datetime.date(2024, 10, 1),
                                          datetime.datetime(2023, 7, 1, 23, 59, 59),
                                          datetime.datetime(2024, 1, 5, 10, 30, 15, 500000)))
            self.assertEqual([c[1] for c in cursor.description],
                             [datetime.date, datetime.date, datetime.datetime, datetime.datetime])
            # Calls that choose one of their values keep the columns' type;
            # mixed with text they are text.
            row = cursor.execute("SELECT COALESCE(d, d), GREATEST(ts, ts), IFNULL(d, d) AS first_day, "
                                 "COALESCE(d, 'none') FROM events ORDER BY d").fetchone()
            self.assertEqual(tuple(row), (datetime.date(2023, 12, 31), datetime.datetime(2024, 1, 5, 9, 0),
                                          datetime.date(2023, 12, 31), "2023-12-31"))
            self.assertEqual([c[1] for c in cursor.description],
                             [datetime.date, datetime.datetime, datetime.date, str])
        finally:
            cursor.execute("DROP TABLE events")

    def test_casts_to_date_and_timestamp_convert(self):
        cursor = self.connection.cursor()
        row = cursor.execute("SELECT CAST('2024-01-05 10:30:00' AS DATE), CAST(' 2024-01-05 ' AS TIMESTAMP), "
                             "CAST('not a date' AS DATE), CAST('2024-02-30' AS TIMESTAMP), "
                             "CAST(CAST('2024-03-01 08:00' AS TIMESTAMP) AS DATE)").fetchone()
        self.assertEqual(tuple(row), (datetime.date(2024, 1, 5), datetime.datetime(2024, 1, 5), None, None,
                                      datetime.date(2024, 3, 1)))
        self.assertEqual([c[1] for c in cursor.description],
                         [datetime.date, datetime.datetime, datetime.date, datetime.datetime, datetime.date])

    def test_interval_literals_are_typed_and_valued_as_stored_intervals(self):
        # pyodbc hands the columns of SQL_INTERVAL_YEAR_TO_MONTH (107) and
        # SQL_INTERVAL_DAY_TO_SECOND (110) to these converters as the driver's
        # interval fields; a column of another type never reaches them.
        self.connection.add_output_converter(
            107, lambda raw: ("year to month",) + struct.unpack_from("<2I", raw))
        self.connection.add_output_converter(
            110, lambda raw: ("day to second",) + struct.unpack_from("<5I", raw))
        try:
            cursor = self.connection.cursor()
            row = cursor.execute("SELECT INTERVAL '1-2' YEAR TO MONTH AS ym, c_interval_ym, "
                                 "INTERVAL '3 04:05:06.789' DAY TO SECOND AS dt, c_interval_dt FROM all_types "
                                 "WHERE c_interval_ym IS NOT NULL").fetchone()
            year_to_month = ("year to month", 1, 2)
            day_to_second = ("day to second", 3, 4, 5, 6, 789000000)
            self.assertEqual(tuple(row), (year_to_month, year_to_month, day_to_second, day_to_second))
            # A stored interval equals the literal of its value.
            matched = cursor.execute("SELECT COUNT(*) FROM all_types WHERE c_interval_ym = INTERVAL '1-2' YEAR TO MONTH"
                                     " AND c_interval_dt = INTERVAL '3 04:05:06.789' DAY TO SECOND").fetchone()[0]
            self.assertEqual(matched, 1)
        finally:
            self.connection.clear_output_converters()

    def test_parameters_arrive_with_sparks_types(self):
        # The driver writes each bound value as a typed literal of the
        # server's (the default road: the server takes no markers).
        connection = pyodbc.connect("DRIVER={%s};Host=127.0.0.1;Port=%d;AuthMech=0;ThriftTransport=0"
                                    % (base.DRIVER_NAME, self.server.port), autocommit=True)
        try:
            cases = [(7, int), (2 ** 40, int), (1.5, float), ("text", str), (True, bool),
                     (decimal.Decimal("12.50"), decimal.Decimal), (decimal.Decimal("-0.05"), decimal.Decimal),
                     (datetime.date(2024, 2, 29), datetime.date),
                     (datetime.datetime(2024, 1, 2, 3, 4, 5, 600000), datetime.datetime),
                     (b"\x01\x02", bytearray)]
            for value, python_type in cases:
                with self.subTest(value=value):
                    cursor = connection.cursor()
                    read = cursor.execute("SELECT ?", value).fetchone()[0]
                    self.assertIs(cursor.description[0][1], python_type)
                    self.assertEqual(read, value)
                    # pyodbc hands binary data over as bytes.
                    self.assertIs(type(read), bytes if python_type is bytearray else python_type)
            # Date arithmetic over a typed column, and an aggregate of it.
            cursor = connection.cursor()
            cursor.execute("CREATE TABLE stamps (ts TIMESTAMP)")
            try:
                cursor.execute("INSERT INTO stamps VALUES ('2024-02-28 10:00:00'), ('2024-03-01 09:30:00.5')")
                row = cursor.execute("SELECT MIN({fn TIMESTAMPADD(SQL_TSI_DAY, 1, ts)}), "
                                     "MAX({fn TIMESTAMPADD(SQL_TSI_HOUR, 2, ts)}), "
                                     "{fn TIMESTAMPADD(SQL_TSI_MONTH, 1, MIN(ts))} FROM stamps").fetchone()
                self.assertEqual(tuple(row), (datetime.datetime(2024, 2, 29, 10, 0),
                                              datetime.datetime(2024, 3, 1, 11, 30, 0, 500000),
                                              datetime.datetime(2024, 3, 28, 10, 0)))
                self.assertEqual([c[1] for c in cursor.description], [datetime.datetime] * 3)
            finally:
                cursor.execute("DROP TABLE stamps")
        finally:
            connection.close()

    def test_literals_are_typed_and_named_as_spark_names_them(self):
        self.connection.add_output_converter(107, lambda raw: struct.unpack_from("<2I", raw))
        try:
            cursor = self.connection.cursor()
            row = cursor.execute("SELECT TIMESTAMP '2024-01-02 03:04:05.25', DATE '2024-01-02', 12.50, "
                                 "INTERVAL '1-2' YEAR TO MONTH, DATE '2024-01-31' + INTERVAL '1' MONTH").fetchone()
            self.assertEqual(tuple(row), (datetime.datetime(2024, 1, 2, 3, 4, 5, 250000), datetime.date(2024, 1, 2),
                                          decimal.Decimal("12.50"), (1, 2), datetime.date(2024, 2, 29)))
            self.assertEqual([c[0] for c in cursor.description],
                             ["TIMESTAMP '2024-01-02 03:04:05.25'", "DATE '2024-01-02'", "12.50",
                              "INTERVAL '1-2' YEAR TO MONTH", "DATE '2024-01-31' + INTERVAL '1' MONTH"])
            self.assertEqual([c[1] for c in cursor.description][:3], [datetime.datetime, datetime.date, decimal.Decimal])
            self.assertIs(cursor.description[4][1], datetime.date)
        finally:
            self.connection.clear_output_converters()

    def test_refusals_carry_sparks_states(self):
        # The driver hands the server's SQLSTATE on as it came.
        cases = [
            ("SELECT * FROM no_such_table", "42P01", "[TABLE_OR_VIEW_NOT_FOUND] The table or view `no_such_table`"),
            ("SELECT no_column FROM amounts_decimal", "42703", "[UNRESOLVED_COLUMN.WITHOUT_SUGGESTION]"),
            ("SELEC 1", "42601", "[PARSE_SYNTAX_ERROR] Syntax error at or near 'SELEC'"),
        ]
        for sql, state, message in cases:
            with self.subTest(sql):
                with self.assertRaises(pyodbc.Error) as raised:
                    self.connection.cursor().execute(sql)
                self.assertEqual(raised.exception.args[0], state, raised.exception.args)
                self.assertIn(message, raised.exception.args[1])


def main():
    return base.run_case_against_server(SparkSemantics, "ferrow-spark-semantics-")


if __name__ == "__main__":
    sys.exit(main())
