#pragma once

#include "DSI/TemporaryTable/SwapDevice.h"
#include "Support/AutoPtr.h"
#include "Support/IFile.h"

#include <cstdint>
#include <set>
#include <vector>

namespace Tavro {
namespace DSI {

// A swap device over one backing file: block images are appended back to
// back from offset 0, with no header, and found again through markers kept in
// memory only. A plain block's image holds its rows packed, each cell only as
// long as its value (RowBlockProperties::PackRows); a compressed block's is
// its serialized bytes. An image is written once and never rewritten; space comes back
// only when the device is reset or destroyed. The file's failures raise.
class DiskSwapDevice : public SwapDevice
{
public:
    // The backing file comes from the file factory: a swap file (encrypted
    // when configured) or, under memory strategy 1, an in-memory file.
    explicit DiskSwapDevice(SwapManager& io_manager);

    // Over a given open file.
    DiskSwapDevice(SwapManager& io_manager, Support::AutoPtr<Support::IFile> in_file);

    ~DiskSwapDevice() override;

    DiskSwapDevice(const DiskSwapDevice&) = delete;
    DiskSwapDevice& operator=(const DiskSwapDevice&) = delete;

    // Nothing is written when an image with the block's first row is stored.
    void FlushBlock(RowBlock& in_block) override;

    // "SwapFileErr" when the image cannot be read back; an invalid-operation
    // error when no stored image holds the row.
    void ReadBlock(uint64_t in_rowNumber, RowBlock& io_block, uint64_t& out_startRow,
                   uint32_t& out_rowCount) override;

    // Empties the file and forgets every image.
    void Reset() override;

    // The length of every image written so far.
    int64_t GetNextWritePosition() const { return m_nextWritePos; }

    size_t GetStoredBlockCount() const { return m_markers.size(); }

protected:
    // Appends the block's image; "SwapFileErr" when it cannot be written,
    // with nothing recorded.
    void DoFlushBlock(RowBlock& in_block);

private:
    struct FileMarker
    {
        int64_t m_filePosition;
        int64_t m_length;
        uint64_t m_startRow;
        uint32_t m_rowCount;
    };

    struct FileMarkerLessThan
    {
        using is_transparent = void;

        bool operator()(const FileMarker& in_left, const FileMarker& in_right) const
        {
            return in_left.m_startRow < in_right.m_startRow;
        }
        bool operator()(const FileMarker& in_left, uint64_t in_row) const { return in_left.m_startRow < in_row; }
        bool operator()(uint64_t in_row, const FileMarker& in_right) const { return in_row < in_right.m_startRow; }
    };

    // The image whose rows include the row, or null.
    const FileMarker* FindMarker(uint64_t in_rowNumber) const;

    [[noreturn]] void ThrowSwapFileError(const char* in_function) const;

    SwapManager& m_swapManager;
    Support::AutoPtr<Support::IFile> m_swapFile;
    // The packed image of a plain block on its way to or from the file.
    std::vector<unsigned char> m_packedRows;
    int64_t m_nextWritePos;
    std::set<FileMarker, FileMarkerLessThan> m_markers;
};

} // namespace DSI
} // namespace Tavro
