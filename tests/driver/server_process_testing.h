// ferrow-hs2-server as a child process, its standard output on a pipe: a
// test can stop it (SIGSTOP) and let it go on, kill it, or end it and read
// what it printed on exit (its --print-* options).
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace FerrowTest {

class ServerProcess
{
public:
    // Runs FERROW_HS2_SERVER on a free port with the arguments; the port is
    // read from the first line it prints. in_transportKeys: the connection
    // keys that reach the transport the arguments choose.
    explicit ServerProcess(std::vector<std::string> in_arguments,
                           std::string in_transportKeys = "AuthMech=0;ThriftTransport=0")
        : m_transportKeys(std::move(in_transportKeys))
    {
        int pipes[2];
        if (0 != pipe(pipes))
        {
            throw std::runtime_error("pipe failed");
        }
        std::vector<std::string> arguments{FERROW_HS2_SERVER, "--port", "0"};
        arguments.insert(arguments.end(), in_arguments.begin(), in_arguments.end());
        m_pid = fork();
        if (0 == m_pid)
        {
            // A process group of its own, which this process keeps from being
            // orphaned while it lives. In the test's group, a stopped server
            // was hung up (SIGHUP) by the kernel when the shell that started
            // the run left before it and so orphaned that group.
            setpgid(0, 0);
            dup2(pipes[1], STDOUT_FILENO);
            close(pipes[0]);
            close(pipes[1]);
            std::vector<char*> argv;
            for (std::string& argument : arguments)
            {
                argv.push_back(&argument[0]);
            }
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(pipes[1]);
        m_output = fdopen(pipes[0], "r");
        const std::string port = Line();
        m_port = port.empty() ? 0 : std::stoi(port);
    }

    ~ServerProcess()
    {
        if (m_pid > 0)
        {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        std::fclose(m_output);
    }

    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int Port() const { return m_port; }
    const std::string& TransportKeys() const { return m_transportKeys; }
    // Returns once every thread of the server has stopped: the stop reaches
    // each in its own time, and on a loaded machine a call sent just after
    // SIGSTOP could otherwise still be served.
    void Freeze()
    {
        if (m_pid <= 0 || m_isFrozen)
        {
            return;
        }
        Signal(SIGSTOP);
        int status = 0;
        pid_t reported = -1;
        while (((reported = waitpid(m_pid, &status, WUNTRACED)) < 0) && (EINTR == errno))
        {
        }
        if ((reported == m_pid) && !WIFSTOPPED(status))
        {
            // It had ended: its pid is no longer ours to signal.
            m_pid = -1;
            return;
        }
        m_isFrozen = true;
    }

    void Thaw()
    {
        Signal(SIGCONT);
        m_isFrozen = false;
    }

    void Kill()
    {
        Signal(SIGKILL);
        if (m_pid > 0)
        {
            waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
    }

    // Whether the server still runs, or how it ended: for a failure's
    // message when a connect to it was refused.
    std::string State()
    {
        if (m_pid > 0)
        {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid)
            {
                m_pid = -1;
                m_ending = WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                               : "exited with status " + std::to_string(WEXITSTATUS(status));
            }
        }
        return (m_pid > 0) ? std::string("running") : m_ending;
    }

    // Ends the server (let go on first if stopped); the lines it printed
    // on exit.
    std::vector<std::string> End()
    {
        Thaw();
        Signal(SIGTERM);
        std::vector<std::string> lines;
        for (std::string line = Line(); !line.empty(); line = Line())
        {
            lines.push_back(line);
        }
        if (m_pid > 0)
        {
            waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
        return lines;
    }

private:
    // Never to a pid of -1, which would reach every process.
    void Signal(int in_signal)
    {
        if (m_pid > 0)
        {
            kill(m_pid, in_signal);
        }
    }

    std::string Line()
    {
        char line[4096];
        return std::fgets(line, sizeof line, m_output) ? std::string(line) : std::string();
    }

    std::string m_transportKeys;
    pid_t m_pid = -1;
    bool m_isFrozen = false;
    std::string m_ending = "ended";
    FILE* m_output = nullptr;
    int m_port = 0;
};

} // namespace FerrowTest
