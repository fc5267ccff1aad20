/*
 * Converts character and other variable-length data whose type stays the same, either as a plain
 * byte copy or by changing the encoding. The builder chooses by comparing the encodings of source
 * and target. When transcoding, the target is first sized for the worst case, then filled by a
 * stream converter, and finally reduced to the bytes written.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToSqlIdentityConverters.h"

#include "Support/EncodingInfo.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/TypedDataWrapper/Conversions/StringTypesConversion.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/tavro_memcpy.h"

#include <limits>

namespace Tavro {
namespace Support {

AutoPtr<ISqlToSqlConverter> SqlToSqlIdentCharCvtBuilder(const SqlTypeMetadata& in_source,
                                                        const SqlTypeMetadata& in_target)
{
    // Equal encodings mean the bytes can be copied unchanged, so this test comes before the choice
    // of a transcoder.
    if (in_source.GetEncoding() == in_target.GetEncoding())
    {
        return AutoPtr<ISqlToSqlConverter>(new IdentVarLenCvt());
    }
    if (IsSqlWideCharacterType(in_source.GetTDWType()))
    {
        return AutoPtr<ISqlToSqlConverter>(new WCharToWCharCvt<wchar_t*>());
    }
    return AutoPtr<ISqlToSqlConverter>(new CharToCharCvt<unsigned char*>());
}

AutoPtr<ConversionResult> IdentVarLenCvt::Convert(SqlData& in_source, SqlData& in_target)
{
    if (SqlToSql::PassNull(in_source, in_target))
    {
        return AutoPtr<ConversionResult>();
    }
    const uint32_t length = in_source.GetLength();
    in_target.SetLength(length);
    in_target.SetConvertedLength(length);
    // An empty value has nothing to copy, so the buffers are not touched; both lengths have
    // already been set to 0.
    if (0 != length)
    {
        tavro_memcpy(in_target.GetBuffer(), in_target.GetLength(), in_source.GetBuffer(), length);
    }
    return AutoPtr<ConversionResult>();
}

uint32_t CharTranscoder::WorstCaseLength(uint32_t in_sourceLength, EncodingType in_source, EncodingType in_target)
{
    // In 64 bits: a value of a little over 1 GiB can already need more than
    // a 32-bit length holds, which must not wrap into a short target.
    const uint64_t units = in_sourceLength / EncodingInfo::GetNumBytesInCodeUnit(in_source);
    // Assumes the most extreme case, in which each source unit is a code point of its own. Ten
    // bytes of two-byte units are 5 units; with up to four one-byte units per code point in the
    // target, that needs 20 bytes.
    const uint64_t need =
        units * EncodingInfo::GetMaxCodeUnitsInCodePoint(in_target) * EncodingInfo::GetNumBytesInCodeUnit(in_target);
    // 1100000000 one-byte units at four bytes each need 4400000000 bytes, above the 32-bit limit
    // of 4294967295, so this throws instead of returning a ConversionResult.
    if (need > std::numeric_limits<uint32_t>::max())
    {
        TAVROTHROW(SupportException(SupportError(QI_ERR_OUT_OF_MEMORY)));
    }
    return static_cast<uint32_t>(need);
}

AutoPtr<ConversionResult> CharTranscoder::Convert(SqlData& in_source, SqlData& in_target)
{
    if (SqlToSql::PassNull(in_source, in_target))
    {
        return AutoPtr<ConversionResult>();
    }
    const EncodingType sourceEncoding = in_source.GetMetadata()->GetEncoding();
    const EncodingType targetEncoding = in_target.GetMetadata()->GetEncoding();
    const uint32_t sourceLength = in_source.GetLength();
    in_target.SetLength(WorstCaseLength(sourceLength, sourceEncoding, targetEncoding));

    // m_converter is a member and is prepared again for each value, so one CharTranscoder must not
    // convert two values at the same time.
    StringTypesConversion::PrepareStreamConverter(sourceEncoding, targetEncoding, false, m_converter);
    m_converter->SetSource(static_cast<const uint8_t*>(in_source.GetBuffer()), sourceLength);

    AutoPtr<ConversionResult> result;
    uint32_t written = 0;
    // Without a target buffer the conversion is skipped and written stays 0, which leaves the
    // target empty.
    if (uint8_t* const target = static_cast<uint8_t*>(in_target.GetBuffer()))
    {
        m_converter->SetTarget(target, in_target.GetLength());
        m_converter->Convert(true);
        // The count of bytes, not Convert's 32-bit answer, which refuses
        // values beyond 2 GiB.
        written = static_cast<uint32_t>(m_converter->GetTargetBytesWritten());
        if (m_converter->HasTargetDataLeft())
        {
            result = ConversionResult::STRING_TRUNCATION_CONV_RESULT();
        }
    }
    // Replaces the worst-case size with the real one; otherwise the unused rest of the buffer
    // would count as part of the value.
    in_target.SetLength(written);
    in_target.SetConvertedLength(written);
    return result;
}

} // namespace Support
} // namespace Tavro
