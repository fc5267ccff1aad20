// The server dialect over statements built from SQL text: a fixture that
// parses, builds and hands the trees to a DruneSQLizer under a settings
// profile, and parameter sources whose bytes, encoding and sign are set by
// the test.
#pragma once

#include "sqlizer_testing.h"

#include "FakeLogger.h"
#include "metadata_cache_testing.h"

#include "ETree/parameter_sources_testing.h"

#include "driver/SQLizer/DruneSQLizer.h"
#include "driver/Core/DruneSettings.h"
#include "driver/DataEngine/DruneMetadataCache.h"

#include "DSI/IParameterSet.h"
#include "DSI/IParameterSetIter.h"
#include "Support/CriticalSection.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace DialectTesting {

using namespace SQLizerTesting;
using Tavro::Drune::DruneMetadataCache;
using Tavro::Drune::DruneSettings;
using Tavro::Drune::DruneSQLizer;

// A parameter source of the given SQL type with raw bytes, an encoding and a
// sign.
class ValueSource : public BindingTesting::ScriptedSource
{
public:
    ValueSource(int16_t in_sqlType, std::string in_bytes,
                Tavro::Support::EncodingType in_encoding = Tavro::Support::ENC_UTF_8, bool in_isUnsigned = false)
        : ScriptedSource(1, Tavro::DSI::DSI_PARAM_INPUT, in_sqlType),
          m_sqlType(in_sqlType),
          m_encoding(in_encoding),
          m_isUnsigned(in_isUnsigned)
    {
        m_bytes.assign(in_bytes.begin(), in_bytes.end());
    }

    static std::unique_ptr<ValueSource> Null(int16_t in_sqlType)
    {
        std::unique_ptr<ValueSource> source(new ValueSource(in_sqlType, ""));
        source->m_isNull = true;
        return source;
    }

    // The SQL type as given, also those the metadata factory does not make.
    int16_t GetSqlType() override { return m_sqlType; }
    Tavro::Support::EncodingType GetEncoding() override { return m_encoding; }
    bool IsUnsigned() override { return m_isUnsigned; }

private:
    int16_t m_sqlType;
    Tavro::Support::EncodingType m_encoding;
    bool m_isUnsigned;
};

// The raw bytes of a value.
template <typename T>
std::string Bytes(T in_value)
{
    return std::string(reinterpret_cast<const char*>(&in_value), sizeof(T));
}

// Parameter sets as vectors of sources; Next moves to the next set.
class ParameterSets : public Tavro::DSI::IParameterSetIter
{
public:
    explicit ParameterSets(std::vector<std::vector<Tavro::DSI::IParameterSource*>> in_sets) : m_sets(std::move(in_sets))
    {
    }

    bool Next() override
    {
        ++m_position;
        return m_position < m_sets.size();
    }
    Tavro::DSI::IParameterSet* GetParameterSet() override { return &m_current.Of(m_sets.at(m_position)); }
    uint64_t GetParameterSetIndex() override { return m_position; }
    uint64_t GetParameterSetCount() override { return m_sets.size(); }
    bool IsEmpty() override { return m_sets.empty(); }

private:
    class Set : public Tavro::DSI::IParameterSet
    {
    public:
        Set& Of(const std::vector<Tavro::DSI::IParameterSource*>& in_sources)
        {
            m_sources = &in_sources;
            return *this;
        }
        void GetParamSources(std::vector<Tavro::DSI::IParameterSource*>& out_sources) override
        {
            out_sources = *m_sources;
        }
        uint16_t GetTotalNumParams() override { return static_cast<uint16_t>(m_sources->size()); }

    private:
        const std::vector<Tavro::DSI::IParameterSource*>* m_sources = nullptr;
    };

    std::vector<std::vector<Tavro::DSI::IParameterSource*>> m_sets;
    size_t m_position = static_cast<size_t>(-1);
    Set m_current;
};

class DialectTest : public SQLizerTest
{
protected:
    DialectTest()
        : m_logger(Tavro::Support::LOG_TRACE), m_client(&m_logger), m_cache(m_client, m_settings, m_logger, "cur")
    {
        const FerrowTest::MemoryColumnType integer{SQL_INTEGER};
        const FerrowTest::MemoryColumnType text{SQL_VARCHAR, 100};
        const FerrowTest::MemoryColumnType bit{SQL_BIT};
        m_catalog->m_tables.push_back({L"", L"", L"w3", {L"a", L"s", L"f"}, {}, {integer, text, bit}});
        m_catalog->m_tables.push_back({L"", L"", L"dts", {L"d", L"ts"}, {}, {{SQL_TYPE_DATE}, {SQL_TYPE_TIMESTAMP}}});
        m_catalog->m_tables.push_back({L"", L"#temp", L"tmp", {L"a"}, {}, {integer}});
        m_catalog->m_tables.push_back(
            {L"Spark", L"SPARK_SYSTEM", L"Spark_System", {L"key", L"value"}, {}, {text, text}});
        m_catalog->m_tables.push_back({L"", L"", L"q`t", {L"a"}, {}, {integer}});
        m_settings.m_hiveMajorVersion = 2;
        m_settings.m_hiveMinorVersion = 0;
        m_settings.m_hiveVersionClass = 4;
        m_settings.m_sparkMajorVersion = 3;
        m_settings.m_supportsInsertValues = true;
        AllowChanges();
    }

    // A generator over the statement, kept by the fixture; the parse tree
    // is handed over to it.
    DruneSQLizer& Dialect(const std::string& in_sql, bool in_catalogs = false, const std::string& in_prefix = "")
    {
        Names(in_catalogs, true, L".", L"");
        m_settings.m_isServerSupportsCatalogs = in_catalogs;
        auto tree = PSParser::Parse(&m_connection, ParserTesting::Utf8(in_sql), true);
        m_statements.push_back(AEAetBuilder::Build(tree->GetRootNode(), m_engine.get()));
        m_dialects.emplace_back(new DruneSQLizer(nullptr, m_statements.back().Get(), std::move(tree), &m_logger,
                                                 m_cache, m_settings, in_prefix, "cur"));
        return *m_dialects.back();
    }

    // The text generated for the statement, or the error raised.
    std::string Text(const std::string& in_sql, bool in_catalogs = false, const std::string& in_prefix = "")
    {
        std::string text;
        const std::string built = ErrorOf([&] {
            DruneSQLizer& dialect = Dialect(in_sql, in_catalogs, in_prefix);
            text.clear();
            dialect.Generate(text);
        });
        return built.empty() ? text : built;
    }

    // The text generated with the sources in place of the markers.
    std::string Inlined(const std::string& in_sql, std::vector<Tavro::DSI::IParameterSource*> in_sources)
    {
        std::string text;
        const std::string error = ErrorOf([&] {
            DruneSQLizer& dialect = Dialect(in_sql);
            m_sources.push_back(std::move(in_sources));
            dialect.SetParamSources(&m_sources.back());
            dialect.Generate(text);
        });
        return error.empty() ? text : error;
    }

    Tavro::Support::CriticalSection m_fetchLock;
    Tavro::Support::CriticalSection m_emulationLock;
    Tavro::Support::CriticalSection m_cloudFetchLock;
    DruneSettings m_settings{&m_fetchLock, &m_emulationLock, &m_cloudFetchLock};
    FerrowTest::FakeLogger m_logger;
    DriverTest::NoFetchClient m_client;
    DruneMetadataCache m_cache;
    std::list<std::vector<Tavro::DSI::IParameterSource*>> m_sources;
    std::vector<AutoPtr<DruneSQLizer>> m_dialects;
};

} // namespace DialectTesting
