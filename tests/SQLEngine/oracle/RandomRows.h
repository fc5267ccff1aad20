// Typed random rows for tests that compare the engine with SQLite: one
// generator fills a table of the in-memory engine and, through the oracle
// (SqliteOracle.h), an SQLite table with the same rows. The rows have NULLs,
// many duplicates and skewed keys (low keys come far more often), and the
// same seed gives the same rows.
#pragma once

#include "MemoryDataEngine.h"

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace FerrowTest {

// One generated column. Values are drawn from m_distinctValues keys, key k
// giving: INTEGER k - m_distinctValues / 2; BIGINT k * 1000000007 -
// 2^40; DOUBLE k / 4 - 10 (exact in binary, so comparisons agree); VARCHAR
// "k<k>" or "K<k>" (the engine compares case) with up to two trailing blanks
// (which it ignores).
struct RandomColumnSpec
{
    std::string m_name;
    int16_t m_sqlType;
    double m_nullFraction = 0.1;
    uint32_t m_distinctValues = 50;
    // The column's user data type (MemoryColumnType).
    uint16_t m_userDataType = 0;
    // VARCHAR: each value filled after its key to at least this many
    // characters (without trailing blanks), and the column declared as
    // long; with m_isLengthUnbounded
    // declared as a STRING is (255 characters, values of any length).
    uint32_t m_textLength = 0;
    bool m_isLengthUnbounded = false;
    // Keys drawn evenly instead of crowded toward 0.
    bool m_isUniform = false;
};

class RandomRowGenerator
{
public:
    static constexpr uint32_t DEFAULT_SEED = 20261219;

    explicit RandomRowGenerator(uint32_t in_seed = DEFAULT_SEED);

    // in_rowCount rows of the columns; INTEGER, BIGINT, DOUBLE and VARCHAR
    // are generated (another type raises std::invalid_argument).
    std::shared_ptr<MemoryTypedRows> Generate(const std::vector<RandomColumnSpec>& in_columns, uint64_t in_rowCount);

private:
    uint32_t DrawKey(uint32_t in_distinctValues);

    std::mt19937_64 m_random;
};

// A table "SPARK"."default".<name> of the in-memory engine over the rows,
// the columns named as specified.
MemoryTableData MakeGeneratedTable(const std::wstring& in_name, const std::vector<RandomColumnSpec>& in_columns,
                                   std::shared_ptr<const MemoryTypedRows> in_rows);

} // namespace FerrowTest
