// A TIMESTAMP value is an instant: written as wall-clock time in the zone the
// session has at the time of writing, read in the zone it has at the time of
// reading. DATE and TIMESTAMP_NTZ values are no instants and read as
// written in any zone.
#include "hs2_client_testing.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace FerrowTestServerTesting {
namespace {

using FerrowTestServer::HS2Server;
using FerrowTestServer::ServerOptions;

class TimeZoneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/ferrow-time-zone-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_directory = pattern;
        ServerOptions options;
        options.hdfsDirectory = m_directory;
        m_server = std::make_unique<HS2Server>(std::move(options));
        m_client = std::make_unique<Connection>(m_server->Start());
        m_session = m_client->Session();
    }
    void TearDown() override { std::filesystem::remove_all(m_directory); }

    void Zone(const std::string& zone) { m_client->Run(m_session, "SET spark.sql.session.timeZone=" + zone); }
    void Run(const std::string& statement) { m_client->Run(m_session, statement); }
    std::vector<std::string> Column(const std::string& query)
    {
        return ColumnTexts(m_client->Fetch(m_client->Run(m_session, query), 100).results, 0);
    }
    // Writes a file for LOAD DATA, named as the server's HDFS path.
    void WriteFile(const std::string& name, const std::string& text)
    {
        std::ofstream(m_directory + "/" + name, std::ios::binary) << text;
    }

private:
    std::string m_directory;
    std::unique_ptr<HS2Server> m_server;
    std::unique_ptr<Connection> m_client;
    hive::TSessionHandle m_session;
};

using Texts = std::vector<std::string>;

// Rows written under three zones, each way a statement writes a timestamp
// (a literal, a quoted text, a cast, an UPDATE, a row of LOAD DATA), read
// back under others; in New York 2024-03-10 02:30 does not exist (it moves
// forward by the hour of the gap) and 2024-11-03 01:30 exists twice (the
// earlier, summer offset is taken).
TEST_F(TimeZoneTest, AStoredTimestampReadsInTheSessionsZone)
{
    Run("CREATE TABLE z (id INT, t TIMESTAMP, d DATE, n TIMESTAMP_NTZ)");
    Zone("UTC");
    Run("INSERT INTO z VALUES (1, TIMESTAMP '2024-01-01 12:00:00', DATE '2024-01-01', '2024-01-01 12:00:00')");
    Run("INSERT INTO z VALUES (2, '2024-07-01 12:00:00.5', '2024-07-01', '2024-07-01 12:00:00.5')");
    Run("INSERT INTO z VALUES (3, CAST('2024-01-01 00:30:00' AS TIMESTAMP), NULL, NULL)");
    Zone("America/New_York");
    Run("INSERT INTO z (id, t) VALUES (4, '2024-03-10 02:30:00'), (5, '2024-11-03 01:30:00')");
    Zone("Asia/Tokyo");
    Run("INSERT INTO z (id, t) VALUES (6, NULL)");
    Run("UPDATE z SET t = '2024-06-01 00:00:00' WHERE id = 6");
    WriteFile("rows.txt", "7\t2024-01-01 09:00:00\t2024-01-01\t2024-01-01 09:00:00\n");
    Run("LOAD DATA INPATH '/rows.txt' INTO TABLE z");

    struct Case
    {
        const char* zone;
        const char* query;
        Texts expected;
    };
    const Case cases[] = {
        {"UTC", "SELECT t FROM z ORDER BY id",
         {"2024-01-01 12:00:00", "2024-07-01 12:00:00.5", "2024-01-01 00:30:00", "2024-03-10 07:30:00",
          "2024-11-03 05:30:00", "2024-05-31 15:00:00", "2024-01-01 00:00:00"}},
        {"America/New_York", "SELECT t FROM z ORDER BY id",
         {"2024-01-01 07:00:00", "2024-07-01 08:00:00.5", "2023-12-31 19:30:00", "2024-03-10 03:30:00",
          "2024-11-03 01:30:00", "2024-05-31 11:00:00", "2023-12-31 19:00:00"}},
        {"+05:30", "SELECT t FROM z WHERE id IN (1, 2) ORDER BY id",
         {"2024-01-01 17:30:00", "2024-07-01 17:30:00.5"}},
        // Dates and TIMESTAMP_NTZ values are no instants.
        {"America/New_York", "SELECT d FROM z WHERE id IN (1, 2, 7) ORDER BY id",
         {"2024-01-01", "2024-07-01", "2024-01-01"}},
        {"America/New_York", "SELECT n FROM z WHERE id IN (1, 2, 7) ORDER BY id",
         {"2024-01-01 12:00:00", "2024-07-01 12:00:00.5", "2024-01-01 09:00:00"}},
        // Functions read the wall-clock time in the session's zone.
        {"America/New_York", "SELECT hour(t) FROM z WHERE id IN (1, 2, 3) ORDER BY id", {"7", "8", "19"}},
        {"Asia/Tokyo", "SELECT EXTRACT(HOUR FROM t) FROM z WHERE id IN (1, 2, 3) ORDER BY id", {"21", "21", "9"}},
        {"America/New_York", "SELECT date_format(t, 'yyyy-MM-dd HH:mm') FROM z WHERE id = 3", {"2023-12-31 19:30"}},
        {"America/New_York", "SELECT CAST(t AS DATE) FROM z WHERE id = 3", {"2023-12-31"}},
        {"Asia/Tokyo", "SELECT CAST(t AS DATE) FROM z WHERE id = 3", {"2024-01-01"}},
        {"America/New_York", "SELECT CAST(t AS STRING) || '|' FROM z WHERE id = 2", {"2024-07-01 08:00:00.5|"}},
        {"America/New_York", "SELECT concat(t, '|') FROM z WHERE id = 1", {"2024-01-01 07:00:00|"}},
        {"America/New_York", "SELECT length(CAST(t AS STRING)) FROM z WHERE id = 1", {"19"}},
        {"America/New_York", "SELECT DAYOFMONTH(t) FROM z WHERE id = 3", {"31"}},
        // An instant's seconds since the epoch do not depend on the zone.
        {"UTC", "SELECT unix_timestamp(t) FROM z WHERE id = 1", {"1704110400"}},
        {"Asia/Tokyo", "SELECT unix_timestamp(t) FROM z WHERE id = 1", {"1704110400"}},
        {"America/New_York", "SELECT unix_micros(t) FROM z WHERE id = 4", {"1710055800000000"}},
        // Literals, casts of text and text compared with a timestamp are
        // wall-clock times of the session's zone.
        {"America/New_York", "SELECT unix_timestamp(TIMESTAMP '2024-01-01 00:00:00')", {"1704085200"}},
        {"America/New_York", "SELECT CAST(1704067200 AS TIMESTAMP)", {"2023-12-31 19:00:00"}},
        {"America/New_York", "SELECT id FROM z WHERE t > TIMESTAMP '2024-01-01 10:00:00' ORDER BY id",
         {"2", "4", "5", "6"}},
        {"UTC", "SELECT id FROM z WHERE t > TIMESTAMP '2024-01-01 10:00:00' ORDER BY id", {"1", "2", "4", "5", "6"}},
        {"America/New_York", "SELECT id FROM z WHERE t = '2024-01-01 07:00:00'", {"1"}},
        {"America/New_York", "SELECT id FROM z WHERE t = CAST('2024-01-01 07:00:00' AS TIMESTAMP)", {"1"}},
        {"UTC", "SELECT id FROM z WHERE t = '2024-01-01 07:00:00'", {}},
        {"Asia/Tokyo", "SELECT id FROM z WHERE t BETWEEN '2024-01-01 09:00:00' AND '2024-01-01 09:30:00' ORDER BY id",
         {"3", "7"}},
        // Instants order as instants, whatever the zone shows.
        {"America/New_York", "SELECT id FROM z ORDER BY t, id", {"7", "3", "1", "4", "6", "2", "5"}},
        {"America/New_York", "SELECT min(t) FROM z", {"2023-12-31 19:00:00"}},
        {"America/New_York", "SELECT max(t) FROM z", {"2024-11-03 01:30:00"}},
        {"America/New_York", "SELECT max(CAST(t AS TIMESTAMP)) FROM z", {"2024-11-03 01:30:00"}},
        // Days move the wall-clock time; the hours of an interval are a
        // duration: across the end of summer time they differ.
        {"America/New_York", "SELECT t + make_interval(0, 0, 0, 1) FROM z WHERE id IN (4, 5) ORDER BY id",
         {"2024-03-11 03:30:00", "2024-11-04 01:30:00"}},
        {"America/New_York", "SELECT t + INTERVAL '24' HOUR FROM z WHERE id = 5", {"2024-11-04 00:30:00"}},
        {"America/New_York",
         "SELECT CASE WHEN unix_timestamp(current_timestamp()) - unix_timestamp() BETWEEN -5 AND 5 THEN 'now' END",
         {"now"}},
    };
    for (const Case& c : cases)
    {
        Zone(c.zone);
        EXPECT_EQ(Column(c.query), c.expected) << c.zone << ": " << c.query;
    }
}

} // namespace
} // namespace FerrowTestServerTesting
