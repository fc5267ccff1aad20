// The test server in the test's own process, through the generated client:
// sessions, execution in all three forms, polls, metadata, fetches of both
// row-set forms, catalog calls, cancel, close and each fault rule.
#include "hs2_client_testing.h"

#include <thrift/TApplicationException.h>
#include <thrift/transport/TTransportException.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace FerrowTestServerTesting {
namespace {

using FerrowTestServer::FaultKind;
using FerrowTestServer::FaultRule;
using FerrowTestServer::HS2Server;
using FerrowTestServer::ServerOptions;
using hive::TOperationState;
using hive::TStatusCode;
using hive::TTypeId;

// Runs a server inside the test's process with one client connection to it. A test opens a
// session, passes statements to Run or Execute, and gives the operation handle it gets back to
// Status, Metadata, Fetch or CloseOperation; cells are then compared as text. SetUp starts a
// server with default options, and a test that needs others calls StartServer again, after which
// sessions and handles of the earlier server must not be used.
class ServerTest : public ::testing::Test
{
protected:
    void StartServer(ServerOptions options = ServerOptions())
    {
        // Replaces a server that an earlier call started, with its sessions, recorded calls and
        // fault rules. The connection comes second because it needs the port Start returns.
        m_server = std::make_unique<HS2Server>(std::move(options));
        m_connection = std::make_unique<Connection>(m_server->Start());
    }
    void SetUp() override { StartServer(); }

    HS2Server& Server() { return *m_server; }
    Connection& Client() { return *m_connection; }

private:
    std::unique_ptr<HS2Server> m_server;
    // Declared after the server, so that it is destroyed first and the client goes before the
    // server it talks to.
    std::unique_ptr<Connection> m_connection;
};

hive::TGetInfoValue Info(Connection& client, const hive::TSessionHandle& session, hive::TGetInfoType::type type)
{
    hive::TGetInfoReq request;
    request.sessionHandle = session;
    request.infoType = type;
    hive::TGetInfoResp reply;
    client.client.GetInfo(reply, request);
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value. After a
    // failure the caller still gets whatever infoValue the reply held.
    EXPECT_EQ(reply.status.statusCode, TStatusCode::SUCCESS_STATUS) << reply.status.errorMessage;
    return reply.infoValue;
}

TEST_F(ServerTest, GrantsTheLowerOfTheOfferedAndItsHighestProtocol)
{
    struct Case
    {
        const char* profile;
        std::optional<std::int32_t> offered;
        // The 64-bit field, when set, takes precedence: with HIVE_CLI_SERVICE_PROTOCOL_V1 in the
        // narrow field and kSparkV6 here, kSparkV6 is granted.
        std::optional<std::int64_t> offered64;
        std::int32_t granted;
    };
    // The profile sets the ceiling: hive answers an offer of kSparkV6 with V10, spark2 answers V11
    // with V8, and an offer below the ceiling, such as kHiveV5, is granted as it is. Without an
    // offer the ceiling itself is granted.
    const Case cases[] = {
        {"spark-extensions", std::nullopt, std::nullopt, kSparkV6},
        {"spark-extensions", kHiveV5, std::nullopt, kHiveV5},
        {"spark-extensions", hive::TProtocolVersion::HIVE_CLI_SERVICE_PROTOCOL_V1, kSparkV6, kSparkV6},
        {"spark-extensions", std::nullopt, 0xA507, kSparkV6},
        {"hive", kSparkV6, std::nullopt, hive::TProtocolVersion::HIVE_CLI_SERVICE_PROTOCOL_V10},
        {"spark2", hive::TProtocolVersion::HIVE_CLI_SERVICE_PROTOCOL_V11, std::nullopt,
         hive::TProtocolVersion::HIVE_CLI_SERVICE_PROTOCOL_V8},
    };
    for (const Case& c : cases)
    {
        ServerOptions options;
        options.profile = FerrowTestServer::ProfileNamed(c.profile);
        // A new server for each case, so that the session at index 0 below is the one this case
        // opened.
        StartServer(options);
        hive::TOpenSessionReq request;
        // The flag tells whether a version was offered; the 0 that value_or puts into the field
        // stands for no version.
        request.__isset.client_protocol = c.offered.has_value();
        request.client_protocol = static_cast<hive::TProtocolVersion::type>(c.offered.value_or(0));
        if (c.offered64)
        {
            request.__set_client_protocol_i64(*c.offered64);
        }
        hive::TOpenSessionResp reply;
        Client().client.OpenSession(reply, request);
        EXPECT_EQ(reply.status.statusCode, TStatusCode::SUCCESS_STATUS);
        EXPECT_EQ(reply.serverProtocolVersion, c.granted) << c.profile;
        // The server's own record of the session must agree with what it told the client.
        EXPECT_EQ(Server().OpenSessions().at(0).protocol, c.granted);
    }
}

TEST_F(ServerTest, SessionAnswersSparkSqlItsNamespaceAndConfiguration)
{
    // Made through a session of its own first, because use:database is checked while a session
    // opens and an unknown name refuses it.
    Client().Run(Client().Session(), "CREATE DATABASE sales");
    hive::TOpenSessionReq request;
    request.__isset.client_protocol = false; // the server's highest
    request.__set_configuration({{"use:database", "sales"}, {"set:hiveconf:spark.app.key", "v1"}});
    // The answers come back in the order asked. A type without an answer keeps its place with no
    // string set, so that the later ones do not shift and the whole open does not fail.
    request.__set_getInfos({hive::TGetInfoType::CLI_SERVER_NAME, hive::TGetInfoType::CLI_DBMS_VER,
                            hive::TGetInfoType::CLI_ACCESSIBLE_TABLES});
    request.__set_canUseMultipleCatalogs(true);
    request.__set_username("alice");
    hive::TOpenSessionResp reply;
    Client().client.OpenSession(reply, request);
    ASSERT_EQ(reply.status.statusCode, TStatusCode::SUCCESS_STATUS) << reply.status.errorMessage;
    ASSERT_EQ(reply.getInfos.size(), 3u);
    EXPECT_EQ(reply.getInfos[0].stringValue, "Spark SQL");
    EXPECT_EQ(reply.getInfos[1].stringValue.substr(0, 2), "3.");
    EXPECT_FALSE(reply.getInfos[2].__isset.stringValue);
    EXPECT_EQ(reply.initialNamespace.schemaName, "sales");
    EXPECT_FALSE(reply.initialNamespace.__isset.catalogName); // server catalogs are off
    // The client asked for catalogs, so the reply carries the field, with false in it. A missing
    // field would leave the client without an answer to its question.
    EXPECT_TRUE(reply.__isset.canUseMultipleCatalogs);
    EXPECT_FALSE(reply.canUseMultipleCatalogs);
    EXPECT_EQ(reply.sessionHandle.serverProtocolVersion, kSparkV6);

    const hive::TSessionHandle& session = reply.sessionHandle;
    EXPECT_EQ(Info(Client(), session, hive::TGetInfoType::CLI_DBMS_NAME).stringValue, "Spark SQL");
    EXPECT_EQ(Info(Client(), session, hive::TGetInfoType::CLI_SERVER_NAME).stringValue, "Spark SQL");
    const auto current = Client().Run(session, "SELECT current_database(), version()");
    const auto page = Client().Fetch(current, 10);
    EXPECT_EQ(CellText(page.results, 0, 0), "sales");
    EXPECT_EQ(CellText(page.results, 1, 0), "3.5.1");
    const auto user = Client().Fetch(Client().Run(session, "SELECT user(), current_user()"), 10);
    EXPECT_EQ(CellText(user.results, 0, 0), "alice");
    EXPECT_EQ(CellText(user.results, 1, 0), "alice");
    // For this profile SET with a key gives the key in column 0 and its value in column 1. That v1
    // shows here proves that the set:hiveconf: entry of the open request reached the session.
    const auto set = Client().Fetch(Client().Run(session, "SET spark.app.key"), 10);
    EXPECT_EQ(ColumnTexts(set.results, 1), std::vector<std::string>{"v1"});

    // Asked for on its own, an info type the server does not serve is an error, unlike in the list
    // of an OpenSession request, where it is left empty.
    hive::TGetInfoReq unknown;
    unknown.sessionHandle = session;
    unknown.infoType = hive::TGetInfoType::CLI_ODBC_KEYWORDS;
    hive::TGetInfoResp refused;
    Client().client.GetInfo(refused, unknown);
    EXPECT_EQ(refused.status.statusCode, TStatusCode::ERROR_STATUS);
}

TEST_F(ServerTest, OpenSessionRefusesAnUnknownDatabase)
{
    const hive::TOpenSessionResp reply = Client().OpenSession(std::nullopt, {{"use:database", "nowhere"}});
    EXPECT_EQ(reply.status.statusCode, TStatusCode::ERROR_STATUS);
    EXPECT_EQ(reply.status.sqlState, "42704");
    EXPECT_NE(reply.status.errorMessage.find("[SCHEMA_NOT_FOUND] The schema `nowhere` cannot be found."),
              std::string::npos)
        << reply.status.errorMessage;
    // A refused open must leave nothing behind: the client gets no handle with which it could
    // close such a session.
    EXPECT_TRUE(Server().OpenSessions().empty());
}

// The seed table's columns: name, type, qualifiers, and the first row's value.
struct SeedColumn
{
    const char* name;
    TTypeId::type type;
    // Only the qualifiers the type must carry; an empty map requires that there are none.
    std::map<std::string, int> qualifiers;
    // As CellText shows the cell: floating point with six decimals, CHAR padded to its length. The
    // binary value begins with a NUL, so its length cannot be taken with strlen.
    const char* value;
};

const std::vector<SeedColumn>& SeedColumns()
{
    // In the order of the table's columns. Tests below rely on the positions: 7 is the decimal,
    // and 16, 17 and 18 are the array, the map and the struct.
    static const std::vector<SeedColumn> columns = {
        {"c_boolean", TTypeId::BOOLEAN_TYPE, {}, "true"},
        {"c_tinyint", TTypeId::TINYINT_TYPE, {}, "-1"},
        {"c_smallint", TTypeId::SMALLINT_TYPE, {}, "-32768"},
        {"c_int", TTypeId::INT_TYPE, {}, "2147483647"},
        {"c_bigint", TTypeId::BIGINT_TYPE, {}, "9223372036854775807"},
        {"c_float", TTypeId::FLOAT_TYPE, {}, "1.500000"},
        {"c_double", TTypeId::DOUBLE_TYPE, {}, "2.250000"},
        {"c_decimal", TTypeId::DECIMAL_TYPE, {{"precision", 10}, {"scale", 2}}, "12345678.90"},
        {"c_string", TTypeId::STRING_TYPE, {}, "Spark text"},
        {"c_varchar", TTypeId::VARCHAR_TYPE, {{"characterMaximumLength", 20}}, "varchar text"},
        {"c_char", TTypeId::CHAR_TYPE, {{"characterMaximumLength", 5}}, "abc  "},
        {"c_date", TTypeId::DATE_TYPE, {}, "2024-02-29"},
        {"c_timestamp", TTypeId::TIMESTAMP_TYPE, {}, "2024-02-29 12:34:56.123456"},
        {"c_binary", TTypeId::BINARY_TYPE, {}, "\x00\xFF\x10"},
        {"c_interval_ym", TTypeId::INTERVAL_YEAR_MONTH_TYPE, {}, "1-2"},
        {"c_interval_dt", TTypeId::INTERVAL_DAY_TIME_TYPE, {}, "3 04:05:06.789000000"},
        {"c_array", TTypeId::ARRAY_TYPE, {}, "[1,2,3]"},
        {"c_map", TTypeId::MAP_TYPE, {}, "{\"a\":1}"},
        {"c_struct", TTypeId::STRUCT_TYPE, {}, "{\"a\":1,\"b\":\"x\"}"},
        {"c_timestamp_ltz", TTypeId::TIMESTAMPLOCALTZ_TYPE, {}, "2024-02-29 12:34:56.123456"},
        {"c_void", TTypeId::NULL_TYPE, {}, "NULL"},
    };
    return columns;
}

TEST_F(ServerTest, MetadataTypesEveryColumnFromItsDeclaredType)
{
    const auto session = Client().Session();
    // The schema a prepare learns from a LIMIT 0 form is the query's own.
    const hive::TTableSchema schema = Client().Metadata(Client().Run(session, "SELECT * FROM all_types"));
    const hive::TTableSchema limitZero =
        Client().Metadata(Client().Run(session, "SELECT * FROM (SELECT * FROM all_types) LIMIT_ZERO LIMIT 0"));
    // Compares the whole schema, with names, positions and qualifiers, so a LIMIT 0 wrapper that
    // lost a declared type would show.
    EXPECT_EQ(limitZero, schema);
    const std::string expressions = "SELECT 1 AS a, 2.5 AS b, 'x' AS c, c_int + 1 AS d FROM all_types";
    // The same for computed columns, which have no declared type to fall back on, apart from the
    // one that c_int takes part in.
    EXPECT_EQ(Client().Metadata(Client().Run(session, "SELECT * FROM (" + expressions + ") LIMIT_ZERO LIMIT 0")),
              Client().Metadata(Client().Run(session, expressions)));
    // Fatal, because the loop and the fixed indexes after it read both lists up to this size.
    ASSERT_EQ(schema.columns.size(), SeedColumns().size());
    for (std::size_t c = 0; c < schema.columns.size(); ++c)
    {
        const SeedColumn& expected = SeedColumns()[c];
        const hive::TColumnDesc& column = schema.columns[c];
        EXPECT_EQ(column.columnName, expected.name);
        // Positions count from 1: the column at index 0 has position 1.
        EXPECT_EQ(column.position, static_cast<int>(c + 1));
        const hive::TTypeEntry& entry = column.typeDesc.types.at(0);
        // These three types are described by an entry of their own kind that points at further
        // entries, so they have no primitive entry to compare.
        const bool complex = expected.type == TTypeId::ARRAY_TYPE || expected.type == TTypeId::MAP_TYPE ||
                             expected.type == TTypeId::STRUCT_TYPE;
        EXPECT_EQ(entry.__isset.primitiveEntry, !complex) << expected.name;
        if (!complex)
        {
            EXPECT_EQ(entry.primitiveEntry.type, expected.type) << expected.name;
            std::map<std::string, int> qualifiers;
            for (const auto& q : entry.primitiveEntry.typeQualifiers.qualifiers)
            {
                // Copied into a plain map of numbers, so that a missing, extra or different
                // qualifier fails one comparison.
                qualifiers[q.first] = q.second.i32Value;
            }
            EXPECT_EQ(qualifiers, expected.qualifiers) << expected.name;
        }
    }
    // ARRAY<INT>: the array entry names its element by position.
    const hive::TTypeDesc& array = schema.columns[16].typeDesc;
    // A type is a flat list of entries that refer to each other by index: entry 0 is the array and
    // its objectTypePtr of 1 leads to the INT.
    ASSERT_EQ(array.types.size(), 2u);
    EXPECT_EQ(array.types[0].arrayEntry.objectTypePtr, 1);
    EXPECT_EQ(array.types[1].primitiveEntry.type, TTypeId::INT_TYPE);
    const hive::TTypeDesc& map = schema.columns[17].typeDesc;
    // The value's entry is found through the pointer and not at a fixed index, so the order in
    // which the key and the value are listed is left open.
    EXPECT_EQ(map.types.at(map.types[0].mapEntry.valueTypePtr).primitiveEntry.type, TTypeId::INT_TYPE);
    const hive::TTypeDesc& record = schema.columns[18].typeDesc;
    // The struct's entry maps each field's name to an index; b must lead to a STRING.
    EXPECT_EQ(record.types.at(record.types[0].structEntry.nameToTypePtr.at("b")).primitiveEntry.type,
              TTypeId::STRING_TYPE);
}

// Columnar sets from HIVE_CLI_SERVICE_PROTOCOL_V6, row-based ones below, the
// same values and NULLs in both.
class RowSetFormTest : public ServerTest, public ::testing::WithParamInterface<std::int32_t>
{
};

TEST_P(RowSetFormTest, FetchesEveryTypeAndItsNulls)
{
    // The Spark versions are numerically above the Hive ones, so a single comparison covers both:
    // kSparkV6 gives columns and kHiveV5 rows.
    const bool columnar = GetParam() >= hive::TProtocolVersion::HIVE_CLI_SERVICE_PROTOCOL_V6;
    const auto op = Client().Run(Client().Session(GetParam()), "SELECT * FROM all_types");
    hive::TGetResultSetMetadataReq metadataRequest;
    metadataRequest.operationHandle = op;
    hive::TGetResultSetMetadataResp metadata;
    Client().client.GetResultSetMetadata(metadata, metadataRequest);
    EXPECT_EQ(metadata.resultFormat,
              columnar ? hive::TSparkRowSetType::COLUMN_BASED_SET : hive::TSparkRowSetType::ROW_BASED_SET);

    const hive::TFetchResultsResp page = Client().Fetch(op, 100);
    ASSERT_EQ(page.status.statusCode, TStatusCode::SUCCESS_STATUS) << page.status.errorMessage;
    // Exactly one form is filled, so a client that looks at the wrong one finds nothing instead of
    // a second copy.
    EXPECT_EQ(page.results.__isset.columns, columnar);
    EXPECT_EQ(page.results.rows.empty(), columnar);
    // The seed table has one row of values and one row of NULLs.
    ASSERT_EQ(RowCount(page.results), 2u);
    EXPECT_FALSE(page.hasMoreRows);
    for (std::size_t c = 0; c < SeedColumns().size(); ++c)
    {
        const SeedColumn& column = SeedColumns()[c];
        // The binary value is given its length of 3, since strlen would stop at its first byte, a
        // NUL.
        const std::string value =
            std::string(column.value, column.type == TTypeId::BINARY_TYPE ? 3 : std::strlen(column.value));
        EXPECT_EQ(CellText(page.results, c, 0), value) << column.name;
        // The second row is NULL in each column, whatever the type, in the columnar and the row
        // form alike.
        EXPECT_EQ(CellText(page.results, c, 1), "NULL") << column.name;
    }
}

// One version on each side of the change from rows to columns, so that each test of the suite runs
// once in either form.
INSTANTIATE_TEST_SUITE_P(Forms, RowSetFormTest, ::testing::Values(kSparkV6, kHiveV5));

// One fetch of a paging walk and the page it must give.
struct PageStep
{
    hive::TFetchOrientation::type orientation;
    // Without a value the fetch goes on from where the step before left the operation; with one it
    // starts at that row.
    std::optional<std::int64_t> startRowOffset;
    // The absolute number of the page's first row. For an empty page it is where the position
    // stands.
    std::int64_t firstRow;
    std::size_t rows;
    bool more;
};

// Fetches each step's page of pageRows rows and checks where it starts, its
// size, hasMoreRows, and through checkRow each of its rows (by its number),
// until the first failure.
template <typename CheckRow>
void ExpectPages(Connection& client, const hive::TOperationHandle& op, std::int64_t pageRows,
                 const std::vector<PageStep>& steps, CheckRow checkRow)
{
    // The steps are one walk over a single operation. The server keeps the position between them,
    // so their order is part of the expectation.
    for (const PageStep& step : steps)
    {
        const hive::TFetchResultsResp page = client.Fetch(op, pageRows, step.orientation, step.startRowOffset);
        // An ASSERT in here leaves only this function; the calling test goes on with its next
        // line.
        ASSERT_EQ(page.status.statusCode, TStatusCode::SUCCESS_STATUS) << page.status.errorMessage;
        EXPECT_EQ(page.results.startRowOffset, step.firstRow);
        // Checked before the rows are read, as checkRow addresses cells up to step.rows.
        ASSERT_EQ(RowCount(page.results), step.rows) << step.firstRow;
        EXPECT_EQ(page.hasMoreRows, step.more) << step.firstRow;
        // Stops at the first failure, so that a wrong page of thousands of rows does not print a
        // message for each of them.
        for (std::size_t r = 0; r < step.rows && !::testing::Test::HasFailure(); ++r)
        {
            // The row gets its number in the whole result: row 5 of a page that starts at 12000 is
            // checked as 12005.
            checkRow(page.results, r, step.firstRow + static_cast<std::int64_t>(r));
        }
    }
}

TEST_P(RowSetFormTest, PagesThroughAResultInEveryOrientation)
{
    // Rows 0 to 24. Each third label is NULL, so each page mixes NULLs and values.
    const auto op = Client().Run(Client().Session(GetParam()),
                                 "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 24) "
                                 "SELECT i, CASE WHEN i % 3 = 0 THEN NULL ELSE 'v' || i END AS label FROM n");
    // After the pages at 0 and 10, FETCH_PRIOR goes back to 0. The offset 15 gives the last ten
    // rows, 15 to 24, and so reports no more; the fetch after it starts at 25, is empty and still
    // succeeds. FETCH_FIRST then works from behind the end.
    ExpectPages(Client(), op, 10,
                {
                    {hive::TFetchOrientation::FETCH_NEXT, std::nullopt, 0, 10, true},
                    {hive::TFetchOrientation::FETCH_NEXT, std::nullopt, 10, 10, true},
                    {hive::TFetchOrientation::FETCH_PRIOR, std::nullopt, 0, 10, true},
                    {hive::TFetchOrientation::FETCH_NEXT, 15, 15, 10, false},
                    {hive::TFetchOrientation::FETCH_NEXT, std::nullopt, 25, 0, false},
                    {hive::TFetchOrientation::FETCH_FIRST, std::nullopt, 0, 10, true},
                },
                [](const hive::TRowSet& set, std::size_t r, std::int64_t i) {
                    EXPECT_EQ(CellText(set, 0, r), std::to_string(i));
                    EXPECT_EQ(CellText(set, 1, r), i % 3 == 0 ? "NULL" : "v" + std::to_string(i));
                });
    // FETCH_LAST is refused with a state of its own; the operation stays as it was.
    EXPECT_EQ(Client().Fetch(op, 10, hive::TFetchOrientation::FETCH_LAST).status.sqlState, "HY106");
}

// A result longer than the rows the server reads when the statement runs is
// read from SQLite as pages are asked for: every orientation still finds its
// rows, earlier pages by running the statement again, and closing the
// operation ends SQLite's read of the table.
TEST_P(RowSetFormTest, PagesThroughAResultLongerThanTheServersWindow)
{
    const auto session = Client().Session(GetParam());
    Client().Run(session, "CREATE TABLE long_result (i BIGINT, label STRING)");
    // 25000 rows, numbered from 0, far more than a single page of 4000 takes.
    Client().Run(session, "INSERT INTO long_result WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
                          "WHERE i < 24999) SELECT i, CASE WHEN i % 3 = 0 THEN NULL ELSE 'v' || i END FROM n");
    const auto op = Client().Run(session, "SELECT i, label, i * 2 AS twice FROM long_result");
    const hive::TTableSchema schema = Client().Metadata(op);
    ASSERT_EQ(schema.columns.size(), 3u);
    // BIGINT arithmetic is a BIGINT, whatever its first rows hold.
    EXPECT_EQ(schema.columns[2].typeDesc.types[0].primitiveEntry.type, TTypeId::BIGINT_TYPE);
    // The walk goes forward, back, to the same offset twice, and from 12000 back to 9999, in the
    // middle of an earlier page. At 23000 only 2000 rows are left, so no more are reported. An
    // offset of 30000 lies behind the end and is answered from 25000, the row count, with no rows
    // and no error.
    ExpectPages(Client(), op, 4000,
                {
                    {hive::TFetchOrientation::FETCH_NEXT, std::nullopt, 0, 4000, true},
                    {hive::TFetchOrientation::FETCH_NEXT, std::nullopt, 4000, 4000, true},
                    {hive::TFetchOrientation::FETCH_PRIOR, std::nullopt, 0, 4000, true},
                    {hive::TFetchOrientation::FETCH_NEXT, 12000, 12000, 4000, true},
                    {hive::TFetchOrientation::FETCH_NEXT, 12000, 12000, 4000, true},
                    {hive::TFetchOrientation::FETCH_NEXT, 9999, 9999, 4000, true},
                    {hive::TFetchOrientation::FETCH_NEXT, 23000, 23000, 2000, false},
                    {hive::TFetchOrientation::FETCH_NEXT, std::nullopt, 25000, 0, false},
                    {hive::TFetchOrientation::FETCH_FIRST, std::nullopt, 0, 4000, true},
                    {hive::TFetchOrientation::FETCH_NEXT, 30000, 25000, 0, false},
                },
                [](const hive::TRowSet& set, std::size_t r, std::int64_t i) {
                    // An ASSERT in the lambda ends the check of this row only; the loop in
                    // ExpectPages then sees the failure and stops.
                    ASSERT_EQ(CellText(set, 0, r), std::to_string(i));
                    ASSERT_EQ(CellText(set, 1, r), i % 3 == 0 ? "NULL" : "v" + std::to_string(i));
                    ASSERT_EQ(CellText(set, 2, r), std::to_string(2 * i));
                });
    // Closed before the DROP: while the operation still reads the table, the table cannot be
    // expected to go.
    EXPECT_EQ(Client().CloseOperation(op).statusCode, TStatusCode::SUCCESS_STATUS);
    const hive::TExecuteStatementResp dropped = Client().Execute(session, "DROP TABLE long_result");
    EXPECT_EQ(dropped.status.statusCode, TStatusCode::SUCCESS_STATUS) << dropped.status.errorMessage;
}

// The rows of a long result are read into the cells of rows already served:
// each value shows as itself, never as what its cell held before (longer
// text, NULL, or a number where the cell held text).
TEST_P(RowSetFormTest, StreamedRowsShowTheirOwnValuesWhateverTheirCellsHeldBefore)
{
    const auto session = Client().Session(GetParam());
    Client().Run(session, "CREATE TABLE mixed_cells (i BIGINT, label STRING)");
    // The remainder by 5 picks the kind of label: NULL, short text, long text, empty text, or a
    // number in a text column.
    Client().Run(session, "INSERT INTO mixed_cells WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
                          "WHERE i < 29999) SELECT i, CASE i % 5 WHEN 0 THEN NULL WHEN 1 THEN 'v' || i WHEN 2 THEN "
                          "'a longer label than the others, ' || i WHEN 3 THEN '' ELSE i END FROM n");
    // The second column has no ELSE, so it is a number for even rows and NULL for odd ones.
    const auto op = Client().Run(session, "SELECT label, CASE WHEN i % 2 = 0 THEN i END AS even FROM mixed_cells");
    // Works out the expected label in the way the INSERT above made it; the two must be changed
    // together.
    const auto label = [](std::int64_t i) -> std::string {
        switch (i % 5)
        {
        case 0:
            return "NULL";
        case 1:
            return "v" + std::to_string(i);
        case 2:
            return "a longer label than the others, " + std::to_string(i);
        case 3:
            return "";
        default:
            return std::to_string(i);
        }
    };
    // 7001 leaves remainder 1 when divided by 5 and by 2, so the same place in the next page holds
    // another kind of value. The first rows are 0 (NULL), 7001 (short), 14002 (long), 21003
    // (empty) and 28004 (a number). The last page has 30000 - 28004 = 1996 rows.
    ExpectPages(Client(), op, 7001,
                {
                    {hive::TFetchOrientation::FETCH_NEXT, std::nullopt, 0, 7001, true},
                    {hive::TFetchOrientation::FETCH_NEXT, std::nullopt, 7001, 7001, true},
                    {hive::TFetchOrientation::FETCH_NEXT, std::nullopt, 14002, 7001, true},
                    {hive::TFetchOrientation::FETCH_NEXT, std::nullopt, 21003, 7001, true},
                    {hive::TFetchOrientation::FETCH_NEXT, std::nullopt, 28004, 1996, false},
                },
                [&label](const hive::TRowSet& set, std::size_t r, std::int64_t i) {
                    ASSERT_EQ(CellText(set, 0, r), label(i)) << i;
                    ASSERT_EQ(CellText(set, 1, r), i % 2 == 0 ? std::to_string(i) : "NULL") << i;
                });
    EXPECT_EQ(Client().CloseOperation(op).statusCode, TStatusCode::SUCCESS_STATUS);
}

// Posing as Hive: its name, no FETCH_PRIOR, and SET's one column of key=value.
TEST_F(ServerTest, HiveProfileAnswersAsHive)
{
    ServerOptions options;
    options.profile = FerrowTestServer::ProfileNamed("hive");
    StartServer(options);
    const auto session = Client().Session();
    EXPECT_EQ(Info(Client(), session, hive::TGetInfoType::CLI_DBMS_NAME).stringValue, "Apache Hive");
    const auto op = Client().Run(session, "SELECT c_int FROM all_types");
    // Moves the position to row 1, so that there is a row before it when FETCH_PRIOR is refused.
    EXPECT_EQ(Client().Fetch(op, 1).status.statusCode, TStatusCode::SUCCESS_STATUS);
    EXPECT_EQ(Client().Fetch(op, 1, hive::TFetchOrientation::FETCH_PRIOR).status.sqlState, "HY106");
    // Going back to the start is still served, and the refused fetch did not end the operation.
    EXPECT_EQ(RowCount(Client().Fetch(op, 5, hive::TFetchOrientation::FETCH_FIRST).results), 2u);
    Client().Run(session, "SET hive.key=value");
    EXPECT_EQ(ColumnTexts(Client().Fetch(Client().Run(session, "SET hive.key"), 5).results, 0),
              std::vector<std::string>{"hive.key=value"});
}

TEST_F(ServerTest, AsynchronousOperationRunsForItsPollsThenEndsInItsState)
{
    struct Case
    {
        // How many status calls answer RUNNING before the final state shows.
        int polls;
        // The state the server is told to end in. A statement that fails ends in ERROR_STATE all
        // the same, as the last case shows with FINISHED here.
        TOperationState::type finalState;
        const char* statement;
        TOperationState::type expected;
    };
    const Case cases[] = {
        {2, TOperationState::FINISHED_STATE, "SELECT c_int FROM all_types", TOperationState::FINISHED_STATE},
        {0, TOperationState::FINISHED_STATE, "SELECT c_int FROM all_types", TOperationState::FINISHED_STATE},
        {1, TOperationState::TIMEDOUT_STATE, "SELECT c_int FROM all_types", TOperationState::TIMEDOUT_STATE},
        {1, TOperationState::FINISHED_STATE, "SELECT * FROM nowhere", TOperationState::ERROR_STATE},
    };
    for (const Case& c : cases)
    {
        ServerOptions options;
        options.runningPolls = c.polls;
        options.finalState = c.finalState;
        StartServer(options);
        // Run asynchronously, even the statement on an unknown table is answered with success and
        // a handle; its error comes with the status.
        const auto reply = Client().Execute(Client().Session(), c.statement, true);
        ASSERT_EQ(reply.status.statusCode, TStatusCode::SUCCESS_STATUS);
        // With 2 polls the answers are RUNNING, RUNNING and then the final state; with 0 the first
        // status call is already final.
        for (int poll = 0; poll < c.polls; ++poll)
        {
            EXPECT_EQ(Client().Status(reply.operationHandle).operationState, TOperationState::RUNNING_STATE);
        }
        const auto status = Client().Status(reply.operationHandle);
        EXPECT_EQ(status.operationState, c.expected) << c.statement;
        if (c.expected == TOperationState::ERROR_STATE)
        {
            EXPECT_EQ(status.sqlState, "42P01");
            EXPECT_NE(status.errorMessage.find("nowhere"), std::string::npos);
        }
        // Only a finished operation has rows to give. A fetch from one that timed out or failed is
        // an error.
        const bool fetchable = c.expected == TOperationState::FINISHED_STATE;
        EXPECT_EQ(Client().Fetch(reply.operationHandle, 10).status.statusCode,
                  fetchable ? TStatusCode::SUCCESS_STATUS : TStatusCode::ERROR_STATUS);
    }
}

TEST_F(ServerTest, SynchronousFailureAnswersTheErrorWithoutAnOperation)
{
    const auto session = Client().Session();
    const auto failed = Client().Execute(session, "SELECT * FROM missing_table");
    EXPECT_EQ(failed.status.statusCode, TStatusCode::ERROR_STATUS);
    EXPECT_EQ(failed.status.sqlState, "42P01");
    // Without a handle the client has nothing to close, so the server must not keep an operation
    // for the failed statement.
    EXPECT_FALSE(failed.__isset.operationHandle);
    // Like Spark, markers are not taken in statement text; in a literal they are text.
    const auto marker = Client().Execute(session, "SELECT c_int FROM all_types WHERE c_int = ?");
    EXPECT_EQ(marker.status.statusCode, TStatusCode::ERROR_STATUS);
    EXPECT_NE(marker.status.errorMessage.find("ParseException"), std::string::npos);
    // One question mark is in a literal and one in a comment. Neither counts as a marker, and the
    // literal comes back as text.
    const auto literal = Client().Fetch(Client().Run(session, "SELECT '?' -- why?"), 1);
    EXPECT_EQ(CellText(literal.results, 0, 0), "?");
    // Only the operation of the last statement is open: the two refused ones left none.
    EXPECT_TRUE(Server().OpenOperations().size() == 1);
}

TEST_F(ServerTest, RefusalsCarrySparksStateAndErrorClass)
{
    struct Case
    {
        const char* statement;
        // Empty means that the status must not carry the field at all, which is checked apart from
        // the value.
        const char* sqlState;
        // Need only be a part of the message, so some cases check the exception's class and others
        // just the words that differ.
        const char* message;
    };
    const Case cases[] = {
        {"SELECT * FROM missing_table", "42P01",
         "org.apache.spark.sql.AnalysisException: [TABLE_OR_VIEW_NOT_FOUND] The table or view `missing_table` cannot "
         "be found."},
        {"SELECT * FROM `default`.missing_table", "42P01", "The table or view `default`.`missing_table` cannot"},
        {"DROP TABLE missing_table", "42P01", "[TABLE_OR_VIEW_NOT_FOUND]"},
        {"SELECT no_column FROM all_types", "42703",
         "org.apache.spark.sql.AnalysisException: [UNRESOLVED_COLUMN.WITHOUT_SUGGESTION] A column or function "
         "parameter with name `no_column` cannot be resolved."},
        {"SELECT a.no_column FROM all_types a", "42703", "with name `a`.`no_column` cannot"},
        {"SELEC 1", "42601",
         "org.apache.spark.sql.catalyst.parser.ParseException: [PARSE_SYNTAX_ERROR] Syntax error at or near 'SELEC'"},
        {"SELECT (1", "42601", "[PARSE_SYNTAX_ERROR] Syntax error at or near end of input"},
        {"SELECT current_timestamp(3)", "42605",
         "org.apache.spark.sql.AnalysisException: [WRONG_NUM_ARGS.WITHOUT_SUGGESTION] The `current_timestamp` "
         "requires 0 parameters but the actual number is 1."},
        {"USE nowhere", "42704",
         "org.apache.spark.sql.AnalysisException: [SCHEMA_NOT_FOUND] The schema `nowhere` cannot be found. Verify "
         "the spelling and correctness of the schema and catalog."},
        {"SHOW TABLES IN nowhere", "42704", "[SCHEMA_NOT_FOUND] The schema `nowhere` cannot"},
        {"DROP DATABASE nowhere", "42704", "[SCHEMA_NOT_FOUND] The schema `nowhere` cannot"},
        // Spark has no transactions: its parser refuses Hive's statements
        // of them, without a SQLSTATE, and knows no other.
        {"COMMIT", "", "org.apache.spark.sql.catalyst.parser.ParseException: Operation not allowed: COMMIT."},
        {"rollback work", "", "Operation not allowed: rollback."},
        {"START TRANSACTION", "", "Operation not allowed: START TRANSACTION."},
        {"BEGIN", "42601", "[PARSE_SYNTAX_ERROR] Syntax error at or near 'BEGIN'"},
        {"begin transaction", "42601", "[PARSE_SYNTAX_ERROR] Syntax error at or near 'begin'"},
        {"END", "42601", "[PARSE_SYNTAX_ERROR] Syntax error at or near 'END'"},
        // Refusals of no such class keep SQLite's words.
        {"SELECT abs(1, 2)", "42000", "org.apache.spark.sql.AnalysisException: wrong number of arguments"},
    };
    // One session for all the cases, so each statement also shows that the refusals before it left
    // the session usable.
    const auto session = Client().Session();
    for (const Case& c : cases)
    {
        const auto failed = Client().Execute(session, c.statement);
        EXPECT_EQ(failed.status.statusCode, TStatusCode::ERROR_STATUS) << c.statement;
        EXPECT_EQ(failed.status.sqlState, c.sqlState) << c.statement;
        // The presence of the field is checked, because an absent string and an empty one look the
        // same in the value.
        EXPECT_EQ(failed.status.__isset.sqlState, *c.sqlState != '\0') << c.statement;
        EXPECT_NE(failed.status.errorMessage.find(c.message), std::string::npos)
            << c.statement << ": " << failed.status.errorMessage;
    }
}

// A NUL inside a literal, raw as the statement's text carries it or
// escaped, is the character U+0000 of the value, which comes back whole; one
// outside a literal is refused, never taken for the statement's end.
TEST_F(ServerTest, ANulInALiteralIsPartOfTheValue)
{
    using namespace std::string_literals;
    const auto session = Client().Session();
    // The s suffix keeps the NULs, where a plain C string would end at the first. The first two
    // are raw bytes in the text; the third reaches the server as a backslash and a zero, which it
    // must turn into the character. The length is 3: a, the NUL and b.
    const auto page = Client().Fetch(Client().Run(session, "SELECT 'a\0b', length('a\0b'), 'c\\0'"s), 1);
    EXPECT_EQ(CellText(page.results, 0, 0), "a\0b"s);
    EXPECT_EQ(CellText(page.results, 1, 0), "3");
    EXPECT_EQ(CellText(page.results, 2, 0), "c\0"s);
    // Cut at the NUL, the text would be a valid SELECT 1 and would succeed. The error shows that
    // the rest was seen.
    const auto outside = Client().Execute(session, "SELECT 1\0; SELECT 2"s);
    EXPECT_EQ(outside.status.statusCode, TStatusCode::ERROR_STATUS);
}

TEST_F(ServerTest, DivisionIsSparksUnlessSqlitesIsAsked)
{
    for (const bool sqliteDivision : {false, true})
    {
        ServerOptions options;
        options.sqliteIntegerDivision = sqliteDivision;
        StartServer(options);
        const auto session = Client().Session();
        // 7.0 / 2 is the same in both modes, being no division of integers. 7 / 2 and -7 / 2 tell
        // them apart, 3 and -3 in SQLite's (cut toward zero) against 3.5 and -3.5, and 6 / 3 shows
        // that the type changes even where the result is whole.
        const auto page = Client().Fetch(Client().Run(session, "SELECT 7 / 2, -7 / 2, 7.0 / 2, 6 / 3"), 1);
        const std::vector<std::string> expected =
            sqliteDivision ? std::vector<std::string>{"3", "-3", "3.500000", "2"}
                           : std::vector<std::string>{"3.500000", "-3.500000", "3.500000", "2.000000"};
        for (std::size_t c = 0; c < expected.size(); ++c)
        {
            EXPECT_EQ(CellText(page.results, c, 0), expected[c]) << sqliteDivision << " column " << c;
        }
    }
}

TEST_F(ServerTest, DirectResultsCarryStatusMetadataFirstPageAndCloseWhenComplete)
{
    const auto session = Client().Session();
    struct Case
    {
        // The most rows the direct results may carry.
        std::int64_t maxRows;
        bool closed;
    };
    // The result has two rows. A limit of 10 takes both, so the server closes the operation in the
    // same reply; a limit of 1 leaves a row, so the operation stays open.
    for (const Case c : {Case{10, true}, Case{1, false}})
    {
        const auto reply = Client().Execute(session, "SELECT c_int FROM all_types", false, c.maxRows);
        ASSERT_EQ(reply.status.statusCode, TStatusCode::SUCCESS_STATUS);
        const hive::TSparkDirectResults& direct = reply.directResults;
        ASSERT_TRUE(reply.__isset.directResults);
        EXPECT_EQ(direct.operationStatus.operationState, TOperationState::FINISHED_STATE);
        EXPECT_EQ(direct.resultSetMetadata.schema.columns.at(0).columnName, "c_int");
        EXPECT_EQ(ColumnTexts(direct.resultSet.results, 0),
                  (c.closed ? std::vector<std::string>{"2147483647", "NULL"} : std::vector<std::string>{"2147483647"}));
        // A set closeOperation tells the client not to close the operation again; the server's own
        // count below must agree.
        EXPECT_EQ(direct.__isset.closeOperation, c.closed);
        EXPECT_EQ(Server().OpenOperations().size(), c.closed ? 0u : 1u);
        if (!c.closed)
        {
            // Goes on after the row that was sent directly: only the second row, NULL, is left.
            // Starting over would repeat the first.
            EXPECT_EQ(ColumnTexts(Client().Fetch(reply.operationHandle, 10).results, 0),
                      std::vector<std::string>{"NULL"});
            // Leaves no operation of this case behind to be counted.
            EXPECT_EQ(Client().CloseOperation(reply.operationHandle).statusCode, TStatusCode::SUCCESS_STATUS);
        }
    }
    // An operation still running answers only its status.
    ServerOptions slow;
    // One RUNNING answer is enough here: the status in the direct results is the first to be asked
    // for.
    slow.runningPolls = 1;
    StartServer(slow);
    const auto running = Client().Execute(Client().Session(), "SELECT 1", true, 10);
    EXPECT_EQ(running.directResults.operationStatus.operationState, TOperationState::RUNNING_STATE);
    EXPECT_FALSE(running.directResults.__isset.resultSet);
    EXPECT_FALSE(running.directResults.__isset.closeOperation);
}

TEST_F(ServerTest, UseSetAndSchemasAreServedBeforeSqlite)
{
    const auto session = Client().Session();
    Client().Run(session, "CREATE DATABASE IF NOT EXISTS `other`");
    // Two statements in a single text, both of which must take effect, as the query for seven
    // shows.
    Client().Run(session, "CREATE TABLE other.t (x INT, y STRING); INSERT INTO other.t VALUES (7, 'seven')");
    Client().Run(session, "USE other");
    // The name has no schema and resolves in the one USE chose. The count after it still reaches
    // the table in default by its full name.
    EXPECT_EQ(ColumnTexts(Client().Fetch(Client().Run(session, "SELECT y FROM t"), 10).results, 0),
              std::vector<std::string>{"seven"});
    EXPECT_EQ(
        ColumnTexts(Client().Fetch(Client().Run(session, "SELECT count(*) FROM `default`.all_types"), 1).results, 0),
        std::vector<std::string>{"2"});
    EXPECT_EQ(Server().OpenSessions().at(0).currentSchema, "other");
    // A failed USE must not be confused with one of a catalog: of the catalogs tried here only
    // spark_catalog is accepted.
    EXPECT_EQ(Client().Execute(session, "USE nowhere").status.statusCode, TStatusCode::ERROR_STATUS);
    EXPECT_EQ(Client().Execute(session, "use CATALOG `spark_catalog`").status.statusCode, TStatusCode::SUCCESS_STATUS);
    EXPECT_EQ(Client().Execute(session, "use CATALOG `hive`").status.statusCode, TStatusCode::ERROR_STATUS);

    Client().Run(session, "SET spark.sql.x = 42");
    // The blanks around the equals sign belong neither to the key nor to the value.
    const auto set = Client().Fetch(Client().Run(session, "SET spark.sql.x"), 10);
    EXPECT_EQ(ColumnTexts(set.results, 0), std::vector<std::string>{"spark.sql.x"});
    EXPECT_EQ(ColumnTexts(set.results, 1), std::vector<std::string>{"42"});
    EXPECT_EQ(Client().Metadata(Client().Run(session, "SET -v")).columns.size(), 4u);

    struct Show
    {
        const char* statement;
        // What the column numbered below must hold, in this order. For SHOW TABLES and SHOW VIEWS
        // that is column 1 and not the first.
        std::vector<std::string> firstColumn;
        std::size_t column;
    };
    const Show shows[] = {
        {"SHOW DATABASES", {"default", "other"}, 0},
        {"SHOW TABLES IN `default`", {"all_types"}, 1},
        {"SHOW VIEWS IN other", {}, 1},
        {"SHOW FUNCTIONS LIKE 'uppe*'", {"upper"}, 0},
        {"DESC default.all_types", {}, 0},
    };
    for (const Show& show : shows)
    {
        const auto page = Client().Fetch(Client().Run(session, show.statement), 100);
        // An empty list alone would also match SHOW VIEWS, which really expects no rows, so the
        // statement's start tells the DESC case apart.
        if (show.firstColumn.empty() && std::string(show.statement).rfind("DESC", 0) == 0)
        {
            EXPECT_EQ(RowCount(page.results), SeedColumns().size());
            // Row 7 of the description is c_decimal, and column 1 holds its type with precision
            // and scale.
            EXPECT_EQ(CellText(page.results, 1, 7), "decimal(10,2)");
            continue;
        }
        EXPECT_EQ(ColumnTexts(page.results, show.column), show.firstColumn) << show.statement;
    }
}

// Text stays as written whatever SQLite would make of a column's type.
TEST_F(ServerTest, ColumnsWhoseValuesTravelAsTextKeepThemExactly)
{
    const auto session = Client().Session();
    // Each value is one that a change of type would alter: 007 would lose its zeros, and the
    // 30-digit decimal has more digits than a double holds. In the INT column n the same kind of
    // text, 0042, is meant to become 42. The later rows leave s out or write a decimal as a number
    // and as text.
    Client().Run(session, "CREATE TABLE kept (s STRING NOT NULL DEFAULT '0', d DECIMAL(38, 10), "
                          "\"a b\" 'ARRAY<INT>', n INT, dt DATE, PRIMARY KEY (n)); "
                          "INSERT INTO kept VALUES ('007', '12345678901234567890.1234567890', '[1]', '0042', "
                          "'2024-01-01'); INSERT INTO kept (d, n) VALUES (-5, 1), ('2.5', 2)");
    const auto op = Client().Run(session, "SELECT * FROM kept");
    const hive::TTableSchema schema = Client().Metadata(op);
    ASSERT_EQ(schema.columns.size(), 5u);
    const std::vector<TTypeId::type> types = {TTypeId::STRING_TYPE, TTypeId::DECIMAL_TYPE, TTypeId::ARRAY_TYPE,
                                              TTypeId::INT_TYPE, TTypeId::DATE_TYPE};
    for (std::size_t c = 0; c < types.size(); ++c)
    {
        const hive::TTypeEntry& entry = schema.columns[c].typeDesc.types.at(0);
        EXPECT_EQ(c == 2 ? TTypeId::ARRAY_TYPE : entry.primitiveEntry.type, types[c]) << c;
    }
    EXPECT_EQ(schema.columns[1].typeDesc.types[0].primitiveEntry.typeQualifiers.qualifiers.at("precision").i32Value,
              38);
    // The name with a blank comes back without the quotes it was declared in.
    EXPECT_EQ(schema.columns[2].columnName, "a b");
    const auto page = Client().Fetch(op, 10);
    const std::vector<std::string> values = {"007", "12345678901234567890.1234567890", "[1]", "42", "2024-01-01"};
    for (std::size_t c = 0; c < values.size(); ++c)
    {
        EXPECT_EQ(CellText(page.results, c, 0), values[c]) << c;
    }
    // Decimals show their scale's digits, as Spark shows them.
    EXPECT_EQ(ColumnTexts(page.results, 1),
              (std::vector<std::string>{"12345678901234567890.1234567890", "-5.0000000000", "2.5000000000"}));
    const auto desc = Client().Fetch(Client().Run(session, "DESCRIBE kept"), 10);
    // Types are shown in Spark's lower-case spelling whatever case they were declared in, the
    // quoted array type included.
    EXPECT_EQ(ColumnTexts(desc.results, 1),
              (std::vector<std::string>{"string", "decimal(38,10)", "array<int>", "int", "date"}));
}

hive::TFetchResultsResp FetchCatalog(Connection& client, const hive::TOperationHandle& op)
{
    // One page of up to 1000 rows is taken as the whole answer, which is ample for the few tables
    // these tests make.
    const hive::TFetchResultsResp page = client.Fetch(op, 1000);
    EXPECT_EQ(page.status.statusCode, TStatusCode::SUCCESS_STATUS) << page.status.errorMessage;
    return page;
}

TEST_F(ServerTest, CatalogCallsListSqliteSchemaInJdbcLayouts)
{
    const auto session = Client().Session();
    // A key, a reference to it and a view: one object for each of the calls below that needs more
    // than the seed table.
    Client().Run(session, "CREATE TABLE parent (id INT PRIMARY KEY, name STRING)");
    Client().Run(session, "CREATE TABLE child (id INT, parent_id INT REFERENCES parent(id))");
    Client().Run(session, "CREATE VIEW v AS SELECT id FROM parent");
    auto& client = Client().client;

    hive::TGetTablesReq tables;
    tables.sessionHandle = session;
    // The schema is a pattern: def% finds default. The type list then leaves only the view,
    // although the table pattern matches the tables as well.
    tables.__set_schemaName("def%");
    tables.__set_tableName("%");
    tables.__set_tableTypes({"VIEW"});
    hive::TGetTablesResp tablesReply;
    client.GetTables(tablesReply, tables);
    const auto tablePage = FetchCatalog(Client(), tablesReply.operationHandle);
    EXPECT_EQ(ColumnTexts(tablePage.results, 2), std::vector<std::string>{"v"});
    EXPECT_EQ(ColumnTexts(tablePage.results, 3), std::vector<std::string>{"VIEW"});

    hive::TGetColumnsReq columns;
    columns.sessionHandle = session;
    // On the wire this is all\_types: the backslash makes the underscore an ordinary character
    // instead of a wildcard for one character.
    columns.__set_tableName("all\\_types");
    columns.__set_columnName("c_dec%");
    hive::TGetColumnsResp columnsReply;
    client.GetColumns(columnsReply, columns);
    const auto columnPage = FetchCatalog(Client(), columnsReply.operationHandle);
    ASSERT_EQ(RowCount(columnPage.results), 1u);
    // Pairs of a result column and its text; columns not listed are not checked. Column 4 is the
    // JDBC type code, 3 for DECIMAL, column 6 the precision, 8 the scale, and 16 the ordinal
    // position: c_decimal is the eighth column, counted from 1.
    const std::vector<std::pair<std::size_t, std::string>> decimal = {
        {0, ""},   {1, "default"}, {2, "all_types"}, {3, "c_decimal"}, {4, "3"},   {5, "DECIMAL(10,2)"},
        {6, "10"}, {8, "2"},       {9, "10"},        {16, "8"},        {17, "YES"}};
    for (const auto& cell : decimal)
    {
        EXPECT_EQ(CellText(columnPage.results, cell.first, 0), cell.second) << cell.first;
    }

    hive::TGetPrimaryKeysReq keys;
    keys.sessionHandle = session;
    keys.__set_tableName("parent");
    hive::TGetPrimaryKeysResp keysReply;
    client.GetPrimaryKeys(keysReply, keys);
    EXPECT_EQ(ColumnTexts(FetchCatalog(Client(), keysReply.operationHandle).results, 3),
              std::vector<std::string>{"id"});

    hive::TGetCrossReferenceReq references;
    references.sessionHandle = session;
    // Only the parent's side is named, so the foreign keys of any table that refer to it are
    // listed. Column 3 is the parent's key column, and 6 and 7 are the child's table and column.
    references.__set_parentTableName("parent");
    hive::TGetCrossReferenceResp referencesReply;
    client.GetCrossReference(referencesReply, references);
    const auto referencePage = FetchCatalog(Client(), referencesReply.operationHandle);
    EXPECT_EQ(ColumnTexts(referencePage.results, 6), std::vector<std::string>{"child"});
    EXPECT_EQ(ColumnTexts(referencePage.results, 7), std::vector<std::string>{"parent_id"});
    EXPECT_EQ(ColumnTexts(referencePage.results, 3), std::vector<std::string>{"id"});

    hive::TGetFunctionsReq functions;
    functions.sessionHandle = session;
    // Here the underscore is not escaped and stands for one character, so the name lower is found.
    functions.functionName = "lowe_";
    hive::TGetFunctionsResp functionsReply;
    client.GetFunctions(functionsReply, functions);
    EXPECT_EQ(ColumnTexts(FetchCatalog(Client(), functionsReply.operationHandle).results, 2),
              std::vector<std::string>{"lower"});

    hive::TGetTypeInfoReq types;
    types.sessionHandle = session;
    hive::TGetTypeInfoResp typesReply;
    client.GetTypeInfo(typesReply, types);
    const auto typeNames = ColumnTexts(FetchCatalog(Client(), typesReply.operationHandle).results, 0);
    EXPECT_NE(std::find(typeNames.begin(), typeNames.end(), "DECIMAL"), typeNames.end());
    EXPECT_EQ(typeNames.size(), 21u);

    hive::TGetTableTypesReq tableTypes;
    tableTypes.sessionHandle = session;
    hive::TGetTableTypesResp tableTypesReply;
    client.GetTableTypes(tableTypesReply, tableTypes);
    EXPECT_EQ(ColumnTexts(FetchCatalog(Client(), tableTypesReply.operationHandle).results, 0),
              (std::vector<std::string>{"TABLE", "VIEW"}));
}

// With server catalogs on, a session that asks has them; catalog filters
// and columns carry the catalog's name.
// A streamed result whose statement fails on a row past the first window
// fails that fetch and the ones after it, rather than answering rows from
// the statement started over; a fetch from the first row starts it again.
TEST_F(ServerTest, AStreamedResultThatFailedFailsItsFetchesInsteadOfStartingOver)
{
    const auto session = Client().Session();
    // The inner subtraction gives the smallest 64-bit integer, whose absolute value does not fit,
    // so SQLite's abs fails on row 15000 only. The rows before it are good, which lets the
    // statement start and stream.
    const auto op = Client().Run(session, "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < "
                                          "20000) SELECT CASE WHEN x = 15000 THEN abs(-9223372036854775807 - 1) "
                                          "ELSE x END FROM c");
    // Takes rows 1 to 12000 and stops 3000 short of the failing one.
    const auto first = Client().Fetch(op, 12000);
    ASSERT_EQ(first.status.statusCode, TStatusCode::SUCCESS_STATUS) << first.status.errorMessage;
    EXPECT_EQ(RowCount(first.results), 12000u);
    // The first attempt would cover rows 12001 to 17000 and meets the error. The second shows that
    // the failure is kept: a statement silently started over would answer it with rows.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        const auto failed = Client().Fetch(op, 5000);
        EXPECT_EQ(failed.status.statusCode, TStatusCode::ERROR_STATUS) << attempt;
        // Not even the good rows from 12001 to 14999 are handed out with the error, so a client
        // cannot take a part for the whole page.
        EXPECT_EQ(RowCount(failed.results), 0u) << attempt;
    }
    const auto again = Client().Fetch(op, 3, hive::TFetchOrientation::FETCH_FIRST);
    ASSERT_EQ(again.status.statusCode, TStatusCode::SUCCESS_STATUS) << again.status.errorMessage;
    EXPECT_EQ(ColumnTexts(again.results, 0), (std::vector<std::string>{"1", "2", "3"}));
}

// The names of tables whose name starts with prefix that the session's
// GetTables lists.
std::vector<std::string> ListedTables(Connection& client, const hive::TSessionHandle& session,
                                      const std::string& prefix)
{
    hive::TGetTablesReq tables;
    tables.sessionHandle = session;
    tables.__set_schemaName("default");
    // The prefix is part of a pattern, so an underscore in it would match any character.
    tables.__set_tableName(prefix + "%");
    hive::TGetTablesResp reply;
    client.client.GetTables(reply, tables);
    return ColumnTexts(FetchCatalog(client, reply.operationHandle).results, 2);
}

// A temporary table is its session's: another session on another connection
// neither lists nor reads it, and it ends with the session that made it.
TEST_F(ServerTest, TemporaryTablesBelongToTheirSession)
{
    const auto owner = Client().Session();
    // The row format clause only says how a text file is laid out; the server has to accept it for
    // the table to be made.
    Client().Run(owner, "CREATE TEMPORARY TABLE `default`.`tmp_own` (`a` STRING) ROW FORMAT DELIMITED FIELDS "
                        "TERMINATED BY '\\t' LINES TERMINATED BY '\\n'");
    Client().Run(owner, "INSERT INTO TABLE `default`.`tmp_own` VALUES ('x')");
    EXPECT_EQ(CellText(Client().Fetch(Client().Run(owner, "SELECT a FROM `default`.`tmp_own`"), 10).results, 0, 0),
              "x");
    EXPECT_EQ(ListedTables(Client(), owner, "tmp"), std::vector<std::string>{"tmp_own"});

    // A connection of its own that stays usable after the owner's session is closed on the first
    // one.
    Connection other(Server().Port());
    const auto stranger = other.Session();
    EXPECT_TRUE(ListedTables(other, stranger, "tmp").empty());
    // A table that was there already stays its own when a session names it
    // in CREATE TEMPORARY TABLE IF NOT EXISTS.
    other.Run(stranger, "CREATE TABLE kept_table (a STRING)");
    other.Run(stranger, "INSERT INTO kept_table VALUES ('kept')");
    // Asks by statement what ListedTables asked by catalog call: both ways must hide the table.
    const auto show = other.Fetch(other.Run(stranger, "SHOW TABLES LIKE 'tmp*'"), 10);
    EXPECT_EQ(RowCount(show.results), 0u);
    // To another session the table is not there at all.
    const std::pair<const char*, const char*> readings[] = {
        {"SELECT a FROM `default`.`tmp_own`", "`default`.`tmp_own`"},
        {"SELECT * FROM kept_table JOIN tmp_own", "`tmp_own`"},
        {"INSERT INTO tmp_own VALUES ('y')", "`tmp_own`"},
        {"DELETE FROM tmp_own", "`tmp_own`"},
    };
    for (const auto& reading : readings)
    {
        const auto refused = other.Execute(stranger, reading.first);
        EXPECT_EQ(refused.status.statusCode, TStatusCode::ERROR_STATUS) << reading.first;
        EXPECT_EQ(refused.status.sqlState, "42P01") << reading.first;
        EXPECT_NE(refused.status.errorMessage.find(std::string("[TABLE_OR_VIEW_NOT_FOUND] The table or view ") +
                                                   reading.second + " cannot be found."),
                  std::string::npos)
            << reading.first << ": " << refused.status.errorMessage;
    }

    // The owner names a table that the other session made. As it exists, nothing may be created,
    // and it must not become the owner's temporary table.
    Client().Run(owner, "CREATE TEMPORARY TABLE IF NOT EXISTS `default`.`kept_table` (`a` STRING)");

    hive::TCloseSessionReq close;
    close.sessionHandle = owner;
    hive::TCloseSessionResp closed;
    Client().client.CloseSession(closed, close);
    // Fatal, since the checks that follow mean something only once the owner's session is closed.
    ASSERT_EQ(closed.status.statusCode, TStatusCode::SUCCESS_STATUS);
    // Had the statement above tied the table to the owner's session, it would have gone with it,
    // together with its row.
    EXPECT_EQ(CellText(other.Fetch(other.Run(stranger, "SELECT a FROM kept_table"), 10).results, 0, 0), "kept");
    // Gone with its session: unknown by name, and the name is free.
    const auto after = other.Execute(stranger, "SELECT a FROM `default`.`tmp_own`");
    EXPECT_EQ(after.status.statusCode, TStatusCode::ERROR_STATUS);
    EXPECT_NE(after.status.errorMessage.find("TABLE_OR_VIEW_NOT_FOUND"), std::string::npos)
        << after.status.errorMessage;
    // The same name as the dropped temporary table, now for an ordinary one, which the catalog
    // lists like any other.
    other.Run(stranger, "CREATE TABLE tmp_own (n INT)");
    EXPECT_EQ(ListedTables(other, stranger, "tmp"), std::vector<std::string>{"tmp_own"});
}

// LOAD DATA reads a file as a text table does: an empty line is a row whose
// first field is empty (empty text in a STRING column, NULL in another),
// missing fields are NULL.
TEST_F(ServerTest, LoadDataReadsAnEmptyLineAsARow)
{
    // An array and not a pointer to a literal, because mkdtemp writes the final name over the X
    // characters.
    char pattern[] = "/tmp/ferrow-load-data-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string directory = pattern;
    {
        // The inner block closes the file, so that its bytes are on disk before the server reads
        // it.
        std::ofstream file(directory + "/rows.txt", std::ios::binary);
        // Three rows. A tab ends a field, so one at the end of a line starts no further field: the
        // first line has two fields, the second is empty, and the third has only b.
        file << "a\t1\t\n\nb\t\n";
    }
    ServerOptions options;
    // Paths in LOAD DATA are looked up below this directory: /rows.txt is the file just written.
    options.hdfsDirectory = directory;
    StartServer(options);
    const auto session = Client().Session();
    Client().Run(session, "CREATE TABLE text_first (s STRING, n INT)");
    Client().Run(session, "CREATE TABLE number_first (n INT, s STRING)");
    // The same file goes into both tables, so the first load must leave it in place for the
    // second. The tables differ only in which type comes first.
    for (const char* table : {"text_first", "number_first"})
    {
        const auto loaded =
            Client().Execute(session, "LOAD DATA INPATH '/rows.txt' INTO TABLE `default`.`" + std::string(table) + "`");
        EXPECT_EQ(loaded.status.statusCode, TStatusCode::SUCCESS_STATUS) << table << ": " << loaded.status.errorMessage;
    }
    // Sorted by rowid, the order in which the lines were read.
    const auto text = Client().Fetch(Client().Run(session, "SELECT s, n FROM text_first ORDER BY rowid"), 10);
    // The middle row is the empty line: empty text in the STRING column, while the INT column, for
    // which the line has no field, is NULL.
    EXPECT_EQ(ColumnTexts(text.results, 0), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(ColumnTexts(text.results, 1), (std::vector<std::string>{"1", "NULL", "NULL"}));
    const auto number = Client().Fetch(Client().Run(session, "SELECT n, s FROM number_first ORDER BY rowid"), 10);
    EXPECT_EQ(ColumnTexts(number.results, 1), (std::vector<std::string>{"1", "NULL", "NULL"}));
    // With the INT column first, the same empty line gives NULL, since empty text is no number.
    EXPECT_EQ(CellText(number.results, 0, 1), "NULL");
    EXPECT_EQ(RowCount(number.results), 3u);
    std::filesystem::remove_all(directory);
}

// A CHAR(n) or VARCHAR(n) column holds n characters, not bytes: a longer
// value fails the whole statement with Spark's error unless only blanks lie
// past n, which are cut; a shorter CHAR value is padded to n. LOAD DATA
// checks nothing, as Spark's moves the file, but a CHAR still reads padded.
TEST_F(ServerTest, CharAndVarcharColumnsHoldTheirDeclaredLength)
{
    char pattern[] = "/tmp/ferrow-lengths-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string directory = pattern;
    {
        std::ofstream file(directory + "/rows.txt", std::ios::binary);
        // The first line has a VARCHAR value of ten characters and the second a CHAR value of six,
        // both past the limit of 3. The last field of the second line is one character in two
        // bytes.
        file << "20\tz\tlong value\n21\tlonger\t\xC3\xA9\n";
    }
    ServerOptions options;
    options.hdfsDirectory = directory;
    StartServer(options);
    const auto session = Client().Session();
    Client().Run(session, "CREATE TABLE sized (id INT, c CHAR(3), `v` VARCHAR(3), s STRING)");
    // One value fits into three characters and one does not, so that an INSERT from this table can
    // succeed or fail by its WHERE clause.
    Client().Run(session, "CREATE TABLE source (t STRING); INSERT INTO source VALUES ('ab'), ('abcd')");
    struct Case
    {
        const char* statement;
        bool refused;
    };
    // The statements meant to be refused insert ids 9 and 10, or change row 1, so the table read
    // at the end shows whether any of them left a trace. One has a good row before the bad one:
    // that row must not stay either. 'abcd ' fails because a letter lies past the third character,
    // and ' abc' because a leading blank counts.
    const Case cases[] = {
        {"INSERT INTO sized VALUES (1, 'ab', 'ab', 'ab')", false},
        {"INSERT INTO sized VALUES (2, 'abc', 'abc', 'abc')", false},
        {"INSERT INTO sized VALUES (3, 'ab    ', 'ab    ', 'ab    ')", false},
        {"INSERT INTO sized VALUES (4, '\xC3\xA9t\xC3\xA9', '\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC', NULL)", false},
        {"INSERT INTO sized VALUES (5, '', NULL, 'toolong')", false},
        {"INSERT INTO sized VALUES (6, 12, 7, NULL)", false},
        {"INSERT INTO sized (id, v) SELECT 7, t FROM source WHERE t = 'ab'", false},
        {"UPDATE sized SET c = 'x' WHERE id = 2", false},
        {"INSERT INTO sized VALUES (9, 'toolong', 'ab', NULL)", true},
        {"INSERT INTO sized VALUES (9, 'ab', 'toolong', NULL)", true},
        {"INSERT INTO sized VALUES (9, 'ab', 'abcd ', NULL)", true},
        {"INSERT INTO sized VALUES (9, 'ab', ' abc', NULL)", true},
        {"INSERT INTO sized VALUES (9, '\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9', 'a', NULL)", true},
        {"INSERT INTO sized VALUES (9, 'a', 'a', NULL), (10, 'abcd', 'a', NULL)", true},
        {"INSERT INTO sized (id, v) SELECT 9, t FROM source", true},
        {"UPDATE sized SET v = v || 'cd' WHERE id = 1", true},
        {"LOAD DATA INPATH '/rows.txt' INTO TABLE sized", false},
    };
    for (const Case& c : cases)
    {
        const auto reply = Client().Execute(session, c.statement);
        if (!c.refused)
        {
            EXPECT_EQ(reply.status.statusCode, TStatusCode::SUCCESS_STATUS)
                << c.statement << ": " << reply.status.errorMessage;
            continue;
        }
        EXPECT_EQ(reply.status.statusCode, TStatusCode::ERROR_STATUS) << c.statement;
        EXPECT_EQ(reply.status.sqlState, "54006") << c.statement;
        // The whole message is compared, not a part as elsewhere, and it names the declared
        // length, 3, and not the length of the value.
        EXPECT_EQ(reply.status.errorMessage,
                  "Error running query: [EXCEED_LIMIT_LENGTH] org.apache.spark.SparkRuntimeException: "
                  "[EXCEED_LIMIT_LENGTH] Exceeds "
                  "char/varchar type length limitation: 3.")
            << c.statement;
    }
    const auto page = Client().Fetch(Client().Run(session, "SELECT id, c, v, s FROM sized ORDER BY id"), 100);
    // One list for each column, with the rows ordered by id. Row 3 was written with four blanks:
    // both sized columns cut it to three characters, and the STRING keeps all six. Row 2 shows the
    // UPDATE to x, padded. Row 1 still has ab, as its UPDATE was refused. Rows 20 and 21 came by
    // LOAD DATA and keep their long values.
    const std::vector<std::vector<std::string>> expected = {
        {"1", "2", "3", "4", "5", "6", "7", "20", "21"},
        {"ab ", "x  ", "ab ", "\xC3\xA9t\xC3\xA9", "   ", "12 ", "NULL", "z  ", "longer"},
        {"ab", "abc", "ab ", "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", "NULL", "7", "ab", "long value", "\xC3\xA9"},
        {"ab", "abc", "ab    ", "NULL", "toolong", "NULL", "NULL", "NULL", "NULL"},
    };
    for (std::size_t column = 0; column < expected.size(); ++column)
    {
        EXPECT_EQ(ColumnTexts(page.results, column), expected[column]) << "column " << column;
    }
    std::filesystem::remove_all(directory);
}

TEST_F(ServerTest, CatalogsOnOrOff)
{
    for (const bool on : {false, true})
    {
        ServerOptions options;
        options.serverCatalogs = on;
        StartServer(options);
        hive::TOpenSessionReq open;
        open.__isset.client_protocol = false;
        // Asked for in both rounds, so that the answer depends on the server's option alone.
        open.__set_canUseMultipleCatalogs(true);
        hive::TOpenSessionResp opened;
        Client().client.OpenSession(opened, open);
        EXPECT_EQ(opened.canUseMultipleCatalogs, on);
        EXPECT_EQ(opened.initialNamespace.catalogName, on ? "spark_catalog" : "");

        hive::TGetCatalogsReq catalogs;
        catalogs.sessionHandle = opened.sessionHandle;
        // With direct results the rows come in the reply itself, and as they fit into the limit of
        // 10 the operation is already closed.
        catalogs.__isset.getDirectResults = true;
        catalogs.getDirectResults.maxRows = 10;
        hive::TGetCatalogsResp catalogsReply;
        Client().client.GetCatalogs(catalogsReply, catalogs);
        EXPECT_EQ(ColumnTexts(catalogsReply.directResults.resultSet.results, 0),
                  (on ? std::vector<std::string>{"spark_catalog"} : std::vector<std::string>{}));
        EXPECT_TRUE(catalogsReply.directResults.__isset.closeOperation);

        hive::TGetSchemasReq schemas;
        schemas.sessionHandle = opened.sessionHandle;
        // A catalog that does not exist: with catalogs on it matches nothing, so no schema is
        // listed.
        schemas.__set_catalogName("other_catalog");
        hive::TGetSchemasResp schemasReply;
        Client().client.GetSchemas(schemasReply, schemas);
        // Without catalogs the filter is no restriction.
        EXPECT_EQ(ColumnTexts(FetchCatalog(Client(), schemasReply.operationHandle).results, 0),
                  (on ? std::vector<std::string>{} : std::vector<std::string>{"default"}));
        // The request is used again with a pattern that matches spark_catalog, so default is
        // listed in both rounds, for different reasons.
        schemas.__set_catalogName("spark%");
        Client().client.GetSchemas(schemasReply, schemas);
        const auto page = FetchCatalog(Client(), schemasReply.operationHandle);
        EXPECT_EQ(ColumnTexts(page.results, 0), std::vector<std::string>{"default"});
        // The catalog column stays empty when catalogs are off; the name is not shown to a client
        // that was told there are none.
        EXPECT_EQ(ColumnTexts(page.results, 1), std::vector<std::string>{on ? "spark_catalog" : ""});
    }
}

TEST_F(ServerTest, CancelAndCloseEndOperationsAndSessions)
{
    ServerOptions options;
    // Enough RUNNING answers that neither operation finishes by itself before it is cancelled or
    // its session closed.
    options.runningPolls = 5;
    StartServer(options);
    const auto session = Client().Session();
    const auto running = Client().Execute(session, "SELECT 1", true).operationHandle;
    const auto kept = Client().Execute(session, "SELECT 2", true).operationHandle;
    ASSERT_EQ(Server().OpenOperations().size(), 2u);

    hive::TCancelOperationReq cancel;
    cancel.operationHandle = running;
    hive::TCancelOperationResp cancelled;
    Client().client.CancelOperation(cancelled, cancel);
    EXPECT_EQ(cancelled.status.statusCode, TStatusCode::SUCCESS_STATUS);
    // The cancelled operation stays known until it is closed: it still answers its status, but has
    // no rows.
    EXPECT_EQ(Client().Status(running).operationState, TOperationState::CANCELED_STATE);
    EXPECT_EQ(Client().Fetch(running, 10).status.statusCode, TStatusCode::ERROR_STATUS);

    EXPECT_EQ(Client().CloseOperation(running).statusCode, TStatusCode::SUCCESS_STATUS);
    // A handle closed twice gets a message of its own from CloseOperation. A fetch on it, and a
    // close of an id that was never given out, get the one about an invalid handle.
    const hive::TStatus again = Client().CloseOperation(running);
    EXPECT_EQ(again.statusCode, TStatusCode::ERROR_STATUS);
    EXPECT_EQ(again.errorMessage, "Operation does not exist!");
    EXPECT_EQ(Client().Fetch(running, 10).status.errorMessage.rfind("Invalid OperationHandle: ", 0), 0u);
    hive::TOperationHandle unknown = running;
    // An id of the proper 16 bytes, so it is refused for being unknown and not for its length.
    unknown.operationId.guid = std::string(16, 'x');
    EXPECT_EQ(Client().CloseOperation(unknown).errorMessage.rfind("Invalid OperationHandle: ", 0), 0u);
    ASSERT_EQ(Server().OpenOperations().size(), 1u);
    EXPECT_EQ(Server().OpenOperations()[0].statement, "SELECT 2");
    // Cancelling and closing the first operation did not touch the second one of the same session.
    EXPECT_EQ(Server().OpenOperations()[0].state, TOperationState::RUNNING_STATE);

    hive::TCloseSessionReq close;
    close.sessionHandle = session;
    hive::TCloseSessionResp closed;
    // The second operation is still running here. Closing the session must end it too, as the
    // empty list of operations shows.
    Client().client.CloseSession(closed, close);
    EXPECT_EQ(closed.status.statusCode, TStatusCode::SUCCESS_STATUS);
    EXPECT_TRUE(Server().OpenSessions().empty());
    EXPECT_TRUE(Server().OpenOperations().empty());
    const auto after = Client().Status(kept);
    EXPECT_EQ(after.status.statusCode, TStatusCode::ERROR_STATUS);
    EXPECT_NE(after.status.errorMessage.find("Invalid OperationHandle"), std::string::npos);
    // The closed session's handle is refused by later calls instead of opening anything anew.
    EXPECT_NE(Client().Execute(session, "SELECT 1").status.errorMessage.find("Invalid SessionHandle"),
              std::string::npos);
    // A second CloseSession answers in SessionManager.closeSession's words.
    Client().client.CloseSession(closed, close);
    EXPECT_EQ(closed.status.statusCode, TStatusCode::ERROR_STATUS);
    EXPECT_EQ(closed.status.errorMessage, "Session does not exist!");
}

TEST_F(ServerTest, EachFaultRuleAppliesToItsCallAndOccurrence)
{
    const auto session = Client().Session();
    auto getInfo = [&] {
        hive::TGetInfoReq request;
        request.sessionHandle = session;
        request.infoType = hive::TGetInfoType::CLI_SERVER_NAME;
        hive::TGetInfoResp reply;
        Client().client.GetInfo(reply, request);
        return reply;
    };

    FaultRule error;
    error.call = "GetInfo";
    // Counts the calls of that name: the first passes, the second gets the error, and the third
    // passes again.
    error.occurrence = 2;
    error.sqlState = "08S01";
    error.errorCode = 1234;
    error.message = "injected";
    Server().AddFault(error);
    EXPECT_EQ(getInfo().status.statusCode, TStatusCode::SUCCESS_STATUS);
    const auto failed = getInfo();
    EXPECT_EQ(failed.status.statusCode, TStatusCode::ERROR_STATUS);
    EXPECT_EQ(failed.status.sqlState, "08S01");
    EXPECT_EQ(failed.status.errorCode, 1234);
    EXPECT_EQ(failed.status.errorMessage, "injected");
    EXPECT_EQ(getInfo().infoValue.stringValue, "Spark SQL");

    FaultRule exception;
    exception.call = "GetTableTypes";
    // Without an occurrence the rule takes the next call of its name and is then spent, as the
    // second GetTableTypes shows.
    exception.kind = FaultKind::ApplicationException;
    exception.applicationExceptionType = apache::thrift::TApplicationException::PROTOCOL_ERROR;
    exception.message = "refused";
    Server().AddFault(exception);
    hive::TGetTableTypesReq types;
    types.sessionHandle = session;
    hive::TGetTableTypesResp typesReply;
    try
    {
        Client().client.GetTableTypes(typesReply, types);
        // Reached only if the call returned; without it, a server that ignored the rule would pass
        // unnoticed.
        ADD_FAILURE() << "no exception reply";
    }
    catch (const apache::thrift::TApplicationException& e)
    {
        EXPECT_EQ(e.getType(), apache::thrift::TApplicationException::PROTOCOL_ERROR);
        EXPECT_STREQ(e.what(), "refused");
    }
    // The same connection still works: an exception reply is a complete message and leaves the
    // stream in order.
    Client().client.GetTableTypes(typesReply, types);
    EXPECT_EQ(typesReply.status.statusCode, TStatusCode::SUCCESS_STATUS);

    FaultRule delay;
    delay.call = "GetCatalogs";
    delay.kind = FaultKind::Delay;
    delay.delayMilliseconds = 20;
    Server().AddFault(delay);
    hive::TGetCatalogsReq catalogs;
    catalogs.sessionHandle = session;
    hive::TGetCatalogsResp catalogsReply;
    Client().client.GetCatalogs(catalogsReply, catalogs);
    // A delay changes only the time of the reply, not its content. How long the call took is not
    // measured, but the record below counts it as faulted.
    EXPECT_EQ(catalogsReply.status.statusCode, TStatusCode::SUCCESS_STATUS);

    FaultRule drop;
    drop.call = "GetSchemas";
    drop.kind = FaultKind::DropConnection;
    Server().AddFault(drop);
    hive::TGetSchemasReq schemas;
    schemas.sessionHandle = session;
    hive::TGetSchemasResp schemasReply;
    // The rule is spent on a connection of its own. The session was opened on the first one, which
    // must stay up for the session to remain.
    Connection dropped(Server().Port());
    EXPECT_THROW(dropped.client.GetSchemas(schemasReply, schemas), apache::thrift::transport::TTransportException);
    Connection again(Server().Port());
    again.client.GetSchemas(schemasReply, schemas); // the session outlives a connection that did not open it
    EXPECT_EQ(schemasReply.status.statusCode, TStatusCode::SUCCESS_STATUS);

    FaultRule invalid;
    invalid.call = "ExecuteStatement";
    invalid.kind = FaultKind::InvalidSession;
    Server().AddFault(invalid);
    // Sent over the connection that did not open the session: the handle was good until the rule
    // made the server forget it.
    const auto forgotten = again.Execute(session, "SELECT 1");
    EXPECT_EQ(forgotten.status.statusCode, TStatusCode::ERROR_STATUS);
    EXPECT_NE(forgotten.status.errorMessage.find("Invalid SessionHandle"), std::string::npos);
    // The session is really gone on the server, not merely denied in the one reply.
    EXPECT_TRUE(Server().OpenSessions().empty());

    std::vector<std::pair<std::string, bool>> record;
    for (const auto& call : Server().Calls())
    {
        record.emplace_back(call.call, call.faulted);
    }
    // The calls in the order they came, with the faulted ones marked. The dropped GetSchemas is
    // among them, so a call counts even if its client never saw a reply.
    const std::vector<std::pair<std::string, bool>> expected = {
        {"OpenSession", false},  {"GetInfo", false},         {"GetInfo", true},     {"GetInfo", false},
        {"GetTableTypes", true}, {"GetTableTypes", false},   {"GetCatalogs", true}, {"GetSchemas", true},
        {"GetSchemas", false},   {"ExecuteStatement", true},
    };
    EXPECT_EQ(record, expected);
    // The statement is recorded even though the rule kept it from running.
    EXPECT_EQ(Server().Calls().back().statement, "SELECT 1");
    // Each call names its session, OpenSession the one it opened.
    EXPECT_EQ(Server().Calls().front().session, Server().Calls().back().session);
    EXPECT_EQ(Server().Calls().front().session.size(), 32u);
}

// Like the driver's statements, several connections use one session at once,
// each with its own operations, while another cancels.
TEST_F(ServerTest, ConnectionsShareASessionConcurrently)
{
    const auto session = Client().Session();
    // Two statements in one text, made before the threads start: the numbers 1 to 100, whose sum
    // is 5050.
    Client().Run(session, "CREATE TABLE numbers (i INT); "
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100) "
                          "INSERT INTO numbers SELECT i FROM n");
    constexpr int kThreads = 4;
    // Sized beforehand, so each thread writes an element of its own and the vector does not move
    // while they run; no lock is needed.
    std::vector<std::string> sums(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        // The number t is captured by value, as the loop changes it while earlier threads are
        // already running.
        threads.emplace_back([&, t] {
            // A Thrift client carries one call at a time, so the threads share the session's
            // handle but not a connection.
            Connection connection(Server().Port());
            for (int round = 0; round < 5; ++round)
            {
                // Each thread adds its number, so a reply that reached the wrong thread would show
                // in its sum.
                const auto op = connection.Run(session, "SELECT sum(i) + " + std::to_string(t) + " FROM numbers");
                sums[static_cast<std::size_t>(t)] = CellText(connection.Fetch(op, 10).results, 0, 0);
                hive::TCancelOperationReq cancel;
                cancel.operationHandle = op;
                hive::TCancelOperationResp cancelled;
                // The rows are already fetched, so this only puts cancels in between the other
                // threads' statements. Its answer is not checked.
                connection.client.CancelOperation(cancelled, cancel);
                connection.CloseOperation(op);
            }
        });
    }
    for (std::thread& thread : threads)
    {
        // Joined before the sums are read, which also makes the threads' writes visible here.
        thread.join();
    }
    for (int t = 0; t < kThreads; ++t)
    {
        EXPECT_EQ(sums[static_cast<std::size_t>(t)], std::to_string(5050 + t));
    }
    // One for the CREATE TABLE and 4 * 5 from the threads, 21 together: no call was lost or
    // counted twice.
    EXPECT_EQ(Server().CallCount("ExecuteStatement"), 1u + kThreads * 5);
    EXPECT_EQ(Server().OpenOperations().size(), 1u); // the CREATE TABLE's
}

// Clients that number their calls get each reply under the call's own id.
TEST_F(ServerTest, RepliesCarryTheCallsSequenceId)
{
    const auto session = Client().Session();
    auto protocol = Client().Protocol();
    // The generated client sends 0 as the id of its calls, so the message is written by hand with
    // the generated argument type, which only points at the request.
    hive::TCLIService_GetInfo_pargs args;
    hive::TGetInfoReq request;
    request.sessionHandle = session;
    request.infoType = hive::TGetInfoType::CLI_DBMS_VER;
    args.req = &request;
    // A small id, a negative one and the largest of 32 bits: the server must hand the number back
    // and not count for itself.
    for (const std::int32_t sequenceId : {7, -3, 2147483647})
    {
        // The same steps in the same order as the generated send; nothing goes out before the
        // flush.
        protocol->writeMessageBegin("GetInfo", apache::thrift::protocol::T_CALL, sequenceId);
        args.write(protocol.get());
        protocol->writeMessageEnd();
        protocol->getTransport()->writeEnd();
        protocol->getTransport()->flush();

        std::string name;
        apache::thrift::protocol::TMessageType type;
        std::int32_t replyId = 0;
        protocol->readMessageBegin(name, type, replyId);
        hive::TGetInfoResp reply;
        hive::TCLIService_GetInfo_presult result;
        // The generated result reads into the struct this points at, so reply must outlive the
        // read.
        result.success = &reply;
        result.read(protocol.get());
        protocol->readMessageEnd();
        protocol->getTransport()->readEnd();
        // Checked only after the whole message is read, so that a wrong id does not leave bytes of
        // this reply in front of the next one.
        EXPECT_EQ(replyId, sequenceId);
        EXPECT_EQ(type, apache::thrift::protocol::T_REPLY);
        EXPECT_EQ(reply.infoValue.stringValue, "3.5.1");
        EXPECT_EQ(Server().Calls().back().sequenceId, sequenceId);
    }
}

// The calls no Spark server serves still get an answer: an error status,
// or what little there is to say.
TEST_F(ServerTest, AnswersEveryCall)
{
    const auto session = Client().Session();
    const auto op = Client().Run(session, "SELECT 1");
    auto& client = Client().client;
    using Service = hive::TCLIServiceClient;
    const auto dml = Call(client, &Service::CloseImpalaOperation,
                          About<hive::TCloseImpalaOperationReq>(
                              Client().Run(session, "CREATE TABLE dml (x INT); INSERT INTO dml VALUES (1), (2)")));
    // The count is that of the INSERT, the second statement of the text. The map's key is an empty
    // string.
    EXPECT_EQ(dml.dmlResult.rowsModified.at(""), 2);
    const std::string queryId = Call(client, &Service::GetQueryId, About<hive::TGetQueryIdReq>(op)).queryId;
    EXPECT_EQ(queryId.size(), 32u);
    // The calls are made while the list is built, in the order written. The first operation is
    // still open for GetLog, as nothing closed it.
    const std::vector<std::pair<std::string, TStatusCode::type>> answers = {
        {"Compile", Call(client, &Service::Compile, About<hive::TCompileReq>(session)).status.statusCode},
        {"GetDelegationToken",
         Call(client, &Service::GetDelegationToken, About<hive::TGetDelegationTokenReq>(session)).status.statusCode},
        {"CancelDelegationToken",
         Call(client, &Service::CancelDelegationToken, About<hive::TCancelDelegationTokenReq>(session))
             .status.statusCode},
        {"RenewDelegationToken",
         Call(client, &Service::RenewDelegationToken, About<hive::TRenewDelegationTokenReq>(session))
             .status.statusCode},
        {"SetClientInfo",
         Call(client, &Service::SetClientInfo, About<hive::TSetClientInfoReq>(session)).status.statusCode},
        {"GetLog", Call(client, &Service::GetLog, About<hive::TGetLogReq>(op)).status.statusCode},
        {"CloseImpalaOperation", dml.status.statusCode},
    };
    const std::vector<std::pair<std::string, TStatusCode::type>> expected = {
        {"Compile", TStatusCode::ERROR_STATUS},
        {"GetDelegationToken", TStatusCode::ERROR_STATUS},
        {"CancelDelegationToken", TStatusCode::ERROR_STATUS},
        {"RenewDelegationToken", TStatusCode::ERROR_STATUS},
        {"SetClientInfo", TStatusCode::SUCCESS_STATUS},
        {"GetLog", TStatusCode::SUCCESS_STATUS},
        {"CloseImpalaOperation", TStatusCode::SUCCESS_STATUS},
    };
    // Names and statuses are compared together, so a failure shows which call answered otherwise.
    EXPECT_EQ(answers, expected);
}

} // namespace
} // namespace FerrowTestServerTesting
