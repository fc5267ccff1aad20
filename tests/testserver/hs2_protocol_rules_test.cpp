// The real servers' rules that the test server keeps per profile: the
// extension fields a V10 server skips unread, paging (empty pages for
// maxRows 0 or less, hasMoreRows, Hive's offsets and orientations), the form
// of a failure and the server's own query time-out.
#include "hs2_client_testing.h"

#include <chrono>
#include <thread>

namespace FerrowTestServerTesting {
namespace {

using FerrowTestServer::HS2Server;
using FerrowTestServer::ProfileNamed;
using FerrowTestServer::ServerOptions;
using hive::TOperationState;
using hive::TStatusCode;

// Held as a plain 32-bit integer so that it can stand in the case table beside the other version
// constants and be compared directly with the version a reply grants.
constexpr std::int32_t kHiveV10 = hive::TProtocolVersion::HIVE_CLI_SERVICE_PROTOCOL_V10;

// Runs far longer than any test: only a cancel or a time-out ends it.
const char kLongCount[] = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000000) "
                          "SELECT count(*) FROM c";
// 25 rows, 0 to 24.
const char kRows25[] = "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 24) SELECT i FROM n";

// Holds one server and one connection at a time. A test has to call StartServer before anything
// else, and may call it again to go through several profiles, each time with a fresh server and no
// sessions or operations carried over.
class ProtocolRulesTest : public ::testing::Test
{
protected:
    // Replaces the running server with one of the named profile and connects to it. A time-out of
    // 0, the default, leaves statements unbounded, which the tests that don't ask for a limit rely
    // on.
    void StartServer(const std::string& profile, std::int64_t queryTimeoutMs = 0)
    {
        ServerOptions options;
        options.profile = ProfileNamed(profile);
        options.queryTimeoutMs = queryTimeoutMs;
        // The old connection goes before the old server, so that no server is destroyed while this
        // client is still connected to it.
        m_connection.reset();
        // The assignment destroys the previous server once the new object is built; the new one
        // starts only on the next line, whose Start gives the port to connect to.
        m_server = std::make_unique<HS2Server>(std::move(options));
        m_connection = std::make_unique<Connection>(m_server->Start());
    }

    // Valid only after StartServer. The next StartServer destroys the object referred to, so
    // callers ask again each time and don't keep the reference.
    Connection& Client() { return *m_connection; }

    // Polls until the operation is no longer running; a hang guard far
    // beyond any time-out the tests set.
    hive::TGetOperationStatusResp Settled(const hive::TOperationHandle& op)
    {
        // If the guard runs out, the last status is returned still saying RUNNING_STATE, so the
        // caller's check of the state fails and the test doesn't hang. The steady clock keeps a
        // change of the system time from shortening or stretching the wait.
        const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        hive::TGetOperationStatusResp status = Client().Status(op);
        // Only RUNNING_STATE keeps the loop going: a finished, failed, cancelled or timed-out
        // operation ends it alike, and telling them apart is left to the caller. The loop itself
        // doesn't pause between polls.
        while (status.operationState == TOperationState::RUNNING_STATE && std::chrono::steady_clock::now() < guard)
        {
            status = Client().Status(op);
        }
        return status;
    }

private:
    // Declared before the connection because members are destroyed in reverse order: at the end of
    // a test the connection closes first and the server goes after it, as in StartServer.
    std::unique_ptr<HS2Server> m_server;
    std::unique_ptr<Connection> m_connection;
};

TEST_F(ProtocolRulesTest, GrantsTheVersionOfItsOwnIdlAndReadsAnUnsetOneAsV10)
{
    struct Case
    {
        const char* profile;
        // Without a value the field is flagged as unset, which is a different case from offering
        // some low version.
        std::optional<std::int32_t> offered;
        std::optional<std::int64_t> offered64;
        std::int32_t granted;
    };
    // On "spark" an unset version and kSparkV6 both get V10, while the lower V5 is granted as
    // offered. The fourth and the last row send the same pair, V5 with kSparkV6 in the 64-bit
    // field: "spark" answers V5, "spark-extensions" answers kSparkV6, so only there does the
    // 64-bit field decide.
    const Case cases[] = {
        {"spark", std::nullopt, std::nullopt, kHiveV10},
        {"spark", kSparkV6, std::nullopt, kHiveV10},
        {"spark", kHiveV5, std::nullopt, kHiveV5},
        // client_protocol_i64 is an extension field: skipped unread.
        {"spark", kHiveV5, kSparkV6, kHiveV5},
        {"spark2", std::nullopt, std::nullopt, hive::TProtocolVersion::HIVE_CLI_SERVICE_PROTOCOL_V8},
        {"spark-extensions", std::nullopt, std::nullopt, kSparkV6},
        {"spark-extensions", kHiveV5, kSparkV6, kSparkV6},
    };
    for (const Case& c : cases)
    {
        StartServer(c.profile);
        hive::TOpenSessionReq request;
        // The flag is written by hand so that it can also be cleared. The 0 on the next line
        // merely fills the value of a field that is flagged as unset.
        request.__isset.client_protocol = c.offered.has_value();
        request.client_protocol = static_cast<hive::TProtocolVersion::type>(c.offered.value_or(0));
        if (c.offered64)
        {
            // The generated setter stores the value and raises its flag together; without this
            // call the field stays unset.
            request.__set_client_protocol_i64(*c.offered64);
        }
        const auto reply = Call(Client().client, &hive::TCLIServiceClient::OpenSession, request);
        EXPECT_EQ(reply.status.statusCode, TStatusCode::SUCCESS_STATUS);
        // In the failure text -1 stands for a case that offered no version.
        EXPECT_EQ(reply.serverProtocolVersion, c.granted) << c.profile << " " << c.offered.value_or(-1);
    }
}

// Sends extension fields in the open, execute and fetch requests of one session, and checks after
// each reply that the server acted on none of them and set none of their counterparts.
TEST_F(ProtocolRulesTest, AV10ServerSkipsTheExtensionFieldsAndAnswersNone)
{
    StartServer("spark");
    hive::TOpenSessionReq open;
    open.__set_getInfos({hive::TGetInfoType::CLI_DBMS_NAME});
    open.initialNamespace.__set_schemaName("no_such_schema"); // would fail if it were read
    // Setting a member of the nested struct raises only that member's own flag. Without the outer
    // flag the namespace wouldn't be sent, and the test would pass without trying anything.
    open.__isset.initialNamespace = true;
    open.__set_canUseMultipleCatalogs(true);
    const auto opened = Call(Client().client, &hive::TCLIServiceClient::OpenSession, open);
    ASSERT_EQ(opened.status.statusCode, TStatusCode::SUCCESS_STATUS) << opened.status.errorMessage;
    EXPECT_FALSE(opened.__isset.getInfos);
    EXPECT_FALSE(opened.__isset.initialNamespace);
    EXPECT_FALSE(opened.__isset.canUseMultipleCatalogs);
    EXPECT_FALSE(opened.sessionHandle.__isset.serverProtocolVersion);

    hive::TExecuteStatementReq execute;
    execute.sessionHandle = opened.sessionHandle;
    execute.statement = kRows25;
    execute.__isset.getDirectResults = true;
    // More than the 25 rows of the statement, so a server that did read the field could hand over
    // the entire result here.
    execute.getDirectResults.maxRows = 100;
    execute.__set_canReadArrowResult(true);
    execute.__set_canDecompressLZ4Result(true);
    const auto executed = Call(Client().client, &hive::TCLIServiceClient::ExecuteStatement, execute);
    ASSERT_EQ(executed.status.statusCode, TStatusCode::SUCCESS_STATUS) << executed.status.errorMessage;
    // With no rows delivered along with the reply, the cursor is still at row 0, which the row
    // numbers checked below depend on.
    EXPECT_FALSE(executed.__isset.directResults);

    const auto metadata = Call(Client().client, &hive::TCLIServiceClient::GetResultSetMetadata,
                               About<hive::TGetResultSetMetadataReq>(executed.operationHandle));
    EXPECT_FALSE(metadata.__isset.resultFormat);
    EXPECT_FALSE(metadata.__isset.lz4Compressed);

    // The page's offset is an extension field too: the cursor goes on.
    const auto first = Client().Fetch(executed.operationHandle, 10);
    // The last argument asks for offset 0. Had it been read, the page would start again at "0"; as
    // the first fetch took rows 0 to 9, a skipped offset gives "10".
    const auto second = Client().Fetch(executed.operationHandle, 10, hive::TFetchOrientation::FETCH_NEXT, 0);
    ASSERT_EQ(second.status.statusCode, TStatusCode::SUCCESS_STATUS) << second.status.errorMessage;
    // The execute request declared that Arrow results can be read, yet the rows have to come in
    // the ordinary columns.
    EXPECT_TRUE(second.results.arrowBatches.empty());
    ASSERT_EQ(RowCount(second.results), 10u);
    EXPECT_EQ(CellText(second.results, 0, 0), "10");
    EXPECT_EQ(second.results.startRowOffset, 10);
}

// Hive's FetchResults, which Spark keeps, says no more rows on every page:
// only an empty page ends the result. The extension profile's hasMoreRows
// is trusted.
TEST_F(ProtocolRulesTest, HasMoreRowsIsFalseOnEveryPageExceptOnTheExtensionProfile)
{
    for (const char* profile : {"spark", "hive", "spark-extensions"})
    {
        StartServer(profile);
        const bool extensions = std::string(profile) == "spark-extensions";
        const auto op = Client().Run(Client().Session(), kRows25);
        std::vector<bool> more;
        std::size_t rows = 0;
        // 25 rows in pages of ten come as 10, 10, 5 and 0, so the fourth fetch is the empty page
        // past the end.
        for (int page = 0; page < 4; ++page)
        {
            const auto reply = Client().Fetch(op, 10);
            ASSERT_EQ(reply.status.statusCode, TStatusCode::SUCCESS_STATUS) << reply.status.errorMessage;
            rows += RowCount(reply.results);
            more.push_back(reply.hasMoreRows);
        }
        EXPECT_EQ(rows, 25u) << profile;
        // The extension profile says true after 10 and 20 rows and false as soon as the 25th is
        // delivered, so its short third page already ends the result.
        const std::vector<bool> expected =
            extensions ? std::vector<bool>{true, true, false, false} : std::vector<bool>{false, false, false, false};
        EXPECT_EQ(more, expected) << profile;
    }
}

TEST_F(ProtocolRulesTest, AFetchOfNoRowsOrFewerAnswersAnEmptyPageAndTheCursorStays)
{
    for (const char* profile : {"spark", "hive", "spark-extensions"})
    {
        StartServer(profile);
        const auto op = Client().Run(Client().Session(), kRows25);
        // Both fetches use the operation that is read in full below, so a cursor moved by either
        // would show there.
        for (const std::int64_t maxRows : {0, -1})
        {
            const auto empty = Client().Fetch(op, maxRows);
            ASSERT_EQ(empty.status.statusCode, TStatusCode::SUCCESS_STATUS) << empty.status.errorMessage;
            EXPECT_EQ(RowCount(empty.results), 0u) << profile << " maxRows " << maxRows;
        }
        // A limit above 25 takes the entire result in one page: 25 rows beginning with "0" prove
        // that the two empty fetches consumed nothing.
        const auto page = Client().Fetch(op, 100);
        ASSERT_EQ(RowCount(page.results), 25u) << profile;
        EXPECT_EQ(CellText(page.results, 0, 0), "0") << profile;
    }
}

TEST_F(ProtocolRulesTest, HiveStatementPagesSayOffsetZeroAndItsCatalogPagesTheirRow)
{
    struct Case
    {
        const char* profile;
        std::vector<std::int64_t> statementOffsets;
    };
    // Three fetches of ten start at rows 0, 10 and 20. Spark reports those rows, Hive reports 0
    // for each page of a statement.
    const Case cases[] = {{"hive", {0, 0, 0}}, {"spark", {0, 10, 20}}};
    for (const Case& c : cases)
    {
        StartServer(c.profile);
        const hive::TSessionHandle session = Client().Session();
        const auto op = Client().Run(session, kRows25);
        std::vector<std::int64_t> offsets;
        for (int page = 0; page < 3; ++page)
        {
            offsets.push_back(Client().Fetch(op, 10).results.startRowOffset);
        }
        EXPECT_EQ(offsets, c.statementOffsets) << c.profile;

        const auto types = Call(Client().client, &hive::TCLIServiceClient::GetTypeInfo,
                                About<hive::TGetTypeInfoReq>(session));
        // Read only to move the cursor past two rows. The next page has to report offset 2 on both
        // profiles, which shows that Hive's zero belongs to statements and not to catalog results.
        Client().Fetch(types.operationHandle, 2);
        EXPECT_EQ(Client().Fetch(types.operationHandle, 2).results.startRowOffset, 2) << c.profile;
    }
}

TEST_F(ProtocolRulesTest, HiveRefusesFetchPriorAsItsResultSetsDoAndSparkTakesIt)
{
    StartServer("hive");
    const auto op = Client().Run(Client().Session(), kRows25);
    // Moves the cursor off the start, so that the "0" read after FETCH_FIRST shows a real rewind.
    // That fetch also shows that the refused FETCH_PRIOR left the operation usable.
    Client().Fetch(op, 10);
    const auto prior = Client().Fetch(op, 10, hive::TFetchOrientation::FETCH_PRIOR);
    EXPECT_EQ(prior.status.statusCode, TStatusCode::ERROR_STATUS);
    EXPECT_EQ(prior.status.sqlState, "HY106");
    EXPECT_EQ(prior.status.errorMessage, "The fetch type FETCH_PRIOR is not supported for this resultset");
    const auto first = Client().Fetch(op, 10, hive::TFetchOrientation::FETCH_FIRST);
    ASSERT_EQ(first.status.statusCode, TStatusCode::SUCCESS_STATUS) << first.status.errorMessage;
    EXPECT_EQ(CellText(first.results, 0, 0), "0");

    StartServer("spark");
    const auto sparkOp = Client().Run(Client().Session(), kRows25);
    Client().Fetch(sparkOp, 10);
    Client().Fetch(sparkOp, 10);
    // The second page began at row 10, so the ten rows before it start at "0". Going back ten from
    // the cursor, which stands at 20, would give "10" instead.
    const auto sparkPrior = Client().Fetch(sparkOp, 10, hive::TFetchOrientation::FETCH_PRIOR);
    ASSERT_EQ(sparkPrior.status.statusCode, TStatusCode::SUCCESS_STATUS) << sparkPrior.status.errorMessage;
    EXPECT_EQ(CellText(sparkPrior.results, 0, 0), "0");
}

// Spark 3.4 and later: "Error running query: [CLASS] " before the exception,
// the class's SQLSTATE; every failed call's status carries the server's
// stack trace as HiveSQLException.toTStatus lists it.
TEST_F(ProtocolRulesTest, AFailedStatementReadsAsSparkReportsItWithTheServersStackTrace)
{
    // Shared by all profiles; they differ only in what precedes it. With the "spark" prefix the
    // class in brackets therefore appears twice in the message, once before the exception's name
    // and once after it.
    const std::string notFound = "org.apache.spark.sql.AnalysisException: [TABLE_OR_VIEW_NOT_FOUND] The table or "
                                 "view `no_such_table` cannot be found.";
    struct Case
    {
        const char* profile;
        std::string prefix;
    };
    const Case cases[] = {
        {"spark", "Error running query: [TABLE_OR_VIEW_NOT_FOUND] "},
        {"spark-extensions", "Error running query: [TABLE_OR_VIEW_NOT_FOUND] "},
        {"spark2", "Error running query: "},
        {"hive", ""},
    };
    for (const Case& c : cases)
    {
        StartServer(c.profile);
        const hive::TSessionHandle session = Client().Session();
        const auto sync = Client().Execute(session, "SELECT * FROM no_such_table");
        ASSERT_EQ(sync.status.statusCode, TStatusCode::ERROR_STATUS) << c.profile;
        EXPECT_EQ(sync.status.sqlState, "42P01") << c.profile;
        // Searching backwards from position 0 can match only at the start, so this checks the
        // beginning of the message and leaves open what follows it.
        EXPECT_EQ(sync.status.errorMessage.rfind(c.prefix + notFound, 0), 0u)
            << c.profile << ": " << sync.status.errorMessage;
        ASSERT_GT(sync.status.infoMessages.size(), 2u) << c.profile;
        const std::string& head = sync.status.infoMessages.front();
        EXPECT_EQ(head.rfind("*org.apache.hive.service.cli.HiveSQLException:" + sync.status.errorMessage + ":", 0), 0u)
            << head;
        // The first entry is the head line and not a frame, so 28 entries count as "27", and the
        // head then has to end in "27:26".
        const std::string frames = std::to_string(sync.status.infoMessages.size() - 1);
        EXPECT_EQ(head.substr(head.size() - frames.size() * 2 - 1), frames + ":" + std::to_string(std::stoi(frames) - 1))
            << head;
        EXPECT_NE(sync.status.infoMessages.back().find(".java:"), std::string::npos);

        // Run asynchronously, the same statement is accepted with a success status, and its
        // failure shows only in the polled operation status. Message and SQLSTATE have to equal
        // those of the synchronous call.
        const auto async = Client().Execute(session, "SELECT * FROM no_such_table", true);
        ASSERT_EQ(async.status.statusCode, TStatusCode::SUCCESS_STATUS) << async.status.errorMessage;
        const auto status = Settled(async.operationHandle);
        EXPECT_EQ(status.operationState, TOperationState::ERROR_STATE);
        EXPECT_EQ(status.errorMessage, sync.status.errorMessage) << c.profile;
        EXPECT_EQ(status.sqlState, "42P01");
    }
}

TEST_F(ProtocolRulesTest, AStatementPastTheQueryTimeoutEndsInTimedOutState)
{
    StartServer("spark");
    const hive::TSessionHandle session = Client().Session();
    Client().CloseOperation(Client().Run(session, "SET spark.sql.thriftServer.queryTimeout=300ms"));
    // A control under the same limit: a short statement has to finish normally, so the limit
    // doesn't end whatever runs in the session.
    const auto quick = Client().Execute(session, kRows25, true);
    EXPECT_EQ(Settled(quick.operationHandle).operationState, TOperationState::FINISHED_STATE);

    const auto started = Client().Execute(session, kLongCount, true);
    ASSERT_EQ(started.status.statusCode, TStatusCode::SUCCESS_STATUS) << started.status.errorMessage;
    const auto status = Settled(started.operationHandle);
    EXPECT_EQ(status.operationState, TOperationState::TIMEDOUT_STATE);
    EXPECT_FALSE(status.__isset.errorMessage); // Spark's time-out sets no error
    // A timed-out operation still answers by its handle, but a fetch from it is refused with the
    // state it was found in.
    const auto fetch = Client().Fetch(started.operationHandle, 10);
    EXPECT_EQ(fetch.status.statusCode, TStatusCode::ERROR_STATUS);
    EXPECT_EQ(fetch.status.errorMessage, "Expected state FINISHED, but found TIMEDOUT_STATE");

    // Off again for the session: the statement runs until cancelled.
    Client().CloseOperation(Client().Run(session, "SET spark.sql.thriftServer.queryTimeout=0"));
    const auto unbounded = Client().Execute(session, kLongCount, true);
    // Twice the 300 ms set before: were that limit still in force, the statement would have timed
    // out by now. The state is then read once, not through Settled, because it is expected to be
    // running.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_EQ(Client().Status(unbounded.operationHandle).operationState, TOperationState::RUNNING_STATE);
    // Needed to end the count, which would otherwise run on, and checks that a cancel gives
    // CANCELED_STATE, distinct from a time-out.
    Call(Client().client, &hive::TCLIServiceClient::CancelOperation,
         About<hive::TCancelOperationReq>(unbounded.operationHandle));
    EXPECT_EQ(Settled(unbounded.operationHandle).operationState, TOperationState::CANCELED_STATE);
}

TEST_F(ProtocolRulesTest, TheServersQueryTimeoutOptionBoundsEverySession)
{
    // The limit of 300 ms comes from the server's options alone; the session sets nothing, unlike
    // in the test before.
    StartServer("spark", 300);
    const auto started = Client().Execute(Client().Session(), kLongCount, true);
    EXPECT_EQ(Settled(started.operationHandle).operationState, TOperationState::TIMEDOUT_STATE);
}

TEST(ServerTimes, ReadAsSparksTimeSettingsRead)
{
    // A bare number counts as seconds, so "20" and "20s" are both 20000. "m" and "min" both mean
    // minutes, and "0" needs no unit.
    const std::pair<const char*, std::int64_t> cases[] = {
        {"20", 20000}, {"20s", 20000}, {"500ms", 500}, {"2min", 120000}, {"2m", 120000}, {"1h", 3600000}, {"0", 0},
    };
    for (const auto& [text, milliseconds] : cases)
    {
        EXPECT_EQ(FerrowTestServer::DurationMilliseconds(text, "t"), milliseconds) << text;
    }
    // Refused by an exception and not read as 0: an empty text, a unit without a number, a
    // negative time and an unknown unit.
    for (const char* bad : {"", "s", "-1s", "5 parsecs"})
    {
        EXPECT_THROW(FerrowTestServer::DurationMilliseconds(bad, "t"), std::invalid_argument) << bad;
    }
}

} // namespace
} // namespace FerrowTestServerTesting
