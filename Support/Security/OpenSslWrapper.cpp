/*
 * Loads a crypto library at run time, resolves the entry points the program calls, and supplies
 * thread locks to a library too old to do its own locking. GetInstance asks the platform object
 * for the shared wrapper and passes it a factory for creating one. The constructor hands candidate
 * names and a LibPred to SharedLibrary; the predicate checks the version and, for an old library,
 * initialises it and registers the locking callbacks. The constructor then copies the callback
 * pointers out of the predicate, and the destructor uses them to unregister.
 */
#include "Support/Security/OpenSslWrapper.h"

#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/ICU/ICUUtils.h"
#include "Support/ILogger.h"
#include "Support/Platform.h"
#include "Support/TavroSettingReader.h"
#include "Tools/trace.h"

#include <memory>
#include <new>
#include <string>

// The dynamic-lock record handed to a pre-1.1 library.
struct CRYPTO_dynlock_value
{
    // Owned by the record, so deleting the record also frees the section.
    std::unique_ptr<Tavro::Support::CriticalSection> m_section;
};

namespace Tavro {
namespace Support {

namespace {

const char LIB_NAME_KEY[] = "OPENSSLWRAPPER_LIB_NAME";

// The oldest accepted version (0.9.8), the first refused one (4.0.0), and
// the last one that needs initialising and locking from its host (1.0.x).
const unsigned long OLDEST_VERSION = 0x00908000UL;
const unsigned long FIRST_REFUSED_VERSION = 0x40000000UL;
const unsigned long LAST_OLD_VERSION = 0x100FFFFFUL;

// Both bits must match the library's own CRYPTO_LOCK and CRYPTO_UNLOCK, because the mode value
// comes from the library.
const int CRYPTO_LOCK_BIT = 1;
const int CRYPTO_UNLOCK_BIT = 2;

// The static locks of an old library, numbered by it from 1; they stay until
// process exit, since the library may still call in while it unloads.
AutoArrayPtr<CriticalSection> s_sslCriticalSections;

std::string Escaped(const tavro_wstring& in_path)
{
    return SharedLibrary::EscapePath(in_path).GetAsUTF8();
}

// The trace is written even without a logger. The text goes through "%s" because it can hold a
// library path, and a percent sign in that must not be read as a format.
void Warn(ILogger* in_logger, const char* in_namespace, const char* in_class, const char* in_function,
          const std::string& in_text)
{
    TAVRO_TRACE(2, "%s", in_text.c_str());
    if (nullptr != in_logger && in_logger->GetLogLevel() >= LOG_WARNING)
    {
        in_logger->LogWarning(in_namespace, in_class, in_function, "%s", in_text.c_str());
    }
}

// The cast checks nothing, so T has to match the real signature of the symbol. With
// in_throwIfMissing false the caller must test the result for null.
template <class T>
T Lookup(const SharedLibrary& in_library, const char* in_name, bool in_throwIfMissing)
{
    return reinterpret_cast<T>(in_library.GetSymbol(in_name, in_throwIfMissing));
}

// The lock bit is tested first and other mode bits are ignored, so a read lock is as exclusive as
// a write lock. Mode 5 enters the section, mode 10 leaves it, and mode 8 has neither bit and
// aborts.
void UseCriticalSectionFromSSL(CriticalSection& io_section, int in_mode)
{
    if (0 != (in_mode & CRYPTO_LOCK_BIT))
    {
        io_section.Enter();
    }
    else if (0 != (in_mode & CRYPTO_UNLOCK_BIT))
    {
        io_section.Leave();
    }
    else
    {
        tavro_abort(__func__, __FILE__, __LINE__, "Invalid mode passed from within openSSL %d", in_mode);
    }
}

extern "C" void SslLockingFunction(int in_mode, int in_lockType, const char*, int)
{
    // Lock number 1 uses element 0. The callback receives no object pointer, which is why the
    // array is a global, and it must be sized before this function is registered.
    UseCriticalSectionFromSSL(s_sslCriticalSections[static_cast<size_t>(in_lockType - 1)], in_mode);
}

// Called from C code, so no exception may leave it; a failed allocation is reported as a null lock
// instead.
extern "C" CRYPTO_dynlock_value* SslCreateDynamicLock(const char*, int)
{
    try
    {
        // The record is held by a smart pointer until its section exists, so a throw on the next
        // line does not leak it. After release() the library owns it and gives it back through
        // SslDestroyDynamicLock.
        std::unique_ptr<CRYPTO_dynlock_value> lock(new CRYPTO_dynlock_value());
        lock->m_section.reset(new CriticalSection());
        return lock.release();
    }
    catch (...)
    {
        TAVRO_TRACE(1, "Failed to create a dynamic lock for the crypto library");
        return nullptr;
    }
}

extern "C" void SslUseDynamicLock(int in_mode, CRYPTO_dynlock_value* in_lock, const char*, int)
{
    UseCriticalSectionFromSSL(*in_lock->m_section, in_mode);
}

extern "C" void SslDestroyDynamicLock(CRYPTO_dynlock_value* in_lock, const char*, int)
{
    delete in_lock;
}

// Creates the process-wide wrapper for the platform object's holder.
class Factory : public OpenSSLWrapperFactory
{
public:
    explicit Factory(ILogger* in_logger) : m_logger(in_logger) {}

    OpenSslWrapper* Create() const override
    {
        // The predicate lives only for this call. The wrapper therefore copies what it needs from
        // it during construction and keeps no reference to it.
        const OpenSslWrapper::LibPred predicate(m_logger);
        return new OpenSslWrapper(m_logger, predicate);
    }

private:
    ILogger* m_logger;
};

} // namespace

// Choosing and accepting a library ------------------------------------------------------------------

std::vector<tavro_wstring> OpenSslWrapper::GetLibNames(ILogger* in_logger)
{
    const std::string configured = TavroSettingReader::ReadSetting(LIB_NAME_KEY);
    // Without a setting there are two candidates, listed with version 3 ahead of 1.1. A configured
    // name is the only candidate, with no fallback to these two.
    if (configured.empty())
    {
        return {tavro_wstring(L"libcrypto.so.3"), tavro_wstring(L"libcrypto.so.1.1")};
    }
    const tavro_wstring name(configured.c_str(), static_cast<int32_t>(configured.size()),
                             ICUUtils::GetDefaultAnsiEncoding());
    // Only the reporting is inside the try block: if escaping or logging the name fails, the
    // configured name is still returned.
    try
    {
        const std::string escaped = Escaped(name);
        TAVRO_TRACE(3, "OpenSSL library name was overriden to %s", escaped.c_str());
        if (nullptr != in_logger && in_logger->GetLogLevel() >= LOG_INFO)
        {
            in_logger->LogInfo("Tavro::Support", "OpenSslWrapper", "GetLibNames",
                               "OpenSSL library name was overriden to %s", escaped.c_str());
        }
    }
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(in_logger, "Tavro::Support", "OpenSslWrapper", "GetLibNames")
    return {name};
}

bool OpenSslWrapper::LibPred::IsAcceptable(const SharedLibrary& in_library) const
{
    // One predicate can be asked about several candidates in turn, so the flag is cleared to
    // describe just the latest one.
    m_callbacksInstalled = false;
    const char* getterName = "OpenSSL_version_num";
    unsigned long (*getter)() = Lookup<unsigned long (*)()>(in_library, getterName, false);
    // OpenSSL 1.1 replaced SSLeay with OpenSSL_version_num, so an older library is found by its
    // old getter name. getterName follows the choice for the trace below.
    if (nullptr == getter)
    {
        getterName = "SSLeay";
        getter = Lookup<unsigned long (*)()>(in_library, getterName, false);
    }
    const std::string path = Escaped(in_library.GetLibraryPath());
    if (nullptr == getter)
    {
        Warn(m_logger, "<Anonymous Namespace>", "LibPred", "IsAcceptable",
             "Couldn't resolve any OpenSSL version getter function, can't determine library version of " + path + ".");
        return false;
    }
    const unsigned long version = getter();
    TAVRO_TRACE(4, "%s -> %s() => 0x%lX", path.c_str(), getterName, version);
    if (nullptr != m_logger && m_logger->GetLogLevel() >= LOG_TRACE)
    {
        m_logger->LogTrace("<Anonymous Namespace>", "LibPred", "IsAcceptable", "%s -> %s() => 0x%lX", path.c_str(),
                           getterName, version);
    }
    // The lower bound is included and the upper one is not: 0x00908000 passes and 0x40000000 is
    // refused.
    if (version < OLDEST_VERSION || version >= FIRST_REFUSED_VERSION)
    {
        return false;
    }
    // 0x100FFFFF still goes through InitOldLib, while 0x10100000 is accepted as it is, since from
    // 1.1 on the library initialises itself and does its own locking.
    return version <= LAST_OLD_VERSION ? InitOldLib(in_library) : true;
}

// Returns false only when an initialisation function is missing. Locking is handled separately: if
// its functions cannot be resolved, or a locking callback is already set, the library is still
// accepted and m_callbacksInstalled stays false.
bool OpenSslWrapper::LibPred::InitOldLib(const SharedLibrary& in_library) const
{
    const std::string path = Escaped(in_library.GetLibraryPath());
    void (*config)(const char*) = Lookup<void (*)(const char*)>(in_library, "OPENSSL_config", false);
    void (*addAlgorithms)() = Lookup<void (*)()>(in_library, "OPENSSL_add_all_algorithms_conf", false);
    void (*loadStrings)() = Lookup<void (*)()>(in_library, "ERR_load_crypto_strings", false);
    // Picks the first name that failed to resolve, for the warning. All three are checked before
    // any is called, so a refused library has not been partly initialised here.
    const char* missing = nullptr == config          ? "OPENSSL_config"
                          : nullptr == addAlgorithms ? "OPENSSL_add_all_algorithms_conf"
                          : nullptr == loadStrings   ? "ERR_load_crypto_strings"
                                                     : nullptr;
    if (nullptr != missing)
    {
        Warn(m_logger, "<Anonymous Namespace>", "LibPred", "InitOldLib",
             std::string("Couldn't resolve ") + missing + " in " + path +
                 ", so cannot initialize pre-1.1 OpenSSL library.");
        return false;
    }
    config(nullptr);
    addAlgorithms();
    loadStrings();

    OpenSSLLockingCallbacks callbacks;
    callbacks.CRYPTO_num_locks = Lookup<int (*)()>(in_library, "CRYPTO_num_locks", false);
    callbacks.CRYPTO_set_locking_callback =
        Lookup<void (*)(LockingFunction)>(in_library, "CRYPTO_set_locking_callback", false);
    callbacks.CRYPTO_get_locking_callback =
        Lookup<LockingFunction (*)()>(in_library, "CRYPTO_get_locking_callback", false);
    callbacks.CRYPTO_set_dynlock_create_callback =
        Lookup<void (*)(DynlockCreateFunction)>(in_library, "CRYPTO_set_dynlock_create_callback", false);
    callbacks.CRYPTO_set_dynlock_lock_callback =
        Lookup<void (*)(DynlockLockFunction)>(in_library, "CRYPTO_set_dynlock_lock_callback", false);
    callbacks.CRYPTO_set_dynlock_destroy_callback =
        Lookup<void (*)(DynlockDestroyFunction)>(in_library, "CRYPTO_set_dynlock_destroy_callback", false);
    // The order of the two tests matters: the getter may be called only once it is known to be
    // resolved. A non-null answer means another component in the process already provides locking,
    // and its callbacks are left in place.
    if (callbacks.AllCallbacksResolved(m_logger, in_library.GetLibraryPath()) &&
        nullptr == callbacks.CRYPTO_get_locking_callback())
    {
        const int count = callbacks.CRYPTO_num_locks();
        // The sections must exist before the callback is set, because the library may ask for a
        // lock from another thread straight after that.
        s_sslCriticalSections.Resize(count > 0 ? static_cast<size_t>(count) : 0);
        callbacks.CRYPTO_set_locking_callback(&SslLockingFunction);
        callbacks.CRYPTO_set_dynlock_create_callback(&SslCreateDynamicLock);
        callbacks.CRYPTO_set_dynlock_lock_callback(&SslUseDynamicLock);
        callbacks.CRYPTO_set_dynlock_destroy_callback(&SslDestroyDynamicLock);
        // Kept so that the wrapper can later unregister through the same pointers.
        m_callbacks = callbacks;
        m_callbacksInstalled = true;
    }
    return true;
}

// Stops at the first missing function and warns about that one. A true result is what allows
// InitOldLib, and later the destructor, to call through these pointers without null tests.
bool OpenSslWrapper::OpenSSLLockingCallbacks::AllCallbacksResolved(ILogger* in_logger,
                                                                   const tavro_wstring& in_libraryPath) const
{
    const std::pair<const void*, const char*> functions[] = {
        {reinterpret_cast<const void*>(CRYPTO_num_locks), "CRYPTO_num_locks"},
        {reinterpret_cast<const void*>(CRYPTO_set_locking_callback), "CRYPTO_set_locking_callback"},
        {reinterpret_cast<const void*>(CRYPTO_get_locking_callback), "CRYPTO_get_locking_callback"},
        {reinterpret_cast<const void*>(CRYPTO_set_dynlock_create_callback), "CRYPTO_set_dynlock_create_callback"},
        {reinterpret_cast<const void*>(CRYPTO_set_dynlock_lock_callback), "CRYPTO_set_dynlock_lock_callback"},
        {reinterpret_cast<const void*>(CRYPTO_set_dynlock_destroy_callback), "CRYPTO_set_dynlock_destroy_callback"},
    };
    for (const auto& function : functions)
    {
        if (nullptr == function.first)
        {
            Warn(in_logger, "Support", "OpenSslWrapper::OpenSSLLockingCallbacks", "AllCallbacksResolved",
                 std::string("Couldn't resolve ") + function.second + " from " + Escaped(in_libraryPath));
            return false;
        }
    }
    return true;
}

// The wrapper ---------------------------------------------------------------------------------------

SharedPtr<const OpenSslWrapper> OpenSslWrapper::GetInstance(ILogger* in_logger)
{
    Platform* platform = Platform::s_platform;
    TAVRO_ASSERT(nullptr != platform);
    // The factory is a local object, so the platform may use it only during this call.
    const Factory factory(in_logger);
    return SharedPtr<const OpenSslWrapper>(platform->GetOrCreateOpenSSLWrapper(factory));
}

OpenSslWrapper::OpenSslWrapper(ILogger* in_logger, const LibPred& in_predicate)
    : OpenSslWrapper(GetLibNames(in_logger), in_logger, in_predicate)
{
}

// The base class has chosen and accepted a library, and so has run the predicate, before this body
// starts. Only then can symbols be looked up and the predicate's results read.
OpenSslWrapper::OpenSslWrapper(const std::vector<tavro_wstring>& in_candidates, ILogger* in_logger,
                               const LibPred& in_predicate)
    : SharedLibrary(in_candidates, in_predicate, in_logger), m_callbacksInstalled(false)
{
    ResolveEntryPoints();
    m_callbacksInstalled = in_predicate.CallbacksInstalled();
    if (m_callbacksInstalled)
    {
        m_lockingFunctions = in_predicate.Callbacks();
    }
    // The new object starts with one reference, held for whoever receives the raw pointer;
    // OpenSslWrapperDeleter::Free gives a reference back.
    OverrideInitialReferenceCount(1);
}

// Each lookup asks for an exception when the symbol is missing, so construction fails rather than
// leaving a null entry point to be called later. Taking the type from the member with decltype
// keeps cast and declaration in step.
void OpenSslWrapper::ResolveEntryPoints()
{
    ERR_get_error = Lookup<decltype(ERR_get_error)>(*this, "ERR_get_error", true);
    ERR_clear_error = Lookup<decltype(ERR_clear_error)>(*this, "ERR_clear_error", true);
    ERR_error_string_n = Lookup<decltype(ERR_error_string_n)>(*this, "ERR_error_string_n", true);
    EVP_CIPHER_CTX_new = Lookup<decltype(EVP_CIPHER_CTX_new)>(*this, "EVP_CIPHER_CTX_new", true);
    EVP_CIPHER_CTX_free = Lookup<decltype(EVP_CIPHER_CTX_free)>(*this, "EVP_CIPHER_CTX_free", true);
    EVP_CIPHER_CTX_set_padding =
        Lookup<decltype(EVP_CIPHER_CTX_set_padding)>(*this, "EVP_CIPHER_CTX_set_padding", true);
    EVP_EncryptInit_ex = Lookup<decltype(EVP_EncryptInit_ex)>(*this, "EVP_EncryptInit_ex", true);
    EVP_EncryptUpdate = Lookup<decltype(EVP_EncryptUpdate)>(*this, "EVP_EncryptUpdate", true);
    EVP_EncryptFinal_ex = Lookup<decltype(EVP_EncryptFinal_ex)>(*this, "EVP_EncryptFinal_ex", true);
    EVP_DecryptInit_ex = Lookup<decltype(EVP_DecryptInit_ex)>(*this, "EVP_DecryptInit_ex", true);
    EVP_DecryptUpdate = Lookup<decltype(EVP_DecryptUpdate)>(*this, "EVP_DecryptUpdate", true);
    EVP_DecryptFinal_ex = Lookup<decltype(EVP_DecryptFinal_ex)>(*this, "EVP_DecryptFinal_ex", true);
    EVP_aes_128_cbc = Lookup<decltype(EVP_aes_128_cbc)>(*this, "EVP_aes_128_cbc", true);
    EVP_aes_256_cbc = Lookup<decltype(EVP_aes_256_cbc)>(*this, "EVP_aes_256_cbc", true);
    RAND_bytes = Lookup<decltype(RAND_bytes)>(*this, "RAND_bytes", true);
    OPENSSL_cleanse = Lookup<decltype(OPENSSL_cleanse)>(*this, "OPENSSL_cleanse", true);
}

// Runs before the SharedLibrary base is destroyed, so the stored function pointers can still be
// called here.
OpenSslWrapper::~OpenSslWrapper()
{
    // False for a newer library and for an old one whose locking was left to others.
    // m_lockingFunctions was not filled then and must not be called.
    if (!m_callbacksInstalled)
    {
        return;
    }
    // Clears the callbacks only while the library still holds this file's locking function;
    // otherwise the reset would remove locks that another component relies on.
    if (&SslLockingFunction == m_lockingFunctions.CRYPTO_get_locking_callback())
    {
        m_lockingFunctions.CRYPTO_set_locking_callback(nullptr);
        m_lockingFunctions.CRYPTO_set_dynlock_create_callback(nullptr);
        m_lockingFunctions.CRYPTO_set_dynlock_lock_callback(nullptr);
        m_lockingFunctions.CRYPTO_set_dynlock_destroy_callback(nullptr);
    }
    else
    {
        TAVRO_TRACE(1, "CRYPTO_get_locking_callback() returned a different address than we previously set using "
                       "CRYPTO_set_locking_callback(). Assume that some other component in the process has taken "
                       "over this task, so don't unset the callbacks.");
    }
}

// Accepts null. This drops one reference, so the wrapper is destroyed only if no other holder
// remains.
void OpenSslWrapperDeleter::Free(const OpenSslWrapper* in_wrapper)
{
    if (nullptr != in_wrapper)
    {
        in_wrapper->Release();
    }
}

} // namespace Support
} // namespace Tavro
