"""SQLColumns over a catalog of many columns, read with pyodbc over unixODBC:
the rows must come in ODBC order (catalog, schema, table, ordinal)."""
import sys

import pyodbc


def main(dsn, column_count):
    connection = pyodbc.connect("DSN=" + dsn, autocommit=True)
    cursor = connection.cursor()
    rows = [(r.table_name, r.ordinal_position, r.column_name)
            for r in cursor.columns(catalog="SPARK", schema="default", table="w%")]
    connection.close()
    expected = []
    for table in range((column_count + 199) // 200):
        count = min(200, column_count - table * 200)
        expected += [("w%05d" % table, ordinal, "c%d" % (count + 1 - ordinal)) for ordinal in range(1, count + 1)]
    if rows != expected:
        first = next((i for i, (a, b) in enumerate(zip(rows, expected)) if a != b), min(len(rows), len(expected)))
        print("SQLColumns: %d rows, expected %d; first difference at %d: %r, expected %r"
              % (len(rows), len(expected), first, rows[first:first + 1], expected[first:first + 1]), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], int(sys.argv[2])))
