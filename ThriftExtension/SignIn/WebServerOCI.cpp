/*
 * Takes a token that the browser holds in the URL fragment. The root request is answered with a
 * script page, and the script sends the fragment back as GET /token? on the same connection.
 * ParseHttpHeader then checks the nonce of the id_token and stores the security_token with its
 * expiry in the context shared with the server. ExpectNonce has to be called before that request
 * comes, or it is refused.
 */
#include "ThriftExtension/WebServerOCI.h"

#include "../Utils/TEErrors.h"
#include "../Utils/TELogLines.h"
#include "WebPages.h"

#include "ThriftExtension/TEUtils.h"

#include "Support/CriticalSectionLock.h"

#include <rapidjson/document.h>

#include <map>

namespace Tavro {
namespace ThriftExtension {

using Support::CriticalSectionLock;

namespace {

const char* const CONNECTION_CLASS = "WebConnectionOCI";
const std::string GET_ROOT = "GET /";
const std::string TOKEN_PATH = "token?";

// The request line with every parameter value shown as "***".
std::string MaskedRequestLine(const std::string& in_line)
{
    std::string masked;
    bool inValue = false;
    for (const char c : in_line)
    {
        // Tested before copying, so the '&' or blank that ends a value is kept: "a=1&b=2" becomes
        // "a=***&b=***". A further '=' inside a value is hidden with it.
        if (inValue && ('&' == c || ' ' == c))
        {
            inValue = false;
        }
        if (!inValue)
        {
            masked += c;
        }
        if ('=' == c && !inValue)
        {
            inValue = true;
            masked += "***";
        }
    }
    return masked;
}

} // namespace

WebServerOCI::WebServerOCI(const TESettings& in_settings, Support::ILogger& in_logger, int in_timeoutSeconds,
                           int in_port)
    : WebServer(in_settings, in_logger, in_timeoutSeconds, in_port)
{
    TELogLines(&m_logger, "WebServerOCI", "WebServerOCI").Entrance();
}

WebServerOCI::~WebServerOCI()
{
    // The thread calls CreateConnection of this class: it ends first.
    StopAndJoin();
}

void WebServerOCI::ExpectNonce(const std::string& in_nonce)
{
    CriticalSectionLock lock(m_lock);
    static_cast<WebConnectionContextOCI&>(ContextLocked<WebConnectionContextOCI>()).m_expectedNonce = in_nonce;
}

// Overridden so that the context is a WebConnectionContextOCI, which the static_casts in the
// connection rely on.
WebConnection* WebServerOCI::CreateConnection(int& in_socket)
{
    CriticalSectionLock lock(m_lock);
    return new WebConnectionOCI(m_logger, m_timeout, in_socket, ContextLocked<WebConnectionContextOCI>(),
                                m_isInterrupted);
}

WebConnectionOCI::WebConnectionOCI(Support::ILogger& in_logger, int in_timeoutSeconds, int& in_socket,
                                   WebConnectionContext& in_context, bool& in_interrupted)
    : WebConnection(in_logger, in_timeoutSeconds, in_socket, in_context, in_interrupted), m_isRootRequest(false)
{
    TELogLines(&m_logger, CONNECTION_CLASS, "WebConnectionOCI").Entrance();
}

WebConnectionOCI::~WebConnectionOCI()
{
    // The thread runs DoExecute of this class, so it must end while this part of the object still
    // exists.
    Join();
}

void WebConnectionOCI::DoExecute()
{
    TELogLines(&m_logger, CONNECTION_CLASS, "DoExecute").Entrance();
    Guarded([this] {
        ReadHeaders();
        if (m_isRootRequest)
        {
            SendHttpResponse(WebPages::HttpTokenRetrievalResponse());
            // Waits for the script's request; the empty answer then fires its load event, which
            // shows the closing message.
            ReadHeaders();
            SendHttpResponse(WebPages::HttpPostTokenRetrievalResponse());
        }
    });
}

void WebConnectionOCI::ParseHttpHeader(std::string& in_line)
{
    TELogLines log(&m_logger, CONNECTION_CLASS, "ParseHttpHeader");
    log.Entrance();
    const size_t at = in_line.find(GET_ROOT);
    const size_t targetStart = at + GET_ROOT.size();
    // npos is tested first because npos + 5 wraps round to 4. Lines without "GET /" leave here.
    if (std::string::npos == at || targetStart >= in_line.size())
    {
        return;
    }
    if (' ' == in_line[targetStart])
    {
        m_isRootRequest = true;
        return;
    }
    const size_t blank = in_line.find(' ', targetStart);
    // For "GET /token?a=1 HTTP/1.1" the target starts at 5 and the blank is at 14, giving the 9
    // characters "token?a=1".
    const std::string target =
        in_line.substr(targetStart, (std::string::npos == blank) ? std::string::npos : blank - targetStart);
    if (0 != target.compare(0, TOKEN_PATH.size(), TOKEN_PATH))
    {
        return;
    }
    std::map<std::string, std::string> query = ParseWebForm(target.substr(TOKEN_PATH.size()), '&', &m_logger);
    // A missing id_token becomes an empty entry here, which NonceOf refuses by throwing; a missing
    // security_token only logs a warning and returns.
    const std::string nonce = NonceOf(query["id_token"]);
    const auto token = query.find("security_token");
    if (query.end() == token)
    {
        log.Warning("Cannot retrieve token in the header: %s", MaskedRequestLine(in_line).c_str());
        return;
    }
    CheckNonce(nonce);
    // Worked out before anything is stored: if it throws, the context gets neither token nor
    // expiry.
    const int64_t expiry = TEUtils::RetriveOCITokenExpiry(token->second);
    CriticalSectionLock lock(m_context.m_lock);
    WebConnectionContextOCI& context = static_cast<WebConnectionContextOCI&>(m_context);
    context.m_token = token->second;
    context.m_tokenExpiry = expiry;
}

std::string WebConnectionOCI::NonceOf(const std::string& in_idToken)
{
    if (in_idToken.empty())
    {
        ThrowTEError("TEOCIIdTokenMissing");
    }
    const std::string payload = TEUtils::DecodeTokenPayload(in_idToken);
    rapidjson::Document document;
    document.Parse(payload.c_str());
    if (document.HasParseError())
    {
        ThrowTEError("JSONParseError", {DriverSupport::JsonParseErrorKey(document.GetParseError())});
    }
    // IsObject comes first, as HasMember needs an object. A missing or non-string nonce gives an
    // empty string, which CheckNonce refuses.
    const bool hasNonce = document.IsObject() && document.HasMember("nonce") && document["nonce"].IsString();
    return hasNonce ? std::string(document["nonce"].GetString()) : std::string();
}

void WebConnectionOCI::CheckNonce(const std::string& in_nonce) const
{
    std::string expected;
    {
        CriticalSectionLock lock(m_context.m_lock);
        expected = static_cast<const WebConnectionContextOCI&>(m_context).m_expectedNonce;
    }
    // The empty test matters when ExpectNonce was not called: an id_token without a nonce would
    // otherwise match.
    if (expected.empty() || expected != in_nonce)
    {
        ThrowTEError("TEOCINonceMismatch");
    }
}

} // namespace ThriftExtension
} // namespace Tavro
