#include "DriverSupport/DSTrustStores.h"

#include <openssl/err.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

namespace Tavro {
namespace DriverSupport {

namespace {

struct StoreFree
{
    void operator()(X509_STORE* in_store) const { X509_STORE_free(in_store); }
};

using StoreHolder = std::unique_ptr<X509_STORE, StoreFree>;

// What tells one version of a file from another without reading it; a
// missing file is a version of its own.
struct FileVersion
{
    bool m_exists = false;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    off_t m_size = 0;
    int64_t m_modifiedSeconds = 0;
    int64_t m_modifiedNanoseconds = 0;

    bool operator==(const FileVersion& in_other) const
    {
        return m_exists == in_other.m_exists && m_device == in_other.m_device && m_inode == in_other.m_inode &&
               m_size == in_other.m_size && m_modifiedSeconds == in_other.m_modifiedSeconds &&
               m_modifiedNanoseconds == in_other.m_modifiedNanoseconds;
    }
};

FileVersion VersionOf(const std::string& in_path)
{
    FileVersion version;
    struct stat status;
    if (0 == ::stat(in_path.c_str(), &status))
    {
        version.m_exists = true;
        version.m_device = status.st_dev;
        version.m_inode = status.st_ino;
        version.m_size = status.st_size;
        version.m_modifiedSeconds = status.st_mtim.tv_sec;
        version.m_modifiedNanoseconds = status.st_mtim.tv_nsec;
    }
    return version;
}

struct CachedStore
{
    FileVersion m_version;
    StoreHolder m_store;
};

// The stores by key: a file's path, or the system store's locations.
class StoreCache
{
public:
    // The store for the key while the file is at its version, else made anew
    // by in_read (null when it fails, which caches nothing). The caller
    // gets a reference of its own.
    template <typename Read>
    DSTrustStore Acquire(const std::string& in_key, const std::string& in_file, Read in_read)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const FileVersion version = VersionOf(in_file);
        auto found = m_stores.find(in_key);
        if (found == m_stores.end() || !(found->second.m_version == version))
        {
            StoreHolder store(X509_STORE_new());
            if (!store)
            {
                return nullptr;
            }
            m_reads.fetch_add(1, std::memory_order_relaxed);
            if (!in_read(store.get()))
            {
                return nullptr;
            }
            CachedStore& cached = m_stores[in_key];
            cached.m_version = version;
            cached.m_store = std::move(store);
            found = m_stores.find(in_key);
        }
        X509_STORE* store = found->second.m_store.get();
        X509_STORE_up_ref(store);
        return DSTrustStore(store, StoreFree());
    }

    uint64_t Reads() const { return m_reads.load(std::memory_order_relaxed); }

private:
    std::mutex m_mutex;
    std::map<std::string, CachedStore> m_stores;
    std::atomic<uint64_t> m_reads{0};
};

StoreCache& Cache()
{
    // The contexts hold references of their own: the stores outlive the
    // cache as long as a context needs them.
    static StoreCache cache;
    return cache;
}

std::string EnvironmentOr(const char* in_name, const char* in_default)
{
    const char* value = std::getenv(in_name);
    return (nullptr != value) ? value : in_default;
}

} // namespace

DSTrustStore DSTrustStores::FileStore(const std::string& in_path)
{
    return Cache().Acquire("file:" + in_path, in_path,
                           [&](X509_STORE* io_store) { return 1 == X509_STORE_load_file(io_store, in_path.c_str()); });
}

DSTrustStore DSTrustStores::SystemStore()
{
    const std::string file = EnvironmentOr(X509_get_default_cert_file_env(), X509_get_default_cert_file());
    const std::string directory = EnvironmentOr(X509_get_default_cert_dir_env(), X509_get_default_cert_dir());
    return Cache().Acquire("system:" + file + "\n" + directory, file, [](X509_STORE* io_store) {
        // As SSL_CTX_set_default_verify_paths: locations that do not exist
        // leave the store without their certificates, not failed.
        X509_STORE_set_default_paths(io_store);
        ERR_clear_error();
        return true;
    });
}

void DSTrustStores::Install(SSL_CTX* io_context, const DSTrustStore& in_store)
{
    SSL_CTX_set1_cert_store(io_context, in_store.get());
}

uint64_t DSTrustStores::GetReadCount()
{
    return Cache().Reads();
}

} // namespace DriverSupport
} // namespace Tavro
