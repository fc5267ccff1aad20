// ferrow-hs2-server run as a child process by the product benchmarks, so
// that the CPU time of the benchmark's process is the client's alone. The
// including target defines FERROW_HS2_SERVER_PROGRAM.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace FerrowBench {

// The framing of the binary transport: plain, or the server's default SASL
// PLAIN taking any user and password.
enum class Framing
{
    Plain,
    Sasl
};

// ferrow-hs2-server as a child process on a free port, with the framing and
// the extra options given (TLS, say), stopped with the run.
class ServerProcess
{
public:
    explicit ServerProcess(const std::vector<std::string>& in_extraOptions = {}, Framing in_framing = Framing::Plain)
    {
        int out[2];
        if (0 != pipe(out))
        {
            throw std::runtime_error("no pipe for the server's port");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        char program[] = FERROW_HS2_SERVER_PROGRAM;
        char portOption[] = "--port";
        char anyPort[] = "0";
        char plainFraming[] = "--no-sasl";
        std::vector<std::string> extraOptions(in_extraOptions);
        std::vector<char*> arguments = {program, portOption, anyPort};
        if (Framing::Plain == in_framing)
        {
            arguments.push_back(plainFraming);
        }
        for (std::string& option : extraOptions)
        {
            arguments.push_back(&option[0]);
        }
        arguments.push_back(nullptr);
        const int spawned = posix_spawn(&m_pid, program, &actions, nullptr, arguments.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        m_output = fdopen(out[0], "r");
        if (0 != spawned || nullptr == m_output || 1 != std::fscanf(m_output, "%d", &m_port))
        {
            throw std::runtime_error("the server program did not start");
        }
    }

    ~ServerProcess()
    {
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
        std::fclose(m_output);
    }

    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int Port() const { return m_port; }

private:
    pid_t m_pid = 0;
    FILE* m_output = nullptr;
    int m_port = 0;
};

} // namespace FerrowBench
