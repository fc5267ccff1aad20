#include "DSI/EncryptedBlockIOSingleCache.h"

#include "EncryptionError.h"
#include "Support/IBlockEncryption.h"
#include "Support/IFile.h"
#include "Support/Tavro.h"

#include <cstring>

namespace Tavro {
namespace Support {

namespace {

const uint64_t BLOCK_BYTES = static_cast<uint64_t>(EncryptedBlockIOSingleCache::BLOCK_SIZE);

void CheckIndex(int64_t in_blockIndex, const char* in_function)
{
    if (in_blockIndex < 0)
    {
        DSI::RaiseSwapEncryptError(in_function, "Invalid negative block index");
    }
}

} // namespace

// The cache -----------------------------------------------------------------------------------------

EncryptedBlockIOSingleCache::SingleBufferCache::SingleBufferCache()
    : m_blockIndex(-1), m_isModified(false), m_buffer(new unsigned char[BLOCK_BYTES]())
{
}

void EncryptedBlockIOSingleCache::SingleBufferCache::Write(int64_t in_blockIndex, const void* in_block)
{
    std::memcpy(m_buffer.get(), in_block, BLOCK_BYTES);
    SetBlockIndex(in_blockIndex);
}

bool EncryptedBlockIOSingleCache::SingleBufferCache::Read(int64_t in_blockIndex, void* out_block) const
{
    if (in_blockIndex != m_blockIndex)
    {
        return false;
    }
    std::memcpy(out_block, m_buffer.get(), BLOCK_BYTES);
    return true;
}

void EncryptedBlockIOSingleCache::SingleBufferCache::SetBlockIndex(int64_t in_blockIndex)
{
    TAVRO_ASSERT(0 <= in_blockIndex);
    m_blockIndex = in_blockIndex;
    m_isModified = true;
}

void EncryptedBlockIOSingleCache::SingleBufferCache::Drop()
{
    m_blockIndex = -1;
    m_isModified = false;
}

// The block I/O -------------------------------------------------------------------------------------

EncryptedBlockIOSingleCache::EncryptedBlockIOSingleCache(IFile& in_file, IBlockEncryption& in_encryption)
    : m_file(in_file), m_encryption(in_encryption), m_cipherBuffer(new unsigned char[BLOCK_BYTES]())
{
    TAVRO_ASSERT(0 == (BLOCK_SIZE % static_cast<int64_t>(m_encryption.ComputeEncryptedSize(1))));
}

EncryptedBlockIOSingleCache::~EncryptedBlockIOSingleCache() = default;

void EncryptedBlockIOSingleCache::DoWriteBlock(int64_t in_blockIndex, const void* in_block)
{
    const int64_t offset = in_blockIndex * BLOCK_SIZE;
    if (BLOCK_BYTES != m_encryption.EncryptBlock(offset, in_block, BLOCK_BYTES, m_cipherBuffer.get(), BLOCK_BYTES))
    {
        DSI::RaiseSwapEncryptError("EncryptedBlockIOSingleCache::DoWriteBlock", "Unexpected encrypted size");
    }
    if (offset != m_file.Seek(offset, IFile::DIRECTION_FROM_START))
    {
        DSI::RaiseSwapEncryptError("EncryptedBlockIOSingleCache::DoWriteBlock", "Disk seek error");
    }
    if (BLOCK_SIZE != m_file.Write(m_cipherBuffer.get(), BLOCK_SIZE))
    {
        DSI::RaiseSwapEncryptError("EncryptedBlockIOSingleCache::DoWriteBlock", "Disk write error");
    }
}

void EncryptedBlockIOSingleCache::DoReadBlock(int64_t in_blockIndex, void* out_block)
{
    const int64_t offset = in_blockIndex * BLOCK_SIZE;
    if (offset != m_file.Seek(offset, IFile::DIRECTION_FROM_START))
    {
        DSI::RaiseSwapEncryptError("EncryptedBlockIOSingleCache::DoReadBlock", "Disk seek error");
    }
    if (BLOCK_SIZE != m_file.Read(m_cipherBuffer.get(), BLOCK_SIZE))
    {
        DSI::RaiseSwapEncryptError("EncryptedBlockIOSingleCache::DoReadBlock", "Disk read error");
    }
    if (BLOCK_BYTES != m_encryption.DecryptBlock(offset, m_cipherBuffer.get(), BLOCK_BYTES, out_block, BLOCK_BYTES))
    {
        DSI::RaiseSwapEncryptError("EncryptedBlockIOSingleCache::DoReadBlock", "Unexpected decrypted size");
    }
}

void EncryptedBlockIOSingleCache::WriteBackCache()
{
    if (m_cache.IsModified())
    {
        TAVRO_ASSERT(0 <= m_cache.GetBlockIndex() && (nullptr != m_cache.Get()));
        // A failed write-back leaves the block cached and modified.
        DoWriteBlock(m_cache.GetBlockIndex(), m_cache.Get());
        m_cache.MarkClean();
    }
}

void EncryptedBlockIOSingleCache::WriteBlock(int64_t in_blockIndex, const void* in_block, bool in_cache)
{
    CheckIndex(in_blockIndex, "EncryptedBlockIOSingleCache::WriteBlock");
    if (in_blockIndex == m_cache.GetBlockIndex())
    {
        m_cache.Write(in_blockIndex, in_block);
        return;
    }
    if (!in_cache)
    {
        DoWriteBlock(in_blockIndex, in_block);
        return;
    }
    WriteBackCache();
    m_cache.Write(in_blockIndex, in_block);
}

void EncryptedBlockIOSingleCache::ReadBlock(int64_t in_blockIndex, void* out_block)
{
    CheckIndex(in_blockIndex, "EncryptedBlockIOSingleCache::ReadBlock");
    if (!m_cache.Read(in_blockIndex, out_block))
    {
        DoReadBlock(in_blockIndex, out_block);
    }
}

void EncryptedBlockIOSingleCache::UpdateBlock(int64_t in_blockIndex, const void* in_data, int64_t in_offset,
                                              int64_t in_size)
{
    CheckIndex(in_blockIndex, "EncryptedBlockIOSingleCache::UpdateBlock");
    if (in_offset < 0 || in_size < 0 || in_offset > BLOCK_SIZE - in_size)
    {
        DSI::RaiseSwapEncryptError("EncryptedBlockIOSingleCache::UpdateBlock",
                                   "Invalid offset or size or trying to update past a block boundaries");
    }
    if (in_blockIndex != m_cache.GetBlockIndex())
    {
        WriteBackCache();
        // Until the block is read the buffer holds no block at all.
        m_cache.Drop();
        DoReadBlock(in_blockIndex, m_cache.Get());
        m_cache.SetBlockIndex(in_blockIndex);
    }
    std::memcpy(m_cache.Get() + in_offset, in_data, static_cast<size_t>(in_size));
    m_cache.SetBlockIndex(in_blockIndex);
}

void EncryptedBlockIOSingleCache::Flush()
{
    WriteBackCache();
    m_file.Flush();
}

void EncryptedBlockIOSingleCache::Clear()
{
    TAVRO_ASSERT(m_cache.GetBlockIndex() >= 0 || !m_cache.IsModified());
    m_cache.Drop();
    m_file.Clear();
}

} // namespace Support
} // namespace Tavro
