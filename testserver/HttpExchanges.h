// What the connections of one HTTP server share: the options, the count of
// POSTs that picks scripted replies, the credential check and the record of
// every request.
#pragma once

#include "HttpCredentialCheck.h"

#include <TestServer/HttpOptions.h>

#include <memory>
#include <mutex>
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

    std::vector<HttpRequestRecord> Requests() const;
    std::vector<std::string> ServerNames() const;

private:
    HttpOptions m_options;
    std::unique_ptr<HttpCredentialCheck> m_check;
    mutable std::mutex m_mutex;
    std::vector<HttpRequestRecord> m_requests;
    std::vector<std::string> m_serverNames;
    int m_connections = 0;
};

} // namespace FerrowTestServer
