/*
 * Writes ASCII text into a target holder, as single bytes or widened to the code units of the
 * target's encoding. WriteText sizes the holder first and then fills it, with TextUnitBytes and
 * TextByteLength supplying the sizes.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToSqlTextOutput.h"

#include "Support/EncodingInfo.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <cstring>
#include <limits>

namespace Tavro {
namespace Support {
namespace SqlToSql {

uint32_t TextUnitBytes(const SqlData& in_target, bool in_wide)
{
    return in_wide ? static_cast<uint32_t>(EncodingInfo::GetNumBytesInCodeUnit(in_target.GetMetadata()->GetEncoding()))
                   : 1;
}

uint32_t TextByteLength(uint64_t in_characters, uint32_t in_unitBytes)
{
    // Multiplied in 64 bits so that the limit can be tested before narrowing: 2^30 characters of 4
    // bytes are 2^32 bytes and throw, where 32 bits would wrap to 0.
    const uint64_t bytes = in_characters * in_unitBytes;
    if (bytes > std::numeric_limits<uint32_t>::max())
    {
        TAVROTHROW(SupportException(SupportError(QI_ERR_OUT_OF_MEMORY)));
    }
    return static_cast<uint32_t>(bytes);
}

bool WriteText(const char* in_text, size_t in_length, SqlData& io_target, bool in_wide)
{
    const uint32_t unitBytes = TextUnitBytes(io_target, in_wide);
    const uint32_t bytes = TextByteLength(in_length, unitBytes);
    io_target.SetLength(bytes);
    io_target.SetConvertedLength(bytes);
    // Empty text sets both lengths to 0 and never touches the buffer.
    if (0 == bytes)
    {
        return true;
    }
    if (!in_wide)
    {
        std::memcpy(io_target.GetBuffer(), in_text, in_length);
        return true;
    }
    WidenAscii(in_text, in_length, io_target.GetMetadata()->GetEncoding(),
               static_cast<unsigned char*>(io_target.GetBuffer()));
    return true;
}

void WidenAscii(const char* in_text, size_t in_length, EncodingType in_encoding, unsigned char* out_target)
{
    const size_t unit = EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    if (1 == unit)
    {
        std::memcpy(out_target, in_text, in_length);
        return;
    }
    // Each character in the low-order byte of its code unit, the last byte
    // for the big-endian forms; counted in 64 bits, so hexadecimal text of
    // any length a holder takes is widened whole.
    const size_t low = ENC_UTF_16BE == in_encoding || ENC_UTF_32BE == in_encoding ? unit - 1 : 0;
    // Clearing everything first leaves one byte to write for each character: 'A' is 41 00 in
    // little-endian UTF-16 and 00 41 in big-endian. This holds for ASCII input only.
    std::memset(out_target, 0, in_length * unit);
    for (size_t index = 0; index < in_length; ++index)
    {
        out_target[index * unit + low] = static_cast<unsigned char>(in_text[index]);
    }
}

} // namespace SqlToSql
} // namespace Support
} // namespace Tavro
