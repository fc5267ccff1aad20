#pragma once

#include "Support/tavro_wstring.h"

namespace Tavro {
namespace DSI {

// Raisers of the two errors drivers raise most often.
class DSIExceptionUtilities
{
public:
    // HYC00 "FuncNotSupported": an optional feature the driver lacks.
    [[noreturn]] static void DSIThrowFunctionNotSupportedException();

    // 28000 "DSIReqSettingNotFound" naming a connection setting the driver
    // requires and did not get.
    [[noreturn]] static void DSIThrowRequiredSettingNotFoundException(const Support::tavro_wstring& in_settingName);
};

} // namespace DSI
} // namespace Tavro
