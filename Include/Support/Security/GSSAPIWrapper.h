#pragma once

// The system GSSAPI library is not linked to the driver: it is opened on the
// first call that needs it, so that a machine without Kerberos can still load
// the driver. The header below is used for the RFC 2744 types and constants
// only; every function is reached through the wrapper's table.
#include <gssapi/gssapi.h>

#include "Support/CriticalSection.h"
#include "Support/tavro_wstring.h"

#include <atomic>
#include <string>
#include <vector>

namespace Tavro {
namespace Support {

// The GSS-API entry points the wrapper resolves, in table order.
#define TAVRO_GSSAPI_ENTRY_POINTS(X) \
    X(gss_acquire_cred)              \
    X(gss_release_cred)              \
    X(gss_display_status)            \
    X(gss_release_buffer)            \
    X(gss_init_sec_context)          \
    X(gss_accept_sec_context)        \
    X(gss_delete_sec_context)        \
    X(gss_import_name)               \
    X(gss_display_name)              \
    X(gss_release_name)              \
    X(gss_inquire_cred)              \
    X(gss_inquire_context)

// The GSS-API C bindings of the system library, loaded at run time. Each
// forwarding method loads the library when needed (raising "GSSAPILoadFailed"
// when it cannot), calls the entry point with its arguments unchanged and
// returns the GSS major status.
//
// Any thread may call the forwarding methods. Loading and unloading are
// serialised; Unload() is called only when no other thread uses the wrapper.
class GSSAPIWrapper
{
public:
    // The candidate file names of the system library, tried in order.
    static const std::vector<std::string>& GetDefaultLibraryNames();

    GSSAPIWrapper();

    // Tries the given file names, in order, instead of the system's.
    explicit GSSAPIWrapper(const std::vector<std::string>& in_libraryNames);

    ~GSSAPIWrapper();

    GSSAPIWrapper(const GSSAPIWrapper&) = delete;
    GSSAPIWrapper& operator=(const GSSAPIWrapper&) = delete;

    OM_uint32 gss_acquire_cred(OM_uint32* out_minorStatus,
                               gss_name_t in_desiredName,
                               OM_uint32 in_timeReq,
                               gss_OID_set in_desiredMechs,
                               gss_cred_usage_t in_credUsage,
                               gss_cred_id_t* out_credHandle,
                               gss_OID_set* out_actualMechs,
                               OM_uint32* out_timeRec);

    OM_uint32 gss_release_cred(OM_uint32* out_minorStatus, gss_cred_id_t* io_credHandle);

    OM_uint32 gss_release_buffer(OM_uint32* out_minorStatus, gss_buffer_t io_buffer);

    OM_uint32 gss_init_sec_context(OM_uint32* out_minorStatus,
                                   gss_cred_id_t in_claimantCredHandle,
                                   gss_ctx_id_t* io_contextHandle,
                                   gss_name_t in_targetName,
                                   gss_OID in_mechType,
                                   OM_uint32 in_reqFlags,
                                   OM_uint32 in_timeReq,
                                   gss_channel_bindings_t in_channelBindings,
                                   gss_buffer_t in_inputToken,
                                   gss_OID* out_actualMechType,
                                   gss_buffer_t out_outputToken,
                                   OM_uint32* out_retFlags,
                                   OM_uint32* out_timeRec);

    OM_uint32 gss_accept_sec_context(OM_uint32* out_minorStatus,
                                     gss_ctx_id_t* io_contextHandle,
                                     gss_cred_id_t in_acceptorCredHandle,
                                     gss_buffer_t in_inputToken,
                                     gss_channel_bindings_t in_channelBindings,
                                     gss_name_t* out_srcName,
                                     gss_OID* out_mechType,
                                     gss_buffer_t out_outputToken,
                                     OM_uint32* out_retFlags,
                                     OM_uint32* out_timeRec,
                                     gss_cred_id_t* out_delegatedCredHandle);

    OM_uint32 gss_delete_sec_context(OM_uint32* out_minorStatus,
                                     gss_ctx_id_t* io_contextHandle,
                                     gss_buffer_t out_outputToken);

    OM_uint32 gss_import_name(OM_uint32* out_minorStatus,
                              gss_buffer_t in_nameBuffer,
                              gss_OID in_nameType,
                              gss_name_t* out_name);

    OM_uint32 gss_display_name(OM_uint32* out_minorStatus,
                               gss_name_t in_name,
                               gss_buffer_t out_nameBuffer,
                               gss_OID* out_nameType);

    OM_uint32 gss_release_name(OM_uint32* out_minorStatus, gss_name_t* io_name);

    OM_uint32 gss_inquire_cred(OM_uint32* out_minorStatus,
                               gss_cred_id_t in_credHandle,
                               gss_name_t* out_name,
                               OM_uint32* out_lifetime,
                               gss_cred_usage_t* out_credUsage,
                               gss_OID_set* out_mechanisms);

    OM_uint32 gss_inquire_context(OM_uint32* out_minorStatus,
                                  gss_ctx_id_t in_contextHandle,
                                  gss_name_t* out_srcName,
                                  gss_name_t* out_targName,
                                  OM_uint32* out_lifetime,
                                  gss_OID* out_mechType,
                                  OM_uint32* out_ctxFlags,
                                  int* out_locallyInitiated,
                                  int* out_open);

    // Loads the library and the table once; raises "GSSAPILoadFailed" (with
    // the last candidate's file name) when no candidate loads completely.
    void CheckDelayLoad();

    // Closes the library; the next forwarding call loads it again.
    void Unload();

    bool IsLoaded() const { return m_isLoaded.load(std::memory_order_acquire); }

    // A readable text for a major and minor status: the routine, calling and
    // supplementary fields and the mechanism's messages, each under its
    // heading, then both numbers. Loads the library when needed.
    tavro_wstring GetErrorMessage(OM_uint32 in_majorStatus, OM_uint32 in_minorStatus);

private:
    // One function pointer per entry point, with the standard signature.
    struct EntryPoints
    {
#define TAVRO_GSSAPI_DECLARE_ENTRY(name) decltype(&::name) name = nullptr;
        TAVRO_GSSAPI_ENTRY_POINTS(TAVRO_GSSAPI_DECLARE_ENTRY)
#undef TAVRO_GSSAPI_DECLARE_ENTRY
    };

    // Fills the table from m_libraryHandle; raises "GSSAPILoadFailed" naming
    // in_libname at the first missing entry point.
    void LoadFunctionPointers(void* in_unused, const char* in_libname);

    // Opens one candidate and fills the table, or raises and leaves nothing open.
    void LoadCandidate(const std::string& in_libname);

    // Appends, each on a line of its own, the messages GSSAPI has for one value.
    void AppendStatusMessages(tavro_wstring& io_text, OM_uint32 in_value, int in_statusType);

    std::atomic<bool> m_isLoaded;
    void* m_libraryHandle;
    CriticalSection m_criticalSection;
    EntryPoints m_entryPoints;
    std::vector<std::string> m_libraryNames;
};

} // namespace Support
} // namespace Tavro
