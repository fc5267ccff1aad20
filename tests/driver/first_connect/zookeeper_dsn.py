"""zookeeper_dsn.py SERVER BUILD_DIR: ZooKeeper discovery as the README
writes it, through the driver installed by `cmake --install` into a
temporary prefix and registered with `odbcinst -i -d`, pyodbc and unixODBC.
A real ZooKeeper (the Debian package) runs as a child on 127.0.0.1 with a
registration of ferrow-hs2-server under the namespace, written with zkCli.sh
as a HiveServer2 writes it; the DSN names the ensemble, the mode and the
namespace and no Port. The mode is given by its number and by its name."""
import os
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
        self.directory = os.path.join(WORK, "zookeeper")
        os.makedirs(self.directory)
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

    def create(self, path):
        environment = dict(os.environ, ZOO_LOG_DIR=self.directory, **JAVA_ENV)
        output = subprocess.run([ZOOKEEPER_BIN + "/zkCli.sh", "-server", "127.0.0.1:%d" % self.port, "create", path],
                                env=environment, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True).stdout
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
