// What the bulk builders of the date-time, approximate, integer, exact,
// binary and BIT rows capture, as data beside the cell table: fourteen
// builder shapes, each
// a functor kind and a set of SqlToCFunctorState members, and which shape
// each cell of those rows has. The cell table is the one that builds; this
// table states the shapes so that a cell drifting from its shape stops the
// build (CellsHaveTheirShapes).
//
// A cell may capture less than its shape where its routine never reads the
// value (the time-to-time functor reads no precision, for instance): the
// functor holds only what it reads, so each group names those members as
// unread. A cell may capture more than its shape only by the members a
// group names as widened.
#pragma once

#include "DSI/SqlToCBulkBuilders.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCConverterCells.h"
#include "Support/TypedDataWrapper/TDWType.h"

#include <cstdint>
#include <initializer_list>

namespace Tavro {
namespace DSI {
namespace SqlToCBulkShapes {

using Support::SqlToCShape;
using Support::TypeSets::Types;
namespace Cells = Support::SqlToCCells;

struct Shape
{
    char name;
    SqlToCShape kind;
    uint16_t members;
};

constexpr Shape A{'A', SqlToCShape::PLAIN, Cells::SPR | Cells::CPR};
constexpr Shape B{'B', SqlToCShape::HELPER, Cells::SPR | Cells::CPR};
constexpr Shape C{'C', SqlToCShape::PLAIN, Cells::LEN};
constexpr Shape D{'D', SqlToCShape::PLAIN, Cells::SPR | Cells::CENC};
constexpr Shape E{'E', SqlToCShape::PLAIN, Cells::SPR | Cells::CPR | Cells::CENC};
constexpr Shape F{'F', SqlToCShape::HELPER, Cells::NO};
constexpr Shape G{'G', SqlToCShape::PLAIN, Cells::NO};
constexpr Shape H{'H', SqlToCShape::PLAIN, Cells::CENC};
constexpr Shape I{'I', SqlToCShape::PLAIN, Cells::CLP | Cells::CPR};
constexpr Shape J{'J', SqlToCShape::PLAIN, Cells::CPR | Cells::CSC};
constexpr Shape K{'K', SqlToCShape::PLAIN, Cells::CLP};
constexpr Shape L{'L', SqlToCShape::PLAIN, Cells::LEN | Cells::CENC};
constexpr Shape M{'M', SqlToCShape::HELPER, Cells::LEN};
constexpr Shape N{'N', SqlToCShape::PLAIN, Cells::LEN | Cells::DM};

/// Cells of one shape: every source of the first set with every target of
/// the second.
struct ShapedGroup
{
    Shape shape;
    uint64_t sqlTypes;
    uint64_t cTypes;
    /// Members of the shape the cells' routine never reads.
    uint16_t unread;
    /// Members the cells hold beyond their shape.
    uint16_t widened;
};

constexpr ShapedGroup Shaped(Shape in_shape, std::initializer_list<Types> in_sql, std::initializer_list<Types> in_c,
                             uint16_t in_unread = Cells::NO, uint16_t in_widened = Cells::NO)
{
    return ShapedGroup{in_shape, Support::TypeSets::Bits(in_sql, Cells::FIRST_SQL),
                       Support::TypeSets::Bits(in_c, Cells::FIRST_C), in_unread, in_widened};
}

using namespace Support;

constexpr Types TIMESTAMP{TDW_SQL_TYPE_TIMESTAMP};
constexpr Types TIME{TDW_SQL_TYPE_TIME};
constexpr Types DATE{TDW_SQL_TYPE_DATE};
constexpr Types APPROXIMATE{TDW_SQL_REAL, TDW_SQL_DOUBLE};

/// The rows of REAL, FLOAT, DOUBLE, DATE, TIME and TIMESTAMP.
constexpr ShapedGroup DATE_TIME_APPROXIMATE[] = {
    // The timestamp structure cuts the fraction to the column's precision.
    Shaped(A, {TIMESTAMP}, {{TDW_C_TYPE_TIMESTAMP}}, Cells::CPR),
    Shaped(B, {TIMESTAMP, TIME}, {{TDW_C_CHAR}}, Cells::CPR),
    Shaped(B, {TIMESTAMP}, {{TDW_C_TYPE_DATE}, {TDW_C_TYPE_TIME}}, Cells::SPR | Cells::CPR),
    Shaped(B, {TIME}, {{TDW_C_TYPE_TIME}}, Cells::SPR | Cells::CPR),
    // Time into a timestamp cuts the fraction to the buffer's precision.
    Shaped(B, {TIME}, {{TDW_C_TYPE_TIMESTAMP}}, Cells::SPR),
    Shaped(C, {TIMESTAMP, TIME, DATE, APPROXIMATE}, {{TDW_C_BINARY}}),
    Shaped(D, {TIMESTAMP}, {{TDW_C_WCHAR}}),
    Shaped(E, {TIME}, {{TDW_C_WCHAR}}, Cells::CPR),
    Shaped(F, {DATE}, {{TDW_C_CHAR}, {TDW_C_TYPE_TIMESTAMP}}),
    Shaped(G, {DATE}, {{TDW_C_TYPE_DATE}}),
    Shaped(G, {APPROXIMATE},
           {{TDW_C_CHAR},
            {TDW_C_BIT},
            {TDW_C_STINYINT, TDW_C_DOUBLE},
            {TDW_C_INTERVAL_DAY_TO_HOUR, TDW_C_INTERVAL_DAY_TO_SECOND},
            {TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_C_INTERVAL_HOUR_TO_SECOND},
            {TDW_C_INTERVAL_MINUTE_TO_SECOND},
            {TDW_C_INTERVAL_YEAR_TO_MONTH}}),
    Shaped(H, {DATE, APPROXIMATE}, {{TDW_C_WCHAR}}),
    // Only seconds have a fraction to read the buffer's precision for.
    Shaped(I, {APPROXIMATE},
           {{TDW_C_INTERVAL_DAY},
            {TDW_C_INTERVAL_HOUR},
            {TDW_C_INTERVAL_MINUTE},
            {TDW_C_INTERVAL_MONTH},
            {TDW_C_INTERVAL_YEAR}},
           Cells::CPR),
    Shaped(I, {APPROXIMATE}, {{TDW_C_INTERVAL_SECOND}}),
    Shaped(J, {APPROXIMATE}, {{TDW_C_NUMERIC}}),
};

constexpr Types SINTEGER{TDW_SQL_SINTEGER};
constexpr Types UINTEGER{TDW_SQL_UINTEGER};
constexpr Types SBIGINT{TDW_SQL_SBIGINT};
constexpr Types UBIGINT{TDW_SQL_UBIGINT};
constexpr Types WIDE_INTEGERS{TDW_SQL_SINTEGER, TDW_SQL_UBIGINT};
constexpr Types TINY_TARGETS{TDW_C_STINYINT, TDW_C_TINYINT};
constexpr Types SHORT_TARGETS{TDW_C_SSHORT, TDW_C_SHORT};
constexpr Types FLOATING_TARGETS{TDW_C_FLOAT, TDW_C_DOUBLE};

/// The rows of SINTEGER, UINTEGER, SBIGINT and UBIGINT: only the
/// interval-with-seconds pair INTEGER to MINUTE TO SECOND has no cell.
constexpr ShapedGroup WIDE_INTEGER[] = {
    Shaped(C, {WIDE_INTEGERS}, {{TDW_C_CHAR}, {TDW_C_BINARY}}),
    Shaped(F, {UBIGINT}, {TINY_TARGETS, {TDW_C_SBIGINT}, SHORT_TARGETS, {TDW_C_SLONG, TDW_C_LONG}}),
    Shaped(F, {SBIGINT}, {TINY_TARGETS, {TDW_C_UBIGINT}, SHORT_TARGETS, {TDW_C_SLONG, TDW_C_LONG}}),
    Shaped(F, {UINTEGER}, {TINY_TARGETS, SHORT_TARGETS, {TDW_C_SLONG}, {TDW_C_LONG}}),
    Shaped(F, {SINTEGER}, {TINY_TARGETS, {TDW_C_UBIGINT}, SHORT_TARGETS, {TDW_C_ULONG}}),
    Shaped(G, {UBIGINT, SBIGINT, UINTEGER}, {{TDW_C_INTERVAL_MINUTE_TO_SECOND}}),
    Shaped(G, {WIDE_INTEGERS},
           {{TDW_C_BIT},
            FLOATING_TARGETS,
            {TDW_C_INTERVAL_DAY_TO_HOUR, TDW_C_INTERVAL_DAY_TO_SECOND},
            {TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_C_INTERVAL_HOUR_TO_SECOND},
            {TDW_C_INTERVAL_YEAR_TO_MONTH}}),
    Shaped(G, {UBIGINT}, {{TDW_C_UBIGINT}}),
    Shaped(G, {SBIGINT}, {{TDW_C_SBIGINT}}),
    Shaped(G, {UINTEGER}, {{TDW_C_SBIGINT, TDW_C_UBIGINT}, {TDW_C_ULONG}}),
    Shaped(G, {SINTEGER}, {{TDW_C_SBIGINT}, {TDW_C_SLONG}, {TDW_C_LONG}}),
    Shaped(J, {WIDE_INTEGERS}, {{TDW_C_NUMERIC}}),
    Shaped(K, {WIDE_INTEGERS},
           {{TDW_C_INTERVAL_DAY},
            {TDW_C_INTERVAL_HOUR},
            {TDW_C_INTERVAL_MINUTE},
            {TDW_C_INTERVAL_MONTH, TDW_C_INTERVAL_YEAR}}),
    Shaped(L, {WIDE_INTEGERS}, {{TDW_C_WCHAR}}),
};

constexpr Types STINYINT{TDW_SQL_STINYINT};
constexpr Types UTINYINT{TDW_SQL_UTINYINT};
constexpr Types SSMALLINT{TDW_SQL_SSMALLINT};
constexpr Types USMALLINT{TDW_SQL_USMALLINT};
constexpr Types NARROW_INTEGERS{TDW_SQL_STINYINT, TDW_SQL_USMALLINT};

/// The rows of STINYINT, UTINYINT, SSMALLINT and USMALLINT: every target
/// but the date-times and GUID. A narrowing target takes the range-checked
/// helper; a target wide enough for every source value a plain copy.
constexpr ShapedGroup NARROW_INTEGER[] = {
    Shaped(C, {NARROW_INTEGERS}, {{TDW_C_CHAR}, {TDW_C_BINARY}}),
    Shaped(F, {STINYINT}, {{TDW_C_UTINYINT, TDW_C_TINYINT}, {TDW_C_UBIGINT}, {TDW_C_USHORT}, {TDW_C_ULONG}}),
    Shaped(F, {UTINYINT}, {{TDW_C_STINYINT}}),
    Shaped(F, {SSMALLINT}, {{TDW_C_STINYINT, TDW_C_TINYINT}, {TDW_C_UBIGINT}, {TDW_C_USHORT}, {TDW_C_ULONG}}),
    Shaped(F, {USMALLINT}, {{TDW_C_STINYINT, TDW_C_TINYINT}, {TDW_C_SSHORT}, {TDW_C_SHORT}}),
    Shaped(G, {NARROW_INTEGERS},
           {{TDW_C_BIT},
            FLOATING_TARGETS,
            {TDW_C_INTERVAL_DAY_TO_HOUR, TDW_C_INTERVAL_DAY_TO_SECOND},
            {TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_C_INTERVAL_HOUR_TO_SECOND},
            {TDW_C_INTERVAL_MINUTE_TO_SECOND},
            {TDW_C_INTERVAL_YEAR_TO_MONTH}}),
    Shaped(G, {STINYINT, SSMALLINT}, {{TDW_C_SBIGINT}, {TDW_C_SSHORT}, {TDW_C_SHORT, TDW_C_SLONG}, {TDW_C_LONG}}),
    Shaped(G, {STINYINT}, {{TDW_C_STINYINT}}),
    Shaped(G, {UTINYINT}, {{TDW_C_UTINYINT, TDW_C_LONG}}),
    Shaped(G, {USMALLINT}, {{TDW_C_SBIGINT, TDW_C_UBIGINT}, {TDW_C_USHORT}, {TDW_C_SLONG, TDW_C_LONG}}),
    Shaped(J, {NARROW_INTEGERS}, {{TDW_C_NUMERIC}}),
    Shaped(K, {NARROW_INTEGERS},
           {{TDW_C_INTERVAL_DAY},
            {TDW_C_INTERVAL_HOUR},
            {TDW_C_INTERVAL_MINUTE},
            {TDW_C_INTERVAL_MONTH, TDW_C_INTERVAL_YEAR}}),
    Shaped(L, {NARROW_INTEGERS}, {{TDW_C_WCHAR}}),
};

constexpr Types BIT{TDW_SQL_BIT};
constexpr Types BINARIES{TDW_SQL_BINARY, TDW_SQL_LONGVARBINARY};
constexpr Types EXACT{TDW_SQL_NUMERIC, TDW_SQL_DECIMAL};

/// The rows of BIT, BINARY, VARBINARY, LONGVARBINARY, NUMERIC and DECIMAL.
/// BIT into WCHAR and the binary sources into WCHAR write in the driver
/// manager's encoding of the moment the converter is built.
constexpr ShapedGroup EXACT_BINARY_BIT[] = {
    Shaped(C, {BINARIES}, {{TDW_C_CHAR}, {TDW_C_BINARY}}),
    Shaped(C, {EXACT}, {{TDW_C_BINARY}}),
    // Exact text reads the column's scale besides.
    Shaped(G, {EXACT}, {{TDW_C_CHAR}}, Cells::NO, Cells::SSC),
    Shaped(G, {EXACT},
           {{TDW_C_BIT},
            {TDW_C_STINYINT, TDW_C_ULONG},
            {TDW_C_FLOAT, TDW_C_DOUBLE},
            {TDW_C_INTERVAL_DAY_TO_HOUR, TDW_C_INTERVAL_DAY_TO_SECOND},
            {TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_C_INTERVAL_HOUR_TO_SECOND},
            {TDW_C_INTERVAL_MINUTE_TO_SECOND},
            {TDW_C_INTERVAL_YEAR_TO_MONTH}}),
    Shaped(G, {BIT},
           {{TDW_C_BIT},
            {TDW_C_INTERVAL_DAY_TO_HOUR, TDW_C_INTERVAL_DAY_TO_SECOND},
            {TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_C_INTERVAL_HOUR_TO_SECOND},
            {TDW_C_INTERVAL_MINUTE_TO_SECOND},
            {TDW_C_INTERVAL_YEAR_TO_MONTH}}),
    Shaped(H, {EXACT}, {{TDW_C_WCHAR}}, Cells::NO, Cells::SSC),
    Shaped(I, {EXACT},
           {{TDW_C_INTERVAL_DAY},
            {TDW_C_INTERVAL_HOUR},
            {TDW_C_INTERVAL_MINUTE},
            {TDW_C_INTERVAL_MONTH, TDW_C_INTERVAL_YEAR}}),
    Shaped(J, {EXACT}, {{TDW_C_NUMERIC}}),
    Shaped(K, {BIT},
           {{TDW_C_INTERVAL_DAY},
            {TDW_C_INTERVAL_HOUR},
            {TDW_C_INTERVAL_MINUTE},
            {TDW_C_INTERVAL_MONTH, TDW_C_INTERVAL_YEAR}}),
    Shaped(M, {BIT}, {{TDW_C_CHAR}, {TDW_C_BINARY, TDW_C_DOUBLE}}),
    Shaped(N, {BIT, BINARIES}, {{TDW_C_WCHAR}}),
};

/// Whether the cell (S, C) is of the group's shape: the same functor kind,
/// every member it reads and none beyond the shape but the widened ones.
constexpr bool HasShape(const ShapedGroup& in_group, int32_t in_sql, int32_t in_c)
{
    const SqlToCCell cell = GetSqlToCCell(in_sql, in_c);
    const uint16_t read = static_cast<uint16_t>(in_group.shape.members & ~in_group.unread);
    const uint16_t allowed = static_cast<uint16_t>(in_group.shape.members | in_group.widened);
    return in_group.shape.kind == cell.shape && read == (cell.members & read) && 0 == (cell.members & ~allowed);
}

constexpr bool InGroup(const ShapedGroup& in_group, int32_t in_sql, int32_t in_c)
{
    return (in_group.sqlTypes >> (in_sql - Cells::FIRST_SQL) & 1) && (in_group.cTypes >> (in_c - Cells::FIRST_C) & 1);
}

/// Every bulk cell of the rows FirstSql to LastSql has exactly one group,
/// and is of its shape; every pair of a group has a bulk cell; returns the
/// cells. The per-value cells the bulk table leaves out have no group.
template <size_t N>
constexpr int32_t CountShapedCells(const ShapedGroup (&in_groups)[N], int32_t in_firstSql, int32_t in_lastSql)
{
    int32_t cells = 0;
    for (int32_t sql = in_firstSql; sql <= in_lastSql; ++sql)
    {
        for (int32_t c = Cells::FIRST_C; c <= Cells::LAST_C; ++c)
        {
            int32_t groups = 0;
            bool shaped = true;
            for (const ShapedGroup& group : in_groups)
            {
                if (InGroup(group, sql, c))
                {
                    ++groups;
                    shaped = shaped && HasShape(group, sql, c);
                }
            }
            const bool hasCell = SqlToCBulkCells::Holds(sql, c);
            if (groups != (hasCell ? 1 : 0) || !shaped)
            {
                return -1;
            }
            cells += hasCell ? 1 : 0;
        }
    }
    return cells;
}

} // namespace SqlToCBulkShapes
} // namespace DSI
} // namespace Tavro
