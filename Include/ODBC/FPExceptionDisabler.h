// Holds the caller's floating-point environment for the length of one
// exported call: traps are off while the driver works (a division by zero in
// a conversion must not raise SIGFPE in the application), and whatever flags
// the work raised are dropped before the caller's environment comes back.
#pragma once

#include <fenv.h>

class FPExceptionDisabler
{
public:
    FPExceptionDisabler() noexcept;
    ~FPExceptionDisabler();

    FPExceptionDisabler(const FPExceptionDisabler&) = delete;
    FPExceptionDisabler& operator=(const FPExceptionDisabler&) = delete;

private:
    fenv_t m_savedEnvironment;
    bool m_isHeld;
};
