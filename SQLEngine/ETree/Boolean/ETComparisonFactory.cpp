#include "SQLEngine/ETree/Boolean/ETComparisonFactory.h"

#include "ETComparisonInstances.h"
#include "ETQuantifiedComparisonInstances.h"
#include "SQLEngine/ETree/Boolean/ETInSQPredicate.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Exceptions/InternalErrors.h"
#include "Support/SingletonWrapperT.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

#include <sqlext.h>

#include <string>
#include <utility>

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::SharedPtr;
using Support::SqlTypeMetadata;

namespace {

bool IsCharacterCode(int16_t in_sqlType)
{
    switch (in_sqlType)
    {
    case SQL_WLONGVARCHAR:
    case SQL_WVARCHAR:
    case SQL_WCHAR:
    case SQL_LONGVARCHAR:
    case SQL_CHAR:
    case SQL_VARCHAR:
        return true;
    default:
        return false;
    }
}

bool IsBinaryCode(int16_t in_sqlType)
{
    return (SQL_BINARY == in_sqlType) || (SQL_VARBINARY == in_sqlType) || (SQL_LONGVARBINARY == in_sqlType);
}

// A code the engine has no node for: binary codes are a fault of the
// caller (the driver should have taken them), every other code a type the
// engine does not know.
[[noreturn]] void RefuseType(int16_t in_sqlType, const char* in_function, int in_line)
{
    if (IsBinaryCode(in_sqlType))
    {
        TAVROTHROW(Impl::MakeInvalidOperation(in_function, __FILE__, in_line));
    }
    const Support::tavro_wstring name =
        Support::SingletonWrapperT<Support::SqlDataTypeUtilities>::GetInstance()->GetStringForSqlType(in_sqlType);
    TAVROTHROW(Impl::MakeSqlError(SE_ERR_INVALID_SQL_TYPE, name, Support::Impl::SourceFileName(__FILE__),
                                  std::to_string(in_line)));
}

// The collator of a character comparison, for the operands' encoding.
AutoPtr<DSI::ICollator> MakeCollator(const SharedPtr<DSI::ICollation>& in_dsiCollation, const SqlTypeMetadata& in_type)
{
    return in_dsiCollation->CreateCollator(in_type.GetEncoding());
}

} // namespace

struct ETComparisonFactory::ComparisonArguments
{
    SEComparisonType m_comparisonType;
    SqlTypeMetadata* m_type;
    const SharedPtr<ETValueExpr>& m_left;
    const SharedPtr<ETValueExpr>& m_right;
};

// The typed comparison of one value type, for each relation.
template <class T>
struct ETComparisonFactory::TypedRelationMaker
{
    template <class Relation>
    void Make()
    {
        m_node.Attach(new ETComparisonT<typename Relation::template Typed<T>>(
            m_arguments.m_comparisonType, m_arguments.m_type, m_arguments.m_left, m_arguments.m_right));
    }

    const ComparisonArguments& m_arguments;
    AutoPtr<ETBooleanExpr>& m_node;
};

// The character comparison of one empty-string choice, for each relation.
template <bool B>
struct ETComparisonFactory::CharRelationMaker
{
    template <class Relation>
    void Make()
    {
        m_node.Attach(new ETCharComparisonT<typename Relation::template Char<B>>(
            m_arguments.m_comparisonType, m_arguments.m_type, m_arguments.m_left, m_arguments.m_right,
            std::move(m_collator)));
    }

    const ComparisonArguments& m_arguments;
    AutoPtr<DSI::ICollator>& m_collator;
    AutoPtr<ETBooleanExpr>& m_node;
};

// CreateComparison for the value type the list selects.
struct ETComparisonFactory::TypedComparisonMaker
{
    template <class T>
    void Make()
    {
        m_node = CreateComparison<T>(m_arguments.m_comparisonType, m_arguments.m_type, m_arguments.m_left,
                                     m_arguments.m_right);
    }

    const ComparisonArguments& m_arguments;
    AutoPtr<ETBooleanExpr>& m_node;
};

// The typed IN predicate for the value type the list selects.
struct ETComparisonFactory::TypedInPredicateMaker
{
    template <class T>
    void Make()
    {
        m_node.Attach(new ETInSQPredicateT<ETEQFunctorT<T>>(m_type, m_left, std::move(m_subquery)));
    }

    SqlTypeMetadata* m_type;
    const SharedPtr<ETValueExpr>& m_left;
    AutoPtr<ETRelationalExpr>& m_subquery;
    AutoPtr<ETBooleanExpr>& m_node;
};

AutoPtr<ETBooleanExpr>
ETComparisonFactory::MakeNewComparison(SEComparisonType in_comparisonType, SqlTypeMetadata* in_type,
                                       const DSI::DSIColumnMetadata& in_column, SharedPtr<ETValueExpr> in_left,
                                       SharedPtr<ETValueExpr> in_right, IFunctorFactory* in_functorFactory,
                                       bool in_isEmptyStringNull)
{
    if (in_left.IsNull() || in_right.IsNull() || !in_type || !in_functorFactory)
    {
        SETHROW_INVALID_ARG();
    }
    AutoPtr<ETComparison> custom =
        MakeNewCustomComparison(in_comparisonType, in_type, in_column, in_left, in_right, in_functorFactory);
    if (!custom.IsNull())
    {
        return AutoPtr<ETBooleanExpr>(custom.Detach());
    }

    const SharedPtr<DSI::ICollation> dsiCollation = in_column.m_collation;
    TAVRO_ASSERT(!dsiCollation.IsNull());
    const int16_t sqlType = in_type->GetSqlType();
    const ComparisonArguments arguments{in_comparisonType, in_type, in_left, in_right};
    AutoPtr<ETBooleanExpr> node;
    TypedComparisonMaker typedMaker{arguments, node};
    if (ETDispatchOnValueType(sqlType, in_type->IsUnsigned(), typedMaker))
    {
        return node;
    }
    if (IsCharacterCode(sqlType))
    {
        return CreateCharComparison(in_comparisonType, in_type, in_left, in_right, MakeCollator(dsiCollation, *in_type),
                                    in_isEmptyStringNull);
    }
    RefuseType(sqlType, "MakeNewComparison", __LINE__);
}

AutoPtr<ETComparison>
ETComparisonFactory::MakeNewCustomComparison(SEComparisonType in_comparisonType, SqlTypeMetadata* in_type,
                                             const DSI::DSIColumnMetadata& in_column, SharedPtr<ETValueExpr> in_left,
                                             SharedPtr<ETValueExpr> in_right, IFunctorFactory* in_functorFactory)
{
    if (!in_functorFactory)
    {
        SETHROW_INVALID_ARG();
    }
    AutoPtr<DSIExtBinaryBooleanFunctor> functor =
        in_functorFactory->CreateComparisonFunctor(in_comparisonType, in_type, in_column);
    if (functor.IsNull())
    {
        return AutoPtr<ETComparison>();
    }
    return AutoPtr<ETComparison>(
        new ETComparison(in_comparisonType, in_type, std::move(in_left), std::move(in_right), std::move(functor)));
}

AutoPtr<ETBooleanExpr>
ETComparisonFactory::MakeNewInPredicate(SqlTypeMetadata* in_type, const DSI::DSIColumnMetadata& in_column,
                                        SharedPtr<ETValueExpr> in_left, AutoPtr<ETRelationalExpr> in_subquery,
                                        IFunctorFactory* in_functorFactory, bool in_isEmptyStringNull)
{
    if (in_left.IsNull() || in_subquery.IsNull() || !in_type || !in_functorFactory)
    {
        SETHROW_INVALID_ARG();
    }
    AutoPtr<DSIExtBinaryBooleanFunctor> functor =
        in_functorFactory->CreateComparisonFunctor(SE_COMP_EQ, in_type, in_column);
    const SharedPtr<DSI::ICollation> dsiCollation = in_column.m_collation;
    TAVRO_ASSERT(!dsiCollation.IsNull());
    if (!functor.IsNull())
    {
        return AutoPtr<ETBooleanExpr>(
            new ETInSQPredicate(in_type, std::move(in_left), std::move(in_subquery), std::move(functor)));
    }

    const int16_t sqlType = in_type->GetSqlType();
    AutoPtr<ETBooleanExpr> node;
    TypedInPredicateMaker typedMaker{in_type, in_left, in_subquery, node};
    if (ETDispatchOnValueType(sqlType, in_type->IsUnsigned(), typedMaker))
    {
        return node;
    }
    if (IsCharacterCode(sqlType))
    {
        AutoPtr<DSI::ICollator> collator = MakeCollator(dsiCollation, *in_type);
        if (collator.IsNull())
        {
            SETHROW_INVALID_ARG();
        }
        if (in_isEmptyStringNull)
        {
            return AutoPtr<ETBooleanExpr>(new ETCharInSQPredicateT<ETEQCharFunctorT<true>>(
                in_type, std::move(in_left), std::move(in_subquery), std::move(collator), true));
        }
        return AutoPtr<ETBooleanExpr>(new ETCharInSQPredicateT<ETEQCharFunctorT<false>>(
            in_type, std::move(in_left), std::move(in_subquery), std::move(collator), false));
    }
    RefuseType(sqlType, "MakeNewInPredicate", __LINE__);
}

template <class T>
AutoPtr<ETBooleanExpr> ETComparisonFactory::CreateComparison(SEComparisonType in_comparisonType,
                                                             SqlTypeMetadata* in_type, SharedPtr<ETValueExpr> in_left,
                                                             SharedPtr<ETValueExpr> in_right)
{
    const ComparisonArguments arguments{in_comparisonType, in_type, in_left, in_right};
    AutoPtr<ETBooleanExpr> node;
    TypedRelationMaker<T> maker{arguments, node};
    if (!ETDispatchOnComparisonType(in_comparisonType, maker))
    {
        SETHROW_INVALID_ARG();
    }
    return node;
}

AutoPtr<ETBooleanExpr>
ETComparisonFactory::CreateCharComparison(SEComparisonType in_comparisonType, SqlTypeMetadata* in_type,
                                          SharedPtr<ETValueExpr> in_left, SharedPtr<ETValueExpr> in_right,
                                          AutoPtr<DSI::ICollator> in_collator, bool in_isEmptyStringNull)
{
    if (in_collator.IsNull())
    {
        SETHROW_INVALID_ARG();
    }
    const ComparisonArguments arguments{in_comparisonType, in_type, in_left, in_right};
    AutoPtr<ETBooleanExpr> node;
    bool isKnownOperator = false;
    if (in_isEmptyStringNull)
    {
        CharRelationMaker<true> maker{arguments, in_collator, node};
        isKnownOperator = ETDispatchOnComparisonType(in_comparisonType, maker);
    }
    else
    {
        CharRelationMaker<false> maker{arguments, in_collator, node};
        isKnownOperator = ETDispatchOnComparisonType(in_comparisonType, maker);
    }
    if (!isKnownOperator)
    {
        SETHROW_INVALID_ARG();
    }
    return node;
}

namespace {

// Hands a dispatcher's choice (a relation or a value type) to a generic
// lambda as a tag, so that each builder below is one lambda.
template <class Chosen>
struct Choice
{
    using Type = Chosen;
};

template <class Build>
struct ChoiceMaker
{
    template <class Chosen>
    void Make()
    {
        m_build(Choice<Chosen>());
    }

    Build& m_build;
};

template <class Build>
bool DispatchOnComparisonType(SEComparisonType in_comparisonType, Build in_build)
{
    ChoiceMaker<Build> maker{in_build};
    return ETDispatchOnComparisonType(in_comparisonType, maker);
}

// The node of the typed template Q over the relation's functor for T; an
// operator outside 0 to 5 raises the invalid-argument error.
template <class T, template <class> class Q>
AutoPtr<ETBooleanExpr> CreateQuantifiedComparison(SEComparisonType in_comparisonType, SqlTypeMetadata* in_type,
                                                  SharedPtr<ETValueExpr> in_left, AutoPtr<ETRelationalExpr> in_subquery)
{
    AutoPtr<ETBooleanExpr> node;
    if (!DispatchOnComparisonType(in_comparisonType, [&](auto in_relation) {
            using Relation = typename decltype(in_relation)::Type;
            node.Attach(new Q<typename Relation::template Typed<T>>(in_type, in_left, std::move(in_subquery)));
        }))
    {
        SETHROW_INVALID_ARG();
    }
    return node;
}

// The node of the character template Q over the relation's functor of the
// empty-string choice B. Every node compares a NULL left value row by row
// (the functor decides what it gives), so it is built to skip the early
// answer.
template <bool B, template <class> class Q>
bool MakeCharQuantifiedComparison(SEComparisonType in_comparisonType, SqlTypeMetadata* in_type,
                                  const SharedPtr<ETValueExpr>& in_left, AutoPtr<ETRelationalExpr>& io_subquery,
                                  AutoPtr<DSI::ICollator>& io_collator, AutoPtr<ETBooleanExpr>& out_node)
{
    return DispatchOnComparisonType(in_comparisonType, [&](auto in_relation) {
        using Relation = typename decltype(in_relation)::Type;
        out_node.Attach(new Q<typename Relation::template Char<B>>(in_type, in_left, std::move(io_subquery),
                                                                   std::move(io_collator), true));
    });
}

// A null collator, then an operator outside 0 to 5, raise the
// invalid-argument error.
template <template <class> class Q>
AutoPtr<ETBooleanExpr> CreateCharQuantifiedComparison(SEComparisonType in_comparisonType, SqlTypeMetadata* in_type,
                                                      SharedPtr<ETValueExpr> in_left,
                                                      AutoPtr<ETRelationalExpr> in_subquery,
                                                      AutoPtr<DSI::ICollator> in_collator, bool in_isEmptyStringNull)
{
    if (in_collator.IsNull())
    {
        SETHROW_INVALID_ARG();
    }
    AutoPtr<ETBooleanExpr> node;
    if (in_isEmptyStringNull)
    {
        if (!MakeCharQuantifiedComparison<true, Q>(in_comparisonType, in_type, in_left, in_subquery, in_collator, node))
        {
            SETHROW_INVALID_ARG();
        }
        return node;
    }
    if (!MakeCharQuantifiedComparison<false, Q>(in_comparisonType, in_type, in_left, in_subquery, in_collator, node))
    {
        SETHROW_INVALID_ARG();
    }
    return node;
}

// The node templates of each quantifier: quantifier 1 is ANY, every other
// value ALL.
struct AllFamily
{
    template <class F>
    using Typed = ETAllQuantifiedComparisonT<F>;
    template <class F>
    using Char = ETAllCharQuantifiedComparisonT<F>;
};

struct AnyFamily
{
    template <class F>
    using Typed = ETAnyQuantifiedComparisonT<F>;
    template <class F>
    using Char = ETAnyCharQuantifiedComparisonT<F>;
};

// The node of the family for the type code (and its unsigned flag), or the
// refusal of a code without one.
template <class Family>
AutoPtr<ETBooleanExpr> CreateQuantifiedComparisonOf(SEComparisonType in_comparisonType, SqlTypeMetadata* in_type,
                                                    const SharedPtr<DSI::ICollation>& in_dsiCollation,
                                                    const SharedPtr<ETValueExpr>& in_left,
                                                    AutoPtr<ETRelationalExpr>& io_subquery, bool in_isEmptyStringNull)
{
    const int16_t sqlType = in_type->GetSqlType();
    AutoPtr<ETBooleanExpr> node;
    auto build = [&](auto in_valueType) {
        using T = typename decltype(in_valueType)::Type;
        node = CreateQuantifiedComparison<T, Family::template Typed>(in_comparisonType, in_type, in_left,
                                                                     std::move(io_subquery));
    };
    ChoiceMaker<decltype(build)> typedMaker{build};
    if (ETDispatchOnValueType(sqlType, in_type->IsUnsigned(), typedMaker))
    {
        return node;
    }
    if (IsCharacterCode(sqlType))
    {
        return CreateCharQuantifiedComparison<Family::template Char>(
            in_comparisonType, in_type, in_left, std::move(io_subquery), MakeCollator(in_dsiCollation, *in_type),
            in_isEmptyStringNull);
    }
    RefuseType(sqlType, "MakeNewQuantifiedComparison", __LINE__);
}

} // namespace

AutoPtr<ETBooleanExpr> ETComparisonFactory::MakeNewQuantifiedComparison(
    SEQuantifierType in_quantifier, SEComparisonType in_comparisonType, SqlTypeMetadata* in_coercedMetadata,
    const DSI::DSIColumnMetadata& in_column, SharedPtr<ETValueExpr> in_left, AutoPtr<ETRelationalExpr> in_subquery,
    bool in_isEmptyStringNull)
{
    if (in_left.IsNull() || in_subquery.IsNull() || !in_coercedMetadata)
    {
        SETHROW_INVALID_ARG();
    }
    const SharedPtr<DSI::ICollation> dsiCollation = in_column.m_collation;
    TAVRO_ASSERT(!dsiCollation.IsNull());
    if (SE_QUANT_ANY == in_quantifier)
    {
        return CreateQuantifiedComparisonOf<AnyFamily>(in_comparisonType, in_coercedMetadata, dsiCollation, in_left,
                                                       in_subquery, in_isEmptyStringNull);
    }
    return CreateQuantifiedComparisonOf<AllFamily>(in_comparisonType, in_coercedMetadata, dsiCollation, in_left,
                                                   in_subquery, in_isEmptyStringNull);
}

} // namespace SQLEngine
} // namespace Tavro
