// A thin layer over BSD stream sockets for the C tools layer: listening and
// accepted TCP sockets, options chosen by a small number, waiting, receiving
// and sending with retry on interruption, address queries and host-name
// resolution to numeric address text.
//
// Result convention of every operation that can fail: 0 or more is success (a
// count or a descriptor); -2 means "try again" (EAGAIN / EWOULDBLOCK); -1 is
// any other failure, with errno as the system left it. Nothing is thrown.
#pragma once

#include <sys/select.h>

// A socket is a plain descriptor; -1 means no socket.
constexpr int SOCK_NONE = -1;

// Room for any numeric address text, IPv6 included, with its terminator.
constexpr int SOCK_IP_TEXT_MAX = 46;

// Option kinds of sock_setopt.
enum SockOptKind : int
{
    SOCKOPT_KEEPALIVE = 0,   // keep-alive on/off; a value above 0 also sets the timing
    SOCKOPT_NODELAY = 1,     // TCP_NODELAY
    SOCKOPT_CORK = 2,        // not available here: accepted and ignored
    SOCKOPT_NOWAIT = 3,      // O_NONBLOCK on the descriptor
    SOCKOPT_EXCLOSE = 4,     // FD_CLOEXEC on the descriptor
    SOCKOPT_RCVSIZE = 5,     // SO_RCVBUF
    SOCKOPT_SNDSIZE = 6,     // SO_SNDBUF
    SOCKOPT_ERRNO = 7,       // SO_ERROR
    SOCKOPT_LINGER = 8,      // SO_LINGER, on when the value (seconds) is above 0
    SOCKOPT_QUACK = 9,       // not available here: accepted and ignored
    SOCKOPT_REUSEADDR = 10,  // SO_REUSEADDR
    SOCKOPT_IPV6ONLY = 11,   // IPV6_V6ONLY
    SOCKOPT_MUCAST_LOOP = 12, // IP_MULTICAST_LOOP, value 0 to 255
    SOCKOPT_MUCAST_TTL = 13,  // IP_MULTICAST_TTL, value 0 to 255
};

// Nothing to start on this platform.
void sock_init();

// A listening TCP socket on host (absent or empty: all addresses; "localhost":
// the loopback) and port (0: any free port), or -1.
int sock_bind(const char* host, int port);

// The next connection of a listening socket, or -2 / -1.
int sock_accept(int asock);

// Sets one option (see SockOptKind): 0, or -2 / -1. A kind outside 0..13 or
// a value outside 0..255 for the two multicast kinds fails with EINVAL.
// A keep-alive value v above 0 is the number of seconds after which a silent
// peer counts as dead; the probe timing is derived from it.
int sock_setopt(int skt, int kind, int value);

// select() with a time-out in whole seconds (-1: no limit, 0: poll). Any set
// may be null. Interrupted waits are resumed with the time that is left.
int sock_select(int nfds, fd_set* readSet, fd_set* writeSet, fd_set* errorSet, int timeoutSeconds);

// Receives at most size bytes: the count (0 when the peer has closed), or
// -2 / -1. Interrupted calls are retried.
int sock_recv(int skt, void* buffer, int size);

// Sends at most size bytes: the count sent, or -2 / -1. Writing to a closed
// peer fails with EPIPE instead of raising SIGPIPE.
int sock_send(int skt, const void* bytes, int size);

// The socket's local address: its text (SOCK_IP_TEXT_MAX bytes, IPv4-mapped
// prefix removed), its port and, when ip and name are both given and nameSize
// is above 0, a host name for it. Every output may be null. 0, or -2 / -1.
int sock_addr(int skt, char* ip, int* port, char* name, int nameSize);

// Closes the socket unless it is -1.
void sock_close(int skt);

// Resolves host (absent or empty: this machine's name) to at most maximum
// numeric address texts separated by blanks in out. Returns the count written,
// 0 when resolution failed, or -2 / -1. out may be null only for a host that
// is already a numeric address text.
int host_ips(const char* host, int port, char* out, int size, int maximum);

// The name of a resolver (getaddrinfo) error code, "EAI_unknown" if unknown.
const char* eai_name(int code);
