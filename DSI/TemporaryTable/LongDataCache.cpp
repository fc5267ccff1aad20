// Long values copied piece by piece into memory blocks, and beyond the memory
// limit into a cache file, and read back by key.
#include "DSI/TemporaryTable/LongDataCache.h"

#include "DSI/DSIDriverSingleton.h"
#include "DSI/FileFactory.h"
#include "DSI/IConnection.h"
#include "DSI/IDriver.h"
#include "DSI/MemoryManager.h"
#include "Support/AttributeData.h"
#include "Support/Exceptions/InternalErrors.h"
#include "Support/NumberCast.h"
#include "Support/SingletonWrapperT.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <algorithm>
#include <cstring>

namespace Tavro {
namespace DSI {

namespace {

// Keeps long values in one continuous range of byte positions and hands out a key of length and
// position for each. The range starts in memory blocks of BLOCK_SIZE bytes; once the memory
// manager refuses a block, the rest goes to a cache file whose offset 0 is the end of the blocks.
// Writing pulls a value from its source in pieces and appends them at m_writePosition, and reading
// follows the key back through the same split. Init empties the cache, so keys handed out before
// it no longer lead to their values.
const int32_t FALLBACK_RETRIEVE_SIZE = 1048576;
const uint32_t KEY_LENGTH = LongDataCache::KEY_SIZE;
const int16_t SQL_BINARY_TYPE = -2;
// Large enough that a value seldom spans two, small enough that a low memory
// limit still grants some.
const int64_t BLOCK_SIZE = 64 * 1024;

// An empty value read into an attached holder still needs an address.
unsigned char g_emptyValue = 0;

// The fallback applies when there is no driver, no such property, or a value below 1, with which
// the copy loop in WriteData could make no progress.
int32_t RetrieveSizeOfDriver()
{
    IDriver* driver = DSIDriverSingleton::GetDSIDriver();
    const Support::AttributeData* size =
        nullptr == driver ? nullptr : driver->GetProperty(DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_CHUNK_SIZE);
    const int32_t value = nullptr == size ? 0 : size->GetInt32Value();
    return value < 1 ? FALLBACK_RETRIEVE_SIZE : value;
}

// Stored as 16 raw bytes in the machine's byte order, length first. ReadKey and WriteData must
// agree on this layout.
struct Key
{
    int64_t m_length;
    int64_t m_position;
};

Key ReadKey(Support::SqlData& in_key)
{
    TAVRO_ASSERT(in_key.GetLength() >= KEY_LENGTH);
    Key key;
    const unsigned char* bytes = static_cast<const unsigned char*>(in_key.GetBuffer());
    // Copied with memcpy because the key's buffer need not be aligned for a 64-bit number.
    std::memcpy(&key.m_length, bytes, sizeof key.m_length);
    std::memcpy(&key.m_position, bytes + sizeof key.m_length, sizeof key.m_position);
    return key;
}

} // namespace

// Counterpart of AllocateMemoryFileBlock in IsInMemory: a block goes back to the memory manager
// instead of being deleted.
void LongDataCache::BlockRelease::operator()(MemoryFileBlock* in_block) const
{
    MemoryManager::GetInstance()->ReleaseBlock(in_block);
}

LongDataCache::LongDataCache() : m_retrieveSize(0), m_isMemoryFull(false), m_writtenUpTo(-1), m_writePosition(0)
{
    Init(nullptr);
}

LongDataCache::~LongDataCache()
{
    m_scratch.clear();
    m_cacheFile.Attach(nullptr);
    m_blocks.clear();
    // The key was created on a raw pointer to the metadata, so it is let go first.
    m_key.Attach(nullptr);
    m_keyMetadata.Attach(nullptr);
}

// The new metadata and key are built before the stored values are dropped, so an exception from a
// factory leaves the cached values in place.
void LongDataCache::Init(IConnection* in_connection)
{
    m_retrieveSize = RetrieveSizeOfDriver();
    Support::SqlTypeMetadataFactory* types = nullptr != in_connection
                                                 ? in_connection->GetSqlTypeMetadataFactory()
                                                 : Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance();
    Support::SqlDataFactory* values = nullptr != in_connection
                                          ? in_connection->GetSqlDataFactory()
                                          : Support::SingletonWrapperT<Support::SqlDataFactory>::GetInstance();
    Support::AutoPtr<Support::SqlTypeMetadata> metadata =
        types->CreateNewSqlTypeMetadata(SQL_BINARY_TYPE, false, Support::TDW_BUFFER_OWNED);
    metadata->SetLengthOrIntervalPrecision(KEY_LENGTH);
    Support::AutoPtr<Support::SqlData> key = values->CreateNewSqlData(metadata.Get());
    key->SetNull(false);
    key->SetLength(KEY_LENGTH);

    m_cacheFile.Attach(nullptr);
    m_writtenUpTo = -1;
    m_blocks.clear();
    m_isMemoryFull = false;
    m_writePosition = 0;
    // Released before m_keyMetadata is replaced, as the old key was created on the old metadata.
    m_key.Attach(nullptr);
    m_keyMetadata = std::move(metadata);
    m_key = std::move(key);
}

// Copies a whole value and returns its key. With m_writePosition at 200, pieces of 1048576 and 500
// bytes give the key length 1049076 and position 200, and the next value starts at 1049276. The
// returned key belongs to the cache and is overwritten by the next call, so its contents must be
// used before then.
Support::SqlData* LongDataCache::WriteData(uint16_t in_column, Support::SqlData* io_data)
{
    TAVRO_ASSERT(nullptr != io_data);
    int64_t total = 0;
    bool more = true;
    while (more)
    {
        more = RetrieveSourceDataToCache(in_column, io_data, total, m_retrieveSize);
        const int64_t length = io_data->IsNull() ? 0 : io_data->GetLength();
        if (more && 0 == length)
        {
            // A source that promises more but delivers nothing would never end.
            TAVROTHROW_INVALID_OPR(L"LongDataCache::WriteData");
        }
        if (0 < length)
        {
            Write(m_writePosition + total, static_cast<const unsigned char*>(io_data->GetBuffer()), length);
        }
        total += length;
    }
    // Only a value copied whole is kept; a failure above leaves its bytes to
    // be overwritten by the next value.
    const Key key{total, m_writePosition};
    m_writePosition += total;
    TAVRO_ASSERT(m_key->GetLength() >= KEY_LENGTH);
    unsigned char* bytes = static_cast<unsigned char*>(m_key->GetBuffer());
    std::memcpy(bytes, &key.m_length, sizeof key.m_length);
    std::memcpy(bytes + sizeof key.m_length, &key.m_position, sizeof key.m_position);
    m_key->SetNull(false);
    return m_key.Get();
}

// Returns true while bytes remain beyond those delivered; an in_maxSize of -1 means no limit. For
// a value of 100 bytes, offset 80 with a limit of 10 yields 10 bytes and true, and offset 90 then
// yields the last 10 and false.
bool LongDataCache::RetrieveData(Support::SqlData* in_key, Support::SqlData* io_data, int64_t in_offset,
                                 int64_t in_maxSize)
{
    if (nullptr == in_key || in_key->IsNull() || nullptr == io_data || in_offset < 0 || in_maxSize < -1)
    {
        TAVROTHROW_INVALID_ARG();
    }
    const Key key = ReadKey(*in_key);
    // From the end of the value on there is nothing more to read.
    int64_t count = std::max<int64_t>(0, key.m_length - in_offset);
    bool more = false;
    if (-1 != in_maxSize)
    {
        more = in_maxSize < count;
        count = std::min(count, in_maxSize);
    }
    // The holder's length has 32 bits; a larger count throws here instead of being cut short.
    const uint32_t length = Support::tavro_number_cast_throw<uint32_t>(count, __func__, __FILE__, __LINE__);
    io_data->SetNull(false);
    const int64_t position = key.m_position + in_offset;
    if (Support::TDW_BUFFER_ATTACHED == io_data->GetMetadata()->GetBufferOwnership())
    {
        // The scratch buffer only grows and is reused, so an attached holder's bytes last only
        // until the next such read.
        if (m_scratch.size() < length)
        {
            m_scratch.assign(length, 0);
        }
        Read(position, m_scratch.data(), length);
        io_data->AttachBuffer(0 < length ? m_scratch.data() : &g_emptyValue, length);
    }
    else
    {
        io_data->SetLength(length);
        Read(position, static_cast<unsigned char*>(io_data->GetBuffer()), length);
    }
    return more;
}

// Tells whether a byte position lies in a memory block, and may add the block that starts there.
// Use it for writing only, since asking about the end of memory allocates.
bool LongDataCache::IsInMemory(int64_t in_position)
{
    const int64_t memoryEnd = static_cast<int64_t>(m_blocks.size()) * BLOCK_SIZE;
    if (in_position < memoryEnd)
    {
        return true;
    }
    // Values are written one after the other, so the next block is the one
    // that starts here.
    if (m_isMemoryFull || (in_position != memoryEnd))
    {
        return false;
    }
    MemoryBlock block(MemoryManager::GetInstance()->AllocateMemoryFileBlock(static_cast<size_t>(BLOCK_SIZE)));
    if (!block)
    {
        // Stays set until Init. A block added after bytes went to the file would shift memoryEnd
        // and with it the file offset of every value stored there.
        m_isMemoryFull = true;
        return false;
    }
    m_blocks.push_back(std::move(block));
    return true;
}

// Splits the bytes at block borders. For 1000 bytes at position 65000, 536 fill block 0 and 464 go
// to the start of block 1 or, if that block is refused, to file offset 65536 - 65536 = 0.
void LongDataCache::Write(int64_t in_position, const unsigned char* in_bytes, int64_t in_length)
{
    while ((0 < in_length) && IsInMemory(in_position))
    {
        const int64_t offset = in_position % BLOCK_SIZE;
        const int64_t count = std::min(in_length, BLOCK_SIZE - offset);
        std::memcpy(m_blocks[static_cast<size_t>(in_position / BLOCK_SIZE)]->GetData() + offset, in_bytes,
                    static_cast<size_t>(count));
        in_position += count;
        in_bytes += count;
        in_length -= count;
    }
    if (0 < in_length)
    {
        const int64_t position = in_position - static_cast<int64_t>(m_blocks.size()) * BLOCK_SIZE;
        // Fetched before m_writtenUpTo is compared, because creating the file sets that to 0.
        Support::IFile& file = CacheFile();
        if (m_writtenUpTo != position)
        {
            file.Seek(position, Support::IFile::DIRECTION_FROM_START);
        }
        // Should the write fail, where the file stands is not known.
        m_writtenUpTo = -1;
        file.Write(in_bytes, in_length);
        m_writtenUpTo = position + in_length;
    }
}

void LongDataCache::Read(int64_t in_position, unsigned char* out_bytes, int64_t in_length)
{
    // Compared directly instead of through IsInMemory, since a read must not add blocks; the end
    // therefore stays fixed during the loop.
    const int64_t memoryEnd = static_cast<int64_t>(m_blocks.size()) * BLOCK_SIZE;
    while ((0 < in_length) && (in_position < memoryEnd))
    {
        const int64_t offset = in_position % BLOCK_SIZE;
        const int64_t count = std::min(in_length, BLOCK_SIZE - offset);
        std::memcpy(out_bytes, m_blocks[static_cast<size_t>(in_position / BLOCK_SIZE)]->GetData() + offset,
                    static_cast<size_t>(count));
        in_position += count;
        out_bytes += count;
        in_length -= count;
    }
    if (0 < in_length)
    {
        Support::IFile& file = CacheFile();
        // A read always seeks, and the next write again: a stream may not
        // turn from reading to writing without one.
        m_writtenUpTo = -1;
        file.Seek(in_position - memoryEnd, Support::IFile::DIRECTION_FROM_START);
        file.ReadFully(out_bytes, in_length);
    }
}

// Created on first need, so values that fit in memory cost no file. The member is set only after
// the error mode, so a failure leaves it null and the next call tries again.
Support::IFile& LongDataCache::CacheFile()
{
    if (m_cacheFile.IsNull())
    {
        Support::AutoPtr<Support::IFile> file = FileFactory::Create(nullptr);
        file->SetErrorMode(Support::IFile::ERRORMODE_EXCEPTIONS);
        m_cacheFile = std::move(file);
        m_writtenUpTo = 0;
    }
    return *m_cacheFile;
}

} // namespace DSI
} // namespace Tavro
