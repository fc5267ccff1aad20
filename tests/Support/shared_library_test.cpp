#include "Support/SharedLibrary.h"

#include "Support/Exceptions/SupportException.h"
#include "exceptions_fakes.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

using Tavro::Support::ErrorException;
using Tavro::Support::LOG_ERROR;
using Tavro::Support::LOG_TRACE;
using Tavro::Support::SharedLibrary;
using Tavro::Support::SupportException;
using Tavro::Support::tavro_wstring;
using FerrowTest::FakeLogger;

// Looked up by name in the running program (the test executable exports its
// symbols).
extern "C" __attribute__((visibility("default"))) int ferrow_shared_library_test_probe()
{
    return 4711;
}

namespace {

const std::string V1 = FERROW_TESTLIB_V1;
const std::string V2 = FERROW_TESTLIB_V2;
const std::string MISSING = "/nonexistent/ferrow/libmissing.so";

typedef int (*VersionFn)();

std::string Quoted(const std::string& in_path)
{
    return "\"" + in_path + "\"";
}

// Whether the library is mapped into the process right now.
bool IsLoaded(const std::string& in_path)
{
    void* handle = dlopen(in_path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
    {
        dlclose(handle);
    }
    return nullptr != handle;
}

struct Caught
{
    bool thrown = false;
    bool isSupportException = false;
    std::string key;
    std::vector<std::string> params;
};

Caught Catch(const std::function<void()>& in_action)
{
    Caught caught;
    try
    {
        in_action();
    }
    catch (const ErrorException& e)
    {
        caught.thrown = true;
        caught.isSupportException = nullptr != dynamic_cast<const SupportException*>(&e);
        caught.key = e.GetMessageKeyOrText().GetAsUTF8();
        for (const tavro_wstring& param : e.GetMessageParams())
        {
            caught.params.push_back(param.GetAsUTF8());
        }
    }
    return caught;
}

// Accepts libraries whose version function answers at least the minimum, and
// records every library it was asked about.
class MinimumVersion : public SharedLibrary::Predicate
{
public:
    explicit MinimumVersion(int in_minimum) : m_minimum(in_minimum) {}

    bool IsAcceptable(const SharedLibrary& in_library) const override
    {
        m_seen.push_back(in_library.GetLibraryPath().GetAsUTF8());
        VersionFn version = reinterpret_cast<VersionFn>(in_library.GetSymbol("ferrow_testlib_version", false));
        return version && version() >= m_minimum;
    }

    const std::vector<std::string>& Seen() const { return m_seen; }

private:
    int m_minimum;
    mutable std::vector<std::string> m_seen;
};

class ThrowingPredicate : public SharedLibrary::Predicate
{
public:
    bool IsAcceptable(const SharedLibrary& in_library) const override
    {
        // A real predicate's typical failure: a required function is absent.
        in_library.GetSymbol("ferrow_testlib_no_such_function", true);
        return true;
    }
};

std::vector<tavro_wstring> Paths(const std::vector<std::string>& in_paths)
{
    std::vector<tavro_wstring> paths;
    for (const std::string& path : in_paths)
    {
        paths.push_back(tavro_wstring(path));
    }
    return paths;
}

} // namespace

TEST(SharedLibraryTest, LoadsLibraryAndCallsItsFunctionsAndUnloadsOnDestruction)
{
    ASSERT_FALSE(IsLoaded(V2));
    {
        const SharedLibrary library(tavro_wstring(V2), nullptr);
        EXPECT_EQ(V2, library.GetLibraryPath().GetAsUTF8());
        EXPECT_TRUE(IsLoaded(V2));

        VersionFn version = reinterpret_cast<VersionFn>(library.GetSymbol("ferrow_testlib_version", true));
        ASSERT_NE(nullptr, version);
        EXPECT_EQ(2, version());
        typedef int (*AddFn)(int, int);
        AddFn add = reinterpret_cast<AddFn>(library.GetSymbol("ferrow_testlib_add", false));
        ASSERT_NE(nullptr, add);
        EXPECT_EQ(5, add(2, 3));
    }
    EXPECT_FALSE(IsLoaded(V2));
}

TEST(SharedLibraryTest, MissingFileRaisesLibLoadErrWithEscapedPathAndLoaderText)
{
    const Caught caught = Catch([] { SharedLibrary library(tavro_wstring(MISSING), nullptr); });
    ASSERT_TRUE(caught.thrown);
    EXPECT_TRUE(caught.isSupportException);
    EXPECT_EQ("LibLoadErr", caught.key);
    ASSERT_EQ(2u, caught.params.size());
    EXPECT_EQ(Quoted(MISSING), caught.params[0]);
    EXPECT_NE(std::string::npos, caught.params[1].find("No such file")) << caught.params[1];
}

TEST(SharedLibraryTest, FileThatIsNoLibraryRaisesLibLoadErr)
{
    // A source file opens but is no library.
    const std::string notALibrary = std::string(__FILE__);
    const Caught caught = Catch([&] { SharedLibrary library(tavro_wstring(notALibrary), nullptr); });
    ASSERT_TRUE(caught.thrown);
    EXPECT_EQ("LibLoadErr", caught.key);
    ASSERT_EQ(2u, caught.params.size());
    EXPECT_EQ(Quoted(notALibrary), caught.params[0]);
    EXPECT_FALSE(caught.params[1].empty());
}

TEST(SharedLibraryTest, MissingSymbolGivesNullOrLibFunctLoadErr)
{
    const SharedLibrary library(tavro_wstring(V1), nullptr);
    EXPECT_EQ(nullptr, library.GetSymbol("ferrow_testlib_absent", false));

    const Caught caught = Catch([&] { library.GetSymbol("ferrow_testlib_absent", true); });
    ASSERT_TRUE(caught.thrown);
    EXPECT_TRUE(caught.isSupportException);
    EXPECT_EQ("LibFunctLoadErr", caught.key);
    ASSERT_EQ(3u, caught.params.size());
    EXPECT_EQ(Quoted(V1), caught.params[0]);
    EXPECT_EQ("ferrow_testlib_absent", caught.params[1]);
    EXPECT_NE(std::string::npos, caught.params[2].find("ferrow_testlib_absent")) << caught.params[2];

    // A failed lookup leaves the library usable.
    EXPECT_NE(nullptr, library.GetSymbol("ferrow_testlib_version", true));
}

TEST(SharedLibraryTest, EmptyPathLoadsTheRunningProgram)
{
    const SharedLibrary process(tavro_wstring(), nullptr);
    EXPECT_TRUE(process.GetLibraryPath().IsEmpty());
    EXPECT_EQ(reinterpret_cast<void*>(&ferrow_shared_library_test_probe),
              process.GetSymbol("ferrow_shared_library_test_probe", true));
    // Libraries the program was linked with are part of it.
    EXPECT_EQ(reinterpret_cast<void*>(&::getpid), process.GetSymbol("getpid", true));
}

TEST(SharedLibraryTest, SymbolFromProcess)
{
    typedef int (*ProbeFn)();
    ProbeFn probe = reinterpret_cast<ProbeFn>(
        SharedLibrary::GetSymbolFromProcess("ferrow_shared_library_test_probe", true, nullptr));
    ASSERT_NE(nullptr, probe);
    // Still valid after the temporary handle is gone.
    EXPECT_EQ(4711, probe());

    EXPECT_EQ(nullptr, SharedLibrary::GetSymbolFromProcess("Tavro_NoSuchHook", false, nullptr));

    const Caught caught = Catch([] { SharedLibrary::GetSymbolFromProcess("Tavro_NoSuchHook", true, nullptr); });
    ASSERT_TRUE(caught.thrown);
    EXPECT_TRUE(caught.isSupportException);
    EXPECT_EQ("MainProcFunctLoadErr", caught.key);
    ASSERT_EQ(2u, caught.params.size());
    EXPECT_EQ("Tavro_NoSuchHook", caught.params[0]);
    EXPECT_NE(std::string::npos, caught.params[1].find("Tavro_NoSuchHook")) << caught.params[1];
}

TEST(SharedLibraryTest, EscapePathDoublesQuotesAndEncloses)
{
    struct Case
    {
        const char* path;
        const char* escaped;
    };
    const Case cases[] = {
        {"", "\"\""},
        {"/usr/lib/libx.so", "\"/usr/lib/libx.so\""},
        {"/tmp/a\"b.so", "\"/tmp/a\"\"b.so\""},
        {"\"", "\"\"\"\""},
        {"\"\"x\"", "\"\"\"\"\"x\"\"\""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.escaped, SharedLibrary::EscapePath(tavro_wstring(c.path)).GetAsUTF8()) << c.path;
    }
    EXPECT_EQ("\"\"", SharedLibrary::EscapePath(tavro_wstring()).GetAsUTF8());
}

TEST(SharedLibraryTest, PathWithQuoteLoadsAndIsEscapedInMessages)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("ferrow \"quoted\" " + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path copy = dir / "lib\"v2\".so";
    fs::copy_file(V2, copy, fs::copy_options::overwrite_existing);

    Caught caught;
    {
        const SharedLibrary library(tavro_wstring(copy.string()), nullptr);
        EXPECT_EQ(2, reinterpret_cast<VersionFn>(library.GetSymbol("ferrow_testlib_version", true))());
        caught = Catch([&] { library.GetSymbol("ferrow_testlib_absent", true); });
    }
    fs::remove_all(dir);

    std::string expected = "\"";
    for (char c : copy.string())
    {
        expected += c;
        if ('"' == c)
        {
            expected += c;
        }
    }
    expected += "\"";
    ASSERT_TRUE(caught.thrown);
    ASSERT_EQ(3u, caught.params.size());
    EXPECT_EQ(expected, caught.params[0]);
    EXPECT_EQ(copy.string().size() + 2 + 4, caught.params[0].size());
}

TEST(SharedLibraryTest, CandidatesSkipMissingAndRejectedAndKeepFirstAccepted)
{
    const MinimumVersion predicate(2);
    {
        const SharedLibrary library(Paths({MISSING, V1, V2}), predicate, nullptr);
        EXPECT_EQ(V2, library.GetLibraryPath().GetAsUTF8());
        EXPECT_EQ(2, reinterpret_cast<VersionFn>(library.GetSymbol("ferrow_testlib_version", true))());
        EXPECT_EQ((std::vector<std::string>{V1, V2}), predicate.Seen());
        EXPECT_FALSE(IsLoaded(V1)) << "a rejected candidate stays loaded";
        EXPECT_TRUE(IsLoaded(V2));
    }
    EXPECT_FALSE(IsLoaded(V2));
}

TEST(SharedLibraryTest, AcceptedFirstCandidateStopsTheSearch)
{
    const MinimumVersion predicate(1);
    const SharedLibrary library(Paths({V2, V1, MISSING}), predicate, nullptr);
    EXPECT_EQ(V2, library.GetLibraryPath().GetAsUTF8());
    EXPECT_EQ(std::vector<std::string>{V2}, predicate.Seen());
    EXPECT_FALSE(IsLoaded(V1));
}

TEST(SharedLibraryTest, NoAcceptedCandidateRaisesLibsLoadErrNamingAllInOrder)
{
    const MinimumVersion predicate(3);
    const Caught caught = Catch([&] { SharedLibrary library(Paths({MISSING, V1, V2}), predicate, nullptr); });
    ASSERT_TRUE(caught.thrown);
    EXPECT_TRUE(caught.isSupportException);
    EXPECT_EQ("LibsLoadErr", caught.key);
    ASSERT_EQ(1u, caught.params.size());
    EXPECT_EQ(Quoted(MISSING) + ", " + Quoted(V1) + ", " + Quoted(V2), caught.params[0]);
    EXPECT_FALSE(IsLoaded(V1));
    EXPECT_FALSE(IsLoaded(V2));
}

TEST(SharedLibraryTest, SingleMissingCandidateIsNamedAlone)
{
    const MinimumVersion predicate(1);
    const Caught caught = Catch([&] { SharedLibrary library(Paths({MISSING}), predicate, nullptr); });
    ASSERT_TRUE(caught.thrown);
    EXPECT_EQ("LibsLoadErr", caught.key);
    EXPECT_EQ(std::vector<std::string>{Quoted(MISSING)}, caught.params);
    EXPECT_TRUE(predicate.Seen().empty());
}

TEST(SharedLibraryTest, EmptyCandidateIsTheRunningProgram)
{
    class HasProbe : public SharedLibrary::Predicate
    {
    public:
        bool IsAcceptable(const SharedLibrary& in_library) const override
        {
            return nullptr != in_library.GetSymbol("ferrow_shared_library_test_probe", false);
        }
    };
    const SharedLibrary library(Paths({V1, ""}), HasProbe(), nullptr);
    EXPECT_TRUE(library.GetLibraryPath().IsEmpty());
    EXPECT_FALSE(IsLoaded(V1));
}

TEST(SharedLibraryTest, PredicateErrorPassesThroughAndUnloadsTheCandidate)
{
    const Caught caught = Catch([] { SharedLibrary library(Paths({V1, V2}), ThrowingPredicate(), nullptr); });
    ASSERT_TRUE(caught.thrown);
    EXPECT_EQ("LibFunctLoadErr", caught.key);
    ASSERT_EQ(3u, caught.params.size());
    EXPECT_EQ(Quoted(V1), caught.params[0]);
    EXPECT_FALSE(IsLoaded(V1));
    EXPECT_FALSE(IsLoaded(V2)) << "the next candidate is not tried after a predicate error";
}

TEST(SharedLibraryTest, LogsEachCandidateAtItsLevel)
{
    FakeLogger log(LOG_TRACE);
    const MinimumVersion predicate(2);
    const SharedLibrary library(Paths({MISSING, V1, V2}), predicate, &log);

    const std::vector<FakeLogger::Record>& records = log.Records();
    ASSERT_EQ(3u, records.size());
    for (const FakeLogger::Record& record : records)
    {
        EXPECT_EQ("Tavro::Support|SharedLibrary|SharedLibrary", record.where);
    }
    EXPECT_EQ("LogWarning", records[0].operation);
    EXPECT_EQ(0u, records[0].text.find("Failed to load " + Quoted(MISSING) + ": ")) << records[0].text;
    EXPECT_EQ("LogWarning", records[1].operation);
    EXPECT_EQ(Quoted(V1) + " rejected by passed-in predicate.", records[1].text);
    EXPECT_EQ("LogDebug", records[2].operation);
    EXPECT_EQ(Quoted(V2) + " accepted by passed-in predicate.", records[2].text);
}

TEST(SharedLibraryTest, SinglePathLogsLoadAtDebugLevelOnly)
{
    FakeLogger verbose(LOG_TRACE);
    { const SharedLibrary library(tavro_wstring(V1), &verbose); }
    ASSERT_EQ(1u, verbose.Records().size());
    EXPECT_EQ("LogDebug", verbose.Records()[0].operation);
    EXPECT_EQ(Quoted(V1) + " has been loaded", verbose.Records()[0].text);

    // Warnings need a level above "error"; debug lines a level above "info".
    FakeLogger quiet(LOG_ERROR);
    const MinimumVersion predicate(2);
    { const SharedLibrary library(Paths({MISSING, V1, V2}), predicate, &quiet); }
    { const SharedLibrary library(tavro_wstring(V1), &quiet); }
    EXPECT_TRUE(quiet.Records().empty());
}

TEST(SharedLibraryTest, FailingLoggerDoesNotFailTheLoad)
{
    FakeLogger broken(LOG_TRACE);
    broken.ThrowOnLog(true);
    const MinimumVersion predicate(2);
    const SharedLibrary library(Paths({MISSING, V1, V2}), predicate, &broken);
    EXPECT_EQ(V2, library.GetLibraryPath().GetAsUTF8());
    const SharedLibrary single(tavro_wstring(V1), &broken);
    EXPECT_NE(nullptr, single.GetSymbol("ferrow_testlib_version", true));

    FakeLogger noLevel(LOG_TRACE);
    noLevel.ThrowOnGetLevel(true);
    const SharedLibrary again(tavro_wstring(V1), &noLevel);
    EXPECT_NE(nullptr, again.GetSymbol("ferrow_testlib_version", true));
}

TEST(SharedLibraryDeathTest, EmptyCandidateListStopsTheProcess)
{
    const MinimumVersion predicate(1);
    EXPECT_DEATH(SharedLibrary(std::vector<tavro_wstring>(), predicate, nullptr),
                 "Assertion Failed: !in_sharedLibraryPaths.empty\\(\\)");
}
