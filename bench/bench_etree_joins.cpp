// The joins' building blocks and the nested-loop join, each beside its
// reference in the same run:
//
// - MemBlock::Save and Load of blocks of 8 KiB (rows of a BIGINT and a
//   VARCHAR) beside memcpy of the same image bytes: target at least half of
//   memcpy's MB/s.
// - RowHasher::Hash of one BIGINT key, 10,000,000 rows (a block of 10,000
//   rows, read through the row views, a thousand times) beside
//   DSIBinaryHasher over the same 8-byte values: target within 2x of its
//   time.
// - An inner nested-loop join of 1,000 x 1,000 generated rows on an integer
//   equality, every joined row read, beside SQLite's same join with its
//   automatic indexes off (so that it loops too): target no slower.
// - An inner nested block join of 10,000 x 10,000 rows on a BIGINT
//   inequality, under memory for about half the slave rows per block,
//   beside SQLite's same join in the same run: target within 2x of its time.
//   "blocks" and "scans" count the slave blocks and the master scans, which
//   must be equal.
#include "bench_memory_settings.h"
#include "bench_reference.h"

#include "MemoryDataEngine.h"
#include "RandomRows.h"
#include "RelationalTrees.h"
#include "SqliteOracle.h"
#include "catalog_testing.h"
#include "typed_data_singletons.h"

#include "DSI/DSIBinaryHasher.h"
#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIResultSetColumns.h"
#include "SQLEngine/DSIExtFunctorFactory.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/Relational/ETInnerJoin.h"
#include "SQLEngine/ETree/Relational/ETTable.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/HashRowView.h"
#include "SQLEngine/ETree/Relational/ETUnaryRelationalExpr.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETConditionedJoin.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/IndexRowView.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/NBJoinAlgorithm.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/MemBlock.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/RowHasher.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <benchmark/benchmark.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tavro;
using namespace Tavro::SQLEngine;
using Support::AutoPtr;
using Support::SharedPtr;

const uint32_t BLOCK_BYTES = 8192;
// HASHED_ROWS has to stay a multiple of ROWS_PER_HASH_BLOCK. The hashing loops make 10,000,000 /
// 10,000 = 1,000 passes over the block, and that division drops any remainder, while the reported
// item count still uses HASHED_ROWS in full.
const uint64_t HASHED_ROWS = 10000000;
const uint32_t ROWS_PER_HASH_BLOCK = 10000;
const uint64_t JOIN_ROWS = 1000;
const int64_t BLOCK_JOIN_ROWS = 10000;
// The right keys are shifted so that few pairs satisfy l.k > r.k.
const int64_t BLOCK_JOIN_SHIFT = 9990;

// Both tables of the 1,000 x 1,000 join have this layout, so the joined row's columns are 0 = l.k,
// 1 = l.v, 2 = r.k and 3 = r.v. The join loop reads by these positions, and a column added here
// would move them.
const std::vector<FerrowTest::RandomColumnSpec> JOIN_COLUMNS = {{"k", SQL_INTEGER, 0.0, 1000},
                                                                {"v", SQL_BIGINT, 0.0, 1000}};

// Holds the catalog setup, whose connection the in-memory tables are made with, and the
// process-wide typed-data and converter singletons. m_setup is declared first, so it is built
// before the singletons are installed and is destroyed after they are gone.
struct Fixture
{
    Fixture()
    {
        m_typedData.reset(new FerrowTest::TypedDataSingletons());
        Support::SingletonWrapperT<Support::SqlConverterFactory>::SetInstance(new Support::SqlConverterFactory());
    }
    ~Fixture()
    {
        // Undoes the constructor in reverse order: the converter factory goes while the typed-data
        // singletons still exist.
        Support::SingletonWrapperT<Support::SqlConverterFactory>::DeleteInstance();
        m_typedData.reset();
    }

    // Makes one result column per SQL type, in the order given, with new type metadata from the
    // singleton factory and default column metadata. The list is filled through its concrete
    // class; Detach then passes ownership to a pointer to the interface, so that a single owner
    // remains.
    AutoPtr<DSI::IColumns> ColumnsOf(const std::vector<int16_t>& in_types)
    {
        AutoPtr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns());
        for (const int16_t type : in_types)
        {
            columns->AddColumn(AutoPtr<DSI::IColumn>(new DSI::DSIResultSetColumn(
                Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                    type),
                AutoPtr<DSI::DSIColumnMetadata>(new DSI::DSIColumnMetadata()))));
        }
        return AutoPtr<DSI::IColumns>(columns.Detach());
    }

    FerrowTest::CatalogSetup m_setup;
    std::unique_ptr<FerrowTest::TypedDataSingletons> m_typedData;
};

Fixture& GetFixture()
{
    // Built on the first call and kept until the process ends. Benchmarks that need nothing from
    // the fixture still call this before their timed loop, so that the singletons are in place and
    // their set-up isn't measured.
    static Fixture fixture;
    return fixture;
}

// A block of about 8 KiB of (BIGINT, VARCHAR) rows.
std::unique_ptr<MemBlock> FilledBlock()
{
    std::unique_ptr<MemBlock> block(new MemBlock(2, 64));
    const std::string text = "a value of some length";
    // The room for a row is tested before the row is written: 8 + 16 + 8 bytes and the 22 of the
    // text make 54, so another row goes in while GetSize() is at most 8192 - 54 = 8138.
    for (int64_t row = 0; block->GetSize() + 8 + 16 + 8 + text.size() <= BLOCK_BYTES; ++row)
    {
        // WriteData is given no column number, so the order of the calls decides which column a
        // value lands in: the BIGINT first, then the text.
        block->WriteData(reinterpret_cast<const unsigned char*>(&row), sizeof row);
        block->WriteData(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int32_t>(text.size()));
    }
    return block;
}

void BM_MemBlockSaveLoad(benchmark::State& state)
{
    GetFixture();
    std::unique_ptr<MemBlock> block = FilledBlock();
    // Made with the same arguments as the block in FilledBlock, since it takes that block's image.
    // It is reused across iterations, so the cost of constructing a block stays out of the timing.
    MemBlock loaded(2, 64);
    std::vector<unsigned char> image(block->GetSize());
    for (auto _ : state)
    {
        block->Save(image.data());
        benchmark::DoNotOptimize(loaded.Load(image.data(), static_cast<uint32_t>(image.size())));
    }
    // An iteration moves the image twice, once out by Save and once in by Load, hence the factor
    // of 2. The memcpy reference counts its bytes in the same way, which keeps the two MB/s
    // figures comparable.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.size() * 2));
}

void BM_MemcpyOfTheImage(benchmark::State& state)
{
    GetFixture();
    std::unique_ptr<MemBlock> block = FilledBlock();
    std::vector<unsigned char> image(block->GetSize());
    // The source is the saved image of an identical block, so both benchmarks handle the same
    // number of the same bytes.
    block->Save(image.data());
    std::vector<unsigned char> saved(image.size());
    std::vector<unsigned char> loaded(image.size());
    for (auto _ : state)
    {
        std::memcpy(saved.data(), image.data(), image.size());
        // Makes the compiler treat the copied bytes as observed. Without the two barriers it could
        // drop the copies, as no later code reads their result.
        benchmark::ClobberMemory();
        std::memcpy(loaded.data(), saved.data(), saved.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.size() * 2));
}

// Blocks of one BIGINT key and its stored hash.
struct HashBlocks
{
    HashBlocks()
    {
        for (uint64_t row = 0; row < ROWS_PER_HASH_BLOCK; ++row)
        {
            // Spreads the keys while keeping them distinct. The product is taken in 64 bits: row 1
            // gives 2,654,435,761 and row 9,999 gives 26,541,703,174,239, well inside an int64_t.
            const int64_t key = static_cast<int64_t>(row * 2654435761u);
            // Fills the second column, the stored hash, so that a row has the shape the row views
            // are told to expect. Hashing reads the key column alone.
            const uint64_t hash = 0;
            m_block.WriteData(reinterpret_cast<const unsigned char*>(&key), sizeof key);
            m_block.WriteData(reinterpret_cast<const unsigned char*>(&hash), sizeof hash);
            m_keys.push_back(key);
        }
    }

    MemBlock m_block{2, 16};
    // The same keys in the same order as in m_block, held contiguously for the reference hasher,
    // which then pays for hashing but not for row views.
    std::vector<int64_t> m_keys;
};

void BM_RowHasherOneBigint(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    HashBlocks blocks;
    AutoPtr<DSI::IColumns> columns = fixture.ColumnsOf({SQL_BIGINT});
    const std::vector<int16_t> dataNeeded = {0, 1};
    // Column 0 is the sole key. Column 1 of the block is listed in dataNeeded as well, but it
    // holds the stored hash, and the column metadata describes just the BIGINT.
    const std::vector<uint16_t> keys = {0};
    IndexRowView view(&blocks.m_block, columns.Get(), dataNeeded, 2);
    HashRowView row(&view, keys);
    RowHasher hasher(16, 0, true);
    for (auto _ : state)
    {
        uint64_t sum = 0;
        for (uint64_t pass = 0; pass < HASHED_ROWS / ROWS_PER_HASH_BLOCK; ++pass)
        {
            for (uint32_t i = 0; i < ROWS_PER_HASH_BLOCK; ++i)
            {
                // Moving the index view is enough to change the row: the HashRowView was built
                // over a pointer to it, so one pair of views serves all 10,000,000 hashes without
                // being rebuilt.
                view.SetRowNum(0, i);
                sum += hasher.Hash(row, nullptr);
            }
        }
        // The sum depends on every hash, so keeping it alive keeps the whole loop from being
        // optimized away.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * HASHED_ROWS));
}

void BM_BinaryHasherOfTheKeys(benchmark::State& state)
{
    GetFixture();
    HashBlocks blocks;
    DSI::DSIBinaryHasher hasher;
    // A fixed seed makes the hashes, and so the work, the same in each run.
    hasher.Seed(12345);
    for (auto _ : state)
    {
        uint64_t sum = 0;
        for (uint64_t pass = 0; pass < HASHED_ROWS / ROWS_PER_HASH_BLOCK; ++pass)
        {
            for (const int64_t& key : blocks.m_keys)
            {
                // The mask keeps the low four bits, so each hash adds a value from 0 to 15 to the
                // sum.
                sum += hasher.Hash(reinterpret_cast<const unsigned char*>(&key), sizeof key) & 15;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * HASHED_ROWS));
}

const std::shared_ptr<FerrowTest::MemoryTypedRows>& JoinRows(uint32_t in_seed)
{
    // The tables are generated once from fixed seeds and then shared, so the join and its SQLite
    // reference run over the same rows. The first call generates both sides, whichever it asks
    // for. An argument of 1 gives the left rows and any other value the right ones.
    static const std::shared_ptr<FerrowTest::MemoryTypedRows> left =
        FerrowTest::RandomRowGenerator(1).Generate(JOIN_COLUMNS, JOIN_ROWS);
    static const std::shared_ptr<FerrowTest::MemoryTypedRows> right =
        FerrowTest::RandomRowGenerator(2).Generate(JOIN_COLUMNS, JOIN_ROWS);
    return (1 == in_seed) ? left : right;
}

void BM_InnerNestedLoopJoin(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    FerrowTest::MemoryTableData leftData = FerrowTest::MakeGeneratedTable(L"l", JOIN_COLUMNS, JoinRows(1));
    FerrowTest::MemoryTableData rightData = FerrowTest::MakeGeneratedTable(L"r", JOIN_COLUMNS, JoinRows(2));
    AutoPtr<ETTable> left(new ETTable(
        SharedPtr<DSIExtResultSet>(new FerrowTest::MemoryTable(fixture.m_setup.m_connection, leftData)), false));
    AutoPtr<ETTable> right(new ETTable(
        SharedPtr<DSIExtResultSet>(new FerrowTest::MemoryTable(fixture.m_setup.m_connection, rightData)), false));
    DSIExtFunctorFactory functors;
    // The condition is built while left and right still own the tables. The Detach calls below
    // hand the same objects to the join, so the pointers taken here stay valid for as long as the
    // join lives.
    AutoPtr<ETBooleanExpr> on =
        FerrowTest::CompareColumns(left.Get(), 0, right.Get(), 0, SQL_INTEGER, SE_COMP_EQ, functors);
    ETInnerJoin join(AutoPtr<ETRelationalExpr>(left.Detach()), AutoPtr<ETRelationalExpr>(right.Detach()),
                     std::move(on));
    std::vector<ETDataRequest> requests;
    requests.emplace_back(SQL_BIGINT, false);
    requests.emplace_back(SQL_BIGINT, false);
    uint64_t rows = 0;
    for (auto _ : state)
    {
        // Open and Close are inside the timed loop, so an iteration is a complete execution of the
        // join and the next one starts from the first row again.
        join.Open(ETRelationalExpr::Context());
        rows = 0;
        uint64_t sum = 0;
        while (join.Move(ETMoveRequest(DSI::DSI_DIR_NEXT, 1)))
        {
            join.RetrieveData(1, requests[0]);
            // Both v columns are retrieved, as in the SELECT list of the SQLite query, but just
            // r.v goes into the sum, which is also what the reference adds up.
            join.RetrieveData(3, requests[1]);
            int64_t value = 0;
            std::memcpy(&value, requests[1].GetSqlData()->GetBuffer(), sizeof value);
            sum += static_cast<uint64_t>(value);
            ++rows;
        }
        join.Close();
        benchmark::DoNotOptimize(sum);
    }
    state.counters["rows"] = static_cast<double>(rows);
    // The items are the candidate pairs, 1,000 x 1,000 = 1,000,000 an iteration, not the joined
    // rows. Those are in the "rows" counter, which should agree between the join and SQLite.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * JOIN_ROWS * JOIN_ROWS));
}

void BM_SqliteJoinWithoutIndexes(benchmark::State& state)
{
    FerrowTest::SqliteOracle sqlite;
    sqlite.Load("l", JOIN_COLUMNS, *JoinRows(1));
    sqlite.Load("r", JOIN_COLUMNS, *JoinRows(2));
    // Comes before the query is prepared, because SQLite chooses its plan at that point. With
    // automatic indexes on, it could build a temporary index on k and look rows up instead of
    // looping.
    sqlite.Execute("PRAGMA automatic_index = OFF");
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(sqlite.GetDatabase(), "SELECT l.v, r.v FROM l JOIN r ON l.k = r.k", -1, &query, nullptr);
    uint64_t rows = 0;
    for (auto _ : state)
    {
        rows = 0;
        uint64_t sum = 0;
        while (SQLITE_ROW == sqlite3_step(query))
        {
            sum += static_cast<uint64_t>(sqlite3_column_int64(query, 1));
            ++rows;
        }
        // Rewinds the prepared statement so that the next iteration runs it from the start,
        // without paying for parsing and planning again.
        sqlite3_reset(query);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(query);
    state.counters["rows"] = static_cast<double>(rows);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * JOIN_ROWS * JOIN_ROWS));
}

// A relation over its operand that counts the scans of it (its opens and
// resets).
class ScanCounter : public ETUnaryRelationalExpr
{
public:
    // Takes ownership of the operand and forwards the calls to it, so the join sees the operand's
    // columns, rows and node type. Open and Reset add to the count before forwarding, because
    // either one begins a new pass over the rows.
    explicit ScanCounter(AutoPtr<ETRelationalExpr> in_operand) : ETUnaryRelationalExpr(std::move(in_operand)) {}
    void AcceptVisitor(ETNodeVisitor* in_visitor) override { in_visitor->DefaultVisit(this); }
    ETNodeType GetNodeType() const override { return m_operand->GetNodeType(); }
    Support::tavro_wstring GetLogString() const override { return Support::tavro_wstring("ScanCounter"); }
    void Open(const Context& in_context) override
    {
        ++m_scans;
        m_operand->Open(in_context);
    }
    void Reset() override
    {
        ++m_scans;
        m_operand->Reset();
    }
    void Close() override { m_operand->Close(); }
    bool IsOpen() override { return m_operand->IsOpen(); }
    uint16_t GetColumnCount() override { return m_operand->GetColumnCount(); }
    DSI::IColumn* GetColumn(uint16_t in_column) override { return m_operand->GetColumn(in_column); }
    bool GetRowCount(uint64_t& out_rowCount) override { return m_operand->GetRowCount(out_rowCount); }
    // Answers false without asking the operand, whatever the operand supports.
    bool IsOffsetSupported() override { return false; }
    bool RetrieveData(uint16_t in_column, ETDataRequest& io_request) override
    {
        return m_operand->RetrieveData(in_column, io_request);
    }
    bool MarkCell(uint16_t) override { return false; }
    // Goes through the operand's public Move rather than its DoMove, so whatever Move does around
    // DoMove still happens for the operand.
    bool DoMove(const ETMoveRequest& in_request) override { return m_operand->Move(in_request); }

    // Public so that the benchmark can zero it before an iteration and read it afterwards. It
    // isn't reset by Open or Close.
    uint64_t m_scans = 0;
};

// One BIGINT column: i, or i + the shift on the right.
std::shared_ptr<FerrowTest::MemoryTypedRows> BlockJoinRows(bool in_isRight)
{
    std::shared_ptr<FerrowTest::MemoryTypedRows> rows(new FerrowTest::MemoryTypedRows());
    rows->m_columns.resize(1);
    rows->m_columns[0].m_sqlType = SQL_BIGINT;
    rows->m_columns[0].m_width = sizeof(int64_t);
    for (int64_t i = 0; i < BLOCK_JOIN_ROWS; ++i)
    {
        // The left side holds 0 to 9,999 and the right side 9,990 to 19,989. Then l.k > r.k holds
        // for one right row at l.k = 9,991, two at 9,992, and so on to nine at 9,999: 45 joined
        // rows out of 100,000,000 pairs, so the time goes into comparing rather than into
        // returning rows.
        const int64_t value = i + (in_isRight ? BLOCK_JOIN_SHIFT : 0);
        rows->m_columns[0].Append(&value, sizeof value, false);
    }
    rows->m_rowCount = static_cast<uint64_t>(BLOCK_JOIN_ROWS);
    return rows;
}

const std::vector<FerrowTest::RandomColumnSpec> BLOCK_JOIN_COLUMNS = {{"k", SQL_BIGINT, 0.0, 1}};

void BM_InnerNestedBlockJoin(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    FerrowTest::MemoryTableData leftData = FerrowTest::MakeGeneratedTable(L"l", BLOCK_JOIN_COLUMNS, BlockJoinRows(false));
    FerrowTest::MemoryTableData rightData = FerrowTest::MakeGeneratedTable(L"r", BLOCK_JOIN_COLUMNS, BlockJoinRows(true));
    leftData.m_neededColumns = {0};
    rightData.m_neededColumns = {0};
    AutoPtr<ETRelationalExpr> left(new ETTable(
        SharedPtr<DSIExtResultSet>(new FerrowTest::MemoryTable(fixture.m_setup.m_connection, leftData)), false));
    // The raw pointer is kept to read the scan count later. Ownership goes to right and from there
    // into the join, so it may be used while the join exists.
    ScanCounter* master = new ScanCounter(AutoPtr<ETRelationalExpr>(new ETTable(
        SharedPtr<DSIExtResultSet>(new FerrowTest::MemoryTable(fixture.m_setup.m_connection, rightData)), false)));
    AutoPtr<ETRelationalExpr> right(master);
    const std::atomic<bool> isCanceled{false};
    FerrowBench::MemoryContext memory;
    // Takes the operands' plain pointers, so it has to be built before left and right are moved
    // into the join below. The join owns it through the adapter pointer; the local pointer is for
    // reading the block count.
    NBJoinAlgorithm* algorithm = new NBJoinAlgorithm(memory, left.Get(), right.Get(), AE_INNER_JOIN, isCanceled);
    ETConditionedJoin join(AutoPtr<ETBooleanExpr>(), std::move(left), std::move(right),
                           AutoPtr<IJoinAlgorithmAdapter>(algorithm), isCanceled);
    DSIExtFunctorFactory functors;
    // Set after construction because the condition reads its two columns, 0 = l.k and 1 = r.k,
    // from the join itself, which must exist first. That is why the constructor gets an empty
    // condition.
    join.SetJoinCondition(FerrowTest::CompareColumns(&join, 0, &join, 1, SQL_BIGINT, SE_COMP_GT, functors));
    std::vector<ETDataRequest> requests;
    requests.emplace_back(SQL_BIGINT, false);
    uint64_t rows = 0;
    uint64_t blocks = 0;
    uint64_t scans = 0;
    for (auto _ : state)
    {
        // About half the slave rows per block (8 data and 8 entry bytes a
        // row, capacities doubling): two blocks, two master scans.
        join.Assign(join.GetRequiredMemory() + 128 * 1024);
        // The counter would otherwise run on across iterations and couldn't be compared with the
        // block count of one execution.
        master->m_scans = 0;
        join.Open(ETRelationalExpr::Context());
        rows = 0;
        while (join.Move(ETMoveRequest(DSI::DSI_DIR_NEXT, 1)))
        {
            join.RetrieveData(1, requests[0]);
            ++rows;
        }
        // Both counts are taken before the join is closed, so they describe the execution just
        // finished.
        blocks = algorithm->GetBlockCount();
        scans = master->m_scans;
        join.Close();
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["blocks"] = static_cast<double>(blocks);
    state.counters["scans"] = static_cast<double>(scans);
}

void BM_SqliteInequalityJoin(benchmark::State& state)
{
    FerrowTest::SqliteOracle sqlite;
    sqlite.Execute("CREATE TABLE l (k INTEGER)");
    sqlite.Execute("CREATE TABLE r (k INTEGER)");
    // The recursion adds i + 1 while that is below 10,000, which gives 0 to 9,999. The table r is
    // then derived from l, so l has to be filled first. The values match those of BlockJoinRows,
    // and so should the 45 joined rows.
    sqlite.Execute("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < " +
                   std::to_string(BLOCK_JOIN_ROWS) + ") INSERT INTO l SELECT i FROM n");
    sqlite.Execute("INSERT INTO r SELECT k + " + std::to_string(BLOCK_JOIN_SHIFT) + " FROM l");
    sqlite.Execute("PRAGMA automatic_index = OFF");
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(sqlite.GetDatabase(), "SELECT l.k, r.k FROM l JOIN r ON l.k > r.k", -1, &query, nullptr);
    uint64_t rows = 0;
    for (auto _ : state)
    {
        rows = 0;
        while (SQLITE_ROW == sqlite3_step(query))
        {
            benchmark::DoNotOptimize(sqlite3_column_int64(query, 1));
            ++rows;
        }
        sqlite3_reset(query);
    }
    sqlite3_finalize(query);
    state.counters["rows"] = static_cast<double>(rows);
}

// Runs during static initialization, so the benchmarks are registered before main starts. In the
// returned pairs, first is the measured benchmark and second its reference; both get the same unit
// so that their times can be read side by side.
const bool g_registered = [] {
    FerrowBench::RegisterWithReference("BM_MemBlockSaveLoad/8KiB", BM_MemBlockSaveLoad,
                                       "memcpy of the image, twice", BM_MemcpyOfTheImage);
    const auto hashing = FerrowBench::RegisterWithReference("BM_RowHasherOneBigint/10000000", BM_RowHasherOneBigint,
                                                            "DSIBinaryHasher over the keys", BM_BinaryHasherOfTheKeys);
    hashing.first->Unit(benchmark::kMillisecond);
    hashing.second->Unit(benchmark::kMillisecond);
    const auto join = FerrowBench::RegisterWithReference("BM_InnerNestedLoopJoin/1000x1000", BM_InnerNestedLoopJoin,
                                                         "SQLite join, automatic indexes off",
                                                         BM_SqliteJoinWithoutIndexes);
    join.first->Unit(benchmark::kMillisecond);
    join.second->Unit(benchmark::kMillisecond);
    const auto blockJoin = FerrowBench::RegisterWithReference(
        "BM_InnerNestedBlockJoin/10000x10000", BM_InnerNestedBlockJoin, "SQLite join on l.k > r.k, automatic indexes off",
        BM_SqliteInequalityJoin);
    // The iteration count is fixed at two for both sides, instead of being chosen by the library,
    // because one iteration already compares up to 100,000,000 pairs.
    blockJoin.first->Unit(benchmark::kMillisecond)->Iterations(2);
    blockJoin.second->Unit(benchmark::kMillisecond)->Iterations(2);
    return true;
}();

} // namespace
