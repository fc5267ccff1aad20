// The one bulk converter: the per-row loop over a column segment around one
// pair's conversion functor. The functor does every conversion; the loop
// knows the two segment layouts, marks NULL rows, keeps the listener's row
// counter on the row being converted, brings the length the functor
// leaves to ODBC's conventions and lets a row whose conversion raises fail
// alone. Each pair's loop is compiled with its own functor, which it calls
// directly, never through a virtual table.
#pragma once

#include "Support/Exceptions/InternalErrors.h"
#include "Support/TypedDataWrapper/AbstractColumnSegment.h"
#include "Support/TypedDataWrapper/Conversions/ConversionFunctors.h"
#include "Support/TypedDataWrapper/IBulkConversionListener.h"
#include "Support/TypedDataWrapper/ISqlToCBulkConverter.h"

#include <cstdint>
#include <type_traits>
#include <utility>

namespace Tavro {
namespace Support {

/// ODBC's length conventions, as the bulk converters write them.
namespace BulkLengths {

constexpr int64_t NULL_DATA = -1;
constexpr int64_t NO_TOTAL = -4;
/// The raw convention's no-total marker; the four values between it and the
/// null marker read as length 0.
constexpr int64_t RAW_NO_TOTAL = AbstractColumnSegment::NULL_LENGTH + 5;

/// A length entry of the raw convention in ODBC's.
constexpr int64_t FromRaw(int64_t in_length)
{
    if (0 <= in_length)
    {
        return in_length;
    }
    if (AbstractColumnSegment::NULL_LENGTH == in_length)
    {
        return NULL_DATA;
    }
    if (RAW_NO_TOTAL == in_length)
    {
        return NO_TOTAL;
    }
    return in_length < RAW_NO_TOTAL ? 0 : -in_length;
}

} // namespace BulkLengths

/// Holds the last outcome one value's conversion posts and passes it on
/// once the value is converted: a warning then an error reports the error
/// alone. Outcomes are the shared ones, which outlive every listener; one
/// the conversion raised after is dropped with the value.
class LastOutcomeOfValue final : public IConversionListener
{
public:
    explicit LastOutcomeOfValue(IConversionListener& in_listener) : m_listener(in_listener) {}
    LastOutcomeOfValue(const LastOutcomeOfValue&) = delete;
    LastOutcomeOfValue& operator=(const LastOutcomeOfValue&) = delete;

    void Post(const ConversionResult& in_result) override { m_last = &in_result; }

    void PassOn()
    {
        if (nullptr != m_last)
        {
            const ConversionResult& last = *m_last;
            m_last = nullptr;
            m_listener.Post(last);
        }
    }

private:
    IConversionListener& m_listener;
    const ConversionResult* m_last = nullptr;
};

/// in_customKinds false: custom segment kinds are refused. A converter that
/// knows custom kinds derives from the true form and overrides ConvertCustom,
/// writing its lengths in the raw convention.
template <class F, bool in_customKinds = false>
class SqlToCBulkConverter : public ISqlToCBulkConverter
{
public:
    template <class... Args>
    explicit SqlToCBulkConverter(Args&&... in_functorArgs) : m_functor(std::forward<Args>(in_functorArgs)...)
    {
    }

    uint64_t Convert(const AbstractColumnSegment& in_segment,
                     void* io_values,
                     int64_t in_bufferLength,
                     int64_t in_valueStride,
                     int64_t* io_lengths,
                     int64_t in_lengthStride,
                     IBulkConversionListener& in_listener) final
    {
        const uint32_t kind = in_segment.m_kind;
        if (AbstractColumnSegment::PAIR == kind || AbstractColumnSegment::STRIDED == kind)
        {
            const bool isPair = AbstractColumnSegment::PAIR == kind;
            ConvertFailingRowsAlone(in_segment.m_rowCount, in_listener, [&](uint64_t in_from, uint64_t in_first) {
                if (isPair)
                {
                    ConvertRows<true>(in_segment, in_from, in_first, io_values, in_bufferLength, in_valueStride,
                                      io_lengths, in_lengthStride, in_listener);
                }
                else
                {
                    ConvertRows<false>(in_segment, in_from, in_first, io_values, in_bufferLength, in_valueStride,
                                       io_lengths, in_lengthStride, in_listener);
                }
            });
            return in_segment.m_rowCount;
        }
        if (AbstractColumnSegment::FIRST_CUSTOM_KIND <= kind)
        {
            const uint64_t rows = ConvertCustom(in_segment, io_values, in_bufferLength, in_valueStride, io_lengths,
                                                in_lengthStride, in_listener);
            MapRawLengths(io_lengths, in_lengthStride, rows);
            return rows;
        }
        TAVROTHROW_INVALID_ARG();
    }

    bool UsesODBCConventionsForOutputLengths() const final { return true; }

    uint64_t ConvertCustom(const AbstractColumnSegment&, void*, int64_t, int64_t, int64_t*, int64_t,
                           IBulkConversionListener&) override
    {
        TAVROTHROW_INVALID_OPR(L"SqlToCBulkConverter::ConvertCustom");
    }

    const F& GetFunctor() const { return m_functor; }

private:
    /// Room for any fixed-size C value (the interval structure's 28 bytes
    /// are the largest) and short text, for rows whose target is null.
    static constexpr int64_t SCRATCH_SIZE = 64;

    template <class T>
    static T* Advance(T* in_pointer, int64_t in_stride)
    {
        typedef std::conditional_t<std::is_const<T>::value, const unsigned char, unsigned char> Byte;
        return reinterpret_cast<T*>(reinterpret_cast<Byte*>(in_pointer) + in_stride);
    }

    /// Every row of a segment of in_rows, through in_convertFrom(from, first
    /// counter value). A conversion that raises fails its row alone, as it
    /// does converting one value: the listener takes the failure as that
    /// row's error and the rows after it convert.
    template <class Rows>
    static void ConvertFailingRowsAlone(uint64_t in_rows, IBulkConversionListener& in_listener, Rows in_convertFrom)
    {
        uint64_t& counter = in_listener.GetRowNumberSource();
        const uint64_t first = counter;
        uint64_t from = 0;
        while (from < in_rows)
        {
            try
            {
                in_convertFrom(from, first);
                from = in_rows;
            }
            catch (...)
            {
                // The counter names the row whose conversion raised.
                const uint64_t failed = counter - first;
                in_listener.PostFailure();
                from = (failed < from) ? from + 1 : failed + 1;
            }
        }
        counter = first + in_rows;
    }

    /// The row loop of one layout from row in_from on, so that no row tests
    /// the layout. The counter is set before each call, for the outcomes the
    /// functor posts, and kept in a local between: the length entries it
    /// writes could alias it. Of the outcomes one value posts the listener
    /// takes the last, as converting that value alone reports it.
    template <bool in_isPair>
    void ConvertRows(const AbstractColumnSegment& in_segment,
                     uint64_t in_from,
                     uint64_t in_first,
                     void* io_values,
                     int64_t in_bufferLength,
                     int64_t in_valueStride,
                     int64_t* io_lengths,
                     int64_t in_lengthStride,
                     IBulkConversionListener& in_listener)
    {
        const int64_t from = static_cast<int64_t>(in_from);
        const AbstractColumnSegment::ValuePair* pair = in_isPair ? in_segment.m_pairs + from : nullptr;
        const int64_t segmentValueStride = in_isPair ? 0 : in_segment.m_strided.m_valueStride;
        const int64_t segmentLengthStride = in_isPair ? 0 : in_segment.m_strided.m_lengthStride;
        const void* value = Advance(in_segment.m_strided.m_values, from * segmentValueStride);
        const int64_t* valueLength = Advance(in_segment.m_strided.m_lengths, from * segmentLengthStride);
        // Without the application's buffer the functor still converts, into
        // scratch, so that lengths and outcomes are those of a real buffer;
        // a longer buffer than the scratch gets the null target, which every
        // routine answers with the length alone.
        alignas(16) unsigned char scratch[SCRATCH_SIZE];
        unsigned char* const scratchTarget = (in_bufferLength <= SCRATCH_SIZE) ? scratch : nullptr;
        const int64_t targetStride = io_values ? in_valueStride : 0;
        unsigned char* target =
            io_values ? static_cast<unsigned char*>(io_values) + from * targetStride : scratchTarget;

        uint64_t& counter = in_listener.GetRowNumberSource();
        const uint64_t first = in_first;
        const uint64_t rows = in_segment.m_rowCount;
        int64_t* length = Advance(io_lengths, from * in_lengthStride);
        LastOutcomeOfValue outcome(in_listener);
        for (uint64_t row = in_from; row < rows; ++row)
        {
            const void* const source = in_isPair ? pair->m_value : value;
            const int64_t sourceLength = in_isPair ? pair->m_length : *valueLength;
            if (AbstractColumnSegment::NULL_LENGTH == sourceLength)
            {
                *length = BulkLengths::NULL_DATA;
            }
            else
            {
                counter = first + row;
                // An exception leaves the row's entry at the capacity.
                *length = in_bufferLength;
                int64_t converted = in_bufferLength;
                InvokeConversionFunctor(m_functor, source, sourceLength, target, converted, outcome);
                *length = converted < 0 ? BulkLengths::NO_TOTAL : converted;
                outcome.PassOn();
            }
            target += targetStride;
            if constexpr (in_isPair)
            {
                ++pair;
            }
            else
            {
                value = Advance(value, segmentValueStride);
                valueLength = Advance(valueLength, segmentLengthStride);
            }
            length = Advance(length, in_lengthStride);
        }
    }

    static void MapRawLengths(int64_t* io_lengths, int64_t in_lengthStride, uint64_t in_rows)
    {
        int64_t* length = io_lengths;
        for (uint64_t row = 0; row < in_rows; ++row)
        {
            *length = BulkLengths::FromRaw(*length);
            length = Advance(length, in_lengthStride);
        }
    }

    F m_functor;
};

} // namespace Support
} // namespace Tavro
