/*
 * Turns the command line into a CommandLine and holds the tables it is read against: server
 * profiles, fault kinds and time units. ParseCommandLine walks the arguments once, offering them
 * to ParseSecureArgument before its own chain of options. Settings that depend on several options
 * wait until the walk has ended: the HiveServer1 defaults come first, then FinishSecureOptions,
 * which reads what they left. Bad input surfaces as std::invalid_argument, so a caller gets either
 * a complete result or none. Usage builds its profile list from the same table the parser
 * searches.
 */
#include <TestServer/ServerOptions.h>

#include "SecureCommandLine.h"

#include <thrift-generated/TCLIService_types.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <stdexcept>

namespace FerrowTestServer {

namespace hive = apache::hive::service::cli::thrift;

// The order matters at the front: DefaultProfile falls back to the first entry. The table is built
// once, on the first call, and lives until the process ends, so references into it stay valid. The
// language makes that first initialisation safe for concurrent callers.
const std::vector<ServerProfile>& Profiles()
{
    using V = hive::TProtocolVersion;
    // key, name, version, highest protocol, FETCH_PRIOR, SET as key and
    // value, statement pages at offset 0
    static const std::vector<ServerProfile> profiles = {
        // Spark 3.5 ships Hive 2.3's IDL: V10 is the newest version it knows.
        {"spark", "Spark SQL", "3.5.1", V::HIVE_CLI_SERVICE_PROTOCOL_V10, true, true, false},
        // The same Spark with the extension protocol: direct results, Arrow
        // and result links, OpenSession's information and namespace.
        {"spark-extensions", "Spark SQL", "3.5.1", V::SPARK_CLI_SERVICE_PROTOCOL_V6, true, true, false},
        {"spark2", "Spark SQL", "2.4.8", V::HIVE_CLI_SERVICE_PROTOCOL_V8, true, true, false},
        {"hive", "Apache Hive", "2.3.9", V::HIVE_CLI_SERVICE_PROTOCOL_V10, false, false, true},
        {"livy", "Livy JDBC", "3.3.2", V::SPARK_CLI_SERVICE_PROTOCOL_V6, true, true, false},
        // SET answers key and value columns, before the Spark protocols.
        {"spark1.5", "Spark SQL", "1.5.2", V::HIVE_CLI_SERVICE_PROTOCOL_V8, true, true, false},
        // What --hive-server-1 poses as unless told otherwise: a HiveServer1
        // of Hive 0.13 (the protocol field is not used on that service).
        {"hive1", "Apache Hive", "0.13.1", V::HIVE_CLI_SERVICE_PROTOCOL_V1, false, false, true},
    };
    return profiles;
}

// An unset and an empty variable both give the first profile. Any other value has to match a key,
// so a misspelt one throws instead of quietly falling back.
const ServerProfile& DefaultProfile()
{
    const char* const named = std::getenv(kProfileVariable);
    return nullptr == named || '\0' == *named ? Profiles().front() : ProfileNamed(named);
}

// Works as a plain comparison because the extension protocol's versions are numbered above all of
// Hive's. The profile "spark", at Hive's V10, gives false; "livy", at the Spark V6, gives true.
bool ServesExtensions(const ServerProfile& profile)
{
    return profile.highestProtocol >= hive::TProtocolVersion::SPARK_CLI_SERVICE_PROTOCOL_V1;
}

// The match is exact and case-sensitive, so "Spark" finds nothing. The result refers to the shared
// table's entry; assigning it to an option makes the copy that may then be changed.
const ServerProfile& ProfileNamed(const std::string& key)
{
    for (const ServerProfile& profile : Profiles())
    {
        if (profile.key == key)
        {
            return profile;
        }
    }
    throw std::invalid_argument("unknown profile '" + key + "'");
}

// True for version 3.2 and later of whatever is not Apache Hive: "3.5.1" reads as 3 and 5 and
// gives true, "2.4.8" reads as 2 and 4 and gives false. The Livy profile goes by its version too,
// so its "3.3.2" gives true.
bool NamesIntervalsAsAnsi(const ServerProfile& profile)
{
    int major = 0;
    int minor = 0;
    // Both numbers must be read. A version of just "3" converts one of them and counts as too old,
    // although its major number would be in doubt only for the minor one.
    if (profile.name == "Apache Hive" || std::sscanf(profile.version.c_str(), "%d.%d", &major, &minor) != 2)
    {
        return false;
    }
    return major > 3 || (major == 3 && minor >= 2);
}

namespace {

// "key=value": the key up to the first "=", the value (maybe empty) after it.
std::pair<std::string, std::string> SetRowOf(const std::string& row, const std::string& where)
{
    // Later equals signs belong to the value: "a=b=c" gives the key "a" and the value "b=c".
    const std::size_t equals = row.find('=');
    if (equals == std::string::npos)
    {
        // The caller's where is the option's name or a file and line, so that one bad row among
        // many can be found.
        throw std::invalid_argument(where + " '" + row + "': expected key=value");
    }
    return {row.substr(0, equals), row.substr(equals + 1)};
}

// One row a line, for tests that give the server many of them.
void ReadSetRows(const std::string& path, std::vector<std::pair<std::string, std::string>>& rows)
{
    std::ifstream file(path);
    if (!file)
    {
        throw std::invalid_argument("--set-rows-file '" + path + "': cannot be read");
    }
    std::string line;
    // Numbered from 1, as editors do, for messages such as "rows.txt:3". Every line must be a row:
    // a blank line or a remark without an equals sign throws. A newline at the end of the last row
    // starts no further line.
    for (std::size_t number = 1; std::getline(file, line); ++number)
    {
        // Rows are appended in file order after those already read, so --set-row and
        // --set-rows-file can be mixed and keep the order of the command line.
        rows.push_back(SetRowOf(line, path + ":" + std::to_string(number)));
    }
}

// Negative numbers pass, as --empty-pages gives -1 a meaning; an option with a narrower range gets
// no check here. The caller's what, usually the option's name, opens the error message.
int ToInt(const std::string& text, const std::string& what)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The whole text must be the number: for "12x" the conversion stops at the "x", which is not
    // the terminator, and the text is refused. The empty text needs its own test, since there the
    // conversion stops at the terminator at once. The bounds are symmetric, so -2147483648 is
    // refused as well, and the cast below cannot lose digits.
    if (text.empty() || *end != '\0' || value < -2147483647L || value > 2147483647L)
    {
        throw std::invalid_argument(what + " takes a number, not '" + text + "'");
    }
    return static_cast<int>(value);
}

FaultKind KindNamed(const std::string& name)
{
    // These are the spellings that a rule's kind= takes. Usage lists them again by hand, so a kind
    // added here has to be added to that text too.
    static const std::pair<const char*, FaultKind> kinds[] = {
        {"error", FaultKind::ErrorStatus},
        {"exception", FaultKind::ApplicationException},
        {"delay", FaultKind::Delay},
        {"drop", FaultKind::DropConnection},
        {"drop-after", FaultKind::DropAfterServing},
        {"invalid-session", FaultKind::InvalidSession},
        {"next-page", FaultKind::NextPage},
        {"truncate", FaultKind::TruncatedReply},
        {"garbage", FaultKind::GarbageReply},
        {"huge-length", FaultKind::HugeLength},
        {"wrong-call", FaultKind::OtherCallReply},
        {"bad-message-type", FaultKind::BadMessageType},
        {"unequal-columns", FaultKind::UnequalColumns},
        {"short-nulls", FaultKind::ShortNulls},
        {"arrow-truncated", FaultKind::TruncatedArrow},
        {"garbage-file", FaultKind::GarbageResultFile},
    };
    for (const auto& kind : kinds)
    {
        if (name == kind.first)
        {
            return kind.second;
        }
    }
    throw std::invalid_argument("unknown fault kind '" + name + "'");
}

} // namespace

// Also reads a session's own query time-out, where the caller catches the exception and keeps the
// server's setting. "500ms" splits into 500 and "ms" and gives 500; "20s" gives 20000; a bare "20"
// leaves an empty unit, which counts as seconds, and gives 20000 too.
std::int64_t DurationMilliseconds(const std::string& text, const std::string& what)
{
    // The unit is compared as a whole, not as a prefix, so "m" cannot catch "ms" or "min" and the
    // order of the entries is free.
    static const std::pair<const char*, std::int64_t> units[] = {
        {"ms", 1}, {"s", 1000}, {"min", 60000}, {"m", 60000}, {"h", 3600000}, {"d", 86400000}, {"", 1000},
    };
    char* end = nullptr;
    const long long amount = std::strtoll(text.c_str(), &end, 10);
    // When no digit was read, end still points at the start, as for "ms" alone. Negative times are
    // refused here, so callers get zero or more.
    if (text.empty() || end == text.c_str() || amount < 0)
    {
        throw std::invalid_argument(what + " takes a time such as 20s or 500ms, not '" + text + "'");
    }
    for (const auto& [unit, milliseconds] : units)
    {
        // Dividing the limit keeps the multiplication below from overflowing. For days the largest
        // amount is 9223372036854775807 / 86400000 = 106751991167; one day more matches no entry
        // and falls through to the exception.
        if (std::string(end) == unit && amount <= std::numeric_limits<std::int64_t>::max() / milliseconds)
        {
            return amount * milliseconds;
        }
    }
    // Reached by an unknown unit, such as "5w", and by an amount too large for its unit; both get
    // the same message.
    throw std::invalid_argument(what + " takes a time such as 20s or 500ms, not '" + text + "'");
}

namespace {

std::int32_t StateNamed(const std::string& name)
{
    // The names are Thrift's own, such as FINISHED_STATE, compared exactly.
    for (const auto& entry : hive::_TOperationState_VALUES_TO_NAMES)
    {
        if (name == entry.second)
        {
            return entry.first;
        }
    }
    // Anything else must be a number, which is not checked against the enumeration, so a state the
    // protocol does not define can be given too. A misspelt name therefore ends in the message
    // that a number was expected.
    return ToInt(name, "--final-state");
}

} // namespace

// Walks the pairs from left to right. In "call=GetInfo,kind=error" the first has its equals sign
// at 4 and its comma at 12, so the value is "GetInfo" and the next key starts at 13. The second
// has no comma and ends at the size, 23, which moves the position to 24 and ends the loop. A key
// given twice keeps its last value, and a comma at the very end is accepted.
FaultRule ParseFaultRule(const std::string& text)
{
    FaultRule rule;
    std::size_t at = 0;
    while (at < text.size())
    {
        const std::size_t equals = text.find('=', at);
        // The search does not stop at commas: "call,kind=error" yields the key "call,kind", which
        // the chain below refuses as unknown.
        if (equals == std::string::npos)
        {
            throw std::invalid_argument("fault rule '" + text + "': expected key=value");
        }
        const std::string key = text.substr(at, equals - at);
        // A message runs to the end of the rule, so it may contain commas but has to come last; a
        // key written after it becomes part of its text.
        std::size_t end = key == "message" ? text.size() : text.find(',', equals);
        // Without this, a last pair would leave end at npos, the addition below would wrap to 0,
        // and the loop would start over from the first key for ever.
        end = end == std::string::npos ? text.size() : end;
        const std::string value = text.substr(equals + 1, end - equals - 1);
        at = end + 1;
        // Numbers are plain integers here: a delay is in milliseconds and takes no unit, unlike
        // the time options of the command line.
        if (key == "call")
            rule.call = value;
        else if (key == "occurrence")
            rule.occurrence = ToInt(value, key);
        else if (key == "kind")
            rule.kind = KindNamed(value);
        else if (key == "sqlState")
            rule.sqlState = value;
        else if (key == "errorCode")
            rule.errorCode = ToInt(value, key);
        else if (key == "message")
            rule.message = value;
        else if (key == "type")
            rule.applicationExceptionType = ToInt(value, key);
        else if (key == "delay")
            rule.delayMilliseconds = ToInt(value, key);
        else
            throw std::invalid_argument("fault rule '" + text + "': unknown key '" + key + "'");
    }
    // The call is the one required key; the others keep the defaults of FaultRule. An empty rule
    // skips the loop and is refused here, as is "call=" without a name.
    if (rule.call.empty())
    {
        throw std::invalid_argument("fault rule '" + text + "' names no call");
    }
    return rule;
}

namespace {

// A HiveServer1 peer speaks the plain binary framing, and the driver takes a
// HiveServer1 for the Shark/Spark server it expects when its SET -v reports
// spark.sql.hive.version: --hive-server-1 alone poses as such a server.
void ServeHiveServer1Defaults(CommandLine& line, bool profileGiven)
{
    ServerOptions& options = line.options;
    const std::string versionKey = "spark.sql.hive.version";
    // A row the user gave for this key wins, whatever its value, so no second row is added beside
    // it.
    const bool versionGiven = std::any_of(options.setRows.begin(), options.setRows.end(),
                                          [&versionKey](const auto& row) { return row.first == versionKey; });
    // Only --profile counts as given. A profile chosen through the environment variable is
    // replaced by hive1.
    if (!profileGiven)
    {
        options.profile = ProfileNamed("hive1");
        if (!versionGiven)
        {
            // Reads the version from the profile just set, so it must follow that assignment: the
            // row becomes spark.sql.hive.version=0.13.1. With --profile no row is added.
            options.setRows.emplace_back(versionKey, options.profile.version);
        }
    }
    // Asking for SASL, or naming a PLAIN user, keeps SASL on. Otherwise the flag is set as
    // --no-sasl would set it, before FinishSecureOptions would choose its default of SASL PLAIN.
    if (!options.sasl.Enabled() && !line.plainUserGiven)
    {
        line.noSasl = true;
    }
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    ServerOptions& options = line.options;
    // Kept apart because options.profile holds a profile either way and cannot tell whether the
    // user chose it.
    bool profileGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& argument = arguments[i];
        // Moves the loop's own index, so the value is not read again as an option. The name
        // argument still refers to the option's element afterwards, which lets a message name the
        // option whose value was bad.
        auto value = [&]() -> const std::string& {
            // Only the end of the list counts as a missing value: in "--host --port" the second
            // word is taken as the host.
            if (i + 1 >= arguments.size())
            {
                throw std::invalid_argument(argument + " needs a value");
            }
            return arguments[++i];
        };
        // Help does not end the walk: later arguments are still checked, and an unknown one after
        // --help throws. The secure options come next and take their values through the same
        // lambda, so the index stays right whichever side reads one.
        if (argument == "--help" || argument == "-h")
            line.help = true;
        else if (ParseSecureArgument(argument, value, line))
            continue;
        else if (argument == "--host")
            options.host = value();
        else if (argument == "--port")
            options.port = ToInt(value(), argument);
        else if (argument == "--profile")
        {
            // Of several --profile options the last wins. An unknown key throws before the flag is
            // set.
            options.profile = ProfileNamed(value());
            profileGiven = true;
        }
        else if (argument == "--server-catalogs")
            options.serverCatalogs = true;
        else if (argument == "--catalog-name")
            options.catalogName = value();
        else if (argument == "--no-seed")
            options.seedTables = false;
        else if (argument == "--sqlite-integer-division")
            options.sqliteIntegerDivision = true;
        else if (argument == "--hive-server-1")
            options.hiveServer1 = true;
        else if (argument == "--hs1-batch-rows")
            options.hs1BatchRows = ToInt(value(), argument);
        else if (argument == "--running-polls")
            options.runningPolls = ToInt(value(), argument);
        else if (argument == "--hold-running")
            options.holdRunningMs = DurationMilliseconds(value(), argument);
        else if (argument == "--query-timeout")
            options.queryTimeoutMs = DurationMilliseconds(value(), argument);
        else if (argument == "--final-state")
            options.finalState = StateNamed(value());
        else if (argument == "--no-direct-results")
            options.directResults = false;
        else if (argument == "--arrow-batch-rows")
            options.arrowBatchRows = ToInt(value(), argument);
        else if (argument == "--arrow-timestamp-as-micros")
            options.arrowTimestampAsString = false;
        else if (argument == "--fault")
            options.faults.push_back(ParseFaultRule(value()));
        else if (argument == "--refuse-fetch-first")
            options.fetch.refuseFetchFirst = true;
        else if (argument == "--offset-shift")
            options.fetch.startRowOffsetShift = ToInt(value(), argument);
        else if (argument == "--empty-pages")
            options.fetch.emptyPages = ToInt(value(), argument);
        else if (argument == "--smallint-in-i32")
            options.fetch.smallIntInI32Val = true;
        else if (argument == "--set-row")
            options.setRows.push_back(SetRowOf(value(), "--set-row"));
        else if (argument == "--set-rows-file")
            ReadSetRows(value(), options.setRows);
        else if (argument == "--hdfs-directory")
            options.hdfsDirectory = value();
        else if (argument == "--no-session-tie")
            options.sessions.tieToConnection = false;
        else if (argument == "--idle-session-timeout")
            options.sessions.idleSessionTimeoutMs = ToInt(value(), argument);
        else if (argument == "--idle-operation-timeout")
            options.sessions.idleOperationTimeoutMs = ToInt(value(), argument);
        else if (argument == "--session-check-interval")
            options.sessions.checkIntervalMs = ToInt(value(), argument);
        else if (argument == "--max-worker-threads")
            options.maxWorkerThreads = ToInt(value(), argument);
        else if (argument == "--login-timeout")
            options.loginTimeoutMs = DurationMilliseconds(value(), argument);
        else if (argument == "--http-idle-close")
            options.http.idleCloseMs = DurationMilliseconds(value(), argument);
        else if (argument == "--result-links")
        {
            // This option takes two values, and separate statements fix their order: the URL
            // first, then the directory.
            options.resultLinks.baseUrl = value();
            options.resultLinks.directory = value();
        }
        else
            throw std::invalid_argument("unknown argument '" + argument + "'");
    }
    // Done after the loop so that the order of options does not matter: --hive-server-1 before or
    // after --profile or --set-row gives the same result.
    if (options.hiveServer1)
    {
        ServeHiveServer1Defaults(line, profileGiven);
    }
    // Has to come last, because it settles the transport from noSasl, which the HiveServer1
    // defaults may just have set.
    FinishSecureOptions(line);
    return line;
}

std::string Usage()
{
    std::string profiles;
    // Generated from the table, so a new profile appears in the help without further work.
    for (const ServerProfile& profile : Profiles())
    {
        // Thrift's map gives the version's name; a number it does not know is printed as it is.
        const auto protocol = hive::_TProtocolVersion_VALUES_TO_NAMES.find(profile.highestProtocol);
        // The leading spaces line the entries up with the option descriptions below.
        profiles += "                         " + profile.key + ": " + profile.name + " " + profile.version + ", " +
                    (protocol == hive::_TProtocolVersion_VALUES_TO_NAMES.end() ? std::to_string(profile.highestProtocol)
                                                                               : std::string(protocol->second)) +
                    (ServesExtensions(profile) ? " (extension fields served)" : "") + "\n";
    }
    // Apart from the profiles, the variable's name and SecureUsage, this text is written by hand.
    // The defaults it quotes, such as 1000 rows or 20s, do not follow ServerOptions and have to be
    // changed along with it.
    return "Usage: ferrow-hs2-server [options]\n"
           "A HiveServer2-compatible test server with SQLite as its SQL engine. It prints\n"
           "the port it listens on once bound, then serves until SIGINT or SIGTERM.\n"
           "\n"
           "  --host ADDRESS         address to listen on (default 127.0.0.1)\n"
           "  --port N               port to listen on (default 0: a free port)\n" +
           SecureUsage() +
           "  --profile KEY          the server it poses as (default spark, or the profile\n"
           "                         the environment variable " +
           std::string(kProfileVariable) + " names):\n" + profiles +
           "  --server-catalogs      give catalogs to sessions that ask for them\n"
           "  --catalog-name NAME    the catalog's name (default spark_catalog)\n"
           "  --no-seed              start without the table default.all_types\n"
           "  --set-row KEY=VALUE    one more row of SET and SET -v (may repeat), e.g.\n"
           "                         spark.sql.hive.version=0.13.1\n"
           "  --set-rows-file PATH   more rows of SET and SET -v, one KEY=VALUE a line\n"
           "  --hdfs-directory DIR   where LOAD DATA INPATH reads HDFS paths (a WebHDFS\n"
           "                         emulator's file store)\n"
           "  --sqlite-integer-division  an integer divided by an integer gives SQLite's\n"
           "                         integer quotient, not Spark's double (for SQLite's\n"
           "                         own test corpus)\n"
           "  --hive-server-1        serve HiveServer1's ThriftHive instead of TCLIService, in\n"
           "                         the plain binary framing unless a SASL option is given,\n"
           "                         posing as hive1 (SET -v reporting spark.sql.hive.version)\n"
           "                         unless --profile is given\n"
           "  --hs1-batch-rows N     HiveServer1 fetchN answers at most N rows (0: as asked)\n"
           "  --running-polls N      asynchronous operations report RUNNING_STATE to N polls\n"
           "  --hold-running TIME    every statement stays running this long after its work\n"
           "                         (5ms, 2s; a bare number is seconds)\n"
           "  --query-timeout TIME   end a statement that runs longer (TIMEDOUT_STATE), as\n"
           "                         spark.sql.thriftServer.queryTimeout does (20s, 500ms; a\n"
           "                         bare number is seconds; 0: never); a session's SET of\n"
           "                         that key overrides it\n"
           "  --final-state STATE    and then this state (default FINISHED_STATE)\n"
           "  --no-direct-results    answer no direct results, even when asked\n"
           "  --arrow-batch-rows N   rows per inline Arrow batch (default 1000), for requests\n"
           "                         that can read Arrow results\n"
           "  --arrow-timestamp-as-micros  TIMESTAMP in Arrow results as time64[us], not text\n"
           "  --fault RULE           inject a fault, e.g. call=GetInfo,occurrence=1,kind=error,\n"
           "                         sqlState=HY000,errorCode=7,message=text; kinds: error,\n"
           "                         exception (type=N), delay (delay=MS), drop, drop-after, invalid-session,\n"
           "                         next-page (a fetch answered with the page after the one asked for),\n"
           "                         truncate, garbage, huge-length, wrong-call, bad-message-type (the\n"
           "                         reply mangled on the wire), unequal-columns, short-nulls, arrow-truncated (a "
           "fetched page),\n"
           "                         garbage-file (the result files a fetched page links to);\n"
           "                         occurrence=0 applies to every such call; with --hive-server-1\n"
           "                         the rules name ThriftHive calls (execute, getSchema, fetchN, ...)\n"
           "  --refuse-fetch-first   answer FETCH_FIRST with HY106\n"
           "  --offset-shift N       add N to the startRowOffset every page reports\n"
           "  --empty-pages N        each operation's first N fetches give an empty page that\n"
           "                         says hasMoreRows (-1: every fetch)\n"
           "  --smallint-in-i32      row-based SMALLINT cells in i32Val\n"
           "  --result-links URL DIR  answer fetches that can download results with links to Arrow\n"
           "                         files written into DIR, served by another server at URL\n"
           "  --no-session-tie       a session outlives the binary connection that opened it\n"
           "                         (by default it ends with it, as on Spark and Hive)\n"
           "  --idle-session-timeout MS  close a session idle this long, without operations\n"
           "                         (hive.server2.idle.session.timeout; default 604800000,\n"
           "                         7d; 0: never)\n"
           "  --idle-operation-timeout MS  close a finished, failed or cancelled operation\n"
           "                         untouched this long (hive.server2.idle.operation.timeout;\n"
           "                         default 432000000, 5d; negative: in any state; 0: never)\n"
           "  --session-check-interval MS  how often both are checked\n"
           "                         (hive.server2.session.check.interval; default 21600000, 6h)\n"
           "  --max-worker-threads N  serve at most N binary, SASL or TLS connections at once\n"
           "                         (hive.server2.thrift.max.worker.threads; default 0: no\n"
           "                         limit); one past it waits unanswered for a free worker\n"
           "                         for the login time-out, then is closed\n"
           "  --login-timeout TIME   that wait (hive.server2.thrift.login.timeout; default 20s;\n"
           "                         500ms; a bare number is seconds)\n"
           "  --http-idle-close TIME  close an HTTP(S) keep-alive connection idle this long\n"
           "                         (hive.server2.thrift.http.max.idle.time; default 1800s)\n"
           "  --print-calls          on exit, print the name of every call served, one a line\n"
           "  --print-statements     on exit, print every statement run, one a line after\n"
           "                         \"Statement: \"\n"
           "  --print-peak-rss       on exit, print the most resident memory the server held, as\n"
           "                         \"Peak RSS kB: N\"\n"
           "  --print-session-ties   on exit, print how many sessions ended with the connection\n"
           "                         that opened them, as \"Sessions closed with their connection: N\"\n"
           "  --print-turned-away    on exit, print how many connections waited in vain for a\n"
           "                         worker, as \"Connections turned away: N\"\n"
           "  --help                 show this text\n";
}

} // namespace FerrowTestServer
