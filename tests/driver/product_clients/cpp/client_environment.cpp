/*
 * Forks the server, learns its port through a pipe, then writes the ODBC files into the scratch
 * directory and points the process environment at them. The port read at start-up goes into each
 * DSN and into the connection string, so the server has to be up before either is built. The
 * memory functions stand apart from this and read the process's own figures from /proc.
 */
#include "client_environment.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <filesystem>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace FerrowClients {

namespace {

// The first line the child writes to the pipe: the port it bound.
int ReadPort(int in_fd)
{
    // Reads one byte at a time up to a newline, end of file, a read error or 16 characters:
    // "41873\n" gives 41873. A child that dies first leaves an empty line, which stoi rejects.
    std::string line;
    char c = 0;
    while (line.size() < 16)
    {
        const ssize_t got = read(in_fd, &c, 1);
        if (got < 0 && errno == EINTR)
        {
            continue;
        }
        if (got <= 0 || c == '\n')
        {
            break;
        }
        line += c;
    }
    try
    {
        return std::stoi(line);
    }
    catch (const std::exception&)
    {
        throw std::runtime_error("the server printed no port but \"" + line + "\"");
    }
}

long long StatusKib(const std::string& in_field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
    {
        // The colon in the match keeps a name from matching a longer one that begins with it. From
        // "VmRSS:   5124 kB" stoll skips the blanks and stops at the unit, giving 5124, which
        // ResidentBytes turns into 5246976.
        if (line.compare(0, in_field.size() + 1, in_field + ":") == 0)
        {
            return std::stoll(line.substr(in_field.size() + 1));
        }
    }
    throw std::runtime_error("/proc/self/status holds no " + in_field);
}

} // namespace

ClientEnvironment::ClientEnvironment(const ClientPaths& in_paths)
{
    if (m_work.Path().empty())
    {
        throw std::runtime_error("no scratch directory");
    }
    StartServer(in_paths.server);
    WriteFiles(in_paths);
}

ClientEnvironment::~ClientEnvironment()
{
    // kill with -1, the initial value, would signal every process it may. The wait reaps the child
    // before m_work, destroyed after this body, goes.
    if (m_server > 0)
    {
        kill(m_server, SIGTERM);
        int status = 0;
        waitpid(m_server, &status, 0);
    }
}

void ClientEnvironment::StartServer(const std::string& in_server)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
    {
        throw std::runtime_error("pipe failed");
    }
    const pid_t parent = getpid();
    m_server = fork();
    if (m_server < 0)
    {
        throw std::runtime_error("fork failed");
    }
    if (m_server == 0)
    {
        // The server ends with the suite, even one that dies.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // A parent that died before prctl took effect sends no signal any more; the changed parent
        // id reveals it.
        if (getppid() != parent)
        {
            _exit(1);
        }
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execl(in_server.c_str(), in_server.c_str(), "--port", "0", "--no-sasl", static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit skips the exit handlers and buffered output copied
        // from the parent.
        _exit(127);
    }
    // While the parent held this write end, ReadPort would never see end of file from a dead
    // child.
    close(pipeEnds[1]);
    // The server writes nothing to the pipe after its port.
    try
    {
        m_port = ReadPort(pipeEnds[0]);
    }
    catch (...)
    {
        close(pipeEnds[0]);
        throw;
    }
    close(pipeEnds[0]);
}

void ClientEnvironment::WriteFile(const std::string& in_name, const std::string& in_text) const
{
    const std::string path = m_work / in_name;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << in_text;
    if (!file.good())
    {
        throw std::runtime_error("cannot write " + path);
    }
}

void ClientEnvironment::AddDsn(const std::string& in_name, const std::string& in_keys)
{
    std::ostringstream dsn;
    dsn << "[" << in_name << "]\nDriver=" << kDriver << "\nHost=127.0.0.1\nPort=" << m_port
        << "\nAuthMech=0\nThriftTransport=0\n"
        << in_keys;
    // WriteFile truncates, so the DSNs accumulate here and the whole file is rewritten each time.
    // Keys not ending in a newline would run into the next DSN's header.
    m_dsns += dsn.str();
    WriteFile("odbc.ini", m_dsns);
}

void ClientEnvironment::WriteFiles(const ClientPaths& in_paths) const
{
    const std::string& work = m_work.Path();
    WriteFile("odbcinst.ini", std::string("[") + kDriver + "]\nDriver=" + in_paths.library + "\n");
    WriteFile("odbc.ini", "");
    WriteFile("tavro.ferrowodbc.ini",
              "[Driver]\nERRORMESSAGESPATH=" + in_paths.messages + "\nLogLevel=0\nLogPath=" + work + "/\n");
    std::filesystem::create_directory(work + "/home");
    // Set after the fork, so the server keeps the environment the suite was started with.
    setenv("ODBCSYSINI", work.c_str(), 1);
    setenv("ODBCINI", (work + "/odbc.ini").c_str(), 1);
    setenv("TAVROFERROWINI", (work + "/tavro.ferrowodbc.ini").c_str(), 1);
    setenv("HOME", (work + "/home").c_str(), 1);
}

std::string ClientEnvironment::DriverConnectionString() const
{
    return std::string("DRIVER={") + kDriver + "};Host=127.0.0.1;Port=" + std::to_string(m_port) +
           ";AuthMech=0;ThriftTransport=0";
}

ClientPaths ClientPathsFromArguments(int in_argc, char** in_argv)
{
    if (in_argc < 4)
    {
        std::cerr << "usage: " << in_argv[0] << " SERVER LIBRARY MESSAGES_DIR\n";
        std::exit(2);
    }
    return ClientPaths{in_argv[1], in_argv[2], in_argv[3]};
}

long long ResidentBytes()
{
    return StatusKib("VmRSS") * 1024;
}

long long PeakResidentBytes()
{
    return StatusKib("VmHWM") * 1024;
}

void ResetPeakResident()
{
    // "5" resets the high-water mark to the present resident size.
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    // The flush forces the write, so that a refusal by the kernel shows in good().
    clear.flush();
    if (!clear.good())
    {
        throw std::runtime_error("cannot reset the peak resident size");
    }
}

} // namespace FerrowClients
