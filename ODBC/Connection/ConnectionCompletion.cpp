// The end of every connect call: the data store connects with the complete
// settings, and the connection takes over what it decided (its locale, the
// default query time-out); and the settings a browse connect keeps between
// its steps.
#include "ODBC/Connection.h"

#include "DSI/DSIConnPropertyKey.h"
#include "DSI/IConnection.h"
#include "ODBC/ConnectionSettings.h"
#include "Support/AttributeData.h"

namespace Tavro {
namespace ODBC {

using Support::AttributeData;
using Support::tavro_wstring;

void Connection::SetSettings(Support::AutoPtr<ConnectionSettings> in_settings)
{
    // The same object handed back stays; another replaces (and deletes) it.
    m_connSettings.Attach(in_settings.Detach());
}

void Connection::CompleteConnection(ConnectionSettings& in_settings)
{
    // The data store sees the complete out connection string while it
    // connects; a failed connect leaves none behind.
    m_dsiConnection->SetProperty(DSI::DSI_CONN_CONNECTION_STRING,
                                 AttributeData::MakeNewWStringAttributeData(in_settings.GetResultConnectionString(*this)));
    try
    {
        m_dsiConnection->Connect(in_settings.GetConnectionSettingRequest());
    }
    catch (...)
    {
        m_dsiConnection->SetProperty(DSI::DSI_CONN_CONNECTION_STRING,
                                     AttributeData::MakeNewWStringAttributeData(tavro_wstring(L"")));
        throw;
    }
    m_diagManager.SetLocale(m_dsiConnection->GetLocale());

    const DSI::DSIConnStrBehaviourMap& behaviour = m_dsiConnection->GetDefaultConnStrBehaviour();
    const auto timeoutKey = behaviour.find(DSI::CONN_STR_BEHAVIOUR_QUERY_TIMEOUT);
    if (behaviour.end() == timeoutKey)
    {
        return;
    }
    const DSI::DSIConnSettingRequestMap& given = in_settings.GetUserInputSettings();
    const auto timeout = given.find(timeoutKey->second);
    if (given.end() != timeout)
    {
        m_defaultQueryTimeout = timeout->second.GetUIntNativeValue();
    }
}

} // namespace ODBC
} // namespace Tavro
