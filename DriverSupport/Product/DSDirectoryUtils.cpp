#include "DriverSupport/DSDirectoryUtils.h"

#include "Support/TavroSettingReader.h"

namespace Tavro {
namespace DriverSupport {

// The support layer already finds the image holding its code, under its own
// lock and cached once found; the driver library links that code in.
const Support::tavro_wstring& DSDirectoryUtils::GetDirectoryPath()
{
    return Support::DirectoryUtil::GetDirectoryPath();
}

} // namespace DriverSupport
} // namespace Tavro
