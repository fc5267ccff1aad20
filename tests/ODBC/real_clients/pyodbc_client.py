"""pyodbc through unixODBC to the test driver's sample data: the DSN given as
the first argument carries SampleData=1. Each test opens its own connection,
so the connection-private table sink starts empty in each."""
import sys
import threading
import unittest

import pyodbc

DSN = None

PEOPLE = [(1, "Ann", 91.5), (2, "Zoë", None), (3, "José", 77.25), (4, "東京", 60.0)]
# 100000 characters, 110000 UTF-8 bytes: longer than any buffer on the way.
LONG_BODY = "ÀBCDEFGHIJ" * 10000


class SampleDataTest(unittest.TestCase):
    def setUp(self):
        # The default connect turns auto-commit off, as most applications
        # leave it.
        self.connection = pyodbc.connect("DSN=" + DSN)
        self.cursor = self.connection.cursor()

    def tearDown(self):
        self.connection.close()

    def rows(self, sql, *params):
        return [tuple(row) for row in self.cursor.execute(sql, *params).fetchall()]

    def sink(self):
        return self.rows("SELECT * FROM sink")

    def assertSameText(self, text, expected):
        # Long texts: where they part, not the whole of both.
        if text != expected:
            at = next((i for i, pair in enumerate(zip(text, expected)) if pair[0] != pair[1]),
                      min(len(text), len(expected)))
            self.fail("%d characters for %d, apart from %d on: %r" % (len(text), len(expected), at, text[at:at + 4]))

    def test_driver_information(self):
        # Text through SQLGetInfoW, numbers as they are.
        self.assertEqual(self.connection.getinfo(pyodbc.SQL_DATA_SOURCE_NAME), DSN)
        self.assertEqual(self.connection.getinfo(pyodbc.SQL_DRIVER_ODBC_VER), "03.80")
        self.assertEqual(self.connection.getinfo(pyodbc.SQL_IDENTIFIER_QUOTE_CHAR), '"')
        self.assertIsInstance(self.connection.getinfo(pyodbc.SQL_MAX_CURSOR_NAME_LEN), int)

    def test_rows_with_non_ascii_text(self):
        self.assertEqual(self.rows("SELECT * FROM people"), PEOPLE)

    def test_description_names_types_and_sizes(self):
        # A floating point column's size is its binary precision, the bits
        # of its mantissa.
        self.cursor.execute("SELECT * FROM people")
        self.assertEqual(
            [tuple(column) for column in self.cursor.description],
            [("id", int, None, 10, 10, 0, False),
             ("name", str, None, 64, 64, 0, True),
             ("score", float, None, 53, 53, 0, True)])

    def test_fetchone_then_the_rest(self):
        self.cursor.execute("SELECT * FROM numbers")
        self.assertEqual(tuple(self.cursor.fetchone()), (1, "row 1"))
        self.assertEqual(tuple(self.cursor.fetchone()), (2, "row 2"))
        rest = self.cursor.fetchall()
        self.assertEqual((len(rest), tuple(rest[-1])), (998, (1000, "row 1000")))
        self.assertIsNone(self.cursor.fetchone())

    def test_literals_and_several_results(self):
        self.cursor.execute("select -7, 'it''s', NULL; SELECT 'Ωmega'")
        self.assertEqual([column[0] for column in self.cursor.description], ["c1", "c2", "c3"])
        self.assertEqual([tuple(row) for row in self.cursor.fetchall()], [(-7, "it's", None)])
        self.assertTrue(self.cursor.nextset())
        self.assertEqual([tuple(row) for row in self.cursor.fetchall()], [("Ωmega",)])
        self.assertFalse(self.cursor.nextset())

    def test_long_value_read_back_exactly(self):
        documents = self.rows("SELECT * FROM documents")
        self.assertEqual([row[0] for row in documents], [1, 2])
        self.assertEqual(documents[0][1], "short")
        self.assertSameText(documents[1][1], LONG_BODY)

    def test_long_value_through_a_parameter(self):
        # Characters outside the basic plane travel as surrogate pairs in the
        # driver manager's wide text; pieces may split them.
        body = "ü€😀" * 30000 + LONG_BODY
        self.cursor.execute("INSERT INTO sink VALUES (?, ?)", 1, body)
        self.assertEqual(self.cursor.rowcount, 1)
        [(sink_id, sink_body)] = self.sink()
        self.assertEqual(sink_id, 1)
        self.assertSameText(sink_body, body)

    def test_executemany(self):
        for fast in (False, True):
            with self.subTest(fast_executemany=fast):
                self.cursor.fast_executemany = fast
                sets = [(1, "one"), (2, "zwei ü"), (3, "東京"), (4, "")]
                self.cursor.executemany("INSERT INTO sink VALUES (?, ?)", sets)
                self.assertEqual(self.sink(), sets)
                self.cursor.execute("DELETE FROM sink")
                self.assertEqual(self.cursor.rowcount, 4)
                self.assertEqual(self.sink(), [])

    def test_parameterised_insert_and_null_id_refused(self):
        self.cursor.execute("INSERT INTO sink VALUES (?, ?)", 7, "seven")
        with self.assertRaises(pyodbc.IntegrityError) as raised:
            self.cursor.execute("INSERT INTO sink VALUES (?, ?)", None, "no id")
        self.assertEqual(raised.exception.args[0], "23000")
        self.assertEqual(self.sink(), [(7, "seven")])

    def test_bad_query_raises_with_sqlstate(self):
        with self.assertRaises(pyodbc.Error) as raised:
            self.cursor.execute("SELEKT 1")
        self.assertEqual(raised.exception.args[0], "42000")
        self.assertIn("unsupported statement", raised.exception.args[1])
        # The statement is usable afterwards.
        self.assertEqual(self.rows("SELECT 5"), [(5,)])

    def test_cancel_from_another_thread(self):
        # Cancels come until the execution ends: one before it starts
        # would find nothing to cancel.
        finished = threading.Event()

        def cancel():
            while not finished.wait(0.05):
                self.cursor.cancel()

        canceller = threading.Thread(target=cancel)
        canceller.start()
        try:
            with self.assertRaises(pyodbc.Error) as raised:
                self.cursor.execute("WAIT FOR CANCEL")
        finally:
            finished.set()
            canceller.join()
        self.assertEqual(raised.exception.args[0], "HY008")
        self.assertEqual(self.rows("SELECT 3"), [(3,)])

    def test_tables(self):
        self.assertEqual(
            [tuple(row)[:4] for row in self.cursor.tables()],
            [(None, "sample", name, "TABLE") for name in ("documents", "numbers", "people", "sink")])
        self.assertEqual([row.table_name for row in self.cursor.tables(table="%s")], ["documents", "numbers"])

    def test_columns(self):
        self.assertEqual(
            [(row.column_name, row.data_type, row.type_name, row.column_size, row.nullable, row.ordinal_position)
             for row in self.cursor.columns(table="people")],
            [("id", pyodbc.SQL_INTEGER, "INTEGER", 10, 0, 1),
             ("name", pyodbc.SQL_VARCHAR, "VARCHAR", 64, 1, 2),
             ("score", pyodbc.SQL_DOUBLE, "DOUBLE", 15, 1, 3)])


if __name__ == "__main__":
    DSN = sys.argv[1]
    unittest.main(argv=sys.argv[:1])
