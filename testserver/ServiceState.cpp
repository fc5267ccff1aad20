/*
 * Keeps what the test server's connections share: sessions and operations by their ids, a growing
 * record of the calls and operations seen, and the faults to apply. m_mutex guards the maps and
 * lists, while an operation's own mutex guards whether it is running. No method here takes an
 * operation's mutex while it holds m_mutex, so loops that touch operations first copy the shared
 * pointers out. Closing drops an entry from its map, and a statement still at work is asked to
 * stop through its cancel flag. At the end BeginStop wakes the pauses and cancels, and the
 * destructor cancels again and joins the workers.
 */
#include "ServiceState.h"

#include "StatementCommands.h"

#include "TextAffinity.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <random>

#include <unistd.h>

namespace FerrowTestServer {

namespace {

// Spark's seed: a column of every type, a row of values and a row of NULLs;
// c_timestamp_ltz is of Hive's TIMESTAMP WITH LOCAL TIME ZONE, which Spark
// never declares (its TIMESTAMP_LTZ is a TIMESTAMP), for clients to meet it.
const char* const kSeedSql = R"sql(
CREATE TABLE all_types (
  c_boolean BOOLEAN, c_tinyint TINYINT, c_smallint SMALLINT, c_int INT, c_bigint BIGINT,
  c_float FLOAT, c_double DOUBLE, c_decimal DECIMAL(10,2), c_string STRING, c_varchar VARCHAR(20),
  c_char CHAR(5), c_date DATE, c_timestamp TIMESTAMP, c_binary BINARY,
  c_interval_ym 'INTERVAL YEAR TO MONTH', c_interval_dt 'INTERVAL DAY TO SECOND',
  c_array 'ARRAY<INT>', c_map 'MAP<STRING,INT>', c_struct 'STRUCT<a:INT,b:STRING>',
  c_timestamp_ltz 'TIMESTAMP WITH LOCAL TIME ZONE', c_void VOID);
INSERT INTO all_types VALUES (
  1, -1, -32768, 2147483647, 9223372036854775807,
  1.5, 2.25, '12345678.90', 'Spark text', 'varchar text',
  'abc  ', '2024-02-29', '2024-02-29 12:34:56.123456', X'00FF10',
  '1-2', '3 04:05:06.789000000',
  '[1,2,3]', '{"a":1}', '{"a":1,"b":"x"}',
  '2024-02-29 12:34:56.123456', NULL);
INSERT INTO all_types VALUES (
  NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
  NULL, NULL, NULL, NULL, NULL, NULL, NULL);
)sql";

std::string RandomBytes(std::size_t count)
{
    static std::mutex mutex;
    // One generator serves every thread, and drawing from it changes its state, so each call holds
    // the mutex for its whole string.
    static std::mt19937_64 generator{std::random_device{}()};
    std::lock_guard<std::mutex> lock(mutex);
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i)
    {
        // Keeps the low 8 bits of each draw. Any byte can come up, zero included, so ids are
        // binary strings and go through Hex before they are put in a record.
        bytes += static_cast<char>(generator() & 0xFF);
    }
    return bytes;
}

// Unique among the servers of one process and the processes of one machine.
std::string ServerPrefix()
{
    // The process id sets processes apart and the counter the servers within one: the first two
    // servers of process 4321 get ferrow-hs2-4321-1 and ferrow-hs2-4321-2.
    static std::atomic<int> counter{0};
    return "ferrow-hs2-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

// The values of a map, taken under the lock that guards it.
template <class Map>
std::vector<typename Map::mapped_type> ValuesOf(const Map& map, std::mutex& mutex)
{
    // The caller must not hold this mutex already. With shared pointers as values, the copies keep
    // their objects alive even if another thread erases the entries meanwhile.
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<typename Map::mapped_type> values;
    for (const auto& entry : map)
    {
        values.push_back(entry.second);
    }
    return values;
}

} // namespace

// Wall-clock time, for the records. It can jump when the system clock is set, so idle times are
// measured with SteadyMilliseconds instead; values of the two must not be subtracted from each
// other.
std::int64_t NowMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::int64_t SteadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool IsTerminal(hive::TOperationState::type state)
{
    using hive::TOperationState;
    return state == TOperationState::FINISHED_STATE || state == TOperationState::CANCELED_STATE ||
           state == TOperationState::CLOSED_STATE || state == TOperationState::ERROR_STATE ||
           state == TOperationState::TIMEDOUT_STATE;
}

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // The bytes are taken as unsigned so that the shift gives an index from 0 to 15. Byte 0xAF
    // gives digits[10] and digits[15], "af"; as a negative char it would index before the table.
    for (unsigned char c : bytes)
    {
        hex += digits[c >> 4];
        hex += digits[c & 0xF];
    }
    return hex;
}

ServiceState::ServiceState(ServerOptions options) : m_options(std::move(options)), m_schemas(ServerPrefix())
{
    // The schema has to be there before Seed opens a database on it. From here on the options are
    // read from m_options, since the parameter has been moved from.
    m_schemas.Create("default", false);
    m_faults = m_options.faults;
    if (m_options.seedTables)
    {
        Seed();
    }
}

ServiceState::~ServiceState()
{
    // Cancelling comes first, or the join would wait for long statements to run to their end. The
    // join must finish before the members go, as workers may still use them.
    CancelEveryRunning();
    m_workers.JoinAll();
}

void ServiceState::Seed()
{
    SessionDatabase db(m_schemas, "default", m_options.profile.version);
    db.Run(KeepTextAffinity(kSeedSql));
}

// Builds the session completely before it enters the map, so no other thread can find one without
// its database or time zone.
std::shared_ptr<Session> ServiceState::OpenSession(std::int32_t protocol, const std::string& schema,
                                                   const std::string& user, const CatalogScope& scope,
                                                   std::map<std::string, std::string> conf)
{
    auto session = std::make_shared<Session>();
    session->id = RandomBytes(16);
    session->secret = RandomBytes(16);
    session->protocol = protocol;
    session->user = user;
    session->scope = scope;
    session->conf = std::move(conf);
    session->lastTouchedMs.store(SteadyMilliseconds());
    session->db = std::make_unique<SessionDatabase>(m_schemas, schema, m_options.profile.version, user);
    // A zone given at the session's opening, or the server's, holds from
    // its first statement on.
    std::string zone;
    for (const auto& row : m_options.setRows)
    {
        // Goes through all rows without stopping, so the last row with this key wins.
        zone = row.first == kSessionTimeZoneKey ? row.second : zone;
    }
    const auto given = session->conf.find(kSessionTimeZoneKey);
    // The client's zone replaces the server's even when it is empty or invalid. In that case no
    // zone is set below, and the server's is not tried again.
    zone = given != session->conf.end() ? given->second : zone;
    if (!zone.empty() && SessionTimeZone::IsValidName(zone))
    {
        session->db->SetTimeZone(zone);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sessions[session->id] = session;
    return session;
}

std::shared_ptr<Session> ServiceState::FindSession(const hive::TSessionHandle& handle) const
{
    std::shared_ptr<Session> session = FindSessionById(handle.sessionId.guid);
    // An unknown id and a wrong secret both give null, so the caller cannot tell them apart.
    return session && session->secret == handle.sessionId.secret ? session : nullptr;
}

std::shared_ptr<Session> ServiceState::FindSessionById(const std::string& id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_sessions.find(id);
    return found == m_sessions.end() ? nullptr : found->second;
}

// Returns false for an id that is not open, so closing a session twice does no harm. EndConnection
// relies on this for sessions the client has closed itself.
bool ServiceState::CloseSession(const std::string& id)
{
    std::vector<std::shared_ptr<Operation>> closed;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto op = m_operations.begin(); op != m_operations.end();)
        {
            if (op->second->sessionId == id)
            {
                // The pointer kept here lets the operation be cancelled after it has left the map
                // and m_mutex is free again.
                closed.push_back(op->second);
                m_closedOperations.insert(op->first);
                op = m_operations.erase(op);
            }
            else
            {
                ++op;
            }
        }
        if (m_sessions.erase(id) == 0)
        {
            return false;
        }
    }
    // A statement of a session that ended has no one left to read it. The
    // session itself lives on in the worker until the statement stops.
    for (const auto& op : closed)
    {
        CancelRunning(*op);
    }
    return true;
}

bool ServiceState::TiesSessions() const
{
    return m_options.sessions.tieToConnection && TransportKind::Binary == m_options.transport && !m_options.hiveServer1;
}

void ServiceState::EndConnection(const std::vector<std::string>& openedSessions)
{
    std::size_t closed = 0;
    for (const std::string& id : openedSessions)
    {
        // Only sessions still open count: of three opened, with one closed by the client, this
        // adds 2.
        closed += CloseSession(id) ? 1 : 0;
    }
    // Counted once its sessions are closed: a test that sees the count sees
    // them gone. The server's own stop, which ends every connection, loses
    // no client a session.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sessionsClosedWithConnection += m_stopping ? 0 : closed;
    ++m_connectionsEnded;
}

std::size_t ServiceState::SessionsClosedWithConnection() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sessionsClosedWithConnection;
}

std::size_t ServiceState::ConnectionsEnded() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connectionsEnded;
}

void ServiceState::TouchSession(const std::string& id)
{
    if (const std::shared_ptr<Session> session = FindSessionById(id))
    {
        session->lastTouchedMs.store(SteadyMilliseconds());
    }
}

void ServiceState::CloseIdle()
{
    const std::int64_t now = SteadyMilliseconds();
    // Operations go first, as an open one keeps its session busy. Closing one also touches its
    // session with a time no earlier than now, so that session starts a fresh idle period and is
    // not closed in the same pass.
    CloseIdleOperations(now);
    CloseIdleSessions(now);
}

void ServiceState::CloseIdleOperations(std::int64_t now)
{
    // The sign picks the mode: 0 turns the check off, 5000 closes only operations in a terminal
    // state after 5 seconds untouched, and -5000 closes those in any state after the same time.
    const std::int64_t timeout = m_options.sessions.idleOperationTimeoutMs;
    if (0 == timeout)
    {
        return;
    }
    for (const auto& op : ValuesOf(m_operations, m_mutex))
    {
        bool idle = false;
        {
            std::lock_guard<std::mutex> lock(op->mutex);
            const bool inAnyState = timeout < 0;
            idle = (inAnyState || IsTerminal(op->CurrentState())) && now - op->lastTouchedMs >= std::abs(timeout);
        }
        // The operation's mutex is released by now, which CancelRunning needs because it locks the
        // same one. For a statement that is no longer running the cancel does nothing.
        if (idle)
        {
            CancelRunning(*op);
            CloseOperation(op->id);
        }
    }
}

void ServiceState::CloseIdleSessions(std::int64_t now)
{
    const std::int64_t timeout = m_options.sessions.idleSessionTimeoutMs;
    // Here a negative value turns the check off just as zero does, unlike for operations.
    if (timeout <= 0)
    {
        return;
    }
    std::vector<std::string> idle;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A session with an open operation is not idle, as with Hive's
        // hive.server2.idle.session.check.operation (true by default).
        std::set<std::string> busy;
        for (const auto& op : m_operations)
        {
            busy.insert(op.second->sessionId);
        }
        for (const auto& session : m_sessions)
        {
            if (busy.count(session.first) == 0 && now - session.second->lastTouchedMs.load() >= timeout)
            {
                idle.push_back(session.first);
            }
        }
    }
    // Closed only after the lock above is released, since CloseSession takes m_mutex itself.
    for (const std::string& id : idle)
    {
        CloseSession(id);
    }
}

std::shared_ptr<Operation> ServiceState::AddOperation(const Session& session, hive::TOperationType::type type,
                                                      std::string statement, bool async)
{
    auto operation = std::make_shared<Operation>();
    operation->id = RandomBytes(16);
    operation->secret = RandomBytes(16);
    operation->sessionId = session.id;
    operation->type = type;
    operation->statement = std::move(statement);
    operation->lastTouchedMs = SteadyMilliseconds();
    // The operation and its record are added under one lock, so recordIndex is the place its
    // record really gets. Nothing here removes records, so the index still holds after the
    // operation is closed.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_operations[operation->id] = operation;
    operation->recordIndex = m_operationRecords.size();
    m_operationRecords.push_back({Hex(operation->id), Hex(session.id), operation->statement, async,
                                  hive::TOperationState::RUNNING_STATE, NowMilliseconds(), 0});
    return operation;
}

// Takes only m_mutex and reads op.running as it finds it, though the other methods here read that
// under op.mutex.
void ServiceState::RecordOperationState(const Operation& op)
{
    // The state it ends in, whatever RUNNING polls the knob still answers.
    const hive::TOperationState::type state = op.running ? hive::TOperationState::RUNNING_STATE : op.state;
    std::lock_guard<std::mutex> lock(m_mutex);
    OperationRecord& record = m_operationRecords.at(op.recordIndex);
    record.state = state;
    // An endedMs of 0 means not ended yet. Once set it stays, so a later change of state updates
    // the state but keeps the first end time.
    if (!op.running && record.endedMs == 0)
    {
        record.endedMs = NowMilliseconds();
    }
}

std::vector<OperationRecord> ServiceState::Operations() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_operationRecords;
}

void ServiceState::RunInBackground(std::function<void()> work)
{
    m_workers.Start(std::move(work));
}

// Only asks the statement to stop. True means that it was running and the flag is set, not that it
// has ended; WaitUntilStopped waits for that.
bool ServiceState::CancelRunning(Operation& op)
{
    {
        std::lock_guard<std::mutex> lock(op.mutex);
        if (!op.running)
        {
            return false;
        }
        op.cancelRequested.store(true);
    }
    // SQLite's progress handler sees the flag within a thousand of its
    // instructions; the session's other statements answer to flags of their
    // own.
    return true;
}

bool ServiceState::WaitUntilStopped(Operation& op, int milliseconds)
{
    std::unique_lock<std::mutex> lock(op.mutex);
    // Returns true at once if the statement has already stopped, and false if it still runs when
    // the time is up. The condition is checked under the lock, so a wake-up without cause does not
    // end the wait.
    return op.stopped.wait_for(lock, std::chrono::milliseconds(milliseconds), [&op] { return !op.running; });
}

void ServiceState::CancelEveryRunning()
{
    for (const auto& op : ValuesOf(m_operations, m_mutex))
    {
        CancelRunning(*op);
    }
}

std::shared_ptr<Operation> ServiceState::FindOperation(const hive::TOperationHandle& handle) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_operations.find(handle.operationId.guid);
    if (found == m_operations.end() || found->second->secret != handle.operationId.secret)
    {
        return nullptr;
    }
    return found->second;
}

// Drops the operation without cancelling its statement, so a caller that wants it stopped calls
// CancelRunning as well, as CloseIdleOperations does.
bool ServiceState::CloseOperation(const std::string& id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_operations.find(id);
    if (m_operations.end() == found)
    {
        return false;
    }
    // The session's idle time counts from its last operation's end, as
    // Hive's last idle time does.
    const auto session = m_sessions.find(found->second->sessionId);
    if (m_sessions.end() != session)
    {
        session->second->lastTouchedMs.store(SteadyMilliseconds());
    }
    m_operations.erase(found);
    // The id is read after the erase, so it must not refer to a string that died with the entry.
    // CloseIdleOperations passes the operation's own id, but holds a shared pointer to it
    // meanwhile.
    m_closedOperations.insert(id);
    return true;
}

bool ServiceState::WasClosed(const hive::TOperationHandle& handle) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only ids are kept of closed operations, so the handle's secret plays no part here.
    return m_closedOperations.count(handle.operationId.guid) > 0;
}

std::size_t ServiceState::Record(CallRecord record)
{
    record.receivedMs = NowMilliseconds();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.push_back(std::move(record));
    // The index is what SetCallSession and SetCallInfoType take to complete the record later. It
    // stays valid because calls are only ever appended here.
    return m_calls.size() - 1;
}

void ServiceState::SetCallSession(std::size_t index, const std::string& session)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.at(index).session = session;
}

void ServiceState::SetCallInfoType(std::size_t index, std::int32_t infoType)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.at(index).infoType = infoType;
}

std::vector<CallRecord> ServiceState::Calls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

std::vector<OpenSessionRecord> ServiceState::OpenSessions() const
{
    std::vector<OpenSessionRecord> records;
    for (const auto& session : ValuesOf(m_sessions, m_mutex))
    {
        records.push_back({Hex(session->id), session->protocol, session->db->CurrentSchema()});
    }
    return records;
}

std::vector<OpenOperationRecord> ServiceState::OpenOperations() const
{
    std::vector<OpenOperationRecord> records;
    for (const auto& op : ValuesOf(m_operations, m_mutex))
    {
        // CurrentState is read under the operation's mutex, as in CloseIdleOperations. An
        // operation closed since the copy was made is still listed.
        std::lock_guard<std::mutex> lock(op->mutex);
        records.push_back({Hex(op->id), Hex(op->sessionId), op->type, op->CurrentState(), op->statement});
    }
    return records;
}

void ServiceState::AddFault(const FaultRule& rule)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults.push_back(rule);
}

void ServiceState::ClearFaults()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The call counts stay. After three FetchResults calls, a rule added for occurrence 1 no
    // longer matches, and the next call is number 4.
    m_faults.clear();
}

std::optional<FaultRule> ServiceState::NextFault(const std::string& call)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counts from 1, and counts every call asked about, whether or not a rule matches.
    const int occurrence = ++m_callCounts[call];
    for (const FaultRule& rule : m_faults)
    {
        // An occurrence of 0 matches every call, and the first matching rule wins. With rules for
        // occurrence 2 and then 0 of the same call, call 1 gets the second rule, call 2 the first
        // and call 3 the second again. A rule is not used up by matching.
        if (rule.call == call && (rule.occurrence == 0 || rule.occurrence == occurrence))
        {
            return rule;
        }
    }
    return std::nullopt;
}

int ServiceState::ArrivedCount(const std::string& call) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Uses find because indexing would add an entry, which a const method cannot do. A call never
    // counted gives 0.
    const auto found = m_callCounts.find(call);
    return m_callCounts.end() == found ? 0 : found->second;
}

void ServiceState::Pause(int milliseconds)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The wait gives up m_mutex, so other calls go on during the pause. BeginStop ends it early,
    // and once the server is stopping it returns at once.
    m_stopped.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_stopping; });
}

void ServiceState::BeginStop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex so that a Pause between checking the flag and going to sleep cannot
        // miss the notification.
        m_stopping = true;
    }
    m_stopped.notify_all();
    // Runs outside the block above because it locks m_mutex itself. It does not wait for the
    // statements to stop; the join in the destructor does.
    CancelEveryRunning();
}

} // namespace FerrowTestServer
