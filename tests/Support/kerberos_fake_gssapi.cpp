// The scripted GSSAPI library (see kerberos_fake_gssapi.h). Built as a module
// that only the tests load; it implements the twelve entry points the wrapper
// resolves.
#include "kerberos_fake_gssapi.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

FakeGssState g_state;

struct FakeName
{
    std::string text;
};

struct FakeCredential
{
    std::string principal;
};

struct FakeContext
{
    bool broken = false;
    bool complete = false;
};

gss_name_t NewName(const std::string& in_text)
{
    ++g_state.liveNames;
    return reinterpret_cast<gss_name_t>(new FakeName{in_text});
}

void FillBuffer(gss_buffer_t out_buffer, const std::string& in_text)
{
    out_buffer->length = in_text.size();
    out_buffer->value = std::malloc(in_text.size() + 1);
    std::memcpy(out_buffer->value, in_text.c_str(), in_text.size() + 1);
    ++g_state.liveBuffers;
}

void ClearBuffer(gss_buffer_t out_buffer)
{
    if (GSS_C_NO_BUFFER != out_buffer)
    {
        out_buffer->length = 0;
        out_buffer->value = nullptr;
    }
}

std::string TokenText(gss_buffer_t in_token)
{
    return std::string(static_cast<const char*>(in_token->value), in_token->length);
}

FakeContext* NewContext(gss_ctx_id_t* io_context)
{
    ++g_state.liveContexts;
    FakeContext* context = new FakeContext;
    *io_context = reinterpret_cast<gss_ctx_id_t>(context);
    return context;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) FakeGssState* fake_gss_state()
{
    return &g_state;
}

__attribute__((visibility("default"))) OM_uint32 gss_acquire_cred(OM_uint32* minor, gss_name_t name, OM_uint32,
                                                                  gss_OID_set, gss_cred_usage_t usage,
                                                                  gss_cred_id_t* out_cred, gss_OID_set*,
                                                                  OM_uint32* time_rec)
{
    ++g_state.acquireCalls;
    g_state.lastCredUsage = usage;
    *minor = g_state.acquireMinor;
    if (GSS_ERROR(g_state.acquireMajor))
    {
        return g_state.acquireMajor;
    }
    const std::string principal =
        GSS_C_NO_NAME == name ? std::string(g_state.defaultPrincipal) : reinterpret_cast<FakeName*>(name)->text;
    *out_cred = reinterpret_cast<gss_cred_id_t>(new FakeCredential{principal});
    ++g_state.liveCredentials;
    if (time_rec)
    {
        *time_rec = GSS_C_INDEFINITE;
    }
    return GSS_S_COMPLETE;
}

__attribute__((visibility("default"))) OM_uint32 gss_release_cred(OM_uint32* minor, gss_cred_id_t* cred)
{
    *minor = 0;
    delete reinterpret_cast<FakeCredential*>(*cred);
    *cred = GSS_C_NO_CREDENTIAL;
    --g_state.liveCredentials;
    return GSS_S_COMPLETE;
}

__attribute__((visibility("default"))) OM_uint32 gss_display_status(OM_uint32* minor, OM_uint32 value, int type,
                                                                    gss_OID, OM_uint32* context,
                                                                    gss_buffer_t out_text)
{
    *minor = 0;
    if (g_state.displayStatusFails)
    {
        return GSS_S_BAD_STATUS;
    }
    // Two messages for every mechanism code, one for every GSS code.
    const bool second = (0 != *context);
    FillBuffer(out_text, std::string(GSS_C_GSS_CODE == type ? "gss " : "mech ") + std::to_string(value) +
                             (second ? " (more)" : ""));
    *context = (GSS_C_MECH_CODE == type && !second) ? 1 : 0;
    return GSS_S_COMPLETE;
}

__attribute__((visibility("default"))) OM_uint32 gss_release_buffer(OM_uint32* minor, gss_buffer_t buffer)
{
    *minor = 0;
    if (nullptr != buffer->value)
    {
        std::free(buffer->value);
        --g_state.liveBuffers;
    }
    ClearBuffer(buffer);
    return GSS_S_COMPLETE;
}

__attribute__((visibility("default"))) OM_uint32 gss_init_sec_context(
    OM_uint32* minor, gss_cred_id_t, gss_ctx_id_t* context_handle, gss_name_t, gss_OID, OM_uint32 req_flags,
    OM_uint32, gss_channel_bindings_t, gss_buffer_t input, gss_OID*, gss_buffer_t output, OM_uint32* ret_flags,
    OM_uint32*)
{
    *minor = 0;
    ClearBuffer(output);
    g_state.lastReqFlags = req_flags;
    g_state.lastInputWasNoBuffer = (GSS_C_NO_BUFFER == input);
    if (ret_flags)
    {
        *ret_flags = req_flags & g_state.grantedFlags;
    }
    if (GSS_C_NO_CONTEXT == *context_handle)
    {
        NewContext(context_handle);
        FillBuffer(output, FAKE_TOKEN_FIRST);
        if (req_flags & GSS_C_MUTUAL_FLAG)
        {
            return GSS_S_CONTINUE_NEEDED;
        }
        reinterpret_cast<FakeContext*>(*context_handle)->complete = true;
        return GSS_S_COMPLETE;
    }
    if (GSS_C_NO_BUFFER == input || TokenText(input) != "reply-1")
    {
        return GSS_S_DEFECTIVE_TOKEN;
    }
    reinterpret_cast<FakeContext*>(*context_handle)->complete = true;
    return GSS_S_COMPLETE;
}

__attribute__((visibility("default"))) OM_uint32 gss_accept_sec_context(
    OM_uint32* minor, gss_ctx_id_t* context_handle, gss_cred_id_t, gss_buffer_t input, gss_channel_bindings_t,
    gss_name_t*, gss_OID*, gss_buffer_t output, OM_uint32*, OM_uint32*, gss_cred_id_t*)
{
    *minor = 0;
    ClearBuffer(output);
    g_state.lastInputWasNoBuffer = (GSS_C_NO_BUFFER == input);
    FakeContext* context = reinterpret_cast<FakeContext*>(*context_handle);
    if (context && context->broken)
    {
        return GSS_S_FAILURE;
    }
    const std::string token = (GSS_C_NO_BUFFER == input) ? std::string(FAKE_TOKEN_FIRST) : TokenText(input);
    if (!context)
    {
        context = NewContext(context_handle);
    }
    if (token == FAKE_TOKEN_BAD)
    {
        context->broken = true;
        return GSS_S_DEFECTIVE_TOKEN;
    }
    if (token == FAKE_TOKEN_FIRST)
    {
        FillBuffer(output, "reply-1");
        return GSS_S_CONTINUE_NEEDED;
    }
    context->complete = true;
    return GSS_S_COMPLETE;
}

__attribute__((visibility("default"))) OM_uint32 gss_delete_sec_context(OM_uint32* minor,
                                                                        gss_ctx_id_t* context_handle,
                                                                        gss_buffer_t output)
{
    *minor = 0;
    ClearBuffer(output);
    ++g_state.deleteContextCalls;
    if (GSS_C_NO_CONTEXT != *context_handle)
    {
        delete reinterpret_cast<FakeContext*>(*context_handle);
        *context_handle = GSS_C_NO_CONTEXT;
        --g_state.liveContexts;
    }
    return GSS_S_COMPLETE;
}

__attribute__((visibility("default"))) OM_uint32 gss_import_name(OM_uint32* minor, gss_buffer_t input, gss_OID,
                                                                 gss_name_t* out_name)
{
    *minor = 0;
    g_state.lastImportedLength = input->length;
    std::memset(g_state.lastImportedName, 0, sizeof(g_state.lastImportedName));
    std::memcpy(g_state.lastImportedName, input->value,
                input->length < sizeof(g_state.lastImportedName) ? input->length : 0);
    if (GSS_ERROR(g_state.importMajor))
    {
        return g_state.importMajor;
    }
    *out_name = NewName(TokenText(input));
    return GSS_S_COMPLETE;
}

__attribute__((visibility("default"))) OM_uint32 gss_display_name(OM_uint32* minor, gss_name_t name,
                                                                  gss_buffer_t out_text, gss_OID* out_type)
{
    *minor = 0;
    ClearBuffer(out_text);
    if (out_type)
    {
        *out_type = GSS_C_NO_OID;
    }
    if (GSS_ERROR(g_state.displayNameMajor))
    {
        return g_state.displayNameMajor;
    }
    FillBuffer(out_text, reinterpret_cast<FakeName*>(name)->text);
    return GSS_S_COMPLETE;
}

__attribute__((visibility("default"))) OM_uint32 gss_release_name(OM_uint32* minor, gss_name_t* name)
{
    *minor = 0;
    delete reinterpret_cast<FakeName*>(*name);
    *name = GSS_C_NO_NAME;
    --g_state.liveNames;
    return GSS_S_COMPLETE;
}

__attribute__((visibility("default"))) OM_uint32 gss_inquire_cred(OM_uint32* minor, gss_cred_id_t cred,
                                                                  gss_name_t* out_name, OM_uint32*,
                                                                  gss_cred_usage_t*, gss_OID_set*)
{
    *minor = 0;
    if (GSS_ERROR(g_state.inquireMajor))
    {
        return g_state.inquireMajor;
    }
    *out_name = NewName(reinterpret_cast<FakeCredential*>(cred)->principal);
    return GSS_S_COMPLETE;
}

__attribute__((visibility("default"))) OM_uint32 gss_inquire_context(OM_uint32* minor, gss_ctx_id_t, gss_name_t* src,
                                                                     gss_name_t*, OM_uint32*, gss_OID*, OM_uint32*,
                                                                     int*, int*)
{
    *minor = 0;
    if (GSS_ERROR(g_state.inquireMajor))
    {
        return g_state.inquireMajor;
    }
    *src = NewName(g_state.clientName);
    return GSS_S_COMPLETE;
}

} // extern "C"
