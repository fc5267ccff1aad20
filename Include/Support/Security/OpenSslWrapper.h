#pragma once

#include "Support/SharedLibrary.h"
#include "Support/SharedObject.h"
#include "Support/Tavro.h"
#include "Support/ThreadSafeLazy.h"
#include "Support/tavro_wstring.h"

#include <cstddef>
#include <vector>

// The crypto library's own types, used only through pointers.
struct evp_cipher_ctx_st;
struct evp_cipher_st;
struct engine_st;
struct CRYPTO_dynlock_value;

namespace Tavro {
namespace Support {

class ILogger;

// The process-wide handle to an OpenSSL crypto library loaded at run time by
// file name, used only to encrypt swap files; it is independent of the
// OpenSSL the driver links for TLS. It opens the first candidate file whose
// version lies between 0.9.8 and 3.x, resolves the entry points the block
// cipher needs and, for libraries older than 1.1, initialises the library and
// installs the locking callbacks such libraries need from their host.
//
// One instance per process, created on the first GetInstance through the
// platform object, shared by reference count and destroyed when the platform
// object lets go of it. Read-only after construction.
class OpenSslWrapper : public ThreadSafeSharedObject, public SharedLibrary
{
public:
    typedef void (*LockingFunction)(int, int, const char*, int);
    typedef CRYPTO_dynlock_value* (*DynlockCreateFunction)(const char*, int);
    typedef void (*DynlockLockFunction)(int, CRYPTO_dynlock_value*, const char*, int);
    typedef void (*DynlockDestroyFunction)(CRYPTO_dynlock_value*, const char*, int);

    // The locking functions of a pre-1.1 library.
    struct OpenSSLLockingCallbacks
    {
        int (*CRYPTO_num_locks)() = nullptr;
        void (*CRYPTO_set_locking_callback)(LockingFunction) = nullptr;
        LockingFunction (*CRYPTO_get_locking_callback)() = nullptr;
        void (*CRYPTO_set_dynlock_create_callback)(DynlockCreateFunction) = nullptr;
        void (*CRYPTO_set_dynlock_lock_callback)(DynlockLockFunction) = nullptr;
        void (*CRYPTO_set_dynlock_destroy_callback)(DynlockDestroyFunction) = nullptr;

        // True when all six are set; otherwise names the first missing one in
        // a warning and answers false.
        bool AllCallbacksResolved(ILogger* in_logger, const tavro_wstring& in_libraryPath) const;
    };

    // Decides whether a loaded candidate is used: a known version, and for a
    // pre-1.1 library a successful initialisation. Records whether it
    // installed the locking callbacks, which the wrapper then takes over.
    class LibPred : public SharedLibrary::Predicate
    {
    public:
        explicit LibPred(ILogger* in_logger) : m_logger(in_logger), m_callbacksInstalled(false) {}

        bool IsAcceptable(const SharedLibrary& in_library) const override;

        bool InitOldLib(const SharedLibrary& in_library) const;

        bool CallbacksInstalled() const { return m_callbacksInstalled; }
        const OpenSSLLockingCallbacks& Callbacks() const { return m_callbacks; }

    private:
        ILogger* m_logger;
        mutable bool m_callbacksInstalled;
        mutable OpenSSLLockingCallbacks m_callbacks;
    };

    // The process-wide wrapper, created on the first call (whose logger it
    // logs its loading to). Raises "LibsLoadErr" when no candidate qualifies
    // and "LibFunctLoadErr" when one lacks an entry point; a later call then
    // tries again. The platform object must exist.
    static SharedPtr<const OpenSslWrapper> GetInstance(ILogger* in_logger);

    // The files tried in order: the setting "OPENSSLWRAPPER_LIB_NAME" alone
    // when it is set, else "libcrypto.so.3" then "libcrypto.so.1.1".
    static std::vector<tavro_wstring> GetLibNames(ILogger* in_logger);

    // Loads the first acceptable candidate and resolves every entry point.
    // The new object holds one reference (the platform object's).
    OpenSslWrapper(ILogger* in_logger, const LibPred& in_predicate);
    OpenSslWrapper(const std::vector<tavro_wstring>& in_candidates, ILogger* in_logger, const LibPred& in_predicate);

    ~OpenSslWrapper() override;

    // Whether this instance installed the locking callbacks of an old library.
    bool InstalledLockingCallbacks() const { return m_callbacksInstalled; }

    // The entry points, named as the library's functions.
    unsigned long (*ERR_get_error)();
    void (*ERR_clear_error)();
    void (*ERR_error_string_n)(unsigned long, char*, size_t);
    evp_cipher_ctx_st* (*EVP_CIPHER_CTX_new)();
    void (*EVP_CIPHER_CTX_free)(evp_cipher_ctx_st*);
    int (*EVP_CIPHER_CTX_set_padding)(evp_cipher_ctx_st*, int);
    int (*EVP_EncryptInit_ex)(evp_cipher_ctx_st*, const evp_cipher_st*, engine_st*, const unsigned char*,
                              const unsigned char*);
    int (*EVP_EncryptUpdate)(evp_cipher_ctx_st*, unsigned char*, int*, const unsigned char*, int);
    int (*EVP_EncryptFinal_ex)(evp_cipher_ctx_st*, unsigned char*, int*);
    int (*EVP_DecryptInit_ex)(evp_cipher_ctx_st*, const evp_cipher_st*, engine_st*, const unsigned char*,
                              const unsigned char*);
    int (*EVP_DecryptUpdate)(evp_cipher_ctx_st*, unsigned char*, int*, const unsigned char*, int);
    int (*EVP_DecryptFinal_ex)(evp_cipher_ctx_st*, unsigned char*, int*);
    const evp_cipher_st* (*EVP_aes_128_cbc)();
    const evp_cipher_st* (*EVP_aes_256_cbc)();
    int (*RAND_bytes)(unsigned char*, int);
    // Wipes key material whatever else failed.
    void (*OPENSSL_cleanse)(void*, size_t);

private:
    void ResolveEntryPoints();

    bool m_callbacksInstalled;
    OpenSSLLockingCallbacks m_lockingFunctions;
};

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
