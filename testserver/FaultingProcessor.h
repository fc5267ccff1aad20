// The processor of one connection: the generated one, with the fault rules
// around it.
#pragma once

#include "ServiceHandler.h"

namespace FerrowTestServer {

// The generated processor with the fault rules: a delay before the call, an
// exception reply or a dropped connection in its place, or its reply mangled
// on the wire; the rules that answer with a status go to the handler.
class FaultingProcessor : public hive::TCLIServiceProcessor
{
public:
    FaultingProcessor(std::shared_ptr<ServiceHandler> handler, ServiceState& state)
        : hive::TCLIServiceProcessor(handler), m_handler(std::move(handler)), m_state(state)
    {
    }

protected:
    bool dispatchCall(apache::thrift::protocol::TProtocol* in, apache::thrift::protocol::TProtocol* out,
                      const std::string& name, std::int32_t sequenceId, void* context) override;

private:
    bool ServeMangled(apache::thrift::protocol::TProtocol* in, apache::thrift::protocol::TProtocol* out,
                      const std::string& name, std::int32_t sequenceId, void* context, FaultKind kind);
    void ServeOpenSession(apache::thrift::protocol::TProtocol* in, apache::thrift::protocol::TProtocol* out,
                          std::int32_t sequenceId);
    void ServeNextPage(apache::thrift::protocol::TProtocol* in, apache::thrift::protocol::TProtocol* out,
                       std::int32_t sequenceId);

    std::shared_ptr<ServiceHandler> m_handler;
    ServiceState& m_state;
};

// One handler and processor per connection.
class ConnectionProcessorFactory : public apache::thrift::TProcessorFactory
{
public:
    explicit ConnectionProcessorFactory(ServiceState& state) : m_state(state) {}
    std::shared_ptr<apache::thrift::TProcessor> getProcessor(const apache::thrift::TConnectionInfo& info) override;

private:
    ServiceState& m_state;
};

} // namespace FerrowTestServer
