"""marker_types_pyodbc.py SERVER LIBRARY MESSAGES_DIR: markers inside NULLIF
and COALESCE, through pyodbc, unixODBC and the product library to
ferrow-hs2-server run here as a child on 127.0.0.1, on the translated road.

NULLIF(a, b) is CASE WHEN a = b THEN NULL ELSE a END: a marker as a takes b's
type, and so does the result. A marker inside COALESCE takes the type the
other arguments agree on. Checked three ways: the type SQLDescribeParam gives
each marker (called through ctypes on a connection of its own), statements
run with pyodbc binding by the Python values, and the same statements run as
parameter arrays with fast_executemany, where pyodbc binds every marker in
the type SQLDescribeParam gave. A marker for a column is described by the
column (a STRING's as text of size 0, no limit), before and after the
application bound and ran the statement. A selected marker nothing types,
and a marker a function takes as text, are text; markers filling a TIMESTAMP
from every arm of a UNION are described and bound as it; CONCAT of a marker
keeps all of 511 to 100,000 characters on the engine."""
import ctypes
import datetime
import decimal
import sys
import unittest

import pyodbc

import product_pyodbc as base

SQL_CHAR, SQL_VARCHAR, SQL_WCHAR, SQL_WVARCHAR = 1, 12, -8, -9
SQL_NUMERIC, SQL_DECIMAL, SQL_INTEGER, SQL_SMALLINT, SQL_DOUBLE = 2, 3, 4, 5, 8
SQL_TYPE_TIMESTAMP = 93
SQL_C_CHAR, SQL_PARAM_INPUT = 1, 1
TEXT_TYPES = (SQL_CHAR, SQL_VARCHAR, SQL_WCHAR, SQL_WVARCHAR)
# Names of SQL types for the messages.
TYPE_NAMES = {SQL_DECIMAL: "DECIMAL", SQL_INTEGER: "INTEGER", SQL_SMALLINT: "SMALLINT", SQL_DOUBLE: "DOUBLE"}
TEXT = "text"  # any character type

ROWS = [(1, "Ada", 10, 1.5), (2, "Grace", 20, 2.5), (3, None, 30, None)]

# Statement, the type each marker is described as (TEXT for a character
# type). An integer literal is an INT, as Spark types it.
DESCRIBED = [
    ("SELECT COALESCE(NULLIF(?, 0), -1)", [SQL_INTEGER]),
    ("SELECT NULLIF(?, 0) + 1", [SQL_INTEGER]),
    ("SELECT id FROM p WHERE COALESCE(NULLIF(?, 0), id) = id", [SQL_INTEGER]),
    ("SELECT COALESCE(NULLIF(?, 0.5), 1.5)", [SQL_DECIMAL]),
    ("SELECT COALESCE(NULLIF(?, id), -1) FROM p", [SQL_INTEGER]),
    ("SELECT COALESCE(NULLIF(?, x), 0) FROM p", [SQL_DOUBLE]),
    ("SELECT NULLIF(id, ?) + 1 FROM p", [SQL_INTEGER]),
    ("SELECT {fn IFNULL(NULLIF(?, 0), -1)}", [SQL_INTEGER]),
    ("SELECT COALESCE(?, 'dflt')", [TEXT]),
    ("SELECT id FROM p WHERE name = COALESCE(?, name)", [TEXT]),
    ("SELECT COALESCE(?, ?, 'x')", [TEXT, TEXT]),
    ("SELECT COALESCE(NULLIF(?, 'skip'), name) FROM p", [TEXT]),
    ("SELECT COALESCE(?, grp, x) FROM p", [SQL_DOUBLE]),
    ("INSERT INTO p (id, name, grp) VALUES (?, COALESCE(?, 'none'), ?)", [SQL_INTEGER, TEXT, SQL_INTEGER]),
    ("INSERT INTO p (id, name, grp) VALUES (?, ?, ?)", [SQL_INTEGER, TEXT, SQL_INTEGER]),
    # A selected marker fills the column at its position, as in VALUES.
    ("INSERT INTO p (name, id) SELECT ?, ?", [TEXT, SQL_INTEGER]),
    ("INSERT INTO p SELECT ?, ?, ?, ?", [SQL_INTEGER, TEXT, SQL_INTEGER, SQL_DOUBLE]),
    ("INSERT INTO p (x, name) SELECT ?, ? FROM p WHERE id = 1", [SQL_DOUBLE, TEXT]),
    # Below the select list: a marker standing as a whole value fills the
    # column its arm or derived table delivers to; one inside an expression
    # is typed by the expression.
    ("INSERT INTO p (name, id) SELECT ?, ? UNION ALL SELECT ?, ?", [TEXT, SQL_INTEGER, TEXT, SQL_INTEGER]),
    ("INSERT INTO p (name, id) SELECT ?, ? UNION SELECT ?, ? UNION ALL SELECT ?, ?", [TEXT, SQL_INTEGER] * 3),
    ("INSERT INTO p (name, id) SELECT ?, ? UNION ALL SELECT name, id FROM p", [TEXT, SQL_INTEGER]),
    ("INSERT INTO p (name, id) SELECT name, id FROM p UNION ALL SELECT ? AS n, ?", [TEXT, SQL_INTEGER]),
    ("INSERT INTO p (SELECT ?, ?, ?, ?)", [SQL_INTEGER, TEXT, SQL_INTEGER, SQL_DOUBLE]),
    ("INSERT INTO p (name, id) (SELECT ?, ?) UNION ALL (SELECT ?, ?)", [TEXT, SQL_INTEGER, TEXT, SQL_INTEGER]),
    ("INSERT INTO p (name, id) SELECT * FROM (SELECT ? AS n, ? AS i) d", [TEXT, SQL_INTEGER]),
    ("INSERT INTO p (name, id) SELECT d.n, d.i FROM (SELECT ? AS n, ? AS i) d WHERE d.i > 0",
     [TEXT, SQL_INTEGER]),
    ("INSERT INTO p (name, id) SELECT DISTINCT * FROM (SELECT ? AS n, ? AS i UNION ALL SELECT ?, ?) d",
     [TEXT, SQL_INTEGER, TEXT, SQL_INTEGER]),
    ("INSERT INTO p (x, name) SELECT ? AS d, ? AS n", [SQL_DOUBLE, TEXT]),
    ("INSERT INTO p (name, id) SELECT COALESCE(?, ?), ?", [TEXT, TEXT, SQL_INTEGER]),
    ("INSERT INTO p (name, id) SELECT CASE WHEN ? = 1 THEN ? ELSE NULL END, ?", [SQL_INTEGER, TEXT, SQL_INTEGER]),
    ("INSERT INTO p (name, id) SELECT COALESCE(?, 'x'), ? + 1", [TEXT, SQL_INTEGER]),
    ("INSERT INTO p (name, id) SELECT CONCAT(?, 'a'), ?", [TEXT, SQL_INTEGER]),
    ("INSERT INTO p (name, id) SELECT ? || 'a', ?", [TEXT, SQL_INTEGER]),
    ("INSERT INTO p (name, grp) SELECT name, ? + grp FROM p UNION ALL SELECT ?, ?", [SQL_INTEGER, TEXT, SQL_INTEGER]),
    # GREATEST and LEAST of markers only, and a negated marker filling a
    # number, take the column's type; text is no operand of a negation.
    ("INSERT INTO p (x, name) SELECT GREATEST(?, ?), LEAST(?, ?)", [SQL_DOUBLE, SQL_DOUBLE, TEXT, TEXT]),
    ("INSERT INTO p (name, x) SELECT LEAST(?, NULL), GREATEST(NULL, ?)", [TEXT, SQL_DOUBLE]),
    ("INSERT INTO p (x, grp) SELECT -?, -?", [SQL_DOUBLE, SQL_INTEGER]),
    ("INSERT INTO p (x) SELECT -? UNION ALL SELECT GREATEST(?, ?)", [SQL_DOUBLE, SQL_DOUBLE, SQL_DOUBLE]),
    ("INSERT INTO p (name) SELECT -?", [SQL_INTEGER]),
    # Selected values of markers and NULLs only are text, as a selected
    # marker is; a typed arm types them.
    ("SELECT COALESCE(?, ?)", [TEXT, TEXT]),
    ("SELECT COALESCE(?, ?) AS c FROM p", [TEXT, TEXT]),
    ("SELECT CASE WHEN id = 1 THEN ? ELSE ? END FROM p", [TEXT, TEXT]),
    ("SELECT CASE WHEN id = 1 THEN ? ELSE NULL END FROM p", [TEXT]),
    ("SELECT CASE id WHEN 1 THEN ? ELSE ? END FROM p", [TEXT, TEXT]),
    ("SELECT CASE WHEN id = 1 THEN ? ELSE grp END FROM p", [SQL_INTEGER]),
    ("SELECT COALESCE(?, x) FROM p", [SQL_DOUBLE]),
    # Markers compared with markers only are text, as a selected marker is.
    ("SELECT NULLIF(?, ?)", [TEXT, TEXT]),
    # A selected marker with nothing beside it is text, as is every marker a
    # function takes as text; the function's other arguments keep theirs.
    ("SELECT ? FROM p", [TEXT]),
    ("SELECT DISTINCT ? FROM p", [TEXT]),
    ("SELECT ? AS v, id FROM p", [TEXT]),
    ("SELECT ? FROM p UNION ALL SELECT name FROM p", [TEXT]),
    ("SELECT {fn UCASE(?)} FROM p", [TEXT]),
    ("SELECT {fn LCASE(?)} FROM p", [TEXT]),
    ("SELECT {fn LTRIM(?)}, {fn RTRIM(?)} FROM p", [TEXT, TEXT]),
    ("SELECT {fn LENGTH(?)} FROM p", [TEXT]),
    ("SELECT {fn LEFT(?, ?)} FROM p", [TEXT, SQL_INTEGER]),
    ("SELECT {fn SUBSTRING(?, 1, 2)} FROM p", [TEXT]),
    ("SELECT {fn CONCAT(?, ?)} FROM p", [TEXT, TEXT]),
    ("SELECT {fn REPLACE(?, 'a', ?)} FROM p", [TEXT, TEXT]),
    ("SELECT ? + 1, CAST(? AS INT) FROM p", [SQL_INTEGER, SQL_INTEGER]),
]

# The engine runs a statement that reads the driver's own table beside (or
# instead of) the server's.
ENGINE_FROM = "FROM SPARK.spark_system.spark_system s WHERE s.envkey = 'sys.env.server.version'"

# Statement, the types a marker of (id INT, v TIMESTAMP) is described as
# for every form of the selected rows.
UNION_FORMS = [
    "SELECT ?, ?",
    "SELECT ?, ? UNION ALL SELECT ?, ?",
    "SELECT ?, ? UNION SELECT ?, ?",
    "SELECT ?, ? UNION ALL SELECT ?, ? UNION ALL SELECT ?, ?",
    "SELECT ?, GREATEST(?, ?) UNION ALL SELECT ?, LEAST(?, ?)",
]

# Queries run with pyodbc's own binding: statement, parameters, rows.
QUERIES = [
    ("SELECT COALESCE(NULLIF(?, 0), -1)", (0,), [(-1,)]),
    ("SELECT COALESCE(NULLIF(?, 0), -1)", (7,), [(7,)]),
    ("SELECT COALESCE(NULLIF(?, 0), -1)", (None,), [(-1,)]),
    ("SELECT NULLIF(?, 0) + 1", (4,), [(5,)]),
    ("SELECT NULLIF(?, 0) + 1", (0,), [(None,)]),
    ("SELECT id FROM p WHERE COALESCE(NULLIF(?, 0), id) = id ORDER BY id", (0,), [(1,), (2,), (3,)]),
    ("SELECT id FROM p WHERE COALESCE(NULLIF(?, 0), id) = id ORDER BY id", (2,), [(2,)]),
    ("SELECT COALESCE(NULLIF(?, 0.5), 1.5)", (decimal.Decimal("0.5"),), [(decimal.Decimal("1.5"),)]),
    ("SELECT id, COALESCE(NULLIF(?, id), -1) FROM p ORDER BY id", (2,), [(1, 2), (2, -1), (3, 2)]),
    ("SELECT {fn IFNULL(NULLIF(?, 0), -1)}", (0,), [(-1,)]),
    ("SELECT COALESCE(?, 'dflt')", ("given",), [("given",)]),
    ("SELECT COALESCE(?, 'dflt')", (None,), [("dflt",)]),
    ("SELECT id FROM p WHERE name = COALESCE(?, name) ORDER BY id", ("Grace",), [(2,)]),
    ("SELECT id FROM p WHERE name = COALESCE(?, name) ORDER BY id", (None,), [(1,), (2,)]),
    ("SELECT COALESCE(?, ?)", (None, "second"), [("second",)]),
    ("SELECT id, CASE WHEN id = 1 THEN ? ELSE ? END FROM p ORDER BY id", ("one", "other"),
     [(1, "one"), (2, "other"), (3, "other")]),
]

# Changes run row by row and as arrays: statement, parameter rows, the rows
# of p afterwards (id, name, grp, x). A text marker typed by a short text
# still takes a longer value.
CHANGES = [
    ("INSERT INTO p (id, name, grp) VALUES (?, COALESCE(?, 'none'), ?)", [(4, "Bartholomew", 40), (5, None, 50)],
     ROWS + [(4, "Bartholomew", 40, None), (5, "none", 50, None)]),
    ("INSERT INTO p (name, id) SELECT ?, ?", [("Bartholomew", 4), ("Ed", 5)],
     ROWS + [(4, "Bartholomew", None, None), (5, "Ed", None, None)]),
    ("INSERT INTO p (name, id) SELECT ?, ? UNION ALL SELECT ?, ?", [("Bartholomew", 4, "Ed", 5)],
     ROWS + [(4, "Bartholomew", None, None), (5, "Ed", None, None)]),
    ("INSERT INTO p (name, id, x) SELECT * FROM (SELECT ? AS n, ? AS i, ? AS d) d", [("Bartholomew", 4, 4.5)],
     ROWS + [(4, "Bartholomew", None, 4.5)]),
    ("INSERT INTO p (name, id) SELECT COALESCE(?, ?), ?", [(None, "Bartholomew", 4), ("Ed", "none", 5)],
     ROWS + [(4, "Bartholomew", None, None), (5, "Ed", None, None)]),
    ("INSERT INTO p (id, x, name) SELECT ?, GREATEST(?, ?), LEAST(?, ?)", [(4, 1.5, 4.25, "Bartholomew", "Ed")],
     ROWS + [(4, "Bartholomew", None, 4.25)]),
    ("INSERT INTO p (id, x) SELECT ?, -?", [(4, 2.5), (5, -0.5)],
     ROWS + [(4, None, None, -2.5), (5, None, None, 0.5)]),
    ("UPDATE p SET grp = COALESCE(NULLIF(?, 0), grp) WHERE id = ?", [(0, 1), (25, 2)],
     [ROWS[0], (2, "Grace", 25, 2.5), ROWS[2]]),
    ("UPDATE p SET grp = NULLIF(?, 0) + 1 WHERE id = ?", [(0, 1), (4, 2)],
     [(1, "Ada", None, 1.5), (2, "Grace", 5, 2.5), ROWS[2]]),
    ("UPDATE p SET name = COALESCE(?, name) WHERE id = ?", [(None, 1), ("Beatrice", 2)],
     [ROWS[0], (2, "Beatrice", 20, 2.5), ROWS[2]]),
    ("UPDATE p SET name = COALESCE(NULLIF(?, 'skip'), 'none') WHERE id = ?", [("skip", 1), ("Beatrice", 2)],
     [(1, "none", 10, 1.5), (2, "Beatrice", 20, 2.5), ROWS[2]]),
    ("DELETE FROM p WHERE COALESCE(NULLIF(?, 0), id) = id", [(2,)], [ROWS[0], ROWS[2]]),
]


class Describer(base.CtypesStatement):
    """SQLPrepare and SQLDescribeParam, which pyodbc shows neither of."""

    def __init__(self, connection_text):
        super().__init__(connection_text, ("SQLPrepare", "SQLNumParams", "SQLDescribeParam", "SQLBindParameter",
                                           "SQLExecute"))
        self.lib.SQLBindParameter.argtypes = [ctypes.c_void_p, ctypes.c_ushort, ctypes.c_short, ctypes.c_short,
                                              ctypes.c_short, ctypes.c_ulong, ctypes.c_short, ctypes.c_void_p,
                                              ctypes.c_long, ctypes.c_void_p]
        self.kept = []

    def prepare(self, statement):
        text = statement.encode()
        self.check(self.lib.SQLPrepare(self.statement, text, len(text)))

    def described(self):
        """(SQL type, size, decimal digits) of each marker of the prepared
        statement."""
        count = ctypes.c_short()
        self.check(self.lib.SQLNumParams(self.statement, ctypes.byref(count)))
        described = []
        for number in range(1, count.value + 1):
            sql_type, size = ctypes.c_short(), ctypes.c_ulong()
            digits, nullable = ctypes.c_short(), ctypes.c_short()
            self.check(self.lib.SQLDescribeParam(self.statement, number, ctypes.byref(sql_type), ctypes.byref(size),
                                                  ctypes.byref(digits), ctypes.byref(nullable)))
            described.append((sql_type.value, size.value, digits.value))
        return described

    def bind_text(self, number, text, sql_type, size, digits):
        """Binds the text (SQL_C_CHAR) as the SQL type the application chose."""
        value = ctypes.create_string_buffer(text.encode())
        length = ctypes.c_long(len(text.encode()))
        self.kept += [value, length]
        self.check(self.lib.SQLBindParameter(self.statement, number, SQL_PARAM_INPUT, SQL_C_CHAR, sql_type, size,
                                             digits, ctypes.cast(value, ctypes.c_void_p), len(value),
                                             ctypes.cast(ctypes.byref(length), ctypes.c_void_p)))

    def execute(self):
        self.check(self.lib.SQLExecute(self.statement))
        self.lib.SQLFreeStmt(self.statement, 0)

    def types(self, statement):
        """The SQL type of each marker of the prepared statement."""
        self.prepare(statement)
        types = [sql_type for sql_type, _, _ in self.described()]
        self.lib.SQLFreeStmt(self.statement, 0)
        return types


def shown(types):
    return [TEXT if sql_type in TEXT_TYPES else TYPE_NAMES.get(sql_type, sql_type) for sql_type in types]


class MarkerTypes(unittest.TestCase):
    server = None

    def connection_text(self):
        return base.connection_text(self.server.port)

    def setUp(self):
        self.connection = pyodbc.connect(self.connection_text(), autocommit=True)
        self.cursor = self.connection.cursor()
        self.reset_table()

    def tearDown(self):
        self.cursor.execute("DROP TABLE IF EXISTS p")
        self.connection.close()

    def reset_table(self):
        self.cursor.execute("DROP TABLE IF EXISTS p")
        self.cursor.execute("CREATE TABLE p (id INT, name STRING, grp INT, x DOUBLE)")
        self.cursor.executemany("INSERT INTO p VALUES (?, ?, ?, ?)", ROWS)

    def table_rows(self):
        return [tuple(row) for row in self.cursor.execute("SELECT id, name, grp, x FROM p ORDER BY id").fetchall()]

    def test_sqldescribeparam_types_each_marker_by_the_other_operands(self):
        describer = Describer(self.connection_text())
        try:
            for statement, expected in DESCRIBED:
                with self.subTest(statement=statement):
                    self.assertEqual(shown(expected), shown(describer.types(statement)))
        finally:
            describer.close()

    def test_markers_are_described_as_their_columns_whatever_was_bound_since(self):
        # A VARCHAR(n) or CHAR(n) column keeps n; a STRING column takes text
        # of any length: size 0, as drivers describe their max-length
        # types. After the application bound other types and ran the
        # statement, the markers are still described as prepared (pyodbc's
        # fast_executemany binds by that description on the same cursor).
        self.cursor.execute("DROP TABLE IF EXISTS w")
        self.cursor.execute("CREATE TABLE w (i INT, s STRING, v VARCHAR(10), d DECIMAL(28,6), c CHAR(5))")
        describer = Describer(self.connection_text())
        try:
            describer.prepare("INSERT INTO w VALUES (?, ?, ?, ?, ?)")
            prepared = describer.described()
            self.assertEqual([(SQL_INTEGER, 10, 0), (TEXT, 0, 0), (TEXT, 10, 0), (SQL_DECIMAL, 28, 6), (TEXT, 5, 0)],
                             [(shown([t])[0] if t in TEXT_TYPES else t, size, digits) for t, size, digits in prepared])
            for number, text, sql_type, size, digits in ((1, "7", SQL_VARCHAR, 1, 0), (2, "abc", SQL_CHAR, 3, 0),
                                                        (3, "v", SQL_WVARCHAR, 1, 0), (4, "1.25", SQL_NUMERIC, 3, 2),
                                                        (5, "c", SQL_VARCHAR, 1, 0)):
                describer.bind_text(number, text, sql_type, size, digits)
            self.assertEqual(prepared, describer.described(), "bound")
            describer.execute()
            self.assertEqual(prepared, describer.described(), "bound and executed")
        finally:
            describer.close()
            self.cursor.execute("DROP TABLE IF EXISTS w")

    def test_markers_filling_a_timestamp_from_every_arm_of_a_union_are_described_and_bound_as_it(self):
        # fast_executemany binds each marker as SQLDescribeParam describes
        # it: an INTEGER there refuses the timestamp.
        stamp = datetime.datetime(2024, 2, 29, 12, 34, 56, 123456)
        self.cursor.execute("DROP TABLE IF EXISTS u")
        self.cursor.execute("CREATE TABLE u (id INT, v TIMESTAMP)")
        describer = Describer(self.connection_text())
        try:
            for form in UNION_FORMS:
                statement = "INSERT INTO u " + form
                with self.subTest(statement=statement):
                    self.cursor.execute("DELETE FROM u")
                    describer.prepare(statement)
                    described = describer.described()
                    describer.lib.SQLFreeStmt(describer.statement, 0)
                    row = []
                    for sql_type, size, digits in described:
                        row.append(stamp if sql_type == SQL_TYPE_TIMESTAMP else len(row) + 1)
                        self.assertIn((sql_type, size, digits), [(SQL_INTEGER, 10, 0), (SQL_TYPE_TIMESTAMP, 26, 6)])
                    self.assertEqual([SQL_INTEGER, SQL_TYPE_TIMESTAMP], [t for t, _, _ in described[:2]])
                    cursor = self.connection.cursor()
                    cursor.fast_executemany = True
                    cursor.executemany(statement, [row])
                    cursor.close()
                    stored = self.cursor.execute("SELECT v FROM u").fetchall()
                    self.assertTrue(stored and all(value == stamp for value, in stored), stored)
        finally:
            describer.close()
            self.cursor.execute("DROP TABLE IF EXISTS u")

    def test_concatenations_of_markers_keep_every_character_on_the_engine(self):
        for length in (511, 512, 4000, 100000):
            text = "".join(chr(ord("a") + i % 26) for i in range(length))
            for statement, parameters, expected in (
                    ("SELECT {fn CONCAT(?, 'x')} " + ENGINE_FROM, (text,), text + "x"),
                    ("SELECT DISTINCT {fn CONCAT(?, 'x')} " + ENGINE_FROM, (text,), text + "x"),
                    ("SELECT {fn CONCAT(?, ?)} " + ENGINE_FROM, (text, "y" + text), text + "y" + text),
                    ("SELECT DISTINCT {fn UCASE(?)} " + ENGINE_FROM, (text,), text.upper())):
                with self.subTest(statement=statement, length=length):
                    cursor = self.connection.cursor()
                    self.assertEqual([(expected,)], [tuple(row) for row in
                                                      cursor.execute(statement, *parameters).fetchall()])
                    cursor.close()

    def test_queries_bound_by_their_values(self):
        for statement, parameters, rows in QUERIES:
            with self.subTest(statement=statement, parameters=parameters):
                self.assertEqual(rows, [tuple(row) for row in self.cursor.execute(statement, *parameters).fetchall()])

    def test_changes_row_by_row_and_as_arrays(self):
        for fast in (False, True):
            for statement, parameter_rows, rows in CHANGES:
                with self.subTest(statement=statement, fast_executemany=fast):
                    self.reset_table()
                    # A cursor of its own: pyodbc keeps what it learnt of the
                    # markers with the cursor.
                    cursor = self.connection.cursor()
                    cursor.fast_executemany = fast
                    cursor.executemany(statement, parameter_rows)
                    cursor.close()
                    self.assertEqual(rows, self.table_rows())


def main():
    return base.run_case_against_server(MarkerTypes, "ferrow-marker-types-")


if __name__ == "__main__":
    sys.exit(main())
