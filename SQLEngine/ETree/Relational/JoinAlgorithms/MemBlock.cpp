#include "SQLEngine/ETree/Relational/JoinAlgorithms/MemBlock.h"

#include "SQLEngine/SESqlEngineException.h"
#include "Support/NumberCast.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/tavro_memcpy.h"

#include <algorithm>
#include <cstring>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Relational/JoinAlgorithms/MemBlock.cpp";
const int32_t NULL_LENGTH = MemBlock::NULL_LENGTH;
const uint64_t COUNT_BYTES = sizeof(uint32_t);
const uint64_t ENTRY_BYTES = sizeof(RowStore::_Val);

Support::AutoPtr<RowStore> NewRowStore(uint16_t in_columnCount)
{
    return Support::AutoPtr<RowStore>((0 == in_columnCount) ? nullptr : new RowStore(in_columnCount, {}));
}

uint32_t ReadCount(const unsigned char* in_at)
{
    uint32_t count = 0;
    std::memcpy(&count, in_at, sizeof count);
    return count;
}

// The size the image's counts give it, checked against the bytes there are
// before anything of it is read beyond them.
uint64_t ImageSizeWithin(const unsigned char* in_image, uint32_t in_length)
{
    if (in_length < 2 * COUNT_BYTES)
    {
        SETHROW_INVALID_OPR_IN("MemBlock::Load", SOURCE);
    }
    const uint64_t entriesEnd = COUNT_BYTES + ENTRY_BYTES * ReadCount(in_image);
    if (entriesEnd + COUNT_BYTES > in_length)
    {
        SETHROW_INVALID_OPR_IN("MemBlock::Load", SOURCE);
    }
    return entriesEnd + COUNT_BYTES + ReadCount(in_image + entriesEnd);
}

} // namespace

const unsigned char MemBlock::s_emptyValue = 0;

MemBlock::MemBlock(uint16_t in_columnCount, uint64_t in_maxRowSize)
    : m_memLimit(0), m_maxRowSize(in_maxRowSize), m_rowStore(NewRowStore(in_columnCount))
{
}

MemBlock::~MemBlock() = default;

void MemBlock::Reset()
{
    m_rowStore = NewRowStore(static_cast<uint16_t>(Store().ColCount()));
}

void MemBlock::Clear()
{
    Store().Clear();
}

bool MemBlock::CanAppendRow(bool in_bySize)
{
    const uint64_t used = in_bySize ? GetSize() : GetMemUsage();
    return m_memLimit >= used + m_maxRowSize;
}

bool MemBlock::RetrieveData(uint16_t in_column, uint32_t in_row, Support::SqlData* io_value, int64_t in_offset,
                            int64_t in_maxSize)
{
    const RowStore::_Val* entry = Store().Entry(in_column, in_row);
    TAVRO_ASSERT(entry);
    if (NULL_LENGTH == entry->leng)
    {
        io_value->SetNull(true);
        return false;
    }
    io_value->SetNull(false);
    int64_t readSize = entry->leng - in_offset;
    bool hasMore = false;
    if (-1 != in_maxSize)
    {
        hasMore = in_maxSize < readSize;
        readSize = std::min(readSize, in_maxSize);
    }
    TAVRO_ASSERT(readSize >= 0);
    io_value->SetLength(static_cast<uint32_t>(readSize));
    if (0 != readSize)
    {
        Support::tavro_memcpy(io_value->GetBuffer(), io_value->GetLength(), Store().Bytes(*entry) + in_offset,
                              readSize);
    }
    return hasMore;
}

void MemBlock::WriteData(Support::SqlData* in_value)
{
    if (in_value->IsNull())
    {
        WriteData(nullptr, NULL_LENGTH);
        return;
    }
    WriteData(static_cast<const unsigned char*>(in_value->GetBuffer()),
              Support::tavro_number_cast_throw<int32_t>(in_value->GetLength(), __func__, __FILE__, __LINE__));
}

void MemBlock::WriteData(const unsigned char* in_bytes, int32_t in_length)
{
    RowStore& store = Store();
    const size_t cells = store.Entries().size();
    store.Put(Val{in_length, in_bytes}, static_cast<uint32_t>(cells % store.ColCount()),
              static_cast<uint32_t>(cells / store.ColCount()));
}

void MemBlock::UpdateColumn(const unsigned char* in_bytes, int32_t in_length, uint32_t in_column, uint32_t in_row)
{
    TAVRO_ASSERT(in_column < GetNumCols());
    TAVRO_ASSERT(in_row < GetNumRows());
    const RowStore::_Val* entry = Store().Entry(in_column, in_row);
    TAVRO_ASSERT(entry && (entry->leng == in_length));
    Store().Put(Val{in_length, in_bytes}, in_column, in_row);
}

uint32_t MemBlock::Load(const unsigned char* in_image, uint32_t in_length)
{
    if (ImageSizeWithin(in_image, in_length) != in_length)
    {
        SETHROW_INVALID_OPR_IN("MemBlock::Load", SOURCE);
    }
    Store().Load(in_image, in_length);
    return in_length;
}

uint32_t MemBlock::Save(unsigned char* out_buffer)
{
    return Support::tavro_number_cast_throw<uint32_t>(Store().Save(out_buffer), __func__, __FILE__, __LINE__);
}

uint32_t MemBlock::GetSize()
{
    return Support::tavro_number_cast_throw<uint32_t>(Store().SaveSize(), __func__, __FILE__, __LINE__);
}

void MemBlock::Reserve(uint32_t in_rows)
{
    RowStore& store = Store();
    store.Reserve(static_cast<size_t>(in_rows) * store.ColCount(), static_cast<uint32_t>(m_memLimit));
}

uint32_t MemBlock::GetNumRows()
{
    RowStore& store = Store();
    return static_cast<uint32_t>(store.Entries().size() / store.ColCount());
}

uint16_t MemBlock::GetNumCols()
{
    return m_rowStore.IsNull() ? 0 : static_cast<uint16_t>(m_rowStore->ColCount());
}

uint64_t MemBlock::GetRowSize(uint32_t in_row)
{
    RowStore& store = Store();
    uint64_t size = 0;
    for (uint32_t column = 0; column < store.ColCount(); ++column)
    {
        const RowStore::_Val* entry = store.Entry(column, in_row);
        TAVRO_ASSERT(entry);
        size += (entry->leng > 0) ? static_cast<uint64_t>(entry->leng) : 0;
    }
    return size;
}

uint64_t MemBlock::GetRequiredMemory()
{
    return m_maxRowSize + ROW_STORE_OVERHEAD;
}

void MemBlock::IncreaseMemLimit(uint64_t in_bytes)
{
    m_memLimit += in_bytes;
}

uint64_t MemBlock::ReduceMemoryUsage()
{
    // A container that grew its capacity past the limit gives nothing back
    // (and the limit stays): the difference would wrap around.
    const uint64_t oldLimit = m_memLimit;
    m_memLimit = std::min(m_memLimit, GetMemUsage());
    return oldLimit - m_memLimit;
}

void MemBlock::RecycleMemory()
{
    m_memLimit = 0;
}

uint64_t MemBlock::GetMemUsage()
{
    const RowStore& store = Store();
    return store.Entries().capacity() * ENTRY_BYTES + store.Data().capacity() + store.Alignments().capacity() +
           ROW_STORE_OVERHEAD;
}

DummyMemBlock::DummyMemBlock(uint16_t in_numCols) : MemBlock(0, 0), m_numCols(in_numCols), m_numValues(0) {}

DummyMemBlock::~DummyMemBlock() = default;

void DummyMemBlock::Reset()
{
    m_numValues = 0;
}

void DummyMemBlock::Clear()
{
    m_numValues = 0;
}

bool DummyMemBlock::RetrieveData(uint16_t, uint32_t, Support::SqlData*, int64_t, int64_t)
{
    SETHROW_INVALID_OPR_IN("DummyMemBlock::RetrieveData", SOURCE);
}

void DummyMemBlock::WriteData(Support::SqlData*)
{
    ++m_numValues;
}

uint32_t DummyMemBlock::GetNumRows()
{
    const uint32_t valuesPerRow = std::max<uint32_t>(m_numCols, 1);
    if (0 != m_numValues % valuesPerRow)
    {
        SETHROW_INVALID_OPR_IN("DummyMemBlock::GetNumRows", SOURCE);
    }
    return m_numValues / valuesPerRow;
}

MemBlockIterator::MemBlockIterator(Position in_first, Position in_last) : m_current(in_first), m_end(in_last)
{
    if (in_last < in_first)
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
}

} // namespace SQLEngine
} // namespace Tavro
