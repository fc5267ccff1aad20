// What the connections of one HTTP server share: the options, the count of
// POSTs that picks scripted replies, the credential check and the record of
// every request.
#pragma once

#include "HttpCredentialCheck.h"

#include <TestServer/HttpOptions.h>

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace FerrowTestServer {

class HttpExchanges
{
public:
    explicit HttpExchanges(HttpOptions options);

    const HttpOptions& Options() const { return m_options; }
    // Numbers a new request, checks its credentials and keeps its record.
    void Admit(HttpRequestRecord& request);
    // The answer to a request whose credentials failed.
    HttpReply Refusal(const HttpRequestRecord& request) const { return m_check->Refusal(request); }
    // The scripted reply of that request, or null.
    const HttpReply* ReplyFor(int number) const;
    void SetStatus(int number, int status);
    // The number of a new connection, from 1.
    int NewConnection();
    void AddServerName(const std::string& name);
    // Cookie sign-in: the value of a new cookie for the connection, and a
    // new signing secret, under which the cookies set so far sign in no more.
    std::string IssueCookie(int connection);
    void DrawNewCookieSecret();

    std::vector<HttpRequestRecord> Requests() const;
    std::vector<std::string> ServerNames() const;

private:
    bool SendsIssuedCookie(const HttpRequestRecord& request) const; // under m_mutex

    HttpOptions m_options;
    std::unique_ptr<HttpCredentialCheck> m_check;
    mutable std::mutex m_mutex;
    std::vector<HttpRequestRecord> m_requests;
    std::vector<std::string> m_serverNames;
    int m_connections = 0;
    int m_cookieGeneration = 0;
    std::set<std::string> m_issuedCookies; // under the current secret
};

} // namespace FerrowTestServer
