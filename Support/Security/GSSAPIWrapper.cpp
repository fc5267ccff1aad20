#include "Support/Security/GSSAPIWrapper.h"

#include "Support/CriticalSectionLock.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/LocalizableString.h"
#include "Support/NumberCast.h"
#include "Support/SupportError.h"
#include "Tools/trace.h"

#include <dlfcn.h>

#include <string>

namespace Tavro {
namespace Support {

namespace {

// RFC 2744 status fields, each kept at its place in the major status.
constexpr OM_uint32 ROUTINE_ERROR_FIELD = GSS_C_ROUTINE_ERROR_MASK << GSS_C_ROUTINE_ERROR_OFFSET;
constexpr OM_uint32 CALLING_ERROR_FIELD = GSS_C_CALLING_ERROR_MASK << GSS_C_CALLING_ERROR_OFFSET;
constexpr OM_uint32 SUPPLEMENTARY_FIELD = GSS_C_SUPPLEMENTARY_MASK << GSS_C_SUPPLEMENTARY_OFFSET;

const tavro_wstring NEW_LINE(L"\n");

[[noreturn]] void ThrowLoadFailed(const std::string& in_libname)
{
    const std::vector<LocalizableString> parameters{LocalizableString(tavro_wstring(in_libname))};
    TAVROTHROW(SupportException(SupportError(QI_ERR_GSSAPI_DELAY_LOAD_FAILED), parameters));
}

void AppendLine(tavro_wstring& io_text, const tavro_wstring& in_line)
{
    if (!io_text.IsEmpty())
    {
        io_text += NEW_LINE;
    }
    io_text += in_line;
}

} // namespace

const std::vector<std::string>& GSSAPIWrapper::GetDefaultLibraryNames()
{
    static const std::vector<std::string> s_names{"libgssapi_krb5.so.2"};
    return s_names;
}

GSSAPIWrapper::GSSAPIWrapper() : GSSAPIWrapper(GetDefaultLibraryNames()) {}

GSSAPIWrapper::GSSAPIWrapper(const std::vector<std::string>& in_libraryNames)
    : m_isLoaded(false), m_libraryHandle(nullptr), m_libraryNames(in_libraryNames)
{
}

GSSAPIWrapper::~GSSAPIWrapper()
{
    Unload();
}

void GSSAPIWrapper::CheckDelayLoad()
{
    if (m_isLoaded.load(std::memory_order_acquire))
    {
        return;
    }
    CriticalSectionLock lock(m_criticalSection);
    if (m_isLoaded.load(std::memory_order_relaxed))
    {
        return;
    }
    if (m_libraryNames.empty())
    {
        ThrowLoadFailed(std::string());
    }
    for (size_t i = 0; i < m_libraryNames.size(); ++i)
    {
        try
        {
            LoadCandidate(m_libraryNames[i]);
            // Published last, after the whole table is in place, so that the
            // lock-free fast path above never sees a half-filled table.
            m_isLoaded.store(true, std::memory_order_release);
            return;
        }
        catch (...)
        {
            if (i + 1 == m_libraryNames.size())
            {
                throw;
            }
        }
    }
}

void GSSAPIWrapper::LoadCandidate(const std::string& in_libname)
{
    // RTLD_LOCAL keeps the library's symbols away from later loads (the
    // Kerberos library linked for the transports must not bind to them).
    // RTLD_NODELETE keeps it mapped once loaded: the wrapper is unloaded at
    // each driver teardown, and mapping the Kerberos libraries again at the
    // next start costs more than a million instructions.
    m_libraryHandle = dlopen(in_libname.c_str(), RTLD_LOCAL | RTLD_NOW | RTLD_NODELETE);
    if (nullptr == m_libraryHandle)
    {
        TAVRO_TRACE(1, "dlopen(%s) failed: %s", in_libname.c_str(), dlerror());
        ThrowLoadFailed(in_libname);
    }
    try
    {
        LoadFunctionPointers(m_libraryHandle, in_libname.c_str());
    }
    catch (...)
    {
        dlclose(m_libraryHandle);
        m_libraryHandle = nullptr;
        m_entryPoints = EntryPoints();
        throw;
    }
}

void GSSAPIWrapper::LoadFunctionPointers(void*, const char* in_libname)
{
    EntryPoints table;
#define TAVRO_GSSAPI_RESOLVE_ENTRY(name)                                                \
    table.name = reinterpret_cast<decltype(table.name)>(dlsym(m_libraryHandle, #name)); \
    if (nullptr == table.name)                                                          \
    {                                                                                   \
        TAVRO_TRACE(1, "%s lacks %s", in_libname, #name);                               \
        ThrowLoadFailed(in_libname);                                                    \
    }
    TAVRO_GSSAPI_ENTRY_POINTS(TAVRO_GSSAPI_RESOLVE_ENTRY)
#undef TAVRO_GSSAPI_RESOLVE_ENTRY
    m_entryPoints = table;
}

void GSSAPIWrapper::Unload()
{
    if (!m_isLoaded.load(std::memory_order_acquire))
    {
        return;
    }
    CriticalSectionLock lock(m_criticalSection);
    if (!m_isLoaded.load(std::memory_order_relaxed))
    {
        return;
    }
    dlclose(m_libraryHandle);
    m_libraryHandle = nullptr;
    m_isLoaded.store(false, std::memory_order_release);
    m_entryPoints = EntryPoints();
}

OM_uint32 GSSAPIWrapper::gss_acquire_cred(OM_uint32* out_minorStatus, gss_name_t in_desiredName, OM_uint32 in_timeReq,
                                          gss_OID_set in_desiredMechs, gss_cred_usage_t in_credUsage,
                                          gss_cred_id_t* out_credHandle, gss_OID_set* out_actualMechs,
                                          OM_uint32* out_timeRec)
{
    CheckDelayLoad();
    return m_entryPoints.gss_acquire_cred(out_minorStatus, in_desiredName, in_timeReq, in_desiredMechs, in_credUsage,
                                          out_credHandle, out_actualMechs, out_timeRec);
}

OM_uint32 GSSAPIWrapper::gss_release_cred(OM_uint32* out_minorStatus, gss_cred_id_t* io_credHandle)
{
    CheckDelayLoad();
    return m_entryPoints.gss_release_cred(out_minorStatus, io_credHandle);
}

OM_uint32 GSSAPIWrapper::gss_release_buffer(OM_uint32* out_minorStatus, gss_buffer_t io_buffer)
{
    CheckDelayLoad();
    return m_entryPoints.gss_release_buffer(out_minorStatus, io_buffer);
}

OM_uint32 GSSAPIWrapper::gss_init_sec_context(OM_uint32* out_minorStatus, gss_cred_id_t in_claimantCredHandle,
                                              gss_ctx_id_t* io_contextHandle, gss_name_t in_targetName,
                                              gss_OID in_mechType, OM_uint32 in_reqFlags, OM_uint32 in_timeReq,
                                              gss_channel_bindings_t in_channelBindings, gss_buffer_t in_inputToken,
                                              gss_OID* out_actualMechType, gss_buffer_t out_outputToken,
                                              OM_uint32* out_retFlags, OM_uint32* out_timeRec)
{
    CheckDelayLoad();
    return m_entryPoints.gss_init_sec_context(out_minorStatus, in_claimantCredHandle, io_contextHandle, in_targetName,
                                              in_mechType, in_reqFlags, in_timeReq, in_channelBindings, in_inputToken,
                                              out_actualMechType, out_outputToken, out_retFlags, out_timeRec);
}

OM_uint32 GSSAPIWrapper::gss_accept_sec_context(OM_uint32* out_minorStatus, gss_ctx_id_t* io_contextHandle,
                                                gss_cred_id_t in_acceptorCredHandle, gss_buffer_t in_inputToken,
                                                gss_channel_bindings_t in_channelBindings, gss_name_t* out_srcName,
                                                gss_OID* out_mechType, gss_buffer_t out_outputToken,
                                                OM_uint32* out_retFlags, OM_uint32* out_timeRec,
                                                gss_cred_id_t* out_delegatedCredHandle)
{
    CheckDelayLoad();
    return m_entryPoints.gss_accept_sec_context(out_minorStatus, io_contextHandle, in_acceptorCredHandle, in_inputToken,
                                                in_channelBindings, out_srcName, out_mechType, out_outputToken,
                                                out_retFlags, out_timeRec, out_delegatedCredHandle);
}

OM_uint32 GSSAPIWrapper::gss_delete_sec_context(OM_uint32* out_minorStatus, gss_ctx_id_t* io_contextHandle,
                                                gss_buffer_t out_outputToken)
{
    CheckDelayLoad();
    return m_entryPoints.gss_delete_sec_context(out_minorStatus, io_contextHandle, out_outputToken);
}

OM_uint32 GSSAPIWrapper::gss_import_name(OM_uint32* out_minorStatus, gss_buffer_t in_nameBuffer, gss_OID in_nameType,
                                         gss_name_t* out_name)
{
    CheckDelayLoad();
    return m_entryPoints.gss_import_name(out_minorStatus, in_nameBuffer, in_nameType, out_name);
}

OM_uint32 GSSAPIWrapper::gss_display_name(OM_uint32* out_minorStatus, gss_name_t in_name, gss_buffer_t out_nameBuffer,
                                          gss_OID* out_nameType)
{
    CheckDelayLoad();
    return m_entryPoints.gss_display_name(out_minorStatus, in_name, out_nameBuffer, out_nameType);
}

OM_uint32 GSSAPIWrapper::gss_release_name(OM_uint32* out_minorStatus, gss_name_t* io_name)
{
    CheckDelayLoad();
    return m_entryPoints.gss_release_name(out_minorStatus, io_name);
}

OM_uint32 GSSAPIWrapper::gss_inquire_cred(OM_uint32* out_minorStatus, gss_cred_id_t in_credHandle, gss_name_t* out_name,
                                          OM_uint32* out_lifetime, gss_cred_usage_t* out_credUsage,
                                          gss_OID_set* out_mechanisms)
{
    CheckDelayLoad();
    return m_entryPoints.gss_inquire_cred(out_minorStatus, in_credHandle, out_name, out_lifetime, out_credUsage,
                                          out_mechanisms);
}

OM_uint32 GSSAPIWrapper::gss_inquire_context(OM_uint32* out_minorStatus, gss_ctx_id_t in_contextHandle,
                                             gss_name_t* out_srcName, gss_name_t* out_targName, OM_uint32* out_lifetime,
                                             gss_OID* out_mechType, OM_uint32* out_ctxFlags, int* out_locallyInitiated,
                                             int* out_open)
{
    CheckDelayLoad();
    return m_entryPoints.gss_inquire_context(out_minorStatus, in_contextHandle, out_srcName, out_targName, out_lifetime,
                                             out_mechType, out_ctxFlags, out_locallyInitiated, out_open);
}

tavro_wstring GSSAPIWrapper::GetErrorMessage(OM_uint32 in_majorStatus, OM_uint32 in_minorStatus)
{
    CheckDelayLoad();

    tavro_wstring text(L"");
    const OM_uint32 routineError = in_majorStatus & ROUTINE_ERROR_FIELD;
    const OM_uint32 callingError = in_majorStatus & CALLING_ERROR_FIELD;
    const OM_uint32 supplementary = in_majorStatus & SUPPLEMENTARY_FIELD;

    if (0 != routineError)
    {
        AppendLine(text, tavro_wstring(L"Routine Error: "));
        AppendStatusMessages(text, routineError, GSS_C_GSS_CODE);
    }
    if (0 != callingError)
    {
        AppendLine(text, tavro_wstring(L"Calling Error: "));
        AppendStatusMessages(text, callingError, GSS_C_GSS_CODE);
    }
    if (0 != supplementary)
    {
        AppendLine(text, tavro_wstring(L"Supplementary Info: "));
        AppendStatusMessages(text, supplementary, GSS_C_GSS_CODE);
    }
    if (0 != in_minorStatus)
    {
        AppendLine(text, tavro_wstring(L"Mechanism Info: "));
        AppendStatusMessages(text, in_minorStatus, GSS_C_MECH_CODE);
    }
    AppendLine(text,
               tavro_wstring("Major: " + std::to_string(in_majorStatus) + " Minor: " + std::to_string(in_minorStatus)));
    return text;
}

void GSSAPIWrapper::AppendStatusMessages(tavro_wstring& io_text, OM_uint32 in_value, int in_statusType)
{
    OM_uint32 messageContext = 0;
    do
    {
        OM_uint32 minorStatus = 0;
        gss_buffer_desc message = GSS_C_EMPTY_BUFFER;
        const OM_uint32 majorStatus = m_entryPoints.gss_display_status(&minorStatus, in_value, in_statusType,
                                                                       GSS_C_NO_OID, &messageContext, &message);
        if (GSS_ERROR(majorStatus))
        {
            if (nullptr != message.value)
            {
                m_entryPoints.gss_release_buffer(&minorStatus, &message);
            }
            io_text += NEW_LINE;
            io_text += tavro_wstring(L"Error retrieving GSS error message.");
            return;
        }
        io_text += NEW_LINE;
        io_text += tavro_wstring(static_cast<const char*>(message.value),
                                 tavro_number_cast_throw<int32_t>(message.length, __func__, __FILE__, __LINE__),
                                 tavro_wstring::s_appCharEncoding.load());
        m_entryPoints.gss_release_buffer(&minorStatus, &message);
    } while (0 != messageContext);
}

} // namespace Support
} // namespace Tavro
