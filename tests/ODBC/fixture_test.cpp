// The test driver's scripted answers, as the ODBC layer's tests use them.
#include "DSI/DSIDriverSingleton.h"
#include "DSI/IEnvironment.h"
#include "Support/AttributeData.h"
#include "Support/ConnectionSetting.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Variant.h"

#include "TestDSIDriver.h"
#include "odbc_fixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Tavro::DSI;
using namespace Tavro::Support;
using FerrowTest::TestConnection;
using FerrowTest::TestDriverScript;
using FerrowTest::W;

namespace {

// Drives the DSI driver directly, with no ODBC handles in between. The script is static and
// outlives a test, so whatever a test sets there has to be undone in TearDown.
class TestDriverScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_environment = DSIDriverSingleton::GetDSIDriver()->CreateEnvironment();
        m_connection = m_environment->CreateConnection();
    }

    void TearDown() override
    {
        // The connection goes before the environment that created it, and both go before the
        // script is reset.
        m_connection.Attach(nullptr);
        m_environment.Attach(nullptr);
        TestDriverScript::Reset();
        // The log pointer is static too and is set again after the reset, because
        // DriverPropertiesAndLog expects a driver to return this very log.
        TestDriverScript::s_driverLog = &FerrowTest::ODBCTestEnvironment::Log();
    }

    AutoPtr<IEnvironment> m_environment;
    AutoPtr<IConnection> m_connection;
};

TEST_F(TestDriverScriptTest, ConnectAndTransactionOutcomesAreScripted)
{
    // The scripted error stays in force until the pointer is reset, so the same connection can
    // first fail and then connect.
    TestDriverScript::s_connectError =
        std::make_shared<ErrorException>(DIAG_CLIENT_UNABLE_TO_CONNECT, DSI_ERROR, W("NoServer"));
    DSIConnSettingRequestMap settings;
    EXPECT_THROW(m_connection->Connect(settings), ErrorException);
    TestDriverScript::s_connectError.reset();
    m_connection->Connect(settings);
    EXPECT_TRUE(static_cast<TestConnection&>(*m_connection).IsConnected());
    // A failed attempt counts as well: one throw and one success make 2.
    EXPECT_EQ(2, TestDriverScript::s_connects.load());

    // Only the rollback is scripted to fail, so the commit before it must pass without an
    // exception.
    TestDriverScript::s_rollbackError =
        std::make_shared<ErrorException>(DIAG_TRANSACTION_ROLLED_BACK, DSI_ERROR, W("RolledBack"));
    m_connection->Commit();
    try
    {
        m_connection->Rollback();
        FAIL() << "no exception";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ(DIAG_TRANSACTION_ROLLED_BACK, e.GetStateKey());
    }
    EXPECT_EQ(1, TestDriverScript::s_commits.load());
    // The rollback is counted although it threw.
    EXPECT_EQ(1, TestDriverScript::s_rollbacks.load());
    m_connection->Disconnect();
    EXPECT_FALSE(static_cast<TestConnection&>(*m_connection).IsConnected());
}

TEST_F(TestDriverScriptTest, SettingsStillNeededAndRefusedValues)
{
    // HOST is required and not given, while PORT is optional and given, so the answer holds one
    // entry, HOST.
    TestDriverScript::s_requiredSettings = {L"HOST"};
    TestDriverScript::s_optionalSettings = {L"PORT"};
    DSIConnSettingRequestMap given;
    given.emplace(W("PORT"), Variant(W("10000")));
    DSIConnSettingResponseMap needed;
    // The caller owns what the answer holds.
    struct Owner
    {
        DSIConnSettingResponseMap& settings;
        // Runs even when the ASSERT_EQ below leaves the test early. The owner is declared after
        // the map and so is destroyed before it, while the entries are still there to delete.
        ~Owner()
        {
            for (auto& entry : settings)
            {
                delete entry.second;
            }
        }
    } owner{needed};
    m_connection->UpdateConnectionSettings(given, needed);
    ASSERT_EQ(1u, needed.size());
    EXPECT_TRUE(needed.begin()->second->IsRequired());
    EXPECT_EQ("HOST", needed.begin()->first.GetAsUTF8());

    // The key decides, not the value: the same 4096 is refused as a packet size and accepted as a
    // login timeout.
    TestDriverScript::s_unsupportedValues = {DSI_CONN_PACKET_SIZE};
    AutoPtr<AttributeData> value = AttributeData::MakeNewUInt32AttributeData(4096);
    EXPECT_FALSE(m_connection->IsValueSupported(DSI_CONN_PACKET_SIZE, *value));
    EXPECT_TRUE(m_connection->IsValueSupported(DSI_CONN_LOGIN_TIMEOUT, *value));
}

TEST_F(TestDriverScriptTest, DriverPropertiesAndLog)
{
    // Detach hands the attribute from the AutoPtr to the shared_ptr, leaving it a single owner.
    TestDriverScript::s_driverProperties.emplace_back(
        DSI_DRIVER_DRIVER_NAME, std::shared_ptr<AttributeData>(AttributeData::MakeNewWStringAttributeData(W("Other")).Detach()));
    FerrowTest::TestDSIDriver driver;
    EXPECT_EQ("Other", driver.GetProperty(DSI_DRIVER_DRIVER_NAME)->GetWStringValue()->GetAsUTF8());
    EXPECT_EQ(&FerrowTest::ODBCTestEnvironment::Log(), driver.GetDriverLog());
}

} // namespace
