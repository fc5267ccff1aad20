#include "driver/HiveClient/TETHttpTestClient.h"

#include "driver/Core/DruneConstants.h"

#include "Support/ILogger.h"

#include <cstring>
#include <vector>

namespace Tavro {
namespace Drune {

namespace {

const char LOG_CLASS[] = "TETHttpTestClient";
const char END_OF_HEADERS[] = "\r\n\r\n";

} // namespace

TETHttpTestClient::TETHttpTestClient(std::shared_ptr<apache::thrift::transport::TTransport> in_transport,
                                     const std::string& in_host, const std::string& in_port,
                                     ThriftExtension::TESettings& in_settings,
                                     ThriftExtension::ITEKerberosTokenFactory* in_krbTokenFactory,
                                     Support::ILogger* in_logger)
    : apache::thrift::transport::TETHttpClient(std::move(in_transport), in_host, in_port, in_settings,
                                               in_krbTokenFactory, in_logger)
{
}

TETHttpTestClient::~TETHttpTestClient() = default;

bool TETHttpTestClient::IsAnsweredHere() const
{
    const ThriftExtension::TETHttpTestClientSettings& prepared = m_answer->m_httpTestClientSettings;
    return m_settings.m_httpSettings.m_enableHttpApiRetryEmulationTest && prepared.m_isEmulating &&
           !prepared.m_isSendToServer;
}

void TETHttpTestClient::flush()
{
    if (!IsAnsweredHere())
    {
        TETHttpClient::flush();
        return;
    }
    m_writeBuffer.resetBuffer();
    SetHeadersPending();
}

// A reply of the prepared status line, no header and no body.
void TETHttpTestClient::refill(bool in_force)
{
    if (!IsAnsweredHere())
    {
        TETHttpClient::refill(in_force);
        return;
    }
    if (!in_force && (m_position < m_length))
    {
        return;
    }
    const std::string reply = m_answer->m_httpTestClientSettings.m_statusLine + END_OF_HEADERS;
    while (m_capacity - m_length < reply.size())
    {
        const size_t grown = m_capacity * 2;
        Support::AutoArrayPtr<char> larger(grown + 1);
        std::memcpy(larger.Get(), m_lineBuffer.Get(), m_length + 1);
        m_lineBuffer = std::move(larger);
        m_capacity = grown;
    }
    std::memcpy(m_lineBuffer.Get() + m_length, reply.data(), reply.size());
    m_length += reply.size();
    m_lineBuffer[m_length] = '\0';
}

bool TETHttpTestClient::parseStatusLine(char* in_status)
{
    const ThriftExtension::TETHttpTestClientSettings& prepared = m_answer->m_httpTestClientSettings;
    if (!prepared.m_isEmulating)
    {
        return TETHttpClient::parseStatusLine(in_status);
    }
    if (nullptr != m_logger)
    {
        m_logger->LogTrace(DRUNE_LOG_NAMESPACE, LOG_CLASS, "parseStatusLine", "Replacing the actual HTTP status %s with %s.",
                           in_status, prepared.m_statusLine.c_str());
    }
    std::vector<char> line(prepared.m_statusLine.begin(), prepared.m_statusLine.end());
    line.push_back('\0');
    return TETHttpClient::parseStatusLine(line.data());
}

} // namespace Drune
} // namespace Tavro
