/*
 * Keeps the spilled blocks of many partitions in one temporary file, as a chain of fixed-size
 * pages for each partition. A page holds a length, the block's bytes and, straight after them, the
 * offset of the next page. WriteBlock adds to a chain and the two LoadPartition methods read it
 * back. SetPartitionToRemove makes the next reading give its pages back for reuse. Reading and
 * writing share m_buffer, so a page's content has to be used before the next page operation.
 */
#include "SQLEngine/ETree/Relational/JoinAlgorithms/PartitionFile.h"

#include "DSI/FileFactory.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/FileOpenMode.h"
#include "Support/NumberCast.h"
#include "Support/Tavro.h"

#include <algorithm>
#include <cstring>

namespace Tavro {
namespace SQLEngine {

namespace {
const char* const SOURCE = "ETree/Relational/JoinAlgorithms/PartitionFile.cpp";
} // namespace

PartitionFile::PartitionFile()
    : m_fileSize(0),
      m_extendedSize(0),
      m_nextSerialNum(0),
      m_blockSize(DEFAULT_BLOCK_SIZE),
      m_partitionToRemove(-1),
      m_bufferSize(DEFAULT_BLOCK_SIZE),
      m_buffer(new unsigned char[DEFAULT_BLOCK_SIZE]())
{
}

// The file is made when the first page is written: a join whose partitions
// all stay in memory never makes one.
Support::IFile& PartitionFile::File()
{
    if (m_file.IsNull())
    {
        m_file = DSI::FileFactory::Create(Support::tavro_wstring(), Support::OPENMODE_READWRITE_NEW, nullptr);
        m_file->SetErrorMode(Support::IFile::ERRORMODE_EXCEPTIONS);
    }
    return *m_file;
}

PartitionFile::~PartitionFile() = default;

// Belongs before the first page is allotted: offsets advance by the current block size, and reads
// and writes assume that size for the pages already in the file.
void PartitionFile::DoubleBlockSize()
{
    m_blockSize *= 2;
    if (m_blockSize != m_bufferSize)
    {
        m_buffer.reset(new unsigned char[m_blockSize]());
        m_bufferSize = m_blockSize;
    }
}

// Gives out freed pages first, oldest first, and otherwise the next offset at the end. m_fileSize
// counts the pages handed out, while m_extendedSize is how far the file has really been grown.
uint64_t PartitionFile::AllocatePage()
{
    if (!m_freePages.empty())
    {
        const uint64_t page = m_freePages.front();
        m_freePages.pop_front();
        return page;
    }
    const uint64_t page = m_fileSize;
    m_fileSize += m_blockSize;
    if (m_fileSize > m_extendedSize)
    {
        // The file grows by many pages at a time: extending writes, and a
        // page at a time would write every page twice.
        m_extendedSize = std::max(m_fileSize, m_extendedSize + EXTEND_PAGES * m_blockSize);
        File().Extend(Support::tavro_number_cast_throw<int64_t>(m_extendedSize, __func__, __FILE__, __LINE__));
    }
    return page;
}

// The end of a chain is a page already reserved but not yet written. Each write fills that page
// and reserves another, because the page must carry its successor's offset. With pages of size B
// in a new file, the first write goes to 0 and reserves B, and the second goes to B and reserves
// 2B.
void PartitionFile::WritePage(uint64_t in_serialNum, const unsigned char* in_bytes, uint32_t in_length,
                              bool in_isContinued)
{
    TAVRO_ASSERT(in_length <= GetBlockSize(false));
    uint64_t page = 0;
    uint64_t next = 0;
    const auto entry = m_partitionLookupMap.find(in_serialNum);
    if (entry == m_partitionLookupMap.end())
    {
        page = AllocatePage();
        next = AllocatePage();
        m_partitionLookupMap.emplace(in_serialNum, PartitionIndicator{page, next, page});
    }
    else
    {
        page = entry->second.end;
        next = AllocatePage();
        entry->second.end = next;
    }

    File().Seek(static_cast<int64_t>(page), Support::IFile::DIRECTION_FROM_START);
    // WriteBlock may have saved the bytes in place already, and memcpy must not be given
    // overlapping ranges.
    if (in_bytes != m_buffer.get() + LENGTH_SIZE)
    {
        std::memcpy(m_buffer.get() + LENGTH_SIZE, in_bytes, in_length);
    }
    // The flag shares the length's 32 bits, so a reader has to mask it off to get the length.
    const uint32_t lengthIndicator = in_isContinued ? (in_length | CONTINUED_FLAG) : in_length;
    std::memcpy(m_buffer.get(), &lengthIndicator, LENGTH_SIZE);
    std::memcpy(m_buffer.get() + LENGTH_SIZE + in_length, &next, POINTER_SIZE);
    File().Write(m_buffer.get(), m_bufferSize);
}

void PartitionFile::WriteBlock(uint64_t in_serialNum, MemBlock* in_block)
{
    TAVRO_ASSERT(in_block);
    const uint32_t size = in_block->GetSize();
    const uint32_t pageBytes = GetBlockSize(false);
    if (size <= pageBytes)
    {
        in_block->Save(m_buffer.get() + LENGTH_SIZE);
        WritePage(in_serialNum, m_buffer.get() + LENGTH_SIZE, size, false);
        return;
    }
    // A row longer than a page: the image goes on over the pages after.
    m_image.resize(size);
    in_block->Save(m_image.data());
    // Each piece but the last is marked as continued. With room for 100 bytes in a page, an image
    // of 250 goes out as 100, 100 and 50, flagged true, true and false.
    for (uint32_t written = 0; written < size;)
    {
        const uint32_t piece = std::min(pageBytes, size - written);
        WritePage(in_serialNum, m_image.data() + written, piece, written + piece < size);
        written += piece;
    }
    ReleaseImage();
}

void PartitionFile::ReleaseImage()
{
    // Only a block of more than one page needs it: its room is not kept.
    std::vector<unsigned char>().swap(m_image);
}

uint32_t PartitionFile::ReadPage(uint64_t in_offset, bool& out_isContinued, uint64_t& out_next, bool in_free)
{
    File().Seek(static_cast<int64_t>(in_offset), Support::IFile::DIRECTION_FROM_START);
    File().ReadFully(m_buffer.get(), m_blockSize);
    uint32_t lengthIndicator = 0;
    std::memcpy(&lengthIndicator, m_buffer.get(), LENGTH_SIZE);
    out_isContinued = 0 != (lengthIndicator & CONTINUED_FLAG);
    const uint32_t length = lengthIndicator & ~CONTINUED_FLAG;
    // Only a damaged spill file breaks this.
    TAVRO_ASSERT(length <= GetBlockSize(false));
    std::memcpy(&out_next, m_buffer.get() + LENGTH_SIZE + length, POINTER_SIZE);
    // The page can be handed out again at once, as its content is now in the buffer. This lets a
    // partition being split make room for the ones written from it.
    if (in_free)
    {
        m_freePages.push_back(in_offset);
    }
    return length;
}

// Rebuilds one block from the page at the offset and, while the flag is set, from the pages after
// it. At the end out_next is the offset after the last page used, so the caller steps by whole
// blocks.
void PartitionFile::DeserializeData(uint64_t in_offset, MemBlock* io_block, uint64_t& out_next, bool in_free)
{
    bool isContinued = false;
    uint32_t length = ReadPage(in_offset, isContinued, out_next, in_free);
    const unsigned char* piece = m_buffer.get() + LENGTH_SIZE;
    if (!isContinued)
    {
        const uint32_t bytesLoaded = io_block->Load(piece, length);
        TAVRO_ASSERT(bytesLoaded == length);
        return;
    }
    m_image.assign(piece, piece + length);
    while (isContinued)
    {
        length = ReadPage(out_next, isContinued, out_next, in_free);
        m_image.insert(m_image.end(), piece, piece + length);
    }
    const uint32_t imageSize = Support::tavro_number_cast_throw<uint32_t>(m_image.size(), __func__, __FILE__, __LINE__);
    const uint32_t bytesLoaded = io_block->Load(m_image.data(), imageSize);
    TAVRO_ASSERT(bytesLoaded == imageSize);
    ReleaseImage();
}

PartitionFile::PartitionIndicator& PartitionFile::Lookup(uint64_t in_serialNum)
{
    const auto entry = m_partitionLookupMap.find(in_serialNum);
    if (entry == m_partitionLookupMap.end())
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    return entry->second;
}

void PartitionFile::Remove(std::map<uint64_t, PartitionIndicator>::iterator in_entry)
{
    // The reserved end page was never read and so not freed with the others; it is given back
    // here. The erased entry must not be used afterwards.
    m_freePages.push_back(in_entry->second.end);
    m_partitionLookupMap.erase(in_entry);
    m_partitionToRemove = -1;
}

// Loads the next block of the partition and returns whether more follow. After the last one a kept
// partition is rewound, while one marked for removal is gone, and asking for it again throws.
bool PartitionFile::LoadPartition(uint64_t in_serialNum, MemBlock* io_block)
{
    const auto entry = m_partitionLookupMap.find(in_serialNum);
    if ((entry == m_partitionLookupMap.end()) || !io_block || (entry->second.current == entry->second.end))
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    PartitionIndicator& partition = entry->second;
    const bool free = (m_partitionToRemove >= 0) && (in_serialNum == static_cast<uint64_t>(m_partitionToRemove));
    uint64_t next = 0;
    DeserializeData(partition.current, io_block, next, free);
    partition.current = next;
    if (next != partition.end)
    {
        return true;
    }
    if (free)
    {
        Remove(entry);
    }
    else
    {
        // Read again from the start, as a slave run again needs.
        partition.current = partition.start;
    }
    return false;
}

// Loads the whole partition from its start, one block into each position, and leaves the position
// used by the other overload as it was. The range must offer a position for each block, or it
// throws. On return io_first stands after the last block filled, and the iterator covers the
// filled ones.
MemBlockIterator PartitionFile::LoadPartition(uint64_t in_serialNum, MemBlockIterator::Position& io_first,
                                              MemBlockIterator::Position in_last)
{
    const auto entry = m_partitionLookupMap.find(in_serialNum);
    if (entry == m_partitionLookupMap.end())
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    const bool free = (m_partitionToRemove >= 0) && (in_serialNum == static_cast<uint64_t>(m_partitionToRemove));
    const MemBlockIterator::Position first = io_first;
    uint64_t page = entry->second.start;
    while (page != entry->second.end)
    {
        if (io_first == in_last)
        {
            SETHROW_INVALID_ARG_IN(SOURCE);
        }
        uint64_t next = 0;
        DeserializeData(page, *io_first, next, free);
        ++io_first;
        page = next;
    }
    if (free)
    {
        Remove(entry);
    }
    return MemBlockIterator(first, io_first);
}

void PartitionFile::Reset(uint64_t in_serialNum)
{
    PartitionIndicator& partition = Lookup(in_serialNum);
    partition.current = partition.start;
}

// One partition can be marked at a time: a second call replaces the first, and -1 stands for none.
void PartitionFile::SetPartitionToRemove(uint64_t in_serialNum)
{
    TAVRO_ASSERT(m_partitionLookupMap.find(in_serialNum) != m_partitionLookupMap.end());
    m_partitionToRemove = Support::tavro_number_cast_throw<int64_t>(in_serialNum, __func__, __FILE__, __LINE__);
}

} // namespace SQLEngine
} // namespace Tavro
