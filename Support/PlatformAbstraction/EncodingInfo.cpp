// Fixed facts about each encoding, read from the encoding table.
#include "Support/EncodingInfo.h"

#include "EncodingTable.h"
#include "Support/ICU/ICUUtils.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace Tavro
{
namespace Support
{

namespace
{

// Defaults for values outside the table.
constexpr uint8_t DEFAULT_MAX_CODE_UNITS = 2;

// Units are read with memcpy: wide text handed over in byte buffers need not
// be aligned.
template <typename Unit>
int64_t CountUnitsBeforeZero(const void* in_text)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(in_text);
    int64_t count = 0;
    for (;; ++count)
    {
        Unit unit;
        std::memcpy(&unit, bytes + count * sizeof(Unit), sizeof(Unit));
        if (0 == unit)
        {
            return count;
        }
    }
}

} // namespace

const char* EncodingInfo::GetEncodingName(EncodingType in_encoding)
{
    return ICUUtils::GetEncoding(in_encoding);
}

uint8_t EncodingInfo::GetNumBytesInCodeUnit(EncodingType in_encoding)
{
    switch (in_encoding)
    {
        case ENC_UTF_16LE:
        case ENC_UTF_16BE:
            return 2;
        case ENC_UTF_32LE:
        case ENC_UTF_32BE:
            return 4;
        default:
            return 1;
    }
}

uint8_t EncodingInfo::GetMaxCodeUnitsInCodePoint(EncodingType in_encoding)
{
    const EncodingTable::Row* row = EncodingTable::Find(in_encoding);
    return row ? row->maxCodeUnits : DEFAULT_MAX_CODE_UNITS;
}

uint8_t EncodingInfo::GetMaxBytesInCodePoint(EncodingType in_encoding)
{
    return static_cast<uint8_t>(GetNumBytesInCodeUnit(in_encoding) * GetMaxCodeUnitsInCodePoint(in_encoding));
}

bool EncodingInfo::IsAsciiCompatible(EncodingType in_encoding)
{
    const EncodingTable::Row* row = EncodingTable::Find(in_encoding);
    return row && row->asciiCompatible;
}

int64_t EncodingInfo::GetNullTerminatedStringLength(const void* in_text, EncodingType in_encoding)
{
    switch (in_encoding)
    {
        // The terminator is a whole zero code unit, and a zero unit is zero in
        // either byte order. (A byte-wise scan, as ICU does for a source
        // length of -1, stops inside "\0A" and gets big-endian text wrong.)
        case ENC_UTF_16LE:
        case ENC_UTF_16BE:
            return 2 * CountUnitsBeforeZero<uint16_t>(in_text);
        case ENC_UTF_32LE:
        case ENC_UTF_32BE:
            return 4 * CountUnitsBeforeZero<uint32_t>(in_text);
        default:
            return static_cast<int64_t>(std::strlen(static_cast<const char*>(in_text)));
    }
}

uint64_t EncodingInfo::GetMaxBytesAfterConversion(
    uint64_t in_byteCount,
    EncodingType in_source,
    EncodingType in_target)
{
    if (in_source == in_target)
    {
        return in_byteCount;
    }
    const double ratio = static_cast<double>(GetMaxBytesInCodePoint(in_target)) /
                         static_cast<double>(GetNumBytesInCodeUnit(in_source));
    // 2^64 as a double: the first value that no longer fits. Checking the
    // rounded product (not only byteCount against 2^64 / ratio) also catches
    // products that round up to 2^64, whose cast would be undefined.
    constexpr double TWO_TO_64 = 18446744073709551616.0;
    const double bound = std::ceil(static_cast<double>(in_byteCount) * ratio);
    if (bound >= TWO_TO_64)
    {
        return std::numeric_limits<uint64_t>::max();
    }
    return static_cast<uint64_t>(bound);
}

} // namespace Support
} // namespace Tavro
