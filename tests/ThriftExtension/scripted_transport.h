// A peer's bytes for the fuzz entry points of the transports: reads take
// the input in turn, then find its end; writes go nowhere.
#pragma once

#include <thrift/transport/TVirtualTransport.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace FerrowFuzz {

class ScriptedTransport : public apache::thrift::transport::TVirtualTransport<ScriptedTransport>
{
public:
    ScriptedTransport(const uint8_t* in_data, size_t in_size) : m_data(in_data), m_size(in_size) {}

    bool isOpen() const override { return m_open; }
    bool peek() override { return m_position < m_size; }
    void open() override { m_open = true; }
    void close() override { m_open = false; }
    uint32_t read(uint8_t* out_buffer, uint32_t in_length)
    {
        const size_t handed = std::min<size_t>(in_length, m_size - m_position);
        std::memcpy(out_buffer, m_data + m_position, handed);
        m_position += handed;
        return static_cast<uint32_t>(handed);
    }
    void write(const uint8_t*, uint32_t) {}

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
    bool m_open = false;
};

} // namespace FerrowFuzz
