// Statements allocated and freed on one connection while another thread sets
// connection attributes that reach every statement: the statement list, the
// attribute stores and their listeners stay consistent. Cursor names set while
// the connection reaches every statement: neither waits for the other forever.
#include "ODBC/ConnectionAttributes.h"
#include "ODBC/ConnectionState.h"
#include "ODBC/StatementAttributes.h"

#include "connection_testbed.h"
#include "odbc_fixture.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <atomic>
#include <string>
#include <thread>

using namespace Tavro::ODBC;
using FerrowTest::AsValue;
using FerrowTest::ConnectionTestBed;
using FerrowTest::ToWide;
using FerrowTest::W;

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

// Naming a cursor holds the statement's lock while the names are checked;
// the connection's mode change holds its statement list while it sets every
// statement. Taking the list's lock for the check would deadlock the two.
TEST(ConnectionThreadsTest, CursorNamesAreSetWhileTheModeReachesEveryStatement)
{
    ConnectionTestBed bed;
    Connection& connection = bed.AllocConnection();
    ConnectionTestBed::Connect(connection);
    Statement& named = ConnectionTestBed::AllocStatement(connection);
    Statement& other = ConnectionTestBed::AllocStatement(connection);
    constexpr int ROUNDS = 300;
    std::atomic<bool> naming{true};

    std::thread namer([&] {
        for (int i = 0; i < ROUNDS; ++i)
        {
            std::vector<unsigned char> name = ToWide("cursor" + std::to_string(i % 7));
            EXPECT_EQ(SQL_SUCCESS, named.SQLSetCursorNameW(name.data(), SQL_NTS));
        }
        naming = false;
    });
    bool on = false;
    while (naming)
    {
        on = !on;
        ConnectionTestBed::SetConnectAttr(connection, SQL_ATTR_ASYNC_ENABLE,
                                          AsValue(on ? SQL_ASYNC_ENABLE_ON : SQL_ASYNC_ENABLE_OFF));
    }
    namer.join();

    EXPECT_EQ(W("cursor" + std::to_string((ROUNDS - 1) % 7)), named.GetCursorName());
    EXPECT_EQ(on, other.IsAsyncEnabled());
    // The names of a freed statement are free again.
    std::vector<unsigned char> taken = ToWide("cursor" + std::to_string((ROUNDS - 1) % 7));
    EXPECT_EQ(SQL_ERROR, other.SQLSetCursorNameW(taken.data(), SQL_NTS));
    ConnectionTestBed::FreeStatement(connection, named);
    EXPECT_EQ(SQL_SUCCESS, other.SQLSetCursorNameW(taken.data(), SQL_NTS));
}

} // namespace
