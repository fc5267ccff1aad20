#pragma once

#include "Support/AutoPtr.h"
#include "Support/IFile.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Tavro {
namespace Support {
class SqlData;
class SqlTypeMetadata;
} // namespace Support

namespace DSI {

class IConnection;
class MemoryFileBlock;

// Copies long values, piece by piece, from a source into the cache and hands
// back a 16-byte key per value (its total length and its position in the
// cache, host byte order); any piece can then be read back by key. The cache
// keeps its first bytes in memory blocks booked with the memory manager, as
// many as the memory limit grants, and the rest in a swap file made when the
// first byte goes beyond them: sorts and joins break ties by whole values
// over and over, which a file would answer with a seek and a read each.
// Values are never rewritten; the cache grows for its life. Used by one
// thread at a time.
class LongDataCache
{
public:
    // The bytes of a key.
    static constexpr uint32_t KEY_SIZE = 16;

    LongDataCache();
    virtual ~LongDataCache();

    LongDataCache(const LongDataCache&) = delete;
    LongDataCache& operator=(const LongDataCache&) = delete;

    // An empty cache and a fresh key holder, with the factories of the
    // connection when given (the process's otherwise).
    void Init(IConnection* in_connection);

    // The piece size of copying from the source: the driver's long-data
    // retrieve size, 1 MiB when that is below 1.
    int32_t GetRetrieveSize() const { return m_retrieveSize; }

    // Copies the whole current value of the column from the source (through
    // io_data) and returns the key holder, filled with the value's key until
    // the next WriteData.
    Support::SqlData* WriteData(uint16_t in_column, Support::SqlData* io_data);

    // A piece of a cached value; true when the value continues beyond it. From
    // the end of the value on it delivers no bytes. A holder on an attached
    // buffer gets one that stays valid until the next read.
    bool RetrieveData(Support::SqlData* in_key, Support::SqlData* io_data, int64_t in_offset, int64_t in_maxSize);

    // The source: at most in_maxSize bytes of the column's current value from
    // in_offset into io_data; true when the value continues beyond them.
    virtual bool RetrieveSourceDataToCache(uint16_t in_column, Support::SqlData* io_data, int64_t in_offset,
                                           int64_t in_maxSize) = 0;

protected:
    Support::SqlData* GetKeyHolder() const { return m_key.Get(); }

private:
    // Gives its block back to the memory manager.
    struct BlockRelease
    {
        void operator()(MemoryFileBlock* in_block) const;
    };
    using MemoryBlock = std::unique_ptr<MemoryFileBlock, BlockRelease>;

    // Whether the bytes at in_position are in memory, taking one more block
    // for them where the limit grants it.
    bool IsInMemory(int64_t in_position);
    void Write(int64_t in_position, const unsigned char* in_bytes, int64_t in_length);
    void Read(int64_t in_position, unsigned char* out_bytes, int64_t in_length);
    // The swap file for the bytes beyond the memory blocks, made on first use.
    Support::IFile& CacheFile();

    Support::AutoPtr<Support::SqlTypeMetadata> m_keyMetadata;
    Support::AutoPtr<Support::SqlData> m_key;
    int32_t m_retrieveSize;
    std::vector<MemoryBlock> m_blocks;
    // Once a block is refused, the blocks' bytes end here for good: a
    // position beyond is that much further into the file.
    bool m_isMemoryFull;
    Support::AutoPtr<Support::IFile> m_cacheFile;
    // The file's position after the last write, so that values written one
    // after the other do not seek; -1 when anything else came between.
    int64_t m_writtenUpTo;
    std::vector<unsigned char> m_scratch;
    int64_t m_writePosition;
};

} // namespace DSI
} // namespace Tavro
