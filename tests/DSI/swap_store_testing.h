// A small row store over a swap manager for tests: rows of an integer, a
// short text and a big integer, written from and compared with a model.
#pragma once

#include "DSI/TemporaryTable/RowBlock.h"
#include "DSI/TemporaryTable/SwapManager.h"

#include "row_block_testing.h"
#include "swap_testing.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace FerrowTest {

using Cell = std::optional<std::string>;
using ModelRow = std::vector<Cell>;

class SwapStore
{
public:
    SwapStore()
    {
        using namespace RowBlockTesting;
        std::vector<AutoPtr<IColumn>> columns;
        columns.push_back(m_columns.Make(SQL_INTEGER));
        // A character is a byte in Latin-1: the text cell takes 24 bytes.
        AutoPtr<IColumn> text = m_columns.Make(SQL_VARCHAR, 24);
        text->GetMetadata()->SetEncoding(ENC_LATIN1);
        columns.push_back(std::move(text));
        columns.push_back(m_columns.Make(SQL_BIGINT));
        m_list = m_columns.List(std::move(columns));
        m_type = m_columns.Factory().CreateNewSqlTypeMetadata(SQL_VARBINARY);
    }

    Tavro::DSI::IColumns* Columns() { return m_list.get(); }

    // A row whose cells depend on its number, some NULL.
    ModelRow RowFor(uint64_t in_row)
    {
        std::mt19937 random(static_cast<uint32_t>(in_row * 2654435761u + 7));
        ModelRow row;
        const int32_t number = static_cast<int32_t>(in_row);
        row.push_back(RowBlockTesting::BytesOf(number));
        if (random() % 5 == 0)
        {
            row.push_back(std::nullopt);
        }
        else
        {
            row.push_back(std::string(random() % 25, static_cast<char>('a' + in_row % 26)));
        }
        row.push_back(RowBlockTesting::BytesOf(static_cast<int64_t>(random())));
        return row;
    }

    void Write(Tavro::DSI::RowBlock& io_block, const ModelRow& in_row)
    {
        for (uint16_t column = 0; column < in_row.size(); ++column)
        {
            const Cell& cell = in_row[column];
            io_block.WriteData(column, cell ? cell->data() : nullptr, cell ? static_cast<uint32_t>(cell->size()) : 0);
        }
    }

    // Appends rows [first, first + count) of the model.
    void Append(Tavro::DSI::SwapManager& io_manager, uint64_t in_first, uint64_t in_count)
    {
        for (uint64_t row = in_first; row < in_first + in_count; ++row)
        {
            Write(*io_manager.AppendRow(), RowFor(row));
        }
    }

    ModelRow Read(Tavro::DSI::RowBlock& io_block, uint64_t in_row)
    {
        ModelRow row;
        for (uint16_t column = 0; column < 3; ++column)
        {
            RowBlockTesting::BytesData holder(m_type.Get());
            io_block.RetrieveData(in_row, column, &holder, 0, -1);
            row.push_back(holder.IsNull() ? Cell() : Cell(holder.Bytes()));
        }
        return row;
    }

    // Positions on the row through the manager and compares it with the model.
    void Expect(Tavro::DSI::SwapManager& io_manager, Tavro::DSI::RowBlock*& io_block, uint64_t in_row)
    {
        io_manager.MoveToRow(io_block, in_row, true);
        ASSERT_NE(nullptr, io_block);
        ASSERT_EQ(RowFor(in_row), Read(*io_block, in_row)) << "row " << in_row;
    }

private:
    RowBlockTesting::ColumnMaker m_columns;
    std::unique_ptr<Tavro::DSI::DSIResultSetColumns> m_list;
    Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> m_type;
};

} // namespace FerrowTest
