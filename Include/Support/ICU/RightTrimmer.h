// Removal of trailing blanks (spaces and tabs) from encoded text, for hashing
// and comparing character values that ignore them.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/EncodingInfo.h"

#include <cstdint>

namespace Tavro
{
namespace Support
{

class IWStringConverter;

/// Text with its trailing blanks removed: where it starts and its length.
struct RightTrimResult
{
    const uint8_t* m_data;
    uint32_t m_byteLength;
};

/// Used by one thread at a time. Encodings whose blank and tab are single
/// fixed-width code units are trimmed in place without decoding; the others
/// are decoded, trimmed and encoded again into the trimmer's own buffer.
class RightTrimmer
{
public:
    virtual ~RightTrimmer() = default;

    /// The result points into in_data, or (after decoding) into the trimmer's
    /// own buffer, valid until the next call or the trimmer's end.
    virtual RightTrimResult RightTrim(const uint8_t* in_data, uint32_t in_byteLength) = 0;

    /// A trimmer for the encoding; a decoding trimmer borrows the converter,
    /// which must outlive it.
    static AutoPtr<RightTrimmer> CreateRightTrimmer(EncodingType in_encoding, IWStringConverter& in_converter);

    /// The same with the process's wide-string converter.
    static AutoPtr<RightTrimmer> CreateRightTrimmer(EncodingType in_encoding);
};

} // namespace Support
} // namespace Tavro
