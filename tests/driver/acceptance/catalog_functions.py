"""The product's catalog functions read with pyodbc over unixODBC, against
ferrow-hs2-server without server catalogs ("off": every schema under the
synthetic catalog SPARK) or with them ("on": the server's spark_catalog).
Usage: catalog_functions.py DSN off|on. Prints nothing and exits 0 when
every catalog function returns the expected rows."""
import sys

import pyodbc

SETUP = [
    "CREATE DATABASE shop",
    "CREATE TABLE shop.parent (id INT PRIMARY KEY, name STRING)",
    "CREATE TABLE shop.child (id INT PRIMARY KEY, parent_id INT REFERENCES parent(id), note STRING)",
]

TYPES = [("BOOLEAN", -7, 1), ("TINYINT", -6, 3), ("BIGINT", -5, 19), ("BINARY", -3, 32767), ("CHAR", 1, 255),
         ("DECIMAL", 3, 38), ("INT", 4, 10), ("SMALLINT", 5, 5), ("FLOAT", 7, 24), ("DOUBLE", 8, 53),
         ("STRING", 12, 255), ("VARCHAR", 12, 255), ("DATE", 91, 10), ("TIMESTAMP", 93, 26)]


class Checker:
    def __init__(self, mode):
        self.mode = mode
        self.failures = 0

    def check(self, name, actual, expected):
        if actual != expected:
            print("%s (server catalogs %s): got %r, expected %r" % (name, self.mode, actual, expected),
                  file=sys.stderr)
            self.failures += 1


def rows(result, width=None):
    return [tuple(row)[:width] for row in result]


def column_names(cursor):
    return [column[0] for column in cursor.description]


def main(dsn, mode):
    on = mode == "on"
    # The catalog of the tables, and the one the server reports in its key rows.
    cat = "spark_catalog" if on else "SPARK"
    key_cat = "spark_catalog" if on else ""
    connection = pyodbc.connect("DSN=" + dsn, autocommit=True)
    cursor = connection.cursor()
    for statement in SETUP:
        cursor.execute(statement)
    c = Checker(mode)

    # SQLTables: the catalog, schema and table-type lists, then tables.
    c.check("tables catalogs", rows(cursor.tables(catalog="%", schema="", table=""), 4),
            [(cat, None, None, None)])
    schemas = ["#temp", "default"] + ([] if on else ["global_temp"]) + ["shop"]
    c.check("tables schemas", rows(cursor.tables(catalog="", schema="%", table=""), 4),
            [(None, schema, None, None) for schema in schemas])
    c.check("tables types", rows(cursor.tables(catalog="", schema="", table="", tableType="%"), 4),
            [(None, None, None, kind) for kind in ("SYSTEM TABLE", "TABLE", "VIEW")])
    every_table = [(cat, "default", "all_types", "TABLE"), (cat, "shop", "child", "TABLE"),
                   (cat, "shop", "parent", "TABLE")]
    c.check("tables all", rows(cursor.tables(table="%"), 4), every_table)
    c.check("tables pattern", rows(cursor.tables(schema="sh_p", table="p%"), 4), [(cat, "shop", "parent", "TABLE")])
    # With "MixedCaseIdentifier" off (a Spark 3 server turns it on) names
    # match in any case: the server keeps them in lower case, a real
    # catalog included; only the synthetic catalog is upper case.
    folding = pyodbc.connect("DSN=" + dsn + ";MixedCaseIdentifier=0", autocommit=True).cursor()
    for catalog in ("SPARK", "spark") if not on else ("SPARK_Catalog", "spark"):
        c.check("tables folded " + catalog, rows(folding.tables(catalog=catalog, schema="Shop", table="PARENT",
                                                                tableType="table"), 4),
                [(cat, "shop", "parent", "TABLE")])
    c.check("columns folded", [r.column_name for r in folding.columns(catalog=cat, schema="SHOP", table="Child",
                                                                      column="NOTE")], ["note"])
    # Names with an 'i' fold to it under every locale, a Turkish one too.
    c.check("tables folded with an I", rows(folding.tables(schema="SHOP", table="CHILD"), 4),
            [(cat, "shop", "child", "TABLE")])
    c.check("columns folded with an I", [r.column_name for r in folding.columns(schema="SHOP", table="CHILD",
                                                                               column="PARENT_ID")], ["parent_id"])
    folding.connection.close()
    c.check("tables synthetic catalog", rows(cursor.tables(catalog="SPARK", table="child"), 4),
            [(cat, "shop", "child", "TABLE")])

    # SQLColumns: name, type, type name, size, nullability, position.
    c.check("columns", [(r.table_cat, r.table_schem, r.table_name, r.column_name, r.data_type, r.type_name,
                         r.column_size, r.nullable, r.ordinal_position)
                        for r in cursor.columns(schema="shop", table="child")],
            [(cat, "shop", "child", "id", 4, "INT", 10, 1, 1),
             (cat, "shop", "child", "parent_id", 4, "INT", 10, 1, 2),
             (cat, "shop", "child", "note", 12, "STRING", 255, 1, 3)])
    c.check("columns pattern", [r.column_name for r in cursor.columns(schema="shop", table="%", column="%id")],
            ["id", "parent_id", "id"])

    # SQLGetTypeInfo: every type, then one.
    c.check("getTypeInfo", rows(cursor.getTypeInfo(0), 3), TYPES)
    c.check("getTypeInfo INT", rows(cursor.getTypeInfo(pyodbc.SQL_INTEGER), 3), [("INT", 4, 10)])

    # SQLPrimaryKeys and SQLForeignKeys ("EnablePKFK" is on in the DSN).
    c.check("primaryKeys", rows(cursor.primaryKeys("parent", schema="shop")),
            [(key_cat, "shop", "parent", "id", 1, "pk_parent")])
    c.check("primaryKeys none", rows(cursor.primaryKeys("child", schema="default")), [])
    reference = [(key_cat, "shop", "parent", "id", key_cat, "shop", "child", "parent_id", 1, 3, 3, "fk_child_0",
                  "pk_parent", 7)]
    c.check("foreignKeys by primary-key table", rows(cursor.foreignKeys(table="parent", schema="shop")), reference)
    c.check("foreignKeys by foreign-key table",
            rows(cursor.foreignKeys(foreignTable="child", foreignSchema="shop")), reference)
    c.check("foreignKeys of both", rows(cursor.foreignKeys(table="parent", schema="shop", foreignTable="child",
                                                           foreignSchema="shop")), reference)
    c.check("foreignKeys none", rows(cursor.foreignKeys(table="child", schema="shop")), [])

    # SQLStatistics: a server table has no indexes and no known row count.
    result = cursor.statistics("child", schema="shop")
    c.check("statistics columns", column_names(cursor)[:7],
            ["table_cat", "table_schem", "table_name", "non_unique", "index_qualifier", "index_name", "type"])
    c.check("statistics", rows(result), [])

    # SQLProcedures: the server's functions, in the current catalog.
    c.check("procedures", rows(cursor.procedures(procedure="abs")), [(cat, "", "abs", -1, -1, -1, None, 1)])
    names = [r.procedure_name for r in cursor.procedures()]
    c.check("procedures sorted", names, sorted(names))
    c.check("procedures listed", all(name in names for name in ("abs", "lower", "upper")), True)

    # SQLSpecialColumns: no row identifiers.
    result = cursor.rowIdColumns("child", schema="shop")
    c.check("rowIdColumns columns", column_names(cursor),
            ["scope", "column_name", "data_type", "type_name", "column_size", "buffer_length", "decimal_digits",
             "pseudo_column"])
    c.check("rowIdColumns", rows(result), [])

    # A USE changes the database of the next statements; the next SQLTables
    # sees the table created there.
    cursor.execute("USE shop")
    cursor.execute("CREATE TABLE extra (x INT)")
    c.check("tables after USE", rows(cursor.tables(table="extra"), 4), [(cat, "shop", "extra", "TABLE")])

    connection.close()
    return 0 if c.failures == 0 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
