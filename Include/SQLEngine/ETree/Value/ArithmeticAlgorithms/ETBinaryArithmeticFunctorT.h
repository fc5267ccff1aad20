#pragma once

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETArithmeticOperations.h"
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETIntervalArithmeticOperations.h"
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETOperatorUtils.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/TDWDate.h"

#include <type_traits>
#include <utility>

namespace Tavro {
namespace Support {
class TDWTimestamp;
} // namespace Support

namespace SQLEngine {

namespace Impl {
// An operation that needs more than its operand values (the unit of an
// interval's fraction) is made from both operand requests, or from the right
// one alone; the plain ones have nothing to make.
template <class Op>
Op ETMakeOperation(const ETDataRequest& in_leftData, const ETDataRequest& in_rightData)
{
    if constexpr (std::is_constructible<Op, const ETDataRequest&, const ETDataRequest&>::value)
    {
        return Op(in_leftData, in_rightData);
    }
    else if constexpr (std::is_constructible<Op, const ETDataRequest&>::value)
    {
        (void)in_leftData;
        return Op(in_rightData);
    }
    else
    {
        (void)in_leftData;
        (void)in_rightData;
        return Op();
    }
}

// Whether an operation checks the value it stored against the result's type
// (the leading precision of an interval product).
template <class Op, class R, class = void>
struct ETChecksResult : std::false_type
{
};
template <class Op, class R>
struct ETChecksResult<Op, R,
                      std::void_t<decltype(std::declval<const Op&>().CheckResult(
                          std::declval<const Support::SqlTypeMetadata&>(), std::declval<const R&>()))>>
    : std::true_type
{
};
} // namespace Impl

// What the binary arithmetic functors over fixed-size values share: the two
// operand requests and the addresses of their values, taken once (a
// fixed-size value never moves in its holder), and the NULL rule: a NULL on
// either side, the left looked at first, gives NULL before any computation or
// check. Op is one of the operation overload sets, as a type; it may carry
// what it learnt from the operands' types, and may check the stored result.
// An exact numeric result is then fitted to the result's precision and scale
// by Op's adjustment.
template <class R, class L, class Rt, class Op>
class ETBinaryArithmeticFunctorT
{
public:
    // The node clears only the NULL flags of fixed-size operands.
    static constexpr bool FIXED_SIZE_OPERANDS = true;

    ETBinaryArithmeticFunctorT(ETDataRequest& in_leftData, ETDataRequest& in_rightData)
        : m_leftData(in_leftData),
          m_rightData(in_rightData),
          m_leftBuffer(static_cast<const L*>(in_leftData.GetSqlData()->GetBuffer())),
          m_rightBuffer(static_cast<const Rt*>(in_rightData.GetSqlData()->GetBuffer())),
          m_operation(Impl::ETMakeOperation<Op>(in_leftData, in_rightData))
    {
        TAVRO_ASSERT(m_leftBuffer);
        TAVRO_ASSERT(m_rightBuffer);
    }

    // The result into the caller's holder, of type R; an error leaves it as
    // it was. More never remains.
    bool operator()(ETDataRequest& io_data) const
    {
        Support::SqlData* const result = io_data.GetSqlData();
        if (m_leftData.GetSqlData()->IsNull() || m_rightData.GetSqlData()->IsNull())
        {
            result->SetNull(true);
            return false;
        }
        if constexpr (std::is_same<R, Support::TDWExactNumericType>::value)
        {
            // The value class computes into a temporary that is assigned
            // only when it succeeds; the result holder is no operand's.
            R& stored = *static_cast<R*>(result->GetBuffer());
            m_operation.Apply(stored, *m_leftBuffer, *m_rightBuffer);
            ETOperatorUtils::CoerceExactNumericResult(stored, *result->GetMetadata(), Op::EXACT_ADJUSTMENT);
        }
        else
        {
            R value;
            m_operation.Apply(value, *m_leftBuffer, *m_rightBuffer);
            R& stored = *static_cast<R*>(result->GetBuffer());
            stored = value;
            if constexpr (Impl::ETChecksResult<Op, R>::value)
            {
                // After the store: a refused value is left in the result.
                m_operation.CheckResult(*result->GetMetadata(), stored);
            }
        }
        return false;
    }

private:
    ETDataRequest& m_leftData;
    ETDataRequest& m_rightData;
    const L* m_leftBuffer;
    const Rt* m_rightBuffer;
    Op m_operation;
};

// Addition, subtraction and multiplication round an exact result to the
// result's scale; division truncates it.
#define ET_ARITHMETIC_OPERATION(name, function, adjustment)                    \
    struct name                                                                \
    {                                                                          \
        static constexpr ETExactAdjustment EXACT_ADJUSTMENT = adjustment;      \
        template <class R, class L, class Rt>                                  \
        static void Apply(R& out_result, const L& in_left, const Rt& in_right) \
        {                                                                      \
            function(out_result, in_left, in_right);                           \
        }                                                                      \
    };
ET_ARITHMETIC_OPERATION(ETAddOperation, ETAdd, &Support::TDWExactNumericType::Round)
ET_ARITHMETIC_OPERATION(ETSubtractOperation, ETSubtract, &Support::TDWExactNumericType::Round)
ET_ARITHMETIC_OPERATION(ETMultiplyOperation, ETMultiply, &Support::TDWExactNumericType::Round)
ET_ARITHMETIC_OPERATION(ETDivideOperation, ETDivide, &Support::TDWExactNumericType::Truncate)
#undef ET_ARITHMETIC_OPERATION

// The four operators over (result, left, right): the numeric instances have
// one type for all three, the date-time ones differ.
#define ET_BINARY_ARITHMETIC_FUNCTOR(name, operation)                                    \
    template <class R, class L, class Rt>                                                \
    class name : public ETBinaryArithmeticFunctorT<R, L, Rt, operation>                  \
    {                                                                                    \
    public:                                                                              \
        name(ETDataRequest& in_leftData, ETDataRequest& in_rightData)                    \
            : ETBinaryArithmeticFunctorT<R, L, Rt, operation>(in_leftData, in_rightData) \
        {                                                                                \
        }                                                                                \
    };
ET_BINARY_ARITHMETIC_FUNCTOR(ETAddFunctorT, ETAddOperation)
ET_BINARY_ARITHMETIC_FUNCTOR(ETSubtractFunctorT, ETSubtractOperation)
ET_BINARY_ARITHMETIC_FUNCTOR(ETMultiplyFunctorT, ETMultiplyOperation)
#undef ET_BINARY_ARITHMETIC_FUNCTOR

// Division: of numbers by their own type, or of an interval without seconds
// (R and L) by a number (Rt), chosen by the result type so that the numeric
// instances keep their operation.
template <class R>
using ETDivisionOf =
    std::conditional_t<ETIsIntervalWithoutSeconds<R>::value, ETIntervalDivideOperation, ETDivideOperation>;

template <class R, class L, class Rt>
class ETDivideFunctorT : public ETBinaryArithmeticFunctorT<R, L, Rt, ETDivisionOf<R>>
{
public:
    ETDivideFunctorT(ETDataRequest& in_leftData, ETDataRequest& in_rightData)
        : ETBinaryArithmeticFunctorT<R, L, Rt, ETDivisionOf<R>>(in_leftData, in_rightData)
    {
    }
};

// The difference of two dates in whole days, the times of day ignored: the
// left date's day number minus the right one's. Both sides are read as a
// TDWDate, the year, month and day that start a DATE and a TIMESTAMP buffer
// alike, so either type may stand on either side. The DATE form takes the
// fields as they are (the generic subtraction of two TDWDate values); the
// TIMESTAMP form first refuses a date part that is not a valid date.
struct ETTimestampDifferenceOperation
{
    static void Apply(double& out_result, const Support::TDWDate& in_left, const Support::TDWDate& in_right);
};

template <>
class ETSubtractFunctorT<double, Support::TDWTimestamp, Support::TDWTimestamp>
    : public ETBinaryArithmeticFunctorT<double, Support::TDWDate, Support::TDWDate, ETTimestampDifferenceOperation>
{
public:
    ETSubtractFunctorT(ETDataRequest& in_leftData, ETDataRequest& in_rightData)
        : ETBinaryArithmeticFunctorT(in_leftData, in_rightData)
    {
    }
};

} // namespace SQLEngine
} // namespace Tavro
