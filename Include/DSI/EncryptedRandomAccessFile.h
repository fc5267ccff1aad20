#pragma once

#include "Support/AutoPtr.h"
#include "Support/IBlockEncryption.h"
#include "Support/IFile.h"

#include <cstdint>
#include <memory>

namespace Tavro {
namespace Support {

class IEncryptedBlockInputOutput;
class ILogger;

// A file whose content never reaches the disk in plain text: the logical file
// is cut into 4096-byte blocks, each kept encrypted in another file (normally
// an anonymous swap file) with a cipher of its own whose key lives only in
// this object. One plain-text block is cached, so appends without a seek in
// between encrypt and write each block once. The logical length is kept only
// in memory.
//
// It has no error mode of its own: it follows the file beneath. Read, Write,
// Seek and ReOpen report block failures by -1 (false) in ERRORMODE_RETURN_CODES
// and raise them otherwise; Flush, Close and Clear always raise. One owner at
// a time.
class EncryptedRandomAccessFile : public IFile
{
public:
    // Takes over the file (a new swap file in the working directory when it is
    // empty) and makes the default block cipher for it.
    EncryptedRandomAccessFile(AutoPtr<IFile> in_file, ILogger* in_logger);

    // Drops the cached block without writing it back.
    ~EncryptedRandomAccessFile() override;

    EncryptedRandomAccessFile(const EncryptedRandomAccessFile&) = delete;
    EncryptedRandomAccessFile& operator=(const EncryptedRandomAccessFile&) = delete;

    bool IsOpen() override;
    void Flush() override;
    ErrorMode GetErrorMode() const override;
    const tavro_wstring& GetName() const override;
    int64_t GetPosition() override { return m_logicalPosition; }
    int64_t Read(void* io_buffer, int64_t in_size) override;
    // Empties the file, then reopens the file beneath (a swap file refuses).
    bool ReOpen(FileOpenMode in_mode) override;
    int64_t Seek(int64_t in_offset, SeekDirection in_direction) override;
    void SetErrorMode(ErrorMode in_errorMode) override;
    int64_t Write(const void* in_buffer, int64_t in_size) override;
    // Writes only the final byte: the bytes before it are undefined until written.
    int64_t Extend(int64_t in_size) override;
    void Clear() override;
    void Close() override;

    // The logical length.
    int64_t GetLogicalSize() const { return m_logicalFileSize; }

private:
    bool IsRaising() const;
    void CheckInvariants() const;
    int64_t DoWrite(const unsigned char* in_data, int64_t in_size);
    int64_t DoRead(unsigned char* out_data, int64_t in_size);
    int64_t DoSeek(int64_t in_offset, SeekDirection in_direction);
    void DoExtend(int64_t in_size, int64_t& out_result);

    // Destroyed in reverse order: scratch block, block I/O, cipher, file.
    AutoPtr<IFile> m_file;
    AutoPtr<IBlockEncryption> m_encryption;
    std::unique_ptr<IEncryptedBlockInputOutput> m_blockIO;
    int64_t m_logicalFileSize;
    int64_t m_logicalPosition;
    int64_t m_blockSize;
    std::unique_ptr<unsigned char[]> m_scratchBlock;
    ILogger* m_logger;
};

} // namespace Support
} // namespace Tavro
