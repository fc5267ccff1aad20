// A scripted stand-in for the system GSSAPI library, loaded by the wrapper
// through an overridden candidate list. It lets the tests reach the paths a
// real KDC does not produce on demand (withheld flags, a failure in the
// middle of a handshake, undecodable names) and count what is left unreleased.
#pragma once

#include <gssapi/gssapi.h>

#include <cstddef>

struct FakeGssState
{
    // Script.
    OM_uint32 importMajor;         // result of gss_import_name
    OM_uint32 acquireMajor;        // result of gss_acquire_cred
    OM_uint32 acquireMinor;
    OM_uint32 inquireMajor;        // gss_inquire_cred and gss_inquire_context
    OM_uint32 displayNameMajor;    // gss_display_name
    OM_uint32 grantedFlags;        // mask applied to the requested flags
    bool displayStatusFails;       // gss_display_status returns GSS_S_BAD_STATUS
    char defaultPrincipal[128];    // display name of the default credentials (bytes)
    char clientName[128];          // display name of an accepted client (bytes)

    // Observations.
    int liveCredentials;
    int liveNames;
    int liveBuffers;
    int liveContexts;
    int acquireCalls;
    int deleteContextCalls;
    int lastCredUsage;
    OM_uint32 lastReqFlags;
    bool lastInputWasNoBuffer;
    char lastImportedName[128];
    size_t lastImportedLength;
};

// The library's one state; the tests reset it before each case.
extern "C" FakeGssState* fake_gss_state();

// Tokens the fake acceptor understands.
constexpr const char* FAKE_TOKEN_BAD = "bad";          // fails, leaving a broken context
constexpr const char* FAKE_TOKEN_FIRST = "hello-1";    // continue needed, reply "reply-1"
constexpr const char* FAKE_TOKEN_SECOND = "hello-2";   // completes, no reply
