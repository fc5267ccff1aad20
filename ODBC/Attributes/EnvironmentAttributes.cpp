/*
 * Keeps an environment's attributes and enforces that the ODBC version is declared before other
 * attributes are read or set. A value goes to the DSI environment if its id maps to a property
 * there, and to m_values otherwise. SetAttribute checks the order of calls, the kind and the
 * version before it stores, then applies the version and notifies listeners. The public getters
 * and SetAttribute take the store's lock, and the private helpers rely on it.
 */
#include "ODBC/EnvironmentAttributes.h"

#include "DSI/DSIEnvProperties.h"
#include "DSI/IEnvironment.h"
#include "ODBC/DiagManager.h"
#include "ODBC/ODBCInternalException.h"
#include "Support/CriticalSectionLock.h"
#include "Support/DiagState.h"
#include "Support/EncodingInfo.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/ILogger.h"
#include "Support/VoidPtrConverter.h"
#include "Support/tavro_wstring.h"
#include "Tools/trace.h"

namespace Tavro {
namespace ODBC {

using Support::AttributeData;
using Support::AttributeType;
using Support::AutoPtr;
using Support::CriticalSectionLock;

namespace {

const int32_t SQL_ATTR_ODBC_VERSION = 200;
const int32_t SQL_ATTR_CONNECTION_POOLING = 201;
const int32_t SQL_ATTR_CP_MATCH = 202;
const int32_t SQL_ATTR_OUTPUT_NTS = 10001;

const uint32_t SQL_CP_OFF = 0;
const uint32_t SQL_CP_STRICT_MATCH = 0;

const char* const LOG_NAMESPACE = "Tavro::ODBC";
const char* const LOG_CLASS = "EnvironmentAttributes";

// SQL_OV_ODBC2, SQL_OV_ODBC3, SQL_OV_ODBC3_80: the versions an application
// may declare. Anything else would leave the environment claiming a version
// nothing in the layer knows how to serve.
bool IsKnownOdbcVersion(uint32_t in_version)
{
    return 2 == in_version || 3 == in_version || 380 == in_version;
}

// On false the value belongs in m_values and out_key must not be read.
bool MapToDSIProperty(int32_t in_attribute, DSI::DSIEnvPropertyKey& out_key)
{
    return DSI::DSIEnvProperties::GetInstance().MapEnvAttrKeyToDSIEnvPropKey(in_attribute, out_key);
}

} // namespace

EnvironmentAttributes::EnvironmentAttributes(DSI::IEnvironment& in_dsiEnvironment, Support::ILogger* in_log,
                                             DiagManager& in_diagnostics)
    : Attributes(&in_diagnostics),
      m_dsiEnvironment(in_dsiEnvironment),
      m_log(in_log),
      m_diagnostics(in_diagnostics),
      m_isVersionSet(false)
{
    Initialize();
}

EnvironmentAttributes::~EnvironmentAttributes() = default;

// Writes through StoreValue because SetAttribute would raise a function sequence error while no
// version is set. Neither listeners nor the data store hear of these defaults.
void EnvironmentAttributes::Initialize()
{
    StoreValue(SQL_ATTR_CONNECTION_POOLING, AttributeData::MakeNewUInt32AttributeData(SQL_CP_OFF));
    StoreValue(SQL_ATTR_CP_MATCH, AttributeData::MakeNewUInt32AttributeData(SQL_CP_STRICT_MATCH));
    // The encoding is read once, when the environment is created. It has no entry in m_kinds, so
    // an application can read it but an attempt to set it throws.
    StoreValue(ENV_ATTR_DRIVER_MANAGER_ENCODING,
               AttributeData::MakeNewUInt32AttributeData(DriverManagerEncodingCode()));

    // Lists the ids that can be set and how their pointer argument is converted. An id missing
    // here cannot be set even if the data store maps it.
    m_kinds = {{SQL_ATTR_ODBC_VERSION, Support::ATTR_INT32},
               {SQL_ATTR_CONNECTION_POOLING, Support::ATTR_UINT32},
               {SQL_ATTR_CP_MATCH, Support::ATTR_UINT32},
               {SQL_ATTR_OUTPUT_NTS, Support::ATTR_INT32}};
}

// Byte order makes no difference: UTF-16LE and UTF-16BE both give 1. An encoding outside the
// listed ones gives 0.
uint32_t EnvironmentAttributes::DriverManagerEncodingCode()
{
    switch (Support::tavro_wstring::s_driverManagerEncoding.load())
    {
        case Support::ENC_UTF_8:
            return 2;
        case Support::ENC_UTF_16LE:
        case Support::ENC_UTF_16BE:
            return 1;
        case Support::ENC_UTF_32LE:
        case Support::ENC_UTF_32BE:
            return 3;
        default:
            return 0;
    }
}

void EnvironmentAttributes::AttributeChanged(int32_t in_attribute, void* in_value, int32_t in_length)
{
    SetAttribute(in_attribute, in_value, in_length);
}

void EnvironmentAttributes::GetAttribute(int32_t in_attribute, void* out_buffer, int32_t in_bufferLength,
                                         int32_t* out_stringLength)
{
    // Held until the value is copied out, because the data is borrowed from the map or the data
    // store.
    CriticalSectionLock lock(m_criticalSection);
    ExtractAttrData(&m_diagnostics, *GetAttributeData(in_attribute), in_bufferLength, out_buffer, out_stringLength);
}

// The result is borrowed and the lock is gone on return, so a later set of the same attribute may
// invalidate it.
const AttributeData* EnvironmentAttributes::GetAttribute(int32_t in_attribute)
{
    CriticalSectionLock lock(m_criticalSection);
    return GetAttributeData(in_attribute);
}

const AttributeData* EnvironmentAttributes::GetAttributeData(int32_t in_attribute)
{
    // The version may be asked for before it is set. If the data store does not map it and nothing
    // has been stored, the lookup ends in NoDataException.
    if (SQL_ATTR_ODBC_VERSION != in_attribute)
    {
        CheckFunctionSequenceError();
    }
    DSI::DSIEnvPropertyKey key;
    if (MapToDSIProperty(in_attribute, key))
    {
        return m_dsiEnvironment.GetProperty(key);
    }
    const auto found = m_values.find(in_attribute);
    if (found == m_values.end())
    {
        TAVROTHROW(NoDataException(Support::tavro_wstring(L"AttrValNotFound")));
    }
    return found->second;
}

void EnvironmentAttributes::SetAttribute(int32_t in_attribute, void* in_value, int32_t in_length)
{
    TAVRO_TRACE(4, "Entering function");
    if ((nullptr != m_log) && (m_log->GetLogLevel() > Support::LOG_DEBUG))
    {
        m_log->LogFunctionEntrance(LOG_NAMESPACE, LOG_CLASS, "SetAttribute");
    }
    CriticalSectionLock lock(m_criticalSection);

    const bool isVersion = (SQL_ATTR_ODBC_VERSION == in_attribute);
    // Setting the version is what lifts the restriction, so that call itself must be exempt.
    if (!isVersion)
    {
        CheckFunctionSequenceError();
    }
    const AttributeType kind = KindForSetting(in_attribute);
    const uint32_t version = Support::VoidPtrConverter::GetUInt32FromVoidPtr(in_value);
    // Refused before it is stored, so the data store, m_values and the diagnostics manager do not
    // see a bad version: 380 passes and 4 raises.
    if (isVersion && !IsKnownOdbcVersion(version))
    {
        TAVRO_TRACE(1, "Refused ODBC version %u", version);
        TAVROTHROW(Support::ErrorException(Support::DIAG_INVALID_ATTR_VAL, Support::ODBC_ERROR,
                                           Support::tavro_wstring(L"InvalidAttrVal")));
    }

    AutoPtr<AttributeData> value = MakeNewAttrData(in_value, kind, in_length);
    DSI::DSIEnvPropertyKey key;
    if (MapToDSIProperty(in_attribute, key))
    {
        m_dsiEnvironment.SetProperty(key, std::move(value));
    }
    else
    {
        StoreValue(in_attribute, std::move(value));
    }

    if (isVersion)
    {
        // Follows the store, so if SetProperty throws, the version still counts as not set. It
        // precedes the notification, so listeners already find the new version in force.
        ApplyOdbcVersion(version);
    }
    NotifyAttributeChanged(in_attribute, in_value, in_length);
}

void EnvironmentAttributes::CheckFunctionSequenceError() const
{
    if (!m_isVersionSet)
    {
        TAVROTHROW(Support::ErrorException(Support::DIAG_FUNC_SQNCE_ERR, Support::ODBC_ERROR,
                                           Support::tavro_wstring(L"FuncSeqErr")));
    }
}

AttributeType EnvironmentAttributes::KindForSetting(int32_t in_attribute) const
{
    const auto found = m_kinds.find(in_attribute);
    if (found == m_kinds.end())
    {
        TAVROTHROW(ODBCInternalException(Support::tavro_wstring(L"CannotFindAttrType")));
    }
    // No entry in m_kinds is text now; this stops one added later from reaching the conversion.
    if (Support::ATTR_WSTRING == found->second)
    {
        TAVROTHROW(ODBCInternalException(Support::tavro_wstring(L"AttrTypeNotSupported")));
    }
    return found->second;
}

void EnvironmentAttributes::StoreValue(int32_t in_attribute, AutoPtr<AttributeData> in_value)
{
    // The map becomes the owner, so the AutoPtr has to let go of the value or it would be freed
    // twice.
    m_values.TakeOwnership(in_attribute, in_value.Detach());
}

// Expects a version that IsKnownOdbcVersion has accepted and a caller that holds the lock. The
// flag is set last, so a failure in SetODBCVersion leaves the other attributes closed.
void EnvironmentAttributes::ApplyOdbcVersion(uint32_t in_version)
{
    TAVRO_TRACE(3, "ODBC version %u", in_version);
    if ((nullptr != m_log) && (m_log->GetLogLevel() >= Support::LOG_INFO))
    {
        m_log->LogInfo(LOG_NAMESPACE, LOG_CLASS, "SetAttribute", "Setting ODBC version to: %u", in_version);
    }
    m_diagnostics.SetODBCVersion(in_version);
    m_isVersionSet = true;
}

} // namespace ODBC
} // namespace Tavro
