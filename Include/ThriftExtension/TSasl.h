// One Cyrus SASL client connection: the start and steps of the exchange, the
// security layer's encoding and decoding, the negotiated properties; and the
// SASL failures beside sasl::SaslException.
#pragma once

#include "ThriftExtension/SaslException.h"

#include <thrift/transport/TTransportException.h>

#include <sasl/sasl.h>

#include <cstdint>
#include <map>
#include <string>

namespace sasl {

// The library refused a start or a step, or asked for an interaction.
class SaslClientImplException : public SaslException
{
public:
    explicit SaslClientImplException(const std::string& in_message) : SaslException(in_message) {}
};

// The client connection or its properties could not be made.
class SaslServerImplException : public SaslException
{
public:
    explicit SaslServerImplException(const std::string& in_message) : SaslException(in_message) {}
};

// A wrapped frame longer than the largest one the mechanism accepts.
class SaslExceedRecBufSizeException : public apache::thrift::transport::TTransportException
{
public:
    SaslExceedRecBufSizeException() : TTransportException(TTransportException::UNKNOWN) {}
};

class TSasl
{
public:
    virtual ~TSasl();
    TSasl(const TSasl&) = delete;
    TSasl& operator=(const TSasl&) = delete;

    // The response stays the library's until the next call.
    virtual uint8_t* evaluateChallengeOrResponse(const uint8_t* in_challenge, uint32_t in_length,
                                                 uint32_t* out_length) = 0;
    virtual std::string getMechanismName() { return m_chosenMechanism; }
    virtual bool hasInitialResponse() { return false; }

    bool isComplete() const { return m_complete; }
    // Encoded bytes carry their own 4-byte length; the library owns them
    // until the next call.
    uint8_t* wrap(const uint8_t* in_data, uint32_t in_offset, uint32_t in_length, uint32_t* out_length);
    // in_data is a whole wrapped frame, its 4-byte length included.
    uint8_t* unwrap(const uint8_t* in_data, uint32_t in_offset, uint32_t in_length, uint32_t* out_length);
    // 0 when it cannot be read.
    uint32_t GetNegotiatedSSF();
    // Unchanged when it cannot be read.
    void GetMaxOutBuf(uint32_t& io_value);
    // The longest wrapped frame accepted, its length included.
    uint32_t GetMaxReceiveSize() const { return m_maxReceiveSize; }

    // Starts the client side of the library; SaslClientImplException with the
    // library's text when it refuses.
    static void SaslInit(sasl_callback_t* in_callbacks);

protected:
    TSasl() = default;
    // The library's detail text for the connection, else its text for the
    // result code.
    std::string ErrorText(int in_result) const;

    sasl_conn_t* m_connection = nullptr;
    bool m_complete = false;
    uint32_t m_maxReceiveSize = 2147483647u;
    std::string m_chosenMechanism;
};

class TSaslClient : public TSasl
{
public:
    // The authorization identity is accepted and not used. The callbacks
    // must outlive the client.
    TSaslClient(const std::string& in_mechanisms, const std::string& in_authorizationId,
                const std::string& in_service, const std::string& in_serverName,
                const std::map<std::string, std::string>& in_properties, sasl_callback_t* in_callbacks);

    uint8_t* evaluateChallengeOrResponse(const uint8_t* in_challenge, uint32_t in_length,
                                         uint32_t* out_length) override;
    bool hasInitialResponse() override { return true; }

private:
    std::string m_mechanisms;
    bool m_started = false;
};

} // namespace sasl
