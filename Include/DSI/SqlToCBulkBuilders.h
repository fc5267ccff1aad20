// The builders of bulk converters and the table the factory looks them up
// in. The table is filled from the per-value cell table (SqlToCCells) by the
// walk that fills the per-value converter table, and each builder makes its
// functor exactly as the per-value builder of its cell does, so the two
// paths copy the same state and run the same routines. The per-value table
// less three cells: CHAR, NUMERIC and DECIMAL into TDW_C_LONG convert one
// value at a time only.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCBuilders.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCConverterCells.h"
#include "Support/TypedDataWrapper/ISqlToCBulkConverter.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlToCBulkConverter.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWType.h"

#include <cstdint>

namespace Tavro {
namespace DSI {

class IConnection;

typedef Support::AutoPtr<Support::ISqlToCBulkConverter> (*SqlToCBulkBuilderFunc)(IConnection&,
                                                                                   const Support::SqlTypeMetadata&,
                                                                                   const Support::SqlCTypeMetadata&);

/// Rows by SQL type, cells by C type; an empty cell has no bulk converter.
typedef SqlToCBulkBuilderFunc SqlToCBulkBuilderTable[Support::TDW_TYPE_COUNT][Support::TDW_TYPE_COUNT];

/// The cells with a bulk converter: every per-value cell but three.
struct SqlToCBulkCells
{
    static constexpr bool Holds(int32_t in_sql, int32_t in_c)
    {
        const bool oneValueAtATime = Support::TDW_C_LONG == in_c &&
                                     (Support::TDW_SQL_CHAR == in_sql || Support::TDW_SQL_NUMERIC == in_sql ||
                                      Support::TDW_SQL_DECIMAL == in_sql);
        return Support::SqlToCShape::NONE != Support::GetSqlToCCell(in_sql, in_c).shape && !oneValueAtATime;
    }
};

/// The builder of the bulk cell (S, C). The connection is not read.
template <Support::TDWType S, Support::TDWType C>
struct SqlToCBulkBuilder
{
    static Support::AutoPtr<Support::ISqlToCBulkConverter> Builder(IConnection&,
                                                                   const Support::SqlTypeMetadata& in_sqlMeta,
                                                                   const Support::SqlCTypeMetadata& in_cMeta)
    {
        typedef Support::AutoPtr<Support::ISqlToCBulkConverter> Result;
        if constexpr (Support::SqlToCShape::CHARACTER_COPY == Support::GetSqlToCCell(S, C).shape)
        {
            return Support::MakeIdentCharFunctor(
                in_sqlMeta.GetEncoding(), in_cMeta.GetEncoding(), Support::GetSqlToCTargetLength(in_cMeta),
                [](auto in_tag, auto... in_functorArgs) {
                    typedef typename decltype(in_tag)::Functor Functor;
                    return Result(new Support::SqlToCBulkConverter<Functor, false>(in_functorArgs...));
                });
        }
        else
        {
            typedef Support::SqlToCPairFunctor<S, C> Pair;
            return Result(
                Pair::template New<Support::SqlToCBulkConverter<typename Pair::Functor, false>>(in_sqlMeta, in_cMeta));
        }
    }
};

/// Stores the bulk builders of the rows FirstSql to LastSql. Each source
/// family calls it for its rows from a translation unit of its own.
template <int32_t FirstSql, int32_t LastSql>
void RegisterSqlToCBulkRows(SqlToCBulkBuilderTable& io_table)
{
    Support::WalkSqlToCCells<SqlToCBulkCells, FirstSql, LastSql, SqlToCBulkBuilder>(io_table);
}

} // namespace DSI
} // namespace Tavro
