// Where the driver library was loaded from.
#pragma once

#include "Support/tavro_wstring.h"

namespace Tavro {
namespace DriverSupport {

class DSDirectoryUtils
{
public:
    // The directory of the loaded driver library with its trailing "/";
    // empty while the loader cannot tell (asked again at the next call).
    static const Support::tavro_wstring& GetDirectoryPath();
};

} // namespace DriverSupport
} // namespace Tavro
