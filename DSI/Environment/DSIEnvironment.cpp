#include "DSI/DSIEnvironment.h"

#include "DSI/DSIException.h"
#include "DSI/IConnection.h"
#include "DSI/IDriver.h"
#include "Support/AttributeData.h"
#include "Support/CriticalSectionLock.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/IMessageSource.h"
#include "Support/NumberConverter.h"
#include "Support/Tavro.h"

#include <vector>

namespace Tavro {
namespace DSI {

using Support::AttributeData;
using Support::AutoPtr;
using Support::CriticalSectionLock;

namespace {

// Whether an integer property value is 0, whatever width the setter chose.
bool IsZero(const AttributeData& in_value)
{
    switch (in_value.GetType())
    {
    case Support::ATTR_UINT32:
        return 0 == in_value.GetUInt32Value();
    case Support::ATTR_UINT_NATIVE:
        return 0 == in_value.GetUIntNativeValue();
    case Support::ATTR_INT_NATIVE:
        return 0 == in_value.GetIntNativeValue();
    default:
        return 0 == in_value.GetInt32Value();
    }
}

} // namespace

DSIEnvironment::DSIEnvironment(IDriver* in_parentDriver) : m_warningListener(nullptr), m_parentDriver(in_parentDriver)
{
    SetProperty(DSI_ENV_OUTPUT_NTS, AttributeData::MakeNewUInt32AttributeData(1));
    SetProperty(DSI_ENV_MAX_DRIVER_CONNECTIONS, AttributeData::MakeNewUInt16AttributeData(0));
    SetProperty(DSI_ENV_ODBC_VERSION, AttributeData::MakeNewInt32AttributeData(3));
    SetProperty(DSI_ENV_STRING_ATTR_203, AttributeData::MakeNewWStringAttributeData(Support::tavro_wstring(L"")));
    SetProperty(DSI_ENV_STRING_ATTR_204, AttributeData::MakeNewWStringAttributeData(Support::tavro_wstring(L"")));
    SetProperty(DSI_ENV_DATA_ACCESS_API, AttributeData::MakeNewInt32AttributeData(0));
}

DSIEnvironment::~DSIEnvironment() = default;

Support::SharedPtr<Support::IMessageSource> DSIEnvironment::GetMessageSource()
{
    return m_parentDriver->GetMessageSource();
}

Support::IWarningListener* DSIEnvironment::GetWarningListener()
{
    return m_warningListener;
}

void DSIEnvironment::RegisterWarningListener(Support::IWarningListener* in_listener)
{
    m_warningListener = in_listener;
}

AutoPtr<IConnection> DSIEnvironment::CreateConnection(Support::ICredentials*)
{
    TAVROTHROW(DSIException(Support::DIAG_GENERAL_ERROR, Support::tavro_wstring(L"FuncNotSupported")));
}

Support::ILogger* DSIEnvironment::GetLog()
{
    return m_parentDriver->GetDriverLog();
}

IDriver* DSIEnvironment::GetParentDriver()
{
    return m_parentDriver;
}

AttributeData* DSIEnvironment::GetProperty(DSIEnvPropertyKey in_key)
{
    CriticalSectionLock lock(m_envCriticalSection);
    const auto found = m_envProperties.find(in_key);
    if (found == m_envProperties.end())
    {
        const std::vector<Support::tavro_wstring> parameters{
            Support::NumberConverter::ConvertInt32ToWString(static_cast<int32_t>(in_key))};
        TAVROTHROW(
            DSIException(Support::DIAG_GENERAL_ERROR, Support::tavro_wstring(L"DSIEnvPropNotFound"), parameters));
    }
    return found->second;
}

void DSIEnvironment::SetProperty(DSIEnvPropertyKey in_key, AutoPtr<AttributeData> in_value)
{
    TAVRO_ASSERT(!in_value.IsNull());
    CriticalSectionLock lock(m_envCriticalSection);
    if (DSI_ENV_OUTPUT_NTS == in_key && 0 != m_envProperties.count(in_key))
    {
        // Strings are always NUL-terminated: output NTS cannot be switched off,
        // and setting it on again changes nothing.
        if (IsZero(*in_value))
        {
            TAVROTHROW(Support::ErrorException(Support::DIAG_OPTL_FEAT_NOT_IMPLD, Support::DSI_ERROR,
                                               Support::tavro_wstring(L"EnvAttrOutputNtsNotSupported")));
        }
        return;
    }
    m_envProperties.TakeOwnership(in_key, in_value.Detach());
}

} // namespace DSI
} // namespace Tavro
