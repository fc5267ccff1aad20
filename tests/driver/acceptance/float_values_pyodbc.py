"""float_values_pyodbc.py SERVER LIBRARY MESSAGES_DIR: binary floating-point
values through pyodbc, unixODBC and the product library to ferrow-hs2-server,
run here as a child on 127.0.0.1 at a free port, on the translated road.

10,000 seeded random doubles (random bit patterns: every exponent, both
signs, subnormals) with the extremes, and as many reals, are inserted as
parameters row by row and as one array (fast_executemany), and read back bit
for bit; 100 of them, each beside its nearest neighbour, are found exactly by
"x = ?"; NaN and the infinities arrive as themselves; -0.0 keeps its sign as
a parameter. Besides: {fn TRUNCATE} of exact decimals, checked against
Python's decimal arithmetic."""
import decimal
import math
import os
import random
import struct
import sys
import unittest

import pyodbc

import child_setup

SERVER = LIBRARY = MESSAGES = WORK = None
DRIVER_NAME = "Ferrow Float Values"
SEED = 20261228
COUNT = 10000
PROBES = 100

DOUBLE_EXTREMES = [
    1.7976931348623157e308, -1.7976931348623157e308,  # the largest
    2.2250738585072014e-308, -2.2250738585072014e-308,  # the smallest normal
    2.225073858507201e-308,  # the largest subnormal
    5e-324, -5e-324,  # the smallest subnormal
    1.0, -1.0, 0.1, 1.0 / 3.0, 2.0 ** 53 + 2, 123456789012345678.0,
    -5.441901234567891e-13, 0.000000000000544, 1e22, 1e23, 9007199254740993.0,
]
REAL_EXTREMES = [
    3.4028234663852886e38, -3.4028234663852886e38,  # the largest float
    1.1754943508222875e-38,  # the smallest normal float
    1.401298464324817e-45, -1.401298464324817e-45,  # the smallest subnormal float
    16777216.0, 0.1000000014901161, -5.441901269886973e-13,
]


def double_bits(value):
    return struct.pack("<d", value)


def real_bits(value):
    return struct.pack("<f", value)


def as_real(value):
    """The float nearest the value, as the double that holds it exactly."""
    return struct.unpack("<f", struct.pack("<f", value))[0]


def random_values(chooser, count, form, size):
    """count finite non-zero values of random bit patterns, read as the
    struct form ("<d" or "<f") of size bytes."""
    values = []
    while len(values) < count:
        value = struct.unpack(form, chooser.getrandbits(8 * size).to_bytes(size, "little"))[0]
        if math.isfinite(value) and value != 0:
            values.append(value)
    return values


def rows_to_insert():
    """(i, double, real): the extremes, then the random values; after each of
    the first PROBES random doubles comes its nearest neighbour upwards, so
    that a text that dropped a digit would name two rows."""
    chooser = random.Random(SEED)
    doubles = list(DOUBLE_EXTREMES)
    for value in random_values(chooser, COUNT - len(DOUBLE_EXTREMES) - PROBES, "<d", 8):
        doubles.append(value)
        if len(doubles) < len(DOUBLE_EXTREMES) + 2 * PROBES:
            doubles.append(math.nextafter(value, math.inf))
    reals = [as_real(v) for v in REAL_EXTREMES] + random_values(chooser, COUNT - len(REAL_EXTREMES), "<f", 4)
    assert len(doubles) == COUNT and len(set(double_bits(v) for v in doubles)) == COUNT
    return [(i, doubles[i], reals[i]) for i in range(COUNT)]


class FloatValues(unittest.TestCase):
    server = None
    rows = None

    def setUp(self):
        self.connection = pyodbc.connect("DRIVER={%s};Host=127.0.0.1;Port=%d;AuthMech=0;ThriftTransport=0"
                                         % (DRIVER_NAME, self.server.port), autocommit=True)
        self.cursor = self.connection.cursor()
        self.tables = []

    def tearDown(self):
        for table in self.tables:
            self.cursor.execute("DROP TABLE IF EXISTS " + table)
        self.connection.close()

    def table(self, name):
        self.cursor.execute("DROP TABLE IF EXISTS " + name)
        self.cursor.execute("CREATE TABLE %s (i INT, x DOUBLE, r FLOAT)" % name)
        self.tables.append(name)
        return name

    def insert(self, table, rows, fast, real_type=pyodbc.SQL_REAL):
        # A cursor of its own: pyodbc keeps the input sizes for later calls.
        cursor = self.connection.cursor()
        cursor.fast_executemany = fast
        # The third marker is a REAL: its value goes as a float's text.
        cursor.setinputsizes([(pyodbc.SQL_INTEGER, 0, 0), (pyodbc.SQL_DOUBLE, 0, 0), (real_type, 0, 0)])
        cursor.executemany("INSERT INTO %s VALUES (?, ?, ?)" % table, rows)
        cursor.close()

    def assert_read_back(self, table, rows):
        read = self.cursor.execute("SELECT i, x, r FROM %s ORDER BY i" % table).fetchall()
        self.assertEqual(len(rows), len(read))
        wrong = [(row, tuple(got)) for row, got in zip(rows, read)
                 if got[0] != row[0] or double_bits(got[1]) != double_bits(row[1])
                 or real_bits(got[2]) != real_bits(row[2])]
        self.assertEqual([], wrong[:5], "%d of %d rows read back different" % (len(wrong), len(rows)))

    def test_row_by_row_and_as_an_array_read_back_bit_for_bit(self):
        for fast, name in ((False, "float_values_rows"), (True, "float_values_array")):
            with self.subTest(fast_executemany=fast):
                table = self.table(name)
                self.insert(table, self.rows, fast)
                self.assert_read_back(table, self.rows)

    def test_execute_of_each_extreme_reads_back_bit_for_bit(self):
        table = self.table("float_values_extremes")
        rows = [row for row in self.rows if row[0] < max(len(DOUBLE_EXTREMES), len(REAL_EXTREMES))]
        cursor = self.connection.cursor()
        for row in rows:
            cursor.setinputsizes([(pyodbc.SQL_INTEGER, 0, 0), (pyodbc.SQL_DOUBLE, 0, 0), (pyodbc.SQL_REAL, 0, 0)])
            cursor.execute("INSERT INTO %s VALUES (?, ?, ?)" % table, *row)
        cursor.close()
        self.assert_read_back(table, rows)

    def test_equality_finds_each_value_and_not_its_neighbour(self):
        table = self.table("float_values_probes")
        self.insert(table, self.rows, True)
        first = len(DOUBLE_EXTREMES)
        for i, x, _ in self.rows[first:first + 2 * PROBES:2]:
            found = [row[0] for row in self.cursor.execute("SELECT i FROM %s WHERE x = ?" % table, x).fetchall()]
            self.assertEqual([i], found, repr(x))
        # A pair of neighbours in one IN list names those two rows only.
        i, x, _ = self.rows[first]
        found = self.cursor.execute("SELECT i FROM %s WHERE x IN (?, ?) ORDER BY i" % table,
                                    x, math.nextafter(x, math.inf)).fetchall()
        self.assertEqual([i, i + 1], [row[0] for row in found])

    def test_nan_and_the_infinities_arrive_as_themselves(self):
        table = self.table("float_values_special")
        specials = [(0, math.inf, math.inf), (1, -math.inf, -math.inf), (2, math.nan, math.nan)]
        for fast in (False, True):
            with self.subTest(fast_executemany=fast):
                self.cursor.execute("DELETE FROM " + table)
                # As DOUBLE into both columns: the driver's conversion of a C
                # double to REAL refuses the infinities.
                self.insert(table, specials, fast, pyodbc.SQL_DOUBLE)
                read = self.cursor.execute("SELECT i, x, r FROM %s ORDER BY i" % table).fetchall()
                self.assertEqual([(0, math.inf, math.inf), (1, -math.inf, -math.inf)], [tuple(r) for r in read[:2]])
                self.assertTrue(math.isnan(read[2][1]) and math.isnan(read[2][2]), repr(read[2]))
                found = self.cursor.execute("SELECT i FROM %s WHERE x = ?" % table, -math.inf).fetchall()
                self.assertEqual([1], [row[0] for row in found])

    def test_negative_zero_keeps_its_sign(self):
        for sql_type in (pyodbc.SQL_DOUBLE, pyodbc.SQL_REAL):
            with self.subTest(sql_type=sql_type):
                cursor = self.connection.cursor()
                cursor.setinputsizes([(sql_type, 0, 0)])
                value = cursor.execute("SELECT ?", -0.0).fetchone()[0]
                cursor.close()
                self.assertEqual(double_bits(-0.0), double_bits(value))

    def test_truncate_keeps_exact_decimals_exact(self):
        cases = ["0.29", "-2.675", "1.005", "2.675", "-0.29", "123.4567", "-123.4567", "0.1", "-0.0009", "7",
                 "-7", "0.999", "-1.995"]
        for text in cases:
            for places in range(4):
                with self.subTest(value=text, places=places):
                    got = self.cursor.execute("SELECT {fn TRUNCATE(%s, %d)}" % (text, places)).fetchone()[0]
                    expected = decimal.Decimal(text).quantize(decimal.Decimal(1).scaleb(-places),
                                                              rounding=decimal.ROUND_DOWN)
                    self.assertEqual(expected, decimal.Decimal(str(got)), repr(got))

    def test_truncate_is_advertised(self):
        SQL_NUMERIC_FUNCTIONS, SQL_FN_NUM_TRUNCATE = 49, 0x00800000
        self.assertTrue(self.connection.getinfo(SQL_NUMERIC_FUNCTIONS) & SQL_FN_NUM_TRUNCATE)


def main():
    FloatValues.rows = rows_to_insert()
    return child_setup.run_cases(sys.modules[__name__], "ferrow-float-values-", (FloatValues,))


if __name__ == "__main__":
    sys.exit(main())
