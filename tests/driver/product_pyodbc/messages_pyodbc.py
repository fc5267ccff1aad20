"""messages_pyodbc.py SERVER LIBRARY MESSAGES_DIR: each message names its
cause in the user's words, read whole as pyodbc shows it (the first
diagnostic record): a server's refusal by its error class, SQLSTATE and code,
or by the call that failed; a fetch whose retries run out; a value out of
range by its column and row; a date or a timestamp past 9999 by its value
and column, failing its cell alone; an illegal encoding setting by its key
and value, on standard error and in the log; a server's exception reply as
an answer naming the call, under one number whatever the call, not a lost
connection; an interval
keyword TIMESTAMPADD does not take by the ones it takes; a statement
the SQL engine cannot parse under one engine tag; an HTTP sign-in refused
without a message, naming UID and PWD. A table of provoked refusals, each
read whole (SQLSTATE, native code, text naming the key that changes it),
once however often the driver tried, the failure's cause first; the information types and column
attributes no one defines, the same through the ANSI and the wide calls.
Through unixODBC and the product library against ferrow-hs2-server
children on 127.0.0.1 at free ports."""
import ctypes
import datetime
import os
import re
import socket
import subprocess
import sys
import unittest

import pyodbc

import product_pyodbc as base

PREFIX = "[Tavro][FerrowODBC] "
USER, PASSWORD = "ferrow", "messages-secret"
HTTP_PATH = "/cliservice"
# statement, fault on ExecuteStatement, the message pyodbc shows.
REFUSALS = [
    ("with the class and state Spark gives",
     "kind=error,sqlState=22012,message=[DIVIDE_BY_ZERO] Division by zero.",
     "(10105) The server reported error class DIVIDE_BY_ZERO, SQLSTATE 22012: [DIVIDE_BY_ZERO] Division by zero."),
    ("with a state and a code",
     "kind=error,sqlState=08S01,errorCode=7,message=executor lost",
     "(10105) The server reported SQLSTATE 08S01, error code 7: executor lost"),
    # The general HY000 names nothing: the call does.
    ("with neither",
     "kind=error,sqlState=HY000,message=executor lost",
     "(10105) The server reported a failure of ExecuteStatement: executor lost"),
]
# The pages of the driver's own set -v, which the connect reads at protocol
# V10 before any statement of the application.
SET_DASH_V_PAGES = 2
RETRIES_RUN_OUT = ("(10105) The server reported a failure of FetchResults: Unable to continue fetch after "
                   "reconnect. Retry limit exceeded.")


# name, server arguments (None: nothing listens at the port, the ZooKeeper
# ensemble's), connection keys after Host and Port, statement (None: the connect fails), SQLSTATE, native code,
# the first record's text as a pattern (re.escape'd but for a number).
SASL = ["--sasl", "PLAIN", "--sasl-user", USER, "--sasl-password", PASSWORD]
BASIC = ["--http", HTTP_PATH, "--http-user", USER, "--http-password", PASSWORD]
NUMBER = "<number>"
TRANSACTIONS_REFUSED = ("[Tavro][ODBC] (1477) Transactions are not supported by the data source: set "
                        "IgnoreTransactions=1 to accept autocommit off and the transaction calls, which then do "
                        "nothing.")
PROVOKED = [
    ("a wrong password over the binary SASL sign-in", SASL,
     "AuthMech=3;ThriftTransport=1;UID=%s;PWD=wrong" % USER, None, "28000", 20015,
     "[Tavro][ThriftExtension] (20015) Authentication failed: the server refused the credentials; check the user "
     "name and password (UID and PWD)."),
    ("a refused OAuth token over HTTP", BASIC,
     "AuthMech=11;Auth_Flow=0;Auth_AccessToken=bad;ThriftTransport=2;HTTPPath=" + HTTP_PATH, None, "28000", 20100,
     "[Tavro][ThriftExtension] (20100) Authentication failed: The server refused the sign-in with HTTP status 401 "
     "(Unauthorized): check the OAuth access token (Auth_AccessToken) or the OAuth flow that obtains it "
     "(Auth_Flow)."),
    ("an encrypted password that is no hex text", ["--no-sasl"],
     "AuthMech=3;ThriftTransport=1;UID=%s;EncryptedPWD=zz" % USER, None, "HY000", 11020,
     "[Tavro][DriverSupport] (11020) The encrypted setting EncryptedPWD is not hex-encoded text: it must have an "
     "even number of the digits 0-9 and a-f."),
    # No member of the ensemble answers; the login time-out (3 s) ends the
    # wait.
    ("a ZooKeeper ensemble that does not answer", None,
     "AuthMech=0;ThriftTransport=0;ServiceDiscoveryMode=1;ZKNamespace=hiveserver2", None, "HYT00", 10307,
     "[Tavro][FerrowODBC] (10307) The connection to the ZooKeeper ensemble 127.0.0.1:<port> (Host) failed: no "
     "member of it opened a session within <number> ms, what the login time-out (SQL_ATTR_LOGIN_TIMEOUT) left of "
     "the connect."),
    # The default road tries the generated text, then the text as written:
    # the server refuses both the same way, and one record says so.
    ("a server refusal with a SQLSTATE and a code",
     ["--no-sasl", "--fault", "call=ExecuteStatement,occurrence=0,kind=error,sqlState=42000,errorCode=7,message=nope9"],
     "AuthMech=0;ThriftTransport=0", "SELECT 1", "42000", 10500,
     "[Tavro][FerrowODBC] (10500) The server's SQL compiler rejected the statement, reporting SQLSTATE 42000 and "
     "error code 7: nope9"),
    # The server's exception reply is an answer: the connection holds.
    ("a server exception answering the statement",
     ["--no-sasl", "--fault", "call=ExecuteStatement,occurrence=0,kind=exception,message=executor lost"],
     "AuthMech=0;ThriftTransport=0", "SELECT 1", "HY000", 10930,
     "[Tavro][FerrowODBC] (10930) The server answered ExecuteStatement with an exception: executor lost"),
    ("an interval keyword TIMESTAMPADD does not take", ["--no-sasl"], "AuthMech=0;ThriftTransport=0",
     "SELECT {fn TIMESTAMPADD(SQL_TSI_FORTNIGHT, 1, {d '2020-01-01'})}", "42000", 4180,
     "[Tavro][SQLEngine] (4180) Unknown interval keyword SQL_TSI_FORTNIGHT: TIMESTAMPADD and TIMESTAMPDIFF take "
     "SQL_TSI_DAY, SQL_TSI_HOUR, SQL_TSI_FRAC_SECOND, SQL_TSI_MINUTE, SQL_TSI_MONTH, SQL_TSI_QUARTER, "
     "SQL_TSI_SECOND, SQL_TSI_WEEK, SQL_TSI_YEAR."),
    # The engine stops at array, which the server has; the server fails on
    # named_struct.
    ("a function the server does not have beside ones the engine does not know", ["--no-sasl"],
     "AuthMech=0;ThriftTransport=0", "SELECT array(1, 2) AS a, map('k', 1) AS m, named_struct('x', 1) AS s",
     "42000", 10500,
     "[Tavro][FerrowODBC] (10500) The server's SQL compiler rejected the statement, reporting SQLSTATE 42000: "
     "Error running query: org.apache.spark.sql.AnalysisException: no such function: named_struct"),
]
# The records a refusal leaves after the first (the engine's own refusal
# follows the server's where both refused).
FOLLOWING = {"a function the server does not have beside ones the engine does not know":
             [("42000", 4060, "[Tavro][SQLEngine] (4060) Unknown scalar function array.")]}


def pattern(text):
    return re.escape(text).replace(re.escape(NUMBER), r"\d+").replace(re.escape("<port>"), r"\d+")


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Records(base.CtypesStatement):
    """A connection of its own through unixODBC by ctypes, whose calls'
    records are read whole, all of them."""

    def __init__(self, connection_text):
        super().__init__(connection_text, ("SQLExecDirect", "SQLGetInfo", "SQLGetInfoW", "SQLColAttribute",
                                           "SQLColAttributeW"))

    def all(self, handle_type, handle):
        records = []
        state, message = ctypes.create_string_buffer(6), ctypes.create_string_buffer(2048)
        native, length = ctypes.c_int(), ctypes.c_short()
        while self.lib.SQLGetDiagRec(handle_type, handle, len(records) + 1, state, ctypes.byref(native), message,
                                     len(message), ctypes.byref(length)) in (0, 1):
            records.append((state.value.decode(), native.value, message.value.decode()))
        return records


def connect_records(connection_text):
    """The records of a failed SQLDriverConnect through ctypes."""
    lib = ctypes.CDLL("libodbc.so.2")
    for name in ("SQLAllocHandle", "SQLSetEnvAttr", "SQLDriverConnect", "SQLGetDiagRec", "SQLFreeHandle"):
        getattr(lib, name).restype = ctypes.c_short
    environment, connection = ctypes.c_void_p(), ctypes.c_void_p()
    lib.SQLAllocHandle(1, None, ctypes.byref(environment))
    lib.SQLSetEnvAttr(environment, 200, ctypes.c_void_p(3), 0)
    lib.SQLAllocHandle(2, environment, ctypes.byref(connection))
    # SQL_ATTR_LOGIN_TIMEOUT, as pyodbc's timeout sets it.
    lib.SQLSetConnectAttr(connection, 103, ctypes.c_void_p(3), 0)
    text = connection_text.encode()
    returned = lib.SQLDriverConnect(connection, None, text, len(text), None, 0, None, 0)
    records = []
    state, message = ctypes.create_string_buffer(6), ctypes.create_string_buffer(2048)
    native, length = ctypes.c_int(), ctypes.c_short()
    while lib.SQLGetDiagRec(2, connection, len(records) + 1, state, ctypes.byref(native), message, len(message),
                            ctypes.byref(length)) in (0, 1):
        records.append((state.value.decode(), native.value, message.value.decode()))
    if returned in (0, 1):
        lib.SQLDisconnect(connection)
    lib.SQLFreeHandle(2, connection)
    lib.SQLFreeHandle(1, environment)
    return returned, records


def pyodbc_record(error):
    """SQLSTATE, native code and text of pyodbc's error (its first record)."""
    match = re.fullmatch(r"\[(\w{5})\] (.*) \((-?\d+)\) \(SQL\w+(?:\(\w+\))?\)", error.args[1], re.S)
    if match is None:
        raise AssertionError("not an ODBC error as pyodbc writes it: %r" % (error.args,))
    return match.group(1), int(match.group(3)), match.group(2)


def shown(error):
    """The message of pyodbc's error without what pyodbc adds: the SQLSTATE
    before it, the native code and the call after it."""
    match = re.fullmatch(r"\[\w{5}\] (.*) \(-?\d+\) \(SQL\w+\)", error.args[1], re.S)
    return match.group(1) if match else error.args[1]


class Messages(unittest.TestCase):
    servers = []

    @classmethod
    def serve(cls, arguments):
        server = base.Server(arguments)
        cls.servers.append(server)
        return server

    @classmethod
    def tearDownClass(cls):
        for server in cls.servers:
            server.stop()

    def refusal(self, connection_text, statement, error=pyodbc.Error):
        with self.assertRaises(error) as raised:
            connection = pyodbc.connect(connection_text, autocommit=True)
            try:
                connection.execute(statement).fetchall()
            finally:
                connection.close()
        return raised.exception.args[0], shown(raised.exception)

    def test_a_server_refusal_names_its_class_and_state_or_the_call(self):
        for name, fault, expected in REFUSALS:
            with self.subTest(name):
                server = self.serve(["--no-sasl", "--fault", "call=ExecuteStatement,occurrence=0," + fault])
                _, message = self.refusal(base.connection_text(server.port) + ";UseNativeQuery=1", "SELECT 1")
                self.assertEqual(PREFIX + expected, message)
                self.assertNotIn("error 0", message)

    def test_a_fetch_whose_retries_run_out_names_the_call(self):
        # The first page arrives; every page after it is lost on the way:
        # the fetch reconnects and asks again until its retries run out.
        # At protocol V10 the connect's own set -v fetches two pages first.
        first_page = 1 + SET_DASH_V_PAGES
        faults = []
        for occurrence in range(first_page + 1, first_page + 19):
            faults += ["--fault", "call=FetchResults,occurrence=%d,kind=drop" % occurrence]
        server = self.serve(["--no-sasl", "--no-direct-results"] + faults)
        _, message = self.refusal(base.connection_text(server.port) + ";UseNativeQuery=1", base.COUNTING % 25001)
        self.assertEqual(PREFIX + RETRIES_RUN_OUT, message)

    def test_a_server_exception_names_the_call_it_answered(self):
        # One number whatever the call. The connect's own set -v executes,
        # is described and fetches its pages first: the rules start after
        # those calls and cover every retry.
        def statement(connection):
            connection.execute(base.COUNTING % 3000).fetchall()

        def tables(connection):
            connection.cursor().tables(schema="default").fetchall()

        for call, first, meet in (("ExecuteStatement", 2, statement), ("GetResultSetMetadata", 2, statement),
                                  ("FetchResults", 1 + SET_DASH_V_PAGES, statement), ("GetTables", 1, tables)):
            with self.subTest(call):
                faults = []
                for occurrence in range(first, first + 40):
                    faults += ["--fault", "call=%s,occurrence=%d,kind=exception,message=executor lost"
                               % (call, occurrence)]
                server = self.serve(["--no-sasl"] + faults)
                connection = pyodbc.connect(base.connection_text(server.port) + ";EnableDirectResults=0",
                                            autocommit=True)
                try:
                    with self.assertRaises(pyodbc.Error) as raised:
                        meet(connection)
                finally:
                    connection.close()
                self.assertEqual(("HY000", 10930, PREFIX + "(10930) The server answered %s with an exception: "
                                  "executor lost" % call), pyodbc_record(raised.exception))

    def test_a_value_out_of_range_names_the_column_and_row_it_has(self):
        # A parameter bound as TINYINT: its number and its parameter set.
        # (A value the engine converts outside any column names neither:
        # the engine's own road in drune_odbc_functions_roads_tests.)
        server = self.serve(["--no-sasl"])
        connection = pyodbc.connect(base.connection_text(server.port), autocommit=True)
        try:
            cursor = connection.cursor()
            cursor.setinputsizes([(pyodbc.SQL_TINYINT, 0, 0)])
            with self.assertRaises(pyodbc.Error) as raised:
                cursor.execute("SELECT ?", 300).fetchall()
        finally:
            connection.close()
        self.assertEqual("22003", raised.exception.args[0])
        self.assertEqual("[Tavro][Support] (3005) Numeric value out of range (column 1, row 1).",
                         shown(raised.exception))

    def test_a_date_past_9999_names_its_value_and_column(self):
        # The driver's dates end at 9999-12-31; Spark's next day is read as
        # a DATE past it in its column, whether it came in an Arrow batch
        # (the extension protocol's) or as text, on both roads; its text
        # still reads.
        spark = self.serve(["--no-sasl"])
        extensions = self.serve(["--no-sasl", "--profile", "spark-extensions"])
        # An Arrow batch carries the day; rows carry Spark's text, which
        # writes a year past 9999 with its sign.
        def expected(shown):
            return ("[Tavro][FerrowODBC] (10931) Column 2 holds the DATE " + shown + ", outside the years -9999 "
                    "to 9999 that the driver reads: cast it to STRING to read it as text.")
        statement = "SELECT 1 AS n, DATE '9999-12-31' + INTERVAL '1' DAY AS d"
        for name, server, keys, shown in (("arrow", extensions, "", "10000-01-01"),
                                          ("rows", extensions, ";EnableArrow=0", "+10000-01-01"),
                                          ("rows at V10", spark, "", "+10000-01-01")):
            for road in ("UseNativeQuery=1", "UseNativeQuery=0"):
                with self.subTest(name, road=road):
                    text = base.connection_text(server.port) + ";" + road + keys
                    self.assertEqual(("22008", expected(shown)), self.refusal(text, statement))
                    connection = pyodbc.connect(text, autocommit=True)
                    try:
                        rows = connection.execute("SELECT CAST(DATE '9999-12-31' + INTERVAL '1' DAY AS STRING) AS d, "
                                                  "DATE '9999-12-31' AS e").fetchall()
                    finally:
                        connection.close()
                    self.assertEqual([("+10000-01-01", datetime.date(9999, 12, 31))], [tuple(row) for row in rows])

    def test_a_timestamp_past_9999_names_its_value_and_column_and_fails_only_its_cell(self):
        # As a DATE does: the cell past 9999 fails when it is read, naming
        # its column and value, whether it came in an Arrow batch or as
        # text; the rows before and after it in the same batch still read.
        spark = self.serve(["--no-sasl"])
        extensions = self.serve(["--no-sasl", "--profile", "spark-extensions"])
        micros = self.serve(["--no-sasl", "--profile", "spark-extensions", "--arrow-timestamp-as-micros"])
        def expected(value):
            return ("[Tavro][FerrowODBC] (10932) Column 2 holds the TIMESTAMP " + value + ", outside the years "
                    "-9999 to 9999 that the driver reads: cast it to STRING to read it as text.")
        past = "TIMESTAMP '9999-12-31 23:59:59' + INTERVAL 1 HOUR"
        statement = "SELECT 1 AS n, " + past + " AS t"
        rows = ("SELECT n, CASE WHEN n = 2 THEN " + past + " ELSE TIMESTAMP '2024-03-01 10:00:00' END AS t "
                "FROM (SELECT 1 AS n UNION ALL SELECT 2 AS n UNION ALL SELECT 3 AS n) ns ORDER BY n")
        # Arrow batches carry Spark's text by default, or the microseconds,
        # whose year the driver writes unsigned.
        for name, server, keys, written in (
                ("arrow microseconds", micros, ";ArrowTimestampAsString=0", "10000-01-01 00:59:59"),
                ("arrow text", extensions, "", "+10000-01-01 00:59:59"),
                ("rows", extensions, ";EnableArrow=0", "+10000-01-01 00:59:59"),
                ("rows at V10", spark, "", "+10000-01-01 00:59:59")):
            for road in ("UseNativeQuery=1", "UseNativeQuery=0"):
                with self.subTest(name, road=road):
                    text = base.connection_text(server.port) + ";" + road + keys
                    self.assertEqual(("22008", expected(written)), self.refusal(text, statement))
                    connection = pyodbc.connect(text, autocommit=True)
                    try:
                        cursor = connection.execute(rows)
                        self.assertEqual((1, datetime.datetime(2024, 3, 1, 10)), tuple(cursor.fetchone()))
                        with self.assertRaises(pyodbc.Error) as raised:
                            cursor.fetchone()
                        self.assertEqual(("22008", expected(written)), (raised.exception.args[0],
                                                                      shown(raised.exception)))
                        self.assertEqual((3, datetime.datetime(2024, 3, 1, 10)), tuple(cursor.fetchone()))
                        self.assertIsNone(cursor.fetchone())
                        read = connection.execute("SELECT CAST(" + past + " AS STRING) AS t").fetchall()
                    finally:
                        connection.close()
                    self.assertEqual([("+10000-01-01 00:59:59",)], [tuple(row) for row in read])

    def test_an_illegal_encoding_setting_is_named_with_its_value_on_stderr_and_in_the_log(self):
        # unixODBC shows only that the environment could not be made; the
        # driver names the key and its value on standard error, once for
        # two attempts, and in its log. The configuration file is read when
        # the library loads: a child process of its own loads it.
        directory = os.path.join(base.WORK, "bad-encoding")
        os.mkdir(os.path.join(directory))
        os.mkdir(os.path.join(directory, "logs"))
        settings = os.path.join(directory, "tavro.ferrowodbc.ini")
        with open(settings, "w") as driver:
            driver.write("[Driver]\nERRORMESSAGESPATH=%s\nLogLevel=3\nLogPath=%s/\nDriverManagerEncoding=UTF16\n"
                         % (base.MESSAGES, os.path.join(directory, "logs")))
        child = ("import pyodbc\n"
                 "for attempt in range(2):\n"
                 "    try:\n"
                 "        pyodbc.connect(%r, autocommit=True)\n"
                 "    except pyodbc.Error as error:\n"
                 "        print(error.args[0], error.args[1])\n" % base.connection_text(1))
        environment = dict(os.environ, TAVROFERROWINI=settings)
        finished = subprocess.run([sys.executable, "-c", child], env=environment, capture_output=True, text=True,
                                  timeout=60)
        told = ("DriverManagerEncoding setting is not a legal encoding. The driver's configuration file gives "
                "DriverManagerEncoding=UTF16; it takes UTF-8, UTF-16 or UTF-32.")
        self.assertEqual(told + "\n", finished.stderr)
        self.assertEqual(["IM004"] * 2, [line.split()[0] for line in finished.stdout.splitlines()], finished.stdout)
        logged = ""
        for name in os.listdir(os.path.join(directory, "logs")):
            with open(os.path.join(directory, "logs", name), errors="replace") as log:
                logged += log.read()
        self.assertIn(told, logged)

    def test_a_parse_error_carries_one_engine_tag(self):
        # With a marker the statement is the engine's alone (the server takes
        # none), so its parse error is the first record pyodbc shows.
        server = self.serve(["--no-sasl"])
        connection = pyodbc.connect(base.connection_text(server.port), autocommit=True)
        try:
            with self.assertRaises(pyodbc.Error) as raised:
                connection.execute("SELEC ?", 1).fetchall()
        finally:
            connection.close()
        self.assertEqual("[Tavro][SQLEngine] (4164) Syntax error: syntax error in the statement SELEC<<< ??? >>> ?.",
                         shown(raised.exception))

    def test_a_refused_http_sign_in_names_uid_and_pwd(self):
        server = self.serve(["--http", HTTP_PATH, "--http-user", USER, "--http-password", PASSWORD])
        text = ("%s;AuthMech=3;ThriftTransport=2;HTTPPath=%s;UID=%s;PWD=wrong"
                % (base.connection_text(server.port).replace(";AuthMech=0;ThriftTransport=0", ""), HTTP_PATH, USER))
        with self.assertRaises(pyodbc.Error) as raised:
            pyodbc.connect(text, autocommit=True)
        message = raised.exception.args[1]
        self.assertIn("The server refused the sign-in with HTTP status 401 (Unauthorized): check the user name and "
                      "password (UID and PWD).", message)
        self.assertNotIn("wrong", message)


class ProvokedRefusals(unittest.TestCase):
    """Each refusal through pyodbc and through the plain calls of unixODBC:
    its whole first record, and the records that follow it."""
    servers = []

    @classmethod
    def tearDownClass(cls):
        for server in cls.servers:
            server.stop()

    def serve(self, arguments):
        if arguments is None:
            return free_port()
        server = base.Server(arguments)
        self.servers.append(server)
        return server.port

    def test_each_refusal_names_its_cause_and_the_key_that_changes_it(self):
        for name, arguments, keys, statement, state, native, text in PROVOKED:
            with self.subTest(name):
                port = self.serve(arguments)
                # Service discovery reads the ensemble from Host.
                host = ("Host=127.0.0.1:%d" if arguments is None else "Host=127.0.0.1;Port=%d") % port
                connection_text = "DRIVER={%s};%s;%s" % (base.DRIVER_NAME, host, keys)
                with self.assertRaises(pyodbc.Error) as raised:
                    connection = pyodbc.connect(connection_text, autocommit=True, timeout=3)
                    try:
                        connection.execute(statement).fetchall()
                    finally:
                        connection.close()
                got_state, got_native, got_text = pyodbc_record(raised.exception)
                self.assertEqual((state, native), (got_state, got_native), got_text)
                self.assertRegex(got_text, "^%s$" % pattern(text))
                self.assertNotIn("wrong", got_text)
                # The plain calls: the same first record, the records after
                # it, and nothing more however often the driver tried.
                if statement is None:
                    returned, records = connect_records(connection_text)
                else:
                    raw = Records(connection_text)
                    try:
                        query = statement.encode()
                        returned = raw.lib.SQLExecDirect(raw.statement, query, len(query))
                        records = raw.all(raw.SQL_HANDLE_STMT, raw.statement)
                    finally:
                        raw.close()
                self.assertEqual(-1, returned)
                self.assertEqual((state, native), records[0][:2], records)
                self.assertRegex(records[0][2], "^%s$" % pattern(text))
                self.assertEqual(FOLLOWING.get(name, []), records[1:])

    def test_without_autocommit_the_refusal_names_ignore_transactions(self):
        port = self.serve(["--no-sasl"])
        text = base.connection_text(port)
        with self.assertRaises(pyodbc.Error) as raised:
            pyodbc.connect(text)
        self.assertEqual(("HYC00", 1477, TRANSACTIONS_REFUSED), pyodbc_record(raised.exception))
        # The key it names lets the same connect through.
        pyodbc.connect(text + ";IgnoreTransactions=1").close()

    def test_unknown_identifiers_read_the_same_through_both_forms(self):
        raw = Records(base.connection_text(self.serve(["--no-sasl"])))
        try:
            value, length = ctypes.create_string_buffer(64), ctypes.c_short()
            for info_type in (500, 10010):
                with self.subTest(info_type=info_type):
                    both = []
                    for function in (raw.lib.SQLGetInfo, raw.lib.SQLGetInfoW):
                        self.assertEqual(-1, function(raw.connection, info_type, value, 64, ctypes.byref(length)))
                        both.append(raw.all(raw.SQL_HANDLE_DBC, raw.connection))
                    expected = [("HY096", 1700, "[Tavro][ODBC] (1700) Invalid information type %d: the driver does "
                                 "not know it." % info_type)]
                    self.assertEqual([expected, expected], both)
            query = b"SELECT 1 AS one"
            raw.check(raw.lib.SQLExecDirect(raw.statement, query, len(query)))
            numeric = ctypes.c_long()
            # field, its record.
            fields = [(9999, ("HY091", 1499, "[Tavro][ODBC] (1499) Invalid column attribute 9999: ODBC defines no "
                              "column attribute of that number, nor does the driver.")),
                      # SQL_DESC_ALLOC_TYPE: a descriptor's, not a column's.
                      (1099, ("HY091", 1495, "[Tavro][ODBC] (1495) Invalid column attribute 1099: the field "
                              "describes a descriptor or a buffer, not a column."))]
            for field, record in fields:
                for function in (raw.lib.SQLColAttribute, raw.lib.SQLColAttributeW):
                    with self.subTest(field=field, function=function.__name__):
                        self.assertEqual(-1, function(raw.statement, 1, field, value, 64, ctypes.byref(length),
                                                      ctypes.byref(numeric)))
                        self.assertEqual([record], raw.all(raw.SQL_HANDLE_STMT, raw.statement))
        finally:
            raw.close()


def main():
    status = base.run_case_against_server(Messages, "ferrow-messages-")
    return base.run_case_against_server(ProvokedRefusals, "ferrow-provoked-") or status


if __name__ == "__main__":
    sys.exit(main())
