"""described_results.py SERVER LIBRARY MESSAGES_DIR: holds the driver's
descriptions against its results. For a corpus of queries (the translation
corpus's, a BI tool's among them, and the translated road's committed fuzz
seeds) each is prepared and described (SQLDescribeCol and SQLColAttribute),
then executed and described again, on the default road (where the server
describes a prepared query through its LIMIT 0 form) and with
UseNativeQuery=1; and each is read through a marker on the default road,
where the SQL engine describes it at SQLPrepare: that description, and the
one after SQLExecute, against the default road's description of its result,
through ctypes, unixODBC and the product library against ferrow-hs2-server
run here as a child on 127.0.0.1. The descriptions must be equal, field for
field, but for the differences listed below with their reason; whatever the
list says, a marked statement's type family at SQLPrepare must be the one
after SQLExecute, and its rows read by SQLGetData in the C type each description
calls for (a BIGINT as a 64-bit integer, a DOUBLE as a double, a TIME as a
time, text and DECIMAL as text) must be the same values, as a client that
asks before it runs reads them and one that does not; the engine must take
every marked query but those listed with the cause it refuses them.

A statement that fails to prepare or to run on a road is not compared there
(the translation corpus checks what each gives); every query of the
translation corpus must run on the default road. Prints one line per
difference and exits 1 when there is any."""
import ctypes
import decimal
import glob
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "product_pyodbc"))

import pyodbc  # noqa: E402

import product_pyodbc as base  # noqa: E402

CORPUS = os.path.join(HERE, "translation_corpus.json")
SEEDS = os.path.join(HERE, "..", "corpus", "translation")

# The fields of SQLColAttribute compared, by identifier: numbers, then the
# type name.
NUMERIC_FIELDS = {2: "CONCISE_TYPE", 1002: "TYPE", 1003: "LENGTH", 1013: "OCTET_LENGTH", 1005: "PRECISION",
                  1006: "SCALE", 6: "DISPLAY_SIZE", 8: "UNSIGNED", 9: "FIXED_PREC_SCALE", 1008: "NULLABLE",
                  12: "CASE_SENSITIVE", 13: "SEARCHABLE"}
TEXT_FIELDS = {14: "TYPE_NAME"}

SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER = 1, 4, 4
SQL_NO_DATA = 100

# ODBC SQL type codes by family: a description may change sizes within one,
# never the family.
FAMILIES = {"integer": (-6, 5, 4, -5), "approximate": (6, 7, 8), "exact": (2, 3), "bit": (-7,),
            "character": (1, 12, -1, -8, -9, -10), "binary": (-2, -3, -4), "date": (9, 91), "time": (10, 92),
            "timestamp": (11, 93), "guid": (-11,)}


def family_of(sql_type):
    for family, codes in FAMILIES.items():
        if sql_type in codes:
            return family
    return "interval" if 101 <= sql_type <= 113 else "other %d" % sql_type


class DateStruct(ctypes.Structure):
    _fields_ = [("year", ctypes.c_short), ("month", ctypes.c_ushort), ("day", ctypes.c_ushort)]


class TimeStruct(ctypes.Structure):
    _fields_ = [("hour", ctypes.c_ushort), ("minute", ctypes.c_ushort), ("second", ctypes.c_ushort)]


class TimestampStruct(ctypes.Structure):
    _fields_ = [("year", ctypes.c_short), ("month", ctypes.c_ushort), ("day", ctypes.c_ushort),
                ("hour", ctypes.c_ushort), ("minute", ctypes.c_ushort), ("second", ctypes.c_ushort),
                ("fraction", ctypes.c_uint)]


# The C type a client reads each family in, its buffer and the value read.
TEXT_READ = (1, lambda: ctypes.create_string_buffer(8192), lambda buffer: buffer.value.decode(errors="replace"))
C_READS = {
    "integer": (-25, ctypes.c_longlong, lambda buffer: buffer.value),
    "approximate": (8, ctypes.c_double, lambda buffer: buffer.value),
    "bit": (-7, ctypes.c_ubyte, lambda buffer: buffer.value),
    "date": (91, DateStruct, lambda buffer: (buffer.year, buffer.month, buffer.day)),
    "time": (92, TimeStruct, lambda buffer: (buffer.hour, buffer.minute, buffer.second)),
    "timestamp": (93, TimestampStruct, lambda buffer: (buffer.year, buffer.month, buffer.day, buffer.hour,
                                                       buffer.minute, buffer.second, buffer.fraction)),
    "binary": (-2, lambda: ctypes.create_string_buffer(8192), lambda buffer: buffer.raw),
}
# A client binding by the description reads an integer in the C type of its
# width: a SMALLINT as a short, so that a description narrower than the
# values fails their read.
INTEGER_READS = {
    -6: (-26, ctypes.c_byte, lambda buffer: buffer.value),
    5: (-15, ctypes.c_short, lambda buffer: buffer.value),
    4: (-16, ctypes.c_int, lambda buffer: buffer.value),
    -5: (-25, ctypes.c_longlong, lambda buffer: buffer.value),
}
# Rows of a marked statement whose values are compared.
ROWS_READ = 50
# A query read through a marker: the SQL engine describes it at SQLPrepare
# (a statement with markers is never described through the server's LIMIT 0
# form); it must say what the server says of the query's result.
MARKED = "SELECT * FROM (%s) described WHERE ? = 1"

# The tables the fuzz seeds read: every one has the columns the fuzz
# harness gives its server tables.
SEED_TABLES = ("t", "u", "v", "w", "y")
SEED_COLUMNS = "a INT, b BIGINT, s STRING, d DATE, ts TIMESTAMP, x DOUBLE, n DECIMAL(10,2), f BOOLEAN, bin BINARY"
SEED_ROW = "(1, 2, 'text', '2024-02-29', '2024-02-29 10:11:12', 1.5, 12.25, true, 'ab')"

# Values at the limits of the types a statement over them is described
# with: each query is read without a marker on both roads and through one,
# where the prepared description must hold every value the execution gives.
LIMITS_TABLE = "limits_t"
LIMITS_COLUMNS = "si SMALLINT, ti TINYINT, i INT, b BIGINT, d DECIMAL(38,0), ds DECIMAL(38,10)"
LIMITS_ROWS = ("(32767, -128, 2147483647, 9223372036854775807, 99999999999999999999999999999999999999, "
               "9999999999999999999999999999.9999999999)",
               "(-32768, 127, -2147483648, -9223372036854775808, -99999999999999999999999999999999999999, "
               "-9999999999999999999999999999.9999999999)")
LIMITS_QUERIES = [
    ("limits: SMALLINT plus a literal", "SELECT si + 1 AS v FROM limits_t"),
    ("limits: SMALLINT times itself", "SELECT si * si AS v, si - 1 AS w FROM limits_t"),
    ("limits: TINYINT arithmetic", "SELECT ti * 2 AS v, ti + ti AS w, ti - 1 AS x FROM limits_t"),
    ("limits: negated narrow integers", "SELECT -ti AS v, -si AS w FROM limits_t"),
    ("limits: integer literals", "SELECT 1 AS v, 2147483647 AS w, 2147483648 AS x FROM limits_t"),
    ("limits: a literal beside a TINYINT", "SELECT COALESCE(ti, 1) AS v, ti + 1 AS w FROM limits_t"),
    ("limits: BIGINT and INT at their ends", "SELECT b AS v, b - 0 AS w, i AS x, i + 0 AS y FROM limits_t"),
    ("limits: DECIMAL(38,s) at their ends", "SELECT d AS v, ds AS w, d * 1 AS x FROM limits_t"),
    ("limits: aggregates of narrow integers", "SELECT MAX(si) + 1 AS v, MIN(ti) * 2 AS w, SUM(b) AS x FROM limits_t"),
]

# Why the SQL engine's description of a statement read through a marker is
# not the server's description of its result yet, by cause.
LITERALS = ("the engine types a fractional literal DECIMAL(38, s), and a text literal as wide text where a UNION "
            "sets it beside a table's column; the server's result is a DECIMAL of the literal's digits, a STRING")
AGGREGATES = "the engine's COUNT is a BIGINT of 20 digits; the server describes a BIGINT with 19"
DERIVED_COUNT = ("the test server types a derived table's aggregate by its values (INT); the engine's COUNT is a "
                 "BIGINT, as Spark's is")
DATE_TIME = ("the engine types EXTRACT(SECOND) as exact and gives a DATE 9 for precision; the server's DATE "
             "has none and the test server's EXTRACT(SECOND) is a DOUBLE")
CONVERSIONS = "TIMESTAMPDIFF of MONTH is a BIGINT to the engine and an INT as the server computes it"
DATE_OPERAND = ("the engine's TIMESTAMPADD takes its fraction digits from its operand, none of a DATE; the "
                "server's TIMESTAMP has 6")

# A marked statement whose type family at SQLPrepare is not the one after
# SQLExecute, by cause; checked as the list above is.
SERVER_EXTRACT = ("the test server's EXTRACT(SECOND) is a DOUBLE; Spark's, as the engine's, is exact "
                  "(DECIMAL(8,6))")
APPROXIMATE_LITERAL = "the engine types an approximate literal (1.5e2) as exact; the server as a DOUBLE"
TRUNCATE_PLACES = ("the engine's TRUNCATE of a DOUBLE is a DOUBLE; the server's FLOOR with places, which the "
                   "driver writes for it, cuts it to a DECIMAL")
EXPECTED_FAMILY_DIFFERENCES = {
    "EXTRACT of the seconds of a timestamp": SERVER_EXTRACT,
    "projection of numeric literal forms": APPROXIMATE_LITERAL,
    "TRUNCATE cuts towards zero": TRUNCATE_PLACES,
}

# The queries whose marked form the engine refuses at SQLPrepare, by cause;
# any other refusal fails the check, so that no statement leaves it unseen.
ORDERED_IN_DERIVED_TABLE = "the marked form holds the query in a derived table, where the engine takes no ORDER BY"
EXPECTED_ENGINE_REFUSALS = {
    "UNION with ORDER BY": ORDERED_IN_DERIVED_TABLE,
    "ORDER BY": ORDERED_IN_DERIVED_TABLE,
    "ORDER BY a NULL column and a position": ORDERED_IN_DERIVED_TABLE,
    "ORDER BY an alias": ORDERED_IN_DERIVED_TABLE,
    "ORDER BY a function": ORDERED_IN_DERIVED_TABLE,
    "ORDER BY an aggregate's alias": ORDERED_IN_DERIVED_TABLE,
    "functions inside aggregates": ORDERED_IN_DERIVED_TABLE,
    "aggregates and keywords in mixed case": ORDERED_IN_DERIVED_TABLE,
    "function the engine does not know": "instr is no function of the engine's",
}

# (road, statement) -> why its descriptions differ; the check fails when an
# entry no longer differs, so that it is removed.
EXPECTED_DIFFERENCES = {
    ("engine", "projection of numeric literal forms"): LITERALS,
    ("engine", "UNION ALL and UNION of three"): LITERALS,
    ("engine", "TRUNCATE cuts towards zero"): LITERALS,
    ("engine", "GROUP BY with every aggregate"): AGGREGATES,
    ("engine", "aggregates with DISTINCT"): AGGREGATES,
    ("engine", "COUNT of a column, of DISTINCT and of rows"): AGGREGATES,
    ("engine", "derived table joined"): DERIVED_COUNT,
    ("engine", "CONVERT to dates, wide text and BIGINT"): DATE_TIME,
    ("engine", "EXTRACT of the seconds of a timestamp"): DATE_TIME,
    ("engine", "TIMESTAMPADD of FRAC_SECOND, the sum by ODBC's definition"): DATE_TIME,
    ("engine", "TIMESTAMPDIFF in MONTH, the difference by ODBC's definition"): CONVERSIONS,
    ("engine", "TIMESTAMPADD of SECOND over a DATE column, from its midnight"): DATE_OPERAND,
    ("engine", "TIMESTAMPADD of HOUR over a DATE column, from its midnight"): DATE_OPERAND,
    ("engine", "TIMESTAMPADD of MONTH over a DATE column, from its midnight"): DATE_OPERAND,
}


class Describer(base.CtypesStatement):
    def __init__(self, connection_text):
        super().__init__(connection_text, ("SQLPrepare", "SQLExecute", "SQLNumResultCols", "SQLDescribeCol",
                                           "SQLColAttribute", "SQLBindParameter", "SQLFetch", "SQLGetData"))
        self.marker = ctypes.c_int(1)

    def attempt(self, call):
        """True when the call succeeded; the statement is closed otherwise."""
        if call() in (0, 1):
            return True
        self.lib.SQLFreeStmt(self.statement, 0)
        return False

    def columns(self):
        count = ctypes.c_short()
        self.check(self.lib.SQLNumResultCols(self.statement, ctypes.byref(count)))
        described = []
        for number in range(1, count.value + 1):
            name, name_length = ctypes.create_string_buffer(512), ctypes.c_short()
            sql_type, size, digits, nullable = ctypes.c_short(), ctypes.c_ulong(), ctypes.c_short(), ctypes.c_short()
            self.check(self.lib.SQLDescribeCol(self.statement, number, name, len(name), ctypes.byref(name_length),
                                                ctypes.byref(sql_type), ctypes.byref(size), ctypes.byref(digits),
                                                ctypes.byref(nullable)))
            fields = {"name": name.value.decode(errors="replace"), "DescribeCol type": sql_type.value,
                      "DescribeCol size": size.value, "DescribeCol digits": digits.value,
                      "DescribeCol nullable": nullable.value}
            for identifier, field in NUMERIC_FIELDS.items():
                value = ctypes.c_long()
                self.check(self.lib.SQLColAttribute(self.statement, number, identifier, None, 0, None,
                                                     ctypes.byref(value)))
                fields[field] = value.value
            for identifier, field in TEXT_FIELDS.items():
                text, length = ctypes.create_string_buffer(256), ctypes.c_short()
                self.check(self.lib.SQLColAttribute(self.statement, number, identifier, text, len(text),
                                                     ctypes.byref(length), None))
                fields[field] = text.value.decode(errors="replace")
            described.append(fields)
        return described

    def prepared(self, statement):
        """The columns after SQLPrepare, or None when it fails."""
        text = statement.encode()
        if not self.attempt(lambda: self.lib.SQLPrepare(self.statement, text, len(text))):
            return None
        columns = self.columns()
        self.lib.SQLFreeStmt(self.statement, 0)
        return columns

    def read_value(self, number, sql_type):
        """The cell as read in the C type of its described type (its
        family's, an integer's of its own width); the SQLSTATE when the
        value does not fit it."""
        c_type, make, value_of = INTEGER_READS.get(sql_type) or C_READS.get(family_of(sql_type), TEXT_READ)
        buffer, indicator = make(), ctypes.c_long()
        returned = self.lib.SQLGetData(self.statement, number, c_type, ctypes.byref(buffer), ctypes.sizeof(buffer),
                                       ctypes.byref(indicator))
        if returned not in (0, 1):
            return "refused " + self.error(self.SQL_HANDLE_STMT, self.statement)[:5]
        return None if indicator.value == -1 else value_of(buffer)

    def rows_read_as(self, sql_types):
        """The rows of the executed statement, each cell read in the C type of
        its described type."""
        rows = []
        while len(rows) < ROWS_READ:
            fetched = self.lib.SQLFetch(self.statement)
            if fetched == SQL_NO_DATA:
                break
            self.check(fetched)
            rows.append(tuple(self.read_value(number, sql_type) for number, sql_type in enumerate(sql_types, 1)))
        return rows

    def marked(self, statement):
        """A statement with one marker: (its columns after SQLPrepare, after
        SQLExecute, its rows read by the prepared description, by the executed
        one), or None when it fails."""
        text = statement.encode()
        if not self.attempt(lambda: self.lib.SQLPrepare(self.statement, text, len(text))):
            return None
        prepared = self.columns()
        self.check(self.lib.SQLBindParameter(self.statement, 1, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0,
                                              ctypes.byref(self.marker), 0, None))
        readings = []
        executed = None
        for described in ("prepared", "executed"):
            if not self.attempt(lambda: self.lib.SQLExecute(self.statement)):
                return None
            executed = self.columns()
            readings.append(self.rows_read_as([column["CONCISE_TYPE"] for column in
                                               (prepared if described == "prepared" else executed)]))
            self.lib.SQLFreeStmt(self.statement, 0)  # SQL_CLOSE
        self.lib.SQLFreeStmt(self.statement, 3)  # SQL_RESET_PARAMS
        return prepared, executed, readings[0], readings[1]

    def both(self, statement):
        """The columns after SQLPrepare and after SQLExecute, or None when
        either fails."""
        text = statement.encode()
        if not self.attempt(lambda: self.lib.SQLPrepare(self.statement, text, len(text))):
            return None
        prepared = self.columns()
        if "?" in statement:
            self.check(self.lib.SQLBindParameter(self.statement, 1, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0,
                                                  ctypes.byref(self.marker), 0, None))
        executed = self.columns() if self.attempt(lambda: self.lib.SQLExecute(self.statement)) else None
        self.lib.SQLFreeStmt(self.statement, 0)  # SQL_CLOSE
        self.lib.SQLFreeStmt(self.statement, 3)  # SQL_RESET_PARAMS
        return None if executed is None else (prepared, executed)


def is_query(text):
    return text.lstrip().upper().startswith(("SELECT", "WITH"))


def corpus_queries():
    """(name, ODBC text, native text, whether it must run) of each query."""
    corpus = json.load(open(CORPUS))
    queries = []
    for entry in corpus["entries"]:
        runnable = not any(key in entry for key in ("params", "repeated", "golden", "check"))
        if runnable and is_query(entry["odbc"]):
            queries.append((entry["name"], entry["odbc"], entry.get("native", entry["odbc"]),
                            "fallback" not in entry))
    queries.extend((name, text, text, True) for name, text in LIMITS_QUERIES)
    for path in sorted(glob.glob(os.path.join(SEEDS, "*"))):
        text = open(path, encoding="utf-8", errors="replace").read().strip()
        if is_query(text):
            queries.append(("seed " + os.path.basename(path), text, text, False))
    return corpus, queries


def set_up(connection_text, corpus):
    connection = pyodbc.connect(connection_text + ";UseNativeQuery=1", autocommit=True)
    cursor = connection.cursor()
    for statement in corpus["fixture"] + corpus["reset"]:
        cursor.execute(statement)
    cursor.execute("DROP TABLE IF EXISTS %s" % LIMITS_TABLE)
    cursor.execute("CREATE TABLE %s (%s)" % (LIMITS_TABLE, LIMITS_COLUMNS))
    cursor.execute("INSERT INTO %s VALUES %s" % (LIMITS_TABLE, ", ".join(LIMITS_ROWS)))
    for table in SEED_TABLES:
        cursor.execute("DROP TABLE IF EXISTS %s" % table)
        cursor.execute("CREATE TABLE %s (%s)" % (table, SEED_COLUMNS))
        cursor.execute("INSERT INTO %s VALUES %s" % (table, SEED_ROW))
    connection.close()


def family_differences(prepared, executed):
    found = []
    for number, (before, after) in enumerate(zip(prepared, executed), 1):
        if family_of(before["CONCISE_TYPE"]) != family_of(after["CONCISE_TYPE"]):
            found.append("column %d is %s at prepare, %s executed" % (
                number, family_of(before["CONCISE_TYPE"]), family_of(after["CONCISE_TYPE"])))
    return found


def same_value(value):
    """A cell as its value: a number whichever C type read it (text that is
    a number included), anything else as read."""
    if isinstance(value, bool) or value is None:
        return value
    if isinstance(value, (int, float)):
        return decimal.Decimal(value)
    if isinstance(value, str):
        try:
            return decimal.Decimal(value)
        except decimal.InvalidOperation:
            return value
    return value


def value_differences(by_prepared, by_executed):
    if len(by_prepared) != len(by_executed):
        return ["%d rows read, %d the second time" % (len(by_prepared), len(by_executed))]
    found = []
    for number, (before, after) in enumerate(zip(by_prepared, by_executed), 1):
        if [same_value(cell) for cell in before] != [same_value(cell) for cell in after]:
            found.append("row %d reads %r as described at prepare, %r as described executed" % (
                number, before, after))
    return found


def differences(prepared, executed):
    if len(prepared) != len(executed):
        return ["%d columns prepared, %d executed" % (len(prepared), len(executed))]
    found = []
    for number, (before, after) in enumerate(zip(prepared, executed), 1):
        for field in before:
            if before[field] != after[field]:
                found.append("column %d %s: %r prepared, %r executed" % (number, field, before[field], after[field]))
    return found


def main():
    base.SERVER, base.LIBRARY, base.MESSAGES = sys.argv[1:4]
    base.WORK = __import__("tempfile").mkdtemp(prefix="ferrow-described-results-")
    server = None
    failures, compared, unexpected_refusals = [], 0, []
    executed = {}  # name -> the default road's description after SQLExecute
    seen_expected = set()
    seen_family_expected = set()
    seen_refusals = set()
    try:
        base.write_configuration()
        server = base.Server(["--no-sasl"])
        connection_text = base.connection_text(server.port)
        corpus, queries = corpus_queries()
        set_up(connection_text, corpus)
        for road, keys in (("default", ""), ("engine", ""), ("native", ";UseNativeQuery=1")):
            describer = Describer(connection_text + keys)
            try:
                for name, odbc, native, must_run in queries:
                    if road == "engine":
                        # Against the server's description of the query's
                        # own result: the wrapping changes no column.
                        engine = describer.marked(MARKED % odbc) if name in executed else None
                        if engine is None and name in executed and not name.startswith("seed "):
                            if name in EXPECTED_ENGINE_REFUSALS:
                                seen_refusals.add(name)
                            else:
                                failures.append("marked, %s: refused at SQLPrepare" % name)
                        described = None if engine is None else (engine[0], executed[name])
                        if engine is not None:
                            changed_family = family_differences(engine[0], engine[1])
                            if name in EXPECTED_FAMILY_DIFFERENCES and changed_family:
                                seen_family_expected.add(name)
                                changed_family = []
                            failures.extend("marked, %s: %s" % (name, text) for text in
                                            changed_family + value_differences(engine[2], engine[3]))
                    else:
                        described = describer.both(odbc if road == "default" else native)
                        if described is not None and road == "default":
                            executed[name] = described[1]
                    if described is None:
                        if must_run and road == "default":
                            unexpected_refusals.append("%s: %s" % (name, odbc))
                        continue
                    compared += 1
                    found = differences(*described)
                    key = (road, name)
                    if key in EXPECTED_DIFFERENCES:
                        if found:
                            seen_expected.add(key)
                        continue
                    failures.extend("%s road, %s: %s" % (road, name, text) for text in found)
            finally:
                describer.close()
    finally:
        if server is not None:
            server.stop()
        __import__("shutil").rmtree(base.WORK)
    for text in failures:
        print(text)
    for text in unexpected_refusals:
        print("did not run on the default road: " + text)
    for key in set(EXPECTED_DIFFERENCES) - seen_expected:
        print("expected difference no longer met, remove its entry: %s" % (key,))
    for name in set(EXPECTED_ENGINE_REFUSALS) - seen_refusals:
        print("expected refusal no longer met, remove its entry: %s" % name)
    for name in set(EXPECTED_FAMILY_DIFFERENCES) - seen_family_expected:
        print("expected family difference no longer met, remove its entry: %s" % name)
    print("%d descriptions compared" % compared)
    if compared == 0:
        print("nothing was compared")
        return 1
    missed = ((set(EXPECTED_DIFFERENCES) - seen_expected) | (set(EXPECTED_FAMILY_DIFFERENCES) - seen_family_expected) |
              (set(EXPECTED_ENGINE_REFUSALS) - seen_refusals))
    return 1 if failures or unexpected_refusals or missed else 0


if __name__ == "__main__":
    sys.exit(main())
