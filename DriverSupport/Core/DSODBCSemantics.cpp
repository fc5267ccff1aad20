#include "DriverSupport/DSODBCSemantics.h"

#include "DriverSupport/DSCommonConnection.h"
#include "Support/Platform.h"

namespace Tavro {
namespace DriverSupport {

using Support::tavro_wstring;

tavro_wstring::CaseInsensitiveBehaviour DSODBCSemantics::GetCaseInsensitiveBehaviourForDriver()
{
    if (Support::Platform::IsLocaleLanguageOneOf({"tr", "az"}))
    {
        return tavro_wstring::CI_BEHAVIOUR_TURKISH_I;
    }
    return tavro_wstring::CI_BEHAVIOUR_DEFAULT;
}

tavro_wstring::CaseInsensitiveBehaviour DSODBCSemantics::GetCaseInsensitiveBehaviourForConnSettings(DSI::IConnection&)
{
    return GetCaseInsensitiveBehaviourForDriver();
}

bool DSODBCSemantics::AllowFakeTransactions(DSI::IConnection& in_connection)
{
    DSCommonConnection* connection = dynamic_cast<DSCommonConnection*>(&in_connection);
    return nullptr != connection && connection->IsTransactionIgnored();
}

} // namespace DriverSupport
} // namespace Tavro
