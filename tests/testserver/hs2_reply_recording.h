// The replies of the project's test server as the bytes a client reads them
// in, recorded call by call: seeds of the fuzz entry points of the readers.
#pragma once

#include <thrift-generated/TCLIService.h>
#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>
#include <thrift/transport/TSocket.h>
#include <thrift/transport/TVirtualTransport.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace FerrowFuzz {

namespace hs2 = apache::hive::service::cli::thrift;

// The bytes the client reads, kept from the last Take() on.
class RecordingTransport : public apache::thrift::transport::TVirtualTransport<RecordingTransport>
{
public:
    explicit RecordingTransport(std::shared_ptr<apache::thrift::transport::TTransport> in_inner) : m_inner(std::move(in_inner)) {}
    bool isOpen() const override { return m_inner->isOpen(); }
    void open() override { m_inner->open(); }
    void close() override { m_inner->close(); }
    uint32_t read(uint8_t* out_buffer, uint32_t in_length)
    {
        const uint32_t got = m_inner->read(out_buffer, in_length);
        m_recorded.append(reinterpret_cast<const char*>(out_buffer), got);
        return got;
    }
    void write(const uint8_t* in_buffer, uint32_t in_length) { m_inner->write(in_buffer, in_length); }
    void flush() override { m_inner->flush(); }
    std::string Take() { return std::exchange(m_recorded, std::string()); }

private:
    std::shared_ptr<apache::thrift::transport::TTransport> m_inner;
    std::string m_recorded;
};

class Hs2ReplyRecorder
{
public:
    explicit Hs2ReplyRecorder(int in_port)
        : m_transport(std::make_shared<RecordingTransport>(std::make_shared<apache::thrift::transport::TBufferedTransport>(
              std::make_shared<apache::thrift::transport::TSocket>("127.0.0.1", in_port)))),
          m_client(std::make_shared<apache::thrift::protocol::TBinaryProtocol>(m_transport))
    {
        m_transport->open();
    }
    ~Hs2ReplyRecorder() { m_transport->close(); }

    // Sends the request, then keeps the reply's bytes as a seed after the
    // selector byte in_call.
    template <class Request, class Reply>
    Reply Call(uint8_t in_call, void (hs2::TCLIServiceClient::*in_send)(const Request&),
               void (hs2::TCLIServiceClient::*in_receive)(Reply&), const Request& in_request)
    {
        (m_client.*in_send)(in_request);
        m_transport->Take();
        Reply reply;
        (m_client.*in_receive)(reply);
        m_seeds.push_back(std::string(1, static_cast<char>(in_call)) + m_transport->Take());
        return reply;
    }

    std::vector<std::string>& Seeds() { return m_seeds; }

private:
    std::shared_ptr<RecordingTransport> m_transport;
    hs2::TCLIServiceClient m_client;
    std::vector<std::string> m_seeds;
};

} // namespace FerrowFuzz
