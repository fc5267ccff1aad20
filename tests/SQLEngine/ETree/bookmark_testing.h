// The fixtures of the bookmark sources: a comparator of 8-byte integer
// bookmarks (or of a given size) that counts its comparisons, a source that
// plays a list of such bookmarks and counts how it is driven, and an
// executor context over the in-memory engine for the sources that cache.
#pragma once

#include "MemoryDataEngine.h"
#include "engine_testing.h"

#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/ETBookmarkSource.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/IBookmarkComparator.h"
#include "SQLEngine/SESqlEngineException.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace BookmarkTesting {

// Orders bookmarks holding a uint64_t in their first 8 bytes (the low bytes
// of it, when narrower), or as the order it is told to declare says (signed
// integers, bytes).
class CountingComparator : public Tavro::SQLEngine::IBookmarkComparator
{
public:
    explicit CountingComparator(uint16_t in_size = sizeof(uint64_t), BookmarkOrder in_order = BO_CUSTOM)
        : m_size(in_size), m_order(in_order)
    {
    }

    int32_t Compare(const unsigned char* in_left, uint32_t, const unsigned char* in_right, uint32_t) const override
    {
        ++m_comparisons;
        if (BO_BYTES == m_order)
        {
            const int result = std::memcmp(in_left, in_right, m_size);
            return (0 < result) - (result < 0);
        }
        if (BO_SIGNED_INTEGER == m_order)
        {
            return Order<int64_t>(in_left, in_right, m_size);
        }
        return Order<uint64_t>(in_left, in_right, m_size);
    }
    uint16_t GetBookmarkSize() const override { return m_size; }
    BookmarkOrder GetBookmarkOrder() const override { return m_order; }

    mutable uint64_t m_comparisons = 0;

private:
    template <typename T>
    static int32_t Order(const unsigned char* in_left, const unsigned char* in_right, uint16_t in_size)
    {
        // A narrower bookmark holds the value's low bytes.
        const size_t width = in_size < sizeof(T) ? in_size : sizeof(T);
        T left = 0;
        T right = 0;
        std::memcpy(&left, in_left, width);
        std::memcpy(&right, in_right, width);
        return left < right ? -1 : (left > right ? 1 : 0);
    }

    uint16_t m_size;
    BookmarkOrder m_order;
};

// Plays the listed bookmarks in list order, as sorted as it is told. Reset
// answers m_resetAnswer; the list may be replaced between passes.
class ScriptedBookmarkSource : public Tavro::SQLEngine::ETBookmarkSource
{
public:
    ScriptedBookmarkSource(const CountingComparator& in_comparator, std::vector<uint64_t> in_bookmarks,
                           bool in_isSorted)
        : ETBookmarkSource(&in_comparator), m_bookmarks(std::move(in_bookmarks)), m_isSorted(in_isSorted)
    {
    }

    void AcceptVisitor(Tavro::SQLEngine::ETNodeVisitor* in_visitor) override { in_visitor->DefaultVisit(this); }
    Tavro::SQLEngine::ETNodeType GetNodeType() const override { return Tavro::SQLEngine::ET_NT_BMS_INDEX; }
    size_t GetChildCount() const override { return 0; }
    Tavro::SQLEngine::ETNode* GetChild(size_t) override { SETHROW_INVALID_ARG(); }
    Tavro::Support::tavro_wstring GetLogString() const override
    {
        return Tavro::Support::tavro_wstring("ScriptedBookmarkSource");
    }

    void Open() override
    {
        ++m_opens;
        m_next = 0;
    }
    void Close() override { ++m_closes; }
    bool IsSorted() const override { return m_isSorted; }
    bool IsInBookmarkComparatorOrder() const override { return m_isSorted; }
    bool MustRespectOrder() const override { return false; }
    bool Reset() override
    {
        ++m_resets;
        m_next = 0;
        m_bookmark = nullptr;
        return m_resetAnswer;
    }
    bool MoveNext() override
    {
        ++m_moves;
        if (m_next >= m_bookmarks.size())
        {
            m_bookmark = nullptr;
            return false;
        }
        m_bookmark = reinterpret_cast<const unsigned char*>(&m_bookmarks[m_next++]);
        return true;
    }

    std::vector<uint64_t> m_bookmarks;
    bool m_resetAnswer = false;
    size_t m_opens = 0;
    size_t m_closes = 0;
    size_t m_resets = 0;
    size_t m_moves = 0;

private:
    bool m_isSorted;
    size_t m_next = 0;
};

// Every further bookmark of the source, as integers.
inline std::vector<uint64_t> Drain(Tavro::SQLEngine::DSIExtBookmarkSource& io_source)
{
    std::vector<uint64_t> bookmarks;
    while (io_source.MoveNext())
    {
        uint64_t value = 0;
        std::memcpy(&value, io_source.GetBookmark(), sizeof(value));
        bookmarks.push_back(value);
    }
    return bookmarks;
}

// A statement, the in-memory engine and an executor context over it; the
// memory settings are the process's (the swap environment's in the tests).
class ExecutorContextFixture
{
public:
    ExecutorContextFixture() : m_engine(&m_statement, FerrowTest::MemoryCatalog::Sample(), true)
    {
        m_engine.CreateContext();
        // Any non-null executor: the context only hands it on.
        m_context = std::make_unique<Tavro::SQLEngine::DSIExtExecutorContext>(
            m_engine.GetSharedContext(), reinterpret_cast<Tavro::SQLEngine::DSIExtQueryExecutor*>(&m_engine));
    }

    Tavro::SQLEngine::DSIExtExecutorContext& Context() { return *m_context; }

private:
    FerrowTest::CatalogSetup m_setup;
    FerrowTest::ListeningStatement m_statement{m_setup.m_connection};
    FerrowTest::MemoryDataEngine m_engine;
    std::unique_ptr<Tavro::SQLEngine::DSIExtExecutorContext> m_context;
};

} // namespace BookmarkTesting
