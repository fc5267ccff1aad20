"""spark_semantics_typed_pyodbc.py SERVER LIBRARY MESSAGES_DIR: pyodbc and
ctypes through unixODBC and the product library to ferrow-hs2-server (a
child on a free port), checking that an expression giving one of its typed
values (COALESCE, IFNULL, CASE, GREATEST, a CAST or CONVERT), over a typed
column and a typed literal or ODBC escape, has the type Spark widens them to,
with values of that type: described so after SQLPrepare (which the driver
answers from the server's LIMIT 0 form) and after SQLExecute, on the native
road and on the default road, where the driver writes the escapes and its
own derived tables."""
import ctypes
import datetime
import decimal
import os
import sys
import unittest

import pyodbc

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "product_pyodbc"))
import product_pyodbc as base  # noqa: E402  (its server child and configuration)

ROADS = {"native": ";UseNativeQuery=1", "default": ";UseNativeQuery=0"}
SQL_DECIMAL, SQL_INTEGER, SQL_BIGINT, SQL_TYPE_DATE, SQL_TYPE_TIMESTAMP = 3, 4, -5, 91, 93
DATE, STAMP = datetime.date, datetime.datetime

# (native text, the default road's text, SQL type, Python type, the values of
# the row with values and of the row of NULLs); the default road's text is
# the native one where it is None.
CASES = [
    ("COALESCE(d, DATE '2000-01-01')", "COALESCE(d, {d '2000-01-01'})", SQL_TYPE_DATE, DATE,
     [DATE(2024, 2, 29), DATE(2000, 1, 1)]),
    ("CASE WHEN d IS NULL THEN DATE '2000-01-01' ELSE d END", "CASE WHEN d IS NULL THEN {d '2000-01-01'} ELSE d END",
     SQL_TYPE_DATE, DATE, [DATE(2024, 2, 29), DATE(2000, 1, 1)]),
    # The driver's SQL engine knows no GREATEST: the default road sends it
    # as written.
    ("GREATEST(t, TIMESTAMP '2020-01-01 00:00:00')", None, SQL_TYPE_TIMESTAMP, STAMP,
     [STAMP(2024, 1, 5, 10, 30, 15, 500000), STAMP(2020, 1, 1)]),
    # A DATE beside a TIMESTAMP is a TIMESTAMP, at midnight.
    ("COALESCE(d, TIMESTAMP '2000-01-01 12:00:00')", "COALESCE(d, {ts '2000-01-01 12:00:00'})", SQL_TYPE_TIMESTAMP,
     STAMP, [STAMP(2024, 2, 29), STAMP(2000, 1, 1, 12)]),
    ("IFNULL(d, t)", "{fn IFNULL(d, t)}", SQL_TYPE_TIMESTAMP, STAMP, [STAMP(2024, 2, 29), None]),
    # Numbers widen to the wider number.
    ("COALESCE(i, b)", None, SQL_BIGINT, int, [1, None]),
    ("COALESCE(m, i)", None, SQL_DECIMAL, decimal.Decimal, [decimal.Decimal("12.25"), None]),
    ("CAST(i AS BIGINT)", "{fn CONVERT(i, SQL_BIGINT)}", SQL_BIGINT, int, [1, None]),
    ("CAST(d AS TIMESTAMP)", None, SQL_TYPE_TIMESTAMP, STAMP, [STAMP(2024, 2, 29), None]),
]
QUERY = "SELECT %s AS c FROM typed_values ORDER BY k"
# The default road reads a derived table through one of its own.
DERIVED = "SELECT * FROM (SELECT %s AS c FROM typed_values) x ORDER BY c"


class Described(base.CtypesStatement):
    """The SQL type SQLDescribeCol gives the one column after SQLPrepare
    and after SQLExecute."""

    def __init__(self, connection_text):
        super().__init__(connection_text, ("SQLPrepare", "SQLExecute", "SQLDescribeCol"))

    def sql_type(self):
        name, name_length = ctypes.create_string_buffer(256), ctypes.c_short()
        sql_type, size, digits, nullable = ctypes.c_short(), ctypes.c_ulong(), ctypes.c_short(), ctypes.c_short()
        self.check(self.lib.SQLDescribeCol(self.statement, 1, name, len(name), ctypes.byref(name_length),
                                            ctypes.byref(sql_type), ctypes.byref(size), ctypes.byref(digits),
                                            ctypes.byref(nullable)))
        return sql_type.value

    def prepared_and_executed(self, statement):
        text = statement.encode()
        self.check(self.lib.SQLPrepare(self.statement, text, len(text)))
        prepared = self.sql_type()
        self.check(self.lib.SQLExecute(self.statement))
        executed = self.sql_type()
        self.lib.SQLFreeStmt(self.statement, 0)  # SQL_CLOSE
        return prepared, executed


class TypedExpressions(unittest.TestCase):
    server = None

    @classmethod
    def setUpClass(cls):
        cls.connection_text = base.connection_text(cls.server.port)
        cls.connections = {road: pyodbc.connect(cls.connection_text + keys, autocommit=True)
                           for road, keys in ROADS.items()}
        cursor = cls.connections["native"].cursor()
        cursor.execute("CREATE TABLE typed_values (k INT, d DATE, t TIMESTAMP, i INT, b BIGINT, m DECIMAL(5,2))")
        cursor.execute("INSERT INTO typed_values VALUES (1, '2024-02-29', '2024-01-05 10:30:15.5', 1, 2, 12.25), "
                       "(2, NULL, NULL, NULL, NULL, NULL)")

    @classmethod
    def tearDownClass(cls):
        cls.connections["native"].cursor().execute("DROP TABLE typed_values")
        for connection in cls.connections.values():
            connection.close()

    def test_typed_choices_keep_the_type_spark_widens_them_to(self):
        for road, keys in ROADS.items():
            described = Described(self.connection_text + keys)
            try:
                for native, odbc, sql_type, python_type, values in CASES:
                    expression = native if road == "native" or odbc is None else odbc
                    with self.subTest(expression, road=road):
                        cursor = self.connections[road].cursor()
                        rows = cursor.execute(QUERY % expression).fetchall()
                        self.assertEqual([row[0] for row in rows], values)
                        self.assertIs(cursor.description[0][1], python_type)
                        self.assertEqual({type(row[0]) for row in rows if row[0] is not None}, {python_type})
                        self.assertEqual(described.prepared_and_executed(QUERY % expression), (sql_type, sql_type))
                        self.assertEqual(described.prepared_and_executed(DERIVED % expression), (sql_type, sql_type))
            finally:
                described.close()


def main():
    return base.run_case_against_server(TypedExpressions, "ferrow-spark-semantics-typed-")


if __name__ == "__main__":
    sys.exit(main())
