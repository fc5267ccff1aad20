#pragma once

#include "DSI/ICollator.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETBoolean.h"
#include "Support/AutoPtr.h"
#include "Support/Tavro.h"

#include <cstdint>
#include <functional>
#include <utility>

namespace Tavro {
namespace SQLEngine {

// A comparison of two character values (narrow or wide, of one encoding)
// through a collator, in three-valued logic. Op is the relation applied to
// the collator's answer and 0. With B false (empty strings are values) a
// NULL on either side gives UNKNOWN. With B true (empty strings count as
// NULL) no NULL flag is read: two values of length 0 compare as equal
// values do, a value without buffer matches nothing, and otherwise the
// collator decides. Values go to the collator untrimmed: whether trailing
// blanks count is the collator's rule. Buffers and lengths are read at every
// call, since a character holder's buffer moves when a longer value comes.
template <bool B, class Op>
class ETCharFunctorT
{
public:
    using Bytes = std::pair<const unsigned char*, uint32_t>;

    ETCharFunctorT(ETDataRequest& in_leftData, ETDataRequest& in_rightData,
                   Support::AutoPtr<DSI::ICollator> in_collator)
        : m_leftData(in_leftData), m_rightData(in_rightData), m_collator(std::move(in_collator))
    {
        TAVRO_ASSERT(!m_collator.IsNull());
        TAVRO_ASSERT(in_leftData.GetSqlData()->GetMetadata()->GetEncoding() ==
                     in_rightData.GetSqlData()->GetMetadata()->GetEncoding());
    }

    // TRUE when Op holds between the collator's answer and 0; never UNKNOWN.
    ETBoolean CompareUnTrimmed(const Bytes& in_untrimmedLeft, const Bytes& in_untrimmedRight) const
    {
        TAVRO_ASSERT(in_untrimmedLeft.first);
        TAVRO_ASSERT(in_untrimmedRight.first);
        const int32_t order = m_collator->Compare(in_untrimmedLeft.first, in_untrimmedLeft.second,
                                                  in_untrimmedRight.first, in_untrimmedRight.second);
        return Op()(order, 0) ? ET_TRUE : ET_FALSE;
    }

    ETBoolean operator()() const
    {
        Support::SqlData& left = *m_leftData.GetSqlData();
        Support::SqlData& right = *m_rightData.GetSqlData();
        if (!B && (left.IsNull() || right.IsNull()))
        {
            return ET_UNKNOWN;
        }
        const Bytes leftBytes = BytesOf(left);
        const Bytes rightBytes = BytesOf(right);
        if (B)
        {
            if ((0 == leftBytes.second) && (0 == rightBytes.second))
            {
                return Op()(0, 0) ? ET_TRUE : ET_FALSE;
            }
            if (!leftBytes.first || !rightBytes.first)
            {
                return ET_FALSE;
            }
        }
        return CompareUnTrimmed(leftBytes, rightBytes);
    }

private:
    static Bytes BytesOf(Support::SqlData& in_data)
    {
        return Bytes(static_cast<const unsigned char*>(in_data.GetBuffer()), in_data.GetLength());
    }

    ETDataRequest& m_leftData;
    ETDataRequest& m_rightData;
    Support::AutoPtr<DSI::ICollator> m_collator;
};

// The six relations, over the empty-string-as-NULL choice.
#define ET_DEFINE_CHAR_FUNCTOR(cls, op)                                                                            \
    template <bool B>                                                                                              \
    class cls : public ETCharFunctorT<B, op>                                                                       \
    {                                                                                                              \
    public:                                                                                                        \
        cls(ETDataRequest& in_leftData, ETDataRequest& in_rightData, Support::AutoPtr<DSI::ICollator> in_collator) \
            : ETCharFunctorT<B, op>(in_leftData, in_rightData, std::move(in_collator))                             \
        {                                                                                                          \
        }                                                                                                          \
    };
ET_DEFINE_CHAR_FUNCTOR(ETEQCharFunctorT, std::equal_to<int>)
ET_DEFINE_CHAR_FUNCTOR(ETNECharFunctorT, std::not_equal_to<int>)
ET_DEFINE_CHAR_FUNCTOR(ETGTCharFunctorT, std::greater<int>)
ET_DEFINE_CHAR_FUNCTOR(ETGECharFunctorT, std::greater_equal<int>)
ET_DEFINE_CHAR_FUNCTOR(ETLTCharFunctorT, std::less<int>)
ET_DEFINE_CHAR_FUNCTOR(ETLECharFunctorT, std::less_equal<int>)
#undef ET_DEFINE_CHAR_FUNCTOR

} // namespace SQLEngine
} // namespace Tavro
