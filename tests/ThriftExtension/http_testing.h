// The scripted raw HTTP responder of the HTTP transport tests: listens on
// 127.0.0.1 at a port the system picks, serves one connection at a time,
// records every request's bytes and answers each with canned reply pieces.
#pragma once

#include "ThriftExtension/TESettings.h"
#include "ThriftExtension/TETHttpClient.h"

#include <thrift/transport/TSocket.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace FerrowTest {

struct Exchange
{
    // Sent one by one with a short pause between them, so that they tend to
    // arrive in separate reads.
    std::vector<std::string> replyPieces;
    // Close the connection after the reply (the next exchange waits for a
    // new one).
    bool closeAfter = false;
};

class RawResponder
{
public:
    explicit RawResponder(std::vector<Exchange> in_script) : m_script(std::move(in_script))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        const int yes = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        if ((0 != ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address))) ||
            (0 != ::listen(m_listener, 4)))
        {
            throw std::runtime_error("the raw responder cannot listen");
        }
        socklen_t length = sizeof(address);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }

    ~RawResponder()
    {
        m_stopping = true;
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }

    int Port() const { return m_port; }

    std::vector<std::string> Requests() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

private:
    // Polls so that the destructor's shutdown ends a wait for a peer that
    // never sends.
    bool WaitReadable(int in_socket) const
    {
        while (!m_stopping)
        {
            pollfd entry{in_socket, POLLIN, 0};
            const int ready = ::poll(&entry, 1, 100);
            if (ready > 0)
            {
                return true;
            }
        }
        return false;
    }

    // One request: the head up to the empty line, then Content-Length bytes.
    bool ReadRequest(int in_socket, std::string& io_pending, std::string& out_request) const
    {
        size_t headEnd = std::string::npos;
        size_t total = 0;
        for (;;)
        {
            if (std::string::npos == headEnd)
            {
                headEnd = io_pending.find("\r\n\r\n");
                if (std::string::npos != headEnd)
                {
                    headEnd += 4;
                    total = headEnd;
                    std::string head = io_pending.substr(0, headEnd);
                    for (char& c : head)
                    {
                        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                    }
                    const size_t at = head.find("\r\ncontent-length:");
                    if (std::string::npos != at)
                    {
                        total += std::stoul(head.substr(at + 17));
                    }
                }
            }
            if ((std::string::npos != headEnd) && (io_pending.size() >= total))
            {
                out_request = io_pending.substr(0, total);
                io_pending.erase(0, total);
                return true;
            }
            if (!WaitReadable(in_socket))
            {
                return false;
            }
            char buffer[65536];
            const ssize_t got = ::recv(in_socket, buffer, sizeof(buffer), 0);
            if (got <= 0)
            {
                return false;
            }
            io_pending.append(buffer, static_cast<size_t>(got));
        }
    }

    void Record(const std::string& in_request)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(in_request);
    }

    void Serve()
    {
        size_t next = 0;
        while (!m_stopping && (next < m_script.size()))
        {
            if (!WaitReadable(m_listener))
            {
                break;
            }
            const int connection = ::accept(m_listener, nullptr, nullptr);
            if (connection < 0)
            {
                break;
            }
            const int yes = 1;
            ::setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
            std::string pending;
            while (next < m_script.size())
            {
                std::string request;
                if (!ReadRequest(connection, pending, request))
                {
                    break;
                }
                Record(request);
                const Exchange& exchange = m_script[next++];
                for (size_t i = 0; i < exchange.replyPieces.size(); ++i)
                {
                    if (i > 0)
                    {
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    }
                    const std::string& piece = exchange.replyPieces[i];
                    ::send(connection, piece.data(), piece.size(), MSG_NOSIGNAL);
                }
                if (exchange.closeAfter)
                {
                    break;
                }
            }
            ::shutdown(connection, SHUT_RDWR);
            ::close(connection);
        }
    }

    std::vector<Exchange> m_script;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
};

// A plain HTTP reply with a Content-Length body.
inline std::string Reply(const std::string& in_statusLine, const std::string& in_body,
                         const std::string& in_headers = std::string())
{
    return in_statusLine + "\r\n" + in_headers + "Content-Length: " + std::to_string(in_body.size()) + "\r\n\r\n" +
           in_body;
}

// A peer that never answers fails the test after two minutes instead of
// holding the run until its time-out.
inline std::shared_ptr<apache::thrift::transport::TSocket> LoopbackSocket(int in_port)
{
    auto socket = std::make_shared<apache::thrift::transport::TSocket>("127.0.0.1", in_port);
    socket->setRecvTimeout(120000);
    socket->setSendTimeout(120000);
    return socket;
}

// Sends one request with the body, as the protocol would.
template <class Client>
void Send(Client& io_client, const std::string& in_body)
{
    io_client.write(reinterpret_cast<const uint8_t*>(in_body.data()), static_cast<uint32_t>(in_body.size()));
    io_client.flush();
}

// Exactly n body bytes, as the protocol reads them (a body ending early
// raises the runtime's end-of-file error).
template <class Client>
std::string ReadExactly(Client& io_client, uint32_t in_count)
{
    std::string body(in_count, '\0');
    if (in_count > 0)
    {
        io_client.readAll(reinterpret_cast<uint8_t*>(&body[0]), in_count);
    }
    return body;
}

} // namespace FerrowTest
