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
// The first in_leftLength bytes of in_left, then all of in_right, into
// io_result, which takes exactly their sum (an attached result refuses the
// length before anything is written).
inline void ETJoin(const void* in_left, uint32_t in_leftLength, Support::SqlData& in_right, Support::SqlData& io_result)
{
    const uint32_t rightLength = in_right.GetLength();
    io_result.SetLength(Support::tavro_number_cast_throw<uint32_t>(uint64_t{in_leftLength} + rightLength, __func__,
                                                                   __FILE__, __LINE__));
    unsigned char* const target = static_cast<unsigned char*>(io_result.GetBuffer());
    if (0 != in_leftLength)
    {
        std::memcpy(target, in_left, in_leftLength);
    }
    if (0 != rightLength)
    {
        std::memcpy(target + in_leftLength, in_right.GetBuffer(), rightLength);
    }
}

// The NULL rule of both functors: true when the result was set NULL.
inline bool ETIsNullConcatenation(const ETDataRequest& in_leftData, const ETDataRequest& in_rightData,
                                  Support::SqlData& io_result)
{
    if (in_leftData.GetSqlData()->IsNull() || in_rightData.GetSqlData()->IsNull())
    {
        io_result.SetNull(true);
        return true;
    }
    return false;
}
} // namespace Impl

// CHAR, VARCHAR and LONGVARCHAR.
class ETAddCharFunctor
{
public:
    ETAddCharFunctor(ETDataRequest& in_leftData, ETDataRequest& in_rightData)
        : m_leftData(in_leftData), m_rightData(in_rightData)
    {
    }

    // Always false: the whole value is delivered at once.
    bool operator()(ETDataRequest& io_data) const
    {
        Support::SqlData& result = *io_data.GetSqlData();
        if (!Impl::ETIsNullConcatenation(m_leftData, m_rightData, result))
        {
            Support::SqlData& left = *m_leftData.GetSqlData();
            const unsigned char* const bytes = static_cast<const unsigned char*>(left.GetBuffer());
            uint32_t length = left.GetLength();
            if ((0 != length) && (0 == bytes[length - 1]))
            {
                --length;
            }
            Impl::ETJoin(bytes, length, *m_rightData.GetSqlData(), result);
        }
        return false;
    }

private:
    ETDataRequest& m_leftData;
    ETDataRequest& m_rightData;
};

// WCHAR, WVARCHAR and WLONGVARCHAR, in code units of 1, 2 or 4 bytes.
class ETAddWCharFunctor
{
public:
    ETAddWCharFunctor(ETDataRequest& in_leftData, ETDataRequest& in_rightData)
        : m_leftData(in_leftData), m_rightData(in_rightData)
    {
    }

    bool operator()(ETDataRequest& io_data) const
    {
        Support::SqlData& result = *io_data.GetSqlData();
        if (!Impl::ETIsNullConcatenation(m_leftData, m_rightData, result))
        {
            Support::SqlData* const left = m_leftData.GetSqlData();
            Impl::ETJoin(left->GetBuffer(), GetWCharDataLength(left), *m_rightData.GetSqlData(), result);
        }
        return false;
    }

private:
    ETDataRequest& m_leftData;
    ETDataRequest& m_rightData;
};

extern template class ETBinaryArithmeticExprT<ETAddCharFunctor>;
extern template class ETBinaryArithmeticExprT<ETAddWCharFunctor>;

} // namespace SQLEngine
} // namespace Tavro
