// The converter of one bound parameter: it owns the functor of its pair of
// types and runs it over one value per call, from the application's buffer
// into an SQL value holder. Before the functor runs, the holder is sized by
// the cell's form (CToSqlConverterCells.h), fixed when the converter type is
// instantiated, never decided per value:
//
//   fixed length      the size of the SQL type's value;
//   code unit         a count of code units of the functor's target encoding
//                     (GetTargetEncoding);
//   variable length   the functor's byte capacity (GetCapacity);
//   source sized      a capacity worked out from each value's length
//                     (GetTargetSizeFor), handed to the functor
//                     (SetTargetSize) before the call.
//
// A holder's length is 32 bits: larger capacities ask 4,294,967,295 bytes.
//
// The functor is called without virtual dispatch (InvokeConversionFunctor),
// except a functor that names a polymorphic base as RoundingBase (the float
// and double into exact numeric cells): it is called through that base's
// virtual call operator. One instance serves one thread at a time.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/EncodingInfo.h"
#include "Support/TypedDataWrapper/Conversions/CToSqlConverterCells.h"
#include "Support/TypedDataWrapper/Conversions/CharacterConversionFunctors.h"
#include "Support/TypedDataWrapper/Conversions/ConversionFunctors.h"
#include "Support/TypedDataWrapper/Conversions/StringTypesConversion.h"
#include "Support/TypedDataWrapper/ICToSqlConverter.h"
#include "Support/TypedDataWrapper/SingleRowConversionListener.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

namespace Tavro {
namespace Support {

/// The form of a functor's cell and what it asks (GetCToSqlFormLength).
struct CToSqlFormSpec
{
    CToSqlForm form;
    uint32_t length;
};

/// The form of a converter's functor. A pair's functor takes its cell's; the
/// encoding functors of the text cells are source sized; any other functor
/// states its own as a static member C_TO_SQL_FORM.
template <class F>
struct CToSqlFunctorForm
{
    static constexpr CToSqlFormSpec SPEC = F::C_TO_SQL_FORM;
};

template <TDWType C, TDWType S, class X>
struct CToSqlFunctorForm<CToSqlFunctor<C, S, X>>
{
    static constexpr CToSqlFormSpec SPEC{GetCToSqlCell(C, S).form, GetCToSqlFormLength(C, S)};
};

template <int N>
struct CToSqlFunctorForm<CToSqlIdentEncodingFunctor<N>>
{
    static constexpr CToSqlFormSpec SPEC{CToSqlForm::SOURCE_SIZED, 0};
};

template <>
struct CToSqlFunctorForm<CToSqlDiffEncodingFunctor>
{
    static constexpr CToSqlFormSpec SPEC{CToSqlForm::SOURCE_SIZED, 0};
};

namespace Impl {

template <class F, class = void>
struct HasRoundingBase : std::false_type
{
};

template <class F>
struct HasRoundingBase<F, std::void_t<typename F::RoundingBase>> : std::is_base_of<typename F::RoundingBase, F>
{
};

/// A holder's length is 32 bits.
constexpr uint32_t ClampToHolderLength(uint64_t in_capacity)
{
    constexpr uint64_t largest = std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(in_capacity < largest ? in_capacity : largest);
}

} // namespace Impl

template <class F>
class QenCToSqlConverter final : public ICToSqlConverter
{
public:
    static constexpr CToSqlFormSpec FORM = CToSqlFunctorForm<F>::SPEC;
    static_assert(CToSqlForm::NONE != FORM.form, "pairs without a cell have no functor to run");

    /// The functor is constructed from in_functorArgs.
    template <class... Args>
    explicit QenCToSqlConverter(Args&&... in_functorArgs) : m_functor(std::forward<Args>(in_functorArgs)...)
    {
    }

    /// A null value marks the holder null and touches nothing else. Otherwise
    /// the holder is sized by the form, the functor runs over the bytes at
    /// the buffer's data pointer plus offset, the length it reports (its
    /// magnitude when negative, 0 for the six length markers) is recorded as
    /// the converted length, and the holder shrinks to it when it is
    /// shorter. Returns the last outcome the functor posted, empty for a
    /// clean value. An exception from the holder or the functor passes
    /// through and leaves the holder not null and sized; in the source-sized
    /// form a negative value length (an unresolved length marker) is refused
    /// before anything is sized.
    AutoPtr<ConversionResult> Convert(SqlCData& in_source, SqlData& in_target) override
    {
        if (in_source.IsNull())
        {
            in_target.SetNull(true);
            return AutoPtr<ConversionResult>();
        }
        const int64_t sourceLength = static_cast<int64_t>(in_source.GetDataLength());
        if constexpr (CToSqlForm::VALUE_IMAGE == FORM.form)
        {
            return ConvertImage(in_source, sourceLength, in_target);
        }
        else
        {
            return ConvertWithFunctor(in_source, sourceLength, in_target);
        }
    }

    const F& GetFunctor() const { return m_functor; }

private:
    AutoPtr<ConversionResult> ConvertWithFunctor(SqlCData& in_source, int64_t in_sourceLength, SqlData& in_target)
    {
        const uint32_t asked = AskedLength(in_sourceLength);
        in_target.SetNull(false);
        in_target.SetLength(asked);

        int64_t length = in_target.GetLength();
        SingleRowConversionListener listener;
        Run(SourceAddress(in_source), in_sourceLength, in_target.GetBuffer(), length, listener);

        const int64_t converted = GetUsableLength(length);
        in_target.SetConvertedLength(static_cast<uint64_t>(converted));
        if (converted < static_cast<int64_t>(asked))
        {
            in_target.SetLength(static_cast<uint32_t>(converted));
        }
        return listener.TakeResult();
    }

    /// A value image of exactly the functor's length becomes the value; any
    /// other length, or an image the functor refuses, leaves the holder's
    /// bytes as they were and gives 22003. The converted length is the
    /// value's size either way.
    AutoPtr<ConversionResult> ConvertImage(SqlCData& in_source, int64_t in_sourceLength, SqlData& in_target)
    {
        const uint32_t valueSize = F::VALUE_SIZE;
        in_target.SetNull(false);
        in_target.SetLength(valueSize);
        AutoPtr<ConversionResult> result;
        if (F::IMAGE_LENGTH != in_sourceLength ||
            !m_functor.ReadImage(SourceAddress(in_source), in_target.GetBuffer()))
        {
            result = ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_INVALID).Clone();
        }
        in_target.SetConvertedLength(valueSize);
        return result;
    }

    uint32_t AskedLength(int64_t in_sourceLength)
    {
        if constexpr (CToSqlForm::FIXED_LENGTH == FORM.form)
        {
            (void)in_sourceLength;
            return FORM.length;
        }
        else if constexpr (CToSqlForm::CODE_UNIT == FORM.form)
        {
            (void)in_sourceLength;
            return FORM.length * EncodingInfo::GetNumBytesInCodeUnit(m_functor.GetTargetEncoding());
        }
        else if constexpr (CToSqlForm::VARIABLE_LENGTH == FORM.form)
        {
            (void)in_sourceLength;
            return Impl::ClampToHolderLength(m_functor.GetCapacity());
        }
        else
        {
            if (in_sourceLength < 0)
            {
                StringTypesConversion::ThrowNegativeSourceLength();
            }
            // The functor gets the room the holder really has: a capacity
            // above what a holder can take must not let it write past it.
            const uint32_t asked =
                Impl::ClampToHolderLength(m_functor.GetTargetSizeFor(static_cast<uint64_t>(in_sourceLength)));
            m_functor.SetTargetSize(asked);
            return asked;
        }
    }

    void Run(const void* in_source, int64_t in_sourceLength, void* in_target, int64_t& io_length,
             IConversionListener& in_listener)
    {
        if constexpr (Impl::HasRoundingBase<F>::value)
        {
            // The rounding functors are called through their virtual call
            // operator.
            typename F::RoundingBase& rounding = m_functor;
            rounding(in_source, in_sourceLength, in_target, io_length, in_listener);
        }
        else
        {
            InvokeConversionFunctor(m_functor, in_source, in_sourceLength, in_target, io_length, in_listener);
        }
    }

    static const void* SourceAddress(const SqlCData& in_source)
    {
        const unsigned char* data = static_cast<const unsigned char*>(in_source.GetData());
        return data ? data + in_source.GetOffset() : nullptr;
    }

    F m_functor;
};

} // namespace Support
} // namespace Tavro
