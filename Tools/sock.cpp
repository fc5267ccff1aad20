// BSD stream sockets for the tools layer. Every step is traced; received and
// sent bytes are traced by count only, because this layer carries browser
// sign-in redirects whose query strings hold authorisation codes and tokens.
#include "Tools/sock.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Tools/trace.h"

static_assert(EAGAIN == EWOULDBLOCK, "one 'try again' code on this platform");

namespace
{
const char* const option_names[] = {"KEEPALIVE", "NODELAY",  "CORK",      "NOWAIT",      "EXCLOSE",
                                    "RCVSIZE",   "SNDSIZE",  "ERRNO",     "LINGER",      "QUACK",
                                    "REUSEADDR", "IPV6ONLY", "MUCAST_LOOP", "MUCAST_TTL"};
constexpr int option_count = static_cast<int>(sizeof option_names / sizeof option_names[0]);

// Level and name of the options that take a plain int.
struct IntOption
{
    int level;
    int name;
};

IntOption int_option(int kind)
{
    switch (kind) {
    case SOCKOPT_KEEPALIVE: return {SOL_SOCKET, SO_KEEPALIVE};
    case SOCKOPT_NODELAY: return {IPPROTO_TCP, TCP_NODELAY};
    case SOCKOPT_RCVSIZE: return {SOL_SOCKET, SO_RCVBUF};
    case SOCKOPT_SNDSIZE: return {SOL_SOCKET, SO_SNDBUF};
    case SOCKOPT_ERRNO: return {SOL_SOCKET, SO_ERROR};
    case SOCKOPT_REUSEADDR: return {SOL_SOCKET, SO_REUSEADDR};
    case SOCKOPT_IPV6ONLY: return {IPPROTO_IPV6, IPV6_V6ONLY};
    default: return {-1, -1};
    }
}

// Maps errno to the layer's result: -2 for "try again", -1 for another
// failure, 0 when errno is 0.
inline int getSockErr()
{
    const int err = errno;
    TAVRO_TRACE(4, "err = %d ", err);
    if (err == EAGAIN)
        return -2;
    return err != 0 ? -1 : 0;
}

// The result of a step known to have failed: never success, even when the
// failing call left errno at 0 (resolver calls do).
int failure()
{
    const int result = getSockErr();
    return result != 0 ? result : -1;
}

// Closes a socket after a failure, keeping the failure's errno.
int eclose(int skt)
{
    if (skt >= 0) {
        getSockErr();
        const int saved = errno;
        sock_close(skt);
        errno = saved;
    }
    return -1;
}

bool is_ipv4_text(const char* text)
{
    in_addr address{};
    return inet_pton(AF_INET, text, &address) == 1;
}

bool is_wildcard_text(const char* text)
{
    return std::strcmp(text, "::") == 0 || std::strcmp(text, "0.0.0.0") == 0;
}

// "::ffff:a.b.c.d" becomes "a.b.c.d": IPv4 peers of dual-stack sockets are
// reported as the IPv4 addresses they are.
void strip_ipv4_mapped(char* text)
{
    static const char prefix[] = "::ffff:";
    constexpr size_t prefixLength = sizeof prefix - 1;
    if (strncasecmp(text, prefix, prefixLength) == 0 && std::strchr(text, '.') != nullptr)
        std::memmove(text, text + prefixLength, std::strlen(text + prefixLength) + 1);
}

const void* address_bytes(const sockaddr* address)
{
    switch (address->sa_family) {
    case AF_INET: return &reinterpret_cast<const sockaddr_in*>(address)->sin_addr;
    case AF_INET6: return &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
    default: return nullptr;
    }
}

int address_port(const sockaddr* address)
{
    switch (address->sa_family) {
    case AF_INET: return ntohs(reinterpret_cast<const sockaddr_in*>(address)->sin_port);
    case AF_INET6: return ntohs(reinterpret_cast<const sockaddr_in6*>(address)->sin6_port);
    default: return -1;
    }
}

// Numeric text of an address; false (errno set) when it cannot be written.
bool address_to_text(const sockaddr* address, char* out, size_t size)
{
    const void* bytes = address_bytes(address);
    if (bytes == nullptr) {
        errno = EAFNOSUPPORT;
        return false;
    }
    return inet_ntop(address->sa_family, bytes, out, static_cast<socklen_t>(size)) != nullptr;
}

// Copies text with its terminator; false with ENOSPC when it does not fit.
bool copy_text(char* out, size_t size, const char* text)
{
    const size_t length = std::strlen(text);
    if (length >= size) {
        errno = ENOSPC;
        return false;
    }
    std::memcpy(out, text, length + 1);
    return true;
}

const char* or_null_text(const char* text) { return text != nullptr ? text : "<NULL>"; }

using AddrInfoHolder = std::unique_ptr<addrinfo, decltype(&freeaddrinfo)>;

int set_int(int skt, int level, int name, int value)
{
    return setsockopt(skt, level, name, &value, sizeof value);
}

int get_int(int skt, int level, int name)
{
    int value = 0;
    socklen_t length = sizeof value;
    if (getsockopt(skt, level, name, &value, &length) != 0)
        return 0;
    return value;
}

int set_descriptor_flag(int skt, int getCommand, int setCommand, int flag, bool on)
{
    const int flags = fcntl(skt, getCommand);
    if (flags < 0)
        return -1;
    return fcntl(skt, setCommand, on ? (flags | flag) : (flags & ~flag));
}

// The timing lines belong to sock_setopt, which they explain.
#define SETOPT_TRACE(level, ...)                                                   \
    do {                                                                           \
        if (tavro_trace_on())                                                      \
            tavro_trace((level), "sock_setopt", __FILE__, __LINE__, __VA_ARGS__);  \
    } while (0)

// A silent peer shall count as dead after `seconds`: spread that time over
// the idle delay before the first probe and the probes themselves.
int set_keepalive_timing(int skt, int seconds)
{
    int interval = get_int(skt, IPPROTO_TCP, TCP_KEEPINTVL);
    int count = get_int(skt, IPPROTO_TCP, TCP_KEEPCNT);
    if (count == 0)
        count = 9;
    if (interval == 0)
        interval = 75;
    SETOPT_TRACE(2, "< delay=%d retry=%d count=%d", 0, interval, count);

    int delay = seconds - interval * count;
    if (delay < 1) {
        interval = seconds / (count + 1);
        delay = interval;
        if (interval == 0) {
            // Linux rejects a probe count of 0, which one second would give.
            count = std::max(seconds - 1, 1);
            delay = 1;
            interval = 1;
        }
    }
    SETOPT_TRACE(2, "val=%d => delay=%d retry=%d count=%d", seconds, delay, interval, count);

    int result = set_int(skt, IPPROTO_TCP, TCP_KEEPIDLE, delay);
    result |= set_int(skt, IPPROTO_TCP, TCP_KEEPINTVL, interval);
    result |= set_int(skt, IPPROTO_TCP, TCP_KEEPCNT, count);
    return result;
}

int set_option(int skt, int kind, int value)
{
    switch (kind) {
    case SOCKOPT_NOWAIT:
        return set_descriptor_flag(skt, F_GETFL, F_SETFL, O_NONBLOCK, value != 0);
    case SOCKOPT_EXCLOSE:
        return set_descriptor_flag(skt, F_GETFD, F_SETFD, FD_CLOEXEC, value != 0);
    case SOCKOPT_LINGER: {
        const linger record{value > 0 ? 1 : 0, value > 0 ? value : 0};
        return setsockopt(skt, SOL_SOCKET, SO_LINGER, &record, sizeof record);
    }
    case SOCKOPT_MUCAST_LOOP:
    case SOCKOPT_MUCAST_TTL: {
        const auto byte = static_cast<unsigned char>(value);
        const int name = kind == SOCKOPT_MUCAST_LOOP ? IP_MULTICAST_LOOP : IP_MULTICAST_TTL;
        return setsockopt(skt, IPPROTO_IP, name, &byte, sizeof byte);
    }
    default: {
        const IntOption option = int_option(kind);
        int result = set_int(skt, option.level, option.name, value);
        if (kind == SOCKOPT_KEEPALIVE && result == 0 && value > 0)
            result |= set_keepalive_timing(skt, value);
        return result;
    }
    }
}

// The address sock_bind listens on, chosen from the host as given and the
// numeric text it resolved to.
struct BindAddress
{
    sockaddr_storage storage{};
    socklen_t length = 0;
    int family = AF_INET;
};

// Fills the address; false (errno set) when the text names no usable address.
bool choose_bind_address(const char* host, const char* ip, int port, BindAddress& out)
{
    const bool hostGiven = host != nullptr && host[0] != '\0';
    const bool localhost = hostGiven && strcasecmp(host, "localhost") == 0;
    const bool any = !hostGiven || is_wildcard_text(ip);
    const bool loopback = localhost || std::strcmp(ip, "127.0.0.1") == 0 || std::strcmp(ip, "::1") == 0;
    if (!any && !loopback && ip[0] == '\0') {
        // A named host that did not resolve: binding the any-address instead
        // would expose the listener on every interface.
        errno = EADDRNOTAVAIL;
        return false;
    }

    if (out.family == AF_INET6) {
        auto* address = reinterpret_cast<sockaddr_in6*>(&out.storage);
        address->sin6_family = AF_INET6;
        address->sin6_port = htons(static_cast<uint16_t>(port));
        if (any)
            address->sin6_addr = in6addr_any;
        else if (loopback)
            address->sin6_addr = in6addr_loopback;
        else if (inet_pton(AF_INET6, ip, &address->sin6_addr) != 1)
            return errno = EADDRNOTAVAIL, false;
        out.length = sizeof(sockaddr_in6);
    } else {
        auto* address = reinterpret_cast<sockaddr_in*>(&out.storage);
        address->sin_family = AF_INET;
        address->sin_port = htons(static_cast<uint16_t>(port));
        if (any)
            address->sin_addr.s_addr = htonl(INADDR_ANY);
        else if (loopback)
            address->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        else if (inet_pton(AF_INET, ip, &address->sin_addr) != 1)
            return errno = EADDRNOTAVAIL, false;
        out.length = sizeof(sockaddr_in);
    }
    return true;
}

timespec monotonic_now()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
}

// Time left until deadline, never negative.
timeval time_left(const timespec& deadline)
{
    const timespec now = monotonic_now();
    long long micros = (static_cast<long long>(deadline.tv_sec) - now.tv_sec) * 1000000LL +
                       (deadline.tv_nsec - now.tv_nsec) / 1000;
    micros = std::max(micros, 0LL);
    return timeval{static_cast<time_t>(micros / 1000000), static_cast<suseconds_t>(micros % 1000000)};
}

// Resolves the local host's name for sock_addr's wildcard case: the first
// address replaces ip, the canonical name goes to name.
int wildcard_name(int family, char* ip, char* name, int nameSize)
{
    // The summary line prints the name whatever happens here.
    name[0] = '\0';
    char hostName[1024] = "";
    gethostname(hostName, sizeof hostName - 1);
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_flags = AI_PASSIVE | AI_CANONNAME;
    addrinfo* results = nullptr;
    errno = 0;
    const int rc = getaddrinfo(hostName, nullptr, &hints, &results);
    if (rc != 0 || results == nullptr) {
        TAVRO_TRACE(1, "getaddrinfo fam=%d > %d ", family, rc);
        return rc == EAI_SYSTEM ? failure() : -1;
    }
    AddrInfoHolder holder(results, freeaddrinfo);
    if (!address_to_text(results->ai_addr, ip, SOCK_IP_TEXT_MAX))
        return failure();
    const char* canonical = results->ai_canonname != nullptr ? results->ai_canonname : "";
    TAVRO_TRACE(1, "inet_ntop: aip=%p %d fam=%d type=%d proto=%d ip=%s name=%s",
                static_cast<void*>(results), static_cast<int>(results->ai_addrlen), results->ai_family,
                results->ai_socktype, results->ai_protocol, ip, canonical);
    const size_t room = static_cast<size_t>(nameSize) - 1;
    const size_t length = std::min(std::strlen(canonical), room);
    std::memcpy(name, canonical, length);
    name[length] = '\0';
    return 0;
}

// host_ips' walk over several results: blank-separated texts while the
// output has room for one more address. -1 (errno set) on a failed conversion.
int write_addresses(const addrinfo* results, char* out, size_t size, int maximum)
{
    constexpr size_t room_per_address = SOCK_IP_TEXT_MAX + 2; // blank, text, NUL
    int count = 0;
    const addrinfo* result = results;
    bool failed = false;
    for (; result != nullptr && count < maximum; result = result->ai_next) {
        const size_t used = std::strlen(out);
        if (used + room_per_address > size)
            break;
        char* at = out + used;
        if (count > 0)
            *at++ = ' ';
        if (!address_to_text(result->ai_addr, at, size - static_cast<size_t>(at - out))) {
            out[used] = '\0';
            failed = true;
            break;
        }
        ++count;
    }
    if (result != nullptr)
        TAVRO_TRACE(1, "ai2ip:%d ovfl: %s ", count, out);
    return failed ? -1 : count;
}
} // namespace

void sock_init() {}

void sock_close(int skt)
{
    TAVRO_TRACE(2, "skt=%d", skt);
    if (skt != -1)
        close(skt);
}

int sock_setopt(int skt, int kind, int value)
{
    const bool byteOption = kind == SOCKOPT_MUCAST_LOOP || kind == SOCKOPT_MUCAST_TTL;
    if (kind < 0 || kind >= option_count || (byteOption && (value < 0 || value > 255))) {
        errno = EINVAL;
        return failure();
    }
    const char* name = option_names[kind];
    errno = 0;
    if (kind == SOCKOPT_CORK || kind == SOCKOPT_QUACK) {
        TAVRO_TRACE(2, "%s(%d): unimpl", name, value);
        return 0;
    }
    const int result = set_option(skt, kind, value);
    TAVRO_TRACE(3, "skt=%d opt=%s val=%d > %d ", skt, name, value, result);
    return result == 0 ? 0 : failure();
}

int sock_bind(const char* host, int port)
{
    char ip[SOCK_IP_TEXT_MAX] = "";
    host_ips(host, port, ip, sizeof ip, 1);

    BindAddress address;
    int traceLength = sizeof(sockaddr_in);
    if (ip[0] != '\0' && strcasecmp(ip, "localhost") != 0 && !is_ipv4_text(ip)) {
        in6_addr probe{};
        if (inet_pton(AF_INET6, ip, &probe) == 1) {
            address.family = AF_INET6;
            traceLength = sizeof(sockaddr_in6);
        } else {
            errno = EADDRNOTAVAIL;
            traceLength = failure();
        }
    }
    TAVRO_TRACE(2, "host=%s port=%d > ip=%s fam=%d addrlen=%d", or_null_text(host), port, ip,
                address.family, traceLength);
    if (traceLength < 0 || !choose_bind_address(host, ip, port, address))
        return -1;

    const int skt = socket(address.family, SOCK_STREAM, 0);
    if (skt < 0)
        return -1;
    sock_setopt(skt, SOCKOPT_EXCLOSE, 1);
    sock_setopt(skt, SOCKOPT_REUSEADDR, 1);
    // SIGPIPE is avoided per send (MSG_NOSIGNAL); an IPv6 listener also
    // takes IPv4 peers.
    if (address.family == AF_INET6 && sock_setopt(skt, SOCKOPT_IPV6ONLY, 0) != 0)
        return eclose(skt);

    if (bind(skt, reinterpret_cast<const sockaddr*>(&address.storage), address.length) != 0) {
        TAVRO_TRACE(1, "%s failed:", "bind");
        return eclose(skt);
    }
    if (listen(skt, 128) != 0) {
        TAVRO_TRACE(1, "%s failed:", "listen");
        return eclose(skt);
    }
    if (tavro_trace_on()) {
        int actualPort = port;
        if (port == 0)
            sock_addr(skt, nullptr, &actualPort, nullptr, 0);
        errno = 0;
        TAVRO_TRACE(1, "host=%s port=%d > skt=%d ", or_null_text(host), actualPort, skt);
    }
    return skt;
}

int sock_accept(int asock)
{
    int skt;
    for (;;) {
        errno = 0;
        // Close-on-exec from the start: the sign-in server launches a browser
        // while its connections are open.
        skt = accept4(asock, nullptr, nullptr, SOCK_CLOEXEC);
        TAVRO_TRACE(3, "accept:%d ", skt);
        if (skt >= 0) {
            sock_setopt(skt, SOCKOPT_REUSEADDR, 1);
            sock_setopt(skt, SOCKOPT_NODELAY, 1);
            errno = 0;
            break;
        }
        if (errno != EINTR)
            break;
    }
    TAVRO_TRACE(1, "asock=%d > skt=%d ", asock, skt);
    return skt >= 0 ? skt : failure();
}

int sock_select(int nfds, fd_set* readSet, fd_set* writeSet, fd_set* errorSet, int timeoutSeconds)
{
    timespec deadline = monotonic_now();
    deadline.tv_sec += std::max(timeoutSeconds, 0);
    for (;;) {
        // Linux leaves the time-out undefined after an interruption: resume
        // with what is left of the original wait.
        timeval left{};
        if (timeoutSeconds >= 0)
            left = time_left(deadline);
        errno = 0;
        const int ready = select(nfds, readSet, writeSet, errorSet, timeoutSeconds >= 0 ? &left : nullptr);
        if (ready >= 0)
            return ready;
        if (errno != EINTR)
            return failure();
    }
}

int sock_recv(int skt, void* buffer, int size)
{
    if (size < 0) {
        errno = EINVAL;
        return failure();
    }
    int result;
    for (;;) {
        errno = 0;
        result = static_cast<int>(recv(skt, buffer, static_cast<size_t>(size), 0));
        // The count only: the bytes may be sign-in codes or tokens.
        TAVRO_TRACE(3, "skt=%d size=%d: %d ", skt, size, result);
        if (result >= 0 || errno != EINTR)
            break;
    }
    if (result < 0)
        result = failure();
    TAVRO_TRACE(2, "skt=%d size=%d > %d ", skt, size, result);
    return result;
}

int sock_send(int skt, const void* bytes, int size)
{
    if (size < 0) {
        errno = EINVAL;
        return failure();
    }
    int result;
    for (;;) {
        errno = 0;
        result = static_cast<int>(send(skt, bytes, static_cast<size_t>(size), MSG_NOSIGNAL));
        // The count only: the bytes may be sign-in codes or tokens.
        TAVRO_TRACE(3, "skt=%d size=%d: %d ", skt, size, result);
        if (result >= 0 || errno != EINTR)
            break;
    }
    if (result < 0)
        result = failure();
    TAVRO_TRACE(2, "skt=%d size=%d > %d ", skt, size, result);
    return result;
}

int sock_addr(int skt, char* ip, int* port, char* name, int nameSize)
{
    sockaddr_storage storage{};
    socklen_t length = sizeof storage;
    errno = 0;
    if (getsockname(skt, reinterpret_cast<sockaddr*>(&storage), &length) != 0)
        return failure();
    const auto* address = reinterpret_cast<const sockaddr*>(&storage);

    char text[SOCK_IP_TEXT_MAX] = "";
    if (!address_to_text(address, text, sizeof text))
        return failure();
    strip_ipv4_mapped(text);
    const int localPort = address_port(address);
    if (port != nullptr)
        *port = localPort;
    if (ip != nullptr)
        std::memcpy(ip, text, std::strlen(text) + 1);
    TAVRO_TRACE(1, "ip=%s port=%d", text, localPort);

    int result = 0;
    if (ip != nullptr && name != nullptr && nameSize > 0) {
        if (!is_wildcard_text(text)) {
            const int rc = getnameinfo(address, length, name, static_cast<socklen_t>(nameSize), nullptr,
                                       0, 0);
            TAVRO_TRACE(1, "getnameinfo(%s) > %d", text, rc);
            if (rc != 0) {
                name[0] = '\0';
                result = rc == EAI_SYSTEM ? failure() : -1;
            }
        } else {
            result = wildcard_name(storage.ss_family, ip, name, nameSize);
        }
    }
    TAVRO_TRACE(2, "< skt=%d > ip=%s port=%d name=%s > %d ", skt, or_null_text(ip),
                port != nullptr ? *port : -9, or_null_text(name), result);
    return result;
}

int host_ips(const char* host, int port, char* out, int size, int maximum)
{
    if (host != nullptr && host[0] != '\0') {
        unsigned char bytes[sizeof(in6_addr)];
        const int family = inet_pton(AF_INET, host, bytes) == 1    ? AF_INET
                           : inet_pton(AF_INET6, host, bytes) == 1 ? AF_INET6
                                                                   : AF_UNSPEC;
        if (family != AF_UNSPEC) {
            if (out == nullptr)
                return 1;
            if (size <= 0 || inet_ntop(family, bytes, out, static_cast<socklen_t>(size)) == nullptr)
                return errno = ENOSPC, failure();
            strip_ipv4_mapped(out);
            return 1;
        }
    }
    if (out == nullptr || size <= 0) {
        errno = EINVAL;
        return failure();
    }

    addrinfo hints{};
    char service[16];
    const char* serviceText = nullptr;
    if (port > 0) {
        std::snprintf(service, sizeof service, "%d", port);
        serviceText = service;
        hints.ai_flags = AI_NUMERICSERV;
    }
    char localName[1000] = "";
    const char* name = host;
    if (host == nullptr || host[0] == '\0') {
        gethostname(localName, sizeof localName - 1);
        name = localName;
    }
    if (std::strcmp(name, "localhost") == 0)
        return copy_text(out, static_cast<size_t>(size), "127.0.0.1") ? 1 : failure();

    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* results = nullptr;
    int rc = getaddrinfo(name, serviceText, &hints, &results);
    if (rc != 0) {
        hints.ai_socktype = SOCK_DGRAM;
        hints.ai_protocol = IPPROTO_UDP;
        rc = getaddrinfo(name, serviceText, &hints, &results);
    }
    TAVRO_TRACE(3, "getaddrinfo host=%s port=%d > %d %s fam=%d ", name, port, rc, eai_name(rc),
                rc == 0 && results != nullptr ? results->ai_family : -1);
    out[0] = '\0';
    if (rc != 0 || results == nullptr)
        return 0;
    AddrInfoHolder holder(results, freeaddrinfo);

    int count;
    if (maximum == 1)
        count = address_to_text(results->ai_addr, out, static_cast<size_t>(size)) ? 1 : -1;
    else
        count = write_addresses(results, out, static_cast<size_t>(size), maximum);
    TAVRO_TRACE(3, "host=%s port=%d > %d ips='%s' ", name, port, count, out);
    return count >= 0 ? count : failure();
}

const char* eai_name(int code)
{
    static const char* const names[] = {"",           "EAI_BADFLAGS", "EAI_NONAME",     "EAI_AGAIN",
                                        "EAI_FAIL",   "EAI_NODATA",   "EAI_FAMILY",     "EAI_SOCKTYPE",
                                        "EAI_SERVICE", "EAI_ADDRFAMILY", "EAI_MEMORY", "EAI_SYSTEM"};
    constexpr int count = static_cast<int>(sizeof names / sizeof names[0]);
    if (code > 0 || code <= -count)
        return "EAI_unknown";
    return names[-code];
}
