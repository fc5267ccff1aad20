// The shapes of the numeric families' functors. Each family writes one body,
// Run, per group of pairs; these bases give every pair the shape fixed for
// it (a plain operator(), or a helper whose Convert runs the body), so the
// shape stays a property of the pair and the body is written once.
//
// The helpers' Convert is defined here for the pairs whose source is an SQL
// bit, integer, exact numeric or interval (results), and for those whose
// source is a C bit, integer or numeric structure (parameters).
#pragma once

#include "Support/TypedDataWrapper/Conversions/ConversionFunctors.h"
#include "Support/TypedDataWrapper/Conversions/NumericNativeTypes.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCConverterCells.h"

#include <cstdint>
#include <type_traits>

namespace Tavro {
namespace Support {

/// The result pairs of the bit, integer and exact numeric families.
constexpr bool IsNumericSqlToCPair(TDWType in_sql, TDWType in_c)
{
    const SqlToCFamily family = GetSqlToCCell(in_sql, in_c).family;
    return (SqlToCFamily::BIT_AND_INTEGER == family || SqlToCFamily::EXACT_NUMERIC == family) &&
           SqlToCShape::NONE != GetSqlToCCell(in_sql, in_c).shape;
}

/// The result pairs whose functors hold their body in Run: the numeric
/// pairs and every pair of an interval source.
constexpr bool HasRunBodySqlToCPair(TDWType in_sql, TDWType in_c)
{
    const SqlToCCell cell = GetSqlToCCell(in_sql, in_c);
    return IsNumericSqlToCPair(in_sql, in_c) ||
           (SqlToCFamily::INTERVAL == cell.family && SqlToCShape::NONE != cell.shape);
}

/// The parameter pairs whose source is a C bit, integer or numeric
/// structure.
constexpr bool IsNumericCToSqlSource(TDWType in_c)
{
    return TDW_C_BIT == in_c || TDW_C_NUMERIC == in_c || IsCIntegerType(in_c);
}

/// Whether the parameter pair (C, S) of a numeric source is a plain functor:
/// the same-width integer copies, bit into bit and bit into text, and the
/// numeric structure into a SECOND interval. Every other numeric parameter
/// pair derives from the helper.
constexpr bool IsPlainNumericCToSqlPair(TDWType in_c, TDWType in_sql)
{
    if (TDW_C_BIT == in_c)
    {
        return TDW_SQL_BIT == in_sql || IsSqlCharacterType(in_sql);
    }
    if (TDW_C_NUMERIC == in_c)
    {
        return TDW_SQL_INTERVAL_SECOND == in_sql;
    }
    switch (in_c)
    {
    case TDW_C_STINYINT:
        return TDW_SQL_STINYINT == in_sql;
    case TDW_C_UTINYINT:
    case TDW_C_TINYINT:
        return TDW_SQL_UTINYINT == in_sql;
    case TDW_C_SSHORT:
    case TDW_C_SHORT:
        return TDW_SQL_SSMALLINT == in_sql;
    case TDW_C_USHORT:
        return TDW_SQL_USMALLINT == in_sql;
    case TDW_C_SLONG:
    case TDW_C_LONG:
        return TDW_SQL_SINTEGER == in_sql;
    case TDW_C_ULONG:
        return TDW_SQL_UINTEGER == in_sql;
    case TDW_C_SBIGINT:
        return TDW_SQL_SBIGINT == in_sql;
    case TDW_C_UBIGINT:
        return TDW_SQL_UBIGINT == in_sql;
    default:
        return false;
    }
}

/// The common argument list of every body.
#define FERROW_FUNCTOR_ARGS                                                                                        \
    const void *in_source, int64_t in_sourceLength, void *in_target, int64_t &io_length,                          \
        IConversionListener &in_listener
#define FERROW_FUNCTOR_FORWARD in_source, in_sourceLength, in_target, io_length, in_listener

/// The helper of a numeric or interval result pair: Convert runs F's body.
template <class F, TDWType S, TDWType C>
class SqlToCFunctorHelper<F, S, C, std::enable_if_t<HasRunBodySqlToCPair(S, C)>>
{
public:
    typedef SqlToCFunctorHelper HelperType;

    virtual void Convert(FERROW_FUNCTOR_ARGS) { static_cast<F&>(*this).Run(FERROW_FUNCTOR_FORWARD); }

protected:
    SqlToCFunctorHelper() = default;
    SqlToCFunctorHelper(const SqlToCFunctorHelper&) = default;
    SqlToCFunctorHelper& operator=(const SqlToCFunctorHelper&) = default;
    ~SqlToCFunctorHelper() = default;
};

/// The helper of a numeric parameter pair: Convert runs F's body.
template <class F, TDWType C, TDWType S>
class CToSqlFunctorHelper<F, C, S, std::enable_if_t<IsNumericCToSqlSource(C)>>
{
public:
    typedef CToSqlFunctorHelper HelperType;

    virtual void Convert(FERROW_FUNCTOR_ARGS) { static_cast<F&>(*this).Run(FERROW_FUNCTOR_FORWARD); }

protected:
    CToSqlFunctorHelper() = default;
    CToSqlFunctorHelper(const CToSqlFunctorHelper&) = default;
    CToSqlFunctorHelper& operator=(const CToSqlFunctorHelper&) = default;
    ~CToSqlFunctorHelper() = default;
};

namespace Impl {

/// A plain functor: operator() runs F's body.
template <class F>
class PlainNumericFunctor
{
public:
    void operator()(FERROW_FUNCTOR_ARGS) { static_cast<F&>(*this).Run(FERROW_FUNCTOR_FORWARD); }
};

} // namespace Impl

/// The base of the result functor F of (S, C): the shape its cell names.
template <class F, TDWType S, TDWType C>
using SqlToCNumericShape = std::conditional_t<SqlToCShape::HELPER == GetSqlToCCell(S, C).shape,
                                              SqlToCFunctorHelper<F, S, C>, Impl::PlainNumericFunctor<F>>;

/// The base of the parameter functor F of (C, S).
template <class F, TDWType C, TDWType S>
using CToSqlNumericShape =
    std::conditional_t<IsPlainNumericCToSqlPair(C, S), Impl::PlainNumericFunctor<F>, CToSqlFunctorHelper<F, C, S>>;

} // namespace Support
} // namespace Tavro
