// How a multipart converter delivers a character or binary value into an
// application buffer: read the source in pieces, write what fits, remember
// where it stopped so that the next call goes on from there, and report
// truncation with either the remaining length or SQL_NO_TOTAL. A plain copy
// of code units when source and target encodings agree, a re-encoding stream
// for other character targets, and a converter per piece for binary sources
// and for character data delivered as bytes.
#pragma once

#include "ODBC/OutputDataSourceAdaptor.h"
#include "Support/AutoPtr.h"
#include "Support/EncodingInfo.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlCData.h"

#include <cstdint>

namespace Tavro {
namespace Support {
class IWStreamConverter;
class ISqlToCConverter;
class SqlCData;
class SqlData;
} // namespace Support

namespace DSI {
class IConnection;
} // namespace DSI

namespace ODBC {

class DiagManager;
class OutputDataMultipartConverter;
class OutputDataSourceAdaptor;

class OutputDataMultipartStrategy
{
public:
    virtual ~OutputDataMultipartStrategy();

    OutputDataMultipartStrategy(const OutputDataMultipartStrategy&) = delete;
    OutputDataMultipartStrategy& operator=(const OutputDataMultipartStrategy&) = delete;

    /// Delivers the next part into the target; true when the value did not
    /// fit (more remains). Either pointer may be null, or both the same.
    virtual bool Convert(int64_t* out_length, int64_t* out_indicator) = 0;

    /// Whether Convert does no floating-point arithmetic at all (beyond what
    /// its source does), so that a fetch made of such conversions may run
    /// without the export's floating-point guard. Only a strategy read
    /// through, helpers included, says yes.
    virtual bool IsFloatingPointFree() const { return false; }

    /// Prepares the next value: the source has data again, nothing is taken
    /// yet, and a strategy with state of its own forgets it. Inline, as the
    /// target's address and room below: every bound cell of a fetch asks.
    void ResetForNewValue()
    {
        m_source.SetHasMoreData(true);
        m_offset = 0;
        m_moreToDeliver = true;
        if (m_needsChildReInitialize)
        {
            ChildReInitialize();
        }
    }

    /// The application's buffer, set by the converter's owner.
    void SetTarget(Support::SqlCData* in_target) { m_target = in_target; }
    Support::SqlCData* GetTarget() const { return m_target; }

    int16_t GetTargetType() const { return m_targetType; }

    /// True until a call delivered the value's last part.
    bool HasMoreToDeliver() const { return m_moreToDeliver; }

    bool GetReportTotal() const { return m_reportTotal; }
    void SetReportTotal(bool in_reportTotal) { m_reportTotal = in_reportTotal; }

    /// Source bytes taken so far for the current value.
    int64_t GetOffset() const { return m_offset; }

protected:
    OutputDataMultipartStrategy(OutputDataMultipartConverter& in_converter, int16_t in_targetType,
                                bool in_reportTotal, bool in_needsChildReInitialize);

    /// Strategy state of the current value, forgotten at the next.
    virtual void ChildReInitialize() {}

    /// Where the target's bytes go: data pointer plus data offset.
    unsigned char* TargetAddress() const
    {
        TAVRO_ASSERT(nullptr != m_target);
        unsigned char* data = static_cast<unsigned char*>(m_target->GetData());
        return (nullptr == data) ? nullptr : data + m_target->GetOffset();
    }

    /// The target's room in bytes; a negative room is an internal error.
    int64_t TargetOctetLength() const
    {
        TAVRO_ASSERT(nullptr != m_target);
        const int64_t length = static_cast<int64_t>(m_target->GetMetadata()->GetOctetLength());
        if (length < 0)
        {
            ThrowInvalidBufferLength();
        }
        return length;
    }

    /// A null value at the start: the indicator gets SQL_NULL_DATA (22002
    /// without one) and nothing more is delivered.
    void DeliverNull(int64_t* out_indicator);

    /// "InvalidSrcData": the source broke its promise.
    [[noreturn]] static void ThrowInvalidSourceData();
    /// "InvalidBuffLength".
    [[noreturn]] static void ThrowInvalidBufferLength();

    OutputDataMultipartConverter& m_converter;
    OutputDataSourceAdaptor& m_source;
    Support::SqlCData* m_target;
    const int16_t m_targetType;
    int64_t m_offset;
    bool m_moreToDeliver;
    const bool m_needsChildReInitialize;
    bool m_reportTotal;
};

/// Code units copied as they are, N bytes each, from the source's pieces
/// (its holder, or the result's rows in place). Bytes of a piece that did
/// not fit stay there and go first at the next call.
template <int8_t N>
class OutputDataCopyStrategy : public OutputDataMultipartStrategy
{
public:
    OutputDataCopyStrategy(OutputDataMultipartConverter& in_converter, int16_t in_targetType, bool in_reportTotal);
    ~OutputDataCopyStrategy() override;

    bool Convert(int64_t* out_length, int64_t* out_indicator) override;

    /// Copies bytes and counts lengths in integers only.
    bool IsFloatingPointFree() const override { return true; }

protected:
    void ChildReInitialize() override;

private:
    /// A buffer with room for the terminator only.
    bool ConvertIntoSmallBuffer(unsigned char* in_dest, int64_t in_room, int64_t* out_length,
                                int64_t* out_indicator);

    /// Writes the length of this call's part; a value delivered whole, the
    /// usual case, is decided inline.
    void WriteLength(int64_t in_delivered, int64_t* out_length)
    {
        if ((nullptr != out_length) && !m_moreToDeliver)
        {
            *out_length = in_delivered;
            return;
        }
        WriteLengthOfPart(in_delivered, out_length);
    }
    void WriteLengthOfPart(int64_t in_delivered, int64_t* out_length);

    /// Copies leftover bytes of the last piece to in_dest; returns them.
    int64_t CopyLeftover(unsigned char* in_dest, int64_t in_capacity);

    // The last piece, whose last m_leftover bytes are still to be
    // delivered.
    OutputPiece m_lastPiece;
    uint32_t m_leftover;
    bool m_sourceHasMore;
};

/// Whether the source's text goes into buffers of the C type unchanged: the
/// encodings agree (US-ASCII into any encoding compatible with it).
bool CanCopy(const OutputDataSourceAdaptor& in_source, int16_t in_cType, DSI::IConnection& in_connection);

/// The copy strategy for the code-unit size of the C type; any size but 1,
/// 2 and 4 raises "UnsupportedCodeUnitSize".
Support::AutoPtr<OutputDataMultipartStrategy> CreateNewOutputDataCopyStrategy(OutputDataMultipartConverter& in_converter,
                                                                             int16_t in_cType, bool in_reportTotal);

/// Text re-encoded on its way through a stream converter.
class OutputDataWStreamStrategy : public OutputDataMultipartStrategy
{
public:
    OutputDataWStreamStrategy(OutputDataMultipartConverter& in_converter, int16_t in_targetType,
                              Support::EncodingType in_targetEncoding, bool in_reportTotal);
    ~OutputDataWStreamStrategy() override;

    bool Convert(int64_t* out_length, int64_t* out_indicator) override;

    /// The converted length of the value from this call's start, given the
    /// in_written bytes of this call: the rest is converted into a scratch
    /// buffer, reading at most the driver's retrieve-for-length limit of
    /// further source bytes unless the source holds the whole value;
    /// SQL_NO_TOTAL when the limit stops it first. The next call for the
    /// same value converts the value again up to where this call stopped
    /// and goes on from there.
    int64_t CalculateLengthToEnd(int64_t in_written);

protected:
    void ChildReInitialize() override;

private:
    /// After a measurement spent the stream: the stream again where the
    /// value's delivered bytes end, by converting them into scratch room.
    void ReturnToDeliveredEnd();

    /// What a truncated part reports, given the in_written bytes of this
    /// call: the value is measured at its first truncated part, and later
    /// parts report its length less what earlier calls delivered.
    int64_t LengthFromCallStart(int64_t in_written);

    /// Hands the stream the source's next piece, read from in_offset; false
    /// at a null value.
    bool FeedStream(int64_t in_offset, int64_t& io_read);

    /// The bytes of a target of in_room bytes that take text: all of them,
    /// or for character targets the whole code units before the terminator.
    int64_t DataRoom(int64_t in_room) const;

    /// Writes the terminator of a character target after in_written bytes
    /// of text, where the target has room for it.
    void Terminate(unsigned char* in_dest, int64_t in_room, int64_t in_written) const;

    Support::AutoPtr<Support::IWStreamConverter> m_stream;
    const int32_t m_pieceSize;
    const Support::EncodingType m_sourceEncoding;
    const Support::EncodingType m_targetEncoding;
    // 0 for targets without a terminator.
    const int64_t m_terminatorBytes;
    // Converted bytes of the current value delivered by earlier calls.
    int64_t m_delivered;
    // The current value's whole converted length, once measured.
    int64_t m_valueLength;
    // A measurement of the rest used the stream up.
    bool m_isStreamSpent;
};

/// One SQL-to-C conversion per piece: binary values as bytes or hexadecimal
/// text, character values as their raw bytes.
class OutputDataAnsiBinaryStrategy : public OutputDataMultipartStrategy
{
public:
    OutputDataAnsiBinaryStrategy(OutputDataMultipartConverter& in_converter, int16_t in_targetType,
                                 bool in_reportTotal);
    ~OutputDataAnsiBinaryStrategy() override;

    bool Convert(int64_t* out_length, int64_t* out_indicator) override;

protected:
    void ChildReInitialize() override { m_lastConvertedLength = 0; }

private:
    /// Source bytes whose converted form fits in in_room bytes of target.
    int64_t SourceBytesFor(int64_t in_room) const;

    /// The converted length from this call's start, given the in_written
    /// bytes of this call; SQL_NO_TOTAL unless the source holds the whole
    /// value.
    int64_t LengthFromCallStart(int64_t in_written);

    /// Points the window at in_room bytes from in_dest and makes the
    /// converter for that room when it differs from the last one's.
    void PrepareWindow(Support::SqlData& in_piece, unsigned char* in_dest, int64_t in_room);

    Support::AutoPtr<Support::ISqlToCConverter> m_sqlToC;
    Support::AutoPtr<Support::SqlCData> m_window;
    int64_t m_lastConvertedLength;
    int64_t m_sizeKey;
    // Bytes of target text per source byte: 1 for raw bytes.
    int64_t m_bytesPerSourceByte;
    // Bytes a terminator takes: 0 for raw bytes.
    int64_t m_terminatorBytes;
};

} // namespace ODBC
} // namespace Tavro
