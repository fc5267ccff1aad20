// Connection-error standardization, encodings, header attributes, URL
// decoding, token expiry and the small switches of TEUtils. The query-text
// helpers are in TEQueryText.cpp.
#include "ThriftExtension/TEUtils.h"

#include "TEErrors.h"
#include "TELogLines.h"

#include "ThriftExtension/ITEKerberosTokenFactory.h"
#include "ThriftExtension/SaslException.h"
#include "ThriftExtension/TETSSLException.h"

#include "DriverSupport/DSEncryptionUtils.h"
#include "Support/AutoPtr.h"
#include "Support/NarrowStringUtilities.h"
#include "Support/NumberCast.h"
#include "Support/NumberConverter.h"

#include <openssl/err.h>
#include <rapidjson/document.h>
#include <thrift/TOutput.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <mutex>
#include <vector>

namespace Tavro {
namespace ThriftExtension {

using apache::thrift::transport::TTransportException;

namespace {

const char* const CLASS_NAME = "TEUtils";

// Case-sensitive search anywhere in the text.
bool Contains(const char* in_text, const char* in_part)
{
    return nullptr != std::strstr(in_text, in_part);
}

// What a time-out tells the user instead of the transport's own text (a
// library constant): the wait and the key that sets it.
const char TIMED_OUT_DETAIL[] = "the server sent no answer within the socket time-out (SocketTimeout)";

// Passes the transport's text, or the time-out detail, as the one parameter of the message.
[[noreturn]] void ThrowWithWhat(const char* in_key, const char* in_what)
{
    ThrowTEError(in_key, {in_what});
}

// Gives 0 to 15, or -1 for any other character so that the caller can tell it from a real zero;
// 'B' gives 66 - 65 + 10 = 11.
int HexValue(char in_digit)
{
    if (in_digit >= '0' && in_digit <= '9')
    {
        return in_digit - '0';
    }
    if (in_digit >= 'A' && in_digit <= 'F')
    {
        return in_digit - 'A' + 10;
    }
    // Escapes in lower case are as valid (RFC 3986) and common in tokens.
    if (in_digit >= 'a' && in_digit <= 'f')
    {
        return in_digit - 'a' + 10;
    }
    return -1;
}

// Has the signature Thrift's output hook expects and drops the line.
void DiscardThriftOutput(const char*) {}

} // namespace

// ---- Standardized connection errors -----------------------------------------

void TEUtils::CheckAndThrowConnectionError(const TETSSLException& in_exception, bool in_isSaslClient)
{
    // A ready-made error wins over the text matching below. It belongs to the caught exception, so
    // a copy is thrown.
    if (nullptr != in_exception.GetStandardizedError())
    {
        TAVROTHROW(Support::ErrorException(*in_exception.GetStandardizedError()));
    }
    const char* what = in_exception.what();
    // A failed read means the SSL handshake was already over, so the mismatch is put down to SASL:
    // the key names the side this client is on. The test relies on the wording of the transport's
    // message.
    if (Contains(what, "SSL_read:"))
    {
        ThrowWithWhat(in_isSaslClient ? "TESASLClientToNOSASLServer" : "TENOSASLClientToSASLServer", what);
    }
    // The first two texts are followed by a varying code and are searched for; the third has to
    // match as a whole. With any other text the method returns and the caller goes on with its own
    // handling.
    if (Contains(what, "SSL_connect: errno =") || Contains(what, "SSL_connect: error code:") ||
        0 == std::strcmp(what, "SSL_connect: Resource temporarily unavailable"))
    {
        ThrowWithWhat("TESSLCxnToNonSSLServerError", what);
    }
}

// The order of the tests decides the message: a time-out is reported as a SASL mismatch even when
// standardization is on, and the plain-connection case is reached only when it is off. With SSL
// on, standardization off and no time-out, nothing is thrown and the method returns.
void TEUtils::CheckAndThrowConnectionError(const TTransportException& in_exception, bool in_isSaslClient,
                                           const DriverSupport::DSSSLSettings& in_ssl)
{
    const char* what = in_exception.what();
    if (TTransportException::TIMED_OUT == in_exception.getType())
    {
        ThrowWithWhat(in_isSaslClient ? "TESASLClientToNOSASLServer" : "TENOSASLClientToSASLServer", TIMED_OUT_DETAIL);
    }
    if (in_ssl.m_enableErrorMessageStandardization)
    {
        TAVROTHROW(MakeError(DriverSupport::DS_ERROR, in_ssl.m_isSSL ? "DSWrongServerError" : "DSCurlRecvError"));
    }
    if (!in_ssl.m_isSSL)
    {
        ThrowWithWhat("TENonSSLCxnToSSLServerError", what);
    }
}

// Handles what is particular to the HTTP and binary modes, then hands the rest to the overload
// above: time-outs in the other modes, failures without a time-out outside HTTP, and HTTP failures
// without a message. Like that overload, it can return without throwing.
void TEUtils::CheckAndThrowConnectionError(const TTransportException& in_exception,
                                           const DriverSupport::DSSSLSettings& in_ssl, TETransportMode in_mode)
{
    const char* what = in_exception.what();
    const bool timedOut = TTransportException::TIMED_OUT == in_exception.getType();
    if (timedOut && TE_TRANSPORT_HTTP == in_mode)
    {
        ThrowWithWhat("TEHTTPClientToNonHTTPServer", TIMED_OUT_DETAIL);
    }
    if (timedOut && TE_TRANSPORT_BINARY == in_mode)
    {
        ThrowWithWhat("TEBinaryClientToNonBinaryServer", TIMED_OUT_DETAIL);
    }
    // An exception without a message: the base's text says so (the
    // transport exception's own what() names its type instead).
    const char* ownText = in_exception.apache::thrift::TException::what();
    // This test comes before the standardization flag is looked at, so an HTTP failure that has a
    // message keeps its own text even when standardization is on.
    if (!timedOut && TE_TRANSPORT_HTTP == in_mode && 0 != std::strcmp(ownText, "Default TException."))
    {
        ThrowWithWhat("TEHTTPClientDetailedException", what);
    }
    CheckAndThrowConnectionError(in_exception, TE_TRANSPORT_SASL == in_mode, in_ssl);
}

// Both branches keep in_message as the exception's text, because CheckAndThrowConnectionError
// matches on it when no ready-made error is attached. in_key is used only with standardization on.
void TEUtils::ThrowStandardizedSSLException(const std::string& in_message, const std::string& in_key,
                                            const DriverSupport::DSSSLSettings& in_ssl)
{
    if (in_ssl.m_enableErrorMessageStandardization)
    {
        const Support::ErrorException standardized = MakeError(DriverSupport::DS_ERROR, in_key);
        // Passing the address of a local is fine here: the exception's constructor copies the
        // error.
        TAVROTHROW(TETSSLException(TTransportException::INTERNAL_ERROR, in_message, &standardized));
    }
    TAVROTHROW(TETSSLException(TTransportException::INTERNAL_ERROR, in_message, nullptr));
}

void TEUtils::RethrowSaslException(const sasl::SaslException& in_exception)
{
    // SQLSTATE 28000 is the authorization class, so an application can tell a failed login from
    // the HY000 that MakeError gives.
    TAVROTHROW(Support::ErrorException(Support::SQLState("28000"), TE_ERROR, Support::tavro_wstring("TESaslError"),
                                       WideParameters({in_exception.what()})));
}

// ---- Encodings and headers --------------------------------------------------

void TEUtils::EncodeBase64(const unsigned char* in_data, size_t in_length, std::string& out_text)
{
    // Empty input leaves out_text as it was; it is not cleared.
    if (0 == in_length)
    {
        return;
    }
    DriverSupport::DSEncryptionUtils::Base64Encode(
        in_data, Support::tavro_number_cast_throw<uint32_t>(in_length, __func__, __FILE__, __LINE__), out_text);
}

void TEUtils::EncodeBase64(std::string& io_text)
{
    // Input and output are the same string, so the source bytes are copied before the output is
    // written. An empty text stays empty.
    const std::string plain(io_text);
    EncodeBase64(reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), io_text);
}

void TEUtils::GetBase64KrbToken(ITEKerberosTokenFactory& in_factory, std::string& out_token)
{
    size_t length = 0;
    unsigned char* bytes = in_factory.GetToken(length);
    // The holder takes over the factory's array, so it is released even if the encoding throws. A
    // token of length zero leaves out_token unchanged.
    const Support::AutoArrayPtr<unsigned char> token(bytes, length);
    EncodeBase64(token.Get(), length, out_token);
}

// The attribute is matched without regard to case, but the value is cut from the original header
// and keeps its case and any spaces. out_value is written only when true is returned.
bool TEUtils::GetStringValueFromHttpHeader(const std::string& in_header, const std::string& in_attribute,
                                           std::string& out_value)
{
    std::string header(in_header);
    std::string attribute(in_attribute);
    Support::StrToLower(header);
    Support::StrToLower(attribute);
    const size_t at = header.find(attribute);
    if (std::string::npos == at)
    {
        return false;
    }
    // The position was found in the lowered copy and is used in the original, which relies on
    // lower-casing keeping every character in its place.
    const size_t equals = in_header.find('=', at);
    if (std::string::npos == equals)
    {
        return false;
    }
    // The value runs to the next semicolon or the end of the header. In "Max-Age=30; Path=/" the
    // equals sign is at 7 and the semicolon at 10, so 10 - 7 - 1 = 2 characters, "30", are taken.
    const size_t end = in_header.find(';', equals + 1);
    out_value = in_header.substr(equals + 1, (std::string::npos == end) ? std::string::npos : end - equals - 1);
    return true;
}

// False covers both a missing attribute and a value that does not convert; out_value then keeps
// what the caller put there, so a default can be set beforehand.
bool TEUtils::GetInt64ValueFromHttpHeader(const std::string& in_header, const std::string& in_attribute,
                                          int64_t& out_value)
{
    std::string text;
    if (!GetStringValueFromHttpHeader(in_header, in_attribute, text))
    {
        return false;
    }
    try
    {
        out_value = Support::NumberConverter::ConvertStringToInt64(text, true);
        return true;
    }
    catch (const Support::ErrorException&)
    {
        return false;
    }
}

// Decodes form-style text, where a plus sign is a space. A malformed escape is no error: it is
// logged and its percent sign kept, and the characters after it are then read on their own, so
// "%zz" comes out as "%zz".
std::string TEUtils::UrlDecode(const std::string& in_text, Support::ILogger* in_logger, bool in_mask)
{
    TELogLines lines(in_logger, CLASS_NAME, "UrlDecode");
    const char* shown = in_mask ? "***" : in_text.c_str();
    std::string decoded;
    decoded.reserve(in_text.size());
    for (size_t i = 0; i < in_text.size(); ++i)
    {
        const char c = in_text[i];
        if ('+' == c)
        {
            decoded += ' ';
            continue;
        }
        if ('%' != c)
        {
            decoded += c;
            continue;
        }
        const int position = Support::tavro_number_cast_throw<int>(i, __func__, __FILE__, __LINE__);
        // Two more characters must exist: in "a%4" the sign is at 1 and 1 + 2 reaches the size 3,
        // so it is kept as written.
        if (i + 2 >= in_text.size())
        {
            lines.Warning("Invalid %% found at position %d in url: %s. '%%' must be followed by two hexadecimal "
                          "characters (0-9, A-F). It will not be decoded.",
                          position, shown);
            decoded += c;
            continue;
        }
        const int high = HexValue(in_text[i + 1]);
        const int low = HexValue(in_text[i + 2]);
        if (high < 0 || low < 0)
        {
            lines.Warning("Invalid characters %s found at position %d in url: %s. '%%' must be followed by two "
                          "hexadecimal characters (0-9, A-F). It will not be decoded.",
                          in_text.substr(i, 3).c_str(), position, shown);
            decoded += c;
            continue;
        }
        // "%41" gives 4 * 16 + 1 = 65, the letter A. The extra step of 2 skips the digits; the
        // loop's own increment skips the percent sign.
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // An escaped zero byte ends the text.
    const size_t nul = decoded.find('\0');
    if (std::string::npos != nul)
    {
        decoded.resize(nul);
    }
    return decoded;
}

// ---- Tokens, OpenSSL, Kerberos ----------------------------------------------

std::string TEUtils::DecodeTokenPayload(const std::string& in_token)
{
    std::vector<std::string> pieces;
    Support::Split(in_token, '.', pieces);
    // The payload is the second piece; a signature after it is neither required nor checked here.
    if (pieces.size() < 2)
    {
        // No payload to read.
        ThrowTEError("JSONParseError", {DriverSupport::JsonParseErrorKey(rapidjson::kParseErrorDocumentEmpty)});
    }
    // Tokens carry base64url (RFC 7515) payloads without padding; standard
    // Base64 decodes unchanged.
    std::string payload = pieces[1];
    // Maps the two characters in which base64url differs from standard Base64, so "ab-_" becomes
    // "ab+/". The missing padding is left to the decoder call below.
    for (char& c : payload)
    {
        c = ('-' == c) ? '+' : ('_' == c) ? '/' : c;
    }
    Support::AutoArrayPtr<unsigned char> bytes;
    DriverSupport::DSEncryptionUtils::Base64PadAndDecode(payload, bytes);
    return std::string(reinterpret_cast<const char*>(bytes.Get()));
}

// Returns the "exp" number as the token states it, without comparing it to a clock. Text that is
// not JSON and JSON without a usable "exp" raise different errors.
int64_t TEUtils::RetriveOCITokenExpiry(const std::string& in_token)
{
    const std::string payload = DecodeTokenPayload(in_token);
    rapidjson::Document document;
    document.Parse(payload.c_str());
    if (document.HasParseError())
    {
        ThrowTEError("JSONParseError", {DriverSupport::JsonParseErrorKey(document.GetParseError())});
    }
    // The order matters: RapidJSON allows member lookup only on an object, and indexing only with
    // a name that is present. An "exp" written as a string or a fraction is refused.
    if (!document.IsObject() || !document.HasMember("exp") || !document["exp"].IsInt64())
    {
        ThrowTEError("TEJsonFieldError", {"exp"});
    }
    return document["exp"].GetInt64();
}

std::string TEUtils::NewUuid()
{
    // The generator is local to the call, so concurrent callers share no state and need no lock.
    std::random_device entropy;
    std::mt19937 generator(entropy());
    // The standard does not allow a character type for this distribution, hence the wider type and
    // the cast below.
    std::uniform_int_distribution<unsigned int> byteDistribution(0, 255);
    unsigned char bytes[16];
    for (unsigned char& byte : bytes)
    {
        byte = static_cast<unsigned char>(byteDistribution(generator));
    }
    // The high half of byte 6 is set to version 4 and the top two bits of byte 8 to binary 10, as
    // a random UUID requires: 0xAB becomes 0x4B in byte 6, and 0xFF becomes 0xBF in byte 8.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    // 32 hexadecimal digits, 4 hyphens and the terminating zero.
    char text[37];
    std::snprintf(text, sizeof(text), "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                  bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

void TEUtils::CheckSignInUrlScheme(const std::string& in_url, bool in_allowNonSsl)
{
    // As the browser is given it: trimmed.
    std::string url = in_url;
    Support::RTrim(Support::LTrim(url));
    const size_t end = url.find("://");
    // A text without "://" gets an empty scheme and is refused below like any unknown one.
    const std::string scheme = (std::string::npos == end) ? std::string() : url.substr(0, end);
    if (!Support::IsEqualCI(scheme, "https") && !(in_allowNonSsl && Support::IsEqualCI(scheme, "http")))
    {
        ThrowTEError("TEWebBrowserUnsafeURLScheme", {scheme});
    }
}

std::string TEUtils::GetOpenSSLErrorMessage()
{
    // Takes the oldest entry off the calling thread's OpenSSL error queue, so a second call
    // reports the next one. Either string may be null, for an empty queue or an unknown code, and
    // is then left blank.
    const unsigned long code = ERR_get_error();
    const char* library = ERR_lib_error_string(code);
    const char* reason = ERR_reason_error_string(code);
    // OpenSSL 3 no longer names the function.
    return std::string(library ? library : "") + "  " + (reason ? reason : "");
}

std::string TEUtils::DeriveKerberosHostFQDN(const std::string& in_host, const std::string& in_configuredHost,
                                            Support::ILogger* in_logger)
{
    std::string host = in_configuredHost;
    // The marker is compared exactly, before lower-casing, so "_host" is taken as an ordinary
    // name. The result is in lower case whichever name is used.
    if ("_HOST" == in_configuredHost)
    {
        TELogLines(in_logger, CLASS_NAME, "DeriveKerberosHostFQDN")
            .Debug("Special value _HOST specified for Host FQDN configuration. Using %s for Host FQDN instead.",
                   in_host.c_str());
        host = in_host;
    }
    Support::StrToLower(host);
    return host;
}

DriverSupport::DSUidPwdProperties* TEUtils::GetOCIPrivateKeyFilePassPhraseProps(
    const DriverSupport::DSEncryptionProperties& in_encryption)
{
    // Each call makes a new object, which passes to the caller to delete.
    return new DriverSupport::DSUidPwdProperties(in_encryption, Support::tavro_wstring(""),
                                                 Support::tavro_wstring("keyFilePassword"),
                                                 Support::tavro_wstring("EncryptedKeyFilePassword"), false,
                                                 Support::tavro_wstring(""), nullptr);
}

void TEUtils::DisableThriftGlobalLogging()
{
    // Thrift's output object is global to the process. The lock and the flag let the function be
    // replaced once, even with concurrent callers; later calls leave alone an output function set
    // since.
    static std::mutex s_lock;
    static bool s_isDisabled = false;
    std::lock_guard<std::mutex> lock(s_lock);
    if (!s_isDisabled)
    {
        apache::thrift::GlobalOutput.setOutputFunction(DiscardThriftOutput);
        s_isDisabled = true;
    }
}

} // namespace ThriftExtension
} // namespace Tavro
