/*
 * Walks an in-memory Arrow stream: Open reads the schema message, then each ReadNext call decodes
 * one record batch against it until the end or the first failure. The data is not copied, so it
 * must stay alive as long as the reader and its batches are used.
 */
#include "ArrowIPC/ArrowStreamReader.h"

#include "ArrowIPC/ArrowMessage.h"

namespace Tavro {
namespace ArrowIPC {

ArrowStatus ArrowStreamReader::Open(const uint8_t* in_data, size_t in_size)
{
    m_data = in_data;
    m_size = in_size;
    m_position = 0;
    // Stays set until the schema is decoded, so ReadNext after a failed Open reports the end.
    m_ended = true;
    ArrowMessage message;
    ARROW_IPC_RETURN_IF_FAILED(ReadArrowMessage(m_data, m_size, m_position, message));
    if (ArrowMessageKind::SCHEMA != message.m_kind)
    {
        return ArrowStatus::Invalid("An Arrow stream must begin with a schema message");
    }
    ARROW_IPC_RETURN_IF_FAILED(DecodeArrowSchema(message, m_schema));
    m_ended = false;
    return ArrowStatus::OK();
}

ArrowStatus ArrowStreamReader::ReadNext(ArrowRecordBatch& out_batch, bool& out_end)
{
    out_end = m_ended;
    if (m_ended)
    {
        return ArrowStatus::OK();
    }
    ArrowMessage message;
    ArrowStatus status = ReadArrowMessage(m_data, m_size, m_position, message);
    if (status.IsOK() && ArrowMessageKind::END_OF_STREAM == message.m_kind)
    {
        m_ended = true;
        out_end = true;
        return status;
    }
    if (status.IsOK())
    {
        status = DecodeArrowRecordBatch(message, m_schema, out_batch);
    }
    // A stream that failed once is not read further.
    m_ended = !status.IsOK();
    return status;
}

} // namespace ArrowIPC
} // namespace Tavro
