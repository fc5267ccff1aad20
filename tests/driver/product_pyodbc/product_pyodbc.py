"""product_pyodbc.py SERVER LIBRARY MESSAGES_DIR: pyodbc through unixODBC and
the product library to ferrow-hs2-server, run here as children on 127.0.0.1
at free ports, over each transport: binary without SASL, SASL PLAIN, SASL
PLAIN over TLS, HTTP and HTTPS (certificates made by the openssl command).
Each transport is tried once with UseNativeQuery=1 and once with the default
road (statements sent as written until the SQL engine translates, which the
driver logs once per connection).

Per combination: every Spark type (values, cursor.description, NULLs), a
25,001-row result, a server error's SQLSTATE and message, SQLCancel from
another thread during a fetch, and parameters: a "?" inside a literal runs,
a parameter marker is refused and never run with a silent NULL."""
import ctypes
import datetime
import decimal
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import unittest

import pyodbc

SERVER = LIBRARY = MESSAGES = WORK = None
DRIVER_NAME = "Ferrow Product"
USER, PASSWORD = "ferrow", "acceptance-secret"
HTTP_PATH = "/cliservice"
# A recursive query the test server's engine runs: 1, 2, ... n.
COUNTING = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %d) SELECT i, 'row ' || i AS t FROM n"
# The warning an untranslating driver would log once per connection.
UNTRANSLATED_NOTICE = "The SQL engine cannot translate statements yet"

# SQL_INTERVAL_YEAR_TO_MONTH and SQL_INTERVAL_DAY_TO_SECOND: pyodbc reads
# types it does not know through an output converter, as the value's bytes
# (the fields, then the sign byte, the padding zero).
INTERVAL_TYPES = (107, 110)
ALL_TYPES_ROW = (
    True, -1, -32768, 2147483647, 9223372036854775807, 1.5, 2.25, decimal.Decimal("12345678.90"),
    "Spark text", "varchar text", "abc  ", datetime.date(2024, 2, 29),
    datetime.datetime(2024, 2, 29, 12, 34, 56, 123456), b"\x00\xff\x10",
    struct.pack("<IIB3x", 1, 2, 0), struct.pack("<IIIIIB3x", 3, 4, 5, 6, 789000000, 0),
    "[1,2,3]", '{"a":1}', '{"a":1,"b":"x"}', "2024-02-29 12:34:56.123456", None)
# name, Python type, internal size, precision, scale, nullable (pyodbc names
# str for the types read through an output converter).
ALL_TYPES_DESCRIPTION = [
    ("c_boolean", bool, 1, 1, 0, True), ("c_tinyint", int, 3, 3, 0, True), ("c_smallint", int, 5, 5, 0, True),
    ("c_int", int, 10, 10, 0, True), ("c_bigint", int, 19, 19, 0, True), ("c_float", float, 7, 7, 0, True),
    ("c_double", float, 15, 15, 0, True), ("c_decimal", decimal.Decimal, 10, 10, 2, True),
    ("c_string", str, 255, 255, 0, True), ("c_varchar", str, 20, 20, 0, True), ("c_char", str, 5, 5, 0, True),
    ("c_date", datetime.date, 10, 10, 0, True), ("c_timestamp", datetime.datetime, 26, 26, 6, True),
    ("c_binary", bytearray, 32767, 32767, 0, True), ("c_interval_ym", str, 12, 12, 9, True),
    ("c_interval_dt", str, 28, 28, 9, True), ("c_array", str, 255, 255, 0, True),
    ("c_map", str, 255, 255, 0, True), ("c_struct", str, 255, 255, 0, True),
    ("c_timestamp_ltz", str, 255, 255, 0, True), ("c_void", str, 255, 255, 0, True)]


def run(*command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def make_certificates(directory):
    """A test CA and a server certificate it issues for 127.0.0.1."""
    at = lambda name: os.path.join(directory, name)
    run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Ferrow Acceptance CA",
        "-keyout", at("ca.key"), "-out", at("ca.pem"))
    run("openssl", "req", "-new", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1",
        "-keyout", at("server.key"), "-out", at("server.csr"))
    with open(at("server.ext"), "w") as extensions:
        extensions.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n")
    run("openssl", "x509", "-req", "-days", "2", "-in", at("server.csr"), "-CA", at("ca.pem"), "-CAkey", at("ca.key"),
        "-CAcreateserial", "-extfile", at("server.ext"), "-out", at("server.pem"))


class Server:
    """ferrow-hs2-server as a child, on the free port it prints."""

    def __init__(self, arguments):
        self.errors = tempfile.TemporaryFile(dir=WORK)
        self.process = subprocess.Popen([SERVER, "--port", "0"] + arguments, stdout=subprocess.PIPE,
                                        stderr=self.errors, text=True)
        line = self.process.stdout.readline()
        if not line.strip():
            self.process.wait()
            self.errors.seek(0)
            raise RuntimeError("the server printed no port: %s" % self.errors.read().decode())
        self.port = int(line)

    def stop(self):
        self.process.terminate()
        self.process.wait()
        self.process.stdout.close()
        self.errors.close()


def transports():
    """name, server arguments, connection keys."""
    tls = ["--tls-cert", os.path.join(WORK, "server.pem"), "--tls-key", os.path.join(WORK, "server.key")]
    trusted = ";SSL=1;TrustedCerts=" + os.path.join(WORK, "ca.pem")
    plain = ["--sasl", "PLAIN", "--sasl-user", USER, "--sasl-password", PASSWORD]
    basic = ["--http-user", USER, "--http-password", PASSWORD]
    login = ";UID=%s;PWD=%s" % (USER, PASSWORD)
    http = "AuthMech=3;ThriftTransport=2;HTTPPath=" + HTTP_PATH + login
    return [
        ("Binary", ["--no-sasl"], "AuthMech=0;ThriftTransport=0"),
        ("SaslPlain", plain, "AuthMech=3;ThriftTransport=1" + login),
        ("SaslPlainTls", plain + tls, "AuthMech=3;ThriftTransport=1" + login + trusted),
        ("Http", ["--http", HTTP_PATH] + basic, http),
        ("Https", ["--https", HTTP_PATH] + tls + basic, http + trusted),
    ]


class Acceptance:
    """The checks of one transport and road; subclassed per combination."""
    keys = native = None
    server = cancel_server = None  # the second one delays every FetchResults

    def connect(self, server=None):
        road = ";UseNativeQuery=1" if self.native else ""
        connection = pyodbc.connect("DRIVER={%s};Host=127.0.0.1;Port=%d;%s%s"
                                    % (DRIVER_NAME, (server or self.server).port, self.keys, road), autocommit=True)
        for sql_type in INTERVAL_TYPES:
            connection.add_output_converter(sql_type, bytes)
        return connection

    def setUp(self):
        self.connection = self.connect()
        self.cursor = self.connection.cursor()

    def tearDown(self):
        self.connection.close()

    def assertServerError(self, error, sql_state, message, component="[Tavro][FerrowODBC]"):
        self.assertEqual(error.args[0], sql_state, error.args)
        self.assertIn(component, error.args[1])
        self.assertIn(message, error.args[1])

    def test_every_spark_type_with_its_description_and_nulls(self):
        self.cursor.execute("SELECT * FROM all_types ORDER BY c_int IS NULL")
        self.assertEqual([(c[0], c[1], c[3], c[4], c[5], c[6]) for c in self.cursor.description],
                         ALL_TYPES_DESCRIPTION)
        rows = [tuple(row) for row in self.cursor.fetchall()]
        self.assertEqual(rows, [ALL_TYPES_ROW, (None,) * len(ALL_TYPES_ROW)])

    def test_a_result_of_25001_rows_arrives_whole_and_in_order(self):
        rows = self.cursor.execute(COUNTING % 25001).fetchall()
        self.assertEqual(len(rows), 25001)
        self.assertEqual([row[0] for row in rows], list(range(1, 25002)))
        self.assertEqual((rows[0][1], rows[-1][1]), ("row 1", "row 25001"))

    def test_a_server_error_carries_its_sqlstate_and_message(self):
        with self.assertRaises(pyodbc.Error) as raised:
            self.cursor.execute("SELECT * FROM no_such_table")
        # The SQL engine finds no such table either, and leaves it to the
        # server, which may know it: the server's own refusal reaches the
        # application on both roads.
        self.assertServerError(raised.exception, "42P01",
                               "[TABLE_OR_VIEW_NOT_FOUND] The table or view `no_such_table` cannot be found")
        # The statement stays usable.
        self.assertEqual(self.cursor.execute("SELECT 7").fetchall()[0][0], 7)

    def test_sqlcancel_from_another_thread_ends_a_running_fetch(self):
        connection = self.connect(self.cancel_server)
        try:
            cursor = connection.cursor()
            cursor.execute(COUNTING % 1000000)
            progress, outcome = [0], {}

            def fetch():
                try:
                    while cursor.fetchone() is not None:
                        progress[0] += 1
                    outcome["rows"] = progress[0]
                except pyodbc.Error as error:
                    outcome["error"] = error

            fetcher = threading.Thread(target=fetch)
            fetcher.start()
            # The cancel must reach a running SQLFetch (outside one, unixODBC
            # takes it as a close): the fetcher is blocked once its row count
            # stops moving, waiting for the delayed page.
            seen = -1
            while fetcher.is_alive() and progress[0] != seen:
                seen = progress[0]
                fetcher.join(1.0)
            cursor.cancel()
            fetcher.join()
            self.assertIn("error", outcome, "the fetch read all %s rows" % outcome.get("rows"))
            self.assertServerError(outcome["error"], "HY008", "cancelled")
            self.assertLess(progress[0], 1000000)
            # The cancelled statement runs the next query.
            self.assertEqual(cursor.execute("SELECT 'after'").fetchall()[0][0], "after")
        finally:
            connection.close()

    def test_a_question_mark_inside_a_literal_is_text(self):
        rows = self.cursor.execute("SELECT 'is it?' AS q, c_int FROM all_types WHERE c_string = 'Spark text' "
                                   "OR c_string = '?'").fetchall()
        self.assertEqual([tuple(row) for row in rows], [("is it?", 2147483647)])

    def test_a_parameter_marker_is_refused_never_run_as_null(self):
        # Bound (SQLPrepare, SQLBindParameter, SQLExecute) and unbound
        # (SQLExecDirect): neither may answer a row with NULL for the marker.
        # The default road writes a bound value into the text and counts an
        # unbound marker as the driver manager does; a marker the SQL engine
        # cannot read reaches the server, which refuses it.
        refused = [("SELECT c_int FROM all_types WHERE c_int IS ?", None)]
        if self.native:
            refused += [("SELECT ? AS p", 5), ("SELECT ? AS p",)]
        else:
            self.assertEqual(self.cursor.execute("SELECT ? AS p", 5).fetchall()[0][0], 5)
            with self.assertRaises(pyodbc.Error) as raised:
                self.cursor.execute("SELECT ? AS p").fetchall()
            self.assertEqual(raised.exception.args[0], "07002", raised.exception.args)
        for arguments in refused:
            with self.subTest(arguments=arguments):
                with self.assertRaises(pyodbc.Error) as raised:
                    self.cursor.execute(*arguments).fetchall()
                if self.native:
                    self.assertServerError(raised.exception, "42601", "Syntax error at or near '?'")
                else:
                    # Refused by the engine and then by the server as
                    # written: the engine's reason is the record shown.
                    self.assertServerError(raised.exception, "42000", "IS ?<<< ??? >>>", "[Tavro][SQLEngine]")
        self.assertEqual(self.cursor.execute("SELECT 1").fetchall()[0][0], 1)

    def test_no_road_warns_that_statements_go_untranslated(self):
        logs = os.path.join(WORK, "logs")
        before = set(os.listdir(logs))
        connection = self.connect()
        cursor = connection.cursor()
        for _ in range(3):
            cursor.execute("SELECT 1").fetchall()
        connection.close()
        opened = [name for name in set(os.listdir(logs)) - before if "connection" in name]
        self.assertEqual(len(opened), 1, opened)
        with open(os.path.join(logs, opened[0]), errors="replace") as log:
            notices = sum(UNTRANSLATED_NOTICE in line for line in log)
        self.assertEqual(notices, 0)


def write_configuration():
    os.mkdir(os.path.join(WORK, "logs"))
    with open(os.path.join(WORK, "odbcinst.ini"), "w") as odbcinst:
        odbcinst.write("[%s]\nDriver=%s\n" % (DRIVER_NAME, LIBRARY))
    with open(os.path.join(WORK, "odbc.ini"), "w"):
        pass
    # Warnings, where the untranslated road's notice goes.
    with open(os.path.join(WORK, "tavro.ferrowodbc.ini"), "w") as driver:
        driver.write("[Driver]\nERRORMESSAGESPATH=%s\nLogLevel=3\nLogPath=%s/\n"
                     % (MESSAGES, os.path.join(WORK, "logs")))
    os.environ.update(ODBCSYSINI=WORK, ODBCINI=os.path.join(WORK, "odbc.ini"),
                      TAVROFERROWINI=os.path.join(WORK, "tavro.ferrowodbc.ini"), LC_ALL="C.UTF-8")


class CtypesStatement:
    """One statement on a connection of its own, through unixODBC by ctypes,
    for the calls pyodbc does not show; each function named is declared to
    return a SQLRETURN."""
    SQL_HANDLE_ENV, SQL_HANDLE_DBC, SQL_HANDLE_STMT = 1, 2, 3

    def __init__(self, connection_text, functions):
        self.lib = ctypes.CDLL("libodbc.so.2")
        for name in ("SQLAllocHandle", "SQLSetEnvAttr", "SQLDriverConnect", "SQLGetDiagRec", "SQLFreeStmt",
                     "SQLFreeHandle", "SQLDisconnect") + tuple(functions):
            getattr(self.lib, name).restype = ctypes.c_short
        self.environment, self.connection, self.statement = ctypes.c_void_p(), ctypes.c_void_p(), ctypes.c_void_p()
        env, dbc = self.SQL_HANDLE_ENV, self.SQL_HANDLE_DBC
        self.check(self.lib.SQLAllocHandle(env, None, ctypes.byref(self.environment)), env, self.environment)
        self.check(self.lib.SQLSetEnvAttr(self.environment, 200, ctypes.c_void_p(3), 0), env, self.environment)
        self.check(self.lib.SQLAllocHandle(dbc, self.environment, ctypes.byref(self.connection)), env,
                   self.environment)
        text = connection_text.encode()
        self.check(self.lib.SQLDriverConnect(self.connection, None, text, len(text), None, 0, None, 0), dbc,
                   self.connection)
        self.check(self.lib.SQLAllocHandle(self.SQL_HANDLE_STMT, self.connection, ctypes.byref(self.statement)),
                   dbc, self.connection)

    def close(self):
        self.lib.SQLFreeHandle(self.SQL_HANDLE_STMT, self.statement)
        self.lib.SQLDisconnect(self.connection)
        self.lib.SQLFreeHandle(self.SQL_HANDLE_DBC, self.connection)
        self.lib.SQLFreeHandle(self.SQL_HANDLE_ENV, self.environment)

    def error(self, handle_type, handle):
        state, message = ctypes.create_string_buffer(6), ctypes.create_string_buffer(2048)
        native, length = ctypes.c_int(), ctypes.c_short()
        self.lib.SQLGetDiagRec(handle_type, handle, 1, state, ctypes.byref(native), message, len(message),
                               ctypes.byref(length))
        return "%s (%d) %s" % (state.value.decode(), native.value, message.value.decode(errors="replace"))

    def check(self, returned, handle_type=SQL_HANDLE_STMT, handle=None):
        if returned not in (0, 1):
            raise AssertionError("returned %d: %s" % (
                returned, self.error(handle_type, handle if handle is not None else self.statement)))


def connection_text(port):
    """The connection string of a server without SASL at the port."""
    return "DRIVER={%s};Host=127.0.0.1;Port=%d;AuthMech=0;ThriftTransport=0" % (DRIVER_NAME, port)


def run_case_against_server(case, prefix, with_hdfs_directory=False):
    """Runs one test case against a server without SASL, in scratch ODBC
    files of its own; the arguments are the server, the library and the
    message directory. With with_hdfs_directory the server's LOAD DATA reads
    the directory "hdfs" of the scratch directory. Answers the exit status."""
    global SERVER, LIBRARY, MESSAGES, WORK
    SERVER, LIBRARY, MESSAGES = sys.argv[1:4]
    WORK = tempfile.mkdtemp(prefix=prefix)
    server = None
    try:
        write_configuration()
        arguments = ["--no-sasl"]
        if with_hdfs_directory:
            os.mkdir(os.path.join(WORK, "hdfs"))
            arguments += ["--hdfs-directory", os.path.join(WORK, "hdfs")]
        server = Server(arguments)
        case.server = server
        suite = unittest.defaultTestLoader.loadTestsFromTestCase(case)
        result = unittest.TextTestRunner(verbosity=2).run(suite)
        return 0 if result.wasSuccessful() else 1
    finally:
        if server is not None:
            server.stop()
        shutil.rmtree(WORK)


def main():
    global SERVER, LIBRARY, MESSAGES, WORK
    SERVER, LIBRARY, MESSAGES = sys.argv[1:4]
    WORK = tempfile.mkdtemp(prefix="ferrow-pyodbc-")
    servers = []
    try:
        make_certificates(WORK)
        write_configuration()
        suite = unittest.TestSuite()
        for name, arguments, keys in transports():
            server = Server(arguments)
            servers.append(server)
            cancel_server = Server(arguments + ["--fault", "call=FetchResults,occurrence=0,kind=delay,delay=4000"])
            servers.append(cancel_server)
            for native, road in ((True, "NativeQuery"), (False, "DefaultRoad")):
                case = type(name + road, (Acceptance, unittest.TestCase),
                            dict(keys=keys, native=native, server=server, cancel_server=cancel_server))
                suite.addTests(unittest.defaultTestLoader.loadTestsFromTestCase(case))
        result = unittest.TextTestRunner(verbosity=2).run(suite)
        return 0 if result.wasSuccessful() else 1
    finally:
        for server in servers:
            server.stop()
        shutil.rmtree(WORK)


if __name__ == "__main__":
    sys.exit(main())
