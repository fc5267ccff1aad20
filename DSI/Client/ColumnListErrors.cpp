/*
 * Builds and throws the BadColumnException for a column lookup that failed by number or by name.
 * Neither function returns, so a caller needs no code after the call. The number or name goes
 * along as the only message parameter.
 */
#include "ColumnListErrors.h"

#include "DSI/DSIException.h"
#include "Support/LocalizableDiagnostic.h"
#include "Support/NumberConverter.h"

#include <vector>

namespace Tavro {
namespace DSI {

using Support::LocalizableDiagnostic;
using Support::tavro_wstring;

void ThrowInvalidColumnNumber(uint32_t in_index)
{
    throw BadColumnException(
        LocalizableDiagnostic(Support::DSI_ERROR, L"InvalidColumnNum",
                              std::vector<tavro_wstring>{Support::NumberConverter::ConvertUInt32ToWString(in_index)}));
}

void ThrowInvalidColumnName(const tavro_wstring& in_name)
{
    throw BadColumnException(
        LocalizableDiagnostic(Support::DSI_ERROR, L"InvalidColumnName", std::vector<tavro_wstring>{in_name}));
}

} // namespace DSI
} // namespace Tavro
