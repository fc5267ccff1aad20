#include "driver/Core/DruneConnection.h"

#include "driver/Core/DruneConnEstablishThread.h"
#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneCurrentDatabaseManager.h"
#include "driver/Core/DruneStatement.h"
#include "driver/DataEngine/DruneMetadataFilterFactory.h"
#include "driver/DataEngine/DruneConnectionColumnCache.h"
#include "driver/DataEngine/TemporaryTable/DruneTemporaryTableManager.h"
#include "driver/DataEngine/TemporaryTable/HDFSFileManager.h"
#include "driver/HiveClient/DruneHiveClientFactory.h"
#include "driver/HiveClient/DruneSessionManager.h"
#include "driver/HiveClient/DruneSocketDeadline.h"
#include "driver/HiveClient/DruneTCLIServiceIf.h"
#include "driver/HiveClient/DruneHiveCxnPool.h"
#include "driver/HiveClient/IDruneHiveClient.h"
#include "driver/HiveClient/DruneSSPropertyManager.h"
#include "driver/HiveClient/DruneResultFileDownloadHandler.h"

#include "DSI/DSIConnPropertyKey.h"
#include "DSI/DSIEnvPropertyKey.h"
#include "DSI/DSIPropertyUtilities.h"
#include "DSI/IEnvironment.h"
#include "DriverSupport/DSConnectionSettingProperties.h"
#include "DriverSupport/DSConnectionUtils.h"
#include "DriverSupport/DSLogger.h"
#include "DriverSupport/DSLoggerFactory.h"
#include "DriverSupport/DSProductHelper.h"
#include "Support/CriticalSectionLock.h"
#include "Support/DiagState.h"
#include "Support/IMessageSource.h"
#include "Support/KeyName.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/InternalErrors.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/Security/KerberosInterfaces.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <iterator>
#include <vector>

#include <sqlext.h>

namespace Tavro {
namespace Drune {

using Support::AttributeData;
using Support::AutoPtr;
using Support::CriticalSectionLock;
using Support::tavro_wstring;

namespace {

const char CLASS_NAME[] = "FOConnection";

// The whole close of the session at disconnect, over every connection it
// tries: a server or network that stopped answering is not waited for the
// socket time-out.
constexpr std::chrono::seconds SESSION_CLOSE_BOUND(5);
// What of it the session's own connection may take to bring a late reply,
// and each connection to answer the close: a flow the network dropped
// silently leaves time for another connection.
constexpr std::chrono::milliseconds SESSION_CXN_LATE_REPLY_BOUND(1000);
constexpr std::chrono::milliseconds CLOSE_ATTEMPT_BOUND(1500);

// False when in_cxn is null, the deadline has passed, or the call failed on
// the way; true once the server answered.
bool CloseSessionOver(AutoPtr<DruneHiveCxnPool::HS2CxnWrapper> in_cxn, DruneSessionManager& io_sessions,
                      DruneSettings& io_settings, std::chrono::steady_clock::time_point in_deadline)
{
    if (in_cxn.IsNull() || nullptr == in_cxn->GetCxn() || DruneSocketDeadline::Clock::now() >= in_deadline)
    {
        return false;
    }
    const auto attemptDeadline = std::min(in_deadline, DruneSocketDeadline::Clock::now() + CLOSE_ATTEMPT_BOUND);
    DruneSocketDeadline bounded(in_cxn->GetCxn()->GetTSocketPtrRef(), io_settings, attemptDeadline);
    return io_sessions.TryCloseSession(*in_cxn->GetCxn());
}

// A new connection, opened within the deadline; null when none could be.
AutoPtr<DruneHiveCxnPool::HS2CxnWrapper> OpenCxnWithin(DruneHiveCxnPool& io_pool, DruneSettings& io_settings,
                                                       Support::ILogger& io_log,
                                                       std::chrono::steady_clock::time_point in_deadline)
{
    if (DruneSocketDeadline::Clock::now() >= in_deadline)
    {
        return AutoPtr<DruneHiveCxnPool::HS2CxnWrapper>();
    }
    try
    {
        apache::thrift::transport::TSocket* noSocket = nullptr;
        DruneSocketDeadline opening(noSocket, io_settings, in_deadline);
        AutoPtr<DruneHiveCxnPool::HS2CxnWrapper> cxn = io_pool.GetHS2Cxn();
        cxn->GetCxn()->Open();
        return cxn;
    }
    catch (const std::exception& e)
    {
        io_log.LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "Disconnect",
                          "A new connection to close the session on could not be opened: %s", e.what());
    }
    return AutoPtr<DruneHiveCxnPool::HS2CxnWrapper>();
}

// Numbers the connection logs of the process, whichever connection asks first.
Support::CriticalSection s_logCounterLock;
uint64_t s_logCounter = 0;

// For its lifetime, the connect's deadline, which bounds every wait of its
// sockets, is in_deadline unless an earlier one is on; then what was there
// before comes back.
class ConnectDeadlineScope
{
public:
    ConnectDeadlineScope(DruneSettings& io_settings, std::chrono::steady_clock::time_point in_deadline)
        : m_settings(io_settings), m_wasSet(io_settings.m_isLoginDeadlineSet), m_before(io_settings.m_loginDeadline)
    {
        if (!m_wasSet || in_deadline < m_before)
        {
            m_settings.m_loginDeadline = in_deadline;
        }
        m_settings.m_isLoginDeadlineSet = true;
    }

    ~ConnectDeadlineScope()
    {
        m_settings.m_isLoginDeadlineSet = m_wasSet;
        m_settings.m_loginDeadline = m_before;
    }

    ConnectDeadlineScope(const ConnectDeadlineScope&) = delete;
    ConnectDeadlineScope& operator=(const ConnectDeadlineScope&) = delete;

    // Whether a deadline was on before: it still bounds the waits afterwards.
    bool WasSet() const { return m_wasSet; }

private:
    DruneSettings& m_settings;
    const bool m_wasSet;
    const std::chrono::steady_clock::time_point m_before;
};

enum PropertyType
{
    UINT16,
    INT16,
    UINT32,
    INT32,
    UINT_NATIVE,
    WSTRING
};

// One connection property the product answers before the server is known.
struct PropertyValue
{
    DSI::DSIConnPropertyKey key;
    PropertyType type;
    uint64_t number;
    const char* text;
};

#define FERROW_NUMBER(key, type, value) \
    {                                   \
        DSI::key, type, value, nullptr  \
    }
#define FERROW_TEXT(key, value)     \
    {                               \
        DSI::key, WSTRING, 0, value \
    }

const PropertyValue CONNECTION_PROPERTIES[] = {
    FERROW_NUMBER(DSI_CONN_CATALOG_LOCATION, UINT16, 1),
    FERROW_NUMBER(DSI_CONN_CURSOR_COMMIT_BEHAVIOR, UINT16, 1),
    FERROW_NUMBER(DSI_CONN_CURSOR_ROLLBACK_BEHAVIOR, UINT16, 1),
    FERROW_NUMBER(DSI_CONN_NULL_COLLATION, UINT16, 1),
    FERROW_NUMBER(DSI_CONN_CORRELATION_NAME, UINT16, 2),
    FERROW_NUMBER(DSI_CONN_IDENTIFIER_CASE, UINT16, 2),
    FERROW_NUMBER(DSI_CONN_QUOTED_IDENTIFIER_CASE, UINT16, 2),
    FERROW_NUMBER(DSI_CONN_GROUP_BY, UINT16, 3),
    FERROW_NUMBER(DSI_CONN_MAX_CATALOG_NAME_LEN, UINT16, 128),
    FERROW_NUMBER(DSI_CONN_MAX_IDENTIFIER_LEN, UINT16, 128),
    FERROW_NUMBER(DSI_CONN_MAX_SCHEMA_NAME_LEN, UINT16, 128),
    FERROW_NUMBER(DSI_CONN_MAX_TABLE_NAME_LEN, UINT16, 256),
    FERROW_NUMBER(DSI_CONN_MAX_COLUMN_NAME_LEN, UINT16, 767),
    FERROW_NUMBER(DSI_CONN_ODBC_SQL_CONFORMANCE, INT16, 1),
    FERROW_NUMBER(DSI_CONN_CATALOG_USAGE, UINT32, 1),
    FERROW_NUMBER(DSI_CONN_AUTO_IPD, UINT32, 1),
    FERROW_NUMBER(DSI_CONN_AUTOCOMMIT, UINT32, 1),
    FERROW_NUMBER(DSI_CONN_CREATE_VIEW, UINT32, 1),
    FERROW_NUMBER(DSI_CONN_DROP_TABLE, UINT32, 1),
    FERROW_NUMBER(DSI_CONN_DROP_VIEW, UINT32, 1),
    FERROW_NUMBER(DSI_CONN_SQL_CONFORMANCE, UINT32, 1),
    FERROW_NUMBER(DSI_CONN_PARAM_ARRAY_SELECTS, UINT32, 1),
    FERROW_NUMBER(DSI_CONN_CONVERT_FUNCTIONS, UINT32, SQL_FN_CVT_CONVERT | SQL_FN_CVT_CAST),
    FERROW_NUMBER(DSI_CONN_PARAM_ARRAY_ROW_COUNTS, UINT32, 2),
    FERROW_NUMBER(DSI_CONN_DDL_INDEX, UINT32, 3),
    FERROW_NUMBER(DSI_CONN_STOP_ON_ERROR, UINT32, 3),
    FERROW_NUMBER(DSI_CONN_BATCH_ROW_COUNT, UINT32, 4),
    FERROW_NUMBER(DSI_CONN_INSERT_STATEMENT, UINT32, 5),
    FERROW_NUMBER(DSI_CONN_SCHEMA_USAGE, UINT32, 5),
    FERROW_NUMBER(DSI_CONN_OJ_CAPABILITIES, UINT32, 7),
    FERROW_NUMBER(DSI_CONN_PACKET_SIZE, UINT32, 1024),
    FERROW_TEXT(DSI_CONN_DBMS_NAME, "Spark SQL"),
    FERROW_TEXT(DSI_CONN_SERVER_NAME, "Spark SQL"),
    FERROW_TEXT(DSI_CONN_DBMS_VER, DRUNE_DEFAULT_DBMS_VER),
    FERROW_TEXT(DSI_CONN_CATALOG_NAME_SEPARATOR, "."),
    FERROW_TEXT(DSI_CONN_IDENTIFIER_QUOTE_CHAR, "`"),
    FERROW_TEXT(DSI_CONN_SCHEMA_TERM, "schema"),
    FERROW_TEXT(DSI_CONN_TABLE_TERM, "table"),
    FERROW_TEXT(DSI_CONN_SEARCH_PATTERN_ESCAPE, "\\"),
    FERROW_TEXT(DSI_CONN_ACCESSIBLE_TABLES, "Y"),
    FERROW_TEXT(DSI_CONN_CATALOG_NAME, "Y"),
    FERROW_TEXT(DSI_CONN_COLUMN_ALIAS, "Y"),
    FERROW_TEXT(DSI_CONN_DESCRIBE_PARAMETER, "Y"),
    FERROW_TEXT(DSI_CONN_EXPRESSIONS_IN_ORDERBY, "Y"),
    FERROW_TEXT(DSI_CONN_LIKE_ESCAPE_CLAUSE, "Y"),
    FERROW_TEXT(DSI_CONN_MAX_ROW_SIZE_INCLUDES_LONG, "Y"),
    FERROW_TEXT(DSI_CONN_OUTER_JOINS, "Y"),
    FERROW_TEXT(DSI_CONN_ACCESSIBLE_PROCEDURES, "N"),
    FERROW_TEXT(DSI_CONN_INTEGRITY, "N"),
    FERROW_TEXT(DSI_CONN_MULTIPLE_ACTIVE_TXN, "N"),
    FERROW_TEXT(DSI_CONN_ORDER_BY_COLUMNS_IN_SELECT, "N"),
    FERROW_TEXT(DSI_CONN_ROW_UPDATES, "N"),
    FERROW_TEXT(DSI_CONN_COLLATION_SEQ, ""),
    FERROW_TEXT(DSI_CONN_SPECIAL_CHARACTERS, ""),
    FERROW_TEXT(DSI_CONN_USER_NAME, ""),
    FERROW_NUMBER(DSI_CONN_ADVANCED_CURSOR_TYPES, UINT16, 0),
    FERROW_NUMBER(DSI_CONN_CONCAT_NULL_BEHAVIOR, UINT16, 0),
    FERROW_NUMBER(DSI_CONN_MAX_COLUMNS_IN_GROUP_BY, UINT16, 0),
    FERROW_NUMBER(DSI_CONN_MAX_COLUMNS_IN_INDEX, UINT16, 0),
    FERROW_NUMBER(DSI_CONN_MAX_COLUMNS_IN_ORDER_BY, UINT16, 0),
    FERROW_NUMBER(DSI_CONN_MAX_COLUMNS_IN_SELECT, UINT16, 0),
    FERROW_NUMBER(DSI_CONN_MAX_COLUMNS_IN_TABLE, UINT16, 0),
    FERROW_NUMBER(DSI_CONN_MAX_CONCURRENT_ACTIVITIES, UINT16, 0),
    FERROW_NUMBER(DSI_CONN_MAX_PROCEDURE_NAME_LEN, UINT16, 0),
    FERROW_NUMBER(DSI_CONN_MAX_TABLES_IN_SELECT, UINT16, 0),
    FERROW_NUMBER(DSI_CONN_MAX_USER_NAME_LEN, UINT16, 0),
    FERROW_NUMBER(DSI_CONN_NON_NULLABLE_COLUMNS, UINT16, 0),
    FERROW_NUMBER(DSI_CONN_TXN_CAPABLE, UINT16, 0),
    FERROW_NUMBER(DSI_CONN_ALTER_DOMAIN, UINT32, 0),
    FERROW_NUMBER(DSI_CONN_BOOKMARK_PERSISTENCE, UINT32, 0),
    FERROW_NUMBER(DSI_CONN_CONNECTION_DEAD, UINT32, 0),
    FERROW_NUMBER(DSI_CONN_CONNECTION_TIMEOUT, UINT32, 0),
    FERROW_NUMBER(DSI_CONN_LOGIN_TIMEOUT, UINT32, 0),
    FERROW_NUMBER(DSI_CONN_TRANSACTION_ISOLATION, UINT32, 0),
    FERROW_NUMBER(DSI_CONN_CREATE_ASSERTION, UINT32, 0),
    FERROW_NUMBER(DSI_CONN_CREATE_CHARACTER_SET, UINT32, 0),
    FERROW_NUMBER(DSI_CONN_CREATE_COLLATION, UINT32, 0),
    FERROW_NUMBER(DSI_CONN_CREATE_DOMAIN, UINT32, 0),
    FERROW_NUMBER(DSI_CONN_CREATE_SCHEMA, UINT32, 0),
    FERROW_NUMBER(DSI_CONN_CREATE_TRANSLATION, UINT32, 0),
    FERROW_NUMBER(DSI_CONN_DEFAULT_TXN_ISOLATION, UINT32, 0),
    FERROW_NUMBER(DSI_CONN_DROP_ASSERTION, UINT32, 0),
    FERROW_NUMBER(DSI_CONN_DROP_CHARACTER_SET, UINT32, 0),
    FERROW_NUMBER(DSI_CONN_DROP_COLLATION, UINT32, 0),
    FERROW_NUMBER(DSI_CONN_DROP_DOMAIN, UINT32, 0),
    FERROW_NUMBER(DSI_CONN_DROP_SCHEMA, UINT32, 0),
    FERROW_NUMBER(DSI_CONN_DROP_TRANSLATION, UINT32, 0),
    FERROW_NUMBER(DSI_CONN_INDEX_KEYWORDS, UINT32, 0),
    FERROW_NUMBER(DSI_CONN_MAX_ASYNC_CONCURRENT_STATEMENTS, UINT32, 0),
    FERROW_NUMBER(DSI_CONN_MAX_BINARY_LITERAL_LEN, UINT32, 0),
    FERROW_NUMBER(DSI_CONN_MAX_CHAR_LITERAL_LEN, UINT32, 0),
    FERROW_NUMBER(DSI_CONN_MAX_INDEX_SIZE, UINT32, 0),
    FERROW_NUMBER(DSI_CONN_MAX_ROW_SIZE, UINT32, 0),
    FERROW_NUMBER(DSI_CONN_MAX_STATEMENT_LEN, UINT32, 0),
    // DATABASE() is written as the server's current_database().
    FERROW_NUMBER(DSI_CONN_SYSTEM_FUNCTIONS, UINT32, SQL_FN_SYS_DBNAME | SQL_FN_SYS_IFNULL),
    FERROW_NUMBER(DSI_CONN_TIMEDATE_ADD_INTERVALS, UINT32, 0),
    FERROW_NUMBER(DSI_CONN_TIMEDATE_DIFF_INTERVALS, UINT32, 0),
    FERROW_NUMBER(DSI_CONN_TXN_ISOLATION_OPTION, UINT32, 0),
    FERROW_NUMBER(DSI_CONN_BATCH_SUPPORT, UINT32, 0),
    FERROW_NUMBER(DSI_CONN_DYNAMIC_CURSOR_ATTRIBUTES1, UINT32, 0),
    FERROW_NUMBER(DSI_CONN_DYNAMIC_CURSOR_ATTRIBUTES2, UINT32, 0),
    FERROW_NUMBER(DSI_CONN_FORWARD_ONLY_CURSOR_ATTRIBUTES1, UINT32, 0),
    FERROW_NUMBER(DSI_CONN_FORWARD_ONLY_CURSOR_ATTRIBUTES2, UINT32, 0),
    FERROW_NUMBER(DSI_CONN_INFO_SCHEMA_VIEWS, UINT32, 0),
    FERROW_NUMBER(DSI_CONN_KEYSET_CURSOR_ATTRIBUTES1, UINT32, 0),
    FERROW_NUMBER(DSI_CONN_KEYSET_CURSOR_ATTRIBUTES2, UINT32, 0),
    FERROW_NUMBER(DSI_CONN_STATIC_CURSOR_ATTRIBUTES1, UINT32, 0),
    FERROW_NUMBER(DSI_CONN_STATIC_CURSOR_ATTRIBUTES2, UINT32, 0),
    FERROW_NUMBER(DSI_CONN_SQL92_FOREIGN_KEY_DELETE_RULE, UINT32, 0),
    FERROW_NUMBER(DSI_CONN_SQL92_FOREIGN_KEY_UPDATE_RULE, UINT32, 0),
    FERROW_NUMBER(DSI_CONN_SQL92_GRANT, UINT32, 0),
    FERROW_NUMBER(DSI_CONN_SQL92_REVOKE, UINT32, 0),
    FERROW_NUMBER(DSI_CONN_ANSI_APP, INT32, 0),
    FERROW_NUMBER(DSI_CONN_QUIET_MODE, UINT_NATIVE, 0),
    FERROW_NUMBER(DSI_CONN_CURSOR_SENSITIVITY, UINT_NATIVE, 0),
};

#undef FERROW_NUMBER
#undef FERROW_TEXT

AutoPtr<AttributeData> MakeNumber(const PropertyValue& in_property)
{
    switch (in_property.type)
    {
    case UINT16:
        return AttributeData::MakeNewUInt16AttributeData(static_cast<uint16_t>(in_property.number));
    case INT16:
        return AttributeData::MakeNewInt16AttributeData(static_cast<int16_t>(in_property.number));
    case UINT32:
        return AttributeData::MakeNewUInt32AttributeData(static_cast<uint32_t>(in_property.number));
    case INT32:
        return AttributeData::MakeNewInt32AttributeData(static_cast<int32_t>(in_property.number));
    case UINT_NATIVE:
    case WSTRING:
        break;
    }
    return AttributeData::MakeNewUIntNativeAttributeData(in_property.number);
}

// The value of each property above, made once, and whether it is the
// default a new connection already reads: a connection copies only the
// others.
struct ConnectionPropertyValue
{
    AutoPtr<AttributeData> value;
    bool isSharedDefault;
};

const std::vector<ConnectionPropertyValue>& ConnectionPropertyValues()
{
    static const std::vector<ConnectionPropertyValue> s_values = [] {
        std::vector<ConnectionPropertyValue> values;
        values.reserve(std::size(CONNECTION_PROPERTIES));
        for (const PropertyValue& property : CONNECTION_PROPERTIES)
        {
            AutoPtr<AttributeData> value =
                (WSTRING == property.type) ? AttributeData::MakeNewWStringAttributeData(Support::KeyName(property.text))
                                           : MakeNumber(property);
            const bool isSharedDefault = DSI::DSIConnection::IsSharedDefault(property.key, *value);
            values.push_back(ConnectionPropertyValue{std::move(value), isSharedDefault});
        }
        return values;
    }();
    return s_values;
}

// The credentials of a connection made without any: a sign-in that needs a
// Kerberos token fails with the driver's own error instead.
class AbsentCredentials : public Support::ICredentials
{
public:
    AutoPtr<Support::ISecurityContext> GetSecurityContext(const tavro_wstring&) override { ThrowNoCredentials(); }
    AutoPtr<Support::ISecurityContext> GetSecurityContext(const tavro_wstring&, const tavro_wstring&) override
    {
        ThrowNoCredentials();
    }
    tavro_wstring GetName() override { return tavro_wstring(); }
    void ExecuteAs(PrivilegedAction& in_action) override { in_action.DoAction(); }

private:
    [[noreturn]] static void ThrowNoCredentials()
    {
        TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR,
                                           tavro_wstring("DruneNoKerberosCredentials")));
    }
};

} // namespace

DruneConnection::DruneConnection(DSI::IEnvironment* in_environment, Support::ICredentials* in_credentials)
    : OAuthConnection(in_environment),
      m_settings(&m_fetchCapabilityLock, &m_emulationLock, &m_cloudFetchTestLock),
      m_resetSettings(&m_fetchCapabilityLock, &m_emulationLock, &m_cloudFetchTestLock),
      m_credentials(in_credentials)
{
    Support::ILogger& log = *GetLog();
    log.LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "FOConnection");
    DriverSupport::DSProductHelper::LogProductInfo(log);
    DruneResultFileDownloadHandler::LogCurlInfo(log);
    SetConnectionPropertyValues();
    AttributeData* odbcVersion = in_environment->GetProperty(DSI::DSI_ENV_ODBC_VERSION);
    if (nullptr != odbcVersion)
    {
        m_settings.m_odbcVersion = odbcVersion->GetInt32Value();
    }
    StoreDriverVersionProperty();
    m_quotedIDManager.Attach(new DruneQuotedIDManager(log, m_settings, GetMessageSource()));
    m_serverSidePropertyManagers.push_back(m_quotedIDManager.Get());
    m_uniqueColumnNameManager.Attach(new DruneUniqueColumnNameManager(log, m_settings, GetMessageSource()));
    m_serverSidePropertyManagers.push_back(m_uniqueColumnNameManager.Get());
}

DruneConnection::~DruneConnection()
{
    try
    {
        m_log->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "~FOConnection");
        Disconnect();
    }
    catch (...)
    {
        // Nothing may leave a destructor. The members still held go in the
        // order Disconnect keeps; a session left open ends on the server.
    }
}

void DruneConnection::SetConnectionPropertyValues()
{
    DSI::DSIPropertyUtilities::SetReadOnly(this, false);
    DSI::DSIPropertyUtilities::SetStoredProcedureSupport(this, true);
    // Most values are the defaults a new connection already reads: those are
    // not copied to it. None of these keys does more than store its value
    // when set, and the log still shows each call.
    const std::vector<ConnectionPropertyValue>& values = ConnectionPropertyValues();
    for (size_t i = 0; i < std::size(CONNECTION_PROPERTIES); ++i)
    {
        const DSI::DSIConnPropertyKey key = CONNECTION_PROPERTIES[i].key;
        const bool isLoginTimeout = DSI::DSI_CONN_LOGIN_TIMEOUT == key;
        if (values[i].isSharedDefault && StillReadsSharedDefault(key))
        {
            if (!isLoginTimeout)
            {
                m_log->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "SetProperty");
            }
            continue;
        }
        if (isLoginTimeout)
        {
            // Straight into the property map: the connection's own SetProperty
            // would record it as a login time-out the application gave.
            DSIConnection::SetProperty(key, values[i].value->Clone());
        }
        else
        {
            SetProperty(key, values[i].value->Clone());
        }
    }
}

void DruneConnection::SetStringConnectionProperty(DSI::DSIConnPropertyKey in_key, const char* in_value)
{
    SetProperty(in_key, AttributeData::MakeNewWStringAttributeData(tavro_wstring(in_value)));
}

void DruneConnection::StoreDriverVersionProperty()
{
    m_customProperties[DRUNE_CUSTOM_CONN_PROP_DRIVER_VERSION] =
        AttributeData::MakeNewWStringAttributeData(tavro_wstring(DRUNE_DRIVER_VERSION));
}

AutoPtr<DSI::IStatement> DruneConnection::CreateStatement()
{
    m_log->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "CreateStatement");
    return AutoPtr<DSI::IStatement>(new DruneStatement(*this, m_settings));
}

AutoPtr<DSI::IMetadataFilterFactory> DruneConnection::CreateMetadataFilterFactory()
{
    return AutoPtr<DSI::IMetadataFilterFactory>(new DruneMetadataFilterFactory(this));
}

DruneHiveClientFactory* DruneConnection::GetClientFactory()
{
    if (m_clientFactory.IsNull())
    {
        Support::IWarningListener* listener = GetWarningListener();
        if (nullptr == listener)
        {
            TAVROTHROW_INVALID_OPR(tavro_wstring("DruneConnection::GetClientFactory without a warning listener"));
        }
        Support::ICredentials* credentials = m_credentials;
        if (nullptr == credentials)
        {
            if (m_absentCredentials.IsNull())
            {
                m_absentCredentials.Attach(new AbsentCredentials());
            }
            credentials = m_absentCredentials.Get();
        }
        m_clientFactory.Attach(CreateClientFactory(*listener, *credentials));
    }
    return m_clientFactory.Get();
}

DruneHiveClientFactory* DruneConnection::CreateClientFactory(Support::IWarningListener& in_warningListener,
                                                             Support::ICredentials& in_credentials)
{
    return new DruneHiveClientFactory(m_settings, *m_log, in_warningListener, in_credentials,
                                      *GetCurrentDatabaseManager(), GetMessageSource().Get(),
                                      m_serverSidePropertyManagers);
}

DruneCurrentDatabaseManager* DruneConnection::GetCurrentDatabaseManager()
{
    if (m_currentDatabaseManager.IsNull())
    {
        m_currentDatabaseManager.Attach(new DruneCurrentDatabaseManager(*m_log, m_settings, *this));
    }
    return m_currentDatabaseManager.Get();
}

DruneSessionManager* DruneConnection::GetSessionManager()
{
    return GetClientFactory()->GetSessionManager();
}

HDFSFileManager* DruneConnection::GetHDFSFileManager()
{
    if (m_hdfsFileManager.IsNull())
    {
        m_hdfsFileManager.Attach(new HDFSFileManager(
            m_settings.m_webHdfsHost + ":" + std::to_string(m_settings.m_webHdfsPort), m_settings, *m_log));
    }
    return m_hdfsFileManager.Get();
}

DruneTemporaryTableManager* DruneConnection::GetTemporaryTableManager()
{
    CriticalSectionLock lock(m_tempTableLock);
    if (m_temporaryTableManager.IsNull())
    {
        m_temporaryTableManager.Attach(
            new DruneTemporaryTableManager(m_settings, *GetClientFactory(), *GetHDFSFileManager(), *m_log,
                                           GetCurrentDatabaseManager()->GetCurrentCatalog()));
    }
    return m_temporaryTableManager.Get();
}

DruneConnectionColumnCache& DruneConnection::GetColumnCache()
{
    DruneConnectionColumnCache* const made = m_madeColumnCache.load(std::memory_order_acquire);
    if (nullptr != made)
    {
        return *made;
    }
    CriticalSectionLock lock(m_columnCacheLock);
    if (m_columnCache.IsNull())
    {
        m_columnCache.Attach(new DruneConnectionColumnCache(m_settings.m_metadataCacheLifetime));
        m_madeColumnCache.store(m_columnCache.Get(), std::memory_order_release);
    }
    return *m_columnCache;
}

void DruneConnection::ForgetKeptColumns()
{
    // A cache made before the connect would keep a lifetime not yet read.
    CriticalSectionLock lock(m_columnCacheLock);
    if (!m_columnCache.IsNull())
    {
        m_columnCache->Forget();
    }
}

void DruneConnection::Disconnect()
{
    m_log->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "Disconnect");
    CleanUpConnEstablishThread();
    // Servers before Hive 0.14 have no temporary tables of their own: the
    // manager's destruction sweeps what expired on the server and in HDFS,
    // even when no statement used a temporary table.
    if (m_settings.m_enableTempTable && m_settings.m_isConnectionEstablished && 0 == m_settings.m_hiveMajorVersion &&
        m_settings.m_hiveMinorVersion <= 13)
    {
        GetTemporaryTableManager();
    }
    // The temporary-table manager borrows the WebHDFS client and the client
    // factory, and sweeps while the session is still open; then the session
    // closes; the factory takes its session manager and its pool with it;
    // the current-database manager, which they borrow, goes last.
    m_temporaryTableManager.Attach(nullptr);
    {
        // A reconnect on this handle may reach another server.
        CriticalSectionLock lock(m_columnCacheLock);
        m_madeColumnCache.store(nullptr, std::memory_order_release);
        m_columnCache.Attach(nullptr);
    }
    m_hdfsFileManager.Attach(nullptr);
    CloseServerSession();
    m_clientFactory.Attach(nullptr);
    m_currentDatabaseManager.Attach(nullptr);
    m_keywords.clear();
    // The server-side property managers stay registered: only the
    // constructor makes them, and a reconnect on this handle needs both.
    m_settings = DruneSettings(&m_fetchCapabilityLock, &m_emulationLock, &m_cloudFetchTestLock);
}

void DruneConnection::CloseServerSession()
{
    // Only a session manager that was built can hold a session: a connect
    // refused before it was built (its settings refused) leaves nothing to
    // close, and building one now would refuse them again.
    DruneSessionManager* sessions = m_clientFactory.IsNull() ? nullptr : m_clientFactory->FindSessionManager();
    if (nullptr == sessions || !sessions->IsSessionOpen())
    {
        return;
    }
    // A session left open holds a server thread and its state for days (the
    // servers' idle-session time-out), so the close is tried over the
    // session's own connection, then any other the server takes: it closes
    // a session over any of them.
    DruneHiveCxnPool* pool = m_clientFactory->FindBackendCxnPool();
    const std::chrono::seconds bound = (m_settings.m_sessionCloseTimeout > 0 &&
                                        std::chrono::seconds(m_settings.m_sessionCloseTimeout) < SESSION_CLOSE_BOUND)
                                           ? std::chrono::seconds(m_settings.m_sessionCloseTimeout)
                                           : SESSION_CLOSE_BOUND;
    const auto deadline = DruneSocketDeadline::Clock::now() + bound;
    const std::string session = sessions->OpenSessionText();
    const bool isClosed =
        CloseSessionOver(pool->GetIdleSessionCxn(SESSION_CXN_LATE_REPLY_BOUND), *sessions, m_settings, deadline) ||
        CloseSessionOver(pool->GetIdleHS2Cxn(), *sessions, m_settings, deadline) ||
        CloseSessionOver(OpenCxnWithin(*pool, m_settings, *m_log, deadline), *sessions, m_settings, deadline);
    if (!isClosed)
    {
        m_log->LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "Disconnect",
                          "No connection to the server could close session %s within %d s; the session is given up.",
                          session.c_str(), static_cast<int>(bound.count()));
        sessions->AbandonSession();
    }
    // What is left may face a server that stopped answering: nothing waits
    // for it as it closes.
    pool->DiscardIdleConnections();
}

AttributeData* DruneConnection::GetCustomProperty(int32_t in_key)
{
    auto found = m_customProperties.find(in_key);
    return m_customProperties.end() == found ? nullptr : found->second.Get();
}

Support::AttributeType DruneConnection::GetCustomPropertyType(int32_t in_key)
{
    auto found = CUSTOM_CONN_PROP_TYPE_MAP.find(in_key);
    return CUSTOM_CONN_PROP_TYPE_MAP.end() == found ? OAuthConnection::GetCustomPropertyType(in_key) : found->second;
}

bool DruneConnection::IsCustomProperty(int32_t in_key)
{
    return 0 != CUSTOM_CONN_PROP_TYPE_MAP.count(in_key) || OAuthConnection::IsCustomProperty(in_key);
}

Support::ILogger* DruneConnection::GetLog()
{
    if (m_log.IsNull())
    {
        CriticalSectionLock lock(s_logCounterLock);
        const uint64_t number = s_logCounter++;
        m_log.Attach(DriverSupport::DSLoggerFactory::CreateLogger(
            DriverSupport::DSProductHelper::GetStandardizedConnectionLogFileName(number)));
    }
    return m_log.Get();
}

DriverSupport::DSLogger* DruneConnection::GetDSLogger()
{
    return m_log.Get();
}

bool DruneConnection::CanPrompt(const DSI::ConnectionSettingsRequest&)
{
    return false;
}

bool DruneConnection::PromptDialog(DSI::DSIConnSettingResponseMap&, DSI::DSIConnSettingRequestMap&, void*,
                                   DSI::PromptType)
{
    m_log->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "PromptDialog");
    return false;
}

AutoPtr<DriverSupport::DSConnectionSettingProperties>
DruneConnection::GetConnectionSettingProperties(const SettingsMap* in_settings)
{
    bool takesPrecedence = false;
    if (nullptr != in_settings)
    {
        takesPrecedence = DriverSupport::DSConnectionUtils::IsDriverConfigTakePrecedence(*in_settings, m_log.Get(),
                                                                                         GetConnectionKeyAliasesMap());
    }
    else
    {
        tavro_wstring value;
        takesPrecedence =
            DriverSupport::DSConnectionUtils::ReadDriverWideSetting(DRUNE_DRIVER_CONFIG_TAKE_PRECEDENCE_KEY, value,
                                                                    GetConnectionKeyAliasesMap(), m_log.Get()) &&
            tavro_wstring("1") == value;
    }
    return AutoPtr<DriverSupport::DSConnectionSettingProperties>(
        new DriverSupport::DSConnectionSettingProperties(DriverSupport::DSConnectionSettingProperties::SharingAliases(
            true, takesPrecedence, GetConnectionKeyAliasesMap(), false, true)));
}

void DruneConnection::HandleDoReset()
{
    m_log->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "HandleDoReset");
    SetConnectionPropertyValues();
    StoreDriverVersionProperty();
    m_settings = m_resetSettings;
    if (m_settings.m_isConnectionEstablished)
    {
        // The reset returned every property to its default, those the
        // server's identity decided too.
        SetServerDependentProperties();
        SetConnectionPropertiesAfterConnect();
        GetSessionManager()->ReinitializeSession();
    }
}

void DruneConnection::Establish()
{
    m_log->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "Establish");
    // A short-lived client: opening its connection and the session is the
    // test; the session manager keeps the session.
    AutoPtr<IDruneHiveClient> client = GetClientFactory()->CreateClient(nullptr);
    client->TestConnection();
}

namespace {

// A failure of service discovery, which names the ensemble it asked.
bool IsZooKeeperFailure(const Support::ErrorException& in_error)
{
    return tavro_wstring("DruneZkConnError") == in_error.GetLocalizableDiagnostic().GetMessageKey();
}

} // namespace

void DruneConnection::ConnectWithinLoginTimeout(const std::function<void()>& in_connect)
{
    if (!m_settings.m_isLoginTimeoutSet || 0 == m_settings.m_loginTimeout)
    {
        in_connect();
        return;
    }
    const uint32_t seconds = m_settings.m_loginTimeout;
    const auto loginDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    try
    {
        ConnectDeadlineScope deadline(m_settings, loginDeadline);
        in_connect();
    }
    catch (Support::ErrorException& e)
    {
        // Refused credentials stay what they are; any other failure once the
        // time-out ran out is the time-out's doing, since every wait ended
        // at it.
        if (std::chrono::steady_clock::now() < loginDeadline || Support::DIAG_INVALID_AUTH_SPEC == e.GetStateKey())
        {
            throw;
        }
        m_log->LogError(DRUNE_LOG_NAMESPACE, CLASS_NAME, "Establish",
                        "The login time-out of %u s ended the connect: %s", static_cast<unsigned>(seconds),
                        e.GetMessageText(nullptr, "en-US").GetAsUTF8().c_str());
        // A reply the time-out cut off leaves its connection out of step.
        GetClientFactory()->GetBackendCxnPool()->DiscardIdleConnections();
        // A server that took the connection and never answered may speak
        // another framing: the text that says so stays.
        // So does a ZooKeeper ensemble that never answered: its text names
        // the ensemble and the wait the time-out cut short.
        if (tavro_wstring("TEServerDidNotAnswer") == e.GetLocalizableDiagnostic().GetMessageKey() ||
            IsZooKeeperFailure(e))
        {
            TAVROTHROW(Support::ErrorException(Support::DIAG_TIMEOUT_EXPIRED, e.GetLocalizableDiagnostic()));
        }
        TAVROTHROW(Support::ErrorException(Support::DIAG_TIMEOUT_EXPIRED, DRUNE_ERROR,
                                           tavro_wstring("DruneLoginTimeoutError"),
                                           std::vector<tavro_wstring>{tavro_wstring(std::to_string(seconds))}));
    }
    // The connections opened meanwhile wait by the socket time-out alone.
    GetClientFactory()->UpdateHS2BackendCxnsSocketTimeout();
}

void DruneConnection::EstablishInternal(int in_seconds)
{
    m_log->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "EstablishInternal");
    if (in_seconds < 1)
    {
        Establish();
        return;
    }
    CleanUpConnEstablishThread();
    bool isBoundedAfterwards = false;
    {
        // The worker's waits end with the time-out as well, so that once the
        // application has its answer nothing is left waiting for the server,
        // and the worker is joined at once.
        ConnectDeadlineScope deadline(m_settings, std::chrono::steady_clock::now() + std::chrono::seconds(in_seconds));
        isBoundedAfterwards = deadline.WasSet();
        m_connEstablishThread.Attach(new DruneConnEstablishThread(*this, static_cast<unsigned int>(in_seconds)));
        m_connEstablishThread->Start();
        try
        {
            m_connEstablishThread->ThrowIfNotSuccess();
        }
        catch (...)
        {
            CleanUpConnEstablishThread();
            // A reply the time-out cut off leaves its connection out of step.
            GetClientFactory()->GetBackendCxnPool()->DiscardIdleConnections();
            throw;
        }
        CleanUpConnEstablishThread();
    }
    if (!isBoundedAfterwards)
    {
        GetClientFactory()->UpdateHS2BackendCxnsSocketTimeout();
    }
}

void DruneConnection::CleanUpConnEstablishThread()
{
    if (!m_connEstablishThread.IsNull())
    {
        m_connEstablishThread->Join();
        m_connEstablishThread.Attach(nullptr);
    }
}

} // namespace Drune
} // namespace Tavro
