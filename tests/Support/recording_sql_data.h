// A value holder for tests of parameter converters: it records every length
// the converter asks of it.
#pragma once

#include "Support/TypedDataWrapper/SqlData.h"

#include <cstdint>
#include <vector>

namespace FerrowTest {

// A value holder that records what the converter asks of it.
class RecordingSqlData : public Tavro::Support::SqlData
{
public:
    /// in_fixedLength: a fixed-size holder of that length, which ignores
    /// SetLength; 0 for a variable-length one.
    explicit RecordingSqlData(Tavro::Support::SqlTypeMetadata* in_metadata, uint32_t in_fixedLength = 0)
        : SqlData(in_metadata), m_fixedLength(in_fixedLength), m_buffer(64)
    {
        StoreLength(in_fixedLength);
    }

    void* GetBuffer() override
    {
        ++m_getBufferCalls;
        return m_buffer.data();
    }

    /// The buffer grows with the length asked, up to a megabyte; larger
    /// lengths are only recorded.
    void SetLength(uint32_t in_length) override
    {
        m_lengths.push_back(in_length);
        if (0 == m_fixedLength)
        {
            StoreLength(in_length);
            if (in_length <= (1u << 20) && in_length > m_buffer.size())
            {
                m_buffer.resize(in_length);
            }
        }
    }

    const uint32_t m_fixedLength;
    std::vector<unsigned char> m_buffer;
    std::vector<uint32_t> m_lengths;
    int m_getBufferCalls = 0;
};

} // namespace FerrowTest
