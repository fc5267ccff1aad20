"""pyodbc through unixODBC to the test driver: connect to the DSN given as
the first argument, read what the driver says about itself in both text
forms, and leave. Exits non-zero on the first difference."""
import sys

import pyodbc


def main(dsn):
    connection = pyodbc.connect("DSN=" + dsn, autocommit=True)
    try:
        # pyodbc reads text information through SQLGetInfoW and numbers as
        # they are.
        name = connection.getinfo(pyodbc.SQL_DBMS_NAME)
        assert isinstance(name, str) and name, repr(name)
        version = connection.getinfo(pyodbc.SQL_DRIVER_ODBC_VER)
        assert version.startswith("03."), repr(version)
        assert isinstance(connection.getinfo(pyodbc.SQL_MAX_CURSOR_NAME_LEN), int)
        cursor = connection.cursor()
        assert cursor.description is None
        cursor.close()
    finally:
        connection.close()


if __name__ == "__main__":
    main(sys.argv[1])
