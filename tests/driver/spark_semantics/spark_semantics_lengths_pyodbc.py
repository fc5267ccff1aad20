"""spark_semantics_lengths_pyodbc.py SERVER LIBRARY MESSAGES_DIR: pyodbc
through unixODBC and the product library to ferrow-hs2-server (a child on a
free port), checking that the server keeps CHAR(n) and VARCHAR(n) as Spark
does - a value longer than n characters fails its statement with Spark's
EXCEED_LIMIT_LENGTH (54006, which the driver hands on), blanks past n are
cut, CHAR reads padded to n - for literals on the native road and bound
values on the driver's own, and that the refusals of another session's
temporary table, an unknown schema and transaction statements carry Spark's
words and SQLSTATEs."""
import os
import sys
import unittest

import pyodbc

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "product_pyodbc"))
import product_pyodbc as base  # noqa: E402  (its server child and configuration)

KEYS = "AuthMech=0;ThriftTransport=0;UseNativeQuery=1"
# The driver's own road: it rewrites the statement and writes parameters
# into it, as the server takes no parameter markers.
ENGINE_KEYS = "AuthMech=0;ThriftTransport=0;UseNativeQuery=0"
TOO_LONG = ("54006", "[EXCEED_LIMIT_LENGTH] Exceeds char/varchar type length limitation: 4.")


class DeclaredLengths(unittest.TestCase):
    server = None

    @classmethod
    def connect(cls, keys):
        return pyodbc.connect("DRIVER={%s};Host=127.0.0.1;Port=%d;%s" % (base.DRIVER_NAME, cls.server.port, keys),
                              autocommit=True)

    @classmethod
    def setUpClass(cls):
        cls.connection = cls.connect(KEYS)
        cls.engine_connection = cls.connect(ENGINE_KEYS)

    @classmethod
    def tearDownClass(cls):
        cls.engine_connection.close()
        cls.connection.close()

    def setUp(self):
        cursor = self.connection.cursor()
        cursor.execute("DROP TABLE IF EXISTS sized")
        cursor.execute("CREATE TABLE sized (id INT, c CHAR(4), v VARCHAR(4))")

    def assertRefused(self, raised, state, message):
        self.assertEqual(raised.exception.args[0], state, raised.exception.args)
        self.assertIn(message, raised.exception.args[1])

    def test_values_longer_than_the_declared_length_are_refused(self):
        # (road, statement, parameters, refused); Spark counts characters:
        # "\u00e9\u00e9\u00e9\u00e9" is four of them in eight bytes.
        cases = [
            ("native", "INSERT INTO sized VALUES (1, 'ab', 'abcd')", (), False),
            ("native", "INSERT INTO sized VALUES (2, '\u00e9\u00e9\u00e9\u00e9', 'x   ')", (), False),
            ("native", "INSERT INTO sized VALUES (3, 'abc      ', 'abcd      ')", (), False),
            ("engine", "INSERT INTO sized VALUES (?, ?, ?)", (4, "\u20ac", "\u20ac\u20ac\u20ac\u20ac"), False),
            ("engine", "INSERT INTO sized VALUES (?, ?, ?)", (5, "", "pad  "), False),
            ("native", "INSERT INTO sized VALUES (9, 'abcde', NULL)", (), True),
            ("native", "INSERT INTO sized VALUES (9, NULL, '\u00e9\u00e9\u00e9\u00e9\u00e9')", (), True),
            ("native", "INSERT INTO sized VALUES (9, 'a', 'abcd e')", (), True),
            ("native", "INSERT INTO sized SELECT 9, 'a', CONCAT(v, 'x') FROM sized WHERE id = 1", (), True),
            ("native", "UPDATE sized SET c = 'abcde' WHERE id = 1", (), True),
            ("engine", "INSERT INTO sized VALUES (?, ?, ?)", (9, "abcde", None), True),
            ("engine", "INSERT INTO sized VALUES (?, ?, ?)", (9, None, "\u20ac\u20ac\u20ac\u20ac\u20ac"), True),
            ("engine", "UPDATE sized SET v = ? WHERE id = ?", ("toolong", 1), True),
        ]
        roads = {"native": self.connection, "engine": self.engine_connection}
        for road, sql, parameters, refused in cases:
            with self.subTest(sql, road=road, parameters=parameters):
                cursor = roads[road].cursor()
                if not refused:
                    cursor.execute(sql, *parameters)
                    continue
                # The driver checks no length of its own: the server's
                # refusal arrives as it sent it.
                with self.assertRaises(pyodbc.Error) as raised:
                    cursor.execute(sql, *parameters)
                self.assertRefused(raised, *TOO_LONG)
        expected = [(1, "ab  ", "abcd"), (2, "\u00e9\u00e9\u00e9\u00e9", "x   "), (3, "abc ", "abcd"),
                    (4, "\u20ac   ", "\u20ac\u20ac\u20ac\u20ac"), (5, "    ", "pad ")]
        for road, connection in roads.items():
            with self.subTest("read back", road=road):
                rows = connection.cursor().execute("SELECT id, c, v FROM sized ORDER BY id").fetchall()
                self.assertEqual([tuple(row) for row in rows], expected)

    def test_the_catalog_reports_the_declared_lengths(self):
        for road, connection in (("native", self.connection), ("engine", self.engine_connection)):
            with self.subTest(road=road):
                columns = connection.cursor().columns(table="sized").fetchall()
                self.assertEqual([(c.column_name, c.type_name, c.column_size) for c in columns],
                                 [("id", "INT", 10), ("c", "CHAR", 4), ("v", "VARCHAR", 4)])

    def test_refusals_carry_sparks_words_and_states(self):
        owner = self.connect(KEYS)
        try:
            owner.cursor().execute("CREATE TEMPORARY TABLE owned_tmp (a STRING)")
            not_found = "[TABLE_OR_VIEW_NOT_FOUND] The table or view `%s` cannot be found."
            # (road, statement, SQLSTATE, words); the driver's own road
            # names the table with its schema.
            cases = [
                ("native", "SELECT * FROM owned_tmp", "42P01", not_found % "owned_tmp"),
                ("native", "INSERT INTO owned_tmp VALUES ('x')", "42P01", not_found % "owned_tmp"),
                ("engine", "SELECT * FROM owned_tmp", "42P01", "[TABLE_OR_VIEW_NOT_FOUND] The table or view"),
                ("native", "USE nosuchdb", "42704", "[SCHEMA_NOT_FOUND] The schema `nosuchdb` cannot be found."),
                # Spark's refusal has no SQLSTATE: the driver reports its
                # syntax-or-access one for a statement the server's parser
                # refused.
                ("native", "COMMIT", "42000", "ParseException: Operation not allowed: COMMIT."),
                ("native", "ROLLBACK", "42000", "ParseException: Operation not allowed: ROLLBACK."),
                ("native", "START TRANSACTION", "42000", "Operation not allowed: START TRANSACTION."),
                ("native", "BEGIN", "42601", "[PARSE_SYNTAX_ERROR] Syntax error at or near 'BEGIN'"),
            ]
            roads = {"native": self.connection, "engine": self.engine_connection}
            for road, sql, state, message in cases:
                with self.subTest(sql, road=road):
                    with self.assertRaises(pyodbc.Error) as raised:
                        roads[road].cursor().execute(sql)
                    self.assertRefused(raised, state, message)
            # The owner reads its own table still.
            self.assertEqual(owner.cursor().execute("SELECT COUNT(*) FROM owned_tmp").fetchone()[0], 0)
        finally:
            owner.close()
        with self.subTest("Schema at connect"):
            # At protocol V10 the session has no initial namespace: the
            # driver runs USE once the session is open, and a refusal of
            # both its forms is the driver's own failure to set the
            # database, naming the server's words and state for each.
            with self.assertRaises(pyodbc.Error) as raised:
                self.connect(KEYS + ";Schema=nosuchdb")
            self.assertRefused(raised, "HY000", "(10503) The initial database nosuchdb could not be set.")
            self.assertIn("First attempt: [Tavro][FerrowODBC] (10500) The server's SQL compiler rejected the "
                          "statement, reporting SQLSTATE 42704: Error running query: [SCHEMA_NOT_FOUND]",
                          raised.exception.args[1])
            self.assertIn("Second attempt: ", raised.exception.args[1])


def main():
    return base.run_case_against_server(DeclaredLengths, "ferrow-spark-lengths-")


if __name__ == "__main__":
    sys.exit(main())
