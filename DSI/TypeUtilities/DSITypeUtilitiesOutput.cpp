#include "DSI/DSITypeUtilities.h"

#include "OutputPart.h"

#include "Support/ICU/IWStreamConverterFactory.h"
#include "Support/ICU/IWStringConverter.h"
#include "Support/Platform.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/tavro_wstring.h"

#include <cstring>
#include <limits>
#include <vector>

namespace Tavro {
namespace DSI {

using Support::EncodingInfo;
using Support::EncodingType;
using Support::SqlData;
using Support::tavro_wstring;

namespace {

// Converted text is produced into pieces of this size while the bytes before
// the offset are skipped.
constexpr size_t SCRATCH_BYTES = 32768;

void CheckRetrieval(SqlData* in_data, int64_t in_offset, int64_t in_maxSize)
{
    TAVRO_ASSERT(in_data);
    TAVRO_ASSERT(Support::TDW_BUFFER_OWNED == in_data->GetMetadata()->GetBufferOwnership());
    TAVRO_ASSERT(0 <= in_offset);
    TAVRO_ASSERT(RETRIEVE_ALL_DATA <= in_maxSize);
}

// Sizes the holder for the part and copies it in.
void Deliver(SqlData& io_data, const uint8_t* in_bytes, uint32_t in_length)
{
    io_data.SetLength(in_length);
    TAVRO_ASSERT(io_data.GetLength() == in_length);
    if (0 != in_length)
    {
        std::memcpy(io_data.GetBuffer(), in_bytes, in_length);
    }
}

// A NULL cell: no bytes either, so that no reader of the holder's length
// sees what the previous row left there.
bool DeliverNull(SqlData& io_data)
{
    io_data.SetNull(true);
    io_data.SetLength(0);
    return false;
}

bool DeliverPart(SqlData& io_data, const uint8_t* in_bytes, uint64_t in_length, uint64_t in_offset, int64_t in_maxSize,
                 uint8_t in_codeUnitBytes)
{
    TAVRO_ASSERT(in_offset <= in_length);
    const OutputPart part = ComputeOutputPart(in_offset, in_length - in_offset, in_maxSize, in_codeUnitBytes);
    Deliver(io_data, in_bytes + in_offset, part.m_length);
    return part.m_hasMore;
}

// The most bytes the text can take in the target encoding.
uint64_t ConvertedUpperBound(uint64_t in_length, EncodingType in_source, EncodingType in_target)
{
    const uint64_t units = in_length / EncodingInfo::GetNumBytesInCodeUnit(in_source);
    const uint64_t perUnit =
        uint64_t(EncodingInfo::GetNumBytesInCodeUnit(in_target)) * EncodingInfo::GetMaxCodeUnitsInCodePoint(in_target);
    if (units > std::numeric_limits<uint64_t>::max() / perUnit)
    {
        return std::numeric_limits<uint64_t>::max();
    }
    return units * perUnit;
}

const Support::Platform& GetPlatform()
{
    const Support::Platform* platform = Support::Platform::s_platform;
    TAVRO_ASSERT(platform);
    return *platform;
}

// The whole text at once through the wide-string converter.
void DeliverWholeConversion(SqlData& io_data, const uint8_t* in_bytes, uint64_t in_length, EncodingType in_source,
                            EncodingType in_target)
{
    Support::IWStringConverter& converter = *GetPlatform().GetWStringConverter();
    tavro_wstring decoded;
    const void* units = in_bytes;
    uint64_t unitCount = in_length / 2;
    if (Support::ENC_UTF_16LE != in_source)
    {
        converter.ConvertToWString(in_bytes, static_cast<int32_t>(in_length), in_source, decoded);
        units = decoded.GetConstBuffer();
        unitCount = static_cast<uint64_t>(decoded.GetLength());
    }
    const uint32_t count = static_cast<uint32_t>(unitCount);
    const int32_t bound = converter.GetUpperBoundLengthAsEncoding(units, count, in_target);
    std::vector<uint8_t> converted(static_cast<size_t>(bound) + 1);
    bool conversionTruncated = false;
    const int32_t written =
        converter.ConvertFromWString(units, count, converted.data(), bound, in_target, conversionTruncated);
    TAVRO_ASSERT(!conversionTruncated);
    TAVRO_ASSERT(0 <= written && written <= bound);
    Deliver(io_data, converted.data(), static_cast<uint32_t>(written));
}

// One part of the converted text: the text is converted from its start, the
// bytes before the offset are dropped and the part is cut from what follows,
// so a character split by an earlier part continues exactly where that part
// stopped.
bool DeliverConvertedPart(SqlData& io_data, const uint8_t* in_bytes, uint64_t in_length, EncodingType in_source,
                          EncodingType in_target, uint64_t in_offset, int64_t in_maxSize, uint64_t in_upperBound)
{
    TAVRO_ASSERT(in_offset <= in_upperBound);
    const uint8_t targetUnit = EncodingInfo::GetNumBytesInCodeUnit(in_target);
    const OutputPart wanted = ComputeOutputPart(in_offset, in_upperBound - in_offset, in_maxSize, targetUnit);
    const uint64_t partEnd = in_offset + wanted.m_length;

    Support::AutoPtr<Support::IWStreamConverter> converter =
        GetPlatform().GetWStreamConverterFactory()->MakeNewWStreamConverter(in_source, in_target, false);
    converter->SetSource(in_bytes, static_cast<int64_t>(in_length));

    // Grows with what the text really gives: the part asked for may be far
    // larger than the rest of the converted text.
    std::vector<uint8_t> part;
    std::vector<uint8_t> scratch(SCRATCH_BYTES);
    uint64_t produced = 0;
    bool overshot = false;
    while ((produced < partEnd) && converter->HasTargetDataLeft())
    {
        converter->SetTarget(scratch.data(), static_cast<int64_t>(scratch.size()));
        const int32_t written = converter->Convert(true);
        if (written <= 0)
        {
            break;
        }
        const uint64_t pieceEnd = produced + static_cast<uint64_t>(written);
        if (pieceEnd > in_offset)
        {
            const uint64_t from = (produced < in_offset) ? in_offset - produced : 0;
            const uint64_t to = (pieceEnd > partEnd) ? partEnd - produced : static_cast<uint64_t>(written);
            part.insert(part.end(), scratch.begin() + static_cast<ptrdiff_t>(from),
                        scratch.begin() + static_cast<ptrdiff_t>(to));
        }
        overshot = pieceEnd > partEnd;
        produced = pieceEnd;
    }
    Deliver(io_data, part.data(), static_cast<uint32_t>(part.size()));
    return overshot || ((produced >= partEnd) && converter->HasTargetDataLeft());
}

} // namespace

bool DSITypeUtilities::OutputVarBinaryData(const void* in_bytes, uint64_t in_length, SqlData* io_data,
                                           int64_t in_offset, int64_t in_maxSize)
{
    CheckRetrieval(io_data, in_offset, in_maxSize);
    if (!in_bytes)
    {
        return DeliverNull(*io_data);
    }
    io_data->SetNull(false);
    return DeliverPart(*io_data, static_cast<const uint8_t*>(in_bytes), in_length, static_cast<uint64_t>(in_offset),
                       in_maxSize, 1);
}

bool DSITypeUtilities::OutputVarCharStringData(const std::string& in_string, SqlData* io_data, int64_t in_offset,
                                               int64_t in_maxSize)
{
    return OutputVarBinaryData(in_string.data(), in_string.size(), io_data, in_offset, in_maxSize);
}

bool DSITypeUtilities::OutputWVarCharStringData(const tavro_wstring* in_string, SqlData* io_data, int64_t in_offset,
                                                int64_t in_maxSize)
{
    if (!in_string || in_string->IsNull())
    {
        CheckRetrieval(io_data, in_offset, in_maxSize);
        return DeliverNull(*io_data);
    }
    // An empty string may have no buffer; it still is a value, not NULL.
    static const UChar NO_UNITS[1] = {0};
    const UChar* units = in_string->GetConstBuffer();
    return OutputConvertedStringData(units ? units : NO_UNITS, static_cast<uint64_t>(in_string->GetLengthInBytes()),
                                     Support::ENC_UTF_16LE, io_data, in_offset, in_maxSize);
}

bool DSITypeUtilities::OutputWVarCharStringData(const tavro_wstring& in_string, SqlData* io_data, int64_t in_offset,
                                                int64_t in_maxSize)
{
    return OutputWVarCharStringData(&in_string, io_data, in_offset, in_maxSize);
}

bool DSITypeUtilities::OutputConvertedStringData(const void* in_bytes, uint64_t in_length,
                                                 EncodingType in_sourceEncoding, SqlData* io_data, int64_t in_offset,
                                                 int64_t in_maxSize)
{
    CheckRetrieval(io_data, in_offset, in_maxSize);
    TAVRO_ASSERT(io_data->GetMetadata()->IsAnyCharacterType());
    if (!in_bytes)
    {
        return DeliverNull(*io_data);
    }
    io_data->SetNull(false);

    const uint8_t* bytes = static_cast<const uint8_t*>(in_bytes);
    const uint64_t offset = static_cast<uint64_t>(in_offset);
    const EncodingType target = io_data->GetMetadata()->GetEncoding();
    if (target == in_sourceEncoding)
    {
        return DeliverPart(*io_data, bytes, in_length, offset, in_maxSize, EncodingInfo::GetNumBytesInCodeUnit(target));
    }

    const uint64_t upperBound = ConvertedUpperBound(in_length, in_sourceEncoding, target);
    const bool takesAll = (RETRIEVE_ALL_DATA == in_maxSize) || (static_cast<uint64_t>(in_maxSize) >= upperBound);
    // The wide-string converter counts in 32 bits; longer texts go in parts.
    const bool fitsOneCall = (upperBound <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) &&
                             (in_length <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max()));
    if ((0 == offset) && takesAll && fitsOneCall)
    {
        DeliverWholeConversion(*io_data, bytes, in_length, in_sourceEncoding, target);
        return false;
    }
    return DeliverConvertedPart(*io_data, bytes, in_length, in_sourceEncoding, target, offset, in_maxSize, upperBound);
}

} // namespace DSI
} // namespace Tavro
