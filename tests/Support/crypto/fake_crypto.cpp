// A stand-in crypto library for the loader tests. Compile definitions pick
// which version getter it exports and what it reports (FAKE_VERSION_NUM or
// FAKE_SSLEAY with FAKE_VERSION), whether it has the start-up and locking
// functions of pre-1.1 libraries (FAKE_OLD_INIT, FAKE_LOCKING), and whether
// an entry point the cipher needs is missing (FAKE_NO_RAND). The fake_*
// functions let a test look inside.
#include <cstddef>
#include <cstring>

extern "C" {

typedef void (*LockingFunction)(int, int, const char*, int);
typedef void* (*DynlockCreate)(const char*, int);
typedef void (*DynlockLock)(int, void*, const char*, int);
typedef void (*DynlockDestroy)(void*, const char*, int);

static int g_initCalls = 0;
static bool g_failRand = false;
static unsigned long g_queuedError = 0;
static LockingFunction g_locking = nullptr;
static DynlockCreate g_dynCreate = nullptr;
static DynlockLock g_dynLock = nullptr;
static DynlockDestroy g_dynDestroy = nullptr;

#if defined(FAKE_VERSION_NUM)
unsigned long OpenSSL_version_num()
{
    return FAKE_VERSION;
}
#endif
#if defined(FAKE_SSLEAY)
unsigned long SSLeay()
{
    return FAKE_VERSION;
}
#endif

#if defined(FAKE_OLD_INIT)
void OPENSSL_config(const char*)
{
    ++g_initCalls;
}
void OPENSSL_add_all_algorithms_conf()
{
    ++g_initCalls;
}
void ERR_load_crypto_strings()
{
    ++g_initCalls;
}
#endif

#if defined(FAKE_LOCKING)
int CRYPTO_num_locks()
{
    return 41;
}
void CRYPTO_set_locking_callback(LockingFunction in_function)
{
    g_locking = in_function;
}
LockingFunction CRYPTO_get_locking_callback()
{
    return g_locking;
}
void CRYPTO_set_dynlock_create_callback(DynlockCreate in_function)
{
    g_dynCreate = in_function;
}
void CRYPTO_set_dynlock_lock_callback(DynlockLock in_function)
{
    g_dynLock = in_function;
}
void CRYPTO_set_dynlock_destroy_callback(DynlockDestroy in_function)
{
    g_dynDestroy = in_function;
}
#endif

// The entry points of the cipher: enough to be resolved and to make a key.
unsigned long ERR_get_error()
{
    const unsigned long error = g_queuedError;
    g_queuedError = 0;
    return error;
}
void ERR_clear_error()
{
    g_queuedError = 0;
}
void ERR_error_string_n(unsigned long in_error, char* out_text, size_t in_length)
{
    std::strncpy(out_text, 0 == in_error ? "no error" : "fake random source failed", in_length - 1);
    out_text[in_length - 1] = '\0';
}
void* EVP_CIPHER_CTX_new()
{
    return nullptr;
}
void EVP_CIPHER_CTX_free(void*) {}
int EVP_CIPHER_CTX_set_padding(void*, int)
{
    return 0;
}
int EVP_EncryptInit_ex(void*, const void*, void*, const unsigned char*, const unsigned char*)
{
    return 0;
}
int EVP_EncryptUpdate(void*, unsigned char*, int*, const unsigned char*, int)
{
    return 0;
}
int EVP_EncryptFinal_ex(void*, unsigned char*, int*)
{
    return 0;
}
int EVP_DecryptInit_ex(void*, const void*, void*, const unsigned char*, const unsigned char*)
{
    return 0;
}
int EVP_DecryptUpdate(void*, unsigned char*, int*, const unsigned char*, int)
{
    return 0;
}
int EVP_DecryptFinal_ex(void*, unsigned char*, int*)
{
    return 0;
}
const void* EVP_aes_128_cbc()
{
    return nullptr;
}
const void* EVP_aes_256_cbc()
{
    return nullptr;
}
#if !defined(FAKE_NO_RAND)
int RAND_bytes(unsigned char* out_bytes, int in_count)
{
    if (g_failRand)
    {
        g_queuedError = 42;
        return 0;
    }
    std::memset(out_bytes, 0xA5, static_cast<size_t>(in_count));
    return 1;
}
#endif
void OPENSSL_cleanse(void* io_bytes, size_t in_count)
{
    std::memset(io_bytes, 0, in_count);
}

// For the tests.
int fake_init_calls()
{
    return g_initCalls;
}
void fake_fail_rand(bool in_fail)
{
    g_failRand = in_fail;
}
LockingFunction fake_locking_callback()
{
    return g_locking;
}
bool fake_all_callbacks_cleared()
{
    return !g_locking && !g_dynCreate && !g_dynLock && !g_dynDestroy;
}
void fake_install_foreign_callback(LockingFunction in_function)
{
    g_locking = in_function;
}
void* fake_dynlock_create_callback()
{
    return reinterpret_cast<void*>(g_dynCreate);
}
// Makes, takes, leaves and destroys one dynamic lock through the callbacks.
bool fake_exercise_dynlock()
{
    if (!g_dynCreate || !g_dynLock || !g_dynDestroy)
    {
        return false;
    }
    void* lock = g_dynCreate(__FILE__, __LINE__);
    if (!lock)
    {
        return false;
    }
    g_dynLock(1, lock, __FILE__, __LINE__);
    g_dynLock(2, lock, __FILE__, __LINE__);
    g_dynDestroy(lock, __FILE__, __LINE__);
    return true;
}

} // extern "C"
