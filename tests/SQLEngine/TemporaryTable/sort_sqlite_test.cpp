// The sort operator over a generated table of the in-memory engine gives the
// rows SQLite's ORDER BY gives: several keys in both directions, NULLs placed
// under each null collation (SQLite told NULLS FIRST or LAST to match), with
// and without a row limit (the heap table and the sorted table), and spilling
// under the 1 MiB budget. Keys must come in the same order; the rows, ties
// being unordered, must be equal as multisets.
#include "relational_testing.h"
#include "temporary_table_testing.h"

#include "DSI/DSIConnPropertyKey.h"
#include "SQLEngine/ETree/Boolean/ETBooleanTrue.h"
#include "SQLEngine/ETree/Relational/ETSelect.h"
#include "SQLEngine/ETree/Relational/ETSort.h"
#include "SQLEngine/SortedTemporaryTableWrapper.h"
#include "Support/AttributeData.h"

#include <gtest/gtest.h>
#include <sqlext.h>

namespace FerrowTest {
namespace {

using namespace RelationalTesting;

const std::vector<int16_t> TYPES = {SQL_BIGINT, SQL_VARCHAR, SQL_INTEGER};
const char* const NAMES[] = {"big", "name", "payload"};

std::string OrderBy(const std::vector<SESortSpec>& in_keys, uint32_t in_collation)
{
    std::string text;
    for (const SESortSpec& key : in_keys)
    {
        text += (text.empty() ? "" : ", ") + std::string(NAMES[key.m_column]) + (key.m_isAscending ? "" : " DESC") +
                (IsNullFirst(in_collation, key.m_isAscending) ? " NULLS FIRST" : " NULLS LAST");
    }
    return text;
}

// The key cells of each row in order, trailing blanks dropped (the engine's
// collation ignores them).
OracleRows KeyCells(const OracleRows& in_rows, const std::vector<SESortSpec>& in_keys)
{
    OracleRows keys;
    for (const OracleRow& row : in_rows)
    {
        OracleRow key;
        for (const SESortSpec& spec : in_keys)
        {
            std::string cell = row.at(spec.m_column);
            cell.erase(cell.find_last_not_of(' ') + 1);
            key.push_back(std::move(cell));
        }
        keys.push_back(std::move(key));
    }
    return keys;
}

class SortSqliteTest : public RelationalOperatorTest
{
protected:
    void Generate(uint64_t in_rowCount)
    {
        m_rows = RandomRowGenerator().Generate(SortColumnSpecs(), in_rowCount);
        m_sqlite = std::make_unique<SqliteOracle>();
        m_sqlite->Load("t", SortColumnSpecs(), *m_rows);
    }

    // A context of its own for each collation: the context caches the
    // connection's property at first use.
    DSIExtDataEngineContext& ContextFor(uint32_t in_collation)
    {
        m_engine.reset();
        m_setup.m_connection.SetProperty(Tavro::DSI::DSI_CONN_NULL_COLLATION,
                                         Tavro::Support::AttributeData::MakeNewUInt32AttributeData(in_collation));
        m_engine = Engine();
        m_engine->CreateContext();
        return *m_engine->GetContext();
    }

    // The engine's sorted rows, and whether the heap table held them.
    // A filter that keeps every row hides the table's row count.
    OracleRows Sorted(const std::vector<SESortSpec>& in_keys, uint32_t in_collation, bool in_hasLimit,
                      uint64_t in_limit, bool in_isCounted, bool& out_usedHeap)
    {
        AutoPtr<ETRelationalExpr> table(TableOver(MakeGeneratedTable(L"t", SortColumnSpecs(), m_rows)).Detach());
        if (!in_isCounted)
        {
            table = AutoPtr<ETRelationalExpr>(
                new ETSelect(std::move(table), AutoPtr<ETBooleanExpr>(new ETBooleanTrue())));
        }
        AutoPtr<Tavro::DSI::IColumns> columns = ColumnsOf(TYPES);
        auto* lengths = columns->GetColumn(1)->GetColumnMetadata();
        lengths->m_charOrBinaryLength = 20;
        ETSort sort(m_memory, std::move(table), std::move(columns), in_keys, 0, m_cancel,
                    &ContextFor(in_collation));
        sort.Open(ETRelationalExpr::Context(Tavro::DSI::DSI_FORWARD_ONLY, in_limit, in_hasLimit));
        out_usedHeap = sort.GetTable().UsesHeapTable();
        OracleRows rows = ReadAllRows(sort, TYPES);
        sort.Close();
        if (in_hasLimit && rows.size() > in_limit)
        {
            rows.resize(in_limit);
        }
        return rows;
    }

    void Check(const std::vector<SESortSpec>& in_keys, uint32_t in_collation, bool in_hasLimit, uint64_t in_limit,
               bool in_isCounted, bool in_expectHeap)
    {
        const std::string orderBy = OrderBy(in_keys, in_collation);
        SCOPED_TRACE(orderBy + (in_hasLimit ? " LIMIT " + std::to_string(in_limit) : ""));
        bool usedHeap = false;
        const OracleRows engine =
            Sorted(in_keys, in_collation, in_hasLimit, in_limit, in_isCounted, usedHeap);
        const OracleRows sqlite = m_sqlite->Query("SELECT big, name, payload FROM t ORDER BY " + orderBy +
                                                  (in_hasLimit ? " LIMIT " + std::to_string(in_limit) : ""));
        EXPECT_EQ(in_expectHeap, usedHeap);
        EXPECT_EQ("", DescribeDifference(KeyCells(engine, in_keys), KeyCells(sqlite, in_keys), true));
        if (in_hasLimit)
        {
            // The rows tied with the last kept key may differ: compare the
            // rows before that key.
            OracleRows engineHead = engine;
            OracleRows sqliteHead = sqlite;
            const OracleRows lastKey = KeyCells({sqlite.back()}, in_keys);
            while (!engineHead.empty() && KeyCells({engineHead.back()}, in_keys) == lastKey)
            {
                engineHead.pop_back();
            }
            while (!sqliteHead.empty() && KeyCells({sqliteHead.back()}, in_keys) == lastKey)
            {
                sqliteHead.pop_back();
            }
            EXPECT_EQ("", DescribeDifference(engineHead, sqliteHead));
            return;
        }
        EXPECT_EQ("", DescribeDifference(engine, sqlite));
    }

    std::shared_ptr<MemoryTypedRows> m_rows;
    std::unique_ptr<SqliteOracle> m_sqlite;
    std::unique_ptr<MemoryDataEngine> m_engine;
    TestMemoryContext m_memory;
    RowBlockTesting::ColumnMaker m_maker;
    std::atomic<bool> m_cancel{false};
};

const std::vector<std::vector<SESortSpec>> KEY_SETS = {
    {{1, true}, {0, false}},
    {{0, true}, {1, true}, {2, true}},
    {{2, false}, {1, false}},
};

TEST_F(SortSqliteTest, KeysAndNullsAsTheOracleOrdersThem)
{
    Generate(3000);
    for (const std::vector<SESortSpec>& keys : KEY_SETS)
    {
        for (const uint32_t collation : {0u, 1u, 2u, 4u})
        {
            // The sorted table, a heap of the counted rows, a heap of 100.
            Check(keys, collation, false, 0, false, false);
            Check(keys, collation, false, 0, true, true);
            Check(keys, collation, true, 100, false, true);
        }
    }
}

TEST_F(SortSqliteTest, SpilledRowsComeBackInOrder)
{
    // 60000 rows are more than the 1 MiB budget holds.
    Generate(60000);
    std::unique_ptr<Tavro::DSI::DSIResultSetColumns> columns = SortColumns(m_maker);
    const Tavro::DSI::RowProperties layout(columns.get(), nullptr, 256, false);
    ASSERT_LT(1048576u, 60000 * layout.GetMaxRowSize());
    for (const uint32_t collation : {0u, 2u})
    {
        Check(KEY_SETS[0], collation, false, 0, true, false);
        // More rows than 2 MiB of heap buffers hold.
        Check(KEY_SETS[1], collation, true, 50000, false, false);
        EXPECT_TRUE(IsSwapDirectoryEmpty()) << "the swap files go with the sort";
    }
}

} // namespace
} // namespace FerrowTest
