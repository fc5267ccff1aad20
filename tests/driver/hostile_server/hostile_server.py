"""A broken or hostile server through pyodbc and unixODBC: for every fault
knob of ferrow-hs2-server, the statement fails with a Python exception that
carries an SQLSTATE, the process lives on, a new connection to the same
server works, and the resident memory of the process grows by less than
64 MiB over the whole table. Then a server that takes the connection and
never answers: the connection time-out ends the wait with HYT01; and one
whose statement never finishes: the query time-out ends it with HYT00.

hostile_server.py SERVER LIBRARY MESSAGES_DIR
"""
import os
import socket
import subprocess
import sys
import tempfile
import threading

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
# (knob, the call it mangles, the statement that meets it[, settings]):
# pages are Arrow batches unless EnableArrow=0.
PLAIN = {"EnableArrow": "0"}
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
    ("arrow-truncated", "FetchResults", ROWS),
    ("truncate", "FetchResults", ROWS, PLAIN),
]


def resident_kib():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise RuntimeError("no VmRSS")


class Server:
    def __init__(self, *arguments):
        self.process = subprocess.Popen([SERVER, "--port", "0"] + list(arguments), stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True)
        self.port = int(self.process.stdout.readline())

    def stop(self):
        self.process.terminate()
        self.process.wait()


def connect(port, **options):
    text = "DRIVER={Ferrow Product};Host=127.0.0.1;Port=%d;AuthMech=0;ThriftTransport=0;SocketTimeout=10;AutoReconnect=0" % port
    return pyodbc.connect(text + "".join(";%s=%s" % item for item in options.items()), autocommit=True, timeout=30)


def state_of(error):
    state = error.args[0] if error.args else ""
    return state if isinstance(state, str) and len(state) == 5 else None


failures = []


def check(condition, text):
    if not condition:
        failures.append(text)
        print("FAIL:", text)


def run_knob(knob, call, statement, settings=None):
    # Without direct results every call of a statement goes on the wire.
    server = Server("--no-direct-results", "--fault", "call=%s,occurrence=1,kind=%s" % (call, knob))
    name = "%s on %s%s" % (knob, call, " (plain pages)" if settings else "")
    try:
        connection = connect(server.port, **(settings or {}))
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
        again = connect(server.port)
        check(again.cursor().execute("SELECT 41 + 1").fetchone()[0] == 42, "%s: a new connection fails" % name)
        again.close()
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


def run_timeouts():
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
run_timeouts()
subprocess.call(["rm", "-rf", WORK])
sys.exit(1 if failures else 0)
