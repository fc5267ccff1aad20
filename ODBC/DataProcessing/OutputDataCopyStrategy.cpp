/*
 * Delivers character data whose bytes already suit the target by plain memcpy, ending a part with
 * a terminator of one code unit. Convert first sends what remained of the last piece, then fetches
 * pieces until the buffer is full or the source ends; a buffer without room for data takes a
 * separate path. m_offset counts bytes fetched, m_leftover counts those not yet sent, and
 * m_lastPiece points at them in the source's holder, so the three must change together. The free
 * functions at the end decide whether copying is possible and pick the code unit size.
 */
#include "ODBC/OutputDataMultipartStrategy.h"

#include "OutputEncodings.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/OutputDataConverter.h"
#include "ODBC/OutputDataSourceAdaptor.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/LocalizableDiagnostic.h"
#include "Support/LocalizableStringVecBuilder.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <sqlext.h>

#include <algorithm>
#include <cstring>

namespace Tavro {
namespace ODBC {


namespace {

// A request for fewer bytes than this asks for this many: the piece's bytes
// that do not fit wait in the source's holder.
constexpr int64_t MIN_PIECE_REQUEST = 16;

} // namespace

template <int8_t N>
OutputDataCopyStrategy<N>::OutputDataCopyStrategy(OutputDataMultipartConverter& in_converter, int16_t in_targetType,
                                                  bool in_reportTotal)
    : OutputDataMultipartStrategy(in_converter, in_targetType, in_reportTotal, true),
      m_lastPiece{nullptr, 0, true},
      m_leftover(0),
      m_sourceHasMore(true)
{
}

template <int8_t N>
OutputDataCopyStrategy<N>::~OutputDataCopyStrategy() = default;

// A leftover count or piece pointer kept from the previous value would send its bytes at the start
// of the next one.
template <int8_t N>
void OutputDataCopyStrategy<N>::ChildReInitialize()
{
    m_lastPiece = {nullptr, 0, true};
    m_leftover = 0;
    m_sourceHasMore = true;
}

template <int8_t N>
bool OutputDataCopyStrategy<N>::Convert(int64_t* out_length, int64_t* out_indicator)
{
    unsigned char* dest = TargetAddress();
    // Whole code units only; no buffer at all has no room.
    const int64_t room = (nullptr == dest) ? 0 : TargetOctetLength() / N * N;
    // With N = 2 a 7-byte buffer counts as 6, and a room of 2 or less holds at most the
    // terminator.
    if (room <= N)
    {
        return ConvertIntoSmallBuffer(dest, room, out_length, out_indicator);
    }

    // One code unit stays free for the terminator.
    int64_t capacity = room - N;
    // Most values arrive whole: nothing is left over from a piece before.
    int64_t delivered = (0 == m_leftover) ? 0 : CopyLeftover(dest, capacity);
    capacity -= delivered;
    while (0 < capacity && m_sourceHasMore)
    {
        // With 4 bytes of capacity the request is still 16: if 16 arrive, 4 are copied now and 12
        // wait as leftover for the next call. Replacing m_lastPiece loses nothing, because
        // capacity remains here only after the old leftover is spent.
        const OutputPiece piece = m_source.GetPiece(m_offset, std::max(capacity, MIN_PIECE_REQUEST));
        m_lastPiece = piece;
        if (piece.m_isNull)
        {
            if (0 < m_offset)
            {
                ThrowInvalidSourceData();
            }
            DeliverNull(out_indicator);
            return false;
        }
        const int64_t pieceLength = piece.m_length;
        m_offset += pieceLength;
        m_sourceHasMore = m_source.HasMoreData();
        // An empty piece with more announced would repeat the same request without end.
        if (0 == pieceLength && m_sourceHasMore)
        {
            ThrowInvalidSourceData();
        }
        const int64_t taken = std::min(pieceLength, capacity);
        m_leftover = static_cast<uint32_t>(pieceLength - taken);
        std::memcpy(dest + delivered, piece.m_bytes, static_cast<size_t>(taken));
        delivered += taken;
        capacity -= taken;
    }
    m_moreToDeliver = 0 < m_leftover || m_sourceHasMore;
    // At most room - N bytes were delivered, so the terminator fits.
    std::memset(dest + delivered, 0, N);
    if (nullptr != out_indicator)
    {
        *out_indicator = 0;
    }
    WriteLength(delivered, out_length);
    return m_moreToDeliver;
}

template <int8_t N>
bool OutputDataCopyStrategy<N>::ConvertIntoSmallBuffer(unsigned char* in_dest, int64_t in_room,
                                                        int64_t* out_length, int64_t* out_indicator)
{
    // An offset of 0 means that no fetched byte is on record, so null and empty are still open
    // questions. Later calls rely on the state kept from before.
    if (0 == m_offset)
    {
        // Only whether the value is null or empty matters here.
        const OutputPiece piece = m_source.GetPiece(0, 0);
        m_lastPiece = piece;
        if (piece.m_isNull)
        {
            DeliverNull(out_indicator);
            return false;
        }
        m_sourceHasMore = m_source.HasMoreData();
        const int64_t pieceLength = piece.m_length;
        // A source may return bytes though none were asked for, as an in-place view does. They
        // become leftover for the next call.
        if (0 < pieceLength)
        {
            m_leftover = static_cast<uint32_t>(pieceLength);
            m_offset = pieceLength;
        }
    }
    // An empty value fits even here: it is not truncated.
    m_moreToDeliver = 0 < m_leftover || m_sourceHasMore;
    if (N == in_room)
    {
        std::memset(in_dest, 0, N);
    }
    if (nullptr != out_indicator)
    {
        *out_indicator = 0;
    }
    WriteLength(0, out_length);
    return m_moreToDeliver;
}

template <int8_t N>
int64_t OutputDataCopyStrategy<N>::CopyLeftover(unsigned char* in_dest, int64_t in_capacity)
{
    if (0 == m_leftover)
    {
        return 0;
    }
    // The last piece is still in the source's holder; its unsent bytes end it.
    TAVRO_ASSERT(nullptr != m_lastPiece.m_bytes && m_leftover <= m_lastPiece.m_length);
    // A 16-byte piece with 12 bytes unsent continues at byte 4.
    const unsigned char* unsent = m_lastPiece.m_bytes + (m_lastPiece.m_length - m_leftover);
    const int64_t copied = std::min(in_capacity, static_cast<int64_t>(m_leftover));
    std::memcpy(in_dest, unsent, static_cast<size_t>(copied));
    m_leftover = static_cast<uint32_t>(m_leftover - copied);
    return copied;
}

template <int8_t N>
void OutputDataCopyStrategy<N>::WriteLengthOfPart(int64_t in_delivered, int64_t* out_length)
{
    if (nullptr == out_length)
    {
        return;
    }
    if (!m_moreToDeliver)
    {
        *out_length = in_delivered;
        return;
    }
    if (!m_reportTotal)
    {
        *out_length = SQL_NO_TOTAL;
        return;
    }
    // With 10 bytes delivered, 6 left over and m_offset at 16, the total starts at 16 and the
    // first read is at 16. If it yields 20, the total is 36 and a further read would start at 16 +
    // (36 - 10 - 6) = 36.
    int64_t total = in_delivered + m_leftover;
    // The rest at once where the source gives it so, else piece by piece.
    for (bool more = m_sourceHasMore; more;)
    {
        const OutputPiece rest = m_source.GetPiece(m_offset + (total - in_delivered - m_leftover), -1);
        more = m_source.HasMoreData();
        if (rest.m_isNull || (0 == rest.m_length && more))
        {
            ThrowInvalidSourceData();
        }
        total += rest.m_length;
    }
    // The holder may now have the rest: the bytes left over are read again
    // from the source by a later call.
    m_offset -= m_leftover;
    m_leftover = 0;
    // The loop ended with the source used up, so the flag is raised again; otherwise the next call
    // would fetch nothing and report the value as finished.
    m_sourceHasMore = true;
    *out_length = total;
}

// The member templates are defined in this source file, so other files can link against the sizes
// instantiated here. They match the cases in CreateNewOutputDataCopyStrategy.
template class OutputDataCopyStrategy<1>;
template class OutputDataCopyStrategy<2>;
template class OutputDataCopyStrategy<4>;

bool CanCopy(const OutputDataSourceAdaptor& in_source, int16_t in_cType, DSI::IConnection& in_connection)
{
    const Support::SqlTypeMetadata* type = in_source.GetType();
    if (!type->IsAnyCharacterType() || (SQL_C_CHAR != in_cType && SQL_C_WCHAR != in_cType))
    {
        return false;
    }
    const Support::EncodingType source = type->GetEncoding();
    const Support::EncodingType target = GetTargetEncoding(in_cType, in_connection);
    // ASCII text has the same bytes in an ASCII-compatible encoding such as UTF-8, so it can be
    // copied too.
    return source == target ||
           (Support::ENC_US_ASCII == source && Support::EncodingInfo::IsAsciiCompatible(target));
}

Support::AutoPtr<OutputDataMultipartStrategy> CreateNewOutputDataCopyStrategy(OutputDataMultipartConverter& in_converter,
                                                                             int16_t in_cType, bool in_reportTotal)
{
    // SQL_C_CHAR uses one-byte units whatever its encoding; for SQL_C_WCHAR a wide encoding such
    // as UTF-16 leads to case 2.
    const uint8_t unit =
        (SQL_C_WCHAR == in_cType) ? Support::EncodingInfo::GetNumBytesInCodeUnit(GetDriverManagerWideEncoding()) : 1;
    switch (unit)
    {
    case 1:
        return Support::AutoPtr<OutputDataMultipartStrategy>(
            new OutputDataCopyStrategy<1>(in_converter, in_cType, in_reportTotal));
    case 2:
        return Support::AutoPtr<OutputDataMultipartStrategy>(
            new OutputDataCopyStrategy<2>(in_converter, in_cType, in_reportTotal));
    case 4:
        return Support::AutoPtr<OutputDataMultipartStrategy>(
            new OutputDataCopyStrategy<4>(in_converter, in_cType, in_reportTotal));
    default:
        TAVROTHROW(ODBCInternalException(Support::LocalizableDiagnostic(
            Support::ODBC_ERROR, Support::tavro_wstring(L"UnsupportedCodeUnitSize"),
            Support::LocalizableStringVecBuilder(1).AddParameter(Support::tavro_wstring(std::to_string(unit))).GetParameters())));
    }
}

} // namespace ODBC
} // namespace Tavro
