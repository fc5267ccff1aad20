/*
 * Delivers a value in parts by running a SQL-to-C converter over pieces of the source. Convert
 * works out how many source bytes fill the application's buffer, reads a piece at m_offset, and
 * points m_window at the part of the buffer still free. The converter writes there, and m_offset
 * moves on by the bytes that fitted, so the next call resumes where this one stopped. Where
 * hexadecimal digits replace bytes, the ratio and the terminator size set in the constructor scale
 * both the room and the reported lengths.
 */
#include "ODBC/OutputDataMultipartStrategy.h"

#include "DSI/IConnection.h"
#include "OutputEncodings.h"
#include "ODBC/DiagManager.h"
#include "ODBC/OutputDataConverter.h"
#include "ODBC/OutputDataSourceAdaptor.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <sqlext.h>

#include <algorithm>

namespace Tavro {
namespace ODBC {

using Support::SqlData;

OutputDataAnsiBinaryStrategy::OutputDataAnsiBinaryStrategy(OutputDataMultipartConverter& in_converter,
                                                           int16_t in_targetType, bool in_reportTotal)
    : OutputDataMultipartStrategy(in_converter, in_targetType, in_reportTotal, true),
      m_window(new Support::SqlCData(*in_converter.GetConnection().GetSqlCTypeMetadataFactory(), in_targetType)),
      m_lastConvertedLength(0),
      m_sizeKey(-1),
      m_bytesPerSourceByte(1),
      m_terminatorBytes(0)
{
    // Binary values become hexadecimal text in character buffers: two
    // characters per byte and a terminator.
    if (in_converter.GetSource().GetType()->IsBinaryType())
    {
        if (SQL_C_CHAR == in_targetType)
        {
            m_bytesPerSourceByte = 2;
            m_terminatorBytes = 1;
        }
        else if (SQL_C_WCHAR == in_targetType)
        {
            const int64_t unit = Support::EncodingInfo::GetNumBytesInCodeUnit(GetDriverManagerWideEncoding());
            m_bytesPerSourceByte = 2 * unit;
            m_terminatorBytes = unit;
        }
    }
}

OutputDataAnsiBinaryStrategy::~OutputDataAnsiBinaryStrategy() = default;

int64_t OutputDataAnsiBinaryStrategy::SourceBytesFor(int64_t in_room) const
{
    // A room of 10 with two characters per byte and a one-byte terminator takes (10 - 1) / 2 = 4
    // source bytes, and one byte of the buffer stays unused. A room smaller than the terminator
    // counts as zero.
    return std::max<int64_t>(in_room - m_terminatorBytes, 0) / m_bytesPerSourceByte;
}

void OutputDataAnsiBinaryStrategy::PrepareWindow(SqlData& in_piece, unsigned char* in_dest, int64_t in_room)
{
    if (m_window->GetMetadata()->GetSqlCType() != m_target->GetMetadata()->GetSqlCType())
    {
        m_window->SetSqlCType(m_target->GetMetadata()->GetSqlCType());
    }
    m_window->SetData(in_dest);
    m_window->SetOffset(0);
    m_window->SetConvertedLength(0);
    m_window->SetBufferPresent(nullptr != in_dest);
    m_window->GetMetadata()->SetOctetLength(static_cast<uint64_t>(in_room));
    // A converter's room is fixed when it is made.
    const Support::SqlCTypeMetadata& meta = *m_window->GetMetadata();
    // The size of a fixed-length C type does not depend on the room, so the key stays the same.
    // For other types a changed room, such as the smaller one left after a first piece, forces a
    // new converter.
    const int64_t sizeKey = meta.IsFixedLength() ? static_cast<int64_t>(meta.GetFixedOctetLength()) : in_room;
    if (m_sqlToC.IsNull() || sizeKey != m_sizeKey)
    {
        m_sqlToC = m_converter.GetConnection().GetSqlConverterFactory()->CreateNewSqlToCConverter(
            in_piece, *m_window, m_converter.GetDiagManager());
        m_sizeKey = sizeKey;
    }
}

int64_t OutputDataAnsiBinaryStrategy::LengthFromCallStart(int64_t in_written)
{
    // The rest is measured where the source holds it: viewing it in place
    // leaves the holder as it is.
    if (!m_reportTotal || !m_source.HoldsWholeValue())
    {
        return SQL_NO_TOTAL;
    }
    const OutputPiece rest = m_source.GetPiece(m_offset, -1);
    // Relies on m_offset having moved past this call's bytes. With 8 bytes written and 6 source
    // bytes left at two characters each, the length is 8 + 6 * 2 = 20.
    return rest.m_isNull ? SQL_NO_TOTAL : in_written + rest.m_length * m_bytesPerSourceByte;
}

bool OutputDataAnsiBinaryStrategy::Convert(int64_t* out_length, int64_t* out_indicator)
{
    unsigned char* dest = TargetAddress();
    const int64_t room = (nullptr == dest) ? 0 : TargetOctetLength();
    const int64_t wanted = SourceBytesFor(room);
    int64_t taken = 0;
    int64_t written = 0;
    // The body runs once even when nothing fits, so a null or an empty value is still recognised
    // without a buffer.
    do
    {
        const int64_t ask = wanted - taken;
        SqlData* piece = m_source.GetData(m_offset, ask);
        if (piece->IsNull())
        {
            if (0 < m_offset)
            {
                ThrowInvalidSourceData();
            }
            DeliverNull(out_indicator);
            return false;
        }
        const int64_t pieceLength = piece->GetLength();
        // An empty answer to a real request, with more announced, would leave taken unchanged, and
        // the loop would not advance.
        if (0 == pieceLength && 0 < ask && m_source.HasMoreData())
        {
            ThrowInvalidSourceData();
        }
        // Each piece's output follows the last one's, over its terminator.
        const int64_t pieceRoom = room - written;
        PrepareWindow(*piece, (nullptr == dest) ? nullptr : dest + written, pieceRoom);
        Support::AutoPtr<Support::ConversionResult> result = m_sqlToC->Convert(*piece, *m_window);
        // A piece longer than asked is cut to the room; the cut is this
        // strategy's truncation, reported once by its caller.
        const int64_t consumed = std::min(pieceLength, SourceBytesFor(pieceRoom));
        m_offset += consumed;
        taken += consumed;
        written += consumed * m_bytesPerSourceByte;
        m_moreToDeliver = m_source.HasMoreData() || consumed < pieceLength;
    } while (m_moreToDeliver && taken < wanted);

    m_lastConvertedLength = written;
    m_target->SetConvertedLength(static_cast<uint64_t>(written));
    // The indicator is cleared before the length is stored: if both pointers name one variable,
    // the length has to be what remains.
    if (nullptr != out_indicator)
    {
        *out_indicator = 0;
    }
    if (nullptr != out_length)
    {
        *out_length = m_moreToDeliver ? LengthFromCallStart(written) : written;
    }
    return m_moreToDeliver;
}

} // namespace ODBC
} // namespace Tavro
