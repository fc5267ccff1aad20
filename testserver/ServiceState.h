// What a test server keeps between calls: its schemas, the open sessions
// and operations, the record of the calls it served and its fault rules.
// Shared by the threads of every connection.
#pragma once

#include "CatalogResults.h"
#include "RowSetWriters.h"
#include "Workers.h"

#include <TestServer/ServerOptions.h>
#include <TestServer/ServerRecord.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace FerrowTestServer {

struct Session
{
    std::string id;
    std::string secret;
    std::int32_t protocol = 0;
    std::string user;
    CatalogScope scope;
    std::unique_ptr<SessionDatabase> db;
    // Held while one of the session's statements or catalog calls runs.
    std::mutex mutex;
    std::map<std::string, std::string> conf;
    // When a call last named the session or one of its operations, or one of
    // its operations closed, in milliseconds of the steady clock: what its
    // idle time-out counts from.
    std::atomic<std::int64_t> lastTouchedMs{0};
};

// The rows of a statement's result read when it runs; a longer result is
// read from SQLite window by window as the client fetches, so that the
// server's memory does not grow with it. Its columns' types come from these
// rows.
constexpr std::size_t kStreamWindowRows = 10000;

// One server operation: a statement or a catalog call, with its result: the
// whole of it, or for a long statement result a window of its rows.
struct Operation
{
    std::mutex mutex;
    std::string id;
    std::string secret;
    std::string sessionId;
    hive::TOperationType::type type = hive::TOperationType::EXECUTE_STATEMENT;
    std::string statement;
    ResultTable result;
    // The row of the result that result.rows begins with; result.rest reads
    // the rows after the window.
    std::size_t windowStart = 0;
    std::vector<SparkType> types;
    std::shared_ptr<const RowSetWriter> writer;
    // RUNNING_STATE for this many more polls, then state.
    int pollsLeft = 0;
    hive::TOperationState::type state = hive::TOperationState::FINISHED_STATE;
    std::string sqlState;
    std::int32_t errorCode = 0;
    std::string errorMessage;
    std::size_t nextRow = 0;
    std::size_t lastFetchStart = 0;
    int emptyPagesServed = 0;
    // Its statement runs on a worker: RUNNING_STATE until the worker ends.
    bool running = false;
    // Set by CancelOperation, CloseOperation and the end of the session or
    // server; the running statement reads it while SQLite works.
    std::atomic<bool> cancelRequested{false};
    // Set with cancelRequested when the statement ran past the query
    // time-out: it ends in TIMEDOUT_STATE, not CANCELED_STATE.
    std::atomic<bool> timedOut{false};
    // Notified, under mutex, when running turns false.
    std::condition_variable stopped;
    std::size_t recordIndex = 0; // in the server's record of operations
    // When its state last changed or a client last fetched from it or asked
    // for its schema, in milliseconds of the steady clock: what its idle
    // time-out counts from, as on the real servers (a status poll does not
    // count).
    std::int64_t lastTouchedMs = 0;

    // The state a poll sees now, before it moves on.
    hive::TOperationState::type CurrentState() const
    {
        return running || pollsLeft > 0 ? hive::TOperationState::RUNNING_STATE : state;
    }
};

// Milliseconds of the system clock, as the server's records keep time.
std::int64_t NowMilliseconds();
// Milliseconds of the steady clock, as the idle time-outs count.
std::int64_t SteadyMilliseconds();

// Finished, failed, cancelled, closed or timed out: the statement runs no
// more.
bool IsTerminal(hive::TOperationState::type state);

std::string Hex(const std::string& bytes);

class ServiceState
{
public:
    explicit ServiceState(ServerOptions options);
    // Cancels the statements still running and waits for their workers.
    ~ServiceState();

    const ServerOptions& Options() const { return m_options; }
    SchemaRegistry& Schemas() { return m_schemas; }

    std::shared_ptr<Session> OpenSession(std::int32_t protocol, const std::string& schema, const std::string& user,
                                         const CatalogScope& scope, std::map<std::string, std::string> conf);
    // The session of a handle; null when the server does not know it.
    std::shared_ptr<Session> FindSession(const hive::TSessionHandle& handle) const;
    std::shared_ptr<Session> FindSessionById(const std::string& id) const;
    // Forgets the session and its operations; false when it was unknown.
    bool CloseSession(const std::string& id);
    // Whether a session ends with the connection that opened it: on the
    // binary transport unless the options turn it off.
    bool TiesSessions() const;
    // A client connection ended: closes the sessions it opened that are
    // still open, and counts them.
    void EndConnection(const std::vector<std::string>& openedSessions);
    // How many sessions ended with their connection, and how many client
    // connections ended (those that opened no session, and HTTP's, too).
    std::size_t SessionsClosedWithConnection() const;
    std::size_t ConnectionsEnded() const;
    // A call named the session or one of its operations: its idle time
    // begins again.
    void TouchSession(const std::string& id);
    // Closes the operations and then the sessions whose idle time-out has
    // passed.
    void CloseIdle();

    std::shared_ptr<Operation> AddOperation(const Session& session, hive::TOperationType::type type,
                                            std::string statement, bool async = false);
    std::shared_ptr<Operation> FindOperation(const hive::TOperationHandle& handle) const;
    bool CloseOperation(const std::string& id);
    // Whether the server once had the operation and closed it.
    bool WasClosed(const hive::TOperationHandle& handle) const;
    // Writes the operation's state and end into the record of operations;
    // the caller holds the operation's mutex.
    void RecordOperationState(const Operation& op);
    std::vector<OperationRecord> Operations() const;

    // Runs a statement's work on a worker of the server.
    void RunInBackground(std::function<void()> work);
    // Asks the operation's running statement to stop and wakes SQLite for
    // it; true when it was running. Does not wait.
    bool CancelRunning(Operation& op);
    // Waits until the operation's statement stopped running, at most the
    // time; true when it did.
    static bool WaitUntilStopped(Operation& op, int milliseconds);

    // Records a call; answers where it stands in the record.
    std::size_t Record(CallRecord record);
    // The session a recorded call opened.
    void SetCallSession(std::size_t index, const std::string& session);
    // The type a recorded GetInfo asked for.
    void SetCallInfoType(std::size_t index, std::int32_t infoType);
    std::vector<CallRecord> Calls() const;
    std::vector<OpenSessionRecord> OpenSessions() const;
    std::vector<OpenOperationRecord> OpenOperations() const;

    void AddFault(const FaultRule& rule);
    void ClearFaults();
    // Counts the call and answers the rule for this occurrence, if any.
    std::optional<FaultRule> NextFault(const std::string& call);
    // How many calls of the name arrived, those still held back by a rule
    // included.
    int ArrivedCount(const std::string& call) const;

    // Waits the time, or less when the server stops.
    void Pause(int milliseconds);
    void BeginStop();

private:
    void Seed();
    void CancelEveryRunning();
    void CloseIdleOperations(std::int64_t now);
    void CloseIdleSessions(std::int64_t now);

    ServerOptions m_options;
    SchemaRegistry m_schemas;
    mutable std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<Session>> m_sessions;
    std::map<std::string, std::shared_ptr<Operation>> m_operations;
    std::set<std::string> m_closedOperations;
    std::size_t m_sessionsClosedWithConnection = 0;
    std::size_t m_connectionsEnded = 0;
    std::vector<CallRecord> m_calls;
    std::vector<FaultRule> m_faults;
    std::map<std::string, int> m_callCounts;
    std::vector<OperationRecord> m_operationRecords;
    std::condition_variable m_stopped;
    bool m_stopping = false;
    // Last: its workers use the sessions and schemas above until they end.
    Workers m_workers;
};

} // namespace FerrowTestServer
