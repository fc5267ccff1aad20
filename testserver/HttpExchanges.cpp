/*
 * Keeps the state that the connections of one HTTP server share: numbered request records, issued
 * cookies, connection count and server names. Admit comes first for a request, as it assigns the
 * number that ReplyFor and SetStatus take. One mutex guards what changes, while the options stay
 * fixed after construction and are read without it.
 */
#include "HttpExchanges.h"

#include <algorithm>
#include <cctype>

namespace FerrowTestServer {

// With request 0, ReplyFor gives this reply to every request that no earlier entry matches.
HttpReply TokenExpiredReply(int request)
{
    HttpReply reply;
    reply.request = request;
    reply.status = 401;
    reply.reason = "Unauthorized";
    reply.headers = {{"X-ThriftServer-Error-Message", "Access token expired"}};
    return reply;
}

// The first match wins and the name must match exactly, case included. Absent and empty headers
// look the same.
std::string HttpRequestRecord::Header(const std::string& name) const
{
    for (const auto& header : headers)
    {
        if (header.first == name)
        {
            return header.second;
        }
    }
    return std::string();
}

HttpExchanges::HttpExchanges(HttpOptions options)
    : m_options(std::move(options)), m_check(MakeCredentialCheck(m_options))
{
}

void HttpExchanges::Admit(HttpRequestRecord& request)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Request n lands at index n - 1, which SetStatus relies on, so numbering and storing share
    // one lock.
    request.number = static_cast<int>(m_requests.size()) + 1;
    request.signedInByCookie = m_options.sessionCookieSignsIn && SendsIssuedCookie(request);
    // A good cookie skips the credential check, so a counted sign-in token is not used up.
    request.authenticated = request.signedInByCookie || m_check->Accepts(request);
    m_requests.push_back(request);
}

const HttpReply* HttpExchanges::ReplyFor(int number) const
{
    for (const HttpReply& reply : m_options.replies)
    {
        // The first entry that fits wins, so one for request 0 hides those listed after it.
        if (reply.request == number || reply.request == 0)
        {
            return &reply;
        }
    }
    return nullptr;
}

bool HttpExchanges::SendsIssuedCookie(const HttpRequestRecord& request) const
{
    const std::string sent = request.Header("cookie");
    const std::string prefix = m_options.sessionCookie + "=";
    std::size_t at = 0;
    while (at < sent.size())
    {
        // In "a=1; s=c1g0" the second pass skips the space and, for a cookie named s, looks up
        // c1g0. The min turns a missing ';' into the end of the text.
        const std::size_t end = std::min(sent.find(';', at), sent.size());
        const std::size_t first = sent.find_first_not_of(' ', at);
        if (first < end && sent.compare(first, prefix.size(), prefix) == 0 &&
            m_issuedCookies.count(sent.substr(first + prefix.size(), end - first - prefix.size())) != 0)
        {
            return true;
        }
        at = end + 1;
    }
    return false;
}

std::string HttpExchanges::IssueCookie(int connection)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Connection 3 after one new secret gets c3g1. The generation keeps a new value from equalling
    // one already cleared.
    const std::string value = "c" + std::to_string(connection) + "g" + std::to_string(m_cookieGeneration);
    m_issuedCookies.insert(value);
    return value;
}

void HttpExchanges::DrawNewCookieSecret()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_cookieGeneration;
    m_issuedCookies.clear();
}

void HttpExchanges::SetStatus(int number, int status)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Throws std::out_of_range for a number that Admit has not given out.
    m_requests.at(static_cast<std::size_t>(number) - 1).status = status;
}

int HttpExchanges::NewConnection()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return ++m_connections;
}

void HttpExchanges::AddServerName(const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_serverNames.push_back(name);
}

// Returns a copy, so the caller can read it while connections add more.
std::vector<HttpRequestRecord> HttpExchanges::Requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

std::vector<std::string> HttpExchanges::ServerNames() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_serverNames;
}

} // namespace FerrowTestServer
