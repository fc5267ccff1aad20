#pragma once

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETArithmeticOperations.h"
#include "Support/Tavro.h"

#include <limits>
#include <type_traits>

namespace Tavro {
namespace SQLEngine {

// Unary minus over the operand request it is bound to: a NULL operand gives
// NULL. Signed integers refuse their smallest value, which has no negation in
// the type; floating-point values flip their sign bit (0.0 gives -0.0, NaN
// stays NaN); other value types (dates, timestamps, intervals) use their own
// negation, in place in the operand's buffer, and the result is a copy.
template <class T>
class ETNegateFunctorT
{
public:
    explicit ETNegateFunctorT(ETDataRequest& in_operandData)
        : m_operandData(in_operandData),
          m_operandBuffer(static_cast<T*>(in_operandData.GetSqlData()->GetBuffer())),
          m_isInteger(in_operandData.GetSqlData()->GetMetadata()->IsIntegerType())
    {
        TAVRO_ASSERT(m_operandBuffer);
        TAVRO_ASSERT(!m_isInteger || !m_operandData.GetSqlData()->GetMetadata()->IsUnsigned());
    }

    // Raises the minimum-value error for the smallest value of a signed
    // integer type.
    template <class V>
    static void CheckIfMin(const V& in_value)
    {
        if constexpr (std::is_integral<V>::value && std::is_signed<V>::value)
        {
            if (std::numeric_limits<V>::min() == in_value)
            {
                ETThrowNegateMinSignedInteger();
            }
        }
    }

    // The result's NULL flag is only ever set: its owner clears it.
    bool operator()(ETDataRequest& io_data) const
    {
        if (m_operandData.GetSqlData()->IsNull())
        {
            io_data.GetSqlData()->SetNull(true);
            return false;
        }
        T* const result = static_cast<T*>(io_data.GetSqlData()->GetBuffer());
        if constexpr (std::is_arithmetic<T>::value)
        {
            if (m_isInteger)
            {
                CheckIfMin(*m_operandBuffer);
            }
            *result = static_cast<T>(-*m_operandBuffer);
        }
        else
        {
            -*m_operandBuffer;
            *result = *m_operandBuffer;
        }
        return false;
    }

private:
    ETDataRequest& m_operandData;
    T* m_operandBuffer;
    bool m_isInteger;
};

} // namespace SQLEngine
} // namespace Tavro
