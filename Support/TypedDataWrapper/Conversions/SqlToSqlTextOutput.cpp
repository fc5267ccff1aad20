#include "Support/TypedDataWrapper/Conversions/SqlToSqlTextOutput.h"

#include "Support/EncodingInfo.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/TypedDataWrapper/Conversions/AsciiWideText.h"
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
    if (0 == bytes)
    {
        return true;
    }
    if (!in_wide)
    {
        std::memcpy(io_target.GetBuffer(), in_text, in_length);
        return true;
    }
    return WriteAsciiAsWideText(in_text, in_length, io_target.GetBuffer(), io_target.GetLength(),
                                io_target.GetMetadata()->GetEncoding(), false);
}

} // namespace SqlToSql
} // namespace Support
} // namespace Tavro
