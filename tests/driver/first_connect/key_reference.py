"""key_reference.py SERVER LIBRARY TABLE: every connection key the driver
reads is in the key table that the reference docs/connection-keys.md is
written from. The driver logs each key it looks up ("Reading K from ..."),
so connects over each transport and road of the connect procedure, against
ferrow-hs2-server run as children (and discovery against nothing), with
debug logging, show which keys it reads; each must be a key or an alias of
the table. The roads include two-way TLS (a client certificate and an
encrypted key pass phrase), server type 4 (OCI sign-in) and a file DSN.
A key read only from the driver configuration file must be in the table's
group for that file, and a key of that group must never be read from the
connection string."""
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

READ_LINE = re.compile(r"Reading ([A-Za-z0-9_.]+) from (connection string/DSN|driver-wide configurations)\.")
# Keys read from the driver configuration file alone (the driver-wide reader
# logs each under this line).
DRIVER_WIDE_LINE = re.compile(r"Reading ([A-Za-z0-9_.]+) from the driver configuration file only\.")
CONFIGURATION_GROUP = "Driver configuration file"
ROW = re.compile(r'^DRUNE_CONNECTION_KEY\("[^"]*", "([^"]*)", "([^"]*)"', re.M)
# Families of keys named by their prefix: any name, or one of the table's
# keys for a second endpoint (the table's rows "OAuth_*" and "QLSD_*").
PREFIXES = ("SSP_", "http.header.")
ENDPOINT_PREFIXES = ("OAuth_", "QLSD_")


GROUP_ROW = re.compile(r'^DRUNE_CONNECTION_KEY\("([^"]*)", "([^"]*)", "([^"]*)"', re.M)


def table_names(path, configuration=None):
    """The table's keys and aliases, in lower case: of the configuration
    file's group when configuration is True, of the other groups when False,
    of all when None."""
    names = set()
    for group, key, aliases in GROUP_ROW.findall(open(path).read()):
        if configuration is not None and group.startswith(CONFIGURATION_GROUP) != configuration:
            continue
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
        absent = os.path.join(work, "absent.pem")
        oci_config = os.path.join(work, "oci.config")
        with open(oci_config, "w") as config:
            config.write("[DEFAULT]\nuser=ocid1.user.oc1..a\nfingerprint=00:00\ntenancy=ocid1.tenancy.oc1..a\n"
                         "region=us-ashburn-1\nkey_file=%s\n" % absent)
        file_dsn = os.path.join(work, "file.dsn")
        with open(file_dsn, "w") as dsn:
            dsn.write("[ODBC]\nSchema=default\n")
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
                         "Host=127.0.0.1;Port=%d;UseProxy=1;ProxyHost=127.0.0.1;ProxyPort=1" % sasl.port,
                         # Two-way TLS: the client's certificate and key.
                         "Host=127.0.0.1;Port=%d;AuthMech=3;UID=u;PWD=p;SSL=1;TwoWaySSL=1;ClientCert=%s;"
                         "ClientPrivateKey=%s;EncryptedClientPrivateKeyPWD=00" % (sasl.port, absent, absent),
                         # Server type 4: OCI sign-in with an API key file.
                         "Host=127.0.0.1;Port=%d;SparkServerType=4;OCIConfigFile=%s;OCIWebServerTimeout=1"
                         % (http.port, oci_config),
                         # A file DSN whose keys the connection string names.
                         "Host=127.0.0.1;Port=%d;FILEDSNPATH=%s;ConfigsFromFileDSN=Schema" % (sasl.port, file_dsn)]:
                try_connect(keys)
        read, where = set(), {}
        for log in glob.glob(os.path.join(work, "*.log")):
            text = open(log, errors="replace").read()
            for key, source in READ_LINE.findall(text):
                read.add(key)
                where.setdefault(key.lower(), set()).add(source)
            for key in DRIVER_WIDE_LINE.findall(text):
                read.add(key)
                where.setdefault(key.lower(), set()).add("the configuration file alone")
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
        configuration = table_names(table, True)
        misplaced = sorted(key for key in read if (key.lower() in configuration) !=
                           (where.get(key.lower()) == {"the configuration file alone"}))
        if misplaced:
            print("keys in the wrong group of %s (read from %s):\n  %s" % (
                table, where, "\n  ".join("%s: %s" % (key, sorted(where[key.lower()])) for key in misplaced)))
            return 1
        for key in ("EncryptedClientPrivateKeyPWD", "keyFilePassword", "EncryptedKeyFilePassword", "FILEDSNPATH",
                    "AnonymousPWD"):
            if key not in read:
                print("no connect read %s: a road of the test is not taken" % key)
                return 1
        print("all %d keys read are in the table" % len(read))
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
