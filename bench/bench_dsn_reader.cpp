// Reading a data source's section through the driver manager's installer
// library, as every connect does (its DSN and the "ODBC" section). Target:
// a 50-key DSN read well within 10 ms, so that one connect's settings work
// stays under 10 ms. The reference makes the installer calls the read
// cannot avoid (the key list, then one call per key) into fixed buffers and
// keeps nothing: the figure beside it is what the reader adds to the
// installer library's own cost.
#include "ODBC/ODBCIniReader.h"
#include "Support/TavroSettingReader.h"

#include <benchmark/benchmark.h>

#include "bench_reference.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using Tavro::ODBC::ODBCIniReader;
using Tavro::Support::tavro_wstring;
using Tavro::Support::TavroSettingReader;

namespace {

constexpr int KEYS = 50;
const char* const INSTALLER = "libodbcinst.so.2";

// The configuration files in a temporary directory, named by ODBCINI and
// ODBCSYSINI before the first read, and driver-wide settings naming the
// installer library; all removed at exit.
class DsnFixture
{
public:
    DsnFixture()
    {
        char pattern[] = "/tmp/ferrow-bench-XXXXXX";
        m_directory = mkdtemp(pattern);
        std::ofstream dsn(File("odbc.ini"));
        dsn << "[Bench]\n";
        for (int i = 0; i < KEYS; ++i)
        {
            dsn << "Setting" << i << "=value number " << i << "\n";
        }
        dsn.close();
        std::ofstream(File("odbcinst.ini")).close();
        std::ofstream(File("tavro.ini")) << "[Driver]\nODBCInstLib=" << INSTALLER << "\n";
        setenv("ODBCINI", File("odbc.ini").c_str(), 1);
        setenv("ODBCSYSINI", m_directory.c_str(), 1);
        setenv("TAVROINI", File("tavro.ini").c_str(), 1);
        TavroSettingReader::InitializeInstance(tavro_wstring("tavro.ini"), tavro_wstring("TAVROINI"),
                                               tavro_wstring("Driver"));
    }

    ~DsnFixture()
    {
        ODBCIniReader::UnloadODBCInstLib();
        TavroSettingReader::Finalize();
        for (const char* name : {"odbc.ini", "odbcinst.ini", "tavro.ini"})
        {
            std::remove(File(name).c_str());
        }
        rmdir(m_directory.c_str());
    }

    std::string File(const char* in_name) const { return m_directory + "/" + in_name; }

private:
    std::string m_directory;
};

DsnFixture& Fixture()
{
    static DsnFixture fixture;
    return fixture;
}

void ReadSection(benchmark::State& state)
{
    Fixture();
    for (auto _ : state)
    {
        Tavro::DSI::DSIConnSettingRequestMap settings;
        ODBCIniReader::GetKeyValuePairs(ODBCIniReader::ODBC_INI, tavro_wstring("Bench"), settings);
        benchmark::DoNotOptimize(settings);
        if (KEYS != static_cast<int>(settings.size()))
        {
            state.SkipWithError("the section was not read whole");
            break;
        }
    }
    // unixODBC keeps a cache of what it read for as long as it stays loaded:
    // each figure starts from a freshly loaded library.
    ODBCIniReader::UnloadODBCInstLib();
}

typedef int (*GetPrivateProfileStringFunction)(const char*, const char*, const char*, char*, int, const char*);

void InstallerCallsOnly(benchmark::State& state)
{
    Fixture();
    void* library = dlopen(INSTALLER, RTLD_LAZY);
    if (nullptr == library)
    {
        state.SkipWithError("no installer library");
        return;
    }
    const GetPrivateProfileStringFunction get =
        reinterpret_cast<GetPrivateProfileStringFunction>(dlsym(library, "SQLGetPrivateProfileString"));
    std::vector<char> keys(4096);
    std::vector<char> value(4096);
    for (auto _ : state)
    {
        get("Bench", nullptr, "", keys.data(), static_cast<int>(keys.size()), ".odbc.ini");
        for (const char* key = keys.data(); '\0' != *key; key += std::strlen(key) + 1)
        {
            get("Bench", key, "", value.data(), static_cast<int>(value.size()), ".odbc.ini");
        }
        benchmark::DoNotOptimize(value.data());
    }
    dlclose(library);
}

const bool s_registered = [] {
    const auto pair = FerrowBench::RegisterWithReference("ODBCIniReader/50 keys", ReadSection,
                                                         "the installer calls alone", InstallerCallsOnly);
    pair.first->Unit(benchmark::kMicrosecond);
    pair.second->Unit(benchmark::kMicrosecond);
    return true;
}();

} // namespace
