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
    TAVRO_TRACE(1,
                "The cast failed: source value: (%s), source type: (%s), destination type: (%s). Failed Check: (%s).",
                in_value.c_str(), in_sourceType, in_destinationType, in_failedCheck);

    std::vector<tavro_wstring> parameters;
    parameters.reserve(7);
    parameters.emplace_back(in_value);
    parameters.emplace_back(in_sourceType);
    parameters.emplace_back(in_destinationType);
    parameters.emplace_back(in_failedCheck);
    parameters.emplace_back(in_function);
    parameters.emplace_back(std::to_string(in_line));
    parameters.emplace_back(in_file);
    TAVROTHROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, tavro_wstring(L"NumberCastError"), parameters));
}

} // namespace Impl
} // namespace Support
} // namespace Tavro
