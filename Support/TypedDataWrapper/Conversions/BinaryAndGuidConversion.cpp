#include "Support/TypedDataWrapper/Conversions/BinaryAndGuidConversion.h"

#include "Support/ICU/IWStringConverter.h"
#include "Support/TypeConverter.h"
#include "Support/TypedDataWrapper/AbstractColumnSegment.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/ConversionFunctors.h"
#include "Support/TypedDataWrapper/Conversions/OdbcCStructures.h"
#include "Support/TypedDataWrapper/Conversions/TextParsing.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/tavro_memcpy.h"

#include <algorithm>
#include <cstring>

namespace Tavro {
namespace Support {
namespace {

constexpr int64_t GUID_DATA_BYTES = 16;
constexpr int64_t GUID_IMAGE_BYTES = sizeof(TDWGuid);
constexpr int64_t GUID_TEXT_LENGTH = TDWGuid::TEXT_LENGTH;

static_assert(sizeof(TDWGuid) == 20, "16 data bytes, the validity byte and padding");
static_assert(sizeof(SQLGUID) == GUID_DATA_BYTES, "the application's GUID");

// Bytes turned into hexadecimal digits a chunk at a time, so that a long
// value needs no buffer of its own.
constexpr int64_t HEX_CHUNK_BYTES = 128;

void WriteHexDigits(const unsigned char* in_bytes, int64_t in_count, char* out_text)
{
    TypeConverter::ConvertToHexString(in_bytes, static_cast<uint64_t>(in_count), out_text, false);
}

// The digits of in_count bytes as code units of the encoding, no terminator.
void WriteWideHexDigits(const unsigned char* in_bytes, int64_t in_count, unsigned char* out_target,
                        EncodingType in_encoding)
{
    const int64_t unit = EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    IWStringConverter& converter = GetConversionStringConverter();
    char digits[2 * HEX_CHUNK_BYTES];
    for (int64_t done = 0; done < in_count; done += HEX_CHUNK_BYTES)
    {
        const int64_t bytes = std::min(HEX_CHUNK_BYTES, in_count - done);
        WriteHexDigits(in_bytes + done, bytes, digits);
        converter.ConvertFromASCIIString(digits, static_cast<int32_t>(2 * bytes), out_target + 2 * done * unit,
                                         static_cast<int32_t>(2 * bytes * unit), in_encoding, false);
    }
}

TDWGuid GuidOf(const void* in_source)
{
    SQLGUID source;
    std::memcpy(&source, in_source, sizeof(source));
    TDWGuid guid;
    guid.Data1 = source.Data1;
    guid.Data2 = source.Data2;
    guid.Data3 = source.Data3;
    std::memcpy(guid.Data4, source.Data4, sizeof(guid.Data4));
    guid.Valid = true;
    return guid;
}

// The value's bytes in storage order: the data, the validity byte, zeros.
void WriteGuidImage(const TDWGuid& in_guid, void* out_target)
{
    unsigned char image[GUID_IMAGE_BYTES] = {};
    SQLGUID data;
    data.Data1 = in_guid.Data1;
    data.Data2 = in_guid.Data2;
    data.Data3 = in_guid.Data3;
    std::memcpy(data.Data4, in_guid.Data4, sizeof(data.Data4));
    std::memcpy(image, &data, sizeof(data));
    image[GUID_DATA_BYTES] = in_guid.Valid ? 1 : 0;
    std::memcpy(out_target, image, sizeof(image));
}

// The 36 characters in the encoding, with a terminator when asked; false
// when the room does not hold them.
bool WriteWideGuidText(const TDWGuid& in_guid, void* out_target, int64_t in_room, EncodingType in_encoding,
                       bool in_terminate)
{
    char text[GUID_TEXT_LENGTH];
    in_guid.ToCharArray(text, false);
    const int32_t room = static_cast<int32_t>(std::min<int64_t>(in_room, INT32_MAX));
    return GetConversionStringConverter().ConvertFromASCIIString(text, static_cast<int32_t>(GUID_TEXT_LENGTH),
                                                                 out_target, room, in_encoding, in_terminate);
}

// A negative source length comes only from a segment's incomplete value:
// its magnitude counts the bytes present. The lengths within five above the
// null marker are markers themselves and carry no bytes.
struct PresentBytes
{
    int64_t count;
    bool incomplete;
    bool markerOnly;
};

PresentBytes PresentBytesOf(int64_t in_sourceLength)
{
    if (0 <= in_sourceLength)
    {
        return PresentBytes{in_sourceLength, false, false};
    }
    if (in_sourceLength <= AbstractColumnSegment::NULL_LENGTH + 5)
    {
        return PresentBytes{0, true, true};
    }
    return PresentBytes{-in_sourceLength, true, false};
}

} // namespace

void VariableTypesConversion::ConvertSqlToCIdent(const void* in_source, int64_t in_sourceLength, void* in_target,
                                                 int64_t& io_length, IConversionListener& in_listener)
{
    const PresentBytes present = PresentBytesOf(in_sourceLength);
    const int64_t room = GetUsableLength(io_length);
    io_length = present.count;
    if (!in_target || present.markerOnly)
    {
        return;
    }
    const int64_t copied = std::min(room, present.count);
    tavro_memcpy(in_target, static_cast<size_t>(room), in_source, static_cast<size_t>(copied));
    if (copied < present.count || present.incomplete)
    {
        in_listener.Post(ConversionResult::MAKE_STRING_TRUNCATION());
    }
}

void BinaryTypesConversion::ConvertToChar(const void* in_source, int64_t in_sourceLength, void* in_target,
                                          int64_t& io_length, IConversionListener& in_listener)
{
    const PresentBytes present = PresentBytesOf(in_sourceLength);
    const int64_t room = GetUsableLength(io_length);
    io_length = 2 * present.count;
    if (!in_target || present.markerOnly)
    {
        return;
    }
    const unsigned char* bytes = static_cast<const unsigned char*>(in_source);
    char* text = static_cast<char*>(in_target);
    int64_t written = present.count;
    const bool fits = 2 * present.count + 1 <= room;
    if (!fits || present.incomplete)
    {
        in_listener.Post(ConversionResult::MAKE_STRING_TRUNCATION());
    }
    if (!fits)
    {
        if (room < 1)
        {
            return;
        }
        written = (room - 1) / 2;
    }
    WriteHexDigits(bytes, written, text);
    text[2 * written] = '\0';
}

void BinaryTypesConversion::ConvertToWChar(const void* in_source, int64_t in_sourceLength, void* in_target,
                                           int64_t& io_length, EncodingType in_encoding,
                                           IConversionListener& in_listener)
{
    const PresentBytes present = PresentBytesOf(in_sourceLength);
    const int64_t unit = EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    const int64_t room = GetUsableLength(io_length);
    io_length = unit * 2 * present.count;
    if (!in_target || present.markerOnly)
    {
        return;
    }
    unsigned char* target = static_cast<unsigned char*>(in_target);
    int64_t written = present.count;
    const bool fits = unit * (2 * present.count + 1) <= room;
    if (!fits || present.incomplete)
    {
        in_listener.Post(ConversionResult::MAKE_STRING_TRUNCATION());
    }
    if (!fits)
    {
        if (room < unit)
        {
            // No room even for a terminator.
            std::memset(target, 0, static_cast<size_t>(room));
            return;
        }
        written = (room / unit - 1) / 2;
    }
    WriteWideHexDigits(static_cast<const unsigned char*>(in_source), written, target, in_encoding);
    std::memset(target + 2 * written * unit, 0, static_cast<size_t>(unit));
}

void GuidTypesConversion::ConvertGuidToCGuid(const TDWGuid& in_guid, void* in_target, int64_t& io_length)
{
    io_length = GUID_DATA_BYTES;
    if (in_target)
    {
        SQLGUID data;
        data.Data1 = in_guid.Data1;
        data.Data2 = in_guid.Data2;
        data.Data3 = in_guid.Data3;
        std::memcpy(data.Data4, in_guid.Data4, sizeof(data.Data4));
        std::memcpy(in_target, &data, sizeof(data));
    }
}

void GuidTypesConversion::ConvertGuidToBinary(const TDWGuid& in_guid, void* in_target, int64_t& io_length,
                                              IConversionListener& in_listener)
{
    if (!in_target)
    {
        io_length = GUID_IMAGE_BYTES;
        return;
    }
    if (GetUsableLength(io_length) < GUID_IMAGE_BYTES)
    {
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_INVALID));
        return;
    }
    io_length = GUID_IMAGE_BYTES;
    WriteGuidImage(in_guid, in_target);
}

void GuidTypesConversion::ConvertGuidToChar(const TDWGuid& in_guid, void* in_target, int64_t& io_length,
                                            IConversionListener& in_listener)
{
    if (!in_target)
    {
        io_length = GUID_TEXT_LENGTH;
        return;
    }
    if (GetUsableLength(io_length) <= GUID_TEXT_LENGTH)
    {
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_INVALID));
        return;
    }
    io_length = GUID_TEXT_LENGTH;
    in_guid.ToCharArray(static_cast<char*>(in_target), true);
}

void GuidTypesConversion::ConvertGuidToWChar(const TDWGuid& in_guid, void* in_target, int64_t& io_length,
                                             EncodingType in_encoding, IConversionListener& in_listener)
{
    const int64_t unit = EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    if (!in_target)
    {
        io_length = unit * GUID_TEXT_LENGTH;
        return;
    }
    const int64_t room = GetUsableLength(io_length);
    if (room < unit * (GUID_TEXT_LENGTH + 1) || !WriteWideGuidText(in_guid, in_target, room, in_encoding, true))
    {
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_INVALID));
        return;
    }
    io_length = unit * GUID_TEXT_LENGTH;
}

void GuidTypesConversion::ConvertCGuidToSqlGuid(const void* in_source, void* in_target, int64_t& io_length)
{
    io_length = GUID_IMAGE_BYTES;
    WriteGuidImage(GuidOf(in_source), in_target);
}

void GuidTypesConversion::ConvertGuidToSqlChar(const void* in_source, void* in_target, int64_t& io_length,
                                               IConversionListener& in_listener)
{
    if (GetUsableLength(io_length) < GUID_TEXT_LENGTH)
    {
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_INVALID));
        return;
    }
    GuidOf(in_source).ToCharArray(static_cast<char*>(in_target), false);
    io_length = GUID_TEXT_LENGTH;
}

void GuidTypesConversion::ConvertGuidToSqlWChar(const void* in_source, void* in_target, int64_t& io_length,
                                                EncodingType in_encoding, IConversionListener& in_listener)
{
    const int64_t unit = EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    const int64_t room = GetUsableLength(io_length);
    if (room < unit * GUID_TEXT_LENGTH ||
        !WriteWideGuidText(GuidOf(in_source), in_target, unit * GUID_TEXT_LENGTH, in_encoding, false))
    {
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_INVALID));
        return;
    }
    io_length = unit * GUID_TEXT_LENGTH;
}

} // namespace Support
} // namespace Tavro
