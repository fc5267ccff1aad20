"""put_data_pyodbc.py SERVER LIBRARY MESSAGES_DIR: values sent at execution
in pieces (SQL_LEN_DATA_AT_EXEC, SQLParamData, SQLPutData) through ctypes,
unixODBC and the product library to ferrow-hs2-server run here as a child on
127.0.0.1, on the translated road. Each value is written into the statement
for the server whole, as a bound value is, and read back with pyodbc.

The texts are long and not ASCII, cut into pieces at places that split
characters, so a value converted or quoted piece by piece would come back
altered."""
import ctypes
import sys
import unittest

import pyodbc

import product_pyodbc as base

SQL_NEED_DATA, SQL_NULL_DATA = 99, -1
SQL_PARAM_INPUT = 1
SQL_C_CHAR, SQL_C_WCHAR, SQL_C_SLONG = 1, -8, 4
SQL_INTEGER, SQL_LONGVARCHAR, SQL_WLONGVARCHAR = 4, -1, -10
SQL_ATTR_PARAMSET_SIZE, SQL_CLOSE = 22, 0

# Two-, three- and four-byte characters in UTF-8, and a quote the generator
# must double.
LONG_TEXT = ("Zürich größer 'ñandú' 日本語テキスト 😀 " * 4000)[:120000]
OTHER_TEXT = ("Ελληνικά κείμενα — ∑ ≠ ∞ 'x' " * 5000)[:110000]


def data_at_execution(length):
    """The length indicator of a value sent at execution (SQL_LEN_DATA_AT_EXEC)."""
    return -100 - length


class Odbc(base.CtypesStatement):
    """Parameters sent at execution, which pyodbc never does."""

    def __init__(self, connection_text):
        super().__init__(connection_text, ("SQLPrepare", "SQLBindParameter", "SQLExecute", "SQLParamData",
                                           "SQLPutData", "SQLSetStmtAttr"))
        self.lib.SQLBindParameter.argtypes = [ctypes.c_void_p, ctypes.c_ushort, ctypes.c_short, ctypes.c_short,
                                              ctypes.c_short, ctypes.c_ulong, ctypes.c_short, ctypes.c_void_p,
                                              ctypes.c_long, ctypes.c_void_p]
        self.lib.SQLPutData.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_long]
        self.lib.SQLParamData.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_void_p)]
        self.kept = []

    def prepare(self, statement, set_count=1):
        self.kept = []
        self.lib.SQLFreeStmt(self.statement, SQL_CLOSE)
        self.check(self.lib.SQLSetStmtAttr(self.statement, SQL_ATTR_PARAMSET_SIZE, ctypes.c_void_p(set_count), 0))
        text = statement.encode()
        self.check(self.lib.SQLPrepare(self.statement, text, len(text)))

    def bind_integers(self, number, values):
        """Binds an array of integers, one per parameter set."""
        array = (ctypes.c_int * len(values))(*values)
        self.kept.append(array)
        self.check(self.lib.SQLBindParameter(self.statement, number, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                             ctypes.cast(array, ctypes.c_void_p), 0, None))

    def bind_at_execution(self, number, c_type, sql_type, set_count):
        """Binds the parameter to be sent at execution; its token, the bound
        address."""
        tokens = ctypes.create_string_buffer(8 * set_count)
        lengths = (ctypes.c_long * set_count)(*([data_at_execution(0)] * set_count))
        self.kept += [tokens, lengths]
        self.check(self.lib.SQLBindParameter(self.statement, number, SQL_PARAM_INPUT, c_type, sql_type, 0, 0,
                                             ctypes.cast(tokens, ctypes.c_void_p), 8,
                                             ctypes.cast(lengths, ctypes.c_void_p)))
        return ctypes.addressof(tokens)

    def execute_sending(self, answers):
        """Executes, answering the SQL_NEED_DATA requests in turn with the
        pieces of the answers (None sends SQL_NULL_DATA); the tokens asked
        for, in order."""
        returned = self.lib.SQLExecute(self.statement)
        asked = []
        if returned != SQL_NEED_DATA:
            self.check(returned)
            return asked
        while True:
            token = ctypes.c_void_p()
            returned = self.lib.SQLParamData(self.statement, ctypes.byref(token))
            if returned != SQL_NEED_DATA:
                self.check(returned)
                return asked
            asked.append(token.value)
            if len(asked) > len(answers):
                raise AssertionError("asked for %d values, %d expected" % (len(asked), len(answers)))
            pieces = answers[len(asked) - 1]
            if pieces is None:
                self.check(self.lib.SQLPutData(self.statement, None, SQL_NULL_DATA))
                continue
            for piece in pieces:
                buffer = ctypes.create_string_buffer(piece, len(piece))
                self.check(self.lib.SQLPutData(self.statement, buffer, len(piece)))


def cut(data, size):
    """The bytes in pieces of the size (the last may be shorter)."""
    return [data[start:start + size] for start in range(0, len(data), size)]


class PutData(unittest.TestCase):
    server = None

    def connection_text(self):
        return base.connection_text(self.server.port)

    def setUp(self):
        self.connection = pyodbc.connect(self.connection_text(), autocommit=True)
        self.cursor = self.connection.cursor()
        self.cursor.execute("DROP TABLE IF EXISTS put_values")
        self.cursor.execute("CREATE TABLE put_values (id INT, c_text STRING)")
        self.odbc = Odbc(self.connection_text())

    def tearDown(self):
        self.odbc.close()
        self.cursor.execute("DROP TABLE IF EXISTS put_values")
        self.connection.close()

    def rows(self):
        return [tuple(row) for row in self.cursor.execute("SELECT id, c_text FROM put_values ORDER BY id").fetchall()]

    def insert_one(self, row_id, c_type, sql_type, pieces):
        self.odbc.prepare("INSERT INTO put_values (id, c_text) VALUES (?, ?)")
        self.odbc.bind_integers(1, [row_id])
        token = self.odbc.bind_at_execution(2, c_type, sql_type, 1)
        self.assertEqual([token], self.odbc.execute_sending([pieces]))

    def test_insert_values_takes_a_long_text_sent_in_pieces(self):
        # Narrow UTF-8 pieces of odd sizes, wide UTF-16 pieces of even ones.
        cases = [
            (1, SQL_C_CHAR, SQL_LONGVARCHAR, cut(LONG_TEXT.encode("utf-8"), 32767)),
            (2, SQL_C_CHAR, SQL_WLONGVARCHAR, cut(OTHER_TEXT.encode("utf-8"), 9001)),
            (3, SQL_C_WCHAR, SQL_WLONGVARCHAR, cut(LONG_TEXT.encode("utf-16-le"), 20000)),
        ]
        for row_id, c_type, sql_type, pieces in cases:
            with self.subTest(row=row_id):
                self.assertGreater(len(pieces), 3)
                self.insert_one(row_id, c_type, sql_type, pieces)
        self.assertEqual([(1, LONG_TEXT), (2, OTHER_TEXT), (3, LONG_TEXT)], self.rows())

    def test_a_null_sent_at_execution_and_a_second_execution_of_its_own(self):
        self.insert_one(1, SQL_C_CHAR, SQL_LONGVARCHAR, None)
        # The same prepared statement again: nothing of the first value stays.
        self.insert_one(2, SQL_C_CHAR, SQL_LONGVARCHAR, cut(OTHER_TEXT.encode("utf-8"), 40000))
        self.insert_one(3, SQL_C_CHAR, SQL_LONGVARCHAR, [b"short"])
        self.assertEqual([(1, None), (2, OTHER_TEXT), (3, "short")], self.rows())

    def test_update_takes_a_text_sent_in_pieces(self):
        self.cursor.execute("INSERT INTO put_values VALUES (1, 'old'), (2, 'old')")
        self.odbc.prepare("UPDATE put_values SET c_text = ? WHERE id = ?")
        token = self.odbc.bind_at_execution(1, SQL_C_CHAR, SQL_LONGVARCHAR, 1)
        self.odbc.bind_integers(2, [2])
        self.assertEqual([token], self.odbc.execute_sending([cut(LONG_TEXT.encode("utf-8"), 5000)]))
        self.assertEqual([(1, "old"), (2, LONG_TEXT)], self.rows())

    def test_each_parameter_set_of_an_array_takes_its_own_pieces(self):
        self.odbc.prepare("INSERT INTO put_values (id, c_text) VALUES (?, ?)", 3)
        self.odbc.bind_integers(1, [1, 2, 3])
        self.odbc.bind_at_execution(2, SQL_C_CHAR, SQL_LONGVARCHAR, 3)
        # The sets are asked for in order.
        texts = [LONG_TEXT, None, OTHER_TEXT]
        answers = [None if text is None else cut(text.encode("utf-8"), 12345) for text in texts]
        self.assertEqual(3, len(self.odbc.execute_sending(answers)))
        self.assertEqual([(1, LONG_TEXT), (2, None), (3, OTHER_TEXT)], self.rows())


def main():
    return base.run_case_against_server(PutData, "ferrow-put-data-")


if __name__ == "__main__":
    sys.exit(main())
