// The errors raised by the large-integer units.

#include "LargeIntegerKernels.h"

#include "Support/Exceptions/InternalErrors.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/LocalizableString.h"
#include "Support/SupportError.h"

#include <vector>

namespace Tavro {
namespace Support {
namespace LargeIntegerKernels {

// Turns the failures of the large-integer code into exceptions: each function builds one kind of
// error and throws it, so a caller needs no return value or cleanup branch after the call.
void RaiseArithmeticError(const char* in_operation)
{
    const std::vector<LocalizableString> parameters{LocalizableString(tavro_wstring(in_operation))};
    TAVROTHROW(SupportException(SupportError(QI_ERR_TDW_NUMERIC_ARITHMETIC), parameters));
}

// Callers pass their own __FILE__ and __LINE__, so the error names the place that refused the
// argument, not this function.
void RaiseInvalidArgumentParam(const char* in_operation, const char* in_file, int in_line)
{
    TAVROTHROW(Impl::MakeInvalidArgumentParam(tavro_wstring(in_operation), Impl::SourceFileName(in_file), in_line));
}

void RaiseInvalidArgument(const char* in_file, int in_line)
{
    TAVROTHROW(Impl::MakeInvalidArgument(Impl::SourceFileName(in_file), in_line));
}

void RaiseInvalidNumeric()
{
    TAVROTHROW(SupportException(SupportError(QI_ERR_INVALID_NUMERIC)));
}

} // namespace LargeIntegerKernels
} // namespace Support
} // namespace Tavro
