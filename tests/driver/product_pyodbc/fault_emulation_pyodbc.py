"""fault_emulation_pyodbc.py SERVER LIBRARY MESSAGES_DIR on|off: the
fault-emulation keys through pyodbc, unixODBC and the product library
against ferrow-hs2-server, run here as children on 127.0.0.1 at free ports
and stopped by their pids, over the binary, HTTP and HTTPS transports.

"on": the driver configuration's EnableTestSettings=1, and each emulated
fault reaches the application as the real one would. "off": the switch is
absent; the same keys change nothing and each is named once in the log."""
import os
import shutil
import sys
import tempfile
import threading
import time
import unittest

import pyodbc

import product_pyodbc as acceptance

SERVER = LIBRARY = MESSAGES = WORK = None
SWITCH_ON = True
DRIVER_NAME = acceptance.DRIVER_NAME
USER, PASSWORD = acceptance.USER, acceptance.PASSWORD
HTTP_PATH = acceptance.HTTP_PATH
FIVE = ("SELECT x FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 5) "
        "SELECT x FROM c) AS t")
PAGED = ";UseNativeQuery=1;EnableDirectResults=0;RowsFetchedPerBlock=1;AutoReconnect=0"
EMULATION_KEYS = ("EnableErrorEmulation=1;FetchErrEmulationInfo=0;ConvertDeleteStmtToSelect1=1;"
                  "ApiCallForSqlStateEmulation=ExecuteStatement;EmulatedSqlState=42S0;"
                  "EnableQueryCancellationTest=1;QueryCancellationTestMaxDuration=0")


def write_configuration():
    """The acceptance run's configuration, with the switch when it is on."""
    acceptance.write_configuration()
    if SWITCH_ON:
        with open(os.path.join(WORK, "tavro.ferrowodbc.ini"), "a") as driver:
            driver.write("EnableTestSettings=1\n")


def logs():
    text = ""
    for name in os.listdir(os.path.join(WORK, "logs")):
        with open(os.path.join(WORK, "logs", name), errors="replace") as log:
            text += log.read()
    return text


class Emulation(unittest.TestCase):
    binary = http = https = slow = None

    def connect(self, server, keys, transport="AuthMech=0;ThriftTransport=0"):
        return pyodbc.connect("DRIVER={%s};Host=127.0.0.1;Port=%d;%s%s;%s"
                              % (DRIVER_NAME, server.port, transport, PAGED, keys), autocommit=True)

    def http_keys(self):
        return "AuthMech=3;ThriftTransport=2;HTTPPath=%s;UID=%s;PWD=%s" % (HTTP_PATH, USER, PASSWORD)

    def assertError(self, error, sql_state, message):
        self.assertEqual(error.args[0], sql_state, error.args)
        self.assertIn(message, error.args[1])

    def test_the_first_fetch_of_a_select_fails_as_a_lost_link(self):
        with self.connect(self.binary, "EnableErrorEmulation=1;FetchErrEmulationInfo=0") as connection:
            cursor = connection.cursor().execute(FIVE)
            with self.assertRaises(pyodbc.Error) as raised:
                cursor.fetchall()
            self.assertError(raised.exception, "08S01", "Error Emulation: Thrift Transport Exception.")

    def test_an_emulated_429_is_waited_and_the_connect_goes_on(self):
        with self.connect(self.http, "EnableErrorEmulation=1;HTTPRetryRespEmulationInfo=0:429:1",
                          self.http_keys()) as connection:
            self.assertEqual(connection.cursor().execute("SELECT 7").fetchall()[0][0], 7)

    def test_an_armed_tls_error_fails_the_second_fetch(self):
        keys = ("SSL=1;TrustedCerts=%s;EnableSslErrorEmulation=1;ThriftApiForSslErrorEmulation=FetchResults;"
                "NumThriftApiCallsToSkipBeforeSslErrorEmulation=1" % os.path.join(WORK, "ca.pem"))
        with self.connect(self.https, keys, self.http_keys()) as connection:
            cursor = connection.cursor().execute(FIVE)
            self.assertEqual(cursor.fetchone()[0], 1)
            with self.assertRaises(pyodbc.Error) as raised:
                cursor.fetchone()
            self.assertError(raised.exception, "08S01", "Emulated SSL error message")

    def test_only_a_cancelled_execution_passes_the_cancellation_test(self):
        with self.connect(self.slow, "EnableQueryCancellationTest=1") as connection:
            cursor = connection.cursor()
            outcome = {}

            def execute():
                try:
                    cursor.execute("SELECT 1")
                except pyodbc.Error as error:
                    outcome["error"] = error

            executing = threading.Thread(target=execute)
            executing.start()
            # The server holds every ExecuteStatement for seconds: the
            # cancel reaches the running execution.
            time.sleep(0.5)
            cursor.cancel()
            executing.join()
            self.assertIn("error", outcome)
            self.assertError(outcome["error"], "HY008", "")
        with self.connect(self.binary, "EnableQueryCancellationTest=1") as connection:
            with self.assertRaises(pyodbc.Error) as raised:
                connection.cursor().execute("SELECT 1")
            self.assertError(raised.exception, "HY000", "the query was not cancelled")

    def test_every_key_is_ignored_and_named_once(self):
        with self.connect(self.binary, EMULATION_KEYS) as connection:
            cursor = connection.cursor()
            self.assertEqual([row[0] for row in cursor.execute(FIVE).fetchall()], [1, 2, 3, 4, 5])
        text = logs()
        warning = "Test settings ignored because EnableTestSettings is off in the driver configuration: "
        self.assertEqual(text.count(warning), 1, text)
        named = text.split(warning, 1)[1].splitlines()[0].split(", ")
        for key in ("EnableErrorEmulation", "FetchErrEmulationInfo", "ConvertDeleteStmtToSelect1",
                    "ApiCallForSqlStateEmulation", "EmulatedSqlState", "EnableQueryCancellationTest",
                    "QueryCancellationTestMaxDuration"):
            self.assertEqual(named.count(key), 1, (key, named))


def main():
    global SERVER, LIBRARY, MESSAGES, WORK, SWITCH_ON
    SERVER, LIBRARY, MESSAGES = sys.argv[1:4]
    SWITCH_ON = "on" == sys.argv[4]
    WORK = tempfile.mkdtemp(prefix="ferrow-emulation-pyodbc-")
    acceptance.SERVER, acceptance.LIBRARY, acceptance.MESSAGES, acceptance.WORK = SERVER, LIBRARY, MESSAGES, WORK
    servers = []
    try:
        acceptance.make_certificates(WORK)
        write_configuration()
        tls = ["--tls-cert", os.path.join(WORK, "server.pem"), "--tls-key", os.path.join(WORK, "server.key")]
        basic = ["--http-user", USER, "--http-password", PASSWORD]
        for name, arguments in (("binary", ["--no-sasl"]), ("http", ["--http", HTTP_PATH] + basic),
                                ("https", ["--https", HTTP_PATH] + tls + basic),
                                ("slow", ["--no-sasl", "--fault", "call=ExecuteStatement,occurrence=0,kind=delay,"
                                                                 "delay=3000"])):
            server = acceptance.Server(arguments)
            servers.append(server)
            setattr(Emulation, name, server)
        # Each test is for one position of the switch.
        case = type("FaultEmulation" + ("On" if SWITCH_ON else "Off"), (Emulation,), {})
        for attribute in list(vars(Emulation)):
            if attribute.startswith("test_"):
                test = getattr(Emulation, attribute)
                wants_on = "every_key_is_ignored" not in attribute
                if wants_on != SWITCH_ON:
                    setattr(case, attribute, unittest.skip("for the other switch")(test))
        result = unittest.TextTestRunner(verbosity=2).run(unittest.defaultTestLoader.loadTestsFromTestCase(case))
        return 0 if result.wasSuccessful() else 1
    finally:
        # Each stopped by its own pid (SIGTERM), then reaped.
        for server in servers:
            server.stop()
        shutil.rmtree(WORK)


if __name__ == "__main__":
    sys.exit(main())
