#include "KerberosSupport.h"

#include "Support/Exceptions/SupportException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/LocalizableString.h"
#include "Support/NumberCast.h"

#include <cstring>
#include <string>
#include <vector>

namespace Tavro {
namespace Support {
namespace Kerberos {

void ScopedBuffer::Release() noexcept
{
    if (nullptr != m_buffer.value)
    {
        OM_uint32 minorStatus = 0;
        try
        {
            m_gssApi.gss_release_buffer(&minorStatus, &m_buffer);
        }
        catch (...)
        {
            // The library that filled the buffer is loaded, so loading cannot fail here.
        }
        m_buffer = GSS_C_EMPTY_BUFFER;
    }
}

void ScopedName::Release() noexcept
{
    if (GSS_C_NO_NAME != m_name)
    {
        OM_uint32 minorStatus = 0;
        try
        {
            m_gssApi.gss_release_name(&minorStatus, &m_name);
        }
        catch (...)
        {
            // As above: the library that made the name is loaded.
        }
        m_name = GSS_C_NO_NAME;
    }
}

OM_uint32 ImportName(GSSAPIWrapper& in_gssApi,
                     const tavro_wstring& in_name,
                     gss_name_t* out_name,
                     OM_uint32* out_minorStatus)
{
    // The byte length of the converted text, not the character count.
    std::string narrow = in_name.GetAsAnsiString(tavro_wstring::s_appCharEncoding.load());
    gss_buffer_desc buffer;
    buffer.length = narrow.size();
    buffer.value = &narrow[0];
    return in_gssApi.gss_import_name(out_minorStatus, &buffer, GSS_C_NO_OID, out_name);
}

OM_uint32 DisplayName(GSSAPIWrapper& in_gssApi,
                      gss_name_t in_name,
                      tavro_wstring& out_text,
                      OM_uint32* out_minorStatus)
{
    ScopedBuffer text(in_gssApi);
    const OM_uint32 majorStatus = in_gssApi.gss_display_name(out_minorStatus, in_name, text.Get(), nullptr);
    if (!Failed(majorStatus))
    {
        out_text = tavro_wstring(
            reinterpret_cast<const char*>(text.GetBytes()),
            tavro_number_cast_throw<int32_t>(text.GetLength(), __func__, __FILE__, __LINE__),
            tavro_wstring::s_appCharEncoding.load());
    }
    return majorStatus;
}

AutoArrayPtr<unsigned char> CopyToken(const ScopedBuffer& in_token)
{
    AutoArrayPtr<unsigned char> copy(in_token.GetLength());
    std::memcpy(copy.Get(), in_token.GetBytes(), in_token.GetLength());
    return copy;
}

gss_buffer_t AsInputBuffer(const AutoArrayPtr<unsigned char>& in_token, gss_buffer_desc& out_buffer)
{
    if (in_token.IsNull())
    {
        return GSS_C_NO_BUFFER;
    }
    out_buffer.length = in_token.GetLength();
    out_buffer.value = in_token.Get();
    return &out_buffer;
}

void RaiseWithStatus(SupportErrorType in_error, const tavro_wstring& in_statusText)
{
    const std::vector<LocalizableString> parameters{LocalizableString(in_statusText)};
    TAVROTHROW(SupportException(SupportError(in_error), parameters));
}

void RecordEntrance(ILogger* in_log, const char* in_class, const char* in_function, const char* in_file, int in_line)
{
    if (tavro_trace_on())
    {
        tavro_trace(4, in_function, in_file, in_line, "Entering function");
    }
    if (Logs(in_log, LOG_DEBUG))
    {
        in_log->LogFunctionEntrance(LOG_NAMESPACE, in_class, in_function);
    }
}

} // namespace Kerberos
} // namespace Support
} // namespace Tavro
