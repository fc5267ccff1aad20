// An Arrow IPC stream held in memory: the schema message, record batches,
// and an end marker (or simply the end of the bytes). The bytes are not
// copied and must outlive the reader and the batches it hands out.
#pragma once

#include "ArrowIPC/ArrowArrays.h"
#include "ArrowIPC/ArrowStatus.h"

#include <cstddef>
#include <cstdint>

namespace Tavro {
namespace ArrowIPC {

class ArrowStreamReader
{
public:
    // Reads the schema; a stream not starting with one is refused.
    ArrowStatus Open(const uint8_t* in_data, size_t in_size);

    const ArrowSchema& GetSchema() const
    {
        return m_schema;
    }

    // The next batch, or out_end set at the end of the stream (and from then
    // on). Dictionary batches are refused.
    ArrowStatus ReadNext(ArrowRecordBatch& out_batch, bool& out_end);

private:
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    size_t m_position = 0;
    bool m_ended = false;
    ArrowSchema m_schema;
};

} // namespace ArrowIPC
} // namespace Tavro
