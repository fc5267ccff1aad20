"""marker_places_pyodbc.py SERVER LIBRARY MESSAGES_DIR: a marker described as
the value it takes where it stands, through pyodbc, ctypes, unixODBC and the
product library to ferrow-hs2-server run here as a child on 127.0.0.1, on
the default translating road (a table of the server) and on the engine's own
road (the same values over the driver's own table).

Around a marker with nothing typed beside it stands a CASE, COALESCE, NULLIF
or IFNULL of markers, a comparison with another marker, a text function or
"||": the marker takes the type of the other operand of the comparison or IN
list, of the CASE's place, or text; only a marker with no typed neighbour at
all is text of any length. Each statement is described (SQLDescribeParam and
SQLDescribeCol after SQLPrepare), bound as described with text, as DBD::ODBC
binds, of 1 and 100,000 characters and with DATE and TIMESTAMP values, run,
described again (SQLDescribeCol after SQLExecute gives what SQLPrepare gave)
and read back; then run with pyodbc's own binding by the Python values. "||"
joins texts and is never a sum. With UseUnicodeSqlCharacterTypes=1 every text
marker and column is described wide."""
import ctypes
import datetime
import sys
import unittest

import pyodbc

import product_pyodbc as base

SQL_CHAR, SQL_VARCHAR, SQL_LONGVARCHAR = 1, 12, -1
SQL_WCHAR, SQL_WVARCHAR, SQL_WLONGVARCHAR = -8, -9, -10
SQL_INTEGER, SQL_TYPE_DATE, SQL_TYPE_TIMESTAMP = 4, 91, 93
SQL_C_CHAR, SQL_PARAM_INPUT, SQL_NULL_DATA, SQL_NO_DATA = 1, 1, -1, 100
NARROW_TEXT = (SQL_CHAR, SQL_VARCHAR, SQL_LONGVARCHAR)
WIDE_TEXT = (SQL_WCHAR, SQL_WVARCHAR, SQL_WLONGVARCHAR)
TEXT, INT, DATE, TIMESTAMP = "text", "integer", "date", "timestamp"

LONG = "".join(chr(ord("a") + i % 26) for i in range(100000))

# The rows both roads read: i INT, s STRING, dt DATE, ts TIMESTAMP.
ROWS = [(1, "Ada", "2024-01-02", "2024-01-02 03:04:05"), (0, "Grace", "2024-03-04", "2024-03-04 05:06:07")]
# The engine runs a statement over the driver's own table itself.
ENGINE_ROWS = ("(SELECT 1 AS i, 'Ada' AS s, DATE '2024-01-02' AS dt, TIMESTAMP '2024-01-02 03:04:05' AS ts "
               "FROM SPARK.spark_system.spark_system e WHERE e.envkey = 'sys.env.server.version' UNION ALL "
               "SELECT 0 AS i, 'Grace' AS s, DATE '2024-03-04' AS dt, TIMESTAMP '2024-03-04 05:06:07' AS ts "
               "FROM SPARK.spark_system.spark_system e WHERE e.envkey = 'sys.env.server.version') t")
ENGINE_ONE_ROW = " FROM SPARK.spark_system.spark_system e WHERE e.envkey = 'sys.env.server.version'"

# Statement ({t} the rows, {one} a one-row source), the kind each marker is
# described as, the values bound (None for NULL), the rows read (each row
# one text; None for NULL). {long} stands for the 100,000 characters.
CASES = [
    # Nothing typed beside them: text of any length.
    ("SELECT IFNULL(?, ?){one}", [TEXT, TEXT], [None, "{long}"], ["{long}"]),
    ("SELECT {{fn IFNULL(?, ?)}}{one}", [TEXT, TEXT], ["x", "y"], ["x"]),
    ("SELECT NULLIF(?, ?){one}", [TEXT, TEXT], ["{long}", "b"], ["{long}"]),
    ("SELECT i FROM {t} WHERE ? = ? ORDER BY i", [TEXT, TEXT], ["{long}", "{long}"], ["0", "1"]),
    ("SELECT i FROM {t} WHERE ? IN (?, ?) ORDER BY i", [TEXT, TEXT, TEXT], ["b", "a", "b"], ["0", "1"]),
    # "||" and text functions take text.
    ("SELECT CASE WHEN i > 0 THEN ? ELSE ? END || 'x' FROM {t} ORDER BY i", [TEXT, TEXT], ["p", "n"],
     ["nx", "px"]),
    ("SELECT COALESCE(?, ?) || s FROM {t} ORDER BY i", [TEXT, TEXT], [None, "{long}"],
     ["{long}Grace", "{long}Ada"]),
    ("SELECT {{fn UCASE(COALESCE(?, ?))}}{one}", [TEXT, TEXT], [None, "a"], ["A"]),
    ("SELECT ? || ?{one}", [TEXT, TEXT], ["1", "2"], ["12"]),
    ("SELECT COALESCE(?, ?){one}", [TEXT, TEXT], [None, "{long}"], ["{long}"]),
    ("SELECT ?{one}", [TEXT], ["{long}"], ["{long}"]),
    ("SELECT DISTINCT ? || 'x'{one}", [TEXT], ["{long}"], ["{long}x"]),
    ("SELECT COALESCE(?, ?) || CASE WHEN i > 0 THEN ? ELSE ? END FROM {t} ORDER BY i", [TEXT] * 4,
     [None, "{long}", "1", "0"], ["{long}0", "{long}1"]),
    # A comparison's other operand types a CASE of markers.
    ("SELECT i FROM {t} WHERE s = COALESCE(?, ?)", [TEXT, TEXT], [None, "Ada"], ["1"]),
    ("SELECT i FROM {t} WHERE s = CASE WHEN i > 0 THEN ? ELSE ? END ORDER BY i", [TEXT, TEXT],
     ["Ada", "Grace"], ["0", "1"]),
    ("SELECT i FROM {t} WHERE s = NULLIF(?, ?)", [TEXT, TEXT], ["Grace", "x"], ["0"]),
    ("SELECT i FROM {t} WHERE s = IFNULL(?, ?)", [TEXT, TEXT], ["Ada", "x"], ["1"]),
    ("SELECT i FROM {t} WHERE s IN (COALESCE(?, ?), ?) ORDER BY i", [TEXT, TEXT, TEXT], [None, "Ada", "Grace"],
     ["0", "1"]),
    ("SELECT i FROM {t} WHERE dt = CASE WHEN i > 0 THEN ? ELSE ? END ORDER BY i", [DATE, DATE],
     ["2024-01-02", "2024-03-04"], ["0", "1"]),
    ("SELECT i FROM {t} WHERE dt = COALESCE(?, ?)", [DATE, DATE], [None, "2024-03-04"], ["0"]),
    ("SELECT i FROM {t} WHERE ts = COALESCE(?, ?)", [TIMESTAMP, TIMESTAMP], ["2024-01-02 03:04:05", None], ["1"]),
    ("SELECT i FROM {t} WHERE i = NULLIF(?, ?)", [INT, INT], ["0", "1"], ["0"]),
]

# Run with pyodbc's own binding: statement, parameters, rows.
BOUND_BY_VALUE = [
    ("SELECT CASE WHEN i > 0 THEN ? ELSE ? END || 'x' FROM {t} ORDER BY i", ("p", "n"), [("nx",), ("px",)]),
    ("SELECT COALESCE(?, ?) || s FROM {t} ORDER BY i", (None, "Dr "), [("Dr Grace",), ("Dr Ada",)]),
    ("SELECT COALESCE(?, ?) || s FROM {t} ORDER BY i", (None, LONG), [(LONG + "Grace",), (LONG + "Ada",)]),
    ("SELECT i FROM {t} WHERE s = COALESCE(?, ?)", (None, "Grace"), [(0,)]),
    ("SELECT i FROM {t} WHERE s = CASE WHEN i > 0 THEN ? ELSE ? END ORDER BY i", ("Ada", "Grace"), [(0,), (1,)]),
    ("SELECT i FROM {t} WHERE s = NULLIF(?, ?)", ("Ada", "x"), [(1,)]),
    ("SELECT i FROM {t} WHERE ? = ? ORDER BY i", ("a", "a"), [(0,), (1,)]),
    ("SELECT i FROM {t} WHERE ? IN (?, ?) ORDER BY i", (LONG, "a", LONG), [(0,), (1,)]),
    ("SELECT i FROM {t} WHERE dt = CASE WHEN i > 0 THEN ? ELSE ? END ORDER BY i",
     (datetime.date(2024, 1, 2), datetime.date(2024, 3, 4)), [(0,), (1,)]),
    ("SELECT i FROM {t} WHERE ts = COALESCE(?, ?)", (None, datetime.datetime(2024, 3, 4, 5, 6, 7)), [(0,)]),
    ("SELECT IFNULL(?, ?){one}", (None, LONG), [(LONG,)]),
]


def kind_of(sql_type):
    """TEXT for any text type: the engine's literals are wide for a wide
    application."""
    if sql_type in NARROW_TEXT + WIDE_TEXT:
        return TEXT
    return {SQL_INTEGER: INT, SQL_TYPE_DATE: DATE, SQL_TYPE_TIMESTAMP: TIMESTAMP}.get(sql_type, sql_type)


def with_long(text):
    return None if text is None else text.replace("{long}", LONG)


class Statement(base.CtypesStatement):
    """A statement prepared, described, bound as described and run by
    ctypes, as DBD::ODBC does."""

    def __init__(self, connection_text):
        super().__init__(connection_text, ("SQLPrepare", "SQLNumParams", "SQLDescribeParam", "SQLBindParameter",
                                           "SQLExecute", "SQLNumResultCols", "SQLDescribeCol", "SQLFetch",
                                           "SQLGetData"))
        self.lib.SQLBindParameter.argtypes = [ctypes.c_void_p, ctypes.c_ushort, ctypes.c_short, ctypes.c_short,
                                              ctypes.c_short, ctypes.c_ulong, ctypes.c_short, ctypes.c_void_p,
                                              ctypes.c_long, ctypes.c_void_p]
        self.lib.SQLGetData.argtypes = [ctypes.c_void_p, ctypes.c_ushort, ctypes.c_short, ctypes.c_void_p,
                                        ctypes.c_long, ctypes.c_void_p]

    def markers(self):
        """(SQL type, size, digits) of each marker."""
        count = ctypes.c_short()
        self.check(self.lib.SQLNumParams(self.statement, ctypes.byref(count)))
        described = []
        for number in range(1, count.value + 1):
            sql_type, size, digits, nullable = ctypes.c_short(), ctypes.c_ulong(), ctypes.c_short(), ctypes.c_short()
            self.check(self.lib.SQLDescribeParam(self.statement, number, ctypes.byref(sql_type), ctypes.byref(size),
                                                  ctypes.byref(digits), ctypes.byref(nullable)))
            described.append((sql_type.value, size.value, digits.value))
        return described

    def columns(self):
        """(SQL type, size) of each result column."""
        count = ctypes.c_short()
        self.check(self.lib.SQLNumResultCols(self.statement, ctypes.byref(count)))
        described = []
        for number in range(1, count.value + 1):
            name, name_length = ctypes.create_string_buffer(256), ctypes.c_short()
            sql_type, size, digits, nullable = ctypes.c_short(), ctypes.c_ulong(), ctypes.c_short(), ctypes.c_short()
            self.check(self.lib.SQLDescribeCol(self.statement, number, name, len(name), ctypes.byref(name_length),
                                                ctypes.byref(sql_type), ctypes.byref(size), ctypes.byref(digits),
                                                ctypes.byref(nullable)))
            described.append((sql_type.value, size.value))
        return described

    def cell(self, number):
        """The text of a cell, read in pieces; None for NULL."""
        pieces = []
        while True:
            buffer, indicator = ctypes.create_string_buffer(8192), ctypes.c_long()
            returned = self.lib.SQLGetData(self.statement, number, SQL_C_CHAR, buffer, len(buffer),
                                           ctypes.byref(indicator))
            if returned == SQL_NO_DATA:
                break
            self.check(returned)
            if indicator.value == SQL_NULL_DATA:
                return None
            pieces.append(buffer.value.decode())
            if returned == 0:
                break
        return "".join(pieces)

    def run(self, statement, values):
        """The markers and columns described after SQLPrepare, the columns
        after SQLExecute, and the rows, each row's cells joined by "|"."""
        text = statement.encode()
        self.check(self.lib.SQLPrepare(self.statement, text, len(text)))
        markers = self.markers()
        prepared = self.columns()
        kept = []
        for number, ((sql_type, size, digits), value) in enumerate(zip(markers, values), start=1):
            data = (value or "").encode()
            buffer = ctypes.create_string_buffer(data)
            length = ctypes.c_long(SQL_NULL_DATA if value is None else len(data))
            kept += [buffer, length]
            # DBD::ODBC binds the described type, at the value's length
            # where the description gives none.
            column_size = size if (size and size >= len(data)) else max(len(data), 1)
            self.check(self.lib.SQLBindParameter(self.statement, number, SQL_PARAM_INPUT, SQL_C_CHAR, sql_type,
                                                 column_size, digits, ctypes.cast(buffer, ctypes.c_void_p),
                                                 len(buffer), ctypes.cast(ctypes.byref(length), ctypes.c_void_p)))
        self.check(self.lib.SQLExecute(self.statement))
        executed = self.columns()
        rows = []
        while True:
            returned = self.lib.SQLFetch(self.statement)
            if returned == SQL_NO_DATA:
                break
            self.check(returned)
            rows.append("|".join(str(self.cell(n)) for n in range(1, len(executed) + 1)))
        self.lib.SQLFreeStmt(self.statement, 0)  # SQL_CLOSE
        self.lib.SQLFreeStmt(self.statement, 3)  # SQL_RESET_PARAMS
        return markers, prepared, executed, rows


class MarkerPlaces(unittest.TestCase):
    server = None

    def connection_text(self, keys=""):
        return base.connection_text(self.server.port) + keys

    def setUp(self):
        self.connection = pyodbc.connect(self.connection_text(), autocommit=True)
        self.cursor = self.connection.cursor()
        self.cursor.execute("DROP TABLE IF EXISTS r")
        self.cursor.execute("CREATE TABLE r (i INT, s STRING, dt DATE, ts TIMESTAMP)")
        for i, s, dt, ts in ROWS:
            self.cursor.execute("INSERT INTO r VALUES (%d, '%s', DATE '%s', TIMESTAMP '%s')" % (i, s, dt, ts))

    def tearDown(self):
        self.cursor.execute("DROP TABLE IF EXISTS r")
        self.connection.close()

    def roads(self):
        """Each road's name and how its statements read the rows."""
        return [("translated", {"t": "r", "one": ""}), ("engine", {"t": ENGINE_ROWS, "one": ENGINE_ONE_ROW})]

    def test_each_marker_is_described_bound_as_described_and_run(self):
        statement = Statement(self.connection_text())
        try:
            for road, sources in self.roads():
                for written, kinds, values, rows in CASES:
                    text = written.format(**sources)
                    with self.subTest(road=road, statement=written):
                        markers, prepared, executed, read = statement.run(text, [with_long(v) for v in values])
                        self.assertEqual(kinds, [kind_of(t) for t, _, _ in markers])
                        # Text nothing bounds is described as taking any
                        # length: size 0, as drivers describe their
                        # max-length types.
                        for sql_type, size, _ in markers:
                            if kind_of(sql_type) == TEXT:
                                self.assertEqual(0, size, markers)
                        self.assertEqual(prepared, executed)
                        # Text of any length is described at the
                        # connection's string length: a size to fetch by.
                        for sql_type, size in prepared:
                            self.assertTrue(kind_of(sql_type) != TEXT or size > 0, prepared)
                        self.assertEqual([with_long(row) for row in rows], read)
        finally:
            statement.close()

    def test_bound_as_pyodbc_binds_them(self):
        for road, sources in self.roads():
            for written, parameters, rows in BOUND_BY_VALUE:
                with self.subTest(road=road, statement=written, parameters=[str(p)[:10] for p in parameters]):
                    cursor = self.connection.cursor()
                    read = [tuple(row) for row in cursor.execute(written.format(**sources), *parameters).fetchall()]
                    cursor.close()
                    self.assertEqual(rows, read)

    def test_concatenation_is_never_sent_as_a_sum(self):
        # Markers pyodbc binds as text around "||": a sum of them would be
        # 0 or a number.
        for road, sources in self.roads():
            with self.subTest(road=road):
                row = self.cursor.execute("SELECT COALESCE(?, ?) || CASE WHEN i > 0 THEN ? ELSE ? END FROM {t} "
                                          "ORDER BY i".format(**sources), None, "1", "2", "3").fetchall()
                self.assertEqual([("13",), ("12",)], [tuple(r) for r in row])

    def test_unicode_sql_character_types_describe_text_markers_and_columns_wide(self):
        statement = Statement(self.connection_text(";UseUnicodeSqlCharacterTypes=1"))
        try:
            for road, sources in self.roads():
                for written in ("SELECT ?{one}", "SELECT COALESCE(?, ?){one}", "SELECT NULLIF(?, ?){one}",
                                "SELECT ? || ?{one}"):
                    with self.subTest(road=road, statement=written):
                        values = ["ab", "cd"][:written.count("?")]
                        markers, prepared, executed, read = statement.run(written.format(**sources), values)
                        self.assertEqual([SQL_WVARCHAR] * len(values), [t for t, _, _ in markers])
                        self.assertEqual([SQL_WVARCHAR], [t for t, _ in prepared])
                        self.assertEqual(prepared, executed)
                        self.assertEqual(["abcd" if "||" in written else "ab"], read)
        finally:
            statement.close()


def main():
    return base.run_case_against_server(MarkerPlaces, "ferrow-marker-places-")


if __name__ == "__main__":
    sys.exit(main())
