"""key_reference.py SERVER LIBRARY TABLE: every connection key the driver
reads is in the key table that the reference docs/connection-keys.md is
written from. The driver logs each key it looks up ("Reading K from ..."),
so connects over each transport and road of the connect procedure, against
ferrow-hs2-server run as children (and discovery against nothing), with
debug logging, show which keys it reads; each must be a key or an alias of
the table."""
import glob
import os
import re
import shutil
import sys
import tempfile

import pyodbc

# The server helper of the neighbouring test, without leaving its byte code
# in the source tree.
sys.dont_write_bytecode = True
from first_connect import Server  # noqa: E402

READ_LINE = re.compile(r"Reading ([A-Za-z0-9_.]+) from (?:connection string/DSN|driver-wide configurations)\.")
ROW = re.compile(r'^DRUNE_CONNECTION_KEY\("[^"]*", "([^"]*)", "([^"]*)"', re.M)
# Families of keys named by their prefix: any name, or one of the table's
# keys for a second endpoint (the table's rows "OAuth_*" and "QLSD_*").
PREFIXES = ("SSP_", "http.header.")
ENDPOINT_PREFIXES = ("OAuth_", "QLSD_")


def table_names(path):
    names = set()
    for key, aliases in ROW.findall(open(path).read()):
        names.add(key.lower())
        names.update(alias.lower() for alias in aliases.split("|") if alias)
    return names


def try_connect(keys):
    try:
        pyodbc.connect("DRIVER={Ferrow Product};" + keys, autocommit=True, timeout=5).close()
    except pyodbc.Error:
        pass  # a connect that fails still reads its keys first


def main():
    server, library, table = sys.argv[1:4]
    work = tempfile.mkdtemp(prefix="ferrow-key-reference-")
    try:
        with open(os.path.join(work, "odbcinst.ini"), "w") as drivers:
            drivers.write("[Ferrow Product]\nDriver=%s\n" % library)
        open(os.path.join(work, "odbc.ini"), "w").close()
        # Test keys are read too, so that the table has to hold them.
        with open(os.path.join(work, "driver.ini"), "w") as config:
            config.write("[Driver]\nLogLevel=6\nLogPath=%s/\nEnableTestSettings=1\n" % work)
        os.environ.update(ODBCSYSINI=work, ODBCINI=os.path.join(work, "odbc.ini"),
                          TAVROFERROWINI=os.path.join(work, "driver.ini"))
        with Server(program=server) as sasl, Server("--no-sasl", program=server) as plain, \
                Server("--http", "cliservice", program=server) as http:
            for keys in ["Host=127.0.0.1;Port=%d" % sasl.port,
                         "Host=127.0.0.1;Port=%d;AuthMech=0;ThriftTransport=0;UseNativeQuery=1" % plain.port,
                         "Host=127.0.0.1;Port=%d;AuthMech=3;UID=u;PWD=p;SSL=1" % sasl.port,
                         "Host=127.0.0.1;Port=%d;AuthMech=3;UID=u;PWD=p;ThriftTransport=2;HTTPPath=cliservice"
                         % http.port,
                         "Host=127.0.0.1;Port=%d;AuthMech=11;Auth_Flow=0;Auth_AccessToken=t;ThriftTransport=2" % http.port,
                         "Host=127.0.0.1;Port=%d;AuthMech=1;KrbRealm=EXAMPLE.TEST" % sasl.port,
                         "Host=127.0.0.1:1;ServiceDiscoveryMode=1;ZKNamespace=hs2",
                         "Host=127.0.0.1:1;ServiceDiscoveryMode=2",
                         "Host=127.0.0.1;Port=%d;UseProxy=1;ProxyHost=127.0.0.1;ProxyPort=1" % sasl.port]:
                try_connect(keys)
        read = set()
        for log in glob.glob(os.path.join(work, "*.log")):
            read.update(READ_LINE.findall(open(log, errors="replace").read()))
        if len(read) < 50:
            print("the connects read only %d keys: is the debug log on?" % len(read))
            return 1
        names = table_names(table)
        def known(key):
            if key.lower() in names or key.startswith(PREFIXES):
                return True
            prefix = next((p for p in ENDPOINT_PREFIXES if key.startswith(p)), None)
            return prefix is not None and (prefix + "*").lower() in names and key[len(prefix):].lower() in names
        missing = sorted(key for key in read if not known(key))
        if missing:
            print("keys the driver reads that %s lacks:\n  %s" % (table, "\n  ".join(missing)))
            return 1
        print("all %d keys read are in the table" % len(read))
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
