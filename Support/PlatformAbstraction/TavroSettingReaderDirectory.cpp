// The directory of the image (shared library, or the program when the support
// library is linked in statically) that holds this code.
#include "Support/CriticalSectionLock.h"
#include "Support/TavroSettingReader.h"
#include "Tools/trace.h"

#include <dlfcn.h>

namespace Tavro {
namespace Support {

tavro_wstring DirectoryUtil::s_driverDirectoryPath;
CriticalSection DirectoryUtil::DRIVER_PATH_CRITICAL_SECTION;

tavro_wstring DirectoryUtil::FindImagePath()
{
    Dl_info info;
    if (0 != dladdr(reinterpret_cast<void*>(&DirectoryUtil::GetDirectoryPath), &info) && info.dli_fname)
    {
        TAVRO_TRACE(3, "Driver image \"%s\"", info.dli_fname);
        return tavro_wstring(info.dli_fname);
    }
    TAVRO_TRACE(2, "dladdr() could not name the driver image.");
    return tavro_wstring();
}

const tavro_wstring& DirectoryUtil::GetDirectoryPath()
{
    CriticalSectionLock lock(DRIVER_PATH_CRITICAL_SECTION);
    if (s_driverDirectoryPath.IsEmpty())
    {
        const tavro_wstring imagePath = FindImagePath();
        const int32_t slash = imagePath.FindLast(tavro_wstring("/"));
        if (slash >= 0)
        {
            s_driverDirectoryPath = imagePath.Substr(0, slash + 1);
        }
    }
    return s_driverDirectoryPath;
}

tavro_wstring DirectoryUtil::GetImageFileName()
{
    // The loader names an image once, when it maps it: asked again (each
    // driver start asks), it would give the same name.
    static const tavro_wstring s_fileName = [] {
        const tavro_wstring imagePath = FindImagePath();
        const int32_t slash = imagePath.FindLast(tavro_wstring("/"));
        return slash >= 0 ? imagePath.Substr(slash + 1) : imagePath;
    }();
    return s_fileName;
}

} // namespace Support
} // namespace Tavro
