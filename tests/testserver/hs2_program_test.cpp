// ferrow-hs2-server as a program: its command line, and one session through
// the port it prints, ended by SIGTERM.
#include "hs2_client_testing.h"

#include <TestServer/ServerOptions.h>
#include <thrift-generated/ThriftHive.h>

#include <csignal>
#include <cstdio>
#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

namespace FerrowTestServerTesting {
namespace {

using FerrowTestServer::FaultKind;
using FerrowTestServer::ParseCommandLine;
using FerrowTestServer::ParseFaultRule;

// The program started with a pipe on its standard output.
class ServerProcess
{
public:
    explicit ServerProcess(std::vector<std::string> arguments)
    {
        int pipes[2];
        if (pipe(pipes) != 0)
        {
            throw std::runtime_error("pipe failed");
        }
        m_pid = fork();
        if (m_pid == 0)
        {
            dup2(pipes[1], STDOUT_FILENO);
            close(pipes[0]);
            close(pipes[1]);
            std::vector<char*> argv;
            static std::string program = FERROW_HS2_SERVER;
            argv.push_back(program.data());
            for (std::string& argument : arguments)
            {
                argv.push_back(argument.data());
            }
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(pipes[1]);
        m_output = fdopen(pipes[0], "r");
    }

    ~ServerProcess()
    {
        if (m_pid > 0)
        {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_output)
        {
            std::fclose(m_output);
        }
    }

    std::string Line()
    {
        char line[4096];
        return std::fgets(line, sizeof line, m_output) ? std::string(line) : std::string();
    }

    // Ends it with the signal; its exit status.
    int Terminate()
    {
        kill(m_pid, SIGTERM);
        return Wait();
    }

    // Its exit status once it ends; -1 when a signal ended it.
    int Wait()
    {
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
    FILE* m_output = nullptr;
};

TEST(HS2ServerProgram, PrintsItsPortServesAndEndsOnSigterm)
{
    ServerProcess process(
        {"--port", "0", "--no-sasl", "--fault", "call=GetInfo,occurrence=1,kind=error,message=first, refused"});
    const int port = std::stoi(process.Line());
    ASSERT_GT(port, 0);
    {
        Connection client(port);
        const auto session = client.Session();
        hive::TGetInfoReq request;
        request.sessionHandle = session;
        request.infoType = hive::TGetInfoType::CLI_SERVER_NAME;
        hive::TGetInfoResp reply;
        client.client.GetInfo(reply, request);
        EXPECT_EQ(reply.status.errorMessage, "first, refused");
        client.client.GetInfo(reply, request);
        EXPECT_EQ(reply.infoValue.stringValue, "Spark SQL");
        const auto page = client.Fetch(client.Run(session, "SELECT c_string, c_decimal FROM all_types"), 10);
        EXPECT_EQ(ColumnTexts(page.results, 0), (std::vector<std::string>{"Spark text", "NULL"}));
        EXPECT_EQ(ColumnTexts(page.results, 1), (std::vector<std::string>{"12345678.90", "NULL"}));
    }
    EXPECT_EQ(process.Terminate(), 0);
}

// A session whose opening connection closed is gone for the next one, and
// the program counts it at its exit.
TEST(HS2ServerProgram, PrintsTheSessionsClosedWithTheirConnection)
{
    ServerProcess process({"--no-sasl", "--print-session-ties"});
    const int port = std::stoi(process.Line());
    ASSERT_GT(port, 0);
    hive::TSessionHandle session;
    {
        Connection opener(port);
        session = opener.Session();
    }
    Connection later(port);
    bool gone = false;
    for (int i = 0; i < 2000 && !gone; ++i)
    {
        gone = later.Execute(session, "SELECT 1").status.errorMessage.rfind("Invalid SessionHandle: ", 0) == 0;
        if (!gone)
        {
            usleep(5000); // the server sees the connection end in its own time
        }
    }
    EXPECT_TRUE(gone);
    later.Session(); // open when the server stops: not counted
    ASSERT_EQ(process.Terminate(), 0);
    EXPECT_EQ("Sessions closed with their connection: 1\n", process.Line());
}

// A connection past the worker threads waits unanswered for the login
// time-out, is closed, and the program counts it at its exit.
TEST(HS2ServerProgram, ClosesAConnectionPastItsWorkerThreadsUnansweredAndCountsIt)
{
    ServerProcess process(
        {"--no-sasl", "--max-worker-threads", "1", "--login-timeout", "300ms", "--print-turned-away"});
    const int port = std::stoi(process.Line());
    ASSERT_GT(port, 0);
    Connection served(port);
    served.Session();

    auto waiting = std::make_shared<TSocket>("127.0.0.1", port);
    waiting->setRecvTimeout(30000); // a guard: the server closes it long before
    waiting->open();
    const uint8_t request[] = {0x80, 0x01, 0x00, 0x01};
    waiting->write(request, sizeof request);
    uint8_t reply[16];
    // Closed without a byte (a reset, for the request it left unread).
    EXPECT_EQ(0u, waiting->read(reply, sizeof reply));
    waiting->close();

    served.Session(); // the one served is served on
    ASSERT_EQ(process.Terminate(), 0);
    EXPECT_EQ("Connections turned away: 1\n", process.Line());
}

// Ends the server started with --print-peak-rss and checks the peak it
// printed.
void ExpectPeakResidentBelow(ServerProcess& process, long boundKb)
{
    ASSERT_EQ(process.Terminate(), 0);
    const std::string line = process.Line();
    const std::string prefix = "Peak RSS kB: ";
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    const long peakKb = std::stol(line.substr(prefix.size()));
    EXPECT_GT(peakKb, 0);
    EXPECT_LT(peakKb, boundKb);
}

// Ten million rows of ten columns, fetched to the end: held whole they took
// the server past 7 GB; read from SQLite page by page its resident memory
// stays within a small bound, as the server itself measures it.
TEST(HS2ServerProgram, ServesALongResultWithinBoundedMemory)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // A sanitizer's shadow memory and its quarantine of freed blocks are
    // resident too, and grow with what the run allocated: the bound measures
    // the server's own holding only without them.
    GTEST_SKIP() << "resident memory is the sanitizer's as much as the server's";
#endif
    constexpr std::int64_t kRows = 10000000;
    constexpr long kPeakBoundKb = 128 * 1024;
    ServerProcess process({"--port", "0", "--no-sasl", "--print-peak-rss"});
    const int port = std::stoi(process.Line());
    ASSERT_GT(port, 0);
    {
        Connection client(port);
        const auto session = client.Session();
        const auto op =
            client.Run(session, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                    std::to_string(kRows) +
                                    ") SELECT i, i + 1, i * 2, i % 7, i / 4, 'row ' || i, "
                                    "'label-' || (i % 100), i * 0.5, CAST(i AS DOUBLE), i - 1 FROM n");
        std::int64_t fetched = 0;
        std::string last;
        for (bool more = true; more;)
        {
            const hive::TFetchResultsResp page = client.Fetch(op, 20000);
            ASSERT_EQ(page.status.statusCode, hive::TStatusCode::SUCCESS_STATUS) << page.status.errorMessage;
            const std::size_t rows = RowCount(page.results);
            ASSERT_TRUE(rows > 0 || !page.hasMoreRows);
            if (rows > 0)
            {
                last = CellText(page.results, 5, rows - 1);
            }
            fetched += static_cast<std::int64_t>(rows);
            more = page.hasMoreRows;
        }
        EXPECT_EQ(fetched, kRows);
        EXPECT_EQ(last, "row " + std::to_string(kRows));
        EXPECT_EQ(client.CloseOperation(op).statusCode, hive::TStatusCode::SUCCESS_STATUS);
    }
    ExpectPeakResidentBelow(process, kPeakBoundKb);
}

// The same for HiveServer1, which fetches forward only: two million rows of
// ten columns held whole take the server past a gigabyte; read a window at a
// time its peak stays within the same bound.
TEST(HS2ServerProgram, ServesALongHiveServer1ResultWithinBoundedMemory)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "resident memory is the sanitizer's as much as the server's";
#endif
    constexpr std::int64_t kRows = 2000000;
    constexpr long kPeakBoundKb = 128 * 1024;
    ServerProcess process({"--hive-server-1", "--port", "0", "--print-peak-rss"});
    const int port = std::stoi(process.Line());
    ASSERT_GT(port, 0);
    {
        auto transport = std::make_shared<apache::thrift::transport::TBufferedTransport>(
            std::make_shared<apache::thrift::transport::TSocket>("127.0.0.1", port));
        Apache::Hadoop::Hive::ThriftHiveClient client(
            std::make_shared<apache::thrift::protocol::TBinaryProtocol>(transport));
        transport->open();
        client.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                       std::to_string(kRows) +
                       ") SELECT i, i + 1, i * 2, i % 7, i / 4, 'row ' || i, "
                       "'label-' || (i % 100), i * 0.5, CAST(i AS DOUBLE), i - 1 FROM n");
        std::int64_t fetched = 0;
        std::string last;
        std::vector<std::string> rows;
        do
        {
            rows.clear();
            client.fetchN(rows, 7919);
            fetched += static_cast<std::int64_t>(rows.size());
            if (!rows.empty())
            {
                last = rows.back();
            }
        } while (!rows.empty());
        EXPECT_EQ(fetched, kRows);
        EXPECT_EQ(last.substr(0, last.find('\t')), std::to_string(kRows));
        transport->close();
    }
    ExpectPeakResidentBelow(process, kPeakBoundKb);
}

TEST(HS2ServerProgram, HelpAndRefusedArguments)
{
    ServerProcess help({"--help"});
    std::string usage;
    for (std::string line = help.Line(); !line.empty(); line = help.Line())
    {
        usage += line;
    }
    EXPECT_EQ(usage.rfind("Usage: ferrow-hs2-server", 0), 0u);
    EXPECT_EQ(help.Wait(), 0);
    // Options the program takes besides those of the server's record.
    for (const char* option :
         {"--print-calls", "--print-statements", "--print-peak-rss", "--no-sasl", "--sasl-user", "--http", "--https",
          "--http-user", "--result-links", "--tls-max-version", "--no-session-tie", "--print-session-ties",
          "--idle-session-timeout", "--idle-operation-timeout", "--session-check-interval", "--max-worker-threads",
          "--login-timeout", "--http-idle-close", "--print-turned-away"})
    {
        EXPECT_NE(std::string::npos, usage.find(std::string("  ") + option + " ")) << option;
    }
    ServerProcess refused({"--no-such-option"});
    EXPECT_EQ(refused.Wait(), 2);
}

TEST(HS2ServerOptions, CommandLineAndFaultRules)
{
    const auto line =
        ParseCommandLine({"--profile", "hive", "--server-catalogs", "--running-polls", "3", "--final-state",
                          "CANCELED_STATE", "--fault", "call=FetchResults,occurrence=0,kind=delay,delay=5"});
    EXPECT_EQ(line.options.profile.name, "Apache Hive");
    EXPECT_TRUE(line.options.serverCatalogs);
    EXPECT_EQ(line.options.runningPolls, 3);
    EXPECT_EQ(line.options.finalState, hive::TOperationState::CANCELED_STATE);
    ASSERT_EQ(line.options.faults.size(), 1u);
    EXPECT_EQ(line.options.faults[0].occurrence, 0);
    EXPECT_EQ(line.options.faults[0].kind, FaultKind::Delay);
    EXPECT_EQ(line.options.faults[0].delayMilliseconds, 5);

    struct Rule
    {
        const char* text;
        FaultKind kind;
        const char* message;
    };
    const Rule rules[] = {
        {"call=GetInfo,kind=exception,type=5,message=a=b,c", FaultKind::ApplicationException, "a=b,c"},
        {"call=OpenSession,kind=drop", FaultKind::DropConnection, "Injected fault"},
        {"kind=invalid-session,call=CloseSession", FaultKind::InvalidSession, "Injected fault"},
    };
    for (const Rule& rule : rules)
    {
        const auto parsed = ParseFaultRule(rule.text);
        EXPECT_EQ(parsed.kind, rule.kind) << rule.text;
        EXPECT_EQ(parsed.message, rule.message) << rule.text;
    }
    for (const char* refused : {"kind=error", "call=GetInfo,kind=sometimes", "call=GetInfo,occurrence=x", "call"})
    {
        EXPECT_THROW(ParseFaultRule(refused), std::invalid_argument) << refused;
    }
    EXPECT_THROW(ParseCommandLine({"--profile", "oracle"}), std::invalid_argument);
    EXPECT_THROW(ParseCommandLine({"--port"}), std::invalid_argument);

    // Rows of SET -v as data, in order, and where LOAD DATA reads.
    const auto rows = ParseCommandLine(
        {"--set-row", "spark.sql.hive.version=0.13.1", "--set-row", "a=b=c", "--hdfs-directory", "/srv/hdfs"});
    const std::vector<std::pair<std::string, std::string>> expected = {{"spark.sql.hive.version", "0.13.1"},
                                                                       {"a", "b=c"}};
    EXPECT_EQ(rows.options.setRows, expected);
    EXPECT_EQ(rows.options.hdfsDirectory, "/srv/hdfs");
    EXPECT_THROW(ParseCommandLine({"--set-row", "novalue"}), std::invalid_argument);

    // The session rules of Spark 3.5's Hive 2.3 by default (7 days, 5 days,
    // checked every 6 hours); short ones for tests.
    const auto defaults = ParseCommandLine({}).options.sessions;
    EXPECT_TRUE(defaults.tieToConnection);
    EXPECT_EQ(defaults.idleSessionTimeoutMs, 7LL * 24 * 3600 * 1000);
    EXPECT_EQ(defaults.idleOperationTimeoutMs, 5LL * 24 * 3600 * 1000);
    EXPECT_EQ(defaults.checkIntervalMs, 6LL * 3600 * 1000);
    const auto sessions = ParseCommandLine({"--no-session-tie", "--idle-session-timeout", "300",
                                            "--idle-operation-timeout", "-200", "--session-check-interval", "10"})
                              .options.sessions;
    EXPECT_FALSE(sessions.tieToConnection);
    EXPECT_EQ(sessions.idleSessionTimeoutMs, 300);
    EXPECT_EQ(sessions.idleOperationTimeoutMs, -200);
    EXPECT_EQ(sessions.checkIntervalMs, 10);
}

// --hive-server-1 alone poses as a HiveServer1 the driver takes (Hive 0.13,
// reporting spark.sql.hive.version) over the plain binary framing; a SASL
// option, a profile or a version of the caller's own win.
TEST(HS2ServerOptions, HiveServerOneDefaultsToAServerTheDriverTakes)
{
    struct Case
    {
        std::vector<std::string> arguments;
        const char* profile;
        bool sasl;
        std::vector<std::pair<std::string, std::string>> setRows;
    };
    const Case cases[] = {
        {{"--hive-server-1"}, "0.13.1", false, {{"spark.sql.hive.version", "0.13.1"}}},
        {{"--hive-server-1", "--sasl", "PLAIN"}, "0.13.1", true, {{"spark.sql.hive.version", "0.13.1"}}},
        {{"--hive-server-1", "--sasl-user", "u", "--sasl-password", "p"},
         "0.13.1",
         true,
         {{"spark.sql.hive.version", "0.13.1"}}},
        {{"--hive-server-1", "--set-row", "spark.sql.hive.version=1.2.1"},
         "0.13.1",
         false,
         {{"spark.sql.hive.version", "1.2.1"}}},
        {{"--hive-server-1", "--profile", "hive"}, "2.3.9", false, {}},
        // TCLIService keeps Spark's default framing, SASL PLAIN.
        {{}, "3.5.1", true, {}},
    };
    for (const Case& c : cases)
    {
        const auto line = ParseCommandLine(c.arguments);
        const std::string shown = ::testing::PrintToString(c.arguments);
        EXPECT_EQ(line.options.profile.version, c.profile) << shown;
        EXPECT_EQ(line.options.sasl.Enabled(), c.sasl) << shown;
        EXPECT_EQ(line.options.setRows, c.setRows) << shown;
    }
}

TEST(HS2ServerOptions, WorkerThreadsLoginTimeOutAndHttpIdleClose)
{
    const auto defaults = ParseCommandLine({});
    EXPECT_EQ(0, defaults.options.maxWorkerThreads);
    EXPECT_EQ(20000, defaults.options.loginTimeoutMs);
    EXPECT_EQ(1800000, defaults.options.http.idleCloseMs);
    const auto line =
        ParseCommandLine({"--max-worker-threads", "2", "--login-timeout", "1500ms", "--http-idle-close", "3"});
    EXPECT_EQ(2, line.options.maxWorkerThreads);
    EXPECT_EQ(1500, line.options.loginTimeoutMs);
    EXPECT_EQ(3000, line.options.http.idleCloseMs);
    EXPECT_EQ(0, defaults.options.holdRunningMs);
    EXPECT_EQ(50, ParseCommandLine({"--hold-running", "50ms"}).options.holdRunningMs);
}

// Many rows of SET -v from a file, after those of the command line before
// it; an empty value stays a row, a line without "=" is refused by number.
TEST(HS2ServerOptions, SetRowsFromAFile)
{
    char path[] = "/tmp/ferrow-set-rows-XXXXXX";
    const int descriptor = mkstemp(path);
    ASSERT_GE(descriptor, 0);
    close(descriptor);
    const auto write = [&path](const char* text) {
        FILE* file = std::fopen(path, "w");
        std::fputs(text, file);
        std::fclose(file);
    };
    write("a.b=1\na.c=\na.d=x=%_\n");
    const auto line = ParseCommandLine({"--set-row", "first=0", "--set-rows-file", path});
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"first", "0"}, {"a.b", "1"}, {"a.c", ""}, {"a.d", "x=%_"}};
    EXPECT_EQ(line.options.setRows, expected);
    write("a.b=1\nnovalue\n");
    try
    {
        ParseCommandLine({"--set-rows-file", path});
        ADD_FAILURE() << "a line without '=' was taken";
    }
    catch (const std::invalid_argument& refused)
    {
        EXPECT_NE(std::string(refused.what()).find(std::string(path) + ":2 'novalue'"), std::string::npos)
            << refused.what();
    }
    std::remove(path);
    EXPECT_THROW(ParseCommandLine({"--set-rows-file", path}), std::invalid_argument);
}

} // namespace
} // namespace FerrowTestServerTesting
