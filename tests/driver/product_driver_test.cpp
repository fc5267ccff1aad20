// The product's driver, environment, connection and statement objects in
// one process: driver properties, message files, services, ODBC semantics,
// the connection's property table, custom property, disconnect and reset,
// and the statement's query time-out flag.
#include "product_driver_testing.h"

#include "driver/Core/DruneConnection.h"
#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneStatement.h"
#include "driver/HiveClient/DruneSSPropertyManager.h"

#include "DSI/DSIConnPropertyKey.h"
#include "DSI/DSIDriverPropertyKey.h"
#include "DSI/DSIStmtPropertyKey.h"
#include "DSI/ODBCSemantics.h"
#include "DriverSupport/DSODBCSemantics.h"
#include "DriverSupport/DSProductHelper.h"
#include "Support/AttributeData.h"
#include "Support/IMessageSource.h"

#include <string>
#include <vector>

using namespace Tavro;
using Support::AttributeData;
using Support::AutoPtr;
using Support::tavro_wstring;
using namespace FerrowTest;

namespace {

::testing::Environment* const s_configuration = ::testing::AddGlobalTestEnvironment(new ProductConfiguration());

// A null pointer becomes the text <null>, so a property without a string value fails its
// comparison with a readable message instead of being dereferenced.
std::string Narrow(const tavro_wstring* in_text)
{
    return nullptr == in_text ? std::string("<null>") : in_text->GetAsUTF8();
}

// Widens a numeric property to one type, so that a single table column can hold every expected
// number. Signed values are sign-extended: an Int16 of -1 would come back as 18446744073709551615,
// not 65535. Any type without a case is read as a native unsigned integer, so call this for
// numeric attributes only, after the type has been checked.
uint64_t NumberOf(const AttributeData& in_value)
{
    switch (in_value.GetType())
    {
        case Support::ATTR_UINT16:
            return in_value.GetUInt16Value();
        case Support::ATTR_INT16:
            return static_cast<uint64_t>(in_value.GetInt16Value());
        case Support::ATTR_UINT32:
            return in_value.GetUInt32Value();
        case Support::ATTR_INT32:
            return static_cast<uint64_t>(in_value.GetInt32Value());
        default:
            return in_value.GetUIntNativeValue();
    }
}

// Looks the key up through the driver's own message source, always for en-US. The component number
// goes with the key, so a test has to pass the pair that belongs together.
std::string MessageOf(DSI::IDriver& in_driver, const char* in_key, int32_t in_component,
                      std::vector<tavro_wstring> in_parameters = {})
{
    tavro_wstring text;
    in_driver.GetMessageSource()->LoadMessage("en-US", tavro_wstring(in_key), in_component, in_parameters, text);
    return text.GetAsUTF8();
}

// Adds one connection, not yet connected, to the driver and environment of the base fixture, which
// are already built when this constructor runs.
class ProductConnectionTest : public ProductDriverTest
{
protected:
    ProductConnectionTest()
        : m_connectionHolder(m_environment->CreateConnection()),
          m_connection(dynamic_cast<Drune::DruneConnection&>(*m_connectionHolder))
    {
    }

    // The holder must stay declared before the reference: members are initialised in declaration
    // order, and the reference is bound by dereferencing the holder. The cast is to a reference,
    // so a connection of another class throws std::bad_cast in the constructor instead of leaving
    // a null to check in each test.
    AutoPtr<DSI::IConnection> m_connectionHolder;
    Drune::DruneConnection& m_connection;
};

} // namespace

TEST_F(ProductDriverTest, SetsItsFiveDriverProperties)
{
    // The file of the image holding the driver: linked in, this program.
    EXPECT_EQ(program_invocation_short_name, Narrow(m_driver.GetProperty(DSI::DSI_DRIVER_DRIVER_NAME)->GetWStringValue()));
    // The expected version comes from the product helper rather than a literal, so a new version
    // number needs no change here.
    EXPECT_EQ(DriverSupport::DSProductHelper::GetVersionNumber().GetAsUTF8(),
              Narrow(m_driver.GetProperty(DSI::DSI_DRIVER_DRIVER_VER)->GetWStringValue()));
    // UTF-8 for the wide types too, where the DSI default is UTF-16LE.
    EXPECT_EQ(0, m_driver.GetProperty(DSI::DSI_DRIVER_DATABASE_CHAR_ENCODING)->GetInt16Value());
    EXPECT_EQ(0, m_driver.GetProperty(DSI::DSI_DRIVER_DATABASE_WCHAR_ENCODING)->GetInt16Value());
    EXPECT_EQ(1U, m_driver.GetProperty(DSI::DSI_DRIVER_USE_LOCAL_CREDENTIALS)->GetUInt32Value());
}

TEST_F(ProductDriverTest, ResolvesAKeyOfEachOfItsMessageFiles)
{
    EXPECT_NE(std::string::npos, MessageOf(m_driver, "DruneConnTimeoutError", 100).find("time-out"));
    EXPECT_NE(std::string::npos,
              MessageOf(m_driver, "TESASLClientToNOSASLServer", 200, {tavro_wstring("detail")}).find("SASL"));
    // The search is case-sensitive, so the inserted parameter Port cannot satisfy it; the
    // lower-case word has to come from elsewhere in the message.
    EXPECT_NE(std::string::npos, MessageOf(m_driver, "DSInvalidPortError", 110, {tavro_wstring("Port")}).find("port"));
    EXPECT_NE(std::string::npos, MessageOf(m_driver, "OAuthNoRefreshToken", 870).find("refresh token"));
}

// Builds its own drivers because the fixture's driver is itself given the vendor Tavro, which
// could not be told apart from the default. The message files are still found, since the global
// configuration environment is set up before any test runs.
TEST(ProductDriverVendorTest, AGivenVendorNamePrefixesMessagesAndAnEmptyOneLeavesTheDefault)
{
    Drune::DruneDriver acme(tavro_wstring("Acme"), tavro_wstring("Driver"));
    // Position 0 means the text begins with the bracketed vendor; a match further in would fail.
    EXPECT_EQ(0U, MessageOf(acme, "DruneConnTimeoutError", 100).find("[Acme]"));
    Drune::DruneDriver unnamed{tavro_wstring(), tavro_wstring("Driver")};
    const std::string text = MessageOf(unnamed, "DruneConnTimeoutError", 100);
    EXPECT_EQ(0U, text.find("[Tavro]")) << text;
}

TEST_F(ProductDriverTest, MakesEachServiceOnceAndTheTwoHeartbeatManagersApart)
{
    DriverSupport::DSHeartbeatManagerFactory* factory = m_driver.GetHeartbeatManagerFactory();
    ASSERT_NE(nullptr, factory);
    EXPECT_EQ(factory, m_driver.GetHeartbeatManagerFactory());
    DriverSupport::DSHeartbeatManager* heartbeat = m_driver.GetHeartbeatManager();
    ASSERT_NE(nullptr, heartbeat);
    EXPECT_EQ(heartbeat, m_driver.GetHeartbeatManager());
    DriverSupport::DSHeartbeatManager* tokenRefresh = m_driver.GetOCITokenRefreshManager();
    ASSERT_NE(nullptr, tokenRefresh);
    EXPECT_NE(heartbeat, tokenRefresh);
    EXPECT_EQ(tokenRefresh, m_driver.GetOCITokenRefreshManager());
    // Asked for again after both managers exist, to show that making them did not replace the
    // factory.
    EXPECT_EQ(factory, m_driver.GetHeartbeatManagerFactory());
    Drune::DruneResultFileDownloadManager* downloads = m_driver.GetResultDownloadManager(*m_driver.GetDriverLog());
    ASSERT_NE(nullptr, downloads);
    EXPECT_EQ(downloads, m_driver.GetResultDownloadManager(*m_driver.GetDriverLog()));
}

TEST_F(ProductConnectionTest, OdbcSemanticsFollowTheDriverAndTheConnection)
{
    AutoPtr<DSI::ODBCSemantics> semantics = m_driver.CreateODBCSemantics();
    // The cast gives null both for a missing object and for one of another class, so this one
    // assertion covers the dereferences below.
    ASSERT_NE(nullptr, dynamic_cast<DriverSupport::DSODBCSemantics*>(semantics.Get()));
    EXPECT_EQ(DriverSupport::DSODBCSemantics::GetCaseInsensitiveBehaviourForDriver(),
              semantics->GetCaseInsensitiveBehaviourForConnSettings(m_connection));
    // The first check ties the answer to the connection's own flag, the second pins that answer to
    // false; together they fix the flag's value for a connection that has not connected.
    EXPECT_EQ(m_connection.IsTransactionIgnored(), semantics->AllowFakeTransactions(m_connection));
    EXPECT_FALSE(semantics->AllowFakeTransactions(m_connection));
}

TEST_F(ProductConnectionTest, AnswersItsPropertyTableBeforeAnyConnect)
{
    struct Expected
    {
        DSI::DSIConnPropertyKey key;
        Support::AttributeType type;
        uint64_t number;
        // Selects the comparison: when it is null the row is checked by number, otherwise by text,
        // and the 0 in the number column is only a filler.
        const char* text;
    };
    const Expected table[] = {
        {DSI::DSI_CONN_MAX_COLUMN_NAME_LEN, Support::ATTR_UINT16, 767, nullptr},
        {DSI::DSI_CONN_MAX_TABLE_NAME_LEN, Support::ATTR_UINT16, 256, nullptr},
        {DSI::DSI_CONN_IDENTIFIER_CASE, Support::ATTR_UINT16, 2, nullptr},
        {DSI::DSI_CONN_ODBC_SQL_CONFORMANCE, Support::ATTR_INT16, 1, nullptr},
        {DSI::DSI_CONN_OJ_CAPABILITIES, Support::ATTR_UINT32, 7, nullptr},
        {DSI::DSI_CONN_PACKET_SIZE, Support::ATTR_UINT32, 1024, nullptr},
        {DSI::DSI_CONN_LOGIN_TIMEOUT, Support::ATTR_UINT32, 0, nullptr},
        {DSI::DSI_CONN_ACCESS_MODE, Support::ATTR_UINT32, 0, nullptr},
        {DSI::DSI_CONN_ANSI_APP, Support::ATTR_INT32, 0, nullptr},
        {DSI::DSI_CONN_CURSOR_SENSITIVITY, Support::ATTR_UINT_NATIVE, 0, nullptr},
        {DSI::DSI_CONN_DBMS_NAME, Support::ATTR_WSTRING, 0, "Spark SQL"},
        {DSI::DSI_CONN_DBMS_VER, Support::ATTR_WSTRING, 0, "0.8.1"},
        {DSI::DSI_CONN_IDENTIFIER_QUOTE_CHAR, Support::ATTR_WSTRING, 0, "`"},
        {DSI::DSI_CONN_SEARCH_PATTERN_ESCAPE, Support::ATTR_WSTRING, 0, "\\"},
        {DSI::DSI_CONN_DATA_SOURCE_READ_ONLY, Support::ATTR_WSTRING, 0, "N"},
        {DSI::DSI_CONN_PROCEDURES, Support::ATTR_WSTRING, 0, "Y"},
        {DSI::DSI_CONN_OUTER_JOINS, Support::ATTR_WSTRING, 0, "Y"},
        {DSI::DSI_CONN_ROW_UPDATES, Support::ATTR_WSTRING, 0, "N"},
        {DSI::DSI_CONN_USER_NAME, Support::ATTR_WSTRING, 0, ""},
    };
    for (const Expected& expected : table)
    {
        AttributeData* value = m_connection.GetProperty(expected.key);
        ASSERT_NE(nullptr, value) << expected.key;
        // Asserted before any value is read, because the typed getter used below is chosen on the
        // strength of this type. For the row with ATTR_UINT32 and 7, NumberOf then takes the
        // UInt32 branch and returns 7. A mismatch ends the whole test, so later rows go unchecked.
        ASSERT_EQ(expected.type, value->GetType()) << expected.key;
        if (nullptr != expected.text)
        {
            EXPECT_EQ(expected.text, Narrow(value->GetWStringValue())) << expected.key;
        }
        else
        {
            EXPECT_EQ(expected.number, NumberOf(*value)) << expected.key;
        }
    }
}

TEST_F(ProductConnectionTest, HoldsTheDriverVersionAsItsOneCustomProperty)
{
    ASSERT_TRUE(m_connection.IsCustomProperty(Drune::DRUNE_CUSTOM_CONN_PROP_DRIVER_VERSION));
    EXPECT_EQ(Support::ATTR_WSTRING, m_connection.GetCustomPropertyType(Drune::DRUNE_CUSTOM_CONN_PROP_DRIVER_VERSION));
    AttributeData* version = m_connection.GetCustomProperty(Drune::DRUNE_CUSTOM_CONN_PROP_DRIVER_VERSION);
    ASSERT_NE(nullptr, version);
    EXPECT_EQ(Drune::DRUNE_DRIVER_VERSION, Narrow(version->GetWStringValue()));
    // An unknown key is answered with null, not with an exception or an empty value.
    EXPECT_EQ(nullptr, m_connection.GetCustomProperty(30001));
    EXPECT_EQ(nullptr, m_connection.GetCustomProperty(0));
}

TEST_F(ProductConnectionTest, DisconnectWithoutConnectResetsTheSettingsAndKeepsBothPropertyManagers)
{
    ASSERT_EQ(2U, m_connection.GetServerSidePropertyManagers().size());
    // Read before the port is overwritten, so the check after Disconnect compares with the value
    // the connection started with.
    const uint16_t defaultPort = m_connection.GetSettings().m_port;
    m_connection.GetSettings().m_port = 1;
    m_connection.Disconnect();
    EXPECT_EQ(defaultPort, m_connection.GetSettings().m_port);
    // A reconnect on this handle hands the client factory both managers.
    ASSERT_EQ(2U, m_connection.GetServerSidePropertyManagers().size());
    // The positions matter here, not just the count: the quoted ID manager comes first and the
    // unique column name manager second.
    EXPECT_NE(nullptr, dynamic_cast<Drune::DruneQuotedIDManager*>(m_connection.GetServerSidePropertyManagers()[0]));
    EXPECT_EQ(m_connection.GetUniqueColumnNameManager(), m_connection.GetServerSidePropertyManagers()[1]);
    // A second Disconnect in a row must neither drop the managers nor add them again.
    m_connection.Disconnect();
    EXPECT_EQ(2U, m_connection.GetServerSidePropertyManagers().size());
}

TEST_F(ProductConnectionTest, ResetRestoresTheSnapshotAndThePropertyTable)
{
    m_connection.GetSettings().m_port = 1;
    // Replaces the table's 767 with 5, so reading 767 after the reset proves that the property was
    // set anew.
    m_connection.SetProperty(DSI::DSI_CONN_MAX_COLUMN_NAME_LEN, AttributeData::MakeNewUInt16AttributeData(5));
    m_connection.HandleDoReset();
    EXPECT_EQ(m_connection.GetResetSettings().m_port, m_connection.GetSettings().m_port);
    EXPECT_EQ(767U, m_connection.GetProperty(DSI::DSI_CONN_MAX_COLUMN_NAME_LEN)->GetUInt16Value());
    // The custom property must also survive the reset with its value.
    EXPECT_EQ(Drune::DRUNE_DRIVER_VERSION,
              Narrow(m_connection.GetCustomProperty(Drune::DRUNE_CUSTOM_CONN_PROP_DRIVER_VERSION)->GetWStringValue()));
}

TEST_F(ProductConnectionTest, AQueryTimeOutOfZeroStillCountsAsSet)
{
    AutoPtr<DSI::IStatement> statement = m_connection.CreateStatement();
    Drune::DruneStatement& drune = dynamic_cast<Drune::DruneStatement&>(*statement);
    EXPECT_FALSE(drune.IsQueryTimeoutSet());
    // Setting some other property first shows that the flag follows the time-out key and not just
    // any call of SetProperty.
    drune.SetProperty(DSI::DSI_STMT_MAX_ROWS, AttributeData::MakeNewUIntNativeAttributeData(3));
    EXPECT_FALSE(drune.IsQueryTimeoutSet());
    // Zero is the telling value: a flag worked out as "time-out is not 0" would stay false here,
    // so the statement has to record that the property was set.
    drune.SetProperty(DSI::DSI_STMT_QUERY_TIMEOUT, AttributeData::MakeNewUIntNativeAttributeData(0));
    EXPECT_TRUE(drune.IsQueryTimeoutSet());
    EXPECT_EQ(0U, drune.GetProperty(DSI::DSI_STMT_QUERY_TIMEOUT)->GetUIntNativeValue());
    // Compares addresses, not contents: the statement works on the connection's settings object
    // itself, so a later change there is seen by the statement too.
    EXPECT_EQ(&m_connection.GetSettings(), &drune.GetSettings());
}
