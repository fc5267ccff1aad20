// The HiveServer1 client's statement road against the test server's
// HiveServer1 mode, started in this process: execute with the fallback to
// the untranslated text, the one reconnect, the fetch in batches with its
// re-execution before the first row, and clean when the statement ends.
#include "thrift_hive_server_testing.h"

#include <algorithm>

using namespace FerrowTest;

namespace {

::testing::Environment* const s_configuration = ::testing::AddGlobalTestEnvironment(new ProductConfiguration());
::testing::Environment* const s_typedData = ::testing::AddGlobalTestEnvironment(new TypedDataEnvironment());

TEST_F(ThriftHiveClientServerTest, ExecutionReadsTheSchemaAndFetchesInBatchesUntilAnEmptyOne)
{
    m_settings.m_rowsFetchedPerBlock = 1;
    std::unique_ptr<DruneQueryExecutionContext> context = Context(SEED_QUERY);
    ASSERT_EQ("", RaisedErrorText([&] { m_client->Execute(*context); }));
    const uint16_t columns = context->m_resultSetSchema->m_columns->GetColumnCount();
    EXPECT_LT(5u, columns);
    EXPECT_EQ(columns, context->m_dataRetrievers.size());
    EXPECT_EQ(columns, context->m_currentRowContext->m_columnCount);
    size_t batches = 0;
    const std::vector<std::string> rows = ReadAllRows(*context, &batches);
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ(2u, batches);
    // The row of NULLs is NULL in every cell.
    EXPECT_EQ(std::string::npos, rows[1].find_first_not_of("NUL\t"));
    EXPECT_EQ((std::vector<std::string>{std::string("execute ") + SEED_QUERY, "getSchema", "fetchN", "fetchN",
                                        "fetchN"}),
              CallsSinceConnect());
}

TEST_F(ThriftHiveClientServerTest, AShortBatchIsNotTheEnd)
{
    // The server answers fewer rows than asked: only an empty batch ends.
    ServerOptions options;
    options.hs1BatchRows = 1;
    Start(options);
    std::unique_ptr<DruneQueryExecutionContext> context = Context(SEED_QUERY);
    m_client->Execute(*context);
    size_t batches = 0;
    EXPECT_EQ(2u, ReadAllRows(*context, &batches).size());
    EXPECT_EQ(2u, batches);
    EXPECT_EQ(3u, m_server->CallCount("fetchN"));
}

TEST_F(ThriftHiveClientServerTest, ARefusedTranslationFallsBackToTheTextAsWritten)
{
    const std::string untranslated = "SELECT 1 AS written";
    const struct
    {
        const char* name;
        int32_t errorCode;
        const char* sqlState;
        bool disabled;
        bool fallsBack;
    } cases[] = {
        {"semantic error code", 10001, "HY000", false, true},
        {"syntax state", 20000, "42000", false, true},
        {"connection state", 20000, "08S01", false, false},
        {"fallback disabled", 10001, "42000", true, false},
    };
    for (const auto& one : cases)
    {
        SCOPED_TRACE(one.name);
        m_settings.m_disableTranslatedToOriginalQueryFallback = one.disabled;
        m_firstCall = m_server->Calls().size();
        Fail("execute", 1, FaultKind::ErrorStatus, one.errorCode, one.sqlState);
        std::unique_ptr<DruneQueryExecutionContext> context = Context("SELECT 2 AS translated", &untranslated);
        const std::string raised = RaisedKey([&] { m_client->Execute(*context); });
        if (one.fallsBack)
        {
            EXPECT_EQ("", raised);
            EXPECT_EQ((std::vector<std::string>{"execute SELECT 2 AS translated", "execute SELECT 1 AS written",
                                                "getSchema"}),
                      CallsSinceConnect());
            EXPECT_EQ((std::vector<std::string>{"1"}), ReadAllRows(*context));
        }
        else
        {
            EXPECT_EQ("DruneThriftHiveClientError", raised);
            EXPECT_EQ((std::vector<std::string>{"execute SELECT 2 AS translated"}), CallsSinceConnect());
        }
    }
}

TEST_F(ThriftHiveClientServerTest, ALostConnectionIsReopenedOnceForTheStatement)
{
    const struct
    {
        const char* name;
        bool autoReconnect;
        std::vector<int> droppedExecutes; // counted from now, the new connection's "use" included
        const char* raised;
        size_t connections;
    } cases[] = {
        {"reconnected", true, {1}, "", 2},
        {"the retry fails too", true, {1, 3}, "DruneThriftHiveClientError", 2},
        {"reconnect not allowed", false, {1}, "DruneAutoReconnectNotAllowedError", 1},
    };
    for (const auto& one : cases)
    {
        SCOPED_TRACE(one.name);
        m_settings.m_autoReconnect = one.autoReconnect;
        for (int nth : one.droppedExecutes)
        {
            Fail("execute", nth, FaultKind::DropConnection);
        }
        std::unique_ptr<DruneQueryExecutionContext> context = Context("SELECT 3 AS x");
        const RaisedKeyAndState raised = CatchKeyAndState([&] { m_client->Execute(*context); });
        EXPECT_EQ(one.raised, raised.m_key);
        if (raised.m_key.empty())
        {
            EXPECT_EQ((std::vector<std::string>{"3"}), ReadAllRows(*context));
        }
        else if (raised.m_key != "DruneThriftHiveClientError")
        {
            EXPECT_EQ("08S01", raised.m_state);
        }
        // The client works again on a connection of its own afterwards.
        m_settings.m_autoReconnect = true;
        context = Context("SELECT 4 AS y");
        EXPECT_EQ("", RaisedKey([&] { m_client->Execute(*context); }));
        EXPECT_EQ((std::vector<std::string>{"4"}), ReadAllRows(*context));
    }
}

TEST_F(ThriftHiveClientServerTest, AFetchDropIsHealedOnlyBeforeTheFirstRow)
{
    m_settings.m_rowsFetchedPerBlock = 1;
    {
        Fail("fetchN", 1, FaultKind::DropConnection);
        std::unique_ptr<DruneQueryExecutionContext> context = Context(SEED_QUERY);
        m_client->Execute(*context);
        EXPECT_EQ(2u, ReadAllRows(*context).size());
        // Run again on a new connection: the first fetch, then the query.
        const std::vector<std::string> calls = CallsSinceConnect();
        ASSERT_LE(6u, calls.size());
        EXPECT_EQ((std::vector<std::string>{std::string("execute ") + SEED_QUERY, "getSchema", "fetchN"}),
                  std::vector<std::string>(calls.begin(), calls.begin() + 3));
        EXPECT_EQ(2, std::count(calls.begin(), calls.end(), std::string("execute ") + SEED_QUERY));
    }
    {
        Fail("fetchN", 2, FaultKind::DropConnection);
        std::unique_ptr<DruneQueryExecutionContext> context = Context(SEED_QUERY);
        m_client->Execute(*context);
        DruneRowSetBuffer buffer(&m_log, &m_settings);
        ASSERT_TRUE(m_client->FetchNext(buffer, *context));
        EXPECT_EQ("", RaisedKey([&] { m_client->ThrowOnFetchFailure(buffer); }));
        EXPECT_FALSE(m_client->FetchNext(buffer, *context));
        const RaisedKeyAndState raised = CatchKeyAndState([&] { m_client->ThrowOnFetchFailure(buffer); });
        EXPECT_EQ("DruneConnFailedWithError", raised.m_key);
        EXPECT_EQ("08S01", raised.m_state);
        // The message names the transport's cause, not a message key.
        try
        {
            m_client->ThrowOnFetchFailure(buffer);
            ADD_FAILURE() << "the lost connection was not raised";
        }
        catch (const Tavro::Support::ErrorException& e)
        {
            ASSERT_TRUE(e.HasMessageParams());
            const std::string cause = e.GetMessageParams().front().GetAsUTF8();
            EXPECT_FALSE(cause.empty());
            EXPECT_EQ(std::string::npos, cause.find("Drune")) << cause;
        }
    }
}

TEST_F(ThriftHiveClientServerTest, CleanEndsAStatementOfHive08OrLater)
{
    const struct
    {
        const char* name;
        uint16_t major;
        uint16_t minor;
        bool disabled;
        bool executed;
        bool cleans;
    } cases[] = {
        {"Hive 0.7", 0, 7, false, true, false},
        {"Hive 0.8", 0, 8, false, true, true},
        {"Hive 1.2", 1, 2, false, true, true},
        {"cleanup disabled", 1, 2, true, true, false},
        {"never executed", 1, 2, false, false, false},
    };
    for (const auto& one : cases)
    {
        SCOPED_TRACE(one.name);
        m_settings.m_hiveMajorVersion = one.major;
        m_settings.m_hiveMinorVersion = one.minor;
        m_settings.m_disableHS1QueryCleanup = one.disabled;
        m_firstCall = m_server->Calls().size();
        {
            std::unique_ptr<DruneQueryExecutionContext> context = Context("SELECT 5 AS z");
            if (one.executed)
            {
                m_client->Execute(*context);
                EXPECT_EQ((std::vector<std::string>{"5"}), ReadAllRows(*context));
            }
            // Not while the statement lives, its rows read or not.
            const std::vector<std::string> calls = CallsSinceConnect();
            EXPECT_EQ(0, std::count(calls.begin(), calls.end(), std::string("clean")));
        }
        const std::vector<std::string> calls = CallsSinceConnect();
        ASSERT_FALSE(one.executed && calls.empty());
        EXPECT_EQ(one.cleans, !calls.empty() && "clean" == calls.back());
        EXPECT_EQ(one.cleans ? 1 : 0, std::count(calls.begin(), calls.end(), std::string("clean")));
    }
}

} // namespace
