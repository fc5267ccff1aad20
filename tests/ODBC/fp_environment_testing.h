// What the tests of the floating-point guard share: the environment an
// application sees, read without any floating-point arithmetic.
#pragma once

#include <cfenv>

#include <fpu_control.h>
#include <xmmintrin.h>

namespace FerrowTest {

// What an application sees of its floating-point environment: the x87
// control word, MXCSR (SSE flags, traps, rounding, flush-to-zero) and the
// flags as the C library reports them.
struct CallerEnvironment
{
    fpu_control_t m_x87Control;
    unsigned int m_sseControlAndStatus;
    int m_flags;
    int m_traps;
    int m_rounding;

    static CallerEnvironment Read()
    {
        CallerEnvironment environment{};
        _FPU_GETCW(environment.m_x87Control);
        environment.m_sseControlAndStatus = _mm_getcsr();
        environment.m_flags = std::fetestexcept(FE_ALL_EXCEPT);
        environment.m_traps = fegetexcept();
        environment.m_rounding = std::fegetround();
        return environment;
    }

    bool operator==(const CallerEnvironment& in_other) const
    {
        return (m_x87Control == in_other.m_x87Control) && (m_sseControlAndStatus == in_other.m_sseControlAndStatus) &&
               (m_flags == in_other.m_flags) && (m_traps == in_other.m_traps) && (m_rounding == in_other.m_rounding);
    }
};

} // namespace FerrowTest
