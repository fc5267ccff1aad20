// The swap-device base with its access to the manager's callbacks, and the
// factory that decides whether a manager may swap at all.
#include "DSI/TemporaryTable/SwapDevice.h"

#include "DSI/MemoryManager.h"
#include "DSI/TemporaryTable/DiskSwapDevice.h"
#include "DSI/TemporaryTable/SwapManager.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"

namespace Tavro {
namespace DSI {

namespace {

const uint16_t STRATEGY_MEMORY_ONLY = 1;

} // namespace

SwapDevice::~SwapDevice() = default;

void SwapDevice::SerializeRowBlock(SwapManager& in_manager, RowBlock& in_block, void*& out_buffer,
                                   int64_t& out_length)
{
    in_manager.SerializeRowBlock(in_block, out_buffer, out_length);
}

// Passes the length on and returns the manager's buffer unchanged.
void* SwapDevice::GetRowBlockBuffer(SwapManager& in_manager, RowBlock& in_block, int64_t in_length)
{
    return in_manager.GetRowBlockBuffer(in_block, in_length);
}

// An empty result is a normal answer and means that there is no device to swap to, so callers must
// test the pointer before using it. The manager is checked first, so a null one throws under the
// memory-only strategy as well.
Support::AutoPtr<SwapDevice> SwapDeviceFactory::CreateSwapDevice(SwapManager* in_manager)
{
    if (nullptr == in_manager)
    {
        TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, Support::SUPPORT_ERROR,
                                           Support::tavro_wstring(L"InvalidNullParam")));
    }
    if (STRATEGY_MEMORY_ONLY == MemoryManager::GetInstance()->GetMemoryStrategy())
    {
        return Support::AutoPtr<SwapDevice>();
    }
    // The device takes the manager by reference, which is why null has to be ruled out before this
    // line. The caller owns the new device.
    return Support::AutoPtr<SwapDevice>(new DiskSwapDevice(*in_manager));
}

} // namespace DSI
} // namespace Tavro
