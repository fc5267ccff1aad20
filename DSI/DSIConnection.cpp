#include "DSI/DSIConnection.h"

#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIConnProperties.h"
#include "DSI/DSIDefaultMetadataFilterFactory.h"
#include "DSI/DSIException.h"
#include "DSI/DSIPropertyUtilities.h"
#include "DSI/DSISqlToCBulkConverterFactory.h"
#include "DSI/ICollation.h"
#include "DSI/IDriver.h"
#include "DSI/IEnvironment.h"
#include "DSI/InvalidCatalogException.h"
#include "Support/CriticalSectionLock.h"
#include "Support/IMessageSource.h"
#include "Support/SecretRedaction.h"
#include "Support/Tavro.h"
#include "Support/TavroSettingReader.h"
#include "Support/TypedDataWrapper/SqlCDataPool.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"
#include "Support/UtilityFactory.h"

#include <mutex>
#include <string>
#include <vector>

namespace Tavro {
namespace DSI {

using Support::AttributeData;
using Support::AutoPtr;
using Support::CriticalSectionLock;
using Support::tavro_wstring;
using Support::Variant;

namespace {

// The fixed defaults of the keys a connection installs, made once per process
// and never changed; each connection copies only those it reads, so it does
// not build and free them all.
const AttributeData* SharedDefault(DSIConnPropertyKey in_key)
{
    static const std::vector<const AttributeData*> defaults = [] {
        std::vector<const AttributeData*> byKey(DSI_CONN_PROPERTY_KEY_COUNT, nullptr);
        for (DSIConnPropertyKey key : DSIConnProperties::GetDefaultInstallOrder())
        {
            byKey[static_cast<size_t>(key)] = DSIConnProperties::GetFixedDefaultValue(key);
        }
        return byKey;
    }();
    if ((in_key < 0) || (in_key >= DSI_CONN_PROPERTY_KEY_COUNT))
    {
        return nullptr;
    }
    return defaults[static_cast<size_t>(in_key)];
}

} // namespace

const tavro_wstring DSIConnection::UID_KEY(L"UID");
const tavro_wstring DSIConnection::PWD_KEY(L"PWD");

namespace {

// The allowed values a setting still needed gets: "?" asks for any value.
const std::vector<Variant>& RequiredIndicator()
{
    static const std::vector<Variant> indicator{Variant(tavro_wstring(L"?"))};
    return indicator;
}

[[noreturn]] void ThrowCustomPropertyNotFound(int32_t in_key)
{
    throw DSIException(Support::DIAG_GENERAL_ERROR, tavro_wstring("CustomPropNotFound"),
                       std::vector<tavro_wstring>{tavro_wstring(std::to_string(in_key))});
}

// Clears a flag however the scope ends.
class FlagGuard
{
public:
    explicit FlagGuard(bool& io_flag) : m_flag(io_flag) { m_flag = true; }
    ~FlagGuard() { m_flag = false; }

    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& m_flag;
};

} // namespace

DSIConnection::DSIConnection(IEnvironment* in_environment, bool in_setDefaults)
    : m_environment(in_environment),
      m_transactionStateListener(nullptr),
      m_locale(Support::TavroSettingReader::GetDriverLocale()),
      m_isLocaleSet(false),
      m_isDialogAllowed(false),
      m_parentWindow(nullptr),
      m_warningListener(nullptr),
      m_isDataSourceNameSet(false),
      m_isBeingReset(false),
      m_isCCharEncodingSet(false)
{
    TAVRO_ASSERT(m_environment);
    if (in_setDefaults)
    {
        InstallInitialPropertyValues();
    }

    AutoPtr<Support::UtilityFactory> utilities = m_environment->GetParentDriver()->CreateUtilityFactory();
    TAVRO_ASSERT(!utilities.IsNull());
    utilities->AssociateConnection(*this);
    m_sqlConverterFactory = utilities->CreateSqlConverterFactory();
    m_sqlDataFactory = utilities->CreateSqlDataFactory();
    m_sqlDataTypeUtilities = utilities->CreateSqlDataTypeUtilities();
    m_sqlTypeMetadataFactory = utilities->CreateSqlTypeMetadataFactory();
    m_sqlCDataTypeUtilities = utilities->CreateSqlCDataTypeUtilities();
    m_sqlCTypeMetadataFactory = utilities->CreateSqlCTypeMetadataFactory();

    m_sqlCTypeMetadataFactory->SetCCharEncoding(tavro_wstring::s_appCharEncoding);
    if (!m_sqlTypeMetadataFactory->GetSqlDataTypeUtilities())
    {
        m_sqlTypeMetadataFactory->SetSqlDataTypeUtilities(m_sqlDataTypeUtilities.Get());
    }
    if (!m_sqlCTypeMetadataFactory->GetSqlCDataTypeUtilities())
    {
        m_sqlCTypeMetadataFactory->SetSqlCDataTypeUtilities(m_sqlCDataTypeUtilities.Get());
    }

    m_typeConversionInfo.Attach(new Support::TypeConversionInfo(
        m_sqlCDataTypeUtilities.Get(), m_sqlDataTypeUtilities.Get(), m_sqlConverterFactory.Get()));
    m_sqlConverterFactory->AssociateTypeConversionInfo(*m_typeConversionInfo);
    m_sqlCDataPool.Attach(new Support::SqlCDataPool(*m_sqlCTypeMetadataFactory));
}

// The pool and the conversion info go before the factories they refer to.
DSIConnection::~DSIConnection()
{
    m_sqlCDataPool.Attach(nullptr);
    m_typeConversionInfo.Attach(nullptr);
    m_metadataFilterFactory.Attach(nullptr);
    m_bulkConverterFactory.Attach(nullptr);
}

void DSIConnection::SetDefaultPropertyValues()
{
    DSIPropertyUtilities::SetCatalogSupport(this, true);
    DSIPropertyUtilities::SetReadOnly(this, true);
    DSIPropertyUtilities::SetSchemaSupport(this, true);
    DSIPropertyUtilities::SetStoredProcedureSupport(this, false);
    for (DSIConnPropertyKey key : DSIConnProperties::GetDefaultInstallOrder())
    {
        SetProperty(key, MakeDefaultValue(key));
    }
}

// The same values as SetDefaultPropertyValues, which a fixed default
// overrides where one of the four support calls set it too; while
// constructing, SetProperty is this class's own and takes any catalog.
void DSIConnection::InstallInitialPropertyValues()
{
    DSIPropertyUtilities::SetCatalogSupport(this, true);
    DSIPropertyUtilities::SetReadOnly(this, true);
    DSIPropertyUtilities::SetSchemaSupport(this, true);
    DSIPropertyUtilities::SetStoredProcedureSupport(this, false);
    for (auto& entry : m_connProperties)
    {
        if (const AttributeData* fixed = SharedDefault(entry.first))
        {
            delete entry.second;
            entry.second = fixed->Clone().Detach();
        }
    }
    for (DSIConnPropertyKey key : DSIConnProperties::GetDefaultInstallOrder())
    {
        if (!SharedDefault(key))
        {
            m_connProperties.TakeOwnership(key, MakeDefaultValue(key).Detach());
        }
    }
    m_hasSharedDefaults = true;
}

AutoPtr<AttributeData> DSIConnection::MakeDefaultValue(DSIConnPropertyKey in_key)
{
    const AttributeData* fixed = DSIConnProperties::GetFixedDefaultValue(in_key);
    if (fixed)
    {
        return fixed->Clone();
    }
    switch (in_key)
    {
    case DSI_CONN_COLLATION_SEQ:
    {
        tavro_wstring collationSeq;
        FindDefaultCollationSeq(collationSeq);
        return AttributeData::MakeNewWStringAttributeData(collationSeq);
    }
    case DSI_CONN_DRIVER_NAME:
        return CopyDriverProperty(DSI_DRIVER_DRIVER_NAME);
    case DSI_CONN_DRIVER_VER:
        return CopyDriverProperty(DSI_DRIVER_DRIVER_VER);
    case DSI_CONN_APP_CHAR_ENCODING:
        return AttributeData::MakeNewInt16AttributeData(static_cast<int16_t>(tavro_wstring::s_appCharEncoding.load()));
    default:
        TAVRO_ABORT_INVALID_ENUM(in_key);
    }
}

AutoPtr<AttributeData> DSIConnection::CopyDriverProperty(DSIDriverPropertyKey in_key)
{
    const AttributeData* value = m_environment->GetParentDriver()->GetProperty(in_key);
    TAVRO_ASSERT(value);
    return value->Clone();
}

void DSIConnection::ClearPropertyValues()
{
    std::lock_guard<std::mutex> lock(m_propertiesMutex);
    m_connProperties.DeleteClear();
    m_hasSharedDefaults = false;
}

void DSIConnection::FindDefaultCollationSeq(tavro_wstring& out_collationSeq)
{
    const char* encodingName = Support::EncodingInfo::GetEncodingName(tavro_wstring::s_databaseWCharEncoding);
    tavro_wstring collationSeq(encodingName ? encodingName : "");
    if (!collationSeq.IsEmpty())
    {
        collationSeq += tavro_wstring(L"_");
    }
    collationSeq += DSIColumnMetadata::GetDefaultCollation()->GetCollationName();
    out_collationSeq = collationSeq;
}

Support::SharedPtr<Support::IMessageSource> DSIConnection::GetMessageSource()
{
    return m_environment->GetMessageSource();
}

Support::IWarningListener* DSIConnection::GetWarningListener()
{
    return m_warningListener;
}

void DSIConnection::RegisterWarningListener(Support::IWarningListener* in_listener)
{
    m_warningListener = in_listener;
}

void DSIConnection::BeginTransaction()
{
    throw DSIException(Support::DIAG_GENERAL_ERROR, tavro_wstring("FuncNotSupported"));
}

void DSIConnection::Commit()
{
    throw DSIException(Support::DIAG_GENERAL_ERROR, tavro_wstring("FuncNotSupported"));
}

void DSIConnection::Rollback()
{
    throw DSIException(Support::DIAG_GENERAL_ERROR, tavro_wstring("FuncNotSupported"));
}

void DSIConnection::ClonePropertyMap(DSIConnPropertyMap& out_properties)
{
    out_properties.DeleteClear();
    std::lock_guard<std::mutex> lock(m_propertiesMutex);
    for (const auto& entry : m_connProperties)
    {
        out_properties.TakeOwnership(entry.first, entry.second->Clone().Detach());
    }
    if (!m_hasSharedDefaults)
    {
        return;
    }
    for (DSIConnPropertyKey key : DSIConnProperties::GetDefaultInstallOrder())
    {
        const AttributeData* fixed = SharedDefault(key);
        if (fixed && (0 == m_connProperties.count(key)))
        {
            out_properties.TakeOwnership(key, fixed->Clone().Detach());
        }
    }
}

AttributeData* DSIConnection::GetCustomProperty(int32_t in_key)
{
    ThrowCustomPropertyNotFound(in_key);
}

Support::AttributeType DSIConnection::GetCustomPropertyType(int32_t in_key)
{
    return GetCustomProperty(in_key)->GetType();
}

bool DSIConnection::IsCustomProperty(int32_t)
{
    return false;
}

void DSIConnection::SetCustomProperty(int32_t in_key, AutoPtr<AttributeData> in_value)
{
    in_value.Attach(nullptr);
    ThrowCustomPropertyNotFound(in_key);
}

tavro_wstring DSIConnection::GetDataSourceName()
{
    if (!m_isDataSourceNameSet)
    {
        const auto found = m_connectionSettings.find(tavro_wstring(L"DSN"));
        m_dataSourceName = (m_connectionSettings.end() == found) ? tavro_wstring(L"") : found->second.GetWStringValue();
        m_isDataSourceNameSet = true;
    }
    return m_dataSourceName;
}

void DSIConnection::SetLocaleIfNeeded(const DSIConnSettingRequestMap& in_settings)
{
    CriticalSectionLock lock(m_criticalSection);
    if (m_isLocaleSet)
    {
        return;
    }
    const DSIConnStrBehaviourMap& behaviour = GetDefaultConnStrBehaviour();
    const auto key = behaviour.find(CONN_STR_BEHAVIOUR_LOCALE);
    if (behaviour.end() != key)
    {
        const auto found = in_settings.find(key->second);
        if (in_settings.end() != found)
        {
            m_locale = found->second.GetStringValue();
        }
    }
    m_isLocaleSet = true;
}

std::string DSIConnection::GetLocale()
{
    SetLocaleIfNeeded(m_connectionSettings);
    return m_locale;
}

Support::ILogger* DSIConnection::GetLog()
{
    return m_environment->GetParentDriver()->GetDriverLog();
}

IMetadataFilterFactory* DSIConnection::GetMetadataFilterFactory()
{
    CriticalSectionLock lock(m_criticalSection);
    if (m_metadataFilterFactory.IsNull())
    {
        m_metadataFilterFactory = CreateMetadataFilterFactory();
        if (m_metadataFilterFactory.IsNull())
        {
            throw DSIException(Support::DIAG_GENERAL_ERROR, tavro_wstring("GenErr1"),
                               std::vector<tavro_wstring>{
                                   tavro_wstring("Tavro::DSI::DSIConnection::GetMetadataFilterFactory returned NULL")});
        }
    }
    return m_metadataFilterFactory.Get();
}

IEnvironment* DSIConnection::GetParentEnvironment()
{
    return m_environment;
}

// A shared default is copied in when first read: callers may change the value
// they get.
AttributeData* DSIConnection::GetProperty(DSIConnPropertyKey in_key)
{
    std::lock_guard<std::mutex> lock(m_propertiesMutex);
    const auto found = m_connProperties.find(in_key);
    if (m_connProperties.end() == found)
    {
        const AttributeData* fixed = m_hasSharedDefaults ? SharedDefault(in_key) : nullptr;
        if (fixed)
        {
            AttributeData* copy = fixed->Clone().Detach();
            m_connProperties.TakeOwnership(in_key, copy);
            return copy;
        }
        throw DSIException(Support::DIAG_GENERAL_ERROR, tavro_wstring("DSIConnPropNotFound"),
                           std::vector<tavro_wstring>{DSIConnProperties::GetPropertyName(in_key)});
    }
    return found->second;
}

ISqlToCBulkConverterFactory* DSIConnection::GetSqlToCBulkConverterFactory()
{
    CriticalSectionLock lock(m_criticalSection);
    if (m_bulkConverterFactory.IsNull())
    {
        m_bulkConverterFactory.Attach(new DSISqlToCBulkConverterFactory(*this));
    }
    return m_bulkConverterFactory.Get();
}

Support::SqlConverterFactory* DSIConnection::GetSqlConverterFactory()
{
    return m_sqlConverterFactory.Get();
}

Support::SqlDataFactory* DSIConnection::GetSqlDataFactory()
{
    return m_sqlDataFactory.Get();
}

Support::SqlDataTypeUtilities* DSIConnection::GetSqlDataTypeUtilities()
{
    return m_sqlDataTypeUtilities.Get();
}

Support::SqlTypeMetadataFactory* DSIConnection::GetSqlTypeMetadataFactory()
{
    return m_sqlTypeMetadataFactory.Get();
}

Support::SqlCDataTypeUtilities* DSIConnection::GetSqlCDataTypeUtilities()
{
    return m_sqlCDataTypeUtilities.Get();
}

Support::SqlCTypeMetadataFactory* DSIConnection::GetSqlCTypeMetadataFactory()
{
    CriticalSectionLock lock(m_criticalSection);
    if (!m_isCCharEncodingSet)
    {
        const int16_t encoding = GetProperty(DSI_CONN_APP_CHAR_ENCODING)->GetInt16Value();
        m_sqlCTypeMetadataFactory->SetCCharEncoding(static_cast<Support::EncodingType>(encoding));
        m_isCCharEncodingSet = true;
    }
    return m_sqlCTypeMetadataFactory.Get();
}

Support::TypeConversionInfo* DSIConnection::GetTypeConversionInfo()
{
    return m_typeConversionInfo.Get();
}

Support::SqlCDataPool* DSIConnection::GetSqlCDataPool()
{
    return m_sqlCDataPool.Get();
}

bool DSIConnection::IsSensitiveAttribute(const tavro_wstring& in_settingName)
{
    // The support layer's rule covers passwords, tokens, client secrets, key
    // pass phrases and header values under any name a driver gives them.
    return in_settingName.IsEqual(UID_KEY, false) || in_settingName.IsEqual(PWD_KEY, false) ||
           Support::IsSecretKey(in_settingName);
}

void DSIConnection::RegisterTransactionStateListener(ITransactionStateListener* in_listener)
{
    m_transactionStateListener = in_listener;
}

void DSIConnection::Reset()
{
    TAVRO_ASSERT(!m_isBeingReset);
    FlagGuard resetting(m_isBeingReset);
    m_isCCharEncodingSet = false;
    m_isDataSourceNameSet = false;
    m_isLocaleSet = false;
    DSIConnection::SetDefaultPropertyValues();
    DoReset();
}

void DSIConnection::SetProperty(DSIConnPropertyKey in_key, AutoPtr<AttributeData> in_value)
{
    TAVRO_ASSERT(!in_value.IsNull());
    if ((DSI_CONN_CURRENT_CATALOG == in_key) && !m_isBeingReset)
    {
        const tavro_wstring catalog = *in_value->GetWStringValue();
        if (!IsValidCatalog(catalog))
        {
            in_value.Attach(nullptr);
            throw InvalidCatalogException(Support::DSI_ERROR, tavro_wstring("InvalidCurrentCatalog"),
                                          std::vector<tavro_wstring>{catalog});
        }
    }
    std::lock_guard<std::mutex> lock(m_propertiesMutex);
    // A key that still reads its shared default keeps sharing it when set to
    // the same value: a connection sets scores of them so as it starts.
    if (ReadsSharedDefaultLocked(in_key, *in_value))
    {
        return;
    }
    m_connProperties.TakeOwnership(in_key, in_value.Detach());
}

bool DSIConnection::IsSharedDefault(DSIConnPropertyKey in_key, const AttributeData& in_value)
{
    const AttributeData* fixed = SharedDefault(in_key);
    return (nullptr != fixed) && (*fixed == in_value);
}

bool DSIConnection::StillReadsSharedDefault(DSIConnPropertyKey in_key)
{
    std::lock_guard<std::mutex> lock(m_propertiesMutex);
    return m_hasSharedDefaults && (0 == m_connProperties.count(in_key));
}

bool DSIConnection::ReadsSharedDefaultLocked(DSIConnPropertyKey in_key, const AttributeData& in_value) const
{
    return m_hasSharedDefaults && IsSharedDefault(in_key, in_value) && (0 == m_connProperties.count(in_key));
}

void DSIConnection::ToNativeSQL(const tavro_wstring& in_sql, tavro_wstring& out_nativeSql)
{
    out_nativeSql = in_sql;
}

void DSIConnection::OnCancel() {}

void DSIConnection::ClearCancel() {}

const std::map<uint32_t, ConnectionSettingInfo>& DSIConnection::GetConnectionSettingInfo()
{
    return m_connSettingInfo;
}

void DSIConnection::SetAppDialogInfo(bool in_isDialogAllowed, void* in_parentWindow)
{
    m_isDialogAllowed = in_isDialogAllowed;
    m_parentWindow = in_parentWindow;
}

AutoPtr<IMetadataFilterFactory> DSIConnection::CreateMetadataFilterFactory()
{
    return AutoPtr<IMetadataFilterFactory>(new DSIDefaultMetadataFilterFactory(this));
}

bool DSIConnection::IsValidCatalog(const tavro_wstring&)
{
    return true;
}

bool DSIConnection::IsDialogAllowed()
{
    return m_isDialogAllowed;
}

void* DSIConnection::GetParentWindowHandle()
{
    return m_parentWindow;
}

bool DSIConnection::GetOptionalSetting(const tavro_wstring& in_key, const DSIConnSettingRequestMap& in_settings,
                                       const Variant** out_value)
{
    const auto found = in_settings.find(in_key);
    if (in_settings.end() == found)
    {
        return false;
    }
    *out_value = &found->second;
    return true;
}

bool DSIConnection::VerifySetting(const tavro_wstring& in_key, const DSIConnSettingRequestMap& in_settings,
                                  DSIConnSettingResponseMap& io_neededSettings, bool in_allowEmpty,
                                  Support::ConnectionSettingStatus in_status)
{
    const auto found = in_settings.find(in_key);
    if ((in_settings.end() != found) && (in_allowEmpty || !found->second.GetWStringValue().IsEmpty()))
    {
        return true;
    }
    AutoPtr<Support::ConnectionSetting> needed(new Support::ConnectionSetting(in_status));
    needed->SetLabel(in_key);
    needed->SetAllowEmpty(in_allowEmpty);
    for (const Variant& value : RequiredIndicator())
    {
        needed->InsertValue(value);
    }
    Support::ConnectionSetting*& slot = io_neededSettings[in_key];
    delete slot;
    slot = needed.Detach();
    return false;
}

bool DSIConnection::VerifyRequiredSetting(const tavro_wstring& in_key, const DSIConnSettingRequestMap& in_settings,
                                          DSIConnSettingResponseMap& io_neededSettings, bool in_allowEmpty)
{
    return VerifySetting(in_key, in_settings, io_neededSettings, in_allowEmpty, Support::CONN_SETTING_REQUIRED);
}

bool DSIConnection::VerifyOptionalSetting(const tavro_wstring& in_key, const DSIConnSettingRequestMap& in_settings,
                                          DSIConnSettingResponseMap& io_neededSettings, bool in_allowEmpty)
{
    return VerifySetting(in_key, in_settings, io_neededSettings, in_allowEmpty, Support::CONN_SETTING_OPTIONAL);
}

} // namespace DSI
} // namespace Tavro
