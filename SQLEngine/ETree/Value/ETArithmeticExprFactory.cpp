#include "SQLEngine/ETree/Value/ETArithmeticExprFactory.h"

#include "SQLEngine/ETree/ETValueTypeList.h"
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETConcatenationFunctors.h"
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETDateTimeArithmeticInstances.h"
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETIntervalArithmeticInstances.h"
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETNumericArithmeticInstances.h"
#include "SQLEngine/SESqlEngineException.h"
#include "SQLEngine/SESqlErrorList.h"
#include "Support/Exceptions/InternalErrors.h"
#include "Support/SingletonWrapperT.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Tools/trace.h"

#include <sqlext.h>

#include <string>
#include <type_traits>
#include <utility>

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::SharedPtr;
using Support::SqlTypeMetadata;
using Support::TDWDate;
using Support::TDWExactNumericType;
using Support::TDWTimestamp;

namespace {

// What a builder makes its node from; the operands are the caller's.
struct Operands
{
    SEArithmeticExprType m_arithType;
    int16_t m_dispatchType;
    SqlTypeMetadata* m_leftType;
    const SharedPtr<ETValueExpr>* m_left;
    SqlTypeMetadata* m_rightType;
    const SharedPtr<ETValueExpr>* m_right;

    Operands Exchanged() const
    {
        return Operands{m_arithType, m_dispatchType, m_rightType, m_right, m_leftType, m_left};
    }
};

using Builder = SharedPtr<ETValueExpr> (*)(const Operands&);

// ---- Builders of nodes --------------------------------------------------------

// The node over F, given the operator that belongs to F.
template <class F, SEArithmeticExprType OPERATOR>
SharedPtr<ETValueExpr> Binary(const Operands& in_operands)
{
    return SharedPtr<ETValueExpr>(new ETBinaryArithmeticExprT<F>(OPERATOR, in_operands.m_leftType, *in_operands.m_left,
                                                                 in_operands.m_rightType, *in_operands.m_right));
}

template <class T>
SharedPtr<ETValueExpr> Negation(const Operands& in_operands)
{
    return SharedPtr<ETValueExpr>(
        new ETUnaryArithmeticExprT<ETNegateFunctorT<T>>(in_operands.m_leftType, *in_operands.m_left));
}

template <class T>
SharedPtr<ETValueExpr> IntervalFactory(const Operands& in_operands)
{
    return MakeNewIntervalExpression<T>(in_operands.m_arithType, in_operands.m_leftType, *in_operands.m_left,
                                        in_operands.m_rightType, *in_operands.m_right);
}

template <class T>
SharedPtr<ETValueExpr> IntervalSecondsFactory(const Operands& in_operands)
{
    return MakeNewIntervalSecondsExpression<T>(in_operands.m_arithType, in_operands.m_leftType, *in_operands.m_left,
                                               in_operands.m_rightType, *in_operands.m_right);
}

// ---- Refusals -------------------------------------------------------------------

Support::tavro_wstring SqlTypeName(int16_t in_sqlType)
{
    return Support::SingletonWrapperT<Support::SqlDataTypeUtilities>::GetInstance()->GetStringForSqlType(in_sqlType);
}

// Both operand types by name, and the operator named.
[[noreturn]] void RefuseOperands(const Operands& in_operands, SEArithmeticExprType in_named)
{
    const SqlTypeMetadata* const right = in_operands.m_rightType ? in_operands.m_rightType : in_operands.m_leftType;
    SETHROW(SE_ERR_INVALID_BINARY_ARITH_TYPE, in_operands.m_leftType->GetTypeName(), right->GetTypeName(),
            SEGetStringForArithmeticFn(in_named));
}

[[noreturn]] SharedPtr<ETValueExpr> RefuseBinary(const Operands& in_operands)
{
    RefuseOperands(in_operands, in_operands.m_arithType);
}

[[noreturn]] SharedPtr<ETValueExpr> RefuseUnary(const Operands& in_operands)
{
    SETHROW(SE_ERR_INVALID_ARITH_TYPE, SqlTypeName(in_operands.m_dispatchType),
            SEGetStringForArithmeticFn(in_operands.m_arithType));
}

[[noreturn]] SharedPtr<ETValueExpr> RefuseArgument(const Operands&)
{
    SETHROW_INVALID_ARG();
}

// A type the engine computes nothing on.
[[noreturn]] void RefuseSqlType(int16_t in_sqlType, int in_line)
{
    SETHROW(SE_ERR_INVALID_SQL_TYPE, SqlTypeName(in_sqlType), Support::Impl::SourceFileName(__FILE__),
            std::to_string(in_line));
}

// ---- Interval operations, chosen by the operator and the number's type ----------

// Whether values of the type are held as the interval class T (the node
// reads its interval operands as T).
template <class T>
struct IntervalClassTest
{
    bool m_isOfClass = false;
    template <class U>
    void Make()
    {
        m_isOfClass = std::is_same<U, T>::value;
    }
};

template <class T>
bool HoldsIntervalClass(const SqlTypeMetadata& in_type)
{
    IntervalClassTest<T> test;
    return ETDispatchOnValueType(in_type.GetSqlType(), in_type.IsUnsigned(), test) && test.m_isOfClass;
}

// The functors of one interval factory by operator, and its name for the
// trace of a refusal: the classes without seconds...
struct IntervalFunctors
{
    static constexpr const char* FACTORY = "MakeNewIntervalExpression";
    template <class T>
    using Add = ETAddFunctorT<T, T, T>;
    template <class T>
    using Subtract = ETSubtractFunctorT<T, T, T>;
    template <class T, class N>
    using Multiply = ETMultiplyIntervalFunctorT<T, T, N>;
    template <class T, class N>
    using Divide = ETDivideFunctorT<T, T, N>;
};

// ...and those with seconds, computed at the left operand's precision.
struct IntervalSecondsFunctors
{
    static constexpr const char* FACTORY = "MakeNewIntervalSecondsExpression";
    template <class T>
    using Add = ETAddIntervalSecondFunctorT<T, T, T>;
    template <class T>
    using Subtract = ETSubtractIntervalSecondFunctorT<T, T, T>;
    template <class T, class N>
    using Multiply = ETMultiplyIntervalSecondFunctorT<T, T, N>;
    template <class T, class N>
    using Divide = ETDivideIntervalSecondFunctorT<T, T, N>;
};

// Raises as TAVROTHROW does, but traced under the public factory's name
// rather than this helper's.
#define ET_INTERVAL_THROW(factory, ...)                                                     \
    do                                                                                      \
    {                                                                                       \
        if (tavro_trace_on())                                                               \
        {                                                                                   \
            tavro_trace(1, (factory), __FILE__, __LINE__, "Throwing: %s", #__VA_ARGS__);    \
            tavro_tstack(1, (factory), __FILE__, __LINE__);                                 \
        }                                                                                   \
        throw __VA_ARGS__;                                                                  \
    } while (0)

// A caller's mistake: an operator outside the enumeration, a missing
// operand, an interval operand not held as the factory's class.
template <class Functors>
[[noreturn]] void RefuseIntervalArgument(int in_line)
{
    ET_INTERVAL_THROW(Functors::FACTORY, Impl::MakeInvalidArgument(__FILE__, in_line));
}

// No node for the combination: the two type names in the order given, and
// the operator's name.
template <class Functors>
[[noreturn]] void RefuseIntervalOperands(const SqlTypeMetadata& in_first, const SqlTypeMetadata& in_second,
                                         SEArithmeticExprType in_operator)
{
    ET_INTERVAL_THROW(Functors::FACTORY,
                      Impl::MakeSqlError(SE_ERR_INVALID_BINARY_ARITH_TYPE, in_first.GetTypeName(),
                                         in_second.GetTypeName(), SEGetStringForArithmeticFn(in_operator)));
}

// The node over F<T, N> for the number's kind, or null when the type code
// has none.
template <class T, template <class, class> class F, SEArithmeticExprType OPERATOR>
Builder ByNumberKind(Support::TDWType in_numberType)
{
    switch (in_numberType)
    {
#define ET_INTERVAL_NUMBER_CASE(code, number) \
    case code:                                \
        return &Binary<F<T, number>, OPERATOR>;
        ET_INTERVAL_NUMBER_KINDS(ET_INTERVAL_NUMBER_CASE)
#undef ET_INTERVAL_NUMBER_CASE
    default:
        return nullptr;
    }
}

// The interval (the chosen left operand) times or divided by the number (the
// chosen right one); the refusal names them in that order.
template <class T, class Functors, template <class, class> class F, SEArithmeticExprType OPERATOR>
Builder IntervalByNumber(const Operands& in_chosen)
{
    const Builder builder = ByNumberKind<T, F, OPERATOR>(in_chosen.m_rightType->GetTDWType());
    if (!builder)
    {
        RefuseIntervalOperands<Functors>(*in_chosen.m_leftType, *in_chosen.m_rightType, OPERATOR);
    }
    return builder;
}

// The node's builder for the operation over the class T, and the operands
// in the node's order. Every check comes before a node is made, so that a
// refusal takes no operand reference: first the operator, then the
// combination of types (42000), then the interval operands' class.
template <class T, class Functors>
Builder ChooseIntervalNode(Operands& io_operands)
{
    // Compared unsigned, so that a negative operator is outside too.
    if (static_cast<uint32_t>(io_operands.m_arithType) > static_cast<uint32_t>(SE_ARITH_NEGATION))
    {
        RefuseIntervalArgument<Functors>(__LINE__);
    }
    const bool isNegation = SE_ARITH_NEGATION == io_operands.m_arithType;
    if (!io_operands.m_leftType || io_operands.m_left->IsNull() ||
        (!isNegation && (!io_operands.m_rightType || io_operands.m_right->IsNull())))
    {
        RefuseIntervalArgument<Functors>(__LINE__);
    }
    Builder builder = nullptr;
    bool rightIsInterval = false;
    switch (io_operands.m_arithType)
    {
    case SE_ARITH_ADDITION:
        builder = &Binary<typename Functors::template Add<T>, SE_ARITH_ADDITION>;
        rightIsInterval = true;
        break;
    case SE_ARITH_SUBTRACTION:
        builder = &Binary<typename Functors::template Subtract<T>, SE_ARITH_SUBTRACTION>;
        rightIsInterval = true;
        break;
    case SE_ARITH_MULTIPLICATION:
        // A number times an interval becomes the interval times the number.
        if (!io_operands.m_leftType->IsIntervalType())
        {
            io_operands = io_operands.Exchanged();
        }
        builder = IntervalByNumber<T, Functors, Functors::template Multiply, SE_ARITH_MULTIPLICATION>(io_operands);
        break;
    case SE_ARITH_DIVISION:
        // A number is never divided by an interval.
        if (!io_operands.m_leftType->IsIntervalType())
        {
            RefuseIntervalOperands<Functors>(*io_operands.m_leftType, *io_operands.m_rightType, SE_ARITH_DIVISION);
        }
        builder = IntervalByNumber<T, Functors, Functors::template Divide, SE_ARITH_DIVISION>(io_operands);
        break;
    default:
        builder = &Negation<T>;
        break;
    }
    // The node reads its interval operands as T: another layout would be
    // read on every row.
    if (!HoldsIntervalClass<T>(*io_operands.m_leftType) ||
        (rightIsInterval && !HoldsIntervalClass<T>(*io_operands.m_rightType)))
    {
        RefuseIntervalArgument<Functors>(__LINE__);
    }
    return builder;
}

template <class T, class Functors>
SharedPtr<ETValueExpr> MakeIntervalNode(Operands in_operands)
{
    const Builder builder = ChooseIntervalNode<T, Functors>(in_operands);
    return builder(in_operands);
}

#undef ET_INTERVAL_THROW

// ---- Date-time operations, chosen by the other operand's type --------------------

struct OperandRow
{
    int16_t m_code;
    ETSignedness m_signedness;
    Builder m_builder;
};

// clang-format off
#define ET_CODE_OF_Second SQL_INTERVAL_SECOND
#define ET_CODE_OF_MinuteToSecond SQL_INTERVAL_MINUTE_TO_SECOND
#define ET_CODE_OF_Minute SQL_INTERVAL_MINUTE
#define ET_CODE_OF_HourToSecond SQL_INTERVAL_HOUR_TO_SECOND
#define ET_CODE_OF_HourToMinute SQL_INTERVAL_HOUR_TO_MINUTE
#define ET_CODE_OF_Hour SQL_INTERVAL_HOUR
#define ET_CODE_OF_DayToSecond SQL_INTERVAL_DAY_TO_SECOND
#define ET_CODE_OF_DayToMinute SQL_INTERVAL_DAY_TO_MINUTE
#define ET_CODE_OF_DayToHour SQL_INTERVAL_DAY_TO_HOUR
#define ET_CODE_OF_Day SQL_INTERVAL_DAY
#define ET_CODE_OF_YearToMonth SQL_INTERVAL_YEAR_TO_MONTH
#define ET_CODE_OF_Month SQL_INTERVAL_MONTH
#define ET_CODE_OF_Year SQL_INTERVAL_YEAR

#define ET_ADD_INTERVAL_ROW(type, kind) \
    {ET_CODE_OF_##kind, ET_ANY_SIGN, &Binary<ETIntervalFunctorAdd##type##AndInterval##kind, SE_ARITH_ADDITION>},
#define ET_SUBTRACT_INTERVAL_ROW(type, kind) \
    {ET_CODE_OF_##kind, ET_ANY_SIGN, &Binary<ETIntervalFunctorSubtract##type##AndInterval##kind, SE_ARITH_SUBTRACTION>},

// Integers count days, each by its own width and signedness.
#define ET_DAY_COUNT_ROWS(F, D, OP)                                                    \
    {SQL_TINYINT, ET_SIGNED_ONLY, &Binary<F<D, D, signed char>, OP>},                  \
    {SQL_TINYINT, ET_UNSIGNED_ONLY, &Binary<F<D, D, unsigned char>, OP>},              \
    {SQL_SMALLINT, ET_SIGNED_ONLY, &Binary<F<D, D, short>, OP>},                       \
    {SQL_SMALLINT, ET_UNSIGNED_ONLY, &Binary<F<D, D, unsigned short>, OP>},            \
    {SQL_INTEGER, ET_SIGNED_ONLY, &Binary<F<D, D, int>, OP>},                          \
    {SQL_INTEGER, ET_UNSIGNED_ONLY, &Binary<F<D, D, unsigned int>, OP>},               \
    {SQL_BIGINT, ET_SIGNED_ONLY, &Binary<F<D, D, long long>, OP>},                     \
    {SQL_BIGINT, ET_UNSIGNED_ONLY, &Binary<F<D, D, unsigned long long>, OP>},

// A DATE or TIMESTAMP on the right: the difference of the left type.
#define ET_DIFFERENCE_ROWS(D)                                                                           \
    {SQL_TYPE_DATE, ET_ANY_SIGN, &Binary<ETSubtractFunctorT<double, D, D>, SE_ARITH_SUBTRACTION>},      \
    {SQL_DATE, ET_ANY_SIGN, &Binary<ETSubtractFunctorT<double, D, D>, SE_ARITH_SUBTRACTION>},           \
    {SQL_TYPE_TIMESTAMP, ET_ANY_SIGN, &Binary<ETSubtractFunctorT<double, D, D>, SE_ARITH_SUBTRACTION>}, \
    {SQL_TIMESTAMP, ET_ANY_SIGN, &Binary<ETSubtractFunctorT<double, D, D>, SE_ARITH_SUBTRACTION>},

const OperandRow DATE_ADDITION[] = {
    ET_DAY_COUNT_ROWS(ETAddFunctorT, TDWDate, SE_ARITH_ADDITION)
    ET_DATE_INTERVAL_KINDS(ET_ADD_INTERVAL_ROW, Date)};
const OperandRow TIMESTAMP_ADDITION[] = {
    ET_DAY_COUNT_ROWS(ETAddFunctorT, TDWTimestamp, SE_ARITH_ADDITION)
    ET_TIMESTAMP_INTERVAL_KINDS(ET_ADD_INTERVAL_ROW, Timestamp)};
const OperandRow TIME_ADDITION[] = {ET_TIME_INTERVAL_KINDS(ET_ADD_INTERVAL_ROW, Time)};
const OperandRow DATE_SUBTRACTION[] = {
    ET_DIFFERENCE_ROWS(TDWDate)
    ET_DAY_COUNT_ROWS(ETSubtractFunctorT, TDWDate, SE_ARITH_SUBTRACTION)
    ET_DATE_INTERVAL_KINDS(ET_SUBTRACT_INTERVAL_ROW, Date)};
const OperandRow TIMESTAMP_SUBTRACTION[] = {
    ET_DIFFERENCE_ROWS(TDWTimestamp)
    ET_DAY_COUNT_ROWS(ETSubtractFunctorT, TDWTimestamp, SE_ARITH_SUBTRACTION)
    ET_TIMESTAMP_INTERVAL_KINDS(ET_SUBTRACT_INTERVAL_ROW, Timestamp)};
const OperandRow TIME_SUBTRACTION[] = {ET_TIME_INTERVAL_KINDS(ET_SUBTRACT_INTERVAL_ROW, Time)};
// clang-format on

#undef ET_DIFFERENCE_ROWS
#undef ET_DAY_COUNT_ROWS
#undef ET_SUBTRACT_INTERVAL_ROW
#undef ET_ADD_INTERVAL_ROW

template <size_t N>
Builder FindOperandRow(const OperandRow (&in_rows)[N], const SqlTypeMetadata& in_type)
{
    for (const OperandRow& row : in_rows)
    {
        if ((row.m_code == in_type.GetSqlType()) && ETSignednessAccepts(row.m_signedness, in_type.IsUnsigned()))
        {
            return row.m_builder;
        }
    }
    return nullptr;
}

// The node for the right operand's type in the table; in_dateTimeType, when
// given, is the type that must stand on the left, the operands being
// exchanged otherwise (an integer or interval plus a date-time value). A
// type the table lacks is refused naming in_named.
template <size_t N>
SharedPtr<ETValueExpr> ByOtherOperand(const OperandRow (&in_rows)[N], const Operands& in_operands,
                                      SEArithmeticExprType in_named, const Support::TDWType* in_dateTimeType)
{
    const bool exchange = in_dateTimeType && (*in_dateTimeType != in_operands.m_leftType->GetTDWType());
    const Operands chosen = exchange ? in_operands.Exchanged() : in_operands;
    const Builder builder = FindOperandRow(in_rows, *chosen.m_rightType);
    if (!builder)
    {
        RefuseOperands(in_operands, in_named);
    }
    return builder(chosen);
}

constexpr Support::TDWType DATE_ON_LEFT = Support::TDW_SQL_TYPE_DATE;
constexpr Support::TDWType TIMESTAMP_ON_LEFT = Support::TDW_SQL_TYPE_TIMESTAMP;

SharedPtr<ETValueExpr> DateAddition(const Operands& in_operands)
{
    return ByOtherOperand(DATE_ADDITION, in_operands, SE_ARITH_ADDITION, &DATE_ON_LEFT);
}
SharedPtr<ETValueExpr> TimestampAddition(const Operands& in_operands)
{
    return ByOtherOperand(TIMESTAMP_ADDITION, in_operands, SE_ARITH_ADDITION, &TIMESTAMP_ON_LEFT);
}
SharedPtr<ETValueExpr> TimeAddition(const Operands& in_operands)
{
    return ByOtherOperand(TIME_ADDITION, in_operands, SE_ARITH_ADDITION, nullptr);
}
SharedPtr<ETValueExpr> DateSubtraction(const Operands& in_operands)
{
    return ByOtherOperand(DATE_SUBTRACTION, in_operands, SE_ARITH_SUBTRACTION, nullptr);
}
SharedPtr<ETValueExpr> TimestampSubtraction(const Operands& in_operands)
{
    return ByOtherOperand(TIMESTAMP_SUBTRACTION, in_operands, SE_ARITH_SUBTRACTION, nullptr);
}
SharedPtr<ETValueExpr> TimeSubtraction(const Operands& in_operands)
{
    return ByOtherOperand(TIME_SUBTRACTION, in_operands, SE_ARITH_SUBTRACTION, nullptr);
}

// ---- The dispatch table: a builder per dispatch type and operator ------------------

constexpr size_t OPERATOR_COUNT = 5;

struct DispatchRow
{
    int16_t m_code;
    ETSignedness m_signedness;
    Builder m_builders[OPERATOR_COUNT]; // by SEArithmeticExprType
};

template <class T>
constexpr Builder NegationOf()
{
    if constexpr (std::is_unsigned<T>::value)
    {
        return &RefuseArgument;
    }
    else
    {
        return &Negation<T>;
    }
}

// clang-format off
#define ET_NUMERIC_ROW(T, code, signedness)                                                     \
    {code, signedness, {&Binary<ETAddFunctorT<T, T, T>, SE_ARITH_ADDITION>,                     \
                        &Binary<ETSubtractFunctorT<T, T, T>, SE_ARITH_SUBTRACTION>,             \
                        &Binary<ETMultiplyFunctorT<T, T, T>, SE_ARITH_MULTIPLICATION>,          \
                        &Binary<ETDivideFunctorT<T, T, T>, SE_ARITH_DIVISION>, NegationOf<T>()}},
#define ET_CHARACTER_ROW(F, code) \
    {code, ET_ANY_SIGN, {&Binary<F, SE_ARITH_ADDITION>, &RefuseBinary, &RefuseBinary, &RefuseBinary, &RefuseUnary}},
#define ET_REFUSED_ROW(code) \
    {code, ET_ANY_SIGN, {&RefuseBinary, &RefuseBinary, &RefuseBinary, &RefuseBinary, &RefuseUnary}},
#define ET_DATETIME_ROW(code, addition, subtraction, negation) \
    {code, ET_ANY_SIGN, {addition, subtraction, &RefuseBinary, &RefuseBinary, negation}},
#define ET_INTERVAL_ROW(code, factory) \
    {code, ET_ANY_SIGN, {factory, factory, factory, factory, factory}},

// Numeric rows: the integer's width from the dispatch type, its signedness
// from the result type.
const DispatchRow DISPATCH[] = {
    ET_CHARACTER_ROW(ETAddCharFunctor, SQL_CHAR)
    ET_CHARACTER_ROW(ETAddCharFunctor, SQL_VARCHAR)
    ET_CHARACTER_ROW(ETAddCharFunctor, SQL_LONGVARCHAR)
    ET_CHARACTER_ROW(ETAddWCharFunctor, SQL_WCHAR)
    ET_CHARACTER_ROW(ETAddWCharFunctor, SQL_WVARCHAR)
    ET_CHARACTER_ROW(ETAddWCharFunctor, SQL_WLONGVARCHAR)
    ET_REFUSED_ROW(SQL_BIT)
    ET_REFUSED_ROW(SQL_BINARY)
    ET_REFUSED_ROW(SQL_VARBINARY)
    ET_REFUSED_ROW(SQL_LONGVARBINARY)
    ET_NUMERIC_ROW(TDWExactNumericType, SQL_NUMERIC, ET_ANY_SIGN)
    ET_NUMERIC_ROW(TDWExactNumericType, SQL_DECIMAL, ET_ANY_SIGN)
    ET_NUMERIC_ROW(double, SQL_FLOAT, ET_ANY_SIGN)
    ET_NUMERIC_ROW(double, SQL_DOUBLE, ET_ANY_SIGN)
    ET_NUMERIC_ROW(float, SQL_REAL, ET_ANY_SIGN)
    ET_NUMERIC_ROW(signed char, SQL_TINYINT, ET_SIGNED_ONLY)
    ET_NUMERIC_ROW(unsigned char, SQL_TINYINT, ET_UNSIGNED_ONLY)
    ET_NUMERIC_ROW(short, SQL_SMALLINT, ET_SIGNED_ONLY)
    ET_NUMERIC_ROW(unsigned short, SQL_SMALLINT, ET_UNSIGNED_ONLY)
    ET_NUMERIC_ROW(int, SQL_INTEGER, ET_SIGNED_ONLY)
    ET_NUMERIC_ROW(unsigned int, SQL_INTEGER, ET_UNSIGNED_ONLY)
    ET_NUMERIC_ROW(long long, SQL_BIGINT, ET_SIGNED_ONLY)
    ET_NUMERIC_ROW(unsigned long long, SQL_BIGINT, ET_UNSIGNED_ONLY)
    ET_DATETIME_ROW(SQL_TYPE_DATE, &DateAddition, &DateSubtraction, &Negation<TDWDate>)
    ET_DATETIME_ROW(SQL_DATE, &DateAddition, &DateSubtraction, &Negation<TDWDate>)
    ET_DATETIME_ROW(SQL_TYPE_TIME, &TimeAddition, &TimeSubtraction, &RefuseUnary)
    ET_DATETIME_ROW(SQL_TIME, &TimeAddition, &TimeSubtraction, &RefuseUnary)
    ET_DATETIME_ROW(SQL_TYPE_TIMESTAMP, &TimestampAddition, &TimestampSubtraction, &Negation<TDWTimestamp>)
    ET_DATETIME_ROW(SQL_TIMESTAMP, &TimestampAddition, &TimestampSubtraction, &Negation<TDWTimestamp>)
};

// Every operator, also one outside the enumeration, goes to the interval
// factory of the dispatch type's kind.
const DispatchRow INTERVALS[] = {
    ET_INTERVAL_ROW(SQL_INTERVAL_YEAR, &IntervalFactory<Support::TDWSingleFieldInterval>)
    ET_INTERVAL_ROW(SQL_INTERVAL_MONTH, &IntervalFactory<Support::TDWSingleFieldInterval>)
    ET_INTERVAL_ROW(SQL_INTERVAL_DAY, &IntervalFactory<Support::TDWSingleFieldInterval>)
    ET_INTERVAL_ROW(SQL_INTERVAL_HOUR, &IntervalFactory<Support::TDWSingleFieldInterval>)
    ET_INTERVAL_ROW(SQL_INTERVAL_MINUTE, &IntervalFactory<Support::TDWSingleFieldInterval>)
    ET_INTERVAL_ROW(SQL_INTERVAL_SECOND, &IntervalSecondsFactory<Support::TDWSecondInterval>)
    ET_INTERVAL_ROW(SQL_INTERVAL_YEAR_TO_MONTH, &IntervalFactory<Support::TDWYearMonthInterval>)
    ET_INTERVAL_ROW(SQL_INTERVAL_DAY_TO_HOUR, &IntervalFactory<Support::TDWDayHourInterval>)
    ET_INTERVAL_ROW(SQL_INTERVAL_DAY_TO_MINUTE, &IntervalFactory<Support::TDWDayMinuteInterval>)
    ET_INTERVAL_ROW(SQL_INTERVAL_DAY_TO_SECOND, &IntervalSecondsFactory<Support::TDWDaySecondInterval>)
    ET_INTERVAL_ROW(SQL_INTERVAL_HOUR_TO_MINUTE, &IntervalFactory<Support::TDWHourMinuteInterval>)
    ET_INTERVAL_ROW(SQL_INTERVAL_HOUR_TO_SECOND, &IntervalSecondsFactory<Support::TDWHourSecondInterval>)
    ET_INTERVAL_ROW(SQL_INTERVAL_MINUTE_TO_SECOND, &IntervalSecondsFactory<Support::TDWMinuteSecondInterval>)
};
// clang-format on

#undef ET_INTERVAL_ROW
#undef ET_DATETIME_ROW
#undef ET_REFUSED_ROW
#undef ET_CHARACTER_ROW
#undef ET_NUMERIC_ROW

template <size_t N>
const DispatchRow* FindDispatchRow(const DispatchRow (&in_rows)[N], int16_t in_code, bool in_isUnsigned)
{
    for (const DispatchRow& row : in_rows)
    {
        if ((row.m_code == in_code) && ETSignednessAccepts(row.m_signedness, in_isUnsigned))
        {
            return &row;
        }
    }
    return nullptr;
}

// The driver's functor as the kind that computes a value; another kind is
// the driver's fault.
template <class V, class B>
AutoPtr<V> AsValueFunctor(AutoPtr<B>& io_functor)
{
    if (!dynamic_cast<V*>(io_functor.Get()))
    {
        SETHROW_INVALID_ARG();
    }
    return AutoPtr<V>(static_cast<V*>(io_functor.Detach()));
}

// A date-time result decides, then a multiplication with an interval result
// (a number times an interval reaches the interval rows with the number on
// the left), then the left operand.
int16_t DispatchTypeOf(SEArithmeticExprType in_arithType, const SqlTypeMetadata& in_resultType,
                       const SqlTypeMetadata& in_leftType)
{
    switch (in_resultType.GetTDWType())
    {
    case Support::TDW_SQL_TYPE_TIMESTAMP:
        return SQL_TYPE_TIMESTAMP;
    case Support::TDW_SQL_TYPE_DATE:
        return SQL_TYPE_DATE;
    default:
        break;
    }
    if ((SE_ARITH_MULTIPLICATION == in_arithType) && in_resultType.IsIntervalType())
    {
        return in_resultType.GetSqlType();
    }
    return in_leftType.GetSqlType();
}

} // namespace

SharedPtr<ETValueExpr>
ETArithmeticExprFactory::MakeNewBinaryExpr(SEArithmeticExprType in_arithType, SqlTypeMetadata* in_resultType,
                                           SqlTypeMetadata* in_leftType, SharedPtr<ETValueExpr> in_left,
                                           SqlTypeMetadata* in_rightType, SharedPtr<ETValueExpr> in_right,
                                           IFunctorFactory* in_functorFactory)
{
    if (in_left.IsNull() || in_right.IsNull())
    {
        SETHROW_INVALID_ARG();
    }
    SharedPtr<ETValueExpr> custom = MakeNewCustomBinaryExpr(in_functorFactory, in_arithType, in_resultType, in_leftType,
                                                            in_left, in_rightType, in_right);
    if (!custom.IsNull())
    {
        return custom;
    }
    return MakeNewExpr(in_arithType, in_resultType, in_leftType, std::move(in_left), in_rightType, std::move(in_right));
}

SharedPtr<ETValueExpr>
ETArithmeticExprFactory::MakeNewCustomBinaryExpr(IFunctorFactory* in_functorFactory, SEArithmeticExprType in_arithType,
                                                 SqlTypeMetadata* in_resultType, SqlTypeMetadata* in_leftType,
                                                 SharedPtr<ETValueExpr> in_left, SqlTypeMetadata* in_rightType,
                                                 SharedPtr<ETValueExpr> in_right)
{
    TAVRO_ASSERT(in_resultType);
    if (!in_functorFactory)
    {
        return SharedPtr<ETValueExpr>();
    }
    AutoPtr<DSIExtBinaryFunctor> functor =
        in_functorFactory->CreateBinaryArithmeticFunctor(in_arithType, in_resultType);
    if (functor.IsNull())
    {
        return SharedPtr<ETValueExpr>();
    }
    return SharedPtr<ETValueExpr>(new ETBinaryArithmeticExpr(in_arithType, in_leftType, std::move(in_left),
                                                             in_rightType, std::move(in_right),
                                                             AsValueFunctor<DSIExtBinaryValueFunctor>(functor)));
}

SharedPtr<ETValueExpr>
ETArithmeticExprFactory::MakeNewExpr(SEArithmeticExprType in_arithType, SqlTypeMetadata* in_resultType,
                                     SqlTypeMetadata* in_leftType, SharedPtr<ETValueExpr> in_left,
                                     SqlTypeMetadata* in_rightType, SharedPtr<ETValueExpr> in_right)
{
    const bool isNegation = SE_ARITH_NEGATION == in_arithType;
    if (!in_resultType || !in_leftType || in_left.IsNull() || (!isNegation && (!in_rightType || in_right.IsNull())))
    {
        SETHROW_INVALID_ARG();
    }
    const int16_t dispatchType = DispatchTypeOf(in_arithType, *in_resultType, *in_leftType);
    const Operands operands{in_arithType, dispatchType, in_leftType, &in_left, in_rightType, &in_right};
    if (const DispatchRow* const interval = FindDispatchRow(INTERVALS, dispatchType, false))
    {
        return interval->m_builders[0](operands);
    }
    const DispatchRow* const row = FindDispatchRow(DISPATCH, dispatchType, in_resultType->IsUnsigned());
    if (!row)
    {
        RefuseSqlType(in_leftType->GetSqlType(), __LINE__);
    }
    // Compared unsigned, so that a negative operator is outside too.
    const auto index = static_cast<size_t>(static_cast<uint32_t>(in_arithType));
    if (index >= OPERATOR_COUNT)
    {
        SETHROW_INVALID_ARG();
    }
    return row->m_builders[index](operands);
}

SharedPtr<ETValueExpr> ETArithmeticExprFactory::MakeNewUnaryExpr(SqlTypeMetadata* in_type,
                                                                 SharedPtr<ETValueExpr> in_operand,
                                                                 IFunctorFactory* in_functorFactory)
{
    if (in_operand.IsNull())
    {
        SETHROW_INVALID_ARG();
    }
    SharedPtr<ETValueExpr> custom = MakeNewCustomUnaryExpr(in_functorFactory, in_type, in_operand);
    if (!custom.IsNull())
    {
        return custom;
    }
    return MakeNewExpr(SE_ARITH_NEGATION, in_type, in_type, std::move(in_operand), nullptr, SharedPtr<ETValueExpr>());
}

SharedPtr<ETValueExpr> ETArithmeticExprFactory::MakeNewCustomUnaryExpr(IFunctorFactory* in_functorFactory,
                                                                       SqlTypeMetadata* in_type,
                                                                       SharedPtr<ETValueExpr> in_operand)
{
    TAVRO_ASSERT(in_type);
    if (!in_functorFactory)
    {
        return SharedPtr<ETValueExpr>();
    }
    AutoPtr<DSIExtUnaryFunctor> functor = in_functorFactory->CreateNegationFunctor(in_type);
    if (functor.IsNull())
    {
        return SharedPtr<ETValueExpr>();
    }
    return SharedPtr<ETValueExpr>(
        new ETUnaryArithmeticExpr(in_type, std::move(in_operand), AsValueFunctor<DSIExtUnaryValueFunctor>(functor)));
}

} // namespace SQLEngine
} // namespace Tavro

// ---- The interval factories ------------------------------------------------------

template <class T>
Tavro::Support::SharedPtr<Tavro::SQLEngine::ETValueExpr> MakeNewIntervalExpression(
    Tavro::SQLEngine::SEArithmeticExprType in_arithType, Tavro::Support::SqlTypeMetadata* in_leftType,
    Tavro::Support::SharedPtr<Tavro::SQLEngine::ETValueExpr> in_left, Tavro::Support::SqlTypeMetadata* in_rightType,
    Tavro::Support::SharedPtr<Tavro::SQLEngine::ETValueExpr> in_right)
{
    using namespace Tavro::SQLEngine;
    return MakeIntervalNode<T, IntervalFunctors>(
        Operands{in_arithType, 0, in_leftType, &in_left, in_rightType, &in_right});
}

template <class T>
Tavro::Support::SharedPtr<Tavro::SQLEngine::ETValueExpr> MakeNewIntervalSecondsExpression(
    Tavro::SQLEngine::SEArithmeticExprType in_arithType, Tavro::Support::SqlTypeMetadata* in_leftType,
    Tavro::Support::SharedPtr<Tavro::SQLEngine::ETValueExpr> in_left, Tavro::Support::SqlTypeMetadata* in_rightType,
    Tavro::Support::SharedPtr<Tavro::SQLEngine::ETValueExpr> in_right)
{
    using namespace Tavro::SQLEngine;
    return MakeIntervalNode<T, IntervalSecondsFunctors>(
        Operands{in_arithType, 0, in_leftType, &in_left, in_rightType, &in_right});
}

#define ET_INTERVAL_FACTORY_INSTANCE(factory, type)                                                  \
    template Tavro::Support::SharedPtr<Tavro::SQLEngine::ETValueExpr> factory<Tavro::Support::type>( \
        Tavro::SQLEngine::SEArithmeticExprType, Tavro::Support::SqlTypeMetadata*,                    \
        Tavro::Support::SharedPtr<Tavro::SQLEngine::ETValueExpr>, Tavro::Support::SqlTypeMetadata*,  \
        Tavro::Support::SharedPtr<Tavro::SQLEngine::ETValueExpr>);
ET_INTERVAL_FACTORY_INSTANCE(MakeNewIntervalExpression, TDWSingleFieldInterval)
ET_INTERVAL_FACTORY_INSTANCE(MakeNewIntervalExpression, TDWYearMonthInterval)
ET_INTERVAL_FACTORY_INSTANCE(MakeNewIntervalExpression, TDWDayHourInterval)
ET_INTERVAL_FACTORY_INSTANCE(MakeNewIntervalExpression, TDWDayMinuteInterval)
ET_INTERVAL_FACTORY_INSTANCE(MakeNewIntervalExpression, TDWHourMinuteInterval)
ET_INTERVAL_FACTORY_INSTANCE(MakeNewIntervalSecondsExpression, TDWSecondInterval)
ET_INTERVAL_FACTORY_INSTANCE(MakeNewIntervalSecondsExpression, TDWDaySecondInterval)
ET_INTERVAL_FACTORY_INSTANCE(MakeNewIntervalSecondsExpression, TDWHourSecondInterval)
ET_INTERVAL_FACTORY_INSTANCE(MakeNewIntervalSecondsExpression, TDWMinuteSecondInterval)
#undef ET_INTERVAL_FACTORY_INSTANCE
