// + on two character values: the left value, less a terminating zero at its
// end, followed by the right value as it is (a terminating zero there is
// kept). The result takes exactly both lengths: nothing is cut to the
// declared size of the result, no encoding is converted (both operands come
// in the result's encoding). Character values may move when they grow, so the
// buffers are fetched anew on every call.
#pragma once

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/Value/ETBinaryArithmeticExprT.h"
#include "Support/NumberCast.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <cstdint>
#include <cstring>

namespace Tavro {
namespace SQLEngine {

// The bytes of a wide value that take part in a concatenation: its length,
// less its last code unit when every byte of that unit is zero. The length
// must be a whole number of code units of the value's encoding (an internal
// assertion, as is a missing value).
uint32_t GetWCharDataLength(Support::SqlData* in_data);

namespace Impl {
// The narrow form: the length less a final zero byte.
inline uint32_t ETCharDataLength(Support::SqlData* in_data)
{
    const uint32_t length = in_data->GetLength();
    if ((0 != length) && (0 == static_cast<const unsigned char*>(in_data->GetBuffer())[length - 1]))
    {
        return length - 1;
    }
    return length;
}
} // namespace Impl

// The two functors, by how much of the left value takes part.
template <uint32_t (*LEFT_LENGTH)(Support::SqlData*)>
class ETConcatenationFunctorT
{
public:
    ETConcatenationFunctorT(ETDataRequest& in_leftData, ETDataRequest& in_rightData)
        : m_leftData(in_leftData), m_rightData(in_rightData)
    {
    }

    // Always false: the whole value is delivered at once.
    bool operator()(ETDataRequest& io_data) const
    {
        Support::SqlData& result = *io_data.GetSqlData();
        Support::SqlData* const left = m_leftData.GetSqlData();
        Support::SqlData& right = *m_rightData.GetSqlData();
        if (left->IsNull() || right.IsNull())
        {
            result.SetNull(true);
            return false;
        }
        const uint32_t leftLength = LEFT_LENGTH(left);
        const uint32_t rightLength = right.GetLength();
        // An attached result refuses the length before anything is written.
        result.SetLength(Support::tavro_number_cast_throw<uint32_t>(uint64_t{leftLength} + rightLength, __func__,
                                                                    __FILE__, __LINE__));
        unsigned char* const target = static_cast<unsigned char*>(result.GetBuffer());
        if (0 != leftLength)
        {
            std::memcpy(target, left->GetBuffer(), leftLength);
        }
        if (0 != rightLength)
        {
            std::memcpy(target + leftLength, right.GetBuffer(), rightLength);
        }
        return false;
    }

private:
    ETDataRequest& m_leftData;
    ETDataRequest& m_rightData;
};

// CHAR, VARCHAR and LONGVARCHAR.
class ETAddCharFunctor : public ETConcatenationFunctorT<&Impl::ETCharDataLength>
{
public:
    using ETConcatenationFunctorT::ETConcatenationFunctorT;
};

// WCHAR, WVARCHAR and WLONGVARCHAR, in code units of 1, 2 or 4 bytes.
class ETAddWCharFunctor : public ETConcatenationFunctorT<&GetWCharDataLength>
{
public:
    using ETConcatenationFunctorT::ETConcatenationFunctorT;
};

extern template class ETBinaryArithmeticExprT<ETAddCharFunctor>;
extern template class ETBinaryArithmeticExprT<ETAddWCharFunctor>;

} // namespace SQLEngine
} // namespace Tavro
