// How a test server is set up: where it listens and over which transport,
// which server it poses as, its catalogs, how asynchronous operations
// progress, and the faults it injects.
#pragma once

#include <TestServer/CatalogKnobs.h>
#include <TestServer/FaultRule.h>
#include <TestServer/HttpOptions.h>
#include <TestServer/SaslOptions.h>
#include <TestServer/TlsOptions.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace FerrowTestServer {

// A server the test server poses as.
struct ServerProfile
{
    std::string key;              // what --profile takes
    std::string name;             // "Spark SQL" for CLI_SERVER_NAME and CLI_DBMS_NAME ("Livy JDBC" for Livy)
    std::string version;          // CLI_DBMS_VER and the SQL function version()
    std::int32_t highestProtocol; // TProtocolVersion value
    bool supportsFetchPrior;      // FETCH_PRIOR, or HY106 for it
    bool keyValueSetRows;        // SET answers key and value columns (Spark), or one "set" column of "key=value" (Hive)
    bool statementOffsetsAtZero; // statement pages report startRowOffset 0, as Hive's do
};

// The profiles, the first the default.
const std::vector<ServerProfile>& Profiles();
// The environment variable that names the profile a server takes when none
// is given, so that a suite runs as it is against another server.
constexpr const char* kProfileVariable = "FERROW_TEST_SERVER_PROFILE";
// The profile that variable names, else the first; std::invalid_argument
// for a name no profile has.
const ServerProfile& DefaultProfile();
// Whether the profile's server knows the extension protocol (0xA501 and
// later): its requests' extension fields (direct results, Arrow, result
// links, OpenSession's information and namespace, a fetch's offset) and a
// trusted hasMoreRows. A server without them skips those fields unread.
bool ServesExtensions(const ServerProfile& profile);
// The profile of that key; std::invalid_argument when none has it.
const ServerProfile& ProfileNamed(const std::string& key);
// Whether the profile's server names interval columns as Spark 3.2 and later
// do ("INTERVAL DAY TO SECOND"), not as Hive does ("interval_day_time").
bool NamesIntervalsAsAnsi(const ServerProfile& profile);

// The transports a server may listen with. SASL and TLS take their place
// here.
enum class TransportKind
{
    Binary,
    Http, // one POST per call
    Https // HTTP over TLS with http.certificate
};

// Results as cloud result files, for requests that can download them
// (canDownloadResult with canReadArrowResult): each page becomes Arrow IPC
// stream files (one LZ4 frame each when the request can decompress) of at
// most rowsPerFile rows, written into directory and linked as baseUrl +
// file name + "?" + query, expiring lifetimeMs after they are written. Off
// while baseUrl is empty.
struct ResultLinkOptions
{
    std::string baseUrl;   // e.g. "https://127.0.0.1:8443/files/"
    std::string directory; // where the file server finds the files
    std::string query = "sig=ts";
    int rowsPerFile = 1000;
    std::int64_t lifetimeMs = 3600000;
};

// How fetches answer, for the client's fetch and resume paths.
struct FetchOptions
{
    bool refuseFetchFirst = false; // FETCH_FIRST answered with HY106
    // Added to the startRowOffset every page reports (a server whose
    // offsets cannot be trusted).
    std::int64_t startRowOffsetShift = 0;
    // Each operation's first N fetches answer an empty page that says
    // hasMoreRows; -1 for every fetch.
    int emptyPages = 0;
    bool smallIntInI32Val = false; // row-based SMALLINT cells travel in i32Val
};

// When the server ends sessions and operations of its own accord, as
// HiveServer2 and the Spark Thrift Server do. Times in milliseconds; the
// defaults are those of Hive 2.3's configuration, which Spark 3.5 runs with
// and every profile poses as (or older: Hive 3 and 4 have 4 h, 2 h and
// 15 min), so that no test meets them unless it asks for short ones.
struct SessionRules
{
    // A session opened over the binary transport (plain, SASL, TLS) ends,
    // with its operations, when the connection that opened it closes
    // (Spark always, Hive's hive.server2.close.session.on.disconnect). Other
    // connections may use it until then; over HTTP(S) nothing is tied.
    bool tieToConnection = true;
    // hive.server2.idle.session.timeout: a session no call touched for this
    // long, and that has had no operation for this long, is closed. 0: never.
    std::int64_t idleSessionTimeoutMs = 7LL * 24 * 60 * 60 * 1000;
    // hive.server2.idle.operation.timeout: an operation in a terminal state
    // (finished, failed, cancelled) that nobody fetched from or described for
    // this long is closed; a negative value closes operations in any state
    // after its magnitude. 0: never.
    std::int64_t idleOperationTimeoutMs = 5LL * 24 * 60 * 60 * 1000;
    // hive.server2.session.check.interval: how often the two are checked.
    std::int64_t checkIntervalMs = 6LL * 60 * 60 * 1000;
};

struct ServerOptions
{
    std::string host = "127.0.0.1";
    int port = 0; // 0: a free port, answered by Start
    TransportKind transport = TransportKind::Binary;
    TlsOptions tls;   // TLS on the binary transport when enabled
    SaslOptions sasl; // SASL framing on the binary transport (over TLS when both) when enabled
    ServerProfile profile = DefaultProfile();
    // Catalogs: when on, a session that asks for multiple catalogs gets
    // them and results carry catalogName; when off, catalogs are empty.
    bool serverCatalogs = false;
    std::string catalogName = "spark_catalog";
    bool seedTables = true; // default.all_types with a row of every type and a row of NULLs
    // An asynchronous operation answers RUNNING_STATE to this many polls,
    // then finalState (a TOperationState value; FINISHED_STATE is 2) unless
    // the statement failed.
    int runningPolls = 0;
    // Every statement stays RUNNING_STATE this long after its work is done,
    // as a longer query would, synchronous ones before their reply: how soon
    // a client learns that it finished is then its own doing. 0: none.
    std::int64_t holdRunningMs = 0;
    // A statement still running after this long is ended in
    // TIMEDOUT_STATE, as Spark's spark.sql.thriftServer.queryTimeout ends
    // it; a session's SET of that key overrides it. 0: never.
    std::int64_t queryTimeoutMs = 0;
    std::int32_t finalState = 2;
    // Off: requests that ask for direct results get none, as from a server
    // that does not offer them.
    bool directResults = true;
    std::vector<FaultRule> faults;
    // When set, OpenSession grants this version whatever the client asks,
    // while the profile's fields are still served: a faulty server whose
    // replies carry what its version has not (0: negotiated).
    std::int32_t grantedProtocol = 0;
    HttpOptions http; // of the Http and Https transports
    // Serve HiveServer1's ThriftHive service instead of
    // TCLIService, over the binary transport; each connection is a session.
    bool hiveServer1 = false;
    // A HiveServer1 fetchN answers at most this many rows, as a server with
    // a smaller batch does; 0 answers as many as asked.
    int hs1BatchRows = 0;
    // Arrow results, for statements whose request can read them
    // (canReadArrowResult; LZ4 frames when canDecompressLZ4Result too): rows
    // per inline batch, and TIMESTAMP as text or as time64 in microseconds.
    int arrowBatchRows = 1000;
    bool arrowTimestampAsString = true;
    ResultLinkOptions resultLinks;
    FetchOptions fetch;
    CatalogKnobs catalog; // temporary views and catalog result layouts
    // Rows of "set" and "set -v" besides the session's defaults, in order
    // (key and value; a key here wins over a default of the same key), such
    // as "spark.sql.hive.version" for a server of an older Hive.
    std::vector<std::pair<std::string, std::string>> setRows;
    // Where LOAD DATA INPATH finds HDFS paths: the path below this
    // directory (a WebHDFS emulator's file store). Empty: LOAD DATA fails.
    std::string hdfsDirectory;
    // "/" of two integers gives SQLite's integer quotient instead of Spark's
    // double: only for running SQLite's own test corpus, whose records
    // expect it.
    bool sqliteIntegerDivision = false;
    SessionRules sessions;
    // hive.server2.thrift.max.worker.threads: at most this many binary
    // connections (plain, SASL, TLS) are served at once. One past it is
    // accepted and left unanswered until a served one ends, for at most
    // loginTimeoutMs (hive.server2.thrift.login.timeout), and then closed.
    // 0: no limit. HTTP is not limited.
    int maxWorkerThreads = 0;
    std::int64_t loginTimeoutMs = 20000;
};

// The command line of ferrow-hs2-server.
struct CommandLine
{
    ServerOptions options;
    bool help = false;
    // --no-sasl: the plain binary framing instead of the default SASL PLAIN.
    bool noSasl = false;
    // --sasl-user or --sasl-password: PLAIN takes only the one user.
    bool plainUserGiven = false;
};

// A time as Spark's time settings take it ("20s", "500ms", "2min"; a bare
// number is seconds), in milliseconds; std::invalid_argument otherwise.
std::int64_t DurationMilliseconds(const std::string& text, const std::string& what);

// std::invalid_argument for an argument it does not take.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);
std::string Usage();

} // namespace FerrowTestServer
