// An application's connect and disconnect through unixODBC and the product
// library over TLS, with a trusted-certificates file the size of the
// system's bundle (its certificates and the test server's), beside the same
// over binary without TLS. The server program runs as a child, so that the
// CPU time of this process is the client's alone. One iteration is one
// SQLDriverConnect and SQLDisconnect on a new connection handle.
// Target: a TLS cycle within 4x of a binary one.
#include "TempDirectory.h"
#include "bench_odbc_check.h"
#include "bench_product_connection.h"
#include "bench_reference.h"
#include "bench_server_process.h"

#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

using FerrowBench::Check;
using FerrowBench::ServerProcess;

const char SYSTEM_BUNDLE[] = "/etc/ssl/certs/ca-certificates.crt";

std::string FileText(const std::string& in_path)
{
    std::ifstream file(in_path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The server's certificate (self-signed, for localhost) and the trust file;
// a binary and a TLS server; the driver's configuration.
struct Fixture
{
    Fixture() : files("ferrow-bench-tls-connect-")
    {
        const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
                                    "-days 2 -subj '/CN=localhost' -addext 'subjectAltName=DNS:localhost,IP:127.0.0.1' "
                                    "-keyout " + (files / "key.pem") + " -out " + (files / "cert.pem") +
                                    " >/dev/null 2>&1";
        made = 0 == std::system(command.c_str());
        std::ofstream(files / "trusted.pem") << FileText(SYSTEM_BUNDLE) << FileText(files / "cert.pem");
        binary = std::make_unique<ServerProcess>();
        tls = std::make_unique<ServerProcess>(
            std::vector<std::string>{"--tls-cert", files / "cert.pem", "--tls-key", files / "key.pem"});
        FerrowBench::UseProductConfiguration(files);
    }

    static Fixture& Get()
    {
        static Fixture fixture;
        return fixture;
    }

    FerrowTest::TempDirectory files;
    bool made = false;
    std::unique_ptr<ServerProcess> binary;
    std::unique_ptr<ServerProcess> tls;
};

void ConnectAndDisconnect(benchmark::State& io_state, bool in_isTls)
{
    Fixture& fixture = Fixture::Get();
    if (!fixture.made)
    {
        io_state.SkipWithError("the openssl command made no certificate");
        return;
    }
    const int port = in_isTls ? fixture.tls->Port() : fixture.binary->Port();
    const std::string text = "DRIVER={Ferrow Product};Host=localhost;Port=" + std::to_string(port) +
                             ";AuthMech=0;ThriftTransport=0;" +
                             (in_isTls ? "SSL=1;TrustedCerts=" + (fixture.files / "trusted.pem") + ";" : "SSL=0;");
    SQLHENV environment = SQL_NULL_HENV;
    Check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment), SQL_HANDLE_ENV, environment, "env");
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    for (auto _ : io_state)
    {
        SQLHDBC connection = SQL_NULL_HDBC;
        Check(SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection), SQL_HANDLE_ENV, environment, "dbc");
        Check(SQLDriverConnect(connection, nullptr, (SQLCHAR*)text.c_str(), SQL_NTS, nullptr, 0, nullptr,
                               SQL_DRIVER_NOPROMPT),
              SQL_HANDLE_DBC, connection, "SQLDriverConnect");
        SQLDisconnect(connection);
        SQLFreeHandle(SQL_HANDLE_DBC, connection);
    }
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
}

const bool REGISTERED = [] {
    const auto both = FerrowBench::RegisterWithReference(
        "Connect/TlsConnectDisconnect", [](benchmark::State& io_state) { ConnectAndDisconnect(io_state, true); },
        "binary", [](benchmark::State& io_state) { ConnectAndDisconnect(io_state, false); });
    for (benchmark::internal::Benchmark* benchmark : {both.first, both.second})
    {
        benchmark->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();
    }
    return true;
}();

} // namespace
