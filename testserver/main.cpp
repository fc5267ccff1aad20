// ferrow-hs2-server: the test server as a program. It prints its port once
// bound (port 0 picks a free one) and serves until SIGINT or SIGTERM. With
// --print-calls it then prints the name of every call it served, one a line,
// for tests that run it as a child.
#include <TestServer/HS2Server.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <exception>
#include <pthread.h>

int main(int argc, char** argv)
{
    FerrowTestServer::CommandLine line;
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const auto printCallsFlag = std::find(arguments.begin(), arguments.end(), std::string("--print-calls"));
    const bool printCalls = arguments.end() != printCallsFlag;
    if (printCalls)
    {
        arguments.erase(printCallsFlag);
    }
    try
    {
        line = FerrowTestServer::ParseCommandLine(arguments);
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "ferrow-hs2-server: %s\n%s", error.what(), FerrowTestServer::Usage().c_str());
        return 2;
    }
    if (line.help)
    {
        std::fputs(FerrowTestServer::Usage().c_str(), stdout);
        return 0;
    }
    // The signals are taken by sigwait below, in this thread only.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    try
    {
        FerrowTestServer::HS2Server server(line.options);
        std::printf("%d\n", server.Start());
        std::fflush(stdout);
        int signal = 0;
        sigwait(&signals, &signal);
        server.Stop();
        for (const FerrowTestServer::CallRecord& record : printCalls ? server.Calls()
                                                                     : std::vector<FerrowTestServer::CallRecord>())
        {
            std::printf("%s\n", record.call.c_str());
        }
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "ferrow-hs2-server: %s\n", error.what());
        return 1;
    }
    return 0;
}
