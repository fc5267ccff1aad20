// The default ODBC and server semantics a DSI driver hands out.
#include "DSI/DSIException.h"
#include "DSI/ODBCSemantics.h"
#include "DSI/ServerSemantics.h"

#include "ExceptionTesting.h"
#include "metadata_test_doubles.h"

#include <gtest/gtest.h>
#include <sqlext.h>

using namespace Tavro::DSI;
using namespace Tavro::Support;
using FerrowTest::ChildStatement;
using FerrowTest::PropertyConnection;
using FerrowTest::PropertyDriver;
using FerrowTest::RaisedKey;

namespace {

// Obtains the semantics objects from a plain test driver, so the tests see what a driver hands out
// when it overrides nothing. Properties are set on m_driver and m_connection per test, and
// GoogleTest builds a new fixture for each, so no setting carries over.
class SemanticsTest : public ::testing::Test
{
protected:
    SemanticsTest() : m_statement(m_connection), m_odbc(m_driver.CreateODBCSemantics()) {}

    // Members are built in declaration order: m_statement takes m_connection and m_odbc is created
    // from m_driver, so those two have to come first.
    PropertyDriver m_driver;
    PropertyConnection m_connection;
    ChildStatement m_statement;
    AutoPtr<ODBCSemantics> m_odbc;
};

// A driver that sets a row limit and forgets to say what happens at it.
class RowLimitOnlySemantics : public ODBCSemantics
{
public:
    // A limit other than the default 0 is enough to select the second of the two messages
    // OnRowLimitReached can end with.
    uint64_t GetRowLimit(IStatement&) const override { return 10; }
};

} // namespace

TEST_F(SemanticsTest, OdbcDefaultsLeaveEveryBehaviourAsOdbcDescribesIt)
{
    // An ASSERT, since every later line goes through this pointer.
    ASSERT_FALSE(m_odbc.IsNull());
    EXPECT_EQ(0u, m_odbc->GetRowLimit(m_statement));
    EXPECT_EQ(tavro_wstring::CI_BEHAVIOUR_DEFAULT, m_odbc->GetCaseInsensitiveBehaviourForConnSettings(m_connection));
    EXPECT_FALSE(m_odbc->AllowFakeTransactions(m_connection));
    EXPECT_TRUE(m_odbc->EnableAutoIPDByDefault(m_connection));
    EXPECT_TRUE(m_odbc->StrictFowardOnlyCursorOrientation(m_connection));

    AutoPtr<SqlTypeMetadata> metadata = m_connection.GetSqlTypeMetadataFactory()->CreateNewSqlTypeMetadata(SQL_INTEGER);
    EXPECT_TRUE(m_odbc->IsLengthKnown(*metadata));
}

TEST_F(SemanticsTest, HooksLeaveTheirArgumentsAlone)
{
    // The numbers passed to the hook differ from one another, so exchanged arguments would show up
    // as well as changed ones. The two pointers are compared by address.
    uint16_t number = 3;
    int16_t ioType = 1, valueType = 4, parameterType = 12, digits = 2;
    uint64_t size = 40;
    int value = 0;
    void* valuePointer = &value;
    int64_t bufferLength = 8, indicator = 0;
    int64_t* indicatorPointer = &indicator;
    m_odbc->SqlBindParameterPreHook(m_statement, number, ioType, valueType, parameterType, size, digits, valuePointer,
                                    bufferLength, indicatorPointer);
    EXPECT_EQ(3, number);
    EXPECT_EQ(1, ioType);
    EXPECT_EQ(4, valueType);
    EXPECT_EQ(12, parameterType);
    EXPECT_EQ(40u, size);
    EXPECT_EQ(2, digits);
    EXPECT_EQ(&value, valuePointer);
    EXPECT_EQ(8, bufferLength);
    EXPECT_EQ(&indicator, indicatorPointer);

    // Starts with a value so that a hook which cleared or replaced it would be noticed; the
    // settings map passed in is empty.
    tavro_wstring sensitive(L"kept");
    m_odbc->GetSensitiveKeyValue(m_connection, L"PWD", sensitive, ConnectionSettingMap());
    EXPECT_EQ(tavro_wstring(L"kept"), sensitive);
}

TEST_F(SemanticsTest, NullCatalogFiltersOnTheCurrentCatalog)
{
    m_connection.SetWStringProperty(DSI_CONN_CURRENT_CATALOG, L"sales");
    EXPECT_EQ(tavro_wstring(L"sales"), m_odbc->GetFilterForNullCatalog(DSI_TABLE_METADATA, m_statement));

    // An empty current catalog gives a filter that is empty but not null. The two states are
    // distinct in tavro_wstring, so both are checked.
    m_connection.SetWStringProperty(DSI_CONN_CURRENT_CATALOG, L"");
    const tavro_wstring empty = m_odbc->GetFilterForNullCatalog(DSI_COLUMNS_METADATA, m_statement);
    EXPECT_FALSE(empty.IsNull());
    EXPECT_TRUE(empty.IsEmpty());
}

TEST_F(SemanticsTest, ConnectionWithoutACurrentCatalogIsReportedNotDereferenced)
{
    // The connection has no current catalog property until a test sets one, and the lookup then
    // raises an error with this key.
    EXPECT_EQ("DSIConnPropNotFound",
              RaisedKey([&] { m_odbc->GetFilterForNullCatalog(DSI_TABLE_METADATA, m_statement); }));
}

TEST_F(SemanticsTest, ReachingARowLimitWithoutAHandlerEndsTheProcess)
{
    // EXPECT_DEATH runs its statement in a child process and matches the error output, so the test
    // itself goes on. The message depends on the row limit: the default of 0 gives the first text,
    // the override's 10 gives the second.
    EXPECT_DEATH(m_odbc->OnRowLimitReached(m_statement), "Should never be called, unless GetRowLimit is overriden\\.");
    RowLimitOnlySemantics limited;
    EXPECT_DEATH(limited.OnRowLimitReached(m_statement), "OnRowLimitReached must be overriden if GetRowLimit is\\.");
}

TEST_F(SemanticsTest, ServerDefaultsNameNoDriverTypeAndAcceptEveryConnection)
{
    m_driver.SetWStringProperty(DSI_DRIVER_DRIVER_VER, L"01.02.0003");
    AutoPtr<ServerSemantics> server = m_driver.CreateServerSemantics();
    ASSERT_FALSE(server.IsNull());
    // Compares addresses: the semantics refer to the driver that created them, not to a copy.
    EXPECT_EQ(&m_driver, &server->GetDriver());

    EXPECT_EQ(TDWGuid(), server->GetDSIIType());
    EXPECT_EQ(tavro_wstring(L"01.02.0003"), server->GetDSIIVersion());
    EXPECT_TRUE(server->GetDSIIConfig().IsEmpty());
    EXPECT_TRUE(server->GetServerSettingPrefix().IsEmpty());
    EXPECT_TRUE(server->ProvideRemoteIPDuringConnect(m_connection));

    AutoPtr<SqlTypeMetadata> date = m_connection.GetSqlTypeMetadataFactory()->CreateNewSqlTypeMetadata(SQL_TYPE_DATE);
    // Six bytes is the size of ODBC's date structure: year, month and day at two bytes each.
    EXPECT_EQ(6u, server->CreateTypeDescriptor(*date).GetTypeSize());

    const std::vector<tavro_wstring> offered{L"1.0", L"2.0"};
    tavro_wstring chosen(L"untouched");
    // Returning the end of the offered list means that no version was picked. The output string
    // must then keep its earlier content, which is why it starts as "untouched".
    EXPECT_TRUE(offered.end() == server->NegotiateDSIIVersionOnConnection(m_connection, offered, true, chosen));
    EXPECT_EQ(tavro_wstring(L"untouched"), chosen);

    // A null result means there is no reason to reject, so the connection is accepted.
    EXPECT_TRUE(server
                    ->ShouldAcceptConnection(ServerSemantics::ConnRejectionContext(), m_connection,
                                             ServerSemantics::SupportedFeatures())
                    .IsNull());
}

TEST_F(SemanticsTest, DriverWithoutAVersionReportsAnEmptyOne)
{
    AutoPtr<ServerSemantics> server = m_driver.CreateServerSemantics();
    // No version property is set on this driver. Unlike the missing current catalog, which raises
    // an error, this gives an empty string.
    EXPECT_TRUE(server->GetDSIIVersion().IsEmpty());
}
