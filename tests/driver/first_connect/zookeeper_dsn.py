"""zookeeper_dsn.py SERVER BUILD_DIR: ZooKeeper discovery as the administrators' guide
writes it, through the driver installed by `cmake --install` into a
temporary prefix and registered with `odbcinst -i -d`, pyodbc and unixODBC.
A real ZooKeeper (the Debian package) runs as a child on 127.0.0.1 with a
registration of ferrow-hs2-server under the namespace, written with zkCli.sh
as a HiveServer2 writes it; the DSN names the ensemble, the mode and the
namespace and no Port. The mode is given by its number and by its name.
The administrators' guide's ActivePassiveHA record leads to the server and, with
ZKSettingsTakePrecedence, its settings win. A dead ensemble ends at the
login time-out with a message that names the ensemble, and a namespace that is
missing, empty or without an active ActivePassiveHA record is named in the
message."""
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

import pyodbc

sys.dont_write_bytecode = True
from first_connect import Server, free_port  # noqa: E402

SERVER = BUILD = WORK = None
ZOOKEEPER_BIN = "/usr/share/zookeeper/bin"
NAMESPACE = "hiveserver2"
# No JVM performance-data file: it would stay behind in /tmp.
JAVA_ENV = {"JMXDISABLE": "true", "SERVER_JVMFLAGS": "-XX:-UsePerfData", "CLIENT_JVMFLAGS": "-XX:-UsePerfData"}


def answers_srvr(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=2) as probe:
            probe.sendall(b"srvr")
            answer = b""
            while True:
                piece = probe.recv(512)
                if not piece:
                    break
                answer += piece
            return b"Mode:" in answer
    except OSError:
        return False


class ZooKeeper:
    """A ZooKeeper server as a child, on a free port."""

    def __init__(self):
        # One directory each: a test case may start its own.
        self.directory = tempfile.mkdtemp(prefix="zookeeper-", dir=WORK)
        self.port = free_port()
        config = os.path.join(self.directory, "zoo.cfg")
        with open(config, "w") as out:
            out.write("tickTime=500\ndataDir=%s/data\nclientPortAddress=127.0.0.1\nclientPort=%d\n"
                      "admin.enableServer=false\n4lw.commands.whitelist=srvr\n" % (self.directory, self.port))
        self.log = open(os.path.join(self.directory, "zookeeper.out"), "w")
        environment = dict(os.environ, ZOO_LOG_DIR=self.directory, **JAVA_ENV)
        self.process = subprocess.Popen([ZOOKEEPER_BIN + "/zkServer.sh", "start-foreground", config],
                                        stdout=self.log, stderr=subprocess.STDOUT, env=environment)
        deadline = time.monotonic() + 60
        while not answers_srvr(self.port):
            if time.monotonic() > deadline or self.process.poll() is not None:
                self.close()
                raise RuntimeError("ZooKeeper did not start: " + open(self.log.name).read())
            time.sleep(0.2)

    def create(self, path, data=None):
        environment = dict(os.environ, ZOO_LOG_DIR=self.directory, **JAVA_ENV)
        command = [ZOOKEEPER_BIN + "/zkCli.sh", "-server", "127.0.0.1:%d" % self.port, "create", path]
        output = subprocess.run(command + ([data] if data is not None else []), env=environment,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True).stdout
        if "Created " + path not in output:
            raise RuntimeError("zkCli.sh did not create %s: %s" % (path, output))

    def close(self):
        self.process.terminate()
        self.process.wait()
        self.log.close()


class ZooKeeperDsn(unittest.TestCase):
    def test_the_readme_dsn_finds_the_server_through_zookeeper(self):
        with Server(program=SERVER) as server:
            zookeeper = ZooKeeper()
            try:
                zookeeper.create("/" + NAMESPACE)
                zookeeper.create("/%s/serverUri=127.0.0.1:%d;version=3.5.1;sequence=0000000001"
                                 % (NAMESPACE, server.port))
                for mode in ("1", "ZooKeeper"):
                    with self.subTest(mode):
                        with open(os.environ["ODBCINI"], "w") as dsn:
                            dsn.write("[Spark]\nDriver=Ferrow Spark ODBC\nHost=127.0.0.1:%d\n"
                                      "ServiceDiscoveryMode=%s\nZKNamespace=%s\n" % (zookeeper.port, mode, NAMESPACE))
                        connection = pyodbc.connect("DSN=Spark", autocommit=True, timeout=30)
                        rows = connection.cursor().execute("SELECT 1").fetchall()
                        connection.close()
                        self.assertEqual([(1,)], [tuple(row) for row in rows])
            finally:
                zookeeper.close()


def refused_connect(test, keys, timeout):
    """The state and text of a connect that must fail. The keys go in a
    connection string: unixODBC's installer keeps what it read of odbc.ini
    for a while, so a DSN rewritten in this process might not be read."""
    with test.assertRaises(pyodbc.Error) as caught:
        pyodbc.connect("DRIVER={Ferrow Spark ODBC};" + keys, autocommit=True, timeout=timeout).close()
    return caught.exception.args[0], caught.exception.args[1]


def discovery_keys(ensemble, mode, namespace):
    return "Host=%s;ServiceDiscoveryMode=%s;ZKNamespace=%s" % (ensemble, mode, namespace)


# A record of the ActivePassiveHA form that is not the active server.
PASSIVE_RECORD = ('{"internal":[{"api":"passiveEndpoint"}],"hive.server2.transport.mode":"binary",'
                  '"hive.server2.authentication":"NOSASL","hive.server2.thrift.bind.host":"127.0.0.1",'
                  '"hive.server2.thrift.port":"1"}')


# The administrators' guide's ActivePassiveHA record, pointing at the test server.
ACTIVE_RECORD = ('{"internal":[{"api":"activeEndpoint"}],"hive.server2.thrift.bind.host":"127.0.0.1",'
                 '"hive.server2.transport.mode":"binary","hive.server2.thrift.port":"%d",'
                 '"hive.server2.authentication":"NONE","hive.server2.use.SSL":"false"}')


class ActivePassiveHA(unittest.TestCase):
    def test_the_readme_record_leads_to_the_server_and_its_settings_win(self):
        # The record's authentication (NONE: SASL PLAIN as anonymous) takes
        # precedence over the DSN's plain binary transport.
        with Server(program=SERVER) as server:
            zookeeper = ZooKeeper()
            try:
                zookeeper.create("/ferrow-ha")
                zookeeper.create("/ferrow-ha/instances")
                zookeeper.create("/ferrow-ha/instances/one", PASSIVE_RECORD)
                zookeeper.create("/ferrow-ha/instances/two", ACTIVE_RECORD % server.port)
                keys = (discovery_keys("127.0.0.1:%d" % zookeeper.port, "ZooKeeper", "ferrow-ha") +
                        ";ZKForceActivePassiveHA=1;AuthMech=0;ThriftTransport=0")
                connection = pyodbc.connect("DRIVER={Ferrow Spark ODBC};" + keys, autocommit=True, timeout=30)
                rows = connection.cursor().execute("SELECT 1").fetchall()
                connection.close()
                self.assertEqual([(1,)], [tuple(row) for row in rows])
                # Without the precedence the DSN's transport stays, and the
                # SASL server does not take it.
                state, _ = refused_connect(self, keys + ";ZKSettingsTakePrecedence=0", 30)
                self.assertEqual("08001", state)
            finally:
                zookeeper.close()


class ZooKeeperFailures(unittest.TestCase):
    def test_a_dead_ensemble_ends_at_the_login_time_out_not_the_session_time_out(self):
        # Every member refuses the connection; ZKSessionTimeout stays at its
        # 60 s default. The bound is generous: only the login time-out can
        # end the connect before it.
        ensemble = "127.0.0.1:%d,127.0.0.1:%d" % (free_port(), free_port())
        for mode in ("1", "ZooKeeper"):
            with self.subTest(mode):
                started = time.monotonic()
                state, message = refused_connect(self, discovery_keys(ensemble, mode, NAMESPACE), 5)
                elapsed = time.monotonic() - started
                self.assertEqual("HYT00", state, message)
                # The ensemble by its key and the bound that ended the wait.
                self.assertRegex(message, r"\(10307\) The connection to the ZooKeeper ensemble %s \(Host\) failed: "
                                 r"no member of it opened a session within \d+ ms, what the login time-out "
                                 r"\(SQL_ATTR_LOGIN_TIMEOUT\) left of the connect\." % re.escape(ensemble))
                self.assertLess(elapsed, 40, message)

    def test_what_the_namespace_lacks_is_named(self):
        zookeeper = ZooKeeper()
        try:
            zookeeper.create("/ferrow-empty")
            zookeeper.create("/ferrow-plain")
            zookeeper.create("/ferrow-plain/serverUri=127.0.0.1:1;version=3.5.1;sequence=0000000001")
            zookeeper.create("/ferrow-passiveActivePassiveHA")
            zookeeper.create("/ferrow-passiveActivePassiveHA/instances")
            zookeeper.create("/ferrow-passiveActivePassiveHA/instances/one", PASSIVE_RECORD)
            ensemble = "127.0.0.1:%d" % zookeeper.port
            # namespace, more DSN lines, phrases
            cases = [
                ("ferrow-none", "", ["has no namespace /ferrow-none (ZKNamespace)", ensemble]),
                ("ferrow-empty", "", ["namespace /ferrow-empty (ZKNamespace)", "is empty", ensemble]),
                ("ferrow-plain", ";ZKForceActivePassiveHA=1",
                 ["namespace /ferrow-plain (ZKNamespace)", "no ActivePassiveHA record of an active server",
                  'child znode "instances"']),
                ("ferrow-passiveActivePassiveHA", "",
                 ["namespace /ferrow-passiveActivePassiveHA (ZKNamespace)",
                  "no ActivePassiveHA record of an active server"]),
            ]
            for namespace, extra, phrases in cases:
                with self.subTest(namespace):
                    keys = discovery_keys(ensemble, "ZooKeeper", namespace) + extra
                    state, message = refused_connect(self, keys, 30)
                    self.assertEqual("HY000", state, message)
                    self.assertNotIn("connection to the ZooKeeper ensemble failed", message)
                    for phrase in phrases:
                        self.assertIn(phrase, message)
        finally:
            zookeeper.close()


def main():
    global SERVER, BUILD, WORK
    SERVER, BUILD = sys.argv[1:3]
    WORK = tempfile.mkdtemp(prefix="ferrow-zookeeper-dsn-")
    try:
        prefix = os.path.join(WORK, "prefix")
        subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix, "--component", "driver"], check=True,
                       stdout=subprocess.DEVNULL)
        system = os.path.join(WORK, "system")
        os.makedirs(system)
        os.environ.update(ODBCSYSINI=system, ODBCINI=os.path.join(WORK, "odbc.ini"), LC_ALL="C.UTF-8")
        subprocess.run(["odbcinst", "-i", "-d", "-f", os.path.join(prefix, "share/ferrow/odbcinst.ini")], check=True,
                       stdout=subprocess.DEVNULL)
        for variable in ("TAVROFERROWINI", "ERRORMESSAGESPATH"):
            os.environ.pop(variable, None)
        result = unittest.main(argv=sys.argv[:1], exit=False, verbosity=2).result
        return 0 if result.wasSuccessful() else 1
    finally:
        shutil.rmtree(WORK, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
