#include "Support/SecretRedaction.h"
#include "Support/NameCase.h"

#include "Support/tavro_wstring.h"

#include <cstring>
#include <strings.h>

namespace Tavro
{
namespace Support
{
const char* const REDACTED_VALUE = "****";

namespace
{
// Upper-case ASCII fragments; a key containing any of them is secret.
// "AUTHCERT" covers the ZooKeeper digest credential ("ZKAuthCert"), which
// holds a user name and password in clear.
const char* const SECRET_FRAGMENTS[] = { "PWD", "PASSWORD", "SECRET", "TOKEN", "PASS_PHRASE", "KEY", "AUTHCERT" };

// Keys with this prefix carry a custom HTTP header whose value is often a
// bearer token or an API key.
const char HTTP_HEADER_PREFIX[] = "http.header.";

bool ContainsCI(const char* in_text, size_t in_length, const char* in_fragment)
{
    const size_t fragmentLength = std::strlen(in_fragment);
    for (size_t start = 0; start + fragmentLength <= in_length; ++start)
    {
        if (0 == AsciiCompareNoCaseN(in_text + start, in_fragment, fragmentLength))
        {
            return true;
        }
    }
    return false;
}

bool IsSecretKey(const char* in_key, size_t in_length)
{
    const size_t prefixLength = sizeof(HTTP_HEADER_PREFIX) - 1;
    if ((in_length >= prefixLength) && (0 == AsciiCompareNoCaseN(in_key, HTTP_HEADER_PREFIX, prefixLength)))
    {
        return true;
    }
    for (const char* fragment : SECRET_FRAGMENTS)
    {
        if (ContainsCI(in_key, in_length, fragment))
        {
            return true;
        }
    }
    return false;
}
} // namespace

bool IsSecretKey(const char* in_key)
{
    return (nullptr != in_key) && IsSecretKey(in_key, std::strlen(in_key));
}

bool IsSecretKey(const std::string& in_key)
{
    return IsSecretKey(in_key.data(), in_key.size());
}

bool IsSecretKey(const tavro_wstring& in_key)
{
    if (in_key.IsNull())
    {
        return false;
    }
    return IsSecretKey(in_key.GetAsUTF8());
}

std::string RedactForLog(const std::string& in_key, const std::string& in_value)
{
    if (in_value.empty() || !IsSecretKey(in_key))
    {
        return in_value;
    }
    return REDACTED_VALUE;
}

std::string RedactForLog(const char* in_key, const char* in_value)
{
    const std::string value = (nullptr != in_value) ? in_value : "";
    if (value.empty() || !IsSecretKey(in_key))
    {
        return value;
    }
    return REDACTED_VALUE;
}

tavro_wstring RedactForLog(const tavro_wstring& in_key, const tavro_wstring& in_value)
{
    if (in_value.IsEmpty() || !IsSecretKey(in_key))
    {
        return in_value;
    }
    return tavro_wstring(REDACTED_VALUE);
}
} // namespace Support
} // namespace Tavro
