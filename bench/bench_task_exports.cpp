// A task-routed export as the application calls it: SQLNumResultCols on a
// statement whose cursor is open over a one-column result of the test
// driver. The export's figure holds the whole road (library gate,
// floating-point guard, dispatch, the statement's entry frame and state);
// the reference is the statement's own method, so the difference is the
// route's share. Target: the route under 0.5 us on one thread.
#include "DSI/IConnection.h"
#include "DSI/IStatement.h"
#include "ODBC/CatalogQueryManager.h"
#include "ODBC/Connection.h"
#include "ODBC/ImplRowDescriptor.h"
#include "ODBC/ObjectHandles.h"
#include "ODBC/Statement.h"
#include "ODBC/StatementState5.h"
#include "Support/AutoPtr.h"
#include "TestResult.h"

#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>

#include "bench_reference.h"

using namespace Tavro::ODBC;

namespace {

struct OpenCursorFixture
{
    OpenCursorFixture()
    {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_environment);
        SQLSetEnvAttr(m_environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection);
        Connection* connection = ObjectHandles<Connection>::Map(m_connection);
        connection->GetDSIConnection()->Connect(Tavro::DSI::DSIConnSettingRequestMap());
        connection->GetStateManager().NotifyConnected();
        SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &m_statementHandle);
        m_statement = ObjectHandles<Statement>::Map(m_statementHandle);
        FerrowTest::TestResultScript script;
        script.m_columns.push_back(FerrowTest::TestColumnScript{SQL_INTEGER});
        Tavro::Support::AutoPtr<Tavro::DSI::IResult> result(
            new FerrowTest::TestResult(*connection->GetDSIConnection(), script));
        m_statement->ReplaceQueryManager(new CatalogQueryManager(std::move(result), m_statement));
        m_statement->TransitionState(new StatementState5(m_statement));
        // As an execution describes its result.
        m_statement->GetIRD()->PopulateRecords(m_statement->GetQueryManager()->GetCurrentResult()->GetSelectColumns());
    }

    SQLHANDLE m_environment = nullptr;
    SQLHANDLE m_connection = nullptr;
    SQLHANDLE m_statementHandle = nullptr;
    Statement* m_statement = nullptr;
};

OpenCursorFixture& Fixture()
{
    static OpenCursorFixture fixture;
    return fixture;
}

void ThroughTheExport(benchmark::State& state)
{
    SQLHANDLE handle = Fixture().m_statementHandle;
    SQLSMALLINT count = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(SQLNumResultCols(handle, &count));
    }
    if (1 != count)
    {
        state.SkipWithError("the statement has no open cursor of one column");
    }
}

void TheStatementsMethod(benchmark::State& state)
{
    Statement* statement = Fixture().m_statement;
    int16_t count = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(statement->SQLNumResultCols(&count));
    }
}

const bool s_registered = [] {
    FerrowBench::RegisterWithReference("SQLNumResultCols/task route", ThroughTheExport, "the statement's method",
                                       TheStatementsMethod);
    return true;
}();

} // namespace
