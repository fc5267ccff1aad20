#pragma once

#include <cstdint>

namespace Tavro {
namespace Support {

// How a file is opened. The stdio mode string of each is given by
// FileUtils::GetModeString; OPENMODE_SWAP opens like OPENMODE_READWRITE_NEW and
// then unlinks the name, so the data vanishes when the stream is closed.
enum FileOpenMode : int32_t
{
    OPENMODE_READONLY = 1,      // "rb"
    OPENMODE_WRITE_NEW = 2,     // "wb"
    OPENMODE_APPEND = 3,        // "ab"
    OPENMODE_READWRITE = 4,     // "r+b"
    OPENMODE_READWRITE_NEW = 5, // "w+b"
    OPENMODE_READAPPEND = 6,    // "a+b"
    OPENMODE_SWAP = 7           // "w+b", unlinked at once
};

// The enumerator's own name, for log lines. A value outside 1 to 7 ends the
// process.
const char* FileOpenModeToString(FileOpenMode in_mode);

} // namespace Support
} // namespace Tavro
