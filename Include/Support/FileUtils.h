#pragma once

#include "Support/FileOpenMode.h"

namespace Tavro {
namespace Support {

class FileUtils
{
public:
    // Copies the NUL-terminated stdio mode of in_mode into io_buffer (at least
    // four bytes). An unknown mode raises "UnrecognizedOpenMode" and writes
    // nothing.
    static void GetModeString(FileOpenMode in_mode, char* io_buffer);
};

} // namespace Support
} // namespace Tavro
