// The check of a POST's credentials over HTTP, one kind per server. A check
// sees the whole request (headers and body: a signature covers both) and
// says how a refused one is answered (a sign-in check would send the
// client to its sign-in page instead).
#pragma once

#include <TestServer/HttpOptions.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace FerrowTestServer {

class HttpCredentialCheck
{
public:
    virtual ~HttpCredentialCheck() = default;
    // Whether the request carries good credentials; sets the record's
    // principal when it does.
    virtual bool Accepts(HttpRequestRecord& request) = 0;
    // The answer to a request it refused: 401.
    virtual HttpReply Refusal(const HttpRequestRecord& request) const;
};

std::unique_ptr<HttpCredentialCheck> MakeCredentialCheck(const HttpOptions& options);

std::string Base64Encoded(const std::string& bytes);
// Empty for text that is not base64.
std::string Base64Decoded(const std::string& text);

} // namespace FerrowTestServer
