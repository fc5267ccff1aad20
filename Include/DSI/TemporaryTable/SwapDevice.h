#pragma once

#include "Support/AutoPtr.h"

#include <cstdint>

namespace Tavro {
namespace DSI {

class RowBlock;
class SwapManager;

// Keeps the images of the row blocks a swap manager pushed out of memory and
// reads them back by row number. A device serves one manager, and reaches the
// manager's serialization callbacks through the helpers below.
class SwapDevice
{
public:
    virtual ~SwapDevice();

    // Makes the block's rows available for reading back.
    virtual void FlushBlock(RowBlock& in_block) = 0;

    // Fills the block with the stored image that holds the row and gives that
    // image's first row and row count.
    virtual void ReadBlock(uint64_t in_rowNumber, RowBlock& io_block, uint64_t& out_startRow,
                           uint32_t& out_rowCount) = 0;

    // Forgets every stored block.
    virtual void Reset() = 0;

protected:
    // The block's serialized image (owned by the block).
    static void SerializeRowBlock(SwapManager& in_manager, RowBlock& in_block, void*& out_buffer,
                                  int64_t& out_length);

    // A buffer of exactly in_length bytes inside the block to read an image into.
    static void* GetRowBlockBuffer(SwapManager& in_manager, RowBlock& in_block, int64_t in_length);
};

// Decides whether a swap manager gets a device at all.
class SwapDeviceFactory
{
public:
    // No device under memory strategy 1 (nothing may leave memory); a disk
    // device serving the manager otherwise. A null manager raises
    // "InvalidNullParam".
    static Support::AutoPtr<SwapDevice> CreateSwapDevice(SwapManager* in_manager);
};

} // namespace DSI
} // namespace Tavro
