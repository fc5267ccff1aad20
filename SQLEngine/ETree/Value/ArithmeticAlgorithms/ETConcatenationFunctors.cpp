#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETConcatenationFunctors.h"

#include "Support/EncodingInfo.h"
#include "Support/NumberCast.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <cstring>

namespace Tavro {
namespace SQLEngine {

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
    const unsigned char* const lastUnit = static_cast<const unsigned char*>(in_data->GetBuffer()) + length - encodingLength;
    for (uint32_t byte = 0; byte < encodingLength; ++byte)
    {
        if (0 != lastUnit[byte])
        {
            return length;
        }
    }
    return length - encodingLength;
}

namespace Impl {

uint32_t ETCharDataLength(Support::SqlData* in_data)
{
    TAVRO_ASSERT(in_data);
    const uint32_t length = in_data->GetLength();
    if ((0 != length) && (0 == static_cast<const unsigned char*>(in_data->GetBuffer())[length - 1]))
    {
        return length - 1;
    }
    return length;
}

bool ETConcatenate(const ETDataRequest& in_leftData, const ETDataRequest& in_rightData,
                   uint32_t (*in_leftLength)(Support::SqlData*), ETDataRequest& io_data)
{
    Support::SqlData* const left = in_leftData.GetSqlData();
    Support::SqlData* const right = in_rightData.GetSqlData();
    Support::SqlData* const result = io_data.GetSqlData();
    if (left->IsNull() || right->IsNull())
    {
        result->SetNull(true);
        return false;
    }
    const uint32_t leftLength = in_leftLength(left);
    const uint32_t rightLength = right->GetLength();
    // An attached result refuses the length before anything is written.
    result->SetLength(Support::tavro_number_cast_throw<uint32_t>(uint64_t{leftLength} + rightLength, __func__,
                                                                 __FILE__, __LINE__));
    unsigned char* const target = static_cast<unsigned char*>(result->GetBuffer());
    if (0 != leftLength)
    {
        std::memcpy(target, left->GetBuffer(), leftLength);
    }
    if (0 != rightLength)
    {
        std::memcpy(target + leftLength, right->GetBuffer(), rightLength);
    }
    return false;
}

} // namespace Impl

template class ETBinaryArithmeticExprT<ETAddCharFunctor>;
template class ETBinaryArithmeticExprT<ETAddWCharFunctor>;

} // namespace SQLEngine
} // namespace Tavro
