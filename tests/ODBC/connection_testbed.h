// A driver, an environment and connections made the way an application's
// calls make them (the driver singleton, the environment's connection
// allocation, the connection state's statement allocation), for the tests
// of connections, their attributes, transactions and states. The test
// driver's script is reset when the bed is made and when it goes.
#pragma once

#include "DSI/DSIConnPropertyKey.h"
#include "DSI/DSIDriverPropertyKey.h"
#include "ODBC/Connection.h"
#include "ODBC/Environment.h"
#include "ODBC/Statement.h"
#include "Support/AttributeData.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace FerrowTest {

/// What a refused call raised: its state and key ("" and DIAG_GENERAL_ERROR
/// when it raised nothing).
struct Raised
{
    Tavro::Support::DiagState m_state = Tavro::Support::DIAG_GENERAL_ERROR;
    std::string m_key;
    bool m_raised = false;
};

template <class Call>
Raised Raises(Call in_call)
{
    Raised raised;
    try
    {
        in_call();
    }
    catch (const Tavro::Support::ErrorException& e)
    {
        raised.m_state = e.GetStateKey();
        raised.m_key = e.GetMessageKeyOrText().GetAsUTF8();
        raised.m_raised = true;
    }
    return raised;
}

inline void* AsValue(uint64_t in_value)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(in_value));
}

class ConnectionTestBed
{
public:
    /// The environment declares the ODBC version (2, 3 or 380).
    explicit ConnectionTestBed(uint32_t in_odbcVersion = 3);
    ~ConnectionTestBed();

    ConnectionTestBed(const ConnectionTestBed&) = delete;
    ConnectionTestBed& operator=(const ConnectionTestBed&) = delete;

    Tavro::ODBC::Environment& GetEnvironment() { return *m_environment; }
    void* GetEnvironmentHandle() const { return m_environmentHandle; }

    /// A new connection of the environment; the bed frees what is left.
    Tavro::ODBC::Connection& AllocConnection();
    void* HandleOf(Tavro::ODBC::Connection& in_connection) const { return in_connection.GetHandle(); }
    /// Through the environment, as SQLFreeHandle does.
    int16_t FreeConnection(Tavro::ODBC::Connection& in_connection);

    /// Connects the data store and tells the state manager, as a connect
    /// call does; with transactions when asked (SQL_TXN_CAPABLE).
    static void Connect(Tavro::ODBC::Connection& in_connection, bool in_withTransactions = false);

    /// Through the connection's current state.
    static Tavro::ODBC::Statement& AllocStatement(Tavro::ODBC::Connection& in_connection);
    static void FreeStatement(Tavro::ODBC::Connection& in_connection, Tavro::ODBC::Statement& in_statement);

    static void SetConnectionProperty(Tavro::ODBC::Connection& in_connection, Tavro::DSI::DSIConnPropertyKey in_key,
                                      Tavro::Support::AutoPtr<Tavro::Support::AttributeData> in_value);

    /// SQLSetConnectAttr / SQLGetConnectAttr through the current state.
    static void SetConnectAttr(Tavro::ODBC::Connection& in_connection, int32_t in_attribute, void* in_value,
                               int32_t in_length = 0);
    static uint64_t GetConnectAttr(Tavro::ODBC::Connection& in_connection, int32_t in_attribute);

    /// The state's name, "C2" to "C6".
    static std::string StateOf(Tavro::ODBC::Connection& in_connection);

    /// Restores the script's defaults the fixture relies on.
    static void ResetScript();

private:
    void* m_environmentHandle;
    Tavro::ODBC::Environment* m_environment;
};

} // namespace FerrowTest

namespace FerrowTest {

/// A driver property of the test driver set for one test and put back.
class ScopedDriverProperty
{
public:
    ScopedDriverProperty(Tavro::DSI::DSIDriverPropertyKey in_key,
                         Tavro::Support::AutoPtr<Tavro::Support::AttributeData> in_value);
    ~ScopedDriverProperty();

    ScopedDriverProperty(const ScopedDriverProperty&) = delete;
    ScopedDriverProperty& operator=(const ScopedDriverProperty&) = delete;

private:
    Tavro::DSI::DSIDriverPropertyKey m_key;
    Tavro::Support::AutoPtr<Tavro::Support::AttributeData> m_previous;
};

} // namespace FerrowTest
