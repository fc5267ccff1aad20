#include "DriverSupport/DSODBCSemantics.h"

#include "Support/Platform.h"

namespace Tavro {
namespace DriverSupport {

using Support::tavro_wstring;

tavro_wstring::CaseInsensitiveBehaviour DSODBCSemantics::GetCaseInsensitiveBehaviourForDriver()
{
    const tavro_wstring language = Support::Platform::GetLocaleLanguage();
    if (language == tavro_wstring("tr") || language == tavro_wstring("az"))
    {
        return tavro_wstring::CI_BEHAVIOUR_TURKISH_I;
    }
    return tavro_wstring::CI_BEHAVIOUR_DEFAULT;
}

} // namespace DriverSupport
} // namespace Tavro
