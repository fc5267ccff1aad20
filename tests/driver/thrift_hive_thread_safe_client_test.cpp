// The HiveServer1 connection client against the test server's HiveServer1
// face in this process: the calls the driver makes, their rows and schema as
// the server writes them, injected faults, and the client's lock and lines.
#include "driver/HiveClient/DruneThriftHiveThreadSafeClient.h"

#include "ds_testing.h"

#include <TestServer/HS2Server.h>

#include <thrift/TApplicationException.h>
#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>
#include <thrift/transport/TSocket.h>
#include <thrift/transport/TTransportException.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace hs1 = Apache::Hadoop::Hive;
using FerrowTest::RecordingLogger;
using FerrowTestServer::FaultKind;
using FerrowTestServer::FaultRule;
using FerrowTestServer::HS2Server;
using FerrowTestServer::ServerOptions;
using Tavro::Drune::DruneThriftHiveThreadSafeClient;

// Gives every test its own in-process server and one client on a real loopback socket. The tests
// compare three views of the same calls: what the client returns or throws, what the server
// recorded, and what the client logged. SetUp and TearDown are also called by hand inside one
// test, so each must leave the fixture ready for the other; the log is touched by neither and
// carries over.
class ThriftHiveThreadSafeClientTest : public ::testing::Test
{
protected:
    // The server starts first because Start returns the port that the socket needs. The transport
    // is opened before the client exists, so the first call already has a live connection.
    void SetUp() override
    {
        ServerOptions options;
        options.hiveServer1 = true;
        m_server = std::make_unique<HS2Server>(options);
        const int port = m_server->Start();
        auto socket = std::make_shared<apache::thrift::transport::TSocket>("127.0.0.1", port);
        // Frames of two calls mixed on the wire would leave a read waiting:
        // it fails instead, a few times longer than any reply takes.
        socket->setRecvTimeout(20000);
        m_transport = std::make_shared<apache::thrift::transport::TBufferedTransport>(socket);
        m_transport->open();
        m_client = std::make_unique<DruneThriftHiveThreadSafeClient>(
            std::make_shared<apache::thrift::protocol::TBinaryProtocol>(m_transport), &m_log);
    }

    // Takes things down in the reverse order of use: the client that writes to the transport, then
    // the connection, then the server.
    void TearDown() override
    {
        m_client.reset();
        m_transport->close();
        m_server->Stop();
    }

    // The rule's occurrence stays at its default, so the callers add the rule before the first
    // call of that name on a fresh server. A later occurrence needs a rule of its own, as the
    // ParseFaultRule case builds.
    void AddFault(const std::string& in_call, FaultKind in_kind, int32_t in_errorCode = 0,
                  const std::string& in_sqlState = "HY000")
    {
        FaultRule rule;
        rule.call = in_call;
        rule.kind = in_kind;
        rule.errorCode = in_errorCode;
        rule.sqlState = in_sqlState;
        rule.message = "refused on purpose";
        m_server->AddFault(rule);
    }

    // Reduces the server's records to call names in the order they were recorded, so a test can
    // compare the whole conversation, including any call it did not expect.
    std::vector<std::string> ServedCalls()
    {
        std::vector<std::string> calls;
        for (const FerrowTestServer::CallRecord& record : m_server->Calls())
        {
            calls.push_back(record.call);
        }
        return calls;
    }

    // Declared before the client, which holds its address, so it is destroyed after the client.
    RecordingLogger m_log;
    std::unique_ptr<HS2Server> m_server;
    // Kept beside the protocol's own share of it because TearDown closes the connection after the
    // client is gone.
    std::shared_ptr<apache::thrift::transport::TTransport> m_transport;
    std::unique_ptr<DruneThriftHiveThreadSafeClient> m_client;
};

TEST_F(ThriftHiveThreadSafeClientTest, RowsAreTabSeparatedTextWithNullAndSchemaNamesHiveTypes)
{
    // Two rows, so that one can be taken by fetchN and the rest by fetchAll. The column names come
    // from the first SELECT of the union.
    m_client->execute("SELECT 7 AS n, NULL AS missing, 'a b' AS s, 2.5 AS d UNION ALL SELECT 8, 'x', '', 0.5");
    hs1::Schema schema;
    m_client->getSchema(schema);
    std::vector<std::string> names;
    for (const hs1::FieldSchema& field : schema.fieldSchemas)
    {
        names.push_back(field.name);
    }
    EXPECT_EQ((std::vector<std::string>{"n", "missing", "s", "d"}), names);
    // The same columns with the Thrift types their cells are written in.
    m_client->getThriftSchema(schema);
    std::vector<std::string> thriftTypes;
    for (const hs1::FieldSchema& field : schema.fieldSchemas)
    {
        thriftTypes.push_back(field.name + ":" + field.type);
    }
    EXPECT_EQ((std::vector<std::string>{"n:i32", "missing:string", "s:string", "d:double"}), thriftTypes);
    std::vector<std::string> rows;
    m_client->fetchN(rows, 1);
    // A NULL cell arrives as the word NULL between the tabs; the blank inside 'a b' stays a blank
    // and splits nothing.
    EXPECT_EQ((std::vector<std::string>{"7\tNULL\ta b\t2.5"}), rows);
    m_client->fetchAll(rows);
    // The vector still held the first row, so this also shows that fetchAll replaces the contents
    // and goes on from where fetchN stopped. The empty string is the nothing between two tabs,
    // unlike the NULL above.
    EXPECT_EQ((std::vector<std::string>{"8\tx\t\t0.5"}), rows);
    // Past the last row: an empty batch and an empty line.
    m_client->fetchN(rows, 5);
    EXPECT_TRUE(rows.empty());
    // Starts non-empty so that a fetchOne that left its argument alone would be noticed.
    std::string row = "left over";
    m_client->fetchOne(row);
    EXPECT_EQ("", row);
    m_client->clean();
    EXPECT_EQ((std::vector<std::string>{"execute", "getSchema", "getThriftSchema", "fetchN", "fetchAll", "fetchN",
                                        "fetchOne", "clean"}),
              ServedCalls());
}

TEST_F(ThriftHiveThreadSafeClientTest, MetastoreCallsListTheSeedSchemaAndTable)
{
    std::vector<std::string> databases;
    m_client->get_all_databases(databases);
    EXPECT_NE(databases.end(), std::find(databases.begin(), databases.end(), "default"));
    std::vector<std::string> tables;
    m_client->get_all_tables(tables, "default");
    EXPECT_NE(tables.end(), std::find(tables.begin(), tables.end(), "all_types"));
    std::vector<hs1::FieldSchema> fields;
    m_client->get_schema(fields, "default", "all_types");
    // Fatal, because the loop below would pass over an empty list without checking anything.
    ASSERT_FALSE(fields.empty());
    for (const hs1::FieldSchema& field : fields)
    {
        // Compares each type name with its own lower-case form, which requires lower case without
        // fixing the list of types.
        EXPECT_EQ(field.type, [&] {
            std::string lower = field.type;
            std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
            return lower;
        }()) << field.name;
    }
    EXPECT_THROW(m_client->get_schema(fields, "default", "no_such_table"), hs1::UnknownTableException);
    EXPECT_THROW(m_client->get_schema(fields, "no_such_database", "all_types"), hs1::UnknownDBException);
    // The connection serves on after either refusal.
    m_client->get_schema(fields, "default", "all_types");
    EXPECT_FALSE(fields.empty());
}

TEST_F(ThriftHiveThreadSafeClientTest, RefusalsCarryTheirCodesAndTheConnectionServesOn)
{
    AddFault("execute", FaultKind::ErrorStatus, 10001, "42000");
    try
    {
        m_client->execute("SELECT 1");
        FAIL() << "no refusal";
    }
    catch (const hs1::HiveServerException& refused)
    {
        EXPECT_EQ("refused on purpose", refused.message);
        EXPECT_EQ(10001, refused.errorCode);
        EXPECT_EQ("42000", refused.SQLState);
    }
    // A statement SQLite refuses comes back the same way.
    EXPECT_THROW(m_client->execute("SELECT * FROM no_such_table"), hs1::HiveServerException);
    // Runs on the same connection after both refusals; the single row proves that neither left a
    // stray reply or an old result behind.
    m_client->execute("SELECT 1");
    std::vector<std::string> rows;
    m_client->fetchN(rows, 10);
    EXPECT_EQ((std::vector<std::string>{"1"}), rows);
}

// The rules that act around a call take the ThriftHive calls as they take
// TCLIService's: each case on a server and connection of its own.
TEST_F(ThriftHiveThreadSafeClientTest, FaultRulesAroundACallApplyToThriftHiveCalls)
{
    enum class Outcome
    {
        Served,        // answered as without the rule
        Exception,     // an exception reply with the rule's message, the connection serving on
        ConnectionLost // no reply: the connection ends
    };
    // The client sees the same lost connection for drop, drop-after and truncate. The served flag
    // tells them apart: with drop the handler never ran, with the other two it ran and only the
    // reply was lost.
    const struct
    {
        const char* rule;
        Outcome outcome;
        bool served; // the call took effect on the server (its handler ran)
    } kinds[] = {
        {"kind=delay,delay=1", Outcome::Served, true},
        {"kind=exception,message=refused on purpose", Outcome::Exception, false},
        {"kind=drop", Outcome::ConnectionLost, false},
        {"kind=drop-after", Outcome::ConnectionLost, true},
        {"kind=truncate", Outcome::ConnectionLost, true},
    };
    const char* const calls[] = {"execute", "getSchema", "fetchN"};
    for (const char* call : calls)
    {
        for (const auto& kind : kinds)
        {
            SCOPED_TRACE(std::string(call) + " " + kind.rule);
            // Replaces the server and connection that the previous round, or the test framework
            // for the first round, set up. The last round's pair is left to the framework's own
            // TearDown.
            TearDown();
            SetUp();
            // The call under the rule is the first of its name but for
            // execute, whose first runs the statement the others read.
            m_client->execute("SELECT 7 AS n");
            const bool isExecute = std::string("execute") == call;
            // Builds a rule such as "call=fetchN,occurrence=1,kind=drop". For execute the
            // occurrence is 2, since the statement above was the first.
            m_server->AddFault(FerrowTestServer::ParseFaultRule(std::string("call=") + call + ",occurrence=" +
                                                                (isExecute ? "2," : "1,") + kind.rule));
            std::vector<std::string> rows;
            hs1::Schema schema;
            // Captures by reference, so the rows a served fetchN reads are still there for the
            // checks after the switch.
            auto run = [&] {
                if (isExecute)
                {
                    m_client->execute("SELECT 8 AS m");
                }
                else if (std::string("getSchema") == call)
                {
                    m_client->getSchema(schema);
                }
                else
                {
                    m_client->fetchN(rows, 5);
                }
            };
            switch (kind.outcome)
            {
            case Outcome::Served: EXPECT_NO_THROW(run()); break;
            case Outcome::Exception:
                try
                {
                    run();
                    ADD_FAILURE() << "no exception reply";
                }
                catch (const apache::thrift::TApplicationException& e)
                {
                    EXPECT_EQ(std::string("refused on purpose"), e.what());
                }
                break;
            case Outcome::ConnectionLost:
                // A lost connection must surface as a transport error, not as the application
                // exception of the case above.
                EXPECT_THROW(run(), apache::thrift::transport::TTransportException);
                break;
            }
            const std::vector<FerrowTestServer::CallRecord> records = m_server->Calls();
            // Fatal, because back() on an empty vector is undefined.
            ASSERT_FALSE(records.empty());
            EXPECT_EQ(call, records.back().call);
            EXPECT_TRUE(records.back().faulted);
            // The handler records a statement it runs with its text.
            EXPECT_EQ(isExecute && kind.served ? "SELECT 8 AS m" : "", records.back().statement);
            if (Outcome::ConnectionLost != kind.outcome)
            {
                // The connection serves on, from where the served calls left
                // the statement's rows.
                const bool isFetch = std::string("fetchN") == call;
                // A served execute replaced the statement, so its 8 is waiting; a refused one
                // never ran, and the 7 of the first statement is still unread.
                std::vector<std::string> expected{isExecute && kind.served ? "8" : "7"};
                // A delayed fetchN has already taken the only row, so the next fetch must come
                // back empty. After an exception reply nothing was consumed and the 7 is still to
                // come.
                if (isFetch && kind.served)
                {
                    EXPECT_EQ(expected, rows);
                    expected.clear();
                }
                rows.clear();
                m_client->fetchN(rows, 5);
                EXPECT_EQ(expected, rows);
            }
        }
    }
}

TEST_F(ThriftHiveThreadSafeClientTest, ATransportFailureWritesTheLeaveLineAndFreesTheLock)
{
    m_client->execute("SELECT 1");
    AddFault("fetchN", FaultKind::DropConnection);
    // Drops the lines of execute, so that the last line can only come from the failing fetchN.
    m_log.Clear();
    std::vector<std::string> rows;
    EXPECT_THROW(m_client->fetchN(rows, 3), apache::thrift::transport::TTransportException);
    const std::vector<std::string> lines = m_log.Texts();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("TRACE|+++++ profile leave +++++", lines.back());
    // Another thread takes the lock at once: its call fails on the dead
    // connection instead of waiting.
    auto next = std::async(std::launch::async, [&] {
        // Only the return of the call matters here, so its error is swallowed.
        try
        {
            m_client->clean();
        }
        catch (const apache::thrift::TException&)
        {
        }
    });
    // Longer than the socket's 20 second receive timeout, so a slow read on its own cannot be
    // taken for a held lock.
    EXPECT_EQ(std::future_status::ready, next.wait_for(std::chrono::seconds(30)));
}

TEST_F(ThriftHiveThreadSafeClientTest, ArgumentLinesOnlyAtDebugAndProfileLinesAtTrace)
{
    // At trace, each of the two calls writes three lines: its arguments, then enter and leave.
    // Debug keeps only the argument lines, and info keeps none.
    const struct
    {
        Tavro::Support::LogLevel level;
        std::vector<std::string> lines;
    } cases[] = {
        {Tavro::Support::LOG_TRACE,
         {"DEBUG|\n    db_name = default\n    table_name = all_types", "TRACE|+++++ profile enter +++++",
          "TRACE|+++++ profile leave +++++", "DEBUG|\n    numRows = 2", "TRACE|+++++ profile enter +++++",
          "TRACE|+++++ profile leave +++++"}},
        {Tavro::Support::LOG_DEBUG,
         {"DEBUG|\n    db_name = default\n    table_name = all_types", "DEBUG|\n    numRows = 2"}},
        {Tavro::Support::LOG_INFO, {}},
    };
    for (const auto& one : cases)
    {
        SCOPED_TRACE(one.level);
        m_log.SetLogLevel(one.level);
        m_log.Clear();
        std::vector<hs1::FieldSchema> fields;
        m_client->get_schema(fields, "default", "all_types");
        std::vector<std::string> rows;
        // No statement has been executed; only the log lines are compared, not the rows.
        m_client->fetchN(rows, 2);
        EXPECT_EQ(one.lines, m_log.Texts());
    }
}

TEST_F(ThriftHiveThreadSafeClientTest, CallsOfTwoThreadsNeverOverlap)
{
    m_client->execute("SELECT 1");
    std::atomic<int> failures{0};
    // Body of both threads: 50 calls of one kind. The first error ends the loop, since later calls
    // on a broken connection would only repeat it.
    auto calls = [&](bool in_fetch) {
        for (int i = 0; i < 50; ++i)
        {
            std::vector<std::string> rows;
            hs1::Schema schema;
            try
            {
                in_fetch ? m_client->fetchN(rows, 1) : m_client->getSchema(schema);
            }
            catch (const apache::thrift::TException&)
            {
                ++failures;
                return;
            }
        }
    };
    m_log.Clear();
    std::thread fetcher(calls, true);
    // Runs on the test's own thread while the other one fetches, so two different calls compete
    // for one connection.
    calls(false);
    // Joined before the counter and the log are read, so both are final.
    fetcher.join();
    EXPECT_EQ(0, failures.load());
    const std::vector<std::string> lines = m_log.Records();
    std::vector<std::string> profile;
    for (const std::string& line : lines)
    {
        if (line.find("profile") != std::string::npos)
        {
            profile.push_back(line);
        }
    }
    // Two threads of 50 calls with an enter and a leave line each make 200. Being fatal, it also
    // keeps the i + 1 below in range.
    ASSERT_EQ(200u, profile.size());
    for (std::size_t i = 0; i < profile.size(); i += 2)
    {
        // Each enter is followed by the leave of the same call.
        EXPECT_NE(std::string::npos, profile[i].find("profile enter")) << i;
        // The text before the marker must match within a pair. If two calls overlapped, an enter
        // would be followed by another enter, or by the leave of a different call.
        EXPECT_EQ(profile[i].substr(0, profile[i].find("|+++++")),
                  profile[i + 1].substr(0, profile[i + 1].find("|+++++")))
            << i;
    }
}

} // namespace
