"""messages_pyodbc.py SERVER LIBRARY MESSAGES_DIR: each message names its
cause in the user's words, read whole as pyodbc shows it (the first
diagnostic record): a server's refusal by its error class, SQLSTATE and code,
or by the call that failed; a fetch whose retries run out; a value out of
range by its column and row; a statement the SQL engine cannot parse
under one engine tag; an HTTP sign-in refused without a message, naming UID
and PWD. Through unixODBC and the product library against
ferrow-hs2-server children on 127.0.0.1 at free ports."""
import re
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
RETRIES_RUN_OUT = ("(10105) The server reported a failure of FetchResults: Unable to continue fetch after "
                   "reconnect. Retry limit exceeded.")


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
        faults = []
        for occurrence in range(2, 20):
            faults += ["--fault", "call=FetchResults,occurrence=%d,kind=drop" % occurrence]
        server = self.serve(["--no-sasl", "--no-direct-results"] + faults)
        _, message = self.refusal(base.connection_text(server.port) + ";UseNativeQuery=1", base.COUNTING % 25001)
        self.assertEqual(PREFIX + RETRIES_RUN_OUT, message)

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


def main():
    return base.run_case_against_server(Messages, "ferrow-messages-")


if __name__ == "__main__":
    sys.exit(main())
