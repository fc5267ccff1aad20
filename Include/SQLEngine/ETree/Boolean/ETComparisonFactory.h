#pragma once

#include "DSI/DSIColumnMetadata.h"
#include "DSI/ICollator.h"
#include "SQLEngine/DSIExtFunctorFactory.h"
#include "SQLEngine/ETree/Boolean/ETComparison.h"
#include "SQLEngine/ETree/ETBooleanExpr.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/ETValueExpr.h"
#include "SQLEngine/SEFunctionNames.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

// The one place where a comparison or an IN over a subquery becomes a node:
// the driver's functor factory is offered the operation first; otherwise the
// SQL type code of the operands' common type (and its unsigned flag) chooses
// the value type, the operator the relation, and the class fixes both, so
// that rows are compared with no type or operator test. Character types
// compare through a collator of the column's collation. Never returns null.
class ETComparisonFactory
{
public:
    // Null operands, type or functor factory raise the invalid-argument
    // error before the driver is asked; so do an operator outside 0 to 5 and
    // a collation that makes no collator. Binary types without a driver
    // functor raise the invalid-operation error, types without a node
    // "InvalidSqlDataType" with the type's name.
    static Support::AutoPtr<ETBooleanExpr>
    MakeNewComparison(SEComparisonType in_comparisonType, Support::SqlTypeMetadata* in_type,
                      const DSI::DSIColumnMetadata& in_column, Support::SharedPtr<ETValueExpr> in_left,
                      Support::SharedPtr<ETValueExpr> in_right, IFunctorFactory* in_functorFactory,
                      bool in_isEmptyStringNull);

    // The driver's comparison, or null when its factory supplies no functor.
    static Support::AutoPtr<ETComparison>
    MakeNewCustomComparison(SEComparisonType in_comparisonType, Support::SqlTypeMetadata* in_type,
                            const DSI::DSIColumnMetadata& in_column, Support::SharedPtr<ETValueExpr> in_left,
                            Support::SharedPtr<ETValueExpr> in_right, IFunctorFactory* in_functorFactory);

    // left IN (subquery), always an equality; the node owns the subquery.
    // The errors are those of MakeNewComparison, without the operator's.
    static Support::AutoPtr<ETBooleanExpr>
    MakeNewInPredicate(Support::SqlTypeMetadata* in_type, const DSI::DSIColumnMetadata& in_column,
                       Support::SharedPtr<ETValueExpr> in_left, Support::AutoPtr<ETRelationalExpr> in_subquery,
                       IFunctorFactory* in_functorFactory, bool in_isEmptyStringNull);

    // left <op> ANY or ALL (subquery), with no driver functor: quantifier 1
    // builds an ANY node, any other value an ALL node; the node owns the
    // subquery and, for character types, a collator of the column's
    // collation. Refused, in this order, each before anything is built: a
    // null operand, subquery or type (invalid argument); binary types
    // (invalid operation) and types without a node ("InvalidSqlDataType"
    // with the type's name), whatever the operator; a collation that makes
    // no collator, then an operator outside 0 to 5 (invalid argument).
    static Support::AutoPtr<ETBooleanExpr>
    MakeNewQuantifiedComparison(SEQuantifierType in_quantifier, SEComparisonType in_comparisonType,
                                Support::SqlTypeMetadata* in_coercedMetadata, const DSI::DSIColumnMetadata& in_column,
                                Support::SharedPtr<ETValueExpr> in_left, Support::AutoPtr<ETRelationalExpr> in_subquery,
                                bool in_isEmptyStringNull);

private:
    struct ComparisonArguments;
    struct TypedComparisonMaker;
    template <class T>
    struct TypedRelationMaker;
    template <bool B>
    struct CharRelationMaker;
    struct TypedInPredicateMaker;

    template <class T>
    static Support::AutoPtr<ETBooleanExpr>
    CreateComparison(SEComparisonType in_comparisonType, Support::SqlTypeMetadata* in_type,
                     Support::SharedPtr<ETValueExpr> in_left, Support::SharedPtr<ETValueExpr> in_right);

    // A null collator raises the invalid-argument error.
    static Support::AutoPtr<ETBooleanExpr>
    CreateCharComparison(SEComparisonType in_comparisonType, Support::SqlTypeMetadata* in_type,
                         Support::SharedPtr<ETValueExpr> in_left, Support::SharedPtr<ETValueExpr> in_right,
                         Support::AutoPtr<DSI::ICollator> in_collator, bool in_isEmptyStringNull);
};

} // namespace SQLEngine
} // namespace Tavro
