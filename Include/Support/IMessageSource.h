#pragma once

#include "Support/SharedObject.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tavro {
namespace Support {

// Turns message keys into texts for a component (ODBC_ERROR, DSI_ERROR,
// SUPPORT_ERROR, SQL_ENGINE_ERROR) and a locale such as "en-US". Parameters
// replace the positional placeholders "%1%", "%2%", ... in order. Shared by
// every connection and thread: implementations lock internally.
class IMessageSource : public ThreadSafeSharedObject
{
public:
    virtual int32_t GetNativeErrorCode(const tavro_wstring& in_key, int32_t in_componentId) = 0;

    virtual void LoadMessage(const std::string& in_locale,
                             const tavro_wstring& in_key,
                             int32_t in_componentId,
                             tavro_wstring& out_message) = 0;

    virtual void LoadMessage(const std::string& in_locale,
                             const tavro_wstring& in_key,
                             int32_t in_componentId,
                             tavro_wstring& out_message,
                             int32_t& out_nativeErrorCode) = 0;

    virtual void LoadMessage(const std::string& in_locale,
                             const tavro_wstring& in_key,
                             int32_t in_componentId,
                             const std::vector<tavro_wstring>& in_parameters,
                             tavro_wstring& out_message) = 0;

    virtual void LoadMessage(const std::string& in_locale,
                             const tavro_wstring& in_key,
                             int32_t in_componentId,
                             const std::vector<tavro_wstring>& in_parameters,
                             tavro_wstring& out_message,
                             int32_t& out_nativeErrorCode) = 0;
};

} // namespace Support
} // namespace Tavro
