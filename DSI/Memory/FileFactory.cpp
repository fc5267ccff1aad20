/*
 * Chooses the kind of temporary file that holds spilled data, by the memory manager's strategy.
 * Strategy 1 gives a file kept in memory; 2 and 3 give a swap file on disk, wrapped in an
 * encrypting file when the driver property asks for it. The caller owns the returned file.
 */
#include "DSI/FileFactory.h"

#include "DSI/DSIDriverSingleton.h"
#include "DSI/EncryptedRandomAccessFile.h"
#include "DSI/IDriver.h"
#include "DSI/MemoryFile.h"
#include "DSI/MemoryManager.h"
#include "DSI/SwapFile.h"
#include "Support/AttributeData.h"
#include "Support/Tavro.h"
#include "Support/TavroSettingReader.h"

#include <string>

namespace Tavro {
namespace DSI {

namespace {

// A missing property counts as off, and so does any value other than 1. The driver must already
// exist.
bool IsSwapEncryptionOn()
{
    IDriver* driver = DSIDriverSingleton::GetDSIDriver();
    TAVRO_ASSERT(nullptr != driver);
    const Support::AttributeData* flag = driver->GetProperty(DSI_DRIVER_ENCRYPT_SWAP_FILE);
    return nullptr != flag && 1 == flag->GetUInt32Value();
}

Support::AutoPtr<Support::IFile> CreateSwapFile(Support::ILogger* in_logger)
{
    const std::string directory = Support::TavroSettingReader::GetSwapFilePath();
    const Support::tavro_wstring directoryText(directory.c_str(), static_cast<int32_t>(directory.size()),
                                               Support::ENC_UTF_8);
    Support::AutoPtr<Support::IFile> swapFile(new Support::SwapFile(directoryText, in_logger));
    if (!IsSwapEncryptionOn())
    {
        return swapFile;
    }
    // The wrapper takes over the swap file, so the caller has just one object to own.
    return Support::AutoPtr<Support::IFile>(new Support::EncryptedRandomAccessFile(std::move(swapFile), in_logger));
}

} // namespace

Support::AutoPtr<Support::IFile> FileFactory::Create(Support::ILogger* in_logger)
{
    switch (MemoryManager::GetInstance()->GetMemoryStrategy())
    {
    case 1:
        return Support::AutoPtr<Support::IFile>(new MemoryFile(MemoryFile::DEFAULT_BLOCK_SIZE));
    case 2:
    case 3:
        return CreateSwapFile(in_logger);
    default:
        Support::tavro_abort(__func__, __FILE__, __LINE__, "Invalid memory strategy.");
    }
}

// Name and open mode are ignored; the result is the same as from the overload above.
Support::AutoPtr<Support::IFile> FileFactory::Create(const Support::tavro_wstring&, Support::FileOpenMode,
                                                     Support::ILogger* in_logger)
{
    return Create(in_logger);
}

} // namespace DSI
} // namespace Tavro
