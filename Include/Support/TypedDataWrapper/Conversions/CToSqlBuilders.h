// The builders of C-to-SQL converters (parameters). A builder makes the
// converter of one pair from the buffer's SqlCTypeMetadata and the column's
// SqlTypeMetadata: the functor copies the values it needs out of the two
// while it is constructed and never refers back to them. Builders check
// nothing of their own; a value a routine cannot use is reported by that
// routine when it converts.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/Conversions/CToSqlConverterCells.h"
#include "Support/TypedDataWrapper/Conversions/QenCToSqlConverter.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"

#include <cstdint>
#include <type_traits>
#include <utility>

namespace Tavro {
namespace Support {

class SqlCTypeMetadata;
class SqlTypeMetadata;

/// The builder of the cell (C, S), made for every cell a family registers.
/// CToSqlFunctor<C, S> is constructed from the two metadata objects when it
/// has state, and by default otherwise.
template <TDWType C, TDWType S>
struct QenCToSqlDefaultBuilder
{
    static AutoPtr<ICToSqlConverter> Builder(const SqlCTypeMetadata& in_cMeta, const SqlTypeMetadata& in_sqlMeta)
    {
        typedef CToSqlFunctor<C, S> Functor;
        constexpr CToSqlCell cell = GetCToSqlCell(C, S);
        static_assert(CToSqlForm::NONE != cell.form && CToSqlFamily::CHARACTER_COPY != cell.family,
                      "the pair has no cell of its own");
        if constexpr (std::is_constructible<Functor, const SqlCTypeMetadata&, const SqlTypeMetadata&>::value)
        {
            return AutoPtr<ICToSqlConverter>(new QenCToSqlConverter<Functor>(in_cMeta, in_sqlMeta));
        }
        else
        {
            static_assert(std::is_default_constructible<Functor>::value,
                          "a functor without state is made by default, one with state from the two metadata");
            (void)in_cMeta;
            (void)in_sqlMeta;
            return AutoPtr<ICToSqlConverter>(new QenCToSqlConverter<Functor>());
        }
    }
};

/// The builder of the twelve text-to-text cells: a copy of the bytes when
/// the buffer's encoding equals the SQL type's (whatever the two types),
/// else a transcoding functor with a stream converter kept between values.
AutoPtr<ICToSqlConverter> CToSqlIdentCharCvtBuilder(const SqlCTypeMetadata& in_cMeta,
                                                    const SqlTypeMetadata& in_sqlMeta);

namespace Impl {

template <CToSqlFamily Family, template <TDWType, TDWType> class Builder, int32_t C, int32_t FirstSql,
          int32_t... Offsets>
void RegisterCToSqlRow(CToSqlConverterTable& io_table, std::integer_sequence<int32_t, Offsets...>)
{
    (
        [&io_table]() {
            constexpr int32_t sql = FirstSql + Offsets;
            constexpr CToSqlCell cell = GetCToSqlCell(C, sql);
            if constexpr (Family == cell.family && CToSqlForm::NONE != cell.form)
            {
                io_table[C][sql] = &Builder<static_cast<TDWType>(C), static_cast<TDWType>(sql)>::Builder;
            }
        }(),
        ...);
}

template <CToSqlFamily Family, template <TDWType, TDWType> class Builder, int32_t FirstSql, int32_t LastSql,
          int32_t FirstC, int32_t... Offsets>
void RegisterCToSqlRows(CToSqlConverterTable& io_table, std::integer_sequence<int32_t, Offsets...>)
{
    (RegisterCToSqlRow<Family, Builder, FirstC + Offsets, FirstSql>(
         io_table, std::make_integer_sequence<int32_t, LastSql - FirstSql + 1>()),
     ...);
}

} // namespace Impl

/// Stores Builder<C, S>::Builder in every cell of Family whose C type lies in
/// FirstC to LastC and whose SQL type lies in FirstSql to LastSql. A family's
/// builders can be spread over several translation units by calling this
/// for parts of its rows.
template <CToSqlFamily Family, int32_t FirstC = CToSqlCells::FIRST_C, int32_t LastC = CToSqlCells::LAST_C,
          int32_t FirstSql = CToSqlCells::FIRST_SQL, int32_t LastSql = CToSqlCells::LAST_SQL,
          template <TDWType, TDWType> class Builder = QenCToSqlDefaultBuilder>
void RegisterCToSqlCells(CToSqlConverterTable& io_table)
{
    static_assert(CToSqlCells::FIRST_C <= FirstC && FirstC <= LastC && LastC <= CToSqlCells::LAST_C,
                  "rows of C types only");
    static_assert(CToSqlCells::FIRST_SQL <= FirstSql && FirstSql <= LastSql && LastSql <= CToSqlCells::LAST_SQL,
                  "columns of SQL types only");
    Impl::RegisterCToSqlRows<Family, Builder, FirstSql, LastSql, FirstC>(
        io_table, std::make_integer_sequence<int32_t, LastC - FirstC + 1>());
}

/// Whether every cell of the family is in the table the factory builds.
bool IsCToSqlFamilyRegistered(CToSqlFamily in_family);

} // namespace Support
} // namespace Tavro
