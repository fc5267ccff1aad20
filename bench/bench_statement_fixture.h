// One statement on a connected connection of the test driver, made once per
// benchmark program through the ODBC layer's own driver, environment and
// connection objects, for the benchmarks of statement-level paths. The
// environment comes from the export, which opens the library's gate, so that
// the exports also accept the statement's handle.
#pragma once

#include "DSI/IConnection.h"
#include "ODBC/Connection.h"
#include "ODBC/ConnectionState.h"
#include "ODBC/Driver.h"
#include "ODBC/Environment.h"
#include "ODBC/Statement.h"

#include <sql.h>
#include <sqlext.h>

namespace FerrowBench
{

struct StatementFixture
{
    StatementFixture()
    {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_environmentHandle);
        SQLSetEnvAttr(m_environmentHandle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        Tavro::ODBC::Driver* driver = Tavro::ODBC::Driver::GetDriver();
        Tavro::ODBC::Environment* environment = driver->GetEnvironment(m_environmentHandle);
        void* connectionHandle = nullptr;
        environment->SQLAllocHandle(SQL_HANDLE_DBC, m_environmentHandle, &connectionHandle);
        Tavro::ODBC::Connection* connection = driver->GetConnectionHandleMap().MapConnectionHandle(connectionHandle);
        connection->GetDSIConnection()->Connect(Tavro::DSI::DSIConnSettingRequestMap());
        connection->GetStateManager().NotifyConnected();
        void* statementHandle = nullptr;
        connection->GetCurrentState()->SQLAllocHandle(*connection, SQL_HANDLE_STMT, nullptr, &statementHandle);
        m_statement = driver->GetStatementHandleMap().MapStatementHandle(statementHandle);
        m_attributes = m_statement->GetAttributes();
    }

    void* m_environmentHandle = nullptr;
    Tavro::ODBC::Statement* m_statement = nullptr;
    Tavro::ODBC::StatementAttributes* m_attributes = nullptr;
};

inline StatementFixture& Fixture()
{
    static StatementFixture fixture;
    return fixture;
}

} // namespace FerrowBench
