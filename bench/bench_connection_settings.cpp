// The settings work of one connect: the connection string parsed, the data
// source's 50 entries and the "ODBC" section read through unixODBC's
// installer library, the exchange with the data store, and the out
// connection string. Target: under 10 ms. The reference is the two section
// reads alone, which every connect makes: the figure beside it is what
// merging, the exchange and the out string add.
#include "ODBC/Connection.h"
#include "ODBC/ConnectionSettings.h"
#include "ODBC/Driver.h"
#include "ODBC/Environment.h"
#include "ODBC/ODBCIniReader.h"

#include <benchmark/benchmark.h>
#include <sqlext.h>

#include "bench_reference.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace Tavro::ODBC;
using Tavro::Support::tavro_wstring;

namespace {

constexpr int KEYS = 50;

// The configuration files and driver-wide settings in a temporary
// directory, named before the driver starts and the first read; a
// connection of the test driver. The files go at exit.
class ConnectionFixture
{
public:
    ConnectionFixture()
    {
        char pattern[] = "/tmp/ferrow-bench-XXXXXX";
        m_directory = mkdtemp(pattern);
        std::ofstream dsn(File("odbc.ini"));
        dsn << "[ODBC]\nTrace=No\n\n[Bench]\nDriver=Ferrow\n";
        for (int i = 1; i < KEYS; ++i)
        {
            dsn << "Setting" << i << "=value number " << i << "\n";
        }
        dsn.close();
        std::ofstream(File("odbcinst.ini")).close();
        std::ofstream(File("tavro.ini")) << "[Driver]\nODBCInstLib=libodbcinst.so.2\n";
        setenv("ODBCINI", File("odbc.ini").c_str(), 1);
        setenv("ODBCSYSINI", m_directory.c_str(), 1);
        setenv("TAVROINI", File("tavro.ini").c_str(), 1);

        Driver* driver = Driver::GetDriver();
        void* environmentHandle = nullptr;
        driver->CreateEnvironment(&environmentHandle);
        Environment* environment = driver->GetEnvironment(environmentHandle);
        environment->SQLSetEnvAttr(SQL_ATTR_ODBC_VERSION, reinterpret_cast<void*>(SQL_OV_ODBC3), 0);
        void* connectionHandle = nullptr;
        environment->SQLAllocHandle(SQL_HANDLE_DBC, environmentHandle, &connectionHandle);
        m_connection = driver->GetConnectionHandleMap().MapConnectionHandle(connectionHandle);
    }

    ~ConnectionFixture()
    {
        for (const char* name : {"odbc.ini", "odbcinst.ini", "tavro.ini"})
        {
            std::remove(File(name).c_str());
        }
        rmdir(m_directory.c_str());
    }

    std::string File(const char* in_name) const { return m_directory + "/" + in_name; }

    Connection* m_connection = nullptr;

private:
    std::string m_directory;
};

ConnectionFixture& Fixture()
{
    static ConnectionFixture fixture;
    return fixture;
}

void SettingsOfOneConnect(benchmark::State& state)
{
    Connection& connection = *Fixture().m_connection;
    for (auto _ : state)
    {
        ConnectionSettings settings(tavro_wstring("DSN=Bench;UID=user;PWD=secret;Host={a;b}"), connection);
        settings.UpdateSettings(&connection);
        benchmark::DoNotOptimize(settings.GetResultConnectionString(connection));
        // The data source's entries and the application's four.
        if (KEYS + 4 != static_cast<int>(settings.GetMasterSettings().size()))
        {
            state.SkipWithError("the data source was not merged whole");
            break;
        }
    }
}

void SectionReadsOnly(benchmark::State& state)
{
    Fixture();
    for (auto _ : state)
    {
        Tavro::DSI::DSIConnSettingRequestMap dsn;
        Tavro::DSI::DSIConnSettingRequestMap odbc;
        ODBCIniReader::GetKeyValuePairs(ODBCIniReader::ODBC_INI, tavro_wstring("Bench"), dsn);
        ODBCIniReader::GetKeyValuePairs(ODBCIniReader::ODBC_INI, tavro_wstring("ODBC"), odbc);
        benchmark::DoNotOptimize(dsn);
        benchmark::DoNotOptimize(odbc);
    }
}

const bool s_registered = [] {
    const auto pair = FerrowBench::RegisterWithReference("ConnectionSettings/50-key DSN", SettingsOfOneConnect,
                                                         "the two section reads alone", SectionReadsOnly);
    pair.first->Unit(benchmark::kMicrosecond);
    pair.second->Unit(benchmark::kMicrosecond);
    return true;
}();

} // namespace
