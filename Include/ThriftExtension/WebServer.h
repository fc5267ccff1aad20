// The loopback listener of browser sign-in. When the sign-in completes, the
// browser sends a request whose form body carries "token", "status" and
// "message" to the listener's port; a connection thread reads it, answers
// with a short HTML page and hands the token to the waiting sign-in step.
// The server thread accepts connections until a token has arrived, its
// time-out has passed or it is interrupted. One lock, the server's, guards
// the shared result, the interrupted flag and the error.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Thread.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support

namespace ThriftExtension {

class TESettings;

// What the connections share with the server; every field under the lock.
class WebConnectionContext
{
public:
    explicit WebConnectionContext(Support::CriticalSection& in_lock) : m_lock(in_lock) {}
    virtual ~WebConnectionContext() = default;

    WebConnectionContext(const WebConnectionContext&) = delete;
    WebConnectionContext& operator=(const WebConnectionContext&) = delete;

    Support::CriticalSection& m_lock;
    std::string m_message;
    std::string m_status;
    // Not empty: the sign-in is complete and every loop ends.
    std::string m_token;
};

// One accepted connection, on a thread of its own. The server owns the
// socket and closes it.
class WebConnection : public Support::Thread
{
public:
    // The most a request may hold in the receive buffer (headers not yet
    // consumed and the body): beyond it the request fails with
    // "TEWebServerHttpBufferFull" instead of growing without end.
    static const size_t MAX_BUFFER_SIZE = 1024 * 1024;

    WebConnection(Support::ILogger& in_logger, int in_timeoutSeconds, int& in_socket,
                  WebConnectionContext& in_context, bool& in_interrupted);
    ~WebConnection() override;

    // After Join: the request's error, or null.
    const Support::ErrorException* GetErrorException() const { return m_error.Get(); }

protected:
    void DoExecute() override;
    virtual void ParseHttpHeader(std::string& in_line);

    void ReadHeaders();
    void ReadContent();
    std::string ReadLine();
    // The count received, -1 when the buffer is full, -2 when nothing is
    // there yet, 0 when the peer closed or the socket failed.
    int ReadToBuffer(int& out_error);
    void ShiftBuffer();
    void HandleReadError(int in_result, int in_error);
    void SendHttpResponse(const std::string& in_response);

    // Under the lock: a token arrived, or the server was interrupted.
    bool IsTokenReceivedOrInterrupted() const;
    bool IsInterrupted() const;
    // Whether the time-out (0: none) has passed since the start.
    bool HasTimedOut(std::time_t in_start) const;
    void StoreError(const Support::ErrorException& in_error);
    // Keeps the error of the step, a copy of an ErrorException or
    // "TEWebServerUnknowError" for anything else; true when the step ran.
    bool Guarded(const std::function<void()>& in_step);

    Support::AutoPtr<Support::ErrorException> m_error;
    // m_bufferSize + 1 bytes, NUL after the data.
    std::string m_buffer;
    std::string m_autoCloseWaitTime;
    size_t m_bufferLength;
    size_t m_readPosition;
    size_t m_bufferSize;
    int32_t m_contentLength;
    Support::ILogger& m_logger;
    int m_socket;
    WebConnectionContext& m_context;
    int m_timeout;
    bool& m_interrupted;

private:
    void ReadAutoCloseWaitTime();
    std::string BuildResponse() const;
};

class WebServer : public Support::Thread
{
public:
    // Binds the listener on the loopback address at the port (0: the system
    // chooses), retrying while bind retry is on and the time-out lasts.
    // Raises "TEWebServerFailedToStartPortConflicts" (port) or
    // "TEWebServerFailedToStartNoPort".
    WebServer(const TESettings& in_settings, Support::ILogger& in_logger, int in_timeoutSeconds, int in_port);
    ~WebServer() override;

    void Interrupt();
    int GetPort() const { return m_port; }

    // The error the thread ended with (owned by the server), or null.
    const Support::ErrorException* GetErrorException() const;
    WebConnectionContext* GetWebConnectionContext() const;
    std::string GetErrorMessage() const;
    std::string GetStatus() const;
    std::string GetToken() const;

protected:
    void DoExecute() override;
    // A new connection handler for the socket, owned by the caller.
    virtual WebConnection* CreateConnection(int& in_socket);

    // Creates the context on first use; the caller holds the lock.
    template <class Context>
    WebConnectionContext& ContextLocked()
    {
        if (m_context.IsNull())
        {
            m_context.Attach(new Context(m_lock));
        }
        return *m_context;
    }

    // Ends the thread before a derived part goes.
    void StopAndJoin();

    mutable Support::CriticalSection m_lock;
    Support::AutoPtr<WebConnectionContext> m_context;
    int m_socket;
    int m_port;
    bool m_isInterrupted;
    Support::ILogger& m_logger;
    int m_timeout;
    Support::AutoPtr<Support::ErrorException> m_error;

private:
    bool IsDone() const;
    void StoreOutcome(const std::vector<WebConnection*>& in_connections);
};

} // namespace ThriftExtension
} // namespace Tavro
