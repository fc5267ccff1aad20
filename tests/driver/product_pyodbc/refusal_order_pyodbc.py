"""refusal_order_pyodbc.py SERVER LIBRARY MESSAGES_DIR: when the SQL engine
refuses a statement holding an ODBC escape, which the server cannot read,
pyodbc (which shows the first diagnostic record alone) shows the engine's
reason, a long statement quoted by a bounded part, and the text never goes
to the server as written; the driver's log holds the refusal and the whole
statement. A missing table is reported as missing
first, whether its schema is named or not. Through unixODBC and the product library against
ferrow-hs2-server run here as a child on 127.0.0.1, binary transport, default
road, with and without the fallback to the text as written after a
translated statement fails."""
import os
import sys
import unittest

import pyodbc

import product_pyodbc as base

# The server's refusal of the ODBC escape it does not read.
SERVER_REFUSAL = 'unrecognized token: "{"'
# The component of the server's refusals; the engine's are its own or those
# of the support layer that reads its literals.
SERVER_COMPONENT = "[FerrowODBC]"
# The log line of the engine's refusal kept, and of a server's refusal.
LOGGED = ("The SQL engine refused a text the server cannot read as written",)
LOGGED_SERVER_REFUSAL = ("The server refused the text as written",)
# name, statement, the class of the engine's SQLSTATE, its reason.
STATEMENTS = [
    ("unknown function", "SELECT {fn NOSUCHFN(1)}", "42", "NOSUCHFN"),
    ("nested too deep", "SELECT " + "{fn ABS(" * 400 + "1" + ")}" * 400, "42", "nested too deeply"),
    # Deeper than a record ODBC reports (its length is 16 bits) would be,
    # were the statement quoted whole.
    ("nested past a record's length", "SELECT " + "{fn ABS(" * 5000 + "1" + ")}" * 5000, "42",
     "nested too deeply"),
    ("malformed date escape", "SELECT {d 'not-a-date'}", "22", "not-a-date"),
]
# The longest message a record of the engine's holds: the statement is
# quoted by its first 200 bytes or those around the error.
LONGEST_ENGINE_MESSAGE = 600


class RefusalOrder(unittest.TestCase):
    server = None

    def connect(self, keys):
        return pyodbc.connect("DRIVER={%s};Host=127.0.0.1;Port=%d;AuthMech=0;ThriftTransport=0%s"
                              % (base.DRIVER_NAME, self.server.port, keys), autocommit=True)

    def logged_lines(self, parts):
        logs = os.path.join(base.WORK, "logs")
        count = 0
        for name in os.listdir(logs):
            with open(os.path.join(logs, name), errors="replace") as log:
                count += sum(all(part in line for part in parts) for line in log)
        return count

    def logged_refusals(self):
        return self.logged_lines(LOGGED)

    def test_the_engines_reason_is_the_first_record(self):
        for keys in ("", ";DisableTranslatedToOriginalQueryFallback=1"):
            connection = self.connect(keys)
            try:
                cursor = connection.cursor()
                for name, statement, state_class, reason in STATEMENTS:
                    with self.subTest(statement=name, keys=keys):
                        before = self.logged_refusals()
                        before_server = self.logged_lines(LOGGED_SERVER_REFUSAL)
                        whole = LOGGED + ("The statement: " + statement,)
                        before_whole = self.logged_lines(whole)
                        with self.assertRaises(pyodbc.Error) as raised:
                            cursor.execute(statement).fetchall()
                        state, message = raised.exception.args[0], raised.exception.args[1]
                        shown = message[:300]
                        self.assertEqual(state[:2], state_class, shown)
                        self.assertIsInstance(raised.exception, pyodbc.ProgrammingError if state_class == "42"
                                              else pyodbc.DataError)
                        self.assertNotIn(SERVER_COMPONENT, message, shown)
                        self.assertIn(reason, message, shown)
                        self.assertNotIn(SERVER_REFUSAL, message, shown)
                        self.assertLess(len(message), LONGEST_ENGINE_MESSAGE, shown)
                        # The log has the statement whole, beside the refusal.
                        self.assertEqual(self.logged_lines(whole), before_whole + 1)
                        self.assertEqual(self.logged_refusals(), before + 1)
                        # The server never had the text to refuse.
                        self.assertEqual(self.logged_lines(LOGGED_SERVER_REFUSAL), before_server)
                # The statement stays usable.
                self.assertEqual(cursor.execute("SELECT 7").fetchall()[0][0], 7)
            finally:
                connection.close()

    def test_a_missing_table_is_reported_missing_first(self):
        # default is a keyword to the engine, not to Spark: the engine's
        # first reading fails at it, yet the statement's fault is the table.
        for keys in ("", ";DisableTranslatedToOriginalQueryFallback=1"):
            connection = self.connect(keys)
            try:
                cursor = connection.cursor()
                for statement in ("SELECT * FROM default.no_sales LIMIT 10", "SELECT * FROM no_sales LIMIT 10",
                                  "SELECT * FROM `default`.no_sales"):
                    with self.subTest(statement=statement, keys=keys):
                        with self.assertRaises(pyodbc.ProgrammingError) as raised:
                            cursor.execute(statement).fetchall()
                        state, message = raised.exception.args[0], raised.exception.args[1]
                        self.assertIn(state, ("42S02", "42P01"), message)
                        self.assertIn("no_sales", message)
                        self.assertNotIn("yntax error", message)
                # The table once made is found by the same statement.
                cursor.execute("CREATE TABLE IF NOT EXISTS default.no_sales (id INT)")
                self.assertEqual(cursor.execute("SELECT * FROM default.no_sales LIMIT 10").fetchall(), [])
                cursor.execute("DROP TABLE default.no_sales")
            finally:
                connection.close()


def main():
    return base.run_case_against_server(RefusalOrder, "ferrow-refusals-")


if __name__ == "__main__":
    sys.exit(main())
