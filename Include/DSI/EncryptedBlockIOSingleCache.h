#pragma once

#include <cstdint>
#include <memory>

namespace Tavro {
namespace Support {

class IBlockEncryption;
class IFile;

// Block input and output of an encrypted file: whole plain-text blocks by
// zero-based index, stored encrypted in another file.
class IEncryptedBlockInputOutput
{
public:
    virtual ~IEncryptedBlockInputOutput() = default;

    virtual int64_t GetBlockSize() const = 0;

    // Writes a whole block; with in_cache set it may stay in memory until it
    // is written back.
    virtual void WriteBlock(int64_t in_blockIndex, const void* in_block, bool in_cache) = 0;

    // Read-modify-write of part of a block.
    virtual void UpdateBlock(int64_t in_blockIndex, const void* in_data, int64_t in_offset, int64_t in_size) = 0;

    virtual void ReadBlock(int64_t in_blockIndex, void* out_block) = 0;

    // Writes a modified block back and flushes the file beneath.
    virtual void Flush() = 0;

    // Forgets the cached block unwritten and empties the file beneath.
    virtual void Clear() = 0;
};

// Block I/O with one cached plain-text block: partial writes modify it in
// memory, and it is encrypted and written back when another block needs the
// buffer or the file is flushed. Block N is stored as one cipher-text block at
// byte N x 4096 of the file beneath, encrypted with its byte offset as block
// identifier; there is nothing else in that file. Failures raise
// "SwapFileEncryptErr" (function text, reason) whatever the error mode;
// failures of the file and the cipher pass through unchanged.
class EncryptedBlockIOSingleCache : public IEncryptedBlockInputOutput
{
public:
    static const int64_t BLOCK_SIZE = 4096;

    // Neither is owned. The cipher must map whole blocks to whole blocks.
    EncryptedBlockIOSingleCache(IFile& in_file, IBlockEncryption& in_encryption);
    ~EncryptedBlockIOSingleCache() override;

    EncryptedBlockIOSingleCache(const EncryptedBlockIOSingleCache&) = delete;
    EncryptedBlockIOSingleCache& operator=(const EncryptedBlockIOSingleCache&) = delete;

    int64_t GetBlockSize() const override { return BLOCK_SIZE; }
    void WriteBlock(int64_t in_blockIndex, const void* in_block, bool in_cache) override;
    void UpdateBlock(int64_t in_blockIndex, const void* in_data, int64_t in_offset, int64_t in_size) override;
    void ReadBlock(int64_t in_blockIndex, void* out_block) override;
    void Flush() override;
    void Clear() override;

    // The cached block: its index (-1 when none) and whether it is newer than
    // the file.
    int64_t GetCachedBlockIndex() const { return m_cache.GetBlockIndex(); }
    bool IsCachedBlockModified() const { return m_cache.IsModified(); }

    // The one cached plain-text block.
    class SingleBufferCache
    {
    public:
        SingleBufferCache();

        // Copies a whole block in and marks it modified.
        void Write(int64_t in_blockIndex, const void* in_block);

        // Copies the block out when it is the cached one.
        bool Read(int64_t in_blockIndex, void* out_block) const;

        // Makes the buffer hold block in_blockIndex, modified.
        void SetBlockIndex(int64_t in_blockIndex);

        void MarkClean() { m_isModified = false; }
        void Drop();

        int64_t GetBlockIndex() const { return m_blockIndex; }
        unsigned char* Get() { return m_buffer.get(); }
        bool IsModified() const { return m_isModified; }

    private:
        int64_t m_blockIndex;
        bool m_isModified;
        std::unique_ptr<unsigned char[]> m_buffer;
    };

private:
    void DoWriteBlock(int64_t in_blockIndex, const void* in_block);
    void DoReadBlock(int64_t in_blockIndex, void* out_block);
    void WriteBackCache();

    IFile& m_file;
    IBlockEncryption& m_encryption;
    SingleBufferCache m_cache;
    std::unique_ptr<unsigned char[]> m_cipherBuffer;
};

} // namespace Support
} // namespace Tavro
