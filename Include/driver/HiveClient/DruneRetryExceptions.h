// The control-flow exceptions between the HTTP transport and the HTTP retry
// client, and the signal to the fetch logic that a fetch was repeated.
#pragma once

#include <thrift/TApplicationException.h>
#include <thrift/Thrift.h>

#include <string>

namespace Tavro {
namespace Drune {

// Wait as the answer's Retry-After value says, then repeat the call.
class DruneRetryException : public apache::thrift::TException
{
public:
    DruneRetryException() : apache::thrift::TException(std::string()) {}
    explicit DruneRetryException(const std::string& in_message) : apache::thrift::TException(in_message) {}
};

// Retry-After waiting has used up its time-out.
class DruneRetryTimeoutException : public apache::thrift::TApplicationException
{
public:
    explicit DruneRetryTimeoutException(const std::string& in_message)
        : apache::thrift::TApplicationException(apache::thrift::TApplicationException::UNKNOWN, in_message)
    {
    }
};

// A FetchResults call completed after a Retry-After wait; its response is
// complete.
class DruneRetryOccuredException
{
};

} // namespace Drune
} // namespace Tavro
