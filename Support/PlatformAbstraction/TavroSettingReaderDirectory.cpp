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

const tavro_wstring& DirectoryUtil::GetDirectoryPath()
{
    CriticalSectionLock lock(DRIVER_PATH_CRITICAL_SECTION);
    if (s_driverDirectoryPath.IsEmpty())
    {
        Dl_info info;
        if (0 != dladdr(reinterpret_cast<void*>(&DirectoryUtil::GetDirectoryPath), &info) && info.dli_fname)
        {
            const tavro_wstring imagePath(info.dli_fname);
            const int32_t slash = imagePath.FindLast(tavro_wstring("/"));
            if (slash >= 0)
            {
                s_driverDirectoryPath = imagePath.Substr(0, slash + 1);
            }
            TAVRO_TRACE(3, "Driver image \"%s\"", info.dli_fname);
        }
        else
        {
            TAVRO_TRACE(2, "dladdr() could not name the driver image.");
        }
    }
    return s_driverDirectoryPath;
}

} // namespace Support
} // namespace Tavro
