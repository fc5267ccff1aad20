// + on two character values: the left value, less a terminating zero at its
// end, followed by the right value as it is (a terminating zero there is
// kept). The result takes exactly both lengths: nothing is cut to the
// declared size of the result, no encoding is converted (both operands come
// in the result's encoding). Character values may move when they grow, so the
// buffers are fetched anew on every call.
#pragma once

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/Value/ETBinaryArithmeticExprT.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// The bytes of a wide value that take part in a concatenation: its length,
// less its last code unit when every byte of that unit is zero. The length
// must be a whole number of code units of the value's encoding (an internal
// assertion, as is a missing value).
uint32_t GetWCharDataLength(Support::SqlData* in_data);

namespace Impl {
// The concatenation of both operands into io_data, the left one taking
// in_leftLength bytes; a NULL on either side gives NULL.
bool ETConcatenate(const ETDataRequest& in_leftData, const ETDataRequest& in_rightData,
                   uint32_t (*in_leftLength)(Support::SqlData*), ETDataRequest& io_data);
// The narrow form: less a final zero byte.
uint32_t ETCharDataLength(Support::SqlData* in_data);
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
        return Impl::ETConcatenate(m_leftData, m_rightData, &Impl::ETCharDataLength, io_data);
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
        return Impl::ETConcatenate(m_leftData, m_rightData, &GetWCharDataLength, io_data);
    }

private:
    ETDataRequest& m_leftData;
    ETDataRequest& m_rightData;
};

extern template class ETBinaryArithmeticExprT<ETAddCharFunctor>;
extern template class ETBinaryArithmeticExprT<ETAddWCharFunctor>;

} // namespace SQLEngine
} // namespace Tavro
