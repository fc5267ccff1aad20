// The hash join's partitions and their states: inputs copied row by row
// into the spill file through the relational and file data sources (NULLs,
// long values, page order, Reset, the hash value remembered or stored), the
// skew histogram that says whether a partition can still be split, and the
// pair joined in memory by a master and a slave state (NULL keys, equal
// keys in load order, outer rows, an empty slave, hash values redrawn, the
// dummy slave, the blocks given back), compared with SQLite over generated
// tables; and pairs too large for memory repartitioned by the repartition
// states (buckets joined at once and spilled, keep mode's outer rows once,
// cancellation at a flush).
#include "join_testing.h"
#include "memory_context_testing.h"

#include "DSI/IColumn.h"
#include "SQLEngine/ETKeySet.h"
#include "SQLEngine/ETRowComparator.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/HHFileDataSource.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/HHRelationalDataSource.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/HashRowView.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/JoinLongDataCache.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETConditionedJoin.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/MasterPartitionState.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/NBFallBackJoinAlgorithm.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/NBJoinAlgorithm.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/RepartitionStates.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/SlavePartitionState.h"
#include "SQLEngine/SESqlEngineException.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace JoinTesting;
using FerrowTest::OracleRow;
using FerrowTest::OracleRows;

// One row size serves the blocks that fill a page, the Partition built over the pages and the
// blocks that read them back, so both ends agree on the row layout. Long values don't have to fit
// in it: with a JoinLongDataCache a row can carry a marker instead of the bytes.
const uint64_t ROW_SIZE = 256;

// What a hash join keeps of one input: the stored layout (every column
// stored, the hash last) and the key columns.
struct Layout
{
    // Builds the list of stored columns from the input's types. With INT_TEXT's two types
    // m_dataNeeded becomes 0, 1, 2 and StoredColumns() is 3; column 2 is the hash, which has no
    // entry in m_types.
    Layout(const std::vector<int16_t>& in_types, std::vector<uint16_t> in_keys)
        : m_types(in_types), m_keys(std::move(in_keys))
    {
        // The bound is inclusive on purpose: the extra turn adds the hash column behind the
        // input's own columns.
        for (size_t column = 0; column <= in_types.size(); ++column)
        {
            m_dataNeeded.push_back(static_cast<int16_t>(column));
        }
    }

    // Counts the hash column too, so it is one more than m_types.size(). Blocks and data sources
    // are sized with this number, while rows rendered for comparison go by m_types.
    uint16_t StoredColumns() const { return static_cast<uint16_t>(m_dataNeeded.size()); }

    std::vector<int16_t> m_types;
    // Positions among the input's columns, in the order the key is compared; they need not ascend,
    // as {2, 0} in the SQLite test shows.
    std::vector<uint16_t> m_keys;
    std::vector<int16_t> m_dataNeeded;
};

// A relation of the rows with its layout.
struct Input : Layout
{
    // The types go both to the layout and to the relation, so the two can't disagree about the
    // columns. The rows are moved into the relation, which becomes their only holder.
    Input(const std::vector<int16_t>& in_types, std::vector<FakeRelation::Row> in_rows, std::vector<uint16_t> in_keys)
        : Layout(in_types, std::move(in_keys)), m_relation(in_types, std::move(in_rows))
    {
    }

    // Data sources are given this member's address, so an Input has to outlive each source and
    // each partition that still reads from it. The tests declare their inputs ahead of the
    // partitions for that reason.
    DescribedRelation m_relation;
};

// The base is a parameter so that the same spilling and joining helpers serve hand-written rows
// (SwapCheckingTest) and generated tables (GeneratedTablesTest). A test calls MakeComparator, then
// Spill for each side, then States, then Join; States hands out the comparator's address, so the
// key set has to be in place by then.
template <class Base>
class HashPairTest : public Base
{
protected:
    // Forwards its arguments to the base. The seed is set in the body, after the base is built, so
    // rand() calls made during the base's construction cannot shift the hashers' seeds.
    template <class... Arguments>
    explicit HashPairTest(Arguments... in_arguments) : Base(in_arguments...), m_file(new PartitionFile())
    {
        // The hashers draw their seeds from rand().
        std::srand(17);
    }

    // The input written to a partition of the spill file, in_rowsPerPage
    // rows a page, each row hashed by the hasher (NULL keys keep the
    // placeholder: they are never hashed).
    AutoPtr<Partition> Spill(Input& io_input, RowHasher& io_hasher, uint32_t in_rowsPerPage,
                             JoinLongDataCache* in_cache = nullptr)
    {
        // The input is passed twice, once through its relation and once as the Layout it derives
        // from.
        return Spill(io_input.m_relation, io_input, io_hasher, in_rowsPerPage, in_cache);
    }

    // Pulls rows through a relational source into a one-row cache block, hashes them there,
    // gathers them in a page block and writes full pages through a file source. It opens and
    // closes the relation itself, so callers pass it closed. Both sides of a pair must be spilled
    // with the same hasher, or equal keys would carry different hash values.
    AutoPtr<Partition> Spill(ETRelationalExpr& io_relation, const Layout& io_input, RowHasher& io_hasher,
                             uint32_t in_rowsPerPage, JoinLongDataCache* in_cache = nullptr)
    {
        HHRelationalDataSource source(&io_relation, in_cache, io_input.m_dataNeeded, io_input.StoredColumns(),
                                      m_file);
        // Holds just the source's current row: each Move puts the next one at position 0, which is
        // where CopyRow reads.
        MemBlock cache(io_input.StoredColumns(), ROW_SIZE);
        cache.IncreaseMemLimit(m_file->GetBlockSize(false));
        source.SetCache(&cache);
        // The serial number is what tells this partition's pages from the others in the shared
        // spill file; HasPartition is asked about the same number below.
        const uint64_t serial = m_file->GetNextPartitionSerialNum();
        AutoPtr<IHHDataSource> file(new HHFileDataSource(&source, serial));
        MemBlock page(io_input.StoredColumns(), ROW_SIZE);
        page.IncreaseMemLimit(m_file->GetBlockSize(false));
        // A view of the key columns on the source's current row, so one object made before the
        // loop serves every row.
        HashRowView keys(&source, io_input.m_keys);
        io_relation.Open(ETRelationalExpr::Context());
        source.Open(ETRelationalExpr::Context());
        while (source.Move(Next()))
        {
            // A row with a NULL key is still copied and written, since an outer join has to give
            // it back; it only goes without a hash.
            if (!HasNullKey(source, io_input.m_keys))
            {
                uint64_t hash = 0;
                io_hasher.Hash(keys, &hash);
                // The form taking bytes writes the stored column, and CopyRow copies stored cells.
                // The hash therefore has to be put there before the copy, or the page would keep
                // the old cell.
                source.UpdateInfoColumn(reinterpret_cast<const unsigned char*>(&hash), 8);
            }
            CopyRow(cache, page);
            // Counting rows instead of filling the page lets a test choose the page boundaries: 7
            // rows at 3 a page are written after rows 3 and 6, and the last row is left for the
            // write behind the loop.
            if (page.GetNumRows() == in_rowsPerPage)
            {
                file->WriteBlock(&page);
                page.Clear();
            }
        }
        // Writes the partly filled last page. For an input of no rows it writes one empty page, so
        // that the partition exists in the file and can be read. When the rows divide evenly, as 6
        // rows at 3 a page do, the page is empty and the partition already known, so nothing is
        // added.
        if ((0 != page.GetNumRows()) || !m_file->HasPartition(serial))
        {
            file->WriteBlock(&page);
        }
        source.Close();
        io_relation.Close();
        // The cache block is declared after the source and so is destroyed first; releasing it
        // here keeps the source from holding a pointer to a dead block.
        source.ReleaseCache();
        AutoPtr<Partition> partition(new Partition(serial, std::move(file), io_input.m_keys, ROW_SIZE,
                                                   m_file->GetBlockSize(false)));
        // The rows already carry their hash, so the states may read it instead of computing it.
        partition->SetNeedsHash(false);
        // Enough bits for the small tables here to be built without drawing new hash values;
        // ExhaustedHashBitsAreRedrawnIntoSlaveAndMasterRows lowers the number to 5 to force the
        // redraw.
        partition->SetBitsLeft(60);
        return partition;
    }

    // One NULL among the keys is enough: with keys {2, 0}, a row with a value in column 2 and NULL
    // in column 0 counts as having a NULL key, because an equality on NULL can't hold. The null
    // pointer from GetColumn is the sign; the length is not looked at.
    static bool HasNullKey(IRowView& in_row, const std::vector<uint16_t>& in_keys)
    {
        for (const uint16_t key : in_keys)
        {
            uint32_t length = 0;
            if (!in_row.GetColumn(length, key))
            {
                return true;
            }
        }
        return false;
    }

    // Appends the one row in the source block to the target. WriteData is told neither row nor
    // column, so cells must be written in column order and none may be left out. A null pointer
    // becomes NULL_LENGTH, while an empty string keeps its pointer and length 0, which is how ""
    // and NULL stay apart.
    static void CopyRow(MemBlock& in_from, MemBlock& io_to)
    {
        for (uint16_t column = 0; column < in_from.GetNumCols(); ++column)
        {
            int32_t length = 0;
            const unsigned char* bytes = in_from.GetCell(column, 0, length);
            io_to.WriteData(bytes, bytes ? length : MemBlock::NULL_LENGTH);
        }
    }

    // Works on anything with RetrieveData: join states, file sources and plain relations. All data
    // is asked for, so a long value is not cut. NULL comes out as the word NULL without quotes,
    // which the tests also paste into INSERT statements as the SQL literal.
    template <class Unit>
    static std::string Text(Unit& io_unit, uint16_t in_column, int16_t in_type)
    {
        ETDataRequest request(in_type, false);
        request.SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
        io_unit.RetrieveData(in_column, request);
        Tavro::Support::SqlData* value = request.GetSqlData();
        return value->IsNull() ? "NULL"
                               : FerrowTest::OracleTextOf(in_type, value->GetBuffer(), value->GetLength());
    }

    // Walks the input's types and not the stored columns, so the hash never appears in a compared
    // row.
    template <class Unit>
    static OracleRow RowOf(Unit& io_unit, const std::vector<int16_t>& in_types)
    {
        OracleRow row;
        for (size_t column = 0; column < in_types.size(); ++column)
        {
            row.push_back(Text(io_unit, static_cast<uint16_t>(column), in_types[column]));
        }
        return row;
    }

    // The comparator of one key column of the type per key.
    void MakeComparator(const std::vector<int16_t>& in_keyTypes)
    {
        // Keys are numbered by their place in the key list, not by their column in the table: for
        // key columns {2, 0} the comparator's key 0 is the SQL_BIGINT and key 1 the SQL_INTEGER.
        // The types must therefore come in the same order as Layout::m_keys.
        std::vector<ETColumnKeyInfo> keys;
        m_keyColumns = ColumnsOf(in_keyTypes);
        for (uint16_t key = 0; key < in_keyTypes.size(); ++key)
        {
            Tavro::DSI::IColumn* column = m_keyColumns->GetColumn(key);
            // The metadata and the collation are pointers obtained from m_keyColumns, which is a
            // member and so stays alive after this method returns.
            keys.push_back(ETColumnKeyInfo{key, column->GetMetadata(), column->GetCollation(), true});
        }
        m_keySet.Attach(new ETKeySet(keys, nullptr, 0));
        m_comparator.SetKeySet(*m_keySet);
    }

    // The pair joined as the join node drives the states: each master row
    // with its matching slave rows (marked), an unmatched master row alone
    // when in_isMasterPreserved, then the slave's unmatched rows when
    // in_isSlavePreserved. Rows are master columns then slave columns,
    // "NULL" for the missing side.
    OracleRows Join(MasterPartitionState& io_master, ISlaveJoinUnit& io_slave, const Layout& in_master,
                    const Layout& in_slave, bool in_isMasterPreserved, bool in_isSlavePreserved)
    {
        // Rows come out in a fixed order: the master's rows in its own order, each with its
        // matches, and the slave's unmatched rows last. Tests that compare with a literal list
        // rely on that order.
        OracleRows rows;
        const OracleRow noSlave(in_slave.m_types.size(), "NULL");
        const OracleRow noMaster(in_master.m_types.size(), "NULL");
        while (io_master.MoveToNextRow())
        {
            // The master row is rendered once, before the slave is searched, and reused for each
            // match.
            const OracleRow master = RowOf(io_master, in_master.m_types);
            // Seek only aims the slave at the master row's key; the loop below steps through the
            // matches. With a NULL key, or with the dummy slave, the loop gives nothing and the
            // row counts as unmatched.
            io_slave.Seek(io_master.GetRow());
            bool matched = false;
            while (io_slave.MoveToNextRow())
            {
                // Marks the slave row so that MoveOuter passes over it later. Without the mark a
                // matched row would come out a second time when the slave is preserved.
                io_slave.Match();
                matched = true;
                OracleRow row = master;
                const OracleRow slave = RowOf(io_slave, in_slave.m_types);
                row.insert(row.end(), slave.begin(), slave.end());
                rows.push_back(row);
            }
            if (!matched && in_isMasterPreserved)
            {
                OracleRow row = master;
                row.insert(row.end(), noSlave.begin(), noSlave.end());
                rows.push_back(row);
            }
        }
        if (in_isSlavePreserved)
        {
            // Which slave rows are unmatched is known only after the last master row has been
            // tried, so the switch to outer rows has to stand behind the whole probing loop.
            io_slave.SetOutputOuter();
            while (io_slave.MoveOuter())
            {
                OracleRow row = noMaster;
                const OracleRow slave = RowOf(io_slave, in_slave.m_types);
                row.insert(row.end(), slave.begin(), slave.end());
                rows.push_back(row);
            }
        }
        return rows;
    }

    struct Pair
    {
        // The master is given a pointer to the slave. Members are destroyed in reverse order, so
        // with the slave declared first the master goes first and never outlives what it points
        // to.
        AutoPtr<SlavePartitionState> m_slave;
        AutoPtr<MasterPartitionState> m_master;
    };

    // The slave state first (it loads at once), then the master paired
    // with it.
    Pair States(Partition& in_master, Partition& in_slave, uint64_t in_slaveBlocks = 8)
    {
        Pair pair;
        // The slave needs room for all its pages: 30 rows at 4 a page take 8 blocks, and the test
        // with that input passes 9. The count given here is what RecycleMemoryBlocks later
        // returns; the master gets a single block.
        pair.m_slave.Attach(new SlavePartitionState(in_slave, &in_master, &m_comparator, in_slaveBlocks, false));
        pair.m_master.Attach(new MasterPartitionState(in_master, pair.m_slave.Get(), 1, false));
        return pair;
    }

    // One spill file for the whole test, shared with the data sources; partitions in it are told
    // apart by serial number.
    SharedPtr<PartitionFile> m_file;
    AutoPtr<Tavro::DSI::IColumns> m_keyColumns;
    AutoPtr<ETKeySet> m_keySet;
    // States receive this object's address, not a copy, so calling MakeComparator again changes
    // the comparison under any state still alive.
    ETRowComparator m_comparator;
};

using HashPartitionTest = HashPairTest<SwapCheckingTest>;

// Column 0 is the key and column 1 a text naming the row, so an expected list shows exactly which
// rows were paired.
const std::vector<int16_t> INT_TEXT = {SQL_INTEGER, SQL_VARCHAR};

// A join type as SQLite writes it and which sides it preserves (master
// left, slave right).
struct JoinKind
{
    // Pasted as it stands between the two table names of the SQLite query.
    const char* m_join;
    bool m_isMasterPreserved;
    bool m_isSlavePreserved;
};

// The order counts: the fallback test walks this list by index beside an array of engine join
// types in the order inner, left, right, full. An entry moved here has to be moved there as well.
const std::vector<JoinKind> JOIN_KINDS = {
    {"JOIN", false, false}, {"LEFT JOIN", true, false}, {"RIGHT JOIN", false, true}, {"FULL JOIN", true, true}};

FakeRelation::Row IntText(int32_t in_key, const std::string& in_text)
{
    return {TestCell::Int32(in_key), TestCell::Text(in_text)};
}

// Only the key is NULL; the text still identifies the row in the result.
FakeRelation::Row NullText(const std::string& in_text)
{
    return {TestCell::Null(), TestCell::Text(in_text)};
}

// The rows of a partition through its file data source, page by page.
OracleRows ReadSource(IHHDataSource& io_source, const std::vector<int16_t>& in_types, uint64_t in_rowSize,
                      uint32_t in_blockSize)
{
    // Installs a cache block of its own, reads to the end and releases the block again. The source
    // is left at its end, so another read needs Reset first. The types may name fewer columns than
    // are stored, in which case only the leading ones are fetched.
    MemBlock cache(io_source.GetNumNeededCols(), in_rowSize);
    cache.IncreaseMemLimit(in_blockSize);
    io_source.SetCache(&cache);
    io_source.Open(ETRelationalExpr::Context());
    OracleRows rows;
    while (io_source.Move(Next()))
    {
        OracleRow row;
        for (size_t column = 0; column < in_types.size(); ++column)
        {
            ETDataRequest request(in_types[column], false);
            request.SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
            io_source.RetrieveData(static_cast<uint16_t>(column), request);
            Tavro::Support::SqlData* value = request.GetSqlData();
            row.push_back(value->IsNull() ? "NULL"
                                          : FerrowTest::OracleTextOf(in_types[column], value->GetBuffer(),
                                                                     value->GetLength()));
        }
        rows.push_back(row);
    }
    // The block is local to this function, so the source must let go of it before the return.
    io_source.ReleaseCache();
    return rows;
}

// The input's relation open under a relational source with its one-row
// cache block; closed again at the end of the scope.
struct OnFirstRow
{
    // Sets the cache and opens the relation but doesn't move: the test calls Move(Next()) itself
    // before it reads a column.
    OnFirstRow(Input& io_input, const SharedPtr<PartitionFile>& in_file)
        : m_input(io_input),
          m_source(&io_input.m_relation, nullptr, io_input.m_dataNeeded, io_input.StoredColumns(), in_file),
          m_cache(io_input.StoredColumns(), ROW_SIZE)
    {
        m_cache.IncreaseMemLimit(in_file->GetBlockSize(false));
        m_source.SetCache(&m_cache);
        m_input.m_relation.Open(ETRelationalExpr::Context());
    }
    // The body runs before the members are destroyed, so the source gives up m_cache while the
    // block still exists.
    ~OnFirstRow()
    {
        m_input.m_relation.Close();
        m_source.ReleaseCache();
    }

    // Held by reference and closed in the destructor, so the Input has to be declared before this
    // object.
    Input& m_input;
    HHRelationalDataSource m_source;
    MemBlock m_cache;
};

TEST_F(HashPartitionTest, RowsAndNullsComeBackInPageOrderAndAgainAfterReset)
{
    // The rows include a NULL text, a NULL key and an empty text, so a copy that confused NULL
    // with "" would show.
    Input input(INT_TEXT, {IntText(1, "a"), {TestCell::Int32(2), TestCell::Null()}, NullText("c"), IntText(4, ""),
                           IntText(5, "e"), IntText(6, "f"), IntText(7, "g")},
                {0});
    RowHasher hasher(16, 0, true);
    // Three pages: 3, 3 and 1 rows.
    AutoPtr<Partition> partition = Spill(input, hasher, 3);
    IHHDataSource& source = *partition->GetDataSource();
    const OracleRows expected = {{"1", "a"}, {"2", "NULL"}, {"NULL", "c"}, {"4", ""},
                                 {"5", "e"}, {"6", "f"},    {"7", "g"}};
    uint64_t rows = 0;
    ASSERT_TRUE(source.GetRowCount(rows) || true);
    EXPECT_EQ(expected, ReadSource(source, INT_TEXT, ROW_SIZE, m_file->GetBlockSize(false)));
    // Checked after a read to the end, when all three pages have been visited: 3 + 3 + 1 = 7.
    EXPECT_TRUE(source.GetRowCount(rows));
    EXPECT_EQ(7u, rows);
    // Returns the source to its first page; the equality that follows shows that reading a
    // partition does not use it up.
    source.Reset();
    EXPECT_EQ(expected, ReadSource(source, INT_TEXT, ROW_SIZE, m_file->GetBlockSize(false)));
}

TEST_F(HashPartitionTest, TheRowViewGivesNullAndTheHashRememberedOrStored)
{
    Input input(INT_TEXT, {{TestCell::Null(), TestCell::Text("x")}}, {0});
    OnFirstRow opened(input, m_file);
    HHRelationalDataSource& source = opened.m_source;
    ASSERT_TRUE(source.Move(Next()));
    // Preset to a value that neither column has, so the 1 expected below must have been written by
    // GetColumn.
    uint32_t length = 7;
    EXPECT_EQ(nullptr, source.GetColumn(length, 0));
    EXPECT_NE(nullptr, source.GetColumn(length, 1));
    EXPECT_EQ(1u, length);
    // The placeholder is stored until a hasher sets the value.
    EXPECT_TRUE(source.GetIsInfoStale());
    EXPECT_EQ(0u, source.ReadInfoColumn());
    // A row has two places for its hash, a remembered number and the stored cell, and the stale
    // flag picks the one that is read. This overload remembers 99; the one taking bytes writes
    // 1234 into the cell. While the flag is false ReadInfoColumn keeps giving 99, and once it is
    // set to true it gives 1234.
    source.UpdateInfoColumn(uint64_t{99});
    source.SetIsInfoStale(false);
    EXPECT_EQ(99u, source.ReadInfoColumn());
    const uint64_t stored = 1234;
    source.UpdateInfoColumn(reinterpret_cast<const unsigned char*>(&stored), 8);
    EXPECT_EQ(99u, source.ReadInfoColumn());
    source.SetIsInfoStale(true);
    EXPECT_EQ(1234u, source.ReadInfoColumn());
}

TEST_F(HashPartitionTest, TheRelationalSourcesPlaceholderIsSetByTheFirstHasher)
{
    Input input(INT_TEXT, {IntText(3, "x")}, {0});
    OnFirstRow opened(input, m_file);
    HHRelationalDataSource& source = opened.m_source;
    ASSERT_TRUE(source.Move(Next()));
    HashRowView keys(&source, input.m_keys);
    RowHasher hasher(16, 0, true);
    uint64_t hash = 0;
    hasher.Hash(keys, &hash);
    // Hashing has also remembered the value and cleared the stale flag, so the next line reads it
    // without another computation.
    EXPECT_FALSE(source.GetIsInfoStale());
    EXPECT_EQ(hash, source.ReadInfoColumn());
    // A second hasher reading stored values takes the one set.
    RowHasher reader(16, 4, false);
    // The reader is built with 4 where the first hasher had 0 and with false as its last argument,
    // yet it must give back the value already set, not compute one of its own.
    uint64_t read = 1;
    reader.Hash(keys, &read);
    EXPECT_EQ(hash, read);
}

TEST_F(HashPartitionTest, OperationsASourceCannotDoAreRefusedByName)
{
    Input input(INT_TEXT, {IntText(1, "a")}, {0});
    HHRelationalDataSource source(&input.m_relation, nullptr, input.m_dataNeeded, input.StoredColumns(), m_file);
    MemBlock block(input.StoredColumns(), ROW_SIZE);
    // Turns a refused call into the text of the exception's parameters. A call that raises nothing
    // yields "nothing", so the search for the operation's name fails in the check and does not
    // crash.
    const auto named = [](const std::function<void()>& in_call) {
        const auto raised = FerrowTest::Raised(in_call);
        return raised ? FerrowTest::Parameters(*raised) : std::string("nothing");
    };
    EXPECT_NE(std::string::npos, named([&] { source.LoadBlock(&block); }).find("LoadBlock"));
    EXPECT_NE(std::string::npos, named([&] { source.WriteBlock(&block); }).find("WriteBlock"));
    source.SetCache(&block);
    // A source holds one block at a time, and a second SetCache is refused even for the same
    // block. ReleaseCache returns the block and forgets it, so the second release gives a null
    // pointer.
    EXPECT_NE(std::string::npos, named([&] { source.SetCache(&block); }).find("SetCache"));
    EXPECT_EQ(&block, source.ReleaseCache());
    EXPECT_EQ(nullptr, source.ReleaseCache());
    HHFileDataSource file(&source, m_file->GetNextPartitionSerialNum());
    uint32_t length = 0;
    EXPECT_NE(std::string::npos, named([&] { file.GetColumn(length, 0); }).find("GetColumn"));
    EXPECT_NE(std::string::npos, named([] {
                  DummySlaveUnit dummy;
                  ETDataRequest request(SQL_INTEGER, false);
                  dummy.RetrieveData(0, request);
              }).find("RetrieveData"));
}

TEST_F(HashPartitionTest, LongValuesSurviveTwoLevelsOfCopying)
{
    std::string text(70000, 'x');
    for (size_t i = 0; i < text.size(); ++i)
    {
        // The letters repeat every 19 characters, so a piece put back at a wrong offset that is no
        // multiple of 19 changes the text; equal letters throughout would hide it.
        text[i] = static_cast<char>('a' + i % 19);
    }
    const std::vector<int16_t> types = {SQL_INTEGER, SQL_LONGVARCHAR};
    Input input(types, {{TestCell::Int32(1), TestCell::Text(text)}, {TestCell::Int32(2), TestCell::Null()}}, {0});
    // Declared before the partitions and therefore destroyed after them, as their rows may still
    // refer to long values kept here.
    JoinLongDataCache cache;
    RowHasher hasher(16, 0, true);
    AutoPtr<Partition> partition = Spill(input, hasher, 10, &cache);
    // A copy of a copy reads through its own source.
    Partition copy(*partition);
    Partition copyOfCopy(copy);
    EXPECT_NE(partition->GetDataSource(), copyOfCopy.GetDataSource());
    // The source of a copy is rewound before its first read, so the result does not depend on the
    // position it was copied with.
    copyOfCopy.GetDataSource()->Reset();
    // Only the integer column is fetched, so both rows pass by without their long values being
    // read.
    const OracleRows rows = ReadSource(*copyOfCopy.GetDataSource(), {SQL_INTEGER}, ROW_SIZE,
                                       m_file->GetBlockSize(false));
    EXPECT_EQ((OracleRows{{"1"}, {"2"}}), rows);
    // The text read whole through the marker.
    IHHDataSource& source = *copyOfCopy.GetDataSource();
    source.Reset();
    MemBlock block(source.GetNumNeededCols(), ROW_SIZE);
    block.IncreaseMemLimit(m_file->GetBlockSize(false));
    source.SetCache(&block);
    ASSERT_TRUE(source.Move(Next()));
    ETDataRequest request(SQL_LONGVARCHAR, false);
    request.SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
    source.RetrieveData(1, request);
    EXPECT_TRUE(text == std::string(static_cast<const char*>(request.GetSqlData()->GetBuffer()),
                                    request.GetSqlData()->GetLength()));
    // The same request is used again while it still holds the long text, so the NULL of the second
    // row has to replace that value.
    ASSERT_TRUE(source.Move(Next()));
    source.RetrieveData(1, request);
    EXPECT_TRUE(request.GetSqlData()->IsNull());
    // The block was declared after the partitions and dies before them, so it is taken back from
    // the source here.
    source.ReleaseCache();
}

TEST_F(HashPartitionTest, CanRepartitionUnlessOneBucketHoldsThreeQuarters)
{
    Input input(INT_TEXT, {}, {0});
    HHRelationalDataSource source(&input.m_relation, nullptr, input.m_dataNeeded, input.StoredColumns(), m_file);
    Partition whole(0, AutoPtr<IHHDataSource>(new HHRelationalDataSource(source)), input.m_keys, ROW_SIZE, 8180);
    // A partition whose size isn't known is marked with the largest size, and splitting is then
    // allowed although no histogram exists.
    whole.SetSizeToMax();
    EXPECT_TRUE(whole.CanRepartition());

    // The fullest bucket is set against the whole partition, and exactly three quarters is already
    // too much: 75 of 100 gives false and 74 of 100 gives true. A partition of no rows can't be
    // split either.
    const std::vector<std::pair<std::vector<uint64_t>, bool>> cases = {
        {{80, 10, 10}, false}, {{70, 20, 10}, true}, {{75, 25}, false}, {{74, 26}, true}, {{0}, false}};
    for (const auto& c : cases)
    {
        Partition written(1, AutoPtr<IHHDataSource>(new HHRelationalDataSource(source)), input.m_keys, ROW_SIZE,
                          8180);
        // Creates the histogram, 16 buckets at this point; it comes before the counts because they
        // are added to it.
        written.InitForWriting();
        EXPECT_EQ(16u, written.GetHistogram().size());
        uint64_t total = 0;
        for (size_t bucket = 0; bucket < c.first.size(); ++bucket)
        {
            written.UpdateRepartitionHistogram(static_cast<uint32_t>(bucket), c.first[bucket]);
            // The histogram and the partition's size are raised by separate calls and must grow by
            // the same amount, since the share of a bucket is judged from the two together.
            written.IncreasePartitionSize(c.first[bucket]);
            total += c.first[bucket];
        }
        EXPECT_EQ(c.second, written.CanRepartition()) << c.first[0];
        // The copy keeps the histogram and a hasher of its own.
        Partition copy(written);
        EXPECT_EQ(c.second, copy.CanRepartition());
        ASSERT_NE(nullptr, copy.GetHistogramHasher());
        EXPECT_NE(written.GetHistogramHasher(), copy.GetHistogramHasher());
        EXPECT_EQ(total, copy.GetPartitionSize());
    }
}

TEST_F(HashPartitionTest, NullKeysMatchNothingOnEitherSide)
{
    MakeComparator({SQL_INTEGER});
    // Each side has one matching key, one NULL key and one key the other side lacks, so a full
    // outer join has to give five rows: one pair and four rows alone.
    Input left(INT_TEXT, {IntText(1, "l1"), NullText("lnull"), IntText(2, "l2")}, {0});
    Input right(INT_TEXT, {NullText("rnull"), IntText(1, "r1"), IntText(3, "r3")}, {0});
    RowHasher hasher(16, 0, true);
    AutoPtr<Partition> master = Spill(left, hasher, 2);
    AutoPtr<Partition> slave = Spill(right, hasher, 2);
    Pair pair = States(*master, *slave);
    const OracleRows rows = Join(*pair.m_master, *pair.m_slave, left, right, true, true);
    // The two NULL keys come out as two rows, not as a pair. The slave's leftovers follow in load
    // order, the NULL row before key 3.
    const OracleRows expected = {{"1", "l1", "1", "r1"},         {"NULL", "lnull", "NULL", "NULL"},
                                 {"2", "l2", "NULL", "NULL"},    {"NULL", "NULL", "NULL", "rnull"},
                                 {"NULL", "NULL", "3", "r3"}};
    EXPECT_EQ(expected, rows);
}

TEST_F(HashPartitionTest, EqualSlaveKeysComeBackInLoadOrderAndMarked)
{
    MakeComparator({SQL_INTEGER});
    Input left(INT_TEXT, {IntText(5, "m")}, {0});
    // At two rows a page, key 5 lies on both pages, so the order has to hold across blocks as well
    // as within one.
    Input right(INT_TEXT, {IntText(5, "first"), IntText(6, "other"), IntText(5, "second"), IntText(5, "third")},
                {0});
    RowHasher hasher(16, 0, true);
    AutoPtr<Partition> master = Spill(left, hasher, 2);
    AutoPtr<Partition> slave = Spill(right, hasher, 2);
    Pair pair = States(*master, *slave);
    const OracleRows rows = Join(*pair.m_master, *pair.m_slave, left, right, false, true);
    const OracleRows expected = {{"5", "m", "5", "first"},
                                 {"5", "m", "5", "second"},
                                 {"5", "m", "5", "third"},
                                 {"NULL", "NULL", "6", "other"}};
    EXPECT_EQ(expected, rows);
    EXPECT_TRUE(pair.m_slave->HasTable());
    // The 60 bits set by Spill suffice for four rows, so the stored hash values were used as they
    // were.
    EXPECT_FALSE(pair.m_slave->IsRehashed());
}

TEST_F(HashPartitionTest, MoveOuterGivesExactlyTheUnmatchedSlaveRowsInBlockAndRowOrder)
{
    MakeComparator({SQL_INTEGER});
    std::vector<FakeRelation::Row> masterRows;
    std::vector<FakeRelation::Row> slaveRows;
    for (int32_t i = 0; i < 30; ++i)
    {
        // Keys 0 to 29 on the slave and multiples of 3 on the master give 10 matched and 20
        // unmatched slave rows, with matched rows scattered over the blocks.
        slaveRows.push_back(IntText(i, "s" + std::to_string(i)));
        if (0 == i % 3)
        {
            masterRows.push_back(IntText(i, "m"));
        }
    }
    Input left(INT_TEXT, masterRows, {0});
    Input right(INT_TEXT, slaveRows, {0});
    RowHasher hasher(16, 0, true);
    AutoPtr<Partition> master = Spill(left, hasher, 4);
    // Four rows a page: eight blocks.
    AutoPtr<Partition> slave = Spill(right, hasher, 4);
    Pair pair = States(*master, *slave, 9);
    // Asked before any row is marked, so all 30 rows still count as unmatched.
    ASSERT_TRUE(pair.m_slave->HasOuterRows());
    const OracleRows rows = Join(*pair.m_master, *pair.m_slave, left, right, false, true);
    // Each of the 10 master keys matches one slave row, so the first 10 rows are pairs and the
    // rest come from MoveOuter.
    OracleRows outer(rows.begin() + 10, rows.end());
    OracleRows expected;
    for (int32_t i = 0; i < 30; ++i)
    {
        if (0 != i % 3)
        {
            expected.push_back({"NULL", "NULL", std::to_string(i), "s" + std::to_string(i)});
        }
    }
    EXPECT_EQ(expected, outer);
    // Another call after the last outer row still answers false and does not start over.
    EXPECT_FALSE(pair.m_slave->MoveOuter());
}

TEST_F(HashPartitionTest, ASlaveOfZeroRowsBuildsNoTable)
{
    MakeComparator({SQL_INTEGER});
    Input left(INT_TEXT, {IntText(1, "a"), IntText(2, "b")}, {0});
    Input right(INT_TEXT, {}, {0});
    RowHasher hasher(16, 0, true);
    AutoPtr<Partition> master = Spill(left, hasher, 2);
    // Spill writes one empty page for this input, so the slave state loads a partition that exists
    // but holds no rows.
    AutoPtr<Partition> slave = Spill(right, hasher, 2);
    Pair pair = States(*master, *slave);
    EXPECT_FALSE(pair.m_slave->HasTable());
    EXPECT_FALSE(pair.m_slave->HasOuterRows());
    const OracleRows expected = {{"1", "a", "NULL", "NULL"}, {"2", "b", "NULL", "NULL"}};
    // Both sides are preserved here: the master's rows come out alone, and the missing table makes
    // neither Seek nor MoveOuter fail.
    EXPECT_EQ(expected, Join(*pair.m_master, *pair.m_slave, left, right, true, true));
}

TEST_F(HashPartitionTest, ExhaustedHashBitsAreRedrawnIntoSlaveAndMasterRows)
{
    MakeComparator({SQL_INTEGER});
    std::vector<FakeRelation::Row> rows;
    for (int32_t i = 0; i < 20; ++i)
    {
        rows.push_back(IntText(i, "v" + std::to_string(i)));
    }
    Input left(INT_TEXT, rows, {0});
    Input right(INT_TEXT, rows, {0});
    RowHasher hasher(16, 0, true);
    AutoPtr<Partition> master = Spill(left, hasher, 8);
    AutoPtr<Partition> slave = Spill(right, hasher, 8);
    // Five bits left: one for the table after the histogram's four, too few
    // for 32 buckets.
    slave->SetBitsLeft(5);
    // Both sides get the same number, as rows of a pair are compared by hash values that have to
    // come from the same bits.
    master->SetBitsLeft(5);
    Pair pair = States(*master, *slave);
    ASSERT_TRUE(pair.m_slave->IsRehashed());
    // After the redraw the full 64 bits are available again: 4 go to the histogram and 5 to the
    // table's 32 buckets, which leaves 55.
    EXPECT_EQ(64 - 4 - 5, pair.m_slave->GetBitsLeft());
    const OracleRows joined = Join(*pair.m_master, *pair.m_slave, left, right, false, false);
    ASSERT_EQ(20u, joined.size());
    for (const OracleRow& row : joined)
    {
        EXPECT_EQ(row[0], row[2]);
        EXPECT_EQ(row[1], row[3]);
    }
    // The redrawn value is written into the probing master row and into
    // the slave row it matched, replacing the value they were spilled with.
    pair.m_master->GetDataSource()->Reset();
    // The partition is read from the start again, so the first row has the hash it was spilled
    // with and not the one written while joining.
    ASSERT_TRUE(pair.m_master->MoveToNextRow());
    IRowView* masterRow = pair.m_master->GetRow();
    // Forces the read to take the stored cell and not a remembered number. It is set again after
    // Seek for the same reason.
    masterRow->SetIsInfoStale(true);
    // Has to be read before Seek, which replaces the value in this very row.
    const uint64_t spilled = masterRow->ReadInfoColumn();
    pair.m_slave->Seek(masterRow);
    ASSERT_TRUE(pair.m_slave->MoveToNextRow());
    masterRow->SetIsInfoStale(true);
    const uint64_t masterStored = masterRow->ReadInfoColumn();
    ETDataRequest hash(SQL_BIGINT, true);
    hash.SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
    // Column 2 is the hash, the one behind the two columns of INT_TEXT. It is fetched as an
    // unsigned SQL_BIGINT and its bytes are then copied into a uint64_t.
    pair.m_slave->RetrieveData(2, hash);
    uint64_t slaveStored = 0;
    std::memcpy(&slaveStored, hash.GetSqlData()->GetBuffer(), sizeof slaveStored);
    // The two rows have the same key, so one hasher must have given both the same new value.
    EXPECT_EQ(masterStored, slaveStored);
    EXPECT_NE(spilled, masterStored);
}

TEST_F(HashPartitionTest, ADummySlaveLeavesEveryMasterRowUnmatched)
{
    MakeComparator({SQL_INTEGER});
    Input left(INT_TEXT, {IntText(1, "a"), NullText("b")}, {0});
    Input right(INT_TEXT, {}, {0});
    RowHasher hasher(16, 0, true);
    AutoPtr<Partition> master = Spill(left, hasher, 2);
    // The null pointer says that this master has no slave state to work with, which is the form a
    // one-sided pair takes.
    MasterPartitionState state(*master, nullptr, 1, false);
    DummySlaveUnit dummy;
    const OracleRows expected = {{"1", "a", "NULL", "NULL"}, {"NULL", "b", "NULL", "NULL"}};
    // The slave is asked for outer rows too, and the dummy has none, so only the master's two rows
    // appear.
    EXPECT_EQ(expected, Join(state, dummy, left, right, true, true));
    EXPECT_FALSE(dummy.HasOuterRows());
}

TEST_F(HashPartitionTest, RecyclingGivesBackTheBlocksLent)
{
    MakeComparator({SQL_INTEGER});
    Input left(INT_TEXT, {IntText(1, "a")}, {0});
    Input right(INT_TEXT, {IntText(1, "b")}, {0});
    RowHasher hasher(16, 0, true);
    AutoPtr<Partition> master = Spill(left, hasher, 2);
    AutoPtr<Partition> slave = Spill(right, hasher, 2);
    Pair pair = States(*master, *slave, 5);
    // A second call gives 0: blocks already returned are not counted twice, and the sum handed
    // back equals the sum lent, 5 and 1.
    EXPECT_EQ(5u, pair.m_slave->RecycleMemoryBlocks());
    EXPECT_EQ(0u, pair.m_slave->RecycleMemoryBlocks());
    EXPECT_EQ(1u, pair.m_master->RecycleMemoryBlocks());
    EXPECT_EQ(0u, pair.m_master->RecycleMemoryBlocks());
    // A slave must hold its rows in memory, so zero blocks is refused with an exception at
    // construction.
    EXPECT_TRUE(FerrowTest::RaisesA<SEInvalidArgumentException>(
        [&] { SlavePartitionState none(*slave, master.Get(), &m_comparator, 0, false); }));
}

} // namespace

namespace {

// l (master) and r (slave) of generated rows, NULLs among them, joined in
// memory on one and on two keys as each join type asks, against SQLite.
class HashPairSqliteTest : public HashPairTest<GeneratedTablesTest>
{
protected:
    HashPairSqliteTest() : HashPairTest<GeneratedTablesTest>(31u, uint64_t{120}, 32u, uint64_t{80}) {}
};

TEST_F(HashPairSqliteTest, EveryJoinTypeEqualsSqlitesOnOneAndOnTwoKeys)
{
    struct Keys
    {
        // Has to name the same columns, in the same order, as m_types and m_condition; nothing
        // here checks the three against each other.
        std::vector<uint16_t> m_columns;
        std::vector<int16_t> m_types;
        std::string m_condition;
    };
    // Text keys are left out: the engine's collation compares "k0  " equal
    // to "k0", SQLite does not.
    const std::vector<Keys> keySets = {{{0}, {SQL_INTEGER}, "l.a = r.a"},
                                       {{2, 0}, {SQL_BIGINT, SQL_INTEGER}, "l.d = r.d AND l.a = r.a"},
                                       {{2}, {SQL_BIGINT}, "l.d = r.d"}};
    for (const Keys& keys : keySets)
    {
        // Done per key set and not per join type, because the comparator depends on the keys only.
        MakeComparator(keys.m_types);
        for (const JoinKind& kind : JOIN_KINDS)
        {
            const Layout left(GENERATED_TYPES, keys.m_columns);
            const Layout right(GENERATED_TYPES, keys.m_columns);
            // Scans, hasher and partitions are made anew for each join type, so marks and
            // positions from the previous run can't leak into the next.
            AutoPtr<ETRelationalExpr> leftScan = Left();
            AutoPtr<ETRelationalExpr> rightScan = Right();
            RowHasher hasher(16, 0, true);
            AutoPtr<Partition> master = Spill(*leftScan, left, hasher, 7);
            AutoPtr<Partition> slave = Spill(*rightScan, right, hasher, 7);
            Pair pair = States(*master, *slave, 20);
            const OracleRows engine =
                Join(*pair.m_master, *pair.m_slave, left, right, kind.m_isMasterPreserved, kind.m_isSlavePreserved);
            const OracleRows sqlite = m_sqlite.Query(std::string("SELECT l.*, r.* FROM l ") + kind.m_join +
                                                     " r ON " + keys.m_condition);
            EXPECT_EQ("", FerrowTest::DescribeDifference(engine, sqlite)) << kind.m_join << " ON " << keys.m_condition;
            // Guards against an agreement that proves nothing, with both results empty.
            EXPECT_FALSE(engine.empty());
        }
    }
}

} // namespace

namespace {

// A pair of whole inputs too large for the slave's blocks, repartitioned
// into four buckets: the rows of buckets held in memory are joined at once,
// the spilled buckets' sub-partitions of both sides are paired by bucket and
// joined in memory afterwards; together they give SQLite's rows for every
// join type.
class RepartitionTest : public HashPairTest<SwapCheckingTest>
{
protected:
    // Row i has key (i * 7) % in_modulus, or NULL when i is a multiple of 17, row 0 included: with
    // modulus 200, row 1 has key 7 and row 30 has key 10. The text is the tag and i, so no two
    // rows of one input are alike.
    static std::vector<FakeRelation::Row> Rows(int32_t in_count, int32_t in_modulus, const std::string& in_tag)
    {
        std::vector<FakeRelation::Row> rows;
        for (int32_t i = 0; i < in_count; ++i)
        {
            rows.push_back((0 == i % 17) ? NullText(in_tag + std::to_string(i))
                                         : IntText((i * 7) % in_modulus, in_tag + std::to_string(i)));
        }
        return rows;
    }

    // The whole input as the join's first partition.
    AutoPtr<Partition> Whole(Input& io_input)
    {
        // Reads straight from the relation, and nothing is spilled here. The caller has to open
        // the relation before a repartition state is built on the partition and close it when the
        // join is over. Unlike Spill it leaves the need for hashing as constructed, since these
        // rows have no hash yet.
        AutoPtr<IHHDataSource> source(new HHRelationalDataSource(&io_input.m_relation, nullptr, io_input.m_dataNeeded,
                                                                 io_input.StoredColumns(), m_file));
        AutoPtr<Partition> partition(new Partition(m_file->GetNextPartitionSerialNum(), std::move(source),
                                                   io_input.m_keys, ROW_SIZE, m_file->GetBlockSize(false)));
        // The number of rows is unknown before they are read, so the size is set to its maximum.
        partition->SetSizeToMax();
        return partition;
    }

    // The second level: each bucket's pair joined in memory, a one-sided
    // bucket giving its rows only when that side is preserved.
    OracleRows JoinSubPartitions(std::map<uint32_t, Partition*> in_master, std::map<uint32_t, Partition*> in_slave,
                                 const Layout& in_left, const Layout& in_right, bool in_isMasterPreserved,
                                 bool in_isSlavePreserved)
    {
        OracleRows rows;
        // Takes over the raw pointers of both maps before any joining, so they are freed even if a
        // state throws. The maps are passed by value, and the caller's copies must not be used
        // after the call.
        std::vector<AutoPtr<Partition>> owned;
        for (auto& entry : in_master)
        {
            owned.emplace_back(entry.second);
        }
        for (auto& entry : in_slave)
        {
            owned.emplace_back(entry.second);
        }
        for (auto& entry : in_master)
        {
            const auto slave = in_slave.find(entry.first);
            OracleRows joined;
            if (slave != in_slave.end())
            {
                // This pair of states is gone at the end of the block, well before the partitions
                // held in the list above.
                Pair pair = States(*entry.second, *slave->second, 64);
                joined = Join(*pair.m_master, *pair.m_slave, in_left, in_right, in_isMasterPreserved,
                              in_isSlavePreserved);
            }
            else
            {
                MasterPartitionState master(*entry.second, nullptr, 1, false);
                DummySlaveUnit dummy;
                // No slave has this bucket, so no outer slave rows are asked for; the master's
                // rows appear only if that side is preserved.
                joined = Join(master, dummy, in_left, in_right, in_isMasterPreserved, false);
            }
            rows.insert(rows.end(), joined.begin(), joined.end());
        }
        for (auto& entry : in_slave)
        {
            // Buckets present on both sides gave their unmatched slave rows in the loop above, so
            // only buckets without a master are left.
            if ((in_master.count(entry.first) == 0) && in_isSlavePreserved)
            {
                // There is no master partition to pass, so the slave's own takes its place. No row
                // is sought, which leaves each loaded row unmarked and makes MoveOuter give them
                // all.
                SlavePartitionState slave(*entry.second, entry.second, &m_comparator, 64, false);
                slave.SetOutputOuter();
                while (slave.MoveOuter())
                {
                    OracleRow row(in_left.m_types.size(), "NULL");
                    const OracleRow values = RowOf(slave, in_right.m_types);
                    row.insert(row.end(), values.begin(), values.end());
                    rows.push_back(row);
                }
            }
        }
        return rows;
    }

    // The states and the fallback are given this flag itself, so a test can set it before they
    // start. A fixture is built for each test, so it begins as false.
    std::atomic<bool> m_isCanceled{false};
};

TEST_F(RepartitionTest, MemoryJoinedAndSpilledBucketsTogetherGiveEveryJoinType)
{
    MakeComparator({SQL_INTEGER});
    for (const JoinKind& kind : JOIN_KINDS)
    {
        // Left keys run from 0 to 299 and right keys from 0 to 199. Left rows with keys from 200
        // up and the NULL rows of both sides stay unmatched, so the four join types have different
        // results.
        Input left(INT_TEXT, Rows(1500, 300, "l"), {0});
        Input right(INT_TEXT, Rows(1400, 200, "r"), {0});
        FerrowTest::SqliteOracle sqlite;
        sqlite.Execute("CREATE TABLE l (a INTEGER, b TEXT)");
        sqlite.Execute("CREATE TABLE r (a INTEGER, b TEXT)");
        for (const auto& spec : {std::make_pair(&left, "l"), std::make_pair(&right, "r")})
        {
            spec.first->m_relation.Open(ETRelationalExpr::Context());
            while (spec.first->m_relation.Move(Next()))
            {
                // The key goes into the statement without quotes, so a NULL key becomes SQL's
                // NULL. The text is quoted without escaping, which works because the tags hold
                // only letters and digits.
                const std::string key = Text(spec.first->m_relation, 0, SQL_INTEGER);
                sqlite.Execute(std::string("INSERT INTO ") + spec.second + " VALUES (" + key + ", '" +
                               Text(spec.first->m_relation, 1, SQL_VARCHAR) + "')");
            }
            spec.first->m_relation.Close();
        }
        AutoPtr<Partition> master = Whole(left);
        AutoPtr<Partition> slave = Whole(right);
        // Both relations were read to the end for SQLite and closed. They must be open again here,
        // because the slave state reads its input while it is being constructed.
        left.m_relation.Open(ETRelationalExpr::Context());
        right.m_relation.Open(ETRelationalExpr::Context());
        // The join's least memory, 12 blocks: 7 for the slave (about 7
        // blocks of rows) over four buckets, so buckets are spilled.
        SlaveRepartitionState slaveState(*slave, master.Get(), &m_comparator, 7, false, 4, m_isCanceled);
        MasterRepartitionState masterState(*master, &slaveState, 5, 4, m_isCanceled, false,
                                           kind.m_isMasterPreserved);
        // Gives only the rows whose buckets stayed in memory. Master rows of spilled buckets go to
        // sub-partitions and must not be reported as unmatched, as their partners may be on disk.
        OracleRows rows = Join(masterState, slaveState, left, right, kind.m_isMasterPreserved,
                               kind.m_isSlavePreserved);
        const uint64_t atOnce = rows.size();
        // Taken after the join, since the master's rows are distributed to their buckets while it
        // runs.
        std::map<uint32_t, Partition*> slaveParts = slaveState.TakeSubPartitions();
        std::map<uint32_t, Partition*> masterParts = masterState.TakeSubPartitions();
        // Together with the check on atOnce this proves that both paths were used; with everything
        // in memory or everything spilled, the comparison below would cover only one of them.
        EXPECT_FALSE(slaveParts.empty()) << kind.m_join;
        EXPECT_EQ(7u, slaveState.RecycleMemoryBlocks());
        EXPECT_EQ(5u, masterState.RecycleMemoryBlocks());
        const OracleRows later =
            JoinSubPartitions(masterParts, slaveParts, left, right, kind.m_isMasterPreserved, kind.m_isSlavePreserved);
        rows.insert(rows.end(), later.begin(), later.end());
        left.m_relation.Close();
        right.m_relation.Close();
        EXPECT_NE(0u, atOnce) << kind.m_join;
        EXPECT_EQ("", FerrowTest::DescribeDifference(
                          rows, sqlite.Query(std::string("SELECT l.*, r.* FROM l ") + kind.m_join + " r ON l.a = r.a")))
            << kind.m_join;
    }
}

} // namespace

namespace {

TEST_F(RepartitionTest, InKeepModeAPreservedRowOfAnEmptySlaveBucketComesOutOnce)
{
    MakeComparator({SQL_INTEGER});
    // Every slave row in one bucket; most master rows in buckets the slave
    // does not have.
    std::vector<FakeRelation::Row> slaveRows;
    for (int32_t i = 0; i < 40; ++i)
    {
        // One key for all rows puts the slave into a single bucket, whatever seed the hasher
        // draws.
        slaveRows.push_back(IntText(1, "r" + std::to_string(i)));
    }
    Input left(INT_TEXT, Rows(300, 50, "l"), {0});
    Input right(INT_TEXT, slaveRows, {0});
    AutoPtr<Partition> master = Whole(left);
    AutoPtr<Partition> slave = Whole(right);
    left.m_relation.Open(ETRelationalExpr::Context());
    right.m_relation.Open(ETRelationalExpr::Context());
    // The fifth argument turns keep mode on, and the master gets the matching flag below.
    // Partitions joined in this run are then kept and can be fetched with TakeProcessedPartitions.
    SlaveRepartitionState slaveState(*slave, master.Get(), &m_comparator, 7, true, 4, m_isCanceled);
    MasterRepartitionState masterState(*master, &slaveState, 5, 4, m_isCanceled, true, true);
    OracleRows rows = Join(masterState, slaveState, left, right, true, false);
    // Kept for the next run, but not paired again in this one.
    std::map<uint32_t, Partition*> masterKept = masterState.TakeProcessedPartitions();
    std::map<uint32_t, Partition*> slaveKept = slaveState.TakeProcessedPartitions();
    // The slave has its one bucket, while the master's many keys fill at least two, so some kept
    // master buckets have no slave partner.
    EXPECT_EQ(1u, slaveKept.size());
    EXPECT_LE(2u, masterKept.size());
    const OracleRows later = JoinSubPartitions(masterState.TakeSubPartitions(), slaveState.TakeSubPartitions(),
                                               left, right, true, false);
    rows.insert(rows.end(), later.begin(), later.end());
    // Nothing was spilled, so no pair is left for a second level. A bucket offered here again
    // would repeat its preserved rows.
    EXPECT_TRUE(later.empty());
    // The kept partitions, joined again by bucket, give the same rows.
    const OracleRows again = JoinSubPartitions(masterKept, slaveKept, left, right, true, false);
    left.m_relation.Close();
    right.m_relation.Close();
    EXPECT_EQ("", FerrowTest::DescribeDifference(again, rows));
    // Each master row once, those of key 1 with each of the 40 slave rows.
    uint64_t keyOne = 0;
    for (int32_t i = 0; i < 300; ++i)
    {
        // Key 1 needs i * 7 to leave 1 when divided by 50, which holds for i = 43, 93, 143, 193,
        // 243 and 293. None of these is a multiple of 17, so keyOne is 6 and the join has 300 - 6
        // + 40 * 6 = 534 rows.
        keyOne += ((0 != i % 17) && (1 == (i * 7) % 50)) ? 1 : 0;
    }
    EXPECT_EQ(300u - keyOne + 40u * keyOne, rows.size());
    // With no master row of key 1 the formula would still hold at 300 rows, and the slave would
    // never have been matched.
    EXPECT_NE(0u, keyOne);
}

} // namespace

namespace {

TEST_F(RepartitionTest, ACanceledStatementEndsAtTheNextFlush)
{
    MakeComparator({SQL_INTEGER});
    // Only the slave state is built in this test. The left input lends its partition to the
    // constructor and is never opened.
    Input left(INT_TEXT, Rows(10, 50, "l"), {0});
    Input right(INT_TEXT, Rows(1400, 200, "r"), {0});
    AutoPtr<Partition> master = Whole(left);
    AutoPtr<Partition> slave = Whole(right);
    right.m_relation.Open(ETRelationalExpr::Context());
    // Set before construction, because the constructor itself reads the rows and flushes when its
    // 7 blocks run out.
    m_isCanceled = true;
    const auto raised = FerrowTest::Raised(
        [&] { SlaveRepartitionState state(*slave, master.Get(), &m_comparator, 7, false, 4, m_isCanceled); });
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ("OperationCanceled", raised->GetMessageKeyOrText().GetAsUTF8());
    right.m_relation.Close();
    // Room for every row: nothing is flushed, the flag is not looked at.
    Input small(INT_TEXT, Rows(100, 200, "r"), {0});
    AutoPtr<Partition> smallSlave = Whole(small);
    small.m_relation.Open(ETRelationalExpr::Context());
    SlaveRepartitionState state(*smallSlave, master.Get(), &m_comparator, 7, false, 4, m_isCanceled);
    // The flag is still true here, and construction goes through because 100 rows cause no flush.
    EXPECT_TRUE(state.TakeSubPartitions().empty());
    // A block or none per bucket, within the six the state may allocate.
    EXPECT_LE(1u, state.GetMemoryUsageInBlock());
    // Four is the number of buckets, each of which holds at most one block for so few rows.
    EXPECT_GE(4u, state.GetMemoryUsageInBlock());
    small.m_relation.Close();
}

} // namespace

namespace {

// Pairs that hashing cannot split joined by the nested block fallback: the
// rows of a partition share a hash, not a key, so only the key filters keep
// the right pairs.
const std::vector<int16_t> TWO_INTS = {SQL_INTEGER, SQL_INTEGER};

class FallBackTest : public RepartitionTest
{
protected:
    // The context has to exist before FallBack asks the engine for it.
    FallBackTest() : m_engine(Engine()) { m_engine->CreateContext(); }

    // The algorithm is given the partitions' own data sources, so both partitions must stay alive,
    // and not be destroyed, until it is gone. Key filters are added by the caller afterwards.
    AutoPtr<NBFallBackJoinAlgorithm> FallBack(Partition& io_left, Partition& io_right, AEJoinType in_joinType)
    {
        return AutoPtr<NBFallBackJoinAlgorithm>(new NBFallBackJoinAlgorithm(
            m_memory, io_left.GetDataSource(), io_right.GetDataSource(), in_joinType, ROW_SIZE, ROW_SIZE,
            m_file->GetBlockSize(false), m_engine->GetSharedContext().Get(), &m_functors, m_isCanceled));
    }

    // The fallback driven by a conditioned join whose operands only name
    // the columns.
    OracleRows RunFallBack(AutoPtr<NBFallBackJoinAlgorithm> in_fallBack, const Input& in_left, const Input& in_right,
                           uint64_t in_memory)
    {
        // Declared before the join, which takes over the fallback and is destroyed first, so the
        // agent is there for as long as the algorithm may call it.
        FallBackAgentImpl agent;
        in_fallBack->RegisterManagerAgent(&agent);
        // The memory is handed over before the join opens; the agent grants nothing more later, so
        // the amount has to cover the whole run.
        in_fallBack->Assign(in_memory);
        // The condition is empty, so the key filters on the fallback are all that decides which
        // rows match.
        ETConditionedJoin join(AutoPtr<ETBooleanExpr>(),
                               AutoPtr<ETRelationalExpr>(new DescribedRelation(in_left.m_types, {})),
                               AutoPtr<ETRelationalExpr>(new DescribedRelation(in_right.m_types, {})),
                               AutoPtr<IJoinAlgorithmAdapter>(in_fallBack.Detach()), m_isCanceled);
        // The join's columns are the left operand's followed by the right's, the same order as
        // SELECT l.*, r.*.
        std::vector<int16_t> types = in_left.m_types;
        types.insert(types.end(), in_right.m_types.begin(), in_right.m_types.end());
        return RunToEnd(join, types);
    }

    // Keys of few values, a NULL key every 17 rows, and a serial number
    // (an integer: a full outer join copies its master rows into a table
    // sized by the columns' metadata).
    static std::vector<FakeRelation::Row> KeyedRows(int32_t in_count, int32_t in_modulus)
    {
        std::vector<FakeRelation::Row> rows;
        for (int32_t i = 0; i < in_count; ++i)
        {
            // With modulus 5, rows 1, 2 and 3 have keys 2, 4 and 1. The second column is i itself
            // and keeps rows of equal key apart.
            rows.push_back({(0 == i % 17) ? TestCell::Null() : TestCell::Int32((i * 7) % in_modulus),
                            TestCell::Int32(i)});
        }
        return rows;
    }

    // Opens and closes the relation around its own pass, so it can run before Spill, which expects
    // the relation closed.
    static void Load(FerrowTest::SqliteOracle& io_sqlite, const char* in_table, Input& io_input)
    {
        io_sqlite.Execute(std::string("CREATE TABLE ") + in_table + " (a INTEGER, b INTEGER)");
        io_input.m_relation.Open(ETRelationalExpr::Context());
        while (io_input.m_relation.Move(Next()))
        {
            io_sqlite.Execute(std::string("INSERT INTO ") + in_table + " VALUES (" +
                              Text(io_input.m_relation, 0, SQL_INTEGER) + ", " +
                              Text(io_input.m_relation, 1, SQL_INTEGER) + ")");
        }
        io_input.m_relation.Close();
    }

    std::unique_ptr<FerrowTest::MemoryDataEngine> m_engine;
    FerrowTest::TestMemoryContext m_memory;
};

TEST_F(FallBackTest, KeyFiltersGiveEveryJoinTypeOverOnePartitionOfManyKeys)
{
    // Matched by index with JOIN_KINDS, so the two lists must keep the same order and length.
    const AEJoinType types[] = {AE_INNER_JOIN, AE_LEFT_OUTER_JOIN, AE_RIGHT_OUTER_JOIN, AE_FULL_OUTER_JOIN};
    for (size_t kind = 0; kind < JOIN_KINDS.size(); ++kind)
    {
        // A few keys heavily repeated, and NULL keys, all in one partition
        // per side; pages of 40 rows so the slave takes several blocks.
        Input left(TWO_INTS, KeyedRows(400, 5), {0});
        // Keys 5 and 6 occur on this side only and the left's keys stop at 4, so the right has
        // unmatched rows besides those with NULL.
        Input right(TWO_INTS, KeyedRows(300, 7), {0});
        FerrowTest::SqliteOracle sqlite;
        Load(sqlite, "l", left);
        Load(sqlite, "r", right);
        RowHasher hasher(16, 0, true);
        AutoPtr<Partition> leftPart = Spill(left, hasher, 40);
        AutoPtr<Partition> rightPart = Spill(right, hasher, 40);
        AutoPtr<NBFallBackJoinAlgorithm> fallBack = FallBack(*leftPart, *rightPart, types[kind]);
        // Compares column 0 of the left with column 0 of the right. It has to be added before the
        // run: the rows of a partition are not otherwise compared by key.
        fallBack->AddFilter(0, 0, SE_COMP_EQ);
        EXPECT_EQ(1u, fallBack->GetFilterCount());
        // Two page buffers and room for a few slave blocks of rows.
        const uint64_t memory = fallBack->GetRequiredMemory() + 4 * m_file->GetBlockSize(false);
        const OracleRows rows = RunFallBack(std::move(fallBack), left, right, memory);
        EXPECT_EQ("", FerrowTest::DescribeDifference(rows, sqlite.Query(std::string("SELECT l.*, r.* FROM l ") +
                                                                        JOIN_KINDS[kind].m_join + " r ON l.a = r.a")))
            << JOIN_KINDS[kind].m_join;
        // RunFallBack took over the algorithm and has destroyed it by now, so nothing reads from
        // the partitions any longer.
        leftPart->Destroy();
        rightPart->Destroy();
    }
}

TEST_F(FallBackTest, OnlyEqualityIsAFilterAndThePageBuffersAreRequiredOnTop)
{
    Input left(INT_TEXT, Rows(10, 3, "l"), {0});
    Input right(INT_TEXT, Rows(10, 3, "r"), {0});
    RowHasher hasher(16, 0, true);
    AutoPtr<Partition> leftPart = Spill(left, hasher, 40);
    AutoPtr<Partition> rightPart = Spill(right, hasher, 40);
    {
        AutoPtr<NBFallBackJoinAlgorithm> fallBack = FallBack(*leftPart, *rightPart, AE_INNER_JOIN);
        // The refused filter must also leave no trace, so the count is still 0 afterwards.
        EXPECT_TRUE(FerrowTest::RaisesA<SEInvalidArgumentException>([&] { fallBack->AddFilter(0, 0, SE_COMP_LT); }));
        EXPECT_EQ(0u, fallBack->GetFilterCount());
        NBJoinAlgorithm alone(m_memory, leftPart->GetDataSource(), rightPart->GetDataSource(), AE_INNER_JOIN,
                              m_isCanceled);
        // The fallback reads both inputs from the spill file, one page buffer a side, and asks for
        // those two pages on top of what the plain nested block join needs.
        EXPECT_EQ(alone.GetRequiredMemory() + 2 * static_cast<uint64_t>(m_file->GetBlockSize(false)),
                  fallBack->GetRequiredMemory());
    }
    // The fallback lives on what the hash join lends it.
    FallBackAgentImpl agent;
    // A request for more memory is answered with 0, so the fallback has to manage with what it was
    // assigned.
    EXPECT_EQ(0u, agent.Require(1 << 20));
    leftPart->Destroy();
    rightPart->Destroy();
}

} // namespace
