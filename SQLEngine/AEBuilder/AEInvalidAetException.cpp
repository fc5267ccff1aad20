/*
 * Builds the error raised for an invalid AET, a general-error diagnostic whose message takes the
 * source file name and line that MakeInvalidAet is given.
 */
#include "SQLEngine/AEBuilder/AEInvalidAetException.h"

#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/InternalErrors.h"

#include <string>

namespace Tavro {
namespace SQLEngine {

using Support::LocalizableString;
using Support::tavro_wstring;

const tavro_wstring AE_EK_INVALID_AET(L"InvalidAET");

AEInvalidAetException::AEInvalidAetException(const tavro_wstring& in_msgKey,
                                             const std::vector<LocalizableString>& in_msgParams)
    : SESqlEngineException(Support::DIAG_GENERAL_ERROR,
                           Support::LocalizableDiagnostic(Support::SQL_ENGINE_ERROR, in_msgKey, in_msgParams))
{
}

AEInvalidAetException::~AEInvalidAetException() = default;

namespace Impl {

// Returns the exception instead of throwing it, so the throw stays with the caller. The parameters
// go in as file, then line, the order in which the message receives them; the line is passed as
// text.
AEInvalidAetException MakeInvalidAet(const char* in_file, int in_line)
{
    return AEInvalidAetException(AE_EK_INVALID_AET, Support::LocalizableStringVecBuilder(2)
                                                        .AddParameter(Support::Impl::SourceFileName(in_file))
                                                        .AddParameter(std::to_string(in_line))
                                                        .GetParameters());
}

} // namespace Impl

} // namespace SQLEngine
} // namespace Tavro
