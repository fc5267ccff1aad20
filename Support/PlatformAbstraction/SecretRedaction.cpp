#include "Support/SecretRedaction.h"
#include "Support/NameCase.h"
#include "Support/NumberCast.h"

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
// The keys whose values are secrets, compared case-insensitively: every
// password, encrypted password, pass phrase, token, client secret and
// credential the driver reads, under each of its names. A key is secret by
// this list and not by the look of its name: "ZKUriLookupKey",
// "LCaseSspKeyName" and "OCIMaxTokenSize" are shown as they are.
const char* const SECRET_KEYS[] = { "PWD",
                                    "Password",
                                    "EncryptedPWD",
                                    "AnonymousPWD",
                                    "ProxyPWD",
                                    "ProxyEncryptedPWD",
                                    "ClientPrivateKeyPWD",
                                    "ClientPrivateKeyPassword",
                                    "EncryptedClientPrivateKeyPWD",
                                    "keyFilePassword",
                                    "EncryptedKeyFilePassword",
                                    "KerberosPassword",
                                    "TrustStorePwd",
                                    "SSLKeyPassPhrase",
                                    "pass_phrase",
                                    "Auth_AccessToken",
                                    "Auth_Encrypted_Access_Token",
                                    "Auth_RefreshToken",
                                    "Auth_Client_Secret",
                                    "Auth_Encrypted_Client_Secret",
                                    "ZKAuthCert" };

// Keys with this prefix carry a custom HTTP header whose value is often a
// bearer token or an API key.
const char HTTP_HEADER_PREFIX[] = "http.header.";
// The keys of a second endpoint: "OAuth_PWD" is as secret as "PWD".
const char* const ENDPOINT_PREFIXES[] = { "OAuth_", "QLSD_" };
// Server-side properties: the rest of the name is the server's, not ours.
const char SERVER_PROPERTY_PREFIX[] = "SSP_";

// Upper-case ASCII fragments of the names of server-side properties that
// hold secrets ("fs.s3a.secret.key", "javax.jdo.option.ConnectionPassword"):
// those names are the server's, so no list of ours can hold them.
const char* const SECRET_PROPERTY_FRAGMENTS[] = { "PWD", "PASSWORD", "SECRET", "TOKEN", "PASS_PHRASE", "KEY", "CREDENTIAL" };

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

bool StartsWithCI(const char* in_text, size_t in_length, const char* in_prefix)
{
    const size_t prefixLength = std::strlen(in_prefix);
    return (in_length >= prefixLength) && (0 == AsciiCompareNoCaseN(in_text, in_prefix, prefixLength));
}

bool IsListedSecretKey(const char* in_key, size_t in_length)
{
    for (const char* secret : SECRET_KEYS)
    {
        if ((std::strlen(secret) == in_length) && (0 == AsciiCompareNoCaseN(in_key, secret, in_length)))
        {
            return true;
        }
    }
    return false;
}

bool IsSecretPropertyName(const char* in_name, size_t in_length)
{
    for (const char* fragment : SECRET_PROPERTY_FRAGMENTS)
    {
        if (ContainsCI(in_name, in_length, fragment))
        {
            return true;
        }
    }
    return false;
}

bool IsSecretKey(const char* in_key, size_t in_length)
{
    if (StartsWithCI(in_key, in_length, HTTP_HEADER_PREFIX) || IsListedSecretKey(in_key, in_length))
    {
        return true;
    }
    const size_t propertyPrefixLength = sizeof(SERVER_PROPERTY_PREFIX) - 1;
    if (StartsWithCI(in_key, in_length, SERVER_PROPERTY_PREFIX))
    {
        return IsSecretPropertyName(in_key + propertyPrefixLength, in_length - propertyPrefixLength);
    }
    for (const char* prefix : ENDPOINT_PREFIXES)
    {
        const size_t prefixLength = std::strlen(prefix);
        if (StartsWithCI(in_key, in_length, prefix) &&
            IsListedSecretKey(in_key + prefixLength, in_length - prefixLength))
        {
            return true;
        }
    }
    return false;
}
const char SET_KEYWORD[] = "SET";

bool IsBlank(char in_character)
{
    return (' ' == in_character) || ('\t' == in_character) || ('\n' == in_character) || ('\r' == in_character) ||
           ('\f' == in_character) || ('\v' == in_character);
}

// Where the value of a SET statement with a secret-named key begins, or npos
// when the text is no such statement or its value is empty.
size_t SecretSetValueStart(const std::string& in_statement)
{
    const size_t length = in_statement.size();
    size_t position = 0;
    while ((position < length) && IsBlank(in_statement[position]))
    {
        ++position;
    }
    const size_t keywordLength = sizeof(SET_KEYWORD) - 1;
    if (!StartsWithCI(in_statement.data() + position, length - position, SET_KEYWORD) ||
        (position + keywordLength >= length) || !IsBlank(in_statement[position + keywordLength]))
    {
        return std::string::npos;
    }
    const size_t equals = in_statement.find('=', position + keywordLength);
    if (std::string::npos == equals)
    {
        return std::string::npos;
    }
    size_t keyStart = position + keywordLength;
    while ((keyStart < equals) && IsBlank(in_statement[keyStart]))
    {
        ++keyStart;
    }
    size_t keyEnd = equals;
    while ((keyEnd > keyStart) && IsBlank(in_statement[keyEnd - 1]))
    {
        --keyEnd;
    }
    const char* key = in_statement.data() + keyStart;
    const size_t keyLength = keyEnd - keyStart;
    if ((0 == keyLength) || !(IsSecretPropertyName(key, keyLength) || IsSecretKey(key, keyLength)))
    {
        return std::string::npos;
    }
    size_t valueStart = equals + 1;
    while ((valueStart < length) && IsBlank(in_statement[valueStart]))
    {
        ++valueStart;
    }
    return (valueStart < length) ? valueStart : std::string::npos;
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

std::string RedactPropertyForLog(const std::string& in_name, const std::string& in_value)
{
    if (in_value.empty() || !IsSecretPropertyName(in_name.data(), in_name.size()))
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

std::string RedactStatementForLog(const std::string& in_statement)
{
    const size_t valueStart = SecretSetValueStart(in_statement);
    if (std::string::npos == valueStart)
    {
        return in_statement;
    }
    return in_statement.substr(0, valueStart) + REDACTED_VALUE;
}

tavro_wstring RedactStatementForLog(const tavro_wstring& in_statement)
{
    if (in_statement.IsNull())
    {
        return in_statement;
    }
    const std::string text = in_statement.GetAsUTF8();
    const size_t valueStart = SecretSetValueStart(text);
    if (std::string::npos == valueStart)
    {
        return in_statement;
    }
    const std::string redacted = text.substr(0, valueStart) + REDACTED_VALUE;
    return tavro_wstring(redacted.data(), tavro_number_cast_throw<int32_t>(redacted.size(), __func__, __FILE__, __LINE__),
                         ENC_UTF_8);
}
} // namespace Support
} // namespace Tavro
