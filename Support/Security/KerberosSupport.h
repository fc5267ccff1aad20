// Helpers shared by the Kerberos credential classes: owning holders for GSS
// buffers and names, name import, token copies and the records every
// operation writes. Private to the support library.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/ILogger.h"
#include "Support/Security/GSSAPIWrapper.h"
#include "Support/SupportError.h"
#include "Support/tavro_wstring.h"
#include "Tools/trace.h"

namespace Tavro {
namespace Support {
namespace Kerberos {

constexpr const char* LOG_NAMESPACE = "Tavro::Support";

// A GSS call failed when its status has a routine or calling error;
// supplementary bits alone are information.
inline bool Failed(OM_uint32 in_majorStatus)
{
    return 0 != GSS_ERROR(in_majorStatus);
}

// A buffer GSSAPI fills; released through the wrapper when it holds data.
class ScopedBuffer
{
public:
    explicit ScopedBuffer(GSSAPIWrapper& in_gssApi) : m_gssApi(in_gssApi), m_buffer(GSS_C_EMPTY_BUFFER) {}
    ~ScopedBuffer() { Release(); }

    ScopedBuffer(const ScopedBuffer&) = delete;
    ScopedBuffer& operator=(const ScopedBuffer&) = delete;

    gss_buffer_t Get() { return &m_buffer; }
    bool HasData() const { return (0 < m_buffer.length) && (nullptr != m_buffer.value); }
    const unsigned char* GetBytes() const { return static_cast<const unsigned char*>(m_buffer.value); }
    size_t GetLength() const { return m_buffer.length; }

    void Release() noexcept;

private:
    GSSAPIWrapper& m_gssApi;
    gss_buffer_desc m_buffer;
};

// A name GSSAPI made; released through the wrapper when present.
class ScopedName
{
public:
    explicit ScopedName(GSSAPIWrapper& in_gssApi) : m_gssApi(in_gssApi), m_name(GSS_C_NO_NAME) {}
    ~ScopedName() { Release(); }

    ScopedName(const ScopedName&) = delete;
    ScopedName& operator=(const ScopedName&) = delete;

    gss_name_t* GetAddress() { return &m_name; }
    gss_name_t Get() const { return m_name; }

    // Gives the name up without releasing it.
    gss_name_t Detach()
    {
        gss_name_t name = m_name;
        m_name = GSS_C_NO_NAME;
        return name;
    }

    void Release() noexcept;

private:
    GSSAPIWrapper& m_gssApi;
    gss_name_t m_name;
};

// Imports a principal or service name written in the application encoding,
// in the mechanism's default name syntax. Returns the major status.
OM_uint32 ImportName(GSSAPIWrapper& in_gssApi,
                     const tavro_wstring& in_name,
                     gss_name_t* out_name,
                     OM_uint32* out_minorStatus);

// The display text of a name, decoded in the application encoding, the
// encoding names are imported in. Returns the major status; out_text is set
// only on success.
OM_uint32 DisplayName(GSSAPIWrapper& in_gssApi,
                      gss_name_t in_name,
                      tavro_wstring& out_text,
                      OM_uint32* out_minorStatus);

// A copy of a token GSSAPI produced.
AutoArrayPtr<unsigned char> CopyToken(const ScopedBuffer& in_token);

// The input buffer of a token: null (GSS_C_NO_BUFFER) for a token without array.
gss_buffer_t AsInputBuffer(const AutoArrayPtr<unsigned char>& in_token, gss_buffer_desc& out_buffer);

// Raises a SupportException of the given type with the status text as its
// one parameter.
[[noreturn]] void RaiseWithStatus(SupportErrorType in_error, const tavro_wstring& in_statusText);

// Whether the logger (may be null) writes records of the level.
inline bool Logs(ILogger* in_log, LogLevel in_above)
{
    return (nullptr != in_log) && (in_log->GetLogLevel() > in_above);
}

// The entry record of an operation: the level-4 trace line and the logger's
// function entrance.
void RecordEntrance(ILogger* in_log, const char* in_class, const char* in_function, const char* in_file, int in_line);

} // namespace Kerberos
} // namespace Support
} // namespace Tavro

#define TAVRO_KERBEROS_ENTRANCE(log, className, functionName) \
    ::Tavro::Support::Kerberos::RecordEntrance((log), (className), (functionName), __FILE__, __LINE__)
