// The builders of SQL-to-C converters. A builder makes the converter of one
// pair from the column's SqlTypeMetadata and the buffer's SqlCTypeMetadata:
// it reads the metadata once, copies into the functor the state the pair's
// cell names, fixes the converter's length word and hands the converter to
// the caller. Builders check nothing; a value a routine cannot use is
// reported by that routine when it converts.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/EncodingInfo.h"
#include "Support/TypedDataWrapper/Conversions/ConversionFunctors.h"
#include "Support/TypedDataWrapper/Conversions/OdbcCStructures.h"
#include "Support/TypedDataWrapper/Conversions/QenSqlToCConverter.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCConverterCells.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"

#include <cstdint>
#include <type_traits>
#include <utility>

namespace Tavro {
namespace Support {

class SqlCTypeMetadata;
class SqlTypeMetadata;

/// The length word of a converter into the buffer: the C type's fixed size
/// when it is fixed-size, whatever length the application declared, else
/// the application's buffer length in bytes.
int64_t GetSqlToCTargetLength(const SqlCTypeMetadata& in_cMeta);

/// Every value a functor's state can take, read from the two metadata
/// objects when the converter is built. A functor with state is constructed
/// from it and copies the values its cell names (SqlToCMember).
struct SqlToCFunctorState
{
    SqlToCFunctorState(const SqlTypeMetadata& in_sqlMeta, const SqlCTypeMetadata& in_cMeta);

    int64_t m_targetLength;
    uint64_t m_cLeadingPrecision;
    /// 2 when the buffer's type is TDW_C_DEFAULT, else m_cLeadingPrecision.
    uint64_t m_cLeadingPrecisionOr2;
    int16_t m_cPrecision;
    /// 6 (ODBC's default fractional precision) when the buffer's type is
    /// TDW_C_DEFAULT, else m_cPrecision.
    int16_t m_cPrecisionOr6;
    int16_t m_cScale;
    EncodingType m_cEncoding;
    EncodingType m_sqlEncoding;
    uint64_t m_sqlLeadingPrecision;
    int16_t m_sqlPrecision;
    /// tavro_wstring::s_driverManagerEncoding now.
    EncodingType m_driverManagerEncoding;
};

/// The buffer's length, for result functors that read nothing else of
/// their state.
class SqlToCTargetLengthBase
{
public:
    explicit SqlToCTargetLengthBase(int64_t in_targetLength) : m_targetLength(in_targetLength) {}
    explicit SqlToCTargetLengthBase(const SqlToCFunctorState& in_state) : m_targetLength(in_state.m_targetLength) {}

    int64_t GetTargetLength() const { return m_targetLength; }

protected:
    int64_t m_targetLength;
};

/// The buffer's length and the driver manager's wide encoding, for result
/// functors that write wide text in that encoding.
class SqlToCDriverManagerTextBase : public SqlToCTargetLengthBase
{
public:
    SqlToCDriverManagerTextBase(EncodingType in_encoding, int64_t in_targetLength)
        : SqlToCTargetLengthBase(in_targetLength), m_encoding(in_encoding)
    {
    }
    explicit SqlToCDriverManagerTextBase(const SqlToCFunctorState& in_state)
        : SqlToCDriverManagerTextBase(in_state.m_driverManagerEncoding, in_state.m_targetLength)
    {
    }

    EncodingType GetEncoding() const { return m_encoding; }

protected:
    EncodingType m_encoding;
};

/// The builder of the cell (S, C), made for every cell a family registers.
template <TDWType S, TDWType C>
struct QenSqlToCDefaultBuilder
{
    static AutoPtr<ISqlToCConverter> Builder(const SqlTypeMetadata& in_sqlMeta, const SqlCTypeMetadata& in_cMeta)
    {
        typedef SqlToCFunctor<S, C> Functor;
        constexpr SqlToCCell cell = GetSqlToCCell(S, C);
        static_assert(SqlToCShape::PLAIN == cell.shape || SqlToCShape::HELPER == cell.shape,
                      "the pair has no cell of its own");
        static_assert(IsHelperDerivedFunctor<Functor> == (SqlToCShape::HELPER == cell.shape),
                      "the functor's shape differs from its cell's");
        constexpr bool hasState = SQL_TO_C_NO_MEMBERS != cell.members;
        static_assert(hasState == std::is_constructible<Functor, const SqlToCFunctorState&>::value,
                      "a functor with state is made from SqlToCFunctorState, one without by default");

        const int64_t targetLength = GetSqlToCTargetLength(in_cMeta);
        if constexpr (hasState)
        {
            return AutoPtr<ISqlToCConverter>(
                new QenSqlToCConverter<Functor>(targetLength, SqlToCFunctorState(in_sqlMeta, in_cMeta)));
        }
        else
        {
            (void)in_sqlMeta;
            return AutoPtr<ISqlToCConverter>(new QenSqlToCConverter<Functor>(targetLength));
        }
    }
};

/// The builder of the twelve character-to-character cells: a copy of code
/// units when the two encodings are equal (1, 2 or 4 bytes each), a
/// transcoding functor when they differ, even between two narrow types.
AutoPtr<ISqlToCConverter> SqlToCIdentCharCvtBuilder(const SqlTypeMetadata& in_sqlMeta,
                                                    const SqlCTypeMetadata& in_cMeta);

namespace Impl {

template <SqlToCFamily Family, template <TDWType, TDWType> class Builder, int32_t Sql, int32_t... Cs>
void RegisterSqlToCRow(SqlToCConverterTable& io_table, std::integer_sequence<int32_t, Cs...>)
{
    (
        [&io_table]() {
            constexpr SqlToCCell cell = GetSqlToCCell(Sql, Cs);
            if constexpr (Family == cell.family &&
                          (SqlToCShape::PLAIN == cell.shape || SqlToCShape::HELPER == cell.shape))
            {
                io_table[Sql][Cs] = &Builder<static_cast<TDWType>(Sql), static_cast<TDWType>(Cs)>::Builder;
            }
        }(),
        ...);
}

template <SqlToCFamily Family, template <TDWType, TDWType> class Builder, int32_t First, int32_t... Offsets>
void RegisterSqlToCRows(SqlToCConverterTable& io_table, std::integer_sequence<int32_t, Offsets...>)
{
    (RegisterSqlToCRow<Family, Builder, First + Offsets>(
         io_table, std::make_integer_sequence<int32_t, SqlToCCells::LAST_C + 1>()),
     ...);
}

} // namespace Impl

/// Stores Builder<S, C>::Builder (the pair builder) in every cell of Family
/// whose SQL type lies in FirstSql to LastSql. A family's builders can be
/// spread over several translation units by calling this for parts of its
/// rows.
template <SqlToCFamily Family, int32_t FirstSql = SqlToCCells::FIRST_SQL, int32_t LastSql = SqlToCCells::LAST_SQL,
          template <TDWType, TDWType> class Builder = QenSqlToCDefaultBuilder>
void RegisterSqlToCCells(SqlToCConverterTable& io_table)
{
    static_assert(SqlToCCells::FIRST_SQL <= FirstSql && FirstSql <= LastSql && LastSql <= SqlToCCells::LAST_SQL,
                  "rows of SQL types only");
    Impl::RegisterSqlToCRows<Family, Builder, FirstSql>(io_table,
                                                        std::make_integer_sequence<int32_t, LastSql - FirstSql + 1>());
}

/// Whether the family's cells are in the table the factory builds.
bool IsSqlToCFamilyRegistered(SqlToCFamily in_family);

} // namespace Support
} // namespace Tavro
