"""first_connect.py SERVER LIBRARY: what a newcomer meets, through pyodbc,
unixODBC and the built product library, with no driver configuration file
and no ERRORMESSAGESPATH (the message files beside the built library, or the
texts compiled in, answer). ferrow-hs2-server runs as children on 127.0.0.1
at free ports; certificates are made here with the openssl command.

- Host and Port alone connect to the server started without options.
- Each failed connect gives its SQLSTATE and a message that names the cause:
  a refused port, a host name that does not resolve, each refused server
  certificate, a trust file that cannot be read, SASL against a plain server
  and the reverse, TLS against a plain server and the reverse, a TLS 1.3
  minimum against a server capped at TLS 1.2 (and one capped at 1.3, which
  connects), and each unknown value of an enumerated key."""
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import pyodbc

SERVER = LIBRARY = WORK = None
DRIVER_NAME = "Ferrow Product"
# The login time-out of the connects that meet a silent server.
LOGIN_SECONDS = 5


def run(*command, cwd=None):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, cwd=cwd)


def at(name):
    return os.path.join(WORK, name)


CA_CONFIG = """[ca]
default_ca = test_ca
[test_ca]
dir = %(dir)s
database = $dir/index.txt
new_certs_dir = $dir/issued
serial = $dir/serial
certificate = $dir/ca.pem
private_key = $dir/ca.key
default_md = sha256
policy = any_name
copy_extensions = copy
unique_subject = no
[any_name]
commonName = supplied
"""


def issue(name, host_names, start, end, ca="ca"):
    """A server certificate for the host names, valid from start to end
    (openssl's YYMMDDHHMMSSZ), issued by the CA of that name."""
    run("openssl", "req", "-new", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=" + host_names[0],
        "-addext", "subjectAltName=" + ",".join(("IP:" if h[0].isdigit() else "DNS:") + h for h in host_names),
        "-keyout", at(name + ".key"), "-out", at(name + ".csr"))
    run("openssl", "ca", "-batch", "-config", at(ca + ".cnf"), "-startdate", start, "-enddate", end,
        "-in", at(name + ".csr"), "-out", at(name + ".pem"))


def make_ca(name):
    directory = at(name + "-dir")
    os.makedirs(os.path.join(directory, "issued"))
    open(os.path.join(directory, "index.txt"), "w").close()
    with open(os.path.join(directory, "serial"), "w") as serial:
        serial.write("1000\n")
    run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Ferrow " + name,
        "-keyout", os.path.join(directory, "ca.key"), "-out", os.path.join(directory, "ca.pem"))
    shutil.copy(os.path.join(directory, "ca.pem"), at(name + ".pem"))
    with open(at(name + ".cnf"), "w") as config:
        config.write(CA_CONFIG % {"dir": directory})


def make_certificates():
    make_ca("ca")
    make_ca("other-ca")
    issue("good", ["127.0.0.1", "localhost"], "200101000000Z", "491231235959Z")
    issue("expired", ["127.0.0.1", "localhost"], "200101000000Z", "200201000000Z")
    issue("future", ["127.0.0.1", "localhost"], "490101000000Z", "491231235959Z")
    issue("stranger", ["127.0.0.1", "localhost"], "200101000000Z", "491231235959Z", ca="other-ca")
    issue("wrong-host", ["wrong.example"], "200101000000Z", "491231235959Z")


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Server:
    """ferrow-hs2-server as a child, on the free port it prints (the
    program SERVER names unless given)."""

    def __init__(self, *arguments, program=None):
        self.errors = tempfile.TemporaryFile()
        self.process = subprocess.Popen([program or SERVER, "--port", "0"] + list(arguments), stdout=subprocess.PIPE,
                                        stderr=self.errors, text=True)
        line = self.process.stdout.readline()
        if not line.strip():
            self.process.wait()
            self.errors.seek(0)
            raise RuntimeError("the server printed no port: %s" % self.errors.read().decode())
        self.port = int(line)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.process.terminate()
        self.process.wait()
        self.process.stdout.close()
        self.errors.close()


def tls(name):
    return ("--tls-cert", at(name + ".pem"), "--tls-key", at(name + ".key"))


def connect(keys, timeout=0):
    return pyodbc.connect("DRIVER={%s};%s" % (DRIVER_NAME, keys), autocommit=True, timeout=timeout)


# A client of the server's default SASL PLAIN over TLS, trusting the test CA.
TLS_CLIENT = "AuthMech=3;UID=newcomer;PWD=anything;ThriftTransport=1;SSL=1;TrustedCerts=" + "%(ca)s"


class FirstConnect(unittest.TestCase):
    def test_host_and_port_alone_connect_to_the_server_started_without_options(self):
        with Server() as server:
            connection = connect("Host=127.0.0.1;Port=%d" % server.port)
            self.assertEqual("Spark SQL", connection.getinfo(pyodbc.SQL_DBMS_NAME))
            self.assertEqual([(1,)], [tuple(row) for row in connection.cursor().execute("SELECT 1").fetchall()])
            connection.close()

    def test_pyodbc_connects_through_the_dsn_with_autocommit_or_ignored_transactions(self):
        # pyodbc's default asks for autocommit off, which the driver refuses;
        # the two documented ways past it both connect.
        with Server() as server:
            dsn = os.environ["ODBCINI"]
            # Every DSN written before the first connect: the installer keeps
            # its own copy of the file for a while.
            cases = [("Spark", "", {}, "HYC00"), ("Spark", "", {"autocommit": True}, None),
                     ("SparkIgnoring", "IgnoreTransactions=1\n", {}, None)]
            with open(dsn, "w") as out:
                for name, keys, _, _ in cases:
                    out.write("[%s]\nDriver=%s\nHost=127.0.0.1\nPort=%d\n%s" % (name, DRIVER_NAME, server.port, keys))
            try:
                for name, keys, arguments, state in cases:
                    with self.subTest(name=name, arguments=arguments):
                        if state:
                            with self.assertRaises(pyodbc.Error) as refused:
                                pyodbc.connect("DSN=" + name, **arguments)
                            self.assertEqual(state, refused.exception.args[0])
                            continue
                        connection = pyodbc.connect("DSN=" + name, **arguments)
                        rows = connection.cursor().execute("SELECT 1 AS one").fetchall()
                        connection.close()
                        self.assertEqual([(1,)], [tuple(row) for row in rows])
            finally:
                open(dsn, "w").close()

    def test_a_dsn_edited_while_the_process_runs_takes_effect_once_the_installer_cache_lapses(self):
        # One process, as a pyodbc application: connect through the DSN,
        # edit it, connect again. unixODBC's installer library keeps what it
        # read for a while (about 20 s), so the edit is looked for until a
        # bound well past that.
        with Server() as server:
            dsn = os.environ["ODBCINI"]

            def write(schema):
                with open(dsn, "w") as out:
                    out.write("[Edited]\nDriver=%s\nHost=127.0.0.1\nPort=%d\nSchema=%s\n"
                              % (DRIVER_NAME, server.port, schema))
            try:
                write("default")
                pyodbc.connect("DSN=Edited", autocommit=True).close()
                write("no_such_schema")
                deadline = time.monotonic() + 90
                seen = None
                while seen is None and time.monotonic() < deadline:
                    try:
                        pyodbc.connect("DSN=Edited", autocommit=True).close()
                        time.sleep(1)
                    except pyodbc.Error as error:
                        seen = str(error)
                self.assertIsNotNone(seen, "the edited Schema was never read")
                self.assertIn("no_such_schema", seen)
            finally:
                open(dsn, "w").close()

    def test_an_http_path_with_or_without_its_slash_is_the_same_path(self):
        with Server("--http", "cliservice") as server:
            for path in ("cliservice", "/cliservice"):
                connect("Host=127.0.0.1;Port=%d;AuthMech=3;UID=u;PWD=p;ThriftTransport=2;HTTPPath=%s"
                        % (server.port, path)).close()

    def test_a_tls_13_minimum_connects_to_a_server_that_serves_tls_13(self):
        keys = TLS_CLIENT % {"ca": at("ca.pem")} + ";Min_TLS=1.3"
        with Server("--tls-max-version", "1.3", *tls("good")) as server:
            connect("Host=127.0.0.1;Port=%d;%s" % (server.port, keys)).close()

    def assertRefused(self, keys, state, phrases, timeout=0):
        with self.assertRaises(pyodbc.Error) as caught:
            connect(keys, timeout).close()
        got_state, message = caught.exception.args[0], caught.exception.args[1]
        self.assertEqual(state, got_state, message)
        self.assertNotIn("error occurred while attempting to retrieve", message)
        for phrase in phrases:
            self.assertIn(phrase, message)

    def test_each_failed_connect_names_its_cause(self):
        ca = at("ca.pem")
        client = TLS_CLIENT % {"ca": ca}
        refused_port = free_port()
        # name, server arguments (None: no server, the refused port), keys, SQLSTATE, phrases
        cases = [
            ("refused port", None, "", "08001", ["127.0.0.1:%d refused the connection" % refused_port]),
            ("unresolvable host", None, "Host=no-such-host.invalid", "08001",
             ['"no-such-host.invalid" could not be resolved']),
            ("empty host", None, "Host=", "08001", ['host name "" could not be resolved']),
            ("port 0", None, "Host=127.0.0.1;Port=0", "08001", ["127.0.0.1:0 refused the connection"]),
            ("expired certificate", tls("expired"), client, "08001", ["certificate has expired"]),
            ("certificate not yet valid", tls("future"), client, "08001", ["not valid yet"]),
            ("unknown issuer", tls("stranger"), client, "08001",
             ["certificate authority that is not among the trusted certificates (%s)" % ca]),
            ("host name", tls("wrong-host"), client, "08001", ["not issued for the host name 127.0.0.1"]),
            ("unreadable trust file", tls("good"), client.replace(ca, at("missing.pem")), "08001",
             ["trusted certificates file %s (TrustedCerts) cannot be read" % at("missing.pem")]),
            ("SASL against plain", ("--no-sasl",), "AuthMech=3;UID=u;PWD=p;ThriftTransport=1;SocketTimeout=1", "HYT01",
             ["sent nothing in answer to the driver's SASL framing (ThriftTransport=1)"]),
            ("plain against SASL", (), "AuthMech=0;ThriftTransport=0", "08001",
             ["answered with SASL framing", "ThriftTransport=0", "Set ThriftTransport=1"]),
            ("TLS against plain", ("--no-sasl",), client, "08001", ["did not take part in the TLS handshake"]),
            ("TLS against SASL", (), client, "08001", ["did not take part in the TLS handshake"]),
            ("plain against TLS", tls("good"), "AuthMech=0;ThriftTransport=0", "08001",
             ["closed the connection without answering the driver's plain binary framing", "TLS or not"]),
            ("SASL against TLS", tls("good"), "AuthMech=3;UID=u;PWD=p;ThriftTransport=1", "08001",
             ["closed the connection without answering the driver's SASL framing", "TLS or not"]),
            ("TLS 1.3 minimum against TLS 1.2", ("--tls-max-version", "1.2") + tls("good"), client + ";Min_TLS=1.3",
             "HY000", ["TLS 1.3", "Min_TLS"]),
            ("HTTP without HTTPPath", ("--http", "cliservice"), "AuthMech=3;UID=u;PWD=p;ThriftTransport=2", "08001",
             ["answered 404 Not Found for the HTTP path /", "set HTTPPath"]),
            ("unknown Min_TLS", tls("good"), client + ";Min_TLS=1.4", "HY000",
             ['Min_TLS has the value "1.4"', "1.3"]),
            ("unknown AuthMech", (), "AuthMech=99", "HY000", ['AuthMech has the value "99"', "3 (user name and password)"]),
            ("unknown ThriftTransport", (), "ThriftTransport=7", "HY000",
             ['ThriftTransport has the value "7"', "0 (binary), 1 (SASL) and 2 (HTTP)"]),
            ("unknown SparkServerType", (), "SparkServerType=9", "HY000",
             ['SparkServerType has the value "9"', "3 (Spark Thrift Server)"]),
        ]
        for name, arguments, keys, state, phrases in cases:
            with self.subTest(name):
                if arguments is None:
                    port = "" if "Port=" in keys else ";Port=%d" % refused_port
                    self.assertRefused((keys or "Host=127.0.0.1") + port, state, phrases)
                    continue
                with Server(*arguments) as server:
                    self.assertRefused("Host=127.0.0.1;Port=%d;%s" % (server.port, keys), state, phrases,
                                       LOGIN_SECONDS)

    def test_a_framing_mismatch_is_named_within_the_login_time_out(self):
        # Host and Port alone speak SASL; a plain binary server waits for the
        # rest of a message that never comes. Each time-out runs on a thread
        # of its own. pyodbc tries the ANSI connect again after a failed
        # wide one, which waits the login time-out once more: the ANSI call
        # alone is one connect of the driver's.
        results = {}

        def attempt(server, seconds):
            started = time.monotonic()
            try:
                pyodbc.connect("DRIVER={%s};Host=127.0.0.1;Port=%d" % (DRIVER_NAME, server.port),
                               autocommit=True, timeout=seconds, ansi=True).close()
                results[seconds] = (None, "connected", time.monotonic() - started)
            except pyodbc.Error as error:
                results[seconds] = (error.args[0], error.args[1], time.monotonic() - started)

        with Server("--no-sasl") as first, Server("--no-sasl") as second:
            threads = [threading.Thread(target=attempt, args=(server, seconds))
                       for server, seconds in ((first, 5), (second, 10))]
            for thread in threads:
                thread.start()
            for thread in threads:
                thread.join()
        for seconds in (5, 10):
            with self.subTest(login_timeout=seconds):
                state, message, elapsed = results[seconds]
                self.assertEqual("HYT00", state, message)
                self.assertIn("sent nothing in answer to the driver's SASL framing (ThriftTransport=1)", message)
                # The half second the driver allows itself, and as much
                # again for a loaded machine.
                self.assertLess(elapsed, seconds + 1.0, message)


def main():
    global SERVER, LIBRARY, WORK
    SERVER, LIBRARY = sys.argv[1:3]
    WORK = tempfile.mkdtemp(prefix="ferrow-first-connect-")
    try:
        make_certificates()
        with open(at("odbcinst.ini"), "w") as drivers:
            drivers.write("[%s]\nDriver=%s\n" % (DRIVER_NAME, LIBRARY))
        open(at("odbc.ini"), "w").close()
        os.environ.update(ODBCSYSINI=WORK, ODBCINI=at("odbc.ini"), LC_ALL="C.UTF-8")
        # Nothing configures the driver: no configuration file, no message path.
        for variable in ("TAVROFERROWINI", "ERRORMESSAGESPATH"):
            os.environ.pop(variable, None)
        result = unittest.main(argv=sys.argv[:1] + sys.argv[3:], exit=False, verbosity=2).result
        return 0 if result.wasSuccessful() else 1
    finally:
        shutil.rmtree(WORK, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
