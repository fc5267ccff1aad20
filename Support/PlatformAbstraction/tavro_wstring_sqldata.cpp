// The string of a character SQL value. Apart from the other constructors so
// that code which never reads SQL values does not need the typed data model.
#include "Support/tavro_wstring.h"
#include "SharedUnicodeStringInline.h"

#include "Support/NumberCast.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <unicode/unistr.h>

namespace Tavro {
namespace Support {

tavro_wstring::tavro_wstring(SqlData& in_data)
{
    const SqlTypeMetadata* typeMeta = in_data.GetMetadata();
    TAVRO_ASSERT(typeMeta && typeMeta->IsAnyCharacterType());
    if (in_data.IsNull())
    {
        return;
    }
    const int32_t byteLength = tavro_number_cast_throw<int32_t>(in_data.GetLength(), __func__, __FILE__, __LINE__);
    // An empty value is the empty string, whatever its buffer pointer.
    tavro_wstring decoded = (0 == byteLength) ? tavro_wstring(' ', 0)
                                              : tavro_wstring(static_cast<const char*>(in_data.GetBuffer()), byteLength,
                                                              typeMeta->GetEncoding());
    Swap(decoded);
}

} // namespace Support
} // namespace Tavro
