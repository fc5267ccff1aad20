// The socket layer on the loopback interface: listening, accepting, sending
// and receiving, options, waits that are interrupted, and resolution to
// numeric address text.
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "Tools/sock.h"

namespace
{
// Closes the descriptors a test opened, whatever way it ends.
class Fds
{
public:
    ~Fds()
    {
        for (int fd : m_fds)
            if (fd >= 0)
                close(fd);
    }
    int add(int fd)
    {
        m_fds.push_back(fd);
        return fd;
    }
    // For descriptors a test closes itself.
    void forget(int fd)
    {
        for (int& held : m_fds)
            if (held == fd)
                held = -1;
    }

private:
    std::vector<int> m_fds;
};

int connect_to(int family, const char* ip, int port)
{
    const int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_storage storage{};
    socklen_t length;
    if (family == AF_INET6) {
        auto* address = reinterpret_cast<sockaddr_in6*>(&storage);
        address->sin6_family = AF_INET6;
        address->sin6_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET6, ip, &address->sin6_addr);
        length = sizeof *address;
    } else {
        auto* address = reinterpret_cast<sockaddr_in*>(&storage);
        address->sin_family = AF_INET;
        address->sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, ip, &address->sin_addr);
        length = sizeof *address;
    }
    if (connect(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int local_port(int skt)
{
    int port = -1;
    EXPECT_EQ(0, sock_addr(skt, nullptr, &port, nullptr, 0));
    return port;
}

int get_int(int fd, int level, int name)
{
    int value = -1;
    socklen_t length = sizeof value;
    EXPECT_EQ(0, getsockopt(fd, level, name, &value, &length)) << std::strerror(errno);
    return value;
}

bool ipv6_loopback_available()
{
    const int fd = socket(AF_INET6, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    const bool ok = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

size_t open_descriptor_count()
{
    size_t count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir) != nullptr)
            ++count;
        closedir(dir);
    }
    return count;
}

// A listener on 127.0.0.1 with one accepted connection and its client end.
struct Connection
{
    Fds fds;
    int listener = -1;
    int client = -1;
    int server = -1;

    Connection()
    {
        listener = fds.add(sock_bind("localhost", 0));
        if (listener < 0)
            return;
        client = fds.add(connect_to(AF_INET, "127.0.0.1", local_port(listener)));
        server = fds.add(sock_accept(listener));
    }
    bool ok() const { return listener >= 0 && client >= 0 && server >= 0; }
};

TEST(SockLoopback, LocalhostListensOnFreePortAndCarriesBytesBothWays)
{
    Connection c;
    ASSERT_TRUE(c.ok()) << std::strerror(errno);

    char ip[SOCK_IP_TEXT_MAX] = "";
    int port = 0;
    ASSERT_EQ(0, sock_addr(c.listener, ip, &port, nullptr, 0));
    EXPECT_STREQ("127.0.0.1", ip);
    EXPECT_GT(port, 0);
    EXPECT_NE(0, fcntl(c.listener, F_GETFD) & FD_CLOEXEC);
    EXPECT_NE(0, fcntl(c.server, F_GETFD) & FD_CLOEXEC);
    EXPECT_NE(0, get_int(c.server, IPPROTO_TCP, TCP_NODELAY));

    ASSERT_EQ(5, sock_send(c.server, "hello", 5));
    char buffer[16] = {};
    ASSERT_EQ(5, recv(c.client, buffer, sizeof buffer, 0));
    EXPECT_EQ("hello", std::string(buffer, 5));

    ASSERT_EQ(6, send(c.client, "world!", 6, 0));
    ASSERT_EQ(6, sock_recv(c.server, buffer, sizeof buffer));
    EXPECT_EQ("world!", std::string(buffer, 6));

    close(c.client);
    c.fds.forget(c.client);
    EXPECT_EQ(0, sock_recv(c.server, buffer, sizeof buffer));
}

TEST(SockLoopback, AbsentHostListensOnTheAnyAddress)
{
    Fds fds;
    const int listener = fds.add(sock_bind(nullptr, 0));
    ASSERT_GE(listener, 0) << std::strerror(errno);
    char ip[SOCK_IP_TEXT_MAX] = "";
    int port = 0;
    ASSERT_EQ(0, sock_addr(listener, ip, &port, nullptr, 0));
    EXPECT_TRUE(std::string(ip) == "0.0.0.0" || std::string(ip) == "::") << ip;
    EXPECT_GE(fds.add(connect_to(AF_INET, "127.0.0.1", port)), 0);
}

TEST(SockLoopback, Ipv6LoopbackAcceptsIpv6Peers)
{
    if (!ipv6_loopback_available())
        GTEST_SKIP() << "no IPv6 loopback address (::1) on this machine";
    Fds fds;
    const int listener = fds.add(sock_bind("::1", 0));
    ASSERT_GE(listener, 0) << std::strerror(errno);
    // (Linux itself marks a socket bound to one IPv6 address IPv6-only.)
    char ip[SOCK_IP_TEXT_MAX] = "";
    int port = 0;
    ASSERT_EQ(0, sock_addr(listener, ip, &port, nullptr, 0));
    EXPECT_STREQ("::1", ip);

    const int client = fds.add(connect_to(AF_INET6, "::1", port));
    ASSERT_GE(client, 0) << std::strerror(errno);
    const int server = fds.add(sock_accept(listener));
    ASSERT_GE(server, 0);
    ASSERT_EQ(1, sock_send(server, "x", 1));
    char byte = 0;
    ASSERT_EQ(1, recv(client, &byte, 1, 0));
    EXPECT_EQ('x', byte);
}

TEST(SockLoopback, Ipv6AnyAddressAlsoAcceptsIpv4PeersReportedWithoutMappedPrefix)
{
    if (!ipv6_loopback_available())
        GTEST_SKIP() << "no IPv6 support on this machine";
    Fds fds;
    const int listener = fds.add(sock_bind("::", 0));
    ASSERT_GE(listener, 0) << std::strerror(errno);
    EXPECT_EQ(0, get_int(listener, IPPROTO_IPV6, IPV6_V6ONLY));
    const int client = fds.add(connect_to(AF_INET, "127.0.0.1", local_port(listener)));
    ASSERT_GE(client, 0) << std::strerror(errno);
    const int server = fds.add(sock_accept(listener));
    ASSERT_GE(server, 0);
    char ip[SOCK_IP_TEXT_MAX] = "";
    ASSERT_EQ(0, sock_addr(server, ip, nullptr, nullptr, 0));
    EXPECT_STREQ("127.0.0.1", ip);
}

TEST(SockLoopback, PortInUseFailsWithoutLeakingTheSocket)
{
    Fds fds;
    const int first = fds.add(sock_bind("localhost", 0));
    ASSERT_GE(first, 0);
    const size_t before = open_descriptor_count();
    errno = 0;
    EXPECT_EQ(-1, sock_bind("localhost", local_port(first)));
    EXPECT_EQ(EADDRINUSE, errno);
    EXPECT_EQ(before, open_descriptor_count());
}

// A named host that does not resolve must not fall back to the any-address
// (which would listen on every interface). A name with blanks fails in the
// resolver without a network query.
TEST(SockLoopback, UnresolvedHostFailsInsteadOfListeningEverywhere)
{
    const size_t before = open_descriptor_count();
    errno = 0;
    EXPECT_EQ(-1, sock_bind("not a host name", 0));
    EXPECT_EQ(EADDRNOTAVAIL, errno);
    EXPECT_EQ(before, open_descriptor_count());
}

TEST(SockLoopback, SendingToAClosedPeerFailsInsteadOfRaisingSigpipe)
{
    Connection c;
    ASSERT_TRUE(c.ok());
    // SIGPIPE at its default disposition would end this process.
    struct sigaction previous{};
    struct sigaction dflt{};
    dflt.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &dflt, &previous);

    close(c.client);
    c.fds.forget(c.client);
    int result = 0;
    // The first sends may still be accepted until the peer's reset arrives.
    for (int i = 0; i < 1000 && result >= 0; ++i)
        result = sock_send(c.server, "data", 4);
    const int err = errno;
    sigaction(SIGPIPE, &previous, nullptr);
    EXPECT_EQ(-1, result);
    EXPECT_TRUE(err == EPIPE || err == ECONNRESET) << std::strerror(err);
}

TEST(SockLoopback, NonBlockingReceiveWithoutDataSaysTryAgain)
{
    Connection c;
    ASSERT_TRUE(c.ok());
    ASSERT_EQ(0, sock_setopt(c.server, SOCKOPT_NOWAIT, 1));
    EXPECT_NE(0, fcntl(c.server, F_GETFL) & O_NONBLOCK);
    char buffer[4];
    EXPECT_EQ(-2, sock_recv(c.server, buffer, sizeof buffer));
    EXPECT_EQ(EAGAIN, errno);

    ASSERT_EQ(0, sock_setopt(c.server, SOCKOPT_NOWAIT, 0));
    EXPECT_EQ(0, fcntl(c.server, F_GETFL) & O_NONBLOCK);
}

TEST(SockLoopback, SelectPollsAndWaitsForReadiness)
{
    Connection c;
    ASSERT_TRUE(c.ok());
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(c.server, &readable);
    EXPECT_EQ(0, sock_select(c.server + 1, &readable, nullptr, nullptr, 0));

    ASSERT_EQ(1, send(c.client, "r", 1, 0));
    FD_ZERO(&readable);
    FD_SET(c.server, &readable);
    EXPECT_EQ(1, sock_select(c.server + 1, &readable, nullptr, nullptr, -1));
    EXPECT_TRUE(FD_ISSET(c.server, &readable));
}

// ---------------------------------------------------------------------------
// Interrupted waits

std::atomic<int> signals_seen{0};
void count_signal(int) { signals_seen.fetch_add(1); }

// SIGUSR1 without SA_RESTART, so that blocking calls see EINTR.
class InterruptingSignal
{
public:
    InterruptingSignal()
    {
        struct sigaction action{};
        action.sa_handler = count_signal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGUSR1, &action, &m_previous);
    }
    ~InterruptingSignal() { sigaction(SIGUSR1, &m_previous, nullptr); }

private:
    struct sigaction m_previous{};
};

char thread_state(pid_t tid)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    return close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
}

// Runs call on a thread, interrupts it with a signal once it sleeps in the
// kernel, then lets release make it ready. Returns the call's result.
template <typename Call, typename Release>
int interrupt_then_release(Call call, Release release)
{
    InterruptingSignal handler;
    std::atomic<pid_t> tid{0};
    std::atomic<int> result{-100};
    std::thread worker([&] {
        tid.store(gettid());
        result.store(call());
    });
    while (tid.load() == 0 || thread_state(tid.load()) != 'S')
        sched_yield();
    const int before = signals_seen.load();
    pthread_kill(worker.native_handle(), SIGUSR1);
    // Bounded, so that a signal that never arrives fails the test instead of
    // hanging it; the call is released either way.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (signals_seen.load() == before && std::chrono::steady_clock::now() < bound)
        sched_yield();
    EXPECT_NE(signals_seen.load(), before) << "the signal did not reach the blocked call";
    release();
    worker.join();
    return result.load();
}

TEST(SockInterrupted, ReceiveIsRetriedAfterASignal)
{
    Connection c;
    ASSERT_TRUE(c.ok());
    char buffer[8] = {};
    const int received = interrupt_then_release([&] { return sock_recv(c.server, buffer, sizeof buffer); },
                                                [&] { ASSERT_EQ(3, send(c.client, "abc", 3, 0)); });
    EXPECT_EQ(3, received);
    EXPECT_EQ("abc", std::string(buffer, 3));
}

TEST(SockInterrupted, SelectWithoutLimitIsResumedAfterASignal)
{
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer holds a signal back until the blocked select returns,
    // so the interruption this test is about cannot happen under it.
    GTEST_SKIP() << "signals are deferred past blocking calls under ThreadSanitizer";
#endif
    Connection c;
    ASSERT_TRUE(c.ok());
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(c.server, &readable);
    const int ready =
        interrupt_then_release([&] { return sock_select(c.server + 1, &readable, nullptr, nullptr, -1); },
                               [&] { ASSERT_EQ(1, send(c.client, "s", 1, 0)); });
    EXPECT_EQ(1, ready);
    EXPECT_TRUE(FD_ISSET(c.server, &readable));
}

// ---------------------------------------------------------------------------
// Options

struct KeepAliveCase
{
    int seconds;
    int idle;
    int interval;
    int count;
};

class SockKeepAlive : public testing::TestWithParam<KeepAliveCase>
{
};

// The probe timing starts from the socket's current interval and count; the
// system defaults (75 s, 9 probes) are set explicitly so that the host's
// tuning does not matter.
TEST_P(SockKeepAlive, SilentPeerCountsAsDeadAfterTheGivenSeconds)
{
    const KeepAliveCase& param = GetParam();
    Fds fds;
    const int fd = fds.add(socket(AF_INET, SOCK_STREAM, 0));
    ASSERT_GE(fd, 0);
    const int interval = 75;
    const int count = 9;
    ASSERT_EQ(0, setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval));
    ASSERT_EQ(0, setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count));

    ASSERT_EQ(0, sock_setopt(fd, SOCKOPT_KEEPALIVE, param.seconds)) << std::strerror(errno);
    EXPECT_NE(0, get_int(fd, SOL_SOCKET, SO_KEEPALIVE));
    EXPECT_EQ(param.idle, get_int(fd, IPPROTO_TCP, TCP_KEEPIDLE));
    EXPECT_EQ(param.interval, get_int(fd, IPPROTO_TCP, TCP_KEEPINTVL));
    EXPECT_EQ(param.count, get_int(fd, IPPROTO_TCP, TCP_KEEPCNT));
}

INSTANTIATE_TEST_SUITE_P(Timings, SockKeepAlive,
                         testing::Values(KeepAliveCase{100, 10, 10, 9}, KeepAliveCase{5, 1, 1, 4},
                                         KeepAliveCase{7200, 6525, 75, 9},
                                         // One second would give 0 probes, which Linux rejects.
                                         KeepAliveCase{1, 1, 1, 1}, KeepAliveCase{2, 1, 1, 1}),
                         [](const testing::TestParamInfo<KeepAliveCase>& param) {
                             return std::to_string(param.param.seconds) + "s";
                         });

TEST(SockOptions, KeepAliveOffLeavesTheTimingAlone)
{
    Fds fds;
    const int fd = fds.add(socket(AF_INET, SOCK_STREAM, 0));
    ASSERT_EQ(0, sock_setopt(fd, SOCKOPT_KEEPALIVE, 1));
    ASSERT_EQ(1, get_int(fd, IPPROTO_TCP, TCP_KEEPIDLE));
    ASSERT_EQ(0, sock_setopt(fd, SOCKOPT_KEEPALIVE, 0));
    EXPECT_EQ(0, get_int(fd, SOL_SOCKET, SO_KEEPALIVE));
    EXPECT_EQ(1, get_int(fd, IPPROTO_TCP, TCP_KEEPIDLE));
    EXPECT_EQ(1, get_int(fd, IPPROTO_TCP, TCP_KEEPCNT));
}

TEST(SockOptions, InvalidKindsAndValuesFailWithEinval)
{
    Fds fds;
    const int fd = fds.add(socket(AF_INET, SOCK_DGRAM, 0));
    const struct
    {
        int kind;
        int value;
    } cases[] = {{-1, 1}, {14, 1}, {SOCKOPT_MUCAST_TTL, 256}, {SOCKOPT_MUCAST_LOOP, -1}};
    for (const auto& c : cases) {
        errno = 0;
        EXPECT_EQ(-1, sock_setopt(fd, c.kind, c.value)) << c.kind << "," << c.value;
        EXPECT_EQ(EINVAL, errno) << c.kind << "," << c.value;
    }
    EXPECT_EQ(-1, sock_setopt(-1, SOCKOPT_NODELAY, 1));
    EXPECT_EQ(EBADF, errno);
}

TEST(SockOptions, UnavailableKindsSucceedWithoutEffect)
{
    Fds fds;
    const int fd = fds.add(socket(AF_INET, SOCK_STREAM, 0));
    const int flags = fcntl(fd, F_GETFL);
    EXPECT_EQ(0, sock_setopt(fd, SOCKOPT_CORK, 1));
    EXPECT_EQ(0, sock_setopt(fd, SOCKOPT_QUACK, 1));
    EXPECT_EQ(0, get_int(fd, IPPROTO_TCP, TCP_CORK));
    EXPECT_EQ(flags, fcntl(fd, F_GETFL));
}

TEST(SockOptions, EachKindReachesItsSetting)
{
    Fds fds;
    const int tcp = fds.add(socket(AF_INET, SOCK_STREAM, 0));
    const int udp = fds.add(socket(AF_INET, SOCK_DGRAM, 0));

    ASSERT_EQ(0, sock_setopt(tcp, SOCKOPT_NODELAY, 1));
    EXPECT_NE(0, get_int(tcp, IPPROTO_TCP, TCP_NODELAY));
    ASSERT_EQ(0, sock_setopt(tcp, SOCKOPT_REUSEADDR, 1));
    EXPECT_NE(0, get_int(tcp, SOL_SOCKET, SO_REUSEADDR));
    ASSERT_EQ(0, sock_setopt(tcp, SOCKOPT_RCVSIZE, 65536));
    EXPECT_GE(get_int(tcp, SOL_SOCKET, SO_RCVBUF), 65536); // Linux doubles it
    ASSERT_EQ(0, sock_setopt(tcp, SOCKOPT_SNDSIZE, 65536));
    EXPECT_GE(get_int(tcp, SOL_SOCKET, SO_SNDBUF), 65536);

    ASSERT_EQ(0, sock_setopt(tcp, SOCKOPT_EXCLOSE, 1));
    EXPECT_NE(0, fcntl(tcp, F_GETFD) & FD_CLOEXEC);
    ASSERT_EQ(0, sock_setopt(tcp, SOCKOPT_EXCLOSE, 0));
    EXPECT_EQ(0, fcntl(tcp, F_GETFD) & FD_CLOEXEC);

    linger record{};
    socklen_t length = sizeof record;
    ASSERT_EQ(0, sock_setopt(tcp, SOCKOPT_LINGER, 5));
    ASSERT_EQ(0, getsockopt(tcp, SOL_SOCKET, SO_LINGER, &record, &length));
    EXPECT_NE(0, record.l_onoff);
    EXPECT_EQ(5, record.l_linger);
    ASSERT_EQ(0, sock_setopt(tcp, SOCKOPT_LINGER, 0));
    ASSERT_EQ(0, getsockopt(tcp, SOL_SOCKET, SO_LINGER, &record, &length));
    EXPECT_EQ(0, record.l_onoff);

    ASSERT_EQ(0, sock_setopt(udp, SOCKOPT_MUCAST_TTL, 200));
    EXPECT_EQ(200, get_int(udp, IPPROTO_IP, IP_MULTICAST_TTL));
    ASSERT_EQ(0, sock_setopt(udp, SOCKOPT_MUCAST_LOOP, 0));
    EXPECT_EQ(0, get_int(udp, IPPROTO_IP, IP_MULTICAST_LOOP));
}

TEST(SockOptions, CloseSkipsTheNoSocketValue)
{
    sock_close(-1); // must not close descriptor -1's neighbours or crash
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sock_close(fd);
    EXPECT_EQ(-1, fcntl(fd, F_GETFD));
    EXPECT_EQ(EBADF, errno);
}

TEST(SockAddr, NamesForBoundAddresses)
{
    Fds fds;
    const int loopback = fds.add(sock_bind("localhost", 0));
    ASSERT_GE(loopback, 0);
    char ip[SOCK_IP_TEXT_MAX] = "";
    char name[256] = "junk";
    ASSERT_EQ(0, sock_addr(loopback, ip, nullptr, name, sizeof name));
    EXPECT_STREQ("127.0.0.1", ip);
    EXPECT_NE(0u, std::strlen(name)); // the hosts file's name for 127.0.0.1
    EXPECT_STRNE("junk", name);

    // A name that does not fit is a failure, not a cut name.
    char tiny[2] = "j";
    EXPECT_EQ(-1, sock_addr(loopback, ip, nullptr, tiny, sizeof tiny));
    EXPECT_STREQ("", tiny);

    // A wildcard address is replaced by the machine's own address and name.
    const int any = fds.add(sock_bind(nullptr, 0));
    ASSERT_GE(any, 0);
    char full[256] = "";
    if (sock_addr(any, ip, nullptr, full, sizeof full) != 0)
        GTEST_SKIP() << "this machine's name does not resolve";
    unsigned char bytes[16];
    EXPECT_TRUE(inet_pton(AF_INET, ip, bytes) == 1 || inet_pton(AF_INET6, ip, bytes) == 1) << ip;
    ASSERT_GT(std::strlen(full), 1u);
    char cut[2] = "";
    ASSERT_EQ(0, sock_addr(any, ip, nullptr, cut, sizeof cut));
    EXPECT_EQ(std::string(full, 1), cut);
}

// ---------------------------------------------------------------------------
// Resolution

TEST(SockHostIps, NumericTextsAreWrittenWithoutResolving)
{
    const struct
    {
        const char* host;
        const char* expected;
    } cases[] = {
        {"127.0.0.1", "127.0.0.1"},   {"::ffff:10.1.2.3", "10.1.2.3"},
        {"::FFFF:10.1.2.3", "10.1.2.3"}, {"::1", "::1"},
        {"0:0:0:0:0:0:0:1", "::1"},   {"localhost", "127.0.0.1"},
        {"fd00:0::2", "fd00::2"},
    };
    for (const auto& c : cases) {
        char out[64] = "junk";
        EXPECT_EQ(1, host_ips(c.host, 443, out, sizeof out, 4)) << c.host;
        EXPECT_STREQ(c.expected, out) << c.host;
    }
    EXPECT_EQ(1, host_ips("10.0.0.1", 0, nullptr, 0, 1));
}

TEST(SockHostIps, TooSmallOutputFails)
{
    char out[4] = "";
    EXPECT_EQ(-1, host_ips("127.0.0.1", 0, out, sizeof out, 1));
    EXPECT_EQ(-1, host_ips("localhost", 0, out, sizeof out, 1));
    EXPECT_EQ(-1, host_ips("somehost", 0, nullptr, 0, 1));
}

// The local host's own name resolves through the hosts file here.
TEST(SockHostIps, LocalHostNameResolvesToNumericTexts)
{
    char out[512] = "junk";
    const int count = host_ips(nullptr, 0, out, sizeof out, 8);
    if (count == 0)
        GTEST_SKIP() << "this machine's name does not resolve";
    ASSERT_GT(count, 0);
    std::istringstream words(out);
    std::string word;
    int seen = 0;
    while (words >> word) {
        unsigned char bytes[16];
        EXPECT_TRUE(inet_pton(AF_INET, word.c_str(), bytes) == 1 || inet_pton(AF_INET6, word.c_str(), bytes) == 1)
            << word;
        ++seen;
    }
    EXPECT_EQ(count, seen);

    // Room for one address only: at most one is written.
    char small[SOCK_IP_TEXT_MAX + 4] = "";
    EXPECT_EQ(1, host_ips(nullptr, 0, small, sizeof small, 8));
    EXPECT_EQ(nullptr, std::strchr(small, ' '));
}

TEST(SockEaiName, NamesFollowTheResolverCodes)
{
    const struct
    {
        int code;
        const char* name;
    } cases[] = {
        {0, ""},
        {EAI_BADFLAGS, "EAI_BADFLAGS"},
        {EAI_NONAME, "EAI_NONAME"},
        {EAI_AGAIN, "EAI_AGAIN"},
        {EAI_FAIL, "EAI_FAIL"},
        {EAI_NODATA, "EAI_NODATA"},
        {EAI_FAMILY, "EAI_FAMILY"},
        {EAI_SOCKTYPE, "EAI_SOCKTYPE"},
        {EAI_SERVICE, "EAI_SERVICE"},
        {EAI_ADDRFAMILY, "EAI_ADDRFAMILY"},
        {EAI_MEMORY, "EAI_MEMORY"},
        {EAI_SYSTEM, "EAI_SYSTEM"},
        {-2, "EAI_NONAME"},
        {3, "EAI_unknown"},
        {-12, "EAI_unknown"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.name, eai_name(c.code)) << c.code;
}
} // namespace
