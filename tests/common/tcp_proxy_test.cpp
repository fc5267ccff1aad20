// The test fixtures' TCP proxy, over plain sockets: the test holds the
// client's socket and, through a listener of its own, the server's, so it
// sees what each end of every connection sees.
#include "TcpProxy.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

using FerrowTest::IdleCut;
using FerrowTest::ProxySide;
using FerrowTest::TcpProxy;
using namespace std::chrono_literals;

// A generous guard: long enough that nothing due is missed on a loaded
// machine; the quiet waits below are short since nothing is due.
constexpr auto DUE = 10s;
// A wait that expects silence lasts this whole time, so each one adds 300 ms to a passing run,
// while a wait under DUE ends as soon as the event comes.
constexpr auto QUIET = 300ms;

// Owns one descriptor, with -1 for none. Declaring the moves removes the copies, so no two objects
// close the same descriptor.
class Socket
{
public:
    explicit Socket(int fd = -1) : m_fd(fd) {}
    ~Socket()
    {
        if (m_fd >= 0)
        {
            close(m_fd);
        }
    }
    // The source is left with -1, or its destructor would close the descriptor that now belongs to
    // the new object.
    Socket(Socket&& other) noexcept : m_fd(other.m_fd)
    {
        other.m_fd = -1;
    }
    // Swapping hands the old descriptor to the source, which closes it when it is destroyed. For a
    // temporary, as with the result of Accept, that is at the end of the statement.
    Socket& operator=(Socket&& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    int Fd() const
    {
        return m_fd;
    }
    // Going back to -1 keeps the destructor from closing the number a second time, when the system
    // may already have given it to another socket.
    void Close()
    {
        close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

// Takes the port in host order. Port 0 makes bind choose a free one, so tests running side by side
// do not collide.
sockaddr_in Loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

// Plays the server behind the proxy. The kernel completes connections into the backlog, so the
// proxy can connect before the test calls Accept and no server thread is needed.
class Listener
{
public:
    Listener() : m_socket(socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address = Loopback(0);
        socklen_t length = sizeof address;
        // The order matters: only after bind does getsockname have a port to report, and it
        // overwrites the address that asked for port 0.
        if (bind(m_socket.Fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(m_socket.Fd(), 16) != 0 ||
            getsockname(m_socket.Fd(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        {
            // The member socket is already constructed here, so it is closed although the
            // constructor does not finish.
            throw std::runtime_error("cannot listen");
        }
        m_port = ntohs(address.sin_port);
    }
    int Port() const
    {
        return m_port;
    }
    // The server's end of the next connection the proxy made.
    Socket Accept()
    {
        // Polling first bounds the wait, since accept on its own would block for good if the proxy
        // never connected. A time-out gives an empty Socket, which OpenPair reports.
        pollfd ready{m_socket.Fd(), POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(std::chrono::milliseconds(DUE).count())) != 1)
        {
            return Socket();
        }
        return Socket(accept(m_socket.Fd(), nullptr, nullptr));
    }
    // Only looks: a waiting connection stays in the backlog for a later Accept.
    bool HasPending(std::chrono::milliseconds wait)
    {
        pollfd ready{m_socket.Fd(), POLLIN, 0};
        return poll(&ready, 1, static_cast<int>(wait.count())) == 1;
    }

private:
    Socket m_socket;
    int m_port = 0;
};

// Success means that the kernel finished the handshake, not that the proxy has agreed to serve the
// client. A refusal by the proxy therefore shows at the first read, not here.
Socket Connect(int port)
{
    Socket client(socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address = Loopback(port);
    if (connect(client.Fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    {
        return Socket();
    }
    return client;
}

// Loops because send may take only part of the bytes. MSG_NOSIGNAL turns a write to a closed
// connection into an error instead of a signal that would end the test program. A failed assertion
// leaves only this function, and the caller goes on.
void Send(const Socket& socket, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size())
    {
        const ssize_t n = send(socket.Fd(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        ASSERT_GT(n, 0) << "send failed: errno " << errno;
        sent += static_cast<std::size_t>(n);
    }
}

// What one end reads next.
enum class Outcome
{
    Data,
    EndOfStream,
    Reset,
    Nothing // within the wait
};

// Lets a failed comparison print words instead of bare enum numbers.
const char* Name(Outcome outcome)
{
    switch (outcome)
    {
    case Outcome::Data:
        return "data";
    case Outcome::EndOfStream:
        return "end of stream";
    case Outcome::Reset:
        return "reset";
    case Outcome::Nothing:
        return "nothing";
    }
    return "?";
}

// Makes one recv of at most 4096 bytes and appends to data, so calls can be chained. Poll reports
// hang-ups and errors without being asked, so a reset ends the wait too.
Outcome ReadNext(const Socket& socket, std::chrono::milliseconds wait, std::string* data = nullptr)
{
    pollfd ready{socket.Fd(), POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(wait.count())) == 0)
    {
        return Outcome::Nothing;
    }
    char buffer[4096];
    const ssize_t n = recv(socket.Fd(), buffer, sizeof buffer, 0);
    if (n > 0)
    {
        if (data)
        {
            data->append(buffer, static_cast<std::size_t>(n));
        }
        return Outcome::Data;
    }
    if (n == 0)
    {
        return Outcome::EndOfStream;
    }
    // An error other than a reset counts as Nothing.
    return errno == ECONNRESET ? Outcome::Reset : Outcome::Nothing;
}

// Returns less than size when the stream ends, is reset or stays quiet, and can return more when
// extra bytes are already waiting. Callers compare the whole text, so both show. The DUE wait
// starts anew for each piece.
std::string ReadExactly(const Socket& socket, std::size_t size)
{
    std::string data;
    while (data.size() < size && ReadNext(socket, DUE, &data) == Outcome::Data)
    {
    }
    return data;
}

// The proxy works alongside the test, so its counts may lag behind what a socket shows. The
// condition is tried first, so one that already holds costs no sleep.
bool WaitFor(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + DUE;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// A client and the server's end of its connection through the proxy, with
// one exchange each way done.
struct Pair
{
    Socket client;
    Socket server;
};

// The exchange proves that the proxy has joined both legs before a test disturbs them. Pairs must
// be opened one after another, because Accept returns whichever connection comes next and nothing
// else ties it to its client.
Pair OpenPair(TcpProxy& proxy, Listener& listener)
{
    Pair pair{Connect(proxy.Port()), Socket()};
    pair.server = listener.Accept();
    EXPECT_GE(pair.server.Fd(), 0);
    Send(pair.client, "hello");
    EXPECT_EQ("hello", ReadExactly(pair.server, 5));
    Send(pair.server, "world");
    EXPECT_EQ("world", ReadExactly(pair.client, 5));
    return pair;
}

TEST(TcpProxy, ForwardsBothWaysAndPassesTheCloseOn)
{
    Listener listener;
    TcpProxy proxy(listener.Port());
    Pair pair = OpenPair(proxy, listener);

    // More than the sockets' buffers hold, so the proxy has to wait on a
    // slow reader.
    std::string large(4 * 1024 * 1024, '\0');
    for (std::size_t i = 0; i < large.size(); ++i)
    {
        // The pattern repeats every 251 bytes, which divides no power of two. A lost block of 4096
        // bytes would shift it by 80 places (4096 - 16 * 251), so the comparison fails.
        large[i] = static_cast<char>(i * 7 % 251);
    }
    // Send blocks once the buffers are full, so writing and reading on one thread would never
    // finish.
    std::thread writer([&] { Send(pair.client, large); });
    EXPECT_EQ(large, ReadExactly(pair.server, large.size()));
    writer.join();

    // Ends only the client's sending direction; its receiving side stays open for the bytes that
    // follow.
    shutdown(pair.client.Fd(), SHUT_WR);
    EXPECT_EQ(Outcome::EndOfStream, ReadNext(pair.server, DUE));
    // Half closed: the other way still carries.
    Send(pair.server, "late");
    EXPECT_EQ("late", ReadExactly(pair.client, 4));
    pair.server.Close();
    EXPECT_EQ(Outcome::EndOfStream, ReadNext(pair.client, DUE));
    EXPECT_TRUE(WaitFor([&] { return proxy.Counts().open == 0; }));
    EXPECT_EQ(1u, proxy.Counts().accepted);
}

TEST(TcpProxy, ResetsTheChosenSidesOfEveryConnection)
{
    struct Case
    {
        ProxySide side;
        Outcome client;
        Outcome server;
    };
    const Case cases[] = {
        {ProxySide::Client, Outcome::Reset, Outcome::Nothing},
        {ProxySide::Server, Outcome::Nothing, Outcome::Reset},
        {ProxySide::Both, Outcome::Reset, Outcome::Reset},
    };
    // A new listener and proxy for each case keep the counts apart, so the last check finds 3
    // accepted: two pairs and the one opened after the reset.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.side));
        Listener listener;
        TcpProxy proxy(listener.Port());
        Pair first = OpenPair(proxy, listener);
        Pair second = OpenPair(proxy, listener);

        proxy.Reset(c.side);
        for (Pair* pair : {&first, &second})
        {
            // An expected event may take up to DUE, but expected silence is watched only for
            // QUIET.
            EXPECT_STREQ(Name(c.client), Name(ReadNext(pair->client, c.client == Outcome::Nothing ? QUIET : DUE)));
            EXPECT_STREQ(Name(c.server), Name(ReadNext(pair->server, c.server == Outcome::Nothing ? QUIET : DUE)));
        }
        // The side left open is silent: what it sends goes nowhere, and its
        // close ends the connection.
        if (c.side == ProxySide::Client)
        {
            // The connections stop counting as open once their client side is reset, even though
            // the test still holds both server ends.
            EXPECT_EQ(0u, proxy.Counts().open);
            Send(first.server, "lost");
            first.server.Close();
            second.server.Close();
        }
        if (c.side == ProxySide::Server)
        {
            // With only the server side reset, both connections still count until their clients
            // close, which is why both are closed below.
            EXPECT_EQ(2u, proxy.Counts().open);
            Send(first.client, "lost");
            EXPECT_EQ(Outcome::Nothing, ReadNext(first.client, QUIET));
            first.client.Close();
            second.client.Close();
        }
        EXPECT_TRUE(WaitFor([&] { return proxy.Counts().open == 0; }));
        // New connections are served as before.
        Pair after = OpenPair(proxy, listener);
        EXPECT_EQ(3u, proxy.Counts().accepted);
    }
}

TEST(TcpProxy, ABlackHoleHoldsTrafficWithBothSocketsOpenUntilResumed)
{
    Listener listener;
    TcpProxy proxy(listener.Port());
    Pair pair = OpenPair(proxy, listener);

    proxy.SetBlackHole(true);
    // Send returns once the kernel holds the bytes, so it succeeds although the other end gets
    // nothing.
    Send(pair.client, "ping");
    Send(pair.server, "pong");
    EXPECT_EQ(Outcome::Nothing, ReadNext(pair.server, QUIET));
    EXPECT_EQ(Outcome::Nothing, ReadNext(pair.client, QUIET));
    // A close is swallowed as well.
    shutdown(pair.client.Fd(), SHUT_WR);
    EXPECT_EQ(Outcome::Nothing, ReadNext(pair.server, QUIET));
    EXPECT_EQ(1u, proxy.Counts().open);

    proxy.SetBlackHole(false);
    EXPECT_EQ("ping", ReadExactly(pair.server, 4));
    EXPECT_EQ("pong", ReadExactly(pair.client, 4));
    // What was held comes out in order: first the data, then the close that followed it.
    EXPECT_EQ(Outcome::EndOfStream, ReadNext(pair.server, DUE));
}

TEST(TcpProxy, CutsIdleConnectionsInTheChosenWay)
{
    struct Case
    {
        IdleCut how;
        Outcome client;
        Outcome server;
        // The open count expected after the cut: a silent cut still counts the connection, a reset
        // of the client side does not.
        std::size_t openAfter;
    };
    const Case cases[] = {
        {IdleCut::ResetClient, Outcome::Reset, Outcome::Nothing, 0},
        {IdleCut::ResetBoth, Outcome::Reset, Outcome::Reset, 0},
        {IdleCut::Silent, Outcome::Nothing, Outcome::Nothing, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.how));
        Listener listener;
        TcpProxy proxy(listener.Port());
        proxy.SetIdleCut(400ms, c.how);
        Pair pair = OpenPair(proxy, listener);

        // The checks below mean nothing before the cut, so the test stops here if it does not
        // come.
        ASSERT_TRUE(WaitFor([&] { return proxy.Counts().cutIdle == 1; }));
        EXPECT_STREQ(Name(c.client), Name(ReadNext(pair.client, c.client == Outcome::Nothing ? QUIET : DUE)));
        EXPECT_STREQ(Name(c.server), Name(ReadNext(pair.server, c.server == Outcome::Nothing ? QUIET : DUE)));
        EXPECT_EQ(c.openAfter, proxy.Counts().open);
        if (c.how == IdleCut::Silent)
        {
            // Nothing moves on that flow any more, either way.
            Send(pair.client, "ping");
            Send(pair.server, "pong");
            EXPECT_EQ(Outcome::Nothing, ReadNext(pair.server, QUIET));
            EXPECT_EQ(Outcome::Nothing, ReadNext(pair.client, QUIET));
        }
        // A silent flow stays open and idle for four quiet waits, 1200 ms against an idle time of
        // 400 ms, and must not be counted as cut again.
        EXPECT_EQ(1u, proxy.Counts().cutIdle);
    }
}

TEST(TcpProxy, KeepsAConnectionThatCarriesTrafficPastTheIdleTime)
{
    Listener listener;
    TcpProxy proxy(listener.Port());
    // Thirty pauses of 50 ms fit into this time, so a slow machine does not make the busy
    // connection look idle.
    proxy.SetIdleCut(1500ms, IdleCut::ResetBoth);
    Pair busy = OpenPair(proxy, listener);
    Pair idle = OpenPair(proxy, listener);

    // Traffic far more often than the idle time, until the idle one is cut.
    while (proxy.Counts().cutIdle == 0)
    {
        Send(busy.client, "x");
        ASSERT_EQ("x", ReadExactly(busy.server, 1));
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(Outcome::Reset, ReadNext(idle.client, DUE));
    Send(busy.server, "still here");
    EXPECT_EQ("still here", ReadExactly(busy.client, 10));
    EXPECT_EQ(1u, proxy.Counts().cutIdle);
    EXPECT_EQ(1u, proxy.Counts().open);
}

TEST(TcpProxy, ResetsAConnectionPastTheCapOfItsClient)
{
    Listener listener;
    TcpProxy proxy(listener.Port());
    // All connections of the test come from the loopback address and count as one client.
    proxy.SetMaxConnectionsPerClient(2);
    Pair first = OpenPair(proxy, listener);
    Pair second = OpenPair(proxy, listener);

    Socket third = Connect(proxy.Port());
    EXPECT_EQ(Outcome::Reset, ReadNext(third, DUE));
    EXPECT_FALSE(listener.HasPending(QUIET)); // the server never saw it
    {
        const FerrowTest::TcpProxyCounts counts = proxy.Counts();
        // The refused connection counts as accepted too: 3 accepted are 2 open and 1 refused.
        EXPECT_EQ(3u, counts.accepted);
        EXPECT_EQ(2u, counts.open);
        EXPECT_EQ(1u, counts.refusedByCap);
        EXPECT_EQ(0u, counts.cutIdle);
    }

    // A slot that frees lets the next one through.
    first.client.Close();
    // The client's close alone leaves the connection half open, so the server's end is closed as
    // well before the count can fall.
    EXPECT_EQ(Outcome::EndOfStream, ReadNext(first.server, DUE));
    first.server.Close();
    // Opening the fourth pair before the slot is free would run into the cap.
    ASSERT_TRUE(WaitFor([&] { return proxy.Counts().open == 1; }));
    Pair fourth = OpenPair(proxy, listener);
    EXPECT_EQ(2u, proxy.Counts().open);
    EXPECT_EQ(1u, proxy.Counts().refusedByCap);

    // No cap: any number.
    proxy.SetMaxConnectionsPerClient(0);
    Pair fifth = OpenPair(proxy, listener);
    EXPECT_EQ(3u, proxy.Counts().open);
}

TEST(TcpProxy, ResetsAClientWhenTheServerRefuses)
{
    int closedPort = 0;
    {
        // Binding and then releasing a port gives a number on which nothing listens, so the
        // proxy's own connect is refused.
        Listener gone;
        closedPort = gone.Port();
    }
    TcpProxy proxy(closedPort);
    Socket client = Connect(proxy.Port());
    EXPECT_EQ(Outcome::Reset, ReadNext(client, DUE));
    EXPECT_EQ(0u, proxy.Counts().open);
}

TEST(TcpProxy, ClosesEverySocketWhenDestroyed)
{
    Listener listener;
    // Declared outside the block so that both ends outlive the proxy. OpenPair leaves no unread
    // bytes, so the proxy's closing reads as an end of stream; closing a socket with unread data
    // would send a reset.
    Pair pair;
    {
        TcpProxy proxy(listener.Port());
        pair = OpenPair(proxy, listener);
    }
    EXPECT_EQ(Outcome::EndOfStream, ReadNext(pair.client, DUE));
    EXPECT_EQ(Outcome::EndOfStream, ReadNext(pair.server, DUE));
}

} // namespace
