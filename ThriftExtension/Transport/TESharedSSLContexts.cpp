#include "TESharedSSLContexts.h"

#include <atomic>
#include <map>
#include <mutex>

namespace apache {
namespace thrift {
namespace transport {

namespace {

struct SharedContext
{
    // Kept so that the store cannot be freed and another made at its
    // address while the context is cached for it.
    Tavro::DriverSupport::DSTrustStore m_store;
    std::shared_ptr<TESSLContext> m_context;
};

class Registry
{
public:
    std::shared_ptr<TESSLContext> Get(const std::string& in_key, const Tavro::DriverSupport::DSTrustStore& in_store,
                                      const TESharedSSLContexts::Make& in_make)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_contexts.find(in_key);
        if (found != m_contexts.end() && found->second.m_store == in_store)
        {
            return found->second.m_context;
        }
        // A context that fails to build leaves the one cached before.
        std::shared_ptr<TESSLContext> made = in_make();
        m_made.fetch_add(1, std::memory_order_relaxed);
        m_contexts[in_key] = SharedContext{in_store, made};
        return made;
    }

    uint64_t Made() const { return m_made.load(std::memory_order_relaxed); }

private:
    std::mutex m_mutex;
    std::map<std::string, SharedContext> m_contexts;
    std::atomic<uint64_t> m_made{0};
};

Registry& Contexts()
{
    // Made after OpenSSL is set up (a factory does that first), so freed
    // before OpenSSL's own clean-up at exit.
    static Registry registry;
    return registry;
}

} // namespace

std::shared_ptr<TESSLContext> TESharedSSLContexts::Get(const std::string& in_key,
                                                       const Tavro::DriverSupport::DSTrustStore& in_store,
                                                       const Make& in_make)
{
    return Contexts().Get(in_key, in_store, in_make);
}

uint64_t TESharedSSLContexts::GetMadeCount()
{
    return Contexts().Made();
}

} // namespace transport
} // namespace thrift
} // namespace apache
