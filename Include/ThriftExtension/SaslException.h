// Failures of the SASL client: negotiation, the SASL library, or a peer that
// broke the SASL framing.
#pragma once

#include <stdexcept>
#include <string>

namespace sasl {

class SaslException : public std::runtime_error
{
public:
    enum Kind
    {
        // The SASL library refused or failed a step.
        SASL_LIBRARY_ERROR,
        // The peer's message broke the negotiation protocol.
        SASL_PROTOCOL_ERROR,
        // The server ended the negotiation with a failure.
        SASL_AUTHENTICATION_FAILED
    };

    explicit SaslException(const std::string& in_message, Kind in_kind = SASL_LIBRARY_ERROR)
        : std::runtime_error(in_message), m_kind(in_kind)
    {
    }

    Kind GetKind() const { return m_kind; }

private:
    Kind m_kind;
};

} // namespace sasl
