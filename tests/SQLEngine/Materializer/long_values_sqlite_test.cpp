// UNION and DISTINCT over a UNION ALL of text values longer than the bytes a
// sorted row keeps of a long value, pairs of them alike up to a point just
// before, at and after that many bytes and far beyond it: the engine's rows
// checked against SQLite's over the same values.
#include "OracleQueryTest.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace FerrowTest;

namespace {

// Where the values of a pair first differ: the bytes they share.
const size_t SHARED_BYTES[] = {255, 256, 257, 1000};

// in_length characters of text that does not repeat within a few hundred.
std::string SharedText(size_t in_length)
{
    std::string text;
    for (size_t i = 0; text.size() < in_length; ++i)
    {
        text += std::to_string(i * 7919 % 1009) + "-";
    }
    text.resize(in_length);
    return text;
}

class LongValuesTest : public OracleQueryTest
{
protected:
    LongValuesTest()
    {
        const std::vector<RandomColumnSpec> columns = {{"k", SQL_INTEGER}, {"v", SQL_VARCHAR}};
        std::shared_ptr<MemoryTypedRows> rows = std::make_shared<MemoryTypedRows>();
        rows->m_columns = {MemoryTypedColumn{SQL_INTEGER, sizeof(int32_t), {}, {}, {}},
                           MemoryTypedColumn{SQL_VARCHAR, 0, {}, {}, {}}};
        // Each value three times, the copies apart, so that a sort that
        // orders alike values arbitrarily leaves copies in separate runs.
        for (int copy = 0; copy < 3; ++copy)
        {
            for (const size_t shared : SHARED_BYTES)
            {
                const std::string common = SharedText(shared);
                for (const std::string& value : {common + "x tail", common + "y tail", common + "x", common})
                {
                    const int32_t key = static_cast<int32_t>(shared % 2);
                    rows->m_columns[0].Append(&key, sizeof key, false);
                    rows->m_columns[1].Append(value.data(), value.size(), false);
                    ++rows->m_rowCount;
                }
            }
        }
        MemoryTableData table{L"", L"", L"t", {L"k", L"v"}, {}};
        table.m_columnTypes = {{SQL_INTEGER, 0}, {SQL_VARCHAR, 2000}};
        table.m_typedRows = rows;
        m_catalog->m_tables.push_back(std::move(table));
        m_sqlite.Load("t", columns, *rows);
    }
};

TEST_F(LongValuesTest, SetOperationsTellValuesApartByTheirWholeText)
{
    for (const char* sql : {
             "SELECT v FROM t UNION SELECT v FROM t",
             "SELECT DISTINCT v FROM (SELECT v FROM t UNION ALL SELECT v FROM t) d",
             // A leading integer key takes the sort's fast path for the
             // first key before the long one decides.
             "SELECT k, v FROM t UNION SELECT k, v FROM t",
             "SELECT DISTINCT v, k FROM (SELECT k, v FROM t UNION ALL SELECT k, v FROM t) d",
             "SELECT COUNT(*) FROM (SELECT v FROM t UNION SELECT v FROM t) d",
         })
    {
        EXPECT_EQ("", DifferenceFromSqlite(sql)) << sql;
    }
}

} // namespace
