#include "Support/FileSystemUtils.h"

#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ProductException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/NumberConverter.h"
#include "Support/Tavro.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

namespace Tavro {
namespace Support {

namespace {

// Paths reach the operating system in the application's narrow encoding.
std::string ToSystemPath(const tavro_wstring& in_path)
{
    return in_path.GetAsAnsiString(tavro_wstring::s_appCharEncoding.load());
}

const tavro_wstring SLASH(L"/");

} // namespace

int64_t FileSystemUtils::RemoveFile(const tavro_wstring& in_path)
{
    return std::remove(ToSystemPath(in_path).c_str());
}

int64_t FileSystemUtils::RenameFile(const tavro_wstring& in_from, const tavro_wstring& in_to)
{
    return std::rename(ToSystemPath(in_from).c_str(), ToSystemPath(in_to).c_str());
}

void FileSystemUtils::SplitPath(const tavro_wstring& in_path, tavro_wstring& out_directory, tavro_wstring& out_fileName)
{
    const int32_t slash = in_path.FindLast(SLASH);
    if (slash < 0)
    {
        out_fileName = in_path;
        out_directory = tavro_wstring(L"");
        return;
    }
    // Copy before assigning: the outputs may alias the input.
    const tavro_wstring directory = in_path.Substr(0, slash + 1);
    out_fileName = in_path.Substr(slash + 1);
    out_directory = directory;
}

void FileSystemUtils::SplitFilenameExt(const tavro_wstring& in_baseName,
                                       tavro_wstring& out_name,
                                       tavro_wstring& out_extension)
{
    TAVRO_ASSERT(in_baseName.Find(SLASH) < 0 && in_baseName.Find(tavro_wstring(L"\\")) < 0);

    const int32_t dot = in_baseName.FindLast(tavro_wstring(L"."));
    // A dot at index 0 is a hidden file's, not an extension; one at index 1 is
    // treated the same way, so "a.b" stays whole.
    if (dot <= 1)
    {
        out_name = in_baseName;
        out_extension = tavro_wstring(L"");
        return;
    }
    const tavro_wstring extension = in_baseName.Substr(dot);
    out_name = in_baseName.Substr(0, dot);
    out_extension = extension;
}

void FileSystemUtils::CreateFileDirectory(const tavro_wstring& in_filePath)
{
    tavro_wstring directory;
    tavro_wstring fileName;
    SplitPath(in_filePath, directory, fileName);
    if (directory.IsEmpty())
    {
        return;
    }
    if (0 == mkdir(ToSystemPath(directory).c_str(), 0755))
    {
        return;
    }
    const int error = errno;
    if (EEXIST == error)
    {
        // Another thread or process may have made it meanwhile: that is success.
        return;
    }
    std::vector<tavro_wstring> parameters;
    parameters.push_back(in_filePath);
    parameters.push_back(tavro_wstring(NumberConverter::ConvertInt32ToString(error)));
    TAVROTHROW(ProductException(LocalizableDiagnostic(SUPPORT_ERROR, L"CannotOpenFile", parameters)));
}

} // namespace Support
} // namespace Tavro
