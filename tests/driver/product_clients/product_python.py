"""product_python.py SERVER LIBRARY MESSAGES_DIR: pyodbc (as Python
applications use it) and pandas' read_sql over a pyodbc connection, through
unixODBC and the product library, against ferrow-hs2-server run here as a
child at a free port, with ODBC files and a HOME of its own.

Connects by DSN, by connection string and by keywords; cursor.tables() and
cursor.columns() with None and empty arguments and names in another case; a
prepared INSERT of every type pyodbc binds (int to 64 bits, float, Decimal,
str, date, datetime, None), once per row through cursor.execute and as a
whole through executemany, with fast_executemany off (one execution per row)
and on (one array of rows); arrays of 10,000 rows of texts up to 100,000
characters into server and # tables, with and without setinputsizes, at a
peak memory bounded by the data; a single execute then fast_executemany of
decimals on the same cursor; the rows read back cell by cell as the Python
objects pyodbc makes (int, float, Decimal, str, date, datetime, None) and
through pandas.read_sql with the dtypes pandas gives them; a result of
100,000 rows; INSERT ... SELECT with a column list on every road; a server
error's SQLSTATE, also where the driver's engine refused the statement too;
transactions as pyodbc drives them (autocommit off by default)."""
import datetime
import decimal
import math
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import warnings

import numpy
import pandas
import pyodbc

DRIVER = "Ferrow Product"
DSN = "FerrowPython"
ROWS = 100000
COUNTING = ("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %d) "
            "SELECT i, 'row ' || i AS t FROM n" % ROWS)
SERVER = LIBRARY = MESSAGES = WORK = PORT = None
SQL_TXN_CAPABLE, SQL_TC_NONE = 46, 0
# pandas warns that it is tested with SQLAlchemy connections only; a pyodbc
# connection is what its users pass here.
warnings.filterwarnings("ignore", "pandas only supports SQLAlchemy", UserWarning)

# Non-ASCII in the Latin, Cyrillic and CJK ranges and beyond the BMP (four
# bytes in UTF-8, a surrogate pair in UTF-16, which pyodbc binds str as).
PIECE = "\u00e9\u20ac\u0436\u8a9e\U0001d11e"


def text_of(length):
    return (PIECE * (length // len(PIECE) + 1))[:length]


TEXTS = ["", "\u00fc", text_of(300), text_of(100000)]
NAMES = ["id", "c_tiny", "c_small", "c_int", "c_big", "c_double", "c_decimal", "c_text", "c_date", "c_timestamp"]
D = decimal.Decimal
# The ids of one way of inserting are these plus its offset. Row by row
# pyodbc binds an int that fits 32 bits as SQL_INTEGER and a larger one as
# SQL_BIGINT, a float as SQL_DOUBLE, a Decimal as SQL_NUMERIC text of its
# own precision and scale, a str as SQL_WVARCHAR (UTF-16) of its own length,
# a date and a datetime as their structures (the datetime with nine digits
# of fraction), None as the type SQLDescribeParam gives. fast_executemany
# binds every marker as SQLDescribeParam describes it (a Decimal as
# SQL_C_NUMERIC, a str for the STRING column with the described size) and
# sends the rows as one array.
ROWS_INSERTED = [
    (1, -128, -32768, -2147483648, -9223372036854775808, 1.5, D("-1234567890123456789012.345678"), TEXTS[0],
     datetime.date(2024, 2, 29), datetime.datetime(2024, 2, 29, 12, 34, 56, 123456)),
    (2, 127, 32767, 2147483647, 9223372036854775807, -2.5e-300, D("1234567890123456789012.345678"), TEXTS[1],
     datetime.date(1970, 1, 1), datetime.datetime(1999, 12, 31, 23, 59, 59)),
    (3, 0, 1, 2, 4294967296, 5e-324, D("0.000001"), TEXTS[2], datetime.date(1, 1, 1),
     datetime.datetime(2038, 1, 19, 3, 14, 8, 500000)),
    (4, 1, 2, 3, -4294967297, 1.7976931348623157e308, D("9999999999999999999999.999999"), TEXTS[3],
     datetime.date(9999, 12, 31), datetime.datetime(1900, 3, 1, 0, 0, 0, 1)),
    (5,) + (None,) * 9,
]
# cursor.execute row by row, executemany one execution per row, and
# executemany as one array of rows, in order and with the row of NULLs first
# (pyodbc binds the array by the first row it has a type for).
WAYS = {"execute": 0, "executemany": 10, "fast_executemany": 20, "fast_executemany_nulls_first": 30}
TABLE = "python_values"


def offset_row(row, offset):
    return (row[0] + offset,) + row[1:]


def connection_string(**keys):
    text = "DRIVER={%s};Host=127.0.0.1;Port=%d;AuthMech=0;ThriftTransport=0" % (DRIVER, PORT)
    return text + "".join(";%s=%s" % item for item in keys.items())


def connect(**attributes):
    attributes.setdefault("autocommit", True)
    return pyodbc.connect("DSN=" + DSN, **attributes)


class Connecting(unittest.TestCase):
    def check_connection(self, connection):
        try:
            row = connection.execute("SELECT c_int, c_string FROM all_types WHERE c_int IS NOT NULL").fetchall()
            self.assertEqual([(2147483647, "Spark text")], [tuple(r) for r in row])
            self.assertTrue(connection.getinfo(pyodbc.SQL_DBMS_NAME))
        finally:
            connection.close()

    def test_by_dsn_by_connection_string_and_by_keywords(self):
        for how, connection in (("DSN", lambda: connect()),
                                ("string", lambda: pyodbc.connect(connection_string(), autocommit=True)),
                                # pyodbc writes the keywords into a connection string.
                                ("keywords", lambda: pyodbc.connect(DSN=DSN, autocommit=True))):
            with self.subTest(how=how):
                self.check_connection(connection())

    def test_an_unknown_dsn_is_refused_by_the_driver_manager(self):
        with self.assertRaises(pyodbc.InterfaceError) as raised:
            pyodbc.connect("DSN=NoSuchDsn", autocommit=True)
        self.assertEqual("IM002", raised.exception.args[0])

    def test_the_dsn_is_among_the_data_sources(self):
        self.assertEqual(DRIVER, pyodbc.dataSources().get(DSN))


class Connected(unittest.TestCase):
    """Cases that share one connection, made once for the class."""

    @classmethod
    def setUpClass(cls):
        cls.connection = connect()

    @classmethod
    def tearDownClass(cls):
        cls.connection.close()


class Catalog(Connected):
    def tables(self, **arguments):
        return [(r.table_name, r.table_type) for r in self.connection.cursor().tables(**arguments).fetchall()]

    def test_tables_with_none_empty_and_other_case_arguments(self):
        cases = [
            ("None catalog, schema and type", dict(table="all_types"), [("all_types", "TABLE")]),
            ("type TABLE", dict(table="all_types", tableType="TABLE"), [("all_types", "TABLE")]),
            ("a pattern", dict(table="all%"), [("all_types", "TABLE")]),
            # Spark's names are case-insensitive and stored in lower case.
            ("the name in upper case", dict(table="ALL_TYPES"), [("all_types", "TABLE")]),
            ("the schema in upper case", dict(schema="DEFAULT", table="all_types"), [("all_types", "TABLE")]),
            ("the catalog", dict(catalog="SPARK", table="all_types"), [("all_types", "TABLE")]),
            # An empty schema or catalog is "tables of no schema" or "of no
            # catalog": none here.
            ("empty schema", dict(schema="", table="all_types"), []),
            ("empty catalog", dict(catalog="", table="all_types"), []),
            ("empty table name", dict(table=""), []),
            ("no such table", dict(table="no_such%"), []),
        ]
        for label, arguments, expected in cases:
            with self.subTest(label):
                self.assertEqual(expected, self.tables(**arguments))
        self.assertIn(("all_types", "TABLE"), self.tables())

    def test_the_catalog_schema_and_table_type_lists(self):
        # The lists ODBC asks for with "%" and empty names.
        catalogs = self.connection.cursor().tables(catalog="%", schema="", table="").fetchall()
        self.assertEqual([("SPARK", None, None)], [(r.table_cat, r.table_schem, r.table_name) for r in catalogs])
        schemas = self.connection.cursor().tables(catalog="", schema="%", table="").fetchall()
        self.assertIn("default", [r.table_schem for r in schemas])
        self.assertEqual({None}, {r.table_name for r in schemas})
        schemas = [r.table_schem for r in self.connection.cursor().tables(schema="%").fetchall()]
        self.assertIn("default", schemas)
        types = [r.table_type for r in self.connection.cursor().tables(tableType="%").fetchall()]
        self.assertIn("TABLE", types)

    def test_columns_with_none_and_other_case_arguments_agree_with_the_description(self):
        cursor = self.connection.cursor()
        columns = cursor.columns(table="all_types").fetchall()
        self.assertEqual(21, len(columns))
        self.assertEqual(list(range(1, 22)), [c.ordinal_position for c in columns])
        by_name = {c.column_name: c for c in columns}
        self.assertEqual(pyodbc.SQL_BIGINT, by_name["c_bigint"].data_type)
        self.assertEqual((10, 2), (by_name["c_decimal"].column_size, by_name["c_decimal"].decimal_digits))
        self.assertEqual("STRING", by_name["c_string"].type_name)
        self.assertEqual("default", by_name["c_int"].table_schem)
        upper = cursor.columns(table="ALL_TYPES", column="C_INT").fetchall()
        self.assertEqual(["c_int"], [c.column_name for c in upper])
        patterned = cursor.columns(table="All_Types", column="C_%").fetchall()
        self.assertEqual([c.column_name for c in columns], [c.column_name for c in patterned])
        self.assertEqual([], cursor.columns(table="all_types", schema="").fetchall())
        self.assertEqual([], cursor.columns(table="all_types", column="").fetchall())
        # The statement's own description agrees with the catalog.
        cursor.execute("SELECT * FROM all_types")
        self.assertEqual([(c.column_name, c.column_size, c.decimal_digits or 0) for c in columns],
                         [(d[0], d[3], d[5]) for d in cursor.description])
        cursor.close()


def create_values_table(cursor):
    cursor.execute("DROP TABLE IF EXISTS " + TABLE)
    cursor.execute("CREATE TABLE %s (id INT, c_tiny TINYINT, c_small SMALLINT, c_int INT, c_big BIGINT, "
                   "c_double DOUBLE, c_decimal DECIMAL(28,6), c_text STRING, c_date DATE, c_timestamp TIMESTAMP)"
                   % TABLE)


def insert_rows(connection, way):
    """Inserts the rows one way; answers the error it raised, or None."""
    offset = WAYS[way]
    rows = [offset_row(row, offset) for row in ROWS_INSERTED]
    insert = "INSERT INTO %s VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)" % TABLE
    # A cursor of its own: pyodbc keeps what it learnt of the markers.
    cursor = connection.cursor()
    try:
        if way == "execute":
            for row in rows:
                cursor.execute(insert, *row)
        else:
            cursor.fast_executemany = way.startswith("fast_executemany")
            cursor.executemany(insert, rows[::-1] if way.endswith("nulls_first") else rows)
        return None
    except pyodbc.Error as error:
        return error
    finally:
        cursor.close()


class Values(Connected):
    """The table of every type, filled once each way."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        create_values_table(cls.connection.cursor())
        cls.insert_errors = {way: insert_rows(cls.connection, way) for way in WAYS}

    @classmethod
    def tearDownClass(cls):
        cls.connection.execute("DROP TABLE " + TABLE)
        super().tearDownClass()

    def rows_of(self, way):
        self.assertIsNone(self.insert_errors[way], "inserted by %s" % way)
        offset = WAYS[way]
        cursor = self.connection.cursor()
        rows = cursor.execute("SELECT * FROM %s WHERE id BETWEEN ? AND ? ORDER BY id" % TABLE,
                              offset + 1, offset + len(ROWS_INSERTED)).fetchall()
        cursor.close()
        return rows

    def assert_cells(self, got, want, label):
        """One row, cell by cell, value and Python type."""
        self.assertEqual(len(want), len(got), label)
        for name, value, expected in zip(NAMES, got, want):
            cell = "%s %s" % (label, name)
            if expected is None:
                self.assertIsNone(value, cell)
            elif name == "c_text":
                self.assertIs(str, type(value), cell)
                self.assertEqual(len(expected), len(value), cell + " length")
                self.assertTrue(expected == value, cell + " equal")
            elif name == "c_double":
                self.assertIs(float, type(value), cell)
                self.assertEqual(expected.hex(), value.hex(), cell)
            else:
                # Decimal compares by value: 28 digits, none rounded.
                self.assertEqual(expected, value, cell)
                self.assertIs(type(expected), type(value), cell)

    def check_way(self, way):
        rows = self.rows_of(way)
        want_rows = [offset_row(row, WAYS[way]) for row in ROWS_INSERTED]
        self.assertEqual(len(want_rows), len(rows))
        for got, want in zip(rows, want_rows):
            self.assert_cells(tuple(got), want, "%s row %d" % (way, want[0]))

    def test_inserted_by_cursor_execute_read_back_cell_by_cell(self):
        self.check_way("execute")

    def test_inserted_by_executemany_read_back_cell_by_cell(self):
        self.check_way("executemany")

    def test_inserted_by_fast_executemany_read_back_cell_by_cell(self):
        self.check_way("fast_executemany")

    def test_inserted_by_fast_executemany_nulls_first_read_back_cell_by_cell(self):
        self.check_way("fast_executemany_nulls_first")

    def test_integers_beyond_64_bits_are_refused_by_pyodbc_itself(self):
        # pyodbc binds no integer wider than 64 bits (OverflowError before
        # any ODBC call): the client's limit. Such a value goes as a Decimal.
        for value in (2 ** 63, -2 ** 63 - 1):
            with self.subTest(value=value):
                with self.assertRaises(OverflowError):
                    self.connection.execute("SELECT ?", value)
        self.assertEqual(decimal.Decimal(2 ** 64), self.connection.execute(
            "SELECT CAST(? AS DECIMAL(38,0))", decimal.Decimal(2 ** 64)).fetchval())

    def test_the_description_types_the_columns_as_python_does(self):
        cursor = self.connection.cursor()
        cursor.execute("SELECT * FROM %s WHERE id = 1" % TABLE)
        self.assertEqual([int, int, int, int, int, float, decimal.Decimal, str, datetime.date, datetime.datetime],
                         [d[1] for d in cursor.description])
        self.assertEqual((28, 6), cursor.description[6][4:6])
        cursor.close()

    def test_the_server_holds_characters_not_bytes(self):
        lengths = self.connection.execute("SELECT id, length(c_text) FROM %s WHERE id <= 4 ORDER BY id"
                                          % TABLE).fetchall()
        self.assertEqual([(1, 0), (2, 1), (3, 300), (4, 100000)], [tuple(r) for r in lengths])

    def test_a_long_text_made_by_the_server_reads_back_whole(self):
        value = self.connection.execute("SELECT repeat('\u00e9\u20ac\u0436', 40000)").fetchval()
        self.assertEqual("\u00e9\u20ac\u0436" * 40000, value)

    def frame(self, way, **options):
        offset = WAYS[way]
        return pandas.read_sql("SELECT * FROM %s WHERE id BETWEEN %d AND %d ORDER BY id"
                               % (TABLE, offset + 1, offset + len(ROWS_INSERTED)), self.connection, **options)

    def test_pandas_read_sql_gives_the_rows_with_their_dtypes(self):
        for way in WAYS:
            with self.subTest(way=way):
                self.assertIsNone(self.insert_errors[way])
                frame = self.frame(way, coerce_float=False)
                self.assertEqual(NAMES, list(frame.columns))
                self.assertEqual(len(ROWS_INSERTED), len(frame))
                want = [offset_row(row, WAYS[way]) for row in ROWS_INSERTED]
                self.assertEqual([w[0] for w in want], frame["id"].tolist())
                self.assertEqual(numpy.int64, frame["id"].dtype)
                # A NULL in an integer column makes pandas hold it as floats,
                # where the 64-bit extremes no longer fit: the rows without
                # NULLs keep them exact.
                for name in ("c_tiny", "c_small", "c_int"):
                    self.assertEqual(numpy.float64, frame[name].dtype, name)
                    self.assertEqual([float(w[NAMES.index(name)]) for w in want[:4]], frame[name][:4].tolist())
                    self.assertTrue(math.isnan(frame[name][4]), name)
                whole = frame.iloc[:4]
                self.assertEqual(numpy.float64, frame["c_double"].dtype)
                self.assertEqual([w[5].hex() for w in want[:4]], [x.hex() for x in whole["c_double"]])
                self.assertTrue(math.isnan(frame["c_double"][4]))
                # With coerce_float off the Decimals stay Decimals, exact.
                self.assertEqual(object, frame["c_decimal"].dtype)
                self.assertEqual([w[6] for w in want], frame["c_decimal"].tolist())
                self.assertEqual([decimal.Decimal] * 4, [type(x) for x in whole["c_decimal"]])
                self.assertEqual(object, frame["c_text"].dtype)
                self.assertTrue([w[7] for w in want] == frame["c_text"].tolist())
                # Dates stay datetime.date (0001 and 9999 are beyond
                # pandas' nanosecond timestamps); timestamps become
                # datetime64 to the microsecond, the NULL one NaT.
                self.assertEqual(object, frame["c_date"].dtype)
                self.assertEqual([w[8] for w in want], frame["c_date"].tolist())
                self.assertEqual(numpy.dtype("datetime64[ns]"), frame["c_timestamp"].dtype)
                self.assertEqual([pandas.Timestamp(w[9]) for w in want[:4]], whole["c_timestamp"].tolist())
                self.assertIs(pandas.NaT, frame["c_timestamp"][4])

    def test_pandas_read_sql_keeps_64_bit_integers_and_coerces_decimals_by_default(self):
        frame = self.frame("execute")
        whole = frame.iloc[:4]
        # Rows without a NULL: int64, the extremes exact.
        exact = pandas.read_sql("SELECT id, c_big FROM %s WHERE id BETWEEN 1 AND 4 ORDER BY id" % TABLE,
                                self.connection)
        self.assertEqual(numpy.int64, exact["c_big"].dtype)
        self.assertEqual([row[4] for row in ROWS_INSERTED[:4]], exact["c_big"].tolist())
        # By default pandas turns Decimals into floats.
        self.assertEqual(numpy.float64, frame["c_decimal"].dtype)
        self.assertEqual([float(row[6]) for row in ROWS_INSERTED[:4]], whole["c_decimal"].tolist())

    def test_pandas_read_sql_with_parameters(self):
        frame = pandas.read_sql("SELECT id, c_text FROM %s WHERE id < ? AND (id = ? OR c_text = ?) ORDER BY id"
                                % TABLE, self.connection, params=[10, 3, TEXTS[1]])
        self.assertEqual([2, 3], frame["id"].tolist())
        self.assertTrue([TEXTS[1], TEXTS[2]] == frame["c_text"].tolist())


class ExecuteThenArray(Connected):
    def test_a_single_execute_then_fast_executemany_of_decimals_on_the_same_cursor(self):
        # pyodbc binds the first Decimal as NUMERIC(3,2), its own precision;
        # fast_executemany then binds by SQLDescribeParam, which must answer
        # the column's DECIMAL(10,2), not that binding.
        cursor = self.connection.cursor()
        cursor.execute("DROP TABLE IF EXISTS python_decimals")
        cursor.execute("CREATE TABLE python_decimals (id INT, d DECIMAL(10,2))")
        try:
            insert = "INSERT INTO python_decimals VALUES (?, ?)"
            cursor.execute(insert, 1, D("1.25"))
            cursor.fast_executemany = True
            later = [(2, D("123.45")), (3, D("-99999999.99")), (4, D("0.01"))]
            cursor.executemany(insert, later)
            self.assertEqual([(1, D("1.25"))] + later, [tuple(row) for row in cursor.execute(
                "SELECT id, d FROM python_decimals ORDER BY id").fetchall()])
        finally:
            cursor.execute("DROP TABLE IF EXISTS python_decimals")
            cursor.close()


# Arrays of 10,000 rows through fast_executemany (pandas' to_sql recipe),
# each run in a child process of its own so that its peak memory is its own.
ARRAY_ROWS = 10000
# Most texts short, one row in a thousand 100,000 characters.
ARRAY_TEXT_LENGTHS = (0, 1, 10, 255, 256, 1000)


def array_rows():
    rows = []
    for i in range(ARRAY_ROWS):
        length = 100000 if i % 1000 == 999 else ARRAY_TEXT_LENGTHS[i % len(ARRAY_TEXT_LENGTHS)]
        sign = -1 if i % 2 else 1
        # pyodbc measures a VARCHAR(10) in UTF-16 code units: its texts stay
        # within the BMP.
        rows.append((i, text_of(length), ("\u00e9\u20ac\u0436\u8a9e" * 3)[:i % 11],
                     sign * (D(i * 1000) + D("0.123456"))))
    return rows


def array_data_bytes(rows):
    """The rows' size as pyodbc holds their values to send: UTF-16 texts,
    4-byte integers, 19-byte numerics."""
    return sum(4 + len(s.encode("utf-16-le")) + len(v.encode("utf-16-le")) + 19 for _, s, v, _ in rows)


def insert_array_in_child(table, sizes):
    """Run as the child: one connection, the table made (a # table lives in
    its connection), the rows inserted as one array, the peak growth of this
    process measured around the call, the table read back. Prints the
    outcome as JSON."""
    import json
    import resource
    connection = connect()
    cursor = connection.cursor()
    if not table.startswith("#"):
        cursor.execute("DROP TABLE IF EXISTS " + table)
    cursor.execute("CREATE TABLE %s (id INT, s STRING, v VARCHAR(10), d DECIMAL(28,6))" % table)
    rows = array_rows()
    cursor = connection.cursor()
    cursor.fast_executemany = True
    if sizes:
        cursor.setinputsizes([(pyodbc.SQL_INTEGER, 0, 0), (pyodbc.SQL_WVARCHAR, 0, 0), (pyodbc.SQL_WVARCHAR, 10, 0),
                              (pyodbc.SQL_DECIMAL, 28, 6)])
    before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    outcome = {"data_bytes": array_data_bytes(rows)}
    try:
        cursor.executemany("INSERT INTO %s VALUES (?, ?, ?, ?)" % table, rows)
    except (pyodbc.Error, MemoryError) as error:
        outcome["error"] = repr(error)
    outcome["growth_bytes"] = (resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before) * 1024
    read = cursor.execute("SELECT id, s, v, d FROM %s ORDER BY id" % table).fetchall()
    outcome["count"] = len(read)
    outcome["mismatched"] = [row[0] for row, want in zip(read, rows) if tuple(row) != want][:10]
    cursor.execute("DROP TABLE " + table)
    connection.close()
    print(json.dumps(outcome))


class LargeArrays(unittest.TestCase):
    def run_child(self, table, sizes):
        import json
        child = subprocess.run([sys.executable, __file__, "--insert-array", table, "sizes" if sizes else "described"],
                               stdout=subprocess.PIPE, text=True, timeout=300, check=True)
        return json.loads(child.stdout.strip().splitlines()[-1])

    def test_arrays_of_10000_rows_go_whole_with_memory_bounded_by_the_data(self):
        # A text marker of a STRING column is described with size 0: pyodbc
        # sends its values at execution, one by one, instead of allocating
        # rows x the described size (2 GiB each before: MemoryError from 6
        # rows on). VARCHAR(10) keeps its 10, DECIMAL(28,6) its digits.
        for table in ("python_array", "#python_array"):
            for sizes in (False, True):
                with self.subTest(table=table, setinputsizes=sizes):
                    outcome = self.run_child(table, sizes)
                    self.assertNotIn("error", outcome)
                    self.assertEqual(ARRAY_ROWS, outcome["count"])
                    self.assertEqual([], outcome["mismatched"])
                    # Generous against what the data needs, far below what
                    # a buffer per row of the longest text would take.
                    bound = 64 * 2 ** 20 + 8 * outcome["data_bytes"]
                    self.assertLess(outcome["growth_bytes"], bound, outcome)


class LargeResult(Connected):
    def test_a_result_of_100000_rows_arrives_whole_and_in_order(self):
        rows = self.connection.cursor().execute(COUNTING).fetchall()
        self.assertEqual(ROWS, len(rows))
        self.assertEqual(list(range(1, ROWS + 1)), [row[0] for row in rows])
        self.assertTrue(all(row[1] == "row %d" % row[0] for row in rows))

    def test_iterating_the_cursor_in_batches(self):
        cursor = self.connection.cursor()
        cursor.arraysize = 4096
        cursor.execute(COUNTING)
        count = 0
        while True:
            batch = cursor.fetchmany()
            if not batch:
                break
            self.assertTrue(all(row[0] == count + 1 + i for i, row in enumerate(batch)), "batch at %d" % count)
            count += len(batch)
        self.assertEqual(ROWS, count)
        cursor.close()

    def test_pandas_read_sql_of_100000_rows(self):
        frame = pandas.read_sql(COUNTING, self.connection)
        self.assertEqual(ROWS, len(frame))
        self.assertEqual(numpy.int64, frame["i"].dtype)
        self.assertTrue((frame["i"] == numpy.arange(1, ROWS + 1)).all())
        self.assertEqual(("row 1", "row %d" % ROWS), (frame["t"].iloc[0], frame["t"].iloc[-1]))


# INSERT ... SELECT with a column list, as the statements of each road store
# them: the list maps the query's columns by position, a column it leaves
# out is NULL. a VARCHAR(5), b CHAR(4) (reads padded to 4 characters), n INT.
LISTED_INSERTS = [
    # Reordered, and a subset.
    "INSERT INTO {t} (b, a, n) SELECT 'B', 'A', 1",
    "INSERT INTO {t} (b, n) SELECT 'only', 2",
    "INSERT INTO {t} (n, b) SELECT 3, 'u1' UNION ALL SELECT 4, 'u2'",
    "INSERT INTO {t} (n, a) WITH w AS (SELECT 5 AS k, 'cte' AS v) SELECT k, v FROM w",
    # Five two-byte characters fit a, not b: stored the other way round, the
    # row would be refused.
    "INSERT INTO {t} (b, a, n) SELECT 'bb', '\u00e9\u00e9\u00e9\u00e9\u00e9', 6",
    "INSERT INTO {t} (n, a) SELECT x.n + 100, y.b FROM {t} x JOIN {t} y ON x.n = y.n WHERE x.n = 1",
]
LISTED_ROWS = [("A", "B   ", 1), (None, "only", 2), (None, "u1  ", 3), (None, "u2  ", 4), ("cte", None, 5),
               ("\u00e9" * 5, "bb  ", 6), ("B   ", None, 101)]
# The default road, the same without the fallback to the text as written,
# and the text as written alone.
INSERT_ROADS = {"default": {}, "no fallback": {"DisableTranslatedToOriginalQueryFallback": 1},
                "native": {"UseNativeQuery": 1}}


class InsertColumnLists(unittest.TestCase):
    def test_insert_select_stores_each_value_in_its_listed_column_on_every_road(self):
        for road, keys in INSERT_ROADS.items():
            with self.subTest(road=road):
                connection = pyodbc.connect(connection_string(**keys), autocommit=True)
                cursor = connection.cursor()
                table = "python_listed_" + road.replace(" ", "_")
                cursor.execute("CREATE TABLE %s (a VARCHAR(5), b CHAR(4), n INT)" % table)
                try:
                    for statement in LISTED_INSERTS:
                        cursor.execute(statement.format(t=table))
                    # Too long for b where the list puts it: refused, nothing
                    # stored.
                    with self.assertRaises(pyodbc.Error) as raised:
                        cursor.execute("INSERT INTO %s (b, a, n) SELECT 'toolong', 'x', 7" % table)
                    self.assertEqual("54006", raised.exception.args[0], raised.exception.args)
                    self.assertIn("EXCEED_LIMIT_LENGTH", raised.exception.args[1])
                    if "native" != road:
                        # The server takes no markers: the translation writes
                        # their values in.
                        cursor.execute("INSERT INTO %s (n, b, a) SELECT ?, ?, ?" % table, 8, "pb", "pa")
                    rows = [tuple(row) for row in cursor.execute("SELECT a, b, n FROM %s ORDER BY n" % table)]
                    expected = LISTED_ROWS + ([] if "native" == road else [("pa", "pb  ", 8)])
                    self.assertEqual(sorted(expected, key=lambda row: row[2]), rows)
                finally:
                    cursor.execute("DROP TABLE %s" % table)
                    connection.close()


class Errors(unittest.TestCase):
    def test_a_server_error_carries_its_sqlstate(self):
        connection = connect()
        cursor = connection.cursor()
        with self.assertRaises(pyodbc.ProgrammingError) as raised:
            cursor.execute("SELECT * FROM no_such_table")
        self.assertEqual("42P01", raised.exception.args[0])
        self.assertIn("no_such_table", raised.exception.args[1])
        with self.assertRaises(pyodbc.ProgrammingError) as raised:
            cursor.execute("SELEC 1")
        self.assertRegex(raised.exception.args[0], "^42")
        # pandas passes the error on as it is.
        with self.assertRaises(pandas.errors.DatabaseError) as raised:
            pandas.read_sql("SELECT * FROM no_such_table", connection)
        self.assertIn("42P01", str(raised.exception))
        self.assertEqual(7, cursor.execute("SELECT 7").fetchval())
        connection.close()


    def test_a_statement_outside_the_engines_grammar_shows_the_servers_cause(self):
        # The engine reads none of these, the server refuses each: pyodbc
        # shows the first record alone, which must be the server's.
        refusals = [("SHOW TABLES IN nosuchdb", "42704", "[SCHEMA_NOT_FOUND] The schema `nosuchdb` cannot be found"),
                    ("COMMIT", "42000", "Operation not allowed: COMMIT"),
                    ("BEGIN", "42601", "[PARSE_SYNTAX_ERROR] Syntax error at or near 'BEGIN'"),
                    ("SELEC 1", "42601", "[PARSE_SYNTAX_ERROR] Syntax error at or near 'SELEC'")]
        for keys in ({}, {"DisableTranslatedToOriginalQueryFallback": 1}):
            connection = pyodbc.connect(connection_string(**keys), autocommit=True)
            cursor = connection.cursor()
            for statement, state, cause in refusals:
                with self.subTest(statement=statement, keys=keys):
                    with self.assertRaises(pyodbc.Error) as raised:
                        cursor.execute(statement)
                    self.assertEqual(state, raised.exception.args[0], raised.exception.args)
                    self.assertIn(cause, raised.exception.args[1])
                    self.assertNotIn("(4164)", raised.exception.args[1])
            self.assertEqual(7, cursor.execute("SELECT 7").fetchval())
            connection.close()


class Transactions(unittest.TestCase):
    def test_autocommit_off_is_refused_as_pyodbc_asks_for_it_by_default(self):
        # pyodbc turns autocommit off unless told otherwise: the server has
        # no transactions, so the connect fails.
        for how, attempt in (("DSN", lambda: pyodbc.connect("DSN=" + DSN)),
                             ("string", lambda: pyodbc.connect(connection_string()))):
            with self.subTest(how=how):
                with self.assertRaises(pyodbc.Error) as raised:
                    attempt()
                self.assertEqual("HYC00", raised.exception.args[0], raised.exception.args)
                self.assertIn("Transactions are not supported", raised.exception.args[1])

    def test_autocommit_on_commit_and_rollback_change_nothing(self):
        connection = connect()
        self.assertEqual(SQL_TC_NONE, connection.getinfo(SQL_TXN_CAPABLE))
        self.assertTrue(connection.autocommit)
        with self.assertRaises(pyodbc.Error) as raised:
            connection.autocommit = False
        self.assertEqual("HYC00", raised.exception.args[0])
        self.assertTrue(connection.autocommit)
        cursor = connection.cursor()
        cursor.execute("CREATE TABLE python_transactions (id INT)")
        try:
            cursor.execute("INSERT INTO python_transactions VALUES (?)", 1)
            connection.rollback()
            cursor.execute("INSERT INTO python_transactions VALUES (?)", 2)
            connection.commit()
            self.assertEqual([1, 2], [r[0] for r in cursor.execute(
                "SELECT id FROM python_transactions ORDER BY id").fetchall()])
        finally:
            cursor.execute("DROP TABLE python_transactions")
            connection.close()

    def test_ignore_transactions_lets_pyodbc_connect_as_it_does_by_default(self):
        # With IgnoreTransactions=1 the driver takes autocommit off and stays
        # in autocommit: commit and rollback end nothing, the rows stay.
        # pyodbc answers autocommit from what it asked for, not from the
        # driver: it reads False.
        connection = pyodbc.connect("DSN=%s;IgnoreTransactions=1" % DSN)
        self.assertFalse(connection.autocommit)
        cursor = connection.cursor()
        cursor.execute("CREATE TABLE python_ignoring (id INT)")
        try:
            cursor.execute("INSERT INTO python_ignoring VALUES (?)", 1)
            connection.rollback()
            cursor.executemany("INSERT INTO python_ignoring VALUES (?)", [(2,), (3,)])
            connection.commit()
            # Read on another connection: the rows are the server's, not held
            # in a transaction.
            other = connect()
            self.assertEqual([1, 2, 3], [r[0] for r in other.execute(
                "SELECT id FROM python_ignoring ORDER BY id").fetchall()])
            other.close()
            # As a context manager pyodbc commits at the end of the block.
            with pyodbc.connect(connection_string(IgnoreTransactions=1)) as managed:
                managed.execute("INSERT INTO python_ignoring VALUES (4)")
            self.assertEqual(4, cursor.execute("SELECT COUNT(*) FROM python_ignoring").fetchval())
        finally:
            cursor.execute("DROP TABLE python_ignoring")
            connection.close()


def write_configuration():
    def write(name, text):
        with open(os.path.join(WORK, name), "w") as file:
            file.write(text)

    write("odbcinst.ini", "[%s]\nDriver=%s\n" % (DRIVER, LIBRARY))
    # pyodbc reads text in pieces until it has it whole: the default STRING
    # length (255) suits it.
    write("odbc.ini", "[%s]\nDriver=%s\nHost=127.0.0.1\nPort=%d\nAuthMech=0\nThriftTransport=0\n"
          % (DSN, DRIVER, PORT))
    write("tavro.ferrowodbc.ini", "[Driver]\nERRORMESSAGESPATH=%s\nLogLevel=0\nLogPath=%s/\n" % (MESSAGES, WORK))
    os.mkdir(os.path.join(WORK, "home"))
    os.environ.update(ODBCSYSINI=WORK, ODBCINI=os.path.join(WORK, "odbc.ini"),
                      TAVROFERROWINI=os.path.join(WORK, "tavro.ferrowodbc.ini"), HOME=os.path.join(WORK, "home"))


def main():
    global SERVER, LIBRARY, MESSAGES, WORK, PORT
    if "--insert-array" == sys.argv[1]:
        # A child of LargeArrays: the parent's ODBC files and server.
        PORT = int(os.environ["FERROW_PYTHON_PORT"])
        insert_array_in_child(sys.argv[2], "sizes" == sys.argv[3])
        return 0
    SERVER, LIBRARY, MESSAGES = sys.argv[1:4]
    WORK = tempfile.mkdtemp(prefix="ferrow-python-")
    server = None
    try:
        server = subprocess.Popen([SERVER, "--port", "0", "--no-sasl"], stdout=subprocess.PIPE, text=True)
        PORT = int(server.stdout.readline())
        os.environ["FERROW_PYTHON_PORT"] = str(PORT)
        write_configuration()
        suite = unittest.TestSuite()
        for case in (Connecting, Catalog, Values, ExecuteThenArray, LargeArrays, LargeResult, InsertColumnLists, Errors,
                     Transactions):
            suite.addTests(unittest.defaultTestLoader.loadTestsFromTestCase(case))
        result = unittest.TextTestRunner(verbosity=2).run(suite)
        return 0 if result.wasSuccessful() else 1
    finally:
        if server is not None:
            server.terminate()
            server.wait()
            server.stdout.close()
        shutil.rmtree(WORK)


if __name__ == "__main__":
    sys.exit(main())
