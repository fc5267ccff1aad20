#pragma once

#include "Support/BinaryFile.h"

#include <cstdint>

namespace Tavro {
namespace Support {

class ILogger;

// The on-disk backing store of temporary storage: an anonymous scratch file,
// created owner-only under a unique name in the swap directory and removed
// from the directory at once, so nothing is left on disk however the process
// ends. Every byte a swap file holds counts against one process-wide disk
// quota; a write, read past the end or extension that would exceed it fails
// with "SwapLimitErr". A new file reports failures by return codes.
//
// One owner at a time; only the quota is shared between threads.
class SwapFile : public BinaryFile
{
public:
    // A swap file in the working directory.
    explicit SwapFile(ILogger* in_logger);

    // A swap file in in_directory, which is used as a plain prefix of the name
    // and so must end with a path separator.
    SwapFile(const tavro_wstring& in_directory, ILogger* in_logger);

    ~SwapFile() override;

    // The quota in bytes for every swap file of the process; 0 removes it. A
    // nonzero quota below what the files hold now is an invalid argument.
    static void SetSwapFileLimit(uint64_t in_limit);

    // The quota and the bytes all swap files hold now.
    static uint64_t GetSwapFileLimit();
    static uint64_t GetUsedSwapDiskSize();
    // The bytes every swap file of the process has written so far, rewrites
    // and files since gone included: what a piece of work cost the disk is
    // the difference across it.
    static uint64_t GetBytesWritten();

    // Moves bytes between this file's recorded size and the process-wide
    // usage. ReserveSpace raises "SwapLimitErr" when the quota has no room.
    void ReserveSpace(int64_t in_size);
    void FreeSpace(int64_t in_size);
    void FreeSpace();

    // The bytes this file holds against the quota.
    uint64_t GetRecordedSize() const { return m_fileSize; }

    int64_t GetPosition() override;
    int64_t Read(void* io_buffer, int64_t in_size) override;
    bool ReOpen(FileOpenMode in_mode) override;
    int64_t Seek(int64_t in_offset, SeekDirection in_direction) override;
    int64_t Write(const void* in_buffer, int64_t in_size) override;
    int64_t Extend(int64_t in_size) override;
    void Clear() override;
    void Close() override;
    void Delete() override;

private:
    bool ReserveOrReport(int64_t in_size, const char* in_function);

    uint64_t m_fileSize;
    int64_t m_currentPosition;
};

} // namespace Support
} // namespace Tavro
