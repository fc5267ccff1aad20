// The source of Kerberos tokens for the HTTP Negotiate header; the product
// implements it over its GSSAPI client.
#pragma once

#include <cstddef>

namespace Tavro {
namespace ThriftExtension {

class ITEKerberosTokenFactory
{
public:
    virtual ~ITEKerberosTokenFactory() = default;

    // A new token: the caller owns the array and frees it with delete[].
    // Failures are raised.
    virtual unsigned char* GetToken(size_t& out_length) = 0;
};

} // namespace ThriftExtension
} // namespace Tavro
