#include "Support/TypedDataWrapper/Conversions/CharacterConversionFunctors.h"

namespace Tavro {
namespace Support {

namespace {

bool IsUtf8Continuation(unsigned char in_byte)
{
    return 0x80 == (in_byte & 0xC0);
}

bool IsLowSurrogate(uint16_t in_unit)
{
    return 0xDC00 == (in_unit & 0xFC00);
}

/// The characters of the text, counted until they pass in_most.
uint64_t CountCharactersPast(const unsigned char* in_text, uint64_t in_bytes, EncodingType in_encoding,
                             uint64_t in_most)
{
    uint64_t count = 0;
    if (ENC_UTF_8 == in_encoding)
    {
        for (uint64_t i = 0; (i < in_bytes) && (count <= in_most); ++i)
        {
            count += IsUtf8Continuation(in_text[i]) ? 0 : 1;
        }
        return count;
    }
    // UTF-16: the low half of a surrogate pair is no character of its own.
    const bool isBigEndian = ENC_UTF_16BE == in_encoding;
    for (uint64_t i = 0; (i + 1 < in_bytes) && (count <= in_most); i += 2)
    {
        const uint16_t unit = isBigEndian ? static_cast<uint16_t>((in_text[i] << 8) | in_text[i + 1])
                                          : static_cast<uint16_t>(in_text[i] | (in_text[i + 1] << 8));
        count += IsLowSurrogate(unit) ? 0 : 1;
    }
    return count;
}

} // namespace

bool ColumnCharacterLimit::IsExceededBy(const void* in_text, uint64_t in_bytes) const
{
    if ((0 == m_characters) || (nullptr == in_text))
    {
        return false;
    }
    // No character is shorter than one code unit.
    const uint64_t units = in_bytes / EncodingInfo::GetNumBytesInCodeUnit(m_encoding);
    if (units <= m_characters)
    {
        return false;
    }
    switch (m_encoding)
    {
    case ENC_UTF_8:
    case ENC_UTF_16LE:
    case ENC_UTF_16BE:
        return CountCharactersPast(static_cast<const unsigned char*>(in_text), in_bytes, m_encoding, m_characters) >
               m_characters;
    default:
        return 1 == EncodingInfo::GetMaxCodeUnitsInCodePoint(m_encoding);
    }
}

CharToFromWCharCvtFunctor::CharToFromWCharCvtFunctor(EncodingType in_sourceEncoding, EncodingType in_targetEncoding)
    : m_sourceEncoding(in_sourceEncoding), m_targetEncoding(in_targetEncoding)
{
}

void CharToFromWCharCvtFunctor::operator()(const void* in_source, int64_t in_sourceLength, void* in_target,
                                           int64_t& io_length, IConversionListener& in_listener)
{
    int64_t written = 0;
    int64_t total = 0;
    StringTypesConversion::ConvertCharHelper(in_source, in_sourceLength, m_sourceEncoding, in_target,
                                             GetUsableLength(io_length), m_targetEncoding, &written, &total, true,
                                             false, m_converter, in_listener);
    io_length = total;
}

CToSqlDiffEncodingFunctor::CToSqlDiffEncodingFunctor(uint64_t in_columnLimit, EncodingType in_sourceEncoding,
                                                     EncodingType in_targetEncoding, ColumnCharacterLimit in_characters)
    : m_columnLimit(in_columnLimit),
      m_sourceEncoding(in_sourceEncoding),
      m_targetEncoding(in_targetEncoding),
      m_characters(in_characters),
      m_targetSize(0)
{
}

uint64_t CToSqlDiffEncodingFunctor::GetTargetSizeFor(uint64_t in_valueLength) const
{
    const uint64_t worstCase =
        EncodingInfo::GetMaxBytesAfterConversion(in_valueLength, m_sourceEncoding, m_targetEncoding);
    return (0 != m_columnLimit && m_columnLimit < worstCase) ? m_columnLimit : worstCase;
}

void CToSqlDiffEncodingFunctor::operator()(const void* in_source, int64_t in_sourceLength, void* in_target,
                                           int64_t& io_length, IConversionListener& in_listener)
{
    io_length = m_targetSize;
    int64_t written = 0;
    StringTypesConversion::ConvertCharHelper(in_source, in_sourceLength, m_sourceEncoding, in_target, m_targetSize,
                                             m_targetEncoding, &written, nullptr, false, true, m_converter,
                                             in_listener);
    io_length = written;
    // A value refused already wrote nothing.
    if ((written > 0) && m_characters.IsExceededBy(in_target, static_cast<uint64_t>(written)))
    {
        io_length = 0;
        in_listener.Post(ConversionResult::MAKE_STRING_TRUNCATION_ERR());
    }
}

} // namespace Support
} // namespace Tavro
