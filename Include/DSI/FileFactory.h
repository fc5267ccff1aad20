#pragma once

#include "Support/AutoPtr.h"
#include "Support/FileOpenMode.h"
#include "Support/IFile.h"
#include "Support/tavro_wstring.h"

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support

namespace DSI {

// The one place where temporary storage gets its backing file: an in-memory
// file under memory strategy 1, otherwise an anonymous swap file in the swap
// directory ("SWAPFILEPATH", else "/tmp/"), wrapped in an encrypting file
// when driver property DSI_DRIVER_ENCRYPT_SWAP_FILE is 1. Failures to make the
// file pass through unchanged. The caller owns the file.
class FileFactory
{
public:
    // The logger goes to the swap file and the encrypting file; may be null.
    static Support::AutoPtr<Support::IFile> Create(Support::ILogger* in_logger);

    // The same file as Create(in_logger): the name and mode are not used, and
    // no file of that name is made.
    static Support::AutoPtr<Support::IFile> Create(const Support::tavro_wstring& in_name, Support::FileOpenMode in_mode,
                                                   Support::ILogger* in_logger);
};

} // namespace DSI
} // namespace Tavro
