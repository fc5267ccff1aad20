"""pyodbc over a HiveServer1 DSN: the seed table's row of every type and its
row of NULLs, one row per fetch block, and a semantic error with the
server's message; with "catalog" after the connection string instead, the
catalog functions: the tables of the default schema and the columns of the
seed table."""
import datetime
import decimal
import sys

import pyodbc


EXPECTED = [
    ("c_boolean", True),
    ("c_tinyint", -1),
    ("c_smallint", -32768),
    ("c_int", 2147483647),
    ("c_bigint", 9223372036854775807),
    ("c_float", 1.5),
    ("c_double", 2.25),
    ("c_decimal", decimal.Decimal("12345678.90")),
    ("c_string", "Spark text"),
    ("c_varchar", "varchar text"),
    ("c_char", "abc  "),
    ("c_date", datetime.date(2024, 2, 29)),
    ("c_timestamp", datetime.datetime(2024, 2, 29, 12, 34, 56, 123456)),
    # The cell as the server wrote it: Base64 text, passed through as bytes.
    ("c_binary", b"AP8Q"),
    ("c_array", "[1,2,3]"),
    ("c_map", '{"a":1}'),
    ("c_struct", '{"a":1,"b":"x"}'),
]


def main(connection_string):
    connection = pyodbc.connect(connection_string, autocommit=True)
    cursor = connection.cursor()
    # Every column type pyodbc reads (it has no interval types).
    cursor.execute("SELECT " + ", ".join(name for name, _ in EXPECTED) + " FROM all_types")
    rows = cursor.fetchall()
    assert len(rows) == 2, rows
    values, nulls = rows
    assert all(value is None for value in nulls), nulls
    for (name, expected), value in zip(EXPECTED, values):
        assert value == expected and type(value) is type(expected), (name, value, expected)
    try:
        cursor.execute("SELECT * FROM no_such_table")
        cursor.fetchall()
    except pyodbc.Error as error:
        assert "no_such_table" in str(error), str(error)
    else:
        raise AssertionError("a query over a missing table ran")
    connection.close()
    print("ok")


def catalog(connection_string):
    connection = pyodbc.connect(connection_string, autocommit=True)
    cursor = connection.cursor()
    tables = [(row.table_cat, row.table_schem, row.table_name, row.table_type)
              for row in cursor.tables(schema="default")]
    assert ("SPARK", "default", "all_types", "TABLE") in tables, tables
    columns = [(row.table_schem, row.table_name, row.column_name)
               for row in cursor.columns(schema="default", table="all_types")]
    names = [name for _, _, name in columns]
    assert names[:4] == ["c_boolean", "c_tinyint", "c_smallint", "c_int"] and "c_struct" in names, columns
    # Named after the table asked for, whichever road the client took.
    assert all(schema == "default" and table == "all_types" for schema, table, _ in columns), columns
    # The lists, for the caller to compare between the roads.
    print("tables: " + " ".join(sorted(name for _, _, name, _ in tables)))
    print("columns: " + " ".join(names))
    connection.close()


if __name__ == "__main__":
    if len(sys.argv) > 2 and sys.argv[2] == "catalog":
        catalog(sys.argv[1])
    else:
        main(sys.argv[1])
