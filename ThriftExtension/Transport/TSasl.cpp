/*
 * Drives one SASL library connection through a client negotiation and then encodes and decodes
 * data with what was agreed. SaslInit has to succeed before a TSaslClient is built, because the
 * library refuses new client connections until it is initialised. evaluateChallengeOrResponse then
 * takes the server's messages one after another until the negotiation is complete, and the
 * security properties, wrap and unwrap are meant for use after that. Failed library calls become
 * exceptions, while a property that can't be read falls back to a default.
 */
#include "ThriftExtension/TSasl.h"

namespace sasl {

namespace {

// Largest wrapped frame of the GSSAPI mechanism, its length included.
const uint32_t GSSAPI_MAX_RECEIVE_SIZE = 16777215u;
// Security flag: hand the client's credentials to the server.
const unsigned DELEGATE_CREDENTIALS = 0x20;

} // namespace

TSasl::~TSasl()
{
    if (nullptr != m_connection)
    {
        sasl_dispose(&m_connection);
    }
}

// The connection's own detail says more than the generic text for in_result, so it wins when there
// is one. The bare number is the last resort.
std::string TSasl::ErrorText(int in_result) const
{
    if (nullptr != m_connection)
    {
        const char* detail = sasl_errdetail(m_connection);
        if (nullptr != detail)
        {
            return detail;
        }
    }
    const char* text = sasl_errstring(in_result, nullptr, nullptr);
    return (nullptr != text) ? text : "SASL error " + std::to_string(in_result);
}

// The result points into a buffer the SASL library owns: the caller must not free it, and has to
// use it up before the next wrap on this connection.
uint8_t* TSasl::wrap(const uint8_t* in_data, uint32_t in_offset, uint32_t in_length, uint32_t* out_length)
{
    const char* output = nullptr;
    unsigned outputLength = 0;
    const int result = sasl_encode(m_connection, reinterpret_cast<const char*>(in_data + in_offset), in_length,
                                   &output, &outputLength);
    if (SASL_OK != result)
    {
        throw SaslException(ErrorText(result));
    }
    *out_length = outputLength;
    return reinterpret_cast<uint8_t*>(const_cast<char*>(output));
}

uint8_t* TSasl::unwrap(const uint8_t* in_data, uint32_t in_offset, uint32_t in_length, uint32_t* out_length)
{
    // in_length counts the packet's 4-byte length prefix too, as ReadWrapped passes both together.
    if (in_length > m_maxReceiveSize)
    {
        throw SaslExceedRecBufSizeException();
    }
    const char* output = nullptr;
    unsigned outputLength = 0;
    const int result = sasl_decode(m_connection, reinterpret_cast<const char*>(in_data + in_offset), in_length,
                                   &output, &outputLength);
    if (SASL_OK != result)
    {
        throw SaslException(ErrorText(result));
    }
    *out_length = outputLength;
    return reinterpret_cast<uint8_t*>(const_cast<char*>(output));
}

uint32_t TSasl::GetNegotiatedSSF()
{
    const void* value = nullptr;
    if ((SASL_OK != sasl_getprop(m_connection, SASL_SSF, &value)) || (nullptr == value))
    {
        // 0 means no security layer, which makes the transport send plain length-prefixed frames.
        return 0;
    }
    return static_cast<uint32_t>(*static_cast<const sasl_ssf_t*>(value));
}

// Leaves io_value as it was when the property can't be read, so the caller must set a usable
// default first.
void TSasl::GetMaxOutBuf(uint32_t& io_value)
{
    const void* value = nullptr;
    if ((SASL_OK == sasl_getprop(m_connection, SASL_MAXOUTBUF, &value)) && (nullptr != value))
    {
        io_value = static_cast<uint32_t>(*static_cast<const unsigned*>(value));
    }
}

void TSasl::SaslInit(sasl_callback_t* in_callbacks)
{
    const int result = sasl_client_init(in_callbacks);
    if (SASL_OK != result)
    {
        const char* text = sasl_errstring(result, nullptr, nullptr);
        throw SaslClientImplException((nullptr != text) ? text : "SASL error " + std::to_string(result));
    }
}

TSaslClient::TSaslClient(const std::string& in_mechanisms, const std::string&, const std::string& in_service,
                         const std::string& in_serverName, const std::map<std::string, std::string>& in_properties,
                         sasl_callback_t* in_callbacks)
    : m_mechanisms(in_mechanisms)
{
    int result =
        sasl_client_new(in_service.c_str(), in_serverName.c_str(), nullptr, nullptr, in_callbacks, 0, &m_connection);
    if (SASL_OK != result)
    {
        // The base class is already built here, so its destructor still disposes of the connection
        // when this throws.
        throw SaslServerImplException(ErrorText(result));
    }
    sasl_security_properties_t properties = {};
    // A minimum of 0 lets a mechanism without a security layer be chosen.
    properties.min_ssf = 0;
    properties.max_ssf = 4294967295u;
    properties.maxbufsize = 2147483647u;
    const auto delegate = in_properties.find("DelegateKrbCreds");
    if ((in_properties.end() != delegate) && ("1" == delegate->second))
    {
        properties.security_flags |= DELEGATE_CREDENTIALS;
    }
    result = sasl_setprop(m_connection, SASL_SEC_PROPS, &properties);
    if (SASL_OK != result)
    {
        throw SaslServerImplException(ErrorText(result));
    }
    m_chosenMechanism = in_mechanisms;
}

uint8_t* TSaslClient::evaluateChallengeOrResponse(const uint8_t* in_challenge, uint32_t in_length,
                                                  uint32_t* out_length)
{
    const char* output = nullptr;
    unsigned outputLength = 0;
    sasl_interact_t* interaction = nullptr;
    int result = SASL_OK;
    // The first call starts the negotiation and ignores in_challenge, which may be null. Later
    // calls step it with the server's bytes.
    if (!m_started)
    {
        const char* chosen = nullptr;
        result = sasl_client_start(m_connection, m_mechanisms.c_str(), &interaction, &output, &outputLength, &chosen);
        m_started = true;
        if ((SASL_OK == result || SASL_CONTINUE == result) && (nullptr != chosen))
        {
            m_chosenMechanism = chosen;
            if ("GSSAPI" == m_chosenMechanism)
            {
                m_maxReceiveSize = GSSAPI_MAX_RECEIVE_SIZE;
            }
        }
    }
    else if (0 == in_length)
    {
        *out_length = 0;
        // An empty challenge gets an empty response without a library step, and m_complete stays
        // unchanged.
        return nullptr;
    }
    else
    {
        result = sasl_client_step(m_connection, reinterpret_cast<const char*>(in_challenge), in_length, &interaction,
                                  &output, &outputLength);
    }
    if (SASL_OK == result)
    {
        m_complete = true;
    }
    else if (SASL_CONTINUE != result)
    {
        // This includes a library request for interactive input, since interaction is not answered
        // here.
        throw SaslClientImplException(ErrorText(result));
    }
    *out_length = outputLength;
    return reinterpret_cast<uint8_t*>(const_cast<char*>(output));
}

} // namespace sasl
