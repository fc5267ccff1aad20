#include "DSI/DSIExceptionUtilities.h"

#include "DSI/DSIException.h"
#include "Support/Exceptions/TavroThrow.h"

#include <vector>

namespace Tavro {
namespace DSI {

void DSIExceptionUtilities::DSIThrowFunctionNotSupportedException()
{
    TAVROTHROW(DSIException(Support::DIAG_OPTL_FEAT_NOT_IMPLD, Support::tavro_wstring(L"FuncNotSupported")));
}

void DSIExceptionUtilities::DSIThrowRequiredSettingNotFoundException(const Support::tavro_wstring& in_settingName)
{
    TAVROTHROW(DSIException(Support::DIAG_INVALID_AUTH_SPEC, Support::tavro_wstring(L"DSIReqSettingNotFound"),
                            std::vector<Support::tavro_wstring>{in_settingName}));
}

} // namespace DSI
} // namespace Tavro
