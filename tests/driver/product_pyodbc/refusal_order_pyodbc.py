"""refusal_order_pyodbc.py SERVER LIBRARY MESSAGES_DIR: when the SQL engine
refuses a statement and the server then refuses the text as written, pyodbc
(which shows the first diagnostic record alone) shows the engine's reason;
the driver's log holds both refusals. Through unixODBC and the product library against
ferrow-hs2-server run here as a child on 127.0.0.1, binary transport, default
road, with and without the fallback to the text as written after a
translated statement fails."""
import os
import shutil
import sys
import tempfile
import unittest

import pyodbc

import product_pyodbc as base

# The server's refusal of the ODBC escape it does not read.
SERVER_REFUSAL = 'unrecognized token: "{"'
ENGINE_COMPONENT = "[SQLEngine]"
# The log line that names both refusals (its quotes escaped).
LOGGED = ("The server refused the text as written", "unrecognized token", "The SQL engine had refused it")
STATEMENTS = [
    ("unknown function", "SELECT {fn NOSUCHFN(1)}"),
    ("nested too deep", "SELECT " + "{fn ABS(" * 400 + "1" + ")}" * 400),
]


class RefusalOrder(unittest.TestCase):
    server = None

    def connect(self, keys):
        return pyodbc.connect("DRIVER={%s};Host=127.0.0.1;Port=%d;AuthMech=0;ThriftTransport=0%s"
                              % (base.DRIVER_NAME, self.server.port, keys), autocommit=True)

    def logged_refusals(self):
        logs = os.path.join(base.WORK, "logs")
        count = 0
        for name in os.listdir(logs):
            with open(os.path.join(logs, name), errors="replace") as log:
                count += sum(all(part in line for part in LOGGED) for line in log)
        return count

    def test_the_engines_reason_is_the_first_record(self):
        for keys in ("", ";DisableTranslatedToOriginalQueryFallback=1"):
            connection = self.connect(keys)
            try:
                cursor = connection.cursor()
                for name, statement in STATEMENTS:
                    with self.subTest(statement=name, keys=keys):
                        before = self.logged_refusals()
                        with self.assertRaises(pyodbc.Error) as raised:
                            cursor.execute(statement).fetchall()
                        state, message = raised.exception.args[0], raised.exception.args[1]
                        shown = message[:300]
                        self.assertEqual(state[:2], "42", shown)
                        self.assertIn(ENGINE_COMPONENT, message, shown)
                        self.assertNotIn(SERVER_REFUSAL, message, shown)
                        # The server's refusal is the second record (pyodbc
                        # shows none but the first): the log has both.
                        self.assertEqual(self.logged_refusals(), before + 1)
                # The statement stays usable.
                self.assertEqual(cursor.execute("SELECT 7").fetchall()[0][0], 7)
            finally:
                connection.close()


def main():
    base.SERVER, base.LIBRARY, base.MESSAGES = sys.argv[1:4]
    base.WORK = tempfile.mkdtemp(prefix="ferrow-refusals-")
    server = None
    try:
        base.write_configuration()
        server = base.Server(["--no-sasl"])
        RefusalOrder.server = server
        suite = unittest.defaultTestLoader.loadTestsFromTestCase(RefusalOrder)
        result = unittest.TextTestRunner(verbosity=2).run(suite)
        return 0 if result.wasSuccessful() else 1
    finally:
        if server is not None:
            server.stop()
        shutil.rmtree(base.WORK)


if __name__ == "__main__":
    sys.exit(main())
