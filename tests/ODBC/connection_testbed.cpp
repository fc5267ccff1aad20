/*
 * Builds a live driver environment for tests by going through the driver's own entry points. The
 * constructor resets the test driver's script, creates an environment and declares its ODBC
 * version; allocations then yield raw handles, which the driver's handle maps turn into the
 * objects tests work on. Statement and attribute calls go to the connection's current state, so
 * their effect depends on whether Connect ran first. The script and the driver properties are
 * process-wide, so beds or property scopes that overlap see each other's settings.
 */
#include "connection_testbed.h"

#include "DSI/DSIDriverSingleton.h"
#include "DSI/IConnection.h"
#include "DSI/IDriver.h"
#include "ODBC/ConnectionAttributes.h"
#include "ODBC/ConnectionState.h"
#include "ODBC/Driver.h"
#include "Support/AutoPtr.h"
#include "TestDSIDriver.h"

#include "odbc_fixture.h"

#include <sqlext.h>

#include <typeinfo>

using namespace Tavro::ODBC;
using namespace Tavro::Support;

namespace FerrowTest {

namespace {

// A failed pointer cast gives null, so a null state matches no type. An object of a derived class
// would match its base as well.
template <class T>
bool Is(ConnectionState* in_state)
{
    return nullptr != dynamic_cast<T*>(in_state);
}

} // namespace

void ConnectionTestBed::ResetScript()
{
    // Comes first, so that the two settings below stand over whatever it assigns.
    TestDriverScript::Reset();
    TestDriverScript::s_driverLog = &ODBCTestEnvironment::Log();
    // Not the machine's Kerberos cache: tests that want credentials ask.
    TestDriverScript::s_localCredentials = TestDriverScript::NO_CREDENTIALS;
}

ConnectionTestBed::ConnectionTestBed(uint32_t in_odbcVersion) : m_environmentHandle(nullptr), m_environment(nullptr)
{
    // Runs before the driver is asked for, so nothing an earlier test scripted is in force while
    // the environment is made.
    ResetScript();
    Driver* driver = Driver::GetDriver();
    EXPECT_EQ(SQL_SUCCESS, driver->CreateEnvironment(&m_environmentHandle));
    // Borrowed from the driver, which frees the object by its handle in the destructor.
    m_environment = driver->GetEnvironment(m_environmentHandle);
    // Integer attributes travel in the pointer argument itself, hence AsValue. ODBC wants the
    // version declared before a connection is allocated.
    EXPECT_EQ(SQL_SUCCESS, m_environment->SQLSetEnvAttr(SQL_ATTR_ODBC_VERSION, AsValue(in_odbcVersion), 0));
}

ConnectionTestBed::~ConnectionTestBed()
{
    // Whatever FreeEnvironment leaves in here is released when this body ends, after ResetScript
    // has run.
    AutoPtr<Driver> lastOne;
    Driver::GetDriver()->FreeEnvironment(m_environmentHandle, lastOne);
    ResetScript();
}

Connection& ConnectionTestBed::AllocConnection()
{
    void* handle = nullptr;
    const int16_t result = m_environment->SQLAllocHandle(SQL_HANDLE_DBC, m_environmentHandle, &handle);
    EXPECT_EQ(SQL_SUCCESS, result);
    Connection* connection = Driver::GetDriver()->GetConnectionHandleMap().MapConnectionHandle(handle);
    // Throws because gtest's fatal assertions need a function returning void, and EXPECT_EQ alone
    // would carry on to dereference null.
    if (nullptr == connection)
    {
        throw std::runtime_error("no connection was allocated");
    }
    return *connection;
}

int16_t ConnectionTestBed::FreeConnection(Connection& in_connection)
{
    return m_environment->SQLFreeHandle(SQL_HANDLE_DBC, in_connection.GetHandle());
}

void ConnectionTestBed::Connect(Connection& in_connection, bool in_withTransactions)
{
    // The data store is connected first, then given its transaction capability, and only then does
    // the state manager hear of it.
    in_connection.GetDSIConnection()->Connect(Tavro::DSI::DSIConnSettingRequestMap());
    if (in_withTransactions)
    {
        SetConnectionProperty(in_connection, Tavro::DSI::DSI_CONN_TXN_CAPABLE,
                              AttributeData::MakeNewUInt16AttributeData(SQL_TC_ALL));
    }
    in_connection.GetStateManager().NotifyConnected();
}

Statement& ConnectionTestBed::AllocStatement(Connection& in_connection)
{
    void* handle = nullptr;
    // The handle argument is null because the state gets its connection as the first argument.
    EXPECT_EQ(SQL_SUCCESS,
              in_connection.GetCurrentState()->SQLAllocHandle(in_connection, SQL_HANDLE_STMT, nullptr, &handle));
    Statement* statement = Driver::GetDriver()->GetStatementHandleMap().MapStatementHandle(handle);
    if (nullptr == statement)
    {
        throw std::runtime_error("no statement was allocated");
    }
    return *statement;
}

void ConnectionTestBed::FreeStatement(Connection& in_connection, Statement& in_statement)
{
    in_connection.GetCurrentState()->SQLFreeHandle(in_connection, SQL_HANDLE_STMT, in_statement.GetHandle());
}

void ConnectionTestBed::SetConnectionProperty(Connection& in_connection, Tavro::DSI::DSIConnPropertyKey in_key,
                                              AutoPtr<AttributeData> in_value)
{
    in_connection.GetDSIConnection()->SetProperty(in_key, std::move(in_value));
}

void ConnectionTestBed::SetConnectAttr(Connection& in_connection, int32_t in_attribute, void* in_value,
                                       int32_t in_length)
{
    in_connection.GetCurrentState()->SQLSetConnectAttr(in_connection, in_attribute, in_value, in_length);
}

uint64_t ConnectionTestBed::GetConnectAttr(Connection& in_connection, int32_t in_attribute)
{
    // Zeroed because an attribute narrower than eight bytes fills only part of it; on a
    // little-endian machine the number still reads correctly.
    uint64_t value = 0;
    in_connection.GetCurrentState()->SQLGetConnectAttr(in_connection, in_attribute, &value, sizeof(value), nullptr);
    return value;
}

std::string ConnectionTestBed::StateOf(Connection& in_connection)
{
    ConnectionState* state = in_connection.GetCurrentState();
    if (Is<ConnectionState2>(state))
    {
        return "C2";
    }
    if (Is<ConnectionState3>(state))
    {
        return "C3";
    }
    if (Is<ConnectionState4>(state))
    {
        return "C4";
    }
    if (Is<ConnectionState5>(state))
    {
        return "C5";
    }
    // "?" stands for a null state or one outside C2 to C6.
    return Is<ConnectionState6>(state) ? "C6" : "?";
}

ScopedDriverProperty::ScopedDriverProperty(Tavro::DSI::DSIDriverPropertyKey in_key, AutoPtr<AttributeData> in_value)
    : m_key(in_key)
{
    Tavro::DSI::IDriver* driver = Tavro::DSI::DSIDriverSingleton::GetDSIDriver();
    // Cloned before the new value goes in, so the old one survives its replacement.
    m_previous = driver->GetProperty(in_key)->Clone();
    // The cast is unchecked: the singleton has to be a TestDSIDriver.
    static_cast<TestDSIDriver*>(driver)->SetProperty(in_key, std::move(in_value));
}

// Scopes nested on one key unwind in reverse order, so the outermost puts back the first value.
ScopedDriverProperty::~ScopedDriverProperty()
{
    static_cast<TestDSIDriver*>(Tavro::DSI::DSIDriverSingleton::GetDSIDriver())
        ->SetProperty(m_key, std::move(m_previous));
}

} // namespace FerrowTest
