// An IFile over a byte vector that records every write, for tests of files
// stacked on another file.
#pragma once

#include "Support/IFile.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace FerrowTest {

// Read, Write and Seek share one position, as in a real file. The bytes, the write list and the
// counters are public so that a test can prepare and inspect them directly.
class RecordingFile : public Tavro::Support::IFile
{
public:
    // (offset, size) of each write, in order.
    std::vector<std::pair<int64_t, int64_t>> m_writes;
    std::vector<unsigned char> m_bytes;
    int m_flushes = 0;
    int m_clears = 0;

    bool IsOpen() override { return m_open; }
    void Flush() override { ++m_flushes; }
    ErrorMode GetErrorMode() const override { return m_mode; }
    const Tavro::Support::tavro_wstring& GetName() const override { return m_name; }
    int64_t GetPosition() override { return m_position; }
    int64_t Read(void* io_buffer, int64_t in_size) override
    {
        // Seek may leave the position past the end. With 10 bytes and position 15 the difference
        // is -5, which is raised to 0 so that the read reports the end of the file.
        const int64_t available = std::max<int64_t>(0, static_cast<int64_t>(m_bytes.size()) - m_position);
        const int64_t count = std::min(in_size, available);
        if (count > 0)
        {
            std::memcpy(io_buffer, m_bytes.data() + m_position, static_cast<size_t>(count));
            m_position += count;
        }
        return count;
    }
    bool ReOpen(Tavro::Support::FileOpenMode) override { return true; }
    int64_t Seek(int64_t in_offset, SeekDirection in_direction) override
    {
        switch (in_direction)
        {
        case DIRECTION_FORWARD:
            m_position += in_offset;
            break;
        case DIRECTION_BACKWARD:
            m_position -= in_offset;
            break;
        case DIRECTION_FROM_START:
            m_position = in_offset;
            break;
        case DIRECTION_FROM_END:
            // The offset is added, so a place before the end needs a negative one: 100 bytes and
            // -10 give 90.
            m_position = static_cast<int64_t>(m_bytes.size()) + in_offset;
            break;
        }
        return m_position;
    }
    void SetErrorMode(ErrorMode in_mode) override { m_mode = in_mode; }
    int64_t Write(const void* in_buffer, int64_t in_size) override
    {
        // Recorded before the position moves, so that the pair holds where the write began.
        m_writes.emplace_back(m_position, in_size);
        // Grows only when needed, so a write in the middle keeps the tail. A gap is filled with
        // zeros: with 4 bytes, 2 bytes written at position 6 make the size 8 and leave bytes 4 and
        // 5 zero.
        if (static_cast<int64_t>(m_bytes.size()) < m_position + in_size)
        {
            m_bytes.resize(static_cast<size_t>(m_position + in_size));
        }
        std::memcpy(m_bytes.data() + m_position, in_buffer, static_cast<size_t>(in_size));
        m_position += in_size;
        return in_size;
    }
    int64_t Extend(int64_t in_size) override
    {
        // Does not shrink the content or move the position; the size asked for is returned even
        // when the file is already larger.
        m_bytes.resize(static_cast<size_t>(std::max<int64_t>(in_size, static_cast<int64_t>(m_bytes.size()))));
        return in_size;
    }
    void Clear() override
    {
        // The list of writes is kept, so a test still sees what was written before the clear.
        ++m_clears;
        m_bytes.clear();
        m_position = 0;
    }
    void Close() override { m_open = false; }

private:
    bool m_open = true;
    ErrorMode m_mode = ERRORMODE_EXCEPTIONS;
    int64_t m_position = 0;
    Tavro::Support::tavro_wstring m_name{L"recording"};
};

} // namespace FerrowTest
