// A table of text values longer than the bytes a sorted row keeps of a long
// value, pairs of them alike up to a point just before, at and after that
// many bytes and far beyond it, and the set operations over it, shared by
// the run in memory and the run spilled to swap files.
#pragma once

#include "OracleQueryTest.h"

#include <sqlext.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace FerrowTest {

// in_length characters of text that does not repeat within a few hundred.
inline std::string LongValuesSharedText(size_t in_length)
{
    std::string text;
    for (size_t i = 0; text.size() < in_length; ++i)
    {
        text += std::to_string(i * 7919 % 1009) + "-";
    }
    text.resize(in_length);
    return text;
}

// UNION and DISTINCT over UNION ALL, on the long column alone and after an
// integer key (which takes the sort's fast path for the first key before
// the long one decides).
inline std::vector<std::string> LongValuesQueries()
{
    return {
        "SELECT v FROM t UNION SELECT v FROM t",
        "SELECT DISTINCT v FROM (SELECT v FROM t UNION ALL SELECT v FROM t) d",
        "SELECT k, v FROM t UNION SELECT k, v FROM t",
        "SELECT DISTINCT v, k FROM (SELECT k, v FROM t UNION ALL SELECT k, v FROM t) d",
        "SELECT COUNT(*) FROM (SELECT v FROM t UNION SELECT v FROM t) d",
    };
}

// MIN and MAX of the long values as VARCHAR(2000), STRING and LONGVARCHAR,
// over the whole table and by the integer key, and of values alike in their
// first 300 bytes as STRING and LONGVARCHAR.
inline std::vector<std::string> LongValuesExtremeQueries()
{
    std::vector<std::string> queries;
    for (const char* table : {"t", "lv"})
    {
        const std::string t(table);
        queries.push_back("SELECT MIN(v), MAX(v) FROM " + t);
        queries.push_back("SELECT k, MIN(v), MAX(v) FROM " + t + " GROUP BY k");
    }
    queries.push_back("SELECT MIN(s), MAX(s) FROM ls");
    queries.push_back("SELECT k, MIN(s), MAX(s) FROM ls GROUP BY k");
    for (const char* table : {"ga", "la"})
    {
        const std::string t(table);
        queries.push_back("SELECT MIN(s), MAX(s) FROM " + t);
        queries.push_back("SELECT s, MIN(s), MAX(s) FROM " + t + " GROUP BY s");
    }
    return queries;
}

// Over a text column s of the tables StringValuesFixture makes: grouping,
// DISTINCT, a sort (whose order counts), a hash self join and a grouped
// one. Each query with whether its order counts.
inline std::vector<std::pair<std::string, bool>> StringValuesQueries()
{
    std::vector<std::pair<std::string, bool>> queries;
    for (const char* table : {"s20", "v20", "s300", "v300", "ls"})
    {
        const std::string t(table);
        queries.emplace_back("SELECT s, COUNT(*) FROM " + t + " GROUP BY s", false);
        queries.emplace_back("SELECT DISTINCT s FROM " + t, false);
        queries.emplace_back("SELECT s FROM " + t + " ORDER BY s", true);
        queries.emplace_back("SELECT COUNT(*) FROM " + t + " a INNER JOIN " + t + " b ON a.s = b.s", false);
        queries.emplace_back("SELECT a.s, COUNT(*) FROM " + t + " a INNER JOIN " + t + " b ON a.s = b.s GROUP BY a.s",
                             false);
    }
    return queries;
}

// Over gb (k INTEGER, s STRING) of BlankRunFixture's values: the sort by s
// (k orders the values that tie only on trailing blanks), grouping and
// DISTINCT. Each query with whether its order counts.
inline std::vector<std::pair<std::string, bool>> BlankRunQueries()
{
    return {
        {"SELECT s, k FROM gb ORDER BY s, k", true},
        {"SELECT s, k FROM gb ORDER BY s DESC, k", true},
        {"SELECT MIN(k), MAX(k), COUNT(*) FROM gb GROUP BY s", false},
        {"SELECT COUNT(*) FROM (SELECT DISTINCT s FROM gb) d", false},
    };
}

// t (k INTEGER, v VARCHAR(2000)): for each point of difference, a pair
// differing there, a shorter value and the common part alone, each
// in_copies times, the copies apart, so that a sort that orders alike
// values arbitrarily leaves copies in separate runs.
class LongValuesFixture : public OracleQueryTest
{
protected:
    explicit LongValuesFixture(int in_copies)
    {
        // Where the values of a pair first differ: the bytes they share,
        // about the first bytes a sorted row keeps of a STRING value and of
        // any other long value.
        const size_t sharedBytes[] = {39, 40, 41, 255, 256, 257, 1000};
        const std::vector<RandomColumnSpec> columns = {{"k", SQL_INTEGER}, {"v", SQL_VARCHAR}};
        std::shared_ptr<MemoryTypedRows> rows = std::make_shared<MemoryTypedRows>();
        rows->m_columns = {MemoryTypedColumn{SQL_INTEGER, sizeof(int32_t), {}, {}, {}},
                           MemoryTypedColumn{SQL_VARCHAR, 0, {}, {}, {}}};
        for (int copy = 0; copy < in_copies; ++copy)
        {
            for (const size_t shared : sharedBytes)
            {
                const std::string common = LongValuesSharedText(shared);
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
        m_catalog->m_tables.push_back(table);
        m_sqlite.Load("t", columns, *rows);
        // The same values as a STRING column (described with 255
        // characters), around and far beyond the bytes its cell holds.
        table.m_name = L"ls";
        table.m_columns = {L"k", L"s"};
        table.m_columnTypes[1] = {SQL_VARCHAR, 255};
        table.m_columnTypes[1].m_isLengthUnbounded = true;
        m_catalog->m_tables.push_back(table);
        m_sqlite.Load("ls", {{"k", SQL_INTEGER}, {"s", SQL_VARCHAR}}, *rows);
        // And as a LONGVARCHAR column (the rows' type is the column's).
        std::shared_ptr<MemoryTypedRows> longRows = std::make_shared<MemoryTypedRows>(*rows);
        longRows->m_columns[1].m_sqlType = SQL_LONGVARCHAR;
        table.m_name = L"lv";
        table.m_columns = {L"k", L"v"};
        table.m_columnTypes[1] = {SQL_LONGVARCHAR, 2000};
        table.m_typedRows = longRows;
        m_catalog->m_tables.push_back(std::move(table));
        m_sqlite.Load("lv", columns, *rows);
        AddMixedTextTables();
        AddBlankRunTable(in_copies * 20);
    }

private:
    // gb (k INTEGER, s STRING): values whose blanks run past the bytes a
    // sorted row keeps of a STRING value, ending there or followed by more,
    // beside values that sort just above or below the first bytes they
    // share (a byte below the blank, one above it), each in_copies times,
    // the copies apart.
    void AddBlankRunTable(int in_copies)
    {
        const std::string blanks(60, ' ');
        const std::vector<std::string> values = {
            "ab" + blanks,       "ab" + blanks + "c",       "ab",           "ab\x1f", "ab!", "ab   c",
            "abcdefgh" + blanks, "abcdefgh" + blanks + "c", "abcdefgh\x1f", blanks,   "",    "\x1f",
            blanks + "c"};
        std::shared_ptr<MemoryTypedRows> rows = std::make_shared<MemoryTypedRows>();
        rows->m_columns = {MemoryTypedColumn{SQL_INTEGER, sizeof(int32_t), {}, {}, {}},
                           MemoryTypedColumn{SQL_VARCHAR, 0, {}, {}, {}}};
        for (int copy = 0; copy < in_copies; ++copy)
        {
            for (const std::string& value : values)
            {
                const int32_t key = static_cast<int32_t>(rows->m_rowCount);
                rows->m_columns[0].Append(&key, sizeof key, false);
                rows->m_columns[1].Append(value.data(), value.size(), false);
                ++rows->m_rowCount;
            }
        }
        MemoryTableData table{L"", L"", L"gb", {L"k", L"s"}, {}};
        table.m_columnTypes = {{SQL_INTEGER, 0}, {SQL_VARCHAR, 255}};
        table.m_columnTypes[1].m_isLengthUnbounded = true;
        table.m_typedRows = rows;
        m_catalog->m_tables.push_back(std::move(table));
        m_sqlite.Load("gb", {{"k", SQL_INTEGER}, {"s", SQL_VARCHAR}}, *rows);
    }

    // g (s STRING) and w (s VARCHAR(300)), values alike in their first 256
    // bytes, and g300 (s STRING) of one value of 300 characters.
    void AddMixedTextTables()
    {
        const std::string a256(256, 'a');
        AddTextTable(L"g", {a256, "b"}, 255, true);
        AddTextTable(L"w", {a256, std::string(300, 'a'), a256 + "b", "b"}, 300, false);
        AddTextTable(L"g300", {std::string(300, 'a')}, 255, true);
        // Values alike in their first 300 bytes, as STRING and LONGVARCHAR.
        const std::string a300(300, 'a');
        const std::vector<std::string> alike = {a300 + "x", a300 + "y", a300, a300 + "x"};
        AddTextTable(L"ga", alike, 255, true);
        AddTextTable(L"la", alike, 2000, false, SQL_LONGVARCHAR);
    }

    void AddTextTable(const wchar_t* in_name, const std::vector<std::string>& in_values, uint32_t in_length,
                      bool in_isString, int16_t in_sqlType = SQL_VARCHAR)
    {
        std::shared_ptr<MemoryTypedRows> rows = std::make_shared<MemoryTypedRows>();
        // The rows' type is the column's.
        rows->m_columns = {MemoryTypedColumn{in_sqlType, 0, {}, {}, {}}};
        for (const std::string& value : in_values)
        {
            rows->m_columns[0].Append(value.data(), value.size(), false);
            ++rows->m_rowCount;
        }
        MemoryTableData table{L"", L"", in_name, {L"s"}, {}};
        table.m_columnTypes = {{in_sqlType, in_length}};
        table.m_columnTypes[0].m_isLengthUnbounded = in_isString;
        table.m_typedRows = rows;
        m_catalog->m_tables.push_back(std::move(table));
        const std::wstring name(in_name);
        m_sqlite.Load(std::string(name.begin(), name.end()), {{"s", SQL_VARCHAR}}, *rows);
    }
};

// COUNT(DISTINCT) over UNION ALLs that mix STRING with VARCHAR(n) and with a
// text literal, beside GROUP BY and SELECT DISTINCT of the same rows.
inline std::vector<std::string> MixedTextDistinctQueries()
{
    const std::string a260 = "'" + std::string(260, 'a') + "'";
    const std::vector<std::string> unions = {
        "SELECT s FROM g UNION ALL SELECT " + a260 + " FROM g WHERE s = 'b'",
        "SELECT s FROM w UNION ALL SELECT s FROM g300",
        "SELECT s FROM g300 UNION ALL SELECT s FROM w",
        "SELECT s FROM w UNION ALL SELECT s FROM g",
    };
    std::vector<std::string> queries;
    for (const std::string& rows : unions)
    {
        queries.push_back("SELECT COUNT(DISTINCT s) FROM (" + rows + ") d");
        queries.push_back("SELECT COUNT(*) FROM (SELECT DISTINCT s FROM (" + rows + ") d) e");
        queries.push_back("SELECT s, COUNT(*) FROM (" + rows + ") d GROUP BY s");
    }
    return queries;
}

// The long values above as ls, and in_rowCount generated rows of text of 20
// and of 300 characters (in_rowCount / 10 keys, so about ten rows share a
// value) as STRING (s20, s300) and as VARCHAR (v20, v300), each with an
// integer n.
class StringValuesFixture : public LongValuesFixture
{
protected:
    explicit StringValuesFixture(int in_copies, uint64_t in_rowCount) : LongValuesFixture(in_copies)
    {
        struct Table
        {
            const char* m_name;
            uint32_t m_length;
            bool m_isString;
        };
        for (const Table& table :
             {Table{"s20", 20, true}, Table{"v20", 20, false}, Table{"s300", 300, true}, Table{"v300", 300, false}})
        {
            RandomColumnSpec text{"s", SQL_VARCHAR, 0.05, static_cast<uint32_t>(in_rowCount / 10)};
            text.m_textLength = table.m_length;
            text.m_isLengthUnbounded = table.m_isString;
            text.m_isUniform = true;
            AddGeneratedTable(table.m_name, {text, {"n", SQL_INTEGER}}, in_rowCount);
        }
    }
};

} // namespace FerrowTest
