#pragma once

#include "Support/Tavro.h"
#include "Support/ThreadSafeLazy.h"

namespace Tavro {
namespace Support {

// The process-wide wrapper of the crypto library that encrypted swap files
// use: a reference-counted shared object, destroyed with its last reference.
// It is defined with the swap-file encryption.
class OpenSslWrapper;

// The way the caller creates the wrapper for the lazy holder.
class OpenSSLWrapperFactory
{
public:
    virtual ~OpenSSLWrapperFactory() = default;

    // A new wrapper holding one reference, which the holder keeps.
    virtual OpenSslWrapper* Create() const = 0;
};

// Releases one reference of the wrapper; nothing for null.
class OpenSslWrapperDeleter
{
public:
    static void Free(const OpenSslWrapper* in_wrapper);
};

// The lazy holder of the process-wide wrapper, owned by the platform object.
// It creates its instance only through a creator.
class OpenSslWrapperSingleton
    : public ThreadSafeLazy<const OpenSslWrapper, OpenSslWrapperSingleton, OpenSslWrapperDeleter,
                            OpenSSLWrapperFactory>
{
    typedef ThreadSafeLazy<const OpenSslWrapper, OpenSslWrapperSingleton, OpenSslWrapperDeleter,
                           OpenSSLWrapperFactory>
        Base;

protected:
    using Base::DoCreateInstance;

    const OpenSslWrapper* DoCreateInstance(const OpenSSLWrapperFactory* in_openSSLWrapperFactory) override
    {
        TAVRO_ASSERT(in_openSSLWrapperFactory);
        return in_openSSLWrapperFactory->Create();
    }
};

} // namespace Support
} // namespace Tavro
