"""described_types_pyodbc.py SERVER LIBRARY MESSAGES_DIR: what SQLDescribeCol
says of a result after SQLPrepare and after SQLExecute, through ctypes,
unixODBC and the product library to ferrow-hs2-server run here as a child on
127.0.0.1; values read back through pyodbc.

Every CAST target of the server's dialect and ODBC's SQL type names, on the
default road (the server describes a prepared statement through its LIMIT 0
form), with a marker (the SQL engine describes it, and the server's result
after the execution) and, for the server's own names, with UseNativeQuery=1:
each is described as the type the server gives the cast, before and after
the execution. IFNULL with integer, fractional, negative, large and text
fallbacks: typed as COALESCE, by the common type of its values, and read
back whole. SQLGetTypeInfo's row of each type the driver lists against
SQLColumns' description of a column of that type. The escape functions
whose ODBC form takes an optional argument run with it and without. CREATE
TABLE reaches the server with each type by the server's name."""
import ctypes
import datetime
import decimal
import sys
import unittest

import pyodbc

import product_pyodbc as base

SQL_CHAR, SQL_NUMERIC, SQL_DECIMAL, SQL_INTEGER, SQL_SMALLINT = 1, 2, 3, 4, 5
SQL_REAL, SQL_DOUBLE, SQL_VARCHAR, SQL_TYPE_DATE, SQL_TYPE_TIMESTAMP = 7, 8, 12, 91, 93
SQL_BIT, SQL_TINYINT, SQL_BIGINT, SQL_VARBINARY, SQL_WVARCHAR = -7, -6, -5, -3, -9

STRING = (SQL_VARCHAR, 255, 0)
INT = (SQL_INTEGER, 10, 0)
BIGINT = (SQL_BIGINT, 19, 0)
SMALLINT = (SQL_SMALLINT, 5, 0)
TINYINT = (SQL_TINYINT, 3, 0)
FLOAT = (SQL_REAL, 7, 0)
DOUBLE = (SQL_DOUBLE, 15, 0)

# CAST target, the operand, whether the server's dialect spells it so (else
# only the translated road takes it), the described (type, size, digits).
CASTS = [
    ("STRING", "c_ts", True, STRING),
    ("BIGINT", "c_int", True, BIGINT),
    ("LONG", "c_int", True, BIGINT),
    ("INT", "c_int", True, INT),
    ("INTEGER", "c_int", True, INT),
    ("SMALLINT", "c_int", True, SMALLINT),
    ("SHORT", "c_int", True, SMALLINT),
    ("TINYINT", "c_int", True, TINYINT),
    ("BYTE", "c_int", True, TINYINT),
    ("BOOLEAN", "c_int", True, (SQL_BIT, 1, 0)),
    ("DOUBLE", "c_int", True, DOUBLE),
    ("FLOAT", "c_int", True, FLOAT),
    ("REAL", "c_int", True, FLOAT),
    ("DECIMAL(10,2)", "c_int", True, (SQL_DECIMAL, 10, 2)),
    ("DECIMAL", "c_int", True, (SQL_DECIMAL, 10, 0)),
    ("DEC(5,1)", "c_int", True, (SQL_DECIMAL, 5, 1)),
    ("NUMERIC(12,3)", "c_int", True, (SQL_DECIMAL, 12, 3)),
    ("DATE", "c_ts", True, (SQL_TYPE_DATE, 10, 0)),
    ("TIMESTAMP", "c_ts", True, (SQL_TYPE_TIMESTAMP, 26, 6)),
    # Spark's names, which the test server's CAST does not type (it answers
    # an INT): checked where the driver writes the cast.
    ("TIMESTAMP_NTZ", "c_ts", False, (SQL_TYPE_TIMESTAMP, 26, 6)),
    ("TIMESTAMP_LTZ", "c_ts", False, (SQL_TYPE_TIMESTAMP, 26, 6)),
    ("BINARY", "c_str", True, (SQL_VARBINARY, 32767, 0)),
    # A cast to CHAR(n) or VARCHAR(n) is a cast to STRING to the server.
    ("VARCHAR(20)", "c_int", True, STRING),
    ("CHAR(5)", "c_int", True, STRING),
    ("CHARACTER VARYING(20)", "c_int", False, STRING),
    ("CHAR VARYING(20)", "c_int", False, STRING),
    ("DOUBLE PRECISION", "c_int", False, DOUBLE),
]

# Values the server computes as its TIMESTAMP (microseconds, whatever a
# literal or a precision writes) and GREATEST and LEAST of text beside a
# number (a STRING, as COALESCE of them): each described alike after
# SQLPrepare, with a marker too, and after SQLExecute.
SERVER_TYPED = [
    ("{ts '2024-01-01 10:11:12'}", (SQL_TYPE_TIMESTAMP, 26, 6)),
    ("{ts '2024-01-01 10:11:12.5'}", (SQL_TYPE_TIMESTAMP, 26, 6)),
    ("{t '10:11:12'}", (SQL_TYPE_TIMESTAMP, 26, 6)),
    ("{fn CURRENT_TIMESTAMP(3)}", (SQL_TYPE_TIMESTAMP, 26, 6)),
    ("{fn CURRENT_TIMESTAMP(0)}", (SQL_TYPE_TIMESTAMP, 26, 6)),
    ("CURRENT_TIMESTAMP", (SQL_TYPE_TIMESTAMP, 26, 6)),
    ("GREATEST(c_str, c_int)", STRING),
    ("GREATEST(c_int, 2, c_str)", STRING),
]

# CONVERT names its targets by ODBC's names.
CONVERTS = [
    ("SQL_BIGINT", BIGINT), ("SQL_INTEGER", INT), ("SQL_SMALLINT", SMALLINT), ("SQL_DOUBLE", DOUBLE),
    ("SQL_VARCHAR", STRING),
]

# IFNULL over a marker bound to 0, so that the first value is NULL: the
# statement, the SQL types it may be described as at SQLPrepare (the engine
# types a literal as small a type as holds it), the value read.
INTEGERS = (SQL_SMALLINT, SQL_INTEGER, SQL_BIGINT)
EXACT = (SQL_DECIMAL, SQL_NUMERIC)
TEXTS = (SQL_CHAR, SQL_VARCHAR, -8, SQL_WVARCHAR)
IFNULLS = [
    ("{fn IFNULL(NULLIF(?, 0), 2)}", INTEGERS, 2),
    ("{fn IFNULL(NULLIF(?, 0), 2.5)}", EXACT, decimal.Decimal("2.5")),
    ("{fn IFNULL(NULLIF(?, 0), -1)}", INTEGERS, -1),
    ("{fn IFNULL(NULLIF(?, 0), 70000)}", (SQL_INTEGER, SQL_BIGINT), 70000),
    ("{fn IFNULL(NULLIF(?, 0), 'none')}", TEXTS, "none"),
    ("{fn IFNULL(NULLIF(?, 0), c_d)}", (SQL_DOUBLE,), 1.5),
    ("{fn IFNULL(NULLIF(?, 0), c_int)}", (SQL_INTEGER,), 1),
]

# The same with literals only, described by the server before and after.
IFNULL_LITERALS = [
    ("{fn IFNULL(NULLIF(0, 0), 2.5)}", 2.5),
    ("{fn IFNULL(NULL, -1)}", -1),
    ("{fn IFNULL(NULLIF(0, 0), 70000)}", 70000),
    ("{fn IFNULL(NULLIF(0, 0), 'none')}", "none"),
    ("{fn IFNULL(c_str, 'none')}", "a"),
]

# A column type as CREATE TABLE writes it, as the server receives it.
CREATED = [
    ("INTEGER", "INT"), ("INT", "INT"), ("DOUBLE PRECISION", "DOUBLE"), ("DOUBLE", "DOUBLE"),
    ("CHARACTER VARYING(20)", "VARCHAR(20)"), ("CHAR VARYING(4)", "VARCHAR(4)"), ("VARCHAR(20)", "VARCHAR(20)"),
    ("CHARACTER(3)", "CHAR(3)"), ("NUMERIC(10,2)", "DECIMAL(10, 2)"), ("DEC(5,1)", "DECIMAL(5, 1)"),
    ("REAL", "FLOAT"), ("LONG", "BIGINT"), ("SHORT", "SMALLINT"), ("BYTE", "TINYINT"), ("BIGINT", "BIGINT"),
    ("STRING", "STRING"), ("TIMESTAMP", "TIMESTAMP"),
]

# The escape functions whose ODBC form takes an optional argument, with it
# and without: each must run on the server and give a value of its kind.
def is_timestamp(value):
    return isinstance(value, datetime.datetime)


def is_time_text(value):
    return isinstance(value, str) and len(value) == 8 and value[2] == ":" and value[5] == ":"


OPTIONAL_ARGUMENTS = [
    ("SELECT {fn CURRENT_TIMESTAMP(3)}", is_timestamp),
    ("SELECT {fn CURRENT_TIMESTAMP(0)}", is_timestamp),
    ("SELECT {fn CURRENT_TIMESTAMP()}", is_timestamp),
    ("SELECT {fn CURRENT_TIME(3)}", is_time_text),
    ("SELECT {fn CURRENT_TIME()}", is_time_text),
    ("SELECT {fn CURTIME(3)}", is_time_text),
    ("SELECT {fn CURTIME()}", is_time_text),
    ("SELECT {fn LOCATE('b', 'abcb', 3)}", lambda value: value == 4),
    ("SELECT {fn LOCATE('b', 'abcb')}", lambda value: value == 2),
    ("SELECT {fn RAND(5)}", lambda value: 0 <= value < 1),
    ("SELECT {fn RAND()}", lambda value: 0 <= value < 1),
]

SQL_PARAM_INPUT, SQL_C_LONG = 1, 4


class Describer(base.CtypesStatement):
    """SQLPrepare, SQLDescribeCol and SQLExecute, which pyodbc shows apart."""

    def __init__(self, connection_text):
        super().__init__(connection_text, ("SQLPrepare", "SQLExecute", "SQLNumResultCols", "SQLDescribeCol",
                                           "SQLBindParameter", "SQLCloseCursor"))
        self.marker = ctypes.c_int(0)

    def columns(self):
        """(type, size, digits) of each result column."""
        count = ctypes.c_short()
        self.check(self.lib.SQLNumResultCols(self.statement, ctypes.byref(count)))
        described = []
        for number in range(1, count.value + 1):
            name, name_length = ctypes.create_string_buffer(256), ctypes.c_short()
            sql_type, size, digits, nullable = ctypes.c_short(), ctypes.c_ulong(), ctypes.c_short(), ctypes.c_short()
            self.check(self.lib.SQLDescribeCol(self.statement, number, name, len(name), ctypes.byref(name_length),
                                                ctypes.byref(sql_type), ctypes.byref(size), ctypes.byref(digits),
                                                ctypes.byref(nullable)))
            described.append((sql_type.value, size.value, digits.value))
        return described

    def prepared_and_executed(self, statement):
        """The columns after SQLPrepare and after SQLExecute; a marker is
        bound to 0."""
        text = statement.encode()
        self.check(self.lib.SQLPrepare(self.statement, text, len(text)))
        prepared = self.columns()
        if "?" in statement:
            self.check(self.lib.SQLBindParameter(self.statement, 1, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0,
                                                  ctypes.byref(self.marker), 0, None))
        self.check(self.lib.SQLExecute(self.statement))
        executed = self.columns()
        self.lib.SQLFreeStmt(self.statement, 0)  # SQL_CLOSE
        self.lib.SQLFreeStmt(self.statement, 3)  # SQL_RESET_PARAMS
        return prepared, executed


class DescribedTypes(unittest.TestCase):
    server = None

    @classmethod
    def setUpClass(cls):
        connection = pyodbc.connect(base.connection_text(cls.server.port), autocommit=True)
        cursor = connection.cursor()
        cursor.execute("DROP TABLE IF EXISTS t")
        cursor.execute("CREATE TABLE t (c_int INT, c_str STRING, c_ts TIMESTAMP, c_d DOUBLE)")
        cursor.execute("INSERT INTO t VALUES (1, 'a', '2024-02-29 10:11:12', 1.5)")
        connection.close()

    @classmethod
    def tearDownClass(cls):
        connection = pyodbc.connect(base.connection_text(cls.server.port), autocommit=True)
        connection.cursor().execute("DROP TABLE IF EXISTS t")
        connection.close()

    def describer(self, keys=""):
        describer = Describer(base.connection_text(self.server.port) + keys)
        self.addCleanup(describer.close)
        return describer

    def assertDescribed(self, describer, statement, expected):
        prepared, executed = describer.prepared_and_executed(statement)
        self.assertEqual(([expected], [expected]), (prepared, executed))

    def test_every_cast_target_is_described_as_the_server_types_it(self):
        roads = [("default", "", True), ("native", ";UseNativeQuery=1", False)]
        for road, keys, translated in roads:
            describer = self.describer(keys)
            for target, operand, spark_spelling, expected in CASTS:
                if not (translated or spark_spelling):
                    continue
                for where in ("", " WHERE c_int <> ?") if translated else ("",):
                    statement = "SELECT CAST(%s AS %s) FROM t%s" % (operand, target, where)
                    with self.subTest(road=road, statement=statement):
                        self.assertDescribed(describer, statement, expected)

    def test_timestamps_and_extremes_are_described_as_the_server_types_them(self):
        describer = self.describer()
        for expression, expected in SERVER_TYPED:
            for where in ("", " WHERE c_int <> ?"):
                statement = "SELECT %s FROM t%s" % (expression, where)
                with self.subTest(statement=statement):
                    self.assertDescribed(describer, statement, expected)

    def test_convert_to_each_odbc_name(self):
        describer = self.describer()
        for target, expected in CONVERTS:
            for where in ("", " WHERE c_int <> ?"):
                statement = "SELECT {fn CONVERT(c_int, %s)} FROM t%s" % (target, where)
                with self.subTest(statement=statement):
                    self.assertDescribed(describer, statement, expected)

    def test_a_cast_reads_back_whole(self):
        connection = pyodbc.connect(base.connection_text(self.server.port), autocommit=True)
        self.addCleanup(connection.close)
        cursor = connection.cursor()
        for where, parameters in (("", ()), (" WHERE c_int <> ?", (0,))):
            with self.subTest(where=where):
                rows = cursor.execute("SELECT CAST(c_ts AS STRING), CAST(c_int AS BIGINT), CAST(c_int AS LONG) "
                                      "FROM t" + where, *parameters).fetchall()
                self.assertEqual([("2024-02-29 10:11:12", 1, 1)], [tuple(row) for row in rows])

    def test_ifnull_is_typed_by_both_values(self):
        describer = self.describer()
        connection = pyodbc.connect(base.connection_text(self.server.port), autocommit=True)
        self.addCleanup(connection.close)
        cursor = connection.cursor()
        for expression, described, value in IFNULLS:
            statement = "SELECT %s FROM t" % expression
            with self.subTest(statement=statement):
                prepared, executed = describer.prepared_and_executed(statement)
                self.assertIn(prepared[0][0], described)
                if isinstance(value, decimal.Decimal):
                    self.assertGreaterEqual(prepared[0][2], 1)
                self.assertEqual([(value,)], [tuple(row) for row in cursor.execute(statement, 0).fetchall()])

    def test_ifnull_of_literals_is_described_alike_before_and_after(self):
        describer = self.describer()
        connection = pyodbc.connect(base.connection_text(self.server.port), autocommit=True)
        self.addCleanup(connection.close)
        cursor = connection.cursor()
        for expression, value in IFNULL_LITERALS:
            statement = "SELECT %s FROM t" % expression
            with self.subTest(statement=statement):
                prepared, executed = describer.prepared_and_executed(statement)
                self.assertEqual(prepared, executed)
                self.assertEqual([(value,)], [tuple(row) for row in cursor.execute(statement).fetchall()])

    def test_sqlgettypeinfo_agrees_with_sqlcolumns_for_every_type_listed(self):
        connection = pyodbc.connect(base.connection_text(self.server.port), autocommit=True)
        self.addCleanup(connection.close)
        cursor = connection.cursor()
        listed = [tuple(row) for row in cursor.getTypeInfo(0).fetchall()]
        self.assertIn("TIMESTAMP", [row[0] for row in listed])
        # A column of each listed type, with the parameters its row names.
        written = {"length": "(5)", "max length": "(10)", "precision,scale": "(10,2)"}
        columns = []
        for number, row in enumerate(listed):
            parameters = (row[5] or "").lower()
            # The server's BINARY and STRING take no length.
            spelled = row[0] + ("" if row[0] in ("BINARY", "STRING") else written.get(parameters, ""))
            columns.append(("c%d" % number, spelled, row))
        cursor.execute("DROP TABLE IF EXISTS every_type")
        self.addCleanup(cursor.execute, "DROP TABLE IF EXISTS every_type")
        cursor.execute("CREATE TABLE every_type (%s)" % ", ".join("%s %s" % (name, spelled)
                                                                  for name, spelled, _ in columns))
        described = {row.column_name: row for row in cursor.columns(table="every_type")}
        for name, spelled, info in columns:
            with self.subTest(type=spelled):
                column = described[name]
                type_name, data_type, size, minimum_scale, maximum_scale = info[0], info[1], info[2], info[13], info[14]
                self.assertEqual((data_type, info[15], info[16]),
                                 (column.data_type, column.sql_data_type, column.sql_datetime_sub))
                if info[5] is not None:
                    self.assertLessEqual(column.column_size, size)
                elif data_type in (SQL_REAL, SQL_DOUBLE):
                    # Expected difference: the type information counts an
                    # approximate type's precision in bits (radix 2, 24 and
                    # 53), SQLColumns in decimal digits (7 and 15).
                    self.assertEqual(2, info[17])
                else:
                    self.assertEqual(size, column.column_size)
                if minimum_scale is not None and column.decimal_digits is not None:
                    self.assertGreaterEqual(column.decimal_digits, minimum_scale)
                    self.assertLessEqual(column.decimal_digits, maximum_scale)
                if data_type == SQL_TYPE_TIMESTAMP:
                    self.assertEqual((26, 6, 6, 6), (size, column.decimal_digits, minimum_scale, maximum_scale))

    def test_escape_functions_with_and_without_their_optional_argument(self):
        # Run as translated alone: the text as written must not stand in.
        connection = pyodbc.connect(base.connection_text(self.server.port) +
                                    ";DisableTranslatedToOriginalQueryFallback=1", autocommit=True)
        self.addCleanup(connection.close)
        cursor = connection.cursor()
        for statement, check in OPTIONAL_ARGUMENTS:
            with self.subTest(statement=statement):
                rows = cursor.execute(statement).fetchall()
                self.assertEqual(1, len(rows))
                self.assertTrue(check(rows[0][0]), rows[0][0])

    def test_create_table_writes_odbc_names_and_synonyms_as_the_server_names_them(self):
        # A server of its own, which prints the statements it ran on stop.
        server = base.Server(["--no-sasl", "--print-statements"])
        try:
            connection = pyodbc.connect(base.connection_text(server.port) +
                                        ";DisableTranslatedToOriginalQueryFallback=1", autocommit=True)
            cursor = connection.cursor()
            columns = ", ".join("c%d %s" % (number, written) for number, (written, _) in enumerate(CREATED))
            cursor.execute("CREATE TABLE odbc_names (%s)" % columns)
            cursor.execute("DROP TABLE odbc_names")
            connection.close()
        finally:
            server.process.terminate()
            server.process.wait()
            printed = server.process.stdout.read()
            server.stop()
        created = [line for line in printed.splitlines() if "CREATE TABLE" in line]
        self.assertEqual(1, len(created), printed)
        expected = ", ".join("`c%d` %s" % (number, spark) for number, (_, spark) in enumerate(CREATED))
        self.assertIn("(%s)" % expected, created[0])


def main():
    return base.run_case_against_server(DescribedTypes, "ferrow-described-types-")


if __name__ == "__main__":
    sys.exit(main())
