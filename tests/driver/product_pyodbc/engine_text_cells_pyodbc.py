"""engine_text_cells_pyodbc.py SERVER LIBRARY MESSAGES_DIR small|large: pyodbc
through unixODBC and the product library to ferrow-hs2-server (a child on a
free port), checking that the driver's engine groups, removes duplicates,
sorts, keeps the first rows of and joins CHAR(12) and VARCHAR(12) columns
whose values take more bytes than characters ('\u00e9', '\u65e5\u672c\u8a9e',
twelve '\u00e9', '\U0001f600', seven '\u00e9' with blanks and more after them)
as the server does, and the same over a STRING column, described with 255
characters, holding values of 5,000 and 100,000 characters, some equal, some
differing only in their last character. The engine runs a statement that
reads the driver's own system environment table beside the server's table;
the server runs the same statement without it.
A #temporary table, which only the engine holds, of STRING values of 1,000
and 100,000 characters is grouped, made distinct and joined on them, the
rows checked against their count here.
"small": a few rows in the default memory; "large": 100,000 rows (and the long
values many times over) at the lowest memory limit, where the sort and the
hash join spill to swap files and leave none."""
import collections
import ctypes
import hashlib
import os
import random
import shutil
import sys
import tempfile
import unittest

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import product_pyodbc as base  # noqa: E402  (its server child and configuration)

SERVER_ARGUMENTS = ["--no-sasl"]
NATIVE_KEYS = "AuthMech=0;ThriftTransport=0;UseNativeQuery=1"
ENGINE_KEYS = "AuthMech=0;ThriftTransport=0;UseNativeQuery=0"
# The driver's table, which the server does not have: the statement is the
# engine's to run, over the rows of cv it reads from the server.
ENGINE_FROM = ", SPARK.spark_system.spark_system s"
ENGINE_WHERE = "s.envkey = 'sys.env.server.version'"
# A row keeps 16 bytes of a CHAR(12) or VARCHAR(12) value where the rest is
# found again: values cut there whose kept bytes end in blanks, beside the
# value those bytes trim to. (The server pads CHAR and compares bytes, the
# engine ignores trailing blanks: no value may sort below a blank here.)
WIDE_VALUES = ["\u00e9", "\u65e5\u672c\u8a9e", "\u00e9" * 12, "\U0001f600", "a", "\u00e9" * 7 + "  b",
               "\u00e9" * 7 + "  a", "\u00e9" * 7]
LARGE_ROWS = 100000
ROWS_PER_INSERT = 1000
# Rows of the self join, kept few: most large rows share a handful of values.
JOINED_IDS = 3000
IN_CREATE = 0x100
# Far longer than the 255 characters a STRING column is described with, and
# than the first bytes a row keeps of a long value: equal pairs, pairs that
# differ only in their last character, one of two-byte characters.
LONG_VALUES = ["x" * 5000, "x" * 4999 + "y", "x" * 4999 + "a", "\u00e9" * 5000, "x" * 100000, "x" * 99999 + "y",
               "short"]
# The large case's values, about 9 MB, pass the 8 MB the driver raises the
# lowest memory limit to: the long-data cache, in memory within the limit,
# then spills.
LONG_ROWS = {"small": 3 * len(LONG_VALUES) + 1, "large": 40 * len(LONG_VALUES) + 1}
# Rows of the #temporary table: each (length, distinct values, copies of
# each). Values of a length share all but their last characters.
TEMPORARY_VALUES = {"small": [(1000, 20, 3), (100000, 2, 2)], "large": [(1000, 400, 4), (100000, 4, 3)]}

SIZE = None
SWAP = None


def rows_of(size):
    """(id, text) rows: every wide value several times; in the large case
    also texts of 1 to 12 characters of one to four bytes each."""
    if size == "small":
        return [(id_, WIDE_VALUES[id_ % len(WIDE_VALUES)]) for id_ in range(3 * len(WIDE_VALUES) + 2)]
    generator = random.Random(220)
    letters = ["a", "z", "\u00e9", "\u65e5", "\U0001f600"]
    rows = []
    for id_ in range(LARGE_ROWS):
        if generator.random() < 0.5:
            rows.append((id_, generator.choice(WIDE_VALUES)))
        else:
            rows.append((id_, "".join(generator.choice(letters) for _ in range(generator.randint(1, 12)))))
    return rows


class CreatedFiles:
    """The files made in a directory while it is watched: a swap file is
    removed as soon as it is open, so only its making shows."""

    def __init__(self, directory):
        self.libc = ctypes.CDLL(None, use_errno=True)
        self.descriptor = self.libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
        assert self.descriptor >= 0, ctypes.get_errno()
        assert self.libc.inotify_add_watch(self.descriptor, directory.encode(), IN_CREATE) >= 0, ctypes.get_errno()

    def any_since_last(self):
        made = False
        while True:
            try:
                made = len(os.read(self.descriptor, 65536)) > 0 or made
            except BlockingIOError:
                return made

    def close(self):
        os.close(self.descriptor)


class EngineTextCells(unittest.TestCase):
    server = None

    @classmethod
    def connect(cls, keys):
        return pyodbc.connect("DRIVER={%s};Host=127.0.0.1;Port=%d;%s" % (base.DRIVER_NAME, cls.server.port, keys),
                              autocommit=True)

    @classmethod
    def setUpClass(cls):
        cls.native = cls.connect(NATIVE_KEYS)
        cls.engine = cls.connect(ENGINE_KEYS)
        cursor = cls.native.cursor()
        cursor.execute("DROP TABLE IF EXISTS cv")
        cursor.execute("CREATE TABLE cv (id INT, c CHAR(12), v VARCHAR(12))")
        rows = rows_of(SIZE)
        for first in range(0, len(rows), ROWS_PER_INSERT):
            values = ", ".join("(%d, '%s', '%s')" % (id_, text, text) for id_, text in rows[first:first + ROWS_PER_INSERT])
            cursor.execute("INSERT INTO cv VALUES " + values)
        cursor.execute("DROP TABLE IF EXISTS ls")
        cursor.execute("CREATE TABLE ls (id INT, txt STRING)")
        for id_ in range(LONG_ROWS[SIZE]):
            cursor.execute("INSERT INTO ls VALUES (%d, '%s')" % (id_, LONG_VALUES[id_ % len(LONG_VALUES)]))
        cls.created = CreatedFiles(SWAP) if SWAP else None

    @classmethod
    def tearDownClass(cls):
        cls.native.cursor().execute("DROP TABLE ls")
        cls.native.cursor().execute("DROP TABLE cv")
        cls.engine.close()
        cls.native.close()
        if cls.created:
            cls.created.close()

    def both_roads(self, template, top_rows=None):
        """The rows of the template's statement on the server road and on the
        engine's: {from} and {where} take the engine's table and its filter,
        {and} joins that filter to a WHERE the template writes; {top} and
        {limit} take TOP and LIMIT."""
        def text(engine):
            return template.format(
                **{"from": ENGINE_FROM if engine else "",
                   "where": (" WHERE " + ENGINE_WHERE) if engine else "",
                   "and": (" AND " + ENGINE_WHERE) if engine else "",
                   "top": ("TOP %d " % top_rows) if (engine and top_rows) else "",
                   "limit": (" LIMIT %d" % top_rows) if (top_rows and not engine) else ""})
        server = [tuple(row) for row in self.native.cursor().execute(text(False)).fetchall()]
        engine = [tuple(row) for row in self.engine.cursor().execute(text(True)).fetchall()]
        return server, engine

    def assertSameRows(self, template, top_rows=None):
        server, engine = self.both_roads(template, top_rows)
        self.assertTrue(server)
        self.assertEqual(engine, server)
        return server

    def assertSameLongRows(self, template, top_rows=None):
        """As assertSameRows, the texts compared by length, digest and ends,
        which a failure can print."""
        def brief(value):
            if not isinstance(value, str):
                return value
            return (len(value), hashlib.sha1(value.encode()).hexdigest()[:16], value[:3], value[-3:])
        server, engine = self.both_roads(template, top_rows)
        server = [tuple(brief(value) for value in row) for row in server]
        engine = [tuple(brief(value) for value in row) for row in engine]
        self.assertTrue(server)
        self.assertEqual(engine, server)
        return server

    def test_long_string_values_whole(self):
        distinct = len(set(LONG_VALUES))
        cases = [
            ("group", "SELECT txt, COUNT(*) FROM ls{from}{where} GROUP BY txt ORDER BY txt", distinct),
            ("distinct", "SELECT DISTINCT txt FROM ls{from}{where} ORDER BY txt", distinct),
            ("sort", "SELECT txt, id FROM ls{from}{where} ORDER BY txt DESC, id", LONG_ROWS[SIZE]),
            ("grouped aggregates", "SELECT id, MIN(txt), MAX(txt) FROM ls{from}{where} GROUP BY id ORDER BY id",
             LONG_ROWS[SIZE]),
            ("aggregates", "SELECT MIN(txt), MAX(txt), COUNT(DISTINCT txt) FROM ls{from}{where}", 1),
            ("union", "SELECT txt FROM ls{from}{where} UNION SELECT txt FROM ls{from}{where} ORDER BY 1", distinct),
            ("computed text", "SELECT UPPER(txt), CONCAT(txt, 'z'), COUNT(*) FROM ls{from}{where} "
                              "GROUP BY UPPER(txt), CONCAT(txt, 'z') ORDER BY 2", distinct),
            ("cast", "SELECT DISTINCT CAST(txt AS STRING) FROM ls{from}{where} ORDER BY 1", distinct),
            ("join", "SELECT a.txt, COUNT(*) FROM ls a JOIN ls b ON a.txt = b.txt{from}{where} "
                     "GROUP BY a.txt ORDER BY a.txt", distinct),
        ]
        for name, template, count in cases:
            with self.subTest(case=name):
                if self.created:
                    self.created.any_since_last()
                rows = self.assertSameLongRows(template)
                self.assertEqual(len(rows), count)
                if self.created and name == "sort":
                    # The long values far exceed the memory limit: they went
                    # through swap files.
                    self.assertTrue(self.created.any_since_last())
        with self.subTest(case="top"):
            self.assertSameLongRows("SELECT {top}txt, id FROM ls{from}{where} ORDER BY txt, id{limit}", top_rows=4)

    def test_long_string_keys_of_a_temporary_table(self):
        values = []
        for length, distinct, copies in TEMPORARY_VALUES[SIZE]:
            for number in range(distinct):
                tail = "%06d" % number
                values += [("k" * (length - len(tail))) + tail] * copies
        random.Random(228).shuffle(values)
        counts = collections.Counter(values)
        cursor = self.engine.cursor()
        cursor.execute("CREATE TABLE #lt (id INT, txt STRING)")
        try:
            cursor.fast_executemany = True
            cursor.executemany("INSERT INTO #lt VALUES (?, ?)", list(enumerate(values)))
            # The system table beside it keeps the statement in the engine.
            cases = [
                ("join", "SELECT a.txt, COUNT(*) FROM #lt a JOIN #lt b ON a.txt = b.txt{from}{where} GROUP BY a.txt",
                 {value: count * count for value, count in counts.items()}),
                ("join count", "SELECT COUNT(*), MIN(a.id) FROM #lt a JOIN #lt b ON a.txt = b.txt{from}{where}",
                 {sum(count * count for count in counts.values()): 0}),
                ("group", "SELECT txt, COUNT(*) FROM #lt{from}{where} GROUP BY txt", counts),
                ("distinct", "SELECT DISTINCT txt, 1 FROM #lt{from}{where}", {value: 1 for value in counts}),
            ]
            for name, sql, wanted in cases:
                with self.subTest(case=name):
                    if self.created:
                        self.created.any_since_last()
                    rows = cursor.execute(sql.format(**{"from": ENGINE_FROM, "where": " WHERE " + ENGINE_WHERE}))\
                        .fetchall()
                    self.assertEqual(len(rows), len(wanted))
                    self.assertTrue(dict((row[0], row[1]) for row in rows) == wanted)
                    if self.created and name == "join":
                        # The keys far exceed the memory limit: the join's
                        # partitions went through its spill file.
                        self.assertTrue(self.created.any_since_last())
        finally:
            cursor.execute("DROP TABLE #lt")

    def test_grouping_counts_every_value(self):
        for column in ("c", "v"):
            with self.subTest(column=column):
                rows = self.assertSameRows("SELECT %s, COUNT(*) FROM cv{from}{where} GROUP BY %s ORDER BY %s"
                                           % (column, column, column))
                # Each wide value is a group of its own (CHAR pads it).
                groups = {text.rstrip(" ") for text, _ in rows}
                self.assertTrue(set(WIDE_VALUES) <= groups, groups)

    def test_distinct_keeps_one_of_each(self):
        for column in ("c", "v"):
            with self.subTest(column=column):
                rows = self.assertSameRows("SELECT DISTINCT %s FROM cv{from}{where} ORDER BY %s" % (column, column))
                self.assertEqual(len(rows), len(set(rows)))

    def test_sorting_takes_every_row(self):
        for column in ("c", "v"):
            with self.subTest(column=column):
                if self.created:
                    self.created.any_since_last()
                rows = self.assertSameRows("SELECT %s, id FROM cv{from}{where} ORDER BY %s, id" % (column, column))
                self.assertEqual(len(rows), len(rows_of(SIZE)))
                if self.created:
                    # Far more rows than the memory limit holds: the sort
                    # went through swap files.
                    self.assertTrue(self.created.any_since_last())

    def test_top_rows_of_a_sort(self):
        for column in ("c", "v"):
            for order in ("ASC", "DESC"):
                with self.subTest(column=column, order=order):
                    self.assertSameRows("SELECT {top}%s, id FROM cv{from}{where} ORDER BY %s %s, id{limit}"
                                        % (column, column, order), top_rows=3)

    def test_a_grouped_self_join(self):
        for column in ("c", "v"):
            with self.subTest(column=column):
                self.assertSameRows("SELECT a.{0}, COUNT(*) FROM cv a JOIN cv b ON a.{0} = b.{0}{{from}} "
                                    "WHERE a.id < {1} AND b.id < {1}{{and}} GROUP BY a.{0} ORDER BY a.{0}"
                                    .format(column, JOINED_IDS))


def main():
    global SIZE, SWAP
    base.SERVER, base.LIBRARY, base.MESSAGES, SIZE = sys.argv[1:5]
    base.WORK = tempfile.mkdtemp(prefix="ferrow-engine-text-cells-")
    server = None
    try:
        base.write_configuration()
        if SIZE == "large":
            SWAP = os.path.join(base.WORK, "swap")
            os.mkdir(SWAP)
            with open(os.path.join(base.WORK, "tavro.ferrowodbc.ini"), "a") as driver:
                driver.write("MemoryManagerMemoryLimit=1\nSwapFilePath=%s\n" % SWAP)
        server = base.Server(SERVER_ARGUMENTS)
        EngineTextCells.server = server
        suite = unittest.defaultTestLoader.loadTestsFromTestCase(EngineTextCells)
        result = unittest.TextTestRunner(verbosity=2).run(suite)
        swap_left = os.listdir(SWAP) if SWAP else []
        if swap_left:
            print("swap files left behind: %s" % swap_left)
        return 0 if result.wasSuccessful() and not swap_left else 1
    finally:
        if server:
            server.stop()
        shutil.rmtree(base.WORK)


if __name__ == "__main__":
    sys.exit(main())
