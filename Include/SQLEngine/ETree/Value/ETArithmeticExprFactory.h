// The one place where an arithmetic operation becomes an execution-tree node.
// The driver's functor factory is offered the operation first; otherwise the
// operator and the SQL types choose one compiled node class, so that rows are
// computed with no type or operator test. Interval arithmetic goes to the
// interval factories below.
#pragma once

#include "SQLEngine/DSIExtFunctorFactory.h"
#include "SQLEngine/ETree/ETValueExpr.h"
#include "SQLEngine/SEFunctionNames.h"
#include "Support/SharedObject.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Tavro {
namespace SQLEngine {

class ETArithmeticExprFactory
{
public:
    // + - * / of two operands: the driver's node when its factory supplies a
    // functor for the result type, else MakeNewExpr's. An empty operand
    // raises the invalid-argument error before the driver is asked.
    static Support::SharedPtr<ETValueExpr>
    MakeNewBinaryExpr(SEArithmeticExprType in_arithType, Support::SqlTypeMetadata* in_resultType,
                      Support::SqlTypeMetadata* in_leftType, Support::SharedPtr<ETValueExpr> in_left,
                      Support::SqlTypeMetadata* in_rightType, Support::SharedPtr<ETValueExpr> in_right,
                      IFunctorFactory* in_functorFactory);

    // A node around the driver's functor (asked with the result type only),
    // or null without a factory or when it declines.
    static Support::SharedPtr<ETValueExpr>
    MakeNewCustomBinaryExpr(IFunctorFactory* in_functorFactory, SEArithmeticExprType in_arithType,
                            Support::SqlTypeMetadata* in_resultType, Support::SqlTypeMetadata* in_leftType,
                            Support::SharedPtr<ETValueExpr> in_left, Support::SqlTypeMetadata* in_rightType,
                            Support::SharedPtr<ETValueExpr> in_right);

    // The compiled node for the operator and types; never null. Unsupported
    // combinations raise "InvalidArithmeticOperandType" (unary),
    // "InvalidBinaryArithmeticOperandType" (binary), "InvalidSqlDataType"
    // (types the engine computes nothing on) or the invalid-argument error
    // (an unsigned negation, an operator outside the enumeration). For
    // negation the right type is null and the right operand empty.
    static Support::SharedPtr<ETValueExpr>
    MakeNewExpr(SEArithmeticExprType in_arithType, Support::SqlTypeMetadata* in_resultType,
                Support::SqlTypeMetadata* in_leftType, Support::SharedPtr<ETValueExpr> in_left,
                Support::SqlTypeMetadata* in_rightType, Support::SharedPtr<ETValueExpr> in_right);

    // Unary minus of an operand already of the negation's type.
    static Support::SharedPtr<ETValueExpr> MakeNewUnaryExpr(Support::SqlTypeMetadata* in_type,
                                                            Support::SharedPtr<ETValueExpr> in_operand,
                                                            IFunctorFactory* in_functorFactory);

    static Support::SharedPtr<ETValueExpr> MakeNewCustomUnaryExpr(IFunctorFactory* in_functorFactory,
                                                                  Support::SqlTypeMetadata* in_type,
                                                                  Support::SharedPtr<ETValueExpr> in_operand);
};

} // namespace SQLEngine
} // namespace Tavro

// The interval arithmetic the factory hands every operation whose dispatch
// type is an interval: MakeNewIntervalExpression for the five interval
// classes without seconds (TDWSingleFieldInterval, TDWYearMonthInterval,
// TDWDayHourInterval, TDWDayMinuteInterval, TDWHourMinuteInterval),
// MakeNewIntervalSecondsExpression for the four with seconds
// (TDWSecondInterval, TDWDaySecondInterval, TDWHourSecondInterval,
// TDWMinuteSecondInterval); instances exist for those classes only. They
// build the negation of an interval, the sum and difference of two intervals
// and the product and quotient of an interval by a number, the interval
// always the node's left operand (a number times an interval arrives with
// the number on the left and is exchanged; a number is never divided by an
// interval). Combinations without a node are refused with
// "InvalidBinaryArithmeticOperandType": both type names (the interval's
// first for a product, the left one's for a quotient) and the operator's
// name. A caller's mistake raises the invalid-argument error: an operator
// outside the enumeration, a missing operand, or an interval operand not
// held as T (its functor would read another layout on every row). Nothing
// is made, and no operand reference taken, before every check has passed.
template <class T>
Tavro::Support::SharedPtr<Tavro::SQLEngine::ETValueExpr> MakeNewIntervalExpression(
    Tavro::SQLEngine::SEArithmeticExprType in_arithType, Tavro::Support::SqlTypeMetadata* in_leftType,
    Tavro::Support::SharedPtr<Tavro::SQLEngine::ETValueExpr> in_left, Tavro::Support::SqlTypeMetadata* in_rightType,
    Tavro::Support::SharedPtr<Tavro::SQLEngine::ETValueExpr> in_right);

template <class T>
Tavro::Support::SharedPtr<Tavro::SQLEngine::ETValueExpr> MakeNewIntervalSecondsExpression(
    Tavro::SQLEngine::SEArithmeticExprType in_arithType, Tavro::Support::SqlTypeMetadata* in_leftType,
    Tavro::Support::SharedPtr<Tavro::SQLEngine::ETValueExpr> in_left, Tavro::Support::SqlTypeMetadata* in_rightType,
    Tavro::Support::SharedPtr<Tavro::SQLEngine::ETValueExpr> in_right);
