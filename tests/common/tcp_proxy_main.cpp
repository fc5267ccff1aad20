// ferrow-tcp-proxy: the test fixtures' TCP proxy as a program, for suites
// driven by scripts (pyodbc, isql).
//
//   ferrow-tcp-proxy --target-port P [--target-host H] [--max-per-client N]
//                    [--idle-cut S --idle-cut-mode reset-client|reset-both|silent]
//
// Prints "port N" once it listens, then reads commands, one a line, on its
// standard input and answers each with one line ("ok", the counts, or
// "error: ..."):
//   reset client|server|both   resets that side of every connection held
//   drop | resume              black hole on / off
//   idle-cut S MODE            as the options (S 0: off)
//   max-per-client N           as the option (0: no cap)
//   counts                     "accepted A open O refused R idle-cut I"
//   quit                       (or end of input) stops the proxy
#include "TcpProxy.h"

#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include <csignal>

namespace
{

using FerrowTest::IdleCut;
using FerrowTest::ProxySide;

// An unknown word gives nullopt, not an exception, so each caller picks its own reply: Answer
// returns an error line, main prints the usage text.
std::optional<IdleCut> ParseMode(const std::string& text)
{
    if (text == "reset-client")
    {
        return IdleCut::ResetClient;
    }
    if (text == "reset-both")
    {
        return IdleCut::ResetBoth;
    }
    if (text == "silent")
    {
        return IdleCut::Silent;
    }
    return std::nullopt;
}

// Takes fractions and cuts the result down to whole milliseconds: "1.5" gives 1500, while "0.0004"
// gives 0, which turns the idle cut off. Text that does not start with a number makes stod itself
// throw.
std::chrono::milliseconds ParseSeconds(const std::string& text)
{
    std::size_t used = 0;
    const double seconds = std::stod(text, &used);
    // stod stops at the first character it cannot use, so the whole text must be consumed: for
    // "2s" used is 1 and the size 2, and the text is refused.
    if (used != text.size() || seconds < 0)
    {
        throw std::invalid_argument("not a number of seconds: " + text);
    }
    return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
}

std::size_t ParseCount(const std::string& text)
{
    std::size_t used = 0;
    const unsigned long value = std::stoul(text, &used);
    if (used != text.size())
    {
        throw std::invalid_argument("not a count: " + text);
    }
    return value;
}

// Carries out one command line and returns its one-line answer. Words past the third are ignored.
// A malformed number leaves by exception, which the loop in main turns into an "error:" line.
std::string Answer(FerrowTest::TcpProxy& proxy, const std::string& line, bool& quit)
{
    std::istringstream words(line);
    std::string command;
    words >> command;
    std::string first;
    std::string second;
    // Missing words stay empty, so a bare "reset" falls through to the error text below.
    words >> first >> second;
    if (command == "quit")
    {
        quit = true;
        return "ok";
    }
    if (command == "reset")
    {
        if (first == "client" || first == "server" || first == "both")
        {
            // The check above admits three words only, so the last branch can only mean "both".
            proxy.Reset(first == "client" ? ProxySide::Client : first == "server" ? ProxySide::Server : ProxySide::Both);
            return "ok";
        }
        return "error: reset client|server|both";
    }
    if (command == "drop" || command == "resume")
    {
        proxy.SetBlackHole(command == "drop");
        return "ok";
    }
    if (command == "idle-cut")
    {
        // Without a mode, "idle-cut 2" means reset-client, the same default as main has for the
        // options.
        const std::optional<IdleCut> mode = ParseMode(second.empty() ? "reset-client" : second);
        if (!mode)
        {
            return "error: idle-cut S reset-client|reset-both|silent";
        }
        // The mode was checked above and ParseSeconds throws before the call is made, so a bad
        // command leaves the earlier setting in force.
        proxy.SetIdleCut(ParseSeconds(first), *mode);
        return "ok";
    }
    if (command == "max-per-client")
    {
        proxy.SetMaxConnectionsPerClient(ParseCount(first));
        return "ok";
    }
    if (command == "counts")
    {
        const FerrowTest::TcpProxyCounts counts = proxy.Counts();
        std::ostringstream text;
        text << "accepted " << counts.accepted << " open " << counts.open << " refused " << counts.refusedByCap
             << " idle-cut " << counts.cutIdle;
        return text.str();
    }
    return "error: unknown command " + command;
}

// Writes to standard error, as standard output carries the port line and the answers that a script
// reads. The status 2 tells a wrong command line from a failure while running, which ends with 1.
int Usage()
{
    std::cerr << "usage: ferrow-tcp-proxy --target-port P [--target-host H] [--max-per-client N]"
                 " [--idle-cut S] [--idle-cut-mode reset-client|reset-both|silent]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // With the signal ignored, writing to a pipe or socket whose reader has gone fails with an
    // error instead of killing the process.
    std::signal(SIGPIPE, SIG_IGN);
    int targetPort = 0;
    std::string targetHost = "127.0.0.1";
    std::size_t cap = 0;
    std::chrono::milliseconds idle{0};
    IdleCut mode = IdleCut::ResetClient;
    try
    {
        for (int i = 1; i < argc; ++i)
        {
            const std::string option = argv[i];
            // Every option takes a value, so a last word without one is a usage error, whatever it
            // is.
            if (i + 1 >= argc)
            {
                return Usage();
            }
            const std::string value = argv[++i];
            if (option == "--target-port")
            {
                targetPort = static_cast<int>(ParseCount(value));
            }
            else if (option == "--target-host")
            {
                targetHost = value;
            }
            else if (option == "--max-per-client")
            {
                cap = ParseCount(value);
            }
            else if (option == "--idle-cut")
            {
                idle = ParseSeconds(value);
            }
            else if (option == "--idle-cut-mode")
            {
                const std::optional<IdleCut> parsed = ParseMode(value);
                if (!parsed)
                {
                    return Usage();
                }
                mode = *parsed;
            }
            else
            {
                return Usage();
            }
        }
        // The initial 0 also stands for "not given", which makes --target-port mandatory.
        if (targetPort <= 0 || targetPort > 65535)
        {
            return Usage();
        }
        FerrowTest::TcpProxy proxy(targetPort, targetHost);
        // The cap and idle cut are set before the port is printed, so a script that waits for that
        // line connects with both in force.
        proxy.SetMaxConnectionsPerClient(cap);
        proxy.SetIdleCut(idle, mode);
        // endl flushes; without it the line could stay in the buffer of a piped output while the
        // script waits for it.
        std::cout << "port " << proxy.Port() << std::endl;
        std::string line;
        bool quit = false;
        // quit is tested first, so no further line is read once it is set.
        while (!quit && std::getline(std::cin, line))
        {
            // An empty line gets no answer at all, while one holding only spaces is answered as an
            // unknown command.
            if (line.empty())
            {
                continue;
            }
            // This inner try keeps a bad command from ending the proxy: "max-per-client 3x" prints
            // "error: not a count: 3x" and the loop reads on.
            try
            {
                std::cout << Answer(proxy, line, quit) << std::endl;
            }
            catch (const std::exception& error)
            {
                std::cout << "error: " << error.what() << std::endl;
            }
        }
        return 0;
    }
    catch (const std::exception& error)
    {
        std::cerr << "ferrow-tcp-proxy: " << error.what() << '\n';
        return 1;
    }
}
