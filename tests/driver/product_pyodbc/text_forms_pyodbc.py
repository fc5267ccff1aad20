"""text_forms_pyodbc.py SERVER LIBRARY MESSAGES_DIR: what applications read
as text. DECIMAL values as SQL_C_CHAR and SQL_C_WCHAR carry a 0 before the
point and their type's scale (0.000001, -0.5, 5.00, a DECIMAL(5,1) zero as
0.0), one value at a time (SQLGetData) and a rowset at a time (SQLBindCol
with an array), through pyodbc and through unixODBC by ctypes, on both
roads; unknown identifiers of SQLGetInfo, SQLGetConnectAttr, SQLGetStmtAttr
and SQLColAttribute get HY096, HY092, HY092 and HY091; the driver leaves the
application's rand() sequence alone. Against ferrow-hs2-server run here as a
child on 127.0.0.1, binary transport."""
import ctypes
import decimal
import os
import subprocess
import sys
import unittest
import warnings

import pyodbc

import product_pyodbc as base

NINES = "9" * 38
# column, its type, the value inserted, the text the driver writes.
DECIMALS = [
    ("d_10_2", "DECIMAL(10,2)", "0", "0.00"),
    ("d_5_1", "DECIMAL(5,1)", "0.0", "0.0"),
    ("d_7_6", "DECIMAL(7,6)", "0.000001", "0.000001"),
    ("d_5_1", "DECIMAL(5,1)", "-0.5", "-0.5"),
    ("d_9_4", "DECIMAL(9,4)", "12345.6789", "12345.6789"),
    ("d_10_2", "DECIMAL(10,2)", "5", "5.00"),
    ("d_38_0", "DECIMAL(38,0)", NINES, NINES),
    ("d_38_0", "DECIMAL(38,0)", "-" + NINES, "-" + NINES),
    ("d_38_38", "DECIMAL(38,38)", "0." + NINES, "0." + NINES),
    ("d_38_38", "DECIMAL(38,38)", "-0." + NINES, "-0." + NINES),
]
COLUMNS = sorted({(column, kind) for column, kind, _, _ in DECIMALS})
ROADS = (("server road", ";UseNativeQuery=1"), ("engine road", ""))
# Spark writes a DECIMAL(38,0) zero as `0.0`: a text table loaded as such
# answers the same text. Each line: the values as the server sends them, and
# what a client reads (no digit with value is lost: no warning either).
SENT_DECIMALS = [("0.0", "0.0000000", "0", "0.000000"), ("1.0", "0", "1", "0.000000"),
                 ("-1.0", "0.0", "-1", "0.000000"), ("5.0", "0", "5", "0.000000")]

SQL_C_CHAR, SQL_C_WCHAR = 1, -8
SQL_ATTR_ROW_ARRAY_SIZE, SQL_ATTR_ROWS_FETCHED_PTR = 27, 26
# Identifiers no ODBC version lists, and the SQLSTATE ODBC gives each call.
UNKNOWN = 9999
UNKNOWN_IDENTIFIER_STATES = [
    ("SQLGetInfo", "HY096"), ("SQLGetInfoW", "HY096"),
    ("SQLGetConnectAttr", "HY092"), ("SQLGetConnectAttrW", "HY092"),
    ("SQLGetStmtAttr", "HY092"), ("SQLGetStmtAttrW", "HY092"),
    ("SQLColAttribute", "HY091"), ("SQLColAttributeW", "HY091"),
]


class OdbcClient(base.CtypesStatement):
    """The C calls an application makes, for what pyodbc does not show."""

    def __init__(self, connection_text):
        super().__init__(connection_text, ("SQLExecDirect", "SQLFetch", "SQLGetData", "SQLBindCol", "SQLSetStmtAttr",
                                           "SQLCloseCursor", "SQLGetInfo", "SQLGetInfoW", "SQLGetConnectAttr",
                                           "SQLGetConnectAttrW", "SQLGetStmtAttr", "SQLGetStmtAttrW",
                                           "SQLColAttribute", "SQLColAttributeW", "SQLPrepare"))

    def execute(self, statement):
        text = statement.encode()
        self.check(self.lib.SQLExecDirect(self.statement, text, len(text)))

    def close_cursor(self):
        self.check(self.lib.SQLCloseCursor(self.statement))

    def get_text(self, c_type):
        """SQLGetData of column 1 of the next row, as text."""
        self.check(self.lib.SQLFetch(self.statement))
        buffer, length = ctypes.create_string_buffer(256), ctypes.c_long()
        self.check(self.lib.SQLGetData(self.statement, 1, c_type, buffer, len(buffer), ctypes.byref(length)))
        return decode(buffer.raw[:length.value], c_type)

    def bound_texts(self, c_type, rows):
        """Column 1 of a rowset of `rows` rows fetched at once into a bound
        array, as texts."""
        width = 256
        values = ctypes.create_string_buffer(width * rows)
        lengths = (ctypes.c_long * rows)()
        fetched = ctypes.c_ulong()
        try:
            self.check(self.lib.SQLSetStmtAttr(self.statement, SQL_ATTR_ROW_ARRAY_SIZE, ctypes.c_void_p(rows), 0))
            self.check(self.lib.SQLSetStmtAttr(self.statement, SQL_ATTR_ROWS_FETCHED_PTR, ctypes.byref(fetched), 0))
            self.check(self.lib.SQLBindCol(self.statement, 1, c_type, values, width, lengths))
            self.check(self.lib.SQLFetch(self.statement))
            return [decode(values.raw[row * width:row * width + lengths[row]], c_type)
                    for row in range(fetched.value)]
        finally:
            # The buffers die with this call: the statement keeps none.
            self.lib.SQLFreeStmt(self.statement, 2)  # SQL_UNBIND
            self.lib.SQLSetStmtAttr(self.statement, SQL_ATTR_ROW_ARRAY_SIZE, ctypes.c_void_p(1), 0)
            self.lib.SQLSetStmtAttr(self.statement, SQL_ATTR_ROWS_FETCHED_PTR, None, 0)

    def state_of(self, function):
        """The SQLSTATE the call answers for the unknown identifier."""
        buffer, length = ctypes.create_string_buffer(64), ctypes.c_int()
        short_length = ctypes.c_short()
        call = getattr(self.lib, function)
        if function.startswith("SQLGetInfo"):
            handle_type, handle = self.SQL_HANDLE_DBC, self.connection
            returned = call(self.connection, UNKNOWN, buffer, len(buffer), ctypes.byref(short_length))
        elif function.startswith("SQLGetConnectAttr"):
            handle_type, handle = self.SQL_HANDLE_DBC, self.connection
            returned = call(self.connection, UNKNOWN, buffer, len(buffer), ctypes.byref(length))
        elif function.startswith("SQLGetStmtAttr"):
            handle_type, handle = self.SQL_HANDLE_STMT, self.statement
            returned = call(self.statement, UNKNOWN, buffer, len(buffer), ctypes.byref(length))
        else:
            handle_type, handle = self.SQL_HANDLE_STMT, self.statement
            numeric = ctypes.c_long()
            returned = call(self.statement, 1, UNKNOWN, buffer, len(buffer), ctypes.byref(short_length),
                            ctypes.byref(numeric))
        if returned != -1:
            return "returned %d" % returned
        return self.error(handle_type, handle)


def decode(data, c_type):
    return data.decode("utf-16-le") if c_type == SQL_C_WCHAR else data.decode()


class TextForms(unittest.TestCase):
    server = None

    @classmethod
    def setUpClass(cls):
        connection = pyodbc.connect(base.connection_text(cls.server.port) + ";UseNativeQuery=1", autocommit=True)
        cursor = connection.cursor()
        cursor.execute("DROP TABLE IF EXISTS text_decimals")
        cursor.execute("CREATE TABLE text_decimals (id INT, %s)" % ", ".join("%s %s" % c for c in COLUMNS))
        for row, (column, _, value, _) in enumerate(DECIMALS):
            cursor.execute("INSERT INTO text_decimals (id, %s) VALUES (%d, %s)" % (column, row, value))
        with open(os.path.join(base.WORK, "hdfs", "sent_decimals.txt"), "w") as lines:
            lines.writelines("%d\t%s\t%s\n" % (row, d, e) for row, (d, e, _, _) in enumerate(SENT_DECIMALS))
        cursor.execute("DROP TABLE IF EXISTS sent_decimals")
        cursor.execute("CREATE TABLE sent_decimals (id INT, d DECIMAL(38,0), e DECIMAL(28,6))")
        cursor.execute("LOAD DATA INPATH '/sent_decimals.txt' INTO TABLE sent_decimals")
        connection.close()

    @classmethod
    def tearDownClass(cls):
        connection = pyodbc.connect(base.connection_text(cls.server.port), autocommit=True)
        connection.execute("DROP TABLE IF EXISTS text_decimals")
        connection.execute("DROP TABLE IF EXISTS sent_decimals")
        connection.close()

    def test_surplus_zeros_of_a_decimal_read_without_a_warning(self):
        # pyodbc takes SQL_SUCCESS_WITH_INFO from SQLGetData for more data to
        # come; a warning for the zeros cut from `0.0` failed the read
        # (decimal.InvalidOperation), and pandas' read_sql with it.
        import pandas
        expected = [(row, decimal.Decimal(d), decimal.Decimal(e)) for row, (_, _, d, e) in enumerate(SENT_DECIMALS)]
        for road, keys in ROADS:
            connection = pyodbc.connect(base.connection_text(self.server.port) + keys, autocommit=True)
            try:
                with self.subTest(road=road, client="pyodbc"):
                    rows = connection.execute("SELECT id, d, e FROM sent_decimals ORDER BY id").fetchall()
                    self.assertEqual(expected, [tuple(row) for row in rows])
                    self.assertEqual([str(e) for _, _, e in expected], [str(row[2]) for row in rows])
                with self.subTest(road=road, client="pandas"):
                    with warnings.catch_warnings():
                        # pandas names only SQLAlchemy and sqlite3 connections as tested.
                        warnings.simplefilter("ignore", UserWarning)
                        frame = pandas.read_sql("SELECT id, d, e FROM sent_decimals ORDER BY id", connection)
                    self.assertEqual(expected, [(int(row.id), row.d, row.e) for row in frame.itertuples()])
            finally:
                connection.close()

    def test_pyodbc_reads_each_decimal_at_its_types_scale(self):
        # pyodbc reads a DECIMAL as text, wide by default and narrow when
        # told so, and makes a Decimal of it: the scale shows in its str.
        for road, keys in ROADS:
            for c_type in ("wide", "narrow"):
                connection = pyodbc.connect(base.connection_text(self.server.port) + keys, autocommit=True)
                if c_type == "narrow":
                    connection.setdecoding(pyodbc.SQL_WCHAR, encoding="utf-8", ctype=pyodbc.SQL_CHAR)
                try:
                    for row, (column, _, _, text) in enumerate(DECIMALS):
                        with self.subTest(road=road, c_type=c_type, value=text):
                            value = connection.execute("SELECT %s FROM text_decimals WHERE id = %d"
                                                       % (column, row)).fetchval()
                            self.assertIsInstance(value, decimal.Decimal)
                            self.assertEqual(text, str(value))
                finally:
                    connection.close()

    def test_sqlgetdata_and_bound_arrays_write_the_leading_zero_and_the_scale(self):
        for road, keys in ROADS:
            client = OdbcClient(base.connection_text(self.server.port) + keys)
            try:
                for c_type in (SQL_C_CHAR, SQL_C_WCHAR):
                    for row, (column, _, _, text) in enumerate(DECIMALS):
                        with self.subTest(road=road, c_type=c_type, value=text, path="SQLGetData"):
                            client.execute("SELECT %s FROM text_decimals WHERE id = %d" % (column, row))
                            try:
                                self.assertEqual(text, client.get_text(c_type))
                            finally:
                                client.close_cursor()
                    for column, _ in COLUMNS:
                        rows = [(row, text) for row, (name, _, _, text) in enumerate(DECIMALS) if name == column]
                        with self.subTest(road=road, c_type=c_type, column=column, path="bound array"):
                            client.execute("SELECT %s FROM text_decimals WHERE id IN (%s) ORDER BY id"
                                           % (column, ", ".join(str(row) for row, _ in rows)))
                            try:
                                self.assertEqual([text for _, text in rows], client.bound_texts(c_type, len(rows)))
                            finally:
                                client.close_cursor()
            finally:
                client.close()

    def test_unknown_identifiers_get_the_sqlstate_odbc_lists(self):
        client = OdbcClient(base.connection_text(self.server.port))
        try:
            client.execute("SELECT id FROM text_decimals WHERE id = 0")
            for function, state in UNKNOWN_IDENTIFIER_STATES:
                with self.subTest(function=function):
                    answer = client.state_of(function)
                    self.assertEqual(state, answer[:5], answer)
                    if not function.startswith("SQLColAttribute"):
                        self.assertIn(str(UNKNOWN), answer)
        finally:
            client.close()

    def test_the_driver_leaves_the_applications_rand_alone(self):
        # In a process of its own, so that the driver is loaded after the
        # srand: loading it, connecting and running statements on the engine
        # road (RAND and a join) neither reseed rand() nor draw from it.
        def rands(load, connection_text=""):
            done = subprocess.run([sys.executable, "-c", RAND_PROGRAM % (connection_text,), load],
                                  capture_output=True, text=True)
            self.assertEqual(0, done.returncode, done.stderr)
            return done.stdout.split()

        without = rands("0")
        self.assertEqual(3, len(without))
        self.assertEqual(without, rands("1", base.connection_text(self.server.port)))


# srand(42), then (with argument 1) the driver loaded and used, then three
# rand() values printed.
RAND_PROGRAM = """
import ctypes, sys
libc = ctypes.CDLL(None)
libc.srand(42)
if sys.argv[1] == "1":
    import pyodbc
    connection = pyodbc.connect(%r, autocommit=True)
    connection.execute("SELECT {fn RAND()}, {fn RAND(7)}").fetchall()
    connection.execute("SELECT a.id FROM text_decimals a JOIN text_decimals b ON a.id = b.id").fetchall()
    connection.close()
print(*[libc.rand() for _ in range(3)])
"""


def main():
    return base.run_case_against_server(TextForms, "ferrow-text-forms-", with_hdfs_directory=True)


if __name__ == "__main__":
    sys.exit(main())
