// The connection states: which operation each of C2 to C6 refuses (a table,
// checked after the state manager's notifications have put the connection
// in each state), the transitions, and the attribute rules of the states.
#include "ODBC/ImplParamDescriptor.h"
#include "ODBC/ImplRowDescriptor.h"
#include "ODBC/ImplicitAppDescriptor.h"
#include "ODBC/AppDescriptor.h"
#include "ODBC/ConnectionState.h"
#include "ODBC/ConnectionStateManager.h"
#include "ODBC/Driver.h"
#include "DSI/DSIConnPropertyKey.h"
#include "TestDSIDriver.h"

#include "connection_testbed.h"
#include "statement_testing.h"
#include "odbc_fixture.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <functional>
#include <string>
#include <vector>

using namespace Tavro::ODBC;
using namespace Tavro::Support;
using FerrowTest::AsValue;
using FerrowTest::ConnectionTestBed;
using FerrowTest::Raised;
using FerrowTest::Raises;
using FerrowTest::ScopedDriverProperty;

namespace {

// Drives connections through the states C2 to C6 and checks how the current ConnectionState object
// answers. InState allocates a connection from a ConnectionTestBed and moves it to the wanted
// state; a test then calls the state object or sets an attribute, and Raises turns a raised error
// into a Raised value that can be compared. The first test is driven by a table: an OperationRow
// holds a call and one Outcome per state, with StateIndex as the column number. The later tests
// cover transitions, attributes, information requests and descriptors one by one. Connecting has
// to come before allocating a statement, and a statement before opening a cursor.
enum StateIndex
{
    C2,
    C3,
    C4,
    C5,
    C6,
    // Sizes STATE_NAMES and the outcome columns and ends the loops over the states, so it has to
    // stay last. The values run from 0 without gaps: C2 is 0, C6 is 4 and STATE_COUNT is 5.
    STATE_COUNT
};

// Same order as StateIndex. The names are expected values as well as message text: the table test
// compares them with what StateOf reports.
const char* const STATE_NAMES[STATE_COUNT] = {"C2", "C3", "C4", "C5", "C6"};

// A connection brought into each state through the notifications the entry
// handlers and statements send, with one statement in C5 and C6.
class InState
{
public:
    // The connection comes from the bed and is not freed here, so the bed has to outlive this
    // object. m_statement already holds its nullptr when the body runs, which is why C2, C3 and C4
    // need not set it.
    InState(ConnectionTestBed& in_bed, StateIndex in_state) : m_connection(in_bed.AllocConnection())
    {
        switch (in_state)
        {
        case C2:
            break;
        case C3:
            // The notification alone is enough to go from C2 to C3; no connect is started.
            m_connection.GetStateManager().NotifyNeedData();
            break;
        case C4:
            ConnectionTestBed::Connect(m_connection);
            break;
        case C5:
        case C6:
            // C5 and C6 share this path. The connect has to come first, since a connection in C2
            // or C3 refuses to allocate a statement with NoEstConn. The allocation gives C5, and
            // an open cursor on that statement gives C6.
            ConnectionTestBed::Connect(m_connection);
            m_statement = &ConnectionTestBed::AllocStatement(m_connection);
            if (C6 == in_state)
            {
                FerrowTest::OpenCursor(*m_statement);
            }
            break;
        default:
            break;
        }
    }

    Connection& m_connection;
    // Null in C2, C3 and C4 until AnyStatement fills it in, after which it points to a statement
    // of a different connection.
    Statement* m_statement = nullptr;
};

// What an operation answers: a return code, or the state and key it raises.
struct Outcome
{
    // Selects which of the other two members counts: with "" the return code is compared, with a
    // message key the diagnostic state. The key "-" makes the table loop skip the cell.
    const char* m_key; // "" when it returns
    DiagState m_state;
    int16_t m_result; // when it returns
};

// For the outcomes that return, DIAG_GENERAL_ERROR only fills the member and is not compared. In
// the raising outcomes below, the result 0 is such a filler.
const Outcome RETURNS_SUCCESS{"", DIAG_GENERAL_ERROR, SQL_SUCCESS};
// A return code and not a raised error: SQLExecute answers this way in C2, C3 and C4, where the
// connection has no statement of its own.
const Outcome INVALID_HANDLE{"", DIAG_GENERAL_ERROR, SQL_INVALID_HANDLE};
const Outcome NO_CONNECTION{"NoEstConn", DIAG_CONN_NOT_OPEN, 0};
const Outcome ALREADY_CONNECTED{"ConnAlreadyEst", DIAG_CONN_NAME_IN_USE, 0};
const Outcome SEQUENCE_ERROR{"FuncSeqErr", DIAG_FUNC_SQNCE_ERR, 0};
// Expected from SQLDisconnect in C6 only. In C5, with a statement but no open cursor, the
// disconnect succeeds.
const Outcome IN_TRANSACTION{"InvalidTransState", DIAG_INVALID_TRANSACTION_STATE, 0};
const Outcome FREE_WITHOUT_STATEMENT{"FreeStmtWithoutAllocStmt", DIAG_GENERAL_ERROR, 0};
const Outcome NO_CONNECTION_STRING{"InvalidConnStr", DIAG_GENERAL_ERROR, 0};
const Outcome NO_DATA_SOURCE_NAME{"InvalidDSN", DIAG_GENERAL_ERROR, 0}; // IM002, given as its own SQLSTATE
const Outcome NOT_BUILT{"-", DIAG_GENERAL_ERROR, 0}; // not checked here

struct OperationRow
{
    const char* m_name;
    // Either returns the code to compare or lets the error pass through to Raises. Calls that give
    // no useful code of their own are wrapped to return SQL_SUCCESS or SQL_ERROR.
    std::function<int16_t(ConnectionState&, InState&)> m_call;
    // Indexed by StateIndex, so the initialisers in a row stand for C2, C3, C4, C5 and C6 from
    // left to right.
    Outcome m_outcomes[STATE_COUNT];
};

// Gives calls that take a Statement& something valid to refer to in states without a statement. In
// C5 and C6 it returns the connection's own statement; otherwise it makes one and keeps it in
// in_state, so a second call returns the same one.
Statement& AnyStatement(InState& in_state, ConnectionTestBed& in_bed)
{
    if (nullptr == in_state.m_statement)
    {
        // A statement of another, connected connection stands in where the
        // connection under test cannot have one.
        Connection& helper = in_bed.AllocConnection();
        // Only the helper is connected. The connection under test keeps its state, so the call is
        // still answered by the state the column names.
        ConnectionTestBed::Connect(helper);
        in_state.m_statement = &ConnectionTestBed::AllocStatement(helper);
    }
    return *in_state.m_statement;
}

TEST(ConnectionStatesTest, EachStateAnswersEachOperationAsTheTableSays)
{
    ConnectionTestBed bed;
    // Some of the calls capture bed by reference, so bed is declared first and outlives the table.
    const std::vector<OperationRow> rows = {
        {"SQLAllocHandle(statement)",
         [](ConnectionState& s, InState& c) {
             // Starts as null so that a call which reports success without giving a handle is
             // noticed. Success counts only if the driver's statement handle map knows the new
             // handle; otherwise the row gets SQL_ERROR.
             void* handle = nullptr;
             const int16_t result = s.SQLAllocHandle(c.m_connection, SQL_HANDLE_STMT, nullptr, &handle);
             return (nullptr != Driver::GetDriver()->GetStatementHandleMap().MapStatementHandle(handle))
                        ? result
                        : static_cast<int16_t>(SQL_ERROR);
         },
         {NO_CONNECTION, NO_CONNECTION, RETURNS_SUCCESS, RETURNS_SUCCESS, RETURNS_SUCCESS}},
        {"SQLConnectW",
         [](ConnectionState& s, InState& c) {
             // The null data source name lets C2 refuse with InvalidDSN instead of connecting. In
             // C3 to C6 the state answers first, with ConnAlreadyEst.
             return s.SQLConnectW(c.m_connection, nullptr, 0, nullptr, 0, nullptr, 0);
         },
         {NO_DATA_SOURCE_NAME, ALREADY_CONNECTED, ALREADY_CONNECTED, ALREADY_CONNECTED, ALREADY_CONNECTED}},
        {"SQLDriverConnectW",
         [](ConnectionState& s, InState& c) {
             return s.SQLDriverConnectW(c.m_connection, nullptr, nullptr, 0, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
         },
         {NO_CONNECTION_STRING, ALREADY_CONNECTED, ALREADY_CONNECTED, ALREADY_CONNECTED, ALREADY_CONNECTED}},
        {"SQLBrowseConnectW",
         [](ConnectionState& s, InState& c) {
             // In ODBC, C3 is the state in which a browse is continued, so unlike the other two
             // connect calls this one is not expected to answer ConnAlreadyEst there. That cell is
             // skipped, and the refusal starts at C4.
             return s.SQLBrowseConnectW(c.m_connection, nullptr, 0, nullptr, 0, nullptr);
         },
         {NO_CONNECTION_STRING, NOT_BUILT, ALREADY_CONNECTED, ALREADY_CONNECTED, ALREADY_CONNECTED}},
        {"SQLDisconnect",
         [](ConnectionState& s, InState& c) { return s.SQLDisconnect(c.m_connection); },
         {NO_CONNECTION, RETURNS_SUCCESS, RETURNS_SUCCESS, RETURNS_SUCCESS, IN_TRANSACTION}},
        {"SQLExecute",
         [&bed](ConnectionState& s, InState& c) { return s.SQLExecute(c.m_connection, AnyStatement(c, bed)); },
         {INVALID_HANDLE, INVALID_HANDLE, INVALID_HANDLE, NOT_BUILT, NOT_BUILT}},
        {"SQLFreeHandle(statement handle of another connection)",
         [&bed](ConnectionState& s, InState& c) {
             // The handle is valid but belongs to the helper's statement. The connection under
             // test has none in C2 to C4, so it has to refuse rather than free a statement of
             // another connection.
             s.SQLFreeHandle(c.m_connection, SQL_HANDLE_STMT, AnyStatement(c, bed).GetHandle());
             return SQL_SUCCESS;
         },
         {FREE_WITHOUT_STATEMENT, FREE_WITHOUT_STATEMENT, FREE_WITHOUT_STATEMENT, NOT_BUILT, NOT_BUILT}},
        {"SQLGetFunctions",
         [](ConnectionState& s, InState& c) {
             // Starts as SQL_FALSE, so SQL_SUCCESS is passed on only if the call really reported
             // SQLFetch as supported.
             uint16_t supported = SQL_FALSE;
             const int16_t result = s.SQLGetFunctions(c.m_connection, SQL_API_SQLFETCH, &supported);
             return (SQL_TRUE == supported) ? result : static_cast<int16_t>(SQL_ERROR);
         },
         {SEQUENCE_ERROR, SEQUENCE_ERROR, RETURNS_SUCCESS, RETURNS_SUCCESS, RETURNS_SUCCESS}},
        {"SQLNativeSqlW",
         [](ConnectionState& s, InState& c) {
             // "SELECT 1" has 8 characters, and with no output buffer the length is the only
             // answer. Expecting 8 also shows that the length is counted in characters; a byte
             // count of wide text would be larger.
             const std::vector<unsigned char> text = FerrowTest::ToWide("SELECT 1");
             int32_t length = 0;
             s.SQLNativeSqlW(c.m_connection, const_cast<unsigned char*>(text.data()), SQL_NTS, nullptr, 0, &length);
             return static_cast<int16_t>((8 == length) ? SQL_SUCCESS : SQL_ERROR);
         },
         {NO_CONNECTION, NO_CONNECTION, RETURNS_SUCCESS, RETURNS_SUCCESS, RETURNS_SUCCESS}},
        {"SQLGetConnectAttr",
         [](ConnectionState& s, InState& c) {
             uint64_t value = 0;
             // Only raising matters in this row, since SQL_SUCCESS is returned whatever value was
             // read. The login time-out can be read before a connect, in C2, but not in C3, in the
             // middle of one.
             s.SQLGetConnectAttr(c.m_connection, SQL_ATTR_LOGIN_TIMEOUT, &value, 0, nullptr);
             return SQL_SUCCESS;
         },
         {RETURNS_SUCCESS, SEQUENCE_ERROR, RETURNS_SUCCESS, RETURNS_SUCCESS, RETURNS_SUCCESS}},
        {"SQLSetConnectAttr(login time-out)",
         [](ConnectionState& s, InState& c) {
             s.SQLSetConnectAttr(c.m_connection, SQL_ATTR_LOGIN_TIMEOUT, AsValue(30), 0);
             return SQL_SUCCESS;
         },
         {RETURNS_SUCCESS, SEQUENCE_ERROR, RETURNS_SUCCESS, RETURNS_SUCCESS, RETURNS_SUCCESS}},
        {"ExecuteCatalogFunction",
         [&bed](ConnectionState& s, InState& c) {
             // Even a connected C4 answers FuncSeqErr here, because the statement passed in is not
             // one of its own.
             return s.ExecuteCatalogFunction(c.m_connection, AnyStatement(c, bed), CATALOG_FUNCTION_TABLES, {});
         },
         {SEQUENCE_ERROR, SEQUENCE_ERROR, SEQUENCE_ERROR, NOT_BUILT, NOT_BUILT}},
        {"SQLEndTran",
         [](ConnectionState& s, InState& c) { return s.SQLEndTran(c.m_connection, SQL_HANDLE_DBC, SQL_COMMIT); },
         {RETURNS_SUCCESS, RETURNS_SUCCESS, RETURNS_SUCCESS, RETURNS_SUCCESS, RETURNS_SUCCESS}},
    };
    for (const OperationRow& row : rows)
    {
        // A new connection is made for each cell because calls such as SQLDisconnect change the
        // state, and a reused connection would carry that into the next column.
        for (int index = C2; index < STATE_COUNT; ++index)
        {
            const Outcome& expected = row.m_outcomes[index];
            // Compared as std::string so that the characters decide and not the addresses of two
            // literals.
            if (std::string("-") == expected.m_key)
            {
                continue;
            }
            InState connection(bed, static_cast<StateIndex>(index));
            ConnectionState* state = connection.m_connection.GetCurrentState();
            // Stops the test if the set-up missed its state, since the expectations of the column
            // would then mean nothing.
            ASSERT_EQ(STATE_NAMES[index], ConnectionTestBed::StateOf(connection.m_connection));
            // Keeps SQL_ERROR if the call raises before the assignment. In that case the code is
            // not looked at.
            int16_t result = SQL_ERROR;
            const Raised raised = Raises([&] { result = row.m_call(*state, connection); });
            const std::string where = std::string(row.m_name) + " in " + STATE_NAMES[index];
            // Checked whether or not something was raised: an unexpected error shows up as a key
            // where "" was expected, and a missing one as "" where a key was expected.
            EXPECT_EQ(std::string(expected.m_key), raised.m_key) << where;
            if (raised.m_raised)
            {
                EXPECT_EQ(expected.m_state, raised.m_state) << where;
            }
            else
            {
                EXPECT_EQ(expected.m_result, result) << where;
            }
        }
    }
}

// Walks one connection up from C2 to C6 and back down. The connect and disconnect are only
// notified to the manager, while the steps between C4 and C6 come from real statement calls, which
// shows that statements report to the manager themselves.
TEST(ConnectionStatesTest, TransitionsFollowTheManagersInputs)
{
    ConnectionTestBed bed;
    Connection& connection = bed.AllocConnection();
    ConnectionStateManager& manager = connection.GetStateManager();
    EXPECT_EQ("C2", ConnectionTestBed::StateOf(connection));
    manager.NotifyNeedData();
    EXPECT_EQ("C3", ConnectionTestBed::StateOf(connection));
    manager.NotifyConnected();
    EXPECT_EQ("C4", ConnectionTestBed::StateOf(connection));

    Statement& statement = ConnectionTestBed::AllocStatement(connection);
    EXPECT_EQ("C5", ConnectionTestBed::StateOf(connection));
    FerrowTest::OpenCursor(statement);
    EXPECT_EQ("C6", ConnectionTestBed::StateOf(connection));
    // Closing the cursor goes back one step only. The statement still exists, so the connection
    // stops at C5 and reaches C4 when the statement is freed.
    EXPECT_EQ(SQL_SUCCESS, statement.SQLCloseCursor());
    EXPECT_EQ("C5", ConnectionTestBed::StateOf(connection));
    ConnectionTestBed::FreeStatement(connection, statement);
    EXPECT_EQ("C4", ConnectionTestBed::StateOf(connection));

    manager.NotifyDisconnected();
    EXPECT_EQ("C2", ConnectionTestBed::StateOf(connection));
    // The need-data mark set on the way to C3 must not survive a disconnect, or C2 could be taken
    // for an unfinished connect.
    EXPECT_FALSE(manager.GetNeedsData());
}

TEST(ConnectionStatesTest, PacketSizeAndIsolationAreRefusedOnceTheyCannotChange)
{
    ConnectionTestBed bed;
    const struct
    {
        // The two attributes close at different points: the packet size from C4 on, once
        // connected, and the isolation level only in C6, while a cursor is open. C5 accepts a new
        // isolation level although a statement exists.
        StateIndex m_state;
        bool m_packetRefused;
        bool m_isolationRefused;
    } cases[] = {{C2, false, false}, {C4, true, false}, {C5, true, false}, {C6, true, true}};
    for (const auto& c : cases)
    {
        InState connection(bed, c.m_state);
        const Raised packet = Raises(
            [&] { ConnectionTestBed::SetConnectAttr(connection.m_connection, SQL_ATTR_PACKET_SIZE, AsValue(8192)); });
        EXPECT_EQ(c.m_packetRefused ? "AttrCantBeSetNow" : "", packet.m_key) << STATE_NAMES[c.m_state];
        if (!c.m_packetRefused)
        {
            // Reading the value back shows that an accepted setting was stored and not just
            // tolerated.
            EXPECT_EQ(8192u, ConnectionTestBed::GetConnectAttr(connection.m_connection, SQL_ATTR_PACKET_SIZE));
        }
        const Raised isolation = Raises([&] {
            ConnectionTestBed::SetConnectAttr(connection.m_connection, SQL_ATTR_TXN_ISOLATION,
                                              AsValue(SQL_TXN_READ_COMMITTED));
        });
        EXPECT_EQ(c.m_isolationRefused ? "AttrCantBeSetNow" : "", isolation.m_key) << STATE_NAMES[c.m_state];
        if (c.m_isolationRefused)
        {
            EXPECT_EQ(DIAG_ATTR_CANT_BE_SET_NOW, isolation.m_state);
        }
    }
}

TEST(ConnectionStatesTest, TranslationNeedsAConnectionAndCatalogChangesNeedNoCursor)
{
    ConnectionTestBed bed;
    // The driver has to report translation support for this test, so that the refusal in C2 comes
    // from the missing connection and not from a missing feature.
    ScopedDriverProperty translation(Tavro::DSI::DSI_DRIVER_TRANSLATION_ATTRIBUTES_SUPPORTED,
                                     AttributeData::MakeNewUInt32AttributeData(1));
    InState allocated(bed, C2);
    EXPECT_EQ("NoEstConn", Raises([&] {
                               ConnectionTestBed::SetConnectAttr(allocated.m_connection, SQL_ATTR_TRANSLATE_OPTION,
                                                                 AsValue(1));
                           }).m_key);
    InState connected(bed, C4);
    ConnectionTestBed::SetConnectAttr(connected.m_connection, SQL_ATTR_TRANSLATE_OPTION, AsValue(1));
    EXPECT_EQ(1u, ConnectionTestBed::GetConnectAttr(connected.m_connection, SQL_ATTR_TRANSLATE_OPTION));

    InState withCursor(bed, C6);
    const std::vector<unsigned char> catalog = FerrowTest::ToWide("other");
    const Raised raised = Raises([&] {
        // SQL_NTS leaves the length to the callee, so the text from ToWide has to be terminated.
        // The cast is there because the attribute value is passed as a non-const pointer.
        ConnectionTestBed::SetConnectAttr(withCursor.m_connection, SQL_ATTR_CURRENT_CATALOG,
                                          const_cast<unsigned char*>(catalog.data()), SQL_NTS);
    });
    EXPECT_EQ(DIAG_INVALID_CURSOR_STATE, raised.m_state);
    EXPECT_EQ("InvalidCursorStateSetCatalog", raised.m_key);
}

TEST(ConnectionStatesTest, AutoCommitOffOnASourceWithoutTransactions)
{
    ConnectionTestBed bed;
    // Read-only source (the DSI default): accepted, nothing changes.
    InState readOnly(bed, C4);
    // Called outside Raises, so an error raised here would fail the test. The attribute then still
    // reads as on, the transaction manager agrees, and no warning tells the application that its
    // request had no effect.
    ConnectionTestBed::SetConnectAttr(readOnly.m_connection, SQL_ATTR_AUTOCOMMIT, AsValue(SQL_AUTOCOMMIT_OFF));
    EXPECT_EQ(SQL_AUTOCOMMIT_ON, ConnectionTestBed::GetConnectAttr(readOnly.m_connection, SQL_ATTR_AUTOCOMMIT));
    EXPECT_TRUE(readOnly.m_connection.GetTransactionManager().GetAutoCommitEnabled());
    EXPECT_FALSE(readOnly.m_connection.GetDiagManager().HasWarning());

    // Writable source whose driver allows no fake transactions: refused.
    InState writable(bed, C4);
    // Set after InState has connected, and before the attribute call that depends on it.
    ConnectionTestBed::SetConnectionProperty(writable.m_connection, Tavro::DSI::DSI_CONN_DATA_SOURCE_READ_ONLY,
                                             AttributeData::MakeNewWStringAttributeData(tavro_wstring(L"N")));
    const Raised raised = Raises([&] {
        ConnectionTestBed::SetConnectAttr(writable.m_connection, SQL_ATTR_AUTOCOMMIT, AsValue(SQL_AUTOCOMMIT_OFF));
    });
    EXPECT_EQ(DIAG_OPTL_FEAT_NOT_IMPLD, raised.m_state);
    EXPECT_EQ("TransNotSupported", raised.m_key);
    // A refusal while connected is final. Only one given before the connect is remembered and
    // applied later.
    EXPECT_FALSE(writable.m_connection.IsDelayedAutocommitOff());
}

TEST(ConnectionStatesTest, AsynchronousConnectionFunctionsNeedODBC380)
{
    // The number is the ODBC version the application declares, 3 or 380. The same attribute and
    // value are unknown to the first and accepted for the second, so the version alone decides.
    ConnectionTestBed odbc3(3);
    InState old(odbc3, C4);
    const Raised raised = Raises([&] {
        ConnectionTestBed::SetConnectAttr(old.m_connection, SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE,
                                          AsValue(SQL_ASYNC_DBC_ENABLE_ON));
    });
    EXPECT_EQ(DIAG_INVALID_ATTR_OPT_IDENT, raised.m_state);
    EXPECT_EQ("InvalidAttrIdent", raised.m_key);

    ConnectionTestBed odbc380(380);
    InState current(odbc380, C4);
    ConnectionTestBed::SetConnectAttr(current.m_connection, SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE,
                                      AsValue(SQL_ASYNC_DBC_ENABLE_ON));
    EXPECT_TRUE(current.m_connection.IsAsyncEnabled());
}

TEST(ConnectionStatesTest, InformationRequestsInEveryState)
{
    ConnectionTestBed bed;
    for (int index = C2; index < STATE_COUNT; ++index)
    {
        InState connection(bed, static_cast<StateIndex>(index));
        ConnectionState* state = connection.m_connection.GetCurrentState();
        // 7 is neither the expected answer nor a usual default, so reading 0 afterwards proves
        // that the call wrote the value. The buffer length of 0 does no harm for a fixed-size
        // value: all 4 bytes are written and reported.
        uint32_t value = 7;
        int16_t length = 0;
        state->SQLGetInfoW(connection.m_connection, SQL_DRIVER_AWARE_POOLING_SUPPORTED, &value, 0, &length);
        EXPECT_EQ(0u, value) << STATE_NAMES[index];
        EXPECT_EQ(4, length) << STATE_NAMES[index];

        // A type ODBC does not list is refused as such, before any value is
        // looked for.
        const Raised unknown = Raises([&] { state->SQLGetInfoW(connection.m_connection, 9999, &value, 4, &length); });
        EXPECT_EQ(DIAG_INVALID_INFO_TYPE, unknown.m_state) << STATE_NAMES[index];
        EXPECT_EQ("InvalidGetInfoField", unknown.m_key) << STATE_NAMES[index];

        // Answered in C2 as well, so this value does not depend on a connected data source.
        int32_t lockTypes = 0;
        state->SQLGetInfoW(connection.m_connection, SQL_LOCK_TYPES, &lockTypes, 4, &length);
        EXPECT_EQ(2, lockTypes);
    }
}

TEST(ConnectionStatesTest, AnImplicitDescriptorCannotBeFreed)
{
    ConnectionTestBed bed;
    // C5 is the first state with a statement, and the descriptor comes into being with that
    // statement.
    InState connection(bed, C5);
    const Raised raised = Raises([&] {
        // The handle is valid and of the right type. It is refused because the descriptor belongs
        // to its statement and goes when the statement is freed; freeing it alone would leave the
        // statement without its row descriptor.
        connection.m_connection.GetCurrentState()->SQLFreeHandle(connection.m_connection, SQL_HANDLE_DESC,
                                                                 connection.m_statement->GetImplicitARD()->GetHandle());
    });
    EXPECT_EQ(DIAG_INVALID_USE_OF_AUTO_ALLOC_DSCPTR, raised.m_state);
    EXPECT_EQ("FreeImplicitAppDesc", raised.m_key);
}

} // namespace
