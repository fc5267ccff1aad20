"""runtime_messages.py SERVER LIBRARY SOURCE_ROOT: the messages whose text is
built at run time, each provoked for real through pyodbc, unixODBC and the
built product library against ferrow-hs2-server (children on 127.0.0.1,
certificates made here with the openssl command): every encrypted setting
the build cannot decrypt, each refused certificate and an unreadable trust
file over HTTPS (beside the same over binary TLS), and a socket time-out
while connecting and once connected. Each message names its cause, and
none shows what the message files' scan (tests/DSI/message_internals_scan.py)
forbids, nor a library constant, a library or driver function, or a source
expression: texts that scan cannot see, since they are put together from
what the libraries answered."""
import os
import re
import shutil
import sys
import tempfile
import unittest

import pyodbc

sys.dont_write_bytecode = True
import first_connect  # noqa: E402
from first_connect import Server, at, free_port, make_certificates, tls  # noqa: E402

DRIVER_NAME = first_connect.DRIVER_NAME
# Valid hex of two AES blocks that no key of any build encrypted.
NOT_ENCRYPTED_HERE = "00112233445566778899aabbccddeeff" * 2
NOT_DECRYPTED = "was not encrypted with the key of this driver build"

RUNTIME_FAULTS = (
    ("a library constant", re.compile(r"\b[A-Z]{2,}_[A-Z0-9_]{2,}\b")),
    ("a library function", re.compile(r"\b(?:SSL|EVP|BIO|X509|ERR|PEM|zoo|zookeeper|curl)_\w+")),
    ("a function name before a colon", re.compile(r"\b[a-z]+(?:[A-Z][a-z0-9]*)+:")),
    ("a source expression", re.compile(r"\w\([^()]*(?:\.|&|->)[^()]*\)")),
)


def internals(message, scan):
    """What the message shows that a user should not read."""
    found = scan.text_faults("runtime", message, KEYS)
    found += ["%s (%s)" % (what, hit.group(0)) for what, pattern in RUNTIME_FAULTS for hit in pattern.finditer(message)]
    return found


SCAN = None
SOURCE_ROOT = None
KEYS = set()


class RuntimeMessages(unittest.TestCase):
    def assertNamesItsCause(self, server_arguments, keys, state, phrases, timeout=10, statement=None):
        """Connect (and run the statement, if any) and check the failure."""
        with Server(*server_arguments) as server:
            connection_string = "DRIVER={%s};Host=127.0.0.1;Port=%d;%s" % (DRIVER_NAME, server.port, keys)
            with self.assertRaises(pyodbc.Error) as caught:
                connection = pyodbc.connect(connection_string, autocommit=True, timeout=timeout)
                try:
                    connection.cursor().execute(statement or "SELECT 1").fetchall()
                finally:
                    connection.close()
        got_state, message = caught.exception.args[0], caught.exception.args[1]
        self.assertEqual(state, got_state, message)
        for phrase in phrases:
            self.assertIn(phrase, message)
        self.assertEqual([], internals(message, SCAN), message)
        return message

    def test_a_value_not_encrypted_with_this_builds_key(self):
        proxy_port = free_port()
        key_file = at("client-key.pem")
        cases = [
            ("EncryptedPWD", (), "AuthMech=3;UID=u;EncryptedPWD=%s"),
            ("ProxyEncryptedPWD", (), "AuthMech=3;UID=u;PWD=p;UseProxy=1;ProxyHost=127.0.0.1;ProxyPort=%d;"
                                      "ProxyUID=pu;ProxyEncryptedPWD=%%s" % proxy_port),
            ("EncryptedClientPrivateKeyPWD", tls("good"),
             "AuthMech=3;UID=u;PWD=p;SSL=1;TrustedCerts=%s;TwoWaySSL=1;ClientCert=%s;ClientPrivateKey=%s;"
             "EncryptedClientPrivateKeyPWD=%%s" % (at("ca.pem"), at("good.pem"), key_file)),
            ("Auth_Encrypted_Access_Token", ("--http", "cliservice"),
             "AuthMech=11;Auth_Flow=0;ThriftTransport=2;HTTPPath=cliservice;Auth_Encrypted_Access_Token=%s"),
            ("EncryptedKeyFilePassword", (), "SparkServerType=4;OCIConfigFile=%s;EncryptedKeyFilePassword=%%s"
             % at("oci-config")),
        ]
        for name, arguments, keys in cases:
            with self.subTest(name):
                self.assertNamesItsCause(arguments, keys % NOT_ENCRYPTED_HERE, "HY000", [NOT_DECRYPTED])

    def test_each_refused_certificate_and_an_unreadable_trust_file_over_https_and_binary_tls(self):
        ca = at("ca.pem")
        # name, certificate, trust file, phrases
        cases = [
            ("expired certificate", "expired", ca, ["certificate has expired"]),
            ("certificate not yet valid", "future", ca, ["not valid yet"]),
            ("unknown issuer", "stranger", ca,
             ["certificate authority that is not among the trusted certificates (%s)" % ca]),
            ("host name", "wrong-host", ca, ["not issued for the host name 127.0.0.1"]),
            ("unreadable trust file", "good", at("missing.pem"),
             ["trusted certificates file %s (TrustedCerts) cannot be read" % at("missing.pem")]),
        ]
        transports = [
            ("HTTPS", ("--https", "cliservice"), "AuthMech=3;UID=u;PWD=p;ThriftTransport=2;HTTPPath=cliservice"),
            ("binary TLS", (), "AuthMech=3;UID=u;PWD=p;ThriftTransport=1"),
        ]
        for transport, arguments, keys in transports:
            for name, certificate, trusted, phrases in cases:
                with self.subTest(transport=transport, case=name):
                    self.assertNamesItsCause(arguments + tls(certificate), keys + ";SSL=1;TrustedCerts=" + trusted,
                                             "08001", phrases)

    def test_a_socket_time_out_names_the_wait_and_its_key(self):
        slow_open = ("--no-sasl", "--fault", "call=OpenSession,occurrence=0,kind=delay,delay=20000")
        slow_execute = ("--no-sasl", "--fault", "call=ExecuteStatement,occurrence=0,kind=delay,delay=20000")
        plain = "AuthMech=0;ThriftTransport=0;SocketTimeout=1"
        with self.subTest("connecting"):
            # Silent at the first reply: it may be another framing, too.
            self.assertNamesItsCause(slow_open, plain, "HYT01", ["within the socket time-out (SocketTimeout)"])
        with self.subTest("connected"):
            self.assertNamesItsCause(slow_execute, plain + ";SocketTimeoutAfterConnected=1", "HYT01",
                                     ["socket time-out of 1 seconds (SocketTimeout)"], statement="SELECT 2")

    def test_the_scan_finds_what_it_looks_for(self):
        # The texts the driver gave before: each is caught.
        for text in ("(11018) OpenSSL failed in EVP_DecryptFinal_ex(de.Get(), &decryptedText[0] + len, &f_len): x",
                     "The HTTP connection failed: loadTrustedCertificates: No such file or directory",
                     "The HTTP connection failed: SSL_connect: certificate verify failed",
                     "the connection to it was closed. Detail: THRIFT_EAGAIN (timed out)"):
            with self.subTest(text):
                self.assertNotEqual([], internals(text, SCAN))
        # Sound texts, with key names and paths, pass.
        for text in ("The server did not answer within the socket time-out of 1 seconds (SocketTimeout).",
                     "The trusted certificates file /tmp/x/missing.pem (TrustedCerts) cannot be read: No such file",
                     "Auth_Encrypted_Access_Token and Min_TLS are keys."):
            with self.subTest(text):
                self.assertEqual([], internals(text, SCAN))


def main():
    global SCAN, SOURCE_ROOT, KEYS
    first_connect.SERVER, first_connect.LIBRARY, SOURCE_ROOT = sys.argv[1:4]
    sys.path.insert(0, os.path.join(SOURCE_ROOT, "tests", "DSI"))
    import message_internals_scan  # noqa: E402
    SCAN = message_internals_scan
    KEYS = SCAN.message_keys(SOURCE_ROOT)
    first_connect.WORK = tempfile.mkdtemp(prefix="ferrow-runtime-messages-")
    try:
        make_certificates()
        shutil.copy(at("good.key"), at("client-key.pem"))
        with open(at("oci-config"), "w") as config:
            config.write("[DEFAULT]\nuser=ocid1.user.oc1..x\nfingerprint=00:11\ntenancy=ocid1.tenancy.oc1..x\n"
                         "region=us-ashburn-1\nkey_file=%s\n" % at("good.key"))
        with open(at("odbcinst.ini"), "w") as drivers:
            drivers.write("[%s]\nDriver=%s\n" % (DRIVER_NAME, first_connect.LIBRARY))
        open(at("odbc.ini"), "w").close()
        os.environ.update(ODBCSYSINI=first_connect.WORK, ODBCINI=at("odbc.ini"), LC_ALL="C.UTF-8")
        for variable in ("TAVROFERROWINI", "ERRORMESSAGESPATH"):
            os.environ.pop(variable, None)
        result = unittest.main(argv=sys.argv[:1], exit=False, verbosity=2).result
        return 0 if result.wasSuccessful() else 1
    finally:
        shutil.rmtree(first_connect.WORK, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
