// A small in-memory driver built on the DSI bases, for tests of the bases,
// of start-up and of the ODBC layer above them: registered through the driver
// factory seam as the product driver would be. Test programs that link it get
// it registered when they load. What it answers is scripted by each test
// through TestDriverScript.
#pragma once

#include "DSI/DSIConnection.h"
#include "DSI/DSIDriver.h"
#include "DSI/DSIEnvironment.h"
#include "DSI/DSIStatement.h"
#include "DSI/IConnection.h"
#include "SampleData.h"
#include "TestBulkConverters.h"
#include "Support/AttributeData.h"
#include "Support/IMessageSource.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/ThreadPool.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Tavro {
namespace DSI {
class DSIMessageSource;
class IQueryExecutor;
} // namespace DSI
} // namespace Tavro

namespace FerrowTest {

// What a data engine was asked to prepare.
struct TestPrepareCall
{
    Tavro::DSI::IConnection& m_connection;
    const Tavro::Support::tavro_wstring& m_sqlText;
    // The executor is to describe its own parameters.
    bool m_describeParameters;
    // SetDirectExecute came first.
    bool m_isDirectExecute;
};

// What the test driver and its objects answer. A test sets what it needs
// before the objects are used (threads it starts see it) and calls Reset at
// its end.
struct TestDriverScript
{
    // Driver properties set over the driver's own when a driver is made.
    static std::vector<std::pair<Tavro::DSI::DSIDriverPropertyKey, std::shared_ptr<Tavro::Support::AttributeData>>>
        s_driverProperties;
    // The driver's log instead of its log file, when set (not owned).
    static Tavro::Support::ILogger* s_driverLog;
    // Connection properties whose values the connection refuses.
    static std::set<Tavro::DSI::DSIConnPropertyKey> s_unsupportedValues;
    // For a refused property: the similar value the connection offers in its
    // place (none offered for a property without an entry).
    static std::map<Tavro::DSI::DSIConnPropertyKey, std::shared_ptr<Tavro::Support::AttributeData>> s_similarValues;
    // Settings a connect needs: reported as still required or optional when
    // the request lacks them.
    static std::vector<std::wstring> s_requiredSettings;
    static std::vector<std::wstring> s_optionalSettings;
    // Runs after those, for answers they cannot give (labels, allowed
    // values, processed settings, refusals of given settings).
    static std::function<void(const Tavro::DSI::DSIConnSettingRequestMap&, Tavro::DSI::DSIConnSettingResponseMap&)>
        s_updateSettings;
    // Whether the connection can show a dialog: a headless test host cannot
    // (false, the default). The dialog itself, when a test gives one: it
    // fills the settings (true) or is cancelled (false).
    static std::atomic<bool> s_canPrompt;
    static std::function<bool(Tavro::DSI::DSIConnSettingResponseMap&, Tavro::DSI::DSIConnSettingRequestMap&)>
        s_promptDialog;
    // Raised (a copy) by Connect, BeginTransaction, Commit and Rollback when
    // set.
    static std::shared_ptr<Tavro::Support::ErrorException> s_connectError;
    static std::shared_ptr<Tavro::Support::ErrorException> s_beginError;
    static std::shared_ptr<Tavro::Support::ErrorException> s_commitError;
    static std::shared_ptr<Tavro::Support::ErrorException> s_rollbackError;
    // Told of every commit and rollback (the connection, then how many
    // commits and rollbacks there were, this one included) before the
    // scripted error; may post a warning or throw.
    static std::function<void(Tavro::DSI::IConnection&, int)> s_onEndTransaction;
    // A step of the driver that raises: the first s_stepFailures calls of it
    // call s_raiseAtStep (which throws), later ones work.
    enum DriverStep
    {
        NO_STEP,
        LOG_STEP,           // GetDriverLog
        SEMANTICS_STEP,     // CreateODBCSemantics
        EVENT_HANDLER_STEP, // GetEventHandler
        ENVIRONMENT_STEP    // CreateEnvironment
    };
    static std::atomic<DriverStep> s_failingStep;
    static std::atomic<int> s_stepFailures;
    static std::function<void()> s_raiseAtStep;
    // The driver's event handler (none by default).
    static std::atomic<Tavro::Support::ThreadEventHandler> s_eventHandler;
    // The credential factory the driver gives: the security singleton's (the
    // machine's Kerberos cache), none, or one whose local credentials are a
    // test principal's.
    enum LocalCredentials
    {
        SYSTEM_CREDENTIALS,
        NO_CREDENTIALS,
        TEST_CREDENTIALS
    };
    static std::atomic<LocalCredentials> s_localCredentials;
    // Connections the environment made with credentials.
    static std::atomic<int> s_connectionsWithCredentials;
    // How often each was called.
    static std::atomic<int> s_connects;
    static std::atomic<int> s_prompts;
    static std::atomic<int> s_disconnects;
    static std::atomic<int> s_begins;
    static std::atomic<int> s_commits;
    static std::atomic<int> s_rollbacks;
    // How often the semantics heard that SQLDescribeParam reports a size of
    // 0; and what its hook after SQLDescribeParam does with the parameter
    // number and the four outputs (nothing when unset).
    static std::atomic<int> s_zeroSizeDescriptions;
    static std::function<void(uint16_t, short*, unsigned long*, short*, short*)> s_describeParamHook;
    // The driver's semantics answer that no type's length is known.
    static std::atomic<bool> s_lengthUnknown;
    // Raised (a copy) by the semantics' hook after SQLBindParameter when set.
    static std::shared_ptr<Tavro::Support::ErrorException> s_bindParameterError;
    // What a statement's data engine prepares a text into (none: preparing
    // is not supported).
    static std::function<Tavro::Support::AutoPtr<Tavro::DSI::IQueryExecutor>(const TestPrepareCall&)> s_prepare;
    // Makes each statement's data engine in place of the test data engine
    // when set, so that an engine of a higher layer (the SQL engine's) is
    // reached through this driver.
    static std::function<Tavro::Support::AutoPtr<Tavro::DSI::IDataEngine>(Tavro::DSI::IStatement*)>
        s_createDataEngine;
    // Whether the semantics hold forward-only cursors to SQL_FETCH_NEXT
    // (true) or let them skip rows forward.
    static std::atomic<bool> s_strictForwardOnly;
    // The semantics' row limit (0: none), and how often it was reached.
    static std::atomic<uint64_t> s_rowLimit;
    static std::atomic<int> s_rowLimitReached;
    // Connections made from now on have the sample data, whatever their
    // settings say.
    static std::atomic<bool> s_sampleData;
    // The bulk converter factory connections hand out: the test driver's few
    // converters, the connection base's (the rows of the builder table
    // switched on), or the base's over every row of the table, switched on
    // or not, for rows still to be switched on.
    enum BulkFactory
    {
        TEST_BULK_CONVERTERS,
        DSI_BULK_FACTORY,
        DSI_BULK_FACTORY_EVERY_ROW
    };
    static std::atomic<BulkFactory> s_bulkFactory;
    // Sample executions waiting in WAIT FOR CANCEL now.
    static std::atomic<int> s_waitingForCancel;

    // A driver library built on these objects may give connections of its
    // own (the environment then makes every connection through the creator)
    // and register its own message files on each driver made. Set once by a
    // static initialiser of that library, and not reset.
    static Tavro::DSI::IConnection* (*s_createConnection)(Tavro::DSI::IEnvironment* in_environment);
    static void (*s_registerMessages)(Tavro::DSI::DSIMessageSource& io_source);

    static void Reset();
};

// A connection whose outcomes the script decides.
class TestConnection : public Tavro::DSI::DSIConnection
{
public:
    explicit TestConnection(Tavro::DSI::IEnvironment* in_environment) : DSIConnection(in_environment) {}

    using DSIConnection::Connect;
    using DSIConnection::PromptDialog;
    using DSIConnection::UpdateConnectionSettings;
    void Connect(const Tavro::DSI::DSIConnSettingRequestMap& in_settings) override;
    void UpdateConnectionSettings(const Tavro::DSI::DSIConnSettingRequestMap& in_settings,
                                  Tavro::DSI::DSIConnSettingResponseMap& out_needed) override;
    void Disconnect() override;
    bool CanPrompt(const Tavro::DSI::ConnectionSettingsRequest& in_request) override;
    bool PromptDialog(Tavro::DSI::DSIConnSettingResponseMap& io_responseSettings,
                      Tavro::DSI::DSIConnSettingRequestMap& io_connectionSettings, void* in_parentWindow,
                      Tavro::DSI::PromptType in_promptType) override;
    void BeginTransaction() override;
    void Commit() override;
    void Rollback() override;
    bool IsValueSupported(Tavro::DSI::DSIConnPropertyKey in_key, const Tavro::Support::AttributeData& in_value) override;
    bool GetNewSimilarValue(Tavro::DSI::DSIConnPropertyKey in_key, Tavro::Support::AttributeData& io_value) override;
    Tavro::Support::AutoPtr<Tavro::DSI::IStatement> CreateStatement() override;
    void DoReset() override {}

    // The data source of the settings it is connected with now: a reconnect
    // elsewhere answers the new one.
    Tavro::Support::tavro_wstring GetDataSourceName() override;

    bool IsConnected() const { return m_isConnected; }

    // Whether it was connected with SampleData=1 (or the script turns the
    // sample data on): its statements then run on the sample data.
    bool HasSampleData() const { return m_hasSampleData; }
    SampleSink& GetSampleSink() { return m_sampleSink; }
    // Whether it was connected with SampleData=1 and SampleBulk=1: its
    // sample results then offer segments, which the connection's factory
    // over every row of the bulk builder table converts.
    bool HasSampleBulk() const { return m_hasSampleBulk; }

    // As the script's s_bulkFactory says; with SampleBulk=1 the factory over
    // every row whatever the script says.
    Tavro::DSI::ISqlToCBulkConverterFactory* GetSqlToCBulkConverterFactory() override;

private:
    bool m_isConnected = false;
    bool m_hasSampleData = false;
    bool m_hasSampleBulk = false;
    SampleSink m_sampleSink;
    TestBulkConverterFactory m_bulkConverterFactory;
    Tavro::Support::AutoPtr<Tavro::DSI::ISqlToCBulkConverterFactory> m_everyRowFactory;
    std::once_flag m_everyRowFactoryMade;
};

// A statement with the DSI defaults and the test data engine.
class TestStatement : public Tavro::DSI::DSIStatement
{
public:
    explicit TestStatement(Tavro::DSI::IConnection* in_connection) : DSIStatement(in_connection) {}

    Tavro::Support::AutoPtr<Tavro::DSI::IDataEngine> CreateDataEngine() override;
};

class TestEnvironment : public Tavro::DSI::DSIEnvironment
{
public:
    explicit TestEnvironment(Tavro::DSI::IDriver* in_driver) : DSIEnvironment(in_driver) {}

    Tavro::Support::AutoPtr<Tavro::DSI::IConnection> CreateConnection() override;
    // With credentials: counted (the connection does not use them); without:
    // refused, as the base does.
    Tavro::Support::AutoPtr<Tavro::DSI::IConnection> CreateConnection(Tavro::Support::ICredentials* in_credentials) override;
};

// The driver: as a product driver does, it sets its name and version, UTF-8
// database encodings and the use of local credentials.
class TestDSIDriver : public Tavro::DSI::DSIDriver
{
public:
    static constexpr const char* DRIVER_NAME = "Ferrow Test Driver";
    static constexpr const char* DRIVER_VERSION = "07.08.0009";

    TestDSIDriver();
    ~TestDSIDriver() override;

    Tavro::Support::AutoPtr<Tavro::DSI::IEnvironment> CreateEnvironment() override;

    // As the script says.
    Tavro::Support::AutoPtr<Tavro::Support::ICredentialFactory> CreateCredentialFactory() override;

    // The script's log when it names one.
    Tavro::Support::ILogger* GetDriverLog() override;

    // The script's handler.
    Tavro::Support::ThreadEventHandler GetEventHandler() override;

    Tavro::Support::AutoPtr<Tavro::DSI::ODBCSemantics> CreateODBCSemantics() override;

    // The bases' protected helpers, for tests of their rules.
    using DSIDriver::ClearPropertyValues;
    using DSIDriver::SetDefaultDriverVersion;

    // Drivers alive in the process.
    static std::atomic<int> s_liveDrivers;
};

// What the registered factory does on its next calls, and how often it ran.
struct TestDriverFactory
{
    enum Behaviour
    {
        CREATE,     // a new TestDSIDriver
        RAISE,      // raises an ErrorException, as a failing product driver would
        RETURN_NONE // returns no driver
    };

    static std::atomic<int> s_calls;
    static std::atomic<Behaviour> s_behaviour;

    // The registered creator: writes the process id.
    static Tavro::Support::AutoPtr<Tavro::DSI::DSIDriver> Create(uint64_t& out_instanceID);
};

} // namespace FerrowTest
