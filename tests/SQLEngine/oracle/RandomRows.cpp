/*
 * Turns a seed and a list of column specifications into typed rows, and wraps such rows as a table
 * of the in-memory engine. Generate draws row by row and column by column from the single
 * m_random, so adding or reordering columns changes the values of the others, and a second call
 * continues the sequence instead of repeating it. AppendKey turns each drawn key into a value of
 * the column's type. The standard leaves the algorithms of its distributions open, so a seed
 * repeats its rows only with the same standard library.
 */
#include "RandomRows.h"

#include <sqlext.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace FerrowTest {

namespace {

// Generate calls this for each column before it draws a row, so an unsupported type raises early
// and the default case of AppendKey sees VARCHAR only. The 0 stands for a width that varies by
// value.
uint32_t WidthOf(int16_t in_sqlType)
{
    switch (in_sqlType)
    {
        case SQL_INTEGER:
            return sizeof(int32_t);
        case SQL_BIGINT:
            return sizeof(int64_t);
        case SQL_DOUBLE:
            return sizeof(double);
        case SQL_VARCHAR:
            return 0;
        default:
            throw std::invalid_argument("no generated values of SQL type " + std::to_string(in_sqlType));
    }
}

void AppendKey(MemoryTypedColumn& io_column, const RandomColumnSpec& in_spec, uint32_t in_key, uint64_t in_variant)
{
    switch (in_spec.m_sqlType)
    {
        case SQL_INTEGER:
        {
            // Centred on zero: with 50 keys, key 0 gives -25 and key 49 gives 24.
            const int32_t value = static_cast<int32_t>(in_key) - static_cast<int32_t>(in_spec.m_distinctValues / 2);
            io_column.Append(&value, sizeof(value), false);
            return;
        }
        case SQL_BIGINT:
        {
            // The key is widened before the multiplication, which in 32 bits would wrap from key 5
            // on. Values are negative up to key 1099 and positive from key 1100.
            const int64_t value = static_cast<int64_t>(in_key) * 1000000007 - (int64_t(1) << 40);
            io_column.Append(&value, sizeof(value), false);
            return;
        }
        case SQL_DOUBLE:
        {
            const double value = in_key / 4.0 - 10;
            io_column.Append(&value, sizeof(value), false);
            return;
        }
        default:
        {
            // The variant picks the case by its remainder by 2 and the blanks by its remainder by
            // 3, so all six forms occur: key 7 with variant 4 gives "k7" and one blank, with
            // variant 5 "K7" and two.
            std::string text = ((0 == in_variant % 2) ? "k" : "K") + std::to_string(in_key);
            // With length 6, "k12" becomes "k12...". The min keeps the unsigned subtraction from
            // wrapping when the text is already longer; it then stays uncut.
            if (0 != in_spec.m_textLength)
            {
                // Filled text has no trailing blanks: each value stands for
                // itself alone, whichever of alike values an answer keeps.
                text.append(in_spec.m_textLength - std::min<size_t>(text.size(), in_spec.m_textLength), '.');
            }
            else
            {
                text.append(in_variant % 3, ' ');
            }
            io_column.Append(text.data(), text.size(), false);
            return;
        }
    }
}

} // namespace

RandomRowGenerator::RandomRowGenerator(uint32_t in_seed) : m_random(in_seed) {}

uint32_t RandomRowGenerator::DrawKey(uint32_t in_distinctValues)
{
    // u cubed crowds the keys toward 0: key 0 comes about as often as the
    // upper half of the keys together.
    const double u = std::uniform_real_distribution<double>(0, 1)(m_random);
    // With 50 keys, u = 0.5 gives 0.125 * 50 = 6.25, so key 6. The check below catches a product
    // rounded up to in_distinctValues, which would be one key too many.
    const auto key = static_cast<uint32_t>(std::floor(u * u * u * in_distinctValues));
    return (key < in_distinctValues) ? key : in_distinctValues - 1;
}

std::shared_ptr<MemoryTypedRows> RandomRowGenerator::Generate(const std::vector<RandomColumnSpec>& in_columns,
                                                              uint64_t in_rowCount)
{
    auto rows = std::make_shared<MemoryTypedRows>();
    rows->m_rowCount = in_rowCount;
    for (const RandomColumnSpec& spec : in_columns)
    {
        MemoryTypedColumn column{spec.m_sqlType, WidthOf(spec.m_sqlType), {}, {}, {}};
        column.m_isNull.reserve(in_rowCount);
        rows->m_columns.push_back(std::move(column));
    }
    std::uniform_real_distribution<double> fraction(0, 1);
    for (uint64_t row = 0; row < in_rowCount; ++row)
    {
        for (size_t index = 0; index < in_columns.size(); ++index)
        {
            const RandomColumnSpec& spec = in_columns[index];
            if (fraction(m_random) < spec.m_nullFraction)
            {
                // A NULL is appended too: readers find a cell by its row number, so every column
                // needs exactly one Append per row.
                rows->m_columns[index].Append(nullptr, 0, true);
                continue;
            }
            // m_distinctValues must be at least 1, because both ways of drawing subtract 1 from it
            // unsigned.
            const uint32_t key = spec.m_isUniform
                                     ? std::uniform_int_distribution<uint32_t>(0, spec.m_distinctValues - 1)(m_random)
                                     : DrawKey(spec.m_distinctValues);
            // The variant is drawn for numeric columns too, though only text uses it. The key is
            // drawn in its own statement above, which fixes the order of the two draws.
            AppendKey(rows->m_columns[index], spec, key, m_random());
        }
    }
    return rows;
}

MemoryTableData MakeGeneratedTable(const std::wstring& in_name, const std::vector<RandomColumnSpec>& in_columns,
                                   std::shared_ptr<const MemoryTypedRows> in_rows)
{
    MemoryTableData table{L"SPARK", L"default", in_name, {}, {}};
    for (const RandomColumnSpec& spec : in_columns)
    {
        table.m_columns.emplace_back(spec.m_name.begin(), spec.m_name.end());
        MemoryColumnType type{spec.m_sqlType, (SQL_VARCHAR == spec.m_sqlType) ? 32u : 0u};
        type.m_userDataType = spec.m_userDataType;
        // A fill of 100 declares 102 characters, while no fill, or one up to 30, declares 32.
        if (SQL_VARCHAR == spec.m_sqlType)
        {
            // Room for the fill and the trailing blanks, or a STRING's
            // described 255.
            type.m_length = spec.m_isLengthUnbounded ? 255u : std::max<uint64_t>(32u, spec.m_textLength + 2u);
            type.m_isLengthUnbounded = spec.m_isLengthUnbounded;
        }
        // Names and types are appended in step and must line up with the columns of in_rows, so
        // in_columns has to be the list the rows were generated from.
        table.m_columnTypes.push_back(type);
    }
    table.m_typedRows = std::move(in_rows);
    return table;
}

} // namespace FerrowTest
