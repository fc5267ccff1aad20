#include "TestDSIDriver.h"

#include "EveryBulkRow.h"
#include "TestDataEngine.h"

#include "DSI/DSIDriverFactory.h"
#include "DSI/DSISqlToCBulkConverterFactory.h"
#include "DSI/DSIExceptionUtilities.h"
#include "DSI/IQueryExecutor.h"
#include "DSI/ODBCSemantics.h"
#include "Support/AttributeData.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/Security/KerberosInterfaces.h"

#include <unistd.h>

namespace FerrowTest {

using Tavro::Support::AttributeData;
using Tavro::Support::AutoPtr;

std::vector<std::pair<Tavro::DSI::DSIDriverPropertyKey, std::shared_ptr<AttributeData>>>
    TestDriverScript::s_driverProperties;
Tavro::Support::ILogger* TestDriverScript::s_driverLog = nullptr;
std::set<Tavro::DSI::DSIConnPropertyKey> TestDriverScript::s_unsupportedValues;
std::map<Tavro::DSI::DSIConnPropertyKey, std::shared_ptr<AttributeData>> TestDriverScript::s_similarValues;
std::vector<std::wstring> TestDriverScript::s_requiredSettings;
std::vector<std::wstring> TestDriverScript::s_optionalSettings;
std::function<void(const Tavro::DSI::DSIConnSettingRequestMap&, Tavro::DSI::DSIConnSettingResponseMap&)>
    TestDriverScript::s_updateSettings;
std::atomic<bool> TestDriverScript::s_canPrompt{false};
std::function<bool(Tavro::DSI::DSIConnSettingResponseMap&, Tavro::DSI::DSIConnSettingRequestMap&)>
    TestDriverScript::s_promptDialog;
std::shared_ptr<Tavro::Support::ErrorException> TestDriverScript::s_connectError;
std::shared_ptr<Tavro::Support::ErrorException> TestDriverScript::s_beginError;
std::shared_ptr<Tavro::Support::ErrorException> TestDriverScript::s_commitError;
std::shared_ptr<Tavro::Support::ErrorException> TestDriverScript::s_rollbackError;
std::function<void(Tavro::DSI::IConnection&, int)> TestDriverScript::s_onEndTransaction;
std::atomic<TestDriverScript::DriverStep> TestDriverScript::s_failingStep{TestDriverScript::NO_STEP};
std::atomic<int> TestDriverScript::s_stepFailures{0};
std::function<void()> TestDriverScript::s_raiseAtStep;
std::atomic<Tavro::Support::ThreadEventHandler> TestDriverScript::s_eventHandler{nullptr};
std::atomic<TestDriverScript::LocalCredentials> TestDriverScript::s_localCredentials{
    TestDriverScript::SYSTEM_CREDENTIALS};
std::atomic<int> TestDriverScript::s_connectionsWithCredentials{0};
std::atomic<int> TestDriverScript::s_connects{0};
std::atomic<int> TestDriverScript::s_prompts{0};
std::atomic<int> TestDriverScript::s_disconnects{0};
std::atomic<int> TestDriverScript::s_begins{0};
std::atomic<int> TestDriverScript::s_commits{0};
std::atomic<int> TestDriverScript::s_rollbacks{0};

Tavro::DSI::IConnection* (*TestDriverScript::s_createConnection)(Tavro::DSI::IEnvironment*) = nullptr;
void (*TestDriverScript::s_registerMessages)(Tavro::DSI::DSIMessageSource&) = nullptr;

std::atomic<int> TestDSIDriver::s_liveDrivers{0};
std::atomic<int> TestDriverFactory::s_calls{0};
std::atomic<TestDriverFactory::Behaviour> TestDriverFactory::s_behaviour{TestDriverFactory::CREATE};

namespace {

const Tavro::DSI::DSIDriverFactoryRegistration s_registration(&TestDriverFactory::Create);

void TellEndOfTransaction(Tavro::DSI::IConnection& in_connection)
{
    if (TestDriverScript::s_onEndTransaction)
    {
        TestDriverScript::s_onEndTransaction(in_connection,
                                             TestDriverScript::s_commits + TestDriverScript::s_rollbacks);
    }
}

// A copy of the scripted error, raised; nothing when none is scripted.
void RaiseIfScripted(const std::shared_ptr<Tavro::Support::ErrorException>& in_error)
{
    if (in_error)
    {
        TAVROTHROW(Tavro::Support::ErrorException(*in_error));
    }
}

// A principal that no security service knows: enough for the objects that
// only hold credentials.
class TestCredentials : public Tavro::Support::ICredentials
{
public:
    AutoPtr<Tavro::Support::ISecurityContext> GetSecurityContext(const Tavro::Support::tavro_wstring&) override
    {
        return AutoPtr<Tavro::Support::ISecurityContext>();
    }
    AutoPtr<Tavro::Support::ISecurityContext> GetSecurityContext(const Tavro::Support::tavro_wstring&,
                                                                 const Tavro::Support::tavro_wstring&) override
    {
        return AutoPtr<Tavro::Support::ISecurityContext>();
    }
    Tavro::Support::tavro_wstring GetName() override { return Tavro::Support::tavro_wstring(L"test@FERROW.TEST"); }
    void ExecuteAs(PrivilegedAction& in_action) override { in_action.DoAction(); }
};

class TestCredentialFactory : public Tavro::Support::ICredentialFactory
{
public:
    AutoPtr<Tavro::Support::ICredentials> GetLocalCredentials() override
    {
        return AutoPtr<Tavro::Support::ICredentials>(new TestCredentials());
    }
    AutoPtr<Tavro::Support::ICredentials> GetAuthenticatedCredentials(
        Tavro::Support::AutoArrayPtr<unsigned char>, Tavro::Support::AutoArrayPtr<unsigned char>&) override
    {
        return AutoPtr<Tavro::Support::ICredentials>();
    }
};
void FailIfScripted(TestDriverScript::DriverStep in_step)
{
    if ((in_step == TestDriverScript::s_failingStep) && (TestDriverScript::s_stepFailures-- > 0))
    {
        TestDriverScript::s_raiseAtStep();
    }
}

} // namespace

std::atomic<int> TestDriverScript::s_zeroSizeDescriptions(0);
std::function<void(uint16_t, short*, unsigned long*, short*, short*)> TestDriverScript::s_describeParamHook;

std::atomic<bool> TestDriverScript::s_lengthUnknown(false);
std::shared_ptr<Tavro::Support::ErrorException> TestDriverScript::s_bindParameterError;
std::function<AutoPtr<Tavro::DSI::IQueryExecutor>(const TestPrepareCall&)> TestDriverScript::s_prepare;
std::function<AutoPtr<Tavro::DSI::IDataEngine>(Tavro::DSI::IStatement*)> TestDriverScript::s_createDataEngine;
std::atomic<bool> TestDriverScript::s_strictForwardOnly(true);
std::atomic<uint64_t> TestDriverScript::s_rowLimit(0);
std::atomic<int> TestDriverScript::s_rowLimitReached(0);
std::atomic<bool> TestDriverScript::s_sampleData(false);
std::atomic<TestDriverScript::BulkFactory> TestDriverScript::s_bulkFactory(TestDriverScript::TEST_BULK_CONVERTERS);
std::atomic<int> TestDriverScript::s_waitingForCancel(0);

void TestDriverScript::Reset()
{
    s_lengthUnknown = false;
    s_bindParameterError.reset();
    s_prepare = nullptr;
    s_createDataEngine = nullptr;
    s_strictForwardOnly = true;
    s_rowLimit = 0;
    s_rowLimitReached = 0;
    s_sampleData = false;
    s_bulkFactory = TEST_BULK_CONVERTERS;
    s_driverProperties.clear();
    s_driverLog = nullptr;
    s_unsupportedValues.clear();
    s_similarValues.clear();
    s_requiredSettings.clear();
    s_optionalSettings.clear();
    s_updateSettings = nullptr;
    s_canPrompt = false;
    s_promptDialog = nullptr;
    s_prompts = 0;
    s_connectError.reset();
    s_beginError.reset();
    s_commitError.reset();
    s_rollbackError.reset();
    s_onEndTransaction = nullptr;
    s_eventHandler = nullptr;
    s_localCredentials = SYSTEM_CREDENTIALS;
    s_connectionsWithCredentials = 0;
    s_failingStep = NO_STEP;
    s_stepFailures = 0;
    s_raiseAtStep = nullptr;
    s_connects = 0;
    s_disconnects = 0;
    s_begins = 0;
    s_commits = 0;
    s_rollbacks = 0;
    s_zeroSizeDescriptions = 0;
    s_describeParamHook = nullptr;
    TestCatalogScript::Reset();
}

void TestConnection::Connect(const Tavro::DSI::DSIConnSettingRequestMap& in_settings)
{
    ++TestDriverScript::s_connects;
    RaiseIfScripted(TestDriverScript::s_connectError);
    m_connectionSettings = in_settings;
    SetLocaleIfNeeded(in_settings);
    const auto sampleData = in_settings.find(Tavro::Support::tavro_wstring(L"SampleData"));
    m_hasSampleData = TestDriverScript::s_sampleData ||
                      ((in_settings.end() != sampleData) && (sampleData->second.GetWStringValue().GetAsUTF8() == "1"));
    const auto sampleBulk = in_settings.find(Tavro::Support::tavro_wstring(L"SampleBulk"));
    m_hasSampleBulk = m_hasSampleData && (in_settings.end() != sampleBulk) &&
                      (sampleBulk->second.GetWStringValue().GetAsUTF8() == "1");
    {
        // Each connection starts with an empty sink.
        std::lock_guard<std::mutex> lock(m_sampleSink.m_mutex);
        m_sampleSink.m_rows.clear();
    }
    m_isConnected = true;
}

void TestConnection::UpdateConnectionSettings(const Tavro::DSI::DSIConnSettingRequestMap& in_settings,
                                              Tavro::DSI::DSIConnSettingResponseMap& out_needed)
{
    for (const std::wstring& key : TestDriverScript::s_requiredSettings)
    {
        VerifyRequiredSetting(Tavro::Support::tavro_wstring(key), in_settings, out_needed);
    }
    for (const std::wstring& key : TestDriverScript::s_optionalSettings)
    {
        VerifyOptionalSetting(Tavro::Support::tavro_wstring(key), in_settings, out_needed);
    }
    if (TestDriverScript::s_updateSettings)
    {
        TestDriverScript::s_updateSettings(in_settings, out_needed);
    }
}

bool TestConnection::CanPrompt(const Tavro::DSI::ConnectionSettingsRequest&)
{
    return TestDriverScript::s_canPrompt;
}

bool TestConnection::PromptDialog(Tavro::DSI::DSIConnSettingResponseMap& io_responseSettings,
                                  Tavro::DSI::DSIConnSettingRequestMap& io_connectionSettings, void* in_parentWindow,
                                  Tavro::DSI::PromptType in_promptType)
{
    ++TestDriverScript::s_prompts;
    if (!TestDriverScript::s_promptDialog)
    {
        return DSIConnection::PromptDialog(io_responseSettings, io_connectionSettings, in_parentWindow, in_promptType);
    }
    return TestDriverScript::s_promptDialog(io_responseSettings, io_connectionSettings);
}

void TestConnection::Disconnect()
{
    ++TestDriverScript::s_disconnects;
    m_isConnected = false;
}

void TestConnection::BeginTransaction()
{
    ++TestDriverScript::s_begins;
    RaiseIfScripted(TestDriverScript::s_beginError);
}

void TestConnection::Commit()
{
    ++TestDriverScript::s_commits;
    TellEndOfTransaction(*this);
    RaiseIfScripted(TestDriverScript::s_commitError);
}

void TestConnection::Rollback()
{
    ++TestDriverScript::s_rollbacks;
    TellEndOfTransaction(*this);
    RaiseIfScripted(TestDriverScript::s_rollbackError);
}

bool TestConnection::IsValueSupported(Tavro::DSI::DSIConnPropertyKey in_key, const AttributeData& in_value)
{
    if (TestDriverScript::s_unsupportedValues.count(in_key))
    {
        return false;
    }
    return DSIConnection::IsValueSupported(in_key, in_value);
}

Tavro::Support::tavro_wstring TestConnection::GetDataSourceName()
{
    const auto found = m_connectionSettings.find(Tavro::Support::tavro_wstring(L"DSN"));
    return (m_connectionSettings.end() == found) ? Tavro::Support::tavro_wstring(L"") : found->second.GetWStringValue();
}

bool TestConnection::GetNewSimilarValue(Tavro::DSI::DSIConnPropertyKey in_key, AttributeData& io_value)
{
    const auto found = TestDriverScript::s_similarValues.find(in_key);
    if (TestDriverScript::s_similarValues.end() == found)
    {
        return false;
    }
    io_value.Assign(*found->second);
    return true;
}

Tavro::DSI::ISqlToCBulkConverterFactory* TestConnection::GetSqlToCBulkConverterFactory()
{
    const TestDriverScript::BulkFactory choice =
        m_hasSampleBulk ? TestDriverScript::DSI_BULK_FACTORY_EVERY_ROW : TestDriverScript::s_bulkFactory.load();
    switch (choice)
    {
    case TestDriverScript::DSI_BULK_FACTORY:
        return DSIConnection::GetSqlToCBulkConverterFactory();
    case TestDriverScript::DSI_BULK_FACTORY_EVERY_ROW:
        // Statements of the connection may fetch on several threads.
        std::call_once(m_everyRowFactoryMade, [this] {
            m_everyRowFactory.Attach(new Tavro::DSI::DSISqlToCBulkConverterFactory(*this, EveryBulkRowTable()));
        });
        return m_everyRowFactory.Get();
    case TestDriverScript::TEST_BULK_CONVERTERS:
    default:
        return &m_bulkConverterFactory;
    }
}

AutoPtr<Tavro::DSI::IStatement> TestConnection::CreateStatement()
{
    return AutoPtr<Tavro::DSI::IStatement>(new TestStatement(this));
}

AutoPtr<Tavro::DSI::IDataEngine> TestStatement::CreateDataEngine()
{
    if (TestDriverScript::s_createDataEngine)
    {
        return TestDriverScript::s_createDataEngine(this);
    }
    return AutoPtr<Tavro::DSI::IDataEngine>(new TestDataEngine(this));
}

AutoPtr<Tavro::DSI::IConnection> TestEnvironment::CreateConnection()
{
    if (nullptr != TestDriverScript::s_createConnection)
    {
        return AutoPtr<Tavro::DSI::IConnection>(TestDriverScript::s_createConnection(this));
    }
    return AutoPtr<Tavro::DSI::IConnection>(new TestConnection(this));
}

AutoPtr<Tavro::DSI::IConnection> TestEnvironment::CreateConnection(Tavro::Support::ICredentials* in_credentials)
{
    if (nullptr == in_credentials)
    {
        // The base's answer, which the environment base's tests check.
        return DSIEnvironment::CreateConnection(in_credentials);
    }
    ++TestDriverScript::s_connectionsWithCredentials;
    if (nullptr != TestDriverScript::s_createConnection)
    {
        return AutoPtr<Tavro::DSI::IConnection>(TestDriverScript::s_createConnection(this));
    }
    return AutoPtr<Tavro::DSI::IConnection>(new TestConnection(this));
}

AutoPtr<Tavro::Support::ICredentialFactory> TestDSIDriver::CreateCredentialFactory()
{
    switch (TestDriverScript::s_localCredentials.load())
    {
    case TestDriverScript::NO_CREDENTIALS:
        return AutoPtr<Tavro::Support::ICredentialFactory>();
    case TestDriverScript::TEST_CREDENTIALS:
        return AutoPtr<Tavro::Support::ICredentialFactory>(new TestCredentialFactory());
    case TestDriverScript::SYSTEM_CREDENTIALS:
    default:
        return DSIDriver::CreateCredentialFactory();
    }
}

TestDSIDriver::TestDSIDriver()
{
    SetProperty(Tavro::DSI::DSI_DRIVER_DRIVER_NAME,
                AttributeData::MakeNewWStringAttributeData(Tavro::Support::tavro_wstring(DRIVER_NAME)));
    SetProperty(Tavro::DSI::DSI_DRIVER_DRIVER_VER,
                AttributeData::MakeNewWStringAttributeData(Tavro::Support::tavro_wstring(DRIVER_VERSION)));
    SetProperty(Tavro::DSI::DSI_DRIVER_DATABASE_CHAR_ENCODING,
                AttributeData::MakeNewInt16AttributeData(Tavro::Support::ENC_UTF_8));
    SetProperty(Tavro::DSI::DSI_DRIVER_DATABASE_WCHAR_ENCODING,
                AttributeData::MakeNewInt16AttributeData(Tavro::Support::ENC_UTF_8));
    SetProperty(Tavro::DSI::DSI_DRIVER_USE_LOCAL_CREDENTIALS, AttributeData::MakeNewUInt32AttributeData(1));
    for (const auto& property : TestDriverScript::s_driverProperties)
    {
        SetProperty(property.first, property.second->Clone());
    }
    if (nullptr != TestDriverScript::s_registerMessages)
    {
        TestDriverScript::s_registerMessages(GetDSIMessageSource());
    }
    ++s_liveDrivers;
}

Tavro::Support::ILogger* TestDSIDriver::GetDriverLog()
{
    FailIfScripted(TestDriverScript::LOG_STEP);
    return (nullptr != TestDriverScript::s_driverLog) ? TestDriverScript::s_driverLog : DSIDriver::GetDriverLog();
}

Tavro::Support::ThreadEventHandler TestDSIDriver::GetEventHandler()
{
    FailIfScripted(TestDriverScript::EVENT_HANDLER_STEP);
    return TestDriverScript::s_eventHandler.load();
}

TestDSIDriver::~TestDSIDriver()
{
    --s_liveDrivers;
}

namespace {

// The default semantics, but lengths can be scripted unknown.
class TestSemantics : public Tavro::DSI::ODBCSemantics
{
public:
    bool IsLengthKnown(const Tavro::Support::SqlTypeMetadata& in_metadata) override
    {
        return !TestDriverScript::s_lengthUnknown && ODBCSemantics::IsLengthKnown(in_metadata);
    }

    void SqlBindParameterPostHook(Tavro::DSI::IStatement&, uint16_t, Tavro::DSI::DSIParameterType, int16_t, int16_t,
                                  uint64_t, int16_t, bool, int64_t, Tavro::Support::SqlTypeMetadata&,
                                  Tavro::Support::SqlCTypeMetadata&) override
    {
        RaiseIfScripted(TestDriverScript::s_bindParameterError);
    }

    bool StrictFowardOnlyCursorOrientation(Tavro::DSI::IConnection&) override
    {
        return TestDriverScript::s_strictForwardOnly;
    }

    uint64_t GetRowLimit(Tavro::DSI::IStatement&) const override { return TestDriverScript::s_rowLimit; }

    void OnRowLimitReached(Tavro::DSI::IStatement&) const override { ++TestDriverScript::s_rowLimitReached; }

    void OnSqlDescribeParamReturnsZeroSize(Tavro::DSI::IStatement&) const override
    {
        ++TestDriverScript::s_zeroSizeDescriptions;
    }

    void SQLDescribeParamPostHook(Tavro::DSI::IStatement&, uint16_t in_number, short* io_dataType,
                                  unsigned long* io_parameterSize, short* io_decimalDigits, short* io_nullable,
                                  const Tavro::Support::SqlTypeMetadata&) override
    {
        if (TestDriverScript::s_describeParamHook)
        {
            TestDriverScript::s_describeParamHook(in_number, io_dataType, io_parameterSize, io_decimalDigits,
                                                  io_nullable);
        }
    }
};

} // namespace

AutoPtr<Tavro::DSI::ODBCSemantics> TestDSIDriver::CreateODBCSemantics()
{
    FailIfScripted(TestDriverScript::SEMANTICS_STEP);
    return AutoPtr<Tavro::DSI::ODBCSemantics>(new TestSemantics());
}

AutoPtr<Tavro::DSI::IEnvironment> TestDSIDriver::CreateEnvironment()
{
    FailIfScripted(TestDriverScript::ENVIRONMENT_STEP);
    return AutoPtr<Tavro::DSI::IEnvironment>(new TestEnvironment(this));
}

AutoPtr<Tavro::DSI::DSIDriver> TestDriverFactory::Create(uint64_t& out_instanceID)
{
    ++s_calls;
    out_instanceID = static_cast<uint64_t>(getpid());
    switch (s_behaviour.load())
    {
    case RAISE:
        TAVROTHROW(Tavro::Support::ErrorException(Tavro::Support::DIAG_GENERAL_ERROR, Tavro::Support::DSI_ERROR,
                                                  Tavro::Support::tavro_wstring(L"DriverFactoryFailed")));
    case RETURN_NONE:
        return AutoPtr<Tavro::DSI::DSIDriver>();
    case CREATE:
    default:
        return AutoPtr<Tavro::DSI::DSIDriver>(new TestDSIDriver());
    }
}

} // namespace FerrowTest
