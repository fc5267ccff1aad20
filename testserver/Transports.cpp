#include "Transports.h"

#include "HttpTransports.h"
#include "SaslServerTransport.h"
#include "TlsServerContext.h"

#include <thrift/transport/TBufferTransports.h>
#include <thrift/transport/TSSLServerSocket.h>
#include <thrift/transport/TServerSocket.h>

namespace FerrowTestServer {

using namespace apache::thrift::transport;

namespace {

// Buffered binary connections with a write buffer that holds a page of
// results: Thrift's own factory writes through 512 bytes at a time, one send
// per two dozen short strings, which made the server, not the client under
// test, the cost of every large fetch.
class PageBufferedTransportFactory : public TTransportFactory
{
public:
    std::shared_ptr<TTransport> getTransport(std::shared_ptr<TTransport> transport) override
    {
        return std::make_shared<TBufferedTransport>(transport, READ_BUFFER_BYTES, WRITE_BUFFER_BYTES);
    }

private:
    static constexpr uint32_t READ_BUFFER_BYTES = 512;
    static constexpr uint32_t WRITE_BUFFER_BYTES = 256 * 1024;
};

// A listening socket that hands a connection on only once a worker slot is
// free; one that waited the login time-out for it is closed unanswered, and
// the next one is accepted. The wait is in the accepting thread, as in
// HiveServer2, so connections behind it wait in the listen queue.
template <class ServerSocket>
class WorkerLimitedSocket : public ServerSocket
{
public:
    template <class... Arguments>
    explicit WorkerLimitedSocket(WorkerSlots& slots, Arguments&&... arguments)
        : ServerSocket(std::forward<Arguments>(arguments)...), m_slots(slots)
    {
    }

protected:
    std::shared_ptr<TTransport> acceptImpl() override
    {
        for (;;)
        {
            std::shared_ptr<TTransport> client = ServerSocket::acceptImpl();
            if (m_slots.Acquire())
            {
                return client;
            }
            client->close();
        }
    }

private:
    WorkerSlots& m_slots;
};

} // namespace

std::shared_ptr<TServerTransport> MakeServerTransport(const ServerOptions& options,
                                                      const std::shared_ptr<HttpExchanges>& http,
                                                      const HandshakeHook& onHandshake, WorkerSlots* slots)
{
    switch (options.transport)
    {
    case TransportKind::Binary:
        break;
    case TransportKind::Http:
    case TransportKind::Https:
        return MakeHttpServerTransport(options, http, onHandshake);
    }
    if (options.tls.Enabled())
    {
        if (slots)
        {
            return std::make_shared<WorkerLimitedSocket<TSSLServerSocket>>(
                *slots, options.host, options.port, MakeTlsSocketFactory(options.tls, onHandshake));
        }
        return std::make_shared<TSSLServerSocket>(options.host, options.port, MakeTlsSocketFactory(options.tls, onHandshake));
    }
    if (slots)
    {
        return std::make_shared<WorkerLimitedSocket<TServerSocket>>(*slots, options.host, options.port);
    }
    return std::make_shared<TServerSocket>(options.host, options.port);
}

std::shared_ptr<TTransportFactory> MakeTransportFactory(const ServerOptions& options,
                                                        const std::shared_ptr<HttpExchanges>& http)
{
    switch (options.transport)
    {
    case TransportKind::Binary:
        break;
    case TransportKind::Http:
    case TransportKind::Https:
        return MakeHttpTransportFactory(http);
    }
    if (options.sasl.Enabled())
    {
        return std::make_shared<SaslServerTransportFactory>(options.sasl);
    }
    return std::make_shared<PageBufferedTransportFactory>();
}

int BoundPort(TServerTransport& transport)
{
    return static_cast<TServerSocket&>(transport).getPort();
}

} // namespace FerrowTestServer
