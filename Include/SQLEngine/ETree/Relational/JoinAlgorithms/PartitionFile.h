#pragma once

#include "Support/AutoPtr.h"
#include "Support/IFile.h"
#include "Support/SharedObject.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/MemBlock.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <vector>

namespace Tavro {
namespace SQLEngine {

// The one spill file of a hash join. Every spilled partition of both inputs
// is a chain of fixed-size pages in it, one page per memory block written:
// {L (4 bytes), the block's image (L bytes), offset of the next page (8
// bytes)}, host byte order. A block holding a value longer than a page (a
// STRING key is kept whole) takes as many pages in turn as its image needs:
// L's top bit says that the image goes on in the next page. The last page of
// a chain is allocated but not yet written, so writing a page always knows
// its successor. Pages of the
// partition being removed are freed as they are read and reused, in the order
// they were freed, before the file grows.
class PartitionFile : public Support::UnsafeSharedObject
{
public:
    static constexpr uint32_t DEFAULT_BLOCK_SIZE = 8192;
    static constexpr uint32_t LENGTH_SIZE = 4;
    static constexpr uint32_t POINTER_SIZE = 8;

    PartitionFile();
    ~PartitionFile() override;

    PartitionFile(const PartitionFile&) = delete;
    PartitionFile& operator=(const PartitionFile&) = delete;

    uint64_t GetNextPartitionSerialNum() { return m_nextSerialNum++; }

    // The page size when raw, else the bytes of block image a page holds.
    uint32_t GetBlockSize(bool in_raw) const
    {
        return in_raw ? m_blockSize : m_blockSize - LENGTH_SIZE - POINTER_SIZE;
    }

    // Only before the first page is written.
    void DoubleBlockSize();

    // Appends the block as the next page of the partition.
    void WriteBlock(uint64_t in_serialNum, MemBlock* in_block);

    // Reads the next page into the block; false when it was the last one,
    // the partition then being rewound (or gone, when it is the one being
    // removed). A missing partition, a null block or a partition without a
    // page left raises the invalid-argument error.
    bool LoadPartition(uint64_t in_serialNum, MemBlock* io_block);

    // Reads the whole partition from its first page into the blocks from
    // io_first on, advancing io_first; too few blocks raise the
    // invalid-argument error. The position read next is not changed.
    MemBlockIterator LoadPartition(uint64_t in_serialNum, MemBlockIterator::Position& io_first,
                                   MemBlockIterator::Position in_last);

    // The next read starts at the first page again.
    void Reset(uint64_t in_serialNum);

    // The partition's pages are freed as they are read.
    void SetPartitionToRemove(uint64_t in_serialNum);

    // Bytes of the file given to pages.
    uint64_t GetFileSize() const { return m_fileSize; }
    bool HasPartition(uint64_t in_serialNum) const
    {
        return m_partitionLookupMap.find(in_serialNum) != m_partitionLookupMap.end();
    }

private:
    struct PartitionIndicator
    {
        uint64_t start;
        // Allocated after the last written page, not written.
        uint64_t end;
        uint64_t current;
    };

    static constexpr uint64_t EXTEND_PAGES = 64;
    static constexpr uint32_t CONTINUED_FLAG = 0x80000000u;

    uint64_t AllocatePage();
    // Writes one page of the partition's chain: in_bytes of image, continued
    // in the next page when in_isContinued.
    void WritePage(uint64_t in_serialNum, const unsigned char* in_bytes, uint32_t in_length, bool in_isContinued);
    // Reads the page at in_offset into m_buffer: its image bytes, whether the
    // image goes on, and its successor.
    uint32_t ReadPage(uint64_t in_offset, bool& out_isContinued, uint64_t& out_next, bool in_free);
    void ReleaseImage();
    Support::IFile& File();
    // Reads the block's pages from in_offset into the block; the successor of
    // its last page goes to out_next.
    void DeserializeData(uint64_t in_offset, MemBlock* io_block, uint64_t& out_next, bool in_free);
    PartitionIndicator& Lookup(uint64_t in_serialNum);
    // The partition is read through: its last page goes and so does its
    // entry.
    void Remove(std::map<uint64_t, PartitionIndicator>::iterator in_entry);

    // Null until the first page is written.
    Support::AutoPtr<Support::IFile> m_file;
    std::map<uint64_t, PartitionIndicator> m_partitionLookupMap;
    uint64_t m_fileSize;
    // The file's size: pages are allocated inside it.
    uint64_t m_extendedSize;
    std::list<uint64_t> m_freePages;
    uint64_t m_nextSerialNum;
    uint32_t m_blockSize;
    int64_t m_partitionToRemove;
    uint32_t m_bufferSize;
    std::unique_ptr<unsigned char[]> m_buffer;
    // The image of a block of more than one page, written or read.
    std::vector<unsigned char> m_image;
};

} // namespace SQLEngine
} // namespace Tavro
