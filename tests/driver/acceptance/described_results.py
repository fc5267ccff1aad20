"""described_results.py SERVER LIBRARY MESSAGES_DIR: holds the driver's
descriptions against its results. For a corpus of queries (the translation
corpus's, a BI tool's among them, and the translated road's committed fuzz
seeds) each is prepared and described (SQLDescribeCol and SQLColAttribute),
then executed and described again, on the default road (where the server
describes a prepared query through its LIMIT 0 form) and with
UseNativeQuery=1; and each is prepared read through a marker on the default
road, where the SQL engine describes it, against the default road's
description of its result, through ctypes, unixODBC and the product library against
ferrow-hs2-server run here as a child on 127.0.0.1. The two descriptions must
be equal, field for field, but for the differences listed below with their
reason.

A statement that fails to prepare or to run on a road is not compared there
(the translation corpus checks what each gives); every query of the
translation corpus must run on the default road. Prints one line per
difference and exits 1 when there is any."""
import ctypes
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
# A query read through a marker: the SQL engine describes it at SQLPrepare
# (a statement with markers is never described through the server's LIMIT 0
# form); it must say what the server says of the query's result.
MARKED = "SELECT * FROM (%s) described WHERE ? = 1"

# The tables the fuzz seeds read: every one has the columns the fuzz
# harness gives its server tables.
SEED_TABLES = ("t", "u", "v", "w", "y")
SEED_COLUMNS = "a INT, b BIGINT, s STRING, d DATE, ts TIMESTAMP, x DOUBLE, n DECIMAL(10,2), f BOOLEAN, bin BINARY"
SEED_ROW = "(1, 2, 'text', '2024-02-29', '2024-02-29 10:11:12', 1.5, 12.25, true, 'ab')"

# Why the SQL engine's description of a statement read through a marker is
# not the server's description of its result yet, by cause.
LITERALS = ("the engine types a literal by its text: an integer SMALLINT or INTEGER by its size, a fractional "
            "one DECIMAL(38, s), and a text literal as wide text where a UNION sets it beside a table's column; "
            "the server's result is an INT, a DECIMAL of the literal's digits, a STRING")
ARITHMETIC = ("the engine's arithmetic over an INT and a literal (and SIGN, POWER, MOD of integers) is a DOUBLE; "
              "the server's is an INT")
AGGREGATES = ("the engine's COUNT is BIGINT of 20 digits, its SUM of an INT a DOUBLE; the server describes a "
              "BIGINT with 19, and SUM of an INT as a BIGINT")
DERIVED_COUNT = ("the test server types a derived table's aggregate by its values (INT); the engine's COUNT is a "
                 "BIGINT, as Spark's is")
DATE_TIME = ("the engine types a TIME literal and EXTRACT(SECOND) as text, a timestamp's fraction digits as "
             "ODBC's (0 or 9) and gives a DATE 9 for precision; the server's TIMESTAMP holds 6 digits, its DATE "
             "has none and EXTRACT(SECOND) is a number")
CONVERSIONS = ("the engine types CONVERT to SQL_FLOAT as ODBC's FLOAT (53 bits); TIMESTAMPDIFF of MONTH is a "
               "BIGINT to the engine and an INT as the server computes it")

# (road, statement) -> why its descriptions differ; the check fails when an
# entry no longer differs, so that it is removed.
EXPECTED_DIFFERENCES = {
    ("engine", "projection of numeric literal forms"): LITERALS,
    ("engine", "projection without FROM"): ARITHMETIC,
    ("engine", "aggregate without FROM"): LITERALS,
    ("engine", "UNION ALL and UNION of three"): LITERALS,
    ("engine", "correlated EXISTS in a CASE"): LITERALS,
    ("engine", "MOD keeps the dividend's sign"): ARITHMETIC,
    ("engine", "TRUNCATE cuts towards zero"): LITERALS,
    ("engine", "GROUP BY with every aggregate"): AGGREGATES,
    ("engine", "aggregates with DISTINCT"): AGGREGATES,
    ("engine", "COUNT of a column, of DISTINCT and of rows"): AGGREGATES,
    ("engine", "derived table joined"): DERIVED_COUNT,
    ("engine", "CONVERT to dates, wide text and BIGINT"): DATE_TIME,
    ("engine", "date, time and timestamp literals selected"): DATE_TIME,
    ("engine", "EXTRACT of the seconds of a timestamp"): DATE_TIME,
    ("engine", "TIMESTAMPADD of FRAC_SECOND, the sum by ODBC's definition"): DATE_TIME,
    ("engine", "TIMESTAMPDIFF in MONTH, the difference by ODBC's definition"): CONVERSIONS,
}


class Describer(base.CtypesStatement):
    def __init__(self, connection_text):
        super().__init__(connection_text, ("SQLPrepare", "SQLExecute", "SQLNumResultCols", "SQLDescribeCol",
                                           "SQLColAttribute", "SQLBindParameter"))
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
    for table in SEED_TABLES:
        cursor.execute("DROP TABLE IF EXISTS %s" % table)
        cursor.execute("CREATE TABLE %s (%s)" % (table, SEED_COLUMNS))
        cursor.execute("INSERT INTO %s VALUES %s" % (table, SEED_ROW))
    connection.close()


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
                        engine = describer.prepared(MARKED % odbc)
                        described = None if engine is None or name not in executed else (engine, executed[name])
                    else:
                        described = describer.both(odbc if road == "default" else native)
                        if described is not None and road == "default":
                            executed[name] = described[1]
                    if described is None:
                        if must_run and road == "default":
                            unexpected_refusals.append("%s: %s" % (name, statement))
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
    print("%d descriptions compared" % compared)
    if compared == 0:
        print("nothing was compared")
        return 1
    return 1 if failures or unexpected_refusals or set(EXPECTED_DIFFERENCES) - seen_expected else 0


if __name__ == "__main__":
    sys.exit(main())
