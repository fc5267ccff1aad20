#pragma once

#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"
#include "Support/Security/GSSAPIWrapper.h"
#include "Support/Security/KerberosInterfaces.h"

#include <cstdint>

namespace Tavro {
namespace Support {

class ILogger;

// The process-wide entry to integrated security (one per process, held by
// SingletonWrapperT<TavroSecurity>). It owns the GSSAPI wrapper and counts the
// users of the security API: the last one to let go unloads the library.
class TavroSecurity
{
public:
    TavroSecurity();
    ~TavroSecurity() = default;

    TavroSecurity(const TavroSecurity&) = delete;
    TavroSecurity& operator=(const TavroSecurity&) = delete;

    void AddRefAPI();

    // Unloads the GSSAPI library when the count falls from 1 to 0.
    void ReleaseRefAPI();

    // Uses not given back yet.
    int32_t GetAPIRefCount();

    // A new factory over the logger (borrowed, may be null) and the wrapper.
    AutoPtr<ICredentialFactory> CreateCredentialFactory(ILogger* in_log);

    GSSAPIWrapper& GetGSSAPIWrapper() { return *m_gssApi; }

private:
    AutoPtr<GSSAPIWrapper> m_gssApi;
    int32_t m_apiRefCount;
    CriticalSection m_criticalSection;
};

} // namespace Support
} // namespace Tavro
