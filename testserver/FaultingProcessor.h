// The processor of one connection: the generated one, with the fault rules
// around it.
#pragma once

#include "ServiceHandler.h"

#include <functional>
#include <optional>

namespace FerrowTestServer {

// Serves the call itself, its reply written into the protocol given.
using ServeInto = std::function<void(apache::thrift::protocol::TProtocol*)>;

// The rules that act around a call, alike on both faces of the server: a
// delay before it; an exception reply or a dropped connection in its place;
// its reply lost with the connection or mangled on the wire (in_serve runs
// the call into memory for those). The dispatch's result when the rule took
// the call; nothing when the call is still to be served as usual.
std::optional<bool> ServeAroundCall(const std::optional<FaultRule>& in_fault, ServiceState& io_state,
                                    apache::thrift::protocol::TProtocol* in, apache::thrift::protocol::TProtocol* out,
                                    const std::string& name, std::int32_t sequenceId, const ServeInto& in_serve);

// The generated processor with the fault rules: those around a call, and the
// page after the one asked for; the rules that answer with a status go to
// the handler.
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
