"""A broken or hostile server through pyodbc and unixODBC: for every fault
knob of ferrow-hs2-server, the statement fails with a Python exception that
carries an SQLSTATE, the process lives on, a new connection to the same
server works, and the resident memory of the process grows by less than
64 MiB over the whole table. Then a server that takes the connection and
never answers: the connection time-out ends the wait with HYT01, the login
time-out with HYT00; one whose statement never finishes: the query time-out
ends it with HYT00; and one that holds back the reply to a call of a
statement: the query time-out ends the blocked read with HYT00 long before
the socket time-out would, and the connection runs the next statement.

hostile_server.py SERVER LIBRARY MESSAGES_DIR
"""
import functools
import http.server
import os
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time

SERVER, LIBRARY, MESSAGES = sys.argv[1:4]
WORK = tempfile.mkdtemp()
with open(os.path.join(WORK, "odbcinst.ini"), "w") as f:
    f.write("[Ferrow Product]\nDriver=%s\n" % LIBRARY)
with open(os.path.join(WORK, "tavro.ferrowodbc.ini"), "w") as f:
    f.write("[Driver]\nERRORMESSAGESPATH=%s\nLogPath=%s/\n" % (MESSAGES, WORK))
os.environ.update(ODBCSYSINI=WORK, ODBCINI=os.path.join(WORK, "odbc.ini"),
                  TAVROFERROWINI=os.path.join(WORK, "tavro.ferrowodbc.ini"), LC_ALL="C.UTF-8")
open(os.environ["ODBCINI"], "w").close()

import pyodbc  # noqa: E402  (after the environment the driver manager reads)

# The seeded table's columns that pyodbc reads (it has no interval types).
ROWS = "SELECT c_boolean, c_tinyint, c_int, c_bigint, c_double, c_decimal, c_string, c_date, c_timestamp, " \
       "c_binary FROM all_types"
# (knob, the call it mangles, the statement that meets it[, settings[, server
# arguments]]): pages are rows on the server's default profile (Spark at
# protocol V10), Arrow batches on the extension protocol's unless
# EnableArrow=0; with LINKS they are links to result files, over TLS like
# the HTTPS file server.
PLAIN = {"EnableArrow": "0"}
EXTENSIONS = ["--profile", "spark-extensions"]
CERTIFICATE = os.path.join(WORK, "ip.pem")
KEY = os.path.join(WORK, "ip.key")
FILES = os.path.join(WORK, "files")
os.mkdir(FILES)
subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", KEY, "-out", CERTIFICATE],
               check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class QuietFiles(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *arguments):
        pass


def https_file_server():
    """Serves FILES over HTTPS with the test certificate, on a free port."""
    handler = functools.partial(QuietFiles, directory=FILES)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(CERTIFICATE, KEY)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


FILE_SERVER = https_file_server()
# A garbled file counts as a failed download, which the driver retries with
# the page fetched again: the table allows none, so that the garbage itself
# must end in an SQLSTATE; run_garbage_file_retried meets the retry.
RETRIED_LINKS = {"SSL": "1", "TrustedCerts": CERTIFICATE, "EnableQueryResultDownload": "1"}
LINKS = dict(RETRIED_LINKS, MaxConsecutiveResultFileDownloadRetries="-1")
LINK_SERVER = EXTENSIONS + ["--tls-cert", CERTIFICATE, "--tls-key", KEY, "--result-links",
                            "https://127.0.0.1:%d/" % FILE_SERVER.server_address[1], FILES]
KNOBS = [
    ("truncate", "ExecuteStatement", "SELECT 1"),
    ("garbage", "ExecuteStatement", "SELECT 1"),
    ("huge-length", "ExecuteStatement", "SELECT 1"),
    ("wrong-call", "ExecuteStatement", "SELECT 1"),
    ("drop", "FetchResults", ROWS),
    ("truncate", "FetchResults", ROWS),
    ("garbage", "GetResultSetMetadata", ROWS),
    ("huge-length", "FetchResults", ROWS),
    ("unequal-columns", "FetchResults", ROWS, PLAIN),
    ("short-nulls", "FetchResults", ROWS, PLAIN),
    ("drop", "FetchResults", ROWS, None, EXTENSIONS),
    ("truncate", "FetchResults", ROWS, None, EXTENSIONS),
    ("huge-length", "FetchResults", ROWS, None, EXTENSIONS),
    ("arrow-truncated", "FetchResults", ROWS, None, EXTENSIONS),
    ("truncate", "FetchResults", ROWS, PLAIN, EXTENSIONS),
    ("garbage-file", "FetchResults", ROWS, LINKS, LINK_SERVER),
]
# At protocol V10 the connect reads the server's settings with the driver's
# own set -v before any statement of the application: its calls come
# first, and a knob aimed at the statement's call goes on the one after.
# The statements go to the server as written (NATIVE), so that no catalog
# call of the driver's own road comes between.
NATIVE = {"UseNativeQuery": "1"}
SET_DASH_V_CALLS = {"ExecuteStatement": 1, "GetResultSetMetadata": 1, "FetchResults": 2}


def first_statement_call(call, arguments):
    """The occurrence of call that the application's first statement makes."""
    on_extensions = "spark-extensions" in arguments
    return 1 + (0 if on_extensions else SET_DASH_V_CALLS.get(call, 0))


def resident_kib():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise RuntimeError("no VmRSS")


class Server:
    def __init__(self, *arguments):
        self.process = subprocess.Popen([SERVER, "--port", "0", "--no-sasl"] + list(arguments), stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True)
        self.port = int(self.process.stdout.readline())

    def stop(self):
        self.process.terminate()
        self.process.wait()


def connect(port, **options):
    options.setdefault("SocketTimeout", 10)
    text = "DRIVER={Ferrow Product};Host=127.0.0.1;Port=%d;AuthMech=0;ThriftTransport=0;AutoReconnect=0" % port
    return pyodbc.connect(text + "".join(";%s=%s" % item for item in options.items()), autocommit=True, timeout=30)


def state_of(error):
    state = error.args[0] if error.args else ""
    return state if isinstance(state, str) and len(state) == 5 else None


failures = []


def check(condition, text):
    if not condition:
        failures.append(text)
        print("FAIL:", text)


def run_knob(knob, call, statement, settings=None, arguments=()):
    # Without direct results every call of a statement goes on the wire.
    occurrence = first_statement_call(call, arguments)
    server = Server("--no-direct-results", "--fault", "call=%s,occurrence=%d,kind=%s" % (call, occurrence, knob),
                    *arguments)
    name = "%s on %s%s%s" % (knob, call, " (plain pages)" if settings is PLAIN else "",
                             " (extensions)" if "spark-extensions" in arguments else "")
    try:
        connection = connect(server.port, **NATIVE, **(settings or {}))
        try:
            rows = connection.cursor().execute(statement).fetchall()
            check(False, "%s: no error, %d rows" % (name, len(rows)))
        except pyodbc.Error as error:
            print("%-36s %s  %s" % (name, state_of(error), str(error)[:110]))
            check(state_of(error) is not None, "%s: no SQLSTATE in %r" % (name, error))
        finally:
            try:
                connection.close()
            except pyodbc.Error:
                pass
        again = connect(server.port, **(settings or {}))
        check(again.cursor().execute("SELECT 41 + 1").fetchone()[0] == 42, "%s: a new connection fails" % name)
        if settings is LINKS:
            # The same statement again, its files intact this time.
            rows = again.cursor().execute(statement).fetchall()
            check(len(rows) > 0, "%s: the rows of a second run are missing" % name)
        again.close()
    finally:
        server.stop()


def run_garbage_file_retried():
    """With retries the page is fetched again, its new files intact: the rows come right."""
    clean = Server(*LINK_SERVER)
    try:
        connection = connect(clean.port, **RETRIED_LINKS)
        expected = connection.cursor().execute(ROWS).fetchall()
        connection.close()
    finally:
        clean.stop()
    server = Server("--no-direct-results", "--fault", "call=FetchResults,occurrence=1,kind=garbage-file",
                    *LINK_SERVER)
    try:
        connection = connect(server.port, **RETRIED_LINKS)
        rows = connection.cursor().execute(ROWS).fetchall()
        print("%-36s %d rows" % ("garbage-file, retried", len(rows)))
        check(len(expected) > 0 and rows == expected, "a retried garbled file gave %r, not %r" % (rows, expected))
        connection.close()
    finally:
        server.stop()


def silent_listener():
    """A socket that takes connections and never answers."""
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    held = []

    def accept():
        while True:
            try:
                held.append(listener.accept()[0])
            except OSError:
                return

    threading.Thread(target=accept, daemon=True).start()
    return listener, held


def expect_timeout(name, state, action):
    """action must fail with state well within the socket time-out."""
    started = time.monotonic()
    try:
        action()
        check(False, "%s: no error" % name)
    except pyodbc.Error as error:
        took = time.monotonic() - started
        print("%-36s %s  %.1f s  %s" % (name, state_of(error), took, str(error)[:90]))
        check(state_of(error) == state, "%s gave %r" % (name, error))
        check(took < SOCKET_TIMEOUT / 2, "%s took %.1f s" % (name, took))


SOCKET_TIMEOUT = 20
# (call whose reply is held back, the statement that meets it)
HELD_REPLIES = [("ExecuteStatement", "SELECT 1"), ("GetOperationStatus", "SELECT 1"), ("FetchResults", ROWS)]


def run_held_reply(call, statement):
    server = Server("--no-direct-results", "--fault", "call=%s,occurrence=%d,kind=delay,delay=600000"
                    % (call, first_statement_call(call, ())))
    try:
        connection = connect(server.port, SocketTimeout=SOCKET_TIMEOUT, **NATIVE)
        connection.timeout = 2
        expect_timeout("query time-out, %s held" % call, "HYT00",
                       lambda: connection.cursor().execute(statement).fetchall())
        connection.timeout = 0
        check(connection.cursor().execute("SELECT 41 + 1").fetchone()[0] == 42,
              "after a held %s the connection fails" % call)
        connection.close()
    finally:
        server.stop()


def run_login_timeout():
    listener, held = silent_listener()
    try:
        expect_timeout("login time-out", "HYT00", lambda: pyodbc.connect(
            "DRIVER={Ferrow Product};Host=127.0.0.1;Port=%d;AuthMech=0;ThriftTransport=0;SocketTimeout=%d"
            % (listener.getsockname()[1], SOCKET_TIMEOUT), timeout=2))
    finally:
        listener.close()
        for connection in held:
            connection.close()


def run_timeouts():
    run_login_timeout()
    for held_reply in HELD_REPLIES:
        run_held_reply(*held_reply)
    listener, held = silent_listener()
    try:
        pyodbc.connect("DRIVER={Ferrow Product};Host=127.0.0.1;Port=%d;AuthMech=0;ThriftTransport=0;"
                       "ConnectionTestTimeout=2" % listener.getsockname()[1])
        check(False, "a connection to a silent server succeeded")
    except pyodbc.Error as error:
        print("%-36s %s  %s" % ("connection time-out", state_of(error), str(error)[:110]))
        check(state_of(error) == "HYT01", "the connection time-out gave %r" % (error,))
    finally:
        listener.close()
        for connection in held:
            connection.close()
    server = Server("--running-polls", "1000000")
    try:
        connection = connect(server.port)
        connection.timeout = 2
        try:
            connection.cursor().execute("SELECT 1").fetchall()
            check(False, "a statement past its query time-out succeeded")
        except pyodbc.Error as error:
            print("%-36s %s  %s" % ("query time-out", state_of(error), str(error)[:110]))
            check(state_of(error) == "HYT00", "the query time-out gave %r" % (error,))
        connection.close()
    finally:
        server.stop()


# A first connection loads the driver before the memory is measured.
warm = Server()
connect(warm.port).close()
warm.stop()
before = resident_kib()
for knob in KNOBS:
    run_knob(*knob)
grown = resident_kib() - before
print("resident memory grew by %d KiB over the table" % grown)
check(grown < 64 * 1024, "resident memory grew by %d KiB" % grown)
run_garbage_file_retried()
run_timeouts()
FILE_SERVER.shutdown()
subprocess.call(["rm", "-rf", WORK])
sys.exit(1 if failures else 0)
