// Every HiveServer1 connection: the generated client with one mutex around
// each call, so that calls of several threads on one connection become one
// sequence on the wire.
#pragma once

#include "Support/CriticalSection.h"

#include <thrift-generated/ThriftHive.h>

#include <memory>

namespace Tavro {
namespace Support {
class ILogger;
}

namespace Drune {

class DruneThriftHiveThreadSafeClient : public Apache::Hadoop::Hive::ThriftHiveClient
{
public:
    // The logger outlives the client.
    DruneThriftHiveThreadSafeClient(std::shared_ptr<apache::thrift::protocol::TProtocol> in_protocol,
                                    Support::ILogger* in_log);

    void execute(const std::string& in_query) override;
    void clean() override;

private:
    Support::CriticalSection m_mutex;
    Support::ILogger* m_log;
};

} // namespace Drune
} // namespace Tavro
