"""SQLPrepare, then SQLNumResultCols and SQLDescribeCol, then SQLExecute and
the same again, through unixODBC's own library (libodbc.so.2, called with
ctypes) over a HiveServer1 DSN. Arguments: the connection string and the
statement. Prints one line "prepared N NAME" before and "executed N NAME
ROWS" after the execution (NAME: the first column's, "-" when none)."""
import ctypes
import sys

SQL_HANDLE_ENV = 1
SQL_HANDLE_DBC = 2
SQL_HANDLE_STMT = 3
SQL_ATTR_ODBC_VERSION = 200
SQL_OV_ODBC3 = 3
SQL_NTS = -3
SQL_DRIVER_NOPROMPT = 0
SQL_NO_DATA = 100

odbc = ctypes.CDLL("libodbc.so.2")
HANDLE = ctypes.c_void_p


def check(rc, kind, handle, what):
    if rc in (0, 1):
        return
    state = ctypes.create_string_buffer(6)
    native = ctypes.c_int()
    text = ctypes.create_string_buffer(1024)
    length = ctypes.c_short()
    odbc.SQLGetDiagRec(kind, handle, 1, state, ctypes.byref(native), text, 1024, ctypes.byref(length))
    raise SystemExit("%s failed (%d): %s %s" % (what, rc, state.value.decode(), text.value.decode()))


def allocate(kind, parent):
    handle = HANDLE()
    check(odbc.SQLAllocHandle(kind, parent, ctypes.byref(handle)), SQL_HANDLE_ENV, parent, "SQLAllocHandle")
    return handle


def describe(statement):
    count = ctypes.c_short()
    check(odbc.SQLNumResultCols(statement, ctypes.byref(count)), SQL_HANDLE_STMT, statement, "SQLNumResultCols")
    if count.value == 0:
        return "0 -"
    name = ctypes.create_string_buffer(256)
    length = ctypes.c_short()
    sql_type = ctypes.c_short()
    size = ctypes.c_ulong()
    digits = ctypes.c_short()
    nullable = ctypes.c_short()
    check(odbc.SQLDescribeCol(statement, 1, name, 256, ctypes.byref(length), ctypes.byref(sql_type),
                              ctypes.byref(size), ctypes.byref(digits), ctypes.byref(nullable)),
          SQL_HANDLE_STMT, statement, "SQLDescribeCol")
    return "%d %s" % (count.value, name.value.decode())


def main(connection_string, text):
    odbc.SQLAllocHandle.argtypes = [ctypes.c_short, HANDLE, ctypes.POINTER(HANDLE)]
    odbc.SQLSetEnvAttr.argtypes = [HANDLE, ctypes.c_int, HANDLE, ctypes.c_int]
    odbc.SQLDriverConnect.argtypes = [HANDLE, HANDLE, ctypes.c_char_p, ctypes.c_short, ctypes.c_char_p,
                                      ctypes.c_short, ctypes.POINTER(ctypes.c_short), ctypes.c_ushort]
    odbc.SQLPrepare.argtypes = [HANDLE, ctypes.c_char_p, ctypes.c_int]
    odbc.SQLGetDiagRec.argtypes = [ctypes.c_short, HANDLE, ctypes.c_short, ctypes.c_char_p,
                                   ctypes.POINTER(ctypes.c_int), ctypes.c_char_p, ctypes.c_short,
                                   ctypes.POINTER(ctypes.c_short)]
    for function in ("SQLNumResultCols", "SQLExecute", "SQLFetch", "SQLDisconnect", "SQLFreeHandle",
                     "SQLDescribeCol"):
        getattr(odbc, function).restype = ctypes.c_short
    environment = allocate(SQL_HANDLE_ENV, None)
    check(odbc.SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, HANDLE(SQL_OV_ODBC3), 0), SQL_HANDLE_ENV,
          environment, "SQLSetEnvAttr")
    connection = allocate(SQL_HANDLE_DBC, environment)
    check(odbc.SQLDriverConnect(connection, None, connection_string.encode(), SQL_NTS, None, 0, None,
                                SQL_DRIVER_NOPROMPT), SQL_HANDLE_DBC, connection, "SQLDriverConnect")
    statement = allocate(SQL_HANDLE_STMT, connection)
    check(odbc.SQLPrepare(statement, text.encode(), SQL_NTS), SQL_HANDLE_STMT, statement, "SQLPrepare")
    print("prepared " + describe(statement))
    check(odbc.SQLExecute(statement), SQL_HANDLE_STMT, statement, "SQLExecute")
    described = describe(statement)
    rows = 0
    while True:
        rc = odbc.SQLFetch(statement)
        if rc == SQL_NO_DATA:
            break
        check(rc, SQL_HANDLE_STMT, statement, "SQLFetch")
        rows += 1
    print("executed %s %d" % (described, rows))
    odbc.SQLFreeHandle(SQL_HANDLE_STMT, statement)
    odbc.SQLDisconnect(connection)
    odbc.SQLFreeHandle(SQL_HANDLE_DBC, connection)
    odbc.SQLFreeHandle(SQL_HANDLE_ENV, environment)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
