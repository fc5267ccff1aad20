// Real components for the OAuth tests, each started by the test and stopped
// by its process id: certificates made with the openssl command, the HTTPS
// token server (token_server.py) on a port it picks itself, and tinyproxy on
// a port found free, from a configuration the test writes.
#pragma once

#include "TempDirectory.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace FerrowTest {

inline std::string ReadWholeFile(const std::string& in_path)
{
    std::ifstream file(in_path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

inline void WriteWholeFile(const std::string& in_path, const std::string& in_text)
{
    std::ofstream(in_path, std::ios::binary | std::ios::trunc) << in_text;
}

// A program run with its standard output on a pipe and its standard error
// in a file; stopped (SIGTERM, then waited for) with the object.
class ChildProcess
{
public:
    // The child gets SIGTERM when the test process dies, so that a test
    // killed or crashed leaves no server behind.
    ChildProcess(const std::vector<std::string>& in_arguments, const std::string& in_errorFile)
    {
        int pipeEnds[2] = {-1, -1};
        if (0 != pipe2(pipeEnds, O_CLOEXEC))
        {
            ADD_FAILURE() << "pipe2 failed";
            return;
        }
        // Everything the child needs is made before the fork: after it, only
        // async-signal-safe calls.
        std::vector<char*> argv;
        for (const std::string& argument : in_arguments)
        {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        const int errorFd = open(in_errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int nullFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
        const pid_t parent = getpid();
        m_pid = fork();
        if (0 == m_pid)
        {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
            {
                _exit(127);
            }
            dup2(pipeEnds[1], STDOUT_FILENO);
            dup2(errorFd, STDERR_FILENO);
            dup2(nullFd, STDIN_FILENO);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(pipeEnds[1]);
        close(errorFd);
        close(nullFd);
        m_output = pipeEnds[0];
        if (m_pid < 0)
        {
            ADD_FAILURE() << "cannot start " << in_arguments[0];
        }
    }

    ~ChildProcess() { Stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The first line the program prints, waiting at most 20 seconds.
    std::string ReadLine()
    {
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline)
        {
            pollfd ready = {m_output, POLLIN, 0};
            if (poll(&ready, 1, 200) <= 0)
            {
                continue;
            }
            char character = 0;
            if (1 != read(m_output, &character, 1))
            {
                break;
            }
            if ('\n' == character)
            {
                return line;
            }
            line += character;
        }
        return line;
    }

    void Stop()
    {
        if (m_pid > 0)
        {
            // Some servers (tinyproxy) note a SIGTERM and act on it only when
            // their next connection arrives: after a grace period they are
            // killed.
            kill(m_pid, SIGTERM);
            int status = 0;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (0 == waitpid(m_pid, &status, WNOHANG) && std::chrono::steady_clock::now() < deadline)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (0 == waitpid(m_pid, &status, WNOHANG))
            {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
            }
            m_pid = -1;
        }
        if (m_output >= 0)
        {
            close(m_output);
            m_output = -1;
        }
    }

private:
    pid_t m_pid = -1;
    int m_output = -1;
};

inline bool Run(const std::string& in_command)
{
    return 0 == std::system(in_command.c_str());
}

// A port on 127.0.0.1 that was free a moment ago.
inline int FreePort()
{
    const int socketFd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = 0;
    if (0 == bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) &&
        0 == getsockname(socketFd, reinterpret_cast<sockaddr*>(&address), &length))
    {
        port = ntohs(address.sin_port);
    }
    close(socketFd);
    return port;
}

// Waits (at most 20 seconds) until something accepts on the port.
inline bool WaitForPort(int in_port)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline)
    {
        const int socketFd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(in_port));
        const bool connected = 0 == connect(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        close(socketFd);
        if (connected)
        {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// A test CA and server certificates: "ca.pem" issues "ip.pem" (for
// 127.0.0.1) and "other.pem" (for another host); "unknown-ca.pem" issues
// "unknown.pem" (for 127.0.0.1), whose chain file holds the unknown CA too.
// Each server certificate has its key beside it ("ip.key", ...).
class TestCertificates
{
public:
    explicit TestCertificates(const TempDirectory& in_directory) : m_directory(in_directory)
    {
        const std::string quiet = " 2>>" + At("openssl.log") + " >/dev/null";
        const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        m_ok = MakeCa("ca", "Ferrow Test CA", key, quiet) && MakeCa("unknown-ca", "Ferrow Unknown CA", key, quiet) &&
               MakeServer("ip", "ca", "IP:127.0.0.1", key, quiet) &&
               MakeServer("other", "ca", "DNS:other.ferrow.test", key, quiet) &&
               MakeServer("unknown", "unknown-ca", "IP:127.0.0.1", key, quiet);
        if (m_ok)
        {
            WriteWholeFile(At("unknown-chain.pem"), ReadWholeFile(At("unknown.pem")) + ReadWholeFile(At("unknown-ca.pem")));
        }
        EXPECT_TRUE(m_ok) << ReadWholeFile(At("openssl.log"));
    }

    bool IsMade() const { return m_ok; }
    std::string At(const std::string& in_name) const { return m_directory / in_name; }

private:
    bool MakeCa(const std::string& in_name, const std::string& in_subject, const std::string& in_key,
                const std::string& in_quiet)
    {
        return Run("openssl req -x509" + in_key + " -days 2 -subj '/CN=" + in_subject + "' -keyout " +
                   At(in_name + ".key") + " -out " + At(in_name + ".pem") + in_quiet);
    }

    bool MakeServer(const std::string& in_name, const std::string& in_ca, const std::string& in_altName,
                    const std::string& in_key, const std::string& in_quiet)
    {
        WriteWholeFile(At(in_name + ".ext"), "subjectAltName=" + in_altName + "\nextendedKeyUsage=serverAuth\n");
        return Run("openssl req -new" + in_key + " -subj '/CN=" + in_name + "' -keyout " + At(in_name + ".key") +
                   " -out " + At(in_name + ".csr") + in_quiet) &&
               Run("openssl x509 -req -days 2 -in " + At(in_name + ".csr") + " -CA " + At(in_ca + ".pem") +
                   " -CAkey " + At(in_ca + ".key") + " -CAcreateserial -extfile " + At(in_name + ".ext") + " -out " +
                   At(in_name + ".pem") + in_quiet);
    }

    const TempDirectory& m_directory;
    bool m_ok = false;
};

// The HTTPS token server with one certificate chain (plain HTTP with "-"
// for both), in a directory of its own through which the test scripts
// replies and reads requests.
class TokenServer
{
public:
    TokenServer(const std::string& in_chain, const std::string& in_key)
        : m_directory("ferrow-token-server-"),
          m_process({"python3", FERROW_TOKEN_SERVER_SCRIPT, in_chain, in_key, m_directory.Path()},
                    m_directory / "stderr.log")
    {
        m_port = std::atoi(m_process.ReadLine().c_str());
        EXPECT_GT(m_port, 0) << ReadWholeFile(m_directory / "stderr.log");
    }

    std::string Url(const std::string& in_path = "/token") const
    {
        return "https://127.0.0.1:" + std::to_string(m_port) + in_path;
    }
    int Port() const { return m_port; }

    // The next replies' status and body.
    void Reply(int in_status, const std::string& in_body)
    {
        std::remove((m_directory / "request").c_str());
        WriteWholeFile(m_directory / "reply", std::to_string(in_status) + "\n" + in_body);
    }

    // Further headers of the next replies, one "Name: value" a line.
    void ReplyHeaders(const std::string& in_lines) { WriteWholeFile(m_directory / "headers", in_lines); }

    // A cloud result file served at Url("/files/" + in_name).
    void ServeFile(const std::string& in_name, const std::string& in_bytes)
    {
        WriteWholeFile(FilesDirectory() + "/" + in_name, in_bytes);
    }

    // Where the files served under Url("/files/") lie.
    std::string FilesDirectory() const
    {
        std::filesystem::create_directories(m_directory / "files");
        return m_directory / "files";
    }

    // The paths of the result-file requests so far, one a line.
    std::string FileRequests() const { return ReadWholeFile(m_directory / "file-requests"); }

    // The last request as the server saw it ("" when none arrived).
    std::string LastRequest() const { return ReadWholeFile(m_directory / "request"); }

private:
    TempDirectory m_directory;
    ChildProcess m_process;
    int m_port = 0;
};

// tinyproxy on 127.0.0.1, optionally asking for a user name and password.
class TinyProxy
{
public:
    TinyProxy(const std::string& in_user, const std::string& in_password) : m_directory("ferrow-tinyproxy-")
    {
        m_port = FreePort();
        std::string configuration = "Port " + std::to_string(m_port) +
                                    "\nListen 127.0.0.1\nAllow 127.0.0.1\nTimeout 30\nMaxClients 8\n"
                                    "LogLevel Connect\nLogFile \"" +
                                    (m_directory / "tinyproxy.log") + "\"\n";
        if (!in_user.empty())
        {
            configuration += "BasicAuth " + in_user + " " + in_password + "\n";
        }
        WriteWholeFile(m_directory / "tinyproxy.conf", configuration);
        m_process.reset(new ChildProcess({"tinyproxy", "-d", "-c", m_directory / "tinyproxy.conf"},
                                         m_directory / "stderr.log"));
        EXPECT_TRUE(WaitForPort(m_port)) << ReadWholeFile(m_directory / "stderr.log");
    }

    ~TinyProxy() { m_process.reset(); }

    int Port() const { return m_port; }
    std::string Log() const { return ReadWholeFile(m_directory / "tinyproxy.log"); }

private:
    TempDirectory m_directory;
    std::unique_ptr<ChildProcess> m_process;
    int m_port = 0;
};

} // namespace FerrowTest
