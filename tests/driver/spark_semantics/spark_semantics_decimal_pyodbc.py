"""spark_semantics_decimal_pyodbc.py SERVER LIBRARY MESSAGES_DIR: pyodbc
through unixODBC and the product library to ferrow-hs2-server (a child on a
free port), checking that DECIMAL arithmetic, CAST to DECIMAL and the
driver's TRUNCATE answer as Spark does: exact values read as
decimal.Decimal, described with Spark's result precision and scale, on the
native road and on the driver's own; and that a DECIMAL(5,2) column rounds
what it stores and keeps NULL for a value with too many whole digits."""
import decimal
import os
import sys
import unittest

import pyodbc

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "product_pyodbc"))
import product_pyodbc as base  # noqa: E402  (its server child and configuration)

ROADS = {"native": "AuthMech=0;ThriftTransport=0;UseNativeQuery=1",
         "default": "AuthMech=0;ThriftTransport=0;UseNativeQuery=0"}
D = decimal.Decimal

# (statement over dec_values, value, (precision, scale) described); the
# ODBC escapes are the driver's own road's only.
ARITHMETIC = [
    ("SELECT m * 3 FROM dec_values WHERE id = 1", D("2999.97"), (12, 2)),
    ("SELECT m + 0.01 FROM dec_values WHERE id = 1", D("1000.00"), (11, 2)),
    ("SELECT m - n FROM dec_values WHERE id = 1", D("999.98"), (11, 2)),
    ("SELECT m / 3 FROM dec_values WHERE id = 1", D("333.330000"), (14, 6)),
    ("SELECT m * i FROM dec_values WHERE id = 2", D("0.10"), (21, 2)),
    ("SELECT -m FROM dec_values WHERE id = 2", D("0.05"), (10, 2)),
    ("SELECT m * 0.5 FROM dec_values WHERE id = 2", D("-0.025"), (12, 3)),
    ("SELECT w * 2 FROM dec_values WHERE id = 1", D("2469135780246913578024691356.02469136"), (38, 8)),
    ("SELECT w * 100000 FROM dec_values WHERE id = 1", None, (38, 6)),
    ("SELECT SUM(m * 3) FROM dec_values", D("2999.82"), (22, 2)),
    ("SELECT CAST(w AS DECIMAL(5,1)) FROM dec_values WHERE id = 2", D("0.0"), (5, 1)),
    ("SELECT CAST(w AS DECIMAL(5,1)) FROM dec_values WHERE id = 1", None, (5, 1)),
    ("SELECT CAST('12.345' AS DECIMAL(5,2))", D("12.35"), (5, 2)),
    ("SELECT CAST('not a number' AS DECIMAL(5,2))", None, (5, 2)),
    ("SELECT {fn TRUNCATE(m, 1)} FROM dec_values WHERE id = 1", D("999.9"), (10, 1)),
    ("SELECT {fn TRUNCATE(m, 1)} FROM dec_values WHERE id = 2", D("0.0"), (10, 1)),
    ("SELECT {fn TRUNCATE(0.29, 2)}", D("0.29"), (3, 2)),
]


class DecimalSemantics(unittest.TestCase):
    server = None

    @classmethod
    def setUpClass(cls):
        cls.connections = {road: pyodbc.connect("DRIVER={%s};Host=127.0.0.1;Port=%d;%s"
                                                % (base.DRIVER_NAME, cls.server.port, keys), autocommit=True)
                           for road, keys in ROADS.items()}
        cursor = cls.connections["native"].cursor()
        cursor.execute("CREATE TABLE dec_values (id INT, m DECIMAL(10,2), n DECIMAL(5,2), i INT, w DECIMAL(38,10))")
        cursor.execute("INSERT INTO dec_values VALUES (1, 999.99, 0.01, 7, 1234567890123456789012345678.0123456789), "
                       "(2, -0.05, 1.00, -2, -0.0000000001), (3, NULL, NULL, NULL, NULL)")

    @classmethod
    def tearDownClass(cls):
        cls.connections["native"].cursor().execute("DROP TABLE IF EXISTS dec_values")
        for connection in cls.connections.values():
            connection.close()

    def test_arithmetic_casts_and_truncate_are_exact_and_described_as_spark_types_them(self):
        for road, connection in self.connections.items():
            for sql, value, (precision, scale) in ARITHMETIC:
                if road == "native" and "{fn" in sql:
                    continue
                with self.subTest(road=road, sql=sql):
                    cursor = connection.cursor()
                    got = cursor.execute(sql).fetchone()[0]
                    description = cursor.description[0]
                    self.assertEqual((decimal.Decimal, precision, scale),
                                     (description[1], description[4], description[5]))
                    self.assertEqual(value, got)
                    # Every digit of the scale arrives (a zero reads as 0).
                    if value:
                        self.assertEqual(str(value), str(got))

    def test_a_decimal_column_rounds_half_up_and_refuses_a_value_beyond_its_whole_digits(self):
        for road, connection in self.connections.items():
            with self.subTest(road=road):
                cursor = connection.cursor()
                cursor.execute("CREATE TABLE dec_stored (id INT, v DECIMAL(5,2))")
                try:
                    cursor.execute("INSERT INTO dec_stored VALUES (1, 12.345), (2, -1.005), (3, 999.994)")
                    refused = [("INSERT INTO dec_stored VALUES (4, 12345.67)", ()),
                               ("INSERT INTO dec_stored VALUES (5, 999.995)", ())]
                    if road == "default":
                        cursor.execute("INSERT INTO dec_stored VALUES (?, ?)", 6, D("1.125"))
                        refused.append(("INSERT INTO dec_stored VALUES (?, ?)", (7, D("1000"))))
                    for sql, parameters in refused:
                        with self.assertRaises(pyodbc.Error) as raised:
                            cursor.execute(sql, *parameters)
                        self.assertEqual(raised.exception.args[0], "22003", raised.exception.args)
                        self.assertIn("[NUMERIC_VALUE_OUT_OF_RANGE]", raised.exception.args[1])
                    rows = cursor.execute("SELECT id, v FROM dec_stored ORDER BY id").fetchall()
                    expected = [(1, D("12.35")), (2, D("-1.01")), (3, D("999.99"))]
                    if road == "default":
                        expected.append((6, D("1.13")))
                    self.assertEqual(expected, [tuple(row) for row in rows])
                finally:
                    cursor.execute("DROP TABLE IF EXISTS dec_stored")


def main():
    return base.run_case_against_server(DecimalSemantics, "ferrow-spark-decimal-")


if __name__ == "__main__":
    sys.exit(main())
