// A message text answered from the message cache: every diagnostic the
// driver reports does one lookup. Target: under 1 us per lookup. The
// references beside it: the copy of the same text alone, the least any
// lookup that hands out a text must cost; and for a text with parameters, a
// std::unordered_map lookup of the key and snprintf filling in the two
// values.
#include "DSI/DSIMessageSource.h"
#include "Support/tavro_wstring.h"

#include <benchmark/benchmark.h>

#include "bench_reference.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include <unistd.h>

using Tavro::DSI::DSIMessageSource;
using Tavro::Support::SharedPtr;
using Tavro::Support::tavro_wstring;

namespace {

// A message file in a temporary directory made the working directory: with
// no driver installed and no message directory configured, files are looked
// for there.
class MessageFixture
{
public:
    MessageFixture()
    {
        char pattern[] = "/tmp/ferrow-bench-XXXXXX";
        m_directory = mkdtemp(pattern);
        std::string xml = "<?xml version=\"1.0\"?>\n<Messages><Package ID=\"100\" DefaultComponent=\"Bench\">\n";
        for (int i = 0; i < 200; ++i)
        {
            xml += "<Error Key=\"Key" + std::to_string(i) + "\" NativeErrorCode=\"" + std::to_string(i) +
                   "\">The value %1% of column %2% is out of range.</Error>\n";
        }
        xml += "</Package></Messages>\n";
        m_path = m_directory + "/BenchMessages_en-US.xml";
        std::ofstream(m_path) << xml;
        m_previousDirectory = getcwd(nullptr, 0);
        if (0 != chdir(m_directory.c_str()))
        {
            std::perror("chdir");
        }
        m_source = new DSIMessageSource(true);
        m_source->RegisterMessages("BenchMessages", 100);
        tavro_wstring text;
        for (int i = 0; i < 200; ++i)
        {
            m_source->LoadMessage("en-US", tavro_wstring("Key" + std::to_string(i)), 100, text);
        }
    }

    ~MessageFixture()
    {
        m_source.Reset();
        std::remove(m_path.c_str());
        if (0 != chdir(m_previousDirectory))
        {
            std::perror("chdir");
        }
        std::free(m_previousDirectory);
        rmdir(m_directory.c_str());
    }

    DSIMessageSource& Source() { return *m_source; }

private:
    std::string m_directory;
    std::string m_path;
    char* m_previousDirectory;
    SharedPtr<DSIMessageSource> m_source;
};

void MessageCacheHit(benchmark::State& state)
{
    MessageFixture fixture;
    const tavro_wstring key(L"Key117");
    tavro_wstring text;
    int32_t code = 0;
    for (auto _ : state)
    {
        fixture.Source().LoadMessage("en-US", key, 100, text, code);
        benchmark::DoNotOptimize(text);
    }
    if (code != 117)
    {
        state.SkipWithError("the message was not found");
    }
}
BENCHMARK(MessageCacheHit);

void MessageCacheHitWithParameters(benchmark::State& state)
{
    MessageFixture fixture;
    const tavro_wstring key(L"Key117");
    const std::vector<tavro_wstring> parameters{L"1e400", L"AMOUNT"};
    tavro_wstring text;
    for (auto _ : state)
    {
        fixture.Source().LoadMessage("en-US", key, 100, parameters, text);
        benchmark::DoNotOptimize(text);
    }
}

// The same text kept in a std::unordered_map under its key, its two values
// put in by snprintf.
void ReferenceMapLookupAndFormat(benchmark::State& state)
{
    std::unordered_map<std::string, std::string> texts;
    for (int i = 0; i < 200; ++i)
    {
        texts["Key" + std::to_string(i)] = "[Tavro][Bench] (" + std::to_string(i) +
                                           ") The value %s of column %s is out of range.";
    }
    const std::string key = "Key117";
    char buffer[256];
    for (auto _ : state)
    {
        const auto found = texts.find(key);
        benchmark::DoNotOptimize(
            std::snprintf(buffer, sizeof(buffer), found->second.c_str(), "1e400", "AMOUNT"));
        benchmark::ClobberMemory();
    }
}

// Reference: copying the stored text alone.
void ReferenceCopyText(benchmark::State& state)
{
    const tavro_wstring stored(L"[Tavro][Bench] (117) The value %1% of column %2% is out of range.");
    tavro_wstring text;
    for (auto _ : state)
    {
        text = stored;
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(ReferenceCopyText)
    ->Name(FerrowBench::ReferenceName("MessageCacheHit", "copying the stored text"));

int RegisterWithReferences()
{
    FerrowBench::RegisterWithReference("MessageCacheHitWithParameters", &MessageCacheHitWithParameters,
                                       "std::unordered_map lookup and snprintf", &ReferenceMapLookupAndFormat);
    return 0;
}

const int registered = RegisterWithReferences();

} // namespace
