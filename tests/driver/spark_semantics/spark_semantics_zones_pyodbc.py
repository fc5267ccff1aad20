"""spark_semantics_zones_pyodbc.py SERVER LIBRARY MESSAGES_DIR: pyodbc through
unixODBC and the product library to ferrow-hs2-server (a child on a free
port), checking that a TIMESTAMP is an instant, as Spark keeps it: written
as wall-clock time of the session's zone (a literal, a bound
datetime.datetime, a text), read as the wall-clock time of the zone the
session has when it reads (set by a SET statement: the driver's server-side
property keys reach the server in lower case, "spark.sql.session.timezone",
a key Spark does not read); comparisons with a bound value and ODBC's
TIMESTAMPADD read the bound time in the session's zone."""
import datetime
import os
import sys
import unittest

import pyodbc

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "product_pyodbc"))
import product_pyodbc as base  # noqa: E402  (its server child and configuration)

ROADS = {
    "native": "AuthMech=0;ThriftTransport=0;UseNativeQuery=1",
    # The driver rewrites the statement and writes parameters into it.
    "default": "AuthMech=0;ThriftTransport=0;UseNativeQuery=0",
}
NEW_YORK = "SET spark.sql.session.timeZone=America/New_York"
NOON_UTC = datetime.datetime(2024, 1, 1, 12, 0, 0)


class Zones(unittest.TestCase):
    server = None

    def connect(self, road, statement=None):
        connection = pyodbc.connect("DRIVER={%s};Host=127.0.0.1;Port=%d;%s"
                                    % (base.DRIVER_NAME, self.server.port, ROADS[road]), autocommit=True)
        self.addCleanup(connection.close)
        cursor = connection.cursor()
        if statement:
            cursor.execute(statement)
        return cursor

    def test_a_stored_timestamp_reads_in_the_zone_of_the_reading_session(self):
        writer = self.connect("native")
        writer.execute("SET spark.sql.session.timeZone=UTC")
        writer.execute("DROP TABLE IF EXISTS zones_stored")
        writer.execute("CREATE TABLE zones_stored (id INT, t TIMESTAMP)")
        writer.execute("INSERT INTO zones_stored VALUES (1, TIMESTAMP '2024-01-01 12:00:00'), "
                       "(2, '2024-07-01 12:00:00.25')")
        # (the reading session's SET, the zone's wall-clock times of rows 1 and 2)
        readers = [
            (NEW_YORK, [datetime.datetime(2024, 1, 1, 7, 0), datetime.datetime(2024, 7, 1, 8, 0, 0, 250000)]),
            ("SET spark.sql.session.timeZone=+09:00",
             [datetime.datetime(2024, 1, 1, 21, 0), datetime.datetime(2024, 7, 1, 21, 0, 0, 250000)]),
            (None, [NOON_UTC, datetime.datetime(2024, 7, 1, 12, 0, 0, 250000)]),
        ]
        for road in ROADS:
            for statement, expected in readers:
                with self.subTest(road=road, zone=statement or "UTC, the default"):
                    cursor = self.connect(road, statement)
                    rows = cursor.execute("SELECT t FROM zones_stored ORDER BY id").fetchall()
                    self.assertEqual([row[0] for row in rows], expected)
                    self.assertEqual(cursor.description[0][1], datetime.datetime)

    def test_bound_datetimes_are_wall_clock_times_of_the_session(self):
        for road in ROADS:
            with self.subTest(road=road):
                cursor = self.connect(road, NEW_YORK)
                table = "zones_bound_" + road
                cursor.execute("DROP TABLE IF EXISTS " + table)
                cursor.execute("CREATE TABLE %s (id INT, t TIMESTAMP)" % table)
                if road == "native":
                    # The server takes no parameter markers: the values as literals.
                    cursor.execute("INSERT INTO %s VALUES (1, TIMESTAMP '2024-01-01 07:00:00'), "
                                   "(2, '2024-03-10 02:30:00')" % table)
                else:
                    cursor.execute("INSERT INTO %s VALUES (?, ?), (?, ?)" % table,
                                   1, datetime.datetime(2024, 1, 1, 7, 0), 2, datetime.datetime(2024, 3, 10, 2, 30))
                utc = self.connect(road)
                # 07:00 in New York's winter is noon UTC; 02:30 on the day
                # summer time begins does not exist and moves to 03:30 EDT.
                self.assertEqual([r[0] for r in utc.execute("SELECT t FROM %s ORDER BY id" % table).fetchall()],
                                 [NOON_UTC, datetime.datetime(2024, 3, 10, 7, 30)])
                self.assertEqual([r[0] for r in cursor.execute("SELECT t FROM %s ORDER BY id" % table).fetchall()],
                                 [datetime.datetime(2024, 1, 1, 7, 0), datetime.datetime(2024, 3, 10, 3, 30)])
                # The escapes on the driver's road; Spark's forms, as the
                # driver writes them, on the native one.
                escapes = road == "default"
                cases = [
                    ("hour", "SELECT {fn HOUR(t)} FROM %s WHERE id = 1" if escapes
                     else "SELECT hour(t) FROM %s WHERE id = 1", (), 7),
                    ("a day added", "SELECT {fn TIMESTAMPADD(SQL_TSI_DAY, 1, t)} FROM %s WHERE id = 2" if escapes
                     else "SELECT t + make_interval(0, 0, 0, 1) FROM %s WHERE id = 2", (),
                     datetime.datetime(2024, 3, 11, 3, 30)),
                    ("hours between",
                     "SELECT {fn TIMESTAMPDIFF(SQL_TSI_HOUR, {ts '2024-01-01 00:00:00'}, t)} FROM %s WHERE id = 1"
                     if escapes else
                     "SELECT CAST((unix_timestamp(t) - unix_timestamp(TIMESTAMP '2024-01-01 00:00:00')) / 3600 "
                     "AS INT) FROM %s WHERE id = 1", (), 7),
                ]
                if escapes:
                    cases.append(("a bound datetime compared", "SELECT id FROM %s WHERE t = ?",
                                  (datetime.datetime(2024, 1, 1, 7, 0),), 1))
                for name, sql, parameters, expected in cases:
                    with self.subTest(road=road, case=name):
                        self.assertEqual(cursor.execute(sql % table, *parameters).fetchone()[0], expected)
                cursor.execute("DROP TABLE " + table)


def main():
    return base.run_case_against_server(Zones, "ferrow-spark-semantics-zones-")


if __name__ == "__main__":
    sys.exit(main())
