#pragma once

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETArithmeticOperations.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

// What the binary arithmetic functors over fixed-size values share: the two
// operand requests and the addresses of their values, taken once (a
// fixed-size value never moves in its holder), and the NULL rule: a NULL on
// either side, the left looked at first, gives NULL before any computation or
// check. Op is one of the operation overload sets, as a type.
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
          m_rightBuffer(static_cast<const Rt*>(in_rightData.GetSqlData()->GetBuffer()))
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
        R value;
        Op::Apply(value, *m_leftBuffer, *m_rightBuffer);
        *static_cast<R*>(result->GetBuffer()) = value;
        return false;
    }

private:
    ETDataRequest& m_leftData;
    ETDataRequest& m_rightData;
    const L* m_leftBuffer;
    const Rt* m_rightBuffer;
};

#define ET_ARITHMETIC_OPERATION(name, function)                                \
    struct name                                                                \
    {                                                                          \
        template <class R, class L, class Rt>                                  \
        static void Apply(R& out_result, const L& in_left, const Rt& in_right) \
        {                                                                      \
            function(out_result, in_left, in_right);                           \
        }                                                                      \
    };
ET_ARITHMETIC_OPERATION(ETAddOperation, ETAdd)
ET_ARITHMETIC_OPERATION(ETSubtractOperation, ETSubtract)
ET_ARITHMETIC_OPERATION(ETMultiplyOperation, ETMultiply)
ET_ARITHMETIC_OPERATION(ETDivideOperation, ETDivide)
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
ET_BINARY_ARITHMETIC_FUNCTOR(ETDivideFunctorT, ETDivideOperation)
#undef ET_BINARY_ARITHMETIC_FUNCTOR

} // namespace SQLEngine
} // namespace Tavro
