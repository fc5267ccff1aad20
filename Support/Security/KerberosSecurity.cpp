#include "Support/Security/KerberosSecurity.h"

#include "Support/CriticalSectionLock.h"
#include "Support/Security/KerberosCredentialFactory.h"

namespace Tavro {
namespace Support {

TavroSecurity::TavroSecurity() : m_gssApi(new GSSAPIWrapper()), m_apiRefCount(0)
{
}

void TavroSecurity::AddRefAPI()
{
    CriticalSectionLock lock(m_criticalSection);
    ++m_apiRefCount;
}

void TavroSecurity::ReleaseRefAPI()
{
    CriticalSectionLock lock(m_criticalSection);
    if (1 == m_apiRefCount--)
    {
        m_gssApi->Unload();
    }
}

int32_t TavroSecurity::GetAPIRefCount()
{
    CriticalSectionLock lock(m_criticalSection);
    return m_apiRefCount;
}

AutoPtr<ICredentialFactory> TavroSecurity::CreateCredentialFactory(ILogger* in_log)
{
    return AutoPtr<ICredentialFactory>(new TavroCredentialFactory(in_log, m_gssApi.Get()));
}

} // namespace Support
} // namespace Tavro
