"""The SQL engine's catalog results read with pyodbc over unixODBC."""
import sys

import pyodbc


def check(name, actual, expected):
    if actual != expected:
        print("%s: got %r, expected %r" % (name, actual, expected), file=sys.stderr)
        return False
    return True


def main(dsn):
    connection = pyodbc.connect("DSN=" + dsn, autocommit=True)
    cursor = connection.cursor()
    ok = True
    tables = [(r.table_cat, r.table_schem, r.table_name, r.table_type) for r in cursor.tables(catalog="SPARK", table="%")]
    ok &= check("SQLTables", tables,
                [("SPARK", "default", "orders", "TABLE"), ("SPARK", "default", "people", "TABLE")])
    columns = [(r.table_name, r.column_name, r.ordinal_position, r.data_type)
               for r in cursor.columns(catalog="SPARK", table="%")]
    ok &= check("SQLColumns", columns,
                [("orders", "id", 1, -9), ("orders", "person_id", 2, -9), ("orders", "item", 3, -9),
                 ("people", "id", 1, -9), ("people", "name", 2, -9)])
    types = [(r.data_type, r.type_name) for r in cursor.getTypeInfo(0)]
    ok &= check("SQLGetTypeInfo count", len(types), 36)
    ok &= check("SQLGetTypeInfo order", [t[0] for t in types], sorted(t[0] for t in types))
    varchar = [r for r in cursor.getTypeInfo(pyodbc.SQL_VARCHAR)]
    ok &= check("SQLGetTypeInfo VARCHAR", [(r.column_size, r.literal_prefix, r.create_params) for r in varchar],
                [(510, "'", "max length")])
    connection.close()
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
