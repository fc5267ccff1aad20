// The product library through unixODBC, connected to an in-process test
// server over the plain binary transport, with a statement ready.
#pragma once

#include "unixodbc_testing.h"

#include <TestServer/HS2Server.h>

#include <string>
#include <vector>

namespace FerrowTest {

class ProductServerTest : public UnixODBCTest
{
protected:
    std::vector<DriverUnderTest> Drivers() const override
    {
        return {{"Ferrow Product", FERROW_PRODUCT_DRIVER_LIBRARY, "tavro.ferrowodbc.ini", "TAVROFERROWINI"}};
    }

    void SetUp() override
    {
        UnixODBCTest::SetUp();
        const int port = m_server.Start();
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection));
        const std::string text =
            "DRIVER={Ferrow Product};Host=127.0.0.1;Port=" + std::to_string(port) + ";AuthMech=0;ThriftTransport=0";
        const SQLRETURN connected =
            SQLDriverConnect(m_connection, nullptr, Text(text), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        ASSERT_TRUE(SQL_SUCCEEDED(connected)) << DiagnosticOf(SQL_HANDLE_DBC, m_connection).m_message;
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &m_statement));
    }

    // Runs a statement that must succeed and closes its cursor.
    void Run(const std::string& in_text)
    {
        const SQLRETURN result = SQLExecDirect(m_statement, Text(in_text), SQL_NTS);
        ASSERT_TRUE(SQL_SUCCEEDED(result)) << in_text << ": " << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
        SQLFreeStmt(m_statement, SQL_CLOSE);
    }

    FerrowTestServer::HS2Server m_server;
};

} // namespace FerrowTest
