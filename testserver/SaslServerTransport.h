// The test server's SASL transport over Cyrus SASL's server API, written
// apart from the driver's client so that each side checks the other.
// Negotiation frames are a status byte, a 4-byte big-endian length and the
// payload: the client's START names the mechanism, its OK carries the
// initial response, the server answers OK with each challenge, COMPLETE when
// done and BAD with the library's detail when the client failed. Data frames
// are a 4-byte length and the bytes, wrapped by the security layer when one
// was negotiated. The negotiation runs at the first read or write, in the
// connection's own thread.
#pragma once

#include <TestServer/SaslOptions.h>

#include <thrift/transport/TVirtualTransport.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct sasl_conn;
struct sasl_callback;

namespace FerrowTestServer {

class SaslServerTransport : public apache::thrift::transport::TVirtualTransport<SaslServerTransport>
{
public:
    SaslServerTransport(std::shared_ptr<apache::thrift::transport::TTransport> inner, SaslOptions options);
    ~SaslServerTransport() override;
    SaslServerTransport(const SaslServerTransport&) = delete;
    SaslServerTransport& operator=(const SaslServerTransport&) = delete;

    bool isOpen() const override;
    bool peek() override;
    void open() override {}
    void close() override;
    uint32_t read(uint8_t* buffer, uint32_t length);
    void write(const uint8_t* buffer, uint32_t length);
    void flush() override;
    const std::string getOrigin() const override;

private:
    void Negotiate();
    void EnsureNegotiated();
    void ReadDataFrame();
    void WriteNegotiationFrame(unsigned char status, const std::string& payload);
    std::string ReadNegotiationFrame(unsigned char& status);
    std::string ReadBytes(uint32_t count, uint32_t limit);
    uint32_t ReadLength();
    void Fail(const std::string& detail);

    std::shared_ptr<apache::thrift::transport::TTransport> m_inner;
    SaslOptions m_options;
    std::vector<sasl_callback> m_callbacks;
    sasl_conn* m_connection = nullptr;
    bool m_negotiated = false;
    unsigned m_ssf = 0;
    uint32_t m_maxOut = 0; // the largest plain piece one wrapped packet takes
    std::string m_readBuffer;
    std::size_t m_readPosition = 0;
    std::string m_writeBuffer;
};

// Wraps each accepted connection once: Thrift's servers ask for the input
// and then the output transport of the same connection.
class SaslServerTransportFactory : public apache::thrift::transport::TTransportFactory
{
public:
    explicit SaslServerTransportFactory(SaslOptions options);
    std::shared_ptr<apache::thrift::transport::TTransport> getTransport(
        std::shared_ptr<apache::thrift::transport::TTransport> inner) override;

private:
    SaslOptions m_options;
    std::mutex m_mutex;
    // Wrapped for the input side, until the output side asks.
    std::shared_ptr<apache::thrift::transport::TTransport> m_pending;
    const apache::thrift::transport::TTransport* m_pendingInner = nullptr;
};

} // namespace FerrowTestServer
