#pragma once

#include "SQLEngine/PushedParamData.h"
#include "Support/CriticalSection.h"

#include <cstdint>
#include <map>

namespace Tavro {
namespace SQLEngine {

// The pieces pushed before an execution (SQLPutData in the classic mode), by
// parameter set. An execution reads them through a reference; a cancel that
// clears the cache while a reference is held leaves the pieces in place until
// the last reference goes, so a running set never sees its data freed.
class DSIExtParameterCacheManager
{
public:
    using ParameterCache = std::map<uint64_t, PushedParamDataMap>;

    // Keeps the manager's pieces alive while it lives.
    class ParameterCacheReference
    {
    public:
        explicit ParameterCacheReference(DSIExtParameterCacheManager& in_manager);
        ParameterCacheReference(const ParameterCacheReference& in_other);
        ParameterCacheReference& operator=(const ParameterCacheReference& in_other);
        ~ParameterCacheReference();

        // The map is changed only by the one thread that runs the statement.
        ParameterCache& GetParameterCache() const;

    private:
        DSIExtParameterCacheManager* m_manager;
    };

    DSIExtParameterCacheManager();
    // Every reference must be gone.
    ~DSIExtParameterCacheManager();

    DSIExtParameterCacheManager(const DSIExtParameterCacheManager&) = delete;
    DSIExtParameterCacheManager& operator=(const DSIExtParameterCacheManager&) = delete;

    ParameterCacheReference GetParameterCacheReference();
    // Clears now when no reference is held, else when the last one goes.
    void ClearCache();

    // For tests and diagnostics: the references held and the sets cached.
    uint64_t GetReferenceCount();
    size_t GetCachedSetCount();

private:
    void AddReference();
    void ReleaseReference();
    // The caller holds the lock.
    void Clear();

    Support::CriticalSection m_lock;
    uint64_t m_size;
    bool m_isClearPending;
    ParameterCache m_cache;
};

} // namespace SQLEngine
} // namespace Tavro
