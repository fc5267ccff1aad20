// The server side of Thrift over HTTP: each POST's body is one call's
// input, the call's output goes back as the reply's body. Requests whose
// credentials fail, whose path is unknown or whose scripted reply replaces
// the call are answered here and never reach the processor.
#pragma once

#include "HttpExchanges.h"

#include <thrift/transport/TVirtualTransport.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace FerrowTestServer {

class HttpServerTransport
    : public apache::thrift::transport::TVirtualTransport<HttpServerTransport>
{
public:
    HttpServerTransport(std::shared_ptr<apache::thrift::transport::TTransport> inner,
                        std::shared_ptr<HttpExchanges> exchanges);

    bool isOpen() const override;
    bool peek() override;
    void open() override;
    void close() override;

    uint32_t read(uint8_t* buffer, uint32_t length);
    void write(const uint8_t* buffer, uint32_t length);
    void flush() override;

private:
    // Answers requests until one goes to the processor; false at the end of
    // the connection.
    bool NextCall();
    bool ReadRequest(HttpRequestRecord& request);
    // A line without its CR LF; false at the end of the stream.
    bool ReadLine(std::string& line);
    bool Fill();
    std::string ReadBytes(std::size_t count);
    void Send(int number, const HttpReply& reply, const std::string& body);

    std::shared_ptr<apache::thrift::transport::TTransport> m_inner;
    std::shared_ptr<HttpExchanges> m_exchanges;
    std::string m_input;     // read from the peer, not yet parsed
    std::string m_body;      // the current call's input
    std::size_t m_bodyAt = 0;
    std::string m_output;    // the current call's output
    int m_call = 0;          // the number of the request being processed
    int m_connection = 0;    // the connection's number, given at its first request
    bool m_replied = false;  // a reply was sent on this connection
    bool m_signedInByCredentials = false; // the request being answered, not by its cookie
    bool m_ended = false;    // the connection was closed after a reply
};

class HttpServerTransportFactory : public apache::thrift::transport::TTransportFactory
{
public:
    explicit HttpServerTransportFactory(std::shared_ptr<HttpExchanges> exchanges);
    std::shared_ptr<apache::thrift::transport::TTransport>
    getTransport(std::shared_ptr<apache::thrift::transport::TTransport> inner) override;

private:
    std::shared_ptr<HttpExchanges> m_exchanges;
    // The server asks for the input and then the output transport of each
    // connection: both must be one, since a reply answers its request. The
    // input one waits here for the second request.
    std::mutex m_mutex;
    apache::thrift::transport::TTransport* m_pendingInner = nullptr;
    std::shared_ptr<apache::thrift::transport::TTransport> m_pending;
};

} // namespace FerrowTestServer
