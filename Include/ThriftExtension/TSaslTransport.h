// Thrift over a SASL-authenticated connection: the negotiation in status
// frames when opened, then length-prefixed data frames, passed through the
// SASL security layer when one was negotiated.
#pragma once

#include "ThriftExtension/TSasl.h"

#include "Support/AutoPtr.h"

#include <thrift/transport/TVirtualTransport.h>

#include <cstdint>
#include <memory>

namespace apache {
namespace thrift {
namespace transport {

enum NegotiationStatus
{
    TSASL_INVALID = -1,
    TSASL_START = 1,
    TSASL_OK = 2,
    TSASL_BAD = 3,
    TSASL_ERROR = 4,
    TSASL_COMPLETE = 5
};

class TSaslTransport : public TVirtualTransport<TSaslTransport>
{
public:
    // The largest negotiation payload accepted; a longer one is refused
    // before anything is allocated.
    static const uint32_t MAX_NEGOTIATION_PAYLOAD = 16u * 1024u * 1024u;
    static const uint32_t WRITE_BUFFER_SIZE = 65535u;

    // The read buffer takes in_bufferSize clamped to 1024 .. 65536.
    TSaslTransport(std::shared_ptr<sasl::TSasl> in_sasl, std::shared_ptr<TTransport> in_transport,
                   uint32_t in_bufferSize);
    ~TSaslTransport() override;

    bool isOpen() const override { return m_transport->isOpen(); }
    bool peek() override { return m_transport->peek(); }
    void open() override;
    void close() override { m_transport->close(); }
    uint32_t read(uint8_t* out_buffer, uint32_t in_length);
    void write(const uint8_t* in_buffer, uint32_t in_length);
    void flush() override;

    void sendSaslMessage(NegotiationStatus in_status, const uint8_t* in_payload, uint32_t in_length,
                         bool in_flush = true);
    // The payload stays the transport's until the next frame.
    uint8_t* receiveSaslMessage(NegotiationStatus* out_status, uint32_t* out_length);
    uint32_t readLength();

    uint32_t GetReadBufferSize() const { return m_readBufferSize; }
    bool IsWrapping() const { return m_shouldWrap; }
    uint32_t GetMaxOutBuf() const { return m_maxOutBuf; }

protected:
    virtual void handleSaslStartMessage() = 0;

    std::shared_ptr<TTransport> m_transport;
    std::shared_ptr<sasl::TSasl> m_sasl;
    bool m_isClient;

private:
    void SendBytes(const uint8_t* in_data, uint32_t in_length);
    uint32_t ReadPlain(uint8_t* out_buffer, uint32_t in_length);
    uint32_t ReadWrapped(uint8_t* out_buffer, uint32_t in_length);

    bool m_shouldWrap;
    Tavro::Support::AutoArrayPtr<uint8_t> m_negotiationBuffer;
    uint32_t m_maxOutBuf;
    Tavro::Support::AutoArrayPtr<uint8_t> m_writeBuffer;
    uint32_t m_writeFill;
    uint32_t m_frameRemaining;
    uint32_t m_readBufferSize;
    Tavro::Support::AutoArrayPtr<uint8_t> m_readBuffer;
    uint32_t m_readPosition;
    uint32_t m_readEnd;
    Tavro::Support::AutoArrayPtr<uint8_t> m_wrappedFrame;
    const uint8_t* m_decoded;
    uint32_t m_decodedRemaining;
};

class TSaslClientTransport : public TSaslTransport
{
public:
    TSaslClientTransport(std::shared_ptr<sasl::TSasl> in_sasl, std::shared_ptr<TTransport> in_transport,
                         uint32_t in_bufferSize)
        : TSaslTransport(in_sasl, in_transport, in_bufferSize)
    {
    }

protected:
    // The mechanism name (status 1), then the initial response (status 2).
    void handleSaslStartMessage() override;
};

} // namespace transport
} // namespace thrift
} // namespace apache
