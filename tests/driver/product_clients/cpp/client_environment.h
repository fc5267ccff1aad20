// What a C++ client suite needs around it: ferrow-hs2-server run as a child
// at a free port, and ODBC files, a driver configuration and a HOME of its
// own in a scratch directory, named in the environment the driver manager
// and the driver read. The directory goes, and the server stops, with the
// object.
#pragma once

#include "TempDirectory.h"

#include <string>

#include <sys/types.h>

namespace FerrowClients {

struct ClientPaths
{
    std::string server;   // the ferrow-hs2-server program
    std::string library;  // the product driver library
    std::string messages; // the directory of the error-message files
};

class ClientEnvironment
{
public:
    static constexpr const char* kDriver = "Ferrow Product";

    // Starts the server and writes the files, with no DSN yet.
    explicit ClientEnvironment(const ClientPaths& in_paths);
    ~ClientEnvironment();

    ClientEnvironment(const ClientEnvironment&) = delete;
    ClientEnvironment& operator=(const ClientEnvironment&) = delete;

    // A DSN of the server: the connection keys every DSN has, then its own
    // keys (one "key=value" a line).
    void AddDsn(const std::string& in_name, const std::string& in_keys);

    int Port() const { return m_port; }

    // A connection string naming the driver rather than a DSN.
    std::string DriverConnectionString() const;

private:
    void StartServer(const std::string& in_server);
    void WriteFiles(const ClientPaths& in_paths) const;
    void WriteFile(const std::string& in_name, const std::string& in_text) const;

    FerrowTest::TempDirectory m_work{"ferrow-client-"};
    std::string m_dsns;
    pid_t m_server = -1;
    int m_port = 0;
};

// The client arguments: SERVER LIBRARY MESSAGES_DIR after the test
// framework took its own; exits with a usage line when they are missing.
ClientPaths ClientPathsFromArguments(int in_argc, char** in_argv);

// The process's resident memory, in bytes: now, and at its peak since the
// last ResetPeakResident() (the kernel's high-water mark).
long long ResidentBytes();
long long PeakResidentBytes();
void ResetPeakResident();

} // namespace FerrowClients
