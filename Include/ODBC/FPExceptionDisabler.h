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
// The usual case is inline, so that an export spends no call on it.
#pragma once

#include <fenv.h>

#include <cerrno>
#include <cstdint>

#if defined(__x86_64__) && defined(__GLIBC__)
#define FERROW_FP_REGISTERS 1
#include <xmmintrin.h>
#else
#define FERROW_FP_REGISTERS 0
#endif

class FPExceptionDisabler
{
public:
    FPExceptionDisabler() noexcept
    {
        errno = 0;
#if FERROW_FP_REGISTERS
        m_savedRegisters = ReadRegisters();
        if (AreTrapsOff(m_savedRegisters))
        {
            m_hold = Hold::REGISTERS;
            return;
        }
#endif
        HoldEnvironment();
    }

    ~FPExceptionDisabler()
    {
        errno = 0;
#if FERROW_FP_REGISTERS
        // MXCSR is written back without being read: writing the value it
        // holds changes nothing and costs far less than reading it, and a
        // call that changed it gets the caller's value either way. The x87
        // unit has no such cheap write of its flags, so it is compared first.
        if ((Hold::REGISTERS == m_hold) && (ReadX87Registers() == SavedX87Registers()))
        {
            _mm_setcsr(m_savedRegisters.m_sseControlAndStatus);
            return;
        }
#endif
        RestoreChanged();
    }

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

#if FERROW_FP_REGISTERS
    // The six exceptions of the x87 unit (FE_ALL_EXCEPT and the denormal
    // operand): its status word's flags and its control word's trap masks,
    // in the low bits of both. MXCSR holds the same six masks from bit 7.
    static constexpr uint16_t X87_EXCEPTIONS = 0x3F;
    static constexpr uint32_t SSE_MASKS = static_cast<uint32_t>(X87_EXCEPTIONS) << 7;

    /// The x87 half of the registers, as one word to compare: the control
    /// word in the low half, the exception flags in the high one.
    static uint32_t ReadX87Registers() noexcept
    {
        uint16_t control = 0;
        uint16_t status = 0;
        __asm__ volatile("fnstcw %0" : "=m"(control));
        __asm__ volatile("fnstsw %0" : "=a"(status));
        return X87Word(control, static_cast<uint16_t>(status & X87_EXCEPTIONS));
    }

    static uint32_t X87Word(uint16_t in_control, uint16_t in_flags) noexcept
    {
        return static_cast<uint32_t>(in_control) | (static_cast<uint32_t>(in_flags) << 16);
    }

    static Registers ReadRegisters() noexcept
    {
        const uint32_t x87 = ReadX87Registers();
        Registers registers{};
        registers.m_x87Control = static_cast<uint16_t>(x87 & 0xFFFFu);
        registers.m_x87Flags = static_cast<uint16_t>(x87 >> 16);
        registers.m_sseControlAndStatus = _mm_getcsr();
        return registers;
    }

    static bool AreTrapsOff(const Registers& in_registers) noexcept
    {
        return (X87_EXCEPTIONS == (in_registers.m_x87Control & X87_EXCEPTIONS)) &&
               (SSE_MASKS == (in_registers.m_sseControlAndStatus & SSE_MASKS));
    }

    uint32_t SavedX87Registers() const noexcept
    {
        return X87Word(m_savedRegisters.m_x87Control, m_savedRegisters.m_x87Flags);
    }
#endif

    /// Traps were on: saves the environment and turns them off.
    void HoldEnvironment() noexcept;

    /// Every way out but the usual one: the x87 unit changed, or the whole
    /// environment was held.
    void RestoreChanged() noexcept;

    void RestoreRegisters() noexcept;
    void RestoreEnvironment() noexcept;

    Registers m_savedRegisters{};
    // Written only when the environment is held.
    fenv_t m_savedEnvironment;
    Hold m_hold = Hold::NONE;
};
