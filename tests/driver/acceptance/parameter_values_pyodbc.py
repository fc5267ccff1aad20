"""parameter_values_pyodbc.py SERVER LIBRARY MESSAGES_DIR: parameter values
that applications bind, through pyodbc and through the plain ODBC calls a
Tcl tdbc::odbc or ruby-odbc client makes (ctypes over unixODBC), with the
product library against ferrow-hs2-server, run here as a child on 127.0.0.1
at a free port, on the translated road.

datetime.time and uuid.UUID parameters arrive as their text; doubles bound
as SQL_FLOAT and as SQL_VARCHAR arrive bit for bit; REAL infinities and NaN
go with the other rows of an array; a parameter type the server takes no
value of is refused naming the parameter. In an array of rows a refused
value fails only its row when the application gives a parameter status
array, and the whole array, naming the row, when it does not. A marker for a STRING column is
described with size 0 (no limit), and texts of 300 and 100,000
characters bound with the described size (or a smaller one) arrive whole
and are read back by SQLGetData in 256-byte pieces, each reporting the
length of what remains. An array whose first row holds a text of 250,000
characters and the rest short ones takes memory by what its rows hold: all
100,000 rows arrive, and 10,000 do in a child process whose address space
is cut to 2 GB. Text bound as SQL_DECIMAL and as SQL_NUMERIC is
held alike to the bound precision and scale, a cut fraction a warning its
row's status tells."""
import ctypes
import datetime
import math
import os
import random
import resource
import struct
import subprocess
import sys
import unittest
import uuid

import pyodbc

import child_setup

SERVER = LIBRARY = MESSAGES = WORK = None
DRIVER_NAME = "Ferrow Parameter Values"

SQL_CHAR, SQL_VARCHAR, SQL_LONGVARCHAR, SQL_WVARCHAR, SQL_WLONGVARCHAR = 1, 12, -1, -9, -10
SQL_INTEGER, SQL_FLOAT, SQL_REAL, SQL_DOUBLE = 4, 6, 7, 8
SQL_INTERVAL_DAY = 103
SQL_C_CHAR, SQL_C_WCHAR, SQL_C_LONG, SQL_C_DOUBLE = 1, -8, 4, 8
SQL_PARAM_INPUT = 1
SQL_ATTR_PARAM_STATUS_PTR, SQL_ATTR_PARAMS_PROCESSED_PTR, SQL_ATTR_PARAMSET_SIZE = 20, 21, 22
SQL_PARAM_SUCCESS, SQL_PARAM_ERROR, SQL_PARAM_SUCCESS_WITH_INFO = 0, 5, 6
SQL_NUMERIC, SQL_DECIMAL = 2, 3
SQL_DIAG_NUMBER, SQL_DIAG_ROW_NUMBER = 2, -1248
SQL_ERROR = -1
SQL_NTS = -3
SQL_NO_TOTAL = -4
SQL_SUCCESS, SQL_SUCCESS_WITH_INFO, SQL_NO_DATA = 0, 1, 100
SQL_HANDLE_ENV, SQL_HANDLE_DBC, SQL_HANDLE_STMT = 1, 2, 3
SQL_CLOSE = 0

DOUBLES = [1.7976931348623157e308, -1.7976931348623157e308, 2.2250738585072014e-308, 5e-324, -5e-324, 0.1,
           math.nextafter(0.1, 1.0), 1.0 / 3.0, 2.0 ** 53 + 2, 123456789012345678.0, -5.441901234567891e-13, 1e22,
           1e23, 9007199254740993.0]


def double_bits(value):
    return struct.pack("<d", value)


def real_bits(value):
    return struct.pack("<f", value)


def random_doubles(count, seed):
    chooser = random.Random(seed)
    values = []
    while len(values) < count:
        value = struct.unpack("<d", chooser.getrandbits(64).to_bytes(8, "little"))[0]
        if math.isfinite(value):
            values.append(value)
    return values


def long_first_rows(count):
    """A text of 250,000 characters in the first row, ten in every other."""
    return [(0, "L" * 250000)] + [(i, "%010d" % i) for i in range(1, count)]


def insert_long_first_rows(connection_text, table, count):
    """The child's part: the rows through fast_executemany, nothing else."""
    connection = pyodbc.connect(connection_text, autocommit=True)
    cursor = connection.cursor()
    cursor.fast_executemany = True
    cursor.executemany("INSERT INTO %s VALUES (?, ?)" % table, long_first_rows(count))
    connection.close()
    return 0


def connection_string(port):
    return "DRIVER={%s};Host=127.0.0.1;Port=%d;AuthMech=0;ThriftTransport=0" % (DRIVER_NAME, port)


class Odbc:
    """The plain ODBC calls of a client that binds what SQLDescribeParam
    tells it, through unixODBC's libodbc."""

    def __init__(self, text):
        self.lib = lib = ctypes.CDLL("libodbc.so.2")
        handle = ctypes.c_void_p
        lib.SQLAllocHandle.argtypes = [ctypes.c_short, handle, ctypes.POINTER(handle)]
        lib.SQLSetEnvAttr.argtypes = [handle, ctypes.c_int, handle, ctypes.c_int]
        lib.SQLDriverConnect.argtypes = [handle, handle, ctypes.c_char_p, ctypes.c_short, ctypes.c_char_p,
                                         ctypes.c_short, ctypes.POINTER(ctypes.c_short), ctypes.c_ushort]
        lib.SQLPrepare.argtypes = [handle, ctypes.c_char_p, ctypes.c_int]
        lib.SQLExecDirect.argtypes = [handle, ctypes.c_char_p, ctypes.c_int]
        lib.SQLExecute.argtypes = [handle]
        lib.SQLFetch.argtypes = [handle]
        lib.SQLFreeStmt.argtypes = [handle, ctypes.c_ushort]
        lib.SQLDescribeParam.argtypes = [handle, ctypes.c_ushort, ctypes.POINTER(ctypes.c_short),
                                         ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_short),
                                         ctypes.POINTER(ctypes.c_short)]
        lib.SQLBindParameter.argtypes = [handle, ctypes.c_ushort, ctypes.c_short, ctypes.c_short, ctypes.c_short,
                                         ctypes.c_ulong, ctypes.c_short, ctypes.c_void_p, ctypes.c_long,
                                         ctypes.POINTER(ctypes.c_long)]
        lib.SQLGetData.argtypes = [handle, ctypes.c_ushort, ctypes.c_short, ctypes.c_void_p, ctypes.c_long,
                                   ctypes.POINTER(ctypes.c_long)]
        lib.SQLGetDiagRec.argtypes = [ctypes.c_short, handle, ctypes.c_short, ctypes.c_char_p,
                                      ctypes.POINTER(ctypes.c_int), ctypes.c_char_p, ctypes.c_short,
                                      ctypes.POINTER(ctypes.c_short)]
        lib.SQLGetDiagField.argtypes = [ctypes.c_short, handle, ctypes.c_short, ctypes.c_short, ctypes.c_void_p,
                                        ctypes.c_short, ctypes.POINTER(ctypes.c_short)]
        lib.SQLSetStmtAttr.argtypes = [handle, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
        lib.SQLDisconnect.argtypes = [handle]
        lib.SQLFreeHandle.argtypes = [ctypes.c_short, handle]
        for function in ("SQLAllocHandle", "SQLSetEnvAttr", "SQLDriverConnect", "SQLPrepare", "SQLExecDirect",
                         "SQLExecute", "SQLFetch", "SQLFreeStmt", "SQLDescribeParam", "SQLBindParameter",
                         "SQLGetData", "SQLGetDiagRec", "SQLGetDiagField", "SQLSetStmtAttr", "SQLDisconnect",
                         "SQLFreeHandle"):
            getattr(lib, function).restype = ctypes.c_short
        self.env = self.allocate(SQL_HANDLE_ENV, None)
        self.check(lib.SQLSetEnvAttr(self.env, 200, ctypes.c_void_p(3), 0), SQL_HANDLE_ENV, self.env)
        self.dbc = self.allocate(SQL_HANDLE_DBC, self.env)
        self.check(lib.SQLDriverConnect(self.dbc, None, text.encode(), SQL_NTS, None, 0, None, 0),
                   SQL_HANDLE_DBC, self.dbc)
        self.stmt = self.allocate(SQL_HANDLE_STMT, self.dbc)

    def allocate(self, kind, parent):
        handle = ctypes.c_void_p()
        if self.lib.SQLAllocHandle(kind, parent, ctypes.byref(handle)) not in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO):
            raise AssertionError("SQLAllocHandle %d failed" % kind)
        return handle

    def diagnostic(self, kind, handle, record=1):
        state = ctypes.create_string_buffer(6)
        native = ctypes.c_int()
        text = ctypes.create_string_buffer(2048)
        length = ctypes.c_short()
        self.lib.SQLGetDiagRec(kind, handle, record, state, ctypes.byref(native), text, 2048, ctypes.byref(length))
        return state.value.decode(), text.value.decode(errors="replace")

    def statement_records(self):
        """(SQLSTATE, SQL_DIAG_ROW_NUMBER, text) of each record of the
        statement."""
        count = ctypes.c_int()
        self.lib.SQLGetDiagField(SQL_HANDLE_STMT, self.stmt, 0, SQL_DIAG_NUMBER, ctypes.byref(count), 0, None)
        records = []
        for record in range(1, count.value + 1):
            row = ctypes.c_long()
            self.lib.SQLGetDiagField(SQL_HANDLE_STMT, self.stmt, record, SQL_DIAG_ROW_NUMBER, ctypes.byref(row), 0,
                                     None)
            state, text = self.diagnostic(SQL_HANDLE_STMT, self.stmt, record)
            records.append((state, row.value, text))
        return records

    def execute_array(self, text, columns, statuses):
        """Executes text once for the rows of columns, a list of (C type,
        SQL type, values[, column size, decimal digits]) bound column-wise:
        doubles for SQL_C_DOUBLE, ints for SQL_C_LONG, texts for SQL_C_CHAR;
        the size is 30 and the digits 0 unless given. With statuses, a
        parameter status array is given. Returns (return code, statuses or
        None, processed count, records)."""
        count = len(columns[0][2])
        self.check(self.lib.SQLPrepare(self.stmt, text.encode(), SQL_NTS))
        self.check(self.lib.SQLSetStmtAttr(self.stmt, SQL_ATTR_PARAMSET_SIZE, ctypes.c_void_p(count), 0))
        status_array = (ctypes.c_ushort * count)(*([0xBEEF] * count)) if statuses else None
        self.check(self.lib.SQLSetStmtAttr(self.stmt, SQL_ATTR_PARAM_STATUS_PTR,
                                           ctypes.cast(status_array, ctypes.c_void_p) if statuses else None, 0))
        processed = ctypes.c_ulong(0xDEAD)
        self.check(self.lib.SQLSetStmtAttr(self.stmt, SQL_ATTR_PARAMS_PROCESSED_PTR,
                                           ctypes.cast(ctypes.byref(processed), ctypes.c_void_p), 0))
        kept = []
        for number, (c_type, sql_type, values, *size_and_digits) in enumerate(columns, 1):
            size, digits = size_and_digits or (30, 0)
            if SQL_C_DOUBLE == c_type:
                buffer, width, lengths = (ctypes.c_double * count)(*values), 8, [8] * count
            elif SQL_C_LONG == c_type:
                buffer, width, lengths = (ctypes.c_int * count)(*values), 4, [4] * count
            else:
                width = 1 + max(len(value) for value in values)
                buffer = ctypes.create_string_buffer(b"".join(v.encode().ljust(width, b"\0") for v in values))
                lengths = [len(value) for value in values]
            indicators = (ctypes.c_long * count)(*lengths)
            kept += [buffer, indicators]
            self.check(self.lib.SQLBindParameter(self.stmt, number, SQL_PARAM_INPUT, c_type, sql_type, size,
                                                 digits, buffer, width, indicators))
        rc = self.lib.SQLExecute(self.stmt)
        records = self.statement_records()
        self.lib.SQLFreeStmt(self.stmt, SQL_CLOSE)
        self.lib.SQLFreeStmt(self.stmt, 3)  # SQL_RESET_PARAMS
        self.lib.SQLSetStmtAttr(self.stmt, SQL_ATTR_PARAMSET_SIZE, ctypes.c_void_p(1), 0)
        self.lib.SQLSetStmtAttr(self.stmt, SQL_ATTR_PARAM_STATUS_PTR, None, 0)
        self.lib.SQLSetStmtAttr(self.stmt, SQL_ATTR_PARAMS_PROCESSED_PTR, None, 0)
        return rc, (list(status_array) if statuses else None), processed.value, records

    def rows(self, query):
        """The integer first column of every row of the query."""
        self.check(self.lib.SQLExecDirect(self.stmt, query.encode(), SQL_NTS))
        read = []
        value = ctypes.c_int()
        length = ctypes.c_long()
        while self.lib.SQLFetch(self.stmt) in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO):
            self.check(self.lib.SQLGetData(self.stmt, 1, SQL_C_LONG, ctypes.byref(value), 4, ctypes.byref(length)))
            read.append(value.value)
        self.lib.SQLFreeStmt(self.stmt, SQL_CLOSE)
        return read

    def check(self, rc, kind=SQL_HANDLE_STMT, handle=None):
        if rc not in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO):
            raise AssertionError("ODBC call returned %d: %s" % (rc, self.diagnostic(kind, handle or self.stmt)))
        return rc

    def execute(self, text):
        self.check(self.lib.SQLExecDirect(self.stmt, text.encode(), SQL_NTS))
        self.lib.SQLFreeStmt(self.stmt, SQL_CLOSE)

    def describe_parameter(self, number):
        sql_type, digits, nullable = ctypes.c_short(), ctypes.c_short(), ctypes.c_short()
        size = ctypes.c_ulong()
        self.check(self.lib.SQLDescribeParam(self.stmt, number, ctypes.byref(sql_type), ctypes.byref(size),
                                             ctypes.byref(digits), ctypes.byref(nullable)))
        return sql_type.value, size.value

    def insert_text(self, table, key, encoded, c_type, sql_type, column_size):
        """INSERT of (key, text) bound as tdbc::odbc binds: the size given,
        the value's own bytes as buffer and length."""
        self.check(self.lib.SQLPrepare(self.stmt, ("INSERT INTO %s VALUES (?, ?)" % table).encode(), SQL_NTS))
        number = ctypes.c_int(key)
        number_length = ctypes.c_long(4)
        buffer = ctypes.create_string_buffer(encoded, len(encoded) + 4)
        length = ctypes.c_long(len(encoded))
        self.check(self.lib.SQLBindParameter(self.stmt, 1, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0,
                                             ctypes.byref(number), 4, ctypes.byref(number_length)))
        self.check(self.lib.SQLBindParameter(self.stmt, 2, SQL_PARAM_INPUT, c_type, sql_type, column_size, 0,
                                             buffer, len(encoded), ctypes.byref(length)))
        rc = self.lib.SQLExecute(self.stmt)
        outcome = None if rc in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO) else self.diagnostic(SQL_HANDLE_STMT, self.stmt)
        self.lib.SQLFreeStmt(self.stmt, 3)  # SQL_RESET_PARAMS
        self.lib.SQLFreeStmt(self.stmt, SQL_CLOSE)
        return outcome

    def read_in_pieces(self, query, c_type, piece):
        """The first column of the query's one row through SQLGetData in
        pieces of piece bytes: [(return code, reported length, bytes)]."""
        self.check(self.lib.SQLExecDirect(self.stmt, query.encode(), SQL_NTS))
        self.check(self.lib.SQLFetch(self.stmt))
        unit = 2 if SQL_C_WCHAR == c_type else 1
        parts = []
        buffer = ctypes.create_string_buffer(piece)
        while True:
            length = ctypes.c_long()
            rc = self.lib.SQLGetData(self.stmt, 1, c_type, buffer, piece, ctypes.byref(length))
            if SQL_NO_DATA == rc:
                break
            self.check(rc)
            room = piece - unit
            taken = length.value if SQL_SUCCESS == rc else room
            parts.append((rc, length.value, buffer.raw[:taken]))
            if SQL_SUCCESS == rc:
                break
        self.lib.SQLFreeStmt(self.stmt, SQL_CLOSE)
        return parts

    def close(self):
        self.lib.SQLFreeHandle(SQL_HANDLE_STMT, self.stmt)
        self.lib.SQLDisconnect(self.dbc)
        self.lib.SQLFreeHandle(SQL_HANDLE_DBC, self.dbc)
        self.lib.SQLFreeHandle(SQL_HANDLE_ENV, self.env)


class ParameterValues(unittest.TestCase):
    server = None

    def setUp(self):
        self.connection = pyodbc.connect(connection_string(self.server.port), autocommit=True)
        self.cursor = self.connection.cursor()
        self.tables = []

    def tearDown(self):
        for table in self.tables:
            self.cursor.execute("DROP TABLE IF EXISTS " + table)
        self.connection.close()

    def table(self, name, columns):
        self.cursor.execute("DROP TABLE IF EXISTS " + name)
        self.cursor.execute("CREATE TABLE %s (%s)" % (name, columns))
        self.tables.append(name)
        return name

    def insert(self, table, rows, sizes, fast):
        # A cursor of its own: pyodbc keeps the input sizes for later calls.
        cursor = self.connection.cursor()
        cursor.fast_executemany = fast
        cursor.setinputsizes(sizes)
        cursor.executemany("INSERT INTO %s VALUES (%s)" % (table, ", ".join("?" * len(sizes))), rows)
        cursor.close()

    def test_times_of_day_arrive_as_their_text_and_compare_as_times(self):
        table = self.table("time_values", "i INT, t STRING")
        times = [datetime.time(9, 0, 0), datetime.time(10, 11, 12), datetime.time(23, 59, 59)]
        for i, value in enumerate(times):
            self.cursor.execute("INSERT INTO %s VALUES (?, ?)" % table, i, value)
        read = self.cursor.execute("SELECT i, t FROM %s ORDER BY i" % table).fetchall()
        self.assertEqual([(i, value.strftime("%H:%M:%S")) for i, value in enumerate(times)],
                         [tuple(row) for row in read])
        found = self.cursor.execute("SELECT i FROM %s WHERE t < ? ORDER BY i" % table,
                                    datetime.time(10, 30)).fetchall()
        self.assertEqual([0, 1], [row[0] for row in found])

    def test_uuids_arrive_as_the_drivers_text_of_a_guid(self):
        table = self.table("uuid_values", "i INT, u STRING")
        values = [uuid.UUID("0123abcd-4567-89ef-0a1b-2c3d4e5f6789"), uuid.uuid4()]
        for fast in (False, True):
            with self.subTest(fast_executemany=fast):
                self.cursor.execute("DELETE FROM " + table)
                cursor = self.connection.cursor()
                cursor.fast_executemany = fast
                cursor.executemany("INSERT INTO %s VALUES (?, ?)" % table, list(enumerate(values)))
                cursor.close()
                read = self.cursor.execute("SELECT i, u FROM %s ORDER BY i" % table).fetchall()
                # Bound as SQL_GUID, or as SQL_C_GUID for the text column the
                # marker is described as: one text either way.
                self.assertEqual([(i, str(value).upper()) for i, value in enumerate(values)],
                                 [tuple(r) for r in read])
                found = self.cursor.execute("SELECT i FROM %s WHERE u = ?" % table, values[1]).fetchall()
                self.assertEqual([1], [row[0] for row in found])

    def test_doubles_bound_as_sql_float_arrive_bit_for_bit(self):
        table = self.table("float_bound", "i INT, x DOUBLE")
        rows = list(enumerate(DOUBLES + random_doubles(500, 20261229) + [math.inf, -math.inf]))
        for fast in (False, True):
            with self.subTest(fast_executemany=fast):
                self.cursor.execute("DELETE FROM " + table)
                self.insert(table, rows, [(SQL_INTEGER, 0, 0), (SQL_FLOAT, 15, 0)], fast)
                read = self.cursor.execute("SELECT i, x FROM %s ORDER BY i" % table).fetchall()
                self.assertEqual([(i, double_bits(x)) for i, x in rows], [(r[0], double_bits(r[1])) for r in read])

    def test_real_infinities_and_nan_go_with_the_other_rows_of_an_array(self):
        table = self.table("real_specials", "i INT, r FLOAT")
        rows = [(0, 1.5), (1, math.inf), (2, -math.inf), (3, math.nan), (4, -2.25), (5, 3.4028234663852886e38)]
        for fast in (False, True):
            with self.subTest(fast_executemany=fast):
                self.cursor.execute("DELETE FROM " + table)
                self.insert(table, rows, [(SQL_INTEGER, 0, 0), (SQL_REAL, 0, 0)], fast)
                read = self.cursor.execute("SELECT i, r FROM %s ORDER BY i" % table).fetchall()
                self.assertEqual([0, 1, 2, 3, 4, 5], [row[0] for row in read])
                self.assertTrue(math.isnan(read[3][1]), repr(read[3]))
                self.assertEqual([real_bits(r) for i, r in rows if i != 3],
                                 [real_bits(row[1]) for row in read if row[0] != 3])

    def test_a_real_beyond_the_float_range_fails_the_array_naming_its_row(self):
        # fast_executemany gives no parameter status array: the application
        # could not tell which rows ran, so none does.
        table = self.table("real_refused", "i INT, r FLOAT")
        with self.assertRaises(pyodbc.Error) as raised:
            self.insert(table, [(0, 1.0), (1, 1e39), (2, 2.0)], [(SQL_INTEGER, 0, 0), (SQL_REAL, 0, 0)], True)
        self.assertEqual("22003", raised.exception.args[0])
        self.assertIn("row 2", raised.exception.args[1])
        self.assertEqual([], self.cursor.execute("SELECT i FROM " + table).fetchall())

    def test_doubles_bound_as_text_read_back_bit_for_bit(self):
        table = self.table("double_text", "i INT, x DOUBLE, s STRING")
        values = DOUBLES + random_doubles(500, 20261230)
        rows = [(i, x, x) for i, x in enumerate(values)]
        for fast in (False, True):
            with self.subTest(fast_executemany=fast):
                self.cursor.execute("DELETE FROM " + table)
                self.insert(table, rows, [(SQL_INTEGER, 0, 0), (SQL_VARCHAR, 30, 0), (SQL_VARCHAR, 30, 0)], fast)
                read = self.cursor.execute("SELECT i, x, s FROM %s ORDER BY i" % table).fetchall()
                self.assertEqual([(i, double_bits(x)) for i, x, _ in rows],
                                 [(r[0], double_bits(float(r[2]))) for r in read])
                # The server reads the extremes' texts into the DOUBLE column
                # as the same values (the test server's SQLite is off by a
                # unit in the last place for some long texts; Spark is not).
                self.assertEqual([(i, double_bits(x)) for i, x, _ in rows[:len(DOUBLES)]],
                                 [(r[0], double_bits(r[1])) for r in read[:len(DOUBLES)]])
                texts = [r[2] for r in read]
                self.assertEqual(len(values), len(set(texts)), "two doubles share a text")
                self.assertTrue(math.isfinite(float(texts[0])), texts[0])

    def test_long_texts_go_whole_through_an_array_sized_by_the_description(self):
        # fast_executemany binds each marker with the size SQLDescribeParam
        # gives.
        table = self.table("long_array", "i INT, s STRING")
        rows = [(0, "a" * 300), (1, "\u00e9" * 100000), (2, "c")]
        cursor = self.connection.cursor()
        cursor.fast_executemany = True
        cursor.executemany("INSERT INTO %s VALUES (?, ?)" % table, rows)
        cursor.close()
        read = self.cursor.execute("SELECT i, s FROM %s ORDER BY i" % table).fetchall()
        self.assertEqual(rows, [tuple(row) for row in read])

    def test_an_array_whose_first_row_holds_a_long_text_takes_memory_by_its_rows(self):
        table = self.table("long_first_row", "i INT, s STRING")
        rows = long_first_rows(100000)
        cursor = self.connection.cursor()
        cursor.fast_executemany = True
        cursor.executemany("INSERT INTO %s VALUES (?, ?)" % table, rows)
        cursor.close()
        read = self.cursor.execute("SELECT i, s FROM %s ORDER BY i" % table).fetchall()
        self.assertEqual(rows, [tuple(row) for row in read])

    def test_an_array_whose_first_row_holds_a_long_text_fits_a_cut_address_space(self):
        table = self.table("long_first_row_limited", "i INT, s STRING")
        limit = 2000000 * 1024

        def cut_address_space():
            resource.setrlimit(resource.RLIMIT_AS, (limit, limit))

        child = subprocess.run([sys.executable, os.path.abspath(__file__), "--insert-long-first-row",
                                connection_string(self.server.port), table, "10000"],
                               preexec_fn=cut_address_space, capture_output=True, text=True, timeout=120)
        self.assertEqual(0, child.returncode, child.stderr)
        read = self.cursor.execute("SELECT i, s FROM %s ORDER BY i" % table).fetchall()
        self.assertEqual(long_first_rows(10000), [tuple(row) for row in read])

    def test_a_parameter_type_without_a_value_is_refused_naming_the_parameter(self):
        cursor = self.connection.cursor()
        cursor.setinputsizes([(SQL_INTERVAL_DAY, 2, 0)])
        with self.assertRaises(pyodbc.Error) as raised:
            cursor.execute("SELECT ?", 5)
        cursor.close()
        state, message = raised.exception.args[0], raised.exception.args[1]
        self.assertEqual("07006", state, message)
        self.assertIn("Parameter 1", message)
        self.assertIn("SQL_INTERVAL_DAY", message)
        self.assertNotIn("result column", message)


class TextThroughDescribedMarkers(unittest.TestCase):
    """As Tcl's tdbc::odbc and ruby-odbc do: SQLDescribeParam, bind with the
    described size, read back with SQLGetData."""
    server = None

    def setUp(self):
        self.odbc = Odbc(connection_string(self.server.port))
        self.odbc.execute("DROP TABLE IF EXISTS long_text")
        self.odbc.execute("CREATE TABLE long_text (i INT, s STRING)")

    def tearDown(self):
        self.odbc.execute("DROP TABLE IF EXISTS long_text")
        self.odbc.close()

    def described_text_marker(self):
        self.odbc.check(self.odbc.lib.SQLPrepare(self.odbc.stmt, b"INSERT INTO long_text VALUES (?, ?)", SQL_NTS))
        described = self.odbc.describe_parameter(2)
        self.odbc.lib.SQLFreeStmt(self.odbc.stmt, SQL_CLOSE)
        return described

    def test_a_string_marker_is_described_with_room_for_any_text(self):
        # Size 0: no limit, as drivers describe their max-length types.
        sql_type, size = self.described_text_marker()
        self.assertIn(sql_type, (SQL_VARCHAR, SQL_LONGVARCHAR, SQL_WVARCHAR, SQL_WLONGVARCHAR))
        self.assertEqual(0, size)

    def assert_pieces_report_what_remains(self, parts, expected, unit):
        self.assertEqual(expected, b"".join(part for _, _, part in parts))
        received = 0
        for index, (rc, length, part) in enumerate(parts):
            self.assertEqual(len(expected) - received, length, "piece %d of %d" % (index, len(parts)))
            self.assertEqual(SQL_SUCCESS_WITH_INFO if index + 1 < len(parts) else SQL_SUCCESS, rc)
            received += len(part)
        self.assertGreater(len(parts), 1)
        self.assertTrue(all(len(part) % unit == 0 for _, _, part in parts[:-1]))

    def test_texts_bound_with_the_described_size_arrive_whole_and_read_back_in_pieces(self):
        sql_type, size = self.described_text_marker()
        # Non-ASCII text: the wide reads re-encode it, and a piece may end
        # inside a character.
        alphabet = "abcdefghij\u00e9\u20ac\U0001d11e"
        for key, count in ((300, 300), (100000, 100000)):
            text = "".join(alphabet[(i * 7) % len(alphabet)] for i in range(count))
            with self.subTest(characters=count):
                self.assertIsNone(self.odbc.insert_text("long_text", key, text.encode("utf-8"), SQL_C_CHAR,
                                                        sql_type, size))
                query = "SELECT s FROM long_text WHERE i = %d" % key
                narrow = self.odbc.read_in_pieces(query, SQL_C_CHAR, 256)
                self.assert_pieces_report_what_remains(narrow, text.encode("utf-8"), 1)
                wide = self.odbc.read_in_pieces(query, SQL_C_WCHAR, 256)
                self.assert_pieces_report_what_remains(wide, text.encode("utf-16-le"), 2)

    def test_text_longer_than_the_size_a_client_bound_goes_whole(self):
        sql_type, _ = self.described_text_marker()
        text = "x" * 299 + "y"
        for c_type, encoded in ((SQL_C_CHAR, text.encode("utf-8")), (SQL_C_WCHAR, text.encode("utf-16-le"))):
            with self.subTest(c_type=c_type):
                key = 1 if SQL_C_CHAR == c_type else 2
                self.assertIsNone(self.odbc.insert_text("long_text", key, encoded, c_type, sql_type, 255))
                parts = self.odbc.read_in_pieces("SELECT s FROM long_text WHERE i = %d" % key, SQL_C_CHAR, 1024)
                self.assertEqual([(SQL_SUCCESS, 300, text.encode())], parts)


class ParameterArrayStatuses(unittest.TestCase):
    """An array of parameter rows of which one is refused: with a status
    array only that row fails and the others run; without one the array
    fails with a record naming the row."""
    server = None

    def setUp(self):
        self.odbc = Odbc(connection_string(self.server.port))
        self.odbc.execute("DROP TABLE IF EXISTS array_rows")
        self.odbc.execute("CREATE TABLE array_rows (i INT, r FLOAT, n INT)")

    def tearDown(self):
        self.odbc.execute("DROP TABLE IF EXISTS array_rows")
        self.odbc.close()

    def insert(self, refused, statuses):
        """Rows 1 to 4 (keys 0 to 3); the rows in refused carry a value the
        driver must refuse: a REAL beyond the float range in r, or a text
        that is no number for the INT column n."""
        reals = [1e39 if ("real", key) in refused else key + 0.5 for key in range(4)]
        texts = ["x1" if ("text", key) in refused else str(key * 10) for key in range(4)]
        return self.odbc.execute_array("INSERT INTO array_rows VALUES (?, ?, ?)",
                                       [(SQL_C_LONG, SQL_INTEGER, list(range(4))), (SQL_C_DOUBLE, SQL_REAL, reals),
                                        (SQL_C_CHAR, SQL_INTEGER, texts)], statuses)

    def test_with_a_status_array_only_the_refused_rows_fail(self):
        cases = [
            ({("real", 1)}, "22003"),
            ({("text", 2)}, "22018"),
            ({("real", 0), ("text", 3)}, None),
        ]
        for refused, state in cases:
            with self.subTest(refused=sorted(refused)):
                self.odbc.execute("DELETE FROM array_rows")
                rc, statuses, processed, records = self.insert(refused, True)
                failed = sorted(key for _, key in refused)
                self.assertEqual(SQL_SUCCESS_WITH_INFO, rc, records)
                self.assertEqual([SQL_PARAM_ERROR if key in failed else SQL_PARAM_SUCCESS for key in range(4)],
                                 statuses)
                self.assertEqual(4, processed)
                self.assertEqual([key + 1 for key in failed], sorted(row for _, row, _ in records), records)
                if state:
                    self.assertEqual(state, records[0][0], records)
                self.assertEqual([key for key in range(4) if key not in failed],
                                 self.odbc.rows("SELECT i FROM array_rows ORDER BY i"))

    def test_with_a_status_array_every_row_refused_fails_the_call(self):
        rc, statuses, processed, records = self.insert({("real", key) for key in range(4)}, True)
        self.assertEqual(SQL_ERROR, rc)
        self.assertEqual([SQL_PARAM_ERROR] * 4, statuses)
        self.assertEqual(4, processed)
        self.assertEqual([1, 2, 3, 4], sorted(row for state, row, _ in records if "22003" == state), records)
        self.assertEqual([], self.odbc.rows("SELECT i FROM array_rows"))

    def test_without_a_status_array_the_array_fails_naming_the_row(self):
        rc, statuses, _, records = self.insert({("real", 1)}, False)
        self.assertEqual(SQL_ERROR, rc)
        self.assertEqual(("22003", 2), records[0][:2], records)
        self.assertEqual([], self.odbc.rows("SELECT i FROM array_rows"))

    def test_a_statement_run_once_per_row_skips_only_the_refused_row(self):
        self.odbc.execute("INSERT INTO array_rows VALUES (0, 0.5, 0), (1, 1.5, 10), (2, 2.5, 20)")
        rc, statuses, processed, records = self.odbc.execute_array(
            "UPDATE array_rows SET r = ? WHERE i = ?",
            [(SQL_C_DOUBLE, SQL_REAL, [7.0, 1e39, 9.0]), (SQL_C_LONG, SQL_INTEGER, [0, 1, 2])], True)
        self.assertEqual(SQL_SUCCESS_WITH_INFO, rc, records)
        self.assertEqual([SQL_PARAM_SUCCESS, SQL_PARAM_ERROR, SQL_PARAM_SUCCESS], statuses)
        self.assertEqual(3, processed)
        self.assertEqual([("22003", 2)], [record[:2] for record in records])
        self.assertEqual([0, 2], self.odbc.rows("SELECT i FROM array_rows WHERE r > 5 ORDER BY i"))


class ExactTextParameters(unittest.TestCase):
    """Text bound as SQL_DECIMAL(5,2) and as SQL_NUMERIC(5,2), alike: whole
    digits beyond the precision are refused (22003) for their row only;
    fractional digits beyond the scale are cut toward zero with 01S07, and
    the row reads SQL_PARAM_SUCCESS_WITH_INFO."""
    server = None

    def setUp(self):
        self.odbc = Odbc(connection_string(self.server.port))
        self.odbc.execute("DROP TABLE IF EXISTS exact_rows")
        self.odbc.execute("CREATE TABLE exact_rows (i INT, d DECIMAL(10,4))")

    def tearDown(self):
        self.odbc.execute("DROP TABLE IF EXISTS exact_rows")
        self.odbc.close()

    def test_decimal_and_numeric_text_is_held_to_the_bound_precision_and_scale(self):
        texts = ["1.25", "1.239", "12345.67", "-1.999", "999.99"]
        want_statuses = [SQL_PARAM_SUCCESS, SQL_PARAM_SUCCESS_WITH_INFO, SQL_PARAM_ERROR,
                         SQL_PARAM_SUCCESS_WITH_INFO, SQL_PARAM_SUCCESS]
        for sql_type in (SQL_DECIMAL, SQL_NUMERIC):
            with self.subTest(sql_type=sql_type):
                self.odbc.execute("DELETE FROM exact_rows")
                rc, statuses, processed, records = self.odbc.execute_array(
                    "INSERT INTO exact_rows VALUES (?, ?)",
                    [(SQL_C_LONG, SQL_INTEGER, list(range(len(texts)))), (SQL_C_CHAR, sql_type, texts, 5, 2)], True)
                self.assertEqual(SQL_SUCCESS_WITH_INFO, rc, records)
                self.assertEqual(want_statuses, statuses, records)
                self.assertEqual(len(texts), processed)
                self.assertEqual([("01S07", 2), ("22003", 3), ("01S07", 4)],
                                 sorted((record[:2] for record in records), key=lambda record: record[1]), records)
                self.assertEqual([0, 1, 3, 4], self.odbc.rows("SELECT i FROM exact_rows ORDER BY i"))
                # The cut values, in hundredths: 1.25, 1.23, -1.99, 999.99.
                self.assertEqual([125, 123, -199, 99999],
                                 self.odbc.rows("SELECT CAST(d * 100 AS INT) FROM exact_rows ORDER BY i"))


def main():
    return child_setup.run_cases(sys.modules[__name__], "ferrow-parameter-values-",
                                 (ParameterValues, TextThroughDescribedMarkers, ParameterArrayStatuses,
                                  ExactTextParameters))


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "--insert-long-first-row":
        sys.exit(insert_long_first_rows(sys.argv[2], sys.argv[3], int(sys.argv[4])))
    sys.exit(main())
