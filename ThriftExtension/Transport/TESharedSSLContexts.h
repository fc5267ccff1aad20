// The process's TLS client contexts, one for each set of the settings that
// shape a context. Building a context costs about a third of a whole binary
// connect; the connections of the same settings share one instead. A
// context holds no client sessions, so sharing it resumes nothing.
#pragma once

#include "DriverSupport/DSTrustStores.h"
#include "ThriftExtension/TETSSLSocket.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace apache {
namespace thrift {
namespace transport {

class TESharedSSLContexts
{
public:
    using Make = std::function<std::shared_ptr<TESSLContext>()>;

    // The context of the key while it verifies against the store, else one
    // made by in_make, which replaces it. in_key names every setting that
    // shapes the context but the store: a trust file's new version is a new
    // store, and so a new context.
    static std::shared_ptr<TESSLContext> Get(const std::string& in_key,
                                             const Tavro::DriverSupport::DSTrustStore& in_store, const Make& in_make);

    // How many shared contexts this process made.
    static uint64_t GetMadeCount();
};

} // namespace transport
} // namespace thrift
} // namespace apache
