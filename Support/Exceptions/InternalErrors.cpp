#include "Support/Exceptions/InternalErrors.h"

#include <cstring>
#include <string>

namespace Tavro {
namespace Support {
namespace Impl {

namespace {

tavro_wstring LineText(int in_line)
{
    return tavro_wstring(std::to_wstring(in_line));
}

} // namespace

tavro_wstring SourceFileName(const char* in_path)
{
    if (nullptr == in_path)
    {
        return tavro_wstring();
    }
    const char* name = strrchr(in_path, '/');
    name = name ? name + 1 : in_path;
    const char* extension = strrchr(name, '.');
    const size_t length = extension ? static_cast<size_t>(extension - name) : strlen(name);
    return tavro_wstring(std::string(name, length));
}

InvalidArgumentException MakeInvalidArgument(const tavro_wstring& in_file, int in_line)
{
    return InvalidArgumentException(SupportError(QI_ERR_INVALID_ARG),
                                    std::vector<LocalizableString>{LocalizableString(in_file),
                                                                   LocalizableString(LineText(in_line))});
}

InvalidArgumentException MakeInvalidArgumentParam(const tavro_wstring& in_name, const tavro_wstring& in_file, int in_line)
{
    return InvalidArgumentException(SupportError(QI_ERR_INVALID_ARG_PARAM),
                                    std::vector<LocalizableString>{LocalizableString(in_name),
                                                                   LocalizableString(in_file),
                                                                   LocalizableString(LineText(in_line))});
}

InvalidOperationException MakeInvalidOperation(const tavro_wstring& in_function, const tavro_wstring& in_file, int in_line)
{
    return InvalidOperationException(SupportError(QI_ERR_INVALID_OPR),
                                     std::vector<LocalizableString>{LocalizableString(in_function),
                                                                    LocalizableString(in_file),
                                                                    LocalizableString(LineText(in_line))});
}

} // namespace Impl
} // namespace Support
} // namespace Tavro
