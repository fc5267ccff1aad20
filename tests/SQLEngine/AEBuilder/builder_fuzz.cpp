// Fuzz entry point of the tree builder: statement text parsed and built
// through the builder's entry against the statement tests' engine (its
// tables, procedures and type names).
//
// Input: one byte choosing the connection (bit 0: catalogs, with the current
// catalog SPARK; bit 1: schemas; bit 2: case-sensitive identifiers, else
// upper case; bit 3: a read-only data source; bit 4: no DDL capability),
// then the statement as UTF-8. Any exception of the engine's own families
// (ErrorException) is an expected end; an abort, a crash, a leak or any
// other exception is a failure.
//
// Built as an ordinary program (the default), it runs the files or
// directories named on its command line, or, without arguments, a built-in
// corpus: the statements of the tree-builder and parser tests and a few of
// garbage, each under a connection chosen in turn, and seeded mutations of
// them. CTest runs it that way, under AddressSanitizer in the sanitizer
// build; "--record DIR" writes the seeds to DIR. With -DFERROW_LIBFUZZER
// (clang and -fsanitize=fuzzer) libFuzzer supplies main instead.
// FERROW_FUZZ_VERBOSE set prints how each input ended.
#include "statement_builder_testing.h"

#include "FuzzCorpus.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

using namespace StatementBuilderTesting;
using Tavro::Support::AttributeData;

namespace {

// A bound on the work of one input, far above the statements of the tests.
constexpr size_t MAX_TEXT_BYTES = 8192;
constexpr int MUTATIONS_PER_SEED = 12;
constexpr uint8_t CONNECTION_KINDS = 32;

// The statement tests' engine, its connection set anew for each input.
class BuilderFuzzEngine : public StatementBuildTest
{
public:
    void TestBody() override {}

    void Configure(uint8_t in_connection)
    {
        Tavro::DSI::IConnection& connection = m_setup.m_connection;
        FerrowTest::MemoryDataEngine::SetNameSupport(connection, 0 != (in_connection & 0x1),
                                                     0 != (in_connection & 0x2), L".", L"SPARK");
        const uint16_t identifierCase = (0 != (in_connection & 0x4)) ? SQL_IC_SENSITIVE : SQL_IC_UPPER;
        for (const auto key : {Tavro::DSI::DSI_CONN_IDENTIFIER_CASE, Tavro::DSI::DSI_CONN_QUOTED_IDENTIFIER_CASE})
        {
            connection.SetProperty(key, AttributeData::MakeNewUInt16AttributeData(identifierCase));
        }
        connection.SetProperty(Tavro::DSI::DSI_CONN_DATA_SOURCE_READ_ONLY,
                               AttributeData::MakeNewWStringAttributeData(
                                   tavro_wstring((0 != (in_connection & 0x8)) ? L"Y" : L"N")));
        const uint32_t capabilities = (0 != (in_connection & 0x10)) ? 0 : 0xFFFFFFFF;
        for (const auto key : {Tavro::DSI::DSI_CONN_CREATE_TABLE, Tavro::DSI::DSI_CONN_DDL_INDEX,
                               Tavro::DSI::DSI_CONN_DROP_TABLE})
        {
            connection.SetProperty(key, AttributeData::MakeNewUInt32AttributeData(capabilities));
        }
        // The engine's records of one input are of no use to the next.
        m_catalog->m_openRequests.clear();
        m_catalog->m_columnFactoryCalls.clear();
        Reengine();
    }

    // The key of the engine error the statement ended in, or "built".
    std::string Build(const std::string& in_sql)
    {
        try
        {
            AutoPtr<PSRootParseNode> tree = PSParser::Parse(&m_connection, ParserTesting::Utf8(in_sql), true);
            AutoPtr<AEStatement> statement = AEAetBuilder::Build(tree->GetRootNode(), m_engine.get());
            return statement.IsNull() ? "null statement" : "built";
        }
        catch (const Tavro::Support::ErrorException& e)
        {
            return e.GetMessageKeyOrText().GetAsUTF8();
        }
    }
};

BuilderFuzzEngine& Engine()
{
    static BuilderFuzzEngine engine;
    return engine;
}

#ifndef FERROW_LIBFUZZER
// The statements of a file: every line but blank ones and "#" comments, or
// with in_marker only the lines it starts, without it.
void AddStatements(const std::string& in_path, const std::string& in_marker, std::vector<std::string>& io_seeds)
{
    std::ifstream file(in_path);
    if (!file)
    {
        std::fprintf(stderr, "cannot read %s\n", in_path.c_str());
        std::exit(2);
    }
    for (std::string line; std::getline(file, line);)
    {
        if (line.empty() || ('#' == line[0]))
        {
            continue;
        }
        if (in_marker.empty() || (0 == line.compare(0, in_marker.size(), in_marker)))
        {
            io_seeds.push_back(line.substr(in_marker.size()));
        }
    }
}

// Each statement under a connection chosen in turn.
std::vector<std::string> Seeds()
{
    std::vector<std::string> statements;
    AddStatements(FERROW_BUILDER_FUZZ_STATEMENTS, "", statements);
    AddStatements(FERROW_PARSER_CORPUS, "> ", statements);
    AddStatements(FERROW_BI_STATEMENTS, "", statements);
    std::vector<std::string> seeds;
    for (size_t index = 0; index < statements.size(); ++index)
    {
        seeds.push_back(std::string(1, static_cast<char>(index % CONNECTION_KINDS)) + statements[index]);
    }
    return seeds;
}
#endif

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if ((0 == size) || (size > MAX_TEXT_BYTES + 1))
    {
        return 0;
    }
    BuilderFuzzEngine& engine = Engine();
    engine.Configure(static_cast<uint8_t>(data[0] % CONNECTION_KINDS));
    const std::string sql(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string outcome;
    try
    {
        outcome = engine.Build(sql);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "foreign exception %s for: %s\n", e.what(), sql.c_str());
        std::abort();
    }
    catch (...)
    {
        std::fprintf(stderr, "foreign exception for: %s\n", sql.c_str());
        std::abort();
    }
    if (nullptr != std::getenv("FERROW_FUZZ_VERBOSE"))
    {
        std::printf("%u %s -> %s\n", static_cast<unsigned>(data[0] % CONNECTION_KINDS), sql.c_str(),
                    outcome.c_str());
    }
    return 0;
}

#ifndef FERROW_LIBFUZZER
int main(int argc, char** argv)
{
    return FerrowFuzz::RunCorpus(argc, argv, Seeds(), MUTATIONS_PER_SEED, 1);
}
#endif
