// The connection's side of an execution: the entry frame (locks, cancelable
// section, diagnostics, result), the choice of the current state,
// BeginTransaction under auto-commit and the hand-over to the statement,
// whose own execution is left out. Target: under 1 us per call; reported for
// 8 threads on one connection (serialised by its lock) against 8 threads on
// 8 connections. The reference is the least a serialised call costs: a
// virtual call under a plain mutex.
#include "DSI/IConnection.h"
#include "ODBC/Connection.h"
#include "ODBC/ConnectionState.h"
#include "ODBC/Driver.h"
#include "ODBC/Environment.h"
#include "ODBC/Statement.h"
#include "Support/SingletonWrapperT.h"

#include <benchmark/benchmark.h>
#include <sqlext.h>

#include "bench_reference.h"

#include <array>
#include <mutex>

using namespace Tavro::ODBC;

namespace {

constexpr int CONNECTIONS = 8;

// The state of a connection with statements, whose hand-over stops at the
// statement's door.
class HandOverState : public ConnectionState5
{
public:
    int16_t SQLExecute(Connection& io_connection, Statement& io_statement) override
    {
        return io_connection.BeginTransaction(&io_statement) ? SQL_SUCCESS : SQL_ERROR;
    }
};

struct ConnectionFixture
{
    ConnectionFixture()
    {
        Driver* driver = Driver::GetDriver();
        driver->CreateEnvironment(&m_environmentHandle);
        Environment* environment = driver->GetEnvironment(m_environmentHandle);
        environment->SQLSetEnvAttr(SQL_ATTR_ODBC_VERSION, reinterpret_cast<void*>(SQL_OV_ODBC3), 0);
        for (int i = 0; i < CONNECTIONS; ++i)
        {
            void* connectionHandle = nullptr;
            environment->SQLAllocHandle(SQL_HANDLE_DBC, m_environmentHandle, &connectionHandle);
            Connection* connection = driver->GetConnectionHandleMap().MapConnectionHandle(connectionHandle);
            connection->GetDSIConnection()->Connect(Tavro::DSI::DSIConnSettingRequestMap());
            connection->GetStateManager().NotifyConnected();
            void* statementHandle = nullptr;
            connection->SQLAllocHandle(SQL_HANDLE_STMT, nullptr, &statementHandle);
            m_connections[i] = connection;
            m_statements[i] = driver->GetStatementHandleMap().MapStatementHandle(statementHandle);
        }
        Tavro::Support::SingletonWrapperT<ConnectionState5>::SetInstance(new HandOverState());
    }

    void* m_environmentHandle = nullptr;
    std::array<Connection*, CONNECTIONS> m_connections{};
    std::array<Statement*, CONNECTIONS> m_statements{};
};

ConnectionFixture& Fixture()
{
    static ConnectionFixture fixture;
    return fixture;
}

// Every thread on the first connection, or each on its own.
void Execute(benchmark::State& state, bool in_ownConnection)
{
    ConnectionFixture& fixture = Fixture();
    const int index = in_ownConnection ? (state.thread_index() % CONNECTIONS) : 0;
    Connection& connection = *fixture.m_connections[index];
    Statement* statement = fixture.m_statements[index];
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(connection.SQLExecute(statement));
    }
}

class PlainState
{
public:
    virtual ~PlainState() = default;
    virtual int16_t Execute() { return SQL_SUCCESS; }
};

struct PlainConnection
{
    std::mutex m_lock;
    PlainState m_state;
};

void ExecuteUnderMutex(benchmark::State& state, bool in_ownConnection)
{
    static std::array<PlainConnection, CONNECTIONS> s_connections;
    PlainConnection& connection = s_connections[in_ownConnection ? (state.thread_index() % CONNECTIONS) : 0];
    PlainState* plainState = &connection.m_state;
    for (auto _ : state)
    {
        std::lock_guard<std::mutex> lock(connection.m_lock);
        benchmark::DoNotOptimize(plainState->Execute());
    }
}

const bool s_registered = [] {
    for (const bool ownConnection : {false, true})
    {
        const char* name = ownConnection ? "ConnectionExecute/own connection" : "ConnectionExecute/one connection";
        const auto registered = FerrowBench::RegisterWithReference(
            name, [ownConnection](benchmark::State& state) { Execute(state, ownConnection); },
            "virtual call under a mutex",
            [ownConnection](benchmark::State& state) { ExecuteUnderMutex(state, ownConnection); });
        for (benchmark::internal::Benchmark* benchmark : {registered.first, registered.second})
        {
            benchmark->Threads(1)->Threads(CONNECTIONS)->UseRealTime();
        }
    }
    return true;
}();

} // namespace
