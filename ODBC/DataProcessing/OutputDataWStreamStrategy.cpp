#include "ODBC/OutputDataMultipartStrategy.h"

#include "DSI/DSIDriverSingleton.h"
#include "ODBC/OutputDataConverter.h"
#include "ODBC/OutputDataSourceAdaptor.h"
#include "Support/EncodingInfo.h"
#include "Support/ICU/IWStreamConverter.h"
#include "Support/ICU/IWStreamConverterFactory.h"
#include "Support/Platform.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <sqlext.h>

#include <algorithm>
#include <cstring>

namespace Tavro {
namespace ODBC {

using Support::SqlData;

namespace {

// The stream's result when the current source is used up and the target
// has room for more.
constexpr int32_t NEEDS_MORE_SOURCE = -1;

// Room of the passes that measure what did not fit, on the stack.
constexpr int64_t SCRATCH_BYTES = 1024;

// The converted length of the current value: not measured yet, or beyond
// the retrieve-for-length limit.
constexpr int64_t VALUE_LENGTH_UNKNOWN = -1;
constexpr int64_t VALUE_LENGTH_UNKNOWABLE = -2;

// The stream itself never terminates: the strategy writes the terminator
// after the part, so that the stream may split a character to fill the room
// before it.
Support::AutoPtr<Support::IWStreamConverter> MakeStream(Support::EncodingType in_source,
                                                         Support::EncodingType in_target)
{
    Support::Platform* platform = Support::Platform::s_platform;
    TAVRO_ASSERT(nullptr != platform);
    return platform->GetWStreamConverterFactory()->MakeNewWStreamConverter(in_source, in_target, false);
}

int64_t TerminatorBytes(int16_t in_targetType, Support::EncodingType in_targetEncoding)
{
    const bool terminated = SQL_C_CHAR == in_targetType || SQL_C_WCHAR == in_targetType;
    return terminated ? Support::EncodingInfo::GetNumBytesInCodeUnit(in_targetEncoding) : 0;
}

} // namespace

OutputDataWStreamStrategy::OutputDataWStreamStrategy(OutputDataMultipartConverter& in_converter, int16_t in_targetType,
                                                     Support::EncodingType in_targetEncoding, bool in_reportTotal)
    : OutputDataMultipartStrategy(in_converter, in_targetType, in_reportTotal, true),
      m_pieceSize(DSI::DSIDriverSingleton::m_maxRetrieveDataChunkSize),
      m_sourceEncoding(in_converter.GetSource().GetType()->GetEncoding()),
      m_targetEncoding(in_targetEncoding),
      m_terminatorBytes(TerminatorBytes(in_targetType, in_targetEncoding)),
      m_delivered(0),
      m_valueLength(VALUE_LENGTH_UNKNOWN),
      m_isStreamSpent(false)
{
    m_stream = MakeStream(m_sourceEncoding, m_targetEncoding);
}

OutputDataWStreamStrategy::~OutputDataWStreamStrategy() = default;

void OutputDataWStreamStrategy::ChildReInitialize()
{
    m_stream->ReInitialize();
    m_delivered = 0;
    m_valueLength = VALUE_LENGTH_UNKNOWN;
    m_isStreamSpent = false;
}

void OutputDataWStreamStrategy::ReturnToDeliveredEnd()
{
    m_stream->ReInitialize();
    m_source.SetHasMoreData(true);
    m_offset = 0;
    uint8_t scratch[SCRATCH_BYTES];
    int64_t converted = 0;
    while (converted < m_delivered)
    {
        // Exactly the delivered bytes: the stream splits a character where
        // the room ends, as it did for the application's buffer.
        m_stream->SetTarget(scratch, std::min(SCRATCH_BYTES, m_delivered - converted));
        int32_t written = NEEDS_MORE_SOURCE;
        while (NEEDS_MORE_SOURCE == written)
        {
            if (m_stream->HasTargetDataLeft())
            {
                written = m_stream->Convert(false);
            }
            else if (m_source.HasMoreData())
            {
                if (!FeedStream(m_offset, m_offset))
                {
                    ThrowInvalidSourceData();
                }
            }
            else
            {
                written = m_stream->Convert(true);
            }
        }
        if (0 >= written)
        {
            ThrowInvalidSourceData();
        }
        converted += written;
    }
    m_isStreamSpent = false;
}

bool OutputDataWStreamStrategy::FeedStream(int64_t in_offset, int64_t& io_read)
{
    SqlData* piece = m_source.GetData(in_offset, m_pieceSize);
    if (piece->IsNull())
    {
        return false;
    }
    if (0 == piece->GetLength() && m_source.HasMoreData())
    {
        ThrowInvalidSourceData();
    }
    io_read += piece->GetLength();
    m_stream->SetSource(static_cast<const uint8_t*>(piece->GetBuffer()), piece->GetLength());
    return true;
}

bool OutputDataWStreamStrategy::Convert(int64_t* out_length, int64_t* out_indicator)
{
    if (m_isStreamSpent)
    {
        ReturnToDeliveredEnd();
    }
    unsigned char* dest = TargetAddress();
    // No buffer at all has no room; the stream gets an empty one at a
    // harmless address.
    unsigned char none = 0;
    const int64_t room = (nullptr != dest) ? TargetOctetLength() : 0;
    m_stream->SetTarget((nullptr != dest) ? dest : &none, DataRoom(room));
    if (nullptr != out_indicator)
    {
        *out_indicator = 0;
    }
    int32_t written = 0;
    for (;;)
    {
        if (m_stream->HasTargetDataLeft())
        {
            written = m_stream->Convert(false);
            if (NEEDS_MORE_SOURCE == written)
            {
                continue;
            }
            break;
        }
        if (m_source.HasMoreData())
        {
            const int64_t before = m_offset;
            if (!FeedStream(m_offset, m_offset))
            {
                if (0 < before)
                {
                    ThrowInvalidSourceData();
                }
                DeliverNull(out_indicator);
                return false;
            }
            continue;
        }
        // The end of the value.
        written = m_stream->Convert(true);
        if (m_stream->HasTargetDataLeft() && 0 < m_offset)
        {
            break;
        }
        // An empty value is complete even where its terminator has no room.
        m_stream->ReInitialize();
        Terminate(dest, room, written);
        if (nullptr != out_length)
        {
            *out_length = written;
        }
        m_moreToDeliver = false;
        return false;
    }
    // The target is full.
    Terminate(dest, room, written);
    if (!m_source.HasMoreData() && !m_stream->HasTargetDataLeft())
    {
        m_moreToDeliver = false;
        if (nullptr != out_length)
        {
            *out_length = written;
        }
        return false;
    }
    if (nullptr != out_length)
    {
        *out_length = m_reportTotal ? LengthFromCallStart(written) : SQL_NO_TOTAL;
    }
    m_delivered += written;
    return true;
}

int64_t OutputDataWStreamStrategy::DataRoom(int64_t in_room) const
{
    // Whole code units before the terminator: an application reads a cut
    // part as the buffer less its terminator.
    if (0 == m_terminatorBytes)
    {
        return in_room;
    }
    return (in_room < m_terminatorBytes) ? 0 : ((in_room - m_terminatorBytes) / m_terminatorBytes) * m_terminatorBytes;
}

void OutputDataWStreamStrategy::Terminate(unsigned char* in_dest, int64_t in_room, int64_t in_written) const
{
    if ((0 != m_terminatorBytes) && (nullptr != in_dest) && (in_room >= m_terminatorBytes))
    {
        std::memset(in_dest + in_written, 0, static_cast<size_t>(m_terminatorBytes));
    }
}

int64_t OutputDataWStreamStrategy::LengthFromCallStart(int64_t in_written)
{
    // The value is measured once: later parts subtract what went before.
    if (VALUE_LENGTH_UNKNOWN == m_valueLength)
    {
        const int64_t toEnd = CalculateLengthToEnd(in_written);
        m_valueLength = (SQL_NO_TOTAL == toEnd) ? VALUE_LENGTH_UNKNOWABLE : m_delivered + toEnd;
    }
    return (VALUE_LENGTH_UNKNOWABLE == m_valueLength) ? SQL_NO_TOTAL : m_valueLength - m_delivered;
}

int64_t OutputDataWStreamStrategy::CalculateLengthToEnd(int64_t in_written)
{
    // A source that holds the whole value is read to its end: its length is
    // known.
    const bool isLimited = !m_source.HoldsWholeValue();
    const int64_t limit = DSI::DSIDriverSingleton::m_maxExtraRetrieveDataChunkSize;
    m_isStreamSpent = true;
    uint8_t scratch[SCRATCH_BYTES];
    int64_t total = in_written;
    int64_t extra = 0;
    m_stream->SetTarget(scratch, SCRATCH_BYTES);
    for (;;)
    {
        if (m_stream->HasTargetDataLeft())
        {
            const int32_t converted = m_stream->Convert(false);
            if (NEEDS_MORE_SOURCE != converted)
            {
                // A full scratch buffer: count it and take another.
                total += converted;
                m_stream->SetTarget(scratch, SCRATCH_BYTES);
            }
            continue;
        }
        if (!m_source.HasMoreData())
        {
            return total + m_stream->Convert(true);
        }
        if (isLimited && (extra >= limit))
        {
            // The end was not reached: the total is not known.
            return SQL_NO_TOTAL;
        }
        if (!FeedStream(m_offset + extra, extra))
        {
            ThrowInvalidSourceData();
        }
    }
}

} // namespace ODBC
} // namespace Tavro
