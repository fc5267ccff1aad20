#include "Support/ICU/IWStreamConverter.h"

#include "Support/NumberCast.h"
#include "Support/Tavro.h"

#include <cstring>

namespace Tavro
{
namespace Support
{

namespace
{

constexpr int64_t NUL_TERMINATED = -3;

int64_t MeasuredLength(const void* in_buffer, int64_t in_length, EncodingType in_encoding)
{
    if (NUL_TERMINATED == in_length && in_buffer)
    {
        return EncodingInfo::GetNullTerminatedStringLength(in_buffer, in_encoding);
    }
    return in_length;
}

} // namespace

AbstractWideStreamConverter::AbstractWideStreamConverter(
    EncodingType in_sourceEncoding,
    EncodingType in_targetEncoding,
    bool in_terminate)
    : m_sourceEnc(in_sourceEncoding),
      m_targetEnc(in_targetEncoding),
      m_terminate(in_terminate),
      m_targetCodeUnitSize(EncodingInfo::GetNumBytesInCodeUnit(in_targetEncoding)),
      m_maxBytesInTargetCodePoint(EncodingInfo::GetMaxBytesInCodePoint(in_targetEncoding)),
      m_finishedSource(true),
      m_targetFull(false),
      m_pendingOutput(false),
      m_flush(false),
      m_sourceStart(nullptr),
      m_sourcePtr(nullptr),
      m_sourceEnd(nullptr),
      m_targetStart(nullptr),
      m_targetPtr(nullptr),
      m_targetEnd(nullptr),
      m_bytesWritten(0)
{
}

AbstractWideStreamConverter::~AbstractWideStreamConverter() = default;

void AbstractWideStreamConverter::SetSource(const uint8_t* in_sourceBuffer, int64_t in_sourceLength)
{
    TAVRO_ASSERT(in_sourceBuffer || !in_sourceLength);
    const int64_t length = MeasuredLength(in_sourceBuffer, in_sourceLength, m_sourceEnc);
    TAVRO_ASSERT(0 <= length);
    m_sourceStart = in_sourceBuffer;
    m_sourcePtr = in_sourceBuffer;
    m_sourceEnd = in_sourceBuffer + length;
    m_finishedSource = false;
}

void AbstractWideStreamConverter::SetTarget(uint8_t* in_targetBuffer, int64_t in_targetLength)
{
    TAVRO_ASSERT(in_targetBuffer);
    const int64_t length = MeasuredLength(in_targetBuffer, in_targetLength, m_targetEnc);
    TAVRO_ASSERT(0 <= length);
    m_targetStart = in_targetBuffer;
    m_targetPtr = in_targetBuffer;
    m_targetEnd = in_targetBuffer + length;
    m_bytesWritten = 0;
    m_targetFull = false;
}

bool AbstractWideStreamConverter::CanConvert(EncodingType in_source, EncodingType in_target) const
{
    return in_source == m_sourceEnc && in_target == m_targetEnc;
}

int32_t AbstractWideStreamConverter::Convert(bool in_flush)
{
    if (!m_targetFull)
    {
        if (!m_finishedSource || m_pendingOutput || (in_flush && HoldsIncompleteInput()))
        {
            m_flush = in_flush;
            if (m_terminate)
            {
                DoConvertWithNul();
            }
            else
            {
                DoConvert();
            }
        }
        if (!m_targetFull && !in_flush)
        {
            TAVRO_ASSERT(m_finishedSource);
            return -1;
        }
    }
    return tavro_number_cast_throw<int32_t>(m_bytesWritten, __func__, __FILE__, __LINE__);
}

bool AbstractWideStreamConverter::HasTargetDataLeft() const
{
    return !m_finishedSource || m_pendingOutput;
}

int64_t AbstractWideStreamConverter::GetTargetBytesWritten() const
{
    return m_bytesWritten;
}

void AbstractWideStreamConverter::ReInitialize()
{
    m_finishedSource = true;
    m_pendingOutput = false;
    m_targetFull = false;
    m_flush = false;
}

void AbstractWideStreamConverter::WriteTerminator()
{
    std::memset(m_targetPtr, 0, m_targetCodeUnitSize);
}

} // namespace Support
} // namespace Tavro
