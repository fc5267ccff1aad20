// The statement attribute store: a new statement's defaults, the values it
// holds, the descriptor header fields and descriptor handles it maps, the
// DSI statement's refusals and similar values put back at cursor close, and
// statement attributes that arrive from the connection.
#include "ODBC/AppDescriptor.h"
#include "ODBC/ConnectionState.h"
#include "ODBC/ConnectionAttributes.h"
#include "ODBC/Descriptor.h"
#include "ODBC/ImplRowDescriptor.h"
#include "ODBC/ImplicitAppDescriptor.h"
#include "ODBC/ObjectHandles.h"
#include "ODBC/Driver.h"
#include "ODBC/IAttributeChangedListener.h"
#include "ODBC/StatementAttributes.h"
#include "DSI/DSIStmtPropertyKey.h"
#include "DSI/IConnection.h"
#include "DSI/IStatement.h"
#include "TestDSIDriver.h"

#include "connection_testbed.h"
#include "statement_testing.h"
#include "odbc_fixture.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <string>

using namespace Tavro::ODBC;
using namespace Tavro::Support;
using FerrowTest::AsValue;
using FerrowTest::ConnectionTestBed;
using FerrowTest::Raised;
using FerrowTest::Raises;
using FerrowTest::ScopedDriverProperty;

namespace {

// The constructor body runs after the member initializers, so the connection already exists when
// Connect is called on it. Tests start with a connected connection and allocate their own
// statements.
class StatementAttributesTest : public ::testing::Test
{
protected:
    StatementAttributesTest() { ConnectionTestBed::Connect(m_connection); }

    // Must stay declared before m_connection, whose initializer calls AllocConnection on it.
    ConnectionTestBed m_bed;
    Connection& m_connection = m_bed.AllocConnection();

    // Copies the attribute out through the buffer form of GetAttribute. The buffer starts at 0 so
    // that a value narrower than eight bytes does not pick up stray upper bytes. The same helper
    // reads descriptor handles, which the caller casts back to a pointer.
    static uint64_t Read(Statement& in_statement, int32_t in_attribute)
    {
        uint64_t value = 0;
        in_statement.GetAttributes()->GetAttribute(in_attribute, &value, sizeof(value), nullptr);
        return value;
    }

    // Asks the DSI statement itself and so bypasses the attribute store, which lets a test tell a
    // value that got through to the DSI layer from one held above it. The property has to be held
    // as a native unsigned integer.
    static uint64_t DSIValue(Statement& in_statement, Tavro::DSI::DSIStmtPropertyKey in_key)
    {
        return in_statement.GetDSIStatement()->GetProperty(in_key)->GetUIntNativeValue();
    }

    // 01S02 is the ODBC state for a value replaced by a similar one. Records stay until they are
    // cleared, so a test that sets several attributes has to clear them in between or expect the
    // warning to linger.
    static bool Warned(Statement& in_statement)
    {
        return in_statement.GetDiagManager().HasRecordWithODBC3xState(SQLState("01S02"));
    }
};

TEST_F(StatementAttributesTest, ANewStatementStartsFromTheODBCDefaults)
{
    Statement& statement = ConnectionTestBed::AllocStatement(m_connection);
    EXPECT_EQ(SQL_CONCUR_READ_ONLY, Read(statement, SQL_ATTR_CONCURRENCY));
    EXPECT_EQ(1u, Read(statement, SQL_ROWSET_SIZE));
    EXPECT_EQ(SQL_CURSOR_FORWARD_ONLY, Read(statement, SQL_ATTR_CURSOR_TYPE));
    EXPECT_EQ(SQL_UB_OFF, Read(statement, SQL_ATTR_USE_BOOKMARKS));
    EXPECT_EQ(SQL_UNSPECIFIED, Read(statement, SQL_ATTR_CURSOR_SENSITIVITY));
    // Compared with what the DSI statement holds instead of a fixed number, since the starting
    // timeout is the DSI layer's to choose.
    EXPECT_EQ(DSIValue(statement, Tavro::DSI::DSI_STMT_QUERY_TIMEOUT), Read(statement, SQL_ATTR_QUERY_TIMEOUT));
    EXPECT_EQ(1u, Read(statement, SQL_ATTR_ROW_ARRAY_SIZE));
}

// One row per SetAttribute call. m_state is compared when the call raises, m_warns and m_readBack
// when it does not; the fields that do not apply hold fillers, such as DIAG_GENERAL_ERROR in the
// accepted rows.
struct StatementSettingCase
{
    const char* m_name;
    int32_t m_attribute;
    uint64_t m_value;
    DiagState m_state;
    const char* m_key; // "" when accepted
    bool m_warns;
    uint64_t m_readBack;
};

TEST_F(StatementAttributesTest, SettingsAnswerAsTheTableSays)
{
    // The rows share this one statement, so an accepted value is still in force while later rows
    // run. A new row must not depend on a default that an earlier row has changed.
    Statement& statement = ConnectionTestBed::AllocStatement(m_connection);
    const StatementSettingCase cases[] = {
        {"static cursor", SQL_ATTR_CURSOR_TYPE, SQL_CURSOR_STATIC, DIAG_GENERAL_ERROR, "", true,
         SQL_CURSOR_FORWARD_ONLY},
        {"scrollable", SQL_ATTR_CURSOR_SCROLLABLE, SQL_SCROLLABLE, DIAG_INVALID_ATTR_VAL, "InvalidAttrVal", false, 0},
        // Reads 0 when new, yet only insensitive is accepted.
        {"sensitivity unspecified", SQL_ATTR_CURSOR_SENSITIVITY, SQL_UNSPECIFIED, DIAG_INVALID_ATTR_VAL,
         "InvalidAttrVal", false, 0},
        {"insensitive", SQL_ATTR_CURSOR_SENSITIVITY, SQL_INSENSITIVE, DIAG_GENERAL_ERROR, "", false, SQL_INSENSITIVE},
        {"lock concurrency", SQL_ATTR_CONCURRENCY, SQL_CONCUR_LOCK, DIAG_INVALID_ATTR_VAL, "InvalidAttrVal", false, 0},
        {"bookmarks", SQL_ATTR_USE_BOOKMARKS, SQL_UB_VARIABLE, DIAG_INVALID_ATTR_VAL, "InvalidAttrVal", false, 0},
        {"no-scan 2, no similar value", SQL_ATTR_NOSCAN, 2, DIAG_INVALID_ATTR_VAL, "InvalidAttrVal", false, 0},
        {"row number", SQL_ATTR_ROW_NUMBER, 1, DIAG_INVALID_ATTR_OPT_IDENT, "CannotSetReadOnlyAttr", false, 0},
        {"implementation row descriptor", SQL_ATTR_IMP_ROW_DESC, 0, DIAG_INVALID_USE_OF_AUTO_ALLOC_DSCPTR,
         "CannotSetImpDescHandle", false, 0},
        {"unknown id", 9999, 0, DIAG_INVALID_ATTR_OPT_IDENT, "InvalidAttrIdent", false, 0},
        {"max rows", SQL_ATTR_MAX_ROWS, 100, DIAG_GENERAL_ERROR, "", false, 100},
        {"rowset size", SQL_ROWSET_SIZE, 20, DIAG_GENERAL_ERROR, "", false, 20},
        {"metadata id", SQL_ATTR_METADATA_ID, 1, DIAG_GENERAL_ERROR, "", false, 1},
        {"parameter set size", SQL_ATTR_PARAMSET_SIZE, 4, DIAG_GENERAL_ERROR, "", false, 4},
        {"bind type", SQL_ATTR_ROW_BIND_TYPE, 48, DIAG_GENERAL_ERROR, "", false, 48},
    };
    for (const StatementSettingCase& c : cases)
    {
        // Without this, the 01S02 posted for the static cursor would still be there when the
        // insensitive row, which expects no warning, is checked.
        statement.GetDiagManager().Clear();
        const Raised raised =
            Raises([&] { statement.GetAttributes()->SetAttribute(c.m_attribute, AsValue(c.m_value), 0); });
        // Checked before the branch, so a mismatch shows in both directions: a value that should
        // be refused but is taken, and one that should be taken but is refused.
        EXPECT_EQ(std::string(c.m_key), raised.m_key) << c.m_name;
        if (raised.m_raised)
        {
            EXPECT_EQ(c.m_state, raised.m_state) << c.m_name;
            // A refused row has no value to read back, and its 0 in m_readBack would be compared
            // with whatever the attribute held before.
            continue;
        }
        // For the static cursor both checks matter together: the call succeeds, warns, and reads
        // back as SQL_CURSOR_FORWARD_ONLY, the replacement, not the value asked for.
        EXPECT_EQ(c.m_warns, Warned(statement)) << c.m_name;
        EXPECT_EQ(c.m_readBack, Read(statement, c.m_attribute)) << c.m_name;
    }
}

TEST_F(StatementAttributesTest, AsynchronousAndAutomaticIPDNeedTheirSupport)
{
    // Allocated before the driver and connection properties are changed below. The refusals
    // therefore show that support is looked up when the attribute is set, not fixed when the
    // statement is made.
    Statement& statement = ConnectionTestBed::AllocStatement(m_connection);
    statement.GetAttributes()->SetAttribute(SQL_ATTR_ASYNC_ENABLE, AsValue(SQL_ASYNC_ENABLE_ON), 0);
    EXPECT_TRUE(statement.IsAsyncEnabled());
    statement.GetAttributes()->SetAttribute(SQL_ATTR_ASYNC_ENABLE, AsValue(SQL_ASYNC_ENABLE_OFF), 0);
    EXPECT_FALSE(statement.IsAsyncEnabled());

    {
        // Covers this block alone. The value that was accepted a moment ago is now refused.
        ScopedDriverProperty none(Tavro::DSI::DSI_DRIVER_ASYNC_MODE,
                                  AttributeData::MakeNewUInt32AttributeData(SQL_AM_NONE));
        const Raised raised = Raises(
            [&] { statement.GetAttributes()->SetAttribute(SQL_ATTR_ASYNC_ENABLE, AsValue(SQL_ASYNC_ENABLE_ON), 0); });
        EXPECT_EQ(DIAG_OPTL_FEAT_NOT_IMPLD, raised.m_state);
        EXPECT_EQ("SetAsyncEnabNotSupported", raised.m_key);
        // The refused call must leave the earlier SQL_ASYNC_ENABLE_OFF in place.
        EXPECT_FALSE(statement.IsAsyncEnabled());
    }

    // Takes automatic IPD population away from the connection of a statement that already exists.
    ConnectionTestBed::SetConnectionProperty(m_connection, Tavro::DSI::DSI_CONN_AUTO_IPD,
                                             AttributeData::MakeNewUInt32AttributeData(0));
    EXPECT_EQ("AutoPopIpdNotSupported",
              Raises([&] { statement.GetAttributes()->SetAttribute(SQL_ATTR_ENABLE_AUTO_IPD, AsValue(1), 0); }).m_key);
    // Turning the feature off needs no support, so 0 is accepted under the same setting that
    // refuses 1.
    statement.GetAttributes()->SetAttribute(SQL_ATTR_ENABLE_AUTO_IPD, AsValue(0), 0);
    EXPECT_EQ(0u, Read(statement, SQL_ATTR_ENABLE_AUTO_IPD));
}

TEST_F(StatementAttributesTest, MaxRowsSetOnTheConnectionReachesExistingAndLaterStatements)
{
    // The two statements cover two different paths: this one has to be told of a change while it
    // is alive, the later one has to pick the value up as it is allocated. Moving either
    // allocation across the SetAttribute calls would lose one of the paths.
    Statement& existing = ConnectionTestBed::AllocStatement(m_connection);

    m_connection.GetAttributes()->SetAttribute(SQL_ATTR_MAX_ROWS, AsValue(100), 0);
    m_connection.GetAttributes()->SetAttribute(SQL_ATTR_NOSCAN, AsValue(SQL_NOSCAN_ON), 0);
    Statement& later = ConnectionTestBed::AllocStatement(m_connection);

    for (Statement* statement : {&existing, &later})
    {
        // Read from the DSI statement, which proves that the value was passed down and not just
        // recorded in the attribute store.
        EXPECT_EQ(100u, DSIValue(*statement, Tavro::DSI::DSI_STMT_MAX_ROWS));
        EXPECT_EQ(SQL_NOSCAN_ON, DSIValue(*statement, Tavro::DSI::DSI_STMT_NOSCAN));
    }
}

TEST_F(StatementAttributesTest, MetadataIdOfTheConnectionBecomesANativeValue)
{
    m_connection.GetAttributes()->SetAttribute(SQL_ATTR_METADATA_ID, AsValue(1), 0);
    Statement& statement = ConnectionTestBed::AllocStatement(m_connection);
    // This overload returns the stored AttributeData itself. Read would copy out the number and
    // hide the type, which is what this test is about.
    const AttributeData* value = statement.GetAttributes()->GetAttribute(SQL_ATTR_METADATA_ID);
    EXPECT_EQ(ATTR_UINT_NATIVE, value->GetType());
    EXPECT_EQ(1u, value->GetUIntNativeValue());
}

TEST_F(StatementAttributesTest, ASubstitutedQueryTimeoutIsPutBackWhenTheCursorCloses)
{
    // Traced with a limit of 10: 5 is kept, 60 becomes 10 with a warning, and closing the cursor
    // brings back 5, the value before the substitution.
    Statement& statement = ConnectionTestBed::AllocStatement(m_connection);
    // Set straight on the DSI statement, whose limit decides when a timeout is replaced.
    statement.GetDSIStatement()->SetProperty(Tavro::DSI::DSI_STMT_QUERY_TIMEOUT_MAX_LIMIT,
                                             AttributeData::MakeNewUIntNativeAttributeData(10));
    statement.GetAttributes()->SetAttribute(SQL_ATTR_QUERY_TIMEOUT, AsValue(5), 0);
    // 5 is within the limit. Checking for no warning here also makes sure that the one expected
    // next comes from the 60.
    EXPECT_FALSE(Warned(statement));

    statement.GetAttributes()->SetAttribute(SQL_ATTR_QUERY_TIMEOUT, AsValue(60), 0);
    EXPECT_TRUE(Warned(statement));
    EXPECT_EQ(10u, Read(statement, SQL_ATTR_QUERY_TIMEOUT));

    // SQLCloseCursor fails in ODBC when no cursor is open, and the close is what puts the value
    // back.
    FerrowTest::OpenCursor(statement);
    EXPECT_EQ(SQL_SUCCESS, statement.SQLCloseCursor());
    EXPECT_EQ(5u, Read(statement, SQL_ATTR_QUERY_TIMEOUT));
}

TEST_F(StatementAttributesTest, EachCursorCloseReturnsTheSubstitutionsMadeSinceThePreviousOne)
{
    Statement& statement = ConnectionTestBed::AllocStatement(m_connection);
    statement.GetDSIStatement()->SetProperty(Tavro::DSI::DSI_STMT_QUERY_TIMEOUT_MAX_LIMIT,
                                             AttributeData::MakeNewUIntNativeAttributeData(10));
    // Nothing substituted: closing leaves the value alone.
    statement.GetAttributes()->SetAttribute(SQL_ATTR_QUERY_TIMEOUT, AsValue(7), 0);
    // A first close with nothing to put back. It must neither change the 7 nor leave anything
    // behind for the rounds that follow.
    FerrowTest::OpenCursor(statement);
    EXPECT_EQ(SQL_SUCCESS, statement.SQLCloseCursor());
    EXPECT_EQ(7u, Read(statement, SQL_ATTR_QUERY_TIMEOUT));

    // Each round sets a value within the limit, replaces it by asking for 90 and closes: 7 to 10
    // to 7, then 3 to 10 to 3. The second value differs on purpose: if the 7 saved in the first
    // round outlived its close, the second close would return 7 instead of 3.
    for (const uint64_t kept : {7u, 3u})
    {
        statement.GetAttributes()->SetAttribute(SQL_ATTR_QUERY_TIMEOUT, AsValue(kept), 0);
        statement.GetAttributes()->SetAttribute(SQL_ATTR_QUERY_TIMEOUT, AsValue(90), 0);
        EXPECT_EQ(10u, Read(statement, SQL_ATTR_QUERY_TIMEOUT));
        FerrowTest::OpenCursor(statement);
        EXPECT_EQ(SQL_SUCCESS, statement.SQLCloseCursor());
        EXPECT_EQ(kept, Read(statement, SQL_ATTR_QUERY_TIMEOUT)) << "after substituting over " << kept;
    }
}

// Counts notifications and ignores which attribute they are for, so a test has to know which of
// its calls should notify.
class CountingListener : public IAttributeChangedListener
{
public:
    void AttributeChanged(int32_t, void*, int32_t) override { ++m_calls; }
    int m_calls = 0;
};

TEST_F(StatementAttributesTest, RowArraySizeGoesToTheARDWithoutNotification)
{
    // Three attributes with three homes: the row array size goes to the ARD header, the
    // rows-fetched pointer to the IRD header, and the maximum length to the DSI statement.
    Statement& statement = ConnectionTestBed::AllocStatement(m_connection);
    CountingListener listener;
    statement.GetAttributes()->RegisterListener(&listener);

    statement.GetAttributes()->SetAttribute(SQL_ATTR_ROW_ARRAY_SIZE, AsValue(10), 0);
    // The listener's address merely serves as a recognisable non-null pointer. Nothing is fetched
    // in this test, so no row count is written through it.
    statement.GetAttributes()->SetAttribute(SQL_ATTR_ROWS_FETCHED_PTR, &listener, 0);
    statement.GetAttributes()->SetAttribute(SQL_ATTR_MAX_LENGTH, AsValue(64), 0);

    uint64_t arraySize = 0;
    // Read from the descriptor directly; the check through the statement attribute then shows that
    // both views give the same 10.
    statement.GetARD()->GetHeaderField(SQL_DESC_ARRAY_SIZE, &arraySize, nullptr);
    EXPECT_EQ(10u, arraySize);
    EXPECT_EQ(10u, Read(statement, SQL_ATTR_ROW_ARRAY_SIZE));
    void* rowsFetched = nullptr;
    statement.GetIRD()->GetHeaderField(SQL_DESC_ROWS_PROCESSED_PTR, &rowsFetched, nullptr);
    EXPECT_EQ(static_cast<void*>(&listener), rowsFetched);
    // Only the DSI-held attribute notified.
    EXPECT_EQ(1, listener.m_calls);
    // The listener is a local and the statement outlives this body, so the store must let go of
    // the pointer before the listener is destroyed. The checks above are EXPECT and not ASSERT, so
    // a failing one still gets here.
    statement.GetAttributes()->UnregisterListener(&listener);
}

TEST_F(StatementAttributesTest, ApplicationRowDescriptorSwitches)
{
    Statement& statement = ConnectionTestBed::AllocStatement(m_connection);
    // Supplies handles that are valid in themselves but wrong for the first statement: its
    // implicit descriptor and its statement handle.
    Statement& other = ConnectionTestBed::AllocStatement(m_connection);
    StatementAttributes& attributes = *statement.GetAttributes();
    void* explicitHandle = nullptr;
    // An ASSERT, since the switch below means nothing without a descriptor handle.
    ASSERT_EQ(SQL_SUCCESS,
              m_connection.GetCurrentState()->SQLAllocHandle(m_connection, SQL_HANDLE_DESC, nullptr, &explicitHandle));

    attributes.SetAttribute(SQL_ATTR_APP_ROW_DESC, explicitHandle, 0);
    EXPECT_EQ(explicitHandle, reinterpret_cast<void*>(Read(statement, SQL_ATTR_APP_ROW_DESC)));

    // Null is accepted and means a return to the statement's own implicit descriptor, undoing the
    // switch just made.
    attributes.SetAttribute(SQL_ATTR_APP_ROW_DESC, nullptr, 0);
    EXPECT_EQ(statement.GetImplicitARD(), statement.GetARD());

    // Naming its own implicit descriptor by handle is accepted too, unlike the implicit descriptor
    // of another statement below.
    attributes.SetAttribute(SQL_ATTR_APP_ROW_DESC, statement.GetImplicitARD()->GetHandle(), 0);
    EXPECT_EQ(statement.GetImplicitARD(), statement.GetARD());

    const Raised othersImplicit =
        Raises([&] { attributes.SetAttribute(SQL_ATTR_APP_ROW_DESC, other.GetImplicitARD()->GetHandle(), 0); });
    EXPECT_EQ(DIAG_INVALID_USE_OF_AUTO_ALLOC_DSCPTR, othersImplicit.m_state);
    EXPECT_EQ("ImplicitAppDescHandleNotOrig", othersImplicit.m_key);

    // A handle that names no application descriptor (here: a statement's).
    const Raised notADescriptor = Raises([&] { attributes.SetAttribute(SQL_ATTR_APP_ROW_DESC, other.GetHandle(), 0); });
    EXPECT_EQ(DIAG_INVALID_ATTR_VAL, notADescriptor.m_state);
    // After the two refusals the statement still uses the descriptor it had.
    EXPECT_EQ(statement.GetImplicitARD(), statement.GetARD());

    // A second connection is needed for a handle that is a genuine, explicitly allocated
    // descriptor and wrong only in where it belongs.
    Connection& another = m_bed.AllocConnection();
    ConnectionTestBed::Connect(another);
    void* foreignHandle = nullptr;
    another.GetCurrentState()->SQLAllocHandle(another, SQL_HANDLE_DESC, nullptr, &foreignHandle);
    // Tried through the parameter descriptor, so this check also covers the second of the two
    // application descriptor attributes.
    EXPECT_EQ("ExplAppDescHandleNotFromSameConn",
              Raises([&] { attributes.SetAttribute(SQL_ATTR_APP_PARAM_DESC, foreignHandle, 0); }).m_key);
    EXPECT_EQ(statement.GetImplicitAPD(), statement.GetAPD());
}

TEST_F(StatementAttributesTest, FreeingADescriptorInUseReturnsItsStatementsToTheirOwn)
{
    Statement& statement = ConnectionTestBed::AllocStatement(m_connection);
    void* handle = nullptr;
    m_connection.GetCurrentState()->SQLAllocHandle(m_connection, SQL_HANDLE_DESC, nullptr, &handle);
    // Puts the descriptor in use, so that freeing it has a statement to send back to its own.
    statement.GetAttributes()->SetAttribute(SQL_ATTR_APP_PARAM_DESC, handle, 0);

    {
        // As the export frees it: from inside its own call on the handle.
        HandleCall<Descriptor> call(handle);
        m_connection.GetCurrentState()->SQLFreeHandle(m_connection, SQL_HANDLE_DESC, handle);
    }

    // After the free the handle serves purely as a lookup key. The driver must no longer find it,
    // and the statement must not be left holding the freed descriptor.
    EXPECT_EQ(nullptr, Driver::GetDriver()->GetAppDescriptor(handle));
    EXPECT_EQ(statement.GetImplicitAPD(), statement.GetAPD());
}

} // namespace
