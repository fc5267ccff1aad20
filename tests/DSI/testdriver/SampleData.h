// The test driver's built-in sample data, for clients that load the driver
// through a driver manager and cannot script it: a few fixed tables, and a
// sink table each connection writes its own rows into. A connection opts in
// with SampleData=1.
#pragma once

#include "TestResult.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace FerrowTest {

struct SampleColumn
{
    const char* m_name;
    int16_t m_sqlType;
    const char* m_typeName;
    // Characters of a character column, digits of a number.
    uint32_t m_size;
    bool m_isNullable;
};

struct SampleTable
{
    const char* m_name;
    std::vector<SampleColumn> m_columns;
    // Whether its rows are the connection's sink rather than fixed ones.
    bool m_isSink;
};

// Every sample table, in catalog order.
const std::vector<SampleTable>& SampleTables();

// The table of that name (case-insensitive); null for none.
const SampleTable* FindSampleTable(const std::string& in_name);

// A result of the table's columns, without rows.
TestResultScript SampleColumnsOf(const SampleTable& in_table);

// The rows of a fixed table, made once.
const std::vector<std::vector<TestCell>>& SampleFixedRows(const SampleTable& in_table);

// The schema all sample tables are in.
constexpr const char* SAMPLE_SCHEMA = "sample";

// The rows of one connection's sink: (id, body) cells, in insertion order.
// Statements of the connection may run on several threads.
struct SampleSink
{
    std::mutex m_mutex;
    std::vector<std::vector<TestCell>> m_rows;
};

} // namespace FerrowTest
