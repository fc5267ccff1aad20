// Holds the caller's floating-point environment for the length of one
// exported call: traps are off while the driver works (a division by zero in
// a conversion must not raise SIGFPE in the application), and whatever flags
// the work raised are dropped before the caller's environment comes back.
//
// Every call pays for the guard, so it costs little when nothing needs
// doing: with every trap already off (the usual case) it only reads the
// control and status registers on the way in; on the way out it writes the
// caller's MXCSR back (cheaper than reading it) and reads the x87 registers,
// putting the x87 unit's values back only when the call changed them. Saving
// and restoring the whole environment is left to callers that have traps on.
#pragma once

#include <fenv.h>

#include <cstdint>

class FPExceptionDisabler
{
public:
    FPExceptionDisabler() noexcept;
    ~FPExceptionDisabler();

    FPExceptionDisabler(const FPExceptionDisabler&) = delete;
    FPExceptionDisabler& operator=(const FPExceptionDisabler&) = delete;

    /// The control and status registers of the x87 unit and of SSE: all of
    /// the environment that a call can change and an application can see.
    struct Registers
    {
        uint32_t m_sseControlAndStatus;
        uint16_t m_x87Control;
        // The exception flags only: the rest of the status word (stack top,
        // condition codes) is working state, not environment.
        uint16_t m_x87Flags;
    };

private:
    enum class Hold : uint8_t
    {
        // feholdexcept failed: nothing to give back.
        NONE,
        // Traps were off: the registers read on entry are given back if the
        // call changed them.
        REGISTERS,
        // Traps were on: the whole environment was saved and turned off.
        ENVIRONMENT
    };

    void RestoreRegisters() noexcept;
    void RestoreEnvironment() noexcept;

    Registers m_savedRegisters;
    fenv_t m_savedEnvironment;
    Hold m_hold;
};
