// The HiveServer1 face of the test server: the generated ThriftHive service
// over the same SQL engine and call record. A connection is its own
// session, with the default schema current until a USE changes it.
#pragma once

#include "ServiceState.h"

#include <thrift-generated/ThriftHive.h>

#include <map>
#include <memory>
#include <string>

namespace FerrowTestServer {

class HiveServer1Handler : public Apache::Hadoop::Hive::ThriftHiveIf
{
public:
    explicit HiveServer1Handler(ServiceState& state);

    // Runs the statement; a refused one raises HiveServerException with the
    // engine's message.
    void execute(const std::string& query) override;
    // Forgets the last statement's result.
    void clean() override;

private:
    ServiceState& m_state;
    SessionDatabase m_db;
    std::map<std::string, std::string> m_conf;
    ResultTable m_lastResult;
};

// One HiveServer1 handler and processor per connection.
class HiveServer1ProcessorFactory : public apache::thrift::TProcessorFactory
{
public:
    explicit HiveServer1ProcessorFactory(ServiceState& state) : m_state(state) {}
    std::shared_ptr<apache::thrift::TProcessor> getProcessor(const apache::thrift::TConnectionInfo& info) override;

private:
    ServiceState& m_state;
};

} // namespace FerrowTestServer
