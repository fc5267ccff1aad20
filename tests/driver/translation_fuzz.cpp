// Fuzz entry point of the translated road: statement text through the data
// engine's Prepare (the SQL engine's parse and build, the server dialect's
// generation, and the fallbacks to the text as written) over a scripted
// client whose every table has columns of the common types, then one
// execution with the input's parameter values written into the text.
//
// Input: one byte choosing the connection (bits 0-2: the server version
// from SERVERS; bit 3: Hive feature level 3, else 4; bit 4: ATAN2, LEFT,
// RIGHT and CHAR native; bit 5: no catalogs; bit 6: no quoting of an unquoted
// default schema; bit 7: the trace level, which logs the tree as XML), then
// the statement as UTF-8, then, after each NUL byte, one parameter value:
// a tag and its text ("i" integer, "d" double, "s" character, "b" binary,
// "t" bit, "D" date as YYYY-MM-DD, anything else NULL). The values fill the parameter sets in turn,
// NULL where a set runs short.
//
// Expected ends: an executor (translated, or the text as written) or an
// ErrorException the driver reports. An abort, a crash, a leak, any other
// exception out of Prepare or the execution, or any other exception out of
// one of the SQL engine's attempts (which Prepare hides behind a fallback,
// and logs) is a failure.
//
// Built as an ordinary program (the default), it runs the files or
// directories named on its command line, or, without arguments, its
// committed seed corpus and seeded mutations of each seed; CTest runs it so,
// under AddressSanitizer in the sanitizer build. "--record DIR" writes the
// seeds to DIR. With -DFERROW_LIBFUZZER (clang and -fsanitize=fuzzer)
// libFuzzer supplies main instead. FERROW_FUZZ_VERBOSE set prints how each
// input ended.
#include "result_sets_testing.h"

#include "driver/Core/DruneCurrentDatabaseManager.h"
#include "driver/DataEngine/DruneDataEngine.h"
#include "driver/DataEngine/DruneQueryExecutor.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIDriverSingleton.h"
#include "DSI/IParameterManager.h"
#include "DSI/IParameterSet.h"
#include "DSI/IParameterSetIter.h"
#include "DSI/IQueryExecutor.h"
#include "ETree/parameter_sources_testing.h"
#include "SQLEngine/AETree/Statement/AEStatements.h"
#include "Support/Platform.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWDate.h"

#include "FuzzCorpus.h"

#include <sqlext.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

using namespace FerrowTest;
using Tavro::Drune::DruneDataEngine;
using Tavro::Drune::DruneQueryExecutor;
using Tavro::Drune::DruneSettings;
using Tavro::Support::AutoPtr;
using Tavro::Support::ErrorException;
using Tavro::Support::tavro_wstring;

namespace {

// Bounds on the work of one input, far above the statements of the corpus.
constexpr size_t MAX_TEXT_BYTES = 8192;
constexpr size_t MAX_VALUES = 64;
constexpr size_t MAX_SETS = 4;
constexpr int MUTATIONS_PER_SEED = 100;

struct ServerVersion
{
    uint16_t m_major;
    uint16_t m_minor;
    uint16_t m_patch;
};

// The versions whose dialect differs: TIMESTAMPADD's 3.0.0 edge, the 3.x
// interval forms, months_between from 2.0, character lengths from 2.2,
// INSERT ... VALUES from 1.3.
const ServerVersion SERVERS[] = {{3, 1, 0}, {3, 0, 0}, {3, 0, 1}, {2, 4, 0},
                                 {2, 2, 0}, {2, 1, 0}, {1, 6, 0}, {1, 2, 0}};

// The columns of every server table.
const struct
{
    const char* m_name;
    int16_t m_sqlType;
} TABLE_COLUMNS[] = {{"a", SQL_INTEGER},         {"b", SQL_BIGINT},         {"s", SQL_VARCHAR},
                     {"d", SQL_TYPE_DATE},       {"ts", SQL_TYPE_TIMESTAMP}, {"x", SQL_DOUBLE},
                     {"n", SQL_DECIMAL},         {"f", SQL_BIT},            {"bin", SQL_VARBINARY}};

// How the inputs ended: a corpus that translates nothing tests little.
struct Outcomes
{
    size_t m_translated = 0;
    size_t m_fellBack = 0;
    size_t m_refused = 0;
};

Outcomes g_outcomes;

bool IsVerbose()
{
    static const bool s_isVerbose = nullptr != std::getenv("FERROW_FUZZ_VERBOSE");
    return s_isVerbose;
}

[[noreturn]] void Fail(const char* in_where, const char* in_what, const std::string& in_sql)
{
    std::fprintf(stderr, "foreign exception in %s: %s\nstatement: %s\n", in_where, in_what, in_sql.c_str());
    std::abort();
}

Tavro::DSI::DSIResultSetColumn* TableColumn(const char* in_name, int16_t in_sqlType)
{
    AutoPtr<Tavro::DSI::DSIColumnMetadata> metadata(new Tavro::DSI::DSIColumnMetadata());
    metadata->m_name = tavro_wstring(in_name);
    return new Tavro::DSI::DSIResultSetColumn(
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
            ->CreateNewSqlTypeMetadata(in_sqlType),
        std::move(metadata));
}

void AddTableColumns(Tavro::DSI::DSIResultSetColumns& io_columns)
{
    for (const auto& column : TABLE_COLUMNS)
    {
        io_columns.AddColumn(AutoPtr<Tavro::DSI::IColumn>(TableColumn(column.m_name, column.m_sqlType)));
    }
}

// Every server table has the columns of TABLE_COLUMNS.
class TableClient : public ScriptedClient
{
public:
    using ScriptedClient::ScriptedClient;

    void GetTableSchema(Tavro::DSI::DSIResultSetColumns& out_columns, const tavro_wstring&, const std::string&,
                        const tavro_wstring&, const tavro_wstring&, Tavro::Drune::DruneColumnRemarkMap*) override
    {
        AddTableColumns(out_columns);
    }
};

// A parameter value of the input; character values are UTF-8.
class ValueSource : public BindingTesting::ScriptedSource
{
public:
    ValueSource(uint16_t in_number, int16_t in_sqlType)
        : ScriptedSource(in_number, Tavro::DSI::DSI_PARAM_INPUT, in_sqlType)
    {
    }

    Tavro::Support::EncodingType GetEncoding() override { return Tavro::Support::ENC_UTF_8; }
};

std::unique_ptr<ValueSource> MakeValue(uint16_t in_number, const std::string& in_tagged)
{
    const char tag = in_tagged.empty() ? 'n' : in_tagged[0];
    const std::string text = in_tagged.empty() ? std::string() : in_tagged.substr(1);
    std::unique_ptr<ValueSource> source;
    switch (tag)
    {
    case 'i':
        source.reset(new ValueSource(in_number, SQL_INTEGER));
        source->Value(static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10)));
        break;
    case 'd':
        source.reset(new ValueSource(in_number, SQL_DOUBLE));
        source->Value(std::strtod(text.c_str(), nullptr));
        break;
    case 's':
    case 'b':
        source.reset(new ValueSource(in_number, ('s' == tag) ? SQL_VARCHAR : SQL_VARBINARY));
        source->m_bytes.assign(text.begin(), text.end());
        break;
    case 'D':
    {
        int year = 1970;
        unsigned month = 1;
        unsigned day = 1;
        std::sscanf(text.c_str(), "%d-%u-%u", &year, &month, &day);
        source.reset(new ValueSource(in_number, SQL_TYPE_DATE));
        source->Value(Tavro::Support::TDWDate(static_cast<short>(year % 10000), static_cast<unsigned short>(month % 13),
                                              static_cast<unsigned short>(day % 32)));
        break;
    }
    case 't':
        source.reset(new ValueSource(in_number, SQL_BIT));
        source->Value(static_cast<unsigned char>(!text.empty() && '0' != text[0]));
        break;
    default:
        source.reset(new ValueSource(in_number, SQL_INTEGER));
        source->m_isNull = true;
        break;
    }
    return source;
}

// The input's values as parameter sets of in_count parameters each.
class ValueSets : public Tavro::DSI::IParameterSetIter
{
public:
    ValueSets(const std::vector<std::string>& in_values, uint16_t in_count)
    {
        const size_t sets = std::min(MAX_SETS, std::max<size_t>(1, (in_values.size() + in_count - 1) / in_count));
        for (size_t set = 0; set < sets; ++set)
        {
            m_sets.emplace_back();
            for (uint16_t number = 1; number <= in_count; ++number)
            {
                const size_t index = set * in_count + number - 1;
                m_sets.back().m_values.push_back(
                    MakeValue(number, (index < in_values.size()) ? in_values[index] : std::string()));
            }
        }
    }

    bool Next() override { return ++m_position < m_sets.size(); }
    Tavro::DSI::IParameterSet* GetParameterSet() override { return &m_sets.at(m_position); }
    uint64_t GetParameterSetIndex() override { return m_position; }
    uint64_t GetParameterSetCount() override { return m_sets.size(); }
    bool IsEmpty() override { return m_sets.empty(); }

private:
    class Set : public Tavro::DSI::IParameterSet
    {
    public:
        void GetParamSources(std::vector<Tavro::DSI::IParameterSource*>& out_sources) override
        {
            out_sources.clear();
            for (const std::unique_ptr<ValueSource>& value : m_values)
            {
                out_sources.push_back(value.get());
            }
        }
        uint16_t GetTotalNumParams() override { return static_cast<uint16_t>(m_values.size()); }

        std::vector<std::unique_ptr<ValueSource>> m_values;
    };

    std::vector<Set> m_sets;
    size_t m_position = static_cast<size_t>(-1);
};

// Takes the registrations of a prepared statement, as the ODBC layer does.
class Registrations : public Tavro::DSI::IParameterManager
{
public:
    Tavro::DSI::IParameterSource* RegisterParameter(uint16_t in_number) override
    {
        m_sources.emplace_back(new ValueSource(in_number, SQL_VARCHAR));
        return m_sources.back().get();
    }

private:
    std::vector<std::unique_ptr<ValueSource>> m_sources;
};

// An engine that tells whether the SQL engine's attempt reached an
// executor of the server's dialect (Prepare may still fall back after it).
class FuzzEngine : public DruneDataEngine
{
public:
    using DruneDataEngine::DruneDataEngine;

    AutoPtr<Tavro::DSI::IQueryExecutor>
    CreateQueryExecutor(AutoPtr<Tavro::SQLEngine::AEStatements> in_statements) override
    {
        AutoPtr<Tavro::DSI::IQueryExecutor> executor = DruneDataEngine::CreateQueryExecutor(std::move(in_statements));
        m_isTranslated = true;
        return executor;
    }

    bool m_isTranslated = false;
};

// A connection over the scripted client with its statement and log.
struct Session
{
    Session()
        : m_driver(tavro_wstring("Tavro"), tavro_wstring("Tavro Ferrow ODBC Driver")),
          m_environment(m_driver.CreateEnvironment()),
          m_log(Tavro::Support::LOG_OFF),
          m_connection(m_environment.Get(), m_script),
          m_statement(m_connection, m_log)
    {
        // As the ODBC layer gives every statement: CAST reads type names
        // through a catalog result whose conversions may warn.
        m_connection.RegisterWarningListener(&m_listener);
        m_statement.RegisterWarningListener(&m_listener);
        AddTableColumns(m_script.m_columns);
    }

    Tavro::Drune::DruneDriver m_driver;
    AutoPtr<Tavro::DSI::IEnvironment> m_environment;
    ClientScript m_script;
    FakeLogger m_log;
    QuietWarningListener m_listener;
    ConnectionWithClient<TableClient, ClientScript> m_connection;
    LoggedStatement m_statement;
};

// The product's configuration, typed-data singletons, platform and one
// session, made once and taken down in reverse; the connection's settings
// are set anew for each input.
class Fixture
{
public:
    Fixture()
    {
        m_configuration.SetUp();
        m_singletons.SetUp();
        Tavro::Support::Platform::InitializePlatform(false);
        m_session = std::make_unique<Session>();
        Tavro::DSI::DSIDriverSingleton::SetInstance(&m_session->m_driver, static_cast<uint64_t>(getpid()));
    }

    ~Fixture()
    {
        Tavro::DSI::DSIDriverSingleton::SetInstance(nullptr, 0);
        m_session.reset();
        Tavro::Support::Platform::UninitializePlatform();
        m_singletons.TearDown();
        m_configuration.TearDown();
    }

    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    void Configure(uint8_t in_connection)
    {
        DruneSettings& settings = m_session->m_connection.GetSettings();
        const ServerVersion& server = SERVERS[in_connection & 0x7];
        settings.m_useNativeQuery = false;
        settings.m_sparkMajorVersion = server.m_major;
        settings.m_sparkMinorVersion = server.m_minor;
        settings.m_sparkPatchVersion = server.m_patch;
        settings.m_isSpark2OrLater = 2 <= server.m_major;
        settings.m_isSpark22OrLater = (2 < server.m_major) || ((2 == server.m_major) && (2 <= server.m_minor));
        settings.m_isSpark3OrLater = 3 <= server.m_major;
        settings.m_isSparkLaterThan300 =
            (3 < server.m_major) || ((3 == server.m_major) && ((0 < server.m_minor) || (0 < server.m_patch)));
        settings.m_hiveVersionClass = (0 != (in_connection & 0x8)) ? 3 : 4;
        const bool isNative = 0 != (in_connection & 0x10);
        settings.m_isSupportsAtan2ScalarFuncNatively = isNative;
        settings.m_isSupportsLeftScalarFuncNatively = isNative;
        settings.m_isSupportsRightScalarFuncNatively = isNative;
        settings.m_isSupportsCharScalarFuncNatively = isNative;
        settings.m_isServerSupportsCatalogs = 0 == (in_connection & 0x20);
        settings.m_fixUnquotedDefaultSchemaName = 0 == (in_connection & 0x40);
        FakeLogger& log = m_session->m_log;
        log.SetLogLevel((0 != (in_connection & 0x80)) ? Tavro::Support::LOG_TRACE : Tavro::Support::LOG_OFF);
        // What the client and log kept of the last input is of no use.
        log.Clear();
        m_session->m_script.m_rowCountTexts.clear();
        m_session->m_script.m_rowCountCancelFlags.clear();
    }

    AutoPtr<FuzzEngine> MakeEngine()
    {
        Session& session = *m_session;
        return AutoPtr<FuzzEngine>(new FuzzEngine(session.m_statement, session.m_connection.GetSettings(),
                                                  *session.m_connection.GetCurrentDatabaseManager()));
    }

    FakeLogger& Log() { return m_session->m_log; }

private:
    ProductConfiguration m_configuration;
    TypedDataEnvironment m_singletons;
    std::unique_ptr<Session> m_session;
};

Fixture& TheFixture()
{
    static Fixture s_fixture;
    return s_fixture;
}

tavro_wstring Wide(const std::string& in_sql)
{
    return tavro_wstring(in_sql.data(), static_cast<int32_t>(in_sql.size()), Tavro::Support::ENC_UTF_8);
}

// The reason of a log line recording an engine attempt's rejection, or
// null when the line records something else.
const char* RejectionReason(const FakeLogger::Record& in_record)
{
    static const std::string REJECTIONS[] = {
        "Exception caught while parsing statement: ",
        "Failed to parse SELECT sub-query of INSERT INTO SELECT statement. "};
    for (const std::string& rejection : REJECTIONS)
    {
        if (0 == in_record.text.compare(0, rejection.size(), rejection))
        {
            return in_record.text.c_str() + rejection.size();
        }
    }
    return nullptr;
}

// Prepare turns whatever the SQL engine's attempts raise into a fallback
// and logs why; only the engine's own errors (their texts from the message
// files, "[vendor][component] ...") may end an attempt.
void ThrowIfForeignRejection(const FakeLogger& in_log, const std::string& in_sql)
{
    for (const FakeLogger::Record& record : in_log.Snapshot())
    {
        const char* const reason = RejectionReason(record);
        if ((nullptr != reason) && ('[' != *reason))
        {
            Fail("the SQL engine's attempt", reason, in_sql);
        }
        if (IsVerbose() && (nullptr != reason))
        {
            std::printf("  rejected: %s\n", reason);
        }
    }
}

// Prepare, the registration of the parameters and one execution over the
// values; the key of the error that ended it, or how it went.
std::string PrepareAndExecute(FuzzEngine& io_engine, const std::string& in_sql,
                              const std::vector<std::string>& in_values)
{
    try
    {
        AutoPtr<Tavro::DSI::IQueryExecutor> executor = io_engine.Prepare(Wide(in_sql));
        DruneQueryExecutor& prepared = dynamic_cast<DruneQueryExecutor&>(*executor);
        const uint16_t count = prepared.GetNumParams();
        if (0 == count)
        {
            prepared.Execute(nullptr, nullptr, nullptr, nullptr);
            return prepared.GetStatementString();
        }
        Registrations registrations;
        prepared.PopulateParameters(&registrations);
        ValueSets sets(in_values, count);
        prepared.Execute(nullptr, &sets, nullptr, nullptr);
        return prepared.GetStatementString();
    }
    catch (const ErrorException& e)
    {
        ++g_outcomes.m_refused;
        return "error: " + e.GetMessageKeyOrText().GetAsUTF8();
    }
    catch (const std::exception& e)
    {
        Fail("Prepare or Execute", e.what(), in_sql);
    }
    catch (...)
    {
        Fail("Prepare or Execute", "not a std::exception", in_sql);
    }
}

// The statement and the tagged values of an input (after its first byte).
void Split(const uint8_t* in_data, size_t in_size, std::string& out_sql, std::vector<std::string>& out_values)
{
    const std::string rest(reinterpret_cast<const char*>(in_data), in_size);
    size_t end = rest.find('\0');
    out_sql = rest.substr(0, end);
    while ((std::string::npos != end) && (out_values.size() < MAX_VALUES))
    {
        const size_t next = rest.find('\0', end + 1);
        out_values.push_back(rest.substr(end + 1, (std::string::npos == next) ? std::string::npos : next - end - 1));
        end = next;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if ((0 == size) || (size > MAX_TEXT_BYTES + 1))
    {
        return 0;
    }
    Fixture& fixture = TheFixture();
    fixture.Configure(data[0]);
    std::string sql;
    std::vector<std::string> values;
    Split(data + 1, size - 1, sql, values);
    AutoPtr<FuzzEngine> engine = fixture.MakeEngine();
    const std::string outcome = PrepareAndExecute(*engine, sql, values);
    ThrowIfForeignRejection(fixture.Log(), sql);
    const bool isTranslated = engine->m_isTranslated;
    if (0 != outcome.compare(0, 7, "error: "))
    {
        ++(isTranslated ? g_outcomes.m_translated : g_outcomes.m_fellBack);
    }
    if (IsVerbose())
    {
        std::printf("%u %s -> %s%s\n", static_cast<unsigned>(data[0]), sql.c_str(),
                    isTranslated ? "" : "(as written) ", outcome.c_str());
    }
    return 0;
}

#ifndef FERROW_LIBFUZZER
int main(int argc, char** argv)
{
    std::vector<std::string> files;
    FerrowFuzz::CollectFiles(FERROW_TRANSLATION_SEEDS, files);
    std::vector<std::string> seeds;
    for (const std::string& file : files)
    {
        seeds.push_back(FerrowFuzz::ReadFile(file));
    }
    const int result = FerrowFuzz::RunCorpus(argc, argv, seeds, MUTATIONS_PER_SEED, 1);
    std::printf("%zu translated, %zu sent as written, %zu refused\n", g_outcomes.m_translated,
                g_outcomes.m_fellBack, g_outcomes.m_refused);
    // The built-in corpus must reach the generator.
    return (1 == argc && 0 == g_outcomes.m_translated) ? 1 : result;
}
#endif
