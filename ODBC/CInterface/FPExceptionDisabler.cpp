#include "ODBC/FPExceptionDisabler.h"

#include "Tools/trace.h"

#include <cerrno>

#if defined(__x86_64__) && defined(__GLIBC__)
#define FERROW_FP_REGISTERS 1
#include <xmmintrin.h>
#else
#define FERROW_FP_REGISTERS 0
#endif

namespace {

#if FERROW_FP_REGISTERS
// The six exceptions of the x87 unit (FE_ALL_EXCEPT and the denormal
// operand): its status word's flags and its control word's trap masks, in
// the low bits of both. MXCSR holds the same six masks from bit 7.
constexpr uint16_t X87_EXCEPTIONS = 0x3F;
constexpr uint32_t SSE_MASKS = static_cast<uint32_t>(X87_EXCEPTIONS) << 7;

// The x87 half of the registers: its control word and exception flags.
struct X87Registers
{
    uint16_t m_control;
    uint16_t m_flags;

    bool operator==(const X87Registers& in_other) const
    {
        return (m_control == in_other.m_control) && (m_flags == in_other.m_flags);
    }
};

X87Registers ReadX87Registers() noexcept
{
    X87Registers registers{};
    uint16_t status = 0;
    __asm__ volatile("fnstcw %0" : "=m"(registers.m_control));
    __asm__ volatile("fnstsw %0" : "=a"(status));
    registers.m_flags = static_cast<uint16_t>(status & X87_EXCEPTIONS);
    return registers;
}

FPExceptionDisabler::Registers ReadRegisters() noexcept
{
    const X87Registers x87 = ReadX87Registers();
    FPExceptionDisabler::Registers registers{};
    registers.m_x87Control = x87.m_control;
    registers.m_x87Flags = x87.m_flags;
    registers.m_sseControlAndStatus = _mm_getcsr();
    return registers;
}

bool AreTrapsOff(const FPExceptionDisabler::Registers& in_registers) noexcept
{
    return (X87_EXCEPTIONS == (in_registers.m_x87Control & X87_EXCEPTIONS)) &&
           (SSE_MASKS == (in_registers.m_sseControlAndStatus & SSE_MASKS));
}
#endif

} // namespace

FPExceptionDisabler::FPExceptionDisabler() noexcept : m_savedRegisters(), m_savedEnvironment(), m_hold(Hold::NONE)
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
    // Saves the caller's environment, clears the flags and turns traps off.
    if (0 == feholdexcept(&m_savedEnvironment))
    {
        m_hold = Hold::ENVIRONMENT;
        return;
    }
    TAVRO_TRACE(1, "feholdexcept failed:");
}

FPExceptionDisabler::~FPExceptionDisabler()
{
    errno = 0;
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
    // MXCSR is written back without being read: writing the value it holds
    // changes nothing and costs far less than reading it, and a call that
    // changed it gets the caller's value either way. The x87 unit has no
    // such cheap write of its flags, so it is compared first.
    if (ReadX87Registers() == X87Registers{m_savedRegisters.m_x87Control, m_savedRegisters.m_x87Flags})
    {
        _mm_setcsr(m_savedRegisters.m_sseControlAndStatus);
        return;
    }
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
