// What the server does as it starts and as client connections come and go:
// it tells Start that it listens, and it ends the sessions a connection
// opened when that connection closes, as HiveServer2's binary transport does
// (its server event handler's deleteContext).
#pragma once

#include "ServiceHandler.h"
#include "WorkerSlots.h"

#include <thrift/server/TServer.h>

#include <condition_variable>
#include <exception>
#include <map>
#include <memory>
#include <mutex>

namespace FerrowTestServer {

class ServerEvents : public apache::thrift::server::TServerEventHandler
{
public:
    // Each connection served held one of the slots; it frees it as it ends.
    ServerEvents(ServiceState& state, WorkerSlots& slots) : m_state(state), m_slots(slots) {}

    void preServe() override { SetReady(nullptr); }
    // Each connection's record, handed to its calls as their context.
    void* createContext(std::shared_ptr<apache::thrift::protocol::TProtocol> input,
                        std::shared_ptr<apache::thrift::protocol::TProtocol> output) override;
    void deleteContext(void* context, std::shared_ptr<apache::thrift::protocol::TProtocol> input,
                       std::shared_ptr<apache::thrift::protocol::TProtocol> output) override;

    // The server listens (null), or why it never will.
    void SetReady(std::exception_ptr failure);
    // Waits for SetReady; rethrows what kept the server from listening.
    void WaitUntilReady();

private:
    ServiceState& m_state;
    WorkerSlots& m_slots;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_ready = false;
    std::exception_ptr m_failure;
    std::map<const ConnectionRecord*, std::unique_ptr<ConnectionRecord>> m_connections;
};

} // namespace FerrowTestServer
