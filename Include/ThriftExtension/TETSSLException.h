// The TLS transport's failure: a Thrift transport exception that may carry
// the standardized connection error to report instead of its own text.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"

#include <thrift/transport/TTransportException.h>

#include <string>

namespace Tavro {
namespace ThriftExtension {

class TETSSLException : public apache::thrift::transport::TTransportException
{
public:
    TETSSLException(TTransportExceptionType in_type, const std::string& in_message);
    // Keeps a copy of the standardized error; null for none.
    TETSSLException(TTransportExceptionType in_type, const std::string& in_message,
                    const Support::ErrorException* in_standardized);
    TETSSLException(const TETSSLException& in_other);
    TETSSLException& operator=(const TETSSLException&) = delete;
    ~TETSSLException() noexcept override;

    const Support::ErrorException* GetStandardizedError() const { return m_standardized.Get(); }

private:
    Support::AutoPtr<Support::ErrorException> m_standardized;
};

} // namespace ThriftExtension
} // namespace Tavro
