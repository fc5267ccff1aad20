"""spark_semantics_names_pyodbc.py SERVER LIBRARY MESSAGES_DIR: pyodbc
through unixODBC and the product library to ferrow-hs2-server (a child on a
free port), a table of Spark's forms with the value, type and column name
Spark answers, on the native road (UseNativeQuery=1: the server names the
columns) and on the driver's own (it names an unaliased expression of a
statement it writes EXPR_1, EXPR_2, ...; one it sends as written, such as
one with TRUE, the server names): CAST of a BOOLEAN to STRING, CAST to
NUMERIC, division, unquoted intervals, offset pattern letters, typeof(),
array() and map(), a TIMESTAMP_LTZ column; and the refusals of map()."""
import datetime
import decimal
import os
import struct
import sys
import unittest

import pyodbc

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "product_pyodbc"))
import product_pyodbc as base  # noqa: E402  (its server child and configuration)

ROADS = (("native", "UseNativeQuery=1"), ("engine", "UseNativeQuery=0"))
# pyodbc reads SQL_INTERVAL_* columns through a converter: the bytes.
INTERVAL_TYPES = range(101, 114)


def day_time(days, hours, minutes, seconds, fraction, negative=False):
    return struct.pack("<IIIIIB3x", days, hours, minutes, seconds, fraction, int(negative))


# statement, (Spark's name, Python type, value) per column, and the names
# the driver's engine gives on its road (None: the statement goes as
# written, and Spark's stand).
CASES = [
    ("SELECT CAST(TRUE AS STRING), CAST(FALSE AS STRING)",
     [("CAST(TRUE AS STRING)", str, "true"), ("CAST(FALSE AS STRING)", str, "false")], None),
    ("SELECT CAST(12.5 AS NUMERIC), CAST(-12.5 AS DECIMAL), CAST(12.4 AS DEC)",
     [("CAST(12.5 AS DECIMAL(10,0))", decimal.Decimal, decimal.Decimal("13")),
      ("CAST(-12.5 AS DECIMAL(10,0))", decimal.Decimal, decimal.Decimal("-13")),
      ("CAST(12.4 AS DECIMAL(10,0))", decimal.Decimal, decimal.Decimal("12"))], ["EXPR_1", "EXPR_2", "EXPR_3"]),
    ("SELECT CAST(1.5 AS STRING), 5 / 2, upper(CAST(1 / 4 AS STRING))",
     [("CAST(1.5 AS STRING)", str, "1.5"), ("5 / 2", float, 2.5), ("upper(CAST(1 / 4 AS STRING))", str, "0.25")],
     ["EXPR_1", "EXPR_2", "EXPR_3"]),
    ("SELECT INTERVAL 1 HOUR, INTERVAL -90 MINUTES, INTERVAL 2 WEEKS",
     [("INTERVAL '01' HOUR", bytes, day_time(0, 1, 0, 0, 0)),
      ("INTERVAL '-90' MINUTE", bytes, day_time(0, 1, 30, 0, 0, True)),
      ("INTERVAL '14' DAY", bytes, day_time(14, 0, 0, 0, 0))], None),
    ("SELECT TIMESTAMP '2024-01-01 10:00:00' + INTERVAL 1 HOUR",
     [("TIMESTAMP '2024-01-01 10:00:00' + INTERVAL '01' HOUR", datetime.datetime,
       datetime.datetime(2024, 1, 1, 11, 0))], None),
    ("SELECT typeof(1), typeof(1.5), typeof(10000000000), typeof('a'), typeof(TRUE), typeof(array(1, 2))",
     [("typeof(1)", str, "int"), ("typeof(1.5)", str, "decimal(2,1)"), ("typeof(10000000000)", str, "bigint"),
      ("typeof('a')", str, "string"), ("typeof(TRUE)", str, "boolean"), ("typeof(array(1, 2))", str, "array<int>")],
     None),
    ("SELECT array(1, 2), array(1.5, 2), array('a', NULL), map('b', 2, 'a', 1)",
     [("array(1, 2)", str, "[1,2]"), ("array(1.5, 2)", str, "[1.5,2.0]"), ("array('a', NULL)", str, '["a",null]'),
      ("map('b', 2, 'a', 1)", str, '{"a":1,"b":2}')], None),
    ("SELECT 1 + 1, TRUE", [("1 + 1", int, 2), ("TRUE", bool, True)], None),
    ("SELECT 1 + 1, 'x' AS named, 2 * 3", [("1 + 1", int, 2), ("named", str, "x"), ("2 * 3", int, 6)],
     ["EXPR_1", "named", "EXPR_2"]),
]


class SparkNames(unittest.TestCase):
    server = None

    @classmethod
    def setUpClass(cls):
        cls.connections = {}
        for road, keys in ROADS:
            connection = pyodbc.connect("DRIVER={%s};Host=127.0.0.1;Port=%d;AuthMech=0;ThriftTransport=0;%s"
                                        % (base.DRIVER_NAME, cls.server.port, keys), autocommit=True)
            for code in INTERVAL_TYPES:
                connection.add_output_converter(code, bytes)
            cls.connections[road] = connection

    @classmethod
    def tearDownClass(cls):
        for connection in cls.connections.values():
            connection.close()

    def check(self, road, sql, columns, names):
        cursor = self.connections[road].cursor()
        row = tuple(cursor.execute(sql).fetchone())
        self.assertEqual([c[0] for c in cursor.description], names)
        self.assertEqual([c[1] for c in cursor.description], [str if t is bytes else t for _, t, _ in columns])
        for value, (_, kind, want) in zip(row, columns):
            self.assertEqual((type(value), value), (kind, want))

    def test_sparks_forms_answer_with_sparks_values_types_and_names(self):
        for sql, columns, engine_names in CASES:
            for road, _ in ROADS:
                names = engine_names if road == "engine" and engine_names else [name for name, _, _ in columns]
                with self.subTest(sql, road=road):
                    self.check(road, sql, columns, names)

    def test_a_timestamp_ltz_column_is_a_timestamp(self):
        cursor = self.connections["native"].cursor()
        cursor.execute("DROP TABLE IF EXISTS names_ltz")
        cursor.execute("CREATE TABLE names_ltz (t TIMESTAMP_LTZ)")
        try:
            cursor.execute("INSERT INTO names_ltz VALUES ('2024-01-01 12:00:00')")
            for road, _ in ROADS:
                with self.subTest(road=road):
                    cursor = self.connections[road].cursor()
                    cursor.execute("SET spark.sql.session.timeZone=America/New_York")
                    try:
                        sql = "SELECT t, date_format(t, 'HH:mm XXX'), typeof(t) FROM names_ltz"
                        row = tuple(cursor.execute(sql).fetchone())
                        self.assertEqual([(c[0], c[1]) for c in cursor.description][0], ("t", datetime.datetime))
                        self.assertEqual(row, (datetime.datetime(2024, 1, 1, 7, 0), "07:00 -05:00", "timestamp"))
                    finally:
                        cursor.execute("SET spark.sql.session.timeZone=UTC")
            column = self.connections["native"].cursor().columns(table="names_ltz").fetchone()
            self.assertEqual((column.column_name, column.data_type), ("t", 93))
        finally:
            self.connections["native"].cursor().execute("DROP TABLE names_ltz")

    def test_map_refusals_are_sparks(self):
        cases = [
            ("SELECT map('a')", "42605", "[WRONG_NUM_ARGS.WITHOUT_SUGGESTION] The `map` requires 2n (n > 0) parameters "
                                         "but the actual number is 1."),
            ("SELECT map(NULL, 1)", "2200E", "[NULL_MAP_KEY] Cannot use null as map key."),
            ("SELECT map('a', 1, 'a', 2)", "23505", "[DUPLICATED_MAP_KEY] Duplicate map key a was found"),
        ]
        for sql, state, text in cases:
            with self.subTest(sql):
                with self.assertRaises(pyodbc.Error) as raised:
                    self.connections["native"].cursor().execute(sql).fetchall()
                self.assertEqual(raised.exception.args[0], state, raised.exception.args)
                self.assertIn(text, raised.exception.args[1])


def main():
    return base.run_case_against_server(SparkNames, "ferrow-spark-names-")


if __name__ == "__main__":
    sys.exit(main())
