// The driver-table bases: the result-set defaults, the forward-only simple
// result set with its bookmark-driven moves, the bookmark source, the index
// list, index columns and the open-index base.
#include "table_testing.h"

#include "DSI/DSIException.h"
#include "SQLEngine/DSIExtBookmarkSource.h"
#include "SQLEngine/DSIExtIndex.h"
#include "SQLEngine/DSIExtIndexColumn.h"
#include "SQLEngine/DSIExtSimpleResultSet.h"
#include "SQLEngine/IBookmarkComparator.h"

#include <cstring>
#include <functional>
#include <set>

namespace FerrowTest {
namespace {

using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::tavro_wstring;

// Rows 0 to count - 1; a row may be removed, after which its bookmark leads
// nowhere. Bookmarks are the row numbers, or absent.
class FixtureTable : public DSIExtSimpleResultSet
{
public:
    // in_hasBookmarks only changes what GetBookmarkSize reports: eight bytes, or 0 for a table
    // without bookmarks.
    FixtureTable(uint64_t in_rowCount, bool in_hasBookmarks) : m_rowCount(in_rowCount), m_hasBookmarks(in_hasBookmarks)
    {
    }

    bool RetrieveData(uint16_t, Tavro::Support::SqlData*, int64_t, int64_t) override { return false; }
    bool HasRowCount() override { return false; }
    Tavro::DSI::IColumns* GetSelectColumns() override { return nullptr; }
    void GetCatalogName(tavro_wstring& out_name) override { out_name = tavro_wstring(L"c"); }
    void GetSchemaName(tavro_wstring& out_name) override { out_name = tavro_wstring(L"s"); }
    void GetTableName(tavro_wstring& out_name) override { out_name = tavro_wstring(L"t"); }
    uint32_t GetBookmarkSize() override { return m_hasBookmarks ? sizeof(uint64_t) : 0; }
    // The bytes are copied out because a bookmark pointer carries no promise of alignment.
    // m_position changes even when the row is missing: with 5 rows and row 1 removed, bookmark 4
    // succeeds, while 1 and 9 return false but are still stored.
    bool GotoBookmark(const unsigned char* in_bookmark) override
    {
        std::memcpy(&m_position, in_bookmark, sizeof m_position);
        return (m_position < m_rowCount) && (0 == m_removed.count(m_position));
    }
    // Records the two-argument form. Declaring it here would hide the base's other overloads, so
    // the using-declaration below brings back the form with a column list that DMLBatchForms
    // calls.
    void OnStartDMLBatch(DMLType in_type, uint64_t in_rowCount) override
    {
        m_batches.push_back({in_type, in_rowCount});
    }
    using DSIExtResultSet::OnStartDMLBatch;

    // The base's own row counter, which is separate from m_position: the counter tells how far the
    // moves have gone, m_position which row the fixture stands on.
    int64_t CurrentRow() const { return m_currentRow; }
    void AddNamedIndex(AutoPtr<IIndexMetadata> in_index) { AddIndex(std::move(in_index)); }

    // UINT64_MAX stands for the place before the first row; m_rowCount is the place after the last
    // one.
    uint64_t m_position = UINT64_MAX;
    std::set<uint64_t> m_removed;
    // These two counters show which hook the base went through, closing or rewinding.
    int m_closed = 0;
    int m_rewound = 0;
    std::vector<std::pair<DMLType, uint64_t>> m_batches;

protected:
    void DoCloseCursor() override
    {
        ++m_closed;
        m_position = UINT64_MAX;
    }
    void MoveToBeforeFirstRow() override
    {
        ++m_rewound;
        m_position = UINT64_MAX;
    }
    bool MoveToNextRow() override
    {
        // The first move goes to row 0, and later moves stop at m_rowCount, so repeated calls
        // after the end keep failing. With 2 rows the positions run 0, 1, 2, and the move to 2
        // returns false. With no rows the first move already fails, since 0 is not below 0.
        m_position = (UINT64_MAX == m_position) ? 0 : std::min(m_position + 1, m_rowCount);
        return m_position < m_rowCount;
    }

private:
    const uint64_t m_rowCount;
    const bool m_hasBookmarks;
};

class RowNumberComparator : public IBookmarkComparator
{
public:
    // The two length arguments are ignored, because every bookmark here is a uint64_t, the size
    // GetBookmarkSize reports.
    int32_t Compare(const unsigned char* in_left, uint32_t, const unsigned char* in_right, uint32_t) const override
    {
        return std::memcmp(in_left, in_right, sizeof(uint64_t));
    }
    uint16_t GetBookmarkSize() const override { return sizeof(uint64_t); }
};

// Hands out the listed row numbers as bookmarks.
class ListBookmarkSource : public DSIExtBookmarkSource
{
public:
    // The comparator is passed on as a plain pointer and must outlive the source. The base refuses
    // a null one.
    ListBookmarkSource(const IBookmarkComparator* in_comparator, std::vector<uint64_t> in_rows)
        : DSIExtBookmarkSource(in_comparator), m_rows(std::move(in_rows))
    {
    }

    bool IsInBookmarkComparatorOrder() const override { return true; }
    // Publishes the next entry through m_bookmark as a pointer into m_rows, without a copy. The
    // vector is not changed after construction, so the pointer stays valid as long as the source.
    // At the end the bookmark is cleared, so no stale row can be read.
    bool MoveNext() override
    {
        if (m_next >= m_rows.size())
        {
            m_bookmark = nullptr;
            return false;
        }
        m_bookmark = reinterpret_cast<const unsigned char*>(&m_rows[m_next++]);
        return true;
    }
    bool MustRespectOrder() const override { return false; }
    // Goes back to before the first entry: no bookmark is current until MoveNext is called again,
    // which then hands out the first row number once more.
    bool Reset() override
    {
        ++m_resets;
        m_next = 0;
        m_bookmark = nullptr;
        return false;
    }

    // Lets a test see that resetting the table reached the source.
    int m_resets = 0;

private:
    std::vector<uint64_t> m_rows;
    size_t m_next = 0;
};

TEST(SimpleResultSetTest, MovesForwardOnly)
{
    FixtureTable table(2, false);
    // -1 is the counter's value before the first row.
    EXPECT_EQ(-1, table.CurrentRow());
    try
    {
        table.Move(Tavro::DSI::DSI_DIR_PRIOR, 1);
        ADD_FAILURE() << "moved back";
    }
    catch (const Tavro::DSI::DSIException& e)
    {
        EXPECT_EQ("ResultSetTraverseDirNotSupported", e.GetMessageKeyOrText().GetAsUTF8());
        // The single message parameter is the refused direction's numeric value written as text.
        EXPECT_EQ(std::vector<tavro_wstring>{tavro_wstring(L"3")}, e.GetMessageParams());
        EXPECT_EQ(Tavro::Support::DIAG_GENERAL_ERROR, e.GetStateKey());
    }
    EXPECT_EQ(-1, table.CurrentRow()) << "a refused move changes nothing";

    // Any offset is a plain next-move.
    EXPECT_TRUE(table.Move(Tavro::DSI::DSI_DIR_NEXT, 7));
    // Offsets 7 and 0 each advance by exactly one row, taking the counter from -1 to 0 and then to
    // 1. An offset of 0 does not re-read the current row.
    EXPECT_TRUE(table.Move(Tavro::DSI::DSI_DIR_NEXT, 0));
    EXPECT_EQ(1, table.CurrentRow());
    EXPECT_FALSE(table.Move(Tavro::DSI::DSI_DIR_NEXT, 1));
    EXPECT_EQ(2, table.CurrentRow()) << "a failed move still advances";

    // Both Reset and CloseCursor put the counter back to -1, but through different hooks: Reset
    // rewinds with MoveToBeforeFirstRow, CloseCursor calls DoCloseCursor.
    table.Reset();
    EXPECT_EQ(-1, table.CurrentRow());
    EXPECT_EQ(1, table.m_rewound);
    EXPECT_TRUE(table.Move(Tavro::DSI::DSI_DIR_NEXT, 1));
    table.CloseCursor();
    EXPECT_EQ(-1, table.CurrentRow());
    EXPECT_EQ(1, table.m_closed);
}

TEST(SimpleResultSetTest, CursorTypesAndDataNeeded)
{
    FixtureTable table(0, false);
    table.SetCursorType(Tavro::DSI::DSI_FORWARD_ONLY);
    try
    {
        // The cast passes in a value other than forward-only; the same number comes back as the
        // message parameter.
        table.SetCursorType(static_cast<Tavro::DSI::DSICursorType>(2));
        ADD_FAILURE() << "accepted a scrollable cursor";
    }
    catch (const Tavro::DSI::DSIException& e)
    {
        EXPECT_EQ("CursorTypeNotSupported", e.GetMessageKeyOrText().GetAsUTF8());
        EXPECT_EQ(std::vector<tavro_wstring>{tavro_wstring(L"2")}, e.GetMessageParams());
    }

    EXPECT_FALSE(table.GetDataNeeded(0));
    // Column 5 is marked before any lower one. Columns 0 to 4 must not be marked along with it,
    // and asking for column 6, beyond the highest one set, answers false instead of raising.
    table.SetDataNeeded(5, true);
    for (uint16_t column = 0; column < 5; ++column)
    {
        EXPECT_FALSE(table.GetDataNeeded(column)) << column;
    }
    EXPECT_TRUE(table.GetDataNeeded(5));
    EXPECT_FALSE(table.GetDataNeeded(6));
    table.SetDataNeeded(5, false);
    EXPECT_FALSE(table.GetDataNeeded(5));
}

TEST(SimpleResultSetTest, BookmarkSourcesSkipMissingRows)
{
    RowNumberComparator comparator;
    // Declared before the table, as is the comparator, so both outlive the table that holds a
    // pointer to the source.
    ListBookmarkSource source(&comparator, {4, 1, 9, 3});
    FixtureTable table(5, true);
    table.m_removed = {1};
    table.SetBookmarkSource(&source);

    std::vector<uint64_t> rows;
    // One Move keeps drawing bookmarks until GotoBookmark accepts one. The first call lands on 4,
    // the second passes over 1 and 9 to reach 3, and the third finds the source used up.
    while (table.Move(Tavro::DSI::DSI_DIR_NEXT, 1))
    {
        rows.push_back(table.m_position);
    }
    // Row 1 was removed and row 9 never existed.
    EXPECT_EQ((std::vector<uint64_t>{4, 3}), rows);
    // Skipped bookmarks do not count: the two rows found take the counter to 0 and 1, and the
    // failed move takes it to 2.
    EXPECT_EQ(2, table.CurrentRow());

    // Reset goes through the source, which stays set.
    table.Reset();
    EXPECT_EQ(1, source.m_resets);
    // With a source set, the source decides the order, so the table's own rewind hook is not
    // called.
    EXPECT_EQ(0, table.m_rewound);
    EXPECT_EQ(-1, table.CurrentRow());
    EXPECT_TRUE(table.Move(Tavro::DSI::DSI_DIR_NEXT, 1));
    EXPECT_EQ(4u, table.m_position);

    // Closing forgets the source: the table's own order again.
    table.CloseCursor();
    // DoCloseCursor put m_position before the first row, so a move without the source reaches row
    // 0, where the source would have led to row 4.
    EXPECT_TRUE(table.Move(Tavro::DSI::DSI_DIR_NEXT, 1));
    EXPECT_EQ(0u, table.m_position);
    // Clearing is allowed when no source is set any more.
    table.SetBookmarkSource(nullptr);
}

TEST(SimpleResultSetTest, BookmarkSourcesNeedBookmarks)
{
    RowNumberComparator comparator;
    ListBookmarkSource source(&comparator, {0});
    FixtureTable table(2, false);
    // The table reports a bookmark size of 0, so a source is refused at once and not on the first
    // move.
    EXPECT_EQ(INVALID_OPERATION, RaisedKey([&] { table.SetBookmarkSource(&source); }));
    // Null asks for no bookmarks, so it is accepted even by a table that has none.
    table.SetBookmarkSource(nullptr);
    EXPECT_TRUE(table.Move(Tavro::DSI::DSI_DIR_NEXT, 1));
    EXPECT_EQ(0u, table.m_position) << "no source was set";

    // The source itself: a comparator is required, and a bookmark only exists
    // on a row.
    EXPECT_EQ(INVALID_OPERATION, RaisedKey([] { ListBookmarkSource none(nullptr, {}); }));
    // No entry has been handed out before the first MoveNext, and GetBookmark raises then instead
    // of returning null.
    EXPECT_EQ(INVALID_OPERATION, RaisedKey([&] { source.GetBookmark(); }));
    ASSERT_TRUE(source.MoveNext());
    EXPECT_NE(nullptr, source.GetBookmark());
    EXPECT_EQ(&comparator, source.GetBookmarkComparator());
}

TEST(SimpleResultSetTest, DMLBatchForms)
{
    FixtureTable table(0, false);
    // An empty column list is passed on to the two-argument form, which the fixture records as one
    // insert of 1 row.
    table.OnStartDMLBatch(DSIExtResultSet::DSIEXT_DML_INSERT, 1, std::vector<uint16_t>());
    ASSERT_EQ(1u, table.m_batches.size());
    EXPECT_EQ(DSIExtResultSet::DSIEXT_DML_INSERT, table.m_batches[0].first);
    EXPECT_EQ(1u, table.m_batches[0].second);
    // A list that names columns raises before the two-argument form is reached, so the number of
    // recorded batches stays at 1.
    EXPECT_EQ(INVALID_OPERATION, RaisedKey([&] {
                  table.OnStartDMLBatch(DSIExtResultSet::DSIEXT_DML_UPDATE, 3, {0, 2});
              }));
    EXPECT_EQ(1u, table.m_batches.size());

    // Finishing a batch deletes the result handed in.
    struct CountedResult : public FixtureTable
    {
        // The count lives outside the object, so it can still be read after the deletion.
        explicit CountedResult(int& io_deleted) : FixtureTable(0, false), m_deleted(io_deleted) {}
        ~CountedResult() override { ++m_deleted; }
        int& m_deleted;
    };
    int deleted = 0;
    // Declared after the count it refers to, so whatever it still held at the end of the test
    // would be destroyed first.
    AutoPtr<Tavro::DSI::IResult> result(new CountedResult(deleted));
    table.OnFinishDMLBatch(result);
    // The pointer is passed by reference and comes back null. Both checks run while result is
    // still in scope, so the one deletion is the work of OnFinishDMLBatch and not of the AutoPtr's
    // destructor.
    EXPECT_TRUE(result.IsNull());
    EXPECT_EQ(1, deleted);
}

TEST(SimpleResultSetTest, DefaultsOfTheOptionalCapabilities)
{
    FixtureTable table(0, false);
    EXPECT_EQ(0u, table.GetBookmarkSize());
    EXPECT_FALSE(table.IsOffsetSupported());
    std::set<uint32_t> columns;
    EXPECT_FALSE(table.IsBulkFetchSupported(columns));
    EXPECT_EQ(Tavro::DSI::RESULT_SET, table.GetResultType());
    // These three have no result to check; the test only needs them to return without raising.
    table.SetFetchRowsetSize(10);
    table.OnFinishRowUpdate();
    table.OnStartRowUpdate();

    unsigned char bookmark[8] = {};
    std::vector<DSIExtIndexColumn> indexColumns;
    // Each name doubles as the method name expected in the error, so it must match the method
    // called beside it. The lambdas give calls with different arguments one common shape.
    const std::pair<const char*, std::function<void()>> raising[] = {
        {"BulkFetch", [&] { table.BulkFetch(1, {}); }},
        {"AppendRow", [&] { table.AppendRow(); }},
        {"CreateIndex", [&] { table.CreateIndex(tavro_wstring(L"i"), indexColumns, tavro_wstring(L""), false); }},
        {"DeleteRow", [&] { table.DeleteRow(); }},
        {"DropIndex", [&] { table.DropIndex(nullptr); }},
        {"GetBookmark", [&] { table.GetBookmark(bookmark); }},
        {"ResolveColumn", [&] { table.ResolveColumn(Tavro::Support::SharedPtr<DSIExtResultSet>(), 0); }},
        {"WriteData", [&] { table.WriteData(0, nullptr, 0, false); }},
        {"OpenIndex", [&] { table.OpenIndex(nullptr, false, false); }},
    };
    for (const auto& call : raising)
    {
        SCOPED_TRACE(call.first);
        // Stays without a value unless the call raises, which keeps a call that did not raise
        // apart from an error with no parameters.
        std::optional<std::vector<tavro_wstring>> parameters;
        try
        {
            call.second();
        }
        catch (const Tavro::Support::ErrorException& e)
        {
            EXPECT_EQ(INVALID_OPERATION, e.GetMessageKeyOrText().GetAsUTF8());
            parameters = e.GetMessageParams();
        }
        ASSERT_TRUE(parameters.has_value()) << "did not raise";
        ASSERT_EQ(3u, parameters->size());
        // The parameters are, in order, the method's name, a text that begins with DSIExt and a
        // number above zero. If the third were not a number, stoi would throw and fail the test.
        EXPECT_EQ(call.first, (*parameters)[0].GetAsUTF8());
        EXPECT_EQ(0u, (*parameters)[1].GetAsUTF8().find("DSIExt"));
        EXPECT_LT(0, std::stoi((*parameters)[2].GetAsUTF8()));
    }
}

// An index of which only the name matters: the list tests look entries up by it, and the other
// answers are fixed.
class NamedIndex : public IIndexMetadata
{
public:
    explicit NamedIndex(const wchar_t* in_name) : m_name(in_name) {}

    const IUseableIndexMetadata* GetUseableIndexMetadata() const override { return nullptr; }
    const std::vector<DSIExtIndexColumn*>& GetIndexColumns() const override { return m_columns; }
    const tavro_wstring& GetName() const override { return m_name; }
    int16_t GetType() const override { return 3; }
    bool IsPrimaryKey() const override { return false; }
    bool IsUnique() const override { return false; }

private:
    tavro_wstring m_name;
    std::vector<DSIExtIndexColumn*> m_columns;
};

class FilledIndexList : public DSIExtIndexMetadataList
{
public:
    explicit FilledIndexList(bool in_caseSensitive) : DSIExtIndexMetadataList(in_caseSensitive)
    {
        // Positions follow the order of adding: by_name is 0, BY_NAME 1 and by_id 2. The first two
        // differ only in letter case, and a list that ignores case accepts both.
        for (const wchar_t* name : {L"by_name", L"BY_NAME", L"by_id"})
        {
            AddIndexMetadata(AutoPtr<IIndexMetadata>(new NamedIndex(name)));
        }
    }
};

TEST(IndexListTest, ByPositionAndByName)
{
    FixtureTable table(0, false);
    const IIndexMetadataList& empty = table.GetIndexes();
    EXPECT_EQ(0u, empty.GetIndexCount());
    // The two lookups treat a miss differently: a position out of range raises, while an unknown
    // name gives null.
    EXPECT_EQ(INVALID_ARGUMENT, RaisedKey([&] { empty.GetIndexMetadata(0ul); }));
    EXPECT_EQ(nullptr, empty.GetIndexMetadata(tavro_wstring(L"by_name")));

    // The table's own list ignores letter case.
    table.AddNamedIndex(AutoPtr<IIndexMetadata>(new NamedIndex(L"Primary")));
    EXPECT_EQ(1u, table.GetIndexes().GetIndexCount());
    EXPECT_EQ(table.GetIndexes().GetIndexMetadata(0ul), table.GetIndexes().GetIndexMetadata(tavro_wstring(L"PRIMARY")));

    FilledIndexList folding(false);
    FilledIndexList exact(true);
    EXPECT_EQ(3u, exact.GetIndexCount());
    EXPECT_EQ("by_id", exact.GetIndexMetadata(2ul)->GetName().GetAsUTF8());
    EXPECT_EQ(INVALID_ARGUMENT, RaisedKey([&] { exact.GetIndexMetadata(3ul); }));
    struct Lookup
    {
        const wchar_t* m_name;
        long m_folding;
        long m_exact;
    };
    // Each entry gives the expected position when case is ignored and when it counts, with -1 for
    // no match. Ignoring case, the first match wins: BY_NAME gives 0 although its exact spelling
    // is at 1. By_Name matches no exact spelling, hence 0 and -1.
    const Lookup lookups[] = {
        {L"by_name", 0, 0}, {L"BY_NAME", 0, 1}, {L"By_Name", 0, -1}, {L"by_id", 2, 2}, {L"missing", -1, -1}};
    for (const Lookup& lookup : lookups)
    {
        SCOPED_TRACE(tavro_wstring(lookup.m_name).GetAsUTF8());
        // 99 is not a position in a list of three, so a match that left it unset would be noticed.
        unsigned long position = 99;
        EXPECT_EQ(lookup.m_folding >= 0, folding.FindByName(tavro_wstring(lookup.m_name), position));
        if (lookup.m_folding >= 0)
        {
            EXPECT_EQ(static_cast<unsigned long>(lookup.m_folding), position);
        }
        // The exact list is asked through GetIndexMetadata and the folding one through FindByName,
        // so both ways of looking up a name are covered.
        const IIndexMetadata* found = exact.GetIndexMetadata(tavro_wstring(lookup.m_name));
        EXPECT_EQ(lookup.m_exact < 0 ? nullptr : exact.GetIndexMetadata(static_cast<unsigned long>(lookup.m_exact)),
                  found);
    }
}

TEST(IndexListTest, IndexColumnsAnswerAsTheirTableColumn)
{
    ColumnMaker maker;
    AutoPtr<Tavro::DSI::IColumn> column = maker.Make(SQL_VARCHAR, 12, L"name");
    column->GetColumnMetadata()->m_tableName = tavro_wstring(L"people");
    // Takes a plain pointer, so the AutoPtr above has to keep the column alive while the index
    // columns are in use.
    DSIExtIndexColumn indexColumn(column.Get(), DSIEXT_SORT_DESCENDING);
    const DSIExtIndexColumn copy(indexColumn);
    // The loop variable is a copy too, so sort order and column have to survive repeated copying.
    // The expected values are read from the table column itself.
    for (DSIExtIndexColumn current : {indexColumn, copy})
    {
        EXPECT_EQ(DSIEXT_SORT_DESCENDING, current.GetSortOrder());
        EXPECT_EQ("name", current.GetBaseName().GetAsUTF8());
        EXPECT_EQ("people", current.GetBaseTableName().GetAsUTF8());
        EXPECT_EQ(column->GetMetadata(), current.GetMetadata());
        EXPECT_EQ(column->GetColumnSize(), current.GetColumnSize());
        EXPECT_EQ(column->GetCollation(), current.GetCollation());
    }
}

// The smallest index that can be instantiated. Only MoveToNextRow and ResetSeek do anything: they
// set and clear the base's m_tableBookmark, which GetTableBookmark depends on.
class FixtureIndex : public DSIExtIndex
{
public:
    void Open() override {}
    void Close() override {}
    const Tavro::SQLEngine::IUseableIndexMetadata& GetIndexMetadata() const override { return m_metadata; }
    void DeleteRow() override {}
    bool MoveToNextRow() override
    {
        // Points at the fixture's own array, so the bookmark is valid only while the index exists.
        m_tableBookmark = m_bookmark;
        return true;
    }
    void OnFinishDMLBatch(AutoPtr<Tavro::DSI::IResult>&) override {}
    void OnFinishRowUpdate() override {}
    void OnStartDMLBatch(DSIExtResultSet::DMLType, uint64_t, const std::vector<uint16_t>&) override {}
    void OnStartRowUpdate() override {}
    bool RetrieveData(uint16_t, Tavro::Support::SqlData*, int64_t, int64_t) override { return false; }
    bool WriteData(uint16_t, Tavro::Support::SqlData*, int64_t, bool) override { return false; }
    void ResetSeek() override { m_tableBookmark = nullptr; }
    void Seek(const DSIExtSeekCondition*) override {}

    unsigned char m_bookmark[8] = {1};
    TestUseableIndex m_metadata{{}, false, 0};
};

TEST(IndexListTest, TableBookmarkOnlyOnAnEntry)
{
    FixtureIndex index;
    // No entry has been reached yet, so there is no bookmark to return and the call raises.
    EXPECT_EQ(INVALID_OPERATION, RaisedKey([&] { index.GetTableBookmark(); }));
    index.MoveToNextRow();
    // Compares addresses, not bytes: the base hands back the very pointer that MoveToNextRow
    // stored.
    EXPECT_EQ(index.m_bookmark, index.GetTableBookmark());
}

} // namespace
} // namespace FerrowTest
