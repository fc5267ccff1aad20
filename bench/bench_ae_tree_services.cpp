// The result-type lookup over all 1,296 pairs of each table, beside reading
// the same cells from the plain arrays with precomputed slots; and a column
// lookup by name for every name of a 1,000-column relation, beside the same
// number of name comparisons.
#include "bench_reference.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AESqlTypesLookupTable.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <benchmark/benchmark.h>

#include <sqlext.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::tavro_wstring;

// 36 types, hence 36 x 36 = 1,296 pairs for a table and 7,776 candidates over the six tables.
const std::vector<int16_t> TYPES = {
    SQL_CHAR, SQL_VARCHAR, SQL_LONGVARCHAR, SQL_BIT, SQL_TINYINT, SQL_SMALLINT, SQL_INTEGER, SQL_BIGINT, SQL_FLOAT,
    SQL_REAL, SQL_DECIMAL, SQL_NUMERIC, SQL_TYPE_TIMESTAMP, SQL_WCHAR, SQL_WVARCHAR, SQL_WLONGVARCHAR, SQL_BINARY,
    SQL_VARBINARY, SQL_LONGVARBINARY, SQL_DOUBLE, SQL_TYPE_DATE, SQL_TYPE_TIME, SQL_INTERVAL_DAY,
    SQL_INTERVAL_DAY_TO_HOUR, SQL_INTERVAL_DAY_TO_MINUTE, SQL_INTERVAL_DAY_TO_SECOND, SQL_INTERVAL_HOUR,
    SQL_INTERVAL_HOUR_TO_MINUTE, SQL_INTERVAL_HOUR_TO_SECOND, SQL_INTERVAL_MINUTE, SQL_INTERVAL_MINUTE_TO_SECOND,
    SQL_INTERVAL_MONTH, SQL_INTERVAL_SECOND, SQL_INTERVAL_YEAR, SQL_INTERVAL_YEAR_TO_MONTH, SQL_GUID};

// The pairs every table accepts as they come in a statement: both signed.
struct ValidPair
{
    // Also serves as the index into TABLES when the plain-array benchmark reads the cell.
    AELookupTableCode m_code;
    int16_t m_left;
    int16_t m_right;
    // Row and column of the cell, worked out once in AcceptedPairs so that PlainArrayOverTables
    // does no type-to-slot mapping while timed.
    int16_t m_leftSlot;
    int16_t m_rightSlot;
};

// Position n must be the table that GetEntry uses for AELookupTableCode n, because AcceptedPairs
// casts the position to the code. With another order the pairs would be filtered by one table and
// looked up in a different one. The entries point at the tables' first rows, so nothing is copied.
const int16_t (*const TABLES[])[AESqlTypesLookupTable::AE_SLOT_COUNT] = {
    AESqlTypesLookupTable::s_binaryPlusTableHybrid,      AESqlTypesLookupTable::s_binaryMinusTableHybrid,
    AESqlTypesLookupTable::s_divisionTable,              AESqlTypesLookupTable::s_multiplicationTableHybrid,
    AESqlTypesLookupTable::s_booleanExprCoercionTableQEN, AESqlTypesLookupTable::s_setOprTable};

// Refused pairs raise, which is not the path measured: the accepted ones of
// every table, in table order.
std::vector<ValidPair> AcceptedPairs()
{
    std::vector<ValidPair> pairs;
    // The bound is the number of entries in TABLES and has to grow with it; a table added there
    // alone would be skipped.
    for (int code = 0; code < 6; ++code)
    {
        for (int16_t left : TYPES)
        {
            for (int16_t right : TYPES)
            {
                const int16_t leftSlot = AESqlTypesLookupTable::GetIndexForType(left);
                const int16_t rightSlot = AESqlTypesLookupTable::GetIndexForType(right);
                // A cell of -999 marks a refused pair, so it is left out before GetEntry can be
                // asked for it.
                if (-999 != TABLES[code][leftSlot][rightSlot])
                {
                    pairs.push_back({AELookupTableCode(code), left, right, leftSlot, rightSlot});
                }
            }
        }
    }
    return pairs;
}

// The pair list is made before the timed loop. Adding every result into one sum keeps the lookups
// from being optimized away at the cost of one addition each, and PlainArrayOverTables does the
// same so that the cost cancels out.
void GetEntryOverTables(benchmark::State& state)
{
    const std::vector<ValidPair> pairs = AcceptedPairs();
    for (auto _ : state)
    {
        int sum = 0;
        for (const ValidPair& pair : pairs)
        {
            sum += AESqlTypesLookupTable::GetEntry(pair.m_code, pair.m_left, false, pair.m_right, false);
        }
        benchmark::DoNotOptimize(sum);
    }
    // One item is one lookup, so the rate does not depend on how many pairs the tables accept.
    state.SetItemsProcessed(state.iterations() * int64_t(pairs.size()));
}

void PlainArrayOverTables(benchmark::State& state)
{
    const std::vector<ValidPair> pairs = AcceptedPairs();
    for (auto _ : state)
    {
        int sum = 0;
        for (const ValidPair& pair : pairs)
        {
            // Three indexing steps and no checks: the code and slots were already used on these
            // arrays when the list was made.
            sum += TABLES[pair.m_code][pair.m_leftSlot][pair.m_rightSlot];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(pairs.size()));
}

// uint16_t matches the index and count types of the relation's column interface.
constexpr uint16_t COLUMN_COUNT = 1000;

tavro_wstring ColumnName(int in_index)
{
    return tavro_wstring("column_" + std::to_string(in_index));
}

// A leaf relation holding nothing but named INTEGER columns, "column_0" to "column_999", enough
// for FindColumn to work on. It cannot be cloned.
class WideRelation : public AETerminalExprT<AERelationalExpr>
{
public:
    WideRelation()
    {
        // The metadata factory reads the process's type utilities.
        if (!Tavro::Support::SingletonWrapperT<Tavro::Support::SqlDataTypeUtilities>::HasInstance())
        {
            // Installed only when absent, so that an instance set up earlier stays in use. It is
            // left in place when the relation is destroyed.
            Tavro::Support::SingletonWrapperT<Tavro::Support::SqlDataTypeUtilities>::SetInstance(
                new Tavro::Support::SqlDataTypeUtilities());
        }
        Tavro::Support::SqlTypeMetadataFactory factory;
        for (int index = 0; index < COLUMN_COUNT; ++index)
        {
            auto* metadata = new Tavro::DSI::DSIColumnMetadata(Tavro::DSI::DSIColumnMetadata::GetDefaultCollation());
            metadata->m_name = ColumnName(index);
            // Detach releases the type from its AutoPtr, since the column's constructor is given
            // plain pointers for both the type and the metadata.
            m_columns.push_back(std::make_unique<Tavro::DSI::DSIResultSetColumn>(
                factory.CreateNewSqlTypeMetadata(SQL_INTEGER).Detach(), metadata));
        }
    }

    void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
    // Returns an empty pointer, so the relation must not be put into a tree that gets cloned.
    AutoPtr<AENode> Clone() const override { return AutoPtr<AENode>(); }
    AENodeType GetNodeType() const override { return AE_NT_RX_TABLE; }
    tavro_wstring GetLogString() const override { return tavro_wstring("WideRelation"); }
    uint16_t GetColumnCount() const override { return COLUMN_COUNT; }
    // There is no range check: the index must be below COLUMN_COUNT. The column stays owned by the
    // relation, and the pointer is valid only as long as the relation lives.
    Tavro::DSI::IColumn* GetColumn(uint16_t in_index) const override { return m_columns[in_index].get(); }
    void SetDataNeeded(uint16_t, bool) override {}

private:
    std::vector<std::unique_ptr<Tavro::DSI::DSIResultSetColumn>> m_columns;
};

// The same names as the relation's columns in the same order, but in upper case ("COLUMN_7" for
// "column_7"), so a match has to disregard case. Both column benchmarks call this before timing
// starts, which keeps the conversion out of the figures.
std::vector<tavro_wstring> UpperCaseNames()
{
    std::vector<tavro_wstring> names;
    for (int index = 0; index < COLUMN_COUNT; ++index)
    {
        names.push_back(ColumnName(index).ToUpper());
    }
    return names;
}

void FindColumnOfEveryName(benchmark::State& state)
{
    const WideRelation relation;
    const std::vector<tavro_wstring> names = UpperCaseNames();
    for (auto _ : state)
    {
        for (const tavro_wstring& name : names)
        {
            uint16_t index = 0;
            benchmark::DoNotOptimize(relation.FindColumn(name, index, false));
        }
    }
    // Counts 1,000 x 1,000 = 1,000,000 name pairs a pass, however many comparisons FindColumn
    // really makes. This puts its rate on the same scale as that of CompareEveryName.
    state.SetItemsProcessed(state.iterations() * COLUMN_COUNT * COLUMN_COUNT);
}

void CompareEveryName(benchmark::State& state)
{
    std::vector<tavro_wstring> columns;
    for (int index = 0; index < COLUMN_COUNT; ++index)
    {
        columns.push_back(ColumnName(index));
    }
    const std::vector<tavro_wstring> names = UpperCaseNames();
    for (auto _ : state)
    {
        for (const tavro_wstring& name : names)
        {
            int matches = 0;
            // Runs through all columns without stopping at a match, so the work is the full 1,000
            // comparisons for each name.
            for (const tavro_wstring& column : columns)
            {
                matches += column.IsEqual(name, false) ? 1 : 0;
            }
            benchmark::DoNotOptimize(matches);
        }
    }
    state.SetItemsProcessed(state.iterations() * COLUMN_COUNT * COLUMN_COUNT);
}

// Registration happens during static initialization, but the pair list and the relation are made
// inside the benchmark functions, which run later, when the tables and TYPES are ready.
const bool s_registered = [] {
    FerrowBench::RegisterWithReference("GetEntry over every accepted pair", GetEntryOverTables,
                                       "plain array with precomputed slots", PlainArrayOverTables);
    FerrowBench::RegisterWithReference("FindColumn of every name of 1000 columns", FindColumnOfEveryName,
                                       "tavro_wstring::IsEqual", CompareEveryName);
    return true;
}();

} // namespace
