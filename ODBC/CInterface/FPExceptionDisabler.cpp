#include "ODBC/FPExceptionDisabler.h"

#include "Tools/trace.h"

void FPExceptionDisabler::HoldEnvironment() noexcept
{
    // Saves the caller's environment, clears the flags and turns traps off.
    if (0 == feholdexcept(&m_savedEnvironment))
    {
        m_hold = Hold::ENVIRONMENT;
        return;
    }
    TAVRO_TRACE(1, "feholdexcept failed:");
}

void FPExceptionDisabler::RestoreChanged() noexcept
{
    switch (m_hold)
    {
    case Hold::REGISTERS:
        RestoreRegisters();
        break;
    case Hold::ENVIRONMENT:
        RestoreEnvironment();
        break;
    case Hold::NONE:
        break;
    }
}

void FPExceptionDisabler::RestoreRegisters() noexcept
{
#if FERROW_FP_REGISTERS
    // The rest of the x87 environment (instruction and operand pointers,
    // stack top) stays as the call left it, as it would after any other
    // function.
    fenv_t environment;
    if (0 != fegetenv(&environment))
    {
        TAVRO_TRACE(1, "fegetenv() failed:");
        return;
    }
    environment.__control_word = m_savedRegisters.m_x87Control;
    environment.__status_word =
        static_cast<unsigned short>((environment.__status_word & ~X87_EXCEPTIONS) | m_savedRegisters.m_x87Flags);
    environment.__mxcsr = m_savedRegisters.m_sseControlAndStatus;
    errno = 0;
    if (0 != fesetenv(&environment))
    {
        TAVRO_TRACE(1, "fesetenv() failed:");
    }
#endif
}

void FPExceptionDisabler::RestoreEnvironment() noexcept
{
    // The call's own flags are not the caller's business.
    if (0 != feclearexcept(FE_ALL_EXCEPT))
    {
        TAVRO_TRACE(1, "feclearexcept(FE_ALL_EXCEPT) failed:");
    }
    errno = 0;
    if (0 != feupdateenv(&m_savedEnvironment))
    {
        TAVRO_TRACE(1, "feupdateenv() failed:");
    }
}
