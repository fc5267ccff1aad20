// Statements allocated and freed on one connection while another thread sets
// connection attributes that reach every statement: the statement list, the
// attribute stores and their listeners stay consistent.
#include "ODBC/ConnectionAttributes.h"
#include "ODBC/ConnectionState.h"
#include "ODBC/StatementAttributes.h"

#include "connection_testbed.h"
#include "odbc_fixture.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <atomic>
#include <thread>

using namespace Tavro::ODBC;
using FerrowTest::AsValue;
using FerrowTest::ConnectionTestBed;

namespace {

TEST(ConnectionThreadsTest, StatementsComeAndGoWhileAttributesAreSet)
{
    ConnectionTestBed bed;
    Connection& connection = bed.AllocConnection();
    ConnectionTestBed::Connect(connection);
    constexpr int ROUNDS = 200;
    std::atomic<bool> allocating{true};

    std::thread allocator([&] {
        for (int i = 0; i < ROUNDS; ++i)
        {
            Statement& statement = ConnectionTestBed::AllocStatement(connection);
            // Whatever the other thread set last, the new statement took a
            // value the connection accepted.
            uint64_t maxRows = 0;
            statement.GetAttributes()->GetAttribute(SQL_ATTR_MAX_ROWS, &maxRows, 0, nullptr);
            EXPECT_LT(maxRows, static_cast<uint64_t>(ROUNDS));
            ConnectionTestBed::FreeStatement(connection, statement);
        }
        allocating = false;
    });
    uint64_t value = 0;
    while (allocating)
    {
        ConnectionTestBed::SetConnectAttr(connection, SQL_ATTR_MAX_ROWS, AsValue(value % ROUNDS));
        ConnectionTestBed::SetConnectAttr(connection, SQL_ATTR_LOGIN_TIMEOUT, AsValue(value % 60));
        ++value;
    }
    allocator.join();

    EXPECT_FALSE(connection.HasStatements());
    EXPECT_EQ("C4", ConnectionTestBed::StateOf(connection));
    // A statement made now sees the last value.
    ConnectionTestBed::SetConnectAttr(connection, SQL_ATTR_MAX_ROWS, AsValue(42));
    Statement& statement = ConnectionTestBed::AllocStatement(connection);
    EXPECT_EQ(42u, statement.GetAttributes()->GetAttribute(SQL_ATTR_MAX_ROWS)->GetUIntNativeValue());
}

} // namespace
