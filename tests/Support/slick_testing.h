// Helpers of the column-compressor tests: cells as owned byte strings, blocks
// encoded from them and decoded back, and random tables of every column type.
#pragma once

#include "Support/Slick/Slick.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace SlickTesting
{
using Tavro::Support::COLTYPE;
using Bytes = std::vector<uint8_t>;

// One cell: no value is NULL.
using Cell = std::optional<std::string>;
// Cells by column, then by row.
using Table = std::vector<std::vector<Cell>>;

// The cell holds the object bytes of the value in host order and is exactly as long as the type,
// so an int32_t gives 4 bytes. T must be trivially copyable, and the caller picks the width
// through T.
template <class T>
Cell Number(T value)
{
    std::string bytes(sizeof value, '\0');
    std::memcpy(&bytes[0], &value, sizeof value);
    return bytes;
}

// An empty text still gives a cell with a value, which is not the same as Null.
inline Cell Text(const std::string& text)
{
    return text;
}

inline const Cell Null = std::nullopt;

// Feeds the table row by row into the encoder and saves one block.
inline Bytes EncodeBlock(Tavro::Support::ENSLICK* encoder, const Table& table, size_t* bound = nullptr)
{
    // The first column sets the row count. Every other column must have at least as many cells,
    // because they are indexed without a check. A table without columns puts no value but still
    // saves a block.
    const size_t rows = table.empty() ? 0 : table[0].size();
    for (size_t row = 0; row < rows; ++row)
    {
        for (size_t column = 0; column < table.size(); ++column)
        {
            const Cell& cell = table[column][row];
            // A NULL goes in as a null pointer with length -1, an empty string as a valid pointer
            // with length 0; the length is what tells them apart.
            Tavro::Support::enslick_putval(encoder, static_cast<unsigned>(column), cell ? cell->data() : nullptr,
                                           cell ? static_cast<int64_t>(cell->size()) : -1);
        }
    }
    // The size is asked for after the last value has been put, since it must cover everything the
    // save below writes.
    const size_t size = Tavro::Support::enslick_size(encoder);
    if (bound != nullptr)
    {
        *bound = size;
    }
    Bytes block(size);
    const int64_t written = Tavro::Support::enslick_save(encoder, block.data());
    // A failed save returns a negative count and becomes an empty block, which callers can test
    // for with empty().
    block.resize(written < 0 ? 0 : static_cast<size_t>(written));
    return block;
}

// Decodes a block into cells; false when it does not load.
inline bool DecodeBlock(Tavro::Support::DESLICK* decoder, const Bytes& block, size_t columns, Table* table)
{
    // An exactly sized heap copy: ASan sees any read past its end.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[block.size() + (block.empty() ? 1 : 0)]);
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!block.empty())
    {
        std::memcpy(exact.get(), block.data(), block.size());
    }
    // On a refused block the caller's table stays as it was.
    if (Tavro::Support::deslick_load(decoder, exact.get(), block.size()) != 0)
    {
        return false;
    }
    // The row count comes from the block, while the column count comes from the caller and must
    // match the one the decoder was created with.
    const uint32_t rows = Tavro::Support::deslick_rows(decoder);
    std::vector<Tavro::Support::val_s> cells(columns * rows);
    Tavro::Support::deslick_map(decoder, cells.data());
    table->assign(columns, std::vector<Cell>(rows));
    for (size_t column = 0; column < columns; ++column)
    {
        for (uint32_t row = 0; row < rows; ++row)
        {
            // The mapped cells lie column after column: with 10 rows, column 2 and row 5 are at
            // index 25.
            const Tavro::Support::val_s& cell = cells[column * rows + row];
            // Cells start out as NULL from the assign above, so a negative length needs no action.
            // Values are copied into strings, so the table stays valid after the block copy is
            // freed at return.
            if (cell.leng >= 0)
            {
                (*table)[column][row] = std::string(static_cast<const char*>(cell.data), static_cast<size_t>(cell.leng));
            }
        }
    }
    return true;
}

// Random cells of one column: NULLs, duplicates, shared prefixes, empty
// strings and the extremes of each number type, in proportions set by seed.
class RandomColumns
{
public:
    explicit RandomColumns(unsigned seed) : m_random(seed) {}

    std::vector<Cell> Column(COLTYPE type, size_t rows)
    {
        // Chosen once for the whole column: two in five columns have no NULL, one in five is all
        // NULL, and the rest are mixed.
        const unsigned nullPercent = Pick({0, 0, 5, 50, 100});
        std::vector<Cell> cells;
        for (size_t row = 0; row < rows; ++row)
        {
            // The remainder is 0 to 99, so 0 percent never gives a NULL and 100 percent always
            // does.
            if (m_random() % 100 < nullPercent)
            {
                cells.push_back(Null);
            }
            else if (!cells.empty() && cells.back() && m_random() % 4 == 0)
            {
                // Repeats a cell from any earlier row, not just the last one. If that cell is
                // NULL, value_or turns it into an empty string.
                cells.push_back(cells[m_random() % cells.size()].value_or(std::string()));
                // An empty string is a proper value for ETC only. A number cell must have the
                // width of its type, so it gets a fresh value instead.
                if (type != Tavro::Support::ETC && cells.back()->empty())
                {
                    cells.back() = Value(type);
                }
            }
            else
            {
                cells.push_back(Value(type));
            }
        }
        return cells;
    }

    Cell Value(COLTYPE type)
    {
        switch (type)
        {
            case Tavro::Support::I08:
                return Number(Integer<int8_t>());
            case Tavro::Support::I16:
                return Number(Integer<int16_t>());
            case Tavro::Support::I32:
                return Number(Integer<int32_t>());
            case Tavro::Support::I64:
                return Number(Integer<int64_t>());
            case Tavro::Support::U08:
                return Number(Integer<uint8_t>());
            case Tavro::Support::U16:
                return Number(Integer<uint16_t>());
            case Tavro::Support::U32:
                return Number(Integer<uint32_t>());
            case Tavro::Support::U64:
                return Number(Integer<uint64_t>());
            case Tavro::Support::FLT:
                return Number(Float());
            case Tavro::Support::DBL:
                return Number(Double());
            default:
                return String();
        }
    }

private:
    // The list must not be empty. Repeating an entry raises its odds, as the two zeros in Column
    // do.
    unsigned Pick(std::initializer_list<unsigned> choices)
    {
        return *(choices.begin() + m_random() % choices.size());
    }

    template <class T>
    T Integer()
    {
        // Of six equally likely draws, two give the limits of the type, one a value from 0 to 2,
        // one a value from -99 to 0, and two arbitrary bits.
        switch (m_random() % 6)
        {
            case 0:
                return std::numeric_limits<T>::min();
            case 1:
                return std::numeric_limits<T>::max();
            case 2:
                return static_cast<T>(m_random() % 3);
            case 3:
                // For unsigned types the negative value wraps to the top of the range: -1 becomes
                // 255 in a uint8_t.
                return static_cast<T>(-static_cast<int64_t>(m_random() % 100));
            default:
                // Two 32-bit draws fill 64 bits; narrower types keep the low bits.
                return static_cast<T>((static_cast<uint64_t>(m_random()) << 32) | m_random());
        }
    }

    float Float()
    {
        const float specials[] = {0.0f, -0.0f, 1.5f, -3.25f, std::numeric_limits<float>::infinity(),
                                  std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::denorm_min()};
        if (m_random() % 3 == 0)
        {
            return specials[m_random() % 7];
        }
        // Any bit pattern may come up, including NaNs with a payload and denormals. Copying the
        // bits avoids a numeric conversion, which would yield only whole numbers.
        uint32_t bits = m_random();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    double Double()
    {
        const double specials[] = {0.0,
                                   -0.0,
                                   0.1,
                                   0.3,
                                   1.0 / 3.0,
                                   3.141592653589793,
                                   1e300,
                                   -2.5,
                                   std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(),
                                   std::numeric_limits<double>::quiet_NaN(),
                                   std::numeric_limits<double>::denorm_min(),
                                   std::numeric_limits<double>::max(),
                                   std::numeric_limits<double>::lowest()};
        switch (m_random() % 4)
        {
            case 0:
                return specials[m_random() % (sizeof specials / sizeof specials[0])];
            // A draw of 123456 gives 234.56; the range is -1000.00 to 999.99. The cast to int
            // comes before the subtraction, which would wrap around in unsigned arithmetic.
            case 1:
                // Short decimals, the case the double coding shortens.
                return static_cast<double>(static_cast<int>(m_random() % 200000) - 100000) / 100.0;
            default:
            {
                const uint64_t bits = (static_cast<uint64_t>(m_random()) << 32) | m_random();
                double value;
                std::memcpy(&value, &bits, sizeof value);
                return value;
            }
        }
    }

    std::string String()
    {
        static const char* const prefixes[] = {"", "customer-", "https://example.org/path/"};
        // Form 0 is the empty string, forms 1 and 2 put a prefix before short text, form 3 is
        // short text alone, and form 4 is up to 299 arbitrary bytes, zero bytes included.
        const unsigned form = m_random() % 5;
        if (form == 0)
        {
            return std::string();
        }
        std::string text = form < 3 ? prefixes[m_random() % 3] : std::string();
        const size_t length = m_random() % (form == 4 ? 300 : 20);
        for (size_t i = 0; i < length; ++i)
        {
            // Short text uses only the letters a to f, which gives a small alphabet and frequent
            // repeats.
            text += form == 4 ? static_cast<char>(m_random() % 256) : static_cast<char>('a' + m_random() % 6);
        }
        return text;
    }

    std::mt19937 m_random;
};

// Relies on the COLTYPE values running without gaps from 0 to SLICK_TYPE_COUNT - 1. A type added
// there joins the tests by itself, but RandomColumns::Value gives it strings until it has its own
// case.
inline std::vector<COLTYPE> AllTypes()
{
    std::vector<COLTYPE> types;
    for (int type = 0; type < Tavro::Support::SLICK_TYPE_COUNT; ++type)
    {
        types.push_back(static_cast<COLTYPE>(type));
    }
    return types;
}

} // namespace SlickTesting
