#include "DSI/IConnection.h"

#include "DSI/DSIException.h"
#include "DSI/IStatement.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/Security/KerberosInterfaces.h"
#include "Tools/trace.h"

namespace Tavro {
namespace DSI {

using Support::AttributeData;
using Support::tavro_wstring;

namespace {

// Shared by every connection that does not rename the keys; built when the
// library loads.
const DSIConnStrBehaviourMap g_defaultConnStrBehaviour{{CONN_STR_BEHAVIOUR_LOCALE, tavro_wstring(L"LOCALE")}};

// The default bodies that a connection must replace raise a text that is no
// message key: it tells the driver's developer what is missing.
[[noreturn]] void RaiseNotImplemented(const wchar_t* in_text)
{
    TAVROTHROW(DSIException(Support::DIAG_GENERAL_ERROR, tavro_wstring(in_text)));
}

} // namespace

IConnection::~IConnection() = default;

const DSIConnStrBehaviourMap& IConnection::GetDefaultConnStrBehaviour()
{
    return g_defaultConnStrBehaviour;
}

void IConnection::Connect(const DSIConnSettingRequestMap&)
{
    RaiseNotImplemented(L"Connect(const ConnectionSettingsRequest& in_connSettingsRequest) must be implemented");
}

void IConnection::Connect(const ConnectionSettingsRequest& in_connSettingsRequest)
{
    Connect(in_connSettingsRequest.GetSettings());
}

bool IConnection::GetNewSimilarValue(DSIConnPropertyKey, AttributeData&)
{
    return false;
}

bool IConnection::IsCredentialAttribute(const tavro_wstring& in_settingName) const
{
    return in_settingName.IsEqual(tavro_wstring(L"UID"), false) || in_settingName.IsEqual(tavro_wstring(L"PWD"), false);
}

bool IConnection::IsValueSupported(DSIConnPropertyKey in_key, const AttributeData& in_value)
{
    if ((DSI_CONN_ACCESS_MODE == in_key) || (DSI_CONN_AUTOCOMMIT == in_key))
    {
        const uint64_t value = in_value.GetUIntNativeValue();
        return (0 == value) || (1 == value);
    }
    return true;
}

bool IConnection::CanPrompt(const ConnectionSettingsRequest&)
{
    return true;
}

bool IConnection::PromptDialog(DSIConnSettingResponseMap&, DSIConnSettingRequestMap&, void*, PromptType)
{
    RaiseNotImplemented(L"Tavro::DSI::IConnection::PromptDialog not implemented");
}

bool IConnection::PromptDialog(DSIConnSettingResponseMap& io_responseSettings,
                               ConnectionSettingsRequest& io_connSettingsRequest, void* in_parentWindow,
                               PromptType in_promptType)
{
    TAVRO_TRACE(2, "Default Impl.");
    DSIConnSettingRequestMap settings(io_connSettingsRequest.GetSettings());
    const bool completed = PromptDialog(io_responseSettings, settings, in_parentWindow, in_promptType);
    TAVRO_TRACE(2, "Old PromptDialog() returned %s", completed ? "True" : "False");
    if (!completed)
    {
        return false;
    }
    // Entries the dialog removed from the copy stay in the request: the
    // request form only adds and updates.
    for (const auto& entry : settings)
    {
        io_connSettingsRequest.AddOrUpdateConnectionSetting(entry.first, entry.second);
    }
    return true;
}

void IConnection::UpdateConnectionSettings(const DSIConnSettingRequestMap&, DSIConnSettingResponseMap&)
{
    RaiseNotImplemented(L"UpdateConnectionSettings(const ConnectionSettingsRequest& in_connectionSettingsHelper, "
                        L"DSIConnSettingResponseMap& out_connectionSettings) must be implemented");
}

void IConnection::UpdateConnectionSettings(const ConnectionSettingsRequest& in_connectionSettingsHelper,
                                           DSIConnSettingResponseMap& out_connectionSettings)
{
    UpdateConnectionSettings(in_connectionSettingsHelper.GetSettings(), out_connectionSettings);
}

void IConnection::UpdateResultConnectionString(DSIConnSettingRequestMap&) {}

} // namespace DSI
} // namespace Tavro
