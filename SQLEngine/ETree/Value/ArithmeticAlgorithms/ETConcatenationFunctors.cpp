/*
 * Measures wide text without its terminator and instantiates the nodes that concatenate narrow and
 * wide character values.
 */
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETConcatenationFunctors.h"

#include "Support/EncodingInfo.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <cstring>

namespace Tavro {
namespace SQLEngine {

// The result is in bytes, and at most one trailing zero unit is dropped: with two-byte units, 8
// bytes ending in a zero unit give 6.
uint32_t GetWCharDataLength(Support::SqlData* in_data)
{
    TAVRO_ASSERT(in_data);
    const uint32_t length = in_data->GetLength();
    if (0 == length)
    {
        return 0;
    }
    const uint32_t encodingLength = Support::EncodingInfo::GetNumBytesInCodeUnit(in_data->GetMetadata()->GetEncoding());
    TAVRO_ASSERT(0 == (length % encodingLength));
    const unsigned char* const lastUnit =
        static_cast<const unsigned char*>(in_data->GetBuffer()) + length - encodingLength;
    for (uint32_t byte = 0; byte < encodingLength; ++byte)
    {
        // One non-zero byte is enough to make the unit a character: a UTF-16 "A" also contains a
        // zero byte.
        if (0 != lastUnit[byte])
        {
            return length;
        }
    }
    return length - encodingLength;
}

template class ETBinaryArithmeticExprT<ETAddCharFunctor>;
template class ETBinaryArithmeticExprT<ETAddWCharFunctor>;

} // namespace SQLEngine
} // namespace Tavro
