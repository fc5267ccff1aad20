// An application's connect and disconnect through unixODBC and the product
// library over each transport the test server serves (binary, SASL PLAIN,
// TLS and HTTP), each beside psqlODBC's connect and disconnect against a
// PostgreSQL 15 server this program starts in a scratch directory (trust
// authentication, loopback TCP) and stops at the end. The servers run as
// child processes, so that the CPU time of this process is the client's
// alone. One iteration is one SQLAllocHandle, SQLDriverConnect, SQLDisconnect
// and SQLFreeHandle of a connection in one environment; the thread_cpu_us
// counter is the calling thread's CPU time a cycle.
//
// Instructions: bench/connect_cost_callgrind.sh runs this program under
// callgrind, which then counts only the cycles after the first of each kind
// (the library loaded, the trust store read) and prints them a cycle.
// Targets: a binary cycle at most psqlODBC's instructions; a TLS cycle
// within 4x of a binary one. Most of a TLS cycle is its key exchange, in the
// group the system's OpenSSL configuration puts first (the server takes the
// client's first, as real servers do): P-384 costs many times X25519. The
// TLS cycle is measured beside psqlODBC's over TLS (verify-full against the
// same certificate), its server taking the same first group where
// PostgreSQL can (an elliptic curve of its kind, not X25519).
#include "TempDirectory.h"
#include "bench_odbc_check.h"
#include "bench_product_connection.h"
#include "bench_reference.h"
#include "bench_server_process.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <openssl/ec.h>
#include <openssl/objects.h>
#include <openssl/ssl.h>
#include <pwd.h>
#include <sql.h>
#include <sqlext.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using FerrowBench::Check;
using FerrowBench::Framing;
using FerrowBench::ServerProcess;

const char SYSTEM_BUNDLE[] = "/etc/ssl/certs/ca-certificates.crt";
const char POSTGRES_BIN[] = "/usr/lib/postgresql/15/bin";
const char REFERENCE_DRIVER_NAME[] = "psqlODBC reference";
constexpr int CALLGRIND_CYCLES = 20;

std::string FileText(const std::string& in_path)
{
    std::ifstream file(in_path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A TCP port nothing listens on now (the kernel's pick for port 0).
int FreePort()
{
    const int socketFd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (0 == bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) &&
        0 == getsockname(socketFd, reinterpret_cast<sockaddr*>(&address), &length))
    {
        port = ntohs(address.sin_port);
    }
    close(socketFd);
    return port;
}

// The group a handshake between a client and a server of the system's TLS
// configuration is made in (the client's first, whose key share it sends,
// taken by the server as the test server and real servers take it), found
// by one handshake in memory with the certificate and key given; by the
// name PostgreSQL's ssl_ecdh_curve takes, or empty when it is no curve of
// the kind PostgreSQL 15 serves (X25519, say).
std::string NegotiatedCurve(const std::string& in_certificate, const std::string& in_key)
{
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> serverContext(SSL_CTX_new(TLS_server_method()), &SSL_CTX_free);
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> clientContext(SSL_CTX_new(TLS_client_method()), &SSL_CTX_free);
    if (!serverContext || !clientContext ||
        1 != SSL_CTX_use_certificate_chain_file(serverContext.get(), in_certificate.c_str()) ||
        1 != SSL_CTX_use_PrivateKey_file(serverContext.get(), in_key.c_str(), SSL_FILETYPE_PEM))
    {
        return "";
    }
    std::unique_ptr<SSL, decltype(&SSL_free)> server(SSL_new(serverContext.get()), &SSL_free);
    std::unique_ptr<SSL, decltype(&SSL_free)> client(SSL_new(clientContext.get()), &SSL_free);
    BIO* serverEnd = nullptr;
    BIO* clientEnd = nullptr;
    if (!server || !client || 1 != BIO_new_bio_pair(&serverEnd, 0, &clientEnd, 0))
    {
        return "";
    }
    SSL_set_bio(server.get(), serverEnd, serverEnd);
    SSL_set_bio(client.get(), clientEnd, clientEnd);
    SSL_set_accept_state(server.get());
    SSL_set_connect_state(client.get());
    for (int turn = 0; turn < 8 && !(SSL_is_init_finished(client.get()) && SSL_is_init_finished(server.get())); ++turn)
    {
        SSL_do_handshake(client.get());
        SSL_do_handshake(server.get());
    }
    const int group = static_cast<int>(SSL_get_negotiated_group(client.get()));
    std::unique_ptr<EC_GROUP, decltype(&EC_GROUP_free)> curve(EC_GROUP_new_by_curve_name(group), &EC_GROUP_free);
    return curve ? OBJ_nid2sn(group) : "";
}

// A PostgreSQL 15 cluster made with initdb in a scratch directory of its own
// and served by pg_ctl on a free loopback port, its socket in the same
// directory; stopped and removed with the object. PostgreSQL refuses to run
// as root: then its programs run as the postgres user, which owns the
// directory. Given a certificate and its key, it serves TLS too, taking the
// client's first group as the test server does.
class PostgresServer
{
public:
    PostgresServer(const std::string& in_certificate, const std::string& in_key)
    {
        if (0 == std::string(FERROW_PSQL_ODBC_DRIVER).size())
        {
            m_absence = "psqlODBC (Debian's odbc-postgresql) is not installed";
            return;
        }
        if (0 != access((std::string(POSTGRES_BIN) + "/initdb").c_str(), X_OK))
        {
            m_absence = std::string("PostgreSQL 15 is not installed (no ") + POSTGRES_BIN + "/initdb)";
            return;
        }
        const char* base = std::getenv("TMPDIR");
        m_directory =
            FerrowTest::TestRoot::MakeDirectory(std::string(base && *base ? base : "/tmp") + "/ferrow-bench-postgres-");
        if (m_directory.empty() || !RunAsOwner())
        {
            m_absence = "no scratch directory for PostgreSQL";
            return;
        }
        m_port = FreePort();
        const std::string log = m_directory + "/server.log";
        if (!Run("initdb -D " + Data() + " -A trust -U postgres --no-sync") ||
            !Run("pg_ctl -D " + Data() + " -l " + log + " -w -o \"-p " + std::to_string(m_port) + " -k " + m_directory +
                 " -c listen_addresses=localhost -c fsync=off" + TlsOptions(in_certificate, in_key) + "\" start"))
        {
            m_absence = "PostgreSQL did not start: " + FileText(log);
            return;
        }
        m_started = true;
    }

    ~PostgresServer()
    {
        if (m_started)
        {
            Run("pg_ctl -D " + Data() + " -m fast -w stop");
        }
        if (!m_directory.empty())
        {
            std::error_code ignored;
            std::filesystem::remove_all(m_directory, ignored);
        }
    }

    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // Why there is no reference; empty when the server runs.
    const std::string& Absence() const { return m_absence; }

    // Why there is no TLS reference; empty when the server serves TLS.
    std::string TlsAbsence() const
    {
        return !m_absence.empty() ? m_absence : m_isServingTls ? std::string() : "no certificate for PostgreSQL";
    }

    int Port() const { return m_port; }

private:
    std::string Data() const { return m_directory + "/data"; }

    // As root, gives the directory to the postgres user and runs the
    // programs as that user.
    bool RunAsOwner()
    {
        if (0 != geteuid())
        {
            return true;
        }
        const passwd* owner = getpwnam("postgres");
        if (nullptr == owner || 0 != chown(m_directory.c_str(), owner->pw_uid, owner->pw_gid))
        {
            return false;
        }
        m_prefix = "runuser -u postgres -- ";
        return true;
    }

    // The server's copies of the certificate and its key, which PostgreSQL
    // wants owned by its user and the key private, and the settings naming
    // them; none without a certificate.
    std::string TlsOptions(const std::string& in_certificate, const std::string& in_key)
    {
        const std::string certificate = m_directory + "/server.crt";
        const std::string key = m_directory + "/server.key";
        if (in_certificate.empty() || !(std::ofstream(certificate) << FileText(in_certificate)) ||
            !(std::ofstream(key) << FileText(in_key)) || 0 != chmod(key.c_str(), S_IRUSR | S_IWUSR))
        {
            return "";
        }
        const passwd* owner = m_prefix.empty() ? nullptr : getpwnam("postgres");
        if (nullptr != owner && (0 != chown(certificate.c_str(), owner->pw_uid, owner->pw_gid) ||
                                 0 != chown(key.c_str(), owner->pw_uid, owner->pw_gid)))
        {
            return "";
        }
        m_isServingTls = true;
        const std::string curve = NegotiatedCurve(in_certificate, in_key);
        return " -c ssl=on -c ssl_cert_file=" + certificate + " -c ssl_key_file=" + key +
               (curve.empty() ? "" : " -c ssl_ecdh_curve=" + curve);
    }

    bool Run(const std::string& in_program) const
    {
        const std::string command =
            m_prefix + POSTGRES_BIN + "/" + in_program + " >>" + m_directory + "/commands.log 2>&1";
        return 0 == std::system(command.c_str());
    }

    std::string m_directory;
    std::string m_prefix;
    std::string m_absence;
    int m_port = 0;
    bool m_started = false;
    bool m_isServingTls = false;
};

// The server's certificate (self-signed, for localhost) and the trust file
// of the system's bundle with it; a test server for each transport;
// PostgreSQL; the drivers' configuration.
struct Fixture
{
    Fixture()
        : files("ferrow-bench-connect-cost-"),
          madeCertificate(MakeCertificate(files)),
          postgres(madeCertificate ? files / "cert.pem" : "", files / "key.pem")
    {
        std::ofstream(files / "trusted.pem") << FileText(SYSTEM_BUNDLE) << FileText(files / "cert.pem");
        binary = std::make_unique<ServerProcess>();
        sasl = std::make_unique<ServerProcess>(std::vector<std::string>{}, Framing::Sasl);
        tls = std::make_unique<ServerProcess>(
            std::vector<std::string>{"--tls-cert", files / "cert.pem", "--tls-key", files / "key.pem"});
        http = std::make_unique<ServerProcess>(std::vector<std::string>{"--http", "cliservice"});
        FerrowBench::UseProductConfiguration(files);
        std::ofstream(files / "odbcinst.ini", std::ios::app)
            << "[" << REFERENCE_DRIVER_NAME << "]\nDriver=" FERROW_PSQL_ODBC_DRIVER "\n";
        FerrowBench::DateBack(files / "odbcinst.ini");
    }

    static Fixture& Get()
    {
        static Fixture fixture;
        return fixture;
    }

    static bool MakeCertificate(const FerrowTest::TempDirectory& in_files)
    {
        const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
                                    "-days 2 -subj '/CN=localhost' -addext 'subjectAltName=DNS:localhost,IP:127.0.0.1' "
                                    "-keyout " +
                                    (in_files / "key.pem") + " -out " + (in_files / "cert.pem") + " >/dev/null 2>&1";
        return 0 == std::system(command.c_str());
    }

    FerrowTest::TempDirectory files;
    bool madeCertificate;
    PostgresServer postgres;
    std::unique_ptr<ServerProcess> binary;
    std::unique_ptr<ServerProcess> sasl;
    std::unique_ptr<ServerProcess> tls;
    std::unique_ptr<ServerProcess> http;
};

std::string ProductText(int in_port, const std::string& in_settings)
{
    return "DRIVER={Ferrow Product};Host=localhost;Port=" + std::to_string(in_port) + ";" + in_settings;
}

// One kind of cycle: its name and its connection string, or why it cannot run.
struct Cycle
{
    std::string name;
    std::function<std::string(Fixture&)> text;
    std::function<std::string(Fixture&)> absence;
};

std::string NoAbsence(Fixture&)
{
    return "";
}

const std::vector<Cycle>& Cycles()
{
    static const std::vector<Cycle> cycles = {
        {"binary",
         [](Fixture& in_fixture) {
             return ProductText(in_fixture.binary->Port(), "AuthMech=0;ThriftTransport=0;SSL=0;");
         },
         &NoAbsence},
        {"SASL",
         [](Fixture& in_fixture) {
             return ProductText(in_fixture.sasl->Port(), "AuthMech=3;UID=bench;PWD=bench;ThriftTransport=1;SSL=0;");
         },
         &NoAbsence},
        {"TLS",
         [](Fixture& in_fixture) {
             return ProductText(in_fixture.tls->Port(), "AuthMech=0;ThriftTransport=0;SSL=1;TrustedCerts=" +
                                                            (in_fixture.files / "trusted.pem") + ";");
         },
         [](Fixture& in_fixture) {
             return in_fixture.madeCertificate ? std::string() : "the openssl command made no certificate";
         }},
        {"HTTP",
         [](Fixture& in_fixture) {
             return ProductText(in_fixture.http->Port(),
                                "AuthMech=3;UID=bench;PWD=bench;ThriftTransport=2;HTTPPath=cliservice;SSL=0;");
         },
         &NoAbsence},
        {"psqlODBC",
         [](Fixture& in_fixture) {
             return std::string("DRIVER={") + REFERENCE_DRIVER_NAME +
                    "};Servername=localhost;Port=" + std::to_string(in_fixture.postgres.Port()) +
                    ";Database=postgres;UID=postgres;SSLmode=disable;";
         },
         [](Fixture& in_fixture) { return in_fixture.postgres.Absence(); }},
        // The server's certificate verified against the same file and host
        // name as the product's TLS cycle.
        {"psqlODBC-TLS",
         [](Fixture& in_fixture) {
             return std::string("DRIVER={") + REFERENCE_DRIVER_NAME +
                    "};Servername=localhost;Port=" + std::to_string(in_fixture.postgres.Port()) +
                    ";Database=postgres;UID=postgres;SSLmode=verify-full;pqopt={sslrootcert=" +
                    (in_fixture.files / "cert.pem") + "};";
         },
         [](Fixture& in_fixture) { return in_fixture.postgres.TlsAbsence(); }},
    };
    return cycles;
}

const Cycle& CycleNamed(const std::string& in_name)
{
    for (const Cycle& cycle : Cycles())
    {
        if (cycle.name == in_name)
        {
            return cycle;
        }
    }
    throw std::logic_error("no cycle " + in_name);
}

void ConnectAndDisconnect(SQLHENV in_environment, const std::string& in_text)
{
    SQLHDBC connection = SQL_NULL_HDBC;
    Check(SQLAllocHandle(SQL_HANDLE_DBC, in_environment, &connection), SQL_HANDLE_ENV, in_environment, "dbc");
    Check(SQLDriverConnect(connection, nullptr, (SQLCHAR*)in_text.c_str(), SQL_NTS, nullptr, 0, nullptr,
                           SQL_DRIVER_NOPROMPT),
          SQL_HANDLE_DBC, connection, "SQLDriverConnect");
    SQLDisconnect(connection);
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
}

// An ODBC 3 environment, freed with the object.
struct Environment
{
    Environment()
    {
        Check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle), SQL_HANDLE_ENV, handle, "env");
        SQLSetEnvAttr(handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    }
    ~Environment() { SQLFreeHandle(SQL_HANDLE_ENV, handle); }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    SQLHENV handle = SQL_NULL_HENV;
};

double ThreadCpuMicroseconds()
{
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

void Measure(benchmark::State& io_state, const std::string& in_cycle)
{
    Fixture& fixture = Fixture::Get();
    const Cycle& cycle = CycleNamed(in_cycle);
    const std::string absence = cycle.absence(fixture);
    if (!absence.empty())
    {
        io_state.SkipWithError(("no " + in_cycle + " cycle: " + absence).c_str());
        return;
    }
    const std::string text = cycle.text(fixture);
    Environment environment;
    // The first cycle loads the driver and reads what is read once.
    ConnectAndDisconnect(environment.handle, text);
    const double start = ThreadCpuMicroseconds();
    for (auto _ : io_state)
    {
        ConnectAndDisconnect(environment.handle, text);
    }
    io_state.counters["thread_cpu_us"] =
        benchmark::Counter(ThreadCpuMicroseconds() - start, benchmark::Counter::kAvgIterations);
}

// Under callgrind: each kind of cycle counted alone, after its first cycle,
// and dumped under its name.
int CountUnderCallgrind()
{
    Fixture& fixture = Fixture::Get();
    for (const Cycle& cycle : Cycles())
    {
        const std::string absence = cycle.absence(fixture);
        if (!absence.empty())
        {
            std::fprintf(stderr, "no %s cycle: %s\n", cycle.name.c_str(), absence.c_str());
            continue;
        }
        const std::string text = cycle.text(fixture);
        Environment environment;
        ConnectAndDisconnect(environment.handle, text);
        CALLGRIND_ZERO_STATS;
        CALLGRIND_TOGGLE_COLLECT;
        for (int i = 0; i < CALLGRIND_CYCLES; ++i)
        {
            ConnectAndDisconnect(environment.handle, text);
        }
        CALLGRIND_TOGGLE_COLLECT;
        CALLGRIND_DUMP_STATS_AT(cycle.name.c_str());
        std::printf("cycles %s %d\n", cycle.name.c_str(), CALLGRIND_CYCLES);
    }
    return 0;
}

void RegisterAll()
{
    for (const char* transport : {"binary", "SASL", "TLS", "HTTP"})
    {
        const std::string name = transport;
        const std::string reference = "TLS" == name ? "psqlODBC-TLS" : "psqlODBC";
        const auto both = FerrowBench::RegisterWithReference(
            "Connect/ConnectDisconnect/" + name, [name](benchmark::State& io_state) { Measure(io_state, name); },
            reference, [reference](benchmark::State& io_state) { Measure(io_state, reference); });
        for (benchmark::internal::Benchmark* benchmark : {both.first, both.second})
        {
            benchmark->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    try
    {
        if (RUNNING_ON_VALGRIND)
        {
            return CountUnderCallgrind();
        }
        RegisterAll();
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
