#pragma once

#include "Support/tavro_wstring.h"

#include <cstdint>

namespace Tavro {
namespace Support {

// Stateless path and file helpers. The only directory separator is the slash.
// Paths reach the operating system as narrow text in the application encoding.
class FileSystemUtils
{
public:
    // C remove(): 0 on success, -1 with errno set on failure. Never logs or raises.
    static int64_t RemoveFile(const tavro_wstring& in_path);

    // C rename(): 0 on success, -1 with errno set on failure. Never logs or raises.
    static int64_t RenameFile(const tavro_wstring& in_from, const tavro_wstring& in_to);

    // Splits at the last slash: the directory keeps the slash; without a slash
    // the directory is empty and the file name is the whole path.
    static void SplitPath(const tavro_wstring& in_path, tavro_wstring& out_directory, tavro_wstring& out_fileName);

    // Splits a bare file name at its last dot; a dot at index 0 or 1 (or none)
    // gives the whole name and an empty extension. The extension keeps the dot.
    // A name holding a slash or a backslash ends the process.
    static void SplitFilenameExt(const tavro_wstring& in_baseName, tavro_wstring& out_name, tavro_wstring& out_extension);

    // Creates the last directory level of a file path (mode 0755 under the
    // umask) when missing; raises "CannotOpenFile" (path, errno number) when
    // mkdir fails other than with EEXIST.
    static void CreateFileDirectory(const tavro_wstring& in_filePath);
};

} // namespace Support
} // namespace Tavro
