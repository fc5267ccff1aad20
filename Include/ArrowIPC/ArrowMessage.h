// Encapsulated Arrow IPC messages: a 0xFFFFFFFF continuation marker (absent
// in the older form), the little-endian length of the flatbuffer metadata,
// the metadata padded to 8 bytes, then the body. A length of 0 marks the end
// of a stream. Every length, offset and buffer is checked against the bytes
// at hand before use.
#pragma once

#include "ArrowIPC/ArrowArrays.h"
#include "ArrowIPC/ArrowStatus.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tavro {
namespace ArrowIPC {

enum class ArrowMessageKind
{
    END_OF_STREAM,
    SCHEMA,
    RECORD_BATCH,
    DICTIONARY_BATCH,
    OTHER
};

struct ArrowMessage
{
    ArrowMessageKind m_kind = ArrowMessageKind::END_OF_STREAM;
    // The verified flatbuffer metadata (a copy when the bytes were misaligned).
    const uint8_t* m_metadata = nullptr;
    size_t m_metadataLength = 0;
    // The body, inside the caller's bytes.
    const uint8_t* m_body = nullptr;
    uint64_t m_bodyLength = 0;
    std::vector<uint64_t> m_alignedMetadata;
};

// Reads the message at io_position of [in_data, in_data + in_size) and moves
// io_position past it. At the very end of the bytes it reports the end of
// the stream, as a marker would.
ArrowStatus ReadArrowMessage(const uint8_t* in_data, size_t in_size, size_t& io_position, ArrowMessage& out_message);

// The schema of a SCHEMA message.
ArrowStatus DecodeArrowSchema(const ArrowMessage& in_message, ArrowSchema& out_schema);

// The batch of a RECORD_BATCH message, whose arrays follow in_schema.
ArrowStatus DecodeArrowRecordBatch(const ArrowMessage& in_message, const ArrowSchema& in_schema,
                                   ArrowRecordBatch& out_batch);

// One message holding one record batch (an inline batch of a fetch reply).
ArrowStatus ReadArrowRecordBatchMessage(const uint8_t* in_data, size_t in_size, const ArrowSchema& in_schema,
                                        ArrowRecordBatch& out_batch);

} // namespace ArrowIPC
} // namespace Tavro
