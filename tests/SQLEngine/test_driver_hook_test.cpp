// The DSI test driver reaches the in-memory SQL-engine data engine through
// its data-engine hook, as the ODBC tests will over a driver manager.
#include "MemoryDataEngine.h"
#include "QuietWarningListener.h"
#include "TestDSIDriver.h"
#include "catalog_testing.h"
#include "logging_testing.h"
#include "typed_data_singletons.h"

#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSIMetadataTableID.h"
#include "DSI/IConnection.h"
#include "DSI/IDataEngine.h"
#include "DSI/IEnvironment.h"
#include "DSI/IResult.h"
#include "DSI/IStatement.h"
#include "SQLEngine/DSIExtDataEngineContext.h"

#include <gtest/gtest.h>

#include <sqlext.h>

using namespace Tavro::Support;
using FerrowTest::TestDriverScript;

namespace {

class TestDriverHookTest : public LogTesting::ScratchLogTest
{
protected:
    void SetUp() override
    {
        LogTesting::ScratchLogTest::SetUp();
        m_driver.Attach(new FerrowTest::TestDSIDriver());
        // As the driver factory installs it: the statement's memory context
        // reads the process's driver.
        Tavro::DSI::DSIDriverSingleton::SetInstance(m_driver.Get(), 1);
        m_environment = m_driver->CreateEnvironment();
        m_connection = m_environment->CreateConnection();
        m_statement = m_connection->CreateStatement();
        // The ODBC layer gives every statement a listener.
        m_statement->RegisterWarningListener(&m_listener);
    }

    void TearDown() override
    {
        TestDriverScript::Reset();
        m_statement.Attach(nullptr);
        m_connection.Attach(nullptr);
        m_environment.Attach(nullptr);
        Tavro::DSI::DSIDriverSingleton::SetInstance(nullptr, 0);
        m_driver.Attach(nullptr);
        LogTesting::ScratchLogTest::TearDown();
    }

    // Metadata sources write their text through the platform's converter.
    FerrowTest::PlatformScope m_platform;
    FerrowTest::TypedDataSingletons m_typedData;
    AutoPtr<FerrowTest::TestDSIDriver> m_driver;
    AutoPtr<Tavro::DSI::IEnvironment> m_environment;
    AutoPtr<Tavro::DSI::IConnection> m_connection;
    AutoPtr<Tavro::DSI::IStatement> m_statement;
    FerrowTest::QuietWarningListener m_listener;
};

} // namespace

TEST_F(TestDriverHookTest, StatementsMakeTheScriptedEngineAndTheTestEngineOtherwise)
{
    const auto catalog = FerrowTest::MemoryCatalog::Sample();
    TestDriverScript::s_createDataEngine = [catalog](Tavro::DSI::IStatement* in_statement) {
        return AutoPtr<Tavro::DSI::IDataEngine>(new FerrowTest::MemoryDataEngine(in_statement, catalog));
    };
    AutoPtr<Tavro::DSI::IDataEngine> engine = m_statement->CreateDataEngine();
    auto* memory = dynamic_cast<FerrowTest::MemoryDataEngine*>(engine.Get());
    ASSERT_NE(nullptr, memory);

    // The driver's type names reach the engine's context through the driver's
    // own connection.
    memory->CreateContext();
    EXPECT_EQ(SQL_INTEGER, memory->GetContext()->GetSqlTypeForTypeName(tavro_wstring(L"int")));
    EXPECT_EQ(SQL_INTERVAL_DAY_TO_SECOND,
              memory->GetContext()->GetSqlTypeForTypeName(tavro_wstring(L"interval day to second")));
    AutoPtr<Tavro::DSI::IResult> tables = engine->MakeNewMetadataResult(
        Tavro::DSI::DSI_TABLE_METADATA, {Variant(), Variant(), Variant(tavro_wstring(L"%")), Variant()},
        tavro_wstring(L"\\"), tavro_wstring(L"\""), false);
    int rows = 0;
    while (tables->Move(Tavro::DSI::DSI_DIR_NEXT, 0))
    {
        ++rows;
    }
    EXPECT_EQ(2, rows);

    TestDriverScript::Reset();
    AutoPtr<Tavro::DSI::IDataEngine> plain = m_statement->CreateDataEngine();
    EXPECT_EQ(nullptr, dynamic_cast<FerrowTest::MemoryDataEngine*>(plain.Get()));
}
