// The builders of SQL-to-C converters. A builder makes the converter of one
// pair from the column's SqlTypeMetadata and the buffer's SqlCTypeMetadata:
// it reads the metadata once, copies into the functor the state the pair's
// cell names, fixes the converter's length word and hands the converter to
// the caller. Builders check nothing; a value a routine cannot use is
// reported by that routine when it converts.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/EncodingInfo.h"
#include "Support/TypedDataWrapper/Conversions/CharacterConversionFunctors.h"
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
    int16_t m_sqlScale;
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

/// The functor of the pair cell (S, C) and how a converter of it is made:
/// the functor from the state of the two metadata objects when its cell
/// names members, by default when not. Every converter of a pair cell, one
/// value at a time or a segment at a time, is made here, so the two paths
/// copy the same state.
template <TDWType S, TDWType C>
struct SqlToCPairFunctor
{
    typedef SqlToCFunctor<S, C> Functor;
    static constexpr SqlToCCell CELL = GetSqlToCCell(S, C);
    static_assert(SqlToCShape::PLAIN == CELL.shape || SqlToCShape::HELPER == CELL.shape,
                  "the pair has no cell of its own");
    static_assert(IsHelperDerivedFunctor<Functor> == (SqlToCShape::HELPER == CELL.shape),
                  "the functor's shape differs from its cell's");
    static constexpr bool HAS_STATE = SQL_TO_C_NO_MEMBERS != CELL.members;
    static_assert(HAS_STATE == std::is_constructible<Functor, const SqlToCFunctorState&>::value,
                  "a functor with state is made from SqlToCFunctorState, one without by default");

    /// new Converter(in_leading..., then the functor's state if it has one).
    template <class Converter, class... Leading>
    static Converter* New(const SqlTypeMetadata& in_sqlMeta, const SqlCTypeMetadata& in_cMeta, Leading... in_leading)
    {
        if constexpr (HAS_STATE)
        {
            return new Converter(in_leading..., SqlToCFunctorState(in_sqlMeta, in_cMeta));
        }
        else
        {
            (void)in_sqlMeta;
            (void)in_cMeta;
            return new Converter(in_leading...);
        }
    }
};

/// The builder of the cell (S, C), made for every cell a family registers.
template <TDWType S, TDWType C>
struct QenSqlToCDefaultBuilder
{
    static AutoPtr<ISqlToCConverter> Builder(const SqlTypeMetadata& in_sqlMeta, const SqlCTypeMetadata& in_cMeta)
    {
        typedef SqlToCPairFunctor<S, C> Pair;
        return AutoPtr<ISqlToCConverter>(Pair::template New<QenSqlToCConverter<typename Pair::Functor>>(
            in_sqlMeta, in_cMeta, GetSqlToCTargetLength(in_cMeta)));
    }
};

/// Names a functor type to a maker.
template <class F>
struct SqlToCFunctorTag
{
    typedef F Functor;
};

/// The functor of a character-to-character cell, chosen by the two
/// encodings alone: in_make(SqlToCFunctorTag<F>(), F's constructor
/// arguments...) with a copy of code units when the encodings are equal (1,
/// 2 or 4 bytes each), with a transcoding functor when they differ, even
/// between two narrow types. Every converter of these cells chooses here.
template <class Make>
auto MakeIdentCharFunctor(EncodingType in_sqlEncoding, EncodingType in_cEncoding, int64_t in_targetLength,
                          Make&& in_make)
{
    if (in_sqlEncoding != in_cEncoding)
    {
        return in_make(SqlToCFunctorTag<CharToFromWCharCvtFunctor>(), in_sqlEncoding, in_cEncoding);
    }
    switch (EncodingInfo::GetNumBytesInCodeUnit(in_sqlEncoding))
    {
    case 1:
        return in_make(SqlToCFunctorTag<CharToCharIdentEncCvtFunctor<1>>(), in_targetLength);
    case 2:
        return in_make(SqlToCFunctorTag<CharToCharIdentEncCvtFunctor<2>>(), in_targetLength);
    default:
        return in_make(SqlToCFunctorTag<CharToCharIdentEncCvtFunctor<4>>(), in_targetLength);
    }
}

/// The builder of the twelve character-to-character cells: a copy of code
/// units when the two encodings are equal (1, 2 or 4 bytes each), a
/// transcoding functor when they differ, even between two narrow types.
AutoPtr<ISqlToCConverter> SqlToCIdentCharCvtBuilder(const SqlTypeMetadata& in_sqlMeta,
                                                    const SqlCTypeMetadata& in_cMeta);

/// The cells of one family that a pair builder serves (the character copies
/// have a builder of their own).
template <SqlToCFamily Family>
struct FamilyPairCells
{
    static constexpr bool Holds(int32_t in_sql, int32_t in_c)
    {
        const SqlToCCell cell = GetSqlToCCell(in_sql, in_c);
        return Family == cell.family && (SqlToCShape::PLAIN == cell.shape || SqlToCShape::HELPER == cell.shape);
    }
};

namespace Impl {

template <class Select, template <TDWType, TDWType> class Builder, int32_t Sql, class Table, int32_t... Cs>
void WalkSqlToCRow(Table& io_table, std::integer_sequence<int32_t, Cs...>)
{
    (
        [&io_table]() {
            if constexpr (Select::Holds(Sql, Cs))
            {
                io_table[Sql][Cs] = &Builder<static_cast<TDWType>(Sql), static_cast<TDWType>(Cs)>::Builder;
            }
        }(),
        ...);
}

template <class Select, template <TDWType, TDWType> class Builder, int32_t First, class Table, int32_t... Offsets>
void WalkSqlToCRows(Table& io_table, std::integer_sequence<int32_t, Offsets...>)
{
    (WalkSqlToCRow<Select, Builder, First + Offsets>(io_table,
                                                     std::make_integer_sequence<int32_t, SqlToCCells::LAST_C + 1>()),
     ...);
}

} // namespace Impl

/// Stores Builder<S, C>::Builder in every cell [S][C] of io_table, for S in
/// FirstSql to LastSql, that Select::Holds(S, C) names. The walk of every
/// table filled from the cell table: the per-value converter table, and any
/// table of other builders whose elements take Builder<S, C>::Builder.
template <class Select, int32_t FirstSql, int32_t LastSql, template <TDWType, TDWType> class Builder, class Table>
void WalkSqlToCCells(Table& io_table)
{
    static_assert(SqlToCCells::FIRST_SQL <= FirstSql && FirstSql <= LastSql && LastSql <= SqlToCCells::LAST_SQL,
                  "rows of SQL types only");
    Impl::WalkSqlToCRows<Select, Builder, FirstSql>(io_table,
                                                    std::make_integer_sequence<int32_t, LastSql - FirstSql + 1>());
}

/// Stores Builder<S, C>::Builder (the pair builder) in every cell of Family
/// whose SQL type lies in FirstSql to LastSql. A family's builders can be
/// spread over several translation units by calling this for parts of its
/// rows.
template <SqlToCFamily Family, int32_t FirstSql = SqlToCCells::FIRST_SQL, int32_t LastSql = SqlToCCells::LAST_SQL,
          template <TDWType, TDWType> class Builder = QenSqlToCDefaultBuilder>
void RegisterSqlToCCells(SqlToCConverterTable& io_table)
{
    WalkSqlToCCells<FamilyPairCells<Family>, FirstSql, LastSql, Builder>(io_table);
}

/// Whether the family's cells are in the table the factory builds.
bool IsSqlToCFamilyRegistered(SqlToCFamily in_family);

} // namespace Support
} // namespace Tavro
