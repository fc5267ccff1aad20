// The platform object's holder of the shared OpenSSL wrapper. Kept in a unit
// of its own: the holder's deleter belongs to the wrapper, so only programs
// that ask for the wrapper link it.
#include "Support/CriticalSectionLock.h"
#include "Support/Platform.h"

namespace Tavro
{
namespace Support
{

namespace
{

void DestroyHolder(OpenSslWrapperSingleton* in_holder)
{
    delete in_holder;
}

} // namespace

const OpenSslWrapper* Platform::GetOrCreateOpenSSLWrapper(const OpenSSLWrapperFactory& in_factory)
{
    OpenSslWrapperSingleton* holder = nullptr;
    {
        CriticalSectionLock lock(m_lock);
        if (!m_openSslHolder)
        {
            m_openSslHolder = std::unique_ptr<OpenSslWrapperSingleton, HolderDeleter>(
                new OpenSslWrapperSingleton(), &DestroyHolder);
        }
        holder = m_openSslHolder.get();
    }
    // The holder creates the wrapper at most once, under its own lock.
    return holder->GetInstance(&in_factory);
}

} // namespace Support
} // namespace Tavro
