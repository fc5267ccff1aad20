#include "Support/TypedDataWrapper/Conversions/CharacterConversionFunctors.h"

namespace Tavro {
namespace Support {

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
