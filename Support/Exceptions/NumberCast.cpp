#include "Support/NumberCast.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"

#include <string>
#include <vector>

namespace Tavro {
namespace Support {
namespace Impl {

void ThrowNumberCastException(const char* in_function,
                              int in_line,
                              const std::string& in_value,
                              const char* in_sourceType,
                              const char* in_destinationType,
                              const char* in_file,
                              const char* in_failedCheck)
{
    // Where the cast failed and between which types is for the trace: the
    // application reads only which value did not fit.
    TAVRO_TRACE(1,
                "The cast failed: source value: (%s), source type: (%s), destination type: (%s). Failed Check: (%s). "
                "At %s, line %d of %s.",
                in_value.c_str(), in_sourceType, in_destinationType, in_failedCheck, in_function, in_line, in_file);

    std::vector<tavro_wstring> parameters{tavro_wstring(in_value), tavro_wstring(in_failedCheck)};
    TAVROTHROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, tavro_wstring(L"NumberCastError"), parameters));
}

} // namespace Impl
} // namespace Support
} // namespace Tavro
