// Character data between SQL values and application buffers: copies when
// both sides use one encoding, transcoding through a stream converter when
// they differ.
//
// Results (SQL to C) end the text with a terminator, cut what does not fit
// on a code-unit boundary (a UTF-8 sequence or a surrogate pair may be
// split) with the warning 01004, and report the full length of the value in
// the buffer's encoding. Parameters (C to SQL) write no terminator and
// refuse a value longer than the target with the error 22001.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/EncodingInfo.h"
#include "Support/ICU/IWStreamConverter.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/IConversionListener.h"
#include "Support/tavro_memcpy.h"

#include <cstdint>
#include <cstring>

namespace Tavro {
namespace Support {

class StringTypesConversion
{
public:
    StringTypesConversion() = delete;

    /// Copies text of one encoding with U bytes per code unit. in_terminate
    /// selects the result form (terminator, cut with a warning, in_targetSize
    /// the room in the buffer), in_truncationIsError the parameter form (no
    /// terminator, a value longer than in_targetSize refused). A null target
    /// only reports the source length.
    template <int U, bool in_terminate, bool in_truncationIsError>
    static void CharIdenticalHelper(const void* in_source, int64_t in_sourceLength, void* in_target, int64_t& io_length,
                                    int64_t in_targetSize, IConversionListener& in_listener);

    /// Transcodes in_source into in_target (in_targetSize bytes; null for a
    /// results conversion that only measures) through io_converter, which is
    /// reused when it converts this pair and replaced otherwise. *out_written
    /// receives the bytes written into the target; with out_total, the bytes
    /// of the whole converted value are counted into it as well, without
    /// allocating. A source the converter cannot read raises "ICUConvError"
    /// or "ICUEncodingError" from the converter.
    static void ConvertCharHelper(const void* in_source, int64_t in_sourceLength, EncodingType in_sourceEncoding,
                                  void* in_target, int64_t in_targetSize, EncodingType in_targetEncoding,
                                  int64_t* out_written, int64_t* out_total, bool in_terminate,
                                  bool in_truncationIsError, AutoPtr<IWStreamConverter>& io_converter,
                                  IConversionListener& in_listener);

    /// Raises "InvalidArgumentParam" for a negative source length: callers
    /// resolve length markers before a routine runs.
    [[noreturn]] static void ThrowNegativeSourceLength();
};

template <int U, bool in_terminate, bool in_truncationIsError>
void StringTypesConversion::CharIdenticalHelper(const void* in_source, int64_t in_sourceLength, void* in_target,
                                                int64_t& io_length, int64_t in_targetSize,
                                                IConversionListener& in_listener)
{
    static_assert(1 == U || 2 == U || 4 == U, "code units are 1, 2 or 4 bytes");
    static_assert(in_terminate != in_truncationIsError, "the result form or the parameter form");
    if (in_sourceLength < 0)
    {
        ThrowNegativeSourceLength();
    }

    if constexpr (in_terminate)
    {
        io_length = in_sourceLength;
        if (!in_target)
        {
            return;
        }
        if (in_sourceLength + U <= in_targetSize)
        {
            tavro_memcpy(in_target, in_targetSize, in_source, in_sourceLength);
            std::memset(static_cast<unsigned char*>(in_target) + in_sourceLength, 0, U);
            return;
        }
        in_listener.Post(ConversionResult::MAKE_STRING_TRUNCATION());
        if (in_targetSize < U)
        {
            // No room even for the terminator: nothing is written.
            return;
        }
        const int64_t copied = (in_targetSize - U) / U * U;
        tavro_memcpy(in_target, in_targetSize, in_source, copied);
        std::memset(static_cast<unsigned char*>(in_target) + copied, 0, U);
    }
    else
    {
        io_length = in_targetSize;
        if (!in_target)
        {
            io_length = in_sourceLength;
            return;
        }
        if (in_sourceLength > in_targetSize)
        {
            in_listener.Post(ConversionResult::MAKE_STRING_TRUNCATION_ERR());
            return;
        }
        tavro_memcpy(in_target, in_targetSize, in_source, in_sourceLength);
        io_length = in_sourceLength;
    }
}

} // namespace Support
} // namespace Tavro
