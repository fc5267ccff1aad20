// The pieces the tests of the engine's temporary tables share: generated
// rows of (BIGINT, VARCHAR(20), INTEGER) written into a swap manager and read
// back as oracle text, and a swap assistant that watches residency and the
// memory booked, and can raise the cancel flag after a number of block
// look-ups.
#pragma once

#include "RandomRows.h"
#include "SqliteOracle.h"
#include "row_block_testing.h"
#include "swap_testing.h"

#include "DSI/MemoryManager.h"
#include "DSI/TemporaryTable/RowBlock.h"
#include "DSI/TemporaryTable/SwapManager.h"
#include "SQLEngine/ETMSSwapAssistant.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace FerrowTest {

// What every watching assistant of one test saw.
struct ResidencyRecord
{
    uint64_t m_cap = 0;
    uint64_t m_mostResident = 0;
    uint64_t m_mostAllocated = 0;
    // Look-ups left before the flag is raised (0: never).
    uint64_t m_lookupsBeforeCancel = 0;
    std::atomic<bool>* m_cancel = nullptr;
};

class WatchingSwapAssistant : public Tavro::SQLEngine::ETMSSwapAssistant
{
public:
    explicit WatchingSwapAssistant(std::shared_ptr<ResidencyRecord> in_record)
        : ETMSSwapAssistant(in_record->m_cap), m_record(std::move(in_record))
    {
    }

    void AddBlock(Tavro::DSI::RowBlock* in_block) override
    {
        ETMSSwapAssistant::AddBlock(in_block);
        m_record->m_mostResident = std::max(m_record->m_mostResident, GetResidentBlockCount());
        m_record->m_mostAllocated = std::max(m_record->m_mostAllocated,
                                             Tavro::DSI::MemoryManager::GetInstance()->GetAllocatedMemorySize());
    }

    Tavro::DSI::RowBlock* GetResidentBlock(uint64_t in_rowNumber) override
    {
        if (0 < m_record->m_lookupsBeforeCancel && 0 == --m_record->m_lookupsBeforeCancel)
        {
            m_record->m_cancel->store(true);
        }
        return ETMSSwapAssistant::GetResidentBlock(in_rowNumber);
    }

    Tavro::Support::AutoPtr<Tavro::DSI::ISwapAssistant> Clone() const override
    {
        return Tavro::Support::AutoPtr<Tavro::DSI::ISwapAssistant>(new WatchingSwapAssistant(m_record));
    }

private:
    std::shared_ptr<ResidencyRecord> m_record;
};

// The generated columns: a BIGINT and a VARCHAR(20) key with NULLs and many
// duplicates, and an INTEGER payload.
inline std::vector<RandomColumnSpec> SortColumnSpecs()
{
    return {{"big", SQL_BIGINT, 0.1, 40}, {"name", SQL_VARCHAR, 0.1, 30}, {"payload", SQL_INTEGER, 0.05, 1000}};
}

// Where the oracle's ORDER BY puts NULLs to match a null collation: 0 high,
// 1 low, 2 first, 4 last.
inline bool IsNullFirst(uint32_t in_nullCollation, bool in_isAscending)
{
    switch (in_nullCollation)
    {
        case 0:
            return !in_isAscending;
        case 1:
            return in_isAscending;
        case 2:
            return true;
        default:
            return false;
    }
}

// Cell in_row of a generated column: its bytes, or null for NULL.
inline const unsigned char* GeneratedCell(const MemoryTypedColumn& in_column, uint64_t in_row, uint32_t& out_length)
{
    if (in_column.m_isNull[in_row])
    {
        out_length = 0;
        return nullptr;
    }
    if (!in_column.IsCharacter())
    {
        out_length = in_column.m_width;
        return in_column.m_bytes.data() + in_row * in_column.m_width;
    }
    const uint64_t begin = 0 == in_row ? 0 : in_column.m_ends[in_row - 1];
    out_length = static_cast<uint32_t>(in_column.m_ends[in_row] - begin);
    return in_column.m_bytes.data() + begin;
}

// The engine's columns of the generated ones.
inline std::unique_ptr<Tavro::DSI::DSIResultSetColumns> SortColumns(RowBlockTesting::ColumnMaker& io_maker)
{
    std::vector<Tavro::Support::AutoPtr<Tavro::DSI::IColumn>> columns;
    columns.push_back(io_maker.Make(SQL_BIGINT, 0, L"big"));
    columns.push_back(io_maker.Make(SQL_VARCHAR, 20, L"name"));
    columns.push_back(io_maker.Make(SQL_INTEGER, 0, L"payload"));
    return io_maker.List(std::move(columns));
}

inline void AppendGeneratedRows(Tavro::DSI::SwapManager& io_manager, const MemoryTypedRows& in_rows)
{
    for (uint64_t row = 0; row < in_rows.m_rowCount; ++row)
    {
        Tavro::DSI::RowBlock* block = io_manager.AppendRow();
        for (uint16_t column = 0; column < in_rows.m_columns.size(); ++column)
        {
            uint32_t length = 0;
            const unsigned char* cell = GeneratedCell(in_rows.m_columns[column], row, length);
            block->WriteData(column, cell, length);
        }
    }
}

// Every row of the manager in row order, as oracle text.
inline OracleRows ReadManagerRows(Tavro::DSI::SwapManager& io_manager, const std::vector<int16_t>& in_types)
{
    OracleRows rows;
    Tavro::DSI::RowBlock* block = nullptr;
    for (uint64_t row = 0; row < io_manager.GetRowCount(); ++row)
    {
        io_manager.MoveToRow(block, row, true);
        OracleRow cells;
        for (uint16_t column = 0; column < in_types.size(); ++column)
        {
            uint32_t length = 0;
            const unsigned char* cell = block->GetCellBuffer(length, column, row);
            cells.push_back(nullptr == cell ? "NULL" : OracleTextOf(in_types[column], cell, length));
        }
        rows.push_back(std::move(cells));
    }
    if (nullptr != block)
    {
        io_manager.MarkFinishRetrieving(block);
    }
    return rows;
}

// The leading in_count cells of each row, trailing blanks dropped (the
// engine's collation ignores them).
inline OracleRows KeysOf(const OracleRows& in_rows, size_t in_count)
{
    OracleRows keys;
    for (const OracleRow& row : in_rows)
    {
        OracleRow key(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(in_count));
        for (std::string& cell : key)
        {
            cell.erase(cell.find_last_not_of(' ') + 1);
        }
        keys.push_back(std::move(key));
    }
    return keys;
}

inline bool IsSwapDirectoryEmpty()
{
    return std::filesystem::is_empty(SwapEnvironment::SwapDirectory());
}

} // namespace FerrowTest
