"""described_results.py SERVER LIBRARY MESSAGES_DIR: holds the driver's
descriptions against its results. For a corpus of queries (the translation
corpus's, a BI tool's among them, and the translated road's committed fuzz
seeds) each is prepared and described (SQLDescribeCol and SQLColAttribute),
then executed and described again, on the default road and with
UseNativeQuery=1, through ctypes, unixODBC and the product library against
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

# The tables the fuzz seeds read: every one has the columns the fuzz
# harness gives its server tables.
SEED_TABLES = ("t", "u", "v", "w", "y")
SEED_COLUMNS = "a INT, b BIGINT, s STRING, d DATE, ts TIMESTAMP, x DOUBLE, n DECIMAL(10,2), f BOOLEAN, bin BINARY"
SEED_ROW = "(1, 2, 'text', '2024-02-29', '2024-02-29 10:11:12', 1.5, 12.25, true, 'ab')"

# (road, statement) -> why its descriptions differ before and after the
# execution. None today.
EXPECTED_DIFFERENCES = {
}


class Describer(base.CtypesStatement):
    def __init__(self, connection_text):
        super().__init__(connection_text, ("SQLPrepare", "SQLExecute", "SQLNumResultCols", "SQLDescribeCol",
                                           "SQLColAttribute"))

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

    def both(self, statement):
        """The columns after SQLPrepare and after SQLExecute, or None when
        either fails."""
        text = statement.encode()
        if not self.attempt(lambda: self.lib.SQLPrepare(self.statement, text, len(text))):
            return None
        prepared = self.columns()
        if not self.attempt(lambda: self.lib.SQLExecute(self.statement)):
            return None
        executed = self.columns()
        self.lib.SQLFreeStmt(self.statement, 0)
        return prepared, executed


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
    seen_expected = set()
    try:
        base.write_configuration()
        server = base.Server(["--no-sasl"])
        connection_text = base.connection_text(server.port)
        corpus, queries = corpus_queries()
        set_up(connection_text, corpus)
        for road, keys in (("default", ""), ("native", ";UseNativeQuery=1")):
            describer = Describer(connection_text + keys)
            try:
                for name, odbc, native, must_run in queries:
                    statement = odbc if road == "default" else native
                    described = describer.both(statement)
                    if described is None:
                        if must_run and road == "default":
                            unexpected_refusals.append("%s: %s" % (name, statement))
                        continue
                    compared += 1
                    found = differences(*described)
                    key = (road, name)
                    if key in EXPECTED_DIFFERENCES:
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
