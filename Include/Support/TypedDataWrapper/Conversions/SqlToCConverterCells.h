// The vocabulary of SQL-to-C conversions as data: for each pair of an SQL
// source type and a C target type, whether it converts, which family of
// routines serves it, the functor's shape and the state its builder copies
// from the two types' metadata. The registration of the converter table, the
// builders' checks and the tests all read this one table.
//
// A family registers its cells once its functors exist; until then the
// factory answers those pairs with the unsupported-conversion error. A
// family adds its cells by defining SqlToCFunctor<S, C> for each of them and
// listing its registration function in the table's initialiser.
#pragma once

#include "Support/TypedDataWrapper/Conversions/TypeSets.h"
#include "Support/TypedDataWrapper/TDWType.h"
#include "Support/TypedDataWrapper/TDWTypeClasses.h"

#include <array>
#include <cstdint>
#include <initializer_list>

namespace Tavro {
namespace Support {

/// The routines that serve a cell, by source type.
enum class SqlToCFamily : uint8_t
{
    NONE,
    /// Character to character, SqlToCIdentCharCvtBuilder.
    CHARACTER_COPY,
    /// Text parsed into numbers, bits, GUIDs, dates, times and intervals.
    CHARACTER_PARSE,
    BINARY_AND_GUID,
    BIT_AND_INTEGER,
    EXACT_NUMERIC,
    APPROXIMATE_NUMERIC,
    DATETIME,
    INTERVAL
};

enum class SqlToCShape : uint8_t
{
    /// No cell.
    NONE,
    /// A non-virtual operator().
    PLAIN,
    /// Derived from SqlToCFunctorHelper.
    HELPER,
    /// Built by SqlToCIdentCharCvtBuilder, not by a pair builder.
    CHARACTER_COPY
};

/// The state a builder copies into a functor, as bits.
enum SqlToCMember : uint16_t
{
    SQL_TO_C_NO_MEMBERS = 0,
    /// The C type's fixed size when fixed-size, else the buffer length.
    SQL_TO_C_TARGET_LENGTH = 1u << 0,
    SQL_TO_C_C_LEADING_PRECISION = 1u << 1,
    /// 2 when the application asked for the default C type.
    SQL_TO_C_C_LEADING_PRECISION_OR_2 = 1u << 2,
    SQL_TO_C_C_PRECISION = 1u << 3,
    SQL_TO_C_C_SCALE = 1u << 4,
    SQL_TO_C_C_ENCODING = 1u << 5,
    SQL_TO_C_SQL_ENCODING = 1u << 6,
    SQL_TO_C_SQL_LEADING_PRECISION = 1u << 7,
    SQL_TO_C_SQL_PRECISION = 1u << 8,
    /// The driver manager's wide encoding when the converter is built.
    SQL_TO_C_DM_ENCODING = 1u << 9,
    /// An interval-literal parser owned by the functor.
    SQL_TO_C_INTERVAL_PARSER = 1u << 10,
    /// 6 when the application asked for the default C type.
    SQL_TO_C_C_PRECISION_OR_6 = 1u << 11,
    SQL_TO_C_SQL_SCALE = 1u << 12
};

struct SqlToCCell
{
    SqlToCShape shape;
    SqlToCFamily family;
    uint16_t members;
};

namespace SqlToCCells {

constexpr int32_t FIRST_SQL = TDW_SQL_CHAR;
constexpr int32_t LAST_SQL = TDW_SQL_GUID;
constexpr int32_t FIRST_C = TDW_C_CHAR;
constexpr int32_t LAST_C = TDW_C_GUID;

using TypeSets::Bits;
using TypeSets::Types;

/// Cells of one shape and state: every SQL type of the first set with every
/// C type of the second.
struct Group
{
    SqlToCShape shape;
    uint16_t members;
    uint64_t sqlTypes;
    uint64_t cTypes;
};

constexpr Group Cells(SqlToCShape in_shape, uint16_t in_members, std::initializer_list<Types> in_sql,
                      std::initializer_list<Types> in_c)
{
    return Group{in_shape, in_members, Bits(in_sql, FIRST_SQL), Bits(in_c, FIRST_C)};
}

constexpr SqlToCShape P = SqlToCShape::PLAIN;
constexpr SqlToCShape H = SqlToCShape::HELPER;
constexpr uint16_t NO = SQL_TO_C_NO_MEMBERS;
constexpr uint16_t LEN = SQL_TO_C_TARGET_LENGTH;
constexpr uint16_t CLP = SQL_TO_C_C_LEADING_PRECISION;
constexpr uint16_t CLP2 = SQL_TO_C_C_LEADING_PRECISION_OR_2;
constexpr uint16_t CPR = SQL_TO_C_C_PRECISION;
constexpr uint16_t CSC = SQL_TO_C_C_SCALE;
constexpr uint16_t CENC = SQL_TO_C_C_ENCODING;
constexpr uint16_t SENC = SQL_TO_C_SQL_ENCODING;
constexpr uint16_t SLP = SQL_TO_C_SQL_LEADING_PRECISION;
constexpr uint16_t SPR = SQL_TO_C_SQL_PRECISION;
constexpr uint16_t DM = SQL_TO_C_DM_ENCODING;
constexpr uint16_t PARSER = SQL_TO_C_INTERVAL_PARSER;
constexpr uint16_t CPR6 = SQL_TO_C_C_PRECISION_OR_6;
constexpr uint16_t SSC = SQL_TO_C_SQL_SCALE;

// The supported pairs by shape and state. The character-to-character cells
// (SQL 39-44 to C 0 and 2) are not listed: one builder serves all twelve.
constexpr Group GROUPS[] = {
    // Plain, no state.
    Cells(P, NO, {{45}}, {{1}, {22, 24}, {26, 27}, {29}, {33}}),
    Cells(P, NO, {{49, 50}}, {{1}, {5, 17}, {22, 24}, {26, 27}, {29}, {33}}),
    Cells(P, NO, {{59, 61}}, {{0, 1}, {5, 17}, {22, 24}, {26, 27}, {29}, {33}}),
    Cells(P, NO, {{51}}, {{1}, {5}, {8}, {10}, {12, 13}, {15, 17}, {22, 24}, {26, 27}, {29}, {33}}),
    Cells(P, NO, {{52}}, {{1}, {6, 17}, {22, 24}, {26, 27}, {29}, {33}}),
    Cells(P, NO, {{53}}, {{1}, {8}, {10}, {12, 13}, {15, 17}, {22, 24}, {26, 27}, {29}, {33}}),
    Cells(P, NO, {{54}}, {{1}, {8, 9}, {11}, {13, 17}, {22, 24}, {26, 27}, {29}, {33}}),
    Cells(P, NO, {{55}}, {{1}, {8}, {13}, {15, 17}, {22, 24}, {26, 27}, {33}}),
    Cells(P, NO, {{56}}, {{1}, {8, 9}, {14}, {16, 17}, {22, 24}, {26, 27}, {29}, {33}}),
    Cells(P, NO, {{57}}, {{1}, {8}, {16, 17}, {22, 24}, {26, 27}, {29}, {33}}),
    Cells(P, NO, {{58}}, {{1}, {9}, {16, 17}, {22, 24}, {26, 27}, {29}, {33}}),
    Cells(P, NO, {{62}}, {{18}}),
    // Helper-derived, no state.
    Cells(H, NO, {{39}, {41}}, {{1}, {5, 19}, {34}}),
    Cells(H, NO, {{40}}, {{1}, {5, 14}, {16, 19}, {34}}),
    Cells(H, NO, {{51}}, {{6, 7}, {9}, {11}, {14}}),
    Cells(H, NO, {{52}}, {{5}}),
    Cells(H, NO, {{53}}, {{5, 7}, {9}, {11}, {14}}),
    Cells(H, NO, {{54}}, {{5, 7}, {10}, {12}}),
    Cells(H, NO, {{55}}, {{5, 7}, {9, 12}, {14}}),
    Cells(H, NO, {{56}}, {{5, 7}, {10, 13}, {15}}),
    Cells(H, NO, {{57}}, {{5, 7}, {9, 15}}),
    Cells(H, NO, {{58}}, {{5, 8}, {10, 15}}),
    Cells(H, NO, {{62}}, {{0}, {20}}),
    Cells(H, NO, {{63}}, {{19}}),
    Cells(H, NO, {{64}}, {{18, 19}}),
    Cells(H, NO, {{65}, {67}, {69, 70}, {72}}, {{21, 29}}),
    Cells(H, NO, {{68}, {71}, {73}, {75}}, {{21, 23}, {25, 26}, {28}}),
    Cells(H, NO, {{66}}, {{21}, {25, 29}}),
    Cells(H, NO, {{74}, {76, 77}}, {{30}, {32, 33}}),
    // Plain and helper-derived with state.
    Cells(P, LEN, {{39, 44}, {49, 50}, {59, 77}}, {{3}}),
    Cells(P, LEN, {{46, 48}, {51, 58}, {78}}, {{0}, {3}}),
    // Kept, never read: the structure has one size.
    Cells(P, LEN, {{78}}, {{34}}),
    Cells(H, LEN, {{45}}, {{0}, {3, 17}}),
    Cells(H, LEN, {{65}, {69}, {74, 76}}, {{5, 15}}),
    Cells(H, LEN, {{72}}, {{5, 6}, {8, 15}}),
    Cells(P, DM | LEN, {{45, 48}, {78}}, {{2}}),
    Cells(P, LEN | CENC, {{51, 58}}, {{2}}),
    // Exact text shows the scale of the column's type.
    Cells(P, SSC, {{49, 50}}, {{0}}),
    Cells(P, CENC | SSC, {{49, 50}}, {{2}}),
    Cells(P, CENC, {{59, 62}}, {{2}}),
    Cells(P, CLP, {{45}, {51, 58}}, {{21}, {25}, {28}, {30, 32}}),
    Cells(P, CLP, {{59, 61}}, {{21}, {25}, {28}, {30}, {32}}),
    Cells(P, CLP | CPR, {{49, 50}}, {{21}, {25}, {28}, {30, 32}}),
    Cells(P, CLP | CPR, {{59, 61}}, {{31}}),
    Cells(P, CSC | CPR, {{39, 41}}, {{4}}),
    Cells(P, CPR | CSC, {{49, 61}}, {{4}}),
    Cells(P, CPR, {{39, 41}}, {{20}}),
    Cells(P, CLP | PARSER, {{39, 41}}, {{21, 23}, {25, 26}, {28}, {30}, {32, 33}}),
    Cells(P, CLP | CPR | PARSER, {{39, 41}}, {{24}, {27}, {29}, {31}}),
    Cells(H, SENC, {{42, 44}}, {{1}, {5, 14}, {16, 19}, {34}}),
    Cells(H, SENC | SPR | CSC | CPR, {{42, 44}}, {{4}}),
    Cells(P, SENC | CPR, {{42, 44}}, {{20}}),
    Cells(P, CLP | SENC | CPR | PARSER, {{42, 44}}, {{21, 33}}),
    Cells(H, SLP | LEN, {{65, 67}, {69, 70}, {72}, {74}, {76, 77}}, {{0}}),
    Cells(H, SLP | LEN | DM, {{65, 67}, {69, 70}, {72}, {74}, {76, 77}}, {{2}}),
    Cells(H, SLP | SPR | LEN, {{68}, {71}, {73}, {75}}, {{0}}),
    Cells(H, SLP | SPR | LEN | DM, {{68}, {71}, {73}, {75}}, {{2}}),
    Cells(H, CSC | CPR | SLP, {{65}, {69}, {72}, {74}, {76}}, {{4}}),
    Cells(H, SPR | CSC | CPR, {{75}}, {{4}}),
    Cells(H, CLP, {{65}, {67}, {69, 70}, {72}}, {{31}}),
    Cells(H, SPR | CPR6, {{68}, {71}, {73}, {75}}, {{24}, {27}, {29}}),
    Cells(H, CLP | SPR | CPR6, {{68}, {71}, {73}}, {{31}}),
    Cells(H, CLP, {{66}}, {{23, 24}, {31}}),
    Cells(H, CLP2, {{66}}, {{22}}),
    Cells(H, CLP2 | SPR | CPR6, {{75}}, {{31}}),
    Cells(H, SPR, {{63, 64}}, {{0}}),
    Cells(H, CPR, {{63}}, {{20}}),
    Cells(P, SPR | CENC, {{63, 64}}, {{2}}),
    Cells(P, SPR, {{64}}, {{20}}),
};

constexpr SqlToCFamily FamilyOfSource(int32_t in_sql, int32_t in_c)
{
    if (IsSqlCharacterType(in_sql))
    {
        return IsCCharacterType(in_c) ? SqlToCFamily::CHARACTER_COPY : SqlToCFamily::CHARACTER_PARSE;
    }
    if (TDW_SQL_BIT == in_sql || IsSqlIntegerType(in_sql))
    {
        return SqlToCFamily::BIT_AND_INTEGER;
    }
    if (TDW_SQL_NUMERIC == in_sql || TDW_SQL_DECIMAL == in_sql)
    {
        return SqlToCFamily::EXACT_NUMERIC;
    }
    if (IsSqlApproximateType(in_sql))
    {
        return SqlToCFamily::APPROXIMATE_NUMERIC;
    }
    if (TDW_SQL_TYPE_DATE <= in_sql && in_sql <= TDW_SQL_TYPE_TIMESTAMP)
    {
        return SqlToCFamily::DATETIME;
    }
    if (IsSqlIntervalType(in_sql))
    {
        return SqlToCFamily::INTERVAL;
    }
    return SqlToCFamily::BINARY_AND_GUID;
}

typedef std::array<std::array<SqlToCCell, TDW_TYPE_COUNT>, TDW_TYPE_COUNT> CellTable;

constexpr CellTable MakeCellTable()
{
    CellTable table{};
    for (const Group& group : GROUPS)
    {
        for (int32_t sql = FIRST_SQL; sql <= LAST_SQL; ++sql)
        {
            for (int32_t c = FIRST_C; c <= LAST_C; ++c)
            {
                if ((group.sqlTypes >> (sql - FIRST_SQL) & 1) && (group.cTypes >> (c - FIRST_C) & 1))
                {
                    if (SqlToCShape::NONE != table[sql][c].shape)
                    {
                        // Reached only while compiling: stops the build.
                        throw "a pair is listed in two groups";
                    }
                    table[sql][c] = SqlToCCell{group.shape, FamilyOfSource(sql, c), group.members};
                }
            }
        }
    }
    // An interval into a C interval keeps both leading precisions, whether
    // or not its routine reads them: the C one is taken as 2 for the default
    // C type, which only resolves to the source's own kind.
    for (int32_t sql = TDW_SQL_INTERVAL_DAY; sql <= TDW_SQL_INTERVAL_YEAR_TO_MONTH; ++sql)
    {
        for (int32_t c = TDW_C_INTERVAL_DAY; c <= TDW_C_INTERVAL_YEAR_TO_MONTH; ++c)
        {
            if (SqlToCShape::NONE != table[sql][c].shape)
            {
                const bool ownKind = sql - TDW_SQL_INTERVAL_DAY == c - TDW_C_INTERVAL_DAY;
                table[sql][c].members = static_cast<uint16_t>(table[sql][c].members | SLP | (ownKind ? CLP2 : CLP));
            }
        }
    }
    for (int32_t sql = TDW_SQL_CHAR; sql <= TDW_SQL_WLONGVARCHAR; ++sql)
    {
        table[sql][TDW_C_CHAR] = SqlToCCell{SqlToCShape::CHARACTER_COPY, SqlToCFamily::CHARACTER_COPY, NO};
        table[sql][TDW_C_WCHAR] = SqlToCCell{SqlToCShape::CHARACTER_COPY, SqlToCFamily::CHARACTER_COPY, NO};
    }
    return table;
}

constexpr CellTable TABLE = MakeCellTable();

constexpr int32_t CountCells()
{
    int32_t count = 0;
    for (const auto& row : TABLE)
    {
        for (const SqlToCCell& cell : row)
        {
            count += SqlToCShape::NONE != cell.shape ? 1 : 0;
        }
    }
    return count;
}

constexpr int32_t CELL_COUNT = CountCells();

} // namespace SqlToCCells

/// The cell of a pair; shape NONE for a pair without a converter and for
/// types outside the table.
constexpr SqlToCCell GetSqlToCCell(int32_t in_sqlType, int32_t in_cType)
{
    if (in_sqlType < 0 || in_sqlType >= TDW_TYPE_COUNT || in_cType < 0 || in_cType >= TDW_TYPE_COUNT)
    {
        return SqlToCCell{};
    }
    return SqlToCCells::TABLE[in_sqlType][in_cType];
}

} // namespace Support
} // namespace Tavro
