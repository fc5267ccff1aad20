#include "Tools/RowStore.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "Tools/tools.h"
#include "Tools/trace.h"

namespace Tavro
{
namespace
{
constexpr size_t count_bytes = sizeof(uint32_t);
constexpr size_t entry_bytes = 2 * sizeof(int32_t);
static_assert(sizeof(RowStore::_Val) == entry_bytes, "entries are saved as they lie in memory");

// Only 1, 2, 4 and 8 are alignments: bits 1, 2, 4 and 8 of 0x116.
bool is_alignment(int value) { return value >= 0 && value < 16 && (0x116 & (1 << value)) != 0; }

uint32_t read_count(const char* at)
{
    uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

void write_count(char* at, size_t value)
{
    TOOLS_ASSERT(value <= std::numeric_limits<uint32_t>::max());
    const auto count = static_cast<uint32_t>(value);
    std::memcpy(at, &count, sizeof count);
}
} // namespace

RowStore::RowStore(uint32_t colCount, const std::vector<char>& aligned) : _colCount(colCount)
{
    TOOLS_ASSERT(colCount > 0);
    size_t alignCount = aligned.size();
    TOOLS_ASSERT(alignCount <= colCount);
    // Trailing 1s align nothing: leaving them out spares the lookup.
    while (alignCount > 0 && aligned[alignCount - 1] == 1)
        --alignCount;
    TAVRO_TRACE(2, "alignCount %u > %u", static_cast<unsigned>(aligned.size()),
                static_cast<unsigned>(alignCount));
    m_aligned.reserve(alignCount);
    for (size_t i = 0; i < alignCount; ++i) {
        if (!is_alignment(aligned[i]))
            tools_assert_fail(__func__, __FILE__, __LINE__, "0x116 & (1 << aligned[i])");
        TAVRO_TRACE(2, "aligned[%u] = %d", static_cast<unsigned>(i), aligned[i]);
        m_aligned.push_back(static_cast<uint8_t>(aligned[i]));
    }
}

size_t RowStore::CellIndex(uint32_t col, uint32_t row) const
{
    return static_cast<size_t>(row) * _colCount + col;
}

const RowStore::_Val* RowStore::Entry(uint32_t col, uint32_t row) const
{
    if (col >= _colCount)
        return nullptr;
    const size_t index = CellIndex(col, row);
    return index < m_entries.size() ? &m_entries[index] : nullptr;
}

const char* RowStore::Bytes(const _Val& entry) const
{
    return entry.leng > 0 ? m_data.data() + entry.pos : nullptr;
}

int32_t RowStore::AppendPosition(uint32_t col) const
{
    const auto end = static_cast<int32_t>(m_data.size());
    if (col >= m_aligned.size() || m_data.empty())
        return end;
    const int32_t a = m_aligned[col];
    const int32_t pos = (end + a - 1) & -a;
    TAVRO_TRACE(2, "aligned pos = %d = (%d + %d - 1) & %d", pos, end, a, -a);
    return pos;
}

void RowStore::Put(const Val& val, uint32_t col, uint32_t row)
{
    TOOLS_ASSERT(val.leng <= 0 || val.data != NULL);
    TOOLS_ASSERT(col < _colCount);
    const size_t index = CellIndex(col, row);
    TAVRO_TRACE(2, "[%u,%u] idx %u #vals=%u #data=%u", row, col, static_cast<unsigned>(index),
                static_cast<unsigned>(m_entries.size()), static_cast<unsigned>(m_data.size()));

    if (index < m_entries.size() && m_entries[index].leng >= val.leng) {
        _Val& entry = m_entries[index];
        TAVRO_TRACE(2, "overwrite leng=%d <= %u", val.leng, static_cast<unsigned>(entry.leng));
        entry.leng = val.leng;
        if (val.leng > 0)
            std::memcpy(m_data.data() + entry.pos, val.data, static_cast<size_t>(val.leng));
        return;
    }
    if (index >= m_entries.size())
        m_entries.resize(index + 1, _Val{0, 0});

    _Val& entry = m_entries[index];
    entry.leng = val.leng;
    if (val.leng <= 0)
        return;

    const int32_t pos = AppendPosition(col);
    TAVRO_TRACE(2, "resize to %d + %u", pos, static_cast<unsigned>(val.leng));
    // Positions are signed 32-bit in the entries and the image.
    TOOLS_ASSERT(static_cast<int64_t>(pos) + val.leng <= std::numeric_limits<int32_t>::max());
    entry.pos = pos;
    m_data.resize(static_cast<size_t>(pos) + static_cast<size_t>(val.leng), '\0');
    std::memcpy(m_data.data() + pos, val.data, static_cast<size_t>(val.leng));
}

void RowStore::Reserve(size_t entryCount, size_t dataBytes)
{
    m_entries.reserve(entryCount);
    m_data.reserve(dataBytes);
}

void RowStore::Clear()
{
    m_entries.clear();
    m_data.clear();
}

size_t RowStore::SaveSize() const
{
    return 2 * count_bytes + entry_bytes * m_entries.size() + m_data.size();
}

size_t RowStore::Save(void* out) const
{
    char* at = static_cast<char*>(out);
    write_count(at, m_entries.size());
    at += count_bytes;
    if (!m_entries.empty())
        std::memcpy(at, m_entries.data(), entry_bytes * m_entries.size());
    at += entry_bytes * m_entries.size();
    write_count(at, m_data.size());
    at += count_bytes;
    if (!m_data.empty())
        std::memcpy(at, m_data.data(), m_data.size());
    at += m_data.size();
    return static_cast<size_t>(at - static_cast<char*>(out));
}

size_t RowStore::Load(const void* in, size_t len)
{
    // Everything is checked before anything is copied: a bad image leaves
    // the store as it was until the assertion ends the process.
    // Reading past the image's end is a broken internal precondition (images
    // are written by Save); the assertion names Load, where the check belongs.
    const char* const start = static_cast<const char*>(in);
    const auto inp_ = reinterpret_cast<uintptr_t>(start);
    const size_t len_ = len;
    uintptr_t inp = inp_ + count_bytes;
    TOOLS_ASSERT(inp <= inp_ + len_);
    const size_t entryCount = read_count(start);
    const size_t entriesEnd = count_bytes + entry_bytes * entryCount;
    inp = inp_ + entriesEnd + count_bytes;
    TOOLS_ASSERT(inp <= inp_ + len_);
    const size_t dataCount = read_count(start + entriesEnd);
    const size_t total = entriesEnd + count_bytes + dataCount;
    inp = inp_ + total;
    TOOLS_ASSERT(inp <= inp_ + len_);

    // The entries are checked where they lie in the image, in 32-bit
    // arithmetic and without a branch per entry, so that the compiler can
    // check several at once: the check stays cheap beside the copy.
    // Positions are signed 32-bit, so a valid data area is shorter than 2^31
    // bytes.
    TOOLS_ASSERT(dataCount <= static_cast<size_t>(std::numeric_limits<int32_t>::max()));
    const auto dataEnd = static_cast<int32_t>(dataCount);
    const char* const entryBytes = start + count_bytes;
    int32_t brokenEntries = 0;
    for (size_t i = 0; i < entryCount; ++i) {
        int32_t pos;
        int32_t leng;
        std::memcpy(&pos, entryBytes + entry_bytes * i, sizeof pos);
        std::memcpy(&leng, entryBytes + entry_bytes * i + sizeof pos, sizeof leng);
        // Put overwrites in place through these positions: a value with
        // bytes lies inside the data area (dataEnd - leng cannot overflow).
        brokenEntries |= static_cast<int32_t>(leng > 0) & (static_cast<int32_t>(pos < 0) | static_cast<int32_t>(pos > dataEnd - leng));
    }
    TOOLS_ASSERT(0 == brokenEntries);

    // The capacity of the previous contents is reused.
    m_entries.resize(entryCount);
    if (entryCount > 0)
        std::memcpy(m_entries.data(), entryBytes, entry_bytes * entryCount);
    const char* data = start + entriesEnd + count_bytes;
    m_data.assign(data, data + dataCount);
    return total;
}
} // namespace Tavro
