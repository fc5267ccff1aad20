#include "Support/FileUtils.h"

#include "Support/Exceptions/ProductException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/Tavro.h"

#include <cstring>

namespace Tavro {
namespace Support {

namespace {

struct OpenModeInfo
{
    const char* name;
    const char* stdioMode;
};

// Indexed by FileOpenMode - 1.
const OpenModeInfo OPEN_MODES[] = {
    {"OPENMODE_READONLY", "rb"},
    {"OPENMODE_WRITE_NEW", "wb"},
    {"OPENMODE_APPEND", "ab"},
    {"OPENMODE_READWRITE", "r+b"},
    {"OPENMODE_READWRITE_NEW", "w+b"},
    {"OPENMODE_READAPPEND", "a+b"},
    {"OPENMODE_SWAP", "w+b"},
};

bool IsKnownMode(FileOpenMode in_mode)
{
    return in_mode >= OPENMODE_READONLY && in_mode <= OPENMODE_SWAP;
}

} // namespace

const char* FileOpenModeToString(FileOpenMode in_mode)
{
    if (!IsKnownMode(in_mode))
    {
        TAVRO_ABORT_INVALID_ENUM(in_mode);
    }
    return OPEN_MODES[in_mode - 1].name;
}

void FileUtils::GetModeString(FileOpenMode in_mode, char* io_buffer)
{
    if (!IsKnownMode(in_mode))
    {
        TAVROTHROW(ProductException(L"UnrecognizedOpenMode"));
    }
    const char* mode = OPEN_MODES[in_mode - 1].stdioMode;
    std::memcpy(io_buffer, mode, std::strlen(mode) + 1);
}

} // namespace Support
} // namespace Tavro
