#include "Support/ICU/RightTrimmer.h"

#include "Support/ICU/WideStringConverter.h"
#include "Support/Tavro.h"
#include "Support/tavro_wstring.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Tavro
{
namespace Support
{

namespace
{

/// Trims encodings whose blank and tab are one code unit each. The units are
/// given as read from memory as a little-endian integer of the unit's width.
template <typename Unit, Unit Blank, Unit Tab>
class InplaceRightTrimmer : public RightTrimmer
{
public:
    RightTrimResult RightTrim(const uint8_t* in_data, uint32_t in_byteLength) override
    {
        if (!in_data || in_byteLength < sizeof(Unit))
        {
            return {in_data, 0};
        }
        // A trailing partial unit is not text.
        uint32_t units = in_byteLength / static_cast<uint32_t>(sizeof(Unit));
        while (units > 0 && IsBlank(in_data + (units - 1) * sizeof(Unit)))
        {
            --units;
        }
        return {in_data, units * static_cast<uint32_t>(sizeof(Unit))};
    }

private:
    static bool IsBlank(const uint8_t* in_unit)
    {
        Unit value = 0;
        for (size_t i = 0; i < sizeof(Unit); ++i)
        {
            value = static_cast<Unit>(value | (static_cast<Unit>(in_unit[i]) << (8 * i)));
        }
        return Blank == value || Tab == value;
    }
};

/// Trims any other encoding by decoding it.
class CopyingRightTrimmer : public RightTrimmer
{
public:
    CopyingRightTrimmer(IWStringConverter& in_converter, EncodingType in_encoding)
        : m_converter(in_converter), m_encoding(in_encoding)
    {
    }

    RightTrimResult RightTrim(const uint8_t* in_data, uint32_t in_byteLength) override
    {
        if (!in_data || 0 == in_byteLength)
        {
            return {in_data, 0};
        }
        const int32_t byteLength = static_cast<int32_t>(std::min<uint32_t>(in_byteLength, INT32_MAX));
        m_converter.ConvertToWString(in_data, byteLength, m_encoding, m_scratch);
        m_scratch.RTrim();
        if (m_buffer.size() < in_byteLength)
        {
            m_buffer.assign(in_byteLength, 0);
        }
        const int32_t capacity = static_cast<int32_t>(std::min<size_t>(m_buffer.size(), INT32_MAX));
        bool truncated = false;
        int32_t length = m_converter.ConvertFromWString(
            m_scratch, m_buffer.data(), capacity, m_encoding, truncated);
        if (truncated)
        {
            // Valid text never grows by losing characters, but malformed input
            // decodes to U+FFFD, whose substitute can take more bytes than the
            // bytes it replaced. The result then gives the length needed.
            m_buffer.assign(static_cast<size_t>(length), 0);
            length = m_converter.ConvertFromWString(m_scratch, m_buffer.data(), length, m_encoding, truncated);
            TAVRO_ASSERT(!truncated);
        }
        return {m_buffer.data(), static_cast<uint32_t>(length)};
    }

private:
    IWStringConverter& m_converter;
    const EncodingType m_encoding;
    tavro_wstring m_scratch;
    std::vector<uint8_t> m_buffer;
};

/// UTF-8 and the single-byte sets in which blank and tab are the ASCII bytes.
bool IsAsciiBlankByteEncoding(EncodingType in_encoding)
{
    static constexpr struct
    {
        int32_t first;
        int32_t last;
    } ranges[] = {{0, 0},   {5, 16},  {20, 20}, {29, 31}, {33, 36}, {40, 40},
                  {54, 61}, {68, 70}, {82, 83}, {85, 89}};
    return std::any_of(std::begin(ranges), std::end(ranges), [in_encoding](const auto& range) {
        return in_encoding >= range.first && in_encoding <= range.last;
    });
}

/// The converter of trimmers made without one, until the platform object
/// hands out the process's converter.
IWStringConverter& DefaultConverter()
{
    static WideStringConverter converter;
    return converter;
}

} // namespace

AutoPtr<RightTrimmer> RightTrimmer::CreateRightTrimmer(EncodingType in_encoding, IWStringConverter& in_converter)
{
    switch (in_encoding)
    {
        case ENC_UTF_16LE: return AutoPtr<RightTrimmer>(new InplaceRightTrimmer<uint16_t, 0x0020, 0x0009>());
        case ENC_UTF_16BE: return AutoPtr<RightTrimmer>(new InplaceRightTrimmer<uint16_t, 0x2000, 0x0900>());
        case ENC_UTF_32LE: return AutoPtr<RightTrimmer>(new InplaceRightTrimmer<uint32_t, 0x20, 0x09>());
        case ENC_UTF_32BE:
            return AutoPtr<RightTrimmer>(new InplaceRightTrimmer<uint32_t, 0x20000000, 0x09000000>());
        default: break;
    }
    if (IsAsciiBlankByteEncoding(in_encoding))
    {
        return AutoPtr<RightTrimmer>(new InplaceRightTrimmer<uint8_t, 0x20, 0x09>());
    }
    return AutoPtr<RightTrimmer>(new CopyingRightTrimmer(in_converter, in_encoding));
}

AutoPtr<RightTrimmer> RightTrimmer::CreateRightTrimmer(EncodingType in_encoding)
{
    return CreateRightTrimmer(in_encoding, DefaultConverter());
}

} // namespace Support
} // namespace Tavro
