// The bookmark sources and the IN generator, each beside its reference in
// the same run:
//
// - the intersection of two sorted sources of 1,000,000 8-byte bookmarks
//   (each pass a Reset and every common bookmark read) beside
//   std::set_intersection over the same arrays: target within 3x;
// - the sorted bookmark source over 1,000,000 unsorted bookmarks (each pass
//   a Reset that reports a change, so the cache is refilled and sorted, and
//   every bookmark read) beside copying and std::sort of the same array:
//   target within 4x in memory; bench_etree_bookmark_sources_spilled sorts
//   under a 1 MiB budget, from swap files, and fails the run when the result
//   is not sorted;
// - an IN generator of 1,000 INTEGER values per seek (each seek with every
//   value refreshed) beside std::sort and std::unique of the same keys:
//   target within 2x; "[spread]" the same with values spread over the whole
//   type instead of 800 of them.
//
// Generating the bookmarks is outside the timing. Swap files go to a
// temporary directory removed at exit.
#include "bench_etree_rows.h"
#include "bench_memory_settings.h"
#include "bench_reference.h"

#include "MemoryDataEngine.h"
#include "catalog_testing.h"
#include "index_testing.h"
#include "typed_data_singletons.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "SQLEngine/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/ETSortedBookmarkSource.h"
#include "SQLEngine/ETree/BookmarkSources/ETBookmarkSourceIntersection.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/Indexes/ETInSCG.h"
#include "SQLEngine/ETree/Value/ETFixedLiteral.h"
#include "SQLEngine/ETree/Value/ETSeekConditionDataSource.h"
#include "SQLEngine/IBookmarkComparator.h"
#include "Support/AttributeData.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <benchmark/benchmark.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#ifndef FERROW_BENCH_SPILLED
#define FERROW_BENCH_SPILLED 0
#endif

namespace {

using namespace Tavro;
using namespace Tavro::SQLEngine;
using Support::AutoPtr;
using Support::SharedPtr;

const uint64_t BOOKMARKS = 1000000;
const size_t IN_VALUES = 1000;

// A statement whose memory context the caches reserve under: no query
// time-out.
class BenchStatement : public FerrowTest::LoggedStatement
{
public:
    using LoggedStatement::LoggedStatement;

    Support::AttributeData* GetProperty(DSI::DSIStmtPropertyKey in_key) override
    {
        return (DSI::DSI_STMT_QUERY_TIMEOUT == in_key) ? m_queryTimeout.Get() : nullptr;
    }

private:
    AutoPtr<Support::AttributeData> m_queryTimeout{Support::AttributeData::MakeNewUIntNativeAttributeData(0)};
};

// The process's driver with its memory settings and swap files in a
// directory of their own, the typed-data factories and converters, and an
// executor context over an in-memory engine's context.
struct Fixture
{
    FerrowBench::SwapDirectory m_swap{"FERROW_BENCH_BOOKMARKS_INI"};

    Fixture()
    {
        FerrowBench::UseSpillingOrDefaultMemorySettings(m_setup.m_driver, 0 != FERROW_BENCH_SPILLED);
        m_typedData.reset(new FerrowTest::TypedDataSingletons());
        Support::SingletonWrapperT<Support::SqlConverterFactory>::SetInstance(new Support::SqlConverterFactory());
        m_engine.reset(new FerrowTest::MemoryDataEngine(&m_statement, FerrowTest::MemoryCatalog::Sample(), true));
        m_engine->CreateContext();
        // Any non-null executor: the context only hands it on.
        m_context.reset(new DSIExtExecutorContext(m_engine->GetSharedContext(),
                                                  reinterpret_cast<DSIExtQueryExecutor*>(m_engine.get())));
        m_provider.InitializeCellComparatorFactory();
    }

    ~Fixture()
    {
        m_context.reset();
        m_engine.reset();
        Support::SingletonWrapperT<Support::SqlConverterFactory>::DeleteInstance();
        m_typedData.reset();
    }

    FerrowTest::CatalogSetup m_setup;
    BenchStatement m_statement{m_setup.m_connection};
    std::unique_ptr<FerrowTest::TypedDataSingletons> m_typedData;
    std::unique_ptr<FerrowTest::MemoryDataEngine> m_engine;
    std::unique_ptr<DSIExtExecutorContext> m_context;
    DSIExtCustomBehaviorProvider m_provider;
};

Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

// Orders bookmarks holding a uint64_t, declaring that order or not: the
// measured runs are of a driver whose bookmarks are row numbers, the
// "[custom order]" runs of one that declares nothing.
class IntegerBookmarks : public IBookmarkComparator
{
public:
    explicit IntegerBookmarks(BookmarkOrder in_order) : m_order(in_order) {}

    int32_t Compare(const unsigned char* in_left, uint32_t, const unsigned char* in_right, uint32_t) const override
    {
        uint64_t left = 0;
        uint64_t right = 0;
        std::memcpy(&left, in_left, sizeof(left));
        std::memcpy(&right, in_right, sizeof(right));
        return left < right ? -1 : (left > right ? 1 : 0);
    }
    uint16_t GetBookmarkSize() const override { return sizeof(uint64_t); }
    BookmarkOrder GetBookmarkOrder() const override { return m_order; }

private:
    const BookmarkOrder m_order;
};

const IntegerBookmarks g_comparator(IBookmarkComparator::BO_UNSIGNED_INTEGER);
const IntegerBookmarks g_customComparator(IBookmarkComparator::BO_CUSTOM);

// Hands out an array's bookmarks in array order; each Reset reports a change
// when told to.
class ArrayBookmarkSource : public ETBookmarkSource
{
public:
    ArrayBookmarkSource(const std::vector<uint64_t>& in_bookmarks, bool in_isSorted, bool in_resetChanges,
                        const IBookmarkComparator* in_comparator)
        : ETBookmarkSource(in_comparator),
          m_bookmarks(in_bookmarks),
          m_isSorted(in_isSorted),
          m_resetChanges(in_resetChanges)
    {
    }

    void AcceptVisitor(ETNodeVisitor* in_visitor) override { in_visitor->DefaultVisit(this); }
    ETNodeType GetNodeType() const override { return ET_NT_BMS_INDEX; }
    size_t GetChildCount() const override { return 0; }
    ETNode* GetChild(size_t) override { return nullptr; }
    Support::tavro_wstring GetLogString() const override { return Support::tavro_wstring("ArrayBookmarkSource"); }
    void Open() override { m_next = 0; }
    void Close() override {}
    bool IsSorted() const override { return m_isSorted; }
    bool IsInBookmarkComparatorOrder() const override { return m_isSorted; }
    bool MustRespectOrder() const override { return false; }
    bool Reset() override
    {
        m_next = 0;
        m_bookmark = nullptr;
        return m_resetChanges;
    }
    bool MoveNext() override
    {
        if (m_next >= m_bookmarks.size())
        {
            m_bookmark = nullptr;
            return false;
        }
        m_bookmark = reinterpret_cast<const unsigned char*>(&m_bookmarks[m_next++]);
        return true;
    }
    // The array's further bookmarks are a run.
    bool HoldsBookmarksInRuns() const override { return true; }
    size_t GetBookmarksAhead(size_t& out_stride) const override
    {
        out_stride = sizeof(uint64_t);
        return (nullptr == m_bookmark) ? 0 : m_bookmarks.size() - m_next;
    }
    void SkipAhead(size_t in_count) override
    {
        m_next += in_count;
        m_bookmark = reinterpret_cast<const unsigned char*>(&m_bookmarks[m_next - 1]);
    }

private:
    const std::vector<uint64_t>& m_bookmarks;
    const bool m_isSorted;
    const bool m_resetChanges;
    size_t m_next = 0;
};

// Multiples of 2 and of 3: a third of each side in common.
const std::vector<uint64_t>& Multiples(uint64_t in_step)
{
    static std::vector<uint64_t> twos;
    static std::vector<uint64_t> threes;
    std::vector<uint64_t>& values = (2 == in_step) ? twos : threes;
    if (values.empty())
    {
        for (uint64_t i = 0; i < BOOKMARKS; ++i)
        {
            values.push_back(i * in_step);
        }
    }
    return values;
}

const std::vector<uint64_t>& Unsorted()
{
    static const std::vector<uint64_t> values = [] {
        std::vector<uint64_t> bookmarks(BOOKMARKS);
        for (uint64_t i = 0; i < BOOKMARKS; ++i)
        {
            bookmarks[i] = i;
        }
        std::mt19937_64 random(147);
        std::shuffle(bookmarks.begin(), bookmarks.end(), random);
        return bookmarks;
    }();
    return values;
}

// The sum of every further bookmark, and their count.
uint64_t DrainSum(DSIExtBookmarkSource& io_source, uint64_t& out_count, bool& out_isSorted)
{
    uint64_t sum = 0;
    uint64_t previous = 0;
    out_count = 0;
    out_isSorted = true;
    while (io_source.MoveNext())
    {
        uint64_t value = 0;
        std::memcpy(&value, io_source.GetBookmark(), sizeof(value));
        out_isSorted = out_isSorted && ((0 == out_count) || (previous <= value));
        previous = value;
        sum += value;
        ++out_count;
    }
    return sum;
}

void BookmarkIntersection(benchmark::State& state, const IBookmarkComparator* in_comparator)
{
    Fixture& fixture = GetFixture();
    ETBookmarkSourceIntersection both(
        AutoPtr<ETBookmarkSource>(new ArrayBookmarkSource(Multiples(2), true, false, in_comparator)),
        AutoPtr<ETBookmarkSource>(new ArrayBookmarkSource(Multiples(3), true, false, in_comparator)),
        *fixture.m_context, false);
    both.Open();
    uint64_t count = 0;
    bool isSorted = true;
    for (auto _ : state)
    {
        both.Reset();
        benchmark::DoNotOptimize(DrainSum(both, count, isSorted));
    }
    both.Close();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 2 * BOOKMARKS));
}

void BM_BookmarkIntersection(benchmark::State& state)
{
    BookmarkIntersection(state, &g_comparator);
}

void BM_BookmarkIntersectionCustomOrder(benchmark::State& state)
{
    BookmarkIntersection(state, &g_customComparator);
}

void BM_StdSetIntersection(benchmark::State& state)
{
    std::vector<uint64_t> common;
    common.reserve(BOOKMARKS);
    for (auto _ : state)
    {
        common.clear();
        std::set_intersection(Multiples(2).begin(), Multiples(2).end(), Multiples(3).begin(), Multiples(3).end(),
                              std::back_inserter(common));
        uint64_t sum = 0;
        for (const uint64_t value : common)
        {
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 2 * BOOKMARKS));
}

void SortedBookmarkSource(benchmark::State& state, const IBookmarkComparator* in_comparator)
{
    Fixture& fixture = GetFixture();
    ETSortedBookmarkSource sorted(
        *fixture.m_context, AutoPtr<ETBookmarkSource>(new ArrayBookmarkSource(Unsorted(), false, true, in_comparator)),
        false);
    sorted.Open();
    uint64_t count = 0;
    bool isSorted = true;
    for (auto _ : state)
    {
        sorted.Reset();
        benchmark::DoNotOptimize(DrainSum(sorted, count, isSorted));
        if (!isSorted || (BOOKMARKS != count))
        {
            state.SkipWithError("the bookmarks did not come out sorted");
            break;
        }
    }
    sorted.Close();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * BOOKMARKS));
}

void BM_SortedBookmarkSource(benchmark::State& state)
{
    SortedBookmarkSource(state, &g_comparator);
}

void BM_SortedBookmarkSourceCustomOrder(benchmark::State& state)
{
    SortedBookmarkSource(state, &g_customComparator);
}

void BM_StdSort(benchmark::State& state)
{
    std::vector<uint64_t> copy;
    for (auto _ : state)
    {
        copy = Unsorted();
        std::sort(copy.begin(), copy.end());
        uint64_t sum = 0;
        for (const uint64_t value : copy)
        {
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * BOOKMARKS));
}

#if !FERROW_BENCH_SPILLED

// 1,000 INTEGER values with repeats, in a fixed order.
const std::vector<int32_t>& InValues()
{
    static const std::vector<int32_t> values = [] {
        std::vector<int32_t> keys;
        std::mt19937 random(147);
        for (size_t i = 0; i < IN_VALUES; ++i)
        {
            keys.push_back(static_cast<int32_t>(random() % 800));
        }
        return keys;
    }();
    return values;
}

// 1,000 INTEGER values spread over the whole type, for the sorts of sparse
// keys.
const std::vector<int32_t>& SpreadInValues()
{
    static const std::vector<int32_t> values = [] {
        std::vector<int32_t> keys;
        std::mt19937 random(147);
        for (size_t i = 0; i < IN_VALUES; ++i)
        {
            keys.push_back(static_cast<int32_t>(random()));
        }
        return keys;
    }();
    return values;
}

std::unique_ptr<DSI::IColumn> IntegerColumn()
{
    AutoPtr<DSI::DSIColumnMetadata> metadata(new DSI::DSIColumnMetadata());
    return std::make_unique<DSI::DSIResultSetColumn>(
        Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
            SQL_INTEGER),
        std::move(metadata));
}

void InGenerator(benchmark::State& state, const std::vector<int32_t>& in_values)
{
    Fixture& fixture = GetFixture();
    const std::unique_ptr<DSI::IColumn> column = IntegerColumn();
    IndexTesting::FakeIndexMetadata index({column.get()}, true, {DSIEXT_COND_IN_SET}, {});
    Support::AutoVector<ETSeekConditionDataSource> equality;
    Support::AutoVector<ETSeekConditionDataSource> in;
    std::vector<ETSeekConditionDataSource*> sources;
    for (const int32_t value : in_values)
    {
        in.TakeOwnership(new ETConversionlessSeekConditionDataSource(
            SharedPtr<ETValueExpr>(new ETFixedLiteral<int32_t>(Support::tavro_wstring(std::to_string(value)))),
            column->GetMetadata(), false));
        sources.push_back(in[in.size() - 1]);
    }
    ETInSCG generator(index, equality, 0, in, &fixture.m_provider);
    for (auto _ : state)
    {
        // A new outer row: every value is read again.
        for (ETSeekConditionDataSource* source : sources)
        {
            source->SetInvalidated(true);
        }
        benchmark::DoNotOptimize(generator.GenerateSeekCondition());
        benchmark::DoNotOptimize(
            generator.GetGeneratedSeekCondition().GetLastColumnCondition().GetAsColumnInSet().GetKeySegments().size());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * IN_VALUES));
}

void StdSortUnique(benchmark::State& state, const std::vector<int32_t>& in_values)
{
    std::vector<int32_t> keys;
    keys.reserve(IN_VALUES);
    for (auto _ : state)
    {
        keys.assign(in_values.begin(), in_values.end());
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        benchmark::DoNotOptimize(keys.size());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * IN_VALUES));
}

#endif

const bool g_registered = [] {
    const std::string sort = FERROW_BENCH_SPILLED ? "BM_SortedBookmarkSource/1000000 [spilled, 1 MiB]"
                                                  : "BM_SortedBookmarkSource/1000000 [in memory]";
    auto sorted = FerrowBench::RegisterWithReference(sort, BM_SortedBookmarkSource, "std::sort", BM_StdSort);
    sorted.first->Unit(benchmark::kMillisecond)->Iterations(5);
    sorted.second->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark((sort + " [custom order]").c_str(), BM_SortedBookmarkSourceCustomOrder)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    auto both = FerrowBench::RegisterWithReference("BM_BookmarkIntersection/1000000", BM_BookmarkIntersection,
                                                   "std::set_intersection", BM_StdSetIntersection);
    both.first->Unit(benchmark::kMillisecond);
    both.second->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_BookmarkIntersection/1000000 [custom order]", BM_BookmarkIntersectionCustomOrder)
        ->Unit(benchmark::kMillisecond);
#if !FERROW_BENCH_SPILLED
    auto in = FerrowBench::RegisterWithReference(
        "BM_InGenerator/1000", [](benchmark::State& state) { InGenerator(state, InValues()); },
        "std::sort and std::unique", [](benchmark::State& state) { StdSortUnique(state, InValues()); });
    in.first->Unit(benchmark::kMicrosecond);
    in.second->Unit(benchmark::kMicrosecond);
    auto spread = FerrowBench::RegisterWithReference(
        "BM_InGenerator/1000 [spread]", [](benchmark::State& state) { InGenerator(state, SpreadInValues()); },
        "std::sort and std::unique", [](benchmark::State& state) { StdSortUnique(state, SpreadInValues()); });
    spread.first->Unit(benchmark::kMicrosecond);
    spread.second->Unit(benchmark::kMicrosecond);
#endif
    return true;
}();

} // namespace
