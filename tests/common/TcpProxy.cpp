#include "TcpProxy.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <list>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace FerrowTest
{

namespace
{

using Clock = std::chrono::steady_clock;

[[noreturn]] void ThrowErrno(const char* what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

// SO_LINGER with a zero time-out makes close send a RST instead of a FIN.
void ResetAndClose(int& fd)
{
    if (fd < 0)
    {
        return;
    }
    linger immediate{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &immediate, sizeof immediate);
    close(fd);
    fd = -1;
}

void CloseQuietly(int& fd)
{
    if (fd >= 0)
    {
        close(fd);
        fd = -1;
    }
}

sockaddr_in ResolveIPv4(const std::string& host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
    {
        throw std::system_error(std::make_error_code(std::errc::invalid_argument), "TcpProxy: cannot resolve " + host);
    }
    sockaddr_in address{};
    std::memcpy(&address, found->ai_addr, sizeof address);
    freeaddrinfo(found);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

int ListenOnLoopback(int& port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
    {
        ThrowErrno("TcpProxy: socket");
    }
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, SOMAXCONN) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        const int error = errno;
        close(fd);
        errno = error;
        ThrowErrno("TcpProxy: listen");
    }
    port = ntohs(address.sin_port);
    return fd;
}

void SetNonBlocking(int fd)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// One proxied connection. A side is -1 once closed; the other side then no
// longer forwards: it is drained until its peer closes it.
struct Connection
{
    int client = -1;
    int server = -1;
    std::string clientAddress;
    std::string toServer; // read from the client, not yet sent on
    std::string toClient;
    bool clientDone = false; // the client sent its FIN
    bool serverDone = false;
    bool silent = false; // cut silently for idleness: nothing moves again
    Clock::time_point lastActivity;

    bool Forwarding() const
    {
        return client >= 0 && server >= 0 && !silent;
    }
};

enum class Which
{
    Wake,
    Listener,
    ClientSide,
    ServerSide
};

struct PollTarget
{
    Which which;
    std::list<Connection>::iterator connection;
};

} // namespace

class TcpProxy::Loop
{
public:
    Loop(int targetPort, const std::string& targetHost)
        : m_target(ResolveIPv4(targetHost, targetPort)), m_listener(ListenOnLoopback(m_port))
    {
        int fds[2];
        if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0)
        {
            const int error = errno;
            close(m_listener);
            errno = error;
            ThrowErrno("TcpProxy: pipe");
        }
        m_wakeRead = fds[0];
        m_wakeWrite = fds[1];
        m_thread = std::thread([this] { Run(); });
    }

    ~Loop()
    {
        Post([this] { m_running = false; });
        m_thread.join();
        for (Connection& connection : m_connections)
        {
            CloseQuietly(connection.client);
            CloseQuietly(connection.server);
        }
        CloseQuietly(m_listener);
        close(m_wakeRead);
        close(m_wakeWrite);
    }

    int Port() const
    {
        return m_port;
    }

    // Runs the command on the loop's thread and waits until it ran.
    void Post(std::function<void()> command)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_commands.push_back(std::move(command));
        const std::uint64_t ticket = ++m_posted;
        const char byte = 0;
        // A full pipe already wakes the loop.
        [[maybe_unused]] const ssize_t ignored = write(m_wakeWrite, &byte, 1);
        m_ran.wait(lock, [&] { return m_done >= ticket; });
    }

    TcpProxyCounts Counts() const
    {
        TcpProxyCounts counts;
        counts.accepted = m_accepted.load();
        counts.open = m_open.load();
        counts.refusedByCap = m_refusedByCap.load();
        counts.cutIdle = m_cutIdle.load();
        return counts;
    }

    // The settings and the connections below belong to the loop's thread.
    void Reset(ProxySide side)
    {
        for (auto connection = m_connections.begin(); connection != m_connections.end();)
        {
            if (side != ProxySide::Server)
            {
                ResetClientSide(*connection);
            }
            if (side != ProxySide::Client)
            {
                ResetAndClose(connection->server);
            }
            connection = EraseIfClosed(connection);
        }
    }

    void StopListening()
    {
        CloseQuietly(m_listener);
    }

    bool blackHole = false;
    std::chrono::milliseconds idleLimit{0};
    IdleCut idleCut = IdleCut::ResetClient;
    std::size_t capPerClient = 0;

private:
    void Run()
    {
        std::vector<pollfd> fds;
        std::vector<PollTarget> targets;
        while (m_running)
        {
            CutIdleConnections();
            fds.clear();
            targets.clear();
            fds.push_back({m_wakeRead, POLLIN, 0});
            targets.push_back({Which::Wake, {}});
            fds.push_back({m_listener, POLLIN, 0});
            targets.push_back({Which::Listener, {}});
            if (!blackHole)
            {
                for (auto connection = m_connections.begin(); connection != m_connections.end(); ++connection)
                {
                    AddPollTargets(connection, fds, targets);
                }
            }
            if (poll(fds.data(), fds.size(), PollTimeout()) < 0 && errno != EINTR)
            {
                return; // cannot happen with valid descriptors
            }
            // Connections are handled before commands: a command may close
            // the descriptors polled.
            for (std::size_t i = 2; i < fds.size(); ++i)
            {
                if (fds[i].revents != 0)
                {
                    Serve(targets[i], fds[i].revents);
                }
            }
            EraseClosedConnections();
            if (fds[1].revents & POLLIN)
            {
                AcceptAll();
            }
            if (fds[0].revents & POLLIN)
            {
                RunCommands();
            }
        }
    }

    void RunCommands()
    {
        char buffer[64];
        while (read(m_wakeRead, buffer, sizeof buffer) > 0)
        {
        }
        std::deque<std::function<void()>> commands;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            commands.swap(m_commands);
        }
        for (auto& command : commands)
        {
            command();
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done += commands.size();
        m_ran.notify_all();
    }

    void AddPollTargets(std::list<Connection>::iterator connection, std::vector<pollfd>& fds,
                        std::vector<PollTarget>& targets)
    {
        Connection& c = *connection;
        if (c.silent && c.client >= 0 && c.server >= 0)
        {
            return; // a silent flow: nothing is read, nothing noticed
        }
        if (!c.Forwarding())
        {
            // The side left open when its peer went: drained until it closes.
            const int open = c.client >= 0 ? c.client : c.server;
            fds.push_back({open, POLLIN, 0});
            targets.push_back({c.client >= 0 ? Which::ClientSide : Which::ServerSide, connection});
            return;
        }
        short clientEvents = 0;
        short serverEvents = 0;
        if (c.toServer.empty() && !c.clientDone)
        {
            clientEvents |= POLLIN;
        }
        if (!c.toClient.empty())
        {
            clientEvents |= POLLOUT;
        }
        if (c.toClient.empty() && !c.serverDone)
        {
            serverEvents |= POLLIN;
        }
        if (!c.toServer.empty())
        {
            serverEvents |= POLLOUT;
        }
        fds.push_back({c.client, clientEvents, 0});
        targets.push_back({Which::ClientSide, connection});
        fds.push_back({c.server, serverEvents, 0});
        targets.push_back({Which::ServerSide, connection});
    }

    void Serve(const PollTarget& target, short revents)
    {
        Connection& c = *target.connection;
        const bool clientSide = target.which == Which::ClientSide;
        int& self = clientSide ? c.client : c.server;
        if (self < 0)
        {
            return; // closed by the other side's event of this round
        }
        if (!c.Forwarding())
        {
            Drain(c, clientSide);
            return;
        }
        int& peer = clientSide ? c.server : c.client;
        std::string& outgoing = clientSide ? c.toServer : c.toClient; // read here, sent to the peer
        std::string& incoming = clientSide ? c.toClient : c.toServer; // sent here
        bool& selfDone = clientSide ? c.clientDone : c.serverDone;
        if (revents & (POLLIN | POLLHUP | POLLERR))
        {
            char buffer[64 * 1024];
            const ssize_t got = recv(self, buffer, sizeof buffer, 0);
            if (got > 0)
            {
                outgoing.append(buffer, static_cast<std::size_t>(got));
                c.lastActivity = Clock::now();
                if (!Flush(c, !clientSide))
                {
                    return;
                }
            }
            else if (got == 0)
            {
                selfDone = true;
                if (outgoing.empty())
                {
                    shutdown(peer, SHUT_WR);
                }
            }
            else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            {
                // Reset by its end: the other end hears a reset as well.
                ResetAndClose(peer);
                CloseSide(c, clientSide);
                return;
            }
        }
        if ((revents & POLLOUT) && !incoming.empty())
        {
            Flush(c, clientSide);
        }
        if (c.Forwarding() && c.clientDone && c.serverDone && c.toClient.empty() && c.toServer.empty())
        {
            CloseSide(c, true);
            CloseSide(c, false);
        }
    }

    // Sends what waits for the side; false when the side failed, and the
    // connection was reset.
    bool Flush(Connection& c, bool toClientSide)
    {
        int& fd = toClientSide ? c.client : c.server;
        std::string& pending = toClientSide ? c.toClient : c.toServer;
        while (!pending.empty())
        {
            const ssize_t sent = send(fd, pending.data(), pending.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent < 0)
            {
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                {
                    return true;
                }
                ResetAndClose(toClientSide ? c.server : c.client);
                CloseSide(c, toClientSide);
                return false;
            }
            pending.erase(0, static_cast<std::size_t>(sent));
            c.lastActivity = Clock::now();
        }
        // What the peer sent before its FIN is through: pass the FIN on.
        if (toClientSide ? c.serverDone : c.clientDone)
        {
            shutdown(fd, SHUT_WR);
        }
        return true;
    }

    void Drain(Connection& c, bool clientSide)
    {
        int& fd = clientSide ? c.client : c.server;
        char buffer[16 * 1024];
        const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
        {
            CloseSide(c, clientSide);
        }
    }

    void CloseSide(Connection& c, bool clientSide)
    {
        if (clientSide)
        {
            if (c.client >= 0)
            {
                CloseQuietly(c.client);
                --m_open;
            }
        }
        else
        {
            CloseQuietly(c.server);
        }
        c.toClient.clear();
        c.toServer.clear();
    }

    void ResetClientSide(Connection& c)
    {
        if (c.client >= 0)
        {
            ResetAndClose(c.client);
            --m_open;
        }
        c.toClient.clear();
        c.toServer.clear();
    }

    std::list<Connection>::iterator EraseIfClosed(std::list<Connection>::iterator connection)
    {
        if (connection->client < 0 && connection->server < 0)
        {
            return m_connections.erase(connection);
        }
        return std::next(connection);
    }

    void EraseClosedConnections()
    {
        for (auto connection = m_connections.begin(); connection != m_connections.end();)
        {
            connection = EraseIfClosed(connection);
        }
    }

    void AcceptAll()
    {
        for (;;)
        {
            sockaddr_in peer{};
            socklen_t length = sizeof peer;
            int client = accept4(m_listener, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
            if (client < 0)
            {
                return;
            }
            ++m_accepted;
            char text[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
            const std::string address(text);
            if (capPerClient != 0 && OpenFrom(address) >= capPerClient)
            {
                ++m_refusedByCap;
                ResetAndClose(client);
                continue;
            }
            int server = ConnectToTarget();
            if (server < 0)
            {
                ResetAndClose(client);
                continue;
            }
            SetNonBlocking(client);
            Connection connection;
            connection.client = client;
            connection.server = server;
            connection.clientAddress = address;
            connection.lastActivity = Clock::now();
            m_connections.push_back(std::move(connection));
            ++m_open;
        }
    }

    // Loopback: a blocking connect answers at once.
    int ConnectToTarget() const
    {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
        {
            return -1;
        }
        if (connect(fd, reinterpret_cast<const sockaddr*>(&m_target), sizeof m_target) != 0)
        {
            close(fd);
            return -1;
        }
        int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        SetNonBlocking(fd);
        return fd;
    }

    std::size_t OpenFrom(const std::string& address) const
    {
        return static_cast<std::size_t>(std::count_if(m_connections.begin(), m_connections.end(), [&](const Connection& c) {
            return c.client >= 0 && c.clientAddress == address;
        }));
    }

    bool IdleCandidate(const Connection& c) const
    {
        return c.Forwarding();
    }

    void CutIdleConnections()
    {
        if (idleLimit.count() == 0)
        {
            return;
        }
        const Clock::time_point now = Clock::now();
        for (auto connection = m_connections.begin(); connection != m_connections.end();)
        {
            Connection& c = *connection;
            if (IdleCandidate(c) && now - c.lastActivity >= idleLimit)
            {
                ++m_cutIdle;
                switch (idleCut)
                {
                case IdleCut::ResetClient:
                    ResetClientSide(c);
                    break;
                case IdleCut::ResetBoth:
                    ResetClientSide(c);
                    ResetAndClose(c.server);
                    break;
                case IdleCut::Silent:
                    c.silent = true;
                    break;
                }
            }
            connection = EraseIfClosed(connection);
        }
    }

    // Until the next connection would turn idle; forever without a limit.
    int PollTimeout() const
    {
        if (idleLimit.count() == 0)
        {
            return -1;
        }
        std::optional<Clock::time_point> next;
        for (const Connection& c : m_connections)
        {
            if (IdleCandidate(c))
            {
                const Clock::time_point due = c.lastActivity + idleLimit;
                next = next ? std::min(*next, due) : due;
            }
        }
        if (!next)
        {
            return -1;
        }
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - Clock::now()).count();
        return static_cast<int>(std::clamp<long long>(wait, 0, 60 * 1000));
    }

    const sockaddr_in m_target;
    int m_port = 0;
    int m_listener;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    std::list<Connection> m_connections;
    bool m_running = true;

    std::atomic<std::size_t> m_accepted{0};
    std::atomic<std::size_t> m_open{0};
    std::atomic<std::size_t> m_refusedByCap{0};
    std::atomic<std::size_t> m_cutIdle{0};

    std::mutex m_mutex;
    std::condition_variable m_ran;
    std::deque<std::function<void()>> m_commands;
    std::uint64_t m_posted = 0;
    std::uint64_t m_done = 0;

    std::thread m_thread; // last: starts once everything above is set
};

TcpProxy::TcpProxy(int targetPort, std::string targetHost) : m_loop(std::make_unique<Loop>(targetPort, targetHost)) {}

TcpProxy::~TcpProxy() = default;

int TcpProxy::Port() const
{
    return m_loop->Port();
}

void TcpProxy::Reset(ProxySide side)
{
    Loop& loop = *m_loop;
    loop.Post([&loop, side] { loop.Reset(side); });
}

void TcpProxy::SetBlackHole(bool on)
{
    Loop& loop = *m_loop;
    loop.Post([&loop, on] { loop.blackHole = on; });
}

void TcpProxy::SetIdleCut(std::chrono::milliseconds idle, IdleCut how)
{
    Loop& loop = *m_loop;
    loop.Post([&loop, idle, how] {
        loop.idleLimit = idle;
        loop.idleCut = how;
    });
}

void TcpProxy::SetMaxConnectionsPerClient(std::size_t cap)
{
    Loop& loop = *m_loop;
    loop.Post([&loop, cap] { loop.capPerClient = cap; });
}

void TcpProxy::StopListening()
{
    Loop& loop = *m_loop;
    loop.Post([&loop] { loop.StopListening(); });
}

TcpProxyCounts TcpProxy::Counts() const
{
    return m_loop->Counts();
}

} // namespace FerrowTest
