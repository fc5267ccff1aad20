"""system_environment_pyodbc.py SERVER LIBRARY MESSAGES_DIR WEBHDFS_SCRIPT [large]:
what the product runs inside the driver, through pyodbc, unixODBC and the
product library, against ferrow-hs2-server and the WebHDFS emulator run here
as children on 127.0.0.1 at free ports, with the default connection settings
but the WebHDFS address.

The server's "set -v" answer comes from generated rows (keys with shared
prefixes, repeated, empty and mixed-case values, '%' and '_' in them). Each
query of QUERIES runs on SPARK.spark_system.spark_system in the driver's SQL
engine and beside it in SQLite over the same rows: a multiset, or a sequence
where its ORDER BY is total. Besides: the rows themselves, #temporary and
plain tables filled from the table, and SQLCancel and the query time-out
during long joins the engine runs.

"large": the query table over 200,000 rows with the driver-wide
MemoryManagerMemoryLimit set to 1 MB, below the lowest limit the driver
works in (8 MB), to which it is raised; there also CAST, a #temporary table
filled and joined, and the catalog functions; leaving no file in the swap
directory."""
import collections
import decimal
import os
import random
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import pyodbc

SERVER = LIBRARY = MESSAGES = WEBHDFS = WORK = None
LARGE = False
DRIVER_NAME = "Ferrow Acceptance"
TABLE = "SPARK.spark_system.spark_system"
PREFIX = "acc."
# The join groups keep their size whatever the row count, so that joins and
# correlated subqueries stay small beside the rest.
JOIN_GROUP_ROWS = 24
SMALL_ROWS, LARGE_ROWS = 1500, 200000
LONG_VALUE = "long-" + "v" * 290 + "-end"
# Values many keys share: empty, cased alike, with the LIKE wildcards in them.
SHARED_VALUES = ["", "true", "True", "TRUE", "false", "100%", "a_b", "50%_off", "%", "_", "x", "0", "1",
                 "spark", "Spark", "a%b_c"]


def generate_rows(count, seed, long_values=False):
    """count (key, value) rows: keys under prefixes that share their start
    (acc.a., acc.ab., acc.abc., acc.b., ...), two small join groups."""
    chooser = random.Random(seed)
    groups = ["a", "ab", "abc", "b", "b_c", "c1", "c10"]
    rows = []
    for group, size in (("j", JOIN_GROUP_ROWS), ("jk", JOIN_GROUP_ROWS)):
        for number in range(size):
            rows.append(("%s%s.k%03d" % (PREFIX, group, number), chooser.choice(SHARED_VALUES[:8])))
    number = 0
    while len(rows) < count:
        group = groups[number % len(groups)]
        pick = chooser.random()
        if pick < 0.6:
            value = chooser.choice(SHARED_VALUES)
        elif pick < 0.9:
            value = "v%d" % chooser.randrange(count // 10 + 1)
        else:
            value = "unique-%d" % number
        if long_values and number % 97 == 0:
            value = LONG_VALUE if number % 2 else LONG_VALUE + "2"
        rows.append(("%s%s.k%06d" % (PREFIX, group, number), value))
        number += 1
    return rows


# Each query: name, the driver's text (T for the table), SQLite's text when
# it differs (T for SQLite's table), parameters, whether its order is total.
Q = collections.namedtuple("Q", "name driver sqlite parameters ordered")


def q(name, driver, sqlite=None, parameters=(), ordered=False):
    return Q(name, driver, sqlite or driver, tuple(parameters), ordered)


J = "'acc.j.%'"
JK = "'acc.jk.%'"
QUERIES = [
    q("like_prefix", "SELECT envkey, envvalue FROM T WHERE envkey LIKE 'acc.ab.%'"),
    q("like_shared_start", "SELECT envkey FROM T WHERE envkey LIKE 'acc.ab%'"),
    q("like_one_character", "SELECT envkey, envvalue FROM T WHERE envkey LIKE 'acc.c1_.k%'"),
    q("like_is_case_sensitive", "SELECT envkey, envvalue FROM T WHERE envvalue LIKE 'Tr%'"),
    q("like_escaped_percent", "SELECT envkey, envvalue FROM T WHERE envvalue LIKE '%!%%' ESCAPE '!'"),
    q("like_escaped_underscore", "SELECT envkey, envvalue FROM T WHERE envvalue LIKE '%!_%' ESCAPE '!'"),
    q("not_like", "SELECT envkey, envvalue FROM T WHERE envkey NOT LIKE 'acc.%'"),
    q("like_parameter", "SELECT envkey, envvalue FROM T WHERE envkey LIKE ?", parameters=["acc.b_c.%"]),
    q("in_list", "SELECT envkey, envvalue FROM T WHERE envvalue IN ('true', 'false', '')"),
    q("in_parameters", "SELECT envkey FROM T WHERE envvalue IN (?, ?)", parameters=["a_b", "%"]),
    q("equal_parameter", "SELECT envvalue FROM T WHERE envkey = ?", parameters=["acc.j.k003"]),
    q("empty_value", "SELECT envkey FROM T WHERE envvalue = '' AND envkey LIKE 'acc.%'"),
    q("order_by_key_descending", "SELECT envkey, envvalue FROM T ORDER BY envkey DESC", ordered=True),
    q("order_by_value_then_key", "SELECT envvalue, envkey FROM T ORDER BY envvalue, envkey", ordered=True),
    q("distinct_value", "SELECT DISTINCT envvalue FROM T"),
    q("distinct_ordered", "SELECT DISTINCT envvalue FROM T WHERE envkey LIKE 'acc.%' ORDER BY envvalue DESC",
      ordered=True),
    q("group_having", "SELECT envvalue, COUNT(*) FROM T GROUP BY envvalue HAVING COUNT(*) > 3"),
    q("group_min_max", "SELECT envvalue, MIN(envkey), MAX(envkey), COUNT(*) FROM T WHERE envkey LIKE 'acc.%' "
                       "GROUP BY envvalue"),
    q("counts", "SELECT COUNT(*), COUNT(DISTINCT envvalue) FROM T"),
    # Integers stay integers, as the server types them: exact beyond 2^53.
    q("integer_sums_and_arithmetic", "SELECT SUM({fn LENGTH(envkey)}), SUM(DISTINCT {fn LENGTH(envvalue)}), "
      "COUNT(*) + 9007199254740993, (MIN({fn LENGTH(envkey)}) + 9007199254740993) * 2, "
      "{fn MOD(COUNT(*) + 9007199254740993, 1000)} FROM T",
      "SELECT SUM(length(rtrim(envkey))), SUM(DISTINCT length(rtrim(envvalue))), COUNT(*) + 9007199254740993, "
      "(MIN(length(rtrim(envkey))) + 9007199254740993) * 2, (COUNT(*) + 9007199254740993) % 1000 FROM T"),
    q("greatest_and_least", "SELECT envkey, GREATEST(envvalue, 'm'), LEAST({fn LENGTH(envkey)}, 12, NULL) FROM T "
      "WHERE envkey LIKE 'acc.ab.%'",
      "SELECT envkey, max(envvalue, 'm'), min(length(rtrim(envkey)), 12) FROM T WHERE envkey LIKE 'acc.ab.%'"),
    q("top", "SELECT TOP 5 envkey FROM T ORDER BY envkey", "SELECT envkey FROM T ORDER BY envkey LIMIT 5",
      ordered=True),
    q("limit", "SELECT envkey, envvalue FROM T ORDER BY envvalue DESC, envkey LIMIT 7", ordered=True),
    q("union", "SELECT envvalue FROM T WHERE envkey LIKE 'acc.a.%' UNION SELECT envvalue FROM T WHERE envkey "
               "LIKE " + J),
    q("union_all", "SELECT envvalue FROM T WHERE envkey LIKE " + JK + " UNION ALL SELECT envvalue FROM T WHERE "
                   "envkey LIKE " + J),
    q("scalar_subquery", "SELECT envkey FROM T WHERE envvalue = (SELECT MAX(envvalue) FROM T WHERE envkey LIKE "
                         + J + ")"),
    q("in_subquery", "SELECT envkey, envvalue FROM T WHERE envkey LIKE " + JK + " AND envvalue IN (SELECT "
                     "envvalue FROM T WHERE envkey LIKE " + J + ")"),
    q("exists_correlated", "SELECT a.envkey FROM T a WHERE a.envkey LIKE " + J + " AND EXISTS (SELECT 1 FROM T b "
                           "WHERE b.envvalue = a.envvalue AND b.envkey <> a.envkey AND b.envkey LIKE " + JK + ")"),
    q("not_exists_correlated", "SELECT a.envkey FROM T a WHERE a.envkey LIKE " + J + " AND NOT EXISTS (SELECT 1 "
                               "FROM T b WHERE b.envvalue = a.envvalue AND b.envkey LIKE " + JK + " AND b.envkey < 'acc.jk.k006')"),
    q("scalar_correlated", "SELECT a.envkey, (SELECT COUNT(*) FROM T b WHERE b.envvalue = a.envvalue AND b.envkey "
                           "LIKE " + JK + ") FROM T a WHERE a.envkey LIKE " + J),
    q("self_join_inner_equal", "SELECT a.envkey, b.envkey FROM T a INNER JOIN T b ON a.envvalue = b.envvalue "
                               "WHERE a.envkey LIKE " + J + " AND b.envkey LIKE " + JK),
    q("self_join_left_equal", "SELECT a.envkey, b.envkey FROM T a LEFT OUTER JOIN T b ON a.envvalue = b.envvalue "
                              "AND b.envkey LIKE " + JK + " WHERE a.envkey LIKE " + J),
    q("self_join_full_equal", "SELECT a.envkey, b.envkey FROM (SELECT envkey, envvalue FROM T WHERE envkey LIKE "
                              + J + ") a FULL OUTER JOIN (SELECT envkey, envvalue FROM T WHERE envkey LIKE " + JK +
                              " AND envvalue <> 'true') b ON a.envvalue = b.envvalue"),
    q("self_join_inner_unequal", "SELECT a.envkey, b.envkey FROM T a INNER JOIN T b ON a.envkey < b.envkey "
                                 "WHERE a.envkey LIKE " + J + " AND b.envkey LIKE " + J),
    q("self_join_left_unequal", "SELECT a.envkey, b.envkey FROM T a LEFT OUTER JOIN T b ON b.envkey > a.envkey "
                                "AND b.envvalue = 'true' AND b.envkey LIKE " + J + " WHERE a.envkey LIKE " + J),
    q("cross_join_count", "SELECT COUNT(*) FROM T a CROSS JOIN T b WHERE a.envkey LIKE " + J + " AND b.envkey "
                          "LIKE " + JK),
    q("case", "SELECT envkey, CASE WHEN envvalue = '' THEN 'empty' WHEN envvalue LIKE '%!%%' ESCAPE '!' THEN "
              "'percent' WHEN envvalue IN ('true', 'false') THEN 'flag' ELSE 'other' END FROM T WHERE envkey LIKE "
              "'acc.%'"),
    q("scalar_functions", "SELECT {fn UCASE(envkey)}, {fn LCASE(envvalue)}, {fn LENGTH(envvalue)}, "
                          "{fn SUBSTRING(envkey, 5, 3)}, {fn CONCAT(envkey, envvalue)} FROM T WHERE envkey LIKE " + J,
      "SELECT upper(envkey), lower(envvalue), length(envvalue), substr(envkey, 5, 3), envkey || envvalue FROM T "
      "WHERE envkey LIKE " + J),
    q("group_by_function", "SELECT {fn SUBSTRING(envkey, 1, 6)}, COUNT(*) FROM T WHERE envkey LIKE 'acc.%' GROUP BY "
                           "{fn SUBSTRING(envkey, 1, 6)}",
      "SELECT substr(envkey, 1, 6), COUNT(*) FROM T WHERE envkey LIKE 'acc.%' GROUP BY substr(envkey, 1, 6)"),
    q("simple_case_when_null", "SELECT envkey, CASE NULL WHEN NULL THEN 'picked' ELSE 'not' END, CASE "
                               "NULLIF(envvalue, 'true') WHEN NULL THEN 'null' WHEN 'false' THEN 'false' ELSE "
                               "'other' END FROM T WHERE envkey LIKE " + J),
    q("derived_grouping_ordered", "SELECT v, n FROM (SELECT envvalue AS v, COUNT(*) AS n FROM T GROUP BY envvalue) d "
                                  "WHERE n > 1 ORDER BY n DESC, v", ordered=True),
]

# Values of characters of two, three and four bytes in UTF-8 and with a
# combining mark (a character of its own), alone and mixed with ASCII.
UNICODE_PIECES = ["\u00e9", "\u00df", "\u65e5\u672c\u8a9e", "\U0001F600", "e\u0301", "a", "x_", "%"]
U = "'acc.u.%'"


def generate_unicode_rows(count, seed):
    """count rows under acc.u. whose values join one to four pieces."""
    chooser = random.Random(seed)
    rows = [("acc.u.k%04d" % number, piece) for number, piece in enumerate(UNICODE_PIECES)]
    while len(rows) < count:
        value = "".join(chooser.choice(UNICODE_PIECES) for _ in range(chooser.randrange(1, 5)))
        rows.append(("acc.u.k%04d" % len(rows), value))
    return rows


# The character functions and LIKE's "_" count characters of the text, as
# SQLite does; OCTET_LENGTH and BIT_LENGTH count its UTF-8 bytes.
UNICODE_QUERIES = [
    q("length", "SELECT envkey, {fn LENGTH(envvalue)} FROM T WHERE envkey LIKE " + U,
      "SELECT envkey, length(envvalue) FROM T WHERE envkey LIKE " + U),
    q("substring", "SELECT envkey, {fn SUBSTRING(envvalue, 2, 2)}, {fn SUBSTRING(envvalue, 3)} FROM T "
                   "WHERE envkey LIKE " + U,
      "SELECT envkey, substr(envvalue, 2, 2), substr(envvalue, 3) FROM T WHERE envkey LIKE " + U),
    q("left_right", "SELECT envkey, {fn LEFT(envvalue, 2)}, {fn RIGHT(envvalue, 2)} FROM T WHERE envkey LIKE " + U,
      "SELECT envkey, substr(envvalue, 1, 2), substr(envvalue, -2) FROM T WHERE envkey LIKE " + U),
    q("locate", "SELECT envkey, {fn LOCATE('\u00df', envvalue)}, {fn LOCATE('a', envvalue, 2)} FROM T "
                "WHERE envkey LIKE " + U,
      "SELECT envkey, instr(envvalue, '\u00df'), CASE WHEN instr(substr(envvalue, 2), 'a') = 0 THEN 0 "
      "ELSE instr(substr(envvalue, 2), 'a') + 1 END FROM T WHERE envkey LIKE " + U),
    q("insert", "SELECT envkey, {fn INSERT(envvalue, 2, 1, '-')} FROM T WHERE envkey LIKE " + U,
      "SELECT envkey, substr(envvalue, 1, 1) || '-' || substr(envvalue, 3) FROM T WHERE envkey LIKE " + U),
    q("trims", "SELECT envkey, {fn LTRIM({fn CONCAT('  ', envvalue)})}, {fn RTRIM({fn CONCAT(envvalue, '  ')})} "
               "FROM T WHERE envkey LIKE " + U,
      "SELECT envkey, envvalue, envvalue FROM T WHERE envkey LIKE " + U),
    q("like_one_character", "SELECT envkey FROM T WHERE envkey LIKE " + U + " AND envvalue LIKE '_'"),
    q("like_two_characters", "SELECT envkey FROM T WHERE envkey LIKE " + U + " AND envvalue LIKE '__'"),
    q("like_underscore_around", "SELECT envkey FROM T WHERE envkey LIKE " + U + " AND (envvalue LIKE '_\u672c_%' "
                                "OR envvalue LIKE '%_\u00e9' OR envvalue LIKE '\U0001F600_%')"),
    # As on Spark, a CAST to VARCHAR(n) or CHAR(n) is a CAST to STRING: the
    # value is neither cut nor padded, whichever road runs it.
    q("cast_shorter", "SELECT envkey, CAST(envvalue AS VARCHAR(2)), CAST(envvalue AS VARCHAR(40)) FROM T "
                      "WHERE envkey LIKE " + U,
      "SELECT envkey, envvalue, envvalue FROM T WHERE envkey LIKE " + U),
    q("cast_fixed_length", "SELECT envkey, CAST(envvalue AS CHAR(5)), CAST(envvalue AS CHAR(2)) FROM T "
                           "WHERE envkey LIKE " + U,
      "SELECT envkey, envvalue, envvalue FROM T WHERE envkey LIKE " + U),
    # ASCII reads the first character in both text forms; one above 255 is
    # the question mark.
    q("ascii", "SELECT envkey, {fn ASCII(envvalue)}, {fn ASCII({fn CONVERT(envvalue, SQL_WVARCHAR)})} FROM T "
               "WHERE envkey LIKE " + U,
      "SELECT envkey, CASE WHEN unicode(envvalue) > 255 THEN 63 ELSE unicode(envvalue) END, "
      "CASE WHEN unicode(envvalue) > 255 THEN 63 ELSE unicode(envvalue) END FROM T WHERE envkey LIKE " + U),
    q("ascii_filter", "SELECT envkey FROM T WHERE envkey LIKE " + U + " AND {fn ASCII(envvalue)} = 233",
      "SELECT envkey FROM T WHERE envkey LIKE " + U + " AND unicode(envvalue) = 233"),
    q("sql92_lengths", "SELECT envkey, {fn CHAR_LENGTH(envvalue)}, {fn CHARACTER_LENGTH(envvalue)}, "
                       "{fn OCTET_LENGTH(envvalue)}, {fn BIT_LENGTH(envvalue)} FROM T WHERE envkey LIKE " + U,
      "SELECT envkey, length(envvalue), length(envvalue), length(CAST(envvalue AS BLOB)), "
      "8 * length(CAST(envvalue AS BLOB)) FROM T WHERE envkey LIKE " + U),
]

# Pairs of long values that differ only in their last character, after
# 255, 256, 257 and 1,000 characters the two share.
def generate_long_pair_rows():
    rows = []
    for shared in (255, 256, 257, 1000):
        for last in "xy":
            rows.append(("acc.long.k%04d%s" % (shared, last), "p" * shared + last))
    return rows


L = "'acc.long.%'"
LONG_PAIR_QUERIES = [
    q("union", "SELECT envvalue FROM T WHERE envkey LIKE " + L + " UNION SELECT envvalue FROM T WHERE envkey "
               "LIKE " + L),
    q("distinct_union_all", "SELECT DISTINCT v FROM (SELECT envvalue AS v FROM T WHERE envkey LIKE " + L + " UNION "
                            "ALL SELECT envvalue AS v FROM T WHERE envkey LIKE " + L + ") d"),
    q("distinct", "SELECT DISTINCT envvalue FROM T WHERE envkey LIKE " + L),
    q("group_by", "SELECT envvalue, COUNT(*) FROM T WHERE envkey LIKE " + L + " GROUP BY envvalue"),
]

# Rows that wait for work not yet on this branch: name -> reason. A row
# listed here is run as an expected failure, so that it shows when it
# starts to pass.
WAITING = {}


def driver_text(query, table=TABLE):
    return re.sub(r"\bT\b", table, query.driver)


def sqlite_text(query):
    return re.sub(r"\bT\b", "env", query.sqlite)


def normalized(row):
    values = []
    for value in row:
        if isinstance(value, decimal.Decimal) and value == value.to_integral_value():
            value = int(value)
        values.append(value)
    return tuple(values)


def write_configuration(large):
    os.mkdir(os.path.join(WORK, "swap"))
    with open(os.path.join(WORK, "odbcinst.ini"), "w") as odbcinst:
        odbcinst.write("[%s]\nDriver=%s\n" % (DRIVER_NAME, LIBRARY))
    with open(os.path.join(WORK, "odbc.ini"), "w"):
        pass
    with open(os.path.join(WORK, "tavro.ferrowodbc.ini"), "w") as driver:
        driver.write("[Driver]\nERRORMESSAGESPATH=%s\nSwapFilePath=%s\n" % (MESSAGES, os.path.join(WORK, "swap")))
        if large:
            driver.write("MemoryManagerMemoryLimit=1\n")
    os.environ.update(ODBCSYSINI=WORK, ODBCINI=os.path.join(WORK, "odbc.ini"),
                      TAVROFERROWINI=os.path.join(WORK, "tavro.ferrowodbc.ini"), LC_ALL="C.UTF-8")


class Child:
    """A server as a child, on the free port it prints first."""

    def __init__(self, command):
        self.errors = tempfile.TemporaryFile(dir=WORK)
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=self.errors, text=True)
        line = self.process.stdout.readline()
        if not line.strip():
            self.process.wait()
            self.errors.seek(0)
            raise RuntimeError("%s printed no port: %s" % (command[0], self.errors.read().decode()))
        self.port = int(line)

    def stop(self):
        """Its remaining output, once it ended."""
        self.process.terminate()
        rest = self.process.stdout.read()
        self.process.wait()
        self.process.stdout.close()
        self.errors.close()
        return rest


class Environment:
    """A test server serving the rows, the WebHDFS emulator beside it."""

    def __init__(self, name, rows, extra=()):
        self.rows = rows
        self.directory = os.path.join(WORK, name)
        os.mkdir(self.directory)
        rows_file = os.path.join(self.directory, "set-rows")
        with open(rows_file, "w") as out:
            out.writelines("%s=%s\n" % row for row in rows)
        hdfs = os.path.join(self.directory, "hdfs")
        os.mkdir(hdfs)
        with open(os.path.join(hdfs, "state.json"), "w") as state:
            state.write('{"now": 1000, "files": {}}')
        self.webhdfs = Child(["/usr/bin/python3", WEBHDFS, hdfs])
        self.server = Child([SERVER, "--port", "0", "--set-rows-file", rows_file,
                             "--hdfs-directory", os.path.join(hdfs, "data")] + list(extra))

    def connect(self, keys=""):
        return pyodbc.connect("DRIVER={%s};Host=127.0.0.1;Port=%d;WebHDFSHost=127.0.0.1;WebHDFSPort=%d%s"
                              % (DRIVER_NAME, self.server.port, self.webhdfs.port, keys), autocommit=True)

    def stop(self):
        rest = self.server.stop()
        self.webhdfs.stop()
        return rest


def reference_of(connection, rows):
    """SQLite's table of the rows the driver's table must hold: the
    generated rows, the server's own defaults and the driver's two rows,
    read and checked here."""
    read = connection.cursor().execute("SELECT envkey, envvalue FROM %s" % TABLE).fetchall()
    read = [tuple(row) for row in read]
    generated = [row for row in read if row[0].startswith(PREFIX)]
    if collections.Counter(generated) != collections.Counter(rows):
        missing = collections.Counter(rows) - collections.Counter(generated)
        extra = collections.Counter(generated) - collections.Counter(rows)
        raise AssertionError("the generated rows differ: missing %s, extra %s"
                             % (list(missing)[:5], list(extra)[:5]))
    driver = dict(row for row in read if row[0].startswith("sys.env."))
    expected = {"sys.env.server.version": connection.getinfo(pyodbc.SQL_DBMS_VER),
                "sys.env.distribution.vendor": "UNKNOWN"}
    if driver != expected:
        raise AssertionError("the driver's rows: %s, not %s" % (driver, expected))
    others = [row for row in read if not row[0].startswith(PREFIX) and not row[0].startswith("sys.env.")]
    if len(others) > 60 or any(not row[0].startswith(("spark.", "hive.")) for row in others):
        raise AssertionError("unexpected rows besides the generated and the driver's: %s" % others[:10])
    database = sqlite3.connect(":memory:")
    database.execute("PRAGMA case_sensitive_like = ON")
    database.execute("CREATE TABLE env (envkey TEXT COLLATE RTRIM, envvalue TEXT COLLATE RTRIM)")
    database.executemany("INSERT INTO env VALUES (?, ?)", read)
    return database, read


class QueryTable:
    """Each query of QUERIES against SQLite; a test method per query."""
    environment = None
    database = None
    connection = None
    table = TABLE

    def check(self, query):
        cursor = self.connection.cursor()
        got = [normalized(row) for row in cursor.execute(driver_text(query, self.table), *query.parameters).fetchall()]
        cursor.close()
        wanted = [normalized(row) for row in self.database.execute(sqlite_text(query), query.parameters)]
        self.assertGreater(len(wanted) + len(got), 0, "the query selects nothing: %s" % query.driver)
        if query.ordered:
            self.assertEqual(wanted, got, query.driver)
        else:
            self.assertEqual(collections.Counter(wanted), collections.Counter(got), query.driver)


def query_table_case(name, environment, waiting, queries=QUERIES, temporary=False):
    """A TestCase class over one environment, a method per query; with
    temporary, on a #temporary table of the same columns filled from the
    generated rows, read by the driver's engine."""
    methods = {"environment": environment}
    for number, query in enumerate(queries):
        def test(self, query=query):
            self.check(query)
        if query.name in waiting:
            test = unittest.expectedFailure(test)
        methods["test_%02d_%s" % (number, query.name)] = test

    @classmethod
    def setUpClass(cls):
        cls.connection = cls.environment.connect()
        cls.database, _ = reference_of(cls.connection, cls.environment.rows)
        if temporary:
            # Joined with the system environment table, which lives in the
            # driver, so that the engine reads #t rather than the server.
            cls.table = ("(SELECT u.envkey AS envkey, u.envvalue AS envvalue FROM #t u INNER JOIN %s s "
                         "ON u.envkey = s.envkey) w" % TABLE)
            cursor = cls.connection.cursor()
            cursor.execute("CREATE TABLE #t (envkey VARCHAR(100), envvalue VARCHAR(100))")
            cursor.execute("INSERT INTO #t SELECT envkey, envvalue FROM %s WHERE envkey LIKE 'acc.%%'" % TABLE)
            cls.database.execute("DELETE FROM env WHERE envkey NOT LIKE 'acc.%'")

    @classmethod
    def tearDownClass(cls):
        if temporary:
            cls.connection.cursor().execute("DROP TABLE #t")
        cls.connection.close()
        cls.database.close()

    methods["setUpClass"] = setUpClass
    methods["tearDownClass"] = tearDownClass
    return type(name, (QueryTable, unittest.TestCase), methods)


def maybe_waiting(name, reasons):
    def mark(test):
        return unittest.expectedFailure(test) if name in reasons else test
    return mark


# Work the rows of the temporary and plain tables wait for: name -> reason.
TABLES_WAITING = {}


class Tables(unittest.TestCase):
    """#temporary tables and plain tables, the engine between them and the
    system environment table."""
    environment = None

    def setUp(self):
        self.connection = self.environment.connect()
        self.cursor = self.connection.cursor()

    def tearDown(self):
        self.connection.close()

    def rows(self, sql, *parameters):
        return [normalized(row) for row in self.cursor.execute(sql, *parameters).fetchall()]

    def reference(self, sql):
        database, _ = reference_of(self.connection, self.environment.rows)
        try:
            return [normalized(row) for row in database.execute(sql)]
        finally:
            database.close()

    def assertRefused(self, sql, message):
        with self.assertRaises(pyodbc.Error) as raised:
            self.cursor.execute(sql)
        self.assertIn(message, raised.exception.args[1], raised.exception.args)
        return raised.exception.args[0]

    def test_sqltables_lists_a_temporary_table_while_it_exists(self):
        self.cursor.execute("CREATE TABLE #t (k VARCHAR(40), v VARCHAR(40))")
        try:
            listed = [row.table_name for row in self.cursor.tables().fetchall()]
            self.assertIn("#t", listed)
            self.assertEqual([row.table_name for row in self.cursor.tables(table="#t").fetchall()], ["#t"])
        finally:
            self.cursor.execute("DROP TABLE #t")
        self.assertNotIn("#t", [row.table_name for row in self.cursor.tables().fetchall()])
        self.assertEqual([row.table_name for row in self.cursor.tables(table="#t").fetchall()], [])

    def test_a_second_create_is_refused_and_the_table_stays(self):
        self.cursor.execute("CREATE TABLE #t (k VARCHAR(40))")
        try:
            self.cursor.execute("INSERT INTO #t VALUES ('kept')")
            state = self.assertRefused("CREATE TABLE #t (k VARCHAR(40))", "The table or view #t already exists")
            self.assertEqual(state, "42S01")
            self.assertEqual(self.rows("SELECT k FROM #t"), [("kept",)])
        finally:
            self.cursor.execute("DROP TABLE #t")

    def test_dropping_an_unknown_temporary_table_is_refused_by_the_driver(self):
        state = self.assertRefused("DROP TABLE #unknown", "The temporary table SPARK.default.#unknown does not exist")
        self.assertEqual(state, "42S02")

    def test_insert_select_into_a_temporary_table_reads_back_as_sqlite(self):
        self.cursor.execute("CREATE TABLE #t (k VARCHAR(40), v VARCHAR(40))")
        try:
            self.cursor.execute("INSERT INTO #t SELECT envkey, envvalue FROM %s WHERE envkey LIKE %s OR envvalue = ''"
                                % (TABLE, J))
            got = self.rows("SELECT k, v FROM #t")
        finally:
            self.cursor.execute("DROP TABLE #t")
        wanted = self.reference("SELECT envkey, envvalue FROM env WHERE envkey LIKE %s OR envvalue = ''" % J)
        self.assertEqual(collections.Counter(wanted), collections.Counter(got))

    def test_a_plain_table_is_created_filled_read_and_dropped(self):
        self.cursor.execute("CREATE TABLE copied (k STRING, v STRING)")
        try:
            self.cursor.execute("INSERT INTO copied VALUES ('acc.x', '50%_off'), ('acc.y', '')")
            self.assertEqual(collections.Counter(self.rows("SELECT k, v FROM copied")),
                             collections.Counter([("acc.x", "50%_off"), ("acc.y", "")]))
        finally:
            self.cursor.execute("DROP TABLE copied")
        with self.assertRaises(pyodbc.Error):
            self.cursor.execute("SELECT k FROM copied").fetchall()

    def test_insert_select_into_a_temporary_table_keeps_the_store_rule(self):
        # Each row: the values stored into CHAR(4) and VARCHAR(4), and what
        # is read back (CHAR's padding left to the server: compared without
        # it), or None where the statement is refused with 22001.
        one_row = " FROM %s WHERE envkey = 'acc.j.k000'" % TABLE
        cases = [
            ("'abcd', 'wxyz'", ("abcd", "wxyz")),
            ("'ab', 'wx'", ("ab", "wx")),
            ("'ab      ', 'wxyz   '", ("ab", "wxyz")),
            ("'\u00e9\u00e9\u00e9\u00e9', '\u65e5\u672c\u8a9e\U0001F600'",
             ("\u00e9\u00e9\u00e9\u00e9", "\u65e5\u672c\u8a9e\U0001F600")),
            ("'abcde', 'w'", None),
            ("'a', 'wxyz  v'", None),
            ("'a', '\u65e5\u672c\u8a9e\U0001F600\u00e9'", None),
        ]
        for values, stored in cases:
            self.cursor.execute("CREATE TABLE #t (c CHAR(4), v VARCHAR(4))")
            try:
                if stored is None:
                    with self.assertRaises(pyodbc.Error) as raised:
                        self.cursor.execute("INSERT INTO #t SELECT " + values + one_row)
                    self.assertEqual(raised.exception.args[0], "22001", (values, raised.exception.args))
                    self.assertEqual(self.rows("SELECT c, v FROM #t"), [], values)
                else:
                    self.cursor.execute("INSERT INTO #t SELECT " + values + one_row)
                    read = [(c.rstrip(" "), v) for c, v in self.rows("SELECT c, v FROM #t")]
                    self.assertEqual(read, [stored], values)
            finally:
                self.cursor.execute("DROP TABLE #t")

    def test_markers_below_an_insert_select_fill_their_columns_in_the_engine(self):
        # The engine runs these (the system environment table is a source):
        # a marker standing as a whole value of a UNION arm or a derived
        # table, as every value of a COALESCE, GREATEST or LEAST, or negated
        # into a number, takes the type of the column it fills, so that text
        # bound for a STRING column by SQLDescribeParam is stored as text,
        # not read as the default INTEGER, and a fraction keeps its digits.
        one_row = " FROM %s WHERE envkey = 'acc.j.k000'" % TABLE
        pair = ("first", 1, "second", 2)
        pair_rows = [(1, "first", None), (2, "second", None)]
        long_text = "Bartholomew-" * 30
        # Target columns, the select, the marker values, the rows (n, s, x).
        forms = [
            ("s, n", "SELECT ?, ?" + one_row + " UNION ALL SELECT ?, ?" + one_row, pair, pair_rows),
            ("s, n", "SELECT ?, ?" + one_row + " UNION SELECT ?, ?" + one_row, pair, pair_rows),
            ("s, n", "SELECT d.x, d.y FROM (SELECT ? AS x, ? AS y" + one_row + " UNION ALL SELECT ?, ?" + one_row
             + ") d", pair, pair_rows),
            ("s, n", "SELECT COALESCE(?, ?), ?" + one_row + " UNION ALL SELECT ?, ?" + one_row, (None,) + pair,
             pair_rows),
            ("s, n, x", "SELECT GREATEST(?, ?), ?, -?" + one_row + " UNION ALL SELECT LEAST(?, NULL), ?, -?"
             + one_row, ("first", "fir", 1, 2.5, "second", 2, -0.25), [(1, "first", -2.5), (2, "second", 0.25)]),
            # A STRING takes text of any length, here past the length its
            # results are described with (255): so does a marker filling
            # one or compared with one.
            ("s, n", "SELECT ?, ?" + one_row, (long_text, 1), [(1, long_text, None)]),
            ("s, n", "SELECT ?, ?" + one_row + " UNION SELECT ?, ?" + one_row, (long_text, 1, "b", 2),
             [(1, long_text, None), (2, "b", None)]),
            ("s, n", "SELECT envkey, ?" + one_row + " AND envvalue <> ?", (1, long_text),
             [(1, "acc.j.k000", None)]),
        ]
        for columns, form, values, rows in forms:
            # fast_executemany binds each marker as SQLDescribeParam
            # describes it.
            for fast in (False, True):
                with self.subTest(form=form, fast_executemany=fast):
                    self.cursor.execute("CREATE TABLE #m (n INT, s STRING, x DOUBLE)")
                    cursor = self.connection.cursor()
                    try:
                        cursor.fast_executemany = fast
                        cursor.executemany("INSERT INTO #m (%s) %s" % (columns, form), [values])
                        self.assertEqual(self.rows("SELECT n, s, x FROM #m ORDER BY n"), rows)
                    finally:
                        cursor.close()
                        self.cursor.execute("DROP TABLE #m")

    def test_markers_typed_by_a_short_text_literal_take_longer_values_in_the_engine(self):
        # The engine runs these (the system environment table is a source).
        # A text literal says nothing of the length of the value a marker
        # beside it takes: the marker is text of any length, as the server
        # types a literal (STRING), so that fast_executemany, which binds by
        # SQLDescribeParam, sends values longer than the literal.
        # Longer than the 255 characters a described text is widened to.
        long_text = "Bartholomew-" * 30
        late_text = "z" + long_text
        # The value stored into s, its markers' values, a condition on the
        # row with its own markers' values, and the s stored.
        forms = [
            ("COALESCE(?, 'none')", (long_text,), "", (), long_text),
            ("{fn IFNULL(?, 'none')}", (long_text,), "", (), long_text),
            ("NULLIF(?, 'none')", (long_text,), "", (), long_text),
            ("CASE WHEN envkey = 'x' THEN 'none' ELSE ? END", (long_text,), "", (), long_text),
            ("CASE envkey WHEN 'x' THEN 'none' ELSE ? END", (long_text,), "", (), long_text),
            ("CONCAT(?, '!')", (long_text,), "", (), long_text + "!"),
            ("? || '!'", (long_text,), "", (), long_text + "!"),
            ("GREATEST(?, 'a')", (late_text,), "", (), late_text),
            ("LEAST(?, 'zz')", (long_text,), "", (), long_text),
            ("envvalue", (), " AND ? <> 'none'", (long_text,), None),
            ("envvalue", (), " AND ? LIKE 'Barth%'", (long_text,), None),
            ("envvalue", (), " AND ? IN ('none', 'x') OR ? = envkey", (long_text, "acc.j.k000"), None),
            ("envvalue", (), " AND CASE ? WHEN 'none' THEN 0 ELSE 1 END = 1", (long_text,), None),
            # Under DISTINCT the engine holds the values it compares: each
            # whole, as a marker bound with the described size (none) takes
            # text of any length.
            ("DISTINCT NULLIF(?, 'none')", (long_text,), "", (), long_text),
            ("DISTINCT NULLIF(?, 'none')", ("abc",), "", (), "abc"),
            ("DISTINCT COALESCE(?, 'none')", (long_text,), "", (), long_text),
            ("DISTINCT CASE WHEN envkey = 'x' THEN 'none' ELSE ? END", (long_text,), "", (), long_text),
        ]
        one_row = " FROM %s WHERE envkey = 'acc.j.k000'" % TABLE
        stored_value = self.rows("SELECT envvalue" + one_row)[0][0]
        for value, value_parameters, condition, condition_parameters, stored in forms:
            for fast in (False, True):
                with self.subTest(value=value, condition=condition, fast_executemany=fast):
                    self.cursor.execute("CREATE TABLE #m (n INT, s STRING)")
                    cursor = self.connection.cursor()
                    try:
                        cursor.fast_executemany = fast
                        distinct, selected = ("DISTINCT ", value[9:]) if value.startswith("DISTINCT ") else ("", value)
                        cursor.executemany("INSERT INTO #m (n, s) SELECT %s?, %s%s%s"
                                           % (distinct, selected, one_row, condition),
                                           [(1,) + value_parameters + condition_parameters])
                        self.assertEqual(self.rows("SELECT n, s FROM #m"),
                                         [(1, stored_value if stored is None else stored)])
                    finally:
                        cursor.close()
                        self.cursor.execute("DROP TABLE #m")

    def test_intersect_and_except_are_refused_naming_the_operation(self):
        # Over the system environment table and over #t beside it: tables
        # the engine reads, and it evaluates neither operation.
        self.cursor.execute("CREATE TABLE #t (k VARCHAR(40))")
        try:
            for operation in ("INTERSECT", "EXCEPT"):
                for right in (TABLE, "#t"):
                    with self.assertRaises(pyodbc.Error) as raised:
                        self.cursor.execute("SELECT envkey FROM %s %s SELECT %s FROM %s"
                                            % (TABLE, operation, "envkey" if right == TABLE else "k", right))
                    state, message = raised.exception.args
                    self.assertEqual(state, "HYC00", raised.exception.args)
                    self.assertIn("does not evaluate %s" % operation, message)
                    self.assertNotIn(".cpp", message)
                    self.assertNotIn("line", message)
        finally:
            self.cursor.execute("DROP TABLE #t")

    def test_integer_sums_in_the_engine_are_exact_or_refused_never_wrapped(self):
        # #n joined with the system environment table: the engine computes
        # the select list. A BIGINT SUM or `+` past the range of either sign
        # is 22003 naming the column as the select list labels it and the
        # exact result; partial sums beyond the range that come back give the
        # exact sum.
        largest, smallest = 2 ** 63 - 1, -2 ** 63
        cases = [
            ([largest, 1], "SUM(n.b) AS total", "total", largest + 1),
            ([smallest, -1], "SUM(n.b) AS total", "total", smallest - 1),
            ([2 ** 62] * 3, "SUM(n.b) AS total", "total", 3 * 2 ** 62),
            ([2 ** 62, 2 ** 62 + 1, 2 ** 62 + 2], "SUM(DISTINCT n.b) AS kinds", "kinds", 3 * 2 ** 62 + 3),
            ([largest, 1], "SUM(n.b)", "EXPR_1", largest + 1),
            ([largest], "n.b + 1 AS next", "next", largest + 1),
            ([smallest], "n.b - 1 AS previous", "previous", smallest - 1),
            ([smallest], "n.b + n.b AS twice", "twice", 2 * smallest),
            ([largest, 1], "MAX(n.b) + 1 AS bound", "bound", largest + 1),
            ([largest, 1, -2], "SUM(n.b) AS total", None, largest - 1),
            ([smallest + 1, -1], "SUM(n.b) AS total", None, smallest),
        ]
        for values, selected, label, result in cases:
            with self.subTest(values=values, selected=selected):
                query = ("SELECT %s FROM #n n INNER JOIN %s s ON s.envkey = 'sys.env.server.version'"
                         % (selected, TABLE))
                self.cursor.execute("CREATE TABLE #n (b BIGINT)")
                try:
                    for value in values:
                        self.cursor.execute("INSERT INTO #n VALUES (%d)" % value)
                    if label is None:
                        self.assertEqual([(result,)], [tuple(row) for row in self.cursor.execute(query)])
                        continue
                    with self.assertRaises(pyodbc.Error) as raised:
                        self.cursor.execute(query).fetchall()
                    state, message = raised.exception.args
                    self.assertEqual("22003", state, message)
                    self.assertIn("(4174) Arithmetic overflow in the column %s:" % label, message)
                    self.assertIn("(%d)" % result, message)
                finally:
                    self.cursor.execute("DROP TABLE #n")

    def test_a_marker_compares_in_the_type_the_application_bound(self):
        # Markers of each bound type against INT, BIGINT and DOUBLE columns
        # of #t read by the engine (joined with the system environment
        # table), beside SQLite over the same rows: 3.5 and -2.5 fall between
        # stored values, so a value cut to the column's type shows; BIGINT's
        # are beyond INTEGER's range.
        offset = 2 ** 40
        rows = [(v, v + offset, float(v)) for v in (-3, -2, 1, 2, 3, 4)]
        bound = [
            ("DOUBLE", lambda v: v, (pyodbc.SQL_DOUBLE, 0, 0)),
            ("REAL", lambda v: v, (pyodbc.SQL_REAL, 0, 0)),
            ("DECIMAL", lambda v: decimal.Decimal(repr(v)), (pyodbc.SQL_DECIMAL, 18, 1)),
            ("text", repr, (pyodbc.SQL_VARCHAR, 20, 0)),
        ]
        # Each: the condition on u's column c as the driver runs it, and as
        # SQLite does (which has no ALL).
        predicates = [("u.c = ?", "c = ?"), ("u.c < ?", "c < ?"), ("u.c <= ?", "c <= ?"),
                      ("u.c IN (?, ?)", "c IN (?, ?)"), ("u.c > ?", "c > ?"),
                      ("? > ALL (SELECT x.c FROM #t x WHERE x.c <= u.c)", "? > c")]
        database = sqlite3.connect(":memory:")
        self.cursor.execute("CREATE TABLE #t (n INT, b BIGINT, d DOUBLE)")
        try:
            database.execute("CREATE TABLE t (n INTEGER, b BIGINT, d DOUBLE)")
            database.executemany("INSERT INTO t VALUES (?, ?, ?)", rows)
            for row in rows:
                self.cursor.execute("INSERT INTO #t VALUES (%d, %d, %r)" % row)
            for kind, make, size in bound:
                # A REAL holds a BIGINT's value only approximately.
                columns = [("n", 0), ("d", 0)] + ([] if kind == "REAL" else [("b", offset)])
                for column, shift in columns:
                    for driver, sqlite in predicates:
                        driver, sqlite = driver.replace(".c", "." + column), sqlite.replace("c", column, 1)
                        for value in (3.5, -2.5):
                            values = [value + shift] + ([1.0 + shift] if "IN" in driver else [])
                            with self.subTest(kind=kind, condition=driver, value=values[0]):
                                self.cursor.setinputsizes([size] * len(values))
                                got = self.rows("SELECT u.%s FROM #t u INNER JOIN %s s ON s.envkey = 'acc.j.k000' "
                                                "WHERE %s" % (column, TABLE, driver), *[make(v) for v in values])
                                wanted = [row for row in database.execute(
                                    "SELECT %s FROM t WHERE %s" % (column, sqlite),
                                    [v if kind != "text" else repr(v) for v in values])]
                                self.assertEqual(collections.Counter(wanted), collections.Counter(got))
        finally:
            self.cursor.execute("DROP TABLE #t")
            database.close()

    @maybe_waiting("insert_select_into_plain", TABLES_WAITING)
    def test_insert_select_into_a_plain_table_is_refused_with_its_reason(self):
        # The rows of the system environment table live in the driver: the
        # engine would write them through the server table, which takes no
        # rows from it.
        self.cursor.execute("CREATE TABLE copied (k STRING, v STRING)")
        try:
            self.assertRefused("INSERT INTO copied SELECT envkey, envvalue FROM %s WHERE envkey LIKE %s"
                               % (TABLE, JK), "Rows cannot be inserted into the server table")
            self.assertEqual(self.rows("SELECT COUNT(*) FROM copied"), [(0,)])
        finally:
            self.cursor.execute("DROP TABLE copied")


class ServerNames(unittest.TestCase):
    """What the server was asked: the temporary table under its generated
    name, never "#t"; a plain table under its own."""

    def test_the_server_gets_the_temporary_table_under_its_generated_name(self):
        environment = Environment("names", generate_rows(100, 7), ["--print-statements"])
        try:
            connection = environment.connect()
            cursor = connection.cursor()
            cursor.execute("CREATE TABLE #t (n INT)")
            cursor.execute("DROP TABLE #t")
            cursor.execute("CREATE TABLE plain_t (n INT)")
            cursor.execute("DROP TABLE plain_t")
            connection.close()
        finally:
            output = environment.stop()
        statements = [line[len("Statement: "):] for line in output.splitlines() if line.startswith("Statement: ")]
        created = [text for text in statements if text.startswith("CREATE TEMPORARY TABLE `default`.`TMP_")]
        self.assertEqual(len(created), 1, statements)
        name = created[0].split("`")[3]
        # TMP_, the connection's GUID, then "default#t" in hexadecimal.
        self.assertTrue(name.endswith("64656661756c742374"), name)
        self.assertIn("DROP TABLE IF EXISTS `default`.`%s`" % name, statements)
        self.assertFalse([text for text in statements if "#t" in text], statements)
        # A plain table under its own name, written by the engine.
        self.assertIn("CREATE TABLE `default`.`plain_t` (`n` INT)", statements)
        self.assertIn("DROP TABLE IF EXISTS `default`.`plain_t`", statements)


# Work the engine does in the driver for longer than any case waits: a self
# cross join of the system environment table, and a #temporary table joined
# to itself three times on its text values (each side read through the
# system environment table, so that the engine joins them, not the server).
ENGINE_SIDE = ("(SELECT u.k AS k, u.v AS v FROM #t u INNER JOIN %s s ON u.k = s.envkey)" % TABLE)
LONG_ENGINE_WORK = [
    ("self_cross_join", "SELECT COUNT(*) FROM %s a CROSS JOIN %s b CROSS JOIN %s c" % (TABLE, TABLE, TABLE)),
    # Text compared by range: an equality of text keys is a hash join, done
    # at once; an order comparison is joined pair by pair through the
    # collator.
    ("temporary_text_range_join", "SELECT COUNT(*) FROM %s a INNER JOIN %s b ON a.v < b.v INNER JOIN %s c "
                                  "ON c.v < b.v" % (ENGINE_SIDE, ENGINE_SIDE, ENGINE_SIDE)),
]
# Far beyond the bound: a hang shows as an assertion, not a stuck suite.
HANG_GUARD_SECONDS = 60


class Cancel(unittest.TestCase):
    """The engine's long work ends at SQLCancel (HY008) and at the query
    time-out (HYT00), and the statement handle runs the next statement."""
    environment = None

    def setUp(self):
        self.connection = self.environment.connect()
        cursor = self.connection.cursor()
        cursor.execute("CREATE TABLE #t (k VARCHAR(40), v VARCHAR(300))")
        cursor.execute("INSERT INTO #t SELECT envkey, envvalue FROM %s" % TABLE)
        cursor.close()

    def tearDown(self):
        self.connection.timeout = 0
        self.connection.cursor().execute("DROP TABLE #t")
        self.connection.close()

    def run_interrupted(self, cursor, text, interrupt):
        outcome = {}

        def run():
            try:
                cursor.execute(text)
                outcome["rows"] = cursor.fetchall()
            except pyodbc.Error as error:
                outcome["error"] = error

        running = threading.Thread(target=run, daemon=True)
        running.start()
        interrupt()
        running.join(HANG_GUARD_SECONDS)
        self.assertFalse(running.is_alive(), "the interrupted work still runs: %s" % text)
        self.assertIn("error", outcome, outcome)
        return outcome["error"].args

    def check_next_statement_runs(self, cursor):
        count = cursor.execute("SELECT COUNT(*) FROM %s WHERE envkey LIKE %s" % (TABLE, J)).fetchone()[0]
        self.assertEqual(count, JOIN_GROUP_ROWS)

    def test_sqlcancel_ends_the_engine_work_then_the_statement_runs_again(self):
        for name, text in LONG_ENGINE_WORK:
            with self.subTest(work=name):
                cursor = self.connection.cursor()
                # The work runs far longer than this: the cancel reaches it running.
                error = self.run_interrupted(cursor, text, lambda: (time.sleep(1.0), cursor.cancel()))
                self.assertEqual(error[0], "HY008", error)
                self.check_next_statement_runs(cursor)
                cursor.close()

    def test_the_query_time_out_ends_the_engine_work_then_the_statement_runs_again(self):
        # pyodbc sets SQL_ATTR_QUERY_TIMEOUT on the statement before each execution.
        self.connection.timeout = 2
        for name, text in LONG_ENGINE_WORK:
            with self.subTest(work=name):
                cursor = self.connection.cursor()
                error = self.run_interrupted(cursor, text, lambda: None)
                self.assertEqual(error[0], "HYT00", error)
                self.assertIn("(4173) The query time-out of 2 seconds expired while the driver's SQL engine",
                              error[1])
                self.check_next_statement_runs(cursor)
                cursor.close()


    def test_the_query_time_out_override_ends_the_engine_work_without_a_time_out_of_the_application(self):
        connection = self.environment.connect(";QueryTimeoutOverride=2")
        try:
            cursor = connection.cursor()
            name, text = LONG_ENGINE_WORK[0]
            error = self.run_interrupted(cursor, text, lambda: None)
            self.assertEqual(error[0], "HYT00", (name, error))
            self.assertIn("(4173) The query time-out of 2 seconds expired", error[1])
            self.check_next_statement_runs(cursor)
        finally:
            connection.close()


class LowMemoryStatements(unittest.TestCase):
    """What failed under a memory limit below the lowest: the statements the
    engine runs and the catalog functions."""
    environment = None

    def test_casts_temporary_tables_joins_and_catalog_functions_run(self):
        connection = self.environment.connect()
        cursor = connection.cursor()
        try:
            cast = cursor.execute("SELECT CAST({fn LEFT(envkey, 6)} AS VARCHAR(6)) FROM %s WHERE envkey LIKE %s"
                                  % (TABLE, J)).fetchall()
            self.assertEqual(sorted(set(row[0] for row in cast)), ["acc.j."])
            cursor.execute("CREATE TABLE #t (k VARCHAR(40), v VARCHAR(300))")
            try:
                cursor.execute("INSERT INTO #t SELECT envkey, envvalue FROM %s WHERE envkey LIKE %s" % (TABLE, J))
                joined = cursor.execute("SELECT COUNT(*) FROM #t u INNER JOIN %s s ON u.k = s.envkey" % TABLE)
                self.assertEqual(joined.fetchall()[0][0], JOIN_GROUP_ROWS)
            finally:
                cursor.execute("DROP TABLE #t")
            # The test server's own table, in the catalog results.
            self.assertIn("all_types", [row.table_name for row in cursor.tables().fetchall()])
            self.assertTrue(cursor.columns(table="all_types").fetchall())
            self.assertIn("INT", [row.type_name for row in cursor.getTypeInfo().fetchall()])
        finally:
            connection.close()


    def test_catalog_functions_answer_while_a_result_larger_than_the_memory_limit_is_open(self):
        # An application keeps a result open while it describes tables: the
        # catalog functions on the same connection answer at once, with no
        # query time-out (they would wait for ever) and with one (they would
        # fail with "Not enough memory" when it expired), and the open
        # result reads on to its end.
        for timeout in (0, 5):
            connection = self.environment.connect()
            connection.timeout = timeout
            describing = None
            try:
                held = connection.cursor()
                held.execute("SELECT envkey, envvalue FROM %s ORDER BY envvalue, envkey" % TABLE)
                first = held.fetchone()
                described = {}

                def describe():
                    try:
                        cursor = connection.cursor()
                        described["tables"] = [row.table_name for row in cursor.tables().fetchall()]
                        described["columns"] = cursor.columns(table="all_types").fetchall()
                        described["types"] = [row.type_name for row in cursor.getTypeInfo().fetchall()]
                    except pyodbc.Error as error:
                        described["error"] = error.args

                describing = threading.Thread(target=describe, daemon=True)
                describing.start()
                # Far beyond what the calls take; they must not wait at all.
                describing.join(120)
                self.assertFalse(describing.is_alive(), "the catalog functions still wait (time-out %d)" % timeout)
                self.assertNotIn("error", described, (timeout, described))
                self.assertIn("all_types", described["tables"])
                self.assertTrue(described["columns"])
                self.assertIn("INT", described["types"])
                rest = held.fetchall()
                self.assertEqual(len(rest) + 1, len(self.environment.rows) + self.server_and_driver_rows(connection))
                self.assertLessEqual((first.envvalue, first.envkey), (rest[0].envvalue, rest[0].envkey))
            finally:
                # A connection whose calls still wait cannot be closed: it is
                # left to the end of the process.
                if describing is None or not describing.is_alive():
                    connection.close()

    def server_and_driver_rows(self, connection):
        return connection.cursor().execute("SELECT COUNT(*) FROM %s WHERE envkey NOT LIKE '%s%%'"
                                           % (TABLE, PREFIX)).fetchone()[0]


def swap_files():
    return sorted(os.listdir(os.path.join(WORK, "swap")))


class NoSwapFileLeft(unittest.TestCase):
    def test_no_file_is_left_in_the_swap_directory(self):
        self.assertEqual(swap_files(), [])


def main():
    global SERVER, LIBRARY, MESSAGES, WEBHDFS, WORK, LARGE
    SERVER, LIBRARY, MESSAGES, WEBHDFS = sys.argv[1:5]
    LARGE = sys.argv[5:] == ["large"]
    WORK = tempfile.mkdtemp(prefix="ferrow-acceptance-")
    environments = []
    try:
        write_configuration(LARGE)
        suite = unittest.TestSuite()
        load = unittest.defaultTestLoader.loadTestsFromTestCase
        if LARGE:
            large = Environment("large", generate_rows(LARGE_ROWS, 200))
            environments.append(large)
            suite.addTests(load(query_table_case("LargeQueryTable", large, WAITING)))
            suite.addTests(load(type("LowMemoryOnLarge", (LowMemoryStatements,), {"environment": large})))
        else:
            plain = Environment("plain", generate_rows(SMALL_ROWS, 1))
            environments.append(plain)
            long_values = Environment("long", generate_rows(SMALL_ROWS, 2, long_values=True)
                                      + generate_long_pair_rows())
            environments.append(long_values)
            suite.addTests(load(query_table_case("QueryTable", plain, WAITING)))
            suite.addTests(load(query_table_case("LongValueQueryTable", long_values, WAITING)))
            suite.addTests(load(query_table_case("LongPairQueryTable", long_values, {}, LONG_PAIR_QUERIES)))
            unicode = Environment("unicode", generate_rows(100, 3) + generate_unicode_rows(300, 4))
            environments.append(unicode)
            suite.addTests(load(query_table_case("UnicodeQueryTable", unicode, {}, UNICODE_QUERIES)))
            suite.addTests(load(query_table_case("UnicodeTemporaryTable", unicode, {}, UNICODE_QUERIES, True)))
            suite.addTests(load(type("TablesOnPlain", (Tables,), {"environment": plain})))
            suite.addTests(load(ServerNames))
            suite.addTests(load(type("CancelOnPlain", (Cancel,), {"environment": plain})))
        suite.addTests(load(NoSwapFileLeft))
        result = unittest.TextTestRunner(verbosity=2).run(suite)
        return 0 if result.wasSuccessful() else 1
    finally:
        for environment in environments:
            environment.stop()
        shutil.rmtree(WORK)


if __name__ == "__main__":
    sys.exit(main())
