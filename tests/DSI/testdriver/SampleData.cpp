/*
 * Builds the sample tables' descriptions and fixed rows in memory, once per process, and looks
 * tables up by name. FindSampleTable hands out pointers into the static catalog of SampleTables,
 * and SampleColumnsOf and SampleFixedRows turn such an entry into the columns and rows of a
 * result. Columns and rows are written down separately, so the cells of a row must follow the
 * column order of the catalog entry.
 */
#include "SampleData.h"

#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>

namespace FerrowTest {

namespace {

// Sizes as the ODBC layer describes these types.
constexpr uint32_t INTEGER_DIGITS = 10;
constexpr uint32_t DOUBLE_DIGITS = 15;
// Long text: enough for the longest document, whatever the sink receives is
// kept whole.
constexpr uint32_t LONG_TEXT_SIZE = 1048576;

const SampleColumn ID_COLUMN{"id", SQL_INTEGER, "INTEGER", INTEGER_DIGITS, false};
const SampleColumn BODY_COLUMN{"body", SQL_LONGVARCHAR, "LONGVARCHAR", LONG_TEXT_SIZE, true};

TestCell Integer(int32_t in_value)
{
    return TestCell::Of(in_value);
}

// The names mix one-, two- and three-byte UTF-8 characters, so byte and character lengths differ:
// the last name is two characters in six bytes.
std::vector<std::vector<TestCell>> PeopleRows()
{
    const TestCell noScore = TestCell::Null();
    return {{Integer(1), TestCell::Bytes("Ann"), TestCell::Of(91.5)},
            {Integer(2), TestCell::Bytes("Zo\xc3\xab"), noScore},
            {Integer(3), TestCell::Bytes("Jos\xc3\xa9"), TestCell::Of(77.25)},
            {Integer(4), TestCell::Bytes("\xe6\x9d\xb1\xe4\xba\xac"), TestCell::Of(60.0)}};
}

std::vector<std::vector<TestCell>> NumberRows()
{
    std::vector<std::vector<TestCell>> rows;
    for (int32_t n = 1; n <= 1000; ++n)
    {
        rows.push_back({Integer(n), TestCell::Bytes("row " + std::to_string(n))});
    }
    return rows;
}

std::vector<std::vector<TestCell>> DocumentRows()
{
    // Ten characters, eleven bytes: the first one takes two.
    const std::string piece = "\xc3\x80"
                              "BCDEFGHIJ";
    std::string body;
    // 10000 pieces of 11 bytes make a body of 110000 bytes but 100000 characters.
    for (int i = 0; i < 10000; ++i)
    {
        body += piece;
    }
    return {{Integer(1), TestCell::Bytes("short")}, {Integer(2), TestCell::Bytes(body)}};
}

bool SameNameIgnoringCase(const std::string& in_left, const char* in_right)
{
    const std::string right(in_right);
    // Comparing with both end iterators also compares the lengths, so "people" does not match
    // "peoples". The casts keep bytes above 0x7F from reaching std::tolower as negative values,
    // which it does not accept.
    return std::equal(in_left.begin(), in_left.end(), right.begin(), right.end(), [](char in_a, char in_b) {
        return std::tolower(static_cast<unsigned char>(in_a)) == std::tolower(static_cast<unsigned char>(in_b));
    });
}

} // namespace

const std::vector<SampleTable>& SampleTables()
{
    static const std::vector<SampleTable> TABLES{
        {"people",
         {ID_COLUMN, {"name", SQL_VARCHAR, "VARCHAR", 64, true}, {"score", SQL_DOUBLE, "DOUBLE", DOUBLE_DIGITS, true}},
         false},
        {"numbers",
         {{"n", SQL_INTEGER, "INTEGER", INTEGER_DIGITS, false}, {"label", SQL_VARCHAR, "VARCHAR", 16, true}},
         false},
        {"documents", {ID_COLUMN, BODY_COLUMN}, false},
        {"sink", {ID_COLUMN, BODY_COLUMN}, true}};
    return TABLES;
}

const SampleTable* FindSampleTable(const std::string& in_name)
{
    for (const SampleTable& table : SampleTables())
    {
        if (SameNameIgnoringCase(in_name, table.m_name))
        {
            // Points into the static catalog, so the caller does not own it and may keep it.
            return &table;
        }
    }
    return nullptr;
}

TestResultScript SampleColumnsOf(const SampleTable& in_table)
{
    TestResultScript script;
    for (const SampleColumn& column : in_table.m_columns)
    {
        TestColumnScript scripted{column.m_sqlType};
        // Only character columns pass their size on as a length; the digits of a number stay in
        // the catalog.
        if ((SQL_VARCHAR == column.m_sqlType) || (SQL_LONGVARCHAR == column.m_sqlType))
        {
            scripted.m_length = column.m_size;
        }
        scripted.m_name = column.m_name;
        scripted.m_nullable = column.m_isNullable ? Tavro::DSI::DSI_NULLABLE : Tavro::DSI::DSI_NO_NULLS;
        script.m_columns.push_back(scripted);
    }
    return script;
}

const std::vector<std::vector<TestCell>>& SampleFixedRows(const SampleTable& in_table)
{
    // The first call builds the rows of all three tables. The sink has no entry, and at() throws
    // std::out_of_range for it, so callers must check m_isSink first, as SelectTable does.
    static const std::map<std::string, std::vector<std::vector<TestCell>>> ROWS{
        {"people", PeopleRows()}, {"numbers", NumberRows()}, {"documents", DocumentRows()}};
    return ROWS.at(in_table.m_name);
}

} // namespace FerrowTest
