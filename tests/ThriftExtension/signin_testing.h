// Helpers of the sign-in tests: a plain socket client of the loopback
// listener that sends what a browser would and reads the whole answer.
#pragma once

#include "te_testing.h"

#include "ThriftExtension/TEUtils.h"

#include <gtest/gtest.h>

#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace FerrowTest {

// A connection to 127.0.0.1 at the port (the listener binds "localhost").
class ListenerClient
{
public:
    explicit ListenerClient(int in_port) : m_fd(socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(in_port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = 0 == connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        timeval wait{20, 0};
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    }
    ~ListenerClient() { Close(); }

    ListenerClient(const ListenerClient&) = delete;
    ListenerClient& operator=(const ListenerClient&) = delete;

    bool Connected() const { return m_connected; }

    void Send(const std::string& in_bytes)
    {
        size_t sent = 0;
        while (sent < in_bytes.size())
        {
            const ssize_t count = send(m_fd, in_bytes.data() + sent, in_bytes.size() - sent, MSG_NOSIGNAL);
            if (count <= 0)
            {
                return;
            }
            sent += static_cast<size_t>(count);
        }
    }

    // Everything until the listener closes (or 20 seconds of silence).
    std::string ReadAll()
    {
        std::string answer;
        char buffer[4096];
        ssize_t count = 0;
        while ((count = recv(m_fd, buffer, sizeof(buffer), 0)) > 0)
        {
            answer.append(buffer, static_cast<size_t>(count));
        }
        return answer;
    }

    // Exactly the bytes of one answer with a Content-Length.
    std::string ReadAnswer()
    {
        std::string answer;
        char c = 0;
        while (answer.find("\r\n\r\n") == std::string::npos && recv(m_fd, &c, 1, 0) == 1)
        {
            answer += c;
        }
        const size_t at = answer.find("Content-Length: ");
        size_t length = (at == std::string::npos) ? 0 : std::stoul(answer.substr(at + 16));
        while (length > 0 && recv(m_fd, &c, 1, 0) == 1)
        {
            answer += c;
            --length;
        }
        return answer;
    }

    void Close()
    {
        if (m_fd >= 0)
        {
            close(m_fd);
            m_fd = -1;
        }
    }

private:
    int m_fd;
    bool m_connected = false;
};

// A POST with the form body, as the sign-in page's form sends it.
inline std::string FormPost(const std::string& in_body)
{
    return "POST / HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/x-www-form-urlencoded\r\n"
           "Content-Length: " +
           std::to_string(in_body.size()) + "\r\n\r\n" + in_body;
}

inline std::string BodyOf(const std::string& in_answer)
{
    const size_t at = in_answer.find("\r\n\r\n");
    return (at == std::string::npos) ? std::string() : in_answer.substr(at + 4);
}

inline std::string HeadOf(const std::string& in_answer)
{
    return in_answer.substr(0, in_answer.find("\r\n\r\n"));
}

// base64url without padding, as tokens carry their parts.
inline std::string Base64Url(const std::string& in_text)
{
    std::string text = in_text;
    Tavro::ThriftExtension::TEUtils::EncodeBase64(text);
    for (char& c : text)
    {
        c = (c == '+') ? '-' : (c == '/') ? '_' : c;
    }
    return text.substr(0, text.find('='));
}

// A token whose payload is the JSON text.
inline std::string Jwt(const std::string& in_payload)
{
    return Base64Url("{\"alg\":\"RS256\"}") + "." + Base64Url(in_payload) + ".c2ln";
}

} // namespace FerrowTest
