#include "EncryptionError.h"

#include "Support/Exceptions/SupportException.h"
#include "Support/Exceptions/TavroThrow.h"

#include <vector>

namespace Tavro {
namespace DSI {

void RaiseSwapEncryptError(const char* in_function, const char* in_reason)
{
    RaiseSwapEncryptError(in_function, Support::LocalizableString(Support::tavro_wstring(in_reason)));
}

void RaiseSwapEncryptError(const char* in_function, const Support::LocalizableString& in_reason)
{
    TAVROTHROW(
        Support::SupportException(Support::SupportError(Support::QI_ERR_SWAP_ENCRYPT),
                                  std::vector<Support::LocalizableString>{
                                      Support::LocalizableString(Support::tavro_wstring(in_function)), in_reason}));
}

} // namespace DSI
} // namespace Tavro
