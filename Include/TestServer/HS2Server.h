// The project's HiveServer2-compatible test server: the TCLIService protocol
// over Thrift's threaded server, SQLite as its SQL engine. Tests start it in
// their own process; ferrow-hs2-server runs it as a program.
#pragma once

#include <TestServer/ServerOptions.h>
#include <TestServer/ServerRecord.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace FerrowTestServer {

// The name of the threads that run statements in the background; they come
// and go with the statements.
constexpr char STATEMENT_WORKER_NAME[] = "hs2-statement";

class HS2Server
{
public:
    explicit HS2Server(ServerOptions options = ServerOptions());
    ~HS2Server(); // stops the server
    HS2Server(const HS2Server&) = delete;
    HS2Server& operator=(const HS2Server&) = delete;

    // Binds and starts serving on a thread of its own; answers the bound
    // port. Throws when the address cannot be bound.
    int Start();
    // Ends every connection and waits for the serving threads.
    void Stop();
    int Port() const;

    void AddFault(const FaultRule& rule);
    // Drops every rule, those of the options included; a call held back
    // now stays held.
    void ClearFaults();
    std::vector<CallRecord> Calls() const;
    std::size_t CallCount(const std::string& call) const;
    // How many calls of the name arrived, counted as they come in: unlike
    // the record, a call a rule holds back counts while it is held. The
    // occurrence of a rule counts the same way.
    int ArrivedCount(const std::string& call) const;
    std::vector<OpenSessionRecord> OpenSessions() const;
    std::vector<OpenOperationRecord> OpenOperations() const;
    // Every operation started, in order, with when its statement ended.
    std::vector<OperationRecord> Operations() const;
    // How many sessions the server closed because the binary connection
    // that opened them closed (those its own Stop ends are not counted).
    std::size_t SessionsClosedWithConnection() const;
    // How many client connections ended, as the server saw them end: a test
    // that waits for the count knows the server is done with them.
    std::size_t ConnectionsEnded() const;
    // How many connections waited the login time-out for a worker thread
    // and were closed unanswered (options.maxWorkerThreads).
    std::size_t ConnectionsTurnedAway() const;
    // The POSTs an HTTP server received, in order.
    std::vector<HttpRequestRecord> HttpRequests() const;
    // Cookie sign-in over HTTP: a new signing secret, as a restart or another
    // instance behind a balancer has; the cookies set so far sign in no more.
    void DrawNewHttpCookieSecret();
    // The names HTTPS clients asked for in their handshakes ("" for none).
    std::vector<std::string> TlsServerNames() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace FerrowTestServer
