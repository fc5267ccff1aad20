#pragma once

#include "Support/IFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tavro {
namespace DSI {

class MemoryFileBlock;

// The random-access file of temporary storage when everything stays in memory
// (memory strategy 1). Its contents live in fixed-size blocks taken from the
// memory manager's budget when a write first touches them, so the file may be
// sparse, and given back when it is cleared or destroyed. Reports failures by
// return codes (-1) or, in ERRORMODE_EXCEPTIONS, by raising.
//
// One thread at a time.
class MemoryFile : public Support::IFile
{
public:
    // The block size the file factory uses.
    static const size_t DEFAULT_BLOCK_SIZE = 16384;

    explicit MemoryFile(size_t in_blockSize);
    ~MemoryFile() override;

    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    bool IsOpen() override { return true; }
    void Flush() override {}
    ErrorMode GetErrorMode() const override { return m_errorMode; }
    // Always "MemoryFile".
    const Support::tavro_wstring& GetName() const override;
    int64_t GetPosition() override { return m_filePosition; }
    int64_t Read(void* io_buffer, int64_t in_size) override;
    // Empties the file for the truncating modes ("wb", "w+b"); always true.
    bool ReOpen(Support::FileOpenMode in_mode) override;
    // Seeking past the end lengthens the file without giving it blocks.
    int64_t Seek(int64_t in_offset, SeekDirection in_direction) override;
    void SetErrorMode(ErrorMode in_errorMode) override;
    // A write of 0 bytes writes nothing and returns 0.
    int64_t Write(const void* in_buffer, int64_t in_size) override;
    int64_t Extend(int64_t in_size) override;
    void Clear() override;
    void Close() override {}

    // Entries of the block table (null where nothing was written), for tests.
    size_t GetBlockEntryCount() const { return m_blocks.size(); }
    bool HasBlock(size_t in_index) const { return in_index < m_blocks.size() && nullptr != m_blocks[in_index]; }

private:
    bool IsRaising() const { return ERRORMODE_EXCEPTIONS == m_errorMode; }
    int64_t InvalidArgument(int in_line);
    MemoryFileBlock* BlockForWrite(size_t in_index);
    int64_t CopyIn(const unsigned char* in_data, int64_t in_size);
    int64_t RefuseSeek(int64_t in_offset, SeekDirection in_direction);

    std::vector<MemoryFileBlock*> m_blocks;
    int64_t m_filePosition;
    int64_t m_fileLength;
    const size_t m_blockSize;
    ErrorMode m_errorMode;
};

} // namespace DSI
} // namespace Tavro
