"""product_libreoffice.py SERVER LIBRARY MESSAGES_DIR SOFFICE: LibreOffice's
own ODBC driver (sdbc:odbc, the database front end of LibreOffice Base) as
its users reach it, in a headless soffice started here with a profile of its
own and driven from Debian's Python through UNO over a pipe, through unixODBC
and the product library, against ferrow-hs2-server run here as a child at a
free port, with ODBC files and a HOME of its own.

Connects by DSN through com.sun.star.sdbc.DriverManager, through the ODBC
driver's own connect and through a Base data source, and by LibreOffice's
connection-string form; the catalog as LibreOffice asks for it (getTables
with the type lists it writes, getColumns, getTypeInfo, getPrimaryKeys,
getIndexInfo, getBestRowIdentifier, getImportedKeys, Base's table list and
its row set of a table); a prepared INSERT of every type LibreOffice binds
(setBoolean, setByte to setLong with the 64-bit extremes, setDouble,
DECIMAL(28,6) as Base binds it, setString of 0, 1, 300 and 100,000
characters, setDate, setTimestamp, setNull), read back cell by cell with
each getter and the UNO type of getObject, and the result set's metadata
types; a result of 100,000 rows, every cell read; an error's SQLState as
LibreOffice shows it; transactions as LibreOffice drives them; prepared
statements with a marker read the same whether LibreOffice asked their
description before running them or not (BIGINT arithmetic beyond 2^53, a
TIME literal, COALESCE of a number and text); open result sets dropped or
closed on one thread while another closes their connection, 300 rounds of
each. soffice is
ended and its profile removed however the run ends; a watchdog ends the run
if anything hangs."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import uno
from com.sun.star.beans import PropertyValue
from com.sun.star.lang import DisposedException
from com.sun.star.uno import RuntimeException
from com.sun.star.sdbc import SQLException
from com.sun.star.sdbc import DataType
from com.sun.star.util import Date, DateTime

DRIVER = "Ferrow Product"
DSN = "FerrowLibreOffice"
ROWS = 100000
COUNTING = ("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %d) "
            "SELECT i, 'row ' || i AS t FROM n" % ROWS)
# soffice answers on its pipe within seconds; the whole run takes well under
# the watchdog's bound, which stays below CTest's timeout so that soffice is
# ended by this script, not left behind by CTest.
CONNECT_SECONDS = 90
WATCHDOG_SECONDS = 540
SOFFICE = SERVER = LIBRARY = MESSAGES = WORK = PORT = ENVIRONMENT = None
OFFICE = None

# Non-ASCII in the Latin, Cyrillic and CJK ranges and beyond the BMP.
PIECE = "\u00e9\u20ac\u0436\u8a9e\U0001d11e"


def text_of(length):
    return (PIECE * (length // len(PIECE) + 1))[:length]


def property_value(name, value):
    item = PropertyValue()
    item.Name, item.Value = name, value
    return item


# LibreOffice's ODBC driver binds text, and reads columns described as
# SQL_CHAR or SQL_VARCHAR, as narrow characters in the connection's
# "CharSet": Windows-1252 unless the data source says otherwise (Base's
# "Character set"). Its users of other text choose UTF-8.
#
# It reads a narrow column by SQLGetData in pieces of 2048 bytes and decodes
# each piece alone: a character the piece boundary splits becomes two
# replacement characters, so a UTF-8 text longer than one piece comes back
# longer and wrong (3,000 characters of "\u00e9\u20ac\u0436" read as 3,003;
# Debian's SQLite driver is read the same way). That is LibreOffice's own
# limit. With UseUnicodeSqlCharacterTypes=1 the driver describes STRING as
# SQL_WVARCHAR and LibreOffice reads it as UTF-16 (SQL_C_WCHAR), whole: its
# users set it in the ODBC settings ("Driver settings"), which LibreOffice
# appends to the connection string.
UTF8 = (property_value("CharSet", "UTF-8"),
        property_value("SystemDriverSettings", "UseUnicodeSqlCharacterTypes=1"))


class Office:
    """A headless soffice of this run: its own profile under WORK and a pipe
    of its own name, ended (and the pipes it leaves removed) by close()."""

    def __init__(self, program, environment):
        self.pipe = "ferrow-lo-%d-%s" % (os.getpid(), os.urandom(4).hex())
        self.profile = os.path.join(WORK, "profile")
        # soffice writes the stack of its crash here; shown when it is closed.
        self.errors = os.path.join(WORK, "soffice-%s.err" % self.pipe)
        self.process = subprocess.Popen(
            [program, "--headless", "--invisible", "--nologo", "--norestore", "--nodefault", "--nolockcheck",
             "-env:UserInstallation=" + uno.systemPathToFileUrl(self.profile),
             "--accept=pipe,name=%s;urp;" % self.pipe],
            env=environment, stdin=subprocess.DEVNULL, stderr=open(self.errors, "w"), start_new_session=True)
        self.sockets = {"/tmp/OSL_PIPE_%d_%s" % (os.getuid(), self.pipe)}
        self.context = self.manager = None

    def start(self):
        self.context = self.connect()
        self.sockets |= self.pipes_bound()
        self.manager = self.context.ServiceManager

    def connect(self):
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        deadline = time.monotonic() + CONNECT_SECONDS
        while True:
            try:
                return resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % self.pipe)
            except Exception as error:  # NoConnectException until soffice listens
                if self.process.poll() is not None:
                    raise RuntimeError("soffice ended with %d before it answered" % self.process.returncode)
                if time.monotonic() > deadline:
                    raise RuntimeError("soffice did not answer on its pipe in %d s: %s"
                                       % (CONNECT_SECONDS, error))
                time.sleep(0.2)

    def pipes_bound(self):
        """The pipe files soffice's processes listen on (its accept pipe and
        its single-instance pipe): a killed soffice leaves them in /tmp."""
        inodes = set()
        for pid in os.listdir("/proc"):
            try:
                if not pid.isdigit() or os.getpgid(int(pid)) != self.process.pid:
                    continue
                for fd in os.listdir("/proc/%s/fd" % pid):
                    target = os.readlink("/proc/%s/fd/%s" % (pid, fd))
                    if target.startswith("socket:["):
                        inodes.add(target[8:-1])
            except OSError:
                continue
        paths = set()
        with open("/proc/net/unix") as table:
            for line in table.readlines()[1:]:
                fields = line.split()
                if len(fields) >= 8 and fields[6] in inodes and "OSL_PIPE_" in fields[7]:
                    paths.add(fields[7])
        return paths

    def create(self, service):
        instance = self.manager.createInstanceWithContext(service, self.context)
        if instance is None:
            raise RuntimeError("soffice has no service " + service)
        return instance

    def close(self):
        if self.process.poll() is None:
            self.sockets |= self.pipes_bound()
        if self.process.poll() is None and self.context is not None:
            # Asked to end, soffice removes its pipes itself.
            ender = threading.Thread(target=self.terminate, daemon=True)
            ender.start()
            ender.join(20)
            try:
                self.process.wait(20)
            except subprocess.TimeoutExpired:
                pass
        self.kill()
        self.remove_leftovers()

    def terminate(self):
        try:
            self.create("com.sun.star.frame.Desktop").terminate()
        except Exception:  # the bridge goes down as soffice ends
            pass

    def kill(self):
        # The process group is soffice's own (a session of its own): its
        # launcher and the office process it starts.
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.process.wait()

    def crash_report(self):
        with open(self.errors, errors="replace") as report:
            return report.read()

    def remove_leftovers(self):
        if os.path.exists(self.errors):
            sys.stderr.write(self.crash_report())
            os.unlink(self.errors)
        for path in self.sockets:
            if os.path.exists(path):
                os.unlink(path)
        shutil.rmtree(self.profile, ignore_errors=True)


def dsn_url(extra=""):
    return "sdbc:odbc:" + DSN + extra


def connect(url=None, info=()):
    return OFFICE.create("com.sun.star.sdbc.DriverManager").getConnectionWithInfo(url or dsn_url(), info)


# The blocks below are classes, not contextlib generators: a generator's
# block sets __traceback__ on the exception it passes on, which UNO's
# exceptions (structs to pyuno) refuse.
class closed_after:
    """A statement or result set, closed when the block ends. Released
    without close(), LibreOffice frees its ODBC handles on a thread of its
    UNO bridge, at the same time as the calls that follow it over the pipe;
    closed here, they are freed in order, as in soffice's own process."""

    def __init__(self, component):
        self.component = component

    def __enter__(self):
        return self.component

    def __exit__(self, *failure):
        self.component.close()
        return False


class result_of:
    """The result of a query on a statement of its own, both closed at the
    end of the block."""

    def __init__(self, connection, sql):
        self.statement = connection.createStatement()
        self.sql = sql
        self.result = None

    def __enter__(self):
        try:
            self.result = self.statement.executeQuery(self.sql)
        except BaseException:
            self.statement.close()
            raise
        return self.result

    def __exit__(self, *failure):
        try:
            self.result.close()
        finally:
            self.statement.close()
        return False


def read_rows(result, columns=None):
    """Every row as getString gives its cells (None where wasNull)."""
    count = columns or result.getMetaData().getColumnCount()
    rows = []
    while result.next():
        row = []
        for index in range(1, count + 1):
            value = result.getString(index)
            row.append(None if result.wasNull() else value)
        rows.append(tuple(row))
    return rows


def rows_of(result, columns=None):
    """The rows of a catalog result, which is closed."""
    with closed_after(result):
        return read_rows(result, columns)


def query(connection, sql, columns=None):
    with result_of(connection, sql) as result:
        return read_rows(result, columns)


def update(connection, sql):
    with closed_after(connection.createStatement()) as statement:
        return statement.executeUpdate(sql)


def scalar(connection, sql):
    rows = query(connection, sql, 1)
    if not rows:
        raise AssertionError("no row from " + sql)
    return rows[0][0]


class Connecting(unittest.TestCase):
    def check_connection(self, connection):
        try:
            self.assertEqual([("2147483647", "Spark text")],
                             query(connection, "SELECT c_int, c_string FROM all_types WHERE c_int IS NOT NULL"))
            self.assertEqual("Spark SQL", connection.getMetaData().getDatabaseProductName())
        finally:
            connection.close()

    def test_by_dsn_through_the_driver_manager_the_odbc_driver_and_a_base_data_source(self):
        odbc = OFFICE.create("com.sun.star.comp.sdbc.ODBCDriver")
        self.assertTrue(odbc.acceptsURL(dsn_url()))
        source = OFFICE.create("com.sun.star.sdb.DatabaseContext").createInstance()
        source.URL = dsn_url()
        for how, connection in (("DriverManager.getConnection",
                                 lambda: OFFICE.create("com.sun.star.sdbc.DriverManager").getConnection(dsn_url())),
                                ("the ODBC driver's connect", lambda: odbc.connect(dsn_url(), ())),
                                ("a Base data source", lambda: source.getConnection("", "")),
                                ("the DSN with keys after it", lambda: connect(dsn_url(";UseNativeQuery=1")))):
            with self.subTest(how=how):
                self.check_connection(connection())

    def test_by_connection_string(self):
        # LibreOffice writes "DSN=" and the rest of the URL after it: a
        # connection string is written after an empty DSN, as ";DRIVER=...".
        connection = connect("sdbc:odbc:;DRIVER={%s};Host=127.0.0.1;Port=%d;AuthMech=0;ThriftTransport=0"
                             % (DRIVER, PORT))
        self.assertEqual("sdbc:odbc:;DRIVER={%s};Host=127.0.0.1;Port=%d;AuthMech=0;ThriftTransport=0"
                         % (DRIVER, PORT), connection.getMetaData().getURL())
        self.check_connection(connection)
        # Without the leading ";" the driver manager reads the whole string
        # as a DSN's name.
        with self.assertRaises(SQLException) as raised:
            connect("sdbc:odbc:DRIVER={%s};Host=127.0.0.1;Port=%d" % (DRIVER, PORT))
        self.assertEqual("IM002", raised.exception.SQLState)

    def test_an_unknown_dsn_is_refused_by_the_driver_manager(self):
        with self.assertRaises(SQLException) as raised:
            connect("sdbc:odbc:NoSuchDsn")
        self.assertEqual("IM002", raised.exception.SQLState)


class Connected(unittest.TestCase):
    """Cases that share one connection (text in UTF-8), made once for the class."""

    @classmethod
    def setUpClass(cls):
        cls.connection = connect(info=UTF8)

    @classmethod
    def tearDownClass(cls):
        cls.connection.close()


class Catalog(Connected):
    def setUp(self):
        self.metadata = self.connection.getMetaData()

    def test_the_catalog_schema_and_table_type_lists(self):
        self.assertEqual([("SPARK",)], rows_of(self.metadata.getCatalogs()))
        self.assertIn(("default",), rows_of(self.metadata.getSchemas()))
        self.assertIn(("TABLE",), rows_of(self.metadata.getTableTypes()))
        self.assertEqual((".", "`"), (self.metadata.getCatalogSeparator(),
                                       self.metadata.getIdentifierQuoteString()))

    def test_tables_with_the_type_lists_libreoffice_writes(self):
        # LibreOffice joins the types with a comma after each one: ("TABLE",
        # "VIEW") reaches SQLTables as "TABLE,VIEW," and Base's own list of
        # every type as "VIEW,TABLE,%,".
        def tables(schema, name, types):
            return [row[:4] for row in rows_of(self.metadata.getTables(None, schema, name, types))]

        found = [("SPARK", "default", "all_types", "TABLE")]
        cases = [
            ("TABLE and VIEW", "%", "%", ("TABLE", "VIEW"), found),
            ("TABLE", "default", "all_types", ("TABLE",), found),
            ("Base's every type", "%", "all%", ("VIEW", "TABLE", "%"), found),
            ("the name in upper case", "DEFAULT", "ALL_TYPES", ("TABLE",), found),
            ("VIEW", "%", "all_types", ("VIEW",), []),
            ("no such table", "%", "no_such%", ("TABLE",), []),
            # ("%",) reaches the driver as "%,": one type named "%", of which
            # there is none; only "%" alone means every type. Debian's SQLite
            # driver takes "%," as every type: with it this call lists the
            # tables. Base itself never asks so; it lists TABLE with VIEW.
            ("\"%\" alone, written \"%,\"", "%", "all_types", ("%",), []),
        ]
        for label, schema, name, types, expected in cases:
            with self.subTest(label):
                self.assertEqual(expected, tables(schema, name, types))

    def test_base_lists_and_describes_the_tables_through_its_own_containers(self):
        source = OFFICE.create("com.sun.star.sdb.DatabaseContext").createInstance()
        source.URL = dsn_url()
        connection = source.getConnection("", "")
        try:
            tables = connection.getTables()
            self.assertIn("SPARK.default.all_types", tables.getElementNames())
            columns = tables.getByName("SPARK.default.all_types").getColumns()
            described = {name: (columns.getByName(name).Type, columns.getByName(name).TypeName,
                                columns.getByName(name).Precision, columns.getByName(name).Scale)
                         for name in columns.getElementNames()}
            self.assertEqual(21, len(described))
            self.assertEqual((DataType.BIGINT, "BIGINT", 19, 0), described["c_bigint"])
            self.assertEqual((DataType.DECIMAL, "DECIMAL", 10, 2), described["c_decimal"])
            self.assertEqual((DataType.VARCHAR, "STRING"), described["c_string"][:2])
            self.assertEqual((DataType.VARCHAR, "VARCHAR", 20), described["c_varchar"][:3])
            self.assertEqual((DataType.CHAR, "CHAR", 5), described["c_char"][:3])
            self.assertEqual((DataType.DATE, DataType.TIMESTAMP),
                             (described["c_date"][0], described["c_timestamp"][0]))
        finally:
            connection.close()

    def test_base_shows_a_table_read_only_for_want_of_a_primary_key(self):
        # Base's row set (its table view and forms) edits a table only
        # through its primary key; Spark tables have none, and the driver
        # says so (SQLPrimaryKeys answers no row). LibreOffice's own rule:
        # a table of Debian's SQLite driver without a primary key is read-only
        # the same way, with one it takes rows. Base's users write to Spark
        # through SQL and prepared statements.
        source = OFFICE.create("com.sun.star.sdb.DatabaseContext").createInstance()
        source.URL = dsn_url()
        connection = source.getConnection("", "")
        rows = OFFICE.create("com.sun.star.sdb.RowSet")
        try:
            rows.ActiveConnection = connection
            rows.CommandType = uno.getConstantByName("com.sun.star.sdb.CommandType.TABLE")
            rows.Command = "SPARK.default.all_types"
            rows.execute()
            self.assertEqual(uno.getConstantByName("com.sun.star.sdbcx.Privilege.SELECT"), rows.Privileges)
            read = []
            while rows.next():
                value = rows.getString(9)
                read.append(None if rows.wasNull() else value)
            self.assertEqual(["Spark text", None], read)
            with self.assertRaises(SQLException) as raised:
                rows.moveToInsertRow()
            self.assertIn("INSERT privilege", raised.exception.Message)
        finally:
            rows.dispose()
            connection.close()

    def test_columns(self):
        columns = rows_of(self.metadata.getColumns(None, "default", "all_types", "%"))
        self.assertEqual(21, len(columns))
        self.assertEqual([str(i) for i in range(1, 22)], [c[16] for c in columns])
        by_name = {c[3]: c for c in columns}
        self.assertEqual((str(DataType.BIGINT), "BIGINT"), by_name["c_bigint"][4:6])
        self.assertEqual((str(DataType.DECIMAL), "DECIMAL", "10", "2"),
                         by_name["c_decimal"][4:7] + by_name["c_decimal"][8:9])
        self.assertEqual("STRING", by_name["c_string"][5])
        self.assertEqual([("c_int",)], [(c[3],) for c in rows_of(
            self.metadata.getColumns(None, "DEFAULT", "ALL_TYPES", "C_INT"))])
        self.assertEqual([], rows_of(self.metadata.getColumns(None, "default", "all_types", "no_such%")))

    def test_type_info(self):
        types = {row[0]: row for row in rows_of(self.metadata.getTypeInfo())}
        for name, code in (("BIGINT", DataType.BIGINT), ("INT", DataType.INTEGER), ("DOUBLE", DataType.DOUBLE),
                           ("DECIMAL", DataType.DECIMAL), ("STRING", DataType.VARCHAR), ("DATE", DataType.DATE),
                           ("TIMESTAMP", DataType.TIMESTAMP), ("BOOLEAN", DataType.BIT)):
            with self.subTest(name):
                self.assertEqual(str(code), types[name][1])
        self.assertEqual("38", types["DECIMAL"][2])
        self.assertEqual(("'", "'"), types["STRING"][3:5])

    def test_keys_indexes_and_row_identifiers_are_empty_results_of_their_columns(self):
        # Spark tables have no keys and no indexes: each call answers an
        # empty result with the columns ODBC gives it, which Base reads as
        # "no primary key".
        cases = [
            ("getPrimaryKeys", lambda: self.metadata.getPrimaryKeys(None, "default", "all_types"), 6),
            ("getIndexInfo", lambda: self.metadata.getIndexInfo(None, "default", "all_types", False, False), 13),
            ("getIndexInfo unique", lambda: self.metadata.getIndexInfo(None, "default", "all_types", True, True),
             13),
            ("getBestRowIdentifier",
             lambda: self.metadata.getBestRowIdentifier(None, "default", "all_types", 0, True), 8),
            ("getImportedKeys", lambda: self.metadata.getImportedKeys(None, "default", "all_types"), 14),
            ("getExportedKeys", lambda: self.metadata.getExportedKeys(None, "default", "all_types"), 14),
        ]
        for label, call, columns in cases:
            with self.subTest(label), closed_after(call()) as result:
                self.assertEqual(columns, result.getMetaData().getColumnCount())
                self.assertEqual([], read_rows(result))


TABLE = "libreoffice_values"
NAMES = ["id", "c_bool", "c_tiny", "c_small", "c_int", "c_big", "c_double", "c_decimal", "c_text", "c_date",
         "c_timestamp"]
TYPES = [DataType.INTEGER, DataType.BIT, DataType.TINYINT, DataType.SMALLINT, DataType.INTEGER, DataType.BIGINT,
         DataType.DOUBLE, DataType.DECIMAL, DataType.VARCHAR, DataType.DATE, DataType.TIMESTAMP]


def timestamp(year, month, day, hours, minutes, seconds, nanoseconds):
    return DateTime(nanoseconds, seconds, minutes, hours, day, month, year, False)


# Each row as bound and as read back. LibreOffice sizes a timestamp by its
# fraction (19 characters without one, 16 when the seconds are 0 too, up to
# 29 with nine digits); the column keeps microseconds, as Spark's does.
ROWS_INSERTED = [
    (1, True, -128, -32768, -2147483648, -9223372036854775808, 1.7976931348623157e308,
     "-1234567890123456789012.345678", text_of(0), Date(29, 2, 2024), timestamp(2024, 2, 29, 12, 34, 56, 123456000)),
    (2, False, 127, 32767, 2147483647, 9223372036854775807, -2.5e-300, "1234567890123456789012.345678",
     "\u00fc", Date(1, 1, 1970), timestamp(1999, 12, 31, 23, 59, 59, 0)),
    (3, True, 0, 1, 2, 4294967296, 5e-324, "0.000001", text_of(300), Date(1, 1, 1),
     timestamp(1970, 1, 1, 0, 0, 0, 0)),
    (4, False, 1, 2, 3, -4294967297, -1.7976931348623157e308, "9999999999999999999999.999999", text_of(100000),
     Date(31, 12, 9999), timestamp(2038, 1, 19, 3, 14, 8, 500000000)),
    (5,) + (None,) * 10,
]


def bind(statement, row):
    """The row bound as LibreOffice binds each type; None by setNull."""
    if row[1] is None:
        statement.setInt(1, row[0])
        for index, code in enumerate(TYPES[1:], start=2):
            statement.setNull(index, code)
        return
    identifier, flag, tiny, small, integer, big, double, decimal, text, date, stamp = row
    statement.setInt(1, identifier)
    statement.setBoolean(2, flag)
    statement.setByte(3, tiny)
    statement.setShort(4, small)
    statement.setInt(5, integer)
    statement.setLong(6, big)
    statement.setDouble(7, double)
    # Base's forms and its table view bind a DECIMAL field so: text with
    # SQL_DECIMAL, sized by the text.
    statement.setObjectWithInfo(8, decimal, DataType.DECIMAL, 6)
    # The empty string as a null value pointer with a length of 0.
    statement.setString(9, text)
    statement.setDate(10, date)
    statement.setTimestamp(11, stamp)


def read(result, index, name):
    """One cell by the getter LibreOffice's users call for its type."""
    getters = {"id": result.getInt, "c_bool": result.getBoolean, "c_tiny": result.getByte,
               "c_small": result.getShort, "c_int": result.getInt, "c_big": result.getLong,
               "c_double": result.getDouble, "c_decimal": result.getString, "c_text": result.getString,
               "c_date": result.getDate, "c_timestamp": result.getTimestamp}
    value = getters[name](index)
    return None if result.wasNull() else value


class Values(Connected):
    """The table of every type, filled once by a prepared INSERT, row by row."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        update(cls.connection, "DROP TABLE IF EXISTS " + TABLE)
        update(cls.connection, "CREATE TABLE %s (id INT, c_bool BOOLEAN, c_tiny TINYINT, c_small SMALLINT, "
               "c_int INT, c_big BIGINT, c_double DOUBLE, c_decimal DECIMAL(28,6), c_text STRING, c_date DATE, "
               "c_timestamp TIMESTAMP)" % TABLE)
        cls.insert_errors = {}
        with closed_after(cls.connection.prepareStatement(
                "INSERT INTO %s VALUES (%s)" % (TABLE, ", ".join("?" * 11)))) as insert:
            for row in ROWS_INSERTED:
                try:
                    bind(insert, row)
                    insert.executeUpdate()
                except SQLException as error:
                    cls.insert_errors[row[0]] = "%s %s" % (error.SQLState, error.Message)
                insert.clearParameters()

    @classmethod
    def tearDownClass(cls):
        update(cls.connection, "DROP TABLE " + TABLE)
        super().tearDownClass()

    def select(self):
        return result_of(self.connection, "SELECT * FROM %s ORDER BY id" % TABLE)

    def test_every_row_was_inserted(self):
        self.assertEqual({}, self.insert_errors)
        self.assertEqual([str(row[0]) for row in ROWS_INSERTED],
                         [row[0] for row in query(self.connection, "SELECT id FROM %s ORDER BY id" % TABLE)])

    def assert_cell(self, name, expected, got, cell):
        if expected is None:
            self.assertIsNone(got, cell)
        elif name == "c_text":
            self.assertIs(str, type(got), cell)
            self.assertEqual(len(expected), len(got), cell + " length")
            self.assertTrue(expected == got, cell + " equal")
        elif name == "c_double":
            self.assertIs(float, type(got), cell)
            self.assertEqual(expected.hex(), got.hex(), cell)
        elif name == "c_decimal":
            # The driver writes a DECIMAL with no whole part with its
            # leading zero ("0.000001"); the 28 digits of each are exact.
            self.assertIs(str, type(got), cell)
            self.assertEqual(expected, got, cell)
        elif name == "c_date":
            self.assertEqual("com.sun.star.util.Date", got.typeName, cell)
            self.assertEqual((expected.Year, expected.Month, expected.Day), (got.Year, got.Month, got.Day), cell)
        elif name == "c_timestamp":
            self.assertEqual("com.sun.star.util.DateTime", got.typeName, cell)
            fields = ("Year", "Month", "Day", "Hours", "Minutes", "Seconds", "NanoSeconds")
            self.assertEqual([getattr(expected, f) for f in fields], [getattr(got, f) for f in fields], cell)
        else:
            self.assertIs(type(expected), type(got), cell)
            self.assertEqual(expected, got, cell)

    def test_the_rows_read_back_cell_by_cell_by_the_getter_of_each_type(self):
        inserted = {row[0]: row for row in ROWS_INSERTED if row[0] not in self.insert_errors}
        seen = []
        with self.select() as result:
            while result.next():
                identifier = result.getInt(1)
                seen.append(identifier)
                want = inserted[identifier]
                for index, (name, expected) in enumerate(zip(NAMES, want), start=1):
                    self.assert_cell(name, expected, read(result, index, name), "row %d %s" % (identifier, name))
        self.assertEqual(sorted(inserted), seen)
        self.assertEqual({}, self.insert_errors)

    def test_the_empty_text_is_stored_as_the_empty_string_not_null(self):
        # LibreOffice binds the empty string with no value buffer and a
        # length of 0 (SQL_C_CHAR, SQL_CHAR of size 0).
        self.assertNotIn(1, self.insert_errors)
        self.assertEqual([("1", "0")], query(
            self.connection, "SELECT id, length(c_text) FROM %s WHERE c_text = '' ORDER BY id" % TABLE))

    def test_the_server_holds_characters_not_bytes(self):
        lengths = query(self.connection, "SELECT id, length(c_text) FROM %s ORDER BY id" % TABLE)
        self.assertEqual([("1", "0"), ("2", "1"), ("3", "300"), ("4", "100000"), ("5", None)],
                         [row for row in lengths if int(row[0]) not in self.insert_errors])
        self.assertEqual({}, self.insert_errors)

    def test_get_object_gives_each_cell_its_uno_type(self):
        with result_of(self.connection, "SELECT * FROM %s WHERE id IN (2, 5) ORDER BY id" % TABLE) as result:
            self.assertTrue(result.next())
            # pyuno turns UNO's boolean, integers of every width, double and
            # string into Python's own types; structs keep their UNO name.
            objects = [result.getObject(index, None) for index in range(1, 12)]
            self.assertEqual([int, bool, int, int, int, int, float, str, str],
                             [type(value) for value in objects[:9]])
            self.assertEqual(["com.sun.star.util.Date", "com.sun.star.util.DateTime"],
                             [value.typeName for value in objects[9:]])
            self.assertEqual(9223372036854775807, objects[5])
            self.assertTrue(result.next())
            self.assertEqual([5] + [None] * 10, [result.getObject(index, None) for index in range(1, 12)])
            self.assertFalse(result.next())

    def test_the_result_metadata_types_the_columns(self):
        # The result stays open while its metadata is read: the metadata
        # object reads through the result's statement.
        with self.select() as result:
            metadata = result.getMetaData()
            self.assertEqual(NAMES, [metadata.getColumnName(i) for i in range(1, 12)])
            self.assertEqual(TYPES, [metadata.getColumnType(i) for i in range(1, 12)])
            self.assertEqual(["INT", "BOOLEAN", "TINYINT", "SMALLINT", "INT", "BIGINT", "DOUBLE", "DECIMAL",
                              "STRING", "DATE", "TIMESTAMP"], [metadata.getColumnTypeName(i) for i in range(1, 12)])
            self.assertEqual((28, 6), (metadata.getPrecision(8), metadata.getScale(8)))
            self.assertEqual((19, 0), (metadata.getPrecision(6), metadata.getScale(6)))
            self.assertEqual([1] * 11, [metadata.isNullable(i) for i in range(1, 12)])

    def test_a_long_text_made_by_the_server_reads_back_whole(self):
        self.assertTrue("\u00e9\u20ac\u0436" * 40000 ==
                        scalar(self.connection, "SELECT repeat('\u00e9\u20ac\u0436', 40000)"))

    def test_the_default_character_set_keeps_latin_text_only(self):
        # LibreOffice's own limit: without a CharSet it converts text to
        # Windows-1252 and writes "?" for every other character, before the
        # driver sees it (Debian's SQLite driver stores the same "?"). The
        # driver stores and returns the bytes it is given.
        connection = connect()
        try:
            with closed_after(connection.prepareStatement(
                    "INSERT INTO %s (id, c_text) VALUES (?, ?)" % TABLE)) as insert:
                insert.setInt(1, 6)
                insert.setString(2, PIECE)
                insert.executeUpdate()
            self.assertEqual("\u00e9\u20ac???", scalar(connection, "SELECT c_text FROM %s WHERE id = 6" % TABLE))
        finally:
            update(connection, "DELETE FROM %s WHERE id = 6" % TABLE)
            connection.close()


class LargeResult(Connected):
    def test_a_result_of_100000_rows_arrives_whole_and_in_order(self):
        # Every cell is one call over the pipe: the whole result is read.
        count = 0
        wrong = []
        with result_of(self.connection, COUNTING) as result:
            while result.next():
                count += 1
                number, text = result.getLong(1), result.getString(2)
                if (number, text) != (count, "row %d" % count) and len(wrong) < 5:
                    wrong.append((count, number, text))
        self.assertEqual([], wrong)
        self.assertEqual(ROWS, count)


# A BIGINT that a DOUBLE cannot hold: 2^53 + 1.
BEYOND_DOUBLE = 9007199254740993
DESCRIBED_TABLE = "libreoffice_described"


class PreparedDescriptions(Connected):
    """A statement with a marker is described by the driver at prepare, before
    the server runs it; LibreOffice reads the result with that description
    when it asked for it (a form or a report asks first), and with the
    result's own otherwise. Both must read the same."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        update(cls.connection, "DROP TABLE IF EXISTS " + DESCRIBED_TABLE)
        update(cls.connection, "CREATE TABLE %s (id INT, b BIGINT)" % DESCRIBED_TABLE)
        update(cls.connection, "INSERT INTO %s VALUES (1, %d)" % (DESCRIBED_TABLE, BEYOND_DOUBLE))

    @classmethod
    def tearDownClass(cls):
        update(cls.connection, "DROP TABLE " + DESCRIBED_TABLE)
        super().tearDownClass()

    def read_prepared(self, sql, asks_first):
        """The first column's type and type name when asked before the
        execution (else None), and its first cell by getString."""
        with closed_after(self.connection.prepareStatement(sql % DESCRIBED_TABLE)) as prepared:
            described = None
            if asks_first:
                metadata = prepared.getMetaData()
                described = (metadata.getColumnType(1), metadata.getColumnTypeName(1))
            prepared.setInt(1, 1)
            with closed_after(prepared.executeQuery()) as result:
                self.assertTrue(result.next())
                return described, result.getString(1)

    def test_integer_arithmetic_over_a_bigint_beyond_2_to_the_53_reads_exact_when_described_first(self):
        for sql, expected in (("SELECT b * 2 FROM %s WHERE id = ?", str(BEYOND_DOUBLE * 2)),
                              ("SELECT b + 1 FROM %s WHERE id = ?", str(BEYOND_DOUBLE + 1)),
                              ("SELECT b - id FROM %s WHERE id = ?", str(BEYOND_DOUBLE - 1)),
                              ("SELECT SUM(b) FROM %s WHERE id = ?", str(BEYOND_DOUBLE)),
                              ("SELECT {fn MOD(b, 1000)} FROM %s WHERE id = ?", str(BEYOND_DOUBLE % 1000))):
            with self.subTest(sql=sql):
                self.assertEqual(((DataType.BIGINT, "BIGINT"), expected), self.read_prepared(sql, True))

    def test_a_time_literal_reads_the_same_whether_its_description_was_asked_or_not(self):
        # The server has no TIME: the literal is its TIMESTAMP of that time.
        sql = "SELECT {t '10:11:12'} FROM %s WHERE id = ?"
        asked = self.read_prepared(sql, True)
        self.assertEqual((DataType.TIMESTAMP, "TIMESTAMP"), asked[0])
        self.assertEqual(asked[1], self.read_prepared(sql, False)[1])
        self.assertTrue(asked[1].startswith("1970-01-01 10:11:12"), asked[1])

    def test_coalesce_of_text_and_a_number_is_text_described_first(self):
        self.assertEqual(((DataType.VARCHAR, "STRING"), str(BEYOND_DOUBLE)),
                         self.read_prepared("SELECT COALESCE(NULL, b, 'none') FROM %s WHERE id = ?", True))


class Errors(Connected):
    def test_an_error_shows_its_sqlstate_as_libreoffice_gives_it(self):
        cases = [
            ("a missing table", "SELECT * FROM no_such_table", "42P01", "no_such_table"),
            ("a syntax error", "SELEC 1", "42601", "PARSE_SYNTAX_ERROR"),
        ]
        for label, sql, state, text in cases:
            with self.subTest(label):
                with self.assertRaises(SQLException) as raised:
                    query(self.connection, sql)
                self.assertEqual(state, raised.exception.SQLState)
                self.assertIn(text, raised.exception.Message)
                self.assertNotEqual(0, raised.exception.ErrorCode)
        self.assertEqual("7", scalar(self.connection, "SELECT 7"))

    def test_a_prepared_statement_on_a_missing_table_shows_the_servers_sqlstate(self):
        # LibreOffice counts the markers (SQLNumParams) after SQLPrepare and
        # refuses a parameter beyond the count itself, with 07009: the
        # driver must count the marker though the table is unknown, so that
        # the server's own error reaches the user.
        with self.assertRaises(SQLException) as raised:
            with closed_after(self.connection.prepareStatement("INSERT INTO no_such_table VALUES (?)")) as insert:
                insert.setInt(1, 1)
                insert.executeUpdate()
        self.assertRegex(raised.exception.SQLState, "^42", raised.exception.Message)
        self.assertEqual("7", scalar(self.connection, "SELECT 7"))


class Transactions(unittest.TestCase):
    def count(self, connection, table):
        return int(scalar(connection, "SELECT COUNT(*) FROM " + table))

    def test_autocommit_off_is_refused_and_commit_and_rollback_change_nothing(self):
        connection = connect()
        update(connection, "CREATE TABLE libreoffice_transactions (id INT)")
        try:
            metadata = connection.getMetaData()
            self.assertFalse(metadata.supportsTransactions())
            self.assertTrue(connection.getAutoCommit())
            with self.assertRaises(SQLException) as raised:
                connection.setAutoCommit(False)
            self.assertEqual("HYC00", raised.exception.SQLState)
            self.assertIn("Transactions are not supported", raised.exception.Message)
            self.assertTrue(connection.getAutoCommit())
            update(connection, "INSERT INTO libreoffice_transactions VALUES (1)")
            connection.rollback()
            update(connection, "INSERT INTO libreoffice_transactions VALUES (2)")
            connection.commit()
            self.assertEqual(2, self.count(connection, "libreoffice_transactions"))
        finally:
            update(connection, "DROP TABLE libreoffice_transactions")
            connection.close()

    def test_ignore_transactions_takes_autocommit_off_and_stays_in_autocommit(self):
        # LibreOffice asks the driver for autocommit rather than remembering
        # what it set: it reads true.
        connection = connect(dsn_url(";IgnoreTransactions=1"))
        update(connection, "CREATE TABLE libreoffice_ignoring (id INT)")
        try:
            connection.setAutoCommit(False)
            self.assertTrue(connection.getAutoCommit())
            update(connection, "INSERT INTO libreoffice_ignoring VALUES (1)")
            connection.rollback()
            other = connect()
            self.assertEqual(1, self.count(other, "libreoffice_ignoring"))
            other.close()
        finally:
            update(connection, "DROP TABLE libreoffice_ignoring")
            connection.close()


# Rounds of result sets let go while their connection closes: before the
# driver ordered such releases soffice aborted within the first 20.
TEARDOWN_ROUNDS = 300
OPEN_RESULT = ("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
               "SELECT i FROM n")
# LibreOffice 7.4's own race: a result set disposed on the bridge's thread
# reads its statement's connection, which the connection's close on another
# thread clears, and soffice crashes in its sdbc:odbc code with no frame of
# the driver on the stack, about once in a few hundred rounds, whatever the
# driver (four times in 300 rounds seen on a loaded machine). soffice is
# started again then: its own crash never fails the rounds, which end early
# after this many restarts to bound their time. A crash with the driver on
# the stack fails them at once.
LIBREOFFICE_RESTARTS = 10


class ReleasedWhileClosing(unittest.TestCase):
    """A Base macro or extension whose worker thread lets go of an open
    result set and its statement while another thread closes their
    connection, as when the user closes the document. Dropped, the last
    reference makes soffice dispose both (SQLCloseCursor, then the
    statement's release) on a thread of its bridge; closed, they are closed
    on the worker's own thread of soffice. Either meets XConnection.close()
    (SQLDisconnect, then the connection's release) on another thread of
    soffice. soffice stays up, and the next connection works."""

    @staticmethod
    def drop(held):
        # The list holds the only references: clearing it releases the
        # proxies, and soffice the components behind them.
        held.clear()

    @staticmethod
    def close(held):
        statement, result = held
        held.clear()
        result.close()
        statement.close()

    def open_result(self):
        connection = connect()
        statement = connection.createStatement()
        result = statement.executeQuery(OPEN_RESULT)
        self.assertTrue(result.next())
        return connection, [statement, result]

    def let_go(self, how, held, start, failures):
        try:
            start.wait()
            how(held)
        except (SQLException, DisposedException):
            # A component the connection's close disposed first refuses.
            pass
        except Exception as error:  # pyuno's exceptions are not comparable
            failures.append("%s: %s" % (type(error).__name__, error))

    def run_round(self, how, failures):
        connection, held = self.open_result()
        start = threading.Barrier(2)
        worker = threading.Thread(target=self.let_go, args=(how, held, start, failures))
        worker.start()
        del held
        start.wait()
        try:
            connection.close()
        finally:
            worker.join()

    @staticmethod
    def office_is_ending():
        try:
            OFFICE.process.wait(20)
        except subprocess.TimeoutExpired:
            return False
        return True

    def office_went_away(self):
        """After soffice's bridge went down: soffice is started again when
        its crash is LibreOffice's own; false when the driver was on its
        stack or soffice did not end at all."""
        global OFFICE
        try:
            OFFICE.process.wait(20)
        except subprocess.TimeoutExpired:
            return False
        report = OFFICE.crash_report()
        OFFICE.close()
        OFFICE = None
        if os.path.basename(LIBRARY) in report or "OResultSet9disposing" not in report:
            return False
        OFFICE = Office(SOFFICE, ENVIRONMENT)
        OFFICE.start()
        return True

    def run_rounds(self, how):
        failures = []
        restarts = 0
        for round_ in range(1, TEARDOWN_ROUNDS + 1):
            went_away = False
            refused = None
            try:
                self.run_round(how, failures)
            except DisposedException:
                went_away = True
            except RuntimeException as error:
                # A soffice going down may refuse the next call with a
                # runtime error ("illegal object given!") before its bridge
                # is disposed.
                refused = error
            # Outside the handler: a UNO exception refuses the traceback of
            # one raised while it is handled.
            if refused is not None and not self.office_is_ending():
                self.fail("round %d: %s" % (round_, refused))
            if went_away or refused is not None or OFFICE.process.poll() is not None:
                self.assertTrue(self.office_went_away(), "soffice ended in round %d, the driver on its stack"
                                " (its report is on stderr)" % round_)
                restarts += 1
            self.assertEqual([], failures, "round %d" % round_)
            if restarts >= LIBREOFFICE_RESTARTS:
                break
        if restarts:
            sys.stderr.write("soffice crashed in its own code %d times in %d rounds and was started again\n"
                             % (restarts, round_))
        connection = connect()
        try:
            self.assertEqual("7", scalar(connection, "SELECT 7"))
        finally:
            connection.close()

    def test_result_sets_dropped_on_one_thread_while_another_closes_the_connection(self):
        self.run_rounds(self.drop)

    def test_result_sets_closed_on_one_thread_while_another_closes_the_connection(self):
        self.run_rounds(self.close)


def write_configuration():
    def write(name, text):
        with open(os.path.join(WORK, name), "w") as file:
            file.write(text)

    write("odbcinst.ini", "[%s]\nDriver=%s\n" % (DRIVER, LIBRARY))
    write("odbc.ini", "[%s]\nDriver=%s\nHost=127.0.0.1\nPort=%d\nAuthMech=0\nThriftTransport=0\n"
          % (DSN, DRIVER, PORT))
    write("tavro.ferrowodbc.ini", "[Driver]\nERRORMESSAGESPATH=%s\nLogLevel=0\nLogPath=%s/\n" % (MESSAGES, WORK))
    os.mkdir(os.path.join(WORK, "home"))
    os.mkdir(os.path.join(WORK, "tmp"))
    # soffice loads unixODBC and the driver in its own process: the settings
    # go to its environment. Its temporary files go under WORK too: it leaves
    # a directory of them behind in TMPDIR.
    return dict(os.environ, ODBCSYSINI=WORK, ODBCINI=os.path.join(WORK, "odbc.ini"),
                TAVROFERROWINI=os.path.join(WORK, "tavro.ferrowodbc.ini"), HOME=os.path.join(WORK, "home"),
                TMPDIR=os.path.join(WORK, "tmp"))


def start_watchdog(server):
    def give_up():
        sys.stderr.write("product_libreoffice: no end after %d s; soffice and the server are killed\n"
                         % WATCHDOG_SECONDS)
        if OFFICE is not None:
            OFFICE.kill()
            OFFICE.remove_leftovers()
        server.kill()
        shutil.rmtree(WORK, ignore_errors=True)
        os._exit(1)

    watchdog = threading.Timer(WATCHDOG_SECONDS, give_up)
    watchdog.daemon = True
    watchdog.start()
    return watchdog


def main():
    global SOFFICE, SERVER, LIBRARY, MESSAGES, WORK, PORT, OFFICE
    SERVER, LIBRARY, MESSAGES, SOFFICE = sys.argv[1:5]
    WORK = tempfile.mkdtemp(prefix="ferrow-libreoffice-")
    server = watchdog = None
    try:
        server = subprocess.Popen([SERVER, "--port", "0", "--no-sasl"], stdout=subprocess.PIPE, text=True)
        watchdog = start_watchdog(server)
        PORT = int(server.stdout.readline())
        global ENVIRONMENT
        ENVIRONMENT = write_configuration()
        OFFICE = Office(SOFFICE, ENVIRONMENT)
        OFFICE.start()
        suite = unittest.TestSuite()
        for case in (Connecting, Catalog, Values, PreparedDescriptions, LargeResult, Errors, Transactions,
                     ReleasedWhileClosing):
            suite.addTests(unittest.defaultTestLoader.loadTestsFromTestCase(case))
        result = unittest.TextTestRunner(verbosity=2).run(suite)
        return 0 if result.wasSuccessful() else 1
    finally:
        if OFFICE is not None:
            OFFICE.close()
        if server is not None:
            server.terminate()
            server.wait()
            server.stdout.close()
        if watchdog is not None:
            watchdog.cancel()
        shutil.rmtree(WORK)


if __name__ == "__main__":
    sys.exit(main())
