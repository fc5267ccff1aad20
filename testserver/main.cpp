// ferrow-hs2-server: the test server as a program. It prints its port once
// bound (port 0 picks a free one) and serves until SIGINT or SIGTERM. With
// --print-calls it then prints the name of every call it served, one a line,
// for tests that run it as a child; with --print-statements the text of every
// statement it was asked to run (HiveServer1's too), one a line after
// "Statement: " (line breaks as blanks), so that a test can see what a client sent;
// with --print-peak-rss the most memory it held resident (VmHWM), so that a
// test can bound it; with --print-session-ties how many sessions it closed
// because the connection that opened them closed; with --print-turned-away
// how many connections it closed unanswered for want of a worker thread.
#include <TestServer/HS2Server.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <exception>
#include <fstream>
#include <pthread.h>
#include <string>
#include <vector>

namespace {

// Whether the flag was given; it is taken out of the arguments.
bool TakeFlag(std::vector<std::string>& arguments, const char* flag)
{
    const auto found = std::find(arguments.begin(), arguments.end(), std::string(flag));
    if (found == arguments.end())
    {
        return false;
    }
    arguments.erase(found);
    return true;
}

// The process's high-water mark of resident memory in kB, as the kernel
// counts it; "unknown" where /proc does not tell it.
std::string PeakResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
    {
        if (line.rfind("VmHWM:", 0) == 0)
        {
            const std::size_t digits = line.find_first_of("0123456789");
            return digits == std::string::npos ? "unknown" : line.substr(digits, line.find(' ', digits) - digits);
        }
    }
    return "unknown";
}

std::string OneLine(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    FerrowTestServer::CommandLine line;
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const bool printCalls = TakeFlag(arguments, "--print-calls");
    const bool printStatements = TakeFlag(arguments, "--print-statements");
    const bool printPeakRss = TakeFlag(arguments, "--print-peak-rss");
    const bool printSessionTies = TakeFlag(arguments, "--print-session-ties");
    const bool printTurnedAway = TakeFlag(arguments, "--print-turned-away");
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
        const std::vector<FerrowTestServer::CallRecord> calls =
            (printCalls || printStatements) ? server.Calls() : std::vector<FerrowTestServer::CallRecord>();
        for (const FerrowTestServer::CallRecord& record : calls)
        {
            if (printCalls)
            {
                std::printf("%s\n", record.call.c_str());
            }
            if (printStatements && ("ExecuteStatement" == record.call || "execute" == record.call))
            {
                std::printf("Statement: %s\n", OneLine(record.statement).c_str());
            }
        }
        if (printSessionTies)
        {
            std::printf("Sessions closed with their connection: %zu\n", server.SessionsClosedWithConnection());
        }
        if (printTurnedAway)
        {
            std::printf("Connections turned away: %zu\n", server.ConnectionsTurnedAway());
        }
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "ferrow-hs2-server: %s\n", error.what());
        return 1;
    }
    if (printPeakRss)
    {
        std::printf("Peak RSS kB: %s\n", PeakResidentKilobytes().c_str());
    }
    return 0;
}
