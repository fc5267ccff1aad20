#include "ThriftExtension/WebServer.h"

#include "../Utils/TEErrors.h"
#include "../Utils/TELogLines.h"
#include "WebPages.h"

#include "ThriftExtension/TEUtils.h"

#include "DriverSupport/DSLoggerFactory.h"
#include "DriverSupport/DSODBCSemantics.h"
#include "DriverSupport/DSProductHelper.h"
#include "DriverSupport/DSStringUtils.h"
#include "Support/CriticalSectionLock.h"
#include "Support/ILogger.h"
#include "Support/NarrowStringUtilities.h"
#include "Support/NumberConverter.h"
#include "Tools/sock.h"

#include <cerrno>
#include <cstring>
#include <chrono>
#include <map>
#include <thread>

namespace Tavro {
namespace ThriftExtension {

using Support::CriticalSectionLock;
using Support::tavro_wstring;

namespace {

const char* const CLASS_NAME = "WebConnection";
const size_t INITIAL_BUFFER_SIZE = 2048;
const char* const DEFAULT_AUTO_CLOSE_WAIT_TIME = "5000";
const char* const AUTO_CLOSE_WAIT_TIME_KEY = "AuthSuccessBrowserAutoCloseWaitTimeMs";

void SleepMilliseconds(int in_milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(in_milliseconds));
}

std::string EnglishText(Support::ErrorException& in_error)
{
    return DriverSupport::DSLoggerFactory::GetErrorMessageEnUS(in_error).GetAsUTF8();
}

} // namespace

std::map<std::string, std::string> ParseWebForm(const std::string& in_text, char in_separator,
                                                Support::ILogger* in_logger)
{
    std::map<std::string, std::string> fields;
    std::vector<std::string> pieces;
    DriverSupport::DSStringUtils::Split(in_text.c_str(), in_separator, pieces, false);
    for (const std::string& piece : pieces)
    {
        std::vector<std::string> parts;
        DriverSupport::DSStringUtils::Split(piece.c_str(), '=', parts, false);
        if (1 == parts.size())
        {
            fields[parts[0]] = std::string();
        }
        else if (2 == parts.size())
        {
            fields[parts[0]] = TEUtils::UrlDecode(parts[1], in_logger, true);
        }
    }
    return fields;
}

std::string HtmlEscaped(const std::string& in_text)
{
    std::string escaped;
    escaped.reserve(in_text.size());
    for (const char c : in_text)
    {
        switch (c)
        {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&#39;"; break;
        default: escaped += c; break;
        }
    }
    return escaped;
}

WebConnection::WebConnection(Support::ILogger& in_logger, int in_timeoutSeconds, int& in_socket,
                             WebConnectionContext& in_context, bool& in_interrupted)
    : m_buffer(INITIAL_BUFFER_SIZE + 1, '\0'),
      m_autoCloseWaitTime(DEFAULT_AUTO_CLOSE_WAIT_TIME),
      m_bufferLength(0),
      m_readPosition(0),
      m_bufferSize(INITIAL_BUFFER_SIZE),
      m_contentLength(0),
      m_logger(in_logger),
      m_socket(in_socket),
      m_context(in_context),
      m_timeout(in_timeoutSeconds),
      m_interrupted(in_interrupted)
{
    TELogLines(&m_logger, CLASS_NAME, "WebConnection").Entrance();
    ReadAutoCloseWaitTime();
}

WebConnection::~WebConnection()
{
    Join();
}

void WebConnection::ReadAutoCloseWaitTime()
{
    TELogLines log(&m_logger, CLASS_NAME, "WebConnection");
    const std::string value =
        DriverSupport::DSProductHelper::GetDriverConfiguration(tavro_wstring(AUTO_CLOSE_WAIT_TIME_KEY),
                                                               DriverSupport::DSODBCSemantics::GetCaseInsensitiveBehaviourForDriver())
            .GetAsUTF8();
    if (value.empty())
    {
        log.Debug("Unable to read the %s configuration. Using the default %s MS for the configuration.",
                  AUTO_CLOSE_WAIT_TIME_KEY, DEFAULT_AUTO_CLOSE_WAIT_TIME);
        return;
    }
    try
    {
        Support::NumberConverter::ConvertStringToUIntNative(value, true);
        m_autoCloseWaitTime = value;
    }
    catch (Support::ErrorException& e)
    {
        log.Debug("An error occurred while converting the value %s as an unsigned integer for the %s "
                  "configuration. Using the default %s MS for the configuration instead. Error detail: %s",
                  value.c_str(), AUTO_CLOSE_WAIT_TIME_KEY, DEFAULT_AUTO_CLOSE_WAIT_TIME, EnglishText(e).c_str());
    }
    catch (...)
    {
        log.Debug("An unknown error occurred while converting the value %s as an unsigned integer for the %s "
                  "configuration. Using the default %s MS for the configuration instead.",
                  value.c_str(), AUTO_CLOSE_WAIT_TIME_KEY, DEFAULT_AUTO_CLOSE_WAIT_TIME);
    }
}

bool WebConnection::IsTokenReceivedOrInterrupted() const
{
    CriticalSectionLock lock(m_context.m_lock);
    return !m_context.m_token.empty() || m_interrupted;
}

bool WebConnection::IsInterrupted() const
{
    CriticalSectionLock lock(m_context.m_lock);
    return m_interrupted;
}

bool WebConnection::HasTimedOut(std::time_t in_start) const
{
    return (0 != m_timeout) && (std::time(nullptr) - in_start >= m_timeout);
}

void WebConnection::StoreError(const Support::ErrorException& in_error)
{
    m_error.Attach(new Support::ErrorException(in_error));
}

bool WebConnection::Guarded(const std::function<void()>& in_step)
{
    try
    {
        in_step();
        return true;
    }
    catch (const Support::ErrorException& e)
    {
        StoreError(e);
    }
    catch (...)
    {
        StoreError(MakeError(TE_ERROR, "TEWebServerUnknowError"));
    }
    return false;
}

void WebConnection::DoExecute()
{
    TELogLines(&m_logger, CLASS_NAME, "DoExecute").Entrance();
    const bool read = Guarded([this] {
        ReadHeaders();
        if (0 == m_contentLength)
        {
            ThrowTEError("TEWebServerNoContentLength");
        }
        if (!IsTokenReceivedOrInterrupted())
        {
            ReadContent();
        }
    });
    if (read)
    {
        SendHttpResponse(BuildResponse());
    }
}

std::string WebConnection::BuildResponse() const
{
    std::string status;
    std::string message;
    {
        CriticalSectionLock lock(m_context.m_lock);
        status = m_context.m_status;
        message = m_context.m_message;
    }
    if ("true" != status && message.empty())
    {
        return WebPages::HttpResponseFailed();
    }
    // The message comes from whoever posted to the port: as HTML it would
    // run script in a page of the loopback origin.
    const std::string body = ("true" == status)
                                 ? WebPages::SUCCESS_CONTENT_PART1 + m_autoCloseWaitTime + WebPages::SUCCESS_CONTENT_PART2
                                 : WebPages::FAILURE_CONTENT_PART_1 + HtmlEscaped(message) +
                                       WebPages::FAILURE_CONTENT_PART_2;
    return WebPages::Response(WebPages::RESPONSE_HEADER, body);
}

void WebConnection::ReadHeaders()
{
    TELogLines(&m_logger, CLASS_NAME, "ReadHeaders").Entrance();
    const std::time_t start = std::time(nullptr);
    while (!HasTimedOut(start) && !IsTokenReceivedOrInterrupted())
    {
        std::string line = ReadLine();
        if (line.empty())
        {
            return;
        }
        ParseHttpHeader(line);
    }
}

void WebConnection::ParseHttpHeader(std::string& in_line)
{
    static const std::string CONTENT_LENGTH = "Content-Length:";
    const size_t at = in_line.find(CONTENT_LENGTH);
    if (std::string::npos == at)
    {
        return;
    }
    std::string text = in_line.substr(at + CONTENT_LENGTH.size());
    Support::RTrim(Support::LTrim(text));
    try
    {
        m_contentLength = Support::NumberConverter::ConvertStringToInt32(text, true);
    }
    catch (Support::ErrorException& e)
    {
        TELogLines(&m_logger, CLASS_NAME, "ParseHttpHeader")
            .Warning("Failed to convert Content-length: %s. Error detail: %s", text.c_str(), EnglishText(e).c_str());
    }
    catch (...)
    {
        TELogLines(&m_logger, CLASS_NAME, "ParseHttpHeader").Warning("Failed to convert Content-length: %s.",
                                                                     text.c_str());
    }
}

std::string WebConnection::ReadLine()
{
    TELogLines(&m_logger, CLASS_NAME, "ReadLine").Entrance();
    const std::time_t start = std::time(nullptr);
    std::string seen;
    while (!HasTimedOut(start) && !IsTokenReceivedOrInterrupted())
    {
        seen.assign(m_buffer.c_str() + m_readPosition);
        const size_t end = seen.find("\r\n");
        if (std::string::npos != end)
        {
            seen.resize(end);
            m_readPosition += end + 2;
            ShiftBuffer();
            return seen;
        }
        int error = 0;
        const int result = ReadToBuffer(error);
        if (result < 1)
        {
            HandleReadError(result, error);
        }
    }
    return seen;
}

void WebConnection::ShiftBuffer()
{
    const size_t remaining = m_bufferLength - m_readPosition;
    m_buffer.replace(0, remaining, m_buffer, m_readPosition, remaining);
    m_bufferLength = remaining;
    m_readPosition = 0;
    m_buffer[m_bufferLength] = '\0';
}

int WebConnection::ReadToBuffer(int& out_error)
{
    TELogLines log(&m_logger, CLASS_NAME, "ReadToBuffer");
    log.Entrance();
    if (m_bufferSize - m_bufferLength < m_bufferSize / 4)
    {
        const size_t grown = m_bufferSize * 2;
        if (grown > MAX_BUFFER_SIZE)
        {
            log.Warning("Failed to realloc Http buffer with size: %zu, will reuse the current buffer for size: %zu",
                        grown, m_bufferSize);
        }
        else
        {
            m_buffer.resize(grown + 1, '\0');
            m_bufferSize = grown;
        }
    }
    const size_t available = m_bufferSize - m_bufferLength;
    if (0 == available)
    {
        log.Warning("No available buffer to refill. The buffer size is: %zu, the buffer length is : %zu", m_bufferSize,
                    m_bufferLength);
        return -1;
    }
    // A peer that closed sets no error number: it is reported as 0.
    errno = 0;
    const int result = sock_recv(m_socket, &m_buffer[m_bufferLength], static_cast<int>(available));
    if (result > 0)
    {
        m_bufferLength += static_cast<size_t>(result);
        m_buffer[m_bufferLength] = '\0';
        return result;
    }
    out_error = errno;
    return (-2 == result) ? -2 : 0;
}

namespace {

// What became of the browser's connection: closed before its request was
// whole (no error number), or the system's error by name and text.
std::string SocketFailureText(int in_error)
{
    if (0 == in_error)
    {
        return "the browser closed the connection before its request was complete";
    }
    const char* name = strerrorname_np(in_error);
    return std::string(name ? name : std::to_string(in_error).c_str()) + ": " + std::strerror(in_error);
}

} // namespace

void WebConnection::HandleReadError(int in_result, int in_error)
{
    TELogLines(&m_logger, CLASS_NAME, "HandleReadError").Entrance();
    if (-1 == in_result)
    {
        m_logger.LogError(TE_LOG_NAMESPACE, CLASS_NAME, "HandleReadError", "No available buffer to refill.");
        ThrowTEError("TEWebServerHttpBufferFull");
    }
    if (0 == in_result)
    {
        m_logger.LogError(TE_LOG_NAMESPACE, CLASS_NAME, "HandleReadError", "Socket error: %d.", in_error);
        ThrowTEError("TEWebServerSocketError", {SocketFailureText(in_error)});
    }
    SleepMilliseconds(10);
}

void WebConnection::ReadContent()
{
    TELogLines(&m_logger, CLASS_NAME, "ReadContent").Entrance();
    const std::time_t start = std::time(nullptr);
    while (!IsTokenReceivedOrInterrupted() && m_bufferLength < static_cast<size_t>(m_contentLength) &&
           !HasTimedOut(start))
    {
        int error = 0;
        const int result = ReadToBuffer(error);
        if (result < 1)
        {
            HandleReadError(result, error);
        }
    }
    std::map<std::string, std::string> form = ParseWebForm(m_buffer.c_str(), '&', &m_logger);
    CriticalSectionLock lock(m_context.m_lock);
    m_context.m_token = form["token"];
    m_context.m_status = form["status"];
    m_context.m_message = form["message"];
}

void WebConnection::SendHttpResponse(const std::string& in_response)
{
    TELogLines log(&m_logger, CLASS_NAME, "SendHttpResponse");
    log.Entrance();
    const std::time_t start = std::time(nullptr);
    if (in_response.empty())
    {
        return;
    }
    size_t sent = 0;
    while (!IsInterrupted() && sent < in_response.size() && !HasTimedOut(start))
    {
        const int result =
            sock_send(m_socket, in_response.data() + sent, static_cast<int>(in_response.size() - sent));
        if (result > 0)
        {
            sent += static_cast<size_t>(result);
        }
        else if (-2 == result)
        {
            SleepMilliseconds(10);
        }
        else
        {
            log.Warning("Encounter an error when sending Http response, error code: %d, underlying socket error: %d",
                        result, errno);
            return;
        }
    }
    if (sent < in_response.size())
    {
        log.Warning("Failed to send Http response before timeout: %d. The total bytes to send are : %zu, unsent "
                    "bytes are: %zu.",
                    m_timeout, in_response.size(), in_response.size() - sent);
    }
}

} // namespace ThriftExtension
} // namespace Tavro
