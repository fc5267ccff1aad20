#include "DSI/DSIDriver.h"

#include "DSI/DSIException.h"
#include "DSI/DSIFileLogger.h"
#include "DSI/DSIMessageSource.h"
#include "DSI/MemoryManager.h"
#include "DSI/ODBCSemantics.h"
#include "DSI/SDKVersion.h"
#include "DSI/ServerSemantics.h"
#include "Support/CriticalSectionLock.h"
#include "Support/DMCharacteristics.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/ProductException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/NumberConverter.h"
#include "Support/Platform.h"
#include "Support/Security/KerberosSecurity.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TavroSettingReader.h"
#include "Support/UtilityFactory.h"

#include <cstdio>
#include <string>
#include <vector>

namespace Tavro {
namespace DSI {

using Support::AttributeData;
using Support::AutoPtr;
using Support::CriticalSectionLock;
using Support::NumberConverter;
using Support::tavro_wstring;
using Support::TavroSettingReader;

namespace {

// Chunk and length maxima of data transfer.
const int32_t DEFAULT_DATA_CHUNK_SIZE = 65532;

const uint16_t DEFAULT_MEMORY_STRATEGY = 2;
const uint64_t DEFAULT_MEMORY_LIMIT_MB = 2048;
const uint16_t DEFAULT_THRESHOLD_PERCENT = 80;
const uint16_t MAXIMUM_THRESHOLD_PERCENT = 100;

const char DATADIRECT_DRIVER_MANAGER[] = "DataDirect Driver Manager";

// The prefix of the driver log's file name, made once per process.
Support::CriticalSection s_logCriticalSection;
tavro_wstring s_driverLogPrefix;

AutoPtr<AttributeData> WString(const wchar_t* in_text)
{
    return AttributeData::MakeNewWStringAttributeData(tavro_wstring(in_text));
}

// The ODBC version the driver reports: the DataDirect driver manager only
// knows ODBC 3.52.
const wchar_t* DriverOdbcVersion()
{
    if (Support::SingletonWrapperT<Support::DMCharacteristics>::HasInstance() &&
        DATADIRECT_DRIVER_MANAGER ==
            Support::SingletonWrapperT<Support::DMCharacteristics>::GetInstance()->GetDriverManagerName())
    {
        return L"03.52";
    }
    return L"03.80";
}

// The application's narrow encoding, from the settings or else as detected.
int16_t ApplicationEncoding()
{
    Support::EncodingType encoding = Support::ENC_INVALID;
    try
    {
        encoding = TavroSettingReader::GetAppCharEncoding();
    }
    catch (const Support::StartupInitException&)
    {
        encoding = Support::ENC_INVALID;
    }
    if (Support::ENC_INVALID == encoding)
    {
        tavro_wstring::InitializeAppCharEncoding();
        encoding = tavro_wstring::s_appCharEncoding.load();
    }
    return static_cast<int16_t>(encoding);
}

// Settings parsed strictly: false when one is empty or no number of the type.
bool ParseUInt16Setting(const std::string& in_text, uint16_t& out_value)
{
    // An absent setting reads as empty: no number, and no exception to raise
    // and catch each time the driver is made.
    if (in_text.empty())
    {
        return false;
    }
    try
    {
        out_value = NumberConverter::ConvertStringToUInt16(in_text, true);
        return true;
    }
    catch (const Support::ErrorException&)
    {
        return false;
    }
}

bool ParseUInt64Setting(const std::string& in_text, uint64_t& out_value)
{
    // An absent setting reads as empty: no number, and no exception to raise
    // and catch each time the driver is made.
    if (in_text.empty())
    {
        return false;
    }
    try
    {
        out_value = NumberConverter::ConvertStringToUIntNative(in_text, true);
        return true;
    }
    catch (const Support::ErrorException&)
    {
        return false;
    }
}

} // namespace

DSIDriver::DSIDriver() : m_messageSource(new DSIMessageSource(true)), m_instanceID(0), m_isDriverUnloading(false)
{
    SetDefaultPropertyValues();
}

DSIDriver::~DSIDriver() = default;

Support::ILogger* DSIDriver::GetDriverLog()
{
    CriticalSectionLock lock(m_driverLogLock);
    if (m_driverLog.IsNull())
    {
        m_driverLog.Attach(new DSIFileLogger(GetDriverLogPrefix() + tavro_wstring(L"driver.log")));
    }
    return m_driverLog.Get();
}

Support::ThreadEventHandler DSIDriver::GetEventHandler()
{
    return nullptr;
}

uint64_t DSIDriver::GetInstanceID()
{
    return m_instanceID;
}

Support::SharedPtr<Support::IMessageSource> DSIDriver::GetMessageSource()
{
    return Support::SharedPtr<Support::IMessageSource>(m_messageSource.Get());
}

AttributeData* DSIDriver::GetProperty(DSIDriverPropertyKey in_key)
{
    if (AttributeData* const direct = m_directProperties.Find(in_key))
    {
        return direct;
    }
    const auto found = m_driverProperties.find(in_key);
    if (found == m_driverProperties.end())
    {
        const std::vector<tavro_wstring> parameters{
            NumberConverter::ConvertInt32ToWString(static_cast<int32_t>(in_key))};
        TAVROTHROW(DSIException(Support::DIAG_GENERAL_ERROR, tavro_wstring(L"DSIDriverPropNotFound"), parameters));
    }
    return found->second;
}

bool DSIDriver::IsDriverUnloading()
{
    return m_isDriverUnloading.load();
}

void DSIDriver::SetDriverUnloadingFlag()
{
    m_isDriverUnloading.store(true);
}

void DSIDriver::SetInstanceID(uint64_t in_instanceID)
{
    m_instanceID = in_instanceID;
    m_driverLocation = Support::DirectoryUtil::GetDirectoryPath();
}

AutoPtr<Support::UtilityFactory> DSIDriver::CreateUtilityFactory()
{
    return AutoPtr<Support::UtilityFactory>(new Support::UtilityFactory());
}

AutoPtr<Support::ICredentialFactory> DSIDriver::CreateCredentialFactory()
{
    return Support::SingletonWrapperT<Support::TavroSecurity>::GetInstance()->CreateCredentialFactory(GetDriverLog());
}

const tavro_wstring& DSIDriver::GetDriverLocation() const
{
    return m_driverLocation;
}

void DSIDriver::SetProperty(DSIDriverPropertyKey in_key, AutoPtr<AttributeData> in_value)
{
    AttributeData* value = in_value.Detach();
    // A failed insertion frees the value and leaves the key as it was.
    m_driverProperties.TakeOwnership(in_key, value);
    m_directProperties.Store(in_key, value);
}

tavro_wstring DSIDriver::GetDriverLogPrefix()
{
    CriticalSectionLock lock(s_logCriticalSection);
    if (TavroSettingReader::GetUseLogPrefix() && s_driverLogPrefix.IsEmpty())
    {
        s_driverLogPrefix = Support::Platform::GetCurrentUserName() + tavro_wstring(L"_") +
                            Support::Platform::GetDriverProcessId() + tavro_wstring(L"_");
    }
    return s_driverLogPrefix;
}

void DSIDriver::SetDefaultPropertyValues()
{
    SetProperty(DSI_DRIVER_ACTIVE_ENVIRONMENTS, AttributeData::MakeNewUInt16AttributeData(0));
    SetProperty(DSI_DRIVER_ASYNC_MODE, AttributeData::MakeNewUInt32AttributeData(2));
    SetProperty(DSI_DRIVER_DRIVER_NAME, WString(L""));
    SetProperty(DSI_DRIVER_DRIVER_ODBC_VER, WString(DriverOdbcVersion()));
    SetDefaultDriverVersion(SDK_VERSION_MAJOR, SDK_VERSION_MINOR, SDK_VERSION_REVISION, SDK_VERSION_BUILD);
    SetProperty(DSI_DRIVER_FILE_USAGE, AttributeData::MakeNewUInt16AttributeData(0));
    SetProperty(DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_FOR_LENGTH,
                AttributeData::MakeNewInt32AttributeData(DEFAULT_DATA_CHUNK_SIZE));
    SetProperty(DSI_DRIVER_MAXIMUM_PUSH_PARAM_DATA_CHUNK_SIZE,
                AttributeData::MakeNewInt32AttributeData(DEFAULT_DATA_CHUNK_SIZE));
    SetProperty(DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_CHUNK_SIZE,
                AttributeData::MakeNewInt32AttributeData(DEFAULT_DATA_CHUNK_SIZE));
    SetProperty(DSI_DRIVER_CONVERT_TO_NATIVE_SQL, AttributeData::MakeNewInt32AttributeData(0));
    SetProperty(DSI_DRIVER_ODBC_INTERFACE_CONFORMANCE, AttributeData::MakeNewUInt32AttributeData(1));
    SetProperty(DSI_DRIVER_GETDATA_ANY_ORDER, AttributeData::MakeNewInt16AttributeData(1));
    SetProperty(DSI_DRIVER_STANDARD_CLI_CONFORMANCE, AttributeData::MakeNewUInt32AttributeData(2));
    SetProperty(DSI_DRIVER_DATABASE_CHAR_ENCODING, AttributeData::MakeNewInt16AttributeData(ApplicationEncoding()));
    SetProperty(DSI_DRIVER_DATABASE_WCHAR_ENCODING, AttributeData::MakeNewInt16AttributeData(Support::ENC_UTF_16LE));
    SetProperty(DSI_DRIVER_XOPEN_CLI_YEAR, WString(L"1995"));
    SetProperty(DSI_DRIVER_KEEP_NUMSTRING_LEADING_ZERO, AttributeData::MakeNewUInt32AttributeData(1));
    SetProperty(DSI_DRIVER_USE_LOCAL_CREDENTIALS, AttributeData::MakeNewUInt32AttributeData(0));
    SetProperty(DSI_DRIVER_PAD_INTERVAL_LEADING_FIELD, AttributeData::MakeNewUInt32AttributeData(0));
    SetProperty(DSI_DRIVER_EXACT_CATALOG_RESTRICTIONS, AttributeData::MakeNewUInt32AttributeData(1));
    SetProperty(DSI_DRIVER_KEEP_ZERO_TIMESTAMP_FRACTION, AttributeData::MakeNewUInt32AttributeData(0));
    SetProperty(DSI_DRIVER_KEEP_ZERO_TIME_FRACTION, AttributeData::MakeNewUInt32AttributeData(0));
    SetProperty(DSI_DRIVER_NUMSTRING_TRUNCATE_ZERO, AttributeData::MakeNewUInt32AttributeData(0));
    SetProperty(DSI_DRIVER_ASYNC_DBC_FUNCTIONS, AttributeData::MakeNewUInt32AttributeData(1));
    SetProperty(DSI_DRIVER_ALLOW_INCREASED_STMT_CONCURRENCY, AttributeData::MakeNewUInt32AttributeData(1));
    SetProperty(DSI_DRIVER_APPROX_NUMERIC_DIGITS_FROM_PRECISION, AttributeData::MakeNewUInt32AttributeData(1));
    SetProperty(DSI_DRIVER_BINARY_FETCH_IN_DATABASE_ENCODING, AttributeData::MakeNewUInt32AttributeData(0));
    SetProperty(DSI_DRIVER_ENCRYPT_SWAP_FILE,
                AttributeData::MakeNewUInt32AttributeData("1" == TavroSettingReader::GetEncryptSwapFile() ? 1 : 0));
    SetProperty(DSI_DRIVER_CHECK_CONNECTION_SETTINGS, AttributeData::MakeNewUInt32AttributeData(1));
    SetProperty(DSI_DRIVER_NO_DELAYED_AUTOCOMMIT_OFF, AttributeData::MakeNewUInt32AttributeData(0));
    SetProperty(DSI_DRIVER_RESULT_SET_AFTER_EXECUTE, AttributeData::MakeNewUInt32AttributeData(0));
    SetProperty(DSI_DRIVER_TRANSLATION_ATTRIBUTES_SUPPORTED, AttributeData::MakeNewUInt32AttributeData(0));
    SetProperty(DSI_DRIVER_USE_STDLIB_STRTOD, AttributeData::MakeNewUInt32AttributeData(0));
    SetProperty(DSI_DRIVER_QUERY_TEXT_LOG_LEVEL, AttributeData::MakeNewInt32AttributeData(Support::LOG_INFO));
    SetMemoryManagerPropertyValues();
}

void DSIDriver::SetDefaultDriverVersion(int in_major, int in_minor, int /* in_revision */, int in_build)
{
    char version[16];
    std::snprintf(version, sizeof version, "%02d.%02d.%04d", in_major, in_minor, in_build);
    SetProperty(DSI_DRIVER_DRIVER_VER, AttributeData::MakeNewWStringAttributeData(tavro_wstring(version)));
}

void DSIDriver::SetMemoryManagerPropertyValues()
{
    uint16_t strategy = 0;
    if (!ParseUInt16Setting(TavroSettingReader::GetMemoryStrategy(), strategy) ||
        !MemoryManager::IsValidMemoryStrategy(strategy))
    {
        strategy = DEFAULT_MEMORY_STRATEGY;
    }
    SetProperty(DSI_DRIVER_MEMORY_MANAGER_STRATEGY, AttributeData::MakeNewUInt16AttributeData(strategy));

    uint64_t limit = 0;
    if (!ParseUInt64Setting(TavroSettingReader::GetMemoryLimit(), limit) || 0 == limit)
    {
        limit = DEFAULT_MEMORY_LIMIT_MB;
    }
    SetProperty(DSI_DRIVER_MEMORY_MANAGER_MEMORY_LIMIT, AttributeData::MakeNewUIntNativeAttributeData(limit));

    uint16_t threshold = 0;
    if (!ParseUInt16Setting(TavroSettingReader::GetMemoryThresholdPercent(), threshold) ||
        threshold > MAXIMUM_THRESHOLD_PERCENT)
    {
        threshold = DEFAULT_THRESHOLD_PERCENT;
    }
    SetProperty(DSI_DRIVER_MEMORY_MANAGER_THRESHOLD_PERCENT, AttributeData::MakeNewUInt16AttributeData(threshold));

    uint64_t swapLimit = 0;
    if (!ParseUInt64Setting(TavroSettingReader::GetSwapDiskLimit(), swapLimit))
    {
        swapLimit = 0;
    }
    SetProperty(DSI_DRIVER_MEMORY_MANAGER_SWAP_DISK_LIMIT, AttributeData::MakeNewUIntNativeAttributeData(swapLimit));
}

void DSIDriver::ClearPropertyValues()
{
    m_directProperties.Clear();
    m_driverProperties.DeleteClear();
}

} // namespace DSI
} // namespace Tavro
