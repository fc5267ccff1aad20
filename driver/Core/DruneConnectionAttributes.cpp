// Connection attributes the application sets on a live connection: the
// current catalog, the login time-out and the OAuth refresh request.
#include "driver/Core/DruneConnection.h"

#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneCurrentDatabaseManager.h"
#include "driver/Core/DruneStatement.h"
#include "driver/DataEngine/DruneMetadataCache.h"
#include "driver/DataEngine/DruneQueryExecutor.h"
#include "driver/HiveClient/DruneHiveClientFactory.h"
#include "driver/HiveClient/DruneQueryExecutionContext.h"
#include "driver/HiveClient/IDruneHiveClient.h"
#include "driver/Utils/DruneUtils.h"

#include "DSI/DSIConnPropertyKey.h"
#include "DSI/IDataEngine.h"
#include "DSI/IQueryExecutor.h"
#include "DriverSupport/DSConnectionSettingProperties.h"
#include "DriverSupport/DSLogger.h"
#include "Support/ConnectionSettingParser.h"
#include "Support/DiagState.h"
#include "Support/IWarningListener.h"
#include "Support/NarrowStringUtilities.h"

namespace Tavro {
namespace Drune {

using Support::AttributeData;
using Support::AutoPtr;
using Support::tavro_wstring;

namespace {

const char CLASS_NAME[] = "FOConnection";

// The comparison goes through IsEqualCI on the UTF-8 form, unlike the exact lookup in
// IsCatalogListedByServer.
bool IsSyntheticCatalog(const tavro_wstring& in_name)
{
    return Support::IsEqualCI(in_name.GetAsUTF8(), DRUNE_CATALOG);
}

// use CATALOG `name`, every backquote inside the name doubled.
std::string UseCatalogStatement(const std::string& in_name)
{
    // The name a`b comes out as `a``b` after the keywords. Without the doubling, a backquote
    // inside the name would end the quoted identifier early and the rest would be read as SQL.
    std::string statement = std::string(HQL_KEYWORD_USE) + " CATALOG " + DRUNE_IDENTIFIER_QUOTE_CHAR;
    // Going byte by byte is enough for UTF-8: the bytes of a multi-byte character all have the
    // high bit set, so none of them can be mistaken for the ASCII quote.
    for (const char byte : in_name)
    {
        statement += byte;
        if (DRUNE_IDENTIFIER_QUOTE_CHAR[0] == byte)
        {
            statement += byte;
        }
    }
    return statement + DRUNE_IDENTIFIER_QUOTE_CHAR;
}

} // namespace

// Takes one of three routes: a server without catalogs gets the value stored locally, a synthetic
// name the server would not accept is also only stored locally, and any other name is sent to the
// server as a statement. Ownership of the value passes in, and the first two routes hand it on to
// the base class.
void DruneConnection::ChangeCurrentCatalog(AutoPtr<AttributeData> in_value)
{
    // Copied out first, because in_value is moved away on the local routes while the name is still
    // needed for the checks and the statement.
    const tavro_wstring name = *in_value->GetWStringValue();
    if (!m_settings.m_isServerSupportsCatalogs)
    {
        DSIConnection::SetProperty(DSI::DSI_CONN_CURRENT_CATALOG, std::move(in_value));
        return;
    }
    if (!m_settings.m_isSyntheticCatalogValidServerSideCurrentCatalog && IsSyntheticCatalog(name))
    {
        m_log->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "SetCurrentCatalog");
        DSIConnection::SetProperty(DSI::DSI_CONN_CURRENT_CATALOG, std::move(in_value));
        return;
    }
    // The manager records the catalog, and stores it through
    // SetCurrentCatalog, once the server has taken the statement.
    AutoPtr<IDruneHiveClient> client = GetClientFactory()->CreateClient(nullptr);
    // On this route in_value is not stored; a fresh attribute is built from the name in
    // SetCurrentCatalog instead.
    GetCurrentDatabaseManager()->ExecuteDatabaseOrCatalogSettingStatement(UseCatalogStatement(name.GetAsUTF8()),
                                                                          *client, WILL_NOT_CANCEL);
}

void DruneConnection::SetProperty(DSI::DSIConnPropertyKey in_key, AutoPtr<AttributeData> in_value)
{
    m_log->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "SetProperty");
    if (DSI::DSI_CONN_CURRENT_CATALOG == in_key)
    {
        // This branch returns rather than falling through to the base call at the end: the value
        // has been moved from, and storing the catalog is already settled by ChangeCurrentCatalog.
        // If the change throws, the kept columns are not dropped.
        ChangeCurrentCatalog(std::move(in_value));
        // Tables named without a catalog may now be other tables.
        ForgetKeptColumns();
        return;
    }
    if (DSI::DSI_CONN_LOGIN_TIMEOUT == in_key)
    {
        // The flag is set for any value, 0 included, so an explicit 0 can be told apart from a
        // time-out the application never gave.
        m_settings.m_loginTimeout = in_value->GetUInt32Value();
        m_settings.m_isLoginTimeoutSet = true;
    }
    else if (DSI::DSI_CONN_REFRESH_MODEL == in_key && -1 == in_value->GetInt16Value())
    {
        // Just the value -1 asks for a reload; any other value of this key is simply stored below.
        AttributeData* stored = GetProperty(DSI::DSI_CONN_CONNECTION_STRING);
        if (nullptr != stored)
        {
            RefreshOAuthParams(*stored->GetWStringValue());
        }
        else
        {
            // Nothing to reload from: the application learns that the
            // tokens stay as they are.
            m_log->LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "SetProperty",
                              "Refresh requested without a stored connection string; nothing reloaded.");
            // The listener may be absent, in which case the log line is the sole trace of the
            // skipped reload.
            if (nullptr != GetWarningListener())
            {
                GetWarningListener()->PostWarning(Support::DIAG_GENERAL_WARNING, DRUNE_ERROR,
                                                  tavro_wstring("DruneRefreshWithoutConnectionString"), -1, -1);
            }
        }
    }
    // A refresh request also ends here, so its -1 is stored as the property value after the reload
    // or the warning.
    DSIConnection::SetProperty(in_key, std::move(in_value));
}

// Settles the answer from the settings where it can and asks the server last, since that costs a
// statement and a catalog listing. Without catalog support, the synthetic name is the one valid
// answer.
bool DruneConnection::IsValidCatalog(const tavro_wstring& in_catalog)
{
    m_log->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "IsValidCatalog");
    const bool isSynthetic = IsSyntheticCatalog(in_catalog);
    if (!m_settings.m_isServerSupportsCatalogs)
    {
        return isSynthetic;
    }
    if (isSynthetic)
    {
        if (!m_settings.m_isSyntheticCatalogValidDriverSideCurrentCatalog)
        {
            return false;
        }
        // The driver accepts the name but the server would not know it, so looking it up in the
        // server's list would be the wrong test. ChangeCurrentCatalog keeps such a name local for
        // the same reason.
        if (!m_settings.m_isSyntheticCatalogValidServerSideCurrentCatalog)
        {
            return true;
        }
    }
    else if (in_catalog.IsEmpty() && !m_settings.m_isAllowEmptyStringCurrentCatalog)
    {
        return false;
    }
    // A synthetic name gets this far when both of its flags are on, and an empty name when the
    // empty string is allowed. With validation off, any such name is accepted unseen, and a bad
    // one shows up when the statement runs.
    if (!m_settings.m_isValidateCatalogAgainstServer)
    {
        return true;
    }
    return IsCatalogListedByServer(in_catalog);
}

bool DruneConnection::IsCatalogListedByServer(const tavro_wstring& in_catalog)
{
    // A statement of its own, with its own client and a cache that lives
    // only for this question.
    AutoPtr<DSI::IStatement> statement = CreateStatement();
    // The cast is unchecked and relies on CreateStatement producing a DruneStatement. The cache is
    // built on that statement's client, so the statement is declared first and destroyed last.
    DruneStatement& drune = static_cast<DruneStatement&>(*statement);
    DruneMetadataCache cache(*drune.GetClient(), m_settings, *m_log, GetCurrentDatabaseManager()->GetCurrentCatalog());
    // Exact: letter case counts.
    return 0 != cache.GetCatalogs().count(in_catalog.GetAsUTF8());
}

void DruneConnection::SetCurrentCatalog(const std::string& in_name)
{
    m_log->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "SetCurrentCatalog");
    // Calls the base class directly. Going through this class's SetProperty would lead back into
    // ChangeCurrentCatalog and send the statement again.
    DSIConnection::SetProperty(DSI::DSI_CONN_CURRENT_CATALOG,
                               AttributeData::MakeNewWStringAttributeData(tavro_wstring(in_name)));
}

// Accepts any key without error and stores nothing; the value is released when the parameter goes
// out of scope.
void DruneConnection::SetCustomProperty(int32_t, AutoPtr<AttributeData>)
{
    m_log->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "SetCustomProperty");
}

// Obtains the translated text by preparing the statement and reading it back from the executor;
// nothing is executed here.
void DruneConnection::ToNativeSQL(const tavro_wstring& in_sql, tavro_wstring& out_nativeSql)
{
    m_log->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "ToNativeSQL");
    // Destroyed in reverse: the executor, the engine, then the statement.
    DruneStatement statement(*this, m_settings);
    AutoPtr<DSI::IDataEngine> engine = statement.CreateDataEngine();
    AutoPtr<DSI::IQueryExecutor> executor = engine->Prepare(in_sql);
    const DruneQueryExecutor* serverExecutor = dynamic_cast<const DruneQueryExecutor*>(executor.Get());
    if (nullptr == serverExecutor)
    {
        // The SQL engine answers the statement itself (the system
        // environment table): no text reaches the server.
        out_nativeSql = in_sql;
        return;
    }
    const std::string& text = serverExecutor->GetStatementString();
    // The size is a byte count, not a character count, and is passed with the encoding so that
    // non-ASCII text is converted properly.
    out_nativeSql = tavro_wstring(text.data(), static_cast<int32_t>(text.size()), Support::ENC_UTF_8);
}

// Parses the stored connection string again into local maps and loads just the OAuth part of
// m_settings from it, so the other live settings are not reset to their values at connect time.
void DruneConnection::RefreshOAuthParams(const tavro_wstring& in_connectionString)
{
    m_log->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "RefreshOAuthParams");
    SettingsMap settings;
    Support::ConnectionSettingMap raw;
    Support::ConnectionSettingParser::ParseConnectionString(in_connectionString, settings, raw);
    // The properties object is given the address of the local map, so the map has to be declared
    // before it and outlive it.
    AutoPtr<DriverSupport::DSConnectionSettingProperties> properties = GetConnectionSettingProperties(&settings);
    m_settings.m_oauthSettings.Load(settings, m_log.Get(), DruneUtils::GetEncryptionProps(), nullptr, *properties,
                                    m_tokenRefreshSqlState);
}

} // namespace Drune
} // namespace Tavro
