/*
 * Carries an SSL transport failure together with an optional ready-made error. The exception holds
 * its own heap copy of that error, so the caller's object may end before the exception is caught,
 * and copies of the exception do not share one.
 */
#include "ThriftExtension/TETSSLException.h"

namespace Tavro {
namespace ThriftExtension {

TETSSLException::TETSSLException(TTransportExceptionType in_type, const std::string& in_message)
    : TTransportException(in_type, in_message)
{
}

// A null in_standardized gives an exception without a ready-made error.
TETSSLException::TETSSLException(TTransportExceptionType in_type, const std::string& in_message,
                                 const Support::ErrorException* in_standardized)
    : TTransportException(in_type, in_message),
      m_standardized(in_standardized ? new Support::ErrorException(*in_standardized) : nullptr)
{
}

TETSSLException::TETSSLException(const TETSSLException& in_other)
    : TTransportException(in_other),
      m_standardized(in_other.m_standardized.Get() ? new Support::ErrorException(*in_other.m_standardized.Get())
                                                   : nullptr)
{
}

TETSSLException::~TETSSLException() noexcept = default;

} // namespace ThriftExtension
} // namespace Tavro
