// The converter of one result column: it owns the functor of its pair of
// types and runs it over one value per call, from an SQL value holder into
// the application's buffer. Builders make it with the functor's state and
// the length word (the room the functor is given at every call: the C type's
// fixed size for fixed-size C types, else the application's buffer length).
// One instance serves one thread at a time.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/Conversions/ConversionFunctors.h"
#include "Support/TypedDataWrapper/ISqlToCConverter.h"
#include "Support/TypedDataWrapper/SingleRowConversionListener.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <cstdint>
#include <type_traits>
#include <utility>

namespace Tavro {
namespace Support {

namespace Impl {

/// Whether the functor declares FLOATING_POINT_FREE true: a functor that
/// says nothing may use floating point.
template <class F, class = void>
struct DeclaresFloatingPointFree : std::false_type
{
};

template <class F>
struct DeclaresFloatingPointFree<F, std::enable_if_t<F::FLOATING_POINT_FREE>> : std::true_type
{
};

} // namespace Impl

template <class F>
class QenSqlToCConverter final : public ISqlToCConverter
{
public:
    /// The functor is constructed from in_functorArgs.
    template <class... Args>
    explicit QenSqlToCConverter(int64_t in_targetLength, Args&&... in_functorArgs)
        : m_functor(std::forward<Args>(in_functorArgs)...), m_targetLength(in_targetLength)
    {
    }

    /// A null value marks the buffer null and leaves its length as it was.
    /// Otherwise the functor writes into the buffer at its data pointer plus
    /// offset (or, for a holder without a buffer, only reports the length),
    /// and the reported length is stored as the buffer's length. Returns the
    /// last outcome the functor posted, empty for a clean value. An exception
    /// from the functor passes through; the buffer's length is then not
    /// written.
    AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlCData& in_target) override
    {
        if (in_source.IsNull())
        {
            in_target.SetNull(true);
            return AutoPtr<ConversionResult>();
        }
        in_target.SetNull(false);

        int64_t length = m_targetLength;
        SingleRowConversionListener listener;
        const void* source = in_source.GetBuffer();
        const int64_t sourceLength = static_cast<int64_t>(in_source.GetLength());
        InvokeConversionFunctor(m_functor, source, sourceLength, TargetAddress(in_target), length, listener);
        in_target.SetConvertedLength(static_cast<uint64_t>(length));
        return listener.TakeResult();
    }

    /// As the functor declares: the rest of Convert is integer work.
    bool IsFloatingPointFree() const override { return Impl::DeclaresFloatingPointFree<F>::value; }

    const F& GetFunctor() const { return m_functor; }
    int64_t GetTargetLength() const { return m_targetLength; }

private:
    static void* TargetAddress(const SqlCData& in_target)
    {
        unsigned char* data = static_cast<unsigned char*>(in_target.GetData());
        if (!in_target.IsBufferPresent() || !data)
        {
            return nullptr;
        }
        return data + in_target.GetOffset();
    }

    F m_functor;
    const int64_t m_targetLength;
};

} // namespace Support
} // namespace Tavro
