/*
 * Keeps one record per open connection, keyed by its own address, which Thrift carries as an
 * opaque context from creation to deletion, and lets a starting thread block until the server
 * listens or has failed.
 */
#include "ServerEvents.h"

namespace FerrowTestServer {

using apache::thrift::protocol::TProtocol;

void* ServerEvents::createContext(std::shared_ptr<TProtocol>, std::shared_ptr<TProtocol>)
{
    auto record = std::make_unique<ConnectionRecord>();
    ConnectionRecord* context = record.get();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_connections.emplace(context, std::move(record));
    return context;
}

void ServerEvents::deleteContext(void* context, std::shared_ptr<TProtocol>, std::shared_ptr<TProtocol>)
{
    // Comes before the lookup, so the slot is freed even when the context is not found and the
    // function returns early.
    m_slots.Release();
    // Declared outside the block so that the sessions end after m_mutex is released, without
    // holding up other connections.
    std::unique_ptr<ConnectionRecord> record;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_connections.find(static_cast<const ConnectionRecord*>(context));
        if (m_connections.end() == found)
        {
            return;
        }
        record = std::move(found->second);
        m_connections.erase(found);
    }
    // Only sessions of a tied transport were recorded on the connection.
    m_state.EndConnection(record->openedSessions);
}

void ServerEvents::SetReady(std::exception_ptr failure)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ready = true;
    m_failure = failure;
    m_changed.notify_all();
}

void ServerEvents::WaitUntilReady()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_ready; });
    if (m_failure)
    {
        std::rethrow_exception(m_failure);
    }
}

} // namespace FerrowTestServer
